#pragma once
// The battle map's records: a stage of the stage wheel, one difficulty level
// of a stage (costs, entry conditions, rewards, scenes), one battle scene
// (map, animations, monster entries and its rule objects), and the
// time-prison scene, which is read exactly as a battle scene.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "tables/Attributes.h"

namespace Tessarine {

class BattlePassCondition;
class BattleHeroInAreaEffector;
class BattleEndEffector;

// Difficulty rank of a level; above 1 the previous rank must have 4 stars.
enum BattleStageDLevel : int32_t {
    BSDL_None = 0,
    BSDL_Normal = 1,
    BSDL_Hard = 2,
    BSDL_Hell = 3,
};

// Kind of a level.
enum BattleStageType : int32_t {
    BST_Normal = 0,
    BST_TreasureBox = 1,
};

// The rating of a played level: 0 not passed, else 1 to 5 stars.
enum BattleEvaluation : int32_t {
    BE_None = 0,
    BE_OneStar = 1,
    BE_TwoStars = 2,
    BE_ThreeStars = 3,
    BE_FourStars = 4,
    BE_FiveStars = 5,
};

// One monster entry of a scene's or a wave's list; held by value.
struct MonsterFlashAtt {
    MonsterFlashAtt() : M(), P(0), MP(0), C(0) {}

    bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    _GUID M;  // a BattleNpcAttribute
    uint32_t P;  // position value; lists are ordered by it, highest first
    uint32_t MP;
    uint32_t C;  // count
};

// Orders entries by P, highest first (ties in any order).
void SortMonsterFlashes(std::vector<MonsterFlashAtt>& flashes);

// Reads every "Flash" child of node into flashes (sorted) or writes one
// "Flash" child per entry.
void SerializeMonsterFlashes(kdx_singlebyte::XmlNode& node, signed char load, std::vector<MonsterFlashAtt>& flashes);

// A stage on the stage wheel.
class BattleStageAttribute : public Attributes {
public:
    BattleStageAttribute() : RefPopulace() {}
    explicit BattleStageAttribute(_Ctor tag) : Attributes(tag), RefPopulace() {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    kdx_singlebyte::XString StageIcon;
    kdx_singlebyte::XString Desc;
    // The stage's levels in order; the stage is visible when its first is.
    std::vector<uint32_t> DLvels;
    _GUID RefPopulace;  // the town NPC that offers the stage
};

// One difficulty level of a stage.
class BattleStageDLevelAttribute : public Attributes {
public:
    BattleStageDLevelAttribute();
    explicit BattleStageDLevelAttribute(_Ctor tag);

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    BattleStageDLevel DLevel;
    kdx_singlebyte::XString Desc;
    BattleStageType Type;
    uint32_t CostMoney;
    uint32_t CostEnery;  // energy; the key is spelt so in the files
    std::vector<uint32_t> BattleScens;  // scene ids in play order; the key is spelt so
    // Entry conditions; 0 means none.
    int32_t MinLevel;
    uint32_t Mission;
    uint32_t PreBattle;
    BattleEvaluation PreBattleEv;
    // The second set of the same conditions.
    int32_t MinLevelE;
    uint32_t MissionE;
    uint32_t PreBattleE;
    BattleEvaluation PreBattleEvE;
    uint32_t TimeCondition1;
    uint32_t TimeCondition2;
    uint32_t LifeCondition1;
    uint32_t LifeCondition2;
    _GUID NormalSet;
    _GUID GoldSet;
    uint32_t CostGold;
    uint32_t CostCoin;
    bool CanAddTimes;
    uint32_t FreeAddCondition;
    uint32_t FreeAddTimes;
    _GUID ItemList;
    uint32_t CoinCount;
    uint32_t EXP;
    uint32_t FBP;
    _GUID FBG;
    _GUID RefPopulace;
    uint32_t OwnerStage;  // id of the owning BattleStageAttribute
    bool CanAutoFight;
};

// One battle scene. Its rule objects come from their class-id registries;
// each is kept with the class id its element named (the object is null for
// an unknown id). The rule objects are read but never written.
class BattleSceneAttribute : public Attributes {
public:
    BattleSceneAttribute();
    explicit BattleSceneAttribute(_Ctor tag);
    BattleSceneAttribute(const BattleSceneAttribute& other);
    BattleSceneAttribute& operator=(const BattleSceneAttribute& other);
    ~BattleSceneAttribute() override;

    // Reading: shared and plain keys, the rule children, then the "Flash"
    // children sorted by P. Writing: shared and plain keys and "Flash".
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    kdx_singlebyte::XString BGScene;  // the battle map's scene file
    kdx_singlebyte::XString Refs;
    std::vector<_GUID> ExtraM;  // BattleNpcAttribute records preloaded with the scene
    kdx_singlebyte::XString Roles;
    _GUID Animate;   // played when the scene starts
    _GUID CAnimate;  // played when the scene is won
    cocos2d::CCPoint BornLocation;
    _GUID SPS1;  // skills offered as extra keys
    _GUID SPS2;
    uint32_t Count;
    bool NAuto;
    uint32_t Total;

    REF<BattleEndEffector> BattleEnd;
    unsigned long long BattleEndClassID;
    REF<BattlePassCondition> PassCondition;
    unsigned long long PassConditionClassID;
    REF<BattleHeroInAreaEffector> SceneArea0;
    unsigned long long SceneArea0ClassID;
    // Read only when "SceneArea0" is present.
    REF<BattleHeroInAreaEffector> SceneArea1;
    unsigned long long SceneArea1ClassID;

    std::vector<MonsterFlashAtt> Flash;  // sorted by P, highest first

private:
    void ReadRules(kdx_singlebyte::XmlNode& node);
};

// A time-prison scene: a battle scene read and written as one.
class TimePrisionSceneAttribute : public BattleSceneAttribute {
public:
    TimePrisionSceneAttribute() {}
    explicit TimePrisionSceneAttribute(_Ctor tag) : BattleSceneAttribute(tag) {}
};

}  // namespace Tessarine

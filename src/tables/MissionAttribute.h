#pragma once
// Mission records: the missions proper, the daily missions with their four
// goals, the daily award amounts and the mission cut-scenes.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "cocos2d/CCGeometry.h"
#include "tables/Attributes.h"
#include "tables/MissionPurpose.h"

namespace Tessarine {

// "TaskClassify": main line or side mission.
enum MissionClassify : unsigned int {
    MissionClassify_Main = 0,
    MissionClassify_Side = 1,
};

// Shown before a mission's name; translated at display time.
static const char* const c_vMissionClassifyNames[] = {"主", "支"};

// The display name of a mission class; a class outside the table gives the
// empty text (and a log line) instead of reading past it.
const char* GetMissionClassifyName(MissionClassify classify);

// The daily counter a daily goal watches; 0 = no goal in that place.
enum DailyMission_Action_Type : int {
    DailyMission_Action_None = 0,
};

// Which of the six award amounts a daily mission pays.
enum DailyMissionAwardType : int {
    DailyMissionAward_FoodCoupon = 0,
    DailyMissionAward_SkySoul = 1,
    DailyMissionAward_Gold = 2,
    DailyMissionAward_Copper = 3,
    DailyMissionAward_Reputation = 4,
    DailyMissionAward_ForgeStone = 5,
    DailyMissionAward_Count = 6,
};

// Screen labels of the award kinds, each formatted with the amount.
static const char* const c_vDailyMissionAwardLabels[DailyMissionAward_Count] = {
    "粮票X%d", "天魂X%d", "元宝X%d", "铜币X%d", "声望X%d", "强化石X%d",
};

// The label format of an award kind; a kind outside the table gives null
// (and a log line).
const char* GetDailyMissionAwardLabel(DailyMissionAwardType type);

class MissionAttribute : public Attributes {
public:
    MissionAttribute();
    explicit MissionAttribute(_Ctor tag);
    ~MissionAttribute() override;

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    MissionClassify TaskClassify;
    uint32_t RequireMinLevel;
    // 0 = no upper bound.
    uint32_t RequireMaxLevel;
    // Bit p set = profession p may accept; 0 = every profession.
    uint32_t BitRequireProf;
    uint32_t RequireVipLev;
    kdx_singlebyte::XString AcceptDesc;
    kdx_singlebyte::XString AcceptAnswer;
    kdx_singlebyte::XString UnderwayDesc;
    kdx_singlebyte::XString UnderwayAnswer;
    kdx_singlebyte::XString CompleteDesc;
    kdx_singlebyte::XString CompleteAnswer;
    kdx_singlebyte::XString Content;
    // All must be completed first.
    std::vector<unsigned int> PreQuest;
    // When not empty, at least one must be completed first.
    std::vector<unsigned int> PreQuestChoose;
    uint32_t AwardExp;
    uint32_t AwardMoney;
    uint32_t Reputation;
    _GUID FamousGUID;
    // (item GUID, count) pairs.
    std::vector<std::pair<_GUID, int>> AwardItems;
    MissionPurposeClassify PurposeType;
    // The goal made from PurposeType (None for unknown kinds).
    REF<MissionPurpose> purpose;
    _GUID AcceptNavigate;
    _GUID CompletedNavigate;
    bool HideOnUI;
    // Cut-scenes played at accept and at hand-in; null = none.
    _GUID AAnimate;
    _GUID CAnimate;

private:
    void ZeroFields();
};

// One goal of a daily mission; the base's id, GUID and name are not used.
class MissionDaily_SingleAttribute : public Attributes {
public:
    MissionDaily_SingleAttribute() : ActionType(DailyMission_Action_None), Describe(), Num(0) {}
    explicit MissionDaily_SingleAttribute(_Ctor tag)
        : Attributes(tag), ActionType(DailyMission_Action_None), Describe(), Num(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    DailyMission_Action_Type ActionType;
    kdx_singlebyte::XString Describe;
    // The count the counter must reach.
    int32_t Num;
};

class MissionDailyAttribute : public Attributes {
public:
    static constexpr int kGoalCount = 4;

    MissionDailyAttribute() : Describe(), Goals(), Award(DailyMissionAward_FoodCoupon) {}
    explicit MissionDailyAttribute(_Ctor tag)
        : Attributes(tag), Describe(), Goals(), Award(DailyMissionAward_FoodCoupon) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    kdx_singlebyte::XString Describe;
    std::array<MissionDaily_SingleAttribute, kGoalCount> Goals;
    DailyMissionAwardType Award;
};

class MissionDailyAwardAttribute : public Attributes {
public:
    MissionDailyAwardAttribute() : Award(), famousguid() { Award.fill(0); }
    explicit MissionDailyAwardAttribute(_Ctor tag) : Attributes(tag), Award(), famousguid() { Award.fill(0); }

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The amount of one award kind; a kind outside the six gives 0 (and a log line).
    int GetAward(DailyMissionAwardType type) const;

    // Indexed by DailyMissionAwardType.
    std::array<int, 6> Award;
    _GUID famousguid;
};

// The award row for a hero level: the row whose id is the level divided by 10.
const MissionDailyAwardAttribute* FindDailyAwardForLevel(const _AttributeList<MissionDailyAwardAttribute>& list,
                                                         uint32_t heroLevel);

// One unit a cut-scene step places; of the base only the id is used.
class MissionAnimate_Role : public Attributes {
public:
    MissionAnimate_Role() : File(), Show(0), Location(), Flip(0), Param() {}
    explicit MissionAnimate_Role(_Ctor tag) : Attributes(tag), File(), Show(0), Location(), Flip(0), Param() {}
    MissionAnimate_Role(const MissionAnimate_Role& other) = default;
    MissionAnimate_Role& operator=(const MissionAnimate_Role& other) = default;

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // "hero" = the hero's own sprite.
    kdx_singlebyte::XString File;
    // 0 = remove the unit with this id; otherwise create or update it.
    int32_t Show;
    cocos2d::CCPoint Location;
    // Non-zero = mirrored.
    int32_t Flip;
    kdx_singlebyte::XString Param;
};

// One step of a cut-scene; the base's id, GUID and name are not used.
class MissionAnimateAttribute_SingleTalk : public Attributes {
public:
    MissionAnimateAttribute_SingleTalk() : roles(), Words(), Head(), Name(), Delay(0), Param() {}
    explicit MissionAnimateAttribute_SingleTalk(_Ctor tag)
        : Attributes(tag), roles(), Words(), Head(), Name(), Delay(0), Param() {}
    MissionAnimateAttribute_SingleTalk(const MissionAnimateAttribute_SingleTalk& other) = default;
    MissionAnimateAttribute_SingleTalk& operator=(const MissionAnimateAttribute_SingleTalk& other) = default;

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    std::vector<MissionAnimate_Role> roles;
    // Empty = no talk box.
    kdx_singlebyte::XString Words;
    // "hero", "black" or the speaking NPC's portrait.
    kdx_singlebyte::XString Head;
    // The speaker's name (its own field, not the record name).
    kdx_singlebyte::XString Name;
    // Milliseconds until the step advances by itself; 0 = waits for a touch.
    int32_t Delay;
    kdx_singlebyte::XString Param;
};

class MissionAnimateAttribute : public Attributes {
public:
    MissionAnimateAttribute() : talks(), Scene() {}
    explicit MissionAnimateAttribute(_Ctor tag) : Attributes(tag), talks(), Scene() {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    std::vector<MissionAnimateAttribute_SingleTalk> talks;
    // The scene file the cut-scene loads.
    kdx_singlebyte::XString Scene;
};

}  // namespace Tessarine

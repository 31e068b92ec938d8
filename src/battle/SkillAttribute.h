#pragma once
// Skill records: one skill at one level with its costs, timings, damage,
// learning needs, cast actions, hit segments and optional effector; the
// segment, action-entry and AI skill-choice records of the same table.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillEffector.h"
#include "tables/Attributes.h"

namespace Tessarine {

enum ProfessionClassify : unsigned int;

// Kind of skill; the battle model acts on passive, assist and once-per-battle.
enum SkillClassify : int {
    SC_Normal = 0,
    SC_Passive = 1,
    SC_Assist = 2,
    SC_OncePerBattle = 6,
};

// State kind a passive skill gives (its stat position, or that plus 100 to subtract).
enum PassiveSkillState : int {
    PSS_None = 0,
};

// Flight model of a segment's sprite.
enum SkillSpriteTrailClassify : int {
    SSTC_None = 0,
    SSTC_Line = 1,
    SSTC_Circle = 2,
    SSTC_Line2 = 5,
    SSTC_ParaCurve = 6,
    SSTC_FollowTarget = 7,
    SSTC_WithAttacker = 8,
};

// What a sprite does when it hits.
enum SkillSpriteAfterHitClassify : int {
    SSAHC_None = 0,
    SSAHC_EndOnHit = 2,
    SSAHC_CarryTarget = 5,
};

// One entry of an action list: the class id and the action made from it
// (none for an entry without "A" or with an unknown id).
class SkillSegmentAction {
public:
    SkillSegmentAction() : ClassID(0) {}

    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);

    unsigned long long ClassID;
    REF<SkillActionAtt> Action;
};

typedef std::vector<SkillSegmentAction> SkillSegmentActionList;

// One hit segment: an in-place hit box or a flying sprite.
class SkillSegmentAttribute {
public:
    SkillSegmentAttribute();
    virtual ~SkillSegmentAttribute() {}
    SkillSegmentAttribute(const SkillSegmentAttribute& other) = default;
    SkillSegmentAttribute& operator=(const SkillSegmentAttribute& other) = default;

    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);

    uint32_t D;        // attack phase, ms
    uint32_t Origin;   // cells toward the facing side
    uint32_t OriginH;  // cells up
    uint32_t RangeW;
    uint32_t RangeH;
    uint32_t ST;        // hit-stun given, ms
    uint32_t HitTimes;  // hits per target
    SkillSpriteTrailClassify STrail;
    SkillSpriteAfterHitClassify SHit;
    int32_t SDis;     // pixels, or degrees for a circle
    int32_t SMSec;    // flight time, ms
    int32_t SRadius;  // radius or height in pixels; speed of a follower
    kdx_singlebyte::XString SAct;
    int32_t SInterval;  // ms between hit checks
    bool SR;            // the owner rides with a line sprite
    SkillSegmentActionList Action;
    SkillSegmentActionList SDAction;
    SkillSegmentActionList SHAction;
};

// One weighted skill choice of an AI skill action.
class SkillChooseRate {
public:
    SkillChooseRate() : Skill(), Index(0), Rate(1000) {}

    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);

    _GUID Skill;     // null: use the controller's configured skill Index
    uint32_t Index;
    uint32_t Rate;   // weight; cumulative once an AI action has loaded its list
};

class SkillAttribute : public Attributes {
public:
    SkillAttribute();
    explicit SkillAttribute(_Ctor tag);
    ~SkillAttribute() override;
    SkillAttribute(const SkillAttribute&) = delete;
    SkillAttribute& operator=(const SkillAttribute&) = delete;

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The segment at index; null past the last.
    const SkillSegmentAttribute* GetSegment(unsigned index) const;
    // The GUID every level of this skill shares: "Lv1", or the record's own
    // GUID when it names no first level (a first level may leave it out).
    const _GUID& FamilyGuid() const;

    kdx_singlebyte::XString strRemarks;
    kdx_singlebyte::XString Desc;
    kdx_singlebyte::XString IconPath;
    SkillClassify Classify;
    uint32_t Level;
    _GUID Lv1;
    _GUID NextSkill;
    bool NOXP;
    bool Physic;
    bool B;
    uint32_t CombatValue;
    uint32_t Mana;  // above 10000: a share of the owner's mana
    bool CostHp;
    uint32_t CD;  // ms
    int32_t Stiff;
    uint32_t Duration;  // ms
    uint32_t Cast;      // ms
    int32_t Damage;
    int32_t DamageMul;  // per mille
    kdx_singlebyte::XString BeAttackE;
    uint32_t RequireLevel;
    ProfessionClassify RequireProf;
    uint32_t CostMoney;
    uint32_t CostVitality;
    _GUID UpItem;
    uint32_t ItemNum;
    _GUID UseItem;
    uint32_t GoldCost;
    int32_t Scene;
    unsigned long long EffectorClassID;
    REF<SkillEffector> Effector;
    std::vector<SkillSegmentAttribute> Segments;
    SkillSegmentActionList CastActions;
    _GUID TriggerSkill;
    int32_t TriggerMSec;
    std::vector<std::pair<_GUID, int>> TriggerList;
    _GUID FamousPerson;
    std::vector<kdx_singlebyte::XString> Refs;
    std::vector<kdx_singlebyte::XString> Acts;
    PassiveSkillState Passive;
    TPoint<long> PassiveValue;  // amount, per mille
};

}  // namespace Tessarine

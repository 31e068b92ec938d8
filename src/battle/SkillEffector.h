#pragma once
// Optional extra behaviour of a skill record, created by 64-bit class id:
// a heal and a battle-buff marker.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "battle/BattleTypes.h"

namespace Tessarine {

class SkillAttribute;

// When the skill's controller runs the effector.
enum BattleBuffTarget : int {
    BBT_OnAttack = 0,  // when the skill attacks; the owner is both units
    BBT_OnHit = 1,     // on each hit, with attacker and target
};

class SkillEffector : public AuxIUnknown<SkillEffector, VIUnknown, true, _AuxAllocator> {
public:
    SkillEffector() : Target(BBT_OnAttack) {}
    ~SkillEffector() override {}

    virtual REF<SkillEffector> Clone() const = 0;
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) = 0;
    virtual bool DoEffector(QMBattleUnit* first, QMBattleUnit* second, const SkillAttribute* skill,
                            const stl::shared_ptr<BattleUnitsManager>& battle) = 0;

    // Registers the kinds in their fixed order; once, at start-up.
    static void RegisterEffectors();
    // A new effector of the kind registered under id; null for an unknown id.
    static REF<SkillEffector> CreateEffector(unsigned long long id);

    BattleBuffTarget Target;
};

// Heals the skill's owner: the amount plus a per-mille share of its life.
class SkillEffector_Recover : public SkillEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x971EEF1D53783E87ULL;

    SkillEffector_Recover() : Type(0), Value() {}

    REF<SkillEffector> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;
    bool DoEffector(QMBattleUnit* first, QMBattleUnit* second, const SkillAttribute* skill,
                    const stl::shared_ptr<BattleUnitsManager>& battle) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    // amount + life × per mille / 1000 (64-bit, truncated), as an unsigned
    // whole number; a negative total is bad data and heals 0.
    static unsigned long HealAmount(const TPoint<long>& value, long life);

    int32_t Type;
    TPoint<long> Value;  // amount, per mille
};

// Marks a skill that gives a battle buff; the server adds the buff itself.
class SkillEffector_BattleBuff : public SkillEffector {
public:
    static constexpr unsigned long long CLASS_ID = 0x5B01196C5397FB3EULL;

    SkillEffector_BattleBuff() : Buff(), Secs(0) {}

    REF<SkillEffector> Clone() const override;
    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load) override;
    bool DoEffector(QMBattleUnit* first, QMBattleUnit* second, const SkillAttribute* skill,
                    const stl::shared_ptr<BattleUnitsManager>& battle) override;
    bool QueryInterface(KDX_IID iid, void** out) override;

    _GUID Buff;  // a BuffAttribute
    uint32_t Secs;
};

}  // namespace Tessarine

#pragma once
// One skill as a battle unit carries it: the skill record, the record whose
// timings and segments are played, the owner, the attached assist skill and
// the follow-up skill. The casting phases and timers build on this form.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/SkillAttribute.h"

namespace Tessarine {

class QMBattleUnit;

class QMSkillUnit {
public:
    // The id that detaches the assist skill.
    static constexpr unsigned kDetachSkillId = 0xFFFFFFFFu;

    // A skill unit of the record with that GUID, id or pointer; empty
    // without an owner or when the skill table has no such record.
    static stl::shared_ptr<QMSkillUnit> make(const _GUID& guid, const stl::shared_ptr<QMBattleUnit>& owner);
    static stl::shared_ptr<QMSkillUnit> make(unsigned skillId, const stl::shared_ptr<QMBattleUnit>& owner);
    static stl::shared_ptr<QMSkillUnit> make(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner);

    QMSkillUnit();
    virtual ~QMSkillUnit();

    // Takes the record and owner; everything else starts over.
    void _init(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner);

    stl::shared_ptr<QMBattleUnit> get_Owner() const { return m_Owner.lock(); }
    const SkillAttribute* GetSkillAttribute() const { return m_pAttribute; }
    // The record whose casting time, duration, cast actions and segments are
    // used: the level-1 record for a level record that has none of its own.
    const SkillAttribute* GetActingAttribute() const { return m_pActingAttribute; }
    const SkillAttribute* GetContinuousSkill() const { return m_pContinuousSkill; }
    const SkillAttribute* GetAttachSkill() const { return m_pAttachSkill; }
    unsigned GetAttachSkillId() const { return m_pAttachSkill ? m_pAttachSkill->ID : 0; }
    int GetAttachValue() const { return m_nAttachValue; }

    // Whether the assist skill of that id may be attached (detaching always
    // may); a refusal shows its toast.
    bool TestSetAttachSkill(unsigned skillId) const;
    // Attaches (or with kDetachSkillId detaches) after a passing test.
    bool SetAttachSkill(unsigned skillId);

    // The passive text of a passive record; empty for any other.
    static kdx_singlebyte::XString GetSkillEffectDesc(const SkillAttribute* record);
    // The state's display name with the amount and the per-mille part of
    // value; empty when the state has no display row, or while the table
    // loader has not filled the display rows yet.
    static kdx_singlebyte::XString GetSkillEffectDesc(PassiveSkillState state, const TPoint<long>& value);

protected:
    stl::weak_ptr<QMBattleUnit> m_Owner;
    const SkillAttribute* m_pAttribute;
    const SkillAttribute* m_pActingAttribute;
    int32_t m_nPhase;
    float m_fCD;
    float m_fCastTime;
    float m_fDuration;
    float m_fPhaseTimer;
    uint32_t m_nSegmentIndex;
    const SkillAttribute* m_pAttachSkill;
    int32_t m_nAttachValue;
    const SkillAttribute* m_pContinuousSkill;
    float m_fContinueTimer;
    bool m_bUsedOnce;

private:
    QMSkillUnit(const QMSkillUnit&) = delete;
    QMSkillUnit& operator=(const QMSkillUnit&) = delete;
};

}  // namespace Tessarine

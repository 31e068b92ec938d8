#pragma once
// One skill as a battle unit carries it: the skill record, the record whose
// timings and segments are played, the owner, the attached assist skill and
// the follow-up skill, with the phases and timers of its use in battle; and
// the hit-box tests in cells (32 x 32 pixels) the controllers share.

#include <cstdint>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class BattleUnitsManager;
class QMBattleUnit;

class QMSkillUnit {
public:
    // The id that detaches the assist skill.
    static constexpr unsigned kDetachSkillId = 0xFFFFFFFFu;
    // The cast report.
    static constexpr unsigned short kCastSkillPacketId = 272;
    // Battle grid cell, pixels.
    static constexpr int kCellSize = 32;
    // "Mana" above this is a per-mille share of the owner's buffed max mana.
    static constexpr uint32_t kManaShareBase = 10000;
    // Codes of TestCast and the casts.
    static constexpr int kCastOk = 0;
    static constexpr int kCastNoMana = 1;
    static constexpr int kCastCoolingDown = 3;
    static constexpr int kCastRefused = 10;

    // Phases of one use.
    enum Phase : int32_t {
        kPhaseIdle = 0,
        kPhaseCasting = 1,
        kPhaseAttacking = 2,
        kPhaseAttackDone = 3,
    };

    // A skill unit of the record with that GUID, id or pointer; empty
    // without an owner or when the skill table has no such record.
    static stl::shared_ptr<QMSkillUnit> make(const _GUID& guid, const stl::shared_ptr<QMBattleUnit>& owner);
    static stl::shared_ptr<QMSkillUnit> make(unsigned skillId, const stl::shared_ptr<QMBattleUnit>& owner);
    static stl::shared_ptr<QMSkillUnit> make(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner);

    QMSkillUnit();
    virtual ~QMSkillUnit();

    // Takes the record and owner; everything else starts over.
    void _init(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner);
    // A new record (a level change); the acting record stays. False for null.
    bool ReInitByAtt(const SkillAttribute* record);
    // Ends the present use; full also clears the cooldown, the
    // once-per-battle mark and the follow-up window.
    void Reset(bool full);
    // The cooldown ends now (the skill subject's reset for a new battle or a
    // revival); 0 rather than the -1 of "never cast".
    void ClearCooldown() { m_fCD = 0; }

    // Cooldown, phase timer and follow-up window run down; an attack phase
    // that has run out moves on to its segment's end.
    void update(float dt);
    bool IsCastOver() const { return m_nPhase == kPhaseCasting && m_fPhaseTimer <= 0; }
    bool IsCasting() const { return m_nPhase == kPhaseCasting && m_fPhaseTimer > 0; }
    bool IsAttackOver() const { return m_nPhase == kPhaseAttackDone && m_fPhaseTimer <= 0; }
    bool IsNotUse() const { return m_nPhase == kPhaseIdle; }
    bool IsContinueValid() const { return m_fContinueTimer >= 0; }
    void ResetContinueSkill() { m_fContinueTimer = 0; }
    // The acting record's segment being attacked; null past the last.
    const SkillSegmentAttribute* GetCurSegment() const;

    // 3 while cooling down, 10 once a once-per-battle skill was used
    // (with showTip, its toast), else 0.
    int TestCast(bool showTip) const;
    // The owner's own cast: pays the mana, starts the cast phase and sends
    // the cast report. 10 without an owner, 1 when the owner refuses the cost.
    int CastSkill(const stl::shared_ptr<BattleUnitsManager>& battle);
    // Another player's cast as shown here: no mana, no report, the cooldown
    // at once. 10 without an owner.
    int CastSkill_Others();
    // The cast the server ordered; false without an owner.
    bool OnServerCastSkill();
    // Starts the attack phase of the present segment.
    bool Attack();
    // What "Mana" costs the owner now (never negative).
    int GetManaCost() const;

    int32_t get_Phase() const { return m_nPhase; }
    float get_CD() const { return m_fCD; }
    float get_CastTime() const { return m_fCastTime; }
    float get_Duration() const { return m_fDuration; }
    float get_PhaseTimer() const { return m_fPhaseTimer; }
    uint32_t get_SegmentIndex() const { return m_nSegmentIndex; }
    float get_ContinueTimer() const { return m_fContinueTimer; }
    bool IsUsedOnce() const { return m_bUsedOnce; }

    // A box of rangeW x rangeH cells centred at pos against a body of
    // bodyW x bodyH cells standing on targetCell; the border counts as in.
    static bool TestInRangeByPos_SR(const TPoint<long>& pos, const TPoint<long>& targetCell, int bodyW, int bodyH,
                                    int rangeW, int rangeH);
    // The segment's box from origin against the target's body; withOffset
    // puts it "OriginH" up and "Origin" to either side. facing is not used:
    // both sides count.
    static bool TestInAttackRange(const SkillSegmentAttribute* seg, const TPoint<long>& origin, bool facing,
                                  const stl::shared_ptr<QMBattleUnit>& target, bool withOffset);
    // The segment's box at pos, widened by its sprite's reach.
    static bool TestInSpriteCastRange(const SkillSegmentAttribute* seg, const TPoint<long>& pos,
                                      const stl::shared_ptr<QMBattleUnit>& target);
    // Pixels from the owner to where its offset box covers the target.
    static bool GetMovePosBySkill(const SkillSegmentAttribute* seg, const TPoint<long>& ownerCell,
                                  const TPoint<long>& targetCell, cocos2d::CCPoint& out);
    // Sizes the range marker to the segment's box, its background with it.
    static bool InitSkillRangeShape(const SkillSegmentAttribute* seg, cocos2d::CCNode* frame);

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
    // The record's "CD" with the owner's cooldown buffs, in seconds.
    float BuffedCooldown(const QMBattleUnit& owner) const;
    // The cast phase of the acting record with the given cooldown.
    void StartCast(float cooldown);

    QMSkillUnit(const QMSkillUnit&) = delete;
    QMSkillUnit& operator=(const QMSkillUnit&) = delete;
};

}  // namespace Tessarine

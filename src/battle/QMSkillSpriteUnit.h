#pragma once
// The flying part of a skill segment: a projectile, a circling blade, a
// lobbed bomb, a homing missile or an aura bound to its caster. It moves its
// shape over the battle map, says when it may test for hits, and ends when
// its flight is over or on a hit, playing the segment's end actions.

#include <cstdint>
#include <map>

#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class ActionShape;
class BattleUnitsManager;
class QMBattleUnit;
class QMSkillUnit;
class SkillAttribute;
class SkillSegmentAttribute;

class QMSkillSpriteUnit {
public:
    // The sprite of the skill's current segment by its "STrail"; empty
    // without a skill, its owner or a segment, for a trail that makes no
    // sprite, or when the kind's set-up refuses.
    static stl::shared_ptr<QMSkillSpriteUnit> create(const stl::shared_ptr<QMSkillUnit>& skill);

    QMSkillSpriteUnit();
    // The shape leaves its layer with the sprite.
    virtual ~QMSkillSpriteUnit();

    // ---- slots ----
    virtual bool DoSkillEffect(const stl::shared_ptr<BattleUnitsManager>& battle);
    virtual bool IsEffectValid() const { return m_bEffectValid; }
    virtual bool IsOver() const { return m_fOverTimer < 0; }
    virtual void update(float dt);
    virtual void AfterMove();
    virtual void PasteEnemy(const stl::shared_ptr<QMBattleUnit>& target) {}
    virtual bool SetTarget(const stl::shared_ptr<QMBattleUnit>& target) { return false; }
    // Pauses the sprite for seconds (0 or more), or resumes it (below 0).
    virtual void SetAttackPhase(float seconds);
    virtual bool init(const stl::shared_ptr<QMSkillUnit>& skill);

    // The skill's record; null once the skill is gone.
    const SkillAttribute* get_Att() const;
    const SkillSegmentAttribute* get_Segment() const { return m_pSegment; }
    stl::shared_ptr<QMSkillUnit> get_Skill() const { return m_wpSkill.lock(); }
    stl::shared_ptr<QMBattleUnit> get_Owner() const { return m_wpOwner.lock(); }
    const cocos2d::CCPoint& get_Position() const { return m_Position; }
    bool IsDead() const { return m_bDead; }
    bool IsFaceLeft() const { return m_bFaceLeft; }
    // The walk-grid cell under the sprite; -1 when the map has no grid.
    int GetStayedCell() const;
    // The grid x and y of the stayed cell.
    long GetCellX() const { return m_nCellX; }
    long GetCellY() const { return m_nCellY; }

    // The flight has run out: the segment's "SDAction" entries play.
    void SetDead();
    // Ended by a hit: the "SHAction" entries play.
    void SetHitDead();
    // A hit while flying on: the "SHAction" entries that act on hit play.
    void OnHit();
    bool TestInSpriteAttackRange(const stl::shared_ptr<QMBattleUnit>& target, const TPoint<long>& pos) const;

    // Units this sprite has hit, by battle id (kept by the controller).
    std::map<uint32_t, uint32_t> hitUnits;

protected:
    bool m_bFaceLeft;
    stl::weak_ptr<QMSkillUnit> m_wpSkill;
    const SkillSegmentAttribute* m_pSegment;
    stl::weak_ptr<QMBattleUnit> m_wpOwner;
    float m_fInterval;
    float m_fElapsed;
    float m_fFlightTime;
    float m_fIntervalTimer;
    float m_fPauseTimer;
    int32_t m_nRadius;
    bool m_bRidesOwner;
    int32_t m_nDistance;
    int32_t m_nStayedCell;
    long m_nCellX;
    long m_nCellY;
    bool m_bEffectValid;
    bool m_bDead;
    float m_fOverTimer;
    REF<ActionShape> m_pShape;
    cocos2d::CCPoint m_Position;

private:
    QMSkillSpriteUnit(const QMSkillSpriteUnit&) = delete;
    QMSkillSpriteUnit& operator=(const QMSkillSpriteUnit&) = delete;
};

}  // namespace Tessarine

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
    // The animated shape; null without "SAct".
    ActionShape* get_Shape() const { return m_pShape.get(); }
    float get_Elapsed() const { return m_fElapsed; }
    float get_OverTimer() const { return m_fOverTimer; }
    float get_PauseTimer() const { return m_fPauseTimer; }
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
    // The flight clock of the base update: false when the sprite did not fly
    // this frame (dead or paused).
    bool UpdateClock(float dt);
    // The grid x and y of the cell under the sprite.
    void RefreshCellXY();
    // The owner's position moved "Origin" cells forward and "OriginH" up.
    cocos2d::CCPoint StartPoint(const QMBattleUnit& owner) const;
    // The shape (when any) at the sprite's position.
    void PlaceShape();
    // Share of the flight time gone; 0 for a flight of no time.
    float FlightShare() const;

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
    // Plays the end entries of one list; the longest duration.
    float PlayEndActions(bool onHit);

    QMSkillSpriteUnit(const QMSkillSpriteUnit&) = delete;
    QMSkillSpriteUnit& operator=(const QMSkillSpriteUnit&) = delete;
};

// Flies straight forward "SDis" pixels over the flight time; may carry its
// owner ("SR") and hit-stunned targets along.
class QMSkillSpriteUnit_Line : public QMSkillSpriteUnit {
public:
    QMSkillSpriteUnit_Line() : m_fTravelled(0) {}
    bool init(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void update(float dt) override;
    void PasteEnemy(const stl::shared_ptr<QMBattleUnit>& target) override;
    const cocos2d::CCPoint& get_StartPos() const { return m_StartPos; }
    float get_Travelled() const { return m_fTravelled; }

protected:
    cocos2d::CCPoint m_StartPos;
    float m_fTravelled;
};

// Circles its owner at "SRadius", "SDis" degrees over the flight time.
class QMSkillSpriteUnit_Circle : public QMSkillSpriteUnit {
public:
    // Degrees to radians as the flight has always turned them.
    static constexpr float kDegToRad = 0.0175f;

    QMSkillSpriteUnit_Circle() : m_fAngle(0) {}
    bool init(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void update(float dt) override;
    float get_Angle() const { return m_fAngle; }

protected:
    float m_fAngle;
};

// A lob "SDis" pixels forward peaking "SRadius" above its start.
class QMSkillSpriteUnit_ParaCurve : public QMSkillSpriteUnit {
public:
    QMSkillSpriteUnit_ParaCurve() : m_fX(0), m_fA(0), m_fB(0) {}
    bool init(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void update(float dt) override;
    const cocos2d::CCPoint& get_StartPos() const { return m_StartPos; }

protected:
    float m_fX;
    float m_fA;
    float m_fB;
    cocos2d::CCPoint m_StartPos;
};

// Homes in on its target at "SRadius" pixels a second; flies straight on
// once the target is gone. Runs its own clock: the attack pause leaves it be.
class QMSkillSpriteUnit_FollowTarget : public QMSkillSpriteUnit {
public:
    bool init(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void update(float dt) override;
    bool SetTarget(const stl::shared_ptr<QMBattleUnit>& target) override;
    stl::shared_ptr<QMBattleUnit> get_Target() const { return m_wpTarget.lock(); }
    const cocos2d::CCPoint& get_StartPos() const { return m_StartPos; }

protected:
    stl::weak_ptr<QMBattleUnit> m_wpTarget;
    cocos2d::CCPoint m_StartPos;
};

// Stays on its owner, facing as the owner faces.
class QMSkillSpriteUnit_WithAttacker : public QMSkillSpriteUnit {
public:
    bool init(const stl::shared_ptr<QMSkillUnit>& skill) override;
    void update(float dt) override;
};

}  // namespace Tessarine

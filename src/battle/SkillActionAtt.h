#pragma once
// Skill actions: the presentation of one moment of a skill (animation,
// effect, push, knock-up, shake, sound, hit pause), created by 64-bit class
// id and shared by every skill unit that plays it.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "battle/BattleTypes.h"
#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class ActionShape;
class SkillAttribute;
class SkillSegmentAttribute;

// Moves a shifted point onto a walkable cell, stepping back toward the start
// by up to |cells| cells (the battle movement's FindValidPosInDirection);
// false when no cell is valid. An empty corrector accepts every point.
typedef std::function<bool(const cocos2d::CCPoint& target, int cells, cocos2d::CCPoint& out)>
    SkillPosCorrector;

// One leg of a displacement: where the shape goes and how long it takes.
struct SkillMoveStep {
    cocos2d::CCPoint to;
    float secs = 0;
};

class SkillActionAtt : public AuxIUnknown<SkillActionAtt, VIUnknown, true, _AuxAllocator> {
public:
    // Every move, lift and knock-up of a shape runs under this action tag, so
    // a newer displacement stops the older one.
    static constexpr int kDisplacementTag = 899;
    // The battle state of a target that displacements act on (hit stun).
    static constexpr int kHitStunState = 256;

    SkillActionAtt() : Delay(0) {}
    ~SkillActionAtt() override {}

    // Seconds the action lasts.
    virtual float GetDuration() const { return 0; }
    // Runs on the attacker when a segment attacks.
    virtual bool IsAttackerAction() const { return false; }
    // Runs on each target that takes damage.
    virtual bool IsTargeterAction() const { return false; }
    // An attacker action that runs only when the attack hit something.
    virtual bool IsAttackedTarget() const { return false; }
    virtual void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) {}
    virtual void OnAttack(QMBattleUnit* unit, const SkillSegmentAttribute* segment,
                          const cocos2d::CCPoint& location, bool faceLeft) {}
    virtual void OnDamage(QMBattleUnit* target, int damage, int criticalMask, int showCode, float x, float y) {}
    // Seconds the sprite must linger.
    virtual float OnSpriteDead(QMSkillSpriteUnit* sprite) { return 0; }
    virtual float OnSpriteHit(QMSkillSpriteUnit* sprite) { return 0; }
    virtual REF<SkillActionAtt> Clone() const = 0;
    virtual bool SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) = 0;

    // Registers the eleven kinds in their fixed order; once, at start-up.
    static void Register();
    // A new action of the kind registered under id; null (and one log line)
    // for an unknown id.
    static REF<SkillActionAtt> Create(unsigned long long id);

    // The hit's show code: bit 0 is the attacker facing left, bits 1 to 4 the
    // damage display's effect code.
    static bool ShowCodeFaceLeft(int showCode) { return (showCode & 1) != 0; }
    static int ShowCodeEffect(int showCode) { return (showCode >> 1) & 0xF; }

    // Cells a shift of distance covers for the walk test: (distance + 31) / 32
    // toward zero, negated when the shift of a positive distance goes left.
    static int ShiftCellCount(long long distance, bool towardLeft);
    // The corrected end of a shift to target; fallback when no cell is valid.
    static cocos2d::CCPoint CorrectShift(const SkillPosCorrector& corrector, const cocos2d::CCPoint& target,
                                         int cells, const cocos2d::CCPoint& fallback);
    // t shortened by the share of distance lost: t - t * lost / |distance|,
    // never below 0; a zero distance loses nothing.
    static float ShortenedTime(float t, float lost, float distance);

    // ---- displacements of a unit's shape ----
    // The unit's battle walk test (FindValidPosInDirection) as a corrector;
    // empty without a unit.
    static SkillPosCorrector WalkTestOf(QMBattleUnit* unit);
    // The unit's controller holds the hit-stun state.
    static bool IsHitStunned(const QMBattleUnit* unit);
    // Stops the displacement in progress and places the shape at p at once.
    static void PlaceShape(ActionShape* shape, const cocos2d::CCPoint& p, bool followCamera, float groundY);
    // Stops the displacement in progress and moves the shape through legs
    // one after another under kDisplacementTag. A shape without a node is
    // placed at the last leg's end at once; no legs leave it alone.
    static void RunDisplacement(ActionShape* shape, const std::vector<SkillMoveStep>& legs, bool followCamera,
                                float groundY);

    // Milliseconds between the trigger and the run; 0 runs at once.
    uint32_t Delay;

protected:
    // Reads or writes the delay under its key ("Delay", or "D" for effects).
    void SerializeDelay(kdx_singlebyte::XmlNode& node, signed char load, const char* key);
};

// How a push moves a unit's shape (see SkillActionAtt_Move::MoveUnit).
enum SkillActonMoveClassify : int {
    SAMC_ShiftForwardKeepHeight = 0,
    SAMC_ShiftForward = 1,
    SAMC_ShiftBackward = 2,
    SAMC_ToPoint = 3,
    SAMC_LiftBackward = 4,
    SAMC_KnockBack = 5,
};

// What the shared move does with a unit: a move (or a placement at once when
// moveSecs is 0), possibly a fall after it, and the unit's new location.
struct SkillMovePlan {
    bool valid = false;           // false: the move kind does nothing
    cocos2d::CCPoint start;       // where the shift leg starts
    cocos2d::CCPoint shifted;     // the shift target before the walk test
    int cells = 0;                // the walk test's cell count
    cocos2d::CCPoint moveTo;      // end of the move or placement
    float moveSecs = 0;           // 0: the shape is placed at once
    bool groundYZero = false;     // the move primitives get ground 0, not the location's y
    bool fall = false;            // a fall follows the move
    cocos2d::CCPoint fallTo;
    float fallSecs = 0;
    cocos2d::CCPoint location;    // the unit's location afterwards
};

// Base of the two push kinds.
class SkillActionAtt_Move : public SkillActionAtt {
public:
    // Kind 5 always knocks back this far and this high, over this many cells.
    static constexpr int kKnockBackDistance = 96;
    static constexpr int kKnockBackHeight = 160;
    static constexpr int kKnockBackCells = 3;
    // Kind 4 falls one second for every this many points of lift.
    static constexpr int kFallPointsPerSecond = 128;

    SkillActionAtt_Move() : Move(SAMC_ShiftForwardKeepHeight), MSecs(0), x(0), y(0) {}

    // Moves the unit's shape by the move kind; (px, py) is the target point of kind 3.
    void MoveUnit(QMBattleUnit* unit, float px, float py);

    // The walk test's cell count of a shift: 3 for kind 5, else from x.
    static int MoveCellCount(SkillActonMoveClassify kind, int x, bool towardLeft);
    // The move of this kind for a unit whose shape is at shapePos, whose
    // location is location and which faces left when faceLeft.
    SkillMovePlan PlanMove(const cocos2d::CCPoint& shapePos, const cocos2d::CCPoint& location, bool faceLeft,
                           float px, float py, const SkillPosCorrector& corrector) const;

    SkillActonMoveClassify Move;
    uint32_t MSecs;
    int32_t x;
    int32_t y;

protected:
    // "Delay", "MSecs", "Move", "x", "y".
    bool SerializeMoveXml(kdx_singlebyte::XmlNode& node, signed char load);
};

}  // namespace Tessarine

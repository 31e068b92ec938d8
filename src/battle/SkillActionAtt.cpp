/*
 * Registers the skill action kinds with a factory, creates them by class id, and computes and runs
 * the displacements they cause. For a move, PlanMove works out target, times and fall without
 * touching the unit; MoveUnit then places or animates the shape and sets the unit's own position.
 * Shape and unit position are separate: the shape may be in the air or still under way while the
 * unit already stands at its destination. Displacements share one action tag, so a new one
 * replaces the one still running on that node.
 */
#include "battle/SkillActionAtt.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/SkillActionAttEx.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNode.h"
#include "map/ActionShape.h"
#include "map/RoleActions.h"
#include "tables/AttributeConverters.h"
#include "tables/KDXFactory.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace skillactionatt_detail {

typedef KDXFactoryT<unsigned long long, SkillActionAtt> ActionFactory;

// Kind has to supply a CLASS_ID, the same number that Create later takes to find it.
template <class Kind>
void RegisterKind(ActionFactory* factory, const char* name) {
    factory->Register(Kind::CLASS_ID, &KDXFactoryCreatorImplT<Kind, SkillActionAtt>::sm_Factory, name);
}

typedef PropertyGridEditor::PropertyConvert<unsigned int, kdx_singlebyte::XString> UIntCvt;
typedef PropertyGridEditor::PropertyConvert<int, kdx_singlebyte::XString> IntCvt;

}  // namespace skillactionatt_detail

// Must run before the first Create. A new kind needs its own line here, otherwise its id is
// unknown to the factory.
void SkillActionAtt::Register() {
    using namespace skillactionatt_detail;
    ActionFactory* factory = ActionFactory::GetInstance();
    RegisterKind<SkillActionAtt_ChgAct>(factory, "攻击者。动作");
    RegisterKind<SkillActionAtt_ShowEffect>(factory, "特效");
    RegisterKind<SkillActionAtt_AttackerMove>(factory, "攻击者。位移");
    RegisterKind<SkillActionAtt_Injured>(factory, "被击者。受伤");
    RegisterKind<SkillActionAtt_InjuredMove>(factory, "被击者。位移");
    RegisterKind<SkillActionAtt_FlashFloat>(factory, "被击者。浮空刷新");
    RegisterKind<SkillActionAtt_ForceFlashFloat>(factory, "被击者。指定浮空刷新");
    RegisterKind<SkillActionAtt_FlyAwary>(factory, "被击者。击飞");
    RegisterKind<SkillActionAtt_Shake>(factory, "震屏");
    RegisterKind<SkillActionAtt_Sound>(factory, "攻击者。音效");
    RegisterKind<SkillActionAtt_AttackPhase>(factory, "主角。卡顿");
}

REF<SkillActionAtt> SkillActionAtt::Create(unsigned long long id) {
    REF<SkillActionAtt> made = skillactionatt_detail::ActionFactory::GetInstance()->Create(id);
    // An unknown id is logged and the empty reference is handed on, so callers must test the
    // result.
    if (!made) cocos2d::CCLog("SkillActionAtt::Create: no skill action for class id 0x%016llX", id);
    return made;
}

int SkillActionAtt::ShiftCellCount(long long distance, bool towardLeft) {
    // 64-bit, so the largest 32-bit distances do not overflow the rounding.
    const long long cells = (distance + 31) / 32;
    return static_cast<int>(towardLeft ? -cells : cells);
}

cocos2d::CCPoint SkillActionAtt::CorrectShift(const SkillPosCorrector& corrector, const cocos2d::CCPoint& target,
                                              int cells, const cocos2d::CCPoint& fallback) {
    // Without a corrector the target is accepted unchecked.
    if (!corrector) return target;
    // Preset to the target, so a corrector that succeeds without writing a position leaves the
    // target in force.
    cocos2d::CCPoint found = target;
    return corrector(target, cells, found) ? found : fallback;
}

// Keeps the speed of a move that was cut short: with t 0.6, a distance of 120 and 40 of it lost,
// 0.4 remains. The clamp gives 0 when more is lost than the distance itself.
float SkillActionAtt::ShortenedTime(float t, float lost, float distance) {
    const float span = std::fabs(distance);
    // No distance means nothing to shorten, and it would divide by zero below.
    if (span == 0) return t;
    const float shortened = t - t * std::fabs(lost) / span;
    return std::max(0.0f, std::min(t, shortened));
}

// The returned function keeps the bare pointer, so it must not be used after the unit is gone;
// MoveUnit uses it up within one call.
SkillPosCorrector SkillActionAtt::WalkTestOf(QMBattleUnit* unit) {
    if (!unit) return SkillPosCorrector();
    return [unit](const cocos2d::CCPoint& target, int cells, cocos2d::CCPoint& out) {
        return unit->battleMove.FindValidPosInDirection(target, cells, out);
    };
}

bool SkillActionAtt::IsHitStunned(const QMBattleUnit* unit) {
    return unit && unit->controller && unit->controller->HasBattleState(BBS_HitStunned);
}

void SkillActionAtt::PlaceShape(ActionShape* shape, const cocos2d::CCPoint& p, bool followCamera, float groundY) {
    if (!shape) return;
    // A displacement still running would overwrite the new position at its next step.
    if (cocos2d::CCNode* node = shape->GetNode()) node->stopActionByTag(kDisplacementTag);
    MoveUnitAction::setShapePosition(p, shape, followCamera, groundY);
}

void SkillActionAtt::RunDisplacement(ActionShape* shape, const std::vector<SkillMoveStep>& legs, bool followCamera,
                                     float groundY) {
    if (!shape || legs.empty()) return;
    cocos2d::CCNode* node = shape->GetNode();
    if (!node) {
        // Nothing to run the legs on: the shape ends where they would.
        PlaceShape(shape, legs.back().to, followCamera, groundY);
        return;
    }
    // Stopped before the new run starts, so that two displacements do not pull at the same shape.
    node->stopActionByTag(kDisplacementTag);
    cocos2d::CCArray* steps = cocos2d::CCArray::createWithCapacity(static_cast<unsigned>(legs.size()));
    for (const SkillMoveStep& leg : legs) {
        // Negative durations, and NaN as well, become 0.
        const float secs = leg.secs > 0 ? leg.secs : 0.0f;
        steps->addObject(MoveUnitAction::create(secs, leg.to, shape, followCamera, groundY));
    }
    cocos2d::CCAction* run = steps->count() == 1 ? static_cast<cocos2d::CCAction*>(steps->objectAtIndex(0))
                                                 : cocos2d::CCSequence::create(steps);
    if (!run) return;
    // The tag goes on the outer action, single leg or sequence, because stopActionByTag looks at
    // the actions run directly on the node and not at steps inside a sequence.
    run->setTag(kDisplacementTag);
    node->runAction(run);
}

void SkillActionAtt::SerializeDelay(kdx_singlebyte::XmlNode& node, signed char load, const char* key) {
    SerializeXmlAttCvtEx(load, node, key, Delay, skillactionatt_detail::UIntCvt());
}

// ---- SkillActionAtt_Move ----

int SkillActionAtt_Move::MoveCellCount(SkillActonMoveClassify kind, int x, bool towardLeft) {
    // A knock back has a fixed length, so x plays no part.
    if (kind == SAMC_KnockBack) return towardLeft ? -kKnockBackCells : kKnockBackCells;
    return ShiftCellCount(x, towardLeft);
}

SkillMovePlan SkillActionAtt_Move::PlanMove(const cocos2d::CCPoint& shapePos, const cocos2d::CCPoint& location,
                                            bool faceLeft, float px, float py,
                                            const SkillPosCorrector& corrector) const {
    SkillMovePlan plan;
    // Relies on the order of the enum: the kinds handled here lie between these two. One added
    // between them without a case of its own would be planned as a knock back.
    if (Move < SAMC_ShiftForwardKeepHeight || Move > SAMC_KnockBack) return plan;
    plan.valid = true;
    const float t = MSecs / 1000.0f;

    // The point is taken as given: no direction, no cell count and no corrector.
    if (Move == SAMC_ToPoint) {
        plan.start = plan.shifted = plan.moveTo = plan.location = cocos2d::CCPoint(px, py);
        plan.moveSecs = t;
        plan.groundYZero = true;
        return plan;
    }

    const bool forward = Move == SAMC_ShiftForwardKeepHeight || Move == SAMC_ShiftForward;
    // A unit facing left goes left on a forward move and right on a backward one.
    const bool towardLeft = forward ? faceLeft : !faceLeft;
    // Lift and knock back start from the unit's ground position, even if the shape is in the air;
    // the shifts start from where the shape is.
    plan.start = (Move == SAMC_LiftBackward || Move == SAMC_KnockBack) ? location : shapePos;
    const float distance = Move == SAMC_KnockBack ? static_cast<float>(kKnockBackDistance) : static_cast<float>(x);
    plan.shifted = cocos2d::CCPoint(plan.start.x + (towardLeft ? -distance : distance), plan.start.y);
    plan.cells = MoveCellCount(Move, x, towardLeft);
    // The start is the fallback, so a blocked move stays in place. For an x of 96 the loss is then
    // 96 as well, the shortened time is 0 and MoveUnit places the shape without animating it.
    const cocos2d::CCPoint found = CorrectShift(corrector, plan.shifted, plan.cells, plan.start);
    const float lost = std::fabs(plan.shifted.x - found.x);
    // The unit itself moves in x alone; heights concern the shape.
    plan.location = cocos2d::CCPoint(found.x, location.y);

    switch (Move) {
    case SAMC_ShiftForwardKeepHeight:
        plan.moveTo = cocos2d::CCPoint(found.x, found.y + y);
        plan.moveSecs = ShortenedTime(t, lost, static_cast<float>(x));
        break;
    case SAMC_ShiftForward:
    case SAMC_ShiftBackward:
        plan.moveTo = found;
        plan.moveSecs = ShortenedTime(t, lost, static_cast<float>(x));
        break;
    case SAMC_LiftBackward:
        // With a y of 120 and a shape already 40 above the ground, two thirds of the time remain.
        plan.moveTo = cocos2d::CCPoint(found.x, found.y + y);
        // The height the shape already has is part of the lift.
        plan.moveSecs = ShortenedTime(t, std::fabs(shapePos.y - location.y), static_cast<float>(y));
        plan.fall = true;
        plan.fallTo = plan.location;
        // Whole seconds; a lift below one second's worth falls at once.
        plan.fallSecs = static_cast<float>(std::max(0, y / kFallPointsPerSecond));
        break;
    default:  // SAMC_KnockBack
        plan.moveTo = cocos2d::CCPoint(found.x, found.y + kKnockBackHeight);
        plan.moveSecs = ShortenedTime(t, lost, static_cast<float>(kKnockBackDistance));
        plan.groundYZero = true;
        plan.fall = true;
        plan.fallTo = plan.location;
        // Falling takes as long as rising, so an uncut knock back lasts twice MSecs.
        plan.fallSecs = plan.moveSecs;
        break;
    }

    if (MSecs == 0) {
        plan.moveSecs = 0;
        // An instant knock back skips its arc and puts the shape straight on the ground. A lift
        // keeps its fall even with MSecs at 0.
        if (Move == SAMC_KnockBack) {
            plan.moveTo = plan.location;
            plan.fall = false;
            plan.fallSecs = 0;
        }
    }
    return plan;
}

void SkillActionAtt_Move::MoveUnit(QMBattleUnit* unit, float px, float py) {
    if (!unit || Move < SAMC_ShiftForwardKeepHeight || Move > SAMC_KnockBack) return;
    ActionShape* shape = unit->GetActionShape();
    if (!shape) return;
    const cocos2d::CCPoint location = unit->battlePos;
    // Planned before anything is moved, since the plan depends on the old positions of both shape
    // and unit.
    const SkillMovePlan plan =
        PlanMove(shape->get_Location(), location, unit->IsFaceLeft(), px, py, WalkTestOf(unit));
    if (!plan.valid) return;
    const bool isHero = unit->kind == QMUC_Hero;
    const float groundY = plan.groundYZero ? 0.0f : location.y;

    std::vector<SkillMoveStep> legs;
    // Without a duration the shape jumps to its target first, and a fall, if planned, starts from
    // there.
    if (plan.moveSecs > 0)
        legs.push_back(SkillMoveStep{plan.moveTo, plan.moveSecs});
    else
        PlaceShape(shape, plan.moveTo, isHero, groundY);
    if (plan.fall) legs.push_back(SkillMoveStep{plan.fallTo, plan.fallSecs});
    RunDisplacement(shape, legs, isHero, groundY);
    // The unit takes its final position at once, while the shape may still be travelling.
    unit->set_Location(plan.location, false, false);
}

bool SkillActionAtt_Move::SerializeMoveXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace skillactionatt_detail;
    // The quoted names are the keys in the XML; data stored under an old name is not found after a
    // rename. x and y use the signed converter because they may be negative.
    SerializeDelay(node, load, "Delay");
    SerializeXmlAttCvtEx(load, node, "MSecs", MSecs, UIntCvt());
    SerializeXmlEnumAtt(load, node, "Move", Move);
    SerializeXmlAttCvtEx(load, node, "x", x, IntCvt());
    SerializeXmlAttCvtEx(load, node, "y", y, IntCvt());
    return true;
}

}  // namespace Tessarine

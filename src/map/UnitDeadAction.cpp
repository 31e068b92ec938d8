/*
 * Throws a battle unit along a parabola that ends at its starting height, moving it sideways at an
 * even pace. create fixes the start point, direction and curve from the unit's figure; update then
 * turns the action's progress into a position. The unit is held weakly, so the action does not
 * keep it alive.
 */
#include "map/UnitDeadAction.h"

#include <cmath>

#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "map/ActionShape.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

namespace unitdeadaction_detail {

// The arc: T runs over 0..250 with the action; its top is 200 units high.
const float kTimeScale = 250.0f;
const float kHeight = 200.0f;

}  // namespace unitdeadaction_detail

UnitDeadAction::UnitDeadAction()
    : m_fTimeScale(unitdeadaction_detail::kTimeScale),
      m_Start(0, 0),
      m_fA(0),
      m_fB(0),
      m_bLeft(false),
      m_bFloating(false) {}

UnitDeadAction::~UnitDeadAction() {}

// Returns null when the unit is gone or has no figure or node, so the caller must check before
// running it.
UnitDeadAction* UnitDeadAction::create(float duration, const stl::weak_ptr<QMBattleUnit>& unit) {
    stl::shared_ptr<QMBattleUnit> alive = unit.lock();
    ActionShape* shape = alive ? alive->GetActionShape() : nullptr;
    if (!shape || !shape->GetNode()) return nullptr;

    UnitDeadAction* action = new UnitDeadAction();
    action->initWithDuration(duration);
    action->m_pUnit = unit;
    const float scale = unitdeadaction_detail::kTimeScale;
    action->m_fTimeScale = scale;
    action->m_Start = shape->get_Location();
    // The flight goes backwards: a unit facing right moves left.
    action->m_bLeft = !alive->IsFaceLeft();
    // Chosen so that h = B*T + A*T*T is 0 at T = 0 and T = 250: A = -800 / 62500 = -0.0128 and B =
    // 3.2, giving 400 - 200 = 200 at T = 125.
    action->m_fA = -4.0f * unitdeadaction_detail::kHeight / (scale * scale);
    action->m_fB = -scale * action->m_fA;
    action->autorelease();
    return action;
}

cocos2d::CCObject* UnitDeadAction::copyWithZone(cocos2d::CCZone* pZone) {
    UnitDeadAction* copy = (pZone && pZone->m_pCopyObject) ? static_cast<UnitDeadAction*>(pZone->m_pCopyObject)
                                                           : new UnitDeadAction();
    cocos2d::CCZone zone(copy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    copy->initWithDuration(m_fDuration);
    return copy;
}

void UnitDeadAction::update(float time) {
    stl::shared_ptr<QMBattleUnit> unit = m_pUnit.lock();
    if (!unit) return;
    const float T = time * m_fTimeScale;
    const float h = m_fB * T + m_fA * T * T;
    const float dx = m_bLeft ? -T : T;
    const cocos2d::CCPoint point(m_Start.x + dx, m_Start.y + h);
    // The top of the arc is passed only once; a coarse frame may skip it.
    if (!m_bFloating && std::fabs(h - unitdeadaction_detail::kHeight) <= 0.05f) {
        // Set even when the figure is missing, so the switch is not tried again.
        m_bFloating = true;
        if (ActionShape* shape = unit->GetActionShape())
            shape->set_ActName(kdx_singlebyte::XString(__language_translate_utf8("浮空")), true, false, 0);
    }
    // Computed from m_Start each time, so steps add up no error.
    unit->set_Location(point, true, false);
}

}  // namespace Tessarine

/*
 * Fades a target's opacity in a straight line between two byte values over an interval action.
 * create and initWithDuration store the two ends, update receives the progress while the action
 * runs, and opacityAt turns it into the byte given to the target's CCRGBAProtocol. A target
 * without that protocol is left alone.
 */
#include "ui/controls/AlphaAction.h"

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"

namespace Tessarine {

namespace alphaaction_detail {

// Truncated toward zero; an easing that overshoots stays within a byte
// instead of wrapping round.
cocos2d::GLubyte opacityAt(cocos2d::GLubyte from, cocos2d::GLubyte to, float t) {
    const float value = static_cast<float>(from) + t * (static_cast<float>(to) - static_cast<float>(from));
    // The negated test also catches NaN, which has no defined conversion to a byte. From 200 to
    // 100, t 0.5 gives 150, and an overshoot of t 2.5 gives -50, held to 0.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<cocos2d::GLubyte>(value);
}

}  // namespace alphaaction_detail

AlphaAction::AlphaAction() : m_cFromOpacity(0), m_cToOpacity(0) {}

AlphaAction* AlphaAction::create(float duration, cocos2d::GLubyte from, cocos2d::GLubyte to) {
    AlphaAction* action = new AlphaAction();
    action->initWithDuration(duration, from, to);
    action->autorelease();
    return action;
}

bool AlphaAction::initWithDuration(float duration, cocos2d::GLubyte from, cocos2d::GLubyte to) {
    if (!cocos2d::CCActionInterval::initWithDuration(duration)) return false;
    m_cFromOpacity = from;
    m_cToOpacity = to;
    return true;
}

cocos2d::CCObject* AlphaAction::copyWithZone(cocos2d::CCZone* zone) {
    AlphaAction* copy = (zone && zone->m_pCopyObject) ? static_cast<AlphaAction*>(zone->m_pCopyObject)
                                                      : new AlphaAction();
    // The inner zone hands this copy to the base class, which then fills it instead of allocating
    // an object of its own.
    cocos2d::CCZone inner(copy);
    cocos2d::CCActionInterval::copyWithZone(&inner);
    copy->initWithDuration(m_fDuration, m_cFromOpacity, m_cToOpacity);
    return copy;
}

void AlphaAction::update(float t) {
    cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(m_pTarget);
    if (rgba) rgba->setOpacity(alphaaction_detail::opacityAt(m_cFromOpacity, m_cToOpacity, t));
}

cocos2d::CCActionInterval* AlphaAction::reverse() {
    return AlphaAction::create(m_fDuration, m_cToOpacity, m_cFromOpacity);
}

}  // namespace Tessarine

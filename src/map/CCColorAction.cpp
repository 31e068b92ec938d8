/*
 * Fades a node's colour between two fixed values as a cocos2d interval action. The engine feeds
 * progress to update, which blends red, green and blue separately and sets the result on the
 * target. Both end colours are stored at initialisation and do not depend on the target's current
 * colour.
 */
#include "map/CCColorAction.h"

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"

namespace Tessarine {

namespace ccoloraction_detail {

// Truncated like the original; eases that overshoot (t outside 0..1) stay
// within a byte instead of wrapping round.
cocos2d::GLubyte colorChannelAt(cocos2d::GLubyte from, cocos2d::GLubyte to, float t) {
    // From 200 to 100 at t = 0.25 gives 175. From 100 to 250 at t = 1.2 gives 280, which is held
    // at 255.
    int v = static_cast<int>(from + t * (static_cast<float>(to) - static_cast<float>(from)));
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<cocos2d::GLubyte>(v);
}

}  // namespace ccoloraction_detail

CCColorAction::CCColorAction() : m_from(cocos2d::ccc3(0, 0, 0)), m_to(cocos2d::ccc3(0, 0, 0)) {}

CCColorAction::~CCColorAction() {}

CCColorAction* CCColorAction::create(float duration, cocos2d::ccColor3B from, cocos2d::ccColor3B to) {
    CCColorAction* pRet = new CCColorAction();
    pRet->initWithDuration(duration, from, to);
    pRet->autorelease();
    return pRet;
}

bool CCColorAction::initWithDuration(float duration, cocos2d::ccColor3B from, cocos2d::ccColor3B to) {
    cocos2d::CCActionInterval::initWithDuration(duration);
    m_from = from;
    m_to = to;
    return true;
}

// The zone carries the new object down, so the base class fills it rather than making its own.
cocos2d::CCObject* CCColorAction::copyWithZone(cocos2d::CCZone* pZone) {
    CCColorAction* pCopy = (pZone && pZone->m_pCopyObject) ? static_cast<CCColorAction*>(pZone->m_pCopyObject)
                                                           : new CCColorAction();
    cocos2d::CCZone zone(pCopy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_from, m_to);
    return pCopy;
}

void CCColorAction::update(float t) {
    // The colour interface is separate from the node class, hence the runtime cast.
    cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(m_pTarget);
    if (!rgba) return;
    using ccoloraction_detail::colorChannelAt;
    rgba->setColor(cocos2d::ccc3(colorChannelAt(m_from.r, m_to.r, t), colorChannelAt(m_from.g, m_to.g, t),
                                 colorChannelAt(m_from.b, m_to.b, t)));
}

cocos2d::CCActionInterval* CCColorAction::reverse() {
    // With zero duration the reverse jumps back to the start colour instead of fading.
    return CCColorAction::create(0, m_to, m_from);
}

}  // namespace Tessarine

/*
 * Fades a node's opacity between two fixed values as a cocos2d interval action. The engine passes
 * progress to update, which blends the stored ends and sets the result on the target, whatever
 * opacity it had before.
 */
#include "map/CCColorAlphaAction.h"

#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"

namespace Tessarine {

namespace ccoloralphaaction_detail {

// Truncated; kept within a byte when an ease overshoots.
cocos2d::GLubyte opacityAt(unsigned char from, unsigned char to, float t) {
    // From 255 to 0 at t = 0.5 gives 127.5, cut to 127. At t = 1.1 the value is about -25 and is
    // held at 0.
    int v = static_cast<int>(from + t * (static_cast<float>(to) - static_cast<float>(from)));
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<cocos2d::GLubyte>(v);
}

}  // namespace ccoloralphaaction_detail

CCColorAlphaAction::CCColorAlphaAction() : m_from(0), m_to(0) {}

CCColorAlphaAction::~CCColorAlphaAction() {}

CCColorAlphaAction* CCColorAlphaAction::create(float duration, unsigned char from, unsigned char to) {
    CCColorAlphaAction* pRet = new CCColorAlphaAction();
    pRet->initWithDuration(duration, from, to);
    pRet->autorelease();
    return pRet;
}

bool CCColorAlphaAction::initWithDuration(float duration, unsigned char from, unsigned char to) {
    cocos2d::CCActionInterval::initWithDuration(duration);
    m_from = from;
    m_to = to;
    return true;
}

// A derived class can pass its own object in the zone; otherwise one is made here, and the base
// class fills that same object.
cocos2d::CCObject* CCColorAlphaAction::copyWithZone(cocos2d::CCZone* pZone) {
    CCColorAlphaAction* pCopy = (pZone && pZone->m_pCopyObject)
                                    ? static_cast<CCColorAlphaAction*>(pZone->m_pCopyObject)
                                    : new CCColorAlphaAction();
    cocos2d::CCZone zone(pCopy);
    cocos2d::CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_from, m_to);
    return pCopy;
}

void CCColorAlphaAction::update(float t) {
    // The cast yields null for a target without the colour interface, and also for no target.
    cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(m_pTarget);
    if (rgba) rgba->setOpacity(ccoloralphaaction_detail::opacityAt(m_from, m_to, t));
}

cocos2d::CCActionInterval* CCColorAlphaAction::reverse() {
    // Zero duration makes the reverse a jump back to the starting opacity, not a fade.
    return CCColorAlphaAction::create(0, m_to, m_from);
}

}  // namespace Tessarine

/*
 * Implements the base action and two actions built on it: one passes scaled time to an inner
 * action, the other moves its target so that a followed node stays in the middle of the window. An
 * action is bound by startWithTarget, advanced by step until isDone returns true, and unbound by
 * stop. The target is held as a plain pointer without a retain, while the inner action and the
 * followed node are retained and released by their owner. Copies pass through copyWithZone, where
 * a zone carries the object being filled up to the base class.
 */
#include "cocos2d/CCAction.h"

#include <algorithm>
#include <cstdio>

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"

namespace cocos2d {

namespace ccaction_detail {
// One buffer serves every call of description(), so a returned text is overwritten by the next
// call; copy it if it must last.
char g_actionDescription[64];
}

CCAction::CCAction() : m_pOriginalTarget(nullptr), m_pTarget(nullptr), m_nTag(kCCActionTagInvalid) {}

CCAction::~CCAction() {}

CCAction* CCAction::create() {
    CCAction* pRet = new CCAction();
    pRet->autorelease();
    return pRet;
}

const char* CCAction::description() {
    std::snprintf(ccaction_detail::g_actionDescription, sizeof(ccaction_detail::g_actionDescription),
                  "<CCAction | Tag = %d>", m_nTag);
    return ccaction_detail::g_actionDescription;
}

// A zone that already holds an object means a subclass allocated the copy, so only the tag is
// filled in here. The targets are not copied: a new copy has none until it is started.
CCObject* CCAction::copyWithZone(CCZone* pZone) {
    CCAction* pRet = nullptr;
    if (pZone && pZone->m_pCopyObject) {
        pRet = static_cast<CCAction*>(pZone->m_pCopyObject);
    } else {
        pRet = new CCAction();
    }
    pRet->m_nTag = m_nTag;
    return pRet;
}

bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode* pTarget) { m_pOriginalTarget = m_pTarget = pTarget; }

// Clears only the current target; the original one stays set, so it can still be read after
// stopping.
void CCAction::stop() { m_pTarget = nullptr; }

// The base does nothing; subclasses override step and update.
void CCAction::step(float dt) { CC_UNUSED_PARAM(dt); }

void CCAction::update(float time) { CC_UNUSED_PARAM(time); }

CCFiniteTimeAction* CCFiniteTimeAction::reverse() { return nullptr; }

// ---- CCSpeed ----

CCSpeed::~CCSpeed() { CC_SAFE_RELEASE(m_pInnerAction); }

CCSpeed* CCSpeed::create(CCActionInterval* pAction, float fSpeed) {
    CCSpeed* pRet = new CCSpeed();
    if (pRet->initWithAction(pAction, fSpeed)) {
        pRet->autorelease();
        return pRet;
    }
    pRet->release();
    return nullptr;
}

bool CCSpeed::initWithAction(CCActionInterval* pAction, float fSpeed) {
    if (!pAction) return false;
    // Retaining before releasing keeps the action alive when the same one is passed in again.
    pAction->retain();
    CC_SAFE_RELEASE(m_pInnerAction);
    m_pInnerAction = pAction;
    m_fSpeed = fSpeed;
    return true;
}

CCObject* CCSpeed::copyWithZone(CCZone* pZone) {
    // Remembers whether the copy was allocated here, because only then may the failure path below
    // release it.
    bool owned = !(pZone && pZone->m_pCopyObject);
    CCSpeed* pCopy = owned ? new CCSpeed() : static_cast<CCSpeed*>(pZone->m_pCopyObject);
    CCZone zone(pCopy);
    CCAction::copyWithZone(&zone);
    CCObject* inner = m_pInnerAction ? m_pInnerAction->copy() : nullptr;
    if (inner) {
        pCopy->initWithAction(static_cast<CCActionInterval*>(inner), m_fSpeed);
        // initWithAction took its own reference, so the one that came with the copy is given up
        // here.
        inner->release();
    } else {
        pCopy->m_fSpeed = m_fSpeed;
        if (owned) {
            // The inner action cannot be copied, so neither can this one.
            pCopy->release();
            return nullptr;
        }
    }
    return pCopy;
}

void CCSpeed::startWithTarget(CCNode* pTarget) {
    CCAction::startWithTarget(pTarget);
    if (m_pInnerAction) m_pInnerAction->startWithTarget(pTarget);
}

void CCSpeed::stop() {
    if (m_pInnerAction) m_pInnerAction->stop();
    CCAction::stop();
}

void CCSpeed::step(float dt) {
    // Speed scales elapsed time: with speed 2, a dt of 0.1 advances the inner action by 0.2. A
    // speed of 0 freezes it.
    if (m_pInnerAction) m_pInnerAction->step(dt * m_fSpeed);
}

bool CCSpeed::isDone() { return !m_pInnerAction || m_pInnerAction->isDone(); }

CCSpeed* CCSpeed::reverse() {
    if (!m_pInnerAction) return nullptr;
    // If the inner action has no reverse, create receives null and returns null in turn. The speed
    // factor stays the same.
    return CCSpeed::create(m_pInnerAction->reverse(), m_fSpeed);
}

void CCSpeed::setInnerAction(CCActionInterval* pAction) {
    if (m_pInnerAction != pAction) {
        CC_SAFE_RETAIN(pAction);
        CC_SAFE_RELEASE(m_pInnerAction);
        m_pInnerAction = pAction;
    }
}

// ---- CCFollow ----

namespace ccaction_detail {
// When lo exceeds hi the result is lo; initWithTarget rules that out by merging crossed limits.
float clampFollow(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
}  // namespace ccaction_detail

CCFollow::CCFollow()
    : m_pobFollowedNode(nullptr), m_bBoundarySet(false), m_bBoundaryFullyCovered(false), m_fLeftBoundary(0),
      m_fRightBoundary(0), m_fTopBoundary(0), m_fBottomBoundary(0) {}

CCFollow::~CCFollow() { CC_SAFE_RELEASE(m_pobFollowedNode); }

CCFollow* CCFollow::create(CCNode* pFollowedNode, const CCRect& rect) {
    CCFollow* pRet = new CCFollow();
    if (!pRet->initWithTarget(pFollowedNode, rect)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool CCFollow::initWithTarget(CCNode* pFollowedNode, const CCRect& rect) {
    if (!pFollowedNode) return false;
    pFollowedNode->retain();
    CC_SAFE_RELEASE(m_pobFollowedNode);
    m_pobFollowedNode = pFollowedNode;
    m_obWorldRect = rect;
    m_bBoundarySet = !rect.equals(CCRectZero);
    m_bBoundaryFullyCovered = false;

    // The window size is read once here, so a later resize does not reach the limits until this
    // runs again.
    CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    m_obFullScreenSize = CCPoint(winSize.width, winSize.height);
    m_obHalfScreenSize = CCPoint(winSize.width * 0.5f, winSize.height * 0.5f);

    if (m_bBoundarySet) {
        // The limits are positions of the target, not of the followed node, hence the negated
        // signs. With a 480 wide window and a rect from x 0 to 1000, left is -520 and right is 0;
        // a node at x 900 asks for 240 - 900 = -660 and is held at -520.
        m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -rect.origin.x;
        m_fTopBoundary = -rect.origin.y;
        m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);
        // A boundary narrower than the screen: centre it.
        if (m_fRightBoundary < m_fLeftBoundary)
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2;
        // A rect 200 high from y 0 in a 320 high window gives bottom 120 and top 0, so both become
        // 60.
        if (m_fTopBoundary < m_fBottomBoundary)
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2;
        // With no room to move on either axis, step returns early and leaves the target's position
        // alone.
        if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary) m_bBoundaryFullyCovered = true;
    }
    return true;
}

// The limits are worked out anew through initWithTarget, using the window size at the time of
// copying. Both actions then retain the same followed node.
CCObject* CCFollow::copyWithZone(CCZone* pZone) {
    bool owned = !(pZone && pZone->m_pCopyObject);
    CCFollow* pCopy = owned ? new CCFollow() : static_cast<CCFollow*>(pZone->m_pCopyObject);
    CCZone zone(pCopy);
    CCAction::copyWithZone(&zone);
    // The boundary is kept too.
    if (m_pobFollowedNode) pCopy->initWithTarget(m_pobFollowedNode, m_obWorldRect);
    return pCopy;
}

void CCFollow::step(float dt) {
    CC_UNUSED_PARAM(dt);
    if (!m_pTarget || !m_pobFollowedNode) return;
    const CCPoint& followed = m_pobFollowedNode->getPosition();
    // Moving the target by the opposite of the node's position brings that node to the window's
    // centre, provided the node's position is given in the target's own space.
    CCPoint pos(m_obHalfScreenSize.x - followed.x, m_obHalfScreenSize.y - followed.y);
    if (m_bBoundarySet) {
        if (m_bBoundaryFullyCovered) return;
        pos.x = ccaction_detail::clampFollow(pos.x, m_fLeftBoundary, m_fRightBoundary);
        pos.y = ccaction_detail::clampFollow(pos.y, m_fBottomBoundary, m_fTopBoundary);
    }
    m_pTarget->setPosition(pos);
}

// Following has no duration: it ends when the followed node stops running, or at once when there
// is none.
bool CCFollow::isDone() { return !m_pobFollowedNode || !m_pobFollowedNode->isRunning(); }

void CCFollow::stop() {
    m_pTarget = nullptr;
    CCAction::stop();
}

}  // namespace cocos2d

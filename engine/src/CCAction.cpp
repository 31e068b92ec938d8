#include "cocos2d/CCAction.h"

#include <cstdio>

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCNode.h"

namespace cocos2d {

namespace ccaction_detail {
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
    pAction->retain();
    CC_SAFE_RELEASE(m_pInnerAction);
    m_pInnerAction = pAction;
    m_fSpeed = fSpeed;
    return true;
}

CCObject* CCSpeed::copyWithZone(CCZone* pZone) {
    bool owned = !(pZone && pZone->m_pCopyObject);
    CCSpeed* pCopy = owned ? new CCSpeed() : static_cast<CCSpeed*>(pZone->m_pCopyObject);
    CCZone zone(pCopy);
    CCAction::copyWithZone(&zone);
    CCObject* inner = m_pInnerAction ? m_pInnerAction->copy() : nullptr;
    if (inner) {
        pCopy->initWithAction(static_cast<CCActionInterval*>(inner), m_fSpeed);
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
    if (m_pInnerAction) m_pInnerAction->step(dt * m_fSpeed);
}

bool CCSpeed::isDone() { return !m_pInnerAction || m_pInnerAction->isDone(); }

CCSpeed* CCSpeed::reverse() {
    if (!m_pInnerAction) return nullptr;
    return CCSpeed::create(m_pInnerAction->reverse(), m_fSpeed);
}

void CCSpeed::setInnerAction(CCActionInterval* pAction) {
    if (m_pInnerAction != pAction) {
        CC_SAFE_RETAIN(pAction);
        CC_SAFE_RELEASE(m_pInnerAction);
        m_pInnerAction = pAction;
    }
}

}  // namespace cocos2d

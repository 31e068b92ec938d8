/*
 * Interval actions that move the percentage of a CCProgressTimer in a straight line from one value
 * to another. CCProgressTo takes its start value from the timer when the action starts, while
 * CCProgressFromTo is given both ends. update() turns the time it receives into a percentage and
 * hands it to setTimerPercentage(), which leaves a target of another type alone.
 */
#include "cocos2d/CCActionProgressTimer.h"

#include "cocos2d/CCProgressTimer.h"

namespace cocos2d {

namespace ccactionprogresstimer_detail {

// Takes the object a derived class has already put in the zone, or makes a new T. The cast is
// unchecked, so that object must be a T.
template <class T>
T* progressCopyTarget(CCZone* pZone) {
    return (pZone && pZone->m_pCopyObject) ? static_cast<T*>(pZone->m_pCopyObject) : new T();
}

void setTimerPercentage(CCNode* target, float percentage) {
    if (CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(target)) timer->setPercentage(percentage);
}

}  // namespace ccactionprogresstimer_detail

// ---- CCProgressTo ----

CCProgressTo* CCProgressTo::create(float duration, float fPercent) {
    CCProgressTo* pRet = new CCProgressTo();
    pRet->initWithDuration(duration, fPercent);
    pRet->autorelease();
    return pRet;
}

bool CCProgressTo::initWithDuration(float duration, float fPercent) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_fTo = fPercent;
    return true;
}

CCObject* CCProgressTo::copyWithZone(CCZone* pZone) {
    CCProgressTo* pCopy = ccactionprogresstimer_detail::progressCopyTarget<CCProgressTo>(pZone);
    // The zone carries pCopy to the base class, so that both levels work on one object. m_fFrom is
    // left out, as startWithTarget() sets it.
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fTo);
    return pCopy;
}

void CCProgressTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    CCProgressTimer* timer = dynamic_cast<CCProgressTimer*>(pTarget);
    m_fFrom = timer ? timer->getPercentage() : 0.f;
    // A full timer counts as an empty one, so a repeated progress runs again.
    if (m_fFrom == 100.f) m_fFrom = 0.f;
}

void CCProgressTo::update(float time) {
    // From 20 to 80, a time of 0.5 gives 20 + 60 * 0.5 = 50. Nothing is clamped here, so a time
    // above 1 goes past m_fTo.
    ccactionprogresstimer_detail::setTimerPercentage(m_pTarget, m_fFrom + (m_fTo - m_fFrom) * time);
}

// ---- CCProgressFromTo ----

CCProgressFromTo* CCProgressFromTo::create(float duration, float fFromPercentage, float fToPercentage) {
    CCProgressFromTo* pRet = new CCProgressFromTo();
    pRet->initWithDuration(duration, fFromPercentage, fToPercentage);
    pRet->autorelease();
    return pRet;
}

bool CCProgressFromTo::initWithDuration(float duration, float fFromPercentage, float fToPercentage) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    m_fFrom = fFromPercentage;
    m_fTo = fToPercentage;
    return true;
}

CCObject* CCProgressFromTo::copyWithZone(CCZone* pZone) {
    CCProgressFromTo* pCopy = ccactionprogresstimer_detail::progressCopyTarget<CCProgressFromTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    return pCopy;
}

CCActionInterval* CCProgressFromTo::reverse() { return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom); }

// The timer's present percentage is not read, and a start of 100 stays 100, unlike in
// CCProgressTo.
void CCProgressFromTo::startWithTarget(CCNode* pTarget) { CCActionInterval::startWithTarget(pTarget); }

void CCProgressFromTo::update(float time) {
    ccactionprogresstimer_detail::setTimerPercentage(m_pTarget, m_fFrom + (m_fTo - m_fFrom) * time);
}

}  // namespace cocos2d

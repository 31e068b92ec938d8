#include "cocos2d/CCActionInterval.h"

#include <algorithm>
#include <cfloat>

#include "cocos2d/CCNode.h"

namespace cocos2d {

namespace ccactioninterval_detail {

// The object a copy goes into: the subclass's (given through the zone) or a new one.
template <class T>
T* copyTarget(CCZone* pZone, bool& owned) {
    owned = !(pZone && pZone->m_pCopyObject);
    return owned ? new T() : static_cast<T*>(pZone->m_pCopyObject);
}

// A retained copy of the action, or null when it is null or cannot be copied.
template <class T>
T* retainedCopy(T* pAction) {
    if (!pAction) return nullptr;
    return static_cast<T*>(pAction->copy());
}

template <class T>
void replaceRetained(T*& slot, T* value) {
    if (slot == value) return;
    CC_SAFE_RETAIN(value);
    CC_SAFE_RELEASE(slot);
    slot = value;
}

// Fills the second place of a sequence or spawn made from one action.
class ExtraAction : public CCFiniteTimeAction {
public:
    static ExtraAction* create() {
        ExtraAction* pRet = new ExtraAction();
        pRet->autorelease();
        return pRet;
    }
    CCObject* copyWithZone(CCZone* pZone) override {
        bool owned = false;
        ExtraAction* pCopy = copyTarget<ExtraAction>(pZone, owned);
        CCZone zone(pCopy);
        CCFiniteTimeAction::copyWithZone(&zone);
        return pCopy;
    }
    ExtraAction* reverse() override { return create(); }
    void update(float time) override { CC_UNUSED_PARAM(time); }
    void step(float dt) override { CC_UNUSED_PARAM(dt); }
};

// Folds a null-terminated list into nested pairs, as Make(a, b) builds them.
template <class T, class Make>
T* foldActions(CCFiniteTimeAction* pAction1, va_list args, Make make) {
    if (!pAction1) return nullptr;
    CCFiniteTimeAction* pPrev = pAction1;
    bool bOneAction = true;
    for (;;) {
        CCFiniteTimeAction* pNow = va_arg(args, CCFiniteTimeAction*);
        if (!pNow) break;
        pPrev = make(pPrev, pNow);
        if (!pPrev) return nullptr;
        bOneAction = false;
    }
    if (bOneAction) pPrev = make(pPrev, ExtraAction::create());
    return static_cast<T*>(pPrev);
}

template <class T, class Make>
T* foldArray(CCArray* arrayOfActions, Make make) {
    if (!arrayOfActions || arrayOfActions->count() == 0) return nullptr;
    CCFiniteTimeAction* pPrev = dynamic_cast<CCFiniteTimeAction*>(arrayOfActions->objectAtIndex(0));
    if (!pPrev) return nullptr;
    for (unsigned int i = 1; i < arrayOfActions->count(); ++i) {
        CCFiniteTimeAction* pNow = dynamic_cast<CCFiniteTimeAction*>(arrayOfActions->objectAtIndex(i));
        if (!pNow) return nullptr;
        pPrev = make(pPrev, pNow);
        if (!pPrev) return nullptr;
    }
    if (arrayOfActions->count() == 1) pPrev = make(pPrev, ExtraAction::create());
    return static_cast<T*>(pPrev);
}

}  // namespace ccactioninterval_detail

// ---- CCActionInterval ----

CCActionInterval* CCActionInterval::create(float d) {
    CCActionInterval* pRet = new CCActionInterval();
    pRet->initWithDuration(d);
    pRet->autorelease();
    return pRet;
}

bool CCActionInterval::initWithDuration(float d) {
    m_fDuration = d;
    if (m_fDuration == 0) m_fDuration = FLT_EPSILON;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

bool CCActionInterval::isDone() { return m_elapsed >= m_fDuration; }

CCObject* CCActionInterval::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCActionInterval* pCopy = ccactioninterval_detail::copyTarget<CCActionInterval>(pZone, owned);
    CCZone zone(pCopy);
    CCFiniteTimeAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration);
    return pCopy;
}

void CCActionInterval::step(float dt) {
    // The first step only starts the clock, so the action's first update is t = 0.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    float t = m_elapsed / std::max(m_fDuration, FLT_EPSILON);
    update(std::max(0.0f, std::min(1.0f, t)));
}

void CCActionInterval::startWithTarget(CCNode* pTarget) {
    CCFiniteTimeAction::startWithTarget(pTarget);
    m_elapsed = 0;
    m_bFirstTick = true;
}

CCActionInterval* CCActionInterval::reverse() { return nullptr; }

void CCActionInterval::setAmplitudeRate(float amp) { CC_UNUSED_PARAM(amp); }

float CCActionInterval::getAmplitudeRate() { return 0; }

// ---- CCSequence ----

CCSequence::~CCSequence() {
    CC_SAFE_RELEASE(m_pActions[0]);
    CC_SAFE_RELEASE(m_pActions[1]);
}

CCSequence* CCSequence::create(CCFiniteTimeAction* pAction1, ...) {
    va_list params;
    va_start(params, pAction1);
    CCSequence* pRet = createWithVariableList(pAction1, params);
    va_end(params);
    return pRet;
}

CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args) {
    return ccactioninterval_detail::foldActions<CCSequence>(
        pAction1, args, [](CCFiniteTimeAction* a, CCFiniteTimeAction* b) { return createWithTwoActions(a, b); });
}

CCSequence* CCSequence::create(CCArray* arrayOfActions) {
    return ccactioninterval_detail::foldArray<CCSequence>(
        arrayOfActions, [](CCFiniteTimeAction* a, CCFiniteTimeAction* b) { return createWithTwoActions(a, b); });
}

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo) {
    CCSequence* pRet = new CCSequence();
    if (!pRet->initWithTwoActions(pActionOne, pActionTwo)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo) {
    if (!pActionOne || !pActionTwo) return false;
    initWithDuration(pActionOne->getDuration() + pActionTwo->getDuration());
    ccactioninterval_detail::replaceRetained(m_pActions[0], pActionOne);
    ccactioninterval_detail::replaceRetained(m_pActions[1], pActionTwo);
    return true;
}

CCObject* CCSequence::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCSequence* pCopy = ccactioninterval_detail::copyTarget<CCSequence>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    CCFiniteTimeAction* one = ccactioninterval_detail::retainedCopy(m_pActions[0]);
    CCFiniteTimeAction* two = ccactioninterval_detail::retainedCopy(m_pActions[1]);
    bool ok = pCopy->initWithTwoActions(one, two);
    CC_SAFE_RELEASE(one);
    CC_SAFE_RELEASE(two);
    if (!ok && owned) {
        // A part cannot be copied (a deferred call), so neither can the sequence.
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

void CCSequence::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_split = m_pActions[0] ? m_pActions[0]->getDuration() / m_fDuration : 0;
    m_last = -1;
}

void CCSequence::stop() {
    if (m_last != -1 && m_pActions[m_last]) m_pActions[m_last]->stop();
    CCActionInterval::stop();
}

void CCSequence::update(float t) {
    if (!m_pActions[0] || !m_pActions[1]) return;
    int found = 0;
    float new_t = 0.0f;
    if (t < m_split) {
        found = 0;
        new_t = m_split != 0 ? t / m_split : 1;
    } else {
        found = 1;
        new_t = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
    }

    if (found == 1) {
        if (m_last == -1) {
            // The first action was skipped over: it still runs, whole.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            // The first action finishes before the second starts.
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (m_last == 1) {
        // Running backwards into the first action.
        m_pActions[1]->update(0);
        m_pActions[1]->stop();
    }

    // The last action already ran to its end (an instant one runs once).
    if (found == m_last && m_pActions[found]->isDone()) return;

    if (found != m_last) m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(new_t);
    m_last = found;
}

CCActionInterval* CCSequence::reverse() {
    if (!m_pActions[0] || !m_pActions[1]) return nullptr;
    return createWithTwoActions(m_pActions[1]->reverse(), m_pActions[0]->reverse());
}

// ---- CCRepeat ----

CCRepeat::~CCRepeat() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeat* CCRepeat::create(CCFiniteTimeAction* pAction, unsigned int times) {
    CCRepeat* pRet = new CCRepeat();
    if (!pRet->initWithAction(pAction, times)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* pAction, unsigned int times) {
    if (!pAction) return false;
    initWithDuration(pAction->getDuration() * static_cast<float>(times));
    m_uTimes = times;
    m_uTotal = 0;
    ccactioninterval_detail::replaceRetained(m_pInnerAction, pAction);
    m_bActionInstant = pAction->getDuration() == 0;
    return true;
}

CCObject* CCRepeat::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCRepeat* pCopy = ccactioninterval_detail::copyTarget<CCRepeat>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    CCFiniteTimeAction* inner = ccactioninterval_detail::retainedCopy(m_pInnerAction);
    bool ok = inner && pCopy->initWithAction(inner, m_uTimes);
    CC_SAFE_RELEASE(inner);
    if (!ok && owned) {
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

void CCRepeat::startWithTarget(CCNode* pTarget) {
    m_uTotal = 0;
    m_fNextDt = m_pInnerAction && m_uTimes > 0 ? 1.0f / static_cast<float>(m_uTimes) : 1.0f;
    CCActionInterval::startWithTarget(pTarget);
    if (m_pInnerAction) m_pInnerAction->startWithTarget(pTarget);
}

void CCRepeat::stop() {
    if (m_pInnerAction) m_pInnerAction->stop();
    CCActionInterval::stop();
}

// Run k (from 0) covers progress [k / times, (k + 1) / times]; each completed run
// gets update(1) and stop, and the next one starts at once. Runs of an inner
// action without duration all happen at the first update.
void CCRepeat::update(float dt) {
    if (!m_pInnerAction) return;
    CCNode* target = m_pTarget;
    float runs = m_bActionInstant ? static_cast<float>(m_uTimes) : dt * static_cast<float>(m_uTimes);
    while (m_uTotal < m_uTimes && runs >= static_cast<float>(m_uTotal + 1)) {
        m_pInnerAction->update(1.0f);
        m_pInnerAction->stop();
        ++m_uTotal;
        // Stopped from inside the inner action: nothing more runs.
        if (m_pTarget != target) return;
        if (m_uTotal == m_uTimes) return;
        m_pInnerAction->startWithTarget(target);
        m_fNextDt = static_cast<float>(m_uTotal + 1) / static_cast<float>(m_uTimes);
    }
    if (m_uTotal < m_uTimes && !m_bActionInstant) {
        float local = runs - static_cast<float>(m_uTotal);
        m_pInnerAction->update(std::max(0.0f, std::min(1.0f, local)));
    }
}

bool CCRepeat::isDone() { return m_uTotal == m_uTimes; }

CCActionInterval* CCRepeat::reverse() {
    if (!m_pInnerAction) return nullptr;
    return CCRepeat::create(m_pInnerAction->reverse(), m_uTimes);
}

void CCRepeat::setInnerAction(CCFiniteTimeAction* pAction) { ccactioninterval_detail::replaceRetained(m_pInnerAction, pAction); }

// ---- CCRepeatForever ----

CCRepeatForever::~CCRepeatForever() { CC_SAFE_RELEASE(m_pInnerAction); }

CCRepeatForever* CCRepeatForever::create(CCActionInterval* pAction) {
    CCRepeatForever* pRet = new CCRepeatForever();
    if (!pRet->initWithAction(pAction)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool CCRepeatForever::initWithAction(CCActionInterval* pAction) {
    if (!pAction) return false;
    ccactioninterval_detail::replaceRetained(m_pInnerAction, pAction);
    return true;
}

CCObject* CCRepeatForever::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCRepeatForever* pCopy = ccactioninterval_detail::copyTarget<CCRepeatForever>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    CCActionInterval* inner = ccactioninterval_detail::retainedCopy(m_pInnerAction);
    bool ok = pCopy->initWithAction(inner);
    CC_SAFE_RELEASE(inner);
    if (!ok && owned) {
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

void CCRepeatForever::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (m_pInnerAction) m_pInnerAction->startWithTarget(pTarget);
}

// When the inner action ends it starts again at once, carrying the seconds it
// overran into its new run (one restart per step).
void CCRepeatForever::step(float dt) {
    if (!m_pInnerAction) return;
    CCNode* target = m_pTarget;
    m_pInnerAction->step(dt);
    if (m_pTarget != target) return;  // stopped from inside the inner action
    if (m_pInnerAction->isDone()) {
        float diff = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(target);
        m_pInnerAction->step(0.0f);
        if (m_pTarget != target) return;
        m_pInnerAction->step(diff);
    }
}

bool CCRepeatForever::isDone() { return false; }

CCActionInterval* CCRepeatForever::reverse() {
    if (!m_pInnerAction) return nullptr;
    return CCRepeatForever::create(m_pInnerAction->reverse());
}

void CCRepeatForever::setInnerAction(CCActionInterval* pAction) { ccactioninterval_detail::replaceRetained(m_pInnerAction, pAction); }

// ---- CCSpawn ----

CCSpawn::~CCSpawn() {
    CC_SAFE_RELEASE(m_pOne);
    CC_SAFE_RELEASE(m_pTwo);
}

CCSpawn* CCSpawn::create(CCFiniteTimeAction* pAction1, ...) {
    va_list params;
    va_start(params, pAction1);
    CCSpawn* pRet = createWithVariableList(pAction1, params);
    va_end(params);
    return pRet;
}

CCSpawn* CCSpawn::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args) {
    return ccactioninterval_detail::foldActions<CCSpawn>(
        pAction1, args, [](CCFiniteTimeAction* a, CCFiniteTimeAction* b) { return createWithTwoActions(a, b); });
}

CCSpawn* CCSpawn::create(CCArray* arrayOfActions) {
    return ccactioninterval_detail::foldArray<CCSpawn>(
        arrayOfActions, [](CCFiniteTimeAction* a, CCFiniteTimeAction* b) { return createWithTwoActions(a, b); });
}

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2) {
    CCSpawn* pRet = new CCSpawn();
    if (!pRet->initWithTwoActions(pAction1, pAction2)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* pAction1, CCFiniteTimeAction* pAction2) {
    if (!pAction1 || !pAction2) return false;
    float d1 = pAction1->getDuration();
    float d2 = pAction2->getDuration();
    initWithDuration(std::max(d1, d2));
    CCFiniteTimeAction* one = pAction1;
    CCFiniteTimeAction* two = pAction2;
    // The shorter action waits out the rest of the longer one.
    if (d1 > d2) {
        two = CCSequence::createWithTwoActions(pAction2, CCDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = CCSequence::createWithTwoActions(pAction1, CCDelayTime::create(d2 - d1));
    }
    ccactioninterval_detail::replaceRetained(m_pOne, one);
    ccactioninterval_detail::replaceRetained(m_pTwo, two);
    return true;
}

CCObject* CCSpawn::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCSpawn* pCopy = ccactioninterval_detail::copyTarget<CCSpawn>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    CCFiniteTimeAction* one = ccactioninterval_detail::retainedCopy(m_pOne);
    CCFiniteTimeAction* two = ccactioninterval_detail::retainedCopy(m_pTwo);
    bool ok = pCopy->initWithTwoActions(one, two);
    CC_SAFE_RELEASE(one);
    CC_SAFE_RELEASE(two);
    if (!ok && owned) {
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

void CCSpawn::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_bOneFired = false;
    m_bTwoFired = false;
    if (m_pOne) m_pOne->startWithTarget(pTarget);
    if (m_pTwo) m_pTwo->startWithTarget(pTarget);
}

void CCSpawn::stop() {
    if (m_pOne) m_pOne->stop();
    if (m_pTwo) m_pTwo->stop();
    CCActionInterval::stop();
}

void CCSpawn::update(float time) {
    // Parts without duration (only when both have none) must not run again on the
    // spawn's second update.
    if (m_pOne && !(m_bOneFired && m_pOne->getDuration() == 0)) {
        m_bOneFired = true;
        m_pOne->update(time);
    }
    if (m_pTwo && !(m_bTwoFired && m_pTwo->getDuration() == 0)) {
        m_bTwoFired = true;
        m_pTwo->update(time);
    }
}

CCActionInterval* CCSpawn::reverse() {
    if (!m_pOne || !m_pTwo) return nullptr;
    return createWithTwoActions(m_pOne->reverse(), m_pTwo->reverse());
}

// ---- CCDelayTime ----

CCDelayTime* CCDelayTime::create(float d) {
    CCDelayTime* pRet = new CCDelayTime();
    pRet->initWithDuration(d);
    pRet->autorelease();
    return pRet;
}

void CCDelayTime::update(float time) { CC_UNUSED_PARAM(time); }

CCActionInterval* CCDelayTime::reverse() { return CCDelayTime::create(m_fDuration); }

CCObject* CCDelayTime::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCDelayTime* pCopy = ccactioninterval_detail::copyTarget<CCDelayTime>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

}  // namespace cocos2d

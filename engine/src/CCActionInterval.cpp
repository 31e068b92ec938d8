/*
 * Drives node changes over time, with actions used alone or combined into sequences, spawns and
 * repeats. CCActionInterval::step turns the seconds passed into progress t from 0 to 1 and hands
 * it to update, where a subclass sets the node's state for that t. startWithTarget has to run
 * before the first step, as it records the start values that update works from. Composite actions
 * retain their inner actions and pass start, update and stop on to them with recalculated
 * progress; CCRepeatForever passes on seconds instead. In a copy, the most derived class makes the
 * object and hands it down in a CCZone, so the base classes fill that same object.
 */
#include "cocos2d/CCActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCNotificationCenter.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"

namespace cocos2d {

namespace ccactioninterval_detail {

// The object a copy goes into: the subclass's (given through the zone) or a new one.
template <class T>
T* copyTarget(CCZone* pZone, bool& owned) {
    // An object in the zone means that a subclass has already allocated the copy and this level
    // just fills in its part. The cast is unchecked, so that object must be a T. owned tells the
    // caller whether it has to release the object on failure.
    owned = !(pZone && pZone->m_pCopyObject);
    return owned ? new T() : static_cast<T*>(pZone->m_pCopyObject);
}

// A retained copy of the action, or null when it is null or cannot be copied.
template <class T>
T* retainedCopy(T* pAction) {
    if (!pAction) return nullptr;
    return static_cast<T*>(pAction->copy());
}

// Points an owning slot at a new value. The new value is retained before the old one is released,
// because the old one may hold the last other reference to it. Passing null empties the slot.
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
    // Returning null here would make the reverse of a one-action sequence or spawn fail, so a
    // fresh idle action is given.
    ExtraAction* reverse() override { return create(); }
    void update(float time) override { CC_UNUSED_PARAM(time); }
    void step(float dt) override { CC_UNUSED_PARAM(dt); }
};

// Folds a null-terminated list into nested pairs, as Make(a, b) builds them.
template <class T, class Make>
T* foldActions(CCFiniteTimeAction* pAction1, va_list args, Make make) {
    if (!pAction1) return nullptr;
    // Each round makes the result so far the first part of a new pair: a, b, c, null gives
    // make(make(a, b), c).
    CCFiniteTimeAction* pPrev = pAction1;
    bool bOneAction = true;
    for (;;) {
        // va_arg cannot tell where the list ends, so callers must close it with a null pointer;
        // without one the loop would read past the arguments.
        CCFiniteTimeAction* pNow = va_arg(args, CCFiniteTimeAction*);
        if (!pNow) break;
        pPrev = make(pPrev, pNow);
        if (!pPrev) return nullptr;
        bOneAction = false;
    }
    // The result has to be a T even for a single action, so that action gets an idle partner. From
    // here on pPrev comes from make, which is what the cast below relies on.
    if (bOneAction) pPrev = make(pPrev, ExtraAction::create());
    return static_cast<T*>(pPrev);
}

// Does the same for a CCArray, whose count marks the end. One element that is null or not a
// CCFiniteTimeAction makes the whole result null instead of being left out, and so does an empty
// array.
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
    // The reference from new goes to the autorelease pool, so a caller that wants to keep the
    // action must retain it or hand it to an owner.
    pRet->autorelease();
    return pRet;
}

// Also called by copyWithZone, so a copy starts at zero even when its source is half way through.
// A duration of exactly 0 becomes FLT_EPSILON, which keeps divisions by m_fDuration, as in
// CCSequence::startWithTarget, away from zero.
bool CCActionInterval::initWithDuration(float d) {
    m_fDuration = d;
    if (m_fDuration == 0) m_fDuration = FLT_EPSILON;
    m_elapsed = 0;
    m_bFirstTick = true;
    return true;
}

// Reads the clock that step advances. A parent action that calls update directly leaves m_elapsed
// at 0, so an inner action with a positive duration stays "not done" here whatever its progress.
bool CCActionInterval::isDone() { return m_elapsed >= m_fDuration; }

CCObject* CCActionInterval::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCActionInterval* pCopy = ccactioninterval_detail::copyTarget<CCActionInterval>(pZone, owned);
    CCZone zone(pCopy);
    CCFiniteTimeAction::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration);
    return pCopy;
}

// With a duration of 2, steps of 0.5, 0.5 and 3 seconds give t = 0, 0.25 and, after clamping, 1.
// The dt of the first call is dropped.
void CCActionInterval::step(float dt) {
    // The first step only starts the clock, so the action's first update is t = 0.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // A negative duration can get past initWithDuration, so the divisor is kept positive. The
    // clamp below lets update rely on t staying within 0 and 1 when a long frame overshoots the
    // end.
    float t = m_elapsed / std::max(m_fDuration, FLT_EPSILON);
    update(std::max(0.0f, std::min(1.0f, t)));
}

// Resets the clock so the same object can run again. Subclasses call this first and then record
// their own start values.
void CCActionInterval::startWithTarget(CCNode* pTarget) {
    CCFiniteTimeAction::startWithTarget(pTarget);
    m_elapsed = 0;
    m_bFirstTick = true;
}

// There is no general opposite of an action. A composite passes this null on to its create
// function, which refuses it, so the composite's reverse is null too.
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

// The caller starts and ends args. Reading the list uses it up, so it cannot be walked a second
// time without a new va_start.
CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* pAction1, va_list args) {
    return ccactioninterval_detail::foldActions<CCSequence>(
        pAction1, args, [](CCFiniteTimeAction* a, CCFiniteTimeAction* b) { return createWithTwoActions(a, b); });
}

CCSequence* CCSequence::create(CCArray* arrayOfActions) {
    return ccactioninterval_detail::foldArray<CCSequence>(
        arrayOfActions, [](CCFiniteTimeAction* a, CCFiniteTimeAction* b) { return createWithTwoActions(a, b); });
}

// Builds one pair. When a part is null, the unfinished object is released, which frees it because
// new gave it its only reference.
CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo) {
    CCSequence* pRet = new CCSequence();
    if (!pRet->initWithTwoActions(pActionOne, pActionTwo)) {
        pRet->release();
        return nullptr;
    }
    pRet->autorelease();
    return pRet;
}

// The length is the sum of both parts, so 1 second and 3 seconds make 4. The null check comes
// before any change, so a refused call leaves the object as it was.
bool CCSequence::initWithTwoActions(CCFiniteTimeAction* pActionOne, CCFiniteTimeAction* pActionTwo) {
    if (!pActionOne || !pActionTwo) return false;
    initWithDuration(pActionOne->getDuration() + pActionTwo->getDuration());
    ccactioninterval_detail::replaceRetained(m_pActions[0], pActionOne);
    ccactioninterval_detail::replaceRetained(m_pActions[1], pActionTwo);
    return true;
}

// Both parts are copied too, so the original and the copy can run on different nodes at once.
// initWithTwoActions retains the new parts, hence the local references are dropped in either case.
// An object that came through the zone belongs to the subclass's call and is returned even on
// failure.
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

// m_split is the share of progress that belongs to the first action: 1 second followed by 3 gives
// 1 / 4 = 0.25. m_last is the index of the part started last, or -1 while none has been.
void CCSequence::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_split = m_pActions[0] ? m_pActions[0]->getDuration() / m_fDuration : 0;
    m_last = -1;
}

// Just the part started last needs stopping, because update stops the other one whenever it
// switches.
void CCSequence::stop() {
    if (m_last != -1 && m_pActions[m_last]) m_pActions[m_last]->stop();
    CCActionInterval::stop();
}

// Picks one part and works out that part's own progress. With m_split = 0.25, t = 0.1 gives part 0
// at 0.4 and t = 0.625 gives part 1 at 0.5. The part being left is first driven to its end, or
// back to 0, so a big jump in t does not lose its final state.
void CCSequence::update(float t) {
    if (!m_pActions[0] || !m_pActions[1]) return;
    int found = 0;
    float new_t = 0.0f;
    if (t < m_split) {
        found = 0;
        new_t = m_split != 0 ? t / m_split : 1;
    } else {
        found = 1;
        // If the second action takes no time, m_split is 1 and this is reached when t gets to 1;
        // the test avoids 0 / 0 and gives that action its end state.
        new_t = m_split == 1 ? 1 : (t - m_split) / (1 - m_split);
    }

    if (found == 1) {
        // Reached when the very first update lies at or past m_split, for example when the first
        // action has no duration, or when a CCReverseTime begins the sequence at t = 1.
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

    // Starting a part is put off until its turn, so it records the node as the previous part left
    // it: a second move begins where the first one ended.
    if (found != m_last) m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(new_t);
    m_last = found;
}

// Swaps the order and reverses each part, so "move, then fade" becomes "fade back, then move
// back". A part whose reverse is null makes the whole result null through createWithTwoActions.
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

// A 0.5 second action run 4 times lasts 2 seconds. A count of 0 is accepted and makes isDone true
// from the start, as no run is left to do.
bool CCRepeat::initWithAction(CCFiniteTimeAction* pAction, unsigned int times) {
    if (!pAction) return false;
    initWithDuration(pAction->getDuration() * static_cast<float>(times));
    m_uTimes = times;
    m_uTotal = 0;
    ccactioninterval_detail::replaceRetained(m_pInnerAction, pAction);
    // Asks the inner action, because this object's own duration has already been raised from 0 to
    // FLT_EPSILON. A CCActionInterval set up with 0 seconds has FLT_EPSILON as well and therefore
    // counts as timed.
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

// The first run is started here, before any update; update starts the later ones itself.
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
    // Kept for comparison after the inner action has run, since a callback in it may stop this
    // action and so change m_pTarget.
    CCNode* target = m_pTarget;
    // Progress counted in runs: 3 times at dt = 0.5 gives 1.5. The loop then finishes run 0 and
    // starts run 1, and the remaining 0.5 becomes the progress of run 1. When dt jumps far,
    // several runs finish in one call.
    float runs = m_bActionInstant ? static_cast<float>(m_uTimes) : dt * static_cast<float>(m_uTimes);
    while (m_uTotal < m_uTimes && runs >= static_cast<float>(m_uTotal + 1)) {
        m_pInnerAction->update(1.0f);
        m_pInnerAction->stop();
        ++m_uTotal;
        // Stopped from inside the inner action: nothing more runs.
        if (m_pTarget != target) return;
        // The node keeps the end state of the last run; starting the inner action again would open
        // a run that nothing finishes.
        if (m_uTotal == m_uTimes) return;
        m_pInnerAction->startWithTarget(target);
        m_fNextDt = static_cast<float>(m_uTotal + 1) / static_cast<float>(m_uTimes);
    }
    if (m_uTotal < m_uTimes && !m_bActionInstant) {
        float local = runs - static_cast<float>(m_uTotal);
        m_pInnerAction->update(std::max(0.0f, std::min(1.0f, local)));
    }
}

// Counts finished runs instead of time, so the last run gets its update(1) before the action ends.
// It also works inside a CCSequence, where update is called directly and the clock stands still.
bool CCRepeat::isDone() { return m_uTotal == m_uTimes; }

CCActionInterval* CCRepeat::reverse() {
    if (!m_pInnerAction) return nullptr;
    return CCRepeat::create(m_pInnerAction->reverse(), m_uTimes);
}

// Replaces the pointer alone; the duration and the instant flag remain those of the action given
// to initWithAction.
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

// Sets no duration, because an endless action has none: isDone answers false and step leaves this
// object's own clock alone.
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
        // An inner action of 1 second with 1.25 elapsed gives diff = 0.25. After startWithTarget
        // the next step counts as the first and drops its dt, so step(0) uses that up and
        // step(diff) really advances by 0.25.
        float diff = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(target);
        m_pInnerAction->step(0.0f);
        // The step to t = 0 can trigger a stop as well, so the target is compared again before the
        // remainder is passed on.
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

// Folds the list as CCSequence does, but here the two halves of a pair run side by side, so the
// nested actions all start together.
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

// Both parts have to last as long as the spawn, because update gives them the same progress. With
// 3 and 1 seconds, the second becomes a sequence of itself and a 2 second delay, and it is
// finished at t = 1/3.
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
    // A padding sequence is autoreleased and retains the action it wraps, so storing the sequence
    // is enough to keep both alive.
    ccactioninterval_detail::replaceRetained(m_pOne, one);
    ccactioninterval_detail::replaceRetained(m_pTwo, two);
    return true;
}

// m_pOne and m_pTwo already include any padding, so their copies have the same length, up to
// rounding, when they are paired again.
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
    // The flags note that a part has had its first update in this run. Clearing them lets a
    // restarted spawn fire its instant parts again.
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

// In a padded part the reverse puts the delay first, so a 1 second action in a 3 second spawn now
// fills the last second: a true mirror image in time.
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

// Waiting is done by the clock in CCActionInterval::step alone. This makes the action usable as a
// pause in a CCSequence and as padding in a CCSpawn.
void CCDelayTime::update(float time) { CC_UNUSED_PARAM(time); }

CCActionInterval* CCDelayTime::reverse() { return CCDelayTime::create(m_fDuration); }

CCObject* CCDelayTime::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCDelayTime* pCopy = ccactioninterval_detail::copyTarget<CCDelayTime>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

namespace ccactioninterval_detail {

// Closes the create functions below by handing the reference from new to the autorelease pool. p
// must not be null.
template <class T>
T* autoreleased(T* p) {
    p->autorelease();
    return p;
}

// dynamic_cast gives null both for a null node and for one without CCRGBAProtocol, so a single
// test in the caller covers both and such targets are left unchanged.
CCRGBAProtocol* rgbaOf(CCNode* pNode) { return dynamic_cast<CCRGBAProtocol*>(pNode); }

// One coordinate of a cubic Bezier curve from a to d with control points b and c. At t = 0.5 the
// weights are 0.125, 0.375, 0.375 and 0.125, so the values 0, 0, 100, 100 give 50.
float bezierAt(float a, float b, float c, float d, float t) {
    return (std::pow(1 - t, 3) * a + 3 * t * std::pow(1 - t, 2) * b + 3 * std::pow(t, 2) * (1 - t) * c +
            std::pow(t, 3) * d);
}

// Converting a float that does not fit into a byte is undefined in C++, so the range is checked
// first. Fractions are cut off, not rounded: 127.5 gives 127.
GLubyte clampByte(float v) {
    if (v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<GLubyte>(v);
}

}  // namespace ccactioninterval_detail

// ---- CCMoveBy / CCMoveTo ----

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition) {
    CCMoveBy* pRet = new CCMoveBy();
    pRet->initWithDuration(duration, deltaPosition);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition) {
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

// The base class sets the duration in the object passed through the zone, then this class adds its
// delta. The start position is left out because startWithTarget reads it from the node. The simple
// actions below copy themselves in the same way.
CCObject* CCMoveBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCMoveBy* pCopy = ccactioninterval_detail::copyTarget<CCMoveBy>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_positionDelta);
    return pCopy;
}

// The position is read when the action starts, not when it is created, so the node may be moved in
// between.
void CCMoveBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_startPosition = pTarget ? pTarget->getPosition() : CCPointZero;
}

// Works out each position afresh from the start: x = 10 with a delta of 100 gives 35 at t = 0.25.
// Rounding does not add up over the frames, but position changes made elsewhere during the move
// are overwritten.
void CCMoveBy::update(float t) {
    if (!m_pTarget) return;
    m_pTarget->setPosition(CCPoint(m_startPosition.x + m_positionDelta.x * t, m_startPosition.y + m_positionDelta.y * t));
}

CCActionInterval* CCMoveBy::reverse() {
    return CCMoveBy::create(m_fDuration, CCPoint(-m_positionDelta.x, -m_positionDelta.y));
}

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position) {
    CCMoveTo* pRet = new CCMoveTo();
    pRet->initWithDuration(duration, position);
    return ccactioninterval_detail::autoreleased(pRet);
}

// Keeps just the absolute end; the delta that CCMoveBy::update needs cannot be known before there
// is a node.
bool CCMoveTo::initWithDuration(float duration, const CCPoint& position) {
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

CCObject* CCMoveTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCMoveTo* pCopy = ccactioninterval_detail::copyTarget<CCMoveTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_endPosition);
    return pCopy;
}

// The base call has to come first because it sets m_startPosition. Going from 30 to 100 gives a
// delta of 70, and CCMoveBy::update does the rest. As the delta is worked out at each start, the
// action can be reused from another place.
void CCMoveTo::startWithTarget(CCNode* pTarget) {
    CCMoveBy::startWithTarget(pTarget);
    m_positionDelta = CCPoint(m_endPosition.x - m_startPosition.x, m_endPosition.y - m_startPosition.y);
}

// An absolute end says nothing about where the node came from, so there is no opposite move to
// build. The same holds for the other actions below that return null here.
CCActionInterval* CCMoveTo::reverse() { return nullptr; }

// ---- CCJumpBy / CCJumpTo ----

CCJumpBy* CCJumpBy::create(float duration, const CCPoint& position, float height, unsigned int jumps) {
    CCJumpBy* pRet = new CCJumpBy();
    pRet->initWithDuration(duration, position, height, jumps);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps) {
    CCActionInterval::initWithDuration(duration);
    m_delta = position;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

CCObject* CCJumpBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCJumpBy* pCopy = ccactioninterval_detail::copyTarget<CCJumpBy>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    return pCopy;
}

void CCJumpBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_startPosition = pTarget ? pTarget->getPosition() : CCPointZero;
}

void CCJumpBy::update(float t) {
    if (!m_pTarget) return;
    // frac is the place within the current jump, and 4 * frac * (1 - frac) is a parabola that is 0
    // at both ends and 1 in the middle. With 2 jumps and a height of 50, t = 0.25 gives frac = 0.5
    // and the full 50. At t = 1 frac is 0, so the node lands on its end point; 0 jumps give a
    // straight line.
    float frac = std::fmod(t * m_nJumps, 1.0f);
    float y = m_height * 4 * frac * (1 - frac) + m_delta.y * t;
    float x = m_delta.x * t;
    m_pTarget->setPosition(CCPoint(m_startPosition.x + x, m_startPosition.y + y));
}

// Height and count stay the same, because the arc looks alike from either end.
CCActionInterval* CCJumpBy::reverse() {
    return CCJumpBy::create(m_fDuration, CCPoint(-m_delta.x, -m_delta.y), m_height, m_nJumps);
}

// A negative count becomes 0, since converting it to unsigned directly would give a huge number.
// m_delta holds the absolute position until startWithTarget replaces it with the distance.
CCJumpTo* CCJumpTo::create(float duration, const CCPoint& position, float height, int jumps) {
    CCJumpTo* pRet = new CCJumpTo();
    pRet->initWithDuration(duration, position, height, jumps < 0 ? 0u : static_cast<unsigned int>(jumps));
    pRet->m_endPosition = position;
    return ccactioninterval_detail::autoreleased(pRet);
}

CCObject* CCJumpTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCJumpTo* pCopy = ccactioninterval_detail::copyTarget<CCJumpTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // m_delta is not copied from the source, because after a start it holds the distance from that
    // run's start position. CCJumpBy's initWithDuration does not set m_endPosition, so that
    // follows separately.
    pCopy->initWithDuration(m_fDuration, m_endPosition, m_height, m_nJumps);
    pCopy->m_endPosition = m_endPosition;
    return pCopy;
}

void CCJumpTo::startWithTarget(CCNode* pTarget) {
    CCJumpBy::startWithTarget(pTarget);
    m_delta = CCPoint(m_endPosition.x - m_startPosition.x, m_endPosition.y - m_startPosition.y);
}

CCActionInterval* CCJumpTo::reverse() { return nullptr; }

// ---- CCBezierBy / CCBezierTo ----

CCBezierBy* CCBezierBy::create(float t, const ccBezierConfig& c) {
    CCBezierBy* pRet = new CCBezierBy();
    pRet->initWithDuration(t, c);
    return ccactioninterval_detail::autoreleased(pRet);
}

// The control points and the end are offsets from the node's start position, which is why update
// passes 0 as the curve's first point.
bool CCBezierBy::initWithDuration(float t, const ccBezierConfig& c) {
    CCActionInterval::initWithDuration(t);
    m_sConfig = c;
    return true;
}

CCObject* CCBezierBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCBezierBy* pCopy = ccactioninterval_detail::copyTarget<CCBezierBy>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sConfig);
    return pCopy;
}

void CCBezierBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_startPosition = pTarget ? pTarget->getPosition() : CCPointZero;
}

void CCBezierBy::update(float t) {
    if (!m_pTarget) return;
    float x = ccactioninterval_detail::bezierAt(0, m_sConfig.controlPoint_1.x, m_sConfig.controlPoint_2.x,
                                                m_sConfig.endPosition.x, t);
    float y = ccactioninterval_detail::bezierAt(0, m_sConfig.controlPoint_1.y, m_sConfig.controlPoint_2.y,
                                                m_sConfig.endPosition.y, t);
    m_pTarget->setPosition(CCPoint(m_startPosition.x + x, m_startPosition.y + y));
}

CCActionInterval* CCBezierBy::reverse() {
    // The same curve walked from its end, relative to that end.
    ccBezierConfig r;
    // For x, control points 10 and 30 with the end at 40 become -10 and -30 with the end at -40.
    // Half way, the forward curve is at 20 and the reversed one at 40 - 20 = 20, the same spot.
    r.endPosition = CCPoint(-m_sConfig.endPosition.x, -m_sConfig.endPosition.y);
    r.controlPoint_1 = CCPoint(m_sConfig.controlPoint_2.x - m_sConfig.endPosition.x,
                           m_sConfig.controlPoint_2.y - m_sConfig.endPosition.y);
    r.controlPoint_2 = CCPoint(m_sConfig.controlPoint_1.x - m_sConfig.endPosition.x,
                           m_sConfig.controlPoint_1.y - m_sConfig.endPosition.y);
    return CCBezierBy::create(m_fDuration, r);
}

CCBezierTo* CCBezierTo::create(float t, const ccBezierConfig& c) {
    CCBezierTo* pRet = new CCBezierTo();
    pRet->initWithDuration(t, c);
    return ccactioninterval_detail::autoreleased(pRet);
}

// The absolute points are stored apart from m_sConfig, which receives the relative ones at each
// start. Converting them in place would shift the curve on a second run.
bool CCBezierTo::initWithDuration(float t, const ccBezierConfig& c) {
    CCActionInterval::initWithDuration(t);
    m_sToConfig = c;
    return true;
}

CCObject* CCBezierTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCBezierTo* pCopy = ccactioninterval_detail::copyTarget<CCBezierTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_sToConfig);
    return pCopy;
}

void CCBezierTo::startWithTarget(CCNode* pTarget) {
    CCBezierBy::startWithTarget(pTarget);
    const CCPoint& s = m_startPosition;
    m_sConfig.controlPoint_1 = CCPoint(m_sToConfig.controlPoint_1.x - s.x, m_sToConfig.controlPoint_1.y - s.y);
    m_sConfig.controlPoint_2 = CCPoint(m_sToConfig.controlPoint_2.x - s.x, m_sToConfig.controlPoint_2.y - s.y);
    m_sConfig.endPosition = CCPoint(m_sToConfig.endPosition.x - s.x, m_sToConfig.endPosition.y - s.y);
}

CCActionInterval* CCBezierTo::reverse() { return nullptr; }

// ---- CCScaleTo / CCScaleBy ----

CCScaleTo* CCScaleTo::create(float duration, float s) {
    CCScaleTo* pRet = new CCScaleTo();
    pRet->initWithDuration(duration, s);
    return ccactioninterval_detail::autoreleased(pRet);
}

CCScaleTo* CCScaleTo::create(float duration, float sx, float sy) {
    CCScaleTo* pRet = new CCScaleTo();
    pRet->initWithDuration(duration, sx, sy);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCScaleTo::initWithDuration(float duration, float s) { return initWithDuration(duration, s, s); }

bool CCScaleTo::initWithDuration(float duration, float sx, float sy) {
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = m_fScaleX = sx;
    m_fEndScaleY = m_fScaleY = sy;
    return true;
}

CCObject* CCScaleTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCScaleTo* pCopy = ccactioninterval_detail::copyTarget<CCScaleTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return pCopy;
}

// From 2 to 3 the delta is 1, so t = 0.5 gives 2.5. CCScaleBy also calls this for the start values
// and then replaces the deltas.
void CCScaleTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartScaleX = pTarget ? pTarget->getScaleX() : 1;
    m_fStartScaleY = pTarget ? pTarget->getScaleY() : 1;
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void CCScaleTo::update(float t) {
    if (!m_pTarget) return;
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * t);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * t);
}

CCScaleBy* CCScaleBy::create(float duration, float s) {
    CCScaleBy* pRet = new CCScaleBy();
    pRet->initWithDuration(duration, s);
    return ccactioninterval_detail::autoreleased(pRet);
}

CCScaleBy* CCScaleBy::create(float duration, float sx, float sy) {
    CCScaleBy* pRet = new CCScaleBy();
    pRet->initWithDuration(duration, sx, sy);
    return ccactioninterval_detail::autoreleased(pRet);
}

// The factors live in the end scale fields of CCScaleTo, so that class's copy step carries them
// over.
CCObject* CCScaleBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCScaleBy* pCopy = ccactioninterval_detail::copyTarget<CCScaleBy>(pZone, owned);
    CCZone zone(pCopy);
    CCScaleTo::copyWithZone(&zone);
    return pCopy;
}

// The base version reads the start scale but takes the stored factors for end values, so its
// deltas are overwritten here. A node at 2 with a factor of 3 gets 2 * 3 - 2 = 4 and ends at 6.
void CCScaleBy::startWithTarget(CCNode* pTarget) {
    CCScaleTo::startWithTarget(pTarget);
    // The factors multiply the scale found at the start.
    m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
}

// A factor of 3 takes 2 to 6, and 1/3 takes 6 back to 2. Scaling by 0 cannot be undone, so it
// gives null instead of a division by zero.
CCActionInterval* CCScaleBy::reverse() {
    if (m_fEndScaleX == 0 || m_fEndScaleY == 0) return nullptr;
    return CCScaleBy::create(m_fDuration, 1 / m_fEndScaleX, 1 / m_fEndScaleY);
}

// ---- CCRotateTo / CCRotateBy ----

CCRotateTo* CCRotateTo::create(float duration, float fDeltaAngle) {
    CCRotateTo* pRet = new CCRotateTo();
    pRet->initWithDuration(duration, fDeltaAngle);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCRotateTo::initWithDuration(float duration, float fDeltaAngle) {
    CCActionInterval::initWithDuration(duration);
    m_fDstAngle = fDeltaAngle;
    return true;
}

CCObject* CCRotateTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCRotateTo* pCopy = ccactioninterval_detail::copyTarget<CCRotateTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fDstAngle);
    return pCopy;
}

void CCRotateTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartAngle = pTarget ? pTarget->getRotation() : 0;
    // fmod keeps the sign of its first argument, so the start ends up between -360 and 360: 730
    // becomes 10 and -370 becomes -10.
    m_fStartAngle = m_fStartAngle > 0 ? std::fmod(m_fStartAngle, 360.0f) : std::fmod(m_fStartAngle, -360.0f);
    // The shorter way round.
    m_fDiffAngle = m_fDstAngle - m_fStartAngle;
    // From 350 to 10 the difference is -340, and adding 360 gives 20: a short turn that ends at
    // 370, the same direction as 10. At most one turn is added or taken away, so the result is
    // within half a turn as long as the difference was within 540 either way.
    if (m_fDiffAngle > 180) m_fDiffAngle -= 360;
    if (m_fDiffAngle < -180) m_fDiffAngle += 360;
}

void CCRotateTo::update(float t) {
    if (m_pTarget) m_pTarget->setRotation(m_fStartAngle + m_fDiffAngle * t);
}

CCRotateBy* CCRotateBy::create(float duration, float fDeltaAngle) {
    CCRotateBy* pRet = new CCRotateBy();
    pRet->initWithDuration(duration, fDeltaAngle);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCRotateBy::initWithDuration(float duration, float fDeltaAngle) {
    CCActionInterval::initWithDuration(duration);
    m_fAngle = fDeltaAngle;
    return true;
}

CCObject* CCRotateBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCRotateBy* pCopy = ccactioninterval_detail::copyTarget<CCRotateBy>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fAngle);
    return pCopy;
}

// Neither the start angle nor the amount is folded, so rotating by 720 makes two full turns,
// unlike in CCRotateTo.
void CCRotateBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartAngle = pTarget ? pTarget->getRotation() : 0;
}

void CCRotateBy::update(float t) {
    if (m_pTarget) m_pTarget->setRotation(m_fStartAngle + m_fAngle * t);
}

CCActionInterval* CCRotateBy::reverse() { return CCRotateBy::create(m_fDuration, -m_fAngle); }

// ---- CCSkewTo / CCSkewBy ----

CCSkewTo::CCSkewTo()
    : m_fSkewX(0), m_fSkewY(0), m_fStartSkewX(0), m_fStartSkewY(0), m_fEndSkewX(0), m_fEndSkewY(0), m_fDeltaX(0),
      m_fDeltaY(0) {}

CCSkewTo* CCSkewTo::create(float t, float sx, float sy) {
    CCSkewTo* pRet = new CCSkewTo();
    pRet->initWithDuration(t, sx, sy);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCSkewTo::initWithDuration(float t, float sx, float sy) {
    CCActionInterval::initWithDuration(t);
    m_fEndSkewX = sx;
    m_fEndSkewY = sy;
    return true;
}

CCObject* CCSkewTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCSkewTo* pCopy = ccactioninterval_detail::copyTarget<CCSkewTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // The qualified name picks this class's version even if pCopy is a subclass object; the one in
    // CCSkewBy would also write m_fSkewX and m_fSkewY.
    pCopy->CCSkewTo::initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    return pCopy;
}

namespace ccactioninterval_detail {

// Start angle folded into one turn and the shorter way to the end angle.
void skewStartAndDelta(float current, float end, float& start, float& delta) {
    // The start becomes a remainder of 180, so 200 turns into 20, and the node is given that
    // folded value at the first update.
    start = current > 0 ? std::fmod(current, 180.0f) : std::fmod(current, -180.0f);
    delta = end - start;
    // From 20 to -170 the delta is -190, and one step of 360 makes it 170.
    if (delta > 180) delta -= 360;
    if (delta < -180) delta += 360;
}

}  // namespace ccactioninterval_detail

void CCSkewTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    ccactioninterval_detail::skewStartAndDelta(pTarget ? pTarget->getSkewX() : 0, m_fEndSkewX, m_fStartSkewX,
                                               m_fDeltaX);
    ccactioninterval_detail::skewStartAndDelta(pTarget ? pTarget->getSkewY() : 0, m_fEndSkewY, m_fStartSkewY,
                                               m_fDeltaY);
}

void CCSkewTo::update(float t) {
    if (!m_pTarget) return;
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * t);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * t);
}

CCSkewBy* CCSkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
    CCSkewBy* pRet = new CCSkewBy();
    pRet->initWithDuration(t, deltaSkewX, deltaSkewY);
    return ccactioninterval_detail::autoreleased(pRet);
}

// Keeps the amounts in m_fSkewX and m_fSkewY as well, because startWithTarget overwrites the end
// values. Copying and reversing therefore read these two fields.
bool CCSkewBy::initWithDuration(float t, float sx, float sy) {
    CCSkewTo::initWithDuration(t, sx, sy);
    m_fSkewX = sx;
    m_fSkewY = sy;
    return true;
}

CCObject* CCSkewBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCSkewBy* pCopy = ccactioninterval_detail::copyTarget<CCSkewBy>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_fSkewX, m_fSkewY);
    return pCopy;
}

// Goes past CCSkewTo::startWithTarget to the base class, so the amount is not shortened to the
// nearer way: skewing by 200 stays 200. CCSkewTo::update then works with these deltas.
void CCSkewBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_fStartSkewX = pTarget ? pTarget->getSkewX() : 0;
    m_fStartSkewY = pTarget ? pTarget->getSkewY() : 0;
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval* CCSkewBy::reverse() { return CCSkewBy::create(m_fDuration, -m_fSkewX, -m_fSkewY); }

// ---- CCFadeIn / CCFadeOut / CCFadeTo ----

CCFadeIn* CCFadeIn::create(float d) {
    CCFadeIn* pRet = new CCFadeIn();
    pRet->initWithDuration(d);
    return ccactioninterval_detail::autoreleased(pRet);
}

CCObject* CCFadeIn::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCFadeIn* pCopy = ccactioninterval_detail::copyTarget<CCFadeIn>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

// Runs from 0 to 255 whatever opacity the node had, so the first update sets it to 0. Half way,
// 127.5 is cut to 127.
void CCFadeIn::update(float t) {
    if (CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(m_pTarget))
        p->setOpacity(ccactioninterval_detail::clampByte(255 * t));
}

CCActionInterval* CCFadeIn::reverse() { return CCFadeOut::create(m_fDuration); }

CCFadeOut* CCFadeOut::create(float d) {
    CCFadeOut* pRet = new CCFadeOut();
    pRet->initWithDuration(d);
    return ccactioninterval_detail::autoreleased(pRet);
}

CCObject* CCFadeOut::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCFadeOut* pCopy = ccactioninterval_detail::copyTarget<CCFadeOut>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

// Starts at 255 even if the node was already half transparent; CCFadeTo is the one that begins at
// the current opacity.
void CCFadeOut::update(float t) {
    if (CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(m_pTarget))
        p->setOpacity(ccactioninterval_detail::clampByte(255 * (1 - t)));
}

CCActionInterval* CCFadeOut::reverse() { return CCFadeIn::create(m_fDuration); }

CCFadeTo* CCFadeTo::create(float duration, GLubyte opacity) {
    CCFadeTo* pRet = new CCFadeTo();
    pRet->initWithDuration(duration, opacity);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity) {
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

CCObject* CCFadeTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCFadeTo* pCopy = ccactioninterval_detail::copyTarget<CCFadeTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_toOpacity);
    return pCopy;
}

// Reads the opacity the node has now, so the fade goes on from what is shown. Without
// CCRGBAProtocol the field keeps its old value, which does no harm because update skips such a
// node too.
void CCFadeTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(pTarget)) m_fromOpacity = p->getOpacity();
}

void CCFadeTo::update(float t) {
    // The bytes are widened to int before the subtraction, so fading down works: 200 to 100 gives
    // -100, and t = 0.5 gives 150.
    if (CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(m_pTarget))
        p->setOpacity(ccactioninterval_detail::clampByte(m_fromOpacity + (m_toOpacity - m_fromOpacity) * t));
}

// ---- CCTintTo / CCTintBy ----

CCTintTo* CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    CCTintTo* pRet = new CCTintTo();
    pRet->initWithDuration(duration, red, green, blue);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    // Stands in until startWithTarget reads the node's real colour.
    m_from = ccc3(255, 255, 255);
    return true;
}

CCObject* CCTintTo::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCTintTo* pCopy = ccactioninterval_detail::copyTarget<CCTintTo>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return pCopy;
}

void CCTintTo::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(pTarget)) m_from = p->getColor();
}

void CCTintTo::update(float t) {
    CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(m_pTarget);
    if (!p) return;
    using ccactioninterval_detail::clampByte;
    // The channels move independently of each other: red going from 255 to 0 stands at 127 when t
    // = 0.5.
    p->setColor(ccc3(clampByte(m_from.r + (m_to.r - m_from.r) * t), clampByte(m_from.g + (m_to.g - m_from.g) * t),
                     clampByte(m_from.b + (m_to.b - m_from.b) * t)));
}

CCTintBy* CCTintBy::create(float duration, short deltaRed, short deltaGreen, short deltaBlue) {
    CCTintBy* pRet = new CCTintBy();
    pRet->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    return ccactioninterval_detail::autoreleased(pRet);
}

// The deltas are signed and wider than a byte, so a channel can be lowered as well as raised
// across its full range.
bool CCTintBy::initWithDuration(float duration, short deltaRed, short deltaGreen, short deltaBlue) {
    CCActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

CCObject* CCTintBy::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCTintBy* pCopy = ccactioninterval_detail::copyTarget<CCTintBy>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    return pCopy;
}

void CCTintBy::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(pTarget)) {
        const ccColor3B& c = p->getColor();
        m_fromR = c.r;
        m_fromG = c.g;
        m_fromB = c.b;
    }
}

// A channel at 200 with a delta of 100 shows 250 at t = 0.5 and is held at 255 for the rest of the
// run.
void CCTintBy::update(float t) {
    CCRGBAProtocol* p = ccactioninterval_detail::rgbaOf(m_pTarget);
    if (!p) return;
    // Channels stay within a byte instead of wrapping round.
    using ccactioninterval_detail::clampByte;
    p->setColor(ccc3(clampByte(m_fromR + m_deltaR * t), clampByte(m_fromG + m_deltaG * t),
                     clampByte(m_fromB + m_deltaB * t)));
}

// Leads back to the old colour just when no channel was clamped: 200 plus 100 stops at 255, and
// minus 100 then gives 155. Negating a short yields an int, hence the casts.
CCActionInterval* CCTintBy::reverse() {
    return CCTintBy::create(m_fDuration, static_cast<short>(-m_deltaR), static_cast<short>(-m_deltaG),
                            static_cast<short>(-m_deltaB));
}

// ---- CCBlink ----

CCBlink* CCBlink::create(float duration, unsigned int uBlinks) {
    CCBlink* pRet = new CCBlink();
    pRet->initWithDuration(duration, uBlinks);
    return ccactioninterval_detail::autoreleased(pRet);
}

bool CCBlink::initWithDuration(float duration, unsigned int uBlinks) {
    CCActionInterval::initWithDuration(duration);
    m_nTimes = uBlinks;
    return true;
}

CCObject* CCBlink::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCBlink* pCopy = ccactioninterval_detail::copyTarget<CCBlink>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_nTimes);
    return pCopy;
}

// Blinking can leave the node hidden at any moment, so the visibility it had before is kept for
// stop to put back.
void CCBlink::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    m_bOriginalState = pTarget ? pTarget->isVisible() : true;
}

// The old visibility is restored before the base class's stop, while m_pTarget still points at the
// node.
void CCBlink::stop() {
    if (m_pTarget) m_pTarget->setVisible(m_bOriginalState);
    CCActionInterval::stop();
}

void CCBlink::update(float t) {
    // No blinks: nothing to toggle (and no division by zero).
    if (!m_pTarget || isDone() || m_nTimes == 0) return;
    // Each blink takes one slice, hidden in the first half and visible in the second. With 2
    // blinks a slice is 0.5, so t = 0.1 and t = 0.6 hide the node while t = 0.4 shows it.
    float slice = 1.0f / m_nTimes;
    float m = std::fmod(t, slice);
    m_pTarget->setVisible(m > slice / 2);
}

CCActionInterval* CCBlink::reverse() { return CCBlink::create(m_fDuration, m_nTimes); }

// ---- CCReverseTime ----

CCReverseTime::~CCReverseTime() { CC_SAFE_RELEASE(m_pOther); }

CCReverseTime* CCReverseTime::create(CCFiniteTimeAction* pAction) {
    CCReverseTime* pRet = new CCReverseTime();
    if (!pRet->initWithAction(pAction)) {
        pRet->release();
        return nullptr;
    }
    return ccactioninterval_detail::autoreleased(pRet);
}

// An action wrapping itself would call its own update without end and hold a reference to itself
// that keeps it from being freed.
bool CCReverseTime::initWithAction(CCFiniteTimeAction* pAction) {
    // Null or itself: nothing to run backwards.
    if (!pAction || pAction == this) return false;
    CCActionInterval::initWithDuration(pAction->getDuration());
    ccactioninterval_detail::replaceRetained(m_pOther, pAction);
    return true;
}

CCObject* CCReverseTime::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCReverseTime* pCopy = ccactioninterval_detail::copyTarget<CCReverseTime>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // Null when there is no inner action and also when it cannot be copied. initWithAction refuses
    // null, so both cases take the same failure path.
    CCFiniteTimeAction* other = ccactioninterval_detail::retainedCopy(m_pOther);
    bool ok = pCopy->initWithAction(other);
    CC_SAFE_RELEASE(other);
    if (!ok && owned) {
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

void CCReverseTime::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    if (m_pOther) m_pOther->startWithTarget(pTarget);
}

void CCReverseTime::stop() {
    if (m_pOther) m_pOther->stop();
    CCActionInterval::stop();
}

// The inner action is at its end when t = 0 and at its start when t = 1, so the node jumps to the
// end state on the first update. A CCSequence inside meets falling progress here, which its branch
// for switching from the second part to the first handles.
void CCReverseTime::update(float t) {
    if (m_pOther) m_pOther->update(1 - t);
}

// Backwards twice is forwards, so a copy of the inner action is the answer. autorelease comes
// before the cast so that the copy is still freed when it is not a CCActionInterval and null is
// returned.
CCActionInterval* CCReverseTime::reverse() {
    if (!m_pOther) return nullptr;
    CCObject* pCopy = m_pOther->copy();
    if (!pCopy) return nullptr;
    pCopy->autorelease();
    return dynamic_cast<CCActionInterval*>(pCopy);
}

// ---- CCAnimate ----

const char* AnimationFrameDisplayedNotification = "CCAnimationFrameDisplayedNotification";

// The pointers must start as null, because initWithAnimation releases whatever they hold.
CCAnimate::CCAnimate() : m_nNextFrame(0), m_pOrigFrame(nullptr), m_uExecutedLoops(0), m_pAnimation(nullptr) {}

CCAnimate::~CCAnimate() {
    CC_SAFE_RELEASE(m_pAnimation);
    CC_SAFE_RELEASE(m_pOrigFrame);
}

CCAnimate* CCAnimate::create(CCAnimation* pAnimation) {
    CCAnimate* pRet = new CCAnimate();
    if (!pRet->initWithAnimation(pAnimation)) {
        pRet->release();
        return nullptr;
    }
    return ccactioninterval_detail::autoreleased(pRet);
}

// The length is one loop's duration times the number of loops. m_splitTimes holds the start of
// each frame within a loop: delay units of 1, 2 and 1 add up to 4 and give 0, 0.25 and 0.75.
bool CCAnimate::initWithAnimation(CCAnimation* pAnimation) {
    if (!pAnimation) return false;
    float singleDuration = pAnimation->getDuration();
    CCActionInterval::initWithDuration(singleDuration * pAnimation->getLoops());
    m_nNextFrame = 0;
    setAnimation(pAnimation);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    m_uExecutedLoops = 0;

    m_splitTimes.clear();
    CCArray* frames = pAnimation->getFrames();
    unsigned int n = frames ? frames->count() : 0;
    m_splitTimes.reserve(n);
    float totalUnits = pAnimation->getTotalDelayUnits();
    float accumUnits = 0;
    for (unsigned int i = 0; i < n; ++i) {
        // Each frame starts at its share of one loop (0 for a loop without time).
        m_splitTimes.push_back(totalUnits > 0 ? accumUnits / totalUnits : 0.0f);
        // An entry that is not a CCAnimationFrame adds no time but has already received a split
        // time, so the indexes of m_splitTimes and of the frame list stay in step.
        CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
        if (frame) accumUnits += frame->getDelayUnits();
    }
    return true;
}

// Swaps the animation alone; the duration and m_splitTimes remain as initWithAnimation worked them
// out.
void CCAnimate::setAnimation(CCAnimation* pAnimation) { ccactioninterval_detail::replaceRetained(m_pAnimation, pAnimation); }

// The animation is copied as well, and initWithAnimation computes the split times anew from that
// copy.
CCObject* CCAnimate::copyWithZone(CCZone* pZone) {
    bool owned = false;
    CCAnimate* pCopy = ccactioninterval_detail::copyTarget<CCAnimate>(pZone, owned);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    CCAnimation* anim = m_pAnimation ? static_cast<CCAnimation*>(m_pAnimation->copy()) : nullptr;
    bool ok = pCopy->initWithAnimation(anim);
    CC_SAFE_RELEASE(anim);
    if (!ok && owned) {
        pCopy->release();
        return nullptr;
    }
    return pCopy;
}

// Saves the sprite's current frame if the animation asks for it to be restored. Retaining it keeps
// it alive while the sprite shows other frames; one left from an earlier run is dropped first.
void CCAnimate::startWithTarget(CCNode* pTarget) {
    CCActionInterval::startWithTarget(pTarget);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    CCSprite* sprite = dynamic_cast<CCSprite*>(pTarget);
    if (sprite && m_pAnimation && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        CC_SAFE_RETAIN(m_pOrigFrame);
    }
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

// The saved frame goes back before the base class's stop, while m_pTarget is still set. Clearing
// the pointer afterwards means that a second stop finds nothing to restore.
void CCAnimate::stop() {
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    if (sprite && m_pOrigFrame && m_pAnimation && m_pAnimation->getRestoreOriginalFrame())
        sprite->setDisplayFrame(m_pOrigFrame);
    CC_SAFE_RELEASE_NULL(m_pOrigFrame);
    CCActionInterval::stop();
}

void CCAnimate::update(float t) {
    if (!m_pAnimation) return;
    // Within a run of several loops, t becomes the place in the current loop.
    if (t < 1.0f) {
        // With 2 loops, t = 0.6 becomes 1.2, that is loop 1 at 0.2. Loop 1 is above the 0 in
        // m_uExecutedLoops, so the frames begin again at index 0. t = 1 is left out of this
        // mapping, because fmod would turn it into 0 and the last frames would not be shown.
        t *= m_pAnimation->getLoops();
        unsigned int loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            m_uExecutedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pTarget);
    CCArray* frames = m_pAnimation->getFrames();
    if (!sprite || !frames) return;
    // The two counts can differ after setAnimation or a change to the frame list, so the smaller
    // one limits both lookups.
    int n = static_cast<int>(std::min<size_t>(frames->count(), m_splitTimes.size()));
    // Shows the frames whose start time has been reached, beginning with the first not yet shown.
    // With split times 0, 0.25 and 0.75, a jump from t = 0 to 0.8 sets frames 1 and 2 in turn:
    // frame 2 stays visible, and a notification due for frame 1 is still sent.
    for (int i = m_nNextFrame; i < n; ++i) {
        if (m_splitTimes[i] > t) break;
        CCAnimationFrame* frame = dynamic_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
        if (frame && frame->getSpriteFrame()) sprite->setDisplayFrame(frame->getSpriteFrame());
        m_nNextFrame = i + 1;
        // Just the frames that carry user info are announced. m_nNextFrame has already moved on
        // when the observers run.
        if (frame && frame->getUserInfo())
            CCNotificationCenter::sharedNotificationCenter()->postNotification(AnimationFrameDisplayedNotification,
                                                                               m_pTarget);
    }
}

// Builds a new animation from copies of the frames in opposite order, leaving the original as it
// is. The restore flag is no argument of the create call used here, so it is set afterwards.
CCActionInterval* CCAnimate::reverse() {
    if (!m_pAnimation) return nullptr;
    CCArray* frames = m_pAnimation->getFrames();
    CCArray* reversed = CCArray::createWithCapacity(frames ? frames->count() : 0);
    if (frames) {
        // The comparison uses i before it is decremented, so the body sees count - 1 down to 0 and
        // the unsigned index does not wrap round inside the loop.
        for (unsigned int i = frames->count(); i-- > 0;) {
            CCObject* copy = frames->objectAtIndex(i)->copy();
            if (!copy) continue;
            reversed->addObject(copy);
            // The array retains what is added, so the reference from copy() is given up here and
            // the array alone keeps the frame alive.
            copy->release();
        }
    }
    CCAnimation* anim = CCAnimation::create(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    if (!anim) return nullptr;
    anim->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return CCAnimate::create(anim);
}

}  // namespace cocos2d

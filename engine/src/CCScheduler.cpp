/*
 * Calls objects back once per frame in two ways: one update selector per target, ordered by
 * priority, and a list of timers per target with interval, delay and repeat count. update() scales
 * the time step, runs the negative, zero and positive priority lists, then the timers, and last
 * frees what was unscheduled meanwhile. Callbacks may schedule and unschedule, so while
 * m_bUpdateHashLocked is set, entries and timer elements are only marked. Targets are retained for
 * as long as an entry or element refers to them.
 */
#include "cocos2d/CCScheduler.h"

#include <algorithm>

namespace cocos2d {

// A target has at most one of these. It sits in one of the priority lists and in m_updateByTarget,
// and must leave both before it is deleted.
struct CCScheduler::UpdateEntry {
    CCObject* target;  // retained
    int priority;
    bool paused;
    bool markedForDeletion;  // unscheduled while update() runs
    // The list that holds this entry, so that removal need not work it out from the priority.
    std::vector<UpdateEntry*>* list;
};

// All timers of one target. A live element is in m_timerElements and in m_timersByTarget; a dead
// one has left the map and has no target, so scheduling that target again makes a new element.
struct CCScheduler::TimerElement {
    CCObject* target;  // retained
    std::vector<CCTimer*> timers;  // retained
    // Position of the running timer. Removals adjust it so that the loop in update() neither skips
    // nor repeats a timer.
    int timerIndex;
    CCTimer* currentTimer;
    bool currentTimerSalvaged;  // removed while running: kept alive until its update returns
    // Shared by all timers of the target; a single timer can't be paused.
    bool paused;
    bool dead;  // removed while update() runs; freed at its end
};

namespace ccscheduler_detail {

// Target and selector are passed as plain values: GCC's sanitizer build
// mis-evaluates `member->*memberPointer` on inherited members.
void callSelector(CCObject* target, SEL_SCHEDULE selector, float elapsed) {
    if (target && selector) (target->*selector)(elapsed);
}

}  // namespace ccscheduler_detail

// ---- CCTimer ----

CCTimer::CCTimer()
    : m_pTarget(nullptr),
      m_fElapsed(-1),
      m_bRunForever(false),
      m_bUseDelay(false),
      m_uTimesExecuted(0),
      m_uRepeat(0),
      m_fDelay(0),
      m_fInterval(0),
      m_pfnSelector(nullptr),
      m_pScheduler(nullptr) {}

// With interval 0 the timer fires on each update after the one that starts its clock. It has no
// scheduler, so it never removes itself.
CCTimer* CCTimer::timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector) {
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, 0.0f, kCCRepeatForever, 0.0f);
    pTimer->autorelease();
    return pTimer;
}

CCTimer* CCTimer::timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds) {
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, fSeconds, kCCRepeatForever, 0.0f);
    pTimer->autorelease();
    return pTimer;
}

bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector) {
    return initWithTarget(pTarget, pfnSelector, 0, kCCRepeatForever, 0.0f);
}

// nRepeat counts the calls after the first: 2 means three calls in all.
bool CCTimer::initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds, unsigned int nRepeat,
                             float fDelay) {
    // The target is not retained here; for scheduled timers the TimerElement does that.
    m_pTarget = pTarget;
    m_pfnSelector = pfnSelector;
    m_fElapsed = -1;
    m_fInterval = fSeconds;
    m_fDelay = fDelay;
    m_bUseDelay = fDelay > 0.0f;
    m_uRepeat = nRepeat;
    m_bRunForever = nRepeat == kCCRepeatForever;
    m_uTimesExecuted = 0;
    return true;
}

// The first update after scheduling only starts the clock. After that the timer
// fires at most once per update: when the seconds gathered reach the delay
// (first time) or the interval; the selector gets those seconds, and the count
// restarts from 0 (after the delay, from the seconds past it). A frame longer
// than the interval therefore does not make up for the missed calls.
void CCTimer::update(float dt) {
    // -1 marks a timer whose clock has not started. It is assigned exactly, so comparing floats
    // for equality works.
    if (m_fElapsed == -1) {
        m_fElapsed = 0;
        m_uTimesExecuted = 0;
        return;
    }
    m_fElapsed += dt;
    // An endless timer comes here once any delay is over, and its calls are not counted.
    if (m_bRunForever && !m_bUseDelay) {
        if (m_fElapsed >= m_fInterval) {
            // With interval 0.5 and frames of 0.2 the timer fires at 0.6 and passes 0.6 on. The
            // count restarts before the call, so the state is already settled if the callback
            // touches the scheduler.
            float elapsed = m_fElapsed;
            m_fElapsed = 0;
            ccscheduler_detail::callSelector(m_pTarget, m_pfnSelector, elapsed);
        }
        return;
    }
    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            float elapsed = m_fElapsed;
            // With delay 1.0 and 1.1 seconds gathered, the selector gets 1.1 and 0.1 stays, so an
            // interval of 0.25 needs only 0.15 more.
            m_fElapsed -= m_fDelay;
            m_uTimesExecuted += 1;
            m_bUseDelay = false;
            ccscheduler_detail::callSelector(m_pTarget, m_pfnSelector, elapsed);
        }
    } else if (m_fElapsed >= m_fInterval) {
        float elapsed = m_fElapsed;
        m_fElapsed = 0;
        m_uTimesExecuted += 1;
        ccscheduler_detail::callSelector(m_pTarget, m_pfnSelector, elapsed);
    }
    // With repeat 2 the third call makes the count 3 and ends the timer. If the callback has
    // already unscheduled it, m_pScheduler is null and nothing is reported.
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pScheduler) m_pScheduler->timerFinished(this);
}

// ---- CCScheduler ----

CCScheduler::CCScheduler()
    : m_fTimeScale(1.0f), m_pCurrentTarget(nullptr), m_bCurrentTargetSalvaged(false), m_bUpdateHashLocked(false) {}

CCScheduler::~CCScheduler() {
    unscheduleAllSelectors();
    purgeDeadTimerElements();
}

// Finds live elements only, since removeTimerElement() takes them out of the map as it marks them
// dead.
CCScheduler::TimerElement* CCScheduler::findTimers(const CCObject* pTarget) const {
    auto it = m_timersByTarget.find(pTarget);
    return it == m_timersByTarget.end() ? nullptr : it->second;
}

// Also returns entries marked for deletion, so callers that care must look at the mark.
CCScheduler::UpdateEntry* CCScheduler::findUpdate(const CCObject* pTarget) const {
    auto it = m_updateByTarget.find(pTarget);
    return it == m_updateByTarget.end() ? nullptr : it->second;
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, bool bPaused) {
    scheduleSelector(pfnSelector, pTarget, fInterval, kCCRepeatForever, 0.0f, bPaused);
}

// For a selector that is already scheduled only the interval changes; repeat, delay and bPaused
// are ignored. An element emptied by its own running callback is still in the map and gets reused,
// and update() then keeps it.
void CCScheduler::scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval,
                                   unsigned int repeat, float delay, bool bPaused) {
    if (!pfnSelector || !pTarget) return;
    TimerElement* element = findTimers(pTarget);
    if (!element) {
        element = new TimerElement();
        element->target = pTarget;
        element->timerIndex = 0;
        element->currentTimer = nullptr;
        element->currentTimerSalvaged = false;
        element->paused = bPaused;  // an existing target keeps its paused state
        element->dead = false;
        pTarget->retain();
        m_timerElements.push_back(element);
        m_timersByTarget[pTarget] = element;
    } else {
        for (CCTimer* timer : element->timers) {
            if (timer->getSelector() == pfnSelector) {
                timer->setInterval(fInterval);
                return;
            }
        }
    }
    // The reference from new belongs to element->timers and is given up when the timer is removed.
    CCTimer* pTimer = new CCTimer();
    pTimer->initWithTarget(pTarget, pfnSelector, fInterval, repeat, delay);
    // Lets a timer that has used up its repeats ask for its own removal.
    pTimer->m_pScheduler = this;
    element->timers.push_back(pTimer);
}

// Keeps the list in ascending priority, with equal ones in the order they were scheduled: a new 2
// put into 1, 2, 5 lands just before the 5.
void CCScheduler::insertUpdate(std::vector<UpdateEntry*>& list, CCObject* pTarget, int nPriority, bool bPaused) {
    UpdateEntry* entry = new UpdateEntry();
    entry->target = pTarget;
    entry->priority = nPriority;
    entry->paused = bPaused;
    entry->markedForDeletion = false;
    entry->list = &list;
    // After every entry of the same or a lower priority.
    auto pos = std::find_if(list.begin(), list.end(), [nPriority](UpdateEntry* e) { return nPriority < e->priority; });
    list.insert(pos, entry);
    m_updateByTarget[pTarget] = entry;
    pTarget->retain();
}

void CCScheduler::scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused) {
    if (!pTarget) return;
    UpdateEntry* entry = findUpdate(pTarget);
    if (entry) {
        // Scheduled again before its removal took place: it stays, priority unchanged.
        entry->markedForDeletion = false;
        return;
    }
    // With the signs kept apart, walking the negative, zero and positive lists in turn gives the
    // overall priority order.
    if (nPriority == 0) {
        insertUpdate(m_updates0, pTarget, nPriority, bPaused);
    } else if (nPriority < 0) {
        insertUpdate(m_updatesNeg, pTarget, nPriority, bPaused);
    } else {
        insertUpdate(m_updatesPos, pTarget, nPriority, bPaused);
    }
}

// Frees the entry at once, so it is called only while the scheduler is unlocked.
void CCScheduler::removeUpdateEntry(UpdateEntry* entry) {
    std::vector<UpdateEntry*>& list = *entry->list;
    list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    m_updateByTarget.erase(entry->target);
    // Copied out because the entry is deleted first. The release comes last, when no list or map
    // refers to the entry any more, as it may destroy the target.
    CCObject* target = entry->target;
    delete entry;
    target->release();
}

void CCScheduler::removeTimerAt(TimerElement* element, unsigned int index) {
    CCTimer* timer = element->timers[index];
    // This timer's update() is still on the call stack, so it gets an extra reference, which
    // CCScheduler::update() drops afterwards. The flag keeps it from being taken twice.
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
        timer->retain();
        element->currentTimerSalvaged = true;
    }
    element->timers.erase(element->timers.begin() + index);
    // Someone else may still hold the timer; without the link it can no longer report to the
    // scheduler.
    timer->m_pScheduler = nullptr;
    timer->release();
    // With timers A, B, C and B running at 1, removing A lowers the index to 0, where B now is,
    // and the loop's increment reaches C. Removing C leaves the index alone.
    if (element->timerIndex >= static_cast<int>(index)) element->timerIndex--;
    if (element->timers.empty()) {
        // The element being run is still in use by update(), which removes it after its loop if it
        // is still empty.
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
}

void CCScheduler::removeTimerElement(TimerElement* element) {
    if (element->dead) return;
    // Marked dead and taken out of the map before anything is released, so a call coming back from
    // a destructor can't find it half torn down.
    element->dead = true;
    m_timersByTarget.erase(element->target);
    std::vector<CCTimer*> timers;
    timers.swap(element->timers);
    CCObject* target = element->target;
    element->target = nullptr;
    for (CCTimer* timer : timers) {
        timer->m_pScheduler = nullptr;
        timer->release();
    }
    // While locked, update() walks m_timerElements by index, so dead elements must stay in place
    // until its end.
    if (!m_bUpdateHashLocked) purgeDeadTimerElements();
    // Uses the local copy because the element may be deleted by now.
    target->release();
}

void CCScheduler::purgeDeadTimerElements() {
    std::vector<TimerElement*> dead;
    // std::partition does not promise to keep the order of the live elements, so the order in
    // which targets get their timers may change here.
    auto keep = std::partition(m_timerElements.begin(), m_timerElements.end(),
                               [](TimerElement* e) { return !e->dead; });
    dead.assign(keep, m_timerElements.end());
    m_timerElements.erase(keep, m_timerElements.end());
    for (TimerElement* e : dead) delete e;
}

// Called by a timer from within its own update(), so in a scheduler run removeTimerAt() keeps it
// alive until that returns.
void CCScheduler::timerFinished(CCTimer* pTimer) {
    TimerElement* element = findTimers(pTimer->getTarget());
    if (!element) return;
    auto it = std::find(element->timers.begin(), element->timers.end(), pTimer);
    if (it != element->timers.end())
        removeTimerAt(element, static_cast<unsigned int>(it - element->timers.begin()));
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget) {
    if (!pfnSelector || !pTarget) return;
    TimerElement* element = findTimers(pTarget);
    if (!element) return;
    for (unsigned int i = 0; i < element->timers.size(); ++i) {
        if (element->timers[i]->getSelector() == pfnSelector) {
            removeTimerAt(element, i);
            // A target has at most one timer per selector, so the search can stop; the element may
            // also be gone after the removal.
            return;
        }
    }
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* pTarget) {
    if (!pTarget) return;
    UpdateEntry* entry = findUpdate(pTarget);
    if (!entry) return;
    // A marked entry is not called any more, though its target stays retained until the outermost
    // update() ends.
    if (m_bUpdateHashLocked) {
        entry->markedForDeletion = true;
    } else {
        removeUpdateEntry(entry);
    }
}

void CCScheduler::unscheduleAllSelectorsForTarget(CCObject* pTarget) {
    if (!pTarget) return;
    TimerElement* element = findTimers(pTarget);
    UpdateEntry* entry = findUpdate(pTarget);
    if (!element && !entry) return;
    // Keep the target alive while its entries go away.
    pTarget->retain();
    if (element) {
        // The same protection as in removeTimerAt(): the running timer must outlive its own
        // callback.
        if (element->currentTimer && !element->currentTimerSalvaged &&
            std::find(element->timers.begin(), element->timers.end(), element->currentTimer) != element->timers.end()) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        std::vector<CCTimer*> timers;
        timers.swap(element->timers);
        // The loop's increment turns this into 0, so timers scheduled again during the same
        // callback are met from the start.
        element->timerIndex = -1;
        for (CCTimer* timer : timers) {
            timer->m_pScheduler = nullptr;
            timer->release();
        }
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
    // Looks the entry up afresh, since the releases above may have changed what is scheduled.
    unscheduleUpdateForTarget(pTarget);
    pTarget->release();
}

void CCScheduler::unscheduleAllSelectors() { unscheduleAllSelectorsWithMinPriority(kCCPrioritySystem); }

// Custom selectors have no priority: all of them go.
void CCScheduler::unscheduleAllSelectorsWithMinPriority(int nMinPriority) {
    // The targets are gathered first because removals change m_timerElements during the walk.
    std::vector<CCObject*> targets;
    for (TimerElement* e : m_timerElements)
        if (!e->dead) targets.push_back(e->target);
    for (CCObject* target : targets) {
        TimerElement* element = findTimers(target);
        if (!element) continue;
        // Removing the last timer can drop the scheduler's own reference, and the loop still needs
        // the target for its lookups.
        target->retain();
        while (element && !element->dead && !element->timers.empty()) {
            removeTimerAt(element, static_cast<unsigned int>(element->timers.size() - 1));
            // The element may have been freed along with its last timer, so it must not be used
            // again without a new lookup.
            element = findTimers(target);
        }
        target->release();
    }

    std::vector<CCObject*> updates;
    for (std::vector<UpdateEntry*>* list : {&m_updatesNeg, &m_updates0, &m_updatesPos}) {
        for (UpdateEntry* e : *list)
            if (e->priority >= nMinPriority) updates.push_back(e->target);
    }
    for (CCObject* target : updates) {
        // An earlier removal may have taken this entry along, so it is looked up and its priority
        // checked again.
        UpdateEntry* entry = findUpdate(target);
        if (entry && entry->priority >= nMinPriority) unscheduleUpdateForTarget(target);
    }
}

// Only sets flags. Paused timers get no updates, so they keep the seconds gathered so far and go
// on from there when resumed.
void CCScheduler::pauseTarget(CCObject* pTarget) {
    if (!pTarget) return;
    if (TimerElement* element = findTimers(pTarget)) element->paused = true;
    if (UpdateEntry* entry = findUpdate(pTarget)) entry->paused = true;
}

void CCScheduler::resumeTarget(CCObject* pTarget) {
    if (!pTarget) return;
    if (TimerElement* element = findTimers(pTarget)) element->paused = false;
    if (UpdateEntry* entry = findUpdate(pTarget)) entry->paused = false;
}

bool CCScheduler::isTargetPaused(CCObject* pTarget) {
    if (!pTarget) return false;
    // Custom selectors decide; the update selector only when there are none.
    if (TimerElement* element = findTimers(pTarget)) return element->paused;
    if (UpdateEntry* entry = findUpdate(pTarget)) return entry->paused;
    return false;
}

CCSet* CCScheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(kCCPrioritySystem); }

// Timers have no priority, so all of them are paused whatever the minimum. The set also holds
// targets that were paused before, and resumeTargets() will resume those too.
CCSet* CCScheduler::pauseAllTargetsWithMinPriority(int nMinPriority) {
    CCSet* paused = CCSet::create();
    for (TimerElement* e : m_timerElements) {
        if (e->dead) continue;
        e->paused = true;
        paused->addObject(e->target);
    }
    for (std::vector<UpdateEntry*>* list : {&m_updatesNeg, &m_updates0, &m_updatesPos}) {
        for (UpdateEntry* e : *list) {
            if (e->priority < nMinPriority) continue;
            e->paused = true;
            paused->addObject(e->target);
        }
    }
    return paused;
}

void CCScheduler::resumeTargets(CCSet* targetsToResume) {
    if (!targetsToResume) return;
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it) resumeTarget(*it);
}

// Counts timers only; the update selector is not included.
unsigned int CCScheduler::numberOfScheduledSelectors(CCObject* pTarget) {
    TimerElement* element = findTimers(pTarget);
    return element ? static_cast<unsigned int>(element->timers.size()) : 0;
}

bool CCScheduler::isUpdateScheduled(CCObject* pTarget) {
    UpdateEntry* entry = findUpdate(pTarget);
    return entry && !entry->markedForDeletion;
}

void CCScheduler::update(float dt) {
    // If a callback calls update() again, the inner call finds the lock set and leaves the freeing
    // to the outer one.
    bool wasLocked = m_bUpdateHashLocked;
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.0f) dt *= m_fTimeScale;

    // Update selectors. Entries are only marked while locked, never freed, so a
    // copy of each list is safe to walk; entries added now start next frame.
    for (std::vector<UpdateEntry*>* list : {&m_updatesNeg, &m_updates0, &m_updatesPos}) {
        std::vector<UpdateEntry*> entries(*list);
        for (UpdateEntry* entry : entries) {
            // Tested just before each call, so a target paused or unscheduled by an earlier
            // callback is skipped in this same frame.
            if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
        }
    }

    // Custom selectors. Elements are heap objects that stay until the end of the
    // frame, and timers may be added or removed while they run.
    for (size_t i = 0; i < m_timerElements.size(); ++i) {
        TimerElement* elt = m_timerElements[i];
        if (elt->dead) continue;
        m_pCurrentTarget = elt;
        m_bCurrentTargetSalvaged = false;
        // Tested once per target, before its timers run.
        if (!elt->paused) {
            for (elt->timerIndex = 0; elt->timerIndex < static_cast<int>(elt->timers.size()); ++elt->timerIndex) {
                elt->currentTimer = elt->timers[static_cast<size_t>(elt->timerIndex)];
                elt->currentTimerSalvaged = false;
                elt->currentTimer->update(dt);
                // Gives back the reference taken on removal, which may delete the timer, so
                // currentTimer is cleared straight after.
                if (elt->currentTimerSalvaged) elt->currentTimer->release();
                elt->currentTimer = nullptr;
            }
        }
        m_pCurrentTarget = nullptr;
        // Emptied during its own callbacks: removed now, unless something was scheduled again.
        if (m_bCurrentTargetSalvaged && elt->timers.empty()) removeTimerElement(elt);
        m_bCurrentTargetSalvaged = false;
    }

    m_bUpdateHashLocked = wasLocked;
    if (!m_bUpdateHashLocked) {
        // Detach every unscheduled entry first, then release the targets: a
        // target's destructor may call back into the scheduler.
        std::vector<CCObject*> released;
        for (std::vector<UpdateEntry*>* list : {&m_updatesNeg, &m_updates0, &m_updatesPos}) {
            // Survivors are copied in order, so the list stays sorted by priority.
            std::vector<UpdateEntry*> keep;
            for (UpdateEntry* entry : *list) {
                if (entry->markedForDeletion) {
                    m_updateByTarget.erase(entry->target);
                    released.push_back(entry->target);
                    delete entry;
                } else {
                    keep.push_back(entry);
                }
            }
            list->swap(keep);
        }
        // Frees the elements that died during the run; their targets were already released when
        // they were removed.
        purgeDeadTimerElements();
        for (CCObject* target : released) target->release();
    }
}

}  // namespace cocos2d

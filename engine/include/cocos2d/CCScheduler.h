#pragma once
// Timers and per-frame callbacks. The director calls update(dt) once per frame:
// update selectors run first (negative priorities, then 0, then positive, each
// list in ascending priority and arrival order), then custom selectors.
// Targets are retained while they have something scheduled.

#include <climits>
#include <unordered_map>
#include <vector>

#include "cocos2d/CCSet.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccMacros.h"

namespace cocos2d {

class CCScheduler;

// One custom selector of one target. It does not retain its target.
class CCTimer : public CCObject {
public:
    CCTimer();

    static CCTimer* timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector);
    static CCTimer* timerWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds);

    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector);
    bool initWithTarget(CCObject* pTarget, SEL_SCHEDULE pfnSelector, float fSeconds, unsigned int nRepeat,
                        float fDelay);

    float getInterval() const { return m_fInterval; }
    void setInterval(float fInterval) { m_fInterval = fInterval; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    CCObject* getTarget() const { return m_pTarget; }
    unsigned int getRepeat() const { return m_uRepeat; }
    float getDelay() const { return m_fDelay; }
    unsigned int getTimesExecuted() const { return m_uTimesExecuted; }

    void update(float dt) override;

protected:
    friend class CCScheduler;

    CCObject* m_pTarget;
    float m_fElapsed;  // -1 until the first update after scheduling
    bool m_bRunForever;
    bool m_bUseDelay;
    unsigned int m_uTimesExecuted;
    unsigned int m_uRepeat;  // the selector runs repeat + 1 times
    float m_fDelay;
    float m_fInterval;
    SEL_SCHEDULE m_pfnSelector;
    CCScheduler* m_pScheduler;  // the scheduler that owns the timer, or null
};

class CCScheduler : public CCObject {
public:
    CCScheduler();
    ~CCScheduler() override;

    // Scales every dt given to update (1 = normal speed).
    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float fTimeScale) { m_fTimeScale = fTimeScale; }

    // Called by the director once per frame.
    void update(float dt) override;

    // Calls the selector every `fInterval` seconds (every frame when 0), `repeat`
    // + 1 times (kCCRepeatForever: until unscheduled), the first time after
    // `delay`. Scheduling a selector again only changes its interval.
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, unsigned int repeat,
                          float delay, bool bPaused);
    void scheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget, float fInterval, bool bPaused);

    // Calls pTarget->update(dt) every frame; lower priorities run first.
    void scheduleUpdateForTarget(CCObject* pTarget, int nPriority, bool bPaused);

    void unscheduleSelector(SEL_SCHEDULE pfnSelector, CCObject* pTarget);
    void unscheduleUpdateForTarget(const CCObject* pTarget);
    // Custom selectors and the update selector of the target.
    void unscheduleAllSelectorsForTarget(CCObject* pTarget);
    // Everything, system selectors included.
    void unscheduleAllSelectors();
    // Every custom selector, and update selectors of priority >= nMinPriority.
    void unscheduleAllSelectorsWithMinPriority(int nMinPriority);

    // Names of the same operations in later releases of the API.
    void unscheduleAllForTarget(CCObject* pTarget) { unscheduleAllSelectorsForTarget(pTarget); }
    void unscheduleAll() { unscheduleAllSelectors(); }
    void unscheduleAllWithMinPriority(int nMinPriority) { unscheduleAllSelectorsWithMinPriority(nMinPriority); }

    void pauseTarget(CCObject* pTarget);
    void resumeTarget(CCObject* pTarget);
    bool isTargetPaused(CCObject* pTarget);

    // Pauses every target (of update priority >= nMinPriority for update
    // selectors) and returns them, autoreleased, for resumeTargets.
    CCSet* pauseAllTargets();
    CCSet* pauseAllTargetsWithMinPriority(int nMinPriority);
    void resumeTargets(CCSet* targetsToResume);

    // Counts for tests and diagnostics.
    unsigned int numberOfScheduledSelectors(CCObject* pTarget);
    bool isUpdateScheduled(CCObject* pTarget);

private:
    friend class CCTimer;
    struct UpdateEntry;
    struct TimerElement;

    void insertUpdate(std::vector<UpdateEntry*>& list, CCObject* pTarget, int nPriority, bool bPaused);
    void removeUpdateEntry(UpdateEntry* entry);
    void removeTimerElement(TimerElement* element);
    void removeTimerAt(TimerElement* element, unsigned int index);
    void purgeDeadTimerElements();
    // A timer that has run its count unschedules itself (and only itself).
    void timerFinished(CCTimer* pTimer);
    TimerElement* findTimers(const CCObject* pTarget) const;
    UpdateEntry* findUpdate(const CCObject* pTarget) const;

    float m_fTimeScale;

    std::vector<UpdateEntry*> m_updatesNeg;
    std::vector<UpdateEntry*> m_updates0;
    std::vector<UpdateEntry*> m_updatesPos;
    std::unordered_map<const CCObject*, UpdateEntry*> m_updateByTarget;

    std::vector<TimerElement*> m_timerElements;  // in order of first scheduling
    std::unordered_map<const CCObject*, TimerElement*> m_timersByTarget;

    TimerElement* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    bool m_bUpdateHashLocked;  // true while update() runs
};

}  // namespace cocos2d

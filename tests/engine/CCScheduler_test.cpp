/*
 * Steps a scheduler frame by frame with chosen deltas and checks which callbacks run, in what
 * order, with how many seconds, and how long their targets stay alive. The fixture makes a fresh
 * scheduler per test; targets record their calls and can change the schedule from inside a call
 * through hooks. A table of timer cases covers interval, repeat count and delay, and the tests
 * after it cover pausing, priorities and removal in the middle of a frame. A timer's first update
 * only starts it, so many runs begin with a delta of 0. Live targets are counted globally, and
 * that count has to be back at zero when a test is torn down.
 */
#include "cocos2d/CCScheduler.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"

using namespace cocos2d;

namespace ccscheduler_test {

// Raised by Target's constructor and lowered by its destructor, so a reference that the scheduler
// fails to give back shows up as a count above zero in TearDown.
int g_targetsAlive = 0;

// Records its calls; hooks let a call change the scheduler while it runs.
struct Target : CCObject {
    explicit Target(std::vector<std::string>* log = nullptr, const char* name = "") : log(log), name(name) {
        ++g_targetsAlive;
    }
    ~Target() override { --g_targetsAlive; }

    void tick(float elapsed) {
        ticks.push_back(elapsed);
        if (log) log->push_back(name + ".tick");
        // The hook runs after the call is recorded, so it can read this call's seconds from
        // ticks.back() and tell the first call by ticks.size() == 1.
        if (onTick) onTick();
    }
    void tock(float elapsed) {
        tocks.push_back(elapsed);
        if (log) log->push_back(name + ".tock");
    }
    void update(float dt) override {
        updates.push_back(dt);
        if (log) log->push_back(name + ".update");
        if (onUpdate) onUpdate();
    }

    std::vector<std::string>* log;
    std::string name;
    std::vector<float> ticks;
    std::vector<float> tocks;
    std::vector<float> updates;
    std::function<void()> onTick;
    std::function<void()> onUpdate;
};

class CCSchedulerFixture : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new CCScheduler(); }
    // The order matters: the scheduler goes first and lets go of whatever is still scheduled, then
    // the pool drops autoreleased objects that may hold targets, and the count is checked once
    // both are done.
    void TearDown() override {
        scheduler->release();
        CCPoolManager::sharedPoolManager()->pop();
        EXPECT_EQ(g_targetsAlive, 0);
    }
    void run(const std::vector<float>& dts) {
        for (float dt : dts) scheduler->update(dt);
    }
    CCScheduler* scheduler = nullptr;
};

// Binary fractions keep the sums exact.
struct TimerCase {
    const char* name;
    float interval;
    // Counts the calls after the first one, so 2 gives three calls and 0 gives a single call.
    // kCCRepeatForever sets no end.
    unsigned int repeat;
    // When it is not zero, the first call waits for this time instead of the interval; later calls
    // go by the interval.
    float delay;
    std::vector<float> dts;
    // (frame index, seconds handed to the selector) of every call
    std::vector<std::pair<int, float>> calls;
    bool scheduledAtEnd;
};

// The delta of frame 0 is not counted. IntervalGathersSeconds drops its first 0.125, then 0.25 +
// 0.25 reaches 0.5 in frame 2 and again in frame 4. In DelayThenIntervalKeepsTheRest the call in
// frame 1 gets 0.75, the 0.25 beyond the delay of 0.5 is carried on, and 0.25 + 0.5 + 0.25 gives
// the 1.0 of frame 3. Without a delay nothing is carried: after the 2.0 second frame the
// long-frame case makes no further call.
const TimerCase kTimerCases[] = {
    {"EveryFrameAfterTheFirst", 0, kCCRepeatForever, 0, {0.25f, 0.25f, 0.5f}, {{1, 0.25f}, {2, 0.5f}}, true},
    {"IntervalGathersSeconds",
     0.5f,
     kCCRepeatForever,
     0,
     {0.125f, 0.25f, 0.25f, 0.25f, 0.25f},
     {{2, 0.5f}, {4, 0.5f}},
     true},
    {"LongFrameFiresOnceWithoutCatchUp", 0.5f, kCCRepeatForever, 0, {0.125f, 2.0f, 0.125f}, {{1, 2.0f}}, true},
    {"RepeatTwoRunsThreeTimes",
     1.0f,
     2,
     0,
     {0, 1, 1, 1, 1},
     {{1, 1.0f}, {2, 1.0f}, {3, 1.0f}},
     false},
    {"OnceAfterDelay", 0, 0, 0.5f, {0.125f, 0.25f, 0.25f, 0.25f}, {{2, 0.5f}}, false},
    {"DelayThenIntervalKeepsTheRest",
     1.0f,
     kCCRepeatForever,
     0.5f,
     {0, 0.75f, 0.5f, 0.25f, 0.5f},
     {{1, 0.75f}, {3, 1.0f}},
     true},
    {"DelayWithRepeatCountsTheDelayedCall", 0.25f, 1, 0.5f, {0, 0.5f, 0.25f, 0.25f}, {{1, 0.5f}, {2, 0.25f}}, false},
};

class CCSchedulerTimerTable : public CCSchedulerFixture, public ::testing::WithParamInterface<TimerCase> {};

}  // namespace ccscheduler_test

using ccscheduler_test::CCSchedulerFixture;
using ccscheduler_test::CCSchedulerTimerTable;
using ccscheduler_test::Target;
using ccscheduler_test::TimerCase;

TEST_P(CCSchedulerTimerTable, CallsOnSteppedFrames) {
    const TimerCase& c = GetParam();
    Target target;
    std::vector<std::pair<int, float>> seen;
    // The hook does not know the frame index, so it stores -1 as a mark, and the loop below
    // replaces the mark with the index once update returns.
    target.onTick = [&] { seen.emplace_back(-1, target.ticks.back()); };
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, c.interval, c.repeat, c.delay, false);
    for (size_t i = 0; i < c.dts.size(); ++i) {
        scheduler->update(c.dts[i]);
        for (auto& s : seen)
            if (s.first == -1) s.first = static_cast<int>(i);
    }
    EXPECT_EQ(seen, c.calls);
    // A timer that has used up its repeats is removed by the scheduler itself, so the count is 0
    // without any unschedule call.
    EXPECT_EQ(scheduler->numberOfScheduledSelectors(&target), c.scheduledAtEnd ? 1u : 0u);
    // The endless cases are still scheduled here. The target is a local, so the scheduler has to
    // drop its reference before the function returns; the count of 1 is the one from construction.
    scheduler->unscheduleAllSelectorsForTarget(&target);
    EXPECT_EQ(target.retainCount(), 1u);
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(CCSchedulerTimers, CCSchedulerTimerTable, ::testing::ValuesIn(ccscheduler_test::kTimerCases),
                         [](const ::testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

TEST_F(CCSchedulerFixture, TargetsAreRetainedWhileScheduled) {
    Target* target = new Target();
    scheduler->scheduleSelector(schedule_selector(Target::tick), target, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tock), target, 0, false);
    scheduler->scheduleUpdateForTarget(target, 0, false);
    EXPECT_EQ(target->retainCount(), 3u);  // one for the selectors, one for update
    // From here the scheduler's two references are all that keep the target alive, and the later
    // checks see exactly when they are given up.
    target->release();
    run({0, 0.25f});
    EXPECT_EQ(target->ticks.size(), 1u);
    // Removing one of two selectors must not free the target: tock and the update are still
    // scheduled. Both references go with unscheduleAllSelectorsForTarget.
    scheduler->unscheduleSelector(schedule_selector(Target::tick), target);
    EXPECT_EQ(ccscheduler_test::g_targetsAlive, 1);
    scheduler->unscheduleAllSelectorsForTarget(target);
    EXPECT_EQ(ccscheduler_test::g_targetsAlive, 0);
}

TEST_F(CCSchedulerFixture, SchedulingAgainOnlyChangesTheInterval) {
    Target target;
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 1.0f, 0, 0, false);
    run({0, 0.5f});
    // The selector is already scheduled, so the endless repeat asked for here is not taken over.
    // The 0.5 seconds gathered so far stay as well.
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 0.25f, kCCRepeatForever, 0, false);
    EXPECT_EQ(scheduler->numberOfScheduledSelectors(&target), 1u);
    run({0.25f});  // 0.75 gathered, interval now 0.25; the count of one call is kept
    ASSERT_EQ(target.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(target.ticks[0], 0.75f);
    EXPECT_EQ(scheduler->numberOfScheduledSelectors(&target), 0u);
}

TEST_F(CCSchedulerFixture, PauseStopsTimersAndUpdatesUntilResumed) {
    Target target;
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 0.5f, false);
    scheduler->scheduleUpdateForTarget(&target, 0, false);
    // This frame starts the timer and already gives one update, because updates have no starting
    // frame. That update is the first of the three counted at the end.
    run({0});
    scheduler->pauseTarget(&target);
    EXPECT_TRUE(scheduler->isTargetPaused(&target));
    run({1, 1});
    EXPECT_TRUE(target.ticks.empty());
    EXPECT_EQ(target.updates.size(), 1u);
    scheduler->resumeTarget(&target);
    EXPECT_FALSE(scheduler->isTargetPaused(&target));
    run({0.25f, 0.25f});
    ASSERT_EQ(target.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(target.ticks[0], 0.5f);  // paused frames are not counted
    EXPECT_EQ(target.updates.size(), 3u);
    scheduler->unscheduleAllSelectorsForTarget(&target);
}

TEST_F(CCSchedulerFixture, ScheduledPausedAndLaterSelectorsKeepThePausedState) {
    Target target;
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 0, true);
    // The target is paused: a second selector asking for running stays paused too.
    scheduler->scheduleSelector(schedule_selector(Target::tock), &target, 0, false);
    run({0, 1, 1});
    EXPECT_TRUE(target.ticks.empty());
    EXPECT_TRUE(target.tocks.empty());
    scheduler->scheduleUpdateForTarget(&target, 0, true);
    EXPECT_TRUE(scheduler->isTargetPaused(&target));
    scheduler->unscheduleAllSelectors();
}

TEST_F(CCSchedulerFixture, PauseAllAndResumeTargets) {
    Target a, b, system;
    scheduler->scheduleSelector(schedule_selector(Target::tick), &a, 0, false);
    scheduler->scheduleUpdateForTarget(&b, 3, false);
    scheduler->scheduleUpdateForTarget(&system, kCCPrioritySystem, false);
    // Target a has a custom selector and thus no priority, yet it is paused along with b at
    // priority 3. The system target lies below the minimum, keeps running and is left out of the
    // set.
    CCSet* paused = scheduler->pauseAllTargetsWithMinPriority(kCCPriorityNonSystemMin);
    EXPECT_EQ(paused->count(), 2);
    EXPECT_TRUE(paused->containsObject(&a));
    EXPECT_TRUE(paused->containsObject(&b));
    run({0, 1});
    EXPECT_TRUE(a.ticks.empty());
    EXPECT_TRUE(b.updates.empty());
    EXPECT_EQ(system.updates.size(), 2u);
    scheduler->resumeTargets(paused);
    run({1, 1});  // the timer's first frame only starts it
    EXPECT_EQ(a.ticks.size(), 1u);
    EXPECT_EQ(b.updates.size(), 2u);
    EXPECT_EQ(scheduler->pauseAllTargets()->count(), 3);
    scheduler->unscheduleAllSelectors();
    // The targets are locals and the returned sets retain them, so the pool has to be emptied
    // before the function returns; the pop in TearDown would come after the targets are destroyed.
    CCPoolManager::sharedPoolManager()->pop();  // the sets hold the targets
}

TEST_F(CCSchedulerFixture, TimeScaleScalesEveryDelta) {
    Target target;
    scheduler->setTimeScale(0.5f);
    EXPECT_FLOAT_EQ(scheduler->getTimeScale(), 0.5f);
    scheduler->scheduleUpdateForTarget(&target, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 1.0f, false);
    // With a scale of 0.5 the deltas arrive as 0, 0.5 and 0.5, so the one second timer fires on
    // the third frame, after two unscaled seconds.
    run({0, 1, 1});
    ASSERT_EQ(target.updates.size(), 3u);
    EXPECT_FLOAT_EQ(target.updates[1], 0.5f);
    ASSERT_EQ(target.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(target.ticks[0], 1.0f);
    scheduler->unscheduleAllSelectors();
}

TEST_F(CCSchedulerFixture, UpdatesRunByPriorityThenArrivalThenCustomSelectors) {
    std::vector<std::string> log;
    Target custom(&log, "custom"), p5(&log, "p5"), n3a(&log, "n3a"), z0a(&log, "z0a"), n3b(&log, "n3b"),
        z0b(&log, "z0b"), sys(&log, "sys"), p1(&log, "p1");
    // The custom selector is scheduled first and still runs last, because updates go before custom
    // selectors whatever their arrival. Among updates the lower priority runs first, and equal
    // priorities such as n3a and n3b keep the order in which they came.
    scheduler->scheduleSelector(schedule_selector(Target::tick), &custom, 0, false);
    scheduler->scheduleUpdateForTarget(&p5, 5, false);
    scheduler->scheduleUpdateForTarget(&n3a, -3, false);
    scheduler->scheduleUpdateForTarget(&z0a, 0, false);
    scheduler->scheduleUpdateForTarget(&n3b, -3, false);
    scheduler->scheduleUpdateForTarget(&z0b, 0, false);
    scheduler->scheduleUpdateForTarget(&sys, kCCPrioritySystem, false);
    scheduler->scheduleUpdateForTarget(&p1, 1, false);
    run({0, 0.25f});
    const std::vector<std::string> frame = {"sys.update", "n3a.update", "n3b.update", "z0a.update",
                                            "z0b.update", "p1.update",  "p5.update"};
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    expected.push_back("custom.tick");  // the first frame only starts the timer
    EXPECT_EQ(log, expected);
    scheduler->unscheduleAllSelectors();
}

TEST_F(CCSchedulerFixture, SelectorUnschedulingItselfStopsAndReleasesAfterItsCall) {
    Target* target = new Target();
    target->onTick = [&] {
        // By now the scheduler holds the last reference, since the test released its own. The
        // target must outlive this line, because the hook being run is a member of that very
        // target.
        scheduler->unscheduleSelector(schedule_selector(Target::tick), target);
        EXPECT_EQ(ccscheduler_test::g_targetsAlive, 1);  // still alive inside its own call
    };
    scheduler->scheduleSelector(schedule_selector(Target::tick), target, 0, false);
    target->release();
    run({0, 0.25f});
    EXPECT_EQ(ccscheduler_test::g_targetsAlive, 0);
}

TEST_F(CCSchedulerFixture, UnscheduleAllForTargetInsideACallSkipsItsOtherSelectors) {
    Target target;
    // Fires in the second frame while tock is due right after tick, so tock has to be skipped in
    // the frame that is already under way.
    target.onTick = [&] { scheduler->unscheduleAllSelectorsForTarget(&target); };
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tock), &target, 0, false);
    scheduler->scheduleUpdateForTarget(&target, 0, false);
    run({0, 0.25f, 0.25f});
    EXPECT_EQ(target.ticks.size(), 1u);
    EXPECT_TRUE(target.tocks.empty());
    EXPECT_EQ(target.updates.size(), 2u);  // update ran before the custom selectors of frame 2
    EXPECT_EQ(target.retainCount(), 1u);
}

TEST_F(CCSchedulerFixture, RescheduleInsideTheLastCallKeepsTheTarget) {
    Target target;
    bool rescheduled = false;
    target.onTick = [&] {
        if (rescheduled) return;
        rescheduled = true;
        // For a moment the target has no selector left, in the middle of its own call. Scheduling
        // tock in the next line must keep the target registered, so the clean-up after the call
        // may not remove it.
        scheduler->unscheduleSelector(schedule_selector(Target::tick), &target);
        scheduler->scheduleSelector(schedule_selector(Target::tock), &target, 0, false);
    };
    scheduler->scheduleSelector(schedule_selector(Target::tick), &target, 0, false);
    run({0, 0.25f, 0.25f, 0.25f});
    EXPECT_EQ(target.ticks.size(), 1u);
    EXPECT_EQ(scheduler->numberOfScheduledSelectors(&target), 1u);
    // tock was added in frame 1 and started there; it runs in frames 2 and 3.
    EXPECT_EQ(target.tocks.size(), 2u);
    scheduler->unscheduleAllSelectors();
}

TEST_F(CCSchedulerFixture, CallUnschedulingOtherTargetsIsSafe) {
    Target* a = new Target();
    Target* b = new Target();
    a->onTick = [&] {
        // Limited to the first call because b is destroyed by it: b's own reference is released
        // below, so the scheduler's is the last one. The entry after a therefore vanishes while
        // the scheduler is walking through its targets.
        if (a->ticks.size() == 1) scheduler->unscheduleAllSelectorsForTarget(b);
    };
    scheduler->scheduleSelector(schedule_selector(Target::tick), a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), b, 0, false);
    b->release();
    run({0, 0.25f, 0.25f});
    EXPECT_EQ(a->ticks.size(), 2u);
    EXPECT_EQ(ccscheduler_test::g_targetsAlive, 1);  // b went with its selectors
    scheduler->unscheduleAllSelectorsForTarget(a);
    a->release();
}

TEST_F(CCSchedulerFixture, UpdateUnscheduledDuringAFrameStopsAtOnceAndIsReleasedAfterIt) {
    Target* first = new Target();
    Target* second = new Target();
    first->onUpdate = [&] {
        scheduler->unscheduleUpdateForTarget(first);
        scheduler->unscheduleUpdateForTarget(second);
        // Both updates are cancelled and the scheduler has the last references, yet both objects
        // must live until the frame is over. They are gone when run returns.
        EXPECT_EQ(ccscheduler_test::g_targetsAlive, 2);
    };
    scheduler->scheduleUpdateForTarget(first, -1, false);
    scheduler->scheduleUpdateForTarget(second, 1, false);
    first->release();
    second->release();
    run({0.25f});
    EXPECT_EQ(ccscheduler_test::g_targetsAlive, 0);
}

TEST_F(CCSchedulerFixture, UpdateUnscheduledAndScheduledAgainInOneFrameStays) {
    Target target;
    int frames = 0;
    target.onUpdate = [&] {
        if (++frames == 1) {
            // Cancelling and scheduling within one call must not leave the cancellation in force:
            // the update still runs in the next frame, and a single unschedule later brings the
            // retain count back to 1.
            scheduler->unscheduleUpdateForTarget(&target);
            scheduler->scheduleUpdateForTarget(&target, 0, false);
        }
    };
    scheduler->scheduleUpdateForTarget(&target, 0, false);
    run({0.25f, 0.25f});
    EXPECT_EQ(target.updates.size(), 2u);
    EXPECT_TRUE(scheduler->isUpdateScheduled(&target));
    scheduler->unscheduleUpdateForTarget(&target);
    EXPECT_FALSE(scheduler->isUpdateScheduled(&target));
    EXPECT_EQ(target.retainCount(), 1u);
}

TEST_F(CCSchedulerFixture, UnscheduleAllWithMinPriorityKeepsLowerUpdates) {
    Target custom, neg, zero, pos, sys;
    scheduler->scheduleSelector(schedule_selector(Target::tick), &custom, 0, false);
    scheduler->scheduleUpdateForTarget(&neg, -3, false);
    scheduler->scheduleUpdateForTarget(&zero, 0, false);
    scheduler->scheduleUpdateForTarget(&pos, 4, false);
    scheduler->scheduleUpdateForTarget(&sys, kCCPrioritySystem, false);
    // A minimum of 0 removes the updates at 0 and 4 and leaves those at -3 and the system
    // priority. Custom selectors have no priority and go regardless of the minimum.
    scheduler->unscheduleAllSelectorsWithMinPriority(0);
    EXPECT_EQ(scheduler->numberOfScheduledSelectors(&custom), 0u);
    EXPECT_TRUE(scheduler->isUpdateScheduled(&neg));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&zero));
    EXPECT_FALSE(scheduler->isUpdateScheduled(&pos));
    EXPECT_TRUE(scheduler->isUpdateScheduled(&sys));
    scheduler->unscheduleAllWithMinPriority(kCCPriorityNonSystemMin);
    EXPECT_FALSE(scheduler->isUpdateScheduled(&neg));
    EXPECT_TRUE(scheduler->isUpdateScheduled(&sys));
    scheduler->unscheduleAllSelectors();
    EXPECT_FALSE(scheduler->isUpdateScheduled(&sys));
    EXPECT_EQ(sys.retainCount(), 1u);
    EXPECT_EQ(custom.retainCount(), 1u);
}

TEST_F(CCSchedulerFixture, UnscheduleAllInsideACallIsSafe) {
    Target a, b;
    a.onTick = [&] { scheduler->unscheduleAllSelectors(); };
    scheduler->scheduleSelector(schedule_selector(Target::tick), &a, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), &b, 0, false);
    scheduler->scheduleUpdateForTarget(&b, 0, false);
    run({0, 0.25f, 0.25f});
    EXPECT_EQ(a.ticks.size(), 1u);
    EXPECT_TRUE(b.ticks.empty());
    // Updates run before custom selectors, so b has had its second update when a's tick clears
    // everything. The third frame calls nothing.
    EXPECT_EQ(b.updates.size(), 2u);
    EXPECT_EQ(a.retainCount(), 1u);
    EXPECT_EQ(b.retainCount(), 1u);
}

TEST_F(CCSchedulerFixture, NullSelectorOrTargetIsIgnored) {
    Target target;
    scheduler->scheduleSelector(nullptr, &target, 0, false);
    scheduler->scheduleSelector(schedule_selector(Target::tick), nullptr, 0, false);
    scheduler->scheduleUpdateForTarget(nullptr, 0, false);
    scheduler->unscheduleSelector(schedule_selector(Target::tick), nullptr);
    scheduler->unscheduleAllSelectorsForTarget(nullptr);
    run({0, 1});
    EXPECT_EQ(scheduler->numberOfScheduledSelectors(&target), 0u);
    // An unchanged count shows that the call with the null selector did not retain the target.
    EXPECT_EQ(target.retainCount(), 1u);
}

TEST_F(CCSchedulerFixture, TimerRunsAloneWithoutAScheduler) {
    Target target;
    CCTimer* timer = CCTimer::timerWithTarget(&target, schedule_selector(Target::tick), 0.5f);
    EXPECT_FLOAT_EQ(timer->getInterval(), 0.5f);
    // Starts the timer without gathering time; the two quarter seconds that follow add up to the
    // interval of 0.5.
    timer->update(0);
    timer->update(0.25f);
    timer->update(0.25f);
    ASSERT_EQ(target.ticks.size(), 1u);
    EXPECT_FLOAT_EQ(target.ticks[0], 0.5f);
    EXPECT_EQ(target.retainCount(), 1u);  // a timer does not retain its target
}

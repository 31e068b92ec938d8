// The timer label: its five text formats, count-down and count-up on the
// stepped clock, the end and interval listeners, and a listener that drops
// the timer.

#include "ui/controls/TimeCountCtl.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCTime.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ValueWidgetsTestSupport.h"

namespace timecountctl_test {

using cells_test_support::cellsLog;
using cocos2d::CCObject;
using Tessarine::CTTFLabel;
using Tessarine::TimeCountCtl;
using value_widgets_test_support::CallRecorder;
using value_widgets_test_support::ValueWidgetsFixture;

// Runs the timer label on a clock that moves only when a test steps it, so long waits take no real
// time and the expected texts are exact. A test builds a timer from a template, hands it listeners
// and seconds, calls start() so that the scheduler takes the timer up, and then steps whole
// seconds. A counting object notes how often the end, float and pass handlers ran. Most of the
// checks pair that count with the text or the seconds left.
class TimeCountCtlTest : public ValueWidgetsFixture {
protected:
    void SetUp() override {
        ValueWidgetsFixture::SetUp();
        // A CCObject is born with one reference, and the fixture keeps that one until TearDown
        // releases it.
        recorder = new CallRecorder();
    }
    void TearDown() override {
        recorder->release();
        ValueWidgetsFixture::TearDown();
    }
    TimeCountCtl* makeTimer(const char* tmpl = "vw_timer") { return build<TimeCountCtl>(tmpl); }
    // The bare template has no label, so the null case gets a text of its own.
    static std::string text(TimeCountCtl* timer) {
        return timer->timeLabel ? timer->timeLabel->getString() : std::string("(no label)");
    }
    // A frame without time: the scheduler starts the timers it was given.
    void start() { frame(0.0f); }
    // Whole seconds of the clock, one frame each.
    void seconds(int n) {
        // Single steps let the timer see every second; one long frame would jump over the interval
        // boundaries that the pass listeners wait for.
        for (int i = 0; i < n; ++i) frame(1.0f);
    }

    CallRecorder* recorder = nullptr;
};

TEST_F(TimeCountCtlTest, FormatsShowSecondsAsText) {
    TimeCountCtl* timer = makeTimer();
    // 90061 s is 1 day, 1 hour, 1 minute and 1 second. Format 0 never carries into days, hence 25
    // and 100 hours. Format 1 drops the seconds once there is an hour, so 3601 is just "1小时", and
    // gives an empty text for 0. Format 2 skips zero parts and stops after the minutes when there
    // are days. Format 4 pads with blanks, not zeros, and from an hour on keeps the two largest
    // units.
    const struct {
        int format;
        unsigned int seconds;
        const char* text;
    } cases[] = {
        {0, 0, "00:00:00"},
        {0, 90061, "25:01:01"},
        {0, 360000, "100:00:00"},
        {1, 90, "1分30秒"},
        {1, 0, ""},
        {1, 303, "5分3秒"},
        {1, 3900, "1小时5分"},
        {1, 3601, "1小时"},
        {2, 90061, "1天1时1分"},
        {2, 86400, "1天"},
        {2, 3601, "1时1秒"},
        {3, 90061, "90061秒"},
        {4, 59, " 0:59"},
        {4, 605, "10: 5"},
        {4, 3661, "1时1分"},
        {4, 90061, "1天1时"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " / " + std::to_string(c.seconds));
        // Mode 0 only shows the value, so no clock step is needed between the rows.
        timer->setSecs(c.seconds, 0, c.format);
        EXPECT_EQ(c.text, text(timer));
    }
    // An unknown format leaves the text alone.
    timer->setSecs(59, 0, 5);
    // This is still the text of the last table row, 90061 s in format 4.
    EXPECT_EQ(std::string("1天1时"), text(timer));
}

TEST_F(TimeCountCtlTest, WordedFormatsAreTranslatedWhenTheirConversionsMatch) {
    // Format 1 looks up minutes and seconds as separate pieces, so 90 s becomes "1m" and "30s". A
    // translation counts only if it takes the same arguments: "%dd%dh" takes two integers like its
    // source, whereas "%s" would read an integer as a pointer.
    translate({{"%d分", "%dm"},
               {"%d秒", "%ds"},
               {"%02d:%02d:%02d", "%d"},
               {"%d时%d分", "%s"},
               {"%d天%d时", "%dd%dh"}});
    TimeCountCtl* timer = makeTimer();
    const struct {
        int format;
        unsigned int seconds;
        const char* text;
    } cases[] = {
        {1, 90, "1m30s"},
        {0, 90, "00:01:30"},    // the clock format is never translated
        {3, 90, "90秒"},        // nor the plain seconds
        {4, 3661, "1时1分"},    // a translation taking other arguments is refused
        {4, 90061, "1d1h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " / " + std::to_string(c.seconds));
        timer->setSecs(c.seconds, 0, c.format);
        EXPECT_EQ(c.text, text(timer));
    }
}

TEST_F(TimeCountCtlTest, CountDownEndsOnceOnTheClock) {
    TimeCountCtl* timer = makeTimer();
    // The cast picks the overload, and each overload fills its own slot: the end and the float
    // listener are both kept, and both run at the end.
    timer->setListener(recorder, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onEnd));
    timer->setListener(recorder, static_cast<TimeCountCtl::FloatHandler>(&CallRecorder::onFloat));
    timer->setSecs(90, 1, 1);
    EXPECT_EQ("1分30秒", text(timer));
    EXPECT_EQ(90u, timer->getLastSecs());
    start();

    seconds(1);
    EXPECT_EQ("1分29秒", text(timer));
    // 89 of the 90 seconds are now gone, the last moment at which nothing may have ended.
    seconds(88);
    EXPECT_EQ("1秒", text(timer));
    EXPECT_EQ(1u, timer->getLastSecs());
    EXPECT_EQ(0, recorder->ends);

    seconds(1);
    EXPECT_EQ("00:00:00", text(timer));  // the end shows the clock format
    // Reaching the end resets the format as well, so the 1 given to setSecs no longer holds.
    EXPECT_EQ(0u, timer->formatIndex);
    EXPECT_EQ(1, recorder->ends);
    EXPECT_EQ(1, recorder->floats);
    // The recorder starts this value at -1, so 0 proves that the argument really arrived.
    EXPECT_EQ(0.0f, recorder->lastFloat);
    EXPECT_EQ(0u, timer->getLastSecs());

    // The countdown has to unhook itself; otherwise each of these frames would report another end.
    seconds(5);
    EXPECT_EQ(1, recorder->ends);
    EXPECT_EQ(1, recorder->floats);
    EXPECT_EQ(0u, timer->getLastSecs());
}

TEST_F(TimeCountCtlTest, StoppingACountDownLeavesNoTimeAndNoEnd) {
    // There are two ways to stop: a new countdown of 0 seconds, or mode 0, which may still show a
    // figure such as 45. Neither counts as an end.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        TimeCountCtl* timer = makeTimer();
        timer->setListener(recorder, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onEnd));
        timer->setSecs(90, 1, 0);
        start();
        seconds(10);
        timer->setSecs(mode == 1 ? 0 : 45, mode, 0);
        EXPECT_EQ(0u, timer->getLastSecs()) << "a price or a wait read afterwards sees no time left";
        // 80 seconds of the old countdown were left, so 100 would bring out one that was still
        // running.
        seconds(100);
        EXPECT_EQ(0, recorder->ends);
    }
}

TEST_F(TimeCountCtlTest, CountUpStartsAtTheGivenSeconds) {
    TimeCountCtl* timer = makeTimer();
    timer->setListener(recorder, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onEnd));

    timer->setSecs(0, 2, 0);  // mode 2 counts up from 0
    EXPECT_EQ("00:00:00", text(timer));
    start();
    seconds(2);
    EXPECT_EQ("00:00:02", text(timer));
    // Counting up has no time left to report, whatever the label shows.
    EXPECT_EQ(0u, timer->getLastSecs());

    timer->setSecs(0, 3, 0);  // any other mode only shows 0
    seconds(2);
    EXPECT_EQ("00:00:00", text(timer));

    // The same mode 3 that stood still at 0 counts up once it is given more than 0: from 5, three
    // seconds lead to 8.
    timer->setSecs(5, 3, 3);
    EXPECT_EQ("5秒", text(timer));
    start();
    seconds(3);
    EXPECT_EQ("8秒", text(timer));

    timer->setSecs(7, 0, 3);  // mode 0 stops the counting
    seconds(3);
    EXPECT_EQ("7秒", text(timer));
    EXPECT_EQ(0, recorder->ends);
}

TEST_F(TimeCountCtlTest, CountUpWhoseClockWentBackShowsZeroAndEnds) {
    TimeCountCtl* timer = makeTimer();
    timer->setListener(recorder, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onEnd));
    timer->setSecs(3, 2, 0);
    // The count began at 3, so ten seconds back would make it -7. Negative time is shown as 0 and
    // treated as the end.
    cocos2d::CCClock::advance(-10.0);
    // Called directly, because a frame would move the clock on again.
    timer->updateSecs(0.0f);
    EXPECT_EQ("00:00:00", text(timer));
    EXPECT_EQ(1, recorder->ends);
}

TEST_F(TimeCountCtlTest, PassListenersFireAtIntervalBoundaries) {
    // The boundaries are multiples of the interval in the time left, not in the time passed. From
    // 100 with 30 the first call comes after 10 s, at 90; after 75 s there are 25 left, so 90, 60
    // and 30 have been passed. 100 is itself a multiple of 50, but the start does not count, so
    // the first call waits for 50.
    const struct {
        const char* what;
        bool repeat;
        int interval;
        int afterSeconds;
        int calls;
    } cases[] = {
        {"once: 100 s left, every 30: first at 90 left", false, 30, 9, 0},
        {"once fires at the boundary", false, 30, 10, 1},
        {"once fires only once", false, 30, 75, 1},
        {"repeated: 90, 60, 30 left", true, 30, 75, 3},
        {"repeated: a whole multiple waits a full interval", true, 50, 49, 0},
        {"repeated: 50 left", true, 50, 50, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TimeCountCtl* timer = makeTimer();
        // A counter of its own lets each case start from zero.
        CallRecorder* counter = new CallRecorder();
        timer->setSecs(100, 1, 0);
        if (c.repeat) {
            timer->setSecsPassListenerEx(counter, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onPass),
                                         c.interval);
        } else {
            timer->setSecsPassListener(counter, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onPass),
                                       c.interval);
        }
        start();
        seconds(c.afterSeconds);
        EXPECT_EQ(c.calls, counter->passes);
        // The timer goes first, so that it cannot call a counter that is already released.
        timer->removeFromParent();
        counter->release();
    }
}

TEST_F(TimeCountCtlTest, EndOfACountDownCallsThePassListenerOnceMore) {
    TimeCountCtl* timer = makeTimer();
    timer->setSecs(10, 1, 0);
    timer->setSecsPassListenerEx(recorder, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onPass), 4);
    start();
    seconds(10);
    // 8 and 4 left, then the end.
    EXPECT_EQ(3, recorder->passes);
    // A repeating listener must fall silent once the countdown is over.
    seconds(10);
    EXPECT_EQ(3, recorder->passes);
}

TEST_F(TimeCountCtlTest, IntervalsOfZeroOrLessAreRefused) {
    for (int interval : {0, -5}) {
        SCOPED_TRACE(interval);
        TimeCountCtl* timer = makeTimer();
        CallRecorder* counter = new CallRecorder();
        timer->setSecs(20, 1, 0);
        // Cleared after setSecs, so the two entries counted below belong to the two refused calls,
        // one each.
        cellsLog().clear();
        timer->setSecsPassListener(counter, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onPass), interval);
        timer->setSecsPassListenerEx(counter, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onPass),
                                     interval);
        EXPECT_EQ(2u, cellsLog().size());
        EXPECT_EQ(nullptr, timer->passListener);
        // Longer than the 20 s countdown, so this also covers the extra call that an accepted pass
        // listener gets at the end.
        seconds(25);
        EXPECT_EQ(0, counter->passes);
        timer->removeFromParent();
        counter->release();
    }
}

TEST_F(TimeCountCtlTest, WithoutALabelTheListenersStillRun) {
    TimeCountCtl* timer = makeTimer("vw_timer_bare");
    EXPECT_EQ(nullptr, timer->timeLabel);
    timer->setListener(recorder, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onEnd));
    timer->setSecs(2, 1, 1);
    start();
    seconds(2);
    EXPECT_EQ(1, recorder->ends);
}

// Drops the last reference to the timer when it ends.
class DroppingListener : public CallRecorder {
public:
    // Runs inside the timer's own end handling, so the timer must stay alive until that handling
    // is done.
    void onEndDrop() {
        ++ends;
        timer->removeFromParent();
    }
    TimeCountCtl* timer = nullptr;
};

TEST_F(TimeCountCtlTest, AListenerMayDropTheTimerAtTheEnd) {
    TimeCountCtl* timer = makeTimer();
    DroppingListener* dropper = new DroppingListener();
    dropper->timer = timer;
    timer->setListener(dropper, static_cast<TimeCountCtl::EndHandler>(&DroppingListener::onEndDrop));
    timer->setListener(dropper, static_cast<TimeCountCtl::FloatHandler>(&CallRecorder::onFloat));
    // An interval of 100 is never reached in a countdown of 1 s, so the single pass call can only
    // come from the end.
    timer->setSecsPassListener(dropper, static_cast<TimeCountCtl::EndHandler>(&CallRecorder::onPass), 100);
    timer->setSecs(1, 1, 0);
    start();
    seconds(1);
    seconds(1);  // the pool drains the dropped timer
    EXPECT_EQ(1, dropper->ends);
    // All three listeners are served although one of them removed the timer, so its end handling
    // must not stop or touch freed memory halfway.
    EXPECT_EQ(1, dropper->passes);
    EXPECT_EQ(1, dropper->floats);
    dropper->release();
}

TEST_F(TimeCountCtlTest, ColourComesFromTheLabelAndGoesBackToIt) {
    TimeCountCtl* timer = makeTimer();
    // 200, 100 and 50 come from the template's label; the timer adds no colour of its own, and
    // setColor writes through to that label.
    EXPECT_EQ(200, timer->getColor().r);
    EXPECT_EQ(100, timer->getColor().g);
    EXPECT_EQ(50, timer->getColor().b);
    timer->setColor(cocos2d::ccc3(1, 2, 3));
    EXPECT_EQ(1, timer->timeLabel->getColor().r);
    EXPECT_EQ(3, timer->timeLabel->getColor().b);
}

}  // namespace timecountctl_test

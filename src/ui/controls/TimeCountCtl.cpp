/*
 * Shows a running time in a label by comparing the clock with a stored second, so late or skipped
 * ticks do not add up to an error. setSecs fixes baseTime and schedules updateSecs once a second;
 * each tick takes the difference and SetSecsLabel turns it into text. When a count-down ends, the
 * timer stops itself before it calls the end, pass and float handlers. The pass callback has a
 * schedule of its own, which setSecs cancels, so a pass listener has to be registered after
 * setSecs.
 */
#include "ui/controls/TimeCountCtl.h"

#include <climits>

#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCTime.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

namespace timecountctl_detail {

const int kSecondsPerMinute = 60;
const int kSecondsPerHour = 3600;
const int kSecondsPerDay = 86400;

// Appends one part of a worded time; the format comes from the translation
// table only when its conversions still take one int.
void appendPart(kdx_singlebyte::XString& text, const char* format, int value) {
    kdx_singlebyte::XString part;
    part.Format(__language_translate_format_utf8(format), value);
    text += part;
}

// Negative spans become 0 and spans too large for the type become its maximum, where a plain cast
// would wrap around.
unsigned int clampSeconds(int64_t seconds) {
    if (seconds <= 0) return 0;
    if (seconds > static_cast<int64_t>(UINT_MAX)) return UINT_MAX;
    return static_cast<unsigned int>(seconds);
}

}  // namespace timecountctl_detail

TimeCountCtl::TimeCountCtl()
    : timeLabel(nullptr),
      baseTime(0),
      countDown(false),
      formatIndex(0),
      listener(nullptr),
      endHandler(nullptr),
      floatHandler(nullptr),
      passHandler(nullptr),
      passListener(nullptr) {}

TimeCountCtl::~TimeCountCtl() {}

TimeCountCtl* TimeCountCtl::create() {
    TimeCountCtl* ctl = new TimeCountCtl();
    if (ctl->init()) {
        ctl->autorelease();
        return ctl;
    }
    cocos2d::CCReleaseFailedInit(ctl);
    return nullptr;
}

// Clears the label and all handlers, so listeners must be set after init; create already runs it.
bool TimeCountCtl::init() {
    if (!CommonNode::init()) return false;
    timeLabel = nullptr;
    listener = nullptr;
    endHandler = nullptr;
    floatHandler = nullptr;
    passHandler = nullptr;
    passListener = nullptr;
    return true;
}

bool TimeCountCtl::onAfterChildPrepared() {
    timeLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kLabelTag));
    // Takes over the color the layout gave the label, replacing a color stored earlier by
    // setColor.
    if (timeLabel) m_tColor = timeLabel->getColor();
    return true;
}

int64_t TimeCountCtl::nowSeconds() {
    return cocos2d::CCClock::nowMicros() / 1000000;
}

// Without a label the color is only stored.
void TimeCountCtl::setColor(const cocos2d::ccColor3B& color) {
    m_tColor = color;
    if (timeLabel) timeLabel->setColor(color);
}

// Mode 0 shows the given seconds as fixed text, 1 counts down from them, and any other non-zero
// mode counts up. Zero seconds starts a timer only in mode 2.
void TimeCountCtl::setSecs(unsigned int seconds, int mode, int format) {
    formatIndex = static_cast<unsigned int>(format);
    // Lets setSecs work before onAfterChildPrepared has found the label.
    if (!timeLabel) timeLabel = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kLabelTag));
    // Both schedules go first, so a restart cannot leave an old tick or pass callback running
    // beside the new one.
    unschedule(schedule_selector(TimeCountCtl::updateSecs));
    unschedule(schedule_selector(TimeCountCtl::updateSecsPassCallback));
    if (mode == 0 || (seconds == 0 && mode != 2)) {
        // A stopped timer has no time left, whatever it counted before.
        baseTime = nowSeconds();
        SetSecsLabel(mode == 0 ? seconds : 0);
        return;
    }
    countDown = (mode == 1);
    const int64_t now = nowSeconds();
    // The end second when counting down, the start second when counting up. At clock second 1000,
    // 30 seconds give 1030 or 970.
    baseTime = countDown ? now + seconds : now - seconds;
    // Draws the first value at once instead of after a second's wait.
    updateSecs(0.0f);
    // A count-down that ended at once has nothing left to schedule.
    if (countDown && baseTime <= now) return;
    schedule(schedule_selector(TimeCountCtl::updateSecs), 1.0f);
}

void TimeCountCtl::updateSecs(float) {
    using namespace timecountctl_detail;
    const int64_t now = nowSeconds();
    if (countDown) {
        const int64_t left = baseTime - now;
        if (left > 0) {
            SetSecsLabel(clampSeconds(left));
            return;
        }
        // Stops the timer before any handler runs, so a handler can start a new one with setSecs
        // without having it cancelled afterwards. Zero seconds in mode 1 returns early there, so
        // this does not recurse.
        setSecs(0, 1, 0);
        callEnd();
        callPass();
        // Passes 0: the screens ignore the value and the timer has none to give.
        if (listener && floatHandler) (listener->*floatHandler)(0.0f);
        return;
    }
    const int64_t elapsed = now - baseTime;
    if (elapsed >= 0) {
        SetSecsLabel(clampSeconds(elapsed));
        return;
    }
    // The clock went back.
    SetSecsLabel(0);
    callEnd();
}

void TimeCountCtl::callEnd() {
    if (listener && endHandler) (listener->*endHandler)();
}

void TimeCountCtl::callPass() {
    if (passListener && passHandler) (passListener->*passHandler)();
}

// An interval of zero or less is refused before anything changes, which also protects the
// remainder below from a division by zero.
bool TimeCountCtl::schedulePass(cocos2d::CCObject* target, EndHandler handler, int interval, bool repeat) {
    if (interval <= 0) {
        cocos2d::CCLog("TimeCountCtl::setSecsPassListener refused: interval=[%d]", interval);
        return false;
    }
    passListener = target;
    passHandler = handler;
    unschedule(schedule_selector(TimeCountCtl::updateSecsPassCallback));
    // Lines the callback up with the moments when the time left is a multiple of the interval: 125
    // seconds left at interval 60 gives a first delay of 5.
    const int64_t left = (baseTime - nowSeconds()) % interval;
    // With no remainder, or a base second already past as in counting up, the first wait is a full
    // interval.
    const float delay = static_cast<float>(left > 0 ? left : interval);
    if (repeat) {
        schedule(schedule_selector(TimeCountCtl::updateSecsPassCallback), static_cast<float>(interval),
                 kCCRepeatForever, delay);
    } else {
        scheduleOnce(schedule_selector(TimeCountCtl::updateSecsPassCallback), delay);
    }
    return true;
}

void TimeCountCtl::setSecsPassListener(cocos2d::CCObject* target, EndHandler handler, int interval) {
    schedulePass(target, handler, interval, false);
}

void TimeCountCtl::setSecsPassListenerEx(cocos2d::CCObject* target, EndHandler handler, int interval) {
    schedulePass(target, handler, interval, true);
}

void TimeCountCtl::updateSecsPassCallback(float) {
    callPass();
}

// Both overloads share one target, so the later call decides on which object either handler runs.
// The target is not retained.
void TimeCountCtl::setListener(cocos2d::CCObject* target, EndHandler handler) {
    listener = target;
    endHandler = handler;
}

void TimeCountCtl::setListener(cocos2d::CCObject* target, FloatHandler handler) {
    listener = target;
    floatHandler = handler;
}

// Time left until baseTime; 0 when counting up, as the base then lies in the past.
unsigned int TimeCountCtl::getLastSecs() {
    return timecountctl_detail::clampSeconds(baseTime - nowSeconds());
}

void TimeCountCtl::SetSecsLabel(unsigned int seconds) {
    using namespace timecountctl_detail;
    // An unknown format leaves the old text; a negative one turns into a large unsigned value and
    // ends here too.
    if (!timeLabel || formatIndex > kLastFormat) return;
    // Every part below fits an int once the total does.
    const int s = seconds > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(seconds);
    const int days = s / kSecondsPerDay;
    // Total hours, not reduced by days: 90061 seconds is 25 hours, so format 0 gives "25:01:01".
    // Formats that also show days take the remainder by 24.
    const int hours = s / kSecondsPerHour;
    const int minutes = s % kSecondsPerHour / kSecondsPerMinute;
    const int secs = s % kSecondsPerMinute;
    kdx_singlebyte::XString text;
    switch (formatIndex) {
    case 0:
        text.Format("%02d:%02d:%02d", hours, minutes, secs);
        break;
    case 1:
        // Seconds are dropped from one hour up, so 3725 gives 1 hour and 2 minutes. Zero parts are
        // left out.
        if (s >= kSecondsPerHour) appendPart(text, "%d小时", hours);
        if (minutes != 0) appendPart(text, "%d分", minutes);
        if (secs != 0 && s < kSecondsPerHour) appendPart(text, "%d秒", secs);
        break;
    case 2:
        if (s >= kSecondsPerDay) appendPart(text, "%d天", days);
        if (hours % 24 != 0) appendPart(text, "%d时", hours % 24);
        if (minutes != 0) appendPart(text, "%d分", minutes);
        if (secs != 0 && s < kSecondsPerDay) appendPart(text, "%d秒", secs);
        break;
    case 3:
        text.Format("%d秒", s);
        break;
    default:
        // Shows the two largest units that fit: minutes and seconds, hours and minutes, or days
        // and hours. 90061 gives 1 day and 1 hour.
        if (s < kSecondsPerHour) {
            text.Format(__language_translate_format_utf8("%2d:%2d"), minutes, secs);
        } else if (s < kSecondsPerDay) {
            text.Format(__language_translate_format_utf8("%d时%d分"), hours, minutes);
        } else {
            text.Format(__language_translate_format_utf8("%d天%d时"), days, hours % 24);
        }
        break;
    }
    timeLabel->setString(text.c_str());
}

}  // namespace Tessarine

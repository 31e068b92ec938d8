#pragma once
// The timer label: counts down to, or up from, a moment of the wall clock
// once a second and shows the time in one of five text formats; listeners
// hear the end of a count-down and chosen intervals.
//
// Part by layout tag: 1 the time label (CTTFLabel).

#include <cstdint>

#include "cocos2d/CCObject.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class CTTFLabel;

class TimeCountCtl : public CommonNode {
public:
    typedef void (cocos2d::CCObject::*EndHandler)();
    typedef void (cocos2d::CCObject::*FloatHandler)(float);

    static constexpr int kLabelTag = 1;
    // Formats: 0 "hh:mm:ss", 1 hours/minutes/seconds words, 2 days/hours/
    // minutes/seconds words, 3 seconds only, 4 the two largest units.
    static constexpr unsigned int kLastFormat = 4;

    TimeCountCtl();
    ~TimeCountCtl() override;
    static TimeCountCtl* create();

    // Clears the label and every listener.
    bool init() override;
    // Finds the label and takes its colour.
    bool onAfterChildPrepared();

    // Mode 0 shows the seconds as they are; 1 counts down from them; any
    // other mode counts up starting at them.
    void setSecs(unsigned int seconds, int mode, int formatIndex);
    void setListener(cocos2d::CCObject* target, EndHandler handler);
    void setListener(cocos2d::CCObject* target, FloatHandler handler);
    // One call when the time left reaches the next multiple of interval.
    // An interval of 0 or less is refused.
    void setSecsPassListener(cocos2d::CCObject* target, EndHandler handler, int interval);
    // The same, repeated every interval seconds.
    void setSecsPassListenerEx(cocos2d::CCObject* target, EndHandler handler, int interval);
    // Seconds until baseTime, 0 once it has passed.
    unsigned int getLastSecs();

    void SetSecsLabel(unsigned int seconds);
    void updateSecs(float dt);
    void updateSecsPassCallback(float dt);

    void setColor(const cocos2d::ccColor3B& color) override;

    // The wall clock in whole seconds (the engine clock).
    static int64_t nowSeconds();

    CTTFLabel* timeLabel;
    // End of a count-down or start of a count-up, in wall-clock seconds.
    int64_t baseTime;
    bool countDown;
    unsigned int formatIndex;
    // Listeners are not retained.
    cocos2d::CCObject* listener;
    EndHandler endHandler;
    FloatHandler floatHandler;
    EndHandler passHandler;
    cocos2d::CCObject* passListener;

private:
    bool schedulePass(cocos2d::CCObject* target, EndHandler handler, int interval, bool repeat);
    void callEnd();
    void callPass();
};

}  // namespace Tessarine

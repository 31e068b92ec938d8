/*
 * Builds a progress timer in one call: create allocates and autoreleases it, and init first gives
 * it a sprite and then sets type and percentage.
 */
#include "ui/controls/CProgressTimer.h"

#include "cocos2d/CCSprite.h"

using namespace cocos2d;

namespace Tessarine {

CProgressTimer::CProgressTimer() {}

CProgressTimer::~CProgressTimer() {}

CProgressTimer* CProgressTimer::create(const char* imageFile, int type, float duration, float percent, int times) {
    CProgressTimer* timer = new CProgressTimer();
    timer->init(imageFile, type, duration, percent, times);
    timer->autorelease();
    return timer;
}

bool CProgressTimer::init(const char* imageFile, int type, float duration, float percent, int times) {
    // A null path and a failed load end alike, with a null sprite; init still answers true, so
    // create doesn't test it.
    CCSprite* sprite = imageFile ? CCSprite::create(imageFile) : nullptr;
    initWithSprite(sprite);
    // Values outside the enumeration are the horizontal bar, as the engine takes them.
    setType(type == kCCProgressTimerTypeRadial || type == kCCProgressTimerTypeBar
                ? static_cast<CCProgressTimerType>(type)
                : kCCProgressTimerTypeHorizontalBar);
    setPercentage(percent);
    return true;
}

}  // namespace Tessarine

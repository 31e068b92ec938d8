#pragma once
// The layout's progress bar: the engine progress timer over a sprite of an
// image file, with a layout tag.

#include "cocos2d/CCProgressTimer.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CProgressTimer : public cocos2d::CCProgressTimer, public UITagProtocol {
public:
    CProgressTimer();
    ~CProgressTimer() override;

    // Autoreleased; see init.
    static CProgressTimer* create(const char* imageFile, int type, float duration, float percent, int times);

    using cocos2d::CCProgressTimer::init;
    // type is a CCProgressTimerType; duration and times are not used. True
    // also when the image can't be loaded: the caller checks getSprite().
    bool init(const char* imageFile, int type, float duration, float percent, int times);
};

}  // namespace Tessarine

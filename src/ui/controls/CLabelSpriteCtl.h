#pragma once
// A button face of text on a picture; greyed when disabled.
//
// Parts by layout tag: 1 the text (CTTFLabel), 2 the picture (CommonSprite).

#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCTexture2D.h"
#include "ui/controls/CommonNode.h"

namespace Tessarine {

class CLabelSpriteCtl : public CommonNode {
public:
    static constexpr int kLabelTag = 1;
    static constexpr int kSpriteTag = 2;
    static constexpr unsigned int kTouchFlags = 0x20000E01u;

    CLabelSpriteCtl();
    ~CLabelSpriteCtl() override;
    static CLabelSpriteCtl* create();

    virtual void setString(const char* text);
    // Hands the texture to the picture at once.
    virtual void setTexture(cocos2d::CCTexture2D* texture);
    // Loads the picture in the background.
    virtual void setImg(const char* path);
    virtual bool getEnable() { return enabled; }
    virtual void setEnable(bool enable);

    void asynchUpdateIconShow(cocos2d::CCObject* texture);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    bool enabled;
};

}  // namespace Tessarine

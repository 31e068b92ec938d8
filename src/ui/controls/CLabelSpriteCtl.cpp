/*
 * Drives a button face made of a text part and a picture part. The parts are looked up by layout
 * tag on each call instead of being cached, so a layout lacking one costs a log line or nothing at
 * all. setTexture and setImg both end in asynchUpdateIconShow, the first at once and the second
 * when the texture cache delivers.
 */
#include "ui/controls/CLabelSpriteCtl.h"

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"

namespace Tessarine {

CLabelSpriteCtl::CLabelSpriteCtl() : enabled(true) {
    setTouchFlags(getTouchFlags() | kTouchFlags);
}

CLabelSpriteCtl::~CLabelSpriteCtl() {}

CLabelSpriteCtl* CLabelSpriteCtl::create() {
    CLabelSpriteCtl* ctl = new CLabelSpriteCtl();
    if (ctl->init()) {
        ctl->autorelease();
        return ctl;
    }
    cocos2d::CCReleaseFailedInit(ctl);
    return nullptr;
}

void CLabelSpriteCtl::setString(const char* text) {
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kLabelTag));
    if (!label) {
        cocos2d::CCLog("CLabelSpriteCtl::setString cannot find label, tag=[%d]", getUITag());
        return;
    }
    label->setString(text ? text : "");
}

void CLabelSpriteCtl::setTexture(cocos2d::CCTexture2D* texture) {
    asynchUpdateIconShow(texture);
}

// A null path is ignored and the present picture stays.
void CLabelSpriteCtl::setImg(const char* path) {
    if (!path) return;
    // The cache holds the widget until the picture is delivered.
    cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(
        path, this, callfuncO_selector(CLabelSpriteCtl::asynchUpdateIconShow));
}

void CLabelSpriteCtl::asynchUpdateIconShow(cocos2d::CCObject* object) {
    CommonSprite* sprite = dynamic_cast<CommonSprite*>(NodeUtil::getDeepChildByTag(this, kSpriteTag));
    if (!sprite) {
        cocos2d::CCLog("CLabelSpriteCtl::setImg cannot find sprite, tag=[%d]", getUITag());
        return;
    }
    cocos2d::CCTexture2D* texture = dynamic_cast<cocos2d::CCTexture2D*>(object);
    if (!texture) {
        cocos2d::CCLog("CLabelSpriteCtl::setFuncImg cannot create pFuncImg");
        return;
    }
    sprite->setTexture(texture);
    const cocos2d::CCSize size = texture->getContentSize();
    // A cocos2d sprite keeps its old rectangle when its texture changes, so a 128x128 picture
    // after a 64x64 one would show only in part without this.
    sprite->setTextureRect(cocos2d::CCRect(0.0f, 0.0f, size.width, size.height));
}

void CLabelSpriteCtl::setEnable(bool enable) {
    enabled = enable;
    if (cocos2d::CCNode* sprite = NodeUtil::getDeepChildByTag(this, kSpriteTag)) {
        // Any node with a colour can be tinted. Grey 150 of 255 leaves about 59% of the
        // brightness, and the text keeps its colour.
        if (cocos2d::CCRGBAProtocol* rgba = dynamic_cast<cocos2d::CCRGBAProtocol*>(sprite))
            rgba->setColor(enable ? cocos2d::ccc3(255, 255, 255) : cocos2d::ccc3(150, 150, 150));
    }
}

unsigned int CLabelSpriteCtl::rnOnNativeTouchEvent(const cocos2d::CCPoint&, unsigned int event,
                                                   cocos2d::CCTouch*) {
    // Only the event bits in the node's touch flags come back: with those set in the constructor,
    // 0x200 returns 0x200.
    return event & getTouchFlags();
}

}  // namespace Tessarine

#pragma once
// One shown line of a chat message: a label with the sender's name (first
// line only), an optional VIP badge after the channel tag and a click target.

#include "base/XString.h"
#include "cocos2d/CCGeometry.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCSprite.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class MsgUnitCtl : public cocos2d::CCLabelTTF, public UITagProtocol {
public:
    static constexpr unsigned int kTouchFlags = 0x60000E01u;
    static constexpr int kBadgeTag = 100;
    static constexpr int kBadgeZOrder = 1;
    // "icon/vip/v<level>.png"
    static const char* const kBadgeFormat;
    // What an own private line's badge follows after the tag.
    static const char* const kOwnPrivateInfix;  // "我对"

    MsgUnitCtl();
    ~MsgUnitCtl() override;

    // Left-aligned, vertically centred in the dimensions; autoreleased, null
    // when the label cannot be initialised.
    static MsgUnitCtl* create(const char* line, const char* fontName, float fontSize,
                              const cocos2d::CCSize& dimensions);
    // With VIP: the badge at the width of the tag (followed by "我对" when own).
    static MsgUnitCtl* createTagged(const char* tag, const char* line, const char* fontName, float fontSize,
                                    const cocos2d::CCSize& dimensions, bool own, unsigned char vip);
    // With VIP: the badge at the width of "【世界】".
    static MsgUnitCtl* createVip(const char* ignored, const char* line, const char* fontName, float fontSize,
                                 const cocos2d::CCSize& dimensions, unsigned char vip);

    // target is not retained.
    void setClickTarget(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);
    void setName(const kdx_singlebyte::XString& value) { name = value; }
    const kdx_singlebyte::XString& getName() const { return name; }
    unsigned char getVip() const { return vip; }
    cocos2d::CCSprite* getBadge() const { return badge; }

    // A click calls the target with this line.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

protected:
    bool initLine(const char* line, const char* fontName, float fontSize, const cocos2d::CCSize& dimensions);
    // The badge of the level at x; nothing at level 0.
    void addBadge(unsigned char level, float x);

    kdx_singlebyte::XString name;
    cocos2d::CCObject* target;
    cocos2d::SEL_CallFuncN handler;
    unsigned char vip;
    cocos2d::CCSprite* badge;
};

}  // namespace Tessarine

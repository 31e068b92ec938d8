#pragma once
// The modal message box of the whole game: a text, an optional title and one
// or two buttons over the running scene, taking every touch until a button,
// the back key or a countdown closes it. The caller learns which button
// through the close delegate and/or a member callback, both given one value:
// 1 the first button, 2 the second (or any other), plus 0x40 when the "do
// not ask again" switch was off and 0x80 when the countdown pressed it.
//
// This form draws a plain dark panel with the labels and the buttons the
// layout file will describe later; tags and behaviour are the same.

#include "base/Delegate.h"
#include "base/XString.h"
#include "cocos2d/CCLayer.h"

namespace cocos2d {
class CCLabelTTF;
class CCLayerColor;
class CCMenu;
class CCMenuItem;
class CCTouch;
class CCEvent;
}  // namespace cocos2d

namespace Tessarine {

class MessageLayer : public cocos2d::CCLayer {
public:
    typedef void (cocos2d::CCObject::*SEL_MessageCallback)(unsigned int);

    // Parts of the box, by layout tag.
    enum {
        kTagContent = 9002,
        kTagButton1 = 9003,
        kTagButton2 = 9004,
        kTagTitle = 9005,
        kTagValue = 9006,
        kTagSwitch = 9007,
        kTagCountdown = 9008,
        kTagMenu = 9010,
    };
    // Bits of the reported value.
    enum : unsigned int {
        kResultFirst = 0x1,
        kResultSecond = 0x2,
        kResultSwitchOff = 0x40,
        kResultAutoPressed = 0x80,
    };
    static constexpr int kBoxTag = 9000;
    static constexpr int kZOrder = 9000;
    // One ahead of the menus, so the box sees every touch first.
    static constexpr int kTouchPriority = -129;
    static const char* const kLayoutPath;

    // A box on the running scene, shown; mask bit 1 asks for the first
    // button, bit 2 for the second. Null when it cannot be built (or there is
    // no running scene).
    static MessageLayer* create(const char* text, unsigned int mask, const char* title);

    using cocos2d::CCLayer::init;
    // Texts, buttons, touch and back key; false when the menu or the content
    // label is missing.
    bool init(const char* text, unsigned int mask, const char* title);
    // Type 1 the first button, 2 the second, any other the switch. With
    // seconds > 0 the button presses itself when the time is up.
    MessageLayer* setBtnText(unsigned int type, const char* caption, float seconds = -1.0f,
                             const char* autoText = nullptr);
    // The target is retained while set.
    MessageLayer* setMessageCallback(cocos2d::CCObject* target, SEL_MessageCallback callback);
    void setDefaultCallback(unsigned int type);
    void defaultCallback(cocos2d::CCObject* sender);
    // Reports value (close delegate first, then the callback) and removes the box.
    void onCloseMessageBox(unsigned int value);
    // Sets a label's text; the box grows when the text needs more room.
    void setLblText(int tag, const char* text);
    void setBtnVisible(int tag, bool visible);
    void removeBtn(int tag);
    bool initBaseController();

    void update(float dt) override;
    virtual void callbackVisibleFalse();
    void keyBackClicked() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    // The game's touch path: buttons first, then the box takes everything.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int code,
                                      cocos2d::CCTouch* touch) override;
    void onExit() override;

    // The part at tag anywhere in the box, or null.
    cocos2d::CCNode* findPart(int tag);
    unsigned int getBackKeyResult() const { return m_uBackKeyResult; }
    float getCountdownRemaining() const { return m_fCountdown; }

    // Called with the value before the member callback, then cleared.
    KDX::Delegate<void(unsigned int)> m_CloseDelegate;

protected:
    MessageLayer();
    ~MessageLayer() override;
    // The plain look: panel, title, content, countdown line and two buttons.
    bool buildPanel();
    // Fits the panel around the labels and puts the button row below them.
    void layoutPanel();
    void registerTouch();
    void unregisterTouch();

    unsigned int m_uBackKeyResult;
    float m_fCountdown;
    unsigned int m_uAutoType;
    kdx_singlebyte::XString m_strAutoText;
    bool m_bMenuTracksTouch;
    cocos2d::CCMenu* m_pMenu;
    int m_nBaseHeight;
    SEL_MessageCallback m_pfnCallback;
    cocos2d::CCObject* m_pCallbackTarget;
    cocos2d::CCLabelTTF* m_pCountdownLabel;
    cocos2d::CCLayerColor* m_pPanel;
    bool m_bTouchRegistered;
};

}  // namespace Tessarine

#pragma once
// The modal message box of the whole game: a text, an optional title and one
// or two buttons over the running scene, taking every touch until a button,
// the back key or a countdown closes it. The caller learns which button
// through the close delegate and/or a member callback, both given one value:
// 1 the first button, 2 the second (or any other), plus 0x40 when the "do
// not ask again" switch was off and 0x80 when the countdown pressed it.
//
// MessageWithValueLayer is the spending confirmation: the same box with a
// cost beside its currency icon and that switch.

#include "base/Delegate.h"
#include "base/XString.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/IconValueCtl.h"

namespace cocos2d {
class CCScene;
class CCMenu;
class CCMenuItem;
class CCTouch;
class CCEvent;
}  // namespace cocos2d

namespace Tessarine {

class CTTFLabel;

class MessageLayer : public CommonLayer {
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
    // The layout tag of the box on its scene.
    static constexpr int kBoxTag = 9000;
    // One ahead of the menus, so the box sees every touch first.
    static constexpr int kTouchPriority = -129;
    // What the box takes on the game's touch path: every gesture and the back
    // key, as a child whose own children are not walked (the box hands the
    // touches to its menu itself).
    static constexpr unsigned int kBoxTouchFlags = 0x20000FFFu | 0x100000u;
    static const char* const kLayoutPath;  // "ui/config/ui_config_message.xml"

    // A box on the running scene, shown; mask bit 1 asks for the first
    // button, bit 2 for the second. Null when the layout cannot be built (or
    // there is no running scene).
    static MessageLayer* create(const char* text, unsigned int mask, const char* title);
    // The same box made without any file: plain shapes and the engine's text
    // (its built-in font when the bundle's font is gone), with the same parts
    // and behaviour, for when the bundle's layouts or font are what is
    // damaged. On parent, or the running scene when null; null without one.
    static MessageLayer* createPlain(const char* text, unsigned int mask, const char* title,
                                     cocos2d::CCNode* parent = nullptr);
    // The box for a bundle file that is missing or damaged: it names the file
    // and offers only to end the game (so does the back key). Made as
    // createPlain, in ASCII when the bundle's font cannot draw its texts.
    static MessageLayer* createForDamagedFile(const char* file, cocos2d::CCNode* parent = nullptr);
    // A scene holding only that box, for when nothing else can run.
    static cocos2d::CCScene* createDamagedFileScene(const char* file);

    MessageLayer();
    ~MessageLayer() override;

    using CommonLayer::init;
    // Texts, buttons, touch and back key; false when the menu or the content
    // label is missing.
    bool init(const char* text, unsigned int mask, const char* title);
    // Type 1 the first button, 2 the second, any other the switch. With
    // seconds > 0 the button presses itself when the time is up.
    MessageLayer* setBtnText(unsigned int type, const char* caption, float seconds = -1.0f,
                             const char* autoText = nullptr);
    // The target is retained while set.
    MessageLayer* setMessageCallback(cocos2d::CCObject* target, SEL_MessageCallback callback);
    // The back key reports type, and the button of that type closes the box.
    void setDefaultCallback(unsigned int type);
    void defaultCallback(cocos2d::CCObject* sender);
    // Reports value (close delegate first, then the callback) and removes the box.
    void onCloseMessageBox(unsigned int value);
    // Sets a label's text; the label and its background grow when the text
    // needs more height than the content label had.
    void setLblText(int tag, const char* text);
    void setBtnVisible(int tag, bool visible);
    void removeBtn(int tag);
    bool initBaseController();

    void update(float dt) override;
    // Removes the box from its parent.
    void callbackVisibleFalse() override;
    void keyBackClicked() override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchMoved(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchCancelled(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    // The game's touch path: the menu's item under the point gets the event,
    // the box takes it whatever it is.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int code,
                                      cocos2d::CCTouch* touch) override;
    void onExit() override;

    // The part at tag anywhere in the box, or null.
    cocos2d::CCNode* findPart(int tag);
    unsigned int getBackKeyResult() const { return m_uBackKeyResult; }
    float getCountdownRemaining() const { return m_fCountdown; }
    unsigned int getAutoPressType() const { return m_uAutoType; }
    int getBaseHeight() const { return m_nBaseHeight; }

    // Called with the value before the member callback, then cleared.
    KDX::Delegate<void(unsigned int)> m_CloseDelegate;

protected:
    void registerTouch();
    void unregisterTouch();
    // The parts of a plain box, in place for init.
    void buildPlainParts(const char* text, const char* title);
    // The enabled, visible item of the menu under a window point, or null.
    cocos2d::CCMenuItem* menuItemAt(const cocos2d::CCPoint& world);
    void releasePressedItem(const cocos2d::CCPoint& point, cocos2d::CCTouch* touch);

    unsigned int m_uBackKeyResult;
    float m_fCountdown;
    unsigned int m_uAutoType;
    kdx_singlebyte::XString m_strAutoText;
    bool m_bMenuTracksTouch;
    cocos2d::CCMenu* m_pMenu;
    int m_nBaseHeight;
    SEL_MessageCallback m_pfnCallback;
    cocos2d::CCObject* m_pCallbackTarget;
    CTTFLabel* m_pCountdownLabel;
    bool m_bTouchRegistered;
    // The item a press on the game's path selected, held until its leave.
    cocos2d::CCMenuItem* m_pPressedItem;
};

class MessageWithValueLayer : public MessageLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/ui_config_message_with_gold.xml"

    // The confirmation on the running scene, not shown by this call (the
    // layout decides); okOnly leaves only the first button. Null for an icon
    // kind beyond the icon list or a layout that cannot be built.
    static MessageWithValueLayer* create(const kdx_singlebyte::XString& text, ValueIconShow icon,
                                         unsigned int value, const char* title, bool okOnly);

    // The gold confirmations' switch in the profile: a non-zero number under
    // valueKey ("Affirm/<action>/Value") skips the question.
    static bool isAffirmed(const char* valueKey);
    // After the box's answer: with "不再提醒" ticked (kResultSwitchOff) stores
    // "1" under valueKey and, when nameKey is given, the translated name
    // there. The profile file is not saved here.
    static void rememberAffirmed(unsigned int answer, const char* valueKey, const char* nameKey = nullptr,
                                 const char* name = nullptr);

    void setValueCtlData(ValueIconShow icon, unsigned int value);
    void setSwitchCheckState(bool on);
    void checkboxCallback(cocos2d::CCObject* sender);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
};

}  // namespace Tessarine

#pragma once
// List cells of the feature screens: a donation option of the guild
// contribution dialog, a place of the world map, the voice part of a chat
// message, and an icon whose picture and text show and hide together.

#include "base/Delegate.h"
#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "tables/GlobalTables.h"
#include "tables/SceneAttribute.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

// Parts (in depth): 1 the option picture (CommonSprite), 2 the contribution
// text and 3 the prestige text (CTTFLabel; the layout's text is the format
// of the number), 4 the option button (CMenuTTFLabel), 5 the cost
// (IconValueCtl), 6 the enabled mark (CommonSprite).
class ContributionCtl : public CommonNode {
public:
    static constexpr int kPictureTag = 1;
    static constexpr int kContributionTag = 2;
    static constexpr int kPrestigeTag = 3;
    static constexpr int kButtonTag = 4;
    static constexpr int kCostTag = 5;
    static constexpr int kEnabledMarkTag = 6;
    // The PathFormat entry of the option picture, filled with the kind.
    static constexpr unsigned int kPictureFormatIndex = 9;

    ContributionCtl();
    ~ContributionCtl() override;

    static ContributionCtl* create();

    virtual bool getEnable();
    // The picture greyed when disabled; the mark shown exactly when enabled.
    virtual void setEnable(bool enable);

    // One option (contribution, prestige, cost) of kind 0, 1 or 2. Always true.
    bool initData(const GuildContributionAtt& option, unsigned int kind);
    // The option button calls (target->*selector)(button) when pressed.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler selector);
    // Completion of the option picture's load (null: it failed).
    void asynchUpdateIconShow(cocos2d::CCObject* texture);

    unsigned int getKind() const { return kind; }
    int getCost() const { return cost; }

protected:
    // A number into a label whose layout text is its format.
    void showNumber(int tag, kdx_singlebyte::XString& format, int number, const char* missingLog);

    unsigned int kind;
    int cost;
    bool enabled;
    // The layout's texts of parts 2 and 3, kept at the first fill so that the
    // option can be shown again.
    kdx_singlebyte::XString contributionFormat;
    kdx_singlebyte::XString prestigeFormat;
    bool formatsRead;
};

// Parts (in depth): 1 the place button (CCMenuItemLabel), 2 the lock mark.
class GlobalMapUnitCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kButtonTag = 1;
    static constexpr int kLockTag = 2;
    static constexpr unsigned int kClickTouchFlags = 0x20000E01u;

    GlobalMapUnitCtl();
    ~GlobalMapUnitCtl() override;

    static GlobalMapUnitCtl* create();

    // "btnCallback": the place is chosen through its button.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    virtual bool getEnable();
    virtual void setEnable(bool enable);

    // Null changes nothing; the record's picture goes onto the button.
    void SetUnit(const GlobalMapAttribute* place);
    void SetLocked(bool locked);
    // target is not retained; the button calls (target->*selector)(cell).
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO selector);
    void btnCallback(cocos2d::CCObject* sender);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    const GlobalMapAttribute* getPlace() const { return place; }

protected:
    bool enabled;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerSelector;
    // A record of the long-lived world-map table.
    const GlobalMapAttribute* place;
};

// Direct children: 60 and 64 shown while playing, 61 and 63 while idle, 65
// the length text (CTTFLabel).
class VoiceChatInfoCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static constexpr int kPlayingTag = 60;
    static constexpr int kIdleTag = 61;
    static constexpr int kIdleTag2 = 63;
    static constexpr int kPlayingTag2 = 64;
    static constexpr int kLengthTag = 65;

    VoiceChatInfoCtl();
    ~VoiceChatInfoCtl() override;

    static VoiceChatInfoCtl* create();

    // "voiceControlClicked": fires the click event with (voice id, 0).
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnVoiceChatClicked(cocos2d::CCObject* sender);

    // Finds the parts and hides the playing ones.
    void InitCtrls();
    // Shows the length; play states are taken from then on.
    void setVoiceChatTime(unsigned int secs);
    // 1 playing, 0 idle; others change nothing.
    void updateState(unsigned int state);

    bool isReady() const { return ready; }

    KDX::MultDelegate<void(unsigned int, unsigned int)> clickEvent;
    // Set by the chat screen.
    unsigned int voiceId;

protected:
    // Direct children, not retained; found again by every InitCtrls.
    cocos2d::CCNode* playing;
    cocos2d::CCNode* idle;
    cocos2d::CCNode* idle2;
    cocos2d::CCNode* playing2;
    cocos2d::CCNode* lengthLabel;
    bool ready;
};

// Parts (in depth): 1 the picture (CommonSprite), 2 the text (CTTFLabel).
class CCeremonyIconCtl : public CommonNode {
public:
    static constexpr int kPictureTag = 1;
    static constexpr int kTextTag = 2;

    CCeremonyIconCtl();
    ~CCeremonyIconCtl() override;

    static CCeremonyIconCtl* create();

    // Shows or hides the picture and the text; the icon itself (and its
    // frame) stays as it is.
    void setVisible(bool visible) override;
};

}  // namespace Tessarine

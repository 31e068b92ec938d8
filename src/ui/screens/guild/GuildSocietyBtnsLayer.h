#pragma once
// The strip of social buttons shown over a tapped guild member or applicant:
// look at the player, private chat, add as a friend, and manage (members
// only; the info tab shows it to the master and the elders). One strip is
// shared by the rows of a tab and moves to the row tapped.

#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class GuildSocietyBtnsLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_society_btns.xml"
    static constexpr int kBackgroundTag = 7000;
    static constexpr int kDetailTag = 26051;
    static constexpr int kChatTag = 26052;
    static constexpr int kFriendTag = 26053;
    static constexpr int kManageTag = 26054;
    static constexpr int kButtonCount = 4;
    static constexpr int kLookPlayerPacket = 52;
    // The buttons pop in one after the other.
    static constexpr float kPopScale = 1.5f;
    static constexpr float kPopStep = 0.05f;
    static constexpr float kPopSeconds = 0.2f;

    GuildSocietyBtnsLayer();
    ~GuildSocietyBtnsLayer() override;
    static GuildSocietyBtnsLayer* create();

    bool initAfterCreate() override;
    // Showing pops the visible buttons in.
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // The manage button calls target's handler with the strip; target is not retained.
    virtual void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler);

    // Fits the background to the buttons a tab shows: one button narrower
    // than built for the applicant tab, as built for the info tab.
    void UpdateSize(int tabTag);

    // A tap on a list row named rowName, for the strip of a tab whose host
    // layer (tag 900 under host) receives it: the own row toasts
    // "这是我自己"; otherwise the strip first leaves where it stands, and
    // unless it stood over this row it goes over it (scaled to the row,
    // centred on it, resized for resizeTab when that is not 0) and shows.
    // True when it now shows over the row.
    bool ToggleOverRow(cocos2d::CCNode* host, cocos2d::CCNode* row, const kdx_singlebyte::XString& rowName,
                       int resizeTab);
    // Off its host layer, when on one.
    void Detach();

    static constexpr int kHostLayerTag = 900;
    static constexpr int kHostZOrder = 999;
    static const char* const kSelfText;  // "这是我自己"

    void setName(const kdx_singlebyte::XString& value) { name = value; }
    const kdx_singlebyte::XString& getName() const { return name; }
    // Buttons 26051 to 26054 by index 0 to 3; null when missing.
    cocos2d::CCNode* getButton(int index) const;
    float getInitialWidth() const { return initialWidth; }

    void btnDetailCallback(cocos2d::CCObject* sender);
    void btnChatCallback(cocos2d::CCObject* sender);
    void btnFriendCallback(cocos2d::CCObject* sender);
    void btnExpelCallback(cocos2d::CCObject* sender);

protected:
    cocos2d::CCNode* buttons[kButtonCount];
    kdx_singlebyte::XString name;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncN listenerHandler;
    float initialWidth;
};

}  // namespace Tessarine

#pragma once
// The player-action popup over a tapped player of the arena top list or a
// ranking: look at the player, chat, or add as a friend.

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class TopListBtn : public CommonLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/activity/ui_config_toplist_btn.xml"
    static constexpr int kPanelTag = 101;
    static constexpr int kQueryPlayerPacket = 52;
    static constexpr int kAddFriendPacket = 121;
    static constexpr int kToastSeconds = 3;
    static constexpr unsigned int kPressEvent = 512;
    static constexpr unsigned int kClickEvent = 1;

    TopListBtn();
    static TopListBtn* create();
    // Built from its layout as a hidden child of parent; null when the
    // layout cannot be built.
    static TopListBtn* createHidden(cocos2d::CCNode* parent);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // A press or click that reaches the popup itself (not its buttons) hides it.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;

    // Takes the player's name, centres the button panel on the tapped node
    // and shows the popup.
    void ShowOver(cocos2d::CCNode* tapped, const kdx_singlebyte::XString& name);

    void setTargetName(const kdx_singlebyte::XString& name) { m_targetName = name; }
    const kdx_singlebyte::XString& getTargetName() const { return m_targetName; }

    void btnInfo(cocos2d::CCObject* sender);
    void btnChat(cocos2d::CCObject* sender);
    void btnAddFriend(cocos2d::CCObject* sender);

private:
    kdx_singlebyte::XString m_targetName;
};

}  // namespace Tessarine

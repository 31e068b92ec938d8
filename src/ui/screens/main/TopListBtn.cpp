/*
 * Runs one reusable popup that acts on a player known only by name. ShowOver stores the name and
 * makes the popup visible; getMenuSelectorFunc ties the layout's button names to the handlers,
 * which read the stored name, act on it and hide the popup again. Hiding keeps the name, so it
 * must be replaced before the popup is shown for somebody else.
 */
#include "ui/screens/main/TopListBtn.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"

namespace Tessarine {

const char* const TopListBtn::kLayoutPath = "ui/config/activity/ui_config_toplist_btn.xml";

TopListBtn::TopListBtn() {}

TopListBtn* TopListBtn::create() {
    TopListBtn* layer = new TopListBtn();
    if (!layer->init()) {
        cocos2d::CCReleaseFailedInit(layer);
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

TopListBtn* TopListBtn::createHidden(cocos2d::CCNode* parent) {
    if (!parent) return nullptr;
    TopListBtn* popup = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<TopListBtn>(kLayoutPath, parent);
    if (!popup) return nullptr;
    // Set before the hide below, so that the flag is already in place for this first one.
    popup->skipNextHideAnimation = true;
    popup->setVisible(false);
    return popup;
}

cocos2d::SEL_MenuHandler TopListBtn::getMenuSelectorFunc(const char* name) {
    // Names the base knows win; the comparisons below run only for names it does not resolve.
    if (cocos2d::SEL_MenuHandler handler = CommonLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnInfo") == 0) return menu_selector(TopListBtn::btnInfo);
    if (std::strcmp(name, "btnChat") == 0) return menu_selector(TopListBtn::btnChat);
    if (std::strcmp(name, "btnAddFriend") == 0) return menu_selector(TopListBtn::btnAddFriend);
    return nullptr;
}

unsigned int TopListBtn::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                              cocos2d::CCTouch* touch) {
    const unsigned int taken = CommonLayer::rnOnNativeTouchEvent(point, event, touch);
    // The base handles the event first and its result is returned unchanged, so hiding does not
    // alter what was taken.
    if (event == kPressEvent || event == kClickEvent) setVisible(false);
    return taken;
}

void TopListBtn::ShowOver(cocos2d::CCNode* tapped, const kdx_singlebyte::XString& name) {
    m_targetName = name;
    NodeUtil::centreOnNode(NodeUtil::getDeepChildByTag(this, kPanelTag), this, tapped);
    setVisible(true);
}

void TopListBtn::btnInfo(cocos2d::CCObject*) {
    // The hero's own name gets a three-second tip and sends nothing; other names go out in packet
    // 52.
    if (IsOwnName(m_targetName)) {
        TipInfoLayer::create(__language_translate_utf8("这是自己"), kToastSeconds, false);
    } else {
        SendName(kQueryPlayerPacket, m_targetName);
    }
    setVisible(false);
}

void TopListBtn::btnChat(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr;
    if (main) main->openPrivateChatDialog(m_targetName);
    setVisible(false);
}

void TopListBtn::btnAddFriend(cocos2d::CCObject*) {
    SendName(kAddFriendPacket, m_targetName);
    setVisible(false);
}

}  // namespace Tessarine

/*
 * Drives one reusable strip of four buttons that is hung over a list row and acts on the player
 * name it holds. ToggleOverRow is the way in: it refuses, removes or places the strip, stores the
 * name, and ends in setVisible, which starts the pop-in. The button callbacks read that stored
 * name later and do nothing while it is empty. Detail, chat and friend act directly, while the
 * manage button hands over to the listener, which must be set after initAfterCreate because that
 * clears it.
 */
#include "ui/screens/guild/GuildSocietyBtnsLayer.h"

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/PlayerNameRequests.h"
#include "ui/screens/social/ChatLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

const char* const GuildSocietyBtnsLayer::kLayoutPath = "ui/config/society/ui_config_guild_society_btns.xml";

GuildSocietyBtnsLayer::GuildSocietyBtnsLayer()
    : buttons{nullptr, nullptr, nullptr, nullptr},
      listener(nullptr),
      listenerHandler(nullptr),
      initialWidth(0.0f) {}

GuildSocietyBtnsLayer::~GuildSocietyBtnsLayer() {}

// The strip comes back autoreleased, so the caller must retain it to reuse it across rows.
GuildSocietyBtnsLayer* GuildSocietyBtnsLayer::create() {
    GuildSocietyBtnsLayer* layer = new GuildSocietyBtnsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool GuildSocietyBtnsLayer::initAfterCreate() {
    const int tags[kButtonCount] = {kDetailTag, kChatTag, kFriendTag, kManageTag};
    // A button the layout lacks stays null in its slot; the other methods check for that.
    for (int i = 0; i < kButtonCount; ++i) buttons[i] = NodeUtil::getDeepChildByTag(this, tags[i]);
    cocos2d::CCNode* background = NodeUtil::getDeepChildByTag(this, kBackgroundTag);
    // Measured once, before UpdateSize can change the background, so later fits start from the
    // built width.
    initialWidth = background ? background->getContentSize().width : 0.0f;
    listener = nullptr;
    listenerHandler = nullptr;
    return true;
}

cocos2d::SEL_MenuHandler GuildSocietyBtnsLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnDetail") == 0) return menu_selector(GuildSocietyBtnsLayer::btnDetailCallback);
    if (std::strcmp(name, "btnChat") == 0) return menu_selector(GuildSocietyBtnsLayer::btnChatCallback);
    if (std::strcmp(name, "btnFriend") == 0) return menu_selector(GuildSocietyBtnsLayer::btnFriendCallback);
    if (std::strcmp(name, "btnExpel") == 0) return menu_selector(GuildSocietyBtnsLayer::btnExpelCallback);
    return nullptr;
}

void GuildSocietyBtnsLayer::setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncN handler) {
    listener = target;
    listenerHandler = handler;
}

cocos2d::CCNode* GuildSocietyBtnsLayer::getButton(int index) const {
    return index >= 0 && index < kButtonCount ? buttons[index] : nullptr;
}

void GuildSocietyBtnsLayer::setVisible(bool visible) {
    CommonLayer::setVisible(visible);
    if (!visible) return;
    for (int i = 0; i < kButtonCount; ++i) {
        cocos2d::CCNode* button = buttons[i];
        // Hidden buttons are skipped because the CCShow below would bring them back.
        if (!button || !button->isVisible()) continue;
        button->stopAllActions();
        // The delay grows with the index: button 0 appears at once, button 3 after 3 * 0.05 = 0.15
        // s, and each then shrinks from 1.5 to 1.0 in 0.2 s. A skipped button still keeps its time
        // slot.
        button->runAction(cocos2d::CCSequence::create(
            cocos2d::CCHide::create(), cocos2d::CCScaleTo::create(0.0f, kPopScale),
            cocos2d::CCDelayTime::create(static_cast<float>(i) * kPopStep), cocos2d::CCShow::create(),
            cocos2d::CCScaleTo::create(kPopSeconds, 1.0f), nullptr));
    }
}

const char* const GuildSocietyBtnsLayer::kSelfText = "这是我自己";

// Removal drops the parent's reference, and ToggleOverRow goes on using the strip afterwards, so
// the owner must hold a reference of its own.
void GuildSocietyBtnsLayer::Detach() {
    if (getParent()) removeFromParentAndCleanup(true);
}

bool GuildSocietyBtnsLayer::ToggleOverRow(cocos2d::CCNode* host, cocos2d::CCNode* row,
                                          const kdx_singlebyte::XString& rowName, int resizeTab) {
    cocos2d::CCNode* parent = getParent();
    // Parent and visibility are read before Detach, which clears the parent; the second-tap test
    // below needs both.
    const bool wasShown = parent && isVisible();
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero || !row || rowName.IsEmpty()) {
        Detach();
        return false;
    }
    // Names are compared without regard to case. A tap on the own row returns before Detach, so a
    // strip over another row stays there.
    if (KDX::strcasecmp(rowName.c_str(), hero->get_ShowName().c_str()) == 0) {
        TipInfoLayer::create(__language_translate_utf8(kSelfText), 3, false);
        return false;
    }
    if (parent) {
        Detach();
        // A second tap on the row the strip stands over takes it away.
        if (parent == row || (wasShown && KDX::strcasecmp(name.c_str(), rowName.c_str()) == 0)) return false;
    }
    // Replaced only after the second-tap test, which compares against the previous row's name.
    name = rowName;
    if (cocos2d::CCNode* layer = NodeUtil::getDeepChildByTag(host, kHostLayerTag)) layer->addChild(this, kHostZOrder);
    const cocos2d::CCSize rowSize = row->getContentSize();
    // The content size is unaffected by setScale, so the offsets below use the unscaled size. With
    // a strip 500 wide over a row 400 wide, the scale is 0.8 and x moves left by 50.
    const cocos2d::CCSize size = getContentSize();
    if (size.width > 0.0f) setScale(rowSize.width / size.width);
    if (resizeTab != 0) UpdateSize(resizeTab);
    setPosition(cocos2d::CCPoint(row->getPositionX() - (size.width - rowSize.width) / 2,
                                 row->getPositionY() - (size.height - rowSize.height) / 2));
    setVisible(true);
    return true;
}

// Width is always worked out from initialWidth, so repeated calls do not add up. With a built
// width of 400 and buttons 90 wide, tab 26400 gives 400 - 90 * (4 - 3) = 310 and tab 26100 keeps
// 400.
void GuildSocietyBtnsLayer::UpdateSize(int tabTag) {
    cocos2d::CCNode* background = NodeUtil::getDeepChildByTag(this, kBackgroundTag);
    if (!background) return;
    int shown = 0;
    if (tabTag == 26400) {
        shown = 3;
    } else if (tabTag == 26100) {
        shown = 4;
    }
    const float buttonWidth = buttons[0] ? buttons[0]->getContentSize().width : 0.0f;
    const cocos2d::CCSize oldSize = background->getContentSize();
    // A background narrower than nothing is no background.
    const float width = std::max(0.0f, initialWidth - buttonWidth * static_cast<float>(kButtonCount - shown));
    background->setContentSize(cocos2d::CCSize(width, oldSize.height));
    NodeUtil::updateBgImageSize(background, oldSize, -3);
}

void GuildSocietyBtnsLayer::btnDetailCallback(cocos2d::CCObject*) {
    if (name.IsEmpty()) return;
    SendName(kLookPlayerPacket, name);
}

void GuildSocietyBtnsLayer::btnChatCallback(cocos2d::CCObject*) {
    if (name.IsEmpty()) return;
    AppDelegate* app = sharedAppDelegate();
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr) main->openPrivateChatDialog(name);
}

void GuildSocietyBtnsLayer::btnFriendCallback(cocos2d::CCObject*) {
    if (name.IsEmpty()) return;
    ChatBtnsLayer::AddFriend(name);
}

void GuildSocietyBtnsLayer::btnExpelCallback(cocos2d::CCObject*) {
    if (name.IsEmpty()) return;
    // The handler runs before the strip hides and can read the name from the node it receives. It
    // must not destroy the strip, which is still used on the next line.
    if (listener && listenerHandler) (listener->*listenerHandler)(this);
    setVisible(false);
}

}  // namespace Tessarine

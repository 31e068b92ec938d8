/*
 * Checks a new character name on the client and sends it through the lead hero with the bag slot
 * held in m_uWalletSlot. Typing and Paste both end in the same text field, which is looked up by
 * tag at each use, so no pointer to it is kept. Confirm reads that field through canChangeName,
 * then hands slot and name to the hero and closes the dialog if the hero accepts the call.
 */
#include "ui/screens/equip/ChangeNameLayer.h"

#include <cstring>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCUtil.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

ChangeNameLayer::ChangeNameLayer() : m_uWalletSlot(0) {}

bool ChangeNameLayer::initAfterCreate() {
    // Replaces the constructor's 0, so a slot given with SetWalletSlot before this runs is lost;
    // set it after creation.
    m_uWalletSlot = kNoSlot;
    return true;
}

cocos2d::SEL_MenuHandler ChangeNameLayer::getMenuSelectorFunc(const char* name) {
    // The base goes first, so a name it handles never reaches the comparisons below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "Confirm") == 0) return menu_selector(ChangeNameLayer::btnConfirmCallback);
    if (std::strcmp(name, "Paste") == 0) return menu_selector(ChangeNameLayer::btnPasteCallback);
    return nullptr;
}

CTextField* ChangeNameLayer::nameField() {
    return dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kNameFieldTag));
}

void ChangeNameLayer::btnCloseCallback(cocos2d::CCObject* sender) {
    // A dialog released on close is only autoreleased by the stack, so it
    // is still here for the reset.
    CommonFullScreenFuncLayer::btnCloseCallback(sender);
    CTextField* field = nameField();
    if (field && field->getTextField()) field->setString(field->getTextField()->getPlaceHolder());
}

bool ChangeNameLayer::canChangeName() {
    // The rules (and their messages) are those of character creation.
    CTextField* field = nameField();
    const char* name = field ? field->getString() : nullptr;
    const char* placeholder =
        field && field->getTextField() ? field->getTextField()->getPlaceHolder() : nullptr;
    // A missing field passes null for the name and its placeholder; CheckRoleName gets both, along
    // with the chat keywords.
    const RoleCreationLayer::NameCheck check =
        RoleCreationLayer::CheckRoleName(name, placeholder, QMBaseChat::__keywords());
    if (check == RoleCreationLayer::kNameAccepted) return true;
    if (MessageLayer* box =
            MessageLayer::create(RoleCreationLayer::NameCheckMessage(check).c_str(), 1, nullptr))
        box->setBtnText(1, __language_translate_utf8("确定"), kMessageAutoSeconds, nullptr);
    return false;
}

void ChangeNameLayer::btnConfirmCallback(cocos2d::CCObject* sender) {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero || !canChangeName()) return;
    CTextField* field = nameField();
    const char* name = field ? field->getString() : nullptr;
    // A false result leaves the dialog open with the typed text, so the player can try again.
    if (hero->ChangeName(m_uWalletSlot, kdx_singlebyte::XString(name ? name : ""))) btnCloseCallback(sender);
}

void ChangeNameLayer::btnPasteCallback(cocos2d::CCObject*) {
    std::string text;
    cocos2d::CCUtil::getClipboardText(text);
    // An empty clipboard keeps what is already typed.
    if (text.empty()) return;
    if (CTextField* field = nameField()) field->setString(text.c_str());
}

}  // namespace Tessarine

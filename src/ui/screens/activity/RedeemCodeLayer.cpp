/*
 * Handles a dialog that takes a code from a text box and submits it through the lead hero. Menu
 * names resolve to handlers, and these look up the box and the button by tag on each call, so the
 * layer keeps no pointers to them. A confirm passes through trimming, a blank check and the
 * submission. Only an accepted submission starts the timed rest of the button.
 */
#include "ui/screens/activity/RedeemCodeLayer.h"

#include <cstring>
#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCUtil.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace redeemcodelayer_detail {

const char* const kBlanks = " \t\r\n";
const unsigned int kToastMode = 3;

// The box's text without blanks and line breaks at either end.
kdx_singlebyte::XString TrimCode(const char* text) {
    // A null text becomes an empty code. Blanks inside stay: " AB 12\n" gives "AB 12".
    kdx_singlebyte::XString code(text ? text : "");
    code.TrimLeft(kBlanks);
    code.TrimRight(kBlanks);
    return code;
}

}  // namespace redeemcodelayer_detail

RedeemCodeLayer::RedeemCodeLayer() {}

bool RedeemCodeLayer::initAfterCreate() {
    return true;
}

cocos2d::SEL_MenuHandler RedeemCodeLayer::getMenuSelectorFunc(const char* name) {
    // The base is asked first, so a name it resolves cannot be overridden below.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "Confirm") == 0) return menu_selector(RedeemCodeLayer::btnConfirmCallback);
    if (std::strcmp(name, "Paste") == 0) return menu_selector(RedeemCodeLayer::btnPasteCallback);
    return nullptr;
}

CTextField* RedeemCodeLayer::codeField() {
    // The cast yields null for a missing tag or another control type, so callers test the result.
    return dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kCodeFieldTag));
}

cocos2d::CCMenuItem* RedeemCodeLayer::confirmButton() {
    return dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(this, kConfirmTag));
}

void RedeemCodeLayer::btnCloseCallback(cocos2d::CCObject*) {
    // A dialog released on close is only autoreleased by the stack, so it
    // is still here for the reset.
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
    CTextField* field = codeField();
    if (field && field->getTextField()) field->setString(field->getTextField()->getPlaceHolder());
}

void RedeemCodeLayer::btnConfirmCallback(cocos2d::CCObject*) {
    using namespace redeemcodelayer_detail;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    CTextField* field = codeField();
    if (!hero || !field) return;
    const kdx_singlebyte::XString code = TrimCode(field->getString());
    // Closing writes the placeholder into the box as its text, so a non-empty string alone does
    // not prove that a code was entered.
    if (code.IsEmpty() || !field->hasContentExceptHold()) {
        TipInfoLayer::create(__language_translate_utf8("请输入兑换码"), kToastMode, false);
        return;
    }
    // When this returns false the button gets no rest, and the player can press it again at once.
    if (!hero->SubmitRedeemCode(code)) return;
    cocos2d::CCMenuItem* button = confirmButton();
    if (!button) return;
    // The sequence runs on the button, so CCCallFuncN hands that button to both callbacks. The
    // closing nullptr ends the argument list.
    button->runAction(cocos2d::CCSequence::create(
        cocos2d::CCCallFuncN::create(this, callfuncN_selector(RedeemCodeLayer::disableButtonCallback)),
        cocos2d::CCDelayTime::create(kConfirmRestSeconds),
        cocos2d::CCCallFuncN::create(this, callfuncN_selector(RedeemCodeLayer::enableButtonCallback)), nullptr));
}

void RedeemCodeLayer::disableButtonCallback(cocos2d::CCNode* node) {
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(false);
}

void RedeemCodeLayer::enableButtonCallback(cocos2d::CCNode* node) {
    if (cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(node)) button->setEnabled(true);
}

void RedeemCodeLayer::btnPasteCallback(cocos2d::CCObject*) {
    std::string text;
    cocos2d::CCUtil::getClipboardText(text);
    if (text.empty()) return;
    // A line break copied along with the code does no harm here, since confirming trims both ends.
    if (CTextField* field = codeField()) field->setString(text.c_str());
}

}  // namespace Tessarine

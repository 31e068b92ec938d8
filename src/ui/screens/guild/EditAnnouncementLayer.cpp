/*
 * Lets the player type an announcement and hands it to the lead hero's guild subject. A confirm
 * press reads and trims the field, answers empty input with a tip, and hides the editor only if
 * the subject accepts the text.
 */
#include "ui/screens/guild/EditAnnouncementLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

const char* const EditAnnouncementLayer::kLayoutPath =
    "ui/config/society/ui_config_guild_edit_announcement.xml";
const char* const EditAnnouncementLayer::kEmptyText = "请输入公告内容";

EditAnnouncementLayer* EditAnnouncementLayer::create() {
    EditAnnouncementLayer* layer = new EditAnnouncementLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool EditAnnouncementLayer::initAfterCreate() {
    skipNextHideAnimation = false;
    return true;
}

cocos2d::SEL_MenuHandler EditAnnouncementLayer::getMenuSelectorFunc(const char* name) {
    // The base's names come first, so "EditConfirm" is compared only when the base has no handler.
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (name && std::strcmp(name, "EditConfirm") == 0)
        return menu_selector(EditAnnouncementLayer::btnConfirmCallback);
    return nullptr;
}

void EditAnnouncementLayer::keyBackClicked() {
    setVisible(false);
}

CTextField* EditAnnouncementLayer::input() {
    return dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kInputTag));
}

void EditAnnouncementLayer::btnConfirmCallback(cocos2d::CCObject*) {
    CTextField* field = input();
    const char* typed = field ? field->getString() : nullptr;
    kdx_singlebyte::XString text(typed ? typed : "");
    // Only spaces are taken off, so line breaks typed at either end stay in the text.
    text.TrimLeft(" ");
    text.TrimRight(" ");
    // The order protects the field pointer: a missing field leaves the text empty, and the test
    // ends before field is used. The second half catches a field holding just its placeholder.
    if (text.IsEmpty() || !field->hasContentExceptHold()) {
        TipInfoLayer::create(__language_translate_utf8(kEmptyText), 3, false);
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero || !hero->guildSubject) return;
    // A refusal leaves the editor open with the text still in it.
    if (hero->guildSubject->PublicAnnouncement(text, false)) setVisible(false);
}

}  // namespace Tessarine

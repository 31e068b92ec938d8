/*
 * Builds the dialog and turns a press on its create button into a request to found a guild. The
 * typed text is trimmed, put through the name checks and then either answered with a translated
 * message or handed to the guild subject. The checks are static and take the trimmed name, so
 * trimming has to come first. The dialog closes only when the subject accepts the request.
 */
#include "ui/screens/guild/CreateGuildLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "subject/QMGuildSubject.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace createguildlayer_detail {

const char* const kEnterName = "请输入宗门名称";
const char* const kInvalidChars = "帮派名称不能包含下列字符";
const char* const kForbiddenWord = "帮派名称包含禁忌用词，请另外起名";
const char* const kBlanks = " \t\r\n";
const unsigned int kToastMode = 3;
// The message box's first button.
const unsigned int kOneButton = 1;

}  // namespace createguildlayer_detail

const char* const CreateGuildLayer::kLayoutPath = "ui/config/society/ui_config_guild_createnew.xml";
// The order matters: NameCheckMessage cuts the printable part off the end by length, so a new
// printable character goes after the four blanks and kShownInvalidChars must grow with it.
const char* const CreateGuildLayer::c_pszInvalidChars = " \t\r\n`~!@#$%^&*()=+|\\;:'\"<>,.?/";

CreateGuildLayer::CreateGuildLayer() {}

CreateGuildLayer* CreateGuildLayer::create() {
    CreateGuildLayer* layer = new CreateGuildLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CreateGuildLayer::initAfterCreate() {
    // The price here is only shown; without the control the dialog is still created.
    if (IconValueCtl* price = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, kPriceTag)))
        price->setValue(kPrice);
    return true;
}

cocos2d::SEL_MenuHandler CreateGuildLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (name && std::strcmp(name, "Confirm") == 0) return menu_selector(CreateGuildLayer::btnConfirmCallback);
    return nullptr;
}

void CreateGuildLayer::keyBackClicked() {
    setVisible(false);
}

kdx_singlebyte::XString CreateGuildLayer::TrimName(const kdx_singlebyte::XString& text) {
    kdx_singlebyte::XString name = text;
    name.TrimLeft(createguildlayer_detail::kBlanks);
    name.TrimRight(createguildlayer_detail::kBlanks);
    return name;
}

// The first failure wins, so an empty name is never searched. Blanks inside the name fail too: "
// ab " is trimmed to "ab" and can pass, while "a b" gives kNameInvalidChar. Bytes of multi-byte
// UTF-8 characters are all above 0x7F and so never match the ASCII set.
CreateGuildLayer::NameCheck CreateGuildLayer::CheckGuildName(
    const kdx_singlebyte::XString& name, bool hasContent, const std::vector<kdx_singlebyte::XString>& forbiddenWords) {
    if (name.IsEmpty() || !hasContent) return kNameEmpty;
    if (std::strpbrk(name.c_str(), c_pszInvalidChars)) return kNameInvalidChar;
    if (QMBaseChat::findKeywords(name, forbiddenWords)) return kNameForbiddenWord;
    return kNameAccepted;
}

CreateGuildLayer::NameCheck CreateGuildLayer::CheckGuildName(const kdx_singlebyte::XString& name, bool hasContent) {
    return CheckGuildName(name, hasContent, QMBaseChat::__keywords());
}

kdx_singlebyte::XString CreateGuildLayer::NameCheckMessage(NameCheck check) {
    using namespace createguildlayer_detail;
    switch (check) {
        case kNameEmpty:
            return kdx_singlebyte::XString(__language_translate_utf8(kEnterName));
        case kNameInvalidChar: {
            kdx_singlebyte::XString text(__language_translate_utf8(kInvalidChars));
            text += '\n';
            // Skips the leading blanks, which would be invisible in the message: the set has 30
            // characters, 30 - 26 = 4, so the text starts at the backquote.
            text += c_pszInvalidChars + std::strlen(c_pszInvalidChars) - kShownInvalidChars;
            return text;
        }
        case kNameForbiddenWord:
            return kdx_singlebyte::XString(__language_translate_utf8(kForbiddenWord));
        default:
            return kdx_singlebyte::XString();
    }
}

void CreateGuildLayer::btnConfirmCallback(cocos2d::CCObject*) {
    using namespace createguildlayer_detail;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    const stl::shared_ptr<QMGuildSubject> subject = hero ? hero->guildSubject : stl::shared_ptr<QMGuildSubject>();
    CTextField* field = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kNameTag));
    if (!subject || !field) return;
    const char* typed = field->getString();
    // A null string from the field becomes an empty name and ends as kNameEmpty.
    const kdx_singlebyte::XString name = TrimName(kdx_singlebyte::XString(typed ? typed : ""));
    const NameCheck check = CheckGuildName(name, field->hasContentExceptHold());
    // An empty name gets a passing tip, the other failures a message box. Both return with the
    // dialog open, so the name can be corrected.
    switch (check) {
        case kNameAccepted:
            break;
        case kNameEmpty:
            TipInfoLayer::create(NameCheckMessage(check).c_str(), kToastMode, false);
            return;
        default:
            MessageLayer::create(NameCheckMessage(check).c_str(), kOneButton, nullptr);
            return;
    }
    // The subject refuses a hero in a guild or short of gold, with its own notice.
    if (subject->CreateNewGuild(name)) setVisible(false);
}

}  // namespace Tessarine

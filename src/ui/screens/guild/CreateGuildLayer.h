#pragma once
// The create-guild dialog: a name, the price, and the create button. The
// name is trimmed and checked here; the guild subject tests the hero's state
// and gold and sends the request.

#include <vector>

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CreateGuildLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/society/ui_config_guild_createnew.xml"
    static constexpr int kNameTag = 26251;
    static constexpr int kPriceTag = 26252;
    static constexpr int kPrice = 500;
    // What a guild name may not contain: blanks first, then the printable
    // characters the refusal lists (the last 26).
    static const char* const c_pszInvalidChars;
    static constexpr int kShownInvalidChars = 26;

    // The outcome of the name check, first failure first.
    enum NameCheck {
        kNameAccepted = 0,
        kNameEmpty,
        kNameInvalidChar,
        kNameForbiddenWord,
    };

    CreateGuildLayer();
    static CreateGuildLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;
    void btnConfirmCallback(cocos2d::CCObject* sender);

    // Spaces, tabs, carriage returns and line feeds off both ends.
    static kdx_singlebyte::XString TrimName(const kdx_singlebyte::XString& text);
    // The checks of a trimmed name against the forbidden words; hasContent
    // false: the field holds only its placeholder.
    static NameCheck CheckGuildName(const kdx_singlebyte::XString& name, bool hasContent,
                                    const std::vector<kdx_singlebyte::XString>& forbiddenWords);
    // The same against the game's forbidden-word list.
    static NameCheck CheckGuildName(const kdx_singlebyte::XString& name, bool hasContent);
    // The message of a failed check, translated; empty for an accepted name.
    static kdx_singlebyte::XString NameCheckMessage(NameCheck check);
};

}  // namespace Tessarine

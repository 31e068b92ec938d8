// The prompts raised wherever the player lacks gold, copper or stamina.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/LeadHeroServices.h"
#include "app/PlayerNotices.h"
#include "base/Delegate.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"

namespace Tessarine {

namespace apppurchaseprompts_detail {

const char* const c_StaminaAffirmValue = "Affirm/BuyStamina/Value";
const char* const c_StaminaAffirmName = "Affirm/BuyStamina/Name";
const unsigned short c_PacketBuyStamina = 149;
// Stamina may be bought up to this much above the maximum.
const unsigned c_StaminaHeadroom = 10000;

// Formats in two passes: the first measures, the second writes into a buffer of that length plus
// the terminator. For "%d" with 50 the first pass returns 2, the buffer has 3 bytes and the string
// 2. A null format, an empty result or a formatting error gives an empty string.
std::string FormatV(const char* format, va_list args) {
    if (!format) return std::string();
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), static_cast<size_t>(n));
}

// A two-button box answered by the application; the application outlives
// every box.
void ShowPrompt(AppDelegate* app, const std::string& text, const char* firstButton,
                void (AppDelegate::*answer)(unsigned int)) {
    PlayerQuestion question;
    question.text = text.c_str();
    question.buttons = PlayerNotices::kAnswerFirst | PlayerNotices::kAnswerSecond;
    question.firstCaption = __language_translate_utf8(firstButton);
    PlayerNotices::Get().Ask(question, PlayerAnswer(app, answer));
}

}  // namespace apppurchaseprompts_detail

// The argument list is closed before the box is asked for, since by then the text is a finished
// string. The answer comes back later through onChargeGoldCallback.
void AppDelegate::notifyChargeGold(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = apppurchaseprompts_detail::FormatV(format, args);
    va_end(args);
    apppurchaseprompts_detail::ShowPrompt(this, text, "充 值", &AppDelegate::onChargeGoldCallback);
}

void AppDelegate::notifyChargeCoin(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = apppurchaseprompts_detail::FormatV(format, args);
    va_end(args);
    apppurchaseprompts_detail::ShowPrompt(this, text, "前往商城", &AppDelegate::onChargeCoinCallback);
}

void AppDelegate::onChargeGoldCallback(unsigned int answer) {
    // The answer is a set of bits, so the first button is tested as a bit and not by equality.
    if (!(answer & PlayerNotices::kAnswerFirst)) return;
    // The main scene may have been left while the box was open, so the layer is checked when the
    // answer arrives and not when the question is asked.
    if (m_pMainGameLayer) getSceneHooks()->openChargeInputDialog(m_pMainGameLayer);
}

void AppDelegate::onChargeCoinCallback(unsigned int answer) {
    if (!(answer & PlayerNotices::kAnswerFirst)) return;
    if (m_pMainGameLayer) getSceneHooks()->btnOpenStoreCallback(m_pMainGameLayer);
}

bool AppDelegate::NextStaminaPrice(const QMHeroUnit& hero, int& price) {
    return GetLeadHeroServices().nextStaminaPrice(hero, price);
}

// The checks run from the hardest refusal to the mildest: purchases used up, stamina at its
// ceiling, then a stored consent that skips the question. Only when none of them applies does the
// player see the price.
void AppDelegate::notifyBuyStamina(bool outOfStamina) {
    using namespace apppurchaseprompts_detail;
    // The local copy of the pointer keeps the hero alive to the end of the call, even if the
    // member is reset meanwhile.
    const stl::shared_ptr<QMHeroUnit> hero = m_pLeadHero;
    if (!hero) return;
    // Without the VIP table or the price list there is nothing to buy at.
    StaminaPurchaseFacts facts;
    if (!GetLeadHeroServices().staminaPurchaseFacts(*hero, facts)) {
        cocos2d::CCLog("stamina purchase: no VIP table or no stamina price list");
        return;
    }
    const int price = facts.price;
    if (facts.bought >= facts.allowed) {
        // The translated sentence is passed as an argument of "%s", so a percent sign in it is not
        // read as a format.
        notifyChargeGold("%s", __language_translate_utf8(
                                   "购买体力次数已用完,提高VIP等级可以增加购买体力次数，是否充值？"));
        return;
    }
    // With a maximum of 200 a player at 10199 may still buy, while one at 10200 gets the toast.
    if (facts.stamina >= facts.maxStamina + c_StaminaHeadroom) {
        PlayerNotices::Get().Toast(__language_translate_utf8("体力已满，无须购买"), 3, false);
        return;
    }
    if (std::atoi(m_xmlProfile.FindAttribValueEx(c_StaminaAffirmValue).c_str()) != 0) {
        // Takes the same path as a pressed first button, so the price and gold checks still run.
        // The switch-off bit is absent, so the profile is not written again.
        onBuyStaminaCallback(PlayerNotices::kAnswerFirst);
        return;
    }
    kdx_singlebyte::XString text;
    // Both sentences take the price as their one %d, and a translation has to keep it.
    text.Format(__language_translate_format_utf8(outOfStamina ? "体力不足,要花费%d元宝购买50体力吗?"
                                                              : "要花费%d元宝购买50体力吗?"),
                price);
    PlayerQuestion question;
    question.text = text.c_str();
    question.withValue = true;
    question.valueIcon = PlayerNotices::kValueIconGold;
    question.value = static_cast<unsigned int>(price);
    question.firstCaption = __language_translate_utf8("购  买");
    PlayerNotices::Get().Ask(question, PlayerAnswer(this, &AppDelegate::onBuyStaminaCallback));
}

void AppDelegate::onBuyStaminaCallback(unsigned int answer) {
    using namespace apppurchaseprompts_detail;
    // Comes before the switch-off test, so ticking that option and then declining stores nothing.
    if (!(answer & PlayerNotices::kAnswerFirst)) return;
    if (answer & PlayerNotices::kAnswerSwitchOff) {
        m_xmlProfile.AddAttribEx(c_StaminaAffirmValue) = "1";
        m_xmlProfile.AddAttribEx(c_StaminaAffirmName) = __language_translate_utf8("购买体力");
    }
    const stl::shared_ptr<QMHeroUnit> hero = m_pLeadHero;
    if (!hero) return;
    int price = 0;
    // The price is asked for again, because the one shown in the box may be out of date by the
    // time it is answered.
    if (!NextStaminaPrice(*hero, price)) return;
    // Gold equal to the price is enough: at a price of 50, a player with 50 sends the request and
    // one with 49 is asked to recharge.
    if (GetLeadHeroServices().goldOf(*hero) < price) {
        notifyChargeGold("%s", __language_translate_utf8("元宝不足，是否充值？"));
        return;
    }
    // Neither price nor amount is put into the request; the check above decides only whether it is
    // sent.
    NetPacket_Null packet(c_PacketBuyStamina);
    netSend(packet);
}

}  // namespace Tessarine

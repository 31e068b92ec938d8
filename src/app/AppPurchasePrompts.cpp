// The prompts raised wherever the player lacks gold, copper or stamina.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/Delegate.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace apppurchaseprompts_detail {

const char* const c_StaminaAffirmValue = "Affirm/BuyStamina/Value";
const char* const c_StaminaAffirmName = "Affirm/BuyStamina/Name";
const unsigned short c_PacketBuyStamina = 149;
// Stamina may be bought up to this much above the maximum.
const unsigned c_StaminaHeadroom = 10000;

std::string FormatV(const char* format, va_list args) {
    if (!format) return std::string();
    va_list copy;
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

// The row of a list for an index past its end is its last row; null for an
// empty list.
template <class T>
const T* RowOrLast(const std::vector<T>& rows, size_t index) {
    if (rows.empty()) return nullptr;
    return &rows[index < rows.size() ? index : rows.size() - 1];
}

}  // namespace apppurchaseprompts_detail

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
    if (!(answer & PlayerNotices::kAnswerFirst)) return;
    if (m_pMainGameLayer) getSceneHooks()->openChargeInputDialog(m_pMainGameLayer);
}

void AppDelegate::onChargeCoinCallback(unsigned int answer) {
    if (!(answer & PlayerNotices::kAnswerFirst)) return;
    if (m_pMainGameLayer) getSceneHooks()->btnOpenStoreCallback(m_pMainGameLayer);
}

bool AppDelegate::NextStaminaPrice(const QMHeroUnit& hero, int& price) {
    const int* row = apppurchaseprompts_detail::RowOrLast(theAtt.buyStamina, hero.get_SingleValue(SVC_BuyStaNum));
    if (!row) return false;
    price = *row;
    return true;
}

void AppDelegate::notifyBuyStamina(bool outOfStamina) {
    using namespace apppurchaseprompts_detail;
    const stl::shared_ptr<QMHeroUnit> hero = m_pLeadHero;
    if (!hero) return;
    // Without the VIP table or the price list there is nothing to buy at.
    const VipCapability* vip = theAtt.isGlobalDatabaseLoaded()
                                   ? RowOrLast(theAtt.vipCapabilities, hero->get_SingleValue(SVC_Vip))
                                   : nullptr;
    int price = 0;
    if (!vip || !NextStaminaPrice(*hero, price)) {
        cocos2d::CCLog("stamina purchase: no VIP table or no stamina price list");
        return;
    }
    const long long bought = hero->get_SingleValue(SVC_BuyStaNum);
    if (bought >= static_cast<long long>(vip->buyStaminaCount)) {
        notifyChargeGold("%s", __language_translate_utf8(
                                   "购买体力次数已用完,提高VIP等级可以增加购买体力次数，是否充值？"));
        return;
    }
    if (static_cast<unsigned long long>(hero->get_SingleValue(SVC_Stamina)) >=
        static_cast<unsigned long long>(hero->get_MaxStamina()) + c_StaminaHeadroom) {
        PlayerNotices::Get().Toast(__language_translate_utf8("体力已满，无须购买"), 3, false);
        return;
    }
    if (std::atoi(m_xmlProfile.FindAttribValueEx(c_StaminaAffirmValue).c_str()) != 0) {
        onBuyStaminaCallback(PlayerNotices::kAnswerFirst);
        return;
    }
    kdx_singlebyte::XString text;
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
    if (!(answer & PlayerNotices::kAnswerFirst)) return;
    if (answer & PlayerNotices::kAnswerSwitchOff) {
        m_xmlProfile.AddAttribEx(c_StaminaAffirmValue) = "1";
        m_xmlProfile.AddAttribEx(c_StaminaAffirmName) = __language_translate_utf8("购买体力");
    }
    const stl::shared_ptr<QMHeroUnit> hero = m_pLeadHero;
    if (!hero) return;
    int price = 0;
    if (!NextStaminaPrice(*hero, price)) return;
    if (hero->GetCurrency(MoneyClassify_Gold) < price) {
        notifyChargeGold("%s", __language_translate_utf8("元宝不足，是否充值？"));
        return;
    }
    NetPacket_Null packet(c_PacketBuyStamina);
    netSend(packet);
}

}  // namespace Tessarine

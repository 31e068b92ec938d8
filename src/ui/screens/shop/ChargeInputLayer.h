#pragma once
// The free-amount charge dialog: the player types an amount or picks one on
// the wheel of preset amounts, sees the gold it brings (and the first-charge
// bonus while the hero has charged nothing) and confirms the payment.

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class WheelScroll;

class ChargeInputLayer : public CommonFullScreenFuncLayer, public CTextFieldDelegate {
public:
    static constexpr int kAmountFieldTag = 25001;
    static constexpr int kWheelTag = 25002;
    static constexpr int kGoldTag = 25003;
    static constexpr int kSecondValueTag = 25004;
    static constexpr int kBonusTag = 25005;
    static constexpr int kReturnNoteTag = 25006;
    static constexpr int kFirstChargeTag = 25007;
    // Gold per yuan; the first charge gives half of it again.
    static constexpr long long kGoldPerYuan = 10;
    // The largest amount taken, so that its gold still fits the counters.
    static constexpr long long kMaxAmount = 214748364;  // INT_MAX / 10
    static const char* const kNoAmountText;             // "请输入或在下方选择充值金额"
    static const char* const kTooBigText;               // "你输入的金额太大啦！"
    static const char* const kConfirmFormat;            // "确定要充值%d元人民币吗？"
    static const char* const kConfirmCaption;           // "确  定"

    // How an amount text reads.
    enum AmountParse { kAmountOk = 0, kAmountNotNumber, kAmountTooBig };
    // Digits only (an empty text is 0); a number past kMaxAmount is too big
    // and leaves amount 0.
    static AmountParse ParseAmount(const char* text, long long& amount);

    ChargeInputLayer();
    ~ChargeInputLayer() override;

    bool initAfterCreate() override;
    // "Charge" after the base's names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Shown: listens to the hero's single values and refreshes; hidden: stops.
    void setVisible(bool visible) override;

    void btnChargeCallback(cocos2d::CCObject* sender);
    void onWheelBtnChoosedCallback(cocos2d::CCNode* node);
    void onComfirmCallBack(unsigned int mask);
    void updateAwardGold();
    void onSingleValueChanged(SingleValueClassify kind, int, int);

    void onTextTooLong() override;
    void onTextInput() override;
    void onInsertCharacter() override;

    int getChosenAmount() const { return m_nAmount; }

protected:
    // The field's text as an amount: 0 when missing, empty or showing its
    // placeholder (any case), or when it is not a number.
    long long fieldAmount(AmountParse* parse = nullptr);
    // The number on the wheel's chosen label; false when there is none.
    bool wheelAmount(long long& amount);
    void subscribeHero();
    void unsubscribeHero();

    WheelScroll* m_pWheel;
    CTextField* m_pTextField;
    int m_nAmount;
    stl::weak_ptr<QMHeroUnit> m_SubscribedHero;
};

}  // namespace Tessarine

/*
 * Runs the dialog in which a player types a yuan amount or picks one on a wheel, sees the gold it
 * yields and confirms the payment. The text field is the meeting point: a wheel choice is written
 * into it, and the gold display reads it back through the amount parser. The charge button checks
 * the same text, stores the amount and opens a message box, whose answer starts the payment with
 * the stored number. While shown, the dialog listens to the lead hero, since the first-charge
 * bonus depends on the hero's total gold.
 */
#include "ui/screens/shop/ChargeInputLayer.h"

#include <strings.h>

#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/WheelScroll.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"

namespace Tessarine {

namespace chargeinputlayer_detail {

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Subscribing and unsubscribing each build a fresh delegate, so removal relies on delegates with
// the same object and method comparing equal.
QMHeroUnit::SingleValueEvent::DelegateType Listener(ChargeInputLayer* layer) {
    return QMHeroUnit::SingleValueEvent::DelegateType(layer, &ChargeInputLayer::onSingleValueChanged);
}

void Toast(const char* text) {
    TipInfoLayer::create(__language_translate_utf8(text), 3, false);
}

IconValueCtl* ValueAt(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(root, tag));
}

// The note's layout text is data: it is used as a format only when it takes
// one integer or none.
void ShowReturnNote(cocos2d::CCNode* root) {
    cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(
        NodeUtil::getDeepChildByTag(root, ChargeInputLayer::kReturnNoteTag));
    if (!label || !label->getString() || !*label->getString()) return;
    AttributeContent& store = theAtt;
    if (!store.isGlobalDatabaseLoaded() || store.chargeReturns.empty()) return;
    const kdx_singlebyte::XString source(label->getString());
    const char* format = __language_translate_format_utf8(source.c_str());
    // With a "%d" text the first return record's value2 is filled in; a text without conversions
    // passes too, as printf-style formatting ignores the surplus argument. Anything else, such as
    // "%s", would read the integer as the wrong type, so the label keeps its text.
    if (!__language_format_conversions_match("%d", format) &&
        !__language_format_conversions_match("", format)) {
        cocos2d::CCLog("ChargeInputLayer: note text [%s] is not a number format", format);
        return;
    }
    kdx_singlebyte::XString text;
    text.Format(format, store.chargeReturns.front().value2);
    label->setString(text.c_str());
}

}  // namespace chargeinputlayer_detail

// These texts are also the keys handed to the translation functions, so editing one here changes
// the lookup. kConfirmFormat is formatted with exactly one int.
const char* const ChargeInputLayer::kNoAmountText = "请输入或在下方选择充值金额";
const char* const ChargeInputLayer::kTooBigText = "你输入的金额太大啦！";
const char* const ChargeInputLayer::kConfirmFormat = "确定要充值%d元人民币吗？";
const char* const ChargeInputLayer::kConfirmCaption = "确  定";

ChargeInputLayer::AmountParse ChargeInputLayer::ParseAmount(const char* text, long long& amount) {
    amount = 0;
    if (!text) return kAmountOk;
    long long value = 0;
    for (const char* at = text; *at; ++at) {
        if (*at < '0' || *at > '9') return kAmountNotNumber;
        value = value * 10 + (*at - '0');
        // Checked after each digit, so value cannot pass 2147483649 and a long run of digits
        // cannot overflow. "214748364" is accepted, "214748365" is too big, and in "99999999999x"
        // the size is reported before the x is reached.
        if (value > kMaxAmount) return kAmountTooBig;
    }
    amount = value;
    return kAmountOk;
}

ChargeInputLayer::ChargeInputLayer() : m_pWheel(nullptr), m_pTextField(nullptr), m_nAmount(0) {}

ChargeInputLayer::~ChargeInputLayer() {
    unsubscribeHero();
    // The field is left alone if it has been given another delegate meanwhile; otherwise it would
    // keep a pointer to this destroyed layer.
    if (m_pTextField && m_pTextField->getDelegate() == this) m_pTextField->setDelegate(nullptr);
}

bool ChargeInputLayer::initAfterCreate() {
    m_nAmount = 0;
    m_pWheel = dynamic_cast<WheelScroll*>(NodeUtil::getDeepChildByTag(this, kWheelTag));
    if (m_pWheel) {
        m_pWheel->SetChoose(0);
        m_pWheel->setListener(this, callfuncN_selector(ChargeInputLayer::onWheelBtnChoosedCallback));
    }
    m_pTextField = dynamic_cast<CTextField*>(NodeUtil::getDeepChildByTag(this, kAmountFieldTag));
    if (m_pTextField) m_pTextField->setDelegate(this);
    chargeinputlayer_detail::ShowReturnNote(this);
    subscribeHero();
    // Called by hand so that the field and the gold start from the wheel's first preset. Both
    // lookups must be done by now, because the handler ignores any node but m_pWheel and writes
    // into m_pTextField.
    onWheelBtnChoosedCallback(m_pWheel);
    int missing = 0;
    if (!m_pWheel) missing = kWheelTag;
    if (!m_pTextField) missing = kAmountFieldTag;
    if (missing)
        cocos2d::CCLog("ChargeInputLayer::initAfterCreate faild : cannot find node by tag[%d]", missing);
    return true;
}

cocos2d::SEL_MenuHandler ChargeInputLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonFullScreenFuncLayer::getMenuSelectorFunc(name))
        return handler;
    if (name && std::strcmp(name, "Charge") == 0) return menu_selector(ChargeInputLayer::btnChargeCallback);
    return nullptr;
}

void ChargeInputLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (visible) {
        subscribeHero();
        // Changes made while hidden were not heard, so the bonus may be out of date by now.
        updateAwardGold();
    } else {
        unsubscribeHero();
    }
}

void ChargeInputLayer::subscribeHero() {
    const stl::shared_ptr<QMHeroUnit> hero = chargeinputlayer_detail::LeadHero();
    if (!hero) return;
    // The lead hero may have been replaced since the last call; without this the old one would go
    // on calling the layer. The weak pointer lets the old hero die meanwhile, and then there is
    // nothing to remove.
    const stl::shared_ptr<QMHeroUnit> previous = m_SubscribedHero.lock();
    if (previous && previous.get() != hero.get())
        previous->singleValueEvent -= chargeinputlayer_detail::Listener(this);
    // The event keeps one copy of an equal subscription.
    hero->singleValueEvent += chargeinputlayer_detail::Listener(this);
    m_SubscribedHero = hero;
}

void ChargeInputLayer::unsubscribeHero() {
    if (const stl::shared_ptr<QMHeroUnit> hero = m_SubscribedHero.lock())
        hero->singleValueEvent -= chargeinputlayer_detail::Listener(this);
    m_SubscribedHero.reset();
}

long long ChargeInputLayer::fieldAmount(AmountParse* parse) {
    // The early returns below report kAmountOk with 0, so a caller that must tell an empty field
    // from a typed zero looks at the text itself, as btnChargeCallback does.
    if (parse) *parse = kAmountOk;
    const char* text = m_pTextField ? m_pTextField->getString() : nullptr;
    if (!text || !*text) return 0;
    CTTFTextField* inner = m_pTextField->getTextField();
    const char* placeholder = inner ? inner->getPlaceHolder() : nullptr;
    if (placeholder && strcasecmp(text, placeholder) == 0) return 0;
    long long amount = 0;
    const AmountParse result = ParseAmount(text, amount);
    if (parse) *parse = result;
    return amount;
}

bool ChargeInputLayer::wheelAmount(long long& amount) {
    amount = 0;
    if (!m_pWheel) return false;
    cocos2d::CCLabelProtocol* label =
        dynamic_cast<cocos2d::CCLabelProtocol*>(m_pWheel->GetUnit(m_pWheel->getChooseIndex()));
    // An empty label has to be refused here, as ParseAmount would accept it as 0.
    if (!label || !label->getString() || !*label->getString()) return false;
    return ParseAmount(label->getString(), amount) == kAmountOk;
}

void ChargeInputLayer::onWheelBtnChoosedCallback(cocos2d::CCNode* node) {
    if (!node || node != m_pWheel) return;
    long long amount = fieldAmount();
    long long preset = 0;
    // A readable preset wins over the typed amount. If the wheel's label is no number, the field
    // is rewritten with its own value, so "007" becomes "7" and unreadable text becomes "0".
    if (wheelAmount(preset)) amount = preset;
    if (m_pTextField) {
        kdx_singlebyte::XString text;
        text.Format("%d", static_cast<int>(amount));
        m_pTextField->setString(text.c_str());
    }
    updateAwardGold();
}

void ChargeInputLayer::updateAwardGold() {
    using namespace chargeinputlayer_detail;
    const long long amount = fieldAmount();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Typing 50 shows 500 gold and, while the hero's SVC_TotalGold is 0, a bonus of 250. Without a
    // hero no bonus is shown.
    const bool bonus = hero && hero->get_SingleValue(SVC_TotalGold) == 0;
    // Within kMaxAmount, so the gold fits an int.
    const long long gold = amount < 1 ? 0 : amount * kGoldPerYuan;
    if (IconValueCtl* value = ValueAt(this, kGoldTag)) value->setValue(static_cast<int>(gold));
    if (IconValueCtl* value = ValueAt(this, kSecondValueTag)) value->setValue(0);
    if (IconValueCtl* value = ValueAt(this, kBonusTag)) {
        if (bonus) value->setValue(static_cast<int>(gold / 2));
        value->setVisible(bonus);
    }
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(this, kFirstChargeTag)) node->setVisible(bonus);
}

void ChargeInputLayer::btnChargeCallback(cocos2d::CCObject*) {
    using namespace chargeinputlayer_detail;
    long long amount = 0;
    if (m_pTextField) {
        const char* text = m_pTextField->getString();
        CTTFTextField* inner = m_pTextField->getTextField();
        const char* placeholder = inner ? inner->getPlaceHolder() : nullptr;
        if (!text || !*text || (placeholder && strcasecmp(text, placeholder) == 0)) {
            Toast(kNoAmountText);
            return;
        }
        AmountParse parse = kAmountOk;
        amount = fieldAmount(&parse);
        // kAmountNotNumber gets no branch of its own: "12a" leaves amount at 0 and meets the zero
        // test below, with the same message as an empty field.
        if (parse == kAmountTooBig) {
            Toast(kTooBigText);
            return;
        }
    } else if (!wheelAmount(amount)) {
        Toast(kNoAmountText);
        return;
    }
    if (amount == 0) {
        Toast(kNoAmountText);
        return;
    }
    // Stored because the box answers later through onComfirmCallBack, which receives just a mask.
    // The cast loses nothing, since ParseAmount accepts at most 214748364.
    m_nAmount = static_cast<int>(amount);
    kdx_singlebyte::XString question;
    question.Format(__language_translate_format_utf8(kConfirmFormat), m_nAmount);
    MessageLayer* box = MessageLayer::create(question.c_str(), 3, nullptr);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8(kConfirmCaption));
    box->setMessageCallback(
        this, static_cast<MessageLayer::SEL_MessageCallback>(&ChargeInputLayer::onComfirmCallBack));
}

void ChargeInputLayer::onComfirmCallBack(unsigned int mask) {
    if (!(mask & MessageLayer::kResultFirst)) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = chargeinputlayer_detail::LeadHero();
    // The account text is a credential of the publisher: it goes to the
    // payment and nowhere else.
    if (hero && app && AppDelegate::s_pfnPaymentAuth)
        AppDelegate::s_pfnPaymentAuth(hero->get_Name().c_str(), m_nAmount, app->getPaymentText().c_str(), "",
                                      "", "");
    // Popping comes last, so no member is used after the layer has been taken off the screen.
    if (CMainGameLayer* main = app ? app->getMainGameLayer() : nullptr) main->popTopmostUI(this, false);
}

void ChargeInputLayer::onSingleValueChanged(SingleValueClassify kind, int, int) {
    // The first charge raises this value from 0, which is what takes the bonus away.
    if (kind == SVC_TotalGold) updateAwardGold();
}

void ChargeInputLayer::onTextTooLong() {
    chargeinputlayer_detail::Toast(kTooBigText);
}

void ChargeInputLayer::onTextInput() {
    updateAwardGold();
}

void ChargeInputLayer::onInsertCharacter() {
    updateAwardGold();
}

}  // namespace Tessarine

/*
 * Lets tests go through the charge screens without a real payment: the two payment entries of
 * AppDelegate point to recorders, and the VIP and charge-return tables hold small known rows.
 * SetUp saves the tables and entries before it overwrites them, and TearDown puts them back. Both
 * recorders write to the single record behind LastPayment, so a test that checks several clicks
 * resets it between them. The remaining helpers read the toast and the main layer's UI stack.
 */
#pragma once
// Shared by the charge and settings tests: the store fixture (main game
// layer, lead hero, dialogs from the sample bundle, the UI-stack pops) with
// the VIP, charge-return and first-pay tables of each test (put back
// afterwards), the shell's payment entries recorded, and the toast's text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/GlobalTables.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/shop/StoreTestSupport.h"

namespace charge_test_support {

// calls adds up until the record is reset, while amount and texts hold the latest payment only.
struct Payment {
    int calls = 0;
    int amount = 0;
    std::vector<std::string> texts;
};
// The static inside an inline function is one object for the whole program, so the recorders and
// every test file that includes this header share it.
inline Payment& LastPayment() {
    static Payment payment;
    return payment;
}
// Building a std::string from a null pointer is undefined, so a null argument is recorded as
// "(null)" and can still be compared.
inline std::string Text(const char* s) {
    return s ? s : "(null)";
}
inline void RecordPayment(const char* name, int amount, const char* account, const char* a, const char* b,
                          const char* c) {
    Payment& p = LastPayment();
    ++p.calls;
    p.amount = amount;
    p.texts = {Text(name), Text(account), Text(a), Text(b), Text(c)};
}
// Keeps three texts, where RecordPayment keeps five; the last four arguments are dropped. Code
// that reads texts by index has to know which entry was called.
inline void RecordPaymentEx(const char* name, int amount, const char* account, const char* product,
                            const char*, const char*, const char*, const char*) {
    Payment& p = LastPayment();
    ++p.calls;
    p.amount = amount;
    p.texts = {Text(name), Text(account), Text(product)};
}

class ChargeFixture : public store_test_support::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        Tessarine::AttributeContent& tables = Tessarine::theAtt;
        savedVip = tables.vipCapabilities;
        savedReturns = tables.chargeReturns;
        // SetUp does not change firstPays, but saves it all the same, so a test can fill the table
        // and rely on TearDown to restore it.
        savedFirstPays = tables.firstPays;
        // VIP 1..4 need 100, 500, 1000 and 5000 gold charged.
        const int thresholds[] = {0, 100, 500, 1000, 5000};
        tables.vipCapabilities.assign(5, Tessarine::VipCapability());
        // The row index is the VIP level, so row 0 needs no gold and there is no row after level
        // 4.
        for (size_t i = 0; i < 5; ++i) tables.vipCapabilities[i].chargeGold = thresholds[i];
        tables.chargeReturns.assign(1, Tessarine::ChargeReturnAtt());
        tables.chargeReturns[0].value1 = 100;
        tables.chargeReturns[0].value2 = 10;
        savedPayment = Tessarine::AppDelegate::s_pfnPaymentAuth;
        savedPaymentEx = Tessarine::AppDelegate::s_pfnPaymentAuthEx;
        Tessarine::AppDelegate::s_pfnPaymentAuth = &RecordPayment;
        Tessarine::AppDelegate::s_pfnPaymentAuthEx = &RecordPaymentEx;
        LastPayment() = Payment();
    }
    void TearDown() override {
        Tessarine::AppDelegate::s_pfnPaymentAuth = savedPayment;
        Tessarine::AppDelegate::s_pfnPaymentAuthEx = savedPaymentEx;
        // TearDown also runs after a SetUp that failed, when there may be no app.
        if (app) app->setChargeGoods(nullptr);
        StoreFixture::TearDown();
        Tessarine::AttributeContent& tables = Tessarine::theAtt;
        // The tables go back after the base TearDown, so the screens are taken down while the
        // test's rows are still in place.
        tables.vipCapabilities = savedVip;
        tables.chargeReturns = savedReturns;
        tables.firstPays = savedFirstPays;
    }

    // The newest toast line, or "<none>".
    static std::string toast() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        Tessarine::CTTFLabel* line = tip ? tip->getLine(0) : nullptr;
        return line && line->getString() && line->isVisible() ? line->getString() : "<none>";
    }
    // Past the toast's repeat window and its display, so the next one shows.
    void clearToast() {
        Tessarine::TipInfoLayer::closeTip();
        run(0.3f);
    }
    bool onStack(cocos2d::CCNode* node) const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }

    std::vector<Tessarine::VipCapability> savedVip;
    std::vector<Tessarine::ChargeReturnAtt> savedReturns;
    std::vector<Tessarine::FirstPayAttribute> savedFirstPays;
    void (*savedPayment)(const char*, int, const char*, const char*, const char*, const char*) = nullptr;
    void (*savedPaymentEx)(const char*, int, const char*, const char*, const char*, const char*, const char*,
                           const char*) = nullptr;
};

}  // namespace charge_test_support

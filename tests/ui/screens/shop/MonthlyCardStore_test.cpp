// The monthly card in the store: buying a card is refused with the days
// toast while the running card has too many days left, and the three card
// answers (335, 336, 337) reach the hero's subject through the receive
// dispatch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "net/NetPacket.h"
#include "subject/QMMonthlyCardSubject.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "ui/screens/shop/StorePacketHandlers.h"
#include "unit/QMHeroUnit.h"

namespace monthlycardstore_test {

using Tessarine::AuthPurchaseInterface;
using Tessarine::IAPSaleAttribute;
using Tessarine::MonthlyCardAttribute;
using Tessarine::QMMonthlyCardSubject;
using Tessarine::theAtt;

// Hands out a reference to one counter, so the plain function below can raise it and the tests can
// set it back to 0.
int& PaymentCalls() {
    static int calls = 0;
    return calls;
}
// The payment entry is a plain function pointer, which a capturing lambda cannot fill. The
// arguments are ignored because these tests only ask whether a payment started.
void CountPaymentEx(const char*, int, const char*, const char*, const char*, const char*, const char*,
                    const char*) {
    ++PaymentCalls();
}

// Every product gets the same title and amount, so the id alone separates a card ("vip.month30")
// from other goods ("gold60").
IAPSaleAttribute Product(const char* id) {
    IAPSaleAttribute product;
    product.productId = id;
    product.title = "月卡";
    product.amount = 30;
    return product;
}

// The first card row allows a new card from 25 days left; the hero holds
// the subject.
class MonthlyCardStore : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        savedCards = theAtt.monthlyCards;
        MonthlyCardAttribute row;
        // The last field, 25, is the day limit that the refusal toast repeats.
        ASSERT_TRUE(row.Serialize("30&300&100&25"));
        theAtt.monthlyCards = {row};
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        // Without the registered handlers the card answers would not get from the receive dispatch
        // to the hero.
        Tessarine::RegisterStorePacketHandlers();
        savedPaymentEx = Tessarine::AppDelegate::s_pfnPaymentAuthEx;
        Tessarine::AppDelegate::s_pfnPaymentAuthEx = &CountPaymentEx;
        PaymentCalls() = 0;
        card = stl::shared_ptr<QMMonthlyCardSubject>::make();
        ASSERT_TRUE(hero->AddSubject(card));
        // The subject is added to the hero and also stored in this field. The card answers depend
        // on the field: the last test clears it alone, and they are ignored.
        hero->monthlyCardSubject = card;
        // Collects the code of each event in order, so a test can check which events came and that
        // there were no others.
        card->event += KDX::Delegate<void(QMMonthlyCardSubject*, int)>(
            [this](QMMonthlyCardSubject*, int code) { codes.push_back(code); });
        Tessarine::TipInfoLayer::purgeData();
    }
    void TearDown() override {
        Tessarine::AppDelegate::s_pfnPaymentAuthEx = savedPaymentEx;
        // Both references to the subject are dropped while the hero still exists. The card table
        // is put back last, after the main layer is gone.
        if (hero) hero->monthlyCardSubject.reset();
        card.reset();
        OwnMainLayerFixture::TearDown();
        theAtt.monthlyCards = savedCards;
    }

    std::vector<MonthlyCardAttribute> savedCards;
    void (*savedPaymentEx)(const char*, int, const char*, const char*, const char*, const char*, const char*,
                           const char*) = nullptr;
    stl::shared_ptr<QMMonthlyCardSubject> card;
    std::vector<int> codes;
};

// The limit itself still allows a purchase: 25 days left passes, while 26 is refused with both
// numbers in the toast. The gold60 row has 400 days left and is bought anyway, because the rule
// applies to cards only.
TEST_F(MonthlyCardStore, CardIsBoughtOnlyNearTheEndOfTheRunningOne) {
    struct Case {
        const char* what;
        const char* product;
        int daysLeft;
        bool bought;
        std::string toast;
    };
    const Case cases[] = {
        {"no card running", "vip.month30", 0, true, ""},
        {"at the day limit", "vip.month30", 25, true, ""},
        {"too many days left", "vip.month30", 26, false,
         "当前已购买月卡，还有26天到期，可以提前25天再次购买"},
        {"not a card: no test", "gold60", 400, true, ""},
    };
    for (const Case& c : cases) {
        // The counter is set back for each case, so the expected 1 or 0 is that of this purchase
        // alone.
        PaymentCalls() = 0;
        card->CanGetNum = c.daysLeft;
        AuthPurchaseInterface list;
        list.products = {Product(c.product)};
        EXPECT_EQ(c.bought, list.buyGoods(0)) << c.what;
        EXPECT_EQ(c.bought ? 1 : 0, PaymentCalls()) << c.what;
        EXPECT_EQ(c.toast, test_support::TakeToast()) << c.what;
    }
}

// Without a row there is no limit to compare with, and the card is refused even at 0 days left,
// which would pass under any row with a limit of 0 or more. The toast then shows 0 for both
// numbers.
TEST_F(MonthlyCardStore, EmptyCardTableAllowsNoCard) {
    theAtt.monthlyCards.clear();
    card->CanGetNum = 0;
    AuthPurchaseInterface list;
    list.products = {Product("vip.month30")};
    EXPECT_FALSE(list.buyGoods(0));
    EXPECT_EQ(0, PaymentCalls());
    EXPECT_EQ("当前已购买月卡，还有0天到期，可以提前0天再次购买", test_support::TakeToast());
}

// Sends the three answers in the order 336, 337, 335, which raise the codes 0, 1 and 2. Answer 337
// carries the new number of days and not an increase: 12 becomes 42, not 54.
TEST_F(MonthlyCardStore, CardAnswersUpdateTheSubjectWithTheirCodes) {
    Tessarine::NetPacket_IntInt all(336);
    all.n1 = 12;
    all.n2 = 1;
    test_support::ReceiveGamePacket(*app, all);
    EXPECT_EQ(12, card->CanGetNum);
    EXPECT_EQ(1, card->Geted);

    Tessarine::NetPacket_Int added(337);
    added.n1 = 42;
    test_support::ReceiveGamePacket(*app, added);
    EXPECT_EQ(42, card->CanGetNum);

    Tessarine::NetPacket_IntInt gold(335);
    gold.n1 = 41;
    gold.n2 = 1;
    test_support::ReceiveGamePacket(*app, gold);
    EXPECT_EQ(41, card->CanGetNum);
    EXPECT_EQ(1, card->Geted);

    EXPECT_EQ((std::vector<int>{0, 1, 2}), codes);
    // The answers are only taken in; none of them makes the client send a frame.
    EXPECT_TRUE(takeFrames().empty());
}

// The fixture's own pointer keeps the subject alive, so the test can see that its days stay at 0
// and that no event was raised.
TEST_F(MonthlyCardStore, CardAnswersWithoutTheSubjectAreIgnored) {
    hero->monthlyCardSubject.reset();
    Tessarine::NetPacket_IntInt all(336);
    all.n1 = 12;
    test_support::ReceiveGamePacket(*app, all);
    EXPECT_EQ(0, card->CanGetNum);
    EXPECT_TRUE(codes.empty());
}

}  // namespace monthlycardstore_test

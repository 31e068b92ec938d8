// The store object: the local IPv4 address over a given interface list, the
// transaction observer finishing what the queue reports, and the purchase
// list built from a product answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCNode.h"
#include "platform/AppStore.h"
#include "platform/PlatformSettings.h"
#include "platform/PlatformStandInSupport.h"

namespace appstore_test {

using platform_standin_support::FakeInterfaces;
using platform_standin_support::LogCapture;
using platform_standin_support::TypicalInterfaces;
using Tessarine::AppStore;
using Tessarine::NetInterfaceEntry;
using Tessarine::NetInterfaceList;
using Tessarine::PlatformSettings;

// One row of the address table: a list of interfaces, the setting in force, and the text
// getIPAddress must give, either a dotted address or the literal "error".
struct AddressCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    NetInterfaceList list;
    const char* setting;  // IPInterface; null: unset
    // False makes the interface list fail to read; the answer is then "error" even over a list
    // that would otherwise give 192.168.1.7.
    bool readable;
    const char* expected;
};

class AppStoreIPAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AppStoreIPAddress, OfTheChosenInterface) {
    const AddressCase& c = GetParam();
    FakeInterfaces interfaces(c.list, c.readable);
    // A null setting is not written at all, which leaves the choice to the default rule: the first
    // IPv4 entry that is not loopback.
    if (c.setting) PlatformSettings::Set(PlatformSettings::kIPInterface, c.setting);
    EXPECT_EQ(AppStore::getIPAddress(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppStoreIPAddress,
    ::testing::Values(
        AddressCase{"FirstNonLoopback", TypicalInterfaces(), nullptr, true, "192.168.1.7"},
        AddressCase{"Named", TypicalInterfaces(), "wlan0", true, "10.0.0.5"},
        AddressCase{"NamedLoopback", TypicalInterfaces(), "lo", true, "127.0.0.1"},
        AddressCase{"NamedWithoutAddress", TypicalInterfaces(), "en1", true, "error"},
        AddressCase{"LastOfTheName",
                    {NetInterfaceEntry::IPv4("en1", 10, 0, 0, 1), NetInterfaceEntry::IPv4("eth0", 10, 0, 0, 2),
                     NetInterfaceEntry::IPv4("en1", 172, 16, 5, 255)},
                    "en1", true, "172.16.5.255"},
        AddressCase{"OnlyLoopback", {NetInterfaceEntry::IPv4("lo", 127, 0, 0, 1, true)}, nullptr, true, "error"},
        AddressCase{"OnlyLinkAddresses", {NetInterfaceEntry::Link("eth0", {1, 2, 3, 4, 5, 6})}, nullptr, true,
                    "error"},
        AddressCase{"Empty", {}, nullptr, true, "error"},
        AddressCase{"Unreadable", TypicalInterfaces(), nullptr, false, "error"}),
    [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST(AppStoreIPAddressSystem, TheMachinesListGivesAnAddressOrError) {
    FakeInterfaces reset({});
    // An empty source takes the place of the fake list, so the call reads the machine's own
    // interfaces. The result differs between machines, hence checks that hold for an address and
    // for "error" alike.
    Tessarine::NetInterfaces::SetSource(Tessarine::NetInterfaceSource());
    const std::string address = AppStore::getIPAddress();
    EXPECT_FALSE(address.empty());
    EXPECT_NE(address, "127.0.0.1") << "loopback is never chosen by default";
}

// ---- transactions ----

class AppStoreObserver : public ::testing::Test {
protected:
    void SetUp() override {
        store = AppStore::defaultStore();
        // The store is one instance shared by the tests, so what an earlier test left in it has to
        // go before the handler is set.
        store->reset();
        // The handler captures this and must not be called once the fixture is gone.
        store->setVerifyHandler(KDX::Delegate<void(const char*, const char*)>(
            [this](const char* id, const char* receipt) { verified.emplace_back(id, receipt); }));
    }
    void TearDown() override {
        store->reset();
        // Popping the pool releases the nodes the test got from create(). The store is reset
        // first, while a layer it was given is still alive.
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
    }
    // The state is a plain int, so a test can pass a value outside the known states.
    static AppStore::Transaction Make(int state, const char* id, const std::string& receipt = "") {
        AppStore::Transaction t;
        t.state = state;
        t.identifier = id;
        t.receipt.assign(receipt.begin(), receipt.end());
        return t;
    }

    AppStore* store = nullptr;
    // Transaction id and encoded receipt of each handler call, in call order, copied into strings
    // because the handler gets bare pointers.
    std::vector<std::pair<std::string, std::string>> verified;
};

TEST_F(AppStoreObserver, OneInstanceObservingAfterLoad) {
    EXPECT_EQ(AppStore::defaultStore(), store);
    EXPECT_FALSE(store->isObserving());
    store->loadStore();
    EXPECT_TRUE(store->isObserving());
}

TEST_F(AppStoreObserver, FinishesWhatTheQueueReports) {
    // Purchasing (t0) and the unknown state 7 (t4) are left unfinished; the other three finish in
    // queue order. The restored t3 is finished too, but only the purchased t1 reaches the verify
    // handler.
    store->paymentQueueUpdatedTransactions({Make(AppStore::kTransactionPurchasing, "t0"),
                                            Make(AppStore::kTransactionPurchased, "t1", "receipt"),
                                            Make(AppStore::kTransactionFailed, "t2"),
                                            Make(AppStore::kTransactionRestored, "t3"), Make(7, "t4")});
    EXPECT_EQ(store->finishedTransactions(), (std::vector<std::string>{"t1", "t2", "t3"}));
    ASSERT_EQ(verified.size(), 1u);
    EXPECT_EQ(verified[0].first, "t1");
    // Seven bytes are two groups of three and one byte over, hence twelve characters ending in two
    // padding signs.
    EXPECT_EQ(verified[0].second, "cmVjZWlwdA==");  // Base64 of "receipt"
}

TEST_F(AppStoreObserver, AnswerRemovesTheWaitingLayer) {
    cocos2d::CCNode* parent = cocos2d::CCNode::create();
    parent->retain();
    cocos2d::CCNode* waiting = cocos2d::CCNode::create();
    // Without a parent to begin with, the null check on getParent below would pass even if nothing
    // had been removed.
    parent->addChild(waiting);
    // Has to be in place before the request, since the failure is logged during that call.
    LogCapture log;
    // The stand-in store answers the request with a failure at once.
    store->requestProductData(waiting);
    EXPECT_EQ(store->requestedProducts(),
              (std::vector<std::string>{"pallwick.gold120", "pallwick.gold700", "pallwick.gold1300",
                                        "pallwick.gold2700", "pallwick.gold5500"}));
    EXPECT_EQ(waiting->getParent(), nullptr);
    EXPECT_EQ(store->waitingLayer(), nullptr);
    EXPECT_TRUE(log.contains("product request failed"));
    parent->release();
}

TEST_F(AppStoreObserver, PurchaseWithoutPaymentsRemovesTheGivenLayer) {
    cocos2d::CCNode* parent = cocos2d::CCNode::create();
    parent->retain();
    cocos2d::CCNode* waiting = cocos2d::CCNode::create();
    parent->addChild(waiting);
    // Payments are not allowed: the given layer goes and nothing is queued.
    EXPECT_FALSE(store->makePurchase("pallwick.gold120", 1, nullptr, waiting));
    // The removed layer can still be read here: the autorelease pool holds its reference until
    // TearDown.
    EXPECT_EQ(waiting->getParent(), nullptr);
    parent->release();
}

// ---- the purchase list ----

TEST(AppStoreSaleList, TitlesDescriptionsIconsAndPriceOrder) {
    // Given out of price order (30, 6, 198.994, 68), so the list must come back as elements 1, 0,
    // 3, 2.
    std::vector<AppStore::Product> products(4);
    // Text after the "@" is the key for the icon lookup and is cut from the description shown.
    products[0] = {"pallwick.gold700", "700 gold", "A bag@{11111111-2222-3333-4444-555555555555}", 30.0, "$"};
    // An "@" in first place has no text before it and does not split: the description stays whole
    // and the default icon is used.
    products[1] = {"pallwick.gold120", "120 gold", "@starts with at", 6.0, "$"};
    // Nothing follows this "@": it is still cut off, and the default icon stands in.
    products[2] = {"pallwick.gold5500", "5500 gold", "A chest@", 198.994, "$"};
    products[3] = {"pallwick.gold1300", "1300 gold", "No item", 68.0, "\xC2\xA5"};
    // An empty answer means no icon is known for that key.
    const auto icon = [](const std::string& guid) {
        return guid == "{11111111-2222-3333-4444-555555555555}" ? std::string("ui/icon/bag.png") : std::string();
    };
    const std::vector<AppStore::SaleEntry> list = AppStore::BuildSaleList(products, icon);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].productId, "pallwick.gold120");
    EXPECT_EQ(list[0].description, "@starts with at");
    EXPECT_EQ(list[0].icon, AppStore::kDefaultGoldIcon);
    EXPECT_EQ(list[0].priceHundredths, 600);
    EXPECT_EQ(list[0].priceText, "$6.00");
    EXPECT_EQ(list[1].productId, "pallwick.gold700");
    EXPECT_EQ(list[1].description, "A bag");
    EXPECT_EQ(list[1].icon, "ui/icon/bag.png");
    EXPECT_EQ(list[1].title, "700 gold");
    EXPECT_EQ(list[2].productId, "pallwick.gold1300");
    // The literal is split because a hex escape takes in every hex digit after it: joined, the 68
    // would be read as part of \xA5.
    EXPECT_EQ(list[2].priceText, "\xC2\xA5" "68.00");
    EXPECT_EQ(list[3].description, "A chest");
    EXPECT_EQ(list[3].icon, AppStore::kDefaultGoldIcon);
    EXPECT_EQ(list[3].priceHundredths, 19899) << "truncated, not rounded";
}

}  // namespace appstore_test

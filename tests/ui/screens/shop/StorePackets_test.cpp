// The purchase lists (platform-store products, the server's money products
// and an NPC shop's goods) and the store and payment packets through the
// application's receive entry onto the main game layer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "net/NetDispatch.h"
#include "net/packets/StorePackets.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/PopulaceAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "ui/screens/shop/StorePacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"
#include "unit/QMWallet.h"

namespace storepackets_test {

using Tessarine::AuthPurchaseInterface;
using Tessarine::CCBuyFromStore;
using Tessarine::IAPSaleAttribute;
using Tessarine::InAppPurchaseInterface;
using Tessarine::ItemSaleAttribute;

// Every argument of the last payment call, and how many there were.
struct Payment {
    int calls = 0;
    // The texts in call order with the amount left out. How many there are depends on which of the
    // two recorders ran.
    std::vector<std::string> texts;
    int amount = 0;
};
// The payment hooks are plain function pointers and cannot carry a fixture, so the record is
// static. It is shared by all the tests here and has to be cleared before each use.
Payment& LastPayment() {
    static Payment payment;
    return payment;
}
// Building a std::string from a null pointer is undefined, so null gets a visible text of its own.
std::string Text(const char* s) { return s ? s : "(null)"; }
// Takes the place of the longer payment hook. The texts land as name 0, account 1, product 2,
// server 3, token 4, extra 5 and title 6, and the tests read them by these positions.
void RecordPaymentEx(const char* name, int amount, const char* account, const char* product, const char* server,
                     const char* token, const char* extra, const char* title) {
    Payment& p = LastPayment();
    ++p.calls;
    p.amount = amount;
    p.texts = {Text(name), Text(account), Text(product), Text(server), Text(token), Text(extra), Text(title)};
}
// Takes the place of the shorter hook and writes to the same record, so a call through either one
// raises the same count.
void RecordPayment(const char* name, int amount, const char* account, const char* order1, const char* order2,
                   const char* order3) {
    Payment& p = LastPayment();
    ++p.calls;
    p.amount = amount;
    p.texts = {Text(name), Text(account), Text(order1), Text(order2), Text(order3)};
}

// The title is made from the id, so gold60 becomes 商品gold60. A test can tell from it that title
// and id were not mixed up.
IAPSaleAttribute Product(const char* id, int amount, int order) {
    IAPSaleAttribute product;
    product.productId = id;
    product.title = std::string("商品").append(id).c_str();
    product.amount = amount;
    product.order = order;
    product.extra = "ext";
    return product;
}

// Item 30 stacks to 20 in the bag; item 31 is what the exchange row asks for.
std::string ItemTable() {
    return "<Table>"
           "<item ID=\"30\" Guid=\"1A000030-0000-0000-0000-000000000030\" Name=\"回春丹\" Wallet=\"1\" "
           "MaxStack=\"20\" SellPrice=\"10\"/>"
           "<item ID=\"31\" Guid=\"1A000031-0000-0000-0000-000000000031\" Name=\"兑换券\" Wallet=\"1\" "
           "MaxStack=\"20\"/>"
           "</Table>";
}

// Runs the store packets against a real hero and main layer, with a small item table and both
// payment hooks replaced. Whatever SetUp changes outside the fixture has to be put back by
// TearDown.
class StorePackets : public main_layer_test_support::OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The table is swapped before the main layer is entered, so what is built there already
        // sees these two items.
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        Tessarine::RegisterStorePacketHandlers();
        // The hooks are static members shared by the whole program, so the old values are kept for
        // TearDown.
        savedPayment = Tessarine::AppDelegate::s_pfnPaymentAuth;
        savedPaymentEx = Tessarine::AppDelegate::s_pfnPaymentAuthEx;
        Tessarine::AppDelegate::s_pfnPaymentAuth = &RecordPayment;
        Tessarine::AppDelegate::s_pfnPaymentAuthEx = &RecordPaymentEx;
        // Clears what an earlier test left in the shared record.
        LastPayment() = Payment();
        hero->GetWallet(Tessarine::Wallet_1)->ResizeSlot(4, Tessarine::WalletSynch_Silent);
    }
    void TearDown() override {
        Tessarine::AppDelegate::s_pfnPaymentAuth = savedPayment;
        Tessarine::AppDelegate::s_pfnPaymentAuthEx = savedPaymentEx;
        // The director can still be null when SetUp stopped early. Boxes hang on the running
        // scene, and getChildByTag finds one at a time, hence the loop until none is left.
        if (cocos2d::CCScene* running = director ? director->getRunningScene() : nullptr)
            while (cocos2d::CCNode* box = running->getChildByTag(Tessarine::MessageLayer::kBoxTag))
                box->removeFromParentAndCleanup(true);
        OwnMainLayerFixture::TearDown();
        // The item table goes back only after the main layer is torn down, since objects there may
        // still refer to its rows.
        items.reset();
    }

    // Goes through the application's own receive entry, so the registered handlers are tested
    // along with the models.
    void receive(Tessarine::NetPacket& packet) { test_support::ReceiveGamePacket(*app, packet); }

    // A shop function at position `position` of its NPC with one row per
    // price: copper rows of item 30, and an exchange row paid with item 31.
    static Tessarine::PopulaceFunction_Shop_Effector Shop(int position, Tessarine::WalletClassify wallet) {
        Tessarine::PopulaceFunction_Shop_Effector shop;
        shop.Title = "杂货铺";
        shop.Index = position;
        shop.Wallet = wallet;
        kdx_singlebyte::XmlParse rows;
        // The tests address the rows by position. Row 0 sells one piece for 50, row 1 two for 90,
        // and row 2 five for 3 of the other money kind. Row 3 costs no money but two pieces of
        // item 31.
        const std::string xml =
            "<Effector>"
            "<Items Item=\"1A000030-0000-0000-0000-000000000030\" NItem=\"1\" MoneyT=\"0\" Money=\"50\"/>"
            "<Items Item=\"1A000030-0000-0000-0000-000000000030\" NItem=\"2\" MoneyT=\"0\" Money=\"90\"/>"
            "<Items Item=\"1A000030-0000-0000-0000-000000000030\" NItem=\"5\" MoneyT=\"1\" Money=\"3\"/>"
            "<Items Item=\"1A000030-0000-0000-0000-000000000030\" NItem=\"1\" MoneyT=\"0\" Money=\"0\" "
            "Swap=\"1A000031-0000-0000-0000-000000000031\" NSwap=\"2\"/>"
            "</Effector>";
        // An ASSERT returns without a value and so cannot be used in a function that returns the
        // shop.
        EXPECT_NE(nullptr, rows.Parse(xml.c_str(), static_cast<unsigned long>(xml.size())));
        shop.Sales.SerializeXml(rows, 1);
        return shop;
    }

    // Holds the table swap for the length of a test. Resetting it ends the swap.
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    void (*savedPayment)(const char*, int, const char*, const char*, const char*, const char*) = nullptr;
    void (*savedPaymentEx)(const char*, int, const char*, const char*, const char*, const char*, const char*,
                           const char*) = nullptr;
};

TEST_F(StorePackets, PlatformStoreListOnlyAnswers) {
    InAppPurchaseInterface list;
    list.products = {Product("a", 100, 0), Product("b", 600, 0)};
    EXPECT_EQ(std::string("付费商店"), list.getTitle().c_str());
    EXPECT_EQ(2ul, list.getCount());
    IAPSaleAttribute got;
    ASSERT_TRUE(list.getGoods(0, got));
    EXPECT_EQ(std::string("a"), got.productId.c_str());
    // Index 2 equals the count and is the first one out of range.
    EXPECT_FALSE(list.getGoods(2, got));
    ItemSaleAttribute row;
    // The type of the second argument picks the overload. This list holds only platform products
    // and refuses to fill an item row.
    EXPECT_FALSE(list.getGoods(0, row));
    // Success means only that the index is valid: the checks below show that neither a packet nor
    // a payment follows.
    EXPECT_TRUE(list.buyGoods(1));
    EXPECT_FALSE(list.buyGoods(2));
    EXPECT_EQ(Tessarine::Wallet_1, list.getWallet());
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(0, LastPayment().calls);
}

TEST_F(StorePackets, ServerProductPaysThroughThePublisher) {
    app->setPaymentToken("user-7");
    AuthPurchaseInterface list;
    list.products = {Product("gold60", 6, 1)};
    ASSERT_TRUE(list.buyGoods(0));
    ASSERT_EQ(1, LastPayment().calls);
    EXPECT_EQ(6, LastPayment().amount);
    const std::vector<std::string>& t = LastPayment().texts;
    EXPECT_EQ(hero->get_Name().c_str(), t[0]);
    EXPECT_EQ(app->getPaymentText().c_str(), t[1]);
    EXPECT_EQ("gold60", t[2]);
    // The server number is passed on as decimal text.
    EXPECT_EQ(std::to_string(app->getServerNumber()), t[3]);
    EXPECT_EQ("user-7", t[4]);
    EXPECT_EQ("ext", t[5]);
    EXPECT_EQ("商品gold60", t[6]);

    EXPECT_FALSE(list.buyGoods(1));
    // The payment carries the hero's name, so without a hero it must be refused before the hook is
    // called.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_FALSE(list.buyGoods(0));
    // With the hero back, the next refusal can come only from the missing hook.
    app->setLeadHero(hero);
    // Without a payment service nothing starts, and the list says so.
    Tessarine::AppDelegate::s_pfnPaymentAuthEx = nullptr;
    EXPECT_FALSE(list.buyGoods(0));
    // Still the one call from the start, so none of the three refusals reached the payment hook.
    EXPECT_EQ(1, LastPayment().calls);
}

// Without the hero's monthly card nothing can say whether a new card may be
// bought: the card is refused silently.
TEST_F(StorePackets, MonthlyCardWithoutItsSubjectIsRefused) {
    AuthPurchaseInterface list;
    // An ordinary product such as gold60 pays under the same conditions, so the refusal is
    // particular to this card.
    list.products = {Product("vip.month30", 30, 1)};
    EXPECT_FALSE(list.buyGoods(0));
    EXPECT_EQ(0, LastPayment().calls);
    EXPECT_EQ("", test_support::TakeToast());
}

TEST_F(StorePackets, NpcShopListsItsRowsAndMapsItsWallet) {
    EXPECT_EQ(nullptr, CCBuyFromStore::create(nullptr, 7));
    // Shop wallets 0 to 3 are all shown as Wallet_1, while 4 and 5 keep their own.
    const struct {
        Tessarine::WalletClassify shop;
        Tessarine::WalletClassify shown;
    } wallets[] = {{Tessarine::Wallet_0, Tessarine::Wallet_1}, {Tessarine::Wallet_1, Tessarine::Wallet_1},
                   {Tessarine::Wallet_2, Tessarine::Wallet_1}, {Tessarine::Wallet_3, Tessarine::Wallet_1},
                   {Tessarine::Wallet_4, Tessarine::Wallet_4}, {Tessarine::Wallet_5, Tessarine::Wallet_5}};
    for (const auto& w : wallets) {
        Tessarine::PopulaceFunction_Shop_Effector shop = Shop(0, w.shop);
        CCBuyFromStore* list = CCBuyFromStore::create(&shop, 7);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(w.shown, list->getWallet()) << w.shop;
    }
    Tessarine::PopulaceFunction_Shop_Effector shop = Shop(0, Tessarine::Wallet_0);
    CCBuyFromStore* list = CCBuyFromStore::create(&shop, 7);
    EXPECT_EQ(std::string("杂货铺"), list->getTitle().c_str());
    EXPECT_EQ(4ul, list->getCount());
    ItemSaleAttribute row;
    ASSERT_TRUE(list->getGoods(1, row));
    EXPECT_EQ(2, row.NItem);
    EXPECT_EQ(90, row.Money);
    EXPECT_FALSE(list->getGoods(4, row));
    // The reverse of the platform list: this one fills item rows and refuses to fill a product.
    IAPSaleAttribute product;
    EXPECT_FALSE(list->getGoods(0, product));
}

TEST_F(StorePackets, NpcShopPurchaseSendsNpcPositionAndIndex) {
    // Enough of both money kinds for row 2, so the first purchase cannot fail for lack of funds.
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 1000, false, false, false, false);
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 10, false, false, false, false);
    Tessarine::PopulaceFunction_Shop_Effector shop = Shop(1, Tessarine::Wallet_0);
    CCBuyFromStore* list = CCBuyFromStore::create(&shop, 4242);
    // Drops the frames sent so far, so that the count of one below belongs to the purchase.
    takeFrames();
    ASSERT_TRUE(list->buyGoods(2));
    const std::vector<std::vector<unsigned char>> sent = takeFrames();
    ASSERT_EQ(1u, sent.size());
    // The second number packs two values: the shop's position in the low 16 bits and the row in
    // the high ones. Position 1 and row 2 give 1 + 131072 = 131073.
    EXPECT_EQ(test_support::IntIntPacketFrame(83, 4242, 1 | (2 << 16)), sent[0]);

    // Refusals send nothing: out of range, too little money, missing
    // exchange items, no hero.
    EXPECT_FALSE(list->buyGoods(4));
    // 10 is less than the 50 that row 0 costs. Row 3 needs no money but fails because the hero was
    // given none of item 31.
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 10, false, false, false, false);
    EXPECT_FALSE(list->buyGoods(0));
    EXPECT_FALSE(list->buyGoods(3));
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    // Row 2 was bought above, so only the missing hero can refuse it now.
    EXPECT_FALSE(list->buyGoods(2));
    app->setLeadHero(hero);
    // One check covers all the refusals, since no frames were taken in between.
    EXPECT_TRUE(takeFrames().empty());
}

// The first packet fills the list, and a later one must not change it. This also checks how the
// packet's fields map to the product's.
TEST_F(StorePackets, MoneyProductsComeFromTheFirstGoodsInfoOnly) {
    Tessarine::NetPacket_AuthGoodsInfo first(380);
    Tessarine::AuthGoodsNetDefine plain;
    plain.title = "小袋元宝";
    plain.description = "60元宝";
    plain.productId = "gold60";
    plain.price = 6;
    plain.sortKey = 2;
    // The offer is sent second but has the smaller sort key, 1 against 2, so it must come first in
    // the list.
    Tessarine::AuthGoodsNetDefine offer = plain;
    offer.productId = "gold300";
    offer.sortKey = 1;
    offer.mark = 1;
    offer.offerFlag = 1;
    offer.offerGoodsNumber = 12;
    offer.offerText = "首充双倍";
    first.entries = {plain, offer};
    receive(first);
    AuthPurchaseInterface* goods = app->getChargeGoods();
    ASSERT_NE(nullptr, goods);
    ASSERT_EQ(2ul, goods->getCount());
    IAPSaleAttribute got;
    ASSERT_TRUE(goods->getGoods(0, got));
    EXPECT_EQ(std::string("gold300"), got.productId.c_str());
    EXPECT_EQ(1, got.mark);
    // offerFlag arrives as boughtCheck, offerGoodsNumber as goodsId and offerText as
    // firstBuyDescription. A product without an offer keeps zeros in the first two.
    EXPECT_EQ(1, got.boughtCheck);
    EXPECT_EQ(12, got.goodsId);
    EXPECT_EQ(std::string("首充双倍"), got.firstBuyDescription.c_str());
    ASSERT_TRUE(goods->getGoods(1, got));
    EXPECT_EQ(0, got.boughtCheck);
    EXPECT_EQ(0, got.goodsId);
    EXPECT_EQ(6, got.amount);

    Tessarine::NetPacket_AuthGoodsInfo second(380);
    second.entries = {plain};
    receive(second);
    // The list object itself must stay the same, so a pointer taken earlier remains usable, and it
    // still has both entries although the second packet brought one.
    EXPECT_EQ(goods, app->getChargeGoods());
    EXPECT_EQ(2ul, app->getChargeGoods()->getCount());
}

TEST_F(StorePackets, PaymentOrderPaysWholeUnits) {
    // The packet counts in hundredths and the hook in whole units, with the rest cut off: 1999 /
    // 100 gives 19. Zero and negative amounts start no payment.
    const struct {
        int amount;
        int calls;
        int paid;
    } cases[] = {{1999, 1, 19}, {100, 1, 1}, {0, 0, 0}, {-5, 0, 0}};
    for (const auto& c : cases) {
        // Without this reset the calls of the earlier cases would add up.
        LastPayment() = Payment();
        Tessarine::NetPacket_PaymentOrderId order(13);
        order.amount = c.amount;
        order.orderText1 = "o1";
        order.orderText2 = "o2";
        order.orderText3 = "o3";
        receive(order);
        EXPECT_EQ(c.calls, LastPayment().calls) << c.amount;
        if (c.calls) {
            EXPECT_EQ(c.paid, LastPayment().amount);
            // Five texts mean the shorter hook was used, with the three order texts passed on in
            // their order.
            EXPECT_EQ((std::vector<std::string>{hero->get_Name().c_str(), app->getPaymentText().c_str(), "o1", "o2",
                                                "o3"}),
                      LastPayment().texts);
        }
    }
}

TEST_F(StorePackets, PurchaseNoticeShowsOnlyAMessage) {
    cocos2d::CCScene* running = director->getRunningScene();
    // With both texts empty there is nothing to say, so no box may open.
    Tessarine::NetPacket_IntStringString empty(14);
    receive(empty);
    EXPECT_EQ(nullptr, running->getChildByTag(Tessarine::MessageLayer::kBoxTag));
    Tessarine::NetPacket_IntStringString notice(14);
    // Only the second text is set, and that alone is enough for a message. TearDown removes the
    // box.
    notice.str2 = "购买成功";
    receive(notice);
    EXPECT_NE(nullptr, running->getChildByTag(Tessarine::MessageLayer::kBoxTag));
}

TEST_F(StorePackets, ChargeRecordMarksTheGoodsBought) {
    Tessarine::NetPacket_IntString record(338);
    record.n1 = 12;
    record.str1 = "nimbo";
    receive(record);
    // The same record is sent twice on purpose. The goods number may be kept only once under the
    // name in str1.
    receive(record);
    ASSERT_EQ(1u, hero->chargeRecords.count("nimbo"));
    EXPECT_EQ(1u, hero->chargeRecords["nimbo"].size());
    EXPECT_EQ(1u, hero->chargeRecords["nimbo"].count(12));
}

TEST_F(StorePackets, StoreAnswersReachTheModels) {
    Tessarine::QMStore* store = app->getStore();
    Tessarine::QMVIPStore* vip = app->getVIPStore();
    ASSERT_NE(nullptr, store);
    ASSERT_NE(nullptr, vip);
    // Resets the versions held by the store, so the versions announced below count as new and make
    // it ask for the whole store.
    store->ReSetStoreVersion();
    takeFrames();

    Tessarine::NetPacket_Store_Version version(374);
    version.storeVersionA = 1;
    version.storeVersionB = 2;
    receive(version);
    Tessarine::NetPacket_StoreAll request(377);
    std::vector<std::vector<unsigned char>> sent = takeFrames();
    ASSERT_FALSE(sent.empty());
    // Only the last frame is compared, which leaves room for other frames before the request.
    EXPECT_EQ(test_support::PacketFrame(request), sent.back());

    Tessarine::NetPacket_StoreAll all(377);
    all.goodsVersionC = 4;
    Tessarine::StoreGoodsNetDefine goods;
    goods.goodsId = 9;
    goods.price = 50;
    all.goods[9] = goods;
    receive(all);
    // The version that came with the goods becomes the held one.
    EXPECT_EQ(4u, store->heldVersion1);
    ASSERT_NE(nullptr, store->GetGoodsInfo(9));
    EXPECT_EQ(50u, store->GetGoodsInfo(9)->price);

    std::vector<unsigned> bought;
    // Kept in a variable because the same delegate is needed to take it off again. It writes to a
    // local through a reference, so it must be removed before the test ends.
    KDX::Delegate<void(unsigned, unsigned, unsigned, unsigned)> onBuy(
        [&](unsigned a, unsigned b, unsigned c, unsigned d) { bought = {a, b, c, d}; });
    store->buyEvent += onBuy;
    Tessarine::NetPacket_StoreBuy answer(378);
    // The four values all differ, so arguments passed in the wrong order cannot go unnoticed.
    answer.goodsId = 9;
    answer.result = 1;
    answer.count1 = 3;
    answer.count2 = 4;
    receive(answer);
    store->buyEvent -= onBuy;
    // Goods id, count 1, count 2, then the result.
    EXPECT_EQ((std::vector<unsigned>{9, 3, 4, 1}), bought);

    std::vector<unsigned> gift;
    // The gift store has its own event with two arguments, the bag first and then the result. The
    // delegate follows the same rule as the one above and is removed before its local goes away.
    KDX::Delegate<void(unsigned, unsigned)> onGift([&](unsigned bag, unsigned result) { gift = {bag, result}; });
    vip->buyEvent += onGift;
    Tessarine::NetPacket_VIPStore_Buy bag(379);
    bag.bagId = 5;
    bag.result = 2;
    receive(bag);
    vip->buyEvent -= onGift;
    EXPECT_EQ((std::vector<unsigned>{5, 2}), gift);
}

}  // namespace storepackets_test

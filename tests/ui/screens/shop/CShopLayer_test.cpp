// The NPC shop built from the sample bundle: an NPC's goods and their
// purchase (83), the guide pointing at a goods cell, a platform-store list,
// the buy-back tab over a wallet with gaps (69, wallet 2, operation 4), the
// tabs' wallet subscription, missing parts, and a picture.

#include "ui/screens/shop/CShopLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/CsvTables.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "ui/screens/shop/NpcShopTestSupport.h"

namespace shoplayer_test {

using main_layer_test_support::mainLogged;
using npc_shop_test_support::Bytes;
using npc_shop_test_support::UseGoodsFrame;
using Tessarine::CShopLayer;
using Tessarine::ItemIconCtlForSell;

template <bool Offscreen>
class ShopTestBase : public npc_shop_test_support::ShopFixture<Offscreen> {
protected:
    typedef npc_shop_test_support::ShopFixture<Offscreen> Base;

    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        this->app->setBagMode(1);
        shop.CreateInstance();
        shop->Title = "杂货铺";
        shop->Index = 1;
        shop->Wallet = Tessarine::Wallet_2;
        addRow(10, 1, Tessarine::MoneyClassify_Copper, 120);
        addRow(11, 5, Tessarine::MoneyClassify_Gold, 30);
        addRow(12, 1, Tessarine::MoneyClassify_Copper, 800);
    }

    void addRow(unsigned id, int count, Tessarine::MoneyClassify kind, int money) {
        Tessarine::ItemSaleAttribute row;
        row.pItemAtt = Tessarine::theAtt.m_ItemAttribute.FindAttribute(id);
        ASSERT_NE(nullptr, row.pItemAtt);
        row.Item = row.pItemAtt->Guid;
        row.NItem = count;
        row.MoneyT = kind;
        row.Money = money;
        shop->Sales.Items.push_back(row);
    }

    CShopLayer* open(const std::string& path = Base::bundleFile(CShopLayer::kLayoutPath)) {
        dialog = this->template build<CShopLayer>(path);
        return dialog;
    }
    ItemIconCtlForSell* cell(unsigned long i) { return dialog->getCell(i); }
    unsigned cellCount() { return dialog->getPageScroll()->getUnitCounts(); }
    // The sale button of cell i pressed.
    void press(unsigned long i) {
        ItemIconCtlForSell* c = cell(i);
        ASSERT_NE(nullptr, c);
        ASSERT_NE(nullptr, c->saleButton);
        c->saleButton->activate();
    }
    Tessarine::CTabControlButton* tabs() {
        return dynamic_cast<Tessarine::CTabControlButton*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, CShopLayer::kTabTag));
    }
    stl::shared_ptr<Tessarine::QMWallet> buyBack() { return this->hero->GetWallet(Tessarine::Wallet_2); }

    REF<Tessarine::PopulaceFunction_Shop_Effector> shop;
    CShopLayer* dialog = nullptr;
};

typedef ShopTestBase<false> ShopTest;

TEST_F(ShopTest, BuildsOnTheBuyTabWithoutAList) {
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(dialog->getTab(), CShopLayer::kTabBuy);
    EXPECT_EQ(dialog->getList(), nullptr);
    EXPECT_EQ(dialog->getBuyBackWallet().get(), buyBack().get());
    EXPECT_EQ(cellCount(), 0u);
    EXPECT_NE(dialog->getMenuSelectorFunc("btnClose"), nullptr);
    EXPECT_NE(dialog->getMenuSelectorFunc("TabBuyCallBack"), nullptr);
    EXPECT_NE(dialog->getMenuSelectorFunc("TabBuyBackCallBack"), nullptr);
    EXPECT_EQ(dialog->getMenuSelectorFunc("UpdateCallback"), nullptr);
    // Nothing listens to the buy-back wallet before its tab is chosen.
    EXPECT_TRUE(buyBack()->changeEvent.empty());
    EXPECT_FALSE(mainLogged("CShopLayer"));

    // A list set and then none: the grid empties, the title stays.
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 5));
    EXPECT_EQ(cellCount(), 3u);
    dialog->setShopAtt(nullptr);
    EXPECT_EQ(cellCount(), 0u);
    EXPECT_EQ(this->labelText(Tessarine::NodeUtil::getDeepChildByTag(dialog, CShopLayer::kTitleTag)), "杂货铺");
}

TEST_F(ShopTest, WithoutTheGridTheShopIsNotBuilt) {
    const std::string path = editedLayout(bundleFile(CShopLayer::kLayoutPath), {{"t=\"11110\"", "t=\"19110\""}},
                                          "nogrid.xml");
    EXPECT_EQ(nullptr, open(path));
    EXPECT_TRUE(mainLogged("CShopLayer::initAfterCreate faild : cannot find node by tag[11110]"));
}

TEST_F(ShopTest, TheNpcsGoodsShowAndBuyByTheirIndex) {
    setMoney(Tessarine::MoneyClassify_Copper, 1000);
    setMoney(Tessarine::MoneyClassify_Gold, 100);
    ASSERT_NE(nullptr, open());
    Tessarine::CCBuyFromStore* list = Tessarine::CCBuyFromStore::create(shop.get(), 777);
    list->retain();
    const unsigned held = list->retainCount();
    dialog->setShopAtt(list);
    EXPECT_EQ(list->retainCount(), held + 1) << "the shop holds its list";
    EXPECT_EQ(this->labelText(Tessarine::NodeUtil::getDeepChildByTag(dialog, CShopLayer::kTitleTag)), "杂货铺");

    ASSERT_EQ(cellCount(), 3u);
    const struct {
        const char* name;
        const char* price;
    } shown[] = {{"货物10", "120"}, {"货物11", "30"}, {"货物12", "800"}};
    for (unsigned long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nameOf(cell(i)), shown[i].name);
        EXPECT_EQ(priceOf(cell(i)), shown[i].price);
        EXPECT_EQ(captionOf(cell(i)), "购买");
        EXPECT_EQ(cell(i)->saleButton->getTag(), static_cast<int>(i));
    }
    // The goods' popup opens beside the shop, in its parent.
    EXPECT_EQ(dynamic_cast<Tessarine::ItemIconCtl*>(
                  Tessarine::NodeUtil::getDeepChildByTag(cell(0), ItemIconCtlForSell::kIconTag))
                  ->getDescLayerParent(),
              mainLayer);
    takeFrames();

    // Goods 2 of the NPC's second function (position 1).
    press(2);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{test_support::IntIntPacketFrame(83, 777, 1 | (2 << 16))});
    // Too little copper: the hero's own prompt, nothing sent.
    setMoney(Tessarine::MoneyClassify_Copper, 100);
    press(0);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_NE(nullptr, box());

    // Another list releases this one.
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 8));
    EXPECT_EQ(list->retainCount(), held);
    list->release();
}

TEST_F(ShopTest, GuideStepPointsAtTheCellOfItsItem) {
    Tessarine::LeadInfoAttribute step;
    step.id = 31;
    step.value5 = 2;
    step.text4 = "点这里购买";
    step.guid = Tessarine::theAtt.m_ItemAttribute.FindAttribute(11)->Guid;
    Tessarine::theAtt.leadInfos.push_back(step);
    ASSERT_NE(nullptr, open());
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 5));
    Tessarine::CLeadInfoLayer* guide = Tessarine::CLeadInfoLayer::Ref(nullptr, false);
    ASSERT_NE(nullptr, guide);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_EQ(guide->getShownStep(), 31u);

    // Hiding the shop closes it; a list without the item shows none.
    dialog->setVisible(false);
    EXPECT_FALSE(guide->isVisible());
    dialog->setVisible(true);
    shop->Sales.Items.erase(shop->Sales.Items.begin() + 1);
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 5));
    EXPECT_EQ(cellCount(), 2u);
    EXPECT_FALSE(guide->isVisible());
}

TEST_F(ShopTest, PlatformStoreProductsShowTitleAndPriceText) {
    ASSERT_NE(nullptr, open());
    Tessarine::InAppPurchaseInterface* list = new Tessarine::InAppPurchaseInterface();
    list->autorelease();
    const char* titles[] = {"60元宝", "300元宝"};
    const char* prices[] = {"¥6.00", "¥30.00"};
    for (int i = 0; i < 2; ++i) {
        Tessarine::IAPSaleAttribute product;
        product.icon = "ui/image/icon/value_gold.png";
        product.title = titles[i];
        product.priceText = prices[i];
        product.productId = "gold";
        list->products.push_back(product);
    }
    dialog->setShopAtt(list);
    EXPECT_EQ(this->labelText(Tessarine::NodeUtil::getDeepChildByTag(dialog, CShopLayer::kTitleTag)), "付费商店");
    ASSERT_EQ(cellCount(), 2u);
    for (unsigned long i = 0; i < 2; ++i) {
        EXPECT_EQ(nameOf(cell(i)), titles[i]);
        EXPECT_EQ(priceOf(cell(i)), prices[i]);
        EXPECT_EQ(captionOf(cell(i)), "购买");
    }
    // The platform store pays by itself: nothing goes to the game server.
    takeFrames();
    press(1);
    EXPECT_TRUE(takeFrames().empty());
}

// The newest goods (last slots) come first, and each cell buys its own slot
// back whatever gaps the wallet has.
TEST_F(ShopTest, BuyBackCellsKeepTheirSlots) {
    const struct Case {
        const char* name;
        std::vector<unsigned long> slots;  // occupied, in wallet order
        unsigned long pressed;
        unsigned long sent;
    } cases[] = {
        {"packed", {0, 1, 2}, 0, 2},
        {"packed_last_cell", {0, 1, 2}, 2, 0},
        {"gaps", {1, 3, 4}, 1, 3},
        {"gaps_oldest", {1, 3, 4}, 2, 1},
    };
    setMoney(Tessarine::MoneyClassify_Copper, 100000);
    hero->equipUnitIndex = 2;
    ASSERT_NE(nullptr, open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buyBack()->DelAllItem(Tessarine::WalletSynch_Silent);
        wallet(Tessarine::Wallet_2, 6);
        unsigned id = 10;
        for (unsigned long slot : c.slots) put(Tessarine::Wallet_2, slot, id++);
        dialog->btnTabBuybackCallback(nullptr);
        ASSERT_EQ(cellCount(), c.slots.size());
        for (size_t k = 0; k < c.slots.size(); ++k) {
            const unsigned long slot = c.slots[c.slots.size() - 1 - k];
            EXPECT_EQ(dialog->getBuyBackSlots()[k], slot);
            EXPECT_EQ(nameOf(cell(k)), std::string((*buyBack())[slot]->item->Name.c_str()));
            EXPECT_EQ(captionOf(cell(k)), "回购");
        }
        takeFrames();
        press(c.pressed);
        EXPECT_EQ(takeFrames(), std::vector<Bytes>{UseGoodsFrame(2, 2, 4, static_cast<unsigned>(c.sent))});
    }
}

TEST_F(ShopTest, BuyBackPriceIsTheStackAtTheSellPriceAndNeedsTheCopper) {
    ASSERT_NE(nullptr, open());
    wallet(Tessarine::Wallet_2, 4);
    put(Tessarine::Wallet_2, 0, 11, 6);  // 6 x 7
    put(Tessarine::Wallet_2, 2, 10, 9);  // does not stack: 1 x 5
    dialog->btnTabBuybackCallback(nullptr);
    ASSERT_EQ(cellCount(), 2u);
    EXPECT_EQ(priceOf(cell(0)), "5");
    EXPECT_EQ(priceOf(cell(1)), "42");
    takeFrames();

    // 41 copper for 42: nothing sent and nothing said.
    setMoney(Tessarine::MoneyClassify_Copper, 41);
    press(1);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(test_support::TakeToast(), "");
    setMoney(Tessarine::MoneyClassify_Copper, 42);
    press(1);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{UseGoodsFrame(0, 2, 4, 0)});

    // A cell whose slot has emptied since the fill buys nothing; so does a
    // cell past the list.
    buyBack()->SwapItem(0, stl::shared_ptr<Tessarine::QMGoods>(), Tessarine::WalletSynch_Silent);
    press(1);
    EXPECT_TRUE(takeFrames().empty());
    cell(0)->saleButton->setTag(5);
    press(0);
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(ShopTest, OnlyTheBuyBackTabListensToItsWallet) {
    ASSERT_NE(nullptr, open());
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 5));
    wallet(Tessarine::Wallet_2, 4);
    // On the buy tab a change of the buy-back wallet leaves the goods.
    buyBack()->PlaceItem(1, Tessarine::QMGoods::make(12), Tessarine::WalletSynch_Notify);
    EXPECT_EQ(cellCount(), 3u);
    EXPECT_EQ(nameOf(cell(0)), "货物10");

    // The tab bar's buy-back tab subscribes and refills.
    ASSERT_NE(nullptr, tabs());
    tabs()->activateBtn(1, true);
    EXPECT_EQ(dialog->getTab(), CShopLayer::kTabBuyBack);
    EXPECT_FALSE(buyBack()->changeEvent.empty());
    ASSERT_EQ(cellCount(), 1u);
    EXPECT_EQ(nameOf(cell(0)), "货物12");
    buyBack()->PlaceItem(3, Tessarine::QMGoods::make(13), Tessarine::WalletSynch_Notify);
    ASSERT_EQ(cellCount(), 2u);
    EXPECT_EQ(nameOf(cell(0)), "货物13");
    // Only slot changes refill.
    buyBack()->SwapItem(0, Tessarine::QMGoods::make(14), Tessarine::WalletSynch_Silent);
    buyBack()->changeEvent(buyBack().get(), Tessarine::WalletEvent_SlotCount, 4);
    EXPECT_EQ(cellCount(), 2u);
    buyBack()->changeEvent(buyBack().get(), Tessarine::WalletEvent_Slots, -1);
    EXPECT_EQ(cellCount(), 3u);

    // A new list keeps the buy-back tab.
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 6));
    EXPECT_EQ(dialog->getTab(), CShopLayer::kTabBuyBack);
    EXPECT_EQ(cellCount(), 3u);
    EXPECT_EQ(captionOf(cell(0)), "回购");

    // Back to buying: unsubscribed, the goods again.
    tabs()->activateBtn(0, true);
    EXPECT_EQ(dialog->getTab(), CShopLayer::kTabBuy);
    EXPECT_TRUE(buyBack()->changeEvent.empty());
    EXPECT_EQ(cellCount(), 3u);
    EXPECT_EQ(nameOf(cell(0)), "货物10");

    // Gone while listening: the wallet forgets the shop.
    tabs()->activateBtn(1, true);
    dialog->removeFromParentAndCleanup(true);
    built.clear();
    dialog = nullptr;
    // The pools let go of it over the next frames.
    frame(0.0f);
    frame(0.0f);
    EXPECT_TRUE(buyBack()->changeEvent.empty());
    buyBack()->PlaceItem(2, Tessarine::QMGoods::make(10), Tessarine::WalletSynch_Notify);
}

// ---- a picture ----

typedef ShopTestBase<true> ShopRender;

TEST_F(ShopRender, TheNpcShopBesideTheBag) {
    for (int i = 0; i < 3; ++i) addRow(13 + i % 2, 1 + i, Tessarine::MoneyClassify_Copper, 50 * (i + 1));
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(dialog, 0, false);
    dialog->setShopAtt(Tessarine::CCBuyFromStore::create(shop.get(), 5));
    ASSERT_EQ(cellCount(), 6u);
    ASSERT_NO_FATAL_FAILURE(picture("ShopRender", "npc_shop"));
    // The right half stays free for the bag.
    EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(1000, 360),
                                                                  renderer.pixelAtPoint(1250, 700), 6));

    wallet(Tessarine::Wallet_2, 5);
    put(Tessarine::Wallet_2, 1, 11, 3);
    put(Tessarine::Wallet_2, 4, 12);
    tabs()->activateBtn(1, true);
    ASSERT_NO_FATAL_FAILURE(picture("ShopRender", "buy_back"));
}

}  // namespace shoplayer_test

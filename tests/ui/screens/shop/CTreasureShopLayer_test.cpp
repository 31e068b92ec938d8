// The treasure shop built from the sample bundle: the list request (70) on
// creation, on showing and at the end of the count-down, the goods with gaps
// and bought marks and their purchase (69, wallet 3, operation 5), the page
// kept over a refill, the gold refresh (71) with its reminder, the refresh
// button by VIP level, missing parts, and a picture.

#include "ui/screens/shop/CTreasureShopLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/GlobalTables.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/shop/NpcShopTestSupport.h"

namespace treasureshoplayer_test {

using main_layer_test_support::mainLogged;
using npc_shop_test_support::Bytes;
using npc_shop_test_support::NullFrame;
using npc_shop_test_support::UseGoodsFrame;
using Tessarine::CTreasureShopLayer;
using Tessarine::ItemIconCtlForSell;
using Tessarine::MessageLayer;

// Shared set-up of the treasure tests. The flag goes on to ShopFixture: TreasureTest passes false
// for the logic tests and TreasureRender true for the picture. The VIP rows live in the global
// theAtt, so they are saved, replaced and put back around each test. As the base depends on the
// template argument, its members are reached here through this->, while the tests themselves use
// the plain names.
template <bool Offscreen>
class TreasureTestBase : public npc_shop_test_support::ShopFixture<Offscreen> {
protected:
    typedef npc_shop_test_support::ShopFixture<Offscreen> Base;

    // The base comes first because the app and the hero are used right after it. A fatal assertion
    // inside Base::SetUp only returns from that function, so the check stops this one from going
    // on with a missing app or hero.
    void SetUp() override {
        Base::SetUp();
        if (::testing::Test::HasFatalFailure()) return;
        this->app->setBagMode(2);
        savedVip = Tessarine::theAtt.vipCapabilities;
        // The refresh opens at VIP 1 and 3 (the last row).
        Tessarine::theAtt.vipCapabilities.assign(4, Tessarine::VipCapability());
        // Only bit 4 opens the refresh: 4 | 1 = 5 contains it, 8 does not, 4 does. The bits 1 and
        // 8 are there to show that other flags do not count.
        Tessarine::theAtt.vipCapabilities[1].flags = 4 | 1;
        Tessarine::theAtt.vipCapabilities[2].flags = 8;
        Tessarine::theAtt.vipCapabilities[3].flags = 4;
        // An hour left, so that a test opening the shop gets no list request among its frames
        // unless it sets the time to 0 itself.
        this->hero->treasureWalletSecs = 3600;
        this->wallet(Tessarine::Wallet_3, 8);
    }
    // The test's VIP rows stay in place while the base tears down, and the saved ones return only
    // after it.
    void TearDown() override {
        Base::TearDown();
        Tessarine::theAtt.vipCapabilities = savedVip;
    }

    // Builds from the bundle's layout, or from an edited copy when a test passes its path. The
    // result is null when the layer refuses to build. The word template is required since build is
    // a member template of a dependent base.
    CTreasureShopLayer* open(const std::string& path = Base::bundleFile(CTreasureShopLayer::kLayoutPath)) {
        dialog = this->template build<CTreasureShopLayer>(path);
        return dialog;
    }
    stl::shared_ptr<Tessarine::QMWallet> treasure() { return this->hero->GetWallet(Tessarine::Wallet_3); }
    // Puts goods into a slot and then writes price, currency and bought mark onto them. These
    // writes come after the placing, so call it before open(), or follow it with UpdateAllItems()
    // as the refill test does.
    stl::shared_ptr<Tessarine::QMGoods> offer(unsigned long slot, unsigned id, Tessarine::MoneyClassify kind,
                                              unsigned money, bool bought = false) {
        stl::shared_ptr<Tessarine::QMGoods> goods = this->put(Tessarine::Wallet_3, slot, id);
        if (goods) {
            goods->moneyKind = kind;
            goods->money = money;
            goods->inBuy = bought;
        }
        return goods;
    }
    ItemIconCtlForSell* cell(unsigned long i) { return dialog->getCell(i); }
    unsigned cellCount() { return dialog->getPageScroll()->getUnitCounts(); }
    // Calls the buy callback directly with the button as sender instead of activating the button.
    // This way a disabled button can be pressed too, which the test of goods already bought relies
    // on.
    void press(unsigned long i) {
        ASSERT_NE(nullptr, cell(i));
        ASSERT_NE(nullptr, cell(i)->saleButton);
        dialog->btnBuyCallback(cell(i)->saleButton);
    }
    cocos2d::CCNode* refreshButton() {
        return Tessarine::NodeUtil::getDeepChildByTag(dialog, CTreasureShopLayer::kRefreshButtonTag);
    }
    // The text of the label with tag 1 inside the count-down control, in the form "01:00:00".
    std::string countDown() {
        return this->labelText(Tessarine::NodeUtil::getDeepChildByTag(dialog->getTimeCount(), 1));
    }
    // Goes through ModifySingleValue rather than writing a field, so that an open shop listening
    // to the hero's value event updates its refresh button.
    void setVip(unsigned level) { this->hero->ModifySingleValue(Tessarine::SVC_Vip, level, false, true); }
    std::string profile(const char* key) {
        return this->app->getProfile().FindAttribValueEx(key).c_str();
    }

    std::vector<Tessarine::VipCapability> savedVip;
    // Not owned. It still points at the old layer after a removal, so call open() again before
    // using it.
    CTreasureShopLayer* dialog = nullptr;
};

typedef TreasureTestBase<false> TreasureTest;

const Bytes kAskList = test_support::IntPacketFrame(70, 0);

// Follows the count-down through its states. takeFrames() hands out the frames gathered so far and
// empties the list, so each comparison sees only what was sent since the one before.
TEST_F(TreasureTest, AsksForTheListWhenItsTimeIsUp) {
    // Time left: no request, on creation or on showing.
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(countDown(), "01:00:00");
    dialog->setVisible(true);
    EXPECT_TRUE(takeFrames().empty());
    dialog->removeFromParentAndCleanup(true);
    built.clear();

    // None left: asked on creation and again at each showing.
    hero->treasureWalletSecs = 0;
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(countDown(), "00:00:00");
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{kAskList});
    dialog->setVisible(false);
    EXPECT_TRUE(takeFrames().empty());
    dialog->setVisible(true);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{kAskList});
    // The shop is already visible here: each call with true counts as a showing, not just the
    // change from hidden to visible.
    dialog->setVisible(true);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{kAskList});

    // The server's seconds restart the count-down.
    hero->treasureWalletSecs = 90;
    // Writing the hero's seconds alone does not move the label; updateSecs() takes them over. 90
    // seconds read as 00:01:30.
    dialog->updateSecs();
    EXPECT_EQ(countDown(), "00:01:30");
    dialog->setVisible(true);
    EXPECT_TRUE(takeFrames().empty());

    // Running out while shown asks again; while hidden it waits for the showing.
    hero->treasureWalletSecs = 2;
    dialog->updateSecs();
    // Three seconds run past the two that are left. The single frame expected below shows that the
    // request goes out once at zero and is not repeated while the clock stands there.
    run(3.0f);
    EXPECT_EQ(countDown(), "00:00:00");
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{kAskList});
    // Starts the two seconds again, this time to run out behind a hidden shop. The request is held
    // back until setVisible(true) and then sent once.
    dialog->updateSecs();
    dialog->setVisible(false);
    run(3.0f);
    EXPECT_TRUE(takeFrames().empty());
    dialog->setVisible(true);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{kAskList});
}

// Slots 0, 2 and 5 are filled and 1, 3 and 4 stay empty. The cells run from the highest slot down
// without holes, so cells 0, 1 and 2 stand for slots 5, 2 and 0.
TEST_F(TreasureTest, GoodsShowTheirPriceAndBoughtOnesAreDisabled) {
    setMoney(Tessarine::MoneyClassify_Gold, 100);
    setMoney(Tessarine::MoneyClassify_Copper, 1000);
    offer(0, 10, Tessarine::MoneyClassify_Gold, 20);
    offer(2, 12, Tessarine::MoneyClassify_Copper, 300, true);
    offer(5, 13, Tessarine::MoneyClassify_Gold, 15);
    // Comes back as the first value of the purchase frames below, UseGoodsFrame(1, 3, 5, slot).
    hero->equipUnitIndex = 1;
    ASSERT_NE(nullptr, open());
    ASSERT_EQ(cellCount(), 3u);
    const struct {
        unsigned long slot;
        const char* name;
        const char* price;
        const char* caption;
        bool enabled;
    } shown[] = {{5, "货物13", "15", "购买", true},
                 {2, "货物12", "300", "已购买", false},
                 {0, "货物10", "20", "购买", true}};
    for (unsigned long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog->getCellSlots()[i], shown[i].slot);
        EXPECT_EQ(nameOf(cell(i)), shown[i].name);
        EXPECT_EQ(priceOf(cell(i)), shown[i].price);
        EXPECT_EQ(captionOf(cell(i)), shown[i].caption);
        EXPECT_EQ(cell(i)->saleButton->isEnabled(), shown[i].enabled);
    }
    // Drops whatever the opening sent, so that the next comparison holds the purchase alone.
    takeFrames();

    // Cell 2 holds slot 0 of the wallet with gaps.
    cell(2)->saleButton->activate();
    // The last value is the wallet slot, not the cell: cell 2 sends 0, and cell 0 below sends 5.
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{UseGoodsFrame(1, 3, 5, 0)});
    press(0);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{UseGoodsFrame(1, 3, 5, 5)});

    // Bought already: refused by the hero's test.
    press(1);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(test_support::TakeToast(), "不可重复购买");
    // Too little gold: nothing sent.
    setMoney(Tessarine::MoneyClassify_Gold, 14);
    press(0);
    EXPECT_TRUE(takeFrames().empty());
    // Clears any box the refused purchase left on the screen before the next step.
    removeBoxes();

    // A cell whose slot has emptied since the fill buys nothing.
    setMoney(Tessarine::MoneyClassify_Gold, 100);
    // Silent, so the grid is not refilled and cell 2 still stands for slot 0. The purchase
    // therefore has to look at the slot again when pressed.
    treasure()->SwapItem(0, stl::shared_ptr<Tessarine::QMGoods>(), Tessarine::WalletSynch_Silent);
    press(2);
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(TreasureTest, TheServersNewGoodsRefillOnTheSamePage) {
    // The fixture's eight slots are too few for the ten goods and the later one in slot 11.
    treasure()->ResizeSlot(12, Tessarine::WalletSynch_Silent);
    for (unsigned long slot = 0; slot < 10; ++slot) offer(slot, 10 + slot % 5, Tessarine::MoneyClassify_Gold, 5);
    ASSERT_NE(nullptr, open());
    ASSERT_EQ(cellCount(), 10u);
    Tessarine::CommonPageScroll* scroll = dialog->getPageScroll();
    // Ten cells on two pages, so there is a second page to stay on.
    ASSERT_EQ(scroll->getPageCount(), 2u);
    scroll->setChoosedPageIndex(1, false, true);

    // Notify makes the wallet raise its event, and the shop refills from it. Slot 10 is still
    // empty and is skipped, so slot 11 becomes the first cell and the count goes from 10 to 11.
    treasure()->PlaceItem(11, Tessarine::QMGoods::make(14), Tessarine::WalletSynch_Notify);
    EXPECT_EQ(cellCount(), 11u);
    EXPECT_EQ(scroll->getChoosedPageIndex(), 1u);
    EXPECT_EQ(dialog->getCellSlots().front(), 11u);

    // Down to one page: its last page.
    treasure()->DelAllItem(Tessarine::WalletSynch_Silent);
    offer(3, 12, Tessarine::MoneyClassify_Copper, 9);
    treasure()->UpdateAllItems();
    EXPECT_EQ(cellCount(), 1u);
    // Page 1 no longer exists with one cell, so the chosen page falls back to the last one there
    // is, page 0.
    EXPECT_EQ(scroll->getChoosedPageIndex(), 0u);

    // Gone: the wallet and the hero forget the shop.
    dialog->removeFromParentAndCleanup(true);
    built.clear();
    // The pools let go of it over the next frames.
    frame(0.0f);
    frame(0.0f);
    EXPECT_TRUE(treasure()->changeEvent.empty());
    EXPECT_TRUE(hero->singleValueEvent.empty());
}

// Takes the reminder box through its three answers: second button, first button, and first button
// with the reminder switched off. The gold stays at 100 during this, as no server answer takes any
// away.
TEST_F(TreasureTest, RefreshAsksUntilTheReminderIsTurnedOff) {
    setMoney(Tessarine::MoneyClassify_Gold, 100);
    ASSERT_NE(nullptr, open());
    takeFrames();

    // Asked; the second button does nothing.
    dialog->btnUpdateCallback(nullptr);
    ASSERT_NE(nullptr, box());
    EXPECT_EQ(boxText(MessageLayer::kTagContent), "刷新鬼市商品需花费");
    EXPECT_EQ(boxText(MessageLayer::kTagButton1), "刷 新");
    Tessarine::IconValueCtl* price = dynamic_cast<Tessarine::IconValueCtl*>(box()->findPart(MessageLayer::kTagValue));
    ASSERT_NE(nullptr, price);
    EXPECT_EQ(price->valueClassify, Tessarine::ValueIconShow_Gold);
    EXPECT_EQ(labelText(price->valueLabel), "30");
    // Closing with the second result only removes the box and sends no refresh.
    box()->onCloseMessageBox(MessageLayer::kResultSecond);
    EXPECT_EQ(nullptr, box());
    EXPECT_TRUE(takeFrames().empty());

    // Confirmed: the refresh goes out, still asking next time.
    dialog->btnUpdateCallback(nullptr);
    ASSERT_NE(nullptr, box());
    box()->onCloseMessageBox(MessageLayer::kResultFirst);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{NullFrame(71)});
    EXPECT_EQ(profile(CTreasureShopLayer::kAffirmValueKey), "");

    // Confirmed with the reminder off: both values stored, the next refresh at once.
    dialog->btnUpdateCallback(nullptr);
    ASSERT_NE(nullptr, box());
    // The result is a set of bits: the button pressed, combined with the switch. Both are needed
    // here, as the button sends the refresh and the switch stores the reminder setting.
    box()->onCloseMessageBox(MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff);
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{NullFrame(71)});
    // The keys are written out instead of using the constant, so a changed key, under which a
    // stored choice would no longer be found, fails here.
    EXPECT_EQ(profile("Affirm/TreasureRefreshShop/Value"), "1");
    EXPECT_EQ(profile("Affirm/TreasureRefreshShop/Name"), "刷新鬼市");
    dialog->btnUpdateCallback(nullptr);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(takeFrames(), std::vector<Bytes>{NullFrame(71)});

    // Still 30 gold each time: 29 brings the charge prompt instead.
    setMoney(Tessarine::MoneyClassify_Gold, 29);
    dialog->btnUpdateCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    ASSERT_NE(nullptr, box());
    EXPECT_EQ(boxText(MessageLayer::kTagContent), "元宝不足");
    EXPECT_EQ(boxText(MessageLayer::kTagButton1), "充 值");
}

TEST_F(TreasureTest, RefreshButtonFollowsTheVipRow) {
    // Set before the shop exists, so the first check covers the state given while building and not
    // one brought by an event.
    setVip(1);
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, refreshButton());
    EXPECT_TRUE(refreshButton()->isVisible()) << "set when built";
    // The table has rows 0 to 3, so level 9 uses row 3. 0x80000000 would be negative as a signed
    // int and must also end at the last row instead of indexing before the table. Going back to
    // level 2 shows that the button can be hidden again.
    const struct {
        unsigned level;
        bool shown;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {9, true}, {0x80000000u, true}, {2, false}};
    for (const auto& c : cases) {
        setVip(c.level);
        EXPECT_EQ(refreshButton()->isVisible(), c.shown) << c.level;
    }
    // Past the table the last row decides, also when it closes the refresh.
    Tessarine::theAtt.vipCapabilities[3].flags = 0;
    // Changing the row raises no event, so the level has to change, from 2 to 9, before the button
    // is judged again.
    setVip(9);
    EXPECT_FALSE(refreshButton()->isVisible());
}

// Each case renames one required tag in a copy of the layout. The layer must then refuse to build
// and log the tag it missed.
TEST_F(TreasureTest, WithoutTheGridOrTheCountDownTheShopIsNotBuilt) {
    const struct {
        const char* from;
        const char* to;
        const char* logged;
    } cases[] = {{"t=\"12505\"", "t=\"19505\"", "cannot find node by tag[12505]"},
                 {"t=\"12502\"", "t=\"19502\"", "cannot find node by tag[12502]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const std::string path =
            editedLayout(bundleFile(CTreasureShopLayer::kLayoutPath), {{c.from, c.to}}, "notreasure.xml");
        EXPECT_EQ(nullptr, open(path));
        EXPECT_TRUE(mainLogged(std::string("CTreasureShopLayer::initAfterCreate faild : ") + c.logged));
    }
    // The refused shops must not leave a listener behind on the wallet, which outlives them.
    EXPECT_TRUE(treasure()->changeEvent.empty());
}

// ---- a picture ----

typedef TreasureTestBase<true> TreasureRender;

// Slots 2, 5 and 7 stay empty and one item is already bought, so the picture shows closed-up gaps
// and a disabled button. VIP 3 makes the refresh button visible, and the time reads 2 h 15 min 42
// s.
TEST_F(TreasureRender, TheTreasureShopBesideTheBag) {
    setVip(3);
    hero->treasureWalletSecs = 2 * 3600 + 15 * 60 + 42;
    offer(0, 10, Tessarine::MoneyClassify_Gold, 20);
    offer(1, 11, Tessarine::MoneyClassify_Copper, 1500, true);
    offer(3, 12, Tessarine::MoneyClassify_Gold, 88);
    offer(4, 13, Tessarine::MoneyClassify_Copper, 640);
    offer(6, 14, Tessarine::MoneyClassify_Gold, 120);
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(dialog, 0, false);
    ASSERT_NO_FATAL_FAILURE(picture("TreasureRender", "treasure_shop"));
    // Both points lie in the right half. Nearly equal colours, within 6, mean that the shop covers
    // neither of them and the bag's place stays free.
    EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(1000, 360),
                                                                  renderer.pixelAtPoint(1250, 700), 6));
}

}  // namespace treasureshoplayer_test

// The charge screen built from the sample bundle: the products as cells with
// the first-buy description until the charge record arrives, the marks, the
// click that always tells the player to wait, the VIP progress at a middle
// and at the top level, and the close button.

#include "ui/screens/shop/ChargeMainLayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "net/packets/StorePackets.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "ui/screens/shop/CVIPLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "ui/screens/shop/StorePacketHandlers.h"
#include "ui/screens/shop/ChargeTestSupport.h"
#include "unit/QMHeroUnit.h"
#include "support/TouchTestSupport.h"

namespace chargemainlayer_test {

using charge_test_support::ChargeFixture;
using charge_test_support::LastPayment;
using Tessarine::ChargeMainLayer;
using Tessarine::IAPSaleAttribute;

const char* const kLayout = "ui/config/ui_config_chargemain.xml";

// The title and the price both come from amount, the title at ten times its number: 6 gives "60元宝"
// and "￥6", 30 gives "300元宝" and "￥30". The two descriptions are the same for every product, so
// which of them a cell shows depends on boughtCheck and the hero's charge records alone.
IAPSaleAttribute Product(const char* id, int goodsId, int boughtCheck, int mark, int amount) {
    IAPSaleAttribute product;
    product.productId = id;
    product.goodsId = goodsId;
    product.boughtCheck = boughtCheck;
    product.mark = mark;
    product.amount = amount;
    product.title = (std::to_string(amount * 10) + "元宝").c_str();
    product.description = "常规赠送";
    product.firstBuyDescription = "首充双倍";
    product.priceText = ("￥" + std::to_string(amount)).c_str();
    product.icon = "ui/image/function/charge/gold_2.png";
    return product;
}

// Opens the charge screen over three products that each stand for one case: gold6 (goods 7) has
// the bought check, gold30 (goods 8) has mark 1 and month25 (goods 9) has neither. The tests refer
// to them by position, 0 to 2, so a change in their order changes what the tests mean.
class ChargeMainTest : public ChargeFixture {
protected:
    void SetUp() override {
        ChargeFixture::SetUp();
        Tessarine::AuthPurchaseInterface* goods = new Tessarine::AuthPurchaseInterface();
        goods->products = {Product("gold6", 7, 1, 0, 6), Product("gold30", 8, 0, 1, 30),
                           Product("month25", 9, 0, 0, 25)};
        // The goods must be with the app before OnOpenChargeMain runs, because that call fills the
        // grid from them. The test gives up its own reference only after handing the object over;
        // released earlier, the object would be gone before the app had it.
        app->setChargeGoods(goods);
        goods->release();
        dialog = build<ChargeMainLayer>(kLayout);
        // A null dialog ends SetUp here, before the lines below use it, and gtest then skips the
        // test body.
        ASSERT_NE(nullptr, dialog);
        mainLayer->pushUI(dialog, Tessarine::CMainGameLayer::kWideMask, false);
        dialog->setVisible(true);
        dialog->OnOpenChargeMain();
        run(0.5f);
    }
    // Looks the cell up in the grid on every call. OnOpenChargeMain rebuilds the grid, so a cell
    // pointer kept from before such a call must not be used after it.
    cocos2d::CCNode* cell(unsigned int i) const { return dialog->getGoodsGrid()->getUnit(i); }

    ChargeMainLayer* dialog = nullptr;
};

// Follows one cell through the life of a first purchase. Cell 0 starts with the first-buy text
// because its product has the bought check and the hero has no record. It keeps that text while
// the records do not match, and changes to the usual text once goods 7 is recorded under "nimbo".
// Cell 1 has no bought check and shows the usual text from the start.
TEST_F(ChargeMainTest, CellsShowTheProductsAndTheFirstBuyTextUntilTheRecordArrives) {
    ASSERT_NE(nullptr, dialog->getGoodsGrid());
    ASSERT_EQ(3u, dialog->getGoodsGrid()->getUnitCount());
    EXPECT_EQ("60元宝", text(cell(0), ChargeMainLayer::kCellTitleTag));
    EXPECT_EQ("￥30", text(cell(1), ChargeMainLayer::kCellPriceTag));
    EXPECT_EQ("首充双倍", text(cell(0), ChargeMainLayer::kCellDescTag)) << "bought check, nothing bought";
    EXPECT_EQ("常规赠送", text(cell(1), ChargeMainLayer::kCellDescTag)) << "no bought check";
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(
        Tessarine::NodeUtil::getDeepChildByTag(cell(0), ChargeMainLayer::kCellPictureTag));
    ASSERT_NE(nullptr, picture);
    // Compares with the cache's own texture for the icon path, so a cell that shows some other
    // picture fails.
    EXPECT_EQ(
        cocos2d::CCTextureCache::sharedTextureCache()->textureForKey("ui/image/function/charge/gold_2.png"),
        picture->getTexture());
    // Mark 1 shows the ribbon and its text; the others hide them.
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Only gold30, at index 1, was made with mark 1, so the index stands in for the mark here.
        EXPECT_EQ(i == 1, shown(cell(i), ChargeMainLayer::kCellMarkTag));
        EXPECT_EQ(i == 1, shown(cell(i), ChargeMainLayer::kCellMarkLabelTag));
    }

    // A record of the goods under another channel, or of other goods, is not it.
    hero->chargeRecords["other"].insert(7);
    hero->chargeRecords["nimbo"].insert(8);
    // The records are plain data on the hero, and the screen is opened again after each change so
    // that the cells are made from the new state.
    dialog->OnOpenChargeMain();
    EXPECT_EQ("首充双倍", text(cell(0), ChargeMainLayer::kCellDescTag));
    // Now both halves match: the channel "nimbo" and the goods id 7 of the first product. Id 7
    // under "other" and id 8 under "nimbo" each had only one half right.
    hero->chargeRecords["nimbo"].insert(7);
    dialog->OnOpenChargeMain();
    ASSERT_EQ(3u, dialog->getGoodsGrid()->getUnitCount()) << "rebuilt, not added to";
    EXPECT_EQ("常规赠送", text(cell(0), ChargeMainLayer::kCellDescTag));
}

// The toast must come whatever happens to the payment: index 1 pays once, index 2 is refused and
// index 7 has no product behind it, yet all three show the same text.
TEST_F(ChargeMainTest, AClickAlwaysAsksThePlayerToWait) {
    // A paid product, a monthly card the hero cannot buy, an index past the list.
    const struct {
        unsigned int index;
        int payments;
    } cases[] = {{1, 1}, {2, 0}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // Every case expects the same toast, so the old one has to go first, or a click that
        // showed nothing would still pass on the text of the case before.
        clearToast();
        // The payment record is one static object that keeps counting, so it is reset for each
        // click. Without this the second case would still see the call of the first.
        LastPayment() = charge_test_support::Payment();
        dialog->OnStoreGoodsClicked(0, c.index, false);
        EXPECT_EQ(c.payments, LastPayment().calls);
        EXPECT_EQ("正在加载中，请稍等。", toast());
    }
    // Through the cell's own button.
    clearToast();
    LastPayment() = charge_test_support::Payment();
    // The cell is itself the control with the button handler. Calling that handler takes the
    // longer way to the dialog, in which the cell has to supply its own index; the amount of 6
    // below shows that it was cell 0 and not another.
    Tessarine::StoreGoodsInfoCtl* first = dynamic_cast<Tessarine::StoreGoodsInfoCtl*>(cell(0));
    ASSERT_NE(nullptr, first);
    first->btnStoreGoodsClicked(nullptr);
    EXPECT_EQ(1, LastPayment().calls);
    EXPECT_EQ(6, LastPayment().amount);
    EXPECT_EQ("正在加载中，请稍等。", toast());
}

// Works with the thresholds of ChargeFixture: 100, 500, 1000 and 5000 gold for VIP 1 to 4. At VIP
// 1 with 250 charged the next threshold is 500, so the label reads 250/500, 250 remain and the bar
// stands at 250 / 500 = 50 percent. At VIP 2 with 1200 the threshold of 1000 is already passed, so
// the remainder stops at 0 and the bar at 100. VIP 12 lies beyond the table's last row, and there
// the next badge is absent.
TEST_F(ChargeMainTest, VipProgressAtAMiddleAndAtTheTopLevel) {
    const struct {
        unsigned vip;
        unsigned charged;
        const char* counts;
        const char* remain;
        float percent;
        bool nextBadge;
    } cases[] = {
        {1, 250, "250/500", "再充250元宝即可成为", 50.0f, true},
        {0, 0, "0/100", "再充100元宝即可成为", 0.0f, true},
        // Charged past the next threshold before the VIP level follows: full, nothing left.
        {2, 1200, "1200/1000", "再充0元宝即可成为", 100.0f, true},
        // The top record: the bar is full and nothing is left to charge.
        {4, 6000, "6000/6000", "再充0元宝即可成为", 100.0f, true},
        {12, 0, "0/0", "再充0元宝即可成为", 100.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counts);
        // Both values are set before updateHeroVip, which is called directly so that the labels,
        // the bar and the badges are worked out from the pair together.
        hero->ModifySingleValue(Tessarine::SVC_Vip, c.vip, false, false);
        hero->ModifySingleValue(Tessarine::SVC_TotalGold, c.charged, false, false);
        dialog->updateHeroVip();
        // The bar's percentage is read only after 1.1 seconds of running, not straight after the
        // update.
        run(1.1f);
        Tessarine::CProgressTimer* bar = dynamic_cast<Tessarine::CProgressTimer*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, ChargeMainLayer::kProgressTag));
        ASSERT_NE(nullptr, bar);
        EXPECT_NEAR(c.percent, bar->getPercentage(), 0.01f);
        EXPECT_EQ(c.counts, text(dialog, ChargeMainLayer::kProgressLabelTag));
        EXPECT_EQ(c.remain, text(dialog, ChargeMainLayer::kRemainLabelTag));
        ASSERT_NE(nullptr, dialog->getCurrentBadge());
        EXPECT_EQ(ChargeMainLayer::kCurrentBadgeTag, dialog->getCurrentBadge()->getTag());
        EXPECT_EQ(c.nextBadge, dialog->getNextBadge() != nullptr);
        // One badge of each kind, whatever ran before.
        cocos2d::CCNode* parent = dialog->getCurrentBadge()->getParent();
        int current = 0;
        // The same dialog goes through all five cases, so a badge that an update left behind would
        // be counted here as a second child with the tag from the second case on.
        for (int i = 0; i < static_cast<int>(parent->getChildrenCount()); ++i) {
            cocos2d::CCNode* child = dynamic_cast<cocos2d::CCNode*>(parent->getChildren()->objectAtIndex(i));
            if (child && child->getTag() == ChargeMainLayer::kCurrentBadgeTag) ++current;
        }
        EXPECT_EQ(1, current);
    }
}

TEST_F(ChargeMainTest, CloseButtonAndHandlers) {
    // The handlers are looked up by their names as strings, so a renamed or unregistered handler
    // shows up only at run time, as a null result.
    for (const char* name : {"btnCallback", "ChargeOpenVIP", "ChargeOpenStore"})
        EXPECT_NE(nullptr, dialog->getMenuSelectorFunc(name)) << name;
    // Another sender's tag does nothing.
    cocos2d::CCNode* other = cocos2d::CCNode::create();
    other->setTag(13702);
    // btnCallback decides by the tag of its sender. This node's tag is not that of the close
    // button, so the dialog has to stay on the stack.
    dialog->btnCallback(other);
    EXPECT_TRUE(onStack(dialog));
    cocos2d::CCNode* close = Tessarine::NodeUtil::getDeepChildByTag(dialog, ChargeMainLayer::kCloseButtonTag);
    ASSERT_NE(nullptr, close);
    dialog->btnCallback(close);
    EXPECT_FALSE(onStack(dialog));
    // The pop is checked twice: the dialog has left the UI stack, and the recorded pop names this
    // dialog and not some other screen.
    ASSERT_FALSE(hooks.pops.empty());
    EXPECT_EQ(dialog, hooks.pops.back().first);
}

// Null goods are a valid state. Opening the screen again has to remove the three cells SetUp
// produced, and index 0 is then past the end: the click still shows the toast but starts no
// payment.
TEST_F(ChargeMainTest, WithoutProductsTheGridIsEmpty) {
    app->setChargeGoods(nullptr);
    dialog->OnOpenChargeMain();
    EXPECT_EQ(0u, dialog->getGoodsGrid()->getUnitCount());
    clearToast();
    dialog->OnStoreGoodsClicked(0, 0, false);
    EXPECT_EQ("正在加载中，请稍等。", toast());
    EXPECT_EQ(0, LastPayment().calls);
}

// The charge and store screens' links to each other and to the VIP screen,
// pressed as a player presses them: a tap through the game's touch
// dispatcher at the button's place on the screen.
class ChargeStoreLinkTest : public ChargeFixture {
protected:
    void SetUp() override {
        ChargeFixture::SetUp();
        // A failed ASSERT inside the base SetUp returns from that function only, so without this
        // check the lines below would go on with a scene that may not exist.
        if (HasFatalFailure()) return;
        // The taps of these tests travel through this dispatcher, so it has to be in place before
        // the first of them. TearDown takes it out again.
        cocos2d::CCDirector::sharedDirector()->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
        mainScene->setTouchFlags(Tessarine::MainGameScene::kTouchWord);
    }
    void TearDown() override {
        // sharedDirector() creates a director when there is none, so it is called only if one
        // still exists. The dispatcher is removed before the base fixture takes the rest down.
        if (cocos2d::CCDirector::hasSharedDirector())
            cocos2d::CCDirector::sharedDirector()->setNativeTouchDispatcher(nullptr);
        ChargeFixture::TearDown();
    }
    // The button of a screen that reads that caption.
    static Tessarine::CMenuTTFLabel* buttonReading(cocos2d::CCNode* root, const std::string& caption) {
        if (!root) return nullptr;
        Tessarine::CMenuTTFLabel* button = dynamic_cast<Tessarine::CMenuTTFLabel*>(root);
        if (button && labelText(button->getLabel()) == caption) return button;
        cocos2d::CCArray* children = root->getChildren();
        // A node that never had children has a null array, so the loop condition tests the pointer
        // before the count.
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (Tessarine::CMenuTTFLabel* found =
                    buttonReading(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), caption))
                return found;
        return nullptr;
    }
    // A press and release at the centre of node, as the window reports it.
    void tapOn(cocos2d::CCNode* node) {
        ASSERT_NE(nullptr, node);
        // A node without a parent is not in the scene and has no place on the screen to tap.
        ASSERT_NE(nullptr, node->getParent());
        ASSERT_NO_FATAL_FAILURE(test_support::PressAndRelease(test_support::WindowPointOf(node)));
        frame(0.0f);
    }
    // The last entry of the UI stack is the screen on top; an empty stack gives null, which the
    // comparisons in the test can handle.
    cocos2d::CCNode* top() {
        return mainLayer->getUIStack().empty() ? nullptr : mainLayer->getUIStack().back().node;
    }
};

// Each row opens one screen, taps the button with the given caption and expects another screen on
// top. The screens are fetched through functions and not stored as pointers, because a target may
// not exist until the tap has opened it.
TEST_F(ChargeStoreLinkTest, EachLinkOpensItsScreen) {
    const struct {
        const char* what;
        std::function<cocos2d::CCNode*()> open;  // the screen the button is on
        const char* caption;
        std::function<cocos2d::CCNode*()> opened;
        bool asksTheStore;  // the store opens on the server's answer
    } links[] = {
        {"charge to VIP", [this] { mainLayer->openChargeInputDialog(); return mainLayer->getChargeMainLayer(); },
         "VIP特权", [this] { return mainLayer->getVIPLayer(); }, false},
        {"charge to store", [this] { mainLayer->openChargeInputDialog(); return mainLayer->getChargeMainLayer(); },
         "商城", [this] { return mainLayer->getStoreLayer(); }, true},
        {"store to charge", [this] { mainLayer->openStoreDialog(); return mainLayer->getStoreLayer(); }, "充 值",
         [this] { return mainLayer->getChargeMainLayer(); }, false},
        {"store to VIP", [this] { mainLayer->openStoreDialog(); return mainLayer->getStoreLayer(); }, "VIP特权",
         [this] { return mainLayer->getVIPLayer(); }, false},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.what);
        // Starts every row from an empty stack, so a screen left by the row before cannot pass for
        // the one this tap should open.
        mainLayer->closeAllUI();
        frame(0.0f);
        cocos2d::CCNode* from = link.open();
        run(0.5f);
        ASSERT_NE(nullptr, from);
        ASSERT_EQ(from, top());
        // Throws away what opening the first screen sent, so the count of one frame below belongs
        // to the tap alone.
        takeFrames();
        tapOn(buttonReading(from, link.caption));
        // The store does not open on the tap. The tap sends a version request (374), and the
        // screen appears once the answer has been processed. The test plays the server by passing
        // that answer straight to the handler; the same packet object also serves as the expected
        // request.
        if (link.asksTheStore) {
            const std::vector<std::vector<unsigned char>> sent = takeFrames();
            ASSERT_EQ(1u, sent.size());
            Tessarine::NetPacket_Store_Version answer(374);
            EXPECT_EQ(test_support::PacketFrame(answer), sent[0]);
            Tessarine::ProcessPacket_Store_SyncVersion(nullptr, answer);
            frame(0.0f);
        }
        EXPECT_EQ(link.opened(), top());
        EXPECT_TRUE(link.opened()->isVisible());
    }
    mainLayer->closeAllUI();
    frame(0.0f);
}

// Takes over the products and the opened screen of ChargeMainTest and only switches drawing to
// offscreen, so the pixels can be read back. The tests of the base fixture are not run again for
// it.
class ChargeMainRender : public ChargeMainTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ChargeMainRender, TheChargeScreen) {
    hero->ModifySingleValue(Tessarine::SVC_Vip, 1, false, false);
    hero->ModifySingleValue(Tessarine::SVC_TotalGold, 250, false, false);
    // SetUp opened the screen before the VIP level and the gold were set, so it is opened again to
    // show 250/500.
    dialog->OnOpenChargeMain();
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(40, 1.0f / 30);
    // Pictures are delivered a second time because the 40 frames, about 1.3 seconds, may have
    // asked for more. Two further frames then draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChargeMainRender", "products"));
    // What the picture is for: the three products with their first-buy or
    // usual text and the one ribbon, under the VIP progress half way.
    ASSERT_EQ(3u, dialog->getGoodsGrid()->getUnitCount());
    const struct {
        const char* title;
        const char* price;
        const char* desc;
    } cells[] = {{"60元宝", "￥6", "首充双倍"}, {"300元宝", "￥30", "常规赠送"}, {"250元宝", "￥25", "常规赠送"}};
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[i].title, text(cell(i), ChargeMainLayer::kCellTitleTag)) << i;
        EXPECT_EQ(cells[i].price, text(cell(i), ChargeMainLayer::kCellPriceTag)) << i;
        EXPECT_EQ(cells[i].desc, text(cell(i), ChargeMainLayer::kCellDescTag)) << i;
        EXPECT_EQ(i == 1, shown(cell(i), ChargeMainLayer::kCellMarkTag)) << i;
    }
    EXPECT_EQ("250/500", text(dialog, ChargeMainLayer::kProgressLabelTag));
    EXPECT_EQ("再充250元宝即可成为", text(dialog, ChargeMainLayer::kRemainLabelTag));
    EXPECT_NE(nullptr, dialog->getNextBadge());
}

}  // namespace chargemainlayer_test

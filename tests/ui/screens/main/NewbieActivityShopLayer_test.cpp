// The newbie shop built from the sample bundle: one cell per goods with the
// bought ones marked, the countdown, buying through the gold confirmation
// (confirm, cancel, the "不再提醒" switch and its profile key), the 331
// request's bytes, the router's kept dialog and a picture of it.

#include "ui/screens/main/NewbieActivityShopLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "engine/RenderTestSupport.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/HeroPackets.h"
#include "support/GameTestSupport.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"
#include "unit/NewbiePacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace newbieshop_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using main_layer_test_support::MainLayerFixture;
using main_layer_test_support::mainLogged;
using test_support::TakeToast;
using Tessarine::CMainGameLayer;
using Tessarine::MessageLayer;
using Tessarine::NewbicActivityShopGoodsCtl;
using Tessarine::NodeUtil::getDeepChildByTag;
using Shop = Tessarine::NewbieActivityShopLayer;

class NewbieShopTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        // Enough for every purchase below: the four cases that send a request cost 18, 50, 50 and
        // 18, or 136 in all, so none can fail for lack of money.
        hero->currencies[Tessarine::MoneyClassify_Gold] = 1000;
        hero->newbieEndTime = 3600;
        // Room for the goods: the bag and the gem bag.
        for (Tessarine::WalletClassify wallet : {Tessarine::Wallet_1, Tessarine::Wallet_4}) {
            // The check is fatal because the next line uses the wallet. Eight slots leave room for
            // the goods, so a full bag cannot stop a purchase.
            ASSERT_TRUE(hero->GetWallet(wallet));
            hero->GetWallet(wallet)->ResizeSlot(8, Tessarine::WalletSynch_Silent);
        }
        // Without the assertion around the call, a fatal failure inside it would end only the
        // helper, and the test would go on without captured frames.
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }

    // The main game layer of the bundle and its shop.
    Shop* open() {
        // The layer is built on the first call and used again later, so repeated calls reach the
        // same layer. Null means that the layout could not be built.
        if (!layer && !buildLayer(CMainGameLayer::kLayoutPath)) return nullptr;
        return layer->getNewbieActivityShopLayer();
    }
    NewbicActivityShopGoodsCtl* cell(Shop* shop, unsigned int index) {
        // The index counts from 0 while goods count from 1, so cell 0 holds goods 1. The result is
        // null if the unit is of another class.
        return dynamic_cast<NewbicActivityShopGoodsCtl*>(shop->getGoodsGrid()->getUnit(index));
    }
    static bool soldOut(NewbicActivityShopGoodsCtl* c) {
        cocos2d::CCNode* mark = getDeepChildByTag(c, NewbicActivityShopGoodsCtl::kSoldOutTag);
        // Both signs are needed: the mark is visible and the cell is disabled. A cell without the
        // mark counts as not sold out.
        return mark && mark->isVisible() && !c->getEnable();
    }
    // The confirmation box on the running scene, or null.
    static MessageLayer* box() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        // Null covers three cases: no running scene, nothing under the box's tag, or a node of
        // another class there. Tests use it to show that no box is open.
        return running ? dynamic_cast<MessageLayer*>(running->getChildByTag(MessageLayer::kBoxTag)) : nullptr;
    }
    static std::string boxText(MessageLayer* b) {
        cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(b->findPart(MessageLayer::kTagContent));
        // The placeholder keeps a missing label apart from a label with empty text when a
        // comparison fails.
        return label ? label->getString() : "<none>";
    }
    std::string affirmKey() { return app->getProfile().FindAttribValueEx(Shop::kAffirmKey).c_str(); }
};

TEST_F(NewbieShopTest, BuildsOneCellPerGoodsWithTheBoughtOnesMarked) {
    // Goods 2 is bought (bit 2); bit 0 means nothing.
    hero->newbieGoods = (1 << 2) | 1;
    Shop* shop = open();
    ASSERT_NE(nullptr, shop) << "the sample layout builds";
    ASSERT_EQ(2u, shop->getGoodsGrid()->getUnitCount());
    // Goods n is bit n of the set and sits in cell n - 1. The set here is 5: bit 2 marks cell 1,
    // and bit 0 belongs to no cell.
    EXPECT_FALSE(soldOut(cell(shop, 0)));
    EXPECT_TRUE(soldOut(cell(shop, 1)));
    // Zero stands for no goods chosen, which works because goods are numbered from 1.
    EXPECT_EQ(0u, shop->getBuyingGoods());
    Tessarine::CTTFLabel* time =
        dynamic_cast<Tessarine::CTTFLabel*>(getDeepChildByTag(getDeepChildByTag(shop, Shop::kTagCountdown), 1));
    ASSERT_NE(nullptr, time);
    const std::string shown = time->getString();
    // The end time is 3600 seconds, one hour, so the text must hold a 1. Looking for that digit
    // alone leaves the format of the countdown open.
    EXPECT_NE(std::string::npos, shown.find('1')) << shown;

    // The bought set changes: the grid is rebuilt.
    hero->newbieGoods = 1 << 1;
    // The set is now 2, so the mark moves from cell 1 to cell 0. A count that stays at 2 shows
    // that the old cells were cleared and not added to.
    shop->RefreshGoods();
    ASSERT_EQ(2u, shop->getGoodsGrid()->getUnitCount());
    EXPECT_TRUE(soldOut(cell(shop, 0)));
    EXPECT_FALSE(soldOut(cell(shop, 1)));
}

TEST_F(NewbieShopTest, WithoutItsGridTheDialogIsNotBuilt) {
    // Works on an edited copy of the real layout in which tag 2001 has become 2002, so the lookup
    // of the grid finds nothing while the rest of the layout is unchanged.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + Shop::kLayoutPath, {{"t=\"2001\"", "t=\"2002\""}},
                     "shop_without_grid.xml");
    // A missing required node fails the whole dialog: the caller gets null, not a half-built
    // layer, and the log names the tag.
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Shop>(path.c_str(), scene));
    EXPECT_TRUE(mainLogged("cannot find node by tag[2001]"));
}

TEST_F(NewbieShopTest, BuyingAsksFirstUnlessSwitchedOff) {
    // One row is a full purchase: the state before, the cell tapped, the box expected, the answer
    // given and what is left afterwards. The answer is a set of flags, so the switch can be
    // combined with either button.
    struct Case {
        const char* what;
        int bought;         // the hero's bought set
        const char* key;    // the profile key before
        unsigned int cell;  // the goods tapped (0-based)
        const char* asked;  // the box's text; null: no box
        unsigned int answer;
        std::vector<Bytes> frames;
        const char* toast;
        const char* keyAfter;
    };
    // The key is stored only when the switch comes together with a confirm; a cancel with the
    // switch leaves it empty. Only a stored 1 skips the box, as the row with 0 still asks.
    const std::vector<Case> cases = {
        {"cancel sends nothing", 0, "", 0, "是否花费 18 元宝购买 回春丹", MessageLayer::kResultSecond, {}, "", ""},
        {"confirm sends 331", 0, "", 0, "是否花费 18 元宝购买 回春丹", MessageLayer::kResultFirst,
         {Frame(331, ZigZag(1))}, "", ""},
        {"cancel with the switch off stores nothing", 0, "", 1, "是否花费 50 元宝购买 红宝石",
         MessageLayer::kResultSecond | MessageLayer::kResultSwitchOff, {}, "", ""},
        {"confirm with the switch off stores the key", 0, "", 1, "是否花费 50 元宝购买 红宝石",
         MessageLayer::kResultFirst | MessageLayer::kResultSwitchOff, {Frame(331, ZigZag(2))}, "", "1"},
        {"the key skips the box", 0, "1", 1, nullptr, 0, {Frame(331, ZigZag(2))}, "", "1"},
        {"a bought goods is refused after the box", 1 << 2, "", 1, "是否花费 50 元宝购买 红宝石",
         MessageLayer::kResultFirst, {}, "已经购买过该商品了", ""},
        {"a zero key asks", 0, "0", 0, "是否花费 18 元宝购买 回春丹", MessageLayer::kResultFirst,
         {Frame(331, ZigZag(1))}, "", "0"},
    };
    // All rows share this one shop, so each must set the key, the bought set and the grid again
    // before its tap.
    Shop* shop = open();
    ASSERT_NE(nullptr, shop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites what an earlier row left: the row that confirms with the switch stores a 1,
        // which would otherwise keep the box from opening in later rows.
        app->getProfile().AddAttribEx(Shop::kAffirmKey) = c.key;
        hero->newbieGoods = c.bought;
        shop->RefreshGoods();
        // The cell is fetched after the refresh, because the refresh rebuilds the grid and an
        // older cell pointer may no longer be in it. Calling the callback directly also gets past
        // a disabled cell, so the row with the bought goods reaches the refusal.
        shop->btnBuyGoodsCallBack(cell(shop, c.cell));
        // The choice is remembered at the tap, before any answer: cell 1 gives goods 2. The box's
        // callback depends on it to know what to buy.
        EXPECT_EQ(c.cell + 1, shop->getBuyingGoods());
        MessageLayer* asked = box();
        if (!c.asked) {
            EXPECT_EQ(nullptr, asked);
        } else {
            ASSERT_NE(nullptr, asked);
            EXPECT_EQ(c.asked, boxText(asked));
            asked->onCloseMessageBox(c.answer);
            // One frame of zero length lets the closed box leave the scene before the test looks
            // for it again.
            frame(0.0f);
            EXPECT_EQ(nullptr, box());
        }
        // The lists must match exactly, so a row without frames also proves that nothing was sent.
        EXPECT_EQ(c.frames, takeFrames());
        EXPECT_EQ(c.toast, TakeToast());
        EXPECT_EQ(c.keyAfter, affirmKey());
    }
}

TEST_F(NewbieShopTest, ATapWithoutGoodsOrItemDoesNothing) {
    Shop* shop = open();
    ASSERT_NE(nullptr, shop);
    // Three taps that lead to no goods: no node, a node of another class, and a cell that was
    // never given an item. None may open the box or change the chosen goods.
    shop->btnBuyGoodsCallBack(nullptr);
    shop->btnBuyGoodsCallBack(cocos2d::CCNode::create());
    NewbicActivityShopGoodsCtl* empty = NewbicActivityShopGoodsCtl::create();
    shop->btnBuyGoodsCallBack(empty);
    EXPECT_EQ(nullptr, box());
    EXPECT_EQ(0u, shop->getBuyingGoods());
    // The answer of a box with no goods chosen sends nothing.
    shop->onBuyGoodsCallback(MessageLayer::kResultFirst);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("", TakeToast());
}

// Puts the shop into a main scene that the application has really entered, because the packet
// handlers find the main game layer through the installed hooks.
class NewbieShopInTown : public NewbieShopTest {
protected:
    void SetUp() override {
        NewbieShopTest::SetUp();
        hooks.mainScene = cocos2d::CCScene::create();
        // The layer is built from its full layout, since the tests press its buttons and open its
        // dialogs. It goes into the hooks' scene, which therefore has to be created first.
        mainLayer = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMainGameLayer>(
            CMainGameLayer::kLayoutPath, hooks.mainScene);
        ASSERT_NE(nullptr, mainLayer);
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
        // The fixture's own scene left with the switch.
        scene = nullptr;
    }
    void TearDown() override {
        // The hooks are a member of this fixture, so the application must drop them before the
        // fixture is destroyed.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        NewbieShopTest::TearDown();
    }

    main_layer_test_support::PresetMainSceneHooks hooks;
    CMainGameLayer* mainLayer = nullptr;
};

TEST_F(NewbieShopInTown, RouterPushesItFullAndKeepsIt) {
    // The button's callback pushes the shop as a fullscreen entry.
    mainLayer->btnNewbicActivityShopCallback(nullptr);
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    Shop* opened = dynamic_cast<Shop*>(mainLayer->getUIStack()[0].node);
    ASSERT_NE(nullptr, opened);
    EXPECT_TRUE(mainLayer->getUIStack()[0].fullscreen);
    EXPECT_TRUE(opened->isVisible());
    // The back key closes it; the next opening shows the same dialog.
    opened->keyBackClicked();
    EXPECT_TRUE(mainLayer->getUIStack().empty());
    // A frame passes so that a removal put off until then would have happened before the pointer
    // is compared.
    frame(0.0f);
    EXPECT_EQ(opened, mainLayer->getNewbieActivityShopLayer());
    // The second opening goes through the other entry point, and the same object must come back on
    // the stack.
    mainLayer->openNewbicActivityShopDialog();
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    EXPECT_EQ(opened, mainLayer->getUIStack()[0].node);
}

TEST_F(NewbieShopInTown, ThePacketsRefreshItThroughTheHooks) {
    // Before any opening the bought-goods packet builds the shop hidden.
    Tessarine::NetPacket_Int bought(331);
    // In this packet the number is the set of bought goods, not a goods number as in the request
    // of the same id: 2 means that goods 1 is bought.
    bought.n1 = 1 << 1;
    Tessarine::ProcessPacket_NewbieActivity_BuyGoods(nullptr, bought);
    Shop* shop = mainLayer->getNewbieActivityShopLayer();
    ASSERT_NE(nullptr, shop);
    // Building the shop for a packet must not bring it on screen.
    EXPECT_FALSE(shop->isVisible());
    EXPECT_TRUE(soldOut(cell(shop, 0)));
    EXPECT_FALSE(soldOut(cell(shop, 1)));

    // The bowl's record packets build no bowl.
    Tessarine::NetPacket_String records(333);
    records.str1 = "a,1";
    Tessarine::NetPacket_IntString winner(334);
    winner.n1 = 5;
    winner.str1 = "b";
    Tessarine::ProcessPacket_NewbieActivity_ChargeRecord(nullptr, records);
    Tessarine::ProcessPacket_NewbieActivity_ChargeSingleRecord(nullptr, winner);
    // This question must be asked with the has call: the getter used further down builds the bowl
    // when there is none, and would spoil the check.
    EXPECT_FALSE(mainLayer->hasNewbieActivityTreasureBowlLayer());

    // The time packet reaches the shop and builds no bowl either.
    Tessarine::NetPacket_Int secs(332);
    secs.n1 = 0;
    Tessarine::ProcessPacket_NewbieActivity_TimeLastSecs(nullptr, secs);
    // The time is stored on the hero even though no bowl exists to show it.
    EXPECT_EQ(0u, hero->newbieEndTime);
    EXPECT_FALSE(mainLayer->hasNewbieActivityTreasureBowlLayer());
    Tessarine::NewbieActivityTreasureBowlLayer* bowl = mainLayer->getNewbieActivityTreasureBowlLayer();
    ASSERT_NE(nullptr, bowl);
    EXPECT_FALSE(bowl->isVisible());
    // Now the list reaches it; a single winner only while it is shown.
    Tessarine::ProcessPacket_NewbieActivity_ChargeRecord(nullptr, records);
    // The list holds a single record. The earlier one sent while there was no bowl adds nothing to
    // it.
    EXPECT_EQ(1u, bowl->getRecords().size());
    Tessarine::ProcessPacket_NewbieActivity_ChargeSingleRecord(nullptr, winner);
    // The bowl exists but is hidden, so the single winner is dropped and the count stays at 1.
    EXPECT_EQ(1u, bowl->getRecords().size());
    // Visibility alone makes the difference: the same packet now adds its winner, and the count
    // goes from 1 to 2.
    bowl->setVisible(true);
    Tessarine::ProcessPacket_NewbieActivity_ChargeSingleRecord(nullptr, winner);
    EXPECT_EQ(2u, bowl->getRecords().size());
}

// A bowl the player closed is not built again by the result or the time
// packet: a hidden one would ask for the winners and hear the money.
TEST_F(NewbieShopInTown, TheBowlsPacketsLeaveAClosedBowlClosed) {
    mainLayer->btnNewbicActivityTreasureBowlCallback(nullptr);
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    Tessarine::NewbieActivityTreasureBowlLayer* bowl =
        dynamic_cast<Tessarine::NewbieActivityTreasureBowlLayer*>(mainLayer->getUIStack()[0].node);
    ASSERT_NE(nullptr, bowl);
    // While it is open the result reaches it.
    Tessarine::NetPacket_IntInt result(330);
    // The first number is the hero's charge count and the second the amount won, which the open
    // bowl takes over as 40.
    result.n1 = 1;
    result.n2 = 40;
    Tessarine::ProcessPacket_NewbieActivity_ChargeReturn(nullptr, result);
    EXPECT_EQ(40, bowl->getWon());

    // Unlike the shop, the bowl is not kept after closing. Once the frame has run the layer no
    // longer has it, so the pointer must not be used past this point.
    mainLayer->popTopmostUI(bowl, false);
    frame(0.0f);
    ASSERT_FALSE(mainLayer->hasNewbieActivityTreasureBowlLayer());
    // Drops what the open bowl has sent, so that the check for no frames at the end covers only
    // the two packets below.
    takeFrames();
    result.n1 = 2;
    Tessarine::ProcessPacket_NewbieActivity_ChargeReturn(nullptr, result);
    // The hero's data must follow the packets even with the dialog closed, so that the next
    // opening starts from current values.
    EXPECT_EQ(2u, hero->newbieCharge);
    Tessarine::NetPacket_Int secs(332);
    secs.n1 = 600;
    Tessarine::ProcessPacket_NewbieActivity_TimeLastSecs(nullptr, secs);
    EXPECT_EQ(600u, hero->newbieEndTime);
    EXPECT_FALSE(mainLayer->hasNewbieActivityTreasureBowlLayer());
    EXPECT_TRUE(takeFrames().empty()) << "no hidden bowl asks for the winners";
    // Runs on for a while so that a timer or callback still tied to the closed bowl would show
    // itself.
    run(5.0f);
}

// ---- a picture ----

class NewbieShopRender : public NewbieShopTest {
protected:
    // Makes the fixture draw into an offscreen target, which the pixel checks below read back.
    bool offscreen() const override { return true; }
};

TEST_F(NewbieShopRender, Picture) {
    // With goods 2 bought the picture shows one open cell and one marked cell.
    hero->newbieGoods = 1 << 2;
    // The backdrop lies below the shop at order -1 and has a known colour, so any place the shop
    // leaves uncovered can be recognised.
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(20, 20, 20, 255), 1280, 720), -1);
    Shop* shop = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Shop>(Shop::kLayoutPath, scene);
    ASSERT_NE(nullptr, shop);
    // Delivery and drawing run twice, so that pictures first asked for while drawing also arrive
    // before the final frames.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    // The pixels must be read back before the screenshot is saved and the colour is sampled.
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("NewbieShop", "goods"));
    // The panel covers the middle of the screen: not the backdrop colour.
    EXPECT_FALSE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(640, 360),
                                                                   cocos2d::ccc4(20, 20, 20, 255), 6));
}

}  // namespace newbieshop_test

// The dungeon sweep dialog on a main game layer that is the application's
// own: built hidden from the sample bundle by the router, the rounds a choice
// gives at a stamina, the requests paced two seconds apart, stopping by the
// button, by closing and by a round without stamina, the refusals before a
// start, the award totals and list, and one offscreen picture.

#include "ui/screens/main/DungeonSweepLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MainLayerTestSupport.h"
#include "app/AppDelegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCProtocols.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "net/NetPacket.h"
#include "net/TcpClient.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/HeroPackets.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/WheelScroll.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainSceneHooks.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace dungeonsweep_test {

using main_layer_test_support::OwnMainLayerFixture;
using main_layer_test_support::mainLogged;
using Tessarine::DungeonSweepLayer;
typedef std::vector<unsigned char> Bytes;

const unsigned int kLevelId = 301;
const char* const kMapPath = "scene/dungeon/d1.map";
// What a sweep packet carries in place of kMapPath: the path with everything up to and including
// the "scene/" folder cut off.
const char* const kMapName = "dungeon/d1.map";
// Wheel positions of "10", "50" and "max".
const int kTen = 9;
const int kFifty = 13;
const int kMax = 14;

// Ten known items (ids 10 to 19).
std::string ItemTable() {
    // Ids must keep two digits because they complete the Guid: "7C0000" plus 10 gives the
    // eight-digit first group and ten zeros plus 10 the twelve-digit last one. Id 99 is left out,
    // which the award test relies on.
    std::string text = "<Table>";
    for (int id = 10; id < 20; ++id) {
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"7C0000" + std::to_string(id) +
                "-0000-0000-0000-0000000000" + std::to_string(id) + "\" Name=\"物品" + std::to_string(id) +
                "\" Quality=\"2\"/>";
    }
    return text + "</Table>";
}

// Prepares a dialog that is ready to sweep: test items in the table, a bag with room, stamina 3
// and a dungeon set. A test picks a wheel position with choose(), starts through press(), moves
// the clock with roundsSentIn(), and judges the outcome by the captured frames and by nodes found
// through their tags.
class DungeonSweepTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());

        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());

        ASSERT_TRUE(hero->GetWallet(Tessarine::Wallet_1));
        hero->GetWallet(Tessarine::Wallet_1)->ResizeSlot(8, Tessarine::WalletSynch_Silent);
        setStamina(3);
        dialog = mainLayer->getDungeonSweepLayer();
        ASSERT_NE(nullptr, dialog);
        dialog->SetDungeon(kLevelId, kMapPath);
        // Drops whatever entering the layer may have sent. Otherwise the first roundsSentIn() of a
        // test would count those frames and compare them with SweepFrame().
        takeFrames();
    }

    void TearDown() override {
        test_support::TakeToast();
        OwnMainLayerFixture::TearDown();
        // Goes last, because item icons keep pointers to rows of this table. The layer that holds
        // the icons has to be gone before the swap is undone.
        items.reset();
    }

    void setStamina(unsigned int stamina) {
        // The array begins at kSingleValueFirst, so the SVC_ constant must be shifted down by it
        // to become an index.
        hero->singleValues[Tessarine::SVC_Stamina - Tessarine::QMHeroUnit::kSingleValueFirst] = stamina;
    }

    static Bytes SweepFrame() {
        Tessarine::NetPacket_IntString packet(110);
        packet.n1 = static_cast<int>(kLevelId);
        packet.str1 = kMapName;
        return test_support::PacketFrame(packet);
    }

    void open() { mainLayer->pushCenterUI(dialog); }
    void choose(int position) {
        ASSERT_NE(nullptr, dialog->getRoundWheel());
        dialog->getRoundWheel()->SetChoose(position);
    }
    void press(const char* name) {
        cocos2d::SEL_MenuHandler handler = dialog->getMenuSelectorFunc(name);
        ASSERT_NE(nullptr, handler) << name;
        (dialog->*handler)(nullptr);
    }
    // Requests sent while the clock runs that long.
    size_t roundsSentIn(float seconds) {
        // Emptying the capture after the run makes each call count only what was sent since the
        // previous takeFrames(), so calls in a row cover one stretch of time. A frame that is not
        // a sweep request fails the comparison but is still counted.
        run(seconds);
        const std::vector<Bytes> frames = takeFrames();
        for (const Bytes& sent : frames) EXPECT_EQ(sent, SweepFrame());
        return frames.size();
    }

    std::string caption() {
        cocos2d::CCMenuItemLabel* button = dynamic_cast<cocos2d::CCMenuItemLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, DungeonSweepLayer::kTagAttackLabel));
        cocos2d::CCLabelProtocol* label =
            button ? dynamic_cast<cocos2d::CCLabelProtocol*>(button->getLabel()) : nullptr;
        return label ? label->getString() : "<none>";
    }
    cocos2d::CCNode* roundLabel() {
        return Tessarine::NodeUtil::getDeepChildByTag(dialog, DungeonSweepLayer::kTagRoundLabel);
    }
    std::string roundText() {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(roundLabel());
        return label ? label->getString() : "<none>";
    }
    std::string total(int tag) {
        Tessarine::IconValueCtl* value =
            dynamic_cast<Tessarine::IconValueCtl*>(Tessarine::NodeUtil::getDeepChildByTag(dialog, tag));
        // The number is the child tagged 1 inside the control, so the tag passed in is the
        // control's.
        cocos2d::CCLabelProtocol* label =
            value ? dynamic_cast<cocos2d::CCLabelProtocol*>(Tessarine::NodeUtil::getDeepChildByTag(value, 1))
                  : nullptr;
        return label ? label->getString() : "<none>";
    }
    // The idle look: the wheel and "开始扫荡", no round label.
    void expectIdle() {
        // isVisible() reads a node's own flag and not its parents', so these checks also work
        // while the dialog itself is hidden.
        EXPECT_FALSE(dialog->isSweeping());
        EXPECT_EQ("开始扫荡", caption());
        EXPECT_FALSE(roundLabel()->isVisible());
        EXPECT_TRUE(dialog->getRoundWheel()->isVisible());
    }
    void expectSweeping() {
        EXPECT_TRUE(dialog->isSweeping());
        EXPECT_EQ("停止扫荡", caption());
        EXPECT_TRUE(roundLabel()->isVisible());
        EXPECT_FALSE(dialog->getRoundWheel()->isVisible());
    }
    bool messageBoxShows() {
        cocos2d::CCScene* running = cocos2d::CCDirector::sharedDirector()->getRunningScene();
        return running && running->getChildByTag(Tessarine::MessageLayer::kBoxTag) != nullptr;
    }
    static Tessarine::NetPacket_BattleAward Award(int copper, int experience, std::vector<unsigned int> ids) {
        Tessarine::NetPacket_BattleAward award(118);
        award.kind = Tessarine::NetPacket_BattleAward::c_KindSweep;
        award.copper = copper;
        award.experience = experience;
        for (unsigned int id : ids) {
            Tessarine::NetPacket_BattleAward::Item item;
            item.itemId = id;
            // The count does not affect the length of the list: an item takes one cell there even
            // with a count of 2.
            item.count = 2;
            award.items.push_back(item);
        }
        return award;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    DungeonSweepLayer* dialog = nullptr;
};

// ---- the router's dialog ----

TEST_F(DungeonSweepTest, TheRouterKeepsOneHiddenDialogBuiltFromTheBundle) {
    EXPECT_EQ(dialog, mainLayer->getDungeonSweepLayer());
    EXPECT_FALSE(dialog->isVisible());
    // The router hands the same object out again, so closing must hide it without releasing it.
    EXPECT_FALSE(dialog->releaseOnClose);
    ASSERT_NE(nullptr, dialog->getAwardList());
    ASSERT_NE(nullptr, dialog->getRoundWheel());
    ASSERT_EQ(DungeonSweepLayer::kRoundOptionCount, dialog->getRoundWheel()->GetUnitCount());
    for (int i = 0; i < DungeonSweepLayer::kRoundOptionCount; ++i) {
        cocos2d::CCLabelProtocol* cell =
            dynamic_cast<cocos2d::CCLabelProtocol*>(dialog->getRoundWheel()->GetUnit(i));
        ASSERT_NE(nullptr, cell) << i;
        EXPECT_STREQ(DungeonSweepLayer::c_vRoundOptions[i], cell->getString()) << i;
    }
    expectIdle();
    EXPECT_EQ(0, dialog->getRoundWheel()->getChooseIndex()) << "no stored choice";
}

TEST_F(DungeonSweepTest, TheWheelChoiceIsStoredAtStartAndRestoredOnBuilding) {
    choose(kFifty);
    // The start stores the wheel position and not the number of rounds: stamina 3 allows 5 rounds
    // here, yet the profile receives "13".
    press("AttackCallback");
    EXPECT_EQ("13",
              std::string(app->getProfile().FindAttribValueEx(DungeonSweepLayer::kSweepIndexKey).c_str()));
    DungeonSweepLayer* again =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<DungeonSweepLayer>(
            DungeonSweepLayer::kLayoutPath, mainScene);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(kFifty, again->getRoundWheel()->getChooseIndex());
}

// ---- rounds ----

TEST(DungeonSweepRounds, RoundsOfAChoiceAtAStamina) {
    // A numbered option gives the smaller of its number and stamina + 2, while "max" gives the
    // stamina, capped at kMaxRounds. For "50", stamina 48 allows exactly 50, but 47 only 49. For
    // "10", stamina 20 would allow 22, so the option's 10 decides. 4000000000 exceeds a signed
    // 32-bit int, so the cap must apply before any conversion to one.
    struct Case {
        int choice;
        unsigned int stamina;
        int rounds;
    };
    const Case cases[] = {
        {kTen, 3, 5},      // at most the stamina + 2
        {kTen, 20, 10},    // the option itself
        {0, 1, 1},         // "1"
        {kFifty, 48, 50},  // the option equals stamina + 2
        {kFifty, 47, 49},
        {kMax, 7, 7},  // all the stamina
        {kMax, 0, 0},
        {kMax, 4000000000u, DungeonSweepLayer::kMaxRounds},  // a stamina of the server's choosing
        {20, 7, 7},                                          // any position past the options is "max"
        {-1, 7, 0},                                          // nothing chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice << " stamina " << c.stamina);
        EXPECT_EQ(c.rounds, DungeonSweepLayer::RoundsFor(c.choice, c.stamina));
    }
}

TEST(DungeonSweepRounds, MapNamesAreTakenBelowTheSceneFolder) {
    // The cut needs "scene" to be a whole folder name: "bundle/scene/d2.map" loses both folders,
    // while "myscene/d3.map" stays whole because "scene" only ends a longer name there. A path
    // without that folder, or an empty one, comes back unchanged.
    const char* const cases[][2] = {
        {"scene/dungeon/d1.map", "dungeon/d1.map"},
        {"bundle/scene/d2.map", "d2.map"},
        {"myscene/d3.map", "myscene/d3.map"},
        {"d4.map", "d4.map"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], std::string(DungeonSweepLayer::MapNameOf(c[0]).c_str())) << c[0];
}

TEST_F(DungeonSweepTest, StaminaThreeAndTenSendFiveRoundsTwoSecondsApart) {
    open();
    choose(kTen);
    press("AttackCallback");
    expectSweeping();
    frame(0.0f);
    EXPECT_TRUE(takeFrames().empty()) << "the first round waits its time";
    EXPECT_EQ("第1轮进行中", roundText());
    EXPECT_EQ(0u, roundsSentIn(1.9f));
    // 1.9 + 0.2 puts the clock at 2.1 s, just past the first round's time. The label then already
    // names the second round.
    EXPECT_EQ(1u, roundsSentIn(0.2f));
    EXPECT_EQ("第2轮进行中", roundText());
    // Rounds 2 to 5 fall due at about 4, 6, 8 and 10 s, inside the 10.1 s reached here. Stamina 3
    // allows 3 + 2 = 5 rounds although the wheel says 10, and the fifth request ends the sweep
    // without another wait.
    EXPECT_EQ(4u, roundsSentIn(8.0f));
    expectIdle();
    EXPECT_EQ(0u, roundsSentIn(4.0f));
}

TEST_F(DungeonSweepTest, MaxWithStaminaSevenSendsSevenRounds) {
    setStamina(7);
    open();
    choose(kMax);
    press("AttackCallback");
    EXPECT_EQ(7u, roundsSentIn(20.0f));
    expectIdle();
}

TEST_F(DungeonSweepTest, ARoundWithoutStaminaEndsTheSweepWithThePurchasePrompt) {
    open();
    choose(kTen);
    press("AttackCallback");
    EXPECT_EQ(2u, roundsSentIn(4.1f));
    // Two of five rounds are out at 4.1 s. Stamina is looked at again when a round falls due, so
    // the one at 6 s finds 0 and sends nothing.
    setStamina(0);
    main_layer_test_support::mainLog().clear();
    EXPECT_EQ(0u, roundsSentIn(2.0f));
    EXPECT_TRUE(mainLogged("stamina purchase")) << "the purchase prompt was asked for";
    expectIdle();
    // Getting stamina back does not resume the sweep, because its remaining rounds were dropped
    // and not paused.
    setStamina(3);
    EXPECT_EQ(0u, roundsSentIn(10.0f));
}

// ---- stopping ----

TEST_F(DungeonSweepTest, StartWhileSweepingStopsWithoutANewSweep) {
    open();
    choose(kTen);
    press("AttackCallback");
    EXPECT_EQ(1u, roundsSentIn(2.1f));
    // The same button starts and stops, so this press cancels the four rounds still to come.
    press("AttackCallback");
    expectIdle();
    EXPECT_FALSE(dialog->CancelAttack()) << "nothing left to stop";
    EXPECT_EQ(0u, roundsSentIn(10.0f));
}

TEST_F(DungeonSweepTest, ClosingStopsAndReopeningShowsTheIdleLookWithTheTotals) {
    open();
    ASSERT_TRUE(dialog->isVisible());
    choose(kTen);
    press("AttackCallback");
    EXPECT_EQ(1u, roundsSentIn(2.1f));
    // Gives the dialog totals that have to survive the close. They are cleared by a new start, not
    // by hiding or reopening.
    dialog->AddAward(Award(120, 30, {}));
    press("hideCallback");
    run(0.5f);
    EXPECT_FALSE(dialog->isVisible());
    expectIdle();
    EXPECT_EQ(0u, roundsSentIn(10.0f));
    open();
    run(0.5f);
    EXPECT_TRUE(dialog->isVisible());
    expectIdle();
    EXPECT_EQ("120", total(DungeonSweepLayer::kTagMoneyTotal));
    EXPECT_EQ("30", total(DungeonSweepLayer::kTagSecondTotal));
}

// ---- refusals ----

TEST_F(DungeonSweepTest, NoSweepStartsWithoutALevelARoomyBagOrStamina) {
    struct Case {
        const char* name;
        unsigned int levelId;
        bool bagFull;
        unsigned int stamina;
        bool box;
        const char* logged;
    };
    // The refusals differ in how they are reported: a full bag opens a message box, the other two
    // leave a log entry. A null in the last column skips the log check.
    const Case cases[] = {
        {"no dungeon level", 0, false, 3, false, "no dungeon level"},
        {"full bag", kLevelId, true, 3, true, nullptr},
        {"no stamina", kLevelId, false, 0, false, "stamina purchase"},
    };
    open();
    choose(kTen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->SetDungeon(c.levelId, kMapPath);
        stl::shared_ptr<Tessarine::QMWallet> bag = hero->GetWallet(Tessarine::Wallet_1);
        // Each case starts from an emptied bag, so the full one does not carry over. One slot with
        // one item in it is full; eight empty slots have room.
        bag->DelAllItem(Tessarine::WalletSynch_Silent);
        bag->ResizeSlot(c.bagFull ? 1 : 8, Tessarine::WalletSynch_Silent);
        if (c.bagFull) bag->PlaceItem(0, Tessarine::QMGoods::make(10u), Tessarine::WalletSynch_Silent);
        setStamina(c.stamina);
        main_layer_test_support::mainLog().clear();
        press("AttackCallback");
        expectIdle();
        EXPECT_EQ(c.box, messageBoxShows());
        if (c.logged) {
            EXPECT_TRUE(mainLogged(c.logged));
        }
        EXPECT_EQ(0u, roundsSentIn(4.0f));
        // The box belongs to the scene and outlasts its case. Left there, it would make
        // messageBoxShows() true for the no-stamina case, which expects no box.
        if (cocos2d::CCNode* box = cocos2d::CCDirector::sharedDirector()->getRunningScene()->getChildByTag(
                Tessarine::MessageLayer::kBoxTag))
            box->removeFromParentAndCleanup(true);
    }
}

TEST_F(DungeonSweepTest, WithoutItsWheelTheStartButtonDoesNothing) {
    // With its tag changed, the wheel can no longer be found by the dialog, so getRoundWheel() is
    // null while the rest of the layout is built as usual.
    const std::string edited =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + DungeonSweepLayer::kLayoutPath,
                     {{"t=\"80307\"", "t=\"80399\""}}, "sweep_no_wheel.xml");
    DungeonSweepLayer* bare =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<DungeonSweepLayer>(edited.c_str(),
                                                                                           mainScene);
    ASSERT_NE(nullptr, bare) << "a missing part does not fail the build";
    EXPECT_EQ(nullptr, bare->getRoundWheel());
    // Level, stamina and bag all allow a sweep here, which leaves the missing wheel as the reason
    // that none starts.
    bare->SetDungeon(kLevelId, kMapPath);
    cocos2d::SEL_MenuHandler start = bare->getMenuSelectorFunc("AttackCallback");
    ASSERT_NE(nullptr, start);
    (bare->*start)(nullptr);
    EXPECT_FALSE(bare->isSweeping());
    EXPECT_EQ(0u, roundsSentIn(4.0f));
}

// ---- awards ----

TEST_F(DungeonSweepTest, AwardsAddUpAndListTheKnownItems) {
    dialog->AddAward(Award(100, 20, {10, 99, 11}));
    dialog->AddAward(Award(50, 5, {12}));
    EXPECT_EQ(150, dialog->getMoneyTotal());
    EXPECT_EQ(25, dialog->getSecondTotal());
    EXPECT_EQ("150", total(DungeonSweepLayer::kTagMoneyTotal));
    EXPECT_EQ("25", total(DungeonSweepLayer::kTagSecondTotal));
    Tessarine::CommonPageScroll* list = dialog->getAwardList();
    // Ids 10, 11 and 12 make the three cells. The unknown 99 is skipped on its own: the 11 behind
    // it is still listed and the money of that award still counts.
    ASSERT_EQ(3u, list->getUnitCounts()) << "item 99 is not in the table";
    Tessarine::ItemIconCtl* first = dynamic_cast<Tessarine::ItemIconCtl*>(list->getUnit(0));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(Tessarine::theAtt.m_ItemAttribute.FindAttribute(10), first->getItemAttribute());
    EXPECT_EQ(DungeonSweepLayer::kAwardIconClassify, first->getIconClassify());

    // Totals do not wrap past the 32-bit range.
    dialog->AddAward(Award(2147483600, 0, {}));
    // 150 + 2147483600 is 2147483750, which is 103 above the largest 32-bit int, so the total
    // stops at that limit.
    EXPECT_EQ(2147483647, dialog->getMoneyTotal());

    // A new sweep starts from nothing.
    choose(kTen);
    press("AttackCallback");
    EXPECT_EQ(0, dialog->getMoneyTotal());
    EXPECT_EQ(0, dialog->getSecondTotal());
    // A cleared total is shown as an empty label and not as "0".
    EXPECT_EQ("", total(DungeonSweepLayer::kTagMoneyTotal));
    EXPECT_EQ(0u, list->getUnitCounts());
}

TEST_F(DungeonSweepTest, TenItemsFillTheListPageByPageAndShowTheLast) {
    Tessarine::CommonPageScroll* list = dialog->getAwardList();
    dialog->AddAward(Award(1, 1, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    dialog->AddAward(Award(1, 1, {10, 11, 12, 13, 14}));
    // Items are not merged: ids 10 to 14 come twice and take new cells the second time, so 10 + 5
    // gives 15.
    ASSERT_EQ(15u, list->getUnitCounts());
    const unsigned int perPage = list->getUnitCountsPerGridPage();
    ASSERT_GT(perPage, 0u);
    // Rounds the page count up: with 8 cells to a page it would be (15 + 7) / 8 = 2. Page indexes
    // start at 0, so the last page is the count less one.
    EXPECT_EQ((15u + perPage - 1) / perPage, list->getPageCount());
    EXPECT_EQ(list->getPageCount() - 1, list->getChoosedPageIndex());
}

// ---- the picture ----

class DungeonSweepRender : public DungeonSweepTest {
protected:
    // Makes the fixture draw offscreen, which reading the pixels and saving the screenshots depend
    // on.
    bool offscreen() const override { return true; }
};

TEST_F(DungeonSweepRender, TheDialogMidSweep) {
    // The sample bundle's own items.
    items.reset();
    open();
    choose(kTen);
    dialog->AddAward(Award(360, 90, {1, 2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(20, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("DungeonSweepRender", "idle"));
    // What the pictures are for: a round's takings listed and summed with the
    // dialog ready to start; then a new sweep running with only its own.
    expectIdle();
    EXPECT_EQ("360", total(DungeonSweepLayer::kTagMoneyTotal));
    EXPECT_EQ("90", total(DungeonSweepLayer::kTagSecondTotal));
    EXPECT_EQ(7u, dialog->getAwardList()->getUnitCounts());
    press("AttackCallback");
    // Must follow the press, because a start clears the earlier award. That is why 360 and 90 are
    // expected again below and not 720 and 180, and 3 items instead of 10.
    dialog->AddAward(Award(360, 90, {2, 4, 6}));
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("DungeonSweepRender", "sweeping"));
    expectSweeping();
    EXPECT_EQ("第1轮进行中", roundText());
    EXPECT_EQ("360", total(DungeonSweepLayer::kTagMoneyTotal));
    EXPECT_EQ("90", total(DungeonSweepLayer::kTagSecondTotal));
    EXPECT_EQ(3u, dialog->getAwardList()->getUnitCounts());
}

}  // namespace dungeonsweep_test

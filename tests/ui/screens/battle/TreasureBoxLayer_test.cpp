// The chest dialog hosted by the battle HUD: its hints and prices from the
// battle's level and the VIP table, the chests' entry on the stepped clock,
// opening chests (the request the battle manager sends), the awards arriving
// (the next paid price), and the leave, again and close buttons.

#include "ui/screens/battle/TreasureBoxLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/PallwickTouchDispatcher.h"
#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCTouchDispatcher.h"
#include "net/packets/BattlePackets.h"
#include "subject/QMTimePrisionSubject.h"
#include "support/GameTestSupport.h"
#include "tables/ItemSetAttribute.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/battle/ResultDialogsFixture.h"

namespace treasureboxlayer_test {

using Tessarine::BattleChestCtl;
using Tessarine::CTreasureBoxLayer;
typedef std::vector<unsigned char> Bytes;

// The id shared by the request a click sends and the award packet that `award` builds.
const unsigned short kChestRequest = 287;

// Adds what chests need on top of the HUD fixture: an item set for the level to name, money on the
// hero, and helpers that build the dialog, click a chest, deliver an award and read the prices
// back.
class TreasureBoxLayerTest : public result_dialogs_fixture::ResultDialogsFixture {
protected:
    void SetUp() override {
        ResultDialogsFixture::SetUp();
        // The only set holds one entry, item 10 of the base fixture's item table, so the two GUIDs
        // have to stay in step.
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::ItemSetAttribute>(),
            "<Table><item ID=\"1\" Guid=\"3A000001-0000-0000-0000-000000000001\" Name=\"full\">"
            "<item GuidItem=\"7C000010-0000-0000-0000-000000000010\" ItemCount=\"1\" DropRate=\"100\"/></item>"
            "</Table>"));
        level->NormalSet = _String2Guid("3A000001-0000-0000-0000-000000000001");
        level->GoldSet = level->NormalSet;
        // Far above the highest prices used here, 20 gold and 300 copper, so that money is not
        // what decides a test.
        heroUnit->ChgCurrency(Tessarine::MoneyClassify_Gold, 100000, false, false, false, false);
        heroUnit->ChgCurrency(Tessarine::MoneyClassify_Copper, 100000, false, false, false, false);
        // The hints test writes the level straight into the hero's attribute, so the old value is
        // kept for TearDown.
        savedHeroLevel = heroUnit->attribute ? heroUnit->attribute->Level : 0;
    }
    void TearDown() override {
        // Has to come before the base teardown, which empties heroUnit and leaves nothing to
        // restore the level through.
        if (heroUnit && heroUnit->attribute) heroUnit->attribute->Level = savedHeroLevel;
        ResultDialogsFixture::TearDown();
        // Released last, as the base does with its items, so the set table's swap outlasts the
        // teardown of the battle.
        sets.reset();
    }

    // Has the HUD make the dialog and returns the one the HUD then holds. The result is null when
    // no battle scene is set, so callers check it first.
    CTreasureBoxLayer* chests() {
        hud->setTreasureBoxLayer();
        return hud->getTreasureBoxLayer();
    }
    // VIP rows 0..n-1 whose extra paid chests of stage type 3 are 10 times
    // the VIP level, and of type 2 the level itself.
    static void VipRows(int n) {
        // The row's position is the VIP level, so old rows must go first or every level would read
        // the wrong one. VipRows(10) gives levels 0 to 9, and row 5 holds 5 and 50.
        Tessarine::theAtt.vipCapabilities.clear();
        for (int v = 0; v < n; ++v) {
            Tessarine::VipCapability row;
            row.extraChest1 = v;
            row.extraChest2 = 10 * v;
            Tessarine::theAtt.vipCapabilities.push_back(row);
        }
    }
    void setVip(unsigned int vip) { heroUnit->ModifySingleValue(Tessarine::SVC_Vip, vip, false, false); }
    // Keeps two failures apart: "(hidden)" means the value is absent, of another type or not
    // visible, while an empty string means it is visible but has no text.
    static std::string costText(BattleChestCtl* chest, int tag) {
        Tessarine::IconValueCtl* value = dynamic_cast<Tessarine::IconValueCtl*>(chest->getChildByTag(tag));
        if (!value || !value->isVisible()) return "(hidden)";
        return value->valueLabel && value->valueLabel->getString() ? value->valueLabel->getString() : "";
    }
    // An award as the packet handler passes it on: the counters first.
    void award(unsigned int item, bool paid, unsigned int index, unsigned int opened) {
        // The packet is filled in directly rather than read from bytes. The count is fixed at 2,
        // which the awards test reads back from the dialog.
        Tessarine::NetPacket_ResultAward packet(kChestRequest);
        packet.itemId = item;
        packet.itemCount = 2;
        packet.chestKind = paid ? 1 : 0;
        packet.chestIndex = index;
        packet.openedCount = opened;
        // The cast turns index 0xFFFFFFFF into -1 for the field, while the packet keeps the
        // unsigned value.
        field->OnChestAward(paid, static_cast<int>(index), opened);
        hud->showResultAward(packet);
    }
    // Hands the event to the chest itself, so it works although the fixture has set the director's
    // touch dispatcher to null.
    static void click(BattleChestCtl* chest) {
        chest->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), static_cast<unsigned int>(cocos2d::kCCTouchEventClick),
                                    nullptr);
    }
    // Builds the expected bytes of a log packet. In these tests the first number is 7, and the
    // second is 0 for a free chest, 1 for a paid chest and 2 for the leave button.
    static Bytes LogFrame(int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt packet(240);
        packet.n1 = a;
        packet.n2 = b;
        packet.n3 = c;
        return test_support::PacketFrame(packet);
    }
    // Looks in the dialog the HUD holds now, so the result belongs to that dialog only. It is null
    // without a dialog, or when the tagged node is not a menu item.
    cocos2d::CCMenuItem* button(int tag) {
        return dynamic_cast<cocos2d::CCMenuItem*>(part(hud->getTreasureBoxLayer(), tag));
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    int savedHeroLevel = 0;
};

TEST_F(TreasureBoxLayerTest, WithoutABattleThereAreNoChests) {
    app->setBattleScene(nullptr);
    EXPECT_EQ(nullptr, chests());
    // These two calls have no expectation of their own: the test passes if they return with no
    // dialog to work on.
    hud->showTreasureBoxLayer();
    hud->setCustomCoin(5, 6);
}

TEST_F(TreasureBoxLayerTest, PaidChestsStartAtTheLevelsPriceAndAllAreHidden) {
    level->CostGold = 20;
    level->CostCoin = 300;
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(-1, layer->getSelectedIndex());
    for (int i = 0; i < CTreasureBoxLayer::kChestsPerKind; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, layer->getChest(false, i));
        ASSERT_NE(nullptr, layer->getChest(true, i));
        EXPECT_FALSE(layer->getChest(false, i)->isVisible());
        EXPECT_EQ("x20", costText(layer->getChest(true, i), BattleChestCtl::kFirstCostTag));
        EXPECT_EQ("x300", costText(layer->getChest(true, i), BattleChestCtl::kSecondCostTag));
    }
    // Replaces the prices on the paid chests. An amount of zero hides its value instead of showing
    // "x0".
    hud->setCustomCoin(7, 0);
    EXPECT_EQ("x7", costText(layer->getChest(true, 3), BattleChestCtl::kFirstCostTag));
    EXPECT_EQ("(hidden)", costText(layer->getChest(true, 3), BattleChestCtl::kSecondCostTag));
    // Chests of a kind are numbered 0 to 3, so 4 is the first index past the end and gives null.
    EXPECT_EQ(nullptr, layer->getChest(true, 4));
}

TEST_F(TreasureBoxLayerTest, TheHintsFollowTheLevelAndTheVipTable) {
    struct Case {
        const char* what;
        bool canAdd;
        int heroLevel;
        unsigned int vip;
        int vipRows;
        // Shown once the hero reaches FreeAddCondition: blank at level 10, present at exactly 20
        // and at 30. A blank hint is a single space, not an empty string.
        const char* freeHint;
        // Names the next VIP step and its chests, then the hero's own. The steps expected here are
        // 4 from VIP 0 and 3, 6 from VIP 4 and 5, and 9 from VIP 7. At VIP 5 that is row 6 with 60
        // and row 5 with 50. Eight rows end at VIP 7, so step 9 has no row and both numbers are
        // 70.
        const char* paidHint;
    } const cases[] = {
        {"no extra chests", false, 30, 5, 10, " ", " "},
        {"VIP 5", true, 30, 5, 10, "达到20级额外开启2次免费宝箱", "达到VIP6额外开启60次付费宝箱，当前可额外开启50次"},
        {"VIP 0, low level", true, 10, 0, 10, " ", "达到VIP4额外开启40次付费宝箱，当前可额外开启0次"},
        {"VIP 3", true, 20, 3, 10, "达到20级额外开启2次免费宝箱", "达到VIP4额外开启40次付费宝箱，当前可额外开启30次"},
        {"VIP 4", true, 20, 4, 10, "达到20级额外开启2次免费宝箱", "达到VIP6额外开启60次付费宝箱，当前可额外开启40次"},
        {"VIP 7, short table", true, 20, 7, 8, "达到20级额外开启2次免费宝箱",
         "达到VIP9额外开启70次付费宝箱，当前可额外开启70次"},
        {"no VIP table", true, 20, 5, 0, "达到20级额外开启2次免费宝箱", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new HUD and dialog, so no hint text carries over from the case before.
        // The dialog goes first, while the HUD that hands it out is still there.
        if (CTreasureBoxLayer* old = hud->getTreasureBoxLayer()) old->removeFromParentAndCleanup(true);
        hud->removeFromParentAndCleanup(true);
        hud = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CBattleMainLayer>(
            "ui/config/battle/ui_config_battle_main.xml", scene);
        ASSERT_NE(nullptr, hud);
        // The scene has to be given the new HUD, as in the fixture's SetUp, because the one it
        // adopted before has just been removed.
        scene->adopt(hud);
        level->CanAddTimes = c.canAdd;
        level->FreeAddCondition = 20;
        level->FreeAddTimes = 2;
        // Type 3 picks the extraChest2 column, which is why VIP 6 reads as 60 chests and not 6.
        level->Type = static_cast<Tessarine::BattleStageType>(3);
        heroUnit->attribute->Level = c.heroLevel;
        VipRows(c.vipRows);
        setVip(c.vip);
        CTreasureBoxLayer* layer = chests();
        ASSERT_NE(nullptr, layer);
        EXPECT_EQ(c.freeHint, text(part(layer, CTreasureBoxLayer::kFreeHintTag)));
        EXPECT_EQ(c.paidHint, text(part(layer, CTreasureBoxLayer::kPaidHintTag)));
    }
}

// Entry: chests k = 0..7 at 0.5 + 0.1 k s, the buttons at 1.5 s.
TEST_F(TreasureBoxLayerTest, TheChestsComeInOneByOneAndTheLeaveButtonIsReady) {
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    cocos2d::CCMenuItem* leave = button(CTreasureBoxLayer::kLeaveTag);
    ASSERT_NE(nullptr, leave);
    // Disabled by hand, so that finding it enabled below proves that showing the dialog did it. It
    // is enabled at once but stays invisible until the buttons enter.
    leave->setEnabled(false);
    // The laid-out position, compared at the end to show that the entry brings the chest back to
    // its own height.
    const cocos2d::CCPoint home = layer->getChest(true, 3)->getPosition();
    hud->showTreasureBoxLayer();
    EXPECT_TRUE(leave->isEnabled());
    // Falls between k = 0 at 0.5 s and k = 1 at 0.6 s, so exactly one chest may be visible.
    run(0.55f);
    EXPECT_TRUE(layer->getChest(false, 0)->isVisible());
    EXPECT_FALSE(layer->getChest(false, 1)->isVisible());
    run(0.7f);  // 1.25 s: k = 7 appears at 1.2 s
    // The free chests are k = 0 to 3 and the paid ones 4 to 7, so paid chest 3 is the last to
    // enter.
    EXPECT_TRUE(layer->getChest(true, 3)->isVisible());
    EXPECT_FALSE(leave->isVisible());
    EXPECT_FALSE(button(CTreasureBoxLayer::kAgainTag)->isVisible()) << "outside the time prison as laid out";
    // Brings the total to 1.55 s, just past the buttons' 1.5 s.
    run(0.3f);
    EXPECT_TRUE(leave->isVisible());
    EXPECT_FLOAT_EQ(home.y, layer->getChest(true, 3)->getPositionY());
}

TEST_F(TreasureBoxLayerTest, OpeningAChestAsksForItAtOnce) {
    level->CostGold = 20;
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    // Drops the frames sent while the dialog was made, so the counts below cover the click alone.
    TakeFrames();
    click(layer->getChest(false, 2));
    EXPECT_EQ(1, CountFrames(LogFrame(7, 0, 0)));
    // The request carries the chest's index within its kind and its price. A free chest asks with
    // price 0.
    EXPECT_EQ(1, CountFrames(test_support::IntIntPacketFrame(kChestRequest, 2, 0)));
    EXPECT_EQ(2, layer->getSelectedIndex());
    TakeFrames();
    click(layer->getChest(true, 1));
    EXPECT_EQ(1, CountFrames(LogFrame(7, 1, 0)));
    // The index starts again at 0 for paid chests, so 1 is the second paid chest, and 20 is the
    // level's CostGold.
    EXPECT_EQ(1, CountFrames(test_support::IntIntPacketFrame(kChestRequest, 1, 20)));
    // A paid chest whose price is not shown still asks as a paid one.
    TakeFrames();
    // With both amounts zero there is no price to send, and the selected price becomes 1. A 0
    // would make the frame identical to the request for free chest 0.
    hud->setCustomCoin(0, 0);
    click(layer->getChest(true, 0));
    EXPECT_EQ(1u, layer->getSelectedPrice());
    EXPECT_EQ(1, CountFrames(test_support::IntIntPacketFrame(kChestRequest, 0, 1)));
}

TEST_F(TreasureBoxLayerTest, AwardsOpenTheirChestOnlyWhenTheItemExists) {
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    struct Case {
        const char* what;
        unsigned int item;
        bool paid;
        unsigned int index;
        // Which picture the chest shows, as opposed to its own opened flag in the next field. The
        // two differ for item 0, where the chest shows as open but is not marked. Item 99 is not
        // in the table, so it changes neither.
        bool looksOpened;
        bool marked;
    } const cases[] = {
        {"nothing inside", 0, false, 1, true, false},
        {"unknown item", 99, false, 2, false, false},
        {"item", 10, false, 3, true, true},
        {"paid item", 11, true, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        award(c.item, c.paid, c.index, 1);
        BattleChestCtl* chest = layer->getChest(c.paid, static_cast<int>(c.index));
        EXPECT_EQ(c.looksOpened, chest->getChildByTag(BattleChestCtl::kOpenedTag)->isVisible());
        EXPECT_EQ(!c.looksOpened, chest->getChildByTag(BattleChestCtl::kClosedTag)->isVisible());
        EXPECT_EQ(c.marked, chest->opened);
    }
    // Left by the last case, item 11 with the fixed count of 2.
    EXPECT_EQ(11u, layer->getAwardItem());
    EXPECT_EQ(2u, layer->getAwardCount());
    // Indexes outside 0-3 mark no chest: -1 by design, others from a bad packet.
    for (unsigned int index : {0xFFFFFFFFu, 4u, 1000u}) {
        // Item 12 exists, so the dialog stores the award although no chest takes it.
        award(12, false, index, 2);
        EXPECT_EQ(12u, layer->getAwardItem()) << index;
    }
    // Only the "item" case marked a free chest. Any other mark would mean that an index outside
    // the range had reached a real chest.
    for (int i = 0; i < CTreasureBoxLayer::kChestsPerKind; ++i) EXPECT_EQ(i == 3, layer->getChest(false, i)->opened);
}

// Row 50/100/150/200 percent of 20 gold, three extra paid chests: after
// each award the next price; after the fourth it stays.
TEST_F(TreasureBoxLayerTest, EachPaidAwardShowsTheNextPrice) {
    level->CanAddTimes = true;
    level->Type = static_cast<Tessarine::BattleStageType>(3);
    level->CostGold = 20;
    level->CostCoin = 0;
    Tessarine::ActivityOpenBoxCost row;
    row.value1 = 50;
    row.value2 = 100;
    row.value3 = 150;
    row.value4 = 200;
    Tessarine::theAtt.activityOpenBoxCosts = {row};
    VipRows(1);
    // VipRows(1) gives row 0 no extra chests, so the three this test needs are written over it.
    Tessarine::theAtt.vipCapabilities[0].extraChest2 = 3;
    setVip(0);
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    // Chests start at the level's full 20, which is also the first price expected after an award.
    // Starting from 10, the row's 50 percent, makes that first change visible.
    hud->setCustomCoin(10, 0);
    // After award n the price is 20 gold times the row's value n + 1 in percent: 100 gives 20, 150
    // gives 30 and 200 gives 40. The fourth award has no further value, so x40 stays.
    const char* const expected[] = {"x20", "x30", "x40", "x40"};
    for (unsigned int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        award(10, true, n - 1, n);
        EXPECT_EQ(expected[n - 1], costText(layer->getChest(true, 3), BattleChestCtl::kFirstCostTag));
        EXPECT_EQ("(hidden)", costText(layer->getChest(true, 3), BattleChestCtl::kSecondCostTag));
    }
}

TEST_F(TreasureBoxLayerTest, WithoutPriceRowsOrVipRowsThePriceStays) {
    level->CanAddTimes = true;
    level->Type = static_cast<Tessarine::BattleStageType>(2);
    level->CostGold = 20;
    for (int emptied : {0, 1}) {
        SCOPED_TRACE(emptied);
        Tessarine::ActivityOpenBoxCost row;
        // 100 percent of 20 gold would turn the price into x20 if the row were used, which cannot
        // be mistaken for the x9 set below.
        row.value2 = 100;
        Tessarine::theAtt.activityOpenBoxCosts = {row};
        VipRows(3);
        // Both tables are filled and then just one is emptied, so each pass shows that a single
        // missing table is enough to keep the price.
        if (emptied == 0)
            Tessarine::theAtt.activityOpenBoxCosts.clear();
        else
            Tessarine::theAtt.vipCapabilities.clear();
        CTreasureBoxLayer* layer = chests();
        ASSERT_NE(nullptr, layer);
        hud->setCustomCoin(9, 0);
        award(10, true, 0, 1);
        EXPECT_EQ("x9", costText(layer->getChest(true, 2), BattleChestCtl::kFirstCostTag));
    }
}

TEST_F(TreasureBoxLayerTest, LeavingSendsTheLeaveAndHoldsTheButtonForTenSeconds) {
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    hud->showTreasureBoxLayer();
    // Past the 1.5 s at which the buttons enter.
    run(2.0f);
    cocos2d::CCMenuItem* leave = button(CTreasureBoxLayer::kLeaveTag);
    ASSERT_NE(nullptr, leave);
    TakeFrames();
    leave->activate();
    EXPECT_EQ(1, CountFrames(LogFrame(7, 2, 0)));
    // The leave request is packet 262 without a body.
    EXPECT_EQ(1, CountFrames(NullFrame(262)));
    EXPECT_FALSE(leave->isEnabled());
    // The wait is an action running on the button itself, so it advances with the stepped frames.
    EXPECT_NE(nullptr, leave->getActionByTag(CTreasureBoxLayer::kLeaveWaitActionTag));
    // Leaving records these lead steps for the session. The fixture forgets them in TearDown,
    // otherwise an earlier test could make this pass.
    for (unsigned int step : {10u, 11u, 12u}) EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(step)) << step;
    // 9.9 s and then 10.1 s lie on either side of the ten-second wait.
    run(9.9f, 0.1f);
    EXPECT_FALSE(leave->isEnabled());
    run(0.2f, 0.1f);
    EXPECT_TRUE(leave->isEnabled());
    // Showing the chests again makes it ready at once.
    leave->activate();
    // The second press has started the wait again, so an enabled button here means that showing
    // the dialog cut it short.
    hud->showTreasureBoxLayer();
    EXPECT_TRUE(leave->isEnabled());
}

TEST_F(TreasureBoxLayerTest, AgainDependsOnTheBattleKind) {
    struct Case {
        const char* what;
        int kind;
        // Whether pressing the button sends the leave request. The arena and the time prison send
        // none, yet the button still goes into its wait.
        bool leaves;
        bool nextFloor;
    } const cases[] = {
        {"stage", 6, true, false},
        {"tutorial", 9, true, false},
        {"arena", 7, false, false},
        {"time prison", 8, false, true},
    };
    stl::shared_ptr<Tessarine::QMTimePrisionSubject> tower = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
    heroUnit->timePrisionSubject = tower;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // There is no line for kind 6, because that is the field the fixture starts with. The
        // stage case therefore has to stay first, before another battle replaces it.
        if (c.kind == 8) useBattleOf<Tessarine::BattleUnitsManager_TimePrision>();
        if (c.kind == 9) useBattleOf<Tessarine::BattleUnitsManager_Newbie>();
        if (c.kind == 7) useBattleOf<Tessarine::BattleUnitsManager_JJC>();
        ASSERT_EQ(c.kind, field->get_Kind());
        CTreasureBoxLayer* layer = chests();
        ASSERT_NE(nullptr, layer);
        hud->showTreasureBoxLayer();
        run(2.1f);
        cocos2d::CCMenuItemLabel* again = dynamic_cast<cocos2d::CCMenuItemLabel*>(button(CTreasureBoxLayer::kAgainTag));
        ASSERT_NE(nullptr, again);
        // Only the time prison shows the button, with its label changed to the next floor.
        EXPECT_EQ(c.nextFloor, again->isVisible());
        if (c.nextFloor) {
            cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(again->getLabel());
            ASSERT_NE(nullptr, label);
            EXPECT_EQ(std::string("下一层"), label->getString());
        }
        // Enabled by hand, so that finding it disabled afterwards is the callback's doing. The
        // callback is called directly because the button is invisible in three of the four cases.
        again->setEnabled(true);
        TakeFrames();
        layer->btnAgainCallback(again);
        EXPECT_EQ(c.leaves ? 1 : 0, CountFrames(NullFrame(262)));
        EXPECT_FALSE(again->isEnabled());
        EXPECT_NE(nullptr, again->getActionByTag(CTreasureBoxLayer::kAgainWaitActionTag));
        // Just over the ten seconds the button is held.
        run(10.1f, 0.5f);
        EXPECT_TRUE(again->isEnabled());
    }
}

TEST_F(TreasureBoxLayerTest, ClosingHidesTheChestsWithoutLeaving) {
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    // The fixture leaves the dispatcher null, so one is installed here. Otherwise the check after
    // closing would pass without the dialog doing anything.
    director->setNativeTouchDispatcher(cocos2d::PallwickTouchDispatcher::create());
    hud->showTreasureBoxLayer();
    TakeFrames();
    EXPECT_NE(nullptr, layer->getMenuSelectorFunc("btnClose"));
    layer->btnCloseCallback(nullptr);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(nullptr, director->getNativeTouchDispatcher());
    EXPECT_TRUE(TakeFrames().empty()) << "nothing sent";
    for (unsigned int step : {10u, 11u, 12u}) EXPECT_TRUE(Tessarine::CLeadInfoLayer::HasSaveLead(step)) << step;
    // The back key does the same.
    hud->showTreasureBoxLayer();
    layer->rnOnNativeTouchEvent(cocos2d::CCPoint(), static_cast<unsigned int>(cocos2d::kCCTouchEventKeyBack), nullptr);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(TreasureBoxLayerTest, AnswersItsThreeButtons) {
    CTreasureBoxLayer* layer = chests();
    ASSERT_NE(nullptr, layer);
    for (const char* name : {"btnLeave", "btnClose", "btnAgain"}) EXPECT_NE(nullptr, layer->getMenuSelectorFunc(name)) << name;
    // "btnLeaveX" begins with a real name, so it shows that names must match in full.
    for (const char* other : {"btnCallback", "", "btnLeaveX"}) EXPECT_EQ(nullptr, layer->getMenuSelectorFunc(other)) << other;
    EXPECT_EQ(nullptr, layer->getMenuSelectorFunc(nullptr));
}

}  // namespace treasureboxlayer_test

// The daily timed activity list: which rows it builds and in what order,
// each row's state per activity type, and where its buttons lead.

#include <gtest/gtest.h>

#include "ui/screens/activity/GameActivityTestSupport.h"
#include "ui/screens/main/NewbieActivityShopLayer.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"

namespace gameeverydayactivity_test {

using gameactivity_test_support::GameActivityFixture;

// Adds nothing to the fixture; the name groups the tests of the daily list.
class EveryDayActivity : public GameActivityFixture {};

// Rows come in table order, with a running one moved to the front: at level 30 the hunt, 6, passes
// 1 and 2, while at level 0 it stays behind them. Rows 11 and 12 exist just while newbie time is
// left, so 100 seconds add them at the end and 0 leaves them out.
TEST_F(EveryDayActivity, RowsRunningFirstWithoutNewbieRowsOnceTheirTimeIsOver) {
    const struct {
        int level;
        uint32_t newbieSeconds;
        std::vector<int> rows;
    } cases[] = {
        // The thief hunt is open to the hero and moves to the top.
        {30, 0, {6, 1, 2, 8, 9, 10}},
        // A level-0 hero marks nothing running.
        {0, 0, {1, 2, 6, 8, 9, 10}},
        {30, 100, {6, 1, 2, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SCOPED_TRACE(c.newbieSeconds);
        setLevel(c.level);
        hero->newbieEndTime = c.newbieSeconds;
        // A fresh list each case: the cached one is built once.
        Daily* daily = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Daily>(Daily::kLayoutPath, mainScene);
        ASSERT_NE(nullptr, daily);
        EXPECT_EQ(c.rows, daily->RowIds());
        // The screen's copy marks rows; the subject's records stay as they were.
        EXPECT_FALSE(games->GetGameActivity(6)->StartActivity);
        // Removes this case's list before the next one is created in the same scene.
        daily->removeFromParentAndCleanup(true);
    }
}

TEST_F(EveryDayActivity, NewbieRowsAreHighlightedWhileTheirTimeLasts) {
    hero->newbieEndTime = 100;
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    EXPECT_TRUE(partShown(daily, 11, List::kHighlightTag));
    EXPECT_TRUE(partShown(daily, 12, List::kHighlightTag));
    // Row 10 is the counterexample: it is in the list too, but newbie time does not light it.
    EXPECT_FALSE(partShown(daily, 10, List::kHighlightTag));
}

TEST_F(EveryDayActivity, ShowingFillsEveryRow) {
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    ASSERT_TRUE(stacked(daily));
    EXPECT_EQ("说明1", part(daily, 1, List::kDescTag));
    EXPECT_EQ("255,255,255", colour(daily, 1, List::kDescTag));
    EXPECT_EQ("30级开启", part(daily, 1, List::kLevelTag));
    // Level 30 is exactly what the row asks for, so the limit itself counts as reached and the
    // text stays black.
    EXPECT_EQ("0,0,0", colour(daily, 1, List::kLevelTag));
    // The limited world boss gets its count, kept hidden.
    EXPECT_EQ("0/1", part(daily, 1, List::kCountTag));
    EXPECT_FALSE(partShown(daily, 1, List::kCountTag));
    EXPECT_EQ("12:00:00", part(daily, 1, List::kTime2Tag));
    EXPECT_EQ("12:30:00", part(daily, 1, List::kTime3Tag));
    EXPECT_FALSE(partShown(daily, 1, List::kAddNumTag));
    // A new level does not need to show by itself; UpdateAllUI() redraws the rows, and 20 against
    // 30 turns the text red.
    setLevel(20);
    daily->UpdateAllUI();
    EXPECT_EQ("255,0,0", colour(daily, 1, List::kLevelTag));
}

// Slots 1, 4 and 7 stand for the first, second and third period, and the matching time turns
// green. The taken value is a set of bits: 0x2 marks the second period, so slot 4 stays enabled
// but loses its highlight. At level 0 the running time is still green, but the hero is below the
// row's level 1, so button and highlight are both off.
TEST_F(EveryDayActivity, StaminaSlotColoursTheRunningTime) {
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    const std::string green = "0,255,0", red = "255,0,0";
    const struct {
        int slot;
        int taken;
        int level;
        std::string time1, time2, time3;
        bool enabled;
        bool highlight;
    } cases[] = {
        {1, 0, 30, green, red, red, true, true},
        {4, 0x2, 30, red, green, red, true, false},
        {7, 0, 30, red, red, green, true, true},
        {0, 0, 30, red, red, red, false, false},
        {1, 0, 0, green, red, red, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        setLevel(c.level);
        // Slot 0 means closed. Period and taken flags are both set anew in each case, so nothing
        // carries over from the one before.
        fixTime->StartFixTimeActivity(c.slot != 0 ? 1 : 0, c.slot);
        fixTime->SetRewardFlg(c.taken);
        ASSERT_TRUE(daily->UpdateUI(2));
        EXPECT_EQ(c.time1, colour(daily, 2, List::kTime1Tag));
        EXPECT_EQ(c.time2, colour(daily, 2, List::kTime2Tag));
        EXPECT_EQ(c.time3, colour(daily, 2, List::kTime3Tag));
        EXPECT_EQ(c.enabled, enabled(daily, 2));
        EXPECT_EQ(c.highlight, partShown(daily, 2, List::kHighlightTag));
    }
    EXPECT_EQ("12:00-14:00", part(daily, 2, List::kTime1Tag));
    EXPECT_EQ("21:00-23:00", part(daily, 2, List::kTime3Tag));
}

// Both activities use the same codes: 1 is the first time running, 4 the second, and states 2 and
// 3 leave both times red. Button and highlight go together, on for 1 and 4 and off otherwise.
TEST_F(EveryDayActivity, ThiefHuntAndWorldBossFollowTheirStates) {
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    const struct {
        int id;
        int state;
        bool first;   // label 10 green
        bool second;  // label 11 green
        bool open;
    } cases[] = {
        {6, 1, true, false, true}, {6, 4, false, true, true}, {6, 2, false, false, false},
        {1, 1, true, false, true}, {1, 4, false, true, true}, {1, 3, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.state);
        // The states live in different subjects and under different names, hence the branch.
        if (c.id == 6) {
            hunt->state = c.state;
        } else {
            boss->status = c.state;
        }
        ASSERT_TRUE(daily->UpdateUI(c.id));
        EXPECT_EQ(c.first ? "0,255,0" : "255,0,0", colour(daily, c.id, List::kTime2Tag));
        EXPECT_EQ(c.second ? "0,255,0" : "255,0,0", colour(daily, c.id, List::kTime3Tag));
        EXPECT_EQ(c.open, enabled(daily, c.id));
        EXPECT_EQ(c.open, partShown(daily, c.id, List::kHighlightTag));
    }
}

// The test's card table allows another card at 5 days left or fewer. With 3 days and today's gold
// taken the button offers renewal; with 10 days it keeps the claim text but is disabled. Gold not
// yet taken comes first and enables the claim in both cases. The highlight depends on the days
// alone, so it stays on after the gold is taken.
TEST_F(EveryDayActivity, MonthlyCardTextsFollowDaysAndTodaysGold) {
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    const struct {
        int days;
        bool taken;
        const char* text;
        bool enabled;
        const char* left;
    } cases[] = {
        {0, false, "包月", true, ""},
        {3, true, "续费", true, "包月剩余天数3"},
        {3, false, "领取", true, "包月剩余天数3"},
        // Too many days left for another card.
        {10, true, "领取", false, "包月剩余天数10"},
        {10, false, "领取", true, "包月剩余天数10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        SCOPED_TRACE(c.taken);
        // Written straight into the subject, which is why UpdateUI() has to follow before the row
        // is read.
        card->CanGetNum = c.days;
        card->Geted = c.taken ? 1 : 0;
        ASSERT_TRUE(daily->UpdateUI(8));
        EXPECT_EQ(c.text, buttonText(daily, 8));
        EXPECT_EQ(c.enabled, enabled(daily, 8));
        EXPECT_EQ(c.left, part(daily, 8, List::kMonthlyTag));
        EXPECT_EQ("255,0,0", colour(daily, 8, List::kMonthlyTag));
        EXPECT_EQ(c.days > 0, partShown(daily, 8, List::kHighlightTag));
    }
}

// The press follows the same rules as the texts: gold waiting sends packet 335, no card or one
// close to its end opens the charge screen, and 10 days with the gold taken does neither. The
// handler is called directly, so in that last case it has to refuse by itself and not by way of
// the disabled button.
TEST_F(EveryDayActivity, MonthlyCardPressTakesGoldOrOpensTheCharge) {
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    Tessarine::NetPacket_Null gold(335);
    const std::vector<unsigned char> goldFrame = test_support::PacketFrame(gold);
    const struct {
        int days;
        bool taken;
        bool takesGold;
        bool charges;
    } cases[] = {
        {0, false, false, true},
        {3, false, true, false},
        {3, true, false, true},
        {10, false, true, false},
        {10, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        SCOPED_TRACE(c.taken);
        // Closes the charge screen a former case opened; left on the stack, it would make a later
        // case look as if it had charged.
        if (cocos2d::CCNode* charge = mainLayer->getBuiltChargeMainLayer()) mainLayer->closeUI(charge);
        card->CanGetNum = c.days;
        card->Geted = c.taken ? 1 : 0;
        daily->btnEnterActivity(8, Tessarine::GameActivityCtl::kEnterCode);
        frame(0.0f);
        const auto frames = takeFrames();
        // Counts one particular frame, because opening the charge screen may send others.
        EXPECT_EQ(c.takesGold ? 1u : 0u, count(frames, goldFrame));
        cocos2d::CCNode* charge = mainLayer->getBuiltChargeMainLayer();
        // A charge screen built earlier can still exist while closed, so being on the stack is
        // what decides.
        EXPECT_EQ(c.charges, charge != nullptr && stacked(charge));
    }
}

TEST_F(EveryDayActivity, ButtonsLeadToTheirDialogsOrAskToEnter) {
    // Without newbie time left, rows 11 and 12 would not be built.
    hero->newbieEndTime = 100;
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    daily->btnEnterActivity(11, Tessarine::GameActivityCtl::kEnterCode);
    EXPECT_TRUE(stacked(mainLayer->getNewbieActivityShopLayer()));
    daily->btnEnterActivity(12, Tessarine::GameActivityCtl::kEnterCode);
    EXPECT_TRUE(stacked(mainLayer->getNewbieActivityTreasureBowlLayer()));
    // Drops whatever the two dialogs sent, so the stamina request can be compared alone.
    takeFrames();
    // The stamina row asks the server.
    daily->btnEnterActivity(2, Tessarine::GameActivityCtl::kEnterCode);
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::IntIntPacketFrame(329, 2, 1)}, takeFrames());
}

TEST_F(EveryDayActivity, SignMarksTheNamedRow) {
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    // The sign is set by the activity's name in the table, not by its id; row 1 shows that other
    // rows stay unmarked.
    Tessarine::AppDelegate::getSceneHooks()->setEveryDayActivitySign(mainLayer, "抓捕逃犯");
    EXPECT_TRUE(partShown(daily, 6, Tessarine::GameActivityCtl::kSignTag));
    EXPECT_FALSE(partShown(daily, 1, Tessarine::GameActivityCtl::kSignTag));
}

TEST_F(EveryDayActivity, HidingTurnsTheMainButtonEffectOff) {
    // Lights the button first, so that the "0" after closing shows a change.
    mainLayer->setMainBtnEffect(static_cast<Tessarine::OpenMainBtnClassify>(Daily::kMainButton), true);
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    daily->btnCloseCallback(nullptr);
    EXPECT_EQ("0", effect(Daily::kMainButton));
}

TEST_F(EveryDayActivity, RefreshHookRedrawsOnlyABuiltList) {
    // Called before the list exists: the hook must neither fail nor build it, as the null below
    // shows.
    Tessarine::AppDelegate::getSceneHooks()->refreshEveryDayActivity(mainLayer);
    EXPECT_EQ(nullptr, mainLayer->getEveryDayActivityLayer());
    Daily* daily = openDaily();
    ASSERT_NE(nullptr, daily);
    // Changes the subject alone; it is the hook that carries the state into the row and enables
    // its button.
    hunt->state = 1;
    Tessarine::AppDelegate::getSceneHooks()->refreshEveryDayActivity(mainLayer);
    EXPECT_TRUE(enabled(daily, 6));
}

}  // namespace gameeverydayactivity_test

/*
 * Tests the luxury and normal lottery wheels, with each test playing both the player and the
 * server. A test opens a wheel through the shared fixture, presses a draw button or hands over a
 * reply packet, moves time on with step or run, and then reads the wheel's state. A reply with one
 * item spins the wheel and holds the award list back until it stops, while a reply with several
 * opens the list at once. The ticker tests feed record packets instead and follow the kept lines
 * and the cursor into them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/controls/RewardCells.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace lotterywheel_test {

using namespace lottery_test_support;
using Tessarine::CLuxuryLotteryDrawLayer;

const std::string kLuxuryLine3 = "Other 人品爆发，在豪华转盘中获得：红宝石";

// Adds the server's reply and a bounded spin to the shared fixture, so a test can go from a won
// item to a stopped wheel in two calls.
class LotteryWheelTest : public LotteryFixture {
protected:
    // A single-item award for the wheel of that kind (1 luxury, 4 normal).
    void award(Wheel* wheel, int kind, const Items& won) {
        Tessarine::NetPacket_AwardItemsShowTip packet = AwardPacket(kind, won);
        wheel->PlayAnimation(packet);
        startTimers();
    }
    // Steps until the spin stops (at most `limit` steps); the steps made.
    int spinToEnd(Wheel* wheel, int limit = 80) {
        int steps = 0;
        // The cap keeps a wheel that never stops from hanging the run. A spin from cell 0 to cell
        // 4 takes 36 steps, so 80 leaves ample room.
        while (wheel->isSpinning() && steps < limit) {
            step(wheel);
            ++steps;
        }
        return steps;
    }
};

TEST_F(LotteryWheelTest, CellsShowTheirRowsItemSetsAndClicksAreHeard) {
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    NormalWheel* normalWheel = screen->getNormalLayer();
    ASSERT_NE(nullptr, normalWheel);
    // Cell indexes count from 0 and row IDs from 1, so cell 0 must show row 1 and cell 7 row 8.
    // Both wheels follow the same rule.
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(nullptr, wheel->getCell(i)) << i;
        ASSERT_NE(nullptr, wheel->getCell(i)->getShootDayItem()) << i;
        EXPECT_EQ(static_cast<unsigned>(i + 1), wheel->getCell(i)->getShootDayItem()->ID);
        EXPECT_EQ("奖池" + std::to_string(i + 1), text(wheel->getCell(i), 102));
        ASSERT_NE(nullptr, normalWheel->getCell(i)->getLotteryItem()) << i;
        EXPECT_EQ(static_cast<unsigned>(i + 1), normalWheel->getCell(i)->getLotteryItem()->ID);
    }
    // The wheel's costs: the luxury one in gold, the normal one as coin magnitudes.
    EXPECT_EQ("280", costText(wheel, Wheel::kOneCostTag));
    // Ten draws cost nine times the single price: 9 x 280 = 2520.
    EXPECT_EQ("2520", costText(wheel, Wheel::kTenCostTag));
    EXPECT_EQ("45000", costText(normalWheel, Wheel::kTenCostTag));
}

// The edge of the spin: four passes from 7 to 0, the eight steps of lap 3
// slow it from 0.05 s to 0.45 s, the last pass keeps 0.45 s to the target.
TEST_F(LotteryWheelTest, SpinSlowsDownInItsThirdLapAndStopsOnTheWonCell) {
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    ASSERT_EQ(0, wheel->getPosition());
    ASSERT_TRUE(enabled(wheel, Wheel::kDrawTag));
    award(wheel, 1, {{5, 1}});  // item 5 is in set 5: cell 4
    EXPECT_EQ(4, wheel->getTarget());
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_FALSE(enabled(wheel, Wheel::kDrawTag));

    std::vector<float> lapThreeIntervals;
    int wraps = 0;
    int steps = 0;
    while (wheel->isSpinning() && steps < 80) {
        const int before = wheel->getPosition();
        step(wheel);
        ++steps;
        // The highlight moves exactly one cell a step, even while slowing down; only the time
        // between steps changes. From cell 7 it goes to (7 + 1) % 8 = 0, which counts as a wrap.
        EXPECT_EQ((before + 1) % 8, wheel->getPosition()) << "step " << steps;
        if (wheel->getPosition() == 0) ++wraps;
        // Read after the step, so the eight readings run from 0.10 to 0.45, which fits a rise of
        // 0.05 s at each step.
        if (wheel->getLaps() == 3) lapThreeIntervals.push_back(wheel->getInterval());
        // The isSpinning test matters on the final step: stopping puts the interval back to 0.05,
        // which would fail the 0.45 check.
        if (wheel->isSpinning() && wraps == 4) {
            EXPECT_NEAR(0.45f, wheel->getInterval(), 1e-4);
        }
    }
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_EQ(4, wraps);
    // Four full rounds of eight cells return the highlight to cell 0, and four more steps reach
    // cell 4.
    EXPECT_EQ(32 + 4, steps);
    EXPECT_EQ(4, wheel->getPosition());
    ASSERT_EQ(8u, lapThreeIntervals.size());
    EXPECT_NEAR(0.10f, lapThreeIntervals.front(), 1e-4);
    EXPECT_NEAR(0.45f, lapThreeIntervals.back(), 1e-4);
    // Reset for the next spin, the button back; the highlight stays on the cell.
    EXPECT_EQ(0, wheel->getLaps());
    EXPECT_NEAR(0.05f, wheel->getInterval(), 1e-6);
    EXPECT_TRUE(enabled(wheel, Wheel::kDrawTag));
    cocos2d::CCNode* highlight = Tessarine::NodeUtil::getDeepChildByTag(wheel, Wheel::kHighlightTag);
    ASSERT_NE(nullptr, highlight);
    cocos2d::CCNode* cell = wheel->getCell(4);
    // The cell and the highlight may have different parents, so both points are converted to world
    // space before they are compared. The highlight's position is relative to its parent, hence
    // the conversion through getParent.
    const cocos2d::CCPoint centre = cell->convertToWorldSpace(
        cocos2d::CCPoint(cell->getContentSize().width / 2, cell->getContentSize().height / 2));
    const cocos2d::CCPoint at = highlight->getParent()->convertToWorldSpace(highlight->getPosition());
    EXPECT_NEAR(centre.x, at.x, 1.0f);
    EXPECT_NEAR(centre.y, at.y, 1.0f);
    // No more steps once stopped.
    run(1.0f);
    EXPECT_EQ(4, wheel->getPosition());
}

TEST_F(LotteryWheelTest, SpinTargetsTheLastCellListingTheItemOrKeepsTheOldOne) {
    // The cases share one wheel and their order matters. Item 1 leaves the target at cell 0, and
    // the two items without a cell then keep it; placed straight after item 3 they would keep cell
    // 7 instead.
    const struct {
        unsigned int item;
        int target;
    } cases[] = {
        {3, 7},  // in sets 3 and 8: the later cell wins
        {1, 0},
        {9, 0},  // in no set: the target of the spin before (cell 0)
        {999, 0},  // not an item: likewise
    };
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    for (const auto& c : cases) {
        award(wheel, 1, {{c.item, 1}});
        // The target is fixed as soon as the reply arrives, before the first step; the position
        // catches up only when the spin ends.
        EXPECT_EQ(c.target, wheel->getTarget()) << c.item;
        spinToEnd(wheel);
        EXPECT_EQ(c.target, wheel->getPosition()) << c.item;
    }
}

TEST_F(LotteryWheelTest, OneDrawSpinsAndThenOpensTheAwardList) {
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    wheel->btnDrawCallback(nullptr);
    EXPECT_EQ(1, sentCount(344));
    EXPECT_FALSE(enabled(wheel, Wheel::kDrawTag));
    award(wheel, 1, {{2, 3}});
    // The list must stay closed while the wheel turns, or it would give the result away before the
    // highlight lands.
    EXPECT_FALSE(funcLayer->isAwardItemLayerShow());
    EXPECT_EQ((Items{{2, 3}}), wheel->getWonItems());
    spinToEnd(wheel);
    EXPECT_EQ(1, wheel->getPosition());
    EXPECT_TRUE(enabled(wheel, Wheel::kDrawTag));
    EXPECT_TRUE(funcLayer->isAwardItemLayerShow());
}

// The draw button comes back when the reply plays no spin.
TEST_F(LotteryWheelTest, AReplyWithoutASpinGivesTheDrawButtonBack) {
    // The empty reply comes first because nothing here closes the award list between cases; after
    // the reply with several items the list would already be showing.
    const struct {
        const char* name;
        Items won;
        bool list;
    } cases[] = {
        {"none", {}, false},
        {"several", {{1, 1}, {2, 5}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Wheel* wheel = openLuxury();
        ASSERT_NE(nullptr, wheel);
        wheel->btnDrawCallback(nullptr);
        ASSERT_FALSE(enabled(wheel, Wheel::kDrawTag));
        award(wheel, 1, c.won);
        EXPECT_FALSE(wheel->isSpinning());
        EXPECT_TRUE(enabled(wheel, Wheel::kDrawTag));
        EXPECT_EQ(c.list, funcLayer->isAwardItemLayerShow());
        // Each case opens its own screen. The fixture's pointer is cleared with the removal so
        // that it does not go on naming a screen that has been taken down.
        screen->removeFromParentAndCleanup(true);
        screen = nullptr;
    }
}

TEST_F(LotteryWheelTest, TenDrawsShowTheListAtOnceAndLockTheButtonForTwoSeconds) {
    hero->ModifySingleValue(Tessarine::SVC_Vip, 2, false, false);  // 20 draws a day
    NormalWheel* wheel = open() ? screen->getNormalLayer() : nullptr;
    ASSERT_NE(nullptr, wheel);
    ASSERT_TRUE(wheel->isVisible());
    wheel->btnTenDrawsCallback(nullptr);
    EXPECT_EQ(1, sentCount(351));
    EXPECT_FALSE(enabled(wheel, Wheel::kTenDrawsTag));
    Items won;
    // Ten entries: items 1 to 9 once each, then item 2 again with a count of 4, so one id appears
    // twice in the same reply.
    for (unsigned int k = 1; k <= 9; ++k) won.push_back(std::make_pair(k, 1u));
    won.push_back(std::make_pair(2u, 4u));
    award(wheel, 4, won);
    EXPECT_FALSE(wheel->isSpinning());
    EXPECT_TRUE(funcLayer->isAwardItemLayerShow());
    // The two runs straddle the limit: 1.9 s is still inside the lock and 2.1 s in total is past
    // it.
    run(1.9f);
    EXPECT_FALSE(enabled(wheel, Wheel::kTenDrawsTag));
    run(0.2f);
    EXPECT_TRUE(enabled(wheel, Wheel::kTenDrawsTag));
}

// The subjects' tests stop a draw: nothing is sent and the button stays.
TEST_F(LotteryWheelTest, ARefusedDrawSendsNothingAndKeepsTheButton) {
    NormalWheel* wheel = open() ? screen->getNormalLayer() : nullptr;
    ASSERT_NE(nullptr, wheel);
    normal->Times = 5;  // VIP 0 allows 5 a day
    wheel->btnDrawCallback(nullptr);
    EXPECT_TRUE(sentIds().empty());
    EXPECT_EQ("次数已用完", lastToast());
    EXPECT_TRUE(enabled(wheel, Wheel::kDrawTag));
    clearToasts();
    // With the day's count back at 0 the same press goes through, which shows that the count alone
    // stopped the first one.
    normal->Times = 0;
    wheel->btnDrawCallback(nullptr);
    EXPECT_EQ(1, sentCount(351));
}

TEST_F(LotteryWheelTest, TickerMovesUpEveryTwoSecondsAndWrapsRoundTheRecords) {
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    Tessarine::NetPacket_ShootSunRecords all =
        RecordsPacket(347, {{"甲", 1}, {"乙", 999}, {"丙", 2}});  // 999 is not an item: dropped
    wheel->RefreshRecord(all);
    // Two of the three records remain, and the ticker's wrap below depends on that number.
    ASSERT_EQ(2u, wheel->getRecords().size());
    EXPECT_EQ("甲 人品爆发，在豪华转盘中获得：青铜剑", std::string(wheel->getRecords()[0].c_str()));
    // Each run is slightly longer than the two-second period, so it covers one move of the ticker.
    // A new line enters at index 2 and the earlier ones shift towards index 0.
    run(2.05f);
    EXPECT_EQ("甲 人品爆发，在豪华转盘中获得：青铜剑", tickerLines(wheel)[2]);
    run(2.05f);
    EXPECT_EQ((std::vector<std::string>{" ", "甲 人品爆发，在豪华转盘中获得：青铜剑",
                                        "丙 人品爆发，在豪华转盘中获得：回春丹"}),
              tickerLines(wheel));
    // Both records have been shown, so the third move starts again from the first one.
    run(2.05f);
    EXPECT_EQ("甲 人品爆发，在豪华转盘中获得：青铜剑", tickerLines(wheel)[2]);
}

// The 21st line pushes out the oldest; another player's win comes next, the
// hero's own waits its turn.
TEST_F(LotteryWheelTest, NewRecordsKeepTwentyLinesAndOnlyOthersJumpTheQueue) {
    NormalWheel* wheel = open() ? screen->getNormalLayer() : nullptr;
    ASSERT_NE(nullptr, wheel);
    std::vector<std::pair<std::string, unsigned>> rows;
    // Exactly twenty rows fill the list, so the very next insert has to drop one.
    for (int i = 0; i < 20; ++i) rows.push_back(std::make_pair("P" + std::to_string(i), 1u));
    Tessarine::NetPacket_ShootSunRecords all = RecordsPacket(353, rows);
    wheel->RefreshRecord(all);
    ASSERT_EQ(20u, wheel->getRecords().size());
    EXPECT_EQ(0u, wheel->getRecordCursor());

    Tessarine::NetPacket_IntString own = WinPacket(354, 3, "Hero");
    wheel->InsertNewRecord(own);
    ASSERT_EQ(20u, wheel->getRecords().size());
    // P0 was the oldest and is gone, so P1 leads. The normal wheel's lines put a space before the
    // item name where the luxury wheel's put a full-width colon.
    EXPECT_EQ("P1 人品爆发，在幸运转盘中获得 青铜剑", std::string(wheel->getRecords().front().c_str()));
    EXPECT_EQ("Hero 人品爆发，在幸运转盘中获得 红宝石", std::string(wheel->getRecords().back().c_str()));
    // The hero's own line joins the end without moving the cursor, so it shows only after the
    // lines ahead of it.
    EXPECT_EQ(0u, wheel->getRecordCursor());

    Tessarine::NetPacket_IntString other = WinPacket(354, 2, "Other");
    wheel->InsertNewRecord(other);
    ASSERT_EQ(20u, wheel->getRecords().size());
    // The new line sits at index 19, the last of twenty, and the cursor jumps there so that the
    // next move shows it.
    EXPECT_EQ(19u, wheel->getRecordCursor());
    run(2.05f);
    EXPECT_EQ("Other 人品爆发，在幸运转盘中获得 回春丹", tickerLines(wheel)[2]);

    // A record of an unknown item changes nothing.
    Tessarine::NetPacket_IntString unknown = WinPacket(354, 999, "Other");
    wheel->InsertNewRecord(unknown);
    EXPECT_EQ(20u, wheel->getRecords().size());
    EXPECT_EQ("Other 人品爆发，在幸运转盘中获得 回春丹", std::string(wheel->getRecords().back().c_str()));
}

// A long record list keeps only its newest lines.
TEST_F(LotteryWheelTest, AFullRecordListKeepsItsNewestTwentyLines) {
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    std::vector<std::pair<std::string, unsigned>> rows;
    // Of P0 to P29 the first ten are dropped, which leaves P10 at the front.
    for (int i = 0; i < 30; ++i) rows.push_back(std::make_pair("P" + std::to_string(i), 1u));
    Tessarine::NetPacket_ShootSunRecords all = RecordsPacket(347, rows);
    wheel->RefreshRecord(all);
    ASSERT_EQ(20u, wheel->getRecords().size());
    EXPECT_EQ("P10 人品爆发，在豪华转盘中获得：青铜剑", std::string(wheel->getRecords().front().c_str()));
    // The cursor has to be a valid index into the shortened list, not into the thirty rows
    // received.
    EXPECT_LT(wheel->getRecordCursor(), 20u);
}

}  // namespace lotterywheel_test

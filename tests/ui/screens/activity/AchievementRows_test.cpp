// Which stage a row shows (the page walk and the walk after a claim), the
// currency a row shows, the centring of the reward line and the gift bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "subject/QMAchievementSubject.h"
#include "tables/FamousAttribute.h"
#include "ui/screens/activity/AchievementPreviewUnit.h"

namespace achievementrows_test {

using Tessarine::AchievementAttribute;
using Tessarine::AchievementProgress;
using Tessarine::AchievementRowFor;
using Tessarine::AchievementRowState;
using Tessarine::Achievement_SubAttribute;

// Checks the plain functions behind an achievement row, without a scene or a page: which stage it
// shows and how full, whether a gift bit is set, which currency it names and where the reward line
// sits. The tests run tables of cases, with the expected result written next to the input. The
// helper here builds a record whose stages carry nothing but their targets, in the order given, so
// a stage's index is its position in the list.
AchievementAttribute RecordWith(const std::vector<int>& targets) {
    AchievementAttribute record;
    record.type = static_cast<Tessarine::Achievement_Type>(1);
    for (int target : targets) {
        REF<Achievement_SubAttribute> stage;
        stage.CreateInstance(Tessarine::_Ctor());
        stage->Num = target;
        record.Steps.push_back(stage);
    }
    return record;
}

TEST(AchievementRowWalk, ShowsTheStageAtWorkOrTheFirstGiftToTake) {
    struct Case {
        const char* what;
        std::vector<int> targets;
        bool hasProgress;
        int value;
        uint64_t flags;
        bool keepLast;
        AchievementRowState expected;
    };
    // Every gift bit is set, so a stage that still counts as not taken can only lie outside the
    // 64-bit mask.
    const uint64_t all = ~0ull;
    const std::vector<int> three = {10, 20, 30};
    std::vector<int> sixtyFive;
    // 65 stages give the last one index 64, one past the highest bit, 63.
    for (int i = 1; i <= 65; ++i) sixtyFive.push_back(i);
    // Expected values are shown, stage, percent, claimable. The percent is value * 100 / target
    // without its fraction, held between 0 and 100: 15 of 20 gives 75, 99 of 30 gives 100. In the
    // large case 2000000000 * 100 no longer fits 32 bits, while the right answer is 95. Mask 0x6
    // leaves bit 0 clear, so the row goes back to stage 0 although stages 1 and 2 are taken.
    const Case cases[] = {
        {"no progress: stage 0 at 0", three, false, 0, 0, false, {true, 0, 0, false}},
        {"half way to the first", three, true, 5, 0, false, {true, 0, 50, false}},
        {"a third, truncated", {3}, true, 1, 0, false, {true, 0, 33, false}},
        {"first reached, gift open", three, true, 10, 0, false, {true, 0, 100, true}},
        {"first taken, on to the second", three, true, 15, 0x1, false, {true, 1, 75, false}},
        {"two reached, first taken", three, true, 25, 0x1, false, {true, 1, 100, true}},
        {"first open though later ones are taken", three, true, 30, 0x6, false, {true, 0, 100, true}},
        {"all reached and taken: no row", three, true, 30, 0x7, false, {false, 0, 0, false}},
        {"all taken after a claim: last stays", three, true, 99, 0x7, true, {true, 2, 100, false}},
        {"a big value does not overflow", {2100000000}, true, 2000000000, 0, false, {true, 0, 95, false}},
        {"a negative value shows 0", three, true, -5, 0, false, {true, 0, 0, false}},
        {"a target of 0 under a negative value", {0, 10}, true, -1, 0, false, {true, 0, 0, false}},
        {"stage 64 is never claimable", sixtyFive, true, 65, all, false, {true, 64, 100, false}},
        {"stage 64 after a claim too", sixtyFive, true, 65, all, true, {true, 64, 100, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AchievementAttribute record = RecordWith(c.targets);
        AchievementProgress progress;
        progress.Type = 1;
        progress.nParameter = c.value;
        progress.giftFlags = c.flags;
        // A null progress stands for a type the player has no entry for, and the row must still
        // come out, at stage 0.
        const AchievementRowState row = AchievementRowFor(record, c.hasProgress ? &progress : nullptr, c.keepLast);
        EXPECT_EQ(c.expected.shown, row.shown);
        // For a hidden row the other fields carry no promise, so they are not compared.
        if (!c.expected.shown) continue;
        EXPECT_EQ(c.expected.stage, row.stage);
        EXPECT_EQ(c.expected.percent, row.percent);
        EXPECT_EQ(c.expected.claimable, row.claimable);
    }
}

// 0x5 has bits 0 and 2 set, so stage 1 reads as not taken. Bit 63 is the last usable one.
TEST(AchievementRowWalk, GiftBitsCountOnlyInsideTheMask) {
    EXPECT_TRUE(Tessarine::AchievementStageClaimed(0x5, 0));
    EXPECT_FALSE(Tessarine::AchievementStageClaimed(0x5, 1));
    EXPECT_TRUE(Tessarine::AchievementStageClaimed(1ull << 63, 63));
    // Shifting a 64-bit value by a negative count or by 64 and more is undefined in C++, so these
    // indexes have to be turned away before the shift. The index is printed because the loop has
    // no trace.
    for (int index : {-1, 64, 65, 1000}) EXPECT_FALSE(Tessarine::AchievementStageClaimed(~0ull, index)) << index;
}

TEST(AchievementCurrency, TakesTheFirstPositiveWithItsIcon) {
    struct Case {
        int gold, coin, drug, potential;
        bool shown;
        int amount;
        unsigned int icon;
    };
    // The order of preference is gold, coin, drug, potential, and zero or negative amounts are
    // passed over: with -3 gold and 0 coin the 5 of drug wins. Icon 0 is a real icon, that of
    // coin, so only the shown flag tells that there is no currency.
    const Case cases[] = {
        {20, 100, 5, 7, true, 20, 1},  {0, 100, 5, 7, true, 100, 0}, {-3, 0, 5, 7, true, 5, 16},
        {0, 0, 0, 7, true, 7, 22},     {0, 0, 0, 0, false, 0, 0},    {-1, -1, -1, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        Achievement_SubAttribute stage;
        stage.Gold = c.gold;
        stage.Coin = c.coin;
        stage.Drug = c.drug;
        stage.Potential = c.potential;
        const Tessarine::AchievementCurrency currency = Tessarine::AchievementCurrencyOf(stage);
        SCOPED_TRACE(std::to_string(c.gold) + "/" + std::to_string(c.coin) + "/" + std::to_string(c.drug) + "/" +
                     std::to_string(c.potential));
        EXPECT_EQ(c.shown, currency.shown);
        if (!c.shown) continue;
        EXPECT_EQ(c.amount, currency.amount);
        EXPECT_EQ(c.icon, currency.iconIndex);
    }
}

TEST(AchievementRewardLine, CentresCaptionAmountAndItemInTheRow) {
    struct Case {
        float a, b;
        bool currency, item;
        float t, currencyX, itemX;
    };
    // First case: w = 40 + 20 = 60, so t = 30 + (880 - (60 + 60 + 120 + 31)) / 2 = 30 + 304.5 =
    // 334.5. Without an item v is 0 and the line moves right by 60, half of 120. In the last case
    // b is 999 to show that it is ignored: w becomes 60 + 20 = 80 and t = 324.5.
    const Case cases[] = {
        // t = a/2 + (W - (a + w + v + 31)) / 2 with w = b + 20, v = 120 with an item.
        {60, 40, true, true, 334.5f, 449.5f, 515.5f},
        {60, 40, true, false, 394.5f, 509.5f, 575.5f},
        // Without a currency its width is the caption's.
        {60, 999, false, true, 324.5f, 449.5f, 525.5f},
    };
    for (const Case& c : cases) {
        const Tessarine::AchievementRewardLine line =
            Tessarine::AchievementRewardLineFor(c.a, c.b, c.currency, c.item, 880.0f);
        EXPECT_FLOAT_EQ(c.t, line.t);
        // The caption is placed at t itself, and the currency and item positions follow to its
        // right.
        EXPECT_FLOAT_EQ(c.t, line.captionX);
        EXPECT_FLOAT_EQ(c.currencyX, line.currencyX);
        EXPECT_FLOAT_EQ(c.itemX, line.itemX);
    }
}

}  // namespace achievementrows_test

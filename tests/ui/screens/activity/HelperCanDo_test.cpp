/*
 * Checks a table of thirty numbered yes/no checks that tell whether the lead hero can do something
 * right now. Each test puts the hero into a state (level, wallets, home, arena, VIP values), looks
 * a check up by id and compares its answer. A check may also write a count, so the run helper
 * first fills that count with a marker; a test can then tell a check that wrote 0 from one that
 * wrote nothing. The VIP rows are global data, so the fixture sets them aside and puts them back
 * around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "subject/QMAthleticsSubject.h"
#include "subject/QMHomeSubject.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace helpercando_test {

using Tessarine::FindHelperCanDoCheck;
using Tessarine::HelperCanDoEntry;

// What a count holds when a check leaves it alone.
constexpr int kUntouched = 77;

class HelperCanDo : public main_layer_test_support::MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        if (HasFatalFailure()) return;
        // The rows sit in the global theAtt, which outlives the test, so they are copied before
        // the clear and restored in TearDown. Starting from none is also what gives the stamina
        // test its case without a VIP table.
        savedVip = Tessarine::theAtt.vipCapabilities;
        Tessarine::theAtt.vipCapabilities.clear();
        Tessarine::RegisterHelperCanDoChecks();
    }
    void TearDown() override {
        Tessarine::theAtt.vipCapabilities = savedVip;
        MainLayerFixture::TearDown();
    }

    // The check's answer; count starts at kUntouched.
    bool run(int id, int& count) {
        // A fatal ASSERT can't be used in a function that returns bool, so a missing entry is only
        // recorded here and the last line guards the call; an unknown id then answers false.
        const HelperCanDoEntry* entry = FindHelperCanDoCheck(id);
        EXPECT_NE(nullptr, entry) << id;
        count = kUntouched;
        return entry && entry->check(count);
    }
    bool run(int id) {
        int count = 0;
        return run(id, count);
    }

    stl::shared_ptr<Tessarine::QMHomeSubject> home() { return hero->homeSubject; }

    // Puts one goods of the sample item 2 into the hero's wallet of that kind.
    void fill(Tessarine::WalletClassify kind) {
        // An ASSERT in here leaves only this helper, not the test, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. The wallet is resized to 4 before index 1 is filled.
        stl::shared_ptr<Tessarine::QMWallet> wallet = hero->GetWallet(kind);
        ASSERT_TRUE(wallet);
        ASSERT_TRUE(wallet->ResizeSlot(4, Tessarine::WalletSynch_Silent));
        stl::shared_ptr<Tessarine::QMGoods> goods = Tessarine::QMGoods::make(2u);
        ASSERT_TRUE(goods);
        ASSERT_TRUE(wallet->PlaceItem(1, goods, Tessarine::WalletSynch_Silent));
    }

    std::vector<Tessarine::VipCapability> savedVip;
};

TEST_F(HelperCanDo, ThirtyChecksInIdOrderWithTheirNames) {
    const char* names[] = {
        "Forge",          "BuildingLvUp", "Plant",           "Trap",       "Egg",         "Fish",
        "SkySoul",        "EarthSoul",    "LifeSoul",        "Qinghuashi", "Guilingjing", "ZhaQianghuashi",
        "ZhaGuilingjing", "Food",         "RobFoodMaterial", "Guihuo",     "Guiqi",       "Gem",
        "LaunchAward",    "BuyMoney",     "GhostMoney",      "SkyLamp",    "Samsara",     "FriendDungeon",
        "HellRoad",       "Banquet",      "Athletics",       "BuyStamina", "Shop",        "FriendLvUp"};
    const std::vector<HelperCanDoEntry>& checks = Tessarine::HelperCanDoChecks();
    ASSERT_EQ(30u, checks.size());
    // The id doubles as the index into the table. Comparing addresses shows that the lookup
    // returns the table's own entry, not a copy.
    for (int id = 0; id < 30; ++id) {
        EXPECT_EQ(id, checks[static_cast<size_t>(id)].id);
        EXPECT_STREQ(names[id], checks[static_cast<size_t>(id)].name);
        EXPECT_EQ(&checks[static_cast<size_t>(id)], FindHelperCanDoCheck(id));
    }
    // Just past each end of the range 0 to 29.
    EXPECT_EQ(nullptr, FindHelperCanDoCheck(30));
    EXPECT_EQ(nullptr, FindHelperCanDoCheck(-1));
    // Registering again keeps one table.
    Tessarine::RegisterHelperCanDoChecks();
    // SetUp has already registered once, so a second call that appended would give 60 entries
    // here.
    EXPECT_EQ(30u, Tessarine::HelperCanDoChecks().size());
}

TEST_F(HelperCanDo, ChecksThatNeverPass) {
    // The hero has everything the other checks look at.
    setLevel(30);
    hero->ModifySingleValue(Tessarine::SVC_SkyLamp, 1, false, false);
    for (int id : {0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 20, 21, 29}) {
        int count = 0;
        EXPECT_FALSE(run(id, count)) << id;
        EXPECT_EQ(kUntouched, count) << id;
    }
    // These fail too, but write 0 first, unlike the group above, which leaves the 77 in place. The
    // starting value given here plays no part, since run sets its own.
    for (int id : {19, 23, 24, 25}) {
        int count = kUntouched;
        EXPECT_FALSE(run(id, count)) << id;
        EXPECT_EQ(0, count) << id;
    }
}

TEST_F(HelperCanDo, HomeChecksFollowTheHomeAnswers) {
    int count = 0;
    // Plant: a field to sow or to harvest.
    EXPECT_FALSE(run(2, count));
    EXPECT_EQ(kUntouched, count);
    // The home holds the same shared field, so each later change of state is seen without adding
    // it again. State 2 fails; 1 and 3 pass.
    stl::shared_ptr<Tessarine::FarmFieldUnit> field = stl::shared_ptr<Tessarine::FarmFieldUnit>::make();
    field->state = 2;
    home()->fields.push_back(field);
    EXPECT_FALSE(run(2));
    field->state = 1;
    EXPECT_TRUE(run(2, count));
    EXPECT_EQ(kUntouched, count);
    field->state = 3;
    EXPECT_TRUE(run(2));

    // Egg: the gift ready (0) or a house not yet swept (-3); -1 while preparing.
    home()->chickenState = Tessarine::QMHomeSubject::Chicken_GiftReady;
    // The count carries the state's code, and its sign doesn't decide the answer: 0 and -3 pass,
    // -1 fails.
    EXPECT_TRUE(run(4, count));
    EXPECT_EQ(0, count);
    home()->chickenState = Tessarine::QMHomeSubject::Chicken_None;
    EXPECT_TRUE(run(4, count));
    EXPECT_EQ(-3, count);
    home()->chickenState = Tessarine::QMHomeSubject::Chicken_Preparing;
    EXPECT_FALSE(run(4, count));
    EXPECT_EQ(-1, count);

    // Guihuo: the goddess at home (0); away without a timer, -1.
    EXPECT_TRUE(run(15, count));
    EXPECT_EQ(0, count);
    home()->goddessHost = "邻居";
    EXPECT_FALSE(run(15, count));
    EXPECT_EQ(-1, count);
}

TEST_F(HelperCanDo, HomeChecksFailWithoutAHome) {
    // A newly made hero replaces the fixture's as lead. The three home checks must give up before
    // they touch the count.
    stl::shared_ptr<Tessarine::QMHeroUnit> bare = Tessarine::QMHeroUnit::make();
    app->setLeadHero(bare);
    for (int id : {2, 4, 15}) {
        int count = 0;
        EXPECT_FALSE(run(id, count)) << id;
        EXPECT_EQ(kUntouched, count) << id;
    }
}

TEST_F(HelperCanDo, WalletChecks) {
    int count = kUntouched;
    EXPECT_FALSE(run(16, count));
    EXPECT_EQ(0, count);
    ASSERT_NO_FATAL_FAILURE(fill(Tessarine::Wallet_5));
    EXPECT_TRUE(run(16));

    // Gem: the gem bag holds something and the hero is above level 20.
    setLevel(21);
    // Both conditions are needed: level 21 with an empty bag fails, a filled bag at 21 passes, and
    // the same bag at 20 fails.
    EXPECT_FALSE(run(17, count));
    EXPECT_EQ(0, count);
    ASSERT_NO_FATAL_FAILURE(fill(Tessarine::Wallet_4));
    EXPECT_TRUE(run(17));
    setLevel(20);
    EXPECT_FALSE(run(17));
}

TEST_F(HelperCanDo, FlagValueAndLevelChecks) {
    int count = kUntouched;
    // This check writes 0 even when it passes, so the count says nothing about the answer. The
    // flag passes as the fixture leaves it and at 2, and fails at 3.
    EXPECT_TRUE(run(18, count));
    EXPECT_EQ(0, count);
    hero->payFlag = 2;
    EXPECT_TRUE(run(18));
    hero->payFlag = 3;
    EXPECT_FALSE(run(18));

    EXPECT_FALSE(run(22, count));
    EXPECT_EQ(0, count);
    hero->ModifySingleValue(Tessarine::SVC_SkyLamp, 4, false, false);
    EXPECT_TRUE(run(22));

    // Level 20 itself is enough here, while the gem check needs 21.
    setLevel(19);
    EXPECT_FALSE(run(28, count));
    EXPECT_EQ(0, count);
    setLevel(20);
    EXPECT_TRUE(run(28));
}

TEST_F(HelperCanDo, AthleticsCheckReadsTheCurrentRank) {
    int count = kUntouched;
    EXPECT_FALSE(run(26, count));
    EXPECT_EQ(0, count);
    stl::shared_ptr<Tessarine::QMAthleticsSubject> arena =
        stl::shared_ptr<Tessarine::QMAthleticsSubject>::make();
    // Without the subject the check fails with 0. Once it is added, rank 0 still fails and 12
    // passes.
    ASSERT_TRUE(hero->AddSubject(arena));
    arena->currentRank = 0;
    EXPECT_FALSE(run(26));
    arena->currentRank = 12;
    EXPECT_TRUE(run(26));
}

TEST_F(HelperCanDo, BuyStaminaComparesTodaysBuysWithTheVipRow) {
    int count = kUntouched;
    // No VIP table: nothing to compare with.
    EXPECT_FALSE(run(27, count));
    EXPECT_EQ(0, count);
    Tessarine::theAtt.vipCapabilities.resize(2);
    Tessarine::theAtt.vipCapabilities[0].buyStaminaCount = 2;
    Tessarine::theAtt.vipCapabilities[1].buyStaminaCount = 5;
    struct Case {
        unsigned vip;
        unsigned bought;
        bool can;
    };
    // The VIP value picks the row, and buys must stay below its count: row 0 allows 2, so 1 passes
    // and 2 fails. VIP 9 lies past the two rows and uses the last, whose 5 lets 4 pass and stops
    // 5.
    const Case cases[] = {{0, 1, true},  {0, 2, false}, {1, 4, true},
                          {1, 5, false}, {9, 4, true},  {9, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.vip) + "/" + std::to_string(c.bought));
        hero->ModifySingleValue(Tessarine::SVC_Vip, c.vip, false, false);
        hero->ModifySingleValue(Tessarine::SVC_BuyStaNum, c.bought, false, false);
        EXPECT_EQ(c.can, run(27));
    }
}

TEST_F(HelperCanDo, NoLeadHeroNoCheckPasses) {
    // With a null lead hero each check must answer false instead of reading through the pointer.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    for (int id = 0; id < 30; ++id) EXPECT_FALSE(run(id)) << id;
}

}  // namespace helpercando_test

// The skill screens' rules: learnable now (level and upgrade item, never
// coins), the raise state of a learned skill, the order of the families not
// yet learned, and the value texts.

#include "ui/screens/hero/SkillRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SkillTestSupport.h"

namespace skillrules_test {

using namespace skill_test_support;
using Tessarine::checkSkillCanLearn;
namespace rules = Tessarine::skillrules;

// Each test starts from a freshly built fixture, changes the hero's level, coins or backpack
// through its helpers, and asks the rules again with records looked up by id. State builds up
// inside a test, so the order of its steps matters, but nothing carries over to the next one.
class SkillRulesTest : public SkillFixture {};

TEST_F(SkillRulesTest, LearnableNeedsLevelAndItemButNotCoins) {
    EXPECT_FALSE(checkSkillCanLearn(nullptr));
    EXPECT_TRUE(checkSkillCanLearn(record(kDash)));  // level 10, 300 copper
    money(0, 0);
    EXPECT_TRUE(checkSkillCanLearn(record(kDash))) << "coins are not part of the test";
    EXPECT_FALSE(checkSkillCanLearn(record(kStorm))) << "level 25";
    // Level 20 already meets this record's level 10, so only the missing book can make it fail.
    EXPECT_FALSE(checkSkillCanLearn(record(kInsight))) << "no skill book";
    bag(3, kBook, 1);
    EXPECT_TRUE(checkSkillCanLearn(record(kInsight)));
    // Done last, because the hero has no subject from here on; kDash passed above at the same
    // level, so only the subject differs.
    hero->skillSubject.reset();
    EXPECT_FALSE(checkSkillCanLearn(record(kDash))) << "no skill subject";
}

TEST_F(SkillRulesTest, ItemCountsFromTwoOn) {
    // 战吼 2 asks for two upgrade items: one is not enough, two in two stacks are.
    bag(0, kUpItem, 1);
    EXPECT_FALSE(rules::HasUpItem(*hero, *record(kRoar2)));
    // The stacks in slots 0 and 5 add up to 1 + 1 = 2, just what kRoar2 asks for.
    bag(5, kUpItem, 1);
    EXPECT_TRUE(rules::HasUpItem(*hero, *record(kRoar2)));
    EXPECT_TRUE(rules::HasUpItem(*hero, *record(kBlade2))) << "no upgrade item";
}

TEST_F(SkillRulesTest, LevelUpState) {
    struct Case {
        unsigned int learned;
        int level;
        int copper;
        int gold;
        bool reachable;
        bool affordable;
    } cases[] = {
        {kBlade1, 20, 100, 0, true, true},    // level 20, 100 copper
        {kBlade1, 20, 99, 0, true, false},    // a copper short
        {kBlade1, 19, 1000, 0, false, false}, // level short
        {kBlade2, 30, 200, 5, true, true},    // copper and gold
        {kBlade2, 30, 200, 4, true, false},   // a gold short
        {kBlade3, 99, 1000, 1000, false, false},  // the last level
        {kRoar1, 20, 1000, 0, true, false},   // no upgrade items
    };
    // The backpack stays empty throughout, so the kRoar1 case has coins enough and fails only on
    // its items.
    for (const Case& c : cases) {
        setLevel(c.level);
        money(c.copper, c.gold);
        // The learned record goes in, but level and costs come from its successor: kBlade2 is
        // measured against kBlade3's level 30, 200 copper and 5 gold.
        const rules::LevelUpState state = rules::LevelUpStateOf(hero.get(), record(c.learned));
        EXPECT_EQ(c.reachable, state.reachable) << c.learned << " at " << c.level;
        EXPECT_EQ(c.affordable, state.affordable) << c.learned << " at " << c.level;
    }
    EXPECT_EQ(nullptr, rules::LevelUpStateOf(hero.get(), record(kBlade3)).next);
    // The last case left the hero at level 20, below kBlade3's 30: next is filled in even when it
    // isn't reachable.
    EXPECT_EQ(record(kBlade3), rules::LevelUpStateOf(hero.get(), record(kBlade2)).next);
}

TEST_F(SkillRulesTest, LearnableFamiliesSortFirstAndNullsLast) {
    // Without the book kDash would be the only learnable family.
    bag(0, kBook, 1);
    std::vector<const Tessarine::SkillAttribute*> list = {record(kZen), nullptr, record(kStorm), record(kInsight),
                                                          record(kDash)};
    rules::SortNotLearned(list);
    ASSERT_EQ(5u, list.size());
    std::vector<unsigned int> firstTwo = {list[0]->ID, list[1]->ID};
    // Sorted by id because the test leaves the order between the two learnable families open.
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ((std::vector<unsigned int>{kDash, kInsight}), firstTwo);
    EXPECT_EQ(nullptr, list[4]);
}

TEST_F(SkillRulesTest, ValueTexts) {
    // A mana share is what exceeds 10000, in whole thousands: 15000 gives 5%, 10500 drops its 500
    // and gives 0%. CD 1500 likewise cuts to 1s, and a count beyond the signed range is capped at
    // 2147483647.
    struct Case {
        std::string got;
        const char* want;
    } cases[] = {
        {rules::ManaText(15000, rules::IsManaShare(15000)).c_str(), "5%"},
        {rules::ManaText(9999, rules::IsManaShare(9999)).c_str(), "9999"},
        {rules::ManaText(10500, true).c_str(), "0%"},
        {rules::ManaText(12000, true).c_str(), "2%"},
        {rules::ManaText(80, false).c_str(), "80"},
        {rules::CDText(1500).c_str(), "1s"},
        {rules::DamageMulText(1500).c_str(), "150%"},
        {rules::LevelText(20).c_str(), "20级"},
        {rules::CountText(1, 2).c_str(), "1/2"},
        {rules::CountText(0xFFFFFFFFu, 2).c_str(), "2147483647/2"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got);
}

}  // namespace skillrules_test

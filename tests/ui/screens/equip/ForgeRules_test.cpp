/*
 * Tests the forge rules as plain calls that take tables and records and return rows, grades or
 * levels, with no screen built. The fixture swaps its own item table into the global theAtt and
 * empties the forge and advance rows, so a test that looks up rows must add them first. Changes to
 * those tables last until TearDown puts the saved ones back. The magic level test needs no tables
 * and runs without the fixture.
 */
#include "ui/screens/equip/ForgeRules.h"

#include <gtest/gtest.h>

#include "tables/Attributes.h"
#include "ui/screens/equip/ForgeTestSupport.h"

namespace {

using forge_test_support::ForgeFixture;
using Tessarine::theAtt;
namespace rules = Tessarine::forgerules;

class ForgeRules : public ForgeFixture {
protected:
    // The id must be one of the fixture's item table, since the result is a reference into that
    // table.
    const Tessarine::ItemAttribute& item(unsigned int id) {
        const Tessarine::ItemAttribute* found = theAtt.m_ItemAttribute.FindAttribute(id);
        EXPECT_TRUE(found) << id;
        return *found;
    }
};

TEST_F(ForgeRules, NextForgeRowFollowsTheLevelThenTheNextGradeAtTheAdvanceRequirement) {
    // Grade 0 forges from 0 to 2; advancing to grade 1 needs forge level 2.
    forgeRow(1, 1, 0, 10, 100, 90);
    // This row shares slot and forge level with the next one; the grade alone tells them apart.
    // Each row has its own copper cost, which lets the cases identify the row returned.
    forgeRow(1, 2, 0, 20, 200, 80);
    forgeRow(1, 2, 1, 30, 300, 70);
    forgeRow(1, 3, 1, 40, 400, 60);
    advanceRow(1, 1, 2, 0, 0, 0, 0);
    struct Case {
        unsigned int id;
        unsigned int level;
        int slot;
        int expectedCopper;  // -1: last level
    } cases[] = {
        {forge_test_support::kSword, 0, 1, 100},   // (1, 1, 0)
        {forge_test_support::kSword, 1, 1, 200},   // (1, 2, 0)
        {forge_test_support::kSword, 2, 1, 300},   // requirement reached: (1, 2, 1)
        {forge_test_support::kSword2, 2, 1, 400},  // (1, 3, 1)
        {forge_test_support::kSword2, 3, 1, -1},   // no row, no advance row for grade 2
        {forge_test_support::kSword, 2, -1, -1},   // no slot: no advance row to look up
    };
    for (const Case& c : cases) {
        const Tessarine::ItemForgeAttribute* row = rules::NextForgeRow(theAtt, item(c.id), c.slot, c.level);
        if (c.expectedCopper < 0) {
            EXPECT_FALSE(row) << c.id << " at " << c.level;
        } else {
            ASSERT_TRUE(row) << c.id << " at " << c.level;
            EXPECT_EQ(static_cast<unsigned>(c.expectedCopper), row->copperCost) << c.id << " at " << c.level;
        }
    }
    // Below the requirement the next grade's row is not taken.
    theAtt.itemAdvances[0].needForgeLevel = 3;
    // With the requirement raised to 3, the sword at 2 has neither a (1, 3, 0) row nor the right
    // to advance.
    EXPECT_FALSE(rules::NextForgeRow(theAtt, item(forge_test_support::kSword), 1, 2));
}

// Holes are compared between neighbours in the chain: going from 1 to 3 lists grade 1 twice, going
// from 3 to 4 lists grade 2 once. Holes the starting item already has are not listed.
TEST_F(ForgeRules, OpeningGradesListTheGradeOfEachHoleTheChainAdds) {
    // 1 hole, then 3 at grade 1, then 4 at grade 2.
    EXPECT_EQ((std::vector<unsigned int>{1, 1, 2}), rules::OpeningGrades(theAtt.m_ItemAttribute,
                                                                           item(forge_test_support::kSword)));
    EXPECT_EQ((std::vector<unsigned int>{2}), rules::OpeningGrades(theAtt.m_ItemAttribute,
                                                                    item(forge_test_support::kSword2)));
    EXPECT_TRUE(rules::OpeningGrades(theAtt.m_ItemAttribute, item(forge_test_support::kSword3)).empty());
}

TEST_F(ForgeRules, OpeningGradesStopWhereTheChainComesBack) {
    // The top grade names the first again: the walk ends instead of looping.
    Tessarine::ItemAttribute& top = *theAtt.m_ItemAttribute.FindAttribute(forge_test_support::kSword3);
    top.GuidForge = item(forge_test_support::kSword).Guid;
    EXPECT_EQ((std::vector<unsigned int>{1, 1, 2}), rules::OpeningGrades(theAtt.m_ItemAttribute,
                                                                           item(forge_test_support::kSword)));
    // A record naming itself.
    top.GuidForge = top.Guid;
    EXPECT_EQ((std::vector<unsigned int>{2}), rules::OpeningGrades(theAtt.m_ItemAttribute,
                                                                    item(forge_test_support::kSword2)));
}

// Six levels make a grade: 16 is grade 2 with 4 stars. Below three stars the target is the start
// of the next grade (14 gives 18), from three stars on it is the level plus 3 (16 gives 19).
TEST(MagicForgeSteps, GradeAndStarsAndTheGradeUpTarget) {
    struct Case {
        unsigned int level, grade, stars, target;
    } cases[] = {
        {0, 0, 0, 6}, {2, 0, 2, 6}, {3, 0, 3, 6}, {5, 0, 5, 8},
        {11, 1, 5, 14}, {14, 2, 2, 18}, {16, 2, 4, 19},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.grade, rules::MagicGrade(c.level)) << c.level;
        EXPECT_EQ(c.stars, rules::MagicStars(c.level)) << c.level;
        EXPECT_EQ(c.target, rules::MagicLevUpTarget(c.level)) << c.level;
    }
}

}  // namespace

/*
 * Checks the text helpers that split separated numbers, parse colours, shorten amounts of money
 * and name battle attributes. The splitting and colour tests are plain tables of input and
 * expected output. The amount and title tests also depend on the global translation table:
 * loadTable writes a file into a temporary bundle and reads it in, and the helpers then look up
 * their Chinese source text there. Because that table outlives a single call, it is destroyed
 * around each of these tests and again before a second table is loaded within one.
 */
#include "ui/controls/CommonUtil.h"

#include <gtest/gtest.h>

#include <cmath>

#include <climits>
#include <string>
#include <vector>

#include "app/Language.h"
#include "engine/ImageTestSupport.h"

using Tessarine::BattleDataTitle;
using Tessarine::BattleDataTitleWide;
using Tessarine::IntegerConvert;
using Tessarine::MoneyConvert;

namespace commonutil_test {

// An XString can hand back a null c_str, and building a std::string from null is undefined, so
// null is turned into an empty string here.
std::string str(const kdx_singlebyte::XString& text) {
    return text.c_str() ? text.c_str() : "";
}

// ---- splitting ----

struct SplitCase {
    const char* text;
    int separator;
    // With 1, empty fields are dropped; with 0 they count as 0. The empty piece after a final
    // separator is not kept either way, so "1,,2," with 0 gives 1, 0, 2 and not a fourth value.
    signed char skipEmpty;
    std::vector<int> ints;
    std::vector<float> floats;
};

// Empty and null text give no values at all, even when empty fields are kept. Integers drop the
// fraction towards zero, so -2.25 becomes -2, and a field that is no number, such as x, becomes 0.
const SplitCase kSplitCases[] = {
    {"1,,2,", ',', 1, {1, 2}, {1, 2}},
    {"1,,2,", ',', 0, {1, 0, 2}, {1, 0, 2}},
    {",5", ',', 0, {0, 5}, {0, 5}},
    {",5", ',', 1, {5}, {5}},
    {"7", ',', 1, {7}, {7}},
    {"", ',', 0, {}, {}},
    {nullptr, ',', 0, {}, {}},
    {"1.5;-2.25;x", ';', 1, {1, -2, 0}, {1.5f, -2.25f, 0}},
    {"3 4", ' ', 1, {3, 4}, {3, 4}},
};

class CommonUtilSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommonUtilSplit, IntsAndFloats) {
    const SplitCase& c = GetParam();
    std::vector<int> ints = {99, 98};  // cleared first
    EXPECT_EQ(SplitStringToIntVector(c.text, c.separator, ints, c.skipEmpty), static_cast<int>(c.ints.size()));
    EXPECT_EQ(ints, c.ints);
    std::vector<float> floats = {9.5f};
    EXPECT_EQ(SplitStringToFloatVector(c.text, c.separator, floats, c.skipEmpty),
              static_cast<int>(c.floats.size()));
    EXPECT_EQ(floats, c.floats);
}

INSTANTIATE_TEST_SUITE_P(Table, CommonUtilSplit, ::testing::ValuesIn(kSplitCases));

// Numbers beyond the float range become infinities; NaN and infinities
// written out stay what they are.
TEST(CommonUtilFloatRange, OutOfRangeBecomesInfinity) {
    std::vector<float> out;
    ASSERT_EQ(5, SplitStringToFloatVector("1e39,-1e39,inf,nan,3.5", ',', out, 1));
    EXPECT_TRUE(std::isinf(out[0]) && out[0] > 0);
    EXPECT_TRUE(std::isinf(out[1]) && out[1] < 0);
    EXPECT_TRUE(std::isinf(out[2]) && out[2] > 0);
    EXPECT_TRUE(std::isnan(out[3]));
    EXPECT_FLOAT_EQ(3.5f, out[4]);
}

// Each field is cut to its low eight bits instead of being clamped: 300 is 256 + 44 and gives 44,
// 256 gives 0 and -1 gives 255. Anything but three non-empty fields is refused.
TEST(CommonUtilColor, ThreeFieldsLowEightBits) {
    const struct {
        const char* text;
        bool ok;
        unsigned char r, g, b;
    } cases[] = {
        {"300,20,10", true, 44, 20, 10},
        {"1,,2,,3,", true, 1, 2, 3},  // empty fields are dropped
        {"-1,256,255", true, 255, 0, 255},
        {"255,255", false, 7, 8, 9},
        {"1,2,3,4", false, 7, 8, 9},
        {"", false, 7, 8, 9},
        {nullptr, false, 7, 8, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // A starting value that no accepted row produces, so the refused rows also prove that the
        // colour is left untouched on failure.
        cocos2d::ccColor3B color = {7, 8, 9};
        EXPECT_EQ(SplitStringToColor3B(c.text, color), c.ok);
        EXPECT_EQ(color.r, c.r);
        EXPECT_EQ(color.g, c.g);
        EXPECT_EQ(color.b, c.b);
    }
}

// ---- amounts and titles (each test starts and ends without a table) ----

class CommonUtilText : public ::testing::Test {
protected:
    void SetUp() override { __language_destroy(); }
    void TearDown() override { __language_destroy(); }

    // Loads one table file of ":source" / ">translation" lines.
    void loadTable(const std::string& lines) {
        bundle.write("language/t/a.txt", image_test_support::Bytes(lines.begin(), lines.end()));
        __language_readfile("language/t/a.txt");
    }

    image_test_support::TempBundle bundle;
};

TEST_F(CommonUtilText, MoneyAndIntegers) {
    // From 100000 upwards the amount is divided by 10000 and the remainder dropped: 123456 gives
    // 12 and INT_MAX, 2147483647, gives 214748. Negative amounts are printed in full, whatever
    // their size.
    const struct {
        int amount;
        const char* text;
    } cases[] = {
        {0, "0"},
        {99999, "99999"},
        {100000, "10万"},
        {123456, "12万"},
        {INT_MAX, "214748万"},
        {-5, "-5"},
        {-123456, "-123456"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(str(MoneyConvert(c.amount)), c.text);
    }
    EXPECT_EQ(str(IntegerConvert(123456)), "123456");
    EXPECT_EQ(str(IntegerConvert(INT_MIN)), "-2147483648");
}

TEST_F(CommonUtilText, MoneyFormatTranslationIsChecked) {
    // The amount is passed as an int, so a translation with %s would make the formatter read that
    // int as a pointer. Such an entry has to be ignored.
    loadTable(":%d万\n>%s wan\n");
    EXPECT_EQ(str(MoneyConvert(123456)), "12万");  // mismatched conversions: the source text
    __language_destroy();
    loadTable(":%d万\n>%d wan\n");
    EXPECT_EQ(str(MoneyConvert(123456)), "12 wan");
    EXPECT_EQ(str(MoneyConvert(99999)), "99999");
}

TEST_F(CommonUtilText, BattleTitles) {
    // The short forms apply per group: shortAttack turns kinds 4 and 6 into the common attack
    // title, and shortDefence does the same for 5 and 7. The wide titles come out the same
    // whichever flag is set, and kinds outside 0 to 14 fall back to the title of kind 0.
    const struct {
        int kind;
        bool shortAttack, shortDefence;
        const char* title;
        const char* wide;
    } cases[] = {
        {0, false, false, "无", "无"},
        {1, true, true, "生命", "生    命"},
        {3, false, false, "初始怒气", "初始怒气"},
        {4, false, false, "物攻", "攻    击"},
        {4, true, false, "攻击", "攻    击"},
        {6, true, true, "攻击", "攻    击"},
        {6, false, false, "法攻", "攻    击"},
        {5, true, false, "物防", "物    防"},
        {5, false, true, "防御", "物    防"},
        {7, false, true, "防御", "法    防"},
        {7, true, false, "法防", "法    防"},
        {10, true, true, "移动速度", "移动速度"},
        {14, false, false, "智慧", "智    慧"},
        {15, true, true, "无", "无"},
        {-1, true, true, "无", "无"},
        {INT_MIN, false, false, "无", "无"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const Tessarine::BattleDataClassify kind = static_cast<Tessarine::BattleDataClassify>(c.kind);
        EXPECT_EQ(str(BattleDataTitle(kind, c.shortAttack, c.shortDefence)), c.title);
        EXPECT_EQ(str(BattleDataTitleWide(kind, c.shortAttack, c.shortDefence)), c.wide);
    }
}

TEST_F(CommonUtilText, TitleTablesAndTranslation) {
    const char* const names[15] = {"无",   "生命", "法力",     "初始怒气", "物攻", "物防", "法攻", "法防",
                                   "暴击", "免伤", "移动速度", "硬直",     "力量", "体质", "智慧"};
    // Entries 4 and 6 differ from what BattleDataTitleWide returns for those kinds, so that
    // function is no plain lookup in this table.
    const char* const wide[15] = {"无",       "生    命", "法    力", "初始怒气", "物理攻击",
                                  "物    防", "法术攻击", "法    防", "暴    击", "免    伤",
                                  "移动速度", "硬    直", "力    量", "体    质", "智    慧"};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(Tessarine::c_vBattleDataNames[i], names[i]);
        EXPECT_STREQ(Tessarine::c_vBattleDataNamesWide[i], wide[i]);
    }

    // The translation is looked up by the finished title: kind 7 with the short defence flag finds
    // the entry for the short word, and the wide key must match with its four spaces. A title
    // without an entry stays in Chinese.
    loadTable(":防御\n>DEF\n:攻    击\n>A T K\n:智慧\n>INT\n");
    EXPECT_EQ(str(BattleDataTitle(Tessarine::BDC_MagicDefence, false, true)), "DEF");
    EXPECT_EQ(str(BattleDataTitleWide(Tessarine::BDC_PhysicDamage, false, false)), "A T K");
    EXPECT_EQ(str(BattleDataTitle(Tessarine::BDC_Intelligence, false, false)), "INT");
    EXPECT_EQ(str(BattleDataTitle(Tessarine::BDC_MaxLife, false, false)), "生命");
}

}  // namespace commonutil_test

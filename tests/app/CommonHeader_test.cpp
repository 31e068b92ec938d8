/*
 * Compares the application's colour tables, zero rectangle and era names with values written out
 * here by hand, so a changed entry fails a test.
 */
#include "app/CommonHeader.h"

#include <gtest/gtest.h>

#include "app/Language.h"
#include "cocos2d/CCFileUtils.h"

namespace commonheader_test {

struct Rgb {
    int r, g, b;
};

const Rgb kQuality[6] = {
    {255, 255, 255}, {20, 255, 20}, {100, 127, 208}, {208, 74, 213}, {255, 255, 20}, {255, 120, 0},
};

// Entries 4 to 6 are the same colour; entry 3 is close but differs, 249, 251, 101 against 255,
// 255, 102.
const Rgb kMessage[7] = {
    {94, 242, 251}, {107, 250, 110}, {254, 162, 223}, {249, 251, 101}, {255, 255, 102}, {255, 255, 102}, {255, 255, 102},
};

// Pointers carry no length, so count must not exceed either array; the trace adds the failing
// index to the message.
void ExpectColours(const cocos2d::ccColor3B* actual, const Rgb* expected, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].r, expected[i].r);
        EXPECT_EQ(actual[i].g, expected[i].g);
        EXPECT_EQ(actual[i].b, expected[i].b);
    }
}

}  // namespace commonheader_test

TEST(CommonHeaderConstants, ColourTables) {
    // A table that changes size stops the build, before the loop could skip entries or read past
    // the end.
    static_assert(sizeof(Tessarine::c_vQualityColors) / sizeof(Tessarine::c_vQualityColors[0]) == 6, "six qualities");
    static_assert(sizeof(Tessarine::c_vMsgColors) / sizeof(Tessarine::c_vMsgColors[0]) == 7, "seven message types");
    commonheader_test::ExpectColours(Tessarine::c_vQualityColors, commonheader_test::kQuality, 6);
    commonheader_test::ExpectColours(Tessarine::c_vMsgColors, commonheader_test::kMessage, 7);
    EXPECT_TRUE(Tessarine::c_rectZero.equals(cocos2d::CCRect(0, 0, 0, 0)));
}

// The era names were translated while statics were set up, before any table:
// loading a language that translates them changes nothing.
TEST(CommonHeaderConstants, EraNamesKeepTheirSourceCharacters) {
    const char* kSources[7] = {"晋", "隋", "唐", "宋", "元", "明", "清"};
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    ASSERT_TRUE(__language_initialize("test"));
    // Shows that the loaded table does translate 晋; otherwise the loop below would prove nothing.
    ASSERT_STREQ(__language_translate_utf8("晋"), "Jin");
    for (int i = 0; i < 7; ++i) EXPECT_STREQ(Tessarine::c_vEraNames[i].c_str(), kSources[i]);
    __language_destroy();
    cocos2d::CCFileUtils::purgeFileUtils();
}

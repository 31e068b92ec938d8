#include "app/Language.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cocos2d/CCFileUtils.h"

using cocos2d::CCFileUtils;

namespace language_test {

// Every test starts and ends with no table and the fixture bundle
// (tests/fixtures/language/<lang>/...).
class LanguageTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        __language_destroy();
        CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    }
    void TearDown() override {
        __language_destroy();
        CCFileUtils::purgeFileUtils();
    }
};

struct Pair {
    const char* source;
    const char* expected;
};

// What language "test" (first.txt, a missing file, second.txt, a name that
// leaves the folder, bom.txt) gives.
const Pair kLoadedPairs[] = {
    {"你好", "Hello"},                 // first pair wins, within a file and across files
    {"自己", "自己"},                  // empty translation, lines trimmed first
    {"制表", "a\tb"},                  // CR-only line ends
    {"空格", "a b"},
    {"反斜杠", "a\\b"},
    {"末尾", "end\\"},                 // a trailing backslash stays
    {"其他", "x\ny\rz\bwqv"},          // \q is just q
    {"键 名", "key name"},             // the source text is unescaped too
    {"最终", "final"},                 // a later colon line replaces the pending text
    {"被替换", "被替换"},
    {"孤立的译文", "孤立的译文"},      // a '>' line with nothing pending
    {"再见", "Goodbye"},               // from the later file
    {"晋", "Jin"},
    {"偷", "偷"},                      // ../outside/steal.txt is not read
    {"标记", "mark"},                  // file starting with a byte-order mark
    {"返回登录", "Back to login"},     // last line without a line end
    {"# not a pair", "# not a pair"},
};

class LanguageLoadedPairs : public LanguageTableTest, public ::testing::WithParamInterface<Pair> {};

// A table file of many pairs ("k00000" -> "v00000", ...) in a bundle of its own.
class LanguageBigBundle {
public:
    explicit LanguageBigBundle(int pairs) {
        char pattern[] = "/tmp/language_test.XXXXXX";
        if (!::mkdtemp(pattern)) return;
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/language/big");
        std::ofstream(m_root + "/language/big/list.xml") << "<list><f>a.txt</f></list>";
        std::ofstream table(m_root + "/language/big/a.txt", std::ios::binary);
        for (int i = 0; i < pairs; ++i) table << ':' << key(i) << "\n>" << value(i) << '\n';
    }
    ~LanguageBigBundle() {
        std::error_code ec;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ec);
    }
    const std::string& root() const { return m_root; }
    static std::string key(int i) { return format('k', i); }
    static std::string value(int i) { return format('v', i); }

private:
    static std::string format(char prefix, int i) {
        char text[16];
        std::snprintf(text, sizeof text, "%c%05d", prefix, i);
        return text;
    }
    std::string m_root;
};

}  // namespace language_test

using language_test::LanguageLoadedPairs;
using language_test::LanguageTableTest;

TEST_P(LanguageLoadedPairs, TranslatesAsTheFilesSay) {
    ASSERT_TRUE(__language_initialize("test"));
    EXPECT_STREQ(__language_translate_utf8(GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(LanguageFixture, LanguageLoadedPairs, ::testing::ValuesIn(language_test::kLoadedPairs));

TEST_F(LanguageTableTest, LoadsEveryPairOnceAndAnswersUnknownTextsWithThemselves) {
    ASSERT_TRUE(__language_initialize("test"));
    // 15 pairs in first.txt (the format pairs included), 2 new in second.txt, 1 in bom.txt.
    EXPECT_EQ(__language_map_utf8().size(), 18u);

    const char* unknown = "没有这句";
    EXPECT_EQ(__language_translate_utf8(unknown), unknown);
    EXPECT_EQ(__language_translate_utf8(nullptr), nullptr);
    // An empty translation hands out the table's copy of the source text.
    char own[] = "自己";
    const char* self = __language_translate_utf8(own);
    EXPECT_NE(self, own);
    EXPECT_STREQ(self, "自己");
}

TEST_F(LanguageTableTest, TableIsCreatedEmptyOnFirstUse) {
    EXPECT_EQ(__language_map_utf8().size(), 0u);
    EXPECT_STREQ(__language_translate_utf8("你好"), "你好");
}

TEST_F(LanguageTableTest, LanguageWithoutUsableListLeavesEveryTextAsItIs) {
    ASSERT_TRUE(__language_initialize("test"));
    const char* cases[] = {"none", "broken", "", "../language/test", nullptr};
    for (const char* lang : cases) {
        SCOPED_TRACE(lang ? lang : "(null)");
        EXPECT_FALSE(__language_initialize(lang));
        EXPECT_EQ(__language_map_utf8().size(), 0u);
        EXPECT_STREQ(__language_translate_utf8("你好"), "你好");
    }
}

TEST_F(LanguageTableTest, TextsHandedOutSurviveAReload) {
    ASSERT_TRUE(__language_initialize("test"));
    const char* before = __language_translate_utf8("你好");
    ASSERT_STREQ(before, "Hello");

    ASSERT_TRUE(__language_initialize("other"));
    EXPECT_STREQ(__language_translate_utf8("你好"), "Hallo");
    EXPECT_STREQ(__language_translate_utf8("再见"), "再见");
    // The replaced table is retired, not freed: the old text still reads.
    EXPECT_STREQ(before, "Hello");

    EXPECT_FALSE(__language_initialize("none"));
    EXPECT_STREQ(before, "Hello");
}

TEST_F(LanguageTableTest, ReadFileAddsToTheCurrentTableFirstPairWinning) {
    ASSERT_TRUE(__language_initialize("other"));
    EXPECT_TRUE(__language_readfile("language/test/second.txt"));
    EXPECT_STREQ(__language_translate_utf8("你好"), "Hallo");
    EXPECT_STREQ(__language_translate_utf8("再见"), "Goodbye");
    EXPECT_EQ(__language_map_utf8().size(), 3u);

    EXPECT_TRUE(__language_readfile("language/test/nothing-here.txt"));
    EXPECT_TRUE(__language_readfile(nullptr));
    EXPECT_EQ(__language_map_utf8().size(), 3u);
}

TEST_F(LanguageTableTest, DestroyEmptiesTheTable) {
    ASSERT_TRUE(__language_initialize("test"));
    EXPECT_TRUE(__language_destroy());
    EXPECT_EQ(__language_map_utf8().size(), 0u);
    EXPECT_STREQ(__language_translate_utf8("你好"), "你好");
}

namespace language_test {

struct EscapeCase {
    const char* text;
    const char* expected;
};

const EscapeCase kEscapes[] = {
    {"", ""},
    {"plain", "plain"},
    {"a\\bz", "a\bz"},
    {"a\\nz", "a\nz"},
    {"a\\pz", "a z"},
    {"a\\rz", "a\rz"},
    {"a\\tz", "a\tz"},
    {"a\\\\z", "a\\z"},
    {"a\\\\\\tz", "a\\\tz"},
    {"a\\\"z", "a\"z"},
    {"\\", "\\"},
    {"end\\", "end\\"},
    {"end\\\\", "end\\"},
    {"你\\p好", "你 好"},
};

}  // namespace language_test

TEST(LanguageEscape, UnescapesLeftToRight) {
    for (const language_test::EscapeCase& c : language_test::kEscapes) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(__language_escape_string(c.text, static_cast<long>(std::strlen(c.text))).c_str(), c.expected);
        // The room asked for does not limit the result.
        EXPECT_STREQ(__language_escape_string(c.text, 0).c_str(), c.expected);
    }
    EXPECT_STREQ(__language_escape_string(nullptr, 10).c_str(), "");
}

namespace language_test {

struct FormatCase {
    const char* source;
    const char* candidate;
    bool match;
};

const FormatCase kFormats[] = {
    {"第%d关", "Stage %d", true},
    {"%d", "%5d", true},                         // width and flags are free
    {"%d", "%-08i", true},
    {"%s:%d", "%s -> %x", true},
    {"%.2f", "%e", true},
    {"%d%%", "%d %%", true},                     // %% takes no argument
    {"100%%", "all", true},
    {"没有", "none", true},
    {"%ld", "%ld", true},
    {"%lld", "%lld", true},
    {"%p", "%p", true},
    {"第%d名", "Rank %s", false},
    {"你的%s不足", "Not enough %s (%d)", false},  // one more
    {"%s%d", "%d%s", false},                     // order changed
    {"%d", "none", false},                       // one fewer
    {"%d", "%ld", false},
    {"%ld", "%lld", false},
    {"%f", "%Lf", false},
    {"%d", "%n", false},
    {"%d", "%1$d", true},                        // positional, every slot read
    {"%s的%d级", "%2$d级的%1$s", true},          // reordered
    {"%s与%s", "%2$s, %1$s and %1$s", true},     // a slot read twice
    {"%s%d", "%2$d%s", false},                   // mixed with a plain conversion
    {"%s%d", "%2$d", false},                     // a slot nobody reads
    {"%s%d", "%1$d%2$s", false},                 // slot types swapped
    {"%s", "%2$s", false},                       // beyond the slots
    {"%s", "%0$s", false},
    {"%s", "%99$s", false},
    {"%d", "%1$ld", false},
    {"%d", "%1$n", false},
    {"%d", "%99999d", false},
    {"%s", "%.99999s", false},
    {"%d", "%*d", false},                        // an argument as field width
    {"%*d", "%*d", false},
    {"%s%d%s", "%s%++++*s", false},
    {"%s", "%.*s", false},
    {"%d", "%64d", true},                        // widths and precisions up to 64
    {"%f", "%-64.64f", true},
    {"%d", "%65d", false},
    {"%s", "%.65s", false},
    {"%d", "%0000000000000000000065d", false},
    {"%d", "%", false},
    {"%d", "%y", false},
    {"%d", "%hhd", false},                       // length modifiers as the source has them
    {"%hd", "%hd", true},
    {"%f", "%lf", false},
    {"%d %n", "%d %n", false},
    {"%c", "%lc", false},
};

}  // namespace language_test

TEST(LanguageFormat, ConversionsMustConsumeTheSameArguments) {
    for (const language_test::FormatCase& c : language_test::kFormats) {
        SCOPED_TRACE(std::string(c.source) + " / " + c.candidate);
        EXPECT_EQ(__language_format_conversions_match(c.source, c.candidate), c.match);
    }
    EXPECT_FALSE(__language_format_conversions_match(nullptr, "%d"));
    EXPECT_FALSE(__language_format_conversions_match("%d", nullptr));
}

TEST_F(LanguageTableTest, FormatTranslationFallsBackToTheSourceOnMismatch) {
    ASSERT_TRUE(__language_initialize("test"));
    const language_test::Pair cases[] = {
        {"第%d关", "Stage %d"},
        {"%d%%", "%d %%"},
        {"宗门等级达到%d等级后才可捐献", "Guild level %d%% required"},
        {"第%d名", "第%d名"},
        {"你的%s不足", "你的%s不足"},
        {"你好", "Hello"},
        {"未知%d", "未知%d"},
    };
    for (const language_test::Pair& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_STREQ(__language_translate_format_utf8(c.source), c.expected);
    }
    // The plain lookup still gives the mismatched translation.
    EXPECT_STREQ(__language_translate_utf8("第%d名"), "Rank %s");
    char text[64];
    std::snprintf(text, sizeof text, __language_translate_format_utf8("第%d名"), 3);
    EXPECT_STREQ(text, "第3名");
}

// The worker thread loads while the main thread translates: a reader sees no
// table, or a whole one, never one that is being filled.
TEST_F(LanguageTableTest, ReaderDuringLoadNeverSeesAHalfTable) {
    const int kPairs = 3000;
    language_test::LanguageBigBundle bundle(kPairs);
    ASSERT_FALSE(bundle.root().empty());
    CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());

    const std::string firstKey = language_test::LanguageBigBundle::key(0);
    const std::string lastKey = language_test::LanguageBigBundle::key(kPairs - 1);
    const std::string firstValue = language_test::LanguageBigBundle::value(0);
    const std::string lastValue = language_test::LanguageBigBundle::value(kPairs - 1);

    std::atomic<bool> done(false);
    std::atomic<int> loadsOk(0);
    std::thread worker([&] {
        for (int i = 0; i < 4; ++i)
            if (__language_initialize("big")) ++loadsOk;
        done = true;
    });

    int halfTables = 0, wrongOrder = 0;
    while (!done) {
        const size_t size = __language_map_utf8().size();
        if (size != 0 && size != static_cast<size_t>(kPairs)) ++halfTables;
        // Tables only go from empty to full here: whoever sees the last pair
        // must then see the first.
        const char* last = __language_translate_utf8(lastKey.c_str());
        const char* first = __language_translate_utf8(firstKey.c_str());
        if (lastValue == last && firstValue != first) ++wrongOrder;
    }
    worker.join();
    EXPECT_EQ(loadsOk.load(), 4);
    EXPECT_EQ(halfTables, 0);
    EXPECT_EQ(wrongOrder, 0);
    EXPECT_EQ(__language_map_utf8().size(), static_cast<size_t>(kPairs));
    EXPECT_STREQ(__language_translate_utf8(lastKey.c_str()), lastValue.c_str());
}

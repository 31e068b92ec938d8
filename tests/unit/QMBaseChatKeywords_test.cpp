// The forbidden-word filter: matching with spaces skipped, masking of the
// first occurrence of each word in list order, multi-byte words, the keyword
// file's parsing and the once-per-run load from the bundle.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCFileUtils.h"
#include "unit/QMChat.h"

namespace qmbasechatkeywords_test {

using kdx_singlebyte::XString;
using Tessarine::QMBaseChat;

std::string Str(const XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

XString Xs(const std::string& s) {
    return XString(s.data(), static_cast<long>(s.size()));
}

QMBaseChat::KeywordList Words(const std::vector<std::string>& words) {
    QMBaseChat::KeywordList out;
    for (const std::string& w : words) out.push_back(Xs(w));
    return out;
}

std::vector<std::string> Strs(const QMBaseChat::KeywordList& words) {
    std::vector<std::string> out;
    for (const XString& w : words) out.push_back(Str(w));
    return out;
}

// ---- one word against one text ----

TEST(ForbiddenWordMatch, SkipsTextSpacesAndComparesBytes) {
    struct Case {
        std::string text;
        std::string word;
        long start;  // -1: no match
        long end;
    };
    const Case cases[] = {
        {"bad", "bad", 0, 3},
        {"ba d", "bad", 0, 4},          // a space inside the word does not hide it
        {"b  a d!", "bad", 0, 6},
        {"xx bad bad", "bad", 2, 6},    // the space before the first match goes with it
        {"  bad", "bad", 0, 5},
        {"bad ", "bad", 0, 3},          // spaces after the word stay outside
        {"a b", "a b", -1, 0},          // a word holding a space never matches
        {"ab", "a b", -1, 0},
        {"BAD", "bad", -1, 0},          // case counts
        {"ba", "bad", -1, 0},           // the text ends first
        {"ba ", "bad", -1, 0},
        {"", "bad", -1, 0},
        {"bad", "", -1, 0},             // an empty word matches nothing
        {"这是坏蛋", "坏蛋", 6, 12},    // UTF-8 words match as byte runs
        {"坏 蛋", "坏蛋", 0, 7},
        {"坏人蛋", "坏蛋", -1, 0},
        {std::string("x\0bad", 5), "bad", 2, 5},  // text behind a NUL byte is still searched
        {std::string("b\0ad", 4), "bad", -1, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        const char* at = QMBaseChat::_strstr(c.text.data(), c.text.size(), c.word.data(), c.word.size(), &end);
        if (c.start < 0) {
            EXPECT_EQ(at, nullptr) << c.text << " / " << c.word;
            continue;
        }
        ASSERT_NE(at, nullptr) << c.text << " / " << c.word;
        EXPECT_EQ(at - c.text.data(), c.start) << c.text << " / " << c.word;
        EXPECT_EQ(end - c.text.data(), c.end) << c.text << " / " << c.word;
    }
    EXPECT_EQ(QMBaseChat::_strstr(nullptr, 3, "bad", 3, nullptr), nullptr);
}

// ---- masking and finding against a list ----

class ForbiddenWordMask : public ::testing::Test {
protected:
    void SetUp() override { __language_destroy(); }
    void TearDown() override { __language_destroy(); }
};

TEST_F(ForbiddenWordMask, FirstOccurrenceOfEachWordInListOrder) {
    struct Case {
        std::vector<std::string> words;
        std::string text;
        std::string masked;
        bool found;
    };
    const Case cases[] = {
        {{"bad"}, "ba d", "※※※", true},
        {{"bad"}, "xx bad bad", "xx※※※ bad", true},
        {{"bad"}, "good", "good", false},
        {{"bad"}, "", "", false},
        {{"a b"}, "a b ab", "a b ab", false},
        {{"坏蛋"}, "你这个坏 蛋!", "你这个※※※!", true},
        {{"坏蛋", "bad"}, "坏蛋 bad 坏蛋", "※※※※※※ 坏蛋", true},
        // Later words are looked for in the already masked text.
        {{"ab", "bc"}, "abc", "※※※c", true},
        {{"bc", "ab"}, "abc", "a※※※", true},
        {{}, "bad", "bad", false},
    };
    for (const Case& c : cases) {
        const QMBaseChat::KeywordList words = Words(c.words);
        XString text = Xs(c.text);
        EXPECT_EQ(QMBaseChat::findKeywords(text, words), c.found) << c.text;
        QMBaseChat::replaceKeywords(text, words);
        EXPECT_EQ(Str(text), c.masked) << c.text;
    }
}

TEST_F(ForbiddenWordMask, MaskIsTranslated) {
    char pattern[] = "/tmp/chat_keywords_lang_XXXXXX";
    const char* made = ::mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    const std::string path = std::string(made) + "/mask.txt";
    std::ofstream(path, std::ios::binary) << ":※※※\n>***\n";
    __language_readfile(path.c_str());
    XString text("so bad");
    QMBaseChat::replaceKeywords(text, Words({"bad"}));
    EXPECT_EQ(Str(text), "so***");
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
}

// ---- the keyword file ----

TEST(ForbiddenWordFile, FirstWordElementSplitAtCommasAndLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"plain", "<k><word>bad,坏蛋</word></k>", {"bad", "坏蛋"}},
        {"line ends and empty pieces", "<k><word>,a\r\nb\n\nc,,d,\r</word></k>", {"a", "b", "c", "d"}},
        {"spaces are part of a word", "<k><word>x, a b ,c</word></k>", {"x", " a b ", "c"}},
        {"only the first element", "<k><word>one</word><word>two</word></k>", {"one"}},
        {"first in document order", "<k><x><y><word>deep</word></y></x><word>late</word></k>", {"deep"}},
        {"the root itself", "<word>root</word>", {"root"}},
        {"entities decoded", "<k><word>a&amp;b,&lt;x&gt;</word></k>", {"a&b", "<x>"}},
        {"no word element", "<k><words>bad</words></k>", {}},
        {"empty word element", "<k><word/></k>", {}},
        {"not XML", "bad,worse", {}},
        {"broken XML", "<k><word>bad</k>", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        QMBaseChat::KeywordList words = Words({"stale"});
        QMBaseChat::__parseKeywords(c.file.data(), static_cast<unsigned long>(c.file.size()), words);
        EXPECT_EQ(Strs(words), c.words) << c.name;
    }
    QMBaseChat::KeywordList none = Words({"stale"});
    QMBaseChat::__parseKeywords(nullptr, 10, none);
    EXPECT_TRUE(none.empty());
}

// The bundle root at the fixture folder (or at an empty folder) and the list
// forgotten before and after, so each test reads the file itself.
class ForbiddenWordLoad : public ::testing::Test {
protected:
    void SetUp() override {
        __language_destroy();
        QMBaseChat::__resetKeywords();
        char pattern[] = "/tmp/chat_keywords_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        empty = made;
    }
    void TearDown() override {
        QMBaseChat::__resetKeywords();
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(empty, ec);
    }
    std::string empty;
};

TEST_F(ForbiddenWordLoad, ReadsTheBundleFileOnceOnFirstUse) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    XString text("a b is ugly, 坏 蛋, 外挂");
    EXPECT_TRUE(QMBaseChat::findKeywords(text));
    EXPECT_EQ(Strs(QMBaseChat::__keywords()), (std::vector<std::string>{"bad", "坏蛋", "a b", "外挂", "ugly", "GM"}));
    QMBaseChat::replaceKeywords(text);
    EXPECT_EQ(Str(text), "a b is※※※,※※※,※※※");
    EXPECT_FALSE(QMBaseChat::findKeywords(XString("good game")));

    // Loaded once per run: another bundle changes nothing.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(empty.c_str());
    EXPECT_TRUE(QMBaseChat::findKeywords(XString("bad")));
}

TEST_F(ForbiddenWordLoad, MissingFileGivesAnEmptyListThatStaysLoaded) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(empty.c_str());
    XString text("bad");
    EXPECT_FALSE(QMBaseChat::findKeywords(text));
    QMBaseChat::replaceKeywords(text);
    EXPECT_EQ(Str(text), "bad");
    EXPECT_TRUE(QMBaseChat::__keywords().empty());
    // Not tried again when the file appears later in the run.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    EXPECT_FALSE(QMBaseChat::findKeywords(text));
}

}  // namespace qmbasechatkeywords_test

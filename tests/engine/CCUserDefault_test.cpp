/*
 * Exercises the key-value settings store end to end: values go in through the setters, the shared
 * object is dropped, and the getters must find them again in the XML file. The fixture gives each
 * test its own temporary directory and catches log lines in a global list, so a test can check
 * both the stored file and whether something was reported. Tests that plant a file by hand do so
 * before the shared object is next created, because that is when the file is read.
 */
#include "cocos2d/CCUserDefault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

using namespace cocos2d;

namespace ccuserdefault_test {

std::vector<std::string> g_lines;
void CaptureLog(const char* line) { g_lines.push_back(line); }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ud() fetches the shared object anew on each call, so no test holds a pointer that reload() has
// made stale.
class UserDefaultFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ccuserdefault_test.XXXXXX";
        // mkdtemp overwrites the X characters in place, hence the local array rather than a
        // pointer to a literal. If it fails, the assertion leaves SetUp and the test body does not
        // run.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_root = tmpl;
        // Only the parent exists at this point. Tests that write the file themselves must create
        // this directory first; the others rely on the code under test to do so.
        m_data = m_root + "/data";
        g_lines.clear();
        CCSetLogHandler(CaptureLog);
        CCFileUtils::sharedFileUtils()->setWritablePath(m_data);
    }
    void TearDown() override {
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::purgeFileUtils();
        CCSetLogHandler(nullptr);
        // With an error code, remove_all reports failure without throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    CCUserDefault* ud() { return CCUserDefault::sharedUserDefault(); }
    // Drops the shared object so the next use reads the file again.
    void reload() { CCUserDefault::purgeSharedUserDefault(); }
    std::string file() const { return m_data + "/UserDefault.xml"; }

    std::string m_root, m_data;
};

// Values that XML could alter: whitespace at the ends, markup characters, text that already looks
// like an entity, and a carriage return, which a parser turns into a newline unless it is escaped.
const char* const kStringValues[] = {
    "",
    "plain",
    " leading space",
    "trailing tab\t",
    "\r\nboth\n ",
    "a<b>&c\"d'e",
    "&amp; stays literal",
    "multi\nline\ttext",
    "\xE4\xB8\xAD\xE6\x96\x87",
    "/slash=equals,comma",
};

// A dash, a dot or a digit is refused only as the first character; "_a.b-c9" is accepted further
// down.
const char* const kRefusedKeys[] = {
    "", "1starts_with_digit", "has space", "a/b", "a<b", "!--comment", "?pi", "a=b", "-dash", ".dot", "a&b",
};

}  // namespace ccuserdefault_test

using ccuserdefault_test::UserDefaultFixture;

TEST_F(UserDefaultFixture, MissingKeysGiveTheDefaults) {
    EXPECT_FALSE(ud()->getBoolForKey("none"));
    EXPECT_TRUE(ud()->getBoolForKey("none", true));
    EXPECT_EQ(ud()->getIntegerForKey("none"), 0);
    EXPECT_EQ(ud()->getIntegerForKey("none", -5), -5);
    EXPECT_EQ(ud()->getFloatForKey("none"), 0.0f);
    EXPECT_EQ(ud()->getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(ud()->getDoubleForKey("none"), 0.0);
    EXPECT_EQ(ud()->getDoubleForKey("none", 1.25), 1.25);
    EXPECT_EQ(ud()->getStringForKey("none"), "");
    EXPECT_EQ(ud()->getStringForKey("none", "dflt"), "dflt");
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), file());
    EXPECT_TRUE(ccuserdefault_test::g_lines.empty());
}

// Floating-point values are compared exactly, so the saved text needs enough digits to restore the
// same bits, and DBL_MAX must not round up to infinity.
TEST_F(UserDefaultFixture, ValuesSurviveAReload) {
    ud()->setBoolForKey("music", true);
    ud()->setBoolForKey("sound", false);
    ud()->setIntegerForKey("level", -42);
    ud()->setIntegerForKey("max", INT_MAX);
    ud()->setFloatForKey("volume", 0.1f);
    ud()->setFloatForKey("tiny", 1e-7f);
    ud()->setDoubleForKey("pi", 3.141592653589793);
    ud()->setDoubleForKey("big", DBL_MAX);
    ud()->setStringForKey("name", "Hero");
    ud()->setIntegerForKey("level", 7);  // replaces
    ud()->flush();
    EXPECT_TRUE(CCUserDefault::isXMLFileExist());
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));

    reload();
    EXPECT_TRUE(ud()->getBoolForKey("music"));
    EXPECT_FALSE(ud()->getBoolForKey("sound", true));
    EXPECT_EQ(ud()->getIntegerForKey("level"), 7);
    EXPECT_EQ(ud()->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(ud()->getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(ud()->getFloatForKey("tiny"), 1e-7f);
    EXPECT_EQ(ud()->getDoubleForKey("pi"), 3.141592653589793);
    EXPECT_EQ(ud()->getDoubleForKey("big"), DBL_MAX);
    EXPECT_EQ(ud()->getStringForKey("name"), "Hero");

    const std::string text = ccuserdefault_test::ReadText(file());
    EXPECT_EQ(text.find("<?xml"), 0u);
    EXPECT_NE(text.find("<userDefaultRoot>"), std::string::npos);
    EXPECT_NE(text.find("<name>Hero</name>"), std::string::npos);
    EXPECT_EQ(text.find("<level>", text.find("<level>") + 1), std::string::npos);  // one element per key
}

// Under umask 022 a file created with mode 0666 ends up 0644, so the 0600 expected here has to be
// set by the store itself, even over existing files with wider modes.
TEST_F(UserDefaultFixture, OnlyThePlayerReadsTheSettings) {
    // The usual umask, and a file and a temporary one an older run left readable by all.
    const mode_t umaskBefore = ::umask(022);
    std::filesystem::create_directories(m_data);
    for (const std::string& old : {file(), file() + ".tmp"}) {
        // The unnamed stream closes at the end of the statement, so the content is on disk before
        // the mode is changed.
        std::ofstream(old) << "<userDefaultRoot/>";
        ::chmod(old.c_str(), 0644);
    }
    ud()->setStringForKey("account", "hero9");
    ::umask(umaskBefore);
    struct stat saved;
    // A fatal assertion, since saved holds nothing usable if stat fails.
    ASSERT_EQ(0, ::stat(file().c_str(), &saved));
    EXPECT_EQ(0600u, saved.st_mode & 0777u);
    EXPECT_FALSE(std::filesystem::exists(file() + ".tmp"));
}

TEST_F(UserDefaultFixture, SettersWriteThroughWithoutFlush) {
    ud()->setStringForKey("k", "v");
    reload();
    EXPECT_EQ(ud()->getStringForKey("k"), "v");
}

TEST_F(UserDefaultFixture, StringValuesRoundTripExactly) {
    int i = 0;
    // The keys run from s0 to s9; the letter is needed because a key may not start with a digit.
    for (const char* v : ccuserdefault_test::kStringValues) ud()->setStringForKey(("s" + std::to_string(i++)).c_str(), v);
    reload();
    i = 0;
    for (const char* v : ccuserdefault_test::kStringValues) {
        // The default "missing" tells a stored empty string apart from a key that was lost.
        EXPECT_EQ(ud()->getStringForKey(("s" + std::to_string(i++)).c_str(), "missing"), v) << '"' << v << '"';
    }
    // The explicit length 5 keeps the NUL inside the string; what follows it is not stored, so
    // "ab" comes back.
    ud()->setStringForKey("nul", std::string("ab\0cd", 5));
    reload();
    EXPECT_EQ(ud()->getStringForKey("nul"), "ab");
}

TEST_F(UserDefaultFixture, KeysThatAreNotElementNamesAreRefused) {
    for (const char* key : ccuserdefault_test::kRefusedKeys) {
        // Cleared for each key, so a captured line can only come from the calls for this one.
        ccuserdefault_test::g_lines.clear();
        ud()->setStringForKey(key, "x");
        EXPECT_FALSE(ccuserdefault_test::g_lines.empty()) << key;
        EXPECT_EQ(ud()->getStringForKey(key, "dflt"), "dflt") << key;
        EXPECT_EQ(ud()->getIntegerForKey(key, 3), 3) << key;
    }
    ud()->setIntegerForKey(nullptr, 1);
    EXPECT_EQ(ud()->getIntegerForKey(nullptr, 4), 4);
    // The keys allowed include dots, dashes, digits and UTF-8.
    ud()->setIntegerForKey("_a.b-c9", 1);
    ud()->setIntegerForKey("\xE4\xB8\xAD", 2);
    reload();
    EXPECT_EQ(ud()->getIntegerForKey("_a.b-c9"), 1);
    EXPECT_EQ(ud()->getIntegerForKey("\xE4\xB8\xAD"), 2);
}

TEST_F(UserDefaultFixture, HandWrittenValuesAreReadWithCare) {
    std::filesystem::create_directories(m_data);
    std::ofstream(file()) << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>"
                             "<huge>99999999999</huge><word>abc</word><half>12abc</half><empty></empty>"
                             "<yes>true</yes><other>yes</other><d> 2.5 </d></userDefaultRoot>";
    // 99999999999 does not fit an int and is clamped to INT_MAX, whereas text that is not wholly a
    // number, such as 12abc, gives the default.
    EXPECT_EQ(ud()->getIntegerForKey("huge"), INT_MAX);
    EXPECT_EQ(ud()->getIntegerForKey("word", 9), 9);
    EXPECT_EQ(ud()->getIntegerForKey("half", 9), 9);
    EXPECT_EQ(ud()->getIntegerForKey("empty", 9), 9);
    // An empty element counts as present for a string, but numbers and booleans fall back to the
    // default.
    EXPECT_EQ(ud()->getStringForKey("empty", "dflt"), "");
    EXPECT_TRUE(ud()->getBoolForKey("yes"));
    // Text other than a recognised true value reads as false, even when the default is true.
    EXPECT_FALSE(ud()->getBoolForKey("other", true));
    EXPECT_TRUE(ud()->getBoolForKey("empty", true));
    EXPECT_EQ(ud()->getDoubleForKey("d"), 2.5);
}

TEST_F(UserDefaultFixture, UnreadableFilesStartEmpty) {
    struct Case {
        const char* content;
    };
    const Case cases[] = {
        {"not xml at all <"},
        {"<?xml version=\"1.0\"?><otherRoot><a>1</a></otherRoot>"},
        {""},
    };
    std::filesystem::create_directories(m_data);
    for (const Case& c : cases) {
        // Opening the stream truncates what the previous case saved; the reload then makes the
        // next ud() call read the new content.
        std::ofstream(file()) << c.content;
        reload();
        EXPECT_EQ(ud()->getIntegerForKey("a", 5), 5) << c.content;
        // A rejected file must not block saving: the new value replaces it and is found after
        // another reload.
        ud()->setIntegerForKey("b", 1);
        reload();
        EXPECT_EQ(ud()->getIntegerForKey("b"), 1) << c.content;
    }
    // Too large to be ours: not read at all.
    std::filesystem::resize_file(file(), CCUserDefault::kMaxFileSize + 1u);
    reload();
    ccuserdefault_test::g_lines.clear();
    EXPECT_EQ(ud()->getIntegerForKey("b", 5), 5);
    EXPECT_FALSE(ccuserdefault_test::g_lines.empty());
}

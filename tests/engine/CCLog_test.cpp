// The engine log and its debug level: debug lines are written only while
// the program has asked for them, ordinary lines always.
#include "cocos2d/CCCommon.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace cclog_test {

// The log handler is a plain function with no context argument, so the lines go to shared storage.
// The local static is built on first use.
std::vector<std::string>& Written() {
    static std::vector<std::string> lines;
    return lines;
}
// Copies the text, so nothing depends on the pointer after the call.
void Note(const char* line) {
    Written().push_back(line);
}

class CCLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Written().clear();
        cocos2d::CCSetLogHandler(&Note);
    }
    void TearDown() override {
        // Handler and level are global to the process. Resetting both lets the next test start
        // with debug off, which the first test below checks.
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCSetDebugLogEnabled(false);
    }
};

TEST_F(CCLogTest, DebugLinesAreOffUntilAskedFor) {
    EXPECT_FALSE(cocos2d::CCIsDebugLogEnabled());
    cocos2d::CCLogDebug("layer %d", 1);
    EXPECT_TRUE(Written().empty());
}

struct LevelCase {
    const char* name;
    bool debugOn;
    bool debugLine;
    bool written;
};

// GoogleTest finds this by argument lookup and prints the case name instead of raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

const LevelCase kLevelCases[] = {
    {"OrdinaryLineWithDebugOff", false, false, true},
    {"OrdinaryLineWithDebugOn", true, false, true},
    {"DebugLineWithDebugOff", false, true, false},
    {"DebugLineWithDebugOn", true, true, true},
};

class CCLogLevelTest : public CCLogTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CCLogLevelTest, WritesTheLineOnlyAtItsLevel) {
    const LevelCase& c = GetParam();
    cocos2d::CCSetDebugLogEnabled(c.debugOn);
    EXPECT_EQ(c.debugOn, cocos2d::CCIsDebugLogEnabled());
    if (c.debugLine)
        cocos2d::CCLogDebug("choose %d of %s", 2, "two");
    else
        cocos2d::CCLog("choose %d of %s", 2, "two");
    // The handler gets the formatted text alone, without the prefix and line end seen on the
    // console in the last test.
    const std::vector<std::string> expected =
        c.written ? std::vector<std::string>{"choose 2 of two"} : std::vector<std::string>{};
    EXPECT_EQ(expected, Written());
}

INSTANTIATE_TEST_SUITE_P(Levels, CCLogLevelTest, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_F(CCLogTest, WithoutAHandlerOnlyLinesOfTheLevelReachTheConsole) {
    cocos2d::CCSetLogHandler(nullptr);
    ::testing::internal::CaptureStderr();
    // Debug is still off here, so this line must be missing from the captured output.
    cocos2d::CCLogDebug("removing %s", "quietly");
    cocos2d::CCLog("kept %d", 1);
    cocos2d::CCSetDebugLogEnabled(true);
    cocos2d::CCLogDebug("traced %d", 2);
    EXPECT_EQ("Cocos2d: kept 1\nCocos2d: traced 2\n", ::testing::internal::GetCapturedStderr());
}

}  // namespace cclog_test

/*
 * Checks which command lines ParseShellOptions takes, what it then writes, and what it leaves
 * alone when it refuses. Two tables drive most of it: a row of accepted arguments carries the
 * values expected of it, a row of refused ones needs only the arguments. Either kind goes through
 * CommandLine to become an argv and through ArgsCaseName to become the test's name. The update
 * address and the usage text have tests of their own, apart from the tables.
 */
#include "platform/ShellOptions.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace shelloptions_test {

using Tessarine::ParseShellOptions;
using Tessarine::ShellOptions;

// One accepted command line and the values expected after it. Zero and the empty string stand for
// an option not given; a given "--frames 0" or port 0 is refused, so zero cannot be mistaken for a
// value the user typed.
struct OptionCase {
    std::vector<const char*> args;  // without the program name
    Tessarine::ShellViewMode view;
    int frames;
    const char* screenshot;
    const char* bundle;
    const char* dataDir;
    const char* host;
    int port;
    bool help;
    // The default lets rows that do not ask for debug logging leave the last value out.
    bool debugLog = false;
};

// Shown by the test runner as the command line.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << "tessarine";
    for (const char* arg : c.args) *os << ' ' << arg;
}

// Values are positional, in the order of OptionCase's fields. The row without arguments pins the
// defaults. Some rows sit on a limit whose other side is refused: 2147483647 frames pass and
// 2147483648 do not, port 65535 passes and 65536 does not. A bracketed host loses its brackets:
// "[::1]:80" gives host "::1" and port 80.
const OptionCase kOptionCases[] = {
    {{}, Tessarine::kShellViewWindow, 0, "", "", "", "", 0, false},
    {{"--offscreen"}, Tessarine::kShellViewOffscreen, 0, "", "", "", "", 0, false},
    {{"--no-view", "--frames", "5"}, Tessarine::kShellViewNone, 5, "", "", "", "", 0, false},
    {{"--frames=60"}, Tessarine::kShellViewWindow, 60, "", "", "", "", 0, false},
    {{"--frames", "2147483647"}, Tessarine::kShellViewWindow, 2147483647, "", "", "", "", 0, false},
    {{"--offscreen", "--screenshot", "out.png", "--frames", "3"},
     Tessarine::kShellViewOffscreen,
     3,
     "out.png",
     "",
     "",
     "",
     0,
     false},
    {{"--bundle", "b/dir", "--data-dir=/tmp/d"},
     Tessarine::kShellViewWindow,
     0,
     "",
     "b/dir",
     "/tmp/d",
     "",
     0,
     false},
    {{"--server", "127.0.0.1:7101"}, Tessarine::kShellViewWindow, 0, "", "", "", "127.0.0.1", 7101, false},
    {{"--server=[::1]:80"}, Tessarine::kShellViewWindow, 0, "", "", "", "::1", 80, false},
    {{"--server", "localhost:65535"}, Tessarine::kShellViewWindow, 0, "", "", "", "localhost", 65535, false},
    {{"--help"}, Tessarine::kShellViewWindow, 0, "", "", "", "", 0, true},
    {{"-h"}, Tessarine::kShellViewWindow, 0, "", "", "", "", 0, true},
    {{"--offscreen", "--debug-log"}, Tessarine::kShellViewOffscreen, 0, "", "", "", "", 0, false, true},
    // The last of a repeated option counts.
    {{"--frames", "4", "--frames", "9"}, Tessarine::kShellViewWindow, 9, "", "", "", "", 0, false},
};

// Each refused: an unknown option, a missing or malformed value, or options
// that exclude each other.
const std::vector<const char*> kRefusedCases[] = {
    {"--frames"},
    {"--frames", "0"},
    {"--frames", "-1"},
    {"--frames", "+5"},
    {"--frames", "5x"},
    {"--frames", "abc"},
    {"--frames", "2147483648"},
    {"--frames", "99999999999999999999"},
    {"--frames="},
    {"--screenshot"},
    {"--screenshot="},
    {"--offscreen", "--no-view"},
    {"--no-view", "--screenshot", "x.png"},
    {"--offscreen=yes"},
    {"--debug-log=1"},
    {"--server", "host"},
    {"--server", "host:0"},
    {"--server", "host:65536"},
    {"--server", ":80"},
    {"--server", "::1:80"},
    {"--server", "[::1]80"},
    {"--server", "[]:80"},
    {"--server", "host:"},
    {"--update", "ftp://host/"},
    {"--update", "http://"},
    {"--update", "http:///path"},
    {"--update", "http://:80/"},
    {"--update", "http://host name/"},
    {"--update", "host:80"},
    {"--bogus"},
    {"positional"},
    {"-x"},
};

class ShellOptionsAccepted : public ::testing::TestWithParam<OptionCase> {};

// Puts a program name in front, since the parser is called with argv as main gets it. Only
// pointers are copied, so the arguments must outlive the result; string literals do. No null
// pointer closes the list, so the parser has to stop at argc.
std::vector<const char*> CommandLine(const std::vector<const char*>& args) {
    std::vector<const char*> argv = {"tessarine"};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

// Compares all the row's expected fields, also those its options do not mention, so an option that
// spills into another field fails here.
TEST_P(ShellOptionsAccepted, FillsEveryField) {
    const OptionCase& c = GetParam();
    const std::vector<const char*> argv = CommandLine(c.args);
    ShellOptions out;
    // Starts non-empty so that the check below proves a successful parse clears an old message.
    std::string error = "stale";
    ASSERT_TRUE(ParseShellOptions(static_cast<int>(argv.size()), argv.data(), out, error)) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(c.view, out.view);
    EXPECT_EQ(c.frames, out.frames);
    EXPECT_EQ(c.screenshot, out.screenshot);
    EXPECT_EQ(c.bundle, out.bundleDir);
    EXPECT_EQ(c.dataDir, out.dataDir);
    EXPECT_EQ(c.host, out.serverHost);
    EXPECT_EQ(c.port, out.serverPort);
    EXPECT_EQ(c.help, out.help);
    EXPECT_EQ(c.debugLog, out.debugLog);
}

// "3_offscreen_frames_3": the case's index, then its words in letters and digits.
std::string ArgsCaseName(size_t index, const std::vector<const char*>& args) {
    // The index keeps names unique, as GoogleTest requires: "--frames" and "--frames=" would
    // otherwise both become "_frames", but are "0_frames" and "8_frames".
    std::string name = std::to_string(index);
    for (const char* arg : args) {
        name += '_';
        for (const char* p = arg; *p; ++p) {
            const char c = *p;
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
            // GoogleTest allows only letters, digits and underscores in these names, so the rest
            // is dropped: "--frames=60" at index 3 gives "3_frames60".
            if (plain) name += c;
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellOptionsAccepted, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                             return ArgsCaseName(info.index, info.param.args);
                         });

class ShellOptionsRefused : public ::testing::TestWithParam<std::vector<const char*>> {};

TEST_P(ShellOptionsRefused, SaysWhyAndLeavesTheOptionsAlone) {
    const std::vector<const char*> argv = CommandLine(GetParam());
    ShellOptions out;
    // Both values differ from the defaults (0 and empty), so a refused parse that resets the
    // options shows up as surely as one that overwrites them.
    out.frames = 7;
    out.bundleDir = "kept";
    std::string error;
    EXPECT_FALSE(ParseShellOptions(static_cast<int>(argv.size()), argv.data(), out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(7, out.frames);
    EXPECT_EQ("kept", out.bundleDir);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellOptionsRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const ::testing::TestParamInfo<std::vector<const char*>>& info) {
                             return ArgsCaseName(info.index, info.param);
                         });

TEST(ShellOptionsUpdate, TakesAnHttpAddressOfTheUpdateService) {
    const std::vector<const char*> argv = CommandLine({"--update", "http://127.0.0.1:8080/updates/"});
    ShellOptions out;
    std::string error;
    ASSERT_TRUE(ParseShellOptions(static_cast<int>(argv.size()), argv.data(), out, error)) << error;
    EXPECT_EQ("http://127.0.0.1:8080/updates/", out.updateUrl);
    // Parses again into the same options, which still hold the address from the first parse. It
    // must come out empty: a successful parse starts from the defaults and does not add to what
    // was there.
    const std::vector<const char*> none = CommandLine({});
    ASSERT_TRUE(ParseShellOptions(static_cast<int>(none.size()), none.data(), out, error));
    EXPECT_TRUE(out.updateUrl.empty());
}

TEST(ShellOptionsUsage, NamesEveryOption) {
    const std::string usage = Tessarine::ShellUsage();
    // A missing name does not end the loop, so one run reports each listed option the usage text
    // lacks.
    for (const char* name : {"--offscreen", "--no-view", "--frames", "--screenshot", "--bundle", "--data-dir",
                             "--server", "--update", "--help"})
        EXPECT_NE(std::string::npos, usage.find(name)) << name;
}

}  // namespace shelloptions_test

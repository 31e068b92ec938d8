/*
 * Checks the update code from a parsed version file down to the text a player is shown. Entries
 * and a local history go into SelectUpdate with a fixed time and client version, so the outcome
 * depends on the table row alone and not on the day of the run. The file tests point the shared
 * file utilities at temporary folders, compare saved bytes exactly, and load them back through the
 * public calls. The remaining tests are plain tables of input and expected result for dates, URLs,
 * percentages and code texts.
 */
#include "app/UpdateVersion.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "cocos2d/CCFileUtils.h"
#include "support/ZipBuilder.h"

namespace updateversion_test {

using Tessarine::UpdateDecision;

// Builds the expected times in the machine's own time zone, so the tests hold wherever they run.
// std::mktime rolls impossible values over instead of refusing them, so callers have to pass real
// calendar dates: 2024, 5, 32 would quietly become June 1.
time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    // A negative value lets the C library work out whether daylight saving applies on that date. A
    // fixed 0 would shift summer times by an hour in zones that have it.
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// ---- candidate selection ----

struct SelectCase {
    const char* name;
    const char* entries;  // children of the version file's root
    // -1 stands for having no history, the same value LoadUpdateHistory gives when it finds no
    // file.
    int localVer;
    const char* localFile;
    const char* localMd5;
    UpdateDecision::Outcome outcome;
    // These last three are compared for kNewClient and kPatch only; rows with another outcome fill
    // them with 0 and empty strings.
    int ver;              // the patch's Ver, or the new client version
    const char* file;     // the patch's File, or the client package URL
    const char* md5;      // the patch's MD5, or the market URL
};

// Lets gtest print a failing row by its name instead of as raw bytes. It is found through the
// namespace of SelectCase, so the two have to stay in the same one.
std::ostream& operator<<(std::ostream& os, const SelectCase& c) {
    return os << c.name;
}

// "Now" for every case: 2024-06-15 12:00:00 local time.
const SelectCase kSelectCases[] = {
    {"NewerClientIgnoresPatches",
     "<c ClientVersion='917' ClientUrl='http://x/$PLATFORM$/c_$PLATFORM$.ipa' MarketUrl='store://$PLATFORM$'/>"
     "<p Ver='5' File='p5.zip' MD5='m5'/>",
     -1, "", "", UpdateDecision::kNewClient, 917, "http://x/nimbo/c_nimbo.ipa", "store://$PLATFORM$"},
    {"NewestClientEntryWins",
     "<c ClientVersion='918' ClientUrl='u918' MarketUrl='m918'/><c ClientVersion='917' ClientUrl='u917'/>"
     "<c ClientVersion='920' ClientUrl='u920'/>",
     -1, "", "", UpdateDecision::kNewClient, 920, "u920", ""},
    {"SameClientVersionIsAPatchEntry", "<p ClientVersion='916' Ver='3' File='p3.zip' MD5='m3'/>", -1, "", "",
     UpdateDecision::kPatch, 3, "p3.zip", "m3"},
    {"ChainTakesTheMissingStepFirst",
     "<p Ver='5' DependVersion='4' File='p5.zip' MD5='m5'/><p Ver='4' DependVersion='2' File='p4.zip' MD5='m4'/>",
     2, "p2.zip", "m2", UpdateDecision::kPatch, 4, "p4.zip", "m4"},
    {"ChainAfterTheStepIsInstalled",
     "<p Ver='5' DependVersion='4' File='p5.zip' MD5='m5'/><p Ver='4' DependVersion='2' File='p4.zip' MD5='m4'/>",
     4, "p4.zip", "m4", UpdateDecision::kPatch, 5, "p5.zip", "m5"},
    {"BrokenChainIsNoChain", "<p Ver='5' DependVersion='3' File='p5.zip' MD5='m5'/>", 1, "p1.zip", "m1",
     UpdateDecision::kNoChain, 0, "", ""},
    {"NonPositiveDependAppliesOnAnything", "<p Ver='5' DependVersion='0' File='p5.zip'/>", 2, "", "",
     UpdateDecision::kPatch, 5, "p5.zip", ""},
    {"NoHistoryFollowsChainToItsRoot",
     "<p Ver='5' DependVersion='3' File='p5.zip'/><p Ver='3' File='p3.zip' MD5='m3'/>", -1, "", "",
     UpdateDecision::kPatch, 3, "p3.zip", "m3"},
    {"NoHistoryWithDependencyMissing", "<p Ver='3' DependVersion='2' File='p3.zip'/>", -1, "", "",
     UpdateDecision::kNoChain, 0, "", ""},
    {"EndInThePastIgnored", "<p Ver='5' File='p5.zip' End='2024/6/15 11:59:59'/>", 1, "", "",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"EndStillAhead", "<p Ver='5' File='p5.zip' End='2024-06-15 12:00:01'/>", 1, "", "", UpdateDecision::kPatch,
     5, "p5.zip", ""},
    {"BeginInTheFutureIgnored", "<p Ver='5' File='p5.zip' Begin='2024.6.15 12:00:01'/>", 1, "", "",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"BeginNowIsOffered", "<p Ver='5' File='p5.zip' Begin='2024/6/15 12:00:00' End='2030/1/1'/>", 1, "", "",
     UpdateDecision::kPatch, 5, "p5.zip", ""},
    {"UnreadableEndSetsNoLimit", "<p Ver='5' File='p5.zip' End='soon'/>", 1, "", "", UpdateDecision::kPatch, 5,
     "p5.zip", ""},
    // Rolled over, this Begin would lie in the future (2100) and this End in
    // the past (2024-06-01).
    {"OutOfCalendarBeginSetsNoLimit", "<p Ver='5' File='p5.zip' Begin='2099/13/1'/>", 1, "", "",
     UpdateDecision::kPatch, 5, "p5.zip", ""},
    {"OutOfCalendarEndSetsNoLimit", "<p Ver='5' File='p5.zip' End='2024/5/32'/>", 1, "", "",
     UpdateDecision::kPatch, 5, "p5.zip", ""},
    {"OverflowingEndSetsNoLimit", "<p Ver='5' File='p5.zip' End='2024/6/15 99999999999:0:0'/>", 1, "", "",
     UpdateDecision::kPatch, 5, "p5.zip", ""},
    {"VersionInsideClientRange",
     "<p Ver='-1' Version='6' MinClientVersion='900' MaxClientVersion='920' File='p6.zip'/>", 1, "", "",
     UpdateDecision::kPatch, 6, "p6.zip", ""},
    {"VersionRangeBoundsIncluded",
     "<p Ver='-1' Version='6' MinClientVersion='916' MaxClientVersion='916' File='p6.zip'/>", 1, "", "",
     UpdateDecision::kPatch, 6, "p6.zip", ""},
    {"VersionBelowClientRange",
     "<p Ver='-1' Version='6' MinClientVersion='917' MaxClientVersion='920' File='p6.zip'/>", 1, "", "",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"VersionAboveClientRange", "<p Ver='-1' Version='6' MinClientVersion='900' MaxClientVersion='915' File='p6.zip'/>",
     1, "", "", UpdateDecision::kNothingToDo, 0, "", ""},
    {"VersionWithoutRangeIsOutside", "<p Ver='-1' Version='6' File='p6.zip'/>", 1, "", "",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"InstalledPatchSkipped", "<p Ver='4' File='p4.zip' MD5='m4'/>", 4, "p4.zip", "m4",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"SameVersionOtherArchiveOffered", "<p Ver='4' File='p4.zip' MD5='other'/>", 4, "p4.zip", "m4",
     UpdateDecision::kPatch, 4, "p4.zip", "other"},
    {"OlderThanHistorySkipped", "<p Ver='3' File='p3.zip'/>", 4, "p4.zip", "m4", UpdateDecision::kNothingToDo, 0,
     "", ""},
    {"EmptyFileSkipped", "<p Ver='5' MD5='m5'/><p Ver='5' File='' MD5='m5'/>", 1, "", "",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"DependNotBelowVerSkipped", "<p Ver='5' DependVersion='5' File='a.zip'/><p Ver='5' DependVersion='9' File='b.zip'/>",
     -1, "", "", UpdateDecision::kNothingToDo, 0, "", ""},
    {"AbsentOrZeroVerIsNoPatch", "<p File='a.zip'/><p Ver='0' File='b.zip'/><p Ver='-2' File='c.zip'/>", -1, "", "",
     UpdateDecision::kNothingToDo, 0, "", ""},
    {"EqualVersionsKeepDocumentOrder", "<p Ver='4' File='first.zip'/><p Ver='4' File='second.zip'/>", 1, "", "",
     UpdateDecision::kPatch, 4, "first.zip", ""},
    {"HugeNumbersClamp", "<p Ver='99999999999999999999' DependVersion='-99999999999999999999' File='big.zip'/>", 1,
     "", "", UpdateDecision::kPatch, INT_MAX, "big.zip", ""},
    {"NoEntries", "", 3, "p3.zip", "m3", UpdateDecision::kNothingToDo, 0, "", ""},
};

// Holds no state of its own: each row of the table becomes a separate test, so one failing row
// does not hide the others.
class UpdateVersionSelect : public ::testing::TestWithParam<SelectCase> {};

// Two rows show how a chain is walked. With 2 installed, 5 needs 4 and 4 needs 2, so 4 is offered
// first; with 4 installed, the same entries offer 5. If 5 needs 3 while 1 is installed and no
// entry supplies 3, the outcome is kNoChain, which is kept apart from kNothingToDo.
TEST_P(UpdateVersionSelect, Decides) {
    const SelectCase& c = GetParam();
    // Rows hold only the children, so the root is added here; the empty row becomes a root without
    // entries.
    const std::string text = std::string("<version>") + c.entries + "</version>";
    kdx_singlebyte::XmlParse doc;
    ASSERT_NE(doc.Parse(text.c_str(), static_cast<unsigned long>(text.size())), nullptr);
    Tessarine::UpdateHistory local;
    local.Ver = c.localVer;
    local.File = c.localFile;
    local.MD5 = c.localMd5;

    // Noon on 2024-06-15 and client 916 are what the rows are built around. An End at 11:59:59 has
    // passed and one at 12:00:01 has not, while a Begin at exactly 12:00:00 already counts. The
    // client range includes both ends: 916 to 916 matches, but 917 to 920 and 900 to 915 do not.
    const UpdateDecision d = Tessarine::SelectUpdate(doc, local, LocalTime(2024, 6, 15, 12), 916);
    // Stops here on a mismatch, because the fields read below belong to a particular outcome.
    ASSERT_EQ(d.outcome, c.outcome);
    if (c.outcome == UpdateDecision::kNewClient) {
        EXPECT_EQ(d.newClientVersion, c.ver);
        // The placeholder is replaced wherever it occurs in the client URL, twice in the first
        // row, whereas the market URL below is expected back with its placeholder intact.
        EXPECT_STREQ(d.clientUrl.c_str(), c.file);
        EXPECT_STREQ(d.marketUrl.c_str(), c.md5);
        // A newer client wins over patches altogether: the first row also carries a patch with Ver
        // 5, and it must not be listed.
        EXPECT_TRUE(d.candidates.empty());
    } else if (c.outcome == UpdateDecision::kPatch) {
        // This is the patch to install now, which in a chain is lower than the newest one on
        // offer.
        EXPECT_EQ(d.patch.Ver, c.ver);
        EXPECT_STREQ(d.patch.File.c_str(), c.file);
        // An entry without an MD5 attribute gives an empty string here.
        EXPECT_STREQ(d.patch.MD5.c_str(), c.md5);
    }
}

// The generator makes test names out of the row names, so those have to be unique and made of
// letters and digits, or gtest rejects them.
INSTANTIATE_TEST_SUITE_P(UpdateVersion, UpdateVersionSelect, ::testing::ValuesIn(kSelectCases),
                         [](const ::testing::TestParamInfo<SelectCase>& info) { return std::string(info.param.name); });

}  // namespace updateversion_test

// Covers the whole candidate list, which the table above looks at only for a new client, and the
// comparison function by itself.
TEST(UpdateVersionSelectList, CandidatesSortedHighestFirst) {
    kdx_singlebyte::XmlParse doc;
    const char* text =
        "<version><p Ver='3' File='a'/><p Ver='7' DependVersion='3' File='b'/><p Ver='5' File='c'/>"
        "<p Ver='7' DependVersion='5' File='d'/></version>";
    // The largest unsigned long is passed in place of a length, so the parser has to find the end
    // by the terminating zero.
    ASSERT_NE(doc.Parse(text, static_cast<unsigned long>(-1)), nullptr);
    Tessarine::UpdateHistory local;  // Ver -1
    // The client version is left to its default. None of these entries names a client version or a
    // range, so the result does not hang on it.
    const Tessarine::UpdateDecision d = Tessarine::SelectUpdate(doc, local, updateversion_test::LocalTime(2024, 1, 1));
    // Guards the indexing below: a shorter list would otherwise be read past its end.
    ASSERT_EQ(d.candidates.size(), 4u);
    // The versions behind these are 7, 7, 5, 3. The document lists b before d, and equal versions
    // must keep that order.
    const char* order[4] = {"b", "d", "c", "a"};
    for (size_t i = 0; i < 4; ++i) EXPECT_STREQ(d.candidates[i].File.c_str(), order[i]) << i;
    // The first 7 leads through its dependency 3, which applies on anything.
    ASSERT_EQ(d.outcome, Tessarine::UpdateDecision::kPatch);
    // Following d instead would lead through its dependency 5 and give "c", so this also shows
    // which of the two equal versions was tried first.
    EXPECT_STREQ(d.patch.File.c_str(), "a");

    // The comparison puts the higher version first. It must also be false for an element against
    // itself, since the standard sorts require a strict ordering and may misbehave without one.
    Tessarine::versioninfo_tuple low, high;
    low.Ver = 2;
    high.Ver = 9;
    EXPECT_TRUE(Tessarine::versioninfo_tuple_compare(high, low));
    EXPECT_FALSE(Tessarine::versioninfo_tuple_compare(low, high));
    EXPECT_FALSE(Tessarine::versioninfo_tuple_compare(low, low));
}

// ---- dates ----

TEST(UpdateVersionDate, ThreeFormatsWithAndWithoutTime) {
    using updateversion_test::LocalTime;
    struct Case {
        const char* text;
        // 0 means the text could not be read, so a readable date that falls exactly on time 0
        // could not be told apart from a failure.
        time_t expected;
    };
    // What follows a date decides whether it counts. Letters directly behind it are ignored and
    // leave midnight, but a time that is cut short, like 10:30, or out of range makes the whole
    // text unreadable. Leap years are respected: February 29 is accepted for 2024 and refused for
    // 2023. The last year accepted is 9999.
    const Case cases[] = {
        {"2024/6/15", LocalTime(2024, 6, 15)},
        {"2024/6/15 8:09:10", LocalTime(2024, 6, 15, 8, 9, 10)},
        {"2024-06-15", LocalTime(2024, 6, 15)},
        {"2024-06-15\t23:59:59", LocalTime(2024, 6, 15, 23, 59, 59)},
        {"2024.6.15", LocalTime(2024, 6, 15)},
        {"2024.6.15 \t 1:2:3", LocalTime(2024, 6, 15, 1, 2, 3)},
        // A year up to 1900 already counts from 1900; month 0 stays January.
        {"124/6/15", LocalTime(2024, 6, 15)},
        {"2024/0/15", LocalTime(2024, 1, 15)},
        {"2024/2/29 23:59:59", LocalTime(2024, 2, 29, 23, 59, 59)},
        {" +2024/ 6/ 15", LocalTime(2024, 6, 15)},
        {"9999/12/31", LocalTime(9999, 12, 31)},
        // Text behind a date or a whole time is not read.
        {"2024/6/15xyz", LocalTime(2024, 6, 15)},
        {"2024/6/15 1:2:3 later", LocalTime(2024, 6, 15, 1, 2, 3)},
        // A date outside the calendar is unreadable, never rolled over.
        {"2024/12/32", 0},
        {"2024/13/1", 0},
        {"2023/2/29", 0},
        {"2024/4/31", 0},
        {"2024/6/0", 0},
        {"-1/6/15", 0},
        {"10000/1/1", 0},
        {"2024/6/15 24:00:00", 0},
        {"2024/6/15 23:60:00", 0},
        {"2024/6/15 23:59:60", 0},
        {"2024/6/15 -1:00:00", 0},
        // Numbers beyond int, anywhere.
        {"2147483648/1/1", 0},
        {"2024/99999999999999999999/1", 0},
        {"2024-6-15 1:2:99999999999", 0},
        {"-99999999999.1.1", 0},
        {"", 0},
        {"garbage", 0},
        {"12:00:00", 0},
        {"2024/6", 0},
        // Only the whole time counts.
        {"2024/6/15 10:30", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Tessarine::ParseUpdateDateTime(c.text), c.expected) << c.text;
    // A null pointer is treated like unreadable text, so callers may pass on an attribute that is
    // absent.
    EXPECT_EQ(Tessarine::ParseUpdateDateTime(nullptr), 0);
}

// ---- files ----

class UpdateVersionFiles : public ::testing::Test {
protected:
    // The file utilities are one shared object, so what an earlier test left in it is dropped
    // before the folders are set. The download folder is asked for last, once both roots point at
    // this test's directories.
    void SetUp() override {
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.path());
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data.path());
        download = cocos2d::CCFileUtils::sharedFileUtils()->getDownloadPath().at(0);
    }
    // Runs before the members below are destroyed, so the shared object does not go on holding
    // paths of this test's folders into the next one.
    void TearDown() override { cocos2d::CCFileUtils::purgeFileUtils(); }

    // Members are constructed before SetUp runs, which is why it can already use both paths.
    testsupport::TempDir bundle{"updver-bundle"};
    testsupport::TempDir data{"updver-data"};
    // The tests append file names to this directly, so it is expected to end with a separator.
    std::string download;
};

TEST_F(UpdateVersionFiles, HistoryBytesAsWritten) {
    // The download folder does not exist yet: saving makes it.
    const std::string path = download + "version.xml";
    // The ampersand in the file name is deliberate: it has to be escaped on disk and come back as
    // a single character on loading.
    ASSERT_TRUE(Tessarine::SaveUpdateHistory(path.c_str(), 12, "patch/p12.zip?a=1&b=2", "0a1b"));
    // The byte order mark, the tab and the CRLF line ends are all part of what is compared. A hex
    // escape in C++ runs on for as long as hex digits follow; here it ends at the angle bracket,
    // so text starting with a digit or a letter from a to f could not be put straight behind it.
    const char expected[] =
        "\xEF\xBB\xBF<version>\r\n\t<List Ver=\"12\" File=\"patch/p12.zip?a=1&amp;b=2\" MD5=\"0a1b\" />\r\n"
        "</version>\r\n";
    // sizeof keeps the terminating zero byte, which the file ends with.
    EXPECT_EQ(testsupport::ReadFileBytes(path), std::string(expected, sizeof(expected)));

    // Takes the folder and finds version.xml in it by itself, unlike saving, which takes the full
    // path.
    const Tessarine::UpdateHistory back = Tessarine::LoadUpdateHistory(download.c_str());
    EXPECT_EQ(back.Ver, 12);
    EXPECT_STREQ(back.File.c_str(), "patch/p12.zip?a=1&b=2");
    EXPECT_STREQ(back.MD5.c_str(), "0a1b");
    // Rewritten in place: the next read sees the new patch, not a cached copy.
    ASSERT_TRUE(Tessarine::SaveUpdateHistory(path.c_str(), 13, "p13.zip", "m13"));
    EXPECT_EQ(Tessarine::LoadUpdateHistory(download.c_str()).Ver, 13);
}

TEST_F(UpdateVersionFiles, ResumeRecordBytesAndRoundTrip) {
    // The separator is added by hand here, in contrast to the download folder.
    const std::string path = cocos2d::CCFileUtils::sharedFileUtils()->getTempPath() + "/downloading.xml";
    Tessarine::ResumeRecord record;
    record.File = "http://cdn/p5.zip";
    record.MD5 = "d41d8cd9";
    record.Offset = 1234;
    record.Length = 98765;
    ASSERT_TRUE(Tessarine::SaveResumeRecord(path.c_str(), record));
    // The record is a single element with its values on the root, not a child inside one as in the
    // history file.
    const char text[] =
        "\xEF\xBB\xBF<Downloading File=\"http://cdn/p5.zip\" MD5=\"d41d8cd9\" Offset=\"1234\" Length=\"98765\" />\r\n";
    EXPECT_EQ(testsupport::ReadFileBytes(path), std::string(text, sizeof(text)));

    // The largest offset and a negative length have to survive being turned into text and back.
    record.Offset = LONG_MAX;
    record.Length = -1;
    ASSERT_TRUE(Tessarine::SaveResumeRecord(path.c_str(), record));
    // A fresh record, so that the values checked below can only come from the file.
    Tessarine::ResumeRecord back;
    ASSERT_TRUE(Tessarine::LoadResumeRecord(path.c_str(), back));
    EXPECT_STREQ(back.File.c_str(), "http://cdn/p5.zip");
    EXPECT_STREQ(back.MD5.c_str(), "d41d8cd9");
    EXPECT_EQ(back.Offset, LONG_MAX);
    EXPECT_EQ(back.Length, -1);
}

TEST_F(UpdateVersionFiles, ResumeRecordThatDoesNotLoad) {
    // Shared by the three loads. Its contents are checked only after the one that succeeds; the
    // failing ones are judged by their return value.
    Tessarine::ResumeRecord out;
    const std::string missing = data / "nothing.xml";
    EXPECT_FALSE(Tessarine::LoadResumeRecord(missing.c_str(), out));
    const std::string broken = data / "broken.xml";
    // The tag is never closed, so this fails in parsing and not for a lack of attributes.
    ASSERT_TRUE(testsupport::WriteFileBytes(broken, "<Downloading File='x'"));
    EXPECT_FALSE(Tessarine::LoadResumeRecord(broken.c_str(), out));
    // Numbers beyond the range are held at its end instead of wrapping.
    const std::string huge = data / "huge.xml";
    // Bad numbers do not make the load fail. The 23 digits of Offset end up as LONG_MAX, a Length
    // without digits becomes 0, and the absent File comes back empty.
    ASSERT_TRUE(testsupport::WriteFileBytes(huge, "<Downloading Offset='99999999999999999999999' Length='x'/>"));
    ASSERT_TRUE(Tessarine::LoadResumeRecord(huge.c_str(), out));
    EXPECT_EQ(out.Offset, LONG_MAX);
    EXPECT_EQ(out.Length, 0);
    EXPECT_TRUE(out.File.IsEmpty());
}

TEST_F(UpdateVersionFiles, HistoryFromDownloadFolderBeforeShippedCopy) {
    // With neither file present there is no history, which is reported as -1 and not as an error.
    EXPECT_EQ(Tessarine::LoadUpdateHistory(download.c_str()).Ver, -1);

    // Only the shipped copy exists at this point, so it is used.
    ASSERT_TRUE(testsupport::WriteFileBytes(bundle / "version.xml",
                                            "<version><List Ver='3' File='p3.zip' MD5='m3'/></version>"));
    Tessarine::UpdateHistory h = Tessarine::LoadUpdateHistory(download.c_str());
    EXPECT_EQ(h.Ver, 3);
    EXPECT_STREQ(h.File.c_str(), "p3.zip");

    // Now both files exist, and the downloaded one has to win. The shipped 3 stays in place, so
    // reading 7 proves the order of the lookup.
    ASSERT_TRUE(testsupport::WriteFileBytes(download + "version.xml",
                                            "<version><List Ver='7' File='p7.zip' MD5='m7'/></version>"));
    h = Tessarine::LoadUpdateHistory(download.c_str());
    EXPECT_EQ(h.Ver, 7);
    EXPECT_STREQ(h.File.c_str(), "p7.zip");
    EXPECT_STREQ(h.MD5.c_str(), "m7");
}

// Tells two cases apart: without a document or a List element the version is -1, but a List that
// merely lacks Ver gives 0.
TEST(UpdateVersionHistory, ReadFromDocument) {
    EXPECT_EQ(Tessarine::ReadUpdateHistory(nullptr).Ver, -1);
    kdx_singlebyte::XmlParse doc;
    ASSERT_NE(doc.Parse("<version><Other Ver='5'/></version>", static_cast<unsigned long>(-1)), nullptr);
    EXPECT_EQ(Tessarine::ReadUpdateHistory(&doc).Ver, -1);
    // The same document object is parsed a second time, so the new text has to take the place of
    // the old.
    ASSERT_NE(doc.Parse("<version><List File='a.zip'/></version>", static_cast<unsigned long>(-1)), nullptr);
    const Tessarine::UpdateHistory h = Tessarine::ReadUpdateHistory(&doc);
    EXPECT_EQ(h.Ver, 0);
    EXPECT_STREQ(h.File.c_str(), "a.zip");
    EXPECT_TRUE(h.MD5.IsEmpty());
}

// ---- URLs, percentages, texts ----

TEST(UpdateVersionUrl, JoinAndResolve) {
    // The joined URL has exactly one slash between its parts and none at the end, whichever way
    // the inputs are written. An empty or null folder falls back to "ov", but without a base there
    // is nothing to join to and the result is empty.
    EXPECT_STREQ(Tessarine::JoinUpdateUrl("http://h:1/base/", "ov").c_str(), "http://h:1/base/ov");
    EXPECT_STREQ(Tessarine::JoinUpdateUrl("http://h:1/base", "").c_str(), "http://h:1/base/ov");
    EXPECT_STREQ(Tessarine::JoinUpdateUrl("http://h:1/base", nullptr).c_str(), "http://h:1/base/ov");
    EXPECT_STREQ(Tessarine::JoinUpdateUrl("http://h:1/base", "nimbo/").c_str(), "http://h:1/base/nimbo");
    EXPECT_STREQ(Tessarine::JoinUpdateUrl("", "ov").c_str(), "");
    EXPECT_STREQ(Tessarine::JoinUpdateUrl(nullptr, "ov").c_str(), "");

    // At least one character has to stand before the "://", while nothing needs to follow it.
    EXPECT_TRUE(Tessarine::IsFullUrl("http://cdn/p.zip"));
    EXPECT_TRUE(Tessarine::IsFullUrl("a://"));
    EXPECT_FALSE(Tessarine::IsFullUrl("://cdn/p.zip"));
    EXPECT_FALSE(Tessarine::IsFullUrl("patch/p.zip"));
    EXPECT_FALSE(Tessarine::IsFullUrl(""));
    EXPECT_FALSE(Tessarine::IsFullUrl(nullptr));

    // A full URL is returned untouched and the base is ignored; only a relative path is put behind
    // the base.
    EXPECT_STREQ(Tessarine::ResolveUpdateFileUrl("http://cdn/p.zip", "http://h:1/base/ov").c_str(),
                 "http://cdn/p.zip");
    EXPECT_STREQ(Tessarine::ResolveUpdateFileUrl("patch/p5.zip", "http://h:1/base/ov").c_str(),
                 "http://h:1/base/ov/patch/p5.zip");
}

// Up to a total of 10000 the result is done * 100 / total, so 1 of 3 gives 33. Beyond it, done /
// (total / 100) keeps the product from overflowing: 12345 of 20000 is 12345 / 200, or 61. That
// second form can reach 100 early, as 10049 / 100 does for a total of 10050.
TEST(UpdateVersionPercent, RuleAndBounds) {
    struct Case {
        long done, total;
        int expected;
    };
    // A total of zero or less gives 0 instead of a division by zero. Results that do not fit an
    // int are held at its ends; the row with LONG_MAX and 20000 counts on a 64-bit long, where
    // LONG_MAX / 200 is still too large.
    const Case cases[] = {
        {50, 100, 50},
        {1, 3, 33},
        {10000, 10000, 100},
        // Above 10000 the total is divided first.
        {10049, 10050, 100},
        {12345, 20000, 61},
        {0, 0, 0},
        {5, -1, 0},
        {LONG_MAX, LONG_MAX, 100},
        {LONG_MAX / 2, LONG_MAX, 50},
        {LONG_MAX, 100, INT_MAX},
        {LONG_MAX, 10000, INT_MAX},
        {LONG_MAX, 20000, INT_MAX},
        {LONG_MIN, 100, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tessarine::UpdatePercent(c.done, c.total), c.expected) << c.done << " / " << c.total;
}

// Codes -1 to -5 have a text in both functions, with different wording. Those from -1001 belong to
// checking only and those from -2001 to downloading only.
TEST(UpdateVersionCodes, Texts) {
    // A null text means the function must return null for that code. The last rows take 0 and the
    // codes just past the end of each group.
    struct Case {
        int code;
        const char* check;
        const char* download;
    };
    const Case cases[] = {
        {-1, "检查更新失败,无法获取文件", "更新失败,无法获取文件"},
        {-2, "检查更新失败,重定向文件失败", "更新失败,重定向文件失败"},
        {-3, "检查更新失败,打开本地文件失败", "更新失败,打开本地文件失败"},
        {-4, "检查更新失败,写入本地文件失败", "更新失败,写入本地文件失败"},
        {-5, "检查更新失败,下载文件失败", "更新失败,下载文件失败"},
        {-1001, "检查更新失败,配置错误", nullptr},
        {-1002, "检查更新失败,打开文件错误", nullptr},
        {-1003, "更新取消,没有合适的版本", nullptr},
        {-1004, "更新取消,无法对比版本信息", nullptr},
        {-1005, "检查更新失败,无有效更新服务器", nullptr},
        {-1006, "连接服务器失败,请重试.", nullptr},
        {-2001, nullptr, "更新失败,无法打开压缩文件"},
        {-2002, nullptr, "更新失败,打开本地文件失败"},
        {-2003, nullptr, "更新失败,写入本地文件失败"},
        {-2004, nullptr, "更新失败,无法读取压缩文件"},
        {0, nullptr, nullptr},
        {-6, nullptr, nullptr},
        {-1007, nullptr, nullptr},
        {-2005, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Adds the code to failure messages, which would otherwise not say which row they came
        // from.
        SCOPED_TRACE(c.code);
        const char* check = Tessarine::CheckUpdateCodeText(c.code);
        const char* download = Tessarine::DownloadUpdateCodeText(c.code);
        if (c.check) {
            // A missing text ends the whole test here, so the rows behind it are not checked in
            // that run.
            ASSERT_NE(check, nullptr);
            EXPECT_STREQ(check, c.check);
        } else {
            EXPECT_EQ(check, nullptr);
        }
        if (c.download) {
            ASSERT_NE(download, nullptr);
            EXPECT_STREQ(download, c.download);
        } else {
            // Null and not an empty string, so a caller can tell that the code has no text.
            EXPECT_EQ(download, nullptr);
        }
    }
}

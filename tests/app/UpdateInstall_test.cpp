// The update installers: a patch into the download folder (skipped names, the
// configuration flag, packs registered in the pack list, codes and progress)
// and the first-run preparation of an application package (which entries it
// keeps, where, its percentages and its pack).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/UpdateInstall.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "support/ZipBuilder.h"

namespace updateinstall_test {

using Tessarine::ApkCacheInstall;
using Tessarine::PatchInstall;
using Tessarine::ZipInstallWalk;
using testsupport::ZipEntry;

// Filled by the log handler and read by the tests. It is global because the handler is a plain
// function and cannot reach the fixture; SetUp empties it, so one test's lines do not show up in
// the next.
std::vector<std::string> g_updateInstallLog;
void CaptureUpdateInstallLog(const char* line) {
    g_updateInstallLog.push_back(line);
}
// Matches a whole line exactly, wherever it stands in the log. It says nothing about order or
// repeats; a test that cares about repeats counts the lines itself.
bool Logged(const std::string& line) {
    return std::find(g_updateInstallLog.begin(), g_updateInstallLog.end(), line) != g_updateInstallLog.end();
}

using testsupport::ListEverythingBelow;

// A fresh writable folder (so a fresh pack list) and the log captured.
class UpdateInstallFixture : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in the order they are declared, and the
    // paths below are built from this one.
    testsupport::TempDir temp{"updateinstall"};
    std::string writable = temp / "data";
    std::string download = writable + "/download";
    std::string archive = temp / "in.zip";
    std::string listPath = writable + "/rn_client_pak2_file.xml";

    // The log is emptied before the handler is set, so a test sees the lines logged from here on.
    void SetUp() override {
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(writable);
        g_updateInstallLog.clear();
        cocos2d::CCSetLogHandler(CaptureUpdateInstallLog);
    }
    // The handler goes first, so nothing logged during the purge reaches the captured log. The
    // purge drops the shared CCFileUtils, and with it the writable path set for this test.
    void TearDown() override {
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
    }
    // The ASSERT inside a helper leaves just the helper, not the test. Callers therefore wrap the
    // call in ASSERT_NO_FATAL_FAILURE, which ends the test when the archive could not be written.
    void Write(const std::vector<ZipEntry>& entries) { ASSERT_TRUE(testsupport::WriteZip(archive, entries)); }

    // The pack list as it lies in the writable folder; false when it does not parse.
    bool ReadList(kdx_singlebyte::XmlParse& doc) {
        // Empty bytes count as no list, and the short circuit below keeps Parse from being called
        // with a length of zero.
        const std::string bytes = testsupport::ReadFileBytes(listPath);
        return !bytes.empty() && doc.Parse(bytes.data(), bytes.size()) != nullptr;
    }
};

// ---- patches ----

class PatchInstallTest : public UpdateInstallFixture {
protected:
    // The (index, count) pairs in the order the walk reports them; count is the number of entries
    // in the archive.
    std::vector<std::pair<long, long>> progress;
    std::vector<int> errors;
    // The index at which the progress delegate answers true and so ends the walk. The walk counts
    // from 0, so -1 matches nothing and lets it run through.
    long stopAt = -1;

    // Both delegates capture the fixture, so the installer must not outlive it. stopAt is read at
    // each call rather than copied here.
    PatchInstall Make() {
        return PatchInstall(PatchInstall::ProgressDelegate([this](long index, long count) {
                                progress.push_back({index, count});
                                return index == stopAt;
                            }),
                            PatchInstall::ErrorDelegate([this](int code) { errors.push_back(code); }));
    }
};

TEST_F(PatchInstallTest, InstallsBelowTheDownloadFolder) {
    // One entry for each rule: mixed case is lowered, an .ogg file gets another ending, a .bak
    // name and a name that is not UTF-8 are skipped, and a name ending in a slash makes a folder.
    ASSERT_NO_FATAL_FAILURE(Write({{"Config/Setting.xml", "<setting/>"},
                                   {"sound/a.ogg", "ogg"},
                                   {"ui/old.bak", "old"},
                                   {"UI/New.png", "png"},
                                   {"\xff\xfe.txt", "not utf-8"},
                                   {"Maps/", ""}}));
    PatchInstall install = Make();
    EXPECT_EQ(0, install.Run(archive.c_str(), download.c_str()));

    EXPECT_EQ("<setting/>", testsupport::ReadFileBytes(download + "/config/setting.xml"));
    // Set by Config/Setting.xml, which counts as config/setting.xml despite its capitals.
    EXPECT_TRUE(install.configChanged());
    // The last letter of the sound file's extension becomes an underscore on disk: a.ogg is stored
    // as a.og_.
    EXPECT_EQ("ogg", testsupport::ReadFileBytes(download + "/sound/a.og_"));
    EXPECT_EQ("png", testsupport::ReadFileBytes(download + "/ui/new.png"));
    // The complete listing, so it also shows that the two skipped entries left nothing behind, not
    // even an empty file.
    EXPECT_EQ((std::vector<std::string>{"config", "config/setting.xml", "maps", "sound", "sound/a.og_", "ui",
                                        "ui/new.png"}),
              ListEverythingBelow(download));
    EXPECT_TRUE(Logged("unzip ui/old.bak"));
    EXPECT_TRUE(Logged("unzip \xff\xfe.txt"));
    // Each skipped name is logged once, by the walk, not by the check before it.
    EXPECT_EQ(1, std::count(g_updateInstallLog.begin(), g_updateInstallLog.end(), "unzip ui/old.bak"));

    // The index is reported before its entry is handled, then a closing (6, 6) marks the end.
    // Skipped entries and the folder take a step too, so six entries give seven reports.
    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}}),
              progress);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(testsupport::FileExists(listPath));
}

TEST_F(PatchInstallTest, OnlyConfigurationFilesSetTheFlag) {
    // Three near misses: config below another folder, the config folder itself without a file, and
    // a folder whose name merely ends in config. The flag needs a file below a top-level config
    // folder.
    ASSERT_NO_FATAL_FAILURE(Write({{"ui/config/a.xml", "a"}, {"config/", ""}, {"myconfig/b.xml", "b"}}));
    PatchInstall install = Make();
    EXPECT_EQ(0, install.Run(archive.c_str(), download.c_str()));
    EXPECT_FALSE(install.configChanged());
}

TEST(PatchInstallNames, PackNumberOfAName) {
    // The number has to be everything before a single separator, either a slash or an underscore,
    // in front of the word. An empty result means the name is not a pack.
    const std::pair<const char*, const char*> cases[] = {
        {"7/totalinnerdata.zip", "7"},
        {"12/totalinnerdata.zip", "12"},
        {"12_totalinnerdata.zip", "12"},
        {"totalinnerdata.zip", ""},     // the word at the start
        {"xtotalinnerdata.zip", ""},    // no number before the separator
        {"x/totalinnerdata.zip", ""},   // not a number
        {"a/7/totalinnerdata.zip", ""}, // a path, not a number
        {"1234567890/totalinnerdata.zip", ""},
        {"ui/a.png", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.second, PatchInstall::PackNumberOf(c.first)) << c.first;
}

TEST_F(PatchInstallTest, APackFileRegistersItselfInThePackList) {
    // An existing list: its minimum and its other packs stay.
    ASSERT_TRUE(testsupport::WriteFileBytes(
        listPath, "<client_pak2_file>\r\n\t<pak2res min=\"1\" max=\"1\" />\r\n\t<1 filename=\"p1.zip\" />\r\n"
                  "</client_pak2_file>\r\n"));
    std::string pack;
    const std::string packPath = temp / "pack.zip";
    ASSERT_TRUE(testsupport::WriteZip(packPath, {{"ui/inner.png", "inner"}}));
    pack = testsupport::ReadFileBytes(packPath);
    // Both entries carry the same bytes, so the name alone decides which one is registered. The
    // capitals in the first do not stop it from becoming pack 3.
    ASSERT_NO_FATAL_FAILURE(Write({{"3/TotalInnerData.zip", pack}, {"totalinnerdata.zip", pack}}));

    PatchInstall install = Make();
    EXPECT_EQ(0, install.Run(archive.c_str(), download.c_str()));
    EXPECT_EQ(pack, testsupport::ReadFileBytes(download + "/3/totalinnerdata.zip"));
    // The word at the start: written, but no pack.
    EXPECT_EQ(pack, testsupport::ReadFileBytes(download + "/totalinnerdata.zip"));

    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(ReadList(doc));
    EXPECT_STREQ("client_pak2_file", doc.m_NameText.name.c_str());
    EXPECT_STREQ("1", doc.FindAttribValueEx("pak2res/min").c_str());
    // Raised from 1 to 3 to take in the new pack, while min stays at 1 because 3 is not below it.
    EXPECT_STREQ("3", doc.FindAttribValueEx("pak2res/max").c_str());
    EXPECT_STREQ("p1.zip", doc.FindAttribValueEx("1/filename").c_str());
    // The list holds the full path of the file as written, with the lowered name.
    EXPECT_EQ(download + "/3/totalinnerdata.zip", doc.FindAttribValueEx("3/filename").c_str());
    // Saved as every written XML file: byte-order mark first, one zero byte last.
    const std::string bytes = testsupport::ReadFileBytes(listPath);
    EXPECT_EQ("\xef\xbb\xbf", bytes.substr(0, 3));
    EXPECT_EQ('\0', bytes.back());
}

// Without a list the new one still gets a root the pack reader accepts, and
// the reader then finds the pack's entries.
TEST_F(PatchInstallTest, APackFileStartsANewPackList) {
    const std::string packPath = temp / "pack.zip";
    ASSERT_TRUE(testsupport::WriteZip(packPath, {{"ui/inner.png", "inner"}}));
    ASSERT_NO_FATAL_FAILURE(Write({{"5/totalinnerdata.zip", testsupport::ReadFileBytes(packPath)}}));
    PatchInstall install = Make();
    EXPECT_EQ(0, install.Run(archive.c_str(), download.c_str()));

    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(ReadList(doc));
    EXPECT_STREQ("client_pak2_file", doc.m_NameText.name.c_str());
    EXPECT_STREQ("5", doc.FindAttribValueEx("pak2res/max").c_str());
    // A new list gets no min attribute, and a missing attribute reads back as an empty string.
    EXPECT_STREQ("", doc.FindAttribValueEx("pak2res/min").c_str());

    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    // min is absent (0): the reader walks 0..5 and finds pack 5.
    EXPECT_TRUE(files->loadPak2FileList());
    // The argument is not the pack number: pack 5 is the one pack loaded, and it is found at index
    // 0.
    EXPECT_EQ(std::vector<std::string>{"ui/inner.png"}, files->getPak2EntryNames(0));
    files->ClosePak2FileSys();
}

TEST_F(PatchInstallTest, NamesThatAreNoPackLeaveTheListAlone) {
    // Neither name yields a pack number, yet the run still succeeds; names like these are no
    // error.
    ASSERT_NO_FATAL_FAILURE(Write({{"totalinnerdata.zip", "a"}, {"x/totalinnerdata.zip", "b"}}));
    PatchInstall install = Make();
    EXPECT_EQ(0, install.Run(archive.c_str(), download.c_str()));
    EXPECT_FALSE(testsupport::FileExists(listPath));
}

TEST_F(PatchInstallTest, AZipSlipArchiveWritesNothing) {
    // The bad name comes last on purpose. If names were checked while writing, the two entries
    // before it would already be on disk, so an unchanged folder shows that the whole archive is
    // checked first.
    ASSERT_NO_FATAL_FAILURE(Write({{"config/ok.xml", "ok"}, {"3/totalinnerdata.zip", "p"}, {"../../evil.txt", "x"}}));
    // Taken from the temporary root, not the download folder: from data/download the bad name
    // would lead up two levels to evil.txt right below the root, which this listing covers.
    const std::vector<std::string> before = ListEverythingBelow(temp.path());
    PatchInstall install = Make();
    // -1 means the archive was refused before the walk began, hence no progress at all. A walk
    // that starts and then breaks off returns 1.
    EXPECT_EQ(-1, install.Run(archive.c_str(), download.c_str()));
    EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrReadArchive}, errors);
    EXPECT_TRUE(progress.empty());
    EXPECT_FALSE(install.configChanged());
    EXPECT_EQ(before, ListEverythingBelow(temp.path()));
}

TEST_F(PatchInstallTest, NotAZipArchive) {
    ASSERT_TRUE(testsupport::WriteFileBytes(archive, "PK but not really"));
    PatchInstall install = Make();
    EXPECT_EQ(-1, install.Run(archive.c_str(), download.c_str()));
    EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrOpenArchive}, errors);
    EXPECT_TRUE(progress.empty());
}

TEST_F(PatchInstallTest, ATargetThatCannotBeOpened) {
    ASSERT_NO_FATAL_FAILURE(Write({{"a.txt", "a"}, {"b.txt", "b"}}));
    // A folder already standing under the file's name makes opening that file for writing fail.
    ASSERT_TRUE(std::filesystem::create_directories(download + "/a.txt"));
    PatchInstall install = Make();
    EXPECT_EQ(1, install.Run(archive.c_str(), download.c_str()));
    EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrOpenLocal}, errors);
    // No final (count, count): the walk did not finish.
    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 2}}), progress);
}

TEST_F(PatchInstallTest, AStopFromTheProgressEndsTheWalk) {
    ASSERT_NO_FATAL_FAILURE(Write({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}));
    // The report (0, 3) lets a.txt be written; (1, 3) answers true and ends the walk before b.txt
    // is touched.
    stopAt = 1;
    PatchInstall install = Make();
    EXPECT_EQ(1, install.Run(archive.c_str(), download.c_str()));
    // A requested stop returns 1 like a failed write, but no error code is reported for it. That
    // is how a caller can tell the two apart.
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 3}, {1, 3}}), progress);
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), ListEverythingBelow(download));
}

// ---- the application package ----

class ApkCacheInstallTest : public UpdateInstallFixture {
protected:
    std::vector<int> percents;
    // Unlike the patch delegate, this one returns nothing, so it cannot stop the preparation.
    ApkCacheInstall Make() {
        return ApkCacheInstall(ApkCacheInstall::ProgressDelegate([this](int p) { percents.push_back(p); }));
    }
};

TEST_F(ApkCacheInstallTest, KeepsTheManifestAndTheAssets) {
    ASSERT_NO_FATAL_FAILURE(Write({{"AndroidManifest.xml", "manifest"},
                                   {"assets/", ""},
                                   {"assets/UI/Btn.png", "btn"},
                                   {"assets/sound/b.wav", "wav"},
                                   {"res/x.png", "res"},
                                   {"lib/a.so", "so"},
                                   {"Assets/other.txt", "case matters"},
                                   {"assets/config/x.xml", "cfg"}}));
    ApkCacheInstall install = Make();
    EXPECT_TRUE(install.Prepare(archive.c_str(), download.c_str()));
    // The assets/ prefix is cut off and the manifest gets a new name. Case is kept here, unlike in
    // a patch, so UI/Btn.png stays as it is, while the sound file still changes its ending, from
    // .wav to .wa_.
    EXPECT_EQ((std::vector<std::string>{"AndroidManifest_916.xml", "UI", "UI/Btn.png", "config", "config/x.xml",
                                        "sound", "sound/b.wa_"}),
              ListEverythingBelow(download));
    EXPECT_EQ("manifest", testsupport::ReadFileBytes(download + "/AndroidManifest_916.xml"));
    EXPECT_EQ("btn", testsupport::ReadFileBytes(download + "/UI/Btn.png"));
    EXPECT_TRUE(Logged("Cache " + archive));
    // k * 100 / 8 for every entry, then 100.
    EXPECT_EQ((std::vector<int>{0, 12, 25, 37, 50, 62, 75, 87, 100}), percents);
    EXPECT_FALSE(testsupport::FileExists(listPath));
}

// One point more for every 1678 blocks of 4096 bytes written.
TEST_F(ApkCacheInstallTest, WrittenBlocksAddToThePercentage) {
    ASSERT_NO_FATAL_FAILURE(
        Write({{"assets/big.bin", std::string(1678u * 4096u, 'z')}, {"assets/a.txt", "a"}, {"assets/b.txt", "b"}}));
    ApkCacheInstall install = Make();
    EXPECT_TRUE(install.Prepare(archive.c_str(), download.c_str()));
    // Three entries alone would give 0, 33 and 66. The 1678 blocks of big.bin add one point to the
    // reports after it, making 34 and 67, while the closing value stays 100 and does not become
    // 101.
    EXPECT_EQ((std::vector<int>{0, 34, 67, 100}), percents);
}

TEST_F(ApkCacheInstallTest, AnAssetsPackBecomesTheOnlyPack) {
    ASSERT_TRUE(testsupport::WriteFileBytes(
        listPath, "<client_pak2_file>\r\n\t<pak2res min=\"1\" max=\"1\" />\r\n\t<1 filename=\"p1.zip\" />\r\n"
                  "</client_pak2_file>\r\n"));
    // The contents are no zip, so registering goes by the name and does not depend on the pack
    // being readable. The second entry lies outside assets/ and is not kept.
    ASSERT_NO_FATAL_FAILURE(Write({{"assets/5/totalinnerdata.zip", "pack"}, {"totalinnerdata.zip", "not assets"}}));
    ApkCacheInstall install = Make();
    EXPECT_TRUE(install.Prepare(archive.c_str(), download.c_str()));

    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(ReadList(doc));
    EXPECT_STREQ("client_pak2_file", doc.m_NameText.name.c_str());
    // A patch would have kept min at 1. Here both ends move to 5, so the range no longer takes in
    // the old pack 1.
    EXPECT_STREQ("5", doc.FindAttribValueEx("pak2res/min").c_str());
    EXPECT_STREQ("5", doc.FindAttribValueEx("pak2res/max").c_str());
    EXPECT_EQ(download + "/5/totalinnerdata.zip", doc.FindAttribValueEx("5/filename").c_str());
    EXPECT_TRUE(Logged("write config file success " + listPath));
}

TEST_F(ApkCacheInstallTest, APackageThatIsNoZipCountsAsPrepared) {
    ASSERT_TRUE(testsupport::WriteFileBytes(archive, "an installer of another kind"));
    ApkCacheInstall install = Make();
    // Returns true without creating the download folder or reporting a percentage, so a caller
    // cannot tell from the result whether anything was unpacked.
    EXPECT_TRUE(install.Prepare(archive.c_str(), download.c_str()));
    EXPECT_FALSE(std::filesystem::exists(download));
    EXPECT_TRUE(percents.empty());
}

// Names it does not keep are never written, so only the kept ones are checked.
TEST_F(ApkCacheInstallTest, FailuresLeaveThePackageUnprepared) {
    // The first name climbs out of the folder but is not below assets/, so it is passed over and
    // the package still counts as prepared.
    ASSERT_NO_FATAL_FAILURE(Write({{"../lib/x.so", "ignored"}, {"assets/a.txt", "a"}}));
    {
        ApkCacheInstall install = Make();
        EXPECT_TRUE(install.Prepare(archive.c_str(), download.c_str()));
    }
    // With the prefix cut off, the second name becomes ../../evil.txt and is one that would be
    // kept, so the package is refused before b.txt is written.
    ASSERT_NO_FATAL_FAILURE(Write({{"assets/b.txt", "b"}, {"assets/../../evil.txt", "x"}}));
    // Already holds a.txt from the first run; the comparison is about what the refused package
    // adds, not about an empty folder.
    const std::vector<std::string> before = ListEverythingBelow(temp.path());
    {
        ApkCacheInstall install = Make();
        EXPECT_FALSE(install.Prepare(archive.c_str(), download.c_str()));
        EXPECT_EQ(before, ListEverythingBelow(temp.path()));
    }
    ASSERT_NO_FATAL_FAILURE(Write({{"assets/c.txt", "c"}}));
    // A folder named c.txt blocks the file of that name, so this failure comes from the writing
    // and not from the check of the names.
    ASSERT_TRUE(std::filesystem::create_directories(download + "/c.txt"));
    {
        ApkCacheInstall install = Make();
        EXPECT_FALSE(install.Prepare(archive.c_str(), download.c_str()));
    }
}

}  // namespace updateinstall_test

// The installers' zip walk: which entry names stay inside the target folder,
// the archive that would leave it rejected before anything is written, and
// the walk itself (lower-cased names, folders, sound files, 4096-byte blocks,
// the failure codes and where they stop it).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ZipInstall.h"
#include "support/ZipBuilder.h"

namespace zipinstall_test {

using Tessarine::ZipInstallWalk;
using testsupport::ZipEntry;

using testsupport::ListEverythingBelow;

// Also false when nothing exists at the path, which is how the tests below show that the target
// folder was not created. It follows symbolic links.
bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A walk that records what it is told, with its switches open to the test.
class RecordingWalk : public ZipInstallWalk {
public:
    // Holds the index and the total passed for an entry, in the order the walk reports them.
    std::vector<std::pair<long, long>> entries;
    std::vector<int> errors;
    std::vector<std::pair<std::string, std::string>> written;
    std::vector<long> finished;
    // Indices start at 0, so -1 matches none and the walk runs to its end.
    long stopAt = -1;
    // Names ending in this are skipped through mapName.
    std::string skipSuffix;

    // These setters open up protected members of the base class, and have to be called before Run
    // to have an effect on it.
    void setLowerNames(bool on) { m_bLowerNames = on; }
    void setDeleteBeforeWrite(bool on) { m_bDeleteBeforeWrite = on; }
    void setBounds(unsigned long entries, unsigned long long bytes) {
        m_nMaxEntries = entries;
        m_nMaxUnpackedBytes = bytes;
    }
    long blocks() const { return blocksWritten(); }

protected:
    // Returning true ends the walk. The entry is recorded first, so the one that stopped it is in
    // the list too.
    bool onEntry(long index, long count) override {
        entries.push_back({index, count});
        return index == stopAt;
    }
    // Returning false makes the walk pass over the entry. Names that are kept go on to the base
    // class, so its own mapping is still what gets tested.
    bool mapName(const std::string& name, std::string& relative) override {
        // The length is compared first because the subtraction below would wrap around for a
        // shorter name and compare would throw. For "d.skip" and ".skip" it starts at 6 - 5 = 1.
        if (!skipSuffix.empty() && name.size() >= skipSuffix.size() &&
            name.compare(name.size() - skipSuffix.size(), skipSuffix.size(), skipSuffix) == 0)
            return false;
        return ZipInstallWalk::mapName(name, relative);
    }
    void onError(int code) override { errors.push_back(code); }
    // The name arrives already mapped, but still with its sound ending: "sound/a.ogg" comes with a
    // target that ends in "sound/a.og_".
    void onFileWritten(const std::string& name, const std::string& target) override {
        written.push_back({name, target});
    }
    void onFinished(long count) override { finished.push_back(count); }
};

// ---- names ----

struct NameCase {
    // Failures are reported by label, since some of the names are empty or hold a zero byte.
    const char* label;
    // A std::string and not a character pointer, so that the name with a zero byte inside keeps
    // its full length of 3.
    std::string name;
    bool confined;
};

// The check goes by the segments and does not work out where a path leads: "a/../b" would stay
// inside and is refused all the same. A backslash separates segments just like a slash, yet is
// allowed between ordinary ones. A colon counts only in second place, as in a drive, so "ab:c"
// passes.
TEST(ZipInstallNames, ConfinedEntryNames) {
    const NameCase cases[] = {
        {"empty", "", false},
        {"absolute", "/etc/passwd", false},
        {"absolute backslash", "\\x", false},
        {"drive", "c:/x", false},
        {"drive without separator", "C:x", false},
        {"parent", "../x", false},
        {"parent after a folder", "a/../../x", false},
        {"parent inside", "a/../b", false},
        {"parent backslash", "..\\x", false},
        {"parent backslash inside", "a\\..\\..\\x", false},
        {"parent alone", "..", false},
        {"parent at the end", "a/..", false},
        {"current", "a/./b", false},
        {"current first", "./a", false},
        {"current alone", ".", false},
        {"empty segment", "a//b", false},
        {"NUL", std::string("a\0b", 3), false},
        {"plain", "a", true},
        {"nested", "ui/config/a.xml", true},
        {"folder", "sound/", true},
        {"dots in a name", "..a/b..c/...", true},
        {"hidden file", "a/.hidden", true},
        {"colon later", "ab:c", true},
        {"backslash inside", "a\\b", true},
        {"UTF-8", "\xe4\xb8\xad/\xe6\x96\x87.txt", true},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(c.confined, ZipInstallWalk::IsConfinedEntryName(c.name)) << c.label;
}

TEST(ZipInstallNames, SoundFilesAndLowerCase) {
    // The last character of the ending becomes an underscore and the case of the rest is kept. The
    // ending needs its dot and has to be the final one, so "ogg" and "e.ogg.txt" stay as they are.
    const std::pair<const char*, const char*> sounds[] = {
        {"sound/a.ogg", "sound/a.og_"}, {"x/B.MP3", "x/B.MP_"}, {"c.wav", "c.wa_"},
        {"d.oga", "d.oga"},             {"ogg", "ogg"},         {"e.ogg.txt", "e.ogg.txt"},
        {"", ""},
    };
    for (const auto& s : sounds) EXPECT_EQ(s.second, ZipInstallWalk::SoundStoredPath(s.first)) << s.first;
    EXPECT_EQ("config/setting.xml", ZipInstallWalk::LowerAscii("Config/Setting.XML"));
    // Only the T changes. The bytes of the accented letters lie outside ASCII and must come
    // through untouched, or the UTF-8 name would be damaged.
    EXPECT_EQ("\xc3\x89t\xc3\xa9", ZipInstallWalk::LowerAscii("\xc3\x89T\xc3\xa9"));
}

// ---- the walk ----

class ZipInstallWalkTest : public ::testing::Test {
protected:
    // Declared before the two paths because members are initialised in this order and both are
    // built from it.
    testsupport::TempDir temp{"zipinstall"};
    std::string archive = temp / "in.zip";
    // Only a path at first: the walk is expected to create the folder, and the tests of refused
    // archives rely on its absence.
    std::string out = temp / "out";

    // A failed assertion in here returns from this helper only, which is why the tests wrap the
    // call in ASSERT_NO_FATAL_FAILURE.
    void Write(const std::vector<ZipEntry>& entries) { ASSERT_TRUE(testsupport::WriteZip(archive, entries)); }
};

TEST_F(ZipInstallWalkTest, WritesEveryEntryUnderItsLowerCasedName) {
    const std::string big(10000, 'q');  // three blocks: 4096 + 4096 + 1808
    ASSERT_NO_FATAL_FAILURE(Write({{"Dir/", ""},
                                   {"Dir/Sub/File.TXT", "hello"},
                                   {"Sound/A.ogg", "ogg bytes"},
                                   {"Top.bin", big, true},
                                   {"Empty/", ""}}));
    RecordingWalk walk;
    EXPECT_EQ(0, walk.Run(archive.c_str(), out.c_str()));

    EXPECT_EQ("hello", testsupport::ReadFileBytes(out + "/dir/sub/file.txt"));
    EXPECT_EQ("ogg bytes", testsupport::ReadFileBytes(out + "/sound/a.og_"));
    EXPECT_EQ(big, testsupport::ReadFileBytes(out + "/top.bin"));
    EXPECT_TRUE(IsFolder(out + "/empty"));
    // No entry names "sound" or "dir/sub" by itself, so these folders show that missing parents
    // are made for a file.
    EXPECT_EQ((std::vector<std::string>{"dir", "dir/sub", "dir/sub/file.txt", "empty", "sound", "sound/a.og_",
                                        "top.bin"}),
              ListEverythingBelow(out));

    EXPECT_EQ((std::vector<std::pair<long, long>>{{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}}), walk.entries);
    // The braces make a list with the single value 5, not five zeros: the end is reported once,
    // with the number of entries.
    EXPECT_EQ(std::vector<long>{5}, walk.finished);
    EXPECT_TRUE(walk.errors.empty());
    // Folders are counted as entries above but not reported as written, which leaves 3 of the 5.
    ASSERT_EQ(3u, walk.written.size());
    EXPECT_EQ("dir/sub/file.txt", walk.written[0].first);
    EXPECT_EQ(out + "/dir/sub/file.txt", walk.written[0].second);
    EXPECT_EQ("sound/a.ogg", walk.written[1].first);
    EXPECT_EQ(out + "/sound/a.og_", walk.written[1].second);
    // One block for each of the two short files and three for the 10000 bytes; the folders add
    // none.
    EXPECT_EQ(1 + 1 + 3, walk.blocks());
}

TEST_F(ZipInstallWalkTest, KeepsTheCaseWhenAsked) {
    ASSERT_NO_FATAL_FAILURE(Write({{"Assets/UI/Btn.PNG", "png"}}));
    RecordingWalk walk;
    // Has to apply to the folders in the path as well as to the file name.
    walk.setLowerNames(false);
    EXPECT_EQ(0, walk.Run(archive.c_str(), out.c_str()));
    EXPECT_EQ("png", testsupport::ReadFileBytes(out + "/Assets/UI/Btn.PNG"));
}

// One hostile name anywhere rejects the archive before the first byte lands,
// also behind fine entries and after lower-casing.
TEST_F(ZipInstallWalkTest, AnArchiveWithANameLeavingTheFolderWritesNothing) {
    // The absolute one points into the temporary folder, so the listing sees it.
    const std::string hostile[] = {"../x", "a/../../x", "..\\x",         temp / "abs.txt", "C:/x",
                                   "a/./b", "a//b",     "Dir/../../Evil", "..\\..\\X"};
    for (const std::string& name : hostile) {
        SCOPED_TRACE(name);
        // The bad name sits in third place, so a walk that checked names while writing would
        // already have left fine.txt and dir behind.
        ASSERT_NO_FATAL_FAILURE(Write({{"fine.txt", "fine"}, {"dir/", ""}, {name, "evil"}, {"last.txt", "x"}}));
        // Lists the temporary folder and not just the target, because a name like "../x" would
        // land beside the target. It is taken after the archive is written, so that file is in
        // both listings.
        const std::vector<std::string> before = ListEverythingBelow(temp.path());
        RecordingWalk walk;
        EXPECT_EQ(-1, walk.Run(archive.c_str(), out.c_str()));
        EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrReadArchive}, walk.errors);
        // Not even the progress call is made: the names are checked in full before the walk over
        // the entries begins.
        EXPECT_TRUE(walk.entries.empty());
        EXPECT_TRUE(walk.finished.empty());
        EXPECT_EQ(before, ListEverythingBelow(temp.path()));
    }
}

// The bounds count every entry, and the bytes of the files that would be
// written; one past either refuses the archive before anything is written.
TEST_F(ZipInstallWalkTest, AnArchiveBeyondItsBoundsWritesNothing) {
    // Each bound is tried at its exact value and at one more, so a change between "less" and "less
    // or equal" shows up.
    struct Case {
        const char* label;
        std::vector<ZipEntry> entries;
        unsigned long maxEntries;
        unsigned long long maxBytes;
        bool accepted;
    };
    const std::string ten(10, 't'), twenty(20, 'w');
    // In the second row the fourth entry is a skipped one and still breaks the bound of 3. For
    // bytes, 10 + 20 = 30 is accepted and 31 is not. In the last row the 40 skipped bytes are left
    // out, which leaves 20 of the allowed 30.
    const Case cases[] = {
        {"entries at the bound", {{"a.txt", "a"}, {"b/", ""}, {"c.txt", "c"}}, 3, 100, true},
        {"one entry more", {{"a.txt", "a"}, {"b/", ""}, {"c.txt", "c"}, {"d.skip", "d"}}, 3, 100, false},
        {"bytes at the bound", {{"a.txt", ten}, {"b.txt", twenty, true}}, 10, 30, true},
        {"one byte more", {{"a.txt", ten}, {"b.txt", twenty + "!", true}}, 10, 30, false},
        // Folders and skipped entries are never unpacked.
        {"skipped bytes do not count", {{"dir/", ""}, {"big.skip", twenty + twenty}, {"a.txt", twenty}}, 10, 30,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An accepted row leaves its files behind, and they must not be there for the next one.
        testsupport::RemoveTree(out);
        ASSERT_NO_FATAL_FAILURE(Write(c.entries));
        const std::vector<std::string> before = ListEverythingBelow(temp.path());
        RecordingWalk walk;
        walk.skipSuffix = ".skip";
        walk.setBounds(c.maxEntries, c.maxBytes);
        if (c.accepted) {
            EXPECT_EQ(0, walk.Run(archive.c_str(), out.c_str()));
            EXPECT_TRUE(walk.errors.empty());
            continue;
        }
        EXPECT_EQ(-1, walk.Run(archive.c_str(), out.c_str()));
        // The same code as for an archive that cannot be read, so a caller cannot tell the two
        // apart by it.
        EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrReadArchive}, walk.errors);
        EXPECT_TRUE(walk.entries.empty());
        EXPECT_EQ(before, ListEverythingBelow(temp.path()));
    }
}

// What a zip bomb's directory claims is refused by the default bound before
// a byte is inflated: one huge entry, or entries that only add up past it.
TEST_F(ZipInstallWalkTest, ClaimsBeyondTheDefaultBoundAreRefused) {
    ASSERT_NO_FATAL_FAILURE(Write({{"a.txt", "small"}, {"b.txt", "small"}}));
    // A proper archive serves as the base and only its claimed sizes are altered, so nothing but
    // the claim can be the reason for the refusal.
    const std::string made = testsupport::ReadFileBytes(archive);
    // For an even bound, half and half + 1 together are one byte past it, although either alone is
    // far below.
    const uint32_t half = static_cast<uint32_t>(ZipInstallWalk::kMaxUnpackedBytes / 2);
    // The first claim stays just under 0xFFFFFFFF, which the zip format reserves to say that the
    // real size is in a ZIP64 field.
    const std::vector<uint32_t> claims[] = {{5, 0xFFFFFFF0u}, {half, half + 1}};
    for (const std::vector<uint32_t>& sizes : claims) {
        SCOPED_TRACE(sizes[1]);
        // Made from the untouched bytes in both rounds, so the claims of the first do not carry
        // over into the second.
        const std::string forged = testsupport::WithClaimedSizes(made, sizes);
        ASSERT_FALSE(forged.empty());
        ASSERT_TRUE(testsupport::WriteFileBytes(archive, forged));
        RecordingWalk walk;
        EXPECT_EQ(-1, walk.Run(archive.c_str(), out.c_str()));
        EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrReadArchive}, walk.errors);
        EXPECT_TRUE(walk.entries.empty());
        EXPECT_FALSE(IsFolder(out));
    }
}

// Only names that would be written are checked: a skipped one may be anything.
TEST_F(ZipInstallWalkTest, SkippedEntriesAreNeitherCheckedNorWritten) {
    // The first name would get the archive rejected if it were not skipped.
    ASSERT_NO_FATAL_FAILURE(Write({{"../outside.skip", "x"}, {"a.skip", "y"}, {"b.txt", "z"}}));
    RecordingWalk walk;
    walk.skipSuffix = ".skip";
    EXPECT_EQ(0, walk.Run(archive.c_str(), out.c_str()));
    EXPECT_EQ((std::vector<std::string>{"b.txt"}), ListEverythingBelow(out));
    // Skipping happens after the progress call, so the count still reaches the total.
    EXPECT_EQ(3u, walk.entries.size());
}

TEST_F(ZipInstallWalkTest, ArchivesThatCannotBeOpened) {
    ASSERT_TRUE(testsupport::WriteFileBytes(archive, "this is not a zip archive at all"));
    const std::string missing = temp / "missing.zip";
    // A file that is not a zip and a file that does not exist are expected to give the same code.
    for (const std::string& path : {archive, missing}) {
        RecordingWalk walk;
        EXPECT_EQ(-1, walk.Run(path.c_str(), out.c_str()));
        EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrOpenArchive}, walk.errors);
        EXPECT_TRUE(walk.finished.empty());
    }
    EXPECT_FALSE(IsFolder(out));
}

TEST_F(ZipInstallWalkTest, ATargetThatCannotBeOpenedStopsTheWalk) {
    ASSERT_NO_FATAL_FAILURE(Write({{"first.txt", "1"}, {"Blocked.txt", "2"}, {"third.txt", "3"}}));
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    // A folder standing where the file should go makes opening it for writing fail, whatever
    // rights the test runs with. Its name is lower case because the entry's name is lowered before
    // the target is opened.
    ASSERT_EQ(0, ::mkdir((out + "/blocked.txt").c_str(), 0755));
    RecordingWalk walk;
    // 1 means that the walk was ended partway and files may already be in place, while -1 stands
    // for an archive that was refused or is broken.
    EXPECT_EQ(1, walk.Run(archive.c_str(), out.c_str()));
    EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrOpenLocal}, walk.errors);
    // What was written before the failure stays; nothing after it is written.
    EXPECT_EQ("1", testsupport::ReadFileBytes(out + "/first.txt"));
    EXPECT_FALSE(testsupport::FileExists(out + "/third.txt"));
    // The entry that failed had been announced before its target was opened; the third was not
    // reached.
    EXPECT_EQ(2u, walk.entries.size());
    EXPECT_TRUE(walk.finished.empty());
}

TEST_F(ZipInstallWalkTest, AStopFromTheProgressEndsTheWalkWithoutAnError) {
    ASSERT_NO_FATAL_FAILURE(Write({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}));
    RecordingWalk walk;
    // Index 1 is b.txt. The progress call comes before the entry is written, so only a.txt is left
    // on disk.
    walk.stopAt = 1;
    // The same result as for a local failure; the absence of an error code is what sets a stop
    // apart.
    EXPECT_EQ(1, walk.Run(archive.c_str(), out.c_str()));
    EXPECT_TRUE(walk.errors.empty());
    EXPECT_TRUE(walk.finished.empty());
    EXPECT_EQ((std::vector<std::string>{"a.txt"}), ListEverythingBelow(out));
}

// A stored entry whose bytes were damaged reads fine but fails its checksum:
// a broken archive, not an installed file.
TEST_F(ZipInstallWalkTest, ADamagedEntryIsABrokenArchive) {
    const std::string payload = "PAYLOAD-PAYLOAD-PAYLOAD";
    // The third field stores the entry without compression, so its text can be found in the
    // archive's bytes below.
    ASSERT_NO_FATAL_FAILURE(Write({{"a.txt", payload, true}}));
    std::string bytes = testsupport::ReadFileBytes(archive);
    const size_t at = bytes.find(payload);
    ASSERT_NE(std::string::npos, at);
    // Replaces the L with an X. The length stays the same, so the sizes still agree and only the
    // checksum gives the damage away.
    bytes[at + 3] = 'X';
    ASSERT_TRUE(testsupport::WriteFileBytes(archive, bytes));

    RecordingWalk walk;
    EXPECT_EQ(-1, walk.Run(archive.c_str(), out.c_str()));
    EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrReadArchive}, walk.errors);
    // The report of a written file has to wait for the checksum; otherwise a caller would hear of
    // a file that is damaged.
    EXPECT_TRUE(walk.written.empty());
    EXPECT_TRUE(walk.finished.empty());
}

// With deletion the target is a new file: another name of the old one keeps
// its bytes. Without, the old file is rewritten in place.
TEST_F(ZipInstallWalkTest, DeletingTheTargetBeforeWriting) {
    ASSERT_NO_FATAL_FAILURE(Write({{"a.txt", "new"}}));
    for (bool del : {true, false}) {
        SCOPED_TRACE(del);
        // Both names from the previous round are removed first, since link fails if the new name
        // already exists.
        testsupport::RemoveTree(out);
        const std::string other = temp / "other.txt";
        ::unlink(other.c_str());
        ASSERT_TRUE(testsupport::WriteFileBytes(out + "/a.txt", "old"));
        // Two names for one file. After a deletion the walk creates a separate file and the other
        // name keeps "old"; without one, the shared contents are overwritten and both names read
        // "new".
        ASSERT_EQ(0, ::link((out + "/a.txt").c_str(), other.c_str()));
        RecordingWalk walk;
        walk.setDeleteBeforeWrite(del);
        EXPECT_EQ(0, walk.Run(archive.c_str(), out.c_str()));
        EXPECT_EQ("new", testsupport::ReadFileBytes(out + "/a.txt"));
        EXPECT_EQ(del ? "old" : "new", testsupport::ReadFileBytes(other));
    }
}

// Bytes that cannot be flushed when the file is closed are a short write.
TEST_F(ZipInstallWalkTest, AShortWriteStopsTheWalk) {
    // On Linux, writes to this device fail as if the disk were full. Systems without it skip the
    // test.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    ASSERT_NO_FATAL_FAILURE(Write({{"full.txt", "a few bytes"}, {"next.txt", "n"}}));
    ASSERT_EQ(0, ::mkdir(out.c_str(), 0755));
    ASSERT_EQ(0, ::symlink("/dev/full", (out + "/full.txt").c_str()));
    RecordingWalk walk;
    // Needed here: a deletion would remove the link itself, and the walk would then write an
    // ordinary file without trouble.
    walk.setDeleteBeforeWrite(false);
    // The few bytes fit into a buffer, so the failure appears only on closing, and it must still
    // stop the walk before next.txt.
    EXPECT_EQ(1, walk.Run(archive.c_str(), out.c_str()));
    EXPECT_EQ(std::vector<int>{ZipInstallWalk::kErrWriteLocal}, walk.errors);
    EXPECT_FALSE(testsupport::FileExists(out + "/next.txt"));
}

}  // namespace zipinstall_test

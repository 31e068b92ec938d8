/*
 * Exercises the pack side of CCFileUtils end to end: real zip packs are written into a temporary
 * folder tree, registered under numbers, opened, and read back through the same calls other code
 * would use. PacksFixture points the shared CCFileUtils object at that tree and collects its log
 * lines in a global list, which the tests count to tell one refusal from another. Registering a
 * pack and opening it are separate steps, so names resolve only after both. Some tests patch bytes
 * of a finished archive, reopen it and check that reads fail cleanly. Tables of cases drive the
 * path, scrambling and pack list rules.
 */
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCPak2Writer.h"
#include "engine/PackTestSupport.h"

using namespace cocos2d;

namespace ccfileutilspacks_test {

using pack_test_support::Bytes;
using pack_test_support::MakePack;
using pack_test_support::PackList;
using pack_test_support::Take;
using pack_test_support::WriteFile;

// Global because the log handler is a plain function without a context argument. It grows through
// a whole test, so counts are totals since the last clear.
std::vector<std::string> g_packLog;
void CapturePackLog(const char* line) {
    g_packLog.push_back(line);
}

// Counts lines, not occurrences: a line holding the text twice still adds one. The match is a
// case-sensitive substring, so a short text such as "claims" is enough.
int LogCount(const std::string& text) {
    int n = 0;
    for (const std::string& l : g_packLog)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

// The bytes an entry holds in the archive, before any unscrambling.
std::string StoredBytes(const std::string& zipPath, const std::string& name) {
    unzFile zip = unzOpen64(zipPath.c_str());
    if (!zip) return "<no zip>";
    // The markers differ from real content, so a failed open or lookup shows up in the caller's
    // comparison instead of passing as an empty entry.
    std::string out = "<no entry>";
    if (unzLocateFile(zip, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        unz_file_info info;
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        out.assign(info.uncompressed_size, '\0');
        // An empty entry skips the read. A negative result is a minizip error and becomes an empty
        // string on the next line, which the caller's size check then catches.
        int got = out.empty() ? 0 : unzReadCurrentFile(zip, &out[0], static_cast<unsigned>(out.size()));
        out.resize(got < 0 ? 0 : static_cast<size_t>(got));
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return out;
}

// Offset of the first zip record with this signature ("PK\1\2" central, "PK\3\4" local).
size_t FindRecord(const std::string& zip, const char* sig) {
    // Compares exactly four raw bytes and gives npos if none match. It does not parse the archive,
    // so entry data that happened to contain the signature earlier would be found first.
    size_t at = zip.find(sig, 0, 4);
    return at;
}

// Writes the low byte first whatever the host's byte order: 50000000 is 0x02FAF080 and is stored
// as 80 F0 FA 02. The string must already reach at + 4, since nothing is appended.
void PutLe32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Whether another thread could take the lock now (the caller may hold it).
bool LockIsFree(std::mutex& lock) {
    bool free = false;
    // The probe needs its own thread because try_lock on a std::mutex the calling thread already
    // owns is undefined. The join makes the result visible before it is returned.
    std::thread probe([&] {
        if (lock.try_lock()) {
            free = true;
            lock.unlock();
        }
    });
    probe.join();
    return free;
}

// The lock pack reads take on other threads while no cache is attached.
struct NoCacheLockOf : CCFileUtils {
    // Deriving from CCFileUtils lets the test name the static lock as a member would, and no
    // object is needed.
    static std::mutex& lock() { return s_pak2NoCacheLock; }
};

// A cache whose pack lock the test can look at; everything else is inert.
class PackLockCache : public CCCacheFileUtils {
public:
    CCByteArray* getFileData(const char*, const char*) override { return nullptr; }
    CCByteArray* cacheFileData(const char*, const char*, CCByteArray* data) override { return data; }
    void purgeCachedEntries() override {}
    bool IsMainThread() override { return false; }
    void SetMainThread() override {}
    // This mutex is not recursive, so pack code must not take it twice on one thread. Owning it
    // here lets LockIsFree probe the very lock that readers use.
    void Pak2_mutex_lock() override { packLock.lock(); }
    void Pak2_mutex_unlock() override { packLock.unlock(); }
    void cacheFile(const char*, const char*) override {}
    void uncacheFile(const char*) override {}

    std::mutex packLock;
};

// For each log line: whether the watched lock was taken when it was written.
std::mutex* g_watchedLock = nullptr;
// Runs parallel to g_packLog, one flag per line. The two must be cleared together or their lengths
// stop matching.
std::vector<bool> g_lockTakenAtLog;
// Runs inside the logging call, on the thread that wrote the line, so the flag shows the lock's
// state at that moment. With no watched lock the flag is false.
void RecordLockAtLog(const char* line) {
    g_packLog.push_back(line);
    g_lockTakenAtLog.push_back(g_watchedLock && !LockIsFree(*g_watchedLock));
}

// Gives each test a freshly configured shared object and an empty log. The handler is installed
// before the tree is applied, so messages from that setup are captured too.
class PacksFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_packLog.clear();
        CCSetLogHandler(CapturePackLog);
        m_tree.point(fu());
    }
    void TearDown() override {
        // The cache is detached first, so purging does not run with a pointer to a cache object a
        // test owned on its stack.
        fu()->setCacheFileUtils(nullptr);
        CCFileUtils::purgeFileUtils();
        CCSetLogHandler(nullptr);
        g_watchedLock = nullptr;
        g_lockTakenAtLog.clear();
    }
    // Asks for the shared object every time instead of keeping a pointer, because purgeFileUtils
    // can end the old object in the middle of a test.
    CCFileUtils* fu() { return CCFileUtils::sharedFileUtils(); }
    // A missing file compares as "<null>" and an empty one as "", so the tests can tell the two
    // apart.
    std::string read(const char* path, bool allowCache = false) {
        return Take(fu()->getFileData(path, "rb", allowCache));
    }
    // Registers the packs and opens them, as the pack list would.
    void openPacks(const std::map<int, std::string>& packs) {
        // The map hands the packs over in ascending number order, and all are registered before
        // the single opening call.
        for (const auto& kv : packs) fu()->AddPak2_FileName_Zip(kv.first, kv.second.c_str());
        fu()->_InitPak2_FileSys();
    }

    pack_test_support::PackTree m_tree;
};

// Pairs a requested path with two independent answers: whether packs may serve it, and the key it
// would have inside a pack. Paths that are barred from packs still have a key.
struct PackFirstCase {
    const char* path;
    bool fromPacks;
    const char* key;
};

// The key is what follows "assets/" or a leading slash. A path is barred when "config" starts at
// character 0 or 1 of what is left: "assets/config/x.xml" is barred, while "ui/config/a.xml", with
// the word at character 3, is not.
const PackFirstCase kPackFirstCases[] = {
    {"config/rn_client.xml", false, "config/rn_client.xml"},
    {"/config/x.xml", false, "config/x.xml"},
    {"ui/config/a.xml", true, "ui/config/a.xml"},
    {"assets/ui/x.png", true, "ui/x.png"},
    {"assets/config/x.xml", false, "config/x.xml"},
    {"/data/assets/config/x.xml", false, "config/x.xml"},
    {"/x.png", true, "x.png"},
    {"xconfig.png", false, "xconfig.png"},  // "config" at character 1
    {"db/configs.xml", true, "db/configs.xml"},
    {"ui/assets", true, ""},  // nothing behind the word: the key is empty, never past the end
    {"assets", true, ""},
    {"", true, ""},
};

struct MixCase {
    const char* name;
    size_t size;
    size_t scrambled;  // bytes stored XOR-ed
};

// Names ending in .xml, .csv or .tpxml are scrambled in full, others only over their first 256
// bytes, or less if they are shorter. The order of extensions matters: x.csv.xml is covered over
// all 400 bytes, but a.xml.csv only over 256 of its 500.
const MixCase kMixCases[] = {
    {"db/item.xml", 1000, 1000}, {"db/item.csv", 700, 700},        {"ui/a.tpxml", 600, 600},
    {"x.csv.xml", 400, 400},     {"a.xml.bak", 1000, 256},         {"image.png", 1000, 256},
    {"a.xml.csv", 500, 256},     {"tiny.png", 100, 100},           {"edge.xml", 256, 256},
    {"empty.png", 0, 0},         {"dir/sub/anim.plist", 257, 256},
};

// The bounds are text, as they stand in the list file, so that a case can also leave them empty.
struct PackListCase {
    const char* what;
    std::string min, max;
    std::map<int, bool> packs;  // number -> listed with its filename
    std::vector<std::string> entries;
};

class FileUtilsPackListTest : public PacksFixture, public ::testing::WithParamInterface<PackListCase> {};

// "ui/.." is refused although it does not climb above the root: a ".." component is enough. Dots
// inside a longer component, as in "a..b/..c", are accepted in the writer test.
const char* const kRefusedEntryNames[] = {"../a.png", "/abs.png", "", "a/../../b", "..", "ui/.."};

}  // namespace ccfileutilspacks_test

namespace cfpt = ccfileutilspacks_test;
using cfpt::FileUtilsPackListTest;
using cfpt::PacksFixture;

TEST(FileUtilsPackKeys, ConfigurationFilesNeverComeFromPacks) {
    // A null path counts as not served from packs and must not be dereferenced.
    EXPECT_FALSE(CCFileUtils::_IsFileNeedFirstReadFromApk(nullptr));
    for (const auto& c : cfpt::kPackFirstCases) {
        EXPECT_EQ(CCFileUtils::_IsFileNeedFirstReadFromApk(c.path), c.fromPacks) << c.path;
        EXPECT_EQ(CCFileUtils::pak2KeyOf(c.path), c.key) << c.path;
    }
}

TEST(FileUtilsPackKeys, ScramblingIsItsOwnInverse) {
    std::string plain = cfpt::Bytes(600, 1);
    std::string s = plain;
    auto* p = reinterpret_cast<unsigned char*>(&s[0]);
    // Works in place. The table repeats every 256 bytes, so byte 300 is XOR-ed with table entry
    // 44, and 600 bytes cover two full rounds and part of a third.
    CCFileUtils::MixPak2Bytes("a.xml", p, 600);
    for (size_t i = 0; i < 600; ++i)
        ASSERT_EQ(static_cast<unsigned char>(s[i]),
                  static_cast<unsigned char>(plain[i]) ^ CCFileUtils::c_MixedBytesUnPack[i % 256])
            << i;
    // XOR with the same table a second time restores the input, which is why one function serves
    // both the writer and the reader.
    CCFileUtils::MixPak2Bytes("a.xml", p, 600);
    EXPECT_EQ(s, plain);
    CCFileUtils::MixPak2Bytes("a.xml", nullptr, 600);  // no data, no harm
}

TEST_F(PacksFixture, EntriesAreUnscrambledOverTheRightRange) {
    std::vector<pack_test_support::PackEntry> entries;
    // A new seed per entry, 10 to 20, gives the entries different contents, so bytes returned from
    // the wrong entry would not compare equal.
    unsigned seed = 10;
    for (const auto& c : cfpt::kMixCases) entries.push_back({c.name, cfpt::Bytes(c.size, seed++)});
    const std::string pack = m_tree.packPath(1);
    cfpt::MakePack(pack, entries);
    openPacks({{1, pack}});
    // The entries were added in table order, so index k names the same case in both lists.
    for (size_t k = 0; k < entries.size(); ++k) {
        const auto& c = cfpt::kMixCases[k];
        const std::string& plain = entries[k].bytes;
        // As stored: the table over the scrambled range, plain bytes behind it.
        std::string stored = cfpt::StoredBytes(pack, c.name);
        // Has to stop the test on a mismatch, because the loop below indexes stored by the length
        // of plain.
        ASSERT_EQ(stored.size(), plain.size()) << c.name;
        for (size_t i = 0; i < plain.size(); ++i) {
            unsigned char want = static_cast<unsigned char>(plain[i]);
            // For a.xml.bak byte 255 is still XOR-ed and byte 256 is plain. For anim.plist only
            // the last of its 257 bytes is plain.
            if (i < c.scrambled) want ^= CCFileUtils::c_MixedBytesUnPack[i % 256];
            ASSERT_EQ(static_cast<unsigned char>(stored[i]), want) << c.name << " byte " << i;
        }
        // As read: the original bytes, with a zero behind them.
        CCByteArray* a = fu()->getFileData(c.name, "rb", false);
        ASSERT_NE(a, nullptr) << c.name;
        // Looks one byte past the reported length. Callers may treat text data as a C string, and
        // the length does not count that zero.
        EXPECT_EQ(a->getData()[a->getLength()], 0) << c.name;
        EXPECT_EQ(cfpt::Take(a), plain) << c.name;
    }
    EXPECT_EQ(cfpt::LogCount("getFileData_Pak2"), 0);
}

TEST_F(PacksFixture, PathsAreLookedUpUnderTheirKeys) {
    const std::string pack = m_tree.packPath(1);
    cfpt::MakePack(pack, {{"ui/x.png", "pack ui"},
                          {"x.png", "pack root"},
                          {"config/a.xml", "<pack/>"},
                          {"ui/config/a.xml", "<ui pack/>"},
                          {"ui/", ""}});
    // The pack and the bundle hold the same two names with different text, so the text read tells
    // which source answered.
    cfpt::WriteFile(m_tree.bundle + "/config/a.xml", "<bundle/>");
    cfpt::WriteFile(m_tree.bundle + "/ui/config/a.xml", "<ui bundle/>");
    openPacks({{1, pack}});

    EXPECT_EQ(read("assets/ui/x.png"), "pack ui");
    EXPECT_EQ(read("ui/x.png"), "pack ui");
    EXPECT_EQ(read("/x.png"), "pack root");
    EXPECT_EQ(read("config/a.xml"), "<bundle/>");
    EXPECT_EQ(read("assets/config/a.xml"), "<null>");  // never from packs, and not in the bundle
    EXPECT_EQ(read("ui/config/a.xml"), "<ui pack/>");
    EXPECT_EQ(read("ui/"), "");             // folder entries are mapped like files
    EXPECT_EQ(read("UI/x.png"), "<null>");  // keys are case-sensitive

    // Without packs the absolute path is opened as it is.
    fu()->ClosePak2FileSys();
    // This name exists only in the pack, so once the packs are closed nothing is left to serve it.
    EXPECT_EQ(read("/x.png"), "<null>");
    EXPECT_EQ(read("ui/config/a.xml"), "<ui bundle/>");
    EXPECT_TRUE(fu()->getPak2EntryNames(0).empty());
    EXPECT_TRUE(fu()->getPak2EntryNames(1).empty());
    EXPECT_EQ(cfpt::LogCount("getFileData_Pak2"), 0);  // absent keys are not logged
}

TEST_F(PacksFixture, TheHighestPackNumberWins) {
    std::map<int, std::string> packs;
    // The packs are written in the order 3, 1, 2, but the map sorts them, so the result depends on
    // the numbers alone.
    for (int n : {3, 1, 2}) {
        packs[n] = m_tree.packPath(n);
        cfpt::MakePack(packs[n], {{"same.png", "pack " + std::to_string(n)},
                                  {"only" + std::to_string(n) + ".png", "x"}});
    }
    openPacks(packs);
    EXPECT_EQ(read("same.png"), "pack 3");
    EXPECT_EQ(read("only1.png"), "x");
    // Both slots are opened from the same list and must map the same names: the shared same.png
    // and the three only*.png, four in all.
    EXPECT_EQ(fu()->getPak2EntryNames(0), fu()->getPak2EntryNames(1));
    EXPECT_EQ(fu()->getPak2EntryNames(0).size(), 4u);

    // A replaced pack is closed; reopening takes the new archive.
    const std::string newer = m_tree.download + "/3b.zip";
    // The new archive leaves out only3.png, so the later read shows that the old names of pack 3
    // are dropped and not merged.
    cfpt::MakePack(newer, {{"same.png", "pack 3, updated"}});
    fu()->AddPak2_FileName_Zip(3, newer.c_str());
    // The name still maps to number 3, whose handle is gone until the next opening. The read gives
    // null and does not fall back to the same.png in pack 1 or 2.
    EXPECT_EQ(read("same.png"), "<null>");
    EXPECT_EQ(cfpt::LogCount("CCFileUtils::getFileData_Pak2 zip file null !"), 1);
    fu()->_InitPak2_FileSys();
    EXPECT_EQ(read("same.png"), "pack 3, updated");
    EXPECT_EQ(read("only3.png"), "<null>");
}

TEST_F(PacksFixture, SearchOrderPacksThenDownloadFoldersThenBundle) {
    const std::string pack = m_tree.packPath(1);
    cfpt::MakePack(pack, {{"a.png", "pack"}});
    openPacks({{1, pack}});
    // The names thin out by source: a.png is everywhere, b.png lacks the pack, c.png is also in
    // the added folder, d.png is only in the bundle, e.png only in the added folder, and f.png
    // nowhere.
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        cfpt::WriteFile(m_tree.bundle + "/" + name, std::string("bundle ") + name);
        cfpt::WriteFile(m_tree.download + "/" + name, std::string("download ") + name);
    }
    cfpt::WriteFile(m_tree.bundle + "/d.png", "bundle d");
    const std::string extra = m_tree.data + "/download/assemble/lvl1";
    cfpt::WriteFile(extra + "/c.png", "assemble c");
    cfpt::WriteFile(extra + "/e.png", "assemble e");

    std::vector<std::string> folders = fu()->getDownloadPath();
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0], m_tree.data + "/download/");
    EXPECT_TRUE(fu()->addDownloadPath(extra));
    // The trailing slash makes no difference, so this is the same folder again. It is rejected and
    // the list stays at two.
    EXPECT_FALSE(fu()->addDownloadPath(extra + "/"));
    folders = fu()->getDownloadPath();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[1], extra + "/");

    EXPECT_EQ(read("a.png"), "pack");
    EXPECT_EQ(read("b.png"), "download b.png");
    // Folders are searched in list order, so the default download folder wins over the one added
    // later.
    EXPECT_EQ(read("c.png"), "download c.png");
    EXPECT_EQ(read("e.png"), "assemble e");
    EXPECT_EQ(read("d.png"), "bundle d");
    EXPECT_EQ(read("f.png"), "<null>");
    // A folder of that name in the download folder does not hide the bundle's file.
    std::filesystem::create_directories(m_tree.download + "/d2.png");
    cfpt::WriteFile(m_tree.bundle + "/d2.png", "bundle d2");
    EXPECT_EQ(read("d2.png"), "bundle d2");
    // Names are confined to every folder they are joined to.
    EXPECT_EQ(read("../data/download/b.png"), "<null>");
    // One line for the whole read, although two download folders and the bundle could each have
    // been tried.
    EXPECT_EQ(cfpt::LogCount("refused the name"), 1);

    // A new writable folder brings its own download folder.
    fu()->setWritablePath(m_tree.root + "/other");
    folders = fu()->getDownloadPath();
    // The folder added by hand is dropped as well, so it has to be added again after the writable
    // folder changes.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_EQ(folders[0], m_tree.root + "/other/download/");
    EXPECT_FALSE(std::filesystem::exists(m_tree.root + "/other"));  // naming it creates nothing
}

TEST_F(PacksFixture, PackLookupFailuresAreLoggedAndGiveNull) {
    EXPECT_EQ(fu()->getFileData_Pak2(nullptr, "rb", false), nullptr);
    EXPECT_EQ(fu()->getFileData_Pak2("a.png", nullptr, false), nullptr);
    // A null name and a null mode each log the same line once.
    EXPECT_EQ(cfpt::LogCount("CCFileUtils::getFileData_Pak2 (! pszFileName) || (! pszMode)!"), 2);

    fu()->_InitPak2_FileSys();
    EXPECT_EQ(cfpt::LogCount("CSmFileUtils::_InitPak2_FileSys ZipFileName map empty!"), 1);

    // An unusual number makes the log check exact: the message quotes the pack number in angle
    // brackets.
    const std::string pack = m_tree.packPath(7);
    cfpt::MakePack(pack, {{"a.png", "seven"}});
    openPacks({{7, pack}});
    EXPECT_EQ(cfpt::Take(fu()->getFileData_Pak2("a.png", "rb", false)), "seven");
    EXPECT_EQ(fu()->getFileData_Pak2("b.png", "rb", false), nullptr);
    // The entries stay, the packs are gone.
    fu()->ClearPak2_FileName_Zip();
    // The name is still mapped to 7, but no pack is registered there. This differs from an unknown
    // name such as b.png, which gives null without this message.
    EXPECT_EQ(fu()->getFileData_Pak2("a.png", "rb", false), nullptr);
    EXPECT_EQ(cfpt::LogCount("CCFileUtils::getFileData_Pak2 not find zip file!<7>"), 1);
    EXPECT_EQ(fu()->getPak2EntryNames(0).size(), 1u);
}

TEST_F(PacksFixture, EntriesClaimingImpossibleSizesAreRefused) {
    const std::string pack = m_tree.packPath(1);
    cfpt::MakePack(pack, {{"a.png", cfpt::Bytes(300, 5)}});
    std::string zip = pack_test_support::ReadFile(pack);
    // The central record is patched because minizip takes an entry's sizes from there, not from
    // the local header.
    const size_t central = cfpt::FindRecord(zip, "PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // The real entry has 300 bytes. The second claim lies 16 below 2^32, so adding even a little
    // to it in 32 bits would wrap to a tiny size.
    const uint32_t claims[] = {50000000u, 0xFFFFFFF0u};
    for (uint32_t claim : claims) {
        cfpt::PutLe32(zip, central + 24, claim);  // uncompressed size
        cfpt::WriteFile(pack, zip);
        openPacks({{1, pack}});
        // Cleared after opening, so the single "claims" line counted below comes from the read.
        cfpt::g_packLog.clear();
        EXPECT_EQ(read("a.png"), "<null>") << claim;
        EXPECT_EQ(cfpt::LogCount("claims"), 1) << claim;
    }
}

TEST_F(PacksFixture, DamagedEntriesAndArchivesGiveNull) {
    const std::string pack = m_tree.packPath(1);
    std::filesystem::create_directories(m_tree.download + "/1");
    {
        CCPak2Writer writer;
        ASSERT_TRUE(writer.open(pack));
        std::string bytes = cfpt::Bytes(64, 3);
        ASSERT_TRUE(writer.addEntry("stored.png", bytes.data(), bytes.size(), true, false));
        ASSERT_TRUE(writer.close());
    }
    std::string zip = pack_test_support::ReadFile(pack);
    const size_t local = cfpt::FindRecord(zip, "PK\x03\x04");
    ASSERT_EQ(local, 0u);
    // Entry data follows a 30-byte local header, the name and the extra field, whose lengths are
    // 16-bit little-endian values at 26 and 28. "stored.png" has 10 characters, so without an
    // extra field the data starts at 40 and byte 50 is changed.
    const size_t dataAt = 30 +
                          (static_cast<unsigned char>(zip[26]) | static_cast<unsigned char>(zip[27]) << 8) +
                          (static_cast<unsigned char>(zip[28]) | static_cast<unsigned char>(zip[29]) << 8);
    // XOR with a non-zero value is sure to change the byte, so the entry's CRC no longer matches
    // while its sizes stay valid.
    zip[dataAt + 10] = static_cast<char>(zip[dataAt + 10] ^ 0x55);
    cfpt::WriteFile(pack, zip);
    openPacks({{1, pack}});
    EXPECT_EQ(read("stored.png"), "<null>");
    EXPECT_EQ(cfpt::LogCount("stored.png is damaged"), 1);

    // A directory that claims more entries than it holds: what was walked stays mapped.
    cfpt::MakePack(pack, {{"first.png", "1"}});
    zip = pack_test_support::ReadFile(pack);
    const size_t end = cfpt::FindRecord(zip, "PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    // Sets the low byte of the 16-bit counts, which held 1. The walk therefore reads first.png and
    // fails on the step to a second entry.
    zip[end + 8] = 2;   // entries on this disk
    zip[end + 10] = 2;  // entries in all
    cfpt::WriteFile(pack, zip);
    openPacks({{1, pack}});
    EXPECT_EQ(cfpt::LogCount(" CSmFileUtils::_InitPak2_FileSys UNZ_OK != nRet!"), 2);  // once per slot
    EXPECT_EQ(read("first.png"), "1");

    // Not a zip archive at all: the pack cannot be opened.
    cfpt::WriteFile(pack, "not a zip archive");
    fu()->AddPak2_FileName_Zip(1, pack.c_str());
    fu()->_InitPak2_FileSys();
    EXPECT_EQ(cfpt::LogCount(" CSmFileUtils::_InitPak2_FileSys m_pFile null!<" + pack + ">"), 1);
    // Opening starts from an empty map, so first.png from the earlier archive does not linger.
    EXPECT_TRUE(fu()->getPak2EntryNames(0).empty());
}

TEST_F(PacksFixture, AMissingPackEndsTheOpening) {
    std::map<int, std::string> packs;
    // Three paths are registered but no file is made for number 2. Packs open in ascending order,
    // so pack 3 is never reached even though it exists.
    for (int n : {1, 2, 3}) packs[n] = m_tree.packPath(n);
    cfpt::MakePack(packs[1], {{"one.png", "1"}});
    cfpt::MakePack(packs[3], {{"three.png", "3"}});
    openPacks(packs);
    EXPECT_EQ(cfpt::LogCount(" CSmFileUtils::_InitPak2_FileSys m_pFile null!<" + packs[2] + ">"), 1);
    // Slot 0 holds what was opened before the missing pack; slot 1 stays unopened.
    EXPECT_EQ(fu()->getPak2EntryNames(0), std::vector<std::string>{"one.png"});
    EXPECT_TRUE(fu()->getPak2EntryNames(1).empty());
    EXPECT_EQ(read("one.png"), "1");
    EXPECT_EQ(read("three.png"), "<null>");
}

TEST_F(PacksFixture, PurgingTheUtilitiesClosesThePacks) {
    const std::string pack = m_tree.packPath(1);
    cfpt::MakePack(pack, {{"a.png", "a"}});
    openPacks({{1, pack}});
    EXPECT_EQ(fu()->getPak2EntryNames(0).size(), 1u);
    CCFileUtils::purgeFileUtils();
    // Purging also loses the folder settings, so the new shared object must be pointed at the tree
    // again before it can look for files.
    m_tree.point(fu());
    EXPECT_TRUE(fu()->getPak2EntryNames(0).empty());
    EXPECT_EQ(read("a.png"), "<null>");
}

// Reading the pack list again (after an update) closes and reopens the
// handles that other threads read through: it holds the lock those readers
// take, with a cache attached and without one. The opening's log lines are
// written while it runs.
TEST_F(PacksFixture, ReopeningThePacksHoldsTheReadersLock) {
    const std::string present = m_tree.packPath(1);
    cfpt::MakePack(present, {{"one.png", "1"}});
    // Number 3 is refused for its location and number 2 has no file, so the load logs once while
    // registering and once while opening. Both phases are thus observed.
    const std::string outside = m_tree.root + "/elsewhere.zip";
    m_tree.writeList(cfpt::PackList("1", "3", {{1, present}, {2, m_tree.packPath(2)}, {3, outside}}));
    for (const bool withCache : {true, false}) {
        SCOPED_TRACE(withCache ? "with a cache" : "without a cache");
        cfpt::PackLockCache cache;
        // The cache lives for one round only, so it has to be detached at the end of the loop body
        // before it is destroyed.
        fu()->setCacheFileUtils(withCache ? &cache : nullptr);
        cfpt::g_watchedLock = withCache ? &cache.packLock : &cfpt::NoCacheLockOf::lock();
        // Both lists are emptied before the recording handler goes in, so they gain lines in step.
        cfpt::g_lockTakenAtLog.clear();
        cfpt::g_packLog.clear();
        CCSetLogHandler(cfpt::RecordLockAtLog);

        EXPECT_TRUE(fu()->loadPak2FileList());
        CCSetLogHandler(cfpt::CapturePackLog);
        EXPECT_EQ(cfpt::LogCount("refused the pack"), 1);
        const std::string missing = m_tree.packPath(2);
        EXPECT_EQ(cfpt::LogCount(" CSmFileUtils::_InitPak2_FileSys m_pFile null!<" + missing + ">"), 1);
        // Compares length and content at once: one flag per line, all true. The two counts above
        // make sure the log was not empty.
        EXPECT_EQ(cfpt::g_lockTakenAtLog, std::vector<bool>(cfpt::g_packLog.size(), true));
        // The lock must also be released on return, or the next pack read on another thread would
        // block for good.
        EXPECT_TRUE(cfpt::LockIsFree(*cfpt::g_watchedLock));
        EXPECT_EQ(fu()->getPak2EntryNames(0), std::vector<std::string>{"one.png"});
        fu()->setCacheFileUtils(nullptr);
    }
}

TEST_P(FileUtilsPackListTest, RegistersTheListedPacks) {
    const cfpt::PackListCase& c = GetParam();
    std::map<int, std::string> listed;
    // Every pack is written to disk, even those listed without a filename or outside the bounds,
    // so a missing name can only come from the list rules.
    for (const auto& kv : c.packs) {
        const std::string path = m_tree.packPath(kv.first);
        cfpt::MakePack(path, {{"p" + std::to_string(kv.first) + ".png", "x"}});
        listed[kv.first] = kv.second ? path : std::string();
    }
    m_tree.writeList(cfpt::PackList(c.min, c.max, listed));
    EXPECT_TRUE(fu()->loadPak2FileList());
    EXPECT_EQ(fu()->getPak2EntryNames(0), c.entries);
    EXPECT_EQ(fu()->getPak2EntryNames(1), c.entries);
}

// A number without a filename is skipped and later packs still open, unlike a listed file that
// does not exist. The full int range must end without counting an int past 2147483647, and empty
// bounds give the range 0 to 0, which takes pack 0 and leaves out pack 1.
INSTANTIATE_TEST_SUITE_P(
    PackLists, FileUtilsPackListTest,
    ::testing::Values(
        cfpt::PackListCase{
            "all", "1", "3", {{1, true}, {2, true}, {3, true}}, {"p1.png", "p2.png", "p3.png"}},
        cfpt::PackListCase{"min above max", "3", "1", {{1, true}, {2, true}, {3, true}}, {}},
        cfpt::PackListCase{"gap", "1", "3", {{1, true}, {2, false}, {3, true}}, {"p1.png", "p3.png"}},
        cfpt::PackListCase{"outside the range", "2", "2", {{1, true}, {2, true}, {3, true}}, {"p2.png"}},
        cfpt::PackListCase{
            "whole int range", "-2147483648", "2147483647", {{1, true}, {5, true}}, {"p1.png", "p5.png"}},
        cfpt::PackListCase{"empty bounds read as 0", "", "", {{0, true}, {1, true}}, {"p0.png"}}),
    [](const ::testing::TestParamInfo<cfpt::PackListCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "min
        // above max" becomes "min_above_max". The descriptions must stay unique after this.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PacksFixture, PackListFailuresAndConfinement) {
    EXPECT_FALSE(fu()->loadPak2FileList());  // no list
    // Well-formed XML without a pack list fails just like a missing file or text that is not XML.
    m_tree.writeList("<client_pak2_file><other/></client_pak2_file>");
    EXPECT_FALSE(fu()->loadPak2FileList());
    m_tree.writeList("not xml at all");
    EXPECT_FALSE(fu()->loadPak2FileList());

    // Packs outside the writable folder are not opened; relative names are taken inside it.
    const std::string outside = m_tree.root + "/elsewhere.zip";
    // Starts with the writable folder as text but resolves outside it, so a plain prefix
    // comparison would let it through.
    const std::string climbing = m_tree.data + "/../elsewhere.zip";
    cfpt::MakePack(outside, {{"out.png", "o"}});
    cfpt::MakePack(m_tree.data + "/rel/4.zip", {{"rel.png", "r"}});
    m_tree.writeList(
        cfpt::PackList("1", "4", {{1, outside}, {2, climbing}, {3, "../elsewhere.zip"}, {4, "rel/4.zip"}}));
    // Refused packs do not fail the load: three are skipped and the fourth still opens.
    EXPECT_TRUE(fu()->loadPak2FileList());
    EXPECT_EQ(fu()->getPak2EntryNames(0), std::vector<std::string>{"rel.png"});
    EXPECT_EQ(cfpt::LogCount("refused the pack"), 3);
    EXPECT_EQ(cfpt::LogCount("refused the name"), 1);
}

TEST_F(PacksFixture, WriterRefusesNamesThatLeaveTheirFolder) {
    CCPak2Writer writer;
    EXPECT_FALSE(writer.addEntry("a.png", "x", 1));  // nothing open
    // This archive lies outside the writable folder. It can still be opened below because
    // openPacks registers it directly, and the confinement applies to packs named in the list.
    ASSERT_TRUE(writer.open(m_tree.root + "/w.zip"));
    // A refused name leaves the writer usable: later entries are accepted and close succeeds.
    for (const char* name : cfpt::kRefusedEntryNames) {
        EXPECT_FALSE(writer.addEntry(name, "x", 1)) << name;
        EXPECT_NE(writer.lastError().find("leaves its folder"), std::string::npos) << name;
    }
    // The explicit length of 3 keeps the zero inside the name. As a C string it would shrink to
    // "a" and be accepted.
    EXPECT_FALSE(writer.addEntry(std::string("a\0b", 3), "x", 1));
    // The limit is inclusive: one character more is refused, exactly kPak2NameBufferSize is taken.
    EXPECT_FALSE(writer.addEntry(std::string(CCFileUtils::kPak2NameBufferSize + 1, 'n'), "x", 1));
    EXPECT_TRUE(writer.addEntry(std::string(CCFileUtils::kPak2NameBufferSize, 'n'), "long", 4));
    EXPECT_TRUE(writer.addEntry("a..b/..c", "dots", 4));
    EXPECT_TRUE(writer.close());

    // The longest name the reader takes is still found.
    openPacks({{1, m_tree.root + "/w.zip"}});
    EXPECT_EQ(cfpt::Take(fu()->getFileData_Pak2(std::string(CCFileUtils::kPak2NameBufferSize, 'n').c_str(),
                                                "rb", false)),
              "long");
    EXPECT_EQ(read("a..b/..c"), "dots");
}

TEST_F(PacksFixture, FolderPacksHoldEveryFileUnderItsRelativeName) {
    const std::string src = m_tree.root + "/src";
    cfpt::WriteFile(src + "/db/item.xml", "<item id=\"1\"/>");
    cfpt::WriteFile(src + "/ui/a.png", cfpt::Bytes(2000, 9));
    cfpt::WriteFile(src + "/z.txt", "");
    std::filesystem::create_directories(src + "/emptydir");
    // Neither the empty folder nor the symbolic link is packed, which leaves three entries. The
    // empty z.txt still counts as one.
    std::filesystem::create_symlink(src + "/z.txt", src + "/link.txt");
    const std::string pack = m_tree.packPath(1);
    std::string error;
    size_t count = 0;
    ASSERT_TRUE(CCPak2Writer::packFolder(src, pack, error, &count)) << error;
    EXPECT_EQ(count, 3u);
    openPacks({{1, pack}});
    // The names come back sorted and relative to the source folder, with forward slashes.
    EXPECT_EQ(fu()->getPak2EntryNames(0), (std::vector<std::string>{"db/item.xml", "ui/a.png", "z.txt"}));
    EXPECT_EQ(read("db/item.xml"), "<item id=\"1\"/>");
    EXPECT_EQ(read("ui/a.png"), cfpt::Bytes(2000, 9));
    EXPECT_EQ(read("z.txt"), "");

    // Packing into the folder itself leaves the pack out of it.
    ASSERT_TRUE(CCPak2Writer::packFolder(src, src + "/self.zip", error, &count)) << error;
    // The second run starts with self.zip already in the folder, so the earlier archive must be
    // skipped too, or the count would be 4.
    ASSERT_TRUE(CCPak2Writer::packFolder(src, src + "/self.zip", error, &count)) << error;
    EXPECT_EQ(count, 3u);

    EXPECT_FALSE(CCPak2Writer::packFolder(m_tree.root + "/none", pack, error));
    EXPECT_NE(error.find("not a folder"), std::string::npos);
}

// The table store: the lazy load (lower-cased path, missing files, one read
// however many threads ask, readers wait for the reading thread, nested
// loads), the loading worker started by the application core, the store's
// interface ids and the "LL@" texts.

#include "tables/AttributeContent.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::AttributeContent;
using Tessarine::Attributes;

namespace attributecontent_test {

std::mutex g_storeLogMutex;
std::vector<std::string> g_storeLog;
// The handler runs on whichever thread logs, and tests load tables from several, hence the lock. A
// null line is kept as an empty string.
void CaptureStoreLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_storeLogMutex);
    g_storeLog.push_back(line ? line : "");
}
std::vector<std::string> StoreLog() {
    std::lock_guard<std::mutex> lock(g_storeLogMutex);
    return g_storeLog;
}

// Counts the records read; an installed hook runs before each one, so tests
// can hold a reading thread inside the table.
class StoreTestRecord : public Attributes {
public:
    explicit StoreTestRecord(_Ctor tag) : Attributes(tag) {}
    // The count goes up before the hook, so a record whose thread is held in the hook is already
    // counted. The base class does the real reading, after the hook.
    signed char SerializeXml(XmlNode& node, signed char bRead) override {
        if (bRead) {
            ++s_reads;
            if (s_hook) s_hook();
        }
        return Attributes::SerializeXml(node, bRead);
    }
    static std::atomic<int> s_reads;
    static void (*s_hook)();
};
std::atomic<int> StoreTestRecord::s_reads{0};
void (*StoreTestRecord::s_hook)() = nullptr;

// Resolves its "Item" GUID in another table while its own is being read,
// loading that table first if needed.
class StoreOuterRecord : public Attributes {
public:
    explicit StoreOuterRecord(_Ctor tag) : Attributes(tag), item(nullptr) {}
    // Base fields first, then the "Item" GUID, then the nested load, which runs while the outer
    // table is still being read. A GUID the other table lacks leaves item null.
    signed char SerializeXml(XmlNode& node, signed char bRead) override {
        Attributes::SerializeXml(node, bRead);
        _GUID guid{};
        Tessarine::SerializeXmlAttCvtEx(bRead, node, "Item", guid);
        if (bRead && s_items)
            item = AttributeContent::__LoadAttributeList__(*s_items, "db/StoreItems.xml").FindAttributeByGuid(guid);
        return 1;
    }
    StoreTestRecord* item;
    // The table that "Item" refers to; a test must set it before the load, as a null pointer skips
    // the lookup.
    static _AttributeList<StoreTestRecord>* s_items;
};
_AttributeList<StoreTestRecord>* StoreOuterRecord::s_items = nullptr;

// n becomes the first eight hex digits: 100 gives "00000064-0000-0000-0000-000000000000", 36
// characters that fit the buffer with their terminator.
std::string StoreGuid(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-0000-0000-0000-000000000000", n);
    return text;
}

// A table file of `count` records with ids 1..count.
std::string StoreTable(int count) {
    // Each id gets a GUID of its own, because the load stops at a repeated one.
    std::string xml = "<t Version=\"1\">";
    for (int i = 1; i <= count; ++i)
        xml += "<item ID=\"" + std::to_string(i) + "\" Guid=\"" + StoreGuid(static_cast<unsigned>(i)) + "\"/>";
    return xml + "</t>";
}

std::string MakeStoreTempDir(const char* tag) {
    std::string pattern = std::string("/tmp/attributecontent_") + tag + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// Waits for a condition another thread makes true; a generous bound only so
// a broken build fails instead of hanging.
template <class F>
bool StoreEventually(F condition) {
    // Yields between checks instead of sleeping, so the wait ends soon after the condition holds.
    // The condition must read atomics, as another thread writes what it checks.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A fresh bundle and data folder and a captured log per test.
class StoreFixture : public ::testing::Test {
protected:
    // Points the shared file utilities at two empty folders and resets the statics of the record
    // classes, so that counts, hooks and log lines of one test do not show up in the next.
    void SetUp() override {
        bundle = MakeStoreTempDir("bundle");
        data = MakeStoreTempDir("data");
        ASSERT_FALSE(bundle.empty());
        ASSERT_FALSE(data.empty());
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(data);
        {
            std::lock_guard<std::mutex> lock(g_storeLogMutex);
            g_storeLog.clear();
        }
        cocos2d::CCSetLogHandler(CaptureStoreLog);
        StoreTestRecord::s_reads = 0;
        StoreTestRecord::s_hook = nullptr;
        StoreOuterRecord::s_items = nullptr;
    }
    // Runs after a failed assertion too. The hook goes first; the file utilities are purged before
    // their folders are deleted, and the error_code form keeps a failed delete from throwing.
    void TearDown() override {
        StoreTestRecord::s_hook = nullptr;
        StoreOuterRecord::s_items = nullptr;
        cocos2d::CCSetLogHandler(nullptr);
        cocos2d::CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(bundle, ec);
        std::filesystem::remove_all(data, ec);
    }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // when the test loads it. Names must be lower case to be found by the loader.
    void writeBundle(const std::string& rel, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(bundle) / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string bundle;
    std::string data;
};

// The gate a reading thread waits at inside the table until the test opens it.
std::atomic<bool> g_storeGateEntered{false};
std::atomic<bool> g_storeGateOpen{false};
// The gate stays open once set, so records after the first pass without waiting; a test that uses
// it must reset both flags before it starts.
void StoreGateHook() {
    g_storeGateEntered = true;
    while (!g_storeGateOpen.load()) std::this_thread::yield();
}

// Lets the other threads in between records.
void StoreYieldHook() {
    std::this_thread::yield();
}

}  // namespace attributecontent_test

using attributecontent_test::StoreEventually;
using attributecontent_test::StoreFixture;
using attributecontent_test::StoreLog;
using attributecontent_test::StoreOuterRecord;
using attributecontent_test::StoreTable;
using attributecontent_test::StoreTestRecord;

typedef StoreFixture AttributeContentLoad;

TEST_F(AttributeContentLoad, PathIsLowerCasedBeforeTheFileIsOpened) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR "/tablestore");
    _AttributeList<StoreTestRecord> list;
    _AttributeList<StoreTestRecord>& got = AttributeContent::__LoadAttributeList__(list, "db/StoreTestRecord.xml");
    // The loader returns the list it was given, now filled; loaded 1 with loadLock 0 is the
    // finished state.
    EXPECT_EQ(&got, &list);
    EXPECT_EQ(list.loaded.load(), 1);
    EXPECT_EQ(list.loadLock.load(), 0);
    ASSERT_EQ(list.records.size(), 3u);
    EXPECT_EQ(list.records[0]->ID, 10u);
    EXPECT_EQ(list.records[2]->Name, XString("thirty"));
    EXPECT_EQ(list.nextID, 31u);
    EXPECT_TRUE(StoreLog().empty());
}

// The file exists under its mixed-case name, but the loader asks for db/upperonly.xml. On a
// case-sensitive file system that is a missing file, so the table is marked loaded and empty.
TEST_F(AttributeContentLoad, OnlyTheLowerCasedNameIsLookedFor) {
    writeBundle("db/UpperOnly.xml", StoreTable(2));
    _AttributeList<StoreTestRecord> list;
    AttributeContent::__LoadAttributeList__(list, "db/UpperOnly.xml");
    EXPECT_TRUE(list.records.empty());
    EXPECT_EQ(list.loaded.load(), 1);
    const std::vector<std::string> log = StoreLog();
    ASSERT_EQ(log.size(), 1u);
    // The expected text repeats the logged line letter for letter, "faild" included, and shows the
    // lower-cased path.
    EXPECT_EQ(log[0], "AttributeContent::__LoadAttributeList__ faild: file[db/upperonly.xml]");
}

TEST_F(AttributeContentLoad, MissingOrBrokenFileGivesEmptyLoadedTableOnce) {
    struct Case {
        const char* asked;
        const char* content;  // null: no file
        const char* logged;
    } const cases[] = {
        {"db/NoSuchTable.xml", nullptr, "AttributeContent::__LoadAttributeList__ faild: file[db/nosuchtable.xml]"},
        {"db/Broken.xml", "<t><item ID=\"1\"", "AttributeContent::__LoadAttributeList__ faild: file[db/broken.xml]"},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> lock(attributecontent_test::g_storeLogMutex);
            attributecontent_test::g_storeLog.clear();
        }
        std::string lowered = c.asked;
        for (char& ch : lowered) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (c.content) writeBundle(lowered, c.content);

        _AttributeList<StoreTestRecord> list;
        AttributeContent::__LoadAttributeList__(list, c.asked);
        EXPECT_TRUE(list.records.empty()) << c.asked;
        EXPECT_EQ(list.loaded.load(), 1) << c.asked;
        EXPECT_EQ(list.nextID, 1u);
        EXPECT_EQ(list.reuseID, 1);
        EXPECT_EQ(list.FindAttribute(1), nullptr);
        EXPECT_EQ(list.IndexOfAttribute(_GUID()), -1);
        EXPECT_EQ(StoreLog(), std::vector<std::string>{c.logged});

        // A good file appearing later is never read during the run.
        writeBundle(lowered, StoreTable(3));
        // The loaded flag is already 1, so this call returns without touching the file: still no
        // records and no second log line.
        AttributeContent::__LoadAttributeList__(list, c.asked);
        EXPECT_TRUE(list.records.empty()) << c.asked;
        EXPECT_EQ(StoreLog().size(), 1u) << c.asked;
    }
    EXPECT_EQ(StoreTestRecord::s_reads.load(), 0);
}

// The records are built while the file is read: a file that breaks after
// some rows, after a repeated GUID too, still leaves the table as empty as
// one that never parsed, with only the load failure logged.
TEST_F(AttributeContentLoad, FileBrokenAfterSomeRowsGivesEmptyLoadedTable) {
    // Dropping the last 4 characters takes off "</t>" and leaves three complete rows. In the
    // second file the rows have no Guid, so row 2 repeats the zero GUID of row 1 before the text
    // breaks off.
    struct Case {
        const char* file;
        std::string content;
    } const cases[] = {
        {"db/brokenlate.xml", StoreTable(3).substr(0, StoreTable(3).size() - 4)},
        {"db/repeatbroken.xml", "<t NextID=\"9\"><item ID=\"1\"/><item ID=\"2\"/><item ID=\"3\"/><item"},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> lock(attributecontent_test::g_storeLogMutex);
            attributecontent_test::g_storeLog.clear();
        }
        writeBundle(c.file, c.content);
        _AttributeList<StoreTestRecord> list;
        AttributeContent::__LoadAttributeList__(list, c.file);
        EXPECT_TRUE(list.records.empty()) << c.file;
        EXPECT_TRUE(list.guidMap.empty()) << c.file;
        EXPECT_EQ(list.loaded.load(), 1) << c.file;
        // The NextID 9 in the second file must not survive the failed load either.
        EXPECT_EQ(list.nextID, 1u) << c.file;
        EXPECT_EQ(list.FindAttributeByGuid(_GUID()), nullptr) << c.file;
        EXPECT_EQ(StoreLog(),
                  std::vector<std::string>{
                      std::string("AttributeContent::__LoadAttributeList__ faild: file[") + c.file + "]"});
    }
}

// An exporter's header comment ahead of the table is no table: the records
// after it load.
TEST_F(AttributeContentLoad, ACommentAheadOfTheTableKeepsItsRecords) {
    writeBundle("db/commented.xml",
                "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!-- exported, 3 rows -->\r\n" +
                    StoreTable(3));
    _AttributeList<StoreTestRecord> list;
    AttributeContent::__LoadAttributeList__(list, "db/Commented.xml");
    EXPECT_EQ(list.records.size(), 3u);
    EXPECT_TRUE(StoreLog().empty());
}

TEST_F(AttributeContentLoad, RepeatedGuidStillMarksTheTableLoaded) {
    // Without a Guid attribute each row has the zero GUID, so the second row already repeats the
    // first.
    writeBundle("db/repeat.xml", "<t><item ID=\"1\"/><item ID=\"2\"/><item ID=\"3\"/></t>");
    _AttributeList<StoreTestRecord> list;
    AttributeContent::__LoadAttributeList__(list, "db/Repeat.xml");
    EXPECT_EQ(list.loaded.load(), 1);
    EXPECT_EQ(list.records.size(), 1u);
    EXPECT_EQ(StoreLog(), std::vector<std::string>{"加载数据失败！ 的guid重复"});
    AttributeContent::__LoadAttributeList__(list, "db/Repeat.xml");
    // Two reads: row 1, and row 2 where the repeat is found. Row 3 is not reached, and the second
    // call adds none.
    EXPECT_EQ(StoreTestRecord::s_reads.load(), 2);
}

TEST_F(AttributeContentLoad, ManyThreadsAskingAtOnceReadTheFileOnce) {
    const int kRecords = 200;
    const int kThreads = 8;
    writeBundle("db/storemany.xml", StoreTable(kRecords));
    // Yielding at each record makes it likely that other threads ask while the table is half read.
    StoreTestRecord::s_hook = attributecontent_test::StoreYieldHook;
    _AttributeList<StoreTestRecord> list;
    std::atomic<bool> go{false};
    // Sized before the threads start, so each writes its own element and no lock is needed.
    std::vector<size_t> seen(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = AttributeContent::__LoadAttributeList__(list, "db/StoreMany.xml").records.size();
        });
    }
    go = true;
    for (std::thread& t : threads) t.join();
    // One read of the file makes 200; if each of the 8 threads had read it, this would be 1600.
    EXPECT_EQ(StoreTestRecord::s_reads.load(), kRecords);
    for (size_t n : seen) EXPECT_EQ(n, static_cast<size_t>(kRecords));
    EXPECT_TRUE(StoreLog().empty());
}

TEST_F(AttributeContentLoad, ReaderWaitsForTheThreadReadingTheTable) {
    writeBundle("db/storegate.xml", StoreTable(5));
    attributecontent_test::g_storeGateEntered = false;
    attributecontent_test::g_storeGateOpen = false;
    // The gate holds the worker inside its first record, with the lock taken and the table not yet
    // marked loaded.
    StoreTestRecord::s_hook = attributecontent_test::StoreGateHook;
    _AttributeList<StoreTestRecord> list;

    std::thread worker([&] { AttributeContent::__LoadAttributeList__(list, "db/StoreGate.xml"); });
    ASSERT_TRUE(StoreEventually([] { return attributecontent_test::g_storeGateEntered.load(); }));
    EXPECT_EQ(list.loadLock.load(), 1);
    EXPECT_EQ(list.loaded.load(), 0);

    std::atomic<bool> readerStarted{false};
    std::atomic<bool> readerDone{false};
    size_t readerSaw = 0;
    std::thread reader([&] {
        readerStarted = true;
        readerSaw = AttributeContent::__LoadAttributeList__(list, "db/StoreGate.xml").records.size();
        readerDone = true;
    });
    ASSERT_TRUE(StoreEventually([&] { return readerStarted.load(); }));
    // The reader cannot be through while the worker holds the table.
    EXPECT_FALSE(readerDone.load());

    attributecontent_test::g_storeGateOpen = true;
    worker.join();
    reader.join();
    // A plain size_t, read only after join, which makes the reader's write visible here. 5 means
    // the reader got the whole table, not the part read when it asked.
    EXPECT_EQ(readerSaw, 5u);
    // Five, not ten: the waiting reader found the table loaded and did not read the file again.
    EXPECT_EQ(StoreTestRecord::s_reads.load(), 5);
    EXPECT_EQ(list.loadLock.load(), 0);
}

// Each list has its own lock, so the thread that holds the outer table's can take the inner one's.
// A load that shared one plain lock between tables would wait for itself here.
TEST_F(AttributeContentLoad, ReadingOneTableMayLoadAnother) {
    writeBundle("db/storeitems.xml", StoreTable(3));
    // Row 1 refers to GUID 2, which the item table has; row 2 refers to GUID 9, which it lacks,
    // since StoreTable(3) ends at 3.
    writeBundle("db/storeouter.xml", "<t><item ID=\"1\" Guid=\"" + attributecontent_test::StoreGuid(100) +
                                         "\" Item=\"" + attributecontent_test::StoreGuid(2) + "\"/><item ID=\"2\" Guid=\"" +
                                         attributecontent_test::StoreGuid(101) + "\" Item=\"" +
                                         attributecontent_test::StoreGuid(9) + "\"/></t>");
    _AttributeList<StoreTestRecord> items;
    _AttributeList<StoreOuterRecord> outer;
    StoreOuterRecord::s_items = &items;
    AttributeContent::__LoadAttributeList__(outer, "db/StoreOuter.xml");
    ASSERT_EQ(outer.records.size(), 2u);
    EXPECT_EQ(items.loaded.load(), 1);
    ASSERT_NE(outer.FindAttribute(1)->item, nullptr);
    EXPECT_EQ(outer.FindAttribute(1)->item->ID, 2u);
    EXPECT_EQ(outer.FindAttribute(2)->item, nullptr);
    // Three item rows, read once: the first outer row loads the table and the second finds it
    // loaded.
    EXPECT_EQ(StoreTestRecord::s_reads.load(), 3);
}

TEST(AttributeContentStore, AnswersItsOwnIdAndZero) {
    AttributeContent* store = new AttributeContent();
    EXPECT_EQ(store->GetRefCount(), 1);
    // Id 0 and the store's own id are both answered; a successful query adds a count that the
    // caller must release: 1, 2 and back to 1.
    for (KDX_IID iid : {0ULL, 0x3F76CE594BF1E885ULL}) {
        void* out = nullptr;
        EXPECT_TRUE(store->QueryInterface(iid, &out));
        EXPECT_EQ(out, static_cast<void*>(store));
        EXPECT_EQ(store->GetRefCount(), 2);
        EXPECT_EQ(store->Release(), 1);
    }
    // The second id differs from the store's own in its last digit, so a match on part of the id
    // would fail here. out starts non-null to show that a refusal clears it and leaves the count
    // alone.
    for (KDX_IID iid : {1ULL, 0x3F76CE594BF1E884ULL, 0x728363EC4684C0FAULL}) {
        void* out = &out;
        EXPECT_FALSE(store->QueryInterface(iid, &out));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(store->GetRefCount(), 1);
    }
    EXPECT_EQ(store->Release(), 0);
}

TEST(AttributeContentStore, TheGlobalStoreStartsWithOneCount) {
    EXPECT_EQ(Tessarine::theAtt.GetRefCount(), 1);
    EXPECT_EQ(Tessarine::theAtt.GetOuter(), nullptr);
}

// ---- the "LL@" texts ----

typedef StoreFixture AttributeContentLanguage;

TEST_F(AttributeContentLanguage, PrefixedTextsAreTranslated) {
    // A line with ":" holds the key and the next, with ">", the text shown for it.
    writeBundle("language/store.txt", ":abc\n>translated abc\n");
    __language_readfile("language/store.txt");
    // An unknown key just loses its prefix, as "LL@xyz" gives "xyz". The prefix counts only at the
    // very start and in capitals; other texts come back unchanged.
    struct Case {
        const char* text;
        const char* shown;
    } const cases[] = {
        {"LL@abc", "translated abc"},
        {"LL@xyz", "xyz"},
        {"LL@", ""},
        {"LL", "LL"},
        {"ll@abc", "ll@abc"},
        {"abc", "abc"},
        {"", ""},
        {"xLL@abc", "xLL@abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tessarine::ConvertLanguageString(XString(c.text)), XString(c.shown)) << c.text;
    // The language texts are not part of the fixture, so they are dropped here for the tests that
    // follow.
    __language_destroy();
}

// ---- the loading worker ----

namespace attributecontent_test {

std::atomic<int> g_storeWorkerRuns{0};
std::atomic<int> g_storeWorkersDone{0};

void* StoreCountingWorker(void*) {
    ++g_storeWorkerRuns;
    pthread_detach(pthread_self());
    return nullptr;
}

// The real body, then a mark once it has returned.
void* StoreRealWorker(void* arg) {
    // Counted only after the body has returned, so a test that sees both marks knows that the
    // workers no longer read tables or files.
    Tessarine::_startLoadAllAttributes(arg);
    ++g_storeWorkersDone;
    return nullptr;
}

// Puts back the installed worker whatever the test does.
class StoreWorkerSwap {
public:
    // Saves the current body before replacing it; the swap must exist before a test calls
    // initializeGlobalAtt.
    explicit StoreWorkerSwap(void* (*worker)(void*)) : m_saved(Tessarine::AppDelegate::s_pfnGlobalAttWorker) {
        Tessarine::AppDelegate::s_pfnGlobalAttWorker = worker;
    }
    ~StoreWorkerSwap() { Tessarine::AppDelegate::s_pfnGlobalAttWorker = m_saved; }

private:
    void* (*m_saved)(void*);
};

}  // namespace attributecontent_test

typedef StoreFixture AttributeContentWorker;

// The body is installed before the tests start, so this program must not link NoTableLoader.cpp,
// which sets the same pointer to null.
TEST_F(AttributeContentWorker, TheTablesLibraryInstallsTheBody) {
    EXPECT_EQ(Tessarine::AppDelegate::s_pfnGlobalAttWorker, &Tessarine::_startLoadAllAttributes);
}

TEST_F(AttributeContentWorker, EveryCallStartsAnotherWorker) {
    attributecontent_test::StoreWorkerSwap swap(attributecontent_test::StoreCountingWorker);
    attributecontent_test::g_storeWorkerRuns = 0;
    Tessarine::AppDelegate::initializeGlobalAtt();
    Tessarine::AppDelegate::initializeGlobalAtt();
    EXPECT_TRUE(StoreEventually([] { return attributecontent_test::g_storeWorkerRuns.load() == 2; }));
}

TEST_F(AttributeContentWorker, WithoutABodyNothingStarts) {
    attributecontent_test::StoreWorkerSwap swap(nullptr);
    Tessarine::AppDelegate::initializeGlobalAtt();
    EXPECT_EQ(StoreLog(), std::vector<std::string>{"AppDelegate::initializeGlobalAtt: no table loader"});
}

TEST_F(AttributeContentWorker, TwoWorkersFillTheGlobalStoreOnce) {
    // theAtt is global and a table loads once per run, a failed load included: a test earlier in
    // the same program that loaded it from an empty bundle would leave this one without records.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    attributecontent_test::StoreWorkerSwap swap(attributecontent_test::StoreRealWorker);
    attributecontent_test::g_storeWorkersDone = 0;
    Tessarine::AppDelegate::initializeGlobalAtt();
    Tessarine::AppDelegate::initializeGlobalAtt();
    // Both must be through before the body ends, because TearDown purges the file utilities that
    // the workers read through.
    ASSERT_TRUE(StoreEventually([] { return attributecontent_test::g_storeWorkersDone.load() == 2; }));
    EXPECT_TRUE(Tessarine::theAtt.isGlobalDatabaseLoaded());
    EXPECT_FALSE(Tessarine::theAtt.vipCapabilities.empty());
    // The record tables were read by the workers, each from its own file, and
    // the path-only form answers with the store's own table.
    using Tessarine::AttributeContent;
    EXPECT_EQ(&AttributeContent::__LoadAttributeList__<Tessarine::ItemAttribute>("db/ItemAttribute.xml"),
              &Tessarine::theAtt.m_ItemAttribute);
    EXPECT_NE(Tessarine::theAtt.m_ItemAttribute.FindAttribute(1), nullptr);
    EXPECT_NE(Tessarine::theAtt.m_HeroAttribute.FindAttribute(1), nullptr);
    EXPECT_NE(Tessarine::theAtt.m_MissionAttribute.FindAttribute(1001), nullptr);
}

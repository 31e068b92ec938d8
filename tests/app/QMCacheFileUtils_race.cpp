// Thread races of the file cache and the pack reads; only meaningful under
// ThreadSanitizer (scripts/tsan.sh). Several threads read bundle files and
// pack entries while the worker fills the cache and the main thread queues,
// reads, uncaches and purges, or reopens and closes the packs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/QMCacheFileUtils.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/PackTestSupport.h"

using namespace cocos2d;

namespace qmcacherace_test {

// Each of the kFiles steps in SetUp makes three files, so one pass of a reader covers 72.
const int kReaders = 4;
const int kFiles = 24;
const int kRounds = 30;

// A path as given to getFileData, with the exact bytes that must come back.
struct RaceFile {
    std::string path;
    std::string bytes;
};

class CacheRace : public ::testing::Test {
protected:
    // The tree is pointed at before anything is written, and the pack must exist on disk before it
    // is added and the pack file system is set up.
    void SetUp() override {
        m_tree.point(fu());
        std::vector<pack_test_support::PackEntry> packed;
        for (int i = 0; i < kFiles; ++i) {
            const std::string n = std::to_string(i);
            // Lengths grow with i (300, 337, 374 and so on), so mixing up two bundle images fails
            // the comparison by size alone.
            RaceFile bundleFile{"ui/f" + n + ".png", pack_test_support::Bytes(300 + i * 37, i)};
            RaceFile textFile{"config/t" + n + ".xml", "<t n=\"" + n + "\"/>"};
            RaceFile packFile{"assets/pk/e" + n + ".png", pack_test_support::Bytes(500 + i * 11, 100 + i)};
            pack_test_support::WriteFile(m_tree.bundle + "/" + bundleFile.path, bundleFile.bytes);
            pack_test_support::WriteFile(m_tree.bundle + "/" + textFile.path, textFile.bytes);
            // Stored in the pack without the "assets/" prefix that readers use: pk/e0.png is read
            // as assets/pk/e0.png.
            packed.push_back({"pk/e" + n + ".png", packFile.bytes});
            // The push order matters: index 3i is a bundle image, 3i+1 a text and 3i+2 a pack
            // entry. ReadersWorkerAndPurge picks files by this pattern.
            m_files.push_back(bundleFile);
            m_files.push_back(textFile);
            m_files.push_back(packFile);
        }
        const std::string pack = m_tree.packPath(1);
        pack_test_support::MakePack(pack, packed);
        fu()->AddPak2_FileName_Zip(1, pack.c_str());
        fu()->_InitPak2_FileSys();
    }
    void TearDown() override { CCFileUtils::purgeFileUtils(); }
    CCFileUtils* fu() { return CCFileUtils::sharedFileUtils(); }

    // Every reader thread reads every file rounds times; wrong bytes are counted.
    void readAll(std::atomic<int>& wrong, std::atomic<bool>& stop, bool allowCache) {
        // The flag is looked at between passes, so a reader finishes its current pass over all
        // files before join returns.
        while (!stop) {
            for (const RaceFile& f : m_files) {
                CCByteArray* a = fu()->getFileData(f.path.c_str(), "rb", allowCache);
                // A missing file counts as wrong too. The string is built with an explicit length
                // because the data may contain zero bytes.
                if (!a || std::string(reinterpret_cast<char*>(a->getData()), a->getLength()) != f.bytes)
                    ++wrong;
                if (a) a->release();
            }
        }
    }

    pack_test_support::PackTree m_tree;
    std::vector<RaceFile> m_files;
};

}  // namespace qmcacherace_test

using qmcacherace_test::CacheRace;

// No cache is installed here. The readers ask with allowCache true while the main thread asks with
// false, so both kinds of request overlap.
TEST_F(CacheRace, ReadersWithoutACacheShareSlotZero) {
    std::atomic<int> wrong(0);
    std::atomic<bool> stop(false);
    std::vector<std::thread> readers;
    for (int i = 0; i < qmcacherace_test::kReaders; ++i)
        readers.emplace_back([&] { readAll(wrong, stop, true); });
    for (int round = 0; round < qmcacherace_test::kRounds; ++round) {
        for (const auto& f : m_files) {
            CCByteArray* a = fu()->getFileData(f.path.c_str(), "rb", false);
            if (a) a->release();
        }
    }
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(CacheRace, ReadersWorkerAndPurge) {
    auto* cache = new Tessarine::QMCacheFileUtils();
    // Installed before the first reader starts, so the pointer does not change while they run.
    fu()->setCacheFileUtils(cache);
    cache->SetMainThread();

    std::atomic<int> wrong(0);
    std::atomic<bool> stop(false);
    std::vector<std::thread> readers;
    // i is captured by value because the loop goes on changing it. Readers 0 and 2 may use the
    // cache, 1 and 3 go round it.
    for (int i = 0; i < qmcacherace_test::kReaders; ++i)
        readers.emplace_back([&, i] { readAll(wrong, stop, i % 2 == 0); });

    // A plain int is enough, as only the main thread touches it.
    int mainWrong = 0;
    for (int round = 0; round < qmcacherace_test::kRounds; ++round) {
        for (const auto& f : m_files) cache->cacheFile(f.path.c_str(), "rb");
        // Steps of three visit the bundle images only, right after they were queued, so the read
        // can meet an entry at any stage of loading.
        for (size_t k = 0; k < m_files.size(); k += 3) {
            const auto& f = m_files[k];
            CCByteArray* a = fu()->getFileData(f.path.c_str(), "rb", true);
            if (!a || std::string(reinterpret_cast<char*>(a->getData()), a->getLength()) != f.bytes)
                ++mainWrong;
            if (a) a->release();
        }
        // Runs in rounds 1, 4, 7 and so on, which always lands on a text file: round 4 gives index
        // 4, config/t1.xml.
        if (round % 3 == 1)
            cache->uncacheFile(m_files[static_cast<size_t>(round) % m_files.size()].path.c_str());
        // Purging in odd rounds only lets the entries of an even round live on into the next one.
        if (round % 2 == 1) cache->purgeCachedEntries();
        (void)cache->m_nPendingCount.load();  // the loading screen's idle test
    }
    stop = true;
    for (auto& t : readers) t.join();
    cache->purgeCachedEntries();
    // The readers are joined by now. The cache is detached before it is deleted, so the file utils
    // keep no pointer to freed memory.
    fu()->setCacheFileUtils(nullptr);
    delete cache;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(mainWrong, 0);
}

// The pack list is read again (after an update) and the packs are closed (at
// exit) while other threads read pack entries: a reader waits for the new
// handles, so a reopening never makes an entry go missing, and it never
// reads through a handle that is being closed.
TEST_F(CacheRace, ReadersWhileThePacksAreReopenedAndClosed) {
    // loadPak2FileList works from this list, which names the one pack built in SetUp.
    m_tree.writeList(pack_test_support::PackList("1", "1", {{1, m_tree.packPath(1)}}));
    auto* cache = new Tessarine::QMCacheFileUtils();
    fu()->setCacheFileUtils(cache);
    ASSERT_TRUE(fu()->loadPak2FileList());

    std::vector<qmcacherace_test::RaceFile> packed;
    // 10 is the length of "assets/pk/". This keeps the 24 pack entries, the only files that depend
    // on the pack handles.
    for (const qmcacherace_test::RaceFile& f : m_files)
        if (f.path.compare(0, 10, "assets/pk/") == 0) packed.push_back(f);
    std::atomic<bool> closing(false);
    std::atomic<bool> stop(false);
    std::atomic<int> wrong(0);
    std::atomic<int> missingWhileReopening(0);
    std::vector<std::thread> readers;
    for (int i = 0; i < qmcacherace_test::kReaders; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                for (const qmcacherace_test::RaceFile& f : packed) {
                    // Read before the file and again after a miss, because closing may turn true
                    // during the read. A miss counts only if it was false both times; wrong bytes
                    // count in either phase.
                    const bool mayBeClosed = closing;
                    CCByteArray* a = fu()->getFileData(f.path.c_str(), "rb", false);
                    if (!a) {
                        if (!mayBeClosed && !closing) ++missingWhileReopening;
                        continue;
                    }
                    const std::string got(reinterpret_cast<char*>(a->getData()), a->getLength());
                    if (got != f.bytes) ++wrong;
                    a->release();
                }
            }
        });
    }
    // First phase: reloading without an explicit close, during which no read may come back empty.
    for (int round = 0; round < qmcacherace_test::kRounds; ++round) EXPECT_TRUE(fu()->loadPak2FileList());
    // Must be set before the first close, or a reader could count a permitted miss as an error.
    closing = true;
    for (int round = 0; round < qmcacherace_test::kRounds; ++round) {
        // Between this close and the reload an entry may be missing, but a read that does succeed
        // must still return the right bytes.
        fu()->ClosePak2FileSys();
        EXPECT_TRUE(fu()->loadPak2FileList());
    }
    stop = true;
    for (auto& t : readers) t.join();
    fu()->setCacheFileUtils(nullptr);
    delete cache;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(missingWhileReopening, 0);
}

#include "app/QMCacheFileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"
#include "engine/PackTestSupport.h"

using namespace cocos2d;

namespace qmcachefileutils_test {

using pack_test_support::Take;
using pack_test_support::WriteFile;

std::mutex g_cacheLogLock;
std::vector<std::string> g_cacheLog;
void CaptureCacheLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_cacheLogLock);
    g_cacheLog.push_back(line);
}

int CacheLogCount(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_cacheLogLock);
    int n = 0;
    for (const std::string& l : g_cacheLog)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

// Waits for the worker to reach a state; the bound only keeps a broken
// worker from hanging the run.
bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The value of a named semaphore, or -1 when it does not exist.
int SemaphoreValue(const std::string& name) {
    sem_t* sem = sem_open(name.c_str(), 0);
    if (sem == SEM_FAILED) return -1;
    int v = -1;
    sem_getvalue(sem, &v);
    sem_close(sem);
    return v;
}

// The bytes a call made on another thread returns.
CCByteArray* OnOtherThread(const std::function<CCByteArray*()>& call) {
    CCByteArray* out = nullptr;
    std::thread t([&] { out = call(); });
    t.join();
    return out;
}

class CacheFixture : public ::testing::Test {
protected:
    void SetUp() override {
        {
            std::lock_guard<std::mutex> lock(g_cacheLogLock);
            g_cacheLog.clear();
        }
        CCSetLogHandler(CaptureCacheLog);
        m_tree.point(fu());
        WriteFile(m_tree.bundle + "/ui/a.png", "bundle a");
        WriteFile(m_tree.bundle + "/ui/b.png", "bundle b");
        WriteFile(m_tree.bundle + "/config/c.xml", "<c/>");
        m_cache = new Tessarine::QMCacheFileUtils();
        fu()->setCacheFileUtils(m_cache);
    }
    void TearDown() override {
        fu()->setCacheFileUtils(nullptr);
        delete m_cache;
        CCFileUtils::purgeFileUtils();
        fu()->setPopupNotify(false);
        CCSetLogHandler(nullptr);
    }
    CCFileUtils* fu() { return CCFileUtils::sharedFileUtils(); }
    bool cachedSoon(const char* path) {
        return Eventually([&] { return m_cache->isPathCached(path); });
    }
    void openPack(int n, const std::vector<pack_test_support::PackEntry>& entries) {
        const std::string path = m_tree.packPath(n);
        pack_test_support::MakePack(path, entries);
        fu()->AddPak2_FileName_Zip(n, path.c_str());
        fu()->_InitPak2_FileSys();
    }

    pack_test_support::PackTree m_tree;
    Tessarine::QMCacheFileUtils* m_cache = nullptr;
};

}  // namespace qmcachefileutils_test

namespace qmcft = qmcachefileutils_test;
using qmcachefileutils_test::CacheFixture;

TEST_F(CacheFixture, QueuedFilesAreReadAheadAndServedFromMemory) {
    m_cache->SetMainThread();
    EXPECT_FALSE(m_cache->hasWorker());
    m_cache->cacheFile("ui/a.png", "rb");
    m_cache->cacheFile("config/c.xml", "rb");
    m_cache->cacheFile("ui/none.png", "rb");
    EXPECT_TRUE(m_cache->hasWorker());
    ASSERT_TRUE(qmcft::Eventually([&] { return m_cache->getCachedCount() == 3; }));
    EXPECT_EQ(m_cache->getPendingCount(), 0);

    // The cached array itself, with a reference for the caller.
    CCByteArray* a = m_cache->getFileData("ui/a.png", "rb");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->retainCount(), 2u);
    CCByteArray* again = fu()->getFileData("ui/a.png", "rb", true);
    EXPECT_EQ(again, a);
    again->release();
    EXPECT_EQ(qmcft::Take(a), "bundle a");

    // A failed read is kept as a null entry; the search goes on past it.
    EXPECT_TRUE(m_cache->isPathCached("ui/none.png"));
    EXPECT_EQ(m_cache->getFileData("ui/none.png", "rb"), nullptr);
    qmcft::WriteFile(m_tree.bundle + "/ui/none.png", "late");
    EXPECT_EQ(qmcft::Take(fu()->getFileData("ui/none.png", "rb", true)), "late");

    // The flag decides whether the cache may answer.
    qmcft::WriteFile(m_tree.bundle + "/ui/a.png", "bundle a, changed");
    EXPECT_EQ(qmcft::Take(fu()->getFileData("ui/a.png", "rb", true)), "bundle a");
    EXPECT_EQ(qmcft::Take(fu()->getFileData("ui/a.png", "rb", false)), "bundle a, changed");
    EXPECT_EQ(qmcft::Take(fu()->getFileData("config/c.xml", "rb", true)), "<c/>");
}

TEST_F(CacheFixture, OtherThreadsGetTheirOwnCopy) {
    m_cache->cacheFileData("ui/a.png", "rb", nullptr);
    CCByteArray* kept = CCByteArray::create("kept", 4);
    EXPECT_EQ(m_cache->cacheFileData("ui/k.png", "rb", kept), kept);
    // Before SetMainThread no thread is the main one: this one gets a copy too.
    EXPECT_FALSE(m_cache->IsMainThread());
    CCByteArray* copy = m_cache->getFileData("ui/k.png", "rb");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, kept);
    EXPECT_EQ(qmcft::Take(copy), "kept");
    kept->release();  // the map kept a copy of its own

    m_cache->SetMainThread();
    EXPECT_TRUE(m_cache->IsMainThread());
    CCByteArray* shared = m_cache->getFileData("ui/k.png", "rb");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->retainCount(), 2u);
    CCByteArray* other = qmcft::OnOtherThread([&] { return m_cache->getFileData("ui/k.png", "rb"); });
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, shared);
    EXPECT_EQ(other->retainCount(), 1u);
    EXPECT_EQ(qmcft::Take(other), "kept");
    EXPECT_EQ(qmcft::Take(shared), "kept");
    EXPECT_FALSE(
        qmcft::OnOtherThread([&] { return m_cache->IsMainThread() ? CCByteArray::create(0u) : nullptr; }));

    // On the main thread the map shares the caller's array; the first store wins.
    CCByteArray* mine = CCByteArray::create("mine", 4);
    m_cache->cacheFileData("ui/m.png", "rb", mine);
    EXPECT_EQ(mine->retainCount(), 2u);
    CCByteArray* second = CCByteArray::create("second", 6);
    m_cache->cacheFileData("ui/m.png", "rb", second);
    EXPECT_EQ(second->retainCount(), 1u);
    second->release();
    mine->release();
    EXPECT_EQ(qmcft::Take(m_cache->getFileData("ui/m.png", "rb")), "mine");
}

TEST_F(CacheFixture, TheCountDropsWhenTheLastFileIsTakenNotWhenItIsRead) {
    m_cache->SetMainThread();
    // The worker reads pack-first paths under the pack lock: holding it stops
    // the worker right after it has taken its record.
    m_cache->Pak2_mutex_lock();
    m_cache->cacheFile("ui/a.png", "rb");
    m_cache->cacheFile("ui/b.png", "rb");
    // Two queued, or one once the worker has taken a (it may already have
    // before b was queued): b waits behind a's read.
    ASSERT_TRUE(qmcft::Eventually([&] { return m_cache->getPendingCount() == 1; }));
    EXPECT_FALSE(m_cache->isPathCached("ui/a.png"));
    EXPECT_EQ(m_cache->getPendingCount(), 1);
    // The main thread reads a file whose read has not ended itself.
    EXPECT_EQ(qmcft::Take(fu()->getFileData("ui/a.png", "rb", true)), "bundle a");
    m_cache->Pak2_mutex_unlock();
    ASSERT_TRUE(cachedSoon("ui/a.png"));
    ASSERT_TRUE(cachedSoon("ui/b.png"));
    EXPECT_EQ(m_cache->getPendingCount(), 0);
}

TEST_F(CacheFixture, APathQueuedTwiceIsReadOnce) {
    m_cache->SetMainThread();
    fu()->setPopupNotify(true);  // every failed read leaves a line
    m_cache->Pak2_mutex_lock();
    m_cache->cacheFile("ui/gone.png", "rb");
    ASSERT_TRUE(qmcft::Eventually([&] { return m_cache->getPendingCount() == 0; }));
    m_cache->cacheFile("ui/gone.png", "rb");  // not cached yet: queued again
    EXPECT_EQ(m_cache->getPendingCount(), 1);
    m_cache->Pak2_mutex_unlock();
    // A later file shows that the worker has passed the second record.
    m_cache->cacheFile("ui/b.png", "rb");
    ASSERT_TRUE(cachedSoon("ui/b.png"));
    EXPECT_TRUE(m_cache->isPathCached("ui/gone.png"));
    EXPECT_EQ(qmcft::CacheLogCount("Get data from file(ui/gone.png) failed!"), 1);
}

TEST_F(CacheFixture, ACachedPathIsNotQueued) {
    CCByteArray* data = CCByteArray::create("x", 1);
    m_cache->cacheFileData("ui/a.png", "rb", data);
    data->release();
    m_cache->cacheFile("ui/a.png", "rb");
    EXPECT_EQ(m_cache->getPendingCount(), 0);
    EXPECT_FALSE(m_cache->hasWorker());
    EXPECT_EQ(qmcft::SemaphoreValue(m_cache->getSemaphoreName()), 0);
    m_cache->cacheFile(nullptr, "rb");
    m_cache->cacheFile("ui/b.png", nullptr);
    EXPECT_FALSE(m_cache->hasWorker());
}

TEST_F(CacheFixture, UncacheDropsTheQueuedRecordAndTheCopy) {
    m_cache->SetMainThread();
    m_cache->uncacheFile("ui/nothing.png");  // neither queued nor cached
    m_cache->uncacheFile(nullptr);
    EXPECT_EQ(m_cache->getCachedCount(), 0u);

    m_cache->Pak2_mutex_lock();
    m_cache->cacheFile("ui/a.png", "rb");
    ASSERT_TRUE(qmcft::Eventually([&] { return m_cache->getPendingCount() == 0; }));
    m_cache->cacheFile("ui/b.png", "rb");
    EXPECT_EQ(m_cache->getPendingCount(), 1);
    m_cache->uncacheFile("ui/b.png");
    EXPECT_EQ(m_cache->getPendingCount(), 0);
    m_cache->Pak2_mutex_unlock();
    ASSERT_TRUE(cachedSoon("ui/a.png"));
    m_cache->cacheFile("config/c.xml", "rb");
    ASSERT_TRUE(cachedSoon("config/c.xml"));
    EXPECT_FALSE(m_cache->isPathCached("ui/b.png"));

    CCByteArray* held = m_cache->getFileData("ui/a.png", "rb");
    ASSERT_NE(held, nullptr);
    m_cache->uncacheFile("ui/a.png");
    EXPECT_FALSE(m_cache->isPathCached("ui/a.png"));
    EXPECT_EQ(held->retainCount(), 1u);  // the caller's reference outlives the entry
    EXPECT_EQ(qmcft::Take(held), "bundle a");
}

TEST_F(CacheFixture, PurgeEmptiesEverythingAndANewQueueStartsANewWorker) {
    m_cache->SetMainThread();
    m_cache->Pak2_mutex_lock();
    m_cache->cacheFile("ui/a.png", "rb");
    ASSERT_TRUE(qmcft::Eventually([&] { return m_cache->getPendingCount() == 0; }));
    m_cache->cacheFile("ui/b.png", "rb");
    m_cache->cacheFileData("ui/x.png", "rb", nullptr);
    // The purge joins the worker, which is still inside its read. Its wake-up
    // post (on top of the one for ui/b.png) shows that it has asked the worker to stop.
    EXPECT_EQ(qmcft::SemaphoreValue(m_cache->getSemaphoreName()), 1);
    std::thread purge([&] { m_cache->purgeCachedEntries(); });
    const bool asked =
        qmcft::Eventually([&] { return qmcft::SemaphoreValue(m_cache->getSemaphoreName()) == 2; });
    m_cache->Pak2_mutex_unlock();
    ASSERT_TRUE(asked);
    purge.join();
    EXPECT_EQ(m_cache->getPendingCount(), 0);
    EXPECT_EQ(m_cache->getCachedCount(), 0u);
    EXPECT_FALSE(m_cache->hasWorker());

    m_cache->cacheFile("ui/b.png", "rb");
    EXPECT_TRUE(m_cache->hasWorker());
    ASSERT_TRUE(cachedSoon("ui/b.png"));
    EXPECT_EQ(qmcft::Take(m_cache->getFileData("ui/b.png", "rb")), "bundle b");
    EXPECT_FALSE(m_cache->isPathCached("ui/a.png"));  // the read the purge caught was dropped
}

TEST_F(CacheFixture, TheSemaphoreIsNamedAfterTheProcessAndRemovedAtTheEnd) {
    char want[64];
    std::snprintf(want, sizeof(want), "/CF.sem.%ld.%p", static_cast<long>(getpid()),
                  static_cast<void*>(m_cache));
    EXPECT_EQ(m_cache->getSemaphoreName(), want);
    EXPECT_EQ(qmcft::SemaphoreValue(want), 0);
    fu()->setCacheFileUtils(nullptr);
    delete m_cache;
    m_cache = nullptr;
    EXPECT_EQ(qmcft::SemaphoreValue(want), -1);
}

TEST_F(CacheFixture, PackReadsWithTheFlagAreKeptAndServedByTheCache) {
    m_cache->SetMainThread();
    openPack(1, {{"ui/p.png", "from pack"}, {"db/t.xml", "<t/>"}});
    EXPECT_EQ(qmcft::Take(fu()->getFileData("ui/p.png", "rb", false)), "from pack");
    EXPECT_FALSE(m_cache->isPathCached("ui/p.png"));
    EXPECT_EQ(qmcft::Take(fu()->getFileData("assets/ui/p.png", "rb", true)), "from pack");
    EXPECT_TRUE(m_cache->isPathCached("assets/ui/p.png"));  // under the path asked for

    fu()->ClosePak2FileSys();
    EXPECT_EQ(qmcft::Take(fu()->getFileData("assets/ui/p.png", "rb", true)), "from pack");
    EXPECT_EQ(qmcft::Take(fu()->getFileData("assets/ui/p.png", "rb", false)), "<null>");
}

TEST_F(CacheFixture, ThreadsOtherThanTheMainOneReadTheirOwnSlot) {
    m_cache->SetMainThread();
    const std::string p1 = m_tree.packPath(1), p2 = m_tree.packPath(2);
    pack_test_support::MakePack(p1, {{"one.png", "1"}});
    fu()->AddPak2_FileName_Zip(1, p1.c_str());
    fu()->AddPak2_FileName_Zip(2, p2.c_str());  // missing: slot 1 is never opened
    fu()->_InitPak2_FileSys();
    EXPECT_EQ(qmcft::Take(fu()->getFileData("one.png", "rb", false)), "1");
    EXPECT_EQ(qmcft::Take(qmcft::OnOtherThread([&] { return fu()->getFileData("one.png", "rb", false); })),
              "<null>");

    pack_test_support::MakePack(p2, {{"two.png", "2"}});
    fu()->_InitPak2_FileSys();
    EXPECT_EQ(qmcft::Take(qmcft::OnOtherThread([&] { return fu()->getFileData("one.png", "rb", false); })),
              "1");
    // The worker reads packs through slot 1 as well.
    m_cache->cacheFile("two.png", "rb");
    ASSERT_TRUE(cachedSoon("two.png"));
    EXPECT_EQ(qmcft::Take(m_cache->getFileData("two.png", "rb")), "2");
}

TEST_F(CacheFixture, ReadingThePackListRecordsTheMainThread) {
    const std::string p1 = m_tree.packPath(1);
    pack_test_support::MakePack(p1, {{"one.png", "1"}});
    m_tree.writeList(pack_test_support::PackList("1", "1", {{1, p1}}));
    EXPECT_FALSE(m_cache->IsMainThread());
    // Until then every thread reads slot 1 under the pack lock, this one included.
    EXPECT_FALSE(
        qmcft::OnOtherThread([&] { return fu()->loadPak2FileList() ? nullptr : CCByteArray::create(0u); }));
    EXPECT_FALSE(m_cache->IsMainThread());
    EXPECT_EQ(qmcft::Take(fu()->getFileData("one.png", "rb", false)), "1");
    EXPECT_TRUE(fu()->loadPak2FileList());
    EXPECT_TRUE(m_cache->IsMainThread());
    EXPECT_EQ(qmcft::Take(fu()->getFileData("one.png", "rb", false)), "1");
}

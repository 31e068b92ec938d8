#pragma once
// The background file cache attached to the engine's file utilities: feature
// code queues the files it will need soon, a worker thread reads each one
// whole and keeps the bytes, and the later read on the main thread is served
// from memory. It also keeps pack reads that ask for caching, holds the lock
// under which threads other than the main one read the packs, and records the
// main thread.

#include <semaphore.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "base/XString.h"
#include "cocos2d/CCByteArray.h"
#include "cocos2d/CCCacheFileUtils.h"

namespace Tessarine {

// One queued file.
struct QMCacheFileEntry {
    kdx_singlebyte::XString strFileName;
    kdx_singlebyte::XString strMode;
};

class QMCacheFileUtils final : public cocos2d::CCCacheFileUtils {
public:
    QMCacheFileUtils();
    // Purges (stopping the worker), then closes and unlinks the semaphore.
    ~QMCacheFileUtils();
    QMCacheFileUtils(const QMCacheFileUtils&) = delete;
    QMCacheFileUtils& operator=(const QMCacheFileUtils&) = delete;

    // The main thread gets the cached array itself with a reference added;
    // any other thread gets its own copy, because the engine's reference
    // counts are not atomic and only the main thread may share them.
    cocos2d::CCByteArray* getFileData(const char* pszFileName, const char* pszMode) override;
    // From a thread other than the main one a copy is kept, for the same reason.
    cocos2d::CCByteArray* cacheFileData(const char* pszFileName, const char* pszMode,
                                        cocos2d::CCByteArray* pData) override;
    // Stops the worker, empties the queue and releases every cached array.
    // Main thread.
    void purgeCachedEntries() override;
    bool IsMainThread() override;
    void SetMainThread() override;
    void Pak2_mutex_lock() override;
    void Pak2_mutex_unlock() override;
    // Queues the file unless the path is cached (a failed read counts), starts
    // the worker when none is held and wakes it once.
    void cacheFile(const char* pszFileName, const char* pszMode) override;
    // Drops the first queued record of the path and the cached copy. Main thread.
    void uncacheFile(const char* pszFileName) override;

    // Queued records the worker has not taken yet; the loading screen reads
    // it without a lock.
    int32_t getPendingCount() const { return m_nPendingCount; }
    // Whether the path has an entry (also a null one, after a failed read).
    bool isPathCached(const char* pszFileName);
    size_t getCachedCount();
    bool hasWorker();
    // "/CF.sem.<process id>.<object address>".
    const std::string& getSemaphoreName() const { return m_strSemName; }

    std::atomic<int32_t> m_nPendingCount;

private:
    typedef std::unordered_map<kdx_singlebyte::XString, cocos2d::CCByteArray*, KDX::hash_string,
                               KDX::equal_string>
        CachedMap;

    void workerLoop();
    bool waitForWork();
    void stopWorker();

    CachedMap m_mapCached;
    std::list<QMCacheFileEntry> m_listQueue;
    std::atomic<bool> m_bStop;
    std::thread m_worker;
    std::atomic<std::thread::id> m_mainThread;

    std::mutex m_mapLock;
    std::mutex m_queueLock;
    std::mutex m_pak2Lock;
    // Starting and joining the worker; never held by the worker itself.
    std::mutex m_workerLock;

    std::string m_strSemName;
    sem_t* m_pSem;
    // Used when no named semaphore can be made, so queued files are still read.
    sem_t m_semLocal;
    bool m_bSemNamed;
};

}  // namespace Tessarine

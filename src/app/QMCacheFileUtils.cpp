/*
 * Reads queued files on a worker thread and serves their bytes from a map keyed by path. cacheFile
 * appends a record and posts the semaphore; workerLoop takes at most one record per wake-up, reads
 * it and stores the array, which getFileData then hands out. The map, the queue and the worker
 * handle each have their own mutex, while m_bStop and the pending count are atomic. SetMainThread
 * has to run on the main thread before any caller can be given a shared array instead of a copy.
 */
#include "app/QMCacheFileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCFileUtils.h"

namespace Tessarine {

namespace qmcachefileutils_detail {

// Room for about this many files before the map grows.
const size_t kInitialBuckets = 100;

}  // namespace qmcachefileutils_detail

// m_mainThread starts as the id that belongs to no running thread, so until SetMainThread is
// called every caller counts as a background thread and works with copies.
QMCacheFileUtils::QMCacheFileUtils()
    : m_nPendingCount(0),
      m_bStop(false),
      m_mainThread(std::thread::id()),
      m_pSem(nullptr),
      m_bSemNamed(false) {
    m_mapCached.reserve(qmcachefileutils_detail::kInitialBuckets);
    // The process id keeps parallel processes (test runs) off each other's semaphore.
    char name[64];
    // The buffer has room to spare: 8 characters of prefix, up to 20 for a 64-bit process id, a
    // dot and typically 18 for the address make 47 plus the terminator.
    std::snprintf(name, sizeof(name), "/CF.sem.%ld.%p", static_cast<long>(::getpid()),
                  static_cast<void*>(this));
    m_strSemName = name;
    // The count starts at 0, so a worker sleeps until the first post.
    sem_t* sem = sem_open(name, O_CREAT, 0644, 0);
    if (sem != SEM_FAILED) {
        m_pSem = sem;
        m_bSemNamed = true;
    } else {
        cocos2d::CCLog("QMCacheFileUtils: no semaphore %s (%s); using an unnamed one", name,
                       std::strerror(errno));
        if (sem_init(&m_semLocal, 0, 0) == 0) m_pSem = &m_semLocal;
    }
}

// The purge has to come first because it joins the worker, which may be blocked on this semaphore;
// destroying a semaphore that a thread waits on is undefined.
QMCacheFileUtils::~QMCacheFileUtils() {
    purgeCachedEntries();
    if (m_bSemNamed) {
        sem_close(m_pSem);
        sem_unlink(m_strSemName.c_str());
    } else if (m_pSem) {
        sem_destroy(m_pSem);
    }
}

// Only the path is looked up, so an entry serves any mode. A null entry left by a failed read
// gives the same null result as a miss.
cocos2d::CCByteArray* QMCacheFileUtils::getFileData(const char* pszFileName, const char* pszMode) {
    if (!pszFileName) return nullptr;
    const bool main = IsMainThread();
    std::lock_guard<std::mutex> lock(m_mapLock);
    auto it = m_mapCached.find(kdx_singlebyte::XString(pszFileName));
    if (it == m_mapCached.end() || !it->second) return nullptr;
    cocos2d::CCByteArray* data = it->second;
    if (main) {
        data->retain();
        return data;
    }
    // Copied under the lock: a purge cannot free it meanwhile.
    return cocos2d::CCByteArray::create(data->getData(), data->getLength());
}

// The first entry for a path wins, even a null one, and pData goes back to the caller with its own
// reference untouched. On the main thread the map retains pData; elsewhere it takes over the
// reference of the fresh copy, which is released here if the path was already present.
cocos2d::CCByteArray* QMCacheFileUtils::cacheFileData(const char* pszFileName, const char* pszMode,
                                                      cocos2d::CCByteArray* pData) {
    if (m_bStop || !pszFileName) return pData;
    cocos2d::CCByteArray* kept = pData;
    if (pData && !IsMainThread()) {
        kept = cocos2d::CCByteArray::create(pData->getData(), pData->getLength());
        if (!kept) return pData;
    }
    std::lock_guard<std::mutex> lock(m_mapLock);
    auto ins = m_mapCached.emplace(kdx_singlebyte::XString(pszFileName), kept);
    if (ins.second) {
        if (kept == pData && kept) kept->retain();
    } else if (kept != pData) {
        kept->release();
    }
    return pData;
}

void QMCacheFileUtils::stopWorker() {
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (!m_worker.joinable()) return;
    // Set before the post, so the woken worker sees the flag and leaves instead of taking another
    // record. It is cleared only after the join, which lets a later cacheFile start a new worker.
    m_bStop = true;
    if (m_pSem) sem_post(m_pSem);
    m_worker.join();
    m_bStop = false;
}

// The worker is joined before the queue and map are emptied; otherwise it could add an array to
// the map after the release loop.
void QMCacheFileUtils::purgeCachedEntries() {
    stopWorker();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_listQueue.clear();
        m_nPendingCount = 0;
    }
    std::lock_guard<std::mutex> lock(m_mapLock);
    for (auto& kv : m_mapCached)
        if (kv.second) kv.second->release();
    m_mapCached.clear();
}

bool QMCacheFileUtils::IsMainThread() {
    return m_mainThread.load() == std::this_thread::get_id();
}

void QMCacheFileUtils::SetMainThread() {
    m_mainThread = std::this_thread::get_id();
}

void QMCacheFileUtils::Pak2_mutex_lock() {
    m_pak2Lock.lock();
}

void QMCacheFileUtils::Pak2_mutex_unlock() {
    m_pak2Lock.unlock();
}

void QMCacheFileUtils::cacheFile(const char* pszFileName, const char* pszMode) {
    // Without a semaphore no worker could be woken: the file is read when asked for.
    if (!pszFileName || !pszMode || !m_pSem) return;
    const kdx_singlebyte::XString path(pszFileName);
    {
        std::lock_guard<std::mutex> lock(m_mapLock);
        if (m_mapCached.count(path)) return;
    }
    {
        // The record is queued before the worker starts and before the post, so the wake-up cannot
        // arrive ahead of its record.
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_listQueue.push_back(QMCacheFileEntry{path, kdx_singlebyte::XString(pszMode)});
        m_nPendingCount = static_cast<int32_t>(m_listQueue.size());
    }
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        if (!m_worker.joinable()) {
            try {
                m_worker = std::thread(&QMCacheFileUtils::workerLoop, this);
            } catch (const std::system_error& e) {
                // No worker: take the record back so the loading screen does not wait for it.
                cocos2d::CCLog("QMCacheFileUtils: cannot start the worker (%s)", e.what());
                // This is the one place where two of the class's locks are nested: m_workerLock
                // first, then m_queueLock. Keep that order in new code to avoid a deadlock.
                std::lock_guard<std::mutex> queueLock(m_queueLock);
                for (auto it = m_listQueue.begin(); it != m_listQueue.end(); ++it) {
                    if (it->strFileName == path) {
                        m_listQueue.erase(it);
                        break;
                    }
                }
                m_nPendingCount = static_cast<int32_t>(m_listQueue.size());
                return;
            }
        }
    }
    sem_post(m_pSem);
}

// The record's post stays in the semaphore, so the worker later wakes once more than there are
// records. If the path was queued twice, the second record remains and is still read.
void QMCacheFileUtils::uncacheFile(const char* pszFileName) {
    if (!pszFileName) return;
    const kdx_singlebyte::XString path(pszFileName);
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        for (auto it = m_listQueue.begin(); it != m_listQueue.end(); ++it) {
            if (it->strFileName == path) {
                m_listQueue.erase(it);
                m_nPendingCount = static_cast<int32_t>(m_listQueue.size());
                break;
            }
        }
    }
    std::lock_guard<std::mutex> lock(m_mapLock);
    auto it = m_mapCached.find(path);
    if (it == m_mapCached.end()) return;
    if (it->second) it->second->release();
    m_mapCached.erase(it);
}

bool QMCacheFileUtils::isPathCached(const char* pszFileName) {
    if (!pszFileName) return false;
    std::lock_guard<std::mutex> lock(m_mapLock);
    return m_mapCached.count(kdx_singlebyte::XString(pszFileName)) != 0;
}

size_t QMCacheFileUtils::getCachedCount() {
    std::lock_guard<std::mutex> lock(m_mapLock);
    return m_mapCached.size();
}

// A thread stays joinable after its loop has returned, so this is true until stopWorker joins it.
bool QMCacheFileUtils::hasWorker() {
    std::lock_guard<std::mutex> lock(m_workerLock);
    return m_worker.joinable();
}

bool QMCacheFileUtils::waitForWork() {
    for (;;) {
        if (sem_wait(m_pSem) == 0) return true;
        // A signal is not a failure: stopping the worker would strand the queue.
        if (errno != EINTR) return false;
    }
}

// Wake-ups and records need not match. If three files are queued and a purge stops the worker
// during the first read, four posts were made and one was used; the next worker finds three
// surplus wake-ups, and each one that meets an empty queue just leads back to waiting.
void QMCacheFileUtils::workerLoop() {
    if (m_bStop) return;
    for (;;) {
        if (!waitForWork()) {
            cocos2d::CCLog("QMCacheFileUtils: waiting for work failed (%s)", std::strerror(errno));
            return;
        }
        // The purge's wake-up: nothing more is read.
        if (m_bStop) return;
        QMCacheFileEntry record;
        bool taken = false;
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            if (!m_listQueue.empty()) {
                record = m_listQueue.front();
                m_listQueue.pop_front();
                taken = true;
            }
            // Drops as soon as a record is taken, before the file is read.
            m_nPendingCount = static_cast<int32_t>(m_listQueue.size());
        }
        if (taken) {
            bool cached;
            {
                // A path queued twice, or cached by another thread since it was queued, is not
                // read again.
                std::lock_guard<std::mutex> lock(m_mapLock);
                cached = m_mapCached.count(record.strFileName) != 0;
            }
            if (!cached) {
                // No lock is held while reading; no caching inside the read.
                cocos2d::CCByteArray* data = cocos2d::CCFileUtils::sharedFileUtils()->getFileData(
                    record.strFileName.c_str(), record.strMode.c_str(), false);
                // A purge began during the read and is waiting in join, so the array is released
                // here instead of entering the map.
                if (m_bStop) {
                    if (data) data->release();
                } else {
                    // Another thread may have cached the path during the unlocked read; emplace
                    // then keeps the earlier entry and this array is released.
                    std::lock_guard<std::mutex> lock(m_mapLock);
                    // The map takes over the read's reference; a failed read is kept as null.
                    if (!m_mapCached.emplace(record.strFileName, data).second && data) data->release();
                }
            }
        }
        if (m_bStop) return;
    }
}

}  // namespace Tessarine

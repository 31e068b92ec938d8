#pragma once
// The file cache the file utilities consult: it serves and keeps whole-file
// reads, holds the lock under which threads other than the main one read the
// resource packs, and knows which thread is the main one. The application
// supplies the one implementation and attaches it to CCFileUtils.

#include "cocos2d/CCByteArray.h"

namespace cocos2d {

class CCCacheFileUtils {
public:
    // The cached copy of a path as a new reference for the caller, or null.
    virtual CCByteArray* getFileData(const char* pszFileName, const char* pszMode) = 0;
    // Keeps data under the path unless the path is cached already; returns data.
    virtual CCByteArray* cacheFileData(const char* pszFileName, const char* pszMode, CCByteArray* pData) = 0;
    virtual void purgeCachedEntries() = 0;
    // False for every thread until SetMainThread has run.
    virtual bool IsMainThread() = 0;
    virtual void SetMainThread() = 0;
    // Taken by the file utilities around a pack read on any thread but the main one.
    virtual void Pak2_mutex_lock() = 0;
    virtual void Pak2_mutex_unlock() = 0;
    // Queues a file for reading ahead of use.
    virtual void cacheFile(const char* pszFileName, const char* pszMode) = 0;
    virtual void uncacheFile(const char* pszFileName) = 0;

protected:
    // Deleted through the implementation's own type only.
    ~CCCacheFileUtils() {}
};

}  // namespace cocos2d

#pragma once
// A file cache that only records the files handed to it ("name|mode"), for
// tests of what gets preloaded.

#include <string>
#include <vector>

#include "cocos2d/CCCacheFileUtils.h"

namespace test_support {

class RecordingFileCache : public cocos2d::CCCacheFileUtils {
public:
    cocos2d::CCByteArray* getFileData(const char*, const char*) override { return nullptr; }
    cocos2d::CCByteArray* cacheFileData(const char*, const char*, cocos2d::CCByteArray* data) override {
        return data;
    }
    void purgeCachedEntries() override {}
    bool IsMainThread() override { return true; }
    void SetMainThread() override {}
    void Pak2_mutex_lock() override {}
    void Pak2_mutex_unlock() override {}
    void cacheFile(const char* name, const char* mode) override {
        files.push_back(std::string(name) + "|" + mode);
    }
    void uncacheFile(const char*) override {}

    std::vector<std::string> files;
};

}  // namespace test_support

/*
 * Maps string keys to textures and holds one reference to each, so that a file is decoded once and
 * then shared. A synchronous load decodes, makes the texture and stores it in one call. An
 * asynchronous one goes through m_queue to the loader thread, which decodes the image, and through
 * m_done to a scheduled callback on the main thread, which makes the texture and tells the target.
 * m_queueLock guards the queue and the stop flag, m_doneLock the finished list; the map and
 * m_nPending have no lock and belong to the main thread.
 */
#include "cocos2d/CCTextureCache.h"

#include <chrono>
#include <memory>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCGlyphAtlas.h"
#include "cocos2d/CCScheduler.h"

namespace cocos2d {

namespace cctexturecache_detail {
CCTextureCache* g_sharedTextureCache = nullptr;
}

// One asynchronous load. The main thread owns the references (pretreatment,
// target, image); the loader thread only reads the path, runs the
// pretreatment's const operation and fills in the image.
struct CCTextureCache::AsyncRequest {
    std::string path;
    std::string key;
    CCImagePretreatment* pretreatment = nullptr;  // retained
    CCObject* target = nullptr;                   // retained
    SEL_CallFuncO selector = nullptr;
    CCImage* image = nullptr;  // the decoded image; null when loading failed
};

CCTextureCache::CCTextureCache() : m_bStopLoader(false), m_nPending(0) {}

// The loader thread works on this object, so it is joined before the members go. Textures retained
// elsewhere outlive the cache.
CCTextureCache::~CCTextureCache() {
    stopLoader();
    for (auto& entry : m_textures) entry.second->release();
    m_textures.clear();
}

// Created on first use, without a lock; after a purge the next call makes a new cache.
CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!cctexturecache_detail::g_sharedTextureCache)
        cctexturecache_detail::g_sharedTextureCache = new CCTextureCache();
    return cctexturecache_detail::g_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache() {
    // The text pages go with the textures.
    CCGlyphAtlas::purgeSharedGlyphAtlas();
    CCTextureCache* cache = cctexturecache_detail::g_sharedTextureCache;
    if (!cache) return;
    // Cleared before the teardown, so that a sharedTextureCache() call made during it gets a new
    // cache instead of the dying one.
    cctexturecache_detail::g_sharedTextureCache = nullptr;
    // The scheduler holds the cache while the hand-over selector is scheduled.
    if (CCDirector::hasSharedDirector()) {
        if (CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler())
            scheduler->unscheduleSelector(schedule_selector(CCTextureCache::addImageAsyncCallBack), cache);
    }
    // Stopped here rather than left to the destructor, since another reference may keep the cache
    // alive after the release.
    cache->stopLoader();
    cache->release();
}

// The pretreatment's hash is appended to the path, so one file with two different pretreatments
// gets two entries. With path "a.png" and hash "X1" the key is "a.pngX1"; lookups must use this
// same form.
std::string CCTextureCache::cacheKey(const char* path, CCImagePretreatment* pretreatment) {
    std::string key(path ? path : "");
    if (pretreatment) {
        std::string hash;
        pretreatment->GetHashString(hash);
        key += hash;
    }
    return key;
}

// The file read again (and pretreated again) when a texture's pixels must
// be made again.
CCTexture2D::PixelSource CCTextureCache::fileSource(const char* path, CCImagePretreatment* pretreatment) {
    // The closure returned below can be copied, so the single retain is tied to a shared_ptr and
    // given back when the last copy goes. A null pretreatment passes through as an empty kept.
    if (pretreatment) pretreatment->retain();
    std::shared_ptr<CCImagePretreatment> kept(pretreatment, [](CCImagePretreatment* p) { CC_SAFE_RELEASE(p); });
    const std::string file(path);
    return [file, kept](CCImage& image) {
        if (!image.initWithImageFile(file.c_str())) return false;
        if (kept) kept->DoPretreatment(image);
        return true;
    };
}

// Makes a texture and stores it under key. The result is borrowed from the cache; on failure the
// map is left as it was.
CCTexture2D* CCTextureCache::textureFromImage(CCImage* image, const std::string& key) {
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    auto found = m_textures.find(key);
    // The entry is about to be overwritten, so the reference it holds must be given back now.
    if (found != m_textures.end()) found->second->release();
    m_textures[key] = texture;  // the cache keeps the reference made by new
    return texture;
}

// ---- synchronous ----

CCTexture2D* CCTextureCache::addImage(const char* path) {
    return addImage(path, nullptr);
}

// Returns the cached texture or loads it now. The caller gets no reference of its own and must
// retain the texture to keep it past a removal from the cache. Null means an empty path or a
// failed load.
CCTexture2D* CCTextureCache::addImage(const char* path, CCImagePretreatment* pretreatment) {
    if (!path || !*path) return nullptr;
    const std::string key = cacheKey(path, pretreatment);
    auto found = m_textures.find(key);
    if (found != m_textures.end()) return found->second;

    CCTexture2D* texture = nullptr;
    CCImage* image = new CCImage();
    if (image->initWithImageFile(path)) {
        if (pretreatment) pretreatment->DoPretreatment(*image);
        texture = textureFromImage(image, key);
        // Set here and not in textureFromImage, because images passed to addUIImage come without a
        // file to read again.
        if (texture) texture->setPixelSource(fileSource(path, pretreatment));
    }
    image->release();
    if (!texture) CCLog("Couldn't add image:%s in CCTextureCache", path);
    return texture;
}

// With a key, an existing entry wins and the image is ignored. Without one the texture is not
// cached but autoreleased, so it lives on only if retained.
CCTexture2D* CCTextureCache::addUIImage(CCImage* image, const char* key) {
    if (!image) return nullptr;
    if (key) {
        auto found = m_textures.find(key);
        if (found != m_textures.end()) return found->second;
        return textureFromImage(image, key);
    }
    CCTexture2D* texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

// ---- asynchronous ----

void CCTextureCache::addImageAsync(const char* path) {
    addImageAsync(path, nullptr, nullptr, nullptr);
}

void CCTextureCache::addImageAsync(const char* path, CCObject* target, SEL_CallFuncO selector) {
    addImageAsync(path, nullptr, target, selector);
}

// On a cache hit the selector runs before this returns; otherwise it runs later from
// addImageAsyncCallBack. A null or empty path is queued as well, so its target is still answered.
void CCTextureCache::addImageAsync(const char* path, CCImagePretreatment* pretreatment, CCObject* target,
                                   SEL_CallFuncO selector) {
    const std::string key = cacheKey(path, pretreatment);
    auto found = m_textures.find(key);
    if (path && *path && found != m_textures.end()) {
        if (target && selector) (target->*selector)(found->second);
        return;
    }

    AsyncRequest* request = new AsyncRequest();
    request->path = path ? path : "";
    request->key = key;
    request->pretreatment = pretreatment;
    request->target = target;
    request->selector = selector;
    CC_SAFE_RETAIN(pretreatment);
    CC_SAFE_RETAIN(target);

    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // The thread is started by the first request, and again by the first one after stopLoader
        // has joined it.
        if (!m_loader.joinable()) {
            m_bStopLoader = false;
            m_loader = std::thread(&CCTextureCache::loaderMain, this);
        }
        m_queue.push_back(request);
    }
    m_queueSignal.notify_one();
    // The callback that counts down runs on this same thread, so it can't deliver the request
    // before it is counted.
    ++m_nPending;
    // Scheduling again only changes the interval, so this is safe per request.
    CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
        schedule_selector(CCTextureCache::addImageAsyncCallBack), this, 0, false);
}

void CCTextureCache::loaderMain() {
    for (;;) {
        AsyncRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_queueLock);
            m_queueSignal.wait(lock, [this] { return m_bStopLoader || !m_queue.empty(); });
            // Stopping wins over waiting work; stopLoader frees what is left in the queue.
            if (m_bStopLoader) return;
            request = m_queue.front();
            m_queue.pop_front();
        }
        CCImage* image = new CCImage();
        if (image->initWithImageFileThreadSafe(request->path.c_str(), CCImage::kFmtUnKnown)) {
            if (request->pretreatment) request->pretreatment->DoPretreatment(*image);
            request->image = image;
        } else {
            // The request still goes to m_done with a null image, so the target hears of the
            // failure and the pending count comes out right.
            image->release();
        }
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            // Looked up under its own lock, which is released before m_doneLock is taken: the two
            // are not held together here. Waiters are woken when the queue has run dry, not after
            // each image.
            idle = m_queue.empty();
        }
        std::lock_guard<std::mutex> lock(m_doneLock);
        m_done.push_back(request);
        if (idle) m_doneSignal.notify_all();
    }
}

void CCTextureCache::addImageAsyncCallBack(float dt) {
    CC_UNUSED_PARAM(dt);
    std::deque<AsyncRequest*> ready;
    {
        std::lock_guard<std::mutex> lock(m_doneLock);
        // Taken out in one step, so selectors run without the lock: the loader can go on adding
        // results and a selector can queue new loads.
        ready.swap(m_done);
    }
    // A target's selector may purge the cache; keep it alive until the loop ends.
    retain();
    for (AsyncRequest* request : ready) deliver(request);
    // The count can drop below zero: a selector that purges the cache resets it to 0 while the
    // rest of this batch is still being delivered.
    if (m_nPending <= 0 && CCDirector::hasSharedDirector())
        CCDirector::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(CCTextureCache::addImageAsyncCallBack), this);
    // May destroy this object, so nothing may follow.
    release();
}

void CCTextureCache::deliver(AsyncRequest* request) {
    CCTexture2D* texture = nullptr;
    if (request->image) {
        // Loaded twice meanwhile: the cached texture stays the one.
        auto found = m_textures.find(request->key);
        if (found != m_textures.end()) {
            texture = found->second;
        } else if ((texture = textureFromImage(request->image, request->key)) != nullptr) {
            texture->setPixelSource(fileSource(request->path.c_str(), request->pretreatment));
        }
    }
    if (!texture) CCLog("Couldn't add image:%s in CCTextureCache", request->path.c_str());
    // Counted down before the selector runs, so the target of the last request sees a pending
    // count of 0.
    --m_nPending;
    if (request->target && request->selector) (request->target->*request->selector)(texture);
    // Comes after the selector, since the request's reference keeps the target alive during the
    // call.
    freeRequest(request);
}

void CCTextureCache::freeRequest(AsyncRequest* request) {
    CC_SAFE_RELEASE(request->image);
    CC_SAFE_RELEASE(request->target);
    CC_SAFE_RELEASE(request->pretreatment);
    delete request;
}

// Ends the loader and frees undelivered requests without calling their selectors. A second call
// finds no thread to join and empty lists, so purging and then destroying is fine.
void CCTextureCache::stopLoader() {
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Set under the lock: otherwise the loader could test the flag, miss the signal and sleep
        // on, and the join would hang.
        m_bStopLoader = true;
    }
    m_queueSignal.notify_all();
    // Waits for an image being decoded; its request ends up in m_done, which is why m_done is
    // emptied after this.
    if (m_loader.joinable()) m_loader.join();
    std::deque<AsyncRequest*> dropped;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        dropped.swap(m_queue);
    }
    {
        std::lock_guard<std::mutex> lock(m_doneLock);
        dropped.insert(dropped.end(), m_done.begin(), m_done.end());
        m_done.clear();
    }
    for (AsyncRequest* request : dropped) freeRequest(request);
    m_nPending = 0;
}

// Leaves out the request the loader has already taken. With 5 requested, 1 delivered and 1 being
// decoded, this gives 3 and getAsyncPendingCount gives 4.
int CCTextureCache::getAsyncQueuedCount() {
    std::lock_guard<std::mutex> lock(m_queueLock);
    return static_cast<int>(m_queue.size());
}

int CCTextureCache::getAsyncPendingCount() {
    return m_nPending;
}

// Waits for decoding, not delivery: textures and selectors still need the scheduled callback.
// Returns false on timeout, and true at once when nothing is pending.
bool CCTextureCache::waitForAsyncDecoded(int timeoutMs) {
    // The pending count changes on this thread only, so it holds while waiting.
    std::unique_lock<std::mutex> lock(m_doneLock);
    return m_doneSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [this] { return static_cast<int>(m_done.size()) >= m_nPending; });
}

// ---- lookup and removal ----

CCTexture2D* CCTextureCache::textureForKey(const char* key) {
    if (!key) return nullptr;
    auto found = m_textures.find(key);
    return found != m_textures.end() ? found->second : nullptr;
}

// Searches the whole map by pointer; an empty string means the texture isn't cached.
std::string CCTextureCache::keyForTexture(CCTexture2D* texture) {
    for (auto& entry : m_textures) {
        if (entry.second == texture) return entry.first;
    }
    return std::string();
}

// Textures retained elsewhere live on, but a later addImage of the same file loads a second one.
void CCTextureCache::removeAllTextures() {
    std::map<std::string, CCTexture2D*> textures;
    textures.swap(m_textures);
    for (auto& entry : textures) entry.second->release();
}

void CCTextureCache::removeUnusedTextures() {
    // Text pages are textures too: the glyphs no label shows go with them.
    if (CCGlyphAtlas::hasSharedGlyphAtlas()) CCGlyphAtlas::sharedGlyphAtlas()->removeUnusedPages();
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of 1 means that the cache is the sole holder. A texture handed out but not
        // retained by its user goes too.
        if (it->second->retainCount() == 1) {
            CCLogDebug("CCTextureCache: removing unused texture: %s", it->first.c_str());
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture) return;
    // Goes on after a match, so a texture stored under several keys loses them all.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void CCTextureCache::removeTextureForKey(const char* key) {
    if (!key) return;
    auto found = m_textures.find(key);
    if (found == m_textures.end()) return;
    CCTexture2D* texture = found->second;
    m_textures.erase(found);
    texture->release();
}

void CCTextureCache::removeTextureForKey(const char* path, CCImagePretreatment* pretreatment) {
    if (!path) return;
    removeTextureForKey(cacheKey(path, pretreatment).c_str());
}

unsigned int CCTextureCache::getTextureCount() {
    return static_cast<unsigned int>(m_textures.size());
}

void CCTextureCache::dumpCachedTextureInfo() {
    unsigned long long totalBytes = 0;
    for (auto& entry : m_textures) {
        CCTexture2D* texture = entry.second;
        const unsigned int bpp = texture->bitsPerPixelForFormat();
        // Widened before multiplying to avoid 32-bit overflow. A 1024 x 512 texture at 16 bpp
        // takes 1048576 bytes, printed as 1024 KB.
        const unsigned long long bytes =
            static_cast<unsigned long long>(texture->getPixelsWide()) * texture->getPixelsHigh() * bpp / 8;
        totalBytes += bytes;
        CCLog("\"%s\" rc=%u id=%u %u x %u @ %u bpp => %llu KB", entry.first.c_str(), texture->retainCount(),
              texture->isUploaded() ? texture->getName() : 0u, texture->getPixelsWide(),
              texture->getPixelsHigh(), bpp, bytes / 1024);
    }
    CCLog("CCTextureCache dumpDebugInfo: %u textures, for %llu KB (%.2f MB)",
          static_cast<unsigned int>(m_textures.size()), totalBytes / 1024,
          static_cast<double>(totalBytes) / (1024.0 * 1024.0));
}

}  // namespace cocos2d

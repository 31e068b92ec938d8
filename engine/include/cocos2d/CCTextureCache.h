#pragma once
// The texture cache: one texture per image path (and pretreatment). Images
// load at once (addImage) or on a loader thread (addImageAsync), whose results
// are turned into textures and handed to their targets on the main thread by
// a selector on the director's scheduler.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "cocos2d/CCImage.h"
#include "cocos2d/CCImagePretreatment.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/CCTexture2D.h"

namespace cocos2d {

class CCTextureCache : public CCObject {
public:
    CCTextureCache();
    ~CCTextureCache() override;

    static CCTextureCache* sharedTextureCache();
    // Stops the loader thread (joined), drops queued loads and every texture.
    static void purgeSharedTextureCache();

    // The texture of the image file, loaded now when it is not cached; null
    // when the file can't be read or decoded. With a pretreatment the image
    // is recoloured first and cached under path + GetHashString.
    CCTexture2D* addImage(const char* path);
    CCTexture2D* addImage(const char* path, CCImagePretreatment* pretreatment);

    // Loads on the loader thread; the selector of the target (retained until
    // then) gets the texture, or null when loading failed, on the main thread.
    // A cached texture is handed over at once. Target and selector may be null
    // (a preload).
    void addImageAsync(const char* path);
    void addImageAsync(const char* path, CCObject* target, SEL_CallFuncO selector);
    void addImageAsync(const char* path, CCImagePretreatment* pretreatment, CCObject* target,
                       SEL_CallFuncO selector);

    // Caches a texture of the image under the key (null key: not cached).
    CCTexture2D* addUIImage(CCImage* image, const char* key);

    CCTexture2D* textureForKey(const char* key);
    // The key of a cached texture ("" when it is not cached).
    std::string keyForTexture(CCTexture2D* texture);

    void removeAllTextures();
    // Drops the textures nobody else holds.
    void removeUnusedTextures();
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const char* key);
    void removeTextureForKey(const char* path, CCImagePretreatment* pretreatment);

    // Logs every texture with its size and the total.
    void dumpCachedTextureInfo();

    unsigned int getTextureCount();
    // Loads waiting for the loader thread.
    int getAsyncQueuedCount();
    // Loads asked for and not yet handed over on the main thread.
    int getAsyncPendingCount();

    // The key a path and a pretreatment are cached under.
    static std::string cacheKey(const char* path, CCImagePretreatment* pretreatment);
    static CCTexture2D::PixelSource fileSource(const char* path, CCImagePretreatment* pretreatment);

    // The scheduler selector that hands decoded images over (main thread).
    void addImageAsyncCallBack(float dt);

protected:
    struct AsyncRequest;

    void loaderMain();
    void stopLoader();
    void deliver(AsyncRequest* request);
    static void freeRequest(AsyncRequest* request);
    CCTexture2D* textureFromImage(CCImage* image, const std::string& key);

    std::map<std::string, CCTexture2D*> m_textures;  // retained

    // Loader thread state: requests wait in m_queue, decoded ones in m_done.
    std::mutex m_queueLock;
    std::condition_variable m_queueSignal;
    std::deque<AsyncRequest*> m_queue;
    std::mutex m_doneLock;
    std::deque<AsyncRequest*> m_done;
    std::thread m_loader;
    bool m_bStopLoader;  // under m_queueLock
    int m_nPending;      // main thread: asked for, not yet handed over
};

}  // namespace cocos2d

/*
 * Exercises the shared texture cache twice over: without GL, where textures hold their pixels in
 * memory, and inside an offscreen GL context, where they upload on first use. The fixture writes
 * small images into a temporary bundle, and the tests load them by path, by path plus
 * pretreatment, or as ready images under a key. Asynchronous loads are decoded on a loader thread
 * but delivered from the director's main loop, so those tests must run frames before they look at
 * results. Reference counts serve throughout as evidence of who owns a texture, target or
 * pretreatment. The GL tests restart the context and compare the pixels read back before and
 * after.
 */
#include "cocos2d/CCTextureCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCImagePretreatment.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTime.h"

using namespace cocos2d;
using namespace image_test_support;

namespace cctexturecache_test {

// Inverts the colour channels; counts its runs and the threads it ran on.
class InvertPretreatment : public CCImagePretreatment {
public:
    // The method is const, so what it records goes into mutable members. The asynchronous test
    // reads them after delivery, when the loader thread is done with this image.
    void DoPretreatment(CCImage& image) const override {
        unsigned char* p = image.getData();
        // Each step moves p on by four bytes, so getDataLen() is used as a number of pixels, not
        // bytes. The fourth byte of a pixel, its alpha, keeps its value.
        for (int i = 0; i < image.getDataLen(); ++i, p += 4)
            for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(255 - p[c]);
        ran = true;
        thread = std::this_thread::get_id();
    }
    // The string becomes the tail of the cache key: "img/red.png" with this pretreatment is stored
    // as "img/red.png#INV", apart from the plain image.
    void GetHashString(std::string& out) const override { out = "#INV"; }
    mutable bool ran = false;
    mutable std::thread::id thread;
};

// The target of asynchronous loads: records what it got and where.
class LoadRecorder : public CCObject {
public:
    // A failed load arrives as a null pointer, which the cast keeps null, so failures take a slot
    // in the list too. The textures are not retained here: the pointers are good only as long as
    // the cache or someone else holds them.
    void onLoaded(CCObject* texture) {
        textures.push_back(static_cast<CCTexture2D*>(texture));
        threads.push_back(std::this_thread::get_id());
    }
    std::vector<CCTexture2D*> textures;
    std::vector<std::thread::id> threads;
};

class CCTextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is stepped before the cache exists, so engine time in these tests moves only
        // when a test advances it.
        engine_test_support::useSteppedClock();
        bundle.write("img/red.png", solidPng(2, 2, 255, 0, 0));
        bundle.write("img/green.png", solidPng(3, 1, 0, 255, 0));
        bundle.write("img/photo.jpg", solidJpeg(8, 8, 0, 0, 255));
        // Three bytes that are no PNG at all: the file is found but decoding has to fail, unlike a
        // missing file.
        bundle.write("img/bad.png", {'b', 'a', 'd'});
        cache = CCTextureCache::sharedTextureCache();
    }
    void TearDown() override {
        // The cache goes first, while the rest of the engine is still there, and the real clock
        // comes back last.
        CCTextureCache::purgeSharedTextureCache();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }

    // Runs director frames on the stepped clock until nothing is pending
    // (the loader thread works meanwhile); false if that never happens.
    bool runFramesUntilDelivered() {
        CCDirector* director = CCDirector::sharedDirector();
        // The limit turns a lost delivery into a failed test instead of a hang. 5000 frames are
        // about 83 seconds on the stepped clock but, with the sleep below, at least 5 real seconds
        // for the loader thread.
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            CCClock::advance(1.0 / 60);
            director->mainLoop();
            // The stepped clock gives the loader thread no real time, so the loop has to sleep for
            // it.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Looks once more, because the last frame may have delivered what was pending after the
        // check at the top of the loop.
        return cache->getAsyncPendingCount() == 0;
    }

    // Declared as a member so that the files outlive the whole test, loads on the other thread
    // included.
    TempBundle bundle;
    CCTextureCache* cache = nullptr;
};

// ---- synchronous ----

TEST_F(CCTextureCacheTest, AddImageCachesOneTexturePerPath) {
    // The first call decodes the file and the second finds the entry, so both give the same
    // pointer.
    CCTexture2D* red = cache->addImage("img/red.png");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(cache->addImage("img/red.png"), red);
    EXPECT_EQ(cache->textureForKey("img/red.png"), red);
    EXPECT_EQ(cache->keyForTexture(red), "img/red.png");
    // A second addImage adds no reference for the caller. Code that wants to keep a texture after
    // the cache lets go must retain it.
    EXPECT_EQ(red->retainCount(), 1u);  // the cache's reference only
    ASSERT_NE(cache->addImage("img/photo.jpg"), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 2u);

    // A failed load returns null and leaves no entry behind, so the count below is still 2. An
    // empty and a null path are treated as failures as well.
    EXPECT_EQ(cache->addImage("img/missing.png"), nullptr);
    EXPECT_EQ(cache->addImage("img/bad.png"), nullptr);
    EXPECT_EQ(cache->addImage(""), nullptr);
    EXPECT_EQ(cache->addImage(nullptr), nullptr);
    EXPECT_EQ(cache->textureForKey(nullptr), nullptr);
    EXPECT_EQ(cache->getTextureCount(), 2u);
    cache->dumpCachedTextureInfo();
}

TEST_F(CCTextureCacheTest, TexturesKeepTheirPixelsWithoutGL) {
    CCTexture2D* green = cache->addImage("img/green.png");
    ASSERT_NE(green, nullptr);
    // With no GL context getName() has nowhere to upload to and answers 0; the same call is what
    // triggers the upload once a context exists.
    EXPECT_EQ(green->getName(), 0u);  // the none view: no GL, nothing uploaded
    EXPECT_FALSE(green->isUploaded());
    EXPECT_EQ(green->getPixelsWide(), 3u);
    EXPECT_EQ(green->getPixelsHigh(), 1u);
    EXPECT_EQ(green->getContentSize().width, 3.0f);
    EXPECT_EQ(green->getContentSizeInPixels().height, 1.0f);
    // The image is 3 pixels wide and is not padded to a power of two: in a texture 4 wide, the
    // largest S coordinate would be 3 / 4 = 0.75.
    EXPECT_EQ(green->getMaxS(), 1.0f);
    EXPECT_EQ(green->getPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
    EXPECT_TRUE(green->hasPremultipliedAlpha());
    // 3 x 1 pixels of 4 bytes each.
    ASSERT_EQ(green->getPixelsLength(), 12u);
    EXPECT_EQ(Bytes(green->getPixels(), green->getPixels() + 4), (Bytes{0, 255, 0, 255}));
    EXPECT_STREQ(green->stringForFormat(), "RGBA8888");
    ccTexParams params = {0x2600, 0x2600, 0x812F, 0x812F};
    green->setTexParameters(&params);  // kept for the upload
    EXPECT_EQ(green->getTexParameters().minFilter, 0x2600u);
    green->drawAtPoint(CCPointZero);  // no GL: nothing happens
}

// The default format is a global setting that initWithImage reads when a texture is made. The test
// goes through the formats with one decoded image and checks size and first pixel of each result.
TEST_F(CCTextureCacheTest, DefaultAlphaPixelFormatConvertsOnCreation) {
    struct Case {
        CCTexture2DPixelFormat format;
        Bytes firstPixel;  // of solid red
    };
    // Red is packed into the top bits. For 5-5-5-1 it is 11111 00000 00000 1 = 0xF801, stored low
    // byte first as 01 F8; 5-6-5 has no alpha bit and gives 0xF800. A8 keeps just the alpha, and
    // RGB888 drops it.
    const Case cases[] = {
        {kCCTexture2DPixelFormat_RGBA4444, {0x0F, 0xF0}},  // 0xF00F, little-endian
        {kCCTexture2DPixelFormat_RGB5A1, {0x01, 0xF8}},
        {kCCTexture2DPixelFormat_RGB565, {0x00, 0xF8}},
        {kCCTexture2DPixelFormat_A8, {0xFF}},
        {kCCTexture2DPixelFormat_RGB888, {255, 0, 0}},
    };
    CCImage image;
    ASSERT_TRUE(image.initWithImageFile("img/red.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CCTexture2D::setDefaultAlphaPixelFormat(c.format);
        CCTexture2D* texture = new CCTexture2D();
        ASSERT_TRUE(texture->initWithImage(&image));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        // The image has 2 x 2 = 4 pixels, so the length is 8 bytes for the 16-bit formats, 4 for
        // A8 and 12 for RGB888.
        EXPECT_EQ(texture->getPixelsLength(), 4 * c.firstPixel.size());
        EXPECT_EQ(Bytes(texture->getPixels(), texture->getPixels() + c.firstPixel.size()), c.firstPixel);
        texture->release();
    }
    // The setting outlives this test, so it has to be put back or later textures would be made in
    // the last format of the list.
    CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_Default);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888);
}

TEST_F(CCTextureCacheTest, HitTestUsesTheOpaquePixelMask) {
    // 3 x 2: row 0 = opaque, clear, faint; row 1 = clear, opaque, clear.
    const Bytes rgba = {1, 1, 1, 255, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 200, 0, 0, 0, 0};
    bundle.write("img/mask.png", encodeRgbaPng(3, 2, rgba));
    CCTexture2D* texture = cache->addImage("img/mask.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->hasHitMask());
    struct Case {
        int x, y;
        bool hit;
    };
    // A pixel counts as soon as its alpha is not zero: the faint one at (2, 0) has alpha 1 and is
    // hit. From (3, 0) on the points lie outside, one past the width, one past the height,
    // negative and far away, and must give false rather than index the mask.
    const Case cases[] = {{0, 0, true},
                          {1, 0, false},
                          {2, 0, true},
                          {0, 1, false},
                          {1, 1, true},
                          {2, 1, false},
                          {3, 0, false},
                          {0, 2, false},
                          {-1, 0, false},
                          {0, -1, false},
                          {1000000, 1000000, false}};
    for (const Case& c : cases) EXPECT_EQ(texture->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

    // A texture made from raw data has no mask: every pixel inside counts.
    const unsigned char raw[4 * 4] = {};
    // The raw bytes are all zero, so these pixels are fully transparent; (1, 1) is still hit
    // because without a mask only the bounds decide.
    CCTexture2D* plain = new CCTexture2D();
    ASSERT_TRUE(plain->initWithData(raw, kCCTexture2DPixelFormat_RGBA8888, 2, 2, CCSize(2, 2)));
    EXPECT_FALSE(plain->hasHitMask());
    EXPECT_TRUE(plain->hitTest(1, 1));
    EXPECT_FALSE(plain->hitTest(2, 1));
    // The buffer holds 16 bytes, far fewer than a 20000 pixel row needs, so the width has to be
    // refused before the data is read.
    EXPECT_FALSE(plain->initWithData(raw, kCCTexture2DPixelFormat_RGBA8888, 20000, 1, CCSize(1, 1)));
    EXPECT_FALSE(plain->initWithImage(nullptr));
    plain->release();
}

// The same file with and without a pretreatment makes two textures that live side by side and are
// found and removed separately.
TEST_F(CCTextureCacheTest, PretreatedTexturesAreKeyedByTheirHash) {
    InvertPretreatment* invert = new InvertPretreatment();
    CCTexture2D* plain = cache->addImage("img/red.png");
    CCTexture2D* inverted = cache->addImage("img/red.png", invert);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(inverted, nullptr);
    EXPECT_NE(plain, inverted);
    EXPECT_TRUE(invert->ran);
    // The key is the path followed by the pretreatment's hash string. Two pretreatments with equal
    // strings would therefore share one texture.
    EXPECT_EQ(CCTextureCache::cacheKey("img/red.png", invert), "img/red.png#INV");
    EXPECT_EQ(cache->textureForKey("img/red.png#INV"), inverted);
    EXPECT_EQ(cache->addImage("img/red.png", invert), inverted);
    EXPECT_EQ(cache->addImage("img/red.png", nullptr), plain);
    // Solid red (255, 0, 0, 255) with its colours inverted; alpha is untouched.
    EXPECT_EQ(Bytes(inverted->getPixels(), inverted->getPixels() + 4), (Bytes{0, 255, 255, 255}));

    // Removal builds the same combined key, so the plain texture stays. With a null pretreatment,
    // as below, the key is the path alone.
    cache->removeTextureForKey("img/red.png", invert);
    EXPECT_EQ(cache->textureForKey("img/red.png#INV"), nullptr);
    EXPECT_EQ(cache->textureForKey("img/red.png"), plain);
    cache->removeTextureForKey("img/red.png", nullptr);
    EXPECT_EQ(cache->getTextureCount(), 0u);
    cache->removeTextureForKey(nullptr, invert);
    invert->release();
}

TEST_F(CCTextureCacheTest, RemovalKeepsTexturesOthersHold) {
    CCTexture2D* red = cache->addImage("img/red.png");
    CCTexture2D* green = cache->addImage("img/green.png");
    ASSERT_NE(cache->addImage("img/photo.jpg"), nullptr);
    // Its count is now 2, the cache's reference and this one, which is what marks it as used.
    red->retain();  // a sprite uses it

    // Green and the photo have no holder but the cache and are freed here. The old green pointer
    // is dead from this line on, which is why it is loaded again below.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->textureForKey("img/red.png"), red);

    green = cache->addImage("img/green.png");
    cache->removeTexture(green);
    EXPECT_EQ(cache->textureForKey("img/green.png"), nullptr);
    cache->removeTexture(nullptr);

    // Removing an entry gives up the cache's reference only, so the count falls from 2 to 1 and
    // the texture lives on.
    cache->removeTextureForKey("img/red.png");
    EXPECT_EQ(red->retainCount(), 1u);  // still the sprite's
    cache->removeTextureForKey("img/none.png");
    ASSERT_NE(cache->addImage("img/green.png"), nullptr);
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
    red->release();
}

TEST_F(CCTextureCacheTest, UIImagesAreCachedUnderTheirKey) {
    CCImage* image = new CCImage();
    ASSERT_TRUE(image->initWithImageFile("img/red.png"));
    CCTexture2D* keyed = cache->addUIImage(image, "ui-red");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->addUIImage(image, "ui-red"), keyed);
    EXPECT_EQ(cache->textureForKey("ui-red"), keyed);
    // Without a key there is nothing to store it under: a new texture is returned and the count of
    // cached ones stays 1.
    CCTexture2D* loose = cache->addUIImage(image, nullptr);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    EXPECT_EQ(cache->addUIImage(nullptr, "x"), nullptr);
    image->release();
    // The texture without a key belongs to the autorelease pool, not to the cache, so the pool is
    // emptied here.
    CCPoolManager::sharedPoolManager()->pop();
}

// ---- asynchronous ----

TEST_F(CCTextureCacheTest, AsyncLoadsAreDeliveredOnTheMainLoop) {
    LoadRecorder* target = new LoadRecorder();
    // Four loads are queued before a frame runs: two good files with a target, one that is
    // missing, and one without a target.
    cache->addImageAsync("img/red.png", target, callfuncO_selector(LoadRecorder::onLoaded));
    cache->addImageAsync("img/missing.png", target, callfuncO_selector(LoadRecorder::onLoaded));
    cache->addImageAsync("img/photo.jpg", target, callfuncO_selector(LoadRecorder::onLoaded));
    cache->addImageAsync("img/green.png");  // a preload without a target
    EXPECT_EQ(cache->getAsyncPendingCount(), 4);
    // One reference is the test's own and three belong to the loads. The preload has no target, so
    // four loads do not make five.
    EXPECT_EQ(target->retainCount(), 4u);  // held once per load until it is delivered
    EXPECT_TRUE(target->textures.empty());

    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_EQ(cache->getAsyncQueuedCount(), 0);
    ASSERT_EQ(target->textures.size(), 3u);
    // The decoding happens elsewhere, but the callbacks must come on the thread that runs the main
    // loop.
    for (const std::thread::id& id : target->threads) EXPECT_EQ(id, std::this_thread::get_id());
    // The results come in the order of the requests, and the failure keeps its place between the
    // two successes.
    EXPECT_EQ(target->textures[0], cache->textureForKey("img/red.png"));
    EXPECT_EQ(target->textures[1], nullptr);  // failure is reported with no texture
    EXPECT_EQ(target->textures[2], cache->textureForKey("img/photo.jpg"));
    EXPECT_NE(cache->textureForKey("img/green.png"), nullptr);
    EXPECT_EQ(target->retainCount(), 1u);
    EXPECT_EQ(cache->getTextureCount(), 3u);

    // A cached texture is handed over at once.
    cache->addImageAsync("img/red.png", target, callfuncO_selector(LoadRecorder::onLoaded));
    // The callback has run before addImageAsync returns, so no frame is needed and nothing becomes
    // pending.
    EXPECT_EQ(target->textures.size(), 4u);
    EXPECT_EQ(cache->getAsyncPendingCount(), 0);
    target->release();
}

TEST_F(CCTextureCacheTest, AsyncPretreatmentRunsOnTheLoaderThread) {
    InvertPretreatment* invert = new InvertPretreatment();
    LoadRecorder* target = new LoadRecorder();
    cache->addImageAsync("img/red.png", invert, target, callfuncO_selector(LoadRecorder::onLoaded));
    // The waiting load holds the pretreatment, so the caller could release it straight away.
    EXPECT_EQ(invert->retainCount(), 2u);
    ASSERT_TRUE(runFramesUntilDelivered());
    EXPECT_TRUE(invert->ran);
    EXPECT_NE(invert->thread, std::this_thread::get_id());
    ASSERT_EQ(target->textures.size(), 1u);
    EXPECT_EQ(target->textures[0], cache->textureForKey("img/red.png#INV"));
    // Only the pretreated result is stored; the plain image does not enter the cache as a
    // by-product.
    EXPECT_EQ(cache->textureForKey("img/red.png"), nullptr);
    // The texture keeps it to make its pixels again for a new GL context.
    EXPECT_EQ(invert->retainCount(), 2u);
    // Destroying the texture gives back its reference to the pretreatment, which leaves the test's
    // own.
    cache->removeAllTextures();
    EXPECT_EQ(invert->retainCount(), 1u);
    invert->release();
    target->release();
}

// The second request comes before the first is delivered, so both are queued. The later delivery
// must find the first one's texture instead of making a second.
TEST_F(CCTextureCacheTest, LoadingTheSamePathTwiceKeepsOneTexture) {
    LoadRecorder* target = new LoadRecorder();
    cache->addImageAsync("img/green.png", target, callfuncO_selector(LoadRecorder::onLoaded));
    cache->addImageAsync("img/green.png", target, callfuncO_selector(LoadRecorder::onLoaded));
    ASSERT_TRUE(runFramesUntilDelivered());
    ASSERT_EQ(target->textures.size(), 2u);
    EXPECT_EQ(target->textures[0], target->textures[1]);
    EXPECT_EQ(cache->getTextureCount(), 1u);
    target->release();
}

TEST_F(CCTextureCacheTest, PurgeStopsTheLoaderAndDropsWhatIsPending) {
    LoadRecorder* target = new LoadRecorder();
    // Enough loads that the purge comes while work is still waiting; not one of them has been
    // delivered yet, as no frame has run.
    for (int i = 0; i < 20; ++i)
        cache->addImageAsync("img/photo.jpg", target, callfuncO_selector(LoadRecorder::onLoaded));
    CCTextureCache::purgeSharedTextureCache();
    // The 20 references taken by the loads are all given back without a single callback.
    EXPECT_EQ(target->retainCount(), 1u);
    // Frames after the purge deliver nothing to the old cache's targets.
    CCDirector::sharedDirector()->mainLoop();
    // Time has to move between the two frames, since the clock does not run by itself.
    CCClock::advance(0.1);
    CCDirector::sharedDirector()->mainLoop();
    EXPECT_TRUE(target->textures.empty());

    // A new cache loads again.
    cache = CCTextureCache::sharedTextureCache();
    cache->addImageAsync("img/red.png", target, callfuncO_selector(LoadRecorder::onLoaded));
    ASSERT_TRUE(runFramesUntilDelivered());
    ASSERT_EQ(target->textures.size(), 1u);
    EXPECT_NE(target->textures[0], nullptr);
    target->release();
}

// ---- with a GL context ----

// Level 0 of a texture, read back through a framebuffer (rows as uploaded).
Bytes readTexture(GLuint name, int width, int height) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    // Attaching the texture as the colour target lets glReadPixels read its texels as if they were
    // a screen.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    Bytes out;
    // If the texture cannot be attached, the result stays empty, which no caller mistakes for
    // pixels.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        out.resize(static_cast<size_t>(width) * height * 4);
        // Rows then follow each other without padding, so width * height * 4 bytes are enough
        // whatever alignment was set before.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    return out;
}

TEST(CCTextureGL, UploadsOnFirstUseAndAgainInANewContext) {
    TempBundle bundle;
    // Top row red, green; bottom row blue, white.
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    bundle.write("img/quad.png", encodeRgbaPng(2, 2, rgba));
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage("img/quad.png");
    ASSERT_NE(texture, nullptr);
    texture->retain();  // the director's purge empties the cache between the two contexts
    EXPECT_EQ(texture->getName(), 0u);

    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    // This call does the upload; the later ones return the same name without another.
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u);
    EXPECT_TRUE(texture->isUploaded());
    // GL holds the pixels now; the file makes them again when needed.
    EXPECT_EQ(texture->getPixels(), nullptr);
    // The hit mask is kept apart from the pixels, so it still answers after they were dropped.
    EXPECT_TRUE(texture->hitTest(0, 0));
    EXPECT_EQ(texture->getName(), name);
    EXPECT_EQ(readTexture(name, 2, 2), rgba);

    // The top of the image is drawn at the top of the rectangle.
    texture->setAliasTexParameters();
    GLint magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(magFilter, GL_NEAREST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    texture->drawInRect(CCRect(0, 0, 32, 32));
    ASSERT_TRUE(renderer.readPixels());
    // Each texel covers 16 x 16 points, so 8 and 24 are the texel centres. Y grows upwards, so y =
    // 24 lies in the image's top row. The last point, (40, 40), is outside the rectangle and keeps
    // the clear colour.
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(8, 24), ccc4(255, 0, 0, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(24, 24), ccc4(0, 255, 0, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(8, 8), ccc4(0, 0, 255, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(24, 8), ccc4(255, 255, 255, 255)));
    EXPECT_TRUE(renderer.colorNear(renderer.pixelAtPoint(40, 40), ccc4(0, 0, 0, 0)));

    // A new context: the old name is gone, the pixels go up again on next use
    // (read from the file again: the director's end took the bundle's root).
    renderer.stop();
    EXPECT_FALSE(texture->isUploaded());
    ASSERT_TRUE(renderer.start(64, 64, 64, 64));
    CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
    EXPECT_FALSE(texture->isUploaded());
    // The new name is not compared with the old one, because a new context may hand out the same
    // number again.
    const GLuint again = texture->getName();
    ASSERT_NE(again, 0u);
    EXPECT_EQ(readTexture(again, 2, 2), rgba);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    texture->release();  // deletes the GL texture in its context
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    renderer.stop();
}

// Whatever a texture came from, a new context shows the same pixels; only a
// texture with nothing to make its pixels again keeps a copy of them.
TEST(CCTextureGL, EachKindOfTextureComesBackInANewContext) {
    TempBundle bundle;
    bundle.write("img/quad.png", encodeRgbaPng(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}));
    InvertPretreatment* invert = new InvertPretreatment();
    // Two pixels, the second half transparent, so a changed alpha would show up as well.
    const Bytes raw = {10, 20, 30, 255, 40, 50, 60, 128};
    struct Case {
        const char* name;
        // Called before a context is started, so each texture begins without GL.
        std::function<CCTexture2D*()> make;
        bool keepsPixels;
    };
    const std::vector<Case> cases = {
        {"pretreated file", [&] { return CCTextureCache::sharedTextureCache()->addImage("img/quad.png", invert); },
         false},
        {"text",
         [] {
             CCTexture2D* t = new CCTexture2D();
             EXPECT_TRUE(t->initWithString("Ag", "", 20, CCSizeZero, kCCTextAlignmentLeft,
                                           kCCVerticalTextAlignmentTop, true));
             t->autorelease();
             return t;
         },
         false},
        {"raw pixels",
         [&] {
             CCTexture2D* t = new CCTexture2D();
             EXPECT_TRUE(t->initWithData(raw.data(), kCCTexture2DPixelFormat_RGBA8888, 2, 1, CCSize(2, 1)));
             t->autorelease();
             return t;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCTexture2D* texture = c.make();
        ASSERT_NE(texture, nullptr);
        // The makers return textures owned by the cache or the autorelease pool, and both may be
        // emptied when the renderer stops.
        texture->retain();
        const int w = static_cast<int>(texture->getPixelsWide()), h = static_cast<int>(texture->getPixelsHigh());
        render_test_support::OffscreenRenderer renderer;
        ASSERT_TRUE(renderer.start(64, 64, 64, 64));
        const Bytes first = readTexture(texture->getName(), w, h);
        // Two failed reads would both be empty and compare equal, so the first has to be ruled out
        // here.
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(texture->getPixels() != nullptr, c.keepsPixels);
        renderer.stop();
        ASSERT_TRUE(renderer.start(64, 64, 64, 64));
        CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
        // The pretreated file is read and inverted again, the text is drawn again and the raw
        // pixels come from the kept copy; each must match the first upload byte for byte.
        EXPECT_EQ(readTexture(texture->getName(), w, h), first);
        EXPECT_EQ(texture->getPixels() != nullptr, c.keepsPixels);
        // Released before the context stops, so that its GL texture can be deleted there.
        texture->release();
        renderer.stop();
    }
    invert->release();
}

}  // namespace cctexturecache_test

#pragma once
// Shared by the sprite, sprite-frame and animation tests: textures made on
// the spot and a fixture that leaves no engine singleton behind.

#include <gtest/gtest.h>

#include <vector>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "cocos2d/CCAnimationCache.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSpriteFrameCache.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "kazmath/GL/matrix.h"

namespace sprite_test_support {

// An autoreleased RGBA texture of w x h pixels of one colour. Premultiplied
// textures come from an RGBA PNG (decoding premultiplies), the others from
// raw pixels.
inline cocos2d::CCTexture2D* solidTexture(int w, int h, bool premultiplied, unsigned char r = 255,
                                          unsigned char g = 255, unsigned char b = 255,
                                          unsigned char a = 255) {
    cocos2d::CCTexture2D* texture = new cocos2d::CCTexture2D();
    if (premultiplied) {
        image_test_support::Bytes png = image_test_support::solidPng(w, h, r, g, b, a);
        cocos2d::CCImage* image = new cocos2d::CCImage();
        bool ok = image->initWithImageData(png.data(), static_cast<int>(png.size()));
        if (ok) ok = texture->initWithImage(image);
        image->release();
        EXPECT_TRUE(ok);
    } else {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, a});
        EXPECT_TRUE(texture->initWithData(pixels.data(), cocos2d::kCCTexture2DPixelFormat_RGBA8888,
                                          static_cast<unsigned>(w), static_cast<unsigned>(h),
                                          cocos2d::CCSize(static_cast<float>(w), static_cast<float>(h))));
    }
    texture->autorelease();
    return texture;
}

// Stepped clock; afterwards every cache the sprites touch is purged and the pool drained.
class SpriteFixture : public ::testing::Test {
protected:
    void SetUp() override { engine_test_support::useSteppedClock(); }
    void TearDown() override {
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        cocos2d::CCAnimationCache::purgeSharedAnimationCache();
        cocos2d::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        engine_test_support::purgeEngine();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        cocos2d::CCShaderCache::purgeSharedShaderCache();
        kmGLFreeAll();
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        engine_test_support::restoreClock();
    }
};

}  // namespace sprite_test_support

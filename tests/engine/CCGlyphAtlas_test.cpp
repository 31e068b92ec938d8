// The glyph atlas behind the labels: glyphs rendered once and texts shared,
// how each text is drawn, room taken back from what no label shows (oldest
// first), pages added when all is in use and given back when unused, and
// labels that outlive the atlas; what the purge leaves moves into less room.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCGlyphAtlas.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"

using namespace cocos2d;

namespace ccglyphatlas_test {

const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

class CCGlyphAtlasTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        CCImage::purgeFontCached();
        CCGlyphAtlas::purgeSharedGlyphAtlas();
        bundle.link("font/default.ttf", kCjkFont);
        atlas = CCGlyphAtlas::sharedGlyphAtlas();
    }
    void TearDown() override {
        for (CCLabelTTF* label : kept) label->release();
        kept.clear();
        SpriteFixture::TearDown();
        CCGlyphAtlas::purgeSharedGlyphAtlas();
        CCImage::purgeFontCached();
    }

    // A label held by the test until TearDown.
    CCLabelTTF* keep(const char* text, float size = 20, bool outline = false) {
        CCLabelTTF* label = CCLabelTTF::create(text, "default", size, CCSizeZero, kCCTextAlignmentLeft,
                                               kCCVerticalTextAlignmentTop, outline);
        EXPECT_NE(label, nullptr);
        if (label) {
            label->retain();
            kept.push_back(label);
        }
        return label;
    }
    // A label gone once the pool drains.
    static void passing(const std::string& text) {
        CCLabelTTF::create(text.c_str(), "default", 20, CCSizeZero, kCCTextAlignmentLeft,
                           kCCVerticalTextAlignmentTop, false);
        CCPoolManager::sharedPoolManager()->pop();
    }

    image_test_support::TempBundle bundle;
    CCGlyphAtlas* atlas = nullptr;
    std::vector<CCLabelTTF*> kept;
};

TEST_F(CCGlyphAtlasTest, GlyphsAreRenderedOnceAndSameTextsShareAnImage) {
    keep("abc");
    // Three glyphs and the text's image.
    EXPECT_EQ(atlas->getEntryCount(), 4u);
    EXPECT_EQ(atlas->getPlacedCount(), 4u);
    keep("cab");
    EXPECT_EQ(atlas->getEntryCount(), 5u) << "the glyphs are there: only the new text's image";
    keep("abc");
    EXPECT_EQ(atlas->getEntryCount(), 5u) << "one image for both labels of a text";
    keep("abc", 24);
    EXPECT_EQ(atlas->getEntryCount(), 9u) << "another size is other glyphs";
    keep("abc", 20, true);
    EXPECT_EQ(atlas->getEntryCount(), 10u) << "the outlined text is its own image, of the same glyphs";
    EXPECT_EQ(atlas->getEntriesInUse(), 4u) << "labels hold their images, not the glyphs";
    EXPECT_EQ(atlas->getPageCount(), 1u);
}

TEST_F(CCGlyphAtlasTest, EachTextIsDrawnTheWayItsLookAllows) {
    struct Case {
        const char* name;
        const char* text;
        float size;
        CCSize box;
        bool outline;
        CCLabelTTF::TextDrawing drawing;
        unsigned int quads;
    } const cases[] = {
        {"short text", "Walker 001", 20, CCSizeZero, false, CCLabelTTF::kTextDrawsImage, 1},
        {"short outlined text", "\xE8\xA1\x8C\xE8\x80\x85", 20, CCSizeZero, true, CCLabelTTF::kTextDrawsImage,
         1},
        {"wrapped in a small box", "one two three four", 20, CCSize(60, 0), false,
         CCLabelTTF::kTextDrawsImage, 1},
        {"only spaces", "   ", 20, CCSizeZero, false, CCLabelTTF::kTextDrawsImage, 0},
        {"a large box, glyph by glyph", "ab c\nd", 20, CCSize(400, 300), false, CCLabelTTF::kTextDrawsGlyphs,
         4},
        {"a large outlined box: its ink as an image", "ab", 20, CCSize(400, 300), true,
         CCLabelTTF::kTextDrawsImage, 1},
        {"a large outlined box with more ink than an image holds", "ab\n\n\n\n\n\n\n\n\n\n\n\ncd", 20,
         CCSize(400, 400), true, CCLabelTTF::kTextDrawsTexture, 0},
        {"a large outlined box of blanks", "  ", 20, CCSize(400, 300), true, CCLabelTTF::kTextDrawsImage, 0},
        {"a glyph larger than the atlas takes", "W", 300, CCSizeZero, false, CCLabelTTF::kTextDrawsTexture,
         0},
        {"no text", "", 20, CCSizeZero, false, CCLabelTTF::kTextDrawsNothing, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float size = c.size;
        CCLabelTTF* label = CCLabelTTF::create(c.text, "default", size, c.box, kCCTextAlignmentLeft,
                                               kCCVerticalTextAlignmentTop, c.outline);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTextDrawing(), c.drawing);
        EXPECT_EQ(label->getGlyphQuadCount(), c.quads);
        // Whatever the way, the size is the text image's.
        CCTexture2D* own = new CCTexture2D();
        if (own->initWithString(c.text, "default", size, c.box, kCCTextAlignmentLeft,
                                kCCVerticalTextAlignmentTop, c.outline)) {
            EXPECT_FLOAT_EQ(label->getContentSize().width, own->getContentSize().width);
            EXPECT_FLOAT_EQ(label->getContentSize().height, own->getContentSize().height);
        }
        own->release();
    }
}

TEST_F(CCGlyphAtlasTest, RoomOfTextsNoLabelShowsIsTakenBackOldestFirst) {
    CCLabelTTF* shown = keep("always shown");
    ASSERT_EQ(shown->getTextDrawing(), CCLabelTTF::kTextDrawsImage);
    // Far more texts than a page holds, each label gone before the next.
    char text[32];
    for (int i = 0; i < 600; ++i) {
        std::snprintf(text, sizeof text, "Passing %05d", i);
        passing(text);
    }
    EXPECT_EQ(atlas->getPageCount(), 1u) << "the room of old texts was taken again";
    EXPECT_EQ(atlas->getEntriesInUse(), 1u) << "what a label shows stays";
    // The most recent texts are still cached: showing one again places nothing.
    const unsigned long placed = atlas->getPlacedCount();
    keep("Passing 00599");
    EXPECT_EQ(atlas->getPlacedCount(), placed);
    // The oldest went first.
    keep("Passing 00000");
    EXPECT_EQ(atlas->getPlacedCount(), placed + 1);
}

TEST_F(CCGlyphAtlasTest, ATextShownAgainKeepsItsRoomOverOlderUses) {
    passing("Shown now and then");
    char text[32];
    for (int i = 0; i < 600; ++i) {
        std::snprintf(text, sizeof text, "Passing %05d", i);
        passing(text);
        if (i % 20 == 0) passing("Shown now and then");
    }
    ASSERT_EQ(atlas->getPageCount(), 1u) << "room was taken back, not added";
    const unsigned long placed = atlas->getPlacedCount();
    keep("Shown now and then");
    EXPECT_EQ(atlas->getPlacedCount(), placed) << "placed first but used lately: still cached";
    keep("Passing 00001");
    EXPECT_EQ(atlas->getPlacedCount(), placed + 1) << "placed later but not used since: evicted";
}

TEST_F(CCGlyphAtlasTest, PagesGrowAndAreAddedWhenAllIsShownAndGivenBackWhenNot) {
    char text[32];
    // More than a new page holds: the page grows.
    for (int i = 0; i < 100; ++i) {
        std::snprintf(text, sizeof text, "Kept label %04d", i);
        keep(text);
    }
    EXPECT_EQ(atlas->getPageCount(), 1u);
    // More than a grown page holds: another page.
    for (int i = 100; i < 400; ++i) {
        std::snprintf(text, sizeof text, "Kept label %04d", i);
        keep(text);
    }
    EXPECT_GE(atlas->getPageCount(), 2u);
    EXPECT_EQ(atlas->getEntriesInUse(), 400u);

    // All but one label go; the texture cache's purge of unused textures
    // takes the text pages no label shows.
    for (size_t i = 1; i < kept.size(); ++i) kept[i]->release();
    kept.resize(1);
    CCPoolManager::sharedPoolManager()->pop();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(atlas->getEntryCount(), 1u);
    EXPECT_EQ(atlas->getPageCount(), 1u);
    for (CCLabelTTF* label : kept) label->release();
    kept.clear();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(atlas->getPageCount(), 0u);
}

// Labels shown after a busy scene, their entries scattered over the pages
// it grew: the purge moves them into one new page, and they stay cached.
TEST_F(CCGlyphAtlasTest, WhatThePurgeLeavesMovesIntoAsLittleRoomAsItNeeds) {
    const size_t newPage = static_cast<size_t>(kCCGlyphPageSide) * kCCGlyphPageSide;
    char text[32];
    for (int i = 0; i < 400; ++i) {
        std::snprintf(text, sizeof text, "Busy scene %04d", i);
        keep(text);
        // Every tenth stays: the rest of the scene goes.
        if (i % 10 == 0) keep((std::string("Stays ") + text).c_str());
    }
    keep("\xE8\xA1\x8C\xE8\x80\x85", 20, true);
    CCLabelTTF* glyphs = CCLabelTTF::create("ab c\nd", "default", 20, CCSize(400, 300), kCCTextAlignmentLeft,
                                            kCCVerticalTextAlignmentTop, false);
    ASSERT_EQ(glyphs->getTextDrawing(), CCLabelTTF::kTextDrawsGlyphs);
    glyphs->retain();
    kept.push_back(glyphs);
    ASSERT_GT(atlas->getTexelCount(), 2 * newPage);

    std::vector<CCLabelTTF*> staying;
    for (CCLabelTTF* label : kept) {
        if (std::string(label->getString()).rfind("Busy", 0) == 0)
            label->release();
        else
            staying.push_back(label);
    }
    kept = staying;
    CCPoolManager::sharedPoolManager()->pop();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(atlas->getPageCount(), 1u);
    EXPECT_EQ(atlas->getTexelCount(), newPage);
    EXPECT_EQ(atlas->getEntriesInUse(), atlas->getEntryCount());

    // Still cached where they went: shown again, nothing is placed.
    const unsigned long placed = atlas->getPlacedCount();
    keep("Stays Busy scene 0390");
    keep("\xE8\xA1\x8C\xE8\x80\x85", 20, true);
    EXPECT_EQ(atlas->getPlacedCount(), placed);
    // A second purge finds nothing smaller to move to.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(atlas->getTexelCount(), newPage);
}

TEST_F(CCGlyphAtlasTest, LabelsOutliveTheAtlas) {
    CCLabelTTF* label = keep("survivor", 20, true);
    CCGlyphAtlas::purgeSharedGlyphAtlas();
    // Its image is still there to draw, and a new text makes a new atlas.
    EXPECT_EQ(label->getGlyphQuadCount(), 1u);
    label->setString("renewed");
    ASSERT_TRUE(CCGlyphAtlas::hasSharedGlyphAtlas());
    EXPECT_EQ(CCGlyphAtlas::sharedGlyphAtlas()->getEntriesInUse(), 1u);
    atlas = CCGlyphAtlas::sharedGlyphAtlas();
}

TEST(CCTexture2DRegion, UpdatesOnlyRectanglesInsideAnRgbaTexture) {
    std::vector<unsigned char> clear(8 * 4 * 4, 0);
    CCTexture2D* texture = new CCTexture2D();
    ASSERT_TRUE(texture->initWithData(clear.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 4, CCSize(8, 4)));
    const unsigned char block[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    struct Case {
        unsigned int x, y, w, h;
        bool done;
    } const cases[] = {
        {6, 2, 2, 2, true}, {7, 0, 2, 2, false}, {0, 3, 2, 2, false}, {0xFFFFFFFFu, 0, 2, 2, false}};
    for (const Case& c : cases) EXPECT_EQ(texture->updateRegion(block, c.x, c.y, c.w, c.h, 8), c.done) << c.x;
    const unsigned char* p = texture->getPixels();
    EXPECT_EQ(p[(2 * 8 + 6) * 4], 1);
    EXPECT_EQ(p[(3 * 8 + 7) * 4 + 3], 16);
    EXPECT_EQ(p[(2 * 8 + 5) * 4], 0);
    texture->release();

    CCTexture2D* a8 = new CCTexture2D();
    ASSERT_TRUE(a8->initWithData(clear.data(), kCCTexture2DPixelFormat_A8, 8, 4, CCSize(8, 4)));
    EXPECT_FALSE(a8->updateRegion(block, 0, 0, 2, 2, 8));
    a8->release();
}

}  // namespace ccglyphatlas_test

// Labels drawn from the glyph atlas look as the text's own texture does: a
// table of texts (Latin, Chinese, wrapped, several lines, aligned in a box,
// outlined, coloured, at whole and fractional positions, turned and
// mirrored) rendered both ways offscreen and compared pixel by pixel; a
// text whose glyphs fill more than a page; atlas labels drawn again in a
// new GL context and after the purge moved their entries.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "RenderTestSupport.h"
#include "SpriteTestSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGLProgram.h"
#include "cocos2d/CCGlyphAtlas.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/ccGLStateCache.h"

using namespace cocos2d;

namespace labelrender_test {

const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct LabelCase {
    const char* name;
    const char* text;
    const char* font;
    float size;
    CCSize box;
    CCTextAlignment h;
    CCVerticalTextAlignment v;
    bool outline;
    ccColor3B color;
    GLubyte opacity;
    CCPoint at;
    float rotation;
    float scale;
    bool flipX;
    CCLabelTTF::TextDrawing drawing;
};

const ccColor3B kWhite = {255, 255, 255};

const LabelCase kCases[] = {
    {"latin", "Walker 001", kLatinFont, 16, CCSizeZero, kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop,
     false, kWhite, 255, CCPoint(80, 40), 0, 1, false, CCLabelTTF::kTextDrawsImage},
    {"latin_between_pixels", "Walker 001", kLatinFont, 16, CCSizeZero, kCCTextAlignmentCenter,
     kCCVerticalTextAlignmentTop, false, kWhite, 255, CCPoint(80.37f, 40.61f), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"chinese_outlined", "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", "default", 20, CCSizeZero,
     kCCTextAlignmentCenter, kCCVerticalTextAlignmentTop, true, kWhite, 255, CCPoint(100.5f, 60.25f), 0, 1,
     false, CCLabelTTF::kTextDrawsImage},
    {"name_box_outlined", "\xE8\xA1\x8C\xE8\x80\x85 007", "default", 18, CCSize(90, 26), kCCTextAlignmentLeft,
     kCCVerticalTextAlignmentTop, true, kWhite, 255, CCPoint(70.8f, 50.3f), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"wrapped", "words that wrap at a narrow width", "default", 16, CCSize(90, 0), kCCTextAlignmentLeft,
     kCCVerticalTextAlignmentTop, false, kWhite, 255, CCPoint(80, 60), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"lines_centred", "two\nlines\nof text", "default", 18, CCSizeZero, kCCTextAlignmentCenter,
     kCCVerticalTextAlignmentTop, false, kWhite, 255, CCPoint(90.2f, 60.7f), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"right_bottom_in_box", "ab\xE4\xB8\xAD", "default", 20, CCSize(150, 80), kCCTextAlignmentRight,
     kCCVerticalTextAlignmentBottom, true, kWhite, 255, CCPoint(90, 60), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"ink_on_the_box_edge", "Wg", kLatinFont, 24, CCSize(20, 18), kCCTextAlignmentLeft,
     kCCVerticalTextAlignmentTop, false, kWhite, 255, CCPoint(60.4f, 40.45f), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"coloured_half_opaque", "Gold 1,250", kLatinFont, 18, CCSizeZero, kCCTextAlignmentCenter,
     kCCVerticalTextAlignmentTop, true, ccColor3B{255, 200, 0}, 128, CCPoint(90.5f, 40.5f), 0, 1, false,
     CCLabelTTF::kTextDrawsImage},
    {"turned_scaled_mirrored", "Rim \xE4\xB8\xAD", "default", 16, CCSizeZero, kCCTextAlignmentCenter,
     kCCVerticalTextAlignmentTop, true, ccColor3B{120, 255, 160}, 255, CCPoint(90, 60), 30, 1.5f, true,
     CCLabelTTF::kTextDrawsImage},
    {"large_box_glyphs", "A box larger\nthan an image\nentry", kLatinFont, 16, CCSize(300, 120),
     kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop, false, kWhite, 255, CCPoint(150, 60), 0, 1, false,
     CCLabelTTF::kTextDrawsGlyphs},
    {"large_box_glyphs_between_pixels", "A box larger\nthan an image\nentry", kLatinFont, 16,
     CCSize(300, 120), kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop, false, kWhite, 255,
     CCPoint(150.4f, 60.3f), 0, 1, false, CCLabelTTF::kTextDrawsGlyphs},
    {"large_box_outlined", "An outlined text\nin a large box", kLatinFont, 16, CCSize(300, 120),
     kCCTextAlignmentCenter, kCCVerticalTextAlignmentCenter, true, kWhite, 255, CCPoint(150, 60.5f), 0, 1,
     false, CCLabelTTF::kTextDrawsImage},
    {"large_box_outlined_ink_beyond_an_image",
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n18\n19\n20", kLatinFont, 16,
     CCSize(300, 400), kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop, true, kWhite, 255, CCPoint(150, 60),
     0, 1, false, CCLabelTTF::kTextDrawsTexture},
};

class LabelRenderTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
    }
    void TearDown() override {
        renderer.stop();
        SpriteFixture::TearDown();
        CCImage::purgeFontCached();
    }

    // The frame with the node on a grey-blue ground (so the rim's tint and
    // the blending show).
    std::vector<uint8_t> render(CCNode* node) {
        CCScene* scene = CCScene::create();
        scene->addChild(CCLayerColor::create(ccc4(40, 60, 90, 255)));
        scene->addChild(node);
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
        renderer.runFrames(2);
        EXPECT_TRUE(renderer.readPixels());
        return renderer.pixels();
    }

    // The largest difference of a colour channel between two frames, and
    // how many pixels differ by more than 2.
    static int difference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got,
                          size_t& differing) {
        int worst = 0;
        differing = 0;
        for (size_t i = 0; i + 3 < want.size() && i + 3 < got.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 3; ++k)
                d = std::max(d, std::abs(static_cast<int>(want[i + k]) - got[i + k]));
            worst = std::max(worst, d);
            differing += d > 2 ? 1 : 0;
        }
        return worst;
    }

    static void place(CCSprite* node, const LabelCase& c) {
        node->setColor(c.color);
        node->setOpacity(c.opacity);
        node->setPosition(c.at);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        node->setFlipX(c.flipX);
    }

    // The table's texts the atlas draws, placed, under one node (retained
    // for the caller).
    static CCNode* atlasLabels(std::vector<CCLabelTTF*>& shown) {
        CCNode* labels = CCNode::create();
        labels->retain();
        for (const LabelCase& c : kCases) {
            if (c.drawing == CCLabelTTF::kTextDrawsTexture) continue;
            CCLabelTTF* label = CCLabelTTF::create(c.text, c.font, c.size, c.box, c.h, c.v, c.outline);
            EXPECT_NE(label, nullptr) << c.name;
            if (!label) continue;
            place(label, c);
            labels->addChild(label);
            shown.push_back(label);
        }
        return labels;
    }

    image_test_support::TempBundle bundle;
    render_test_support::OffscreenRenderer renderer;
};

TEST_F(LabelRenderTest, AtlasLabelsLookAsTheTextsOwnTexture) {
    ASSERT_TRUE(renderer.start(300, 120, 300, 120));
    for (const LabelCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The text's own texture on a sprite: what labels showed before the atlas.
        CCTexture2D* own = new CCTexture2D();
        ASSERT_TRUE(own->initWithString(c.text, c.font, c.size, c.box, c.h, c.v, c.outline));
        CCSprite* reference = CCSprite::createWithTexture(own);
        own->release();
        place(reference, c);
        const std::vector<uint8_t> want = render(reference);

        CCLabelTTF* label = CCLabelTTF::create(c.text, c.font, c.size, c.box, c.h, c.v, c.outline);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTextDrawing(), c.drawing);
        place(label, c);
        const std::vector<uint8_t> got = render(label);
        renderer.saveScreenshot("LabelRender", c.name);

        ASSERT_EQ(want.size(), got.size());
        size_t differing = 0;
        const int worst = difference(want, got, differing);
        // Whole images are the same texels sampled alike; glyph by glyph,
        // where neighbouring glyphs are a pixel apart, filtering between
        // pixels mixes each with nothing rather than with the other.
        if (c.drawing == CCLabelTTF::kTextDrawsGlyphs && (c.at.x != static_cast<int>(c.at.x))) {
            EXPECT_LE(differing, 40u);
        } else {
            EXPECT_LE(worst, 2);
        }
    }
}

// Distinct glyphs of one text that a full page can't hold go on over pages,
// and the text looks as its own texture does.
TEST_F(LabelRenderTest, ATextWhoseGlyphsOverflowAPageLooksAsItsOwnTexture) {
    const CCSize box(1440, 1000);
    ASSERT_TRUE(renderer.start(1440, 1000, 1440, 1000));
    std::string text;
    const int kGlyphs = 360, kPerLine = 24;
    for (int i = 0; i < kGlyphs; ++i) {
        const unsigned int c = 0x4E00u + static_cast<unsigned int>(i);
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
        if (i % kPerLine == kPerLine - 1) text += '\n';
    }
    CCTexture2D* own = new CCTexture2D();
    ASSERT_TRUE(own->initWithString(text.c_str(), "default", 56, box, kCCTextAlignmentLeft,
                                    kCCVerticalTextAlignmentTop, false));
    CCSprite* reference = CCSprite::createWithTexture(own);
    own->release();
    reference->setPosition(CCPoint(720, 500));
    const std::vector<uint8_t> want = render(reference);

    CCLabelTTF* label = CCLabelTTF::create(text.c_str(), "default", 56, box, kCCTextAlignmentLeft,
                                           kCCVerticalTextAlignmentTop, false);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getTextDrawing(), CCLabelTTF::kTextDrawsGlyphs);
    EXPECT_GE(CCGlyphAtlas::sharedGlyphAtlas()->getPageCount(), 2u);
    label->setPosition(CCPoint(720, 500));
    const std::vector<uint8_t> got = render(label);
    renderer.saveScreenshot("LabelRender", "glyphs_over_pages");
    size_t differing = 0;
    EXPECT_LE(difference(want, got, differing), 2);
}

// A new GL context (the old one took its textures along): labels drawn from
// the atlas show the same pixels again, their pages uploaded anew from the
// texels they keep.
TEST_F(LabelRenderTest, AtlasLabelsComeBackInANewContext) {
    ASSERT_TRUE(renderer.start(300, 120, 300, 120));
    std::vector<CCLabelTTF*> shown;
    CCNode* labels = atlasLabels(shown);
    const std::vector<uint8_t> ground = render(CCNode::create());
    const std::vector<uint8_t> first = render(labels);
    renderer.saveScreenshot("LabelRender", "context_first");
    size_t shownPixels = 0;
    difference(ground, first, shownPixels);
    EXPECT_GT(shownPixels, 1000u);

    renderer.stop();
    ASSERT_TRUE(renderer.start(300, 120, 300, 120));
    CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
    // Programs are the context's too: the labels take this one's.
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    for (CCLabelTTF* label : shown) label->setShaderProgram(program);
    const std::vector<uint8_t> again = render(labels);
    renderer.saveScreenshot("LabelRender", "context_again");
    EXPECT_EQ(again, first);
    labels->release();
}

// Labels shown after a busy scene, whose entries lie beyond the room its
// texts took: the purge moves them into a new page, and they show the same
// pixels from there.
TEST_F(LabelRenderTest, AtlasLabelsMovedByThePurgeLookTheSame) {
    ASSERT_TRUE(renderer.start(300, 120, 300, 120));
    std::vector<CCLabelTTF*> busy;
    char text[32];
    for (int i = 0; i < 300; ++i) {
        std::snprintf(text, sizeof text, "Busy scene %04d", i);
        CCLabelTTF* label = CCLabelTTF::create(text, "default", 20);
        label->retain();
        busy.push_back(label);
    }
    std::vector<CCLabelTTF*> shown;
    CCNode* labels = atlasLabels(shown);
    const std::vector<uint8_t> first = render(labels);
    const size_t before = CCGlyphAtlas::sharedGlyphAtlas()->getTexelCount();

    for (CCLabelTTF* label : busy) label->release();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    labels->removeFromParentAndCleanup(false);
    EXPECT_LT(CCGlyphAtlas::sharedGlyphAtlas()->getTexelCount(), before);
    const std::vector<uint8_t> again = render(labels);
    renderer.saveScreenshot("LabelRender", "moved_by_the_purge");
    EXPECT_EQ(again, first);
    labels->release();
}

}  // namespace labelrender_test

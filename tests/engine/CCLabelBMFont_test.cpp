// Bitmap-font labels: the .fnt parser (bounds, malformed lines), the cache,
// character placement, kerning, line breaking, alignment, colour, and one
// offscreen frame with a TrueType and a bitmap-font label.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"

using namespace cocos2d;

namespace cclabelbmfont_test {

// lineHeight 20. 'A' 10x12 at (0,0), xoffset 1, yoffset 2, advance 12;
// 'B' 8x12 at (10,0), advance 10; ' ' advance 6; U+4E2D 16x16 at (20,0),
// advance 18; kerning A->B -2. The page is 64x32, glyph cells opaque white.
const char* const kFnt =
    "info face=\"Test Font\" size=16 bold=0 padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\r\n"
    "page id=0 file=\"page.png\"\r\n"
    "chars count=4\r\n"
    "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\r\n"
    "char id=66 x=10 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\r\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\r\n"
    "char id=20013 x=20 y=0 width=16 height=16 xoffset=0 yoffset=0 xadvance=18 page=0 chnl=15\r\n"
    "kernings count=1\r\n"
    "kerning first=65 second=66 amount=-2\r\n";

// Draws the texture page that kFnt describes. Everything outside the glyph cells stays
// transparent, so a pixel sampled beside a character shows the background.
image_test_support::Bytes pagePng() {
    const int w = 64, h = 32;
    image_test_support::Bytes rgba(static_cast<size_t>(w) * h * 4, 0);
    // Sets all four channels to 255, which makes the cell opaque white and the same with or
    // without premultiplied alpha.
    auto fill = [&](int x0, int y0, int cw, int ch) {
        for (int y = y0; y < y0 + ch; ++y)
            for (int x = x0; x < x0 + cw; ++x)
                for (int k = 0; k < 4; ++k) rgba[(static_cast<size_t>(y) * w + x) * 4 + k] = 255;
    };
    // These rectangles repeat the x, y, width and height of 'A', 'B' and U+4E2D in kFnt and must
    // be changed along with it. The space has no size and so no cell.
    fill(0, 0, 10, 12);
    fill(10, 0, 8, 12);
    fill(20, 0, 16, 16);
    return image_test_support::encodeRgbaPng(w, h, rgba);
}

// Leaves out the terminating NUL, so the file holds just the text.
image_test_support::Bytes textBytes(const char* s) {
    return image_test_support::Bytes(s, s + std::strlen(s));
}

// Position and size of one character sprite in the label's own space, before the label's scale.
struct CharBox {
    float x, y;  // centre
    float w, h;
};

// Visible character sprites, in tag order.
std::vector<CharBox> visibleChars(CCLabelBMFont* label) {
    std::vector<CharBox> out;
    // Stops at the first tag that is missing or hidden. This works because character tags run from
    // 0 without gaps and leftovers of a longer text are hidden at the end, so a gap would show up
    // as too few characters.
    for (int tag = 0;; ++tag) {
        CCSprite* s = static_cast<CCSprite*>(label->getChildByTag(tag));
        if (!s || !s->isVisible()) break;
        out.push_back({s->getPosition().x, s->getPosition().y, s->getContentSize().width,
                       s->getContentSize().height});
    }
    return out;
}

// Writes the font and its page into a fresh bundle for each test and clears the engine's shared
// caches afterwards, so that no test sees a font or texture loaded by another.
class CCLabelBMFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        bundle.write("fonts/test.fnt", textBytes(kFnt));
        bundle.write("fonts/page.png", pagePng());
    }
    // The autorelease pool goes first, which drops the labels made by create() before the font and
    // texture caches they draw on are purged.
    void TearDown() override {
        CCPoolManager::sharedPoolManager()->pop();
        CCLabelBMFont::purgeCachedData();
        CCTextureCache::purgeSharedTextureCache();
    }
    image_test_support::TempBundle bundle;
};

// ---- parser ----

TEST_F(CCLabelBMFontTest, ParsesTheTextFormat) {
    CCBMFontConfiguration* config = FNTConfigLoadFile("fonts/test.fnt");
    ASSERT_NE(config, nullptr);
    // The same pointer proves that the second load didn't parse the file again.
    EXPECT_EQ(FNTConfigLoadFile("fonts/test.fnt"), config);  // cached
    // The font names only page.png; the directory of the .fnt file is put in front.
    EXPECT_STREQ(config->getAtlasName(), "fonts/page.png");
    EXPECT_EQ(config->getFace(), "Test Font");
    EXPECT_EQ(config->getCommonHeight(), 20);
    EXPECT_EQ(config->getBase(), 16);
    EXPECT_EQ(config->getScaleW(), 64);
    EXPECT_EQ(config->getScaleH(), 32);
    EXPECT_EQ(config->getPages(), 1);
    // The padding list 1,2,3,4 is read with left first and bottom last.
    EXPECT_EQ(config->getPadding().left, 1);
    EXPECT_EQ(config->getPadding().bottom, 4);
    EXPECT_EQ(config->getCharCount(), 4u);
    EXPECT_EQ(config->getCharacterSet()->count(20013), 1u);
    const ccBMFontDef* a = config->fontDefForChar('A');
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->rect.size.width, 10);
    EXPECT_EQ(a->xOffset, 1);
    EXPECT_EQ(a->yOffset, 2);
    EXPECT_EQ(a->xAdvance, 12);
    EXPECT_EQ(config->fontDefForChar('Z'), nullptr);
    EXPECT_EQ(config->kerningAmount('A', 'B'), -2);
    // Kerning belongs to an ordered pair, so the reversed pair has none.
    EXPECT_EQ(config->kerningAmount('B', 'A'), 0);

    // The test holds no reference of its own to config, so it must not be used once the cache is
    // dropped.
    FNTConfigRemoveCache();
    EXPECT_EQ(FNTConfigLoadFile("missing.fnt"), nullptr);
}

TEST_F(CCLabelBMFontTest, MalformedAndOutOfRangeLinesAreSkipped) {
    struct LineCase {
        const char* line;
        bool kept;
    };
    // The kept rows show that page may be left out and offsets may be negative. Among the refused
    // ones, 1114112 is 0x110000, one past the last Unicode code point, id 73 lacks xadvance, id 74
    // has trailing text after a number, and the x of id 77 doesn't fit in 64 bits.
    const LineCase cases[] = {
        {"char id=70 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5", true},
        {"char id=71 x=0 y=0 width=4 height=4 xoffset=-3 yoffset=-1 xadvance=5 page=0", true},
        {"char id=-1 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5", false},
        {"char id=1114112 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5", false},
        {"char id=72 x=0 y=0 width=99999 height=4 xoffset=0 yoffset=0 xadvance=5", false},
        {"char id=73 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0", false},
        {"char id=74 x=0 y=0 width=4x height=4 xoffset=0 yoffset=0 xadvance=5", false},
        {"char id=75 x=0 y=0 width= height=4 xoffset=0 yoffset=0 xadvance=5", false},
        {"char id=76 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=1", false},
        {"char id=77 x=99999999999999999999 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5", false},
        {"char", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The valid page line lets the parse as a whole succeed, so the character count alone
        // tells whether the tested line was kept.
        const std::string text = std::string("page id=0 file=\"p.png\"\n") + c.line + "\n";
        CCBMFontConfiguration* config = new CCBMFontConfiguration();
        ASSERT_TRUE(config->initWithData(text.data(), text.size(), "dir/x.fnt"));
        EXPECT_STREQ(config->getAtlasName(), "dir/p.png");
        EXPECT_EQ(config->getCharCount(), c.kept ? 1u : 0u);
        // Made with new and not autoreleased, so each configuration is released by hand.
        config->release();
    }

    // Only the last of the three kernings counts: the first amount is out of range and the second
    // is missing. The huge chars count must do no harm, and the bad lineHeight and base leave both
    // values at 0.
    const char* kerns = "page id=0 file=p.png\nkerning first=1 second=2 amount=999999\n"
                        "kerning first=1 second=3\nkerning first=1 second=4 amount=3\n"
                        "chars count=4000000000\ncommon lineHeight=-5 base=99999\n";
    CCBMFontConfiguration* config = new CCBMFontConfiguration();
    ASSERT_TRUE(config->initWithData(kerns, std::strlen(kerns), "k.fnt"));
    EXPECT_EQ(config->getKerningCount(), 1u);
    EXPECT_EQ(config->kerningAmount(1, 4), 3);
    EXPECT_EQ(config->getCommonHeight(), 0);
    EXPECT_EQ(config->getBase(), 0);
    // The file value works without quotes, and a .fnt name without a directory adds no prefix.
    EXPECT_STREQ(config->getAtlasName(), "p.png");
    // Without a page 0 there is nothing to draw with.
    const char* noPage = "page id=1 file=p.png\ncommon lineHeight=10\n";
    EXPECT_FALSE(config->initWithData(noPage, std::strlen(noPage), "k.fnt"));
    EXPECT_FALSE(config->initWithData(nullptr, 5, "k.fnt"));
    config->release();
}

// ---- layout ----

TEST_F(CCLabelBMFontTest, PlacesCharactersWithOffsetsAndKerning) {
    CCLabelBMFont* label = CCLabelBMFont::create("AB", "fonts/test.fnt");
    ASSERT_NE(label, nullptr);
    std::vector<CharBox> chars = visibleChars(label);
    ASSERT_EQ(chars.size(), 2u);
    // A: x 0 + xoffset 1 + width/2; y line top 20 - yoffset 2 - height/2.
    EXPECT_FLOAT_EQ(chars[0].x, 6);
    EXPECT_FLOAT_EQ(chars[0].y, 12);
    EXPECT_FLOAT_EQ(chars[0].w, 10);
    // B: after A's advance 12 and the kerning -2.
    EXPECT_FLOAT_EQ(chars[1].x, 14);
    EXPECT_FLOAT_EQ(chars[1].y, 12);
    // The width is the sum of advances and kerning, 12 - 2 + 10 = 20, not the right edge of the
    // last glyph.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 20);
    EXPECT_FLOAT_EQ(label->getAnchorPoint().x, 0.5f);

    // Character rects come from the page, shifted by the image offset.
    CCSprite* a = static_cast<CCSprite*>(label->getChildByTag(0));
    EXPECT_FLOAT_EQ(a->getTextureRect().origin.x, 0);
    CCLabelBMFont* shifted =
        CCLabelBMFont::create("A", "fonts/test.fnt", kCCLabelAutomaticWidth, kCCTextAlignmentLeft, CCPoint(3, 1));
    ASSERT_NE(shifted, nullptr);
    CCSprite* sa = static_cast<CCSprite*>(shifted->getChildByTag(0));
    // The glyph's own origin on the page is (0, 0), so the rect starts exactly at the offset (3,
    // 1).
    EXPECT_FLOAT_EQ(sa->getTextureRect().origin.x, 3);
    EXPECT_FLOAT_EQ(sa->getTextureRect().origin.y, 1);
}

TEST_F(CCLabelBMFontTest, MissingCharactersAndInvalidUtf8AreSkipped) {
    // After 'A' come U+4E2D, an 'x' that the font lacks, FF, which is never valid in UTF-8, and
    // C3, a lead byte without its continuation. The literal is split before "B" because B is a hex
    // digit and would otherwise become part of the escape.
    CCLabelBMFont* label = CCLabelBMFont::create("A\xE4\xB8\xAD" "x\xFF\xC3" "B", "fonts/test.fnt");
    ASSERT_NE(label, nullptr);
    // 'B' must survive although it directly follows the cut-off sequence, so the decoder may not
    // swallow it.
    const std::vector<unsigned int> want = {'A', 20013, 'B'};
    EXPECT_EQ(label->getLaidOutText(), want);
    std::vector<CharBox> chars = visibleChars(label);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_FLOAT_EQ(chars[1].x, 12 + 8);  // the Chinese character after A's advance
    EXPECT_FLOAT_EQ(chars[1].w, 16);
    // Skipped characters add no advance. The A-B kerning doesn't apply either, as the two are not
    // neighbours in the text that is laid out.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 12 + 18 + 10);

    // A shorter text hides the characters left over.
    label->setString("B");
    EXPECT_EQ(visibleChars(label).size(), 1u);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 10);
    label->setString("");
    EXPECT_EQ(visibleChars(label).size(), 0u);
    // An empty text has no line at all, so the height is 0 and not one line height of 20.
    EXPECT_FLOAT_EQ(label->getContentSize().height, 0);
}

TEST_F(CCLabelBMFontTest, LineBreaks) {
    struct BreakCase {
        const char* text;
        float width;
        bool withoutSpace;
        float scale;
        const char* laidOut;
    };
    // "AB" advances 12 - 2 + 10 = 20, so it fits in 25, but a further 'A' does not. Breaking at a
    // space replaces the space, while breaking without regard to spaces keeps it, which gives "A
    // \nAB\nAB". At scale 2 the width 25 leaves 12.5 in label units, enough for 'A' alone. At
    // width 5 not even one character fits, yet each line still takes one.
    const BreakCase cases[] = {
        {"AB AB", -1, false, 1, "AB AB"},
        {"AB AB", 25, false, 1, "AB\nAB"},
        {"ABAB", 25, false, 1, "AB\nAB"},
        {"ABAB", 25, true, 1, "AB\nAB"},
        {"A ABAB", 25, false, 1, "A\nAB\nAB"},
        {"A ABAB", 25, true, 1, "A \nAB\nAB"},
        {"AB\nA", 100, false, 1, "AB\nA"},
        {"AB", 25, false, 2, "A\nB"},  // the width is in the parent's space
        {"AAAA", 5, false, 1, "A\nA\nA\nA"},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.text);
        CCLabelBMFont* label = CCLabelBMFont::create(c.text, "fonts/test.fnt", c.width);
        ASSERT_NE(label, nullptr);
        // Both setters run after create() has already laid the text out, so each must trigger a
        // new layout for the check below to hold.
        label->setLineBreakWithoutSpace(c.withoutSpace);
        label->setScale(c.scale);
        std::string got;
        // Narrowing to char loses nothing here because the texts in the table are plain ASCII.
        for (unsigned int cp : label->getLaidOutText()) got += static_cast<char>(cp);
        EXPECT_EQ(got, c.laidOut);
        const int lines = 1 + static_cast<int>(std::count(got.begin(), got.end(), '\n'));
        EXPECT_FLOAT_EQ(label->getContentSize().height, 20.0f * lines);
    }
}

TEST_F(CCLabelBMFontTest, AlignmentShiftsShorterLines) {
    struct AlignCase {
        CCTextAlignment alignment;
        float secondLineX;  // centre of the A on the second line
    };
    // The first line is 20 wide and the second 12, which leaves 8 to share out. Centred text moves
    // by half of it, 6 + 4 = 10, and right-aligned text by all of it, 6 + 8 = 14.
    const AlignCase cases[] = {
        {kCCTextAlignmentLeft, 6},
        {kCCTextAlignmentCenter, 10},
        {kCCTextAlignmentRight, 14},
    };
    // One label serves all rows, so setAlignment() has to move the existing characters each time.
    CCLabelBMFont* label = CCLabelBMFont::create("AB\nA", "fonts/test.fnt");
    ASSERT_NE(label, nullptr);
    for (const AlignCase& c : cases) {
        label->setAlignment(c.alignment);
        EXPECT_EQ(label->getAlignment(), c.alignment);
        std::vector<CharBox> chars = visibleChars(label);
        // The line break has no sprite and takes up no tag, so the 'A' of the second line is at
        // index 2.
        ASSERT_EQ(chars.size(), 3u);
        EXPECT_FLOAT_EQ(chars[0].x, 6);   // the widest line never moves
        EXPECT_FLOAT_EQ(chars[0].y, 32);  // first line above the second
        EXPECT_FLOAT_EQ(chars[2].x, c.secondLineX);
        EXPECT_FLOAT_EQ(chars[2].y, 12);
        EXPECT_FLOAT_EQ(label->getContentSize().width, 20);
        EXPECT_FLOAT_EQ(label->getContentSize().height, 40);
    }
}

TEST_F(CCLabelBMFontTest, ColourAndOpacityReachEveryCharacter) {
    CCLabelBMFont* label = CCLabelBMFont::create("ABA", "fonts/test.fnt");
    ASSERT_NE(label, nullptr);
    const ccColor3B red = {255, 0, 0};
    label->setColor(red);
    label->setOpacity(128);
    label->setString("ABAB");  // a new character takes them too
    EXPECT_EQ(label->getOpacity(), 128);
    EXPECT_EQ(label->getColor().r, 255);
    CCObject* obj = nullptr;
    int count = 0;
    // Walks the children themselves and not visibleChars(), because colour and opacity must reach
    // each sprite, including the fourth one created by the longer text.
    CCARRAY_FOREACH(label->getChildren(), obj) {
        CCSprite* s = static_cast<CCSprite*>(obj);
        EXPECT_EQ(s->getColor().r, 255);
        EXPECT_EQ(s->getColor().g, 0);
        EXPECT_EQ(s->getOpacity(), 128);
        ++count;
    }
    EXPECT_EQ(count, 4);
}

TEST_F(CCLabelBMFontTest, UnloadableFontsFail) {
    EXPECT_EQ(CCLabelBMFont::create("A", "nope.fnt"), nullptr);
    bundle.write("fonts/nopage.fnt", textBytes("page id=0 file=\"absent.png\"\n"));
    // The .fnt file itself parses; it is the missing page image that makes create() fail.
    EXPECT_EQ(CCLabelBMFont::create("A", "fonts/nopage.fnt"), nullptr);
    CCLabelBMFont* empty = CCLabelBMFont::create();
    ASSERT_NE(empty, nullptr);
    empty->setString("AB");  // no font: nothing drawn, no fault
    EXPECT_EQ(empty->getChildrenCount(), 0u);
    // The string is kept even though nothing could be laid out without a font.
    EXPECT_STREQ(empty->getString(), "AB");
}

// ---- one rendered frame ----

TEST_F(CCLabelBMFontTest, RendersTrueTypeAndBitmapLabels) {
    // Puts a system font into the bundle under the path of the default font, and the cached fonts
    // are purged next so that one loaded earlier isn't used in its place.
    bundle.link("font/default.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    CCImage::purgeFontCached();
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(320, 240, 320, 240)) << "no offscreen GL ES 2.0 context";
    CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());  // the engine purge reset it
    const ccColor4B background = ccc4(0, 0, 64, 255);
    {
        CCScene* scene = CCScene::create();
        scene->addChild(CCLayerColor::create(background));
        // The escapes are two Chinese characters in UTF-8, followed by a space and "Text". This
        // puts Chinese glyphs in the left part of the label and ASCII in the right, which the
        // pixel count below depends on.
        CCLabelTTF* ttf = CCLabelTTF::create("\xE4\xB8\xAD\xE6\x96\x87 Text", "default", 32);
        ASSERT_NE(ttf, nullptr);
        ttf->setPosition(CCPoint(160, 180));
        scene->addChild(ttf);
        CCLabelBMFont* bm = CCLabelBMFont::create("AB\xE4\xB8\xAD", "fonts/test.fnt");
        ASSERT_NE(bm, nullptr);
        bm->setScale(2);
        bm->setPosition(CCPoint(160, 60));
        scene->addChild(bm);

        CCDirector::sharedDirector()->runWithScene(scene);
        // The frames have to be drawn before readPixels(), since pixelAtPoint() is used on what
        // was read back.
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("CCLabelBMFont", "ttf_and_bitmap_labels"));

        // All three channels must exceed 200. The background has red and green at 0 and blue at
        // 64, so it can't pass, and neither can a faint glyph edge.
        auto bright = [&](float x, float y) {
            const ccColor4B p = renderer.pixelAtPoint(x, y);
            return p.r > 200 && p.g > 200 && p.b > 200;
        };
        // Bitmap font: content 40 x 20 at scale 2 around (160, 60), so its
        // origin is (120, 40). A's box: x 2..22, y (20 - 2 - 12) * 2 = 12..36.
        EXPECT_TRUE(bright(120 + 12, 40 + 24));
        // B's box: x 20..36; the Chinese character's: x 44..76, y 8..40.
        EXPECT_TRUE(bright(120 + 28, 40 + 24));
        EXPECT_TRUE(bright(120 + 60, 40 + 24));
        // Between A and the bottom edge, and outside the label: background.
        EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(125, 42), background, 3));
        // This point is 60 units left of the label's centre, beyond half its scaled width.
        EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(renderer.pixelAtPoint(100, 60), background, 3));

        // TrueType: glyph pixels in the left (Chinese) and right (ASCII) halves.
        const CCRect box = ttf->boundingBox();
        ASSERT_GT(box.size.width, 80);
        // Samples the label's box one unit at a time and counts bright points on either side of
        // the middle.
        int left = 0, right = 0;
        for (float y = box.getMinY(); y < box.getMaxY(); y += 1)
            for (float x = box.getMinX(); x < box.getMaxX(); x += 1)
                if (bright(x, y)) (x < box.getMidX() ? left : right)++;
        EXPECT_GT(left, 30);
        EXPECT_GT(right, 30);
        // Real glyphs leave much of the box empty. Bright points over half of it or more would
        // mean a filled block, not text.
        EXPECT_LT(left + right, static_cast<int>(box.size.width * box.size.height / 2));
    }
    // The scene and label pointers live in the block above, so none of them can be used after the
    // renderer has stopped.
    renderer.stop();
    // Drops the font loaded through the bundle's link, so later tests don't get it from the cache.
    CCImage::purgeFontCached();
}

}  // namespace cclabelbmfont_test

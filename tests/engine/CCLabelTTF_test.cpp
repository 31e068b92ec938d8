// Text labels: sizes against the FreeType measures, dimensions and wrapping,
// alignment, outline, and rebuilding only on a real change.

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <string>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCTexture2D.h"

using namespace cocos2d;

namespace cclabelttf_test {

// SetUp links this face into the test bundle as font/default.ttf, so the name "default" used by
// the tests leads here. The Chinese cases need a face that has those characters.
const char* const kLabelCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Leftmost and rightmost columns with ink in a texture's pixels; -1 when blank.
void inkColumns(CCTexture2D* tex, int& left, int& right) {
    // Set before the null check, so a texture without pixels gives the same -1 as a blank one.
    left = right = -1;
    const unsigned char* p = tex->getPixels();
    const int w = static_cast<int>(tex->getPixelsWide());
    const int h = static_cast<int>(tex->getPixelsHigh());
    if (!p) return;
    // Pixels are four bytes each and the last one, alpha, counts as ink. At width 200, pixel (5,
    // 2) is read at byte (2 * 200 + 5) * 4 + 3 = 1623. The size_t cast keeps the product out of
    // int range trouble.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p[(static_cast<size_t>(y) * w + x) * 4 + 3]) {
                // The -1 start is below every column, so left needs its own first-hit test; right
                // does not, since any x is greater than -1.
                if (left < 0 || x < left) left = x;
                if (x > right) right = x;
            }
}

// First and last rows with ink; -1 when blank.
void inkRows(CCTexture2D* tex, int& top, int& bottom) {
    top = bottom = -1;
    const unsigned char* p = tex->getPixels();
    const int w = static_cast<int>(tex->getPixelsWide());
    const int h = static_cast<int>(tex->getPixelsHigh());
    if (!p) return;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (p[(static_cast<size_t>(y) * w + x) * 4 + 3]) {
                // Rows are scanned from 0 upwards, so the first hit fixes top and the last hit is
                // left in bottom.
                if (top < 0) top = y;
                bottom = y;
            }
}

class CCLabelTTFTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dropped before the link and again after each test, so that no test draws with a face
        // cached under another test's bundle.
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kLabelCjkFont);
    }
    void TearDown() override {
        // Labels made by create() are autoreleased and no test releases them; the pop gives them
        // up before the font cache is emptied.
        CCPoolManager::sharedPoolManager()->pop();
        CCImage::purgeFontCached();
    }
    // As a member it outlives TearDown, so the linked font is still there when the cache is
    // purged.
    image_test_support::TempBundle bundle;
};

struct MeasureCase {
    const char* text;
    int fontSize;
    int maxWidth;  // 0: no dimensions
};

// The rows cover ASCII, Chinese, a mix, a hard line break, and wrapping by width both with spaces
// and without. Chinese is spelled in UTF-8, three bytes a character, so the last row holds six
// characters to break inside 50.
const MeasureCase kMeasureCases[] = {
    {"Hello", 20, 0},
    {"A longer line of ASCII text", 16, 0},
    {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C", 24, 0},  // 你好世界
    {"Mixed \xE4\xB8\xAD\xE6\x96\x87 text", 18, 0},               // 中文
    {"two\nlines", 20, 0},
    {"words that wrap at a narrow width", 20, 90},
    {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xBD\xA0\xE5\xA5\xBD", 20, 50},
};

// Measures each text directly and through a label with the same width and size; the two must
// agree. The zero height in the label's dimensions leaves the height to the text.
TEST_F(CCLabelTTFTest, ContentSizeIsTheMeasuredText) {
    for (const MeasureCase& c : kMeasureCases) {
        SCOPED_TRACE(c.text);
        int w = 0, h = 0;
        ASSERT_TRUE(CCImage::getTextDrawSize(w, h, c.text, c.maxWidth, "default", c.fontSize));
        CCLabelTTF* label =
            CCLabelTTF::create(c.text, "default", static_cast<float>(c.fontSize),
                               CCSizeMake(static_cast<float>(c.maxWidth), 0), kCCTextAlignmentLeft);
        ASSERT_NE(label, nullptr);
        // With a width limit the box is the content width, however short the lines turn out: the
        // 90 row expects 90, while "Hello" expects its measured width.
        const float expectW = c.maxWidth ? static_cast<float>(c.maxWidth) : static_cast<float>(w);
        EXPECT_FLOAT_EQ(label->getContentSize().width, expectW);
        EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(h));
        ASSERT_NE(label->getTexture(), nullptr);
        // The texture is as wide as the content, with no rounding up: 90 stays 90. expectW holds a
        // whole number, so the cast loses nothing.
        EXPECT_EQ(label->getTexture()->getPixelsWide(), static_cast<unsigned>(expectW));
        EXPECT_STREQ(label->getString(), c.text);
    }
}

// Sizes from layouts may be anything: NaN and huge sizes convert without
// undefined behaviour, and a giant text box makes no texture.
TEST_F(CCLabelTTFTest, AbsurdSizesConvertSafely) {
    // Casting NaN, or a float beyond the range of int, straight to int is undefined in C++, so
    // these values reach the conversions inside initWithString.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fontSize;
        CCSize dimensions;
        // Whether initWithString should succeed. NaN still makes a texture, but a width of 1e30
        // fails even with a height of only 10.
        bool made;
    } cases[] = {
        {nan, CCSizeMake(0, 0), true},
        {20.0f, CCSizeMake(nan, nan), true},
        {20.0f, CCSizeMake(1e30f, 1e30f), false},
        {20.0f, CCSizeMake(1e30f, 10.0f), false},
    };
    for (const Case& c : cases) {
        // Made with new so that the test owns it and can release it in every round, including
        // those where the init fails.
        CCTexture2D* texture = new CCTexture2D();
        EXPECT_EQ(c.made, texture->initWithString("text", "default", c.fontSize, c.dimensions,
                                                  kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop, false));
        texture->release();
    }
}

TEST_F(CCLabelTTFTest, FixedDimensionsAreTheContentSize) {
    CCLabelTTF* label = CCLabelTTF::create("Hi", "default", 20, CCSizeMake(120, 50), kCCTextAlignmentCenter,
                                           kCCVerticalTextAlignmentCenter);
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->getContentSize().width, 120);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 50);

    // A narrower width wraps a long text onto more lines.
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const char* text = "one two three four five six";
    CCImage::getTextDrawSize(w1, h1, text, 0, "default", 20);
    CCImage::getTextDrawSize(w2, h2, text, 80, "default", 20);
    // If the text did not wrap at 80, the height checks below could not tell a wrapped label from
    // a single line.
    ASSERT_GT(h2, h1);
    label->setString(text);
    // A fixed width with zero height: the text wraps at 80 and the height follows the lines,
    // giving h2.
    label->setDimensions(CCSizeMake(80, 0));
    EXPECT_FLOAT_EQ(label->getContentSize().width, 80);
    EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(h2));
    // Zero in both directions lifts the limits, so the label returns to its natural w1 by h1.
    label->setDimensions(CCSizeZero);
    EXPECT_FLOAT_EQ(label->getContentSize().width, static_cast<float>(w1));
    EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(h1));
}

// Looks for ink in a 200 x 80 box. The bounds are loose on purpose, so they hold without knowing
// the exact glyph shapes.
TEST_F(CCLabelTTFTest, AlignmentMovesTheInk) {
    CCLabelTTF* label = CCLabelTTF::create("ab", "default", 20, CCSizeMake(200, 80), kCCTextAlignmentLeft,
                                           kCCVerticalTextAlignmentTop);
    ASSERT_NE(label, nullptr);
    int left = 0, right = 0, top = 0, bottom = 0;
    inkColumns(label->getTexture(), left, right);
    // A blank texture reports -1, which would pass the "less than 10" check, so it is ruled out
    // first.
    ASSERT_GE(left, 0);
    EXPECT_LT(left, 10);
    inkRows(label->getTexture(), top, bottom);
    EXPECT_LT(top, 30);

    label->setHorizontalAlignment(kCCTextAlignmentRight);
    EXPECT_EQ(label->getHorizontalAlignment(), kCCTextAlignmentRight);
    // The texture is fetched again after each change, because a rebuild may replace the object.
    inkColumns(label->getTexture(), left, right);
    EXPECT_GT(right, 185);
    label->setHorizontalAlignment(kCCTextAlignmentCenter);
    inkColumns(label->getTexture(), left, right);
    // The limits 70 and 130 lie evenly around the middle column, 100, so text stuck to either side
    // fails one of them.
    EXPECT_GT(left, 70);
    EXPECT_LT(right, 130);

    label->setVerticalAlignment(kCCVerticalTextAlignmentBottom);
    EXPECT_EQ(label->getVerticalAlignment(), kCCVerticalTextAlignmentBottom);
    inkRows(label->getTexture(), top, bottom);
    // Row 0 is the top of the box, so bottom-aligned ink ends among the last of its 80 rows.
    EXPECT_GT(bottom, 65);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 80);
}

TEST_F(CCLabelTTFTest, RebuildsOnlyOnARealChange) {
    CCLabelTTF* label = CCLabelTTF::create("same", "default", 20);
    ASSERT_NE(label, nullptr);
    // Later checks compare with this count, so it does not matter how many builds creation itself
    // took.
    const unsigned built = label->getTextureUpdateCount();
    CCTexture2D* tex = label->getTexture();

    // Each setter in this block is given the value the label already has; one needless rebuild
    // would raise the count.
    label->setString("same");
    label->setFontSize(20);
    label->setFontName("default");
    label->setDimensions(CCSizeZero);
    label->setHorizontalAlignment(label->getHorizontalAlignment());
    label->setVerticalAlignment(label->getVerticalAlignment());
    label->setOutline(false);
    EXPECT_EQ(label->getTextureUpdateCount(), built);
    EXPECT_EQ(label->getTexture(), tex);

    label->setString("other");
    EXPECT_EQ(label->getTextureUpdateCount(), built + 1);
    const float smallW = label->getContentSize().width;
    label->setFontSize(40);
    EXPECT_EQ(label->getTextureUpdateCount(), built + 2);
    EXPECT_FLOAT_EQ(label->getFontSize(), 40);
    // Doubling the font size should about double the width; 1.5 leaves room for rounding in the
    // glyph measures.
    EXPECT_GT(label->getContentSize().width, smallW * 1.5f);
    label->setFontName("other");  // falls back to the default font
    EXPECT_STREQ(label->getFontName(), "other");
    // A new name counts as a change even when the same fallback font ends up drawing the text.
    EXPECT_EQ(label->getTextureUpdateCount(), built + 3);
}

TEST_F(CCLabelTTFTest, OutlineTintsTheBackground) {
    CCLabelTTF* plain = CCLabelTTF::create("Rim", "default", 20, CCSizeZero, kCCTextAlignmentLeft,
                                           kCCVerticalTextAlignmentTop, false);
    CCLabelTTF* rimmed = CCLabelTTF::create("Rim", "default", 20, CCSizeZero, kCCTextAlignmentLeft,
                                            kCCVerticalTextAlignmentTop, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(rimmed, nullptr);
    EXPECT_FALSE(plain->isOutline());
    EXPECT_TRUE(rimmed->isOutline());
    const size_t n = plain->getTexture()->getPixelsLength();
    // Must hold before memcmp reads n bytes from both buffers. It also shows that an outline does
    // not enlarge the texture.
    ASSERT_EQ(n, rimmed->getTexture()->getPixelsLength());
    EXPECT_NE(0, std::memcmp(plain->getTexture()->getPixels(), rimmed->getTexture()->getPixels(), n));

    plain->setOutline(true);
    // Switching the outline on later must give, byte for byte, what creating the label with it
    // gives.
    EXPECT_EQ(0, std::memcmp(plain->getTexture()->getPixels(), rimmed->getTexture()->getPixels(), n));
}

TEST_F(CCLabelTTFTest, EmptyOrNullTextShowsNothing) {
    CCLabelTTF* label = CCLabelTTF::create();
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getString(), "");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 0);

    label->setString("x");
    EXPECT_GT(label->getContentSize().width, 0);
    // Null acts as the empty string and clears the old text, so the width falls back to 0.
    label->setString(nullptr);
    EXPECT_STREQ(label->getString(), "");
    EXPECT_FLOAT_EQ(label->getContentSize().width, 0);

    CCLabelTTF* fromNull = CCLabelTTF::create(nullptr, nullptr, 20);
    ASSERT_NE(fromNull, nullptr);
    EXPECT_STREQ(fromNull->getString(), "");
}

// Blanks have no ink: nothing to draw and no texture of their own, in a
// small box or a large one, outlined or not; the box is still the size.
TEST_F(CCLabelTTFTest, BlankTextDrawsNothingInAnyBox) {
    const struct {
        const char* text;
        CCSize box;
        bool outline;
    } cases[] = {
        {" ", CCSize(70, 46), true},        {"   ", CCSize(70, 46), false}, {" ", CCSize(400, 48), true},
        {"  \n  ", CCSize(400, 300), true}, {" ", CCSize(400, 48), false},
    };
    for (const auto& c : cases) {
        // The quotes make the blanks visible in a failure message.
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" " << c.box.width << "x" << c.box.height
                                        << (c.outline ? " outlined" : ""));
        CCLabelTTF* label = CCLabelTTF::create(c.text, "default", 22, c.box, kCCTextAlignmentCenter,
                                               kCCVerticalTextAlignmentCenter, c.outline);
        ASSERT_NE(label, nullptr);
        // Only the texture mode is ruled out, whichever other mode is chosen; the zero quad count
        // then shows that no glyphs are drawn either.
        EXPECT_NE(label->getTextDrawing(), CCLabelTTF::kTextDrawsTexture);
        EXPECT_EQ(label->getGlyphQuadCount(), 0u);
        EXPECT_FLOAT_EQ(label->getContentSize().width, c.box.width);
        EXPECT_FLOAT_EQ(label->getContentSize().height, c.box.height);
    }
}

}  // namespace cclabelttf_test

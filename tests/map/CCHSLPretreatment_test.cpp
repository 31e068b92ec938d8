/*
 * Tests a pretreatment that shifts the hue, saturation and lightness of image pixels before they
 * become a texture. The first fixture works without files: it checks the hash string, equality,
 * the conversion from a shape colour and the arithmetic on single pixels. The second writes a
 * small banded PNG to a temporary directory and loads it through the shared texture cache, with
 * and without shifts. Its cases then inspect the texture's pixel bytes or a rendered frame. Both
 * fixtures purge the shared cache on teardown, so textures from one test cannot satisfy a lookup
 * in the next.
 */
#include "map/CCHSLPretreatment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"

using Tessarine::CCHSLPretreatment;

namespace hsl_test {

// Channels are ints, so differences can go negative in comparisons and failures print numbers
// instead of characters.
struct Rgba {
    int r, g, b, a;
};

// ShiftPixel rewrites four RGBA bytes in place; this wrapper copies the colour in and out so cases
// can be written as values.
Rgba Shift(Rgba in, float h, float s, float l) {
    unsigned char px[4] = {static_cast<unsigned char>(in.r), static_cast<unsigned char>(in.g),
                           static_cast<unsigned char>(in.b), static_cast<unsigned char>(in.a)};
    CCHSLPretreatment::ShiftPixel(px, h, s, l);
    return Rgba{px[0], px[1], px[2], px[3]};
}

class HSLPretreatmentTest : public ::testing::Test {
protected:
    void TearDown() override { cocos2d::CCTextureCache::purgeSharedTextureCache(); }
};

TEST_F(HSLPretreatmentTest, HashStringAndEquality) {
    std::string hash;
    // The hash has four decimals per shift, with the sign kept and trailing zeros included.
    CCHSLPretreatment::create(0.5f, -0.25f, 0.0f)->GetHashString(hash);
    EXPECT_EQ(hash, "HSL:0.5000,-0.2500,0.0000");

    CCHSLPretreatment* a = CCHSLPretreatment::create(0.1f, 0.2f, 0.3f);
    // A difference of 0.00005 still counts as equal, while the 0.0005 tried below does not, so the
    // tolerance lies between the two.
    EXPECT_TRUE(a->isEqual(CCHSLPretreatment::create(0.10005f, 0.2f, 0.3f)));
    // Each shift is compared with its own counterpart.
    EXPECT_FALSE(a->isEqual(CCHSLPretreatment::create(0.1f, 0.3f, 0.2f)));
    EXPECT_FALSE(a->isEqual(CCHSLPretreatment::create(0.1f, 0.2f, 0.3005f)));
    cocos2d::CCObject plain;
    // An object of another class and a null pointer must both compare unequal, not crash.
    EXPECT_FALSE(a->isEqual(&plain));
    EXPECT_FALSE(a->isEqual(nullptr));
}

// A record's shape colour: hue in degrees moved into 0..1, saturation and
// lightness in percent; colours all near zero need no recolouring.
TEST_F(HSLPretreatmentTest, FromAShapeColour) {
    // Hue is divided by 360 and brought into the range above 0 up to 1: 90 gives 0.25, -90 gives
    // 0.75, and both 0 and 360 give 1.0. The last rows pin the cut-off: shifts up to 0.0001 yield
    // no object, while 0.0002 in one of them is enough to make one.
    struct Case {
        float h, s, l;
        bool made;
        float hue, saturation, lightness;
    } cases[] = {
        {90, 50, -20, true, 0.25f, 0.5f, -0.2f},
        {-90, 0, 0, true, 0.75f, 0, 0},
        {0, 10, 0, true, 1.0f, 0.1f, 0},
        {360, 0, 0, true, 1.0f, 0, 0},
        {0, 0, 0, false, 0, 0, 0},
        {0.00005f, -0.00005f, 0.0001f, false, 0, 0, 0},
        {0, 0, 0.0002f, true, 1.0f, 0, 0.000002f},
    };
    for (const Case& c : cases) {
        CCHSLPretreatment* made = CCHSLPretreatment::createForShapeColour(c.h, c.s, c.l);
        // Asserted, not just expected, because the getters below would otherwise be called on a
        // null pointer.
        ASSERT_EQ(c.made, made != nullptr) << c.h << " " << c.s << " " << c.l;
        if (!made) continue;
        EXPECT_NEAR(c.hue, made->getHue(), 1e-6) << c.h;
        EXPECT_NEAR(c.saturation, made->getSaturation(), 1e-6) << c.s;
        // Tighter than the other two because the last row expects 0.000002, and a tolerance of
        // 1e-6 would be half of that value.
        EXPECT_NEAR(c.lightness, made->getLightness(), 1e-7) << c.l;
    }
}

TEST_F(HSLPretreatmentTest, PixelShifts) {
    struct Case {
        const char* what;
        Rgba in;
        float h, s, l;
        Rgba want;
    };
    // A hue shift of 1 is a full turn, and -1 or 1 takes saturation or lightness to its limit. For
    // the grey row, (200 + 50) / 2 = 125 on each colour channel.
    const Case cases[] = {
        {"red to green by a third of the hue circle", {255, 0, 0, 255}, 0.333333f, 0, 0, {0, 254, 0, 255}},
        {"lightness -1 is black, alpha kept", {200, 100, 50, 128}, 0, 0, -1, {0, 0, 0, 127}},
        {"lightness 1 is white", {200, 100, 50, 255}, 0, 0, 1, {255, 255, 255, 255}},
        {"saturation -1 is grey of (max + min) / 2", {200, 100, 50, 255}, 0, -1, 0, {125, 125, 125, 255}},
        {"a grey stays grey under a hue shift", {90, 90, 90, 255}, 0.5f, 0, 0, {90, 90, 90, 255}},
        {"shifts far outside -1..1 still give bytes", {200, 100, 50, 255}, 7.5f, -3.0f, 2.0f, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        Rgba got = Shift(c.in, c.h, c.s, c.l);
        // One level of slack absorbs the loss from converting bytes to floats and back, such as
        // alpha 128 coming out as 127.
        EXPECT_NEAR(got.r, c.want.r, 1) << c.what;
        EXPECT_NEAR(got.g, c.want.g, 1) << c.what;
        EXPECT_NEAR(got.b, c.want.b, 1) << c.what;
        EXPECT_NEAR(got.a, c.want.a, 1) << c.what;
    }
}

TEST_F(HSLPretreatmentTest, ZeroShiftsKeepEachByteOrOneBelow) {
    // The strides 15, 17 and 51 all divide 255, so each colour channel is tried at both 0 and 255
    // as well as in between.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 51) {
                for (int a : {0, 1, 128, 255}) {
                    Rgba got = Shift(Rgba{r, g, b, a}, 0, 0, 0);
                    const int in[4] = {r, g, b, a};
                    const int out[4] = {got.r, got.g, got.b, got.a};
                    // Since outputs are bytes, an input of 0 has no "one below" and must stay 0;
                    // wrapping round to 255 would fail here.
                    for (int k = 0; k < 4; ++k)
                        ASSERT_TRUE(out[k] == in[k] || out[k] == in[k] - 1)
                            << r << "," << g << "," << b << "," << a << " channel " << k << " -> " << out[k];
                }
            }
        }
    }
}

TEST_F(HSLPretreatmentTest, NegativeHueWrapsAroundTheCircle) {
    // Green shifted back a third is red, as red shifted forward two thirds.
    Rgba back = Shift(Rgba{0, 255, 0, 255}, -0.333333f, 0, 0);
    // Red sits at the seam of the hue circle and 0.333333 is not exactly a third, so a tiny
    // remainder of either sign must still come out as red.
    EXPECT_GE(back.r, 250);
    EXPECT_LE(back.g, 5);
    EXPECT_LE(back.b, 5);
}

// Writes a small sheet of colour bands as a PNG and returns its path.
class HSLSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array. The
        // returned pointer refers to it, which is why the path is copied into m_dir.
        char pattern[] = "/tmp/hsl_test_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
        m_sheet = m_dir + "/sheet.png";
        const int w = 64, h = 32;
        std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
        const unsigned char bands[4][3] = {{220, 40, 40}, {40, 200, 60}, {50, 80, 220}, {230, 200, 120}};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                // Four bands of 16 pixels fill the width of 64, so x = 20 falls in band 1.
                const unsigned char* c = bands[x / 16];
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
                p[3] = (y >= 4 && y < 28) ? 255 : 0;  // transparent rims
            }
        }
        cocos2d::CCImage image;
        ASSERT_TRUE(image.initWithImageData(px.data(), static_cast<int>(px.size()), cocos2d::CCImage::kFmtRawData, w,
                                            h));
        // Passing false keeps the alpha channel in the PNG; without it the transparent rims would
        // be lost.
        ASSERT_TRUE(image.saveToFile(m_sheet.c_str(), false));
    }
    void TearDown() override {
        // Runs after each test of this fixture, including one that never starts the renderer.
        m_renderer.stop();
        cocos2d::CCTextureCache::purgeSharedTextureCache();
        std::error_code ec;
        // m_dir is empty if mkdtemp failed, and then there is nothing to remove. The error_code
        // overload keeps a failed cleanup from throwing.
        if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
    }

    std::string m_dir;
    std::string m_sheet;
    render_test_support::OffscreenRenderer m_renderer;
};

TEST_F(HSLSheetTest, EachVariantIsDecodedOnceAndKeyedByItsShifts) {
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    // A null pretreatment loads the sheet unshifted. The variants below use the same path, so the
    // shifts alone must tell them apart.
    cocos2d::CCTexture2D* plain = cache->addImage(m_sheet.c_str(), nullptr);
    ASSERT_NE(plain, nullptr);
    cocos2d::CCTexture2D* green = cache->addImage(m_sheet.c_str(), CCHSLPretreatment::create(0.333333f, 0, 0));
    ASSERT_NE(green, nullptr);
    EXPECT_NE(green, plain);
    // An equal pretreatment finds the cached variant.
    EXPECT_EQ(cache->addImage(m_sheet.c_str(), CCHSLPretreatment::create(0.333333f, 0, 0)), green);
    EXPECT_NE(cache->addImage(m_sheet.c_str(), CCHSLPretreatment::create(0, -1, 0)), green);

    // The first band's red became green in the variant; the transparent rim stayed clear.
    const unsigned char* p = green->getPixels();
    ASSERT_NE(p, nullptr);
    // Bytes per row, taking the pixels as tightly packed RGBA.
    const size_t row = 64 * 4;
    // Row 10, column 4 lies in the opaque part of the first band, whose (220, 40, 40) should
    // become about (40, 220, 40).
    const unsigned char* inside = p + 10 * row + 4 * 4;
    EXPECT_LT(inside[0], 60);
    EXPECT_GT(inside[1], 180);
    // The alpha byte at row 1, column 4, inside the transparent rim of rows 0 to 3.
    EXPECT_EQ(p[1 * row + 4 * 4 + 3], 0);
}

TEST_F(HSLPretreatmentTest, ImageWithoutPixelsIsUntouched) {
    // The engine decodes every file to RGBA with alpha; an image that has no
    // pixels yet must simply be left alone.
    cocos2d::CCImage empty;
    // Called directly, without the cache, so no decoding fills the image first; the data pointer
    // must still be null afterwards.
    CCHSLPretreatment::create(0.5f, 0, 0)->DoPretreatment(empty);
    EXPECT_EQ(empty.getData(), nullptr);
}

TEST_F(HSLSheetTest, PlainAndRecolouredSheetsOnScreen) {
    ASSERT_TRUE(m_renderer.start(320, 160, 320, 160)) << "no offscreen GL ES 2.0 context";
    cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
    cocos2d::CCScene* scene = cocos2d::CCScene::create();
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 40, 40, 255)));
    const float shifts[3][3] = {{0, 0, 0}, {0.333333f, 0, 0}, {0, -1, 0}};
    for (int i = 0; i < 3; ++i) {
        // Row 0 takes the path without a pretreatment, so its zero shifts are not used.
        CCHSLPretreatment* hsl =
            (i == 0) ? nullptr : CCHSLPretreatment::create(shifts[i][0], shifts[i][1], shifts[i][2]);
        cocos2d::CCTexture2D* texture = cache->addImage(m_sheet.c_str(), hsl);
        ASSERT_NE(texture, nullptr);
        cocos2d::CCSprite* sprite = cocos2d::CCSprite::createWithTexture(texture);
        // Scaled by 1.5, each sheet is 96 by 48, so centres 50 apart at y = 130, 80 and 30 leave a
        // small gap and fit the height of 160.
        sprite->setPosition(cocos2d::CCPoint(160, 130 - 50 * i));
        sprite->setScale(1.5f);
        scene->addChild(sprite);
    }
    cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
    // The scene is drawn by the frame loop, so frames must run before the pixels are read back.
    m_renderer.runFrames(2);
    ASSERT_TRUE(m_renderer.readPixels());
    EXPECT_TRUE(m_renderer.saveScreenshot("HSLPretreatment", "plain_green_grey"));

    // The red band of each row: red, green, grey.
    const cocos2d::ccColor4B red = m_renderer.pixelAtPoint(160 - 36, 130);
    const cocos2d::ccColor4B green = m_renderer.pixelAtPoint(160 - 36, 80);
    const cocos2d::ccColor4B grey = m_renderer.pixelAtPoint(160 - 36, 30);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    EXPECT_GT(green.g, 180);
    EXPECT_LT(green.r, 60);
    // Without saturation the channels must agree with each other; their common level is not
    // checked.
    EXPECT_NEAR(grey.r, grey.g, 3);
    EXPECT_NEAR(grey.g, grey.b, 3);
}

}  // namespace hsl_test

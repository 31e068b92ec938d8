/*
 * Checks the clock, bounding box and hit test helpers directly, without a scene. The time tests
 * compare millisecond readings with a clock stepped in microseconds. The box and hit tests work as
 * a chain: a sprite's size, anchor and scale give a box relative to the shape's location, and the
 * hit test takes that box together with the touch point, the location and the sprite. It answers 0
 * for a miss, 1 for a point in the box without a known opaque pixel, and 2 for an opaque pixel.
 */
#include "map/ShapeFunction.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "cocos2d/CCImage.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTexture2D.h"
#include "cocos2d/CCTime.h"

using cocos2d::CCClock;
using Tessarine::ShapeFunction;

namespace shapefunction_test {

class ShapeFunctionTimeTest : public ::testing::Test {
protected:
    // The clock setting is shared by the whole process, so a stepped clock left behind would
    // freeze time for later tests.
    void TearDown() override { CCClock::useRealTime(); }
};

TEST_F(ShapeFunctionTimeTest, MillisecondsOfTheSteppedClock) {
    struct Case {
        long long startMicros;
        long long expectedMillis;
    };
    const Case cases[] = {
        {0, 0},
        {999, 0},  // below a millisecond
        {1000, 1},
        {1999999, 1999},  // microseconds truncate
        {1700000000LL * 1000000 + 123456, 1700000000LL * 1000 + 123},
    };
    for (const Case& c : cases) {
        CCClock::useSteppedTime(c.startMicros);
        EXPECT_EQ(ShapeFunction::GetTime(), c.expectedMillis) << "start " << c.startMicros;
    }
}

TEST_F(ShapeFunctionTimeTest, FollowsClockSteps) {
    CCClock::useSteppedTime(5000000000LL);
    long long t0 = ShapeFunction::GetTime();
    CCClock::advance(0.25);
    EXPECT_EQ(ShapeFunction::GetTime() - t0, 250);
    // The clock now stands 250999 microseconds past the start, which still truncates to 250 ms.
    // One more microsecond makes 251000 and the reading turns to 251.
    CCClock::advanceMicros(999);
    EXPECT_EQ(ShapeFunction::GetTime() - t0, 250);
    CCClock::advanceMicros(1);
    EXPECT_EQ(ShapeFunction::GetTime() - t0, 251);
}

TEST(ShapeFunctionBoundBoxTest, ScaledAndMirroredSprites) {
    struct Case {
        float ax, ay, sx, sy, w, h;
        cocos2d::CCRect want;
    };
    // The origin is the lower edge after scaling, whatever the sign. In the upside down case the
    // anchor lies 0.25 * 60 = 15 above the bottom, so the edges are -15 and 45; times -2 they
    // become 30 and -90, which gives origin -90 and height 120.
    const Case cases[] = {
        {0.5f, 0.0f, -2.0f, 2.0f, 40, 60, cocos2d::CCRect(-40, 0, 80, 120)},  // mirrored, feet anchor
        {0.5f, 0.5f, 1.0f, 1.0f, 40, 60, cocos2d::CCRect(-20, -30, 40, 60)},
        {0.25f, 0.0f, 1.0f, 1.0f, 40, 60, cocos2d::CCRect(-10, 0, 40, 60)},
        {0.25f, 0.0f, -1.0f, 1.0f, 40, 60, cocos2d::CCRect(-30, 0, 40, 60)},  // mirrored about the anchor
        {0.5f, 0.25f, 1.0f, -2.0f, 40, 60, cocos2d::CCRect(-20, -90, 40, 120)},  // upside down
    };
    for (const Case& c : cases) {
        cocos2d::CCSprite* sprite = cocos2d::CCSprite::create();
        sprite->setContentSize(cocos2d::CCSize(c.w, c.h));
        sprite->setAnchorPoint(cocos2d::CCPoint(c.ax, c.ay));
        sprite->setScaleX(c.sx);
        sprite->setScaleY(c.sy);
        cocos2d::CCRect box;
        ShapeFunction::UpdateBoundBox(sprite, box);
        EXPECT_FLOAT_EQ(box.origin.x, c.want.origin.x) << c.ax << " " << c.sx;
        EXPECT_FLOAT_EQ(box.origin.y, c.want.origin.y) << c.ay << " " << c.sy;
        EXPECT_FLOAT_EQ(box.size.width, c.want.size.width);
        EXPECT_FLOAT_EQ(box.size.height, c.want.size.height);
    }
    cocos2d::CCRect untouched(1, 2, 3, 4);
    ShapeFunction::UpdateBoundBox(nullptr, untouched);
    EXPECT_TRUE(untouched.equals(cocos2d::CCRect(1, 2, 3, 4)));
}

// A 4 x 4 opaque sprite with one transparent pixel at (1, 1) from the top-left.
class ShapeFunctionHitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<unsigned char> px(4 * 4 * 4, 255);
        // Four bytes per pixel with alpha last: (1 * 4 + 1) * 4 + 3 = 23 is the alpha byte of
        // column 1, row 1.
        px[(1 * 4 + 1) * 4 + 3] = 0;
        cocos2d::CCImage* image = new cocos2d::CCImage();
        ASSERT_TRUE(image->initWithImageData(px.data(), static_cast<int>(px.size()), cocos2d::CCImage::kFmtRawData, 4,
                                             4));
        cocos2d::CCTexture2D* texture = new cocos2d::CCTexture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        image->release();
        ASSERT_TRUE(texture->hasHitMask());
        m_sprite = cocos2d::CCSprite::createWithTexture(texture);
        texture->release();
        ASSERT_NE(m_sprite, nullptr);
        // The sprite is created autoreleased, so this reference keeps it for the test until
        // TearDown gives it back.
        m_sprite->retain();
    }
    void TearDown() override {
        if (m_sprite) m_sprite->release();
    }

    int hit(float px, float py) {
        cocos2d::CCRect box;
        // Computed anew on each call, because the cases change the sprite's scale between hits.
        ShapeFunction::UpdateBoundBox(m_sprite, box);
        return ShapeFunction::HitTestByTexture(cocos2d::CCPoint(100 + px, 100 + py), cocos2d::CCPoint(100, 100),
                                               m_sprite, box);
    }

    cocos2d::CCSprite* m_sprite = nullptr;
};

TEST_F(ShapeFunctionHitTest, TransparentPixelIsBoxOnlyOpaqueIsAHit) {
    struct Case {
        const char* what;
        float sx, sy;
        float px, py;  // relative to the shape's location (the sprite's centre)
        int want;
    };
    // Offsets are from the centre with y upwards, while pixel rows count from the top. For the
    // hole, -0.5 + 2 = 1.5 is column 1 and 2 - 0.5 = 1.5 is row 1. At scale 2 the offset (-1, 1)
    // is halved first and reaches the same pixel.
    const Case cases[] = {
        {"opaque pixel", 1, 1, 1.5f, 1.5f, 2},
        {"the hole", 1, 1, -0.5f, 0.5f, 1},
        {"outside the box", 1, 1, 2.5f, 0, 0},
        {"mirrored: the hole seen from the other side", -1, 1, 0.5f, 0.5f, 1},
        {"mirrored: opaque", -1, 1, -0.5f, 0.5f, 2},
        {"scaled twice: the hole", 2, 2, -1.0f, 1.0f, 1},
        {"scaled twice: opaque", 2, 2, 3.0f, -3.0f, 2},
    };
    for (const Case& c : cases) {
        m_sprite->setScaleX(c.sx);
        m_sprite->setScaleY(c.sy);
        EXPECT_EQ(hit(c.px, c.py), c.want) << c.what;
    }
}

TEST_F(ShapeFunctionHitTest, DegenerateInputIsBoxOnly) {
    const cocos2d::CCRect box(-10, -10, 20, 20);
    const cocos2d::CCPoint at(0, 0);
    EXPECT_EQ(ShapeFunction::HitTestByTexture(cocos2d::CCPoint(1, 1), at, nullptr, box), 0);

    m_sprite->setScaleX(0);  // flattened
    EXPECT_EQ(ShapeFunction::HitTestByTexture(cocos2d::CCPoint(1, 1), at, m_sprite, box), 1);

    // A scale so small the texture point leaves the int range.
    m_sprite->setScaleX(1e-30f);
    m_sprite->setScaleY(1.0f);
    // Undoing the scale gives 5 / 1e-30 = 5e30, which no int can hold, and converting such a float
    // is undefined in C++. The expected answer is box only.
    EXPECT_EQ(ShapeFunction::HitTestByTexture(cocos2d::CCPoint(5, 1), at, m_sprite, box), 1);

    cocos2d::CCSprite* bare = cocos2d::CCSprite::create();
    EXPECT_EQ(ShapeFunction::HitTestByTexture(cocos2d::CCPoint(1, 1), at, bare, box), 1);  // no texture
}

}  // namespace shapefunction_test

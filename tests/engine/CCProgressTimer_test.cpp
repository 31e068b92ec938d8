// Progress timers: vertex data of radial and bar timers at chosen
// percentages, midpoints and change rates, the layout's horizontal bar type,
// clamping, colours, and the progress actions at fixed times.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "SpriteTestSupport.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCProgressTimer.h"
#include "cocos2d/CCSprite.h"

using namespace cocos2d;

namespace ccprogresstimer_test {

using sprite_test_support::solidTexture;

// Checks timers by reading back state instead of pixels: each test builds a new timer on a plain
// sprite, sets it up, then compares its vertices, colours or percentage with worked-out values.
// The vertex table feeds one row at a time through the setters into a shared comparison helper.
// The action tests advance time by hand through step or update, so no result depends on a real
// clock.
struct XY {
    float x, y;
};

// Vertex order is part of the expectation. Radial rows list the centre, the start point on the top
// edge, the corners passed, then the point where the sweep stops; bar rows list top and bottom
// pairs from left to right.
struct TimerCase {
    const char* name;
    CCProgressTimerType type;
    bool reverse;
    XY midpoint;
    // Share of each axis that follows the percentage. With {1, 0} at 50 the bar is 50 wide and
    // keeps its full height.
    XY rate;
    float percent;
    std::vector<XY> vertices;
};

class ProgressTimerTest : public sprite_test_support::SpriteFixture {
protected:
    // A 100 x 100 sprite, so unit-square points read as percents.
    CCProgressTimer* makeTimer() {
        CCSprite* sprite = CCSprite::createWithTexture(solidTexture(100, 100, false));
        return CCProgressTimer::create(sprite);
    }
};

// The count is asserted first, so a wrong count leaves this helper before the loop can index past
// the timer's data. The caller still goes on to its next row.
void expectVertices(const CCProgressTimer* timer, const std::vector<XY>& want, const std::string& what) {
    ASSERT_EQ(timer->getVertexDataCount(), static_cast<int>(want.size())) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(timer->getVertexData()[i].vertices.x, want[i].x, 1e-3) << what << " vertex " << i;
        EXPECT_NEAR(timer->getVertexData()[i].vertices.y, want[i].y, 1e-3) << what << " vertex " << i;
    }
}

TEST_F(ProgressTimerTest, VertexTables) {
    // For "radial 50 off-centre", midpoint x 0.25 puts the centre at 25; the sweep starts straight
    // above it at (25, 100), and half a turn ends straight below at (25, 0). "bar reversed" needs
    // eight vertices, a block on each side of the gap, and with the midpoint at the left the first
    // block has no width.
    const TimerCase cases[] = {
        {"radial 0", kCCProgressTimerTypeRadial, false, {0.5f, 0.5f}, {1, 1}, 0.f,
         {{50, 50}, {50, 100}, {50, 100}}},
        {"radial 25", kCCProgressTimerTypeRadial, false, {0.5f, 0.5f}, {1, 1}, 25.f,
         {{50, 50}, {50, 100}, {100, 100}, {100, 50}}},
        {"radial 50", kCCProgressTimerTypeRadial, false, {0.5f, 0.5f}, {1, 1}, 50.f,
         {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {50, 0}}},
        {"radial 100", kCCProgressTimerTypeRadial, false, {0.5f, 0.5f}, {1, 1}, 100.f,
         {{50, 50}, {50, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 100}, {50, 100}}},
        {"radial 25 reversed", kCCProgressTimerTypeRadial, true, {0.5f, 0.5f}, {1, 1}, 25.f,
         {{50, 50}, {50, 100}, {0, 100}, {0, 50}}},
        {"radial 50 off-centre", kCCProgressTimerTypeRadial, false, {0.25f, 0.5f}, {1, 1}, 50.f,
         {{25, 50}, {25, 100}, {100, 100}, {100, 0}, {25, 0}}},
        {"bar centred", kCCProgressTimerTypeBar, false, {0.5f, 0.5f}, {1, 1}, 50.f,
         {{25, 75}, {25, 25}, {75, 75}, {75, 25}}},
        {"bar from left", kCCProgressTimerTypeBar, false, {0.f, 0.f}, {1, 0}, 50.f,
         {{0, 100}, {0, 0}, {50, 100}, {50, 0}}},
        {"bar from bottom right", kCCProgressTimerTypeBar, false, {1.f, 0.f}, {0, 1}, 30.f,
         {{0, 30}, {0, 0}, {100, 30}, {100, 0}}},
        {"bar full", kCCProgressTimerTypeBar, false, {0.5f, 0.5f}, {1, 1}, 100.f,
         {{0, 100}, {0, 0}, {100, 100}, {100, 0}}},
        {"bar reversed", kCCProgressTimerTypeBar, true, {0.f, 0.f}, {1, 0}, 50.f,
         {{0, 100}, {0, 0}, {0, 100}, {0, 0}, {50, 100}, {50, 0}, {100, 100}, {100, 0}}},
        // Type 2 ignores midpoint and change rate: left to right.
        {"layout bar", kCCProgressTimerTypeHorizontalBar, false, {0.5f, 0.5f}, {1, 1}, 40.f,
         {{0, 100}, {0, 0}, {40, 100}, {40, 0}}},
    };
    for (const TimerCase& c : cases) {
        CCProgressTimer* timer = makeTimer();
        ASSERT_NE(timer, nullptr);
        timer->setType(c.type);
        timer->setReverseProgress(c.reverse);
        timer->setMidpoint(CCPoint(c.midpoint.x, c.midpoint.y));
        timer->setBarChangeRate(CCPoint(c.rate.x, c.rate.y));
        // Set last, once type, direction, midpoint and rate are in place. The "radial 0" row
        // passes the value a new timer already has and still expects three vertices.
        timer->setPercentage(c.percent);
        expectVertices(timer, c.vertices, c.name);
    }
}

TEST_F(ProgressTimerTest, DefaultsClampingAndTypes) {
    EXPECT_EQ(CCProgressTimer::create(nullptr), nullptr);
    CCProgressTimer* timer = makeTimer();
    EXPECT_EQ(timer->getType(), kCCProgressTimerTypeRadial);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0.f);
    EXPECT_FLOAT_EQ(timer->getContentSize().width, 100.f);
    EXPECT_FLOAT_EQ(timer->getAnchorPoint().x, 0.5f);

    const struct {
        float in, out;
    } clamps[] = {{150.f, 100.f}, {-5.f, 0.f}, {42.5f, 42.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.f},
                  {std::numeric_limits<float>::infinity(), 100.f}};
    // One timer takes all the inputs, so each result must replace a different earlier value: NaN
    // arrives after 42.5 and has to become 0, not leave 42.5 standing.
    for (const auto& c : clamps) {
        timer->setPercentage(c.in);
        EXPECT_FLOAT_EQ(timer->getPercentage(), c.out) << c.in;
    }
    // Each coordinate is limited to 0..1 on its own: 2 becomes 1 and -1 becomes 0.
    timer->setMidpoint(CCPoint(2.f, -1.f));
    EXPECT_FLOAT_EQ(timer->getMidpoint().x, 1.f);
    EXPECT_FLOAT_EQ(timer->getMidpoint().y, 0.f);

    // An out-of-range type number reads back as the horizontal bar, so getType need not return the
    // number passed in.
    timer->setType(static_cast<CCProgressTimerType>(3));
    EXPECT_EQ(timer->getType(), kCCProgressTimerTypeHorizontalBar);
    timer->setType(static_cast<CCProgressTimerType>(2));
    EXPECT_EQ(timer->getType(), kCCProgressTimerTypeHorizontalBar);

    // Without a sprite there is nothing to draw.
    timer->setSprite(nullptr);
    EXPECT_EQ(timer->getVertexDataCount(), 0);
    // No expectation follows; these calls only have to return without a sprite.
    timer->setPercentage(50.f);
    timer->draw();
}

TEST_F(ProgressTimerTest, ColourAndTextureFollowTheSprite) {
    CCProgressTimer* timer = makeTimer();
    // Vertices exist before the colour changes, so the new colour and opacity must reach them
    // without another percentage change.
    timer->setPercentage(50.f);
    timer->setColor(ccc3(10, 20, 30));
    timer->setOpacity(40);
    EXPECT_EQ(timer->getColor().g, 20);
    EXPECT_EQ(timer->getOpacity(), 40);
    for (int i = 0; i < timer->getVertexDataCount(); ++i) {
        // Compared with the sprite's own quad, not with 10, so the check holds however the sprite
        // stores its colour.
        EXPECT_EQ(timer->getVertexData()[i].colors.r, timer->getSprite()->getQuad().tl.colors.r);
        EXPECT_EQ(timer->getVertexData()[i].colors.a, 40);
    }
    // The midpoint takes the middle of the sprite's texture rectangle.
    const ccV3F_C4B_T2F_Quad q = timer->getSprite()->getQuad();
    EXPECT_NEAR(timer->getVertexData()[0].texCoords.u, (q.bl.texCoords.u + q.tr.texCoords.u) / 2, 1e-5);
    EXPECT_NEAR(timer->getVertexData()[0].texCoords.v, (q.bl.texCoords.v + q.tr.texCoords.v) / 2, 1e-5);
}

TEST_F(ProgressTimerTest, ProgressActionsAtFixedTimes) {
    const struct {
        const char* name;
        bool fromTo;
        // "from" is used by from-to rows only; "start" is the percentage the timer holds before
        // the action begins.
        float start, from, to, duration;
        float t;  // elapsed seconds
        float want;
    } cases[] = {
        {"to from current", false, 20.f, 0.f, 60.f, 2.f, 1.f, 40.f},
        {"to end", false, 20.f, 0.f, 60.f, 2.f, 2.f, 60.f},
        {"to from full restarts at 0", false, 100.f, 0.f, 50.f, 1.f, 0.5f, 25.f},
        {"to down", false, 99.f, 0.f, 0.f, 3.f, 1.5f, 49.5f},
        {"from-to start", true, 70.f, 10.f, 90.f, 4.f, 0.f, 10.f},
        {"from-to middle", true, 70.f, 10.f, 90.f, 4.f, 1.f, 30.f},
        {"from-to beyond range clamps", true, 0.f, 50.f, 150.f, 1.f, 1.f, 100.f},
    };
    for (const auto& c : cases) {
        CCProgressTimer* timer = makeTimer();
        timer->setPercentage(c.start);
        // The casts give both branches one type, since neither action pointer converts to the
        // other.
        CCActionInterval* action = c.fromTo ? static_cast<CCActionInterval*>(CCProgressFromTo::create(c.duration, c.from, c.to))
                                            : static_cast<CCActionInterval*>(CCProgressTo::create(c.duration, c.to));
        action->startWithTarget(timer);
        // An interval action's first step only zeroes its elapsed time and ignores the value
        // given. Without this call, the step below would count as 0 seconds.
        action->step(0.f);
        if (c.t > 0.f) action->step(c.t);
        // "from-to middle" ignores the start of 70: 10 + 80 * 1/4 = 30. "to from full restarts at
        // 0" gives 25 halfway to 50, where counting down from 100 would give 75.
        EXPECT_NEAR(timer->getPercentage(), c.want, 1e-3) << c.name;
        EXPECT_EQ(action->isDone(), c.t >= c.duration) << c.name;
    }
}

TEST_F(ProgressTimerTest, ProgressActionsCopyAndReverse) {
    CCProgressTimer* timer = makeTimer();
    CCProgressFromTo* fromTo = CCProgressFromTo::create(2.f, 10.f, 80.f);
    CCProgressFromTo* copy = static_cast<CCProgressFromTo*>(fromTo->copy());
    // copy() hands over a reference the caller owns, so the pool is left to release it.
    copy->autorelease();
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.f);
    copy->startWithTarget(timer);
    // update takes the fraction of the duration, not seconds: 10 + 70 * 0.5 = 45.
    copy->update(0.5f);
    EXPECT_NEAR(timer->getPercentage(), 45.f, 1e-4);

    CCActionInterval* back = fromTo->reverse();
    ASSERT_NE(back, nullptr);
    back->startWithTarget(timer);
    // Reversing swaps the ends, so a quarter of the way is 80 - 70 * 0.25 = 62.5.
    back->update(0.25f);
    EXPECT_NEAR(timer->getPercentage(), 62.5f, 1e-4);

    CCProgressTo* to = CCProgressTo::create(1.f, 30.f);
    CCProgressTo* toCopy = static_cast<CCProgressTo*>(to->copy());
    toCopy->autorelease();
    // Must come before startWithTarget, where the action picks up its starting value: halfway from
    // 10 to 30 is 20.
    timer->setPercentage(10.f);
    toCopy->startWithTarget(timer);
    toCopy->update(0.5f);
    EXPECT_NEAR(timer->getPercentage(), 20.f, 1e-4);
    // Only the end value is given at creation, so there is no fixed start to run back to.
    EXPECT_EQ(to->reverse(), nullptr);

    // A target that is not a timer is left alone.
    CCNode* node = CCNode::create();
    to->startWithTarget(node);
    to->update(1.f);
}

TEST_F(ProgressTimerTest, ActionRunsOnTheNode) {
    CCProgressTimer* timer = makeTimer();
    timer->runAction(CCProgressFromTo::create(1.f, 0.f, 100.f));
    // The action counts as running as soon as it is added, before any frame passes.
    EXPECT_EQ(timer->numberOfRunningActions(), 1u);
    timer->stopAllActions();
}

}  // namespace ccprogresstimer_test

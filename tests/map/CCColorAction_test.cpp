/*
 * Checks the cocos2d interval actions that fade a sprite's colour and its opacity. The fixture
 * holds one sprite; most cases start an action on it, hand update a chosen progress and read the
 * result back from the sprite, while others go through step to include the engine's timing. Copies
 * must keep duration and end values, whereas reversed actions swap the end values and keep
 * practically no duration.
 */
#include "map/CCColorAction.h"

#include <gtest/gtest.h>

#include "engine/SpriteTestSupport.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCSprite.h"
#include "map/CCColorAlphaAction.h"

using namespace cocos2d;
using Tessarine::CCColorAction;
using Tessarine::CCColorAlphaAction;

namespace ccoloraction_test {

class ColorActionTest : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        sprite = CCSprite::create();
        // create returns an autoreleased sprite, so the fixture holds its own reference until
        // TearDown.
        sprite->retain();
    }
    void TearDown() override {
        sprite->release();
        SpriteFixture::TearDown();
    }
    // Bypasses step, so t reaches the action exactly as given: duration plays no part and values
    // outside 0..1 are not clamped on the way.
    void runAt(CCActionInterval* action, float t) {
        action->startWithTarget(sprite);
        action->update(t);
    }
    CCSprite* sprite = nullptr;
};

}  // namespace ccoloraction_test

using namespace ccoloraction_test;

TEST_F(ColorActionTest, ColourChannelsAreInterpolatedAndTruncated) {
    struct Case {
        ccColor3B from, to;
        float t;
        ccColor3B expected;
    } cases[] = {
        {ccc3(255, 255, 255), ccc3(200, 20, 20), 0.5f, ccc3(227, 137, 137)},
        {ccc3(255, 255, 255), ccc3(200, 20, 20), 0, ccc3(255, 255, 255)},
        {ccc3(255, 255, 255), ccc3(200, 20, 20), 1, ccc3(200, 20, 20)},
        {ccc3(0, 10, 100), ccc3(255, 11, 0), 0.25f, ccc3(63, 10, 75)},
    };
    // Halfway from 255 to 200 is 227.5, expected as 227; a quarter of the way from 0 to 255 is
    // 63.75, expected as 63. Rounding to nearest would fail both.
    for (const Case& c : cases) {
        CCColorAction* action = CCColorAction::create(2, c.from, c.to);
        runAt(action, c.t);
        const ccColor3B& got = sprite->getColor();
        EXPECT_EQ(got.r, c.expected.r) << c.t;
        EXPECT_EQ(got.g, c.expected.g) << c.t;
        EXPECT_EQ(got.b, c.expected.b) << c.t;
    }
}

TEST_F(ColorActionTest, ColourRunsOnTheStepsAndCopiesKeepTheColours) {
    CCColorAction* action = CCColorAction::create(2, ccc3(0, 0, 0), ccc3(100, 200, 40));
    action->startWithTarget(sprite);
    // The first step of an interval action resets its elapsed time and ignores the delta. The next
    // adds 1 second of 2, so t is 0.5 and green is 200 * 0.5 = 100.
    action->step(0);
    action->step(1);
    EXPECT_EQ(sprite->getColor().g, 100);

    CCColorAction* copy = static_cast<CCColorAction*>(action->copy());
    EXPECT_FLOAT_EQ(copy->getDuration(), 2);
    EXPECT_EQ(copy->getTo().b, 40);
    runAt(copy, 1);
    EXPECT_EQ(sprite->getColor().r, 100);
    copy->release();
}

TEST_F(ColorActionTest, ReverseSwapsColoursAndDropsTheDuration) {
    CCColorAction* action = CCColorAction::create(3, ccc3(1, 2, 3), ccc3(4, 5, 6));
    CCColorAction* back = dynamic_cast<CCColorAction*>(action->reverse());
    ASSERT_NE(back, nullptr);
    // CCActionInterval replaces a zero duration with a tiny epsilon to avoid dividing by zero,
    // hence a small bound instead of equality.
    EXPECT_LT(back->getDuration(), 1e-6f);
    EXPECT_EQ(back->getFrom().r, 4);
    EXPECT_EQ(back->getTo().b, 3);

    CCColorAlphaAction* alpha = CCColorAlphaAction::create(3, 10, 250);
    CCColorAlphaAction* alphaBack = dynamic_cast<CCColorAlphaAction*>(alpha->reverse());
    ASSERT_NE(alphaBack, nullptr);
    EXPECT_LT(alphaBack->getDuration(), 1e-6f);
    EXPECT_EQ(alphaBack->getFrom(), 250);
    EXPECT_EQ(alphaBack->getTo(), 10);
    // With no duration its first step already reaches the end.
    alphaBack->startWithTarget(sprite);
    // Uses up the tick that resets the timer; the following 1/60 s far exceeds the epsilon
    // duration, so progress is capped at 1.
    alphaBack->step(0);
    alphaBack->step(1.0f / 60);
    EXPECT_EQ(sprite->getOpacity(), 10);
}

TEST_F(ColorActionTest, OpacityIsInterpolatedAndTruncated) {
    struct Case {
        unsigned char from, to;
        float t;
        int expected;
    } cases[] = {
        {0, 255, 0.5f, 127},
        {255, 0, 0.25f, 191},
        {200, 100, 1, 100},
        {40, 40, 0.7f, 40},
    };
    for (const Case& c : cases) {
        runAt(CCColorAlphaAction::create(1, c.from, c.to), c.t);
        EXPECT_EQ(sprite->getOpacity(), c.expected) << int(c.from) << "->" << int(c.to) << " at " << c.t;
    }
    CCColorAlphaAction* copy = static_cast<CCColorAlphaAction*>(CCColorAlphaAction::create(4, 9, 99)->copy());
    EXPECT_FLOAT_EQ(copy->getDuration(), 4);
    EXPECT_EQ(copy->getFrom(), 9);
    EXPECT_EQ(copy->getTo(), 99);
    copy->release();
}

TEST_F(ColorActionTest, TargetsWithoutColourAreLeftAloneAndOvershootStaysInRange) {
    CCNode* plain = CCNode::create();
    CCColorAction* colour = CCColorAction::create(1, ccc3(0, 0, 0), ccc3(9, 9, 9));
    // A plain CCNode has no colour to set. No expectation follows: the check is that nothing
    // crashes.
    colour->startWithTarget(plain);
    colour->update(0.5f);
    CCColorAlphaAction* alpha = CCColorAlphaAction::create(1, 0, 9);
    alpha->startWithTarget(plain);
    alpha->update(0.5f);

    // An overshooting ease pushes t past 1: the channel stops at 255, not 0.
    runAt(CCColorAction::create(1, ccc3(0, 0, 0), ccc3(255, 255, 250)), 1.1f);
    EXPECT_EQ(sprite->getColor().r, 255);
    // 255 + (0 - 255) * -0.1 is 280.5, which must stop at 255; the opposite fade gives -25.5 and
    // must stop at 0.
    runAt(CCColorAlphaAction::create(1, 255, 0), -0.1f);
    EXPECT_EQ(sprite->getOpacity(), 255);
    runAt(CCColorAlphaAction::create(1, 0, 255), -0.1f);
    EXPECT_EQ(sprite->getOpacity(), 0);
}

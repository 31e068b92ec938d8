/*
 * Runs actions on a real sprite and compares what the sprite shows with values worked out by hand.
 * A table test takes one action per row, lets runFor start and step it, reads back one property,
 * then repeats the run with a copy of the action. Other tests step actions directly to check
 * reversal, blinking, flips and nodes without colour, and one goes through the director's shared
 * action manager to check tags and pausing. The animation tests build on the same sprite fixture,
 * adding a three-frame animation, and ask which frame is displayed after a given time.
 */
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCActionManager.h"
#include "cocos2d/CCAnimation.h"
#include "cocos2d/CCDictionary.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNotificationCenter.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCSpriteFrame.h"

using namespace cocos2d;

namespace ccactionsext_test {

// Selects the one sprite property that a table row compares; readProp maps it to a getter.
enum Prop { kPosX, kPosY, kScaleX, kScaleY, kRotation, kSkewX, kSkewY, kOpacity, kRed, kVisible };

// Puts each property on a float scale so that one tolerance check serves the whole table: opacity
// and red stay in 0..255, visibility becomes 1 or 0.
float readProp(CCSprite* s, Prop p) {
    switch (p) {
        case kPosX:
            return s->getPositionX();
        case kPosY:
            return s->getPositionY();
        case kScaleX:
            return s->getScaleX();
        case kScaleY:
            return s->getScaleY();
        case kRotation:
            return s->getRotation();
        case kSkewX:
            return s->getSkewX();
        case kSkewY:
            return s->getSkewY();
        case kOpacity:
            return s->getOpacity();
        case kRed:
            return s->getColor().r;
        case kVisible:
            return s->isVisible() ? 1.f : 0.f;
    }
    // Reached only by a value outside the enum, because each enumerator returns from the switch.
    return 0;
}

// Fills the three points unchanged. Their meaning depends on the action: CCBezierBy reads them as
// offsets from the start, CCBezierTo as positions, which is why the two sets of rows differ by
// (10, 20) yet expect the same height.
ccBezierConfig bezier(CCPoint c1, CCPoint c2, CCPoint end) {
    ccBezierConfig c;
    c.controlPoint_1 = c1;
    c.controlPoint_2 = c2;
    c.endPosition = end;
    return c;
}

// One case: build an action, put the sprite in a starting state, step, compare. The action is made
// through a function pointer, so it is created while the test runs and not when the static table
// is initialised.
struct Row {
    const char* name;
    CCFiniteTimeAction* (*make)();
    void (*prepare)(CCSprite*);  // may be null
    // Seconds passed to the second step. A value beyond the duration checks clamping: MoveByEnd
    // steps 5 s into a 2 s move and still ends at 10 + 100 = 110.
    float elapsed;
    Prop prop;
    // Worked by hand from the starting state. JumpByUp is at the top of the first of two hops at
    // 0.25, so 20 + 50 = 70. FadeOut leaves 255 * 0.75 = 191.25, stored as 191. TintByClamps would
    // reach 255 + 50 and stays at 255. BlinkOff and BlinkOn fall in the hidden and the shown half
    // of a 0.5 s slice. ReverseTimeMid gives the inner move t = 0.75, so 10 + 75 = 85.
    float expected;
};

void prepNone(CCSprite*) {}
// A start other than 1 shows that CCScaleBy multiplies: 2 grows towards 2 * 3 = 6, so halfway it
// is 4.
void prepScale2(CCSprite* s) {
    s->setScale(2);
}
// From 10 to 350 the plain difference is 340, more than half a turn, so the rotation goes -20
// instead: 0 halfway and -10 at the end.
void prepRot10(CCSprite* s) {
    s->setRotation(10);
}
// From -170 to 170 the short way is again -20, so the angle ends at -190 and is not folded back to
// 170.
void prepRotMinus170(CCSprite* s) {
    s->setRotation(-170);
}
// 370 is more than a full turn; it is folded to 10 before the difference is taken, so the end is
// exactly 90 and not 450.
void prepRot370(CCSprite* s) {
    s->setRotation(370);
}
// Both axes start at 5 so that a relative skew shows as a sum: 5 + 20 = 25 on Y.
void prepSkew5(CCSprite* s) {
    s->setSkewX(5);
    s->setSkewY(5);
}

// Every row starts on a sprite at (10, 20), scale 1, white, opaque, visible.
const Row kRows[] = {
    {"MoveBy", [] { return (CCFiniteTimeAction*)CCMoveBy::create(2, CCPoint(100, -50)); }, prepNone, 1, kPosX,
     60},
    {"MoveByY", [] { return (CCFiniteTimeAction*)CCMoveBy::create(2, CCPoint(100, -50)); }, prepNone, 1,
     kPosY, -5},
    {"MoveByEnd", [] { return (CCFiniteTimeAction*)CCMoveBy::create(2, CCPoint(100, -50)); }, prepNone, 5,
     kPosX, 110},
    {"MoveTo", [] { return (CCFiniteTimeAction*)CCMoveTo::create(2, CCPoint(110, 20)); }, prepNone, 0.5f,
     kPosX, 35},
    {"JumpByUp", [] { return (CCFiniteTimeAction*)CCJumpBy::create(1, CCPoint(100, 0), 50, 2); }, prepNone,
     0.25f, kPosY, 70},
    {"JumpByDown", [] { return (CCFiniteTimeAction*)CCJumpBy::create(1, CCPoint(100, 0), 50, 2); }, prepNone,
     0.5f, kPosY, 20},
    {"JumpByX", [] { return (CCFiniteTimeAction*)CCJumpBy::create(1, CCPoint(100, 0), 50, 2); }, prepNone,
     0.25f, kPosX, 35},
    {"JumpTo", [] { return (CCFiniteTimeAction*)CCJumpTo::create(1, CCPoint(10, 20), 40, 1); }, prepNone,
     0.5f, kPosY, 60},
    {"BezierByX",
     [] {
         // At t = 0.5 the cubic weights are 1/8, 3/8, 3/8, 1/8, so the x offset is 0.375 * 100 +
         // 0.125 * 100 = 50, giving 60.
         return (CCFiniteTimeAction*)CCBezierBy::create(
             1, bezier(CCPoint(0, 100), CCPoint(100, 100), CCPoint(100, 0)));
     },
     prepNone, 0.5f, kPosX, 60},
    {"BezierByY",
     [] {
         // The y offset at t = 0.5 is 0.375 * 100 twice, 75 in total, and 20 + 75 = 95.
         return (CCFiniteTimeAction*)CCBezierBy::create(
             1, bezier(CCPoint(0, 100), CCPoint(100, 100), CCPoint(100, 0)));
     },
     prepNone, 0.5f, kPosY, 95},
    {"BezierToY",
     [] {
         // Less the start (10, 20) these points are the offsets of the relative rows, so the curve
         // passes through the same y of 95.
         return (CCFiniteTimeAction*)CCBezierTo::create(
             1, bezier(CCPoint(10, 120), CCPoint(110, 120), CCPoint(110, 20)));
     },
     prepNone, 0.5f, kPosY, 95},
    {"BezierToEnd",
     [] {
         return (CCFiniteTimeAction*)CCBezierTo::create(
             1, bezier(CCPoint(10, 120), CCPoint(110, 120), CCPoint(110, 20)));
     },
     prepNone, 1, kPosX, 110},
    {"ScaleTo", [] { return (CCFiniteTimeAction*)CCScaleTo::create(1, 3); }, prepNone, 0.5f, kScaleX, 2},
    {"ScaleToXY", [] { return (CCFiniteTimeAction*)CCScaleTo::create(1, 2, 4); }, prepNone, 0.5f, kScaleY,
     2.5f},
    {"ScaleBy", [] { return (CCFiniteTimeAction*)CCScaleBy::create(1, 3); }, prepScale2, 0.5f, kScaleX, 4},
    {"ScaleByXYEnd", [] { return (CCFiniteTimeAction*)CCScaleBy::create(1, 3, 0.5f); }, prepScale2, 1,
     kScaleY, 1},
    {"RotateToShortWay", [] { return (CCFiniteTimeAction*)CCRotateTo::create(1, 350); }, prepRot10, 0.5f,
     kRotation, 0},
    {"RotateToShortWayEnd", [] { return (CCFiniteTimeAction*)CCRotateTo::create(1, 350); }, prepRot10, 1,
     kRotation, -10},
    {"RotateToAcrossMinus180", [] { return (CCFiniteTimeAction*)CCRotateTo::create(1, 170); },
     prepRotMinus170, 1, kRotation, -190},
    {"RotateToFoldsTurns", [] { return (CCFiniteTimeAction*)CCRotateTo::create(1, 90); }, prepRot370, 1,
     kRotation, 90},
    {"RotateBy", [] { return (CCFiniteTimeAction*)CCRotateBy::create(2, 90); }, prepRot10, 1, kRotation, 55},
    {"SkewTo", [] { return (CCFiniteTimeAction*)CCSkewTo::create(1, 30, 0); }, prepNone, 0.5f, kSkewX, 15},
    {"SkewBy", [] { return (CCFiniteTimeAction*)CCSkewBy::create(1, 10, 20); }, prepSkew5, 1, kSkewY, 25},
    {"FadeIn", [] { return (CCFiniteTimeAction*)CCFadeIn::create(1); }, prepNone, 0.5f, kOpacity, 127},
    {"FadeOut", [] { return (CCFiniteTimeAction*)CCFadeOut::create(1); }, prepNone, 0.25f, kOpacity, 191},
    {"FadeTo", [] { return (CCFiniteTimeAction*)CCFadeTo::create(1, 55); }, prepNone, 0.5f, kOpacity, 155},
    {"TintTo", [] { return (CCFiniteTimeAction*)CCTintTo::create(1, 0, 0, 0); }, prepNone, 0.5f, kRed, 127},
    {"TintByClamps", [] { return (CCFiniteTimeAction*)CCTintBy::create(1, 100, 0, 0); }, prepNone, 0.5f, kRed,
     255},
    {"TintBy", [] { return (CCFiniteTimeAction*)CCTintBy::create(1, -100, 0, 0); }, prepNone, 0.5f, kRed,
     205},
    {"BlinkOff", [] { return (CCFiniteTimeAction*)CCBlink::create(1, 2); }, prepNone, 0.1f, kVisible, 0},
    {"BlinkOn", [] { return (CCFiniteTimeAction*)CCBlink::create(1, 2); }, prepNone, 0.3f, kVisible, 1},
    {"ReverseTimeStart",
     [] { return (CCFiniteTimeAction*)CCReverseTime::create(CCMoveBy::create(1, CCPoint(100, 0))); },
     prepNone, 0, kPosX, 110},
    {"ReverseTimeMid",
     [] { return (CCFiniteTimeAction*)CCReverseTime::create(CCMoveBy::create(1, CCPoint(100, 0))); },
     prepNone, 0.25f, kPosX, 85},
    {"Place", [] { return (CCFiniteTimeAction*)CCPlace::create(CCPoint(-4, 7)); }, prepNone, 0, kPosY, 7},
    {"ToggleVisibility", [] { return (CCFiniteTimeAction*)CCToggleVisibility::create(); }, prepNone, 0,
     kVisible, 0},
};

// Gives each test a sprite of its own at (10, 20) and two ways to pass time: runFor steps one
// action directly, frames goes through the shared action manager.
class CCActionsExtFixture : public sprite_test_support::SpriteFixture {
protected:
    void SetUp() override {
        SpriteFixture::SetUp();
        sprite = CCSprite::create();
        // create returns an autoreleased object, so the fixture takes its own reference, which
        // TearDown gives back.
        sprite->retain();
        sprite->setPosition(CCPoint(10, 20));
    }
    void TearDown() override {
        // Covers a test that entered the sprite without leaving it again; the sprite should not be
        // released while it still counts as running.
        if (sprite->isRunning()) sprite->onExit();
        sprite->release();
        SpriteFixture::TearDown();
    }
    // Starts the action and steps it: the first step is t = 0, the second adds elapsed.
    void runFor(CCFiniteTimeAction* action, float elapsed) {
        action->startWithTarget(sprite);
        action->step(0);
        // With elapsed 0 there is no second step, so an instant action such as the visibility
        // toggle runs once and is not toggled back.
        if (elapsed > 0) action->step(elapsed);
    }
    // Simulates n frames of dt seconds for the actions started with runAction. Unlike runFor, this
    // path respects pausing and removes finished actions.
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) CCDirector::sharedDirector()->getActionManager()->update(dt);
    }
    CCSprite* sprite = nullptr;
};

// Joins the sprite fixture with a table row as parameter, so each row starts on a fresh sprite.
class CCActionsExtTable : public CCActionsExtFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override { CCActionsExtFixture::SetUp(); }
    void TearDown() override { CCActionsExtFixture::TearDown(); }
};

}  // namespace ccactionsext_test

using namespace ccactionsext_test;

TEST_P(CCActionsExtTable, PropertyAfterSteppedTime) {
    const Row& row = GetParam();
    // Has to come before the start, because the action takes its starting values from the sprite
    // in startWithTarget.
    row.prepare(sprite);
    CCFiniteTimeAction* action = row.make();
    ASSERT_NE(action, nullptr);
    runFor(action, row.elapsed);
    // The tolerance is far below 1, so an opacity of 127.5 must have been cut to 127 to pass.
    EXPECT_NEAR(readProp(sprite, row.prop), row.expected, 1e-3) << row.name;

    // A copy run from the same start gives the same value.
    sprite->setPosition(CCPoint(10, 20));
    // The first run left its result on the sprite. Without this reset ScaleTo would go from 2 to 3
    // in the second run and read 2.5 instead of 2.
    sprite->setScale(1);
    sprite->setRotation(0);
    sprite->setSkewX(0);
    sprite->setSkewY(0);
    sprite->setOpacity(255);
    sprite->setColor(ccc3(255, 255, 255));
    sprite->setVisible(true);
    // Repeated after the reset, which has just wiped the row's own starting state.
    row.prepare(sprite);
    // The original has already run, so this also shows that a copy takes over the settings and not
    // the progress.
    CCFiniteTimeAction* copy = static_cast<CCFiniteTimeAction*>(action->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDuration(), action->getDuration());
    runFor(copy, row.elapsed);
    EXPECT_NEAR(readProp(sprite, row.prop), row.expected, 1e-3) << row.name << " (copy)";
    // copy() hands over a reference that the caller must release, unlike the autoreleased objects
    // from create.
    copy->release();
}

INSTANTIATE_TEST_SUITE_P(Actions, CCActionsExtTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // The row name becomes part of the test name, so it must be unique
                             // and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// Runs each relative action followed by its reverse on the same sprite. As nothing is reset
// between rounds, a move that does not return exactly also spoils the start of the next one.
TEST_F(CCActionsExtFixture, ReversedMovesReturnToTheStart) {
    CCFiniteTimeAction* moves[] = {
        CCMoveBy::create(1, CCPoint(30, -40)),
        CCJumpBy::create(1, CCPoint(30, 5), 20, 3),
        CCBezierBy::create(1, bezier(CCPoint(0, 50), CCPoint(40, 80), CCPoint(60, -10))),
        CCScaleBy::create(1, 2, 4),
        CCRotateBy::create(1, 75),
        CCSkewBy::create(1, 10, -20),
        CCTintBy::create(1, -50, -10, -200),
    };
    for (CCFiniteTimeAction* move : moves) {
        CCFiniteTimeAction* back = move->reverse();
        ASSERT_NE(back, nullptr);
        CCSequence* seq = CCSequence::create(move, back, nullptr);
        // The sequence lasts 1 + 1 s, so this brings the forward half to its end.
        runFor(seq, 1);
        // Moves the clock to 2.5 s, past the end at 2 s; t is clamped to 1 and the reverse
        // finishes without overshooting.
        seq->step(1.5f);
        EXPECT_NEAR(sprite->getPositionX(), 10, 1e-3);
        EXPECT_NEAR(sprite->getPositionY(), 20, 1e-3);
        EXPECT_NEAR(sprite->getScaleY(), 1, 1e-4);
        EXPECT_NEAR(sprite->getRotation(), 0, 1e-4);
        EXPECT_NEAR(sprite->getSkewY(), 0, 1e-4);
        // Blue has the largest change, 255 to 55 and back. It never hits a limit, so an exact
        // comparison holds.
        EXPECT_EQ(sprite->getColor().b, 255);
        EXPECT_TRUE(seq->isDone());
    }
}

TEST_F(CCActionsExtFixture, ReverseOfAbsoluteActionsAndSpecialCases) {
    // An absolute move holds no start to return to, so there is no reverse and the result is null.
    EXPECT_EQ(CCMoveTo::create(1, CCPoint(1, 1))->reverse(), nullptr);
    EXPECT_EQ(CCScaleBy::create(1, 0)->reverse(), nullptr);  // no inverse of a zero factor
    EXPECT_EQ(CCReverseTime::create(nullptr), nullptr);

    // Fades reverse into each other; a flip into the opposite flip.
    EXPECT_NE(dynamic_cast<CCFadeOut*>(CCFadeIn::create(1)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCFadeIn*>(CCFadeOut::create(1)->reverse()), nullptr);
    CCFiniteTimeAction* unflip = CCFlipX::create(true)->reverse();
    runFor(unflip, 0);
    EXPECT_FALSE(sprite->isFlipX());
    runFor(CCFlipX::create(true), 0);
    EXPECT_TRUE(sprite->isFlipX());
    runFor(CCFlipY::create(true), 0);
    EXPECT_TRUE(sprite->isFlipY());
    // The sprite is still flipped from the check above, so this one has to change its state.
    runFor(CCFlipY::create(true)->reverse(), 0);
    EXPECT_FALSE(sprite->isFlipY());

    // The reverse of a reverse-time is the original action again.
    CCMoveBy* move = CCMoveBy::create(1, CCPoint(5, 0));
    // Checks type and direction, not the pointer: a forward move ends at 10 + 5 = 15, a reversed
    // one would end at 5.
    CCActionInterval* again = CCReverseTime::create(move)->reverse();
    ASSERT_NE(dynamic_cast<CCMoveBy*>(again), nullptr);
    runFor(again, 1);
    EXPECT_NEAR(sprite->getPositionX(), 15, 1e-4);
}

TEST_F(CCActionsExtFixture, BlinkRestoresVisibilityOnStopAndZeroBlinksIsSafe) {
    CCBlink* blink = CCBlink::create(1, 3);
    // Three blinks in 1 s make slices of about 0.333 s, hidden in the first half, so at 0.05 s the
    // sprite is off.
    runFor(blink, 0.05f);
    EXPECT_FALSE(sprite->isVisible());
    // Stopping in a hidden phase must bring back the visibility from before the blink, or the
    // sprite would stay invisible.
    blink->stop();
    EXPECT_TRUE(sprite->isVisible());

    // Zero blinks give no slice length to divide the time by, so this case must leave the sprite
    // as it is.
    CCBlink* none = CCBlink::create(1, 0);
    runFor(none, 0.5f);
    EXPECT_TRUE(sprite->isVisible());
}

TEST_F(CCActionsExtFixture, FadesLeaveNodesWithoutColourAlone) {
    // A plain CCNode offers no colour, opacity or flip to change. The actions must step through on
    // it without effect.
    CCNode* plain = CCNode::create();
    plain->setPosition(CCPoint(1, 2));
    CCFiniteTimeAction* actions[] = {CCFadeIn::create(1), CCFadeTo::create(1, 3),
                                     CCTintTo::create(1, 1, 2, 3), CCTintBy::create(1, 1, 2, 3),
                                     CCFlipX::create(true)};
    for (CCFiniteTimeAction* a : actions) {
        a->startWithTarget(plain);
        a->step(0);
        a->step(0.5f);
    }
    EXPECT_EQ(plain->getPositionX(), 1);
}

TEST_F(CCActionsExtFixture, TagsStopAndPauseWithTheNode) {
    // Actions added to a node that is not running start out paused, so the sprite has to be
    // entered first.
    sprite->onEnter();
    CCAction* move = sprite->runAction(CCMoveBy::create(1, CCPoint(100, 0)));
    move->setTag(7);
    sprite->runAction(CCRotateBy::create(1, 90))->setTag(8);
    EXPECT_EQ(sprite->getActionByTag(7), move);
    EXPECT_EQ(sprite->numberOfRunningActions(), 2u);

    frames(1, 0);      // first step: t = 0
    frames(1, 0.25f);  // t = 0.25
    EXPECT_NEAR(sprite->getPositionX(), 35, 1e-3);

    // Paused time is not made up later: the three frames here are ignored, and the next one lands
    // at 0.5 s, so x is 10 + 50 = 60.
    sprite->pauseSchedulerAndActions();
    frames(3, 0.25f);
    EXPECT_NEAR(sprite->getPositionX(), 35, 1e-3);
    sprite->resumeSchedulerAndActions();
    frames(1, 0.25f);
    EXPECT_NEAR(sprite->getPositionX(), 60, 1e-3);

    // Stops the move alone; the rotation carries on to 0.75 s, which is 67.5 degrees.
    sprite->stopActionByTag(7);
    EXPECT_EQ(sprite->getActionByTag(7), nullptr);
    frames(1, 0.25f);
    EXPECT_NEAR(sprite->getPositionX(), 60, 1e-3);  // stopped: no more movement
    EXPECT_NEAR(sprite->getRotation(), 90 * 0.75f, 1e-3);
    // The first of these frames brings the rotation to 1 s and its end; the second shows that
    // nothing moves it further.
    frames(2, 0.25f);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);  // done and removed
    EXPECT_NEAR(sprite->getRotation(), 90, 1e-3);
    sprite->onExit();
}

// Adds an animation whose frames last 1, 2 and 1 units of 0.25 s, so the picture changes at 0.25 s
// and 0.75 s. The tests pick their step times around these two limits.
class CCAnimateFixture : public CCActionsExtFixture {
protected:
    void SetUp() override {
        CCActionsExtFixture::SetUp();
        texture = sprite_test_support::solidTexture(64, 16, false);
        // The texture holds four 16-pixel cells. The last one, at x = 48, is kept for the original
        // frame so that it can't be mistaken for an animation frame at 0, 16 or 32.
        original = CCSpriteFrame::createWithTexture(texture, CCRect(48, 0, 16, 16));
        sprite->setDisplayFrame(original);
        CCArray* list = CCArray::create();
        const float units[] = {1, 2, 1};
        for (int i = 0; i < 3; ++i) {
            frames3[i] = CCSpriteFrame::createWithTexture(texture, CCRect(16.f * i, 0, 16, 16));
            CCAnimationFrame* f = new CCAnimationFrame();
            f->initWithSpriteFrame(frames3[i], units[i], nullptr);
            list->addObject(f);
            // The list holds its own reference, so the one from new is given up here.
            f->release();
        }
        animation = CCAnimation::create(list, 0.25f, 1);  // one loop takes 1 s
    }
    CCTexture2D* texture = nullptr;
    CCSpriteFrame* original = nullptr;
    // Plain pointers for comparison; the animation's frames keep the objects alive.
    CCSpriteFrame* frames3[3] = {};
    CCAnimation* animation = nullptr;
};

TEST_F(CCAnimateFixture, FramesFollowTheirDelayUnits) {
    CCAnimate* animate = CCAnimate::create(animation);
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1);
    runFor(animate, 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[0]));
    // 0.3 s is just past the first limit at 0.25 s.
    animate->step(0.3f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[1]));
    animate->step(0.4f);  // 0.7: still the two-unit frame
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[1]));
    // The total is now 0.8 s, past the limit at 0.75 s.
    animate->step(0.1f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[2]));
    animate->step(1);
    EXPECT_TRUE(animate->isDone());
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[2]));  // no restore asked for
}

TEST_F(CCAnimateFixture, LoopsRestartAndOriginalFrameComesBack) {
    // Both settings go in before the action is created: its duration already counts the loops, 2 *
    // 1 s.
    animation->setLoops(2);
    animation->setRestoreOriginalFrame(true);
    CCAnimate* animate = CCAnimate::create(animation);
    EXPECT_FLOAT_EQ(animate->getDuration(), 2);
    runFor(animate, 0.9f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[2]));
    animate->step(0.2f);  // 1.1 s: second loop, first frame
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[0]));
    // 1.6 s is 0.6 s into the second loop, inside the two-unit frame.
    animate->step(0.5f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[1]));
    // Brings back the frame that was displayed when the action started, here the one set in SetUp.
    animate->stop();
    EXPECT_TRUE(sprite->isFrameDisplayed(original));
}

TEST_F(CCAnimateFixture, ReverseAndCopy) {
    CCAnimate* animate = CCAnimate::create(animation);
    CCActionInterval* back = animate->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 1);
    runFor(back, 0);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[2]));
    back->step(0.3f);  // the two-unit frame now spans 0.25 .. 0.75
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[1]));

    CCAnimate* copy = static_cast<CCAnimate*>(animate->copy());
    // The copy keeps the forward order, so 0.8 s shows the last frame and not the first.
    runFor(copy, 0.8f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames3[2]));
    copy->release();

    EXPECT_EQ(CCAnimate::create(nullptr), nullptr);
    CCAnimate* empty = CCAnimate::create(CCAnimation::create());
    ASSERT_NE(empty, nullptr);
    // The copy above left an animation frame on the sprite; a known frame is needed to see that
    // the empty animation changes nothing.
    sprite->setDisplayFrame(original);
    runFor(empty, 0.5f);  // no frames: nothing shown, nothing breaks
    EXPECT_TRUE(sprite->isFrameDisplayed(original));
}

namespace ccactionsext_test {

// Counts notifications and remembers the last sender. It derives from CCObject because observers
// are called through CCObject selectors.
struct FrameListener : CCObject {
    void onFrame(CCObject* sender) {
        ++count;
        last = sender;
    }
    int count = 0;
    CCObject* last = nullptr;
};

}  // namespace ccactionsext_test

TEST_F(CCAnimateFixture, FramesWithUserInfoAreAnnounced) {
    // Only this frame gets user info; SetUp passed null for the frames, so showing the first or
    // the third posts nothing.
    CCAnimationFrame* middle = static_cast<CCAnimationFrame*>(animation->getFrames()->objectAtIndex(1));
    middle->setUserInfo(CCDictionary::create());
    FrameListener* listener = new FrameListener();
    CCNotificationCenter::sharedNotificationCenter()->addObserver(
        listener, callfuncO_selector(FrameListener::onFrame), AnimationFrameDisplayedNotification, nullptr);
    CCAnimate* animate = CCAnimate::create(animation);
    runFor(animate, 0.1f);
    EXPECT_EQ(listener->count, 0);
    // At 0.3 s the middle frame appears and is announced, with the sprite as sender.
    animate->step(0.2f);
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(listener->last, sprite);
    animate->step(0.1f);  // same frame: not announced again
    animate->step(1);
    EXPECT_EQ(listener->count, 1);
    // Unregister before the listener is released, so the centre keeps no entry for it; the purge
    // then lets later tests begin with a new centre.
    CCNotificationCenter::sharedNotificationCenter()->removeAllObservers(listener);
    CCNotificationCenter::purgeNotificationCenter();
    listener->release();
}

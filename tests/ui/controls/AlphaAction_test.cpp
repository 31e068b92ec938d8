// The opacity fade: values along the way (truncated), targets without
// opacity, reversing and copying.

#include "ui/controls/AlphaAction.h"

#include <gtest/gtest.h>

#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCLayer.h"
#include "engine/EngineTestSupport.h"

using Tessarine::AlphaAction;

namespace alphaaction_test {

// Checks the opacity fade by driving it by hand: a target is attached with startWithTarget, then
// update is called with a chosen progress and the opacity is read back. No clock runs, so the
// results depend only on the start value, the end value and t. Further tests cover a target that
// has no opacity, and the reversed and copied actions, including a copy made through a sequence.
class AlphaActionTest : public ::testing::Test {
protected:
    void TearDown() override { engine_test_support::purgeEngine(); }
};

struct FadeCase {
    cocos2d::GLubyte from;
    cocos2d::GLubyte to;
    float t;
    int opacity;
};

// An easing may hand in t outside [0, 1]: the opacity stays within a byte.
const FadeCase kFadeCases[] = {
    {100, 0, 0.5f, 50},   {100, 0, 0.333f, 66}, {100, 0, 0.0f, 100}, {100, 0, 1.0f, 0},
    {0, 100, 0.333f, 33}, {0, 255, 0.5f, 127},  {7, 7, 0.7f, 7},     {0, 255, 1.2f, 255},
    {0, 255, -0.2f, 0},   {255, 0, 1.5f, 0},
};

// Truncation applies to the final value, not to the change: 100 to 0 at 0.333 is 66.7, giving 66,
// while subtracting a truncated 33 would give 67. Outside the range, 0 to 255 at 1.2 is 306 and is
// held at 255, and at -0.2 it is -51 and is held at 0.
TEST_F(AlphaActionTest, OpacityAlongTheWayIsTruncated) {
    for (const FadeCase& c : kFadeCases) {
        // The starting opacity of 200 appears in no row, so a fade that read the target's own
        // value instead of its from value would show up.
        cocos2d::CCLayerColor* target = cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 0, 200));
        AlphaAction* action = AlphaAction::create(1.0f, c.from, c.to);
        action->startWithTarget(target);
        action->update(c.t);
        EXPECT_EQ(c.opacity, target->getOpacity()) << int(c.from) << "->" << int(c.to) << " t=" << c.t;
    }
}

// A plain node has no opacity to set. The action must still run without failing and keep the node
// as its target.
TEST_F(AlphaActionTest, TargetWithoutOpacityIsLeftAlone) {
    cocos2d::CCNode* plain = cocos2d::CCNode::create();
    AlphaAction* action = AlphaAction::create(0.5f, 0, 255);
    action->startWithTarget(plain);
    action->update(0.5f);
    EXPECT_EQ(plain, action->getTarget());
}

TEST_F(AlphaActionTest, ReverseSwapsAndCopyKeepsEverything) {
    AlphaAction* action = AlphaAction::create(0.4f, 30, 200);
    EXPECT_FLOAT_EQ(0.4f, action->getDuration());
    EXPECT_EQ(30, action->getFromOpacity());
    EXPECT_EQ(200, action->getToOpacity());

    AlphaAction* back = dynamic_cast<AlphaAction*>(action->reverse());
    ASSERT_NE(nullptr, back);
    EXPECT_FLOAT_EQ(0.4f, back->getDuration());
    EXPECT_EQ(200, back->getFromOpacity());
    EXPECT_EQ(30, back->getToOpacity());

    AlphaAction* copy = dynamic_cast<AlphaAction*>(action->copy());
    ASSERT_NE(nullptr, copy);
    EXPECT_FLOAT_EQ(0.4f, copy->getDuration());
    EXPECT_EQ(30, copy->getFromOpacity());
    EXPECT_EQ(200, copy->getToOpacity());
    // By the cocos2d convention copy() returns an object the caller owns, while create() and
    // reverse() return autoreleased ones, so only the copies are released here.
    copy->release();

    // A sequence's copy runs the fade, not a plain interval.
    cocos2d::CCSequence* seq = cocos2d::CCSequence::create(cocos2d::CCDelayTime::create(0.1f), action, nullptr);
    cocos2d::CCSequence* seqCopy = dynamic_cast<cocos2d::CCSequence*>(seq->copy());
    ASSERT_NE(nullptr, seqCopy);
    cocos2d::CCLayerColor* target = cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 0, 0));
    seqCopy->startWithTarget(target);
    // Progress 1 carries the sequence through the delay to the end of the fade. The target starts
    // at 0, so 200 can only come from the copied fade.
    seqCopy->update(1.0f);
    EXPECT_EQ(200, target->getOpacity());
    seqCopy->release();
}

}  // namespace alphaaction_test

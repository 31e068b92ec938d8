// The marquee: where a run starts and ends with and without a parent, its
// length at the given speed, hiding itself and its parent one frame after the
// end, and a new text restarting the run.

#include "ui/controls/CRollLabel.h"

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"

using Tessarine::CRollLabel;
using namespace cocos2d;

namespace crolllabel_test {

const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Tests drive the label with a clock moved by hand, so positions after a number of seconds can be
// calculated exactly. SetUp switches to stepped time before it creates the director and the scene;
// TearDown purges the engine before it returns to real time, so later tests do not inherit the
// stepped clock.
class CRollLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        CCClock::useSteppedTime();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        scene = CCScene::create();
        director->runWithScene(scene);
        // runWithScene only queues the scene; a first frame of zero length makes it the running
        // one, so that nodes added afterwards are active and receive updates.
        frame(0.0f);
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
        CCClock::useRealTime();
    }
    void frame(float seconds) {
        // The clock has to move before the loop runs, so that this frame already sees the elapsed
        // seconds.
        CCClock::advance(seconds);
        director->mainLoop();
    }
    // A label whose text is exactly 100 points wide.
    CRollLabel* makeLabel(float speed) {
        CRollLabel* label = CRollLabel::create("roll", "default.ttf", 20, ccc3(10, 20, 30), speed);
        // The fixed width makes start, end and duration independent of the font's glyphs and of
        // the text set later; a height of 0 leaves the height to the text.
        if (label) label->setDimensions(CCSize(100, 0));
        return label;
    }

    image_test_support::TempBundle bundle;
    CCDirector* director = nullptr;
    CCScene* scene = nullptr;
};

TEST_F(CRollLabelTest, InitTakesColourAndSpeed) {
    CRollLabel* label = makeLabel(12.5f);
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("roll", label->getString());
    EXPECT_EQ(10, label->getColor().r);
    EXPECT_EQ(30, label->getColor().b);
    EXPECT_FLOAT_EQ(12.5f, label->speed);
    EXPECT_TRUE(label->rolling);
    label->setOrigin(CCPoint(7, 8));
    EXPECT_FLOAT_EQ(7.0f, label->origin.x);
    EXPECT_FLOAT_EQ(8.0f, label->origin.y);
}

TEST_F(CRollLabelTest, RunsOnceAcrossItsParentThenHidesBoth) {
    struct Case {
        float parentX;
        float parentWidth;
        float speed;
        float start;
        float end;
        int seconds;
    };
    // A run starts half a label beyond the parent's right edge and ends half a label before its
    // left edge, with the parent's x added. The second row gives 100 + 300 + 50 = 450 and 100 - 50
    // = 50, so 400 points at speed 25 take 16 seconds; the first row has 500 points at speed 10,
    // hence 50 seconds.
    const Case cases[] = {{0, 400, 10, 450, -50, 50}, {100, 300, 25, 450, 50, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentX);
        CCNode* parent = CCNode::create();
        parent->setContentSize(CCSize(c.parentWidth, 40));
        parent->setPosition(CCPoint(c.parentX, 300));
        // Hidden beforehand, so the check after setString proves that a new text shows the parent
        // too.
        parent->setVisible(false);
        scene->addChild(parent);
        CRollLabel* label = makeLabel(c.speed);
        ASSERT_NE(nullptr, label);
        // The label needs its parent before setString, because the start and end points are worked
        // out in that call.
        parent->addChild(label);
        // With a parent, only the y of the origin counts: the 5 appears in neither the expected
        // start nor the end.
        label->setOrigin(CCPoint(5, 20));

        label->setString("news");
        ASSERT_FLOAT_EQ(100.0f, label->getContentSize().width);
        EXPECT_FLOAT_EQ(c.start, label->getPositionX());
        EXPECT_FLOAT_EQ(20.0f, label->getPositionY());
        EXPECT_FLOAT_EQ(c.end, label->endPoint.x);
        EXPECT_FLOAT_EQ(20.0f, label->endPoint.y);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(parent->isVisible());

        for (int s = 0; s < c.seconds; ++s) frame(1.0f);
        EXPECT_NEAR(c.end, label->getPositionX(), 1e-3f);
        EXPECT_FLOAT_EQ(20.0f, label->getPositionY());
        // Reaching the end point does not yet end the run; the flag still holds in the frame of
        // arrival.
        EXPECT_TRUE(label->rolling);
        // The frame after arriving ends the run; the next one hides.
        frame(1.0f);
        EXPECT_FALSE(label->rolling);
        EXPECT_TRUE(label->isVisible());
        frame(1.0f);
        EXPECT_FALSE(label->isVisible());
        EXPECT_FALSE(parent->isVisible());
        // Idle now: nothing moves or shows again.
        parent->setVisible(true);
        const float idleX = label->getPositionX();
        frame(1.0f);
        // The parent was shown again by hand. An idle label must leave it so, which means that
        // hiding happens once per run and not in each update.
        EXPECT_TRUE(parent->isVisible());
        EXPECT_FLOAT_EQ(idleX, label->getPositionX());

        // A new text starts again from the right.
        label->setString("more news");
        EXPECT_FLOAT_EQ(c.start, label->getPositionX());
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(label->rolling);
        frame(1.0f);
        // One second of the new run covers exactly one speed step: 450 - 10 = 440 in the first
        // case, 450 - 25 = 425 in the second.
        EXPECT_NEAR(c.start - c.speed, label->getPositionX(), 1e-3f);
        parent->removeFromParent();
    }
}

TEST_F(CRollLabelTest, WithoutParentRunsOneWidthLeftOfTheOrigin) {
    CRollLabel* label = makeLabel(10);
    ASSERT_NE(nullptr, label);
    // No parent holds this label, so the test keeps its own reference until the release at the
    // end.
    label->retain();
    label->setOrigin(CCPoint(300, 20));
    label->setString("news");
    EXPECT_FLOAT_EQ(300.0f, label->getPositionX());
    // Without a parent the run starts at the origin itself and goes one label width to the left:
    // 300 - 100 = 200.
    EXPECT_FLOAT_EQ(200.0f, label->endPoint.x);
    EXPECT_TRUE(label->isVisible());
    // seek gives the velocity towards the end point in points per second: the full speed to the
    // left, and no vertical part because start and end share the same y.
    const CCPoint v = label->seek();
    EXPECT_FLOAT_EQ(-10.0f, v.x);
    EXPECT_FLOAT_EQ(0.0f, v.y);
    // The label is not in the scene, so the director does not update it and the test makes the
    // calls itself. Ten steps of 10 points cover the 100 points.
    for (int s = 0; s < 10; ++s) label->update(1.0f);
    EXPECT_NEAR(200.0f, label->getPositionX(), 1e-3f);
    label->update(1.0f);
    EXPECT_FALSE(label->rolling);
    label->update(1.0f);
    EXPECT_FALSE(label->isVisible());
    // Once the run is over, seek answers zero, so an idle label has no velocity left to move it.
    EXPECT_FLOAT_EQ(0.0f, label->seek().x);
    label->release();
}

}  // namespace crolllabel_test

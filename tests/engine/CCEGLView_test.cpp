/*
 * Checks how the shared view turns a frame size, a design size and a policy into scales, a
 * viewport and a visible area, all without a GL window. A table of cases covers the policies;
 * single tests cover defaults, rejected input, an empty frame, the touch delegate and the view's
 * name. The frame size has to be set before the design size, because setting it resets the design.
 * The view is a singleton that keeps its state, so both fixtures purge the engine after a test.
 */
#include "cocos2d/CCEGLView.h"

#include <gtest/gtest.h>

#include <string>

#include "EngineTestSupport.h"
#include "cocos2d/rnNativeTouchDispatcher.h"

using namespace cocos2d;

namespace cceglview_test {

// One row: the inputs first, then what the view must report. The viewport is in frame pixels and
// may start at a negative offset; the visible size and origin are in design points.
struct PolicyCase {
    const char* name;
    float frameW, frameH;
    float designW, designH;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    CCRect viewPort;
    CCSize designAfter;  // the design size as the policy leaves it
    CCSize visible;
    CCPoint origin;
};

class ViewPolicyTest : public ::testing::TestWithParam<PolicyCase> {
protected:
    // Without this the next case would start with the sizes and policy of the one before.
    void TearDown() override { engine_test_support::purgeEngine(); }
};

TEST_P(ViewPolicyTest, ScalesViewPortAndVisibleArea) {
    const PolicyCase& c = GetParam();
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // Must come before the design size: the other way round, the design and its policy would be
    // lost to the reset.
    view->setFrameSize(c.frameW, c.frameH);
    view->setDesignResolutionSize(c.designW, c.designH, c.policy);

    EXPECT_EQ(view->getResolutionPolicy(), c.policy);
    // Both scales are frame over design, here 1024 / 1280 = 0.8 across and 768 / 720 = 1.0667 down
    // for the taller frame. Show-all uses the smaller on both axes, no-border the larger, and
    // exact fit keeps the two apart, which stretches the picture.
    EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-4);
    EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-4);
    const CCRect& vp = view->getViewPortRect();
    // The viewport is the scaled design centred in the frame. With show-all at 0.8 it is 720 * 0.8
    // = 576 high and starts at (768 - 576) / 2 = 96. With no-border at 1.0667 it is 1365.33 wide
    // and starts at (1024 - 1365.33) / 2 = -170.67, outside the frame. The tolerance allows for
    // thirds written with four decimals.
    EXPECT_NEAR(vp.origin.x, c.viewPort.origin.x, 1e-2);
    EXPECT_NEAR(vp.origin.y, c.viewPort.origin.y, 1e-2);
    EXPECT_NEAR(vp.size.width, c.viewPort.size.width, 1e-2);
    EXPECT_NEAR(vp.size.height, c.viewPort.size.height, 1e-2);
    // Only the two fixed policies change the design size. Fixed height scales by 900 / 720 = 1.25
    // and widens the design to 2000 / 1.25 = 1600; fixed width scales by 1280 / 1280 = 1 and makes
    // it 1024 / 1 = 1024 high.
    EXPECT_NEAR(view->getDesignResolutionSize().width, c.designAfter.width, 1e-3);
    EXPECT_NEAR(view->getDesignResolutionSize().height, c.designAfter.height, 1e-3);
    // Smaller than the design only where no-border cuts something off: 1024 / 1.0667 = 960 of 1280
    // points remain across. Bars don't reduce it, so under show-all it is the whole design.
    EXPECT_NEAR(view->getVisibleSize().width, c.visible.width, 1e-2);
    EXPECT_NEAR(view->getVisibleSize().height, c.visible.height, 1e-2);
    // Where the visible part starts within the design. In the wider no-border case the viewport
    // begins 180 pixels below the frame at scale 2, so 180 / 2 = 90 points are hidden at the
    // bottom and as many at the top.
    EXPECT_NEAR(view->getVisibleOrigin().x, c.origin.x, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().y, c.origin.y, 1e-2);
    // A policy may change the design but must leave the frame as it was set.
    EXPECT_TRUE(view->getFrameSize().equals(CCSize(c.frameW, c.frameH)));
}

// Frames of the same aspect as the design come first: there show-all and no-border must agree,
// with no bars and nothing cut. The taller and wider frames after them pull the two policies
// apart, each in the other direction. The last case has a frame smaller than the design: the scale
// is the smaller of 0.625 and 480 / 720 = 0.667, giving a height of 450 and bars of 15.
INSTANTIATE_TEST_SUITE_P(Policies, ViewPolicyTest,
                         ::testing::Values(PolicyCase{"SameAspectShowAll",
                                                      1920,
                                                      1080,
                                                      1280,
                                                      720,
                                                      kResolutionShowAll,
                                                      1.5f,
                                                      1.5f,
                                                      {0, 0, 1920, 1080},
                                                      {1280, 720},
                                                      {1280, 720},
                                                      {0, 0}},
                                           PolicyCase{"SameAspectNoBorder",
                                                      1920,
                                                      1080,
                                                      1280,
                                                      720,
                                                      kResolutionNoBorder,
                                                      1.5f,
                                                      1.5f,
                                                      {0, 0, 1920, 1080},
                                                      {1280, 720},
                                                      {1280, 720},
                                                      {0, 0}},
                                           PolicyCase{"TallerShowAllLetterboxes",
                                                      1024,
                                                      768,
                                                      1280,
                                                      720,
                                                      kResolutionShowAll,
                                                      0.8f,
                                                      0.8f,
                                                      {0, 96, 1024, 576},
                                                      {1280, 720},
                                                      {1280, 720},
                                                      {0, 0}},
                                           PolicyCase{"TallerNoBorderCutsSides",
                                                      1024,
                                                      768,
                                                      1280,
                                                      720,
                                                      kResolutionNoBorder,
                                                      1.0666667f,
                                                      1.0666667f,
                                                      {-170.6667f, 0, 1365.3333f, 768},
                                                      {1280, 720},
                                                      {960, 720},
                                                      {160, 0}},
                                           PolicyCase{"WiderShowAllPillarboxes",
                                                      2560,
                                                      1080,
                                                      1280,
                                                      720,
                                                      kResolutionShowAll,
                                                      1.5f,
                                                      1.5f,
                                                      {320, 0, 1920, 1080},
                                                      {1280, 720},
                                                      {1280, 720},
                                                      {0, 0}},
                                           PolicyCase{"WiderNoBorderCutsTopAndBottom",
                                                      2560,
                                                      1080,
                                                      1280,
                                                      720,
                                                      kResolutionNoBorder,
                                                      2,
                                                      2,
                                                      {0, -180, 2560, 1440},
                                                      {1280, 720},
                                                      {1280, 540},
                                                      {0, 90}},
                                           PolicyCase{"ExactFitStretches",
                                                      1024,
                                                      768,
                                                      1280,
                                                      720,
                                                      kResolutionExactFit,
                                                      0.8f,
                                                      1.0666667f,
                                                      {0, 0, 1024, 768},
                                                      {1280, 720},
                                                      {1280, 720},
                                                      {0, 0}},
                                           PolicyCase{"FixedHeightWidensDesign",
                                                      2000,
                                                      900,
                                                      1280,
                                                      720,
                                                      kResolutionFixedHeight,
                                                      1.25f,
                                                      1.25f,
                                                      {0, 0, 2000, 900},
                                                      {1600, 720},
                                                      {1600, 720},
                                                      {0, 0}},
                                           PolicyCase{"FixedWidthHeightensDesign",
                                                      1280,
                                                      1024,
                                                      1280,
                                                      720,
                                                      kResolutionFixedWidth,
                                                      1,
                                                      1,
                                                      {0, 0, 1280, 1024},
                                                      {1280, 1024},
                                                      {1280, 1024},
                                                      {0, 0}},
                                           PolicyCase{"SmallerShowAll",
                                                      800,
                                                      480,
                                                      1280,
                                                      720,
                                                      kResolutionShowAll,
                                                      0.625f,
                                                      0.625f,
                                                      {0, 15, 800, 450},
                                                      {1280, 720},
                                                      {1280, 720},
                                                      {0, 0}}),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) {
                             // Names the test after its row instead of a number. GoogleTest needs
                             // these names to be unique and made of letters, digits or
                             // underscores, so a new row must follow that.
                             return std::string(info.param.name);
                         });

class ViewTest : public ::testing::Test {
protected:
    void TearDown() override { engine_test_support::purgeEngine(); }
};

TEST_F(ViewTest, NoneBackendDefaults) {
    // Asking whether a view exists must not create one; the first sharedOpenGLView() call does,
    // and later calls return the same object.
    EXPECT_FALSE(CCEGLView::hasSharedOpenGLView());
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    EXPECT_EQ(view, CCEGLView::sharedOpenGLView());
    // There is no GL behind this view, yet the sizes below must be usable from the start, with
    // frame and design equal.
    EXPECT_FALSE(view->isOpenGLReady());
    EXPECT_TRUE(view->getFrameSize().equals(CCSize(1280, 720)));
    EXPECT_TRUE(view->getDesignResolutionSize().equals(CCSize(1280, 720)));
    EXPECT_TRUE(view->getVisibleSize().equals(CCSize(1280, 720)));
    EXPECT_TRUE(view->getVisibleOrigin().equals(CCPointZero));
    // No policy is in force until a design size is set, so the visible area is simply the full
    // frame.
    EXPECT_EQ(view->getResolutionPolicy(), kResolutionUnKnown);
    EXPECT_EQ(view->getTouchDelegate(), nullptr);
    // This call and the next have no window to act on and must still return normally.
    view->swapBuffers();
    view->setIMEKeyboardState(true);

    // Afterwards the shared view is gone, so the local pointer must not be used any more. TearDown
    // then purges an engine that has no view.
    view->end();
    EXPECT_FALSE(CCEGLView::hasSharedOpenGLView());
}

TEST_F(ViewTest, FrameSizeResetsDesignAndZeroDesignIsIgnored) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    view->setFrameSize(1920, 1080);
    view->setDesignResolutionSize(1280, 720, kResolutionShowAll);
    // A zero width would mean dividing by zero for the scale. The call is dropped as a whole: the
    // new policy isn't taken either, as the next two checks show.
    view->setDesignResolutionSize(0, 720, kResolutionNoBorder);
    EXPECT_EQ(view->getResolutionPolicy(), kResolutionShowAll);
    EXPECT_TRUE(view->getDesignResolutionSize().equals(CCSize(1280, 720)));

    view->setFrameSize(800, 600);
    EXPECT_TRUE(view->getFrameSize().equals(CCSize(800, 600)));
    // The old 1280 x 720 design doesn't survive a new frame size. Code that resizes the frame has
    // to set its design size again.
    EXPECT_TRUE(view->getDesignResolutionSize().equals(CCSize(800, 600)));
}

TEST_F(ViewTest, EmptyFrameKeepsVisibleAreaFinite) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    // An empty frame gives a scale of 0 / 1280 = 0, and a visible size found by dividing by it
    // would be 0 / 0, which is not a number. The view must report the full design at origin zero
    // instead.
    view->setFrameSize(0, 0);
    view->setDesignResolutionSize(1280, 720, kResolutionNoBorder);
    EXPECT_TRUE(view->getVisibleSize().equals(CCSize(1280, 720)));
    EXPECT_TRUE(view->getVisibleOrigin().equals(CCPointZero));
}

TEST_F(ViewTest, TouchDelegateAndName) {
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    rnNativeTouchDispatcher* d = new rnNativeTouchDispatcher();
    view->setTouchDelegate(d);
    EXPECT_EQ(view->getTouchDelegate(), d);
    // Taken off the view before the release below, so the view isn't left pointing at a deleted
    // object.
    view->setTouchDelegate(nullptr);
    EXPECT_EQ(view->getTouchDelegate(), nullptr);
    d->handleTouchesCancel(0, nullptr, nullptr, nullptr);  // the base does nothing
    d->release();

    view->setViewName("Tessarine");
    EXPECT_STREQ(view->getViewName(), "Tessarine");
    // A name that is too long is cut to its first 49 characters, not refused, and the result is
    // still a terminated string.
    view->setViewName(std::string(80, 'x').c_str());
    EXPECT_EQ(std::string(view->getViewName()), std::string(49, 'x'));
}

}  // namespace cceglview_test

// The layout progress bar: type and percentage from init, and init answering
// true even without an image.

#include "ui/controls/CProgressTimer.h"

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"

using Tessarine::CProgressTimer;
using namespace cocos2d;

namespace cprogresstimer_test {

// Each test gets a fresh bundle with one bar picture, 40 by 8, and a director with a view. Timers
// load the picture through the texture cache, which TearDown empties before purging the engine, so
// no picture is carried from one test into the next.
class CProgressTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        bundle.write("ui/bar.png", image_test_support::solidPng(40, 8, 0, 255, 0));
        CCDirector::sharedDirector()->setOpenGLView(CCEGLView::sharedOpenGLView());
    }
    void TearDown() override {
        CCTextureCache::purgeSharedTextureCache();
        engine_test_support::purgeEngine();
    }

    image_test_support::TempBundle bundle;
};

TEST_F(CProgressTimerTest, InitTakesTypeAndPercentAndAlwaysSucceeds) {
    struct Case {
        const char* file;
        int type;
        float percent;
        bool sprite;
        CCProgressTimerType wantType;
        float wantPercent;
    };
    // Types 0, 1 and 2 select radial, bar and horizontal bar; 7 and -1 lie outside that range and
    // fall back to the horizontal bar. The percentage is clamped to 0..100, so 150 becomes 100 and
    // -5 becomes 0. The last two rows have no usable picture, yet type and percentage are still
    // taken over.
    const Case cases[] = {
        {"ui/bar.png", 2, 40, true, kCCProgressTimerTypeHorizontalBar, 40},
        {"ui/bar.png", 0, 25, true, kCCProgressTimerTypeRadial, 25},
        {"ui/bar.png", 1, 150, true, kCCProgressTimerTypeBar, 100},
        {"ui/bar.png", 7, -5, true, kCCProgressTimerTypeHorizontalBar, 0},
        {"ui/bar.png", -1, 10, true, kCCProgressTimerTypeHorizontalBar, 10},
        {"ui/missing.png", 1, 50, false, kCCProgressTimerTypeBar, 50},
        {nullptr, 2, 50, false, kCCProgressTimerTypeHorizontalBar, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "null");
        CProgressTimer* timer = new CProgressTimer();
        // A true answer says nothing about the picture: a caller who needs to know whether it
        // loaded has to look at getSprite, as the next check does.
        EXPECT_TRUE(timer->init(c.file, c.type, 3.0f, c.percent, 2));
        EXPECT_EQ(c.sprite, timer->getSprite() != nullptr);
        EXPECT_EQ(c.wantType, timer->getType());
        EXPECT_FLOAT_EQ(c.wantPercent, timer->getPercentage());
        // The timer takes its size from the picture, so the width of 40 can be expected only where
        // a sprite exists.
        if (c.sprite) {
            EXPECT_FLOAT_EQ(40.0f, timer->getContentSize().width);
        }
        timer->release();
    }
    // The object from create is autoreleased, so unlike the timers in the loop it gets no release
    // here.
    CProgressTimer* made = CProgressTimer::create("ui/bar.png", 2, 0, 60, 0);
    ASSERT_NE(nullptr, made);
    EXPECT_FLOAT_EQ(60.0f, made->getPercentage());
    made->setUITag(3);
    EXPECT_EQ(3, made->getUITag());
}

}  // namespace cprogresstimer_test

// The fixed-time stamina screen drawn offscreen, dark and lit, for a look at
// the layout.

#include <gtest/gtest.h>

#include "ui/screens/activity/FixTimeActivityTestSupport.h"

namespace fixtimeactivityrender_test {

class FixTimeRender : public fixtime_test_support::FixTimeFixture {
protected:
    bool offscreen() const override { return true; }
    void shoot(const char* name) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(1);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("FixTimeRender", name));
    }
};

TEST_F(FixTimeRender, TheDarkLamp) {
    period(1, 1, 0);
    ASSERT_NE(nullptr, open());
    shoot("fixtime_dark");
}

TEST_F(FixTimeRender, TheLitLamp) {
    period(1, 4, 0x2);
    ASSERT_NE(nullptr, open());
    shoot("fixtime_lit");
}

// Halfway through the pour: the can tilted over the lamp, the oil falling.
TEST_F(FixTimeRender, TheCanPouring) {
    period(1, 1, 0);
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(deliverPictures());
    // The can as the tilt leaves it (the offscreen clock is not stepped).
    cocos2d::CCNode* can = Tessarine::NodeUtil::getDeepChildByTag(screen, Screen::kOilCanTag);
    ASSERT_NE(nullptr, can);
    can->setVisible(true);
    can->setRotation(-Screen::kTiltDegrees);
    Tessarine::NodeUtil::getDeepChildByTag(screen, Screen::kDarkTag)->setVisible(false);
    screen->callbackAddOilAnim();
    shoot("fixtime_pouring");
}

}  // namespace fixtimeactivityrender_test

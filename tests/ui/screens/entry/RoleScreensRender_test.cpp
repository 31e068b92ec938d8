// The role-creation screen and an intro-comic page drawn offscreen from the
// sample bundle, with screenshots: the animated standing figure stands where
// the layout puts it, the panel and the name field are drawn, and the comic's
// panels and text box show once the steps have played.

#include <gtest/gtest.h>

#include <cstdlib>

#include "base/RandomSource.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/CTalkLabel.h"
#include "ui/screens/entry/RoleScreensTestSupport.h"

namespace rolescreensrender_test {

using render_test_support::OffscreenRenderer;
using rolescreens_test_support::RoleScreensFixture;

class RoleScreensRender : public RoleScreensFixture {
protected:
    bool startView() override { return renderer.start(1280, 720, 1280, 720); }
    void TearDown() override {
        RoleScreensFixture::TearDown();
        renderer.stop();
        cocos2d::CCImage::purgeFontCached();
    }
    // Pictures in, a few frames, the pixels read.
    void draw(float seconds) {
        ASSERT_TRUE(deliverPictures());
        run(seconds);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
    }
    static bool bluish(const cocos2d::ccColor4B& c) { return c.b > c.r + 40 && c.b > 120; }
    static int brightness(const cocos2d::ccColor4B& c) { return (c.r + c.g + c.b) / 3; }
    static bool rgbNear(const cocos2d::ccColor4B& got, const cocos2d::ccColor3B& want) {
        return std::abs(got.r - want.r) <= 6 && std::abs(got.g - want.g) <= 6 && std::abs(got.b - want.b) <= 6;
    }

    OffscreenRenderer renderer;
};

TEST_F(RoleScreensRender, RoleCreationScreen) {
    {
        KDX::ScopedRandomScript script({0, 3, 5});  // profession 2, "刘云飞"
        app->SwitchTo_RoleCreationScene();
        frame();
    }
    ASSERT_NE(nullptr, running<Tessarine::RoleCreationScene>());
    ASSERT_NO_FATAL_FAILURE(draw(2.0f));
    EXPECT_TRUE(renderer.saveScreenshot("RoleScreensRender", "role_creation"));

    // The animated figure of profession 2 stands with its feet on (540, 190),
    // scaled 1.2 (112 points high): its blue coat over the page's round
    // backdrop, its head above, and beside it the backdrop alone.
    const cocos2d::ccColor3B coat = {70, 120, 210};
    const cocos2d::ccColor3B skin = {240, 205, 170};
    EXPECT_TRUE(rgbNear(renderer.pixelAtPoint(540, 260), coat));
    EXPECT_TRUE(rgbNear(renderer.pixelAtPoint(540, 294), skin));
    EXPECT_FALSE(rgbNear(renderer.pixelAtPoint(600, 260), coat));
    EXPECT_FALSE(rgbNear(renderer.pixelAtPoint(540, 330), skin));
    EXPECT_FALSE(bluish(renderer.pixelAtPoint(540, 520)));
    // The right panel is lighter than the backdrop beside it; the name field
    // is the input box's light face.
    EXPECT_GT(brightness(renderer.pixelAtPoint(1040, 120)), brightness(renderer.pixelAtPoint(780, 120)) + 20);
}

TEST_F(RoleScreensRender, IntroComicPage) {
    app->SwitchTo_NewbieComicScene();
    frame();
    Tessarine::NewbieComicScene* scene = running<Tessarine::NewbieComicScene>();
    ASSERT_NE(nullptr, scene);
    // Three panels, each shown with its text typed out.
    for (int step = 0; step < 3; ++step) {
        run(0.5f);
        ASSERT_NE(nullptr, scene->getComicLayer());
        scene->getComicLayer()->getTalkLabel()->stopTalk();
        if (step < 2)
            scene->getComicLayer()->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventClick,
                                                         nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(draw(0.1f));
    EXPECT_TRUE(renderer.saveScreenshot("RoleScreensRender", "comic_page0"));
    // The middle panel's picture: the traveller's ink figure on the road
    // under a light evening sky; and the dark text box over the light page.
    EXPECT_LT(brightness(renderer.pixelAtPoint(682, 280)), 60);
    EXPECT_GT(brightness(renderer.pixelAtPoint(640, 490)), 150);
    EXPECT_LT(brightness(renderer.pixelAtPoint(1000, 60)), 70);
    EXPECT_GT(brightness(renderer.pixelAtPoint(1000, 160)), 100);
    EXPECT_EQ(2, scene->getComicLayer()->getStep());
}

}  // namespace rolescreensrender_test

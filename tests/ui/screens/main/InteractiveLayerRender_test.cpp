// The NPC dialog drawn offscreen from the sample bundle's layout, with two
// missions to hand in, one to accept and a shop, after its entrance.

#include <gtest/gtest.h>

#include "InteractiveTestSupport.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "ui/screens/main/InteractiveLayer.h"

namespace interactiverender_test {

using interactive_test_support::InteractiveFixture;
using render_test_support::OffscreenRenderer;

class InteractiveLayerRender : public InteractiveFixture {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(InteractiveLayerRender, FourEntries) {
    addMission(1, 0, 1, "讨伐山贼");
    addMission(2, 0, 1, "寻找药草");
    addMission(3, 0, 1, "拜见掌门");
    hold(1, true);
    hold(2, true);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = makeNpc({3}, {1, 2}, {shop("杂货铺"), shop("铁匠铺")});
    const cocos2d::ccColor4B background = cocos2d::ccc4(40, 70, 60, 255);
    mainScene->addChild(cocos2d::CCLayerColor::create(background, 1280, 720), -1);

    app->showNpcInteraction(npc, false, false);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(30, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("InteractiveLayerRender", "four_entries"));
    EXPECT_EQ(4u, dialog()->getCommandCount());
    // The panel covers the middle; the shade leaves the corners dark.
    EXPECT_FALSE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(640, 360), background, 6));
}

}  // namespace interactiverender_test

// The clip layer: its touch flags, and offscreen frames that show its
// children only inside its unscaled rectangle at its world origin, a clip
// inside a clip kept inside the outer one, and the scissor put back after.

#include "ui/controls/CommonClipLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "engine/EngineTestSupport.h"
#include "engine/RenderTestSupport.h"

using Tessarine::CommonClipLayer;

namespace commoncliplayer_test {

const cocos2d::ccColor4B kBlue = {0, 0, 255, 255};
const cocos2d::ccColor4B kRed = {255, 0, 0, 255};
const cocos2d::ccColor4B kGreen = {0, 255, 0, 255};
const cocos2d::ccColor4B kYellow = {255, 255, 0, 255};

struct Probe {
    float x, y;
    cocos2d::ccColor4B colour;
};

std::string describe(const cocos2d::ccColor4B& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

cocos2d::CCLayerColor* solid(const cocos2d::ccColor4B& colour, float x, float y, float w, float h) {
    cocos2d::CCLayerColor* layer = cocos2d::CCLayerColor::create(colour, w, h);
    layer->setPosition(cocos2d::CCPoint(x, y));
    return layer;
}

CommonClipLayer* clip(float x, float y, float w, float h) {
    CommonClipLayer* layer = CommonClipLayer::create();
    layer->setAnchorPoint(cocos2d::CCPointZero);
    layer->setPosition(cocos2d::CCPoint(x, y));
    layer->setContentSize(cocos2d::CCSize(w, h));
    return layer;
}

TEST(CommonClipLayerBasics, TakesPartInTouchesWithoutEventsOfItsOwn) {
    engine_test_support::purgeEngine();
    CommonClipLayer* layer = CommonClipLayer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTouchFlags(), 0x60000000u);
    EXPECT_EQ(layer->getUITag(), 0);
    // Without a GL context the scissor helpers do nothing.
    const CommonClipLayer::ScissorState state = CommonClipLayer::beginScissor(cocos2d::CCRect(0, 0, 10, 10));
    EXPECT_FALSE(state.active);
    CommonClipLayer::endScissor(state);
    layer->visit();
    engine_test_support::purgeEngine();
}

class CommonClipLayerRender : public ::testing::Test {
protected:
    void TearDown() override { renderer.stop(); }

    // A 160 x 120 design on a 320 x 240 frame with a blue background.
    void startScene() {
        ASSERT_TRUE(renderer.start(320, 240, 160, 120));
        scene = cocos2d::CCScene::create();
        scene->addChild(cocos2d::CCLayerColor::create(kBlue), -1);
        cocos2d::CCDirector::sharedDirector()->runWithScene(scene);
    }
    void expectProbes(const Probe* probes, size_t count, const char* step) {
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("CommonClipLayer", step));
        for (size_t i = 0; i < count; ++i) {
            const cocos2d::ccColor4B got = renderer.pixelAtPoint(probes[i].x, probes[i].y);
            EXPECT_TRUE(render_test_support::OffscreenRenderer::colorNear(got, probes[i].colour))
                << step << " at (" << probes[i].x << ", " << probes[i].y << ") got " << describe(got);
        }
    }

    render_test_support::OffscreenRenderer renderer;
    cocos2d::CCScene* scene = nullptr;
};

TEST_F(CommonClipLayerRender, ClipsToItsUnscaledRectangleAtItsWorldOrigin) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    cocos2d::CCNode* holder = cocos2d::CCNode::create();
    holder->setPosition(cocos2d::CCPoint(10, 10));
    scene->addChild(holder);
    // World origin (20, 20); drawn twice as large, clipped at 40 x 30.
    CommonClipLayer* layer = clip(10, 10, 40, 30);
    layer->setScale(2.0f);
    layer->addChild(solid(kRed, 0, 0, 100, 100));
    holder->addChild(layer);
    // Drawn after the clip layer: the scissor is off again.
    scene->addChild(solid(kYellow, 140, 100, 10, 10), 5);

    const Probe probes[] = {
        {21, 21, kRed},  {59, 49, kRed},  {40, 35, kRed},
        {61, 30, kBlue}, {30, 51, kBlue}, {19, 30, kBlue}, {30, 19, kBlue}, {90, 70, kBlue},
        {145, 105, kYellow},
    };
    expectProbes(probes, sizeof(probes) / sizeof(probes[0]), "scaled");
}

TEST_F(CommonClipLayerRender, AClipInsideAClipStaysInsideAndGivesTheOuterOneBack) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    CommonClipLayer* outer = clip(10, 10, 60, 60);
    scene->addChild(outer);
    // Inner: world (40, 40) to (100, 100), of which the outer shows up to 70.
    CommonClipLayer* inner = clip(30, 30, 60, 60);
    inner->addChild(solid(kRed, 0, 0, 100, 100));
    outer->addChild(inner, 0);
    // Drawn after the inner clip, still inside the outer one.
    outer->addChild(solid(kGreen, 0, 0, 100, 20), 1);
    scene->addChild(solid(kYellow, 140, 100, 10, 10), 5);

    const Probe probes[] = {
        {50, 50, kRed},   {68, 68, kRed},   {75, 50, kBlue}, {50, 75, kBlue}, {38, 50, kBlue},
        {20, 20, kGreen}, {68, 12, kGreen}, {80, 20, kBlue}, {5, 20, kBlue},
        {145, 105, kYellow},
    };
    expectProbes(probes, sizeof(probes) / sizeof(probes[0]), "nested");
}

TEST_F(CommonClipLayerRender, AHiddenClipLayerDrawsNothingAndLeavesTheScissorOff) {
    ASSERT_NO_FATAL_FAILURE(startScene());
    CommonClipLayer* layer = clip(10, 10, 20, 20);
    layer->addChild(solid(kRed, 0, 0, 20, 20));
    layer->setVisible(false);
    scene->addChild(layer);
    scene->addChild(solid(kYellow, 100, 80, 10, 10), 5);
    const Probe probes[] = {{15, 15, kBlue}, {105, 85, kYellow}};
    expectProbes(probes, sizeof(probes) / sizeof(probes[0]), "hidden");
}

}  // namespace commoncliplayer_test

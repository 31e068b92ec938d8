// The common layer: its starting state, the popup animation on the stepped
// clock (the first hide, cancelling, the mask's fade, leaving the scene) and
// the back and menu keys.

#include "ui/controls/CommonLayer.h"

#include <gtest/gtest.h>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"

using Tessarine::CommonLayer;

namespace commonlayer_test {

// Counts the virtual callbacks and keys, then does the base's work.
class RecLayer : public CommonLayer {
public:
    static RecLayer* make() {
        RecLayer* layer = new RecLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // The base call does the real hiding, so it must stay; the count shows when and how often the
    // layer gets there.
    void callbackVisibleFalse() override {
        ++hidden;
        CommonLayer::callbackVisibleFalse();
    }
    void callbackVisibleTrue() override {
        ++shown;
        CommonLayer::callbackVisibleTrue();
    }
    // The key handlers only count and leave out the base, so a key press has no other effect in
    // these tests.
    void keyBackClicked() override { ++backKeys; }
    void keyMenuClicked() override { ++menuKeys; }

    int hidden = 0;
    int shown = 0;
    int backKeys = 0;
    int menuKeys = 0;
};

class CommonLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        // runWithScene only names the next scene; this frame makes it the running one, so layers
        // added later enter a live scene.
        frame(0.0f);
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    void frame(float seconds) {
        // The clock moves before the loop runs, so this very frame sees the elapsed time.
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Frames of 0.02 s until seconds have passed (the frame that starts an
    // action only starts its clock).
    void run(float seconds) {
        // Repeated subtraction leaves a tiny float remainder, and the small limit keeps it from
        // causing one more frame. A run of 0.05 takes steps of 0.02, 0.02 and 0.01.
        while (seconds > 1e-4f) {
            const float step = seconds > 0.02f ? 0.02f : seconds;
            frame(step);
            seconds -= step;
        }
    }
    // A popup layer in the scene with a panel and a mask, as layouts build it.
    RecLayer* popupLayer(bool withPanel = true, bool withMask = true) {
        RecLayer* layer = RecLayer::make();
        layer->popupEnabled = true;
        // panel and mask point to the parts of the layer built last. When a part is left out, its
        // pointer keeps the old value, so a test must not read it then.
        if (withPanel) {
            panel = cocos2d::CCNode::create();
            layer->addChild(panel, 1, CommonLayer::kPopupPanelTag);
        }
        if (withMask) {
            // 37 is neither of the values the fades end on, 0 and 100, so an untouched mask can be
            // told apart.
            mask = cocos2d::CCLayerColor::create(cocos2d::ccc4(0, 0, 0, 37));
            layer->addChild(mask, 0, CommonLayer::kPopupMaskTag);
        }
        scene->addChild(layer);
        return layer;
    }
    // Shows the layer after its first (immediate) hide, to the end.
    void builtAndShown(RecLayer* layer) {
        // Uses up the skip flag that a new layer starts with, so the next hide will animate.
        // Afterwards hidden and shown both stand at 1, which the counts in the tests build on.
        layer->setVisible(false);
        layer->setVisible(true);
        frame(0.0f);
        run(0.3f);
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
    cocos2d::CCNode* panel = nullptr;
    cocos2d::CCLayerColor* mask = nullptr;
};

TEST_F(CommonLayerTest, StartsAsAPlainDialogLayer) {
    CommonLayer* layer = CommonLayer::create();
    ASSERT_NE(nullptr, layer);
    EXPECT_TRUE(layer->releaseOnClose);
    EXPECT_FALSE(layer->popupEnabled);
    // Set from the start, so a layer that is hidden right after being built vanishes without an
    // animation.
    EXPECT_TRUE(layer->skipNextHideAnimation);
    EXPECT_EQ(0x60000000u, layer->getTouchFlags());
    EXPECT_EQ(0, layer->getUITag());
    EXPECT_EQ(0, layer->getUIZOrder());
    EXPECT_TRUE(layer->initAfterCreate());
    EXPECT_EQ(nullptr, layer->getMenuSelectorFunc("btnClose"));
    EXPECT_EQ(nullptr, layer->getMenuSelectorFunc(""));
    EXPECT_TRUE(layer->isVisible());
}

TEST_F(CommonLayerTest, FirstHideIsImmediateLaterHidesAnimate) {
    RecLayer* layer = popupLayer();
    layer->setVisible(false);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(1, layer->hidden);
    EXPECT_FALSE(layer->skipNextHideAnimation);

    layer->setVisible(true);
    EXPECT_TRUE(layer->isVisible());
    // The small scale is set by setVisible itself, before a frame has run, so the panel cannot
    // flash at full size.
    EXPECT_FLOAT_EQ(0.1f, panel->getScale());
    // callbackVisibleTrue belongs to the end of the animation and not to its start.
    EXPECT_EQ(0, layer->shown);
    frame(0.0f);
    run(0.3f);
    EXPECT_EQ(1, layer->shown);
    EXPECT_FLOAT_EQ(1.0f, panel->getScale());

    layer->setVisible(false);
    // Starts the clock of the new actions. Without this frame the first step of run() would be
    // spent on that, and the times below would be off by 0.02 s.
    frame(0.0f);
    run(0.15f);
    EXPECT_TRUE(layer->isVisible()) << "visible while the hide animates";
    EXPECT_EQ(1, layer->hidden);
    // Brings the total to 0.25 s, past the 0.2 s that the hide takes.
    run(0.1f);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(2, layer->hidden);
    // The hide leaves the panel small; it is the next show that sets its scale again.
    EXPECT_NEAR(0.2f, panel->getScale(), 1e-4f);
}

TEST_F(CommonLayerTest, SkipNextHideMakesExactlyThatHideImmediate) {
    RecLayer* layer = popupLayer();
    builtAndShown(layer);
    layer->skipNextHideAnimation = true;
    layer->setVisible(false);
    EXPECT_FALSE(layer->isVisible());
    // One hide from builtAndShown and this one.
    EXPECT_EQ(2, layer->hidden);
    EXPECT_FALSE(layer->skipNextHideAnimation);

    // Shown again to prove that the flag served for one hide only: the next one stays visible
    // until its animation ends.
    layer->setVisible(true);
    frame(0.0f);
    run(0.3f);
    layer->setVisible(false);
    EXPECT_TRUE(layer->isVisible());
    frame(0.0f);
    run(0.3f);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(3, layer->hidden);
}

TEST_F(CommonLayerTest, ShowDuringHideCancelsTheHide) {
    RecLayer* layer = popupLayer();
    builtAndShown(layer);
    ASSERT_EQ(1, layer->shown);

    layer->setVisible(false);
    frame(0.0f);
    // Half of the hide's 0.2 s, so the cancelling show arrives in the middle of it.
    run(0.1f);
    EXPECT_NE(1.0f, panel->getScale()) << "the hide is under way";
    layer->setVisible(true);
    EXPECT_FLOAT_EQ(0.1f, panel->getScale()) << "the panel restarts";
    frame(0.0f);
    // Far longer than either animation, so a hide that was still pending would have ended by now.
    run(1.0f);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(1, layer->hidden) << "the pending hide never ends";
    EXPECT_EQ(2, layer->shown);
    EXPECT_FLOAT_EQ(1.0f, panel->getScale());
}

TEST_F(CommonLayerTest, LayerWithoutPopupHidesAtOnceEveryTime) {
    RecLayer* layer = popupLayer();
    layer->popupEnabled = false;
    for (int i = 1; i <= 3; ++i) {
        layer->setVisible(true);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_FLOAT_EQ(1.0f, panel->getScale()) << "no animation";
        layer->setVisible(false);
        EXPECT_FALSE(layer->isVisible());
        EXPECT_EQ(i, layer->hidden);
    }
    run(0.5f);
    // Without the popup, callbackVisibleTrue is not called at all, while each hide still goes
    // through callbackVisibleFalse.
    EXPECT_EQ(0, layer->shown);
    EXPECT_EQ(3, layer->hidden);
    EXPECT_TRUE(layer->skipNextHideAnimation) << "only popup hides use the flag";
    EXPECT_EQ(0u, panel->numberOfRunningActions());
}

TEST_F(CommonLayerTest, MissingPanelOrMaskShowsAndHidesAtOnce) {
    struct Case {
        bool panel;
        bool mask;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        RecLayer* layer = popupLayer(c.panel, c.mask);
        // Cleared so that an immediate hide can only come from the missing part and not from the
        // flag.
        layer->skipNextHideAnimation = false;
        // An odd scale on the layer itself, to show that this way of showing puts it back to 1.
        layer->setScale(0.5f);
        layer->setVisible(true);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(1, layer->shown) << c.panel << c.mask;
        EXPECT_FLOAT_EQ(1.0f, layer->getScale());
        layer->setVisible(false);
        EXPECT_FALSE(layer->isVisible()) << c.panel << c.mask;
        EXPECT_EQ(1, layer->hidden);
        // Each case builds its own layer, so the old one leaves the scene first.
        layer->removeFromParent();
    }
}

TEST_F(CommonLayerTest, MaskWaitsThenFadesToOneHundredAndOutOnHide) {
    RecLayer* layer = popupLayer();
    layer->setVisible(false);
    layer->setVisible(true);
    frame(0.0f);
    // Just short of the 0.2 s wait. The next run reaches 0.28 s, inside the fade, and the one
    // after it 0.48 s, when the fade is over.
    run(0.18f);
    EXPECT_EQ(37, mask->getOpacity()) << "unchanged for the first 0.2 s";
    run(0.1f);
    EXPECT_GT(mask->getOpacity(), 0);
    EXPECT_LT(mask->getOpacity(), 100);
    run(0.2f);
    EXPECT_EQ(100, mask->getOpacity());

    layer->setVisible(false);
    frame(0.0f);
    run(0.05f);
    EXPECT_GT(mask->getOpacity(), 0);
    EXPECT_LT(mask->getOpacity(), 100);
    // At 0.11 s the mask is already clear, but the layer hides only when the panel's longer
    // animation ends.
    run(0.06f);
    EXPECT_EQ(0, mask->getOpacity());
    EXPECT_TRUE(layer->isVisible()) << "the panel's 0.2 s decide";
}

TEST_F(CommonLayerTest, LeavingTheSceneStopsTheAnimations) {
    RecLayer* layer = popupLayer();
    builtAndShown(layer);
    layer->setVisible(false);
    frame(0.0f);
    EXPECT_EQ(1u, panel->numberOfRunningActions());
    EXPECT_EQ(1u, mask->numberOfRunningActions());

    // Removal drops the scene's reference, so the test holds one of its own to read the layer
    // afterwards.
    layer->retain();
    // Passing false leaves out the cleanup that would stop the actions anyway, so it must be the
    // leaving itself that stops them.
    layer->removeFromParentAndCleanup(false);
    EXPECT_EQ(0u, panel->numberOfRunningActions());
    EXPECT_EQ(0u, mask->numberOfRunningActions());
    run(0.5f);
    // The 1 is from the first hide in builtAndShown. The interrupted one never reaches its end,
    // which is also why the layer still counts as visible.
    EXPECT_EQ(1, layer->hidden) << "no callback after leaving";
    EXPECT_TRUE(layer->isVisible());
    layer->release();
}

// Keys reach a layer through the node tree only when its flags hold the key.
TEST_F(CommonLayerTest, KeysReachOnlyLayersThatAcceptThem) {
    scene->setTouchFlags(cocos2d::kCCNodeTouchPassOn);
    RecLayer* below = RecLayer::make();
    // The two added bits are the back and menu keys, in that order; the default flags hold
    // neither.
    below->setTouchFlags(CommonLayer::kDefaultTouchFlags | 0x100000u | 0x200000u);
    scene->addChild(below);
    RecLayer* above = RecLayer::make();
    // Added last and so in front of the other layer, yet the walk must pass it by because its
    // flags lack the key bits.
    scene->addChild(above);

    struct Case {
        unsigned int event;
        int back;
        int menu;
    };
    // The counters add up over both cases, so the second row still expects the back key of the
    // first.
    const Case cases[] = {{0x100000u, 1, 0}, {0x200000u, 1, 1}};
    for (const Case& c : cases) {
        cocos2d::CCNode* taker =
            scene->rnDisptchTouchEvent(cocos2d::CCPointZero, c.event, nullptr, cocos2d::CCNode::rnDisptchChildrenFirst);
        EXPECT_EQ(below, taker) << c.event;
        EXPECT_EQ(c.back, below->backKeys) << c.event;
        EXPECT_EQ(c.menu, below->menuKeys) << c.event;
        EXPECT_EQ(0, above->backKeys + above->menuKeys) << c.event;
    }

    // The answer is the part of the event the layer accepts.
    EXPECT_EQ(0x100000u, below->rnOnNativeTouchEvent(cocos2d::CCPointZero, 0x100000u, nullptr));
    EXPECT_EQ(0x200000u, below->rnOnNativeTouchEvent(cocos2d::CCPointZero, 0x200000u, nullptr));
    // The call answers 0 because the layer does not accept the key, but its handler has run all
    // the same, as the last check shows.
    EXPECT_EQ(0u, above->rnOnNativeTouchEvent(cocos2d::CCPointZero, 0x100000u, nullptr));
    EXPECT_EQ(0u, below->rnOnNativeTouchEvent(cocos2d::CCPointZero, 1u, nullptr));
    // The flags gate the walk, not the call itself.
    EXPECT_EQ(2, below->backKeys);
    EXPECT_EQ(2, below->menuKeys);
    EXPECT_EQ(1, above->backKeys);
}

}  // namespace commonlayer_test

// The toast: the shared panel, its four lines, the 200 ms window, the timer
// on the stepped clock, closing, moving to a new scene and purging.

#include "ui/screens/entry/TipInfoLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"

using Tessarine::TipInfoLayer;

namespace tipinfolayer_test {

// The window keeps its last time across tests: each run starts the clock far
// beyond every earlier one.
int64_t NextClockStart() {
    static int64_t runs = 0;
    ++runs;
    return 2000000000LL * 1000000LL + runs * 1000000LL * 1000000LL;
}

class TipInfoLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime(NextClockStart());
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
    }
    void TearDown() override {
        TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useRealTime();
    }
    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Runs frames of at most 0.1 s until seconds have passed.
    void run(float seconds) {
        while (seconds > 1e-4f) {
            float step = seconds > 0.1f ? 0.1f : seconds;
            frame(step);
            seconds -= step;
        }
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        TipInfoLayer* tip = TipInfoLayer::sharedTipInfo();
        if (!tip) return out;
        for (int i = 0; i < TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible()) out.push_back(line->getString());
        }
        return out;
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

typedef std::vector<std::string> Lines;

TEST_F(TipInfoLayerTest, NoticesStackNewestFirstAndCloseTogether) {
    TipInfoLayer* tip = TipInfoLayer::create("一", 3, false);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(scene, tip->getParent());
    EXPECT_EQ(TipInfoLayer::kLayoutTag, tip->getTag());
    EXPECT_EQ(TipInfoLayer::kZOrder, tip->getZOrder());
    run(1.0f);
    EXPECT_EQ(tip, TipInfoLayer::create("二", 3, false));
    run(1.0f);
    EXPECT_EQ(tip, TipInfoLayer::create("三", 3, false));
    EXPECT_EQ(Lines({"三", "二", "一"}), lines());
    // All go 3 s after the third notice, not 3 s after the first.
    run(2.9f);
    EXPECT_EQ(Lines({"三", "二", "一"}), lines());
    run(0.2f);
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));
}

TEST_F(TipInfoLayerTest, ANoticeWithin200msIsDroppedWithItsTime) {
    TipInfoLayer* tip = TipInfoLayer::create("first", 3, false);
    ASSERT_NE(nullptr, tip);
    run(0.1f);
    EXPECT_EQ(tip, TipInfoLayer::create("second", 10, false));
    EXPECT_EQ(Lines({"first"}), lines());
    EXPECT_NEAR(2.9f, tip->getRemainingTime(), 0.01f);
    // 200 ms after the accepted one counts again.
    run(0.1f);
    TipInfoLayer::create("third", 3, false);
    EXPECT_EQ(Lines({"third", "first"}), lines());
}

TEST_F(TipInfoLayerTest, AFifthNoticeReplacesOnlyTheFirstLine) {
    const char* texts[] = {"1", "2", "3", "4", "5"};
    for (const char* t : texts) {
        ASSERT_NE(nullptr, TipInfoLayer::create(t, 3, false)) << t;
        run(0.3f);
    }
    EXPECT_EQ(Lines({"5", "3", "2", "1"}), lines());
}

TEST_F(TipInfoLayerTest, NoTimeStaysUntilClosedAndReattachesToTheCurrentScene) {
    TipInfoLayer* tip = TipInfoLayer::create("stays", 0, false);
    ASSERT_NE(nullptr, tip);
    run(30.0f);
    EXPECT_EQ(Lines({"stays"}), lines());

    TipInfoLayer::closeTip();
    EXPECT_EQ(tip, TipInfoLayer::sharedTipInfo());  // kept for reuse
    EXPECT_EQ(nullptr, tip->getParent());
    EXPECT_TRUE(lines().empty());

    cocos2d::CCScene* next = cocos2d::CCScene::create();
    director->replaceScene(next);
    frame(0.1f);
    EXPECT_EQ(tip, TipInfoLayer::create("again", 2, false));
    EXPECT_EQ(next, tip->getParent());
    EXPECT_EQ(Lines({"again"}), lines());
    run(2.1f);
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
}

TEST_F(TipInfoLayerTest, BackKeyAndPurgeEndTheInstance) {
    TipInfoLayer* tip = TipInfoLayer::create("back", 3, false);
    ASSERT_NE(nullptr, tip);
    tip->keyBackClicked();
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));

    run(0.3f);
    ASSERT_NE(nullptr, TipInfoLayer::create("purged", 3, false));
    TipInfoLayer::purgeData();
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));
    TipInfoLayer::purgeData();  // nothing left to purge
    TipInfoLayer::closeTip();
}

TEST_F(TipInfoLayerTest, EmptyTextFailsAndPurgesTheInstance) {
    EXPECT_EQ(nullptr, TipInfoLayer::create("", 3, false));
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));
    run(0.3f);
    EXPECT_EQ(nullptr, TipInfoLayer::create(nullptr, 3, false));

    run(0.3f);
    ASSERT_NE(nullptr, TipInfoLayer::create("shown", 3, false));
    run(0.3f);
    EXPECT_EQ(nullptr, TipInfoLayer::create("", 3, false));
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());

    // Within the window even an empty text is only dropped: the panel comes
    // back empty and shows nothing.
    TipInfoLayer* tip = TipInfoLayer::create("", 3, false);
    ASSERT_NE(nullptr, tip);
    EXPECT_TRUE(lines().empty());
}

TEST_F(TipInfoLayerTest, ModalPanelsTakeTouchesOthersLetThemThrough) {
    TipInfoLayer* tip = TipInfoLayer::create("modal", 3, true);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(TipInfoLayer::kModalTouchBits, tip->getTouchFlags() & TipInfoLayer::kModalTouchBits);
    run(0.3f);
    TipInfoLayer::create("not modal", 3, false);
    EXPECT_EQ(0u, tip->getTouchFlags() & TipInfoLayer::kModalTouchBits);
    // A point on the panel finds nothing to take it.
    const cocos2d::CCSize win = director->getWinSize();
    scene->setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    EXPECT_EQ(nullptr, scene->rnDisptchTouchEvent(cocos2d::CCPoint(win.width / 2, win.height * 0.78f),
                                                  cocos2d::kCCTouchEventClick, nullptr,
                                                  cocos2d::CCNode::rnDisptchChildrenFirst));
}

}  // namespace tipinfolayer_test

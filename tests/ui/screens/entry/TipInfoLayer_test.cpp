// The toast, built from the sample bundle's layout: the shared panel, its
// four lines, the 200 ms window, the timer on the stepped clock, closing,
// moving to a new scene, purging and the modal touch bits.

#include "ui/screens/entry/TipInfoLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"
#include "ui/layout/UIXMLMgr.h"

#ifndef TESSARINE_BUNDLE_DIR
// Used when the build passes no directory. The path is relative, so the tests must then be started
// from the folder that holds the bundle.
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace tipinfolayer_test {

using Tessarine::TipInfoLayer;

typedef std::vector<std::string> Lines;

// The window keeps its last time across tests: each run starts the clock far
// beyond every earlier one.
int64_t NextClockStart() {
    // The counter lives as long as the process, so each call gives a later start. The first call
    // returns 2,001,000,000,000,000 and the second 2,002,000,000,000,000.
    static int64_t runs = 0;
    ++runs;
    return 2000000000LL * 1000000LL + runs * 1000000LL * 1000000LL;
}

// Each test gets a fresh engine, a stepped clock and a running scene. Tests reach the panel
// through TipInfoLayer's static calls and move time only with frame and run, so every expiry falls
// on a known step. The panel is one shared object: create returns the same pointer for as long as
// the instance lives, and many checks compare pointers for that reason.
class TipInfoLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared panel goes before the engine it is built on. The clock is switched to stepped
        // time before the director runs its first frame, and the bundle root is set before any
        // layout is read.
        TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        cocos2d::CCClock::useSteppedTime(NextClockStart());
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        director = cocos2d::CCDirector::sharedDirector();
        director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        // A frame of no length lets the director make the scene the running one without using up
        // any time. Panels created afterwards attach to it.
        frame(0.0f);
    }
    void TearDown() override {
        // Undoes the setup in the same order, panel first, and gives the clock back to real time
        // for tests outside this class.
        TipInfoLayer::purgeData();
        engine_test_support::purgeEngine();
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCClock::useRealTime();
    }
    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        // The clock moves first, so the frame that follows already sees the new time.
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Runs frames of at most 0.1 s until seconds have passed.
    void run(float seconds) {
        // The small limit absorbs the rounding left by repeated subtraction: 0.3 s gives three
        // steps and not a fourth, tiny one. A length of 0.25 s runs as 0.1, 0.1 and 0.05.
        while (seconds > 1e-4f) {
            float step = seconds > 0.1f ? 0.1f : seconds;
            frame(step);
            seconds -= step;
        }
    }
    // The texts of the visible lines, first line first.
    static Lines lines() {
        // No panel and a panel without visible lines both give an empty result, so tests that care
        // about the difference also check sharedTipInfo.
        Lines out;
        TipInfoLayer* tip = TipInfoLayer::sharedTipInfo();
        if (!tip) return out;
        for (int i = 0; i < TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible()) out.push_back(line->getString());
        }
        return out;
    }
    void switchScene(cocos2d::CCScene* next) {
        director->replaceScene(next);
        // The new scene takes over during this frame, which is why the member is updated only
        // afterwards. The frame also costs 0.1 s, which counts toward the notice window.
        frame(0.1f);
        scene = next;
    }

    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

TEST_F(TipInfoLayerTest, NoticesStackNewestFirstAndCloseTogether) {
    TipInfoLayer* tip = TipInfoLayer::create("一", 3, false);
    ASSERT_NE(nullptr, tip);
    EXPECT_EQ(scene, tip->getParent());
    EXPECT_EQ(TipInfoLayer::kLayoutTag, tip->getTag());
    EXPECT_EQ(tip->getUIZOrder(), tip->getZOrder());
    EXPECT_GT(tip->getZOrder(), 9000) << "above the message boxes";
    for (int i = 0; i < TipInfoLayer::kLineCount; ++i) EXPECT_NE(nullptr, tip->getLine(i)) << i;
    run(1.0f);
    EXPECT_EQ(tip, TipInfoLayer::create("二", 3, false));
    run(1.0f);
    EXPECT_EQ(tip, TipInfoLayer::create("三", 3, false));
    EXPECT_EQ(Lines({"三", "二", "一"}), lines());
    // The newest line is the highest.
    EXPECT_GT(tip->getLine(0)->getPositionY(), tip->getLine(1)->getPositionY());
    // All go 3 s after the third notice, not 3 s after the first.
    run(2.9f);
    // The notices came at 0, 1 and 2 s. This check is at 4.9 s, well past the 3 s at which the
    // first alone would have ended; the next is at 5.1 s.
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
    // The dropped notice asked for 10 s. The timer still shows the first one's 3 s less the 0.1 s
    // passed.
    EXPECT_NEAR(2.9f, tip->getRemainingTime(), 0.01f);
    // 200 ms after the accepted one counts again.
    run(0.1f);
    TipInfoLayer::create("third", 3, false);
    // Only 100 ms have passed since the dropped notice, so its acceptance shows that the window is
    // measured from the last accepted one.
    EXPECT_EQ(Lines({"third", "first"}), lines());
    EXPECT_NEAR(3.0f, tip->getRemainingTime(), 0.01f);
    // A purge forgets the window with the panel: the next notice shows at once.
    TipInfoLayer::purgeData();
    ASSERT_NE(nullptr, TipInfoLayer::create("fourth", 3, false));
    EXPECT_EQ(Lines({"fourth"}), lines());
}

TEST_F(TipInfoLayerTest, AFifthNoticeReplacesOnlyTheFirstLine) {
    const char* texts[] = {"1", "2", "3", "4", "5"};
    for (const char* t : texts) {
        ASSERT_NE(nullptr, TipInfoLayer::create(t, 3, false)) << t;
        // Longer than the window, so no notice is dropped, and shorter than the 3 s display, so
        // the panel never closes in between.
        run(0.3f);
    }
    // The first four stack up as 4, 3, 2, 1. With all lines in use nothing moves down any more: 5
    // takes the place of 4, and 1 stays.
    EXPECT_EQ(Lines({"5", "3", "2", "1"}), lines());
}

TEST_F(TipInfoLayerTest, NoTimeStaysUntilClosedAndReattachesToTheCurrentScene) {
    TipInfoLayer* tip = TipInfoLayer::create("stays", 0, false);
    ASSERT_NE(nullptr, tip);
    // A time of 0 means no expiry, so half a minute changes nothing.
    run(30.0f);
    EXPECT_EQ(Lines({"stays"}), lines());

    TipInfoLayer::closeTip();
    EXPECT_EQ(tip, TipInfoLayer::sharedTipInfo());  // kept for reuse
    // Closing takes the panel off its scene and clears its lines, but the shared object lives on.
    // The same pointer must come back from the next create.
    EXPECT_EQ(nullptr, tip->getParent());
    EXPECT_TRUE(lines().empty());

    switchScene(cocos2d::CCScene::create());
    EXPECT_EQ(tip, TipInfoLayer::create("again", 2, false));
    EXPECT_EQ(scene, tip->getParent());
    EXPECT_EQ(TipInfoLayer::kLayoutTag, tip->getTag());
    EXPECT_EQ(Lines({"again"}), lines());
    // A timed notice ends the panel that an untimed one left open.
    run(2.1f);
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
}

TEST_F(TipInfoLayerTest, APanelLeftOnAnEndedSceneComesBackWithOnlyTheNewLine) {
    TipInfoLayer* tip = TipInfoLayer::create("old scene", 3, false);
    ASSERT_NE(nullptr, tip);
    switchScene(cocos2d::CCScene::create());
    EXPECT_EQ(tip, TipInfoLayer::sharedTipInfo());
    // The replaced scene no longer runs, and the panel stopped with it, yet the shared pointer
    // still leads to it. The next create has to move it to the current scene.
    EXPECT_FALSE(tip->isRunning());

    run(0.3f);
    EXPECT_EQ(tip, TipInfoLayer::create("new scene", 3, false));
    EXPECT_EQ(scene, tip->getParent());
    // The line from the ended scene must be gone, although its 3 s were not over.
    EXPECT_EQ(Lines({"new scene"}), lines());
    run(3.1f);
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
}

TEST_F(TipInfoLayerTest, BackKeyAndPurgeEndTheInstance) {
    TipInfoLayer* tip = TipInfoLayer::create("back", 3, false);
    ASSERT_NE(nullptr, tip);
    tip->keyBackClicked();
    // Unlike closeTip, the back key ends the instance itself.
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));

    run(0.3f);
    ASSERT_NE(nullptr, TipInfoLayer::create("purged", 3, false));
    TipInfoLayer::purgeData();
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));
    TipInfoLayer::purgeData();  // nothing left to purge
    // Closing without an instance is a legal call as well; the test only needs it to return.
    TipInfoLayer::closeTip();
}

TEST_F(TipInfoLayerTest, EmptyTextFailsAndPurgesTheInstance) {
    EXPECT_EQ(nullptr, TipInfoLayer::create("", 3, false));
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
    EXPECT_EQ(nullptr, scene->getChildByTag(TipInfoLayer::kLayoutTag));
    // A failed notice ends the panel but still starts the window, unlike purgeData, which forgets
    // it. Without this wait the null text would be dropped inside the window and create would
    // return an empty panel instead of null.
    run(0.3f);
    EXPECT_EQ(nullptr, TipInfoLayer::create(nullptr, 3, false));

    run(0.3f);
    ASSERT_NE(nullptr, TipInfoLayer::create("shown", 3, false));
    run(0.3f);
    EXPECT_EQ(nullptr, TipInfoLayer::create("", 3, false));
    // The failure also takes down a panel that was showing a valid line.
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
    // The scene must hand touches on to its children, or the panel would never be asked.
    scene->setTouchFlags(cocos2d::kCCNodeTouchChild | cocos2d::kCCNodeTouchPassOn);
    const cocos2d::CCPoint onLine = tip->getLine(0)->getPosition();
    // The call returns the node that took the touch: the panel while it is modal, null once a
    // later notice has made it non-modal. Both calls use the same point.
    EXPECT_EQ(tip, scene->rnDisptchTouchEvent(onLine, cocos2d::kCCTouchEventClick, nullptr,
                                              cocos2d::CCNode::rnDisptchChildrenFirst));
    run(0.3f);
    TipInfoLayer::create("not modal", 3, false);
    // The same panel is reused, so the bits set by the modal notice have to be cleared again.
    EXPECT_EQ(0u, tip->getTouchFlags() & TipInfoLayer::kModalTouchBits);
    // The other bits of the word stay.
    EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCNodeTouchPassOn),
              tip->getTouchFlags() & cocos2d::kCCNodeTouchPassOn);
    EXPECT_EQ(nullptr, scene->rnDisptchTouchEvent(onLine, cocos2d::kCCTouchEventClick, nullptr,
                                                  cocos2d::CCNode::rnDisptchChildrenFirst));
}

TEST_F(TipInfoLayerTest, ALayoutWithoutLinesShowsNothingButStillTimesOut) {
    image_test_support::TempBundle bundle;
    // The root element has a tag, an order and a size but no children, so every line lookup gives
    // null.
    const std::string layout =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<layer t=\"9100\" zorder=\"10000\" "
        "csize=\"0,0,1,1\"/>\n";
    // Written before the first create of this test, since the layout is read when the panel is
    // built.
    bundle.write("ui/config/ui_config_tipinfo.xml", image_test_support::Bytes(layout.begin(), layout.end()));
    TipInfoLayer* tip = TipInfoLayer::create("nowhere to show", 2, false);
    ASSERT_NE(nullptr, tip);
    EXPECT_TRUE(lines().empty());
    for (int i = 0; i < TipInfoLayer::kLineCount; ++i) EXPECT_EQ(nullptr, tip->getLine(i));
    run(0.3f);
    EXPECT_EQ(tip, TipInfoLayer::create("still nowhere", 2, false));
    EXPECT_EQ(scene, tip->getParent());
    // The second notice restarted the 2 s although it had no line to appear in, so the timer does
    // not depend on the labels.
    run(2.1f);
    EXPECT_EQ(nullptr, TipInfoLayer::sharedTipInfo());
}

}  // namespace tipinfolayer_test

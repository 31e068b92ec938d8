// Offscreen picture of two function buttons (one with its attention effect
// from the sample bundle's template) and three farm fields (closed, growing,
// ripe), drawn with the sample bundle's art.

#include "ui/controls/FarmCells.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCMenu.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "engine/RenderTestSupport.h"
#include "ui/controls/FeatureCellsTestSupport.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"

namespace featurecellsrender_test {

using cocos2d::CCPoint;
using cocos2d::CCSize;
using feature_cells_test_support::FeatureCellsFixture;
using Tessarine::CFarmlandUnitCtl;
using Tessarine::MainFuncBtn;

// Adjacent literals join into one template named shot_field, which the fields below are built
// from. Tags are unique only among siblings: the label inside the time counter has tag 1, and so
// has the first sprite.
const char* const kShotTemplates =
    "<child name=\"shot_field\" ctype=\"farmland_unit\" csize=\"140,120,0,0\">"
    "<child ctype=\"sprite\" t=\"1\" tfile=\"ui/image/common/quality_bg_2.png\" position=\"5,5,0,0,0,0\"/>"
    "<child ctype=\"sprite\" t=\"2\" tfile=\"ui/image/common/quality_bg_1.png\" position=\"5,5,0,0,0,0\"/>"
    "<child ctype=\"node\" t=\"3\" csize=\"64,64,0,0\" position=\"5,5,0,0,0,0\">"
    "<child ctype=\"node\" t=\"12\" csize=\"64,64,0,0\"/></child>"
    "<child ctype=\"node\" t=\"7\" csize=\"80,80,0,0\" position=\"5,5,0,0,0,0\">"
    "<child ctype=\"node\" t=\"13\" csize=\"80,80,0,0\"/></child>"
    "<child ctype=\"time_count_ctl\" t=\"4\" csize=\"120,24,0,0\" position=\"2,2,0,0,0,0\">"
    "<child ctype=\"label\" t=\"1\" str=\"-\" fontSize=\"18\" fontBorder=\"1\" alignH=\"1\" csize=\"120,24,0,0\"/></child>"
    "<child ctype=\"node\" t=\"8\" csize=\"24,24,0,0\" position=\"9,9,0,0,0,0\" bgImg=\"ui/image/common/mark_new.png\" "
    "bgsyn=\"1\"/>"
    "<child ctype=\"node\" t=\"9\" csize=\"96,96,0,0\" position=\"5,5,0,0,0,0\"/>"
    "</child>";

// Works in a fixed order: start the renderer, refill the bundle, show a scene, add the nodes, wait
// for the pictures, read the pixels and save them. The checks cover building, reading and saving;
// the pixels are not compared with a reference, so the look of the cells has to be judged from the
// saved picture.
TEST_F(FeatureCellsFixture, ScreenshotOfFunctionButtonsAndFarmFields) {
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(640, 360, 640, 360));
    // The renderer's start resets the engine: the bundle and the scene again.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());
    Tessarine::UIXMLMgr::purgeData();
    writeBundleCommonWith(kShotTemplates);
    // Puts the real art under ui/image in the bundle, so the paths in the template and in the
    // calls below resolve to it.
    bundle.link("ui/image", std::string(TEST_FIXTURES_DIR) + "/../../assets/ui/image");

    director = cocos2d::CCDirector::sharedDirector();
    cocos2d::CCScene* shot = cocos2d::CCScene::create();
    shot->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 60, 80, 255), 640, 360));
    director->runWithScene(shot);
    // runWithScene only queues the scene; the next frame makes it the running one, so nodes added
    // afterwards enter at once. The zero step adds no animation time.
    renderer.runFrames(1, 0.0f);

    // Two function buttons: the right one runs its effect.
    cocos2d::CCMenu* menu = cocos2d::CCMenu::create();
    // A new CCMenu sits at the centre of the window. Moving it to the origin makes the button
    // positions scene coordinates: x is 100 and 240.
    menu->setPosition(CCPoint(0, 0));
    shot->addChild(menu);
    MainFuncBtn* buttons[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new MainFuncBtn();
        // Gives the creating reference to the pool; the menu takes its own in addChild, before a
        // frame can drain the pool.
        buttons[i]->autorelease();
        ASSERT_TRUE(buttons[i]->initWithNormalImage("ui/image/common/frame_skill.png",
                                                    "ui/image/common/frame_skill.png",
                                                    "ui/image/common/frame_skill.png", nullptr, nullptr));
        buttons[i]->setPosition(CCPoint(100 + 140 * i, 270));
        menu->addChild(buttons[i]);
    }
    buttons[1]->setRunAction(true);
    // The effect has to be a child as soon as setRunAction returns, before another frame runs.
    ASSERT_NE(nullptr, buttons[1]->getChildByTag(MainFuncBtn::kEffectTag));

    // Closed, growing and ripe fields.
    CFarmlandUnitCtl* fields[3];
    for (int i = 0; i < 3; ++i) {
        fields[i] = mgr()->createNodeFromCommonCtlName<CFarmlandUnitCtl>("shot_field", shot);
        ASSERT_NE(nullptr, fields[i]);
        // The left edges are 40, 240 and 440, so cells 140 wide stay 60 apart and the last ends at
        // 580 of 640.
        fields[i]->setPosition(CCPoint(40 + 200 * i, 40));
    }
    fields[0]->setOpend(false);
    fields[0]->setLastSecs(0);
    fields[0]->setStealAvailable(false);
    fields[1]->setOpend(true);
    fields[1]->setSeedling("ui/image/home/seedling_1.png", "ui/image/home/seedling_1.png");
    // 3725 seconds is 1 hour, 2 minutes and 5 seconds, so the hours, minutes and seconds are all
    // nonzero.
    fields[1]->setLastSecs(3725);
    fields[2]->setOpend(true);
    fields[2]->setPlant("ui/image/home/plant_1.png", "ui/image/home/plant_1.png");
    // Ripeness is passed through the same setter as the remaining time, as the constant kRipeSecs.
    fields[2]->setLastSecs(CFarmlandUnitCtl::kRipeSecs);

    // Textures load asynchronously, so frames run until none is pending. The limit of 200 keeps a
    // load that never ends from hanging the test, and the zero step keeps the wait from advancing
    // the effect.
    for (int i = 0; i < 200 && cocos2d::CCTextureCache::sharedTextureCache()->getAsyncPendingCount() > 0; ++i)
        renderer.runFrames(1, 0.0f);
    renderer.runFrames(3);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("FeatureCells", "buttons_and_fields"));
    renderer.stop();
    // The fixture's scene again, for its TearDown.
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
    // The backend was changed after the renderer stopped, so the director is fetched again and
    // given a view before it gets a scene.
    director = cocos2d::CCDirector::sharedDirector();
    director->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
    scene = cocos2d::CCScene::create();
    director->runWithScene(scene);
    // Makes the queued scene the running one before TearDown starts.
    frame(0.0f);
}

}  // namespace featurecellsrender_test

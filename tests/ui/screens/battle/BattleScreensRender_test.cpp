// The battle banners and the fail dialog drawn offscreen from the sample
// bundle, one picture each, over a plain backdrop standing in for the field.

#include <gtest/gtest.h>

#include <string>

#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/ccTypes.h"
#include "engine/RenderTestSupport.h"
#include "subject/QMTimePrisionSubject.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/battle/BattleBeginLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "battle/BattleUnitsManager.h"
#include "net/packets/BattlePackets.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/HudHostScene.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/battle/CBattleTimePrisionLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace battlescreensrender_test {

using main_layer_test_support::MainLayerFixture;

// Each test builds a layer from its XML layout, runs a fixed number of frames with a fixed time
// step so its animation reaches a known moment, then saves a picture through shoot. The finished
// layer is removed before the next one is built, so pictures do not overlap. The scene, renderer,
// hero and app are shared state from the fixture, which is why the second test undoes what it
// installs in the app.
class BattleScreensRender : public MainLayerFixture {
protected:
    bool offscreen() const override { return true; }

    // Passes the fixture's scene as the parent. The result can be null, so callers assert on it
    // before using the layer.
    template <class T>
    T* build(const char* path) {
        return Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<T>(path, scene);
    }
    // The two frames have a zero time step, so they draw the current state without moving
    // animations on. A failed ASSERT here returns from shoot only; the calling test carries on to
    // its next step.
    void shoot(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2, 0.0f);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("BattleScreensRender", step));
    }
};

TEST_F(BattleScreensRender, BannersAndFailDialog) {
    // Depth -1 keeps the backdrop beneath layers added at the default depth of 0.
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(60, 50, 40, 255), 1280, 720), -1);
    stl::shared_ptr<Tessarine::QMTimePrisionSubject> tower = stl::shared_ptr<Tessarine::QMTimePrisionSubject>::make();
    tower->extraBuffs[Tessarine::BDC_PhysicDamage] = 60;
    tower->extraBuffs[Tessarine::BDC_PhysicDefence] = 35;
    tower->extraBuffs[Tessarine::BDC_MaxLife] = 20;
    // The subject is filled and attached to the hero before the prison layer is built, so the
    // buffs are already in place when that layer is created.
    hero->timePrisionSubject = tower;

    Tessarine::CBattleTimePrisionLayer* prison =
        build<Tessarine::CBattleTimePrisionLayer>(Tessarine::CBattleTimePrisionLayer::kLayoutPath);
    ASSERT_NE(nullptr, prison);
    prison->SetFloor(12);
    Tessarine::BattleBeginLayer* begin = build<Tessarine::BattleBeginLayer>(Tessarine::BattleBeginLayer::kLayoutPath);
    ASSERT_NE(nullptr, begin);
    begin->doAction();
    // 6 frames of 0.05 s stop the count-in at 0.3 s. The 18 frames after the first picture bring
    // it to 1.2 s, as shoot itself adds no time.
    renderer.runFrames(6, 0.05f);
    shoot("count_in_first_stage");
    renderer.runFrames(18, 0.05f);
    shoot("count_in_second_stage");

    // Both layers share the scene with the fail dialog and would otherwise still be drawn in its
    // picture.
    begin->removeFromParentAndCleanup(true);
    prison->removeFromParentAndCleanup(true);
    Tessarine::BattleFailLayer* fail = build<Tessarine::BattleFailLayer>(Tessarine::BattleFailLayer::kLayoutPath);
    ASSERT_NE(nullptr, fail);
    fail->setVisible(true);
    // 20 frames at 1/30 s give the dialog about 0.67 s to settle.
    renderer.runFrames(20, 1.0f / 30);
    shoot("fail_dialog");
    fail->removeFromParentAndCleanup(true);
}

// The battle the chest dialog reads, without a scene of its own.
class FieldHooks : public Tessarine::AppSceneHooks {
public:
    // The scene argument is ignored: every caller gets the same field, whichever battle scene it
    // asks about.
    stl::shared_ptr<Tessarine::BattleUnitsManager> getBattleUnits(Tessarine::CBattleScene*) override { return field; }
    stl::shared_ptr<Tessarine::BattleUnitsManager> field;
};

// The stage result after its stars, the arena result and the chests with
// one opened, each drawn on its own over a plain backdrop.
TEST_F(BattleScreensRender, ResultsAndChests) {
    scene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(60, 50, 40, 255), 1280, 720), -1);
    FieldHooks hooks;
    hooks.field = Tessarine::BattleUnitsManager::make();
    // The app is given the address of a local object, so the hooks have to be cleared before this
    // test returns.
    Tessarine::AppDelegate::setSceneHooks(&hooks);
    hud_host_scene::HostScene* battle = hud_host_scene::HostScene::make(hooks.field);
    // This scene is not added to the running one, so the test holds its own reference, balanced by
    // the release at the end.
    battle->retain();
    app->setBattleScene(battle);
    Tessarine::CommonLayer* host = Tessarine::CommonLayer::create();
    host->setContentSize(cocos2d::CCSize(1280, 720));
    scene->addChild(host);

    Tessarine::NetPacket_BattleCompleteResult stage(284);
    stage.result = 3;
    stage.duration = 3725;
    Tessarine::CBattleResultLayer* result =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CBattleResultLayer>(
            Tessarine::CBattleMainLayer::kResultLayout, host);
    ASSERT_NE(nullptr, result);
    result->initResult(stage, 42);
    result->setVisible(true);
    renderer.runFrames(40, 0.05f);  // 2 s: the stars have landed
    shoot("stage_result");
    result->removeFromParentAndCleanup(true);

    Tessarine::NetPacket_JJCBattleCompleteResult arena(288);
    arena.win = 1;
    arena.duration = 95;
    Tessarine::CJJCResultLayer* jjc =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CJJCResultLayer>(
            Tessarine::CBattleMainLayer::kJJCResultLayout, host);
    ASSERT_NE(nullptr, jjc);
    jjc->initResult(arena, 7);
    jjc->setVisible(true);
    // 30 frames of 0.05 s, 1.5 s in all, pass before the arena picture.
    renderer.runFrames(30, 0.05f);
    shoot("arena_result");
    jjc->removeFromParentAndCleanup(true);

    Tessarine::CTreasureBoxLayer* box =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Tessarine::CTreasureBoxLayer>(
            Tessarine::CBattleMainLayer::kTreasureBoxLayout, host);
    ASSERT_NE(nullptr, box);
    box->setCost(20, 500);
    box->setVisible(true);
    box->StartAction();
    // The chests get 2.5 s of their opening action before one is opened; the two frames after that
    // add only 0.1 s, so the picture catches the effect early.
    renderer.runFrames(50, 0.05f);
    box->setSelAdwardEffectShow(0, 1, nullptr, 0);
    renderer.runFrames(2, 0.05f);
    shoot("chests_one_opened");
    box->removeFromParentAndCleanup(true);
    // The app lets go of the battle scene before the test drops its reference, so it is not left
    // pointing at a scene that may be freed.
    app->setBattleScene(nullptr);
    battle->release();
    Tessarine::AppDelegate::setSceneHooks(nullptr);
}

}  // namespace battlescreensrender_test

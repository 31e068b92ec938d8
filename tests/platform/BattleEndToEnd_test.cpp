// A stage battle as a player fights it: the real shell offscreen against the
// devserver and the update service, touches pushed into the window as mouse
// events. The demo hero taps the town's stage gate, waits through the loading
// and the start banner, switches auto fight on and lets the hero clear the
// waves of the first scene, walk through the door, win the second scene,
// close the chests and leave, back to the town at the server's point and the
// fight result. A second run loses on the level's time limit: the box, "确定",
// and the battle-fail dialog in the town under the lost fight's result.
// Each step is saved under build/screenshots/BattleEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCLabelBMFont.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCScheduler.h"
#include "devserver/DevServer.h"
#include "engine/EngineTestSupport.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneHosts.h"
#include "map/SceneWithRole.h"
#include "platform/AppController.h"
#include "platform/PlatformSettings.h"
#include "platform/ShellRunSupport.h"
#include "platform/ShellTestSupport.h"
#include "support/NginxServer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/battle/BattleBeginLayer.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace battleendtoend_test {

using Tessarine::AppController;
using Tessarine::AppDelegate;
using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;

// The sample world's stage gate (town.xml) and where a battle leaves the
// hero in the town (battle.xml).
constexpr unsigned kGateUnit = 103;
constexpr float kTownX = 1040;
constexpr float kTownY = 300;

using shell_run_support::ReadText;

// Whether node is drawn above every layer of the battle map (the map's
// layers sit on the battle scene beside the HUD and the banner).
bool AboveTheMap(const CBattleScene& battle, cocos2d::CCNode* node) {
    Tessarine::SceneWithBattle* world = battle.getBattleWorld();
    if (!node || !world) return false;
    for (int i = 0; i < Tessarine::Scene::kLayerCount; ++i) {
        Tessarine::Layer* layer = world->GetLayer(i);
        cocos2d::CCNode* drawn = layer ? layer->GetNode() : nullptr;
        if (drawn && drawn->getParent() == node->getParent() && drawn->getZOrder() >= node->getZOrder()) return false;
    }
    return true;
}

// Whether a shown bitmap-font label (a damage number) stands on the battle
// scene outside the HUD.
bool ShowsDamageNumber(cocos2d::CCNode* node, cocos2d::CCNode* hud) {
    if (!node || node == hud || !node->isVisible()) return false;
    if (dynamic_cast<cocos2d::CCLabelBMFont*>(node)) return true;
    cocos2d::CCArray* children = node->getChildren();
    for (unsigned i = 0; children && i < children->count(); ++i)
        if (ShowsDamageNumber(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), hud)) return true;
    return false;
}

class BattleEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("battle_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    // The sample world with every level's time limit set to seconds: a
    // folder of links to the sample's files but for its own battle.xml, with
    // the tables beside it as the devserver expects them.
    std::string ShortLimitWorld(int seconds) {
        return SampleWorldWith("battle.xml", "seconds=\"[0-9]+\"", "seconds=\"" + std::to_string(seconds) + "\"");
    }

    using ShellRun::Click;
    bool Click(int tag) { return Click(Tessarine::NodeUtil::getDeepChildByTag(Running(), tag)); }

    void Shot(const std::string& step) { ShotIn("BattleEndToEnd", prefix + "_" + step); }

    // Login with the demo account up to the town with its stage gate.
    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kGateUnit));
        hero = app->getLeadHero();
        ASSERT_TRUE(hero);
        RunFrames(60);
        Shot("town");
    }

    // A tap on the gate keeper: the hero walks up and talks (82), the server
    // answers with the stage (260); the loading screen, the battle scene
    // with its banner, the ready report (295) and the server's resume (285).
    void TapTheGateAndEnterTheBattle() {
        Tessarine::MainGameScene* town = Town();
        ASSERT_NE(nullptr, town);
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> gate = town->getWorldScene()->m_Populaces[kGateUnit];
        ASSERT_TRUE(gate && gate->GetActionShape());
        const cocos2d::CCPoint feet = gate->GetActionShape()->get_Location();
        ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
        ASSERT_TRUE(RunUntil([&] { return Sent(82) == 1; }, 2000)) << Transcript();
        ASSERT_TRUE(RunUntil([&] { return Got(260) == 1; })) << Transcript();
        ASSERT_TRUE(RunUntil([&] { return LoadingShown() && app->getBattleScene(); })) << Transcript();
        Shot("loading");

        ASSERT_TRUE(RunUntil([&] { return Battle() && Battle()->getBeginLayer() && !LoadingShown(); }))
            << Transcript();
        CBattleScene* battle = Battle();
        EXPECT_EQ(battle, app->getBattleScene());
        EXPECT_TRUE(battle->isPaused());
        EXPECT_EQ(0u, Sent(295));
        // The banner's first stage is up, over the map as the HUD is.
        EXPECT_TRUE(AboveTheMap(*battle, battle->getBeginLayer()));
        EXPECT_TRUE(AboveTheMap(*battle, battle->getMainLayer()));
        RunFrames(8);
        Shot("banner");
        // Its stages play out before the client reports itself ready.
        Tessarine::BattleBeginLayer* banner = battle->getBeginLayer();
        ASSERT_TRUE(RunUntil([&] { return banner->getStagesPlayed() == Tessarine::BattleBeginLayer::kStageCount; },
                             300));
        EXPECT_EQ(0u, Sent(295));

        ASSERT_TRUE(RunUntil([&] { return Sent(295) == 1; }, 600)) << Transcript();
        ASSERT_TRUE(RunUntil([&] { return !battle->isPaused() && !battle->getBeginLayer(); })) << Transcript();
        ASSERT_NE(nullptr, battle->getMainLayer());
        // The fight runs: the HUD takes the touches through the engine's dispatcher.
        EXPECT_EQ(nullptr, cocos2d::CCDirector::sharedDirector()->getNativeTouchDispatcher());
        RunFrames(10);
        Shot("battle");
    }

    std::string prefix;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(BattleEndToEnd, AutoFightClearsTheStageAndTheHeroLeavesToTheTown) {
    prefix = "won";
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    ASSERT_NO_FATAL_FAILURE(TapTheGateAndEnterTheBattle());
    CBattleScene* battle = Battle();
    CBattleMainLayer* hud = battle->getMainLayer();

    // Auto fight, pressed on the HUD while the engine's dispatcher delivers.
    ASSERT_TRUE(hero->controller);
    EXPECT_FALSE(hero->controller->IsAutoFight());
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kAutoButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return hero->controller && hero->controller->IsAutoFight(); }, 10));

    // The HUD follows the fight: the timer of the level's limit, the life
    // bar's label, damage numbers over the units and the combo counter.
    EXPECT_TRUE(Shown(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kTimerTag)));
    EXPECT_NE(std::string::npos, TextOf(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kLifeLabelTag))
                                     .find('/'));
    EXPECT_TRUE(RunUntil([&] { return ShowsDamageNumber(battle, hud); }, 3000));
    EXPECT_TRUE(RunUntil([&] { return hud->getHighestCombo() > 0; }, 3000));

    // The first wave falls, the next area is named and reached, the second
    // wave falls, the door opens.
    ASSERT_TRUE(RunUntil([&] { return Got(297) == 1; }, 20000)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Got(293) == 1; }, 20000)) << Transcript();
    EXPECT_GE(Sent(296), 1u);
    RunFrames(30);
    Shot("second_wave");
    ASSERT_TRUE(RunUntil([&] { return Got(283) == 1 && battle->isOver(); }, 20000)) << Transcript();
    RunFrames(30);
    Shot("door");

    // The hero walks through it: the next scene (260 {0, 0}, 261), loaded
    // without a banner and reported ready at once.
    ASSERT_TRUE(RunUntil([&] { return Got(261) == 1; }, 20000)) << Transcript();
    EXPECT_NE(std::string::npos, Transcript().find(" c>s id=260 ")) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Sent(295) == 2; }, 3000)) << Transcript();
    EXPECT_EQ(battle, Battle());
    EXPECT_FALSE(battle->hasBanner());
    EXPECT_EQ(hud, battle->getMainLayer());
    // The new map goes under the HUD that stayed.
    EXPECT_TRUE(AboveTheMap(*battle, hud));
    EXPECT_EQ(0u, Got(262));
    ASSERT_TRUE(RunUntil([&] { return !battle->isPaused(); })) << Transcript();
    RunFrames(30);
    Shot("second_scene");

    // The boss's bar shows once it is hit.
    EXPECT_TRUE(RunUntil([&] { return Shown(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kBossRootTag)); },
                         6000));

    // The boss and its guards fall: the win (284) and the schedule (112).
    ASSERT_TRUE(RunUntil([&] { return Got(284) == 1 && battle->isOver(); }, 30000)) << Transcript();
    RunFrames(20);
    Shot("win");
    ASSERT_TRUE(RunUntil([&] { return hud->getShownResult() > 0; }, 600)) << Transcript();
    RunFrames(30);
    Shot("result");

    // The chests follow the result; closing them does not leave.
    Tessarine::CTreasureBoxLayer* chests = hud->getTreasureBoxLayer();
    ASSERT_NE(nullptr, chests);
    ASSERT_TRUE(RunUntil([&] { return Shown(Tessarine::NodeUtil::getDeepChildByTag(chests, Tessarine::CTreasureBoxLayer::kLeaveTag)); },
                         600));
    RunFrames(60);
    Shot("chests");
    ASSERT_TRUE(Click(FindItem(chests, menu_selector(Tessarine::CTreasureBoxLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return !chests->isVisible(); }, 60));
    RunFrames(30);
    EXPECT_EQ(0u, Sent(262));

    // Leave on the HUD: the request (262), the reply with the town point, the town.
    cocos2d::CCMenuItem* leave = FindItem(hud, menu_selector(CBattleMainLayer::btnLeaveCallback));
    ASSERT_NE(nullptr, leave);
    ASSERT_TRUE(Click(leave));
    ASSERT_TRUE(RunUntil([&] { return Sent(262) == 1; }, 60)) << Transcript();
    // The button's own mark in the operation log: (6, 0, 0).
    EXPECT_NE(std::string::npos, Transcript().find(" c>s id=240 len=7 WriteOperateLog n1=6 n2=0 n3=0"));
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::MainGameScene* town = Town();
        return town && town == app->getMainScene() && !LoadingShown() && hero->GetActionShape();
    })) << Transcript();
    EXPECT_EQ(nullptr, app->getBattleScene());
    const cocos2d::CCPoint at = hero->GetActionShape()->get_Location();
    EXPECT_NEAR(kTownX, at.x, 1.0);
    EXPECT_NEAR(kTownY, at.y, 1.0);
    EXPECT_EQ(1.0f, cocos2d::CCDirector::sharedDirector()->getScheduler()->getTimeScale());
    // The server's settlement of the won battle: the fight result alone over the town.
    ASSERT_NE(nullptr, app->getMainGameLayer());
    ASSERT_TRUE(RunUntil([&] { return Got(118) == 1 && app->getMainGameLayer()->getUIStack().size() == 1; }))
        << Transcript();
    Tessarine::FightResultLayer* settled =
        dynamic_cast<Tessarine::FightResultLayer*>(app->getMainGameLayer()->getUIStack().back().node);
    ASSERT_NE(nullptr, settled);
    EXPECT_EQ("胜利", TextOf(Tessarine::NodeUtil::getDeepChildByTag(settled, Tessarine::FightResultLayer::kTitleTag)));
    RunFrames(60);
    Shot("town_again");
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(settled, Tessarine::FightResultLayer::kCloseTag)));
    ASSERT_TRUE(RunUntil([&] { return app->getMainGameLayer()->getUIStack().empty(); }, 60));

    // The town takes touches again: a tap on the street walks the hero.
    const size_t walks = Count(" the hero walks to (");
    ASSERT_TRUE(ClickAt(OnScreen(*Town(), cocos2d::CCPoint(at.x - 200, at.y))));
    ASSERT_TRUE(RunUntil([&] { return Count(" the hero walks to (") == walks + 1; })) << Transcript();
}

TEST_F(BattleEndToEnd, TheTimeLimitEndsTheBattleInTheFailDialog) {
    prefix = "lost";
    const std::string world = ShortLimitWorld(1);
    ASSERT_NO_FATAL_FAILURE(Launch(world));
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    ASSERT_NO_FATAL_FAILURE(TapTheGateAndEnterTheBattle());
    CBattleScene* battle = Battle();

    // The limit runs out on the server: 286, the box.
    ASSERT_TRUE(RunUntil([&] { return Got(286) == 1 && Box(); }, 6000)) << Transcript();
    EXPECT_TRUE(battle->isOver());
    Tessarine::MessageLayer* box = Box();
    EXPECT_EQ("超过限定时间，战斗失败",
              TextOf(Tessarine::NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagContent)));
    EXPECT_FALSE(Shown(Tessarine::NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton2)));
    RunFrames(20);
    Shot("box");

    // "确定": the leave request with no second question, the town and the
    // battle-fail dialog over it.
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(262) == 1; }, 60)) << Transcript();
    // Read from the UI stack: the dialog's getter would make one itself.
    const auto failDialog = [&]() -> Tessarine::BattleFailLayer* {
        Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
        if (!layer || layer->getUIStack().empty()) return nullptr;
        return dynamic_cast<Tessarine::BattleFailLayer*>(layer->getUIStack().back().node);
    };
    const auto onStack = [&](size_t fromTop) -> cocos2d::CCNode* {
        Tessarine::CMainGameLayer* layer = app->getMainGameLayer();
        if (!layer || layer->getUIStack().size() <= fromTop) return nullptr;
        return layer->getUIStack()[layer->getUIStack().size() - 1 - fromTop].node;
    };
    // The fail dialog, then the server's settlement of the lost battle over it.
    ASSERT_TRUE(RunUntil([&] {
        return Town() && !LoadingShown() && hero->GetActionShape() && Got(118) == 1 &&
               app->getMainGameLayer()->getUIStack().size() == 2;
    })) << Transcript();
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::BattleFailLayer*>(onStack(1)));
    Tessarine::FightResultLayer* settled = dynamic_cast<Tessarine::FightResultLayer*>(onStack(0));
    ASSERT_TRUE(Shown(settled));
    EXPECT_EQ("失败", TextOf(Tessarine::NodeUtil::getDeepChildByTag(settled, Tessarine::FightResultLayer::kTitleTag)));
    // Its improvement hint for the hero's level.
    EXPECT_TRUE(Shown(Tessarine::NodeUtil::getDeepChildByTag(settled, Tessarine::FightResultLayer::kPromptTag)));
    EXPECT_EQ(nullptr, app->getBattleScene());
    EXPECT_EQ(nullptr, Box());
    RunFrames(40);
    Shot("fight_result");
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(settled, Tessarine::FightResultLayer::kCloseTag)));
    ASSERT_TRUE(RunUntil([&] { return Shown(failDialog()); }, 60));
    // The fail dialog stands alone on the town's UI stack.
    EXPECT_EQ(1u, app->getMainGameLayer()->getUIStack().size());
    const cocos2d::CCPoint at = hero->GetActionShape()->get_Location();
    EXPECT_NEAR(kTownX, at.x, 1.0);
    EXPECT_NEAR(kTownY, at.y, 1.0);
    RunFrames(60);
    Shot("fail_dialog");
}

}  // namespace battleendtoend_test

// The world boss as a player meets it: the real shell offscreen against the
// devserver and the update service, touches pushed into the window as mouse
// events. Once the event runs, the demo hero taps the town's world-boss gate
// and the boss scene loads with the hero as a ghost: the HUD's revive panel
// counts the ghost time down, the world-boss panel fills its ranking and
// awards, the two other players stand (one grey, one shielded). Auto fight
// on, the hero returns when the ghost time is over (279), fights the boss
// down (214 with 3), the end panel counts down and the hero is back in the
// town at the server's point. Each step is saved under
// build/screenshots/WorldBossEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "map/ActionShape.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "platform/AppController.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/GlobalBossLayer.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace worldbossendtoend_test {

using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;
using Tessarine::GlobalBossLayer;

// The sample world's world-boss gate (town.xml), its players and where a
// leave puts the hero in the town (worldboss.xml).
constexpr unsigned kGateUnit = 104;
constexpr unsigned kDeadPlayer = 101;
constexpr unsigned kShieldedPlayer = 102;
constexpr float kTownX = 1000;
constexpr float kTownY = 260;
// The client's ghost countdown and end countdown, in frames of the stepped
// clock, with room to spare.
constexpr int kCountdownFrames = 60 * 15 + 600;

class WorldBossEndToEnd : public shell_run_support::ShellRun {
protected:
    // Cells of a grid that show.
    static unsigned ShownCells(cocos2d::CCNode* node) {
        Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(node);
        unsigned n = 0;
        for (unsigned i = 0; grid && i < grid->getUnitCount(); ++i)
            if (Shown(grid->getUnit(i))) ++n;
        return n;
    }

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("worldboss_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }


    void Shot(const std::string& step) { ShotIn("WorldBossEndToEnd", step); }

    stl::shared_ptr<Tessarine::QMBattleUnit> Player(unsigned battleId) {
        const stl::shared_ptr<Tessarine::BattleUnitsManager> field = app->get_Battle();
        return field ? field->FindBattleUnit(battleId, Tessarine::BattleUnitsManager::kHeroSide)
                     : stl::shared_ptr<Tessarine::QMBattleUnit>();
    }
    bool Ghost() { return hero->controller && hero->controller->HasBattleState(Tessarine::BBS_Dead); }

    // Login with the demo account up to the town with its world-boss gate,
    // and on until the event runs (its second status).
    void EnterTownWhileTheEventRuns() {
        ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kGateUnit));
        hero = app->getLeadHero();
        ASSERT_TRUE(hero);
        const stl::shared_ptr<Tessarine::QMGlobalBossSubject> subject =
            hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss");
        ASSERT_TRUE(subject);
        ASSERT_TRUE(RunUntil([&] { return subject->status == 1; })) << Transcript();
        EXPECT_EQ(2u, Got(214));
        RunFrames(30);
        Shot("town");
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(WorldBossEndToEnd, AGhostReturnsFightsTheBossDownAndLeavesToTheTown) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_NO_FATAL_FAILURE(EnterTownWhileTheEventRuns());

    // A tap on the gate: the hero walks up and talks (82), the server
    // answers with the boss scene (263); loaded, the client reports it (268).
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> gate = town->getWorldScene()->m_Populaces[kGateUnit];
    const cocos2d::CCPoint feet = gate->GetActionShape()->get_Location();
    ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
    ASSERT_TRUE(RunUntil([&] { return Sent(82) == 1; }, 2000)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Got(263) == 1; })) << Transcript();
    ASSERT_TRUE(RunUntil([&] {
        return Battle() && !LoadingShown() && Sent(268) == 1 && Player(kDeadPlayer) && Player(kShieldedPlayer);
    })) << Transcript();
    CBattleScene* battle = Battle();
    CBattleMainLayer* hud = battle->getMainLayer();
    ASSERT_NE(nullptr, hud);
    // No banner and no ready report in the world boss.
    EXPECT_FALSE(battle->hasBanner());
    EXPECT_EQ(0u, Sent(295));

    // The hero waits as a ghost: the revive panel with its countdown and caption.
    EXPECT_TRUE(Ghost());
    ASSERT_TRUE(RunUntil([&] { return Shown(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kRevivePanelTag)); },
                         60));
    cocos2d::CCNode* panel = Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kRevivePanelTag);
    Tessarine::TimeCountCtl* countdown = dynamic_cast<Tessarine::TimeCountCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(panel, CBattleMainLayer::kReviveCountdownTag));
    ASSERT_TRUE(Shown(countdown));
    const unsigned early = countdown->getLastSecs();
    EXPECT_GT(early, 10u);
    EXPECT_LE(early, 15u);
    EXPECT_EQ("后自动复活", TextOf(Tessarine::NodeUtil::getDeepChildByTag(panel, CBattleMainLayer::kReviveCaptionTag)));

    // The world-boss panel: the ranking (227, 226) and the award tiers.
    GlobalBossLayer* side = battle->getGlobalBossLayer();
    ASSERT_NE(nullptr, side);
    EXPECT_TRUE(RunUntil([&] {
        return ShownCells(Tessarine::NodeUtil::getDeepChildByTag(side, GlobalBossLayer::kRankGridTag)) > 0;
    }, 60));
    EXPECT_GT(ShownCells(Tessarine::NodeUtil::getDeepChildByTag(side, GlobalBossLayer::kAwardGridTag)), 0u);

    // The other players stand: one dead (grey), one with its shield.
    const stl::shared_ptr<Tessarine::QMBattleUnit> dead = Player(kDeadPlayer);
    const stl::shared_ptr<Tessarine::QMBattleUnit> shielded = Player(kShieldedPlayer);
    ASSERT_TRUE(dead && dead->GetActionShape());
    ASSERT_TRUE(shielded && shielded->GetActionShape());
    EXPECT_TRUE(dead->GetActionShape()->m_bGray);
    EXPECT_FALSE(shielded->GetActionShape()->m_bGray);
    EXPECT_TRUE(shielded->HasEffect("shell"));
    RunFrames(30);
    Shot("ghost");
    // The countdown runs.
    EXPECT_TRUE(RunUntil([&] { return countdown->getLastSecs() < early; }, 120)) << early;

    // Auto fight on while a ghost: the return (279) when the ghost time is
    // over, by the server's 228 or the panel's own countdown.
    ASSERT_TRUE(hero->controller);
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kAutoButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return hero->controller && hero->controller->IsAutoFight(); }, 10));
    EXPECT_TRUE(Ghost());
    ASSERT_TRUE(RunUntil([&] { return Got(279) >= 1 && !Ghost(); }, kCountdownFrames)) << Transcript();
    EXPECT_GE(Sent(279), 1u);
    // The return keeps the auto fight switched on while a ghost.
    EXPECT_TRUE(hero->controller->IsAutoFight());
    RunFrames(5);
    EXPECT_FALSE(Shown(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kRevivePanelTag)));
    RunFrames(60);
    Shot("fighting");

    // The hero's hits bring the boss down: its life (231) and the hero's
    // climb (222, 221, 224, 223), then the end, driven off (214 with 3).
    const stl::shared_ptr<Tessarine::QMGlobalBossSubject> subject =
        hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss");
    ASSERT_TRUE(subject);
    ASSERT_TRUE(RunUntil([&] { return subject->status == 3; }, 6000)) << Transcript();
    EXPECT_NE(std::string::npos, Transcript().find(" s>c id=231 ")) << Transcript();
    EXPECT_GE(Got(224), 1u);
    ASSERT_TRUE(subject->ranking.count(0));
    EXPECT_STREQ(hero->get_ShowName().c_str(), subject->ranking[0].name.c_str());
    EXPECT_EQ(0u, subject->GetMyRank());
    RunFrames(20);
    Shot("boss_down");

    // The end panel counts down; at zero the hero leaves (262) for the town.
    ASSERT_TRUE(RunUntil([&] { return Shown(Tessarine::NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kBossEndPanelTag)); },
                         60));
    RunFrames(30);
    Shot("end_panel");
    EXPECT_EQ(0u, Sent(262));
    ASSERT_TRUE(RunUntil([&] { return Sent(262) == 1; }, kCountdownFrames)) << Transcript();
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::MainGameScene* back = Town();
        return back && back == app->getMainScene() && !LoadingShown() && hero->GetActionShape();
    })) << Transcript();
    EXPECT_EQ(nullptr, app->getBattleScene());
    const cocos2d::CCPoint at = hero->GetActionShape()->get_Location();
    EXPECT_NEAR(kTownX, at.x, 1.0);
    EXPECT_NEAR(kTownY, at.y, 1.0);
    RunFrames(60);
    Shot("town_again");
}

}  // namespace worldbossendtoend_test

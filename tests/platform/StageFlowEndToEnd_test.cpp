// The road of a stage battle from the town's stage envoy, as a player takes
// it: the real shell offscreen against the devserver, touches pushed into the
// window as mouse events. The envoy's dialog opens the stage wheel, a drag
// turns it, a stage opens its difficulties, "enter" asks for the battle; auto
// fight wins it, the result's stars play out, the chests come up, a free and
// a paid chest are opened, the hero leaves and the town shows the fight
// result. The same run then opens the treasure-box stage from the wheel.
// Each step is saved under build/screenshots/StageFlowEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "map/ActionShape.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace stageflowendtoend_test {

using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;
using Tessarine::CBattleStageChooseLayer;
using Tessarine::CMainGameLayer;
using Tessarine::CTreasureBoxLayer;
using Tessarine::FightResultLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world's stage envoy (town.xml), its stages in the town's list
// (scene town1) and the treasure-box stage's cell.
constexpr unsigned kEnvoyUnit = 105;
constexpr int kFirstStageCell = CBattleStageChooseLayer::kFirstCellTag;
constexpr int kTreasureStageCell = CBattleStageChooseLayer::kFirstCellTag + 2;

class StageFlowEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("stageflow_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("StageFlowEndToEnd", step); }

    // A tap on the envoy: the hero walks up, its dialog opens; its first
    // entry is the stage choice, which shows the wheel.
    void OpenTheWheelAtTheEnvoy(const std::string& shot) {
        Tessarine::MainGameScene* town = Town();
        ASSERT_NE(nullptr, town);
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> envoy = town->getWorldScene()->m_Populaces[kEnvoyUnit];
        ASSERT_TRUE(envoy && envoy->GetActionShape());
        const cocos2d::CCPoint feet = envoy->GetActionShape()->get_Location();
        ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
        Tessarine::InteractiveLayer* dialog = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            dialog = Hud()->getInteractiveLayer();
            return dialog && dialog->getParent() && Shown(dialog);
        })) << Transcript();
        RunFrames(40);
        if (!shot.empty()) Shot(shot);
        ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(dialog, Tessarine::InteractiveLayer::kFirstCommandTag)));
        ASSERT_TRUE(RunUntil([&] { return Shown(Topmost<CBattleStageChooseLayer>()); }, 120))
            << Hud()->getUIStack().size() << " " << Transcript();
        // The layers rise into place.
        RunFrames(60);
    }

    // The first item cell of the fight result dialog.
    static cocos2d::CCNode* FirstItem(FightResultLayer* dialog) {
        Tessarine::CommonGrid* items = dynamic_cast<Tessarine::CommonGrid*>(
            NodeUtil::getDeepChildByTag(dialog, FightResultLayer::kItemGridTag));
        return items && items->getUnitCount() > 0 ? items->getUnit(0) : nullptr;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(StageFlowEndToEnd, FromTheEnvoyThroughTheBattleAndItsChestsBackToTheTown) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kEnvoyUnit));
    hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    RunFrames(60);
    Shot("town");

    ASSERT_NO_FATAL_FAILURE(OpenTheWheelAtTheEnvoy("envoy_dialog"));
    CBattleStageChooseLayer* wheel = Topmost<CBattleStageChooseLayer>();
    Shot("wheel");

    // A drag from right to left turns every layer back from its stop.
    cocos2d::CCNode* front = NodeUtil::getDeepChildByTag(wheel, CBattleStageChooseLayer::kFirstLayerTag);
    ASSERT_NE(nullptr, front);
    const float before = front->getRotation();
    const cocos2d::CCSize view = cocos2d::CCDirector::sharedDirector()->getWinSize();
    ASSERT_TRUE(DragAt(cocos2d::CCPoint(view.width * 0.7f, view.height * 0.4f),
                       cocos2d::CCPoint(view.width * 0.45f, view.height * 0.4f)));
    RunFrames(90);
    EXPECT_LT(front->getRotation(), before);
    Shot("wheel_turned");
    // And back: the wheel stops where it started.
    ASSERT_TRUE(DragAt(cocos2d::CCPoint(view.width * 0.3f, view.height * 0.4f),
                       cocos2d::CCPoint(view.width * 0.7f, view.height * 0.4f)));
    RunFrames(90);
    EXPECT_FLOAT_EQ(before, front->getRotation());

    // The first stage opens its difficulties; the first one is chosen.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(wheel, kFirstStageCell)));
    ASSERT_TRUE(RunUntil([&] {
        return Shown(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kGridTag));
    }, 120));
    Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(
        NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kGridTag));
    ASSERT_NE(nullptr, grid);
    ASSERT_GE(grid->getUnitCount(), 2u);
    RunFrames(40);
    // The second difficulty (the first one cleared with four stars opens it).
    Tessarine::BattleDlevChooseCtl* hard = dynamic_cast<Tessarine::BattleDlevChooseCtl*>(grid->getUnit(1));
    ASSERT_NE(nullptr, hard);
    EXPECT_FALSE(hard->isChosen());
    ASSERT_TRUE(Click(hard));
    ASSERT_TRUE(RunUntil([&] { return hard->isChosen(); }, 60));
    Shot("difficulty");

    // Enter: the battle request for the level, the stamina it costs, the battle.
    const size_t valuesBefore = Got(113);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kEnterButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Sent(260) == 1; }, 60)) << Transcript();
    EXPECT_EQ(1u, Count(" c>s id=260 len=7 EnterBattleScene n1=102 n2=1")) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Got(260) == 1; })) << Transcript();
    EXPECT_GT(Got(113), valuesBefore) << "the stamina taken";
    ASSERT_TRUE(RunUntil([&] { return Battle() && !LoadingShown() && Sent(295) == 1; })) << Transcript();
    // The wheel went with the switch.
    EXPECT_FALSE(Hud() && Topmost<CBattleStageChooseLayer>());
    CBattleScene* battle = Battle();
    CBattleMainLayer* hud = StartAutoFight(battle);
    ASSERT_NE(nullptr, hud) << Transcript();
    RunFrames(30);
    Shot("battle");

    // Won: the result with its stars, then the chests.
    ASSERT_TRUE(RunUntil([&] { return Got(284) == 1 && battle->isOver(); }, 60000)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return hud->getShownResult() > 0; }, 600)) << Transcript();
    RunFrames(60);
    Shot("result");
    Tessarine::BattleChestCtl* freeChest = dynamic_cast<Tessarine::BattleChestCtl*>(
        NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kFirstFreeChestTag));
    Tessarine::BattleChestCtl* paidChest = dynamic_cast<Tessarine::BattleChestCtl*>(
        NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kFirstPaidChestTag));
    ASSERT_TRUE(freeChest && paidChest);
    ASSERT_TRUE(RunUntil([&] { return Shown(freeChest) && Shown(paidChest); }, 600)) << Transcript();
    RunFrames(90);
    Shot("chests");

    // A free chest, then a paid one: each asks (287) and the server's award opens it.
    ASSERT_TRUE(Click(freeChest));
    ASSERT_TRUE(RunUntil([&] { return Got(287) == 1 && freeChest->opened; }, 120)) << Transcript();
    RunFrames(30);
    Shot("free_chest");
    const size_t valuesBeforePaid = Got(113);
    ASSERT_TRUE(Click(paidChest));
    ASSERT_TRUE(RunUntil([&] { return Got(287) == 2 && paidChest->opened; }, 120)) << Transcript();
    EXPECT_GT(Got(113), valuesBeforePaid) << "the gold paid";
    RunFrames(30);
    Shot("paid_chest");

    // Leave: the town, and the battle's settlement in the fight result dialog.
    const int copperBefore = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kLeaveTag)));
    ASSERT_TRUE(RunUntil([&] { return Sent(262) == 1; }, 60)) << Transcript();
    ASSERT_TRUE(RunUntil([&] {
        return Town() && !LoadingShown() && hero->GetActionShape() && Shown(Topmost<FightResultLayer>());
    })) << Transcript();
    EXPECT_EQ(nullptr, app->getBattleScene());
    FightResultLayer* fightResult = Topmost<FightResultLayer>();
    EXPECT_EQ("胜利", TextOf(NodeUtil::getDeepChildByTag(fightResult, FightResultLayer::kTitleTag)));
    EXPECT_TRUE(Shown(FirstItem(fightResult))) << "the level's drop";
    // The card's copper is what the settlement added to the wallet (the
    // entry's price went before the battle, as the difficulty panel said).
    const int gained = hero->GetCurrency(Tessarine::MoneyClassify_Copper) - copperBefore;
    EXPECT_EQ(900, gained);
    EXPECT_EQ(std::to_string(gained),
              TextOf(NodeUtil::getDeepChildByTag(NodeUtil::getDeepChildByTag(fightResult, FightResultLayer::kMoneyTag),
                                                 Tessarine::IconValueCtl::kLabelTag)));
    RunFrames(40);
    Shot("fight_result");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(fightResult, FightResultLayer::kCloseTag)));
    ASSERT_TRUE(RunUntil([&] { return !Topmost<FightResultLayer>(); }, 60));

    // The treasure-box stage: a tap opens its box (270) and its content shows.
    ASSERT_NO_FATAL_FAILURE(OpenTheWheelAtTheEnvoy(""));
    wheel = Topmost<CBattleStageChooseLayer>();
    const size_t awards = Got(118);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(wheel, kTreasureStageCell)));
    ASSERT_TRUE(RunUntil([&] { return Sent(270) == 1; }, 60)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Got(118) == awards + 1 && Shown(Topmost<FightResultLayer>()); })) << Transcript();
    EXPECT_EQ("宝箱奖励", TextOf(NodeUtil::getDeepChildByTag(Topmost<FightResultLayer>(), FightResultLayer::kTitleTag)));
    RunFrames(40);
    EXPECT_TRUE(Shown(FirstItem(Topmost<FightResultLayer>()))) << "the box's content";
    Shot("treasure_box");
}

}  // namespace stageflowendtoend_test

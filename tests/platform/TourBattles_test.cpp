// The tour of the battles, taken the way a player takes them: the stage
// envoy's wheel and a stage's difficulties, a stage battle fought on auto to
// its result and chests, the town's fight result; a battle lost on its time
// limit and the defeat dialog; the world boss with its ranking and its end;
// the arena with its history and top list, a challenge fought to its result
// and back. Every screen is saved under build/screenshots/Tour/.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "cocos2d/CCMenuItem.h"
#include "map/ActionShape.h"
#include "platform/TourSupport.h"
#include "subject/QMGlobalBossSubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CLevelUpInfoLayer.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/battle/BattleFailLayer.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleResultLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/GlobalBossLayer.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/TopListLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace tourbattles_test {

using Tessarine::AthleticsHistoryUnit;
using Tessarine::AthleticsLayer;
using Tessarine::AthleticsUnit;
using Tessarine::BattleFailLayer;
using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;
using Tessarine::CBattleStageChooseLayer;
using Tessarine::CMainGameLayer;
using Tessarine::CTreasureBoxLayer;
using Tessarine::FightResultLayer;
using Tessarine::GlobalBossLayer;
using Tessarine::TopListLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world's town NPCs (town.xml): the stage gate (its level lost
// on a short time limit in this run), the world-boss gate, the stage envoy.
constexpr unsigned kStageGateUnit = 103;
constexpr unsigned kBossGateUnit = 104;
constexpr unsigned kEnvoyUnit = 105;

class TourBattles : public tour_support::TourRun {
protected:
    void TearDown() override {
        hero.reset();
        TourRun::TearDown();
    }

    // The sample world with the gate's level (101) lost after a second, the
    // hero fifth in the arena, so that an NPC stands above it, and 600
    // experience short of level 21, which the first stage won brings.
    std::string World() {
        return SampleWorldWith({{"battle.xml", {{"<level id=\"101\" seconds=\"[0-9]+\"", "<level id=\"101\" seconds=\"1\""}}},
                                {"hero.xml", {{" Rank=\"[0-9]+\"", " Rank=\"5\""}, {" Exp=\"[0-9]+\"", " Exp=\"43500\""}}}});
    }

    // A tap over the NPC's feet: the hero walks up and talks to it.
    void TapNpc(unsigned unit) {
        Tessarine::MainGameScene* town = Town();
        ASSERT_NE(nullptr, town);
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = town->getWorldScene()->m_Populaces[unit];
        ASSERT_TRUE(npc && npc->GetActionShape());
        const cocos2d::CCPoint feet = npc->GetActionShape()->get_Location();
        ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
    }

    // Back in the town once the loading is over, the hero standing.
    bool InTown() { return Town() && Town() == app->getMainScene() && !LoadingShown() && hero->GetActionShape(); }

    // The battle scene, once loaded, looked at under name.
    CBattleScene* BattleShown(const std::string& name) {
        EXPECT_TRUE(RunUntil([&] { return Battle() && !LoadingShown(); })) << name << Transcript();
        CBattleScene* battle = Battle();
        if (!battle) return nullptr;
        RunFrames(20);
        ExpectOnShow(battle, name);
        return battle;
    }

    // The first shown node of that class on the running scene.
    template <class T>
    T* ShownOf() {
        std::vector<T*> all;
        FindAll(Running(), all);
        for (T* node : all)
            if (Shown(node)) return node;
        return nullptr;
    }

    // The battle won: the result, then the chests; the first free one opened
    // when open (the bag has room for one more after the stage's chest).
    void ResultAndChests(CBattleScene* battle, CBattleMainLayer* hud, int wonId, const std::string& prefix,
                         bool open) {
        const size_t chestsBefore = Got(287);
        ASSERT_TRUE(RunUntil([&] { return Got(wonId) >= 1 && battle->isOver(); }, 60000)) << Transcript();
        ASSERT_TRUE(RunUntil([&] { return hud->getShownResult() > 0; }, 600)) << Transcript();
        RunFrames(60);
        cocos2d::CCNode* result = hud->getResultLayer();
        if (hud->getJJCResultLayer() && Shown(hud->getJJCResultLayer())) result = hud->getJJCResultLayer();
        ExpectOnShow(result, prefix + "_result");
        Tessarine::BattleChestCtl* freeChest = dynamic_cast<Tessarine::BattleChestCtl*>(
            NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kFirstFreeChestTag));
        ASSERT_NE(nullptr, freeChest);
        ASSERT_TRUE(RunUntil([&] { return Shown(freeChest); }, 600)) << Transcript();
        RunFrames(90);
        ExpectOnShow(hud->getTreasureBoxLayer(), prefix + "_chests");
        if (!open) return;
        ASSERT_TRUE(Click(freeChest));
        ASSERT_TRUE(RunUntil([&] { return Got(287) == chestsBefore + 1 && freeChest->opened; }, 120)) << Transcript();
        RunFrames(30);
        ExpectOnShow(hud->getTreasureBoxLayer(), prefix + "_chest_opened");
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(TourBattles, StageWorldBossAndArenaBattlesEachToItsResultAndBack) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Launch(World()));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kEnvoyUnit));
    hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    RunFrames(60);
    Shot("battles_town");

    // ---- the stage envoy: the wheel, a stage's difficulties ----
    Tessarine::InteractiveLayer* envoy = TalkTo(kEnvoyUnit);
    ASSERT_NE(nullptr, envoy);
    CBattleStageChooseLayer* wheel = OpenFrom<CBattleStageChooseLayer>(
        NodeUtil::getDeepChildByTag(envoy, Tessarine::InteractiveLayer::kFirstCommandTag), "stage_choose");
    ASSERT_NE(nullptr, wheel);
    // The layers rise into place.
    RunFrames(60);
    Shot("stage_choose");
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(wheel, CBattleStageChooseLayer::kFirstCellTag)));
    Tessarine::CommonGrid* levels = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        levels = dynamic_cast<Tessarine::CommonGrid*>(
            NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kGridTag));
        return Shown(levels) && levels->getUnitCount() >= 2;
    }, 120));
    RunFrames(40);
    ExpectOnShow(levels, "stage_difficulty");
    Tessarine::BattleDlevChooseCtl* hard = dynamic_cast<Tessarine::BattleDlevChooseCtl*>(levels->getUnit(1));
    ASSERT_NE(nullptr, hard);
    ASSERT_TRUE(Tap(hard));
    ASSERT_TRUE(RunUntil([&] { return hard->isChosen(); }, 60));
    ExpectOnShow(levels, "stage_difficulty_hard");

    // ---- a stage battle on auto fight to its result and chests ----
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kEnterButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(260) == 1; })) << Transcript();
    CBattleScene* battle = BattleShown("stage_battle_start");
    ASSERT_NE(nullptr, battle);
    CBattleMainLayer* hud = StartAutoFight(battle);
    ASSERT_NE(nullptr, hud) << Transcript();
    RunFrames(90);
    ExpectOnShow(hud, "stage_battle_auto");
    ASSERT_NO_FATAL_FAILURE(ResultAndChests(battle, hud, 284, "stage_battle", true));

    // Leave: the town and the won fight's settlement.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kLeaveTag)));
    // Back in the town the level the win brought is told and the won fight
    // settled. Which of the two lies on top depends on whether the server's
    // answers came before the town was entered: a loaded machine can go
    // either way, as a slow network can.
    const auto onStack = [&](auto* kind) -> decltype(kind) {
        for (const auto& entry : Hud()->getUIStack())
            if (auto* found = dynamic_cast<decltype(kind)>(entry.node)) return found;
        return nullptr;
    };
    Tessarine::CLevelUpInfoLayer* levelUp = nullptr;
    FightResultLayer* settled = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        levelUp = InTown() ? onStack(static_cast<Tessarine::CLevelUpInfoLayer*>(nullptr)) : nullptr;
        settled = InTown() ? onStack(static_cast<FightResultLayer*>(nullptr)) : nullptr;
        return levelUp && settled && (Shown(levelUp) || Shown(settled));
    })) << "level-up " << (levelUp != nullptr) << " settled " << (settled != nullptr) << " stack "
        << Hud()->getUIStack().size() << "\n"
        << Transcript();
    EXPECT_EQ(21, hero->get_Level());
    EXPECT_EQ(nullptr, app->getBattleScene());
    EXPECT_EQ("胜利", TextOf(NodeUtil::getDeepChildByTag(settled, FightResultLayer::kTitleTag)));
    // Each closed from the top down.
    for (int i = 0; i < 2; ++i) {
        if (Topmost<Tessarine::CLevelUpInfoLayer>() == levelUp) {
            RunFrames(40);
            ExpectOnShow(levelUp, "level_up_info");
            EXPECT_TRUE(CloseTop<Tessarine::CLevelUpInfoLayer>(
                FindItem(levelUp, menu_selector(Tessarine::CLevelUpInfoLayer::btnCloseCallback))));
        } else if (Topmost<FightResultLayer>() == settled) {
            RunFrames(40);
            ExpectOnShow(settled, "fight_result");
            EXPECT_TRUE(CloseTop<FightResultLayer>(NodeUtil::getDeepChildByTag(settled, FightResultLayer::kCloseTag)));
        }
    }
    // The envoy's dialog the wheel was opened from closed as the battle
    // began: nothing lies under them.
    EXPECT_TRUE(Hud()->getUIStack().empty());
    EXPECT_FALSE(Shown(envoy));
    RunFrames(20);
    Shot("stage_back_in_town");

    // ---- a battle lost on its time limit: the box, the defeat dialog ----
    ASSERT_NO_FATAL_FAILURE(TapNpc(kStageGateUnit));
    ASSERT_TRUE(RunUntil([&] { return Got(260) == 2; })) << Transcript();
    battle = BattleShown("lost_battle_start");
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(RunUntil([&] { return Got(286) == 1 && Box(); }, 6000)) << Transcript();
    RunFrames(20);
    ExpectOnShow(Box(), "lost_battle_box");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return InTown() && Got(118) == 2 && Hud()->getUIStack().size() == 2; }))
        << Transcript();
    settled = Topmost<FightResultLayer>();
    ASSERT_NE(nullptr, settled);
    EXPECT_EQ("失败", TextOf(NodeUtil::getDeepChildByTag(settled, FightResultLayer::kTitleTag)));
    RunFrames(40);
    ExpectOnShow(settled, "fight_result_lost");
    EXPECT_TRUE(CloseTop<FightResultLayer>(NodeUtil::getDeepChildByTag(settled, FightResultLayer::kCloseTag)));
    BattleFailLayer* defeat = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(defeat = Topmost<BattleFailLayer>()); }, 60));
    RunFrames(20);
    ExpectOnShow(defeat, "battle_defeat");
    EXPECT_TRUE(CloseTop<BattleFailLayer>());
    EXPECT_TRUE(Hud()->getUIStack().empty());

    // ---- the world boss: its HUD, ranking, end and the town ----
    const stl::shared_ptr<Tessarine::QMGlobalBossSubject> boss =
        hero->QuerySubject<Tessarine::QMGlobalBossSubject>("GlobalBoss");
    ASSERT_TRUE(boss);
    ASSERT_TRUE(RunUntil([&] { return boss->status == 1; })) << Transcript();
    ASSERT_NO_FATAL_FAILURE(TapNpc(kBossGateUnit));
    ASSERT_TRUE(RunUntil([&] { return Got(263) == 1; })) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Battle() && !LoadingShown() && Sent(268) == 1; })) << Transcript();
    battle = BattleShown("world_boss");
    ASSERT_NE(nullptr, battle);
    hud = battle->getMainLayer();
    ASSERT_NE(nullptr, hud);
    GlobalBossLayer* side = battle->getGlobalBossLayer();
    ASSERT_NE(nullptr, side);
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::CommonGrid* ranks =
            dynamic_cast<Tessarine::CommonGrid*>(NodeUtil::getDeepChildByTag(side, GlobalBossLayer::kRankGridTag));
        return ranks && ranks->getUnitCount() > 0 && Shown(ranks->getUnit(0));
    }, 120)) << Transcript();
    VisitTabs(side, {{31, "top"}, {32, "mine"}}, "world_boss_rank");
    Tessarine::CTabControlButton* rankTabs =
        dynamic_cast<Tessarine::CTabControlButton*>(NodeUtil::getDeepChildByTag(side, GlobalBossLayer::kTabBarTag));
    ASSERT_NE(nullptr, rankTabs);
    EXPECT_EQ(static_cast<unsigned>(GlobalBossLayer::kMyTab), rankTabs->getChoosedIndex()) << "the tab switched";
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kAutoButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return hero->controller && hero->controller->IsAutoFight(); }, 10));
    ASSERT_TRUE(RunUntil([&] { return Got(279) >= 1; }, 60 * 15 + 600)) << Transcript();
    RunFrames(60);
    ExpectOnShow(hud, "world_boss_fighting");
    ASSERT_TRUE(RunUntil([&] { return boss->status == 3; }, 6000)) << Transcript();
    cocos2d::CCNode* endPanel = NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kBossEndPanelTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(endPanel); }, 60));
    RunFrames(30);
    ExpectOnShow(endPanel, "world_boss_end");
    ASSERT_TRUE(RunUntil([&] { return InTown(); }, 60 * 15 + 600)) << Transcript();
    EXPECT_EQ(nullptr, app->getBattleScene());
    RunFrames(40);
    Shot("world_boss_back_in_town");

    // ---- the arena: its parts, history, top list, a challenge and back ----
    AthleticsLayer* arena =
        OpenFromHud<AthleticsLayer>(menu_selector(CMainGameLayer::btnScdAthleticsCallback), "arena");
    ASSERT_NE(nullptr, arena);
    ASSERT_TRUE(RunUntil([&] { return Got(139) >= 1 && Got(140) >= 1 && Shown(arena->getCard(0)); })) << Transcript();
    RunFrames(40);
    ExpectOnShow(arena, "arena");
    AthleticsUnit* npc = nullptr;
    for (unsigned i = 0; i < AthleticsLayer::kCardCount && !npc; ++i)
        if (arena->getCard(i) && arena->getCard(i)->isNpc()) npc = arena->getCard(i);
    ASSERT_NE(nullptr, npc);
    ASSERT_TRUE(Tap(npc));
    ASSERT_TRUE(RunUntil([&] { return arena->getSelected() == npc; }, 30));
    ExpectOnShow(NodeUtil::getDeepChildByTag(arena, AthleticsLayer::kActionMenuTag), "arena_opponent");

    // The history ("战报"), shown above the arena when its lines come.
    AthleticsHistoryUnit* history =
        OpenFrom<AthleticsHistoryUnit>(FindItem(arena, menu_selector(AthleticsLayer::btnHistory)), "arena_history");
    ASSERT_NE(nullptr, history);
    EXPECT_TRUE(CloseTop<AthleticsHistoryUnit>(FindItem(history, menu_selector(AthleticsHistoryUnit::btnCloseCallBack))));
    ASSERT_EQ(arena, Topmost<AthleticsLayer>());

    // The top list.
    TopListLayer* top = OpenFrom<TopListLayer>(FindItem(arena, menu_selector(AthleticsLayer::btnTopList)), "arena_top_list");
    ASSERT_NE(nullptr, top);
    ASSERT_TRUE(RunUntil([&] { return Got(146) >= 1; }, 120)) << Transcript();
    RunFrames(30);
    ExpectOnShow(top, "arena_top_list");
    EXPECT_TRUE(CloseTop<TopListLayer>(FindItem(top, menu_selector(TopListLayer::btnCloseCallback))));
    ASSERT_EQ(arena, Topmost<AthleticsLayer>());

    // A challenge of the NPC above the hero, on auto fight to its result.
    if (arena->getSelected() != npc) {
        ASSERT_TRUE(Tap(npc));
        ASSERT_TRUE(RunUntil([&] { return arena->getSelected() == npc; }, 30));
    }
    ASSERT_TRUE(Click(FindItem(arena, menu_selector(AthleticsLayer::btnChallenge))));
    ASSERT_TRUE(RunUntil([&] { return Got(264) == 1; })) << Transcript();
    battle = BattleShown("arena_battle_start");
    ASSERT_NE(nullptr, battle);
    hud = StartAutoFight(battle);
    ASSERT_NE(nullptr, hud) << Transcript();
    RunFrames(60);
    ExpectOnShow(hud, "arena_battle_auto");
    ASSERT_NO_FATAL_FAILURE(ResultAndChests(battle, hud, 288, "arena_battle", false));

    // Leave: back to the arena with the new rank, then to the town.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kLeaveTag)));
    ASSERT_TRUE(RunUntil([&] {
        arena = InTown() ? Topmost<AthleticsLayer>() : nullptr;
        return Shown(arena) && TextOf(NodeUtil::getDeepChildByTag(arena, AthleticsLayer::kRankTag)) == "第3名";
    })) << Transcript();
    RunFrames(40);
    ExpectOnShow(arena, "arena_after_challenge");
    EXPECT_TRUE(CloseTop<AthleticsLayer>());
    EXPECT_TRUE(Hud()->getUIStack().empty());
    RunFrames(20);
    Shot("arena_back_in_town");

    std::cout << "[ tour ] battles: "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()
              << " s\n";
}

}  // namespace tourbattles_test

// The arena, the top list and the rankings as a player takes them: the real
// shell offscreen against the devserver, touches pushed into the window as
// mouse events. The town's arena button opens the arena with the hero's
// record and six opponents; an NPC opponent is chosen and challenged, auto
// fight wins the arena battle, its result comes up, then the chests: a free
// one is opened and the hero leaves for the town. The arena again shows the
// new rank; its top list shows the nine best, a rank award is claimed; the
// town's ranking button opens the rankings and each tab shows its list. A
// second run takes the duel at the town's duel gate: the rival walks by the
// server's word, the hero's moves are told, leaving early surrenders.
// Each step is saved under build/screenshots/ArenaEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "battle/HeroBattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "devserver/DevServer.h"
#include "map/ActionShape.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMAthleticsSubject.h"
#include "subject/QMSubjectFactory.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/StageWidgets.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/CombatSortLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/TopListLayer.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace arenaendtoend_test {

using Tessarine::AthleticsLayer;
using Tessarine::AthleticsUnit;
using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;
using Tessarine::CMainGameLayer;
using Tessarine::CombatSortLayer;
using Tessarine::CTreasureBoxLayer;
using Tessarine::TopListLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the HUD's arena button (ui_config_main.xml), an NPC
// unit of the town to wait for, and the duel gate (town.xml).
constexpr int kArenaButtonTag = 4259;
constexpr unsigned kDuelGateUnit = 106;
// The HUD's combat value label (ui_config_main.xml).
constexpr int kHudCombatTag = 4111;

class ArenaEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("arena_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("ArenaEndToEnd", step); }

    // The first node under node of that class.
    template <class T>
    static T* FindOf(cocos2d::CCNode* node) {
        if (!node) return nullptr;
        if (T* found = dynamic_cast<T*>(node)) return found;
        cocos2d::CCArray* children = node->getChildren();
        for (unsigned i = 0; children && i < children->count(); ++i)
            if (T* found = FindOf<T>(dynamic_cast<cocos2d::CCNode*>(children->objectAtIndex(i)))) return found;
        return nullptr;
    }

    // The sample world with the hero at that arena rank, so that an NPC
    // stands above it.
    std::string WorldWithArenaRank(int rank) {
        return SampleWorldWith("hero.xml", " Rank=\"[0-9]+\"", " Rank=\"" + std::to_string(rank) + "\"");
    }

    std::string Label(cocos2d::CCNode* root, int tag) { return TextOf(NodeUtil::getDeepChildByTag(root, tag)); }

    // The texts of every label under node.
    static std::vector<std::string> TextsUnder(cocos2d::CCNode* node) {
        std::vector<std::string> texts;
        std::vector<cocos2d::CCNode*> all;
        FindAll(node, all);
        for (cocos2d::CCNode* n : all)
            if (!TextOf(n).empty()) texts.push_back(TextOf(n));
        return texts;
    }

    // The arena from the town's button, with its record and opponents in.
    AthleticsLayer* OpenTheArena(size_t recordsBefore) {
        cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(Hud(), kArenaButtonTag);
        EXPECT_TRUE(Click(button));
        AthleticsLayer* arena = nullptr;
        EXPECT_TRUE(RunUntil([&] {
            arena = Topmost<AthleticsLayer>();
            return Shown(arena) && Got(139) > recordsBefore && Got(140) > recordsBefore &&
                   arena->getCard(0) && Shown(arena->getCard(0));
        })) << Transcript();
        RunFrames(40);
        return arena;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(ArenaEndToEnd, AChallengeWonTheNewRankTheTopListAndTheRankings) {
    // Fifth: the NPC 山贼 stands third.
    ASSERT_NO_FATAL_FAILURE(Launch(WorldWithArenaRank(5)));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kDuelGateUnit));
    hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    const stl::shared_ptr<Tessarine::QMAthleticsSubject> subject =
        hero->QuerySubject<Tessarine::QMAthleticsSubject>("Athletics");
    ASSERT_TRUE(subject);
    RunFrames(60);
    Shot("town");

    // One combat value everywhere: the server's sum (the HUD) is the
    // client's (the role screen, below the arena and the rankings).
    const int combat = hero->CombatValue_TotalValue();
    EXPECT_EQ(8964, combat) << "the sample hero";
    EXPECT_EQ(static_cast<uint32_t>(combat), hero->get_SingleValue(Tessarine::SVC_Combat));
    EXPECT_EQ(std::to_string(combat), Label(Hud(), kHudCombatTag));
    cocos2d::CCMenuItem* roleButton = FindItem(Hud(), menu_selector(CMainGameLayer::btnRoleCallback));
    ASSERT_NO_FATAL_FAILURE(Unfold(Hud(), roleButton));
    ASSERT_TRUE(Click(roleButton));
    Tessarine::RoleAttLayer* role = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(role = Topmost<Tessarine::RoleAttLayer>()); }, 120));
    // The panel sets its numbers off by a space.
    EXPECT_EQ(" " + std::to_string(combat), Label(role, Tessarine::RoleAttLayer::kTotalTag));
    // The back key closes its panels one by one.
    for (int i = 0; i < 3 && !Hud()->getUIStack().empty(); ++i) {
        ASSERT_TRUE(PressBack());
        RunFrames(30);
    }
    ASSERT_TRUE(Hud()->getUIStack().empty());
    // The function row folds again, so the arena's button is where it was.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagTotalButton)));
    RunFrames(40);

    // The arena: the hero's rank, challenges left and six opponents.
    AthleticsLayer* arena = OpenTheArena(0);
    ASSERT_NE(nullptr, arena);
    EXPECT_EQ("战力： " + std::to_string(combat), Label(arena, AthleticsLayer::kCombatTag));
    EXPECT_EQ(1u, Sent(139));
    EXPECT_EQ("第5名", Label(arena, AthleticsLayer::kRankTag));
    EXPECT_EQ("5", Label(arena, AthleticsLayer::kChallengesLeftTag));
    AthleticsUnit* npc = nullptr;
    for (unsigned i = 0; i < AthleticsLayer::kCardCount; ++i) {
        AthleticsUnit* card = arena->getCard(i);
        EXPECT_TRUE(Shown(card)) << i;
        if (!npc && card && card->isNpc()) npc = card;
    }
    ASSERT_NE(nullptr, npc) << "an NPC among the opponents";
    EXPECT_TRUE(arena->getFigure());
    Shot("arena");

    // An NPC opponent: the action menu without the player buttons; a second
    // tap (beside the menu, which covers the card's middle) puts it away, a
    // third brings it back.
    ASSERT_TRUE(Click(npc));
    ASSERT_TRUE(RunUntil([&] { return arena->getSelected() == npc; }, 30));
    cocos2d::CCNode* menu = NodeUtil::getDeepChildByTag(arena, AthleticsLayer::kActionMenuTag);
    EXPECT_TRUE(Shown(menu));
    EXPECT_FALSE(Shown(NodeUtil::getDeepChildByTag(arena, AthleticsLayer::kInfoButtonTag)));
    ASSERT_TRUE(ClickAt(npc->convertToWorldSpace(cocos2d::CCPoint(12.0f, 12.0f))));
    ASSERT_TRUE(RunUntil([&] { return !arena->getSelected(); }, 30));
    EXPECT_FALSE(Shown(menu));
    ASSERT_TRUE(Click(npc));
    ASSERT_TRUE(RunUntil([&] { return arena->getSelected() == npc; }, 30));
    RunFrames(10);
    Shot("opponent_chosen");

    // The challenge (141 with the card's place) enters the arena battle
    // against the NPC rival (264).
    const int place = static_cast<int>(AthleticsLayer::kCardCount - npc->getIndex());
    ASSERT_TRUE(Click(FindItem(arena, menu_selector(AthleticsLayer::btnChallenge))));
    ASSERT_TRUE(RunUntil([&] { return Sent(141) == 1; }, 60)) << Transcript();
    EXPECT_EQ(1u, Count(" c>s id=141 len=5 Challenge n1=" + std::to_string(place))) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Got(264) == 1; })) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Battle() && !LoadingShown() && Sent(295) == 1; })) << Transcript();
    CBattleScene* battle = Battle();
    CBattleMainLayer* hud = StartAutoFight(battle);
    ASSERT_NE(nullptr, hud) << Transcript();
    RunFrames(30);
    Shot("battle");

    // Won: the arena result, then the chests; a free one opens.
    ASSERT_TRUE(RunUntil([&] { return Got(288) == 1 && battle->isOver(); }, 60000)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return hud->getShownResult() > 0; }, 600)) << Transcript();
    RunFrames(60);
    Shot("result");
    Tessarine::BattleChestCtl* freeChest = dynamic_cast<Tessarine::BattleChestCtl*>(
        NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kFirstFreeChestTag));
    ASSERT_TRUE(freeChest);
    ASSERT_TRUE(RunUntil([&] { return Shown(freeChest); }, 600)) << Transcript();
    RunFrames(90);
    ASSERT_TRUE(Click(freeChest));
    ASSERT_TRUE(RunUntil([&] { return Got(287) == 1 && freeChest->opened; }, 120)) << Transcript();
    RunFrames(30);
    Shot("chest");

    // Leaving after the end goes home (262), not a surrender, and back to
    // the arena, where the record the server sent after the fight shows:
    // the rank the win took, one challenge less, the beaten NPC in the
    // hero's old place.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CTreasureBoxLayer::kLeaveTag)));
    ASSERT_TRUE(RunUntil([&] {
        arena = Town() && !LoadingShown() ? Topmost<AthleticsLayer>() : nullptr;
        return Shown(arena) && Label(arena, AthleticsLayer::kRankTag) == "第3名";
    })) << Transcript();
    EXPECT_EQ(1u, Sent(262));
    EXPECT_EQ(0u, Sent(271));
    RunFrames(40);
    EXPECT_EQ("第3名", Label(arena, AthleticsLayer::kRankTag));
    EXPECT_EQ("4", Label(arena, AthleticsLayer::kChallengesLeftTag));
    AthleticsUnit* beaten = arena->getCard(3);
    ASSERT_TRUE(beaten && beaten->isNpc());
    EXPECT_EQ("第5名", Label(beaten, AthleticsUnit::kRankTag));
    EXPECT_EQ(beaten->getLayoutName().c_str(), Label(beaten, AthleticsUnit::kNameTag));
    Shot("arena_new_rank");

    // The top list: the nine best (146), the rankings asked for (157 x 3),
    // and the rank award of third place, reached, claimed (147) and marked;
    // the first place's is out of reach.
    ASSERT_TRUE(Click(FindItem(arena, menu_selector(AthleticsLayer::btnTopList))));
    TopListLayer* top = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        top = Topmost<TopListLayer>();
        return Shown(top) && Got(146) == 1 && Got(157) == 3;
    })) << Transcript();
    EXPECT_EQ(3u, Sent(157));
    RunFrames(40);
    Tessarine::CommonGrid* awards = top->getAwardGrid();
    ASSERT_TRUE(awards && awards->getUnitCount() > 0);
    ASSERT_GE(awards->getUnitCount(), 2u);
    cocos2d::CCMenuItem* first = dynamic_cast<cocos2d::CCMenuItem*>(
        NodeUtil::getDeepChildByTag(awards->getUnit(0), Tessarine::TopAwardListUnit::kReceiveButtonTag));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isEnabled());
    cocos2d::CCNode* thirdPlace = awards->getUnit(1);
    cocos2d::CCMenuItem* receive = dynamic_cast<cocos2d::CCMenuItem*>(
        NodeUtil::getDeepChildByTag(thirdPlace, Tessarine::TopAwardListUnit::kReceiveButtonTag));
    ASSERT_TRUE(receive && receive->isEnabled());
    Shot("top_list");
    ASSERT_TRUE(Click(receive));
    ASSERT_TRUE(RunUntil([&] { return Got(147) == 1; }, 120)) << Transcript();
    RunFrames(10);
    EXPECT_EQ(2u, subject->awardFlags);
    EXPECT_EQ(1u, Count(" c>s id=147 len=5 ReceiveAward n1=1")) << Transcript();
    EXPECT_FALSE(receive->isEnabled());
    EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(thirdPlace, Tessarine::TopAwardListUnit::kReceivedMarkTag)));
    Shot("award_taken");
    ASSERT_TRUE(Click(FindItem(top, menu_selector(TopListLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<AthleticsLayer>() == arena; }, 120));
    ASSERT_TRUE(Click(FindItem(arena, menu_selector(AthleticsLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Hud()->getUIStack().empty(); }, 120));

    // The rankings from the town's ranking button (388 {0}); each tab asks
    // for its own list, the pet tab for the pet ranking (387).
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagRankingButton)));
    CombatSortLayer* rankings = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        rankings = Topmost<CombatSortLayer>();
        return Shown(rankings) && Got(388) == 1;
    })) << Transcript();
    EXPECT_EQ(1u, Count(" c>s id=388 len=5 QueryCommonTopList n1=0")) << Transcript();
    RunFrames(40);
    Shot("ranking_combat");
    EXPECT_EQ("我的战力:" + std::to_string(combat), Label(rankings, CombatSortLayer::kOwnValueTag));
    // The hero's own row of the list shows the value the server ranks it by.
    std::vector<Tessarine::SortNormalUnitCtl*> rows;
    FindAll(rankings, rows);
    int ownRows = 0;
    for (Tessarine::SortNormalUnitCtl* row : rows) {
        const std::vector<std::string> texts = TextsUnder(row);
        if (std::find(texts.begin(), texts.end(), hero->get_ShowName().c_str()) == texts.end()) continue;
        ++ownRows;
        EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), std::to_string(combat)));
    }
    EXPECT_EQ(1, ownRows);
    Tessarine::CTabControlButton* tabs = FindOf<Tessarine::CTabControlButton>(rankings);
    ASSERT_TRUE(tabs && tabs->getUnitCount() == 4);
    const struct {
        unsigned tab;
        int id;
        size_t answers;
        const char* shot;
    } steps[] = {{1, 388, 2, "ranking_level"}, {2, 388, 3, "ranking_recharge"}, {3, 387, 1, "ranking_pet"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(Click(tabs->getUnit(step.tab))) << step.tab;
        ASSERT_TRUE(RunUntil([&] { return Got(step.id) == step.answers; }, 240)) << step.tab << Transcript();
        RunFrames(30);
        EXPECT_TRUE(Shown(rankings)) << step.tab;
        Shot(step.shot);
    }
    EXPECT_EQ(1u, Count(" c>s id=388 len=5 QueryCommonTopList n1=1")) << Transcript();
    EXPECT_EQ(1u, Count(" c>s id=388 len=5 QueryCommonTopList n1=2")) << Transcript();
    EXPECT_TRUE(Shown(rankings->getPetPage()));
}

TEST_F(ArenaEndToEnd, ADuelAtTheGateTheRivalWalksTheHerosMovesAreToldLeavingEarlySurrenders) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kDuelGateUnit));
    hero = app->getLeadHero();
    ASSERT_TRUE(hero);

    // A tap on the duel gate: the hero walks up and talks (82), the server
    // answers with the duel (266).
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> gate = town->getWorldScene()->m_Populaces[kDuelGateUnit];
    const cocos2d::CCPoint feet = gate->GetActionShape()->get_Location();
    ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
    ASSERT_TRUE(RunUntil([&] { return Sent(82) == 1; }, 2000)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Got(266) == 1; })) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Battle() && !LoadingShown() && Sent(295) == 1; })) << Transcript();
    CBattleScene* battle = Battle();
    ASSERT_TRUE(RunUntil([&] { return !battle->isPaused() && !battle->getBeginLayer(); })) << Transcript();
    const stl::shared_ptr<Tessarine::BattleUnitsManager_PK> duel =
        stl::dynamic_pointer_cast<Tessarine::BattleUnitsManager_PK>(app->get_Battle());
    ASSERT_TRUE(duel);
    const stl::shared_ptr<Tessarine::QMBattleNpc> rival = duel->get_Rival();
    ASSERT_TRUE(rival && rival->GetActionShape());
    ASSERT_TRUE(hero->GetActionShape());
    // Where the duel put them (266).
    EXPECT_FLOAT_EQ(200.0f, hero->battlePos.x);
    EXPECT_FLOAT_EQ(900.0f, rival->battlePos.x);

    RunFrames(30);
    Shot("duel");

    // The rival walks by the server's word (396): to the first point of its
    // round, left of where it stood.
    ASSERT_TRUE(RunUntil([&] { return Got(396) >= 1; }, 600)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return rival->battlePos.x < 880.0f; }, 600)) << rival->battlePos.x;

    // The hero's moves are told (394): as the joystick does, a push to the
    // right held a while, then let go; reports on the way and one where it
    // stopped.
    Tessarine::HeroBattleManager* control = dynamic_cast<Tessarine::HeroBattleManager*>(hero->controller.get());
    ASSERT_NE(nullptr, control);
    const size_t told = Sent(394);
    const float startX = hero->battlePos.x;
    control->HeroMove(0.0f, false);
    RunFrames(60);
    control->HeroStopMove();
    RunFrames(10);
    ASSERT_GT(hero->battlePos.x, startX + 20.0f);
    // The reports get no answer: the server's thread writes them down in its own time.
    EXPECT_TRUE(AwaitServer([&] { return Sent(394) >= told + 3; })) << Transcript();
    const cocos2d::CCPoint stop = hero->battlePos;
    const std::string stopReport = "SynPos n1=" + std::to_string(static_cast<int>(stop.x)) +
                                   " n2=" + std::to_string(static_cast<int>(stop.y));
    // The server's thread writes the report down in its own time.
    EXPECT_TRUE(RunUntil([&] { return Transcript().find(stopReport) != std::string::npos; }, 120))
        << stop.x << "," << stop.y << Transcript();
    RunFrames(20);
    Shot("moved");

    // Leaving before the end asks; "确定" surrenders (271), the duel is lost
    // (288), and leaving then goes home (262).
    CBattleMainLayer* hud = battle->getMainLayer();
    ASSERT_NE(nullptr, hud);
    ASSERT_TRUE(Click(FindItem(hud, menu_selector(CBattleMainLayer::btnLeaveCallback))));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    Tessarine::MessageLayer* box = Box();
    EXPECT_EQ("战斗尚未结束，现在离开将视为认输，确定要离开吗？",
              TextOf(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagContent)));
    RunFrames(10);
    Shot("surrender_box");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(271) == 1 && Got(288) == 1 && battle->isOver(); }, 600)) << Transcript();
    EXPECT_EQ(0u, Sent(262));
    RunFrames(30);
    Shot("surrendered");
    hud->btnLeaveCallback(nullptr);
    ASSERT_TRUE(RunUntil([&] { return Sent(262) == 1 && Town() && !LoadingShown(); })) << Transcript();
    EXPECT_EQ(1u, Sent(271));
}

}  // namespace arenaendtoend_test

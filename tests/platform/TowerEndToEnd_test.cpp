// The tower and the timed activities as a player meets them: the real shell
// offscreen against the devserver, touches pushed into the window. The online
// award's button counts down and, once due, is claimed; from the activeness
// screen the tower opens, ten floors are settled at once with their gold boxes, the day is reset and the ranking shown; the
// fixed-time stamina lamp is lit by a claim. The training room's NPC opens
// the battle activity, whose battle is entered and won, and the day's count
// comes back. Each step is saved under build/screenshots/TowerEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMBattleActivitySubject.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMOnlineAwardSubject.h"
#include "subject/QMSubjectFactory.h"
#include "subject/QMTimePrisionSubject.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/battle/BattleMainLayer.h"
#include "ui/screens/battle/BattleScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "unit/QMHeroUnit.h"

namespace towerendtoend_test {

using Tessarine::CActiveLayer;
using Tessarine::CBattleActivityLayer;
using Tessarine::CFixTimeActivityLayer;
using Tessarine::CTimePrisionLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kTrainingRoomUnit = 109;
constexpr int kActiveButton = 37;
constexpr int kOnlineAwardButton = 8003;
// The activeness types leading to the tower and to the stamina lamp.
constexpr unsigned kTowerActivity = 5;
constexpr unsigned kFixTimeActivity = 6;

class TowerEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("tower_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("TowerEndToEnd", step); }
    cocos2d::CCNode* Part(cocos2d::CCNode* node, int tag) { return node ? NodeUtil::getDeepChildByTag(node, tag) : nullptr; }
    bool Enabled(cocos2d::CCNode* node) {
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(node);
        if (!item) item = node ? FindFirstItem(node) : nullptr;
        return item && item->isEnabled();
    }
    static cocos2d::CCMenuItem* FindFirstItem(cocos2d::CCNode* node) {
        std::vector<cocos2d::CCMenuItem*> items;
        FindAll(node, items);
        return items.empty() ? nullptr : items.front();
    }
    bool Close(cocos2d::CCNode* dialog) {
        return Tap(FindItem(dialog, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback)));
    }
    // The activeness screen from the HUD, then the go-to of one type's row.
    void GoFromActiveness(unsigned type) {
        Tessarine::CMainGameLayer* hud = Hud();
        Tessarine::MainFuncBtn* activeButton = FuncButton(hud, kActiveButton);
        ASSERT_NO_FATAL_FAILURE(Unfold(hud, activeButton));
        ASSERT_TRUE(Tap(activeButton));
        CActiveLayer* active = nullptr;
        ASSERT_TRUE(RunUntil([&] { return Shown(active = Topmost<CActiveLayer>()); }, 300)) << Transcript();
        cocos2d::CCNode* row = nullptr;
        for (cocos2d::CCNode* unit : active->getGrid()->getUnits())
            if (unit && static_cast<unsigned>(unit->getTag()) == type) row = unit;
        ASSERT_NE(nullptr, row) << "activeness type " << type;
        ASSERT_TRUE(Tap(FindItem(row, menu_selector(CActiveLayer::OnBtnGoTo))));
    }
    // Auto fight through a battle until the server's win, then leave home.
    void WinTheBattle(size_t winsBefore, const std::string& shot) {
        ASSERT_TRUE(RunUntil([&] { return Battle() && !LoadingShown(); })) << Transcript();
        Tessarine::CBattleScene* battle = Battle();
        Tessarine::CBattleMainLayer* bhud = StartAutoFight(battle);
        ASSERT_NE(nullptr, bhud) << Transcript();
        RunFrames(30);
        Shot(shot);
        ASSERT_TRUE(RunUntil([&] { return Got(284) == winsBefore + 1 && battle->isOver(); }, 60000)) << Transcript();
        ASSERT_TRUE(RunUntil([&] { return bhud->getShownResult() > 0; }, 600)) << Transcript();
        RunFrames(30);
        Shot(shot + "_won");
        bhud->btnLeaveCallback(nullptr);
        ASSERT_TRUE(RunUntil([&] { return Town() && !LoadingShown() && hero->GetActionShape(); })) << Transcript();
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(TowerEndToEnd, OnlineAwardTowerAndTheStaminaLamp) {
    // The first online award due at once; a tower climbed to floor 14 before
    // today, so ten floors can be settled at once; gold for the boxes, and
    // the level the activeness screen asks of the tower, whose row and the
    // lamp's are not done today.
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith({
        {"timed.xml", {{"<onlineAward due=\"0\"/>", "<onlineAward due=\"1\"/>"}}},
        {"subjects.xml",
         {{"HFloor=\"2\" DFloor=\"1\"", "HFloor=\"14\" DFloor=\"1\""},
          {"<active ntype=\"5\" curnum=\"1\"/><active ntype=\"6\" curnum=\"1\"/>",
           "<active ntype=\"5\" curnum=\"0\"/><active ntype=\"6\" curnum=\"0\"/>"}}},
        {"hero.xml", {{"currency1=\"300\"", "currency1=\"2000\""}, {" level=\"20\"", " level=\"30\""}}},
    })));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] {
        return hero->onlineAwardSubject && hero->timePrisionSubject && hero->fixTimeSubject && hero->activeSubject;
    })) << Transcript();
    Tessarine::CMainGameLayer* hud = Hud();

    // ---- the online award: due, shown as ready, claimed ----
    cocos2d::CCNode* award = Part(hud, kOnlineAwardButton);
    ASSERT_TRUE(RunUntil([&] { return Shown(award) && Got(371) >= 1; }, 600)) << Transcript();
    // The due award's contents open over the town (371); closed again.
    RunFrames(30);
    Shot("01_online_award_contents");
    hud->closeAllUI();
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty() && Shown(Part(award, 2)); }, 120));
    EXPECT_EQ("可领取", TextOf(Part(Part(award, 1), 1)));
    Shot("02_online_award_ready");
    const unsigned firstIndex = hero->onlineAwardSubject->NA;
    ASSERT_TRUE(Tap(award));
    ASSERT_TRUE(RunUntil([&] { return Sent(369) == 1 && Got(369) == 1; }, 300)) << Transcript();
    EXPECT_GE(Sent(370), 2u) << "the state is asked for before the claim";
    ASSERT_TRUE(RunUntil([&] { return hero->onlineAwardSubject->NA == firstIndex + 1; }, 120));
    // The award's goods float over the town (79 of kind 2).
    ASSERT_TRUE(RunUntil([&] { return Got(79) >= 1; }, 300)) << Transcript();
    RunFrames(20);
    Shot("03_online_award_claimed");
    EXPECT_FALSE(Shown(Part(award, 2))) << "the next award counts down";
    hud->closeAllUI();
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));

    // ---- activeness → the tower ----
    ASSERT_NO_FATAL_FAILURE(GoFromActiveness(kTowerActivity));
    CTimePrisionLayer* tower = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(tower = Topmost<CTimePrisionLayer>()); }, 300)) << Transcript();
    EXPECT_EQ("14层", TextOf(Part(tower, CTimePrisionLayer::kHistoryTag)));
    EXPECT_EQ("1层", TextOf(Part(tower, CTimePrisionLayer::kTodayTag)));
    RunFrames(60);
    Shot("04_tower");

    // ---- one key: ten floors with their gold boxes ----
    ASSERT_TRUE(Tap(FindItem(tower, menu_selector(CTimePrisionLayer::btnRandomCallBack))));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    Tessarine::MessageLayer* box = Box();
    RunFrames(10);
    Shot("07_one_key_box");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(356) == 1 && hero->timePrisionSubject->todayFloor == 11; }, 600))
        << Transcript();
    ASSERT_TRUE(RunUntil([&] { return TextOf(Part(tower, CTimePrisionLayer::kTodayTag)) == "11层"; }, 120));
    hud = Hud();
    while (!hud->getUIStack().empty() && !dynamic_cast<CTimePrisionLayer*>(hud->getUIStack().back().node))
        hud->closeTopmostUI();
    RunFrames(60);
    Shot("08_one_key_settled");

    // ---- the day's reset, for gold ----
    ASSERT_TRUE(Tap(FindItem(tower, menu_selector(CTimePrisionLayer::btnResetCallBack))));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    RunFrames(10);
    Shot("09_reset_box");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(357) == 1 && Got(357) == 1 && hero->timePrisionSubject->todayFloor == 0; },
                         300))
        << Transcript();
    ASSERT_TRUE(RunUntil([&] { return TextOf(Part(tower, CTimePrisionLayer::kTodayTag)) == "0层"; }, 120));
    EXPECT_FALSE(Enabled(Part(tower, CTimePrisionLayer::kResetTag))) << "once a day";
    RunFrames(60);
    Shot("10_reset");

    // ---- the ranking ----
    ASSERT_TRUE(Tap(FindItem(tower, menu_selector(CTimePrisionLayer::btnTopListCallBack))));
    ASSERT_TRUE(RunUntil([&] { return Sent(361) >= 1 && Got(361) >= 1; }, 300)) << Transcript();
    Tessarine::CTimePrisionTopListLayer* ranking = tower->getTopListLayer();
    ASSERT_NE(nullptr, ranking);
    ASSERT_TRUE(RunUntil([&] { return TextOf(Part(ranking, Tessarine::CTimePrisionTopListLayer::kNameTag)) != "--"; }, 120));
    RunFrames(40);
    Shot("11_ranking");
    ranking->setVisible(false);
    hud->closeAllUI();
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));

    // ---- activeness → the stamina lamp: claimed, lit after the pour ----
    ASSERT_TRUE(RunUntil([&] { return hero->fixTimeSubject->IsStaminaRunning(); }, 300)) << Transcript();
    ASSERT_NO_FATAL_FAILURE(GoFromActiveness(kFixTimeActivity));
    CFixTimeActivityLayer* lamp = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(lamp = Topmost<CFixTimeActivityLayer>()); }, 300)) << Transcript();
    EXPECT_FALSE(Shown(Part(lamp, CFixTimeActivityLayer::kFlameTag)));
    RunFrames(30);
    Shot("12_lamp_dark");
    ASSERT_TRUE(Tap(FindItem(lamp, menu_selector(CFixTimeActivityLayer::btnAddStamina))));
    ASSERT_TRUE(RunUntil([&] { return Sent(322) == 1 && Got(324) == 1; }, 300)) << Transcript();
    ASSERT_TRUE(RunUntil([&] { return Shown(Part(lamp, CFixTimeActivityLayer::kFlameTag)); }, 300));
    EXPECT_TRUE(hero->fixTimeSubject->GetRewardFlg());
    RunFrames(30);
    Shot("13_lamp_lit");
}

TEST_F(TowerEndToEnd, TheTrainingRoomNpcEntersTheBattleActivity) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kTrainingRoomUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->battleActivitySubject != nullptr && Got(382) == 1; })) << Transcript();
    Tessarine::CMainGameLayer* hud = Hud();

    // The NPC's dialog offers the training room.
    Tessarine::InteractiveLayer* dialog = TalkTo(kTrainingRoomUnit);
    ASSERT_NE(nullptr, dialog) << Transcript();
    Shot("21_training_room_npc");
    ASSERT_TRUE(ChooseCommand<Tessarine::PopulaceFunction_BattleActivityLayer_Effector>(dialog))
        << "the NPC offers the battle activity";
    CBattleActivityLayer* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(screen = Topmost<CBattleActivityLayer>()); }, 300)) << Transcript();
    RunFrames(40);
    Shot("22_battle_activity");

    // The second difficulty chosen, then entered.
    cocos2d::CCNode* second = Part(screen, CBattleActivityLayer::kFirstPanelTag + 1);
    ASSERT_TRUE(Tap(FindItem(second, menu_selector(CBattleActivityLayer::btnSelect))));
    ASSERT_EQ(1u, screen->getChosenIndex());
    EXPECT_TRUE(Shown(Part(second, CBattleActivityLayer::kPanelMarkTag)));
    RunFrames(20);
    Shot("23_difficulty_chosen");
    ASSERT_TRUE(Tap(FindItem(screen, menu_selector(CBattleActivityLayer::btnEnterBattle))));
    ASSERT_TRUE(RunUntil([&] { return Sent(364) == 1; }, 120)) << Transcript();
    const size_t winsBefore = Got(284);
    ASSERT_NO_FATAL_FAILURE(WinTheBattle(winsBefore, "24_activity_battle"));
    // The day's count of that difficulty comes back.
    ASSERT_TRUE(RunUntil([&] { return Got(381) >= 1; }, 600)) << Transcript();
    const Tessarine::BattleActivityEntry* entry = hero->battleActivitySubject->getBattleActivityUnit(2);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1u, entry->nNum);
    hud = Hud();
    hud->closeAllUI();
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));
    hud->openBattleActivityDialog();
    ASSERT_TRUE(RunUntil([&] { return Shown(screen = Topmost<CBattleActivityLayer>()); }, 300)) << Transcript();
    EXPECT_TRUE(Enabled(Part(screen, CBattleActivityLayer::kEnterTag))) << "the battle's end lets the next entry in";
    RunFrames(30);
    Shot("25_count_after_the_battle");
}

}  // namespace towerendtoend_test

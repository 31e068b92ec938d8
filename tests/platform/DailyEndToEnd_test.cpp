// The day's guides as a player meets them: the real shell offscreen against
// the devserver, touches pushed into the window. From the town's "日常"
// button the daily missions show the server's counters, take the award of a
// finished type and lead to the arena from another type's goal; the
// activeness screen opens a reached chest (its item set shown, the open
// image once the server answers) and leads to the lottery; the helper's tabs
// list the features with the reasons of the closed ones and lead to one; the
// world-map messenger opens the map, and a tap travels to the second town.
// Each step is saved under build/screenshots/DailyEndToEnd/.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMActiteSubject.h"
#include "subject/QMMissionDailySubject.h"
#include "subject/QMSubjectFactory.h"
#include "tables/FamousAttribute.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/DailyMissionLayer.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "unit/QMHeroUnit.h"

namespace dailyendtoend_test {

using Tessarine::CActiveLayer;
using Tessarine::DailyMissionLayer;
using Tessarine::GlobalMapLayer;
using Tessarine::HelperLayer;
using Tessarine::HelperUnit;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kMessengerUnit = 108;
// The second town's own NPC, there once it is entered.
constexpr unsigned kSecondTownUnit = 301;
constexpr int kDailyButton = 8009;
constexpr int kHelperButton = 8010;
constexpr int kActiveButton = 37;
// The sample's daily missions: the first finished by the server's counters,
// the second with the arena's fights as its first goal.
constexpr int kFinishedType = 1;
constexpr int kArenaTypeRow = 1;
constexpr int kArenaAction = 7;
// The activeness type of the lottery draws.
constexpr unsigned kDrawActivity = 10;
// The helper's option leading to the lottery.
constexpr Tessarine::HelperOptionClassify kLotteryOption = static_cast<Tessarine::HelperOptionClassify>(18);
// The world map's place of the second town.
constexpr int kSecondTownPlace = 0;

class DailyEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("daily_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("DailyEndToEnd", step); }
    cocos2d::CCNode* Part(cocos2d::CCNode* node, int tag) { return node ? NodeUtil::getDeepChildByTag(node, tag) : nullptr; }
    static std::string ImageOf(cocos2d::CCNode* node) {
        cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
        if (!sprite || !sprite->getTexture()) return "";
        return cocos2d::CCTextureCache::sharedTextureCache()->keyForTexture(sprite->getTexture());
    }
    static bool EndsWith(const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    // The helper's tab button of a topic: labelled, its tag becomes the topic.
    static Tessarine::CTabBtnUnit* TabOf(HelperLayer* helper, unsigned int topic) {
        std::vector<Tessarine::CTabBtnUnit*> tabs;
        FindAll(helper->getTabs(), tabs);
        for (Tessarine::CTabBtnUnit* tab : tabs)
            if (tab->getTag() == static_cast<int>(topic)) return tab;
        return nullptr;
    }
    bool Close(cocos2d::CCNode* dialog) {
        return Tap(FindItem(dialog, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback)));
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(DailyEndToEnd, DailyMissionsActivenessHelperAndTheWorldMap) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->activeSubject && hero->homeSubject; })) << Transcript();
    Tessarine::CMainGameLayer* hud = Hud();

    // ---- daily missions: the counters asked for, a finished type claimed ----
    ASSERT_TRUE(TapFeature(Part(hud, kDailyButton)));
    DailyMissionLayer* daily = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        daily = Topmost<DailyMissionLayer>();
        return Shown(daily) && daily->getSelectedRow() && daily->getGoalRow(0);
    }, 300)) << Transcript();
    EXPECT_EQ(1u, Sent(241));
    EXPECT_EQ(kFinishedType, daily->getSelectedTypeId()) << "the first type is chosen";
    ASSERT_TRUE(RunUntil([&] { return Shown(Part(daily, DailyMissionLayer::kReadyMarkTag)); }, 120));
    EXPECT_EQ("100%", TextOf(Part(daily, DailyMissionLayer::kPercentTag)));
    RunFrames(30);
    Shot("01_daily_missions");
    ASSERT_TRUE(Tap(Part(daily, DailyMissionLayer::kClaimButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Shown(Part(daily, DailyMissionLayer::kClaimedMarkTag)); })) << Transcript();
    EXPECT_EQ(1u, Sent(243));
    const stl::shared_ptr<Tessarine::QMMissionDailySubject> missions =
        hero->QuerySubject<Tessarine::QMMissionDailySubject>("MissionDaily");
    ASSERT_TRUE(missions);
    EXPECT_EQ(1u, missions->awarded.count(kFinishedType));
    EXPECT_FALSE(Shown(Part(daily, DailyMissionLayer::kReadyMarkTag)));
    RunFrames(20);
    Shot("02_daily_claimed");

    // Every type's goals each say what to do and how far it is: a text, and
    // n/m with a goal m to reach; a goal shown reached has reached it.
    for (unsigned int t = 0; daily->getTypeRow(t); ++t) {
        DailyMissionLayer::DailyMissionTypeLable* type = daily->getTypeRow(t);
        const std::string name = TextOf(Part(type, DailyMissionLayer::DailyMissionTypeLable::kTextTag));
        ASSERT_TRUE(Tap(FindItem(type, menu_selector(DailyMissionLayer::DailyMissionTypeLable::TypeCallback))));
        ASSERT_TRUE(RunUntil([&] { return daily->getSelectedTypeId() == type->typeId; }, 60)) << name;
        for (unsigned int i = 0; i < DailyMissionLayer::kGoalCount; ++i) {
            DailyMissionLayer::DailyMissionGotoLable* goal = daily->getGoalRow(i);
            ASSERT_NE(nullptr, goal) << name << " goal " << i;
            const std::string text = TextOf(Part(goal, DailyMissionLayer::DailyMissionGotoLable::kTextTag));
            const std::string progress = TextOf(Part(goal, DailyMissionLayer::DailyMissionGotoLable::kProgressTag));
            EXPECT_NE("", text) << name << " goal " << i << " (" << progress << ") says nothing";
            int done = -1, target = -1;
            EXPECT_EQ(2, std::sscanf(progress.c_str(), "%d/%d", &done, &target)) << name << ": " << progress;
            EXPECT_GT(target, 0) << name << " goal " << i << ": " << progress;
            cocos2d::CCMenuItem* go =
                FindItem(goal, menu_selector(DailyMissionLayer::DailyMissionGotoLable::GotoCallback));
            if (go && !go->isEnabled()) EXPECT_EQ(done, target) << name << ": 完成 at " << progress;
        }
    }

    // Another type: its goals, the arena's leads to the arena.
    DailyMissionLayer::DailyMissionTypeLable* arenaType = daily->getTypeRow(kArenaTypeRow);
    ASSERT_NE(nullptr, arenaType);
    ASSERT_TRUE(Tap(FindItem(arenaType, menu_selector(DailyMissionLayer::DailyMissionTypeLable::TypeCallback))));
    ASSERT_TRUE(RunUntil([&] { return daily->getSelectedTypeId() == arenaType->typeId; }, 60));
    DailyMissionLayer::DailyMissionGotoLable* arenaGoal = nullptr;
    for (unsigned int i = 0; i < DailyMissionLayer::kGoalCount; ++i) {
        DailyMissionLayer::DailyMissionGotoLable* goal = daily->getGoalRow(i);
        if (goal && goal->actionType == kArenaAction) arenaGoal = goal;
    }
    ASSERT_NE(nullptr, arenaGoal);
    RunFrames(20);
    Shot("03_daily_type");
    ASSERT_TRUE(Tap(FindItem(arenaGoal, menu_selector(DailyMissionLayer::DailyMissionGotoLable::GotoCallback))));
    Tessarine::AthleticsLayer* arena = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(arena = Topmost<Tessarine::AthleticsLayer>()); }, 300)) << Transcript();
    RunFrames(30);
    Shot("04_daily_to_arena");
    ASSERT_TRUE(Click(FindItem(arena, menu_selector(Tessarine::AthleticsLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::AthleticsLayer>() == nullptr; }, 120));
    if (Topmost<DailyMissionLayer>()) ASSERT_TRUE(Close(Topmost<DailyMissionLayer>()));
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));

    // ---- activeness: a reached chest opened, then the lottery ----
    Tessarine::MainFuncBtn* activeButton = FuncButton(hud, kActiveButton);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, activeButton));
    ASSERT_TRUE(Tap(activeButton));
    CActiveLayer* active = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(active = Topmost<CActiveLayer>()); }, 300)) << Transcript();
    ASSERT_FALSE(active->getGrid()->getUnits().empty());
    cocos2d::CCNode* chest = Part(active, CActiveLayer::kFirstChestTag);
    ASSERT_TRUE(Shown(Part(chest, CActiveLayer::kChestMarkTag))) << "the day's points reach the first chest";
    // Each activity's row tells how often it was done of how often it
    // counts, and says 已完成 exactly when that many are done.
    for (cocos2d::CCNode* row : active->getGrid()->getUnits()) {
        const std::string name = TextOf(Part(row, CActiveLayer::kRowNameTag));
        const std::string count = TextOf(Part(row, CActiveLayer::kRowCountTag));
        int done = -1, target = -1;
        ASSERT_EQ(2, std::sscanf(count.c_str(), "(%d/%d)", &done, &target)) << name << ": " << count;
        EXPECT_LE(done, target) << name << ": " << count;
        EXPECT_EQ(done == target, Shown(Part(row, CActiveLayer::kRowDoneTag))) << name << " " << count;
        EXPECT_EQ(done != target, Shown(Part(row, CActiveLayer::kRowOpenTag))) << name << " " << count;
    }
    RunFrames(30);
    Shot("05_activeness");
    ASSERT_TRUE(Tap(FindItem(chest, menu_selector(CActiveLayer::OnBtnOpen))));
    Tessarine::CItemSetlistLayer* contents = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(contents = Topmost<Tessarine::CItemSetlistLayer>()); }, 300));
    EXPECT_EQ(1u, Sent(386));
    ASSERT_TRUE(RunUntil([&] { return hero->activeSubject->IsComplete(0); })) << Transcript();
    RunFrames(20);
    Shot("06_chest_contents");
    ASSERT_TRUE(Close(contents));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CItemSetlistLayer>() == nullptr; }, 120));
    EXPECT_TRUE(EndsWith(ImageOf(Part(chest, CActiveLayer::kChestImageTag)), CActiveLayer::kChestImages[4]));
    EXPECT_FALSE(Shown(Part(chest, CActiveLayer::kChestMarkTag)));
    RunFrames(20);
    Shot("07_chest_opened");
    cocos2d::CCNode* drawRow = nullptr;
    for (cocos2d::CCNode* row : active->getGrid()->getUnits())
        if (row && static_cast<unsigned>(row->getTag()) == kDrawActivity) drawRow = row;
    ASSERT_NE(nullptr, drawRow);
    ASSERT_TRUE(Tap(FindItem(drawRow, menu_selector(CActiveLayer::OnBtnGoTo))));
    Tessarine::CLotteryDrawLayer* lottery = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(lottery = Topmost<Tessarine::CLotteryDrawLayer>()); }, 300));
    EXPECT_EQ(nullptr, Topmost<CActiveLayer>()) << "the activeness screen closes for its go-to";
    active = nullptr;
    RunFrames(30);
    Shot("08_active_to_lottery");
    ASSERT_TRUE(PressBack());
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));

    // ---- the helper: tabs, a closed feature's reason, a go-to ----
    ASSERT_TRUE(TapFeature(Part(hud, kHelperButton)));
    HelperLayer* helper = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(helper = Topmost<HelperLayer>()) && !helper->getGrid()->getUnits().empty(); },
                         300));
    EXPECT_EQ(1u, helper->getChoose());
    RunFrames(30);
    Shot("09_helper");
    HelperUnit* closed = nullptr;
    HelperUnit* open = nullptr;
    for (unsigned int tab = 1; tab <= 4 && !(closed && open); ++tab) {
        if (tab != helper->getChoose()) {
            ASSERT_TRUE(Tap(TabOf(helper, tab)));
            ASSERT_EQ(tab, helper->getChoose());
        }
        for (cocos2d::CCNode* node : helper->getGrid()->getUnits()) {
            HelperUnit* row = dynamic_cast<HelperUnit*>(node);
            if (!row) continue;
            if (!closed && Shown(Part(row, HelperUnit::kReasonTag)) && !TextOf(Part(row, HelperUnit::kReasonTag)).empty())
                closed = row;
            if (!open && row->getOption() && row->getOption()->Classify == kLotteryOption) open = row;
        }
        if (closed) {
            RunFrames(20);
            Shot("10_helper_closed_reason");
        }
    }
    ASSERT_NE(nullptr, closed) << "a feature closed to a level-20 hero says why";
    ASSERT_NE(nullptr, open) << "the lottery's row";
    // The row's tab shows again for the go-to.
    ASSERT_TRUE(FindItem(open, menu_selector(HelperUnit::btnGotoCallback)));
    if (!Shown(open)) {
        for (unsigned int tab = 1; tab <= 4 && !Shown(open); ++tab) ASSERT_TRUE(Tap(TabOf(helper, tab)));
    }
    std::vector<HelperUnit*> rows;
    FindAll(helper, rows);
    open = nullptr;
    for (HelperUnit* row : rows)
        if (Shown(row) && row->getOption() && row->getOption()->Classify == kLotteryOption) open = row;
    ASSERT_NE(nullptr, open);
    ASSERT_TRUE(Tap(FindItem(open, menu_selector(HelperUnit::btnGotoCallback))));
    ASSERT_TRUE(RunUntil([&] { return Shown(Topmost<Tessarine::CLotteryDrawLayer>()); }, 300));
    EXPECT_EQ(2u, hud->getUIStack().size()) << "the helper stays under its go-to";
    RunFrames(30);
    Shot("11_helper_to_lottery");
    hud->closeAllUI();
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));

    // ---- the world map: the messenger, a place, the second town ----
    Tessarine::InteractiveLayer* dialog = TalkTo(kMessengerUnit);
    ASSERT_NE(nullptr, dialog) << Transcript();
    Shot("12_messenger");
    ASSERT_TRUE(ChooseCommand<Tessarine::PopulaceFunction_GlobalMap_Effector>(dialog)) << "the messenger offers the world map";
    GlobalMapLayer* map = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(map = Topmost<GlobalMapLayer>()); }, 300)) << Transcript();
    Tessarine::GlobalMapUnitCtl* place = map->getUnit(kSecondTownPlace);
    ASSERT_NE(nullptr, place);
    EXPECT_FALSE(Shown(Part(place, Tessarine::GlobalMapUnitCtl::kLockTag)));
    EXPECT_TRUE(Shown(Part(map->getUnit(7), Tessarine::GlobalMapUnitCtl::kLockTag))) << "a far place is locked";
    RunFrames(30);
    Shot("13_world_map");
    ASSERT_TRUE(Tap(FindItem(place, menu_selector(Tessarine::GlobalMapUnitCtl::btnCallback))));
    ASSERT_TRUE(RunUntil([&] { return Sent(120) == 1; }, 120)) << Transcript();
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::MainGameScene* now = Town();
        return now && !LoadingShown() && now->getWorldScene() && now->getWorldScene()->m_Populaces.count(kSecondTownUnit);
    })) << Transcript();
    EXPECT_EQ(0u, Town()->getWorldScene()->m_Populaces.count(kShopkeeperUnit));
    // The map closed itself; the messenger's dialog under it stays with the HUD.
    EXPECT_EQ(nullptr, Topmost<GlobalMapLayer>());
    hud->closeAllUI();
    RunFrames(60);
    Shot("14_second_town");
}

}  // namespace dailyendtoend_test

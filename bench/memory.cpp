// Resident memory of the client along a player's roads, offscreen against the
// devserver. Every frame is drawn, as in a window. Each road prints the
// resident set at each step and its ratios:
// - the short road: the login screen, the town, a stage battle won on auto,
//   the town again and the login screen again (the settings' back-to-login);
//     ratio rss_login_again_vs_first <x>   (target <= 1.15)
//     ratio rss_town_vs_login <x>          (target <= 1.3)
// - the long road: the login screen, the town, every screen the HUD opens
//   (the full-screen ones and the activity list) opened and closed, two stage battles from the stage envoy's wheel, the
//   town and the login screen again;
//     ratio rss_town_after_long_road_vs_first_town <x>   (target <= 1.15)
//     ratio rss_login_after_long_road_vs_first <x>        (target <= 1.15)
// A road is measured in a process of its own (--gtest_filter=MemoryRoad.<road>):
// what an earlier road left in the allocator and the GL driver would count
// at the later one's first step. The devserver runs on a thread of this
// process; its share is small and the same at every step after the first
// sign-in.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ShellRunSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/main/BattleDLevelChooseLayer.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/shop/CSetUpLayer.h"

namespace {

using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;
using Tessarine::CMainGameLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample town's stage gate and stage envoy.
constexpr unsigned kGateUnit = 103;
constexpr unsigned kEnvoyUnit = 105;

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class MemoryRoad : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("bench_memory")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    // Frames drawn in full, as a window draws them, then the resident set.
    double Settle(const char* step) {
        cocos2d::CCDirector::sharedDirector()->setRasterizing(true);
        RunFrames(120);
        const double mib = ResidentMiB();
        const struct mallinfo2 heap = mallinfo2();
        std::printf("rss %-14s %8.1f MiB (heap in use %.1f MiB, heap held %.1f MiB, mapped %.1f MiB)\n", step, mib,
                    heap.uordblks / 1048576.0, (heap.arena + heap.hblkhd) / 1048576.0, heap.hblkhd / 1048576.0);
        std::fflush(stdout);
        steps.push_back(mib);
        return mib;
    }

    bool PressHud(cocos2d::SEL_MenuHandler handler) {
        cocos2d::CCMenuItem* button = FindItem(Hud(), handler);
        if (!button) return false;
        if (!Shown(button)) {
            if (!Click(NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagTotalButton))) return false;
            if (!RunUntil([&] { return Shown(button); }, 60)) return false;
            RunFrames(40);
        }
        return Click(button);
    }

    void WinAStage() {
        Tessarine::MainGameScene* town = Town();
        ASSERT_NE(nullptr, town);
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> gate = town->getWorldScene()->m_Populaces[kGateUnit];
        ASSERT_TRUE(gate && gate->GetActionShape());
        const cocos2d::CCPoint feet = gate->GetActionShape()->get_Location();
        ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
        ASSERT_TRUE(RunUntil([&] { return Battle() && Battle()->getMainLayer() && !Battle()->getBeginLayer() &&
                                          !Battle()->isPaused(); }))
            << Transcript();
        CBattleScene* battle = Battle();
        CBattleMainLayer* hud = battle->getMainLayer();
        ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(hud, CBattleMainLayer::kAutoButtonTag)));
        RunFrames(60);
        Settle("battle");
        ASSERT_TRUE(RunUntil([&] { return Got(284) == 1 && battle->isOver(); }, 60000)) << Transcript();
        ASSERT_TRUE(RunUntil([&] { return hud->getShownResult() > 0; }, 600)) << Transcript();
        Tessarine::CTreasureBoxLayer* chests = hud->getTreasureBoxLayer();
        ASSERT_NE(nullptr, chests);
        ASSERT_TRUE(RunUntil(
            [&] { return Shown(NodeUtil::getDeepChildByTag(chests, Tessarine::CTreasureBoxLayer::kLeaveTag)); }, 600));
        RunFrames(30);
        ASSERT_TRUE(Click(FindItem(chests, menu_selector(Tessarine::CTreasureBoxLayer::btnCloseCallback))));
        ASSERT_TRUE(RunUntil([&] { return !chests->isVisible(); }, 60));
        ASSERT_TRUE(Click(FindItem(hud, menu_selector(CBattleMainLayer::btnLeaveCallback))));
        ASSERT_TRUE(RunUntil([&] {
            Tessarine::MainGameScene* again = Town();
            return again && again == app->getMainScene() && !LoadingShown() && app->getMainGameLayer() &&
                   Got(118) == 1 && app->getMainGameLayer()->getUIStack().size() == 1;
        })) << Transcript();
        auto* settled =
            dynamic_cast<Tessarine::FightResultLayer*>(app->getMainGameLayer()->getUIStack().back().node);
        ASSERT_NE(nullptr, settled);
        ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(settled, Tessarine::FightResultLayer::kCloseTag)));
        ASSERT_TRUE(RunUntil([&] { return app->getMainGameLayer()->getUIStack().empty(); }, 60));
    }

    // Every screen the HUD opens, opened and closed by the back key.
    void OpenEveryHudScreen() {
        for (const HudScreen& screen : HudScreens()) {
            SCOPED_TRACE(screen.name);
            ASSERT_TRUE(Hud()->getUIStack().empty());
            cocos2d::CCNode* button = HudButton(screen.handler);
            ASSERT_TRUE(OnScreen(button));
            ASSERT_TRUE(Tap(button));
            ASSERT_TRUE(RunUntil([&] {
                const auto& stack = Hud()->getUIStack();
                return !stack.empty() && Shown(stack.back().node);
            }, 300)) << Transcript();
            RunFrames(20);
            BackClosesAll();
            ClearStack();
        }
        // The activity list (over the town, not full-screen) with its table.
        ASSERT_TRUE(Tap(HudButton(menu_selector(CMainGameLayer::btnActivityListCallback))));
        Tessarine::CActivityListLayer* list = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            list = Topmost<Tessarine::CActivityListLayer>();
            return list && !list->getLoading() && list->getCurrentPage();
        }, 600)) << Transcript();
        RunFrames(20);
        BackClosesAll();
        ClearStack();
    }

    // A stage of the envoy's wheel won on auto; back in the town with the
    // victory card (and a level-up) closed.
    void WinAStageFromTheWheel() {
        const size_t won = Got(284);
        const size_t left = Got(118);
        Tessarine::InteractiveLayer* envoy = TalkTo(kEnvoyUnit);
        ASSERT_NE(nullptr, envoy) << Transcript();
        ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(envoy, Tessarine::InteractiveLayer::kFirstCommandTag)));
        Tessarine::CBattleStageChooseLayer* wheel = nullptr;
        ASSERT_TRUE(RunUntil([&] { return Shown(wheel = Topmost<Tessarine::CBattleStageChooseLayer>()); }, 300));
        RunFrames(60);
        ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleStageChooseLayer::kFirstCellTag)));
        ASSERT_TRUE(RunUntil([&] {
            Tessarine::CommonGrid* levels = dynamic_cast<Tessarine::CommonGrid*>(
                NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kGridTag));
            return Shown(levels) && levels->getUnitCount() >= 1;
        }, 120));
        RunFrames(40);
        ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(wheel, Tessarine::CBattleDLevelChooseLayer::kEnterButtonTag)));
        ASSERT_TRUE(RunUntil([&] { return Battle() && !LoadingShown(); })) << Transcript();
        CBattleScene* battle = Battle();
        CBattleMainLayer* hud = StartAutoFight(battle);
        ASSERT_NE(nullptr, hud) << Transcript();
        RunFrames(60);
        Settle("battle");
        ASSERT_TRUE(RunUntil([&] { return Got(284) == won + 1 && battle->isOver(); }, 60000)) << Transcript();
        cocos2d::CCNode* leave = NodeUtil::getDeepChildByTag(hud, Tessarine::CTreasureBoxLayer::kLeaveTag);
        ASSERT_TRUE(RunUntil([&] { return Shown(leave); }, 1200)) << Transcript();
        RunFrames(30);
        ASSERT_TRUE(Click(leave));
        ASSERT_TRUE(RunUntil([&] {
            return Town() && Town() == app->getMainScene() && !LoadingShown() && Got(118) == left + 1 &&
                   !Hud()->getUIStack().empty();
        })) << Transcript();
        // The victory card, and a level-up told on the way, closed from the top.
        for (int i = 0; i < 4 && !Hud()->getUIStack().empty(); ++i) {
            RunFrames(40);
            BackClosesAll();
        }
        ClearStack();
    }

    void BackToLogin() {
        ASSERT_TRUE(PressHud(menu_selector(CMainGameLayer::btnSetUpCallback)));
        ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CSetUpLayer>() != nullptr; }, 60));
        RunFrames(30);
        ASSERT_TRUE(Click(FindItem(Topmost<Tessarine::CSetUpLayer>(),
                                   menu_selector(Tessarine::CSetUpLayer::btnReturnLoginCallback))));
        ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
        RunFrames(20);
        ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
        ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) != nullptr; }, 600))
            << Transcript();
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    std::vector<double> steps;
};

TEST_F(MemoryRoad, LoginTownBattleTownLogin) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) &&
                                      !app->getServerName().IsEmpty(); }));
    const double login = Settle("login");
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kGateUnit));
    hero = app->getLeadHero();
    const double town = Settle("town");
    ASSERT_NO_FATAL_FAILURE(WinAStage());
    Settle("town_again");
    ASSERT_NO_FATAL_FAILURE(BackToLogin());
    const double loginAgain = Settle("login_again");
    std::printf("ratio rss_login_again_vs_first %.3f\n", loginAgain / login);
    std::printf("ratio rss_town_vs_login %.3f\n", town / login);
}

// The road of a player's evening: every screen, two stage battles, then the
// login. What a closed screen, a cut-scene, a battle or the town under it
// keeps shows in both ratios.
TEST_F(MemoryRoad, LongRoadEveryScreenAndTwoStageBattles) {
    ASSERT_NO_FATAL_FAILURE(Launch(""));
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) &&
                                      !app->getServerName().IsEmpty(); }));
    const double login = Settle("login");
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kEnvoyUnit));
    const double town = Settle("town");
    ASSERT_NO_FATAL_FAILURE(OpenEveryHudScreen());
    Settle("screens");
    ASSERT_NO_FATAL_FAILURE(WinAStageFromTheWheel());
    Settle("town_battle_1");
    ASSERT_NO_FATAL_FAILURE(WinAStageFromTheWheel());
    const double townAfter = Settle("town_battle_2");
    ASSERT_NO_FATAL_FAILURE(BackToLogin());
    const double loginAfter = Settle("login_after");
    std::printf("ratio rss_town_after_long_road_vs_first_town %.3f\n", townAfter / town);
    std::printf("ratio rss_login_after_long_road_vs_first %.3f\n", loginAfter / login);
}

}  // namespace

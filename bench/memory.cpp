// Resident memory of the client along a player's road, offscreen against the
// devserver: the login screen, the town, a stage battle won on auto, the town
// again and the login screen again (the settings' back-to-login). Every frame
// is drawn, as in a window. Prints the resident set at each step and
//   ratio rss_login_again_vs_first <x>   (target <= 1.15)
//   ratio rss_town_vs_login <x>          (target <= 1.3)
// The devserver runs on a thread of this process; its share is small and the
// same at every step after the first sign-in.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ShellRunSupport.h"
#include "ui/screens/battle/TreasureBoxLayer.h"
#include "ui/screens/main/FightResultLayer.h"
#include "ui/screens/shop/CSetUpLayer.h"

namespace {

using Tessarine::CBattleMainLayer;
using Tessarine::CBattleScene;
using Tessarine::CMainGameLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample town's stage gate.
constexpr unsigned kGateUnit = 103;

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

}  // namespace

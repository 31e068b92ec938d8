// Two sessions of a player around a restart of the local server, as ./play
// gives them: the real shell offscreen against the devserver, every press a
// mouse event at a window point. The first session signs in, accepts the
// messenger's mission at the shopkeeper and buys a pill from him; the client
// ends, and the devserver starts again on other ports (the database kept).
// The second client, on the same data folder, asks the server list where the
// remembered server is now: one press on "进入游戏" reaches the town, where
// the mission and the pill are.
// Screens on the way are saved under build/screenshots/RestartEndToEnd/.
#include <gtest/gtest.h>

#include <string>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "unit/QMHeroUnit.h"

namespace restartendtoend_test {

using Tessarine::InteractiveLayer;
using Tessarine::MissionAnimateLayer;

// The sample world: the shopkeeper stands by the entry, sells the pill and
// gives the messenger's mission.
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kMessageMission = 4;
constexpr unsigned kPill = 2;

class RestartEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFolder("restart_e2e"));
        // The server keeps its players in a folder, as ./play's does.
        serverDataDir = folder + "/devserver";
        ASSERT_NO_FATAL_FAILURE(Launch());
    }
    void Shot(const std::string& step) { ShotIn("RestartEndToEnd", step); }

    static long PillCount(const Tessarine::QMHeroUnit& hero) { return BagCount(hero, kPill); }
    static bool HasMission(const Tessarine::QMHeroUnit& hero, unsigned mission) {
        return hero.missionSubject && hero.missionSubject->LookforMission(mission);
    }
    // Closes what the UI stack shows, with the back key.
    void CloseScreens() {
        for (int guard = 0; guard < 8 && Hud() && !Hud()->getUIStack().empty(); ++guard) {
            ASSERT_TRUE(PressBack());
            RunFrames(20);
        }
        ASSERT_TRUE(RunUntil([&] { return TownFilled(); })) << Transcript();
    }
    std::string Profile() const { return shell_run_support::ReadText(folder + "/data/rn_profile.xml"); }
};

TEST_F(RestartEndToEnd, OnePressSignsInAfterTheServerMovedAndFindsTheMissionAndThePill) {
    // ---- the first session ----
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    ASSERT_TRUE(RunUntil([&] { return TownFilled(); })) << Transcript();
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    ASSERT_FALSE(HasMission(*hero, kMessageMission));

    // The messenger's mission from the shopkeeper; its cut-scene skipped.
    InteractiveLayer* dialog = TalkTo(kShopkeeperUnit);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(Click(MissionEntry(dialog, kMessageMission))) << "the shopkeeper offers the mission";
    ASSERT_TRUE(RunUntil([&] { return dialog->getCommandCount() == 1; }, 60));
    RunFrames(30);
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(dialog, InteractiveLayer::kFirstCommandTag)));
    MissionAnimateLayer* cutScene = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        cutScene = Topmost<MissionAnimateLayer>();
        return Shown(cutScene) && cutScene->getCurrentRecord();
    }, 120)) << Transcript();
    RunFrames(20);
    ASSERT_TRUE(Click(FindItem(cutScene, menu_selector(MissionAnimateLayer::btnIgnoreCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(84) >= 1 && HasMission(*hero, kMessageMission); })) << Transcript();
    ASSERT_NO_FATAL_FAILURE(CloseScreens());

    // A pill from his shop.
    Tessarine::CShopLayer* shop = OpenShopOf(kShopkeeperUnit);
    ASSERT_NE(nullptr, shop) << Transcript();
    const long pillsBefore = PillCount(*hero);
    ASSERT_TRUE(Click(shop->getCell(0)->saleButton));
    ASSERT_TRUE(RunUntil([&] { return Sent(83) == 1 && PillCount(*hero) > pillsBefore; })) << Transcript();
    const long pillsBought = PillCount(*hero);
    const int copperPaid = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    ASSERT_NO_FATAL_FAILURE(CloseScreens());
    Shot("1_first_session");

    // The client ends, then the server; the profile remembers where it was.
    const std::string oldPort = "port=\"" + std::to_string(serverOptions.gamePort) + "\"";
    ASSERT_NO_FATAL_FAILURE(StopClient());
    EXPECT_NE(std::string::npos, Profile().find(oldPort)) << Profile();

    // ---- the second session, the server elsewhere ----
    ASSERT_NO_FATAL_FAILURE(RestartServerElsewhere());
    ASSERT_NO_FATAL_FAILURE(LaunchClient());
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) && app->hasServerListAnswered(); }))
        << Transcript();
    EXPECT_EQ(serverOptions.gamePort, app->getServerPort());
    // The entrance settles; one press on "进入游戏".
    RunFrames(120);
    Shot("2_login_again");
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter)));
    ASSERT_TRUE(RunUntil([&] { return TownFilled() || Box() != nullptr; })) << Transcript();
    ASSERT_EQ(nullptr, Box()) << "a box instead of the town";
    EXPECT_EQ(1u, Sent(34));
    const stl::shared_ptr<Tessarine::QMHeroUnit> again = app->getLeadHero();
    ASSERT_TRUE(again);
    RunFrames(30);
    Shot("3_town_again");

    // What the first session did is there; the profile names the new place.
    EXPECT_TRUE(HasMission(*again, kMessageMission)) << "the mission accepted before the restart";
    ASSERT_TRUE(RunUntil([&] { return PillCount(*again) == pillsBought; })) << Transcript();
    EXPECT_EQ(copperPaid, again->GetCurrency(Tessarine::MoneyClassify_Copper));
    EXPECT_NE(std::string::npos, Profile().find("port=\"" + std::to_string(serverOptions.gamePort) + "\""))
        << Profile();
}

}  // namespace restartendtoend_test

// The town's connection as a player meets its troubles, through the real
// shell offscreen against the devserver: the server sends a stray "no role
// yet" (39) and intro comic (363) while the hero stands in the town, then
// town frames; the devserver goes away and the town asks at once whether to
// reconnect; it comes back on the same ports, "重连" is pressed, and the
// client is back in the town, directly or through the login screen, with the
// goods it bought before the server went and the copper it paid for them.
// A server that goes while the town loads: the town, once shown, asks at
// once, its box above the seven-day dialog that opened with it.
// Screens on the way are saved under build/screenshots/LostConnectionEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "map/SceneWithRole.h"
#include "net/NetPacket.h"
#include "platform/PlatformStandInSupport.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/shop/CShopLayer.h"
#include "unit/QMHeroUnit.h"

namespace lostconnectionendtoend_test {

using Tessarine::MessageLayer;

constexpr unsigned kShopkeeperUnit = 101;
// The pill the shopkeeper's first row sells.
constexpr unsigned kPill = 2;
const char* const kLostText = "与游戏服务器的连接已断开\n是否尝试连接服务器，并继续游戏?";

class LostConnectionEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFolder("lost_e2e"));
        // The server keeps its players in a folder, so a restart finds them.
        serverDataDir = folder + "/devserver";
    }
    void Shot(const std::string& step) { ShotIn("LostConnectionEndToEnd", step); }

    std::string BoxText() {
        MessageLayer* box = Box();
        return box ? TextOf(box->findPart(MessageLayer::kTagContent)) : std::string();
    }

    static long PillCount(const Tessarine::QMHeroUnit& hero) { return BagCount(hero, kPill); }

    platform_standin_support::LogCapture log;
};

TEST_F(LostConnectionEndToEnd, StrayEntryFramesThenTheServerGoesAndComesBack) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    ASSERT_TRUE(RunUntil([&] { return TownFilled(); })) << Transcript();
    Tessarine::MainGameScene* town = Town();
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    ASSERT_TRUE(hero);

    // A "no role yet" and an intro comic with empty bodies, while the hero
    // stands in the town: logged and left, the town stays.
    ASSERT_TRUE(server->SendRawFrame({39, 0, 4, 0}));
    ASSERT_TRUE(server->SendRawFrame({0x6B, 0x01, 4, 0}));
    ASSERT_TRUE(RunUntil([&] {
        return log.has("NewHero: the hero is in the world, ignored") &&
               log.has("NewbieComic: the hero is in the world, ignored");
    })) << Transcript();
    EXPECT_EQ(1u, Got(39));
    EXPECT_EQ(1u, Got(363));
    EXPECT_EQ(town, Running());
    EXPECT_EQ(town, app->getMainScene());
    EXPECT_EQ(nullptr, app->getRoleCreationScene());
    EXPECT_EQ(nullptr, app->getNewbieComicScene());

    // Town frames after them (the units again: 49 and 48) reach the town.
    const size_t populaces = Got(49);
    Tessarine::NetPacket_Int units(46);
    units.n1 = 0;
    app->netSend(units);
    ASSERT_TRUE(RunUntil([&] { return Got(49) > populaces && Got(48) > 0; })) << Transcript();
    RunFrames(30);
    EXPECT_TRUE(TownFilled());
    EXPECT_EQ(hero, app->getLeadHero());
    Shot("town_after_stray_frames");

    // A pill bought from the shopkeeper (83), and the shop closed again.
    Tessarine::CShopLayer* shop = OpenShopOf(kShopkeeperUnit);
    ASSERT_NE(nullptr, shop) << Transcript();
    const int copperBefore = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    const long pillsBefore = PillCount(*hero);
    ASSERT_TRUE(Click(shop->getCell(0)->saleButton));
    ASSERT_TRUE(RunUntil([&] {
        return Sent(83) == 1 && PillCount(*hero) > pillsBefore &&
               hero->GetCurrency(Tessarine::MoneyClassify_Copper) < copperBefore;
    })) << Transcript();
    const int copperPaid = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    const long pillsBought = PillCount(*hero);
    while (Hud()->getShopLayer() && Shown(Hud()->getShopLayer())) {
        ASSERT_TRUE(PressBack());
        RunFrames(20);
    }
    ASSERT_TRUE(RunUntil([&] { return TownFilled(); })) << Transcript();

    // The devserver goes away: the town asks within 2 s of the game's clock.
    const int64_t killedAt = cocos2d::CCClock::nowMicros();
    StopServer();
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 300));
    EXPECT_LE(cocos2d::CCClock::nowMicros() - killedAt, 2000000);
    EXPECT_EQ(kLostText, BoxText());
    EXPECT_EQ(town, Running());
    RunFrames(20);
    Shot("connection_lost");

    // It comes back on the same ports; "重连" is pressed. The new server holds
    // no session to resume: it refuses, and the client is back at the login
    // screen; otherwise it is back in the town at once.
    ASSERT_NO_FATAL_FAILURE(RestartServer());
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(Box(), MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(156) == 1; })) << Transcript();
    const auto atLogin = [&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) != nullptr; };
    const auto resumed = [&] { return Count(" resumes the lost session of 演示英雄") == 1 && TownFilled(); };
    ASSERT_TRUE(RunUntil([&] { return atLogin() || resumed(); })) << Transcript();
    if (atLogin()) {
        EXPECT_EQ(nullptr, app->getMainScene());
        EXPECT_FALSE(app->getLeadHero());
        // The server's refusal in its box, closed; then the login again.
        ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 120));
        Shot("back_at_login");
        ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(Box(), MessageLayer::kTagButton1)));
        ASSERT_TRUE(RunUntil([&] { return Box() == nullptr; }, 120));
        ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
        ASSERT_TRUE(RunUntil([&] { return TownFilled(); })) << Transcript();
        EXPECT_EQ(1u, Sent(34));
    }
    ASSERT_TRUE(app->getLeadHero());
    EXPECT_STREQ("演示英雄", app->getLeadHero()->get_Name().c_str());
    // The restarted server kept what was bought and paid.
    const stl::shared_ptr<Tessarine::QMHeroUnit> again = app->getLeadHero();
    ASSERT_TRUE(RunUntil([&] { return PillCount(*again) == pillsBought; })) << Transcript();
    EXPECT_EQ(copperPaid, again->GetCurrency(Tessarine::MoneyClassify_Copper));
    RunFrames(30);
    Shot("town_again");
}

TEST_F(LostConnectionEndToEnd, AServerGoneWhileTheTownLoadsIsToldOverTheTownsFirstDialog) {
    // Today's seven-day gift waits: its dialog opens with the town (once a
    // run, which this test program's earlier towns may have used up).
    loginPopups = true;
    Tessarine::MainGameScene::s_bSevenLoginShown = false;
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_TRUE(RunUntil([&] {
        return dynamic_cast<Tessarine::LoginScene*>(Running()) && app->hasServerListAnswered();
    }));
    RunFrames(120);
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::CLoginLayer::kTagEnter)));
    ASSERT_TRUE(RunUntil([&] { return LoadingShown(); })) << Transcript();
    StopServer();

    // The town comes (its map was on the way), and with it the seven-day
    // dialog and the question, on top.
    ASSERT_TRUE(RunUntil([&] { return Town() && Hud() && !LoadingShown(); }));
    RunFrames(30);
    ASSERT_TRUE(Shown(Topmost<Tessarine::CLoginSevenDayActivityLayer>()));
    MessageLayer* box = Box();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(kLostText, BoxText());
    Shot("lost_while_loading");

    // Its "返回登录" takes the press: back to the login screen.
    ASSERT_TRUE(Click(Tessarine::NodeUtil::getDeepChildByTag(box, MessageLayer::kTagButton2)));
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) != nullptr; }, 120));
    EXPECT_EQ(nullptr, app->getMainScene());
}

}  // namespace lostconnectionendtoend_test

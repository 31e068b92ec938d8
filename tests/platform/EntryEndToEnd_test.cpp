// The entry road as a player walks it: the real shell offscreen against the
// devserver and the update service (nginx serving the bundle's update
// folder), buttons pressed by mouse events pushed into the window, from the
// update scene through the login screen to the loading screen of the main
// scene, for the demo account and for a new one (intro comic, role creation
// with the chosen profession's animated figure).
// The demo account goes on into the town: the talk button and the NPC's
// dialog, a tap that walks, the function row, then a server that falls
// silent, the reconnect box, "重连" and the town again. Its console, with no
// --debug-log, holds where the servers are and none of the debug lines.
// Each screen on the way is saved under build/screenshots/EntryEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "SimpleAudioEngine.h"
#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCGL.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCShaderCache.h"
#include "cocos2d/ccTypes.h"
#include "devserver/DevServer.h"
#include "engine/EngineTestSupport.h"
#include "kazmath/GL/matrix.h"
#include "map/ActionShape.h"
#include "map/Layer.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "platform/AppController.h"
#include "platform/ConsoleCopySupport.h"
#include "platform/PlatformSettings.h"
#include "platform/DevServerRunSupport.h"
#include "platform/ShellRunSupport.h"
#include "platform/ShellTestSupport.h"
#include "support/NginxServer.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/DownloadScene.h"
#include "ui/screens/entry/LoadingLayer.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMHeroUnit.h"

namespace entryendtoend_test {

using Tessarine::AppController;
using Tessarine::AppDelegate;

using shell_run_support::ReadText;

class EntryEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFolder("entry_e2e"));
        // The console from the launch on, as a player started without --debug-log sees it.
        cocos2d::CCSetDebugLogEnabled(false);
        console.reset(new console_copy_support::ConsoleCopy());
        ASSERT_NO_FATAL_FAILURE(Launch());
    }
    void TearDown() override {
        console.reset();
        ShellRun::TearDown();
    }

    // A press and release on the middle of the shown node with tag in the
    // running scene.
    bool Click(int tag) {
        cocos2d::CCNode* node = Tessarine::NodeUtil::getDeepChildByTag(Running(), tag);
        return node && node->isVisible() && ClickOn(node);
    }

    void Shot(const std::string& step) {
        const std::string dir = std::string(SCREENSHOTS_DIR) + "/EntryEndToEnd/";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(SaveView(dir + step + ".png")) << step;
    }

    // The last frame's colour at a design point (origin bottom-left); an
    // offscreen surface keeps the frame a screenshot saved.
    static cocos2d::ccColor4B FramePixel(int x, int y) {
        GLubyte rgba[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return cocos2d::ccc4(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    static bool RgbNear(const cocos2d::ccColor4B& got, const cocos2d::ccColor3B& want) {
        return std::abs(got.r - want.r) <= 6 && std::abs(got.g - want.g) <= 6 && std::abs(got.b - want.b) <= 6;
    }

    template <class T>
    bool Shows() {
        return dynamic_cast<T*>(Running()) != nullptr;
    }

    // The update scene's splash, its check against the update service (which
    // has nothing newer), then the login screen once the server list chose a
    // server.
    void ReachLogin() {
        ASSERT_TRUE(RunUntil([&] { return Shows<Tessarine::CDownloadScene>(); }, 10));
        RunFrames(30);
        Shot(step("update_splash"));
        // The frame the splash leaves shows the update screen while it checks.
        ASSERT_TRUE(RunUntil([&] {
            cocos2d::CCNode* splash =
                Tessarine::NodeUtil::getDeepChildByTag(Running(), Tessarine::CDownloadLayer::kTagSplash);
            return !splash || !splash->isVisible() || !Shows<Tessarine::CDownloadScene>();
        }));
        Shot(step("update_check"));
        ASSERT_TRUE(RunUntil([&] { return Shows<Tessarine::LoginScene>() && !app->getServerName().IsEmpty(); }));
        // The entrance animation settles.
        RunFrames(240);
        Shot(step("login"));
        EXPECT_NE(std::string::npos, updateService->accessLog().find("GET /ov_ios/version.xml HTTP/1.1\" 200"));
    }

    std::string step(const std::string& name) { return prefix + "_" + name; }

    // The HUD's function row (folded into the total button).
    static constexpr int kTagFunctionRow = 4610;
    static bool NpcDialogShown(Tessarine::CMainGameLayer* hud) {
        Tessarine::InteractiveLayer* dialog = hud->getInteractiveLayer();
        return dialog && dialog->getParent() && dialog->isVisible();
    }

    std::string prefix;
    std::unique_ptr<console_copy_support::ConsoleCopy> console;
};

TEST_F(EntryEndToEnd, DemoAccountFromLoginIntoTheTownAndBackAfterALostConnection) {
    prefix = "demo";
    ASSERT_NO_FATAL_FAILURE(ReachLogin());
    ASSERT_TRUE(Click(Tessarine::CLoginLayer::kTagEnter));  // 进入游戏
    ASSERT_TRUE(RunUntil([&] { return LoadingShown(); }));
    Shot(step("loading"));
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    EXPECT_STREQ("演示英雄", hero->get_Name().c_str());

    // The town: its map, the hero at the entry, the server's NPCs and
    // players, the HUD over them.
    Tessarine::MainGameScene* town = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        town = dynamic_cast<Tessarine::MainGameScene*>(Running());
        return town && town->getWorldScene() && town->getWorldScene()->m_Populaces.size() == 11;
    })) << Transcript();
    Tessarine::CMainGameLayer* hud = town->getMainGameLayer();
    ASSERT_NE(nullptr, hud);
    EXPECT_EQ(hud, app->getMainGameLayer());
    EXPECT_NE(std::string::npos, Transcript().find(" c>s id=112 "));
    // The shopkeeper stands beside the entry: the talk button comes up.
    ASSERT_TRUE(RunUntil([&] { return hud->getTalkButton() && hud->getTalkButton()->isVisible(); }));
    RunFrames(60);
    Shot(step("town"));

    // The talk button opens the NPC's dialog; the back key closes it.
    ASSERT_TRUE(Click(Tessarine::CMainGameLayer::kTagTalkButton));
    ASSERT_TRUE(RunUntil([&] { return NpcDialogShown(hud); }));
    RunFrames(30);
    Shot(step("npc_dialog"));
    ASSERT_TRUE(PressBack());
    ASSERT_TRUE(RunUntil([&] { return !NpcDialogShown(hud); }));

    // A tap on the street walks the hero there, and the server hears it.
    Tessarine::ActionShape* figure = hero->GetActionShape();
    ASSERT_NE(nullptr, figure);
    const cocos2d::CCPoint start = figure->get_Location();
    ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(start.x - 240, start.y + 30))));
    // A single click is told once the double-click time has passed.
    ASSERT_TRUE(RunUntil([&] { return hero->move.IsMoving(); }, 60));
    ASSERT_TRUE(RunUntil([&] { return !hero->move.IsMoving(); }));
    EXPECT_LT(figure->get_Location().x, start.x - 150);
    ASSERT_TRUE(RunUntil([&] { return Transcript().find(" the hero walks to (") != std::string::npos; }));
    Shot(step("walked"));

    // The total button unfolds the function row.
    cocos2d::CCNode* row = Tessarine::NodeUtil::getDeepChildByTag(hud, kTagFunctionRow);
    ASSERT_NE(nullptr, row);
    EXPECT_FALSE(row->isVisible());
    ASSERT_TRUE(Click(Tessarine::CMainGameLayer::kTagTotalButton));
    ASSERT_TRUE(RunUntil([&] { return row->isVisible(); }, 60));
    RunFrames(40);
    Shot(step("functions"));

    // The server falls silent; the heartbeat gives up and the scene asks.
    server->SilenceGameConnections();
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 6000)) << Transcript();
    Shot(step("connection_lost"));
    ASSERT_TRUE(devserver_run_support::WaitUntil([&] { return Count(" hero held for a resume") == 1; }));
    ASSERT_TRUE(Click(Tessarine::MessageLayer::kTagButton1));  // 重连

    // A new connection names the hero (156), never logs in again, and the
    // server sends the town once more.
    ASSERT_TRUE(RunUntil([&] { return Count(" resumes the lost session of 演示英雄") == 1; })) << Transcript();
    EXPECT_EQ(1u, Count(" c>s id=156 "));
    EXPECT_EQ(1u, Count(" c>s id=34 "));
    ASSERT_TRUE(RunUntil([&] {
        return Count(" c>s id=112 ") == 2 && Running() == town && town->getWorldScene() &&
               town->getWorldScene()->m_Populaces.size() == 11 && hero->GetActionShape() && Box() == nullptr;
    })) << Transcript();
    RunFrames(60);
    Shot(step("town_again"));

    // The hero walks again on the resumed session.
    const cocos2d::CCPoint resumed = hero->GetActionShape()->get_Location();
    ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(resumed.x + 200, resumed.y))));
    ASSERT_TRUE(RunUntil([&] { return Count(" the hero walks to (") == 2; })) << Transcript();

    // The console of the whole road: where the list, the update service and
    // the game server are, and no developer's trace (the account's name least of all).
    const std::string shown = console->Take();
    const std::string where[] = {"server list at 127.0.0.1:", "update service at " + updateService->url(),
                                 "connect server at 127.0.0.1"};
    for (const std::string& line : where) EXPECT_NE(std::string::npos, shown.find(line)) << line;
    const char* const traces[] = {"VisibleOrigin", "FrameSize", "ViewPort", "NotifyRunMe", "开始闪屏2秒",
                                  "_cleardir", "get version xml path", "get ActivityVersion xml path",
                                  "init-success", "Login KZ:", "demo#"};
    for (const char* trace : traces) EXPECT_EQ(std::string::npos, shown.find(trace)) << trace;
}

TEST_F(EntryEndToEnd, NewAccountSeesTheComicCreatesItsRoleAndLoads) {
    prefix = "new";
    Tessarine::PlatformSettings::Set(Tessarine::PlatformSettings::kSignInUid, "newcomer");
    Tessarine::PlatformSettings::Set(Tessarine::PlatformSettings::kSignInToken, "newcomer-token");
    ASSERT_NO_FATAL_FAILURE(ReachLogin());
    ASSERT_TRUE(Click(Tessarine::CLoginLayer::kTagEnter));

    ASSERT_TRUE(RunUntil([&] { return Shows<Tessarine::NewbieComicScene>(); }));
    RunFrames(60);
    Shot(step("comic"));
    // Taps finish each typed line and go on, to the end of the comic.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (Shows<Tessarine::RoleCreationScene>()) return true;
            ClickAt(cocos2d::CCPoint(640, 360));
            return false;
        },
        600));
    RunFrames(120);
    Shot(step("role_creation"));
    // The chosen profession's animated figure stands faded in with its feet
    // on (540, 190), 1.2 times its 112 points: its coat is in the frame saved.
    Tessarine::RoleCreationScene* creation = dynamic_cast<Tessarine::RoleCreationScene*>(Running());
    ASSERT_NE(nullptr, creation);
    ASSERT_NE(nullptr, creation->getRoleCreationLayer()->getStandingFigure());
    const unsigned int profession = creation->getRoleCreationLayer()->getProfession();
    ASSERT_TRUE(profession == 2 || profession == 3) << profession;
    const cocos2d::ccColor3B coat = profession == 2 ? cocos2d::ccc3(70, 120, 210) : cocos2d::ccc3(200, 90, 200);
    EXPECT_TRUE(RgbNear(FramePixel(540, 260), coat));

    ASSERT_TRUE(Click(Tessarine::RoleCreationLayer::kTagRandomName));
    ASSERT_TRUE(Click(Tessarine::RoleCreationLayer::kTagCreate));
    ASSERT_TRUE(RunUntil([&] { return LoadingShown(); }));
    Shot(step("loading"));
    const stl::shared_ptr<Tessarine::QMHeroUnit>& hero = app->getLeadHero();
    ASSERT_TRUE(hero);
    EXPECT_FALSE(hero->get_Name().IsEmpty());
    EXPECT_NE(std::string::npos, ReadText(folder + "/transcript.txt").find("c>s id=39"));
}

}  // namespace entryendtoend_test

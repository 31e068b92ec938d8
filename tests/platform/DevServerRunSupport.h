#pragma once
// Shared by the runs of the client against the devserver over loopback: the
// devserver on free ports with a transcript, the registrations and tables as
// the client makes them, an application signed in through the given scene
// hooks, and frames on the stepped clock.
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>

#include <chrono>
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
#include "app/SceneCreators.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "devserver/DevServer.h"
#include "engine/EngineTestSupport.h"
#include "platform/WaitSupport.h"
#include "platform/StartupRegistrations.h"
#include "tables/AttributeContent.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "ui/screens/entry/TipInfoLayer.h"

namespace devserver_run_support {

// Polls pred until it holds; the deadline is a safety net, not a timing.
inline bool WaitUntil(const std::function<bool()>& pred) { return wait_support::AwaitOtherThread(pred); }

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void* NoTableLoader(void*) {
    pthread_detach(pthread_self());
    return nullptr;
}

class DevServerRun : public ::testing::Test {
protected:
    // Call from SetUp through ASSERT_NO_FATAL_FAILURE; the hooks outlive the run.
    void StartRun(Tessarine::AppSceneHooks* hooks, const char* tag) {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        std::string pattern = std::string("/tmp/") + tag + "_XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = ::mkdtemp(buf.data());
        ASSERT_NE(nullptr, made);
        folder = made;
        PrepareView();
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        cocos2d::CCFileUtils::sharedFileUtils()->setWritablePath(folder);

        devserver::DevServerOptions options;
        options.transcript = folder + "/transcript.txt";
        server.reset(new devserver::DevServer(options));
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        serverThread = std::thread([this] { server->Run(); });

        // The registrations first, as the client makes them before its
        // tables load; then the tables the hero needs, read here rather than
        // on the loader's thread so that the hero packet never races them.
        Tessarine::RunStartupRegistrations();
        Tessarine::theAtt.LoadAllAttribute();
        Tessarine::theAtt.initGlobalDatabase();
        Tessarine::RegisterGamePacketHandlers();
        Tessarine::AppDelegate::s_pfnGlobalAttWorker = &NoTableLoader;
        Tessarine::AppDelegate::setSceneHooks(hooks);
        // The entry scenes as the shell registers them, whatever an earlier
        // run left: without them the login is a plain scene that hears no
        // connection and never asks for the server list.
        Tessarine::SceneCreators creators;
        Tessarine::EntrySceneHooks::AddSceneCreators(creators);
        Tessarine::SetSceneCreators(creators);
        // No update scene (a shell test of this program may have installed
        // it): the start-up hands over to the entry scene on the next frame.
        Tessarine::AppDelegate::s_pfnCreateUpdateScene = nullptr;
        Tessarine::AppDelegate::s_pfnConfigLoaded = nullptr;

        director = cocos2d::CCDirector::sharedDirector();
        app.reset(new Tessarine::AppDelegate());
        app->setShellReady(true);
        ASSERT_TRUE(app->initializeConfig());
        app->getConfig().AddAttribEx("svrlist_net/address") = "127.0.0.1";
        app->getConfig().AddAttribEx("svrlist_net/port") = std::to_string(server->ListPort()).c_str();
        ASSERT_TRUE(app->initializeGame(false));
        director->runWithScene(cocos2d::CCScene::create());
    }

    void StopRun() {
        app.reset();
        if (server) {
            server->Stop();
            if (serverThread.joinable()) serverThread.join();
            server.reset();
        }
        Tessarine::AppDelegate::s_pfnGlobalAttWorker = nullptr;
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        Tessarine::SetSceneCreators(Tessarine::SceneCreators());
        Tessarine::RunExitRegistrations();
        Tessarine::TipInfoLayer::purgeData();
        StopView();
        engine_test_support::purgeEngine();
        CocosDenshion::SimpleAudioEngine::end();
        cocos2d::CCFileUtils::purgeFileUtils();
        cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
        engine_test_support::restoreClock();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }

    // The view the run draws to; none by default.
    virtual void PrepareView() { cocos2d::CCDirector::sharedDirector()->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView()); }
    virtual void StopView() {}

    // One frame of the game: the director (scenes, actions, the loading
    // screen), then the connections.
    virtual void Frame() {
        cocos2d::CCClock::advance(1.0 / 60);
        director->mainLoop();
        app->mainLoop();
    }
    // Frames until pred holds, within the budget of real time; while a
    // request is overdue they keep the pace of real time (wait_support).
    bool RunUntil(const std::function<bool()>& pred) {
        wait_support::FramePacer pacer;
        return WaitUntil([&] {
            pacer.BeforeFrame(wait_support::RequestOverdue());
            Frame();
            return pred();
        });
    }
    std::string Transcript() const { return ReadAll(folder + "/transcript.txt"); }

    std::string folder;
    std::unique_ptr<devserver::DevServer> server;
    std::thread serverThread;
    cocos2d::CCDirector* director = nullptr;
    std::unique_ptr<Tessarine::AppDelegate> app;
};

}  // namespace devserver_run_support

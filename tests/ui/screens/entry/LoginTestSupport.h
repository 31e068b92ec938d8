#pragma once
// Shared by the login and server-selection tests: the capturing application
// (frames of both connections kept instead of sent) on the sample bundle the
// build assembles, the entry screens' scene hooks (the real scenes, and the
// connection events for the running one), the platform's sign-in forms
// recorded, the engine log, director frames on the stepped clock, and the
// boxes and toasts read from the node tree.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/SceneCreators.h"
#include "EntryScreensTestSupport.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "net/NetPacket.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/ServerConnectionScene.h"
#include "ui/screens/entry/TipInfoLayer.h"

#ifndef TESSARINE_BUNDLE_DIR
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace login_test_support {

using entry_screens_test_support::captureEntryLog;
using entry_screens_test_support::entryLog;
using entry_screens_test_support::entryLogged;


inline std::vector<std::string>& platformCalls() {
    static std::vector<std::string> calls;
    return calls;
}

inline void recordLoginDialog(bool a, bool b, int c) {
    platformCalls().push_back("login " + std::to_string(a) + std::to_string(b) + " " + std::to_string(c));
}

inline void recordPasswordDialog(bool a, bool b) {
    platformCalls().push_back("password " + std::to_string(a) + std::to_string(b));
}

// One server of a list reply, offered to the channel "kz".
struct Server {
    const char* name;
    const char* host;
    unsigned int port;
    unsigned char state;
};

inline Tessarine::NetPacket_ListGameServer listReply(unsigned short defaultIndex,
                                                     const std::vector<Server>& servers) {
    Tessarine::NetPacket_ListGameServer reply(8);
    reply.defaultIndex = defaultIndex;
    for (const Server& s : servers) {
        Tessarine::NetPacket_ListGameServer::ServerRecord record;
        record.name = s.name;
        record.host = s.host;
        record.port = s.port;
        record.serverId = s.state;
        record.platforms.insert(kdx_singlebyte::XString("kz"));
        reply.servers.push_back(record);
    }
    return reply;
}

class LoginScreensFixture : public entry_screens_test_support::EntryScreensBase {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(capture.Start("loginscreens"));
        app = capture.App();
        capture.TakeFrames();
        laterClock();
        startScreens();
    }
    void TearDown() override {
        deliverPictures();
        stopScreens();
        capture.Stop();
    }

    // The toast drops a notice that comes within 200 ms of the last one it
    // took, a moment kept for the whole process: each test starts its
    // stepped clock an hour after the one before, before the director exists.
    static void laterClock() {
        static long long s_round = 0;
        ++s_round;
        cocos2d::CCClock::useSteppedTime(1000000000LL * 1000000LL + s_round * 3600LL * 1000000LL);
    }

    // Everything but the application: the bundle, the view, the hooks.
    void startScreens() {
        entryLog().clear();
        platformCalls().clear();
        cocos2d::CCSetLogHandler(captureEntryLog);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        Tessarine::g_bEnterSecond = false;
        if (!cocos2d::CCEGLView::hasSharedOpenGLView())
            cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        director()->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        // The layout anchors the launch makes: cells built without a parent
        // take their sizes against them.
        app->createAnchorNodes(cocos2d::CCPoint(0, 0), cocos2d::CCSize(1280, 720));
        Tessarine::AppDelegate::setSceneHooks(&Tessarine::EntrySceneHooks::shared());
        Tessarine::SceneCreators creators;
        Tessarine::EntrySceneHooks::AddSceneCreators(creators);
        Tessarine::SetSceneCreators(creators);
        Tessarine::AppDelegate::s_pfnShowLoginDialog = &recordLoginDialog;
        Tessarine::AppDelegate::s_pfnShowChangePasswordDialog = &recordPasswordDialog;
        app->SetAuth("KZ");
        app->setShellReady(true);
        app->getConfig().AddAttribEx("svrlist_net/address") = "127.0.0.1";
        app->getConfig().AddAttribEx("svrlist_net/port") = "7101";
        app->getSvrlistClient().SetCaptureMode(true);
        // The connection events, as the application's start installs them.
        typedef Iocp::Android::TcpClient::EventDelegate Event;
        typedef Tessarine::AppDelegate App;
        app->getGameClient().m_ConnectDelegate = Event(app, &App::onNewClientConnect);
        app->getGameClient().m_CloseDelegate = Event(app, &App::onCloseClientConnect);
        app->getSvrlistClient().m_ConnectDelegate = Event(app, &App::onNewSvrlistConnect);
        app->getSvrlistClient().m_CloseDelegate = Event(app, &App::onCloseSvrlistConnect);
    }
    void stopScreens() {
        // The shared toast outlives the application; later tests start without it.
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        Tessarine::SetSceneCreators(Tessarine::SceneCreators());
        Tessarine::AppDelegate::s_pfnShowLoginDialog = nullptr;
        Tessarine::AppDelegate::s_pfnShowChangePasswordDialog = nullptr;
        Tessarine::UIXMLMgr::purgeData();
        Tessarine::g_bEnterSecond = false;
        cocos2d::CCSetLogHandler(nullptr);
    }


    // Frames of at most step seconds until `seconds` have passed. An action
    // takes its first step a frame after it starts, so short frames keep
    // that lag small.
    void run(float seconds, float step = 1.0f / 60.0f) { runFrames(seconds, step); }

    // The login scene the application's switch shows, entered (one frame).
    Tessarine::LoginScene* showLogin() {
        app->SwitchTo_LoginScene(false);
        frame();
        return running<Tessarine::LoginScene>();
    }
    Tessarine::ServerConnectionScene* showServerSelection() {
        app->SwitchTo_ServerSelectScene(false);
        frame();
        return running<Tessarine::ServerConnectionScene>();
    }

    static std::string partText(Tessarine::MessageLayer* box, int tag) {
        cocos2d::CCLabelTTF* label = box ? dynamic_cast<cocos2d::CCLabelTTF*>(box->findPart(tag)) : nullptr;
        return label && label->getString() ? std::string(label->getString()) : std::string("(none)");
    }

    // The frames the server-list connection sent since the last call.
    std::vector<capturing_app_support::Bytes> takeListFrames() {
        std::vector<capturing_app_support::Bytes> frames = app->getSvrlistClient().GetCapturedFrames();
        app->getSvrlistClient().ClearCapturedFrames();
        return frames;
    }
    // The list request as the service expects it for the channel "kz".
    static capturing_app_support::Bytes listRequest() {
        using namespace capturing_app_support;
        return Frame(17, Cat(Cat(ZigZag(0x10000), ZigZag(916)), Str("kz")));
    }
    // The list reply through its handler, as the service's answer arrives.
    void receiveList(const Tessarine::NetPacket_ListGameServer& reply) {
        Tessarine::NetPacket_ListGameServer copy = reply;
        Tessarine::ProcessPacket_ListServer(&app->getSvrlistClient(), copy);
    }


};

}  // namespace login_test_support

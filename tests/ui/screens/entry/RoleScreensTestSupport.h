#pragma once
// Shared by the role-creation and intro-comic tests: the capturing
// application (game frames kept instead of sent) on the sample bundle the
// build assembles, with the sample configuration and tables loaded; scene
// hooks that make the real role-creation and comic scenes; the engine log;
// director frames on the stepped clock; boxes and toasts read from the node
// tree.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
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
#include "tables/AttributeContent.h"
#include "ui/controls/CommonScene.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/EntrySceneHooks.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/NewbieComicScene.h"
#include "ui/screens/entry/RoleCreationScene.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMChat.h"

#ifndef TESSARINE_BUNDLE_DIR
#define TESSARINE_BUNDLE_DIR "bundle"
#endif

namespace rolescreens_test_support {

using entry_screens_test_support::captureEntryLog;
using entry_screens_test_support::entryLog;
using entry_screens_test_support::entryLogged;


// A clock start beyond every earlier test's: the toast keeps the time of its
// last notice across tests, and a notice within 200 ms of it is dropped.
inline int64_t nextRoleClockStart() {
    static int64_t runs = 0;
    ++runs;
    return 3000000000LL * 1000000LL + runs * 1000000LL * 1000000LL;
}

// The role-creation and comic scenes for the application's switches.
class RoleScreenHooks : public Tessarine::AppSceneHooks {
public:
    cocos2d::CCScene* createRoleCreationScene() override { return Tessarine::RoleCreationScene::create(); }
    cocos2d::CCScene* createNewbieComicScene() override { return Tessarine::NewbieComicScene::create(); }
    void roleCreationFailed(cocos2d::CCScene* scene) override {
        Tessarine::EntrySceneHooks::shared().roleCreationFailed(scene);
    }
    bool isCommonScene(cocos2d::CCScene* scene) override {
        return dynamic_cast<Tessarine::CommonScene*>(scene) != nullptr;
    }
    void onNetEvent(cocos2d::CCScene* scene, int kind, int code) override {
        if (Tessarine::CommonScene* common = dynamic_cast<Tessarine::CommonScene*>(scene))
            common->onNetEvent(kind, code);
    }
};

// Every label text below node, depth first.
inline void collectTexts(cocos2d::CCNode* node, std::vector<std::string>& out) {
    if (!node) return;
    if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node))
        if (label->getString()) out.push_back(label->getString());
    cocos2d::CCArray* children = node->getChildren();
    if (!children) return;
    for (unsigned int i = 0; i < children->count(); ++i)
        collectTexts(static_cast<cocos2d::CCNode*>(children->objectAtIndex(i)), out);
}

class RoleScreensFixture : public entry_screens_test_support::EntryScreensBase {
protected:
    void SetUp() override {
        // A reconnect starts the table loader on its own thread, which would
        // outlive the test's files; the tests load what they read themselves.
        savedTableWorker = Tessarine::AppDelegate::s_pfnGlobalAttWorker;
        Tessarine::AppDelegate::s_pfnGlobalAttWorker = nullptr;
        ASSERT_NO_FATAL_FAILURE(capture.Start("rolescreens"));
        app = capture.App();
        entryLog().clear();
        cocos2d::CCSetLogHandler(captureEntryLog);
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
        Tessarine::UIXMLMgr::purgeData();
        cocos2d::CCImage::purgeFontCached();
        Tessarine::QMBaseChat::__resetKeywords();
        ASSERT_TRUE(startView());
        cocos2d::CCClock::useSteppedTime(nextRoleClockStart());
        ASSERT_TRUE(app->initializeConfig());
        app->joinWorkerThread();
        app->createAnchorNodes(director()->getVisibleOrigin(), director()->getVisibleSize());
        // The sample lists (profession ratings, comic texts) as the table loader reads them.
        Tessarine::theAtt.initGlobalDatabase();
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        app->setShellReady(true);
        director()->runWithScene(cocos2d::CCScene::create());
        frame();
        capture.TakeFrames();
    }
    void TearDown() override {
        deliverPictures();
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        Tessarine::UIXMLMgr::purgeData();
        Tessarine::QMBaseChat::__resetKeywords();
        capture.Stop();
        cocos2d::CCSetLogHandler(nullptr);
        Tessarine::AppDelegate::s_pfnGlobalAttWorker = savedTableWorker;
    }

    // The design-size view the screens are laid out on; render tests make an
    // offscreen one instead.
    virtual bool startView() {
        if (!cocos2d::CCEGLView::hasSharedOpenGLView())
            cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone, 1280, 720);
        director()->setOpenGLView(cocos2d::CCEGLView::sharedOpenGLView());
        return true;
    }


    // Frames of at most step seconds until `seconds` have passed.
    void run(float seconds, float step = 0.05f) { runFrames(seconds, step); }

    // Whether the message box shows the text in one of its labels.
    static bool boxShows(const std::string& text) {
        std::vector<std::string> texts;
        collectTexts(messageBox(), texts);
        for (const std::string& t : texts)
            if (t == text) return true;
        return false;
    }

    RoleScreenHooks hooks;
    void* (*savedTableWorker)(void*) = nullptr;
};

}  // namespace rolescreens_test_support

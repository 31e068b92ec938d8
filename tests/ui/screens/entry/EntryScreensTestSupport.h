#pragma once
// What the entry-screen fixtures share: the engine log kept for the test,
// director frames on the stepped clock followed by the application's poll,
// the running scene, and the message box and toast read from the node tree.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextureCache.h"
#include "cocos2d/CCTime.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"

namespace entry_screens_test_support {

inline std::vector<std::string>& entryLog() {
    static std::vector<std::string> lines;
    return lines;
}

// Workers (the update check, downloads) log from their own threads.
inline std::mutex& entryLogMutex() {
    static std::mutex mutex;
    return mutex;
}

// The engine's log handler while a test runs.
inline void captureEntryLog(const char* line) {
    std::lock_guard<std::mutex> hold(entryLogMutex());
    entryLog().push_back(line ? line : "");
}

inline bool entryLogged(const std::string& part) {
    std::lock_guard<std::mutex> hold(entryLogMutex());
    for (const std::string& line : entryLog())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

class EntryScreensBase : public ::testing::Test {
protected:
    static cocos2d::CCDirector* director() { return cocos2d::CCDirector::sharedDirector(); }

    // One frame: the clock moves, the director runs (actions, scene
    // switches), then the application polls its connections.
    void frame(float seconds = 0.0f) {
        cocos2d::CCClock::advance(seconds);
        if (cocos2d::CCDirector::hasSharedDirector()) director()->mainLoop();
        if (app) app->mainLoop();
    }
    // Frames of at most step seconds until `seconds` have passed.
    void runFrames(float seconds, float step) {
        while (seconds > 1e-4f) {
            const float dt = seconds < step ? seconds : step;
            frame(dt);
            seconds -= dt;
        }
    }

    template <class T>
    static T* running() {
        if (!cocos2d::CCDirector::hasSharedDirector()) return nullptr;
        return dynamic_cast<T*>(director()->getRunningScene());
    }

    // The message box on the running scene, or null.
    static Tessarine::MessageLayer* messageBox() {
        cocos2d::CCScene* scene = running<cocos2d::CCScene>();
        if (!scene || !scene->getChildren()) return nullptr;
        cocos2d::CCObject* child = nullptr;
        CCARRAY_FOREACH(scene->getChildren(), child) {
            if (Tessarine::MessageLayer* box = dynamic_cast<Tessarine::MessageLayer*>(child)) return box;
        }
        return nullptr;
    }
    // The newest line of the toast while one is shown, else empty.
    static std::string toastText() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return std::string();
        cocos2d::CCLabelTTF* line = tip->getLine(0);
        return line && line->isVisible() && line->getString() ? std::string(line->getString())
                                                              : std::string();
    }

    // Frames until every asynchronous picture load has been delivered (the
    // loader works on its own thread meanwhile).
    bool deliverPictures() {
        if (!cocos2d::CCDirector::hasSharedDirector()) return true;
        cocos2d::CCTextureCache* cache = cocos2d::CCTextureCache::sharedTextureCache();
        for (int i = 0; i < 5000; ++i) {
            if (cache->getAsyncPendingCount() == 0) return true;
            director()->mainLoop();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return cache->getAsyncPendingCount() == 0;
    }

    capturing_app_support::CapturingApp capture;
    Tessarine::AppDelegate* app = nullptr;
};

}  // namespace entry_screens_test_support

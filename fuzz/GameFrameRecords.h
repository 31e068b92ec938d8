#pragma once
// Shared by the fuzzers that feed the game's receive dispatch: an application
// whose game connection captures what is sent, and the input cut into frames
// of chosen packet ids.
//
// Input records: one byte choosing the packet id from the caller's list, one
// byte n, then n bytes of fields; each record becomes one frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/AppDelegate.h"
#include "base/RandomSource.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "net/TcpClient.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"

namespace fuzz_support {

// One frame of the main loop on the stepped clock.
const double kFrameSeconds = 1.0 / 30;

// Every input starts at the same time of day and with the same random
// draws, whatever the inputs before it did, so timers, time stamps and
// rolls come out the same when an input runs alone.
inline void StartInputClock() {
    cocos2d::CCClock::useSteppedTime();
    cocos2d::CCDirector::sharedDirector()->setNextDeltaTimeZero(true);
    KDX::RandomSource::Seed(1);
    std::srand(1);
}

// Runs one frame of the director, a frame's time (or the seconds given) later.
inline void RunFrame(double seconds = kFrameSeconds) {
    cocos2d::CCClock::advance(seconds);
    cocos2d::CCDirector::sharedDirector()->mainLoop();
}

// One frame that runs the scheduler, actions, scene changes and the pool
// but draws nothing: the running scene is hidden for it. Drawing the whole
// town after every record was a sixth of a run; a frame at the end of the
// input still draws what the records left.
inline void RunUndrawnFrame(double seconds = kFrameSeconds) {
    cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene();
    if (!scene || !scene->isVisible()) {
        RunFrame(seconds);
        return;
    }
    // Held: the frame may switch scenes and let this one go.
    scene->retain();
    scene->setVisible(false);
    RunFrame(seconds);
    scene->setVisible(true);
    scene->release();
}

// Lives as long as the process: the handlers reach it as the shared
// application object. A running scene takes the toasts. Time moves only
// by frames. The game's log lines are dropped: writing them (a missing font
// is named for every label) would take most of a run.
inline Tessarine::AppDelegate* MakeCapturingApp() {
    cocos2d::CCSetLogHandler([](const char*) {});
    StartInputClock();
    Tessarine::AppDelegate* app = new Tessarine::AppDelegate();
    Iocp::Android::TcpClient& game = app->getGameClient();
    game.SetCaptureMode(true);
    game.Connect("127.0.0.1", 1);
    app->mainLoop();
    cocos2d::CCDirector::sharedDirector()->runWithScene(cocos2d::CCScene::create());
    cocos2d::CCDirector::sharedDirector()->mainLoop();
    return app;
}

// Removes the boxes the packets opened and empties the toast.
inline void PutAwayBoxes() {
    if (cocos2d::CCScene* scene = cocos2d::CCDirector::sharedDirector()->getRunningScene())
        while (cocos2d::CCNode* box = scene->getChildByTag(Tessarine::MessageLayer::kBoxTag))
            box->removeFromParentAndCleanup(true);
    Tessarine::TipInfoLayer::closeTip();
}

// Feeds every record of the input as a frame; afterEach runs after each.
inline void FeedRecords(Tessarine::AppDelegate* app, const unsigned short* ids, size_t idCount, const uint8_t* data,
                        size_t size, const std::function<void()>& afterEach = std::function<void()>()) {
    // What the set-up or an earlier input sent is not this input's.
    app->getGameClient().ClearCapturedFrames();
    size_t at = 0;
    while (at + 2 <= size) {
        const unsigned short id = ids[data[at] % idCount];
        const size_t n = data[at + 1];
        at += 2;
        const size_t take = n < size - at ? n : size - at;
        std::vector<unsigned char> frame = {static_cast<unsigned char>(id & 0xFF), static_cast<unsigned char>(id >> 8),
                                            static_cast<unsigned char>((take + 4) & 0xFF),
                                            static_cast<unsigned char>((take + 4) >> 8)};
        frame.insert(frame.end(), data + at, data + at + take);
        at += take;
        app->onReceiveClientData(&app->getGameClient(), frame.data(), static_cast<long>(frame.size()));
        if (afterEach) afterEach();
    }
    app->getGameClient().ClearCapturedFrames();
}

}  // namespace fuzz_support

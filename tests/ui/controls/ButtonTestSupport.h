#pragma once
// Shared by the button tests: a running scene on the stepped clock, an
// application object that records the sounds it is asked to play, a handler
// target that counts its calls, and synthetic touches.
//
// Several test files are compiled as one unity unit: each takes the names it
// uses with using-declarations inside its own test namespace.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "cocos2d/CCTouch.h"
#include "engine/EngineTestSupport.h"

namespace button_test_support {

typedef std::vector<std::string> Log;

// The real application object with its sound player replaced by a record.
class SoundRecordingApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char* file, bool loop) override {
        sounds.push_back(file ? file : "(null)");
        return 1;
    }
    Log sounds;
};

// A bound handler that logs each call with the sender and, when asked, what
// the sender reported at that moment.
struct HandlerTarget : cocos2d::CCObject {
    void onClick(cocos2d::CCObject* sender) {
        ++calls;
        senders.push_back(sender);
        if (probe) probe(sender);
    }
    int calls = 0;
    std::vector<cocos2d::CCObject*> senders;
    void (*probe)(cocos2d::CCObject* sender) = nullptr;
};

// A touch whose previous location is (prevX, 0) and current one (x, 0) in view
// coordinates; only x differences matter to the controls.
inline cocos2d::CCTouch* makeTouch(float prevX, float x) {
    cocos2d::CCTouch* touch = new cocos2d::CCTouch();
    touch->autorelease();
    touch->setTouchInfo(1, prevX, 0);
    touch->setTouchInfo(1, x, 0);
    return touch;
}

// A running scene and director frames on the stepped clock; the application
// object exists from SetUp to TearDown.
class ButtonSceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        engine_test_support::useSteppedClock();
        app.reset(new SoundRecordingApp());
        director = cocos2d::CCDirector::sharedDirector();
        scene = cocos2d::CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
    }
    void TearDown() override {
        app.reset();
        engine_test_support::purgeEngine();
        engine_test_support::restoreClock();
    }
    // Advances the clock and runs one director frame.
    void frame(float seconds) {
        cocos2d::CCClock::advance(seconds);
        director->mainLoop();
    }
    // Offers the event to the item as the native dispatcher would.
    unsigned int send(cocos2d::CCNode* node, unsigned int event, cocos2d::CCTouch* touch = nullptr) {
        if (!touch) touch = makeTouch(0, 0);
        return node->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), event, touch);
    }

    std::unique_ptr<SoundRecordingApp> app;
    cocos2d::CCDirector* director = nullptr;
    cocos2d::CCScene* scene = nullptr;
};

}  // namespace button_test_support

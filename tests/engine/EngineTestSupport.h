#pragma once
// Shared by the engine tests: a stepped clock per test and a full teardown of
// the director, the view and the autorelease pool afterwards.

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCTime.h"

namespace engine_test_support {

// Ends the director the way the game does (end, then one more frame purges it),
// drains the pool and drops the shared view.
inline void purgeEngine() {
    if (cocos2d::CCDirector::hasSharedDirector()) {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->end();
        director->mainLoop();
    }
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    if (cocos2d::CCEGLView::hasSharedOpenGLView()) cocos2d::CCEGLView::sharedOpenGLView()->end();
}

inline void useSteppedClock() {
    cocos2d::CCClock::useSteppedTime();
}

inline void restoreClock() {
    cocos2d::CCClock::useRealTime();
}

// The engine's debug lines are written while one lives, for a test that
// reads them; off again afterwards, as a program starts.
class DebugLogLines {
public:
    DebugLogLines() { cocos2d::CCSetDebugLogEnabled(true); }
    ~DebugLogLines() { cocos2d::CCSetDebugLogEnabled(false); }
    DebugLogLines(const DebugLogLines&) = delete;
    DebugLogLines& operator=(const DebugLogLines&) = delete;
};

}  // namespace engine_test_support

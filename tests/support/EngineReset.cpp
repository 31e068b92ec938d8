// Linked into every test program above the base library. The programs run all
// their tests in one process, in any order: after each test whatever it left
// of the engine (a director, a GL view, the caches, the file utilities' roots,
// the font cache, autoreleased objects, a stepped clock) is purged here,
// through the director's own purge, so the next test starts as in a fresh
// process.
#include <gtest/gtest.h>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCTime.h"

namespace enginereset_support {

class EngineReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->end();
        director->mainLoop();
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        if (cocos2d::CCEGLView::hasSharedOpenGLView()) cocos2d::CCEGLView::sharedOpenGLView()->end();
        cocos2d::CCClock::useRealTime();
    }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset());
    return true;
}();

}  // namespace enginereset_support

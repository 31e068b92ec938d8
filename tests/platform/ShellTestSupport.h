#pragma once
// Shared by the tests that run the shell with a GL view: what is left of the
// engine once the shell has shut down and the application is gone.

#include "SimpleAudioEngine.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCShaderCache.h"
#include "engine/EngineTestSupport.h"
#include "kazmath/GL/matrix.h"
#include "platform/AppController.h"

namespace shell_test_support {

inline void TakeDownEngine() {
    engine_test_support::purgeEngine();
    cocos2d::CCShaderCache::purgeSharedShaderCache();
    kmGLFreeAll();
    CocosDenshion::SimpleAudioEngine::end();
    cocos2d::CCFileUtils::purgeFileUtils();
    cocos2d::CCEGLView::setBackend(cocos2d::kCCViewBackendNone);
    engine_test_support::restoreClock();
    Tessarine::AppController::clearQuitRequest();
}

}  // namespace shell_test_support

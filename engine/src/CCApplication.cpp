/*
 * Holds the single application object and drives the director frame by frame. Both run() and
 * runFrames() pass through launch(), which calls the start-up hook and remembers its outcome, and
 * then call mainLoop() for as long as the shared director exists. Only run() paces the frames by
 * the animation interval.
 */
#include "cocos2d/CCApplication.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCPlatformMacros.h"
#include "cocos2d/CCTime.h"

namespace cocos2d {

namespace ccapplication_detail {
CCApplication* g_sharedApplication = nullptr;
}

CCApplication::CCApplication()
    : m_dAnimationInterval(1.0 / 60.0), m_bLaunched(false), m_bLaunchFailed(false) {
    CCAssert(ccapplication_detail::g_sharedApplication == nullptr, "only one application object may exist");
    ccapplication_detail::g_sharedApplication = this;
}

CCApplication::~CCApplication() {
    // Only the registered object may clear the pointer; another instance must leave it alone.
    if (ccapplication_detail::g_sharedApplication == this)
        ccapplication_detail::g_sharedApplication = nullptr;
}

CCApplication* CCApplication::sharedApplication() {
    return ccapplication_detail::g_sharedApplication;
}

bool CCApplication::launch() {
    if (m_bLaunched) return true;
    // A failed start is final: later calls do not try the hook again, so run() returns 0 and
    // runFrames() returns -1.
    if (m_bLaunchFailed) return false;
    if (!applicationDidFinishLaunching()) {
        m_bLaunchFailed = true;
        return false;
    }
    m_bLaunched = true;
    return true;
}

int CCApplication::run() {
    if (!launch()) return 0;
    // The director releases itself on the frame after end(): that ends the loop.
    while (CCDirector::hasSharedDirector()) {
        int64_t frameStart = CCClock::nowMicros();
        CCDirector::sharedDirector()->mainLoop();
        // A stepped clock does not measure real time, so the frames run back to back without
        // sleeping.
        if (CCClock::isStepped()) continue;
        int64_t spent = CCClock::nowMicros() - frameStart;
        int64_t wanted = static_cast<int64_t>(m_dAnimationInterval * 1e6);
        // With an interval of 1/60 second, wanted is 16666: a frame that took 5000 microseconds
        // sleeps for 11666. A negative difference, from a clock that went back, skips the sleep.
        if (spent >= 0 && spent < wanted)
            std::this_thread::sleep_for(std::chrono::microseconds(wanted - spent));
    }
    return 0;
}

int CCApplication::runFrames(int frames) {
    if (!launch()) return -1;
    int done = 0;
    while (done < frames && CCDirector::hasSharedDirector()) {
        CCDirector::sharedDirector()->mainLoop();
        ++done;
    }
    return done;
}

void CCApplication::setAnimationInterval(double interval) {
    m_dAnimationInterval = interval;
    // The director calls back here when its interval changes; the check ends that round trip.
    if (CCDirector::hasSharedDirector()) {
        CCDirector* director = CCDirector::sharedDirector();
        if (director->getAnimationInterval() != interval) director->setAnimationInterval(interval);
    }
}

ccLanguageType CCApplication::getCurrentLanguage() {
    const char* lang = std::getenv("LANG");
    // Only the first two letters count, so zh_CN and zh_TW both match; an unset LANG means
    // English.
    if (lang && std::strncmp(lang, "zh", 2) == 0) return kLanguageChinese;
    return kLanguageEnglish;
}

TargetPlatform CCApplication::getTargetPlatform() {
    return kTargetLinux;
}

}  // namespace cocos2d

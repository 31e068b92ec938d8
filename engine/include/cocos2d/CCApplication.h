#pragma once
// The application on Linux: the one application object, and the loop that
// runs the director's frames until the director ends.

#include "cocos2d/CCApplicationProtocol.h"

namespace cocos2d {

class CCApplication : public CCApplicationProtocol {
public:
    // The new object becomes the shared application; only one may exist.
    CCApplication();
    ~CCApplication() override;

    // The application object, or null when none exists.
    static CCApplication* sharedApplication();

    // Launches the game, then runs frames until the director ends; returns 0.
    int run();

    // For tests and tools: launches on the first call (false when launching
    // fails), then runs up to `frames` frames without pacing; stops early when
    // the director ends. Returns the number of frames run, or -1 when the
    // launch failed.
    int runFrames(int frames);
    bool isLaunched() const { return m_bLaunched; }

    // Paces run() and keeps the director's frame interval the same.
    void setAnimationInterval(double interval) override;
    double getAnimationInterval() const { return m_dAnimationInterval; }

    // From $LANG: "zh..." is Chinese, anything else English.
    ccLanguageType getCurrentLanguage() override;
    TargetPlatform getTargetPlatform() override;

protected:
    bool launch();

    double m_dAnimationInterval;
    bool m_bLaunched;
    bool m_bLaunchFailed;
};

}  // namespace cocos2d

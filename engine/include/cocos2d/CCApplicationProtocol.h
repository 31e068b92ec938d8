#pragma once
// What the application object offers the engine: its start, background and
// foreground hooks, the frame interval, language and platform, its exit, and
// a sound hook.

namespace cocos2d {

enum TargetPlatform {
    kTargetWindows,
    kTargetLinux,
    kTargetMacOS,
    kTargetAndroid,
    kTargetIphone,
    kTargetIpad,
    kTargetBlackBerry,
    kTargetNaCl,
    kTargetEmscripten,
    kTargetTizen,
    kTargetWinRT,
    kTargetWP8
};

typedef enum LanguageType {
    kLanguageEnglish = 0,
    kLanguageChinese,
    kLanguageFrench,
    kLanguageItalian,
    kLanguageGerman,
    kLanguageSpanish,
    kLanguageRussian,
    kLanguageKorean,
    kLanguageJapanese,
    kLanguageHungarian,
    kLanguagePortuguese,
    kLanguageArabic
} ccLanguageType;

class CCApplicationProtocol {
public:
    virtual ~CCApplicationProtocol() {}

    // Sets up the game; false stops the application before the first frame.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // Seconds between frames.
    virtual void setAnimationInterval(double interval) {}
    virtual ccLanguageType getCurrentLanguage() { return kLanguageEnglish; }
    virtual TargetPlatform getTargetPlatform() { return kTargetWindows; }

    // Called by the director as it ends, while the running scene is still attached.
    virtual void onExit() = 0;
    // Plays a sound effect; returns its id (0: none played).
    virtual unsigned int PlaySound(const char* file, bool loop) { return 0; }
};

}  // namespace cocos2d

#pragma once
// What the game tells the player and asks of them from below the screens:
// toasts, message boxes, questions and the box for a damaged bundle file.
// The screens install the real panels at start-up; until something is
// installed every request is only written to the log.

#include "base/Delegate.h"

namespace cocos2d {
class CCScene;
}  // namespace cocos2d

namespace Tessarine {

// The pressed button of a question, as bits.
typedef KDX::Delegate<void(unsigned int)> PlayerAnswer;

// A message box: text, buttons and optional title and captions. With
// withValue it is the spending confirmation: value beside its currency icon
// and the "do not ask again" switch.
struct PlayerQuestion {
    const char* text = nullptr;
    // kAnswerFirst and/or kAnswerSecond: the buttons shown.
    unsigned int buttons = 1;
    const char* title = nullptr;
    // Null keeps the layout's caption.
    const char* firstCaption = nullptr;
    // Above 0: the first button presses itself after that many seconds.
    float firstSeconds = -1.0f;
    const char* secondCaption = nullptr;
    bool withValue = false;
    unsigned int valueIcon = 0;
    unsigned int value = 0;
};

class PlayerNotices {
public:
    // Bits of an answer (the buttons of a question use the first two).
    static constexpr unsigned int kAnswerFirst = 0x1;
    static constexpr unsigned int kAnswerSecond = 0x2;
    // The "do not ask again" switch was ticked.
    static constexpr unsigned int kAnswerSwitchOff = 0x40;
    // The countdown pressed the button.
    static constexpr unsigned int kAnswerAutoPressed = 0x80;
    // The currency icons of a spending confirmation (the screens' numbers).
    static constexpr unsigned int kValueIconGold = 1;

    virtual ~PlayerNotices();

    // A toast of text; seconds 0 keeps the time of the one shown.
    virtual void Toast(const char* text, unsigned int seconds, bool modal);
    // Takes the toast off the scene; it stays for the next one.
    virtual void CloseToast();
    // Takes the toast off and destroys it (at exit).
    virtual void PurgeToast();
    // Shows the box; answer hears the pressed button's bits once. False when
    // no box could be shown: answer is then never called.
    virtual bool Ask(const PlayerQuestion& question, const PlayerAnswer& answer = PlayerAnswer());
    // The box naming a missing or damaged bundle file, over the running
    // scene; false when it cannot be shown there.
    virtual bool ShowDamagedFile(const char* file);
    // A scene holding only that box, or null.
    virtual cocos2d::CCScene* CreateDamagedFileScene(const char* file);

    // The installed notices, or the logging default.
    static PlayerNotices& Get();
    // Installs notices (not owned; null puts back the default) and returns
    // what was installed before (null for the default).
    static PlayerNotices* Install(PlayerNotices* notices);

    // A one-button box with no answer.
    static void Message(const char* text, const char* title = nullptr);
};

}  // namespace Tessarine

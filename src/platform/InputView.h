#pragma once
// The text input of the game's text fields. A click on a field opens it with
// the field's text; typing goes to it through the engine's keyboard input
// (SDL text input in a window) and shows in the field as it is typed; Return
// finishes: the whole text goes back through the field's insertText2, which
// applies the field's own checks (length limit, delegate). One input is open
// at a time; opening another, or another keyboard user taking the keyboard,
// gives up the open one and puts its field's text back.

#include <string>

#include "cocos2d/CCIMEDelegate.h"

namespace cocos2d {
class CCTextFieldTTF;
}

namespace Tessarine {

// Registers ShowInput as the text fields' input view (CTextField's
// setShowInputFunc). The shell calls it once at start-up.
void InstallPlatformInput();

// Raises or lowers the keyboard of the engine's view, when there is one.
void SetPlatformKeyboardOpen(bool open);

class InputView : public cocos2d::CCIMEDelegate {
public:
    // Longer typing is cut here.
    static constexpr size_t kMaxTextBytes = 4096;

    // Gives up the open input (if any) and opens one for the field.
    static InputView* Show(cocos2d::CCTextFieldTTF* target, const char* text);
    // The open input, or null.
    static InputView* current();
    // Gives up and frees the open input.
    static void CloseCurrent();

    ~InputView() override;

    // Keeps the target (retained while open), takes the text as the edit
    // text and takes the keyboard.
    void initInfo(cocos2d::CCTextFieldTTF* target, const char* text);
    // The finish button (Return): a text that is valid UTF-8 goes to the
    // target's insertText2; an invalid one leaves the field as it was. Then
    // the input closes.
    void doFinish();

    bool isOpen() const { return m_bOpen; }
    const std::string& editText() const { return m_strEdit; }
    cocos2d::CCTextFieldTTF* target() const { return m_pTarget; }

    // Whether the bytes are well-formed UTF-8.
    static bool IsValidUtf8(const std::string& text);

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void didDetachWithIME() override;
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_strEdit.c_str(); }

private:
    InputView();
    // Closes; giveUp puts the field's text back.
    void close(bool giveUp);
    void showInTarget();

    bool m_bOpen;
    bool m_bClosing;
    cocos2d::CCTextFieldTTF* m_pTarget;
    std::string m_strEdit;
    std::string m_strOriginal;
};

}  // namespace Tessarine

#pragma once
// The publisher's sign-in as its stand-in (PublisherService) shows it: a
// panel over the running scene with the account name and the password, the
// last account filled in and, while the keychain keeps a token for that
// account, the password standing as remembered. The panel takes the keyboard
// itself: a press on a box chooses it, typing goes there (the password shown
// as dots), Return moves from the account to the password and signs in from
// the password. "登 录" checks the texts as the account forms do and answers
// the sign-in result (the account and the token made from the password);
// "取 消" and the back key answer the cancel text. No press reaches the screen
// below while it shows. Neither the password nor the token is logged.

#include <string>

#include "base/Delegate.h"
#include "cocos2d/CCIMEDelegate.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCLabelTTF;
}

namespace Tessarine {

class SignInView : public CommonLayer, public cocos2d::CCIMEDelegate {
public:
    typedef KDX::Delegate<void(const char*)> Completion;

    enum Field { kFieldNone = -1, kFieldAccount = 0, kFieldPassword = 1 };
    // Parts by layout tag.
    enum {
        kTagView = 8100,
        kTagAccountBox = 8101,
        kTagPasswordBox = 8102,
        kTagMessage = 8103,
        kTagSignIn = 8104,
        kTagCancel = 8105,
        kTagAccountText = 8111,
        kTagPasswordText = 8112,
    };
    static const char* const kLayoutPath;  // "ui/config/ui_config_signin.xml"
    // What a box takes; longer typing is cut (never half a character).
    static constexpr size_t kMaxFieldBytes = 32;
    // The dots of a longer password stop here, so they fit their box.
    static constexpr size_t kMaxShownDots = 16;
    // Every gesture, the back and menu keys, and the walk into the panel.
    static constexpr unsigned int kViewTouchFlags = 0x60300FFFu;

    // A new panel on the running scene (one that is open is cancelled
    // first), with the keyboard; the completion hears the result once. Null
    // without a running scene or when the layout cannot be built.
    static SignInView* Show(const Completion& completion);
    // The panel that shows, or null.
    static SignInView* current();

    SignInView();
    ~SignInView() override;

    // Finds the parts; false when a box, its text or the message line is missing.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    // Cancels.
    void keyBackClicked() override;
    // Takes every event; a click on a box chooses it.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    // Leaving with its scene cancels.
    void onExit() override;

    void btnSignInCallback(cocos2d::CCObject* sender);
    void btnCloseCallback(cocos2d::CCObject* sender);

    // Signs in (the panel closes and the completion hears the account and its
    // token), or shows what is wrong and chooses the box at fault.
    void submit();
    // The completion hears the cancel text; the panel closes.
    void cancel();

    // The box typing goes to; taking it also takes the keyboard back.
    void setFocus(Field field);
    Field focus() const { return m_eFocus; }
    // What was typed into a box.
    const std::string& text(Field field) const;
    // The empty password box stands for the token the keychain keeps for the
    // account as it is typed now.
    bool isPasswordRemembered() const;
    // What the boxes and the message line show.
    std::string shownText(Field field) const;
    std::string message() const;
    bool isDone() const { return m_bDone; }

protected:
    bool canAttachWithIME() override { return !m_bDone; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    // Only the account's text: the password stays inside the panel.
    const char* getContentText() override;

private:
    void prefill();
    // The boxes as they stand now: text or dots, placeholder, caret.
    void refresh();
    void showMessage(const char* text);
    // Closes the panel (leaving its parent when leave is set), then tells
    // the completion.
    void finish(const std::string& result, bool leave);
    std::string* field(Field f);

    Completion m_Completion;
    std::string m_strTexts[2];
    std::string m_strRememberedAccount;
    std::string m_strRememberedToken;
    // Backspace on the remembered password forgets it for this panel.
    bool m_bRememberedUsable;
    Field m_eFocus;
    bool m_bDone;
    cocos2d::CCNode* m_pBoxes[2];
    cocos2d::CCLabelTTF* m_pTexts[2];
    cocos2d::CCLabelTTF* m_pCarets[2];
    cocos2d::CCLabelTTF* m_pMessage;
    cocos2d::ccColor3B m_tTextColor;
};

}  // namespace Tessarine

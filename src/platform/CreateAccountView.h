#pragma once
// The account form: registering an account, binding one, and changing a
// password (the remembered account's, mode 3). The checks are pure functions
// (AccountFormCheck); CreateAccountView is the form around them: three text
// fields typed into through the engine's keyboard input (the focused field
// takes the text, Return moves on), a title and a button caption per mode,
// messages shown as the placeholders of the fields they concern.
//
// The form draws nothing itself; its texts are logged when it opens.

#include <string>

#include "cocos2d/CCIMEDelegate.h"

namespace Tessarine {

class AccountFormCheck {
public:
    enum Mode { kModeRegister = 0, kModeBind = 1, kModeChangePassword = 2, kModeChangeRememberedPassword = 3 };
    enum Field { kFieldNone = -1, kFieldFirst = 0, kFieldPassword = 1, kFieldRepeat = 2 };
    enum Action {
        kActionNone,
        kActionCreateAuth,            // _App_CreateAuth(a, p)
        kActionBindAccount,           // _App_BindAccount(a, p)
        kActionChangePassword,        // _App_ChangePassword(a, p)
        kActionChangePasswordOutGame, // _App_ChangePasswordOutGame(p)
        kActionLoginAuth,             // _App_LoginAuth(a, p), the account switch
        kActionSignIn,                // the publisher's sign-in (SignInView)
    };

    static constexpr int kMaxAccountLength = 16;

    // The outcome of a submit: an action to take (the form then closes), or
    // the field that gets the message as placeholder and the focus, cleared
    // first when clearField is set.
    struct Result {
        Action action = kActionNone;
        Field field = kFieldNone;
        const char* message = nullptr;
        bool clearField = false;
    };

    struct ModeTexts {
        const char* title;
        const char* placeholder;
        const char* button;
        bool firstEditable;
    };

    // Texts of the form in a mode (0 to 3; others as 0).
    static ModeTexts TextsOf(int mode);
    // A letter, then letters or digits; two characters at least.
    static bool MatchesAccountPattern(const std::string& text);
    // UTF-8 characters of the text.
    static size_t CharacterCount(const std::string& text);

    // The submit of the form with first field a, password p, repeat r.
    static Result Submit(int mode, const std::string& a, const std::string& p, const std::string& r);
    // The account switch form (account and password); its letters-and-digits
    // message is in traditional characters.
    static Result SubmitSwitchAccount(const std::string& a, const std::string& p);
    // The publisher's sign-in (account and password): the checks of
    // registering, except that an empty password stands when one is
    // remembered for the account.
    static Result SubmitSignIn(const std::string& a, const std::string& p, bool passwordRemembered);
};

class CreateAccountView : public cocos2d::CCIMEDelegate {
public:
    typedef AccountFormCheck::Field Field;

    // Longer typing into one field is cut here.
    static constexpr size_t kMaxFieldBytes = 256;

    // Closes the open form (if any), opens a new one in the mode with the
    // account and gives the first editable field the keyboard.
    static CreateAccountView* Show(int mode, const char* account);
    // The form opened last, or null (also after it closed).
    static CreateAccountView* current();
    // Closes and frees the open form.
    static void CloseCurrent();

    ~CreateAccountView() override;

    // Mode, title, first field's placeholder, button caption; in mode 3 the
    // first field holds the account and cannot be edited.
    void initWorking(int mode, const char* account);

    // Checks and submits; see AccountFormCheck::Submit.
    void doLogin();
    // Closes the form without submitting.
    void doExit();
    // The return key of a field: first -> password -> repeat; the repeat
    // field lets the keyboard go and submits (there is no button to press).
    void fieldDidExit(Field field);

    int mode() const { return m_nMode; }
    bool isOpen() const { return m_bOpen; }
    const char* title() const { return m_pTitle; }
    const char* buttonTitle() const { return m_pButton; }
    bool isFirstEditable() const { return m_bFirstEditable; }
    const std::string& text(Field field) const;
    const std::string& placeholder(Field field) const;
    Field focus() const { return m_eFocus; }
    void setText(Field field, const std::string& text);
    void setFocus(Field field);
    // The action the last submit took.
    AccountFormCheck::Action lastAction() const { return m_eLastAction; }

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Another keyboard user took over: the form closes as on exit.
    void didDetachWithIME() override;
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    const char* getContentText() override;

private:
    CreateAccountView();
    void close();
    std::string* field(Field f);

    int m_nMode;
    bool m_bOpen;
    const char* m_pTitle;
    const char* m_pButton;
    bool m_bFirstEditable;
    std::string m_strTexts[3];
    std::string m_strPlaceholders[3];
    Field m_eFocus;
    AccountFormCheck::Action m_eLastAction;
};

}  // namespace Tessarine

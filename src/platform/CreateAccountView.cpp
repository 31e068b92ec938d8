/*
 * Judges what is typed into the account form and runs the form around it. AccountFormCheck's
 * functions turn texts into a Result, either an action or a refusal naming a field and a message.
 * CreateAccountView holds the texts and the focus: typing arrives in insertText, line breaks pass
 * through fieldDidExit to doLogin, and doLogin either shows the refusal in the form or closes it
 * and hands the texts to an _App_ function. One global pointer owns the latest form, and such a
 * call may replace it, so no member may be touched afterwards.
 */
#include "platform/CreateAccountView.h"

#include <cstring>
#include <memory>

#include "cocos2d/CCCommon.h"
#include "platform/ChannelBridge.h"
#include "platform/InputView.h"

namespace Tessarine {

namespace createaccountview_detail {

// Indexed by Mode, so the rows must keep the enum's order. The last column is firstEditable, false
// only for mode 3, where the first field is filled with the account.
const AccountFormCheck::ModeTexts kModeTexts[4] = {
    {"注册账号", "请输入账号", "注    册", true},
    {"绑定账号", "请输入账号", "确    定", true},
    {"修改密碼", "旧密码", "确    定", true},
    {"修改密碼", "账号", "确    定", false},
};

const char* const kMsgPasswordsDiffer = "两次密码必须一致";
const char* const kMsgNeedAccount = "请务必输入账号";
const char* const kMsgAccountTooLong = "长度限制在16个字符以内";
const char* const kMsgLettersDigits = "只能输入英文字母和数字";
const char* const kMsgLettersDigitsTraditional = "只能輸入英文字母和數字";
const char* const kMsgNeedPassword = "请务必输入密码";
const char* const kMsgNeedOldPassword = "请输入旧密码";
const char* const kMsgPasswordUnchanged = "密码未改变，请重新输入";

// Owns the form whether open or closed: a closed one stays allocated until the next Show or
// CloseCurrent, and current() hides it meanwhile.
std::unique_ptr<CreateAccountView> g_currentForm;
// Gives text() and placeholder() something lasting to refer to when asked for kFieldNone.
const std::string kNoText;

// Appends as much of text as fits in max bytes, never half a character.
void AppendBounded(std::string& to, const std::string& text, size_t max) {
    if (to.size() >= max) return;
    size_t take = text.size();
    // The early return keeps this subtraction from wrapping. With 254 bytes held and max 256, a
    // three-byte character gets take 2, then steps back over its continuation bytes to 0, so
    // nothing is added.
    if (take > max - to.size()) {
        take = max - to.size();
        while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
    }
    to.append(text, 0, take);
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leaves action at kActionNone, which is how doLogin tells a refusal from an accepted submit.
AccountFormCheck::Result Refuse(AccountFormCheck::Field field, const char* message, bool clear) {
    AccountFormCheck::Result r;
    r.field = field;
    r.message = message;
    r.clearField = clear;
    return r;
}

AccountFormCheck::Result Take(AccountFormCheck::Action action) {
    AccountFormCheck::Result r;
    r.action = action;
    return r;
}

// The checks on an account name and password shared by registering, binding,
// the account switch and the publisher's sign-in (where a remembered password
// may stand for an empty one).
bool CheckAccount(const std::string& a, const std::string& p, const char* lettersDigitsMessage,
                  AccountFormCheck::Result& refused, bool passwordRemembered = false) {
    // The first failing check decides the message, so the order matters: a name of 17 letters and
    // symbols is told about its length, not its symbols. Empty fields are refused without
    // clearing, as they hold nothing.
    if (a.empty()) {
        refused = Refuse(AccountFormCheck::kFieldFirst, kMsgNeedAccount, false);
        return false;
    }
    if (AccountFormCheck::CharacterCount(a) > static_cast<size_t>(AccountFormCheck::kMaxAccountLength)) {
        refused = Refuse(AccountFormCheck::kFieldFirst, kMsgAccountTooLong, true);
        return false;
    }
    if (!AccountFormCheck::MatchesAccountPattern(a)) {
        refused = Refuse(AccountFormCheck::kFieldFirst, lettersDigitsMessage, true);
        return false;
    }
    // Only SubmitSignIn passes passwordRemembered; the other callers leave it false and so need a
    // password.
    if (p.empty() && !passwordRemembered) {
        refused = Refuse(AccountFormCheck::kFieldPassword, kMsgNeedPassword, false);
        return false;
    }
    return true;
}

}  // namespace createaccountview_detail

// ---- the checks ----

AccountFormCheck::ModeTexts AccountFormCheck::TextsOf(int mode) {
    // The table has four rows, so other modes must be mapped before indexing.
    if (mode < 0 || mode > 3) mode = 0;
    return createaccountview_detail::kModeTexts[mode];
}

bool AccountFormCheck::MatchesAccountPattern(const std::string& text) {
    using namespace createaccountview_detail;
    // The size test also guards text[0] on empty input. Only ASCII passes, whatever the locale:
    // "a1" matches, while "a", "1a" and "a_b" do not.
    if (text.size() < 2 || !IsLetter(text[0])) return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!IsLetter(text[i]) && !IsDigit(text[i])) return false;
    return true;
}

size_t AccountFormCheck::CharacterCount(const std::string& text) {
    size_t n = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "ab中" is 5 bytes but 3
    // characters.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

AccountFormCheck::Result AccountFormCheck::Submit(int mode, const std::string& a, const std::string& p,
                                                  const std::string& r) {
    using namespace createaccountview_detail;
    // Comes before the empty checks, so a mismatch is reported first even when the first field is
    // blank. Two empty passwords are equal and go on to the checks below.
    if (p != r) return Refuse(kFieldRepeat, kMsgPasswordsDiffer, true);
    if (mode == kModeRegister || mode == kModeBind) {
        Result refused;
        if (!CheckAccount(a, p, kMsgLettersDigits, refused)) return refused;
        return Take(mode == kModeBind ? kActionBindAccount : kActionCreateAuth);
    }
    // The first field means something else here: the old password in mode 2, the account in mode
    // 3. That is why the account pattern is not applied to it.
    if (mode == kModeChangePassword || mode == kModeChangeRememberedPassword) {
        if (a.empty()) return Refuse(kFieldFirst, kMsgNeedOldPassword, false);
        // An empty new password is not refused here.
        if (mode == kModeChangeRememberedPassword) return Take(kActionChangePasswordOutGame);
        // In mode 2, old "abc1" with new "abc2" goes through; old "abc1" with new "abc1" is
        // refused and the first field is cleared.
        if (a != p) return Take(kActionChangePassword);
        return Refuse(kFieldFirst, kMsgPasswordUnchanged, true);
    }
    // Modes outside 0 to 3 end here with neither action nor field, so doLogin leaves the form open
    // and its texts unchanged.
    return Result();
}

AccountFormCheck::Result AccountFormCheck::SubmitSwitchAccount(const std::string& a, const std::string& p) {
    using namespace createaccountview_detail;
    Result refused;
    if (!CheckAccount(a, p, kMsgLettersDigitsTraditional, refused)) return refused;
    return Take(kActionLoginAuth);
}

AccountFormCheck::Result AccountFormCheck::SubmitSignIn(const std::string& a, const std::string& p,
                                                        bool passwordRemembered) {
    using namespace createaccountview_detail;
    Result refused;
    if (!CheckAccount(a, p, kMsgLettersDigits, refused, passwordRemembered)) return refused;
    return Take(kActionSignIn);
}

// ---- the form ----

CreateAccountView::CreateAccountView()
    : m_nMode(0),
      m_bOpen(false),
      m_pTitle(""),
      m_pButton(""),
      m_bFirstEditable(true),
      m_eFocus(AccountFormCheck::kFieldNone),
      m_eLastAction(AccountFormCheck::kActionNone) {}

CreateAccountView::~CreateAccountView() {
    if (m_bOpen) close();
}

CreateAccountView* CreateAccountView::Show(int mode, const char* account) {
    using namespace createaccountview_detail;
    // The old form is freed first, so it has let go of the keyboard before the new one asks for
    // it.
    CloseCurrent();
    g_currentForm.reset(new CreateAccountView());
    CreateAccountView* form = g_currentForm.get();
    // Set before attaching, because insertText and didDetachWithIME ignore a form that is not
    // open.
    form->m_bOpen = true;
    form->initWorking(mode, account);
    form->setFocus(form->m_bFirstEditable ? AccountFormCheck::kFieldFirst : AccountFormCheck::kFieldPassword);
    cocos2d::CCLog("CreateAccountView: %s", form->m_pTitle);
    if (form->attachWithIME()) {
        SetPlatformKeyboardOpen(true);
    } else {
        // The keyboard's present user keeps it: nothing could be typed here.
        cocos2d::CCLog("CreateAccountView: the keyboard is taken");
        form->close();
    }
    // Not null even when the keyboard was taken, but then already closed, so callers need isOpen()
    // to tell.
    return form;
}

CreateAccountView* CreateAccountView::current() {
    CreateAccountView* form = createaccountview_detail::g_currentForm.get();
    return form && form->m_bOpen ? form : nullptr;
}

void CreateAccountView::CloseCurrent() {
    // Moved out first: closing may run code that asks for the current form.
    std::unique_ptr<CreateAccountView> form(std::move(createaccountview_detail::g_currentForm));
    form.reset();
}

void CreateAccountView::initWorking(int mode, const char* account) {
    const AccountFormCheck::ModeTexts texts = AccountFormCheck::TextsOf(mode);
    m_nMode = mode;
    // The table's texts are string literals, so these plain pointers stay valid as long as the
    // program runs.
    m_pTitle = texts.title;
    m_pButton = texts.button;
    m_bFirstEditable = texts.firstEditable;
    m_strPlaceholders[AccountFormCheck::kFieldFirst] = texts.placeholder;
    // Only mode 3 uses the account argument; a null one counts as an empty name.
    if (mode == AccountFormCheck::kModeChangeRememberedPassword) {
        std::string name = account ? account : "";
        if (name.size() > kMaxFieldBytes) name.resize(kMaxFieldBytes);
        m_strTexts[AccountFormCheck::kFieldFirst] = name;
    }
}

std::string* CreateAccountView::field(Field f) {
    // The null returned for kFieldNone is the callers' test for having a field to work on.
    if (f < AccountFormCheck::kFieldFirst || f > AccountFormCheck::kFieldRepeat) return nullptr;
    return &m_strTexts[f];
}

const std::string& CreateAccountView::text(Field f) const {
    if (f < AccountFormCheck::kFieldFirst || f > AccountFormCheck::kFieldRepeat)
        return createaccountview_detail::kNoText;
    return m_strTexts[f];
}

const std::string& CreateAccountView::placeholder(Field f) const {
    if (f < AccountFormCheck::kFieldFirst || f > AccountFormCheck::kFieldRepeat)
        return createaccountview_detail::kNoText;
    return m_strPlaceholders[f];
}

void CreateAccountView::setText(Field f, const std::string& value) {
    std::string* target = field(f);
    if (!target) return;
    *target = value.size() > kMaxFieldBytes ? value.substr(0, kMaxFieldBytes) : value;
}

void CreateAccountView::setFocus(Field f) {
    // A refused request leaves the focus where it was, whereas a value without a field, such as
    // kFieldNone, clears it.
    if (f == AccountFormCheck::kFieldFirst && !m_bFirstEditable) return;
    m_eFocus = field(f) ? f : AccountFormCheck::kFieldNone;
}

void CreateAccountView::doLogin() {
    if (!m_bOpen) return;
    // Copied because the request below may end in this form being freed while the _App_ function
    // is still reading these strings.
    const std::string a = m_strTexts[AccountFormCheck::kFieldFirst];
    const std::string p = m_strTexts[AccountFormCheck::kFieldPassword];
    const std::string r = m_strTexts[AccountFormCheck::kFieldRepeat];
    const AccountFormCheck::Result result = AccountFormCheck::Submit(m_nMode, a, p, r);
    m_eLastAction = result.action;
    if (result.action == AccountFormCheck::kActionNone) {
        // The form stays open after a refusal. With passwords "abc1" and "abc2" the repeat field
        // is emptied, shows the message as its placeholder and takes the focus, so the next typing
        // corrects it.
        if (std::string* target = field(result.field)) {
            if (result.clearField) target->clear();
            m_strPlaceholders[result.field] = result.message ? result.message : "";
            m_eFocus = result.field;
            cocos2d::CCLog("CreateAccountView: %s", m_strPlaceholders[result.field].c_str());
        }
        return;
    }
    // Closed before the request: the application may open another form.
    close();
    // Works on locals only from here on. In mode 3 just the new password is passed, since a holds
    // the account. Submit does not return the switch and sign-in actions, so default has nothing
    // to do.
    switch (result.action) {
        case AccountFormCheck::kActionBindAccount: _App_BindAccount(a.c_str(), p.c_str()); break;
        case AccountFormCheck::kActionCreateAuth: _App_CreateAuth(a.c_str(), p.c_str()); break;
        case AccountFormCheck::kActionChangePassword: _App_ChangePassword(a.c_str(), p.c_str()); break;
        case AccountFormCheck::kActionChangePasswordOutGame: _App_ChangePasswordOutGame(p.c_str()); break;
        default: break;
    }
}

void CreateAccountView::doExit() {
    if (m_bOpen) close();
}

void CreateAccountView::fieldDidExit(Field f) {
    if (!m_bOpen) return;
    switch (f) {
        case AccountFormCheck::kFieldFirst: setFocus(AccountFormCheck::kFieldPassword); break;
        case AccountFormCheck::kFieldPassword: setFocus(AccountFormCheck::kFieldRepeat); break;
        case AccountFormCheck::kFieldRepeat:
            // Dropped before submitting; a refusal in doLogin then sets it to the field concerned.
            m_eFocus = AccountFormCheck::kFieldNone;
            doLogin();
            break;
        default: break;
    }
}

void CreateAccountView::close() {
    // Cleared before detaching, so that a didDetachWithIME call made from there finds the form
    // closed and does not enter close() again.
    m_bOpen = false;
    m_eFocus = AccountFormCheck::kFieldNone;
    if (detachWithIME()) SetPlatformKeyboardOpen(false);
}

void CreateAccountView::didDetachWithIME() {
    if (m_bOpen) close();
}

void CreateAccountView::insertText(const char* text, int len) {
    if (!m_bOpen || !text || len <= 0) return;
    // Reads at most len bytes and stops earlier at a zero byte, so text need not be terminated.
    const std::string typed(text, ::strnlen(text, static_cast<size_t>(len)));
    size_t start = 0;
    // Each pass handles one line. Receiving abc, Return, pw, Return, pw, Return in one call fills
    // the three fields in turn and submits. Without a focused field the text is dropped.
    for (;;) {
        const size_t lineBreak = typed.find('\n', start);
        if (std::string* target = field(m_eFocus))
            createaccountview_detail::AppendBounded(
                *target, typed.substr(start, lineBreak == std::string::npos ? std::string::npos : lineBreak - start),
                kMaxFieldBytes);
        if (lineBreak == std::string::npos) return;
        // Kept in a local because fieldDidExit moves the focus and, from the repeat field, may
        // free this form. Testing the local first below avoids reading a member in that case;
        // anything typed after that Return is dropped.
        const Field from = m_eFocus;
        fieldDidExit(from);
        // A submit may close the form, and what it calls may replace it.
        if (from == AccountFormCheck::kFieldRepeat || !m_bOpen) return;
        start = lineBreak + 1;
    }
}

void CreateAccountView::deleteBackward() {
    std::string* target = field(m_eFocus);
    if (!m_bOpen || !target || target->empty()) return;
    // Steps back to the character's lead byte: for "a中" (4 bytes) cut goes from 3 to 1, and
    // erasing from there leaves "a".
    size_t cut = target->size() - 1;
    while (cut > 0 && (static_cast<unsigned char>((*target)[cut]) & 0xC0) == 0x80) --cut;
    target->erase(cut);
}

// The pointer leads into the focused field's own string, so it lasts only until that text changes
// or the form is freed.
const char* CreateAccountView::getContentText() {
    const std::string* target = field(m_eFocus);
    return target ? target->c_str() : "";
}

}  // namespace Tessarine

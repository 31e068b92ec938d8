// The account form: the check table (mode x inputs -> field, message,
// clearing, action), the texts of each mode, and the form typed into through
// the engine's keyboard input.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/CapturingAppSupport.h"
#include "cocos2d/CCIMEDispatcher.h"
#include "platform/ChannelBridge.h"
#include "platform/CreateAccountView.h"

namespace createaccountview_test {

using Tessarine::AccountFormCheck;
using Tessarine::CreateAccountView;

// The pair brackets the length limit: a to p is 16 letters and is accepted, a to q is 17 and is
// refused. Both are plain letters, so the 17-letter one can fail on length alone and not on its
// characters.
const std::string k17Chars = "abcdefghijklmnopq";
const std::string k16Chars = "abcdefghijklmnop";

// One row of the check table. The three strings go to Submit in the order first field, password,
// repeat, and what the first field means depends on the mode: an account in 0, 1 and 3, the old
// password in 2. The name becomes the test's suffix, so it must be unique in the table and made of
// characters googletest accepts in a test name.
struct CheckCase {
    const char* name;
    int mode;
    std::string a, p, r;
    AccountFormCheck::Action action;
    AccountFormCheck::Field field;
    const char* message;  // null: none
    // True when the refused field is to be emptied. The rows expect it for bad characters, excess
    // length, an unchanged password and a mismatch, but not when a required field was simply left
    // empty.
    bool clear;
};

// Holds no state, as the checks are called without opening a form; each row of the table runs as
// its own test.
class CreateAccountViewCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CreateAccountViewCheck, GivesFieldMessageAndAction) {
    const CheckCase& c = GetParam();
    const AccountFormCheck::Result r = AccountFormCheck::Submit(c.mode, c.a, c.p, c.r);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.field, c.field);
    // A null message is replaced on both sides, so two nulls match, a null against a text fails,
    // and the failure prints something readable. The texts are compared by content, since equal
    // literals need not share an address.
    EXPECT_STREQ(r.message ? r.message : "(none)", c.message ? c.message : "(none)");
    EXPECT_EQ(r.clearField, c.clear);
}

using A = AccountFormCheck;

// Rows with more than one fault pin the order of the checks: BindMismatch has no account either,
// yet the repeat field is the one reported. The accepted "a1" beside the refused "1a" and "a"
// shows that a name needs a letter first and at least one more character. RememberedSameAsName
// passes where ChangeUnchanged is refused, because in mode 3 the first field is an account and is
// not compared with the new password.
INSTANTIATE_TEST_SUITE_P(
    Cases, CreateAccountViewCheck,
    ::testing::Values(
        // Registering and binding.
        CheckCase{"RegisterA1", 0, "a1", "pw", "pw", A::kActionCreateAuth, A::kFieldNone, nullptr, false},
        CheckCase{"BindA1", 1, "a1", "pw", "pw", A::kActionBindAccount, A::kFieldNone, nullptr, false},
        CheckCase{"Register16", 0, k16Chars, "pw", "pw", A::kActionCreateAuth, A::kFieldNone, nullptr, false},
        CheckCase{"RegisterDigitFirst", 0, "1a", "pw", "pw", A::kActionNone, A::kFieldFirst, "只能输入英文字母和数字", true},
        CheckCase{"RegisterOneLetter", 0, "a", "pw", "pw", A::kActionNone, A::kFieldFirst, "只能输入英文字母和数字", true},
        CheckCase{"RegisterUnderscore", 0, "ab_c", "pw", "pw", A::kActionNone, A::kFieldFirst, "只能输入英文字母和数字",
                  true},
        CheckCase{"RegisterChinese", 0, "\xE4\xB8\xAD\xE6\x96\x87", "pw", "pw", A::kActionNone, A::kFieldFirst,
                  "只能输入英文字母和数字", true},
        CheckCase{"Register17", 0, k17Chars, "pw", "pw", A::kActionNone, A::kFieldFirst, "长度限制在16个字符以内", true},
        CheckCase{"BindNoAccount", 1, "", "pw", "pw", A::kActionNone, A::kFieldFirst, "请务必输入账号", false},
        CheckCase{"RegisterNoPassword", 0, "abc", "", "", A::kActionNone, A::kFieldPassword, "请务必输入密码", false},
        // Password and repeat differ: refused first, in every mode.
        CheckCase{"RegisterMismatch", 0, "1a", "pw", "px", A::kActionNone, A::kFieldRepeat, "两次密码必须一致", true},
        CheckCase{"BindMismatch", 1, "", "pw", "", A::kActionNone, A::kFieldRepeat, "两次密码必须一致", true},
        CheckCase{"ChangeMismatch", 2, "old", "new", "neu", A::kActionNone, A::kFieldRepeat, "两次密码必须一致", true},
        CheckCase{"RememberedMismatch", 3, "acc", "new", "", A::kActionNone, A::kFieldRepeat, "两次密码必须一致", true},
        // Changing the password.
        CheckCase{"ChangeOk", 2, "old", "new", "new", A::kActionChangePassword, A::kFieldNone, nullptr, false},
        CheckCase{"ChangeUnchanged", 2, "same", "same", "same", A::kActionNone, A::kFieldFirst,
                  "密码未改变，请重新输入", true},
        CheckCase{"ChangeNoOld", 2, "", "new", "new", A::kActionNone, A::kFieldFirst, "请输入旧密码", false},
        CheckCase{"ChangeEmptyNew", 2, "old", "", "", A::kActionChangePassword, A::kFieldNone, nullptr, false},
        CheckCase{"RememberedOk", 3, "acc", "new", "new", A::kActionChangePasswordOutGame, A::kFieldNone, nullptr,
                  false},
        CheckCase{"RememberedSameAsName", 3, "acc", "acc", "acc", A::kActionChangePasswordOutGame, A::kFieldNone,
                  nullptr, false},
        CheckCase{"RememberedNoAccount", 3, "", "new", "new", A::kActionNone, A::kFieldFirst, "请输入旧密码", false},
        CheckCase{"UnknownMode", 9, "a1", "pw", "pw", A::kActionNone, A::kFieldNone, nullptr, false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Switching accounts has no repeat field, so just the name and the password are checked. Of the
// two name messages checked here, the one for bad characters is in traditional script while the
// length one is the same text the form uses, so they can't be compared against one shared set.
TEST(CreateAccountViewSwitch, SameChecksTraditionalMessage) {
    EXPECT_EQ(AccountFormCheck::SubmitSwitchAccount("a1", "pw").action, A::kActionLoginAuth);
    const AccountFormCheck::Result refused = AccountFormCheck::SubmitSwitchAccount("1a", "pw");
    EXPECT_EQ(refused.action, A::kActionNone);
    EXPECT_STREQ(refused.message, "只能輸入英文字母和數字");
    EXPECT_STREQ(AccountFormCheck::SubmitSwitchAccount(k17Chars, "pw").message, "长度限制在16个字符以内");
    EXPECT_EQ(AccountFormCheck::SubmitSwitchAccount("a1", "").field, A::kFieldPassword);
}

// The remembered flag excuses an empty password and nothing else: with it set, an empty account
// and "1a" are still refused on the first field.
TEST(CreateAccountViewSignIn, RegisterChecksWhereARememberedPasswordStandsForAnEmptyOne) {
    struct Case {
        std::string a, p;
        bool remembered;
        AccountFormCheck::Action action;
        AccountFormCheck::Field field;
        const char* message;
    };
    const Case cases[] = {
        {"a1", "pw", false, A::kActionSignIn, A::kFieldNone, nullptr},
        {"a1", "", true, A::kActionSignIn, A::kFieldNone, nullptr},
        {"a1", "", false, A::kActionNone, A::kFieldPassword, "请务必输入密码"},
        {"", "", true, A::kActionNone, A::kFieldFirst, "请务必输入账号"},
        {"1a", "", true, A::kActionNone, A::kFieldFirst, "只能输入英文字母和数字"},
        {k17Chars, "pw", false, A::kActionNone, A::kFieldFirst, "长度限制在16个字符以内"},
    };
    for (const Case& c : cases) {
        const AccountFormCheck::Result r = AccountFormCheck::SubmitSignIn(c.a, c.p, c.remembered);
        // The inputs are added to the failure text because all rows run in one test, which would
        // otherwise not tell which row failed.
        EXPECT_EQ(r.action, c.action) << c.a << "/" << c.p << "/" << c.remembered;
        EXPECT_EQ(r.field, c.field) << c.a;
        EXPECT_STREQ(r.message ? r.message : "(none)", c.message ? c.message : "(none)") << c.a;
    }
}

TEST(CreateAccountViewTexts, PerMode) {
    EXPECT_STREQ(AccountFormCheck::TextsOf(0).title, "注册账号");
    EXPECT_STREQ(AccountFormCheck::TextsOf(0).button, "注    册");
    EXPECT_STREQ(AccountFormCheck::TextsOf(1).title, "绑定账号");
    EXPECT_STREQ(AccountFormCheck::TextsOf(1).placeholder, "请输入账号");
    EXPECT_STREQ(AccountFormCheck::TextsOf(2).title, "修改密碼");
    EXPECT_STREQ(AccountFormCheck::TextsOf(2).placeholder, "旧密码");
    EXPECT_STREQ(AccountFormCheck::TextsOf(3).placeholder, "账号");
    EXPECT_STREQ(AccountFormCheck::TextsOf(3).button, "确    定");
    // Mode 3 is filled with a known account, so its first field is locked; in mode 2 the same
    // field takes the old password and has to stay open to typing.
    EXPECT_FALSE(AccountFormCheck::TextsOf(3).firstEditable);
    EXPECT_TRUE(AccountFormCheck::TextsOf(2).firstEditable);
}

// ---- the form ----

class CreateAccountViewForm : public ::testing::Test {
protected:
    // The open form is shared through current(), and some tests end with it still showing, so it
    // is closed here to keep it from taking the next test's typing. Tests that have already closed
    // it pass through here too.
    void TearDown() override { CreateAccountView::CloseCurrent(); }
    // The text goes to whoever holds the engine's keyboard input, not to a named form, so a form
    // must be open first. The length is counted in bytes, and a "\n" acts as Return.
    static void type(const std::string& text) {
        cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
    }
};

// The two flags select the mode: true, true gives 1; false, true gives 3; false, false gives 2.
// The calls follow one another without closing, so each must also take over from the form already
// showing.
TEST_F(CreateAccountViewForm, BridgeOpensTheModeOfItsFlags) {
    Tessarine::ShowChangePasswordDialog(true, true);
    ASSERT_NE(CreateAccountView::current(), nullptr);
    EXPECT_EQ(CreateAccountView::current()->mode(), 1);
    Tessarine::ShowChangePasswordDialog(false, true);
    EXPECT_EQ(CreateAccountView::current()->mode(), 3);
    EXPECT_FALSE(CreateAccountView::current()->isFirstEditable());
    EXPECT_EQ(CreateAccountView::current()->focus(), A::kFieldPassword);
    Tessarine::ShowChangePasswordDialog(false, false);
    EXPECT_EQ(CreateAccountView::current()->mode(), 2);
    EXPECT_EQ(CreateAccountView::current()->focus(), A::kFieldFirst);
}

// The remembered account's form names the application's user id: the account
// form's name, or the publisher's uid, never the token kept as the account.
class CreateAccountViewRemembered : public CreateAccountViewForm, public capturing_app_support::CapturingApp {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start("createaccountview")); }
    // The form goes first, while the application it was opened under is still running.
    void TearDown() override {
        CreateAccountViewForm::TearDown();
        Stop();
    }
};

TEST_F(CreateAccountViewRemembered, TheFormShowsTheUserId) {
    struct Case {
        const char* what;
        std::function<void()> signIn;
        const char* shown;
    };
    // The rows share one application and run in order, so the last one starts signed in and shows
    // that forgetting the account really empties the name. In the publisher row the shown id is
    // the part of the account before the "#".
    const Case cases[] = {
        {"account form", [this] { App()->loginGameServer("player1", "secret1"); }, "player1"},
        {"publisher", [this] { App()->LoginThirdAuth(1, "12345#10.0.0.2", "secret-token", "kz"); }, "12345"},
        {"forgotten", [this] { App()->clearAccountInfo(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.signIn();
        TakeFrames();
        Tessarine::ShowChangePasswordDialog(false, true);
        ASSERT_NE(CreateAccountView::current(), nullptr);
        EXPECT_EQ(CreateAccountView::current()->mode(), 3);
        EXPECT_EQ(CreateAccountView::current()->text(A::kFieldFirst), c.shown);
        CreateAccountView::CloseCurrent();
    }
}

// Return moves from name to password to repeat, and on the repeat field it submits. The first
// round is refused for "1a", which starts with a digit; the second corrects the name and goes
// through.
TEST_F(CreateAccountViewForm, TypingMovesThroughTheFieldsAndSubmits) {
    CreateAccountView* form = CreateAccountView::Show(0, nullptr);
    EXPECT_STREQ(form->title(), "注册账号");
    EXPECT_EQ(form->placeholder(A::kFieldFirst), "请输入账号");
    type("1a");
    type("\n");
    type("pw");
    type("\n");
    type("pw\n");
    // Refused: the name is cleared and carries the message; the form stays.
    ASSERT_EQ(CreateAccountView::current(), form);
    EXPECT_EQ(form->lastAction(), A::kActionNone);
    EXPECT_EQ(form->text(A::kFieldFirst), "");
    EXPECT_EQ(form->placeholder(A::kFieldFirst), "只能输入英文字母和数字");
    EXPECT_EQ(form->focus(), A::kFieldFirst);

    type("ab");
    cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    // The name is now "ab" less its last letter plus "c1", so "ac1". The three Returns then pass
    // password and repeat without typing and submit, which succeeds because the refusal left "pw"
    // in both; had they been emptied, the missing password would be refused.
    type("c1\n\n\n");
    EXPECT_EQ(form->lastAction(), A::kActionCreateAuth);
    EXPECT_EQ(CreateAccountView::current(), nullptr) << "a submitted form closes";
    // The form is read after it has closed, so closing must leave the object and its texts in
    // place.
    EXPECT_EQ(form->text(A::kFieldFirst), "ac1");
}

// The fields are set directly and doLogin is called in place of Return, so this covers the refusal
// without the keyboard path. The message is carried by the placeholder of the emptied repeat
// field.
TEST_F(CreateAccountViewForm, MismatchClearsTheRepeat) {
    CreateAccountView* form = CreateAccountView::Show(2, "");
    form->setText(A::kFieldFirst, "old");
    form->setText(A::kFieldPassword, "new");
    form->setText(A::kFieldRepeat, "neu");
    form->doLogin();
    EXPECT_TRUE(form->isOpen());
    EXPECT_EQ(form->text(A::kFieldRepeat), "");
    EXPECT_EQ(form->placeholder(A::kFieldRepeat), "两次密码必须一致");
    EXPECT_EQ(form->focus(), A::kFieldRepeat);
    form->doExit();
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(CreateAccountView::current(), nullptr);
}

TEST_F(CreateAccountViewForm, RememberedAccountFillsTheFirstField) {
    CreateAccountView* form = CreateAccountView::Show(3, "player1");
    EXPECT_EQ(form->text(A::kFieldFirst), "player1");
    form->setFocus(A::kFieldFirst);
    EXPECT_EQ(form->focus(), A::kFieldPassword) << "the account cannot be edited";
    // Two Returns are enough here, since focus starts on the password and the locked first field
    // is skipped.
    type("new\nnew\n");
    EXPECT_EQ(form->lastAction(), A::kActionChangePasswordOutGame);
}

// Another keyboard user.
class OtherTypist : public cocos2d::CCIMEDelegate {
protected:
    // The engine's base delegate answers false to both questions, so without these overrides
    // attachWithIME would fail and the form would keep the keyboard.
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
};

TEST_F(CreateAccountViewForm, ClosesWhenTheKeyboardGoesElsewhere) {
    CreateAccountView* form = CreateAccountView::Show(1, nullptr);
    type("ab");
    OtherTypist other;
    ASSERT_TRUE(other.attachWithIME());
    EXPECT_FALSE(form->isOpen());
    EXPECT_EQ(CreateAccountView::current(), nullptr);
    // Losing the keyboard closes the form without submitting the half-typed "ab".
    EXPECT_EQ(form->lastAction(), A::kActionNone);
    other.detachWithIME();
}

TEST_F(CreateAccountViewForm, TypingIsBounded) {
    CreateAccountView* form = CreateAccountView::Show(0, nullptr);
    // Parentheses matter: with braces this would be a string of two characters instead of 100.
    // Five chunks offer 500 bytes, so the test holds while the limit is no more than that.
    // Expecting the exact limit means a chunk that crosses it is cut to fit, not dropped whole.
    const std::string chunk(100, 'x');
    for (int i = 0; i < 5; ++i) type(chunk);
    EXPECT_EQ(form->text(A::kFieldFirst).size(), CreateAccountView::kMaxFieldBytes);
}

}  // namespace createaccountview_test

/*
 * Shows the sign-in panel, takes the text typed into its two boxes and answers its completion at
 * most once, with a sign-in result or the cancel text. Show builds the panel from its layout,
 * makes it the current one and prefills it. Typing and taps then change the texts and the focus,
 * and refresh draws that state into the labels. A good submit, cancel and onExit all end in
 * finish, which sets m_bDone, wipes the secrets and calls the completion. As finish can take the
 * panel out of its scene, its callers hold a reference through the call.
 */
#include "platform/SignInView.h"

#include <openssl/crypto.h>

#include <cstring>

#include "app/Language.h"
#include "cocos2d/CCActionInstant.h"
#include "cocos2d/CCActionInterval.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCScene.h"
#include "platform/CreateAccountView.h"
#include "platform/InputView.h"
#include "platform/PublisherService.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"

namespace Tessarine {

namespace signinview_detail {

// Holds no reference. finish and the destructor both clear it, so current() does not hand out a
// destroyed panel.
SignInView* g_current = nullptr;
const std::string kNoText;

const char* const kAccountPlaceholder = "请输入账号";
const char* const kPasswordPlaceholder = "请输入密码";
const char* const kPasswordRemembered = "已记住密码";
const char* const kTokenFailed = "暂时无法登录，请稍后再试";
// One dot per character of the password.
const char* const kDot = "\xE2\x97\x8F";
const char* const kCaret = "|";
const cocos2d::ccColor3B kPlaceholderColor = {150, 140, 130};
// The caret blinks, and shows at once whenever the box or its text changes:
// a blink that began hidden would hide it as long as keys come quickly.
const float kCaretShownSeconds = 0.5f;
const float kCaretHiddenSeconds = 0.5f;
// Between the caret and the text beside it.
const float kCaretMargin = 3.0f;

// Bytes after the first of a UTF-8 character have 10 as their top bits: 0x8F masked with 0xC0 is
// 0x80, while the lead byte 0xE2 gives 0xC0.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Appends as much of text as fits in max bytes, never half a character.
void AppendBounded(std::string& to, const std::string& text, size_t max) {
    // Needed before the unsigned subtraction below, which would wrap if the text were already
    // longer than max.
    if (to.size() >= max) return;
    size_t take = text.size();
    if (take > max - to.size()) {
        // text[take] is the first byte left out; while it is a continuation byte, the cut lies
        // inside a character. With room for 2 bytes and a 3-byte character, take goes from 2 to 0
        // and nothing is added.
        take = max - to.size();
        while (take > 0 && IsContinuation(static_cast<unsigned char>(text[take]))) --take;
    }
    to.append(text, 0, take);
}

// clear() only sets the length, so the characters are overwritten first. Copies made elsewhere
// need a Wipe of their own.
void Wipe(std::string& text) {
    if (!text.empty()) OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

// The width a label would draw text with; 0 when it cannot be measured.
float TextWidth(cocos2d::CCLabelTTF* label, const std::string& text) {
    if (text.empty()) return 0.0f;
    int width = 0;
    int height = 0;
    if (!cocos2d::CCImage::getTextDrawSize(width, height, text.c_str(), 0, label->getFontName(),
                                           static_cast<int>(label->getFontSize())))
        return 0.0f;
    return static_cast<float>(width);
}

}  // namespace signinview_detail

const char* const SignInView::kLayoutPath = "ui/config/ui_config_signin.xml";

SignInView::SignInView()
    : m_bRememberedUsable(false),
      m_eFocus(kFieldNone),
      m_bDone(false),
      m_pBoxes{nullptr, nullptr},
      m_pTexts{nullptr, nullptr},
      m_pCarets{nullptr, nullptr},
      m_pMessage(nullptr),
      m_tTextColor(cocos2d::ccc3(70, 45, 30)) {}

SignInView::~SignInView() {
    if (signinview_detail::g_current == this) signinview_detail::g_current = nullptr;
    signinview_detail::Wipe(m_strTexts[kFieldPassword]);
    signinview_detail::Wipe(m_strRememberedToken);
}

// Null means that no panel came up and the completion was neither kept nor called, so the caller
// has to answer it.
SignInView* SignInView::Show(const Completion& completion) {
    // Cancelled before anything else, so the older login gets its answer even when the new panel
    // cannot be shown.
    if (SignInView* open = current()) open->cancel();
    cocos2d::CCScene* scene = cocos2d::CCDirector::hasSharedDirector()
                                  ? cocos2d::CCDirector::sharedDirector()->getRunningScene()
                                  : nullptr;
    if (!scene) return nullptr;
    SignInView* view = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<SignInView>(kLayoutPath, scene);
    if (!view) return nullptr;
    view->m_Completion = completion;
    signinview_detail::g_current = view;
    // The boxes take the keyboard from any text input left open.
    InputView::CloseCurrent();
    CreateAccountView::CloseCurrent();
    view->prefill();
    // Depends on prefill: with a known account, the password box is the next one to fill.
    view->setFocus(view->m_strTexts[kFieldAccount].empty() ? kFieldAccount : kFieldPassword);
    view->setVisible(true);
    cocos2d::CCLog("SignInView: shown");
    return view;
}

SignInView* SignInView::current() {
    return signinview_detail::g_current;
}

bool SignInView::initAfterCreate() {
    setTouchFlags(kViewTouchFlags);
    // Same order as the Field values, which index the member arrays.
    const int boxTags[2] = {kTagAccountBox, kTagPasswordBox};
    const int textTags[2] = {kTagAccountText, kTagPasswordText};
    for (int i = 0; i < 2; ++i) {
        m_pBoxes[i] = NodeUtil::getDeepChildByTag(this, boxTags[i]);
        m_pTexts[i] = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, textTags[i]));
        if (!m_pBoxes[i] || !m_pTexts[i]) {
            cocos2d::CCLog("SignInView::initAfterCreate faild : cannot find box [%d]", boxTags[i]);
            return false;
        }
        m_pCarets[i] = cocos2d::CCLabelTTF::create(signinview_detail::kCaret, m_pTexts[i]->getFontName(),
                                                   m_pTexts[i]->getFontSize());
        if (!m_pCarets[i]) return false;
        m_pCarets[i]->setAnchorPoint(cocos2d::CCPoint(0.5f, 0.5f));
        m_pCarets[i]->setVisible(false);
        m_pTexts[i]->addChild(m_pCarets[i]);
    }
    // Read before the first refresh, which paints the label in the placeholder colour.
    m_tTextColor = m_pTexts[kFieldAccount]->getColor();
    m_pMessage = dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kTagMessage));
    if (!m_pMessage) {
        cocos2d::CCLog("SignInView::initAfterCreate faild : cannot find message [%d]", kTagMessage);
        return false;
    }
    refresh();
    return true;
}

void SignInView::prefill() {
    m_strTexts[kFieldAccount] = PublisherService::LastAccount();
    m_strRememberedAccount = m_strTexts[kFieldAccount];
    m_strRememberedToken = PublisherService::RememberedToken(m_strRememberedAccount);
    m_bRememberedUsable = !m_strRememberedToken.empty();
    refresh();
}

cocos2d::SEL_MenuHandler SignInView::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnSignIn") == 0) return menu_selector(SignInView::btnSignInCallback);
    if (std::strcmp(name, "btnClose") == 0) return menu_selector(SignInView::btnCloseCallback);
    return nullptr;
}

void SignInView::btnSignInCallback(cocos2d::CCObject*) {
    submit();
}

void SignInView::btnCloseCallback(cocos2d::CCObject*) {
    cancel();
}

void SignInView::keyBackClicked() {
    cancel();
}

unsigned int SignInView::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                              cocos2d::CCTouch* touch) {
    if (event & cocos2d::kCCTouchEventKeys) return CommonLayer::rnOnNativeTouchEvent(point, event, touch);
    const unsigned int taken = event & getTouchFlags();
    if (event != cocos2d::kCCTouchEventClick || m_bDone) return taken;
    // The point is in the panel's coordinates and goes through world space into those of each box,
    // where the box starts at 0, 0.
    const cocos2d::CCPoint world = convertToWorldSpace(point);
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCNode* box = m_pBoxes[i];
        if (!box) continue;
        const cocos2d::CCPoint local = box->convertToNodeSpace(world);
        const cocos2d::CCSize& size = box->getContentSize();
        if (cocos2d::CCRect(0, 0, size.width, size.height).containsPoint(local))
            setFocus(static_cast<Field>(i));
    }
    return taken;
}

// When finish removes the panel, this runs with m_bDone already set, so the completion is not
// called a second time.
void SignInView::onExit() {
    // Taken down with its scene: the sign-in was not finished. The scene
    // removes it; it must not leave its parent here.
    if (!m_bDone) {
        retain();
        finish(PublisherService::kLoginCancel, false);
        // autorelease rather than release: the panel has to outlive CommonLayer::onExit() below
        // even if the completion dropped the other references.
        autorelease();
    }
    CommonLayer::onExit();
}

void SignInView::setFocus(Field f) {
    if (m_bDone || !field(f)) return;
    m_eFocus = f;
    if (attachWithIME()) SetPlatformKeyboardOpen(true);
    refresh();
}

std::string* SignInView::field(Field f) {
    if (f != kFieldAccount && f != kFieldPassword) return nullptr;
    return &m_strTexts[f];
}

const std::string& SignInView::text(Field f) const {
    if (f != kFieldAccount && f != kFieldPassword) return signinview_detail::kNoText;
    return m_strTexts[f];
}

// A typed password or an edited name turns this off, and undoing the edit turns it on again. Once
// a backspace has cleared m_bRememberedUsable, it stays off until another prefill.
bool SignInView::isPasswordRemembered() const {
    return m_bRememberedUsable && m_strTexts[kFieldPassword].empty() &&
           m_strTexts[kFieldAccount] == m_strRememberedAccount;
}

std::string SignInView::shownText(Field f) const {
    if (f != kFieldAccount && f != kFieldPassword) return std::string();
    const cocos2d::CCLabelTTF* label = m_pTexts[f];
    return label ? const_cast<cocos2d::CCLabelTTF*>(label)->getString() : std::string();
}

std::string SignInView::message() const {
    return m_pMessage ? m_pMessage->getString() : std::string();
}

// Rebuilds both labels and carets from the members, so it has to follow each change of text, focus
// or m_bRememberedUsable.
void SignInView::refresh() {
    using namespace signinview_detail;
    for (int i = 0; i < 2; ++i) {
        cocos2d::CCLabelTTF* label = m_pTexts[i];
        if (!label) continue;
        const std::string& typed = m_strTexts[i];
        std::string shown;
        if (i == kFieldPassword) {
            size_t dots = 0;
            // Counts lead bytes: "a" followed by 0xC3 0xA9 gives two dots. kMaxShownDots limits
            // what is shown, not what is kept.
            for (unsigned char c : typed)
                if (!IsContinuation(c) && dots < kMaxShownDots) {
                    shown += kDot;
                    ++dots;
                }
        } else {
            shown = typed;
        }
        const char* placeholder = nullptr;
        if (shown.empty())
            placeholder = i == kFieldAccount
                              ? kAccountPlaceholder
                              : (isPasswordRemembered() ? kPasswordRemembered : kPasswordPlaceholder);
        label->setString(placeholder ? __language_translate_utf8(placeholder) : shown.c_str());
        label->setColor(placeholder ? kPlaceholderColor : m_tTextColor);

        cocos2d::CCLabelTTF* caret = m_pCarets[i];
        if (!caret) continue;
        const bool focused = m_eFocus == i && !m_bDone;
        // Without this, each refresh would add one more endless blink to the caret.
        caret->stopAllActions();
        caret->setVisible(focused);
        if (!focused) continue;
        // After the text; in the margin before the placeholder, which typing replaces.
        const cocos2d::CCSize& size = label->getContentSize();
        // A text measured as 40 wide puts the caret at 43, an empty box at -3.
        const float x = shown.empty() ? -kCaretMargin : TextWidth(label, shown) + kCaretMargin;
        caret->setPosition(cocos2d::CCPoint(x, size.height / 2.0f));
        caret->setColor(m_tTextColor);
        caret->runAction(cocos2d::CCRepeatForever::create(cocos2d::CCSequence::create(
            cocos2d::CCShow::create(), cocos2d::CCDelayTime::create(kCaretShownSeconds), cocos2d::CCHide::create(),
            cocos2d::CCDelayTime::create(kCaretHiddenSeconds), nullptr)));
    }
}

void SignInView::showMessage(const char* text) {
    if (m_pMessage) m_pMessage->setString(text && text[0] ? __language_translate_utf8(text) : " ");
}

// Adds text to the focused box, where a line break acts as the enter key: it moves from the
// account to the password, and from there submits. "ann", a break, "secret" and a break fill two
// empty boxes and sign in if the form check passes. What follows a finished sign-in is dropped.
void SignInView::insertText(const char* text, int len) {
    if (m_bDone || !text || len <= 0) return;
    // Held: signing in closes the panel.
    retain();
    const std::string typed(text, ::strnlen(text, static_cast<size_t>(len)));
    // What was wrong is being mended.
    showMessage(nullptr);
    size_t start = 0;
    while (!m_bDone) {
        const size_t lineBreak = typed.find('\n', start);
        if (std::string* target = field(m_eFocus)) {
            signinview_detail::AppendBounded(
                *target,
                typed.substr(start, lineBreak == std::string::npos ? std::string::npos : lineBreak - start),
                kMaxFieldBytes);
        }
        refresh();
        if (lineBreak == std::string::npos) break;
        start = lineBreak + 1;
        if (m_eFocus == kFieldAccount)
            setFocus(kFieldPassword);
        else
            submit();
    }
    // May be the last reference, so no member may be used after it.
    release();
}

void SignInView::deleteBackward() {
    std::string* target = field(m_eFocus);
    if (m_bDone || !target) return;
    showMessage(nullptr);
    if (target->empty()) {
        // The remembered password goes with a backspace in its empty box.
        if (m_eFocus == kFieldPassword && isPasswordRemembered()) m_bRememberedUsable = false;
        refresh();
        return;
    }
    // Steps back to the lead byte: for "a" and a 3-byte character, cut goes 3, 2, 1 and "a" is
    // left.
    size_t cut = target->size() - 1;
    while (cut > 0 && signinview_detail::IsContinuation(static_cast<unsigned char>((*target)[cut]))) --cut;
    target->erase(cut);
    refresh();
}

// Keeps the password from the input method, which gets an empty text unless the account box has
// the focus.
const char* SignInView::getContentText() {
    return m_eFocus == kFieldAccount ? m_strTexts[kFieldAccount].c_str() : "";
}

void SignInView::submit() {
    if (m_bDone) return;
    const std::string account = m_strTexts[kFieldAccount];
    const bool remembered = isPasswordRemembered();
    const AccountFormCheck::Result checked =
        AccountFormCheck::SubmitSignIn(account, m_strTexts[kFieldPassword], remembered);
    if (checked.action != AccountFormCheck::kActionSignIn) {
        const Field at = checked.field == AccountFormCheck::kFieldPassword ? kFieldPassword : kFieldAccount;
        if (checked.clearField) signinview_detail::Wipe(m_strTexts[at]);
        showMessage(checked.message);
        setFocus(at);
        return;
    }
    std::string token = remembered ? m_strRememberedToken
                                   : PublisherService::SignInToken(account, m_strTexts[kFieldPassword]);
    if (token.empty()) {
        showMessage(signinview_detail::kTokenFailed);
        return;
    }
    // Remembered once the game server accepts it: a wrong password must not
    // replace the token of the right one.
    PublisherService::shared().holdSignIn(account, token);
    std::string result = PublisherService::SignInResult(account, token);
    signinview_detail::Wipe(token);
    retain();
    finish(result, true);
    // result holds the token as well. The completion was given a pointer into it and must copy
    // what it needs before returning.
    signinview_detail::Wipe(result);
    release();
}

void SignInView::cancel() {
    if (m_bDone) return;
    retain();
    finish(PublisherService::kLoginCancel, true);
    release();
}

void SignInView::finish(const std::string& result, bool leave) {
    // Set before the steps below, because removing the panel leads to onExit and the completion
    // may open another panel.
    m_bDone = true;
    if (signinview_detail::g_current == this) signinview_detail::g_current = nullptr;
    m_eFocus = kFieldNone;
    if (detachWithIME()) SetPlatformKeyboardOpen(false);
    signinview_detail::Wipe(m_strTexts[kFieldPassword]);
    signinview_detail::Wipe(m_strRememberedToken);
    // Called from a local copy, with the member emptied first, so the panel has no completion left
    // that could be called again.
    Completion completion = m_Completion;
    m_Completion = Completion();
    // Comes before the completion, so a Show called from there finds this panel out of the scene
    // and no longer current.
    if (leave && getParent()) removeFromParentAndCleanup(true);
    // Names the outcome only, since result can contain the token.
    cocos2d::CCLog("SignInView: %s", result == PublisherService::kLoginCancel ? "cancelled" : "signed in");
    if (completion) completion(result.c_str());
}

}  // namespace Tessarine

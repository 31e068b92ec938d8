/*
 * Edits a text field's content through the keyboard and hands the result back. Show opens an input
 * that retains its field; insertText and deleteBackward change an edit copy and mirror it into the
 * field. A line break leads to doFinish, which closes the input and passes the text on, while
 * giving up restores the original text. One global pointer owns the input, and calls into the
 * field may replace it, so closing is guarded against re-entry and the hand-over comes last.
 */
#include "platform/InputView.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCTextFieldTTF.h"
#include "platform/ChannelBridge.h"
#include "ui/controls/CTextField.h"

namespace Tessarine {

namespace inputview_detail {

std::unique_ptr<InputView> g_currentInput;

}  // namespace inputview_detail

void InstallPlatformInput() {
    CTextField::setShowInputFunc(&ShowInput);
}

void SetPlatformKeyboardOpen(bool open) {
    // Asked first, so that closing an input does not depend on a director or view being there.
    if (!cocos2d::CCDirector::hasSharedDirector()) return;
    if (cocos2d::CCEGLView* view = cocos2d::CCDirector::sharedDirector()->getOpenGLView())
        view->setIMEKeyboardState(open);
}

InputView::InputView() : m_bOpen(false), m_bClosing(false), m_pTarget(nullptr) {}

InputView::~InputView() {
    if (m_bOpen) close(true);
}

InputView* InputView::Show(cocos2d::CCTextFieldTTF* target, const char* text) {
    CloseCurrent();
    inputview_detail::g_currentInput.reset(new InputView());
    InputView* view = inputview_detail::g_currentInput.get();
    view->initInfo(target, text);
    return view;
}

InputView* InputView::current() {
    InputView* view = inputview_detail::g_currentInput.get();
    return view && view->m_bOpen ? view : nullptr;
}

void InputView::CloseCurrent() {
    // Moved out first: giving up touches the field, whose code may ask again.
    std::unique_ptr<InputView> view(std::move(inputview_detail::g_currentInput));
    view.reset();
}

void InputView::initInfo(cocos2d::CCTextFieldTTF* target, const char* text) {
    // Reusing an open input gives up its earlier field, restoring and releasing it before
    // m_pTarget is overwritten.
    if (m_bOpen) close(true);
    // Retained: the field's screen may close while the keyboard is up.
    if (target) target->retain();
    m_pTarget = target;
    // Read before any typing is mirrored into the field, since this is what giving up puts back.
    m_strOriginal = target ? target->getString() : "";
    m_strEdit.clear();
    if (text) m_strEdit.assign(text, ::strnlen(text, kMaxTextBytes));
    // Set before attaching, because close() returns at once for an input that is not open; on
    // failure the field would then stay retained.
    m_bOpen = true;
    if (attachWithIME()) {
        SetPlatformKeyboardOpen(true);
        return;
    }
    // The keyboard's present user keeps it: nothing could be typed here.
    cocos2d::CCLog("InputView: the keyboard is taken");
    close(true);
}

void InputView::doFinish() {
    if (!m_bOpen) return;
    cocos2d::CCTextFieldTTF* target = m_pTarget;
    if (target) {
        if (IsValidUtf8(m_strEdit)) {
            // Copied: the field's delegate may open another input meanwhile.
            const std::string text = m_strEdit;
            // A second reference, as close() drops the input's own and could otherwise free the
            // field before insertText2. After that call only locals are used, since this input may
            // be gone.
            target->retain();
            close(false);
            target->insertText2(text.c_str(), static_cast<int>(text.size()));
            target->release();
            return;
        }
        target->setString(m_strOriginal.c_str());
    }
    close(false);
}

void InputView::close(bool giveUp) {
    // m_bOpen stays true until the keyboard is let go, so m_bClosing is what stops a callback from
    // setString or detachWithIME from entering here again.
    if (!m_bOpen || m_bClosing) return;
    m_bClosing = true;
    if (giveUp && m_pTarget) m_pTarget->setString(m_strOriginal.c_str());
    if (detachWithIME()) SetPlatformKeyboardOpen(false);
    m_bOpen = false;
    if (m_pTarget) {
        cocos2d::CCTextFieldTTF* target = m_pTarget;
        // Cleared before the release, which may free the field.
        m_pTarget = nullptr;
        target->release();
    }
    m_bClosing = false;
}

void InputView::didDetachWithIME() {
    // Another keyboard user took over: this input is given up.
    if (m_bOpen && !m_bClosing) close(true);
}

void InputView::showInTarget() {
    if (m_pTarget) m_pTarget->setString(m_strEdit.c_str());
}

void InputView::insertText(const char* text, int len) {
    if (!m_bOpen || !text || len <= 0) return;
    const std::string typed(text, ::strnlen(text, static_cast<size_t>(len)));
    const size_t lineBreak = typed.find('\n');
    size_t take = lineBreak == std::string::npos ? typed.size() : lineBreak;
    // The min keeps the unsigned subtraction from wrapping. With 4095 bytes held, a two-byte
    // character gets take 1, then 0, and is left out whole.
    if (take > kMaxTextBytes - std::min(kMaxTextBytes, m_strEdit.size())) {
        take = kMaxTextBytes - std::min(kMaxTextBytes, m_strEdit.size());
        // Never half a character.
        while (take > 0 && (static_cast<unsigned char>(typed[take]) & 0xC0) == 0x80) --take;
    }
    if (take > 0) {
        m_strEdit.append(typed, 0, take);
        showInTarget();
    }
    // Must stay the last step, as doFinish may lead to this input being freed. Typing after the
    // line break is dropped.
    if (lineBreak != std::string::npos) doFinish();
}

void InputView::deleteBackward() {
    if (!m_bOpen || m_strEdit.empty()) return;
    // Moves back over continuation bytes to the lead byte, so one press removes one whole
    // character.
    size_t cut = m_strEdit.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(m_strEdit[cut]) & 0xC0) == 0x80) --cut;
    m_strEdit.erase(cut);
    showInTarget();
}

bool InputView::IsValidUtf8(const std::string& text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        // n is the number of continuation bytes the lead byte announces, and cp starts with the
        // lead byte's payload bits.
        size_t n;
        unsigned long cp;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence needs n + 1 bytes, so with 2 bytes left and n = 2 it is cut short; this
        // also keeps the loop inside the text.
        if (static_cast<size_t>(end - p) <= n) return false;
        for (size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const unsigned long kMinOf[4] = {0, 0x80, 0x800, 0x10000};
        // E4 B8 AD builds 0x4, 0x138, then 0x4E2D, which is above 0x800 and passes. C0 80 builds
        // 0, below the 0x80 for two bytes, and is refused.
        if (cp < kMinOf[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

}  // namespace Tessarine

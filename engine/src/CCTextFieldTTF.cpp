/*
 * Keeps the typed text apart from the placeholder and shows one or the other through the label
 * base class. Input arrives as UTF-8 through insertText and deleteBackward, which ask the delegate
 * first and then pass the new text to setString, where the label and the character count are
 * brought in line with it. An empty m_inputText is the sign that the placeholder is showing, and
 * drawing swaps the colour on that same test. Attaching and detaching the input method also opens
 * and closes the view's keyboard.
 */
#include "cocos2d/CCTextFieldTTF.h"

#include <cstring>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"

namespace cocos2d {

namespace cctextfieldttf_detail {
// Grey, as the engine shows placeholders by default.
const ccColor3B kDefaultPlaceHolderColor = {127, 127, 127};

// UTF-8 continuation bytes have 10 as their top two bits: 0xA9 passes (0xA9 & 0xC0 is 0x80), while
// the lead byte 0xC3 gives 0xC0 and does not.
bool isContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The view's keyboard, when a view exists (a field may live without a director).
void setKeyboardState(bool open) {
    if (!CCDirector::hasSharedDirector()) return;
    if (CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView()) view->setIMEKeyboardState(open);
}
}  // namespace cctextfieldttf_detail

CCTextFieldTTF::CCTextFieldTTF()
    : m_pDelegate(nullptr),
      m_nCharCount(0),
      m_ColorSpaceHolder(cctextfieldttf_detail::kDefaultPlaceHolderColor) {}

CCTextFieldTTF::~CCTextFieldTTF() {}

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                         CCTextAlignment alignment, const char* fontName,
                                                         float fontSize) {
    CCTextFieldTTF* field = new CCTextFieldTTF();
    if (field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize)) {
        field->autorelease();
        return field;
    }
    CCReleaseFailedInit(field);
    return nullptr;
}

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                         float fontSize) {
    CCTextFieldTTF* field = new CCTextFieldTTF();
    if (field->initWithPlaceHolder(placeholder, fontName, fontSize)) {
        field->autorelease();
        return field;
    }
    CCReleaseFailedInit(field);
    return nullptr;
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                         CCTextAlignment alignment, const char* fontName, float fontSize) {
    // A null placeholder leaves m_placeHolder as it was. The label starts out with the
    // placeholder, and m_inputText is not touched.
    if (placeholder) m_placeHolder = placeholder;
    return CCLabelTTF::initWithString(m_placeHolder.c_str(), fontName, fontSize, dimensions, alignment);
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
    if (placeholder) m_placeHolder = placeholder;
    return CCLabelTTF::initWithString(m_placeHolder.c_str(), fontName, fontSize);
}

// Counts UTF-8 characters by skipping continuation bytes: "aé" is three bytes and counts as 2.
int CCTextFieldTTF::calcCharCount(const char* text) {
    if (!text) return 0;
    int n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (!cctextfieldttf_detail::isContinuationByte(*p)) ++n;
    return n;
}

// ---- keyboard ----

bool CCTextFieldTTF::attachWithIME() {
    const bool attached = CCIMEDelegate::attachWithIME();
    // The keyboard follows the base class's answer, so a refused attach leaves it as it is.
    if (attached) cctextfieldttf_detail::setKeyboardState(true);
    return attached;
}

bool CCTextFieldTTF::detachWithIME() {
    const bool detached = CCIMEDelegate::detachWithIME();
    if (detached) cctextfieldttf_detail::setKeyboardState(false);
    return detached;
}

bool CCTextFieldTTF::canAttachWithIME() {
    // The delegate's answer is a veto: true from it means the field may not attach. Without a
    // delegate there is nobody to object. canDetachWithIME works the same way.
    return m_pDelegate ? !m_pDelegate->onTextFieldAttachWithIME(this) : true;
}

bool CCTextFieldTTF::canDetachWithIME() {
    return m_pDelegate ? !m_pDelegate->onTextFieldDetachWithIME(this) : true;
}

void CCTextFieldTTF::insertText(const char* text, int len) {
    // Never read past a terminator or the given length.
    const size_t available = (text && len > 0) ? ::strnlen(text, static_cast<size_t>(len)) : 0;
    std::string insert(text ? text : "", available);
    const size_t lineBreak = insert.find('\n');
    // Text behind the first line break is dropped: "ab\ncd" inserts "ab", and the break is then
    // dealt with on its own below.
    if (lineBreak != std::string::npos) insert.erase(lineBreak);

    if (!insert.empty()) {
        // True means the delegate has dealt with the text itself: the field stays unchanged and
        // the call ends here, without handling a line break or sending afterTextFieldInsertText.
        if (m_pDelegate &&
            m_pDelegate->onTextFieldInsertText(this, insert.c_str(), static_cast<int>(insert.size())))
            return;
        std::string combined(m_inputText);
        combined.append(insert);
        setString(combined.c_str());
    }

    if (lineBreak == std::string::npos) {
        // Sent even when the insert was empty, for instance after null text or a length of 0.
        if (m_pDelegate) m_pDelegate->afterTextFieldInsertText();
        return;
    }
    // The delegate may take the line break (a multi-line field); otherwise it ends the editing.
    if (m_pDelegate && m_pDelegate->onTextFieldInsertText(this, "\n", 1)) return;
    detachWithIME();
}

void CCTextFieldTTF::insertText2(const char* text, int length) {
    // Clearing first turns the insert into a replacement. If the delegate then takes the text, the
    // field stays empty and shows its placeholder.
    setString("");
    insertText(text, length);
}

void CCTextFieldTTF::deleteBackward() {
    const size_t size = m_inputText.size();
    if (size == 0) return;
    // Step back over continuation bytes, never before the first byte.
    size_t deleteLen = 1;
    // For "aé" the last byte is a continuation byte, so deleteLen grows to 2 and stops at the lead
    // byte; both bytes go together and no broken character is left behind.
    while (deleteLen < size && cctextfieldttf_detail::isContinuationByte(
                                   static_cast<unsigned char>(m_inputText[size - deleteLen])))
        ++deleteLen;
    // The delegate gets a pointer into m_inputText at the bytes about to go, which holds only
    // until that string changes. True keeps the text as it is.
    if (m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_inputText.c_str() + size - deleteLen,
                                                              static_cast<int>(deleteLen)))
        return;
    if (deleteLen >= size) {
        m_inputText.clear();
        m_nCharCount = 0;
        CCLabelTTF::setString(m_placeHolder.c_str());
        return;
    }
    // The shortened text is a separate string because setString assigns to m_inputText, the source
    // of these bytes.
    const std::string remaining(m_inputText, 0, size - deleteLen);
    setString(remaining.c_str());
}

// ---- text ----

void CCTextFieldTTF::setString(const char* text) {
    m_inputText = text ? text : "";
    // An empty field shows its placeholder.
    CCLabelTTF::setString(m_inputText.empty() ? m_placeHolder.c_str() : m_inputText.c_str());
    // Counted from the typed text, not from what the label shows, so a field showing its
    // placeholder has a count of 0.
    m_nCharCount = calcCharCount(m_inputText.c_str());
}

void CCTextFieldTTF::setPlaceHolder(const char* text) {
    m_placeHolder = text ? text : "";
    // While there is typed text the new placeholder is just stored; it appears once the field
    // becomes empty.
    if (m_inputText.empty()) CCLabelTTF::setString(m_placeHolder.c_str());
}

void CCTextFieldTTF::draw() {
    // A delegate that returns true has taken over the drawing, and nothing more is drawn here.
    if (m_pDelegate && m_pDelegate->onDraw(this)) return;
    if (!m_inputText.empty()) {
        CCLabelTTF::draw();
        return;
    }
    // The placeholder in its own colour, then the text colour back.
    const ccColor3B textColor = getColor();
    setColor(m_ColorSpaceHolder);
    CCLabelTTF::draw();
    // Without this, getColor would report the placeholder's colour from now on, and typed text
    // would be drawn in it.
    setColor(textColor);
}

}  // namespace cocos2d

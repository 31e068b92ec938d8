/*
 * Edits UTF-8 text by whole characters inside a layer that wraps an inner label field. The inner
 * field keeps the stored text, the drawn text and the character count in step; the outer layer is
 * its delegate, which limits the length, swaps the placeholder out and in around editing and
 * reports to a listener of its own. A click hands the current text to an input function shared by
 * all fields. The inner field comes from setTextField or initWithTextFieldData, and before that
 * the text calls do nothing.
 */
#include "ui/controls/CTextField.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "cocos2d/CCActionInterval.h"

namespace Tessarine {

namespace ctextfield_detail {

// One for the whole program; while it is null, a click opens nothing.
CTextField::ShowInputFunc g_showInputFunc = nullptr;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Bytes the lead byte announces; stray continuation bytes and 0xF8..0xFF stand alone.
int announcedLength(unsigned char lead) {
    // The masks keep the fixed top bits of a lead byte: 0xE4 & 0xF0 is 0xE0, so three bytes are
    // announced.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Bytes before the first zero byte, at most `length`.
int boundedLength(const char* text, int length) {
    if (!text || length <= 0) return 0;
    return static_cast<int>(::strnlen(text, static_cast<size_t>(length)));
}

}  // namespace ctextfield_detail

// ---- CTTFTextField ----

CTTFTextField::CTTFTextField() {}

CTTFTextField::~CTTFTextField() {}

// The field has no font or size yet; initWithPlaceHolderAlign must follow.
CTTFTextField* CTTFTextField::create() {
    CTTFTextField* field = new CTTFTextField();
    field->autorelease();
    return field;
}

bool CTTFTextField::initWithPlaceHolderAlign(const char* placeholder, const cocos2d::CCSize& dimensions,
                                             cocos2d::CCTextAlignment alignH,
                                             cocos2d::CCVerticalTextAlignment alignV, const char* fontName,
                                             float fontSize) {
    // A null placeholder keeps the one already stored. Only the label gets the text here:
    // m_inputText stays unchanged until setString.
    if (placeholder) m_placeHolder = placeholder;
    return cocos2d::CCLabelTTF::initWithString(m_placeHolder.c_str(), fontName, fontSize, dimensions, alignH,
                                               alignV);
}

void CTTFTextField::setString(const char* text) {
    // A copy first: text may point into the stored text.
    std::string copy(text ? text : "");
    // The stored text, the label and m_nCharCount must change together, as the length limit and
    // the placeholder logic rely on the count.
    m_inputText.swap(copy);
    cocos2d::CCLabelTTF::setString(m_inputText.c_str());
    m_nCharCount =
        countChars(m_inputText.c_str(), static_cast<int>(std::min<size_t>(m_inputText.size(), INT_MAX)));
}

const char* CTTFTextField::getString() {
    return m_inputText.c_str();
}

void CTTFTextField::deleteBackward() {
    const size_t size = m_inputText.size();
    if (size == 0) return;
    size_t deleteLen = 1;
    // Steps back over continuation bytes to the lead byte: for "a" followed by E4 BD A0, deleteLen
    // grows from 1 to 3 and "a" remains.
    while (deleteLen < size &&
           ctextfield_detail::isContinuation(static_cast<unsigned char>(m_inputText[size - deleteLen])))
        ++deleteLen;
    // The delegate sees the bytes about to go while they are still stored; true from it keeps
    // them.
    if (m_pDelegate && m_pDelegate->onTextFieldDeleteBackward(this, m_inputText.c_str() + size - deleteLen,
                                                              static_cast<int>(deleteLen)))
        return;
    if (deleteLen >= size) {
        setString("");
        return;
    }
    const std::string remaining(m_inputText, 0, size - deleteLen);
    setString(remaining.c_str());
}

// At least 1 for non-empty input, so loops that step by it always advance. A character cut short
// counts only the bytes present: E4 BD at the end of the text gives 2.
int CTTFTextField::charByteLength(const char* text, int available) {
    using namespace ctextfield_detail;
    if (!text || available <= 0) return 0;
    const int wanted = announcedLength(static_cast<unsigned char>(text[0]));
    int length = 1;
    while (length < wanted && length < available && isContinuation(static_cast<unsigned char>(text[length])))
        ++length;
    return length;
}

int CTTFTextField::countChars(const char* text, int length) {
    const int bytes = ctextfield_detail::boundedLength(text, length);
    int count = 0;
    for (int pos = 0; pos < bytes; ++count) pos += charByteLength(text + pos, bytes - pos);
    return count;
}

int CTTFTextField::countChars(const char* text) {
    // With no length given, the text must end in a zero byte.
    return countChars(text, INT_MAX);
}

// ---- CTextField ----

const cocos2d::ccColor3B CTextField::kEditingPlaceholderColor = {200, 200, 200};

void CTextField::setShowInputFunc(ShowInputFunc func) {
    ctextfield_detail::g_showInputFunc = func;
}

CTextField::ShowInputFunc CTextField::getShowInputFunc() {
    return ctextfield_detail::g_showInputFunc;
}

CTextField::CTextField()
    : maxLength(kNoLengthLimit),
      textField(nullptr),
      savedPlaceholderColor(cocos2d::ccc3(127, 127, 127)),
      delegate(nullptr),
      editing(false) {
    // Added to the flags the base class set, not put in their place.
    m_uTouchFlags |= kTouchFlags;
}

CTextField::~CTextField() {
    if (textField) {
        // The inner field may outlive this layer through another reference, so it must not keep a
        // pointer here. A delegate set by someone else is left alone.
        if (textField->getDelegate() == this) textField->setDelegate(nullptr);
        textField->release();
    }
}

CTextField* CTextField::create() {
    CTextField* field = new CTextField();
    if (field->init()) {
        field->autorelease();
        return field;
    }
    cocos2d::CCReleaseFailedInit(field);
    return nullptr;
}

void CTextField::setTextField(CTTFTextField* field) {
    if (field == textField) return;
    // Retained before the old field is let go. The new one is neither added as a child nor given a
    // delegate here; initWithTextFieldData does both.
    if (field) field->retain();
    if (textField) {
        if (textField->getDelegate() == this) textField->setDelegate(nullptr);
        if (textField->getParent() == this) removeChild(textField, true);
        textField->release();
    }
    textField = field;
}

bool CTextField::initWithTextFieldData(const char* placeholder, const cocos2d::CCSize& dimensions,
                                       cocos2d::CCTextAlignment alignH,
                                       cocos2d::CCVerticalTextAlignment alignV, const char* fontName,
                                       float fontSize) {
    if (!textField) setTextField(CTTFTextField::create());
    if (!textField->initWithPlaceHolderAlign(placeholder, dimensions, alignH, alignV, fontName, fontSize))
        return false;
    // A second initialisation reuses the field, which must not be added twice.
    if (!textField->getParent()) addChild(textField);
    textField->setAnchorPoint(cocos2d::CCPoint(0, 0));
    textField->setPosition(cocos2d::CCPoint(0, 0));
    // An idle field really stores its placeholder as text; hasContentExceptHold, attach and detach
    // recognise it by comparing the two.
    textField->setString(textField->getPlaceHolder());
    textField->setDelegate(this);
    return true;
}

const char* CTextField::getString() {
    return textField ? textField->getString() : nullptr;
}

void CTextField::setString(const char* text) {
    if (textField) textField->setString(text);
}

bool CTextField::hasContentExceptHold() {
    if (!textField) return false;
    const char* text = textField->getString();
    // A typed text identical to the placeholder therefore counts as no content.
    return text[0] != '\0' && std::strcmp(text, textField->getPlaceHolder()) != 0;
}

bool CTextField::onTextFieldInsertText(cocos2d::CCTextFieldTTF* sender, const char* text, int length) {
    if (!textField) return false;
    // The engine offers a line break alone; a single-line field leaves it to
    // the engine, which ends the editing.
    if (length == 1 && text && text[0] == '\n') return false;

    const int bytes = ctextfield_detail::boundedLength(text, length);
    // Wider than int, so neither the sum nor a maxLength above INT_MAX can overflow the
    // comparison.
    const int64_t current = textField->getCharCount();
    // False lets the engine insert the whole text itself. With maxLength 5 and 3 characters
    // present, 2 more pass here, while 4 more go on to the loop, which keeps the first 2.
    if (current + CTTFTextField::countChars(text, bytes) <= static_cast<int64_t>(maxLength)) return false;

    // Keep the characters that fit, in order, and stop at the first that doesn't.
    std::string built(textField->getString());
    int64_t count = current;
    for (int pos = 0; pos < bytes && count < static_cast<int64_t>(maxLength); ++count) {
        const int step = CTTFTextField::charByteLength(text + pos, bytes - pos);
        built.append(text + pos, static_cast<size_t>(step));
        pos += step;
    }
    textField->setString(built.c_str());
    if (delegate) delegate->onTextTooLong();
    // True tells the engine that the insertion is done, so it doesn't add the text again.
    return true;
}

bool CTextField::onTextFieldDeleteBackward(cocos2d::CCTextFieldTTF* sender, const char* text, int length) {
    // True stops the deletion, so backspace does nothing in an empty field.
    return !textField || textField->getCharCount() == 0;
}

bool CTextField::onTextFieldAttachWithIME(cocos2d::CCTextFieldTTF* sender) {
    if (!sender) return false;
    // Attached already: the saved colour is the one to restore.
    if (!editing) savedPlaceholderColor = sender->getColorSpaceHolder();
    sender->setColorSpaceHolder(kEditingPlaceholderColor);
    const char* text = sender->getString();
    // Typing has to start from an empty text, not behind the placeholder; detaching puts it back
    // if nothing was entered.
    if (text[0] != '\0' && std::strcmp(text, sender->getPlaceHolder()) == 0) sender->setString("");
    // Attaching twice would otherwise leave two blinks running on the field.
    sender->stopActionByTag(kBlinkActionTag);
    cocos2d::CCAction* blink =
        cocos2d::CCRepeatForever::create(cocos2d::CCBlink::create(kBlinkDuration, kBlinkCount));
    blink->setTag(kBlinkActionTag);
    sender->runAction(blink);
    editing = true;
    // False lets the engine go ahead with attaching.
    return false;
}

bool CTextField::onTextFieldDetachWithIME(cocos2d::CCTextFieldTTF* sender) {
    if (!sender) return false;
    // Without a preceding attach there is no saved colour, only the constructor's default.
    if (editing) sender->setColorSpaceHolder(savedPlaceholderColor);
    if (sender->getCharCount() == 0) sender->setString(sender->getPlaceHolder());
    sender->stopActionByTag(kBlinkActionTag);
    // The blink may have stopped on a hidden phase.
    sender->setVisible(true);
    editing = false;
    // Called last, so the listener finds editing finished and the placeholder back in an empty
    // field; its text should be read through hasContentExceptHold.
    if (delegate) delegate->onTextInput();
    return false;
}

void CTextField::afterTextFieldInsertText() {
    if (delegate) delegate->onInsertCharacter();
}

const unsigned int& CTextField::getMaxLength() {
    return maxLength;
}

void CTextField::setMaxLength(const unsigned int& length) {
    maxLength = length;
}

CTextFieldDelegate* CTextField::getDelegate() {
    return delegate;
}

void CTextField::setDelegate(CTextFieldDelegate* listener) {
    // Not retained: the listener must clear itself here before it goes away.
    delegate = listener;
}

void CTextField::setContentSize(const cocos2d::CCSize& size) {
    cocos2d::CCLayerColor::setContentSize(size);
    // Keeps the text wrapping in the layer's box; without an inner field only the layer is
    // resized.
    if (textField) textField->setDimensions(size);
}

void CTextField::setColor(const cocos2d::ccColor3B& color) {
    // Colours the text only; the layer's own background colour is not touched.
    if (textField) textField->setColor(color);
}

unsigned int CTextField::rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                              cocos2d::CCTouch* touch) {
    const unsigned int answer = event & m_uTouchFlags;
    // The platform's input view; the shell installs it.
    ShowInputFunc show = ctextfield_detail::g_showInputFunc;
    if (!(event & cocos2d::kCCTouchEventClick) || !textField || !show) return answer;
    // The view may hand its text back at once, which replaces the label's text.
    CTTFTextField* field = textField;
    // A field that only shows its placeholder is edited from empty.
    const std::string current(hasContentExceptHold() ? field->getString() : "");
    // The input view may lead to the field being replaced during the call, so it is held until
    // show returns.
    field->retain();
    show(static_cast<cocos2d::CCTextFieldTTF*>(field), current.c_str());
    field->release();
    return answer;
}

bool CTextField::ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {
    // Declines the engine's own touch delivery; clicks arrive through rnOnNativeTouchEvent.
    return false;
}

void CTextField::ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) {}

void CTextField::onEnter() {
    cocos2d::CCLayerColor::onEnter();
}

void CTextField::onExit() {
    cocos2d::CCLayerColor::onExit();
}

}  // namespace Tessarine

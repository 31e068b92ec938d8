#pragma once
// The layout's text input: a layer holding an editable label. It limits the
// number of characters, shows its placeholder as the label's text while
// empty, blinks while the keyboard is attached and tells a screen-side
// delegate about too long texts, finished editing and insertions. A click
// opens the platform's input view, which hands the whole new text back to the
// label's insertText2.
//
// Characters are counted by UTF-8 lead byte: below 0x80 one byte, 110xxxxx
// two, 1110xxxx three, 11110xxx four; a stray continuation byte or a byte
// from 0xF8 up counts alone. A sequence ends early at a byte that does not
// continue it and never runs past the end of the text.

#include "cocos2d/CCIMEDelegate.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCTextFieldTTF.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

// The label inside a CTextField. It takes no touches itself.
class CTTFTextField : public cocos2d::CCTextFieldTTF, public UITagProtocol {
public:
    CTTFTextField();
    ~CTTFTextField() override;

    // Autoreleased and not yet initialised (initWithPlaceHolderAlign does that).
    static CTTFTextField* create();

    // A non-null placeholder replaces the stored one; the label starts showing it.
    bool initWithPlaceHolderAlign(const char* placeholder, const cocos2d::CCSize& dimensions,
                                  cocos2d::CCTextAlignment alignH, cocos2d::CCVerticalTextAlignment alignV,
                                  const char* fontName, float fontSize);

    // Shows exactly the text (empty shows nothing; null is empty) and recounts.
    void setString(const char* text) override;
    const char* getString() override;
    // Offers the last character to the delegate, then removes it.
    void deleteBackward() override;

    // Bytes of the character starting at text, at most `available` (>= 1 when
    // available > 0, else 0).
    static int charByteLength(const char* text, int available);
    // Characters in the first `length` bytes of text (stops at a zero byte).
    static int countChars(const char* text, int length);
    static int countChars(const char* text);
};

// What a screen learns from a CTextField; the field does not own it.
class CTextFieldDelegate {
public:
    virtual ~CTextFieldDelegate() {}

    // An insertion was cut at the field's limit.
    virtual void onTextTooLong() = 0;
    // The keyboard left the field.
    virtual void onTextInput() {}
    // Text was inserted.
    virtual void onInsertCharacter() {}
};

class CTextField : public cocos2d::CCLayerColor,
                   public cocos2d::CCIMEDelegate,
                   public cocos2d::CCTextFieldDelegate,
                   public UITagProtocol {
public:
    // Hit-test and the click events.
    static constexpr unsigned int kTouchFlags = 0x20000E01u;
    // The placeholder colour while editing.
    static const cocos2d::ccColor3B kEditingPlaceholderColor;
    // The blink while editing: 5 blinks in 2 s, repeated, on this tag.
    static constexpr int kBlinkActionTag = 5;
    static constexpr float kBlinkDuration = 2.0f;
    static constexpr unsigned int kBlinkCount = 5;
    // The limit of a field whose layout gives none.
    static constexpr unsigned int kNoLengthLimit = 0xFFFFFFFFu;

    // Opens the platform's input view over the view with `text` in its edit
    // box; the view later passes the edited UTF-8 text to the text field's
    // insertText2. textField is the label as a cocos2d::CCTextFieldTTF*.
    typedef void (*ShowInputFunc)(void* textField, const char* text);
    // Installed by the platform shell (and by tests); null: a click opens nothing.
    static void setShowInputFunc(ShowInputFunc func);
    static ShowInputFunc getShowInputFunc();

    // Not initialised: the layout runs init() and then initWithTextFieldData.
    CTextField();
    ~CTextField() override;

    // Autoreleased and initialised as an empty layer (no label yet).
    static CTextField* create();

    // Inits the label with these arguments (making one when none was set;
    // false when the init fails), adds it with anchor (0, 0) at (0, 0), shows
    // the placeholder as its text and becomes its delegate. True.
    bool initWithTextFieldData(const char* placeholder, const cocos2d::CCSize& dimensions,
                               cocos2d::CCTextAlignment alignH, cocos2d::CCVerticalTextAlignment alignV,
                               const char* fontName, float fontSize);

    // The label, held by the field; the layout sets it before initWithTextFieldData.
    CTTFTextField* getTextField() { return textField; }
    void setTextField(CTTFTextField* field);
    // While the engine keyboard is attached to the label.
    bool isEditing() const { return editing; }

    // The label's text, or null without a label.
    const char* getString();
    void setString(const char* text);
    // A text other than the placeholder.
    bool hasContentExceptHold();

    // ---- the label's delegate ----
    // Cuts an insertion at maxLength characters (keeping what fits) and tells
    // the delegate; true when the field set the text itself.
    bool onTextFieldInsertText(cocos2d::CCTextFieldTTF* sender, const char* text, int length) override;
    // Refuses when the label is empty.
    bool onTextFieldDeleteBackward(cocos2d::CCTextFieldTTF* sender, const char* text, int length) override;
    bool onTextFieldAttachWithIME(cocos2d::CCTextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(cocos2d::CCTextFieldTTF* sender) override;
    void afterTextFieldInsertText() override;

    virtual const unsigned int& getMaxLength();
    virtual void setMaxLength(const unsigned int& length);
    virtual CTextFieldDelegate* getDelegate();
    // Not owned: must outlive the field or be cleared.
    virtual void setDelegate(CTextFieldDelegate* listener);

    // ---- node ----
    // Also the label's dimensions.
    void setContentSize(const cocos2d::CCSize& size) override;
    // The text's colour; the layer keeps its own.
    void setColor(const cocos2d::ccColor3B& color) override;
    // A click opens the input view with the label's text.
    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    bool ccTouchBegan(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void ccTouchEnded(cocos2d::CCTouch* touch, cocos2d::CCEvent* event) override;
    void onEnter() override;
    void onExit() override;

protected:
    unsigned int maxLength;
    CTTFTextField* textField;
    cocos2d::ccColor3B savedPlaceholderColor;
    CTextFieldDelegate* delegate;
    bool editing;
};

}  // namespace Tessarine

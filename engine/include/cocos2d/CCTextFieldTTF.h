#pragma once
// An editable text label: attaches to the keyboard (IME), appends typed
// UTF-8 text, deletes whole characters backwards, and shows a placeholder in
// its own colour while empty. A delegate may veto each step.

#include <string>

#include "cocos2d/CCIMEDelegate.h"
#include "cocos2d/CCLabelTTF.h"

namespace cocos2d {

class CCTextFieldTTF;

class CCTextFieldDelegate {
public:
    virtual ~CCTextFieldDelegate() {}

    // True refuses to attach to the keyboard.
    virtual bool onTextFieldAttachWithIME(CCTextFieldTTF* sender) { return false; }
    // True refuses to let the keyboard go.
    virtual bool onTextFieldDetachWithIME(CCTextFieldTTF* sender) { return false; }
    // True cancels the insertion (the delegate may have set the text itself).
    // A line break arrives alone as "\n", length 1.
    virtual bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int nLen) { return false; }
    // True cancels the deletion of the given last character.
    virtual bool onTextFieldDeleteBackward(CCTextFieldTTF* sender, const char* delText, int nLen) {
        return false;
    }
    // True when the delegate drew the field itself.
    virtual bool onDraw(CCTextFieldTTF* sender) { return false; }
    // After text was appended (an insertion without a line break).
    virtual void afterTextFieldInsertText() {}
};

class CCTextFieldTTF : public CCLabelTTF, public CCIMEDelegate {
public:
    CCTextFieldTTF();
    ~CCTextFieldTTF() override;

    // Autoreleased; null when the label can't be initialised.
    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                    CCTextAlignment alignment, const char* fontName,
                                                    float fontSize);
    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                    float fontSize);
    // A null placeholder keeps the stored one (empty at first). The label
    // shows the placeholder until text is entered.
    bool initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, CCTextAlignment alignment,
                             const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);

    CCTextFieldDelegate* getDelegate() { return m_pDelegate; }
    // Not owned: must outlive the field or be cleared.
    void setDelegate(CCTextFieldDelegate* delegate) { m_pDelegate = delegate; }

    // UTF-8 characters of the entered text.
    int getCharCount() { return m_nCharCount; }
    const ccColor3B& getColorSpaceHolder() { return m_ColorSpaceHolder; }
    // Colour of the placeholder; entered text uses the label's colour.
    void setColorSpaceHolder(const ccColor3B& color) { m_ColorSpaceHolder = color; }

    // Attaching also raises the view's keyboard, detaching lowers it.
    bool attachWithIME() override;
    bool detachWithIME() override;

    // The entered text; an empty one shows the placeholder.
    void setString(const char* text) override;
    const char* getString() override { return m_inputText.c_str(); }

    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() { return m_placeHolder.c_str(); }

    // Clears the text, then inserts text (its first length bytes) as typed.
    void insertText2(const char* text, int length);

    void draw() override;

    // ---- CCIMEDelegate (public for the platform's input view) ----
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // Appends text up to its first line break; the line break itself is
    // offered to the delegate and, when not taken, ends the editing.
    void insertText(const char* text, int len) override;
    // Removes the last whole UTF-8 character.
    void deleteBackward() override;
    const char* getContentText() override { return m_inputText.c_str(); }

    // Characters of a UTF-8 text: bytes that are not continuation bytes.
    static int calcCharCount(const char* text);

protected:
    CCTextFieldDelegate* m_pDelegate;
    int m_nCharCount;
    std::string m_inputText;
    std::string m_placeHolder;
    ccColor3B m_ColorSpaceHolder;
};

}  // namespace cocos2d

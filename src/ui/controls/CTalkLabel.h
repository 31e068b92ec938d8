#pragma once
// A typewriter label: when the owner sets talkNext before setString, the text
// is revealed one character per interval, holding after punctuation, and a
// listener hears when the whole text is shown.

#include <string>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/UIProtocols.h"

namespace Tessarine {

class CTalkLabel : public cocos2d::CCLabelTTF, public UITagProtocol {
public:
    CTalkLabel();
    ~CTalkLabel() override;

    // Autoreleased; null when the label can't be initialised.
    static CTalkLabel* create(const char* text, const char* fontName, float fontSize);

    // Passed on to every child that takes opacity.
    void setOpacity(GLubyte opacity) override;
    // A plain text, or with talkNext set the start of a talk of that text.
    void setString(const char* text) override;

    // Appends one prefix per UTF-8 character of text to words.
    void getTalkWords(const char* text);
    // The per-interval tick of a talk.
    void updateWords(float dt);
    // Ends the talk now: the whole text, then the listener.
    void stopTalk();
    // target is not retained.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncO handler);
    // Whether the last character of word is one of the pause marks.
    bool IsCommas(const std::string& word);

    // Set by the owner right before setString; cleared when the talk starts.
    bool talkNext;
    // Set when a talk ends, cleared when one starts; true before the first.
    bool finished;
    // Seconds held after a pause mark, and between two characters.
    float pause;
    float interval;
    std::vector<std::string> words;
    unsigned int wordIndex;
    int pauseTicks;
    cocos2d::CCObject* listener;
    cocos2d::SEL_CallFuncO listenerHandler;
};

}  // namespace Tessarine

#include "ui/controls/CTalkLabel.h"

#include <climits>

#include "app/Language.h"
#include "base/KdxHelper.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCProtocols.h"
#include "ui/controls/NodeUtil.h"

using namespace cocos2d;

namespace Tessarine {

namespace ctalklabel_detail {

// The layout's background child of a label.
const int kBgImageTag = -3;

// Bytes of the UTF-8 character at text[at], never past length. A stray
// continuation byte or an impossible lead byte counts as one character, and a
// sequence cut short by the end or by a non-continuation byte stops there.
size_t characterLength(const char* text, size_t at, size_t length) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t expected = 1;
    if (lead >= 0xC0 && lead < 0xE0) {
        expected = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        expected = 3;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        expected = 4;
    }
    size_t size = 1;
    while (size < expected && at + size < length &&
           (static_cast<unsigned char>(text[at + size]) & 0xC0) == 0x80)
        ++size;
    return size;
}

// The last character of text, by the same stepping.
std::string lastCharacter(const std::string& text) {
    size_t at = 0;
    size_t last = 0;
    while (at < text.size()) {
        last = at;
        at += characterLength(text.data(), at, text.size());
    }
    return text.substr(last, at - last);
}

// pause / interval whole ticks; 0 for a zero, negative or NaN interval or pause.
int pauseTickCount(float pause, float interval) {
    if (!(interval > 0.0f) || !(pause > 0.0f)) return 0;
    const float ticks = pause / interval;
    if (!(ticks < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(static_cast<unsigned int>(ticks));
}

// Calls through plain values: GCC's sanitizer build mis-evaluates
// `member->*memberPointer` on inherited members.
void callListener(CCObject* target, SEL_CallFuncO handler, CCObject* sender) {
    (target->*handler)(sender);
}

}  // namespace ctalklabel_detail

CTalkLabel::CTalkLabel()
    : talkNext(false),
      finished(true),
      pause(0.5f),
      interval(0.1f),
      wordIndex(0),
      pauseTicks(0),
      listener(nullptr),
      listenerHandler(nullptr) {}

CTalkLabel::~CTalkLabel() {}

CTalkLabel* CTalkLabel::create(const char* text, const char* fontName, float fontSize) {
    CTalkLabel* label = new CTalkLabel();
    if (label->initWithString(text, fontName, fontSize)) {
        label->autorelease();
        return label;
    }
    cocos2d::CCReleaseFailedInit(label);
    return nullptr;
}

void CTalkLabel::setOpacity(GLubyte opacity) {
    CCLabelTTF::setOpacity(opacity);
    CCObject* child = nullptr;
    CCARRAY_FOREACH(getChildren(), child) {
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(child)) rgba->setOpacity(opacity);
    }
}

void CTalkLabel::setString(const char* text) {
    if (!talkNext) {
        CCLabelTTF::setString(text);
        return;
    }
    // The size before the empty text: an empty label has no size of its own.
    const CCSize oldSize = getContentSize();
    CCLabelTTF::setString("");
    // The engine drops an empty label's size to zero; the box stays as it was.
    setContentSize(oldSize);
    pauseTicks = 0;
    words.clear();
    wordIndex = 0;
    finished = false;

    // Wrapped at the label's width; a label that showed nothing has only its dimensions.
    const float wrapWidth = oldSize.width > 0.0f ? oldSize.width : getDimensions().width;
    int width = 0;
    int height = 0;
    if (CCImage::getTextDrawSize(width, height, text, _kdxTruncToInt32(wrapWidth), getFontName(),
                                 _kdxTruncToInt32(getFontSize()))) {
        const CCSize size(wrapWidth, static_cast<float>(height));
        if (!size.equals(oldSize)) {
            setDimensions(size);
            setContentSize(size);
            NodeUtil::updateBgImageSize(this, oldSize, ctalklabel_detail::kBgImageTag);
        }
    }

    getTalkWords(text);
    unschedule(schedule_selector(CTalkLabel::updateWords));
    schedule(schedule_selector(CTalkLabel::updateWords), interval > 0.0f ? interval : 0.0f);
    talkNext = false;
}

void CTalkLabel::getTalkWords(const char* text) {
    if (!text) return;
    const std::string whole(text);
    size_t at = 0;
    while (at < whole.size()) {
        at += ctalklabel_detail::characterLength(whole.data(), at, whole.size());
        words.push_back(whole.substr(0, at));
    }
}

void CTalkLabel::updateWords(float dt) {
    const size_t count = words.size();
    if (count > 0 && wordIndex < count - 1 && !words[wordIndex].empty()) {
        CCLabelTTF::setString(words[wordIndex].c_str());
        if (pauseTicks > 0) {
            --pauseTicks;
            return;
        }
        ++wordIndex;
        if (IsCommas(words[wordIndex])) pauseTicks = ctalklabel_detail::pauseTickCount(pause, interval);
        return;
    }
    stopTalk();
}

void CTalkLabel::stopTalk() {
    unschedule(schedule_selector(CTalkLabel::updateWords));
    finished = true;
    if (!words.empty()) CCLabelTTF::setString(words.back().c_str());
    CCObject* target = listener;
    SEL_CallFuncO handler = listenerHandler;
    if (target && handler) ctalklabel_detail::callListener(target, handler, this);
}

void CTalkLabel::setListener(CCObject* target, SEL_CallFuncO handler) {
    listener = target;
    listenerHandler = handler;
}

bool CTalkLabel::IsCommas(const std::string& word) {
    if (word.empty()) return false;
    const std::string last = ctalklabel_detail::lastCharacter(word);
    const char* translated = __language_translate_utf8("，。？！…");
    if (!translated) return false;
    const std::string marks(translated);
    size_t at = 0;
    while (at < marks.size()) {
        const size_t size = ctalklabel_detail::characterLength(marks.data(), at, marks.size());
        if (marks.compare(at, size, last) == 0) return true;
        at += size;
    }
    return false;
}

}  // namespace Tessarine

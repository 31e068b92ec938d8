// The typewriter label: character stepping (also broken and four-byte UTF-8),
// the pause marks, the ticks of a talk on the stepped clock, skipping to the
// end, restarting from the end listener, the box following the text, opacity.

#include "ui/controls/CTalkLabel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCDirector.h"
#include "cocos2d/CCEGLView.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTime.h"
#include "engine/EngineTestSupport.h"
#include "engine/ImageTestSupport.h"

using Tessarine::CTalkLabel;
using namespace cocos2d;

namespace ctalklabel_test {

// Linked as font/default.ttf in SetUp, so that the label can draw and measure the Chinese texts
// below.
const char* const kCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char* const kComma = "\xEF\xBC\x8C";  // full-width comma
const char* const kStop = "\xE3\x80\x82";   // ideographic full stop
const char* const kGrin = "\xF0\x9F\x98\x80";  // a four-byte character

typedef std::vector<std::string> Texts;

// Counts the end-of-talk calls; can start the next talk from inside the call.
class TalkListener : public CCObject {
public:
    void onTalkEnd(CCObject* sender) {
        ++calls;
        lastSender = sender;
        if (!nextTalk.empty()) {
            CTalkLabel* label = static_cast<CTalkLabel*>(sender);
            std::string text;
            // The swap empties nextTalk before the new talk starts, so the chained talk does not
            // start yet another one when it ends.
            text.swap(nextTalk);
            // Has to come before setString, which takes the flag and clears it. Without it the
            // text would be shown at once as plain text.
            label->talkNext = true;
            label->setString(text.c_str());
        }
    }
    int calls = 0;
    CCObject* lastSender = nullptr;
    std::string nextTalk;
};

class CTalkLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine_test_support::purgeEngine();
        // From here on time moves only through frame(), so the ticks do not depend on how fast the
        // test runs. TearDown switches back to real time for the tests that follow.
        CCClock::useSteppedTime();
        CCImage::purgeFontCached();
        bundle.link("font/default.ttf", kCjkFont);
        director = CCDirector::sharedDirector();
        director->setOpenGLView(CCEGLView::sharedOpenGLView());
        scene = CCScene::create();
        director->runWithScene(scene);
        frame(0.0f);
        label = CTalkLabel::create("", "default.ttf", 20);
        scene->addChild(label);
        label->setListener(&listener, callfuncO_selector(TalkListener::onTalkEnd));
    }
    void TearDown() override {
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
        CCClock::useRealTime();
    }
    void frame(float seconds) {
        // The clock moves first, so the main loop sees exactly this many seconds as the length of
        // its frame.
        CCClock::advance(seconds);
        director->mainLoop();
    }
    void talk(const std::string& text) {
        label->talkNext = true;
        label->setString(text.c_str());
        // The timer's first frame only starts its clock.
        frame(0.0f);
    }
    // One frame longer than the interval fires exactly one tick.
    void tick() { frame(0.15f); }

    image_test_support::TempBundle bundle;
    CCDirector* director = nullptr;
    CCScene* scene = nullptr;
    CTalkLabel* label = nullptr;
    TalkListener listener;
};

// The words of a text are its prefixes, one character longer each time, so a tick can show the
// next one as it is.
TEST_F(CTalkLabelTest, WordsArePrefixesByCharacterAndNeverRunPastTheEnd) {
    struct Case {
        const char* what;
        std::string text;
        Texts words;
    };
    const std::string grin(kGrin);
    // A sequence cut off by the end of the text counts as one character, so "a\xE4\xB8" gives two
    // words. If another character follows too early, the lead byte stands alone: "\xE4" "bc" gives
    // three. The literals are split there because b and c would otherwise be read as more hex
    // digits of the escape.
    const Case cases[] = {
        {"ascii", "AB", {"A", "AB"}},
        {"three-byte", std::string("A") + kComma + "C", {"A", std::string("A") + kComma, std::string("A") + kComma + "C"}},
        {"two-byte", "\xC3\xA9x", {"\xC3\xA9", "\xC3\xA9x"}},
        {"four-byte", "a" + grin + "b", {"a", "a" + grin, "a" + grin + "b"}},
        {"cut three-byte at the end", "a\xE4\xB8", {"a", "a\xE4\xB8"}},
        {"cut four-byte at the end", "a\xF0\x9F", {"a", "a\xF0\x9F"}},
        {"lead byte alone at the end", "a\xE4", {"a", "a\xE4"}},
        {"cut sequence before ascii", "\xE4" "bc", {"\xE4", "\xE4" "b", "\xE4" "bc"}},
        {"stray continuation byte", "\x80" "b", {"\x80", "\x80" "b"}},
        {"impossible lead byte", "\xFF" "b", {"\xFF", "\xFF" "b"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        // getTalkWords appends and does not clear, as the "kept" check below the loop shows.
        label->words.clear();
        label->getTalkWords(c.text.c_str());
        EXPECT_EQ(c.words, label->words) << c.what;
    }
    label->words.assign(1, "kept");
    label->getTalkWords(nullptr);
    label->getTalkWords("x");
    EXPECT_EQ(Texts({"kept", "x"}), label->words);
}

TEST_F(CTalkLabelTest, PauseMarksAreTheFiveFullWidthSigns) {
    struct Case {
        std::string word;
        bool mark;
    };
    // What counts is the last character of the word, the one that has just appeared. A mark
    // further back does not hold the talk again, and a mark with bytes missing is no mark.
    const Case cases[] = {
        {std::string("AB") + kComma, true},
        {kStop, true},
        {"\xEF\xBC\x9F", true},        // full-width question mark
        {"\xEF\xBC\x81", true},        // full-width exclamation mark
        {"\xE2\x80\xA6", true},        // ellipsis
        {std::string(kComma) + "C", false},
        {"A,", false},
        {"A.", false},
        {"", false},
        {"\x8C", false},               // the last byte of the comma on its own
        {"\xBC\x8C", false},
        {std::string("a") + kGrin, false},
        {"a\xEF\xBC", false},          // a comma cut short
    };
    for (const Case& c : cases) EXPECT_EQ(c.mark, label->IsCommas(c.word)) << c.word;
}

TEST_F(CTalkLabelTest, TicksRevealOneCharacterAndHoldAfterAMark) {
    struct Case {
        const char* what;
        std::string text;
        float pause;
        float interval;
        Texts shown;  // the text after each tick; the listener hears the last one
    };
    const std::string abc = std::string("AB") + kComma + "C";
    const std::string ab = std::string("AB") + kComma;
    const std::string grin(kGrin);
    // A mark stays for the tick that shows it plus pause / interval more. With 0.5 and 0.1 that is
    // 1 + 5 = 6 ticks, so the C comes on tick nine; with 0.2 it is 3 ticks, and with no pause just
    // 1. A mark at the very end is not held, as nothing follows it.
    const Case cases[] = {
        {"defaults hold six ticks on the comma", abc, 0.5f, 0.1f, {"A", "AB", ab, ab, ab, ab, ab, ab, abc}},
        {"one character", "A", 0.5f, 0.1f, {"A"}},
        {"mark at the end shows at once", std::string("A") + kStop, 0.5f, 0.1f, {"A", std::string("A") + kStop}},
        {"shorter pause", std::string("A") + kStop + "B", 0.2f, 0.1f,
         {"A", std::string("A") + kStop, std::string("A") + kStop, std::string("A") + kStop,
          std::string("A") + kStop + "B"}},
        {"zero pause", std::string("A") + kStop + "B", 0.0f, 0.1f,
         {"A", std::string("A") + kStop, std::string("A") + kStop + "B"}},
        {"four-byte", "a" + grin + "b", 0.5f, 0.1f, {"a", "a" + grin, "a" + grin + "b"}},
        {"cut sequence", "ab\xE4\xB8", 0.5f, 0.1f, {"a", "ab", "ab\xE4\xB8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listener.calls = 0;
        // Set before talk(), which starts the timer with these values.
        label->pause = c.pause;
        label->interval = c.interval;
        talk(c.text);
        EXPECT_FALSE(label->finished);
        EXPECT_FALSE(label->talkNext);
        // Starting a talk clears the label; the first character waits for the first tick.
        EXPECT_STREQ("", label->getString());
        for (size_t i = 0; i < c.shown.size(); ++i) {
            // Checked before the tick, so the end may be reported on the last tick but not
            // earlier.
            EXPECT_EQ(0, listener.calls) << "before tick " << i;
            tick();
            EXPECT_EQ(c.shown[i], label->getString()) << "tick " << i;
        }
        EXPECT_EQ(1, listener.calls);
        EXPECT_EQ(label, listener.lastSender);
        EXPECT_TRUE(label->finished);
        // Further ticks must neither report the end again nor change the text.
        tick();
        tick();
        EXPECT_EQ(1, listener.calls);
        EXPECT_EQ(c.shown.back(), label->getString());
    }
}

TEST_F(CTalkLabelTest, WithoutTalkNextTheTextIsPlain) {
    label->setString("plain");
    EXPECT_STREQ("plain", label->getString());
    EXPECT_TRUE(label->words.empty());
    EXPECT_TRUE(label->finished);
    tick();
    tick();
    EXPECT_EQ(0, listener.calls);
}

TEST_F(CTalkLabelTest, StopTalkShowsAllAtOnceAndReportsOnce) {
    const std::string text = std::string("AB") + kComma + "CD";
    talk(text);
    tick();
    tick();
    EXPECT_EQ("AB", std::string(label->getString()));
    label->stopTalk();
    EXPECT_EQ(text, label->getString());
    EXPECT_TRUE(label->finished);
    EXPECT_EQ(1, listener.calls);
    // Left alone, the talk would have needed 8 more ticks: six on the comma, then C and D. Twelve
    // are enough to reveal a timer that is still running.
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_EQ(text, label->getString());
    EXPECT_EQ(1, listener.calls);
}

TEST_F(CTalkLabelTest, EmptyTalkEndsWithoutReadingAWord) {
    label->setString("before");
    // Stopping before any talk: nothing to show, the listener still hears it.
    label->stopTalk();
    EXPECT_STREQ("before", label->getString());
    EXPECT_EQ(1, listener.calls);

    talk("");
    EXPECT_TRUE(label->words.empty());
    // Even an empty talk ends on its first tick and not inside setString.
    tick();
    EXPECT_TRUE(label->finished);
    EXPECT_EQ(2, listener.calls);
    EXPECT_STREQ("", label->getString());

    // A tick with no words at all, and one past the last word, stop the talk.
    label->words.clear();
    // Calls the tick directly with an index no running talk would reach. Both calls end the talk
    // and report it, which takes the count from 2 to 4.
    label->wordIndex = 5;
    label->updateWords(0.1f);
    label->words.assign(1, "x");
    label->wordIndex = 3;
    label->updateWords(0.1f);
    // Ending a talk shows its last word, whatever the index was.
    EXPECT_STREQ("x", label->getString());
    EXPECT_EQ(4, listener.calls);
}

TEST_F(CTalkLabelTest, ANewTalkRestartsFromTheFirstCharacter) {
    talk("ABC");
    tick();
    tick();
    EXPECT_STREQ("AB", label->getString());
    // Replaces a talk that is still running. The listener hears nothing about the abandoned one,
    // so the count is 1 once "XY" is done.
    talk("XY");
    EXPECT_EQ(0u, label->wordIndex);
    EXPECT_EQ(Texts({"X", "XY"}), label->words);
    tick();
    EXPECT_STREQ("X", label->getString());
    tick();
    EXPECT_STREQ("XY", label->getString());
    EXPECT_EQ(1, listener.calls);

    // The end listener starts the next talk; its ticks run as usual.
    listener.nextTalk = "PQ";
    talk("M");
    // This tick shows "M", which is also the end, so the listener starts "PQ" from inside it. By
    // the time the tick returns, the label is empty again and not finished.
    tick();
    EXPECT_EQ(2, listener.calls);
    EXPECT_FALSE(label->finished);
    EXPECT_STREQ("", label->getString());
    // The listener started this talk without the talk() helper, so the frame that starts the
    // timer's clock has to be run here.
    frame(0.0f);
    tick();
    EXPECT_STREQ("P", label->getString());
    tick();
    EXPECT_STREQ("PQ", label->getString());
    EXPECT_EQ(3, listener.calls);
    EXPECT_TRUE(label->finished);
}

TEST_F(CTalkLabelTest, BoxFollowsTheWrappedTextAndTheBackgroundKeepsItsMargins) {
    label->setDimensions(CCSize(120, 0));
    label->setString("x");
    const CCSize before = label->getContentSize();
    ASSERT_FLOAT_EQ(120.0f, before.width);
    CCNode* bg = CCNode::create();
    // Leaves a margin of 20 in width and 10 in height, which has to survive the resizing.
    bg->setContentSize(CCSize(before.width + 20, before.height + 10));
    label->addChild(bg, -2, -3);

    // Twelve characters at size 20 do not fit into one line of 120, so the text wraps; the
    // ASSERT_GT below makes sure of it.
    const std::string text = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD"
                             "\xE4\xB8\x83\xE5\x85\xAB\xE4\xB9\x9D\xE5\x8D\x81\xE4\xB8\x80\xE4\xBA\x8C";
    int w = 0;
    int h = 0;
    ASSERT_TRUE(CCImage::getTextDrawSize(w, h, text.c_str(), 120, "default.ttf", 20));
    ASSERT_GT(static_cast<float>(h), before.height);
    talk(text);
    // No tick has run yet: the box takes its final size from the whole text at the start of the
    // talk and does not grow with the characters.
    EXPECT_FLOAT_EQ(120.0f, label->getContentSize().width);
    EXPECT_FLOAT_EQ(static_cast<float>(h), label->getContentSize().height);
    EXPECT_FLOAT_EQ(120.0f, label->getDimensions().width);
    EXPECT_FLOAT_EQ(static_cast<float>(h), label->getDimensions().height);
    EXPECT_FLOAT_EQ(140.0f, bg->getContentSize().width);
    EXPECT_FLOAT_EQ(h + 10.0f, bg->getContentSize().height);

    // The same text again changes nothing; an empty talk keeps the box.
    talk(text);
    EXPECT_FLOAT_EQ(static_cast<float>(h), label->getContentSize().height);
    EXPECT_FLOAT_EQ(h + 10.0f, bg->getContentSize().height);
    talk("");
    EXPECT_FLOAT_EQ(120.0f, label->getContentSize().width);
    EXPECT_FLOAT_EQ(static_cast<float>(h), label->getContentSize().height);
    EXPECT_FLOAT_EQ(h + 10.0f, bg->getContentSize().height);
}

TEST_F(CTalkLabelTest, OpacityReachesChildrenThatTakeIt) {
    CCSprite* sprite = CCSprite::create();
    // A child without opacity must not get in the way of the one that has it.
    CCNode* plain = CCNode::create();
    label->addChild(sprite);
    label->addChild(plain);
    label->setOpacity(90);
    EXPECT_EQ(90, label->getOpacity());
    EXPECT_EQ(90, sprite->getOpacity());
}

}  // namespace ctalklabel_test

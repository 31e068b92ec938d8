// The text input field: character limits with multi-byte text, the
// placeholder shown as text, keyboard attach and detach with the blink, the
// click that opens the input view, and the UTF-8 stepping.

#include "ui/controls/CTextField.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <ostream>
#include <vector>

#include "cocos2d/CCCommon.h"
#include "cocos2d/CCImage.h"
#include "ui/controls/ButtonTestSupport.h"

namespace ctextfield_test {

using button_test_support::ButtonSceneFixture;
using Tessarine::CTextField;
using Tessarine::CTTFTextField;

// UTF-8 pieces: é (2 bytes), 中 文 (3 bytes), 😀 (4 bytes).
const std::string kE = "\xC3\xA9";
const std::string kZh = "\xE4\xB8\xAD";
const std::string kWen = "\xE6\x96\x87";
const std::string kSmile = "\xF0\x9F\x98\x80";

// Counts each callback instead of recording its arguments. It is a fixture member, so every test
// starts from zero and can compare exact totals.
struct Listener : Tessarine::CTextFieldDelegate {
    void onTextTooLong() override { ++tooLong; }
    void onTextInput() override { ++input; }
    void onInsertCharacter() override { ++inserted; }
    int tooLong = 0;
    int input = 0;
    int inserted = 0;
};

// The cases are about text, not drawing: a missing font is expected.
void quietFontLines(const char* line) {
    // The prefix is exactly 15 characters long, so the comparison ignores whatever follows it on
    // the line. Any other engine message still reaches stderr.
    if (std::strncmp(line, "Can't find font", 15) != 0) std::fprintf(stderr, "Cocos2d: %s\n", line);
}

// What the input view was asked to show.
struct ShownInput {
    int calls = 0;
    void* field = nullptr;
    std::string text;
    const char* reply = nullptr;  // handed back at once when set
};
// The show-input hook is a plain function pointer with no context argument, so the recorder finds
// the current test's record through this global. SetUp points it at the fixture's member and
// TearDown clears it before that member is destroyed.
ShownInput* g_shownInput = nullptr;

// Stands in for the platform's input view. It notes the call and, when a reply is set, feeds it
// back before returning, so a test sees the final text as soon as send() returns.
void recordShowInput(void* field, const char* text) {
    if (!g_shownInput) return;
    ++g_shownInput->calls;
    g_shownInput->field = field;
    // A null text is kept apart from an empty one, because a test expects exactly "" when the
    // placeholder is showing.
    g_shownInput->text = text ? text : "(null)";
    if (g_shownInput->reply) {
        // As the platform's view does when the player is done.
        std::string reply(g_shownInput->reply);
        // The void pointer must be cast back to the same class it was converted from. With several
        // base classes a cast to another type could yield a different address, which is why the
        // click test checks the pointer through CCTextFieldTTF too.
        static_cast<cocos2d::CCTextFieldTTF*>(field)->insertText2(reply.c_str(),
                                                                  static_cast<int>(reply.size()));
    }
}

// Builds a 200 x 40 field with the placeholder "name", puts it in the running scene and connects
// the counting listener. The show-input hook is left unset, so a test that needs the view installs
// recordShowInput itself.
class CTextFieldFixture : public ButtonSceneFixture {
protected:
    void SetUp() override {
        ButtonSceneFixture::SetUp();
        // Installed before the field is built, because creating the label is what can log the
        // missing font.
        cocos2d::CCSetLogHandler(quietFontLines);
        field = CTextField::create();
        // A failed ASSERT leaves SetUp at once with label still null, and TearDown runs all the
        // same. That is why TearDown tests label before using it.
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->initWithTextFieldData("name", cocos2d::CCSize(200, 40),
                                                 cocos2d::kCCTextAlignmentLeft,
                                                 cocos2d::kCCVerticalTextAlignmentCenter, "default.ttf", 20));
        label = field->getTextField();
        field->setDelegate(&listener);
        scene->addChild(field);
        g_shownInput = &shown;
    }
    void TearDown() override {
        // The recorder's global and the static hook outlive a single test, so both are reset here.
        // Otherwise a later click would still call this test's recorder.
        g_shownInput = nullptr;
        CTextField::setShowInputFunc(nullptr);
        // Detaching reports to the field and through it to the listener, so it has to happen while
        // the scene and the fixture's members are still alive.
        if (label) label->detachWithIME();
        ButtonSceneFixture::TearDown();
        cocos2d::CCImage::purgeFontCached();
        cocos2d::CCSetLogHandler(nullptr);
    }
    // The length passed on is in bytes, not characters: one 中 is passed as 3.
    void insert(const std::string& text) { label->insertText(text.c_str(), static_cast<int>(text.size())); }
    // Needs a field with a label. Without one getString() returns null, which must not be turned
    // into a std::string, so FieldWithoutLabel calls the getter directly.
    std::string text() { return field->getString(); }

    CTextField* field = nullptr;
    CTTFTextField* label = nullptr;
    Listener listener;
    ShownInput shown;
};

TEST_F(CTextFieldFixture, StartsShowingThePlaceholderAsItsText) {
    EXPECT_EQ(text(), "name");
    // The qualified call bypasses the override and reads what the base label itself holds, proving
    // that the placeholder is real label text and not just an answer of the getter.
    EXPECT_EQ(std::string(label->CCLabelTTF::getString()), "name");
    EXPECT_EQ(label->getCharCount(), 4);
    EXPECT_FALSE(field->hasContentExceptHold());
    EXPECT_EQ(label->getParent(), field);
    EXPECT_EQ(label->getAnchorPoint().x, 0.0f);
    EXPECT_EQ(label->getAnchorPoint().y, 0.0f);
    EXPECT_EQ(label->getPosition().x, 0.0f);
    EXPECT_EQ(label->getPosition().y, 0.0f);
    EXPECT_EQ(label->getDelegate(), field);
    EXPECT_EQ(label->getTouchFlags(), 0u);
    // Masked, so the field may carry further flags. The test demands just these bits, while the
    // label's own flags must be zero.
    EXPECT_EQ(field->getTouchFlags() & 0x20000E01u, 0x20000E01u);
    EXPECT_EQ(field->getMaxLength(), CTextField::kNoLengthLimit);
    EXPECT_FALSE(field->isEditing());
}

// ---- limits ----

struct LimitCase {
    const char* name;
    // Counted in characters, not bytes: with a limit of 4, four Chinese characters fit although
    // they take 12 bytes.
    unsigned int maxLength;
    // Set with setString before the insertion. Each start text already fits its limit, so a cut
    // can come from the inserted text alone.
    std::string start;
    std::string inserted;
    std::string text;
    int chars;
    int tooLong;
    // Stays 0 as soon as part of the insertion is dropped, whether by the limit or by a line
    // break. It is 1 when the whole piece went in.
    int insertedCalls;  // the delegate's onInsertCharacter
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

// KeepsTheFirstThreeOfFour: 3 characters are held and the limit is 6, so "def" fits, "g" is
// dropped and tooLong becomes 1. LineBreakCutThenLimited: the break first shortens "cd\nef" to
// "cd", then the single free place takes "c". A break alone does not count as too long. Some
// literals are split after a byte such as \xE4 because a following "a" or "b" would otherwise be
// read as more hex digits of the escape.
const LimitCase kLimitCases[] = {
    {"FitsExactly", 6, "abc", "def", "abcdef", 6, 0, 1},
    {"KeepsTheFirstThreeOfFour", 6, "abc", "defg", "abcdef", 6, 1, 0},
    {"FullFieldTakesNothing", 6, "abcdef", "g", "abcdef", 6, 1, 0},
    {"FourChineseInFour", 4, "", kZh + kWen + kZh + kWen, kZh + kWen + kZh + kWen, 4, 0, 1},
    {"FifthChineseIsCut", 4, "", kZh + kWen + kZh + kWen + kZh, kZh + kWen + kZh + kWen, 4, 1, 0},
    {"TwoByteCharacters", 3, "", kE + kE + kE + kE, kE + kE + kE, 3, 1, 0},
    {"FourByteCharacterCountsOnce", 2, "", kSmile + kSmile + kSmile, kSmile + kSmile, 2, 1, 0},
    {"MixedWidths", 4, "a", kE + kZh + kSmile + "b", "a" + kE + kZh + kSmile, 4, 1, 0},
    {"TruncatedSequenceAtTheEnd", 3, "", "ab\xE4\xB8", "ab\xE4\xB8", 3, 0, 1},
    {"TruncatedSequenceEndsAtTheNextLead", 2, "",
     "\xE4"
     "ab",
     "\xE4"
     "a",
     2, 1, 0},
    {"TruncatedFourByteSequence", 3, "",
     "\xF0\x9F"
     "ab",
     "\xF0\x9F"
     "ab",
     3, 0, 1},
    {"StrayContinuationBytesCountAlone", 2, "", "\x80\x80\x80", "\x80\x80", 2, 1, 0},
    {"BytesFromF8CountAlone", 2, "", "\xF8\xFF\xFE", "\xF8\xFF", 2, 1, 0},
    {"LineBreakCutsBeforeTheLimit", 4, "ab", "cd\nef", "abcd", 4, 0, 0},
    {"LineBreakCutThenLimited", 3, "ab", "cd\nef", "abc", 3, 1, 0},
    {"LineBreakAloneOnAFullField", 3, "abc", "\n", "abc", 3, 0, 0},
    {"ZeroLimitTakesNothing", 0, "", "a", "", 0, 1, 0},
};

// The fixture already brings in the gtest Test base, so the parameter comes from
// WithParamInterface. TestWithParam would add a second Test base.
class CTextFieldLimitTest : public CTextFieldFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CTextFieldLimitTest, KeepsWhatFitsAndTellsTheDelegate) {
    const LimitCase& c = GetParam();
    field->setMaxLength(c.maxLength);
    // Replaces the placeholder, which is ordinary label text and would otherwise take up four
    // characters of the limit.
    label->setString(c.start.c_str());
    insert(c.inserted);
    EXPECT_EQ(text(), c.text);
    EXPECT_EQ(label->getCharCount(), c.chars);
    EXPECT_EQ(listener.tooLong, c.tooLong);
    EXPECT_EQ(listener.inserted, c.insertedCalls);
}

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, CTextFieldLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

// insertText2 replaces the text where insertText appends. After "abc", the four characters of
// "wxyz" fit a limit of 4 because the old three are gone before the limit is applied. Five
// characters are then cut to "vwxy" and reported once.
TEST_F(CTextFieldFixture, NativeTextIsLimitedAfterClearing) {
    field->setMaxLength(4);
    label->setString("abc");
    label->insertText2("wxyz", 4);
    EXPECT_EQ(text(), "wxyz");
    EXPECT_EQ(listener.tooLong, 0);
    label->insertText2("vwxyz", 5);
    EXPECT_EQ(text(), "vwxy");
    EXPECT_EQ(listener.tooLong, 1);
}

// The limit must hold with nobody to tell. Raising it afterwards shows that the field carries on
// from the cut text: "ab" plus "c" gives "abc".
TEST_F(CTextFieldFixture, WithoutDelegateTheCutIsSilent) {
    field->setDelegate(nullptr);
    field->setMaxLength(2);
    label->setString("");
    insert("abc");
    EXPECT_EQ(text(), "ab");
    field->setMaxLength(10);
    insert("c");
    EXPECT_EQ(text(), "abc");
}

// The field is full, so the break has no room to go in, yet it must still close the keyboard. That
// counts as finished input (input is 1) and not as text that is too long.
TEST_F(CTextFieldFixture, LineBreakOnAFullFieldEndsTheEditing) {
    field->setMaxLength(3);
    ASSERT_TRUE(label->attachWithIME());
    insert("abc");
    EXPECT_TRUE(field->isEditing());
    insert("\n");
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(listener.tooLong, 0);
    EXPECT_EQ(listener.input, 1);
}

// ---- deleting ----

TEST_F(CTextFieldFixture, DeletingWholeCharactersDownToAnEmptyLabel) {
    // The text is 1 + 3 + 4 = 8 bytes. The three deletions must remove 4, 3 and 1 bytes, since
    // removing single bytes would leave broken sequences behind.
    label->setString(("a" + kZh + kSmile).c_str());
    label->deleteBackward();
    EXPECT_EQ(text(), "a" + kZh);
    label->deleteBackward();
    EXPECT_EQ(text(), "a");
    label->deleteBackward();
    EXPECT_EQ(text(), "");  // not the placeholder
    EXPECT_EQ(std::string(label->CCLabelTTF::getString()), "");
    EXPECT_EQ(label->getCharCount(), 0);
    label->deleteBackward();
    EXPECT_EQ(text(), "");

    // Continuation bytes alone go as one piece, never before the first byte.
    label->setString("\x80\x80");
    // Deleting walks back over continuation bytes looking for a lead byte. Here there is none, so
    // it stops at the start and takes both, although countChars counts such bytes one by one.
    label->deleteBackward();
    EXPECT_EQ(text(), "");
}

// Returning true from this delegate method refuses the deletion and false lets the label go ahead.
TEST_F(CTextFieldFixture, DeletionIsRefusedOnlyForAnEmptyLabel) {
    label->setString("");
    EXPECT_TRUE(field->onTextFieldDeleteBackward(label, "", 0));
    label->setString("x");
    EXPECT_FALSE(field->onTextFieldDeleteBackward(label, "x", 1));
}

// ---- placeholder and content ----

TEST_F(CTextFieldFixture, ContentExceptThePlaceholder) {
    struct Case {
        const char* text;
        bool content;
    };
    // The comparison covers the whole text: "nam" and "names" are content although they share
    // letters with the placeholder. A typed text equal to "name" counts as no content.
    const Case cases[] = {{"name", false}, {"", false}, {"x", true}, {"names", true}, {"nam", true}};
    for (const Case& c : cases) {
        field->setString(c.text);
        EXPECT_EQ(field->hasContentExceptHold(), c.content) << c.text;
    }
}

TEST_F(CTextFieldFixture, SizeAndColourGoToTheLabel) {
    // Read through the base class, because setColor on the field goes to the label. The layer's
    // own colour must be the same afterwards.
    const cocos2d::ccColor3B layerColour = field->CCLayerColor::getColor();
    field->setColor(cocos2d::ccc3(1, 2, 3));
    EXPECT_EQ(label->getColor().r, 1);
    EXPECT_EQ(label->getColor().b, 3);
    EXPECT_EQ(field->CCLayerColor::getColor().r, layerColour.r);
    field->setContentSize(cocos2d::CCSize(300, 50));
    EXPECT_EQ(label->getDimensions().width, 300.0f);
    EXPECT_EQ(label->getDimensions().height, 50.0f);
    EXPECT_EQ(field->getContentSize().width, 300.0f);
}

// create() without initWithTextFieldData leaves the field with no label. Each call must cope with
// that, and the click is still answered with 1 but opens no view. The last three calls have no
// expectation, since getting through them without a crash is the test.
TEST_F(CTextFieldFixture, FieldWithoutLabel) {
    CTextField* bare = CTextField::create();
    ASSERT_NE(bare, nullptr);
    CTextField::setShowInputFunc(recordShowInput);
    EXPECT_EQ(bare->getString(), nullptr);
    EXPECT_FALSE(bare->hasContentExceptHold());
    EXPECT_FALSE(bare->onTextFieldInsertText(label, "abc", 3));
    EXPECT_TRUE(bare->onTextFieldDeleteBackward(label, "a", 1));
    EXPECT_EQ(send(bare, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_EQ(shown.calls, 0);
    bare->setString("x");
    bare->setColor(cocos2d::ccc3(1, 2, 3));
    bare->setContentSize(cocos2d::CCSize(10, 10));
}

// ---- keyboard ----

TEST_F(CTextFieldFixture, AttachGreysThePlaceholderClearsItAndBlinks) {
    // A colour unlike the grey of 200 that attaching sets, so the check after detaching proves
    // that the earlier colour was saved and put back.
    label->setColorSpaceHolder(cocos2d::ccc3(9, 8, 7));
    ASSERT_TRUE(label->attachWithIME());
    EXPECT_TRUE(field->isEditing());
    EXPECT_EQ(label->getColorSpaceHolder().r, 200);
    EXPECT_EQ(label->getColorSpaceHolder().g, 200);
    EXPECT_EQ(label->getColorSpaceHolder().b, 200);
    EXPECT_EQ(text(), "");
    ASSERT_NE(label->getActionByTag(CTextField::kBlinkActionTag), nullptr);

    // Five blinks in 2 s, repeated: hidden and shown again within 0.4 s, still blinking after 2 s.
    bool hidden = false;
    bool shownAgain = false;
    // The first step of an interval action sets its elapsed time to zero, so this frame starts the
    // blink without using up any of its time.
    frame(0);
    for (int i = 0; i < 60; ++i) {
        frame(0.05f);
        if (!label->isVisible()) hidden = true;
        // One blink lasts 2 s / 5 = 0.4 s, which is the first 8 frames of 0.05 s. All 60 frames
        // cover 3 s, so the run goes past the first round and shows that the action repeats.
        if (hidden && label->isVisible() && i < 8) shownAgain = true;
    }
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(shownAgain);
    EXPECT_NE(label->getActionByTag(CTextField::kBlinkActionTag), nullptr);

    insert("hi");
    EXPECT_EQ(listener.inserted, 1);
    ASSERT_TRUE(label->detachWithIME());
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(label->getColorSpaceHolder().r, 9);
    EXPECT_EQ(label->getColorSpaceHolder().b, 7);
    EXPECT_EQ(label->getActionByTag(CTextField::kBlinkActionTag), nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(text(), "hi");
    EXPECT_TRUE(field->hasContentExceptHold());
    EXPECT_EQ(listener.input, 1);
}

// Emptying the field while the keyboard is attached leaves it empty. The placeholder comes back on
// detaching, and onTextInput is reported even though nothing was entered.
TEST_F(CTextFieldFixture, DetachFromAnEmptyFieldShowsThePlaceholderAgain) {
    ASSERT_TRUE(label->attachWithIME());
    insert("a");
    label->deleteBackward();
    EXPECT_EQ(text(), "");
    ASSERT_TRUE(label->detachWithIME());
    EXPECT_EQ(text(), "name");
    EXPECT_FALSE(field->hasContentExceptHold());
    EXPECT_EQ(listener.input, 1);
}

// Attaching clears the text when it is the placeholder. Anything else has to survive both
// attaching and detaching.
TEST_F(CTextFieldFixture, AttachKeepsATypedText) {
    field->setString("typed");
    ASSERT_TRUE(label->attachWithIME());
    EXPECT_EQ(text(), "typed");
    // Hidden by the blink when the keyboard goes: shown again.
    label->setVisible(false);
    ASSERT_TRUE(label->detachWithIME());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(text(), "typed");
}

// The keyboard belongs to the inner label. isEditing() on the field reports the label's state, so
// a refused attach must leave it false.
TEST_F(CTextFieldFixture, FieldItselfNeverTakesTheKeyboard) {
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_FALSE(field->isEditing());
}

// ---- the platform's input view ----

TEST_F(CTextFieldFixture, ClickOpensTheInputViewWithTheLabelText) {
    EXPECT_EQ(send(field, cocos2d::kCCTouchEventClick), 1u);  // no view installed: nothing
    EXPECT_EQ(shown.calls, 0);

    CTextField::setShowInputFunc(recordShowInput);
    EXPECT_EQ(CTextField::getShowInputFunc(), &recordShowInput);
    field->setString("abc");
    EXPECT_EQ(send(field, cocos2d::kCCTouchEventPress), 0x200u);
    EXPECT_EQ(shown.calls, 0);
    EXPECT_EQ(send(field, cocos2d::kCCTouchEventClick), 1u);
    EXPECT_EQ(shown.calls, 1);
    // Converted through CCTextFieldTTF first, to match the type recordShowInput casts back to.
    EXPECT_EQ(shown.field, static_cast<void*>(static_cast<cocos2d::CCTextFieldTTF*>(label)));
    EXPECT_EQ(shown.text, "abc");
    EXPECT_EQ(send(field, cocos2d::kCCTouchEventDragEnd), 0u);
    EXPECT_EQ(shown.calls, 1);
}

TEST_F(CTextFieldFixture, TextFromTheInputViewObeysTheLimit) {
    CTextField::setShowInputFunc(recordShowInput);
    field->setMaxLength(3);
    // Four characters, a break and more text. The break drops "ignored", then the limit of 3 drops
    // the fourth character, which makes a single tooLong report.
    std::string reply = kZh + kWen + kZh + kWen + "\nignored";
    shown.reply = reply.c_str();
    send(field, cocos2d::kCCTouchEventClick);
    // The placeholder is not handed over as text to edit.
    EXPECT_EQ(shown.text, "");
    EXPECT_EQ(text(), kZh + kWen + kZh);
    EXPECT_EQ(listener.tooLong, 1);
}

// ---- UTF-8 stepping ----

struct StepCase {
    const char* name;
    std::string text;
    int length;  // bytes offered; -1: all
    int firstCharBytes;
    int chars;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

// TruncatedByTheLength: the lead byte announces 4 bytes but 2 are offered, so the step is 2 and
// the count 1. LeadFollowedByAscii: "a" is no continuation byte, so the lead stands alone and the
// count is 2. ZeroByteStopsCounting gives the string its size of 5, because a plain literal would
// end at the zero byte.
const StepCase kStepCases[] = {
    {"Empty", "", -1, 0, 0},
    {"Ascii", "abc", -1, 1, 3},
    {"TwoByte", kE + "x", -1, 2, 2},
    {"ThreeByte", kZh + kWen, -1, 3, 2},
    {"FourByte", kSmile + kSmile, -1, 4, 2},
    {"TruncatedAtTheEnd", "\xF0\x9F\x98", -1, 3, 1},
    {"TruncatedByTheLength", kSmile, 2, 2, 1},
    {"LeadFollowedByAscii",
     "\xE4"
     "a",
     -1, 1, 2},
    {"StrayContinuation", "\x80\xBF", -1, 1, 2},
    {"InvalidLeads", "\xF8\xFC\xFE\xFF", -1, 1, 4},
    {"LengthStopsEarly", "abcdef", 2, 1, 2},
    {"ZeroByteStopsCounting", std::string("ab\0cd", 5), 5, 1, 2},
};

class CTextFieldStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(CTextFieldStepTest, NeverPassesTheEnd) {
    const StepCase& c = GetParam();
    const int length = c.length < 0 ? static_cast<int>(c.text.size()) : c.length;
    // A copy of exactly `length` bytes, so a read past it shows under the sanitizer.
    std::vector<char> bytes(c.text.begin(), c.text.begin() + length);
    // data() of an empty vector may be null. Using "" makes the Empty case test a zero length,
    // while null pointers are covered by CTextFieldStepEdges.
    const char* data = bytes.empty() ? "" : bytes.data();
    EXPECT_EQ(CTTFTextField::charByteLength(data, length), c.firstCharBytes);
    EXPECT_EQ(CTTFTextField::countChars(data, length), c.chars);
}

INSTANTIATE_TEST_SUITE_P(Texts, CTextFieldStepTest, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

// An explicit negative length counts nothing; it does not mean "measure the string". Leaving the
// length out does, so 中 followed by "a" gives 2.
TEST(CTextFieldStepEdges, NullAndNegativeLengths) {
    EXPECT_EQ(CTTFTextField::charByteLength(nullptr, 4), 0);
    EXPECT_EQ(CTTFTextField::charByteLength("a", 0), 0);
    EXPECT_EQ(CTTFTextField::countChars(nullptr), 0);
    EXPECT_EQ(CTTFTextField::countChars("abc", -1), 0);
    EXPECT_EQ(CTTFTextField::countChars((kZh + "a").c_str()), 2);
}

}  // namespace ctextfield_test

// The editable text label: UTF-8 insertion and deletion, the delegate's
// vetoes, line breaks ending the editing, whole-text replacement, the
// placeholder, and the placeholder colour on screen.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ImageTestSupport.h"
#include "RenderTestSupport.h"
#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCIMEDispatcher.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTextFieldTTF.h"

using namespace cocos2d;

namespace cctextfieldttf_test {

// Delegate calls in the order they came. Comparing a whole Log checks the order and also that no
// extra call was made.
typedef std::vector<std::string> Log;

// Used by the on-screen test alone; the other tests run without a font.
const char* const kTextFieldCjkFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// UTF-8 pieces: 中 文 (3 bytes each), 😀 (4 bytes).
const std::string kZh = "\xE4\xB8\xAD";
const std::string kWen = "\xE6\x96\x87";
const std::string kSmile = "\xF0\x9F\x98\x80";

// Records every call; refuses what it is told to.
struct RecordingDelegate : CCTextFieldDelegate {
    // Returning true is a veto, not a success: with refuseAttach set, attachWithIME() returns
    // false. The call is logged before the answer, so refused attempts show up as well.
    bool onTextFieldAttachWithIME(CCTextFieldTTF*) override {
        log.push_back("attach");
        return refuseAttach;
    }
    bool onTextFieldDetachWithIME(CCTextFieldTTF*) override {
        log.push_back("detach");
        return refuseDetach;
    }
    // The piece is read by len, not up to a terminator: for the input "ok\n" the first call covers
    // just "ok", although more bytes follow it in the input.
    bool onTextFieldInsertText(CCTextFieldTTF* sender, const char* text, int len) override {
        const std::string piece(text, static_cast<size_t>(len));
        log.push_back("insert " + piece);
        // Decided before the limit, so a line break is never weighed against it. True means the
        // delegate has dealt with the break and editing goes on; false lets the field give up the
        // keyboard.
        if (piece == "\n") return takeLineBreak;
        // The field still holds the old text here, so the new piece has to be added to the count.
        // With limit 3 and two characters present, "ab" makes 4 and is refused whole, while "a"
        // makes 3 and passes.
        return limit >= 0 && sender->getCharCount() + CCTextFieldTTF::calcCharCount(piece.c_str()) > limit;
    }
    bool onTextFieldDeleteBackward(CCTextFieldTTF*, const char* text, int len) override {
        log.push_back("delete " + std::string(text, static_cast<size_t>(len)));
        return refuseDelete;
    }
    // True keeps the field from drawing either its text or its placeholder.
    bool onDraw(CCTextFieldTTF*) override { return drawsItself; }
    void afterTextFieldInsertText() override { log.push_back("after"); }

    Log log;
    int limit = -1;  // characters; < 0: no limit
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseDelete = false;
    bool takeLineBreak = false;
    bool drawsItself = false;
};

// Fonts are missing on purpose: apart from the on-screen test these cases are
// about the text itself, bad UTF-8 included, not about drawing it.
void quietMissingFont(const char* line) {
    // Compares the 15 characters of the prefix only, so whatever follows it in the message does
    // not matter. Every other engine message still reaches stderr.
    if (std::strncmp(line, "Can't find font", 15) != 0) std::fprintf(stderr, "Cocos2d: %s\n", line);
}

class CCTextFieldFixture : public ::testing::Test {
protected:
    // The font cache is emptied first so that a font loaded by an earlier test cannot serve this
    // one. The log handler goes in before the field is created, so messages raised by its creation
    // are filtered too.
    void SetUp() override {
        engine_test_support::useSteppedClock();
        CCImage::purgeFontCached();
        CCSetLogHandler(quietMissingFont);
        field = CCTextFieldTTF::textFieldWithPlaceHolder("name", "default", 20);
        ASSERT_NE(field, nullptr);
        // The factory returns an autoreleased object. This reference keeps it alive until TearDown
        // releases it.
        field->retain();
    }
    // GoogleTest runs this even when an ASSERT in SetUp has failed, hence the null check on field.
    void TearDown() override {
        if (field) {
            // The delegate goes first: a test may end with refuseDetach still set, and that veto
            // would keep the field attached to the keyboard when it is released.
            field->setDelegate(nullptr);
            field->detachWithIME();
            field->release();
        }
        // Frees the autoreleased objects a test left behind before the engine itself is purged.
        CCPoolManager::sharedPoolManager()->pop();
        engine_test_support::purgeEngine();
        CCImage::purgeFontCached();
        CCSetLogHandler(nullptr);
        engine_test_support::restoreClock();
    }
    // What the label draws (the text, or the placeholder when empty).
    std::string shown() { return field->CCLabelTTF::getString(); }
    // The length is in bytes, not characters: 中文 is passed as 6.
    void insert(const std::string& text) { field->insertText(text.c_str(), static_cast<int>(text.size())); }

    image_test_support::TempBundle bundle;
    CCTextFieldTTF* field = nullptr;
    // Not connected by SetUp. A test that wants it calls setDelegate(), so the others run with no
    // delegate at all.
    RecordingDelegate delegate;
};

// ---- insertion ----

struct InsertCase {
    // Becomes part of the test's name, so it must be unique in its table and use only ASCII
    // letters, digits or underscores.
    const char* name;
    std::vector<std::string> inserts;
    std::string text;
    // Characters, not bytes: 😀x is 5 bytes but counts as 2.
    int chars;
};

// The pieces must be defined above this table, since objects in one file are initialised in order
// of definition. Joining them with + also keeps a following letter such as "b" from being read as
// another digit of a hex escape.
const InsertCase kInsertCases[] = {
    {"Ascii", {"ab", "c"}, "abc", 3},
    {"Chinese", {kZh + kWen}, kZh + kWen, 2},
    {"MixedPieces", {"a" + kZh, "b" + kWen}, "a" + kZh + "b" + kWen, 4},
    {"FourByteCharacter", {kSmile + "x"}, kSmile + "x", 2},
    {"CutAtTheFirstLineBreak", {"ab\ncd\nef"}, "ab", 2},
    {"LineBreakAloneAddsNothing", {kZh, "\n"}, kZh, 1},
    {"EmptyInsertAddsNothing", {""}, "", 0},
};

class CCTextFieldInsertTest : public CCTextFieldFixture, public ::testing::WithParamInterface<InsertCase> {};

// The typed text is read through both getters, and then what the label draws. The two differ when
// nothing was typed: the text is empty while the label shows "name", the placeholder given in
// SetUp.
TEST_P(CCTextFieldInsertTest, AppendsAndCountsCharacters) {
    const InsertCase& c = GetParam();
    for (const std::string& piece : c.inserts) insert(piece);
    EXPECT_EQ(std::string(field->getString()), c.text);
    EXPECT_EQ(std::string(field->getContentText()), c.text);
    EXPECT_EQ(field->getCharCount(), c.chars);
    EXPECT_EQ(shown(), c.text.empty() ? std::string("name") : c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, CCTextFieldInsertTest, ::testing::ValuesIn(kInsertCases),
                         [](const ::testing::TestParamInfo<InsertCase>& info) { return info.param.name; });

// ---- deletion ----

struct DeleteCase {
    const char* name;
    std::string start;
    // May exceed the number of characters. "ab" with 4 deletions offers b and a; the last two find
    // the field empty and never reach the delegate.
    int deletes;
    std::string text;
    int chars;
    Log offered;  // what the delegate was asked to delete
};

// A deletion steps back over continuation bytes to the byte that starts the character. In
// "a\xE4\xB8" it passes B8 and stops at E4, removing two bytes and leaving "a". Three stray 80
// bytes have no start byte, so it stops at the beginning of the text and takes all three.
const DeleteCase kDeleteCases[] = {
    {"LastChineseCharacter", kZh + kWen, 1, kZh, 1, {"delete " + kWen}},
    {"AsciiAfterChinese", kZh + "a", 1, kZh, 1, {"delete a"}},
    {"ChineseAfterAscii", "a" + kZh, 1, "a", 1, {"delete " + kZh}},
    {"FourByteCharacter", "a" + kSmile, 1, "a", 1, {"delete " + kSmile}},
    {"OnlyCharacterLeavesThePlaceholder", kWen, 1, "", 0, {"delete " + kWen}},
    {"EmptyFieldDeletesNothing", "ab", 4, "", 0, {"delete b", "delete a"}},
    // Bad UTF-8: never stepping before the first byte.
    {"StrayContinuationBytesGoTogether", "\x80\x80\x80", 1, "", 0, {"delete \x80\x80\x80"}},
    {"TruncatedCharacterGoesWhole", "a\xE4\xB8", 1, "a", 1, {"delete \xE4\xB8"}},
};

class CCTextFieldDeleteTest : public CCTextFieldFixture, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(CCTextFieldDeleteTest, RemovesWholeCharacters) {
    const DeleteCase& c = GetParam();
    field->setString(c.start.c_str());
    // Connected only after the starting text is in place, so the log can hold nothing but what the
    // deletions caused.
    field->setDelegate(&delegate);
    for (int i = 0; i < c.deletes; ++i) field->deleteBackward();
    EXPECT_EQ(std::string(field->getString()), c.text);
    EXPECT_EQ(field->getCharCount(), c.chars);
    EXPECT_EQ(delegate.log, c.offered);
    EXPECT_EQ(shown(), c.text.empty() ? std::string("name") : c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, CCTextFieldDeleteTest, ::testing::ValuesIn(kDeleteCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

TEST_F(CCTextFieldFixture, CharacterCountSkipsContinuationBytes) {
    EXPECT_EQ(CCTextFieldTTF::calcCharCount(nullptr), 0);
    EXPECT_EQ(CCTextFieldTTF::calcCharCount(""), 0);
    // Eight bytes: two start bytes, four continuation bytes and two letters. Leaving out the
    // continuation bytes gives 4.
    EXPECT_EQ(CCTextFieldTTF::calcCharCount((kZh + kWen + "ab").c_str()), 4);
    // Nothing but continuation bytes, so there is no character to count even though the string is
    // not empty.
    EXPECT_EQ(CCTextFieldTTF::calcCharCount("\x80\xBF"), 0);
    field->setString((kZh + "x").c_str());
    EXPECT_EQ(field->getCharCount(), 2);
}

// ---- the delegate ----

struct LimitCase {
    const char* name;
    int limit;
    std::vector<std::string> inserts;
    std::string text;
    // One "after" per accepted piece; refused pieces must not produce any.
    int afterCalls;
};

// A piece is taken or refused whole, never cut to fit. In the second case "ab" fills the limit of
// 2, then "c" and 中 would each make 3 and are refused. Zero is a real limit, because only negative
// values switch it off.
const LimitCase kLimitCases[] = {
    {"ChineseWithinTheLimit", 3, {kZh + kWen, "ab", "a"}, kZh + kWen + "a", 2},
    {"ExactlyAtTheLimit", 2, {"ab", "c", kZh}, "ab", 1},
    {"ZeroRefusesEverything", 0, {"a", kZh}, "", 0},
};

class CCTextFieldLimitTest : public CCTextFieldFixture, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CCTextFieldLimitTest, DelegateRefusesPastTheLimit) {
    const LimitCase& c = GetParam();
    delegate.limit = c.limit;
    field->setDelegate(&delegate);
    for (const std::string& piece : c.inserts) insert(piece);
    EXPECT_EQ(std::string(field->getString()), c.text);
    EXPECT_LE(field->getCharCount(), c.limit);
    int after = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const std::string& entry : delegate.log) after += entry == "after";
    EXPECT_EQ(after, c.afterCalls);
}

INSTANTIATE_TEST_SUITE_P(Limits, CCTextFieldLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(CCTextFieldFixture, DelegateMayRefuseADeletion) {
    field->setString((kZh + kWen).c_str());
    delegate.refuseDelete = true;
    field->setDelegate(&delegate);
    field->deleteBackward();
    EXPECT_EQ(std::string(field->getString()), kZh + kWen);
    // The delegate was asked once, with the whole last character, and its refusal left the text as
    // it was.
    EXPECT_EQ(delegate.log, (Log{"delete " + kWen}));
}

TEST_F(CCTextFieldFixture, InsertionOrderOfDelegateCalls) {
    field->setDelegate(&delegate);
    insert("ab");
    EXPECT_EQ(delegate.log, (Log{"insert ab", "after"}));
}

// ---- keyboard and line breaks ----

TEST_F(CCTextFieldFixture, AttachAndDetachAskTheDelegate) {
    EXPECT_TRUE(field->attachWithIME());  // no delegate: allowed
    EXPECT_TRUE(field->detachWithIME());
    EXPECT_FALSE(field->detachWithIME());  // not attached any more

    field->setDelegate(&delegate);
    delegate.refuseAttach = true;
    // A refused attach leaves the field unattached, so the next attempt asks the delegate again.
    EXPECT_FALSE(field->attachWithIME());
    delegate.refuseAttach = false;
    EXPECT_TRUE(field->attachWithIME());
    delegate.refuseDetach = true;
    EXPECT_FALSE(field->detachWithIME());
    delegate.refuseDetach = false;
    EXPECT_TRUE(field->detachWithIME());
    // Two of each: refused attempts are logged like granted ones, and the calls made before
    // setDelegate() left nothing.
    EXPECT_EQ(delegate.log, (Log{"attach", "attach", "detach", "detach"}));
}

TEST_F(CCTextFieldFixture, TypedTextArrivesWhileAttached) {
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    ime->dispatchInsertText("x", 1);  // not attached yet
    EXPECT_STREQ(field->getString(), "");
    ASSERT_TRUE(field->attachWithIME());
    ime->dispatchInsertText(kZh.c_str(), static_cast<int>(kZh.size()));
    ime->dispatchInsertText("a", 1);
    // Takes back only the "a", the last character typed, and leaves 中.
    ime->dispatchDeleteBackward();
    EXPECT_EQ(std::string(field->getString()), kZh);
    EXPECT_EQ(std::string(ime->getContentText()), kZh);
}

TEST_F(CCTextFieldFixture, LineBreakEndsTheEditing) {
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    ime->dispatchInsertText("ok\n", 3);
    EXPECT_STREQ(field->getString(), "ok");
    // The text before the break is offered first and the break on its own. The delegate returns
    // false for the break, so the field detaches, which asks the delegate once more. No "after"
    // follows when the input ends the editing this way.
    EXPECT_EQ(delegate.log, (Log{"attach", "insert ok", "insert \n", "detach"}));
    ime->dispatchInsertText("z", 1);  // the keyboard has gone
    EXPECT_STREQ(field->getString(), "ok");
}

TEST_F(CCTextFieldFixture, DelegateMayTakeTheLineBreak) {
    delegate.takeLineBreak = true;
    field->setDelegate(&delegate);
    ASSERT_TRUE(field->attachWithIME());
    CCIMEDispatcher* ime = CCIMEDispatcher::sharedDispatcher();
    ime->dispatchInsertText("\n", 1);
    ime->dispatchInsertText("z", 1);
    // The "z" arrives because the field stayed attached, and the break itself was not added to the
    // text.
    EXPECT_STREQ(field->getString(), "z");
    EXPECT_EQ(delegate.log, (Log{"attach", "insert \n", "insert z", "after"}));
}

// Only one field holds the keyboard at a time. Attaching the second takes it from the first
// without an explicit detach, so "q" lands in the second alone.
TEST_F(CCTextFieldFixture, AnotherFieldTakesTheKeyboard) {
    CCTextFieldTTF* other = CCTextFieldTTF::textFieldWithPlaceHolder("other", "default", 20);
    ASSERT_NE(other, nullptr);
    other->retain();
    ASSERT_TRUE(field->attachWithIME());
    ASSERT_TRUE(other->attachWithIME());
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("q", 1);
    EXPECT_STREQ(field->getString(), "");
    EXPECT_STREQ(other->getString(), "q");
    other->detachWithIME();
    other->release();
}

// ---- whole-text replacement ----

struct Insert2Case {
    const char* name;
    const char* text;
    // Since -1 is a marker here, a truly negative length has to be another value, such as -5. A
    // null text must not use -1, because its size could not be measured.
    int length;  // -1: the text's size
    std::string expected;
};

// Two bounds apply and the nearer one wins: "abcdef" with length 3 gives "abc", while "ab" with
// length 10 ends at its terminator. A line break cuts the text as it does in typed input.
const Insert2Case kInsert2Cases[] = {
    {"ReplacesTheText", "\xE6\x96\xB0\xE7\x9A\x84", -1, "\xE6\x96\xB0\xE7\x9A\x84"},  // 新的
    {"LengthCutsTheText", "abcdef", 3, "abc"},
    {"StopsAtTheTerminator", "ab", 10, "ab"},
    {"CutsAtALineBreak", "name\nrest", -1, "name"},
    {"EmptyClears", "", 0, ""},
    {"NullClears", nullptr, 5, ""},
    {"NegativeLengthClears", "abc", -5, ""},
};

class CCTextFieldInsert2Test : public CCTextFieldFixture,
                               public ::testing::WithParamInterface<Insert2Case> {};

TEST_P(CCTextFieldInsert2Test, ReplacesTheWholeText) {
    const Insert2Case& c = GetParam();
    // Leftover text makes a replacement distinguishable from an append.
    field->setString("old text");
    const int length = c.length == -1 ? static_cast<int>(std::string(c.text).size()) : c.length;
    field->insertText2(c.text, length);
    EXPECT_EQ(std::string(field->getString()), c.expected);
    EXPECT_EQ(field->getCharCount(), CCTextFieldTTF::calcCharCount(c.expected.c_str()));
    EXPECT_EQ(shown(), c.expected.empty() ? std::string("name") : c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, CCTextFieldInsert2Test, ::testing::ValuesIn(kInsert2Cases),
                         [](const ::testing::TestParamInfo<Insert2Case>& info) { return info.param.name; });

TEST_F(CCTextFieldFixture, ReplacementReadsOnlyTheGivenBytes) {
    // There is no terminator to stop at, so the length is the only bound. The second call appends
    // two bytes, which turns "xyz" into "xyzxy".
    const char unterminated[3] = {'x', 'y', 'z'};
    field->insertText2(unterminated, 3);
    EXPECT_STREQ(field->getString(), "xyz");
    field->insertText(unterminated, 2);
    EXPECT_STREQ(field->getString(), "xyzxy");
}

TEST_F(CCTextFieldFixture, ReplacementStartsTheLimitAfresh) {
    delegate.limit = 3;
    field->setDelegate(&delegate);
    insert("abc");
    insert("d");
    EXPECT_STREQ(field->getString(), "abc");
    delegate.log.clear();
    // The old text is dropped before the delegate is asked, so it sees 0 + 2 against a limit of 3.
    // Had the three old characters still counted, 5 would have been refused. Dropping them is not
    // offered as a deletion.
    field->insertText2("xy", 2);
    EXPECT_STREQ(field->getString(), "xy");
    EXPECT_EQ(delegate.log, (Log{"insert xy", "after"}));
}

// ---- placeholder ----

TEST_F(CCTextFieldFixture, PlaceholderShownWhileEmpty) {
    EXPECT_STREQ(field->getPlaceHolder(), "name");
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_EQ(shown(), "name");

    field->setPlaceHolder("new");
    EXPECT_EQ(shown(), "new");
    field->setString("typed");
    EXPECT_EQ(shown(), "typed");
    // With text present the new placeholder is only stored. It shows up once the text is cleared
    // below.
    field->setPlaceHolder("other");
    EXPECT_EQ(shown(), "typed");
    field->setString(nullptr);
    EXPECT_STREQ(field->getString(), "");
    EXPECT_EQ(shown(), "other");
    field->setPlaceHolder(nullptr);
    EXPECT_STREQ(field->getPlaceHolder(), "");
}

TEST_F(CCTextFieldFixture, CreationForms) {
    CCTextFieldTTF* boxed =
        CCTextFieldTTF::textFieldWithPlaceHolder("p", CCSize(200, 40), kCCTextAlignmentRight, "default", 18);
    ASSERT_NE(boxed, nullptr);
    EXPECT_FLOAT_EQ(boxed->getDimensions().width, 200);
    EXPECT_EQ(boxed->getHorizontalAlignment(), kCCTextAlignmentRight);
    EXPECT_FLOAT_EQ(boxed->getFontSize(), 18);
    EXPECT_STREQ(boxed->CCLabelTTF::getString(), "p");

    // A null placeholder is accepted and reads back as an empty string.
    CCTextFieldTTF* unnamed = CCTextFieldTTF::textFieldWithPlaceHolder(nullptr, "default", 20);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_STREQ(unnamed->getPlaceHolder(), "");
    EXPECT_EQ(unnamed->getTouchFlags(), 0u);
}

TEST_F(CCTextFieldFixture, PlaceholderColourKeepsTheTextColour) {
    const ccColor3B grey = field->getColorSpaceHolder();
    EXPECT_EQ(grey.r, 127);
    EXPECT_EQ(grey.g, 127);
    EXPECT_EQ(grey.b, 127);
    field->setColor(ccc3(0, 0, 255));
    field->setColorSpaceHolder(ccc3(255, 0, 0));
    // Drawn while the field is empty, when the placeholder colour applies. The label's own colour
    // must be blue again afterwards.
    field->draw();
    EXPECT_EQ(field->getColor().b, 255);
    EXPECT_EQ(field->getColor().r, 0);
}

// The placeholder draws in its colour, the text in the label's; a delegate
// that draws itself suppresses both.
TEST_F(CCTextFieldFixture, PlaceholderAndTextColoursOnScreen) {
    bundle.link("font/default.ttf", kTextFieldCjkFont);
    // SetUp created a field while no font was linked, so the cache is emptied again before the
    // font is needed.
    CCImage::purgeFontCached();
    render_test_support::OffscreenRenderer renderer;
    ASSERT_TRUE(renderer.start(320, 120, 320, 120)) << "no offscreen GL ES 2.0 context";
    CCFileUtils::sharedFileUtils()->setBundleRoot(bundle.root());  // the engine purge reset it

    CCScene* scene = CCScene::create();
    // Opaque black behind the glyphs counts as neither red nor blue.
    scene->addChild(CCLayerColor::create(ccc4(0, 0, 0, 255)));
    CCTextFieldTTF* shownField =
        CCTextFieldTTF::textFieldWithPlaceHolder((kZh + kWen + kZh).c_str(), "default", 48);
    ASSERT_NE(shownField, nullptr);
    shownField->setPosition(CCPoint(160, 60));
    shownField->setColor(ccc3(0, 0, 255));
    shownField->setColorSpaceHolder(ccc3(255, 0, 0));
    scene->addChild(shownField);
    CCDirector::sharedDirector()->runWithScene(scene);

    // Pixels that are clearly red and clearly blue.
    auto count = [&](int& red, int& blue) {
        red = blue = 0;
        renderer.runFrames(1);
        // A failure here leaves only the lambda. Both counts are then still 0, and the test goes
        // on with them.
        ASSERT_TRUE(renderer.readPixels());
        for (int y = 0; y < renderer.height(); ++y)
            for (int x = 0; x < renderer.width(); ++x) {
                const ccColor4B p = renderer.pixelAt(x, y);
                // The other channel must be low as well, so white glyphs would count for neither
                // colour. Faint glyph edges blended into the black are left out too.
                if (p.r > 128 && p.b < 40) ++red;
                if (p.b > 128 && p.r < 40) ++blue;
            }
    };
    int red = 0, blue = 0;
    count(red, blue);
    renderer.saveScreenshot("CCTextFieldTTF", "placeholder");
    EXPECT_GT(red, 50);
    EXPECT_EQ(blue, 0);

    // From here on the field has text, so the same node must switch from the placeholder colour to
    // the label's.
    shownField->setString((kWen + kZh + kWen).c_str());
    count(red, blue);
    renderer.saveScreenshot("CCTextFieldTTF", "text");
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, 50);

    RecordingDelegate drawer;
    drawer.drawsItself = true;
    shownField->setDelegate(&drawer);
    count(red, blue);
    EXPECT_EQ(red, 0);
    EXPECT_EQ(blue, 0);
    // The drawer is a local and ends with this test, while the scene still holds the field, so the
    // field must not keep pointing at it.
    shownField->setDelegate(nullptr);
    renderer.stop();
}

}  // namespace cctextfieldttf_test

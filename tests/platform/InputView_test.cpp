// The text input of the game's text fields: a click opens it with the field's
// text, typing shows in the field, Return hands the text to insertText2 (so
// the field's limit applies), bad UTF-8 leaves the field alone, and another
// keyboard user gives the input up.

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCAutoreleasePool.h"
#include "cocos2d/CCIMEDispatcher.h"
#include "cocos2d/CCImage.h"
#include "cocos2d/CCNode.h"
#include "engine/EngineTestSupport.h"
#include "platform/ChannelBridge.h"
#include "platform/InputView.h"
#include "platform/PlatformStandInSupport.h"
#include "ui/controls/CTextField.h"

namespace inputview_test {

using platform_standin_support::LogCapture;
using Tessarine::CTextField;
using Tessarine::CTTFTextField;
using Tessarine::InputView;

// Counts the field's too-long notices.
struct TooLongCounter : Tessarine::CTextFieldDelegate {
    void onTextTooLong() override { ++count; }
    int count = 0;
};

// Another keyboard user; a stubborn one keeps the keyboard.
class OtherKeyboardUser : public cocos2d::CCIMEDelegate {
public:
    // Stubbornness is answered through canDetachWithIME: while it is set, the dispatcher can't
    // move the keyboard to another delegate.
    explicit OtherKeyboardUser(bool stubborn = false) : stubborn_(stubborn) {}
    void letGo() { stubborn_ = false; }

protected:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return !stubborn_; }

private:
    bool stubborn_;
};

// The fixture owns one reference to the field. The label is a plain pointer into it, so it is good
// only while something still holds the label.
class InputViewField : public ::testing::Test {
protected:
    void SetUp() override {
        // The show function is static on CTextField and outlives a single test, so TearDown sets
        // it back to null.
        Tessarine::InstallPlatformInput();
        field = CTextField::create();
        ASSERT_NE(field, nullptr);
        // create() returns an autoreleased object; this reference keeps the field alive until
        // TearDown or a test releases it.
        field->retain();
        ASSERT_TRUE(field->initWithTextFieldData("name", cocos2d::CCSize(200, 40), cocos2d::kCCTextAlignmentLeft,
                                                 cocos2d::kCCVerticalTextAlignmentCenter, "default.ttf", 20));
        field->setDelegate(&tooLong);
        label = field->getTextField();
    }
    void TearDown() override {
        // The open input goes first, while the field and its label still exist, and before the
        // pool and the engine are torn down.
        InputView::CloseCurrent();
        CTextField::setShowInputFunc(nullptr);
        // A test that has released the field itself sets the pointer to null, which prevents a
        // second release here.
        if (field) {
            field->setDelegate(nullptr);
            field->release();
        }
        cocos2d::CCPoolManager::sharedPoolManager()->pop();
        engine_test_support::purgeEngine();
        cocos2d::CCImage::purgeFontCached();
    }
    // Calls the field's click handler directly, so no window, touch dispatch or hit test takes
    // part.
    void click() { field->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr); }
    // Text goes to whichever delegate holds the keyboard, not to the field as such, so the same
    // call also shows that a closed input receives nothing.
    static void type(const std::string& text) {
        cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
    }
    std::string shown() { return field->getString(); }

    LogCapture quietFonts;
    CTextField* field = nullptr;
    CTTFTextField* label = nullptr;
    TooLongCounter tooLong;
};

TEST_F(InputViewField, InstalledAsTheFieldsInputView) {
    EXPECT_EQ(CTextField::getShowInputFunc(), &Tessarine::ShowInput);
}

TEST_F(InputViewField, ClickTypeAndReturnReplaceTheText) {
    field->setString("abc");
    click();
    InputView* view = InputView::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->target(), static_cast<cocos2d::CCTextFieldTTF*>(label));
    EXPECT_EQ(view->editText(), "abc");
    type("de");
    EXPECT_EQ(shown(), "abcde") << "typing shows in the field";
    // Takes the "e" off again, leaving "abcd" for the three-byte character to follow.
    cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    type("\xE4\xB8\xAD");  // 中
    EXPECT_EQ(view->editText(), "abcd\xE4\xB8\xAD");
    type("\n");
    EXPECT_EQ(InputView::current(), nullptr);
    EXPECT_EQ(shown(), "abcd\xE4\xB8\xAD");
    // The count is in characters, not bytes: four letters and one three-byte character give 5,
    // though the string has 7 bytes.
    EXPECT_EQ(label->getCharCount(), 5);
    EXPECT_EQ(tooLong.count, 0);
}

TEST_F(InputViewField, FinishedTextGoesThroughTheFieldsLimit) {
    field->setMaxLength(3);
    field->setString("ab");
    click();
    // Text and Return arrive in one insert. "ab" plus "cdef" makes "abcdef", which the limit of 3
    // cuts to "abc" with a single notice.
    type("cdef\n");
    EXPECT_EQ(shown(), "abc");
    EXPECT_EQ(tooLong.count, 1);
}

TEST_F(InputViewField, BadUtf8LeavesTheFieldAlone) {
    field->setString("keep");
    click();
    type("\xFF\xFE");
    // The bad bytes alone don't close the input; only the Return after them does.
    ASSERT_NE(InputView::current(), nullptr);
    type("\n");
    EXPECT_EQ(InputView::current(), nullptr);
    EXPECT_EQ(shown(), "keep");
}

TEST_F(InputViewField, AnotherKeyboardUserGivesTheInputUp) {
    field->setString("orig");
    click();
    type("xyz");
    EXPECT_EQ(shown(), "origxyz");
    OtherKeyboardUser other;
    ASSERT_TRUE(other.attachWithIME());
    EXPECT_EQ(InputView::current(), nullptr);
    // Losing the keyboard drops the typed "xyz" and restores the text from before the click,
    // unlike Return, which keeps it.
    EXPECT_EQ(shown(), "orig");
    type("more");
    EXPECT_EQ(shown(), "orig");
    other.detachWithIME();
}

TEST_F(InputViewField, KeyboardKeptByAnotherUserOpensNothing) {
    field->setString("orig");
    OtherKeyboardUser other(true);
    ASSERT_TRUE(other.attachWithIME());
    click();
    EXPECT_EQ(InputView::current(), nullptr);
    type("x\n");
    EXPECT_EQ(shown(), "orig");
    // Must come before the detach, which canDetachWithIME would otherwise refuse, leaving this
    // local object attached.
    other.letGo();
    other.detachWithIME();
}

TEST_F(InputViewField, ASecondClickGoesOnFromWhatIsShown) {
    field->setString("one");
    click();
    type("X");
    click();  // the field shows "oneX", which the new input starts from
    InputView* view = InputView::current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->editText(), "oneX");
    type("2\n");
    EXPECT_EQ(shown(), "oneX2");
}

TEST_F(InputViewField, FieldMayGoWhileTheInputIsOpen) {
    field->setString("abc");
    click();
    // The screen closes: the input still holds the label.
    field->setDelegate(nullptr);
    // Drops the fixture's reference, and the pool pop below drops any autoreleased ones, so Return
    // then finishes on a label whose field has been let go.
    field->release();
    field = nullptr;
    cocos2d::CCPoolManager::sharedPoolManager()->pop();
    type("d\n");
    EXPECT_EQ(InputView::current(), nullptr);
}

TEST(InputViewBare, NullTargetOpensAndCloses) {
    Tessarine::ShowInput(nullptr, "text");
    ASSERT_NE(InputView::current(), nullptr);
    EXPECT_EQ(InputView::current()->editText(), "text");
    cocos2d::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
    EXPECT_EQ(InputView::current(), nullptr);
    // Return has already closed the input, so this checks that closing with nothing open is
    // harmless.
    InputView::CloseCurrent();
}

TEST(InputViewUtf8, Validity) {
    EXPECT_TRUE(InputView::IsValidUtf8(""));
    EXPECT_TRUE(InputView::IsValidUtf8("ascii"));
    // A three-byte and a four-byte sequence back to back.
    EXPECT_TRUE(InputView::IsValidUtf8("\xE4\xB8\xAD\xF0\x9F\x98\x80"));
    EXPECT_FALSE(InputView::IsValidUtf8("\xE4\xB8"));          // cut short
    // Two bytes that would decode to U+002F, which fits in one.
    EXPECT_FALSE(InputView::IsValidUtf8("\xC0\xAF"));          // overlong
    // Would decode to U+D800.
    EXPECT_FALSE(InputView::IsValidUtf8("\xED\xA0\x80"));      // surrogate
    // Would decode to U+110000, one past the last code point.
    EXPECT_FALSE(InputView::IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    // A continuation byte with no lead byte before it.
    EXPECT_FALSE(InputView::IsValidUtf8("\x80"));
}

}  // namespace inputview_test

// The free-amount charge dialog built from the sample bundle: the wheel's
// preset, the gold and the first-charge bonus that follow the amount and the
// hero's charged total, the charge-return note, the amount checks with their
// toasts, the confirmation and the payment it starts.

#include "ui/screens/shop/ChargeInputLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/WheelScroll.h"
#include "ui/screens/shop/ChargeTestSupport.h"

namespace chargeinputlayer_test {

using charge_test_support::ChargeFixture;
using charge_test_support::LastPayment;
using Tessarine::ChargeInputLayer;
using Tessarine::MessageLayer;

// Drives a live charge dialog that the fixture builds, pushes and shows anew for each test.
// Amounts go in through the text field or the wheel, and the handlers are called directly rather
// than through touches, so the field must hold its text before a handler runs. Results are read
// back from label texts, node visibility, the toast, the message box and the recorded last
// payment. The amount parser is tested by itself without the fixture, and a derived fixture
// repeats the typed-amount case with offscreen drawing.
const char* const kLayout = "ui/config/ui_config_charge_input.xml";
// The charge button must treat this text as no entry: in the check table it draws the same toast
// as an empty field.
const char* const kPlaceholder = "请输入金额";

class ChargeInputTest : public ChargeFixture {
protected:
    // The base fixture goes first because the build and the push rely on what it prepares. A fatal
    // assertion here keeps the test body from running, so the tests can use dialog and field
    // without null checks.
    void SetUp() override {
        ChargeFixture::SetUp();
        dialog = build<ChargeInputLayer>(kLayout);
        ASSERT_NE(nullptr, dialog);
        field = dynamic_cast<Tessarine::CTextField*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, ChargeInputLayer::kAmountFieldTag));
        ASSERT_NE(nullptr, field);
        mainLayer->pushUI(dialog, 0, true);
        dialog->setVisible(true);
        // Half a second of running lets the dialog settle on the stack before a test reads or
        // changes it.
        run(0.5f);
    }
    std::string gold() { return valueText(ChargeInputLayer::kGoldTag); }
    // The amount label (label 1) of a value icon of the dialog.
    std::string valueText(int tag) {
        cocos2d::CCNode* icon = Tessarine::NodeUtil::getDeepChildByTag(dialog, tag);
        return icon ? labelText(Tessarine::NodeUtil::getDeepChildByTag(icon, 1)) : "<none>";
    }
    // Setting the text and calling the insert handler together makes gold and bonus follow the
    // amount. Tests of the charge button set the field alone, since that handler reads the field
    // itself.
    void type(const char* amount) {
        field->setString(amount);
        dialog->onInsertCharacter();
    }
    std::string boxText() {
        MessageLayer* shown = box();
        return shown ? labelText(shown->findPart(MessageLayer::kTagContent)) : "<no box>";
    }

    ChargeInputLayer* dialog = nullptr;
    // Lives inside the dialog's node tree, so it is usable only as long as the dialog is.
    Tessarine::CTextField* field = nullptr;
};

TEST_F(ChargeInputTest, OpensWithTheFirstPresetAndTheReturnNote) {
    EXPECT_EQ("10", std::string(field->getString()));
    // Gold is ten times the amount and the bonus is half the gold: preset 10 gives 100 and 50.
    EXPECT_EQ("100", gold());
    EXPECT_EQ("0", valueText(ChargeInputLayer::kSecondValueTag));
    EXPECT_EQ("50", valueText(ChargeInputLayer::kBonusTag));
    EXPECT_EQ("活动期间单笔充值满额可获10%元宝返还", text(dialog, ChargeInputLayer::kReturnNoteTag));
    // Showing a preset does not choose it; the chosen amount stays 0 until the charge button
    // accepts one.
    EXPECT_EQ(0, dialog->getChosenAmount());
}

TEST_F(ChargeInputTest, GoldAndBonusFollowTheAmountAndTheFirstCharge) {
    type("50");
    EXPECT_EQ("500", gold());
    EXPECT_EQ("250", valueText(ChargeInputLayer::kBonusTag));
    EXPECT_TRUE(shown(dialog, ChargeInputLayer::kBonusTag));
    EXPECT_TRUE(shown(dialog, ChargeInputLayer::kFirstChargeTag));
    // The server's charged total arrives: the bonus goes at once.
    hero->ModifySingleValue(Tessarine::SVC_TotalGold, 60, false, true);
    // Only the bonus depends on the charged total; the gold for 50 stays 500.
    EXPECT_EQ("500", gold());
    EXPECT_FALSE(shown(dialog, ChargeInputLayer::kBonusTag));
    EXPECT_FALSE(shown(dialog, ChargeInputLayer::kFirstChargeTag));
    // An amount that is no number gives nothing.
    for (const char* amount : {"", "abc", "0", "99999999999999999999"}) {
        SCOPED_TRACE(amount);
        type(amount);
        EXPECT_EQ("0", gold());
    }
    // Hidden: the dialog no longer listens.
    dialog->setVisible(false);
    run(0.5f);
    hero->ModifySingleValue(Tessarine::SVC_TotalGold, 0, false, true);
    // The total is back at 0, which would bring the mark back, but a hidden dialog must not react.
    // It catches up when shown again.
    EXPECT_FALSE(shown(dialog, ChargeInputLayer::kFirstChargeTag));
    dialog->setVisible(true);
    EXPECT_TRUE(shown(dialog, ChargeInputLayer::kFirstChargeTag)) << "refreshed on showing";
}

TEST_F(ChargeInputTest, TheWheelWritesItsAmountIntoTheField) {
    Tessarine::WheelScroll* wheel = dynamic_cast<Tessarine::WheelScroll*>(
        Tessarine::NodeUtil::getDeepChildByTag(dialog, ChargeInputLayer::kWheelTag));
    ASSERT_NE(nullptr, wheel);
    ASSERT_EQ(5, wheel->GetUnitCount());
    const char* presets[] = {"10", "50", "100", "500", "1000"};
    for (int i = 4; i >= 0; --i) {
        // 77 is no preset, so a callback that wrote nothing would leave it there and fail the
        // comparison.
        field->setString("77");
        wheel->SetChoose(i);
        dialog->onWheelBtnChoosedCallback(wheel);
        EXPECT_EQ(presets[i], std::string(field->getString()));
    }
    // The loop runs downwards and ends on the first preset, 10, hence 100 gold.
    EXPECT_EQ("100", gold());
    // Another node is not the wheel.
    field->setString("77");
    dialog->onWheelBtnChoosedCallback(dialog);
    EXPECT_EQ("77", std::string(field->getString()));
}

TEST_F(ChargeInputTest, AmountChecksAndTheirToasts) {
    // Empty, placeholder, zero and non-digit texts share one toast; only digits above the bound
    // get the other. 214748365 is the first amount rejected as too big.
    const struct {
        const char* text;
        const char* toast;
    } cases[] = {
        {"", "请输入或在下方选择充值金额"},
        {kPlaceholder, "请输入或在下方选择充值金额"},
        {"0", "请输入或在下方选择充值金额"},
        {"12a", "请输入或在下方选择充值金额"},
        {"-5", "请输入或在下方选择充值金额"},
        {"214748365", "你输入的金额太大啦！"},
        {"99999999999999999999", "你输入的金额太大啦！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, the toast of the previous case could satisfy the next one.
        clearToast();
        field->setString(c.text);
        dialog->btnChargeCallback(nullptr);
        EXPECT_EQ(c.toast, toast());
        EXPECT_EQ(nullptr, box());
    }
    clearToast();
    dialog->onTextTooLong();
    EXPECT_EQ("你输入的金额太大啦！", toast());
}

TEST_F(ChargeInputTest, ConfirmedAmountIsPaidAndTheDialogCloses) {
    field->setString("50");
    dialog->btnChargeCallback(nullptr);
    EXPECT_EQ("确定要充值50元人民币吗？", boxText());
    cocos2d::CCMenuItemLabel* ok =
        dynamic_cast<cocos2d::CCMenuItemLabel*>(box()->findPart(MessageLayer::kTagButton1));
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ("确  定", labelText(ok->getLabel()));
    EXPECT_NE(nullptr, box()->findPart(MessageLayer::kTagButton2));
    EXPECT_EQ(50, dialog->getChosenAmount());

    // Cancel changes nothing.
    box()->onCloseMessageBox(MessageLayer::kResultSecond);
    run(0.5f);
    EXPECT_EQ(0, LastPayment().calls);
    EXPECT_TRUE(onStack(dialog));

    // The largest accepted amount. Times ten it is 2147483640, which still fits a signed 32-bit
    // integer; one more would not.
    field->setString("214748364");
    dialog->btnChargeCallback(nullptr);
    ASSERT_NE(nullptr, box());
    box()->onCloseMessageBox(MessageLayer::kResultFirst);
    // No frames run after the confirmation, so the payment and the closing must both happen inside
    // the box's callback.
    EXPECT_EQ(1, LastPayment().calls);
    EXPECT_EQ(214748364, LastPayment().amount);
    EXPECT_EQ((std::vector<std::string>{hero->get_Name().c_str(), app->getPaymentText().c_str(), "", "", ""}),
              LastPayment().texts);
    EXPECT_FALSE(onStack(dialog));
}

TEST_F(ChargeInputTest, MissingPartsAreLoggedAndTheDialogStillBuilds) {
    // Each edit renames a tag in a copy of the layout so that its lookup fails. With both tags
    // gone only 25001 is reported, as the first failure ends the setup.
    const struct {
        std::vector<std::pair<std::string, std::string>> edits;
        const char* logged;
    } cases[] = {
        {{{"t=\"25001\"", "t=\"25901\""}}, "cannot find node by tag[25001]"},
        {{{"t=\"25002\"", "t=\"25902\""}}, "cannot find node by tag[25002]"},
        {{{"t=\"25001\"", "t=\"25901\""}, {"t=\"25002\"", "t=\"25902\""}}, "cannot find node by tag[25001]"},
    };
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + kLayout;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        main_layer_test_support::mainLog().clear();
        // The counter gives each case its own file name, so no case overwrites another's layout.
        const std::string path =
            editedLayout(bundled, c.edits, ("charge_input_" + std::to_string(n++) + ".xml").c_str());
        ChargeInputLayer* made = build<ChargeInputLayer>(path);
        ASSERT_NE(nullptr, made);
        EXPECT_TRUE(main_layer_test_support::mainLogged(
            std::string("ChargeInputLayer::initAfterCreate faild : ") + c.logged));
        // Exactly one failure line is expected, which also shows that a second missing part is not
        // logged.
        EXPECT_EQ(1u, [&] {
            unsigned lines = 0;
            for (const std::string& line : main_layer_test_support::mainLog())
                if (line.find("ChargeInputLayer::initAfterCreate faild") != std::string::npos) ++lines;
            return lines;
        }());
    }
    // A note whose text is not a number format keeps its text.
    main_layer_test_support::mainLog().clear();
    // Swaps the number format for %s, which must not be filled with the percentage; the label has
    // to show the text unformatted.
    const std::string path =
        editedLayout(bundled, {{"满额可获%d%%元宝返还", "满额可获%s返还"}}, "charge_input_note.xml");
    ChargeInputLayer* made = build<ChargeInputLayer>(path);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("活动期间单笔充值满额可获%s返还", text(made, ChargeInputLayer::kReturnNoteTag));
}

// Null and empty text parse as a valid 0, so callers must reject 0 themselves. Leading zeros are
// allowed, while signs and spaces are not.
TEST(ChargeInputAmount, ParsesDigitsOnlyWithinTheBound) {
    const struct {
        const char* text;
        ChargeInputLayer::AmountParse parse;
        long long amount;
    } cases[] = {
        {nullptr, ChargeInputLayer::kAmountOk, 0},
        {"", ChargeInputLayer::kAmountOk, 0},
        {"0050", ChargeInputLayer::kAmountOk, 50},
        {"214748364", ChargeInputLayer::kAmountOk, 214748364},
        {"214748365", ChargeInputLayer::kAmountTooBig, 0},
        {"99999999999999999999999", ChargeInputLayer::kAmountTooBig, 0},
        {" 5", ChargeInputLayer::kAmountNotNumber, 0},
        {"+5", ChargeInputLayer::kAmountNotNumber, 0},
        {"5元", ChargeInputLayer::kAmountNotNumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // Starting at -1 proves that the parser writes 0 even when it rejects the text.
        long long amount = -1;
        EXPECT_EQ(c.parse, ChargeInputLayer::ParseAmount(c.text, amount));
        EXPECT_EQ(c.amount, amount);
    }
}

// Inherits the whole dialog setup and changes only how the fixture draws.
class ChargeInputRender : public ChargeInputTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ChargeInputRender, TheChargeInputDialog) {
    type("50");
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    // Pictures are delivered again after ten frames, about a third of a second, and two more
    // frames draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChargeInputRender", "fifty"));
    // What the picture is for: 50 typed, its gold, the first charge's bonus
    // and the return note.
    EXPECT_EQ("50", std::string(field->getString()));
    EXPECT_EQ("500", gold());
    EXPECT_EQ("250", valueText(ChargeInputLayer::kBonusTag));
    EXPECT_TRUE(shown(dialog, ChargeInputLayer::kBonusTag));
    EXPECT_TRUE(shown(dialog, ChargeInputLayer::kFirstChargeTag));
    EXPECT_EQ("活动期间单笔充值满额可获10%元宝返还", text(dialog, ChargeInputLayer::kReturnNoteTag));
}

}  // namespace chargeinputlayer_test

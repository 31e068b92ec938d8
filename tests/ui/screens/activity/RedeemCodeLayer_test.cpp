// The redeem-code dialog on the application's own main game layer, opened
// as the redeem NPC opens it: blank codes ask for one and send nothing, a
// pasted code is sent trimmed (packet 213), the confirm button rests 2 s
// after a submission, and closing puts the placeholder back.

#include "ui/screens/activity/RedeemCodeLayer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/CapturingAppSupport.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCUtil.h"
#include "tables/AttributeContent.h"
#include "tables/PopulaceAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace redeemcodelayer_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::RedeemCodeLayer;

// The same text serves as the field's placeholder and as the toast shown for a blank code, so the
// tests compare both with it.
const char* const kPlaceholder = "请输入兑换码";

// The code as the server reads it: 213 with one string.
Bytes RedeemFrame(const std::string& code) {
    // For XINSHOU888 the string's length of 10 becomes 20 in zigzag form, written 0x14. The
    // frame's length counts its own header: 2 bytes of id, 2 of length, 1 for the string's length
    // and 10 of text make 15.
    return Frame(213, Str(code));
}

// Opens the dialog before each test and keeps pointers to its field and confirm button, so a test
// can type, press and then look at the frames sent.
class RedeemCodeTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The clipboard outlives a single test, so it is emptied before and after each one; the
        // paste test relies on starting without any text in it.
        cocos2d::CCUtil::setClipboardText(nullptr);
        // A fatal assertion inside a helper only leaves that helper. The wrappers stop SetUp as
        // well, so later steps do not run on a missing layer or dialog.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        ASSERT_NO_FATAL_FAILURE(open());
    }
    void TearDown() override {
        cocos2d::CCUtil::setClipboardText(nullptr);
        OwnMainLayerFixture::TearDown();
    }

    // As the NPC's function opens it.
    void open() {
        mainLayer->openRedeemCodeDialog();
        dialog = mainLayer->getRedeemCodeLayer();
        ASSERT_NE(nullptr, dialog);
        // The cast yields null both for a missing tag and for a node of another type, so the
        // assertion below catches either.
        field = dynamic_cast<Tessarine::CTextField*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, RedeemCodeLayer::kCodeFieldTag));
        ASSERT_NE(nullptr, field);
        confirm = dynamic_cast<cocos2d::CCMenuItem*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, RedeemCodeLayer::kConfirmTag));
        ASSERT_NE(nullptr, confirm);
        run(0.5f);
    }
    bool onStack() const {
        // Looks for this very dialog by pointer, so another window on the stack does not count.
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == dialog) return true;
        return false;
    }
    // A null string is turned into visible text because building a std::string from a null pointer
    // is undefined.
    std::string boxText() const { return field->getString() ? field->getString() : "<null>"; }
    static std::string toast() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        // An empty result means that no toast is on screen: the tip does not exist, has no parent,
        // or its first line is hidden or has no string.
        if (!tip || !tip->getParent()) return "";
        cocos2d::CCLabelTTF* line = tip->getLine(0);
        return line && line->isVisible() && line->getString() ? line->getString() : "";
    }
    // The toast takes no notice within 200 ms of the last one.
    void clearToast() {
        Tessarine::TipInfoLayer::closeTip();
        // 0.3 s outlasts the 200 ms in which a new notice would be ignored, so the next toast can
        // appear.
        run(0.3f);
    }

    // Found anew by each open() call. A test that closes the dialog and opens it another way has
    // to fetch the pointer itself.
    RedeemCodeLayer* dialog = nullptr;
    Tessarine::CTextField* field = nullptr;
    cocos2d::CCMenuItem* confirm = nullptr;
};

TEST_F(RedeemCodeTest, BlankCodesAskForOneAndSendNothing) {
    EXPECT_EQ(kPlaceholder, boxText()) << "opened on its placeholder";
    // The placeholder counts as blank too, because the field holds it as ordinary text until
    // something is typed.
    for (const char* text : {kPlaceholder, "", " ", " \t\r\n ", "\n\n", "\t"}) {
        SCOPED_TRACE(std::string("[") + text + "]");
        field->setString(text);
        confirm->activate();
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_EQ(kPlaceholder, toast());
        // A refused code must not start the two-second rest; the next pass presses the same button
        // straight away.
        EXPECT_TRUE(confirm->isEnabled());
        clearToast();
    }
}

TEST_F(RedeemCodeTest, CodesAreSentTrimmedOnly) {
    struct Case {
        const char* typed;
        const char* sent;
    };
    const Case cases[] = {
        {"XINSHOU888", "XINSHOU888"},
        {"  XINSHOU888 \r\n", "XINSHOU888"},
        {"\tAB CD\n", "AB CD"},  // blanks inside stay
        {"兑换 码", "兑换 码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setString(c.typed);
        // Calls the handler directly rather than through the button, so the button's enabled state
        // plays no part here.
        dialog->btnConfirmCallback(nullptr);
        EXPECT_EQ(std::vector<Bytes>{RedeemFrame(c.sent)}, takeFrames());
        EXPECT_EQ("", toast());
        EXPECT_EQ(c.typed, boxText()) << "the box keeps what was typed";
        // Outlasts the two-second rest, so each case starts with the dialog ready again.
        run(2.5f);
    }
    // The bytes themselves: id 213, length 15, the text's length (zigzag) and its 10 bytes.
    EXPECT_EQ((Bytes{0xD5, 0x00, 0x0F, 0x00, 0x14, 'X', 'I', 'N', 'S', 'H', 'O', 'U', '8', '8', '8'}),
              RedeemFrame("XINSHOU888"));
}

TEST_F(RedeemCodeTest, PasteTakesTheClipboardAsItIsAndConfirmTrims) {
    field->setString("旧码");
    dialog->btnPasteCallback(nullptr);
    EXPECT_EQ("旧码", boxText()) << "an empty clipboard changes nothing";
    cocos2d::CCUtil::setClipboardText("  XINSHOU888 \n");
    dialog->btnPasteCallback(nullptr);
    EXPECT_EQ("  XINSHOU888 \n", boxText());
    // Pasting leaves the blanks in the box; they are taken off only on the way into the packet.
    confirm->activate();
    EXPECT_EQ(std::vector<Bytes>{RedeemFrame("XINSHOU888")}, takeFrames());
}

TEST_F(RedeemCodeTest, ConfirmRestsForTwoSecondsAfterASubmission) {
    field->setString("CODE1");
    confirm->activate();
    EXPECT_EQ(std::vector<Bytes>{RedeemFrame("CODE1")}, takeFrames());
    // One frame at 30 a second. The later runs bring the time since the press to about 1.83 s,
    // still resting, and then to about 2.13 s, ready again.
    run(1.0f / 30);
    EXPECT_FALSE(confirm->isEnabled());
    confirm->activate();
    EXPECT_TRUE(takeFrames().empty()) << "pressed again at once";
    run(1.8f);
    confirm->activate();
    EXPECT_TRUE(takeFrames().empty()) << "pressed again within 2 s";
    run(0.3f);
    EXPECT_TRUE(confirm->isEnabled());
    confirm->activate();
    // The same code goes out a second time: the dialog limits how often it sends, not what it
    // sends.
    EXPECT_EQ(std::vector<Bytes>{RedeemFrame("CODE1")}, takeFrames());
}

TEST_F(RedeemCodeTest, WithoutALeadHeroNothingHappens) {
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    // Not even the blank code brings up its toast, so the check for a hero comes before the check
    // of the text.
    for (const char* text : {"CODE1", ""}) {
        field->setString(text);
        confirm->activate();
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_EQ("", toast());
    }
}

TEST_F(RedeemCodeTest, ClosingAndReopeningShowsThePlaceholder) {
    // Handlers are looked up by name. The dialog answers to its own names and to those of its
    // base, and an unknown name gives null.
    cocos2d::SEL_MenuHandler close = dialog->getMenuSelectorFunc("btnClose");
    ASSERT_NE(nullptr, close);
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("Confirm"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("Paste"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("btnQuestion")) << "the base's names stay";
    EXPECT_EQ(nullptr, dialog->getMenuSelectorFunc("Other"));
    field->setString("HALF");
    (dialog->*close)(nullptr);
    // Checked before any frame runs, so leaving the stack and resetting the field both have to
    // happen inside the close handler.
    EXPECT_FALSE(onStack());
    EXPECT_EQ(kPlaceholder, boxText()) << "reset as it closes";
    run(0.5f);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(onStack());
    EXPECT_EQ(kPlaceholder, boxText());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(RedeemCodeTest, TheRedeemNpcOfTheBundleOpensIt) {
    (dialog->*(dialog->getMenuSelectorFunc("btnClose")))(nullptr);
    run(0.5f);
    // Registered before the NPC table is loaded, since the test needs the loaded row to carry the
    // redeem effector.
    Tessarine::PopulaceFunctionEffector::RegisterEffectors();
    std::ifstream in(std::string(TESSARINE_BUNDLE_DIR) + "/db/populaceattribute.xml", std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Has to stay in scope to the end of the test, because npc points at a record of the swapped
    // table.
    table_test_support::StoreTableSwap<Tessarine::PopulaceAttribute> npcs(Tessarine::theAtt.m_PopulaceAttribute,
                                                                         text);
    Tessarine::PopulaceAttribute* npc = Tessarine::theAtt.m_PopulaceAttribute.FindAttribute(12);
    ASSERT_NE(nullptr, npc);
    EXPECT_STREQ("兑换使者", npc->Name.c_str());
    ASSERT_EQ(1u, npc->Effectors.size());
    ASSERT_NE(nullptr, dynamic_cast<Tessarine::PopulaceFunction_RedeemCode_Effector*>(npc->Effectors[0].get()));
    // Passes an empty NPC unit, so the effector has to open the dialog without one.
    npc->Effectors[0]->OnInteraction(hero, stl::shared_ptr<Tessarine::QMPopulaceUnit>());
    dialog = mainLayer->getRedeemCodeLayer();
    ASSERT_NE(nullptr, dialog);
    EXPECT_TRUE(onStack());
    EXPECT_TRUE(dialog->isVisible());
}

}  // namespace redeemcodelayer_test

namespace redeemcodelayer_test {

// Reuses the fixture with offscreen drawing switched on. The tests written for RedeemCodeTest are
// not repeated for this class.
class RedeemCodeRender : public RedeemCodeTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(RedeemCodeRender, TheDialogWithATypedCode) {
    field->setString("XINSHOU888");
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    // The second delivery covers pictures asked for during the ten frames, and the two frames
    // after it draw them before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("RedeemCodeRender", "typed"));
    // What the picture is for: the dialog on the stack, the typed code in its
    // field and the confirm button ready.
    EXPECT_TRUE(onStack());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ("XINSHOU888", boxText());
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(confirm->isVisible());
    EXPECT_TRUE(confirm->isEnabled());
}

}  // namespace redeemcodelayer_test

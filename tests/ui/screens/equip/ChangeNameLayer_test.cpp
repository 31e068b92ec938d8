// The rename dialog built from the sample bundle on the application's own
// main game layer: the name checks in order with their self-closing boxes,
// the rename request's bytes with the card's slot, paste and close.

#include "ui/screens/equip/ChangeNameLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "app/CapturingAppSupport.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCUtil.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "unit/QMChat.h"

namespace changenamelayer_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::Str;
using capturing_app_support::VarInt;
using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::ChangeNameLayer;
using Tessarine::MessageLayer;

const char* const kLayout = "ui/config/ui_config_changename_layer.xml";
// Serves twice: as the text the box holds when nothing has been typed, and, in the cases below, as
// the message refusing an empty name. A box still holding exactly this text counts as having no
// name.
const char* const kPlaceholder = "请输入角色名称";
// Compared with the whole text of the box, line break included. Spaces and tabs are refused with
// this message too, although the list in it does not show them.
const char* const kInvalid = "角色名称不能包含下列字符\n`~!@#$%^&*()=+|\\;:'\"<>,.?/";

// The rename request as the server reads it: the slot (zigzag), then the name.
Bytes RenameFrame(int slot, const std::string& name) {
    // Zigzag keeps small negative numbers small: 7 becomes 14 ^ 0 = 14, and -1 becomes 0xFFFFFFFE
    // ^ 0xFFFFFFFF = 1. The cast to unsigned comes before the left shift, so a negative slot is
    // never shifted left as a signed number.
    Bytes fields = VarInt(static_cast<unsigned long long>((static_cast<unsigned int>(slot) << 1) ^
                                                          static_cast<unsigned int>(slot >> 31)));
    const Bytes text = Str(name);
    fields.insert(fields.end(), text.begin(), text.end());
    // In the literal bytes checked at the end of the confirm test, 14 appears as 0x1C and the
    // nine-byte name's length as 0x12, both doubled by the helpers. The frame length 0x0F is 15:
    // four header bytes, one for the slot, one for the name length and nine of text.
    return Frame(390, fields);
}

// Gives each test a dialog that is already open on the main layer's stack, with outgoing frames
// captured, so a test can set the field, call a button's callback directly and compare what was
// sent, shown or closed.
class ChangeNameTest : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // The keyword list and the clipboard are reached through static functions and outlive a
        // single test, so both are reset here and again in TearDown. The paste test relies on
        // starting with an empty clipboard.
        Tessarine::QMBaseChat::__resetKeywords();
        cocos2d::CCUtil::setClipboardText(nullptr);
        // A fatal assertion inside a helper only returns from that helper; this wrapper makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        dialog = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ChangeNameLayer>(kLayout,
                                                                                                  mainLayer);
        ASSERT_NE(nullptr, dialog);
        // The cast yields null both for a missing node and for a node of another type, so the one
        // assertion below catches either.
        field = dynamic_cast<Tessarine::CTextField*>(
            Tessarine::NodeUtil::getDeepChildByTag(dialog, ChangeNameLayer::kNameFieldTag));
        ASSERT_NE(nullptr, field);
        open();
    }
    void TearDown() override {
        cocos2d::CCUtil::setClipboardText(nullptr);
        Tessarine::QMBaseChat::__resetKeywords();
        OwnMainLayerFixture::TearDown();
    }

    // As the main game layer opens it: on the stack with the corner mask.
    void open() {
        mainLayer->pushUI(dialog, Tessarine::CMainGameLayer::kCenterMask, false);
        // Closing also hides the dialog, so the reopening in the confirm loop has to show it
        // again.
        dialog->setVisible(true);
        run(0.5f);
    }
    bool onStack() const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == dialog) return true;
        return false;
    }
    // A std::string must not be built from a null pointer; the marker also makes a null text
    // readable in a failed comparison.
    std::string boxText() const { return field->getString() ? field->getString() : "<null>"; }

    // The message box on the running scene, or null.
    MessageLayer* messageBox() const {
        cocos2d::CCScene* running = director->getRunningScene();
        // A node without children may have no array at all, so the array is checked before the
        // loop.
        if (!running || !running->getChildren()) return nullptr;
        cocos2d::CCObject* child = nullptr;
        CCARRAY_FOREACH(running->getChildren(), child) {
            if (MessageLayer* box = dynamic_cast<MessageLayer*>(child)) return box;
        }
        return nullptr;
    }
    static std::string textOf(cocos2d::CCNode* node) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node);
        return label && label->getString() ? label->getString() : "<none>";
    }

    ChangeNameLayer* dialog = nullptr;
    Tessarine::CTextField* field = nullptr;
};

TEST_F(ChangeNameTest, NamesAreCheckedInOrderAndRefusalsCloseAfterFiveSeconds) {
    EXPECT_EQ(ChangeNameLayer::kNoSlot, dialog->getWalletSlot()) << "no card until the effector gives one";
    EXPECT_EQ(kPlaceholder, boxText());
    struct Case {
        const char* name;  // null: the placeholder left in the box
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "请输入角色名称"},
        {"", "请输入角色名称"},
        {"小 明", kInvalid},
        {"小明\t", kInvalid},
        {"小.明", kInvalid},
        {"a@b", kInvalid},
        {"a\"b", kInvalid},
        // The characters are refused before the forbidden words are looked at.
        {"GM!", kInvalid},
        {"管理员小王", "角色名称包含禁忌用词，请另外起名"},
        {"xxGMxx", "角色名称包含禁忌用词，请另外起名"},
    };
    // One dialog serves all the cases because a refusal leaves it open. Each case has to wait
    // until its box is gone, since messageBox() returns the first one it finds and would otherwise
    // report the previous refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(placeholder)");
        field->setString(c.name ? c.name : kPlaceholder);
        dialog->btnConfirmCallback(nullptr);
        EXPECT_TRUE(takeFrames().empty());
        EXPECT_TRUE(dialog->isVisible());
        MessageLayer* box = messageBox();
        ASSERT_NE(nullptr, box);
        EXPECT_EQ(c.message, textOf(box->findPart(MessageLayer::kTagContent)));
        cocos2d::CCMenuItemLabel* button =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(box->findPart(MessageLayer::kTagButton1));
        ASSERT_NE(nullptr, button);
        EXPECT_EQ("确定", textOf(button->getLabel()));
        EXPECT_EQ(nullptr, box->findPart(MessageLayer::kTagButton2));
        // The two waits fall on either side of the limit: at 4.8 s the box must still be there, at
        // 5.2 s it must be gone.
        run(4.8f);
        EXPECT_NE(nullptr, messageBox()) << "still there before the 5 s";
        run(0.4f);
        EXPECT_EQ(nullptr, messageBox()) << "pressed by itself";
    }
    // Accepted names open no box; no length limit of their own.
    for (const char* name : {"小明", "hero_1", "一二三四五六七八九十"}) {
        SCOPED_TRACE(name);
        field->setString(name);
        // Asks the check directly instead of confirming, so no request is sent and the dialog
        // stays open for the next name.
        EXPECT_TRUE(dialog->canChangeName());
        EXPECT_EQ(nullptr, messageBox());
    }
}

TEST_F(ChangeNameTest, ConfirmSendsTheCardSlotAndNameThenCloses) {
    struct Case {
        bool card;
        unsigned int slot;
        int sent;
    };
    // 7 is a small slot, 300 needs more than one byte on the wire, and the last case sets no card,
    // so the request carries -1 and its slot value is not used.
    for (const Case& c : {Case{true, 7, 7}, Case{true, 300, 300}, Case{false, 0, -1}}) {
        SCOPED_TRACE(c.sent);
        if (c.card) dialog->SetWalletSlot(c.slot);
        field->setString("新名字");
        dialog->btnConfirmCallback(nullptr);
        // Comparing the whole list also fails on a second frame, not just on a wrong or missing
        // one.
        EXPECT_EQ(std::vector<Bytes>{RenameFrame(c.sent, "新名字")}, takeFrames());
        EXPECT_FALSE(onStack());
        EXPECT_EQ(kPlaceholder, boxText()) << "the box is reset on closing";
        EXPECT_EQ(nullptr, messageBox());
        // The next use: a fresh dialog has no card.
        if (c.card) dialog->SetWalletSlot(ChangeNameLayer::kNoSlot);
        open();
    }
    // The bytes themselves: id 390 and length, slot 7 as 14, the UTF-8 name.
    EXPECT_EQ(
        (Bytes{0x86, 0x01, 0x0F, 0x00, 0x1C, 0x12, 0xE6, 0x96, 0xB0, 0xE5, 0x90, 0x8D, 0xE5, 0xAD, 0x97}),
        RenameFrame(7, "新名字"));
}

TEST_F(ChangeNameTest, WithoutALeadHeroConfirmDoesNothing) {
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    // With a hero this text would bring up the refusal box, so the absence of a box shows that the
    // hero is looked for before the name is checked.
    field->setString(kPlaceholder);
    dialog->btnConfirmCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(nullptr, messageBox()) << "not even checked";
    EXPECT_TRUE(onStack());
}

TEST_F(ChangeNameTest, PasteTakesTheClipboardUnlessItIsEmpty) {
    field->setString("旧名");
    dialog->btnPasteCallback(nullptr);
    EXPECT_EQ("旧名", boxText()) << "an empty clipboard changes nothing";
    cocos2d::CCUtil::setClipboardText("剪贴 名字");
    dialog->btnPasteCallback(nullptr);
    EXPECT_EQ("剪贴 名字", boxText()) << "taken as it is; the check refuses it later";
    dialog->btnConfirmCallback(nullptr);
    ASSERT_NE(nullptr, messageBox());
    EXPECT_EQ(kInvalid, textOf(messageBox()->findPart(MessageLayer::kTagContent)));
}

TEST_F(ChangeNameTest, CloseButtonLeavesTheStackAndRestoresThePlaceholder) {
    // The layout's close button reaches the dialog's own handler.
    cocos2d::SEL_MenuHandler handler = dialog->getMenuSelectorFunc("btnClose");
    ASSERT_NE(nullptr, handler);
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("Confirm"));
    EXPECT_NE(nullptr, dialog->getMenuSelectorFunc("Paste"));
    field->setString("半截名");
    (dialog->*handler)(nullptr);
    EXPECT_FALSE(onStack());
    EXPECT_EQ(kPlaceholder, boxText());
    // The dialog leaves the stack at once, but whether it is hidden is checked only after half a
    // second of frames.
    run(0.5f);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(takeFrames().empty());
}

}  // namespace changenamelayer_test

namespace changenamelayer_test {

// Reuses the whole fixture and changes only the rendering mode. The tests of the base fixture are
// not run again under this name.
class ChangeNameRender : public ChangeNameTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ChangeNameRender, TheDialogWithATypedName) {
    field->setString("新的名字");
    // Pictures are delivered before and after the ten frames, so those first asked for while
    // drawing also arrive before the last two frames are drawn and read back.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChangeNameRender", "typed"));
    // What the picture is for: the dialog on the stack with the typed name.
    EXPECT_TRUE(onStack());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ("新的名字", boxText());
}

}  // namespace changenamelayer_test

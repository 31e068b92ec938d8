// The private chat window built from the sample bundle's layout: the last six
// partners (buttons and list), the conversation read back from the profile
// history (at most eight messages, exact element names), live redraws for the
// open partner only, sending, looking, black-listing, closing, and a picture.

#include "ui/screens/social/ChatPrivateLayer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "base/XmlParse.h"
#include "cocos2d/CCLabelTTF.h"
#include "net/packets/ChatPackets.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "ChatBannerTestSupport.h"

namespace chatprivate_test {

namespace NodeUtil = Tessarine::NodeUtil;
using main_layer_test_support::mainLogged;
using Tessarine::ChatPrivateLayer;
using Tessarine::ChatPrivateListUnit;
using Tessarine::MsgUnitCtl;

// Each test starts with a freshly built dialog that has no partner yet. The helpers read back
// label text and visibility, so the checks are about what a player would see. Messages come in
// through receive(), whose arguments after the channel are the text, the sender and the receiver.
class ChatPrivateTest : public chat_banner_test_support::ChatFixture {
protected:
    void SetUp() override {
        ChatFixture::SetUp();
        dialog = build<ChatPrivateLayer>(ChatPrivateLayer::kLayoutPath);
        // A fatal failure in SetUp keeps gtest from running the test body, so the helpers can use
        // the dialog, its list and its grid without checking them again.
        ASSERT_NE(nullptr, dialog);
        ASSERT_NE(nullptr, dialog->getMessageList());
        ASSERT_NE(nullptr, dialog->getPartnerGrid());
    }

    // The shown lines, in order.
    std::vector<std::string> lines() {
        // One entry per list unit, not per message: a message that wraps takes several units, as
        // the picture test at the end shows with three messages and four lines.
        std::vector<std::string> out;
        Tessarine::CommonPageScroll* list = dialog->getMessageList();
        for (unsigned int i = 0; i < list->getUnitCounts(); ++i) out.push_back(labelText(list->getUnit(i)));
        return out;
    }
    // Gives null when the unit at that index is not a MsgUnitCtl.
    MsgUnitCtl* line(unsigned int index) { return dynamic_cast<MsgUnitCtl*>(dialog->getMessageList()->getUnit(index)); }
    std::vector<std::string> buttons() {
        std::vector<std::string> out;
        for (int i = 0; i < ChatPrivateLayer::kNameButtonCount; ++i) {
            Tessarine::CMenuTTFLabel* button = dialog->getNameButton(i);
            // Hidden buttons are left out, so the length of the result is the number of partners
            // on offer and an empty result means no button shows.
            if (button && button->isVisible()) out.push_back(labelText(button->getLabel()));
        }
        return out;
    }
    std::vector<std::string> cells() {
        std::vector<std::string> out;
        Tessarine::CommonGrid* grid = dialog->getPartnerGrid();
        for (unsigned int i = 0; i < grid->getUnitCount(); ++i) out.push_back(labelText(grid->getUnit(i)));
        return out;
    }
    Tessarine::CTextField* input() {
        return dynamic_cast<Tessarine::CTextField*>(NodeUtil::getDeepChildByTag(dialog, ChatPrivateLayer::kInputTag));
    }
    // The bytes expected on the wire for a private message from Hero. Tests compare whole frames,
    // so a wrong channel, sender or receiver fails them just as a wrong text does.
    static std::vector<unsigned char> MsgFrame(const char* text, const char* target) {
        Tessarine::NetPacket_Msg packet(57);
        packet.channel = 1;
        packet.text = text;
        packet.sender = "Hero";
        packet.receiver = target;
        return test_support::PacketFrame(packet);
    }

    ChatPrivateLayer* dialog = nullptr;
};

TEST_F(ChatPrivateTest, KeepsTheLastSixPartnersNewestFirst) {
    // Every new name goes in at the front, so the buttons read in the reverse of this order.
    for (const char* name : {"A1", "B2", "C3", "D4", "E5", "F6"}) dialog->setTargetName(name);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"F6", "E5", "D4", "C3", "B2", "A1"}));
    // A seventh pushes the oldest out of the buttons and the list.
    dialog->setTargetName("G7");
    // G7 enters at the front and A1, the oldest of seven, falls off the end.
    const std::vector<std::string> seven{"G7", "F6", "E5", "D4", "C3", "B2"};
    EXPECT_EQ(buttons(), seven);
    EXPECT_EQ(cells(), seven);
    // The cell tags follow the new order too: tag 0 belongs to the cell now at index 0.
    EXPECT_EQ(dialog->getPartnerGrid()->getUnitByTag(0), dialog->getPartnerGrid()->getUnit(0));
    EXPECT_EQ(text(dialog, ChatPrivateLayer::kTitleTag), "G7");
    // Choosing a listed name again, in another case, moves it to the front.
    dialog->setTargetName("c3");
    // "c3" matches the stored "C3" without regard to case, so the old entry is taken out and the
    // new spelling goes in front. The count stays at six and B2 keeps its place at the end.
    const std::vector<std::string> moved{"c3", "G7", "F6", "E5", "D4", "B2"};
    EXPECT_EQ(buttons(), moved);
    EXPECT_EQ(cells(), moved);
    EXPECT_EQ(dialog->getTargetName(), "c3");
}

TEST_F(ChatPrivateTest, FewerPartnersHideTheSpareButtons) {
    EXPECT_TRUE(buttons().empty());
    dialog->setTargetName("Alice");
    dialog->setTargetName("Bob");
    EXPECT_EQ(buttons(), (std::vector<std::string>{"Bob", "Alice"}));
    // Two partners fill buttons 0 and 1, so index 2 is the first spare one.
    EXPECT_FALSE(dialog->getNameButton(2)->isVisible());
    // Pressing a button chooses its name; a hidden one does nothing.
    dialog->btnTalkedNameCallback(dialog->getNameButton(1));
    // Button 1 held Alice because Bob was chosen last. Choosing her moves her to the front, which
    // is why the list cell at index 1 reads Bob further down.
    EXPECT_EQ(dialog->getTargetName(), "Alice");
    dialog->btnTalkedNameCallback(dialog->getNameButton(4));
    EXPECT_EQ(dialog->getTargetName(), "Alice");
    // So does a click on a list cell.
    ChatPrivateListUnit* cell = dynamic_cast<ChatPrivateListUnit*>(dialog->getPartnerGrid()->getUnit(1));
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(labelText(cell), "Bob");
    cell->rnOnNativeTouchEvent(cocos2d::CCPoint(0, 0), cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(dialog->getTargetName(), "Bob");
}

TEST_F(ChatPrivateTest, ShowsTheStoredConversationWithOwnLinesGreen) {
    // Both messages arrive before a partner is chosen, so the lines checked below can only come
    // from the stored history that setTargetName reads.
    receive(1, "你好", "Alice", "Hero");
    receive(1, "hi", "Hero", "Alice");
    dialog->setTargetName("Alice");
    EXPECT_EQ(lines(), (std::vector<std::string>{"【私聊】Alice对我:你好", "【私聊】我对Alice:hi"}));
    const cocos2d::ccColor3B partner = line(0)->getColor();
    const cocos2d::ccColor3B own = line(1)->getColor();
    // The partner's colour is not pinned to a value; it only has to differ from the green (20,
    // 255, 20) of the player's own lines.
    EXPECT_FALSE(partner.r == 20 && partner.g == 255 && partner.b == 20);
    EXPECT_TRUE(own.r == 20 && own.g == 255 && own.b == 20);
}

TEST_F(ChatPrivateTest, TheNinthMessageLeavesEight) {
    dialog->setTargetName("Alice");
    // The messages run from msg1 to msg9. With room for eight, msg1 is dropped, leaving msg2 first
    // and msg9 last.
    for (int i = 1; i <= 9; ++i) receive(1, ("msg" + std::to_string(i)).c_str(), "Alice", "Hero");
    const std::vector<std::string> shown = lines();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown.front(), "【私聊】Alice对我:msg2");
    EXPECT_EQ(shown.back(), "【私聊】Alice对我:msg9");
}

TEST_F(ChatPrivateTest, TheSamePartnerInAnotherCaseDoesNotReload) {
    receive(1, "one", "Alice", "Hero");
    dialog->setTargetName("Alice");
    ASSERT_EQ(lines().size(), 1u);
    // This empties the shown list but not the history, so any reload would bring "one" back. The
    // list staying empty proves that "ALICE" was taken as the partner already open, and the old
    // spelling is kept as well.
    dialog->getMessageList()->clear();
    dialog->setTargetName("ALICE");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(dialog->getTargetName(), "Alice");
    // Another partner and back reads the history again.
    dialog->setTargetName("Bob");
    dialog->setTargetName("Alice");
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(ChatPrivateTest, OnlyTheOpenPartnersMessagesRedraw) {
    dialog->setTargetName("Alice");
    receive(1, "one", "Alice", "Hero");
    ASSERT_EQ(lines().size(), 1u);
    // Clearing the list makes a redraw visible: if either message to or from Bob caused one,
    // Alice's stored line would reappear.
    dialog->getMessageList()->clear();
    receive(1, "not yours", "Bob", "Hero");
    receive(1, "to bob", "Hero", "Bob");
    EXPECT_TRUE(lines().empty());
    // Words to the partner in another letter case redraw the partner's own
    // history (a name in another case is stored apart).
    receive(1, "two", "Hero", "ALICE");
    // The redraw did happen, since the list was empty before, but "two" is stored under "ALICE"
    // and the window reads the history of "Alice", which holds just "one".
    EXPECT_EQ(lines(), (std::vector<std::string>{"【私聊】Alice对我:one"}));
    receive(1, "three", "Hero", "Alice");
    // Sent to the exact name, "three" joins "one" in the same history, which makes two lines.
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(ChatPrivateTest, APartnersVipLevelGivesTheirLinesABadge) {
    dialog->setTargetName("Alice");
    receive(1, "hi", "Hero", "Alice");
    // The last argument is the sender's VIP level, which must reach the line's badge.
    receive(1, "yo", "Alice", "Hero", 3);
    ASSERT_EQ(lines().size(), 2u);
    // Own lines never carry the badge.
    EXPECT_EQ(nullptr, line(0)->getBadge());
    ASSERT_NE(nullptr, line(1)->getBadge());
    EXPECT_EQ(line(1)->getVip(), 3);
    // Room for the badge between the tag and the words.
    const std::string tag = "【私聊】";
    const std::string shown = lines()[1];
    ASSERT_EQ(shown.compare(0, tag.size(), tag), 0);
    // The tag's size is in bytes, so this index is the first byte after the closing bracket. A
    // space there shows that the words were moved along to make room.
    EXPECT_EQ(shown[tag.size()], ' ');
    EXPECT_NE(shown.find("Alice对我:yo"), std::string::npos);
}

TEST_F(ChatPrivateTest, HistoryIsFoundByExactNamesOnly) {
    // Elements that a name split at "/" would reach.
    kdx_singlebyte::XmlNode* mine = app->getProfile().AddNode("Chat")->AddNode("Hero");
    // Builds a/b/d below the hero's own history. A lookup that treated "a/b" as a path would
    // arrive at b and find the filled entry d, while an exact lookup finds no element of that
    // name.
    kdx_singlebyte::XmlNode* entry = mine->AddNode("a")->AddNode("b")->AddNode("d");
    entry->AddAttrib("m") = "secret";
    entry->AddAttrib("s") = "he";
    EXPECT_EQ(nullptr, ChatPrivateLayer::FindHistory("Hero", "a/b"));
    dialog->setTargetName("a/b");
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(dialog->getTargetName(), "a/b");
    // The plain name "a" is found in the same tree, so the null for "a/b" came from the name and
    // not from a missing hero node.
    EXPECT_NE(nullptr, ChatPrivateLayer::FindHistory("Hero", "a"));
}

TEST_F(ChatPrivateTest, SendsTheTrimmedTextToThePartner) {
    dialog->setTargetName("Alice");
    input()->setString("  hello  ");
    dialog->btnSentCallback(nullptr);
    const std::vector<std::vector<unsigned char>> sent = takeFrames();
    ASSERT_EQ(sent.size(), 1u);
    // The spaces at both ends are gone from the frame, and the box is emptied once the text has
    // been sent.
    EXPECT_EQ(sent[0], MsgFrame("hello", "Alice"));
    EXPECT_STREQ(input()->getString(), "");
    // Nothing shows until the server's copy arrives.
    EXPECT_TRUE(lines().empty());
    // A blank text sends nothing and stays.
    input()->setString("   ");
    dialog->btnSentCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_STREQ(input()->getString(), "   ");
}

TEST_F(ChatPrivateTest, WritingToOneselfIsRefusedOnTheExactNameOnly) {
    // The player's own name is accepted as a partner; the refusal comes at sending, with a toast
    // instead of a frame.
    dialog->setTargetName("Hero");
    input()->setString("me");
    dialog->btnSentCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(test_support::TakeToast(), ChatPrivateLayer::kSelfChatText);
    // The detour through Bob is needed. Going straight from "Hero" to "hero" would count as the
    // same partner and keep the old spelling, so the send would be refused again.
    dialog->setTargetName("Bob");
    dialog->setTargetName("hero");
    // The box is not filled again: the refused text "me" stayed in it and goes out now.
    dialog->btnSentCallback(nullptr);
    const std::vector<std::vector<unsigned char>> sent = takeFrames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], MsgFrame("me", "hero"));
    EXPECT_EQ(test_support::TakeToast(), "");
}

TEST_F(ChatPrivateTest, PartnerRequestsNeedAPartner) {
    // Each handler as the layout binds it.
    struct Case {
        const char* name;
        // The id of the frame, carrying the partner's name, that the handler must send.
        unsigned short id;
    } cases[] = {{"btnDetail", 52}, {"btnBlackList", 123}};
    auto press = [this](const char* name) {
        ChatPrivateLayer* target = dialog;
        // The handler is looked up by its name string, so a handler missing from the dialog's
        // selector table fails here. The assertion leaves just this lambda, not the whole test.
        cocos2d::SEL_MenuHandler handler = target->getMenuSelectorFunc(name);
        ASSERT_NE(nullptr, handler) << name;
        (target->*handler)(nullptr);
    };
    for (const Case& c : cases) {
        press(c.name);
        EXPECT_TRUE(takeFrames().empty()) << c.name;
    }
    // Checked without a partner only, so it stands outside the table of handlers that are also
    // pressed with one.
    press("btnFriend");
    EXPECT_TRUE(takeFrames().empty());
    dialog->setTargetName("Alice");
    for (const Case& c : cases) {
        press(c.name);
        const std::vector<std::vector<unsigned char>> sent = takeFrames();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0], NameFrame(c.id, "Alice")) << c.name;
    }
}

TEST_F(ChatPrivateTest, CloseLeavesTheUiStack) {
    dialog->btnCloseCallback(nullptr);
    ASSERT_EQ(hooks.pops.size(), 1u);
    EXPECT_EQ(hooks.pops[0], dialog);
}

TEST_F(ChatPrivateTest, WithoutTheMessageListTheWindowStillOpens) {
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + ChatPrivateLayer::kLayoutPath,
                                          {{"t=\"13762\"", "t=\"13769\""}}, "chat_private_nolist.xml");
    // A second window beside the fixture's dialog, built from a layout copy in which the list's
    // tag was changed so that the lookup by tag fails.
    ChatPrivateLayer* bare = build<ChatPrivateLayer>(path);
    ASSERT_NE(nullptr, bare);
    EXPECT_TRUE(mainLogged("ChatPrivateLayer::initAfterCreate faild : cannot find node by tag[13762]"));
    receive(1, "one", "Alice", "Hero");
    // Alice has a stored line by now, so choosing her takes the path that would fill the list. It
    // must get by without one and still set the name and the first button.
    bare->setTargetName("Alice");
    EXPECT_EQ(bare->getTargetName(), "Alice");
    EXPECT_EQ(labelText(bare->getNameButton(0)->getLabel()), "Alice");
}

// ---- a picture ----

class ChatPrivateRender : public ChatPrivateTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ChatPrivateRender, AConversation) {
    for (const char* name : {"小明", "Bob", "张三"}) dialog->setTargetName(name);
    receive(1, "今天去打副本吗?", "张三", "Hero", 4);
    receive(1, "好啊,等我五分钟", "Hero", "张三");
    receive(1, "我在城门口等你,记得带上药水和回城卷轴,这次副本的首领很难打", "张三", "Hero", 4);
    dialog->setVisible(true);
    ASSERT_TRUE(deliverPictures());
    // Fifteen frames of a thirtieth of a second, half a second of screen time, before the picture
    // is read.
    renderer.runFrames(15, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChatPrivateRender", "conversation"));
    // What the picture is for: the partners newest first, the chosen one's
    // name over the talk, and the talk in order.
    EXPECT_EQ(buttons(), (std::vector<std::string>{"张三", "Bob", "小明"}));
    EXPECT_EQ(dialog->getTargetName(), "张三");
    EXPECT_EQ(text(dialog, ChatPrivateLayer::kTitleTag), "张三");
    // The partner's lines keep room for the VIP badge; the long one wraps.
    std::vector<std::string> words = lines();
    // The number of spaces that make room for the badge is not part of the check. None of the
    // messages contains a space of its own, so removing them all loses nothing.
    for (std::string& w : words) w.erase(std::remove(w.begin(), w.end(), ' '), w.end());
    EXPECT_EQ(words, (std::vector<std::string>{"【私聊】张三对我:今天去打副本吗?", "【私聊】我对张三:好啊,等我五分钟",
                                               "【私聊】张三对我:我在城门口等你,记得带上药水和回城",
                                               "卷轴,这次副本的首领很难打"}));
    ASSERT_NE(nullptr, line(0)->getBadge());
    EXPECT_EQ(4, line(0)->getVip());
    EXPECT_EQ(nullptr, line(1)->getBadge());
    EXPECT_NE(nullptr, line(2)->getBadge());
}

}  // namespace chatprivate_test

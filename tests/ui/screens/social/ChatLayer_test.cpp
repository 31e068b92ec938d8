// The chat window built from the sample bundle on a main game layer: lines
// per channel with their tags, badge room, colours and click targets, wrapped
// messages dropped whole, the name popup, sending, the channel rules, the
// record button's counter and microphone, and the voice play controls.

#include "ui/screens/social/ChatLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/CommonHeader.h"
#include "app/PallwickTouchDispatcher.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCSprite.h"
#include "net/packets/ChatPackets.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FeatureCells.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/social/ChatLines.h"
#include "ui/screens/social/MsgUnitCtl.h"
#include "subject/QMSocietySubject.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMVoiceChatCache.h"

namespace chatlayer_test {

using main_layer_test_support::OwnMainLayerFixture;
using main_layer_test_support::PresetMainSceneHooks;
using Tessarine::ChatBtnsLayer;
using Tessarine::ChatLayer;
using Tessarine::ChatType;
using Tessarine::MsgUnitCtl;
namespace NodeUtil = Tessarine::NodeUtil;
using Tessarine::VoiceChatInfoCtl;
using Frames = std::vector<std::vector<unsigned char>>;

// The UI stack's pops, noted before they run.
class PopNotingHooks : public PresetMainSceneHooks {
public:
    // The node is noted before the base call because the pop may remove it.
    void popTopmostUI(Tessarine::CMainGameLayer* layer, cocos2d::CCNode* node, bool flag) override {
        pops.push_back(node);
        PresetMainSceneHooks::popTopmostUI(layer, node, flag);
    }
    // Kept for comparing addresses only: a node in here may be gone after its pop.
    std::vector<cocos2d::CCNode*> pops;
};

class ChatTest : public OwnMainLayerFixture<PopNotingHooks> {
protected:
    // The channels are initialised before the main layer is entered, and frames are captured last,
    // so that what a test takes comes from its own steps. The base set-up must come first as it
    // provides the hero and its channels.
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        for (int i = 0; i < Tessarine::ChatType_Count; ++i) hero->chats[i]->Initialize(hero);
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    }
    void TearDown() override {
        // The window goes before the main layer it hangs on. The null check matters because a test
        // may have removed the window itself and cleared the pointer, or never have got one.
        if (chat) chat->removeFromParentAndCleanup(true);
        chat = nullptr;
        // Takes away a toast the test left unread, so that the next test does not find it.
        test_support::TakeToast();
        OwnMainLayerFixture::TearDown();
    }

    // Builds the window from its layout and remembers it for the helpers below. They use chat
    // without a null check, so a test asserts the result before it calls any of them.
    ChatLayer* open() {
        chat = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ChatLayer>(
            ChatLayer::kLayoutPath, mainLayer);
        return chat;
    }

    // A message arriving on a channel from someone (the hero when sender is "Hero").
    void receive(ChatType type, const char* sender, const char* text, unsigned char vip = 0,
                 const char* target = "") {
        // Goes straight to the channel's own object, so any channel can be fed whether or not its
        // tab is open. Voice messages take the way through the hero instead.
        hero->chats[type]->receivedMsg(text, sender, target, false, 0, 0, vip);
    }
    void receiveVoice(ChatType type, const char* sender, unsigned int voiceId, unsigned int seconds) {
        hero->Chat_receiveVoiceChatMsg(type, sender, voiceId, seconds);
    }

    Tessarine::CommonPageScroll* list() { return chat->getList(); }
    unsigned int lineCount() { return list()->getUnitCounts(); }
    // Null when the unit is not a message line, which is why lineText() and voiceControl() check
    // it.
    MsgUnitCtl* line(unsigned int index) { return dynamic_cast<MsgUnitCtl*>(list()->getUnit(index)); }
    std::string lineText(unsigned int index) {
        MsgUnitCtl* unit = line(index);
        return unit && unit->getString() ? unit->getString() : "<none>";
    }
    Tessarine::CTextField* input() {
        return dynamic_cast<Tessarine::CTextField*>(NodeUtil::getDeepChildByTag(chat, ChatLayer::kInputTag));
    }
    // The lines of the list use the same font as the input, so expected widths, heights and badge
    // room are measured with this name and size.
    std::string fontName() { return input()->getTextField()->getFontName(); }
    int fontSize() { return static_cast<int>(input()->getTextField()->getFontSize()); }
    // Room the badge takes in the list's font.
    std::string badgeRoom() {
        // ComposeLine writes one space more than BadgeSpaces counts: a count of 3 gives four
        // spaces. The expected text needs the same extra one.
        return std::string(Tessarine::ChatLines::BadgeSpaces(fontName().c_str(), fontSize()) + 1, ' ');
    }
    // The control is a child of its message line, so it moves and leaves with it. A plain text
    // line gives null.
    VoiceChatInfoCtl* voiceControl(unsigned int index) {
        MsgUnitCtl* unit = line(index);
        return unit ? dynamic_cast<VoiceChatInfoCtl*>(unit->getChildByTag(ChatLayer::kVoiceControlTag))
                    : nullptr;
    }
    static bool playing(VoiceChatInfoCtl* control) {
        cocos2d::CCNode* on = control->getChildByTag(VoiceChatInfoCtl::kPlayingTag);
        cocos2d::CCNode* off = control->getChildByTag(VoiceChatInfoCtl::kIdleTag);
        // True only when the playing picture is shown and the idle one is hidden. If either is
        // missing or both are visible the result is false, so false alone does not prove that the
        // idle picture is up.
        return on && off && on->isVisible() && !off->isVisible();
    }
    void cache(unsigned int voiceId, unsigned int seconds) {
        // Any few bytes will do as voice data: what counts for the tests is that the id is found
        // in the cache, and with which length.
        app->getVoiceChatCache()->AddNewCacheData(voiceId, std::vector<char>{1, 2, 3}, seconds);
    }
    // Builds the complete frame expected for a voice request, so a comparison covers the packet id
    // and both fields at once.
    static std::vector<unsigned char> voiceRequest(unsigned int voiceId, unsigned int channel) {
        Tessarine::NetPacket_VoiceChat_RequestData packet(373);
        packet.voiceId = voiceId;
        packet.channel = channel;
        return test_support::PacketFrame(packet);
    }
    // This and the next two helpers hand the event straight to the control's handler, with a zero
    // position and no touch object. Neither hit testing nor the dispatcher takes part;
    // ChatTouchTest covers that path.
    void press() { chat->getRecordButton()->rnOnNativeTouchEvent(cocos2d::CCPointZero, 0x200, nullptr); }
    void leave() { chat->getRecordButton()->rnOnNativeTouchEvent(cocos2d::CCPointZero, 0x800, nullptr); }
    void click(MsgUnitCtl* unit) { unit->rnOnNativeTouchEvent(cocos2d::CCPointZero, 0x1, nullptr); }
    // A button of the window's layout pressed by the player.
    void pressButton(int tag) { chat->btnCallback(NodeUtil::getDeepChildByTag(chat, tag)); }

    // Not owned: the window belongs to the main layer it was added to.
    ChatLayer* chat = nullptr;
};

TEST_F(ChatTest, BuildsOnTheWorldChannelWithItsPartsFound) {
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(Tessarine::ChatType_World, chat->getChannel());
    EXPECT_TRUE(chat->PlayVoiceEnable());
    ASSERT_NE(nullptr, chat->getRecordButton());
    ASSERT_NE(nullptr, chat->getNamePopup());
    EXPECT_FALSE(chat->getNamePopup()->isVisible());
    // The private hint and the microphone parts exist in the layout from the start and must be
    // hidden until their channel or a press asks for them.
    EXPECT_FALSE(shown(chat, ChatLayer::kPrivateHintTag));
    for (int tag : ChatLayer::kMicTags) EXPECT_FALSE(shown(chat, tag)) << tag;
    // The record picture moved into its wrapper, which took its place.
    cocos2d::CCNode* picture = NodeUtil::getDeepChildByTag(chat, ChatLayer::kRecordTag);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(chat->getRecordButton(), picture->getParent());
    // The picture's position counts from its wrapper now, so it is 0 while the wrapper stands
    // where the picture was.
    EXPECT_EQ(0.0f, picture->getPositionX());
    // The wrapper is 1.2 times as wide as the picture: 72 becomes 86.4.
    EXPECT_FLOAT_EQ(72.0f * 1.2f, chat->getRecordButton()->getContentSize().width);
    for (const char* name :
         {"btnCallback", "worldCallback", "privateCallback", "gangCallback", "systemCallback"})
        EXPECT_NE(nullptr, chat->getMenuSelectorFunc(name)) << name;
    // A name the window does not know gives null, which keeps the loop above from passing on a
    // lookup that answers to everything.
    EXPECT_EQ(nullptr, chat->getMenuSelectorFunc("btnClose"));
    // The list's font has a space width, so the badge room is more than one space.
    EXPECT_GT(Tessarine::ChatLines::BadgeSpaces(fontName().c_str(), fontSize()), 0u);
}

TEST_F(ChatTest, AWindowWithoutItsListFailsWithTheTagLogged) {
    // With the tag 13704 changed to 13799 the list is not found. The window cannot work without
    // it, so creation gives null, and chat stays null with nothing to remove afterwards.
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + ChatLayer::kLayoutPath,
                                          {{"t=\"13704\"", "t=\"13799\""}}, "chat_no_list.xml");
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<ChatLayer>(
                           path.c_str(), mainLayer));
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "ChatLayer::initAfterCreate faild : cannot find node by tag[13704]"));
}

// One message and what it should look like. The expected line is put together from tag, badge room
// if room is set, and text; badge, own and clickName are checked on the line's parts.
struct LineCase {
    const char* name;
    ChatType channel;
    const char* sender;
    const char* target;
    unsigned char vip;
    // Expected: the tag and whether badge room follows it, the text after it.
    const char* tag;
    bool room;
    const char* text;
    bool badge;
    bool own;
    const char* clickName;
};

// The rows differ in one rule each. Room and badge need a level, but an own private line has
// neither even with level 4. "hero" is the player in spite of its small letter. The system line
// gets no tag from the window, as "【系统】:" already belongs to its text, and with no sender it has
// no name to tap.
const LineCase kLineCases[] = {
    {"world with VIP", Tessarine::ChatType_World, "Bob", "", 3, "【世界】", true, "Bob:你好", true, false,
     "Bob"},
    {"world without VIP", Tessarine::ChatType_World, "Bob", "", 0, "【世界】", false, "Bob:你好", false,
     false, "Bob"},
    {"own world line", Tessarine::ChatType_World, "hero", "", 2, "【世界】", true, "hero:你好", true, true,
     "hero"},
    {"guild with VIP", Tessarine::ChatType_Guild, "Ann", "", 1, "【宗门】", true, "Ann:你好", true, false,
     "Ann"},
    {"private from a partner", Tessarine::ChatType_Private, "Bob", "Hero", 4, "【私聊】", true,
     "Bob对我:你好", true, false, "Bob"},
    {"own private line", Tessarine::ChatType_Private, "Hero", "Bob", 4, "【私聊】", false, "我对Bob:你好",
     false, true, "Hero"},
    {"system line", Tessarine::ChatType_System, "", "", 0, "", false, "【系统】:你好", false, false, ""},
};

class ChatLineTest : public ChatTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ChatLineTest, ShowsTheMessageAsItsChannelDoes) {
    const LineCase& c = GetParam();
    ASSERT_NE(nullptr, open());
    // The channel is opened before the message arrives, because a line shows up at once only on
    // the open channel.
    chat->changeChannel(c.channel, true);
    // A system broadcast brings just a text, with no sender, target or level, and so has an entry
    // of its own.
    if (c.channel == Tessarine::ChatType_System) {
        hero->chats[c.channel]->OnReciveSystemBroadcast("你好");
    } else {
        receive(c.channel, c.sender, "你好", c.vip, c.target);
    }
    ASSERT_EQ(1u, lineCount());
    MsgUnitCtl* unit = line(0);
    ASSERT_NE(nullptr, unit);
    // For the first case this is "【世界】", then the badge room, then "Bob:你好".
    EXPECT_EQ(std::string(c.tag) + (c.room ? badgeRoom() : "") + c.text, lineText(0));
    EXPECT_EQ(c.badge, unit->getBadge() != nullptr);
    EXPECT_EQ(c.clickName, std::string(unit->getName().c_str()));
    const cocos2d::ccColor3B colour = unit->getColor();
    // The player's own lines have one fixed green on every channel tried here; other lines take
    // the colour of the channel from the table.
    const cocos2d::ccColor3B want = c.own ? cocos2d::ccc3(20, 255, 20) : Tessarine::c_vMsgColors[c.channel];
    EXPECT_EQ(want.r, colour.r);
    EXPECT_EQ(want.g, colour.g);
    EXPECT_EQ(want.b, colour.b);
    // A first line spans the list.
    EXPECT_FLOAT_EQ(list()->getViewSize().width, unit->getDimensions().width);

    // Rebuilding the channel from the model gives the same line.
    chat->updateContentShow();
    ASSERT_EQ(1u, lineCount());
    EXPECT_EQ(std::string(c.tag) + (c.room ? badgeRoom() : "") + c.text, lineText(0));
}

INSTANTIATE_TEST_SUITE_P(Channels, ChatLineTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             std::string name = info.param.name;
                             // A parameter name may hold only letters, digits and underscores and
                             // has to be unique, so "world with VIP" becomes "world_with_VIP".
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST_F(ChatTest, ALongMessageWrapsWithOnlyItsFirstLineTappable) {
    ASSERT_NE(nullptr, open());
    std::string text;
    // Twelve times fourteen characters make 168, enough for at least three lines.
    for (int i = 0; i < 12; ++i) text += "天下英雄出我辈一入江湖岁月催";
    receive(Tessarine::ChatType_World, "Bob", text.c_str(), 5);
    ASSERT_GE(lineCount(), 3u);
    const float width = list()->getViewSize().width;
    // Collects the lines one after another. The result must equal the unbroken message, so a break
    // may neither drop nor add a character.
    std::string joined;
    for (unsigned int i = 0; i < lineCount(); ++i) {
        SCOPED_TRACE(i);
        MsgUnitCtl* unit = line(i);
        ASSERT_NE(nullptr, unit);
        joined += lineText(i);
        // Each line is measured by itself and must fit the list, the first one including its tag
        // and badge room.
        const long measured =
            Tessarine::ChatLines::TextWidth(unit->getString(), fontName().c_str(), fontSize());
        EXPECT_LE(measured, static_cast<long>(width));
        if (i == 0) {
            EXPECT_FLOAT_EQ(width, unit->getDimensions().width);
            EXPECT_EQ("Bob", std::string(unit->getName().c_str()));
            EXPECT_NE(nullptr, unit->getBadge());
        } else {
            // Continuation lines are as wide as their text, carry no name and no badge.
            EXPECT_FLOAT_EQ(static_cast<float>(measured) + 4.0f, unit->getDimensions().width);
            EXPECT_TRUE(unit->getName().IsEmpty());
            EXPECT_EQ(nullptr, unit->getBadge());
        }
        const long height = Tessarine::ChatLines::LineHeight(fontName().c_str(), fontSize());
        EXPECT_FLOAT_EQ(static_cast<float>(height) + 4.0f, unit->getDimensions().height);
    }
    EXPECT_EQ("【世界】" + badgeRoom() + "Bob:" + text, joined);
}

TEST_F(ChatTest, ASystemMessageSpansTheListOnEveryLine) {
    ASSERT_NE(nullptr, open());
    std::string text;
    for (int i = 0; i < 10; ++i) text += "服务器将于今晚维护请各位侠士提前下线";
    // An empty sender makes this a system message although it runs on the world channel. It has no
    // name to tap, so all its lines may span the list, unlike the continuation lines of a player's
    // message.
    hero->chats[Tessarine::ChatType_World]->receivedMsg(text.c_str(), "", "", false, 0, 0, 0);
    ASSERT_GE(lineCount(), 2u);
    for (unsigned int i = 0; i < lineCount(); ++i) {
        EXPECT_FLOAT_EQ(list()->getViewSize().width, line(i)->getDimensions().width) << i;
        EXPECT_TRUE(line(i)->getName().IsEmpty()) << i;
    }
    // The first 16 bytes are checked: the tag takes 12, the colon 1 and the first character of the
    // text 3. The colon stays although there is no sender in front of it.
    EXPECT_EQ(std::string("【世界】") + ":" + text.substr(0, 3), lineText(0).substr(0, 16));
}

// Fills a channel to its limit: the first message wraps over several lines,
// a system message follows it, then short ones.
class ChatDropTest : public ChatTest {
protected:
    std::string longText() {
        std::string text;
        // Eight times fourteen characters make 112, so the message wraps.
        for (int i = 0; i < 8; ++i) text += "天下英雄出我辈一入江湖岁月催";
        return text;
    }
    // Needs an empty list with this channel open, since the number of lines of the first message
    // is read off the whole list.
    void fill(ChatType type) {
        receive(type, "Old", longText().c_str());
        firstLines = lineCount();
        hero->chats[type]->receivedMsg("系统消息", "", "", false, 0, 0, 0);
        // Two messages are already in, so counting from 2 brings the channel exactly to its limit
        // without dropping anything yet.
        for (size_t i = 2; i < Tessarine::QMBaseChat::c_MaxPublicMessages; ++i)
            receive(type, "Bob", ("第" + std::to_string(i) + "条").c_str());
    }
    // Lines taken by the first, wrapped message: what the list should lose when that message is
    // dropped.
    unsigned int firstLines = 0;
};

TEST_F(ChatDropTest, TheOldestMessageLeavesWithAllItsLines) {
    ASSERT_NE(nullptr, open());
    fill(Tessarine::ChatType_World);
    ASSERT_GE(firstLines, 2u);
    const unsigned int before = lineCount();
    receive(Tessarine::ChatType_World, "Bob", "最新");
    // The wrapped message went whole; the system message after it stayed.
    EXPECT_EQ(before - firstLines + 1, lineCount());
    EXPECT_EQ("【世界】:系统消息", lineText(0));
    EXPECT_EQ("【世界】Bob:最新", lineText(lineCount() - 1));
    // The next message drops the system one, which is a single line, so the list now begins with
    // number 2, the first of the short ones.
    receive(Tessarine::ChatType_World, "Bob", "再来");
    EXPECT_EQ("【世界】Bob:第2条", lineText(0));
}

TEST_F(ChatDropTest, OnTheSystemChannelOnlyTheOldestMessageLeaves) {
    ASSERT_NE(nullptr, open());
    chat->changeChannel(Tessarine::ChatType_System, true);
    fill(Tessarine::ChatType_System);
    const unsigned int before = lineCount();
    // Each message takes at least one line, so fewer lines than the limit would mean that the
    // channel was not filled.
    ASSERT_GE(before, Tessarine::QMBaseChat::c_MaxPublicMessages);
    hero->chats[Tessarine::ChatType_System]->receivedMsg("最新", "", "", false, 0, 0, 0);
    // The wrapped message takes all its lines with it and the new one adds one. If it wrapped over
    // three lines, the list would be two shorter.
    EXPECT_EQ(before - firstLines + 1, lineCount());
    EXPECT_EQ("【系统】:系统消息", lineText(0));
}

TEST_F(ChatTest, MessagesOfOtherChannelsWaitForTheirTab) {
    ASSERT_NE(nullptr, open());
    receive(Tessarine::ChatType_Guild, "Ann", "宗门消息");
    // The message is kept by its channel but adds no line here. Opening the tab then builds the
    // list from what the channel has kept.
    EXPECT_EQ(0u, lineCount());
    chat->setChannel(Tessarine::ChatType_Guild);
    EXPECT_EQ(Tessarine::ChatType_Guild, chat->getChannel());
    ASSERT_EQ(1u, lineCount());
    EXPECT_EQ("【宗门】Ann:宗门消息", lineText(0));
    // Numbers outside the known channels are ignored as a whole: the window stays on the guild
    // channel.
    chat->changeChannel(static_cast<ChatType>(7), true);
    chat->changeChannel(static_cast<ChatType>(-1), true);
    EXPECT_EQ(Tessarine::ChatType_Guild, chat->getChannel());
}

// What a channel should show. The input flag stands for the send button as well, since the two
// appear and vanish together.
struct ChannelRule {
    ChatType channel;
    bool input;
    bool hint;
    bool record;
};

TEST_F(ChatTest, EachChannelShowsItsOwnParts) {
    ASSERT_NE(nullptr, open());
    const ChannelRule rules[] = {
        {Tessarine::ChatType_World, true, false, true},
        {Tessarine::ChatType_Private, false, true, false},
        // The guild channel records only for a hero with a guild.
        {Tessarine::ChatType_Guild, true, false, false},
        {Tessarine::ChatType_System, false, false, false},
    };
    for (const ChannelRule& rule : rules) {
        SCOPED_TRACE(rule.channel);
        // A draft is put in before each change, so that the empty input afterwards shows that the
        // change cleared it.
        input()->setString("草稿");
        chat->setChannel(rule.channel);
        EXPECT_EQ(rule.channel, chat->getChannel());
        EXPECT_STREQ("", input()->getString());
        EXPECT_EQ(rule.input, shown(chat, ChatLayer::kInputTag));
        EXPECT_EQ(rule.input, shown(chat, ChatLayer::kSendTag));
        EXPECT_EQ(rule.hint, shown(chat, ChatLayer::kPrivateHintTag));
        EXPECT_EQ(rule.record, chat->getRecordButton()->isVisible());
    }
    // With false as second argument the channel is opened with the send button switched off.
    chat->changeChannel(Tessarine::ChatType_World, false);
    cocos2d::CCMenuItem* send =
        dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(chat, ChatLayer::kSendTag));
    ASSERT_NE(nullptr, send);
    EXPECT_FALSE(send->isEnabled());
}

TEST_F(ChatTest, SendingTrimsAndSaysOnTheChannel) {
    ASSERT_NE(nullptr, open());
    // Nothing at all and nothing but spaces are both treated as empty: no frame goes out and the
    // input keeps what was typed.
    for (const char* blank : {"", "    "}) {
        input()->setString(blank);
        pressButton(ChatLayer::kSendTag);
        EXPECT_TRUE(takeFrames().empty()) << "'" << blank << "'";
        EXPECT_STREQ(blank, input()->getString());
    }
    // Spaces at both ends are cut before sending, so the packet and the echoed line carry "大家好"
    // alone.
    input()->setString("  大家好 ");
    pressButton(ChatLayer::kSendTag);
    Tessarine::NetPacket_Msg expected(57);
    expected.channel = 0;
    expected.text = "大家好";
    expected.sender = "Hero";
    // Compares the full list of frames, so a second or different packet would fail the test too.
    EXPECT_EQ(Frames{test_support::PacketFrame(expected)}, takeFrames());
    EXPECT_STREQ("", input()->getString());
    // The world channel echoes the player's own words at once.
    ASSERT_EQ(1u, lineCount());
    EXPECT_EQ("【世界】Hero:大家好", lineText(0));
    const cocos2d::ccColor3B colour = line(0)->getColor();
    EXPECT_EQ(20, colour.r);
    EXPECT_EQ(255, colour.g);
}

TEST_F(ChatTest, CloseLeavesTheStack) {
    ASSERT_NE(nullptr, open());
    // The window is put on the UI stack first, so that closing has an entry to take off.
    mainLayer->pushUI(chat, 0, true);
    pressButton(ChatLayer::kCloseTag);
    ASSERT_EQ(1u, hooks.pops.size());
    EXPECT_EQ(chat, hooks.pops[0]);
}

TEST_F(ChatTest, TappingOnesOwnLineOnlySaysSo) {
    ASSERT_NE(nullptr, open());
    receive(Tessarine::ChatType_World, "hero", "是我");
    // The sender's small letter does not matter: the line counts as the player's own. Such a tap
    // shows a toast and leaves the popup without a parent, which is its state while closed.
    click(line(0));
    EXPECT_EQ("这是我自己说的话", test_support::TakeToast());
    EXPECT_EQ(nullptr, chat->getNamePopup()->getParent());
}

TEST_F(ChatTest, TheSameLineTappedTwiceOpensThenClosesThePopup) {
    ASSERT_NE(nullptr, open());
    receive(Tessarine::ChatType_World, "Bob", "一");
    receive(Tessarine::ChatType_World, "Ann", "二");
    ChatBtnsLayer* popup = chat->getNamePopup();
    click(line(0));
    // The window has a single popup that is moved from line to line. It hangs on the tapped line
    // as a child, so its parent tells where it is open, and no parent means closed.
    ASSERT_EQ(line(0), popup->getParent());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ("Bob", std::string(popup->getName().c_str()));
    EXPECT_EQ(ChatLayer::kPopupZOrder, popup->getZOrder());
    // Centred on the line's height. When the popup is taller than the line the value is negative
    // and it sticks out equally above and below.
    EXPECT_FLOAT_EQ((line(0)->getContentSize().height - popup->getContentSize().height) / 2,
                    popup->getPositionY());
    // Another line takes the popup over.
    click(line(1));
    EXPECT_EQ(line(1), popup->getParent());
    EXPECT_EQ("Ann", std::string(popup->getName().c_str()));
    // A tap on the line that already holds the popup closes it, while the tap on another line
    // above moved it over without closing.
    click(line(1));
    EXPECT_EQ(nullptr, popup->getParent());
    click(line(0));
    ASSERT_EQ(line(0), popup->getParent());
    // A touch on the list puts it away.
    list()->OnPageChanged(list(), -1);
    EXPECT_EQ(nullptr, popup->getParent());
}

TEST_F(ChatTest, ThePopupsButtonsPopInOneAfterTheOther) {
    ASSERT_NE(nullptr, open());
    receive(Tessarine::ChatType_World, "Bob", "你好");
    click(line(0));
    ChatBtnsLayer* popup = chat->getNamePopup();
    // The frame without time starts the actions; the next hundredth of a second is enough for the
    // first button but too early for the third.
    frame(0.0f);
    frame(0.01f);
    EXPECT_TRUE(popup->getButton(0)->isVisible());
    EXPECT_FALSE(popup->getButton(2)->isVisible());
    // A waiting button is hidden and already enlarged to 1.5; it shrinks to its normal size as it
    // appears.
    EXPECT_FLOAT_EQ(1.5f, popup->getButton(2)->getScale());
    run(0.4f);
    for (int i = 0; i < ChatBtnsLayer::kButtonCount; ++i) {
        EXPECT_TRUE(popup->getButton(i)->isVisible()) << i;
        EXPECT_FLOAT_EQ(1.0f, popup->getButton(i)->getScale()) << i;
    }
}

TEST_F(ChatTest, ThePopupsButtonsActOnTheTappedName) {
    ASSERT_NE(nullptr, open());
    ChatBtnsLayer* popup = chat->getNamePopup();
    // Without a name nothing is asked.
    popup->btnDetailCallback(nullptr);
    popup->btnFriendCallback(nullptr);
    popup->btnChatCallback(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    receive(Tessarine::ChatType_World, "Bob", "你好");
    click(line(0));
    // The request carries the name of the tapped line, here "Bob", so the button needs nothing but
    // the popup's state.
    popup->btnDetailCallback(popup->getButton(0));
    Tessarine::NetPacket_String look(52);
    look.str1 = "Bob";
    EXPECT_EQ(Frames{test_support::PacketFrame(look)}, takeFrames());
}

// The friend button asks the server only for a new friend while there is room:
// a black-listed name may become a friend, a friend is refused, and so is a
// 49th friend.
TEST_F(ChatTest, AddingAFriendChecksTheFriendList) {
    stl::shared_ptr<Tessarine::QMSocietySubject> society = stl::shared_ptr<Tessarine::QMSocietySubject>::make();
    ASSERT_TRUE(society->Initialize(hero.get(), 1u << 8, nullptr));
    // The popup reads the friend list through the hero, so the list made here has to be attached
    // before any request.
    hero->societySubject = society;
    Tessarine::SocietyAttribute friendEntry;
    friendEntry.flags = Tessarine::SocietyAttribute::c_FriendFlag;
    // Left without the friend flag: Eve is in the list but is no friend, so she may be asked and
    // does not count against the limit.
    Tessarine::SocietyAttribute blackEntry;
    society->FlashSociety("Bob", friendEntry, false);
    society->FlashSociety("Eve", blackEntry, false);
    ASSERT_NE(nullptr, open());
    ChatBtnsLayer* popup = chat->getNamePopup();
    // Drops whatever frames and toast opening the window produced, so that the checks below see
    // only what AddFriend does.
    takeFrames();
    test_support::TakeToast();

    popup->AddFriend("Bob");
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(ChatBtnsLayer::kAlreadyFriendText, test_support::TakeToast());

    popup->AddFriend("Eve");
    Tessarine::NetPacket_String add(121);
    add.str1 = "Eve";
    EXPECT_EQ(Frames{test_support::PacketFrame(add)}, takeFrames());

    // 47 more friends make 48 with Bob.
    for (int i = 0; i < 47; ++i) society->FlashSociety(("friend" + std::to_string(i)).c_str(), friendEntry, false);
    // Eve is left out of this count, and asking for her did not change the list: only the request
    // was sent. With 48 the list is full, so Carl is refused with a toast and no frame.
    ASSERT_EQ(48u, society->GetFriendsCount());
    popup->AddFriend("Carl");
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ(ChatBtnsLayer::kFriendsFullText, test_support::TakeToast());
    // The subject was given the bare hero pointer, so the hero lets go of it while it still
    // exists.
    hero->societySubject.reset();
}

TEST_F(ChatTest, ATapOnALineWithoutANameClosesThePopup) {
    ASSERT_NE(nullptr, open());
    std::string text;
    for (int i = 0; i < 10; ++i) text += "天下英雄出我辈一入江湖岁月催";
    receive(Tessarine::ChatType_World, "Bob", text.c_str());
    ASSERT_GE(lineCount(), 2u);
    click(line(0));
    ASSERT_NE(nullptr, chat->getNamePopup()->getParent());
    // Only the first line has a click target; a tap handed on from a bare line closes the popup.
    chat->onMsgUnitClicked(line(1));
    EXPECT_EQ(nullptr, chat->getNamePopup()->getParent());
    // A sender that is no message line has to be put up with as well.
    chat->onMsgUnitClicked(mainLayer);
}

TEST_F(ChatTest, AChannelChangeTakesThePopupAway) {
    ASSERT_NE(nullptr, open());
    receive(Tessarine::ChatType_World, "Bob", "你好");
    click(line(0));
    ASSERT_NE(nullptr, chat->getNamePopup()->getParent());
    // The popup is a child of a line that this change clears away. It is taken off but lives on:
    // back on the world channel it opens again on a line newly built from the model.
    chat->setChannel(Tessarine::ChatType_Private);
    EXPECT_EQ(nullptr, chat->getNamePopup()->getParent());
    chat->setChannel(Tessarine::ChatType_World);
    click(line(0));
    EXPECT_NE(nullptr, chat->getNamePopup()->getParent());
}

TEST_F(ChatTest, AClosedWindowStopsListening) {
    ASSERT_NE(nullptr, open());
    chat->removeFromParentAndCleanup(true);
    // Cleared at once, so that TearDown does not use the removed window. The frame after it lets a
    // pending release run before the message arrives.
    chat = nullptr;
    frame(0.0f);
    receive(Tessarine::ChatType_World, "Bob", "还在吗");
    // The channel still keeps the message, so it was delivered, and no call reached the window
    // that had gone.
    EXPECT_EQ(1u, hero->chats[Tessarine::ChatType_World]->GetMessages().size());
}

// Touches through the game's dispatcher, at the centre of a node.
class ChatTouchTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        // The game's main scene hands touches down to its layers.
        mainScene->setTouchFlags(0x60000000u);
        // Installed after the base set-up, once scene and main layer stand, and taken off the
        // director before the base tears them down.
        dispatcher = cocos2d::PallwickTouchDispatcher::create();
        director->setNativeTouchDispatcher(dispatcher);
    }
    void TearDown() override {
        director->setNativeTouchDispatcher(nullptr);
        ChatTest::TearDown();
    }
    void down(cocos2d::CCNode* node) {
        const cocos2d::CCSize& size = node->getContentSize();
        // Aims at the middle of the node in world coordinates and remembers the point for up().
        at = node->convertToWorldSpace(cocos2d::CCPoint(size.width / 2, size.height / 2));
        int ids[] = {1};
        float xs[] = {at.x};
        // The dispatcher counts y from the top and the scene from the bottom of a screen 720 high,
        // so y = 100 is handed over as 620.
        float ys[] = {720.0f - at.y};
        dispatcher->handleTouchesBegin(1, ids, xs, ys);
        frame(0.05f);
    }
    void up() {
        int ids[] = {1};
        // Lifts at the remembered point instead of asking the node again, since a press may move
        // or scale it, as it does with the record button.
        float xs[] = {at.x};
        float ys[] = {720.0f - at.y};
        dispatcher->handleTouchesEnd(1, ids, xs, ys);
        frame(0.0f);
        frame(0.0f);
    }
    void tap(cocos2d::CCNode* node) {
        down(node);
        up();
    }

    cocos2d::PallwickTouchDispatcher* dispatcher = nullptr;
    cocos2d::CCPoint at;
};

TEST_F(ChatTouchTest, ALineTappedOpensThePopupWhoseButtonsWork) {
    ASSERT_NE(nullptr, open());
    // Pictures are delivered before any touch because down() aims by the content size of the node.
    ASSERT_TRUE(deliverPictures());
    receive(Tessarine::ChatType_World, "Bob", "你好");
    frame(0.0f);
    tap(line(0));
    ChatBtnsLayer* popup = chat->getNamePopup();
    ASSERT_EQ(line(0), popup->getParent());
    // Gives the buttons time to finish popping in, so that the tap meets the first one at its
    // final size and place.
    run(0.4f);
    tap(popup->getButton(0));
    Tessarine::NetPacket_String look(52);
    look.str1 = "Bob";
    EXPECT_EQ(Frames{test_support::PacketFrame(look)}, takeFrames());
}

TEST_F(ChatTouchTest, AVoiceControlTappedAsksForItsData) {
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(deliverPictures());
    // The voice control lies on top of its message line. The tap must be taken by the control
    // alone, or the popup would open too.
    receiveVoice(Tessarine::ChatType_World, "Bob", 12, 3);
    frame(0.0f);
    ASSERT_NE(nullptr, voiceControl(0));
    tap(voiceControl(0));
    EXPECT_EQ(Frames{voiceRequest(12, 0)}, takeFrames());
    // The tap went to the control, not to the line beneath it.
    EXPECT_EQ(nullptr, chat->getNamePopup()->getParent());
}

TEST_F(ChatTouchTest, TheRecordButtonReportsPressAndRelease) {
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(deliverPictures());
    frame(0.0f);
    down(chat->getRecordButton());
    EXPECT_TRUE(chat->isRecording());
    EXPECT_TRUE(chat->isMicShown());
    // Two seconds pass before the release. With less than one, letting go would hide the
    // microphone but leave the recording running.
    frame(1.0f);
    frame(1.0f);
    up();
    EXPECT_FALSE(chat->isMicShown());
    EXPECT_FALSE(chat->isRecording());
}

// ---- record button ----

TEST_F(ChatTest, AShortPressCountsOnUntilTheLimit) {
    ASSERT_NE(nullptr, open());
    frame(0.0f);
    press();
    EXPECT_TRUE(chat->isRecording());
    // The button grows while held and returns to 1.0 on release, whatever becomes of the
    // recording.
    EXPECT_FLOAT_EQ(1.3f, chat->getRecordButton()->getScale());
    EXPECT_TRUE(chat->isMicShown());
    // One action for each of the four waves; the count falls to 0 when the microphone is hidden.
    EXPECT_EQ(4u, chat->getMicActionCount());
    for (int tag : ChatLayer::kMicTags) EXPECT_TRUE(shown(chat, tag)) << tag;
    frame(0.5f);
    // Released after half a second: the microphone goes away, but the recording is still on and
    // its timer keeps counting.
    leave();
    EXPECT_FLOAT_EQ(1.0f, chat->getRecordButton()->getScale());
    EXPECT_FALSE(chat->isMicShown());
    EXPECT_EQ(0u, chat->getMicActionCount());
    for (int tag : ChatLayer::kMicTags) EXPECT_FALSE(shown(chat, tag)) << tag;
    EXPECT_TRUE(chat->isRecording());
    // The first tick counts the half second before the release too.
    for (int second = 1; second <= 4; ++second) {
        frame(1.0f);
        EXPECT_TRUE(chat->isRecording()) << second;
    }
    EXPECT_FLOAT_EQ(4.5f, chat->getRecordTime());
    EXPECT_TRUE(main_layer_test_support::mainLogged("RecordTime: 4.500000"));
    // This tick reaches 5.5, past the limit of five seconds, and ends the recording. The next one
    // must log nothing, which shows that the timer itself has stopped.
    frame(1.0f);
    EXPECT_FALSE(chat->isRecording());
    EXPECT_TRUE(main_layer_test_support::mainLogged("RecordTime: 5.500000"));
    frame(1.0f);
    EXPECT_FALSE(main_layer_test_support::mainLogged("RecordTime: 6.500000"));
}

TEST_F(ChatTest, AReleaseAfterASecondEndsRecording) {
    ASSERT_NE(nullptr, open());
    frame(0.0f);
    press();
    frame(1.0f);
    frame(1.0f);
    EXPECT_FLOAT_EQ(2.0f, chat->getRecordTime());
    // At 2.0 seconds the press was long enough, so this release ends the recording at once.
    leave();
    EXPECT_FALSE(chat->isRecording());
    EXPECT_FALSE(chat->isMicShown());
    // The log already holds times from the ticks above, so it is emptied before checking that no
    // new one comes.
    main_layer_test_support::mainLog().clear();
    frame(1.0f);
    EXPECT_FALSE(main_layer_test_support::mainLogged("RecordTime"));
}

TEST_F(ChatTest, AHeldPressStopsTheMicrophoneAtTheLimit) {
    ASSERT_NE(nullptr, open());
    frame(0.0f);
    press();
    // Six seconds of holding pass the limit. The recording then ends and hides the microphone
    // without a release; the late release only has to bring the button back to its size.
    for (int second = 0; second < 6; ++second) frame(1.0f);
    EXPECT_FALSE(chat->isRecording());
    EXPECT_FALSE(chat->isMicShown());
    leave();
    EXPECT_FLOAT_EQ(1.0f, chat->getRecordButton()->getScale());
}

TEST_F(ChatTest, TheInnerWavesPulseBeforeTheOuterOnes) {
    ASSERT_NE(nullptr, open());
    frame(0.0f);
    press();
    // A frame without time starts the actions, so that the times below count from the press.
    frame(0.0f);
    auto opacity = [this](int tag) {
        cocos2d::CCSprite* wave = dynamic_cast<cocos2d::CCSprite*>(NodeUtil::getDeepChildByTag(chat, tag));
        // A missing wave gives -1, which fits none of the expected values.
        return wave ? static_cast<int>(wave->getOpacity()) : -1;
    };
    run(0.15f);
    // Tags 13804 and 13806 are the inner waves. After 0.15 seconds they are about halfway to 200,
    // while the outer pair has not begun.
    EXPECT_NEAR(100, opacity(13804), 15);
    EXPECT_NEAR(100, opacity(13806), 15);
    EXPECT_EQ(0, opacity(13805));
    EXPECT_EQ(0, opacity(13807));
    // At 0.45 seconds the inner waves stand at 200 and the outer ones are halfway, so the second
    // pair starts at about 0.3, when the first is done. The margin of 15 allows for the frame
    // steps.
    run(0.3f);
    EXPECT_EQ(200, opacity(13804));
    EXPECT_EQ(200, opacity(13806));
    EXPECT_NEAR(100, opacity(13805), 15);
    EXPECT_NEAR(100, opacity(13807), 15);
    // A second press restarts the waves instead of stacking them.
    press();
    // Four, not eight: the old actions are dropped before new ones start.
    EXPECT_EQ(4u, chat->getMicActionCount());
}

// ---- voice ----

TEST_F(ChatTest, AVoiceLineIsFetchedThenPlayedForItsLength) {
    ASSERT_NE(nullptr, open());
    frame(0.0f);
    receiveVoice(Tessarine::ChatType_World, "Bob", 77, 3);
    ASSERT_EQ(1u, lineCount());
    // A voice line that arrives while the channel is open has no channel tag; it gets one only
    // when the list is rebuilt from the model.
    EXPECT_EQ("Bob:", lineText(0));
    VoiceChatInfoCtl* control = voiceControl(0);
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(77u, control->voiceId);
    EXPECT_EQ("3\"", text(control, VoiceChatInfoCtl::kLengthTag));
    EXPECT_FALSE(playing(control));
    const long textWidth = Tessarine::ChatLines::TextWidth("Bob:", fontName().c_str(), fontSize());
    // The control stands right behind the sender's name: the text width plus the margin of 4.
    EXPECT_FLOAT_EQ(static_cast<float>(textWidth) + 4.0f, control->getPositionX());

    // Not cached: the data is asked for on the current channel.
    control->btnVoiceChatClicked(nullptr);
    // The request alone does not count as playing, so other voices can still be started while the
    // data is on its way.
    EXPECT_EQ(Frames{voiceRequest(77, 0)}, takeFrames());
    EXPECT_TRUE(chat->PlayVoiceEnable());

    cache(77, 3);
    // With the data in the cache the same tap plays at once and asks for nothing.
    control->btnVoiceChatClicked(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(playing(control));
    EXPECT_FALSE(chat->PlayVoiceEnable());
    EXPECT_EQ(77u, chat->getPlayingVoiceId());
    // While one plays, taps are ignored.
    control->btnVoiceChatClicked(nullptr);
    EXPECT_TRUE(takeFrames().empty());

    // A voice of 3 seconds is still playing at the third tick and stops at the fourth: the timer
    // ends it on the first tick after its length has been used up.
    for (int second = 1; second <= 3; ++second) {
        frame(1.0f);
        EXPECT_TRUE(playing(control)) << second;
    }
    frame(1.0f);
    EXPECT_FALSE(playing(control));
    EXPECT_TRUE(chat->PlayVoiceEnable());
    EXPECT_FALSE(chat->isPlayTimerRunning());
}

TEST_F(ChatTest, AVoiceWithoutLengthNeverPlays) {
    ASSERT_NE(nullptr, open());
    // The length is 0 and the data is cached, so the tap neither asks the server nor starts
    // playing; otherwise the play timer would have nothing to count down.
    receiveVoice(Tessarine::ChatType_World, "Bob", 5, 0);
    cache(5, 0);
    voiceControl(0)->btnVoiceChatClicked(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(chat->PlayVoiceEnable());
    EXPECT_FALSE(playing(voiceControl(0)));
}

TEST_F(ChatTest, StartingOneVoiceLeavesTheOthersIdle) {
    ASSERT_NE(nullptr, open());
    receiveVoice(Tessarine::ChatType_World, "Bob", 1, 2);
    receiveVoice(Tessarine::ChatType_World, "Ann", 2, 2);
    // Called directly, past the check that makes a tap wait while another voice plays. Starting
    // the second voice must therefore set the first control back to idle by itself.
    chat->StartPlayVoice(1, 2.0f);
    EXPECT_TRUE(playing(voiceControl(0)));
    EXPECT_FALSE(playing(voiceControl(1)));
    chat->StartPlayVoice(2, 2.0f);
    EXPECT_FALSE(playing(voiceControl(0)));
    EXPECT_TRUE(playing(voiceControl(1)));
    // Ends the playing voice as the timer would, without waiting for its length.
    chat->TimerDone();
    EXPECT_FALSE(playing(voiceControl(1)));
    EXPECT_TRUE(chat->PlayVoiceEnable());
}

TEST_F(ChatTest, ARebuiltVoiceLineIsTaggedAndKeepsItsControl) {
    ASSERT_NE(nullptr, open());
    receiveVoice(Tessarine::ChatType_World, "Bob", 9, 4);
    // Choosing the channel that is already open rebuilds the list too.
    chat->setChannel(Tessarine::ChatType_World);
    // Rebuilt from the model: a tagged line with its control.
    ASSERT_EQ(1u, lineCount());
    EXPECT_EQ("【世界】Bob:", lineText(0));
    ASSERT_NE(nullptr, voiceControl(0));
    ASSERT_EQ(1u, chat->getVoiceControls().count(9));
    // The map must point to the control on the new line, not to the one removed with the old line.
    EXPECT_EQ(voiceControl(0), chat->getVoiceControls().at(9).control);
}

TEST_F(ChatTest, TheVoiceControlsFollowTheLinesThatRemain) {
    ASSERT_NE(nullptr, open());
    receiveVoice(Tessarine::ChatType_World, "Bob", 41, 2);
    // The voice message is the first one, so counting from 1 fills the channel to its limit and
    // leaves it next in line to be dropped.
    for (size_t i = 1; i < Tessarine::QMBaseChat::c_MaxPublicMessages; ++i)
        receive(Tessarine::ChatType_World, "Ann", "嗨");
    EXPECT_EQ(1u, chat->getVoiceControls().count(41));
    // The voice message is dropped: its control leaves the map with its line.
    receive(Tessarine::ChatType_World, "Ann", "嗨");
    EXPECT_EQ(0u, chat->getVoiceControls().count(41));
    // The id has no control any more. Starting and ending it must get along without one, which
    // would go wrong if the map still held the removed control.
    chat->StartPlayVoice(41, 1.0f);
    chat->TimerDone();

    // A channel change forgets the controls of the lines it cleared.
    receiveVoice(Tessarine::ChatType_World, "Bob", 42, 2);
    EXPECT_EQ(1u, chat->getVoiceControls().count(42));
    // The lines of the world channel are cleared here, so the map must be emptied with them before
    // the old id is played again.
    chat->setChannel(Tessarine::ChatType_Private);
    EXPECT_TRUE(chat->getVoiceControls().empty());
    chat->StartPlayVoice(42, 1.0f);
    chat->TimerDone();
}

TEST(ChatComposeLine, TagRoomAndText) {
    using Tessarine::ChatType_Guild;
    using Tessarine::ChatType_Private;
    using Tessarine::ChatType_System;
    using Tessarine::ChatType_World;
    struct Case {
        ChatType type;
        const char* tag;
        // The result of BadgeSpaces. When room is needed the line gets one space more than this,
        // so even a count of 0 leaves one.
        unsigned int spaces;
        unsigned char vip;
        bool own;
        const char* text;
        std::string expected;
    };
    // Tag and room are decided apart. Level 0 keeps the tag without room, an own private line does
    // the same at any level, and a system or unknown channel gives the bare text. A null tag
    // counts as empty. The huge count is held to 40, and the extra space makes 41.
    const Case cases[] = {
        {ChatType_World, "【世界】", 3, 1, false, "a", "【世界】    a"},
        {ChatType_World, "【世界】", 3, 0, false, "a", "【世界】a"},
        {ChatType_World, "【世界】", 3, 2, true, "a", "【世界】    a"},
        {ChatType_Guild, "【宗门】", 0, 9, false, "a", "【宗门】 a"},
        {ChatType_Private, "【私聊】", 2, 1, false, "a", "【私聊】   a"},
        {ChatType_Private, "【私聊】", 2, 1, true, "a", "【私聊】a"},
        {ChatType_System, "【系统】", 2, 1, false, "a", "a"},
        {static_cast<ChatType>(9), "x", 2, 1, false, "a", "a"},
        {ChatType_World, nullptr, 0, 0, false, "a", "a"},
        // Never more room than the badge needs.
        {ChatType_World, "", 4000000000u, 1, false, "", std::string(41, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.expected,
                  std::string(ChatLayer::ComposeLine(c.type, c.tag, c.spaces, c.vip, c.own, c.text).c_str()));
    }
}

// ---- picture ----

class ChatRender : public ChatTest {
protected:
    // The test reads pixels back, so it needs the fixture's offscreen mode.
    bool offscreen() const override { return true; }
};

TEST_F(ChatRender, TheWorldChannel) {
    ASSERT_NE(nullptr, open());
    receive(Tessarine::ChatType_World, "逍遥子", "今晚八点世界首领，大家记得来！", 7);
    receive(Tessarine::ChatType_World, "Hero", "收到，准时到。", 0);
    // Sent without a sender, so the line shows the world tag and then a bare colon before the
    // text.
    hero->chats[Tessarine::ChatType_World]->receivedMsg("系统：天降宝箱已在青云山出现。", "", "", false, 0, 0,
                                                        0);
    receive(Tessarine::ChatType_World, "Bob",
            "有没有一起组队刷副本的？缺一个治疗，一个输出，装备好的优先，来了直接进队，不墨迹，速度速度！",
            2);
    receiveVoice(Tessarine::ChatType_World, "月下独酌", 501, 6);
    receive(Tessarine::ChatType_World, "Ann", "+1", 10);
    // Opens the popup on the first line, so that the picture shows it.
    click(line(0));
    input()->setString("好的，等我一下");
    ASSERT_TRUE(deliverPictures());
    // Fifteen frames are half a second, enough for the popup's buttons to have finished appearing.
    renderer.runFrames(15, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChatRender", "world"));
    // What the pictures are for: the world channel's lines in order with the
    // name popup on the first and a draft in the input; then the microphone.
    EXPECT_EQ(Tessarine::ChatType_World, chat->getChannel());
    // Bob's long words take two rows.
    ASSERT_EQ(7u, lineCount());
    EXPECT_EQ("【世界】" + badgeRoom() + "逍遥子:今晚八点世界首领，大家记得来！", lineText(0));
    EXPECT_EQ("【世界】Hero:收到，准时到。", lineText(1));
    EXPECT_EQ("【世界】:系统：天降宝箱已在青云山出现。", lineText(2));
    EXPECT_EQ("月下独酌:", lineText(5));
    EXPECT_NE(nullptr, voiceControl(5));
    EXPECT_EQ("【世界】" + badgeRoom() + "Ann:+1", lineText(6));
    ASSERT_EQ(line(0), chat->getNamePopup()->getParent());
    EXPECT_TRUE(chat->getNamePopup()->isVisible());
    EXPECT_EQ("逍遥子", std::string(chat->getNamePopup()->getName().c_str()));
    EXPECT_STREQ("好的，等我一下", input()->getString());
    EXPECT_FALSE(chat->isMicShown());

    // Recording: the microphone over the list, inner and outer waves lit.
    click(line(0));
    press();
    // Fourteen frames are about 0.47 seconds: the inner waves are fully up and the outer ones
    // partly, so all four can be seen.
    renderer.runFrames(14, 1.0f / 30);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ChatRender", "recording"));
    EXPECT_EQ(nullptr, chat->getNamePopup()->getParent());
    EXPECT_TRUE(chat->isRecording());
    EXPECT_TRUE(chat->isMicShown());
    for (int tag : ChatLayer::kMicTags) EXPECT_TRUE(shown(chat, tag)) << tag;
}

}  // namespace chatlayer_test

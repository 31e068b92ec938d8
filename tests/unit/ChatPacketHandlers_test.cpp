// The chat and notice handlers through the application's receive entry: chat
// messages by channel (the broadcast channel against the system channel),
// notices, voice messages and their data, the private chat request with the
// hero's own name, the mail list's refresh of the mailbox, and the silence of
// every handler without a lead hero.

#include "unit/ChatPacketHandlers.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMChat.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/QMVoiceChatCache.h"

namespace chatpackethandlers_test {

using capturing_app_support::Bytes;
using main_layer_hooks_support::RecordingMainLayerHooks;
using Tessarine::AppDelegate;
using Tessarine::NetPacket_Msg;
using Tessarine::NetPacket_String;
using Tessarine::NetPacket_VoiceChat;
using Tessarine::NetPacket_VoiceChat_RequestData;
using Tessarine::QMHeroUnit;

// One id for each kind of frame the tests below send to the chat handlers: 57 a message, 151 and
// 152 the notices, 372 a voice message, 373 voice data, 391 the private chat request. TearDown
// walks this list to uninstall the handlers, so an id left out would keep its handler installed
// for later tests.
const unsigned short c_ChatIds[] = {57, 151, 152, 372, 373, 391};
const char* const c_HeroName = "Me";

Bytes MsgFrame(unsigned channel, const char* text, const char* sender, const char* receiver, unsigned char vip) {
    NetPacket_Msg packet(57);
    packet.channel = channel;
    packet.text = text;
    packet.sender = sender;
    packet.receiver = receiver;
    packet.vipLevel = vip;
    return test_support::PacketFrame(packet);
}

// The two notices and the private chat request carry a single string, so the id alone decides
// which handler gets the frame.
Bytes StringFrame(unsigned short id, const char* text) {
    NetPacket_String packet(id);
    packet.str1 = text;
    return test_support::PacketFrame(packet);
}

Bytes VoiceFrame(unsigned channel, const char* sender, unsigned voiceId, unsigned recordTime) {
    NetPacket_VoiceChat packet(372);
    packet.channel = channel;
    packet.sender = sender;
    // 99 differs from the voice ids and record times used in this file, so a handler that read
    // this field in place of one of them would fail the expectations.
    packet.unused = 99;
    packet.voiceId = voiceId;
    packet.recordTime = recordTime;
    return test_support::PacketFrame(packet);
}

// The length is passed apart from the data so that a frame can claim 3 bytes and still carry an
// empty block.
Bytes VoiceDataFrame(unsigned voiceId, unsigned dataLength, const std::string& data, unsigned recordTime) {
    NetPacket_VoiceChat_RequestData packet(373);
    packet.voiceId = voiceId;
    packet.channel = 0;
    packet.dataLength = dataLength;
    packet.data.assign(data.begin(), data.end());
    packet.recordTime = recordTime;
    return test_support::PacketFrame(packet);
}

// (channel, event) of every chat event since the last Take.
class ChatEvents {
public:
    // The subscriptions hold the address of this object's vector, so it must stay in place while
    // the hero's chats can still fire. A second call for the same hero would record its events
    // twice.
    void Watch(QMHeroUnit& hero) {
        std::vector<std::pair<int, int>>* into = &events;
        for (int i = 0; i < QMHeroUnit::kChatCount; ++i) {
            hero.chats[i]->chatEvent += [into](Tessarine::ChatEvent e, Tessarine::ChatType t, int,
                                               const kdx_singlebyte::XString&, const kdx_singlebyte::XString&,
                                               const kdx_singlebyte::XString&, bool, unsigned, unsigned,
                                               unsigned char) {
                // The delegate passes the event before the channel; the pair turns them round, so
                // {3, 2} reads as event 2 on channel 3.
                into->push_back(std::make_pair(static_cast<int>(t), static_cast<int>(e)));
            };
        }
    }
    // Swapping with an empty vector hands the events over and clears the log in one step, which
    // lets a case in a loop see its own events without those of the case before.
    std::vector<std::pair<int, int>> Take() {
        std::vector<std::pair<int, int>> taken;
        taken.swap(events);
        return taken;
    }

private:
    std::vector<std::pair<int, int>> events;
};

// An application capturing its frames, a running scene for the toasts, a
// loaded lead hero named "Me" and the chat handlers registered.
class ChatHandlers : public hero_test_support::HeroFixture, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("unit_chat_handlers"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        // runWithScene queues the scene, and one pass of the main loop makes it the running one.
        director->mainLoop();
        Tessarine::RegisterChatPacketHandlers();
        Tessarine::RegisterHeroPacketHandlers();
        hero = PreparedHero();
        ASSERT_TRUE(hero);
        ASSERT_TRUE(hero->FinishLoad());
        hero->attribute->ShowName = c_HeroName;
        App()->setLeadHero(hero);
        // Watching starts after loading and after the hero becomes the lead, so events fired
        // during those steps are not in the log.
        events.Watch(*hero);
        // Frames sent during the setup are thrown away here; otherwise the tests that expect no
        // frames at their end would count them.
        TakeFrames();
    }

    // The handler table is static and outlives the fixture, so its entries are reset by hand. The
    // hero is let go by the application and by the fixture before the application itself is
    // released, and the base fixture, set up first, is torn down last.
    void TearDown() override {
        for (unsigned short id : c_ChatIds) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::NetDispatch::SetGamePacketHandler(137, nullptr);
        AppDelegate::setSceneHooks(nullptr);
        // TearDown also runs after a fatal failure in SetUp, when there may be no application yet.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        hero.reset();
        ReleaseApp();
        Stop();
        // Reads away a toast the test left behind, so the next test does not find it.
        test_support::TakeToast();
        HeroFixture::TearDown();
    }

    // Frames and hook calls caused by entering the scene are dropped, so later checks see what the
    // received frames caused. The assertion leaves just this function, which is why callers wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    void EnterMainScene() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
    }

    // The channel indexes the hero's chats directly, so it must lie from 0 to kChatCount - 1;
    // callers with -1 for "none" must check first. The reference is to the live history and grows
    // with later messages.
    const std::deque<Tessarine::QMBaseChat::PrivateMsgUnit>& History(int channel) const {
        return hero->chats[channel]->GetMessages();
    }
    // Comparing the sizes of the whole set also catches a message that landed in a wrong channel
    // besides the right one. They come from the fixture's hero, so this works even when the
    // application has no lead hero.
    std::vector<size_t> Sizes() const {
        std::vector<size_t> sizes;
        for (int i = 0; i < QMHeroUnit::kChatCount; ++i) sizes.push_back(History(i).size());
        return sizes;
    }

    // The fixture's own reference, which keeps the hero alive after a test takes it away from the
    // application.
    stl::shared_ptr<QMHeroUnit> hero;
    ChatEvents events;
    RecordingMainLayerHooks hooks;
};

// Checks one direction: a listed id without a handler fails, but a handler whose id is not listed
// goes unnoticed.
TEST_F(ChatHandlers, RegistrationCoversEveryChatId) {
    for (unsigned short id : c_ChatIds) EXPECT_NE(Tessarine::NetDispatch::GetGamePacketHandler(id), nullptr) << id;
}

TEST_F(ChatHandlers, MessagesGoToTheirChannelTheBroadcastAsItsTextAlone) {
    struct Case {
        const char* what;
        unsigned channel;
        int history;          // the channel that keeps it; -1 none
        std::string text;     // what that history shows
        unsigned char vip;    // kept with it
        std::vector<std::pair<int, int>> events;
    };
    // The frames differ in their channel alone. Channel 4 has no history of its own: its message
    // lands in history 3 without sender and VIP level, hence the bare colon in "【系统】:hello" and
    // the 0, and event 2 follows the usual event 0. 0xFFFFFFFF is -1 when read as a signed number,
    // so a check of the upper bound alone would let it through.
    const Case cases[] = {
        {"world", 0, 0, "Ann:hello", 5, {{0, 0}}},
        {"guild", 2, 2, "Ann:hello", 5, {{2, 0}}},
        {"system: an ordinary message with sender and receiver", 3, 3, "【系统】Ann:hello", 5, {{3, 0}}},
        {"broadcast: kept by the system channel, then announced", 4, 3, "【系统】:hello", 0, {{3, 0}, {3, 2}}},
        {"channel 5 is dropped", 5, -1, "", 0, {}},
        {"the largest raw channel is dropped", 0xFFFFFFFFu, -1, "", 0, {}},
    };
    for (const Case& c : cases) {
        // Histories grow from case to case: the system message leaves one entry in history 3 and
        // the broadcast makes it two. So the expectation is the size before plus one, not a fixed
        // number.
        const std::vector<size_t> before = Sizes();
        Receive(MsgFrame(c.channel, "hello", "Ann", "Bob", 5));
        std::vector<size_t> expected = before;
        if (c.history >= 0) ++expected[c.history];
        EXPECT_EQ(Sizes(), expected) << c.what;
        EXPECT_EQ(events.Take(), c.events) << c.what;
        // The expectations above do not stop the test, so an empty history must be skipped here
        // before back() is called on it.
        if (c.history < 0 || History(c.history).empty()) continue;
        const Tessarine::QMBaseChat::PrivateMsgUnit& last = History(c.history).back();
        EXPECT_EQ(std::string(last.text.c_str()), c.text) << c.what;
        EXPECT_EQ(last.vipLevel, c.vip) << c.what;
        EXPECT_FALSE(last.voice) << c.what;
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ChatHandlers, PrivateMessagesShowBothDirections) {
    // The partner's words, then the hero's own echoed back by the server.
    Receive(MsgFrame(1, "hi", "Ann", c_HeroName, 2));
    Receive(MsgFrame(1, "yo", c_HeroName, "Ann", 0));
    // An assertion rather than an expectation, because the lines below index both entries.
    ASSERT_EQ(History(1).size(), 2u);
    EXPECT_FALSE(History(1)[0].self);
    EXPECT_STREQ(History(1)[0].name.c_str(), "Ann");
    EXPECT_EQ(History(1)[0].vipLevel, 2);
    EXPECT_TRUE(History(1)[1].self);
    // The name is the partner's in both directions: here the sender was "Me" and the receiver
    // "Ann", and the entry shows "Ann" with the self flag set.
    EXPECT_STREQ(History(1)[1].name.c_str(), "Ann");
    EXPECT_EQ(events.Take(), (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}}));
}

TEST_F(ChatHandlers, NoticesAreKeptOrOnlyAnnounced) {
    struct Case {
        const char* what;
        unsigned short id;
        size_t kept;
        std::vector<std::pair<int, int>> events;
    };
    // Notice 151 raises the same two events as a broadcast message, while 152 raises event 3 alone
    // and leaves the history as it was.
    const Case cases[] = {
        {"151 is kept in the system history", 151, 1, {{3, 0}, {3, 2}}},
        {"152 is announced, not kept", 152, 0, {{3, 3}}},
    };
    for (const Case& c : cases) {
        const size_t before = History(3).size();
        Receive(StringFrame(c.id, "maintenance"));
        EXPECT_EQ(History(3).size(), before + c.kept) << c.what;
        EXPECT_EQ(events.Take(), c.events) << c.what;
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ChatHandlers, VoiceMessagesBecomeVoiceEntriesOfTheirChannel) {
    Receive(VoiceFrame(2, "Ann", 41, 7));
    ASSERT_EQ(History(2).size(), 1u);
    const Tessarine::QMBaseChat::PrivateMsgUnit& entry = History(2).back();
    EXPECT_TRUE(entry.voice);
    EXPECT_EQ(entry.voiceId, 41u);
    EXPECT_EQ(entry.voiceLength, 7u);
    EXPECT_STREQ(entry.name.c_str(), "Ann");
    EXPECT_EQ(events.Take(), (std::vector<std::pair<int, int>>{{2, 0}}));

    // Beyond the hero's channels nothing is kept (the broadcast has no voice).
    for (unsigned channel : {4u, 9u, 0xFFFFFFFFu}) {
        const std::vector<size_t> before = Sizes();
        Receive(VoiceFrame(channel, "Ann", 42, 7));
        EXPECT_EQ(Sizes(), before) << channel;
    }
    EXPECT_TRUE(events.Take().empty());
}

TEST_F(ChatHandlers, VoiceDataIsCachedUnlessItIsEmpty) {
    const stl::shared_ptr<Tessarine::QMVoiceChatCache>& cache = App()->getVoiceChatCache();
    ASSERT_TRUE(cache);
    struct Case {
        const char* what;
        unsigned voiceId;
        unsigned dataLength;
        std::string data;
        bool cached;
    };
    // The third case claims 3 bytes but brings none, so the claimed length alone must not create a
    // cache entry. The ids differ so that no case finds the data of an earlier one.
    const Case cases[] = {
        {"data", 51, 3, "abc", true},
        {"no data", 52, 0, "", false},
        {"a length but an empty block", 53, 3, "", false},
    };
    for (const Case& c : cases) {
        Receive(VoiceDataFrame(c.voiceId, c.dataLength, c.data, 4));
        // Fatal on a mismatch, so the data and record time below are read just for an id the cache
        // holds.
        ASSERT_EQ(cache->IsHasChatData(c.voiceId), c.cached) << c.what;
        if (!c.cached) continue;
        const std::vector<char> stored = cache->GetChatData(c.voiceId);
        EXPECT_EQ(std::string(stored.begin(), stored.end()), c.data) << c.what;
        EXPECT_EQ(cache->GetRecordTime(c.voiceId), 4) << c.what;
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ChatHandlers, FetchedVoicePlaysOnTheMainLayerWithItsFirstLength) {
    // Without the main game layer it is only cached.
    Receive(VoiceDataFrame(61, 3, "abc", 4));
    EXPECT_EQ(hooks.Take(), "");

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    Receive(VoiceDataFrame(62, 3, "abc", 3));
    EXPECT_EQ(hooks.Take(), "playFetchedVoice(62,3)");
    // The cache keeps the first copy, so its length is played again.
    Receive(VoiceDataFrame(62, 2, "de", 7));
    EXPECT_EQ(hooks.Take(), "playFetchedVoice(62,3)");
    // A length of 0 is not played.
    Receive(VoiceDataFrame(63, 3, "abc", 0));
    // Id 63 is new on purpose: a repeated 62 would play with its kept length of 3 and hide the 0.
    EXPECT_EQ(hooks.Take(), "");
}

TEST_F(ChatHandlers, ThePrivateChatOpensForOthersTheOwnNameOnlyToasts) {
    // Without the main game layer nothing happens at all.
    Receive(StringFrame(391, "Ann"));
    Receive(StringFrame(391, c_HeroName));
    EXPECT_EQ(test_support::TakeToast(), "");
    EXPECT_EQ(hooks.Take(), "");

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    struct Case {
        const char* name;
        const char* calls;
        const char* toast;
    };
    // The own name gives a toast in place of the dialog, the others a dialog and no toast. Both
    // are taken in each round, so a leftover from one case cannot satisfy the next.
    const Case cases[] = {
        {"Ann", "openPrivateChatDialog(Ann)", ""},
        {c_HeroName, "", "不能与自己私聊"},
        // The private chat itself compares exactly, so another case is someone else.
        {"ME", "openPrivateChatDialog(ME)", ""},
    };
    for (const Case& c : cases) {
        Receive(StringFrame(391, c.name));
        EXPECT_EQ(hooks.Take(), c.calls) << c.name;
        EXPECT_EQ(test_support::TakeToast(), c.toast) << c.name;
    }
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(ChatHandlers, TheMailListRefreshesTheMailboxWhenItsFlagAsks) {
    // Puts id 6 into the notices first, so the mail list below meets one id already there and one
    // new: 1 entry becomes 2, not 3.
    Tessarine::NetPacket_Tipinfo tip(135);
    tip.tipId = 6;
    tip.kind = "SystemGift";
    tip.data1 = "old";
    Receive(test_support::PacketFrame(tip));
    ASSERT_EQ(hero->notices->entries.size(), 1u);

    Tessarine::NetPacket_MailList mail(137);
    Tessarine::MailListUnit entry;
    entry.id = 6;
    entry.kind = "SystemGift";
    entry.data = "gift";
    mail.entries.push_back(entry);
    // push_back copied the entry, so the same variable can be changed and added again as id 7.
    entry.id = 7;
    mail.entries.push_back(entry);
    mail.refresh = 1;

    // Without the main game layer the notices still change.
    Receive(test_support::PacketFrame(mail));
    EXPECT_EQ(hero->notices->entries.size(), 2u);
    EXPECT_EQ(hooks.Take(), "");

    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    struct Case {
        unsigned char refresh;
        const char* calls;
    };
    // 0x80 has its lowest bit clear and is negative as a signed char, so the flag has to be tested
    // for being non-zero, not for being 1 or above zero.
    const Case cases[] = {{0, ""}, {1, "updateMailBoxLists()"}, {0x80, "updateMailBoxLists()"}};
    for (const Case& c : cases) {
        mail.refresh = c.refresh;
        Receive(test_support::PacketFrame(mail));
        // The cast prints the flag as a number; an unsigned char would be printed as a character.
        EXPECT_EQ(hooks.Take(), c.calls) << int(c.refresh);
    }
    // A listed id is changed, not added twice.
    EXPECT_EQ(hero->notices->entries.size(), 2u);
}

TEST_F(ChatHandlers, WithoutALeadHeroNothingHappens) {
    // The main layer is entered first, so the silence below comes from the missing hero and not
    // from a missing layer.
    ASSERT_NO_FATAL_FAILURE(EnterMainScene());
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    const stl::shared_ptr<Tessarine::QMVoiceChatCache>& cache = App()->getVoiceChatCache();
    // Covers the six chat ids, with both an ordinary message and a broadcast for 57, and another's
    // name as well as the hero's own for 391.
    const Bytes frames[] = {
        MsgFrame(0, "hello", "Ann", "", 1), MsgFrame(4, "hello", "Ann", "", 1), StringFrame(151, "n"),
        StringFrame(152, "n"), VoiceFrame(0, "Ann", 61, 3), VoiceDataFrame(62, 3, "abc", 3),
        StringFrame(391, "Ann"), StringFrame(391, c_HeroName),
    };
    for (const Bytes& frame : frames) Receive(frame);
    EXPECT_EQ(Sizes(), (std::vector<size_t>{0, 0, 0, 0}));
    EXPECT_TRUE(events.Take().empty());
    EXPECT_FALSE(cache && cache->IsHasChatData(62));
    EXPECT_EQ(hooks.Take(), "");
    EXPECT_EQ(test_support::TakeToast(), "");
    EXPECT_TRUE(TakeFrames().empty());
}

}  // namespace chatpackethandlers_test

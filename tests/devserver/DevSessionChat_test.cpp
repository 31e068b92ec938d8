// The devserver's chat and mail: the town player who answers world and
// private lines, voice data fetched on demand (373), the texts the server
// pushes on its own (151, 152, 391) and their switches, a mail's full notice
// (138 -> 135), taking tips and mails (136) with their attachments paid,
// and the world files' <chat> and mail attachments as they load.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevChat.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionchat_test {

using namespace Tessarine;
using namespace devloop_support;

// Three characters of three bytes each in UTF-8. The transcript check further down counts on these
// 9 bytes.
const char kPartner[] = "逍遥客";
const char kHero[] = "演示英雄";
// Letter case does not matter when an item is looked up: other tests here write such ids in small
// letters and still expect the item.
const char kPotionGuid[] = "1A000002-0000-0000-0000-000000000002";

// A line as the demo hero sends it. Both texts are passed with their length in bytes, so an empty
// or overlong one reaches the session just as given. The VIP level is left unset, since the
// session has to fill it in.
Bytes Line(unsigned channel, const std::string& text, const std::string& receiver = std::string()) {
    NetPacket_Msg p(57);
    p.channel = channel;
    p.text = kdx_singlebyte::XString(text.data(), static_cast<long>(text.size()));
    p.sender = kHero;
    p.receiver = kdx_singlebyte::XString(receiver.data(), static_cast<long>(receiver.size()));
    return FrameOf(p);
}

// Asks for the data of one voice message. The session tells voices apart by this id, which it gave
// out in an earlier 372.
Bytes VoiceAsk(unsigned voiceId) {
    NetPacket_VoiceChat_RequestData p(373);
    p.voiceId = voiceId;
    p.channel = 0;
    return FrameOf(p);
}

// Serves the two requests that carry a mail's id: 138 for its details and 136 to take it.
Bytes Int64Request(unsigned short id, long long value) {
    NetPacket_Int64 p(id);
    p.n1 = value;
    return FrameOf(p);
}

// A chat line as the client reads it.
struct Said {
    unsigned channel;
    std::string text;
    std::string sender;
    std::string receiver;
    unsigned vip;
    // Compares all five fields, so a wrong sender or VIP level fails a test just as a wrong text
    // does.
    bool operator==(const Said& o) const {
        return channel == o.channel && text == o.text && sender == o.sender && receiver == o.receiver &&
               vip == o.vip;
    }
};

// Lets gtest print a line in a failed comparison. It has to stay in the namespace of Said, where
// gtest finds it through the argument's type.
std::ostream& operator<<(std::ostream& os, const Said& s) {
    return os << "{" << s.channel << ", " << s.text << ", " << s.sender << " -> " << s.receiver << ", vip "
              << s.vip << "}";
}

Said SaidOf(const Bytes& frame) {
    const NetPacket_Msg p = Parse<NetPacket_Msg>(frame, 57);
    return Said{p.channel, Str(p.text), Str(p.sender), Str(p.receiver), p.vipLevel};
}

// The number and the new amount of a 113. The number may carry the flag 0x10000 on top, as the
// pills' value does in the test of repeated items, so it is compared whole.
std::pair<unsigned, int> Value(const Bytes& frame) {
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 113);
    return std::make_pair(static_cast<unsigned>(p.n1), p.n2);
}

// Looks for a part of a note, so tests name the telling words and not the full line.
bool NotesHave(const std::vector<std::string>& notes, const std::string& text) {
    for (const std::string& n : notes)
        if (n.find(text) != std::string::npos) return true;
    return false;
}

class DevChat : public SampleSessionTest {
protected:
    // The lines are taken from the loaded world, so the sample's texts can be changed without
    // touching the tests.
    std::string WorldLine() const { return world.chat.worldLine; }
    std::string PrivateLine() const { return world.chat.privateLine; }
};

// ---- chat ----

TEST_F(DevChat, TheSampleTownHasItsChatPartner) {
    ASSERT_TRUE(world.chat.present);
    EXPECT_EQ(kPartner, world.chat.name);
    EXPECT_EQ(4u, world.chat.vip);  // the town player's own level
    EXPECT_EQ(3u, world.chat.voiceSeconds);
}

TEST_F(DevChat, AWorldLineIsAnsweredByThePartnerWithAVoiceMessageAndNotEchoed) {
    // Channel 0 is the world channel. The hero's own line is not sent back, so the first frame is
    // already the partner's.
    std::vector<Bytes> f = Feed(Line(0, "大家好"));
    ASSERT_EQ((std::vector<unsigned>{57, 372}), Ids(f));
    // A world line has no receiver, hence the empty string. The 4 is the partner's VIP level from
    // the sample town.
    EXPECT_EQ((Said{0, WorldLine(), kPartner, "", 4}), SaidOf(f[0]));
    const NetPacket_VoiceChat voice = Parse<NetPacket_VoiceChat>(f[1], 372);
    EXPECT_EQ(0u, voice.channel);
    EXPECT_EQ(kPartner, Str(voice.sender));
    EXPECT_EQ(1u, voice.voiceId);
    EXPECT_EQ(3u, voice.recordTime);
    // The 372 only announces the voice with its id and its length in seconds. The client asks for
    // the bytes with 373, so none may be sent here.
    EXPECT_EQ(0u, voice.dataLength);
    EXPECT_TRUE(voice.data.empty());

    // Each voice message gets the next id.
    f = Feed(Line(0, "再说一句"));
    ASSERT_EQ((std::vector<unsigned>{57, 372}), Ids(f));
    EXPECT_EQ(2u, Parse<NetPacket_VoiceChat>(f[1], 372).voiceId);
}

TEST_F(DevChat, VoiceDataIsAnsweredForKeptVoicesOnly) {
    // Two world lines make voices 1 and 2, which the requests below ask for.
    Feed(Line(0, "一"));
    Feed(Line(0, "二"));
    std::vector<Bytes> first = Feed(VoiceAsk(1));
    ASSERT_EQ((std::vector<unsigned>{373}), Ids(first));
    const NetPacket_VoiceChat_RequestData data = Parse<NetPacket_VoiceChat_RequestData>(first[0], 373);
    EXPECT_EQ(1u, data.voiceId);
    EXPECT_EQ(0u, data.channel);
    // The length field and the data have to agree, as the client reads both.
    EXPECT_EQ(devserver::DevSession::c_VoiceBytes, data.dataLength);
    EXPECT_EQ(devserver::DevSession::c_VoiceBytes, data.data.size());
    EXPECT_EQ(3u, data.recordTime);
    // Asked again, the same bytes; another voice has others.
    EXPECT_EQ(first, Feed(VoiceAsk(1)));
    EXPECT_NE(data.data, Parse<NetPacket_VoiceChat_RequestData>(Feed(VoiceAsk(2)).at(0), 373).data);

    // One below the first id, one past the last given out, and the largest a 32-bit field can
    // hold. Each is noted and left without an answer.
    for (unsigned unknown : {0u, 3u, 0xFFFFFFFFu}) {
        EXPECT_TRUE(Feed(VoiceAsk(unknown)).empty()) << unknown;
        EXPECT_TRUE(NotesHave(notes, "voice " + std::to_string(unknown) + " is not kept")) << unknown;
    }
}

TEST_F(DevChat, OnlyTheNewestVoicesAreKept) {
    const unsigned kept = static_cast<unsigned>(devserver::DevSession::c_MaxKeptVoices);
    // The loop runs once more than the number kept. With room for N voices the ids 1 to N + 1 are
    // given out, voice 1 drops out, and 2 and N + 1 are the oldest and the newest left.
    for (unsigned i = 0; i <= kept; ++i) Feed(Line(0, "话"));
    EXPECT_TRUE(Feed(VoiceAsk(1)).empty());
    EXPECT_EQ(1u, Feed(VoiceAsk(2)).size());
    EXPECT_EQ(1u, Feed(VoiceAsk(kept + 1)).size());
}

TEST_F(DevChat, APrivateLineComesBackAsTheSendersCopyAndThePartnerAnswers) {
    // The request carries no VIP level, so the one in the sender's copy has to come from the
    // session.
    const unsigned heroVip = session->VipLevel();
    const struct {
        const char* what;
        std::string receiver;
        bool answered;
    } cases[] = {
        {"the partner", kPartner, true},
        {"an unknown name", "无名氏", false},
        {"the partner's role name", "walker", false},
        {"the hero itself", kHero, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Bytes> f = Feed(Line(1, "在吗？", c.receiver));
        // The copy comes first and for every receiver, even a name nobody has. Just the partner's
        // shown name brings a second frame; the role name "walker" does not.
        ASSERT_EQ(c.answered ? 2u : 1u, f.size());
        EXPECT_EQ((Said{1, "在吗？", kHero, c.receiver, heroVip}), SaidOf(f[0]));
        if (c.answered) {
            // Sender and receiver have changed places, and the line is the partner's private one.
            EXPECT_EQ((Said{1, PrivateLine(), kPartner, kHero, 4}), SaidOf(f[1]));
        }
    }
}

TEST_F(DevChat, LinesNobodyServesAreDropped) {
    const struct {
        const char* what;
        Bytes line;
        const char* note;  // null: dropped quietly
    } cases[] = {
        {"a guild line without a guild", Line(2, "宗门的兄弟们"), "guild line without a guild: ignored"},
        {"a system line", Line(3, "系统"), "channel 3: ignored"},
        {"a broadcast", Line(4, "广播"), "channel 4: ignored"},
        {"a channel far out", Line(0xFFFFFFFFu, "?"), "channel 4294967295: ignored"},
        {"an empty world line", Line(0, ""), "chat line of 0 bytes on channel 0"},
        {"an overlong world line", Line(0, std::string(devserver::DevSession::c_MaxChatText + 1, 'a')),
         "chat line of 1025 bytes"},
        {"a private line to nobody", Line(1, "喂", ""), "a name of 0 bytes: ignored"},
        {"a private line to an overlong name", Line(1, "喂", std::string(65, 'n')), "a name of 65 bytes"},
    };
    // One session takes all the cases in turn. None may get an answer, a sender's copy included,
    // which sets these lines apart from a private line to an unknown name. The limit on a text is
    // 1024 bytes, so 1025 is the shortest refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Feed(c.line).empty());
        if (c.note) {
            EXPECT_TRUE(NotesHave(notes, c.note)) << (notes.empty() ? "(no note)" : notes[0]);
        } else {
            EXPECT_TRUE(notes.empty());
        }
    }
    // A world line after them still gets voice id 1: nothing was handed out.
    EXPECT_EQ(1u, Parse<NetPacket_VoiceChat>(Feed(Line(0, "hi")).at(1), 372).voiceId);
}

TEST_F(DevChat, WithoutAPartnerWorldLinesGoUnansweredAndPrivateLinesGetTheCopyOnly) {
    // A default WorldChat has no partner. It is set before the hero signs in again, so that the
    // session starts from the changed world.
    world.chat = devserver::WorldChat();
    SignIn();
    EXPECT_TRUE(Feed(Line(0, "有人吗")).empty());
    EXPECT_TRUE(NotesHave(notes, "nobody in the town answers"));
    // The partner's name is like any other now: the copy comes back and no answer follows.
    EXPECT_EQ(1u, Feed(Line(1, "在吗", kPartner)).size());
}

TEST(DevChatAlone, ChatAndMailBeforeASignInAreIgnored) {
    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    // Made by hand and not by the fixture, which would have signed the hero in. Nothing but the
    // four requests is fed to it.
    devserver::DevSession session(world, accounts);
    std::vector<std::string> notes;
    for (const Bytes& f : {Line(0, "hi"), VoiceAsk(1), Int64Request(138, 2001), Int64Request(136, 2001)}) {
        EXPECT_TRUE(devloop_support::Feed(session, f, notes).empty()) << IdOf(f);
        EXPECT_TRUE(NotesHave(notes, "before a hero signed in")) << IdOf(f);
    }
    // Texts pushed by the server do not come through Feed, so their output is gathered here.
    // Without a hero the list has to stay empty.
    std::vector<devserver::DevOutput> out;
    session.OnServerText(151, "公告", &out);
    EXPECT_TRUE(FramesOf(out, &notes).empty());
}

TEST_F(DevChat, ServerTextsGoOutAsStrings) {
    // The three ids share one path: the text goes out unchanged as a single string frame under the
    // id it was given.
    for (unsigned short id : {151, 152, 391}) {
        std::vector<devserver::DevOutput> out;
        session->OnServerText(id, kPartner, &out);
        const std::vector<Bytes> f = FramesOf(out, &notes);
        ASSERT_EQ(1u, f.size());
        EXPECT_EQ(kPartner, Str(Parse<NetPacket_String>(f[0], id).str1));
    }
}

// ---- mail ----

TEST_F(DevChat, AMailsDetailsComeAsItsFullNotice) {
    // 138 is answered with a 135, the frame that tips use too. data1 holds the title, data2 the
    // text and data3 the attachments.
    std::vector<Bytes> f = Feed(Int64Request(138, 2001));
    ASSERT_EQ(1u, f.size());
    const NetPacket_Tipinfo gift = Parse<NetPacket_Tipinfo>(f[0], 135);
    EXPECT_EQ(2001u, gift.tipId);
    EXPECT_EQ(0u, gift.flag);
    EXPECT_EQ("SystemGift", Str(gift.kind));
    EXPECT_EQ("新手礼包", Str(gift.data1));
    EXPECT_EQ("欢迎来到江湖，这是给你的礼物。", Str(gift.data2));
    // The attachments go out as text in the form that ParseMailAttachments reads: parts joined by
    // &, each a letter with its value, and * before an item's count.
    EXPECT_EQ(std::string("i=") + kPotionGuid + "*2&g=50&c=1000", Str(gift.data3));

    f = Feed(Int64Request(138, 2002));
    ASSERT_EQ(1u, f.size());
    const NetPacket_Tipinfo award = Parse<NetPacket_Tipinfo>(f[0], 135);
    EXPECT_EQ("AthleticsAward", Str(award.kind));
    EXPECT_FALSE(Str(award.data2).empty());
    // A mail without attachments sends an empty data3, not a missing frame.
    EXPECT_EQ("", Str(award.data3));

    // The mailbox lists tips as well: a tip's details are the tip itself.
    f = Feed(Int64Request(138, 1001));
    ASSERT_EQ(1u, f.size());
    const NetPacket_Tipinfo tip = Parse<NetPacket_Tipinfo>(f[0], 135);
    EXPECT_EQ(1001u, tip.tipId);
    EXPECT_EQ("SystemAward", Str(tip.kind));
    EXPECT_FALSE(Str(tip.data2).empty());
    // Once taken it has none; ids nobody has are only noted.
    Feed(Int64Request(136, 1001));
    EXPECT_TRUE(Feed(Int64Request(138, 1001)).empty());
    EXPECT_TRUE(NotesHave(notes, "taken already"));
    // Ids without a mail or tip get a note of their own, different from the one for a mail that
    // was taken.
    for (long long id : {0LL, -1LL, 999999LL}) {
        EXPECT_TRUE(Feed(Int64Request(138, id)).empty()) << id;
        EXPECT_TRUE(NotesHave(notes, "no such mail")) << id;
    }
}

TEST_F(DevChat, TakingAMailPaysItsAttachmentsOnce) {
    std::vector<Bytes> f = Feed(Int64Request(136, 2001));
    // Two potions topping up the first stack (5 of 30), 50 gold, 1000 copper, then the deletion.
    ASSERT_EQ((std::vector<unsigned>{64, 113, 113, 136}), Ids(f));
    // The sample's first potion stack holds 5, so two more make 7 in slot 0 and no second slot is
    // touched.
    const NetPacket_WalletSlotNumber potions = Parse<NetPacket_WalletSlotNumber>(f[0], 64);
    EXPECT_EQ(1, potions.walletNumber);
    EXPECT_EQ(0, potions.slot);
    EXPECT_EQ(7u, potions.stackCount);
    // Gold is value 1 and copper value 0. Both frames tell the new total and not the gain: 300 +
    // 50 = 350 and 12000 + 1000 = 13000.
    EXPECT_EQ(std::make_pair(1u, 350), Value(f[1]));
    EXPECT_EQ(std::make_pair(0u, 13000), Value(f[2]));
    // The 136 comes back with the mail's id, after all that was paid.
    EXPECT_EQ(2001, Parse<NetPacket_Int64>(f[3], 136).n1);
    EXPECT_TRUE(NotesHave(notes, "mail 2001 taken: 2 of item 2, 50 gold, 1000 copper"));

    // Taken: nothing more, no details, and it leaves the mail list.
    EXPECT_TRUE(Feed(Int64Request(136, 2001)).empty());
    EXPECT_TRUE(NotesHave(notes, "mail 2001 taken already: nothing paid"));
    EXPECT_TRUE(Feed(Int64Request(138, 2001)).empty());
    EXPECT_TRUE(NotesHave(notes, "taken already"));
    // The list is asked for in the same session, so it shows the state after the taking. Of the
    // two mails only 2002 is left.
    f = Feed(IntRequest(137, 1));
    ASSERT_EQ(1u, f.size());
    const NetPacket_MailList list = Parse<NetPacket_MailList>(f[0], 137);
    ASSERT_EQ(1u, list.entries.size());
    EXPECT_EQ(2002, list.entries[0].id);
}

TEST_F(DevChat, TakingAMailWithoutAttachmentsOrATipOnlyDeletesIt) {
    // One mail and one tip, since 136 takes both kinds. With nothing to pay, the deletion is the
    // whole answer.
    for (long long id : {2002LL, 1001LL}) {
        std::vector<Bytes> f = Feed(Int64Request(136, id));
        ASSERT_EQ((std::vector<unsigned>{136}), Ids(f)) << id;
        EXPECT_EQ(id, Parse<NetPacket_Int64>(f[0], 136).n1);
        EXPECT_TRUE(Feed(Int64Request(136, id)).empty()) << id;
        EXPECT_TRUE(NotesHave(notes, "taken already")) << id;
    }
    // The tips asked for again: the one taken stays gone.
    const std::vector<Bytes> tips = Feed(NullRequest(135));
    // The sample has three tips, 1001 to 1003. They are sent one frame each, and the one taken
    // above is left out.
    ASSERT_EQ(2u, tips.size());
    EXPECT_EQ(1002u, Parse<NetPacket_Tipinfo>(tips[0], 135).tipId);
    EXPECT_EQ(1003u, Parse<NetPacket_Tipinfo>(tips[1], 135).tipId);
    // Ids nobody has.
    for (long long id : {0LL, -5LL, 3000LL}) {
        EXPECT_TRUE(Feed(Int64Request(136, id)).empty()) << id;
        EXPECT_TRUE(NotesHave(notes, "no such tip or mail")) << id;
    }
}

TEST_F(DevChat, AMailWhoseItemsDoNotFitStaysUntaken) {
    // Swords do not stack: 40 of them need more slots than the bag has free.
    std::string why;
    // The mail is changed in the world itself, before the hero signs in again. The id is in small
    // letters here.
    ASSERT_TRUE(devserver::ParseMailAttachments("i=1a000001-0000-0000-0000-000000000001*40&g=5",
                                                &world.mail[0].attachments, &why))
        << why;
    SignIn();
    const std::vector<Bytes> f = Feed(Int64Request(136, 2001));
    // The refusal is the only frame, so the 5 gold are held back as well: a mail is paid whole or
    // not at all.
    ASSERT_EQ((std::vector<unsigned>{9}), Ids(f));
    EXPECT_EQ("背包已满", Str(Parse<NetPacket_IntString>(f[0], 9).str1));
    EXPECT_TRUE(NotesHave(notes, "needed: not taken"));
    // Not taken: still there with its details.
    EXPECT_EQ(1u, Feed(Int64Request(138, 2001)).size());
}

TEST_F(DevChat, TrainPillsAndRepeatedItemsArePaidInTextOrder) {
    std::string why;
    // The potion is named twice, once as i and once as I. The two are kept as separate parts and
    // paid one after the other, not added up to 27.
    ASSERT_TRUE(devserver::ParseMailAttachments(
        std::string("d=5&i=") + kPotionGuid + "&I=" + kPotionGuid + "*26", &world.mail[1].attachments, &why))
        << why;
    world.hero.drug = 10;
    SignIn();
    const std::vector<Bytes> f = Feed(Int64Request(136, 2002));
    // Pills (notified), one potion (slot 0: 6), then 26 more (slot 0 to 30, slot 1 to 12).
    ASSERT_EQ((std::vector<unsigned>{113, 64, 64, 64, 136}), Ids(f));
    // Ten pills and five more make 15, told as value 35 with the flag 0x10000.
    EXPECT_EQ(std::make_pair(0x10000u | 35u, 15), Value(f[0]));
    // Slot 0 goes from 5 to 6 for the first part. Of the 26 in the second part, 24 fill it up to
    // 30 and the other 2 raise slot 1 from 10 to 12. Each change of a slot is told with its own
    // 64, which makes three.
    EXPECT_EQ(6u, Parse<NetPacket_WalletSlotNumber>(f[1], 64).stackCount);
    EXPECT_EQ(30u, Parse<NetPacket_WalletSlotNumber>(f[2], 64).stackCount);
    const NetPacket_WalletSlotNumber second = Parse<NetPacket_WalletSlotNumber>(f[3], 64);
    EXPECT_EQ(1, second.slot);
    EXPECT_EQ(12u, second.stackCount);
}

// ---- mail attachments and <chat> as the world files give them ----

TEST(DevChatFiles, AttachmentTextsAreReadStrictly) {
    using A = devserver::WorldMailAttachment;
    const std::string guid = kPotionGuid;
    // Key letters are read in either case, and an item without a count means one. Amounts start at
    // 1 and end at 2147483647, the largest 32-bit signed number. An item's count of 10000 is
    // already too much. Empty parts, as from a leading, trailing or doubled &, spoil the whole
    // text.
    const struct {
        std::string text;
        bool ok;
        std::vector<std::pair<int, unsigned>> got;  // kind, amount
    } cases[] = {
        {"", true, {}},
        {"i=" + guid, true, {{A::kItem, 1}}},
        {"I=" + guid + "*3&G=50&c=1000&D=7", true, {{A::kItem, 3}, {A::kGold, 50}, {A::kCopper, 1000}, {A::kPill, 7}}},
        {"c=2147483647", true, {{A::kCopper, 2147483647u}}},
        {"i=" + guid + "*0", false, {}},
        {"i=" + guid + "*", false, {}},
        {"i=" + guid + "*10000", false, {}},
        {"i=1A000002", false, {}},
        {"i=ZA000002-0000-0000-0000-000000000002", false, {}},
        {"g=0", false, {}},
        {"g=-5", false, {}},
        {"g=5x", false, {}},
        {"c=2147483648", false, {}},
        {"x=1", false, {}},
        {"gold=1", false, {}},
        {"g", false, {}},
        {"g=", false, {}},
        {"=5", false, {}},
        {"g=50&", false, {}},
        {"&g=50", false, {}},
        {"g=1&&c=2", false, {}},
    };
    for (const auto& c : cases) {
        std::vector<A> got;
        std::string why;
        EXPECT_EQ(c.ok, devserver::ParseMailAttachments(c.text, &got, &why)) << c.text;
        // A refused text has to come with a reason. What was read up to that point is not looked
        // at.
        if (!c.ok) {
            EXPECT_FALSE(why.empty()) << c.text;
            continue;
        }
        std::vector<std::pair<int, unsigned>> kinds;
        // Kinds and amounts are compared in the order of the text, because the mail is paid in
        // that order.
        for (const A& a : got) kinds.emplace_back(a.kind, a.amount);
        EXPECT_EQ(c.got, kinds) << c.text;
        for (const A& a : got) {
            if (a.kind == A::kItem) {
                EXPECT_EQ(guid, a.guid) << c.text;
            }
        }
    }
    std::string many;
    // Runs one past the limit, so it joins 17 parts "g=1", each fine by itself. It is their number
    // that has to be refused.
    for (size_t i = 0; i <= devserver::c_MaxMailAttachments; ++i) many += (i ? "&" : "") + std::string("g=1");
    std::vector<A> got;
    std::string why;
    EXPECT_FALSE(devserver::ParseMailAttachments(many, &got, &why));
    EXPECT_NE(std::string::npos, why.find("more than 16"));
}

TEST(DevChatFiles, MailsAndTheChatPartnerAreCheckedAsTheWorldLoads) {
    const fs::path root = MakeTempDir("devchat_files");
    ASSERT_FALSE(root.empty());
    const fs::path dir = root / "world";
    // Item 2 stacks up to 30. Item 4 names wallet 5, so it is in the table but is no item of the
    // bag, and a mail may not carry it.
    WriteAll(root / "db" / "itemattribute.xml",
             "<Table><item ID=\"2\" Guid=\"1A000002-0000-0000-0000-000000000002\" StackEnable=\"True\" "
             "MaxStackDurable=\"30\"/><item ID=\"4\" Guid=\"1A000004-0000-0000-0000-000000000004\" "
             "Wallet=\"5\"/></Table>");
    // Wraps one entry into a whole tips.xml, so a case that fails does so for its entry and not
    // for the document around it.
    const auto mail = [](const std::string& entry) { return "<tips><mail>" + entry + "</mail></tips>"; };
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } tips[] = {
        {"a mail with text and attachments",
         mail("<entry id=\"1\" kind=\"SystemGift\" data=\"t\" text=\"x\" "
              "attachments=\"i=1a000002-0000-0000-0000-000000000002*2&amp;c=5\"/>"),
         true},
        {"bad attachments", mail("<entry id=\"1\" kind=\"K\" attachments=\"g=0\"/>"), false},
        {"an item not in the table",
         mail("<entry id=\"1\" kind=\"K\" attachments=\"i=1A0000FF-0000-0000-0000-0000000000FF\"/>"), false},
        {"an item not of the bag",
         mail("<entry id=\"1\" kind=\"K\" attachments=\"i=1A000004-0000-0000-0000-000000000004\"/>"), false},
        {"an overlong text", mail("<entry id=\"1\" kind=\"K\" text=\"" + std::string(1025, 'a') + "\"/>"), false},
    };
    // The attachments are checked against the item table as the world loads, so a wrong one shows
    // at the start and not when a player takes the mail. The &amp; in the good case is XML's way
    // to write the & between two parts.
    for (const auto& c : tips) {
        devserver::DevWorld world;
        LoadWithFile(dir, "tips.xml", c.text, c.ok, c.what, &world);
        if (c.ok) {
            ASSERT_EQ(1u, world.mail.size());
            EXPECT_EQ("x", world.mail[0].text);
            EXPECT_EQ(2u, world.mail[0].attachments.size());
        }
    }
    // tips.xml may be missing altogether.
    devserver::DevWorld noTips;
    LoadWithoutFile(dir, "tips.xml", &noTips);

    // Three units to point a <chat> at: an NPC, a player who stays and a player with leaveAfter.
    // Only the second can be the partner, since the others cannot answer or will be gone.
    const std::string units =
        "<npc unit=\"1\" npc=\"1\" x=\"0\" y=\"0\"/>"
        "<player unit=\"2\" name=\"w\" showName=\"行者\" profession=\"1\" vip=\"300\" x=\"0\" y=\"0\"/>"
        "<player unit=\"3\" name=\"p\" profession=\"1\" leaveAfter=\"2\" x=\"0\" y=\"0\"/>";
    const auto town = [&](const std::string& chat) { return "<town>" + units + chat + "</town>"; };
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } towns[] = {
        {"a partner", town("<chat unit=\"2\" world=\"w\" private=\"p\" voiceSeconds=\"60\"/>"), true},
        {"an NPC", town("<chat unit=\"1\" world=\"w\" private=\"p\"/>"), false},
        {"a player who leaves", town("<chat unit=\"3\" world=\"w\" private=\"p\"/>"), false},
        {"no such unit", town("<chat unit=\"9\" world=\"w\" private=\"p\"/>"), false},
        {"no private line", town("<chat unit=\"2\" world=\"w\"/>"), false},
        {"an empty world line", town("<chat unit=\"2\" world=\"\" private=\"p\"/>"), false},
        {"a voice of 0 seconds", town("<chat unit=\"2\" world=\"w\" private=\"p\" voiceSeconds=\"0\"/>"), false},
        {"a voice too long", town("<chat unit=\"2\" world=\"w\" private=\"p\" voiceSeconds=\"61\"/>"), false},
        {"two partners",
         town("<chat unit=\"2\" world=\"w\" private=\"p\"/><chat unit=\"2\" world=\"w\" private=\"p\"/>"), false},
    };
    for (const auto& c : towns) {
        devserver::DevWorld world;
        LoadWithFile(dir, "town.xml", c.text, c.ok, c.what, &world);
        if (c.ok) {
            // The good case sits on the upper edge of voiceSeconds: 60 loads, while 0 and 61 are
            // refused. The partner's name is the showName and not the role name "w".
            EXPECT_TRUE(world.chat.present);
            EXPECT_EQ("行者", world.chat.name);
            EXPECT_EQ(300u, world.chat.vip);
            EXPECT_EQ(60u, world.chat.voiceSeconds);
        }
    }
    devserver::DevWorld without;
    // A town without <chat> still loads. It just has nobody to answer.
    LoadWithFile(dir, "town.xml", town(""), true, "no partner", &without);
    EXPECT_FALSE(without.chat.present);
    fs::remove_all(root);
}

// ---- over loopback: the server's texts and their switches ----

class DevChatLoop : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("devchat_loop");
        ASSERT_FALSE(dir.empty());
        transcript = (dir / "transcript.txt").string();
    }
    void TearDown() override {
        // The server is stopped before its folder goes, as the transcript it writes to lies in
        // there.
        server.Stop();
        fs::remove_all(dir);
    }
    // The seconds count from a map entry. -1 leaves a switch off and 0 makes it due at once.
    void StartServer(int noticeAfter, int privateAfter) {
        devserver::DevServerOptions options;
        options.world = RepoPath("assets/devserver");
        options.transcript = transcript;
        options.noticeAfterSeconds = noticeAfter;
        options.privateAfterSeconds = privateAfter;
        ASSERT_TRUE(server.Start(options));
    }
    // Handshake, the demo login and the loading up to the map entry.
    void EnterTown(LoopClient& client) {
        // Every expected frame is read here, in order. One left over would be taken for the answer
        // to the test's next request, so kDemoLoginFrames has to match the login exactly.
        ASSERT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        ASSERT_EQ(6, IdOf(client.Next()));
        client.Send(DemoLogin());
        for (size_t i = 0; i < kDemoLoginFrames; ++i) ASSERT_FALSE(client.Next().empty());
        client.Send(IntRequest(137, 0));
        ASSERT_EQ(137, IdOf(client.Next()));
        ASSERT_EQ(44, IdOf(client.Next()));
    }
    // Takes the very next frame, whatever it is, so a run of these calls also checks the order of
    // the texts.
    std::string NextString(LoopClient& client, unsigned short id) {
        return Str(Parse<NetPacket_String>(client.Next(), id).str1);
    }

    fs::path dir;
    std::string transcript;
    RunningServer server;
};

TEST_F(DevChatLoop, ServerTextsReachEverySignedInSession) {
    StartServer(-1, -1);
    // An empty text and one a byte over the limit are refused by the return value.
    EXPECT_FALSE(server.server->BroadcastNotice(""));
    EXPECT_FALSE(server.server->ModuleNotice(std::string(devserver::DevServer::c_MaxServerTextBytes + 1, 'a')));
    LoopClient client;
    ASSERT_NO_FATAL_FAILURE(EnterTown(client));
    // A connection without a hero gets none of them.
    LoopClient bystander;
    // Connected and past the handshake but not signed in, so it is a connection the server knows
    // without being one of its heroes.
    ASSERT_TRUE(bystander.Connect(server.GamePort()));
    bystander.Send(Handshake());
    ASSERT_EQ(6, IdOf(bystander.Next()));

    ASSERT_TRUE(server.server->BroadcastNotice("全服公告"));
    ASSERT_TRUE(server.server->ModuleNotice("模块提示"));
    ASSERT_TRUE(server.server->OpenPrivateDialog(kPartner));
    EXPECT_EQ("全服公告", NextString(client, 151));
    EXPECT_EQ("模块提示", NextString(client, 152));
    EXPECT_EQ(kPartner, NextString(client, 391));
    // A text sent to this connection would be read before the answer to the ping. Getting 10 at
    // once shows that none was.
    bystander.Send(Ping());
    EXPECT_EQ(10, IdOf(bystander.Next()));
    // Two clients are connected but one session is counted. The transcript is polled because the
    // line may be written after the client has its frame.
    EXPECT_TRUE(WaitUntil([&] { return ReadAll(transcript).find("server text 391 of 9 bytes: 1 sessions") !=
                                       std::string::npos; }));
}

// The raw-frame switch: only a whole frame is taken, and it reaches every
// signed-in session byte for byte, after the texts queued before it.
TEST_F(DevChatLoop, RawFramesReachEverySignedInSessionAsTheyAre) {
    StartServer(-1, -1);
    const struct {
        const char* what;
        std::vector<char> frame;
    } refused[] = {
        {"empty", {}},
        {"shorter than a header", {39, 0, 3}},
        {"length counts more", {39, 0, 5, 0}},
        {"length counts less", {39, 0, 4, 0, 1}},
        {"length below the header", {39, 0, 0, 0}},
    };
    // A frame starts with four bytes, the id and then the length, each with the low byte first.
    // The length counts the header too, so {39, 0, 4, 0} is the shortest whole frame and a length
    // of 3, 5 or 0 does not fit it.
    for (const auto& r : refused) EXPECT_FALSE(server.server->SendRawFrame(r.frame)) << r.what;
    LoopClient client;
    ASSERT_NO_FATAL_FAILURE(EnterTown(client));
    LoopClient bystander;
    ASSERT_TRUE(bystander.Connect(server.GamePort()));
    bystander.Send(Handshake());
    ASSERT_EQ(6, IdOf(bystander.Next()));

    ASSERT_TRUE(server.server->BroadcastNotice("全服公告"));
    ASSERT_TRUE(server.server->SendRawFrame({39, 0, 4, 0}));
    // 0x6B, 0x01 is id 0x016B, or 363, the number the transcript names below. Its length of 6
    // covers the header and the two bytes 7 and 8.
    ASSERT_TRUE(server.server->SendRawFrame({0x6B, 0x01, 6, 0, 7, 8}));
    EXPECT_EQ("全服公告", NextString(client, 151));
    EXPECT_EQ((Bytes{39, 0, 4, 0}), client.Next());
    EXPECT_EQ((Bytes{0x6B, 0x01, 6, 0, 7, 8}), client.Next());
    // As with the texts, the ping's answer has to be the first thing this connection reads.
    bystander.Send(Ping());
    EXPECT_EQ(10, IdOf(bystander.Next()));
    EXPECT_TRUE(WaitUntil(
        [&] { return ReadAll(transcript).find("raw frame id=363 of 6 bytes: 1 sessions") != std::string::npos; }));
}

TEST_F(DevChatLoop, TheSwitchesSendOnceAfterTheFirstMapEntry) {
    // With both switches at 0 seconds they are due as soon as the client has entered the map, so
    // the test need not wait.
    StartServer(0, 0);
    LoopClient client;
    ASSERT_NO_FATAL_FAILURE(EnterTown(client));
    // The notice switch sends two texts, 151 and then 152. The private switch adds the 391 with
    // the partner's name.
    EXPECT_EQ(devserver::c_SwitchNoticeText, NextString(client, 151));
    EXPECT_EQ(devserver::c_SwitchModuleNoticeText, NextString(client, 152));
    EXPECT_EQ(kPartner, NextString(client, 391));
    // Once a run: a second map entry arms nothing.
    client.Send(IntRequest(137, 0));
    ASSERT_EQ(137, IdOf(client.Next()));
    ASSERT_EQ(44, IdOf(client.Next()));
    // The answer to the ping follows straight on the map entry's frames, so nothing was sent
    // between them. The updates below give a late text a chance to show up.
    client.Send(Ping());
    EXPECT_EQ(10, IdOf(client.Next()));
    for (int i = 0; i < 10; ++i) client.tcp.Update();
    EXPECT_TRUE(client.frames.empty());
}

TEST(DevChatOptions, TheSwitchesTakeSecondsWithinADay) {
    const struct {
        const char* option;
        const char* value;
        bool ok;
        int notice;
        int privateChat;
    } cases[] = {
        {"--notice-after", "0", true, 0, -1},   {"--notice-after", "86400", true, 86400, -1},
        {"--notice-after", "86401", false, -1, -1}, {"--notice-after", "x", false, -1, -1},
        {"--private-after", "12", true, -1, 12}, {"--private-after", "-1", false, -1, -1},
    };
    // A day has 86400 seconds, and that value is still taken. A refused value leaves both options
    // at -1, so a mistyped switch does not turn anything on.
    for (const auto& c : cases) {
        const char* argv[] = {"devserver", c.option, c.value};
        devserver::DevServerOptions options;
        std::string error;
        bool help = false;
        EXPECT_EQ(c.ok, devserver::ParseDevServerOptions(3, argv, &options, &error, &help)) << c.option << c.value;
        EXPECT_EQ(c.notice, options.noticeAfterSeconds) << c.option << c.value;
        EXPECT_EQ(c.privateChat, options.privateAfterSeconds) << c.option << c.value;
    }
    EXPECT_NE(std::string::npos, std::string(devserver::DevServerUsage()).find("--notice-after S"));
    EXPECT_NE(std::string::npos, std::string(devserver::DevServerUsage()).find("--private-after S"));
}

}  // namespace devsessionchat_test

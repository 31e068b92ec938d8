// The chat channels: queues with their limits, display texts and events, the
// system broadcasts, the private history in the profile (also for names that
// cannot be element names) and the bytes of what the player says, captured
// from the application's game connection.

#include "unit/QMChat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/Language.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "tables/RoleAttribute.h"
#include "unit/QMHeroUnit.h"

namespace qmchat_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using namespace Tessarine;

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;

// Copies by length and not up to the first NUL, so an embedded NUL stays visible in comparisons.
std::string Str(const XString& s) {
    return std::string(s.c_str(), static_cast<size_t>(s.GetLength()));
}

// Passes the length along, which the partner name "a\0b" needs: built from a bare C string it
// would shrink to "a" and be a valid name.
XString Xs(const std::string& s) {
    return XString(s.data(), static_cast<long>(s.size()));
}

// One event of a channel, every argument.
struct Ev {
    int event;
    int type;
    int zero;
    std::string display;
    std::string sender;
    std::string target;
    bool voice;
    unsigned int voiceId;
    unsigned int voiceLength;
    unsigned int vip;

    // A new field of Ev has to be added here as well as to the printer below, or a difference in
    // it would go unnoticed.
    bool operator==(const Ev& o) const {
        return event == o.event && type == o.type && zero == o.zero && display == o.display && sender == o.sender &&
               target == o.target && voice == o.voice && voiceId == o.voiceId && voiceLength == o.voiceLength &&
               vip == o.vip;
    }
};

// gtest uses this to print events when a comparison fails; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Ev& e) {
    return os << "{" << e.event << "," << e.type << "," << e.zero << ",\"" << e.display << "\",\"" << e.sender
              << "\",\"" << e.target << "\"," << e.voice << "," << e.voiceId << "," << e.voiceLength << "," << e.vip
              << "}";
}

Ev Added(int type, const std::string& display, const std::string& sender, const std::string& target,
         unsigned int vip = 0, bool voice = false, unsigned int id = 0, unsigned int length = 0) {
    return Ev{ChatEvent_Added, type, 0, display, sender, target, voice, id, length, vip};
}

// Display, sender and target are blank in a drop event. The VIP level and the voice values are
// those of the message that pushes the old one out, not of the one removed.
Ev Dropped(int type, unsigned int vip = 0, bool voice = false, unsigned int id = 0, unsigned int length = 0) {
    return Ev{ChatEvent_Dropped, type, 0, "", "", "", voice, id, length, vip};
}

// One log can be attached to several channels and then holds their events in the order they were
// raised.
struct EventLog {
    std::vector<Ev> events;

    void Attach(QMBaseChat& chat) {
        // The handler keeps a pointer to this vector, so the log must stay in place for as long as
        // an attached channel can raise events.
        std::vector<Ev>* into = &events;
        chat.chatEvent += [into](ChatEvent e, ChatType t, int z, const XString& display, const XString& sender,
                                 const XString& target, bool voice, unsigned int id, unsigned int length,
                                 unsigned char vip) {
            into->push_back(Ev{e, t, z, Str(display), Str(sender), Str(target), voice, id, length, vip});
        };
    }
    // Swapping empties the log, so each call returns just what happened since the previous one.
    std::vector<Ev> Take() {
        std::vector<Ev> out;
        out.swap(events);
        return out;
    }
};

// ---- frames as the game connection writes them ----

// Packet 57: raw 32-bit channel, text, sender, target, raw VIP byte.
Bytes MsgFrame(unsigned int channel, const std::string& text, const std::string& sender, const std::string& target) {
    Bytes body;
    // The shifts put the low byte first whatever the host's byte order: channel 1 becomes 01 00 00
    // 00.
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<unsigned char>(channel >> (8 * i)));
    // The qualified Str encodes a string as the connection writes it. The Str of this test turns
    // an XString into a std::string and would not do here.
    body = Cat(body, capturing_app_support::Str(text));
    body = Cat(body, capturing_app_support::Str(sender));
    body = Cat(body, capturing_app_support::Str(target));
    // The VIP byte is expected to be 0 even though the fixture's hero has level 3; that level
    // shows up in the local event instead.
    body.push_back(0);
    return Frame(57, body);
}

// ---- the fixture ----

// An application whose game connection captures frames, the fixture bundle
// (and its forbidden-word list), a fresh writable folder and a hero named
// "Hero" with VIP level 3.
class ChatChannels : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // The language table and the forbidden words live outside the fixture, so they are cleared
    // before the application starts and again in TearDown. If Start fails, the assertion ends the
    // set-up before a hero is made.
    void SetUp() override {
        __language_destroy();
        QMBaseChat::__resetKeywords();
        ASSERT_NO_FATAL_FAILURE(Start("unit_chat"));
        hero = QMHeroUnit::make();
        ASSERT_TRUE(hero);
        SetHeroName("Hero");
        // The index is the value's number less 20, so the array's first element stands for number
        // 20.
        hero->singleValues[SVC_Vip - 20] = 3;
    }
    // The hero is released first, then the application, and Stop comes last, once nothing of the
    // test uses the application any more.
    void TearDown() override {
        hero.reset();
        ReleaseApp();
        QMBaseChat::__resetKeywords();
        __language_destroy();
        Stop();
    }

    // The record's Name is deliberately different, so a channel using it in place of ShowName
    // would fail the tests. Each call puts a whole new record on the hero, so a channel must look
    // the name up anew to notice a change.
    void SetHeroName(const std::string& name) {
        REF<RoleAttribute> record;
        record.CreateInstance();
        record->Name = "account";
        record->ShowName = Xs(name);
        hero->attribute = record;
    }

    const std::vector<Bytes>& Sent() { return CapturedFrames(); }

    // Needs a running application. Nodes taken from the profile do not outlast a Clear or a
    // reload, so tests look them up again afterwards.
    XmlParse& Profile() { return App()->getProfile(); }

    // A translation file read into the current table.
    void Translate(const std::string& pairs) {
        const std::string path = WritableFolder() + "/lang.txt";
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before it is read back.
        std::ofstream(path, std::ios::binary) << pairs;
        __language_readfile(path.c_str());
    }

    stl::shared_ptr<QMHeroUnit> hero;
};

// Names come in document order, so comparisons also check the order in which elements were added.
std::vector<std::string> ChildNames(const XmlNode& node) {
    std::vector<std::string> out;
    for (const REF<XmlNode>& child : node.m_Nodes) out.push_back(Str(child->m_NameText.name));
    return out;
}

// The "m"/"s" pairs of a partner's history element.
std::vector<std::string> Entries(const XmlNode* partner) {
    std::vector<std::string> out;
    // A missing partner element gives an empty list, so the test fails on a comparison and does
    // not crash.
    if (!partner) return out;
    for (const REF<XmlNode>& d : partner->m_Nodes)
        out.push_back(Str(d->m_NameText.name) + ":" + Str(d->FindAttribValue("m")) + "/" + Str(d->FindAttribValue("s")));
    return out;
}

// ---- world, guild and the base behaviour ----

TEST_F(ChatChannels, ChannelKindsAndTaggedForms) {
    QMWorldChat world;
    QMPrivateChat priv;
    QMGuildChat guild;
    QMSystemChat sys;
    EXPECT_EQ(world.GetChatType(), ChatType_World);
    EXPECT_EQ(priv.GetChatType(), ChatType_Private);
    EXPECT_EQ(guild.GetChatType(), ChatType_Guild);
    EXPECT_EQ(sys.GetChatType(), ChatType_System);
    EXPECT_EQ(Str(world.getOriginalMsg("a", "b", "hi")), "【世界】a:hi");
    EXPECT_EQ(Str(guild.getOriginalMsg("a", "b", "hi")), "【宗门】a:hi");
    EXPECT_EQ(Str(sys.getOriginalMsg("a", "b", "hi")), "【系统】a:hi");
    EXPECT_EQ(Str(priv.getOriginalMsg("a", "b", "hi")), "【私聊】a对b:hi");
    // A channel type outside the four known ones gets the plain form without a tag.
    QMBaseChat other(static_cast<ChatType>(7));
    EXPECT_EQ(Str(other.getOriginalMsg("a", "b", "hi")), "a:hi");
    // A "%" in a name or text is text, not a conversion.
    EXPECT_EQ(Str(world.getOriginalMsg("%s", "b", "100%d")), "【世界】%s:100%d");

    EXPECT_FALSE(world.GetHero());
    EXPECT_TRUE(world.Initialize(hero));
    EXPECT_EQ(world.GetHero().get(), hero.get());
    // An empty hero is accepted too: the call succeeds and detaches the channel from its former
    // hero.
    EXPECT_TRUE(world.Initialize(stl::shared_ptr<QMHeroUnit>()));
    EXPECT_FALSE(world.GetHero());
}

TEST_F(ChatChannels, WorldKeepsThirtyAndAnnouncesTheDropFirst) {
    QMWorldChat world;
    world.Initialize(hero);
    EventLog log;
    log.Attach(world);
    // Exactly the limit: thirty messages bring thirty events and no drop among them.
    for (int i = 1; i <= 30; ++i) world.receivedMsg(Xs("m" + std::to_string(i)), "Bob", "", false, 0, 0, 1);
    ASSERT_EQ(world.GetMessages().size(), 30u);
    ASSERT_EQ(log.Take().size(), 30u);

    // The message over the limit has VIP level 2 and voice values, while the removed m1 had level
    // 1 and no voice. The drop event below therefore shows whose values it carries.
    world.receivedMsg("m31", "Bob", "Ann", true, 9, 4, 2);
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Dropped(ChatType_World, 2, true, 9, 4),
                                           Added(ChatType_World, "Bob:m31", "Bob", "Ann", 2, true, 9, 4)}));
    ASSERT_EQ(world.GetMessages().size(), 30u);
    EXPECT_EQ(Str(world.GetMessages().front().text), "Bob:m2");
    const QMBaseChat::PrivateMsgUnit& last = world.GetMessages().back();
    EXPECT_FALSE(last.self);
    EXPECT_EQ(Str(last.name), "Bob");
    EXPECT_EQ(Str(last.text), "Bob:m31");
    EXPECT_TRUE(last.voice);
    EXPECT_EQ(last.voiceId, 9u);
    EXPECT_EQ(last.voiceLength, 4u);
    EXPECT_EQ(last.vipLevel, 2);
}

// The whole name has to match, so neither the shorter "Her" nor the longer "Heroes" counts as the
// player. Without a hero no message is the player's own, yet this channel still keeps it.
TEST_F(ChatChannels, OwnMessagesAreKnownByNameWithoutCase) {
    struct Case {
        bool withHero;
        const char* sender;
        bool self;
    };
    const Case cases[] = {
        {true, "Hero", true}, {true, "hERO", true}, {true, "Her", false}, {true, "Heroes", false}, {false, "Hero", false},
    };
    for (const Case& c : cases) {
        QMGuildChat guild;
        if (c.withHero) guild.Initialize(hero);
        guild.receivedMsg(c.sender, c.sender, "", false, 0, 0, 0);
        ASSERT_EQ(guild.GetMessages().size(), 1u);
        EXPECT_EQ(guild.GetMessages()[0].self, c.self) << c.sender;
        EXPECT_EQ(Str(guild.GetMessages()[0].text), std::string(c.sender) + ":" + c.sender);
    }
}

// The recording is the content here, so empty text is no reason to discard the message. The
// display then ends after the colon.
TEST_F(ChatChannels, VoiceMessagesWithoutTextAreKept) {
    QMWorldChat world;
    world.Initialize(hero);
    EventLog log;
    log.Attach(world);
    world.receivedMsg("", "Bob", "", true, 77, 5, 0);
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Added(ChatType_World, "Bob:", "Bob", "", 0, true, 77, 5)}));
    ASSERT_EQ(world.GetMessages().size(), 1u);
    EXPECT_TRUE(world.GetMessages()[0].voice);
}

// ---- saying ----

TEST_F(ChatChannels, WorldSayMasksSendsAndShowsAtOnce) {
    QMWorldChat world;
    world.Initialize(hero);
    EventLog log;
    log.Attach(world);
    // The mask takes the space before the forbidden word with it, so "hi bad" becomes "hi※※※". The
    // masked text is used for the packet and the display alike.
    world.say("hi bad", "Ann");
    // The target stays out of the packet; the display gets it.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{MsgFrame(0, "hi※※※", "Hero", "")}));
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Added(ChatType_World, "Hero:hi※※※", "Hero", "Ann", 3)}));
    ASSERT_EQ(world.GetMessages().size(), 1u);
    EXPECT_TRUE(world.GetMessages()[0].self);
    EXPECT_EQ(world.GetMessages()[0].vipLevel, 3);

    // A text masked to nothing but the mask is still sent.
    App()->getGameClient().ClearCapturedFrames();
    // Spaces inside a forbidden word do not hide it: "b a d" is found as one word and gives a
    // single mask.
    world.say("b a d", "");
    EXPECT_EQ(Sent(), (std::vector<Bytes>{MsgFrame(0, "※※※", "Hero", "")}));
}

TEST_F(ChatChannels, NothingIsSaidWithoutTextOrHero) {
    QMWorldChat world;
    QMPrivateChat priv;
    EventLog log;
    log.Attach(world);
    log.Attach(priv);
    // These first calls come before Initialize, so they have text but no hero. The later ones have
    // a hero but no text.
    world.say("hi", "");
    priv.say("hi", "Bob");
    world.Initialize(hero);
    priv.Initialize(hero);
    world.say("", "Ann");
    priv.say("", "Bob");
    QMSystemChat sys;
    sys.Initialize(hero);
    // The system channel has both text and hero here and still sends nothing, as players cannot
    // speak on it.
    sys.say("hi", "");
    QMGuildChat guild;  // no guild subject: nothing to talk through
    guild.Initialize(hero);
    log.Attach(guild);
    guild.say("hi", "");
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(world.GetMessages().empty());
    EXPECT_TRUE(guild.GetMessages().empty());

    // The hero gone, the channel says nothing again.
    world.say("hi", "");
    EXPECT_EQ(Sent().size(), 1u);
    // The channel does not keep the hero alive. Once the fixture lets go, say finds no speaker,
    // and the count stays at the one frame sent just before.
    hero.reset();
    world.say("hi", "");
    EXPECT_EQ(Sent().size(), 1u);
}

// In contrast to the world channel, say shows and stores nothing locally. The line and its history
// entry are made by receivedMsg when the server sends the message back; showing it here too would
// double it.
TEST_F(ChatChannels, PrivateSayCarriesTheTargetAndWaitsForTheEcho) {
    QMPrivateChat priv;
    priv.Initialize(hero);
    EventLog log;
    log.Attach(priv);
    // The space inside the word goes with the mask, while the one after it stays. Two characters
    // still give three marks, so the mask's length does not follow the word's.
    priv.say("坏 蛋 you", "Bob");
    EXPECT_EQ(Sent(), (std::vector<Bytes>{MsgFrame(1, "※※※ you", "Hero", "Bob")}));
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(priv.GetMessages().empty());
    EXPECT_EQ(Profile().m_Nodes.size(), 0u);
}

TEST_F(ChatChannels, SayWithoutApplicationKeepsItLocal) {
    // The application has to go before the channels are used, so that both the sending and the
    // profile lookup meet a null delegate.
    ReleaseApp();
    ASSERT_EQ(sharedAppDelegate(), nullptr);
    QMWorldChat world;
    world.Initialize(hero);
    world.say("hi", "");  // nothing to send through; still shown
    ASSERT_EQ(world.GetMessages().size(), 1u);
    QMPrivateChat priv;
    priv.Initialize(hero);
    priv.receivedMsg("hi", "Bob", "Hero", false, 0, 0, 0);  // no profile: the history step is skipped
    EXPECT_EQ(priv.GetMessages().size(), 1u);
}

// ---- the system channel ----

TEST_F(ChatChannels, SystemBroadcastIsStoredThenAnnounced) {
    // No hero is set anywhere in this test, since the system channel works without one.
    QMSystemChat sys;
    EventLog log;
    log.Attach(sys);
    // One broadcast raises two events: first the tagged line as it is stored, with an empty sender
    // before the colon, then the bare text for whoever displays broadcasts.
    sys.OnReciveSystemBroadcast("maintenance");
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Added(ChatType_System, "【系统】:maintenance", "", ""),
                                         Ev{ChatEvent_SystemBroadcast, ChatType_System, 0, "maintenance", "", "",
                                            false, 0, 0, 0}}));
    ASSERT_EQ(sys.GetMessages().size(), 1u);
    EXPECT_EQ(Str(sys.GetMessages()[0].text), "【系统】:maintenance");

    // A module message is announced but not stored, so the queue stays at one entry.
    sys.OnReciveSystemModuleMsg("module");
    EXPECT_EQ(log.Take(),
              (std::vector<Ev>{Ev{ChatEvent_SystemModule, ChatType_System, 0, "module", "", "", false, 0, 0, 0}}));
    EXPECT_EQ(sys.GetMessages().size(), 1u);

    sys.receivedMsg("", "GM", "x");  // an empty text is not kept
    // The three-argument form leaves the target out of the event. The seven-argument form further
    // down passes on both the target "x" and the VIP level.
    sys.receivedMsg("hello", "GM", "x");
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Added(ChatType_System, "【系统】GM:hello", "GM", "")}));
    // The seven-argument form shows the tagged text too.
    sys.receivedMsg("hey", "GM", "x", false, 0, 0, 4);
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Added(ChatType_System, "【系统】GM:hey", "GM", "x", 4)}));
}

TEST_F(ChatChannels, SystemKeepsThirty) {
    QMSystemChat sys;
    EventLog log;
    log.Attach(sys);
    for (int i = 1; i <= 31; ++i) sys.receivedMsg(Xs("n" + std::to_string(i)), "", "");
    std::vector<Ev> events = log.Take();
    // Thirty additions, then one drop and one addition for the 31st message make 32 events, with
    // the drop at index 30.
    ASSERT_EQ(events.size(), 32u);
    EXPECT_EQ(events[30], Dropped(ChatType_System));
    EXPECT_EQ(events[31], Added(ChatType_System, "【系统】:n31", "", ""));
    ASSERT_EQ(sys.GetMessages().size(), 30u);
    EXPECT_EQ(Str(sys.GetMessages().front().text), "【系统】:n2");
}

// ---- the private channel ----

TEST_F(ChatChannels, PrivateDisplayFromEitherSideAndHistory) {
    QMPrivateChat priv;
    priv.Initialize(hero);
    // Initialize creates nothing in an empty profile. The hero's history element appears with the
    // first stored message.
    EXPECT_EQ(priv.historyNode.get(), nullptr);
    EventLog log;
    log.Attach(priv);
    // The sender is written "hero" in lower case and still counts as the player, so the display
    // says 我 and Bob is the partner.
    priv.receivedMsg("hi", "hero", "Bob", false, 0, 0, 3);  // the player's own, echoed
    priv.receivedMsg("yo", "Bob", "Hero", true, 5, 2, 1);
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Added(ChatType_Private, "我对Bob:hi", "hero", "Bob", 3),
                                         Added(ChatType_Private, "Bob对我:yo", "Bob", "Hero", 1, true, 5, 2)}));
    ASSERT_EQ(priv.GetMessages().size(), 2u);
    EXPECT_TRUE(priv.GetMessages()[0].self);
    EXPECT_EQ(Str(priv.GetMessages()[0].name), "Bob");  // the partner, on both sides
    EXPECT_FALSE(priv.GetMessages()[1].self);
    EXPECT_EQ(Str(priv.GetMessages()[1].name), "Bob");

    EXPECT_EQ(ChildNames(Profile()), std::vector<std::string>{"Chat"});
    const XmlNode* chat = Profile().FindFirstNode("Chat");
    EXPECT_EQ(ChildNames(*chat), std::vector<std::string>{"Hero"});
    EXPECT_EQ(priv.historyNode.get(), chat->FindFirstNode("Hero"));
    // In a history entry "s" tells who spoke: "i" for the player and "he" for the partner. Both
    // sides of the talk go under the partner's element.
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero/Bob")), (std::vector<std::string>{"d:hi/i", "d:yo/he"}));
}

TEST_F(ChatChannels, PrivateTextsAreTranslated) {
    // The formats themselves are translation keys, so each has to match the channel's text
    // character by character. A translation must keep the same number of %s in the same order,
    // because the names and the text are filled in by position.
    Translate(":我\n>Me\n:%s对%s:%s\n>%s to %s: %s\n:【私聊】\n>[PM]\n:%s%s对%s:%s\n>%s %s to %s: %s\n");
    QMPrivateChat priv;
    priv.Initialize(hero);
    priv.receivedMsg("hi", "Hero", "Bob", false, 0, 0, 0);
    priv.receivedMsg("yo", "Bob", "Hero", false, 0, 0, 0);
    EXPECT_EQ(Str(priv.GetMessages()[0].text), "Me to Bob: hi");
    EXPECT_EQ(Str(priv.GetMessages()[1].text), "Bob to Me: yo");
    EXPECT_EQ(Str(priv.getOriginalMsg("a", "b", "t")), "[PM] a to b: t");
    // The history keeps the text as sent, without formatting.
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero/Bob")), (std::vector<std::string>{"d:hi/i", "d:yo/he"}));
}

TEST_F(ChatChannels, PrivateKeepsTenAndEightHistoryEntriesPerPartner) {
    QMPrivateChat priv;
    priv.Initialize(hero);
    EventLog log;
    log.Attach(priv);
    // Exactly ten messages fill the queue, so the next one is the first to push another out.
    for (int i = 1; i <= 10; ++i) priv.receivedMsg(Xs("m" + std::to_string(i)), "Bob", "Hero", false, 0, 0, 0);
    log.Take();
    priv.receivedMsg("m11", "Bob", "Hero", false, 0, 0, 6);
    EXPECT_EQ(log.Take(), (std::vector<Ev>{Dropped(ChatType_Private, 6),
                                         Added(ChatType_Private, "Bob对我:m11", "Bob", "Hero", 6)}));
    ASSERT_EQ(priv.GetMessages().size(), 10u);
    EXPECT_EQ(Str(priv.GetMessages().front().text), "Bob对我:m2");

    std::vector<std::string> expected;
    // Eleven messages were stored and eight remain, so the history starts at m4 although the queue
    // on screen still begins at m2.
    for (int i = 4; i <= 11; ++i) expected.push_back("d:m" + std::to_string(i) + "/he");
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero/Bob")), expected);

    // Another partner has a history of its own.
    priv.receivedMsg("x", "Hero", "Ann", false, 0, 0, 0);
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero/Ann")), std::vector<std::string>{"d:x/i"});
    EXPECT_EQ(ChildNames(*Profile().FindFirstNodeEx("Chat/Hero")), (std::vector<std::string>{"Bob", "Ann"}));
}

TEST_F(ChatChannels, OverfullStoredHistoryShrinksToEight) {
    // A profile can hold more entries than the limit. These have no "s" attribute, which is why
    // the survivors read back with nothing after the slash.
    XmlNode* bob = Profile().AddNodeEx("Chat/Hero/Bob");
    for (int i = 0; i < 12; ++i) bob->AddNode("d")->AddAttrib("m") = Xs("old" + std::to_string(i));
    QMPrivateChat priv;
    priv.Initialize(hero);
    // An element already in the profile is picked up by Initialize, before any message arrives.
    EXPECT_EQ(priv.historyNode.get(), Profile().FindFirstNodeEx("Chat/Hero"));
    priv.receivedMsg("new", "Bob", "Hero", false, 0, 0, 0);
    std::vector<std::string> entries = Entries(Profile().FindFirstNodeEx("Chat/Hero/Bob"));
    ASSERT_EQ(entries.size(), 8u);
    // Twelve old entries and the new one make 13. Keeping eight removes the five oldest, old0 to
    // old4, so one message trims the whole excess and not just one entry.
    EXPECT_EQ(entries.front(), "d:old5/");
    EXPECT_EQ(entries.back(), "d:new/he");
}

TEST_F(ChatChannels, HistoryElementsAreNamedExactlyOrSkipped) {
    struct Case {
        std::string partner;
        bool stored;
    };
    // The partner's name is used as an element name and is part of a path split at "/". It must
    // fit exactly or be skipped, as an altered name could land in another partner's history.
    // "a..b" is an ordinary name, while ".." is not.
    const Case cases[] = {
        {"Bob", true},
        {"名字", true},
        {"a..b", true},
        {"Chat", true},
        {"x_y-1.z", true},
        {"a/b", false},
        {"/", false},
        {"..", false},
        {"../x", false},
        {"", false},
        {"a b", false},
        {"<x>", false},
        {"a&b", false},
        {"x\"y", false},
        {"x'y", false},
        {"a=b", false},
        {"a,b", false},
        {"1abc", false},
        {"-x", false},
        {"!--", false},
        {"?x", false},
        {"a\tb", false},
        {"\xff\xfe", false},
        {"\xe5\x90", false},  // a cut multi-byte character
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty profile with a new channel, so no element from the case
        // before can satisfy the checks.
        Profile().Clear();
        QMPrivateChat priv;
        priv.Initialize(hero);
        priv.receivedMsg("hello", Xs(c.partner), "Hero", false, 0, 0, 0);
        // The message is kept either way.
        ASSERT_EQ(priv.GetMessages().size(), 1u) << c.partner;
        if (!c.stored) {
            // Not even the "Chat" and hero elements may appear, so the name has to be checked
            // before any parent is created.
            EXPECT_TRUE(Profile().m_Nodes.empty()) << c.partner;
            continue;
        }
        ASSERT_EQ(ChildNames(Profile()), std::vector<std::string>{"Chat"}) << c.partner;
        const XmlNode* chat = Profile().m_Nodes[0];
        ASSERT_EQ(ChildNames(*chat), std::vector<std::string>{"Hero"}) << c.partner;
        // The tree is walked child by child and not by path, so a name split into two levels or
        // stored in the wrong place would be seen.
        const XmlNode* mine = chat->m_Nodes[0];
        ASSERT_EQ(ChildNames(*mine), std::vector<std::string>{c.partner}) << c.partner;
        EXPECT_EQ(Entries(mine->m_Nodes[0]), std::vector<std::string>{"d:hello/he"}) << c.partner;
    }
}

TEST_F(ChatChannels, HostileHeroNameKeepsNoHistory) {
    // The hero's name is an element name as well, so it has to pass the same test. If it fails,
    // partners with good names get no history either.
    const char* names[] = {"Her/o", "..", "a b", "<h>"};
    for (const char* name : names) {
        Profile().Clear();
        SetHeroName(name);
        QMPrivateChat priv;
        priv.Initialize(hero);
        priv.receivedMsg("hello", "Bob", Xs(name), false, 0, 0, 0);
        // The player is still recognised as the sender under such a name; only the history is
        // given up.
        priv.receivedMsg("back", Xs(name), "Bob", false, 0, 0, 0);
        EXPECT_EQ(priv.GetMessages().size(), 2u) << name;
        EXPECT_TRUE(priv.GetMessages()[1].self) << name;
        EXPECT_TRUE(Profile().m_Nodes.empty()) << name;
    }
}

TEST_F(ChatChannels, HistorySurvivesSavingAndFollowsAReloadedProfile) {
    QMPrivateChat priv;
    priv.Initialize(hero);
    // The markup characters and quotes in this text have to be escaped when saved, or the profile
    // would not read back as the same message.
    priv.receivedMsg("a<b>&\"c\"", "名字", "Hero", false, 0, 0, 0);
    priv.receivedMsg("x", "Hero", "Bob", false, 0, 0, 0);
    ASSERT_TRUE(App()->saveProfile());

    // The profile is read again: the old elements are gone from it, and the
    // channel writes into the new document.
    ASSERT_TRUE(App()->loadProfile());
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero/名字")), std::vector<std::string>{"d:a<b>&\"c\"/he"});
    // The channel was set up before the reload, and its new entry still joins the stored "x" in
    // the new document. A node kept from the old one would lose it.
    priv.receivedMsg("y", "Bob", "Hero", false, 0, 0, 0);
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero/Bob")), (std::vector<std::string>{"d:x/i", "d:y/he"}));
    EXPECT_EQ(ChildNames(*Profile().FindFirstNode("Chat")), std::vector<std::string>{"Hero"});

    QMPrivateChat again;
    again.Initialize(hero);
    EXPECT_EQ(again.historyNode.get(), Profile().FindFirstNodeEx("Chat/Hero"));

    // A renamed hero writes under its new name.
    SetHeroName("Hero2");
    // This channel had already found the element for "Hero". Writing through that node without
    // comparing names would put the entry under the old name.
    again.receivedMsg("z", "Bob", "Hero2", false, 0, 0, 0);
    EXPECT_EQ(Entries(Profile().FindFirstNodeEx("Chat/Hero2/Bob")), std::vector<std::string>{"d:z/he"});
}

// The world and guild channels keep messages without a hero, but this one cannot: it needs his
// name to tell which side is the partner. Both ways of lacking one are tried, never set and set
// but since gone.
TEST_F(ChatChannels, PrivateIgnoresMessagesWithoutHero) {
    QMPrivateChat priv;
    EventLog log;
    log.Attach(priv);
    priv.receivedMsg("hi", "Bob", "Hero", false, 0, 0, 0);
    priv.Initialize(hero);
    hero.reset();
    priv.receivedMsg("hi", "Bob", "Hero", false, 0, 0, 0);
    EXPECT_TRUE(priv.GetMessages().empty());
    EXPECT_TRUE(log.Take().empty());
    EXPECT_TRUE(Profile().m_Nodes.empty());
}

// The check is a static function, so no application, hero or profile is needed.
TEST(ChatChannelNames, StorableElementNames) {
    struct Case {
        std::string name;
        bool ok;
    };
    // Letters, "_" and ":" may start a name, while digits, "." and "-" are allowed only after the
    // first character. The byte cases show that the name is decoded strictly as UTF-8 and not
    // merely passed when its bytes are above 0x7F.
    const Case cases[] = {
        {"a", true},       {"_", true},        {":x", true},      {"Ab9.-_", true}, {"名", true},
        {"ÀÖ", true},      {"a·b", true},      {"", false},       {"9", false},     {".a", false},
        {"a/b", false},    {"a\\b", false},    {"a;b", false},    {"a#", false},    {"a\x7f", false},
        {"\xc0\x80", false},                   // an overlong NUL
        {"\xed\xa0\x80", false},               // a surrogate
        {"\xf4\x90\x80\x80", false},           // beyond U+10FFFF
        {"×", false},                          // U+00D7 is no name character
    };
    for (const Case& c : cases)
        EXPECT_EQ(QMPrivateChat::IsStorableElementName(Xs(c.name)), c.ok) << c.name;
}

}  // namespace qmchat_test

// The guild's packets through the receive dispatch: each reply's event (or
// none), the screens it redraws through the scene hooks, what needs neither
// hero nor guild, and what a hero without a guild subject ignores.
#include "subject/GuildPacketHandlers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuildTestSupport.h"
#include "net/NetDispatch.h"
#include "net/packets/ChatPackets.h"
#include "net/packets/GuildProgressPackets.h"
#include "net/packets/SocietyPackets.h"
#include "support/MainLayerHooksTestSupport.h"

namespace guildpackethandlers_test {

using capturing_app_support::Bytes;
using guild_test_support::Guid;
using Strings = std::vector<std::string>;
using test_support::IntIntPacketFrame;
using test_support::IntPacketFrame;
using test_support::PacketFrame;

// The main layer's hooks, with the guild screen's calls recorded too.
class GuildHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // The overrides write into the inherited list, so hooks.Take() gives the main layer's and the
    // guild screen's calls together, arguments included, as in "updateGuildSkillInfo(0)".
    void refreshGuildHall(Layer_t* l) override { Add(l, "refreshGuildHall()"); }
    void updateGuildSkillInfo(Layer_t* l, unsigned int slot) override {
        Add(l, "updateGuildSkillInfo(" + std::to_string(slot) + ")");
    }
    void setGuildTotalCombatValue(Layer_t* l, uint64_t total) override {
        Add(l, "setGuildTotalCombatValue(" + std::to_string(total) + ")");
    }

private:
    // EXPECT_EQ does not return, so a call made with the wrong layer fails the test but is still
    // recorded, and the call text in the message tells which one it was.
    void Add(Layer_t* l, const std::string& call) {
        EXPECT_EQ(l, Layer()) << call;
        calls.push_back(call);
    }
};

// The ids that TearDown unregisters. The dispatch is reached through static calls and outlasts a
// test, so an id registered in SetUp but not listed here would keep its handler in the tests that
// follow.
const unsigned short c_Ids[] = {159, 160, 161, 162, 163, 165, 166, 167, 168, 169, 170, 172, 173, 174,
                                175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 188, 189, 190,
                                191, 192, 193, 194, 195, 196, 197, 199, 200, 203, 389};

// A test receives a frame built by one of the static helpers, then compares the events from
// TakeFired() and the screen calls from hooks.Take(). Tests that expect screen calls must go
// through EnterTown() first.
class GuildPackets : public guild_test_support::GuildFixture {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp returns only from that function. The wrapper makes
        // this one stop as well, before handlers are registered on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(GuildFixture::SetUp());
        Tessarine::RegisterGuildPacketHandlers();
    }
    void TearDown() override {
        // The handlers and the hooks pointer go before the base class releases the hero and the
        // app. hooks is a member of this fixture, so a pointer left in AppDelegate would dangle
        // once the test object is destroyed.
        for (unsigned short id : c_Ids) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        GuildFixture::TearDown();
    }
    void EnterTown() {
        // Entering the layer may itself send packets and call hooks. Both logs are emptied
        // afterwards, so a test sees only what its own frames cause.
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
    }

    static Bytes Str(unsigned short id, const char* text) {
        Tessarine::NetPacket_String p(id);
        p.str1 = text;
        return PacketFrame(p);
    }
    static Bytes IntStr(unsigned short id, int n, const char* text) {
        Tessarine::NetPacket_IntString p(id);
        p.n1 = n;
        p.str1 = text;
        return PacketFrame(p);
    }
    static Bytes Null(unsigned short id) {
        Tessarine::NetPacket_Null p(id);
        return PacketFrame(p);
    }
    static Bytes Info() {
        // Later rows build on these values: savings 10 plus a summoning of 4 gives the reported
        // 14, and the one skill, 9101 in slot 0, is what the 199 and 200 rows change.
        Tessarine::NetPacket_SynchGuildInfo p(159);
        p.name = "青云";
        p.master = "Boss";
        p.level = 1;
        p.rank = 3;
        p.savings = 10;
        Tessarine::NetPacket_SynchGuildInfo::Skill skill;
        skill.skillId = 9101;
        skill.progress = 5;
        p.skills.push_back(skill);
        return PacketFrame(p);
    }
    static Bytes ListPage() {
        Tessarine::NetPacket_SynchGuildList p(160);
        p.total = 1;
        p.stamp = 8;
        // Only rows[0] is filled, so rowCount has to be 1. This is the single entry the test finds
        // in guildList at the end.
        p.rowCount = 1;
        p.rows[0].name = "天音";
        p.honourNames = "天音";
        return PacketFrame(p);
    }
    static Bytes Applicant(const char* name) {
        Tessarine::NetPacket_SynchApplicant p(168);
        p.applicant.name = name;
        return PacketFrame(p);
    }
    static Bytes Member(const char* name, unsigned combat) {
        Tessarine::NetPacket_SynchMember p(174);
        p.member.name = name;
        // The position is stored from bit 1 upwards; the shift leaves bit 0 clear.
        p.member.flags = Tessarine::GP_Member << 1;
        p.member.combatValue = combat;
        return PacketFrame(p);
    }
    static Bytes Contribution(int value, unsigned amount, int kind, int shown, const char* name) {
        Tessarine::NetPacket_IntIntIntString p(180);
        p.n1 = value;
        // The amount sits above the low four bits, which hold the kind: amount 4 and kind 2 give 4
        // * 16 + 2 = 66. A kind above 15 would spill into the amount.
        p.n2 = static_cast<int>(amount << 4 | static_cast<unsigned>(kind));
        p.n3 = shown;
        p.str1 = name;
        return PacketFrame(p);
    }
    static Bytes Rename(const char* from, const char* to) {
        Tessarine::NetPacket_StringString p(183);
        p.str1 = from;
        p.str2 = to;
        return PacketFrame(p);
    }
    static Bytes ClearTime(long long time) {
        Tessarine::NetPacket_Int64 p(197);
        p.n1 = time;
        return PacketFrame(p);
    }
    static Bytes Skill(unsigned slot, unsigned record) {
        Tessarine::NetPacket_SynSkill p(199);
        p.slot = slot;
        // The packet names a skill record by GUID, not by its number, so the record has to exist
        // in the fixture's skill table for the lookup to find it.
        p.skillGuid = Guid(record);
        return PacketFrame(p);
    }
    static Bytes EmptyApplicants() {
        Tessarine::NetPacket_SynchApplicantList p(161);
        return PacketFrame(p);
    }
    static Bytes EmptyMembers() {
        Tessarine::NetPacket_SynchGuildMemberList p(162);
        return PacketFrame(p);
    }
    static Bytes FirstGuild(unsigned char kind, unsigned selector, const char* name) {
        Tessarine::NetPacket_FirstGuildList p(203);
        p.kind = kind;
        p.selector = selector;
        p.name = name;
        return PacketFrame(p);
    }

    GuildHooks hooks;
};

// Every reply in an order a session may bring them: its events, its screen
// calls; none is answered.
TEST_F(GuildPackets, RepliesReachTheSubjectAndTheScreens) {
    // The layer is entered before any reply arrives, since the rows with a screen call need it.
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Join(1, Tessarine::GP_Master);
    // One reply and all it may cause. events holds "code:value" or "code:value:text" in firing
    // order, and calls is the text of hooks.Take(), empty when no screen is touched.
    struct Case {
        const char* what;
        Bytes frame;
        Strings events;
        std::string calls;
    };
    // The rows share one guild and build on each other, so their order matters. Cat joins with 100
    // and is raised to 700; Ann and Bob have no combat value from the fixture, so the total stays
    // 700 when they go. "dan" removes the applicant "Dan", so that match ignores case. Event 26
    // carries a difference: 30 after nothing is 30, then 10 after 30 is -20. Row 166 ends the
    // guild, so only rows about having none may follow it.
    const Case cases[] = {
        {"159 information", Info(), {"17:0"}, ""},
        {"160 list page", ListPage(), {"18:0"}, ""},
        {"161 applicants end", EmptyApplicants(), {"19:0"}, ""},
        {"162 members end", EmptyMembers(), {"22:0"}, "setGuildTotalCombatValue(0)"},
        {"174 member joins", Member("Cat", 100), {"5:0:Cat"}, "setGuildTotalCombatValue(100)"},
        {"182 combat value", IntStr(182, 700, "Cat"), {}, "setGuildTotalCombatValue(700)"},
        {"163 member leaves", Str(163, "Ann"), {"6:0:Ann"}, "setGuildTotalCombatValue(700)"},
        {"165 member expelled", Str(165, "Bob"), {"6:0:Bob"}, "setGuildTotalCombatValue(700)"},
        {"163 empty name", Str(163, ""), {}, ""},
        {"167 applied", Str(167, "天音"), {"1:0:天音"}, ""},
        {"169 application withdrawn", Str(169, "天音"), {"2:0:天音"}, ""},
        {"173 application refused", Str(173, "焚香"), {"2:-1:焚香"}, ""},
        {"168 applicant", Applicant("Dan"), {"20:0:Dan"}, ""},
        {"172 applicant refused", Str(172, "Dan"), {"3:0:Dan"}, ""},
        {"168 applicant again", Applicant("Dan"), {"20:0:Dan"}, ""},
        {"170 applicant withdrew", Str(170, "dan"), {"21:0:dan"}, ""},
        {"170 unknown applicant", Str(170, "Eve"), {}, ""},
        {"175 level", IntPacketFrame(175, 2), {"13:2"}, ""},
        {"176 experience", IntPacketFrame(176, 900), {"14:900"}, ""},
        {"177 rank", IntPacketFrame(177, 2), {"12:2"}, ""},
        {"178 member level", IntStr(178, 31, "cat"), {"9:0:cat"}, ""},
        {"179 member online", IntStr(179, 1, "Cat"), {"9:0:Cat"}, ""},
        {"180 summoning", Contribution(50, 4, 2, 0, "Cat"), {"15:14", "9:0:Cat"}, ""},
        {"181 position", IntStr(181, 2, "Cat"), {"9:0:Cat"}, ""},
        {"183 rename", Rename("Cat", "Cot"), {"9:0:Cot"}, ""},
        {"184 consumed contribution", IntPacketFrame(184, 30), {"26:30"}, ""},
        {"184 less consumed", IntPacketFrame(184, 10), {"26:-20"}, ""},
        {"185 bits", IntPacketFrame(185, 5), {"24:5"}, ""},
        {"188 prayers", IntPacketFrame(188, 2), {}, "refreshGuildHall()"},
        {"189 announcement", Str(189, "攻城"), {"8:0:攻城"}, ""},
        {"190 applications closed", IntPacketFrame(190, 1), {"11:0"}, ""},
        {"191 ceremony", Str(191, "x"), {}, ""},
        {"192 ceremony monster", Str(192, "x"), {}, ""},
        {"193 ceremony end", Null(193), {}, ""},
        {"194 lottery", IntIntPacketFrame(194, (3 << 16) | 5, 2), {"30:5", "31:35"}, ""},
        {"195 prayer taken", IntStr(195, 0, "Me"), {}, "refreshGuildHall()"},
        {"196 saving", IntPacketFrame(196, 77), {"15:77"}, ""},
        {"197 clear time: saving 0 first", ClearTime(1700000000LL), {"15:0", "16:0"}, ""},
        {"199 skill level", Skill(0, 9102), {}, ""},
        {"199 slot past the list", Skill(4, 9103), {}, ""},
        {"200 skill progress", IntIntPacketFrame(200, 55, 0), {}, "updateGuildSkillInfo(0)"},
        {"166 dismissed", Null(166), {"7:0"}, ""},
        {"189 without a guild", Str(189, "x"), {"0:0"}, ""},
        {"175 without a guild", IntPacketFrame(175, 3), {}, ""},
    };
    // Each take empties its log, so a row is compared with its own effects only. The toast is
    // dropped unchecked, which keeps it from reaching the next row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Receive(c.frame);
        EXPECT_EQ(c.events, TakeFired());
        EXPECT_EQ(c.calls, hooks.Take());
        TakeToast();
        // The first byte is the low byte of the id, and it is the whole id here because the ids in
        // the table are below 256. The check runs for both 199 rows, so the second one also shows
        // that slot 4 left slot 0 and its bonus of 20 alone.
        if (c.frame[0] == 199 && subject->guild) {
            // The new level counts at guild level 2: 9102's bonus.
            EXPECT_EQ(20, subject->battleData.PhysicDamage.x);
            ASSERT_TRUE(subject->guild->skills[0].record);
        }
        // This reads the guild without a null check, so the 200 row has to stay ahead of the
        // dismissal.
        if (c.frame[0] == 200) {
            EXPECT_EQ(55u, subject->guild->skills[0].nCur);
        }
    }
    EXPECT_TRUE(TakeFrames().empty()) << "replies are not answered; 195 never pays again";
    // The 2 came with reply 188 and the later 195 did not change it. The bits and the guild list
    // are also still there after the dismissal.
    EXPECT_EQ(2, subject->qiFuNum);
    EXPECT_EQ(5, subject->bits);
    EXPECT_EQ(1u, subject->guildList.size());
    // Closes a message box if a reply left one open; without a box it does nothing.
    CloseBox();
}

TEST_F(GuildPackets, WithoutTheMainLayerOrTheSubjectScreensAreLeftAlone) {
    // No layer has been entered yet. The prayer count must still be stored, as it belongs to the
    // subject and not to the screen.
    Join(2);
    Receive(IntPacketFrame(188, 3));
    Receive(IntStr(195, 0, "Me"));
    Receive(IntIntPacketFrame(200, 9, 0));
    EXPECT_EQ("", hooks.Take());
    EXPECT_EQ(3, subject->qiFuNum);

    ASSERT_NO_FATAL_FAILURE(EnterTown());
    // Only the hero's reference is dropped. The fixture still holds the subject, so the test can
    // show that it was not touched: the count stays 3 although 4 was sent, and the guild remains
    // although "Me" was reported as leaving.
    hero->guildSubject.reset();
    Receive(IntPacketFrame(188, 4));
    Receive(IntPacketFrame(185, 1));
    Receive(Str(163, "Me"));
    Receive(IntStr(195, 0, "Me"));
    EXPECT_EQ("", hooks.Take());
    // The events are taken here for the first time, so this covers the replies of both halves.
    EXPECT_TRUE(TakeFired().empty());
    EXPECT_EQ(3, subject->qiFuNum);
    EXPECT_TRUE(subject->HasGuild());
    EXPECT_TRUE(TakeFrames().empty());
}

// 203 and 389 need neither the hero nor a guild.
TEST_F(GuildPackets, HonoursNeedNoHero) {
    // The hero is removed from the app only; the fixture keeps its own pointer for TearDown.
    App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    Receive(IntStr(389, 1, "Ann"));
    // Bob first gets 4 so that the -1 after it has something to take back; the lookup then gives
    // -1 for him, while Ann keeps her 1.
    Receive(IntStr(389, 4, "Bob"));
    Receive(IntStr(389, -1, "Bob"));
    EXPECT_EQ(1, App()->GetSortTitleNameIndex("Ann"));
    EXPECT_EQ(-1, App()->GetSortTitleNameIndex("Bob"));

    Receive(FirstGuild(Tessarine::NetPacket_FirstGuildList::c_Position, 1, "Lin"));
    kdx_singlebyte::XString guild;
    kdx_singlebyte::XString rank;
    // The call fills both strings, but only the rank is compared: selector 1 under c_Position
    // reads as the title checked below.
    ASSERT_TRUE(App()->IsFirstGuildMember("Lin", guild, rank));
    EXPECT_STREQ("宗主", rank.c_str());
}

}  // namespace guildpackethandlers_test

// The devserver's guild as the client drives it through frames: the guild
// list and applications, founding a guild, the town's chat player applying
// and joining, positions and the master's seat, prayers, donations,
// level-ups and the daily stamina, the first guild and title at the town's
// entry; and over loopback, the applicant reaching an idle client.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/GuildProgressPackets.h"
#include "net/packets/SocietyPackets.h"

namespace devsessionguild_test {

using namespace Tessarine;
using namespace devloop_support;

// The first two must match the sample world's chat player and demo hero, as answers are compared
// with them. The guild name must not be one already in the guild list, since such a name is
// refused.
const char kPartner[] = "逍遥客";
const char kHero[] = "演示英雄";
const char kMyGuild[] = "演示宗";
// Two linked skill records: a donation that meets the first one's need must answer with the id of
// the second.
const _GUID kRecordA = {0x5C009101, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
const _GUID kRecordB = {0x5C009102, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// The length is passed explicitly, so the empty name and the 513-byte announcement used below go
// out at their exact size.
Bytes StringRequest(unsigned short id, const std::string& text) {
    NetPacket_String p(id);
    p.str1 = kdx_singlebyte::XString(text.data(), static_cast<long>(text.size()));
    return FrameOf(p);
}

Bytes IntStringRequest(unsigned short id, int n, const std::string& text) {
    NetPacket_IntString p(id);
    p.n1 = n;
    p.str1 = text.c_str();
    return FrameOf(p);
}

std::string StringOf(const Bytes& frame, unsigned short id) {
    return Str(Parse<NetPacket_String>(frame, id).str1);
}

int IntOf(const Bytes& frame, unsigned short id) {
    return Parse<NetPacket_Int>(frame, id).n1;
}

std::pair<int, std::string> IntStringOf(const Bytes& frame, unsigned short id) {
    const NetPacket_IntString p = Parse<NetPacket_IntString>(frame, id);
    return std::make_pair(p.n1, Str(p.str1));
}

// Kind and new total from a 113 frame; the tests write the total as a sum, such as 12000 - 250, to
// show the change.
std::pair<int, int> ValueOf(const Bytes& frame) {
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 113);
    return std::make_pair(p.n1, p.n2);
}

// The sample world with guild rows fixed here, so that the flows do not
// follow the sample tables' tuning.
class DevGuildSession : public SampleSessionTest {
protected:
    // Replaces the base set-up so that the guild rows are edited between loading the world and
    // signing in.
    void SetUp() override {
        // A failed ASSERT inside a helper only leaves that helper; this wrapper stops the caller
        // as well.
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        devserver::WorldGuild& g = world.guild;
        // Prayer 0 costs 10 gold, prayer 1 250 copper; the second prayer of a day 100 gold.
        g.offers = {{20, 0, 10, 5}, {50, 0, -250, 30}};
        g.prayerPrices = {100};
        // Read by guild level, so a new guild uses row 1: 4000 experience to rise, 2 members at
        // most, 20 stamina and 50 gold a day. Row 2 is the last level.
        g.levels = {{100, 5, 0, 0}, {4000, 2, 20, 50}, {9000, 30, 30, 80}};
        // Enough for exactly one level-up: 4500 - 4000 leaves 500.
        g.exp = 4500;
        g.vipPrayers = {2};
        // Only record 9101 has a need, so a skill can rise to 9102 and then stops there.
        g.needs = {{9101, 10}};
        devserver::WorldSkill a;
        a.id = 9101;
        a.guid = kRecordA;
        a.next = kRecordB;
        devserver::WorldSkill b;
        b.id = 9102;
        b.guid = kRecordB;
        // Removes any sample records with these ids first, so that a lookup cannot meet the old
        // one beside the new.
        world.skills.erase(
            std::remove_if(world.skills.begin(), world.skills.end(),
                           [](const devserver::WorldSkill& s) { return s.id == 9101 || s.id == 9102; }),
            world.skills.end());
        world.skills.push_back(a);
        world.skills.push_back(b);
        SignIn();
    }
    // 30 yuan: the 500 gold a guild costs.
    void Pay() {
        std::vector<devserver::DevOutput> out;
        // Adds 300 gold to the hero's 300, which makes 600. The resulting frames are dropped here
        // and do not turn up in a later Feed.
        session->OnPayment(30, 1, &out);
    }
    // Leaves the hero as master with 600 - 500 = 100 gold, the balance the prayer, donation and
    // stamina tests count from.
    void Found() {
        Pay();
        ASSERT_EQ((std::vector<unsigned>{113, 159, 162, 162}), Ids(Feed(StringRequest(158, kMyGuild))));
    }
    // Runs the session's timed work and keeps only the 168 frames, so other timed output cannot
    // disturb the applicant checks.
    std::vector<Bytes> Step(int64_t nowMs) {
        std::vector<devserver::DevOutput> out;
        session->Step(nowMs, &out);
        std::vector<Bytes> guild;
        for (const Bytes& f : FramesOf(out, nullptr))
            if (IdOf(f) == 168) guild.push_back(f);
        return guild;
    }
    // The town's chat player applies afterMs after the first step.
    void PartnerApplies() {
        // Expects the first step to be due at once. The step at 1000 starts the wait, so nothing
        // comes one millisecond before 1000 + after and the application arrives exactly then.
        // Taking the delay from the world keeps this true when the sample's value changes.
        ASSERT_EQ(0, session->NextStepIn(0));
        EXPECT_TRUE(Step(1000).empty());
        const uint32_t after = world.guild.applyAfterMs;
        EXPECT_TRUE(Step(1000 + after - 1).empty());
        const std::vector<Bytes> f = Step(1000 + after);
        ASSERT_EQ(1u, f.size());
        const NetPacket_SynchApplicant p = Parse<NetPacket_SynchApplicant>(f[0], 168);
        EXPECT_EQ(kPartner, Str(p.applicant.name));
        EXPECT_EQ(30u, p.applicant.level);
        EXPECT_EQ(2u, p.applicant.profession);
        // Once only.
        EXPECT_TRUE(Step(1000 + 10 * after + 10).empty());
    }
    // Runs the whole application first, then accepts it; needs a founded guild with room for a
    // second member.
    void PartnerJoins() {
        ASSERT_NO_FATAL_FAILURE(PartnerApplies());
        const std::vector<Bytes> f = Feed(StringRequest(171, kPartner));
        ASSERT_EQ((std::vector<unsigned>{174}), Ids(f));
    }
    // Gathers the member pages into one list. The list ends with an empty page, so a guild of two
    // gives one page of rows and one without. With no guild there are no pages and the result is
    // empty.
    std::vector<GuildMemberNetDefine> Members() {
        std::vector<GuildMemberNetDefine> all;
        const std::vector<Bytes> f = Feed(NullRequest(162));
        for (size_t i = 0; i < f.size(); ++i) {
            const NetPacket_SynchGuildMemberList page = Parse<NetPacket_SynchGuildMemberList>(f[i], 162);
            EXPECT_EQ(i + 1 == f.size(), page.count == 0) << "only the last page is empty";
            for (unsigned k = 0; k < page.count; ++k) all.push_back(page.members[k]);
        }
        return all;
    }
};

TEST_F(DevGuildSession, TheGuildListComesInPagesOfSeven) {
    const unsigned total = static_cast<unsigned>(world.guild.list.size());
    ASSERT_EQ(9u, total);
    // With nine guilds, start 0 gives seven rows and start 7 the other two. A start past the end
    // is cut to the row count, so 100 comes back as 9 with no rows. Only the page from 0 carries
    // the ranking text.
    const struct {
        int start;
        unsigned pageStart;
        unsigned rows;
        bool ranking;
    } cases[] = {{0, 0, 7, true}, {7, 7, 2, false}, {8, 8, 1, false}, {9, 9, 0, false}, {100, 9, 0, false}};
    for (const auto& c : cases) {
        const std::vector<Bytes> f = Feed(IntInt(160, 42, c.start));
        ASSERT_EQ(1u, f.size()) << c.start;
        const NetPacket_SynchGuildList page = Parse<NetPacket_SynchGuildList>(f[0], 160);
        EXPECT_EQ(c.pageStart, page.start) << c.start;
        EXPECT_EQ(total, page.total) << c.start;
        // The request sends 42 as its first number, yet the answer carries the world's own stamp.
        EXPECT_EQ(world.guild.stamp, page.stamp) << c.start;
        ASSERT_EQ(c.rows, page.rowCount) << c.start;
        for (unsigned i = 0; i < page.rowCount; ++i) {
            const devserver::WorldGuildRow& row = world.guild.list[page.start + i];
            EXPECT_EQ(row.name, Str(page.rows[i].name));
            EXPECT_EQ(row.master, Str(page.rows[i].master));
            EXPECT_EQ(row.level, page.rows[i].level);
            EXPECT_EQ(row.members, page.rows[i].memberCount);
            EXPECT_EQ(row.flags, page.rows[i].flags);
            EXPECT_EQ(row.shown, page.rows[i].shownValue);
        }
        EXPECT_EQ(c.ranking ? world.guild.ranking : std::string(), Str(page.honourNames)) << c.start;
    }
    // A negative start gets no answer at all, unlike one past the end, which gets an empty page.
    EXPECT_TRUE(Feed(IntInt(160, 0, -1)).empty());
}

TEST_F(DevGuildSession, ApplicationsGoToListedGuildsThatTakeThem) {
    std::vector<std::string> open;
    // Picks the first four guilds that accept applications by their flags, so the test does not
    // depend on the sample's names.
    for (const devserver::WorldGuildRow& row : world.guild.list)
        if (!row.Closed() && open.size() < 4) open.push_back(row.name);
    ASSERT_EQ(4u, open.size());
    std::vector<Bytes> f = Feed(StringRequest(167, open[0]));
    ASSERT_EQ((std::vector<unsigned>{167}), Ids(f));
    EXPECT_EQ(open[0], StringOf(f[0], 167));
    EXPECT_TRUE(Feed(StringRequest(167, open[0])).empty()) << "twice";
    EXPECT_TRUE(Feed(StringRequest(167, "无名宗")).empty()) << "not listed";
    EXPECT_TRUE(Feed(StringRequest(167, "")).empty()) << "no name";
    // A guild that takes no applications refuses at once.
    for (const devserver::WorldGuildRow& row : world.guild.list) {
        if (!row.Closed()) continue;
        f = Feed(StringRequest(167, row.name));
        // The refusal comes as 173 with the guild's name. It must not use up one of the hero's
        // three places, since open[1] and open[2] still get in below.
        ASSERT_EQ((std::vector<unsigned>{173}), Ids(f));
        EXPECT_EQ(row.name, StringOf(f[0], 173));
    }
    EXPECT_EQ(1u, Feed(StringRequest(167, open[1])).size());
    EXPECT_EQ(1u, Feed(StringRequest(167, open[2])).size());
    // open[0], open[1] and open[2] fill the three places, so this one is ignored until the
    // withdrawal below frees one.
    EXPECT_TRUE(Feed(StringRequest(167, open[3])).empty()) << "a fourth application";
    // A withdrawal is echoed once.
    f = Feed(StringRequest(169, open[1]));
    ASSERT_EQ((std::vector<unsigned>{169}), Ids(f));
    EXPECT_EQ(open[1], StringOf(f[0], 169));
    EXPECT_TRUE(Feed(StringRequest(169, open[1])).empty());
    EXPECT_TRUE(Feed(StringRequest(169, "无名宗")).empty());
    EXPECT_EQ(1u, Feed(StringRequest(167, open[3])).size()) << "room again";
}

TEST_F(DevGuildSession, FoundingTakes500GoldAndMakesTheHeroMaster) {
    // The demo hero has 300 gold.
    std::vector<Bytes> f = Feed(StringRequest(158, kMyGuild));
    ASSERT_EQ((std::vector<unsigned>{9}), Ids(f));
    f = Feed(StringRequest(158, world.guild.list[0].name));
    ASSERT_EQ((std::vector<unsigned>{9}), Ids(f)) << "a listed guild's name";
    // Leaves an application pending, so that the end of the test can show that founding a guild
    // drops it.
    Feed(StringRequest(167, world.guild.list[0].name));

    Pay();
    f = Feed(StringRequest(158, kMyGuild));
    ASSERT_EQ((std::vector<unsigned>{113, 159, 162, 162}), Ids(f));
    // The sample's 300 gold plus 300 paid, less the price of 500, leaves 100.
    EXPECT_EQ(std::make_pair(1, 300 + 300 - 500), ValueOf(f[0]));
    const NetPacket_SynchGuildInfo info = Parse<NetPacket_SynchGuildInfo>(f[1], 159);
    EXPECT_EQ(1u, info.level);
    EXPECT_EQ(4500u, info.experience);
    EXPECT_EQ(1u, info.memberCount);
    EXPECT_EQ(world.guild.rank, info.rank);
    EXPECT_EQ(kMyGuild, Str(info.name));
    EXPECT_EQ(kHero, Str(info.master));
    EXPECT_EQ(world.guild.announcement, Str(info.announcement));
    ASSERT_EQ(3u, info.skills.size());
    // The first record of each of the three skill slots, in slot order; a new guild starts them
    // all at progress 0.
    const unsigned ids[] = {9101, 9111, 9121};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ids[i], info.skills[i].skillId);
        EXPECT_EQ(0u, info.skills[i].progress);
    }
    const NetPacket_SynchGuildMemberList page = Parse<NetPacket_SynchGuildMemberList>(f[2], 162);
    ASSERT_EQ(1u, page.count);
    EXPECT_EQ(kHero, Str(page.members[0].name));
    EXPECT_EQ(1, page.members[0].Position());
    EXPECT_TRUE(page.members[0].IsOnline());
    // The second 162 frame is the empty page that ends the member list.
    EXPECT_EQ(0u, Parse<NetPacket_SynchGuildMemberList>(f[3], 162).count);

    // In a guild: no second one, no applications (the old one was dropped).
    EXPECT_EQ((std::vector<unsigned>{9}), Ids(Feed(StringRequest(158, "另一宗"))));
    EXPECT_TRUE(Feed(StringRequest(167, world.guild.list[1].name)).empty());
    // Withdrawing the earlier application gets no echo, which shows that it no longer exists.
    EXPECT_TRUE(Feed(StringRequest(169, world.guild.list[0].name)).empty());
}

TEST_F(DevGuildSession, GuildRequestsWithoutAGuildAreNotAnswered) {
    for (const Bytes& ask :
         {NullRequest(161), NullRequest(162), NullRequest(163), NullRequest(166),
          StringRequest(164, kPartner), StringRequest(171, kPartner), StringRequest(187, kPartner),
          StringRequest(189, "公告"), IntRequest(190, 1), IntRequest(195, 0), IntInt(198, 0, 0),
          NullRequest(201), NullRequest(202), IntStringRequest(186, 2, kPartner)}) {
        EXPECT_TRUE(Feed(ask).empty()) << IdOf(ask);
        // The client hears nothing, but the session must leave a note about the request it
        // ignored.
        EXPECT_FALSE(notes.empty()) << IdOf(ask);
    }
    // Nor does the chat player apply to no guild.
    EXPECT_TRUE(Step(0).empty());
    // Even long after the first step no application comes, because there is no guild to apply to.
    EXPECT_TRUE(Step(100000).empty());
}

TEST_F(DevGuildSession, TheChatPlayerAppliesAndJoinsWhenAccepted) {
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(PartnerApplies());
    std::vector<Bytes> f = Feed(NullRequest(161));
    ASSERT_EQ((std::vector<unsigned>{161, 161}), Ids(f));
    const NetPacket_SynchApplicantList applicants = Parse<NetPacket_SynchApplicantList>(f[0], 161);
    ASSERT_EQ(1u, applicants.count);
    EXPECT_EQ(kPartner, Str(applicants.applicants[0].name));
    EXPECT_EQ(0u, Parse<NetPacket_SynchApplicantList>(f[1], 161).count);

    EXPECT_TRUE(Feed(StringRequest(171, "路人")).empty()) << "no such applicant";
    f = Feed(StringRequest(171, kPartner));
    ASSERT_EQ((std::vector<unsigned>{174}), Ids(f));
    const GuildMemberNetDefine joined = Parse<NetPacket_SynchMember>(f[0], 174).member;
    EXPECT_EQ(kPartner, Str(joined.name));
    // Position 3 is a plain member; 1 is the master and 2 an elder.
    EXPECT_EQ(3, joined.Position());
    EXPECT_EQ(30u, joined.level);
    EXPECT_EQ(2, joined.ProfessionId());
    EXPECT_EQ(world.guild.applicantCombat, joined.combatValue);
    EXPECT_TRUE(Feed(StringRequest(171, kPartner)).empty()) << "accepted twice";
    // With the applicant taken in, only the empty closing page is left.
    EXPECT_EQ((std::vector<unsigned>{161}), Ids(Feed(NullRequest(161))));
    const std::vector<GuildMemberNetDefine> members = Members();
    ASSERT_EQ(2u, members.size());
    EXPECT_EQ(kPartner, Str(members[1].name));
}

TEST_F(DevGuildSession, ARefusedApplicantGoesAndAFullGuildTakesNobody) {
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(PartnerApplies());
    // At level 1 the guild takes 2 members; with 1 it is full.
    world.guild.levels[1].maxMembers = 1;
    // The failed acceptance must keep the applicant on the list, because the refusal that follows
    // still finds him.
    EXPECT_TRUE(Feed(StringRequest(171, kPartner)).empty());
    std::vector<Bytes> f = Feed(StringRequest(172, kPartner));
    ASSERT_EQ((std::vector<unsigned>{172}), Ids(f));
    EXPECT_EQ(kPartner, StringOf(f[0], 172));
    EXPECT_TRUE(Feed(StringRequest(172, kPartner)).empty());
    EXPECT_EQ((std::vector<unsigned>{161}), Ids(Feed(NullRequest(161))));
}

TEST_F(DevGuildSession, PositionsTheMastersSeatAndLeaving) {
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(PartnerJoins());
    const struct {
        int position;
        const char* name;
        bool answered;
    } cases[] = {
        {2, kPartner, true},                                            // an elder
        {3, kPartner, true},                                            // back to member
        {1, kPartner, false},                                           // the seat goes through 187 only
        {4, kPartner, false}, {0, kPartner, false}, {2, kHero, false},  // not the hero itself
        {2, "路人", false},
    };
    for (const auto& c : cases) {
        const std::vector<Bytes> f = Feed(IntStringRequest(186, c.position, c.name));
        // Requests arrive as 186 but a change is announced as 181. A case that breaks a rule gets
        // silence, not an error frame.
        ASSERT_EQ(c.answered ? 1u : 0u, f.size()) << c.position << " " << c.name;
        if (c.answered) {
            EXPECT_EQ(std::make_pair(c.position, std::string(kPartner)), IntStringOf(f[0], 181));
        }
    }
    EXPECT_TRUE(Feed(NullRequest(163)).empty()) << "the master does not leave";
    EXPECT_TRUE(Feed(StringRequest(187, kHero)).empty());
    std::vector<Bytes> f = Feed(StringRequest(187, kPartner));
    // Handing over the seat changes two members, the new master first and then the old one, who
    // becomes a plain member and so loses the rights tried below.
    ASSERT_EQ((std::vector<unsigned>{181, 181}), Ids(f));
    EXPECT_EQ(std::make_pair(1, std::string(kPartner)), IntStringOf(f[0], 181));
    EXPECT_EQ(std::make_pair(3, std::string(kHero)), IntStringOf(f[1], 181));
    // A member manages nothing, but may leave.
    EXPECT_TRUE(Feed(StringRequest(189, "公告")).empty());
    EXPECT_TRUE(Feed(IntRequest(190, 1)).empty());
    EXPECT_TRUE(Feed(StringRequest(164, kPartner)).empty());
    EXPECT_TRUE(Feed(NullRequest(166)).empty());
    f = Feed(NullRequest(163));
    ASSERT_EQ((std::vector<unsigned>{163}), Ids(f));
    EXPECT_EQ(kHero, StringOf(f[0], 163));
    // The member list is no longer answered, so leaving has really taken the hero out of the
    // guild.
    EXPECT_TRUE(Feed(NullRequest(162)).empty());
    // Guildless again: a new guild may be founded.
    Pay();
    // Two payments are needed: the 100 gold left from the first founding plus 300 is only 400,
    // while 700 covers the price of 500.
    Pay();
    EXPECT_EQ(4u, Feed(StringRequest(158, "新宗")).size());
}

TEST_F(DevGuildSession, TheMasterExpelsAnnouncesClosesAndDismisses) {
    ASSERT_NO_FATAL_FAILURE(Found());
    ASSERT_NO_FATAL_FAILURE(PartnerJoins());
    EXPECT_TRUE(Feed(StringRequest(164, kHero)).empty()) << "nobody expels the master";
    std::vector<Bytes> f = Feed(StringRequest(164, kPartner));
    ASSERT_EQ((std::vector<unsigned>{165}), Ids(f));
    EXPECT_EQ(kPartner, StringOf(f[0], 165));
    EXPECT_EQ(1u, Members().size());

    f = Feed(StringRequest(189, "今晚八点宗门集合"));
    ASSERT_EQ((std::vector<unsigned>{189}), Ids(f));
    EXPECT_EQ("今晚八点宗门集合", StringOf(f[0], 189));
    // An announcement of 513 bytes is too long and is dropped without an echo.
    EXPECT_TRUE(Feed(StringRequest(189, std::string(513, 'a'))).empty());
    const struct {
        int flag;
        int echoed;
    } flags[] = {{1, 1}, {0, 0}, {7, 0}};
    // The flag is reduced to 0 or 1 before it is echoed, and 7 counts as 0, not as set.
    for (const auto& c : flags) {
        f = Feed(IntRequest(190, c.flag));
        ASSERT_EQ(1u, f.size());
        EXPECT_EQ(c.echoed, IntOf(f[0], 190)) << c.flag;
    }
    EXPECT_EQ((std::vector<unsigned>{166}), Ids(Feed(NullRequest(166))));
    EXPECT_TRUE(Feed(NullRequest(162)).empty());
}

TEST_F(DevGuildSession, PrayersArePaidCountedAndBoundedByTheVipRow) {
    ASSERT_NO_FATAL_FAILURE(Found());
    // Gold 100 left after the founding; copper from the hero.
    std::vector<Bytes> f = Feed(IntRequest(195, 1));
    ASSERT_EQ((std::vector<unsigned>{113, 188, 180, 184, 196, 176}), Ids(f));
    EXPECT_EQ(std::make_pair(0, 12000 - 250), ValueOf(f[0]));
    EXPECT_EQ(1, IntOf(f[1], 188));
    NetPacket_IntIntIntString change = Parse<NetPacket_IntIntIntString>(f[2], 180);
    EXPECT_EQ(50, change.n1);
    // The amount this prayer adds sits above the low four bits, which hold 1 here: (50 << 4) | 1
    // is 801. The first number is the running total instead, so the next prayer shows 70 there but
    // only 20 here.
    EXPECT_EQ((50 << 4) | 1, change.n2);
    EXPECT_EQ(30, change.n3);
    EXPECT_EQ(kHero, Str(change.str1));
    EXPECT_EQ(50, IntOf(f[3], 184));
    EXPECT_EQ(50, IntOf(f[4], 196));
    // The offer's last number goes to the guild's experience: 4500 + 30.
    EXPECT_EQ(4500 + 30, IntOf(f[5], 176));

    // The second prayer of the day costs the first entry of the price list.
    f = Feed(IntRequest(195, 0));
    ASSERT_EQ((std::vector<unsigned>{113, 188, 180, 184, 196, 176}), Ids(f));
    // The list price of 100 replaces the offer's own 10 gold. Were they added, 110 would exceed
    // the 100 gold left and the prayer would go unanswered.
    EXPECT_EQ(std::make_pair(1, 0), ValueOf(f[0]));
    EXPECT_EQ(2, IntOf(f[1], 188));
    change = Parse<NetPacket_IntIntIntString>(f[2], 180);
    EXPECT_EQ(70, change.n1);
    EXPECT_EQ((20 << 4) | 1, change.n2);
    EXPECT_EQ(70, IntOf(f[4], 196));
    // The VIP row allows two a day.
    Pay();
    // The payment above makes sure that the daily limit, and not a lack of gold, stops this third
    // prayer.
    EXPECT_TRUE(Feed(IntRequest(195, 0)).empty());
    EXPECT_TRUE(Feed(IntRequest(195, 2)).empty()) << "no such offering";
}

TEST_F(DevGuildSession, APrayerTheHeroCannotPayIsNotAnswered) {
    ASSERT_NO_FATAL_FAILURE(Found());
    world.guild.offers[0].price = 101;  // gold; 100 left
    EXPECT_TRUE(Feed(IntRequest(195, 0)).empty());
    world.guild.offers[0].price = 100;
    // A price equal to the whole balance is accepted; one gold more, as above, is not.
    EXPECT_EQ(6u, Feed(IntRequest(195, 0)).size());
}

TEST_F(DevGuildSession, DonationsRaiseASkillToItsNextRecord) {
    ASSERT_NO_FATAL_FAILURE(Found());
    // Offer 1: 250 copper, 30 materials; record 9101 needs 10.
    std::vector<Bytes> f = Feed(IntInt(198, 1, 0));
    // The first 200 shows the progress with the donation added, 30. Frame 199 then raises the
    // skill, and the last 200 shows what is left once the need of 10 is taken: 20.
    ASSERT_EQ((std::vector<unsigned>{113, 180, 184, 200, 199, 200}), Ids(f));
    const NetPacket_IntIntIntString change = Parse<NetPacket_IntIntIntString>(f[1], 180);
    EXPECT_EQ(50, change.n1);
    // A prayer puts its amount above the low four bits; a donation leaves that part 0, so only the
    // 1 remains.
    EXPECT_EQ(1, change.n2) << "nothing for the savings";
    EXPECT_EQ(30, change.n3);
    NetPacket_IntInt progress = Parse<NetPacket_IntInt>(f[3], 200);
    EXPECT_EQ(30, progress.n1);
    EXPECT_EQ(0, progress.n2);
    const NetPacket_SynSkill raised = Parse<NetPacket_SynSkill>(f[4], 199);
    EXPECT_EQ(0u, raised.slot);
    EXPECT_TRUE(raised.skillGuid == kRecordB);
    progress = Parse<NetPacket_IntInt>(f[5], 200);
    EXPECT_EQ(20, progress.n1);
    // 9102 has no need: it rises no further, and nothing is taken.
    EXPECT_TRUE(Feed(IntInt(198, 1, 0)).empty());
    // Slot 1 (9111) has no need either; slot 3 is no slot.
    EXPECT_TRUE(Feed(IntInt(198, 1, 1)).empty());
    EXPECT_TRUE(Feed(IntInt(198, 1, 3)).empty());
    EXPECT_TRUE(Feed(IntInt(198, 5, 0)).empty());
}

TEST_F(DevGuildSession, AProgressShortOfTheNeedOnlyGrows) {
    // With a need of 100 the two donations of offer 0, five materials each, reach only 10, so
    // neither a 199 nor a second 200 frame follows.
    world.guild.needs[9101] = 100;
    ASSERT_NO_FATAL_FAILURE(Found());
    std::vector<Bytes> f = Feed(IntInt(198, 0, 0));
    ASSERT_EQ((std::vector<unsigned>{113, 180, 184, 200}), Ids(f));
    EXPECT_EQ(5, Parse<NetPacket_IntInt>(f[3], 200).n1);
    f = Feed(IntInt(198, 0, 0));
    EXPECT_EQ(10, Parse<NetPacket_IntInt>(f.back(), 200).n1);
}

TEST_F(DevGuildSession, LevelUpsSpendTheNeededExperience) {
    ASSERT_NO_FATAL_FAILURE(Found());
    const std::vector<Bytes> f = Feed(NullRequest(201));
    ASSERT_EQ((std::vector<unsigned>{175, 176}), Ids(f));
    EXPECT_EQ(2, IntOf(f[0], 175));
    // The price comes from the row of the level being left: row 1 asks for 4000, so 500 stays with
    // the guild.
    EXPECT_EQ(4500 - 4000, IntOf(f[1], 176));
    EXPECT_TRUE(Feed(NullRequest(201)).empty()) << "level 2 is the table's last";
}

TEST_F(DevGuildSession, ALevelUpShortOfExperienceIsNotAnswered) {
    // One point below the 4000 that level 1 needs. SetUp has already signed in with 4500, hence
    // the second sign-in.
    world.guild.exp = 3999;
    SignIn();
    ASSERT_NO_FATAL_FAILURE(Found());
    EXPECT_TRUE(Feed(NullRequest(201)).empty());
}

TEST_F(DevGuildSession, TheDailyStaminaIsTakenOnce) {
    ASSERT_NO_FATAL_FAILURE(Found());
    const std::vector<Bytes> f = Feed(NullRequest(202));
    ASSERT_EQ((std::vector<unsigned>{113, 113, 113}), Ids(f));
    // The amounts are those of level 1's row: 20 stamina on top of 120 and 50 gold on top of the
    // 100 left after founding. The third frame sets kind 39 to 1, and a second request is then
    // ignored.
    EXPECT_EQ(std::make_pair(devserver::DevSession::c_StaminaKind, 120 + 20), ValueOf(f[0]));
    EXPECT_EQ(std::make_pair(1, 100 + 50), ValueOf(f[1]));
    EXPECT_EQ(std::make_pair(39, 1), ValueOf(f[2]));
    EXPECT_TRUE(Feed(NullRequest(202)).empty());
}

TEST_F(DevGuildSession, TheTownsEntryTellsTheFirstGuildAndTheTitles) {
    const std::vector<Bytes> f = Feed(NullRequest(203));
    ASSERT_EQ((std::vector<unsigned>{203, 389}), Ids(f));
    const NetPacket_FirstGuildList first = Parse<NetPacket_FirstGuildList>(f[0], 203);
    EXPECT_EQ(NetPacket_FirstGuildList::c_FullList, first.kind);
    EXPECT_EQ(world.guild.firstName, Str(first.guildName));
    EXPECT_EQ(kPartner, Str(first.masterName));
    ASSERT_EQ(1u, first.elders.size());
    EXPECT_EQ("富甲一方", Str(first.elders[0]));
    EXPECT_TRUE(first.members.empty());
    EXPECT_EQ(std::make_pair(0, std::string(kPartner)), IntStringOf(f[1], 389));

    // Before a hero signed in: nothing.
    devserver::DevSession fresh(world, accounts);
    // The qualified name is needed because the fixture's own Feed hides the free function that
    // takes a session.
    EXPECT_TRUE(devloop_support::Feed(fresh, NullRequest(203), notes).empty());
}

// ---- over loopback: the applicant reaches a client that sends nothing ----

TEST(DevGuildLoop, TheApplicantArrivesWithoutTheClientAsking) {
    // Builds a private copy of the world from links and replaces only the guild file, with db
    // beside the world directory as it is under assets.
    const fs::path root = MakeTempDir("devguild_loop");
    ASSERT_FALSE(root.empty());
    const fs::path dir = root / "world";
    fs::create_directories(dir);
    // The sample world with an applicant who does not wait.
    for (const auto& entry : fs::directory_iterator(RepoPath("assets/devserver")))
        if (entry.path().filename() != "guild.xml")
            fs::create_symlink(entry.path(), dir / entry.path().filename());
    fs::create_symlink(RepoPath("assets/db"), root / "db");
    std::string guild = ReadAll(RepoPath("assets/devserver/guild.xml"));
    const size_t at = guild.find("afterMs=\"");
    ASSERT_NE(std::string::npos, at);
    // Replaces the attribute with its value and closing quote. The search text is 9 characters
    // long, so at + 9 is where the value begins; for a four-digit value the quote is at + 13 and
    // 14 characters are replaced.
    guild.replace(at, guild.find('"', at + 9) - at + 1, "afterMs=\"0\"");
    WriteAll(dir / "guild.xml", guild);
    {
        // Server and client live in this inner block so that both are gone before the directory is
        // removed.
        RunningServer server;
        ASSERT_TRUE(server.Start(dir.string(), (root / "transcript.txt").string()));
        LoopClient client;
        ASSERT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        ASSERT_EQ(6, IdOf(client.Next()));
        client.Send(DemoLogin());
        // Reads away the login answers; a frame left unread would be taken for the answer to a
        // later request.
        for (size_t i = 0; i < kDemoLoginFrames; ++i) ASSERT_FALSE(client.Next().empty());
        ASSERT_TRUE(server.server->CompletePayment(30, 1));
        // The payment's own four frames must be read first, so that the next read starts with the
        // founding.
        for (unsigned id : {113u, 113u, 338u, 13u}) ASSERT_EQ(id, IdOf(client.Next()));
        client.Send(StringRequest(158, kMyGuild));
        for (unsigned id : {113u, 159u, 162u, 162u}) ASSERT_EQ(id, IdOf(client.Next()));
        // Nothing is sent between the founding and this read, so the frame can only come from the
        // server's own timed step.
        const Bytes applied = client.Next();
        ASSERT_EQ(168, IdOf(applied));
        EXPECT_EQ(kPartner, Str(Parse<NetPacket_SynchApplicant>(applied, 168).applicant.name));
    }
    // Removes the links themselves and does not follow them, so the repository's assets stay in
    // place.
    fs::remove_all(root);
}

}  // namespace devsessionguild_test

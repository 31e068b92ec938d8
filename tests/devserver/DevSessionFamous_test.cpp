// The devserver's famous persons on the demo hero: gifts (251) paid from the
// bag or in gold and answered with the relation change (252 kind 16, after
// 299 for an assist skill the new state unlocks), visits (255 kind 19 drawn
// from the visitor's record, ended by kind 20 when due or paid for with 22),
// bought visits (255 kind 24, answered 257 kind 25), the visit times (256 per
// visiting person, then 257 kind 26), formation upgrades (258), the letter
// whose use (69) introduces a person (252 kind 15), and the "Famous" page
// the session serves as it changed it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevFamous.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/FamousPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionfamous_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::FamousMember;
using devserver::FamousPage;

// The sample's persons (db/famousattribute.xml) and what the demo hero has.
const uint32_t kLiBai = 1;      // recruited, state 2, relation 30
const uint32_t kDuFu = 2;       // recruited, state 2, relation 25; two gifts
const uint32_t kZhuGe = 3;      // recruited, state 1, relation 5; entry 1 teaches skill 23
const uint32_t kGuanYu = 4;     // met, not recruited
const uint32_t kSunWu = 5;      // not met
const uint32_t kYueFei = 6;     // introduced by the letter
const uint32_t kAssistSkill = 23;
const uint32_t kLetterItem = 49;
const uint32_t kLetterSlot = 25;
// The hero's gold as the sample gives it. Expected balances are written as this number less the
// price, so a price change in the sample shows up as a wrong balance and not as a wrong absolute
// number.
const int kDemoGold = 300;
// First number of the balance frame 113 when gold changed; the second number is the balance after
// the payment. Copper uses 0 there, as the bad luck visits below check.
const unsigned kGoldKind = 1;

// Builds a gift request. clientGold fills the price field the client sends along; the cases below
// give it values that differ from the record's price, to show that the amount charged does not
// come from the request.
Bytes Gift(uint32_t id, uint32_t index, uint32_t clientGold = 0) {
    NetPacket_FamousConnect p(251);
    p.famousId = id;
    p.kind = NetPacket_FamousConnect::c_GiveGoodsKind;
    p.giftIndex = index;
    p.goldPrice = clientGold;
    return FrameOf(p);
}

// Builds a request of any visit kind: 19 sets out, 20 ends, 22 speeds up, 24 buys visits. The id
// stays 0 for 20 and 24, which name no person.
Bytes Visit(uint32_t kind, uint32_t id = 0) {
    NetPacket_FamousVisit p(255);
    p.famousId = id;
    p.kind = kind;
    return FrameOf(p);
}

// Uses what lies in slot kLetterSlot of wallet 1. The request carries a place and no item id, so
// the sample has to keep the letter in that slot.
Bytes UseLetter() {
    NetPacket_WalletUseGoods p(69);
    p.walletNumber = 1;
    p.operation = 2;
    p.slot = kLetterSlot;
    return FrameOf(p);
}

// The fields of a relation change in the order ChangeOf fills them. It is built by position and
// seven neighbours share one type, so reordering the fields here without ChangeOf would still
// compile and mix up the values; valueB stands before valueA.
struct Change {
    uint32_t kind, id, state, flags, relation, valueB, valueA;
    unsigned show;
};

// Parses the frame as a 252 and copies out the fields the tests compare. Callers pass the last
// frame of an answer, or a fixed index once the ids have been checked, since payment and skill
// frames come before it.
Change ChangeOf(const Bytes& frame) {
    const NetPacket_ChangeFamous p = Parse<NetPacket_ChangeFamous>(frame, 252);
    return {p.changeKind, p.famousId, p.relationState, p.giftFlags, p.relationValue, p.valueB, p.valueA, p.showFlag};
}

// Reads a frame of two integers under the id the caller expects: 113 gives currency kind and
// balance, 256 person and seconds left, 257 kind and count. The pair lets one EXPECT_EQ check both
// numbers.
std::pair<int, int> IntIntOf(const Bytes& frame, unsigned short id) {
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, id);
    return std::make_pair(p.n1, p.n2);
}

// Fixture shared by the famous person tests. Tests change world first and sign in afterwards, so
// that the session starts from the changed data; SetUp keeps an untouched copy in sample for loops
// that go back to it between cases.
class DevFamousTest : public SampleSessionTest {
protected:
    // The sample world with only its "Famous" and "Skill" pages, sent
    // without acknowledgement, so that a page request (41) answers both.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        std::vector<devserver::WorldSubject> kept;
        // Each subject is copied, because its ack flag is changed before it is kept.
        for (devserver::WorldSubject s : world.subjects)
            if (s.name == "Famous" || s.name == "Skill") {
                s.ack = false;
                kept.push_back(s);
            }
        // Stops here when the sample lacks one of the two pages; otherwise later tests would fail
        // on empty pages with less telling messages.
        ASSERT_EQ(2u, kept.size());
        world.subjects = kept;
        // Taken after the pages were cut down, so world = sample later restores the reduced world
        // and not the full one.
        sample = world;
        SignIn();
    }
    // Replaces the page in the world and signs in again. Gold, bag and visits made then start over
    // too, so a test cannot carry a balance across this call.
    void SetFamousPage(const std::string& xml) {
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == "Famous") s.xml = xml;
        SignIn();
    }
    // The page as the session now serves it.
    FamousPage Page() {
        // Asks for the pages and parses the one named Famous; frames of other ids and the Skill
        // page are skipped. A page that does not parse fails the test with its text. The request
        // is an ordinary frame to the session, so a visit already due can end on it.
        FamousPage page;
        for (const Bytes& f : WithoutCombat(Feed(IntRequest(41, 0)))) {
            if (IdOf(f) != 41) continue;
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            if (Str(s.name) == "Famous") EXPECT_TRUE(page.Read(Str(s.xml))) << Str(s.xml);
        }
        return page;
    }
    // Returns the text of a refusal, or a marker that matches no expected text. The answer must be
    // one single frame 9, so a refusal that also sent a payment (113) or a bag change (64) does
    // not count. Its number is the refused request's id with the top bit set: for 251 that is
    // 0x800000FB, negative as an int.
    std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
        if (frames.size() != 1 || IdOf(frames[0]) != 9) return "(not refused)";
        const NetPacket_IntString r = Parse<NetPacket_IntString>(frames[0], 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | id), r.n1);
        return Str(r.str1);
    }
    devserver::DevWorld sample;  // as SetUp left the world

    // One person element for a page; extra is put in before the closing slash, so it has to be
    // whole attributes. The caller places the element under its dynasty number, such as <2> for
    // 李白.
    static std::string Member(uint32_t id, uint32_t state, uint32_t relation, const char* extra = "") {
        return "<Famous nID=\"" + std::to_string(id) + "\" Relation=\"" + std::to_string(relation) +
               "\" m_nState=\"" + std::to_string(state) + "\" " + extra + "/>";
    }
};

// Checks the sample data itself, since the other tests rest on it: a record moved to another
// dynasty or a price out of order would otherwise surface as a puzzling failure elsewhere.
TEST_F(DevFamousTest, TheSampleTablesAndPageAreCoherent) {
    devserver::WorldFamous tables;
    std::string error;
    ASSERT_TRUE(devserver::LoadWorldFamous(world, &tables, &error)) << error;
    ASSERT_GE(tables.persons.size(), 6u);
    EXPECT_EQ(kYueFei, tables.introductions.at(kLetterItem));
    EXPECT_FALSE(tables.visitPrices.empty());
    // Prices must rise strictly, because every further purchase is expected to cost more than the
    // one before; two equal neighbours fail here.
    for (size_t i = 1; i < tables.visitPrices.size(); ++i) EXPECT_LT(tables.visitPrices[i - 1], tables.visitPrices[i]);
    // Every page person names a record of its own dynasty.
    const FamousPage page = Page();
    // Two dynasties, not two persons: recruited is keyed by dynasty, and 李白 and 杜甫 share number 2
    // while 诸葛亮 is under 1.
    EXPECT_EQ(2u, page.recruited.size());
    for (const auto& dynasty : page.recruited)
        for (const FamousMember& m : dynasty.second) {
            const devserver::FamousPerson* p = tables.Find(m.id);
            ASSERT_NE(nullptr, p) << m.id;
            EXPECT_EQ(dynasty.first, p->dynasty) << m.id;
            // Nobody may be out visiting in the sample, or tests that send a person off would be
            // refused at the first request.
            EXPECT_FALSE(m.visiting);
            EXPECT_EQ(p->type, m.type);
            EXPECT_EQ(p->mid, m.mid);
        }
    EXPECT_EQ(nullptr, page.Recruited(kYueFei));
    // Visits can set out and end, and formations name persons and levels of the tables.
    for (const devserver::FamousPerson& p : tables.persons) {
        SCOPED_TRACE(p.name);
        // Both ends matter to the tests: 60 seconds is the time they let pass to bring 李白 home,
        // and a visit of 0 seconds would be over as soon as it began.
        EXPECT_GE(p.visitSeconds, 60u);
        EXPECT_LE(p.visitSeconds, 180u);
        // A person with nobody to meet or no goods could not bring the first two kinds of visit,
        // whatever the weights say.
        EXPECT_FALSE(p.meets.empty());
        EXPECT_FALSE(p.goods.empty());
    }
    ASSERT_FALSE(tables.formations.empty());
    for (const devserver::FormationLevel& level : tables.formations) {
        SCOPED_TRACE(level.id);
        // first is a GUID and must resolve to a level of the table. A member id of 0 stands for a
        // person without a record and would block the level for good, so the sample may hold none.
        EXPECT_NE(nullptr, tables.FindFormation(level.first));
        for (const auto& member : level.members) EXPECT_NE(0u, member.first);
    }
}

// Writes a page, reads it back and writes it again. Equal text alone would also hold if a field
// were dropped in writing, so some fields are compared one by one as well.
TEST_F(DevFamousTest, APageReadsBackAsWritten) {
    FamousPage page;
    page.visits = 20;
    page.visitsMade = 3;
    page.bought = 5;
    FamousMember m;
    m.id = kLiBai;
    m.relation = 77;
    m.visiting = true;
    // Start times are signed; a negative one has to survive the round trip.
    m.visitStart = -12;
    m.flags = 6;
    m.state = 3;
    m.type = 1;
    m.mid = 2;
    page.recruited[2].push_back(m);
    // Dynasty 0 is the lowest key, and this entry has nothing but its id set, so the defaults pass
    // through the text too.
    page.met[0].push_back(FamousMember());
    page.met[0].back().id = kSunWu;
    page.formations = {1};
    page.events.resize(1);
    page.events[0].id = kLiBai;
    page.events[0].money = 9;
    FamousPage back;
    ASSERT_TRUE(back.Read(page.Xml())) << page.Xml();
    EXPECT_EQ(page.Xml(), back.Xml());
    const FamousMember* r = back.Recruited(kLiBai);
    ASSERT_NE(nullptr, r);
    EXPECT_TRUE(r->visiting);
    EXPECT_EQ(-12, r->visitStart);
    EXPECT_EQ(6u, r->flags);
    EXPECT_EQ(5u, back.bought);

    // Pages the client could not have written are refused whole.
    for (const char* bad : {"<Other/>", "<Famous><7><Famous nID=\"1\"/></7></Famous>",
                            "<Famous nGoldNum=\"-1\"/>", "<Famous><2><Famous Relation=\"1\"/></2></Famous>",
                            "<Famous><2><Famous nID=\"1\" bVisit=\"maybe\"/></2></Famous>"}) {
        // In turn: a foreign root element, dynasty 7 where 6 is the last, a negative count, a
        // person without an id, and a flag that is neither true nor false.
        SCOPED_TRACE(bad);
        EXPECT_FALSE(back.Read(bad));
    }
}

// Follows one gift through payment, relation, state and page. A state is completed when the
// relation reaches its threshold, equality included: 5 + 15 = 20 lifts 诸葛亮 to state 2, and 30 + 30
// = 60 lifts 李白 to state 3, while 5 + 10 = 15 changes no state.
TEST_F(DevFamousTest, AGiftIsPaidFromTheBagElseAtTheRecordsGoldPrice) {
    struct Case {
        const char* what;
        uint32_t id, index, clientGold;
        std::vector<unsigned> ids;  // before the answer 252
        int gold;                   // after, when paid in gold
        uint32_t relation, state, flags;
    };
    // The flags gain the bit of the state that was completed: leaving state 1 sets bit 1 (value
    // 2), leaving state 2 sets bit 2 (value 4). 李白 already has 2 and so ends at 6. A gold of -1
    // marks the case paid with the item.
    const Case cases[] = {
        // 回春丹 is in the bag: one goes, no gold.
        {"item held", kZhuGe, 0, 0, {64}, -1, 15, 1, 0},
        // 精铁 is not: its gold price, whatever the client says it is.
        {"item priced", kZhuGe, 1, 1, {113, 299}, kDemoGold - 20, 20, 2, 2},
        // No item: gold only; 60 completes state 2, the third entry is goods.
        {"gold only", kLiBai, 2, 0, {113}, kDemoGold - 50, 60, 3, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new session for each case, so every price is taken from the full 300 and the relations
        // start from the sample's values.
        SignIn();
        const std::vector<Bytes> f = Feed(Gift(c.id, c.index, c.clientGold));
        ASSERT_EQ(c.ids.size() + 1, f.size());
        std::vector<unsigned> ids = c.ids;
        // 252 closes each answer, after payment and a possible skill, so the case lists just what
        // comes before it.
        ids.push_back(252);
        EXPECT_EQ(ids, Ids(f));
        // The payment is the first frame in every case: 113 for gold, 64 for the bag slot, here 5
        // less 1.
        if (c.gold >= 0) EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), c.gold), IntIntOf(f[0], 113));
        if (c.gold < 0) EXPECT_EQ(4u, Parse<NetPacket_WalletSlotNumber>(f[0], 64).stackCount) << "the first stack of 5";
        const Change change = ChangeOf(f.back());
        EXPECT_EQ(16u, change.kind);
        EXPECT_EQ(c.id, change.id);
        EXPECT_EQ(c.state, change.state);
        EXPECT_EQ(c.flags, change.flags);
        EXPECT_EQ(c.relation, change.relation);
        // 0 for a gift; the letter's change further down carries 1.
        EXPECT_EQ(0u, change.show);
        // The answer and the served page are two separate results: the first could be right while
        // the state was not kept, so the page is asked for again.
        const FamousPage page = Page();
        const FamousMember* kept = page.Recruited(c.id);
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(c.relation, kept->relation);
        EXPECT_EQ(c.state, kept->state);
    }
}

// Pins the order of the three frames. The skill frame has to come before the change that reports
// the new state, and the served skill page must agree with what was announced.
TEST_F(DevFamousTest, ANewStateTeachesItsAssistSkillBeforeTheRelationChange) {
    // 5 + 30 passes 20 (state 2) but not 60: one step, whose entry is 八阵图.
    const std::vector<Bytes> f = Feed(Gift(kZhuGe, 2));
    ASSERT_EQ((std::vector<unsigned>{113, 299, 252}), Ids(f));
    EXPECT_EQ(static_cast<int>(kAssistSkill), Parse<NetPacket_Int>(f[1], 299).n1);
    const Change change = ChangeOf(f[2]);
    EXPECT_EQ(2u, change.state);
    EXPECT_EQ(2u, change.flags);
    EXPECT_EQ(35u, change.relation);
    // The skill page lists the skill now; the next gift teaches it no more.
    bool listed = false;
    // Same page request as in Page(), but reading the page named Skill.
    for (const Bytes& frame : WithoutCombat(Feed(IntRequest(41, 0)))) {
        if (IdOf(frame) != 41) continue;
        const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(frame, 41);
        if (Str(s.name) == "Skill")
            listed = Str(s.xml).find(std::to_string(kAssistSkill)) != std::string::npos;
    }
    EXPECT_TRUE(listed);
    // The same gift again, now from 35 to 65. It is paid and answered as before, but 299 is
    // missing because the hero already has the skill.
    EXPECT_EQ((std::vector<unsigned>{113, 252}), Ids(Feed(Gift(kZhuGe, 2))));
}

// Covers both ends of the state ladder: the last step and the refusal after it, then a gift that
// climbs two states at once.
TEST_F(DevFamousTest, ARelationRisesSeveralStatesAtOnceAndStopsAtTheTop) {
    // State 3 with any relation still takes gifts; 李白's top is 200.
    SetFamousPage("<Famous><2>" + Member(kLiBai, 3, 190, "m_nGetGoodsFlg=\"6\"") + "</2></Famous>");
    std::vector<Bytes> f = Feed(Gift(kLiBai, 2));
    ASSERT_EQ((std::vector<unsigned>{113, 252}), Ids(f));
    Change change = ChangeOf(f[1]);
    // 190 + 30 = 220 passes the top of 200, which completes state 3. The sum is kept as it is and
    // not cut to 200, as the next check shows.
    EXPECT_EQ(4u, change.state);
    EXPECT_EQ(220u, change.relation);
    // Leaving state 3 would set bit 3 (value 8), but with no entry at that place there is nothing
    // to mark, so 6 stays.
    EXPECT_EQ(6u, change.flags) << "李白 has no fourth entry";
    EXPECT_EQ("你已经拥有最大关系值", Refusal(Feed(Gift(kLiBai, 2)), 251));

    // From state 0, one large gift passes every threshold it reaches.
    SetFamousPage("<Famous><1>" + Member(kZhuGe, 0, 0) + "</1></Famous>");
    f = Feed(Gift(kZhuGe, 2));
    // The change is read from the back, because payment and a skill may come first.
    change = ChangeOf(f.back());
    EXPECT_EQ(2u, change.state) << "0 and 20 passed, 60 not";
    // States 0 and 1 were both completed by 0 + 30, so bits 0 and 1 are set: 1 + 2 = 3.
    EXPECT_EQ(3u, change.flags);
}

// Each refusal has its own text, and neither the page nor the purse may move. Refusal() accepts
// one frame alone, so a payment sent before the refusal would fail the case.
TEST_F(DevFamousTest, GiftsTheServerCannotGrantAreRefusedAndCostNothing) {
    struct Case {
        const char* what;
        std::string page;  // empty: the sample's
        int gold;          // the hero's
        uint32_t id, index;
        const char* text;
    };
    // The values sit right at the limits: 杜甫 has gifts 0 and 1, so index 2 is the first one
    // missing; 0xFFFFFFFF would turn to 0 if 1 were added to it; 49 gold is one short of the price
    // of 50.
    const Case cases[] = {
        {"met, not recruited", "", kDemoGold, kGuanYu, 0, "尚未结识该名人"},
        {"never met", "", kDemoGold, kSunWu, 0, "尚未结识该名人"},
        {"no such person", "", kDemoGold, 9999, 0, "尚未结识该名人"},
        {"gift past the list", "", kDemoGold, kDuFu, 2, "没有这件礼物"},
        {"gift index wraps", "", kDemoGold, kDuFu, 0xFFFFFFFFu, "没有这件礼物"},
        {"not enough gold", "", 49, kLiBai, 2, "元宝不足"},
        {"top relation", "<Famous><2>" + Member(kLiBai, 4, 200) + "</2></Famous>", kDemoGold, kLiBai, 0,
         "你已经拥有最大关系值"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gold and page are set before signing in, as the session takes its start from the world.
        world.hero.currency1 = static_cast<uint32_t>(c.gold);
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == "Famous" && !c.page.empty()) s.xml = c.page;
        SignIn();
        // The page as served before the request, not the text put into the world, so differences
        // in formatting cannot count as a change.
        const std::string before = Page().Xml();
        EXPECT_EQ(c.text, Refusal(Feed(Gift(c.id, c.index)), 251));
        EXPECT_EQ(before, Page().Xml());
        // Undoes the case's gold and page; without it the next case would inherit both, since an
        // empty page text means leave the page alone.
        world = sample;
    }
}

// Tables of the test's own beside a copy of the sample world: 诸葛亮's only
// gift is an item without a gold price.
TEST_F(DevFamousTest, AnItemGiftWithoutAPriceNeedsTheItem) {
    // The tables are read from db beside the world directory, so the test builds that layout in a
    // temporary place and leaves the sample's files untouched.
    const fs::path root = MakeTempDir("devfamous_tables");
    ASSERT_FALSE(root.empty());
    // Left open on purpose, without its closing tag, so gifts can be added behind it here and in
    // the broken tables below.
    const std::string person =
        "<item ID=\"3\" Guid=\"41000003-0000-0000-0000-000000000003\" Name=\"诸葛亮\" nChaoDai=\"1\" "
        "nStateValue1=\"20\">";
    WriteAll(root / "db" / "famousattribute.xml",
             "<Table>" + person + "<itemGUID GuidItem=\"1A000008-0000-0000-0000-000000000008\" Relation=\"5\"/></item></Table>");
    fs::create_directories(root / "world");
    world.dir = (root / "world").string() + "/";
    std::string error;
    // Loads straight into the world's own tables. The sign-in after it then works with this one
    // person, while the page still comes from the sample, where 诸葛亮 is recruited.
    ASSERT_TRUE(devserver::LoadWorldFamous(world, &world.famous, &error)) << error;
    SignIn();
    EXPECT_EQ("你背包的物品不足", Refusal(Feed(Gift(kZhuGe, 0)), 251));

    // A gift of an item the world does not know, or a dynasty past 6, is no table.
    devserver::WorldFamous tables;
    // In turn: a gift whose item GUID is unknown, dynasty 7, and the same person twice. Each is
    // one fault in an otherwise readable file.
    for (const std::string& bad :
         {person + "<itemGUID GuidItem=\"1AFFFFFF-0000-0000-0000-000000000001\"/></item>",
          std::string("<item ID=\"3\" nChaoDai=\"7\"/>"), person + "</item>" + person + "</item>"}) {
        SCOPED_TRACE(bad);
        WriteAll(root / "db" / "famousattribute.xml", "<Table>" + bad + "</Table>");
        // Loads into a separate variable, so failed loads do not touch the tables in world.
        EXPECT_FALSE(devserver::LoadWorldFamous(world, &tables, &error));
    }
    fs::remove_all(root);
}

// A visitor's fields as the table gives them, the formation levels beside
// it, and the visit fields a table may not hold.
TEST_F(DevFamousTest, VisitFieldsAndFormationLevelsAreReadAndCheckedWithTheTables) {
    const fs::path root = MakeTempDir("devfamous_visit_tables");
    ASSERT_FALSE(root.empty());
    fs::create_directories(root / "world");
    world.dir = (root / "world").string() + "/";
    // Ends inside the start tag, so attributes can follow directly. The broken tables below rely
    // on this: they add an attribute, or a closing bracket and a child element.
    const std::string first = "<item ID=\"1\" Guid=\"41000001-0000-0000-0000-000000000001\" Name=\"李白\" ";
    const std::string second = "<item ID=\"2\" Guid=\"41000002-0000-0000-0000-000000000002\" Name=\"杜甫\"/>";
    const std::string visitor = first +
                                "Relation=\"7\" nRandEvent0=\"1\" nRandEvent1=\"2\" nRandEvent2=\"3\" "
                                "nRandEvent3=\"4\" nRandFamousSuccess=\"55\" nVisitAddSpeedGold=\"9\" nTime=\"90\" "
                                "nStartMoney=\"10\" nEndMoney=\"20\">"
                                "<goodsvect goodguid=\"1A000008-0000-0000-0000-000000000008\" nType=\"1\" nMin=\"2\" "
                                "nMax=\"4\"/><FamousGuidVect GuidFamous=\"41000002-0000-0000-0000-000000000002\"/>";
    WriteAll(root / "db" / "famousattribute.xml", "<Table>" + visitor + "</item>" + second + "</Table>");
    // Level 2 points back to level 1 as the first of its chain, level 1 points on to level 2, and
    // level 2 names no next one. One of its two persons has no record.
    WriteAll(root / "db" / "formationattribute.xml",
             "<Table><item ID=\"1\" Guid=\"43000001-0000-0000-0000-000000000001\" "
             "FormationLev1=\"43000001-0000-0000-0000-000000000001\" "
             "nextFormation=\"43000002-0000-0000-0000-000000000002\"/>"
             "<item ID=\"2\" Guid=\"43000002-0000-0000-0000-000000000002\" "
             "FormationLev1=\"43000001-0000-0000-0000-000000000001\">"
             "<FamousFormation GUID=\"41000002-0000-0000-0000-000000000002\" state=\"3\"/>"
             "<FamousFormation GUID=\"41000009-0000-0000-0000-000000000009\" state=\"1\"/></item></Table>");
    devserver::WorldFamous tables;
    std::string error;
    ASSERT_TRUE(devserver::LoadWorldFamous(world, &tables, &error)) << error;
    const devserver::FamousPerson* p = tables.Find(1);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(7u, p->relation);
    // The weights are a plain array of four, copied to a vector here so that they can be compared
    // and printed as a whole.
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4}), std::vector<uint32_t>(p->eventWeights, p->eventWeights + 4));
    EXPECT_EQ(55u, p->successPercent);
    EXPECT_EQ(9u, p->speedGold);
    EXPECT_EQ(90u, p->visitSeconds);
    EXPECT_EQ(10u, p->copperMin);
    EXPECT_EQ(20u, p->copperMax);
    // The GUID has become the id of 杜甫, whose record stands after this one, so references must be
    // resolved once all persons are read.
    EXPECT_EQ((std::vector<uint32_t>{2}), p->meets);
    ASSERT_EQ(1u, p->goods.size());
    // The item's GUID has likewise been turned into the id the world knows it by, 8.
    EXPECT_EQ(8u, p->goods[0].item);
    EXPECT_EQ(2u, p->goods[0].min);
    EXPECT_EQ(4u, p->goods[0].max);
    ASSERT_EQ(2u, tables.formations.size());
    // A level is the first when its own GUID is the one its chain starts with; level 2 names level
    // 1 there and so is not.
    EXPECT_TRUE(tables.formations[0].IsFirst());
    EXPECT_FALSE(tables.formations[1].IsFirst());
    EXPECT_EQ(tables.FindFormation(2), tables.FindFormation(tables.formations[0].next));
    EXPECT_EQ(nullptr, tables.FindFormation(tables.formations[1].next)) << "the last level";
    // A person of no record stays in the list as 0: that level is never ready.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{2, 3}, {0, 1}}), tables.formations[1].members);

    // In turn: more than 100 per cent, an end amount below the start, a least count above the
    // greatest, an unknown item and an unknown person to meet. The last differs from a formation's
    // unknown person, which is kept as 0.
    for (const std::string& bad :
         {first + "nRandFamousSuccess=\"101\">", first + "nStartMoney=\"5\" nEndMoney=\"4\">",
          first + "><goodsvect goodguid=\"1A000008-0000-0000-0000-000000000008\" nMin=\"3\" nMax=\"2\"/>",
          first + "><goodsvect goodguid=\"1AFFFFFF-0000-0000-0000-000000000001\"/>",
          first + "><FamousGuidVect GuidFamous=\"41000009-0000-0000-0000-000000000009\"/>"}) {
        SCOPED_TRACE(bad);
        // 杜甫 stays in each table, so the one thing wrong is what the case put into 李白's record.
        WriteAll(root / "db" / "famousattribute.xml", "<Table>" + bad + "</item>" + second + "</Table>");
        EXPECT_FALSE(devserver::LoadWorldFamous(world, &tables, &error));
    }
    // A sound person table first, so that the refusal checked next can come from nothing but the
    // formations.
    WriteAll(root / "db" / "famousattribute.xml", "<Table>" + second + "</Table>");
    WriteAll(root / "db" / "formationattribute.xml", "<Table><item ID=\"1\"/><item ID=\"1\"/></Table>");
    EXPECT_FALSE(devserver::LoadWorldFamous(world, &tables, &error)) << "two levels of one id";
    fs::remove_all(root);
}

// The nth purchase takes the nth price: 300 - 10 = 290, then 290 - 20 = 270. The third would cost
// 50, which the hero has, but it would exceed 10 visits, so the limit refuses it before gold
// matters.
TEST_F(DevFamousTest, BoughtVisitsCostMoreEveryPurchaseUpToTheVipLimit) {
    // VIP 2 may buy 10 visits a day, five a purchase; the prices are 10, 20, 50.
    std::vector<Bytes> f = Feed(Visit(24));
    ASSERT_EQ((std::vector<unsigned>{113, 257}), Ids(f));
    EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), kDemoGold - 10), IntIntOf(f[0], 113));
    // The second number is the total bought so far, 5 and then 10, not the size of this purchase.
    EXPECT_EQ(std::make_pair(25, 5), IntIntOf(f[1], 257));
    f = Feed(Visit(24));
    ASSERT_EQ((std::vector<unsigned>{113, 257}), Ids(f));
    EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), kDemoGold - 30), IntIntOf(f[0], 113));
    EXPECT_EQ(std::make_pair(25, 10), IntIntOf(f[1], 257));
    EXPECT_EQ("已经到达最大购买次数,请升级VIP进行增加次数", Refusal(Feed(Visit(24)), 255));
    EXPECT_EQ(10u, Page().bought);

    // 5 gold against a first price of 10. Signing in again also clears the visits bought above, so
    // this is the gold check and not the limit.
    world.hero.currency1 = 5;
    SignIn();
    EXPECT_EQ("元宝不足", Refusal(Feed(Visit(24)), 255));
    EXPECT_EQ(0u, Page().bought);
}

// The limit is free visits plus VIP visits plus bought ones. Without bought ones it is 20 + 4 =
// 24; with 5 bought it is 29, and the page with 29 visits made is refused while 28 still allows
// one more.
TEST_F(DevFamousTest, VisitStartsTheServerCannotGrantAreRefusedAndCostNothing) {
    // The demo hero: level 20, VIP 2 (4 visits beyond the free 20), nothing bought.
    struct Case {
        const char* what;
        std::string page;  // empty: the sample's
        uint32_t level;    // the hero's
        uint32_t kind, id;
        const char* text;
    };
    const std::string liBai = Member(kLiBai, 2, 30);
    // In the pages nVisitsNum is the free number, CurVisitsNum the visits made and nGoldNum those
    // bought. The person already visiting has a start far in the future, because a visit that had
    // run out would end before the request is answered and the refusal would not come.
    const Case cases[] = {
        {"met, not recruited", "", 20, 19, kGuanYu, "尚未结识该名人"},
        {"never met", "", 20, 19, kSunWu, "尚未结识该名人"},
        {"no such person", "", 20, 19, 9999, "尚未结识该名人"},
        {"level 4", "", 4, 19, kLiBai, "级别不够不能寻访"},
        {"free and VIP visits made", "<Famous nVisitsNum=\"20\" CurVisitsNum=\"24\"><2>" + liBai + "</2></Famous>", 20,
         19, kLiBai, "已经到达最大寻访次数"},
        {"bought ones made too",
         "<Famous nVisitsNum=\"20\" CurVisitsNum=\"29\" nGoldNum=\"5\"><2>" + liBai + "</2></Famous>", 20, 19, kLiBai,
         "已经到达最大寻访次数"},
        {"visiting already",
         "<Famous><2>" + Member(kLiBai, 2, 30, "bVisit=\"True\" VisitStartTime=\"99999999999\"") + "</2></Famous>",
         20, 19, kLiBai, "该名人正在寻访中"},
        {"speed-up of a person at home", "", 20, 22, kLiBai, "该名人没有在寻访"},
        {"speed-up of a stranger", "", 20, 22, kSunWu, "尚未结识该名人"},
        {"unknown kind", "", 20, 7, kLiBai, "未知的寻访请求"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case states the level, since level 4 is tested among cases that need the sample's
        // 20.
        world.hero.level = c.level;
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == "Famous" && !c.page.empty()) s.xml = c.page;
        SignIn();
        const std::string before = Page().Xml();
        EXPECT_EQ(c.text, Refusal(Feed(Visit(c.kind, c.id)), 255));
        EXPECT_EQ(before, Page().Xml());
        world = sample;
    }
    // One visit short of the limit still sets out.
    SetFamousPage("<Famous nVisitsNum=\"20\" CurVisitsNum=\"28\" nGoldNum=\"5\"><2>" + Member(kLiBai, 2, 30) +
                  "</2></Famous>");
    // Looks at the first frame alone: what follows depends on the visit drawn, which this test
    // leaves open.
    EXPECT_EQ(255u, Ids(Feed(Visit(19, kLiBai))).at(0));
    EXPECT_EQ(29u, Page().visitsMade);
}

// The kind falls where the first number lands among the weights; the next
// numbers pick the person or goods, the success and the amount.
TEST(DevFamousDraw, TheKindFollowsTheWeightsAndTheRestFollowsTheKind) {
    // Calls DrawVisit without a session, with a function that answers prepared numbers. Number n
    // asked for means a value from 0 to n - 1, as the largest answers show: 9 of 10, and 100 of
    // 101.
    devserver::FamousPerson p;
    p.meets = {4, 6};
    p.successPercent = 30;
    p.goods.resize(2);
    // The first goods entry keeps equal limits, so there is one possible amount; the second spans
    // 2 to 5, which is four.
    p.goods[1].min = 2;
    p.goods[1].max = 5;
    p.copperMin = 100;
    p.copperMax = 200;
    struct Case {
        std::vector<uint32_t> weights;
        std::vector<uint64_t> numbers;  // answered in turn
        uint32_t kind, person;
        bool success;
        int goods;  // index, -1: none
        uint32_t amount;
        std::vector<uint64_t> asked;  // the counts drawn from
    };
    // With weights 1, 2, 3, 4 the sum is 10: number 0 falls to kind 0, 1 and 2 to kind 1, 3 to 5
    // to kind 2, and 6 to 9 to kind 3. Success needs a number below the percentage, so 29 succeeds
    // at 30 and 30 does not. Amounts are the least plus the number: 2 + 3 = 5, 100 + 100 = 200.
    // Weights of zero draw nothing and give kind 2.
    const Case cases[] = {
        {{1, 2, 3, 4}, {0, 1, 29}, 0, 6, true, -1, 0, {10, 2, 100}},
        {{1, 2, 3, 4}, {0, 0, 30}, 0, 4, false, -1, 0, {10, 2, 100}},
        {{1, 2, 3, 4}, {1, 0, 0}, 1, 0, false, 0, 0, {10, 2, 1}},
        {{1, 2, 3, 4}, {2, 1, 3}, 1, 0, false, 1, 5, {10, 2, 4}},
        {{1, 2, 3, 4}, {3}, 2, 0, false, -1, 0, {10}},
        {{1, 2, 3, 4}, {5}, 2, 0, false, -1, 0, {10}},
        {{1, 2, 3, 4}, {6, 100}, 3, 0, false, -1, 200, {10, 101}},
        {{1, 2, 3, 4}, {9, 0}, 3, 0, false, -1, 100, {10, 101}},
        {{0, 5, 0, 0}, {0, 0, 0}, 1, 0, false, 0, 0, {5, 2, 1}},
        {{0, 0, 0, 0}, {}, 2, 0, false, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.numbers));
        std::copy(c.weights.begin(), c.weights.end(), p.eventWeights);
        size_t used = 0;
        std::vector<uint64_t> asked;
        const devserver::FamousVisitDraw d = devserver::DrawVisit(p, [&](uint64_t n) {
            // Records each count asked for. This catches a draw too many or in another order,
            // which would shift all later visits of a seeded run even if this result looked right.
            asked.push_back(n);
            return used < c.numbers.size() ? c.numbers[used++] : 0;
        });
        EXPECT_EQ(c.kind, d.kind);
        EXPECT_EQ(c.person, d.person);
        EXPECT_EQ(c.success, d.success);
        // Compares addresses: the draw points into the person's own list, so it is good just as
        // long as that list is neither changed nor destroyed.
        EXPECT_EQ(c.goods < 0 ? nullptr : &p.goods[static_cast<size_t>(c.goods)], d.goods);
        EXPECT_EQ(c.amount, d.amount);
        EXPECT_EQ(c.asked, asked);
    }
}

// The session clock is the test's; visits draw from the world's seed.
class DevFamousVisitTest : public DevFamousTest {
protected:
    // Signs in a second time so that the session the tests start with runs on their clock.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DevFamousTest::SetUp());
        SignIn();
    }
    // The clock belongs to the session, so it is set again after every sign-in. The function reads
    // nowMs at each call, so Advance needs no further step to be seen.
    void SignIn() {
        DevFamousTest::SignIn();
        session->SetClock([this] { return nowMs; });
    }
    // 李白 as the case wants him: one kind only (weight 1), the rest as the sample.
    devserver::FamousPerson& LiBai() {
        for (devserver::FamousPerson& p : world.famous.persons)
            if (p.id == kLiBai) return p;
        ADD_FAILURE() << "no 李白";
        return world.famous.persons.at(0);
    }
    // With a single weight of 1 the sum is 1, so the draw can fall to this kind alone, whatever
    // the seed.
    void OnlyKind(uint32_t kind) {
        for (uint32_t k = 0; k < 4; ++k) LiBai().eventWeights[k] = k == kind ? 1 : 0;
    }
    NetPacket_FamousVisit VisitOf(const Bytes& frame) { return Parse<NetPacket_FamousVisit>(frame, 255); }
    // Moves the clock and nothing else. A visit that is over by then ends at the next Feed or
    // Step.
    void Advance(int64_t ms) { nowMs += ms; }
    // Runs the session's timed work at the present test time and returns the frames it sent
    // without any request.
    std::vector<Bytes> Step() {
        std::vector<devserver::DevOutput> out;
        session->Step(nowMs, &out);
        return FramesOf(out, &notes);
    }

    int64_t nowMs = 5000000;
};

// One case for each outcome, checked in three places: the visit answer, the frames that carry its
// effect, and the page served afterwards. Result 1 is a person newly met, 2 a friend whose
// relation grows, 0 the rest.
TEST_F(DevFamousVisitTest, EachKindOfVisitIsAnsweredThenBringsWhatItDrew) {
    const _GUID duFu = {0x41000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    const _GUID guanYu = {0x41000004, 0, 0, {0, 0, 0, 0, 0, 0, 0, 4}};
    const _GUID pill = {0x1A000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};
    struct Case {
        const char* what;
        uint32_t kind;
        std::vector<uint32_t> meets;
        uint32_t success;              // per cent
        std::vector<unsigned> ids;     // after the 255
        uint32_t result, amount;
        _GUID guid;
        uint32_t valueR;
    };
    // A failed meeting still names the person who was missed, here 杜甫, but brings no further
    // frame. The goods case ends with valueR 1, the type of its goods entry.
    const Case cases[] = {
        {"meets a stranger", 0, {kGuanYu}, 100, {252}, 1, 0, guanYu, 0},
        {"meets a friend", 0, {kDuFu}, 100, {252}, 2, 0, duFu, 0},
        {"meeting fails", 0, {kDuFu}, 0, {}, 0, 0, duFu, 0},
        {"meeting nobody listed", 0, {}, 100, {}, 0, 0, _GUID(), 0},
        {"goods", 1, {}, 0, {64}, 0, 3, pill, 1},
        {"nothing", 2, {}, 0, {}, 0, 0, _GUID(), 0},
        {"bad luck", 3, {}, 0, {113}, 0, 150, _GUID(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset first, then the changes, then the sign-in. In another order the reset would wipe
        // the changes or the session would start without them.
        world = sample;
        OnlyKind(c.kind);
        LiBai().meets = c.meets;
        LiBai().successPercent = c.success;
        LiBai().goods.resize(1);
        // Equal limits leave one possible amount, so the expected numbers do not depend on the
        // seed.
        LiBai().goods[0].min = LiBai().goods[0].max = 3;
        LiBai().copperMin = LiBai().copperMax = 150;
        SignIn();
        const std::vector<Bytes> f = Feed(Visit(19, kLiBai));
        ASSERT_FALSE(f.empty());
        std::vector<unsigned> ids = {255};
        ids.insert(ids.end(), c.ids.begin(), c.ids.end());
        ASSERT_EQ(ids, Ids(f));
        const NetPacket_FamousVisit v = VisitOf(f[0]);
        // A meeting drawn with nobody to meet is answered as kind 2, the visit that brings
        // nothing, and the page's event says the same.
        const uint32_t kind = c.meets.empty() && c.kind == 0 ? 2 : c.kind;
        EXPECT_EQ(kLiBai, v.famousId);
        EXPECT_EQ(19u, v.kind);
        EXPECT_EQ(kind, v.eventType);
        EXPECT_EQ(c.result, v.valueP);
        EXPECT_EQ(c.amount, v.valueQ);
        EXPECT_TRUE(c.guid == v.guid);
        EXPECT_EQ(c.valueR, v.valueR);

        const FamousPage page = Page();
        ASSERT_NE(nullptr, page.Recruited(kLiBai));
        EXPECT_TRUE(page.Recruited(kLiBai)->visiting);
        EXPECT_EQ(1u, page.visitsMade);
        ASSERT_EQ(1u, page.events.size());
        EXPECT_EQ(kind, page.events[0].event);
        EXPECT_EQ(c.result, page.events[0].success);
        EXPECT_EQ(c.amount, page.events[0].money);
        // f[1] exists here because the ids were compared above; results 1 and 2 are the cases with
        // a 252 behind the visit answer.
        if (c.result == 1) {
            const Change change = ChangeOf(f[1]);
            EXPECT_EQ(15u, change.kind);
            EXPECT_EQ(kGuanYu, change.id);
            EXPECT_EQ(1u, change.state);
            EXPECT_EQ(1u, change.valueB) << "found by visiting";
            EXPECT_EQ(kLiBai, change.valueA) << "the visitor";
            EXPECT_EQ(0u, change.show);
            // The new person has to move from the met list to the recruited one, with the visitor
            // kept as the one who led to him.
            const FamousMember* joined = page.Recruited(kGuanYu);
            ASSERT_NE(nullptr, joined);
            EXPECT_EQ(kLiBai, joined->mid);
            for (const auto& dynasty : page.met)
                for (const FamousMember& m : dynasty.second) EXPECT_NE(kGuanYu, m.id) << "no longer met only";
        }
        if (c.result == 2) {
            const Change change = ChangeOf(f[1]);
            EXPECT_EQ(16u, change.kind);
            EXPECT_EQ(kDuFu, change.id);
            EXPECT_EQ(35u, change.relation) << "25 and 李白's Relation 10";
            EXPECT_EQ(35u, page.Recruited(kDuFu)->relation);
        }
        if (c.kind == 1) EXPECT_EQ(8u, Parse<NetPacket_WalletSlotNumber>(f[1], 64).stackCount) << "5 and 3";
        if (c.kind == 3) EXPECT_EQ(std::make_pair(0, 12000 - 150), IntIntOf(f[1], 113));
    }
}

// Both limits change what the visit itself reports, so the client is told what really arrived and
// not what was drawn.
TEST_F(DevFamousVisitTest, GoodsWithoutRoomAndCopperBeyondThePurseBringWhatCanBe) {
    // A full bag: the goods visit brings nothing.
    OnlyKind(1);
    world.hero.bagSlots = 0;
    SignIn();
    std::vector<Bytes> f = Feed(Visit(19, kLiBai));
    ASSERT_EQ((std::vector<unsigned>{255}), Ids(f));
    // The draw was goods, but with no slot to put them in the answer is kind 2, and no bag frame
    // follows.
    EXPECT_EQ(2u, VisitOf(f[0]).eventType);

    // Bad luck takes no more copper than the hero has.
    world = sample;
    OnlyKind(3);
    world.hero.currency0 = 40;
    SignIn();
    f = Feed(Visit(19, kLiBai));
    ASSERT_EQ((std::vector<unsigned>{255, 113}), Ids(f));
    // The amount in the answer is cut to the 40 owned, matching the balance of 0 in the next
    // frame.
    EXPECT_EQ(40u, VisitOf(f[0]).valueQ);
    EXPECT_EQ(std::make_pair(0, 0), IntIntOf(f[1], 113));
}

// Runs the same six visits twice. The clock goes on between the runs, so equal results also show
// that the time of a visit has no part in the draw.
TEST_F(DevFamousVisitTest, TheSameSeedGivesTheSameVisits) {
    auto run = [this] {
        SignIn();
        std::vector<std::vector<unsigned>> seen;
        for (int i = 0; i < 6; ++i) {
            const std::vector<Bytes> f = Feed(Visit(19, kLiBai));
            const NetPacket_FamousVisit v = VisitOf(f.at(0));
            seen.push_back({v.eventType, v.valueP, v.valueQ});
            // 李白's visit lasts 60 seconds in the sample. He has to be brought home by the step,
            // because a person who is out cannot be sent again.
            Advance(60 * 1000);
            EXPECT_EQ(255u, Ids(Step()).at(0));
        }
        return seen;
    };
    EXPECT_EQ(run(), run());
}

// The sample world's persons bring every kind and every meeting result.
TEST_F(DevFamousVisitTest, TheSampleVisitsMeetEveryKind) {
    std::set<uint32_t> kinds, results;
    for (int i = 0; i < 24; ++i) {
        const std::vector<Bytes> f = Feed(Visit(19, kLiBai));
        ASSERT_EQ(255u, IdOf(f.at(0))) << i;
        const NetPacket_FamousVisit v = VisitOf(f[0]);
        kinds.insert(v.eventType);
        // valueP tells results apart just for meetings, so the other kinds are left out of the
        // set.
        if (v.eventType == 0) results.insert(v.valueP);
        Advance(60 * 1000);
        ASSERT_EQ(255u, Ids(Step()).at(0));
    }
    EXPECT_EQ((std::set<uint32_t>{0, 1, 2, 3}), kinds);
    EXPECT_EQ((std::set<uint32_t>{0, 1, 2}), results);
    EXPECT_EQ("已经到达最大寻访次数", Refusal(Feed(Visit(19, kLiBai)), 255));
}

// Walks one visit through its time: the waiting time reported, the seconds told to the client, the
// end by a step, and the end by a frame when no step came.
TEST_F(DevFamousVisitTest, AVisitEndsWhenItsTimeIsOverAtTheNextFrameOrStep) {
    OnlyKind(2);
    SignIn();
    ASSERT_EQ((std::vector<unsigned>{255}), Ids(Feed(Visit(19, kLiBai))));
    // The time until the session next has something to do, in milliseconds. It is 0 when a visit
    // is due and -1 when nobody is out.
    EXPECT_EQ(60 * 1000, session->NextStepIn(nowMs));

    // Half a second before the end: one second left, the count-down after.
    Advance(59500);
    std::vector<Bytes> f = Feed(NullRequest(256));
    ASSERT_EQ((std::vector<unsigned>{256, 257}), Ids(f));
    // 500 ms are left and are rounded up to 1, so a person still out is not shown with 0 seconds.
    EXPECT_EQ(std::make_pair(static_cast<int>(kLiBai), 1), IntIntOf(f[0], 256));
    EXPECT_EQ(26, IntIntOf(f[1], 257).first);
    // The client's own end names nobody; nothing is due yet.
    EXPECT_TRUE(Feed(Visit(20)).empty());
    EXPECT_TRUE(Step().empty());

    // The step at the end brings him back.
    Advance(500);
    EXPECT_EQ(0, session->NextStepIn(nowMs));
    f = Step();
    ASSERT_EQ((std::vector<unsigned>{255}), Ids(f));
    EXPECT_EQ(kLiBai, VisitOf(f[0]).famousId);
    EXPECT_EQ(20u, VisitOf(f[0]).kind);
    EXPECT_EQ(-1, session->NextStepIn(nowMs));
    EXPECT_FALSE(Page().Recruited(kLiBai)->visiting);

    // Without a step, the next frame ends a visit that ran out, before its answer.
    ASSERT_EQ((std::vector<unsigned>{255}), Ids(Feed(Visit(19, kLiBai))));
    Advance(61 * 1000);
    f = Feed(NullRequest(256));
    // He ended first, so the list that follows no longer holds him: there is no 256, just the
    // count-down.
    ASSERT_EQ((std::vector<unsigned>{255, 257}), Ids(f));
    EXPECT_EQ(20u, VisitOf(f[0]).kind);
}

// The time left is rounded up twice, to whole seconds and then to whole minutes, and multiplied by
// the person's gold price. 60.999 s become 61 s, which is two minutes: 2 * 5 = 10. Cutting to 60 s
// would charge one minute.
TEST_F(DevFamousVisitTest, ASpeedUpCostsTheStartedMinutesLeftThenEndsAtOnce) {
    struct Case {
        int64_t elapsedMs;
        uint32_t nTime, gold;
        int price;
    };
    const Case cases[] = {
        {1000, 60, 2, 2},         // 59 s left: one minute
        {0, 61, 2, 4},            // 61 s: two
        {59001, 120, 5, 5 * 2},   // 60.999 s counts 61 s
        {119500, 120, 5, 5},      // half a second: a started minute
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTime * 1000 - c.elapsedMs);
        world = sample;
        OnlyKind(2);
        LiBai().visitSeconds = c.nTime;
        LiBai().speedGold = c.gold;
        SignIn();
        ASSERT_EQ(255u, Ids(Feed(Visit(19, kLiBai))).at(0));
        Advance(c.elapsedMs);
        const std::vector<Bytes> f = Feed(Visit(22, kLiBai));
        // Payment first, then the end of the visit, in the same answer; no step is needed.
        ASSERT_EQ((std::vector<unsigned>{113, 255}), Ids(f));
        EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), kDemoGold - c.price), IntIntOf(f[0], 113));
        EXPECT_EQ(20u, VisitOf(f[1]).kind);
        EXPECT_EQ(kLiBai, VisitOf(f[1]).famousId);
        EXPECT_FALSE(Page().Recruited(kLiBai)->visiting);
        // The speed-up must clear the timed end as well, or the person would come home a second
        // time.
        EXPECT_TRUE(Step().empty()) << "ended once";
    }
}

// First a price beyond the purse: 180 s are three minutes, 3 * 200 = 600 against 300, and the
// visit goes on. Then a product too large for its type.
TEST_F(DevFamousVisitTest, ASpeedUpBeyondTheGoldIsRefusedAndItsPriceSaturates) {
    OnlyKind(2);
    LiBai().visitSeconds = 180;
    LiBai().speedGold = 200;
    SignIn();
    Feed(Visit(19, kLiBai));
    EXPECT_EQ("元宝不足", Refusal(Feed(Visit(22, kLiBai)), 255)) << "600 gold of 300";
    EXPECT_TRUE(Page().Recruited(kLiBai)->visiting);

    // Three minutes of the largest price are the largest price, not a wrapped small one.
    world = sample;
    OnlyKind(2);
    LiBai().visitSeconds = 180;
    LiBai().speedGold = devserver::DevSession::c_MaxValue;
    // The hero owns exactly the largest amount, so a price held at that amount leaves 0; a wrapped
    // product would leave some gold over.
    world.hero.currency1 = devserver::DevSession::c_MaxValue;
    SignIn();
    Feed(Visit(19, kLiBai));
    const std::vector<Bytes> f = Feed(Visit(22, kLiBai));
    ASSERT_EQ((std::vector<unsigned>{113, 255}), Ids(f));
    EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), 0), IntIntOf(f[0], 113));
}

// Reads the raw bytes instead of parsing them with the packet class, because writing and reading
// through the same class would hide a field in the wrong place.
TEST_F(DevFamousVisitTest, TheVisitAnswerLaysOutItsWordsInOrder) {
    OnlyKind(1);
    LiBai().goods.resize(1);
    LiBai().goods[0].min = LiBai().goods[0].max = 2;
    LiBai().goods[0].type = 7;
    SignIn();
    const Bytes f = Feed(Visit(19, kLiBai)).at(0);
    // Header, then id, kind, type, result, amount, the item's GUID, valueR.
    ASSERT_EQ(4u + 5 * 4 + 16 + 4, f.size());
    // Puts four bytes together with the lowest first, so the result does not depend on the byte
    // order of the machine.
    auto word = [&f](size_t at) {
        return uint32_t(f[at]) | uint32_t(f[at + 1]) << 8 | uint32_t(f[at + 2]) << 16 | uint32_t(f[at + 3]) << 24;
    };
    EXPECT_EQ(kLiBai, word(4));
    EXPECT_EQ(19u, word(8));
    EXPECT_EQ(1u, word(12));
    EXPECT_EQ(0u, word(16));
    EXPECT_EQ(2u, word(20));
    EXPECT_EQ(0x1A000002u, word(24));
    EXPECT_EQ(7u, word(40));
}

TEST_F(DevFamousTest, VisitTimesTellEachVisitingPersonThenTheCountdown) {
    // Nobody visits in the sample: the countdown alone.
    std::vector<Bytes> f = Feed(NullRequest(256));
    ASSERT_EQ((std::vector<unsigned>{257}), Ids(f));
    const std::pair<int, int> countdown = IntIntOf(f[0], 257);
    EXPECT_EQ(26, countdown.first);
    EXPECT_GE(countdown.second, 1);
    // The count-down lies within one day, from 1 to 86400 seconds; this fixture does not set the
    // clock, so an exact value cannot be expected.
    EXPECT_LE(countdown.second, 86400);

    // A page's visit started in the future has all its time left (李白: 60
    // s); those started long ago are over and end before the answer.
    SetFamousPage("<Famous><2>" + Member(kLiBai, 2, 30, "bVisit=\"True\" VisitStartTime=\"99999999999\"") +
                  Member(kDuFu, 2, 25, "bVisit=\"True\" VisitStartTime=\"0\"") + "</2><1>" +
                  Member(kZhuGe, 1, 5, "bVisit=\"True\" VisitStartTime=\"-9223372036854775808\"") +
                  "</1></Famous>");
    f = Feed(NullRequest(256));
    // Two visits end, then the one still running is told, then the count-down. The smallest 64-bit
    // start time is among them: taking it from the present time would overflow, and the visit must
    // still count as over.
    ASSERT_EQ((std::vector<unsigned>{255, 255, 256, 257}), Ids(f));
    for (size_t i = 0; i < 2; ++i) {
        const NetPacket_FamousVisit ended = Parse<NetPacket_FamousVisit>(f[i], 255);
        // 诸葛亮 comes first although the page lists him last: the visits end in the order of the
        // dynasty numbers, 1 before 2.
        EXPECT_EQ(i == 0 ? kZhuGe : kDuFu, ended.famousId);
        EXPECT_EQ(20u, ended.kind);
    }
    EXPECT_EQ(std::make_pair(static_cast<int>(kLiBai), 60), IntIntOf(f[2], 256));
}

// Formation chains of the test's own: A1 -> A2 (李白 and 杜甫 at state 2) ->
// A3 (李白 at 3); B1 -> B2 (nobody); C1 -> C2 (a person of no record).
class DevFamousFormationTest : public DevFamousTest {
protected:
    // Replaces the sample's formations by three short chains. The base SetUp has already signed
    // in, so a second sign-in is needed for the session to start with these levels.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DevFamousTest::SetUp());
        // Builds a level from plain numbers; next 0 means the chain ends there. A level that is
        // its own first starts a chain.
        auto level = [](uint32_t id, uint32_t first, uint32_t next, std::vector<std::pair<uint32_t, uint32_t>> m) {
            devserver::FormationLevel l;
            l.id = id;
            l.guid = Guid(id);
            l.first = Guid(first);
            l.next = next ? Guid(next) : _GUID();
            l.members = m;
            return l;
        };
        world.famous.formations = {level(1, 1, 2, {}),
                                   level(2, 1, 3, {{kLiBai, 2}, {kDuFu, 2}}),
                                   level(3, 1, 0, {{kLiBai, 3}}),
                                   level(4, 4, 5, {}),
                                   level(5, 4, 0, {}),
                                   level(6, 6, 7, {}),
                                   level(7, 6, 0, {{0, 1}})};
        // The copy is renewed, so that it includes the chains.
        sample = world;
        SignIn();
    }
    static _GUID Guid(uint32_t id) { return _GUID{0x43000000u + id, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}}; }
};

// The request names the level the hero has, and the answer names the one reached. The steps run in
// one session and build on each other, except where a page is given, so their order matters.
TEST_F(DevFamousFormationTest, AnUpgradeNeedsItsLevelOwnedOrFirstAndTheNextLevelsPersonsReady) {
    struct Step {
        const char* what;
        const char* page;  // null: as the last step left it
        int level;
        int answer;        // 0: refused
        std::vector<uint32_t> owned;
    };
    const std::string ready = Member(kLiBai, 3, 120) + Member(kDuFu, 2, 25);
    const std::string page3 = "<Famous><2>" + ready + "</2><FamousFormation><formation nFormationID=\"2\"/>"
                              "</FamousFormation></Famous>";
    // An upgrade replaces the level of its chain: after 1 the page lists 2 and not both, and the
    // second chain adds 5 beside it. The persons asked for are those of the next level, which is
    // why level 2 waits for 李白 at state 3.
    const Step steps[] = {
        {"a first level not owned, next persons ready", nullptr, 1, 2, {2}},
        {"the first level again: the chain is at 2", nullptr, 1, 0, {2}},
        {"level 2: 李白 is at state 2, not 3", nullptr, 2, 0, {2}},
        {"a level past the owned one", nullptr, 3, 0, {2}},
        {"a second level of a chain not owned", nullptr, 5, 0, {2}},
        {"the next level lists nobody", nullptr, 4, 5, {2, 5}},
        {"the last level of its chain", nullptr, 5, 0, {2, 5}},
        {"no such level", nullptr, 99, 0, {2, 5}},
        {"a negative id", nullptr, -1, 0, {2, 5}},
        {"a person of no record", nullptr, 6, 0, {2, 5}},
        {"李白 at state 3", page3.c_str(), 2, 3, {3}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.page) SetFamousPage(s.page);
        // Combat frames are dropped, since the session may send them at any request and they would
        // upset the comparison of ids.
        const std::vector<Bytes> f = WithoutCombat(Feed(IntRequest(258, s.level)));
        if (s.answer) {
            ASSERT_EQ((std::vector<unsigned>{258}), Ids(f));
            EXPECT_EQ(s.answer, Parse<NetPacket_Int>(f[0], 258).n1);
        } else {
            EXPECT_EQ("阵型不能升级", Refusal(f, 258));
        }
        // Checked after refusals too, which must leave the list as it was.
        EXPECT_EQ(s.owned, Page().formations);
    }
}

// A letter is used up just when it introduces somebody. Two are given, so that the second use can
// be refused for the known person and not for want of a letter.
TEST_F(DevFamousTest, TheLetterIntroducesItsPersonOnce) {
    for (devserver::WorldGoods& g : world.hero.units[0].wallets[1])
        if (g.itemId == kLetterItem) g.count = 2;
    SignIn();
    std::vector<Bytes> f = Feed(UseLetter());
    ASSERT_EQ((std::vector<unsigned>{64, 252}), Ids(f));
    EXPECT_EQ(1u, Parse<NetPacket_WalletSlotNumber>(f[0], 64).stackCount);
    const Change change = ChangeOf(f[1]);
    EXPECT_EQ(15u, change.kind);
    EXPECT_EQ(kYueFei, change.id);
    EXPECT_EQ(1u, change.state);
    EXPECT_EQ(0u, change.flags);
    EXPECT_EQ(0u, change.relation);
    EXPECT_EQ(1u, change.valueB) << "found by visiting";
    EXPECT_EQ(kLiBai, change.valueA) << "the person visited";
    // 1 here, while a meeting on a visit sends the same change with 0.
    EXPECT_EQ(1u, change.show);
    const FamousPage page = Page();
    const FamousMember* met = page.Recruited(kYueFei);
    ASSERT_NE(nullptr, met);
    EXPECT_EQ(1u, met->state);
    EXPECT_EQ(kLiBai, met->mid);

    // The second letter stays: the person is known.
    EXPECT_EQ("已经结识", Refusal(Feed(UseLetter()), 69));
    // Gifts reach the new person.
    EXPECT_EQ(252u, Ids(Feed(Gift(kYueFei, 0))).back());
}

}  // namespace devsessionfamous_test

// The devserver's famous persons on the demo hero: gifts (251) paid from the
// bag or in gold and answered with the relation change (252 kind 16, after
// 299 for an assist skill the new state unlocks), bought visits (255 kind
// 24, answered 257 kind 25), the visit times (256 per visiting person, then
// 257 kind 26), the letter whose use (69) introduces a person (252 kind 15),
// and the "Famous" page the session serves as it changed it.
#include <gtest/gtest.h>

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
const int kDemoGold = 300;
const unsigned kGoldKind = 1;

Bytes Gift(uint32_t id, uint32_t index, uint32_t clientGold = 0) {
    NetPacket_FamousConnect p(251);
    p.famousId = id;
    p.kind = NetPacket_FamousConnect::c_GiveGoodsKind;
    p.giftIndex = index;
    p.goldPrice = clientGold;
    return FrameOf(p);
}

Bytes Visit(uint32_t kind, uint32_t id = 0) {
    NetPacket_FamousVisit p(255);
    p.famousId = id;
    p.kind = kind;
    return FrameOf(p);
}

Bytes UseLetter() {
    NetPacket_WalletUseGoods p(69);
    p.walletNumber = 1;
    p.operation = 2;
    p.slot = kLetterSlot;
    return FrameOf(p);
}

struct Change {
    uint32_t kind, id, state, flags, relation, valueB, valueA;
    unsigned show;
};

Change ChangeOf(const Bytes& frame) {
    const NetPacket_ChangeFamous p = Parse<NetPacket_ChangeFamous>(frame, 252);
    return {p.changeKind, p.famousId, p.relationState, p.giftFlags, p.relationValue, p.valueB, p.valueA, p.showFlag};
}

std::pair<int, int> IntIntOf(const Bytes& frame, unsigned short id) {
    const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, id);
    return std::make_pair(p.n1, p.n2);
}

class DevFamousTest : public SampleSessionTest {
protected:
    // The sample world with only its "Famous" and "Skill" pages, sent
    // without acknowledgement, so that a page request (41) answers both.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        std::vector<devserver::WorldSubject> kept;
        for (devserver::WorldSubject s : world.subjects)
            if (s.name == "Famous" || s.name == "Skill") {
                s.ack = false;
                kept.push_back(s);
            }
        ASSERT_EQ(2u, kept.size());
        world.subjects = kept;
        sample = world;
        SignIn();
    }
    void SetFamousPage(const std::string& xml) {
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == "Famous") s.xml = xml;
        SignIn();
    }
    // The page as the session now serves it.
    FamousPage Page() {
        FamousPage page;
        for (const Bytes& f : Feed(IntRequest(41, 0))) {
            if (IdOf(f) != 41) continue;
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            if (Str(s.name) == "Famous") EXPECT_TRUE(page.Read(Str(s.xml))) << Str(s.xml);
        }
        return page;
    }
    std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
        if (frames.size() != 1 || IdOf(frames[0]) != 9) return "(not refused)";
        const NetPacket_IntString r = Parse<NetPacket_IntString>(frames[0], 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | id), r.n1);
        return Str(r.str1);
    }
    devserver::DevWorld sample;  // as SetUp left the world

    static std::string Member(uint32_t id, uint32_t state, uint32_t relation, const char* extra = "") {
        return "<Famous nID=\"" + std::to_string(id) + "\" Relation=\"" + std::to_string(relation) +
               "\" m_nState=\"" + std::to_string(state) + "\" " + extra + "/>";
    }
};

TEST_F(DevFamousTest, TheSampleTablesAndPageAreCoherent) {
    devserver::WorldFamous tables;
    std::string error;
    ASSERT_TRUE(devserver::LoadWorldFamous(world, &tables, &error)) << error;
    ASSERT_GE(tables.persons.size(), 6u);
    EXPECT_EQ(kYueFei, tables.introductions.at(kLetterItem));
    EXPECT_FALSE(tables.visitPrices.empty());
    for (size_t i = 1; i < tables.visitPrices.size(); ++i) EXPECT_LT(tables.visitPrices[i - 1], tables.visitPrices[i]);
    // Every page person names a record of its own dynasty.
    const FamousPage page = Page();
    EXPECT_EQ(2u, page.recruited.size());
    for (const auto& dynasty : page.recruited)
        for (const FamousMember& m : dynasty.second) {
            const devserver::FamousPerson* p = tables.Find(m.id);
            ASSERT_NE(nullptr, p) << m.id;
            EXPECT_EQ(dynasty.first, p->dynasty) << m.id;
            EXPECT_FALSE(m.visiting);
            EXPECT_EQ(p->type, m.type);
            EXPECT_EQ(p->mid, m.mid);
        }
    EXPECT_EQ(nullptr, page.Recruited(kYueFei));
}

TEST_F(DevFamousTest, APageReadsBackAsWritten) {
    FamousPage page;
    page.visits = 20;
    page.visitsMade = 3;
    page.bought = 5;
    FamousMember m;
    m.id = kLiBai;
    m.relation = 77;
    m.visiting = true;
    m.visitStart = -12;
    m.flags = 6;
    m.state = 3;
    m.type = 1;
    m.mid = 2;
    page.recruited[2].push_back(m);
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
        SCOPED_TRACE(bad);
        EXPECT_FALSE(back.Read(bad));
    }
}

TEST_F(DevFamousTest, AGiftIsPaidFromTheBagElseAtTheRecordsGoldPrice) {
    struct Case {
        const char* what;
        uint32_t id, index, clientGold;
        std::vector<unsigned> ids;  // before the answer 252
        int gold;                   // after, when paid in gold
        uint32_t relation, state, flags;
    };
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
        SignIn();
        const std::vector<Bytes> f = Feed(Gift(c.id, c.index, c.clientGold));
        ASSERT_EQ(c.ids.size() + 1, f.size());
        std::vector<unsigned> ids = c.ids;
        ids.push_back(252);
        EXPECT_EQ(ids, Ids(f));
        if (c.gold >= 0) EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), c.gold), IntIntOf(f[0], 113));
        if (c.gold < 0) EXPECT_EQ(4u, Parse<NetPacket_WalletSlotNumber>(f[0], 64).stackCount) << "the first stack of 5";
        const Change change = ChangeOf(f.back());
        EXPECT_EQ(16u, change.kind);
        EXPECT_EQ(c.id, change.id);
        EXPECT_EQ(c.state, change.state);
        EXPECT_EQ(c.flags, change.flags);
        EXPECT_EQ(c.relation, change.relation);
        EXPECT_EQ(0u, change.show);
        const FamousPage page = Page();
        const FamousMember* kept = page.Recruited(c.id);
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(c.relation, kept->relation);
        EXPECT_EQ(c.state, kept->state);
    }
}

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
    for (const Bytes& frame : Feed(IntRequest(41, 0))) {
        if (IdOf(frame) != 41) continue;
        const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(frame, 41);
        if (Str(s.name) == "Skill")
            listed = Str(s.xml).find(std::to_string(kAssistSkill)) != std::string::npos;
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ((std::vector<unsigned>{113, 252}), Ids(Feed(Gift(kZhuGe, 2))));
}

TEST_F(DevFamousTest, ARelationRisesSeveralStatesAtOnceAndStopsAtTheTop) {
    // State 3 with any relation still takes gifts; 李白's top is 200.
    SetFamousPage("<Famous><2>" + Member(kLiBai, 3, 190, "m_nGetGoodsFlg=\"6\"") + "</2></Famous>");
    std::vector<Bytes> f = Feed(Gift(kLiBai, 2));
    ASSERT_EQ((std::vector<unsigned>{113, 252}), Ids(f));
    Change change = ChangeOf(f[1]);
    EXPECT_EQ(4u, change.state);
    EXPECT_EQ(220u, change.relation);
    EXPECT_EQ(6u, change.flags) << "李白 has no fourth entry";
    EXPECT_EQ("你已经拥有最大关系值", Refusal(Feed(Gift(kLiBai, 2)), 251));

    // From state 0, one large gift passes every threshold it reaches.
    SetFamousPage("<Famous><1>" + Member(kZhuGe, 0, 0) + "</1></Famous>");
    f = Feed(Gift(kZhuGe, 2));
    change = ChangeOf(f.back());
    EXPECT_EQ(2u, change.state) << "0 and 20 passed, 60 not";
    EXPECT_EQ(3u, change.flags);
}

TEST_F(DevFamousTest, GiftsTheServerCannotGrantAreRefusedAndCostNothing) {
    struct Case {
        const char* what;
        std::string page;  // empty: the sample's
        int gold;          // the hero's
        uint32_t id, index;
        const char* text;
    };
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
        world.hero.currency1 = static_cast<uint32_t>(c.gold);
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == "Famous" && !c.page.empty()) s.xml = c.page;
        SignIn();
        const std::string before = Page().Xml();
        EXPECT_EQ(c.text, Refusal(Feed(Gift(c.id, c.index)), 251));
        EXPECT_EQ(before, Page().Xml());
        world = sample;
    }
}

// Tables of the test's own beside a copy of the sample world: 诸葛亮's only
// gift is an item without a gold price.
TEST_F(DevFamousTest, AnItemGiftWithoutAPriceNeedsTheItem) {
    const fs::path root = MakeTempDir("devfamous_tables");
    ASSERT_FALSE(root.empty());
    const std::string person =
        "<item ID=\"3\" Guid=\"41000003-0000-0000-0000-000000000003\" Name=\"诸葛亮\" nChaoDai=\"1\" "
        "nStateValue1=\"20\">";
    WriteAll(root / "db" / "famousattribute.xml",
             "<Table>" + person + "<itemGUID GuidItem=\"1A000008-0000-0000-0000-000000000008\" Relation=\"5\"/></item></Table>");
    fs::create_directories(root / "world");
    world.dir = (root / "world").string() + "/";
    std::string error;
    ASSERT_TRUE(devserver::LoadWorldFamous(world, &world.famous, &error)) << error;
    SignIn();
    EXPECT_EQ("你背包的物品不足", Refusal(Feed(Gift(kZhuGe, 0)), 251));

    // A gift of an item the world does not know, or a dynasty past 6, is no table.
    devserver::WorldFamous tables;
    for (const std::string& bad :
         {person + "<itemGUID GuidItem=\"1AFFFFFF-0000-0000-0000-000000000001\"/></item>",
          std::string("<item ID=\"3\" nChaoDai=\"7\"/>"), person + "</item>" + person + "</item>"}) {
        SCOPED_TRACE(bad);
        WriteAll(root / "db" / "famousattribute.xml", "<Table>" + bad + "</Table>");
        EXPECT_FALSE(devserver::LoadWorldFamous(world, &tables, &error));
    }
    fs::remove_all(root);
}

TEST_F(DevFamousTest, BoughtVisitsCostMoreEveryPurchaseUpToTheVipLimit) {
    // VIP 2 may buy 10 visits a day, five a purchase; the prices are 10, 20, 50.
    std::vector<Bytes> f = Feed(Visit(24));
    ASSERT_EQ((std::vector<unsigned>{113, 257}), Ids(f));
    EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), kDemoGold - 10), IntIntOf(f[0], 113));
    EXPECT_EQ(std::make_pair(25, 5), IntIntOf(f[1], 257));
    f = Feed(Visit(24));
    ASSERT_EQ((std::vector<unsigned>{113, 257}), Ids(f));
    EXPECT_EQ(std::make_pair(static_cast<int>(kGoldKind), kDemoGold - 30), IntIntOf(f[0], 113));
    EXPECT_EQ(std::make_pair(25, 10), IntIntOf(f[1], 257));
    EXPECT_EQ("已经到达最大购买次数,请升级VIP进行增加次数", Refusal(Feed(Visit(24)), 255));
    EXPECT_EQ(10u, Page().bought);

    world.hero.currency1 = 5;
    SignIn();
    EXPECT_EQ("元宝不足", Refusal(Feed(Visit(24)), 255));
    EXPECT_EQ(0u, Page().bought);
}

TEST_F(DevFamousTest, VisitsThemselvesAreNotOpenYet) {
    for (uint32_t kind : {19u, 20u, 22u, 7u}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ("寻访尚未开放", Refusal(Feed(Visit(kind, kLiBai)), 255));
    }
}

TEST_F(DevFamousTest, VisitTimesTellEachVisitingPersonThenTheCountdown) {
    // Nobody visits in the sample: the countdown alone.
    std::vector<Bytes> f = Feed(NullRequest(256));
    ASSERT_EQ((std::vector<unsigned>{257}), Ids(f));
    const std::pair<int, int> countdown = IntIntOf(f[0], 257);
    EXPECT_EQ(26, countdown.first);
    EXPECT_GE(countdown.second, 1);
    EXPECT_LE(countdown.second, 86400);

    // A visit started in the future has all its time left (李白: 3600 s); one
    // started long ago has none.
    SetFamousPage("<Famous><2>" + Member(kLiBai, 2, 30, "bVisit=\"True\" VisitStartTime=\"99999999999\"") +
                  Member(kDuFu, 2, 25, "bVisit=\"True\" VisitStartTime=\"0\"") + "</2><1>" +
                  Member(kZhuGe, 1, 5) + "</1></Famous>");
    f = Feed(NullRequest(256));
    ASSERT_EQ((std::vector<unsigned>{256, 256, 257}), Ids(f));
    EXPECT_EQ(std::make_pair(static_cast<int>(kLiBai), 3600), IntIntOf(f[0], 256));
    EXPECT_EQ(std::make_pair(static_cast<int>(kDuFu), 0), IntIntOf(f[1], 256));
}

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

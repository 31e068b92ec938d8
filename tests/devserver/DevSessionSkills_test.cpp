// The price of learning (299) and raising (300) on the demo hero: copper,
// gold and upgrade items from the bag taken before the answer, refusals with
// the client's own texts and nothing taken; and the sample world's skills:
// the demo page's keys and slots, the profession's skill lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "devserver/DevSession.h"
#include "devserver/DevSkills.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionskills_test {

using namespace Tessarine;
using namespace devloop_support;

// The sample world's records (assets/db/skillattribute.xml, itemattribute.xml).
constexpr uint32_t kSlash = 1;  // the normal attack, key 0
constexpr uint32_t kBlaze1 = 2;  // 烈焰斩, key 1
constexpr uint32_t kBlaze2 = 3;  // its level 2: level 15, 2000 copper
constexpr uint32_t kBlaze3 = 18;  // its level 3: level 25
constexpr uint32_t kShout1 = 4;  // 战吼, on no key
constexpr uint32_t kShout2 = 19;  // level 15, 2500 copper, two 护符碎片
constexpr uint32_t kGuard = 5;  // 铁壁, passive slot 0
constexpr uint32_t kBookPassive = 17;  // 金钟罩: level 12, 800 copper, its book
constexpr uint32_t kRage = 16;  // 霸王怒, the XP family
constexpr uint32_t kPoem = 11;  // 青莲剑歌, assist
constexpr uint32_t kGust = 22;  // 茅屋秋风, assist
constexpr uint32_t kEightArray = 23;  // 八阵图, assist (诸葛亮 teaches it)
constexpr uint32_t kWhirl = 21;  // 旋风斩: level 18, 1500 copper, not learned
constexpr uint32_t kBook = 43;  // 金钟罩's book, bag slot 28
const uint32_t kNone = devserver::DevSkillBook::c_NoSkill;

// One answer frame as a line: "299 17", "113 0 11200", "63 1/28 empty", "9 <text>".
std::string Said(const Bytes& frame) {
    const unsigned id = IdOf(frame);
    switch (id) {
        case 299: return "299 " + std::to_string(Parse<NetPacket_Int>(frame, 299).n1);
        case 113: {
            const NetPacket_IntInt p = Parse<NetPacket_IntInt>(frame, 113);
            return "113 " + std::to_string(p.n1) + " " + std::to_string(p.n2);
        }
        case 63: {
            const NetPacket_WalletSlotChanged p = Parse<NetPacket_WalletSlotChanged>(frame, 63);
            std::string s = "63 " + std::to_string(p.walletNumber) + "/" + std::to_string(p.slot);
            if (!p.hasGoods) return s + " empty";
            return s + " " + std::to_string(p.goods.itemId) + "x" + std::to_string(p.goods.count);
        }
        case 9: {
            const NetPacket_IntString p = Parse<NetPacket_IntString>(frame, 9);
            return "9 " + std::to_string(static_cast<uint32_t>(p.n1) & 0x7FFFFFFFu) + " " + Str(p.str1);
        }
        default: return "id " + std::to_string(id);
    }
}

devserver::WorldSkill& SkillOf(devserver::DevWorld& world, uint32_t id) {
    for (devserver::WorldSkill& s : world.skills)
        if (s.id == id) return s;
    ADD_FAILURE() << "no skill " << id;
    static devserver::WorldSkill none;
    return none;
}

class DevSkillPrices : public SampleSessionTest {
protected:
    std::vector<std::string> Ask(const Bytes& request) {
        std::vector<std::string> said;
        for (const Bytes& f : Feed(request)) said.push_back(Said(f));
        return said;
    }
    // The "Skill" page as the session now serves it.
    std::string Page() {
        std::string page;
        std::vector<Bytes> frames = WithoutCombat(Feed(IntRequest(41, 0)));
        for (int guard = 0; guard < 64 && !frames.empty(); ++guard) {
            for (const Bytes& f : frames) {
                const NetPacket_SynchSubject p = Parse<NetPacket_SynchSubject>(f, 41);
                if (Str(p.name) == "Skill") page = Str(p.xml);
            }
            const NetPacket_SynchSubject last = Parse<NetPacket_SynchSubject>(frames.back(), 41);
            if (last.sequenceA < 0) break;
            frames = WithoutCombat(Feed(IntRequest(41, (last.sequenceB + 1) | (last.sequenceA << 16))));
        }
        return page;
    }
};

TEST_F(DevSkillPrices, GrantedRequestsPayBeforeTheAnswerAndRefusalsTakeNothing) {
    const char* const level = "你的等级与该技能要求不符";
    const char* const raiseLevel = "你的等级未达到升级技能的要求";
    struct Case {
        const char* what;
        std::function<void(devserver::DevWorld&)> change;
        Bytes ask;
        std::vector<std::string> answers;
        // A second request on the same connection: a refusal took nothing.
        Bytes then = {};
        std::vector<std::string> thenAnswers = {};
    };
    const Case cases[] = {
        {"learning with the book in the bag", nullptr, IntRequest(299, kBookPassive),
         {"113 0 11200", "63 1/28 empty", "299 17"}},
        {"learning for copper only", nullptr, IntRequest(299, kWhirl), {"113 0 10500", "299 21"}},
        {"raising takes two items from their first slots", nullptr, IntRequest(300, kShout2),
         {"113 0 9500", "63 1/6 empty", "63 1/7 empty", "299 19"}},
        {"copper and gold both paid",
         [](devserver::DevWorld& w) { SkillOf(w, kWhirl).costVitality = 100; }, IntRequest(299, kWhirl),
         {"113 0 10500", "113 1 200", "299 21"}},
        {"an item without a count still takes one",
         [](devserver::DevWorld& w) { SkillOf(w, kBookPassive).itemNum = 0; }, IntRequest(299, kBookPassive),
         {"113 0 11200", "63 1/28 empty", "299 17"}},
        {"learning above the hero's level", [](devserver::DevWorld& w) { w.hero.level = 17; },
         IntRequest(299, kWhirl), {"9 299 " + std::string(level)}},
        {"raising to a level out of reach", [](devserver::DevWorld& w) { w.hero.level = 14; },
         IntRequest(300, kBlaze2), {"9 300 " + std::string(raiseLevel)}},
        {"another profession", [](devserver::DevWorld& w) { w.hero.profession = 2; }, IntRequest(299, kWhirl),
         {"9 299 你的职业与该技能要求不符"}},
        {"copper short", [](devserver::DevWorld& w) { w.hero.currency0 = 2499; }, IntRequest(300, kShout2),
         {"9 300 铜币不足"}, IntRequest(299, kBookPassive), {"113 0 1699", "63 1/28 empty", "299 17"}},
        {"gold short",
         [](devserver::DevWorld& w) {
             SkillOf(w, kShout2).costVitality = 301;
             SkillOf(w, kWhirl).costVitality = 300;
         },
         IntRequest(300, kShout2), {"9 300 元宝不足"}, IntRequest(299, kWhirl), {"113 0 10500", "113 1 0", "299 21"}},
        {"no book in the bag",
         [](devserver::DevWorld& w) {
             std::vector<devserver::WorldGoods>& bag = w.hero.units[0].wallets[1];
             bag.erase(std::remove_if(bag.begin(), bag.end(),
                                      [](const devserver::WorldGoods& g) { return g.itemId == kBook; }),
                       bag.end());
         },
         IntRequest(299, kBookPassive), {"9 299 你的物品不足"}},
        {"fewer items than the count (16 held)", [](devserver::DevWorld& w) { SkillOf(w, kShout2).itemNum = 17; },
         IntRequest(300, kShout2), {"9 300 你的物品不足"}, IntRequest(299, kBookPassive),
         {"113 0 11200", "63 1/28 empty", "299 17"}},
        {"an item no record names",
         [](devserver::DevWorld& w) { SkillOf(w, kBookPassive).upItem = _String2Guid("1A0000FF-0000-0000-0000-0000000000FF"); },
         IntRequest(299, kBookPassive), {"9 299 你的物品不足"}},
        // The client never asks these: a note only.
        {"a learned skill", nullptr, IntRequest(299, kBlaze1), {}},
        {"a level whose level below is not learned", nullptr, IntRequest(300, kBlaze3), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.reset();
        world = devserver::DevWorld();
        accounts.clear();
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        if (c.change) c.change(world);
        SignIn();
        const std::string before = Page();
        EXPECT_EQ(c.answers, Ask(c.ask));
        const bool refused = c.answers.empty() || c.answers[0][0] == '9';
        if (refused) {
            ASSERT_FALSE(notes.empty());
            EXPECT_NE(std::string::npos, notes[0].find("refused")) << notes[0];
            EXPECT_EQ(before, Page());
        } else {
            EXPECT_TRUE(notes.empty()) << notes[0];
        }
        if (!c.then.empty()) {
            EXPECT_EQ(c.thenAnswers, Ask(c.then));
        }
    }
}

TEST_F(DevSkillPrices, RaisingKeepsTheKeyAndTheLineStopsAtTheHerosLevel) {
    EXPECT_EQ((std::vector<std::string>{"113 0 10000", "299 3"}), Ask(IntRequest(300, kBlaze2)));
    EXPECT_EQ((std::vector<std::string>{"113 0 7500", "63 1/6 empty", "63 1/7 empty", "299 19"}),
              Ask(IntRequest(300, kShout2)));
    // The raised 烈焰斩 stays on key 1, 战吼 on no key; both in their places.
    EXPECT_EQ("<Skill Active=\"1;14;15;3;19\" Passive=\"5;11;22;16\" c0=\"1\" c1=\"3\" p0=\"5\"/>", Page());
    // Each line's last level is above level 20.
    EXPECT_EQ(std::vector<std::string>{"9 300 你的等级未达到升级技能的要求"}, Ask(IntRequest(300, kBlaze3)));
    EXPECT_EQ(std::vector<std::string>{"9 300 你的等级未达到升级技能的要求"}, Ask(IntRequest(300, 20)));
    // A learned passive goes into a slot; the XP skill is set on request.
    EXPECT_EQ((std::vector<std::string>{"113 0 6700", "63 1/28 empty", "299 17"}), Ask(IntRequest(299, kBookPassive)));
    EXPECT_EQ(1u, Feed(IntInt(302, kBookPassive, 1)).size());
    EXPECT_EQ(1u, Feed(IntRequest(303, kRage)).size());
    EXPECT_EQ("<Skill Active=\"1;14;15;3;19\" Passive=\"5;11;22;16;17\" c0=\"1\" c1=\"3\" p0=\"5\" p1=\"17\" "
              "XP=\"16\"/>",
              Page());
}

// ---- the sample world as it is read ----

class DevSkillSampleWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    }
    devserver::DevWorld world;
};

TEST_F(DevSkillSampleWorld, TheDemoPageGivesItsKeysAndSlots) {
    const devserver::WorldSubject* page = world.FindSubject("Skill");
    ASSERT_NE(nullptr, page);
    devserver::DevSkillBook book;
    book.Load(world, page->xml, world.hero.profession, world.hero.level);
    EXPECT_EQ(1u, world.hero.profession);
    EXPECT_EQ(20u, world.hero.level);
    // Keys: the normal attack, 烈焰斩; 战吼 on none.
    const uint32_t keys[] = {kSlash, kBlaze1, kNone, kNone, kNone};
    for (unsigned k = 0; k < devserver::DevSkillBook::c_Keys; ++k) EXPECT_EQ(keys[k], book.Key(k)) << "key " << k;
    const uint32_t passives[] = {kGuard, kNone, kNone, kNone, kNone};
    for (unsigned s = 0; s < devserver::DevSkillBook::c_PassiveSlots; ++s)
        EXPECT_EQ(passives[s], book.Passive(s)) << "passive slot " << s;
    EXPECT_EQ(kNone, book.Assist(0));
    EXPECT_EQ(kNone, book.Assist(1));
    EXPECT_EQ(kNone, book.XP());
    for (uint32_t id : {kSlash, 14u, 15u, kBlaze1, kShout1, kGuard, kPoem, kGust, kRage})
        EXPECT_TRUE(book.IsLearned(id)) << id;
    for (uint32_t id : {kBookPassive, kWhirl, kBlaze2})
        EXPECT_FALSE(book.IsLearned(id)) << id;
    // Nothing of the page was dropped.
    EXPECT_EQ("<Skill Active=\"1;14;15;2;4\" Passive=\"5;11;22;16\" c0=\"1\" c1=\"2\" p0=\"5\"/>", book.PageXml());

    // The book is in the bag and is what 金钟罩 asks for.
    const devserver::WorldSkill* guard = world.FindSkill(kBookPassive);
    ASSERT_NE(nullptr, guard);
    EXPECT_EQ(kBook, world.itemIds.at("1A00002B-0000-0000-0000-00000000002B"));
    EXPECT_EQ("1A00002B-0000-0000-0000-00000000002B", Str(_Guid2StringA(guard->upItem)));
    EXPECT_EQ(1u, guard->itemNum);
    bool inBag = false;
    for (const devserver::WorldGoods& g : world.hero.units.at(0).wallets[1]) inBag = inBag || g.itemId == kBook;
    EXPECT_TRUE(inBag);
}

// Every family the profession lists is a first level of that kind the
// profession may learn; the families on the demo page are among them.
TEST_F(DevSkillSampleWorld, TheProfessionListsFirstLevelsOfTheirKind) {
    const std::string text = ReadAll(RepoPath("assets/db/heroattribute.xml"));
    kdx_singlebyte::XmlParse doc;
    ASSERT_TRUE(doc.Parse(text.data(), static_cast<unsigned long>(text.size())));
    const kdx_singlebyte::XmlNode* profession = nullptr;
    for (const auto& child : doc.m_Nodes)
        if (child && Str(child->FindAttribValue("Profession")) == "1") profession = child.get();
    ASSERT_NE(nullptr, profession);
    const struct {
        const char* list;
        uint32_t classify;
        std::vector<uint32_t> families;
    } lists[] = {
        {"LearnActive", 0, {kBlaze1, kShout1, kWhirl}},
        {"LearnPassive", 1, {kGuard, kBookPassive}},
        {"LearnXP", 5, {kRage}},
        {"LearnFamous", 6, {kPoem, kGust, kEightArray}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list);
        std::vector<uint32_t> ids;
        std::string all = Str(profession->FindAttribValue(l.list));
        for (size_t at = 0; at < all.size();) {
            const size_t end = std::min(all.find(';', at), all.size());
            const std::string guid = all.substr(at, end - at);
            at = end + 1;
            if (guid.empty()) continue;
            const devserver::WorldSkill* found = nullptr;
            for (const devserver::WorldSkill& s : world.skills)
                if (s.guid == _String2Guid(guid.c_str())) found = &s;
            ASSERT_NE(nullptr, found) << guid;
            EXPECT_EQ(l.classify, found->classify) << guid;
            EXPECT_EQ(1u, found->level) << guid;
            EXPECT_TRUE(found->lv1 == found->guid) << guid;
            // Assist skills come from famous persons, not the profession.
            if (l.classify != 6) {
                EXPECT_NE(0u, found->requireProf & 2u) << guid;
            }
            ids.push_back(found->id);
        }
        EXPECT_EQ(l.families, ids);
    }
}

// A hero made of another profession than the world's hero starts with its
// own profession's skills (its record's normal attack on key 0), which the
// level allows; the world hero's page would leave it unable to attack.
TEST_F(DevSkillSampleWorld, AHeroMadeOfAnotherProfessionStartsWithItsOwnSkills) {
    const struct {
        uint32_t profession;
        uint32_t level;
        const char* page;
    } cases[] = {
        {2, 20, "<Skill Active=\"6;7\" Passive=\"\" c0=\"6\" c1=\"7\"/>"},  // 剑气, 疾风刺
        {2, 1, "<Skill Active=\"6\" Passive=\"\" c0=\"6\"/>"},                  // 疾风刺 waits for level 5
        {3, 20, "<Skill Active=\"8;9\" Passive=\"\" c0=\"8\" c1=\"9\"/>"},  // 火球术, 回春术
        {9, 20, ""},                                                             // no such profession
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.page, world.StartSkillPage(c.profession, c.level)) << c.profession << " at " << c.level;

    // Served to a new account whose hero is made of profession 2.
    std::vector<devserver::WorldAccount> accounts;
    devserver::DevSession session(world, accounts);
    std::vector<std::string> notes;
    devloop_support::Feed(session, Handshake(), notes);
    NetPacket_5String login(34);
    login.str1 = "rookie-token";
    login.str2 = "rookie#127.0.0.1";
    login.str3 = "ios";
    login.str4 = "device";
    login.str5 = "";
    ASSERT_EQ((std::vector<unsigned>{9, 363}), Ids(devloop_support::Feed(session, FrameOf(login), notes)));
    NetPacket_NewHero made(39);
    made.roleName = "小红";
    made.profession = 2;
    const std::vector<unsigned> loaded = Ids(devloop_support::Feed(session, FrameOf(made), notes));
    ASSERT_TRUE(std::find(loaded.begin(), loaded.end(), 40u) != loaded.end()) << notes.size();
    std::string served;
    std::vector<Bytes> frames = devloop_support::Feed(session, IntRequest(41, 0), notes);
    for (int guard = 0; guard < 64; ++guard) {
        const NetPacket_SynchSubject* last = nullptr;
        NetPacket_SynchSubject page(41);
        for (const Bytes& f : frames) {
            if (IdOf(f) != 41) continue;
            page = Parse<NetPacket_SynchSubject>(f, 41);
            last = &page;
            if (Str(page.name) == "Skill") served = Str(page.xml);
        }
        if (!last || last->sequenceA < 0) break;
        frames = devloop_support::Feed(session, IntRequest(41, (last->sequenceB + 1) | (last->sequenceA << 16)), notes);
    }
    // At the level its record gives it.
    EXPECT_EQ(world.StartSkillPage(2, 1), served);
}

}  // namespace devsessionskills_test

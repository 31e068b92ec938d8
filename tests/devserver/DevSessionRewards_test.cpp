// The devserver's rewards on the demo hero (level 20, VIP 2, 12000 copper,
// 300 gold, two free bag slots): the reward pages and the progress map sent
// when the main scene stands (329 {0, 6} -> 341), achievement awards (342),
// level gifts (237), the two lottery wheels (352/351, 346/344) with their
// records, the points exchange (350), the activity table's files, and what a
// new login of the hero finds again through the server's ledger.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "base/XmlParse.h"
#include "devserver/DevRewards.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/StorePackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionrewards_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::RewardItems;
using devserver::WorldRewards;

// Items of the sample's item table: 回春丹 and 精铁 stack (the bag holds
// 回春丹, no 精铁), 布甲 does not.
const uint32_t kPotion = 2;
const uint32_t kIron = 8;
const uint32_t kArmour = 7;
// The only prize of the luxury wheel in `Tables()` and the goods of exchange row 2, so a luxury
// draw has one possible outcome and tests can name the item won.
const uint32_t kRuby = 4;
// This and kDemoGold must equal what the sample's hero owns at login. The tests compare whole
// balances from 113, not differences, so 12000 less a 5000 draw is expected as 7000.
const uint32_t kDemoCopper = 12000;
const uint32_t kDemoGold = 300;
// Seven days in seconds: 7 * 24 * 3600.
const int kLuxurySeconds = 604800;  // the demo's "ShootSun" page
// The byte check of the 342 answer writes this value as one byte followed by three zeros, so it
// has to stay below 256.
const int kDrawType = WorldRewards::c_DrawAchievementType;

// Each prize is {item, count, bound}, and the bounds rise within a cell: with 500 and 1000, a roll
// of 0 to 499 wins the first prize and 500 to 999 the second. The weight is the cell's share among
// the cells of its wheel.
devserver::WheelRow Cell(uint32_t id, uint32_t weight, std::vector<devserver::PrizeEntry> prizes) {
    devserver::WheelRow row;
    row.id = id;
    row.weight = weight;
    row.prizes = std::move(prizes);
    return row;
}

// Small tables whose every value the tests can see.
WorldRewards Tables() {
    WorldRewards t;
    devserver::AchievementRecord draws;
    draws.id = 1;
    draws.type = kDrawType;
    // A step's position is both the award index the client asks for and its bit in the gift flags:
    // step 0 sets flag 1.
    draws.steps.resize(2);
    draws.steps[0].num = 10;
    draws.steps[0].gold = 20;
    draws.steps[0].copper = 100;
    draws.steps[0].items = {{kIron, 2}};
    draws.steps[1].num = 50;
    draws.steps[1].items = {{kArmour, 3}};  // three slots: more than the bag has
    t.achievements.push_back(draws);
    devserver::AchievementRecord wolves;
    wolves.id = 2;
    // No goods or money on this step. It exists to be unreached: the page set in SetUp stands at 5
    // of 20.
    wolves.type = 39;
    wolves.steps.resize(1);
    wolves.steps[0].num = 20;
    t.achievements.push_back(wolves);
    // Three gifts at index 0, 1 and 2 giving 1, 2 and 3 of the iron item. A hero of level 20 can
    // take the first two, and the third is there for the level refusal.
    for (uint32_t level : {10u, 20u, 30u}) {
        devserver::LevelGift g;
        g.level = level;
        g.item = kIron;
        g.gives = {{kIron, level / 10}, {kPotion, 1}};
        t.levelGifts.push_back(g);
    }
    // The sign picks the currency: a negative price is copper, a positive one gold. Entry 0 is the
    // price of one draw, entry 1 of ten. The hero can pay two single normal draws (10000 of 12000)
    // but not the ten-draw at 45000.
    t.normalCost = {-5000, -45000};
    t.luxuryCost = {280, 2520};
    // Draws a day by VIP level, so the hero of VIP 2 gets the entry 3. Tests that set a single
    // entry of 100 rely on that entry serving VIP 2 as well.
    t.vipDraws = {1, 2, 3};
    t.normalWheel = {Cell(1, 50, {{kPotion, 1, 500}, {kPotion, 5, 1000}}), Cell(2, 50, {{kIron, 1, 1000}})};
    // One cell with one prize: whatever the generator rolls, the win is one ruby.
    t.luxuryWheel = {Cell(1, 1, {{kRuby, 1, 10}})};
    devserver::RedeemRow ruby;
    ruby.id = 2;
    ruby.points = 100;
    ruby.item = kRuby;
    devserver::RedeemRow sword;
    sword.id = 1;
    sword.points = 200;
    sword.item = 1;
    devserver::RedeemRow lost;
    lost.id = 3;
    lost.points = 1;
    lost.item = 0;  // its item is not in the item table
    // Against the demo's 150 points, row 2 (100) can be afforded and row 1 (200) cannot. Row 3
    // costs a single point, so only its item of 0 can be the reason to refuse it.
    t.redeem = {sword, ruby, lost};
    return t;
}

// Runs a logged-in session of the demo hero on a clock and small tables the test controls. The
// ledger belongs to the fixture and not to the session, so calling Connect again plays a new login
// that finds the earlier rewards, while SetPage starts over from a changed page.
class DevRewardsTest : public SampleSessionTest {
protected:
    // The order matters: LoadSample fills the world, the Achievement page is then rewritten in it,
    // and only after that does Connect log in. A page changed after the login would not be the
    // state the session started from.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        tables = Tables();
        // Draws counted at 12 (the first step reached), wolves at 5 of 20.
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == "Achievement")
                s.xml = "<Achievement AchievementProgressCount=\"2\" APC_0_APID=\"" + std::to_string(kDrawType) +
                        "\" APC_0_APData_nParameter=\"12\" APC_1_APID=\"39\" APC_1_APData_nParameter=\"5\"/>";
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // A new connection of the demo hero on the clock, with the test's ledger
    // and tables.
    void Connect() {
        // Replacing the session drops all it held itself. What the next login finds again has to
        // come from the ledger or the world.
        session.reset(new devserver::DevSession(world, accounts));
        // The lambda reads nowMs at every call, so a test moves time by adding to the field, with
        // no new connection.
        session->SetClock([this] { return nowMs; });
        // Set before the login frames are fed, since the login is where the hero's earlier rewards
        // are looked up.
        session->SetRewardLedger(&ledger);
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
        // Set after the login, which has therefore worked with the sample's own tables. That is
        // why the progress map holds the level's type although `Tables()` has no record of it.
        session->SetRewardTables(tables);
    }
    void SetPage(const std::string& name, const std::string& xml) {
        for (devserver::WorldSubject& s : world.subjects)
            if (s.name == name) s.xml = xml;
        // With the old ledger the hero's recorded state would hide the new page, so it is emptied
        // before the new login reads the page.
        ledger = devserver::RewardLedger();
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // The reward subjects' pages as the session now serves them.
    std::map<std::string, std::string> Pages() {
        // The world is narrowed to the four reward subjects for one request and then put back. The
        // loop copies each subject, so clearing ack touches the copies alone, and the full list is
        // restored before the return.
        std::vector<devserver::WorldSubject> kept;
        for (devserver::WorldSubject s : world.subjects)
            if (s.name == "Achievement" || s.name == "Activity" || s.name == "LotteryDraw" || s.name == "ShootSun") {
                s.ack = false;
                kept.push_back(s);
            }
        const std::vector<devserver::WorldSubject> all = world.subjects;
        world.subjects = kept;
        std::map<std::string, std::string> pages;
        for (const Bytes& f : WithoutCombat(Feed(IntRequest(41, 0)))) {
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            // Keyed by subject name. A frame with a negative sequenceB is not taken as a page.
            if (s.sequenceB >= 0) pages[Str(s.name)] = Str(s.xml);
        }
        world.subjects = all;
        return pages;
    }
    // A refusal is a lone frame 9 whose n1 is the refused request's id with the top bit set: for
    // 351 (0x15F) that is 0x8000015F, negative as an int. If anything else was sent along, the
    // result is "(not refused)", so tests that compare the text also prove that nothing was paid.
    std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
        if (frames.size() != 1 || IdOf(frames[0]) != 9) return "(not refused)";
        const NetPacket_IntString r = Parse<NetPacket_IntString>(frames[0], 9);
        EXPECT_EQ(static_cast<int>(0x80000000u | id), r.n1);
        return Str(r.str1);
    }
    // Gives the first frame of that id. The pointer leads into the caller's vector, so the vector
    // has to be a named one that outlives its use.
    static const Bytes* Find(const std::vector<Bytes>& frames, unsigned short id) {
        for (const Bytes& f : frames)
            if (IdOf(f) == id) return &f;
        return nullptr;
    }
    // The values of the hero sent with 113 (kind -> last value).
    static std::map<int, int> Values(const std::vector<Bytes>& frames) {
        // Kinds met in these tests are 0 for copper, 1 for gold and 32 for the mask of level gifts
        // taken. An empty map means that no such value changed, which is how a free draw is
        // recognised.
        std::map<int, int> values;
        for (const Bytes& f : frames)
            if (IdOf(f) == 113) {
                // Keyed by kind: the high bits only ask the client to notify.
                const NetPacket_IntInt v = Parse<NetPacket_IntInt>(f, 113);
                values[v.n1 & 0xFFFF] = v.n2;
            }
        return values;
    }
    // The place is checked here as well: 1 for the luxury wheel, 2 for achievement awards, 4 for
    // the normal wheel and 5 for level gifts.
    static RewardItems Shown(const Bytes& frame, int where) {
        const NetPacket_AwardItemsShowTip show = Parse<NetPacket_AwardItemsShowTip>(frame, 79);
        EXPECT_EQ(where, show.showWhere);
        RewardItems items;
        for (const AwardItemNetDefine& i : show.items) items.emplace_back(i.itemId, i.count);
        return items;
    }
    // Items the bag gained (63 new slots and 64 stack changes), by item id.
    std::map<uint32_t, uint32_t> BagItems(const std::vector<Bytes>& frames) {
        std::map<uint32_t, uint32_t> items;
        for (const Bytes& f : frames)
            if (IdOf(f) == 63) {
                // Only 63 frames are summed, so goods that join a stack the bag already holds,
                // announced with 64, do not appear in the map. The low seven bits of walletNumber
                // pick the bag, number 1.
                const NetPacket_WalletSlotChanged c = Parse<NetPacket_WalletSlotChanged>(f, 63);
                if ((c.walletNumber & 0x7F) == 1) items[c.goods.itemId] += c.goods.count;
            }
        return items;
    }
    // The client's question has the same layout as the answer. The result of -1 is just filled in;
    // in answers 0 means paid, 1 no such type, 2 already taken, 3 not reached and -1 no such step.
    Bytes Gift(int type, int index) {
        NetPacket_AchievementAwardGift ask(342);
        ask.achievementType = type;
        ask.awardIndex = index;
        ask.result = -1;
        return FrameOf(ask);
    }
    NetPacket_AchievementAwardGift GiftAnswer(const std::vector<Bytes>& frames) {
        const Bytes* f = Find(frames, 342);
        EXPECT_TRUE(f != nullptr);
        // Without an answer the test is already marked failed by the line above, and an empty
        // packet lets it run on instead of reading through a null pointer.
        return f ? Parse<NetPacket_AchievementAwardGift>(*f, 342) : NetPacket_AchievementAwardGift(0);
    }
    std::map<int, AchievementProgressNetDefine> Progress() {
        const std::vector<Bytes> frames = Feed(IntInt(329, 0, 6));
        const Bytes* f = Find(frames, 341);
        EXPECT_TRUE(f != nullptr);
        return f ? Parse<NetPacket_AchievementProgress>(*f, 341).progress
                 : std::map<int, AchievementProgressNetDefine>();
    }
    // The items of normal draws won in order, each draw fed on its own.
    std::vector<uint32_t> WonItems(unsigned short id, int draws) {
        // Gives item ids without their counts. It stops at the first draw that shows no prize, so
        // callers check the size to learn whether all draws went through.
        std::vector<uint32_t> won;
        for (int i = 0; i < draws; ++i) {
            const std::vector<Bytes> frames = Feed(IntRequest(id, 0));
            const Bytes* show = Find(frames, 79);
            EXPECT_TRUE(show != nullptr) << Refusal(frames, id);
            if (!show) break;
            for (const AwardItemNetDefine& item : Parse<NetPacket_AwardItemsShowTip>(*show, 79).items)
                won.push_back(item.itemId);
        }
        return won;
    }

    // A change here reaches the session only through SetRewardTables or a new Connect.
    WorldRewards tables;
    devserver::RewardLedger ledger;
    // In milliseconds, while cool-downs and event times are in seconds; hence the factors of 1000
    // where tests advance it.
    int64_t nowMs = 1000000;
};

// ---- the sample's tables and pages ----

TEST_F(DevRewardsTest, TheSampleTablesAreCoherent) {
    WorldRewards sample;
    std::string error;
    ASSERT_TRUE(devserver::LoadWorldRewards(world, &sample, &error)) << error;
    // The level's type and every type of the demo's page name one record.
    EXPECT_TRUE(sample.FindAchievement(WorldRewards::c_LevelAchievementType) != nullptr);
    devserver::DevWorld sampleWorld;  // the fixture changed the page
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&sampleWorld, &error)) << error;
    devserver::RewardState demo;
    ASSERT_TRUE(demo.ReadAchievementPage(sampleWorld.FindSubject("Achievement")->xml));
    EXPECT_FALSE(demo.achievements.empty());
    for (const auto& a : demo.achievements) {
        const devserver::AchievementRecord* record = sample.FindAchievement(a.first);
        ASSERT_TRUE(record != nullptr) << a.first;
        // Each demo achievement has reached its first step, so a client on the sample can claim an
        // award straight away.
        EXPECT_GE(uint32_t(a.second.value), record->steps.at(0).num) << a.first;  // a step to take
    }
    // Both wheels have their eight cells, each with prizes of the item table.
    for (const auto* wheel : {&sample.normalWheel, &sample.luxuryWheel}) {
        EXPECT_EQ(WorldRewards::c_WheelCells, wheel->size());
        for (const devserver::WheelRow& row : *wheel) {
            // A cell of weight 0 could not be drawn, so the wheel would show a cell nobody can
            // win.
            EXPECT_GT(row.weight, 0u) << row.id;
            EXPECT_FALSE(row.prizes.empty()) << row.id;
            for (const devserver::PrizeEntry& p : row.prizes) EXPECT_EQ(1u, world.items.count(p.item)) << row.id;
        }
    }
    EXPECT_EQ(2u, sample.normalCost.size());
    EXPECT_EQ(2u, sample.luxuryCost.size());
    EXPECT_GE(sample.DrawsPerDay(2), 1u);
    ASSERT_FALSE(sample.levelGifts.empty());
    for (const devserver::LevelGift& g : sample.levelGifts) EXPECT_FALSE(g.gives.empty()) << g.level;
    ASSERT_FALSE(sample.redeem.empty());
    // A redeem row whose item is not in the item table carries item 0; in the sample every row
    // must have found its item.
    for (const devserver::RedeemRow& r : sample.redeem) EXPECT_NE(0u, r.item) << r.id;
}

TEST_F(DevRewardsTest, TheRewardPagesReadAsTheClientsSubjectsDo) {
    const std::map<std::string, std::string> pages = Pages();
    ASSERT_EQ(4u, pages.size());
    for (const auto& page : pages) {
        kdx_singlebyte::XmlParse xml;
        ASSERT_TRUE(xml.Parse(page.second.data(), static_cast<unsigned long>(page.second.size()))) << page.first;
        // The root element has to carry the subject's own name, or the readers refuse the page, as
        // BadPagesAreRefused checks with a ShootSun element given to the lottery reader.
        EXPECT_EQ(page.first, Str(xml.m_NameText.name));
    }
    // The page states remaining seconds, and the readers turn them into times from the given now.
    // Reading and asking at the same 0 returns the page's number unchanged: 604800 in, 604800 out.
    devserver::RewardState state;
    EXPECT_TRUE(state.ReadAchievementPage(pages.at("Achievement")));
    EXPECT_EQ(12, state.achievements.at(kDrawType).value);
    EXPECT_TRUE(state.ReadLotteryPage(pages.at("LotteryDraw"), 0));
    EXPECT_EQ(5u, state.normalFree);
    EXPECT_TRUE(state.ReadShootSunPage(pages.at("ShootSun"), 0));
    EXPECT_EQ(150u, state.points);
    EXPECT_EQ(static_cast<uint32_t>(kLuxurySeconds), state.LuxurySeconds(0));
}

TEST_F(DevRewardsTest, BadPagesAreRefused) {
    devserver::RewardState state;
    // The cases share one state and only the return value is checked, so what a refused read
    // leaves in the state is not tested here.
    const struct {
        const char* what;
        std::function<bool()> read;
    } cases[] = {
        {"another element", [&] { return state.ReadLotteryPage("<ShootSun Free=\"1\"/>", 0); }},
        {"a count above the bound", [&] { return state.ReadAchievementPage("<Achievement AchievementProgressCount=\"99999\"/>"); }},
        {"an entry missing", [&] { return state.ReadAchievementPage("<Achievement AchievementProgressCount=\"1\"/>"); }},
        {"flags that are no number", [&] {
             return state.ReadAchievementPage("<Achievement AchievementProgressCount=\"1\" APC_0_APID=\"3\" "
                                              "APC_0_APData_strParameter=\"x\"/>");
         }},
        {"a negative count", [&] { return state.ReadShootSunPage("<ShootSun Shoots=\"-1\"/>", 0); }},
        {"no XML", [&] { return state.ReadShootSunPage("<ShootSun", 0); }},
    };
    for (const auto& c : cases) EXPECT_FALSE(c.read()) << c.what;
}

// ---- progress and achievement awards ----

TEST_F(DevRewardsTest, TheMainScenesActivityRequestBringsTheProgressMap) {
    const std::map<int, AchievementProgressNetDefine> progress = Progress();
    // Two types from the rewritten page and the level's own.
    ASSERT_EQ(3u, progress.size());
    // The level's type, of the sample tables the login read, follows the hero.
    EXPECT_EQ(20, progress.at(WorldRewards::c_LevelAchievementType).progressValue);
    EXPECT_EQ(kDrawType, progress.at(kDrawType).achievementType);
    EXPECT_EQ(12, progress.at(kDrawType).progressValue);
    EXPECT_EQ(5, progress.at(39).progressValue);
    EXPECT_EQ(0u, progress.at(39).giftFlags);
    // Other kinds of the activity request bring no progress.
    const std::vector<Bytes> entry = Feed(IntInt(329, 1, 1));
    EXPECT_FALSE(std::any_of(entry.begin(), entry.end(), [](const Bytes& f) { return IdOf(f) == 341; }));
}

TEST_F(DevRewardsTest, AnAwardIsCheckedByTypeStepAndProgress) {
    // Index 64 lies past the last bit of the 64-bit flags and must be refused like any missing
    // step. In the last two cases the step exists, so progress is what decides.
    const struct {
        int type, index, result;
    } cases[] = {
        {99, 0, 1},         // no such type
        {kDrawType, 2, -1}, // no such step
        {kDrawType, -1, -1},
        {kDrawType, 64, -1},
        {kDrawType, 1, 3},  // 12 of 50
        {39, 0, 3},         // 5 of 20
    };
    for (const auto& c : cases) {
        const std::vector<Bytes> frames = Feed(Gift(c.type, c.index));
        // One frame means the answer came alone: no money, goods or chest were sent with it.
        ASSERT_EQ(1u, frames.size()) << c.type << "/" << c.index;
        const NetPacket_AchievementAwardGift answer = GiftAnswer(frames);
        EXPECT_EQ(c.result, answer.result) << c.type << "/" << c.index;
        EXPECT_EQ(0u, answer.giftFlags);
    }
}

TEST_F(DevRewardsTest, AReachedStepIsPaidOnceAndItsFlagKept) {
    std::vector<Bytes> frames = Feed(Gift(kDrawType, 0));
    // Copper, gold, the new bag slot, the show of goods and last the answer. The client thus holds
    // the new values before it hears that the award succeeded.
    EXPECT_EQ((std::vector<unsigned>{113, 113, 63, 79, 342}), Ids(frames));
    EXPECT_EQ((std::map<int, int>{{0, int(kDemoCopper + 100)}, {1, int(kDemoGold + 20)}}), Values(frames));
    EXPECT_EQ((std::map<uint32_t, uint32_t>{{kIron, 2}}), BagItems(frames));
    EXPECT_EQ((RewardItems{{kIron, 2}}), Shown(frames[3], 2));
    // The answer's layout: raw type, index, result, then the raw 64-bit flags.
    const Bytes body(frames[4].begin() + 4, frames[4].end());
    EXPECT_EQ((Bytes{kDrawType, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), body);

    // A second claim pays nothing and answers 2, but still carries the flags, so the client can
    // correct its display.
    frames = Feed(Gift(kDrawType, 0));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(2, GiftAnswer(frames).result);
    EXPECT_EQ(1u, GiftAnswer(frames).giftFlags);
    EXPECT_EQ(1u, Progress().at(kDrawType).giftFlags);
}

TEST_F(DevRewardsTest, AStepWhoseGoodsFindNoRoomIsNotPaid) {
    // Progress 60 passes the 50 of step 1, so only room can stop the award: three armours do not
    // stack and need three slots, and the bag has two. The flag stays clear, which leaves the step
    // open for a later claim.
    SetPage("Achievement", "<Achievement AchievementProgressCount=\"1\" APC_0_APID=\"" + std::to_string(kDrawType) +
                               "\" APC_0_APData_nParameter=\"60\"/>");
    EXPECT_EQ("背包已满", Refusal(Feed(Gift(kDrawType, 1)), 342));
    EXPECT_EQ(0u, Progress().at(kDrawType).giftFlags);
}

TEST_F(DevRewardsTest, ATypeTwoRecordsShareNamesNoAchievement) {
    // The copy has another id but the same type. Requests name only the type, so neither record
    // can be chosen and the answer is 1, as for an unknown type.
    tables.achievements.push_back(tables.achievements[0]);
    tables.achievements.back().id = 9;
    session->SetRewardTables(tables);
    EXPECT_EQ(1, GiftAnswer(Feed(Gift(kDrawType, 0))).result);
}

// ---- level gifts ----

TEST_F(DevRewardsTest, ALevelGiftIsMarkedGivenAndShownAsAChest) {
    const std::vector<Bytes> frames = Feed(IntRequest(237, 1));
    // The iron opens a new slot (63), while the potion joins the stack already in the bag (64).
    // The 113 before them carries the mask: index 1 gives 1 << 1 = 2.
    EXPECT_EQ((std::vector<unsigned>{113, 63, 64, 79}), Ids(frames));
    EXPECT_EQ((std::map<int, int>{{32, 2}}), Values(frames));
    EXPECT_EQ((RewardItems{{kIron, 2}, {kPotion, 1}}), Shown(frames.back(), 5));
    // Index 0 adds its bit to the mask.
    EXPECT_EQ((std::map<int, int>{{32, 3}}), Values(Feed(IntRequest(237, 0))));
}

TEST_F(DevRewardsTest, LevelGiftRefusals) {
    // Index 0 is taken first so that the first case meets a gift already given.
    ASSERT_FALSE(Feed(IntRequest(237, 0)).empty());
    const struct {
        int index;
        const char* text;
    } cases[] = {
        {0, "你已经领过这个等级的奖励了"},
        {2, "等级不够"},  // level 30 for a hero of 20
        {3, "未找到礼包数据"},
        {-1, "未找到礼包数据"},
        {40, "未找到礼包数据"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Refusal(Feed(IntRequest(237, c.index)), 237)) << c.index;
}

TEST_F(DevRewardsTest, GiftsPastTheMasksBitsAreNeverGiven) {
    devserver::LevelGift low;
    low.level = 1;
    low.gives = {{kIron, 1}};
    // Index 32 exists in the table but has no bit in the 32-bit mask, so taking it could not be
    // remembered. Index 31 is the last that can: 1 << 31 arrives as a negative int.
    tables.levelGifts.assign(33, low);
    session->SetRewardTables(tables);
    EXPECT_EQ("未找到礼包数据", Refusal(Feed(IntRequest(237, 32)), 237));
    EXPECT_EQ((std::map<int, int>{{32, int(0x80000000u)}}), Values(Feed(IntRequest(237, 31))));
}

TEST_F(DevRewardsTest, ANewLoginFindsTheTakenGiftsAndFlags) {
    ASSERT_FALSE(Feed(IntRequest(237, 0)).empty());
    ASSERT_EQ(0, GiftAnswer(Feed(Gift(kDrawType, 0))).result);
    // The ledger is kept here, unlike in SetPage, so the new session has to find both the mask and
    // the flag in it.
    ASSERT_NO_FATAL_FAILURE(Connect());
    const std::vector<Bytes> frames = Feed(IntInt(329, 0, 6));
    // Then the running activities (329 each) and the battle activities' day (382).
    EXPECT_EQ((std::vector<unsigned>{341, 113, 329, 329, 329, 329, 382}), Ids(frames));
    EXPECT_EQ((std::map<int, int>{{32, 1}}), Values(frames));
    EXPECT_EQ(1u, Parse<NetPacket_AchievementProgress>(frames[0], 341).progress.at(kDrawType).giftFlags);
    EXPECT_EQ("你已经领过这个等级的奖励了", Refusal(Feed(IntRequest(237, 0)), 237));
}

// ---- the normal wheel ----

TEST_F(DevRewardsTest, TheNormalStateComesWithItsRecords) {
    std::vector<Bytes> frames = Feed(NullRequest(352));
    ASSERT_EQ((std::vector<unsigned>{352, 353}), Ids(frames));
    const NetPacket_LotteryDrawInfo info = Parse<NetPacket_LotteryDrawInfo>(frames[0], 352);
    EXPECT_EQ(5u, info.freeDraws);
    EXPECT_EQ(0u, info.coolDown);
    // This field reads 0 before the first draw and 3 after the third of a three-draw day, so it
    // counts the draws made.
    EXPECT_EQ(0u, info.drawsLeft);
    EXPECT_TRUE(Parse<NetPacket_ShootSunRecords>(frames[1], 353).records.empty());

    ASSERT_EQ(1u, WonItems(351, 1).size());
    frames = Feed(NullRequest(352));
    const NetPacket_ShootSunRecords records = Parse<NetPacket_ShootSunRecords>(frames[1], 353);
    ASSERT_EQ(1u, records.records.size());
    EXPECT_EQ("演示英雄", Str(records.records[0].playerName));
}

TEST_F(DevRewardsTest, TheFreeDrawStartsTheCoolDownAndTheNextOneIsPaid) {
    std::vector<Bytes> frames = Feed(IntRequest(351, 0));
    // The day's counts of a draw close it (386, 242).
    EXPECT_EQ((std::vector<unsigned>{63, 79, 351, 354, 340, 386, 242}), Ids(frames)) << Refusal(frames, 351);
    EXPECT_TRUE(Values(frames).empty());  // nothing paid
    NetPacket_IntIntInt answer = Parse<NetPacket_IntIntInt>(frames[2], 351);
    // n1 is the free draws left (5 - 1), n2 the draws made today and n3 the seconds until the next
    // free one.
    EXPECT_EQ(4, answer.n1);
    EXPECT_EQ(1, answer.n2);
    EXPECT_EQ(static_cast<int>(WorldRewards::c_FreeDrawCoolDownSeconds), answer.n3);
    const NetPacket_IntString record = Parse<NetPacket_IntString>(frames[3], 354);
    EXPECT_EQ(static_cast<int>(Shown(frames[1], 4).at(0).first), record.n1);
    EXPECT_EQ("演示英雄", Str(record.str1));
    const NetPacket_AchievementUpdate update = Parse<NetPacket_AchievementUpdate>(frames[4], 340);
    // Each draw moves the draw achievement by one, so the update shows 12 before and 13 after.
    EXPECT_EQ(12, update.oldState.progressValue);
    EXPECT_EQ(13, update.newState.progressValue);
    EXPECT_EQ(kDrawType, update.newState.achievementType);

    // During the cool-down the price is paid in copper.
    nowMs += 1000;
    frames = Feed(IntRequest(351, 0));
    EXPECT_EQ((std::map<int, int>{{0, int(kDemoCopper - 5000)}}), Values(frames));
    answer = Parse<NetPacket_IntIntInt>(*Find(frames, 351), 351);
    // A paid draw leaves the free ones at 4 and does not restart the cool-down: one second has
    // passed and n3 is one less.
    EXPECT_EQ(4, answer.n1);
    EXPECT_EQ(2, answer.n2);
    EXPECT_EQ(static_cast<int>(WorldRewards::c_FreeDrawCoolDownSeconds) - 1, answer.n3);

    // After it, free again.
    nowMs += int64_t(WorldRewards::c_FreeDrawCoolDownSeconds) * 1000;
    frames = Feed(IntRequest(351, 0));
    EXPECT_TRUE(Values(frames).empty());
    EXPECT_EQ(3, Parse<NetPacket_IntIntInt>(*Find(frames, 351), 351).n1);
}

TEST_F(DevRewardsTest, TheVipLevelLimitsTheNormalDrawsADay) {
    // VIP 2: three a day; the ten-draw never fits.
    EXPECT_EQ("次数已用完", Refusal(Feed(IntRequest(351, 1)), 351));
    // One free draw and two at 5000 leave 2000 copper. The fourth could not be paid either, yet
    // the text names the count, so the day's limit is checked before the price.
    EXPECT_EQ(3u, WonItems(351, 3).size());
    EXPECT_EQ("次数已用完", Refusal(Feed(IntRequest(351, 0)), 351));
    const NetPacket_LotteryDrawInfo info = Parse<NetPacket_LotteryDrawInfo>(Feed(NullRequest(352))[0], 352);
    EXPECT_EQ(3u, info.drawsLeft);
}

TEST_F(DevRewardsTest, TenDrawsArePaidOnceAndCountTen) {
    // The limit and the ten-draw price are both eased, since with the usual tables three draws a
    // day and 45000 copper would refuse it.
    tables.vipDraws = {100};
    tables.normalCost = {-5000, -9000};
    session->SetRewardTables(tables);
    const std::vector<Bytes> frames = Feed(IntRequest(351, 1));
    EXPECT_EQ((std::map<int, int>{{0, int(kDemoCopper - 9000)}}), Values(frames));
    ASSERT_TRUE(Find(frames, 79) != nullptr) << Refusal(frames, 351);
    // Ten entries although the wheel has two items: equal wins are listed one by one, not merged.
    EXPECT_EQ(10u, Parse<NetPacket_AwardItemsShowTip>(*Find(frames, 79), 79).items.size());
    EXPECT_EQ(10, Parse<NetPacket_IntIntInt>(*Find(frames, 351), 351).n2);
    EXPECT_EQ(5, Parse<NetPacket_IntIntInt>(*Find(frames, 351), 351).n1);  // a ten-draw is never free
    size_t records = 0;
    for (const Bytes& f : frames) records += IdOf(f) == 354;
    EXPECT_EQ(10u, records);
    // 12 + 10: a ten-draw counts as ten in the achievement, sent as one update.
    EXPECT_EQ(22, Parse<NetPacket_AchievementUpdate>(*Find(frames, 340), 340).newState.progressValue);
}

TEST_F(DevRewardsTest, DrawRefusalsPayNothingAndDrawNothing) {
    const struct {
        const char* what;
        std::function<void(WorldRewards&)> prepare;
        int index;
        const char* text;
    } cases[] = {
        {"copper", [](WorldRewards& t) { t.normalCost = {-50000}; }, 0, "铜币不足"},
        {"gold", [](WorldRewards& t) { t.normalCost = {50000}; }, 0, "元宝不足"},
        {"no price", [](WorldRewards&) {}, 2, "物品错误！"},
        {"negative index", [](WorldRewards&) {}, -1, "物品错误！"},
        {"empty wheel", [](WorldRewards& t) { t.normalWheel.clear(); }, 0, "奖池为空"},
        {"full bag", [](WorldRewards& t) { t.normalWheel = {Cell(1, 1, {{kArmour, 3, 1}})}; }, 0, "背包已满"},
    };
    for (const auto& c : cases) {
        // Fresh tables for every case, so one case's change does not leak into the next. They must
        // be ready before SetPage, whose Connect hands them to the session.
        tables = Tables();
        // High enough that the day's limit does not refuse first and hide the reason under test.
        tables.vipDraws = {100};
        c.prepare(tables);
        // No free draw: index 0 is paid.
        ASSERT_NO_FATAL_FAILURE(SetPage("LotteryDraw", "<LotteryDraw Free=\"0\" Times=\"0\" CD=\"0\"/>"));
        EXPECT_EQ(c.text, Refusal(Feed(IntRequest(351, c.index)), 351)) << c.what;
        EXPECT_EQ(0u, session->Rewards()->drawsToday) << c.what;
        // The generator stays where it was: the next draw is a fresh one's first.
        EXPECT_FALSE(ledger.seeded) << c.what;
    }
}

TEST_F(DevRewardsTest, TheSameSeedGivesTheSameWins) {
    tables.vipDraws = {100};
    tables.normalCost = {-100, -900};
    session->SetRewardTables(tables);
    const std::vector<uint32_t> first = WonItems(351, 8);
    ASSERT_EQ(8u, first.size());
    for (uint32_t item : first) EXPECT_TRUE(item == kPotion || item == kIron) << item;
    // At least two different items in eight draws, so the comparison below is not met by a wheel
    // that repeats one win.
    EXPECT_LT(1u, std::set<uint32_t>(first.begin(), first.end()).size());

    // The ledger keeps the generator's state. Emptying it starts the same sequence anew; with the
    // old one the second series would continue where the first ended.
    ledger = devserver::RewardLedger();
    ASSERT_NO_FATAL_FAILURE(Connect());
    session->SetRewardTables(tables);
    EXPECT_EQ(first, WonItems(351, 8));
}

TEST_F(DevRewardsTest, AWheelDrawsByCellWeightThenByPrizeBounds) {
    // Scripted rolls stand in for the generator. A draw takes one roll for the cell and one for
    // the prize, and the list must hold as many as are asked for, because front() on an empty
    // vector is undefined.
    std::vector<uint64_t> rolls;
    const auto next = [&rolls](uint64_t n) {
        const uint64_t r = rolls.front() % n;
        rolls.erase(rolls.begin());
        return r;
    };
    // Cells 2 (weight 0) and 3 (no prizes) take no part, so the range is 30 + 10 = 40. Cell roll
    // 29 still falls in cell 1 and 30 already in cell 4; if cell 3 counted, 30 would land there.
    const std::vector<devserver::WheelRow> wheel = {Cell(1, 30, {{kPotion, 1, 500}, {kPotion, 5, 1000}}),
                                                    Cell(2, 0, {{kRuby, 1, 1}}), Cell(3, 10, {}),
                                                    Cell(4, 10, {{kIron, 2, 7}})};
    const struct {
        uint64_t cell, prize;
        std::pair<uint32_t, uint32_t> won;
    } cases[] = {
        {0, 499, {kPotion, 1}},  {29, 500, {kPotion, 5}}, {29, 999, {kPotion, 5}},
        {30, 0, {kIron, 2}},     {39, 6, {kIron, 2}},
    };
    for (const auto& c : cases) {
        rolls = {c.cell, c.prize};
        EXPECT_EQ(c.won, devserver::DrawWheel(wheel, next)) << c.cell << "/" << c.prize;
    }
    // With nothing to draw from, the result is item 0 and count 0, which callers have to tell
    // apart from a win.
    rolls = {0};
    EXPECT_EQ(std::make_pair(0u, 0u), devserver::DrawWheel({Cell(1, 0, {{kRuby, 1, 1}})}, next));
}

// ---- the luxury wheel and the exchange ----

TEST_F(DevRewardsTest, TheLuxuryStateComesWithItsRecords) {
    const std::vector<Bytes> frames = Feed(NullRequest(346));
    ASSERT_EQ((std::vector<unsigned>{346, 347}), Ids(frames));
    const NetPacket_ShootSunInfo info = Parse<NetPacket_ShootSunInfo>(frames[0], 346);
    EXPECT_EQ(1u, info.freeDraws);
    EXPECT_EQ(static_cast<unsigned>(kLuxurySeconds), info.activityTime);
    // The 150 here are the hero's points from the demo page; each luxury draw adds one.
    EXPECT_EQ(150u, info.drawsMade);
    EXPECT_EQ(0, info.awardState);
}

TEST_F(DevRewardsTest, ALuxuryDrawEarnsAPointFreeFirstThenInGold) {
    std::vector<Bytes> frames = Feed(IntRequest(344, 0));
    EXPECT_EQ((std::vector<unsigned>{63, 79, 344, 348, 340, 386, 242}), Ids(frames)) << Refusal(frames, 344);
    EXPECT_EQ((RewardItems{{kRuby, 1}}), Shown(frames[1], 1));
    NetPacket_IntInt answer = Parse<NetPacket_IntInt>(frames[2], 344);
    // n1 is the free draws left and n2 the points, 150 + 1.
    EXPECT_EQ(0, answer.n1);
    EXPECT_EQ(151, answer.n2);
    EXPECT_EQ(static_cast<int>(kRuby), Parse<NetPacket_IntString>(frames[3], 348).n1);

    frames = Feed(IntRequest(344, 0));
    // The free draw is used up, so this one costs 280 of the 300 gold. The 20 left cover neither
    // the next single draw nor the ten-draw at 2520, and both are refused.
    EXPECT_EQ((std::map<int, int>{{1, int(kDemoGold - 280)}}), Values(frames));
    EXPECT_EQ(152, Parse<NetPacket_IntInt>(*Find(frames, 344), 344).n2);
    EXPECT_EQ("元宝不足", Refusal(Feed(IntRequest(344, 0)), 344));
    EXPECT_EQ("元宝不足", Refusal(Feed(IntRequest(344, 1)), 344));
    EXPECT_EQ(2u, Parse<NetPacket_ShootSunRecords>(Feed(NullRequest(346))[1], 347).records.size());
    EXPECT_NE(std::string::npos, Pages().at("ShootSun").find("FirstDrawLottery=\"1\""));
}

TEST_F(DevRewardsTest, AClosedLuxuryEventTakesNoDraws) {
    SetPage("ShootSun", "<ShootSun Free=\"1\" Shoots=\"0\" Time=\"0\"/>");
    EXPECT_EQ("活动未开启", Refusal(Feed(IntRequest(344, 0)), 344));
    // The state can still be asked for while the event is closed; only draws are refused.
    EXPECT_EQ(0u, Parse<NetPacket_ShootSunInfo>(Feed(NullRequest(346))[0], 346).activityTime);
    // An open one closes when its time is over.
    SetPage("ShootSun", "<ShootSun Free=\"1\" Shoots=\"0\" Time=\"10\"/>");
    // Ten seconds exactly, counted from the login SetPage has just made. At the very end of its
    // time the event is already closed.
    nowMs += 10000;
    EXPECT_EQ("活动未开启", Refusal(Feed(IntRequest(344, 0)), 344));
}

TEST_F(DevRewardsTest, ThePointsExchange) {
    std::vector<Bytes> frames = Feed(IntRequest(350, 2));
    // The goods first, then the exchange's answer, then a 344 with the points left, 150 - 100 =
    // 50, so the wheel's display follows without a draw.
    ASSERT_EQ((std::vector<unsigned>{63, 350, 344}), Ids(frames)) << Refusal(frames, 350);
    EXPECT_EQ(4, Parse<NetPacket_Int>(frames[1], 350).n1);
    EXPECT_EQ(50, Parse<NetPacket_IntInt>(frames[2], 344).n2);
    // Row 2 is refused as taken although 50 points would not pay its 100 either, so that check
    // comes before the points. Row 1 needs 200.
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {2, "已经领过这个奖品了"}, {1, "积分不足！"}, {3, "物品错误！"},
        {7, "物品错误！"},         {32, "物品错误！"}, {-1, "物品错误！"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, Refusal(Feed(IntRequest(350, c.id)), 350)) << c.id;
    EXPECT_NE(std::string::npos, Pages().at("ShootSun").find("redeemItem=\"4\""));
}

TEST_F(DevRewardsTest, ThePagesShowTheHerosRewardsAsTheyStand) {
    ASSERT_EQ(1u, WonItems(351, 1).size());
    // The world's page still says five free draws. That the next pages show four proves they are
    // written from the hero's recorded state.
    ASSERT_NO_FATAL_FAILURE(Connect());
    const std::map<std::string, std::string> pages = Pages();
    devserver::RewardState state;
    ASSERT_TRUE(state.ReadLotteryPage(pages.at("LotteryDraw"), 0));
    EXPECT_EQ(4u, state.normalFree);
    EXPECT_EQ(1u, state.drawsToday);
    // The clock has not moved since the draw, so the whole cool-down is left.
    EXPECT_EQ(WorldRewards::c_FreeDrawCoolDownSeconds, state.CoolDownSeconds(0));
    ASSERT_TRUE(state.ReadAchievementPage(pages.at("Achievement")));
    EXPECT_EQ(13, state.achievements.at(kDrawType).value);
}

// ---- the activity table's files ----

struct Fetched {
    // The fileSize of the last frame seen; it stays 0 when the session answers with nothing.
    int status = 0;
    std::string bytes;
};

// Asks for one file and drains it. The frames given at once supply the status, then NextFileChunk
// is called until it has no more; leaving chunks behind would mix them into the next fetch.
Fetched Fetch(devserver::DevSession& session, const std::string& name) {
    NetPacket_IntIntString ask(2);
    ask.n1 = 7;
    ask.str1 = name.c_str();
    std::vector<devserver::DevOutput> out;
    const Bytes frame = FrameOf(ask);
    session.OnFrame(frame.data(), frame.size(), &out);
    Fetched result;
    for (const devserver::DevOutput& o : out)
        if (!o.frame.empty()) result.status = Parse<NetPacket_DownloadFile>(Bytes(o.frame.begin(), o.frame.end()), 2).fileSize;
    devserver::DevFrame chunk;
    while (session.NextFileChunk(&chunk)) {
        const Bytes bytes(chunk.begin(), chunk.end());
        const NetPacket_DownloadFile p = Parse<NetPacket_DownloadFile>(bytes, 2);
        result.status = p.fileSize;
        // Appended by length, since file data may contain zero bytes.
        result.bytes.append(p.data, p.dataLength);
    }
    return result;
}

// Splits at either line-end character and drops empty pieces, so files with "\r\n" and with "\n"
// give the same lines and a trailing line end adds none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(DevRewardsTest, TheActivityTableAndTheFilesItsRowsNameAreServed) {
    const Fetched table = Fetch(*session, "db/csv/activity_list.csv");
    ASSERT_GT(table.status, 0);
    EXPECT_EQ(ReadAll(RepoPath("assets/devserver/files/db/csv/activity_list.csv")), table.bytes);
    // The bundle's copy holds the same rows.
    EXPECT_EQ(ReadAll(RepoPath("assets/db/csv/activity_list.csv")), table.bytes);
    const std::vector<std::string> rows = Lines(table.bytes);
    ASSERT_GT(rows.size(), 1u);
    size_t lists = 0;
    // Row 0 is the header.
    for (size_t r = 1; r < rows.size(); ++r) {
        // The last column names a list file, which in turn holds one file name per line. An empty
        // column means that the activity brings no files.
        const std::string listName = rows[r].substr(rows[r].rfind(',') + 1);
        EXPECT_EQ(4, std::count(rows[r].begin(), rows[r].end(), ',')) << rows[r];
        if (listName.empty()) continue;
        ++lists;
        const Fetched list = Fetch(*session, listName);
        ASSERT_GT(list.status, 0) << listName;
        for (const std::string& name : Lines(list.bytes)) {
            const Fetched file = Fetch(*session, name);
            EXPECT_GT(file.status, 0) << name;
            EXPECT_EQ(ReadAll(RepoPath(("assets/" + name).c_str())), file.bytes) << name;
        }
    }
    // Without this, a table whose rows name no list would pass with no file checked.
    EXPECT_GE(lists, 1u);
}

}  // namespace devsessionrewards_test

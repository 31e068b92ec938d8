// The devserver's stage flow around the battle, on sessions of the sample
// world: the entry's access and costs, the value packets, the put-on before
// a battle, the paid chest's price with the win, the chests after it, the
// treasure-box stage, the award after the leave; and the sample's battle.xml
// against the bundle's records.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevBattle.h"
#include "devserver/DevLogin.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/WalletPackets.h"

namespace devstageflow_test {

using namespace Tessarine;
using namespace devloop_support;

Bytes PutOn(unsigned char unit, unsigned char wallet, unsigned slot) {
    NetPacket_WalletUseGoods p(69);
    p.unitIndex = unit;
    p.walletNumber = wallet;
    p.operation = 1;
    p.slot = slot;
    return FrameOf(p);
}

// The demo hero: 12000 copper, 300 gold, 120 stamina, level 20 with 3500
// experience (40000 leave the level: db/csv/level.csv), VIP 2.
const int kCopper = 12000;
const int kExp = 3500;
const int kGold = 300;
const int kStamina = 120;

class DevStageFlow : public ::testing::Test {
protected:
    void SetUp() override {
        Reload();
        SignIn();
    }
    void Reload() {
        world = devserver::DevWorld();
        accounts.clear();
        std::string error;
        ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
        ASSERT_TRUE(devserver::LoadWorldAccounts(RepoPath("assets/devserver"), &accounts, &error)) << error;
    }
    // A new connection of the demo hero on the world as it now stands.
    void SignIn() {
        session.reset(new devserver::DevSession(world, accounts));
        Feed(Handshake());
        ASSERT_EQ(kDemoLoginFrames, Feed(DemoLogin()).size());
    }
    std::vector<Bytes> Feed(const Bytes& frame) { return devloop_support::Feed(*session, frame, notes); }
    // Enters the level and wins it with XP attacks: its frames from the
    // enter packet to the win.
    std::vector<Bytes> Win(int level) {
        std::vector<Bytes> all = Feed(IntInt(260, level, 1));
        if (all.empty() || IdOf(all.back()) != 260) {
            ADD_FAILURE() << "level " << level << " not entered";
            return all;
        }
        Feed(NullRequest(295));
        for (int guard = 0; guard < 200; ++guard) {
            const devserver::DevBattle::Phase phase = session->Battle().GetPhase();
            if (phase == devserver::DevBattle::kWon) return all;
            if (phase == devserver::DevBattle::kDoorOpen) {
                Feed(IntInt(260, 0, 0));
                Feed(NullRequest(295));
                continue;
            }
            if (phase != devserver::DevBattle::kFighting) break;
            Feed(NullRequest(275));  // noted while the XP skill runs
            const std::vector<Bytes> frames = Feed(NullRequest(277));
            all.insert(all.end(), frames.begin(), frames.end());
            if (!frames.empty() && IdOf(frames.back()) == 297)
                Feed(IntRequest(296, Parse<NetPacket_Int>(frames.back(), 297).n1));
        }
        ADD_FAILURE() << "level " << level << " not won";
        return all;
    }
    // A chest request: index and the client's price.
    std::vector<Bytes> Chest(int index, int price) { return Feed(IntInt(287, index, price)); }

    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::unique_ptr<devserver::DevSession> session;
    std::vector<std::string> notes;
};

// One refusal: the result packet (9) of the request with its text.
void ExpectRefused(const std::vector<Bytes>& frames, unsigned short id, const char* text,
                   const std::string& what) {
    ASSERT_EQ(1u, frames.size()) << what;
    const NetPacket_IntString result = Parse<NetPacket_IntString>(frames[0], 9);
    EXPECT_EQ(static_cast<int>(0x80000000u | id), result.n1) << what;
    EXPECT_EQ(text, Str(result.str1)) << what;
}

NetPacket_IntInt Value(const Bytes& frame) {
    return Parse<NetPacket_IntInt>(frame, 113);
}

// ---- entering ----

TEST_F(DevStageFlow, AnEntryIsCheckedAgainstTheLevelsAccessAndCosts) {
    typedef std::function<void(devserver::DevWorld&)> Change;
    const Change none = [](devserver::DevWorld&) {};
    const struct {
        const char* what;
        Change change;
        unsigned short id;
        int level;
        const char* refusal;  // null: entered
    } cases[] = {
        {"no such level", none, 260, 999, "未找到相应关卡数据"},
        {"level 0", none, 260, 0, "未找到相应关卡数据"},
        {"a hero below the minimum level", [](devserver::DevWorld& w) { w.hero.level = 9; }, 260, 102,
         "等级不足"},
        {"the easier level short of four stars", [](devserver::DevWorld& w) { w.grades[101] = 3; }, 260, 102,
         "前置关卡尚未通关"},
        {"the pre-level not cleared", none, 260, 201, "前置关卡尚未通关"},
        {"the hardest level while the harder one is not cleared", none, 260, 103, "前置关卡尚未通关"},
        {"one copper short", [](devserver::DevWorld& w) { w.hero.currency0 = 199; }, 260, 101, "铜币不足"},
        {"one stamina short", [](devserver::DevWorld& w) { w.hero.stamina = 4; }, 260, 101, "体力不足"},
        // The gate (town unit 103) opens level 101.
        {"one stamina short at the gate", [](devserver::DevWorld& w) { w.hero.stamina = 4; }, 82, 103,
         "体力不足"},
        {"just enough",
         [](devserver::DevWorld& w) {
             w.hero.currency0 = 200;
             w.hero.stamina = 5;
         },
         260, 101, nullptr},
        {"the harder level after four stars", none, 260, 102, nullptr},
    };
    for (const auto& c : cases) {
        Reload();
        c.change(world);
        SignIn();
        // The gate's talk names the town unit; it opens the gate's level.
        const std::vector<Bytes> frames = Feed(IntInt(c.id, c.level, c.id == 82 ? -1 : 1));
        if (c.refusal) {
            ExpectRefused(frames, c.id, c.refusal, c.what);
            EXPECT_FALSE(session->Battle().InBattle()) << c.what;
            continue;
        }
        ASSERT_EQ((std::vector<unsigned>{113, 113, 260}), Ids(frames)) << c.what;
        EXPECT_EQ(static_cast<unsigned>(c.level), Parse<NetPacket_EnterBattleScene>(frames[2], 260).levelId)
            << c.what;
    }
}

// The values are the hero's new amounts, not the change.
TEST_F(DevStageFlow, EachEntryTakesItsCostsAndTellsTheNewAmounts) {
    const struct {
        int level;
        int copper;
        int stamina;
    } entries[] = {{101, kCopper - 200, kStamina - 5},
                   {101, kCopper - 400, kStamina - 10},
                   {102, kCopper - 700, kStamina - 18}};
    for (const auto& e : entries) {
        const std::vector<Bytes> frames = Feed(IntInt(260, e.level, 1));
        ASSERT_EQ((std::vector<unsigned>{113, 113, 260}), Ids(frames)) << e.level;
        EXPECT_EQ(0, Value(frames[0]).n1);
        EXPECT_EQ(e.copper, Value(frames[0]).n2);
        EXPECT_EQ(20, Value(frames[1]).n1);
        EXPECT_EQ(e.stamina, Value(frames[1]).n2);
        // Leaving before the end settles nothing.
        EXPECT_EQ((std::vector<unsigned>{262}), Ids(Feed(NullRequest(262))));
    }
    // A level without a copper cost sends only the stamina.
    Reload();
    world.grades[102] = 1;
    SignIn();
    const std::vector<Bytes> frames = Feed(IntInt(260, 201, 1));
    ASSERT_EQ((std::vector<unsigned>{113, 260}), Ids(frames));
    EXPECT_EQ(20, Value(frames[0]).n1);
    EXPECT_EQ(kStamina - 6, Value(frames[0]).n2);
}

// What a 63 frame says of one slot: wallet, slot, item (0: emptied), forge text.
struct SlotSaid {
    int wallet;
    unsigned slot;
    unsigned item;
    std::string xml;
    bool operator==(const SlotSaid& o) const {
        return wallet == o.wallet && slot == o.slot && item == o.item && xml == o.xml;
    }
};
std::ostream& operator<<(std::ostream& os, const SlotSaid& s) {
    return os << "{wallet " << s.wallet << ", slot " << s.slot << ", item " << s.item << ", " << s.xml << "}";
}
std::vector<SlotSaid> SlotsSaid(const std::vector<Bytes>& frames) {
    std::vector<SlotSaid> said;
    for (const Bytes& f : frames) {
        const NetPacket_WalletSlotChanged p = Parse<NetPacket_WalletSlotChanged>(f, 63);
        EXPECT_EQ(0, p.unitIndex);
        said.push_back({p.walletNumber, p.slot, p.hasGoods ? p.goods.itemId : 0u, p.hasGoods ? Str(p.goods.xml) : ""});
    }
    return said;
}

// A put-on swaps with what was worn there; a take-off goes to the first free
// bag slot; each tells both slots (63).
TEST_F(DevStageFlow, PutOnAndTakeOffTellBothSlots) {
    // Cloth armour (equipment slot 2, worn already) in bag slot 23.
    world.hero.units[0].wallets[1].push_back({7, 23, 1, "<Goods Forge=\"1\"/>"});
    SignIn();
    EXPECT_EQ((std::vector<SlotSaid>{{1, 23, 7, "<Goods Forge=\"5\" />"}, {0, 2, 7, "<Goods Forge=\"1\"/>"}}),
              SlotsSaid(Feed(PutOn(0, 1, 23))));
    EXPECT_EQ((std::vector<SlotSaid>{{0, 2, 0, ""}, {1, 24, 7, "<Goods Forge=\"1\"/>"}}),
              SlotsSaid(Feed(PutOn(0, 0, 2))));
    EXPECT_EQ((std::vector<SlotSaid>{{1, 24, 0, ""}, {0, 2, 7, "<Goods Forge=\"1\"/>"}}),
              SlotsSaid(Feed(PutOn(0, 1, 24))));

    const struct {
        const char* what;
        Bytes frame;
        const char* refusal;
    } refused[] = {
        {"the goods already moved", PutOn(0, 1, 24), "物品不存在"},
        {"a potion", PutOn(0, 1, 0), "该物品不能装备"},
        {"an empty slot", PutOn(0, 1, 24), "物品不存在"},
        {"nothing worn there", PutOn(0, 0, 8), "物品不存在"},
        {"another unit's bag", PutOn(1, 1, 12), "该操作暂不支持"},
    };
    for (const auto& r : refused) ExpectRefused(Feed(r.frame), 69, r.refusal, r.what);

    // A full bag takes nothing off (slots 0 to 23 hold goods).
    world.hero.bagSlots = 24;
    SignIn();
    ExpectRefused(Feed(PutOn(0, 0, 2)), 69, "背包已满", "a full bag");
}

// ---- the win and the chests ----

TEST_F(DevStageFlow, TheWinTellsThePaidChestPriceAndAFirstClear) {
    const struct {
        int level;
        uint32_t grade102;  // 4 opens 103, any grade 201
        unsigned gold;
        unsigned firstClear;
    } cases[] = {
        {101, 0, 10, 0},  // 50 per cent of 20; cleared before
        {102, 0, 18, 1},  // 60 per cent of 30
        {201, 3, 0, 1},   // no prices without extra openings
        {103, 4, 20, 1},  // 50 per cent of 40
    };
    for (const auto& c : cases) {
        Reload();
        if (c.grade102) world.grades[102] = c.grade102;
        SignIn();
        const std::vector<Bytes> frames = Win(c.level);
        // The win's result, then the day's counts (386, 242).
        ASSERT_GE(frames.size(), 4u);
        ASSERT_EQ((std::vector<unsigned>{112, 386, 242}),
                  Ids(std::vector<Bytes>(frames.end() - 3, frames.end())))
            << c.level;
        const NetPacket_BattleCompleteResult win =
            Parse<NetPacket_BattleCompleteResult>(frames[frames.size() - 4], 284);
        EXPECT_EQ(c.gold, win.customCoin1) << c.level;
        EXPECT_EQ(0u, win.customCoin2) << c.level;
        EXPECT_EQ(c.firstClear, win.resultExtra) << c.level;
    }
}

TEST_F(DevStageFlow, ChestsOpenWithinTheirAllowancesAtTheServersPrices) {
    world.hero.bagSlots = 40;
    SignIn();
    ExpectRefused(Chest(0, 0), 287, "战斗尚未胜利", "before any battle");
    ASSERT_EQ(260u, IdOf(Feed(IntInt(260, 101, 1)).back()));
    ExpectRefused(Chest(0, 0), 287, "战斗尚未胜利", "before the win");
    Feed(NullRequest(262));
    Win(101);

    struct Award {
        unsigned item, count, paid, index, opened;
    };
    const auto award = [](const Bytes& frame) {
        const NetPacket_ResultAward a = Parse<NetPacket_ResultAward>(frame, 287);
        return std::vector<unsigned>{a.itemId, a.itemCount, a.chestKind, a.chestIndex, a.openedCount};
    };
    // Free chests: 1, and 2 more from level 3; the k-th gives entry k of the
    // set (potions 5 and 10), round and round, into the bag: onto the potions'
    // stack, which tells no gain of its own (the chest's answer shows it).
    std::vector<Bytes> frames = Chest(0, 0);
    ASSERT_EQ((std::vector<unsigned>{64, 287}), Ids(frames));
    EXPECT_EQ((std::vector<unsigned>{2, 5, 0, 0, 1}), award(frames[1]));
    const NetPacket_WalletSlotNumber topped = Parse<NetPacket_WalletSlotNumber>(frames[0], 64);
    EXPECT_EQ(1, topped.walletNumber);
    EXPECT_EQ(0, topped.slot);
    EXPECT_EQ(10u, topped.stackCount);
    EXPECT_EQ(0, topped.stackChange);
    ExpectRefused(Chest(0, 0), 287, "宝箱已开启", "a free chest twice");
    EXPECT_EQ((std::vector<unsigned>{2, 10, 0, 3, 2}), award(Chest(3, 0).back()));
    EXPECT_EQ((std::vector<unsigned>{2, 5, 0, 1, 3}), award(Chest(1, 0).back()));
    ExpectRefused(Chest(2, 0), 287, "开启次数已用完", "a fourth free chest");

    // Paid chests: 1 and the VIP's one more, at 50 and 100 per cent of 20
    // gold whatever price the client names.
    const struct {
        int index;
        int clientPrice;
        int goldLeft;
        std::vector<unsigned> award;
        unsigned bag;  // item 4 into a free slot (63), then onto its stack (64)
    } paid[] = {
        {0, 1, kGold - 10, {4, 1, 1, 0, 1}, 63},
        {2, 999, kGold - 30, {4, 2, 1, 2, 2}, 64},
    };
    for (const auto& p : paid) {
        frames = Chest(p.index, p.clientPrice);
        ASSERT_EQ((std::vector<unsigned>{113, p.bag, 287}), Ids(frames)) << p.index;
        EXPECT_EQ(1, Value(frames[0]).n1);
        EXPECT_EQ(p.goldLeft, Value(frames[0]).n2);
        EXPECT_EQ(p.award, award(frames[2]));
    }
    ExpectRefused(Chest(1, 5), 287, "开启次数已用完", "a third paid chest");
    ExpectRefused(Chest(0, 5), 287, "宝箱已开启", "a paid chest twice");
    ExpectRefused(Chest(4, 0), 287, "宝箱不存在", "index 4");
    ExpectRefused(Chest(-1, 20), 287, "宝箱不存在", "index -1");

    // The leave settles the win: its copper, experience and drop.
    frames = Feed(NullRequest(262));
    ASSERT_EQ((std::vector<unsigned>{262, 113, 116, 63, 118}), Ids(frames));
    EXPECT_EQ(0, Value(frames[1]).n1);
    EXPECT_EQ(kCopper - 2 * 200 + 500, Value(frames[1]).n2);
    const NetPacket_IntInt exp = Parse<NetPacket_IntInt>(frames[2], 116);
    EXPECT_EQ(0, exp.n1);
    EXPECT_EQ(kExp + 1200, exp.n2);
    const NetPacket_BattleAward settled = Parse<NetPacket_BattleAward>(frames[4], 118);
    EXPECT_EQ(NetPacket_BattleAward::c_KindBattleResult, settled.kind);
    EXPECT_EQ(500, settled.copper);
    EXPECT_EQ(1200, settled.experience);
    ASSERT_EQ(1u, settled.items.size());
    EXPECT_EQ(2u, settled.items[0].itemId);
    EXPECT_EQ(2u, settled.items[0].count);
    // The chests went with the battle.
    ExpectRefused(Chest(1, 1), 287, "战斗尚未胜利", "after the leave");
}

// The won experience (1200) levels the hero up through the level table:
// leaving level L takes the experience of L's own row, as often as it is
// reached; the table's last level is not left.
TEST_F(DevStageFlow, AWinsExperienceLevelsTheHeroUp) {
    struct Case {
        const char* what;
        uint32_t level;
        uint32_t exp;
        std::vector<uint32_t> table;  // by level; empty: none
        int levels;                   // the level told (115), 0: none told
        int expLeft;
    };
    const std::vector<uint32_t> real = world.heroLevelExp;
    ASSERT_EQ(31u, real.size()) << "levels 1 to 30";
    ASSERT_EQ(100u, real[1]);
    ASSERT_EQ(40000u, real[20]);
    ASSERT_EQ(84100u, real[29]);
    std::vector<uint32_t> one(22, 0);
    one[20] = 4000;
    std::vector<uint32_t> two(23, 0);
    two[20] = 1000;
    two[21] = 150;
    const std::vector<Case> cases = {
        // 100, 400, 900 and 1600 take level 1 to 5; 2500 more would leave 5.
        {"level 1 through four rows", 1, kExp, real, 5, kExp + 1200 - 100 - 400 - 900 - 1600},
        {"level 20 short of its row", 20, kExp, real, 0, kExp + 1200},
        {"level 20 at its row", 20, kExp, one, 21, kExp + 1200 - 4000},
        {"two levels at once", 20, kExp, two, 22, kExp + 1200 - 1000 - 150},
        {"into the top level, which is not left", 29, 200000, real, 30, 200000 + 1200 - 84100},
        {"no table", 20, kExp, {}, 0, kExp + 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.heroLevelExp = c.table;
        world.hero.level = c.level;
        world.home.heroExp = c.exp;
        SignIn();
        Win(101);
        const std::vector<Bytes> frames = Feed(NullRequest(262));
        std::vector<Bytes> level;
        std::vector<Bytes> exp;
        for (const Bytes& f : frames) {
            if (IdOf(f) == 115) level.push_back(f);
            if (IdOf(f) == 116) exp.push_back(f);
        }
        ASSERT_EQ(c.levels ? 1u : 0u, level.size());
        if (c.levels) {
            EXPECT_EQ(0, Parse<NetPacket_IntInt>(level[0], 115).n1);
            EXPECT_EQ(c.levels, Parse<NetPacket_IntInt>(level[0], 115).n2);
        }
        ASSERT_EQ(1u, exp.size());
        EXPECT_EQ(c.expLeft, Parse<NetPacket_IntInt>(exp[0], 116).n2);
    }
}

TEST_F(DevStageFlow, ChestsAreRefusedWhatTheHeroCannotHaveOrPay) {
    typedef std::function<void(devserver::DevWorld&)> Change;
    const struct {
        const char* what;
        Change change;
        int level;
        int index;
        int price;
        const char* refusal;
    } cases[] = {
        {"a second free chest below level 3", [](devserver::DevWorld& w) { w.hero.level = 2; }, 101, 1, 0,
         "开启次数已用完"},
        {"a second paid chest without extra openings", [](devserver::DevWorld& w) { w.grades[102] = 3; }, 201, 1, 1,
         "开启次数已用完"},
        {"9 gold for a 10-gold chest", [](devserver::DevWorld& w) { w.hero.currency1 = 9; }, 101, 0, 10,
         "元宝不足"},
        {"a full bag, the potions not stacking",
         [](devserver::DevWorld& w) {
             w.hero.bagSlots = 23;
             w.items[2].stackable = false;
         },
         101, 0, 0, "背包已满"},
    };
    for (const auto& c : cases) {
        Reload();
        c.change(world);
        SignIn();
        Win(c.level);
        // The first of each kind opens (or is the refused one).
        if (c.index != 0) {
            ASSERT_EQ(287u, IdOf(Chest(0, c.price).back())) << c.what;
        }
        ExpectRefused(Chest(c.index, c.price), 287, c.refusal, c.what);
    }
}

// ---- the treasure-box stage ----

TEST_F(DevStageFlow, ATreasureBoxOpensOnceIntoTheBag) {
    std::vector<Bytes> frames = Feed(IntRequest(270, 301));
    ASSERT_EQ((std::vector<unsigned>{112, 63, 118}), Ids(frames));
    const NetPacket_IntInt cleared = Parse<NetPacket_IntInt>(frames[0], 112);
    EXPECT_EQ(301, cleared.n1);
    EXPECT_EQ(1, cleared.n2);
    EXPECT_EQ(11u, Parse<NetPacket_WalletSlotChanged>(frames[1], 63).goods.itemId);
    const NetPacket_BattleAward box = Parse<NetPacket_BattleAward>(frames[2], 118);
    EXPECT_EQ(NetPacket_BattleAward::c_KindChestAward, box.kind);
    ASSERT_EQ(1u, box.items.size());
    EXPECT_EQ(11u, box.items[0].itemId);
    EXPECT_EQ(1u, box.items[0].count);
    ExpectRefused(Feed(IntRequest(270, 301)), 270, "关卡已通关", "the box again");
    ExpectRefused(Feed(IntRequest(270, 101)), 270, "宝箱关卡配置错误", "a level with no box");
    // A new connection of the same hero starts from the world's grades.
    SignIn();
    EXPECT_EQ(3u, Feed(IntRequest(270, 301)).size());
}

// A won stage battle counts toward the day: activeness type 0 (386 kind 0)
// and daily counter 9 (242), from where the hero's day stood.
TEST_F(DevStageFlow, AWinCountsTowardTheDay) {
    for (int win = 1; win <= 2; ++win) {
        const std::vector<Bytes> frames = Win(101);
        ASSERT_GE(frames.size(), 2u);
        const NetPacket_Active count = Parse<NetPacket_Active>(frames[frames.size() - 2], 386);
        EXPECT_EQ(0u, count.activityType);
        EXPECT_EQ(4u + win, count.value) << "the sample page counts 4";
        EXPECT_EQ(0u, count.kind);
        const NetPacket_IntInt daily = Parse<NetPacket_IntInt>(frames.back(), 242);
        EXPECT_EQ(9, daily.n1);
        EXPECT_EQ(win, daily.n2);
        Feed(NullRequest(262));
    }
    const std::vector<int> counters =
        Parse<NetPacket_MissionDaily_FlushAll>(Feed(NullRequest(241)).at(0), 241).values;
    ASSERT_EQ(10u, counters.size());
    EXPECT_EQ(2, counters[9]);
    EXPECT_EQ(3, counters[1]) << "the world's counters stay";
    EXPECT_EQ(21u + 2, session->Active()->Points()) << "21 points on the sample page, two wins more";
}

// A win's grade opens what depends on it; a better one is kept.
TEST_F(DevStageFlow, WonGradesOpenTheLevelsThatFollow) {
    Win(102);  // three stars
    Feed(NullRequest(262));
    EXPECT_EQ(260u, IdOf(Feed(IntInt(260, 201, 1)).back()));
    Feed(NullRequest(262));
    ExpectRefused(Feed(IntInt(260, 103, 1)), 260, "前置关卡尚未通关", "three stars on the harder level");
    // Level 101 won with three stars keeps its four, also in the schedule.
    const std::vector<Bytes> won = Win(101);
    ASSERT_GE(won.size(), 3u);
    EXPECT_EQ(4, Parse<NetPacket_IntInt>(won[won.size() - 3], 112).n2);
    Feed(NullRequest(262));
    EXPECT_EQ(260u, IdOf(Feed(IntInt(260, 102, 1)).back()));
}

// ---- the sample's numbers against the bundle ----

std::string Text(const char* relative) {
    return ReadAll(RepoPath(relative));
}

uint32_t Number(const std::string& attributes, const char* name) {
    const std::string v = Attribute(attributes, name);
    return v.empty() ? 0u : static_cast<uint32_t>(std::stoul(v));
}

uint32_t ItemIdOfGuid(const std::string& guid) {
    std::smatch m;
    const std::string items = Text("assets/db/itemattribute.xml");
    const std::regex record("<item ID=\"([0-9]+)\" Guid=\"" + guid + "\"");
    return std::regex_search(items, m, record) ? static_cast<uint32_t>(std::stoul(m[1].str())) : 0u;
}

// The entries of an item set as "item x count" texts.
std::vector<std::string> SetEntries(const std::string& guid) {
    std::vector<std::string> entries;
    const std::string sets = Text("assets/db/itemsetattribute.xml");
    const size_t at = sets.find("Guid=\"" + guid + "\"");
    if (at == std::string::npos) return entries;
    const std::string block = sets.substr(at, sets.find("</item>", at) - at);
    const std::regex entry("GuidItem=\"([^\"]+)\" ItemCount=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(block.begin(), block.end(), entry); it != std::sregex_iterator();
         ++it)
        entries.push_back(std::to_string(ItemIdOfGuid((*it)[1].str())) + "x" + (*it)[2].str());
    return entries;
}

std::vector<std::string> Entries(const std::vector<devserver::WorldItemCount>& list) {
    std::vector<std::string> entries;
    for (const devserver::WorldItemCount& ic : list)
        entries.push_back(std::to_string(ic.itemId) + "x" + std::to_string(ic.count));
    return entries;
}

// A vip.csv row's value for VIP level v.
int VipValue(const std::string& row, unsigned v) {
    const std::string csv = Text("assets/db/csv/vip.csv");
    const size_t at = csv.find("\n" + row + ",");
    if (at == std::string::npos) return -1;
    std::string line = csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
    std::vector<std::string> cells;
    for (size_t from = 0;;) {
        const size_t comma = line.find(',', from);
        cells.push_back(line.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return v + 1 < cells.size() && !cells[v + 1].empty() ? std::stoi(cells[v + 1]) : 0;
}

TEST_F(DevStageFlow, TheSampleLevelsMatchTheirRecords) {
    // The demo hero's VIP level: the last threshold its charge reaches.
    const int charged = static_cast<int>(Number(world.hero.snapshot, "TotalGold"));
    unsigned vip = 0;
    for (unsigned v = 1; v < 16; ++v)
        if (VipValue("累计充值元宝", v) > 0 && VipValue("累计充值元宝", v) <= charged) vip = v;
    EXPECT_EQ(2u, vip);
    const char* const extraRows[] = {"额外宝箱一", "额外宝箱二", "额外宝箱三", "额外宝箱四"};
    std::smatch m;
    const std::string global = Text("assets/db/global.xml");
    ASSERT_TRUE(std::regex_search(global, m, std::regex("<ActivityOpenBoxCost>([^<]*)<")));
    std::vector<std::string> priceRows;
    const std::string prices = std::regex_replace(m[1].str(), std::regex("&amp;"), " ");
    for (size_t from = 0;;) {
        const size_t semicolon = prices.find(';', from);
        priceRows.push_back(prices.substr(from, semicolon - from));
        if (semicolon == std::string::npos) break;
        from = semicolon + 1;
    }

    for (const devserver::WorldBattleLevel& level : world.battle.levels) {
        const std::string r = RecordOf("battlestagedlevelattribute.xml", level.levelId);
        ASSERT_FALSE(r.empty()) << level.levelId;
        const devserver::WorldBattleChests& c = level.chests;
        EXPECT_EQ(Number(r, "CostMoney"), level.costCoin) << level.levelId;
        EXPECT_EQ(Number(r, "CostEnery"), level.costStamina) << level.levelId;
        EXPECT_EQ(Number(r, "MinLevel"), level.minLevel) << level.levelId;
        EXPECT_EQ(Number(r, "CoinCount"), level.copper) << level.levelId;
        EXPECT_EQ(Number(r, "EXP"), level.exp) << level.levelId;
        EXPECT_EQ(Number(r, "CostGold"), c.gold) << level.levelId;
        EXPECT_EQ(Number(r, "CostCoin"), c.copper) << level.levelId;
        EXPECT_EQ(Attribute(r, "CanAddTimes") == "True", c.addTimes) << level.levelId;
        EXPECT_EQ(SetEntries(Attribute(r, "NormalSet")), Entries(c.normalSet)) << level.levelId;
        EXPECT_EQ(SetEntries(Attribute(r, "GoldSet")), Entries(c.goldSet)) << level.levelId;
        if (c.addTimes) {
            EXPECT_EQ(Number(r, "FreeAddCondition"), c.freeAddLevel) << level.levelId;
            EXPECT_EQ(Number(r, "FreeAddTimes"), c.freeAdd) << level.levelId;
            const uint32_t type = Number(r, "Type");
            ASSERT_TRUE(type >= 2 && type <= 5) << level.levelId;
            EXPECT_EQ(VipValue(extraRows[type - 2], vip), static_cast<int>(c.paidExtra)) << level.levelId;
            std::string percents;
            for (uint32_t p : c.percents) percents += (percents.empty() ? "" : " ") + std::to_string(p);
            EXPECT_EQ(priceRows[std::min<size_t>(type - 2, priceRows.size() - 1)], percents) << level.levelId;
        }
        // A harder difficulty needs four stars on the one below; an easiest
        // level its record's pre-level.
        const uint32_t dlevel = Number(r, "DLevel");
        if (dlevel > 1) {
            const std::string pre = RecordOf("battlestagedlevelattribute.xml", level.pre);
            EXPECT_EQ(dlevel - 1, Number(pre, "DLevel")) << level.levelId;
            EXPECT_EQ(Attribute(r, "OwnerStage"), Attribute(pre, "OwnerStage")) << level.levelId;
            EXPECT_EQ(4u, level.preGrade) << level.levelId;
        } else {
            EXPECT_EQ(Number(r, "PreBattle"), level.pre) << level.levelId;
        }
    }
    for (const devserver::WorldBattleBox& box : world.battle.boxes) {
        const std::string r = RecordOf("battlestagedlevelattribute.xml", box.levelId);
        EXPECT_EQ("1", Attribute(r, "Type")) << box.levelId;
        ASSERT_EQ(1u, box.items.size());
        EXPECT_EQ(box.items[0].itemId, ItemIdOfGuid(Attribute(r, "FBG"))) << box.levelId;
        EXPECT_EQ(Attribute(r, "FBG"), Attribute(r, "ItemList")) << box.levelId;
    }

    // Every level of the town's stages can be played or opened.
    const std::string town = Text("assets/scene/town1");
    ASSERT_TRUE(std::regex_search(town, m, std::regex("BattleStages=\"([^\"]*)\"")));
    const std::string stages = m[1].str();
    std::vector<std::string> stageIds;
    for (size_t from = 0; from < stages.size();) {
        const size_t semicolon = stages.find(';', from);
        stageIds.push_back(stages.substr(from, semicolon - from));
        from = semicolon == std::string::npos ? stages.size() : semicolon + 1;
    }
    // The stage wheel's fifteen cells are all taken.
    EXPECT_EQ(15u, stageIds.size()) << stages;
    for (const std::string& stage : stageIds) {
        const std::string levels =
            Attribute(RecordOf("battlestageattribute.xml", std::stoul(stage)), "DLvels");
        ASSERT_FALSE(levels.empty()) << stage;
        for (size_t from = 0; from < levels.size();) {
            const size_t semicolon = levels.find(';', from);
            const uint32_t id = static_cast<uint32_t>(std::stoul(levels.substr(from, semicolon - from)));
            EXPECT_TRUE(world.battle.FindLevel(id) || world.battle.FindBox(id)) << "level " << id;
            from = semicolon == std::string::npos ? levels.size() : semicolon + 1;
        }
    }

    // A town NPC without the talk flag offers the stage choice.
    const std::string npcs = Text("assets/db/populaceattribute.xml");
    bool found = false;
    for (const devserver::WorldTownUnit& u : world.town.units) {
        if (!u.npc || (u.flags & 0x20u) != 0) continue;
        const size_t at = npcs.find("<item ID=\"" + std::to_string(u.npcId) + "\"");
        if (at == std::string::npos) continue;
        const std::string record = npcs.substr(at, npcs.find("</item>", at) - at);
        if (record.find("Effector ID=\"0x233C88475284571E\"") != std::string::npos) found = true;
    }
    EXPECT_TRUE(found);
}

}  // namespace devstageflow_test

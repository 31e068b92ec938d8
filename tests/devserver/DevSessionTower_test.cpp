// The devserver's tower and battle activities on the demo hero (level 20,
// 300 gold, 12000 copper, 120 stamina) with the test's own tables: the
// "TimePrision" page kept across logins, the floor fights (355 -> 267, a won
// floor -> 360, 359, 358), the one-key challenge (356), the daily reset
// (357), the ranking (361), the battle-activity entries (364, 365) with
// their counts (381) and the day's value (382); the sample's tables and the
// two NPCs of the town.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevSession.h"
#include "devserver/DevTower.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessiontower_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::TowerState;
using devserver::TowerTables;

// Items of the sample's item table that stack.
const uint32_t kPotion = 2;
const uint32_t kIron = 8;
// A 113 frame carries the new balance, not the change, so the expected values below are written as
// these amounts less a cost: 113:1=250 stands for a price of 50 taken from the 300 gold.
const uint32_t kDemoGold = 300;
const uint32_t kDemoCopper = 12000;
const uint32_t kDemoStamina = 120;
// A one-wave stage level the battle activities are fought on.
const uint32_t kActivityLevel = 9901;  // no level of the sample world
const uint32_t kBattleActivityUnit = 1;

// Builds a level of one scene and one wave. Each monster takes a single hit, so one 276 attack
// that names them all ends the whole fight; the copper of 300 is what the award frame 118 is later
// checked against.
devserver::WorldBattleLevel OneWaveLevel(uint32_t id, uint32_t scene, uint32_t monsters) {
    devserver::WorldBattleLevel level;
    level.levelId = id;
    level.seconds = 180;
    level.evaluation = 3;
    level.copper = 300;
    level.exp = 800;
    devserver::WorldBattleScene s;
    s.sceneId = scene;
    devserver::WorldBattleWave wave;
    for (uint32_t i = 0; i < monsters; ++i) {
        devserver::WorldBattleMonster m;
        m.npcId = 3;
        m.x = 500 + 40 * i;
        m.y = 64;
        m.hits = 1;
        wave.monsters.push_back(m);
    }
    // push_back copies, so the wave has to hold its monsters before it goes into the scene, and
    // the scene its wave before it goes into the level.
    s.waves.push_back(wave);
    level.scenes.push_back(s);
    return level;
}

// The values go by position, and five neighbours share one type: a swapped copper and gold would
// still compile and only show as a wrong refusal.
devserver::BattleActivityUnitRow Unit(uint32_t id, uint32_t level, uint32_t copper, uint32_t gold,
                                      uint32_t stamina, uint32_t num, uint32_t stage) {
    devserver::BattleActivityUnitRow u;
    u.id = id;
    u.level = level;
    u.copper = copper;
    u.gold = gold;
    u.stamina = stamina;
    u.num = num;
    u.stage = stage;
    return u;
}

// Thirty floors; floor row r has box gold r + 1; rows 6 and 8 have award sets.
TowerTables Tables() {
    // Row f of the table belongs to floor f: settling floors 6..15 gives the award sets of rows 6
    // and 8. Thirty rows therefore make floor 29 the top one, and row 0 is no floor to be won.
    TowerTables t;
    for (uint32_t r = 0; r < 30; ++r) {
        devserver::TowerFloor f;
        f.boxGold = r + 1;
        t.floors.push_back(f);
    }
    t.floors[6].award = {{kIron, 2}};
    t.floors[8].award = {{kPotion, 1}, {kIron, 1}};
    t.attackGold = 50;
    // The two fights differ in scene and in number of monsters, so a test can tell which one was
    // chosen. Floors 2 and 3 are both fought in the second.
    t.fights.push_back(OneWaveLevel(0, 1, 2));
    t.fights.push_back(OneWaveLevel(0, 2, 1));
    t.rankSeconds = 3600;
    // Both values lie above the sample hero's history of 2, which puts the hero third.
    t.rankRows = {{"甲", 14}, {"乙", 5}};
    // Unit 1 is within the hero's means and allows 2 entries a day. Units 2 to 5 each break one
    // limit alone: level 99 against 20, 100000 copper against 12000, 400 gold against 300, 500
    // stamina against 120. Unit 31 costs 10 gold and names stage 0, so its level has to come from
    // elsewhere.
    t.units = {Unit(kBattleActivityUnit, 1, 100, 0, 5, 2, kActivityLevel),
               Unit(2, 99, 0, 0, 0, 0, 0),
               Unit(3, 1, 100000, 0, 0, 0, 0),
               Unit(4, 1, 0, 400, 0, 0, 0),
               Unit(5, 1, 0, 0, 500, 0, 0),
               Unit(31, 1, 0, 10, 0, 0, 0)};
    return t;
}

TowerState State(uint32_t history, uint32_t today) {
    TowerState s;
    s.history = history;
    s.today = today;
    return s;
}

// The fixture owns the ledger, so what a session writes there outlives it and is found by the next
// login. The sessions are only ever replaced through Connect.
class DevTowerTest : public SampleSessionTest {
protected:
    // The extra level and the tables are in place before Connect builds a session on them. The
    // ASSERT_NO_FATAL_FAILURE wrappers matter because a failed ASSERT leaves only the helper it
    // stands in; without them the test would run on with no usable session.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        world.battle.levels.push_back(OneWaveLevel(kActivityLevel, 1, 1));
        tables = Tables();
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // A new connection of the demo hero with the test's ledger and tables.
    void Connect() {
        session.reset(new devserver::DevSession(world, accounts));
        // Ledger and tables are handed over before the login is fed, since the login is where the
        // hero's tower is picked up. A test that changes `tables` connects again so that the new
        // session gets the changed ones.
        session->SetTowerLedger(&ledger);
        session->SetTowerTables(tables);
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
        ASSERT_NE(nullptr, session->Tower());
    }
    // The hero's tower as a new login finds it.
    void ConnectWith(const TowerState& state) {
        // The key is the demo hero's name, the same one Tower() looks up. The assignment replaces
        // whatever an earlier connection left, and it has to come before the login.
        ledger.heroes["演示英雄"] = state;
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // Reads the ledger's entry rather than the session's own view, so the tests check what is
    // kept. at() throws when the hero has no entry yet.
    TowerState& Tower() { return ledger.heroes.at(session->HeroName()); }
    // Asks for the subjects with 41 and returns the text of the last one named TimePrision whose
    // sequenceB is not negative, or an empty string when none came. The ack marks are cleared
    // first so that an acknowledged subject does not count as already delivered.
    std::string Page() {
        for (devserver::WorldSubject& s : world.subjects) s.ack = false;
        std::string page;
        for (const Bytes& f : WithoutCombat(Feed(IntRequest(41, 0)))) {
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            if (s.sequenceB >= 0 && Str(s.name) == "TimePrision") page = Str(s.xml);
        }
        return page;
    }
    // Searches every note held at that moment for a part of its text, not just the last request's
    // note.
    bool NoteHas(const std::string& text) const {
        return std::any_of(notes.begin(), notes.end(),
                           [&text](const std::string& n) { return n.find(text) != std::string::npos; });
    }
    // Kills every monster of a first wave, one hit each.
    std::vector<Bytes> Kill(unsigned instance, const MonsterFlashList& monsters) {
        // targetCount serves both as the next free index and as the number sent. Targets go by
        // battleId because the monsters of a wave share one npcId.
        NetPacket_SkillAttack p(276);
        p.battleInstanceId = instance;
        p.casterBattleId = world.battle.heroBattleId;
        for (const MonsterFlash& m : monsters) p.targets[p.targetCount++].battleId = m.battleId;
        return Feed(FrameOf(p));
    }
    // The next floor fought and won: the frames after the win's 284.
    std::vector<Bytes> WinNextFloor(uint32_t floor) {
        // The floor is only checked, not asked for: 355 carries no floor, and the session picks
        // the one after today's. The fight must be started with 295 before the attack. An empty
        // result means failure, since a won floor has at least its 360 and 359 after the 284, so
        // callers assert that it is not empty.
        const std::vector<Bytes> entered = Feed(NullRequest(355));
        EXPECT_EQ(1u, entered.size());
        // EXPECT_EQ does not stop the function, so this return is what keeps entered[0] from being
        // read out of an empty vector.
        if (entered.size() != 1) return {};
        const NetPacket_EnterTimePrision enter = Parse<NetPacket_EnterTimePrision>(entered[0], 267);
        EXPECT_EQ(floor, enter.floor);
        EXPECT_EQ((std::vector<unsigned>{285, 292}), Ids(Feed(NullRequest(295))));
        std::vector<Bytes> frames = Kill(enter.battleInstanceId, enter.monsters);
        const auto win =
            std::find_if(frames.begin(), frames.end(), [](const Bytes& f) { return IdOf(f) == 284; });
        EXPECT_NE(frames.end(), win);
        return win == frames.end() ? std::vector<Bytes>() : std::vector<Bytes>(win + 1, frames.end());
    }
    // "id:value" of each one-int frame, the others by id.
    static std::vector<std::string> Ints(const std::vector<Bytes>& frames) {
        std::vector<std::string> shown;
        for (const Bytes& f : frames) {
            const unsigned id = IdOf(f);
            // The first int names the balance (0 copper, 1 gold, 20 stamina) and the second its
            // new amount, so 50 gold off 300 shows as "113:1=250".
            if (id == 113) {
                const NetPacket_IntInt v = Parse<NetPacket_IntInt>(f, 113);
                shown.push_back("113:" + std::to_string(v.n1) + "=" + std::to_string(v.n2));
            } else if (id >= 357 && id <= 360) {
                shown.push_back(std::to_string(id) + ":" + std::to_string(Parse<NetPacket_Int>(f, id).n1));
            } else {
                shown.push_back(std::to_string(id));
            }
        }
        return shown;
    }
    // Builds the 364 form of an entry. Its other form, 365, is a plain int request with the unit
    // alone and has no double mode.
    static Bytes Enter(uint32_t unit, unsigned char doubleMode = 0) {
        NetPacket_BattleActivityServer p(364);
        p.unitId = unit;
        p.activityId = 3;
        p.doubleMode = doubleMode;
        return FrameOf(p);
    }
    TowerTables tables;
    devserver::TowerLedger ledger;
};

// ---- the page ----

TEST_F(DevTowerTest, ThePageStartsFromTheWorldAndIsKeptAcrossLogins) {
    // The sample page: HFloor 2, DFloor 1, floor 1 completed, an extra buff.
    EXPECT_EQ(2u, Tower().history);
    EXPECT_EQ(1u, Tower().today);
    EXPECT_TRUE(Tower().IsComplete(1));
    EXPECT_EQ("1;100", Tower().extraBuffs);
    ASSERT_FALSE(WinNextFloor(2).empty());
    // The won fight is still running until 262 leaves it, and a 355 during a fight is refused, so
    // floor 3 could not be entered without this.
    ASSERT_FALSE(Feed(NullRequest(262)).empty());
    ASSERT_FALSE(WinNextFloor(3).empty());
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Complete holds one bit a floor, floor 1 lowest: floor 1 from the sample and the won floors 2
    // and 3 give 1 + 2 + 4 = 7. The Connect before it is a new login, so the text comes from the
    // ledger.
    EXPECT_EQ(
        "<TimePrision HFloor=\"3\" DFloor=\"3\" TFloor=\"0\" Reset=\"0\" Complete=\"7;\" EBuff=\"1;100\"/>",
        Page());
}

TEST_F(DevTowerTest, APageIsReadWithinItsBounds) {
    // The refused pages each break one bound: 4294967296 is one more than 32 bits hold, Reset
    // takes no 2, Complete has at most eight words, and its words and those of EBuff must be
    // numbers. A page without attributes is accepted.
    const struct {
        const char* xml;
        bool ok;
    } cases[] = {
        {"<TimePrision HFloor=\"40\" DFloor=\"33\" Reset=\"1\" Complete=\"0;1;\" EBuff=\"1;-5;4;20\"/>",
         true},
        {"<TimePrision/>", true},
        {"<TimePrision Reset=\"TRUE\"/>", true},
        {"<Active/>", false},
        {"<TimePrision HFloor=\"4294967296\"/>", false},
        {"<TimePrision Reset=\"2\"/>", false},
        {"<TimePrision Complete=\"1;2;3;4;5;6;7;8;9\"/>", false},
        {"<TimePrision Complete=\"1;x\"/>", false},
        {"<TimePrision EBuff=\"1;&quot;/&gt;\"/>", false},
    };
    for (const auto& c : cases) {
        TowerState s;
        EXPECT_EQ(c.ok, s.ReadPage(c.xml)) << c.xml;
        if (!c.ok) continue;
        // The round trip compares two written pages and not the input, because an input may leave
        // attributes out or spell them differently.
        TowerState again;
        EXPECT_TRUE(again.ReadPage(s.PageXml())) << c.xml;
        EXPECT_EQ(s.PageXml(), again.PageXml()) << c.xml;
    }
    TowerState s;
    ASSERT_TRUE(s.ReadPage(cases[0].xml));
    EXPECT_TRUE(s.reset);
    // Each Complete word covers 32 floors. In "0;1;" the second word has its lowest bit set, which
    // is floor 32 + 1 = 33.
    EXPECT_TRUE(s.IsComplete(33));
    EXPECT_FALSE(s.IsComplete(1));
    EXPECT_FALSE(s.IsComplete(0));
    // Eight words of 32 bits end at floor 256, so 257 has no bit and is turned down.
    EXPECT_FALSE(s.Complete(257));
    EXPECT_TRUE(s.Complete(256));
}

// ---- the floors ----

TEST_F(DevTowerTest, AWonFloorIsCompletedAndABetterOneBeatsTheHistory) {
    // Floor 2 equals the history: no 358. No stage progress (112) either.
    EXPECT_EQ((std::vector<std::string>{"360:2", "359:2"}), Ints(WinNextFloor(2)));
    const std::vector<Bytes> left = Feed(NullRequest(262));
    // The award comes on leaving: nothing but 360 and 359 followed the win's 284, and 118 is the
    // last frame here.
    EXPECT_EQ((std::vector<unsigned>{262, 113, 116, 118}), Ids(left));
    EXPECT_EQ(300, Parse<NetPacket_BattleAward>(left.back(), 118).copper);
    // Floor 3 is fought in the second fight and beats the history.
    EXPECT_EQ((std::vector<std::string>{"360:3", "359:3", "358:3"}), Ints(WinNextFloor(3)));
    EXPECT_EQ(3u, Tower().history);
    EXPECT_EQ(3u, Tower().today);
    EXPECT_TRUE(Tower().IsComplete(3));
    // Floor 3 was won but not left with 262, so the battle still counts as the tower's.
    EXPECT_TRUE(session->Battle().IsTower());
}

TEST_F(DevTowerTest, TheFloorFightNamesItsTowerSceneAndMonsters) {
    const std::vector<Bytes> frames = Feed(NullRequest(355));
    ASSERT_EQ(1u, frames.size());
    const NetPacket_EnterTimePrision enter = Parse<NetPacket_EnterTimePrision>(frames[0], 267);
    EXPECT_EQ(world.battle.heroBattleId, enter.heroBattleId);
    EXPECT_EQ(2u, enter.floor);
    EXPECT_EQ(2u, enter.sceneId);  // floor 2: the second fight
    // One monster marks the second fight; the first one has two.
    ASSERT_EQ(1u, enter.monsters.size());
    EXPECT_EQ(3u, enter.monsters[0].monsterId);
    // Not a second one while it runs.
    EXPECT_TRUE(Feed(NullRequest(355)).empty());
    EXPECT_TRUE(NoteHas("the hero is fighting"));
}

TEST_F(DevTowerTest, TheTopFloorIsNotFought) {
    // Floor 29 is the last row of the table, so the next floor, 30, has none.
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(29, 29)));
    EXPECT_TRUE(Feed(NullRequest(355)).empty());
    EXPECT_TRUE(NoteHas("the top floor is reached"));
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(0, 0xFFFFFFFE)));
    EXPECT_TRUE(Feed(NullRequest(355)).empty());
    EXPECT_TRUE(NoteHas("the top floor is reached"));
    // The next floor after 0xFFFFFFFF wraps round to 0 in 32 bits, and 0 would pass for a row of
    // the table. The bound has to hold for this value too.
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(0, 0xFFFFFFFF)));
    EXPECT_TRUE(Feed(NullRequest(355)).empty());
}

// ---- the one-key challenge ----

TEST_F(DevTowerTest, TheOneKeyChallengeIsRefusedAsTheClientRefusesIt) {
    // A challenge needs a history above 10 and a today below history - 10: with 25 and 15 the
    // limit is 15 and already reached, with 26 and 15 one floor remains. The later rows pass that
    // check (40 and 29: 29 is below 30) so that only their own reason can refuse them. The flag of
    // 1 asks for the boxes; 300 - 230 = 70, and 70 + 231 is one gold too much.
    const struct {
        const char* what;
        uint32_t history, today, attackGold;
        int flag;
        const char* note;
    } cases[] = {
        {"history 10", 10, 0, 50, 0, "the history is 10 or less"},
        {"history 25, today 15", 25, 15, 50, 0, "today's floors are used up"},
        {"price above the gold", 26, 15, kDemoGold + 1, 0, "not enough gold"},
        // Rows 15..25 hold 16 + ... + 26 = 231 box gold.
        {"the boxes above the gold", 26, 15, kDemoGold - 230, 1, "not enough gold"},
        {"a flag of 2", 26, 15, 50, 2, "not a flag"},
        {"the table's end", 40, 29, 50, 0, "the top floor is reached"},
    };
    for (const auto& c : cases) {
        // The price must be changed before ConnectWith, which hands the tables to the new session.
        tables.attackGold = c.attackGold;
        ASSERT_NO_FATAL_FAILURE(ConnectWith(State(c.history, c.today)));
        EXPECT_TRUE(Feed(IntRequest(356, c.flag)).empty()) << c.what;
        EXPECT_TRUE(NoteHas(c.note)) << c.what;
        // A refusal must leave the day's floor as it was, besides sending nothing.
        EXPECT_EQ(c.today, Tower().today) << c.what;
    }
    // One gold less than the price with the boxes: accepted.
    tables.attackGold = kDemoGold - 231;
    // The price is now 69, and 69 + 231 is exactly the hero's 300 gold, so having just enough is
    // enough.
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(26, 15)));
    EXPECT_FALSE(Feed(IntRequest(356, 1)).empty());
    EXPECT_EQ(25u, Tower().today);
    // Near the table's end only the floors left are settled.
    tables.attackGold = 50;
    // From 26 only floors 27, 28 and 29 have rows, so three are settled instead of ten, still for
    // the full 50. Those rows have no award set, hence no 79, and the history of 40 is not beaten,
    // hence no 358.
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(40, 26)));
    EXPECT_EQ((std::vector<std::string>{"113:1=" + std::to_string(kDemoGold - 50), "360:27", "359:27",
                                        "360:28", "359:28", "360:29", "359:29"}),
              Ints(Feed(IntRequest(356, 0))));
}

TEST_F(DevTowerTest, TheOneKeyChallengeSettlesTenFloorsWithTheirAwardsAndBoxes) {
    // The ten floors after 5 take in rows 6 and 8, the two with award sets. The gold goes from 300
    // to 129 for the price and then to 244 when the boxes come back.
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(26, 5)));
    const std::vector<Bytes> frames = Feed(IntRequest(356, 1));
    // Price: 50 and the box gold of rows 5..15 (6 + ... + 16 = 121); back:
    // the boxes of floors 6..15 (7 + ... + 16 = 115).
    std::vector<std::string> expected = {"113:1=" + std::to_string(kDemoGold - 171)};
    for (int f = 6; f <= 15; ++f) {
        expected.push_back("360:" + std::to_string(f));
        expected.push_back("359:" + std::to_string(f));
    }
    // The goods: a new stack of iron (63), then the potions' and the iron's stacks topped up (64).
    expected.insert(expected.end(),
                    {"63", "64", "64", "79", "113:1=" + std::to_string(kDemoGold - 171 + 115)});
    EXPECT_EQ(expected, Ints(frames));
    const NetPacket_AwardItemsShowTip shown = Parse<NetPacket_AwardItemsShowTip>(
        *std::find_if(frames.begin(), frames.end(), [](const Bytes& f) { return IdOf(f) == 79; }), 79);
    EXPECT_EQ(2, shown.showWhere);
    // The tip lists the sets in floor order without merging them: 2 iron of row 6, then 1 potion
    // and 1 iron of row 8. Iron therefore stands in it twice.
    ASSERT_EQ(3u, shown.items.size());
    EXPECT_EQ(kIron, shown.items[0].itemId);
    EXPECT_EQ(2u, shown.items[0].count);
    EXPECT_EQ(kPotion, shown.items[1].itemId);
    EXPECT_EQ(15u, Tower().today);
    EXPECT_EQ(26u, Tower().history);
    for (uint32_t f = 6; f <= 15; ++f) EXPECT_TRUE(Tower().IsComplete(f)) << f;
    EXPECT_FALSE(Tower().IsComplete(16));
    // Without the boxes: the price alone, no gold back.
    ASSERT_NO_FATAL_FAILURE(ConnectWith(State(26, 5)));
    const std::vector<std::string> plain = Ints(Feed(IntRequest(356, 0)));
    // With flag 0 the gold changes once, to 250, and the list ends with the tip because no box
    // gold follows it.
    EXPECT_EQ("113:1=" + std::to_string(kDemoGold - 50), plain.front());
    EXPECT_EQ("79", plain.back());
}

// ---- the reset ----

TEST_F(DevTowerTest, TheResetIsOnceADayFor30Gold) {
    // A floor is won first so that the reset has something to clear: today stands at 2 before it
    // and at 0 after.
    ASSERT_FALSE(WinNextFloor(2).empty());
    ASSERT_FALSE(Feed(NullRequest(262)).empty());
    EXPECT_EQ((std::vector<std::string>{"113:1=" + std::to_string(kDemoGold - 30), "357:1", "359:0"}),
              Ints(Feed(NullRequest(357))));
    EXPECT_TRUE(Tower().reset);
    EXPECT_EQ(0u, Tower().today);
    // The reset clears the day's floor, the completed floors and the extra buffs, but the history
    // stays.
    EXPECT_EQ(2u, Tower().history);
    EXPECT_TRUE(Tower().complete.empty());
    EXPECT_TRUE(Tower().extraBuffs.empty());
    EXPECT_TRUE(Feed(NullRequest(357)).empty());
    EXPECT_TRUE(NoteHas("today's reset is used"));
    // The day after a new login is still the same day.
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Connect keeps the ledger, unlike ConnectWith, so the reset mark is still set for the new
    // session.
    EXPECT_TRUE(Feed(NullRequest(357)).empty());
}

// ---- the ranking ----

TEST_F(DevTowerTest, TheRankingHoldsExactly70RowsBestFirst) {
    const std::vector<Bytes> frames = Feed(NullRequest(361));
    ASSERT_EQ(1u, frames.size());
    const NetPacket_TimePrisionTopList list = Parse<NetPacket_TimePrisionTopList>(frames[0], 361);
    EXPECT_EQ(3600u, list.secondsToSettle);
    // The hero is ranked by the history, 2 on the sample page, and not by today's floor, which is
    // 1.
    EXPECT_EQ(2u, list.ownValue);
    EXPECT_EQ("甲", Str(list.entries[0].playerName));
    EXPECT_EQ(14u, list.entries[0].value);
    EXPECT_EQ("乙", Str(list.entries[1].playerName));
    EXPECT_EQ("演示英雄", Str(list.entries[2].playerName));
    EXPECT_EQ(2u, list.entries[2].value);
    // The packet has a fixed number of entries; those past the last ranked row go out with an
    // empty name and a 0.
    for (unsigned i = 3; i < NetPacket_TimePrisionTopList::c_EntryCount; ++i) {
        EXPECT_EQ("", Str(list.entries[i].playerName)) << i;
        EXPECT_EQ(0u, list.entries[i].value) << i;
    }
    // Seventy named rows: the hero's falls off the end.
    tables.rankRows.assign(70, devserver::TowerRankRow{"满", 50});
    ASSERT_NO_FATAL_FAILURE(Connect());
    const NetPacket_TimePrisionTopList full =
        Parse<NetPacket_TimePrisionTopList>(Feed(NullRequest(361)).at(0), 361);
    // All 70 rows hold 50, so the hero's 2 would come 71st. Entry 69 is the last one and must
    // still be a row of the table.
    EXPECT_EQ("满", Str(full.entries[69].playerName));
}

// ---- the battle activities ----

TEST_F(DevTowerTest, AnEntryIsRefusedForWhatTheHeroLacks) {
    TowerState full = State(2, 1);
    // The count equals the unit's num of 2, which makes the next entry one too many.
    full.activityCounts[kBattleActivityUnit] = 2;  // nNum 2
    ASSERT_NO_FATAL_FAILURE(ConnectWith(full));
    // The double mode of 2 is tried on the unit whose entries are used up and still gives "no such
    // unit", so the request's own values are checked before the day's count. Both request forms,
    // 364 and 365, are covered.
    const struct {
        const char* what;
        Bytes frame;
        const char* note;
    } cases[] = {
        {"no such unit", Enter(99), "no such unit"},
        {"unit 0 (365)", IntRequest(365, 0), "no such unit"},
        {"a negative unit (365)", IntRequest(365, -3), "no such unit"},
        {"a double mode of 2", Enter(kBattleActivityUnit, 2), "no such unit"},
        {"level 99", Enter(2), "level too low"},
        {"copper", Enter(3), "not enough copper"},
        {"gold", Enter(4), "not enough gold"},
        {"stamina (365)", IntRequest(365, 5), "not enough stamina"},
        {"the day's entries", Enter(kBattleActivityUnit), "today's entries are used up"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Feed(c.frame).empty()) << c.what;
        EXPECT_TRUE(NoteHas(c.note)) << c.what;
    }
    EXPECT_FALSE(session->Battle().InBattle());
}

TEST_F(DevTowerTest, AnEntryIsPaidFoughtAsAStageAndCountedWhenWon) {
    // The cost is taken on entry, copper before stamina and both before the 260; a cost of 0, here
    // the gold, sends no 113. No 381 goes out yet, as the count waits for the win.
    const std::vector<Bytes> frames = Feed(Enter(kBattleActivityUnit));
    ASSERT_EQ((std::vector<std::string>{"113:0=" + std::to_string(kDemoCopper - 100),
                                        "113:20=" + std::to_string(kDemoStamina - 5), "260"}),
              Ints(frames));
    const NetPacket_EnterBattleScene enter = Parse<NetPacket_EnterBattleScene>(frames.back(), 260);
    EXPECT_EQ(kActivityLevel, enter.levelId);
    EXPECT_FALSE(session->Battle().IsTower());
    ASSERT_EQ((std::vector<unsigned>{285, 292}), Ids(Feed(NullRequest(295))));
    std::vector<Bytes> won = Kill(enter.battleInstanceId, enter.monsters);
    const auto count = std::find_if(won.begin(), won.end(), [](const Bytes& f) { return IdOf(f) == 381; });
    ASSERT_NE(won.end(), count);
    const NetPacket_IntInt counted = Parse<NetPacket_IntInt>(*count, 381);
    EXPECT_EQ(static_cast<int>(kBattleActivityUnit), counted.n1);
    EXPECT_EQ(1, counted.n2);
    EXPECT_EQ(1u, Tower().activityCounts.at(kBattleActivityUnit));
    // The stage level's win goes as the client was told (112).
    EXPECT_TRUE(std::any_of(won.begin(), won.end(), [](const Bytes& f) { return IdOf(f) == 112; }));
    ASSERT_FALSE(Feed(NullRequest(262)).empty());

    // A stage battle after it counts nothing for the activity.
    const std::vector<Bytes> stage = Feed(IntInt(260, kActivityLevel, 1));
    const NetPacket_EnterBattleScene again = Parse<NetPacket_EnterBattleScene>(stage.back(), 260);
    Feed(NullRequest(295));
    won = Kill(again.battleInstanceId, again.monsters);
    EXPECT_FALSE(std::any_of(won.begin(), won.end(), [](const Bytes& f) { return IdOf(f) == 381; }));
    EXPECT_EQ(1u, Tower().activityCounts.at(kBattleActivityUnit));
}

TEST_F(DevTowerTest, TheFixedTimeEntryTakesItsGoldAndFightsTheGateLevel) {
    const std::vector<Bytes> frames = Feed(IntRequest(365, 31));
    ASSERT_EQ((std::vector<std::string>{"113:1=" + std::to_string(kDemoGold - 10), "260"}), Ints(frames));
    // Unit 31 has stage 0 in the test's tables, and the level fought is the world's gateLevel.
    EXPECT_EQ(world.battle.gateLevel, Parse<NetPacket_EnterBattleScene>(frames.back(), 260).levelId);
}

TEST_F(DevTowerTest, TheDayComesOnceALoginAfterTheMainSceneStands) {
    TowerState counted = State(2, 1);
    counted.activityCounts[kBattleActivityUnit] = 1;
    // A count of 0 is put in to show that it is not sent: only unit 1 gets a 381.
    counted.activityCounts[31] = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectWith(counted));
    std::vector<Bytes> frames = Feed(IntInt(329, 0, 6));
    const auto day =
        std::find_if(frames.begin(), frames.end(), [](const Bytes& f) { return IdOf(f) == 382; });
    ASSERT_NE(frames.end(), day);
    EXPECT_EQ(1, Parse<NetPacket_Int>(*day, 382).n1);
    // Exactly one frame follows the 382. Being an ASSERT, it also guards the read of day + 1
    // below.
    ASSERT_EQ(day + 2, frames.end());
    const NetPacket_IntInt entries = Parse<NetPacket_IntInt>(*(day + 1), 381);
    EXPECT_EQ(static_cast<int>(kBattleActivityUnit), entries.n1);
    EXPECT_EQ(1, entries.n2);
    frames = Feed(IntInt(329, 0, 6));
    EXPECT_FALSE(std::any_of(frames.begin(), frames.end(), [](const Bytes& f) { return IdOf(f) == 382; }));
    // Another kind of 329 brings nothing of it.
    ASSERT_NO_FATAL_FAILURE(Connect());
    // The new session has not sent its day yet, so the missing 382 is owed to the kind of 1 and
    // not to an earlier 329.
    frames = Feed(IntInt(329, 0, 1));
    EXPECT_FALSE(std::any_of(frames.begin(), frames.end(), [](const Bytes& f) { return IdOf(f) == 382; }));
}

// ---- the sample ----

TEST_F(DevTowerTest, TheSampleTablesReadAndNameRecordsOfTheBundle) {
    TowerTables sample;
    std::string error;
    ASSERT_TRUE(devserver::LoadTowerTables(world, &sample, &error)) << error;
    EXPECT_GE(sample.floors.size(), 2u);
    EXPECT_GE(sample.attackGold, 1u);
    // Stops here when there are no fights, because the loop below would otherwise pass without
    // having checked anything.
    ASSERT_FALSE(sample.fights.empty());
    for (const devserver::WorldBattleLevel& fight : sample.fights) {
        const uint32_t scene = fight.scenes.at(0).sceneId;
        EXPECT_FALSE(RecordOf("timeprisionsceneattribute.xml", scene).empty()) << scene;
        for (const devserver::WorldBattleMonster& m : fight.scenes[0].waves.at(0).monsters)
            EXPECT_FALSE(RecordOf("battlenpcattribute.xml", m.npcId).empty()) << m.npcId;
    }
    // The ranking packet has room for 70 rows.
    EXPECT_LE(sample.rankRows.size(), 70u);
    EXPECT_TRUE(std::any_of(sample.floors.begin(), sample.floors.end(), [](const devserver::TowerFloor& f) {
        return !f.award.empty();
    })) << "some floors give an item set";
    for (const devserver::BattleActivityUnitRow& u : sample.units)
        EXPECT_FALSE(RecordOf("battleactivityunit.xml", u.id).empty()) << u.id;
}

TEST_F(DevTowerTest, TheTownShowsTheBattleActivitiesNpcs) {
    std::map<uint32_t, uint32_t> npcs;  // unit -> NPC record
    // Asks page by page until an answer is empty or its last frame, a 46, holds a negative number.
    // The bound of 16 keeps the test from looping for ever if that end never comes.
    for (int page = 0; page < 16; ++page) {
        const std::vector<Bytes> frames = Feed(IntRequest(46, page));
        for (const Bytes& f : frames)
            if (IdOf(f) == 49) {
                const NetPacket_LoadPopulace npc = Parse<NetPacket_LoadPopulace>(f, 49);
                npcs[npc.unitId] = npc.npcId;
            }
        if (frames.empty() || Parse<NetPacket_Int>(frames.back(), 46).n1 < 0) break;
    }
    // operator[] gives 0 for a unit that was not sent, so a missing NPC fails the comparison
    // instead of throwing.
    EXPECT_EQ(10u, npcs[109]);
    EXPECT_EQ(11u, npcs[110]);
    EXPECT_NE(std::string::npos, RecordOf("populaceattribute.xml", 10).find("4C00000A"));
    EXPECT_NE(std::string::npos, RecordOf("populaceattribute.xml", 11).find("4C00000B"));
}

// ---- tower.xml ----

TEST(DevTowerFile, AFileOutOfBoundsIsRefusedAndAMissingOneLeavesNoFights) {
    const fs::path dir = MakeTempDir("devtower");
    ASSERT_FALSE(dir.empty());
    devserver::DevWorld world;
    world.dir = (dir / "world").string() + "/";
    const std::string monster = "<monster npc=\"3\" x=\"1\" y=\"2\"/>";
    // Each refused text has one fault. The accepted floor's monster has no hits attribute, so hits
    // may be left out though it may not be 0; seconds must be given and 3601 is over the limit.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"a floor", "<tower seconds=\"60\"><floor scene=\"1\">" + monster + "</floor></tower>", true},
        {"no seconds", "<tower><floor scene=\"1\">" + monster + "</floor></tower>", false},
        {"seconds beyond an hour", "<tower seconds=\"3601\"/>", false},
        {"a floor without monsters", "<tower seconds=\"60\"><floor scene=\"1\"/></tower>", false},
        {"scene 0", "<tower seconds=\"60\"><floor scene=\"0\">" + monster + "</floor></tower>", false},
        {"hits 0",
         "<tower seconds=\"60\"><floor scene=\"1\"><monster npc=\"3\" x=\"1\" y=\"2\" "
         "hits=\"0\"/></floor></tower>",
         false},
        {"a rank of floor 0", "<tower seconds=\"60\"><rank name=\"a\" floor=\"0\"/></tower>", false},
        {"a rank without a name", "<tower seconds=\"60\"><rank floor=\"3\"/></tower>", false},
        {"not a tower", "<town/>", false},
    };
    for (const auto& c : cases) {
        WriteAll(dir / "world" / "tower.xml", c.text);
        devserver::TowerTables tables;
        std::string error;
        EXPECT_EQ(c.ok, devserver::LoadTowerTables(world, &tables, &error)) << c.what << ": " << error;
        if (!c.ok) {
            // The message must name the file, so that whoever edits the tables knows where to
            // look.
            EXPECT_NE(std::string::npos, error.find("tower.xml")) << c.what << ": " << error;
        }
    }
    std::string seventeen = "<tower seconds=\"60\">";
    // Every one of the 17 floors is valid by itself, so only their number can be the reason for
    // the refusal.
    for (int i = 0; i < 17; ++i) seventeen += "<floor scene=\"1\">" + monster + "</floor>";
    WriteAll(dir / "world" / "tower.xml", seventeen + "</tower>");
    devserver::TowerTables tables;
    std::string error;
    EXPECT_FALSE(devserver::LoadTowerTables(world, &tables, &error));
    fs::remove(dir / "world" / "tower.xml");
    // With the file gone the load succeeds and leaves no fights. FightOf then gives null, which a
    // caller has to check before using it.
    EXPECT_TRUE(devserver::LoadTowerTables(world, &tables, &error)) << error;
    EXPECT_TRUE(tables.fights.empty());
    EXPECT_EQ(nullptr, tables.FightOf(1));
    fs::remove_all(dir);
}

TEST(DevTowerFile, TheGoldBoxesAreReckonedAsTheClientDoes) {
    // BoxGold takes today and the history and adds the eleven rows from today to today + 10, one
    // more than the ten floors settled.
    TowerTables t = Tables();
    // Rows 4..14 (5 + ... + 15 = 110) when the history reaches today + 10.
    EXPECT_EQ(110u, t.BoxGold(4, 14));
    EXPECT_EQ(1u, t.BoxGold(0, 9));  // row 0 only
    // The history of 13 is one short of 4 + 10, so nothing is added.
    EXPECT_EQ(0u, t.BoxGold(4, 13));
    // Rows past the table count nothing.
    EXPECT_EQ(29u + 30u, t.BoxGold(28, 40));
    // An empty table has no row 0 either, and the sum is 0 rather than a read past its end.
    EXPECT_EQ(0u, TowerTables().BoxGold(0, 0));
}

}  // namespace devsessiontower_test

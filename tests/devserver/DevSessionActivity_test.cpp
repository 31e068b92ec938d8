// The devserver's timed game activities (329) on the demo hero (level 20,
// 300 gold) with the test's own records: the running activities told at the
// states' request, entries checked against the records and counted (a
// battle-type entry when its battle activity is won, with 329 {id, 2}),
// entries bought for 50 gold, the days kept across logins in the "Activity"
// page; the sample's records and activities.xml.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevActivity.h"
#include "devserver/DevSession.h"
#include "devserver/DevTower.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionactivity_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::ActivityState;
using devserver::ActivityTables;
using devserver::GameActivityRow;

// Spent gold is checked against this: one bought entry at 50 should leave value 1 at 250, and six
// should leave it at 0.
const uint32_t kDemoGold = 300;
// The test's records: a battle type with two entries a day that sells more,
// a battle type without a limit, the world boss at level 30, a limited
// activity of another type (counted at its entry), one that is not run.
const uint32_t kTraining = 3;
const uint32_t kIsland = 4;
const uint32_t kBoss = 1;
const uint32_t kGifts = 13;
const uint32_t kThief = 6;
// The battle activity unit the client then enters (364) and its stage.
const uint32_t kUnit = 1;
const uint32_t kActivityLevel = 9901;  // no level of the sample world

// A num of 0 means no daily limit, as for kIsland and kThief below. The level is the least the
// hero must have, so 30 keeps the level 20 demo hero out.
GameActivityRow Row(uint32_t id, uint32_t type, uint32_t level, uint32_t num, bool buyable) {
    GameActivityRow r;
    r.id = id;
    r.type = type;
    r.level = level;
    r.num = num;
    r.buyable = buyable;
    return r;
}

ActivityTables Tables() {
    ActivityTables t;
    t.rows = {Row(kBoss, 2, 30, 1, false), Row(kTraining, 0, 1, 2, true), Row(kIsland, 0, 1, 0, false),
              Row(kThief, 3, 1, 0, false), Row(kGifts, 4, 1, 1, false)};
    // The order here is neither by id nor that of the rows. The states test expects its frames in
    // just this order, 6 before 3, so sorting the list would fail it.
    t.running = {kThief, kTraining};
    return t;
}

// One scene, one wave and one monster, so that the fight is over after a single attack.
// WinBattleActivity sends just one, and a second wave or monster hit would leave it without its
// 284.
devserver::WorldBattleLevel OneWaveLevel(uint32_t id) {
    devserver::WorldBattleLevel level;
    level.levelId = id;
    level.seconds = 180;
    level.evaluation = 3;
    devserver::WorldBattleScene s;
    s.sceneId = 1;
    devserver::WorldBattleWave wave;
    devserver::WorldBattleMonster m;
    m.npcId = 3;
    m.x = 500;
    m.y = 64;
    // A second hit needed here would keep the single 276 of WinBattleActivity from winning.
    m.hits = 1;
    wave.monsters.push_back(m);
    s.waves.push_back(wave);
    level.scenes.push_back(s);
    return level;
}

class DevActivityTest : public SampleSessionTest {
protected:
    // The level, the unit and the records have to be in place before Connect, which builds the
    // session on this world and hands it the tables. ASSERT_NO_FATAL_FAILURE is needed because a
    // failed ASSERT in a helper leaves only that helper, and SetUp would otherwise go on with a
    // half-made session.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        world.battle.levels.push_back(OneWaveLevel(kActivityLevel));
        devserver::BattleActivityUnitRow unit;
        unit.id = kUnit;
        unit.level = 1;
        unit.stage = kActivityLevel;
        towerTables.units = {unit};
        tables = Tables();
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // A new connection of the demo hero with the test's ledgers and tables.
    void Connect() {
        // The session is replaced while the ledgers stay in the fixture and are passed by address.
        // That is how a test plays a second login: what the old session counted is there for the
        // new one.
        session.reset(new devserver::DevSession(world, accounts));
        session->SetActivityLedger(&ledger);
        session->SetActivityTables(tables);
        session->SetTowerLedger(&towerLedger);
        session->SetTowerTables(towerTables);
        // The full name picks the free function. Inside the class a plain Feed finds the fixture's
        // own, which takes just the frame.
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
        ASSERT_NE(nullptr, session->Activities());
    }
    // Reads with find and not with [], so that asking for a day does not add one to the ledger. An
    // activity without a day gives a default one. A hero without a state makes at() throw, which
    // fails the test.
    devserver::ActivityDay Day(uint32_t id) {
        const ActivityState& s = ledger.heroes.at(session->HeroName());
        const auto found = s.days.find(id);
        return found == s.days.end() ? devserver::ActivityDay() : found->second;
    }
    // "id,kind" of each 329 frame, the others by id.
    static std::vector<std::string> Shown(const std::vector<Bytes>& frames) {
        std::vector<std::string> shown;
        for (const Bytes& f : frames) {
            if (IdOf(f) == 329) {
                const NetPacket_IntInt p = Parse<NetPacket_IntInt>(f, 329);
                shown.push_back(std::to_string(p.n1) + "," + std::to_string(p.n2));
            } else if (IdOf(f) == 113) {
                // A changed value shows as "113:" with its number and its new amount, so a
                // purchase from 300 gold reads "113:1=250".
                const NetPacket_IntInt v = Parse<NetPacket_IntInt>(f, 113);
                shown.push_back("113:" + std::to_string(v.n1) + "=" + std::to_string(v.n2));
            } else {
                shown.push_back(std::to_string(IdOf(f)));
            }
        }
        return shown;
    }
    // The refusal's text, when the request was refused with it alone.
    static std::string Refusal(const std::vector<Bytes>& frames) {
        // Anything but a single frame 9 gives a text that matches no expected refusal, so the
        // caller's comparison fails and prints it. A refusal sent along with other frames counts
        // as none.
        if (frames.size() != 1 || IdOf(frames[0]) != 9) return "(not refused)";
        const NetPacket_IntString r = Parse<NetPacket_IntString>(frames[0], 9);
        // The refused request's id comes back with the top bit set: 329 is 0x149, so n1 is
        // 0x80000149, a negative number once it is an int.
        EXPECT_EQ(static_cast<int>(0x80000000u | 329u), r.n1);
        return Str(r.str1);
    }
    // The battle activity entered at the NPC (364) and won: the frames after
    // the win's 284.
    std::vector<Bytes> WinBattleActivity() {
        // Asks for the unit's battle with 364, takes the battle's and the monsters' ids from the
        // 260 that ends the answer, and strikes once with 276. An empty result can mean a failed
        // step as well as a win with nothing after it. The EXPECTs tell the two apart, since they
        // fail the test while the function still returns.
        NetPacket_BattleActivityServer ask(364);
        ask.unitId = kUnit;
        ask.activityId = kTraining;
        const std::vector<Bytes> entered = Feed(FrameOf(ask));
        EXPECT_FALSE(entered.empty());
        // EXPECT_FALSE does not leave the function, so the empty case is caught again before
        // back() is used.
        if (entered.empty() || IdOf(entered.back()) != 260) return {};
        const NetPacket_EnterBattleScene enter = Parse<NetPacket_EnterBattleScene>(entered.back(), 260);
        Feed(NullRequest(295));
        NetPacket_SkillAttack hit(276);
        hit.battleInstanceId = enter.battleInstanceId;
        hit.casterBattleId = world.battle.heroBattleId;
        // targetCount serves as the index and is raised in the same step, so the count sent
        // matches the targets filled in.
        for (const MonsterFlash& m : enter.monsters) hit.targets[hit.targetCount++].battleId = m.battleId;
        const std::vector<Bytes> frames = Feed(FrameOf(hit));
        const auto win =
            std::find_if(frames.begin(), frames.end(), [](const Bytes& f) { return IdOf(f) == 284; });
        EXPECT_NE(frames.end(), win);
        // Starts one past the win, so the 284 itself is left out. The end iterator must not be
        // raised by one, hence the check.
        return win == frames.end() ? std::vector<Bytes>() : std::vector<Bytes>(win + 1, frames.end());
    }
    // A won battle and the states' request may bring other frames too. Keeping the 329s lets a
    // test compare their order and number without listing the rest.
    static std::vector<std::string> Only329(const std::vector<Bytes>& frames) {
        std::vector<Bytes> kept;
        for (const Bytes& f : frames)
            if (IdOf(f) == 329) kept.push_back(f);
        return Shown(kept);
    }
    // Gives the XML of the "Activity" page as the client would receive it, taken from the answer
    // to one request 41, since no further frame is sent here. Subjects with a negative sequenceB
    // are passed over. If no page comes the result is an empty string, which ReadPage accepts as a
    // page without days, so callers should look a day up with at() to notice it.
    std::string Page() {
        for (devserver::WorldSubject& s : world.subjects) s.ack = false;
        std::string page;
        for (const Bytes& f : WithoutCombat(Feed(IntRequest(41, 0)))) {
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            if (s.sequenceB >= 0 && Str(s.name) == "Activity") page = Str(s.xml);
        }
        return page;
    }

    ActivityTables tables;
    // Kept by the fixture so that it lasts from one session to the next. Tests also write to it
    // directly to set up a day that is already used.
    devserver::ActivityLedger ledger;
    devserver::TowerTables towerTables;
    devserver::TowerLedger towerLedger;
};

// ---- the states ----

TEST_F(DevActivityTest, EveryStatesRequestNamesTheRunningActivities) {
    // The second round shows that answering does not use the list up. Kind 6 asks, and each
    // running activity is told with kind 0.
    for (int ask = 0; ask < 2; ++ask) {
        const std::vector<Bytes> frames = Feed(IntInt(329, 0, 6));
        EXPECT_EQ((std::vector<std::string>{"6,0", "3,0"}), Only329(frames)) << ask;
    }
    // Kinds that are no request are noted, not answered.
    EXPECT_TRUE(Feed(IntInt(329, kTraining, 3)).empty());
    // Exactly one note, so the two answered requests before it left none in the list.
    ASSERT_EQ(1u, notes.size());
    EXPECT_NE(std::string::npos, notes[0].find("not served")) << notes[0];
}

TEST_F(DevActivityTest, BeforeAHeroNothingIsAnswered) {
    // SetUp has already signed a hero in, so a new session is made that gets the tables and the
    // handshake but no login. The three requests are the states (6), an entry (1) and a purchase
    // (4).
    session.reset(new devserver::DevSession(world, accounts));
    session->SetActivityTables(tables);
    Feed(Handshake());
    EXPECT_TRUE(Feed(IntInt(329, 0, 6)).empty());
    EXPECT_TRUE(Feed(IntInt(329, kTraining, 1)).empty());
    EXPECT_TRUE(Feed(IntInt(329, kTraining, 4)).empty());
}

// ---- entries ----

TEST_F(DevActivityTest, AnEntryIsRefusedForAnUnknownIdTheLevelOrAFullDay) {
    ledger.heroes["演示英雄"].days[kTraining].entries = 2;  // nNum 2
    ledger.heroes["演示英雄"].days[kGifts].entries = 1;     // nNum 1
    // The counts above were written behind the first session's back. Connecting again shows that a
    // login keeps a day that is already full.
    ASSERT_NO_FATAL_FAILURE(Connect());
    const struct {
        const char* what;
        int id;
        const char* text;
    } cases[] = {
        {"no such record", 99, "活动不存在"},
        {"id 0", 0, "活动不存在"},
        {"a negative id", -3, "活动不存在"},
        {"level 30", static_cast<int>(kBoss), "级别不够"},
        {"the day's entries", static_cast<int>(kTraining), "活动次数己满"},
        {"the day's entries of another type", static_cast<int>(kGifts), "活动次数己满"},
    };
    // The hero is level 20, so the boss at 30 is refused by level though none of its entries is
    // used. The last two cases have used all of their num, 2 of 2 and 1 of 1, and nothing is
    // bought yet.
    for (const auto& c : cases) EXPECT_EQ(c.text, Refusal(Feed(IntInt(329, c.id, 1)))) << c.what;
    EXPECT_EQ(2u, Day(kTraining).entries);
    // A bought entry makes room for one more.
    ledger.heroes["演示英雄"].days[kTraining].bought = 1;
    // There is no new login after the change to the ledger, so the running session has to read the
    // day anew at each request. With one bought, 2 entries stand against 2 + 1 = 3 and the entry
    // goes through.
    EXPECT_EQ((std::vector<std::string>{"3,1"}), Shown(Feed(IntInt(329, kTraining, 1))));
}

TEST_F(DevActivityTest, ABattleEntryCountsWhenItsBattleIsWon) {
    // Kind 1 is answered at once, but for a type 0 record it only opens the entry. The count waits
    // for the win.
    EXPECT_EQ((std::vector<std::string>{"3,1"}), Shown(Feed(IntInt(329, kTraining, 1))));
    EXPECT_EQ(0u, Day(kTraining).entries) << "not before the battle";
    std::vector<Bytes> won = WinBattleActivity();
    // The unit's count (381), then the activity's end.
    const auto count = std::find_if(won.begin(), won.end(), [](const Bytes& f) { return IdOf(f) == 381; });
    const auto finish = std::find_if(won.begin(), won.end(), [](const Bytes& f) { return IdOf(f) == 329; });
    ASSERT_NE(won.end(), count);
    ASSERT_NE(won.end(), finish);
    // Both iterators point into the same list, so comparing them compares the order in which the
    // frames were sent.
    EXPECT_LT(count, finish);
    EXPECT_EQ((std::vector<std::string>{"3,2"}), Only329(won));
    EXPECT_EQ(1u, Day(kTraining).entries);

    // A battle activity won without an entry first finishes nothing.
    Feed(NullRequest(262));
    // No kind 1 was sent since the last win. That win closed its entry, so this battle gives no
    // kind 2 and the day stays at 1.
    won = WinBattleActivity();
    EXPECT_TRUE(Only329(won).empty());
    EXPECT_EQ(1u, Day(kTraining).entries);

    // The second entry of the day still goes; the third is refused.
    EXPECT_EQ((std::vector<std::string>{"3,1"}), Shown(Feed(IntInt(329, kTraining, 1))));
    Feed(NullRequest(262));
    // The entry was opened before the 262 and still counts after it. This win brings the day to 2
    // of 2, which is why the next request is refused.
    EXPECT_EQ((std::vector<std::string>{"3,2"}), Only329(WinBattleActivity()));
    EXPECT_EQ("活动次数己满", Refusal(Feed(IntInt(329, kTraining, 1))));
}

TEST_F(DevActivityTest, OtherEntriesCountWhenAnswered) {
    // Types 3 and 4 need no battle: the answer and the count come together, and no kind 2 follows.
    EXPECT_EQ((std::vector<std::string>{"6,1"}), Shown(Feed(IntInt(329, kThief, 1))));
    EXPECT_EQ(1u, Day(kThief).entries);
    EXPECT_EQ((std::vector<std::string>{"13,1"}), Shown(Feed(IntInt(329, kGifts, 1))));
    EXPECT_EQ("活动次数己满", Refusal(Feed(IntInt(329, kGifts, 1))));
    // Without a limit entries keep going.
    EXPECT_EQ((std::vector<std::string>{"6,1"}), Shown(Feed(IntInt(329, kThief, 1))));
    // kThief has a num of 0, so a second entry is taken and counted where kGifts, with a num of 1,
    // was refused.
    EXPECT_EQ(2u, Day(kThief).entries);
}

// ---- bought entries ----

TEST_F(DevActivityTest, AnEntryIsBoughtForFiftyGold) {
    // The new amount of gold comes before the purchase is confirmed with kind 5. 300 - 50 = 250 is
    // told as value 1.
    EXPECT_EQ((std::vector<std::string>{"113:1=" + std::to_string(kDemoGold - 50), "3,5"}),
              Shown(Feed(IntInt(329, kTraining, 4))));
    // A purchase raises bought and leaves num alone. The day's room is the sum of the two.
    EXPECT_EQ(1u, Day(kTraining).bought);
}

TEST_F(DevActivityTest, ABuyIsRefusedForAnUnknownIdARecordThatSellsNoneOrTheGold) {
    const struct {
        const char* what;
        int id;
        const char* text;
    } cases[] = {
        {"no such record", 99, "活动不存在"},
        {"a negative id", -1, "活动不存在"},
        {"no more entries sold", static_cast<int>(kIsland), "该活动不能增加次数"},
    };
    // kIsland has a record, but one with buyable off, so its refusal differs from that of an id
    // without a record.
    for (const auto& c : cases) EXPECT_EQ(c.text, Refusal(Feed(IntInt(329, c.id, 4)))) << c.what;
    // 300 gold buys six entries; the seventh is refused and takes nothing.
    std::vector<std::string> last;
    // Only the last answer is kept: 300 - 6 * 50 = 0. The record's num of 2 does not limit how
    // many entries can be bought.
    for (int i = 0; i < 6; ++i) last = Shown(Feed(IntInt(329, kTraining, 4)));
    EXPECT_EQ((std::vector<std::string>{"113:1=0", "3,5"}), last);
    EXPECT_EQ("元宝不足", Refusal(Feed(IntInt(329, kTraining, 4))));
    // Still six after the seventh request, so a refusal for lack of gold adds nothing to the day.
    EXPECT_EQ(6u, Day(kTraining).bought);
    EXPECT_EQ(0u, Day(kIsland).bought);
}

// ---- the page ----

TEST_F(DevActivityTest, TheDaysStartFromThePageAndAreKeptAcrossLogins) {
    // The sample page counts one entry of 定时体力 (2), which the test's
    // records lack, and none of the world boss.
    EXPECT_EQ((std::vector<uint32_t>{kBoss}), [&] {
        // Looked at before any request, so these are just the days the login made. Activity 2 is
        // missing because it has no record here.
        std::vector<uint32_t> ids;
        for (const auto& d : ledger.heroes.at("演示英雄").days) ids.push_back(d.first);
        return ids;
    }());
    Feed(IntInt(329, kTraining, 4));
    Feed(IntInt(329, kThief, 1));
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ(1u, Day(kTraining).bought);
    EXPECT_EQ(1u, Day(kThief).entries);
    // The days are checked twice: above in the ledger after a new login, and here in the page the
    // client is sent, read back from its text.
    ActivityState read;
    ASSERT_TRUE(read.ReadPage(Page(), tables));
    EXPECT_EQ(1u, read.days.at(kTraining).bought);
    EXPECT_EQ(1u, read.days.at(kThief).entries);
    EXPECT_EQ(0u, read.days.at(kBoss).entries);
}

TEST(DevActivityState, APageReadsOnlyAnActivityWithValuesInRange) {
    const ActivityTables t = Tables();
    const struct {
        const char* what;
        const char* xml;
        bool ok;
        size_t days;
    } cases[] = {
        {"no page", "", true, 0},
        {"the client's page",
         "<Activity><GameActivity nActivityID=\"3\" onActivity=\"False\" nNum=\"1\" "
         "nGoldAddNum=\"2\" StartActivity=\"True\"/></Activity>",
         true, 1},
        {"an id without a record", "<Activity><GameActivity nActivityID=\"77\" nNum=\"1\"/></Activity>", true,
         0},
        {"another subject", "<Active/>", false, 0},
        {"no XML", "<Activity", false, 0},
        {"no id", "<Activity><GameActivity nNum=\"1\"/></Activity>", false, 0},
        {"a negative count", "<Activity><GameActivity nActivityID=\"3\" nNum=\"-1\"/></Activity>", false, 0},
        {"a count beyond 31 bits",
         "<Activity><GameActivity nActivityID=\"3\" nGoldAddNum=\"2147483648\"/></Activity>", false, 0},
    };
    // Each case gets a fresh state. A page is refused for a missing id or a count out of range,
    // while an id without a record is skipped and the rest still reads. The number of days is
    // compared only for pages that read.
    for (const auto& c : cases) {
        ActivityState s;
        EXPECT_EQ(c.ok, s.ReadPage(c.xml, t)) << c.what;
        if (c.ok) EXPECT_EQ(c.days, s.days.size()) << c.what;
    }
    // A state written by PageXml has to read back the same, as this text is what carries the days
    // to the client.
    ActivityState s;
    s.days[kTraining].entries = 4;
    s.days[kTraining].bought = 2;
    ActivityState again;
    ASSERT_TRUE(again.ReadPage(s.PageXml(), t));
    EXPECT_EQ(4u, again.days.at(kTraining).entries);
    EXPECT_EQ(2u, again.days.at(kTraining).bought);
    // Four counted of two plus two bought: none left; an unlimited one always has.
    EXPECT_FALSE(again.HasEntryLeft(*t.Find(kTraining)));
    // The largest count that a page may hold. As kIsland's num is 0, the count is not weighed
    // against anything.
    again.days[kIsland].entries = 0x7FFFFFFF;
    EXPECT_TRUE(again.HasEntryLeft(*t.Find(kIsland)));
}

// ---- the tables ----

TEST(DevActivityTables, TheSampleRunsItsFourActivities) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    ActivityTables t;
    ASSERT_TRUE(devserver::LoadActivityTables(world, &t, &error)) << error;
    // The list keeps the order of activities.xml, as the last test of this file shows with 7
    // before 3.
    EXPECT_EQ((std::vector<uint32_t>{3, 4, 6, 7}), t.running);
    ASSERT_NE(nullptr, t.Find(3));
    EXPECT_EQ(0u, t.Find(3)->type);
    EXPECT_EQ(5u, t.Find(3)->num);
    EXPECT_TRUE(t.Find(3)->buyable);
    ASSERT_NE(nullptr, t.Find(1));
    EXPECT_EQ(30u, t.Find(1)->level);
    EXPECT_FALSE(t.Find(4)->buyable);
}

TEST(DevActivityTables, ActivitiesXmlNamesDistinctRecords) {
    const fs::path dir = MakeTempDir("devactivity_tables");
    ASSERT_FALSE(dir.empty());
    devserver::DevWorld world;
    // The db folder lies next to the world folder, and the records are expected from there, while
    // activities.xml belongs into the world folder itself.
    world.dir = (dir / "world").string() + "/";
    fs::create_directories(dir / "world");
    WriteAll(dir / "db/counterpartdata.xml",
             "<Table><item ID=\"3\" type=\"0\" nNum=\"5\" nAddNumFlg=\"1\"/>"
             "<item ID=\"3\" type=\"2\"/>"                // a repeated id is left out
             "<item ID=\"4\" type=\"0\" nLevel=\"-1\"/>"  // so is one that does not read
             "<item ID=\"7\" type=\"5\"/></Table>");
    ActivityTables t;
    std::string error;
    ASSERT_TRUE(devserver::LoadActivityTables(world, &t, &error)) << error;
    EXPECT_TRUE(t.running.empty()) << "without activities.xml none runs";
    // Four items give two rows, 3 and 7. Type 0 for id 3 shows that the first of two equal ids is
    // the one kept.
    ASSERT_EQ(2u, t.rows.size());
    EXPECT_EQ(0u, t.Find(3)->type);
    EXPECT_EQ(nullptr, t.Find(4));

    // Id 4 is in the db file but was left out for its level of -1, so running it counts as an id
    // without a record and fails the load.
    const struct {
        const char* what;
        const char* xml;
        bool ok;
    } cases[] = {
        {"two records", "<activities><running id=\"7\"/><running id=\"3\"/></activities>", true},
        {"an id without a record", "<activities><running id=\"4\"/></activities>", false},
        {"a repeated id", "<activities><running id=\"3\"/><running id=\"3\"/></activities>", false},
        {"no id", "<activities><running/></activities>", false},
        {"another document", "<timed/>", false},
    };
    for (const auto& c : cases) {
        WriteAll(dir / "world/activities.xml", c.xml);
        ActivityTables read;
        // Emptied so that a message left from an earlier case cannot satisfy the search for
        // "activities.xml" below.
        error.clear();
        EXPECT_EQ(c.ok, devserver::LoadActivityTables(world, &read, &error)) << c.what;
        if (c.ok)
            EXPECT_EQ((std::vector<uint32_t>{7, 3}), read.running) << c.what;
        else
            EXPECT_NE(std::string::npos, error.find("activities.xml")) << c.what << ": " << error;
    }
    fs::remove_all(dir);
}

}  // namespace devsessionactivity_test

// The devserver's day on the demo hero (level 20, 21 activeness points, two
// free bag slots): the "Active" page kept in the ledger across logins, the
// activeness chests (386 kind 1), the daily missions' counters and awards
// (241, 243), and the world map's transfers (120) into the second town and
// back, with each town's units.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "base/XmlParse.h"
#include "devserver/DevActive.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/EquipPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devsessionactive_test {

using namespace Tessarine;
using namespace devloop_support;
using devserver::ActiveTables;
using devserver::RewardItems;

// Items of the sample's item table: 回春丹 and 精铁 stack (the bag holds
// 回春丹, no 精铁), 布甲 does not.
const uint32_t kPotion = 2;
const uint32_t kIron = 8;
const uint32_t kArmour = 7;
const uint32_t kDemoPoints = 21;  // the sample "Active" page

devserver::WorldMapEntry MapEntry(uint32_t id, const char* scene, int32_t x, int32_t y, uint32_t minLevel,
                                  uint32_t mission) {
    devserver::WorldMapEntry e;
    e.id = id;
    e.scene = scene;
    e.x = x;
    e.y = y;
    e.minLevel = minLevel;
    e.mission = mission;
    return e;
}

// Small tables whose every value the tests can see.
ActiveTables Tables() {
    // The demo hero is level 20, so the second band applies: chests 0 and 1 give set 1, chest 2
    // gives the empty set 3 and chest 3 gives set 2. Changing a number here moves the expected
    // results of several tests.
    ActiveTables t;
    t.activityTypes = {0, 10};
    t.hasThresholds = true;
    // The hero's 21 points reach 20 and both 21s but not 50, so only chest 1 is held back by its
    // points. The two equal values also show that a threshold counts as reached at exactly its own
    // number.
    t.thresholds = {{20, 50, 21, 21}};
    t.baseLevel = 10;
    // Levels 10-19, then 20 and above.
    t.bands = {{{9, 9, 9, 9}}, {{1, 1, 3, 2}}};
    t.itemSets[1] = {{kIron, 2}, {kPotion, 1}};
    t.itemSets[2] = {{kArmour, 3}};  // three slots: more than the bag has
    t.itemSets[3] = {};              // no item the item table knows
    t.itemSets[9] = {{kPotion, 9}};
    devserver::DailyMission daily;
    daily.id = 7;
    daily.award = 2;  // gold
    // Each pair is a counter's index and the value it must reach. The pair for counter 0 does not
    // hold the award back: the award test succeeds while that counter is still 0.
    daily.goals = {{9, 2}, {0, 5}, {10, 1}};
    t.dailyMissions.push_back(daily);
    t.dailyAwards[0] = {1, 1, 5, 100};
    // The third and fourth numbers add up to the gold paid, 15 + 300 = 315 from this row. Row 0
    // would give 105, so the sum shows which row was used.
    t.dailyAwards[2] = {1, 1, 15, 300};
    // A mission of 0 asks for none. At level 20, entries 1 and 2 are open, entries 3 and 5 wait
    // for a mission, and entry 4 is barred by its level of 30.
    t.worldMap = {MapEntry(1, "town1", 120, 340, 1, 0), MapEntry(2, "town2", 160, 320, 1, 0),
                  MapEntry(3, "town3", 880, 220, 10, 2), MapEntry(4, "town4", 200, 300, 30, 0),
                  MapEntry(5, "town5", 200, 300, 1, 3)};
    return t;
}

class DevActiveTest : public SampleSessionTest {
protected:
    void SetUp() override {
        // A fatal assertion in a helper only leaves that helper. The wrapper makes the caller stop
        // too, so no test runs on a half-loaded sample or a failed login.
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        tables = Tables();
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    // A new connection of the demo hero with the test's ledger and tables.
    void Connect() {
        session.reset(new devserver::DevSession(world, accounts));
        // The ledger and the tables go in before the login, because the login takes the hero's day
        // from them.
        session->SetActiveLedger(&ledger);
        session->SetActiveTables(tables);
        // The qualified name is needed: inside the fixture a plain Feed finds the member that
        // takes only a frame.
        devloop_support::Feed(*session, Handshake(), notes);
        ASSERT_EQ(kDemoLoginFrames, devloop_support::Feed(*session, DemoLogin(), notes).size());
        ASSERT_NE(nullptr, session->Active());
    }
    // Gives a reference into the ledger, so a test can change the hero's day directly. It needs a
    // finished login, since at() throws when the hero has no entry, and the reference dies once
    // the ledger is cleared.
    devserver::ActiveState& Day() { return ledger.heroes.at(session->HeroName()); }
    // Asks the server for its subjects and returns the XML of the "Active" one, or an empty string
    // when none is sent. The world's list is cut down to that one subject for the request, which
    // works because the session reads the list from the shared world.
    std::string Page() {
        std::vector<devserver::WorldSubject> kept;
        for (devserver::WorldSubject s : world.subjects)
            if (s.name == "Active") {
                s.ack = false;
                kept.push_back(s);
            }
        const std::vector<devserver::WorldSubject> all = world.subjects;
        world.subjects = kept;
        std::string page;
        for (const Bytes& f : WithoutCombat(Feed(IntRequest(41, 0)))) {
            const NetPacket_SynchSubject s = Parse<NetPacket_SynchSubject>(f, 41);
            // A negative sequence marks a frame that carries no page, so it is passed over.
            if (s.sequenceB >= 0 && Str(s.name) == "Active") page = Str(s.xml);
        }
        // Later logins of the same test read this list again, so the other subjects must be back
        // before then.
        world.subjects = all;
        return page;
    }
    // In a request the value is the chest's index, while in the server's answer the same field
    // carries the flags of all opened chests. Opening chest 0 thus sends 0 and gets back 1.
    static Bytes ChestRequest(uint32_t kind, uint32_t chest) {
        NetPacket_Active p(386);
        p.activityType = 0;
        p.value = chest;
        p.kind = kind;
        return FrameOf(p);
    }
    static Bytes Transfer(int id, const char* command) {
        NetPacket_IntString p(120);
        p.n1 = id;
        p.str1 = command;
        return FrameOf(p);
    }
    bool NoteHas(const std::string& text) const {
        return std::any_of(notes.begin(), notes.end(),
                           [&text](const std::string& n) { return n.find(text) != std::string::npos; });
    }
    // The unit ids of a whole unit listing (46 page by page).
    std::vector<uint32_t> TownUnits() {
        std::vector<uint32_t> ids;
        // The limit of 16 pages keeps a listing that never reports its end from looping forever.
        // The ids stay in the order they were sent, and the tests compare that order.
        for (int page = 0; page < 16; ++page) {
            const std::vector<Bytes> frames = Feed(IntRequest(46, page));
            for (const Bytes& f : frames) {
                if (IdOf(f) == 49) ids.push_back(Parse<NetPacket_LoadPopulace>(f, 49).unitId);
                if (IdOf(f) == 48) ids.push_back(Parse<NetPacket_LoadPlayer>(f, 48).unitId);
            }
            // The last frame of a page is a 46 again, and a negative number in it means nothing
            // follows.
            if (frames.empty() || Parse<NetPacket_Int>(frames.back(), 46).n1 < 0) break;
        }
        return ids;
    }

    ActiveTables tables;
    // Owned by the fixture and not by the session, so it stays when Connect replaces the session.
    // That is what lets a new login find the same day.
    devserver::ActiveLedger ledger;
};

// ---- the page ----

TEST_F(DevActiveTest, ThePageShowsTheHerosDayAndANewLoginFindsItAgain) {
    devserver::ActiveState read;
    ASSERT_TRUE(read.ReadPage(Page()));
    EXPECT_EQ(0u, read.chests);
    EXPECT_EQ(kDemoPoints, read.Points());
    ASSERT_EQ(8u, read.tasks.size());
    EXPECT_EQ(std::make_pair(0u, 4u), read.tasks[0]);
    EXPECT_EQ(std::make_pair(10u, 1u), read.tasks[4]);

    // The flags hold one bit for each chest: 5 is 1 + 4, so chests 0 and 2 are open. Count(0) then
    // raises activity 0 from the sample's 4 to 5.
    Day().chests = 5;
    Day().Count(0);
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(read.ReadPage(Page()));
    EXPECT_EQ(5u, read.chests);
    EXPECT_EQ(std::make_pair(0u, 5u), read.tasks[0]);
}

TEST_F(DevActiveTest, AHeroWithoutAPageStartsWithTheTablesActivities) {
    world.subjects.erase(std::remove_if(world.subjects.begin(), world.subjects.end(),
                                        [](const devserver::WorldSubject& s) { return s.name == "Active"; }),
                         world.subjects.end());
    // Removing the subject is not enough, because the login in SetUp has already put the sample's
    // page into the ledger.
    ledger.heroes.clear();
    ASSERT_NO_FATAL_FAILURE(Connect());
    EXPECT_EQ("<Active GetGoodsFlg=\"0\"><active ntype=\"0\" curnum=\"0\"/><active ntype=\"10\" curnum=\"0\"/></Active>",
              session->Active()->PageXml());
}

TEST_F(DevActiveTest, PagesOutOfRangeDoNotRead) {
    devserver::ActiveState state;
    // The numbers lie just past a limit: 256 needs a ninth bit, and 4294967296 is 2^32, one more
    // than 32 bits hold. The other pages are an unclosed tag, a wrong root and a negative type.
    for (const char* bad : {"<Active", "<Other GetGoodsFlg=\"1\"/>", "<Active GetGoodsFlg=\"256\"/>",
                            "<Active><active ntype=\"-1\"/></Active>",
                            "<Active><active ntype=\"0\" curnum=\"4294967296\"/></Active>"})
        EXPECT_FALSE(state.ReadPage(bad)) << bad;
    EXPECT_TRUE(state.ReadPage("<Active><active curnum=\"3\"/></Active>"));
    EXPECT_EQ(std::make_pair(0u, 3u), state.tasks.at(0)) << "a missing type reads as 0";
}

// ---- the chests ----

TEST_F(DevActiveTest, AChestOpensOnceIntoTheBagAndIsShown) {
    // Chest 0 gives set 1. The potion joins the stack already in the bag and the iron takes one of
    // the two free slots, so everything fits.
    std::vector<Bytes> frames = Feed(ChestRequest(1, 0));
    ASSERT_GE(frames.size(), 3u);
    const NetPacket_Active flags = Parse<NetPacket_Active>(frames[0], 386);
    EXPECT_EQ(0u, flags.activityType);
    EXPECT_EQ(1u, flags.value);
    EXPECT_EQ(1u, flags.kind);
    const NetPacket_AwardItemsShowTip shown = Parse<NetPacket_AwardItemsShowTip>(frames.back(), 79);
    EXPECT_EQ(2, shown.showWhere);
    RewardItems items;
    for (const AwardItemNetDefine& i : shown.items) items.emplace_back(i.itemId, i.count);
    EXPECT_EQ((RewardItems{{kIron, 2}, {kPotion, 1}}), items);
    // The flags come first and the tip last, and only bag updates may stand between them.
    for (size_t i = 1; i + 1 < frames.size(); ++i) EXPECT_TRUE(IdOf(frames[i]) == 63 || IdOf(frames[i]) == 64);
    EXPECT_EQ(1u, Day().chests);

    // Opened once a day; the next chest's bit adds to the flags.
    EXPECT_TRUE(Feed(ChestRequest(1, 0)).empty());
    EXPECT_TRUE(NoteHas("already opened"));
    EXPECT_TRUE(Feed(ChestRequest(1, 3)).empty()) << "chest 3's set is too much for the bag";
    EXPECT_TRUE(NoteHas("the bag is full"));
    // A refused chest must not set its bit, or the hero would lose it for the day without getting
    // the items.
    EXPECT_EQ(1u, Day().chests);
}

TEST_F(DevActiveTest, ChestsTheServerMustNotGiveChangeNothing) {
    // Each case breaks one condition and expects the note that belongs to it, so a refusal for
    // another reason fails the test. A null setUp leaves the tables and the day as they are.
    const struct {
        const char* name;
        uint32_t kind;
        uint32_t chest;
        std::function<void(ActiveTables&, devserver::ActiveState&)> setUp;
        const char* note;
    } cases[] = {
        {"a count, not a chest request", 0, 0, nullptr, "not a chest request"},
        {"a new day asked for", 2, 0, nullptr, "not a chest request"},
        {"chest 4", 1, 4, nullptr, "no such chest"},
        {"chest 2^32 - 1", 1, 0xFFFFFFFFu, nullptr, "no such chest"},
        {"points below the threshold", 1, 1, nullptr, "points not reached"},
        {"no thresholds", 1, 0, [](ActiveTables& t, devserver::ActiveState&) { t.hasThresholds = false; },
         "points not reached"},
        {"opened today", 1, 0, [](ActiveTables&, devserver::ActiveState& s) { s.chests = 1; }, "already opened"},
        {"a hero below the bands", 1, 0, [](ActiveTables& t, devserver::ActiveState&) { t.baseLevel = 21; },
         "nothing for the hero's level"},
        {"no bands", 1, 0, [](ActiveTables& t, devserver::ActiveState&) { t.bands.clear(); },
         "nothing for the hero's level"},
        {"a set the table lacks", 1, 0, [](ActiveTables& t, devserver::ActiveState&) { t.itemSets.erase(1); },
         "nothing for the hero's level"},
        {"an empty set", 1, 2, nullptr, "nothing for the hero's level"},
        {"a full bag", 1, 3, nullptr, "the bag is full"},
    };
    for (const auto& c : cases) {
        tables = Tables();
        // Without this the flag set by the "opened today" case would still be there for the cases
        // after it.
        ledger.heroes.clear();
        ASSERT_NO_FATAL_FAILURE(Connect());
        if (c.setUp) {
            // The change comes after the login because Day() needs the ledger entry that the login
            // makes. Connect has already passed on the unchanged tables, so they are handed over
            // again.
            c.setUp(tables, Day());
            session->SetActiveTables(tables);
        }
        const uint32_t before = Day().chests;
        EXPECT_TRUE(Feed(ChestRequest(c.kind, c.chest)).empty()) << c.name;
        EXPECT_EQ(before, Day().chests) << c.name;
        EXPECT_TRUE(NoteHas(c.note)) << c.name << ": " << (notes.empty() ? "" : notes[0]);
    }
}

TEST_F(DevActiveTest, ChestBandsFollowTheHerosLevel) {
    // With a base level of 10 a band covers ten levels: 19 gives (19 - 10) / 10 = 0 and 20 gives
    // 1. Level 500 would give 49 and is held at the last band, while level 9 lies below the first
    // and gets nothing.
    tables.bands = {{{1, 1, 1, 1}}, {{9, 9, 9, 9}}, {{2, 2, 2, 2}}};
    const struct {
        uint32_t level;
        const RewardItems* expected;
    } cases[] = {
        {9, nullptr}, {10, &tables.itemSets[1]}, {19, &tables.itemSets[1]}, {20, &tables.itemSets[9]},
        {30, &tables.itemSets[2]}, {500, &tables.itemSets[2]},
    };
    // Compares addresses, so the result must be the very set inside the tables and not an equal
    // one.
    for (const auto& c : cases) EXPECT_EQ(c.expected, tables.ChestItems(c.level, 0)) << c.level;
    EXPECT_EQ(nullptr, tables.ChestItems(20, 4));
}

// ---- daily missions ----

TEST_F(DevActiveTest, ADailyAwardNeedsItsGoalsAndIsGivenOnce) {
    EXPECT_TRUE(Feed(IntRequest(243, 7)).empty());
    EXPECT_TRUE(NoteHas("counter 9 below 2"));
    // Ten entries, with index 9 at its goal of 2. Index 10 does not exist yet, and the note now
    // names the next goal that is not met.
    Day().counters.assign({0, 0, 0, 0, 0, 0, 0, 0, 0, 2});
    EXPECT_TRUE(Feed(IntRequest(243, 7)).empty());
    EXPECT_TRUE(NoteHas("counter 10 below 1")) << "a counter past the list counts 0";
    // Counting index 10 lengthens the list to eleven entries, and the 241 answer sends the whole
    // list.
    Day().CountDaily(10);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1}),
              Parse<NetPacket_MissionDaily_FlushAll>(Feed(NullRequest(241)).at(0), 241).values);

    const std::vector<Bytes> frames = Feed(IntRequest(243, 7));
    ASSERT_EQ((std::vector<unsigned>{113, 243}), Ids(frames));
    const NetPacket_IntInt gold = Parse<NetPacket_IntInt>(frames[0], 113);
    // Only the low 16 bits are compared; the rest of the number is left out of the check.
    EXPECT_EQ(1, gold.n1 & 0xFFFF);
    EXPECT_EQ(300 + 15, gold.n2) << "level 20: the award row 2";
    EXPECT_EQ(std::vector<int>{7}, Parse<NetPacket_MissionDaily_Award>(frames[1], 243).awardIds);
    EXPECT_TRUE(Feed(IntRequest(243, 7)).empty());
    EXPECT_TRUE(NoteHas("already taken"));
    EXPECT_TRUE(Feed(IntRequest(243, 8)).empty());
    EXPECT_TRUE(NoteHas("no such daily mission"));
}

// ---- the world map ----

TEST_F(DevActiveTest, TransfersTheHeroMayNotMakeAreIgnored) {
    const struct {
        const char* name;
        int id;
        const char* note;
    } cases[] = {
        {"an unknown entry", 99, "no such entry"},
        {"entry 0", 0, "no such entry"},
        {"a negative entry", -2, "no such entry"},
        {"a level above the hero's", 4, "level too low"},
        {"a mission not completed", 3, "mission not completed"},
        {"a mission not handed in yet", 5, "mission not completed"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Feed(Transfer(c.id, "")).empty()) << c.name;
        EXPECT_TRUE(NoteHas(c.note)) << c.name;
        EXPECT_EQ("town1", session->TownScene()) << c.name;
    }
    // Handing mission 3 in opens entry 5, a scene without units of its own.
    ASSERT_EQ(86u, IdOf(Feed(IntInt(86, 7, 3)).at(0)));
    // Entry 5 asks only for level 1, so mission 3 was all that barred it.
    const std::vector<Bytes> frames = Feed(Transfer(5, ""));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ("town5", Str(Parse<NetPacket_EnterScene>(frames[0], 44).sceneName));
    EXPECT_TRUE(TownUnits().empty());
}

TEST_F(DevActiveTest, TheSecondTownIsEnteredWithItsOwnUnitsAndLeftAgain) {
    // Kept to compare with the listing after the return, which must show the same units in the
    // same order.
    std::vector<uint32_t> first = TownUnits();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first.end(), std::find(first.begin(), first.end(), 108u)) << "the messenger stands in the first town";

    std::vector<Bytes> frames = Feed(Transfer(2, "talk 4C000009-0000-0000-0000-000000000009 700,220"));
    ASSERT_EQ(1u, frames.size());
    const NetPacket_EnterScene entry = Parse<NetPacket_EnterScene>(frames[0], 44);
    EXPECT_EQ("town2", Str(entry.sceneName));
    EXPECT_EQ("talk 4C000009-0000-0000-0000-000000000009 700,220", Str(entry.command));
    EXPECT_EQ(160, entry.x);
    EXPECT_EQ(320, entry.y);
    // The hero keeps the same unit id in every town of this test, while the scene and position
    // come from the map entry.
    EXPECT_EQ(world.hero.entry.unitId, entry.unitId);
    EXPECT_EQ("town2", session->TownScene());

    const std::vector<uint32_t> second = TownUnits();
    EXPECT_EQ((std::vector<uint32_t>{301, 302, 303, 401, 402}), second);
    // A unit of the first town is not here.
    EXPECT_TRUE(Feed(IntRequest(45, 101)).empty());
    EXPECT_EQ(301u, Parse<NetPacket_LoadPopulace>(Feed(IntRequest(45, 301)).at(0), 49).unitId);
    // The trader walks its route here.
    std::vector<devserver::DevOutput> out;
    session->Step(0, &out);  // starts the schedule
    // Drops whatever the first step sent, so the check below sees only what falls due by 1500.
    out.clear();
    session->Step(1500, &out);
    const std::vector<Bytes> walked = FramesOf(out, nullptr);
    // Exactly one move is expected, so a step that also walked units of the town left behind would
    // fail here.
    ASSERT_EQ(1u, walked.size());
    EXPECT_EQ(401u, Parse<NetPacket_Server_MoveTo>(walked[0], 107).unitId);

    // A resume comes back to the second town.
    out.clear();
    session->Resume(&out);
    EXPECT_EQ("town2", Str(Parse<NetPacket_EnterScene>(FramesOf(out, nullptr).at(0), 44).sceneName));

    frames = Feed(Transfer(1, ""));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ("town1", Str(Parse<NetPacket_EnterScene>(frames[0], 44).sceneName));
    EXPECT_EQ(first, TownUnits());
}

TEST_F(DevActiveTest, NoTransferDuringAFight) {
    ASSERT_EQ(260u, IdOf(Feed(IntInt(260, 101, 1)).back()));
    // Entry 2 is open to this hero at other times, so the fight is the only reason for the
    // refusal.
    EXPECT_TRUE(Feed(Transfer(2, "")).empty());
    EXPECT_TRUE(NoteHas("the hero is fighting"));
}

// ---- the sample ----

TEST(DevActiveSample, TheBundlesTablesAndTheSecondTownRead) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    ASSERT_EQ(1u, world.otherTowns.size());
    EXPECT_EQ("town2", world.otherTowns[0].scene);
    ActiveTables tables;
    ASSERT_TRUE(devserver::LoadActiveTables(world, &tables, &error)) << error;
    EXPECT_TRUE(tables.hasThresholds);
    EXPECT_FALSE(tables.bands.empty());
    EXPECT_FALSE(tables.activityTypes.empty());
    // The bundle's own numbering differs from the small tables above: here entry 1 is the second
    // town, there it is entry 2.
    const devserver::WorldMapEntry* second = tables.FindMapEntry(1);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("town2", second->scene) << "named without its folder, as the map entry names it";
    // Each stage of the second town's scene is a stage of the bundle.
    const std::string scene = ReadAll(RepoPath("assets/scene/town2"));
    EXPECT_NE(std::string::npos, scene.find("SceneName=\"落霞镇\""));
    const std::string stages = ReadAll(RepoPath("assets/db/battlestageattribute.xml"));
    std::smatch m;
    // The match keeps iterators into the searched text, so the scene must stay in a named string
    // while m is read.
    ASSERT_TRUE(std::regex_search(scene, m, std::regex("BattleStages=\"([0-9;]+)\"")));
    for (const std::string& id : {std::string("2"), std::string("3")}) {
        EXPECT_NE(std::string::npos, m[1].str().find(id));
        EXPECT_NE(std::string::npos, stages.find("<item ID=\"" + id + "\"")) << id;
    }
    // The world map's messenger stands in both towns.
    const auto messenger = [](const devserver::WorldTown& t) {
        // The npc flag is checked along with the id, so a unit that is no npc cannot pass for the
        // messenger by its number.
        return std::any_of(t.units.begin(), t.units.end(),
                           [](const devserver::WorldTownUnit& u) { return u.npc && u.npcId == 9; });
    };
    EXPECT_TRUE(messenger(world.town));
    EXPECT_TRUE(messenger(world.otherTowns[0]));
}

TEST(DevActiveSample, ASecondTownNeedsItsScene) {
    const fs::path dir = MakeTempDir("devactive_town2");
    ASSERT_FALSE(dir.empty());
    devserver::DevWorld world;
    // The same file is written twice, first without the scene attribute, where the load must fail,
    // and then with it, where it must succeed.
    LoadWithFile(dir, "town2.xml", "<town page=\"4\"><npc unit=\"1\" npc=\"9\" x=\"1\" y=\"2\"/></town>", false,
                 "a town without its scene", &world);
    LoadWithFile(dir, "town2.xml", "<town scene=\"town2\"><npc unit=\"1\" npc=\"9\" x=\"1\" y=\"2\"/></town>",
                 true, "a town with its scene", &world);
    ASSERT_EQ(1u, world.otherTowns.size());
    EXPECT_EQ(1u, world.otherTowns[0].units.size());
    fs::remove_all(dir);
}

}  // namespace devsessionactive_test

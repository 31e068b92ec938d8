// The devserver's stage battle, frame by frame on one session of the sample
// world with a stepped clock: the entry by request and by the town's gate,
// the start, hits to deaths, waves by area, the door and the next scene, the
// win, the loss on time, the XP, revive and potion answers, the leave; and
// battle.xml checked whole at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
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
#include "net/packets/CombatPackets.h"

namespace devbattle_test {

using namespace Tessarine;
using namespace devloop_support;

// One attack step of `caster` on the given targets.
Bytes Hits(unsigned instance, unsigned caster, std::initializer_list<unsigned> targets) {
    NetPacket_SkillAttack p(276);
    p.battleInstanceId = instance;
    p.casterBattleId = caster;
    for (unsigned id : targets) p.targets[p.targetCount++].battleId = id;
    return FrameOf(p);
}

std::vector<unsigned> BattleIds(const MonsterFlashList& list) {
    std::vector<unsigned> ids;
    for (const MonsterFlash& m : list) ids.push_back(m.battleId);
    return ids;
}

const unsigned kHero = 1;
const unsigned kGate = 103;
const unsigned kLevel = 101;

class DevBattleWorld : public SampleSessionTest {
protected:
    // The notes of a step are not kept.
    std::vector<Bytes> Step(int64_t nowMs) {
        std::vector<devserver::DevOutput> out;
        session->Step(nowMs, &out);
        return FramesOf(out, nullptr);
    }
    // Enters the sample level and starts it at `nowMs`; the first wave.
    NetPacket_EnterBattleScene EnterAndStart(int64_t nowMs) {
        // Its copper and stamina are taken first.
        const std::vector<Bytes> enter = Feed(IntInt(260, kLevel, 1));
        EXPECT_EQ((std::vector<unsigned>{113, 113, 260}), Ids(enter));
        const NetPacket_EnterBattleScene scene = enter.empty()
                                                     ? NetPacket_EnterBattleScene(0)
                                                     : Parse<NetPacket_EnterBattleScene>(enter.back(), 260);
        EXPECT_EQ((std::vector<unsigned>{285, 292}), Ids(Feed(NullRequest(295))));
        EXPECT_TRUE(Step(nowMs).empty());
        return scene;
    }
    // Hits every target `times` times; the frames of the last round.
    std::vector<Bytes> Kill(const std::vector<unsigned>& ids, unsigned times) {
        std::vector<Bytes> last;
        for (unsigned t = 0; t < times; ++t) {
            last.clear();
            for (unsigned id : ids)
                for (Bytes& f : Feed(Hits(session->Battle().InstanceId(), kHero, {id}))) last.push_back(f);
        }
        return last;
    }
};

TEST_F(DevBattleWorld, ARequestOrTheGateEntersTheLevelWithItsFirstWave) {
    const struct {
        const char* what;
        Bytes frame;
    } entries[] = {
        {"request", IntInt(260, kLevel, 1)},
        {"gate talk", IntInt(82, kGate, -1)},
    };
    for (const auto& entry : entries) {
        SignIn();
        const std::vector<Bytes> frames = Feed(entry.frame);
        ASSERT_EQ((std::vector<unsigned>{113, 113, 260}), Ids(frames)) << entry.what;
        const NetPacket_EnterBattleScene enter = Parse<NetPacket_EnterBattleScene>(frames[2], 260);
        EXPECT_EQ(kHero, enter.heroBattleId) << entry.what;
        EXPECT_EQ(1u, enter.battleInstanceId) << entry.what;
        EXPECT_EQ(kLevel, enter.levelId) << entry.what;
        EXPECT_EQ(1u, enter.sceneId) << entry.what;
        EXPECT_EQ(0, enter.tutorial) << entry.what;
        ASSERT_EQ(3u, enter.monsters.size()) << entry.what;
        EXPECT_EQ((std::vector<unsigned>{2, 3, 4}), BattleIds(enter.monsters)) << entry.what;
        EXPECT_EQ(1u, enter.monsters[0].monsterId);
        EXPECT_EQ(520u, enter.monsters[0].x);
        EXPECT_EQ(64u, enter.monsters[0].y);
        EXPECT_EQ(devserver::DevBattle::kLoading, session->Battle().GetPhase());
        // No clock before the client is ready.
        EXPECT_EQ(-1, session->NextStepIn(0));
    }
}

TEST_F(DevBattleWorld, RequestsOutOfPlaceAreOnlyNoted) {
    const struct {
        const char* what;
        Bytes frame;
        size_t notes;
    } requests[] = {
        {"ready with no battle", NullRequest(295), 1},
        {"next scene with no door", IntInt(260, 0, 0), 1},
        {"neither new nor next", IntInt(260, kLevel, 2), 1},
        // The messenger is the goal of two missions, neither held.
        {"another NPC's talk", IntInt(82, 102, -1), 2},
        {"leave with no battle", NullRequest(262), 1},
        {"XP with no fight", NullRequest(275), 1},
        {"XP attack with no XP", NullRequest(277), 1},
        {"revive with no fight", NullRequest(279), 1},
        {"potion with no fight", NullRequest(280), 1},
        {"area with no wave waiting", IntRequest(296, 1), 1},
    };
    for (const auto& r : requests) {
        EXPECT_TRUE(Feed(r.frame).empty()) << r.what;
        EXPECT_EQ(r.notes, notes.size()) << r.what;
    }
    EXPECT_FALSE(session->Battle().InBattle());

    // During a battle: a second entry, and hits before the start.
    ASSERT_EQ((std::vector<unsigned>{113, 113, 260}), Ids(Feed(IntInt(260, kLevel, 1))));
    EXPECT_TRUE(Feed(IntInt(82, kGate, -1)).empty());
    EXPECT_EQ(1u, notes.size());
    EXPECT_TRUE(Feed(Hits(1, kHero, {2})).empty());
    EXPECT_EQ(2u, session->Battle().Alive().at(2));
}

// The whole level: two waves by area, the door, the boss scene, the win.
TEST_F(DevBattleWorld, ALevelIsWonThroughItsWavesAndDoor) {
    const NetPacket_EnterBattleScene enter = EnterAndStart(1000);
    const unsigned instance = enter.battleInstanceId;

    // A hit spends one of a monster's two; a target twice in one step, a
    // monster's own attack and another battle's hits count for nothing.
    EXPECT_TRUE(Feed(Hits(instance, kHero, {2, 2})).empty());
    EXPECT_EQ(1u, session->Battle().Alive().at(2));
    EXPECT_TRUE(Feed(Hits(instance, 3, {2, kHero})).empty());
    EXPECT_TRUE(Feed(Hits(instance + 1, kHero, {2})).empty());
    EXPECT_EQ(1u, notes.size());
    EXPECT_EQ(1u, session->Battle().Alive().at(2));
    std::vector<Bytes> frames = Feed(Hits(instance, kHero, {2, 77}));
    ASSERT_EQ((std::vector<unsigned>{278, 292}), Ids(frames));
    EXPECT_EQ(2u, Parse<NetPacket_RoleDead>(frames[0], 278).battleId);
    EXPECT_EQ(1, Parse<NetPacket_Int>(frames[1], 292).n1);

    // The wave dead: the next area, and the hero there brings its wave.
    frames = Kill({3, 4}, 2);
    ASSERT_EQ((std::vector<unsigned>{278, 292, 278, 292, 297}), Ids(frames));
    EXPECT_EQ(3, Parse<NetPacket_Int>(frames[3], 292).n1);
    EXPECT_EQ(1, Parse<NetPacket_Int>(frames[4], 297).n1);
    EXPECT_TRUE(Feed(IntRequest(296, 2)).empty());
    frames = Feed(IntRequest(296, 1));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ((std::vector<unsigned>{5, 6}), BattleIds(Parse<NetPacket_FlashMonster>(frames[0], 293).monsters));
    // Repeated while the hero stands there: once is enough.
    EXPECT_TRUE(Feed(IntRequest(296, 1)).empty());

    // The scene cleared: the door, then the next scene through it.
    frames = Kill({5, 6}, 2);
    ASSERT_EQ((std::vector<unsigned>{278, 292, 278, 292, 283}), Ids(frames));
    EXPECT_EQ(devserver::DevBattle::kDoorOpen, session->Battle().GetPhase());
    frames = Feed(IntInt(260, 0, 0));
    ASSERT_EQ(1u, frames.size());
    const NetPacket_EnterNextBattleScene next = Parse<NetPacket_EnterNextBattleScene>(frames[0], 261);
    EXPECT_EQ(2u, next.sceneId);
    ASSERT_EQ(3u, next.monsters.size());
    EXPECT_EQ(2u, next.monsters[0].monsterId);
    EXPECT_EQ((std::vector<unsigned>{7, 8, 9}), BattleIds(next.monsters));
    frames = Feed(NullRequest(295));
    ASSERT_EQ((std::vector<unsigned>{285, 292}), Ids(frames));
    EXPECT_EQ(0, Parse<NetPacket_Int>(frames[1], 292).n1);
    // The level's clock runs on from its first start.
    EXPECT_EQ(181000 - 61000, session->NextStepIn(61000));

    // Only the boss counts for this scene's success state.
    frames = Kill({8}, 2);
    EXPECT_EQ((std::vector<unsigned>{278}), Ids(frames));
    frames = Kill({7}, 6);
    ASSERT_EQ((std::vector<unsigned>{278, 292}), Ids(frames));
    EXPECT_EQ(1, Parse<NetPacket_Int>(frames[1], 292).n1);
    Step(73500);
    frames = Kill({9}, 2);
    // The day's counts of a won stage battle follow (386, 242).
    ASSERT_EQ((std::vector<unsigned>{278, 284, 112, 386, 242}), Ids(frames));
    const NetPacket_BattleCompleteResult win = Parse<NetPacket_BattleCompleteResult>(frames[1], 284);
    EXPECT_EQ(3u, win.result);
    EXPECT_EQ(72u, win.duration);
    // The first paid chest: 50 per cent of 20 gold; the level was cleared before.
    EXPECT_EQ(10u, win.customCoin1);
    EXPECT_EQ(0u, win.customCoin2);
    EXPECT_EQ(0u, win.resultExtra);
    // Three stars this time; the schedule keeps the hero's four.
    const NetPacket_IntInt schedule = Parse<NetPacket_IntInt>(frames[2], 112);
    EXPECT_EQ(static_cast<int>(kLevel), schedule.n1);
    EXPECT_EQ(4, schedule.n2);
    EXPECT_EQ(devserver::DevBattle::kWon, session->Battle().GetPhase());
    // Won: no time limit any more.
    EXPECT_EQ(-1, session->NextStepIn(500000));
    EXPECT_TRUE(Step(500000).empty());

    // Leaving returns the hero to the town point; the award follows.
    frames = Feed(NullRequest(262));
    ASSERT_EQ((std::vector<unsigned>{262, 113, 116, 63, 118}), Ids(frames));
    const NetPacket_LeaveBattleScene leave = Parse<NetPacket_LeaveBattleScene>(frames[0], 262);
    EXPECT_EQ(1040, leave.x);
    EXPECT_EQ(300, leave.y);
    EXPECT_EQ(0u, leave.adviceA);
    EXPECT_EQ(0u, leave.adviceB);
    EXPECT_FALSE(session->Battle().InBattle());

    // A new battle is a new instance with fresh ids.
    frames = Feed(IntInt(260, kLevel, 1));
    ASSERT_EQ((std::vector<unsigned>{113, 113, 260}), Ids(frames));
    const NetPacket_EnterBattleScene again = Parse<NetPacket_EnterBattleScene>(frames[2], 260);
    EXPECT_EQ(instance + 1, again.battleInstanceId);
    EXPECT_EQ((std::vector<unsigned>{2, 3, 4}), BattleIds(again.monsters));
}

TEST_F(DevBattleWorld, TheTimeLimitLosesTheBattle) {
    EnterAndStart(5000);
    EXPECT_EQ(180000, session->NextStepIn(5000));
    EXPECT_TRUE(Step(184999).empty());
    EXPECT_EQ(1, session->NextStepIn(184999));
    const std::vector<Bytes> frames = Step(185000);
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(286u, IdOf(frames[0]));
    EXPECT_EQ(devserver::DevBattle::kLost, session->Battle().GetPhase());
    EXPECT_EQ(-1, session->NextStepIn(185000));
    // Lost: hits, XP and potions change nothing; the leave still answers.
    EXPECT_TRUE(Kill({2, 3, 4}, 2).empty());
    EXPECT_TRUE(Feed(NullRequest(275)).empty());
    EXPECT_TRUE(Feed(NullRequest(280)).empty());
    // The leave, then the loss's award: money -1 and nothing else.
    const std::vector<Bytes> leave = Feed(NullRequest(262));
    ASSERT_EQ((std::vector<unsigned>{262, 118}), Ids(leave));
    const NetPacket_BattleAward award = Parse<NetPacket_BattleAward>(leave[1], 118);
    EXPECT_EQ(-1, award.copper);
    EXPECT_EQ(NetPacket_BattleAward::c_KindBattleResult, award.kind);
    EXPECT_EQ(0, award.experience);
    EXPECT_TRUE(award.items.empty());
}

// A resumed session enters the town: no loss arrives there later.
TEST_F(DevBattleWorld, AResumeEndsTheBattle) {
    EnterAndStart(0);
    std::vector<devserver::DevOutput> out;
    session->Resume(&out);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(44u, IdOf(Bytes(out[0].frame.begin(), out[0].frame.end())));
    EXPECT_FALSE(session->Battle().InBattle());
    EXPECT_EQ(-1, session->NextStepIn(0));
    EXPECT_TRUE(Step(200000).empty());
}

TEST_F(DevBattleWorld, XPRevivesAndPotionsAreAnswered) {
    EnterAndStart(0);
    std::vector<Bytes> frames = Feed(NullRequest(275));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(1, Parse<NetPacket_Int>(frames[0], 275).n1);
    EXPECT_TRUE(Feed(NullRequest(275)).empty());
    // Each XP attack strikes every monster once: two kill the wave.
    EXPECT_TRUE(Feed(NullRequest(277)).empty());
    frames = Feed(NullRequest(277));
    EXPECT_EQ((std::vector<unsigned>{278, 292, 278, 292, 278, 292, 297}), Ids(frames));
    for (int i = 3; i < 10; ++i) EXPECT_TRUE(Feed(NullRequest(277)).empty()) << i;
    frames = Feed(NullRequest(277));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(0, Parse<NetPacket_Int>(frames[0], 275).n1);
    EXPECT_TRUE(Feed(NullRequest(277)).empty());

    frames = Feed(NullRequest(279));
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(279u, IdOf(frames[0]));

    for (int i = 0; i < 5; ++i) {
        frames = Feed(NullRequest(280));
        ASSERT_EQ(1u, frames.size()) << i;
        const NetPacket_IntInt potion = Parse<NetPacket_IntInt>(frames[0], 280);
        EXPECT_EQ(300, potion.n1);
        EXPECT_EQ(100, potion.n2);
    }
    EXPECT_TRUE(Feed(NullRequest(280)).empty());
    EXPECT_EQ(1u, notes.size());
}

// Over loopback: the gate's talk opens the level, the server's loop keeps
// the battle's clock, and the leave brings the hero back.
TEST(DevBattleLoop, TheGateOpensALevelOnTheRealServer) {
    const fs::path dir = MakeTempDir("devbattle_loop");
    ASSERT_FALSE(dir.empty());
    {
        RunningServer server;
        ASSERT_TRUE(server.Start(RepoPath("assets/devserver"), (dir / "transcript.txt").string()));
        LoopClient client;
        ASSERT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        ASSERT_EQ(6, IdOf(client.Next()));
        client.Send(DemoLogin());
        ASSERT_EQ(9, IdOf(client.Next()));
        ASSERT_EQ(12, IdOf(client.Next()));
        ASSERT_EQ(40, IdOf(client.Next()));
        ASSERT_EQ(58, IdOf(client.Next()));
        for (size_t i = 0; i < kDemoPets; ++i) ASSERT_EQ(307, IdOf(client.Next()));  // the pets
        ASSERT_EQ(380, IdOf(client.Next()));
        client.Send(IntInt(82, kGate, -1));
        EXPECT_EQ(113, IdOf(client.Next()));
        EXPECT_EQ(113, IdOf(client.Next()));
        const NetPacket_EnterBattleScene enter = Parse<NetPacket_EnterBattleScene>(client.Next(), 260);
        EXPECT_EQ(kLevel, enter.levelId);
        client.Send(NullRequest(295));
        EXPECT_EQ(285, IdOf(client.Next()));
        EXPECT_EQ(292, IdOf(client.Next()));
        // The loop goes on answering while the battle's clock runs.
        client.Send(Ping());
        EXPECT_EQ(10, IdOf(client.Next()));
        client.Send(NullRequest(262));
        const NetPacket_LeaveBattleScene leave = Parse<NetPacket_LeaveBattleScene>(client.Next(), 262);
        EXPECT_EQ(1040, leave.x);
        client.tcp.Close();
    }
    fs::remove_all(dir);
}

// ---- the sample bundle's records behind battle.xml ----

TEST_F(DevBattleWorld, TheSampleLevelNamesRecordsOfTheBundle) {
    const devserver::WorldBattle& battle = world.battle;
    ASSERT_FALSE(battle.levels.empty());
    for (const devserver::WorldBattleLevel& level : battle.levels) {
        const std::string record = RecordOf("battlestagedlevelattribute.xml", level.levelId);
        ASSERT_FALSE(record.empty()) << level.levelId;
        // The gate's level shows the auto button (the battle's end-to-end run uses it).
        if (level.levelId == battle.gateLevel) {
            EXPECT_EQ("False", Attribute(record, "CanAutoFight"));
        }
        std::string scenes;
        for (const devserver::WorldBattleScene& scene : level.scenes) {
            scenes += std::to_string(scene.sceneId) + ";";
            const std::string sceneRecord = RecordOf("battlesceneattribute.xml", scene.sceneId);
            const std::string map = Attribute(sceneRecord, "BGScene");
            ASSERT_FALSE(map.empty()) << scene.sceneId;
            const std::string mapText = ReadAll(RepoPath(("assets/" + map).c_str()));
            // One area point for each wave after the first, and a door.
            const std::string areas = Attribute(mapText, "area");
            EXPECT_EQ(scene.waves.size() - 1, static_cast<size_t>(std::count(areas.begin(), areas.end(), ';') +
                                                                  (areas.empty() ? 0 : 1)) / 2)
                << map;
            EXPECT_NE(std::string::npos, mapText.find("Populace=\"4C000004-")) << map;
            for (const devserver::WorldBattleWave& wave : scene.waves)
                for (const devserver::WorldBattleMonster& m : wave.monsters) {
                    const std::string npc = RecordOf("battlenpcattribute.xml", m.npcId);
                    EXPECT_FALSE(npc.empty()) << m.npcId;
                    EXPECT_FALSE(Attribute(npc, "AI").empty()) << m.npcId;
                }
        }
        EXPECT_EQ(scenes, Attribute(record, "BattleScens")) << level.levelId;
    }
    // The door record is a transfer door; the gate a town NPC with a record.
    EXPECT_EQ("9", Attribute(RecordOf("populaceattribute.xml", 4), "Classify"));
    const auto gate = std::find_if(world.town.units.begin(), world.town.units.end(),
                                   [&](const devserver::WorldTownUnit& u) { return u.unitId == battle.gateUnit; });
    ASSERT_NE(world.town.units.end(), gate);
    EXPECT_FALSE(RecordOf("populaceattribute.xml", gate->npcId).empty());
}

// ---- battle.xml checked whole ----

std::string Battle(const std::string& attributes, const std::string& body) {
    return "<battle hero=\"1\" x=\"0\" y=\"0\" " + attributes + ">" + body + "</battle>";
}

std::string Level(const std::string& scenes) {
    return "<level id=\"5\" seconds=\"60\">" + scenes + "</level>";
}

const char* const c_Wave = "<wave><monster npc=\"1\" x=\"1\" y=\"2\"/></wave>";

// Level 5 with more attributes and children besides its one scene.
std::string LevelWith(const std::string& attributes, const std::string& body) {
    return "<level id=\"5\" seconds=\"60\" " + attributes + ">" + body + "<scene id=\"1\">" + c_Wave +
           "</scene></level>";
}

TEST(DevBattleFiles, BattleFilesAreCheckedWhole) {
    const fs::path dir = MakeTempDir("devbattle_files");
    ASSERT_FALSE(dir.empty());
    WriteAll(dir / "town.xml", "<town><npc unit=\"7\" npc=\"1\" x=\"0\" y=\"0\" flags=\"32\"/>"
                               "<npc unit=\"8\" npc=\"1\" x=\"0\" y=\"0\"/></town>");
    const std::string scene = std::string("<scene id=\"1\">") + c_Wave + "</scene>";
    std::string many = "<wave>";
    for (int i = 0; i < 33; ++i) many += "<monster npc=\"1\" x=\"1\" y=\"2\"/>";
    many += "</wave>";
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"a level with a gate", Battle("", "<gate unit=\"7\" level=\"5\"/>" + Level(scene)), true},
        {"no levels", Battle("", ""), true},
        {"not a battle document", "<town/>", false},
        {"hero 0", "<battle hero=\"0\" x=\"0\" y=\"0\"/>", false},
        {"no town point", "<battle hero=\"1\"/>", false},
        {"hero id leaving no room", "<battle hero=\"2147483000\" x=\"0\" y=\"0\"/>", false},
        {"101 potions", Battle("potions=\"101\"", ""), false},
        {"no time limit", Battle("", "<level id=\"5\">" + scene + "</level>"), false},
        {"a time limit past an hour", Battle("", "<level id=\"5\" seconds=\"3601\">" + scene + "</level>"),
         false},
        {"a level twice", Battle("", Level(scene) + Level(scene)), false},
        {"a level with no scene", Battle("", Level("")), false},
        {"a scene with no wave", Battle("", Level("<scene id=\"1\"/>")), false},
        {"the first wave with an area",
         Battle("", Level("<scene id=\"1\"><wave area=\"1\"><monster npc=\"1\" "
                          "x=\"1\" y=\"2\"/></wave></scene>")),
         false},
        {"areas out of order",
         Battle("", Level(std::string("<scene id=\"1\">") + c_Wave +
                          "<wave area=\"2\"><monster npc=\"1\" x=\"1\" y=\"2\"/></wave></scene>")),
         false},
        {"0 hits",
         Battle("", Level("<scene id=\"1\"><wave><monster npc=\"1\" x=\"1\" y=\"2\" hits=\"0\"/>"
                          "</wave></scene>")),
         false},
        {"33 monsters in a wave", Battle("", Level("<scene id=\"1\">" + many + "</scene>")), false},
        {"a gate NPC that does not report talks", Battle("", "<gate unit=\"8\" level=\"5\"/>" + Level(scene)),
         false},
        {"a gate that is no town NPC", Battle("", "<gate unit=\"9\" level=\"5\"/>" + Level(scene)), false},
        {"a gate to no level", Battle("", "<gate unit=\"7\" level=\"6\"/>" + Level(scene)), false},
        {"access, costs, chests, drops and a box",
         Battle("", LevelWith(
                        "minLevel=\"10\" pre=\"4\" preGrade=\"4\" costCoin=\"200\" costStamina=\"5\" "
                        "copper=\"500\" exp=\"9\"",
                        "<chests addTimes=\"1\" freeAdd=\"2\" freeAddLevel=\"3\" paidExtra=\"1\" gold=\"20\" "
                        "percents=\"50 100 150 200\"><normal item=\"2\" count=\"5\"/><gold item=\"4\"/>"
                        "</chests><drop item=\"2\"/>") +
                        "<box level=\"6\"><item item=\"11\"/></box>"),
         true},
        {"an evaluation above 5", Battle("", LevelWith("evaluation=\"6\"", "")), false},
        {"a pre-level grade of 0", Battle("", LevelWith("pre=\"4\" preGrade=\"0\"", "")), false},
        {"a pre-level grade above 5", Battle("", LevelWith("pre=\"4\" preGrade=\"6\"", "")), false},
        {"a negative cost", Battle("", LevelWith("costCoin=\"-1\"", "")), false},
        {"addTimes 2", Battle("", LevelWith("", "<chests addTimes=\"2\"/>")), false},
        {"five prices", Battle("", LevelWith("", "<chests percents=\"1 2 3 4 5\"/>")), false},
        {"a price above 1000 per cent", Battle("", LevelWith("", "<chests percents=\"1001\"/>")), false},
        {"a chest item 0", Battle("", LevelWith("", "<chests><normal item=\"0\"/></chests>")), false},
        {"a chest count 0", Battle("", LevelWith("", "<chests><gold item=\"4\" count=\"0\"/></chests>")),
         false},
        {"a drop of no item", Battle("", LevelWith("", "<drop count=\"1\"/>")), false},
        {"a box of a level", Battle("", LevelWith("", "") + "<box level=\"5\"><item item=\"11\"/></box>"),
         false},
        {"a box twice",
         Battle("", "<box level=\"6\"><item item=\"11\"/></box><box level=\"6\"><item item=\"11\"/></box>"),
         false},
        {"a box with nothing", Battle("", "<box level=\"6\"/>"), false},
        {"a box of level 0", Battle("", "<box level=\"0\"><item item=\"11\"/></box>"), false},
    };
    for (const auto& c : cases) {
        devserver::DevWorld world;
        LoadWithFile(dir, "battle.xml", c.text, c.ok, c.what, &world);
    }
    fs::remove_all(dir);
}

}  // namespace devbattle_test

// The devserver's side of the town scene: the HUD values and the newbie
// activity in the hero's snapshot, a main-line mission to track, an NPC
// beside the map entry, the town requests it takes without a word, the
// silence switch that lets the client's heartbeat cut the connection, the
// resume (156) of a session whose connection dropped, a transcript that
// shows no GUID, and a quiet client kept while the town talks to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "devserver/DevLogin.h"
#include "devserver/DevServer.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/packets/EquipPackets.h"
#include "net/packets/HeroPackets.h"
#include "net/packets/ScenePackets.h"
#include "net/packets/WalletPackets.h"

namespace devtownscene_test {

using namespace Tessarine;
using namespace devloop_support;

const char* const kDemoGuid = "5D000001-0000-0000-0000-000000000001";
const int kBackToLoginFailed = static_cast<int>(0x80000000u | 16u);

Bytes StringRequest(unsigned short id, const std::string& text) {
    NetPacket_String p(id);
    p.str1 = kdx_singlebyte::XString(text.data(), static_cast<long>(text.size()));
    return FrameOf(p);
}

Bytes ResumeRequest(const std::string& name, const std::string& guid) {
    NetPacket_StringString p(156);
    p.str1 = kdx_singlebyte::XString(name.data(), static_cast<long>(name.size()));
    p.str2 = kdx_singlebyte::XString(guid.data(), static_cast<long>(guid.size()));
    return FrameOf(p);
}

Bytes Walk(int x, int y) {
    NetPacket_Client_MoveTo p(107);
    p.x = x;
    p.y = y;
    return FrameOf(p);
}

// The lines of a small CSV file of the sample bundle, split on commas.
std::vector<std::vector<std::string>> CsvRows(const char* file) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(ReadAll(RepoPath(file)));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> cells;
        std::string cell;
        std::istringstream fields(line);
        while (std::getline(fields, cell, ',')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

unsigned long Number(const kdx_singlebyte::XmlNode& node, const char* key) {
    const kdx_singlebyte::XString* v = node.FindAttrib(key);
    return v ? std::strtoul(v->c_str(), nullptr, 10) : 0;
}

// ---- the sample world, served by one session without sockets ----

class DevTownWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
        ASSERT_TRUE(devserver::LoadWorldAccounts(RepoPath("assets/devserver"), &accounts, &error)) << error;
        session.reset(new devserver::DevSession(world, accounts));
    }
    // The frames the session answers with; its notes go to `notes`.
    std::vector<Bytes> Feed(const Bytes& frame) { return devloop_support::Feed(*session, frame, notes); }
    NetPacket_LoadHero SignIn() {
        Feed(Handshake());
        const std::vector<Bytes> frames = Feed(DemoLogin());
        EXPECT_EQ(kDemoLoginFrames, frames.size());
        return frames.size() == kDemoLoginFrames ? Parse<NetPacket_LoadHero>(frames[2], 40) : NetPacket_LoadHero(0);
    }

    devserver::DevWorld world;
    std::vector<devserver::WorldAccount> accounts;
    std::unique_ptr<devserver::DevSession> session;
    std::vector<std::string> notes;
};

TEST_F(DevTownWorld, TheHeroSnapshotCarriesTheHudValuesAndTheNewbieActivity) {
    const NetPacket_LoadHero hero = SignIn();
    EXPECT_GT(hero.level, 0u);
    EXPECT_GT(hero.currency0, 0u);  // money
    EXPECT_GT(hero.currency1, 0u);  // gold
    kdx_singlebyte::XmlParse snapshot;
    ASSERT_TRUE(snapshot.Parse(hero.xml.c_str(), static_cast<unsigned long>(hero.xml.GetLength())));

    // Stamina within the client's fixed maximum of 150.
    EXPECT_GT(Number(snapshot, "Stamina"), 0u);
    EXPECT_LE(Number(snapshot, "Stamina"), 150u);
    EXPECT_GT(Number(snapshot, "Combat"), 0u);
    // Experience short of what leaving the level takes (the row of
    // level.csv whose first column is the level), so the bar is part full.
    const std::vector<std::vector<std::string>> levels = CsvRows("assets/db/csv/level.csv");
    ASSERT_GT(levels.size(), 1u);
    const auto row = std::find_if(levels.begin() + 1, levels.end(), [&](const std::vector<std::string>& r) {
        return !r.empty() && r[0] == std::to_string(hero.level);
    });
    ASSERT_NE(levels.end(), row);
    ASSERT_GE(row->size(), 2u);
    EXPECT_GT(Number(snapshot, "Exp"), 0u);
    EXPECT_LT(Number(snapshot, "Exp"), std::stoul((*row)[1]));
    // The total charge reaches a VIP level above 0 in vip.csv (one column per level).
    unsigned vip = 0;
    bool thresholdsFound = false;
    for (const std::vector<std::string>& r : CsvRows("assets/db/csv/vip.csv")) {
        if (r.empty() || r[0] != "累计充值元宝") continue;
        thresholdsFound = true;
        for (size_t level = 1; level < r.size(); ++level)
            if (std::stoul(r[level]) <= Number(snapshot, "TotalGold")) vip = static_cast<unsigned>(level - 1);
    }
    EXPECT_TRUE(thresholdsFound);
    EXPECT_GT(vip, 0u);
    // The newbie buttons show while seconds are left: as many as 332 tells.
    EXPECT_EQ(static_cast<unsigned long>(devserver::DevSession::c_NewbieSecondsLeft),
              Number(snapshot, "NewbieEndTime"));
    const std::vector<Bytes> state = Feed(NullRequest(333));
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(devserver::DevSession::c_NewbieSecondsLeft, Parse<NetPacket_Int>(state[0], 332).n1);
}

TEST_F(DevTownWorld, AMainLineMissionIsAcceptedOrOfferedToTheHero) {
    const NetPacket_LoadHero hero = SignIn();
    std::set<unsigned long> accepted;
    for (const auto& m : world.acceptedMissions) accepted.insert(m.first);
    const std::string text = ReadAll(RepoPath("assets/db/missionattribute.xml"));
    kdx_singlebyte::XmlParse table;
    ASSERT_TRUE(table.Parse(text.data(), static_cast<unsigned long>(text.size())));
    // The world completes no mission: one without an earlier mission, in
    // the hero's level range, is offered.
    std::vector<unsigned long> tracked;
    for (const auto& item : table.m_Nodes) {
        if (!item || !(item->m_NameText.name == "item")) continue;
        if (Number(*item, "TaskClassify") != 0) continue;
        const unsigned long id = Number(*item, "ID");
        const unsigned long maxLevel = Number(*item, "RequireMaxLevel");
        const bool offered = !item->FindAttrib("PreQuest") &&
                             Number(*item, "RequireMinLevel") <= hero.level &&
                             (maxLevel == 0 || maxLevel >= hero.level);
        if (accepted.count(id) != 0 || offered) tracked.push_back(id);
    }
    EXPECT_EQ(std::vector<unsigned long>{1}, tracked);
}

// The sample town's missions can be played through by pressing NPCs: the
// NPCs that give and take back a mission stand in the town and open their
// dialog (an NPC flagged to ask the server, 32, only reports the talk), and
// their records list the mission; a talk goal's NPC reports its talks and
// the town counts them for that mission.
TEST_F(DevTownWorld, EveryMissionIsGivenAndTakenBackWhereADialogOpens) {
    struct Npc {
        unsigned long id = 0;
        std::set<unsigned long> gives, takes;
    };
    const auto ids = [](const kdx_singlebyte::XString* list) {
        std::set<unsigned long> out;
        std::istringstream in(list ? list->c_str() : "");
        for (std::string id; std::getline(in, id, ';');)
            if (!id.empty()) out.insert(std::strtoul(id.c_str(), nullptr, 10));
        return out;
    };
    const auto text = [](const kdx_singlebyte::XmlNode& node, const char* key) {
        const kdx_singlebyte::XString* v = node.FindAttrib(key);
        return std::string(v ? v->c_str() : "");
    };
    std::map<std::string, Npc> npcs;  // by GUID
    const std::string people = ReadAll(RepoPath("assets/db/populaceattribute.xml"));
    kdx_singlebyte::XmlParse peopleTable;
    ASSERT_TRUE(peopleTable.Parse(people.data(), static_cast<unsigned long>(people.size())));
    for (const auto& item : peopleTable.m_Nodes) {
        if (!item || !(item->m_NameText.name == "item")) continue;
        Npc& npc = npcs[text(*item, "Guid")];
        npc.id = Number(*item, "ID");
        npc.gives = ids(item->FindAttrib("AcceptMission"));
        npc.takes = ids(item->FindAttrib("CompleteMission"));
    }
    // The town's unit of an NPC record, or null.
    const auto standing = [&](unsigned long npcId) -> const devserver::WorldTownUnit* {
        for (const devserver::WorldTownUnit& unit : world.town.units)
            if (unit.npc && unit.npcId == npcId) return &unit;
        return nullptr;
    };

    const std::string missions = ReadAll(RepoPath("assets/db/missionattribute.xml"));
    kdx_singlebyte::XmlParse table;
    ASSERT_TRUE(table.Parse(missions.data(), static_cast<unsigned long>(missions.size())));
    int checked = 0;
    for (const auto& item : table.m_Nodes) {
        if (!item || !(item->m_NameText.name == "item")) continue;
        const unsigned long mission = Number(*item, "ID");
        SCOPED_TRACE("mission " + std::to_string(mission) + " " + text(*item, "Name"));
        ++checked;
        for (const bool giving : {true, false}) {
            const std::string guid = text(*item, giving ? "AcceptNavigate" : "CompletedNavigate");
            const auto npc = npcs.find(guid);
            ASSERT_NE(npcs.end(), npc) << (giving ? "given by " : "taken back by ") << guid;
            const devserver::WorldTownUnit* unit = standing(npc->second.id);
            ASSERT_NE(nullptr, unit) << "NPC " << npc->second.id << " is not in the town";
            EXPECT_EQ(0u, unit->flags & 32u) << "NPC " << npc->second.id << " opens no dialog";
            EXPECT_EQ(1u, (giving ? npc->second.gives : npc->second.takes).count(mission))
                << "NPC " << npc->second.id << (giving ? " does not give it" : " does not take it back");
        }
        if (Number(*item, "PurposeType") != 3) continue;
        long pos = 0;
        const kdx_singlebyte::XmlNode* purpose = item->FindNextNode(pos, "Purpose");
        ASSERT_NE(nullptr, purpose);
        const auto npc = npcs.find(text(*purpose, "NPC"));
        ASSERT_NE(npcs.end(), npc) << "the NPC to visit";
        const devserver::WorldTownUnit* unit = standing(npc->second.id);
        ASSERT_NE(nullptr, unit) << "NPC " << npc->second.id << " to visit is not in the town";
        EXPECT_NE(0u, unit->flags & 32u) << "the visit is never reported";
        const bool counted = std::any_of(
            world.town.talkGoals.begin(), world.town.talkGoals.end(),
            [&](const devserver::WorldTalkGoal& g) { return g.unit == unit->unitId && g.mission == mission; });
        EXPECT_TRUE(counted) << "the visit to unit " << unit->unitId << " is not counted";
    }
    EXPECT_LT(0, checked);
}

// A mission handed in gives what its record lists, once: the messenger's
// errand (mission 4) pays 300 copper, 400 experience and a potion.
TEST_F(DevTownWorld, HandingInAMissionGivesItsAwardsOnce) {
    SignIn();
    ASSERT_EQ((std::vector<unsigned>{84}), Ids(Feed(IntInt(84, 101, 4))));
    const std::vector<Bytes> frames = Feed(IntInt(86, 101, 4));
    ASSERT_EQ((std::vector<unsigned>{86, 113, 116, 64}), Ids(frames));
    EXPECT_EQ(4, Parse<NetPacket_Int>(frames[0], 86).n1);
    const NetPacket_IntInt copper = Parse<NetPacket_IntInt>(frames[1], 113);
    EXPECT_EQ(0, copper.n1);
    EXPECT_EQ(12000 + 300, copper.n2);
    const NetPacket_WalletSlotNumber potion = Parse<NetPacket_WalletSlotNumber>(frames[3], 64);
    EXPECT_EQ(1, potion.stackChange) << "the potion's gain is shown";
    // Handed in twice, or never taken: nothing more.
    EXPECT_TRUE(Feed(IntInt(86, 101, 4)).empty());
    EXPECT_TRUE(Feed(IntInt(86, 101, 2)).empty());
}

// The mission table's awards are read within their bounds; a bad entry
// stops the start and names the table.
TEST(DevMissionAwards, AwardsAreReadWithinTheirBounds) {
    const fs::path root = MakeTempDir("devmission_awards");
    ASSERT_FALSE(root.empty());
    WriteAll(root / "db" / "itemattribute.xml",
             "<Table><item ID=\"2\" Guid=\"1A000002-0000-0000-0000-000000000002\" StackEnable=\"True\" "
             "MaxStackDurable=\"30\"/></Table>");
    const auto table = [](const std::string& items) {
        return "<Table><item ID=\"7\" AwardExp=\"40\" AwardMoney=\"9\" AwardItems=\"" + items + "\"/></Table>";
    };
    const std::string one = "1*1A000002-0000-0000-0000-000000000002;";
    std::string eight;
    for (int i = 0; i < 8; ++i) eight += one;
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"two entries, the GUID in either case",
         table("2*1A000002-0000-0000-0000-000000000002;3*1a000002-0000-0000-0000-000000000002;"), true},
        {"eight entries", table(eight), true},
        {"nine entries", table(eight + one), false},
        {"a count of 0", table("0*1A000002-0000-0000-0000-000000000002"), false},
        {"a count of 256", table("256*1A000002-0000-0000-0000-000000000002"), false},
        {"no count", table("1A000002-0000-0000-0000-000000000002"), false},
        {"an item not in the table", table("1*1A0000FF-0000-0000-0000-0000000000FF"), false},
        {"a mission twice", "<Table><item ID=\"7\"/><item ID=\"7\"/></Table>", false},
        {"mission 0", "<Table><item ID=\"0\"/></Table>", false},
    };
    for (const auto& c : cases) {
        devserver::DevWorld world;
        LoadWithFile(root / "world", "../db/missionattribute.xml", c.text, c.ok, c.what, &world);
        if (c.ok) {
            ASSERT_EQ(1u, world.missionAwards.count(7)) << c.what;
            EXPECT_EQ(40u, world.missionAwards[7].exp) << c.what;
            EXPECT_EQ(9u, world.missionAwards[7].copper) << c.what;
        }
    }
    devserver::DevWorld two;
    LoadWithFile(root / "world", "../db/missionattribute.xml", cases[0].text, true, cases[0].what, &two);
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{2, 2}, {2, 3}}), two.missionAwards[7].items);
    fs::remove_all(root);
}

TEST_F(DevTownWorld, AnNpcStandsWithinTalkingRangeOfTheMapEntry) {
    SignIn();
    std::vector<Bytes> frames = Feed(IntRequest(137, 0));
    ASSERT_EQ(2u, frames.size());
    const NetPacket_EnterScene enter = Parse<NetPacket_EnterScene>(frames[1], 44);
    // Every page of the town, as the client asks for them.
    std::vector<NetPacket_LoadPopulace> npcs;
    for (int page = 0; page >= 0;) {
        frames = Feed(IntRequest(46, page));
        ASSERT_FALSE(frames.empty());
        for (size_t i = 0; i + 1 < frames.size(); ++i)
            if (IdOf(frames[i]) == 49) npcs.push_back(Parse<NetPacket_LoadPopulace>(frames[i], 49));
        const int next = Parse<NetPacket_Int>(frames.back(), 46).n1;
        page = next < 0 ? -1 : next + 1;
    }
    std::vector<unsigned> near;
    for (const NetPacket_LoadPopulace& npc : npcs)
        if (std::abs(npc.x - enter.x) <= 128 && std::abs(npc.y - enter.y) <= 128) near.push_back(npc.unitId);
    // The shopkeeper, whose record the client's table holds.
    ASSERT_EQ(std::vector<unsigned>{101}, near);
    const std::string table = ReadAll(RepoPath("assets/db/populaceattribute.xml"));
    EXPECT_NE(std::string::npos, table.find("<item ID=\"1\" Guid=\"4C000001"));
}

TEST_F(DevTownWorld, TownRequestsAreTakenQuietlyAndOthersNoted) {
    SignIn();
    // The activity states' request (329) brings the rewards' progress
    // (DevSessionRewards_test).
    const struct {
        const char* what;
        Bytes frame;
    } quiet[] = {
        {"map name", StringRequest(112, "town1")},
        {"rob-soul state", NullRequest(209)},
        {"world-boss state", NullRequest(214)},
    };
    for (const auto& q : quiet) {
        EXPECT_TRUE(Feed(q.frame).empty()) << q.what;
        EXPECT_TRUE(notes.empty()) << q.what << ": " << (notes.empty() ? "" : notes[0]);
    }
    EXPECT_TRUE(Feed(NullRequest(376)).empty());
    EXPECT_EQ(std::vector<std::string>{"packet 376 not served: ignored"}, notes);
}

TEST_F(DevTownWorld, TheSkillPageHoldsSkillsOfTheHerosProfession) {
    const NetPacket_LoadHero hero = SignIn();
    std::string served;
    std::vector<Bytes> frames = WithoutCombat(Feed(IntRequest(41, 0)));
    for (int guard = 0; guard < 64 && !frames.empty(); ++guard) {
        for (const Bytes& f : frames) {
            const NetPacket_SynchSubject p = Parse<NetPacket_SynchSubject>(f, 41);
            if (Str(p.name) == "Skill") served = Str(p.xml);
        }
        const NetPacket_SynchSubject last = Parse<NetPacket_SynchSubject>(frames.back(), 41);
        if (last.sequenceA < 0) break;  // the end marker, or a page that asks for nothing
        frames = WithoutCombat(Feed(IntRequest(41, (last.sequenceB + 1) | (last.sequenceA << 16))));
    }
    // Read back as the client reads it, nothing is dropped.
    const devserver::WorldSubject* page = world.FindSubject("Skill");
    ASSERT_NE(nullptr, page);
    kdx_singlebyte::XmlParse written, skills;
    ASSERT_TRUE(written.Parse(page->xml.data(), static_cast<unsigned long>(page->xml.size())));
    ASSERT_TRUE(skills.Parse(served.data(), static_cast<unsigned long>(served.size())));
    for (const char* key : {"Active", "Passive", "c0", "c1", "c2", "c3", "c4", "p0", "p1", "p2", "p3", "p4", "f0",
                            "f1", "XP"})
        EXPECT_EQ(Str(written.FindAttribValue(key)), Str(skills.FindAttribValue(key))) << key;
    auto record = [&](const char* key) -> const devserver::WorldSkill* {
        const devserver::WorldSkill* r = world.FindSkill(static_cast<uint32_t>(Number(skills, key)));
        EXPECT_NE(nullptr, r) << key;
        if (!r) return nullptr;
        EXPECT_NE(0u, r->requireProf & (1u << hero.profession)) << key;
        EXPECT_LE(r->requireLevel, hero.level) << key;
        return r;
    };
    for (const char* key : {"c0", "c1"}) {
        const devserver::WorldSkill* r = record(key);
        if (r) {
            EXPECT_EQ(0u, r->classify) << key;
        }
    }
    const devserver::WorldSkill* passive = record("p0");
    ASSERT_TRUE(passive);
    EXPECT_EQ(1u, passive->classify);
    // The XP skill is learned but left for the player to set.
    EXPECT_EQ("", Str(skills.FindAttribValue("XP")));
}

TEST(DevTownOptions, SilentAfterTakesSecondsWithinADay) {
    const struct {
        const char* value;
        bool ok;
        int seconds;
    } cases[] = {{"0", true, 0}, {"30", true, 30}, {"86400", true, 86400}, {"86401", false, -1},
                 {"-1", false, -1}, {"", false, -1},  {"5s", false, -1}};
    for (const auto& c : cases) {
        const char* argv[] = {"devserver", "--silent-after", c.value};
        devserver::DevServerOptions options;
        std::string error;
        bool help = false;
        EXPECT_EQ(c.ok, devserver::ParseDevServerOptions(3, argv, &options, &error, &help)) << c.value;
        EXPECT_EQ(c.seconds, options.silentAfterSeconds) << c.value;
    }
    devserver::DevServerOptions defaults;
    EXPECT_EQ(-1, defaults.silentAfterSeconds);
}

// ---- over loopback: silence and resume ----

class DevTownLoop : public ::testing::Test {
protected:
    void SetUp() override {
        dir = MakeTempDir("devtown_loop");
        ASSERT_FALSE(dir.empty());
        transcript = (dir / "transcript.txt").string();
    }
    void TearDown() override {
        server.Stop();
        fs::remove_all(dir);
    }
    void StartServer(int silentAfter = -1) {
        devserver::DevServerOptions options;
        options.world = RepoPath("assets/devserver");
        options.transcript = transcript;
        options.silentAfterSeconds = silentAfter;
        ASSERT_TRUE(server.Start(options));
    }
    // A server on a clock the test steps (Step), closing idle connections.
    void StartSteppedServer(int64_t idleMs) {
        devserver::DevServerOptions options;
        options.world = RepoPath("assets/devserver");
        options.transcript = transcript;
        options.idleTimeoutMs = idleMs;
        options.clock = [this] { return Clock(); };
        ASSERT_TRUE(server.Start(options));
    }
    // The stepped clock. Once armed (ArmJump), the first reading after the
    // server has written another line to its transcript moves it on first.
    int64_t Clock() {
        const uintmax_t armed = armedSize.load();
        if (armed && TranscriptSize() > armed && armedSize.exchange(0) == armed) nowMs += jumpMs.load();
        return nowMs.load();
    }
    void ArmJump(int64_t ms) {
        jumpMs = ms;
        armedSize = TranscriptSize();
        ASSERT_NE(0u, armedSize.load());
    }
    uintmax_t TranscriptSize() {
        std::error_code error;
        const uintmax_t size = fs::file_size(transcript, error);
        return error ? 0 : size;
    }
    void Step(int64_t ms) {
        nowMs += ms;
        server.server->Wake();
    }
    bool TranscriptHas(const std::string& text) {
        return WaitUntil([&] { return ReadAll(transcript).find(text) != std::string::npos; });
    }
    // Handshake, the demo login and the loading up to the map entry.
    void EnterTown(LoopClient& client) {
        ASSERT_TRUE(client.Connect(server.GamePort()));
        client.Send(Handshake());
        ASSERT_EQ(6, IdOf(client.Next()));
        client.Send(DemoLogin());
        ASSERT_EQ(9, IdOf(client.Next()));
        ASSERT_EQ(12, IdOf(client.Next()));
        // The GUID the server gave this hero: the secret a resume proves.
        heroGuid = Str(_Guid2StringA(Parse<NetPacket_LoadHero>(client.Next(), 40).guid));
        ASSERT_EQ(58, IdOf(client.Next()));
        for (size_t i = 0; i < kDemoPets; ++i) ASSERT_EQ(307, IdOf(client.Next()));  // the pets
        ASSERT_EQ(380, IdOf(client.Next()));
        client.Send(IntRequest(137, 0));
        ASSERT_EQ(137, IdOf(client.Next()));
        ASSERT_EQ(44, IdOf(client.Next()));
    }
    // On a stepped server that closes connections idle for idleMs: the hero
    // in town, its scene's wanderers asked for and heard. The sample town's
    // wanderer period goes to periodMs.
    void EnterTownOfWanderers(LoopClient& client, int64_t idleMs, int64_t& periodMs) {
        ASSERT_NO_FATAL_FAILURE(StartSteppedServer(idleMs));
        ASSERT_NO_FATAL_FAILURE(EnterTown(client));
        client.Send(IntRequest(46, 0));
        client.Send(Ping());
        for (unsigned short id = 46; id != 10;) {
            id = IdOf(client.Next());
            ASSERT_NE(0, id);
        }
        devserver::DevWorld world;
        std::string error;
        ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
        periodMs = world.town.periodMs;
    }
    // The hero walks, then its connection drops, and the server holds it.
    void EnterWalkAndDrop(LoopClient& client, const char* name) {
        EnterTown(client);
        client.Send(Walk(600, 230));
        client.Send(Ping());
        ASSERT_EQ(10, IdOf(client.Next()));
        client.tcp.Close();
        ASSERT_TRUE(TranscriptHas(std::string(name) + " hero held for a resume"));
    }
    // A ping on a new connection is answered (so the loop has gone past
    // anything sent before), and `silent` has no frame waiting.
    void ExpectNoAnswer(LoopClient& silent) {
        LoopClient probe;
        ASSERT_TRUE(probe.Connect(server.GamePort()));
        probe.Send(Ping());
        EXPECT_EQ(10, IdOf(probe.Next()));
        for (int i = 0; i < 10; ++i) silent.tcp.Update();
        EXPECT_TRUE(silent.frames.empty());
    }
    void ExpectRefused(LoopClient& client, const char* what) {
        const Bytes f = client.Next();
        const NetPacket_IntString result = Parse<NetPacket_IntString>(f, 9);
        EXPECT_EQ(kBackToLoginFailed, result.n1) << what;
        EXPECT_EQ(devserver::kResumeRefusedText, Str(result.str1)) << what;
        // The result sends the client back to the login; the server closes too.
        EXPECT_TRUE(TranscriptHas("close: resume refused")) << what;
    }

    fs::path dir;
    std::string transcript;
    std::atomic<int64_t> nowMs{100000};
    std::atomic<uintmax_t> armedSize{0};
    std::atomic<int64_t> jumpMs{0};
    RunningServer server;
    std::string heroGuid;
};

TEST_F(DevTownLoop, ASilencedConnectionIsReadButNeverAnswered) {
    StartServer();
    LoopClient client;
    ASSERT_NO_FATAL_FAILURE(EnterTown(client));
    server.server->SilenceGameConnections();
    client.Send(Ping());
    client.Send(IntRequest(46, 0));
    ASSERT_TRUE(TranscriptHas("game#1 silent: answers nothing from now on"));
    ASSERT_TRUE(TranscriptHas("game#1 c>s id=46 "));
    ExpectNoAnswer(client);
    // What it sends is still logged, as the heartbeat's pings will be.
    client.Send(Ping());
    ExpectNoAnswer(client);
    const std::string text = ReadAll(transcript);
    EXPECT_EQ(std::string::npos, text.find("game#1 s>c id=10 ", text.find("game#1 silent")));
}

TEST_F(DevTownLoop, SilentAfterQuietsTheFirstConnectionInTheTownOnce) {
    StartServer(0);
    LoopClient first;
    ASSERT_NO_FATAL_FAILURE(EnterTown(first));
    first.Send(Ping());
    ASSERT_TRUE(TranscriptHas("game#1 silent after 0 s"));
    ExpectNoAnswer(first);
    // The client cuts it; the next connection enters and stays answered.
    first.tcp.Close();
    LoopClient second;
    ASSERT_NO_FATAL_FAILURE(EnterTown(second));
    second.Send(Ping());
    EXPECT_EQ(10, IdOf(second.Next()));
}

TEST_F(DevTownLoop, AResumeCarriesTheDroppedSessionOnAtTheHerosPlace) {
    StartServer();
    LoopClient dropped;
    ASSERT_NO_FATAL_FAILURE(EnterWalkAndDrop(dropped, "game#1"));
    LoopClient back;
    ASSERT_TRUE(back.Connect(server.GamePort()));
    back.Send(Handshake());
    ASSERT_EQ(6, IdOf(back.Next()));
    // The GUID's text in either case names the same hero.
    ASSERT_NE(kDemoGuid, heroGuid);
    std::string guid = heroGuid;
    std::transform(guid.begin(), guid.end(), guid.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(ch)); });
    back.Send(ResumeRequest("演示英雄", guid));
    const NetPacket_EnterScene enter = Parse<NetPacket_EnterScene>(back.Next(), 44);
    EXPECT_EQ("town1", Str(enter.sceneName));
    EXPECT_EQ("", Str(enter.command));
    EXPECT_EQ(600, enter.x);
    EXPECT_EQ(230, enter.y);
    EXPECT_EQ(1u, enter.unitId);
    // The hero's requests are served again: the town's units, a walk.
    back.Send(IntRequest(46, 0));
    EXPECT_EQ(49, IdOf(back.Next()));
    back.Send(Walk(620, 240));
    EXPECT_TRUE(TranscriptHas("game#2 the hero walks to (620, 240)"));
    EXPECT_TRUE(TranscriptHas("game#2 resumes the lost session of 演示英雄"));
    // The name and GUID never show in the transcript.
    EXPECT_EQ(std::string::npos, ReadAll(transcript).find(heroGuid));
    EXPECT_EQ(std::string::npos, ReadAll(transcript).find(guid));
}

TEST_F(DevTownLoop, ResumesOfAnythingButAHeldSessionAreRefusedAndClosed) {
    enum Before { kDropped, kStillOpen, kLoggedInAgain, kResumedAlready, kNeverSignedIn };
    // nullptr: the GUID the server gave the hero.
    const struct {
        const char* what;
        Before before;
        bool handshake;
        const char* name;
        const char* guid;
    } cases[] = {
        {"wrong GUID", kDropped, true, "演示英雄", "5D000001-0000-0000-0000-000000000002"},
        // The name is public and the world file's GUID is anyone's to read.
        {"the world file's GUID", kDropped, true, "演示英雄", kDemoGuid},
        {"null GUID", kDropped, true, "演示英雄", "00000000-0000-0000-0000-000000000000"},
        {"wrong name", kDropped, true, "demo", nullptr},
        {"GUID not a GUID", kDropped, true, "演示英雄", "demo"},
        {"before the handshake", kDropped, false, "演示英雄", nullptr},
        {"never lost: still connected", kStillOpen, true, "演示英雄", nullptr},
        {"ended by a new login", kLoggedInAgain, true, "演示英雄", nullptr},
        {"resumed already", kResumedAlready, true, "演示英雄", nullptr},
        {"never signed in", kNeverSignedIn, true, "演示英雄", kDemoGuid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartServer();
        LoopClient first, other;
        if (c.before == kStillOpen) {
            ASSERT_NO_FATAL_FAILURE(EnterTown(first));
        } else if (c.before != kNeverSignedIn) {
            ASSERT_NO_FATAL_FAILURE(EnterWalkAndDrop(first, "game#1"));
        }
        if (c.before == kLoggedInAgain) {
            ASSERT_NO_FATAL_FAILURE(EnterTown(other));
        } else if (c.before == kResumedAlready) {
            ASSERT_TRUE(other.Connect(server.GamePort()));
            other.Send(Handshake());
            ASSERT_EQ(6, IdOf(other.Next()));
            other.Send(ResumeRequest("演示英雄", heroGuid));
            ASSERT_EQ(44, IdOf(other.Next()));
        }
        LoopClient client;
        ASSERT_TRUE(client.Connect(server.GamePort()));
        if (c.handshake) {
            client.Send(Handshake());
            ASSERT_EQ(6, IdOf(client.Next()));
        }
        client.Send(ResumeRequest(c.name, c.guid ? std::string(c.guid) : heroGuid));
        ExpectRefused(client, c.what);
        server.Stop();
    }
}

TEST_F(DevTownLoop, TheTranscriptShowsNoGuid) {
    StartServer();
    LoopClient dropped;
    ASSERT_NO_FATAL_FAILURE(EnterWalkAndDrop(dropped, "game#1"));
    LoopClient back;
    ASSERT_TRUE(back.Connect(server.GamePort()));
    back.Send(Handshake());
    ASSERT_EQ(6, IdOf(back.Next()));
    back.Send(ResumeRequest("演示英雄", heroGuid));
    ASSERT_EQ(44, IdOf(back.Next()));
    // A GUID the client sends as bytes.
    NetPacket_Guid fire(60);
    fire.guid = _String2Guid("3D000001-0000-0000-0000-000000000001");
    back.Send(FrameOf(fire));
    back.Send(Ping());
    unsigned short id = 0;
    do {
        id = IdOf(back.Next());
        ASSERT_NE(0, id);
    } while (id != 10);
    ASSERT_TRUE(TranscriptHas("game#2 c>s id=60 "));
    server.Stop();

    std::string text = ReadAll(transcript);
    EXPECT_NE(std::string::npos, text.find("s>c id=40 ")) << text;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(ch)); });
    for (const std::string& guid : {heroGuid, std::string("3D000001-0000-0000-0000-000000000001")}) {
        // Its text, its digits alone, and its bytes as a field shows them.
        std::string shown, digits, bytes;
        for (const char* p = guid.c_str(); *p; ++p) {
            shown += static_cast<char>(std::tolower(*p));
            if (*p != '-') digits += static_cast<char>(std::tolower(*p));
        }
        const _GUID value = _String2Guid(guid.c_str());
        const unsigned char* b = reinterpret_cast<const unsigned char*>(&value);
        static const char hex[] = "0123456789abcdef";
        for (size_t i = 0; i < sizeof(value); ++i) bytes += {hex[b[i] >> 4], hex[b[i] & 15]};
        for (const std::string& form : {shown, digits, bytes})
            EXPECT_EQ(std::string::npos, text.find(form)) << form;
    }
}

TEST_F(DevTownLoop, AQuietClientTheTownKeepsTalkingToStaysConnected) {
    // The client pings only when it hears nothing for a minute; here the
    // town's wanderers keep it hearing, so it says nothing at all.
    const int64_t kIdle = 4000;
    LoopClient client;
    int64_t period = 0;
    ASSERT_NO_FATAL_FAILURE(EnterTownOfWanderers(client, kIdle, period));
    ASSERT_LT(period, kIdle);
    // Well past the idle time, step by step: each step a wanderer walks.
    for (int64_t passed = 0; passed <= 3 * kIdle; passed += period) {
        Step(period);
        const Bytes walk = client.Next();
        ASSERT_FALSE(walk.empty()) << "after " << passed << " ms";
        while (!client.frames.empty()) client.frames.pop_front();
    }
    EXPECT_EQ(std::string::npos, ReadAll(transcript).find("close: idle"));
    client.Send(Ping());
    EXPECT_EQ(10, IdOf(client.Next()));

    // Gone quiet both ways, a connection is closed: its hero waits for a resume.
    LoopClient other;
    ASSERT_TRUE(other.Connect(server.GamePort()));
    other.Send(Handshake());
    ASSERT_EQ(6, IdOf(other.Next()));
    Step(kIdle);
    ASSERT_TRUE(TranscriptHas("game#2 close: idle"));
    EXPECT_EQ(std::string::npos, ReadAll(transcript).find("game#1 close: idle"));
}

TEST_F(DevTownLoop, ARoundLooksForIdleConnectionsAtItsStepsTime) {
    // The clock moves on a whole idle time just after a round's steps have
    // told the client of a walk. That round must not look for idle
    // connections at the later time: the next round's steps talk to the
    // client again.
    const int64_t kIdle = 4000;
    LoopClient client;
    int64_t period = 0;
    ASSERT_NO_FATAL_FAILURE(EnterTownOfWanderers(client, kIdle, period));
    ASSERT_NO_FATAL_FAILURE(ArmJump(kIdle));
    Step(period);
    ASSERT_FALSE(client.Next().empty());
    ASSERT_TRUE(WaitUntil([&] { return armedSize.load() == 0; }));
    // Told again at the later time, and still connected.
    ASSERT_FALSE(client.Next().empty());
    EXPECT_EQ(std::string::npos, ReadAll(transcript).find("close: idle"));
    client.Send(Ping());
    EXPECT_EQ(10, IdOf(client.Next()));
}

}  // namespace devtownscene_test

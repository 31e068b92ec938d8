// The devserver's world boss, frame by frame on one session of the sample
// world with a stepped clock: the schedule of statuses from the town, the
// entry by request and by the town's world-boss gate while the event runs,
// what the client's entered report brings, the ghost time and the revive,
// the hits that lower the boss's life and climb the ranking, the fall and
// the time limit, the scripted players and others' damages, the leave; and
// worldboss.xml checked whole at start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevLogin.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldBoss.h"
#include "net/NetPacket.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/WorldBossPackets.h"

namespace devworldboss_test {

using namespace Tessarine;
using namespace devloop_support;

const unsigned kHero = 100;
const unsigned kBoss = 1;
const unsigned kBossGate = 104;
const unsigned kStageGate = 103;
const int64_t kTown = 5000;     // when the first step after the client's first state ask runs
const int64_t kStart = kTown + 1000;  // the sample's running status
const std::string kHeroName = "演示英雄";

Bytes HitOn(unsigned instance, unsigned caster, unsigned target) {
    NetPacket_SkillAttack p(276);
    p.battleInstanceId = instance;
    p.casterBattleId = caster;
    p.targets[p.targetCount++].battleId = target;
    return FrameOf(p);
}

// The world boss's frames only: the town's wanderers step on the same clock.
bool BossFrame(const Bytes& f) {
    const unsigned id = IdOf(f);
    return id == 51 || (id >= 214 && id <= 234) || id == 262 || id == 263 || id == 279;
}

const Bytes* Find(const std::vector<Bytes>& frames, unsigned short id) {
    for (const Bytes& f : frames)
        if (IdOf(f) == id) return &f;
    return nullptr;
}

std::vector<std::pair<unsigned, std::string>> Rows(const std::vector<DefineGlobeBossRank>& ranks) {
    std::vector<std::pair<unsigned, std::string>> rows;
    for (const DefineGlobeBossRank& r : ranks) rows.emplace_back(r.rank, Str(r.roleName));
    return rows;
}

// Signed in before the town; only the event's frames are kept.
class DevWorldBossRun : public SampleSessionTest {
protected:
    // The client asks for the event's state; the schedule starts at kTown.
    void ShowTown() {
        EXPECT_TRUE(Feed(NullRequest(214)).empty());
        EXPECT_EQ(0, session->NextStepIn(0));
        EXPECT_EQ((std::vector<unsigned>{214}), Ids(Step(kTown)));
    }
    std::vector<Bytes> Feed(const Bytes& frame) {
        std::vector<Bytes> all = devloop_support::Feed(*session, frame, notes);
        std::vector<Bytes> boss;
        for (Bytes& f : all)
            if (BossFrame(f)) boss.push_back(f);
        return boss;
    }
    std::vector<Bytes> Step(int64_t nowMs) {
        std::vector<devserver::DevOutput> out;
        session->Step(nowMs, &out);
        std::vector<Bytes> frames;
        for (Bytes& f : FramesOf(out, nullptr))
            if (BossFrame(f)) frames.push_back(f);
        return frames;
    }
    // Into the running event's boss scene by the gate; entered at enterMs.
    void EnterAt(int64_t enterMs) {
        ShowTown();
        ASSERT_EQ((std::vector<unsigned>{214}), Ids(Step(kStart)));
        ASSERT_EQ((std::vector<unsigned>{263}), Ids(Feed(IntInt(82, kBossGate, -1))));
        entered = Feed(IntRequest(268, 0));
        EXPECT_EQ(0, session->NextStepIn(enterMs));
        for (const Bytes& f : Step(enterMs)) EXPECT_NE(228, IdOf(f));
    }
    std::vector<Bytes> Hit() { return Feed(HitOn(session->WorldBoss().InstanceId(), kHero, kBoss)); }
    const devserver::DevWorldBoss& Boss() const { return session->WorldBoss(); }

    std::vector<Bytes> entered;
};

TEST_F(DevWorldBossRun, StatusesFollowTheScheduleFromTheFirstAsk) {
    // No clock before the client asks; the town's units start none.
    EXPECT_EQ(-1, Boss().NextStepIn(0));
    EXPECT_EQ(devserver::DevWorldBoss::c_NoStatus, Boss().Status());
    Feed(IntRequest(46, 0));
    EXPECT_EQ(-1, Boss().NextStepIn(0));
    EXPECT_TRUE(Feed(NullRequest(214)).empty());
    EXPECT_TRUE(notes.empty());
    const std::vector<Bytes> prepare = Step(kTown);
    ASSERT_EQ(1u, prepare.size());
    EXPECT_EQ(0, Parse<NetPacket_Int>(prepare[0], 214).n1);
    EXPECT_EQ(1000, Boss().NextStepIn(kTown));
    EXPECT_TRUE(Step(kStart - 1).empty());
    const std::vector<Bytes> start = Step(kStart);
    ASSERT_EQ(1u, start.size());
    EXPECT_EQ(1, Parse<NetPacket_Int>(start[0], 214).n1);
    // Next comes the time limit, from the start.
    EXPECT_EQ(600000, Boss().NextStepIn(kStart));
    // A later ask (back in the town) is answered with the status as it
    // stands, and starts nothing again.
    EXPECT_TRUE(Feed(NullRequest(214)).empty());
    const std::vector<Bytes> again = Step(kStart + 7000);
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(1, Parse<NetPacket_Int>(again[0], 214).n1);
    EXPECT_EQ(600000 - 7000, Boss().NextStepIn(kStart + 7000));
}

TEST_F(DevWorldBossRun, TheEventIsEnteredByRequestOrGateOnlyWhileItRuns) {
    const struct {
        const char* what;
        Bytes frame;
    } entries[] = {
        {"request", NullRequest(215)},
        {"gate talk", IntInt(82, kBossGate, -1)},
    };
    for (const auto& entry : entries) {
        SignIn();
        ShowTown();
        // Preparing: only noted.
        EXPECT_TRUE(Feed(entry.frame).empty()) << entry.what;
        EXPECT_EQ(1u, notes.size()) << entry.what;
        Step(kStart);
        const std::vector<Bytes> frames = Feed(entry.frame);
        ASSERT_EQ(1u, frames.size()) << entry.what;
        const NetPacket_EnterWroldBoss enter = Parse<NetPacket_EnterWroldBoss>(frames[0], 263);
        EXPECT_EQ(kHero, enter.heroBattleId) << entry.what;
        EXPECT_EQ(1u, enter.battleInstanceId) << entry.what;
        EXPECT_EQ(4u, enter.battleSceneId) << entry.what;
        EXPECT_EQ(2u, enter.bossRecordId) << entry.what;
        EXPECT_EQ(900u, enter.bossX) << entry.what;
        EXPECT_EQ(80u, enter.bossY) << entry.what;
        EXPECT_TRUE(Boss().InScene()) << entry.what;
        EXPECT_TRUE(Boss().Ghost()) << entry.what;
        // Once in, neither entry nor a stage answers.
        EXPECT_TRUE(Feed(entry.frame).empty()) << entry.what;
        EXPECT_TRUE(Feed(IntInt(82, kStageGate, -1)).empty()) << entry.what;
        EXPECT_FALSE(session->Battle().InBattle()) << entry.what;
    }
    // The stage's gate still opens the stage, and the boss's gate is refused during it.
    SignIn();
    ShowTown();
    Step(kStart);
    std::vector<std::string> unused;
    std::vector<Bytes> stage = devloop_support::Feed(*session, IntInt(82, kStageGate, -1), unused);
    // The level's copper and stamina go first.
    ASSERT_EQ(3u, stage.size());
    EXPECT_EQ(260, IdOf(stage[2]));
    EXPECT_TRUE(Feed(IntInt(82, kBossGate, -1)).empty());
    EXPECT_FALSE(Boss().InScene());
}

TEST_F(DevWorldBossRun, TheEnteredReportBringsTheBossTheRankingAndThePlayers) {
    ASSERT_NO_FATAL_FAILURE(EnterAt(kStart + 500));
    EXPECT_EQ((std::vector<unsigned>{216, 232, 227, 226, 51, 51, 233}), Ids(entered));
    const NetPacket_GlobalBoss_Info info = Parse<NetPacket_GlobalBoss_Info>(entered[0], 216);
    EXPECT_EQ(3, info.cycle);
    EXPECT_EQ(3000u, info.bossLife);
    EXPECT_EQ(3000u, info.bossMaxLife);
    EXPECT_EQ(0, info.freeReturn);
    EXPECT_EQ(1, Parse<NetPacket_Int>(entered[1], 232).n1);
    // The top ten: every other player, best first.
    const NetPacket_GlobalBoss_TopList top = Parse<NetPacket_GlobalBoss_TopList>(entered[2], 227);
    ASSERT_EQ(8u, top.ranks.size());
    EXPECT_EQ(std::make_pair(0u, std::string("逍遥客")), Rows(top.ranks)[0]);
    EXPECT_EQ(2400u, top.ranks[0].damage);
    EXPECT_EQ(std::make_pair(7u, std::string("小白")), Rows(top.ranks)[7]);
    // Around where the unranked hero comes in (rank 8): the four rows above.
    const NetPacket_GlobalBoss_MyRankList mine = Parse<NetPacket_GlobalBoss_MyRankList>(entered[3], 226);
    EXPECT_EQ((std::vector<std::pair<unsigned, std::string>>{{4, "青云剑客"}, {5, "冥火道人"}, {6, "铁拳"}, {7, "小白"}}),
              Rows(mine.ranks));

    const NetPacket_LoadBattlePlayer dead = Parse<NetPacket_LoadBattlePlayer>(entered[4], 51);
    EXPECT_EQ(101u, dead.battleId);
    EXPECT_EQ("青云剑客", Str(dead.roleName));
    EXPECT_EQ(2, dead.profession);
    EXPECT_EQ(2u, dead.fashionId);
    EXPECT_EQ(NetPacket_LoadBattlePlayer::c_StateDead, dead.stateBits);
    EXPECT_EQ(6u, dead.keySkillIds[0]);
    EXPECT_EQ(7u, dead.keySkillIds[1]);
    EXPECT_EQ(0u, dead.keySkillIds[4]);
    const NetPacket_LoadBattlePlayer shielded = Parse<NetPacket_LoadBattlePlayer>(entered[5], 51);
    EXPECT_EQ(102u, shielded.battleId);
    EXPECT_EQ(NetPacket_LoadBattlePlayer::c_StateShielded, shielded.stateBits);
    const NetPacket_IntInt shell = Parse<NetPacket_IntInt>(entered[6], 233);
    EXPECT_EQ(102, shell.n1);
    EXPECT_EQ(3, shell.n2);

    // A second report is only noted.
    EXPECT_TRUE(Feed(IntRequest(268, 0)).empty());
    EXPECT_EQ(1u, notes.size());
}

TEST_F(DevWorldBossRun, TheGhostTimeEndsWith228AndARevive279IsAnswered) {
    const int64_t in = kStart + 500;
    ASSERT_NO_FATAL_FAILURE(EnterAt(in));
    // A ghost's hits take no life.
    EXPECT_TRUE(Hit().empty());
    EXPECT_EQ(3000u, Boss().BossLife());
    // Others' damages show meanwhile, every 3 s.
    const auto ghostOver = [this](int64_t t) {
        const std::vector<unsigned> ids = Ids(Step(t));
        return std::count(ids.begin(), ids.end(), 228u);
    };
    EXPECT_EQ(0, ghostOver(in + 14999));
    EXPECT_EQ(1000, Boss().NextStepIn(in + 14000));
    EXPECT_EQ(1, ghostOver(in + 15000));
    EXPECT_TRUE(Boss().Ghost());
    EXPECT_EQ(0, ghostOver(in + 30000));
    EXPECT_EQ((std::vector<unsigned>{279}), Ids(Feed(NullRequest(279))));
    EXPECT_FALSE(Boss().Ghost());
    // Another is answered as well: the client revives on it alone.
    EXPECT_EQ((std::vector<unsigned>{279}), Ids(Feed(NullRequest(279))));
}

TEST_F(DevWorldBossRun, AReturnBeforeTheGhostTimeEndsItWithout228) {
    const int64_t in = kStart + 500;
    ASSERT_NO_FATAL_FAILURE(EnterAt(in));
    EXPECT_EQ((std::vector<unsigned>{279}), Ids(Feed(NullRequest(279))));
    for (const Bytes& f : Step(in + 15000)) EXPECT_NE(228, IdOf(f));
}

TEST_F(DevWorldBossRun, HitsLowerTheLifeAndClimbTheRankingUntilTheBossFalls) {
    ASSERT_NO_FATAL_FAILURE(EnterAt(kStart + 500));
    Feed(NullRequest(279));

    // The first hit: the hero's row comes in last (rank 8, counted from 0),
    // passes 120 at once.
    std::vector<Bytes> first = Hit();
    // Its damage goes first, so that the row carries it up.
    ASSERT_EQ((std::vector<unsigned>{222, 221, 224, 223, 231}), Ids(first));
    const NetPacket_GlobalBoss_RankName name = Parse<NetPacket_GlobalBoss_RankName>(first[0], 222);
    EXPECT_EQ(8u, name.rank);
    EXPECT_EQ(kHeroName, Str(name.roleName));
    const NetPacket_GlobalBoss_RankDamage damage = Parse<NetPacket_GlobalBoss_RankDamage>(first[1], 221);
    EXPECT_EQ(8u, damage.rank);
    EXPECT_EQ(150u, damage.damage);
    const NetPacket_GlobalBoss_TopRankUp up = Parse<NetPacket_GlobalBoss_TopRankUp>(first[2], 224);
    EXPECT_EQ(8u, up.rank);
    EXPECT_EQ(1u, up.places);
    const NetPacket_GlobalBoss_RankUnit own = Parse<NetPacket_GlobalBoss_RankUnit>(first[3], 223);
    EXPECT_EQ(7u, own.rank);
    EXPECT_EQ(150u, own.damage);
    EXPECT_EQ(kHeroName, Str(own.roleName));
    EXPECT_EQ(2850, Parse<NetPacket_Int>(first[4], 231).n1);

    // 300 ties 铁拳 (300): the row that got there first stays above.
    EXPECT_EQ((std::vector<unsigned>{221, 223, 231}), Ids(Hit()));
    EXPECT_EQ(8u, Boss().HeroRank());
    // 450 ties 冥火道人, passing 铁拳 only.
    std::vector<Bytes> third = Hit();
    ASSERT_EQ((std::vector<unsigned>{221, 224, 223, 231}), Ids(third));
    EXPECT_EQ(7u, Parse<NetPacket_GlobalBoss_RankDamage>(third[0], 221).rank);
    EXPECT_EQ(450u, Parse<NetPacket_GlobalBoss_RankDamage>(third[0], 221).damage);
    EXPECT_EQ(7u, Parse<NetPacket_GlobalBoss_TopRankUp>(third[1], 224).rank);
    EXPECT_EQ(1u, Parse<NetPacket_GlobalBoss_TopRankUp>(third[1], 224).places);
    EXPECT_EQ(6u, Parse<NetPacket_GlobalBoss_RankUnit>(third[2], 223).rank);
    EXPECT_EQ(7u, Boss().HeroRank());

    // On to 2850: a hit short of the fall, rank 1 since 2550.
    std::vector<Bytes> last;
    for (int i = 0; i < 16; ++i) last = Hit();
    EXPECT_EQ(2850u, Boss().HeroDamage());
    EXPECT_EQ(1u, Boss().HeroRank());
    EXPECT_EQ(150u, Boss().BossLife());
    EXPECT_EQ(150, Parse<NetPacket_Int>(last.back(), 231).n1);

    // The fall: the life at 0 and the event over, driven off.
    std::vector<Bytes> fall = Hit();
    ASSERT_EQ((std::vector<unsigned>{221, 223, 231, 214}), Ids(fall));
    EXPECT_EQ(0, Parse<NetPacket_Int>(fall[2], 231).n1);
    EXPECT_EQ(3, Parse<NetPacket_Int>(fall[3], 214).n1);
    EXPECT_EQ(3, Boss().Status());
    // Hits after it change nothing; no limit and no damages follow.
    EXPECT_TRUE(Hit().empty());
    for (const Bytes& f : Step(kStart + 700000)) {
        EXPECT_NE(214, IdOf(f));
        EXPECT_NE(225, IdOf(f));
    }
}

TEST_F(DevWorldBossRun, OthersHitsAndStrangeReportsChangeNothing) {
    ASSERT_NO_FATAL_FAILURE(EnterAt(kStart + 500));
    Feed(NullRequest(279));
    EXPECT_TRUE(Feed(HitOn(Boss().InstanceId(), kBoss, kHero)).empty());   // the boss on the hero
    EXPECT_TRUE(Feed(HitOn(Boss().InstanceId(), kHero, 101)).empty());     // on a player
    EXPECT_TRUE(Feed(HitOn(Boss().InstanceId() + 1, kHero, kBoss)).empty());  // another battle
    EXPECT_EQ(1u, notes.size());
    Bytes cut = HitOn(Boss().InstanceId(), kHero, kBoss);
    cut.resize(cut.size() - 1);
    EXPECT_TRUE(Feed(cut).empty());
    EXPECT_EQ(3000u, Boss().BossLife());
    EXPECT_EQ(0u, Boss().HeroRank());
}

TEST_F(DevWorldBossRun, TheTimeLimitEndsTheEventWithTheBossStanding) {
    ASSERT_NO_FATAL_FAILURE(EnterAt(kStart + 500));
    bool ended = false;
    for (const Bytes& f : Step(kStart + 600000)) {
        if (IdOf(f) != 214) continue;
        EXPECT_EQ(2, Parse<NetPacket_Int>(f, 214).n1);
        ended = true;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(2, Boss().Status());
    Feed(NullRequest(279));
    EXPECT_TRUE(Hit().empty());
}

TEST_F(DevWorldBossRun, ScriptedPlayersReturnAndLeaveAndOthersDamagesShow) {
    const int64_t in = kStart + 500;
    ASSERT_NO_FATAL_FAILURE(EnterAt(in));
    Feed(NullRequest(279));
    EXPECT_EQ(3000, Boss().NextStepIn(in));
    const std::vector<Bytes> damages = Step(in + 3000);
    ASSERT_EQ(1u, damages.size());
    EXPECT_EQ((std::vector<unsigned>{186, 240, 95}), Parse<NetPacket_GlobalBoss_Damages>(damages[0], 225).damages);
    // They take no life.
    EXPECT_EQ(3000u, Boss().BossLife());

    std::vector<unsigned> returned, left;
    for (int64_t t = in + 3000; t <= in + 100000; t += 1000) {
        for (const Bytes& f : Step(t)) {
            if (IdOf(f) == 234) {
                returned.push_back(static_cast<unsigned>(Parse<NetPacket_Int>(f, 234).n1));
                EXPECT_EQ(in + 40000, t);
            }
            if (IdOf(f) == 229) {
                left.push_back(static_cast<unsigned>(Parse<NetPacket_Int>(f, 229).n1));
                EXPECT_EQ(in + 90000, t);
            }
        }
    }
    EXPECT_EQ((std::vector<unsigned>{101}), returned);
    EXPECT_EQ((std::vector<unsigned>{102}), left);
}

TEST_F(DevWorldBossRun, LeavingPutsTheHeroAtTheTownPoint) {
    ASSERT_NO_FATAL_FAILURE(EnterAt(kStart + 500));
    const std::vector<Bytes> frames = Feed(NullRequest(262));
    ASSERT_EQ(1u, frames.size());
    const NetPacket_LeaveBattleScene leave = Parse<NetPacket_LeaveBattleScene>(frames[0], 262);
    EXPECT_EQ(1000, leave.x);
    EXPECT_EQ(260, leave.y);
    EXPECT_FALSE(Boss().InScene());
    // The scene's clocks stop with it; the stage answers again.
    for (const Bytes& f : Step(kStart + 30000)) EXPECT_TRUE(IdOf(f) == 214) << IdOf(f);
    EXPECT_TRUE(Feed(NullRequest(262)).empty());
    EXPECT_EQ(1u, notes.size());
    EXPECT_TRUE(Feed(IntRequest(268, 0)).empty());
    // The event still runs: the gate lets the hero in again, a new instance.
    ASSERT_EQ(1u, Feed(NullRequest(215)).size());
    EXPECT_EQ(2u, Boss().InstanceId());
}

TEST_F(DevWorldBossRun, RequestsOutsideTheBossSceneAreOnlyNoted) {
    ShowTown();
    Step(kStart);
    const Bytes requests[] = {IntRequest(268, 0), NullRequest(279), NullRequest(262)};
    for (const Bytes& r : requests) {
        EXPECT_TRUE(Feed(r).empty()) << IdOf(r);
        EXPECT_EQ(1u, notes.size()) << IdOf(r);
    }
}

// ---- a ranking the client does not hold whole ----

const char* const c_Town = "<town><npc unit=\"7\" npc=\"1\" x=\"0\" y=\"0\" flags=\"32\"/>"
                           "<npc unit=\"8\" npc=\"1\" x=\"0\" y=\"0\"/></town>";

std::string Boss(const std::string& attributes, const std::string& body, const char* gate = "7") {
    return std::string("<worldboss hero=\"100\" gate=\"") + gate + "\" townX=\"1\" townY=\"2\" limit=\"1000\" " +
           attributes + ">" + body + "</worldboss>";
}

const char* const c_BossLine = "<boss npc=\"2\" scene=\"4\" x=\"1\" y=\"2\" life=\"100000\" hit=\"5000\"/>";

TEST(DevWorldBossRanking, AClimbPastRowsTheClientLacksSendsTheListsAgain) {
    const fs::path dir = MakeTempDir("devworldboss_rank");
    ASSERT_FALSE(dir.empty());
    WriteAll(dir / "town.xml", c_Town);
    std::string ranks;
    for (int i = 0; i < 20; ++i) ranks += "<rank name=\"p" + std::to_string(i) + "\" damage=\"" + std::to_string(4000 - i) + "\"/>";
    WriteAll(dir / "worldboss.xml", Boss("ghost=\"1\"", "<status at=\"0\" value=\"4\"/>" + std::string(c_BossLine) + ranks));
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devserver::LoadDevWorld(dir.string(), &world, &error)) << error;
    devserver::DevWorldBoss boss(world.worldBoss);
    boss.SetHeroName("me");
    boss.OnStateAsk();
    std::vector<devserver::DevOutput> out;
    boss.Step(0, &out);
    boss.OnEnterAsk(&out);
    boss.OnEntered(&out);
    boss.OnRevive(&out);
    out.clear();
    NetPacket_SkillAttack hit(276);
    hit.battleInstanceId = boss.InstanceId();
    hit.casterBattleId = 100;
    hit.targets[hit.targetCount++].battleId = 1;
    const Bytes frame = FrameOf(hit);
    // The client holds ranks 0 to 9 and 16 to 19; the hero comes in at 20
    // and jumps to the top past 10 to 15.
    boss.OnAttack(frame.data(), frame.size(), &out);
    std::vector<unsigned> ids;
    std::vector<Bytes> frames;
    for (const devserver::DevOutput& o : out)
        if (o.note.empty()) frames.push_back(Bytes(o.frame.begin(), o.frame.end()));
    EXPECT_EQ((std::vector<unsigned>{222, 221, 227, 226, 223, 231}), Ids(frames));
    const NetPacket_GlobalBoss_TopList top = Parse<NetPacket_GlobalBoss_TopList>(frames[2], 227);
    ASSERT_EQ(10u, top.ranks.size());
    EXPECT_EQ(std::make_pair(0u, std::string("me")), Rows(top.ranks)[0]);
    // Around the hero's own rank, its row marked by an empty name.
    const NetPacket_GlobalBoss_MyRankList mine = Parse<NetPacket_GlobalBoss_MyRankList>(frames[3], 226);
    EXPECT_EQ((std::vector<std::pair<unsigned, std::string>>{{0, ""}, {1, "p0"}, {2, "p1"}, {3, "p2"}}),
              Rows(mine.ranks));
    EXPECT_EQ(1u, boss.HeroRank());
    fs::remove_all(dir);
}

// ---- worldboss.xml checked whole ----

TEST(DevWorldBossFiles, WorldBossFilesAreCheckedWhole) {
    const fs::path dir = MakeTempDir("devworldboss_files");
    ASSERT_FALSE(dir.empty());
    WriteAll(dir / "town.xml", c_Town);
    const std::string boss = c_BossLine;
    const std::string player = "<player id=\"5\" name=\"a\" profession=\"1\"/>";
    std::string many;
    for (int i = 0; i < 17; ++i) many += "<status at=\"0\" value=\"1\"/>";
    const struct {
        const char* what;
        std::string text;
        bool ok;
        bool stage;  // with a stage whose gate is unit 7
    } cases[] = {
        {"a whole event",
         Boss("cycle=\"2\" ghost=\"15000\"", boss + "<status at=\"0\" value=\"0\"/><status at=\"10\" value=\"4\"/>" +
                                                 player + "<damages period=\"5\" values=\"1 2\"/><rank name=\"b\" "
                                                          "damage=\"3\"/>"),
         true, false},
        {"not a world boss document", "<town/>", false, false},
        {"no boss", Boss("", ""), false, false},
        {"hero 1 (the boss's)", Boss("", boss).replace(0, 21, "<worldboss hero=\"1\"  "), false, false},
        {"no limit", "<worldboss hero=\"100\" gate=\"7\" townX=\"1\" townY=\"2\">" + boss + "</worldboss>", false,
         false},
        {"a limit past an hour",
         "<worldboss hero=\"100\" gate=\"7\" townX=\"1\" townY=\"2\" limit=\"3600001\">" + boss + "</worldboss>", false,
         false},
        {"life 0", Boss("", "<boss npc=\"2\" scene=\"4\" x=\"1\" y=\"2\" life=\"0\" hit=\"5\"/>"), false, false},
        {"life past 31 bits", Boss("", "<boss npc=\"2\" scene=\"4\" x=\"1\" y=\"2\" life=\"2147483648\" hit=\"5\"/>"),
         false, false},
        {"hit 0", Boss("", "<boss npc=\"2\" scene=\"4\" x=\"1\" y=\"2\" life=\"10\" hit=\"0\"/>"), false, false},
        {"status 2 scheduled", Boss("", boss + "<status at=\"0\" value=\"2\"/>"), false, false},
        {"statuses out of order", Boss("", boss + "<status at=\"5\" value=\"0\"/><status at=\"4\" value=\"1\"/>"),
         false, false},
        {"17 statuses", Boss("", boss + many), false, false},
        {"a player with the hero's id", Boss("", boss + "<player id=\"100\" name=\"a\" profession=\"1\"/>"), false,
         false},
        {"a player with the boss's id", Boss("", boss + "<player id=\"1\" name=\"a\" profession=\"1\"/>"), false,
         false},
        {"a player id twice", Boss("", boss + player + player), false, false},
        {"a player with 6 skills",
         Boss("", boss + "<player id=\"5\" name=\"a\" profession=\"1\" skills=\"1 2 3 4 5 6\"/>"), false, false},
        {"a player without a name", Boss("", boss + "<player id=\"5\" profession=\"1\"/>"), false, false},
        {"a profession past a byte", Boss("", boss + "<player id=\"5\" name=\"a\" profession=\"256\"/>"), false,
         false},
        {"a rank past 48 bits", Boss("", boss + "<rank name=\"a\" damage=\"281474976710656\"/>"), false, false},
        {"damages without values", Boss("", boss + "<damages period=\"5\"/>"), false, false},
        {"a gate that does not report talks", Boss("", boss, "8"), false, false},
        {"a gate that is no town NPC", Boss("", boss, "9"), false, false},
        {"the stage's gate", Boss("", boss), false, true},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "battle.xml");
        if (c.stage)
            WriteAll(dir / "battle.xml", "<battle hero=\"1\" x=\"0\" y=\"0\"><gate unit=\"7\" level=\"5\"/><level "
                                         "id=\"5\" seconds=\"60\"><scene id=\"1\"><wave><monster npc=\"1\" x=\"1\" "
                                         "y=\"2\"/></wave></scene></level></battle>");
        devserver::DevWorld world;
        LoadWithFile(dir, "worldboss.xml", c.text, c.ok, c.what, &world);
        if (c.ok) {
            EXPECT_TRUE(world.worldBoss.Present());
            EXPECT_EQ(2u, world.worldBoss.schedule.size());
            EXPECT_EQ(1u, world.worldBoss.players.size());
            EXPECT_EQ(2u, world.worldBoss.damages.size());
        }
    }
    devserver::DevWorld none;
    ASSERT_NO_FATAL_FAILURE(LoadWithoutFile(dir, "worldboss.xml", &none));
    EXPECT_FALSE(none.worldBoss.Present());
    fs::remove_all(dir);
}

// ---- the sample names records of the bundle ----

TEST_F(DevWorldBossRun, TheSampleNamesRecordsOfTheBundle) {
    const devserver::WorldBoss& boss = world.worldBoss;
    ASSERT_TRUE(boss.Present());
    EXPECT_FALSE(Attribute(RecordOf("battlenpcattribute.xml", boss.bossId), "AI").empty());
    const std::string scene = RecordOf("battlesceneattribute.xml", boss.sceneId);
    const std::string map = Attribute(scene, "BGScene");
    ASSERT_FALSE(map.empty());
    EXPECT_FALSE(ReadAll(RepoPath(("assets/" + map).c_str())).empty()) << map;
    // No waves and no pass rule: the boss is the server's (a record with no children).
    EXPECT_EQ('/', scene.back());
    const auto gate = std::find_if(world.town.units.begin(), world.town.units.end(),
                                   [&](const devserver::WorldTownUnit& u) { return u.unitId == boss.gateUnit; });
    ASSERT_NE(world.town.units.end(), gate);
    EXPECT_FALSE(RecordOf("populaceattribute.xml", gate->npcId).empty());
    for (const devserver::WorldBossPlayer& p : boss.players) {
        EXPECT_FALSE(RecordOf("heroattribute.xml", p.profession).empty()) << p.name;
        // The client finds the costume by profession and fashion class.
        const std::string fashions = ReadAll(RepoPath("assets/db/fashionattribute.xml"));
        EXPECT_NE(std::string::npos, fashions.find("Profession=\"" + std::to_string(p.profession) +
                                                   "\" FashionClassify=\"" + std::to_string(p.fashion) + "\""))
            << p.name;
        for (uint32_t skill : p.skills) {
            if (skill != 0) {
                EXPECT_FALSE(RecordOf("skillattribute.xml", skill).empty()) << skill;
            }
        }
    }
    // The hero's rows carry the name the client compares with its show name.
    ASSERT_TRUE(world.hasHero);
    EXPECT_EQ(kHeroName, world.hero.showName);
}

}  // namespace devworldboss_test

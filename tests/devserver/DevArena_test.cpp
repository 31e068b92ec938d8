// The devserver's arena and duel, frame by frame on one session of the
// sample world with a stepped clock: the record, the opponents, the history,
// the top list and its leaders; challenges refused and entered against an
// NPC and a player's copy; fights won and lost by hits, by the time limit
// and by a surrender, with the ladder, the history and the cooldown after
// them; gold for the cooldown and for a challenge; the rank awards; the
// rankings; the duel with its rival's walks; and arena.xml checked whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DevLoopSupport.h"
#include "devserver/DevArena.h"
#include "devserver/DevLogin.h"
#include "devserver/DevSession.h"
#include "devserver/DevWorld.h"
#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/ArenaPackets.h"
#include "net/packets/BattlePackets.h"
#include "net/packets/CombatPackets.h"
#include "net/packets/FriendBattlePackets.h"
#include "net/packets/PetPackets.h"
#include "net/packets/ProgressPackets.h"
#include "net/packets/WalletPackets.h"

namespace devarena_test {

using namespace Tessarine;
using namespace devloop_support;

// These are battle ids, not ranks or places. HitOn puts them in as caster and target, and the
// death (278) names the fallen one by them. The arena rival and the duel rival carry different
// ids, so a hit has to name the one of the running fight.
const unsigned kHero = 100;
const unsigned kRival = 1;
// The town unit whose talk request (82) opens the duel. It has to match the gate unit of the
// sample's duel, or the duel tests get no enter packet.
const unsigned kDuelGate = 106;
const unsigned kDuelRival = 2;
const std::string kHeroName = "演示英雄";

// Builds a client's hit report (276) with a single target. The post-increment fills slot 0 and
// raises targetCount to 1 in one go; without the raised count the target would not be announced.
// The instance id is a parameter so that a test can also report a hit for a fight that is not
// running.
Bytes HitOn(unsigned instance, unsigned caster, unsigned target) {
    NetPacket_SkillAttack p(276);
    p.battleInstanceId = instance;
    p.casterBattleId = caster;
    p.targets[p.targetCount++].battleId = target;
    return FrameOf(p);
}

// Returns the first frame with that id as a pointer into the caller's vector, so it lives no
// longer than that vector. Tests that read the frame keep the vector in a named variable; where
// the vector is a temporary, the pointer is just compared with null in the same expression.
const Bytes* Find(const std::vector<Bytes>& frames, unsigned short id) {
    for (const Bytes& f : frames)
        if (IdOf(f) == id) return &f;
    return nullptr;
}

// The text of the refusal (9) among the frames; empty when none.
std::string Refusal(const std::vector<Bytes>& frames, unsigned short id) {
    // A refusal names the request it answers by the request's id with the top bit set: for 141
    // (0x8D) n1 has to be 0x8000008D, which is negative as an int, hence the cast. A refusal of
    // some other request thus fails here even if its text fits.
    const Bytes* f = Find(frames, 9);
    if (!f) return std::string();
    const NetPacket_IntString r = Parse<NetPacket_IntString>(*f, 9);
    EXPECT_EQ(static_cast<int>(0x80000000u | id), r.n1);
    return Str(r.str1);
}

// Drives one DevSession by hand. Feed hands over a client frame and carries no time; Step is what
// moves the clock. Tests that change world do so before calling SignIn again, so that the new
// session starts from the changed values.
class DevArenaRun : public SampleSessionTest {
protected:
    void SetUp() override {
        // A fatal assertion in a helper leaves just that helper. The wrapper makes it end SetUp
        // too, so no test signs in to a half-loaded world.
        ASSERT_NO_FATAL_FAILURE(LoadSample());
        ASSERT_TRUE(world.arena.Present());
        SignIn();
    }
    // Keeps the time in `now`, so a test can step again at the same instant with Step(now), and
    // refills `notes` from the step's output.
    std::vector<Bytes> Step(int64_t nowMs) {
        now = nowMs;
        std::vector<devserver::DevOutput> out;
        session->Step(nowMs, &out);
        return FramesOf(out, &notes);
    }
    // A request answered at the next step, taken at `at`.
    std::vector<Bytes> Ask(const Bytes& frame, int64_t at) {
        // Requests that depend on the time (139, 141, 142) can't be answered from Feed, which
        // knows no clock. So the feed has to stay silent, NextStepIn has to report work due at
        // once (0), and the answer comes out of the step. Requests such as 140, 143, 144 or 147
        // are answered by Feed itself.
        EXPECT_TRUE(Feed(frame).empty());
        EXPECT_EQ(0, session->NextStepIn(at));
        return Step(at);
    }
    // If the frame is missing, the failed count is reported and an empty record is returned, so
    // the caller's checks go on without reading frames[0] of an empty vector.
    NetPacket_AthleticsRecord Record(int64_t at) {
        const std::vector<Bytes> frames = Ask(NullRequest(139), at);
        EXPECT_EQ(1u, frames.size());
        return frames.empty() ? NetPacket_AthleticsRecord(0)
                              : Parse<NetPacket_AthleticsRecord>(frames[0], 139);
    }
    // Challenges place p at `at` and starts the fight: the enter packet (after
    // a record still due), the ready (295) and the run phase (285); the clock
    // starts at the next step.
    std::vector<Bytes> Fight(int place, int64_t at) {
        // The enter packet is looked up rather than expected alone, since a record left due by the
        // previous fight and the daily counters come in the same step. 264 is the entry for an NPC
        // rival, 265 for a player's copy.
        const std::vector<Bytes> enter = Ask(IntRequest(141, place), at);
        EXPECT_TRUE(Find(enter, 264) || Find(enter, 265)) << place;
        EXPECT_EQ(std::vector<unsigned>{285}, Ids(Feed(NullRequest(295))));
        // This step at the same instant gives the fight its start time. Without it, the duration
        // and the time limit would not count from `at`.
        EXPECT_TRUE(Step(at).empty());
        return enter;
    }
    // Takes the instance id from the running fight, as a report with another id is ignored.
    std::vector<Bytes> Hit(unsigned caster, unsigned target) {
        return Feed(HitOn(Arena().InstanceId(), caster, target));
    }
    // The hero's hits that win the arena fight; the frames of the last one.
    std::vector<Bytes> Win() {
        // The loop starts at 1, so it sends rivalHits - 1 hits, each of which must stay
        // unanswered; with rivalHits 3 that is two silent hits, and the third ends the fight and
        // returns its frames.
        for (uint32_t i = 1; i < world.arena.rivalHits; ++i) EXPECT_TRUE(Hit(kHero, kRival).empty());
        return Hit(kHero, kRival);
    }
    // The mirror of Win: the client also reports the rival's hits, with the rival as caster and
    // the hero as target, and heroHits of them make the hero fall.
    std::vector<Bytes> Lose() {
        for (uint32_t i = 1; i < world.arena.heroHits; ++i) EXPECT_TRUE(Hit(kRival, kHero).empty());
        return Hit(kRival, kHero);
    }
    const devserver::DevArena& Arena() const { return session->Arena(); }

    int64_t now = 0;
};

TEST_F(DevArenaRun, TheRecordOpponentsHistoryAndTopListShowTheLadder) {
    // The snapshot's rank; the refresh counts from the first ask.
    NetPacket_AthleticsRecord record = Record(1000);
    // The sample hero starts at place 3. The places, names and ranks expected in the other tests
    // follow from this.
    EXPECT_EQ(3u, record.rank);
    EXPECT_EQ(0u, record.challengesUsed);
    EXPECT_EQ(0u, record.challengesBought);
    EXPECT_EQ(0u, record.cooldownSecs);
    EXPECT_EQ(7200u, record.refreshSecs);
    // The first ask at 1000 ms starts the period, so 62000 ms is 61 seconds into it and 7139 are
    // left. One whole period after the first ask the count is back at 7200 rather than at 0.
    EXPECT_EQ(7200u - 61, Record(62000).refreshSecs);
    EXPECT_EQ(7200u, Record(1000 + 7200 * 1000).refreshSecs);

    // Two places above the hero, four below; NPCs by record, players by level.
    const std::vector<Bytes> opponents = Feed(NullRequest(140));
    ASSERT_EQ(1u, opponents.size());
    // With the hero at 3 the list holds the ranks 1, 2, 4, 5, 6 and 7; the hero's own place is
    // skipped.
    const NetPacket_AthleticsForward list = Parse<NetPacket_AthleticsForward>(opponents[0], 140);
    ASSERT_EQ(6u, list.count);
    // An NPC is told by profession 0, and then levelOrNpc holds its record id; for a player the
    // same field holds the level. So the 3 of rank 4 is a record and the 30 of rank 1 is a level.
    const struct {
        unsigned rank;
        const char* name;
        unsigned profession;
        unsigned levelOrNpc;
        unsigned power;
    } expected[] = {
        {1, "逍遥客", 2, 30, 24000},  {2, "富甲一方", 1, 35, 21000}, {4, "山贼", 0, 3, 1700},
        {5, "青云剑客", 2, 15, 8800}, {6, "狼王", 0, 2, 1600},       {7, "冥火道人", 3, 14, 8000},
    };
    for (unsigned i = 0; i < 6; ++i) {
        const NetPacket_AthleticsForward::AthleticsUnit& u = list.units[i];
        EXPECT_EQ(expected[i].rank, u.rank) << i;
        EXPECT_EQ(expected[i].name, Str(u.roleName)) << i;
        EXPECT_EQ(expected[i].profession, u.profession) << i;
        EXPECT_EQ(expected[i].levelOrNpc, u.levelOrNpcId) << i;
        EXPECT_EQ(expected[i].power, u.combatPower) << i;
    }
    // Unit 2 is the NPC at rank 4, which wears no fashion; unit 1 is a player.
    EXPECT_EQ(0u, list.units[2].fashionId);
    EXPECT_EQ(2u, list.units[1].fashionId);

    // at(0) throws when no frame came back, and the test then fails with that exception instead of
    // reading past the end.
    const NetPacket_AthleticsHistory history =
        Parse<NetPacket_AthleticsHistory>(Feed(NullRequest(144)).at(0), 144);
    ASSERT_EQ(2u, history.count);
    EXPECT_EQ("紫霞挑战了你，失败，你的排名不变", Str(history.lines[0]));

    // Nine rows; the hero's own at its place.
    const NetPacket_AthleticsTopList top =
        Parse<NetPacket_AthleticsTopList>(Feed(NullRequest(146)).at(0), 146);
    // This packet shares one field between fashion and NPC record, again split by profession: the
    // first row is a player with fashion 1, the fourth an NPC with record 3.
    EXPECT_EQ("逍遥客", Str(top.units[0].roleName));
    EXPECT_EQ(1u, top.units[0].fashionOrNpcId);
    EXPECT_EQ(kHeroName, Str(top.units[2].roleName));
    EXPECT_EQ(1u, top.units[2].profession);
    EXPECT_EQ(8964u, top.units[2].combatPower);
    EXPECT_EQ("山贼", Str(top.units[3].roleName));
    EXPECT_EQ(0u, top.units[3].profession);
    EXPECT_EQ(3u, top.units[3].fashionOrNpcId);
    EXPECT_EQ("灰狼", Str(top.units[8].roleName));

    // The request and its answer are the same packet type; the ask goes out with its strings unset
    // and comes back with the names of the first three places.
    NetPacket_3String ask(148);
    const NetPacket_3String leaders = Parse<NetPacket_3String>(Feed(FrameOf(ask)).at(0), 148);
    EXPECT_EQ("逍遥客", Str(leaders.str1));
    EXPECT_EQ("富甲一方", Str(leaders.str2));
    EXPECT_EQ(kHeroName, Str(leaders.str3));
}

// A place p of request 141 means the entry 6 - p of the six opponents: place 4 is index 2 (rank
// 4), place 6 is index 0 (rank 1), place 5 is index 1 (rank 2). The place in the request is
// therefore not a rank, although the two agree for 4.
TEST_F(DevArenaRun, ChallengesEnterAnNpcRivalOrAPlayersCopy) {
    // The client counts places from the last card: place 4 is the third
    // of the list, the NPC 山贼.
    const std::vector<Bytes> npc = Ask(IntRequest(141, 4), 1000);
    // The fight counts toward the day (386, 242).
    ASSERT_EQ((std::vector<unsigned>{264, 386, 242}), Ids(npc));
    // Entering raises the daily count from the sample's 2 to 3. It goes out with the enter packet,
    // before the fight is won or lost.
    const NetPacket_Active count = Parse<NetPacket_Active>(npc[1], 386);
    EXPECT_EQ(12u, count.activityType);
    EXPECT_EQ(3u, count.value) << "the sample page counts 2";
    EXPECT_EQ(0u, count.kind);
    EXPECT_EQ(7, Parse<NetPacket_IntInt>(npc[2], 242).n1);
    EXPECT_EQ(1, Parse<NetPacket_IntInt>(npc[2], 242).n2);
    const NetPacket_EnterJJC_NpcRival enterNpc = Parse<NetPacket_EnterJJC_NpcRival>(npc[0], 264);
    EXPECT_EQ(kHero, enterNpc.heroBattleId);
    // The first fight of a session has instance 1 and the next one 2, which is what lets a late
    // report of an earlier fight be told apart.
    EXPECT_EQ(1u, enterNpc.battleInstanceId);
    EXPECT_EQ(5u, enterNpc.battleSceneId);
    EXPECT_EQ(3u, enterNpc.rivalRecordId);
    EXPECT_EQ(devserver::DevArena::kArenaFight, Arena().GetFight());
    // The challenge is used up on entry, so giving the fight up does not return it.
    EXPECT_EQ(1u, Arena().Used());
    // Leaving before the fight starts gives it up.
    const std::vector<Bytes> left = Feed(NullRequest(262));
    // The defeat (288) has to precede the leave (262). The record then waits for the next step,
    // and that step at 1000 ms also starts the cooldown; 600 seconds later, at 601000, the next
    // challenge is let in.
    EXPECT_EQ((std::vector<unsigned>{288, 262}), Ids(left));
    EXPECT_EQ(0, Parse<NetPacket_JJCBattleCompleteResult>(left[0], 288).win);
    EXPECT_EQ(std::vector<unsigned>{139}, Ids(Step(1000)));

    // Place 6, the first of the list, after the cooldown: a copy of a
    // player's hero.
    const std::vector<Bytes> hero = Ask(IntRequest(141, 6), 601000);
    // Other frames come with the entry, so it is found by id. The assertion against null guards
    // the dereference below.
    const Bytes* frame = Find(hero, 265);
    ASSERT_NE(nullptr, frame);
    const NetPacket_EnterJJC_HeroRival enterHero = Parse<NetPacket_EnterJJC_HeroRival>(*frame, 265);
    // The first ladder entry of arena.xml is the player at rank 1. The copy's stats are compared
    // with the loaded values rather than with typed numbers, so a change of the sample's stats
    // leaves this check valid.
    const devserver::WorldArenaRival& r = world.arena.ladder[0];
    EXPECT_EQ(2u, enterHero.battleInstanceId);
    EXPECT_EQ("逍遥客", Str(enterHero.rivalName));
    EXPECT_EQ(2u, enterHero.rivalProfession);
    EXPECT_EQ(1u, enterHero.rivalFashionId);
    // The arrays are copied into vectors since a comparison of the bare arrays would compare
    // addresses.
    EXPECT_EQ(std::vector<unsigned int>(r.stats, r.stats + 14),
              std::vector<unsigned int>(enterHero.rivalStats, enterHero.rivalStats + 14));
    // Skills are sent flat, three numbers each, so six numbers are two skills: 0, 6, 0 and 1, 7,
    // 0.
    EXPECT_EQ((std::vector<unsigned int>{0, 6, 0, 1, 7, 0}), enterHero.rivalSkills);
}

TEST_F(DevArenaRun, ChallengesTheServerMustNotTrustAreRefused) {
    // The valid places are 1 to 6, so 0 and 7 probe both borders. The -1 shows that a negative
    // place is refused too and does not turn into an index.
    for (const int place : {0, 7, -1, 1000}) {
        EXPECT_EQ("对手不存在", Refusal(Ask(IntRequest(141, place), 1000), 141)) << place;
        EXPECT_FALSE(Arena().InFight()) << place;
    }
    // A refused challenge uses up nothing.
    EXPECT_EQ(0u, Arena().Used());
    // During a stage battle the arena is not entered.
    std::vector<std::string> unused;
    // The call is qualified because the fixture's own Feed hides the free function of that name.
    // Its notes go to a separate vector, so the count below covers just the arena request.
    devloop_support::Feed(*session, IntInt(260, 101, 1), unused);
    ASSERT_TRUE(session->Battle().InBattle());
    // No refusal goes out here, unlike for a wrong place: the request is dropped with a single
    // note.
    EXPECT_TRUE(Feed(IntRequest(141, 6)).empty());
    EXPECT_EQ(1u, notes.size());
    EXPECT_FALSE(Arena().InFight());
}

TEST_F(DevArenaRun, AWonFightSwapsThePlacesAndTellsIt) {
    Fight(6, 1000);
    // Others' reports, another fight's hits and hits after the end change nothing.
    EXPECT_TRUE(Feed(HitOn(99, kHero, kRival)).empty());
    // The report for instance 99 is noted. The checks around it use empty answers, so each hit
    // must also send nothing back.
    EXPECT_EQ(1u, notes.size());
    EXPECT_TRUE(Hit(kHero, 77).empty());
    // This one does count against the hero, as Lose shows, but a single hit must not end the
    // fight. A sample with heroHits 1 would break this test here.
    EXPECT_TRUE(Hit(kRival, kHero).empty());
    // Hits carry no time, so the duration comes from the last step: started at 1000 and stepped to
    // 31000, the fight lasts 30 seconds. Without this step it would be 0.
    Step(31000);
    const std::vector<Bytes> won = Win();
    // The rival's fall (278) comes before the result (288).
    ASSERT_EQ((std::vector<unsigned>{278, 288}), Ids(won));
    EXPECT_EQ(kRival, Parse<NetPacket_RoleDead>(won[0], 278).battleId);
    const NetPacket_JJCBattleCompleteResult result = Parse<NetPacket_JJCBattleCompleteResult>(won[1], 288);
    EXPECT_EQ(1, result.win);
    EXPECT_EQ(30u, result.duration);
    EXPECT_EQ(45u, result.customCoin);
    EXPECT_TRUE(Hit(kHero, kRival).empty());
    // A finished fight stays in the over phase until the client leaves with 262.
    EXPECT_EQ(devserver::DevArena::kOver, Arena().GetPhase());

    // The record follows at the next step: the first place, no cooldown.
    const std::vector<Bytes> after = Step(31000);
    ASSERT_EQ(1u, after.size());
    const NetPacket_AthleticsRecord record = Parse<NetPacket_AthleticsRecord>(after[0], 139);
    // The hero climbs from 3 to 1 and the beaten rival takes place 3, as the leaders below
    // confirm; place 2 is not moved. The history puts the newest line first.
    EXPECT_EQ(1u, record.rank);
    EXPECT_EQ(1u, record.challengesUsed);
    EXPECT_EQ(0u, record.cooldownSecs);
    EXPECT_EQ(1u, Arena().BestRank());
    EXPECT_EQ("你挑战了逍遥客，胜利，排名升至第1名",
              Str(Parse<NetPacket_AthleticsHistory>(Feed(NullRequest(144)).at(0), 144).lines[0]));
    NetPacket_3String ask(148);
    const NetPacket_3String leaders = Parse<NetPacket_3String>(Feed(FrameOf(ask)).at(0), 148);
    EXPECT_EQ(kHeroName, Str(leaders.str1));
    EXPECT_EQ("逍遥客", Str(leaders.str3));

    // Leaving: back where the hero stood in the town.
    const std::vector<Bytes> leave = Feed(NullRequest(262));
    // After a finished fight the leave stands alone; the 288 that came with an early leave has
    // already been sent.
    ASSERT_EQ(1u, leave.size());
    const NetPacket_LeaveBattleScene back = Parse<NetPacket_LeaveBattleScene>(leave[0], 262);
    EXPECT_EQ(world.hero.entry.x, back.x);
    EXPECT_EQ(world.hero.entry.y, back.y);
    EXPECT_FALSE(Arena().InFight());
    // The opponents now stand below the hero.
    const NetPacket_AthleticsForward list =
        Parse<NetPacket_AthleticsForward>(Feed(NullRequest(140)).at(0), 140);
    // At rank 1 nobody is above the hero, so the list starts at rank 2, and the former first is
    // its second entry.
    EXPECT_EQ(2u, list.units[0].rank);
    EXPECT_EQ(3u, list.units[1].rank);
    EXPECT_EQ("逍遥客", Str(list.units[1].roleName));
}

TEST_F(DevArenaRun, AWinOverAPlaceBelowKeepsTheRank) {
    // Place 4 is rank 4, below the hero's 3. A swap here would push the winner down, so the rank
    // has to stay and the history says it is unchanged.
    Fight(4, 1000);  // 山贼 at place 4
    Win();
    EXPECT_EQ(3u, Parse<NetPacket_AthleticsRecord>(Step(2000).at(0), 139).rank);
    EXPECT_EQ("你挑战了山贼，胜利，排名不变", Arena().History().front());
}

TEST_F(DevArenaRun, LostFightsStartTheCooldown) {
    // Each case ends the same kind of fight in its own way. The lambdas run inside the loop, after
    // Fight has started the clock at 1000.
    const struct {
        const char* what;
        bool fell;  // the hero falls (278)
        std::function<std::vector<Bytes>()> lose;
    } cases[] = {
        {"the rival's hits", true, [this] { return Lose(); }},
        {"the time limit", false,
         [this] {
             // The limit is 90 seconds from the start at 1000: at 90999 the fight still runs, and
             // at 91000 it is lost without anyone falling.
             EXPECT_EQ(90000, session->NextStepIn(1000));
             EXPECT_TRUE(Step(90999).empty());
             return Step(91000);
         }},
        {"a surrender", false, [this] { return Feed(NullRequest(271)); }},
    };
    for (const auto& c : cases) {
        // Each case needs a new session: the clock goes back to 1000, and the rank, the history
        // and the cooldown of the previous case must be gone.
        SignIn();
        Fight(5, 1000);
        std::vector<Bytes> lost = c.lose();
        if (c.fell) {
            ASSERT_EQ(2u, lost.size()) << c.what;
            EXPECT_EQ(kHero, Parse<NetPacket_RoleDead>(lost[0], 278).battleId) << c.what;
            // Drops the fall, so that the result is the single remaining frame in each case and
            // the checks below can be shared.
            lost.erase(lost.begin());
        }
        ASSERT_EQ(1u, lost.size()) << c.what;
        EXPECT_EQ(0, Parse<NetPacket_JJCBattleCompleteResult>(lost[0], 288).win) << c.what;
        // A surrender after the end is only noted.
        EXPECT_TRUE(Feed(NullRequest(271)).empty()) << c.what;
        // Steps at the instant of the defeat, which delivers the record and starts the 600 seconds
        // from there: 1000 for the hits and the surrender, 91000 for the time limit.
        const std::vector<Bytes> after = Step(now);
        ASSERT_EQ(1u, after.size()) << c.what;
        const NetPacket_AthleticsRecord record = Parse<NetPacket_AthleticsRecord>(after[0], 139);
        EXPECT_EQ(3u, record.rank) << c.what;
        EXPECT_EQ(600u, record.cooldownSecs) << c.what;
        EXPECT_EQ("你挑战了富甲一方，失败，排名不变", Arena().History().front()) << c.what;
        Feed(NullRequest(262));
        // Kept apart since Ask and Record move `now` on.
        const int64_t lostAt = now;
        // Not before the cooldown is over.
        EXPECT_EQ("你之前挑战失败，请稍等", Refusal(Ask(IntRequest(141, 5), lostAt + 599000), 141)) << c.what;
        // At 599 of 600 seconds one second is left and the challenge is refused; at exactly 600 it
        // is let in. Place 5 is a player, hence 265.
        EXPECT_EQ(1u, Record(lostAt + 599000).cooldownSecs) << c.what;
        EXPECT_NE(nullptr, Find(Ask(IntRequest(141, 5), lostAt + 600000), 265)) << c.what;
    }
}

TEST_F(DevArenaRun, AWonFightOpensOneFreeAndOnePaidChestAtTheRanksPrice) {
    // No fight has been won yet, so no chest opens.
    EXPECT_EQ("战斗尚未胜利", Refusal(Feed(IntInt(287, 0, 0)), 287));
    Fight(6, 1000);
    Win();
    Step(2000);
    // The win has already moved the hero to rank 1, and that new rank sets the price of the paid
    // chest below.
    ASSERT_EQ(1u, Arena().Rank());

    // The free chest: the first of the arena's free set; one only.
    const std::vector<Bytes> free = Feed(IntInt(287, 2, 0));
    const Bytes* award = Find(free, 287);
    ASSERT_NE(nullptr, award);
    const NetPacket_ResultAward got = Parse<NetPacket_ResultAward>(*award, 287);
    // The client picks chest 2, yet the item is the first of the set: the index is echoed back for
    // display and does not choose the reward.
    EXPECT_EQ(world.arena.chests.normalSet.at(0).itemId, got.itemId);
    EXPECT_EQ(0u, got.chestKind);
    EXPECT_EQ(2u, got.chestIndex);
    // Another index of the same kind is refused too, so the limit is per kind (0 free, 1 paid) and
    // not per chest.
    EXPECT_EQ("开启次数已用完", Refusal(Feed(IntInt(287, 3, 0)), 287));

    // The paid one costs the gold of rank 1, whatever the client says.
    const uint32_t price = world.arena.ChestPrice(1);
    // With a price of 0 the balance check below could not tell a paid chest from a free one.
    ASSERT_GT(price, 0u);
    const std::vector<Bytes> paid = Feed(IntInt(287, 0, 1));
    const Bytes* gold = Find(paid, 113);
    ASSERT_NE(nullptr, gold);
    // The second number of 113 is the new balance, not the amount taken.
    EXPECT_EQ(static_cast<int>(world.hero.currency1 - price), Parse<NetPacket_IntInt>(*gold, 113).n2);
    ASSERT_NE(nullptr, Find(paid, 287));
    EXPECT_EQ("开启次数已用完", Refusal(Feed(IntInt(287, 1, 1)), 287));

    // Gone with the leave; a lost fight has none.
    Feed(NullRequest(262));
    // Leaving closes the chests, so the request meets the same refusal as before any fight.
    EXPECT_EQ("战斗尚未胜利", Refusal(Feed(IntInt(287, 1, 0)), 287));
}

TEST(DevArenaChestPrices, RanksTakeTheirRowAndAShortTableItsLast) {
    devserver::WorldArena arena;
    // An empty table gives 0 instead of reading a row.
    EXPECT_EQ(0u, arena.ChestPrice(1));
    // Row i costs 100 + i, so a price shows which row was taken: rank 1 gives row 0 (100), rank 50
    // row 49 (149), rank 51 row 50 (150), and rank 300 the last row, 52 (152). Rank 0 falls to the
    // first row, and ranks past 300 stay on the last.
    for (uint32_t i = 0; i < 53; ++i) arena.chestPrices.push_back(100 + i);
    const struct {
        uint32_t rank;
        uint32_t price;
    } cases[] = {{0, 100}, {1, 100}, {50, 149}, {51, 150}, {300, 152}, {301, 152}, {100000, 152}};
    for (const auto& c : cases) EXPECT_EQ(c.price, arena.ChestPrice(c.rank)) << c.rank;
}

TEST_F(DevArenaRun, FiveChallengesADayThenABoughtOneBack) {
    // Wins start no cooldown, so five fights can follow one another a millisecond apart. With
    // defeats the second challenge would be refused for the cooldown and the daily limit never
    // reached.
    for (int i = 0; i < 5; ++i) {
        Fight(4, 1000 + i);
        Win();
        Feed(NullRequest(262));
    }
    EXPECT_EQ("挑战次数已经使用完毕", Refusal(Ask(IntRequest(141, 4), 2000), 141));
    // Still 5: the refused sixth try was not counted.
    EXPECT_EQ(5u, Record(2000).challengesUsed);

    // 2 gold, then 4: a used challenge comes back.
    for (const uint32_t price : {2u, 4u}) {
        // The gold before the purchase: the full sum for the first one, 2 less for the second.
        // Both together cost 6.
        const uint32_t gold = world.hero.currency1 - (price == 2 ? 0 : 2);
        const std::vector<Bytes> bought = Feed(NullRequest(143));
        ASSERT_EQ(1u, bought.size());
        const NetPacket_IntInt value = Parse<NetPacket_IntInt>(bought[0], 113);
        // In 113 a first number of 1 means gold; the rank award below uses 0 for copper.
        EXPECT_EQ(1, value.n1);
        EXPECT_EQ(static_cast<int>(gold - price), value.n2);
        // The purchase leaves a record due, which the step delivers. The used count falls from 5
        // to 4 and then 3 while the bought count rises from 1 to 2, so a purchase takes back a use
        // and does not raise the limit.
        const NetPacket_AthleticsRecord record = Parse<NetPacket_AthleticsRecord>(Step(3000).at(0), 139);
        EXPECT_EQ(price == 2 ? 4u : 3u, record.challengesUsed);
        EXPECT_EQ(price == 2 ? 1u : 2u, record.challengesBought);
    }
    EXPECT_NE(nullptr, Find(Ask(IntRequest(141, 4), 4000), 264));
}

TEST_F(DevArenaRun, BuyingAChallengeIsChecked) {
    // None used yet.
    EXPECT_EQ("无须购买挑战次数", Refusal(Feed(NullRequest(143)), 143));
    // Each case fails one condition: the first has plenty of gold but a limit of 0, the second a
    // limit of 5 but 1 gold against a price of 2.
    const struct {
        const char* what;
        uint32_t limit;
        uint32_t gold;
        const char* refusal;
    } cases[] = {
        {"no purchase allowed", 0, 300, "购买挑战次数达到上限"},
        {"one gold short", 5, 1, "元宝数量不足"},
    };
    for (const auto& c : cases) {
        world.arena.buyLimit = c.limit;
        world.hero.currency1 = c.gold;
        SignIn();
        // One used challenge gets the request past the check above, so that the limit or the gold
        // is what refuses it.
        Fight(4, 1000);
        Win();
        Feed(NullRequest(262));
        Step(2000);
        EXPECT_EQ(c.refusal, Refusal(Feed(NullRequest(143)), 143)) << c.what;
        // A refusal changes neither count.
        EXPECT_EQ(1u, Arena().Used()) << c.what;
        EXPECT_EQ(0u, Arena().Bought()) << c.what;
    }
}

TEST_F(DevArenaRun, GoldBuysTheCooldownOffByTheStartedMinute) {
    // The price is the remaining time in minutes, rounded up: 61 seconds cost 2, 60 seconds 1, one
    // second still 1, and the full 600 seconds 10.
    const struct {
        int64_t leftMs;
        uint32_t price;
    } cases[] = {{61000, 2}, {60000, 1}, {1000, 1}, {600000, 10}};
    for (const auto& c : cases) {
        SignIn();
        Fight(5, 1000);
        Feed(NullRequest(271));
        Step(1000);  // the cooldown runs from here
        Feed(NullRequest(262));
        // The cooldown ends at 601000, so subtracting the wanted rest gives the time to ask: for
        // 61000 that is 540000.
        const int64_t at = 1000 + 600000 - c.leftMs;
        const std::vector<Bytes> paid = Ask(NullRequest(142), at);
        ASSERT_EQ((std::vector<unsigned>{113, 139}), Ids(paid)) << c.leftMs;
        EXPECT_EQ(static_cast<int>(world.hero.currency1 - c.price), Parse<NetPacket_IntInt>(paid[0], 113).n2)
            << c.leftMs;
        EXPECT_EQ(0u, Parse<NetPacket_AthleticsRecord>(paid[1], 139).cooldownSecs) << c.leftMs;
        // A challenge at the very same instant is let in, so the cooldown is gone at once and not
        // at a later step.
        EXPECT_NE(nullptr, Find(Ask(IntRequest(141, 5), at), 265)) << c.leftMs;
    }
    // No cooldown: nothing to pay, the record only.
    SignIn();
    EXPECT_EQ(std::vector<unsigned>{139}, Ids(Ask(NullRequest(142), 1000)));
}

TEST_F(DevArenaRun, TheCooldownIsBoughtOnlyWithTheVipRowAndTheGold) {
    // The first case has the gold but not the right, the second the right but 9 gold. One second
    // into the cooldown 599 are left, which is 10 started minutes and so 10 gold, one more than
    // the hero has.
    const struct {
        const char* what;
        bool allowed;
        uint32_t gold;
        const char* refusal;
    } cases[] = {
        {"VIP too low", false, 300, "vip级别过低,无法冷却时间"},
        {"gold short", true, 9, "元宝数量不足"},
    };
    for (const auto& c : cases) {
        world.arena.resetCooldown = c.allowed;
        world.hero.currency1 = c.gold;
        SignIn();
        Fight(5, 1000);
        Feed(NullRequest(271));
        Step(1000);
        Feed(NullRequest(262));
        EXPECT_EQ(c.refusal, Refusal(Ask(NullRequest(142), 2000), 142)) << c.what;
        // The refusal leaves the cooldown running: 600 less the one second since 1000.
        EXPECT_EQ(599u, Record(2000).cooldownSecs) << c.what;
    }
}

TEST_F(DevArenaRun, RankAwardsGoOnceForABestRankThatReachesThem) {
    const std::vector<devserver::WorldRankAward>& awards = world.arena.awards;
    ASSERT_GE(awards.size(), 2u);
    // Award 0 has to be for rank 1, which the hero at rank 3 has not reached. Both the refusal
    // below and the later success after the win rest on this.
    ASSERT_EQ(1u, awards[0].rank);
    // The first award the hero's third place reaches.
    size_t reached = 0;
    while (reached < awards.size() && awards[reached].rank < 3) ++reached;
    ASSERT_LT(reached, awards.size());
    // The index comes from the client; -1 and the table's size are the nearest values outside it.
    for (const int index : {-1, static_cast<int>(awards.size()), 99})
        EXPECT_EQ("奖励不存在", Refusal(Feed(IntRequest(147, index)), 147)) << index;
    EXPECT_EQ("排名未达到", Refusal(Feed(IntRequest(147, 0)), 147));

    const std::vector<Bytes> given = Feed(IntRequest(147, static_cast<int>(reached)));
    // The copper balance, the changed bag slot and the confirmation, in this order.
    ASSERT_EQ((std::vector<unsigned>{113, 63, 147}), Ids(given));
    const NetPacket_IntInt copper = Parse<NetPacket_IntInt>(given[0], 113);
    EXPECT_EQ(0, copper.n1);
    EXPECT_EQ(static_cast<int>(world.hero.currency0 + awards[reached].copper), copper.n2);
    EXPECT_EQ(awards[reached].itemId, Parse<NetPacket_WalletSlotChanged>(given[1], 63).goods.itemId);
    const NetPacket_IntInt taken = Parse<NetPacket_IntInt>(given[2], 147);
    EXPECT_EQ(static_cast<int>(reached), taken.n1);
    // The confirmation carries the mask of awards taken, one bit per index: index 1 would give 2,
    // and together with index 0 later 3.
    EXPECT_EQ(1 << reached, taken.n2);
    EXPECT_EQ("已经领取过该奖励了", Refusal(Feed(IntRequest(147, static_cast<int>(reached))), 147));

    // The first place reaches the first award; the mask keeps both.
    Fight(6, 1000);
    Win();
    Feed(NullRequest(262));
    // The frame is searched by id here, as the record of the won fight is not the point of the
    // check.
    const std::vector<Bytes> first = Feed(IntRequest(147, 0));
    ASSERT_NE(nullptr, Find(first, 147));
    EXPECT_EQ((1 << reached) | 1, Parse<NetPacket_IntInt>(*Find(first, 147), 147).n2);
}

TEST_F(DevArenaRun, ARankAwardNeedsRoomInTheBag) {
    // Set before SignIn, so the session starts with a bag that has no slot at all.
    world.hero.bagSlots = 0;
    SignIn();
    size_t reached = 0;
    while (world.arena.awards[reached].rank < 3) ++reached;
    EXPECT_EQ("你的背包空间不足", Refusal(Feed(IntRequest(147, static_cast<int>(reached))), 147));
    // The bit stays clear after the refusal, so the award is not marked as taken without having
    // been given.
    EXPECT_EQ(0u, Arena().AwardMask());
}

TEST_F(DevArenaRun, RankingsPlaceTheHeroByItsOwnValue) {
    // Each kind ranks by another value, so the hero's row differs: third by combat power and by
    // level, fourth by gold recharged. The ten rows include the hero's own.
    const struct {
        int kind;
        unsigned mine;  // combat 8964, level 20, recharged 500
        unsigned firstProfession;
        unsigned firstFashion;
        size_t rows;
    } cases[] = {{0, 3, 2, 1, 10}, {1, 3, 1, 2, 10}, {2, 4, 1, 2, 10}};
    for (const auto& c : cases) {
        const std::vector<Bytes> frames = Feed(IntRequest(388, c.kind));
        ASSERT_EQ(1u, frames.size()) << c.kind;
        const NetPacket_SoltTopList list = Parse<NetPacket_SoltTopList>(frames[0], 388);
        EXPECT_EQ(static_cast<unsigned>(c.kind), list.rankingKind);
        EXPECT_EQ(c.mine, list.myRank) << c.kind;
        EXPECT_EQ(c.firstProfession, list.firstProfession) << c.kind;
        EXPECT_EQ(c.firstFashion, list.firstFashion) << c.kind;
        ASSERT_EQ(c.rows, list.entries.size()) << c.kind;
        // Ranks count from 1 and rows from 0, hence mine - 1. This ties the rank in the head of
        // the packet to the row with the hero's name.
        EXPECT_EQ(kHeroName, Str(list.entries[c.mine - 1].playerName)) << c.kind;
        // Values must not rise from row to row; equal neighbours are allowed.
        for (size_t i = 1; i < list.entries.size(); ++i)
            EXPECT_GE(list.entries[i - 1].value, list.entries[i].value) << c.kind << " row " << i;
        // The general top list of the same kind: rank, value, name.
        const NetPacket_TopList general = Parse<NetPacket_TopList>(Feed(IntRequest(157, c.kind)).at(0), 157);
        EXPECT_EQ(c.kind, general.listKind);
        ASSERT_EQ(c.rows, general.rows.size());
        EXPECT_EQ(static_cast<int>(c.mine), general.rows[c.mine - 1].value1);
        EXPECT_EQ(kHeroName, Str(general.rows[c.mine - 1].roleName));
    }
    // The two requests treat an unknown kind differently: 388 is refused with a text, 157 gets no
    // answer.
    for (const int kind : {3, -1}) {
        EXPECT_EQ("排行榜不存在", Refusal(Feed(IntRequest(388, kind)), 388)) << kind;
        EXPECT_TRUE(Feed(IntRequest(157, kind)).empty()) << kind;
    }
    const NetPacket_PetSoltTopList pets = Parse<NetPacket_PetSoltTopList>(Feed(NullRequest(387)).at(0), 387);
    // Rank 0 here is the loaded petRank of the sample; the pets list does not place the hero by a
    // value as the other rankings do.
    EXPECT_EQ(0u, pets.petRank);
    EXPECT_EQ(1u, pets.leaderProfession);
    EXPECT_EQ(2u, pets.leaderFashionKind);
    ASSERT_EQ(8u, pets.entries.size());
    EXPECT_EQ("金翅大鹏", Str(pets.entries[0].petName));
    EXPECT_EQ(5u, pets.entries[0].quality);
}

TEST_F(DevArenaRun, TheDuelGateBringsTheRivalWhoWalksOnTheClock) {
    // The talk with the gate is answered by the duel's enter packet at once from Feed, without a
    // step as the arena challenge needs.
    const std::vector<Bytes> enter = Feed(IntInt(82, kDuelGate, -1));
    ASSERT_EQ(1u, enter.size());
    const NetPacket_EnterPK_HeroRival duel = Parse<NetPacket_EnterPK_HeroRival>(enter[0], 266);
    EXPECT_EQ(kHero, duel.heroBattleId);
    EXPECT_EQ(200, duel.heroX);
    EXPECT_EQ(200, duel.heroY);
    EXPECT_EQ(5u, duel.battleSceneId);
    EXPECT_EQ("剑痴", Str(duel.rivalName));
    EXPECT_EQ(kDuelRival, duel.rivalBattleId);
    EXPECT_EQ(900, duel.rivalX);
    EXPECT_EQ(2u, duel.rivalProfession);
    EXPECT_EQ(2u, duel.rivalFashionId);
    EXPECT_EQ(1100u, duel.rivalStats[JJCRivalStat_MaxLife]);
    EXPECT_EQ(6u, duel.rivalSkills.size());
    // Nobody walks before the fight runs; other battles wait.
    EXPECT_EQ(-1, session->NextStepIn(0));
    EXPECT_TRUE(Feed(IntInt(82, kDuelGate, -1)).empty());
    // Unit 103 is another town unit; its talk must not open a battle while the duel is pending.
    EXPECT_TRUE(Feed(IntInt(82, 103, -1)).empty());
    EXPECT_FALSE(session->Battle().InBattle());
    EXPECT_EQ(std::vector<unsigned>{285}, Ids(Feed(NullRequest(295))));
    EXPECT_TRUE(Step(1000).empty());
    // The first step after the ready starts the clock, and the first walk is due one period of
    // 1500 ms later.
    EXPECT_EQ(1500, session->NextStepIn(1000));
    std::vector<std::string> walked;
    // Five steps, from 2500 to 8500, each landing exactly on a walk. The route has four points, so
    // the fifth walk has to be the first point again, which shows that it loops.
    for (int64_t t = 2500; t <= 2500 + 4 * 1500; t += 1500) {
        const std::vector<Bytes> walk = Step(t);
        ASSERT_EQ(1u, walk.size()) << t;
        const NetPacket_IntIntInt to = Parse<NetPacket_IntIntInt>(walk[0], 396);
        EXPECT_EQ(static_cast<int>(kDuelRival), to.n3);
        walked.push_back(std::to_string(to.n1) + "," + std::to_string(to.n2));
    }
    EXPECT_EQ((std::vector<std::string>{"760,240", "620,200", "760,160", "900,200", "760,240"}), walked);
    // The hero's own positions are only noted; the rival's hits on the hero
    // are not the server's in a duel.
    EXPECT_TRUE(Feed(IntInt(394, 300, 70)).empty());
    EXPECT_EQ(std::vector<std::string>{"the hero stands at (300, 70) in the duel"}, notes);
    EXPECT_TRUE(Hit(kDuelRival, kHero).empty());
    // A surrender loses it; the walks end.
    const std::vector<Bytes> lost = Feed(NullRequest(271));
    ASSERT_EQ(1u, lost.size());
    EXPECT_EQ(0, Parse<NetPacket_JJCBattleCompleteResult>(lost[0], 288).win);
    // No walk, no limit and no arena record is due any more; after an arena defeat a record would
    // be.
    EXPECT_EQ(-1, session->NextStepIn(20000));
    EXPECT_EQ(std::vector<unsigned>{262}, Ids(Feed(NullRequest(262))));
    // Arena records are untouched by the duel.
    EXPECT_EQ(0u, Arena().Used());
    EXPECT_TRUE(Feed(IntInt(394, 1, 2)).empty());
    // The same position report after leaving is ignored with another note, so the note tells
    // whether a duel was running.
    EXPECT_EQ(std::vector<std::string>{"duel position (394) outside a duel: ignored"}, notes);
}

TEST_F(DevArenaRun, TheDuelIsWonByHitsOnTheRivalAndLostOnTime) {
    Feed(IntInt(82, kDuelGate, -1));
    Feed(NullRequest(295));
    Step(1000);
    // The duel has its own hit count, separate from the arena's rivalHits.
    for (uint32_t i = 1; i < world.arena.duel.hits; ++i) EXPECT_TRUE(Hit(kHero, kDuelRival).empty());
    const std::vector<Bytes> won = Hit(kHero, kDuelRival);
    ASSERT_EQ((std::vector<unsigned>{278, 288}), Ids(won));
    EXPECT_EQ(kDuelRival, Parse<NetPacket_RoleDead>(won[0], 278).battleId);
    EXPECT_EQ(1, Parse<NetPacket_JJCBattleCompleteResult>(won[1], 288).win);
    Feed(NullRequest(262));

    // The gate can be used again after the first duel is left, with no cooldown and no challenge
    // counted.
    Feed(IntInt(82, kDuelGate, -1));
    Feed(NullRequest(295));
    Step(5000);
    std::vector<Bytes> late;
    // The clock starts at 5000, so the limit falls at 95000. Steps of 1500 from 6500 reach it
    // exactly on the sixtieth (6500 + 59 * 1500), and the walks on the way are collected along
    // with the result.
    for (int64_t t = 6500; t <= 5000 + 90000; t += 1500)
        for (const Bytes& f : Step(t)) late.push_back(f);
    // Looked up among the walks, which share the vector; a null here means that the limit passed
    // without a result.
    ASSERT_NE(nullptr, Find(late, 288));
    EXPECT_EQ(0, Parse<NetPacket_JJCBattleCompleteResult>(*Find(late, 288), 288).win);
}

TEST_F(DevArenaRun, TheXPSkillStrikesTheRival) {
    Fight(4, 1000);
    // The first 275 is answered with 1 and a second one in the same fight is ignored.
    EXPECT_EQ(1, Parse<NetPacket_Int>(Feed(NullRequest(275)).at(0), 275).n1);
    EXPECT_TRUE(Feed(NullRequest(275)).empty());
    // 277 names no target and counts as one hit on the rival, so the same rivalHits as in Win are
    // needed, and the last one gives the fall and the victory.
    for (uint32_t i = 1; i < world.arena.rivalHits; ++i) EXPECT_TRUE(Feed(NullRequest(277)).empty());
    EXPECT_EQ((std::vector<unsigned>{278, 288}), Ids(Feed(NullRequest(277))));
}

TEST_F(DevArenaRun, AResumedSessionIsOutOfTheFight) {
    Fight(6, 1000);
    std::vector<devserver::DevOutput> out;
    // Resuming drops the running fight without a leave from the client. The frames of the resume
    // itself are not checked here; the record asked for afterwards has to come alone.
    session->Resume(&out);
    EXPECT_FALSE(Arena().InFight());
    EXPECT_EQ(std::vector<unsigned>{139}, Ids(Ask(NullRequest(139), 2000)));
}

// ---- arena.xml checked whole ----

TEST(DevArenaFiles, ArenaFilesAreCheckedWhole) {
    const fs::path dir = MakeTempDir("devarena_files");
    ASSERT_FALSE(dir.empty());
    // Two town units for the gate checks: 7 carries the flag that makes it report talks, 8 does
    // not, and 9 is in no town at all.
    WriteAll(
        dir / "town.xml",
        "<town><npc unit=\"7\" npc=\"1\" x=\"0\" y=\"0\" flags=\"32\"/><npc unit=\"8\" npc=\"1\" x=\"0\" "
        "y=\"0\"/></town>");
    // The tag is left open on purpose, so each case closes it with its own ">" after the shared
    // attributes.
    const std::string head =
        "<arena hero=\"100\" scene=\"5\" seconds=\"60\" rivalHits=\"2\" heroHits=\"3\" refresh=\"60\"";
    const std::string npc = "<npc npc=\"3\" name=\"a\"/>";
    const std::string stats = " stats=\"1 2 3 4 5 6 7 8 9 10 11 12 13 14\"";
    const std::string player = "<player name=\"b\" profession=\"2\"" + stats + " skills=\"0 6 0\"/>";
    // The gate and period cases find gate="7" (8 characters) and period="10" (11 characters) in
    // this text and replace them by length. Changing the spelling here means changing them as
    // well, or replace throws on the position it was not given.
    const std::string duel =
        "<duel gate=\"7\" scene=\"5\" heroX=\"1\" heroY=\"2\" id=\"2\" x=\"3\" y=\"4\" hits=\"2\" "
        "seconds=\"60\" period=\"10\" name=\"c\" profession=\"1\"" +
        stats +
        "><walk x=\"1\" "
        "y=\"1\"/></duel>";
    // The first case is the whole file that has to load; each later one breaks a single rule, so a
    // load that succeeds points to the check that is gone.
    const struct {
        const char* what;
        std::string text;
        bool ok;
    } cases[] = {
        {"a whole arena",
         head + ">" + npc + player + duel +
             "<history text=\"h\"/><ranking kind=\"2\"><row "
             "name=\"r\" value=\"9\"/></ranking><pets mine=\"2\"><row owner=\"o\" pet=\"p\" "
             "value=\"1\"/></pets></arena>",
         true},
        {"not an arena document", "<town/>", false},
        {"no ladder", head + "></arena>", false},
        {"hero 1 (the rival's)",
         "<arena hero=\"1\" scene=\"5\" seconds=\"60\" rivalHits=\"2\" heroHits=\"3\" "
         "refresh=\"60\">" +
             npc + "</arena>",
         false},
        {"no time limit",
         "<arena hero=\"100\" scene=\"5\" rivalHits=\"2\" heroHits=\"3\" refresh=\"60\">" + npc + "</arena>",
         false},
        {"rival hits 0",
         "<arena hero=\"100\" scene=\"5\" seconds=\"60\" rivalHits=\"0\" heroHits=\"3\" "
         "refresh=\"60\">" +
             npc + "</arena>",
         false},
        {"no refresh",
         "<arena hero=\"100\" scene=\"5\" seconds=\"60\" rivalHits=\"2\" heroHits=\"3\">" + npc + "</arena>",
         false},
        {"an NPC without a record", head + "><npc name=\"a\"/></arena>", false},
        {"a player of profession 4", head + "><player name=\"b\" profession=\"4\"" + stats + "/></arena>",
         false},
        {"13 stats",
         head + "><player name=\"b\" profession=\"2\" stats=\"1 2 3 4 5 6 7 8 9 10 11 12 13\"/></arena>",
         false},
        {"a partial skill triple",
         head + "><player name=\"b\" profession=\"2\"" + stats + " skills=\"0 6\"/></arena>", false},
        {"seven history lines",
         head + ">" + npc +
             [] {
                 // Seven lines are refused as a whole file rather than cut to the first ones.
                 std::string lines;
                 for (int i = 0; i < 7; ++i) lines += "<history text=\"h\"/>";
                 return lines;
             }() +
             "</arena>",
         false},
        {"a ranking of kind 3", head + ">" + npc + "<ranking kind=\"3\"/></arena>", false},
        {"a ranking twice",
         head + ">" + npc +
             "<ranking kind=\"0\"><row name=\"r\" value=\"1\"/></ranking><ranking "
             "kind=\"0\"><row name=\"r\" value=\"1\"/></ranking></arena>",
         false},
        {"a pet of quality 6",
         head + ">" + npc + "<pets><row owner=\"o\" pet=\"p\" quality=\"6\" value=\"1\"/></pets></arena>",
         false},
        {"a duel gate that does not report talks",
         head + ">" + npc + std::string(duel).replace(duel.find("gate=\"7\""), 8, "gate=\"8\"") + "</arena>",
         false},
        {"a duel gate that is no town NPC",
         head + ">" + npc + std::string(duel).replace(duel.find("gate=\"7\""), 8, "gate=\"9\"") + "</arena>",
         false},
        {"a duel walking without a period",
         head + ">" + npc + std::string(duel).replace(duel.find("period=\"10\""), 11, "period=\"0\"") +
             "</arena>",
         false},
        {"two duels", head + ">" + npc + duel + duel + "</arena>", false},
    };
    for (const auto& c : cases) {
        // A new world for each case, so nothing loaded by an earlier one can satisfy the checks.
        devserver::DevWorld world;
        LoadWithFile(dir, "arena.xml", c.text, c.ok, c.what, &world);
        if (c.ok) {
            EXPECT_TRUE(world.arena.Present());
            EXPECT_EQ(2u, world.arena.ladder.size());
            // Entry 1 is the player, whose skills "0 6 0" make one triple; the NPC is entry 0, in
            // file order.
            EXPECT_EQ(3u, world.arena.ladder[1].skills.size());
            EXPECT_EQ(1u, world.arena.rankings[2].size());
            EXPECT_EQ(2u, world.arena.petRank);
            EXPECT_EQ(1u, world.arena.duel.walk.size());
            // No award table beside this world.
            EXPECT_TRUE(world.arena.awards.empty());
        }
    }
    // A missing arena.xml is allowed and leaves the arena absent, while a file that is there but
    // has no ladder fails the load.
    devserver::DevWorld none;
    ASSERT_NO_FATAL_FAILURE(LoadWithoutFile(dir, "arena.xml", &none));
    EXPECT_FALSE(none.arena.Present());
    fs::remove_all(dir);
}

// A world without an arena notes the requests; the leaders asked for on the
// way into the town stay quiet.
TEST(DevArenaFiles, AWorldWithoutAnArenaNotesItsRequests) {
    devserver::DevWorld world;
    std::string error;
    ASSERT_TRUE(devloop_support::LoadSampleWorld(&world, &error)) << error;
    std::vector<devserver::WorldAccount> accounts;
    ASSERT_TRUE(devserver::LoadWorldAccounts(RepoPath("assets/devserver"), &accounts, &error)) << error;
    // Empties the arena after the load and before the session is made, so the rest of the world is
    // the sample's and just the arena is lacking.
    world.arena = devserver::WorldArena();
    devserver::DevSession session(world, accounts);
    std::vector<std::string> notes;
    devloop_support::Feed(session, DemoLogin(), notes);
    NetPacket_3String leaders(148);
    EXPECT_TRUE(devloop_support::Feed(session, FrameOf(leaders), notes).empty());
    EXPECT_TRUE(notes.empty());
    // Each request gives no answer and exactly one note. The count stays 1 in every round, so the
    // notes are those of the last call and don't pile up.
    for (const Bytes& ask : {NullRequest(139), IntRequest(141, 6), NullRequest(146), IntRequest(388, 0)}) {
        EXPECT_TRUE(devloop_support::Feed(session, ask, notes).empty());
        EXPECT_EQ(1u, notes.size());
    }
    // The gate is still a town unit in this world, but without duel data a talk with it starts
    // nothing.
    EXPECT_TRUE(devloop_support::Feed(session, IntInt(82, kDuelGate, -1), notes).empty());
    EXPECT_FALSE(session.Arena().InFight());
}

// ---- the sample names records of the bundle ----

TEST_F(DevArenaRun, TheSampleNamesRecordsOfTheBundle) {
    const devserver::WorldArena& arena = world.arena;
    const std::string fashions = ReadAll(RepoPath("assets/db/fashionattribute.xml"));
    // Pointers into the loaded world, so the ladder and the duel's rival go through the same
    // checks without copies; world is not changed while they are in use.
    std::vector<const devserver::WorldArenaRival*> rivals;
    for (const devserver::WorldArenaRival& r : arena.ladder) rivals.push_back(&r);
    rivals.push_back(&arena.duel.rival);
    for (const devserver::WorldArenaRival* r : rivals) {
        // An NPC is checked by name against its record and skipped for the rest, since fashion and
        // profession skills are looked up for players.
        if (r->npcId != 0) {
            const std::string record = RecordOf("battlenpcattribute.xml", r->npcId);
            EXPECT_EQ(r->name, Attribute(record, "Name"));
            continue;
        }
        // A plain text search: it relies on Profession standing right before FashionClassify in
        // the records.
        EXPECT_NE(std::string::npos,
                  fashions.find("Profession=\"" + std::to_string(r->profession) + "\" FashionClassify=\"" +
                                std::to_string(r->fashion) + "\""))
            << r->name;
        // The middle number of each triple is the skill's record id: of 0, 6, 0 it is 6. The bound
        // i + 3 <= size keeps an incomplete triple from being read.
        for (size_t i = 0; i + 3 <= r->skills.size(); i += 3) {
            EXPECT_FALSE(RecordOf("skillattribute.xml", r->skills[i + 1]).empty()) << r->name;
            // The skills belong to the rival's profession.
            const std::string prof =
                Attribute(RecordOf("skillattribute.xml", r->skills[i + 1]), "RequireProf");
            // RequireProf is a bit mask with one bit per profession, so a skill for profession 2
            // needs the bit 1 << 2, which is 4.
            EXPECT_NE(0u, std::stoul(prof) & (1u << r->profession)) << r->name << " " << r->skills[i + 1];
        }
    }
    // The rival stands at the map's first point: the scene's map needs one.
    for (const uint32_t id : {arena.sceneId, arena.duel.sceneId}) {
        const std::string scene = RecordOf("battlesceneattribute.xml", id);
        const std::string map = ReadAll(RepoPath(("assets/" + Attribute(scene, "BGScene")).c_str()));
        // The map's path comes from the scene's BGScene, so an empty text means a wrong scene id
        // or a file that is not there.
        ASSERT_FALSE(map.empty()) << id;
        EXPECT_FALSE(Attribute(map, "ps").empty()) << id;
        // The HUD counts down the same time limit.
        const std::string table = ReadAll(RepoPath("assets/db/battlesceneattribute.xml"));
        // The closing quote is part of the search, so id 5 does not match a record 50. The record
        // is then cut off at its end tag, which keeps the Secs of a later scene from passing for
        // this one.
        const size_t at = table.find("<item ID=\"" + std::to_string(id) + "\"");
        ASSERT_NE(std::string::npos, at) << id;
        const std::string record = table.substr(at, table.find("</item>", at) - at);
        EXPECT_NE(std::string::npos, record.find("Secs=\"" + std::to_string(arena.seconds) + "\"")) << id;
        EXPECT_EQ(arena.seconds, arena.duel.seconds);
    }
    // The gate has to be a unit of the sample town, and its NPC has to have a record of its own.
    const auto gate =
        std::find_if(world.town.units.begin(), world.town.units.end(),
                     [&](const devserver::WorldTownUnit& u) { return u.unitId == arena.duel.gateUnit; });
    ASSERT_NE(world.town.units.end(), gate);
    EXPECT_FALSE(RecordOf("populaceattribute.xml", gate->npcId).empty());
    // Guards the start rank on which the opponents, the places and the awards of the tests above
    // are built.
    EXPECT_EQ(3u, world.hero.rank);
}

}  // namespace devarena_test

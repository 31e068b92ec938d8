// A whole battle run headless on the stepped clock with a fixed frame time:
// a wolf (melee blow with hit-stun), an archer (a flying bolt) and a boss
// with a super-armour rule, all driven by their AI tables, against one
// fighter of the other party with an AI table of its own. The test plays
// the server: a unit left at 1 life is told dead (278) through the field.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "BattleSimulationScene.h"
#include "base/RandomSource.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCGeometry.h"
#include "net/NetStream.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleNpc.h"

namespace battle_simulation_test {

using battle_simulation::FighterStats;
using cocos2d::CCPoint;
using Tessarine::NetPacket_CastSkill;
using Tessarine::NetPacket_SkillAttack;
using Tessarine::QMBattleNpc;

// Life, position and state are sampled once per frame, so the tests can place an event no finer
// than this 50 ms.
const float kDt = 0.05f;
// The run covers two whole periods of the boss's 8 s armour rule and the armoured part of a third.
// Shortening it also cuts the time a monster has to die and leave its party before the last
// sample.
const int kSteps = 400;  // 20 simulated seconds
const unsigned kOtherSeed = 777;
const unsigned kFighterId = 1001;
const unsigned kWolfId = 1;
const unsigned kArcherId = 2;
const unsigned kBossId = 3;
const float kK0 = battle_simulation::kHitList[0];
const float kK1 = battle_simulation::kHitList[1];

// One unit after a frame.
struct Sample {
    // The client's own hits stop at 1, and 0 is seen after the server's death.
    uint32_t life = 0;
    CCPoint pos;
    bool armoured = false;  // battle state 2
    bool stunned = false;   // battle state 256
    bool finished = false;
    bool inParty0 = false;
};

// A packet the client sent, with the frame it was sent in.
struct Sent {
    // Zero-based, so it also indexes the sample taken at the end of the same frame.
    int step;
    std::vector<unsigned char> bytes;
};

struct Fighter {
    unsigned id;
    FighterStats stats;
    CCPoint start;
    int party;
};

// The pillar covers x 448 to 511 and y 64 to 191, and the straight line from each monster's start
// to the fighter's runs through it, so none can arrive without a detour. Simulate adds, samples
// and kills units in this order, which makes the order part of what a seed reproduces.
const Fighter kRoster[] = {
    {kFighterId, battle_simulation::kFighter, CCPoint(200.0f, 128.0f), 1},
    {kWolfId, battle_simulation::kWolf, CCPoint(800.0f, 112.0f), 0},
    {kArcherId, battle_simulation::kArcher, CCPoint(1050.0f, 144.0f), 0},
    {kBossId, battle_simulation::kBoss, CCPoint(900.0f, 128.0f), 0},
};

// Null for an id not in the roster. The result points into the static table, so it stays valid
// after the run that supplied the id.
const Fighter* RosterEntry(unsigned id) {
    for (const Fighter& f : kRoster)
        if (f.id == id) return &f;
    return nullptr;
}

// What a run shows.
struct Outcome {
    // Each packet is stored as its step number followed by its raw bytes. A death is stored as
    // three numbers: step, 278 and battle id. Because the step is included, the same packets sent
    // in a different frame also make two runs differ.
    std::vector<unsigned char> transcript;  // frames and the server's deaths, by step
    std::string finalState;
    std::vector<Sent> sent;
    std::map<unsigned, std::vector<Sample>> samples;  // by battle id, one per step
    std::map<unsigned, int> deathStep;                // the step whose end told the unit dead
};

// Each test calls Simulate, which plays the battle to its end and returns an Outcome, and then
// checks that record. Nothing is asserted about the fight while it runs, apart from its setup. The
// map and tables are made once per test, while every Simulate call makes its own field and units.
class BattleSimulationTest : public battle_field_test_support::BattleFieldFixture {
protected:
    void SetUp() override {
        BattleFieldFixture::SetUp();
        // The tables must be in the store before units are built, since the AI records and skills
        // are found there by the guids in the fighter records.
        tables.reset(new battle_simulation::SimulationTables());
        ASSERT_TRUE(tables->ok());
        LoadGround(battle_simulation::Ground(), battle_simulation::kAreaPoints);
    }
    void TearDown() override {
        // The units and their skills point into the tables: they go first.
        BattleFieldFixture::TearDown();
        tables.reset();
    }

    // Writes the lowest byte first whatever the machine's byte order: 278 becomes 0x16, 0x01, 0,
    // 0.
    static void AppendNumber(std::vector<unsigned char>& out, uint32_t n) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(n >> (8 * i)));
    }

    // Positions are rounded to three decimals, so a drift smaller than that does not show in the
    // final state. A unit without a controller counts as not finished.
    static std::string StateLine(const QMBattleNpc& unit, bool inParty0) {
        char line[256];
        std::snprintf(line, sizeof(line), "%u life %u mana %u at (%.3f,%.3f) cell (%ld,%ld) state %d %s%s\n",
                      unit.battleId, unit.life, unit.mana, unit.battlePos.x, unit.battlePos.y, unit.cell.x,
                      unit.cell.y, unit.floatState,
                      unit.controller && unit.controller->IsFinished() ? "finished" : "",
                      inParty0 ? " party0" : "");
        return line;
    }

    // A fresh field with the roster on it, run for steps frames of kDt on
    // the seeded random source.
    Outcome Simulate(unsigned seed, int steps = kSteps) {
        // The setup checks below use EXPECT, because gtest's ASSERT macros return without a value
        // and cannot stand in a function that returns an Outcome.
        Outcome run;
        // Replaces the field of an earlier run, so a test can call Simulate several times without
        // one battle's units fighting in the next.
        field = Tessarine::BattleUnitsManager::make();
        EXPECT_TRUE(field->InitBattle(map.get(), level.get(), sceneRecord.get(),
                                      battle_field_test_support::kInstanceId));
        // Seeding comes before the units are made, so random draws made while they are set up also
        // come from the seeded sequence. Moving it after the loop would let the generator's
        // earlier state leak into the run.
        KDX::RandomSource::Seed(seed);
        std::vector<stl::shared_ptr<QMBattleNpc>> roster;
        for (const Fighter& f : kRoster) {
            // Record ids are the battle ids shifted by 900, so the wolf gets 901 and the fighter
            // 1901.
            REF<Tessarine::BattleNpcAttribute> record = battle_simulation::FighterRecord(900 + f.id, f.stats);
            stl::shared_ptr<QMBattleNpc> unit =
                battle_simulation::AddFighter(*map, field, record.get(), f.id, f.party, f.start);
            EXPECT_TRUE(unit) << f.stats.name;
            // The Outcome returned here has no samples, so a test that then looks up a unit with
            // at() throws instead of comparing empty data.
            if (!unit) return run;
            units.push_back(unit);
            roster.push_back(unit);
        }
        // The figures' pictures arrive: a death plays on a shown figure.
        EXPECT_TRUE(DeliverTextures());
        // Throws away what was sent during setup, so the transcript starts with the packets of
        // step 0.
        TakeFrames();

        for (int step = 0; step < steps; ++step) {
            frame(kDt);
            Step(kDt, 1);
            // Taken after both advances, so a packet carries the number of the step that produced
            // it and matches the sample recorded just below.
            for (std::vector<unsigned char>& bytes : TakeFrames()) {
                AppendNumber(run.transcript, static_cast<uint32_t>(step));
                run.transcript.insert(run.transcript.end(), bytes.begin(), bytes.end());
                run.sent.push_back(Sent{step, bytes});
            }
            // Sampling comes before the server's deaths. The sample of a death step therefore
            // still shows the unit at 1 life and in its party, and the effect first appears in the
            // next sample. The death and damage tests rely on this order.
            for (const stl::shared_ptr<QMBattleNpc>& unit : roster) {
                Sample s;
                s.life = unit->life;
                s.pos = unit->battlePos;
                s.armoured = unit->controller && unit->controller->HasBattleState(Tessarine::BBS_NoHitStun);
                s.stunned = unit->controller && unit->controller->HasBattleState(Tessarine::BBS_HitStunned);
                s.finished = unit->controller && unit->controller->IsFinished();
                s.inParty0 = static_cast<bool>(field->FindBattleUnit(unit->battleId, 0));
                run.samples[unit->battleId].push_back(s);
            }
            // The server: a unit the client has left at 1 life dies.
            for (const stl::shared_ptr<QMBattleNpc>& unit : roster) {
                // The deathStep entry makes sure a unit is told dead once, even if its life still
                // reads 1 in a later frame.
                if (unit->life != 1 || run.deathStep.count(unit->battleId)) continue;
                run.deathStep[unit->battleId] = step;
                AppendNumber(run.transcript, static_cast<uint32_t>(step));
                AppendNumber(run.transcript, 278);
                AppendNumber(run.transcript, unit->battleId);
                field->OnRoleDead(unit->battleId);
            }
        }
        for (const stl::shared_ptr<QMBattleNpc>& unit : roster)
            run.finalState += StateLine(*unit, static_cast<bool>(field->FindBattleUnit(unit->battleId, 0)));
        return run;
    }

    static bool Read(const Sent& sent, NetPacket_SkillAttack& packet) {
        // The first two bytes hold the packet number, low byte first: 276 arrives as 0x14, 0x01.
        // The length test keeps a shorter frame from being indexed past its end. False means
        // either another kind of packet or one that failed to parse, so callers skip both.
        if (sent.bytes.size() < 2 || (sent.bytes[0] | (sent.bytes[1] << 8)) != 276) return false;
        Tessarine::NetReadStream in(sent.bytes.data(), static_cast<unsigned long>(sent.bytes.size()));
        return packet.ReadStream(in);
    }
    static bool Read(const Sent& sent, NetPacket_CastSkill& packet) {
        if (sent.bytes.size() < 2 || (sent.bytes[0] | (sent.bytes[1] << 8)) != 272) return false;
        Tessarine::NetReadStream in(sent.bytes.data(), static_cast<unsigned long>(sent.bytes.size()));
        return packet.ReadStream(in);
    }
    static bool Names(const NetPacket_SkillAttack& packet, unsigned id) {
        // The second bound keeps the loop inside the fixed target array when the packet's count is
        // larger than it.
        for (unsigned i = 0; i < packet.targetCount && i < NetPacket_SkillAttack::c_MaxTargets; ++i)
            if (packet.targets[i].battleId == id) return true;
        return false;
    }

    // The damage of one hit outside the arena, from the two records' stats.
    static long PerHit(const FighterStats& attacker, const FighterStats& target, int damageMul) {
        // An attack below 1 still does 1, and the last line gives the same minimum after the
        // multiplier.
        long e = attacker.attack;
        if (e < 1) return 1;
        if (target.defence >= 1) {
            const long floor = static_cast<long>(static_cast<float>(e) * kK0 + kK1);
            e = e - target.defence > floor ? e - target.defence : floor;
        }
        // Multiplied before dividing, so the integer division drops less than one point. A
        // multiplier of 0 or less leaves the damage as it is.
        if (damageMul >= 1) e = e * damageMul / 1000;
        return e < 1 ? 1 : e;
    }

    static const Tessarine::SkillAttribute* Skill(unsigned id) {
        return Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::SkillAttribute>(
                   "db/SkillAttribute.xml")
            .FindAttribute(id);
    }

    // Held by pointer so that TearDown can choose the moment the store gets its former tables
    // back.
    std::unique_ptr<battle_simulation::SimulationTables> tables;
};

TEST_F(BattleSimulationTest, OneSeedRepeatsItsTranscriptAndEndAnotherSeedDoesNot) {
    const Outcome first = Simulate(battle_field_test_support::kSeed);
    const Outcome again = Simulate(battle_field_test_support::kSeed);
    const Outcome other = Simulate(kOtherSeed);

    // Two silent runs would compare equal, so a battle with no packets must fail before the
    // comparison.
    ASSERT_FALSE(first.sent.empty());
    EXPECT_TRUE(first.transcript == again.transcript)
        << first.transcript.size() << " vs " << again.transcript.size();
    EXPECT_EQ(first.finalState, again.finalState);
    // A different seed has to change either the packets or the end state. Requiring both would
    // fail on runs that differ in one of them.
    EXPECT_TRUE(first.transcript != other.transcript || first.finalState != other.finalState)
        << other.finalState;
}

TEST_F(BattleSimulationTest, EachMonsterWalksAroundThePillarIntoRangeBeforeItCasts) {
    const Outcome run = Simulate(battle_field_test_support::kSeed);
    for (const Fighter& f : kRoster) {
        SCOPED_TRACE(f.stats.name);
        const std::vector<Sample>& samples = run.samples.at(f.id);
        // The fighter is checked here as well, before the casting checks are limited to the
        // monsters. What is tested is the unit's position at each frame end, not the outline of
        // its figure.
        for (size_t step = 0; step < samples.size(); ++step)
            ASSERT_FALSE(battle_simulation::IsPillar(samples[step].pos))
                << "step " << step << " at (" << samples[step].pos.x << "," << samples[step].pos.y << ")";
        if (f.party != 0) continue;

        int castStep = -1;
        // Packets are stored in the order they were sent, so the first match is the unit's
        // earliest cast.
        for (const Sent& sent : run.sent) {
            NetPacket_CastSkill cast(272);
            if (Read(sent, cast) && cast.casterBattleId == f.id) {
                castStep = sent.step;
                break;
            }
        }
        ASSERT_GE(castStep, 0) << "never cast";
        const CCPoint& at = samples[static_cast<size_t>(castStep)].pos;
        // 64 pixels are two tiles, measured straight from the start to where the unit stood when
        // it cast. The length of the detour itself is not counted.
        EXPECT_GT(std::hypot(at.x - f.start.x, at.y - f.start.y), 64.0f) << "cast without walking";

        bool hitFighter = false;
        for (const Sent& sent : run.sent) {
            NetPacket_SkillAttack attack(276);
            if (!Read(sent, attack) || attack.casterBattleId != f.id) continue;
            // Equality is allowed, as a cast and its attack report may fall in the same frame.
            EXPECT_GE(sent.step, castStep) << "an attack before the first cast";
            hitFighter = hitFighter || Names(attack, kFighterId);
        }
        EXPECT_TRUE(hitFighter) << "no attack report names the fighter";
    }
}

TEST_F(BattleSimulationTest, DamagesStayWithinWhatTheStatsAllowAndNeverKillLocally) {
    const Outcome run = Simulate(battle_field_test_support::kSeed);

    // Least and most each unit may have lost by the reports naming it: c per
    // hit, a critical hit adds c / 2.
    std::map<unsigned, long> least;
    // A unit missing from both maps reads as 0 through operator[], so one that no report names
    // must have lost nothing. That is how the archer is still checked although it may go unhurt.
    std::map<unsigned, long> most;
    // The damage of the single report naming a unit in a frame: (step, id) -> c, hits.
    std::map<std::pair<int, unsigned>, std::vector<std::pair<long, unsigned>>> inFrame;
    for (const Sent& sent : run.sent) {
        NetPacket_SkillAttack attack(276);
        if (!Read(sent, attack)) continue;
        const Fighter* attacker = RosterEntry(attack.casterBattleId);
        const Tessarine::SkillAttribute* skill = Skill(attack.skillId);
        ASSERT_NE(attacker, nullptr);
        ASSERT_NE(skill, nullptr);
        // Every skill in the simulation's table has a single segment, so segment 0 gives the hit
        // count for the whole skill.
        const Tessarine::SkillSegmentAttribute* segment = skill->GetSegment(0);
        ASSERT_NE(segment, nullptr);
        for (unsigned i = 0; i < attack.targetCount; ++i) {
            const Fighter* target = RosterEntry(attack.targets[i].battleId);
            ASSERT_NE(target, nullptr);
            EXPECT_NE(target->party, attacker->party) << "a report names its own side";
            const long c = PerHit(attacker->stats, target->stats, skill->DamageMul);
            // For the boss's smash on the fighter, c is 189 with two hits, which adds 378 here and
            // (189 + 94) * 2 = 566 to the upper bound.
            least[target->id] += c * segment->HitTimes;
            most[target->id] += (c + c / 2) * segment->HitTimes;
            // A list per frame and unit, because several monsters can hit the fighter in one
            // frame. Their losses cannot then be told apart, and the check below leaves such
            // frames out.
            inFrame[std::make_pair(sent.step, target->id)].push_back(std::make_pair(c, segment->HitTimes));
        }
    }

    // Where one report alone hurt a unit in a frame, its loss is c per hit
    // plus c / 2 for each critical hit.
    int single = 0;
    for (const auto& entry : inFrame) {
        if (entry.second.size() != 1) continue;
        const int step = entry.first.first;
        const Fighter* target = RosterEntry(entry.first.second);
        const std::vector<Sample>& samples = run.samples.at(target->id);
        // The first frame has no earlier sample, so the record's full life takes its place.
        const long before = step == 0 ? target->stats.life : static_cast<long>(samples[step - 1].life);
        const long after = static_cast<long>(samples[static_cast<size_t>(step)].life);
        if (after <= 1) continue;  // the floor took the rest
        const long c = entry.second[0].first;
        const long hits = static_cast<long>(entry.second[0].second);
        // What remains after the plain hits must be whole critical bonuses. For the smash the loss
        // can be 378, 472 or 566, leaving 0, 94 or 188. The test below divides by 1 when c / 2 is
        // 0, which avoids a modulo by zero.
        const long extra = before - after - c * hits;
        EXPECT_TRUE(c > 0 && extra >= 0 && extra % (c / 2 > 0 ? c / 2 : 1) == 0 && extra <= hits * (c / 2))
            << target->stats.name << " lost " << before - after << " at step " << step << ", c " << c << " x "
            << hits;
        ++single;
    }
    // Without this the loop could skip every frame and the test would pass having compared
    // nothing.
    EXPECT_GT(single, 0);

    for (const Fighter& f : kRoster) {
        SCOPED_TRACE(f.stats.name);
        const std::vector<Sample>& samples = run.samples.at(f.id);
        const auto death = run.deathStep.find(f.id);
        // The number of samples up to and including the death step. A unit told dead at step 40
        // gives 41, and sample 40 still shows 1 life because deaths are told after sampling. A
        // survivor keeps its full run.
        const size_t alive =
            death == run.deathStep.end() ? samples.size() : static_cast<size_t>(death->second) + 1;
        for (size_t step = 0; step < alive; ++step) ASSERT_GE(samples[step].life, 1u) << "step " << step;
        const long lost = f.stats.life - static_cast<long>(samples[alive - 1].life);
        // The archer keeps its distance from the fighter's slash.
        if (f.id != kArcherId) {
            EXPECT_GT(lost, 0) << "never hurt";
        }
        EXPECT_LE(lost, most[f.id]);
        // The lower bound holds only while the floor at 1 life has not cut a hit short. Five plain
        // slashes promise 1000 damage, but the wolf can lose just 999 of its 1000.
        if (samples[alive - 1].life > 1) {
            EXPECT_GE(lost, least[f.id]);
        }
    }
    // The wolf falls to the fighter within the run.
    EXPECT_EQ(1u, run.deathStep.count(kWolfId));
}

TEST_F(BattleSimulationTest, AfterTheServersDeathTheDeathPlaysThenTheMonsterLeavesPartyZero) {
    const Outcome run = Simulate(battle_field_test_support::kSeed);
    ASSERT_FALSE(run.deathStep.empty());
    for (const auto& death : run.deathStep) {
        SCOPED_TRACE(RosterEntry(death.first)->stats.name);
        const std::vector<Sample>& samples = run.samples.at(death.first);
        const size_t told = static_cast<size_t>(death.second);
        // A death told in the very last frame would leave no later sample to look at.
        ASSERT_LT(told + 1, samples.size());
        EXPECT_TRUE(samples[told].inParty0);
        // The death action plays for half a second and a short wait before the unit is done.
        EXPECT_FALSE(samples[told + 1].finished);
        EXPECT_EQ(0u, samples[told + 1].life);
        // Finds the first sample in which the unit is out of party 0. The search starts after the
        // death step, whose sample still has it there.
        size_t gone = told + 1;
        while (gone < samples.size() && samples[gone].inParty0) ++gone;
        ASSERT_LT(gone, samples.size()) << "still in party 0 at the end";
        EXPECT_TRUE(samples[gone].finished);
        // The limits below amount to roughly 10 to 30 frames, so a monster told dead too near the
        // end of the run fails the check above instead of being skipped.
        const float after = static_cast<float>(gone - told) * kDt;
        EXPECT_GE(after, 0.5f);
        EXPECT_LE(after, 1.5f);
    }
}

TEST_F(BattleSimulationTest, TheBoltIsReportedWhenItArrivesNotWhenItLeaves) {
    const Outcome run = Simulate(battle_field_test_support::kSeed);
    int launched = -1;
    int hits = 0;
    for (const Sent& sent : run.sent) {
        NetPacket_SkillAttack attack(276);
        if (!Read(sent, attack) || attack.casterBattleId != kArcherId) continue;
        if (attack.source == NetPacket_SkillAttack::c_SourceSkill) {
            // The launch hits nothing in place.
            EXPECT_EQ(0u, attack.targetCount);
            // Overwritten at each launch, so a later report is measured from the latest one. The
            // bolt's 1500 ms cooldown is three times its 500 ms flight, so the earlier bolt should
            // have landed before the next leaves.
            launched = sent.step;
            continue;
        }
        ASSERT_EQ(NetPacket_SkillAttack::c_SourceProjectile, attack.source);
        ASSERT_GE(launched, 0) << "a bolt's report before any launch";
        EXPECT_TRUE(Names(attack, kFighterId));
        const float flown = static_cast<float>(sent.step - launched) * kDt;
        EXPECT_GT(flown, 0.0f) << "reported in its launch frame";
        // The extra frame allows for an arrival that is noticed only at the end of the step it
        // falls in.
        EXPECT_LE(flown, battle_simulation::kBoltFlightMs / 1000.0f + kDt);
        ++hits;
    }
    EXPECT_GT(hits, 0) << "no bolt arrived";
}

TEST_F(BattleSimulationTest, TheBossIsFreeOfHitStunThreeSecondsInEveryEight) {
    const Outcome run = Simulate(battle_field_test_support::kSeed);
    const std::vector<Sample>& boss = run.samples.at(kBossId);
    int stunsOutside = 0;
    for (size_t step = 0; step < boss.size(); ++step) {
        // A sample shows the state at the end of its frame, so step 0 stands for 0.05 s. Step 179
        // is 9 s, phase 1, inside the armour window; step 99 is 5 s, outside it.
        const float t = static_cast<float>(step + 1) * kDt;
        const float phase = std::fmod(t, battle_simulation::kBossArmourPeriod);
        // Away from the edges of the window by two frames.
        if (phase > 2 * kDt && phase < battle_simulation::kBossArmourSeconds - 2 * kDt) {
            EXPECT_TRUE(boss[step].armoured) << "t " << t;
            // Only the start of a stun counts as a failure. One that began just before the window
            // may still be running when the armour comes on, and it shows as stunned in the
            // previous sample too.
            EXPECT_FALSE(boss[step].stunned && !(step > 0 && boss[step - 1].stunned)) << "stunned at t " << t;
        } else if (phase > battle_simulation::kBossArmourSeconds + 2 * kDt &&
                   phase < battle_simulation::kBossArmourPeriod - 2 * kDt) {
            EXPECT_FALSE(boss[step].armoured) << "t " << t;
            // Counts stuns by their first frame, so one long stun adds one. The step > 0 test also
            // keeps the index from going below zero.
            if (boss[step].stunned && !(step > 0 && boss[step - 1].stunned)) ++stunsOutside;
        }
    }
    // The fighter's slash does stun the boss between its windows.
    EXPECT_GT(stunsOutside, 0);
}

}  // namespace battle_simulation_test

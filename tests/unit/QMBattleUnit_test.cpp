// The battle unit: queue timing of the four show queues, life and mana with
// their events and the hit sound, buffed values, the hit point of a segment,
// the monster entrance show, the knock-back point, the battle update and the
// final teardown.

#include "unit/QMBattleUnit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleManager.h"
#include "cocos2d/CCFileUtils.h"
#include "unit/BattleUnitTestSupport.h"

using Tessarine::BattleManager;
using Tessarine::MonsterShowAttribute;
using Tessarine::QMBattleUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillSegmentAttribute;

namespace qmbattleunit_test {

using battle_unit_test_support::Entry;
using battle_unit_test_support::EventLog;
using battle_unit_test_support::Make;
using battle_unit_test_support::MakeUnit;
using battle_unit_test_support::RecordingAction;
using battle_unit_test_support::RecordingInjuredMove;
using battle_unit_test_support::RecordingShowStep;
using battle_unit_test_support::SoundRecordingApp;

// Expected runs are compared as whole lists, so a missing, extra or misplaced entry fails the test
// just as a wrong text does.
typedef std::vector<std::string> Log;

// The values index the name table in QueueName, so the two lists have to keep the same order.
enum QueueKind { kCast, kAttack, kDamage, kShow };

const char* QueueName(QueueKind kind) {
    static const char* const names[] = {"cast", "attack", "damage", "show"};
    return names[kind];
}

// One action of each queue on one skill, segment and show record.
struct Queues {
    Queues() {
        skill = Make<SkillAttribute>();
        show = Make<MonsterShowAttribute>();
        show->Show = true;
        // Durations are in milliseconds. 100 seconds outlasts the frames of these tests, so the
        // end of the show and its reset of the unit do not interfere with the queue checks.
        show->Duration = 100000;
    }
    // Adds an action of the queue's kind with that delay.
    void Add(QueueKind kind, unsigned delay, const char* name) {
        if (kind == kShow) {
            REF<RecordingShowStep> step = Make<RecordingShowStep>(&log, name, delay);
            Tessarine::MonsterShowAction entry;
            entry.Action = step.get();
            show->Action.push_back(entry);
            return;
        }
        // The three flags are attacker, targeter and only-on-hit. A cast action has all of them
        // false, since it goes into the skill's own list and not into the segment.
        REF<RecordingAction> action =
            Make<RecordingAction>(&log, name, delay, kind == kAttack, kind == kDamage, false);
        if (kind == kCast)
            skill->CastActions.push_back(Entry(action.get()));
        else
            segment.Action.push_back(Entry(action.get()));
    }
    // Queues (or runs) every action added so far on the unit.
    void Start(QMBattleUnit& unit) {
        unit.Show_AddCastSkillUnit(skill.get());
        unit.Show_AddAttackUnit(&segment, false);
        unit.Show_AddDamageUnit(&segment, 10, 20, nullptr, 0);
        // Starting a show also sets the show timer and the unit's visibility, so it is left out
        // when no step was added. Cases without a step then run on a unit that has no show.
        if (!show->Action.empty()) unit.BattleShow_AddUnit(show.get());
    }

    // As the first member it is destroyed last, after the records whose actions hold its address.
    Log log;
    REF<SkillAttribute> skill;
    SkillSegmentAttribute segment;
    REF<MonsterShowAttribute> show;
};

// ---- queue timing ----

TEST(QMBattleUnitQueues, AnEntryRunsOnTheFirstFrameWhoseEarlierTimeReachedItsDelay) {
    // An entry's elapsed time is compared with its delay before the frame's time is added. With
    // delay 100 and frames of 40 ms the compared times are 0, 40, 80 and 120, so it runs on frame
    // 4, although 120 ms had already been added up by the end of frame 3.
    struct Case {
        QueueKind queue;
        unsigned delay;
        float dt;
        int runsAtFrame;  // 0: at once, when queued
    };
    const Case cases[] = {
        // elapsed 0, 40, 80, 120: the fourth examination.
        {kCast, 100, 0.04f, 4},
        {kAttack, 100, 0.04f, 4},
        {kDamage, 100, 0.04f, 4},
        {kShow, 100, 0.04f, 4},
        // Exactly reached counts.
        {kCast, 80, 0.04f, 3},
        {kDamage, 100, 0.1f, 2},
        // Delay 0 runs at once; a show step is always queued.
        {kCast, 0, 0.04f, 0},
        {kAttack, 0, 0.04f, 0},
        {kDamage, 0, 0.04f, 0},
        {kShow, 0, 0.04f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(QueueName(c.queue)) + " delay " + std::to_string(c.delay));
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
        // MakeUnit leaves life at 0, which counts as dead, so tests that need a living unit set it
        // themselves.
        unit->life = 50;
        Queues q;
        q.Add(c.queue, c.delay, "a");
        q.Start(*unit);
        // An entry that ran inside Start is already in the log and counts as frame 0. Otherwise -1
        // keeps the loop going until the log fills, and it stays -1 if nothing runs within 8
        // frames, which matches no case.
        int ranAt = q.log.empty() ? -1 : 0;
        for (int frame = 1; frame <= 8 && ranAt < 0; ++frame) {
            unit->updateActionShow(c.dt);
            if (!q.log.empty()) ranAt = frame;
        }
        EXPECT_EQ(ranAt, c.runsAtFrame);
        EXPECT_EQ(q.log.size(), 1u);
        // A run entry has left its queue.
        for (int frame = 0; frame < 4; ++frame) unit->updateActionShow(c.dt);
        EXPECT_EQ(q.log.size(), 1u);
        EXPECT_TRUE(unit->castQueue.empty() && unit->attackQueue.empty() && unit->damageQueue.empty() &&
                    unit->showQueue.empty());
    }
}

// Entries are added in an order that differs from the expected one, so the result shows the fixed
// order of the queues within a frame. c2 stands before c1 in the cast queue but is not due yet: an
// entry that still waits must not hold up the ones behind it.
TEST(QMBattleUnitQueues, DueEntriesRunInQueueOrderShowThenCastAttackDamage) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
    unit->life = 50;
    Queues q;
    q.Add(kDamage, 40, "d");
    q.Add(kAttack, 40, "a");
    q.Add(kCast, 80, "c2");
    q.Add(kCast, 40, "c1");
    q.Add(kShow, 40, "s");
    q.Start(*unit);
    // This frame compares elapsed 0 with the delays, so nothing is due. The next one compares 40
    // and releases the four entries with delay 40, and the third compares 80 and releases c2.
    unit->updateActionShow(0.04f);
    EXPECT_TRUE(q.log.empty());
    unit->updateActionShow(0.04f);
    EXPECT_EQ(q.log, Log({"s shown", "c1 cast", "a attack (0,0) right", "d damage 10 20 0 (0,0)"}));
    unit->updateActionShow(0.04f);
    EXPECT_EQ(q.log.back(), "c2 cast");
}

// Death cancels what the unit was about to do itself, while a hit it has already taken still shows
// its reaction. SetDead also ends the running show by putting the timer back to -1, and reports
// the lost life as one event, here from 50 to 0.
TEST(QMBattleUnitQueues, AfterSetDeadOnlyQueuedHitReactionsStillPlay) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
    unit->life = 50;
    EventLog events(*unit);
    Queues q;
    q.Add(kCast, 100, "c");
    q.Add(kAttack, 100, "a");
    q.Add(kDamage, 100, "d");
    q.Add(kShow, 100, "s");
    q.Start(*unit);
    unit->SetDead();
    EXPECT_TRUE(unit->IsDead());
    EXPECT_EQ(unit->showTimer, -1.0f);
    EXPECT_EQ(events.events, Log({"life -50"}));
    // Ten frames of 40 ms go well past the delay of 100, so an entry of another queue that had
    // survived SetDead would show up in the log.
    for (int frame = 0; frame < 10; ++frame) unit->updateActionShow(0.04f);
    EXPECT_EQ(q.log, Log({"d damage 10 20 0 (0,0)"}));
}

// A cast action that kills its unit, or casts its skill again, as it runs.
class ReentrantCast : public RecordingAction {
public:
    // The delay of 40 matters: with delay 0 the action would run inside Show_AddCastSkillUnit and
    // never be met by the queue's loop. The log pointer is kept here as well because OnCast writes
    // its own words in place of the name given to the base class.
    ReentrantCast(Log* log, bool kill) : RecordingAction(log, "k", 40, false, false, false), m_log(log), m_kill(kill) {}
    void OnCast(QMBattleUnit* unit, const SkillAttribute* skill) override {
        m_log->push_back(m_kill ? "kill" : "again");
        if (m_kill) {
            // This changes the cast queue while updateActionShow is still working through it,
            // which is the situation under test.
            unit->SetDead();
        } else if (m_log->size() < 3) {
            unit->Show_AddCastSkillUnit(skill);
        }
    }

private:
    Log* m_log;
    bool m_kill;
};

// Both halves change the cast queue from inside one of its own entries. A loop that kept an
// iterator, a reference or an old size across the call would break here.
TEST(QMBattleUnitQueues, AnActionMayEmptyOrExtendItsQueueWhileItRuns) {
    {
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
        unit->life = 50;
        Queues q;
        REF<ReentrantCast> kill = Make<ReentrantCast>(&q.log, true);
        q.skill->CastActions.push_back(Entry(kill.get()));
        q.Add(kCast, 40, "after");
        q.Add(kDamage, 40, "d");
        q.Start(*unit);
        // The first frame finds elapsed 0. On the second the kill runs, and "after", due on the
        // same frame, must no longer follow. The damage entry comes later in that same frame and
        // still plays. The third frame shows that nothing is left over.
        unit->updateActionShow(0.04f);
        unit->updateActionShow(0.04f);
        unit->updateActionShow(0.04f);
        EXPECT_EQ(q.log, Log({"kill", "d damage 10 20 0 (0,0)"}));
    }
    {
        // An entry queued while the queue runs waits for the next frame.
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
        unit->life = 50;
        Queues q;
        REF<ReentrantCast> again = Make<ReentrantCast>(&q.log, false);
        q.skill->CastActions.push_back(Entry(again.get()));
        q.Start(*unit);
        // On frame 2 the action runs and queues its skill again. The new entry must be neither run
        // nor aged in that frame, hence the check for elapsed 0. It then needs two frames of its
        // own, comparing 0 and 40, and runs on frame 4.
        unit->updateActionShow(0.04f);
        unit->updateActionShow(0.04f);
        EXPECT_EQ(q.log, Log({"again"}));
        ASSERT_EQ(unit->castQueue.size(), 1u);
        EXPECT_EQ(unit->castQueue[0].elapsed, 0.0f);
        unit->updateActionShow(0.04f);
        unit->updateActionShow(0.04f);
        EXPECT_EQ(q.log, Log({"again", "again"}));
    }
}

// Two conditions have to hold: the action is marked for the attacker, and an only-on-hit action
// also needs the force argument. Force lifts only the second one, so the targeter action and the
// unmarked one stay out even with it.
TEST(QMBattleUnitQueues, AttackAdmitsAttackerActionsAndOnHitOnesOnlyWhenForced) {
    struct Case {
        bool attacker;
        bool targeter;
        bool onlyOnHit;
        bool force;
        bool runs;
    };
    const Case cases[] = {
        {true, false, false, false, true}, {true, false, true, false, false}, {true, false, true, true, true},
        {false, true, false, true, false}, {false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.attacker) + std::to_string(c.targeter) + std::to_string(c.onlyOnHit) +
                     std::to_string(c.force));
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
        Log log;
        // Delay 0 makes an admitted action run inside Show_AddAttackUnit, so the log shows the
        // decision without any frame update.
        REF<RecordingAction> action = Make<RecordingAction>(&log, "x", 0, c.attacker, c.targeter, c.onlyOnHit);
        SkillSegmentAttribute segment;
        segment.Action.push_back(Entry(action.get()));
        segment.Action.push_back(Tessarine::SkillSegmentAction());  // an entry without an action
        unit->Show_AddAttackUnit(&segment, c.force);
        EXPECT_EQ(log.size(), c.runs ? 1u : 0u);
    }
}

// Place and facing are stored when the attack is queued. The unit then moves from (64,32) to
// (500,0) and turns right, yet the action still has to report (64,32) and left. Reading them at
// run time would make a delayed effect jump along with the unit.
TEST(QMBattleUnitQueues, AnAttackKeepsThePlaceAndFacingItWasQueuedWith) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
    REF<Tessarine::ActionShape> shape = Make<Tessarine::ActionShape>();
    unit->SetActionShape(shape.get());
    Log log;
    REF<RecordingAction> action = Make<RecordingAction>(&log, "x", 40, true, false, false);
    SkillSegmentAttribute segment;
    segment.Action.push_back(Entry(action.get()));
    unit->set_Location(cocos2d::CCPoint(64, 32), false, false);
    shape->SetFaceLeftOrRight(true);
    unit->Show_AddAttackUnit(&segment, false);
    unit->set_Location(cocos2d::CCPoint(500, 0), false, false);
    shape->SetFaceLeftOrRight(false);
    unit->updateActionShow(0.04f);
    unit->updateActionShow(0.04f);
    EXPECT_EQ(log, Log({"x attack (64,32) left"}));
}

// A null record must change nothing at all. For the show this includes the timer, which stays at
// -1 for "no show", and the visibility.
TEST(QMBattleUnitQueues, NullRecordsQueueNothing) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
    unit->Show_AddCastSkillUnit(nullptr);
    unit->Show_AddAttackUnit(nullptr, true);
    unit->Show_AddDamageUnit(nullptr, 1, 2, nullptr, 0);
    unit->BattleShow_AddUnit(nullptr);
    EXPECT_TRUE(unit->castQueue.empty() && unit->attackQueue.empty() && unit->damageQueue.empty() &&
                unit->showQueue.empty());
    EXPECT_EQ(unit->showTimer, -1.0f);
    EXPECT_TRUE(unit->isVisible());
}

// ---- the knock-back point ----

TEST(QMBattleUnitDamage, AKnockBackWithNoValidCellLandsOnTheAttacker) {
    // The logged line holds the first damage number, the last argument of Show_AddDamageUnit and
    // the push point. That argument is passed through unchanged and makes no difference to the
    // point. A move of another kind gets no point and reports (0,0).
    struct Case {
        Tessarine::SkillActonMoveClassify move;
        int c;
        const char* expected;
    };
    // The battle movement finds no valid cell without a navigation mesh, so
    // a knock-back (move kind 3) takes the attacker's place either way.
    const Case cases[] = {
        {Tessarine::SAMC_ToPoint, 0, "push 7 0 (300,50)"},
        {Tessarine::SAMC_ToPoint, 1, "push 7 1 (300,50)"},
        {Tessarine::SAMC_ShiftBackward, 1, "push 7 1 (0,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
        stl::shared_ptr<QMBattleUnit> attacker = MakeUnit(100, 100);
        // The unit itself stays at (0,0), so (300,50) in the log can only have come from the
        // attacker.
        attacker->battlePos = cocos2d::CCPoint(300, 50);
        Log log;
        REF<RecordingInjuredMove> push = Make<RecordingInjuredMove>(&log, c.move, 0);
        SkillSegmentAttribute segment;
        segment.Origin = 2;
        segment.RangeW = 5;
        segment.Action.push_back(Entry(push.get()));
        unit->Show_AddDamageUnit(&segment, 7, 8, attacker.get(), c.c);
        EXPECT_EQ(log, Log({c.expected}));
    }
}

// The push point is worked out when the hit is queued. The attacker moves to (0,0) before the
// entry runs, and the push still has to go to (-40,12). With delay 30 the first frame compares 0
// and waits, and the second compares 40 and runs.
TEST(QMBattleUnitDamage, AQueuedKnockBackKeepsItsPoint) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 100);
    stl::shared_ptr<QMBattleUnit> attacker = MakeUnit(100, 100);
    attacker->battlePos = cocos2d::CCPoint(-40, 12);
    Log log;
    REF<RecordingInjuredMove> push = Make<RecordingInjuredMove>(&log, Tessarine::SAMC_ToPoint, 30);
    SkillSegmentAttribute segment;
    segment.Action.push_back(Entry(push.get()));
    unit->Show_AddDamageUnit(&segment, 3, 0, attacker.get(), 1);
    attacker->battlePos = cocos2d::CCPoint(0, 0);
    ASSERT_EQ(unit->damageQueue.size(), 1u);
    unit->updateActionShow(0.04f);
    unit->updateActionShow(0.04f);
    EXPECT_EQ(log, Log({"push 3 1 (-40,12)"}));
}

// ---- life and mana ----

TEST(QMBattleUnitLife, AddLifeAndAddManaStayWithinTheirBounds) {
    // Life and mana report differently when a bound cuts the change. Life sends the requested
    // amount: 90 + 30 stops at 100 but fires +30. Mana sends what really changed: 50 + 30 stops at
    // 60 and fires +10. Both values are unsigned, so a large loss has to stop at 0 and not wrap
    // around. On a dead unit both calls return false, change nothing and fire nothing.
    enum Op { kLife, kMana };
    struct Case {
        const char* name;
        Op op;
        unsigned start;
        int delta;
        bool result;
        unsigned after;
        const char* event;  // null: none
    };
    // Maximum life 100 and mana 60 from the battle values.
    const Case cases[] = {
        {"life on a dead unit", kLife, 0, 10, false, 0, nullptr},
        {"life 0 still fires", kLife, 40, 0, true, 40, "life +0"},
        {"life up", kLife, 40, 30, true, 70, "life +30"},
        {"life capped at maximum", kLife, 90, 30, true, 100, "life +30"},
        {"life down", kLife, 40, -15, true, 25, "life -15"},
        {"life floored at 0", kLife, 40, -500, true, 0, "life -500"},
        {"mana on a dead unit", kMana, 0, 10, false, 0, nullptr},
        {"mana 0 fires 0", kMana, 20, 0, true, 20, "mana +0"},
        {"mana capped fires the change", kMana, 50, 30, true, 60, "mana +10"},
        {"mana floored fires the change", kMana, 20, -50, true, 0, "mana -20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
        if (c.op == kLife) {
            unit->life = c.start;
            unit->mana = 5;
        } else {
            // For mana cases a start of 0 stands for the dead unit, because it is life and not
            // mana that decides whether AddMana is refused.
            unit->life = c.start == 0 ? 0 : 50;
            unit->mana = c.start;
        }
        EventLog events(*unit);
        const bool result = c.op == kLife ? unit->AddLife(c.delta) : unit->AddMana(c.delta);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(c.op == kLife ? unit->life : unit->mana, c.after);
        EXPECT_EQ(events.events, c.event ? Log({c.event}) : Log());
    }
}

// The sign of the requested change decides, so healing and a change of 0 stay silent. The hit of
// -500 takes the unit from 50 to 0 and still plays its sound once.
TEST(QMBattleUnitLife, ANegativeChangePlaysTheHitSoundOnlyWhenTheRecordHasOne) {
    struct Case {
        const char* sound;
        int delta;
        Log played;
    };
    const Case cases[] = {
        {"sound/hurt.wav", -5, {"sound/hurt.wav"}},
        {"sound/hurt.wav", -500, {"sound/hurt.wav"}},
        {"sound/hurt.wav", 5, {}},
        {"sound/hurt.wav", 0, {}},
        {"", -5, {}},
    };
    std::unique_ptr<SoundRecordingApp> app(new SoundRecordingApp());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sound) + " " + std::to_string(c.delta));
        // One recording app serves all cases, so the sounds of the previous case have to be
        // cleared first.
        app->played.clear();
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60, c.sound);
        unit->life = 50;
        EXPECT_TRUE(unit->AddLife(c.delta));
        EXPECT_EQ(app->played, c.played);
    }
}

// Unlike AddLife, SetLife also works on a unit with life 0: the first call goes from 0 to 80 and
// fires +80. Setting the value already held still fires, with a change of 0.
TEST(QMBattleUnitLife, SetLifeAndSetManaFireTheChangeFromTheOldValue) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
    EventLog events(*unit);
    unit->SetLife(80);
    unit->SetLife(30);
    unit->SetMana(12);
    unit->SetMana(12);
    EXPECT_EQ(unit->life, 30u);
    EXPECT_EQ(unit->mana, 12u);
    EXPECT_EQ(events.events, Log({"life +80", "life -50", "mana +12", "mana +0"}));
}

// A unit made without MakeUnit has no battle values and so no maximum to read. The additions must
// then go through uncapped: 10 + 25 gives 35, and mana 0 + 4 gives 4.
TEST(QMBattleUnitLife, WithoutBattleValuesLifeHasNoCap) {
    stl::shared_ptr<QMBattleUnit> unit = stl::shared_ptr<QMBattleUnit>::make();
    unit->life = 10;
    EXPECT_TRUE(unit->AddLife(25));
    EXPECT_EQ(unit->life, 35u);
    EXPECT_TRUE(unit->AddMana(4));
    EXPECT_EQ(unit->mana, 4u);
}

// ---- buffed values ----

TEST(QMBattleUnitValues, BuffedStatsAddTheControllersLayer) {
    struct Case {
        int kind;
        bool withController;
        int expected;
    };
    const Case cases[] = {
        {0, true, 0},   {15, true, 0},  {-1, true, 0},   {1, false, 100}, {1, true, 100},
        {4, false, 30}, {4, true, 37},  {14, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.withController ? " with controller" : ""));
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
        unit->battleData->PhysicDamage = TPoint<long>(30, 500);
        if (c.withController) {
            unit->controller = BattleManager::make();
            unit->controller->GetBuffLayer().Pair(4)->x = 7;
            unit->controller->GetBuffLayer().Pair(4)->y = 900;
            unit->controller->GetBuffLayer().Pair(14)->x = -2;
        }
        EXPECT_EQ(unit->GetBattleDataWithBuff(c.kind), c.expected);
    }
    // Without battle values there is no base to read, and the answer is 0 even for a valid kind.
    stl::shared_ptr<QMBattleUnit> bare = stl::shared_ptr<QMBattleUnit>::make();
    EXPECT_EQ(bare->GetBattleDataWithBuff(1), 0);
}

TEST(QMBattleUnitValues, SpecialValuesScaleByTheControllersPair) {
    struct Case {
        int kind;
        int base;
        bool withController;
        int expected;
    };
    // The layer holds (200, 500) for kind 53 and (-10, -500) for kind 55.
    const Case cases[] = {
        {52, 7, true, 7},      {56, 7, true, 0},       {49, 7, true, 0},    {50, 7, false, 7},
        {53, 1000, false, 1000}, {53, 1000, true, 1800}, {54, 1000, true, 1000}, {55, 15, true, 2},
        {55, -7, true, -8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.base));
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
        if (c.withController) {
            // The layer's index is the kind minus 38, so pair 15 serves kind 53 and pair 17 serves
            // kind 55. Kinds 52 and 54 meet untouched pairs and return their base.
            unit->controller = BattleManager::make();
            *unit->controller->GetBuffLayer().Pair(15) = TPoint<long>(200, 500);
            *unit->controller->GetBuffLayer().Pair(17) = TPoint<long>(-10, -500);
        }
        EXPECT_EQ(unit->GetSecialBattleDataWithBuff(c.kind, c.base), c.expected);
    }
}

// ---- hit point ----

TEST(QMBattleUnitHitPos, TheSegmentsOffsetFollowsTheFacing) {
    struct Case {
        bool withShape;
        bool faceLeft;
        int strail;
        int sdis;
        float x;
        float y;
    };
    // From (100, 10) with Origin 2 and OriginH 1.
    const Case cases[] = {
        {true, false, 0, 33, 164, 42}, {true, true, 0, 33, 36, 42},   {true, false, 1, 33, 180, 42},
        {true, true, 1, 33, 20, 42},   {true, false, 1, -33, 148, 42}, {false, true, 1, 10, 169, 42},
        {true, false, 2, 33, 164, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.faceLeft) + " trail " + std::to_string(c.strail) + " " + std::to_string(c.sdis));
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
        if (c.withShape) {
            REF<Tessarine::ActionShape> shape = Make<Tessarine::ActionShape>();
            shape->SetFaceLeftOrRight(c.faceLeft);
            unit->SetActionShape(shape.get());
        }
        SkillSegmentAttribute segment;
        segment.Origin = 2;
        segment.OriginH = 1;
        segment.STrail = static_cast<Tessarine::SkillSpriteTrailClassify>(c.strail);
        segment.SDis = c.sdis;
        // The point is both input and output: it goes in as the start and comes back moved. With a
        // null segment it has to come back as it was.
        cocos2d::CCPoint p(100, 10);
        unit->GetSkillHitPos(&segment, p);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
    cocos2d::CCPoint p(3, 4);
    unit->GetSkillHitPos(nullptr, p);
    EXPECT_FLOAT_EQ(p.x, 3);
    EXPECT_FLOAT_EQ(p.y, 4);
}

// ---- monster show ----

class QMBattleUnitShow : public ::testing::Test {
protected:
    // The figure starts in the action "跑" and the unit with life 100, so the switch to "待机" and
    // the reset at the end of a show can both be seen.
    void SetUp() override {
        unit = MakeUnit(100, 60);
        unit->life = 100;
        shape = Make<Tessarine::ActionShape>();
        // The figure plays its actions from a sprite file of the fixtures.
        cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
        shape->set_SpriteFile("scene/actor/actor.xml", true);
        shape->set_ActName("跑", true, true, 0);
        unit->SetActionShape(shape.get());
        show = Make<MonsterShowAttribute>();
    }
    // Steps have to be added before BattleShow_AddUnit, which fills the unit's queue from this
    // record.
    void AddStep(const char* name, unsigned delay) {
        REF<RecordingShowStep> step = Make<RecordingShowStep>(&log, name, delay);
        Tessarine::MonsterShowAction entry;
        entry.Action = step.get();
        show->Action.push_back(entry);
    }

    stl::shared_ptr<QMBattleUnit> unit;
    REF<Tessarine::ActionShape> shape;
    REF<MonsterShowAttribute> show;
    Log log;
};

// The duration of 100 ms becomes a timer of 0.1 s, and three frames of 0.04 s bring it below 0.
// The step with delay 60 is compared at 0, 40 and 80, so it comes due on that same third frame. It
// must run before the show ends, which is why it still reports the unit as hidden.
TEST_F(QMBattleUnitShow, AHiddenShowKeepsTheUnitHiddenUntilItsTimeHasPassed) {
    show->Show = false;
    show->Duration = 100;
    AddStep("now", 0);
    AddStep("later", 60);
    show->Action.push_back(Tessarine::MonsterShowAction());  // an entry without a step is not queued
    EventLog events(*unit);
    unit->BattleShow_AddUnit(show.get());
    EXPECT_EQ(unit->showQueue.size(), 2u);
    EXPECT_FLOAT_EQ(unit->showTimer, 0.1f);
    EXPECT_FALSE(unit->isVisible());
    EXPECT_FALSE(shape->get_Visible());

    unit->updateActionShow(0.04f);
    EXPECT_EQ(log, Log({"now hidden"}));
    unit->updateActionShow(0.04f);
    EXPECT_FALSE(unit->isVisible());
    EXPECT_EQ(shape->get_ActName(), "跑");
    // The third frame passes the show's time: the late step runs, then the
    // show ends.
    unit->updateActionShow(0.04f);
    EXPECT_EQ(log, Log({"now hidden", "later hidden"}));
    EXPECT_TRUE(unit->isVisible());
    EXPECT_TRUE(shape->get_Visible());
    EXPECT_EQ(shape->get_ActName(), "待机");
    EXPECT_LT(unit->showTimer, 0);
    EXPECT_EQ(events.events, Log({"visible 0", "visible 1"}));
}

// A timer of 0 is a running show, unlike -1, and the first frame takes it below 0. The step with
// delay 0 still gets its turn because steps run before the end is checked.
TEST_F(QMBattleUnitShow, ADurationOfZeroEndsOnTheFirstFrameAfterItsImmediateSteps) {
    show->Show = true;
    show->Duration = 0;
    AddStep("now", 0);
    AddStep("late", 50);
    // Each value is set to something other than what the reset leaves behind, so a field the reset
    // forgets fails its check below.
    unit->stunProof = true;
    unit->actionLocked = true;
    unit->displaceable = true;
    unit->canMove = false;
    unit->moving = true;
    unit->floatState = 3;
    unit->mana = 9;
    unit->BattleShow_AddUnit(show.get());
    EXPECT_TRUE(unit->isVisible());
    EXPECT_TRUE(log.empty());
    unit->updateActionShow(0.04f);
    EXPECT_EQ(log, Log({"now shown"}));
    EXPECT_EQ(shape->get_ActName(), "待机");
    // The end of the show reset the unit's values.
    EXPECT_EQ(unit->life, 0u);
    EXPECT_EQ(unit->mana, 0u);
    EXPECT_FALSE(unit->stunProof || unit->actionLocked || unit->displaceable || unit->moving);
    EXPECT_TRUE(unit->canMove);
    EXPECT_EQ(unit->floatState, 0);
    // With the show over its remaining step is no longer run.
    for (int frame = 0; frame < 5; ++frame) unit->updateActionShow(0.04f);
    EXPECT_EQ(log, Log({"now shown"}));
}

// The timer rests at -1, which is below 0 as well. The update has to tell this idle state from a
// show that has just run out, or each frame would clear the life and flags of an ordinary unit.
TEST_F(QMBattleUnitShow, WithoutAShowNothingIsReset) {
    unit->stunProof = true;
    unit->updateActionShow(0.04f);
    EXPECT_TRUE(unit->stunProof);
    EXPECT_EQ(unit->life, 100u);
    EXPECT_EQ(shape->get_ActName(), "跑");
}

// ---- the battle update and the controller ----

TEST(QMBattleUnitBattle, TheUpdateRunsTheControllerUntilItsDeathActionHasPlayed) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
    unit->life = 10;
    EXPECT_FALSE(unit->updateBattle(0.04f));

    Queues q;
    q.Add(kCast, 40, "c");
    q.Start(*unit);
    unit->controller = BattleManager::make();
    // The controller keeps a plain pointer to its unit, so assigning the controller member is not
    // enough and the owner has to be set separately.
    unit->controller->SetOwner(unit.get());
    EXPECT_TRUE(unit->updateBattle(0.04f));
    EXPECT_TRUE(q.log.empty());
    EXPECT_TRUE(unit->updateBattle(0.04f));
    EXPECT_EQ(q.log, Log({"c cast"}));

    unit->controller->OnDeadActionComplete(false);
    EXPECT_FALSE(unit->updateBattle(0.04f));
}

// Here the unit has life 0 and its death action is complete, yet the update goes on returning
// true, unlike with the plain controller of the test before.
TEST(QMBattleUnitBattle, APlayersControllerStaysAfterItsDeathAction) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
    unit->controller = Tessarine::BattleManager_Player::make();
    unit->controller->SetOwner(unit.get());
    unit->controller->OnDeadActionComplete(true);
    EXPECT_TRUE(unit->updateBattle(0.04f));
}

// The test holds its own reference to the controller, so it outlives the teardown. OnFinalDestroy
// therefore has to clear the owner as well as release the controller, or the next update would
// follow a pointer to a unit that is gone.
TEST(QMBattleUnitBattle, TheFinalTeardownDropsValuesAndController) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
    stl::shared_ptr<BattleManager> manager = BattleManager::make();
    manager->SetOwner(unit.get());
    unit->controller = manager;
    unit->OnFinalDestroy();
    EXPECT_EQ(unit->battleData, nullptr);
    EXPECT_FALSE(unit->controller);
    // A controller held elsewhere no longer reaches the unit.
    EXPECT_EQ(manager->get_Owner(), nullptr);
    // There is no result to check: the call has to return normally with no owner set.
    manager->update_Client(0.04f);
}

// The same rule without OnFinalDestroy: the unit is simply destroyed at the end of the inner
// block, and its destruction has to clear the owner in the controller.
TEST(QMBattleUnitBattle, AControllerOutlivingItsUnitForgetsIt) {
    stl::shared_ptr<BattleManager> manager = BattleManager::make();
    {
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
        unit->controller = manager;
        manager->SetOwner(unit.get());
    }
    EXPECT_EQ(manager->get_Owner(), nullptr);
    manager->update_Client(0.04f);
}

// ---- place, visibility and defaults ----

TEST(QMBattleUnitPlace, LocationMovesTheFigureOnlyWhenAsked) {
    stl::shared_ptr<QMBattleUnit> unit = MakeUnit(100, 60);
    REF<Tessarine::ActionShape> shape = Make<Tessarine::ActionShape>();
    unit->SetActionShape(shape.get());
    unit->set_Location(cocos2d::CCPoint(10, 20), false, true);
    EXPECT_FLOAT_EQ(unit->battlePos.x, 10);
    EXPECT_FLOAT_EQ(shape->get_Location().x, 0);
    unit->set_Location(cocos2d::CCPoint(30, 40), true, false);
    EXPECT_FLOAT_EQ(shape->get_Location().x, 30);
    EXPECT_FLOAT_EQ(shape->get_Location().y, 40);

    // The log is attached only now, so it covers just the two visibility changes, which have to
    // reach the figure as well as fire their event.
    EventLog events(*unit);
    unit->setVisible(false);
    EXPECT_FALSE(shape->get_Visible());
    unit->setVisible(true);
    EXPECT_TRUE(shape->get_Visible());
    EXPECT_EQ(events.events, Log({"visible 0", "visible 1"}));
}

// A unit that has no values, shape, controller or skills must answer its queries with empty
// results and not fail. Writing its definition returns false and leaves the stream untouched, so
// no half-written record can remain in it.
TEST(QMBattleUnitPlace, ANewUnitIsAVisibleLivinglessBattleUnit) {
    QMBattleUnit unit;
    EXPECT_EQ(unit.kind, Tessarine::QMUC_Battle);
    EXPECT_TRUE(unit.isVisible());
    EXPECT_TRUE(unit.IsDead());
    EXPECT_EQ(unit.showTimer, -1.0f);
    EXPECT_EQ(unit.battleData, nullptr);
    EXPECT_FALSE(unit.IsFaceLeft());
    EXPECT_FALSE(unit.get_BattleUnitMaster());
    EXPECT_FALSE(unit.GetSkillUnit(1u));
    EXPECT_FALSE(unit.GetConfigSkill(0));
    EXPECT_EQ(unit.get_LvlDamage(), 0u);
    Tessarine::NetWriteStream out;
    EXPECT_FALSE(unit.WriteBattleUnitDefine(out));
    EXPECT_TRUE(out.buffer.empty());
    unit.set_BattleID(12);
    unit.set_Party(1);
    EXPECT_EQ(unit.battleId, 12u);
    EXPECT_EQ(unit.party, 1);
    // Nothing is asserted here: preloading has to return normally for a unit without battle values
    // or a shape.
    unit.PreloadAllBattleSource();
}

}  // namespace qmbattleunit_test

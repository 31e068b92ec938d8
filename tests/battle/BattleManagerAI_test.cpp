// The controller's AI: the rotation over the table's root actions, the queue
// with its famous-key guards, dodging, the super-armour rules by life, auto
// fight switched by the player, and a monster that walks into its skill's
// range on the battle map before it casts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "base/RandomSource.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleManager.h"
#include "battle/BattleNpcAttribute.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "tables/AttributeContent.h"
#include "tables/TableTestSupport.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"

namespace battlemanagerai_test {

using battle_unit_test_support::Make;
using battle_unit_test_support::MakeUnit;
using cocos2d::CCPoint;
using Tessarine::BattleAIAction;
using Tessarine::BattleAIAttribute;
using Tessarine::BattleManager;
using Tessarine::BTShowRule;
using Tessarine::QMAIAction;
using Tessarine::QMBattleUnit;

// A step record that notes its start under its name; complete at once
// unless told otherwise, and kept or refused at creation as told.
class NamedStep : public BattleAIAction {
public:
    // The defaults give a step that is accepted and finished as soon as it is asked. With
    // completes false it stays in the queue until something removes or displaces it, and with keep
    // false the controller has to turn it away.
    NamedStep(std::vector<std::string>* log, const char* name, bool completes = true, bool keep = true)
        : m_log(log), m_name(name), m_completes(completes), m_keep(keep) {}
    // The controller asks this while it adds the step; false makes the adding call return an empty
    // pointer, as the test of refused steps shows.
    bool ActionCreated(QMAIAction*, BattleManager*) override { return m_keep; }
    bool ActionStart(QMAIAction*, BattleManager*) override {
        if (m_log) m_log->push_back(m_name);
        return true;
    }
    bool IsComplete(const QMAIAction*, const BattleManager*) const override { return m_completes; }
    // Gives an empty reference in place of a copy, so a step of this kind has to be used directly,
    // from a table slot or an adding call, and not through a clone.
    REF<BattleAIAction> Clone() const override { return REF<BattleAIAction>(); }
    bool IsValid() const override { return true; }

private:
    // Borrowed, not owned. It is written to in ActionStart alone, so it has to live as long as the
    // step can still be started.
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_completes;
    bool m_keep;
};

// The base controller with its AI fields open and its walks noted.
class OpenController : public BattleManager {
public:
    using BattleManager::HeroMove;
    using BattleManager::m_AIActions;
    using BattleManager::m_BTRule;
    using BattleManager::m_fBTCheckTimer;
    using BattleManager::m_fBTRepeatTimer;
    using BattleManager::m_nRotationIndex;
    using BattleManager::m_pAITable;

    // Answers that the walk began without moving the unit, so a test without a map can read the
    // wanted points from moves.
    bool HeroMove(const CCPoint& point) override {
        moves.push_back(point);
        return true;
    }
    // The base still handles the end of the move after it is noted; without that call the AI phase
    // would not be what the real controller leaves behind.
    void OnMoveEnd(bool failed) override {
        moveEnds.push_back(failed);
        BattleManager::OnMoveEnd(failed);
    }

    std::vector<CCPoint> moves;
    std::vector<bool> moveEnds;
};

// Release gives up the reference that came with new, leaving held as the one owner. Without it the
// step would outlive its last user.
REF<BattleAIAction> Named(std::vector<std::string>* log, const char* name, bool completes = true, bool keep = true) {
    NamedStep* made = new NamedStep(log, name, completes, keep);
    REF<BattleAIAction> held(made);
    made->Release();
    return held;
}

class BattleManagerAITest : public ::testing::Test {
protected:
    // Unit and controller are tied in both directions by hand, since this fixture has no field to
    // do it. The table is empty at first; each test fills the slots or rules it needs, and the
    // fixture's own reference keeps the record alive while the controller points to it.
    void SetUp() override {
        unit = MakeUnit(1000, 100);
        unit->life = 1000;
        controller = stl::shared_ptr<OpenController>::make();
        controller->SetOwner(unit.get());
        unit->controller = controller;
        table = Make<BattleAIAttribute>();
        controller->m_pAITable = table.get();
    }
    // The random hook goes first, because a test may have left one that captures its own local
    // variables, and those are gone by now.
    void TearDown() override {
        KDX::RandomSource::SetTestHook(KDX::RandomSource::Hook());
        unit->OnFinalDestroy();
    }

    stl::shared_ptr<QMBattleUnit> unit;
    stl::shared_ptr<OpenController> controller;
    REF<BattleAIAttribute> table;
    std::vector<std::string> log;
};

// ---- rotation ----

TEST_F(BattleManagerAITest, RotationRunsTheFilledSlotsAndAnEmptySlotStartsOver) {
    // Six frames give six starts in every case that runs at all, so falling back to slot 0 costs
    // no frame. In "xx.x" the third frame finds slot 2 empty and starts A0 again at once; in
    // ".xxx" slot 0 itself is empty, so the filled slots behind it are never tried.
    struct Case {
        const char* slots;  // 'x' filled
        const char* started;
    } const cases[] = {
        {"xxxx", "A0 A1 A2 A3 A0 A1 "},
        // A1 empty: A2 is never reached.
        {"x.x.", "A0 A0 A0 A0 A0 A0 "},
        {"xx.x", "A0 A1 A0 A1 A0 A1 "},
        {".xxx", ""},
    };
    static const char* const kNames[] = {"A0", "A1", "A2", "A3"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots);
        log.clear();
        // Each case has to begin at slot 0; the index left by the case before would shift the
        // whole expected order.
        controller->m_nRotationIndex = 0;
        // Both c.slots and kNames are read up to kActionSlots, so a larger slot count needs longer
        // strings here and more names.
        for (int i = 0; i < BattleAIAttribute::kActionSlots; ++i)
            table->Actions[i] = c.slots[i] == 'x' ? Named(&log, kNames[i]) : REF<BattleAIAction>();
        // The steps are complete at once, so a frame can take off the finished step and start the
        // next one in the same call.
        for (int frame = 0; frame < 6; ++frame) controller->updateAI(0.1f);
        std::string started;
        for (const std::string& name : log) started += name + " ";
        EXPECT_EQ(c.started, started);
        // The last step started is still queued here, and it would otherwise be carried into the
        // next case.
        controller->m_AIActions.clear();
    }
}

// Life and table are taken away in turn, then both are present. The last call has to start A0,
// which proves that the silence before came from the missing life or table and not from a step
// that could not run.
TEST_F(BattleManagerAITest, NothingRunsWithoutAutoFightOrLifeOrTable) {
    table->Actions[0] = Named(&log, "A0");
    unit->life = 0;
    controller->updateAI(0.1f);
    unit->life = 1000;
    controller->m_pAITable = nullptr;
    controller->updateAI(0.1f);
    EXPECT_TRUE(log.empty());
    controller->m_pAITable = table.get();
    controller->updateAI(0.1f);
    EXPECT_EQ(std::vector<std::string>{"A0"}, log);
}

// ---- the queue ----

TEST_F(BattleManagerAITest, AFamousKeyStepIsNeitherDisplacedNorRemovedBeforeItStarts) {
    // None of the three ever reports itself complete, so whatever leaves the queue below was
    // removed or displaced on purpose.
    REF<BattleAIAction> plain = Named(&log, "plain", false);
    REF<BattleAIAction> famous = Named(&log, "famous", false);
    REF<BattleAIAction> second = Named(&log, "second", false);
    controller->AddAIAction(plain.get());
    // A phase other than idle is set first, so that the reset to idle by the famous step can be
    // seen.
    controller->SetAIPhase(Tessarine::BAP_Moving);

    // The famous step clears what was queued and takes the front.
    const stl::shared_ptr<QMAIAction> key = controller->AddAIAction_SkillFamous(famous.get(), 1);
    ASSERT_TRUE(key);
    EXPECT_EQ(1, key->keyIndex);
    EXPECT_EQ(1u, controller->m_AIActions.size());
    EXPECT_EQ(Tessarine::BAP_Idle, controller->GetAIPhase());

    // While the famous step is present, both adding calls hand back that step in place of a new
    // one, and RemovePresentAction does nothing. The count of 1 shows that no call slipped a step
    // in behind it.
    EXPECT_TRUE(controller->AddAIAction(plain.get()) == key);
    EXPECT_TRUE(controller->AddAIActionInFront(plain.get()) == key);
    controller->RemovePresentAction();
    EXPECT_EQ(1u, controller->m_AIActions.size());
    EXPECT_TRUE(controller->GetPersentAIAction() == key);

    // A second key waits behind the first.
    const stl::shared_ptr<QMAIAction> next = controller->AddAIAction_SkillFamous(second.get(), 0);
    // The present step is the one at the back of the list: key stays at the front while next,
    // added later, is what GetPersentAIAction returns.
    ASSERT_EQ(2u, controller->m_AIActions.size());
    EXPECT_TRUE(controller->m_AIActions.front() == key);
    EXPECT_TRUE(controller->GetPersentAIAction() == next);

    // Once the key is let go the step is an ordinary one.
    next->keyIndex = -1;
    // With keyIndex at -1 the guard no longer covers next, so it can be taken off and key becomes
    // the present step again.
    controller->RemovePresentAction();
    EXPECT_TRUE(controller->GetPersentAIAction() == key);
}

// A step is turned away either because its ActionCreated says no or because there is no record.
// Both give an empty pointer and leave the queued step alone; a famous step differs, as it empties
// the queue before it is known whether it will be kept.
TEST_F(BattleManagerAITest, RefusedStepsLeaveTheQueueAndTheyAloneLeaveIt) {
    REF<BattleAIAction> kept = Named(&log, "kept", false);
    REF<BattleAIAction> refused = Named(&log, "refused", false, false);
    ASSERT_TRUE(controller->AddAIAction(kept.get()));
    EXPECT_FALSE(controller->AddAIAction(refused.get()));
    EXPECT_FALSE(controller->AddAIAction(nullptr));
    ASSERT_EQ(1u, controller->m_AIActions.size());
    EXPECT_EQ(kept.get(), controller->GetPersentAIAction()->record);
    // A refused famous step clears the queue all the same.
    EXPECT_FALSE(controller->AddAIAction_SkillFamous(refused.get(), 0));
    EXPECT_TRUE(controller->m_AIActions.empty());
}

TEST_F(BattleManagerAITest, CheckAndRemoveTakesOffOnlyACompleteStep) {
    // With an empty queue there is nothing to wait for, so the answer is true, the same as after a
    // finished step was removed.
    EXPECT_TRUE(controller->CheckAndRemoveAction());
    REF<BattleAIAction> busy = Named(&log, "busy", false);
    REF<BattleAIAction> done = Named(&log, "done", true);
    controller->AddAIAction(busy.get());
    EXPECT_FALSE(controller->CheckAndRemoveAction());
    // The finished step becomes the present one and hides the busy one. The check looks at the
    // present step alone, so done goes and busy stays.
    controller->AddAIAction(done.get());
    EXPECT_TRUE(controller->CheckAndRemoveAction());
    ASSERT_EQ(1u, controller->m_AIActions.size());
    EXPECT_EQ(busy.get(), controller->GetPersentAIAction()->record);
}

// The touch looks through the table's slots for a skill record and finds it in slot 2, past the
// ordinary step in slot 0. That it got as far as queueing shows in the vanished plain step: adding
// a famous step clears the queue even when the step is then refused.
TEST_F(BattleManagerAITest, TheFamousKeyTouchQueuesTheFirstSkillSlotAndTheSkillRefusesForNow) {
    table->Actions[0] = Named(&log, "idle");
    REF<Tessarine::BattleAIAction_Skill> skill = Make<Tessarine::BattleAIAction_Skill>();
    skill->Skills.resize(1);
    table->Actions[2] = skill.get();
    REF<BattleAIAction> plain = Named(&log, "plain", false);
    controller->AddAIAction(plain.get());
    // The skill subject does not give famous skills yet: the step is refused.
    controller->DoSkillFamousKeyTouchInAI(0);
    EXPECT_TRUE(controller->m_AIActions.empty());
    EXPECT_TRUE(log.empty());
}

// The controller builds the record of an area step itself, so the test casts it back to check its
// type, its Location and the Stay of 500 that the caller did not pass. A second call has to leave
// one step, or the unit would still have the old area's point in its queue.
TEST_F(BattleManagerAITest, ANewAreaStepReplacesTheOldOneAndItsSteps) {
    controller->AddGoToNextAreaAI(CCPoint(300.0f, 100.0f));
    const stl::shared_ptr<QMAIAction> first = controller->GetPersentAIAction();
    ASSERT_TRUE(first);
    auto* go = dynamic_cast<Tessarine::BattleAIAction_MoveLocation*>(first->record);
    ASSERT_NE(nullptr, go);
    EXPECT_EQ(300.0f, go->Location.x);
    EXPECT_EQ(500u, go->Stay);

    controller->AddGoToNextAreaAI(CCPoint(700.0f, 100.0f));
    ASSERT_EQ(1u, controller->m_AIActions.size());
    auto* next = dynamic_cast<Tessarine::BattleAIAction_MoveLocation*>(controller->GetPersentAIAction()->record);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(700.0f, next->Location.x);
}

// The queue is empty, so a phase set by hand has no step that could ever end it; updateAI has to
// bring it back to idle. SetStay at the end shows the opposite direction, where the call itself
// sets the staying phase.
TEST_F(BattleManagerAITest, APhaseWithoutAPresentStepFallsBackToIdle) {
    for (Tessarine::BattleAIPhase phase : {Tessarine::BAP_Staying, Tessarine::BAP_Moving, Tessarine::BAP_Casting}) {
        controller->SetAIPhase(phase);
        unit->actionLocked = true;  // no new step may start
        controller->updateAI(0.1f);
        EXPECT_EQ(Tessarine::BAP_Idle, controller->GetAIPhase()) << phase;
    }
    controller->SetStay(250);
    EXPECT_EQ(Tessarine::BAP_Staying, controller->GetAIPhase());
}

// ---- dodging ----

TEST_F(BattleManagerAITest, EscapeGivesUpAfterFiveTriesWithoutAWalkablePoint) {
    int draws = 0;
    // The hook counts the draws and returns the count, so the test can tell how many random
    // numbers EscapeMove used.
    KDX::RandomSource::SetTestHook([&draws]() { return ++draws; });
    controller->EscapeMove();
    // An angle and a distance for each of the five tries.
    EXPECT_EQ(10, draws);
    EXPECT_TRUE(controller->moves.empty());
    // Giving up still ends the move, exactly once and not as a failure, and the phase is idle
    // afterwards, so the controller can go on to other steps.
    EXPECT_EQ(std::vector<bool>{false}, controller->moveEnds);
    EXPECT_EQ(Tessarine::BAP_Idle, controller->GetAIPhase());
}

// ---- super armour ----

TEST_F(BattleManagerAITest, ARuleFiresWhenLifeIsAtOrBelowItsThreshold) {
    // The edge lies between 300, which fires, and 301, which does not. InitBTRule alone must not
    // give the armour; that is left to CheckBTRule, and the check between the two calls holds them
    // apart.
    struct Case {
        uint32_t life;
        bool armour;
    } const cases[] = {{300, true}, {301, false}, {1, true}, {1000, false}};
    table->BTRules = {BTShowRule(300, 2, 0)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        // The armour of the case before has to be removed by hand, since no time passes in this
        // test to end it.
        controller->RemoveBattleState(Tessarine::BBS_NoHitStun);
        unit->life = c.life;
        // A rule is used up when it fires, so the rules have to be set up anew for each life
        // value.
        controller->InitBTRule();
        EXPECT_FALSE(controller->HasBattleState(Tessarine::BBS_NoHitStun));
        controller->CheckBTRule();
        EXPECT_EQ(c.armour, controller->HasBattleState(Tessarine::BBS_NoHitStun));
    }
}

TEST_F(BattleManagerAITest, RulesApplyFromTheHighestThresholdDownEachOnce) {
    // Sorted as loading leaves them; the two of 500 fire once between them.
    table->BTRules = {BTShowRule(500, 2, 1), BTShowRule(500, 4, 0), BTShowRule(200, 1, 0)};
    // A life of 100 is below both thresholds, so both rules are due at once; still, one check
    // applies one rule.
    unit->life = 100;
    controller->InitBTRule();
    EXPECT_EQ(500u, controller->m_BTRule.HP);
    controller->CheckBTRule();
    // After a check m_BTRule is a mixture: Dur belongs to the rule just applied, while HP is
    // already the threshold of the next one. Dur goes from 2 to 1 and never shows the 4 of the
    // second rule of 500.
    EXPECT_EQ(2u, controller->m_BTRule.Dur);
    EXPECT_EQ(200u, controller->m_BTRule.HP);
    // The repeat timer covers the armour and the pause after it: 2 + 1 = 3 for the first rule, and
    // 1 + 0 = 1 for the rule of 200 below.
    EXPECT_FLOAT_EQ(3.0f, controller->m_fBTRepeatTimer);
    controller->CheckBTRule();
    EXPECT_EQ(1u, controller->m_BTRule.Dur);
    // An HP of 0 means that no rule is waiting, and the third check therefore changes nothing.
    EXPECT_EQ(0u, controller->m_BTRule.HP);
    EXPECT_FLOAT_EQ(1.0f, controller->m_fBTRepeatTimer);
    controller->CheckBTRule();
    EXPECT_EQ(1u, controller->m_BTRule.Dur);
}

TEST_F(BattleManagerAITest, NoRulesStopTheCheckAndAZeroMaximumLifeNeverFires) {
    controller->InitBTRule();
    // A negative check timer is how the controller marks that there is nothing to check.
    EXPECT_LT(controller->m_fBTCheckTimer, 0.0f);
    table->BTRules = {BTShowRule(900, 2, 0)};
    // With a maximum of 0 no share of life can be worked out. The rule must not fire, and it must
    // not be used up either: its 900 is still waiting afterwards.
    unit->battleData->MaxLife.x = 0;
    controller->InitBTRule();
    controller->CheckBTRule();
    EXPECT_FALSE(controller->HasBattleState(Tessarine::BBS_NoHitStun));
    EXPECT_EQ(900u, controller->m_BTRule.HP);
}

// ---- on the battle map ----

// The controller of the map tests: its casts are noted and answered as done.
class CastingController : public BattleManager {
public:
    using BattleManager::HeroMove;
    using BattleManager::m_BTRule;

    // Position and range are noted at the moment of the cast, because the units may have moved by
    // the time the test looks. An entry is added to all three lists on every call, even without an
    // owner, so the same index means the same cast in each.
    int CastSkillByAI(const Tessarine::SkillAttribute* skill) override {
        casts.push_back(skill);
        castAt.push_back(get_Owner() ? get_Owner()->battlePos : CCPoint());
        inRangeAtCast.push_back(get_Owner() && skill && TestEnemyInCastRange(skill->GetSegment(0), FindEnemy(false)));
        return 2;
    }
    // Unlike OpenController, this one passes the walk on to the base, so the unit really moves
    // across the map.
    bool HeroMove(const CCPoint& point) override {
        moves.push_back(point);
        return BattleManager::HeroMove(point);
    }
    // Stands in for the configured skills: index 0 and index 2 have one, other indexes give null.
    // The pointers are borrowed, so the test has to hold the records itself.
    const Tessarine::SkillAttribute* GetConfigSkill(unsigned index) const override {
        return index == 0 ? configured : index == 2 ? costly : nullptr;
    }

    const Tessarine::SkillAttribute* configured = nullptr;
    const Tessarine::SkillAttribute* costly = nullptr;
    std::vector<const Tessarine::SkillAttribute*> casts;
    std::vector<CCPoint> castAt;
    std::vector<bool> inRangeAtCast;
    std::vector<CCPoint> moves;
};

// Both Guids appear in the table text and are given to AddAIMonster, which writes them into the
// monster's record; that match is what links a monster to its AI entry.
const char* const kBossGuid = "A1000007-0000-0000-0000-000000000007";
const char* const kWalkerGuid = "A1000008-0000-0000-0000-000000000008";

// The boss's armour rule and the walker's skill after a walk into its range.
std::string AITableXml() {
    const std::string skillId = std::to_string(Tessarine::BattleAIAction_Skill::CLASS_ID);
    const std::string moveId = std::to_string(Tessarine::BattleAIAction_Move::CLASS_ID);
    return "<BattleAIAttribute IID=\"15202782570942837939\" NextID=\"9\" Version=\"1\">"
           "<item ID=\"7\" Guid=\"" + std::string(kBossGuid) + "\" Name=\"boss\">"
           "<bt HP=\"1000\" Dur=\"3\" Inter=\"5\"/></item>"
           "<item ID=\"8\" Guid=\"" + std::string(kWalkerGuid) + "\" Name=\"walker\">"
           "<A0 ID=\"" + skillId + "\" Rate=\"1000\" IdolTime=\"0\"><skill Index=\"0\" Rate=\"1000\"/>"
           "<ABefore ID=\"" + moveId + "\" Rate=\"1000\" Move=\"2\" Idol=\"0\"/></A0></item>"
           "</BattleAIAttribute>";
}

class BattleManagerAIMapTest : public battle_field_test_support::BattleFieldFixture {
protected:
    // The action classes are registered before the table is read, since the text names its actions
    // by class ID.
    void SetUp() override {
        BattleFieldFixture::SetUp();
        BattleAIAction::RegisterActions();
        aiTable.reset(new table_test_support::StoreTableSwap<BattleAIAttribute>(
            Tessarine::theAtt.m_BattleAIAttribute, AITableXml()));
    }
    // The table is put back last, so that the battle is taken down while the AI entries it was
    // using are still there.
    void TearDown() override {
        monsters.clear();
        BattleFieldFixture::TearDown();
        aiTable.reset();
    }

    // A monster of party 0 at x with a figure, driven by its AI table.
    stl::shared_ptr<CastingController> AddAIMonster(unsigned battleId, const char* aiGuid, float x) {
        // The AI Guid goes into the record before Initialize reads it, and the controller is set
        // before Bind ties it to the unit. The fixture keeps the record in records for as long as
        // the monster may use it. The controller is returned; the unit itself is reached through
        // monsters.back().
        stl::shared_ptr<Tessarine::QMBattleNpc> npc = Tessarine::QMBattleNpc::make();
        REF<Tessarine::BattleNpcAttribute> record = MonsterRecord(900 + battleId);
        record->AI = table_test_support::ParseGuid(aiGuid);
        records.push_back(record);
        EXPECT_TRUE(npc->Initialize(record.get()));
        npc->set_BattleID(battleId);
        npc->resetAtt();
        npc->scene = map.get();
        npc->set_Location(CCPoint(x, 100.0f), false, false);
        GiveFigure(*npc, CCPoint(x, 100.0f));
        stl::shared_ptr<CastingController> made = stl::shared_ptr<CastingController>::make();
        npc->controller = made;
        Bind(*npc, false);
        EXPECT_TRUE(field->AddBattleRole(npc, 0));
        units.push_back(npc);
        monsters.push_back(npc);
        return made;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<BattleAIAttribute>> aiTable;
    std::vector<REF<Tessarine::BattleNpcAttribute>> records;
    std::vector<stl::shared_ptr<Tessarine::QMBattleNpc>> monsters;
};

// The rule's 1000 holds at full life, so it fires at the start: 3 seconds of armour and 5 of pause
// make a cycle of 8, with armour from 0 to 3, 8 to 11 and 16 to 19. Every sample lies half a
// second from a change, so a frame of delay does not matter.
TEST_F(BattleManagerAIMapTest, TheBossIsFreeOfHitStunThreeSecondsOfEveryEight) {
    stl::shared_ptr<CastingController> boss = AddAIMonster(7, kBossGuid, 600.0f);
    struct Sample {
        float at;  // seconds since the battle began
        bool armour;
    } const samples[] = {{0.5f, true},  {2.5f, true},  {3.5f, false}, {7.5f, false},
                         {8.5f, true},  {10.5f, true}, {11.5f, false}, {15.5f, false}, {16.5f, true}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        // Time is carried from sample to sample, so the samples must be in rising order. The loop
        // stops within half a step of the wanted time, and 1e-4 takes up the rounding of the added
        // floats.
        while (now + 0.05f <= s.at + 1e-4f) {
            Step(0.1f, 1);
            now += 0.1f;
        }
        EXPECT_EQ(s.armour, boss->HasBattleState(Tessarine::BBS_NoHitStun)) << "at " << s.at;
    }
}

TEST_F(BattleManagerAIMapTest, AMonsterWalksIntoItsSkillsRangeAndThenCasts) {
    REF<Tessarine::SkillAttribute> skill = Make<Tessarine::SkillAttribute>();
    skill->ID = 611;
    Tessarine::SkillSegmentAttribute segment;
    segment.Origin = 2;
    segment.RangeW = 3;
    segment.RangeH = 3;
    skill->Segments.push_back(segment);

    // A fighter of the player's side, one cell wide, far to the left.
    stl::shared_ptr<Tessarine::QMBattleNpc> fighter = AddMonster(2001, 1, true);
    fighter->set_Location(CCPoint(400.0f, 100.0f), false, false);
    GiveFigure(*fighter, CCPoint(400.0f, 100.0f));
    fighter->battleMove.Init(fighter.get(), false);
    // The target must stay where it is, or the distance the walker covers would say nothing.
    fighter->controller->OpenOrCloseAutoFight(false);
    stl::shared_ptr<CastingController> walker = AddAIMonster(8, kWalkerGuid, 1000.0f);
    walker->configured = skill.get();
    const float startX = monsters.back()->battlePos.x;

    // At most 600 steps of 0.05, or 30 seconds, so a walker that never casts fails the test and
    // does not hang it.
    for (int i = 0; i < 600 && walker->casts.empty(); ++i) Step(0.05f, 1);
    ASSERT_FALSE(walker->casts.empty());
    EXPECT_EQ(skill.get(), walker->casts.front());
    ASSERT_FALSE(walker->moves.empty());
    // It walked toward the hero before the cast, and the cast found it in range.
    EXPECT_LT(walker->castAt.front().x, startX - 300.0f);
    EXPECT_TRUE(walker->inRangeAtCast.front());
}

// The action asks for index 2, whose skill costs 50. A mana of 50 is just enough and gives 622; 49
// falls back to index 0 and gives 620. The mana read is the hero's, although the monster is the
// one that acts, and the step is accepted either way.
TEST_F(BattleManagerAIMapTest, TheConfiguredSkillGivesWayToSlotZeroWhenTheLeadHeroLacksMana) {
    REF<Tessarine::SkillAttribute> cheap = Make<Tessarine::SkillAttribute>();
    cheap->ID = 620;
    REF<Tessarine::SkillAttribute> costly = Make<Tessarine::SkillAttribute>();
    costly->ID = 622;
    costly->Mana = 50;
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = AddHero(1001, 400.0f);
    stl::shared_ptr<CastingController> boss = AddAIMonster(7, kBossGuid, 600.0f);
    boss->configured = cheap.get();
    boss->costly = costly.get();
    REF<Tessarine::BattleAIAction_Skill> action = Make<Tessarine::BattleAIAction_Skill>();
    action->Skills.resize(1);
    action->Skills[0].Index = 2;
    struct Case {
        uint32_t mana;
        unsigned skillId;
    } const cases[] = {{50, 622}, {49, 620}, {0, 620}};
    for (const Case& c : cases) {
        hero->mana = c.mana;
        QMAIAction step;
        EXPECT_TRUE(action->ActionCreated(&step, boss.get())) << c.mana;
        EXPECT_EQ(c.skillId, step.skill ? step.skill->ID : 0u) << c.mana;
    }
}

TEST_F(BattleManagerAIMapTest, AutoFightWithoutATableShowsTheBoxAndStaysOff) {
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = AddHero(1001, 400.0f, true);
    std::vector<int> events;
    struct Listener {
        std::vector<int>* out;
        // Packs code and value into one number: 1000 and 1001 below are code 10 with 0 for
        // switching off and 1 for switching on.
        void On(Tessarine::BattleEvent code, int value) { out->push_back(code * 100 + value); }
    } listener{&events};
    hero->controller->event += KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(
        &listener, &Listener::On);
    ASSERT_FALSE(hero->controller->GetAITable());
    hero->controller->OpenOrCloseAutoFight(true);
    EXPECT_FALSE(hero->controller->IsAutoFight());
    EXPECT_FALSE(hero->autoFight);
    EXPECT_NE(nullptr, OpenBox());
    EXPECT_TRUE(events.empty());

    // A monster with a table switches both ways and tells each switch.
    stl::shared_ptr<CastingController> boss = AddAIMonster(7, kBossGuid, 600.0f);
    boss->event += KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(&listener, &Listener::On);
    boss->OpenOrCloseAutoFight(true);  // unchanged: nothing
    boss->OpenOrCloseAutoFight(false);
    boss->OpenOrCloseAutoFight(true);
    EXPECT_EQ((std::vector<int>{1000, 1001}), events);
    EXPECT_TRUE(monsters.back()->autoFight);
    // The listener is a local of this test while the controllers live on until TearDown, so both
    // must let go of its address here.
    hero->controller->event -= KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(
        &listener, &Listener::On);
    boss->event -= KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(&listener, &Listener::On);
}

TEST_F(BattleManagerAIMapTest, EscapeWalksToTheDrawnPointOrStraightAheadWhenTheHeroMayGoOn) {
    // The first draw is the angle and the second the distance, where 127 counts as 63: (64 + 63) x
    // 3 = 381. At 30 degrees the 192 splits into 166.3 across and 96 down the other axis. When the
    // hero may go on, the draws have no effect.
    struct Case {
        const char* why;
        bool goAhead;
        std::vector<int> draws;
        float dx;
        float dy;
    } const cases[] = {
        {"angle 0, distance (64 + 0) x 3", false, {0, 0}, 192.0f, 0.0f},
        {"angle 0, distance (64 + 63) x 3", false, {360, 127}, 381.0f, 0.0f},
        {"angle 30, distance 192", false, {30, 64}, 166.3f, 96.0f},
        {"the hero may go on: 256 straight ahead", true, {30, 64}, 256.0f, 0.0f},
    };
    stl::shared_ptr<Tessarine::QMHeroUnit> hero = AddHero(1001, 100.0f);
    GiveFigure(*hero, CCPoint(100.0f, 100.0f));
    hero->battleMove.Init(hero.get(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<CastingController> escaping = stl::shared_ptr<CastingController>::make();
        hero->controller = escaping;
        Bind(*hero, true);
        field->SetMovingOn(c.goAhead);
        {
            KDX::ScopedRandomScript script(c.draws);
            escaping->EscapeMove();
        }
        ASSERT_EQ(1u, escaping->moves.size());
        // pi is taken as 3.14.
        EXPECT_NEAR(100.0f + c.dx, escaping->moves[0].x, 1.0f);
        EXPECT_NEAR(100.0f + c.dy, escaping->moves[0].y, 1.0f);
        // The same hero gets a new controller in the next round, so the walk is stopped and the
        // old controller loses its owner; otherwise it would still be tied to the hero.
        escaping->HeroStopMove();
        hero->battleMove.Stop();
        hero->moving = false;
        escaping->SetOwner(nullptr);
    }
}

}  // namespace battlemanagerai_test

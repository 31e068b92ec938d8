// The battle controller's own operations: binding to unit and field with the
// AI table of the unit's record, the active skills run through their phases
// each frame, walking by hand, the end of the battle and a new life, the
// area step released with the steps that use it, and what the controller
// shows on the unit's figure (the permanent immobile state, the running
// animation kept, the super-armour look dropped with the armour).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../map/ShapeTestSupport.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleData.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "map/ActionShape.h"
#include "map/CCWalkTile.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "map/Shape.h"
#include "tables/AttributeContent.h"
#include "tables/TableTestSupport.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleUnit.h"
#include "../map/WalkTileTestSupport.h"

namespace battlemanager_test {

using battle_unit_test_support::Make;
using battle_unit_test_support::MakeUnit;
using cocos2d::CCPoint;
using kdx_singlebyte::XString;
using Tessarine::BattleManager;
using Tessarine::QMAIAction;
using Tessarine::QMBattleUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;

// An AI step record that logs the hooks the controller calls and tells when
// it is destroyed.
class StepRecord : public Tessarine::BattleAIAction {
public:
    // Both pointers may be null: without a log nothing is written, without gone the end of the
    // record is not told. Neither is owned, so what they point to must outlive the record.
    StepRecord(std::vector<std::string>* log, bool endsOnSkill, bool* gone = nullptr)
        : m_log(log), m_endsOnSkill(endsOnSkill), m_gone(gone) {}
    // Runs when the last reference is let go, which lets a test see whether anything still holds
    // the record.
    ~StepRecord() override {
        if (m_gone) *m_gone = true;
    }
    // The step starts at once and IsComplete denies its end for good, so it stays the present step
    // until the controller or the test removes it.
    bool ActionStart(QMAIAction*, BattleManager*) override { return true; }
    bool IsComplete(const QMAIAction*, const BattleManager*) const override { return false; }
    // The return value tells the controller whether the step ends with the skill. The tests here
    // pass false throughout, which leaves the AI phase as it was.
    bool OnSkillEnd(QMAIAction*, BattleManager*) override {
        if (m_log) m_log->push_back("skill end");
        return m_endsOnSkill;
    }
    // Gives an empty reference, so these records must be queued themselves and not through a copy.
    REF<Tessarine::BattleAIAction> Clone() const override { return REF<Tessarine::BattleAIAction>(); }
    bool IsValid() const override { return true; }

private:
    std::vector<std::string>* m_log;
    bool m_endsOnSkill;
    bool* m_gone;
};

// The base controller with the calls into casting, death, movement and AI
// logged, and its fields open to the tests.
class RecordingManager : public BattleManager {
public:
    using BattleManager::m_AIActions;
    using BattleManager::m_fBTCheckTimer;
    using BattleManager::m_fMoveTimer;
    using BattleManager::m_fStayTimer;
    using BattleManager::m_nRotationIndex;
    using BattleManager::m_pAreaAction;
    using BattleManager::m_vActiveSkills;
    using BattleManager::m_wpCurrentSkill;

    // Logs without calling the base, so the unit's life stays as the test set it.
    void OnDead() override { log.push_back("dead"); }
    // The index is logged before the attack is made. Skill::Attack is still called, so the skill
    // goes on through its segments while the controller's own search for targets is left out.
    void SkillAttack(const stl::shared_ptr<QMSkillUnit>& skill) override {
        log.push_back("attack " + std::to_string(skill->get_SegmentIndex()));
        skill->Attack();
    }
    // The base is not called, so what HeroMove has set on unit and controller is still there to be
    // checked after a walk that failed.
    void OnMoveEnd(bool failed) override { log.push_back(failed ? "move end failed" : "move end"); }
    // The AI is counted instead of run. No step is chosen behind the test's back, and a change of
    // the AI phase comes from the call under test.
    void updateAI(float) override { ++aiUpdates; }

    void SetAutoFight(bool on) { m_bAutoFight = on; }

    std::vector<std::string> log;
    int aiUpdates = 0;
};

// A unit whose configured skill slot 1 holds a skill.
class ConfiguredUnit : public QMBattleUnit {
public:
    // Any index but 1 gives an empty pointer, which stands for a slot with nothing in it.
    stl::shared_ptr<QMSkillUnit> GetConfigSkill(unsigned index) override {
        return index == 1 ? slot : stl::shared_ptr<QMSkillUnit>();
    }
    stl::shared_ptr<QMSkillUnit> slot;
};

// A skill record of the given attack phases (ms each) and no cast time.
REF<SkillAttribute> SkillRecord(std::vector<unsigned> phases) {
    // One segment per entry: {100, 300} makes segment 0 of 100 ms and segment 1 of 300 ms. An
    // empty list makes a record without segments.
    REF<SkillAttribute> record = Make<SkillAttribute>();
    record->ID = 901;
    record->Cast = 0;
    for (unsigned ms : phases) {
        Tessarine::SkillSegmentAttribute segment;
        segment.D = ms;
        record->Segments.push_back(segment);
    }
    return record;
}

// Takes the record as a bare pointer, so callers keep their REF for as long as they use the skill.
stl::shared_ptr<QMSkillUnit> SkillOf(const SkillAttribute* record, const stl::shared_ptr<QMBattleUnit>& owner) {
    stl::shared_ptr<QMSkillUnit> skill = stl::shared_ptr<QMSkillUnit>::make();
    skill->_init(record, owner);
    return skill;
}

// AI records: "wolf" and "bear".
const char* const kAITable =
    "<BattleAIAttribute IID=\"15202782570942837939\" NextID=\"3\" Version=\"1\">"
    "<item ID=\"1\" Guid=\"A1000001-0000-0000-0000-000000000001\" Name=\"wolf\"/>"
    "<item ID=\"2\" Guid=\"A1000002-0000-0000-0000-000000000002\" Name=\"bear\"/>"
    "</BattleAIAttribute>";

// Binds a recording controller to a unit by SetOwner alone. The field is made but not given to the
// controller, so a test that needs it calls Initialize itself.
class BattleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        unit = MakeUnit(1000, 100);
        unit->life = 1000;
        manager = stl::shared_ptr<RecordingManager>::make();
        // The controller gets a bare pointer to the unit, while the unit shares ownership of the
        // controller. Neither therefore keeps the other alive in a circle.
        manager->SetOwner(unit.get());
        unit->controller = manager;
        field = Tessarine::BattleUnitsManager::make();
    }
    void TearDown() override { unit->OnFinalDestroy(); }

    // Null if the unit's record is not a fighter's. The tests using it keep the record made by
    // MakeUnit and do not check.
    Tessarine::BattleAttribute* Record() { return dynamic_cast<Tessarine::BattleAttribute*>(unit->attribute.get()); }

    stl::shared_ptr<QMBattleUnit> unit;
    stl::shared_ptr<RecordingManager> manager;
    stl::shared_ptr<Tessarine::BattleUnitsManager> field;
};

TEST_F(BattleManagerTest, BindingNeedsBothUnitAndFieldAndLetsTheFieldGo) {
    EXPECT_FALSE(manager->Initialize(nullptr, field, nullptr, false));
    EXPECT_FALSE(manager->Initialize(unit.get(), stl::shared_ptr<Tessarine::BattleUnitsManager>(), nullptr, false));
    ASSERT_TRUE(manager->Initialize(unit.get(), field, nullptr, false));
    EXPECT_EQ(unit.get(), manager->get_Owner());
    EXPECT_TRUE(manager->get_Battle() == field);
    EXPECT_EQ(Tessarine::BAS_Idle, manager->GetActionState());

    // The controller does not keep the field alive.
    field.reset();
    EXPECT_FALSE(manager->get_Battle());
    // With the field gone, a frame must still run through, so the controller has to ask for the
    // field each time and cope with none.
    manager->update_Client(0.1f);
    EXPECT_FALSE(manager->get_Battle());
}

// The guid in the unit's record is looked up in the swapped-in table. Hand control wins over it:
// the last case has the same known guid as the one before, yet gets no table and no auto fight.
TEST_F(BattleManagerTest, TheAITableComesFromTheRecordsAIGuidUnlessTheHeroDrivesTheUnit) {
    table_test_support::StoreTableSwap<Tessarine::BattleAIAttribute> table(Tessarine::theAtt.m_BattleAIAttribute,
                                                                         kAITable);
    struct Case {
        const char* why;
        const char* guid;  // null: no fighter record at all
        bool heroControlled;
        int tableId;  // 0: none
        bool autoFight;
    };
    const Case cases[] = {
        {"no fighter record", nullptr, false, 0, true},
        {"no AI guid", "00000000-0000-0000-0000-000000000000", false, 0, true},
        {"a guid the table lacks", "A1000009-0000-0000-0000-000000000009", false, 0, true},
        {"a known guid", "A1000002-0000-0000-0000-000000000002", false, 2, true},
        {"driven by hand", "A1000002-0000-0000-0000-000000000002", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleUnit> owner = MakeUnit(100, 0);
        owner->life = 100;
        // A null guid in a case means that the record itself is exchanged for one that is not a
        // BattleAttribute, so there is no AI field to read at all.
        if (c.guid) {
            dynamic_cast<Tessarine::BattleAttribute*>(owner->attribute.get())->AI =
                table_test_support::ParseGuid(c.guid);
        } else {
            // The temporary REF lives until the end of this statement, so the unit takes the
            // record over before the temporary lets go.
            owner->attribute = Make<Tessarine::RoleAttribute>().get();
        }
        stl::shared_ptr<BattleManager> made = BattleManager::make();
        ASSERT_TRUE(made->Initialize(owner.get(), field, nullptr, c.heroControlled));
        const Tessarine::BattleAIAttribute* found = made->GetAITable();
        // A missing table counts as 0, which no record of the table above uses as its ID.
        EXPECT_EQ(c.tableId, found ? static_cast<int>(found->ID) : 0);
        EXPECT_EQ(c.autoFight, made->IsAutoFight());
        EXPECT_EQ(c.heroControlled, made->IsHeroControlled());
        // The controller holds the unit by a bare pointer, so it is unbound before this round's
        // unit goes.
        made->SetOwner(nullptr);
    }
}

// The table found at binding is remembered, so after a change of the record
// ReInitAfterOwnerChanged has to be called for the new one to count.
TEST_F(BattleManagerTest, ANewOwnerRecordLooksTheTableUpAgain) {
    table_test_support::StoreTableSwap<Tessarine::BattleAIAttribute> table(Tessarine::theAtt.m_BattleAIAttribute,
                                                                         kAITable);
    Record()->AI = table_test_support::ParseGuid("A1000001-0000-0000-0000-000000000001");
    ASSERT_TRUE(manager->Initialize(unit.get(), field, nullptr, false));
    ASSERT_TRUE(manager->GetAITable());
    EXPECT_EQ(1u, manager->GetAITable()->ID);

    Record()->AI = table_test_support::ParseGuid("A1000002-0000-0000-0000-000000000002");
    manager->ReInitAfterOwnerChanged();
    ASSERT_TRUE(manager->GetAITable());
    EXPECT_EQ(2u, manager->GetAITable()->ID);

    // The last lookup finds nothing and must drop the table found before, not keep it.
    Record()->AI = _GUID();
    manager->ReInitAfterOwnerChanged();
    EXPECT_FALSE(manager->GetAITable());
}

TEST_F(BattleManagerTest, AnExpiredSkillLeavesTheListDuringTheUpdate) {
    REF<SkillAttribute> record = SkillRecord({300});
    stl::shared_ptr<QMSkillUnit> kept = SkillOf(record.get(), unit);
    stl::shared_ptr<QMSkillUnit> dropped = SkillOf(record.get(), unit);
    // The entry that expires is put in front, so removing it while the list is walked must not
    // lose the one behind it.
    manager->m_vActiveSkills.push_back(dropped);
    manager->m_vActiveSkills.push_back(kept);
    // The list holds weak pointers, so the skill is destroyed here while its entry stays. The
    // count is still 2 until the next update clears it out.
    dropped.reset();
    EXPECT_EQ(2u, manager->GetActiveSkills().size());

    manager->update_Client(0.1f);
    ASSERT_EQ(1u, manager->GetActiveSkills().size());
    EXPECT_TRUE(manager->GetActiveSkills()[0].lock() == kept);
    // The AI has its one turn in the frame even though an entry was taken out of the list.
    EXPECT_EQ(1, manager->aiUpdates);
}

// A skill cast by the server runs its segments through the controller's
// attacks; after the last one the unit is reset and, for the current skill
// under auto fight, the present AI step hears of it.
TEST_F(BattleManagerTest, ActiveSkillsRunTheirSegmentsAndEndTheAIStep) {
    // Each case differs from the second in one setting. The attacks are the same throughout; what
    // changes is whether the step is told and which AI phase is left.
    struct Case {
        const char* why;
        bool autoFight;
        bool current;
        bool withStep;
        std::vector<std::string> log;
        Tessarine::BattleAIPhase phase;
    };
    const Case cases[] = {
        {"no present step: the AI idles", true, true, false, {"attack 0", "attack 1"}, Tessarine::BAP_Idle},
        {"the step decides", true, true, true, {"attack 0", "attack 1", "skill end"}, Tessarine::BAP_Casting},
        {"auto fight off", false, true, true, {"attack 0", "attack 1"}, Tessarine::BAP_Casting},
        {"not the current skill", true, false, true, {"attack 0", "attack 1"}, Tessarine::BAP_Casting},
    };
    REF<SkillAttribute> record = SkillRecord({100, 300});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        manager->log.clear();
        manager->m_AIActions.clear();
        manager->SetAutoFight(c.autoFight);
        // Starting from Casting makes the change to idle visible. In the cases expecting Casting
        // it shows that the phase was not touched.
        manager->SetAIPhase(Tessarine::BAP_Casting);
        REF<StepRecord> step = Make<StepRecord>(&manager->log, false);
        if (c.withStep) manager->m_AIActions.push_back(QMAIAction::make(step.get()));

        stl::shared_ptr<QMSkillUnit> skill = SkillOf(record.get(), unit);
        ASSERT_TRUE(skill->OnServerCastSkill());
        // The controller refers to the skill weakly, so the local pointer is what keeps it alive
        // through the frames below.
        manager->m_vActiveSkills.push_back(skill);
        manager->m_wpCurrentSkill = c.current ? skill : stl::shared_ptr<QMSkillUnit>();

        // Frames of 0.5 s: the cast is over at once, each segment lasts one frame.
        manager->update_Client(0.5f);
        EXPECT_EQ(std::vector<std::string>{"attack 0"}, manager->log);
        // The second frame passes the 100 ms of segment 0 and starts segment 1. The third passes
        // its 300 ms, which ends the skill and leads to the call of OnSkillEnd.
        manager->update_Client(0.5f);
        manager->update_Client(0.5f);
        EXPECT_EQ(c.log, manager->log);
        EXPECT_TRUE(skill->IsNotUse());
        EXPECT_EQ(c.phase, manager->GetAIPhase());
        // A skill not in use is only run on.
        manager->update_Client(0.5f);
        EXPECT_EQ(c.log, manager->log);
        // The cases share one controller, so its queue and skill list are emptied before the next
        // round adds its own.
        manager->m_AIActions.clear();
        manager->m_vActiveSkills.clear();
    }
}

TEST_F(BattleManagerTest, ADeadOwnersSkillsAndAIStandStill) {
    REF<SkillAttribute> record = SkillRecord({100});
    stl::shared_ptr<QMSkillUnit> skill = SkillOf(record.get(), unit);
    ASSERT_TRUE(skill->OnServerCastSkill());
    manager->m_vActiveSkills.push_back(skill);
    unit->life = 0;
    manager->update_Client(0.5f);
    EXPECT_TRUE(manager->log.empty());
    EXPECT_EQ(0, manager->aiUpdates);
    // The record has no cast time, so the cast counts as over. The missing attack is therefore due
    // to the owner's death, not to a cast still going on.
    EXPECT_TRUE(skill->IsCastOver());
}

// A refused walk returns false and leaves everything as it was: flag, action state, AI phase and
// timer. An accepted one sets all four before the movement reports its end.
TEST_F(BattleManagerTest, WalkingByHandNeedsALivingUnitThatCanMove) {
    struct Case {
        const char* why;
        unsigned life;
        bool canMove;
        bool walks;
    };
    const Case cases[] = {
        {"alive and free", 1000, true, true},
        {"dead", 0, true, false},
        {"cannot move", 1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        manager->log.clear();
        unit->life = c.life;
        unit->canMove = c.canMove;
        unit->moving = false;
        unit->floatState = Tessarine::BAS_Idle;
        manager->SetAIPhase(Tessarine::BAP_Staying);
        // A value below zero means that no move is being timed. A walk sets the timer to 0, so -1
        // after the call proves that it was not started.
        manager->m_fMoveTimer = -1.0f;

        EXPECT_EQ(c.walks, manager->HeroMove(CCPoint(200, 100)));
        EXPECT_EQ(c.walks, unit->moving);
        EXPECT_EQ(c.walks ? Tessarine::BAS_Running : Tessarine::BAS_Idle, manager->GetActionState());
        EXPECT_EQ(c.walks ? Tessarine::BAP_Moving : Tessarine::BAP_Staying, manager->GetAIPhase());
        EXPECT_EQ(c.walks ? 0.0f : -1.0f, manager->m_fMoveTimer);
        // The unit stands in no scene: its movement gives up on the target at once.
        EXPECT_EQ(c.walks ? std::vector<std::string>{"move end failed"} : std::vector<std::string>{}, manager->log);
    }

    // Toward another unit; nobody to walk to changes nothing.
    unit->life = 1000;
    unit->canMove = true;
    manager->SetAIPhase(Tessarine::BAP_Idle);
    // The phase was set to idle just before, so any start of a walk would show as Moving.
    manager->HeroMoveToTarget(stl::shared_ptr<QMBattleUnit>());
    EXPECT_EQ(Tessarine::BAP_Idle, manager->GetAIPhase());
    stl::shared_ptr<QMBattleUnit> target = MakeUnit(100, 0);
    // The place to walk to is taken from the target unit, so it is given one away from the walker.
    target->battlePos = CCPoint(300, 100);
    manager->HeroMoveToTarget(target);
    EXPECT_EQ(Tessarine::BAP_Moving, manager->GetAIPhase());
    // TearDown takes care of the fixture's own unit only, so this one is ended by hand.
    target->OnFinalDestroy();
}

// Death is reported for a living unit alone, but the AI phase and the rotation go back to their
// start in both cases.
TEST_F(BattleManagerTest, TheEndOfTheBattleKillsOnlyALivingUnit) {
    struct Case {
        unsigned life;
        std::vector<std::string> log;
    };
    const Case cases[] = {{1000, {"dead"}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.life);
        manager->log.clear();
        unit->life = c.life;
        manager->SetAIPhase(Tessarine::BAP_Moving);
        // Any value but 0 will do, so that the return to the first place in the rotation can be
        // seen.
        manager->m_nRotationIndex = 3;
        manager->BattleComplete(true);
        EXPECT_EQ(c.log, manager->log);
        EXPECT_EQ(Tessarine::BAP_Idle, manager->GetAIPhase());
        EXPECT_EQ(0, manager->m_nRotationIndex);
    }
}

// Every value is first moved away from its starting one, so a field that RebornInit forgets would
// show. Auto fight comes back on even if it was off before.
TEST_F(BattleManagerTest, ANewLifeStartsOverUnderAutoFight) {
    manager->SetAutoFight(false);
    manager->SetAIPhase(Tessarine::BAP_Casting);
    manager->m_nRotationIndex = 2;
    manager->m_fMoveTimer = 0.7f;
    manager->m_fStayTimer = 1.5f;
    unit->actionLocked = true;
    unit->floatState = Tessarine::BAS_Ghost;

    manager->RebornInit();
    EXPECT_TRUE(manager->IsAutoFight());
    EXPECT_EQ(Tessarine::BAP_Idle, manager->GetAIPhase());
    EXPECT_EQ(0, manager->m_nRotationIndex);
    // Back to the value for no move, not to 0, which would mean a move just begun.
    EXPECT_EQ(-1.0f, manager->m_fMoveTimer);
    EXPECT_EQ(0.0f, manager->m_fStayTimer);
    // The unit's battle flags start over too.
    EXPECT_FALSE(unit->actionLocked);
    EXPECT_EQ(Tessarine::BAS_Idle, manager->GetActionState());
}

// The area record is referred to from the controller's own field and from the queue. Both must let
// go before it is destroyed, while a queued step with another record has to stay.
TEST_F(BattleManagerTest, TheAreaStepGoesWithTheQueuedStepsThatUseIt) {
    bool areaGone = false;
    bool otherGone = false;
    REF<StepRecord> other = Make<StepRecord>(nullptr, false, &otherGone);
    {
        // Held in an inner block, so that the test's own reference is gone at its end and the
        // record lives on through the controller alone.
        REF<StepRecord> area = Make<StepRecord>(nullptr, false, &areaGone);
        manager->m_pAreaAction = area.get();
        manager->m_AIActions.push_back(QMAIAction::make(other.get()));
        manager->m_AIActions.push_back(QMAIAction::make(area.get()));
    }
    EXPECT_FALSE(areaGone);

    // Releasing the field alone would leave the queued step with the area record. The checks below
    // therefore look at both the record's end and the length of the queue.
    manager->OnFinalDestroy();
    EXPECT_TRUE(areaGone);
    ASSERT_EQ(1u, manager->m_AIActions.size());
    EXPECT_EQ(other.get(), manager->m_AIActions.front()->record);
    EXPECT_FALSE(otherGone);
    // The record writes to a local variable of this test when it is destroyed, so nothing may be
    // left in the queue that could reach it later.
    manager->m_AIActions.clear();
}

// The controller asks its owner for the skill of the slot and hands out the very record the skill
// was made from. Without an owner, or with an empty slot, the result is null.
TEST(BattleManagerConfig, TheConfiguredSlotGivesItsSkillRecord) {
    REF<SkillAttribute> record = SkillRecord({100});
    stl::shared_ptr<ConfiguredUnit> unit = stl::shared_ptr<ConfiguredUnit>::make();
    unit->slot = SkillOf(record.get(), unit);
    stl::shared_ptr<BattleManager> manager = BattleManager::make();
    EXPECT_EQ(nullptr, manager->GetConfigSkill(1)) << "no owner";
    manager->SetOwner(unit.get());
    EXPECT_EQ(record.get(), manager->GetConfigSkill(1));
    EXPECT_EQ(nullptr, manager->GetConfigSkill(0));
    // Unbound before the unit is ended, so the controller is not left with a pointer to it.
    manager->SetOwner(nullptr);
    unit->OnFinalDestroy();
}

// ---- on the figure in a scene ----

const char* const kActor = "scene/actor/actor.xml";
const float kTile = 32.0f;

// Fixture for units with a real figure in a scene. A test loads the ground first, then places a
// unit with AddUnit and binds its controller with Control, since binding already looks at where
// the unit stands.
class BattleManagerFigure : public shape_test_support::ShapeFixture {
protected:
    void SetUp() override {
        // The base comes first, because the bundle and the scene used below are its members.
        ShapeFixture::SetUp();
        bundle.link("scene/actor", TEST_FIXTURES_DIR "/scene/actor");
        host = cocos2d::CCNode::create();
        host->setContentSize(cocos2d::CCSize(1280, 720));
        // A node from create() is autoreleased in cocos2d-x. The scene's reference is what keeps
        // it alive after this frame.
        scene->addChild(host);
        map.CreateInstance(false);
        map->AttachScene(host);
        field = Tessarine::BattleUnitsManager::make();
    }
    void TearDown() override {
        // Units go before the map, as they point to it and their figures stand in its role layer.
        // The base is torn down last, because the host node hangs in its scene.
        for (stl::shared_ptr<QMBattleUnit>& unit : units) {
            unit->ClearAllEffect();
            unit->OnFinalDestroy();
        }
        units.clear();
        map->set_Camera(nullptr);
        map->DetachScene();
        map = nullptr;
        ShapeFixture::TearDown();
    }

    // The ground walked on the picture's grid.
    void LoadGround(const std::vector<std::string>& picture) {
        // A fatal failure here leaves only this helper, and the calling test goes on with its next
        // line.
        ASSERT_TRUE(walktile_test_support::LoadGroundScene(*map, picture));
    }

    // A fighter of the scene whose figure stands at p.
    stl::shared_ptr<QMBattleUnit> AddUnit(const CCPoint& p) {
        Tessarine::Layer* roles = map->GetLayer(Tessarine::Scene::kRoleLayer);
        REF<Tessarine::Shape> made = Tessarine::Shape::makeShapeFromClassID(roles, Tessarine::kActionShapeClassID);
        Tessarine::ActionShape* figure = dynamic_cast<Tessarine::ActionShape*>(made.get());
        stl::shared_ptr<QMBattleUnit> unit = MakeUnit(1000, 100);
        unit->life = 1000;
        // Entered before the figure is checked, so TearDown also ends a unit whose figure could
        // not be made.
        units.push_back(unit);
        EXPECT_NE(figure, nullptr);
        if (!figure) return unit;
        figure->set_SpriteFile(XString(kActor), false);
        figure->set_Location(p, 0);
        // The layer's reference keeps the figure alive after this function returns. The pointer
        // given to the unit below is a bare one.
        roles->m_vShapes.push_back(made);
        // Unit and figure are linked in both directions, since the unit plays animations on the
        // figure and the figure knows whom it shows.
        unit->SetActionShape(figure);
        figure->SetUnit(unit);
        unit->scene = map.get();
        // The same point as the figure's, so that unit and picture agree on the cell when the
        // controller is bound.
        unit->battlePos = p;
        return unit;
    }

    stl::shared_ptr<RecordingManager> Control(const stl::shared_ptr<QMBattleUnit>& unit) {
        stl::shared_ptr<RecordingManager> made = stl::shared_ptr<RecordingManager>::make();
        unit->controller = made;
        // Runs the full binding with field and role layer. The unit must already be in its scene
        // and place, because the immobile state is expected right after this call.
        EXPECT_TRUE(made->Initialize(unit.get(), field, map->GetLayer(Tessarine::Scene::kRoleLayer), false));
        return made;
    }

    cocos2d::CCNode* host = nullptr;
    REF<Tessarine::SceneWithRole> map;
    stl::shared_ptr<Tessarine::BattleUnitsManager> field;
    std::vector<stl::shared_ptr<QMBattleUnit>> units;
};

TEST_F(BattleManagerFigure, AUnitOnABlockedCellIsImmobileForGood) {
    LoadGround({
        "......",
        "...#..",
        "......",
    });
    struct Case {
        const char* why;
        CCPoint at;
        bool immobile;
    };
    // 1.5 * 32 is 48, column 1, and 3.5 * 32 is 112, column 3, where the # is. Both stand in the
    // middle one of three rows, so it does not matter from which end rows are counted.
    const Case cases[] = {
        {"on free ground", CCPoint(1.5f * kTile, 1.5f * kTile), false},
        {"on the blocked cell", CCPoint(3.5f * kTile, 1.5f * kTile), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleUnit> unit = AddUnit(c.at);
        stl::shared_ptr<RecordingManager> manager = Control(unit);
        EXPECT_EQ(c.immobile, manager->HasBattleState(Tessarine::BBS_Immobile));
        // Twenty frames of 60 s make twenty minutes, long past any timed state of these tests. The
        // loop also shows that the unit on free ground does not become immobile later.
        for (int i = 0; i < 20; ++i) manager->update_Client(60.0f);
        EXPECT_EQ(c.immobile, manager->HasBattleState(Tessarine::BBS_Immobile));
    }
}

// Asking for running while already running must not begin the animation anew, or the figure would
// jump back to its first frame whenever the order is repeated.
TEST_F(BattleManagerFigure, RunningAgainThroughTheNamedFormKeepsTheRunningAnimation) {
    LoadGround({"......"});
    stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(1.5f * kTile, 0.5f * kTile));
    stl::shared_ptr<RecordingManager> manager = Control(unit);
    Tessarine::ActionShape* figure = unit->GetActionShape();
    ASSERT_NE(figure, nullptr);

    manager->ChangeActionState(Tessarine::BAS_Running, XString("跑"), true, false, 0);
    ASSERT_STREQ("跑", figure->get_ActName().c_str());
    // Kept to be compared after the second call. The name alone would not show a restart of the
    // same animation, but the action pointer does.
    cocos2d::CCAction* running = figure->GetAnimAction();
    manager->ChangeActionState(Tessarine::BAS_Running, XString("攻击"), true, false, 0);
    EXPECT_STREQ("跑", figure->get_ActName().c_str());
    EXPECT_EQ(running, figure->GetAnimAction());

    // Another state plays its name; an empty name plays nothing.
    manager->ChangeActionState(Tessarine::BAS_Casting, XString("攻击"), true, false, 0);
    EXPECT_STREQ("攻击", figure->get_ActName().c_str());
    manager->ChangeActionState(Tessarine::BAS_Idle, XString(), true, false, 0);
    EXPECT_STREQ("攻击", figure->get_ActName().c_str());
    // The state changes even though no animation was played for it, so the figure's animation name
    // alone does not tell the state.
    EXPECT_EQ(Tessarine::BAS_Idle, manager->GetActionState());
}

// The armour's look stays on the unit while the rules run and goes with
// the armour; without rules, effects of those names are not the armour's.
TEST_F(BattleManagerFigure, TheEndOfSuperArmourTakesItsLookOnlyWhileRulesRun) {
    LoadGround({"......"});
    struct Case {
        const char* why;
        float checkTimer;
        bool lookStays;
    };
    const Case cases[] = {
        {"rules running", 0.5f, false},
        {"no rules", -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleUnit> unit = AddUnit(CCPoint(1.5f * kTile, 0.5f * kTile));
        stl::shared_ptr<RecordingManager> manager = Control(unit);
        // Set by hand in place of real rules: a value from 0 up stands for rules being checked, a
        // negative one for none.
        manager->m_fBTCheckTimer = c.checkTimer;
        ASSERT_TRUE(unit->AddEffect(XString("BT"), XString("scene/actor/halo.png"), 0, -100));
        ASSERT_TRUE(unit->AddEffect(XString("BT02"), XString("scene/actor/halo.png"), 0, 1000));
        // 1000 ms is two frames of 0.5 s. After the first the armour still holds and so does its
        // look; the second ends it.
        ASSERT_TRUE(manager->AddBattleState(Tessarine::BBS_NoHitStun, 1000, nullptr, 0));

        manager->update_Client(0.5f);
        EXPECT_TRUE(unit->HasEffect(XString("BT")));
        manager->update_Client(0.5f);
        // The armour itself ends in both cases. Only the removal of the two effects depends on the
        // rules.
        EXPECT_FALSE(unit->stunProof);
        EXPECT_EQ(c.lookStays, unit->HasEffect(XString("BT")));
        EXPECT_EQ(c.lookStays, unit->HasEffect(XString("BT02")));
    }
}

}  // namespace battlemanager_test

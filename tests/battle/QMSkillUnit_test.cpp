// The skill unit in battle: its phases and timers, the cast test, the casts
// (with the cast report's bytes), the mana cost, the server's cast, the hit
// boxes in cells, the move-into-range point and the range marker's size.

#include "battle/QMSkillUnit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "app/ServicesTestApp.h"
#include "battle/BattleData.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCScene.h"
#include "cocos2d/CCTime.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleUnit.h"

namespace qmskillunit_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using capturing_app_support::VarInt;
using Tessarine::BattleAttribute;
using Tessarine::QMBattleUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillSegmentAttribute;

// 201 a skill of two segments (the second of length 0) whose follow-up is
// 202; 202 a once-per-battle skill; 203 and 204 level records without
// segments that play 201 (204 with its own follow-up); 205 costs a share of
// the owner's max mana.
const char* const kSkills =
    "<Table IID=\"14266672149283339446\" NextID=\"206\" ReuseID=\"1\" Version=\"1\">"
    "<item ID=\"201\" Guid=\"5C0000C9-0000-0000-0000-0000000000C9\" Name=\"strike\" Classify=\"0\""
    " Lv1=\"5C0000C9-0000-0000-0000-0000000000C9\" Mana=\"30\" CD=\"2000\" Cast=\"500\" Duration=\"800\""
    " TriggerMSec=\"500\" TriggerSkill=\"5C0000CA-0000-0000-0000-0000000000CA\">"
    "<seg D=\"250\" RangeW=\"2\" RangeH=\"2\" Origin=\"2\" OriginH=\"1\"/><seg D=\"0\"/></item>"
    "<item ID=\"202\" Guid=\"5C0000CA-0000-0000-0000-0000000000CA\" Name=\"once\" Classify=\"6\""
    " CD=\"1000\" Cast=\"0\"><seg D=\"100\"/></item>"
    "<item ID=\"203\" Guid=\"5C0000CB-0000-0000-0000-0000000000CB\" Name=\"strike lv2\" Classify=\"0\""
    " Level=\"2\" Lv1=\"5C0000C9-0000-0000-0000-0000000000C9\" Mana=\"40\" CD=\"3000\" Cast=\"900\"/>"
    "<item ID=\"204\" Guid=\"5C0000CC-0000-0000-0000-0000000000CC\" Name=\"strike lv3\" Classify=\"0\""
    " Level=\"3\" Lv1=\"5C0000C9-0000-0000-0000-0000000000C9\""
    " TriggerSkill=\"5C0000CD-0000-0000-0000-0000000000CD\"/>"
    "<item ID=\"205\" Guid=\"5C0000CD-0000-0000-0000-0000000000CD\" Name=\"share\" Classify=\"0\""
    " Mana=\"10250\" Cast=\"200\"><seg D=\"100\"/></item>"
    "</Table>";

// A field whose instance id the test chooses.
class FieldWithId : public Tessarine::BattleUnitsManager {
public:
    // Assigns the base's id from within a subclass. The fixture passes 0x1234, which the cast
    // report test then expects as the report's second value.
    explicit FieldWithId(unsigned id) { m_nInstanceId = id; }
};

// The toast's 200 ms window outlives a test: every toast test starts the
// clock far beyond the earlier ones.
int64_t NextClockStart() {
    // Counts calls across the whole test program, so no two tests start at the same time.
    static int64_t runs = 0;
    ++runs;
    // The first call gives 4,001,000,000,000,000 and the second 4,002,000,000,000,000. The LL
    // suffixes keep the products in 64 bits; plain int products would overflow.
    return 4000000000LL * 1000000LL + runs * 1000000LL * 1000000LL;
}

// The battle map's width, for the move-into-range point.
class MapWidthHooks : public Tessarine::AppSceneHooks {
public:
    // Ignores the scene it is handed and reports a width in any case. The move-point test depends
    // on this, because the scene pointer it installs does not point at a scene.
    bool getBattleMapWidth(Tessarine::CBattleScene*, float& width) override {
        width = mapWidth;
        return true;
    }
    float mapWidth = 0.0f;
};

// The unit's attribute must really be a BattleAttribute: the cast result is dereferenced
// unchecked, so another type would give a null dereference instead of a test failure.
BattleAttribute& RecordOf(QMBattleUnit& unit) {
    return *dynamic_cast<BattleAttribute*>(unit.attribute.get());
}

// A living fighter of BR x BH cells standing on cell (x, y).
stl::shared_ptr<QMBattleUnit> Body(long x, long y, uint32_t br, uint32_t bh) {
    stl::shared_ptr<QMBattleUnit> unit = battle_unit_test_support::MakeUnit(100, 100);
    RecordOf(*unit).BR = br;
    RecordOf(*unit).BH = bh;
    unit->life = 100;
    unit->cell = TPoint<long>(x, y);
    return unit;
}

// Sizes and offsets are in cells. Fields not set here keep the defaults of SkillSegmentAttribute,
// so a test that needs a sprite trail sets it on the returned copy.
SkillSegmentAttribute Box(uint32_t rangeW, uint32_t rangeH, uint32_t origin = 0, uint32_t originH = 0) {
    SkillSegmentAttribute seg;
    seg.RangeW = rangeW;
    seg.RangeH = rangeH;
    seg.Origin = origin;
    seg.OriginH = originH;
    return seg;
}

// gtest builds a new fixture for each test, so owner, table and field start fresh every time. The
// scene hooks and the app's battle scene live outside it and have to be undone in TearDown.
class SkillUnitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure inside Start does not by itself leave SetUp; the macro makes it return
        // here, before the lines below use a half-started app.
        ASSERT_NO_FATAL_FAILURE(capture.Start("skill_unit"));
        // Discards whatever starting the app has sent, so that the frames a test takes later come
        // from its own casts.
        capture.TakeFrames();
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        skills.reset(new table_test_support::StoreTableSwap<SkillAttribute>(Table(), kSkills));
        owner = battle_unit_test_support::MakeUnit(100, 100);
        owner->life = 100;
        owner->mana = 100;
        // The battle id 7 and the cell (5, 3) below are not arbitrary for the tests: the expected
        // report bytes contain 7, 5 and 3, so changing them here breaks that comparison.
        owner->battleId = 7;
        owner->cell = TPoint<long>(5, 3);
    }
    void TearDown() override {
        // Clears the toast layer, so a message raised by one test cannot be picked up by the next.
        Tessarine::TipInfoLayer::purgeData();
        owner.reset();
        skills.reset();
        // The move-point test installs the address of a local variable as its scene. That variable
        // is gone by now, even if an assertion ended the test early, so the pointer must not stay
        // in the app.
        capture.App()->setBattleScene(nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        capture.Stop();
    }

    // The store's skill table as it is: the swap marks it loaded, nothing is read.
    static Tessarine::_AttributeList<SkillAttribute>& Table() {
        return Tessarine::AttributeContent::TableOf<SkillAttribute>();
    }
    // Uses EXPECT because the ASSERT macros only compile in functions returning void. A failed
    // make therefore still returns an empty pointer, which is why callers assert on the result
    // before using it.
    stl::shared_ptr<QMSkillUnit> Make(unsigned id) {
        stl::shared_ptr<QMSkillUnit> unit = QMSkillUnit::make(id, owner);
        EXPECT_TRUE(unit) << id;
        return unit;
    }
    // A controller whose buff layer the test fills.
    Tessarine::BattleData_Buff& Buffs() {
        // The controller is created on first use and then kept, so a buff entry set once stays in
        // force for later calls in the same test until it is overwritten.
        if (!owner->controller) owner->controller = Tessarine::BattleManager::make();
        return owner->controller->GetBuffLayer();
    }

    services_test_app::ServicesCapture capture;
    MapWidthHooks hooks;
    std::unique_ptr<table_test_support::StoreTableSwap<SkillAttribute>> skills;
    stl::shared_ptr<QMBattleUnit> owner;
    stl::shared_ptr<Tessarine::BattleUnitsManager> field = stl::shared_ptr<FieldWithId>::make(0x1234u);
};

// ---------------------------------------------------------------------------
// Phases and timers

TEST_F(SkillUnitTest, OneUseRunsCastThenEachSegmentAndCoolsDownFromTheFirstAttack) {
    // The steps are 1/4, 1/8 and 1/16 of a second, which floats hold exactly, so each timer lands
    // on its limit without rounding. Table values are milliseconds: Cast 500 becomes 0.5, Duration
    // 800 becomes 0.8, TriggerMSec 500 becomes 0.5.
    stl::shared_ptr<QMSkillUnit> skill = Make(201);
    ASSERT_TRUE(skill);
    EXPECT_TRUE(skill->IsNotUse());
    EXPECT_EQ(0, skill->TestCast(false));

    ASSERT_EQ(0, skill->CastSkill(field));
    EXPECT_TRUE(skill->IsCasting());
    EXPECT_FLOAT_EQ(0.5f, skill->get_CastTime());
    EXPECT_FLOAT_EQ(0.8f, skill->get_Duration());
    EXPECT_FLOAT_EQ(0.5f, skill->get_ContinueTimer());
    // -1 is the value of a timer that has not been started.
    EXPECT_FLOAT_EQ(-1.0f, skill->get_CD()) << "no cooldown before the first attack";
    // A cast in progress is no ground for refusal in TestCast; a caller that must not interrupt
    // one has to look at the phase itself.
    EXPECT_EQ(0, skill->TestCast(false));

    skill->update(0.25f);
    EXPECT_TRUE(skill->IsCasting());
    skill->update(0.25f);
    EXPECT_TRUE(skill->IsCastOver());

    // Segment 0: 250 ms; the cooldown starts now.
    ASSERT_TRUE(skill->Attack());
    EXPECT_EQ(QMSkillUnit::kPhaseAttacking, skill->get_Phase());
    EXPECT_FLOAT_EQ(0.25f, skill->get_PhaseTimer());
    EXPECT_FLOAT_EQ(2.0f, skill->get_CD());
    // 3 is the cooldown refusal. It appears only now because CastSkill left the cooldown alone and
    // the first Attack set it to 2.0.
    EXPECT_EQ(3, skill->TestCast(false));
    skill->update(0.125f);
    EXPECT_FALSE(skill->IsAttackOver());
    skill->update(0.125f);
    EXPECT_TRUE(skill->IsAttackOver());
    EXPECT_EQ(1u, skill->get_SegmentIndex());
    ASSERT_NE(nullptr, skill->GetCurSegment());
    EXPECT_EQ(0u, skill->GetCurSegment()->D);

    // Segment 1 has length 0: over on the next update; the cooldown runs on.
    ASSERT_TRUE(skill->Attack());
    EXPECT_FLOAT_EQ(1.75f, skill->get_CD()) << "only the first segment starts the cooldown";
    // Even with length 0 the attack is not over right after Attack; only update ends a phase and
    // moves the segment index on.
    EXPECT_FALSE(skill->IsAttackOver());
    skill->update(0.0625f);
    EXPECT_TRUE(skill->IsAttackOver());
    EXPECT_EQ(2u, skill->get_SegmentIndex());
    EXPECT_EQ(nullptr, skill->GetCurSegment());

    // The follow-up window ran out meanwhile and can be opened again.
    EXPECT_FALSE(skill->IsContinueValid());
    skill->ResetContinueSkill();
    EXPECT_TRUE(skill->IsContinueValid());

    skill->Reset(false);
    EXPECT_TRUE(skill->IsNotUse());
    EXPECT_EQ(0u, skill->get_SegmentIndex());
    EXPECT_EQ(3, skill->TestCast(false)) << "a plain reset keeps the cooldown";
    // What is left of the cooldown: 2.0 less the two updates of 0.125 and the one of 0.0625 is
    // 1.6875, so this single step brings it to exactly zero.
    skill->update(1.6875f);
    EXPECT_EQ(0, skill->TestCast(false));
}

TEST_F(SkillUnitTest, AnAttackWithoutASegmentEndsOnTheNextUpdate) {
    stl::shared_ptr<QMSkillUnit> skill = Make(201);
    ASSERT_TRUE(skill);
    ASSERT_EQ(0, skill->CastSkill(field));
    skill->update(0.5f);
    skill->Attack();
    // Longer than the 0.25 s segment. The surplus does not carry over into segment 1, which needs
    // its own Attack and update.
    skill->update(0.3f);
    skill->Attack();
    skill->update(0.01f);
    ASSERT_EQ(nullptr, skill->GetCurSegment());
    // A controller attacking past the last segment must not hang the unit.
    ASSERT_TRUE(skill->Attack());
    // With no segment to take a length from, the timer is left at -1, and the next update treats
    // that as run out.
    EXPECT_FLOAT_EQ(-1.0f, skill->get_PhaseTimer());
    skill->update(0.01f);
    EXPECT_TRUE(skill->IsAttackOver());
}

TEST_F(SkillUnitTest, OncePerBattleSkillIsRefusedAfterItsAttackButTheCooldownAnswersFirst) {
    stl::shared_ptr<QMSkillUnit> skill = Make(202);
    ASSERT_TRUE(skill);
    ASSERT_EQ(0, skill->CastSkill(field));
    EXPECT_FALSE(skill->IsUsedOnce()) << "the cast alone does not use it up";
    // Cast is 0 for this skill, yet its cast phase still needs one update before it counts as
    // over.
    skill->update(0.01f);
    ASSERT_TRUE(skill->IsCastOver());
    skill->Attack();
    EXPECT_TRUE(skill->IsUsedOnce());
    EXPECT_EQ(3, skill->TestCast(false)) << "cooling down answers before used-once";
    // Two halves use up the 1.0 s cooldown that Attack started. With 3 out of the way, TestCast
    // can reach the used-once check and answers 10.
    skill->update(0.5f);
    skill->update(0.5f);
    EXPECT_EQ(10, skill->TestCast(false));
    skill->Reset(false);
    EXPECT_EQ(10, skill->TestCast(false)) << "only a full reset clears the mark";
    skill->Reset(true);
    EXPECT_EQ(0, skill->TestCast(false));
    EXPECT_FLOAT_EQ(-1.0f, skill->get_CD());
}

TEST_F(SkillUnitTest, UsedOnceRefusalShowsItsToastOnlyWhenAsked) {
    cocos2d::CCClock::useSteppedTime(NextClockStart());
    cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
    // runWithScene only queues the scene; the mainLoop call after it makes the scene the running
    // one.
    director->runWithScene(cocos2d::CCScene::create());
    director->mainLoop();
    stl::shared_ptr<QMSkillUnit> skill = Make(202);
    ASSERT_TRUE(skill);
    ASSERT_EQ(0, skill->CastSkill(field));
    // Attack is called straight after the cast, without waiting for the cast phase to end; it does
    // not insist on that order. This is the call that marks the skill as used.
    skill->Attack();
    skill->Reset(false);
    // Runs out the whole cooldown of 1.0 s. Otherwise the refusal below would be 3, for the
    // cooldown, and not 10.
    skill->update(1.0f);

    EXPECT_EQ(10, skill->TestCast(false));
    EXPECT_EQ("", test_support::TakeToast());
    // The argument affects the toast only; the returned code is 10 either way.
    EXPECT_EQ(10, skill->TestCast(true));
    EXPECT_EQ("该技能每场战斗只能使用一次", test_support::TakeToast());
}

// ---------------------------------------------------------------------------
// Casts

TEST_F(SkillUnitTest, CastReportsPacket272WithTheActingRecordsCastTime) {
    struct Case {
        unsigned id;
        bool withField;
        unsigned castMs;  // of the acting record
    };
    const Case cases[] = {
        {201, true, 500},
        // A level record without segments reports its own id and plays 201.
        {203, true, 500},
        // No field: instance id 0.
        {201, false, 500},
    };
    // The second row tells the two records apart: 203 has Cast 900 of its own, but the report and
    // the phase timer carry the 500 of 201, while the reported id stays 203.
    for (const Case& c : cases) {
        stl::shared_ptr<QMSkillUnit> skill = Make(c.id);
        ASSERT_TRUE(skill);
        ASSERT_EQ(0, skill->CastSkill(c.withField ? field : stl::shared_ptr<Tessarine::BattleUnitsManager>()));
        Bytes fields;
        // The order is the packet's field order: skill id, field instance id, the owner's battle
        // id, its cell x and y, two zeros, and the cast time in milliseconds. Each value is
        // encoded on its own and appended.
        for (unsigned v : {c.id, c.withField ? 0x1234u : 0u, 7u, 5u, 3u, 0u, 0u, c.castMs}) {
            const Bytes one = VarInt(v);
            fields.insert(fields.end(), one.begin(), one.end());
        }
        // Compares the complete list, so a second frame sent by the same cast would fail as well.
        // Taking the frames also empties the capture for the next row.
        EXPECT_EQ(std::vector<Bytes>{Frame(272, fields)}, capture.TakeFrames()) << c.id;
        EXPECT_FLOAT_EQ(c.castMs / 1000.0f, skill->get_PhaseTimer()) << c.id;
        // The cast has paid its mana, so the owner is refilled to give each row the same start.
        owner->mana = 100;
    }
}

TEST_F(SkillUnitTest, RefusedCastsChangeNothingAndSendNothing) {
    stl::shared_ptr<QMSkillUnit> skill = Make(201);
    ASSERT_TRUE(skill);

    // A dead owner cannot pay.
    owner->life = 0;
    // The owner has 100 mana against a cost of 30, so code 1 comes from its being dead and not
    // from a lack of mana.
    EXPECT_EQ(1, skill->CastSkill(field));
    EXPECT_TRUE(skill->IsNotUse());
    EXPECT_EQ(100u, owner->mana);
    EXPECT_TRUE(capture.TakeFrames().empty());

    // The owner gone: every cast refuses.
    owner.reset();
    // The fixture held the owner, and dropping it is enough to make the casts refuse, so the skill
    // unit does not keep its owner alive. The code 10 is the same one a used-up skill returns; the
    // number alone does not tell the two apart.
    EXPECT_EQ(10, skill->CastSkill(field));
    EXPECT_EQ(10, skill->CastSkill_Others());
    EXPECT_FALSE(skill->OnServerCastSkill());
    EXPECT_TRUE(skill->IsNotUse());
    EXPECT_TRUE(capture.TakeFrames().empty());
}

TEST_F(SkillUnitTest, ManaCostIsPaidByTheOwner) {
    struct Case {
        const char* what;
        uint32_t skillMana;
        long maxMana;
        long maxManaBuff;
        uint32_t manaBefore;
        int cost;
        uint32_t manaAfter;
    };
    // Above 10000 the rows fit a share of (Mana - 10000) thousandths of max mana. 10250 with 400
    // gives 400 * 250 / 1000 = 100; with 3 it gives 0.75, cut to 0. 12000 would be twice the
    // maximum and is capped at 400. In the largest row the product 4294957295 * 2000000000 is
    // about 8.59e18, which still fits a signed 64-bit integer but not a 32-bit one.
    const Case cases[] = {
        {"plain cost", 30, 100, 0, 100, 30, 70},
        // The owner refuses only when dead: a cost beyond its mana empties it.
        {"cost beyond the mana", 30, 100, 0, 10, 30, 0},
        {"10000 is still a plain cost", 10000, 20000, 0, 20000, 10000, 10000},
        {"a quarter of max mana", 10250, 400, 0, 400, 100, 300},
        {"the share truncates", 10250, 3, 0, 3, 0, 3},
        {"the share of the buffed max mana", 10250, 400, 400, 800, 200, 600},
        {"never more than the whole max mana", 12000, 400, 0, 400, 400, 0},
        {"the largest share in 64 bits", 0xFFFFFFFFu, 2000000000, 0, 2000000000, 2000000000, 0},
        {"no max mana", 10250, 0, 0, 0, 0, 0},
        {"a negative max mana costs nothing", 10250, -50, 0, 0, 0, 0},
    };
    // The rows rewrite this record in place in the swapped table, so each new skill unit sees the
    // row's Mana.
    SkillAttribute* record = Table().FindAttribute(205);
    ASSERT_NE(nullptr, record);
    for (const Case& c : cases) {
        record->Mana = c.skillMana;
        owner->battleData->MaxMana = TPoint<long>(c.maxMana, 0);
        // Written in every row, zero included, because the buff layer persists through the loop
        // and the 400 of one row would otherwise leak into the next.
        Buffs().Pair(Tessarine::BDC_MaxMana)->x = c.maxManaBuff;
        owner->mana = c.manaBefore;
        stl::shared_ptr<QMSkillUnit> skill = Make(205);
        ASSERT_TRUE(skill);
        EXPECT_EQ(c.cost, skill->GetManaCost()) << c.what;
        // The cast is expected to succeed in all rows, even where the cost exceeds the mana: 30
        // asked of 10 leaves 0 and does not wrap the unsigned value.
        EXPECT_EQ(0, skill->CastSkill(field)) << c.what;
        EXPECT_EQ(c.manaAfter, owner->mana) << c.what;
    }
    capture.TakeFrames();
}

TEST_F(SkillUnitTest, OthersCastStartsTheCooldownAtOnceWithoutManaOrReport) {
    stl::shared_ptr<QMSkillUnit> skill = Make(201);
    ASSERT_TRUE(skill);
    ASSERT_EQ(0, skill->CastSkill_Others());
    EXPECT_TRUE(skill->IsCasting());
    // The cooldown already runs during the cast phase here, whereas CastSkill leaves it at -1
    // until the first Attack.
    EXPECT_FLOAT_EQ(2.0f, skill->get_CD());
    EXPECT_FLOAT_EQ(0.5f, skill->get_PhaseTimer());
    EXPECT_EQ(100u, owner->mana);
    EXPECT_TRUE(capture.TakeFrames().empty());
}

TEST_F(SkillUnitTest, ServerCastLeavesPhaseTimerAndSegmentAsTheyAre) {
    stl::shared_ptr<QMSkillUnit> skill = Make(201);
    ASSERT_TRUE(skill);
    // A fresh unit: its cast phase is over at once.
    ASSERT_TRUE(skill->OnServerCastSkill());
    // The server cast sets the casting phase but not the phase timer. On a fresh unit the timer is
    // still -1, so the phase counts as finished without an update.
    EXPECT_TRUE(skill->IsCastOver());
    EXPECT_FLOAT_EQ(-1.0f, skill->get_PhaseTimer());
    EXPECT_FLOAT_EQ(2.0f, skill->get_CD());
    // 2.0 equals the cooldown; after CastSkill the same timer holds 0.5, from TriggerMSec.
    EXPECT_FLOAT_EQ(2.0f, skill->get_ContinueTimer());
    EXPECT_FLOAT_EQ(0.5f, skill->get_CastTime());
    EXPECT_FLOAT_EQ(0.8f, skill->get_Duration());

    // Mid-attack: the timer stays; the buffed cooldown is taken.
    skill->Attack();
    skill->update(0.125f);
    // The entry is an offset in milliseconds added to the record's CD: 2000 - 500 gives the 1.5 s
    // expected below.
    Buffs().Pair(15)->x = -500;
    ASSERT_TRUE(skill->OnServerCastSkill());
    EXPECT_EQ(QMSkillUnit::kPhaseCasting, skill->get_Phase());
    // Half of the 0.25 s segment was left when the server cast arrived. That remainder now serves
    // as the cast time, so the unit is still casting rather than finished.
    EXPECT_FLOAT_EQ(0.125f, skill->get_PhaseTimer());
    EXPECT_FLOAT_EQ(1.5f, skill->get_CD());
    EXPECT_TRUE(skill->IsCasting());

    // After a segment: the segment index stays.
    stl::shared_ptr<QMSkillUnit> other = Make(201);
    ASSERT_TRUE(other);
    other->Attack();
    // Exactly the length of segment 0, which ends it and moves the index to 1. The server cast
    // after it does not rewind to segment 0 the way Reset does.
    other->update(0.25f);
    ASSERT_EQ(1u, other->get_SegmentIndex());
    ASSERT_TRUE(other->OnServerCastSkill());
    EXPECT_EQ(1u, other->get_SegmentIndex());
    EXPECT_EQ(100u, owner->mana);
    EXPECT_TRUE(capture.TakeFrames().empty());
}

TEST_F(SkillUnitTest, ReInitTakesTheNewRecordAndKeepsTheActingOne) {
    stl::shared_ptr<QMSkillUnit> skill = Make(201);
    ASSERT_TRUE(skill);
    // Find returns pointers to the table's own records, so these checks compare identity, not
    // contents. The follow-up is named by Guid: 201's TriggerSkill is the Guid of 202.
    const SkillAttribute* followUp = Table().FindAttribute(202);
    ASSERT_EQ(followUp, skill->GetContinuousSkill());
    ASSERT_EQ(0, skill->CastSkill(field));
    skill->update(0.5f);
    skill->Attack();

    // 203 names no follow-up: the old one stays.
    ASSERT_TRUE(skill->ReInitByAtt(Table().FindAttribute(203)));
    EXPECT_EQ(203u, skill->GetSkillAttribute()->ID);
    // 203 has no segments of its own, so the segments still come from 201 while the unit carries
    // the new record's id.
    EXPECT_EQ(201u, skill->GetActingAttribute()->ID);
    EXPECT_EQ(followUp, skill->GetContinuousSkill());
    EXPECT_TRUE(skill->IsNotUse());
    // Attack had set the cooldown to 2.0. ReInitByAtt clears it along with the phase, unlike a
    // plain Reset, which keeps it.
    EXPECT_FLOAT_EQ(-1.0f, skill->get_CD());
    EXPECT_EQ(0, skill->TestCast(false));

    ASSERT_TRUE(skill->ReInitByAtt(Table().FindAttribute(204)));
    EXPECT_EQ(Table().FindAttribute(205), skill->GetContinuousSkill());
    // A null record is refused before anything changes, so the unit remains on 204.
    EXPECT_FALSE(skill->ReInitByAtt(nullptr));
    EXPECT_EQ(204u, skill->GetSkillAttribute()->ID);
}

// ---------------------------------------------------------------------------
// Hit boxes

TEST(SkillUnitHitBox, BoxAgainstBodyBorderInclusive) {
    struct Case {
        long x, y;
        int bodyW, bodyH;
        bool hit;
    };
    // Box 2 x 2 at (0, 0); a body's vertical centre is cell y + BH / 2.
    const Case cases[] = {
        {2, -1, 2, 2, true},  {3, -1, 2, 2, false}, {-2, -1, 2, 2, true}, {-3, -1, 2, 2, false},
        {0, 1, 2, 2, true},   {0, 2, 2, 2, false},  {0, -3, 2, 2, true},  {0, -4, 2, 2, false},
        // BH 3 halves to 1.
        {0, 1, 2, 3, true},   {0, 2, 2, 3, false},
        // Far cells do not wrap around.
        {LONG_MAX, 0, 2, 2, false}, {LONG_MIN, 0, 2, 2, false}, {0, LONG_MAX, 2, 2, false},
        {0, LONG_MIN, 2, 2, false},
    };
    // Horizontally the limit is half of both widths, 2 / 2 + 2 / 2 = 2, and a distance of 2 still
    // hits. Vertically a body at y 1 with BH 2 has its centre at 2 and hits; at y 2 the centre is
    // 3 and misses. BH 3 gives the same results because its half is cut to 1.
    for (const Case& c : cases) {
        EXPECT_EQ(c.hit, QMSkillUnit::TestInRangeByPos_SR(TPoint<long>(0, 0), TPoint<long>(c.x, c.y), c.bodyW,
                                                          c.bodyH, 2, 2))
            << c.x << "," << c.y << " body " << c.bodyW << "x" << c.bodyH;
    }
}

TEST(SkillUnitHitBox, AttackRangeWithAndWithoutOffsetOnBothSides) {
    struct Case {
        long x, y;
        bool withOffset;
        bool hit;
    };
    // Origin (10, 0); box 2 x 2, offset 3 to either side and 2 up; body 2 x 2.
    const Case cases[] = {
        {12, -1, false, true}, {13, -1, false, false}, {8, -1, false, true},
        {13, 1, true, true},   {7, 1, true, true},     {15, 1, true, true},  {16, 1, true, false},
        {5, 1, true, true},    {4, 1, true, false},    {10, 1, true, false}, {13, 3, true, true},
        {13, 4, true, false},  {12, -2, true, false},
    };
    // With the offset there are two boxes, centred at x 13 and x 7, both at height 2. Bodies hit
    // from 11 to 15 and from 5 to 9. One at x 10 is 3 away from both centres and falls into the
    // gap between them.
    const SkillSegmentAttribute seg = Box(2, 2, 3, 2);
    for (const Case& c : cases) {
        // Both facings share one expected result: the offset box is tried on either side, so
        // facing must not change the outcome.
        for (bool facing : {false, true}) {
            EXPECT_EQ(c.hit, QMSkillUnit::TestInAttackRange(&seg, TPoint<long>(10, 0), facing, Body(c.x, c.y, 2, 2),
                                                            c.withOffset))
                << c.x << "," << c.y << (c.withOffset ? " offset" : "") << (facing ? " left" : " right");
        }
    }
    EXPECT_FALSE(QMSkillUnit::TestInAttackRange(nullptr, TPoint<long>(10, 0), false, Body(10, -1, 2, 2), false));
    EXPECT_FALSE(QMSkillUnit::TestInAttackRange(&seg, TPoint<long>(10, 0), false, stl::shared_ptr<QMBattleUnit>(),
                                                false));
}

TEST(SkillUnitHitBox, SpriteRangeWidensByTheSpritesReach) {
    struct Case {
        Tessarine::SkillSpriteTrailClassify trail;
        int sdis;
        int sradius;
        long x, y;
        bool hit;
    };
    // Box 2 x 2 at (0, 0); body 2 x 2 (at the box's height for y -1).
    const Case cases[] = {
        {Tessarine::SSTC_None, 0, 0, 3, -1, false},
        {Tessarine::SSTC_Circle, 0, 32, 3, -1, true},
        {Tessarine::SSTC_Circle, 0, 32, 4, -1, false},
        {Tessarine::SSTC_Circle, 0, 32, 0, 2, true},
        {Tessarine::SSTC_Circle, 0, 31, 3, -1, false},
        {Tessarine::SSTC_Line, 64, 0, 3, -1, true},
        {Tessarine::SSTC_Line, 64, 0, 0, 2, false},
        {Tessarine::SSTC_Line, -64, 0, 1, -1, true},
        {Tessarine::SSTC_Line, -64, 0, 2, -1, false},
        {Tessarine::SSTC_Line, -31, 0, 2, -1, true},
        {Tessarine::SSTC_Line2, 64, 64, 3, -1, false},
    };
    // A cell is 32 units and parts of a cell are dropped. A circle of radius 32 reaches one cell
    // further on all sides, radius 31 none. A line changes the width only: 64 makes it 2 + 2 = 4,
    // so x 3 hits; -64 makes it 0, leaving just the body's half of 1. -31 is cut towards zero and
    // changes nothing. SSTC_Line2 ignores both values.
    for (const Case& c : cases) {
        SkillSegmentAttribute seg = Box(2, 2);
        seg.STrail = c.trail;
        seg.SDis = c.sdis;
        seg.SRadius = c.sradius;
        EXPECT_EQ(c.hit, QMSkillUnit::TestInSpriteCastRange(&seg, TPoint<long>(0, 0), Body(c.x, c.y, 2, 2)))
            << "trail " << c.trail << " sdis " << c.sdis << " sradius " << c.sradius << " at " << c.x << ","
            << c.y;
    }
    EXPECT_FALSE(QMSkillUnit::TestInSpriteCastRange(nullptr, TPoint<long>(0, 0), Body(0, -1, 2, 2)));
}

// ---------------------------------------------------------------------------
// Move into range and the range marker

TEST_F(SkillUnitTest, MovePointPutsTheOffsetBoxOverTheTarget) {
    struct Case {
        const char* what;
        bool battleScene;
        long ownerX, ownerY, targetX, targetY;
        uint32_t origin, originH;
        float outX, outY;
    };
    // The map is 40 cells wide while a battle scene runs.
    const Case cases[] = {
        {"beyond a target near the left end", true, 0, 0, 1, 0, 2, 0, 96, 0},
        {"before a target on the right", true, 0, 0, 10, 4, 2, 1, 256, 96},
        {"beyond a target on the left", true, 10, 0, 5, 0, 2, 0, -96, 0},
        {"before it when beyond leaves the map", true, 39, 0, 38, 0, 2, 0, -96, 0},
        {"no battle scene: no map width", false, 10, 0, 5, 0, 2, 0, -224, 0},
    };
    // Only its address is used, as a non-null scene pointer; the width hook never looks behind it.
    int stand = 0;
    // In the same units as the returned point, 32 to a cell.
    hooks.mapWidth = 40 * 32;
    // The result is a distance from the owner, not a place. Owner 0, target 1, offset 2: cell 1 -
    // 2 is off the map, so it stands on 1 + 2 = 3, a move of 96. Owner 39, target 38: cell 40 is
    // past the last cell, so it takes 36, a move of -96. Without a map width the last row takes 5
    // - 2 = 3, which is -224 from cell 10.
    for (const Case& c : cases) {
        capture.App()->setBattleScene(c.battleScene ? reinterpret_cast<Tessarine::CBattleScene*>(&stand) : nullptr);
        const SkillSegmentAttribute seg = Box(2, 2, c.origin, c.originH);
        // Starts at a value that no row expects, so a call that returned true without writing the
        // point would be noticed.
        cocos2d::CCPoint out(-1, -1);
        ASSERT_TRUE(QMSkillUnit::GetMovePosBySkill(&seg, TPoint<long>(c.ownerX, c.ownerY),
                                                   TPoint<long>(c.targetX, c.targetY), out))
            << c.what;
        EXPECT_FLOAT_EQ(c.outX, out.x) << c.what;
        EXPECT_FLOAT_EQ(c.outY, out.y) << c.what;
    }
    cocos2d::CCPoint out(-1, -1);
    EXPECT_FALSE(QMSkillUnit::GetMovePosBySkill(nullptr, TPoint<long>(0, 0), TPoint<long>(1, 0), out));
    // On failure the caller's point is left untouched.
    EXPECT_FLOAT_EQ(-1.0f, out.x);
}

TEST(SkillUnitRangeShape, FrameTakesTheBoxSizeAndItsBackgroundFollows) {
    const SkillSegmentAttribute seg = Box(3, 0);
    cocos2d::CCNode* frame = cocos2d::CCNode::create();
    // create returns an autoreleased node. The extra reference keeps the frame valid until the
    // release at the end, whatever happens to the pool.
    frame->retain();
    frame->setContentSize(cocos2d::CCSize(10, 10));
    cocos2d::CCNode* background = cocos2d::CCNode::create();
    background->setContentSize(cocos2d::CCSize(30, 30));
    // The last argument is the tag, and -3 is how InitSkillRangeShape finds the background among
    // the children. The frame now owns the node.
    frame->addChild(background, 0, -3);

    ASSERT_TRUE(QMSkillUnit::InitSkillRangeShape(&seg, frame));
    EXPECT_FLOAT_EQ(96.0f, frame->getContentSize().width);
    EXPECT_FLOAT_EQ(32.0f, frame->getContentSize().height) << "at least one cell";
    // The background keeps its margin over the frame: 30 - 10 = 20 before, so 96 + 20 = 116 wide
    // and 32 + 20 = 52 high.
    EXPECT_FLOAT_EQ(116.0f, background->getContentSize().width);
    EXPECT_FLOAT_EQ(52.0f, background->getContentSize().height);

    EXPECT_FALSE(QMSkillUnit::InitSkillRangeShape(nullptr, frame));
    EXPECT_FALSE(QMSkillUnit::InitSkillRangeShape(&seg, nullptr));
    frame->release();
}

}  // namespace qmskillunit_test

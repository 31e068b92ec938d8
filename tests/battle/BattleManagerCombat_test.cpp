// Casting, hits, damage and death on the headless battle: the controllers
// of real battle NPCs and of the hero cast and attack on a running field.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BattleFieldTestSupport.h"
#include "base/RandomSource.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/QMBattleStateUnit.h"
#include "battle/QMSkillSpriteUnit.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "battle/SkillEffector.h"
#include "net/packets/CombatPackets.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"

namespace battlemanagercombat_test {

using Tessarine::BattleManager;
using Tessarine::QMBattleNpc;
using Tessarine::QMBattleUnit;
using Tessarine::QMHeroUnit;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillDamageAttribute;
using Tessarine::SkillSegmentAttribute;

// A field of any kind.
class KindField : public Tessarine::BattleUnitsManager {
public:
    // The kind is set on construction, so it is already in place when UseField calls InitBattle.
    explicit KindField(int kind) { m_nKind = kind; }
};

// The real controller, noting every attack it takes.
class NotingController : public BattleManager {
public:
    // The attack is noted before the base decides on it, so a refused attack is listed as well.
    // Both lists grow together, and the same index means the same attack.
    bool BeAttack(const SkillAttribute* skill, const SkillSegmentAttribute* segment, const SkillDamageAttribute& d,
                  const QMBattleUnit* attacker, int showCode) override {
        taken.push_back(d);
        codes.push_back(showCode);
        return BattleManager::BeAttack(skill, segment, d, attacker, showCode);
    }
    std::vector<SkillDamageAttribute> taken;
    std::vector<int> codes;
};

class BattleManagerCombatTest : public battle_field_test_support::BattleFieldFixture {
protected:
    // The hit list is a global table, so it is copied before a test value replaces it. The
    // effectors are registered because one test creates its effector by class ID.
    void SetUp() override {
        BattleFieldFixture::SetUp();
        savedHitList = Tessarine::theAtt.jjcHeatRates;
        SetHitList(0.5f, 1.25f, 2.0f);
        Tessarine::SkillEffector::RegisterEffectors();
    }
    // Puts the global list back and takes any toast still waiting, so that neither reaches the
    // next test.
    void TearDown() override {
        Tessarine::theAtt.jjcHeatRates = savedHitList;
        test_support::TakeToast();
        BattleFieldFixture::TearDown();
    }

    // Leaves a list of exactly one entry, whose three values are the factors used in the expected
    // damage below.
    static void SetHitList(float k0, float k1, float k2) {
        Tessarine::JJCHeatRate rate;
        rate.value1 = k0;
        rate.value2 = k1;
        rate.value3 = k2;
        Tessarine::theAtt.jjcHeatRates.assign(1, rate);
    }

    // Units added after this fight on a field of kind.
    void UseField(int kind) {
        stl::shared_ptr<KindField> made = stl::shared_ptr<KindField>::make(kind);
        made->__set_Battle(made);
        // A failed ASSERT leaves this helper alone and not the test; the old field would then stay
        // in use, since the new one is stored only after InitBattle succeeds.
        ASSERT_TRUE(made->InitBattle(map.get(), level.get(), sceneRecord.get(),
                                     battle_field_test_support::kInstanceId));
        field = made;
    }

    // A battle NPC with a noting controller on the field in party, at cell.
    stl::shared_ptr<QMBattleNpc> AddFighter(unsigned battleId, int party, const TPoint<long>& cell) {
        // The noting controller replaces the one from MakeMonster before Bind, so that the field
        // and the unit both work with it. The cell is written directly; hits are tested on cells,
        // and no walk is needed to get there.
        stl::shared_ptr<QMBattleNpc> npc = MakeMonster(battleId);
        npc->controller = stl::shared_ptr<NotingController>::make();
        Bind(*npc, false);
        npc->cell = cell;
        EXPECT_TRUE(field->AddBattleRole(npc, party));
        return npc;
    }
    // For units from AddFighter only. The hero has another controller, for which the cast gives
    // null, and the result is dereferenced without a check.
    static NotingController& Noting(const QMBattleUnit& unit) {
        return *dynamic_cast<NotingController*>(unit.controller.get());
    }

    // The hero with its own controller at cell (3, 4).
    stl::shared_ptr<QMHeroUnit> AddFightingHero() {
        stl::shared_ptr<QMHeroUnit> hero = AddHero(1001, 100.0f, true);
        hero->cell = TPoint<long>(3, 4);
        return hero;
    }

    // Takes a pointer to the member so that one helper serves every stat. Both halves of the pair
    // are overwritten, the second with 0.
    static void SetStat(QMBattleUnit& unit, TPoint<long> Tessarine::BattleData::*stat, long value) {
        ASSERT_NE(nullptr, unit.battleData);
        unit.battleData->*stat = TPoint<long>(value, 0);
    }

    // A skill hitting a box of 100 x 100 cells around its owner, once.
    static REF<SkillAttribute> SkillRecord(unsigned id, int damageMul = 1000) {
        // DamageMul is per mille, so the default of 1000 leaves the damage as it is. A value of 0
        // differs by caller: CountDamage then does not scale, while AttackTarget deals no damage
        // at all.
        REF<SkillAttribute> record;
        record.CreateInstance(Tessarine::_Ctor());
        record->ID = id;
        record->CD = 1500;
        record->Physic = true;
        record->DamageMul = damageMul;
        record->Segments.resize(1);
        record->Segments[0].RangeW = 100;
        record->Segments[0].RangeH = 100;
        record->Segments[0].HitTimes = 1;
        record->Segments[0].D = 100;
        return record;
    }

    std::vector<Tessarine::JJCHeatRate> savedHitList;
};

// ---- rules ----

TEST(BattleManagerCombatRules, CriticalChancePerMille) {
    // The expected numbers agree with 50 + 950 x c / (c + 6000), cut to a whole number: 6000 gives
    // 50 + 475 = 525, and 60000 gives 50 + 863 = 913. In that form -6000 would make the divisor 0,
    // which is why the values below 0 stand in the list; the largest inputs end at 999 and never
    // reach a certain critical.
    struct Case {
        long long critical;
        int chance;
    };
    const Case cases[] = {
        {0, 50},      {6000, 525},         {60000, 913},
        {-1, 50},     {-6000, 50},         {-5999, 50},  // a debuff below 0 counts as none
        {LLONG_MAX, 999}, {INT_MAX, 999},  // no overflow on the way to 1000
    };
    for (const Case& c : cases) EXPECT_EQ(c.chance, BattleManager::CriticalChance(c.critical)) << c.critical;
}

// RollHitStun is given a plain function, which cannot carry state of its own, so the scripted
// rolls are kept in a global.
std::vector<int> g_rolls;
// Hands out the rolls in order and uses them up; once none is left it returns 0, so a further draw
// does not fail.
int ScriptedRoll() {
    const int v = g_rolls.empty() ? 0 : g_rolls.front();
    if (!g_rolls.empty()) g_rolls.erase(g_rolls.begin());
    return v;
}

TEST(BattleManagerCombatRules, HitStunAgainstStiff) {
    // The field rolled tells whether a random number may be drawn at all: where power and Stiff
    // settle the matter alone, the roll has to stay unused. In the last row a fifth of Stiff is 2,
    // and -2 + 2 = 0 leaves nothing to divide by, so there is no stun even on a roll of 0.
    struct Case {
        const char* why;
        int d;
        int e;
        int roll;
        bool stunned;
        bool rolled;
    };
    // 5 against 10: 5000 / (5 + 2) = 714 per mille.
    const Case cases[] = {
        {"power 0 against Stiff 0", 0, 0, 999, true, false},
        {"power 0 against a positive Stiff", 0, 5, 0, false, false},
        {"power above Stiff", 10, 5, 999, true, false},
        {"a roll under the chance", 5, 10, 713, true, true},
        {"a roll at the chance", 5, 10, 714, false, true},
        {"a roll of 1000 wraps", 5, 10, 1000, true, true},
        {"a power that cancels Stiff's share", -2, 10, 0, false, true},
    };
    for (const Case& c : cases) {
        // One roll is laid out for each case, replacing one left unused by the case before. If the
        // list is empty afterwards, the roll was drawn.
        g_rolls.assign(1, c.roll);
        EXPECT_EQ(c.stunned, BattleManager::RollHitStun(c.d, c.e, &ScriptedRoll)) << c.why;
        EXPECT_EQ(c.rolled, g_rolls.empty()) << c.why;
    }
    g_rolls.clear();
}

// ---- damage ----

TEST_F(BattleManagerCombatTest, DamagePerHit) {
    // Plain damage is attack less defence, 100 - 30 = 70, but not under a floor of 51, one above
    // 100 x 0.5. In the arena the same pair gives 70 x 2 = 140, while with defence 99 the 1 x 2 =
    // 2 is lifted to 51. DamageMul 1500 turns 100 into 150 and is not applied under classify 6,
    // which gives its 77 unchanged.
    struct Case {
        const char* why;
        bool physic;
        long attack;
        long defence;
        int damage;
        int damageMul;
        int classify;
        bool arena;
        int expected;
    };
    // "JJCHitList" 0.5, 1.25, 2.
    const Case cases[] = {
        {"attack over defence", true, 100, 30, 0, 0, 0, false, 70},
        {"the list's floor over a high defence", true, 100, 90, 0, 0, 0, false, 51},
        {"no defence leaves the attack", true, 100, 0, 0, 0, 0, false, 100},
        {"a positive Damage adds", true, 100, 30, 20, 0, 0, false, 90},
        {"a negative Damage adds nothing", true, 100, 30, -50, 0, 0, false, 70},
        {"no attack deals the least", true, 0, 30, 0, 0, 0, false, 1},
        {"magic reads the magic values", false, 200, 50, 0, 0, 0, false, 150},
        {"DamageMul per mille", true, 100, 0, 0, 1500, 0, false, 150},
        {"arena without defence", true, 100, 0, 0, 0, 0, true, 50},
        {"arena: the larger of the two forms", true, 100, 30, 0, 0, 0, true, 140},
        {"arena: the list's floor", true, 100, 99, 0, 0, 0, true, 51},
        {"classify 6 deals its Damage", true, 100, 30, 77, 1500, 6, false, 77},
        {"classify 3 outside a world-boss field counts", true, 100, 30, 500, 0, 3, false, 570},
        {"DamageMul saturates", true, INT_MAX, 0, INT_MAX, INT_MAX, 0, false, INT_MAX},
    };
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The values of the other kind are set to 7 and 3, so a calculation that reads the wrong
        // attack or defence cannot arrive at the expected number.
        SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, c.physic ? c.attack : 7);
        SetStat(*attacker, &Tessarine::BattleData::MagicDamage, c.physic ? 7 : c.attack);
        SetStat(*target, &Tessarine::BattleData::PhysicDefence, c.physic ? c.defence : 3);
        SetStat(*target, &Tessarine::BattleData::MagicDefence, c.physic ? 3 : c.defence);
        REF<SkillAttribute> skill = SkillRecord(501, c.damageMul);
        skill->Physic = c.physic;
        skill->Damage = c.damage;
        skill->Classify = static_cast<Tessarine::SkillClassify>(c.classify);
        // CountDamage is called directly, so no critical roll and no loss of life enter into the
        // result.
        EXPECT_EQ(c.expected, attacker->controller->CountDamage(skill.get(), attacker.get(), target.get(), c.arena));
    }
}

// The same classify that adds its Damage to the attack on an ordinary field gives exactly 500
// here, and the attack of 100 does not count. The field has to be set before the fighters are
// added, since they join whichever field is current.
TEST_F(BattleManagerCombatTest, AWorldBossFieldTakesTheFixedDamageOfClassifyThree) {
    UseField(Tessarine::BFK_WorldBoss);
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, 100);
    REF<SkillAttribute> skill = SkillRecord(501);
    skill->Classify = static_cast<Tessarine::SkillClassify>(3);
    skill->Damage = 500;
    EXPECT_EQ(500, attacker->controller->CountDamage(skill.get(), attacker.get(), target.get(), false));
}

// Without an entry the factors are 0. Plain damage does not need them for 100 - 30 = 70, but every
// arena form becomes 0 and the least damage of 1 is what remains.
TEST_F(BattleManagerCombatTest, AnEmptyHitListReadsAsZerosAndSaysSo) {
    Tessarine::theAtt.jjcHeatRates.clear();
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, 100);
    SetStat(*target, &Tessarine::BattleData::PhysicDefence, 30);
    REF<SkillAttribute> skill = SkillRecord(501, 0);
    // Drops earlier lines, so that the count below belongs to the two calls: one line for each.
    table_test_support::ClearLog();
    EXPECT_EQ(70, attacker->controller->CountDamage(skill.get(), attacker.get(), target.get(), false));
    EXPECT_EQ(1, attacker->controller->CountDamage(skill.get(), attacker.get(), target.get(), true));
    int lines = 0;
    for (const std::string& line : table_test_support::TakeLog())
        if (line.find("JJCHitList") != std::string::npos) ++lines;
    EXPECT_EQ(2, lines);
}

// ---- hits ----

TEST_F(BattleManagerCombatTest, CriticalHitsAddHalfADamageEach) {
    // The mask has one bit for each hit, the first hit in the lowest bit: criticals on the first
    // and third give binary 101, or 5. A critical adds half of 101, cut to 50, so three hits with
    // two criticals come to 303 + 100 = 403. With 40 hits the mask is full after 32, but the
    // criticals after that still add their 50.
    struct Case {
        const char* why;
        unsigned hits;
        std::vector<int> rolls;  // below 50 is a critical at crit 0
        bool useItem;
        uint32_t mask;
        int total;
    };
    const Case cases[] = {
        {"two of three critical", 3, {0, 999, 10}, false, 0x5u, 403},
        {"none critical", 3, {50, 999, 700}, false, 0u, 303},
        {"an item skill rolls nothing", 3, {0, 0, 0}, true, 0u, 303},
        {"hits past 32 set no bit", 40, std::vector<int>(40, 0), false, 0xFFFFFFFFu, 101 * 40 + 50 * 40},
    };
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, 101);
    SetStat(*attacker, &Tessarine::BattleData::Critical, 0);
    unsigned id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new target for each case, because both its list of attacks and its remaining life are
        // checked.
        stl::shared_ptr<QMBattleNpc> target = AddFighter(++id, 0, TPoint<long>(4, 4));
        SetStat(*target, &Tessarine::BattleData::MaxLife, 100000);
        // The unit's life is filled from the new maximum here; otherwise the checks against 100000
        // would not start from a full life.
        target->resetAtt();
        REF<SkillAttribute> skill = SkillRecord(501);
        // A filled UseItem makes it an item skill. The rolls of 0 in that case would all be
        // criticals if they were looked at.
        if (c.useItem) skill->UseItem.Data1 = 1;
        {
            // The scripted numbers are in force within this block only, so nothing that follows
            // draws from them.
            KDX::ScopedRandomScript script(c.rolls);
            EXPECT_TRUE(attacker->controller->AttackTarget(skill.get(), &skill->Segments[0], target.get(), c.hits, 0));
        }
        ASSERT_EQ(1u, Noting(*target).taken.size());
        const SkillDamageAttribute& d = Noting(*target).taken[0];
        EXPECT_EQ(101, d.damage);
        EXPECT_EQ(c.mask, d.criticalMask);
        EXPECT_EQ(c.total, d.total);
        EXPECT_EQ(c.hits, d.hits);
        EXPECT_EQ(100000u - static_cast<unsigned>(c.total), target->life);
    }
}

TEST_F(BattleManagerCombatTest, TheCriticalChanceFollowsTheBuffedCritical) {
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, 100);
    // By CriticalChance a value of 6000 is 525 per mille, so this test ties the rolls in
    // AttackTarget to that rule, with one roll on either side of the edge.
    SetStat(*attacker, &Tessarine::BattleData::Critical, 6000);
    REF<SkillAttribute> skill = SkillRecord(501);
    {
        // 524 is under 525 per mille, 525 is not.
        KDX::ScopedRandomScript script({524, 525});
        EXPECT_TRUE(attacker->controller->AttackTarget(skill.get(), &skill->Segments[0], target.get(), 2, 0));
    }
    ASSERT_EQ(1u, Noting(*target).taken.size());
    EXPECT_EQ(0x1u, Noting(*target).taken[0].criticalMask);
}

TEST_F(BattleManagerCombatTest, HugeHitCountsSaturate) {
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    // A million for each of 4000000000 hits is far beyond what an int can hold, and the hit count
    // alone is already too large for one. The total has to stop at INT_MAX; a wrapped value could
    // turn out small or negative.
    SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, 1000000);
    REF<SkillAttribute> skill = SkillRecord(501);
    {
        // 999 is a critical at no chance, since CriticalChance ends at 999 and a roll has to be
        // below it.
        KDX::ScopedRandomScript script(std::vector<int>(64, 999));
        EXPECT_TRUE(
            attacker->controller->AttackTarget(skill.get(), &skill->Segments[0], target.get(), 4000000000u, 0));
    }
    ASSERT_EQ(1u, Noting(*target).taken.size());
    EXPECT_EQ(INT_MAX, Noting(*target).taken[0].total);
    // Even the largest total leaves the target at 1, as damage worked out locally does not kill.
    EXPECT_EQ(1u, target->life);
}

// AttackTarget still answers true although BeAttack is never called. The heal goes to the attacker
// and runs once for the whole attack, not for each of the three hits: 500 + 100 = 600.
TEST_F(BattleManagerCombatTest, DamageMulZeroDealsNothingButTheOnHitEffectorRuns) {
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    SetStat(*attacker, &Tessarine::BattleData::PhysicDamage, 100);
    attacker->life = 500;
    REF<SkillAttribute> skill = SkillRecord(501, 0);
    // Creating an effector by class ID depends on RegisterEffectors having run in SetUp.
    skill->Effector = Tessarine::SkillEffector::CreateEffector(Tessarine::SkillEffector_Recover::CLASS_ID);
    Tessarine::SkillEffector_Recover* heal = dynamic_cast<Tessarine::SkillEffector_Recover*>(skill->Effector.get());
    ASSERT_NE(nullptr, heal);
    heal->Target = Tessarine::BBT_OnHit;
    heal->Value = TPoint<long>(100, 0);

    EXPECT_TRUE(attacker->controller->AttackTarget(skill.get(), &skill->Segments[0], target.get(), 3, 0));
    EXPECT_TRUE(Noting(*target).taken.empty());
    EXPECT_EQ(1000u, target->life);
    EXPECT_EQ(600u, attacker->life);
}

// Damage is taken by the target's controller, so without one there is nobody to hand it to.
// AttackTarget answers false and leaves the life alone, and a null target gets the same answer.
TEST_F(BattleManagerCombatTest, ATargetWithoutAControllerIsNotAttacked) {
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    target->controller = stl::shared_ptr<BattleManager>();
    REF<SkillAttribute> skill = SkillRecord(501);
    EXPECT_FALSE(attacker->controller->AttackTarget(skill.get(), &skill->Segments[0], target.get(), 1, 0));
    EXPECT_FALSE(attacker->controller->AttackTarget(skill.get(), &skill->Segments[0], nullptr, 1, 0));
    EXPECT_EQ(1000u, target->life);
}

// Life is cut to 1 and not to 0: 500 on 120 leaves 1, while 50 on 120 leaves 70. A unit already at
// 1 stays there, and a total of 0 is still a valid attack that answers true.
TEST_F(BattleManagerCombatTest, LocalDamageLeavesAtLeastOneLife) {
    struct Case {
        int total;
        unsigned life;
        unsigned after;
    };
    const Case cases[] = {{500, 120, 1}, {50, 120, 70}, {0, 120, 120}, {500, 1, 1}, {INT_MAX, 1000, 1}};
    stl::shared_ptr<QMBattleNpc> attacker = AddFighter(1, 1, TPoint<long>(3, 4));
    stl::shared_ptr<QMBattleNpc> target = AddFighter(2, 0, TPoint<long>(4, 4));
    REF<SkillAttribute> skill = SkillRecord(501);
    for (const Case& c : cases) {
        target->life = c.life;
        EXPECT_TRUE(target->controller->BeAttack(skill.get(), &skill->Segments[0],
                                                 SkillDamageAttribute(c.total, 0, c.total, 1), attacker.get(), 0));
        EXPECT_EQ(c.after, target->life) << c.total << " on " << c.life;
    }
    // An attack has to name its attacker; with null it is refused.
    EXPECT_FALSE(target->controller->BeAttack(skill.get(), &skill->Segments[0], SkillDamageAttribute(5, 0, 5, 1),
                                              nullptr, 0));
}

TEST_F(BattleManagerCombatTest, HitStunStopsTheTarget) {
    // Power 5 against Stiff 10 gives a chance of 714 per mille, so the roll of 0 stuns and 999
    // does not. The last two rows overrule the power: 2000000 is above 999999 and 10 is above 0,
    // yet neither target is stunned.
    struct Case {
        const char* why;
        int power;      // the skill's "Stiff"
        long stiff;     // the target's own "Stiff"
        bool stunProof;
        int roll;
        bool stunned;
    };
    const Case cases[] = {
        {"power 0 against Stiff 0", 0, 0, false, 999, true},
        {"power 0 against Stiff 5", 0, 5, false, 0, false},
        {"a lucky roll", 5, 10, false, 0, true},
        {"an unlucky roll", 5, 10, false, 999, false},
        {"Stiff above 999998", 2000000, 999999, false, 0, false},
        {"the no-hit-stun flag", 10, 0, true, 0, false},
    };
    unsigned id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleNpc> attacker = AddFighter(++id, 1, TPoint<long>(3, 4));
        stl::shared_ptr<QMBattleNpc> target = AddFighter(++id, 0, TPoint<long>(4, 4));
        SetStat(*target, &Tessarine::BattleData::Stiff, c.stiff);
        target->stunProof = c.stunProof;
        // A cast of the target's own is under way.
        REF<SkillAttribute> own = SkillRecord(600);
        // The cast time has to be long enough that the skill is still casting when the hit
        // arrives, since the test is about cutting it short.
        own->Cast = 1000;
        stl::shared_ptr<QMSkillUnit> casting = QMSkillUnit::make(own.get(), target);
        ASSERT_EQ(0, target->controller->CastSkill(casting));
        ASSERT_TRUE(casting->IsCasting());
        // The phase is set by hand, so that a stun has something to reset and its absence
        // something to leave alone.
        target->controller->SetAIPhase(Tessarine::BAP_Casting);

        REF<SkillAttribute> skill = SkillRecord(501);
        skill->Stiff = c.power;
        skill->Segments[0].ST = 400;
        {
            KDX::ScopedRandomScript script({c.roll});
            EXPECT_TRUE(target->controller->BeAttack(skill.get(), &skill->Segments[0],
                                                     SkillDamageAttribute(10, 0, 10, 1), attacker.get(), 0));
        }
        // A stun is one change in several places: the two states, the lock on the unit, the cast
        // that is dropped, and action state and AI phase both back to idle. If one were left out,
        // the unit would stay half in its old cast.
        EXPECT_EQ(c.stunned, target->controller->HasBattleState(Tessarine::BBS_HitStunned));
        EXPECT_EQ(c.stunned, target->controller->HasBattleState(Tessarine::BBS_ActionLock));
        EXPECT_EQ(c.stunned, target->actionLocked);
        EXPECT_EQ(c.stunned, casting->IsNotUse());
        EXPECT_EQ(c.stunned ? Tessarine::BAS_Idle : Tessarine::BAS_Casting, target->controller->GetActionState());
        EXPECT_EQ(c.stunned ? Tessarine::BAP_Idle : Tessarine::BAP_Casting, target->controller->GetAIPhase());
        // The damage of 10 lands whether or not the target is stunned.
        EXPECT_EQ(990u, target->life);
    }
}

// ---- attacks and their report ----

TEST_F(BattleManagerCombatTest, TheTwentyFirstUnitInRangeIsNeitherHitNorReported) {
    stl::shared_ptr<QMHeroUnit> hero = AddFightingHero();
    // All 21 stand on the same cell within the box, so the limit of 20 is the one thing that can
    // spare a unit.
    for (unsigned id = 1; id <= 21; ++id) AddFighter(id, 0, TPoint<long>(5, 4));
    REF<SkillAttribute> record = SkillRecord(501);
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), hero);
    ASSERT_TRUE(skill);
    // Empties the frames sent while the battle was set up; what is taken after the attack then
    // belongs to the attack alone.
    TakeFrames();

    hero->controller->SkillAttack(skill);

    Tessarine::NetPacket_SkillAttack expected(276);
    // A source of 0 marks the report of the segment itself; a sprite reports its hits with 1.
    expected.source = 0;
    expected.battleInstanceId = battle_field_test_support::kInstanceId;
    expected.casterBattleId = 1001;
    expected.originX = 3;
    expected.originY = 4;
    expected.skillId = 501;
    expected.casterX = 3;
    expected.casterY = 4;
    expected.cd = 1500;
    int untouched = 0;
    // Expected targets are gathered in the order of the field's own map, because the frame is
    // compared byte by byte and the attack has to list the units in that same order. The one left
    // over is therefore the last in the map.
    for (const auto& entry : field->getBattleRoleMap(0)) {
        const QMBattleUnit& unit = *entry.second;
        // targetCount is both the number of targets so far and the next free place, so it has to
        // be tested before it is used as an index.
        if (expected.targetCount < 20) {
            Tessarine::NetPacket_SkillAttack::TargetInfo& t = expected.targets[expected.targetCount++];
            t.battleId = unit.battleId;
            t.x = 5;
            t.y = 4;
            EXPECT_EQ(1u, Noting(unit).taken.size()) << unit.battleId;
            // The hero of profession 1 facing right.
            if (!Noting(unit).codes.empty()) {
                EXPECT_EQ(2, Noting(unit).codes[0]);
            }
        } else {
            ++untouched;
            EXPECT_TRUE(Noting(unit).taken.empty());
            EXPECT_EQ(1000u, unit.life);
        }
    }
    EXPECT_EQ(1, untouched);
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::PacketFrame(expected)}, TakeFrames());
}

// Three units are left out altogether: one not visible, one in the dead state though it still has
// life, and one at cell 500, outside a box of 100. The fourth has SuperMan set and stands in
// range, so the report names it while its controller is never called.
TEST_F(BattleManagerCombatTest, UnitsThatCannotBeHitAreSkippedAndTheInvincibleOnlyReported) {
    stl::shared_ptr<QMHeroUnit> hero = AddFightingHero();
    stl::shared_ptr<QMBattleNpc> hidden = AddFighter(1, 0, TPoint<long>(5, 4));
    hidden->setVisible(false);
    stl::shared_ptr<QMBattleNpc> ghost = AddFighter(2, 0, TPoint<long>(5, 4));
    ghost->controller->AddBattleState(Tessarine::BBS_Dead, 1000, nullptr, 0);
    stl::shared_ptr<QMBattleNpc> far = AddFighter(3, 0, TPoint<long>(500, 4));
    stl::shared_ptr<QMBattleNpc> armoured = AddFighter(4, 0, TPoint<long>(5, 4));
    armoured->controller->GetBuffLayer().SuperMan = true;
    REF<SkillAttribute> record = SkillRecord(501);
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), hero);
    TakeFrames();

    hero->controller->SkillAttack(skill);

    // None of the four has taken an attack, the reported one included.
    for (const stl::shared_ptr<QMBattleNpc>& unit : {hidden, ghost, far, armoured})
        EXPECT_TRUE(Noting(*unit).taken.empty()) << unit->battleId;
    const std::vector<std::vector<unsigned char>> frames = TakeFrames();
    ASSERT_EQ(1u, frames.size());
    Tessarine::NetPacket_SkillAttack expected(276);
    expected.battleInstanceId = battle_field_test_support::kInstanceId;
    expected.casterBattleId = 1001;
    expected.originX = expected.casterX = 3;
    expected.originY = expected.casterY = 4;
    expected.skillId = 501;
    expected.cd = 1500;
    // Battle ID 4 is the unit with SuperMan, and it is the single target in the frame.
    expected.targetCount = 1;
    expected.targets[0].battleId = 4;
    expected.targets[0].x = 5;
    expected.targets[0].y = 4;
    EXPECT_EQ(test_support::PacketFrame(expected), frames[0]);
}

TEST_F(BattleManagerCombatTest, InADuelOnlyTheHerosOwnAttacksAreReported) {
    // Four pairs of field kind and attacker. The duel with the rival attacking is the one that
    // sends nothing; the same unit on a stage is reported.
    struct Case {
        const char* why;
        int kind;
        bool byHero;
        bool reported;
    };
    const Case cases[] = {
        {"stage, the hero", Tessarine::BFK_Stage, true, true},
        {"stage, a monster", Tessarine::BFK_Stage, false, true},
        {"duel, the hero", Tessarine::BFK_Duel, true, true},
        {"duel, the rival", Tessarine::BFK_Duel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new field for each case, so the units of earlier cases are not in range.
        UseField(c.kind);
        stl::shared_ptr<QMHeroUnit> hero = AddFightingHero();
        stl::shared_ptr<QMBattleNpc> rival = AddFighter(7, 0, TPoint<long>(5, 4));
        REF<SkillAttribute> record = SkillRecord(501);
        // Hero and rival have different pointer types, so both are converted to the common base
        // type before the choice.
        stl::shared_ptr<QMBattleUnit> attacker = c.byHero ? stl::shared_ptr<QMBattleUnit>(hero)
                                                          : stl::shared_ptr<QMBattleUnit>(rival);
        stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), attacker);
        // Leaves a known life to count from: the rival's hit takes the least damage, 500 - 1 =
        // 499.
        hero->life = 500;
        TakeFrames();
        attacker->controller->SkillAttack(skill);
        EXPECT_EQ(c.reported ? 1u : 0u, TakeFrames().size());
        // The hit itself happens either way.
        if (c.byHero)
            EXPECT_EQ(1u, Noting(*rival).taken.size());
        else
            EXPECT_EQ(499u, hero->life);
    }
}

// With neither segments nor an effector there is nothing to carry out, but SkillAttack must still
// leave the skill in the attacking phase, and it must not send a report with no content.
TEST_F(BattleManagerCombatTest, ASegmentlessSkillWithoutEffectorEndsItsUse) {
    stl::shared_ptr<QMBattleNpc> npc = AddFighter(1, 0, TPoint<long>(5, 4));
    REF<SkillAttribute> record = SkillRecord(501);
    record->Segments.clear();
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), npc);
    ASSERT_EQ(0, skill->CastSkill(field));
    // The cast before this may have sent its own report, which is not what the last check is
    // about.
    TakeFrames();
    npc->controller->SkillAttack(skill);
    EXPECT_EQ(QMSkillUnit::kPhaseAttacking, skill->get_Phase());
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(BattleManagerCombatTest, ASpriteHitsEachEnemyOnceAndReportsItsHits) {
    struct Case {
        const char* why;
        Tessarine::SkillSpriteAfterHitClassify hit;
        bool endsOnHit;
    };
    const Case cases[] = {
        {"flies on after a hit", Tessarine::SSAHC_None, false},
        {"ends on its hit", Tessarine::SSAHC_EndOnHit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UseField(Tessarine::BFK_Stage);
        stl::shared_ptr<QMHeroUnit> hero = AddFightingHero();
        stl::shared_ptr<QMBattleNpc> near = AddFighter(1, 0, TPoint<long>(5, 4));
        stl::shared_ptr<QMBattleNpc> other = AddFighter(2, 0, TPoint<long>(6, 4));
        REF<SkillAttribute> record = SkillRecord(501);
        SkillSegmentAttribute& segment = record->Segments[0];
        segment.STrail = Tessarine::SSTC_WithAttacker;  // stays on its caster
        segment.SHit = c.hit;
        // The eight updates below make 0.4 seconds: several times the interval of 100 and less
        // than the lifetime of 1000. A sprite that is dead by then was ended by its hit and not by
        // age, and a second hit on the same enemy would have had time to happen.
        segment.SMSec = 1000;
        segment.SInterval = 100;
        stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), hero);
        TakeFrames();

        // The segment only launches the sprite: its own report names nobody.
        hero->controller->SkillAttack(skill);
        ASSERT_EQ(1u, hero->controller->GetSprites().size());
        // The test holds its own pointer, so it can still ask the sprite after the controller has
        // let it go.
        const stl::shared_ptr<Tessarine::QMSkillSpriteUnit> sprite = hero->controller->GetSprites()[0];
        Tessarine::NetPacket_SkillAttack launch(276);
        launch.battleInstanceId = battle_field_test_support::kInstanceId;
        launch.casterBattleId = 1001;
        launch.originX = launch.casterX = 3;
        launch.originY = launch.casterY = 4;
        launch.skillId = 501;
        launch.cd = 1500;
        EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::PacketFrame(launch)}, TakeFrames());
        EXPECT_TRUE(Noting(*near).taken.empty());

        // Both enemies are hit once even by the sprite that ends on its hit, so the end comes
        // after everyone in range has been dealt with and not after the first of them.
        for (int i = 0; i < 8; ++i) hero->controller->update_Sprite(0.05f);
        EXPECT_EQ(1u, Noting(*near).taken.size());
        EXPECT_EQ(1u, Noting(*other).taken.size());
        EXPECT_EQ(c.endsOnHit, sprite->IsDead());
        // Starts from the launch report, since caster, skill and CD are the same. What differs is
        // the source of 1, an origin at the sprite's cell and the targets; both hits share one
        // frame.
        Tessarine::NetPacket_SkillAttack hits(launch);
        hits.source = 1;
        hits.originX = static_cast<unsigned>(sprite->GetCellX());
        hits.originY = static_cast<unsigned>(sprite->GetCellY());
        for (const auto& entry : field->getBattleRoleMap(0)) {
            Tessarine::NetPacket_SkillAttack::TargetInfo& t = hits.targets[hits.targetCount++];
            t.battleId = entry.second->battleId;
            t.x = static_cast<unsigned>(entry.second->cell.x);
            t.y = static_cast<unsigned>(entry.second->cell.y);
        }
        EXPECT_EQ(std::vector<std::vector<unsigned char>>{test_support::PacketFrame(hits)}, TakeFrames());
    }
}

// ---- casting ----

TEST_F(BattleManagerCombatTest, CastFailuresAndTheirToasts) {
    // Code 10 comes with a toast for the player, while 2 for a locked owner and 3 for a skill
    // still cooling down come without one. The dead owner has no life left; the one in state 128
    // has its life but carries the dead state, and both are answered alike.
    struct Case {
        const char* why;
        bool withSkill;
        bool dead;
        bool ghost;
        bool locked;
        bool cooling;
        int code;
        const char* toast;
    };
    const Case cases[] = {
        {"no skill", false, false, false, false, false, 10, "未找到技能"},
        {"a dead owner", true, true, false, false, false, 10, "当前无法释放技能"},
        {"state 128", true, false, true, false, false, 10, "当前无法释放技能"},
        {"cannot act", true, false, false, true, false, 2, ""},
        {"cooling down", true, false, false, false, true, 3, ""},
    };
    unsigned id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleNpc> npc = AddFighter(++id, 0, TPoint<long>(5, 4));
        REF<SkillAttribute> record = SkillRecord(501);
        stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), npc);
        if (c.cooling) {
            // The skill is cast and used directly, past the controller, so its cooldown is running
            // while the controller's current skill and active list are still empty for the checks
            // below.
            ASSERT_EQ(0, skill->CastSkill(field));
            skill->Attack();
        }
        if (c.dead) npc->life = 0;
        if (c.ghost) npc->controller->AddBattleState(Tessarine::BBS_Dead, 1000, nullptr, 0);
        if (c.locked) npc->actionLocked = true;
        // Clears the frames and the toast of the preparation; otherwise the earlier cast would be
        // taken for a report of the refused one.
        TakeFrames();
        test_support::TakeToast();
        EXPECT_EQ(c.code, npc->controller->CastSkill(c.withSkill ? skill : stl::shared_ptr<QMSkillUnit>()));
        EXPECT_EQ(std::string(c.toast), test_support::TakeToast());
        // A refused cast has to leave no trace: no frame, no current skill and nothing among the
        // active ones.
        EXPECT_TRUE(TakeFrames().empty());
        EXPECT_FALSE(npc->controller->GetCurrentSkill());
        EXPECT_TRUE(npc->controller->GetActiveSkills().empty());
    }
}

TEST_F(BattleManagerCombatTest, ACastLocksTheOwnerForItsDuration) {
    // Duration decides first: at 0 there is neither lock nor armour, although B and classify 6 are
    // both set in that row. With a duration the owner is always locked, and B, classify 3 or
    // classify 6 adds the armour. The event for classify 6 does not depend on the duration.
    struct Case {
        const char* why;
        unsigned duration;
        bool b;
        int classify;
        bool locked;
        bool armoured;
        int classSixEvents;
    };
    const Case cases[] = {
        {"no duration", 0, true, 6, false, false, 1},
        {"a duration", 800, false, 0, true, false, 0},
        {"B set", 800, true, 0, true, true, 0},
        {"classify 3", 800, false, 3, true, true, 0},
        {"classify 6", 800, false, 6, true, true, 1},
    };
    unsigned id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleNpc> npc = AddFighter(++id, 0, TPoint<long>(5, 4));
        REF<SkillAttribute> record = SkillRecord(501);
        record->Duration = c.duration;
        record->B = c.b;
        record->Classify = static_cast<Tessarine::SkillClassify>(c.classify);
        stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), npc);
        // OnServerCastSkill looks the skill up by its ID among the owner's skills, so it has to be
        // listed there.
        npc->skills.push_back(skill);
        struct Listener {
            int classSix;
            void On(Tessarine::BattleEvent code, int value) {
                // The event carries the skill's ID as its value, so a cast of another skill would
                // not be counted.
                if (code == Tessarine::BattleEvent_ClassSixCast && value == 501) ++classSix;
            }
        } listener{0};
        npc->controller->event +=
            KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(&listener, &Listener::On);
        TakeFrames();
        ASSERT_EQ(0, npc->controller->CastSkill(skill));
        EXPECT_EQ(skill, npc->controller->GetCurrentSkill());
        EXPECT_EQ(Tessarine::BAS_Casting, npc->controller->GetActionState());
        ASSERT_EQ(1u, npc->controller->GetActiveSkills().size());
        EXPECT_EQ(c.locked, npc->controller->HasBattleState(Tessarine::BBS_ActionLock));
        EXPECT_EQ(c.armoured, npc->controller->HasBattleState(Tessarine::BBS_NoHitStun));
        EXPECT_EQ(c.classSixEvents, listener.classSix);
        EXPECT_EQ(1u, TakeFrames().size());  // the skill's own cast report
        // The server's order of the same cast adds it only once.
        npc->controller->OnServerCastSkill(501);
        EXPECT_EQ(1u, npc->controller->GetActiveSkills().size());
        // The listener ends with this round of the loop while the unit stays on the field, so its
        // address must be taken out of the event first.
        npc->controller->event -=
            KDX::MultDelegate<void(Tessarine::BattleEvent, int)>::DelegateType(&listener, &Listener::On);
    }
}

// An ID the owner does not have, 999, is ignored. With 501 the cast runs as if started here, with
// current skill, action state and active list all set, and the empty frames show that the order is
// not sent back to the server.
TEST_F(BattleManagerCombatTest, ACastOfTheServerRunsTheOwnersSkill) {
    stl::shared_ptr<QMBattleNpc> npc = AddFighter(1, 0, TPoint<long>(5, 4));
    REF<SkillAttribute> record = SkillRecord(501);
    stl::shared_ptr<QMSkillUnit> skill = QMSkillUnit::make(record.get(), npc);
    npc->skills.push_back(skill);
    TakeFrames();
    npc->controller->OnServerCastSkill(999);
    EXPECT_FALSE(npc->controller->GetCurrentSkill());
    npc->controller->OnServerCastSkill(501);
    EXPECT_EQ(skill, npc->controller->GetCurrentSkill());
    EXPECT_EQ(Tessarine::BAS_Casting, npc->controller->GetActionState());
    EXPECT_EQ(1u, npc->controller->GetActiveSkills().size());
    EXPECT_TRUE(TakeFrames().empty());  // nothing is reported for the server's own order
}

TEST_F(BattleManagerCombatTest, AComboRestartsAfterItsWindow) {
    // The first skill names the second by Guid as its follow-up and gives 500 milliseconds for it.
    // The second names none, which is what ends the chain.
    const std::string table =
        "<Table IID=\"14266672149283339446\" NextID=\"3\" ReuseID=\"1\" Version=\"1\">"
        "<item ID=\"1\" Guid=\"5C000001-0000-0000-0000-000000000001\" Name=\"first\" Cast=\"100\" "
        "TriggerSkill=\"5C000002-0000-0000-0000-000000000002\" TriggerMSec=\"500\"><seg D=\"100\"/></item>"
        "<item ID=\"2\" Guid=\"5C000002-0000-0000-0000-000000000002\" Name=\"second\" Cast=\"100\">"
        "<seg D=\"100\"/></item>"
        "</Table>";
    table_test_support::StoreTableSwap<SkillAttribute> skills(Tessarine::theAtt.m_SkillAttribute, table);
    const SkillAttribute* first = Tessarine::theAtt.m_SkillAttribute.FindAttribute(1);
    const SkillAttribute* second = Tessarine::theAtt.m_SkillAttribute.FindAttribute(2);
    ASSERT_TRUE(first && second);
    stl::shared_ptr<QMBattleNpc> npc = AddFighter(1, 0, TPoint<long>(5, 4));
    stl::shared_ptr<QMSkillUnit> a = QMSkillUnit::make(first, npc);
    stl::shared_ptr<QMSkillUnit> b = QMSkillUnit::make(second, npc);
    npc->skills.assign({a, b});
    BattleManager& controller = *npc->controller;

    // The AI hands over a record and not a unit; the controller finds the owner's skill made from
    // it and starts the combo with that one.
    ASSERT_EQ(0, controller.CastSkillByAI(first));
    EXPECT_EQ(Tessarine::BAP_Casting, controller.GetAIPhase());
    EXPECT_EQ(a, controller.GetCurrentSkill());
    EXPECT_EQ(a, controller.GetComboSkill());
    EXPECT_EQ(second, controller.GetComboNext(a));

    // Within the window the chain goes on to the follow-up.
    a->update(0.2f);
    ASSERT_EQ(0, controller._CastSkillWithContinuous(a));
    EXPECT_EQ(b, controller.GetCurrentSkill());
    // The second skill has no follow-up of its own, so the chain has no next step and the same
    // call below begins it anew.
    EXPECT_EQ(nullptr, controller.GetComboNext(a));
    // The chain is over: the next press starts it again.
    ASSERT_EQ(0, controller._CastSkillWithContinuous(a));
    EXPECT_EQ(a, controller.GetCurrentSkill());
    EXPECT_EQ(second, controller.GetComboNext(a));

    // The window closes: the first skill again, not the follow-up.
    a->update(0.6f);
    ASSERT_FALSE(a->IsContinueValid());
    // The follow-up is put back to unused, so the later IsNotUse check proves that it was not cast
    // this time.
    b->Reset(true);
    ASSERT_EQ(0, controller._CastSkillWithContinuous(a));
    EXPECT_EQ(a, controller.GetCurrentSkill());
    EXPECT_TRUE(b->IsNotUse());
    EXPECT_EQ(second, controller.GetComboNext(a));

    // A stop by hand forgets the chain. An empty skill then gives 10, the same code that CastSkill
    // returns for a missing skill.
    controller.CastSkillManualStop();
    EXPECT_FALSE(controller.GetComboSkill());
    EXPECT_EQ(10, controller._CastSkillWithContinuous(stl::shared_ptr<QMSkillUnit>()));
}

// ---- death ----

TEST_F(BattleManagerCombatTest, DeathPlaysAndFinishesTheUnit) {
    // What differs is whether there is a figure to play the death on. With one the unit is
    // finished only after some frames; without one, or when it was already dead, it is finished as
    // soon as OnDead returns.
    struct Case {
        const char* why;
        bool figure;
        bool linked;  // the figure knows its unit
        bool alreadyDead;
    };
    const Case cases[] = {
        {"with a figure", true, true, false},
        {"with a figure found through the field", true, false, false},
        {"without a figure", false, false, false},
        {"already dead", false, false, true},
    };
    unsigned id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        stl::shared_ptr<QMBattleNpc> npc = AddFighter(++id, 0, TPoint<long>(5, 4));
        REF<Tessarine::RoleAttribute> record = npc->attribute;
        record->Sound = "snd/die.mp3";
        if (c.figure) {
            GiveFigure(*npc, cocos2d::CCPoint(200.0f, 100.0f));
            // In the unlinked case this call is left out, and the controller has to learn of the
            // end of the death by way of the field.
            if (c.linked) npc->GetActionShape()->SetUnit(stl::weak_ptr<Tessarine::QMUnit>(npc));
            // The figure has no sprite until its textures have arrived, and without one there
            // would be no death to play.
            ASSERT_TRUE(DeliverTextures());
            ASSERT_NE(nullptr, npc->GetActionShape()->GetSprite());
        }
        if (c.alreadyDead) npc->life = 0;
        // Drops the sounds of setup and earlier cases, so the count shows the death sound alone; a
        // unit already dead makes none.
        app->sounds.clear();

        npc->controller->OnDead();
        EXPECT_EQ(0u, npc->life);
        EXPECT_EQ(c.alreadyDead ? 0u : 1u, app->sounds.size());
        if (c.figure) {
            EXPECT_FALSE(npc->controller->IsFinished());
            // At most 20 frames of 0.1, so a death that never finishes ends in a failed check and
            // not in an endless loop.
            for (int i = 0; i < 20 && !npc->controller->IsFinished(); ++i) frame(0.1f);
        }
        EXPECT_TRUE(npc->controller->IsFinished());
        // Once finished, the unit's own battle update answers false.
        EXPECT_FALSE(npc->updateBattle(0.04f));
    }
}

}  // namespace battlemanagercombat_test

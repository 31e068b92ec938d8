// The hero's effective battle data and its seven combat values against
// hand-computed vectors (single-precision steps included), the level rows of
// the profession, the subjects' shares, and the hero's own skill checks.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "battle/BattleData.h"
#include "battle/SkillAttribute.h"
#include "tables/AttributeContent.h"
#include "unit/HeroTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace qmherounitcombat_test {

using hero_test_support::HeroFixture;
using hero_test_support::HeroProbeSubject;
using Tessarine::BattleData;
using Tessarine::QMHeroUnit;

// An unresolved pair: x is the amount and y a bonus in thousandths. FlushBD turns it into x *
// (1000 + y) / 1000 with the fraction dropped, so (12, 100) becomes 13.
TPoint<long> P(long x, long y) {
    return TPoint<long>(x, y);
}

// A resolved pair: the final value in both numbers.
TPoint<long> R(long v) {
    // FlushBD writes the result to both x and y, so an expected value built with P(v, 0) would not
    // compare equal to a resolved one.
    return TPoint<long>(v, v);
}

// Gives the failure messages readable pairs, since comparing two BattleData values as a whole
// doesn't say which pair differs.
std::string Show(const BattleData& d) {
    std::string out;
    // The pair numbers start at 1 and BDC_Count is itself a valid one, hence the <=. Each number
    // in that range must have a pair, as p is dereferenced unchecked.
    for (int c = 1; c <= Tessarine::BDC_Count; ++c) {
        const TPoint<long>* p = d.Pair(c);
        out += std::string(BattleData::XmlName(c)) + "=" + std::to_string(p->x) + "," + std::to_string(p->y) + " ";
    }
    return out;
}

// The fixture's hero with a profession record of the test's own (so B0 is
// known), level rows of the test's own, and the store's rows put back after.
class CombatFixture : public HeroFixture {
protected:
    void SetUp() override {
        HeroFixture::SetUp();
        // theAtt is global, so the rows are copied before they are cleared. With the map empty, a
        // test that sets no rows gets nothing from its level.
        savedRows = Tessarine::theAtt.attFromLevelByProfession;
        Tessarine::theAtt.attFromLevelByProfession.clear();
        base.CreateInstance(Tessarine::_Ctor());
        hero = PreparedHero();
        // The test keeps its own reference in base, so it can change the record between flushes
        // and check that FlushBD leaves it alone.
        hero->heroAttribute = base.get();
    }
    void TearDown() override {
        // The hero goes first, while the record it points to and the tables it reads are still in
        // place. The base fixture is taken down last, in the reverse order of SetUp.
        hero.reset();
        Tessarine::theAtt.attFromLevelByProfession = savedRows;
        HeroFixture::TearDown();
    }

    // Changes the level only. Nothing is recomputed until the test calls FlushBD or FlushSubject.
    void SetLevel(int level) { hero->attribute->Level = level; }

    // The rows of the hero's profession, for levels 1, 2, ... in turn as in
    // db/csv/level.csv; each gives (strength, intelligence, dexterity).
    void SetRows(const std::vector<Tessarine::AttFromLevel>& rows) {
        // Replaces the whole list stored under the hero's profession, so call it after SetUp has
        // made the hero.
        Tessarine::theAtt.attFromLevelByProfession[static_cast<uint32_t>(hero->profession)] = FromLevelOne(rows);
    }
    // Takes the rows by value and numbers the copy by position: index 0 becomes level 1. Callers
    // can therefore reuse one vector for several cases.
    static std::vector<Tessarine::AttFromLevel> FromLevelOne(std::vector<Tessarine::AttFromLevel> rows) {
        for (size_t i = 0; i < rows.size(); ++i) rows[i].level = static_cast<int>(i) + 1;
        return rows;
    }

    static Tessarine::AttFromLevel Row(int strength, int intelligence, int dexterity) {
        Tessarine::AttFromLevel row;
        row.value1 = strength;
        row.value2 = intelligence;
        row.value3 = dexterity;
        return row;
    }

    // The hero stores its values unsigned, although equipment can count negatively. Casting back
    // to int32_t makes a stored -2575 compare as -2575 and not as a huge positive number.
    std::vector<int32_t> CombatValues() const {
        std::vector<int32_t> out;
        for (uint32_t v : hero->combatValues) out.push_back(static_cast<int32_t>(v));
        return out;
    }

    // Adds a subject of that name whose battle data is data.
    stl::shared_ptr<HeroProbeSubject> AddSubject(const char* name, const BattleData& data) {
        // The returned pointer shares the subject with the hero, so a test can change battleData
        // later and flush again. Adding alone is not relied on to update the combat values: the
        // tests flush afterwards.
        stl::shared_ptr<HeroProbeSubject> subject = stl::shared_ptr<HeroProbeSubject>::make(name);
        subject->battleData = data;
        EXPECT_TRUE(hero->AddSubject(subject)) << name;
        return subject;
    }

    Tessarine::AttFromLevelMap savedRows;
    REF<Tessarine::HeroAttribute> base;
    stl::shared_ptr<QMHeroUnit> hero;
};

// ---- the two formulas ----

TEST(QMHeroCombatFormula, BattleDataCombatValue) {
    // Life counts 0.115 per point, and the sum is truncated once it is complete: 999 gives
    // 114.885, hence 114. A bonus counts by a whole factor, 85 for life and both damages, 55 for
    // both defences and critical.
    struct Case {
        const char* what;
        BattleData data;
        int32_t expected;
    } cases[] = {
        {"all zero", BattleData(), 0},
        {"life 1000", [] { BattleData d; d.MaxLife = P(1000, 0); return d; }(), 115},
        {"life 999 truncates", [] { BattleData d; d.MaxLife = P(999, 0); return d; }(), 114},
        {"life -10 truncates toward zero", [] { BattleData d; d.MaxLife = P(-10, 0); return d; }(), -1},
        {"every counted term",
         [] {
             // Each amount and bonus differs enough for a missing or swapped term to change the
             // sum. The 9s and the 999s sit in numbers that must not count, so they would show up
             // if they did.
             BattleData d;
             d.MaxLife = P(2000, 3);
             d.MaxMana = P(100, 9);
             d.OriginAnger = P(2, 9);
             d.PhysicDamage = P(300, 4);
             d.PhysicDefence = P(200, 5);
             d.MagicDamage = P(150, 6);
             d.MagicDefence = P(120, 7);
             d.Critical = P(40, 2);
             d.Injury = P(999, 999);
             d.MoveSpeed = P(5, 9);
             d.Stiff = P(3, 9);
             return d;
         }(),
         // 230 + 255 + 300 + 340 + 200 + 275 + 150 + 510 + 120 + 385 + 40 + 110 + 100 + 24 + 400 + 60
         3499},
        {"injury, the primaries and the last bonuses do not count",
         [] {
             // Only numbers the formula ignores are set here: injury, the three primaries, and the
             // bonuses of mana, anger, move speed and stiffness. The expected value is therefore
             // exactly 0.
             BattleData d;
             d.Injury = P(50, 50);
             d.MaxMana = P(0, 70);
             d.OriginAnger = P(0, 70);
             d.MoveSpeed = P(0, 70);
             d.Stiff = P(0, 70);
             d.Strenth = P(500, 500);
             d.Dexterity = P(500, 500);
             d.Intelligence = P(500, 500);
             return d;
         }(),
         0},
        {"a bonus counts as an integer product, negative too",
         [] { BattleData d; d.MaxLife = P(0, -50); d.Critical = P(0, 30); d.PhysicDamage = P(25, 0); return d; }(),
         -2575},
        {"single precision drops the last bit", [] { BattleData d; d.PhysicDamage = P(16777217, 0); return d; }(),
         16777216},
        {"a bonus product beyond 32 bits saturates",
         [] { BattleData d; d.MaxLife = P(0, 30000000); return d; }(), INT_MAX},
    };
    // The bonus case is -50 * 85 + 30 * 55 + 25 = -2575. 16777217 is 2^24 + 1, which a float
    // cannot hold. 30000000 * 85 is 2550000000, above INT_MAX, so the result must stop there and
    // not wrap to a negative number.
    for (const Case& c : cases) EXPECT_EQ(c.expected, QMHeroUnit::CombatValueOf(c.data)) << c.what;
}

TEST(QMHeroCombatFormula, AttributeCombatValue) {
    // The primaries become life 2S + 2I + 8D, physical damage 1.5S, physical defence 0.4S + 0.6D,
    // magic damage 1.5I and magic defence 0.4I + 0.6D. All but life are truncated before the sum.
    // For (11, 9, 7) that is 11.04 + 16 + 8 + 13 + 7 = 55.04, so 55.
    struct Case {
        long strength;
        long intelligence;
        long dexterity;
        int32_t expected;
    } cases[] = {
        {0, 0, 0, 0},
        // life 200 → 23; pa 150; pd 40.
        {100, 0, 0, 213},
        // life 42 → 4.83; pa 3, pd int(3.2), ma int(4.5), md int(3.6).
        {2, 3, 4, 17},
        {11, 9, 7, 55},
        {10, 20, 30, 127},
        {1, 1, 1, 5},
        {7, 0, 0, 13},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, QMHeroUnit::AttributeCombatValue(c.strength, c.intelligence, c.dexterity))
            << c.strength << " " << c.intelligence << " " << c.dexterity;
}

// ---- FlushBD ----

typedef CombatFixture QMHeroFlushBD;

TEST_F(QMHeroFlushBD, StrengthWithABonusIsResolvedBeforeItFeedsTheOthers) {
    // 100 with a bonus of 200 resolves to 120, and the others are fed from that 120: damage 1.5 *
    // 120 = 180, defence 0.4 * 120 = 48, life 2 * 120 = 240. Feeding them from the raw 100 would
    // give 150, 40 and 200.
    base->BD.Strenth = P(100, 200);
    hero->FlushBD();
    BattleData expected;
    expected.Strenth = R(120);
    expected.PhysicDamage = R(180);
    expected.PhysicDefence = R(48);
    expected.MaxLife = R(240);
    EXPECT_EQ(expected, *hero->battleData) << Show(*hero->battleData);
    EXPECT_EQ(240u, hero->maxLife);
    EXPECT_EQ(P(100, 200), base->BD.Strenth) << "the profession record stays as it is";
    // Role: no level rows; equipment: none; pet: AV(0, 0, 0).
    EXPECT_EQ(std::vector<int32_t>({0, 0, 0, 0, 0, 0, 0}), CombatValues());
}

TEST_F(QMHeroFlushBD, AllBlocksWithAndWithoutThePetsShare) {
    // Amounts and bonuses are summed over the blocks before a bonus is applied. Life has +100 here
    // and -50 from the equipment, so its total is multiplied by 1.05 once.
    base->BD.MaxLife = P(1000, 100);
    base->BD.MaxMana = P(200, 0);
    base->BD.OriginAnger = P(10, 0);
    base->BD.PhysicDamage = P(50, 20);
    base->BD.PhysicDefence = P(30, 0);
    base->BD.MagicDamage = P(40, 0);
    base->BD.MagicDefence = P(20, 50);
    base->BD.Critical = P(5, 0);
    base->BD.Injury = P(3, 0);
    base->BD.MoveSpeed = P(100, 0);
    base->BD.Stiff = P(7, 0);
    base->BD.Strenth = P(10, 0);
    base->BD.Dexterity = P(8, 100);
    base->BD.Intelligence = P(6, 0);
    hero->equipBattleData.PhysicDamage = P(25, 0);
    hero->equipBattleData.Critical = P(0, 30);
    hero->equipBattleData.Strenth = P(5, 0);
    hero->equipBattleData.MaxLife = P(0, -50);
    // The subjects' block is written directly and FlushSubject is not called, so these numbers
    // reach the battle data while the subjects' combat values stay 0.
    hero->subjectBattleData.MagicDamage = P(10, 0);
    hero->subjectBattleData.Intelligence = P(4, 500);
    hero->subjectBattleData.Stiff = P(0, 1000);
    // The middle row of nines would give clearly different primaries, so reading the wrong row at
    // level 3 can't go unnoticed.
    SetRows({Row(1, 1, 1), Row(9, 9, 9), Row(2, 3, 4)});
    SetLevel(3);

    struct Case {
        const char* what;
        bool pet;
        long life, pa, pd, ma, md, crit, stiff, s, d, i;
        int32_t petValue;
    } cases[] = {
        // S = 15 + 2 = 17; D = (8 + 4) x 1.1 = 13; I = (10 + 3) x 1.5 = 19.
        // Life (1000 + 34 + 38 + 104) x 1.05; pa (75 + 25) x 1.02; pd 30 + 14;
        // ma 50 + 28; md (20 + 15) x 1.05.
        {"without a pet", false, 1234, 102, 44, 78, 36, 5, 14, 17, 13, 19, 0},
        // The pet adds S 11, D 7, I 9 and life 60: S 28, D 20, I 33.
        {"with a pet's share", true, 1409, 119, 53, 99, 47, 5, 14, 28, 20, 33, 55},
    };
    for (const Case& c : cases) {
        // The hero is shared by both cases, so the pet's block is cleared before each one.
        hero->petBattleData = BattleData();
        if (c.pet) {
            hero->petBattleData.Strenth = P(11, 0);
            hero->petBattleData.Dexterity = P(7, 0);
            hero->petBattleData.Intelligence = P(9, 0);
            // This life raises the hero's maximum but not the pet's combat value, which is
            // AttributeCombatValue(11, 9, 7) = 55 from the primaries alone. Counting the 60 as
            // well would add 6.9.
            hero->petBattleData.MaxLife = P(60, 0);
        }
        hero->FlushBD();
        BattleData expected;
        expected.MaxLife = R(c.life);
        expected.MaxMana = R(200);
        expected.OriginAnger = R(10);
        expected.PhysicDamage = R(c.pa);
        expected.PhysicDefence = R(c.pd);
        expected.MagicDamage = R(c.ma);
        expected.MagicDefence = R(c.md);
        expected.Critical = R(c.crit);
        expected.Injury = R(3);
        expected.MoveSpeed = R(100);
        expected.Stiff = R(c.stiff);
        expected.Strenth = R(c.s);
        expected.Dexterity = R(c.d);
        expected.Intelligence = R(c.i);
        EXPECT_EQ(expected, *hero->battleData) << c.what << ": " << Show(*hero->battleData);
        EXPECT_EQ(static_cast<uint32_t>(c.life), hero->maxLife) << c.what;
        // Role AV(2, 3, 4) = 17 from the row as stored; equipment -2575.
        EXPECT_EQ(std::vector<int32_t>({17, -2575, c.petValue, 0, 0, 0, 0}), CombatValues()) << c.what;
        EXPECT_EQ(17 - 2575 + c.petValue, hero->CombatValue_TotalValue()) << c.what;
        // A second flush with unchanged input must start again from the blocks. Adding onto the
        // resolved pairs would apply shares and bonuses twice.
        hero->FlushBD();
        EXPECT_EQ(expected, *hero->battleData) << c.what << ": recomputed, not added twice";
    }
}

// The wallets come right after the login, while the table loader may still
// be filling the forge tables: a worn piece's forge bonus reaches the hero's
// values on the first frame that finds the tables loaded.
TEST_F(QMHeroFlushBD, ForgeBonusThatWaitedForTheTablesReachesTheHero) {
    Tessarine::ItemForgeAttribute row;
    row.slot = 3;
    row.itemLevel = 10;
    row.forgeLevel = 4;
    row.forgeValue = 28;
    // The row is found by slot, item level and forge level together. Both pieces below are made
    // for slot 3 at item level 10 and forged to 4, so both match it.
    Tessarine::theAtt.itemForgeBySlot[3] = {row};
    Tessarine::ItemAttribute* armour = AddEquipment(9180, 3, 10);
    armour->BD.PhysicDefence = P(40, 0);
    Tessarine::ItemAttribute* ring = AddEquipment(9181, 3, 10);
    ring->BD.PhysicDefence = P(5, 0);

    // The flag goes down before the goods get their forge level, which leaves their bonus pending
    // even though the row is already in the table.
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    stl::shared_ptr<Tessarine::QMGoods> worn = Goods(armour);
    worn->set_ForgeLev(4);
    stl::shared_ptr<Tessarine::QMGoods> carried = Goods(ring);
    carried->set_ForgeLev(4);
    hero->wallets[Tessarine::Wallet_0]->SwapItem(0, worn, Tessarine::WalletSynch_Silent);
    // The backpack needs a slot before the swap can put the second piece there.
    hero->wallets[Tessarine::Wallet_1]->ResizeSlot(1, Tessarine::WalletSynch_Silent);
    hero->wallets[Tessarine::Wallet_1]->SwapItem(0, carried, Tessarine::WalletSynch_Silent);
    EXPECT_EQ(R(40), hero->battleData->PhysicDefence);
    hero->update(0);  // still loading
    EXPECT_EQ(R(40), hero->battleData->PhysicDefence);
    EXPECT_TRUE(worn->isForgeBonusPending());

    Tessarine::theAtt.globalDatabaseLoaded.store(true);
    hero->update(0);
    // 40 from the armour plus its forge value of 28. The carried ring adds neither its 5 nor its
    // own 28.
    EXPECT_EQ(R(68), hero->battleData->PhysicDefence);
    EXPECT_FALSE(worn->isForgeBonusPending());
    EXPECT_FALSE(carried->isForgeBonusPending());  // the backpack's goods too
    EXPECT_EQ(P(28, 0), carried->forgeBonus.PhysicDefence);
    hero->update(0);
    EXPECT_EQ(R(68), hero->battleData->PhysicDefence) << "added once";
}

TEST_F(QMHeroFlushBD, LevelRowsOnlyForLevelsTheTableHas) {
    // The rows of levels 1 to 4: level L gives strength 10 L, intelligence
    // 20 L, dexterity 30 L.
    std::vector<Tessarine::AttFromLevel> four;
    for (int level = 1; level <= 4; ++level) four.push_back(Row(10 * level, 20 * level, 30 * level));
    struct Case {
        const char* what;
        std::vector<Tessarine::AttFromLevel> rows;
        bool ownProfession;
        int level;
        long strength, intelligence, dexterity;
        int32_t role;
    } cases[] = {
        {"level 1 reads its own row", four, true, 1, 10, 20, 30, 127},
        {"a middle level", four, true, 3, 30, 60, 90, QMHeroUnit::AttributeCombatValue(30, 60, 90)},
        {"the top level", four, true, 4, 40, 80, 120, QMHeroUnit::AttributeCombatValue(40, 80, 120)},
        {"level 0 has no row", four, true, 0, 0, 0, 0, 0},
        {"a level beyond the last row is not clamped to it", four, true, 5, 0, 0, 0, 0},
        {"a negative level", four, true, -1, 0, 0, 0, 0},
        {"an empty table gives nothing", {}, true, 1, 0, 0, 0, 0},
        {"another profession's rows", four, false, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Rows from the case before must go, or the case with another profession's rows would
        // still find some under the hero's own key.
        Tessarine::theAtt.attFromLevelByProfession.clear();
        if (c.ownProfession)
            SetRows(c.rows);
        else
            Tessarine::theAtt.attFromLevelByProfession[static_cast<uint32_t>(hero->profession) + 1] =
                FromLevelOne(c.rows);
        SetLevel(c.level);
        hero->FlushBD();
        EXPECT_EQ(R(c.strength), hero->battleData->Strenth) << c.what;
        EXPECT_EQ(R(c.intelligence), hero->battleData->Intelligence) << c.what;
        EXPECT_EQ(R(c.dexterity), hero->battleData->Dexterity) << c.what;
        // The value worked out on request and the one stored by the flush must agree. Rows exist
        // for levels 1 to 4 only, so levels 0, 5 and -1 give 0 in both.
        EXPECT_EQ(c.role, hero->CombatValue_RoleValue()) << c.what;
        EXPECT_EQ(c.role, static_cast<int32_t>(hero->combatValues[0])) << c.what;
    }

    // Before the global tables are read no row is looked at.
    SetRows(four);
    SetLevel(2);
    // The rows for level 2 are present, so only the cleared flag can explain the zeros that
    // follow.
    Tessarine::theAtt.globalDatabaseLoaded.store(false);
    hero->FlushBD();
    EXPECT_EQ(R(0), hero->battleData->Strenth);
    EXPECT_EQ(0, hero->CombatValue_RoleValue());
}

TEST_F(QMHeroFlushBD, NegativeLifeLeavesTheMaximumAtZero) {
    base->BD.MaxLife = P(-500, 0);
    hero->FlushBD();
    EXPECT_EQ(R(-500), hero->battleData->MaxLife);
    // maxLife is unsigned: a plain conversion of -500 would give a maximum above four billion. The
    // battle data keeps the negative number.
    EXPECT_EQ(0u, hero->maxLife);

    stl::shared_ptr<QMHeroUnit> bare = QMHeroUnit::make();
    bare->FlushBD();  // no record, no battle data: nothing to do
    EXPECT_EQ(0u, bare->maxLife);
}

// ---- the subjects' shares ----

typedef CombatFixture QMHeroCombatSubjects;

TEST_F(QMHeroCombatSubjects, EachSubjectCountsInItsOwnValue) {
    SetRows({Row(2, 3, 4)});
    SetLevel(1);
    // The number the fashion event is expected to pass on as its kind, seen below as {3, 0}.
    hero->fashionClassify = 3;
    std::vector<std::pair<int, int>> fashion;
    std::vector<std::pair<int, int>>* into = &fashion;
    hero->fashionEvent += [into](Tessarine::FashionClassify kind, int value) {
        into->push_back(std::make_pair(static_cast<int>(kind), value));
    };

    // With no subjects added, only the level row counts: AttributeCombatValue(2, 3, 4) = 17 in the
    // role's value.
    hero->FlushSubject();
    EXPECT_EQ(std::vector<int32_t>({17, 0, 0, 0, 0, 0, 0}), CombatValues());
    EXPECT_TRUE(fashion.empty()) << "no fashion subject";

    // The lives are all different, so a share landing in the wrong place shows. CultureGod has no
    // value of its own and joins the role's 17, while Fashion, Famous, Skill and Guild fill
    // indexes 3 to 6 in that order.
    struct Share {
        const char* name;
        long life;
    } shares[] = {{"CultureGod", 1000}, {"Fashion", 2000}, {"Famous", 3000}, {"Skill", 4000}, {"Guild", 5000},
                  {"HeroProbe", 6000}};
    for (const Share& s : shares) {
        BattleData data;
        data.MaxLife = P(s.life, 0);
        AddSubject(s.name, data);
    }
    hero->FlushSubject();
    // 0.115 of each life; an unnamed kind counts only in the battle data.
    EXPECT_EQ(std::vector<int32_t>({17 + 115, 0, 0, 230, 345, 460, 575}), CombatValues());
    EXPECT_EQ(17 + 115 + 230 + 345 + 460 + 575, hero->CombatValue_TotalValue());
    const std::vector<std::pair<int, int>> told = {{3, 0}};
    EXPECT_EQ(told, fashion);
    // The six shares sum to 21000, and the level row adds 2S + 2I + 8D = 4 + 6 + 32 = 42.
    EXPECT_EQ(21000 + 2 * 2 + 2 * 3 + 8 * 4, hero->battleData->MaxLife.x) << "every subject's life counts";
}

TEST_F(QMHeroCombatSubjects, GuildSkillChangesRecomputeThroughUpdataGuildCombat) {
    BattleData data;
    data.PhysicDamage = P(100, 2);
    stl::shared_ptr<HeroProbeSubject> guild = AddSubject("Guild", data);
    hero->FlushSubject();
    // 100 damage plus a bonus of 2 * 85 = 170 gives 270.
    EXPECT_EQ(100 + 170, static_cast<int32_t>(hero->combatValues[6]));
    // The hero holds this same subject, so the change is there to be read, but the stored value at
    // index 6 is refreshed by the UpdataGuildCombat call.
    guild->battleData.PhysicDamage = P(300, 0);
    hero->UpdataGuildCombat();
    EXPECT_EQ(300, hero->CombatValue_GuildSkillValue());
    EXPECT_EQ(300, static_cast<int32_t>(hero->combatValues[6]));
}

// ---- skills ----

typedef CombatFixture QMHeroSkillChecks;

TEST_F(QMHeroSkillChecks, CastTestsLevelProfessionAndMana) {
    // RequireProf is a mask of profession bits, and the cases below assume the hero's bit is 0x2.
    // So 0x6 includes the hero and 0x4 does not. Stop here if that no longer holds, as the masks
    // would mean something else.
    ASSERT_EQ(1u, hero->get_ProfessionBit() >> 1) << "profession 1";
    // A requirement of 0 lets everyone pass. Up to 9999 the cost is a plain amount of mana, while
    // 10000 is treated as a share, for which 1 mana is enough and 0 is not. The level and
    // profession refusals have 100 mana at hand, so mana can't be their cause.
    struct Case {
        const char* what;
        uint32_t requireLevel;
        uint32_t requireProf;
        uint32_t cost;
        uint32_t mana;
        bool refused;
        const char* toast;
    } cases[] = {
        {"nothing required", 0, 0, 0, 0, false, ""},
        {"the hero's level", 5, 0, 0, 0, false, ""},
        {"above the hero's level", 6, 0, 0, 100, true, "你的等级低于使用要求"},
        {"the hero's profession among others", 0, 0x6, 0, 0, false, ""},
        {"not the hero's profession", 0, 0x4, 0, 100, true, "你的职业不符合使用要求"},
        {"mana enough", 0, 0, 50, 50, false, ""},
        {"mana one short", 0, 0, 50, 49, true, "法力不足,无法使用技能"},
        {"a cost of 9999 is a cost", 0, 0, 9999, 9998, true, "法力不足,无法使用技能"},
        {"a share of mana passes with 1 mana", 0, 0, 10000, 1, false, ""},
        {"a share of mana needs some mana", 0, 0, 10000, 0, true, "法力不足,无法使用技能"},
    };
    SetLevel(5);
    for (const Case& c : cases) {
        REF<Tessarine::SkillAttribute> skill;
        skill.CreateInstance(Tessarine::_Ctor());
        skill->RequireLevel = c.requireLevel;
        skill->RequireProf = static_cast<Tessarine::ProfessionClassify>(c.requireProf);
        skill->Mana = c.cost;
        hero->mana = c.mana;
        EXPECT_EQ(c.refused, hero->TestCastSkill(skill.get())) << c.what;
        // The toast is taken after every cast, also when none is expected, so that a message can't
        // be mistaken for the next case's.
        EXPECT_EQ(std::string(c.toast), TakeToast()) << c.what;
    }
    // Without a skill the cast is refused, but silently: the player gets no toast.
    EXPECT_TRUE(hero->TestCastSkill(nullptr));
    EXPECT_EQ("", TakeToast());
}

TEST_F(QMHeroSkillChecks, SkillLookupsNeedTheSkillSubject) {
    REF<Tessarine::SkillAttribute> skill;
    skill.CreateInstance(Tessarine::_Ctor());
    skill->ID = 7;
    // No subject named Skill has been added, so looking up by record, by ID and by configured
    // position must each come back empty and not fail on the absent subject.
    EXPECT_FALSE(hero->GetSkillUnit(skill.get()));
    EXPECT_FALSE(hero->GetSkillUnit(7u));
    EXPECT_FALSE(hero->GetConfigSkill(0));
    EXPECT_FALSE(hero->GetConfigSkill(4));
}

}  // namespace qmherounitcombat_test

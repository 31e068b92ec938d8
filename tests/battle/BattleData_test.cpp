/*
 * Checks blocks of value and bonus pairs, their XML form, and the buff layer laid over a unit's
 * block. A pair holds a value in x and a bonus in thousandths in y until it is resolved, after
 * which both hold the scaled result. Buff effects are summed by AddEffect, turned into differences
 * from the base block by Resolve, and read through GetBattleValue. The special pairs at positions
 * 15 to 17 skip that step and are scaled by GetSpecialValue at the moment of reading. Most numeric
 * rules are given as parameter tables, and BlockWithAllPairs supplies recognisable contents for
 * the rest.
 */
#include "battle/BattleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "base/XString.h"
#include "base/XmlParse.h"

using Tessarine::BattleData;
using Tessarine::BattleData_Buff;
using Tessarine::SingleBuffEffect;

namespace battledata_test {

// Parses one element and hands back its root.
struct ParsedXml {
    kdx_singlebyte::XmlParse doc;
    // Points at the doc member itself, seen as a node, so it is valid only as long as this struct
    // lives. It stays null when parsing fails, which is why users assert on it first.
    kdx_singlebyte::XmlNode* root = nullptr;
    explicit ParsedXml(const char* text) {
        if (doc.Parse(text, static_cast<unsigned long>(std::strlen(text)))) root = &doc;
    }
};

// The marker text keeps a missing attribute apart from one that is present but empty.
std::string AttribOf(kdx_singlebyte::XmlNode& node, const char* name) {
    const kdx_singlebyte::XString* v = node.FindAttrib(name);
    return v ? std::string(v->c_str()) : std::string("<absent>");
}

BattleData BlockWithAllPairs() {
    BattleData bd;
    // Gives every position its own numbers, so a swapped pair is noticed: position 1 holds (10,
    // -6), position 12 holds (120, 5). No value is zero, hence no pair would be dropped on
    // writing. Positions start at 1, as Pair(0) is null.
    for (int c = 1; c <= Tessarine::BDC_Count; ++c) *bd.Pair(c) = TPoint<long>(c * 10, c - 7);
    return bd;
}

}  // namespace battledata_test

// ---- text form of one pair ----

struct BattleDataPairTextCase {
    const char* text;  // null: attribute absent
    long value;
    long bonus;
    // Expected return of SerializeRoleXml, which is the outcome for Injury: 1 when the key was
    // there, 0 when it was absent.
    signed char result;
};

class BattleDataPairText : public ::testing::TestWithParam<BattleDataPairTextCase> {};

TEST_P(BattleDataPairText, ReadsValueAndBonus) {
    const BattleDataPairTextCase& c = GetParam();
    std::string xml = "<item";
    // MaxLife is the first role stat; Injury the last one, whose result is returned.
    if (c.text) xml += std::string(" Injury=\"") + c.text + "\"";
    xml += "/>";
    battledata_test::ParsedXml parsed(xml.c_str());
    ASSERT_NE(parsed.root, nullptr);
    // Starting from a filled block proves that absent keys overwrite old numbers with zero instead
    // of skipping them.
    BattleData bd = battledata_test::BlockWithAllPairs();
    EXPECT_EQ(bd.SerializeRoleXml(*parsed.root, 1), c.result);
    EXPECT_EQ(bd.Injury.x, c.value);
    EXPECT_EQ(bd.Injury.y, c.bonus);
    // Absent role keys read as zero pairs; primary stats are untouched.
    EXPECT_EQ(bd.MaxLife, TPoint<long>(0, 0));
    EXPECT_EQ(bd.Strenth, TPoint<long>(120, 5));
}

// Comma, spaced semicolon and tab all separate the two numbers; a lone number leaves the bonus at
// 0.
INSTANTIATE_TEST_SUITE_P(Texts, BattleDataPairText,
                         ::testing::Values(BattleDataPairTextCase{"120,50", 120, 50, 1},
                                           BattleDataPairTextCase{"120 ; 50", 120, 50, 1},
                                           BattleDataPairTextCase{"120\t50", 120, 50, 1},
                                           BattleDataPairTextCase{"120", 120, 0, 1},
                                           BattleDataPairTextCase{"-30;-500", -30, -500, 1},
                                           BattleDataPairTextCase{nullptr, 0, 0, 0}));

TEST(BattleDataXml, RoleKeysInFileOrderAndZeroPairsOmitted) {
    BattleData bd = battledata_test::BlockWithAllPairs();
    bd.Stiff = TPoint<long>(0, 0);
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("BD"));
    EXPECT_EQ(bd.SerializeRoleXml(node, 0), 1);
    // Eleven role stats minus the zero one; the primary stats are not role keys.
    const char* expected[] = {"MaxLife", "MaxMana", "OriginAnger", "PhysicDamage", "PhysicDefence",
                              "MagicDamage", "MagicDefence", "MoveSpeed", "Critical", "Injury"};
    std::vector<kdx_singlebyte::XmlAttrib> written = node.m_Attribs;
    // Sorting a copy with the attribute comparison makes the check independent of how m_Attribs is
    // arranged. The key order differs from the position order: Injury is written last although it
    // is position 9 and Stiff is position 11.
    std::sort(written.begin(), written.end(), kdx_singlebyte::CmpXmlAttributeIndex);
    ASSERT_EQ(written.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t i = 0; i < written.size(); ++i) EXPECT_STREQ(written[i].name.c_str(), expected[i]) << i;
    EXPECT_EQ(battledata_test::AttribOf(node, "MaxLife"), "10; -6");
    EXPECT_EQ(battledata_test::AttribOf(node, "Stiff"), "<absent>");
    EXPECT_EQ(battledata_test::AttribOf(node, "Strenth"), "<absent>");
}

TEST(BattleDataXml, RoleAndHeroRoundTrip) {
    BattleData written = battledata_test::BlockWithAllPairs();
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("BD"));
    written.SerializeRoleXml(node, 0);
    // Goes into the same node as the role keys, so neither writer may clear what the other has put
    // there.
    written.SerializeHeroXml(node, 0);
    EXPECT_EQ(battledata_test::AttribOf(node, "Strenth"), "120; 5");
    BattleData read;
    EXPECT_EQ(read.SerializeRoleXml(node, 1), 1);
    EXPECT_EQ(read.SerializeHeroXml(node, 1), 1);
    EXPECT_EQ(read, written);

    // Role keys alone leave the primary stats zero.
    BattleData roleOnly;
    roleOnly.SerializeRoleXml(node, 1);
    EXPECT_EQ(roleOnly.Strenth, TPoint<long>(0, 0));
    EXPECT_EQ(roleOnly.Intelligence, TPoint<long>(0, 0));
    EXPECT_EQ(roleOnly.Injury, written.Injury);
}

// A result of 0 does not mean that nothing was read: two keys are converted here, and the result
// still reports just the missing last one.
TEST(BattleDataXml, HeroKeysResultIsTheLastConversion) {
    battledata_test::ParsedXml parsed("<item Strenth=\"5\" Dexterity=\"6\"/>");
    ASSERT_NE(parsed.root, nullptr);
    BattleData bd;
    EXPECT_EQ(bd.SerializeHeroXml(*parsed.root, 1), 0);  // "Intelligence" is absent
    EXPECT_EQ(bd.Strenth, TPoint<long>(5, 0));
    EXPECT_EQ(bd.Dexterity, TPoint<long>(6, 0));
}

// ---- block layout, sums, resolution ----

TEST(BattleDataBlock, PositionsAndNames) {
    BattleData bd;
    EXPECT_EQ(bd.Pair(0), nullptr);
    EXPECT_EQ(bd.Pair(15), nullptr);
    EXPECT_EQ(bd.Pair(-1), nullptr);
    // Pair returns the address of the member itself, so writing through it changes the block.
    // Valid positions are 1 to 14; anything outside gives null and must not be dereferenced.
    EXPECT_EQ(bd.Pair(1), &bd.MaxLife);
    EXPECT_EQ(bd.Pair(8), &bd.Critical);
    EXPECT_EQ(bd.Pair(11), &bd.Stiff);
    EXPECT_EQ(bd.Pair(14), &bd.Intelligence);
    EXPECT_STREQ(BattleData::XmlName(12), "Strenth");
    EXPECT_STREQ(BattleData::XmlName(9), "Injury");
    EXPECT_EQ(BattleData::XmlName(0), nullptr);
    EXPECT_EQ(BattleData::XmlName(15), nullptr);
}

TEST(BattleDataBlock, SumAddsAllTwentyEightNumbersAndZeroClears) {
    BattleData sum = battledata_test::BlockWithAllPairs();
    sum += battledata_test::BlockWithAllPairs();
    for (int c = 1; c <= Tessarine::BDC_Count; ++c) {
        // For position 3, two pairs of (30, -4) add up to (60, -8).
        EXPECT_EQ(sum.Pair(c)->x, c * 20) << c;
        EXPECT_EQ(sum.Pair(c)->y, 2 * (c - 7)) << c;
    }
    sum.Zero();
    EXPECT_EQ(sum, BattleData());
}

TEST(BattleDataBlock, SumSaturatesAt32Bits) {
    BattleData a;
    // 2147483000 + 1000 is 353 above the largest 32-bit number, so the sum is held at that limit,
    // and the bonus likewise at the lower one. The limit applies even where long has 64 bits.
    a.MaxLife = TPoint<long>(2147483000, -2147483000);
    BattleData b;
    b.MaxLife = TPoint<long>(1000, -1000);
    a += b;
    EXPECT_EQ(a.MaxLife.x, 2147483647);
    EXPECT_EQ(a.MaxLife.y, -2147483647L - 1);
}

struct BattleDataResolveCase {
    long value;
    long bonus;
    long resolved;
};

class BattleDataResolve : public ::testing::TestWithParam<BattleDataResolveCase> {};

TEST_P(BattleDataResolve, BothComponentsHoldTheScaledValue) {
    const BattleDataResolveCase& c = GetParam();
    TPoint<long> p(c.value, c.bonus);
    // Resolving is a one-time step, because the result also replaces the bonus. (200, -500)
    // becomes (100, 100); a second pass would take 100 as a bonus and give 110.
    BattleData::ResolvePair(p);
    EXPECT_EQ(p.x, c.resolved);
    EXPECT_EQ(p.y, c.resolved);
}

// The rule is value × (1000 + bonus) / 1000, cut toward zero: 3 × 1333 / 1000 = 3.999 gives 3, and
// -3 gives -3. A bonus below -1000 flips the sign, as in 100 × -1000 / 1000 = -100. The last row
// reaches 4000000000 and is held at the 32-bit maximum.
INSTANTIATE_TEST_SUITE_P(Vectors, BattleDataResolve,
                         ::testing::Values(BattleDataResolveCase{200, -500, 100}, BattleDataResolveCase{-7, 0, -7},
                                           BattleDataResolveCase{3, 333, 3}, BattleDataResolveCase{-3, 333, -3},
                                           BattleDataResolveCase{1000, 1500, 2500},
                                           BattleDataResolveCase{100, -2000, -100},
                                           // The product needs 64 bits: 2e9 × 2 does not fit in 32.
                                           BattleDataResolveCase{2000000000, -500, 1000000000},
                                           BattleDataResolveCase{2000000000, 1000, 2147483647}));

TEST(BattleDataBlock, ResolveCoversEveryPair) {
    BattleData bd = battledata_test::BlockWithAllPairs();
    bd.Resolve();
    for (int c = 1; c <= Tessarine::BDC_Count; ++c) {
        // Position 1 gives 10 × 994 / 1000 = 9.94, so 9; position 14 gives 140 × 1007 / 1000 =
        // 140.98, so 140.
        long expected = static_cast<long>(static_cast<long long>(c * 10) * (1000 + (c - 7)) / 1000);
        EXPECT_EQ(bd.Pair(c)->x, expected) << c;
        EXPECT_EQ(bd.Pair(c)->y, expected) << c;
    }
}

// ---- primary-stat rule ----

struct BattleDataPrimaryCase {
    long s, c, w;
    long physicDamage, physicDefence, magicDamage, magicDefence, maxLife;
};

class BattleDataPrimary : public ::testing::TestWithParam<BattleDataPrimaryCase> {};

TEST_P(BattleDataPrimary, AddsTruncatedProductsToFirstComponents) {
    const BattleDataPrimaryCase& k = GetParam();
    BattleData bd;
    // A starting value of 1 shows that the rule adds to what is there instead of replacing it.
    bd.PhysicDamage = TPoint<long>(1, 7);
    bd.AddPrimaryStats(k.s, k.c, k.w);
    EXPECT_EQ(bd.PhysicDamage.x, 1 + k.physicDamage);
    EXPECT_EQ(bd.PhysicDamage.y, 7);  // the bonus is left alone
    EXPECT_EQ(bd.PhysicDefence.x, k.physicDefence);
    EXPECT_EQ(bd.MagicDamage.x, k.magicDamage);
    EXPECT_EQ(bd.MagicDefence.x, k.magicDefence);
    EXPECT_EQ(bd.MaxLife.x, k.maxLife);
    EXPECT_EQ(bd.MaxLife.y, 0);
    EXPECT_EQ(bd.Critical, TPoint<long>(0, 0));
}

// The row 7, 0, 5 works out as 7 × 1.5 = 10.5 → 10 PhysicDamage, 7 × 0.4 = 2.8 → 2 PhysicDefence,
// 5 × 1.5 = 7.5 → 7 MagicDamage, 5 × 0.4 = 2 MagicDefence and 7 × 2 + 5 × 2 = 24 MaxLife. The
// middle amount counts 8 towards life: 3 × 2 + 3 × 8 = 30 in the row 3, 3, 0.
INSTANTIATE_TEST_SUITE_P(
    Vectors, BattleDataPrimary,
    ::testing::Values(BattleDataPrimaryCase{10, 10, 10, 15, 10, 15, 10, 120},
                      // each product truncated before the sum: 1×0.4 → 0, 1×0.6 → 0
                      BattleDataPrimaryCase{1, 1, 1, 1, 0, 1, 0, 12},
                      // 3×0.4 = 1.2 → 1, 3×0.6 = 1.8 → 1 (not 3)
                      BattleDataPrimaryCase{3, 3, 0, 4, 2, 0, 1, 30},
                      BattleDataPrimaryCase{7, 0, 5, 10, 2, 7, 2, 24},
                      // negative amounts truncate toward zero
                      BattleDataPrimaryCase{-3, -3, -3, -4, -2, -4, -2, -36},
                      BattleDataPrimaryCase{0, 0, 0, 0, 0, 0, 0, 0}));

// ---- buff layer ----

struct BattleDataBuffEffectCase {
    int classify;
    // Spare slots hold 0, which matches no position because the check starts at 1; the row 12, 13,
    // 14 fills all three.
    int changedPositions[3];  // 0-terminated
    bool superMan;
};

class BattleDataBuffEffect : public ::testing::TestWithParam<BattleDataBuffEffectCase> {};

TEST_P(BattleDataBuffEffect, ChangesExactlyTheNamedPairs) {
    const BattleDataBuffEffectCase& k = GetParam();
    BattleData_Buff buff;
    SingleBuffEffect e;
    e.Classify = k.classify;
    e.Amount = 10;
    e.Bonus = -20;
    buff.AddEffect(e);
    // The second call tells adding from assigning: two effects of (10, -20) must leave (20, -40).
    buff.AddEffect(e);
    // Runs past the fourteen ordinary pairs, so a stray change to a special pair is caught as
    // well.
    for (int pos = 1; pos <= BattleData_Buff::c_PairCount; ++pos) {
        bool named = false;
        for (int t : k.changedPositions) named = named || t == pos;
        EXPECT_EQ(*buff.Pair(pos), named ? TPoint<long>(20, -40) : TPoint<long>(0, 0)) << "position " << pos;
    }
    EXPECT_EQ(buff.SuperMan, k.superMan);
}

// Codes 1 to 14 name a pair directly, 50 to 52 spread over several pairs, 53 to 55 go to positions
// 15 to 17, and 101 sets the flag without touching a pair. The codes next to those ranges must do
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Classifies, BattleDataBuffEffect,
    ::testing::Values(BattleDataBuffEffectCase{-5, {0, 0, 0}, false}, BattleDataBuffEffectCase{0, {0, 0, 0}, false},
                      BattleDataBuffEffectCase{1, {1, 0, 0}, false}, BattleDataBuffEffectCase{11, {11, 0, 0}, false},
                      BattleDataBuffEffectCase{14, {14, 0, 0}, false}, BattleDataBuffEffectCase{15, {0, 0, 0}, false},
                      BattleDataBuffEffectCase{49, {0, 0, 0}, false}, BattleDataBuffEffectCase{50, {4, 6, 0}, false},
                      BattleDataBuffEffectCase{51, {5, 7, 0}, false}, BattleDataBuffEffectCase{52, {12, 13, 14}, false},
                      BattleDataBuffEffectCase{53, {15, 0, 0}, false}, BattleDataBuffEffectCase{54, {16, 0, 0}, false},
                      BattleDataBuffEffectCase{55, {17, 0, 0}, false}, BattleDataBuffEffectCase{56, {0, 0, 0}, false},
                      BattleDataBuffEffectCase{100, {0, 0, 0}, false}, BattleDataBuffEffectCase{101, {0, 0, 0}, true},
                      BattleDataBuffEffectCase{102, {0, 0, 0}, false}));

// A unit's base block and its buff layer, rebuilt the way the controller does.
class BattleDataBuffLayer : public ::testing::Test {
protected:
    // Both components are equal, as they are after resolving, so y is no longer a bonus here.
    // Stats not listed stay zero.
    void SetUp() override {
        base.MaxLife = TPoint<long>(1000, 1000);
        base.MaxMana = TPoint<long>(200, 200);
        base.PhysicDamage = TPoint<long>(100, 100);
        base.PhysicDefence = TPoint<long>(50, 50);
        base.MagicDamage = TPoint<long>(80, 80);
        base.MagicDefence = TPoint<long>(40, 40);
        base.Strenth = TPoint<long>(20, 20);
        base.Dexterity = TPoint<long>(30, 30);
        base.Intelligence = TPoint<long>(40, 40);
    }
    // The order matters. Clear drops the earlier sums and the SuperMan flag, which AddEffect would
    // otherwise build upon, and Resolve comes last because it replaces the summed amounts and
    // bonuses with finished differences.
    void Rebuild(std::initializer_list<SingleBuffEffect> effects) {
        layer.Clear();
        for (const SingleBuffEffect& e : effects) layer.AddEffect(e);
        layer.Resolve(base);
    }
    static SingleBuffEffect Effect(int classify, int amount, int bonus) {
        SingleBuffEffect e;
        e.Classify = classify;
        e.Amount = amount;
        e.Bonus = bonus;
        return e;
    }
    long Read(int classify) const { return BattleData_Buff::GetBattleValue(&base, &layer, classify); }

    BattleData base;
    BattleData_Buff layer;
};

TEST_F(BattleDataBuffLayer, AllPrimaryRaisesDerivedStatsThroughTheRule) {
    // Adds 10 to all three primary stats, the same amounts as the first row of the primary-stat
    // table, so the derived increases match it. MaxMana takes no part in the rule and stays at
    // 200.
    Rebuild({Effect(52, 10, 0)});
    EXPECT_EQ(Read(12), 30);
    EXPECT_EQ(Read(13), 40);
    EXPECT_EQ(Read(14), 50);
    EXPECT_EQ(Read(4), 115);   // +15
    EXPECT_EQ(Read(5), 60);    // +10
    EXPECT_EQ(Read(6), 95);    // +15
    EXPECT_EQ(Read(7), 50);    // +10
    EXPECT_EQ(Read(1), 1120);  // +120
    EXPECT_EQ(Read(2), 200);
}

TEST_F(BattleDataBuffLayer, BonusScalesTheBaseValue) {
    // 10% on physical attack and strength: 100 → +10; strength 20 → +2, which
    // gives +3 attack and +0 (0.8 truncated) defence and +4 life by the rule.
    Rebuild({Effect(4, 5, 100), Effect(12, 0, 100)});
    // The pair went in as amount 0 with bonus 100 and now holds 20 × 100 / 1000 = 2 in both
    // components.
    EXPECT_EQ(layer.Pair(12)->x, 2);
    EXPECT_EQ(layer.Pair(12)->y, 2);
    EXPECT_EQ(Read(4), 100 + 5 + 10 + 3);
    EXPECT_EQ(Read(5), 50);
    EXPECT_EQ(Read(1), 1004);
    EXPECT_EQ(layer.Pair(4)->y, layer.Pair(4)->x);
}

TEST_F(BattleDataBuffLayer, InvincibleUntilRebuiltWithoutIt) {
    Rebuild({Effect(101, 0, 0)});
    EXPECT_TRUE(layer.SuperMan);
    // The new rebuild leaves out the invincible effect, so the flag must go; the empty rebuild
    // after it takes life from 1010 back to the base 1000.
    Rebuild({Effect(1, 10, 0)});
    EXPECT_FALSE(layer.SuperMan);
    EXPECT_EQ(Read(1), 1010);
    Rebuild({});
    EXPECT_EQ(Read(1), 1000);
}

TEST_F(BattleDataBuffLayer, SpecialPairsStayUnresolvedAndScaleWhenRead) {
    Rebuild({Effect(53, 500, 200), Effect(54, 7, 7), Effect(55, -100, -500)});
    // Still the raw amount and bonus, although Rebuild has run Resolve. The base for these pairs
    // is known only to the caller of GetSpecialValue.
    EXPECT_EQ(*layer.Pair(15), TPoint<long>(500, 200));
    // (b + amount) × (bonus + 1000) / 1000
    EXPECT_EQ(BattleData_Buff::GetSpecialValue(&layer, 53, 1000), 1800);
    // (301 - 100) × 500 / 1000 = 100.5, cut to 100.
    EXPECT_EQ(BattleData_Buff::GetSpecialValue(&layer, 55, 301), 100);
    EXPECT_EQ(BattleData_Buff::GetSpecialValue(&layer, 54, 10), 17 * 1007 / 1000);
    // 54 touches nothing the unit reads
    for (int c = 1; c <= Tessarine::BDC_Count; ++c) EXPECT_EQ(Read(c), base.Pair(c)->x) << c;
}

struct BattleDataSpecialReadCase {
    int classify;
    bool withLayer;
    long expected;
};

class BattleDataSpecialRead : public ::testing::TestWithParam<BattleDataSpecialReadCase> {};

TEST_P(BattleDataSpecialRead, GroupsGiveBaseAndOthersZero) {
    const BattleDataSpecialReadCase& k = GetParam();
    BattleData_Buff layer;
    // Written directly, without AddEffect or Resolve, which works because special pairs are read
    // raw. Code 53 on a base of 50 then gives (50 + 100) × 2000 / 1000 = 300.
    layer.Pair(15)->x = 100;
    layer.Pair(15)->y = 1000;
    EXPECT_EQ(BattleData_Buff::GetSpecialValue(k.withLayer ? &layer : nullptr, k.classify, 50), k.expected);
}

// The group codes 50 and 52 have no special pair of their own, so the given base comes back
// unchanged, as it does for 53 without a layer. The codes outside 50 to 55 give 0, not the base.
INSTANTIATE_TEST_SUITE_P(Reads, BattleDataSpecialRead,
                         ::testing::Values(BattleDataSpecialReadCase{50, true, 50}, BattleDataSpecialReadCase{52, true, 50},
                                           BattleDataSpecialReadCase{53, true, 300},
                                           BattleDataSpecialReadCase{53, false, 50},
                                           BattleDataSpecialReadCase{49, true, 0}, BattleDataSpecialReadCase{56, true, 0},
                                           BattleDataSpecialReadCase{4, true, 0}));

TEST(BattleDataBuffRead, WithoutBlockOrOutsideRangeIsZero) {
    BattleData base;
    base.Critical = TPoint<long>(33, 0);
    BattleData_Buff layer;
    layer.Pair(8)->x = 4;
    // Adds the x components, 33 + 4. A missing layer counts as no change, but a missing base gives
    // 0 even though the layer holds a value.
    EXPECT_EQ(BattleData_Buff::GetBattleValue(&base, &layer, 8), 37);
    EXPECT_EQ(BattleData_Buff::GetBattleValue(&base, nullptr, 8), 33);
    EXPECT_EQ(BattleData_Buff::GetBattleValue(nullptr, &layer, 8), 0);
    EXPECT_EQ(BattleData_Buff::GetBattleValue(&base, &layer, 0), 0);
    EXPECT_EQ(BattleData_Buff::GetBattleValue(&base, &layer, 15), 0);
    // Special codes are not answered here; they need GetSpecialValue and a base from the caller.
    EXPECT_EQ(BattleData_Buff::GetBattleValue(&base, &layer, 53), 0);
}

TEST(BattleDataBuffRead, SpecialReadSaturatesInsteadOfOverflowing) {
    BattleData_Buff layer;
    // The sum alone, 4000000000, no longer fits in 32 bits, and the bonus doubles it to 8000000000
    // before the result is held at the maximum.
    layer.Pair(17)->x = 2000000000;
    layer.Pair(17)->y = 1000;
    EXPECT_EQ(BattleData_Buff::GetSpecialValue(&layer, 55, 2000000000), std::numeric_limits<int32_t>::max());
}

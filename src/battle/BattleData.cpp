/*
 * Does the arithmetic and XML work for stat blocks, in which a stat is a value paired with a
 * per-mille bonus and is reached by a position counted from 1. Blocks are summed while unresolved,
 * then resolved once, which folds the bonus into the value. A buff layer follows the same path:
 * cleared, filled effect by effect, then resolved against the unit's base block, after which its
 * first components hold only what the buffs add. Reads combine base and layer on demand. The
 * fighter record at the end stores its block as a child node beside its own attributes.
 */
#include "battle/BattleData.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/XString.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

namespace battledata_detail {

// Stats are 32-bit numbers in the data; sums and products that leave that
// range saturate instead of wrapping into the opposite sign.
long AddInt32(long a, long b) { return _kdxClampToInt32(static_cast<long long>(a) + static_cast<long long>(b)); }

// value × (1000 + bonus) / 1000, the product in 64 bits, truncating.
long Scale(long value, long bonus) {
    // A value of 200 with bonus 250 gives 200 × 1250 / 1000 = 250, and 7 with bonus 100 gives 7.7,
    // cut to 7. A bonus of -1000 gives 0, and anything below that turns the sign.
    long long factor = 1000LL + static_cast<long long>(bonus);
    return _kdxClampToInt32(static_cast<long long>(value) * factor / 1000LL);
}

// A float truncated toward zero; out-of-range and NaN results saturate (the
// plain conversion would be undefined).
long TruncFloat(float f) {
    // NaN has to be caught first: it fails both range comparisons below and would reach the cast.
    if (std::isnan(f)) return 0;
    // As a float this constant rounds up to 2147483648, so the test catches exactly the floats too
    // large for 32 bits.
    if (f >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<long>(f);
}

// A pointer to a member picks the same stat out of whichever block it is applied to, without
// assuming how the fields lie in memory.
typedef TPoint<long> BattleData::*BattleDataMember;

// Entry i serves position i + 1, so the order must follow BattleDataClassify. The name table below
// runs in parallel, and a new stat needs an entry at the same place in both.
const BattleDataMember kBattleDataMembers[BDC_Count] = {
    &BattleData::MaxLife,       &BattleData::MaxMana,     &BattleData::OriginAnger, &BattleData::PhysicDamage,
    &BattleData::PhysicDefence, &BattleData::MagicDamage, &BattleData::MagicDefence, &BattleData::Critical,
    &BattleData::Injury,        &BattleData::MoveSpeed,   &BattleData::Stiff,       &BattleData::Strenth,
    &BattleData::Dexterity,     &BattleData::Intelligence,
};

// These spellings are the keys in the data files, "Strenth" included. Correcting one here would
// stop existing files from matching.
const char* const kBattleDataXmlNames[BDC_Count] = {
    "MaxLife",     "MaxMana",  "OriginAnger", "PhysicDamage", "PhysicDefence", "MagicDamage", "MagicDefence",
    "Critical",    "Injury",   "MoveSpeed",   "Stiff",        "Strenth",       "Dexterity",   "Intelligence",
};

// The role stats in the order the files carry them (not block order).
const int kRoleXmlOrder[] = {BDC_MaxLife,      BDC_MaxMana,      BDC_OriginAnger, BDC_PhysicDamage,
                             BDC_PhysicDefence, BDC_MagicDamage, BDC_MagicDefence, BDC_MoveSpeed,
                             BDC_Stiff,         BDC_Critical,    BDC_Injury};
const int kHeroXmlOrder[] = {BDC_Strenth, BDC_Dexterity, BDC_Intelligence};

// Each entry of order selects both the field and its attribute name, so the two cannot drift
// apart. Entries must lie in 1..14, because the pointer from Pair is dereferenced without a check.
signed char SerializePairs(BattleData& data, kdx_singlebyte::XmlNode& node, signed char load, const int* order,
                           int count) {
    signed char result = 1;
    for (int i = 0; i < count; ++i) {
        TPoint<long>* pair = data.Pair(order[i]);
        result = SerializeXmlAttCvtEx(load, node, BattleData::XmlName(order[i]), *pair,
                                      PropertyGridEditor::PropertyConvert<TPoint<long>, kdx_singlebyte::XString>());
    }
    return result;
}

}  // namespace battledata_detail

// ---- BattleData ----

TPoint<long>* BattleData::Pair(int classify) {
    // Position 4 reads table entry 3, PhysicDamage. Position 0, "no stat", gives null rather than
    // the entry before the table.
    if (classify < 1 || classify > BDC_Count) return nullptr;
    return &(this->*battledata_detail::kBattleDataMembers[classify - 1]);
}

const TPoint<long>* BattleData::Pair(int classify) const {
    if (classify < 1 || classify > BDC_Count) return nullptr;
    return &(this->*battledata_detail::kBattleDataMembers[classify - 1]);
}

const char* BattleData::XmlName(int classify) {
    if (classify < 1 || classify > BDC_Count) return nullptr;
    return battledata_detail::kBattleDataXmlNames[classify - 1];
}

signed char BattleData::SerializeRoleXml(kdx_singlebyte::XmlNode& node, signed char load) {
    return battledata_detail::SerializePairs(*this, node, load, battledata_detail::kRoleXmlOrder,
                                             static_cast<int>(sizeof(battledata_detail::kRoleXmlOrder) /
                                                              sizeof(battledata_detail::kRoleXmlOrder[0])));
}

signed char BattleData::SerializeHeroXml(kdx_singlebyte::XmlNode& node, signed char load) {
    return battledata_detail::SerializePairs(*this, node, load, battledata_detail::kHeroXmlOrder,
                                             static_cast<int>(sizeof(battledata_detail::kHeroXmlOrder) /
                                                              sizeof(battledata_detail::kHeroXmlOrder[0])));
}

// Bonuses are summed as well as values, so blocks have to be added before they are resolved. A
// resolved block carries its final value in the second component, which would be counted here as a
// bonus.
BattleData& BattleData::operator+=(const BattleData& other) {
    for (int c = 1; c <= BDC_Count; ++c) {
        TPoint<long>* mine = Pair(c);
        const TPoint<long>* theirs = other.Pair(c);
        mine->x = battledata_detail::AddInt32(mine->x, theirs->x);
        mine->y = battledata_detail::AddInt32(mine->y, theirs->y);
    }
    return *this;
}

void BattleData::Zero() {
    for (int c = 1; c <= BDC_Count; ++c) *Pair(c) = TPoint<long>();
}

// Must run once per pair. 200 with bonus 250 becomes 250 and 250; a second run would take that 250
// as a bonus and give 312.
void BattleData::ResolvePair(TPoint<long>& pair) {
    long v = battledata_detail::Scale(pair.x, pair.y);
    pair.x = v;
    pair.y = v;
}

void BattleData::Resolve() {
    for (int c = 1; c <= BDC_Count; ++c) ResolvePair(*Pair(c));
}

// The two defence terms are truncated separately before they are added: strength 1 and
// constitution 1 give 0.4 and 0.6, which add 0 and not 1. With strength 10, constitution 20 and
// wisdom 5 the gains are 15 physical damage, 4 + 12 = 16 physical defence, 7 magic damage, 2 + 12
// = 14 magic defence and 20 + 10 + 160 = 190 life.
void BattleData::AddPrimaryStats(long strength, long constitution, long wisdom) {
    using battledata_detail::AddInt32;
    using battledata_detail::TruncFloat;
    const float s = static_cast<float>(strength);
    const float c = static_cast<float>(constitution);
    const float w = static_cast<float>(wisdom);
    PhysicDamage.x = AddInt32(PhysicDamage.x, TruncFloat(s * 1.5f));
    PhysicDefence.x = AddInt32(PhysicDefence.x, AddInt32(TruncFloat(s * 0.4f), TruncFloat(c * 0.6f)));
    MagicDamage.x = AddInt32(MagicDamage.x, TruncFloat(w * 1.5f));
    MagicDefence.x = AddInt32(MagicDefence.x, AddInt32(TruncFloat(w * 0.4f), TruncFloat(c * 0.6f)));
    MaxLife.x = AddInt32(MaxLife.x, TruncFloat(s * 2.0f + w * 2.0f + c * 8.0f));
}

bool BattleData::operator==(const BattleData& other) const {
    for (int c = 1; c <= BDC_Count; ++c)
        if (*Pair(c) != *other.Pair(c)) return false;
    return true;
}

// ---- BattleData_Buff ----

TPoint<long>* BattleData_Buff::Pair(int position) {
    if (position < 1 || position > c_PairCount) return nullptr;
    return &Pairs[position - 1];
}

const TPoint<long>* BattleData_Buff::Pair(int position) const {
    if (position < 1 || position > c_PairCount) return nullptr;
    return &Pairs[position - 1];
}

void BattleData_Buff::Clear() {
    for (TPoint<long>& p : Pairs) p = TPoint<long>();
    SuperMan = false;
}

// Turns the classify into up to three pair positions, then adds the same amount and bonus to each.
// Unused slots stay 0, for which Pair returns null, so the loop skips them.
void BattleData_Buff::AddEffect(const SingleBuffEffect& effect) {
    int targets[3] = {0, 0, 0};
    const int c = effect.Classify;
    if (c >= 1 && c <= BDC_Count) {
        targets[0] = c;
    } else if (c == BDEC_AllDamage) {
        targets[0] = BDC_PhysicDamage;
        targets[1] = BDC_MagicDamage;
    } else if (c == BDEC_AllDefence) {
        targets[0] = BDC_PhysicDefence;
        targets[1] = BDC_MagicDefence;
    } else if (c == BDEC_AllPrimary) {
        targets[0] = BDC_Strenth;
        targets[1] = BDC_Dexterity;
        targets[2] = BDC_Intelligence;
    } else if (c >= BDEC_SkillCD && c <= BDEC_SkillStiff) {
        // Classify 53, 54 and 55 land on positions 15, 16 and 17, just past the fourteen stats.
        // GetSpecialValue uses the same mapping, so both must change together.
        targets[0] = 15 + (c - BDEC_SkillCD);
    } else if (c == BDEC_SuperMan) {
        SuperMan = true;
        return;
    } else {
        return;
    }
    for (int t : targets) {
        TPoint<long>* p = Pair(t);
        if (!p) continue;
        p->x = battledata_detail::AddInt32(p->x, effect.Amount);
        p->y = battledata_detail::AddInt32(p->y, effect.Bonus);
    }
}

void BattleData_Buff::Resolve(const BattleData& base) {
    using battledata_detail::AddInt32;
    // first = second = first + base value × second / 1000
    auto resolve = [&](int position) {
        // With base value 1000, added amount 50 and bonus 200 the pair becomes 50 + 200 = 250. The
        // base itself is left out, since GetBattleValue adds it when the stat is read.
        TPoint<long>& p = Pairs[position - 1];
        long v = AddInt32(p.x, _kdxClampToInt32(static_cast<long long>(base.Pair(position)->x) *
                                               static_cast<long long>(p.y) / 1000LL));
        p.x = v;
        p.y = v;
    };
    // The primary pairs go first because the rule below reads their resolved amounts.
    for (int c = BDC_Strenth; c <= BDC_Intelligence; ++c) resolve(c);

    // The rule uses the buffed primary amounts only, not base plus buff.
    BattleData rule;
    rule.AddPrimaryStats(Pairs[BDC_Strenth - 1].x, Pairs[BDC_Dexterity - 1].x, Pairs[BDC_Intelligence - 1].x);
    // These are the five stats AddPrimaryStats writes; a stat added to that rule has to be listed
    // here too.
    const int ruleTargets[] = {BDC_MaxLife, BDC_PhysicDamage, BDC_PhysicDefence, BDC_MagicDamage, BDC_MagicDefence};
    // The gain joins the flat amount, so the layer's own bonus does not scale it: that bonus
    // multiplies the base value only.
    for (int t : ruleTargets) Pairs[t - 1].x = AddInt32(Pairs[t - 1].x, rule.Pair(t)->x);

    // Comes last because resolving overwrites the second component, and a gain added afterwards
    // would leave the two components different.
    for (int c = BDC_MaxLife; c <= BDC_Stiff; ++c) resolve(c);
}

// Reads first components only, so a base block's own bonuses count only if it was resolved
// beforehand.
long BattleData_Buff::GetBattleValue(const BattleData* base, const BattleData_Buff* buff, int classify) {
    if (!base || classify < 1 || classify > BDC_Count) return 0;
    long value = base->Pair(classify)->x;
    if (buff) value = battledata_detail::AddInt32(value, buff->Pair(classify)->x);
    return value;
}

long BattleData_Buff::GetSpecialValue(const BattleData_Buff* buff, int classify, long b) {
    if (classify < BDEC_AllDamage || classify > BDEC_SkillStiff) return 0;
    if (!buff || classify < BDEC_SkillCD) return b;
    const TPoint<long>* p = buff->Pair(15 + (classify - BDEC_SkillCD));
    long long sum = static_cast<long long>(b) + static_cast<long long>(p->x);
    long long factor = static_cast<long long>(p->y) + 1000LL;
    // With b 1000, amount 100 and bonus -200 the result is 1100 × 800 / 1000 = 880. Clamping the
    // sum first keeps the product within 64 bits.
    return _kdxClampToInt32(_kdxClampToInt32(sum) * factor / 1000LL);
}

// ---- BattleAttribute ----

BattleAttribute::BattleAttribute()
    : RoleAttribute(), SkillId(), BD(), HpCount(0), BR(1), BH(1), AI(), Skills(), Reserved(0) {}

BattleAttribute::BattleAttribute(_Ctor c)
    : RoleAttribute(c), SkillId(), BD(), HpCount(0), BR(1), BH(1), AI(), Skills(), Reserved(0) {}

BattleAttribute::~BattleAttribute() {}

signed char BattleAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    RoleAttribute::SerializeXml(node, load);
    kdx_singlebyte::XmlNode* bd = load ? node.FindFirstNode("BD") : node.AddNode(XString("BD"));
    // On loading, a node without a "BD" child leaves the block as it was, and the remaining
    // attributes are still read.
    if (bd) BD.SerializeRoleXml(*bd, load);
    SerializeXmlAttCvtEx(load, node, "SkillId", SkillId, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvtEx(load, node, "HpCount", HpCount, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(load, node, "BR", BR, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(load, node, "BH", BH, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(load, node, "AI", AI, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvtEx(load, node, "Skills", Skills, PropertyGridEditor::GuidVectorConvert<XString>());
    return 1;
}

}  // namespace Tessarine

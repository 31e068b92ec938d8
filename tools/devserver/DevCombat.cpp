/*
 * Turns what a hero has into seven 32-bit combat numbers and reads the tables that this needs.
 * LoadWorldCombat has to run first: it fills world->combat, which HeroCombatValues then only
 * reads. Equipment, fashion, famous persons, formations, passives and the spirit's bonuses are
 * gathered as pairs in a CombatData and weighed by CombatValueOf, while level rows and pet shares
 * go through AttributeCombatValue. Equipment also draws on the world's items, itemIds and forge
 * rows. An id that a table does not hold adds nothing, and sums saturate instead of wrapping.
 */
#include "devserver/DevCombat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/XmlParse.h"
#include "devserver/DevPets.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devcombat_detail {

namespace w = devworld_detail;
using kdx_singlebyte::XmlNode;

// The pair names of a <BD> element, pair 1 first.
const char* const c_PairNames[CombatData::c_Pairs] = {
    "MaxLife",  "MaxMana",   "OriginAnger", "PhysicDamage", "PhysicDefence", "MagicDamage", "MagicDefence",
    "Critical", "Injury",    "MoveSpeed",   "Stiff",        "Strenth",       "Dexterity",   "Intelligence",
};
// Numbered from 1 to match AddPair, so the array index is the number less one. Pairs 12 to 14 have
// no name here; c_PassiveTargets reaches them by number.
enum Pair { kMaxLife = 1, kMaxMana, kOriginAnger, kPhysicDamage, kPhysicDefence, kMagicDamage, kMagicDefence,
            kCritical, kInjury, kMoveSpeed, kStiff };

// The use effector of internal dans.
const char c_InternalDanEffector[] = "0X18FF4DE6539FBAD6";
// Worn slots from this one on take the magic-equipment forge rows.
const uint32_t c_FirstMagicSlot = 7;
// Fashion records 2, 3 and 4 open classes 1, 2 and 3 by VIP level.
const uint32_t c_FirstBonusFashion = 2;
const uint32_t c_LastBonusFashion = 4;

// Saturates at the 32-bit bounds, so a sum past INT32_MAX stays there instead of turning negative.
int32_t Clamp32(long long v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// Casting a float outside the int range is undefined, so NaN and both ends are handled first.
// 2147483647.0f rounds to 2147483648.0f, and the test with >= therefore catches each float too
// large for the cast.
int32_t Trunc(float f) {
    if (std::isnan(f)) return 0;
    if (f >= 2147483647.0f) return INT32_MAX;
    if (f <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(f);
}

// Two numbers apart by ",", ";", spaces or tabs, as the client reads a pair;
// what is not there stays 0.
void ReadPair(const char* text, int64_t* x, int64_t* y) {
    char* end = nullptr;
    const long long a = std::strtoll(text, &end, 10);
    // No digits at the start, as in ";34": both halves keep what they had.
    if (end == text) return;
    *x = Clamp32(a);
    const char* p = end;
    while (*p == ',' || *p == ';' || *p == ' ' || *p == '\t') ++p;
    // A second number needs a separator before it. Without this test "12-5" would read as 12 and
    // -5; with it, y is left alone.
    if (p == end) return;
    const long long b = std::strtoll(p, &end, 10);
    if (end != p) *y = Clamp32(b);
}

// The <BD> child of a record; all zeros without one.
CombatData ReadData(const XmlNode& record) {
    CombatData data;
    const XmlNode* bd = record.FindFirstNode("BD");
    if (!bd) return data;
    // An attribute that is absent leaves its pair at 0, which later code takes as "the item does
    // not have this pair".
    for (int k = 0; k < CombatData::c_Pairs; ++k)
        if (const kdx_singlebyte::XString* v = bd->FindAttrib(c_PairNames[k])) ReadPair(v->c_str(), &data.x[k], &data.y[k]);
    return data;
}

// The result is false in every case, so a caller can set the message and fail in one return
// statement.
bool Bad(const std::string& path, const char* what, std::string* error) {
    *error = path + ": " + what;
    return false;
}

// Each <item> of a table file with its ID; a missing file reads nothing.
template <class Fn>
bool EachRecord(const std::string& path, std::string* error, Fn fn) {
    // fn stores the record itself and returns false to reject it, which ends the walk with an
    // error. Records passed to fn before that stay stored.
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    size_t count = 0;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        uint32_t id = 0;
        // The count goes up before the ID is read, so the 4097th item fails whatever its ID is.
        if (++count > WorldCombat::c_MaxRows || !w::UIntField(*child, "ID", 0xFFFFFFFFull, true, &id))
            return Bad(path, "up to 4096 records, each with a numeric ID", error);
        if (!fn(id, *child)) return Bad(path, "a record with a value out of range", error);
    }
    return true;
}

int32_t PetValue(const DevWorld& world, const CombatHero& hero) {
    const WorldCombat& tables = world.combat;
    if (!hero.pets || tables.petPercents.empty()) return 0;
    const WorldPet* carried = nullptr;
    for (const WorldPet& pet : *hero.pets)
        if (pet.carried) carried = &pet;  // the last carried one, as the client's list takes it
    if (!carried) return 0;
    // A quality past the end of the list uses the last percentage; the empty list was ruled out
    // above, so size() - 1 cannot wrap.
    const size_t row = std::min<size_t>(carried->quality, tables.petPercents.size() - 1);
    const uint32_t p = static_cast<uint32_t>(tables.petPercents[row]);
    // Unsigned 32-bit arithmetic, as the client's pet computes its shares.
    const uint32_t grow = carried->level + 19u;
    // The attribute is divided by 100 before it is multiplied, so its last two digits are lost and
    // anything below 100 gives 0. At level 21, strength 1250 and 150 percent: 40 * 12 * 150 / 100
    // = 720. Reordering the steps changes the result.
    const uint32_t strength = grow * (carried->strength / 100u) * p / 100u;
    const uint32_t intelligence = grow * (carried->intelligence / 100u) * p / 100u;
    // The pet's physique fills the dexterity place of AttributeCombatValue.
    const uint32_t dexterity = grow * (carried->physique / 100u) * p / 100u;
    long long sum = AttributeCombatValue(static_cast<int32_t>(strength), static_cast<int32_t>(intelligence),
                                         static_cast<int32_t>(dexterity));
    for (int32_t id : carried->dans) {
        // Tested before the cast, which would turn a negative id into a large key.
        if (id < 1) continue;
        const auto dan = tables.dans.find(static_cast<uint32_t>(id));
        if (dan != tables.dans.end()) sum += dan->second;
    }
    return Clamp32(sum);
}

// Sums the battle data of the worn goods, their forge bonuses and their gems into one block and
// weighs it once at the end. Fractions are thus cut off once for the whole set, not per item.
int32_t EquipmentValue(const DevWorld& world, const CombatHero& hero) {
    if (!hero.wallets) return 0;
    const WorldCombat& tables = world.combat;
    CombatData total;
    for (const WorldGoods& goods : hero.wallets->wallets[0]) {
        const auto item = world.items.find(goods.itemId);
        if (item == world.items.end()) continue;
        const auto own = tables.items.find(goods.itemId);
        // An item without battle data of its own stays in the loop: v remains 0, so forging adds
        // nothing, but its gems still count.
        const CombatData data = own == tables.items.end() ? CombatData() : own->second;
        total.Add(data);
        // The first pair the item has is the one forging and gems raise.
        int v = 0;
        for (int k = 0; k < CombatData::c_Pairs && v == 0; ++k)
            if (data.x[k] != 0 || data.y[k] != 0) v = k + 1;
        // The starting forge level comes from the item record for magic slots and is 0 for the
        // others. A "Forge" attribute in the goods' own state replaces either; state that is empty
        // or does not parse leaves it as it is.
        uint32_t forge = item->second.slot >= c_FirstMagicSlot ? item->second.forgeLev : 0;
        std::vector<uint32_t> gems;
        if (!goods.xml.empty()) {
            kdx_singlebyte::XmlParse state;
            if (state.Parse(goods.xml.data(), static_cast<unsigned long>(goods.xml.size()))) {
                if (const kdx_singlebyte::XString* f = state.FindAttrib("Forge"))
                    forge = static_cast<uint32_t>(std::strtoul(f->c_str(), nullptr, 10));
                if (const kdx_singlebyte::XString* g = state.FindAttrib("Gems")) {
                    for (const std::string& piece : w::Split(g->c_str(), ";", true)) {
                        // The limit counts gems that were found, so a piece with an unknown id
                        // does not use up an inlay slot.
                        if (gems.size() >= item->second.inlaySlots) break;
                        const auto gem = world.itemIds.find(w::UpperCase(piece));
                        if (gem != world.itemIds.end()) gems.push_back(gem->second);
                    }
                }
            }
        }
        if (v != 0 && forge != 0) {
            int64_t step = 0;
            // Magic rows are looked up by forge level less one, which cannot wrap because forge is
            // not 0 here. The other slots are looked up by the level itself together with the
            // item's level.
            if (item->second.slot >= c_FirstMagicSlot) {
                if (const WorldMagicRow* row = world.forge.Magic(item->second.slot, forge - 1)) step = row->bonus;
            } else if (const WorldForgeRow* row = world.forge.Forge(item->second.slot, forge, item->second.level)) {
                step = row->bonus;
            }
            // The bonus goes to the half of the pair the item's own value uses;
            // physical attack takes magic attack along.
            const bool onValue = data.x[v - 1] != 0;
            // An item with PhysicDamage "120,0" and a step of 30 gets 30 more on the value of
            // pairs 4 and 6. With "0,50" the same 30 would go to the bonus halves, where
            // CombatValueOf weighs each point 85 times as much.
            total.AddPair(v, onValue ? step : 0, onValue ? 0 : step);
            if (v == kPhysicDamage) total.AddPair(kMagicDamage, onValue ? step : 0, onValue ? 0 : step);
        }
        for (uint32_t gemId : gems) {
            const auto gem = tables.items.find(gemId);
            if (gem == tables.items.end()) continue;
            // A gem gives its first non-zero pair, both halves of it, and the break drops the
            // rest. One with MaxLife "500,0" and Critical "20,0" adds just the 500 life.
            for (int k = 0; k < CombatData::c_Pairs; ++k) {
                if (gem->second.x[k] == 0 && gem->second.y[k] == 0) continue;
                total.AddPair(k + 1, gem->second.x[k], gem->second.y[k]);
                if (k + 1 == kPhysicDamage) total.AddPair(kMagicDamage, gem->second.x[k], gem->second.y[k]);
                break;
            }
        }
    }
    return CombatValueOf(total);
}

int32_t FashionValue(const DevWorld& world, const CombatHero& hero) {
    const WorldCombat& tables = world.combat;
    uint32_t classify = 0;
    // Walks down from the highest record so that the best class the VIP level reaches wins:
    // meeting record 4 gives class 3. If none is met, classify stays 0 and the search below looks
    // for class 0.
    for (uint32_t id = c_LastBonusFashion; id >= c_FirstBonusFashion; --id) {
        const auto record = tables.fashions.find(id);
        if (record != tables.fashions.end() && hero.vip >= record->second.vip) {
            classify = id - 1;
            break;
        }
    }
    // The map is ordered by id, so the lowest id wins when several records share profession and
    // class.
    for (const auto& record : tables.fashions)
        if (record.second.profession == hero.profession && record.second.classify == classify)
            return CombatValueOf(record.second.data);
    return 0;
}

// The client's passive kinds: the pairs a kind raises; kinds 100 above
// them lower the same pairs.
struct PassiveTarget {
    // Pair numbers count from 1 as in AddPair; 0 marks an unused place.
    int kind;
    int pairs[3];
};
const PassiveTarget c_PassiveTargets[] = {
    {1, {4, 0, 0}},   {16, {4, 0, 0}},  {2, {5, 0, 0}},    {3, {6, 0, 0}},  {4, {7, 0, 0}},
    {5, {1, 0, 0}},   {6, {2, 0, 0}},   {8, {8, 0, 0}},    {9, {11, 0, 0}}, {10, {12, 0, 0}},
    {11, {13, 0, 0}}, {12, {14, 0, 0}}, {13, {12, 13, 14}}, {14, {9, 0, 0}},
};
// The list decides, not the arithmetic: 109 and 116 are absent, so PassiveValue skips them
// although 9 and 16 raise pairs.
const int c_LoweringKinds[] = {101, 102, 103, 104, 105, 106, 108, 110, 111, 112, 113, 114};

const PassiveTarget* TargetOf(int kind) {
    for (const PassiveTarget& t : c_PassiveTargets)
        if (t.kind == kind) return &t;
    return nullptr;
}

// Adds up the pairs of the hero's passives and weighs them together; an id listed twice counts
// twice. The result can be negative when lowering kinds prevail. Kinds 10 to 14 and 110 to 114
// touch pairs 9 and 12 to 14, for which CombatValueOf has no term, so they do not move the number.
int32_t PassiveValue(const DevWorld& world, const CombatHero& hero) {
    CombatData data;
    for (uint32_t id : hero.passives) {
        const auto found = world.combat.passives.find(id);
        if (found == world.combat.passives.end()) continue;
        const WorldCombat::Passive& p = found->second;
        int sign = 1;
        const PassiveTarget* target = TargetOf(p.kind);
        if (!target && std::find(std::begin(c_LoweringKinds), std::end(c_LoweringKinds), p.kind) !=
                           std::end(c_LoweringKinds)) {
            // Kind 102 with "30,5" takes the target of kind 2, pair 5, and adds -30 and -5 to it.
            target = TargetOf(p.kind - 100);
            sign = -1;
        }
        if (!target) continue;
        for (int k : target->pairs)
            if (k != 0) data.AddPair(k, sign * p.x, sign * p.y);
    }
    return CombatValueOf(data);
}

}  // namespace devcombat_detail

// Saturates after every addition, so once a bound is hit the order of the additions can matter.
void CombatData::Add(const CombatData& other) {
    for (int k = 0; k < c_Pairs; ++k) {
        x[k] = devcombat_detail::Clamp32(x[k] + other.x[k]);
        y[k] = devcombat_detail::Clamp32(y[k] + other.y[k]);
    }
}

void CombatData::AddPair(int k, int64_t addX, int64_t addY) {
    // Lets callers pass a number outside 1 to 14 without writing past the arrays.
    if (k < 1 || k > c_Pairs) return;
    x[k - 1] = devcombat_detail::Clamp32(x[k - 1] + addX);
    y[k - 1] = devcombat_detail::Clamp32(y[k - 1] + addY);
}

int32_t CombatValues::Total() const {
    long long sum = 0;
    for (int32_t v : parts) sum += v;
    return devcombat_detail::Clamp32(sum);
}

// Example: MaxLife "1000,2" and PhysicDamage "200,0" give 115 + 170 + 200 = 485. Injury and pairs
// 12 to 14 have no term. Floats hold whole numbers exactly up to 16777216, so for large totals the
// order of the additions affects the rounding and must be kept.
int32_t CombatValueOf(const CombatData& d) {
    using namespace devcombat_detail;
    // A pair's bonus times its weight in 32-bit integers, then a float term.
    auto onBonus = [&d](int k, int weight) {
        // The product is clamped as an integer before it becomes a float, so a huge bonus
        // saturates here.
        return static_cast<float>(Clamp32(static_cast<long long>(Clamp32(d.y[k - 1])) * weight));
    };
    auto onValue = [&d](int k, float weight) { return weight * static_cast<float>(Clamp32(d.x[k - 1])); };
    float total = onValue(kMaxLife, 0.115f);
    total += onBonus(kMaxLife, 85);
    total += onValue(kPhysicDamage, 1.0f);
    total += onBonus(kPhysicDamage, 85);
    total += onValue(kPhysicDefence, 1.0f);
    total += onBonus(kPhysicDefence, 55);
    total += onValue(kMagicDamage, 1.0f);
    total += onBonus(kMagicDamage, 85);
    total += onValue(kMagicDefence, 1.0f);
    total += onBonus(kMagicDefence, 55);
    total += onValue(kCritical, 1.0f);
    total += onBonus(kCritical, 55);
    // These last four count by value alone; their bonus halves are ignored.
    total += onValue(kMoveSpeed, 20.0f);
    total += onValue(kStiff, 8.0f);
    total += onValue(kMaxMana, 4.0f);
    total += onValue(kOriginAnger, 30.0f);
    return Trunc(total);
}

// Derives life, attack and defence from the attributes, truncates each, then adds them with life
// weighed at 0.115. For 100, 50 and 80: life 940, physical 150 and 88, magic 75 and 68, together
// 489.1, so 489. Truncating only at the end would give other results, since 1.5 * 101 counts as
// 151.
int32_t AttributeCombatValue(int64_t strength, int64_t intelligence, int64_t dexterity) {
    using devcombat_detail::Clamp32;
    using devcombat_detail::Trunc;
    const float s = static_cast<float>(Clamp32(strength));
    const float i = static_cast<float>(Clamp32(intelligence));
    const float d = static_cast<float>(Clamp32(dexterity));
    const int32_t life = Trunc(8.0f * d + (2.0f * s + 2.0f * i));
    const int32_t pa = Trunc(1.5f * s);
    const int32_t pd = Trunc(0.4f * s + 0.6f * d);
    const int32_t ma = Trunc(1.5f * i);
    const int32_t md = Trunc(0.6f * d + 0.4f * i);
    const float inner = static_cast<float>(pa) + 0.115f * static_cast<float>(life);
    return Trunc(static_cast<float>(md) + (static_cast<float>(ma) + (static_cast<float>(pd) + inner)));
}

CombatValues HeroCombatValues(const DevWorld& world, const CombatHero& hero) {
    namespace c = devcombat_detail;
    const WorldCombat& tables = world.combat;
    CombatValues out;
    // role: the row of the hero's level, and the original spirit's bonuses
    long long role = 0;
    // A profession or level without a row leaves the role at 0 before the spirit's share is added.
    const auto rows = tables.levelRows.find(hero.profession);
    if (rows != tables.levelRows.end()) {
        const auto row = rows->second.find(hero.level);
        if (row != rows->second.end())
            role = AttributeCombatValue(row->second[0], row->second[1], row->second[2]);
    }
    if (hero.hasCulture) {
        // The stat kinds need this map because OriginAnger sits between mana and physical attack:
        // kind 2 is pair 4. The amounts go to the value halves.
        static const int c_CulturePairs[6] = {c::kMaxLife,      c::kMaxMana,     c::kPhysicDamage,
                                              c::kPhysicDefence, c::kMagicDamage, c::kMagicDefence};
        CombatData culture;
        for (int k = 0; k < 6; ++k) culture.AddPair(c_CulturePairs[k], hero.culture[k], 0);
        role += CombatValueOf(culture);
    }
    out.parts[0] = c::Clamp32(role);
    out.parts[1] = c::EquipmentValue(world, hero);
    out.parts[2] = c::PetValue(world, hero);
    out.parts[3] = c::FashionValue(world, hero);
    // Persons and formations share one block and one part, so they are truncated together.
    CombatData famous;
    for (uint32_t id : hero.famous) {
        const auto found = tables.famous.find(id);
        if (found != tables.famous.end()) famous.Add(found->second);
    }
    for (uint32_t id : hero.formations) {
        const auto found = tables.formations.find(id);
        if (found != tables.formations.end()) famous.Add(found->second);
    }
    out.parts[4] = CombatValueOf(famous);
    out.parts[5] = c::PassiveValue(world, hero);
    // Guild skills: the devserver's guilds teach none that count.
    out.parts[6] = 0;
    return out;
}

// Writes straight into world->combat, so a false return leaves the tables read up to then in
// place. petPercents is appended to, so the function expects combat tables that are still empty.
bool LoadWorldCombat(DevWorld* world, std::string* error) {
    namespace c = devcombat_detail;
    namespace w = devworld_detail;
    WorldCombat& tables = world->combat;
    // Joined without a separator, so world->dir has to end with one.
    const std::string db = world->dir + "../db/";
    {
        // After the title row: the level, then columns 2-4, 5-7 and 8-10 for
        // professions 1 to 3.
        const std::string path = db + "csv/level.csv";
        // The extra row makes room for the title, which the loop skips by starting at 1.
        const std::vector<std::vector<std::string>> rows = w::CsvRows(path, WorldCombat::c_MaxRows + 1);
        for (size_t i = 1; i < rows.size(); ++i) {
            // A blank line comes as one empty cell and is passed over instead of failing as a bad
            // level.
            if (rows[i].size() == 1 && rows[i][0].empty()) continue;
            uint32_t level = 0;
            if (!w::CsvCell(rows[i], 0, w::c_MaxHeroLevels, &level))
                return c::Bad(path, "rows of level, experience and three numbers per profession", error);
            for (uint32_t p = 1; p <= 3; ++p) {
                std::array<int32_t, 3> row = {0, 0, 0};
                for (size_t k = 0; k < 3; ++k) {
                    uint32_t v = 0;
                    // Profession 2 starts at column 3 * 2 - 1 = 5 and reads columns 5 to 7.
                    if (!w::CsvCell(rows[i], 3 * p - 1 + k, 0x7FFFFFFF, &v))
                        return c::Bad(path, "rows of level, experience and three numbers per profession", error);
                    row[k] = static_cast<int32_t>(v);
                }
                // A level that appears again replaces the earlier row.
                tables.levelRows[p][level] = row;
            }
        }
    }
    if (!c::EachRecord(db + "itemattribute.xml", error, [&](uint32_t id, const kdx_singlebyte::XmlNode& item) {
            if (item.FindFirstNode("BD")) tables.items[id] = c::ReadData(item);
            const kdx_singlebyte::XmlNode* effector = item.FindFirstNode("Effector");
            std::string kind;
            // The ID is upper-cased before the comparison, so a lower-case "0x" form matches too;
            // the constant must therefore stay in capitals. 18 is its length.
            if (effector && w::TextAttr(*effector, "ID", 18, false, &kind) &&
                w::UpperCase(kind) == c::c_InternalDanEffector) {
                int64_t value = 0;
                if (!w::IntAttr(*effector, "CombatValue", INT32_MIN, INT32_MAX, false, &value)) return false;
                tables.dans[id] = static_cast<int32_t>(value);
            }
            return true;
        }))
        return false;
    if (!c::EachRecord(db + "fashionattribute.xml", error, [&](uint32_t id, const kdx_singlebyte::XmlNode& item) {
            WorldCombat::Fashion f;
            if (!w::UIntField(item, "Profession", 0xFFFFFFFFull, false, &f.profession) ||
                !w::UIntField(item, "FashionClassify", 0xFFFFFFFFull, false, &f.classify) ||
                !w::UIntField(item, "VipLevel", 0xFFFFFFFFull, false, &f.vip))
                return false;
            f.data = c::ReadData(item);
            tables.fashions[id] = f;
            return true;
        }))
        return false;
    if (!c::EachRecord(db + "famousattribute.xml", error, [&](uint32_t id, const kdx_singlebyte::XmlNode& item) {
            tables.famous[id] = c::ReadData(item);
            return true;
        }))
        return false;
    if (!c::EachRecord(db + "formationattribute.xml", error, [&](uint32_t id, const kdx_singlebyte::XmlNode& item) {
            tables.formations[id] = c::ReadData(item);
            return true;
        }))
        return false;
    if (!c::EachRecord(db + "skillattribute.xml", error, [&](uint32_t id, const kdx_singlebyte::XmlNode& item) {
            int64_t kind = 0;
            if (!w::IntAttr(item, "Passive", INT32_MIN, INT32_MAX, false, &kind)) return false;
            // Kind 0 is not stored, so such a skill in a passive slot is not found by PassiveValue
            // and adds nothing.
            if (kind == 0) return true;
            WorldCombat::Passive p;
            p.kind = static_cast<int32_t>(kind);
            if (const kdx_singlebyte::XString* v = item.FindAttrib("PassiveValue")) c::ReadPair(v->c_str(), &p.x, &p.y);
            tables.passives[id] = p;
            return true;
        }))
        return false;
    {
        const std::string path = db + "global.xml";
        kdx_singlebyte::XmlParse doc;
        bool present = false;
        std::string ignored;
        // A global table that does not read leaves the pets without a share.
        if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored)) present = false;
        if (present) {
            for (const std::string& piece : w::Split(w::GlobalList(doc, "PetChangePercent"), ",; ")) {
                if (tables.petPercents.size() >= WorldCombat::c_MaxRows) break;
                // A piece that is not a number becomes 0 instead of being dropped, which keeps the
                // entries after it at their pet quality's index.
                tables.petPercents.push_back(static_cast<int32_t>(std::strtol(piece.c_str(), nullptr, 10)));
            }
        }
    }
    return true;
}

}  // namespace devserver

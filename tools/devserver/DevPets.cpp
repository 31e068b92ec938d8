// The hero's pets of the world and the client's pet tables, read as far as
// the pet requests need them.
#include "devserver/DevPets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <iterator>
#include <set>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devpets_detail {

namespace w = devworld_detail;
using kdx_singlebyte::XmlNode;
using w::UIntField;

// Table values stay well inside 31 bits.
const uint64_t c_MaxTableValue = 100000000;

// One bad record fails the whole table, while children that are not "item" are passed over. The
// emplace stands last in the condition, so an egg is stored only after its fields have all read,
// and a repeated id is reported with the same message.
bool LoadEggs(const std::string& path, const XmlNode& doc, WorldPets* pets, std::string* error) {
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        uint32_t id = 0;
        WorldPetEgg e;
        if (pets->eggs.size() >= WorldPets::c_MaxEggs || !UIntField(*child, "ID", 0xFFFFFFFFull, true, &id) ||
            !UIntField(*child, "StrengthAptMinValue", c_MaxTableValue, false, &e.strengthMin) ||
            !UIntField(*child, "StrengthAptMaxValue", c_MaxTableValue, false, &e.strengthMax) ||
            !UIntField(*child, "IntelligenceAptMinValue", c_MaxTableValue, false, &e.intelligenceMin) ||
            !UIntField(*child, "IntelligenceAptMaxValue", c_MaxTableValue, false, &e.intelligenceMax) ||
            !UIntField(*child, "PhysiqueAptMinValue", c_MaxTableValue, false, &e.physiqueMin) ||
            !UIntField(*child, "PhysiqueAptMaxValue", c_MaxTableValue, false, &e.physiqueMax) ||
            !pets->eggs.emplace(id, e).second) {
            *error = path + ": up to 1024 egg records of distinct ids with aptitude values up to 100000000";
            return false;
        }
        // As the client loads them: a maximum is at least its minimum + 1.
        WorldPetEgg& kept = pets->eggs[id];
        // An egg with minimum 50 and maximum 40 is kept as 50 to 51. The + 1 cannot wrap, because
        // a minimum is at most 100000000.
        kept.strengthMax = std::max(kept.strengthMax, kept.strengthMin + 1);
        kept.intelligenceMax = std::max(kept.intelligenceMax, kept.intelligenceMin + 1);
        kept.physiqueMax = std::max(kept.physiqueMax, kept.physiqueMin + 1);
    }
    return true;
}

// Items without a readable ID are left out silently. LoadHeroPets checks pets against this set and
// takes an empty one as "no table", not as "no valid record".
std::set<uint32_t> RecordIds(const XmlNode& doc) {
    std::set<uint32_t> ids;
    for (const auto& child : doc.m_Nodes) {
        uint32_t id = 0;
        if (child && w::NameIs(*child, "item") && UIntField(*child, "ID", 0xFFFFFFFFull, true, &id)) ids.insert(id);
    }
    return ids;
}

// Used for the two cost lists in LoadGlobal; the star table there is split by its own set, which
// lacks the '\b'.
const char c_ListSeparators[] = ",; \t\r\n\b";
const size_t c_MaxListRows = 64;

// C's atoi, clamped to 32 bits where atoi would overflow.
int32_t AtoI(const std::string& text) {
    // strtoll skips leading blanks and stops at the first character that is no digit: "12ab" gives
    // 12, "abc" gives 0 and "3000000000" is clamped to 2147483647. Text too long even for 64 bits
    // comes back as the 64-bit limit and is clamped the same way.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, v)));
}

// A GUID read as the client reads it, in the upper-case form of the tables'
// texts; false for the null GUID (also what text that is no GUID reads as).
bool CanonicalGuid(const std::string& text, std::string* out) {
    // The type matches %8lx; the width of 8 digits keeps the value within 32 bits even where
    // unsigned long is wider.
    unsigned long d1 = 0;
    unsigned d2 = 0, d3 = 0, b[8] = {};
    // All eleven numbers must be read, so a text that starts with a brace fails, while text after
    // the last number is not looked at. On this failure *out is left alone; for the null GUID it
    // is written although the result is false.
    if (std::sscanf(text.c_str(), "%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0], &b[1],
                    &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 11)
        return false;
    // The canonical form is 36 characters and a terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", d1, d2, d3,
                  b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    *out = buffer;
    return *out != "00000000-0000-0000-0000-000000000000";
}

// The lookup is exact, so callers pass the text CanonicalGuid made. An unknown GUID gives 0.
uint32_t ItemOfGuid(const DevWorld& world, const std::string& guid) {
    const auto item = world.itemIds.find(guid);
    return item == world.itemIds.end() ? 0 : item->second;
}

// Each pet record's "ProduceItemList", when it names an item set.
std::map<uint32_t, std::string> ProduceLists(const XmlNode& doc) {
    // Records with no set, or with the null GUID, are not in the map, and when it stays empty
    // LoadWorldPets does not open the item set table. If an id comes twice, the later record with
    // a readable set wins.
    std::map<uint32_t, std::string> lists;
    for (const auto& child : doc.m_Nodes) {
        uint32_t id = 0;
        std::string text, guid;
        if (child && w::NameIs(*child, "item") && UIntField(*child, "ID", 0xFFFFFFFFull, true, &id) &&
            w::TextAttr(*child, "ProduceItemList", 64, false, &text) && CanonicalGuid(text, &guid))
            lists[id] = guid;
    }
    return lists;
}

const size_t c_MaxSetItems = 256;

// The dans of each item set a pet record names: its entries that are items
// of Classify 11, in order. Other entries are no dan to give.
void LoadProduce(const XmlNode& doc, const DevWorld& world, const std::map<uint32_t, std::string>& lists,
                 WorldPets* pets) {
    // This takes two passes: first each set is reduced to its dans under its GUID, then the pet
    // records are joined to them, so the order of sets in the file does not matter. LoadFoods must
    // have run before, because an entry counts as a dan only if pets->foods has it.
    std::map<std::string, std::vector<uint32_t>> sets;
    for (const auto& child : doc.m_Nodes) {
        std::string text, guid;
        if (!child || !w::NameIs(*child, "item") || !w::TextAttr(*child, "Guid", 64, false, &text) ||
            !CanonicalGuid(text, &guid))
            continue;
        std::vector<uint32_t> dans;
        size_t entries = 0;
        for (const auto& entry : child->m_Nodes) {
            // The count goes up only for "item" children, since the name is tested first. Entries
            // past the 256th are ignored and are no error.
            if (!entry || !w::NameIs(*entry, "item") || ++entries > c_MaxSetItems) continue;
            std::string itemText, itemGuid;
            if (!w::TextAttr(*entry, "GuidItem", 64, false, &itemText) || !CanonicalGuid(itemText, &itemGuid))
                continue;
            const uint32_t item = ItemOfGuid(world, itemGuid);
            const auto food = pets->foods.find(item);
            // LoadFoods keeps pet eggs and internal dans only, so other items are not found at
            // all, and the classify test takes out the eggs.
            if (food != pets->foods.end() && food->second.classify == WorldPetFood::c_InternalDan)
                dans.push_back(item);
        }
        // emplace keeps the first set of a GUID; a later one with the same GUID is ignored, even
        // if the first has no dans.
        sets.emplace(guid, std::move(dans));
    }
    for (const auto& list : lists) {
        const auto set = sets.find(list.second);
        // An empty set is not stored, so a record found in produce has at least one dan to pick
        // from.
        if (set != sets.end() && !set->second.empty()) pets->produce[list.first] = set->second;
    }
}

// Rows the client would not read (fewer than six pairs, no numbers) are
// skipped as it skips them.
void LoadGlobal(const XmlNode& doc, const DevWorld& world, WorldPets* pets) {
    // A token is one quality's row, with a "low&high" pair for each star: in "80&100-90&110-..."
    // star 0 has 80 to 100 percent and star 1 has 90 to 110. StarPercent indexes the rows by
    // quality and the pairs by star.
    for (const std::string& token : w::Split(w::GlobalList(doc, "PetUpStarTable"), ",; \t\r\n")) {
        if (pets->upStar.size() >= WorldPets::c_MaxRows) break;
        const std::vector<std::string> rowPairs = w::Split(token, "-");
        // A skipped row leaves no gap, so the next good row takes its quality index. Pairs beyond
        // c_Pairs are not read.
        if (rowPairs.size() < static_cast<size_t>(WorldPets::c_Pairs)) continue;
        std::vector<WorldStarPercent> row;
        for (int k = 0; k < WorldPets::c_Pairs; ++k) {
            const std::vector<std::string> parts = w::Split(rowPairs[static_cast<size_t>(k)], "&");
            uint64_t low = 0, high = 0;
            if (parts.size() < 2 || !w::ParseU64(parts[0].c_str(), c_MaxTableValue, &low) ||
                !w::ParseU64(parts[1].c_str(), c_MaxTableValue, &high))
                break;
            row.push_back(WorldStarPercent{static_cast<int32_t>(low), static_cast<int32_t>(high)});
        }
        // A pair that did not read ended the inner loop early, so the row is short and is dropped
        // as a whole.
        if (row.size() == static_cast<size_t>(WorldPets::c_Pairs)) pets->upStar.push_back(std::move(row));
    }
    // The client keeps the tokens of at least two (three) '&'-parts, empty
    // parts dropped, and reads their numbers as C's atoi does.
    std::vector<std::vector<std::string>> consumes;
    for (const std::string& token : w::Split(w::GlobalList(doc, "PetOptionConsume"), c_ListSeparators)) {
        if (consumes.size() >= c_MaxListRows) break;
        std::vector<std::string> parts = w::Split(token, "&");
        if (parts.size() >= 2) consumes.push_back(std::move(parts));
    }
    // "10&GUID&3" makes a rule of level 10 and three of that item. Parts after the third are
    // ignored.
    for (const std::string& token : w::Split(w::GlobalList(doc, "PetOpenAcupointRequest"), c_ListSeparators)) {
        if (pets->acupoints.size() >= c_MaxListRows) break;
        const std::vector<std::string> parts = w::Split(token, "&");
        if (parts.size() < 3) continue;
        WorldAcupointRule rule;
        rule.level = AtoI(parts[0]);
        std::string guid;
        // Two separate facts are kept: material tells whether the rule names an item at all, and
        // item is 0 also when it names one the world does not have. Code that looked at item alone
        // could not tell the two apart.
        rule.material = CanonicalGuid(parts[1], &guid);
        rule.item = rule.material ? ItemOfGuid(world, guid) : 0;
        rule.count = AtoI(parts[2]);
        pets->acupoints.push_back(rule);
    }
    // This return stands after the acupoint loop so that those rules load even without costs. It
    // also guards the lines below: size() - 1 would wrap on an empty list. With one entry the
    // gathering cost is entry 0, with three it is entry 1.
    if (consumes.empty()) return;
    // Gathering: entry 1, or the last.
    const std::vector<std::string>& gather = consumes[std::min<size_t>(1, consumes.size() - 1)];
    std::string guid;
    // Both parts exist, because only tokens of at least two parts were kept.
    pets->gatherCost.item = CanonicalGuid(gather[0], &guid) ? ItemOfGuid(world, guid) : 0;
    pets->gatherCost.count = AtoI(gather[1]);
    const std::vector<std::string>& parts = consumes[0];
    uint64_t count = 0;
    // The reset cost is entry 0 and is read more strictly than the gathering cost: a count that is
    // no plain number, or a GUID the world does not know, leaves resetItem and resetCount at their
    // defaults. The two are set together or not at all.
    if (!w::ParseU64(parts[1].c_str(), 0x7FFFFFFF, &count)) return;
    const auto item = world.itemIds.find(w::UpperCase(parts[0]));
    if (item == world.itemIds.end()) return;
    pets->resetItem = item->second;
    pets->resetCount = static_cast<uint32_t>(count);
}

// The effector classes whose Exp a devouring counts.
const char c_PetEggEffector[] = "0XF418F571525D028F";
// Both class texts are compared with an upper-cased attribute, so they must be written in upper
// case, the X included.
const char c_InternalDanEffector[] = "0X18FF4DE6539FBAD6";
const int64_t c_DevouringEggClassify = 1;
const size_t c_MaxLevelRows = 4096;

// Fills pets->foods, on which LoadProduce depends. If an id comes twice the later record replaces
// the earlier one, unlike the eggs, where a repeated id is an error.
bool LoadFoods(const std::string& path, const XmlNode& doc, WorldPets* pets, std::string* error) {
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        uint32_t id = 0;
        WorldPetFood food;
        if (!UIntField(*child, "ID", 0xFFFFFFFFull, true, &id) ||
            !UIntField(*child, "Classify", 0xFFFFFFFFull, false, &food.classify))
            continue;  // the item table's own loader tells about such records
        // Tested before the effector is read, so an odd effector on some other kind of item cannot
        // fail the load.
        if (food.classify != WorldPetFood::c_PetEgg && food.classify != WorldPetFood::c_InternalDan) continue;
        const XmlNode* effector = child->FindFirstNode("Effector");
        std::string kind;
        if (effector && w::TextAttr(*effector, "ID", 18, false, &kind)) {
            kind = w::UpperCase(kind);
            // The effector class must fit the item's kind: an egg carrying the dan class, or the
            // reverse, is kept but its Exp is not taken over.
            const bool counted = food.classify == WorldPetFood::c_PetEgg ? kind == c_PetEggEffector
                                                                         : kind == c_InternalDanEffector;
            int64_t exp = 0, eggClassify = 0;
            // The client would add a negative Exp as a huge unsigned one.
            if (!w::IntAttr(*effector, "Exp", 0, INT32_MAX, false, &exp) ||
                !w::IntAttr(*effector, "PetEggClassify", INT32_MIN, INT32_MAX, false, &eggClassify)) {
                *error = path + ": item " + std::to_string(id) +
                         ": an effector's Exp is 0..2147483647 and its PetEggClassify a 32-bit number";
                return false;
            }
            if (counted) food.exp = static_cast<uint32_t>(exp);
            // Three things are needed: the egg's own effector class, the item being a pet egg, and
            // the matching PetEggClassify. An effector without that attribute leaves eggClassify
            // at 0, which does not match.
            food.devouringEgg =
                counted && food.classify == WorldPetFood::c_PetEgg && eggClassify == c_DevouringEggClassify;
        }
        // Stored also without a counted effector, because LoadProduce must find a dan here
        // whatever its Exp.
        pets->foods[id] = food;
    }
    return true;
}

// The client skips the title row; every further row needs its level and
// experience, and a level's first row is the one the client finds.
bool LoadLevels(const std::string& path, WorldPets* pets, std::string* error) {
    // The extra row is the title. A result without rows is no error: levelExp stays empty and
    // LevelNeed then answers false for any level.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, c_MaxLevelRows + 1);
    for (size_t i = 1; i < rows.size(); ++i) {
        // A blank line reads as one empty cell and is passed over; without this test it would fail
        // the table.
        if (rows[i].size() == 1 && rows[i][0].empty()) continue;
        uint32_t level = 0;
        uint32_t exp = 0;
        if (!w::CsvCell(rows[i], 0, 0x7FFFFFFF, &level) || !w::CsvCell(rows[i], 1, 0x7FFFFFFF, &exp)) {
            *error = path + ": rows of level, experience (both up to 2147483647)";
            return false;
        }
        pets->levelExp.emplace(level, exp);
    }
    return true;
}

// The experience that takes a pet out of its level, as the client finds it;
// false for a level the table does not name (or no table).
bool LevelNeed(const WorldPets& pets, uint32_t level, uint32_t* need) {
    const std::map<uint32_t, uint32_t>& rows = pets.levelExp;
    // std::prev below needs at least one row.
    if (rows.empty()) return false;
    const auto last = std::prev(rows.end());
    // A level above the last row costs what the last row says. With rows 1: 100 and 2: 200, level
    // 5 needs 200, while level 0 is unknown. A gap inside the table is unknown as well.
    const auto row = level > last->first ? last : rows.find(level);
    if (row == rows.end()) return false;
    *need = row->second;
    return true;
}

// record, egg and the three aptitudes are required, the rest may be missing. *pet can be half
// filled when this returns false, so the caller must drop it.
bool LoadPet(const XmlNode& node, WorldPet* pet) {
    std::string carried;
    if (!UIntField(node, "record", 0xFFFFFFFFull, true, &pet->record) || pet->record == 0 ||
        !UIntField(node, "egg", 0xFFFFFFFFull, true, &pet->egg) ||
        !UIntField(node, "exp", 0x7FFFFFFFull, false, &pet->exp) ||
        !UIntField(node, "level", 0x7FFFFFFFull, false, &pet->level) ||
        !UIntField(node, "quality", WorldPets::c_MaxQuality, false, &pet->quality) ||
        !UIntField(node, "star", WorldPets::c_MaxStar, false, &pet->star) ||
        !UIntField(node, "strength", c_MaxTableValue, true, &pet->strength) ||
        !UIntField(node, "intelligence", c_MaxTableValue, true, &pet->intelligence) ||
        !UIntField(node, "physique", c_MaxTableValue, true, &pet->physique) ||
        !w::TextAttr(node, "carried", 8, false, &carried))
        return false;
    // Text other than "1" or "true" in any letter case means not carried; it is no error.
    pet->carried = carried == "1" || w::UpperCase(carried) == "TRUE";
    static const char* const c_DanNames[WorldPet::c_DanSlots] = {"dan0", "dan1", "dan2", "dan3"};
    for (int k = 0; k < WorldPet::c_DanSlots; ++k) {
        // Starts from the slot's own default, so a missing attribute leaves the slot as it was.
        // The 64-bit signed type carries the -1 of an empty slot as well as any item id.
        int64_t v = pet->dans[k];
        if (!w::IntAttr(node, c_DanNames[k], -1, 0x7FFFFFFF, false, &v)) return false;
        pet->dans[k] = static_cast<int32_t>(v);
    }
    return true;
}

bool LoadHeroPets(const std::string& path, const XmlNode& doc, const std::set<uint32_t>& records,
                  WorldPets* pets, std::string* error) {
    size_t carried = 0;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "pet")) continue;
        WorldPet pet;
        if (pets->heroPets.size() >= WorldPets::c_MaxPets || !LoadPet(*child, &pet)) {
            *error = path + ": up to 64 <pet record= egg= strength= intelligence= physique=> (quality and star "
                            "0..5, dan0..dan3 -1 or an item id)";
            return false;
        }
        // The check applies only when the table gave records; without it a world that lacks the
        // table could not load any pet. The egg check below works the same way.
        if (!records.empty() && !records.count(pet.record)) {
            *error = path + ": pet record " + std::to_string(pet.record) + " is not in db/petattribute.xml";
            return false;
        }
        if (!pets->eggs.empty() && !pets->eggs.count(pet.egg)) {
            *error = path + ": pet egg " + std::to_string(pet.egg) + " is not in db/peteggattribute.xml";
            return false;
        }
        carried += pet.carried ? 1 : 0;
        pets->heroPets.push_back(pet);
    }
    // Counted over the whole list and judged at the end, so the error does not depend on the order
    // of the pets.
    if (carried > 1) {
        *error = path + ": at most one pet is carried";
        return false;
    }
    return true;
}

}  // namespace devpets_detail

// A quality past the last row uses the last row: with three rows, quality 5 reads row 2. A star
// past the last pair gives nullptr instead, and that is how RaisePetStar learns that a pet can
// rise no further.
const WorldStarPercent* WorldPets::StarPercent(uint32_t quality, uint32_t star) const {
    if (upStar.empty()) return nullptr;
    const std::vector<WorldStarPercent>& row = upStar[std::min<size_t>(quality, upStar.size() - 1)];
    return star < row.size() ? &row[star] : nullptr;
}

// An acupoint past the last rule uses the last rule. The rule is returned by value so that an
// empty table can answer with a default one.
WorldAcupointRule WorldPets::AcupointRule(uint32_t acupoint) const {
    if (acupoints.empty()) return WorldAcupointRule();
    return acupoints[std::min<size_t>(acupoint, acupoints.size() - 1)];
}

// Fills out in the order strength, intelligence, physique, and leaves it untouched when it returns
// false for an unknown egg or star. The low end is a share of the egg's minimum, the high end of
// its maximum: a pair of 50 and 150 on an egg of 61 to 81 gives 30.5 and 121.5, cut to 30 and 121.
bool PetRanges(const WorldPets& pets, const WorldPet& pet, PetAptitudeRange out[3]) {
    const auto egg = pets.eggs.find(pet.egg);
    const WorldStarPercent* pair = pets.StarPercent(pet.quality, pet.star);
    if (egg == pets.eggs.end() || !pair) return false;
    const float a = static_cast<float>(pair->low) / 100.0f;
    const float b = static_cast<float>(pair->high) / 100.0f;
    const WorldPetEgg& e = egg->second;
    const uint32_t mins[3] = {e.strengthMin, e.intelligenceMin, e.physiqueMin};
    const uint32_t maxs[3] = {e.strengthMax, e.intelligenceMax, e.physiqueMax};
    for (int k = 0; k < 3; ++k) {
        // Table values are bounded, so the products stay far inside 32 bits.
        out[k].low = static_cast<uint32_t>(std::trunc(a * static_cast<float>(mins[k])));
        out[k].high = static_cast<uint32_t>(std::trunc(b * static_cast<float>(maxs[k])));
        // A pair whose high percent is far below its low one could turn the range round: 100
        // percent of 60 and 50 percent of 80 give 60 and 40, which becomes 60 to 60.
        if (out[k].high < out[k].low) out[k].high = out[k].low;
    }
    return true;
}

// Adds the experience spent on the levels below the pet's own to what it holds now. With rows 0:
// 10, 1: 20 and 2: 30, a pet of level 5 with 7 exp gives 7 + 60 for the rows, and levels 3 and 4
// add 30 each: 127 in all.
uint64_t PetDevourExp(const WorldPets& pets, const WorldPet& pet) {
    uint64_t sum = pet.exp;
    const std::map<uint32_t, uint32_t>& rows = pets.levelExp;
    if (rows.empty()) return sum;
    // Levels 0 .. level - 1: each that a row names, then those past the
    // last row at its experience, counted at once.
    for (auto row = rows.begin(); row != rows.end() && row->first < pet.level; ++row) sum += row->second;
    // The first level no row covers. Being 64-bit it also makes the product below 64-bit, so a
    // high level does not wrap it.
    const uint64_t pastLast = static_cast<uint64_t>(rows.rbegin()->first) + 1;
    if (pet.level > pastLast) sum += (pet.level - pastLast) * rows.rbegin()->second;
    return sum;
}

// Raises the pet level by level until its exp no longer covers the next one, the table does not
// know its level, or it has reached the hero's level. With rows 1: 100 and 2: 200, a pet of level
// 1 holding 50 that gains 300 under a level 10 hero ends at level 3 with 50 left.
void AddPetExp(const WorldPets& pets, WorldPet* pet, uint32_t gain, uint32_t heroLevel) {
    // Added in 64 bits and clamped, so a large gain cannot wrap round to a small exp.
    pet->exp = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(pet->exp) + gain, UINT32_MAX));
    const std::map<uint32_t, uint32_t>& rows = pets.levelExp;
    for (;;) {
        uint32_t need = 0;
        if (!devpets_detail::LevelNeed(pets, pet->level, &need) || pet->exp < need) return;
        // At the hero's level the exp is held at exactly what the level needs and the surplus is
        // lost. This test must stay before the subtraction of levels below, which is unsigned and
        // would wrap for a pet above its hero.
        if (pet->level >= heroLevel) {
            pet->exp = need;
            return;
        }
        if (!rows.empty() && pet->level >= rows.rbegin()->first) {
            // Every further level costs the same: rise at once.
            const uint32_t room = heroLevel - pet->level;
            // A free level would divide by zero; the pet then simply rises to the hero's level.
            // Otherwise at least one step is affordable here, since exp >= need and level <
            // heroLevel, so the loop always moves on. With need 100, exp 900, level 10 and hero
            // level 15 it takes 5 steps, leaving 400, and the next pass cuts that to 100.
            const uint32_t affordable = need == 0 ? room : pet->exp / need;
            const uint32_t steps = std::min(room, affordable);
            pet->level += steps;
            pet->exp -= static_cast<uint32_t>(static_cast<uint64_t>(steps) * need);
            continue;
        }
        // While rows still differ each level is paid at its own price. If the new level falls into
        // a gap of the table, LevelNeed stops the climb there.
        pet->level += 1;
        pet->exp -= need;
    }
}

unsigned PetDanCount(const WorldPet& pet) {
    unsigned n = 0;
    // Both -1 and 0 count as an empty slot.
    for (int32_t dan : pet.dans) n += dan > 0 ? 1 : 0;
    return n;
}

// The pair of the next star is looked up before anything changes, so a pet at its top star or with
// an unknown egg is returned as it was. The fed pet is only read; removing it is left to the
// caller.
bool RaisePetStar(const WorldPets& pets, WorldPet* rising, const WorldPet& fed) {
    const auto egg = pets.eggs.find(rising->egg);
    const WorldStarPercent* pair = pets.StarPercent(rising->quality, rising->star + 1);
    if (egg == pets.eggs.end() || !pair) return false;
    rising->star += 1;
    const float ratio = static_cast<float>(pair->low) / 100.0f;
    // The least aptitude the new star grants: the pair's low percent of the egg's maximum, not of
    // its minimum as in PetRanges. At 50 percent a maximum of 81 gives 40.
    const auto floor = [ratio](uint32_t eggMax) -> uint32_t {
        const float v = ratio * static_cast<float>(eggMax);
        // Converting a float outside the target's range to an integer is undefined in C++, so both
        // ends are caught first; written as a negation, the test also catches NaN.
        if (!(v > 0.0f)) return 0;
        if (v >= 4294967296.0f) return UINT32_MAX;
        return static_cast<uint32_t>(v);
    };
    const WorldPetEgg& e = egg->second;
    // An aptitude never drops by rising: with 70 of its own, 90 from the fed pet and a floor of 80
    // it becomes 90.
    rising->strength = std::max({rising->strength, fed.strength, floor(e.strengthMax)});
    rising->intelligence = std::max({rising->intelligence, fed.intelligence, floor(e.intelligenceMax)});
    rising->physique = std::max({rising->physique, fed.physique, floor(e.physiqueMax)});
    return true;
}

// Everything is gathered in a local WorldPets, and world->pets is replaced only once all of it has
// read. The order matters: eggs and records come before the hero's pets that are checked against
// them, and foods before the produce sets. world->itemIds and hasHero must already be filled in.
bool LoadWorldPets(DevWorld* world, std::string* error) {
    namespace p = devpets_detail;
    namespace w = devworld_detail;
    WorldPets pets;
    bool present = false;
    {
        // Each document has its own block, so one parsed table is released before the next is
        // read.
        kdx_singlebyte::XmlParse doc;
        const std::string path = world->dir + "../db/peteggattribute.xml";
        if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !p::LoadEggs(path, doc, &pets, error)) return false;
    }
    std::set<uint32_t> records;
    std::map<uint32_t, std::string> produceLists;
    {
        kdx_singlebyte::XmlParse doc;
        const std::string path = world->dir + "../db/petattribute.xml";
        if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present) {
            records = p::RecordIds(doc);
            produceLists = p::ProduceLists(doc);
        }
    }
    {
        kdx_singlebyte::XmlParse doc;
        std::string ignored;
        // Trouble with global.xml is ignored. The pets then load without star rows, acupoint rules
        // or costs, and StarPercent answers nullptr.
        if (w::ParseWorldFile(world->dir + "../db/global.xml", "global", &doc, &present, &ignored) && present)
            p::LoadGlobal(doc, *world, &pets);
    }
    {
        kdx_singlebyte::XmlParse doc;
        const std::string path = world->dir + "../db/itemattribute.xml";
        if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !p::LoadFoods(path, doc, &pets, error)) return false;
    }
    if (!produceLists.empty()) {
        kdx_singlebyte::XmlParse doc;
        const std::string path = world->dir + "../db/itemsetattribute.xml";
        if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present) p::LoadProduce(doc, *world, produceLists, &pets);
    }
    if (!p::LoadLevels(world->dir + "../db/csv/pet_level.csv", &pets, error)) return false;
    // The hero's own pets come last, as they need the egg and record tables; a world without a
    // hero gets the tables alone.
    if (world->hasHero) {
        kdx_singlebyte::XmlParse doc;
        const std::string path = world->dir + "hero.xml";
        if (!w::ParseWorldFile(path, "hero", &doc, &present, error)) return false;
        if (present && !p::LoadHeroPets(path, doc, records, &pets, error)) return false;
    }
    world->pets = std::move(pets);
    return true;
}

}  // namespace devserver

// The tower's and the battle activities' tables, and each hero's tower.
#include "devserver/DevTower.h"

#include <algorithm>
#include <set>

#include "base/XmlParse.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devtower_detail {

namespace w = devworld_detail;
typedef TowerTables T;
using kdx_singlebyte::XmlNode;

// Columns of time_prision.csv (column 0 the row's number).
const size_t c_AwardColumn = 7;
// The highest column that is read. A row long enough to hold it therefore holds the award column
// as well, and LoadFloors tests the length against this one alone.
const size_t c_BoxGoldColumn = 9;
const size_t c_MaxEBuff = 256;

// Makes GUID texts comparable by dropping braces and spaces and turning the rest to upper case, so
// "{ab-1}" and "AB-1" give one key. The keys of world.itemIds are upper-cased and nothing more, so
// a match relies on the item table writing its GUIDs without braces.
std::string GuidKey(std::string text) {
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
        text.end());
    return w::UpperCase(text);
}

// Item sets by GUID: every item of the set the item table knows, with its count.
std::map<std::string, RewardItems> LoadItemSets(const std::string& path, const DevWorld& world) {
    std::map<std::string, RewardItems> sets;
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    // The error text is dropped on purpose of the signature: a file that is absent or does not
    // parse gives an empty map, the floors then carry no award, and the load goes on.
    if (!w::ParseWorldFile(path, "Table", &doc, &present, &ignored) || !present) return sets;
    for (const auto& child : doc.m_Nodes) {
        if (sets.size() >= T::c_MaxItemSets) break;
        std::string guid;
        if (!child || !w::NameIs(*child, "item") || !w::TextAttr(*child, "Guid", 64, true, &guid)) continue;
        RewardItems items;
        long pos = 0;
        while (const XmlNode* entry = child->FindNextNode(pos, "item")) {
            std::string itemGuid;
            // A missing ItemCount leaves this 1 standing. A count that is 0 or out of range drops
            // this entry and not the whole set.
            uint32_t count = 1;
            if (items.size() >= WorldRewards::c_MaxPrizes) break;
            if (!w::TextAttr(*entry, "GuidItem", 64, true, &itemGuid) ||
                !w::UIntField(*entry, "ItemCount", T::c_MaxTableValue, false, &count) || count == 0)
                continue;
            // Items the table does not know are passed over, so a set may come out shorter than it
            // is written, or empty.
            const auto item = world.itemIds.find(GuidKey(itemGuid));
            if (item != world.itemIds.end()) items.emplace_back(item->second, count);
        }
        // Of two sets with the same GUID the later one replaces the earlier.
        sets[GuidKey(guid)] = std::move(items);
    }
    return sets;
}

// Data rows after the header; the table ends at the first row that does not read.
void LoadFloors(const std::string& path, const std::map<std::string, RewardItems>& sets, TowerTables* out) {
    // One row more than the floor limit, because row 0 is the header and is skipped below.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, T::c_MaxFloors + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        TowerFloor floor;
        // The loop stops here instead of skipping the row, since floors are found by position:
        // leaving a row out would move every later floor down by one. A blank line has a single
        // cell and so ends the table, while an empty gold cell reads as 0 and does not.
        if (rows[r].size() <= c_BoxGoldColumn ||
            !w::CsvCell(rows[r], c_BoxGoldColumn, T::c_MaxTableValue, &floor.boxGold))
            break;
        // A floor whose award set is unknown still counts as a floor, with an empty award.
        const auto set = sets.find(GuidKey(rows[r][c_AwardColumn]));
        if (set != sets.end()) floor.award = set->second;
        out->floors.push_back(std::move(floor));
    }
}

// Takes the first number of the list, so "50,100" gives 50. A file that is absent or unreadable,
// an empty list or a first value that is not a 31-bit number leaves the price as it was.
void LoadAttackGold(const std::string& path, TowerTables* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    const std::vector<std::string> values = w::Split(w::GlobalList(doc, "TimePrisionAttack"), ",; \t\r\n");
    uint64_t v = 0;
    if (!values.empty() && w::ParseU64(values[0].c_str(), T::c_MaxTableValue, &v))
        out->attackGold = static_cast<uint32_t>(v);
}

// Records that do not read are left out.
void LoadUnits(const std::string& path, TowerTables* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, &ignored) || !present) return;
    std::set<uint32_t> ids;
    for (const auto& child : doc.m_Nodes) {
        if (out->units.size() >= T::c_MaxUnits) break;
        if (!child || !w::NameIs(*child, "item")) continue;
        BattleActivityUnitRow u;
        const uint64_t m = T::c_MaxTableValue;
        // The id is entered into ids last, after the other fields have read. A broken record thus
        // does not use up its id, and of two good records with one id the first stays.
        if (!w::UIntField(*child, "ID", m, true, &u.id) || u.id == 0 ||
            !w::UIntField(*child, "nLevel", m, false, &u.level) ||
            !w::UIntField(*child, "nMoney", m, false, &u.copper) ||
            !w::UIntField(*child, "nGold", m, false, &u.gold) ||
            !w::UIntField(*child, "nPhysical", m, false, &u.stamina) ||
            !w::UIntField(*child, "nNum", m, false, &u.num) ||
            !w::UIntField(*child, "mapid", m, false, &u.stage) || !ids.insert(u.id).second)
            continue;
        out->units.push_back(u);
    }
}

// One wave of monsters (npc, x, y, hits).
bool LoadFight(const XmlNode& node, WorldBattleLevel* level) {
    typedef DevWorldLimits L;
    WorldBattleScene scene;
    WorldBattleWave wave;
    if (!w::UIntField(node, "scene", 0xFFFFFFFFull, true, &scene.sceneId) || scene.sceneId == 0) return false;
    for (const auto& child : node.m_Nodes) {
        if (!child || !w::NameIs(*child, "monster")) continue;
        WorldBattleMonster m;
        if (wave.monsters.size() >= L::c_MaxWaveMonsters ||
            !w::UIntField(*child, "npc", 0xFFFFFFFFull, true, &m.npcId) || m.npcId == 0 ||
            !w::UIntField(*child, "x", 0xFFFFFFFFull, true, &m.x) ||
            !w::UIntField(*child, "y", 0xFFFFFFFFull, true, &m.y) ||
            !w::UIntField(*child, "hits", L::c_MaxHits, false, &m.hits) || m.hits == 0)
            return false;
        wave.monsters.push_back(m);
    }
    // A floor needs something to fight, so a scene without monsters refuses the whole tower file.
    if (wave.monsters.empty()) return false;
    scene.waves.push_back(std::move(wave));
    level->scenes.push_back(std::move(scene));
    return true;
}

// Reads the terms on <tower> first, then the fights and ranking rows in file order; the position
// of a <floor> decides which floors are fought with it. A missing file is a success that leaves
// *out alone, while the first bad element ends the load with *error.
bool LoadTowerFile(const std::string& path, TowerTables* out, std::string* error) {
    typedef DevWorldLimits L;
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "tower", &doc, &present, error)) return false;
    if (!present) return true;
    WorldBattleLevel terms;
    if (!w::UIntField(doc, "seconds", L::c_MaxBattleSeconds, true, &terms.seconds) || terms.seconds == 0 ||
        !w::UIntField(doc, "evaluation", L::c_MaxGrade, false, &terms.evaluation) ||
        !w::UIntField(doc, "copper", T::c_MaxTableValue, false, &terms.copper) ||
        !w::UIntField(doc, "exp", T::c_MaxTableValue, false, &terms.exp) ||
        !w::UIntField(doc, "rankSeconds", T::c_MaxRankSeconds, false, &out->rankSeconds)) {
        *error = path +
                 ": <tower> needs seconds 1..3600, evaluation up to 5, 31-bit copper and exp, rankSeconds up "
                 "to 30 days";
        return false;
    }
    for (const auto& child : doc.m_Nodes) {
        if (!child) continue;
        if (w::NameIs(*child, "floor")) {
            // Each fight starts as a copy of the common terms, so the time limit, evaluation,
            // copper and exp are the same on all floors; LoadFight adds the one scene.
            WorldBattleLevel fight = terms;
            if (out->fights.size() >= T::c_MaxFights || !LoadFight(*child, &fight)) {
                *error =
                    path +
                    ": up to 16 <floor scene=> (a scene id above 0), each with 1 to 32 <monster npc= x= y=> "
                    "(npc above 0, hits 1..1000)";
                return false;
            }
            out->fights.push_back(std::move(fight));
        } else if (w::NameIs(*child, "rank")) {
            TowerRankRow row;
            if (out->rankRows.size() >= T::c_MaxRankRows ||
                !w::TextAttr(*child, "name", L::c_MaxName, true, &row.name) ||
                !w::UIntField(*child, "floor", T::c_MaxTableValue, true, &row.floor) || row.floor == 0) {
                *error =
                    path + ": up to 70 <rank name= floor=> with a name of up to 64 bytes and a floor above 0";
                return false;
            }
            out->rankRows.push_back(std::move(row));
        }
    }
    return true;
}

// As the client reads a bool: "true" or "false" in any case, or a number;
// here only 0 and 1.
bool ReadBool(std::string text, bool* out) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    // An empty text counts as false, which is how a page without a "Reset" attribute reads as not
    // reset.
    if (text.empty() || text == "0" || text == "false") {
        *out = false;
        return true;
    }
    if (text == "1" || text == "true") {
        *out = true;
        return true;
    }
    return false;
}

}  // namespace devtower_detail

// Floors go round the fights in turn: with 3 fights, floor 3 uses fights[2] and floor 4 fights[0]
// again. Floor 0 has to be turned away before the subtraction, which would wrap. The pointer leads
// into the fights vector and holds as long as that is not changed.
const WorldBattleLevel* TowerTables::FightOf(uint32_t floor) const {
    if (fights.empty() || floor == 0) return nullptr;
    return &fights[(floor - 1) % fights.size()];
}

const BattleActivityUnitRow* TowerTables::FindUnit(uint32_t id) const {
    for (const BattleActivityUnitRow& u : units)
        if (u.id == id) return &u;
    return nullptr;
}

// With today 5 and history 15 the first case applies and rows 5 to 15 are summed; with history 14
// the result is 0, as today is not 0. The sums are made in 64 bits so that a today near the 32-bit
// limit does not wrap and pass the test.
uint64_t TowerTables::BoxGold(uint32_t today, uint32_t history) const {
    if (floors.empty()) return 0;
    if (uint64_t(history) >= uint64_t(today) + c_OneKeyFloors) {
        uint64_t sum = 0;
        // Both ends are included, which makes 11 rows for c_OneKeyFloors of 10. Rows past the end
        // of the table add nothing.
        for (uint64_t row = today; row <= uint64_t(today) + c_OneKeyFloors && row < floors.size(); ++row)
            sum += floors[row].boxGold;
        return sum;
    }
    return today == 0 ? floors[0].boxGold : 0;
}

// The world must have its item table loaded already, since the item sets are resolved through
// world.itemIds. Everything is read into a local value first, so a failure leaves *out untouched,
// and tower.xml is the one file that can cause it.
bool LoadTowerTables(const DevWorld& world, TowerTables* out, std::string* error) {
    namespace d = devtower_detail;
    TowerTables tables;
    const std::string db = world.dir + "../db/";
    if (!d::LoadTowerFile(world.dir + "tower.xml", &tables, error)) return false;
    d::LoadFloors(db + "csv/time_prision.csv", d::LoadItemSets(db + "itemsetattribute.xml", world), &tables);
    d::LoadAttackGold(db + "global.xml", &tables);
    d::LoadUnits(db + "battleactivityunit.xml", &tables);
    *out = std::move(tables);
    return true;
}

// Clears the whole state first, activityCounts included, so an empty text gives a fresh tower.
// When it returns false, some fields may already hold values of the refused page.
bool TowerState::ReadPage(const std::string& xml) {
    namespace d = devtower_detail;
    namespace w = devworld_detail;
    *this = TowerState();
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    // The local reset is the attribute's text and hides the member of the same name, which is why
    // the flag is written through this->.
    std::string reset, words, buffs;
    if (!node.Parse(xml.data(), static_cast<unsigned long>(xml.size())) || !w::NameIs(node, "TimePrision") ||
        !w::UIntField(node, "HFloor", 0xFFFFFFFFull, false, &history) ||
        !w::UIntField(node, "DFloor", 0xFFFFFFFFull, false, &today) ||
        !w::UIntField(node, "TFloor", 0xFFFFFFFFull, false, &tFloor) ||
        !w::TextAttr(node, "Reset", 8, false, &reset) || !d::ReadBool(reset, &this->reset) ||
        !w::TextAttr(node, "Complete", 256, false, &words) ||
        !w::TextAttr(node, "EBuff", d::c_MaxEBuff, false, &buffs))
        return false;
    // Split drops empty pieces, so the trailing ";" that PageXml writes after the last word does
    // not read back as one word more.
    for (const std::string& word : w::Split(words, ";, ")) {
        uint64_t v = 0;
        if (complete.size() >= c_MaxWords || !w::ParseU64(word.c_str(), 0xFFFFFFFFull, &v)) return false;
        complete.push_back(static_cast<uint32_t>(v));
    }
    // The page is served again as it is: only numbers and separators.
    if (buffs.find_first_not_of("0123456789;-") != std::string::npos) return false;
    extraBuffs = buffs;
    return true;
}

// Writes the attributes that ReadPage reads, so a page read back gives the same fields.
// activityCounts is not part of the page.
std::string TowerState::PageXml() const {
    std::string words;
    for (uint32_t word : complete) words += std::to_string(word) + ";";
    return "<TimePrision HFloor=\"" + std::to_string(history) + "\" DFloor=\"" + std::to_string(today) +
           "\" TFloor=\"" + std::to_string(tFloor) + "\" Reset=\"" + (reset ? "1" : "0") + "\" Complete=\"" +
           words + "\" EBuff=\"" + extraBuffs + "\"/>";
}

// Floor 33 is bit 0 of word 1. The list grows only as far as the floor needs, and the new words
// start at 0. With 8 words, floor 256 is the last that fits and 257 is refused.
bool TowerState::Complete(uint32_t floor) {
    if (floor == 0 || (floor - 1) / 32 >= c_MaxWords) return false;
    const size_t word = (floor - 1) / 32;
    if (complete.size() <= word) complete.resize(word + 1, 0);
    complete[word] |= 1u << ((floor - 1) % 32);
    return true;
}

// A floor beyond the stored words was not marked yet, so it reads as not completed instead of
// being an error.
bool TowerState::IsComplete(uint32_t floor) const {
    if (floor == 0 || (floor - 1) / 32 >= complete.size()) return false;
    return (complete[(floor - 1) / 32] >> ((floor - 1) % 32)) & 1u;
}

}  // namespace devserver

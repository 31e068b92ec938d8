// The activeness, daily-mission and world-map tables, and each hero's day.
#include "devserver/DevActive.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devactive_detail {

namespace w = devworld_detail;
// Loads the day's tables from CSV and XML, answers lookups on them and keeps one hero's counts for
// the day. LoadActiveTables runs the loaders on a scratch object and hands it over when all have
// succeeded. The CSV loaders stop quietly at a bad row and keep what they have, while the XML
// loaders fail the whole load with a message. The item sets are resolved through the world's item
// ids, so those must be loaded first. ActiveState is separate from the tables apart from their
// value limit, and goes to and from the "Active" page as XML.
typedef ActiveTables T;
using kdx_singlebyte::XmlNode;

// Shared by the chest bands, which count from the base level, and the award rows, which count from
// level 0.
const uint32_t c_BandLevels = 10;
// The largest magnitude that fits int32_t with either sign, so negating a parsed value cannot
// overflow.
const int64_t c_MaxCoordinate = 0x7FFFFFFF;

// Brings the GUID to the form used as key in itemIds: no braces or spaces, upper case. "{ab-12}"
// is looked up as "AB-12". An unknown GUID gives 0, which callers take as no item.
uint32_t ItemOf(const DevWorld& world, std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
               text.end());
    const auto found = world.itemIds.find(w::UpperCase(text));
    return found == world.itemIds.end() ? 0 : found->second;
}

std::string Trimmed(const std::string& text) {
    // An all-blank text must be caught here, since npos would break the length sum. For " 12 " the
    // first is 1 and the last 2, so 2 - 1 + 1 = 2 characters are kept.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Column 0 the type; the header row is skipped and the table ends at the
// first row that does not read.
void LoadActivities(const std::string& path, ActiveTables* out) {
    // One row more than the activity limit, because row 0 is the header.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, T::c_MaxActivities + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        uint32_t type = 0;
        if (!w::CsvCell(rows[r], 0, T::c_MaxTableValue, &type)) break;
        out->activityTypes.push_back(type);
    }
}

// Row 0: a text and the four thresholds; rows 1 on: a text (row 1's is the
// base level) and four item-set ids. No header row.
void LoadChests(const std::string& path, ActiveTables* out) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, T::c_MaxBands + 1);
    if (rows.empty()) return;
    std::array<uint32_t, T::c_Chests> values = {{0, 0, 0, 0}};
    // The cells go into a local array first, so the table gets all four thresholds or none. A bad
    // cell also ends the load, leaving hasThresholds false and no bands.
    for (size_t i = 0; i < T::c_Chests; ++i)
        if (!w::CsvCell(rows[0], i + 1, T::c_MaxTableValue, &values[i])) return;
    out->thresholds = values;
    out->hasThresholds = true;
    for (size_t r = 1; r < rows.size(); ++r) {
        // Without a base level no band can be placed, so none is read. The thresholds already
        // stored stay.
        if (r == 1 && !w::CsvCell(rows[r], 0, T::c_MaxTableValue, &out->baseLevel)) return;
        bool ok = true;
        for (size_t i = 0; i < T::c_Chests && ok; ++i)
            ok = w::CsvCell(rows[r], i + 1, T::c_MaxTableValue, &values[i]);
        // A band's position in the list decides its levels. Skipping a bad row would move the
        // later bands down by ten levels, so reading stops instead.
        if (!ok) break;
        out->bands.push_back(values);
    }
}

bool LoadItemSets(const std::string& path, const DevWorld& world, ActiveTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    // A missing file is no error: the sets stay empty and ChestItems then finds nothing.
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        uint32_t id = 0;
        RewardItems items;
        // The limit is tested before the set is read, so one set too many fails the load instead
        // of being dropped unnoticed.
        bool ok = out->itemSets.size() < T::c_MaxItemSets && w::UIntField(*child, "ID", T::c_MaxTableValue, true, &id);
        long pos = 0;
        // pos carries the search on from one entry to the next. A bad entry clears ok, which ends
        // the loop and is reported below.
        while (ok) {
            const XmlNode* entry = child->FindNextNode(pos, "item");
            if (!entry) break;
            std::string guid;
            uint32_t count = 1;
            // The limit counts the goods kept so far; entries left out as unknown do not use up a
            // place.
            ok = items.size() < WorldRewards::c_MaxPrizes && w::TextAttr(*entry, "GuidItem", 64, true, &guid) &&
                 w::UIntField(*entry, "ItemCount", T::c_MaxTableValue, false, &count);
            const uint32_t item = ok ? ItemOf(world, guid) : 0;
            // Goods the item table lacks are not given (the client could not show them).
            if (item != 0 && count != 0) items.emplace_back(item, count);
        }
        if (!ok) {
            *error = path + ": up to 1024 item sets with an ID and up to 64 items with 31-bit counts";
            return false;
        }
        // A repeated ID replaces the earlier set.
        out->itemSets[id] = std::move(items);
    }
    return true;
}

bool LoadDailyMissions(const std::string& path, ActiveTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        DailyMission mission;
        int64_t id = 0;
        bool ok = out->dailyMissions.size() < T::c_MaxDailyMissions &&
                  w::IntAttr(*child, "ID", INT32_MIN, INT32_MAX, true, &id) &&
                  w::UIntField(*child, "Award", T::c_MaxAwardKinds - 1, false, &mission.award);
        // The range check above makes the narrowing lossless. If it failed, the mission is thrown
        // away below.
        mission.id = static_cast<int32_t>(id);
        long pos = 0;
        while (ok) {
            const XmlNode* goal = child->FindNextNode(pos, "A");
            if (!goal) break;
            uint32_t type = 0, num = 0;
            ok = mission.goals.size() < T::c_MaxDailyGoals &&
                 w::UIntField(*goal, "ActionType", T::c_MaxTableValue, false, &type) &&
                 w::UIntField(*goal, "Num", T::c_MaxTableValue, false, &num);
            // A goal that failed to read is appended too, but ok is then false and the whole
            // mission is dropped. Goals of type 0 are kept, so the others hold their positions.
            mission.goals.emplace_back(type, num);
        }
        if (!ok) {
            *error = path + ": up to 256 daily missions with an ID, an Award kind 0..15 and up to four goals";
            return false;
        }
        out->dailyMissions.push_back(std::move(mission));
    }
    return true;
}

bool LoadDailyAwards(const std::string& path, ActiveTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        uint32_t id = 0;
        std::string list;
        std::vector<uint32_t> amounts;
        bool ok = out->dailyAwards.size() < T::c_MaxAwardRows &&
                  w::UIntField(*child, "ID", T::c_MaxTableValue, true, &id) &&
                  w::TextAttr(*child, "Award", 1024, false, &list);
        // An amount's position is its award kind: "5;8" gives 5 for kind 0 and 8 for kind 1. The
        // limit of 16 matches the kinds 0 to 15 a mission may name.
        for (const std::string& item : w::Split(list, ";, ")) {
            uint64_t v = 0;
            // ok is tested first, so a row whose ID or text did not read stays failed whatever its
            // list holds.
            if (!ok || amounts.size() >= T::c_MaxAwardKinds || !w::ParseU64(item.c_str(), T::c_MaxTableValue, &v)) {
                ok = false;
                break;
            }
            amounts.push_back(static_cast<uint32_t>(v));
        }
        if (!ok) {
            *error = path + ": up to 256 award rows with an ID and up to 16 31-bit amounts";
            return false;
        }
        out->dailyAwards[id] = std::move(amounts);
    }
    return true;
}

// "x,y" (spaces allowed); false when it is not two numbers.
bool ReadLocation(const std::string& text, int32_t* x, int32_t* y) {
    // "12, -5" splits into "12" and " -5", which is why the parts are trimmed before the sign is
    // looked for.
    const std::vector<std::string> parts = w::Split(text, ",;", true);
    if (parts.size() != 2) return false;
    int32_t values[2] = {0, 0};
    for (size_t i = 0; i < 2; ++i) {
        const std::string v = Trimmed(parts[i]);
        const bool negative = !v.empty() && v[0] == '-';
        uint64_t magnitude = 0;
        // The sign is stepped over because the number is parsed as unsigned; it is put back below.
        // x and y are written after both parts have read, so a failure leaves them alone.
        if (!w::ParseU64(v.c_str() + (negative ? 1 : 0), c_MaxCoordinate, &magnitude)) return false;
        values[i] = negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
    }
    *x = values[0];
    *y = values[1];
    return true;
}

bool LoadWorldMap(const std::string& path, ActiveTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        WorldMapEntry entry;
        std::string scene, born;
        // The checks run left to right and stop at the first failure. An empty BornLocation is
        // accepted and leaves the position at 0,0.
        bool ok = out->worldMap.size() < T::c_MaxMapEntries &&
                  w::UIntField(*child, "ID", T::c_MaxTableValue, true, &entry.id) &&
                  w::TextAttr(*child, "Scene", 256, true, &scene) && w::TextAttr(*child, "BornLocation", 64, false, &born) &&
                  w::UIntField(*child, "MinLevel", T::c_MaxTableValue, false, &entry.minLevel) &&
                  w::UIntField(*child, "Mission", T::c_MaxTableValue, false, &entry.mission) &&
                  (born.empty() || ReadLocation(born, &entry.x, &entry.y));
        if (!ok) {
            *error = path + ": up to 64 map entries with an ID, a Scene, a BornLocation \"x,y\" and 31-bit MinLevel "
                            "and Mission";
            return false;
        }
        // The map entry (44) names the scene without its folder.
        const std::string folder = "scene/";
        // "scene/town/a" becomes "town/a", while "town/scene/a" stays, as the folder is cut at the
        // start of the text alone. A scene shorter than the folder name compares unequal without
        // harm.
        entry.scene = scene.compare(0, folder.size(), folder) == 0 ? scene.substr(folder.size()) : scene;
        out->worldMap.push_back(std::move(entry));
    }
    return true;
}

// False both for text that does not parse and for another root element; the caller cannot tell
// which.
bool ReadRoot(const std::string& xml, const char* name, kdx_singlebyte::XmlParse* node) {
    return node->Parse(xml.data(), static_cast<unsigned long>(xml.size())) && w::NameIs(*node, name);
}

}  // namespace devactive_detail

const RewardItems* ActiveTables::ChestItems(uint32_t level, size_t chest) const {
    // These checks protect the next line: the unsigned subtraction would wrap below the base
    // level, and size() - 1 would wrap without bands.
    if (chest >= c_Chests || bands.empty() || level < baseLevel) return nullptr;
    // With base level 30, level 47 gives (47 - 30) / 10 = band 1. Levels past the table take the
    // last band: with three bands, level 95 gives 6, cut to 2.
    const size_t band = std::min<size_t>((level - baseLevel) / devactive_detail::c_BandLevels, bands.size() - 1);
    const auto found = itemSets.find(bands[band][chest]);
    if (found == itemSets.end() || found->second.empty()) return nullptr;
    // Points into itemSets, so it holds as long as the tables are not changed or destroyed.
    return &found->second;
}

const DailyMission* ActiveTables::FindDaily(int32_t id) const {
    // The loader does not refuse repeated IDs; the first mission in file order wins.
    for (const DailyMission& m : dailyMissions)
        if (m.id == id) return &m;
    return nullptr;
}

uint32_t ActiveTables::DailyAwardAmount(uint32_t level, uint32_t kind) const {
    if (dailyAwards.empty()) return 0;
    auto row = dailyAwards.find(level / devactive_detail::c_BandLevels);
    // Level 37 reads row 3. With rows 0 to 5, level 80 asks for row 8 and gets row 5; a gap inside
    // the table is filled from the last row as well. The empty check above keeps std::prev valid.
    if (row == dailyAwards.end()) row = std::prev(dailyAwards.end());
    return kind < row->second.size() ? row->second[kind] : 0;
}

const WorldMapEntry* ActiveTables::FindMapEntry(uint32_t id) const {
    for (const WorldMapEntry& e : worldMap)
        if (e.id == id) return &e;
    return nullptr;
}

bool LoadActiveTables(const DevWorld& world, ActiveTables* out, std::string* error) {
    namespace d = devactive_detail;
    // Filled aside and moved to *out at the end, so a failed load leaves the caller's tables as
    // they were.
    ActiveTables tables;
    // The directory is joined without a separator, so world.dir has to bring its own trailing
    // slash.
    const std::string db = world.dir + "../db/";
    d::LoadActivities(db + "csv/active.csv", &tables);
    d::LoadChests(db + "csv/activeitem.csv", &tables);
    // The first loader that fails stops the chain, so *error keeps that loader's message.
    if (!d::LoadItemSets(db + "itemsetattribute.xml", world, &tables, error) ||
        !d::LoadDailyMissions(db + "missiondailyattribute.xml", &tables, error) ||
        !d::LoadDailyAwards(db + "missiondailyawardattribute.xml", &tables, error) ||
        !d::LoadWorldMap(db + "globalmapattribute.xml", &tables, error))
        return false;
    *out = std::move(tables);
    return true;
}

uint64_t ActiveState::Points() const {
    // 64 tasks at the 31-bit limit add up to about 137 billion, more than 32 bits hold.
    uint64_t sum = 0;
    for (const auto& t : tasks) sum += t.second;
    return sum;
}

uint32_t ActiveState::Count(uint32_t type) {
    auto at = std::find_if(tasks.begin(), tasks.end(),
                           [type](const std::pair<uint32_t, uint32_t>& t) { return t.first == type; });
    if (at == tasks.end()) {
        if (tasks.size() >= c_MaxTasks) return 0;
        tasks.emplace_back(type, 0);
        // Adding may move the vector's storage, which makes the old iterator invalid, so it is
        // taken anew.
        at = tasks.end() - 1;
    }
    // Stops at the limit ReadPage accepts, so a count written by PageXml can be read again.
    if (at->second < ActiveTables::c_MaxTableValue) ++at->second;
    return at->second;
}

int32_t ActiveState::CountDaily(uint32_t index) {
    if (index >= c_DailyCounters) return 0;
    // Grows just far enough: index 4 on an empty list makes five counters, the first four 0. The
    // check above bounds it to 25.
    if (index >= counters.size()) counters.resize(index + 1, 0);
    int32_t& value = counters[index];
    // Stays at the maximum, since signed overflow is undefined.
    if (value < INT32_MAX) ++value;
    return value;
}

bool ActiveState::ReadPage(const std::string& xml) {
    namespace d = devactive_detail;
    namespace w = devworld_detail;
    // Tasks and chest flags start over; the daily counters and awards are not part of the page and
    // stay. When a later task does not read, the ones before it remain in the list.
    tasks.clear();
    chests = 0;
    // No page means a fresh day, not an error.
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    if (!d::ReadRoot(xml, "Active", &node) || !w::UIntField(node, "GetGoodsFlg", 0xFF, false, &chests)) return false;
    long pos = 0;
    while (const kdx_singlebyte::XmlNode* task = node.FindNextNode(pos, "active")) {
        uint32_t type = 0, count = 0;
        if (tasks.size() >= c_MaxTasks || !w::UIntField(*task, "ntype", ActiveTables::c_MaxTableValue, false, &type) ||
            !w::UIntField(*task, "curnum", ActiveTables::c_MaxTableValue, false, &count))
            return false;
        tasks.emplace_back(type, count);
    }
    return true;
}

std::string ActiveState::PageXml() const {
    // Uses the element and attribute names ReadPage looks for, with tasks in list order. The
    // values are plain numbers, so nothing needs escaping.
    std::string xml = "<Active GetGoodsFlg=\"" + std::to_string(chests) + "\">";
    for (const auto& t : tasks)
        xml += "<active ntype=\"" + std::to_string(t.first) + "\" curnum=\"" + std::to_string(t.second) + "\"/>";
    return xml + "</Active>";
}

}  // namespace devserver

// The game activity records, the running activities and a hero's day of them.
#include "devserver/DevActivity.h"

#include <set>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devactivity_detail {

namespace w = devworld_detail;
// Reads the activity records and the list of running ones, and keeps a hero's entries for the day
// against them. The records come first, because both the running list and a hero's page are
// checked through Find. A bad record is skipped, a bad running entry fails the load, and a page
// entry for an unknown activity is dropped. HasEntryLeft then compares a day's entries with the
// record's allowance.
typedef ActivityTables T;

// Rows that do not read, or repeat an id, are left out: the client's table
// is the bundle's, the devserver only checks entries against it.
void LoadRows(const std::string& path, ActivityTables* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    // The message is discarded: a missing and an unreadable file both leave the rows empty. Any
    // running entry then fails, as Find has nothing to match.
    if (!w::ParseWorldFile(path, "Table", &doc, &present, &ignored) || !present) return;
    std::set<uint32_t> ids;
    for (const auto& child : doc.m_Nodes) {
        // Rows beyond the limit are dropped without an error.
        if (out->rows.size() >= T::c_MaxRows) break;
        if (!child || !w::NameIs(*child, "item")) continue;
        GameActivityRow row;
        uint32_t buyable = 0;
        const uint64_t m = T::c_MaxTableValue;
        // The id is inserted last, after the other fields have read. A broken row therefore does
        // not block a later good row with the same id.
        if (!w::UIntField(*child, "ID", m, true, &row.id) || row.id == 0 ||
            !w::UIntField(*child, "type", m, false, &row.type) ||
            !w::UIntField(*child, "nLevel", m, false, &row.level) ||
            !w::UIntField(*child, "nNum", m, false, &row.num) ||
            !w::UIntField(*child, "nAddNumFlg", m, false, &buyable) || !ids.insert(row.id).second)
            continue;
        row.buyable = buyable != 0;
        out->rows.push_back(row);
    }
}

bool LoadRunning(const std::string& path, ActivityTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "activities", &doc, &present, error)) return false;
    if (!present) return true;
    std::set<uint32_t> ids;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "running")) continue;
        uint32_t id = 0;
        // In contrast to the records, one unknown, repeated or surplus entry fails the whole load.
        // The limit is tested before the entry is read.
        if (out->running.size() >= T::c_MaxRunning ||
            !w::UIntField(*child, "id", T::c_MaxTableValue, true, &id) || !out->Find(id) ||
            !ids.insert(id).second) {
            *error = path + ": up to 64 <running id=> of distinct activities of db/counterpartdata.xml";
            return false;
        }
        out->running.push_back(id);
    }
    return true;
}

}  // namespace devactivity_detail

// Null when the id has no record. The pointer leads into rows and holds until that vector changes.
const GameActivityRow* ActivityTables::Find(uint32_t id) const {
    for (const GameActivityRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

bool LoadActivityTables(const DevWorld& world, ActivityTables* out, std::string* error) {
    namespace d = devactivity_detail;
    // Built aside, so a failure leaves *out untouched. LoadRows has to run before LoadRunning,
    // which looks up its ids in the rows.
    ActivityTables tables;
    d::LoadRows(world.dir + "../db/counterpartdata.xml", &tables);
    if (!d::LoadRunning(world.dir + "activities.xml", &tables, error)) return false;
    *out = std::move(tables);
    return true;
}

bool ActivityState::ReadPage(const std::string& xml, const ActivityTables& tables) {
    namespace w = devworld_detail;
    days.clear();
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    if (!node.Parse(xml.data(), static_cast<unsigned long>(xml.size())) || !w::NameIs(node, "Activity"))
        return false;
    for (const auto& child : node.m_Nodes) {
        if (!child || !w::NameIs(*child, "GameActivity")) continue;
        uint32_t id = 0;
        ActivityDay day;
        const uint64_t m = ActivityTables::c_MaxTableValue;
        // An entry that does not read fails the page even if its activity is unknown, because the
        // id is looked up afterwards.
        if (!w::UIntField(*child, "nActivityID", m, true, &id) ||
            !w::UIntField(*child, "nNum", m, false, &day.entries) ||
            !w::UIntField(*child, "nGoldAddNum", m, false, &day.bought))
            return false;
        // Bounded by the records: at most one day per record.
        if (tables.Find(id)) days[id] = day;
    }
    return true;
}

std::string ActivityState::PageXml() const {
    // Running and entered are told by 329 after the loading, not kept here.
    std::string xml = "<Activity>";
    // ReadPage takes back the id and the two counts; the two "False" flags are fixed text it does
    // not read.
    for (const auto& d : days)
        xml += "<GameActivity nActivityID=\"" + std::to_string(d.first) + "\" onActivity=\"False\" nNum=\"" +
               std::to_string(d.second.entries) + "\" nGoldAddNum=\"" + std::to_string(d.second.bought) +
               "\" StartActivity=\"False\"/>";
    return xml + "</Activity>";
}

bool ActivityState::HasEntryLeft(const GameActivityRow& row) const {
    // A record with nNum 0 sets no limit on entries.
    if (row.num == 0) return true;
    const auto found = days.find(row.id);
    // No day kept means the hero has not entered yet.
    if (found == days.end()) return true;
    // Bought entries add to the record's own: with num 2 and 1 bought, 2 entries leave one more (2
    // < 3) and 3 leave none. The sum is made in 64 bits so that it cannot wrap.
    return uint64_t(found->second.entries) < uint64_t(row.num) + found->second.bought;
}

}  // namespace devserver

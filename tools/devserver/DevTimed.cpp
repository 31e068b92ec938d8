// The timed reward tables and what each hero has of them.
#include "devserver/DevTimed.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devtimed_detail {

namespace w = devworld_detail;
typedef TimedTables T;
using kdx_singlebyte::XmlNode;

const int64_t c_SecondMs = 1000;
// Goods one award gives at most, and the count of one of them.
const size_t c_MaxAwardGoods = 64;
const uint64_t c_MaxGoodsCount = 9999;

// Braces and spaces go and case is levelled, so "{ab-1}" and "AB-1" give one key; dashes stay.
// Sets, lists and items are stored or looked up under this form, and a lookup with the raw text
// would miss.
std::string GuidKey(std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
               text.end());
    return w::UpperCase(text);
}

// Gives 0 for a GUID the world does not know. AddGoods passes over item 0, so such an entry is
// dropped without failing the whole table.
uint32_t ItemOf(const DevWorld& world, const std::string& guid) {
    const auto found = world.itemIds.find(GuidKey(guid));
    return found == world.itemIds.end() ? 0 : found->second;
}

// The document node is itself the root element, so callers read the attributes straight from it
// once the name matches.
bool ReadRoot(const std::string& xml, const char* name, kdx_singlebyte::XmlParse* node) {
    return node->Parse(xml.data(), static_cast<unsigned long>(xml.size())) && w::NameIs(*node, name);
}

// Adds count × times of an item, while the award has room.
bool AddGoods(RewardItems* items, uint32_t item, uint64_t count) {
    // Comes before the limits: an unknown item or a zero count takes no room and is no error, even
    // when the award is full.
    if (item == 0 || count == 0) return true;
    // The count is checked at 64 bits, before the cast below could cut it short. Entries of the
    // same item are not merged, so each takes one of the 64 places.
    if (items->size() >= c_MaxAwardGoods || count > c_MaxGoodsCount) return false;
    items->emplace_back(item, static_cast<uint32_t>(count));
    return true;
}

// Item sets by GUID: every item of the set with its count.
bool LoadItemSets(const std::string& path, const DevWorld& world, std::map<std::string, RewardItems>* sets,
                  std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    // A missing file is no error and leaves the sets empty.
    if (!present) return true;
    // Children with another name are passed over. When two sets share a Guid, the later one
    // replaces the earlier.
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        std::string guid;
        RewardItems items;
        // The size is tested before the set is added, so a full map refuses one more entry even if
        // its Guid is already there.
        bool ok = sets->size() < T::c_MaxDropLists && w::TextAttr(*child, "Guid", 64, true, &guid);
        // The search position, moved on by each FindNextNode call; it must live outside the loop
        // or the first entry would be found again.
        long pos = 0;
        while (ok) {
            const XmlNode* entry = child->FindNextNode(pos, "item");
            if (!entry) break;
            std::string item;
            // Starts at 1 for an entry that gives no ItemCount.
            uint32_t count = 1;
            ok = w::TextAttr(*entry, "GuidItem", 64, true, &item) &&
                 w::UIntField(*entry, "ItemCount", c_MaxGoodsCount, false, &count) &&
                 AddGoods(&items, ItemOf(world, item), count);
        }
        if (!ok) {
            *error = path + ": up to 1024 item sets with a Guid and up to 64 items of at most 9999 each";
            return false;
        }
        (*sets)[GuidKey(guid)] = std::move(items);
    }
    return true;
}

// Drop lists by GUID: their items and the items of their item sets, each
// as many times as listed; the drop rates are the real server's.
bool LoadDropLists(const std::string& path, const DevWorld& world, const std::map<std::string, RewardItems>& sets,
                   std::map<std::string, RewardItems>* lists, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
    if (!present) return true;
    for (const auto& child : doc.m_Nodes) {
        if (!child || !w::NameIs(*child, "item")) continue;
        std::string guid;
        RewardItems items;
        bool ok = lists->size() < T::c_MaxDropLists && w::TextAttr(*child, "Guid", 64, true, &guid);
        long pos = 0;
        while (ok) {
            const XmlNode* entry = child->FindNextNode(pos, "item");
            if (!entry) break;
            std::string item;
            uint32_t count = 1;
            ok = w::TextAttr(*entry, "GuidItem", 64, true, &item) &&
                 w::UIntField(*entry, "ItemCount", c_MaxGoodsCount, false, &count) &&
                 AddGoods(&items, ItemOf(world, item), count);
        }
        // Back to the first child: sets are searched in a pass of their own, so they may stand
        // before or between the plain items. The goods of plain items still come first in the
        // list.
        pos = 0;
        while (ok) {
            const XmlNode* entry = child->FindNextNode(pos, "itemSet");
            if (!entry) break;
            std::string set;
            uint32_t times = 1;
            ok = w::TextAttr(*entry, "GuidItemSet", 64, true, &set) &&
                 w::UIntField(*entry, "ItemSetCount", c_MaxGoodsCount, false, &times);
            // An entry that failed to read gives end() too; the continue below then leaves the
            // loop through its ok test. With ok still true, it only skips a set that is not known.
            const auto found = ok ? sets.find(GuidKey(set)) : sets.end();
            if (found == sets.end()) continue;
            // The product goes through AddGoods at 64 bits and under the same limit: 5 of an item
            // taken 3 times adds 15, while 5000 taken twice is over 9999 and refuses the file.
            for (size_t k = 0; ok && k < found->second.size(); ++k)
                ok = AddGoods(&items, found->second[k].first, uint64_t(found->second[k].second) * times);
        }
        if (!ok) {
            *error = path + ": up to 1024 drop lists with a Guid and up to 64 goods of at most 9999 each";
            return false;
        }
        (*lists)[GuidKey(guid)] = std::move(items);
    }
    return true;
}

// The header row is skipped; the table ends at the first row that does not
// read. A row's GUID names a drop list, or else one item.
void LoadOnlineAwards(const std::string& path, const DevWorld& world, const std::map<std::string, RewardItems>& lists,
                      TimedTables* out) {
    // One row more than the limit, to make room for the header.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, T::c_MaxAwardRows + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        OnlineAwardRow row;
        // The width is tested first because columns 0 and 3 are read below.
        if (rows[r].size() < 4 || !ParseAwardDuration(rows[r][0], &row.seconds)) break;
        // A drop list wins over an item with the same GUID. A GUID that names neither still adds
        // its row, with no items, so the rows after it keep their positions.
        const auto list = lists.find(GuidKey(rows[r][3]));
        if (list != lists.end()) {
            row.items = list->second;
        } else if (const uint32_t item = ItemOf(world, rows[r][3])) {
            row.items.emplace_back(item, 1);
        }
        out->onlineAwards.push_back(std::move(row));
    }
}

// The first entry of "MonthlyCardAttribute" ("a&b&c&d", entries apart by
// ';' or ','): its third value.
void LoadCardGold(const std::string& path, TimedTables* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    // The message is dropped on purpose: without a readable file cardDailyGold keeps the value it
    // had, and loading goes on.
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    const std::vector<std::string> entries = w::Split(w::GlobalList(doc, "MonthlyCardAttribute"), ";,");
    if (entries.empty()) return;
    // For example "1&30&100&5;2&60&200&5" gives 100. With fewer than three values, or a third that
    // is no number in range, nothing is changed.
    const std::vector<std::string> values = w::Split(entries[0], "&");
    uint64_t gold = 0;
    if (values.size() >= 3 && w::ParseU64(values[2].c_str(), T::c_MaxTableValue, &gold))
        out->cardDailyGold = static_cast<uint32_t>(gold);
}

bool LoadRules(const std::string& path, TimedTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "timed", &doc, &present, error)) return false;
    if (!present) return true;
    // Each section may be absent and then leaves its defaults. Once one fails, ok keeps the later
    // ones from being read, so its failure is not overwritten. Fields may already be set by then;
    // LoadTimedTables drops the whole table in that case.
    bool ok = true;
    if (const XmlNode* fix = doc.FindFirstNode("fixTime")) {
        int64_t open = 0, period = 0;
        ok = w::IntAttr(*fix, "open", 0, 1, true, &open) && w::IntAttr(*fix, "period", 0, 9, true, &period) &&
             w::UIntField(*fix, "stamina", T::c_MaxTableValue, false, &out->fixTimeStamina);
        out->fixTimeOpen = static_cast<int32_t>(open);
        out->fixTimePeriod = static_cast<int32_t>(period);
    }
    if (const XmlNode* award = ok ? doc.FindFirstNode("onlineAward") : nullptr) {
        // Starts at 0 rather than at the present value, so an onlineAward section without "due"
        // turns it off; the days of monthlyCard below work the same way.
        uint32_t due = 0;
        ok = w::UIntField(*award, "due", 1, false, &due);
        out->onlineAwardDue = due != 0;
    }
    if (const XmlNode* card = ok ? doc.FindFirstNode("monthlyCard") : nullptr) {
        uint32_t days = 0;
        ok = w::UIntField(*card, "days", T::c_MaxTableValue, false, &days);
        out->cardDays = static_cast<int32_t>(days);
    }
    if (const XmlNode* thief = ok ? doc.FindFirstNode("thief") : nullptr)
        ok = w::UIntField(*thief, "mapEntry", T::c_MaxTableValue, false, &out->thiefMapEntry);
    if (!ok) *error = path + ": fixTime open 0-1 and period 0-9, 31-bit stamina, days and map entry, due 0-1";
    return ok;
}

}  // namespace devtimed_detail

// All four units must be there in this order, each with a number: "0天1时30分0秒" gives 3600 + 1800 =
// 5400. Units are matched byte by byte, so the text must have the encoding of these literals. The
// result is written only on success.
bool ParseAwardDuration(const std::string& text, uint32_t* seconds) {
    static const char* const c_Units[] = {"天", "时", "分", "秒"};
    static const uint64_t c_UnitSeconds[] = {24 * 3600, 3600, 60, 1};
    size_t at = 0;
    uint64_t total = 0;
    for (size_t u = 0; u < 4; ++u) {
        const size_t end = text.find(c_Units[u], at);
        // Refuses a missing unit, an empty number and one longer than 9 bytes.
        if (end == std::string::npos || end == at || end - at > 9) return false;
        uint64_t v = 0;
        if (!devworld_detail::ParseU64(text.substr(at, end - at).c_str(), 999999999ull, &v)) return false;
        total += v * c_UnitSeconds[u];
        // Tested after each unit; nine digits of days are about 8.6e13 seconds, so the 64-bit sum
        // cannot overflow before the test.
        if (total > TimedTables::c_MaxAwardSeconds) return false;
        // A unit is several bytes long, hence strlen and not 1.
        at = end + std::strlen(c_Units[u]);
    }
    // Anything after the seconds makes the text invalid.
    if (at != text.size()) return false;
    *seconds = static_cast<uint32_t>(total);
    return true;
}

// The order matters: drop lists take in item sets, and award rows take in drop lists. Everything
// is gathered in a local table, so a failure leaves *out as it was.
bool LoadTimedTables(const DevWorld& world, TimedTables* out, std::string* error) {
    namespace d = devtimed_detail;
    TimedTables tables;
    // Joined without a separator, so world.dir must end in a slash.
    const std::string db = world.dir + "../db/";
    std::map<std::string, RewardItems> sets;
    std::map<std::string, RewardItems> lists;
    if (!d::LoadRules(world.dir + "timed.xml", &tables, error) ||
        !d::LoadItemSets(db + "itemsetattribute.xml", world, &sets, error) ||
        !d::LoadDropLists(db + "itemdropsumlistattribute.xml", world, sets, &lists, error))
        return false;
    // These last two report no failure; what they cannot read leaves fewer rows or the default
    // gold.
    d::LoadOnlineAwards(db + "csv/online_award.csv", world, lists, &tables);
    d::LoadCardGold(db + "global.xml", &tables);
    *out = std::move(tables);
    return true;
}

// ---- a hero's state ----

int32_t TimedState::PeriodBit(int32_t period) {
    // Periods 1, 4 and 7 get the bits 1, 2 and 4, which together make the 0 to 7 that
    // ReadFixTimePage accepts; periods 1 and 7 together are 5. Any other period gives 0, no bit at
    // all.
    return period == 1 ? 1 : period == 4 ? 2 : period == 7 ? 4 : 0;
}

bool TimedState::ReadFixTimePage(const std::string& xml) {
    namespace d = devtimed_detail;
    namespace w = devworld_detail;
    // Cleared first, so an empty or refused page leaves no flags from before.
    fixTimeFlags = 0;
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    int64_t flags = 0;
    if (!d::ReadRoot(xml, "FixTime", &node) || !w::IntAttr(node, "bGetRewardFlg", 0, 7, false, &flags)) return false;
    fixTimeFlags = static_cast<int32_t>(flags);
    return true;
}

bool TimedState::ReadOnlineAwardPage(const std::string& xml, int64_t nowMs) {
    namespace d = devtimed_detail;
    namespace w = devworld_detail;
    // The state of a hero with no page, set before anything is read. Values are parsed into locals
    // and copied at the end, so a refused page leaves exactly this state.
    awardIndex = 0;
    onlineSeconds = 0;
    onlineStartMs = nowMs;
    awardDueMs = nowMs;
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    int64_t time = 0, countdown = 0;
    uint32_t index = 0;
    if (!d::ReadRoot(xml, "OnlineAward", &node) ||
        !w::IntAttr(node, "LT", 0, INT32_MAX, false, &time) ||
        !w::UIntField(node, "NA", TimedTables::c_MaxAwardRows, false, &index) ||
        !w::IntAttr(node, "CD", 0, int64_t(TimedTables::c_MaxAwardSeconds), false, &countdown))
        return false;
    // Held only to the table's greatest size, not to the rows loaded, so it may lie past the last
    // row and must be checked before use as an index.
    awardIndex = index;
    onlineSeconds = time;
    // The page holds seconds left, not a moment, so time between writing and reading does not
    // count down: 90 seconds read at 5000 ms are due at 95000 ms.
    awardDueMs = nowMs + countdown * d::c_SecondMs;
    return true;
}

bool TimedState::ReadMonthlyCardPage(const std::string& xml) {
    namespace d = devtimed_detail;
    namespace w = devworld_detail;
    // Unlike the other two readers, this one resets nothing: an empty or refused page keeps the
    // days and the collected mark already set.
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    // Starts from the present days, so a page without CanGetNum keeps them; one without Geted
    // clears the collected mark.
    int64_t days = cardDays;
    uint32_t collected = 0;
    if (!d::ReadRoot(xml, "MonthlyCard", &node) ||
        !w::IntAttr(node, "CanGetNum", 0, TimedTables::c_MaxTableValue, false, &days) ||
        !w::UIntField(node, "Geted", 1, false, &collected))
        return false;
    cardDays = static_cast<int32_t>(days);
    cardCollected = collected != 0;
    return true;
}

// StartStamina comes from the caller and is not read back by ReadFixTimePage; only the flags
// survive a round trip.
std::string TimedState::FixTimePageXml(int32_t open) const {
    return "<FixTime StartStamina=\"" + std::to_string(open) + "\" bGetRewardFlg=\"" + std::to_string(fixTimeFlags) +
           "\"/>";
}

// Writes totals as of nowMs, so reading the page back starts a new online span without losing the
// seconds of this one.
std::string TimedState::OnlineAwardPageXml(int64_t nowMs) const {
    return "<OnlineAward LT=\"" + std::to_string(OnlineTime(nowMs)) + "\" NA=\"" + std::to_string(awardIndex) +
           "\" CD=\"" + std::to_string(AwardCountdown(nowMs)) + "\"/>";
}

std::string TimedState::MonthlyCardPageXml() const {
    return "<MonthlyCard Geted=\"" + std::to_string(cardCollected ? 1 : 0) + "\" CanGetNum=\"" +
           std::to_string(cardDays) + "\"/>";
}

uint32_t TimedState::AwardCountdown(int64_t nowMs) const {
    if (awardDueMs <= nowMs) return 0;
    const int64_t ms = awardDueMs - nowMs;
    // Rounded up, so 0 means really due: 1 ms left shows 1, and 1001 ms show 2.
    const int64_t secs = (ms + devtimed_detail::c_SecondMs - 1) / devtimed_detail::c_SecondMs;
    return static_cast<uint32_t>(std::min<int64_t>(secs, INT32_MAX));
}

int64_t TimedState::OnlineTime(int64_t nowMs) const {
    // Whole seconds only, and none when the clock stands before the start: 100 stored seconds,
    // started at 10000 ms, are 102 at 12900 ms.
    const int64_t elapsed = nowMs > onlineStartMs ? (nowMs - onlineStartMs) / devtimed_detail::c_SecondMs : 0;
    // Capped at the most that ReadOnlineAwardPage accepts, so a page written here can be read
    // again.
    return std::min<int64_t>(onlineSeconds + elapsed, INT32_MAX);
}

}  // namespace devserver

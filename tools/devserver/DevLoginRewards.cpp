// The login reward tables and what each hero has of them.
#include "devserver/DevLoginRewards.h"

#include <algorithm>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devloginrewards_detail {

namespace w = devworld_detail;
typedef LoginRewardTables T;
using kdx_singlebyte::XmlNode;

// Braces and spaces are stripped and the rest upper-cased before the lookup, because itemIds is
// searched by exact text: "{ab12-cd}" is looked up as "AB12-CD". The GUID is taken by value since
// it is edited here. An unknown GUID gives 0, which the tables keep as "no item".
uint32_t ItemOf(const DevWorld& world, std::string guid) {
    guid.erase(std::remove_if(guid.begin(), guid.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
               guid.end());
    const auto found = world.itemIds.find(w::UpperCase(guid));
    return found == world.itemIds.end() ? 0 : found->second;
}

// After a successful parse the node is the root element itself, so the page readers take their
// attributes and children straight from it. Text that parses but has another root name is refused
// as well.
bool ReadRoot(const std::string& xml, const char* name, kdx_singlebyte::XmlParse* node) {
    return node->Parse(xml.data(), static_cast<unsigned long>(xml.size())) && w::NameIs(*node, name);
}

// *out is written only on success, so a failed read leaves the row's default. The narrowing cast
// relies on maxValue fitting 32 bits, as both limits passed in this file do.
bool Number(const std::string& text, uint64_t maxValue, uint32_t* out) {
    uint64_t v = 0;
    if (!w::ParseU64(text.c_str(), maxValue, &v)) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// "LandReward": "days&guid&count" entries apart by ',' or ';'. The list
// ends at the first entry that does not read.
void LoadLandRewards(const std::string& path, const DevWorld& world, LoginRewardTables* out) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    std::string ignored;
    // A missing or unreadable global.xml only leaves the list empty; its error text is dropped, so
    // this table cannot fail the load.
    if (!w::ParseWorldFile(path, "global", &doc, &present, &ignored) || !present) return;
    for (const std::string& entry : w::Split(w::GlobalList(doc, "LandReward"), ";,")) {
        const std::vector<std::string> values = w::Split(entry, "&");
        LandRewardRow row;
        // The size test has to come before values[0] and values[2] are touched. "3&GUID&5" reads
        // as 3 days and a count of 5; an entry of two parts, or one past the sixteenth row, ends
        // the list.
        if (out->landRewards.size() >= T::c_MaxLandRows || values.size() < 3 ||
            !Number(values[0], T::c_MaxTableValue, &row.days) || !Number(values[2], T::c_MaxGoodsCount, &row.count))
            break;
        // A GUID the world does not know still makes a row, with item 0, so the prizes after it
        // keep their index.
        row.item = ItemOf(world, values[1]);
        out->landRewards.push_back(row);
    }
}

// The header row is skipped; the table ends at the first row that does not read.
void LoadSevenDays(const std::string& path, LoginRewardTables* out) {
    // The extra row is the header, which the loop passes over by starting at 1.
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, T::c_SevenDays + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        uint32_t item = 0;
        // Only column 1, the item id, is read. Stopping at a bad row instead of skipping it keeps
        // row r at index r - 1, so no later gift moves to an earlier day.
        if (!w::CsvCell(rows[r], 1, T::c_MaxTableValue, &item)) break;
        out->sevenDayItems.push_back(item);
    }
}

// Row i is gift i (bit i of the taken mask): a row whose goods do not read
// stays in its place, unpaid; the table ends at a row without its days.
void LoadTotalLoginGifts(const std::string& path, const DevWorld& world, LoginRewardTables* out) {
    const std::vector<std::vector<std::string>> rows = w::CsvRows(path, T::c_MaxTotalLoginGifts + 1);
    for (size_t r = 1; r < rows.size(); ++r) {
        TotalLoginGiftRow row;
        if (!w::CsvCell(rows[r], 0, T::c_MaxTableValue, &row.days)) break;
        // A row may have only its days cell, so the size is tested before the GUID is read; the
        // item then stays 0.
        if (rows[r].size() > 1) row.item = ItemOf(world, rows[r][1]);
        if (!w::CsvCell(rows[r], 2, T::c_MaxGoodsCount, &row.count)) row.count = 0;
        // The row is kept even with item 0 or count 0. Dropping it would shift each later gift to
        // a lower bit of totalLoginTaken: row 3 of the table must stay gift 2, bit 2.
        out->totalLoginGifts.push_back(row);
    }
}

// No file counts as success, with present left false and the defaults kept; a file that is there
// but does not read gives false and *error. Values go into *out as they are read, so after a
// failure it can be half filled, which is why the caller passes a local table.
bool LoadSettings(const std::string& path, LoginRewardTables* out, std::string* error) {
    kdx_singlebyte::XmlParse doc;
    bool present = false;
    if (!w::ParseWorldFile(path, "loginRewards", &doc, &present, error)) return false;
    if (!present) return true;
    out->present = true;
    bool ok = true;
    if (const XmlNode* values = doc.FindFirstNode("values")) {
        uint64_t taken = 0;
        // Starts at 1 so that a file without the signIn attribute keeps the sign-in screen on.
        uint64_t signIn = 1;
        ok = w::UIntField(*values, "loginDays", T::c_MaxTableValue, false, &out->loginDays) &&
             w::UIntAttr(*values, "totalLoginTaken", UINT64_MAX, false, &taken) &&
             w::UIntAttr(*values, "signIn", 1, false, &signIn);
        out->totalLoginTaken = taken;
        out->signInOnEntry = signIn != 0;
    }
    long pos = 0;
    while (ok) {
        const XmlNode* code = doc.FindNextNode(pos, "code");
        if (!code) break;
        RedeemCodeRow row;
        // The limit is tested before anything is read, so a seventeenth code is an error here, not
        // the quiet end of a list. An item or count of 0 is refused too, so a stored code has
        // something to pay.
        ok = out->codes.size() < T::c_MaxCodes && w::TextAttr(*code, "text", T::c_MaxCodeLength, true, &row.code) &&
             w::UIntField(*code, "item", T::c_MaxTableValue, true, &row.item) && row.item != 0 &&
             w::UIntField(*code, "count", T::c_MaxGoodsCount, true, &row.count) && row.count != 0;
        if (ok) out->codes.push_back(row);
    }
    if (!ok)
        *error = path + ": 31-bit loginDays, a 64-bit totalLoginTaken, and up to 16 codes with a text of up to 64 "
                        "bytes, an item and a count of 1 to 9999";
    return ok;
}

}  // namespace devloginrewards_detail

// The comparison is exact, letter case included. Loading does not refuse equal texts, and the
// first one wins. The pointer leads into codes and is good only while that vector is unchanged.
const RedeemCodeRow* LoginRewardTables::FindCode(const std::string& code) const {
    for (const RedeemCodeRow& row : codes)
        if (row.code == code) return &row;
    return nullptr;
}

// Everything is read into a local table and moved out at the end, so *out is untouched on failure.
// Only the settings can fail; the three db tables just end up shorter or empty.
bool LoadLoginRewardTables(const DevWorld& world, LoginRewardTables* out, std::string* error) {
    namespace d = devloginrewards_detail;
    LoginRewardTables tables;
    // File names are appended directly, so world.dir must end in a path separator.
    const std::string db = world.dir + "../db/";
    if (!d::LoadSettings(world.dir + "loginrewards.xml", &tables, error)) return false;
    d::LoadLandRewards(db + "global.xml", world, &tables);
    d::LoadSevenDays(db + "csv/loginsevenday.csv", &tables);
    d::LoadTotalLoginGifts(db + "csv/total_login_gift.csv", world, &tables);
    *out = std::move(tables);
    return true;
}

// ---- a hero's state ----

bool LoginRewardState::ReadRewardPage(const std::string& xml) {
    namespace d = devloginrewards_detail;
    namespace w = devworld_detail;
    // No page is no error: the state keeps what it had.
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    // The page is read into a scratch state, so a bad page changes nothing. Only the page's own
    // fields are copied back below; signedToday, loginDays, redeemed and the seven-day values are
    // not part of it and survive.
    LoginRewardState read;
    // Marks "no DaynIndex". 0 would not do, as it is the index of the first card.
    uint64_t chosenAt = UINT64_MAX;
    bool ok = d::ReadRoot(xml, "RewardSubject", &node) &&
              w::UIntField(node, "RewardNum", LoginRewardTables::c_MaxTableValue, false, &read.rewardNum) &&
              w::UIntField(node, "AccumulateDay", LoginRewardTables::c_MaxTableValue, false, &read.accumulateDay) &&
              w::UIntField(node, "flg", 3, false, &read.flg) &&
              w::UIntAttr(node, "DaynIndex", c_MaxDayRewards - 1, false, &chosenAt);
    long pos = 0;
    while (ok) {
        const kdx_singlebyte::XmlNode* card = node.FindNextNode(pos, "DayReward");
        if (!card) break;
        uint32_t kind = 0, amount = 0;
        // A ninth card or a kind above 2 fails the whole page. bNumWeek stands on each card but is
        // one value per hero, so the last card that has it decides.
        ok = read.dayRewards.size() < c_MaxDayRewards && w::UIntField(*card, "bIndex", c_CardVitality, true, &kind) &&
             w::UIntField(*card, "bNum", LoginRewardTables::c_MaxTableValue, true, &amount) &&
             w::UIntField(*card, "bNumWeek", LoginRewardTables::c_MaxTableValue, false, &read.numWeek);
        read.dayRewards.emplace_back(kind, amount);
    }
    if (!ok) return false;
    rewardNum = read.rewardNum;
    dayRewards = read.dayRewards;
    accumulateDay = read.accumulateDay;
    flg = read.flg;
    numWeek = read.numWeek;
    chosen = chosenAt != UINT64_MAX;
    chosenIndex = chosen ? static_cast<uint32_t>(chosenAt) : 0;
    return true;
}

bool LoginRewardState::ReadSevenDayPage(const std::string& xml) {
    namespace d = devloginrewards_detail;
    namespace w = devworld_detail;
    if (xml.empty()) return true;
    kdx_singlebyte::XmlParse node;
    uint32_t day = 0, flags = 0;
    // Both values are read into locals first, so a page with one bad value changes neither field.
    if (!d::ReadRoot(xml, "LoginSevenSubject", &node) ||
        !w::UIntField(node, "m_CurDay", LoginRewardTables::c_MaxTableValue, false, &day) ||
        !w::UIntField(node, "m_GetFlg", 0xFF, false, &flags))
        return false;
    sevenDay = day;
    sevenFlags = flags;
    return true;
}

// The counterpart of ReadRewardPage: attribute names must match in both. DaynIndex is written only
// when a card was chosen, since its absence is what the reader takes as "none". numWeek is
// repeated on each card, so without cards it is not written at all. The values are all numbers and
// need no escaping.
std::string LoginRewardState::RewardPageXml() const {
    std::string xml = "<RewardSubject RewardNum=\"" + std::to_string(rewardNum) + "\" AccumulateDay=\"" +
                      std::to_string(accumulateDay) + "\" flg=\"" + std::to_string(flg) + "\"";
    if (chosen) xml += " DaynIndex=\"" + std::to_string(chosenIndex) + "\"";
    xml += ">";
    for (const auto& card : dayRewards)
        xml += "<DayReward bIndex=\"" + std::to_string(card.first) + "\" bNum=\"" + std::to_string(card.second) +
               "\" bNumWeek=\"" + std::to_string(numWeek) + "\"/>";
    return xml + "</RewardSubject>";
}

std::string LoginRewardState::SevenDayPageXml() const {
    return "<LoginSevenSubject m_CurDay=\"" + std::to_string(sevenDay) + "\" m_GetFlg=\"" +
           std::to_string(sevenFlags) + "\"/>";
}

}  // namespace devserver

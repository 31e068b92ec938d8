/*
 * Fills the global settings lists from XML elements and the VIP tables from two CSV files, and
 * answers the VIP and chest-price lookups. An XML list is one element's text cut into tokens; a
 * token becomes an int or, through LoadRecordList, a record whose Serialize cuts it again at '&'.
 * The VIP file holds one property per row and one level per column, so it is transposed before
 * VipCapability::FromCSV sees it. The lookups find rows by position, so the order of the columns
 * and sub-rows in the files is part of their meaning.
 */
#include "tables/GlobalTables.h"

#include <algorithm>
#include <cstdlib>

#include "cocos2d/CCCommon.h"
#include "tables/CsvReader.h"

namespace Tessarine {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;

namespace globaltables_detail {

// The token separators of the list elements.
const char kListSeparators[] = ",;\r\n\t\b ";

// C atoi: leading blanks, sign, digits; 0 for anything else.
int ReadIntPart(const XString& part) { return CSVCellInt(part); }

// C atof, kept as a 32-bit float (out-of-range values become infinities
// rather than an undefined narrowing).
float ReadFloatPart(const XString& part) { return std::strtof(part.c_str(), nullptr); }

_GUID ReadGuidPart(const XString& part) { return _String2Guid(part.c_str()); }

// The '&'-parts of a sub-row (empty parts dropped); false when there are
// fewer than `needed`.
bool SplitSubRow(const XString& text, size_t needed, std::vector<XString>& parts) {
    // Dropping empty parts moves the later ones forward: "5&&7" yields the two parts 5 and 7,
    // which is enough for a record of two and too few for a record of three.
    if (text.IsEmpty()) return false;
    _kdxSplitStringA(text.c_str(), '&', parts, 1);
    // Surplus parts are accepted, and the callers read only the first ones: "1&2&3" passes for a
    // record of two and the 3 is ignored.
    return parts.size() >= needed;
}

// Reads the ints of a sub-row made only of ints into `fields`.
int SerializeInts(const XString& text, int32_t* const* fields, size_t count) {
    std::vector<XString> parts;
    // The count is checked before the first store, so a sub-row that is too short leaves all the
    // fields as they were.
    if (!SplitSubRow(text, count, parts)) return 0;
    for (size_t i = 0; i < count; ++i) *fields[i] = ReadIntPart(parts[i]);
    return 1;
}

// Record list: emptied, then one record per token that its Serialize takes.
template <class T>
void LoadRecordList(std::vector<T>& list, XmlNode& node, const char* name) {
    // Swapping with an empty vector also gives the old storage back, which clear() would not do.
    std::vector<T>().swap(list);
    std::vector<XString> tokens;
    // A missing element yields one empty token. The Serialize methods below return 0 for empty
    // text, so the list then stays empty instead of getting a record of zeros.
    LoadStringArrayFromString(tokens, node, name, nullptr);
    // One scratch record serves all the tokens. A Serialize that returned 1 without setting one of
    // its fields would pass on the value of the token before it.
    T scratch;
    for (const XString& token : tokens) {
        if (scratch.Serialize(token)) list.push_back(scratch);
    }
}

// Row map of db/csv/vip.csv: entry i is the file row that feeds input i.
const unsigned long kVipCsvColumns[VipCapability::kInputs] = {
    0,  1,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 23,
    24, 25, 27, 28, 29, 30, 31, 32, 34, 35, 36, 37, 38, 40, 41, 42, 44, 45, 46, 47, 48,
    50, 51, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
};

const unsigned long kVipDescColumns[4] = {0, 1, 2, 3};

const char kVipCsvPath[] = "db/csv/vip.csv";
const char kVipDescCsvPath[] = "db/csv/vip_desc.csv";

// Index of the first row shorter than row 0, or -1.
long FirstRowShorterThanFirst(const CSVStringTable& table) {
    // Returns an index counted from 0; the caller adds 1 for the log. Rows longer than row 0 are
    // not reported.
    if (table.empty()) return -1;
    const size_t width = table[0].size();
    for (size_t r = 1; r < table.size(); ++r) {
        if (table[r].size() < width) return static_cast<long>(r);
    }
    return -1;
}

}  // namespace globaltables_detail

// Appends the element's tokens to the list as ints and, unlike LoadRecordList, does not empty it
// first. The two unnamed flags have no effect.
void LoadIntArrayFromString(std::vector<int>& list, XmlNode& node, const char* name, int dropZeros, bool, bool) {
    XmlNode* child = name ? node.FindFirstNode(name) : nullptr;
    if (!child) {
        // A missing element leaves a single 0, even when zeros are to be dropped. An element that
        // is present but has no tokens adds nothing, so the two cases can be told apart.
        list.push_back(0);
        return;
    }
    std::vector<XString> tokens;
    _kdxSplitStringA(child->m_NameText.value.c_str(), globaltables_detail::kListSeparators, tokens, 1);
    list.reserve(list.size() + tokens.size() + 1);
    for (const XString& token : tokens) {
        const int value = globaltables_detail::ReadIntPart(token);
        // Text that is not a number reads as 0 and is dropped with the real zeros: "5,0,x,7"
        // becomes 5, 7, or 5, 0, 0, 7 when zeros are kept. Dropping shifts the later entries, so
        // positions then no longer match the file.
        if (dropZeros && value == 0) continue;
        list.push_back(value);
    }
}

// The last argument is not read; the separators are the same fixed set the int lists use.
void LoadStringArrayFromString(std::vector<XString>& list, XmlNode& node, const char* name, const char*) {
    XmlNode* child = name ? node.FindFirstNode(name) : nullptr;
    if (!child) {
        // The empty string stands for the missing element, as the 0 does in
        // LoadIntArrayFromString.
        list.push_back(XString());
        return;
    }
    _kdxSplitStringA(child->m_NameText.value.c_str(), globaltables_detail::kListSeparators, list, 1);
}

int FarmfieldOpenAttribute::Serialize(const XString& text) {
    // The order of the pointers is the order of the parts in the file: "3&500" sets value1 to 3
    // and value2 to 500. The other records made only of ints work the same way.
    int32_t* const fields[] = {&value1, &value2};
    return globaltables_detail::SerializeInts(text, fields, 2);
}

int PrayUpLevelAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2};
    return globaltables_detail::SerializeInts(text, fields, 2);
}

int GuildContributionAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2, &value3, &value4};
    return globaltables_detail::SerializeInts(text, fields, 4);
}

int LandRewardAtt::Serialize(const XString& text) {
    using namespace globaltables_detail;
    std::vector<XString> parts;
    // The mixed records convert part by part, and only after this check, so a refused token
    // changes no field.
    if (!SplitSubRow(text, 3, parts)) return 0;
    value1 = ReadIntPart(parts[0]);
    itemGuid = ReadGuidPart(parts[1]);
    count = ReadIntPart(parts[2]);
    return 1;
}

int GodConsumeAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2, &value3, &value4};
    return globaltables_detail::SerializeInts(text, fields, 4);
}

int GameActivityAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2};
    return globaltables_detail::SerializeInts(text, fields, 2);
}

int ChargeRtAtt::Serialize(const XString& row) {
    using namespace globaltables_detail;
    std::vector<XString> parts;
    if (!SplitSubRow(row, 5, parts)) return 0;
    value1 = ReadIntPart(parts[0]);
    value2 = ReadIntPart(parts[1]);
    value3 = ReadIntPart(parts[2]);
    value4 = ReadIntPart(parts[3]);
    // The token was already cut at commas, semicolons and blanks, and here at '&', so the text can
    // hold none of these. In "1&2&3&4&hello world" the text is "hello"; "world" becomes a token of
    // its own and is refused for having one part.
    text = parts[4];
    return 1;
}

int JJCHeatRate::Serialize(const XString& text) {
    using namespace globaltables_detail;
    std::vector<XString> parts;
    if (!SplitSubRow(text, 3, parts)) return 0;
    // These parts are read as floats, so a fraction such as 1.5 survives; ReadIntPart would cut it
    // to 1.
    value1 = ReadFloatPart(parts[0]);
    value2 = ReadFloatPart(parts[1]);
    value3 = ReadFloatPart(parts[2]);
    return 1;
}

int NewbieReturnChargeAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2, &value3};
    return globaltables_detail::SerializeInts(text, fields, 3);
}

int ActivityShootDayAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2};
    return globaltables_detail::SerializeInts(text, fields, 2);
}

int MonthlyCardAttribute::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2, &value3, &value4};
    return globaltables_detail::SerializeInts(text, fields, 4);
}

int FamousInfoAllGetAtt::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2};
    return globaltables_detail::SerializeInts(text, fields, 2);
}

int PetOptionConsume::Serialize(const XString& text) {
    using namespace globaltables_detail;
    std::vector<XString> parts;
    if (!SplitSubRow(text, 2, parts)) return 0;
    itemGuid = ReadGuidPart(parts[0]);
    count = ReadIntPart(parts[1]);
    return 1;
}

int PetOpenAcupointRequest::Serialize(const XString& text) {
    using namespace globaltables_detail;
    std::vector<XString> parts;
    if (!SplitSubRow(text, 3, parts)) return 0;
    value1 = ReadIntPart(parts[0]);
    itemGuid = ReadGuidPart(parts[1]);
    count = ReadIntPart(parts[2]);
    return 1;
}

int PetUpStarTable::Serialize(const XString& text) {
    using namespace globaltables_detail;
    if (text.IsEmpty()) return 0;
    std::vector<XString> pieces;
    // A sub-row has two levels: '-' parts the pairs and '&' the two numbers of a pair, as in
    // "1&10-2&20". Because '-' is a separator, a minus sign is lost here and these numbers cannot
    // be negative.
    _kdxSplitStringA(text.c_str(), '-', pieces, 1);
    // Pieces beyond kPairs are ignored, while too few refuse the whole sub-row.
    if (pieces.size() < static_cast<size_t>(kPairs)) return 0;
    // Read into scratch pairs so a rejected sub-row leaves the record as it was.
    int32_t a[kPairs];
    int32_t b[kPairs];
    for (int k = 0; k < kPairs; ++k) {
        std::vector<XString> parts;
        if (!SplitSubRow(pieces[static_cast<size_t>(k)], 2, parts)) return 0;
        a[k] = ReadIntPart(parts[0]);
        b[k] = ReadIntPart(parts[1]);
    }
    // Reached only when every pair was readable, so the record changes as a whole or not at all.
    for (int k = 0; k < kPairs; ++k) {
        first[k] = a[k];
        second[k] = b[k];
    }
    return 1;
}

int ActivityOpenBoxCost::Serialize(const XString& text) {
    int32_t* const fields[] = {&value1, &value2, &value3, &value4};
    return globaltables_detail::SerializeInts(text, fields, 4);
}

int FirstDrawLotteryAward::Serialize(const XString& text) {
    // The whole token is the GUID, with no '&' parts; being non-empty is the only condition for a
    // record.
    if (text.IsEmpty()) return 0;
    itemGuid = globaltables_detail::ReadGuidPart(text);
    return 1;
}

// Stores one cell of a VIP level's column. The index is a position in kVipCsvColumns and not a
// file row: input 2, for example, is fed by row 3. Inserting an entry in that map moves every
// later case number here, the bit range included.
bool VipCapability::FromCSV(unsigned long index, const XString& cell) {
    // Inputs 23-40 are bits 0-17 of flags, 44 bit 18 and 46 bit 19.
    auto setBit = [this, &cell](unsigned bit) {
        // Input 25 is bit 2 and so has mask 4. The bit is cleared as well as set, so the result
        // does not depend on what flags held before.
        const uint32_t mask = 1u << bit;
        if (CSVCellFlag(cell))
            flags |= mask;
        else
            flags &= ~mask;
    };
    // Handled ahead of the switch, which therefore has no cases 23 to 40. The last of them, input
    // 40, sets bit 17, and bits 18 and 19 follow as single cases further down.
    if (index >= 23 && index <= 40) {
        setBit(static_cast<unsigned>(index - 23));
        return true;
    }
    switch (index) {
        // Input 0 is the column title; input 51 replaces it.
        case 0: text51 = cell; return true;
        case 1: chargeGold = CSVCellInt(cell); return true;
        case 2: value2 = CSVCellInt(cell); return true;
        case 3: buyStaminaCount = CSVCellInt(cell); return true;
        case 4: value4 = CSVCellInt(cell); return true;
        case 5: athleticsBuyCount = CSVCellInt(cell); return true;
        case 6: athleticsResetCoolDown = CSVCellFlag(cell); return true;
        case 7: flag7 = CSVCellFlag(cell); return true;
        case 8: flag8 = CSVCellFlag(cell); return true;
        case 9: normalLotteryCount = CSVCellInt(cell); return true;
        case 10: value10 = CSVCellInt(cell); return true;
        case 11: value11 = CSVCellInt(cell); return true;
        case 12: flag12 = CSVCellFlag(cell); return true;
        case 13: magicEquipGoldStar = CSVCellFlag(cell); return true;
        case 14: magicEquipGoldRank = CSVCellFlag(cell); return true;
        case 15: flag15 = CSVCellFlag(cell); return true;
        case 16: flag16 = CSVCellFlag(cell); return true;
        case 17: flag17 = CSVCellFlag(cell); return true;
        case 18: value18 = CSVCellInt(cell); return true;
        case 19: value19 = CSVCellInt(cell); return true;
        case 20: value20 = CSVCellInt(cell); return true;
        case 21: value21 = CSVCellInt(cell); return true;
        case 22: value22 = CSVCellInt(cell); return true;
        case 41: guid41 = CSVCellGuid(cell); return true;
        case 42: value42 = CSVCellInt(cell); return true;
        case 43: value43 = CSVCellInt(cell); return true;
        case 44: setBit(18); return true;
        case 45: value45 = CSVCellInt(cell); return true;
        case 46: setBit(19); return true;
        case 47: famousVisitBuyCount = CSVCellInt(cell); return true;
        case 48: famousVisitCount = CSVCellInt(cell); return true;
        case 49: guildContributionCount = CSVCellInt(cell); return true;
        case 50: text50 = cell; return true;
        // Replaces the title that input 0 stored, which holds only as long as the inputs arrive in
        // ascending order.
        case 51: text51 = cell; return true;
        case 52: text52 = cell; return true;
        case 53: value53 = CSVCellInt(cell); return true;
        case 54: originalSpiritHatch = CSVCellFlag(cell); return true;
        case 55: flag55 = CSVCellFlag(cell); return true;
        case 56: flag56 = CSVCellFlag(cell); return true;
        case 57: flag57 = CSVCellFlag(cell); return true;
        case 58: value58 = CSVCellInt(cell); return true;
        case 59: extraChest1 = CSVCellInt(cell); return true;
        case 60: extraChest2 = CSVCellInt(cell); return true;
        case 61: extraChest3 = CSVCellInt(cell); return true;
        case 62: value62 = CSVCellInt(cell); return true;
        default: return false;
    }
}

// Stage types 2 to 5 have a number of their own, the same range PaidChestPercent prices; other
// types get 0.
int VipCapability::ExtraPaidChests(int stageType) const {
    switch (stageType) {
        case 2: return extraChest1;
        case 3: return extraChest2;
        case 4: return extraChest3;
        case 5: return value62;
        default: return 0;
    }
}

// Flags come back as 1 or 0 so that they can be shown like the counts. The text kinds fall to the
// default and give 0; their content comes from GetStrValueForDesc, which in turn returns an empty
// string for the numeric kinds.
int VipCapability::GetValueForDesc(VipDescClassify kind) const {
    switch (kind) {
        case VIP_DESC_ORIGINAL_SPIRIT_HATCH: return originalSpiritHatch ? 1 : 0;
        case VIP_DESC_FLAG55: return flag55 ? 1 : 0;
        case VIP_DESC_FLAG56: return flag56 ? 1 : 0;
        case VIP_DESC_FLAG57: return flag57 ? 1 : 0;
        case VIP_DESC_GUILD_CONTRIBUTION_COUNT: return guildContributionCount;
        case VIP_DESC_BUY_STAMINA_COUNT: return buyStaminaCount;
        case VIP_DESC_ATHLETICS_BUY_COUNT: return athleticsBuyCount;
        case VIP_DESC_FAMOUS_VISIT_BUY_COUNT: return famousVisitBuyCount;
        case VIP_DESC_NORMAL_LOTTERY_COUNT: return normalLotteryCount;
        case VIP_DESC_VALUE53: return value53;
        case VIP_DESC_EXTRA_CHEST1: return extraChest1;
        case VIP_DESC_EXTRA_CHEST2: return extraChest2;
        case VIP_DESC_EXTRA_CHEST3: return extraChest3;
        case VIP_DESC_VALUE62: return value62;
        default: return 0;
    }
}

XString VipCapability::GetStrValueForDesc(VipDescClassify kind) const {
    switch (kind) {
        case VIP_DESC_TEXT50: return text50;
        case VIP_DESC_TEXT51: return text51;
        case VIP_DESC_TEXT52: return text52;
        default: return XString();
    }
}

bool VipCapabilityDesc::FromCSV(unsigned long index, const XString& cell) {
    switch (index) {
        // The number is cast without a range check. A kind that VipCapability does not know ends
        // in the default branches there and shows as 0 or an empty string.
        case 0: kind = static_cast<VipDescClassify>(CSVCellInt(cell)); return true;
        case 1: text1 = cell; return true;
        case 2: text2 = cell; return true;
        case 3: value = CSVCellInt(cell); return true;
        default: return false;
    }
}

// The level is the position of the record, and record 0 comes from the file's first column after
// the titles. Levels outside the table are clamped: with 16 records, -1 gives record 0 and 20
// gives record 15. Null is returned only for an empty table, so callers still have to test for it.
const VipCapability* AttributeGlobalTables::GetVipCapability(int level) const {
    if (vipCapabilities.empty()) return nullptr;
    // Has to precede the cast to size_t, which would turn -1 into a huge number and select the
    // last record instead of the first.
    if (level < 0) return &vipCapabilities.front();
    if (static_cast<size_t>(level) >= vipCapabilities.size()) return &vipCapabilities.back();
    return &vipCapabilities[static_cast<size_t>(level)];
}

// Looks up the price entry for the next chest, where opened counts the ones already taken. False
// means that the stage type has no prices or the table is empty; true with percent 0 is also the
// answer once all four prices are used up.
bool AttributeGlobalTables::PaidChestPercent(int stageType, uint32_t opened, int& percent) const {
    // One row per stage type 2 to 5, four prices each.
    const int firstType = 2;
    const int lastType = 5;
    const uint32_t pricedChests = 4;
    // Set before the first return, so the caller's variable is defined even when the result is
    // false.
    percent = 0;
    if (stageType < firstType || stageType > lastType || activityOpenBoxCosts.empty()) return false;
    if (opened >= pricedChests) return true;
    // Stage type 4 with one chest opened reads row 2 and its value2. If the file has only two
    // rows, types 3, 4 and 5 share row 1. The subtraction cannot wrap, as an empty table was
    // turned away above.
    const size_t row = std::min(static_cast<size_t>(stageType - firstType), activityOpenBoxCosts.size() - 1);
    const ActivityOpenBoxCost& r = activityOpenBoxCosts[row];
    const int32_t prices[pricedChests] = {r.value1, r.value2, r.value3, r.value4};
    percent = prices[opened];
    return true;
}

// Each list has an element of its own, found by name, so the order of these calls does not matter.
// The record lists are emptied first but the int lists are appended to, so a second run would
// double the latter.
void AttributeGlobalTables::LoadGlobalXmlLists(XmlNode& root) {
    using globaltables_detail::LoadRecordList;
    LoadRecordList(farmfieldOpens, root, "FarmfieldOpen");
    // The last argument 0 keeps zeros, so entry i of the list is token i of the element; with 1,
    // as for TimeActivity, zeros are left out and only the order is kept.
    LoadIntArrayFromString(homeFarmChickenCD, root, "HomeFarm_ChickenCD", 0);
    LoadIntArrayFromString(homeFarmChickenGold, root, "HomeFarm_ChickenGold", 0);
    LoadIntArrayFromString(prayExpPerMin, root, "PrayExpPerMin", 0);
    LoadRecordList(prayUpLevels, root, "PrayUpLevelAtt");
    LoadRecordList(guildContributions, root, "GuildContributionAtt");
    LoadRecordList(landRewards, root, "LandReward");
    LoadRecordList(godConsumes, root, "consume");
    LoadIntArrayFromString(timeActivity, root, "TimeActivity", 1);
    LoadRecordList(gameActivities, root, "GameActivity");
    LoadRecordList(chargeRts, root, "ChargeRtList");
    LoadRecordList(jjcHeatRates, root, "JJCHitList");
    LoadIntArrayFromString(timePrisionAttack, root, "TimePrisionAttack", 1);
    LoadRecordList(newbieReturnCharges, root, "NewbieReturnCharge");
    LoadIntArrayFromString(randNpcID, root, "RandNpcID", 1);
    LoadRecordList(activityShootDays, root, "ActivityShootDayAtt");
    LoadRecordList(monthlyCards, root, "MonthlyCardAttribute");
    LoadIntArrayFromString(timePrisionList, root, "TimePrisionList", 1);
    LoadIntArrayFromString(hpRegainList, root, "HpRegainList", 0);
    LoadIntArrayFromString(hpMpRegain, root, "HpMpRegain", 1);
    LoadIntArrayFromString(guildQiFuList, root, "GuildQiFuList", 1);
    LoadRecordList(famousInfoAllGets, root, "FamousInfoAllGet");
    LoadIntArrayFromString(chestCost, root, "ChestCost", 1);
    LoadIntArrayFromString(petChangePercent, root, "PetChangePercent", 1);
    LoadIntArrayFromString(vipTitle, root, "VIPTitle", 1);
    LoadIntArrayFromString(globalBoss, root, "Globalboss", 1);
    LoadRecordList(petOptionConsumes, root, "PetOptionConsume");
    LoadRecordList(petOpenAcupointRequests, root, "PetOpenAcupointRequest");
    LoadRecordList(petUpStarTables, root, "PetUpStarTable");
    LoadIntArrayFromString(unlockBagSlot, root, "UnlockBagSlot", 0);
    LoadIntArrayFromString(reviveCost, root, "ReviveCost", 0);
    LoadIntArrayFromString(luxuryLotteryDrawCost, root, "LuxuryLotteryDrawCost", 0);
    LoadIntArrayFromString(normalLotteryDrawCost, root, "NormalLotteryDrawCost", 0);
    LoadRecordList(firstDrawLotteryAwards, root, "FirstDrawLotteryAward");
    LoadRecordList(activityOpenBoxCosts, root, "ActivityOpenBoxCost");
}

// Runs only when the VIP XML file could be read. Otherwise nothing is added to these lists, not
// even the 0 that marks a missing element, so they can be empty.
void AttributeGlobalTables::LoadVipXmlLists(XmlNode& root) {
    LoadIntArrayFromString(hometownCostGold, root, "HometownCostGold", 1);
    LoadIntArrayFromString(hometownExchangeCopper, root, "HometownExchangeCopper", 1);
    LoadIntArrayFromString(buyStamina, root, "BuyStamina", 1);
}

void AttributeGlobalTables::LoadVipCsvTables() {
    using namespace globaltables_detail;
    CSVStringTable scratch;
    if (ReadCSVTableFile(scratch, kVipCsvPath, 2)) {
        // Transposing needs each row to reach the width of the first one, so the check comes
        // before the table is changed.
        const long shortRow = FirstRowShorterThanFirst(scratch);
        if (shortRow >= 0) {
            // The transposition would fail; say which row so the file can be mended.
            LogShortCSVRow(kVipCsvPath, static_cast<unsigned long>(shortRow) + 1);
        } else if (TransposeTwoDimensional(scratch, scratch) && !scratch.empty()) {
            // Each row is now one file column; row 0 is the titles column.
            if (!InitCSVContent<VipCapability, VipCapability::kInputs>(vipCapabilities, scratch.begin() + 1,
                                                                       scratch.end(), kVipCsvColumns)) {
                // The limit is 72 because the highest row named in kVipCsvColumns is 71, counted
                // from 0. After the transposition the width of scratch[0] is the number of rows
                // the file had, and that is the number logged.
                cocos2d::CCLog("%s: %lu rows, the VIP table needs 72", kVipCsvPath,
                               static_cast<unsigned long>(scratch.empty() ? 0 : scratch[0].size()));
            }
        }
    }
    // Done whatever became of the first file, so the descriptions load even when the capabilities
    // do not. This file has one record per row and is not transposed.
    LoadCSVTable(vipCapabilityDescs, scratch, kVipDescCsvPath, 1, 2, kVipDescColumns);
}

}  // namespace Tessarine

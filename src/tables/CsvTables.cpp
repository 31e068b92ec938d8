/*
 * Turns the CSV files under db/csv into typed records held by AttributeCsvTables. For each table,
 * LoadCSVTable parses the file into a scratch table of strings, checks each data row against a
 * column map, and hands the mapped cells to the record's FromCSV one at a time. The index FromCSV
 * receives is a position in that map, not a column of the file, so the order of a map and the
 * cases of its record must change together. Most results go straight into a member vector, while a
 * few are built in a local vector first and then moved into a map or swapped in.
 */
#include "tables/CsvTables.h"

#include "tables/AttributeContent.h"
#include "tables/AttributeConverters.h"

namespace Tessarine {

// Input 0 is column 1 of the file and input 1 is column 0, because kHeroLevelColumns is {1, 0}. A
// row "5,1200" therefore gives level 5 and exp 1200. False means the index has no field here; the
// fill templates ignore that result, so an unknown input is dropped silently.
bool HeroLevelTable::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: exp = CSVCellInt(cell); return true;
    case 1: level = CSVCellInt(cell); return true;
    default: return false;
    }
}

// One record type serves all three professions: the caller's choice of row in kAttFromLevelColumns
// decides which file columns arrive as inputs 0 to 2. Input 3 is the level in each of them.
bool AttFromLevel::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    case 3: level = CSVCellInt(cell); return true;
    default: return false;
    }
}

// Text cells are stored as parsed, while kind goes through CSVCellInt, so a cell that does not
// start with a number gives 0 rather than an error.
bool ActivityList::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: kind = CSVCellInt(cell); return true;
    case 1: name = cell; return true;
    case 2: iconPath = cell; return true;
    case 3: layoutPath = cell; return true;
    case 4: listFileName = cell; return true;
    default: return false;
    }
}

// The key is read as unsigned because it indexes buffStateShows; a cell of "-1" keeps its bits and
// becomes 4294967295.
bool BuffStateShowAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: key = CSVCellUInt(cell); return true;
    case 1: text1 = cell; return true;
    case 2: text2 = cell; return true;
    case 3: text3 = cell; return true;
    case 4: text4 = cell; return true;
    default: return false;
    }
}

// The inputs do not follow file order: the map {2, 3, 4, 1, 5} delivers the three numbers first,
// then column 1 as text1 and column 5 as text5.
bool MainBtnOpenRuleAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: finishMission = CSVCellInt(cell); return true;
    case 1: acceptMission = CSVCellInt(cell); return true;
    case 2: requireLevel = CSVCellInt(cell); return true;
    case 3: text1 = cell; return true;
    case 4: text5 = cell; return true;
    default: return false;
    }
}

// The key stays a string, since tipInfoByKey is looked up by text and not by number.
bool TipInfoAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: key = cell; return true;
    case 1: value = CSVCellInt(cell); return true;
    default: return false;
    }
}

// A GUID cell that does not match the whole pattern yields the all-zero GUID and still returns
// true, so a bad item cell does not fail the row.
bool TotalLoginGiftAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: days = CSVCellInt(cell); return true;
    case 1: itemGuid = CSVCellGuid(cell); return true;
    case 2: count = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool LevelGiftAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: level = CSVCellInt(cell); return true;
    case 1: itemGuid = CSVCellGuid(cell); return true;
    default: return false;
    }
}

bool ChargeReturnAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    case 3: text = cell; return true;
    // Unlike text, which is stored as it stands, this cell passes through ConvertLanguageString
    // before it is kept.
    case 4: desc = ConvertLanguageString(cell); return true;
    default: return false;
    }
}

bool GuildLevelAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: maxMembers = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    case 3: value4 = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool PetLevelTable::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: exp = CSVCellInt(cell); return true;
    case 1: level = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool ShootSunAwardAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value = CSVCellInt(cell); return true;
    case 1: itemGuid = CSVCellGuid(cell); return true;
    case 2: count = CSVCellInt(cell); return true;
    default: return false;
    }
}

// Takes 29 inputs. The two ranges of paired values are handled by arithmetic before the switch,
// which then covers inputs 0 to 8 and 25 to 28.
bool TimePrisionAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    // Inputs 9 to 16 are four (groupA, groupB) pairs, 17 to 24 four
    // (groupC, groupD) pairs.
    if (index >= 9 && index <= 16) {
        // The offset from 9 picks the pair by halving and the group by parity: input 9 is
        // groupA[0], input 10 is groupB[0], and input 16 has offset 7, so it is groupB[3].
        const unsigned long k = (index - 9) / 2;
        ((index - 9) % 2 == 0 ? groupA : groupB)[k] = CSVCellInt(cell);
        return true;
    }
    // The same scheme based at 17: input 17 is groupC[0], and input 24 has offset 7, so it is
    // groupD[3]. The upper bound keeps k at 3 or below.
    if (index >= 17 && index <= 24) {
        const unsigned long k = (index - 17) / 2;
        ((index - 17) % 2 == 0 ? groupC : groupD)[k] = CSVCellInt(cell);
        return true;
    }
    // The number in value26 to value29 is the file column, one more than the input, because
    // kTimePrisionColumns starts at column 1: input 25 reads column 26.
    switch (index) {
    case 0: name = cell; return true;
    case 1: buffKind = CSVCellInt(cell); return true;
    case 2: buffValue = CSVCellInt(cell); return true;
    case 3: randomBuffKind = CSVCellInt(cell); return true;
    case 4: randomBuffMin = CSVCellInt(cell); return true;
    case 5: randomBuffMax = CSVCellInt(cell); return true;
    case 6: itemGuid = CSVCellGuid(cell); return true;
    case 7: text2 = cell; return true;
    case 8: goldBox = CSVCellInt(cell); return true;
    case 25: value26 = CSVCellInt(cell); return true;
    case 26: value27 = CSVCellInt(cell); return true;
    case 27: value28 = CSVCellInt(cell); return true;
    case 28: value29 = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool PlantAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellUInt(cell); return true;
    case 1: value2 = CSVCellUInt(cell); return true;
    case 2: value3 = CSVCellUInt(cell); return true;
    case 3: value4 = CSVCellUInt(cell); return true;
    default: return false;
    }
}

bool FarmfieldUpLevelAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool CultureAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    default: return false;
    }
}

// Numbered fields are named after their file column, which is the input plus one: input 1 fills
// value2 and input 16 fills value17. Keep that offset in mind when adding a case.
bool LeadInfoAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: id = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    case 3: text4 = cell; return true;
    case 4: value5 = CSVCellInt(cell); return true;
    case 5: value6 = CSVCellInt(cell); return true;
    case 6: value7 = CSVCellInt(cell); return true;
    case 7: value8 = CSVCellInt(cell); return true;
    case 8: value9 = CSVCellInt(cell); return true;
    case 9: value10 = CSVCellInt(cell); return true;
    case 10: value11 = CSVCellInt(cell); return true;
    case 11: value12 = CSVCellInt(cell); return true;
    case 12: value13 = CSVCellInt(cell); return true;
    case 13: text14 = cell; return true;
    case 14: guid = CSVCellGuid(cell); return true;
    case 16: value17 = CSVCellInt(cell); return true;
    default: return false;  // input 15 (column 16) is not kept
    }
}

bool GuildTipAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: id = CSVCellInt(cell); return true;
    case 1: text = cell; return true;
    case 2: value2 = CSVCellInt(cell); return true;
    case 3: value3 = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool TopListAwardAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: itemGuid = CSVCellGuid(cell); return true;
    default: return false;
    }
}

bool OnlineAwardAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    // Goes through the time converter instead of CSVCellInt, which would keep just the leading
    // digits of a cell holding more than a plain number.
    case 0: seconds = PropertyGridEditor::TimeSecondConvert<int, kdx_singlebyte::XString>::FromString(cell.c_str()); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    case 3: itemGuid = CSVCellGuid(cell); return true;
    default: return false;
    }
}

// After the rank come four item and count pairs: odd inputs are item GUIDs, and the even input
// after each one is the count for that item.
bool SortListAwardAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: rank = CSVCellInt(cell); return true;
    case 1: item1 = CSVCellGuid(cell); return true;
    case 2: count1 = CSVCellInt(cell); return true;
    case 3: item2 = CSVCellGuid(cell); return true;
    case 4: count2 = CSVCellInt(cell); return true;
    case 5: item3 = CSVCellGuid(cell); return true;
    case 6: count3 = CSVCellInt(cell); return true;
    case 7: item4 = CSVCellGuid(cell); return true;
    case 8: count4 = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool GlobalBossAwardAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    if (index == 0) {
        rank = CSVCellInt(cell);
        return true;
    }
    // Input 0 has already returned, so index - 1 cannot wrap below zero. Inputs 1 to 8 land in
    // counts[0] to counts[7], and anything higher is refused before it can index past that.
    if (index <= 8) {
        counts[index - 1] = CSVCellInt(cell);
        return true;
    }
    return false;
}

// Filled by column instead of by row: LoadCSVTableVert makes one record per mapped column, and the
// index counts rows of the range. That range is a single row, so input 0 is the one that arrives.
bool GlobalBossAwardGoodsAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    if (index != 0) return false;
    itemGuid = CSVCellGuid(cell);
    return true;
}

bool ProfessionEvaluate::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    default: return false;
    }
}

// The single input comes from column 1, as kComicDesColumns says; column 0 of the file is not
// read.
bool ComicDes::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    if (index != 0) return false;
    text = cell;
    return true;
}

bool SevenDay::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: day = CSVCellInt(cell); return true;
    case 1: value = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool LoadingText::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    if (index != 0) return false;
    text = cell;
    return true;
}

bool ActiveTable::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: id = CSVCellInt(cell); return true;
    case 1: text1 = cell; return true;
    case 2: value2 = CSVCellInt(cell); return true;
    case 3: text3 = cell; return true;
    case 4: value4 = CSVCellInt(cell); return true;
    default: return false;
    }
}

// Here the text comes first and the four numbers follow, in the same order as the columns of the
// file.
bool ActiveItem::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: text = cell; return true;
    case 1: value1 = CSVCellInt(cell); return true;
    case 2: value2 = CSVCellInt(cell); return true;
    case 3: value3 = CSVCellInt(cell); return true;
    case 4: value4 = CSVCellInt(cell); return true;
    default: return false;
    }
}

bool FirstPayAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value = CSVCellInt(cell); return true;
    case 1: itemGuid = CSVCellGuid(cell); return true;
    default: return false;
    }
}

bool CultureGod::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
    case 0: value1 = CSVCellInt(cell); return true;
    case 1: value2 = CSVCellInt(cell); return true;
    case 2: value3 = CSVCellInt(cell); return true;
    default: return false;
    }
}

namespace csvtables_detail {

// Column maps, input 0 first.
// level.csv: each record also keeps the level of its row (column 0).
static const unsigned long kHeroLevelColumns[2] = {1, 0};
// One map per profession, with profession k using entry k - 1. Each takes its own three columns
// and shares the level in column 0. The length of a row is checked per map: a row of 8 fields is
// enough for the first two professions, whose highest columns are 4 and 7, but too short for the
// third, which needs column 10.
static const unsigned long kAttFromLevelColumns[3][4] = {{2, 3, 4, 0}, {5, 6, 7, 0}, {8, 9, 10, 0}};
static const unsigned long kActivityListColumns[5] = {0, 1, 2, 3, 4};
static const unsigned long kBuffStateShowColumns[5] = {0, 1, 2, 3, 4};
// The highest column listed sets the least row length: column 5 is mapped, so each data row needs
// at least six fields, and one shorter row empties the whole table.
static const unsigned long kMainBtnOpenRuleColumns[5] = {2, 3, 4, 1, 5};
static const unsigned long kTipInfoColumns[2] = {0, 1};
static const unsigned long kTotalLoginGiftColumns[3] = {0, 1, 2};
static const unsigned long kLevelGiftColumns[2] = {0, 1};
static const unsigned long kChargeReturnColumns[2] = {0, 1};
static const unsigned long kGuildLevelColumns[4] = {1, 2, 3, 4};
// pet_level.csv: each record also keeps the level of its row (column 0).
static const unsigned long kPetLevelColumns[2] = {1, 0};
static const unsigned long kShootSunAwardColumns[3] = {1, 2, 3};
// Input i is column i + 1, so column 0 is skipped and a row needs 30 fields. The ranges tested in
// TimePrisionAtt::FromCSV count inputs, not these columns.
static const unsigned long kTimePrisionColumns[29] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                      16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
static const unsigned long kPlantColumns[4] = {0, 1, 2, 3};
static const unsigned long kFarmfieldUpLevelColumns[3] = {1, 2, 3};
static const unsigned long kCultureColumns[3] = {0, 1, 2};
// Input 15 (column 16) has to stay listed although the record drops it. Without it, column 17
// would arrive as input 15 and be dropped in its place, leaving value17 unset. Rows need 18
// fields.
static const unsigned long kLeadInfoColumns[17] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
static const unsigned long kGuildTipColumns[4] = {0, 1, 2, 3};
static const unsigned long kTopListAwardColumns[3] = {0, 1, 2};
static const unsigned long kOnlineAwardColumns[4] = {0, 1, 2, 3};
static const unsigned long kSortListAwardColumns[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
static const unsigned long kGlobalBossAwardColumns[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// For a table read by columns the number of entries is also the number of records, so this gives
// eight goods. Entry i reads column i + 1, the same column that fills counts[i] in
// GlobalBossAwardAtt, so goods and counts pair up by index.
static const unsigned long kGlobalBossAwardGoodsColumns[8] = {1, 2, 3, 4, 5, 6, 7, 8};
static const unsigned long kProfessionEvaluateColumns[3] = {1, 2, 3};
static const unsigned long kComicDesColumns[1] = {1};
static const unsigned long kSevenDayColumns[2] = {0, 1};
static const unsigned long kLoadingTextColumns[1] = {0};
static const unsigned long kActiveTableColumns[5] = {0, 1, 2, 3, 4};
static const unsigned long kActiveItemColumns[5] = {0, 1, 2, 3, 4};
static const unsigned long kFirstPayColumns[2] = {0, 1};
static const unsigned long kCultureGodColumns[3] = {0, 1, 2};

static const char kLevelCsv[] = "db/csv/level.csv";
static const char kBattleBuffCsv[] = "db/csv/battle_buff.csv";
static const char kTipInfoCsv[] = "db/csv/tipinfo.csv";
static const char kGlobalBossAwardCsv[] = "db/csv/global_boss_award.csv";

}  // namespace csvtables_detail

// Fills heroLevels and the three per-profession tables, all from the level file. Each load stands
// alone: a failure in one does not stop those after it.
void AttributeCsvTables::LoadCsvTablesBeforeVip() {
    using namespace csvtables_detail;
    // One buffer serves each read in turn. When a file is missing it still holds the rows of the
    // previous one, but the loader returns before filling from them.
    CSVStringTable scratch;
    // Skips one header row and asks for at least two rows. A file with just a header leaves
    // heroLevels as it was, whereas a data row lacking a mapped column empties it and is logged.
    LoadCSVTable(heroLevels, scratch, kLevelCsv, 1, 2, kHeroLevelColumns);
    // The same file three more times, once per profession; a file that is
    // missing or too short leaves that profession's entry as it was.
    for (uint32_t k = 1; k <= 3; ++k) {
        // The read is kept apart from the fill so that a missing file can skip the assignment
        // below and keep the old entry.
        if (!ReadCSVTableFile(scratch, kLevelCsv, 2)) continue;
        std::vector<AttFromLevel> rows;
        // A row too short for this profession leaves rows empty, and the assignment below then
        // stores that empty list, replacing the earlier entry.
        FillCSVTable(rows, scratch, kLevelCsv, 1, kAttFromLevelColumns[k - 1]);
        attFromLevelByProfession[k] = rows;
    }
}

// Replaces activityLists from a table that is already parsed, header row included. It returns
// false with the current rows untouched when the table has no data row or a row lacks a mapped
// column.
bool AttributeCsvTables::RefillActivityLists(const CSVStringTable& table) {
    using namespace csvtables_detail;
    // FillCSVTable has no minimum of its own: a table with a header and nothing else would fill
    // zero records, count as success and clear the list.
    if (table.size() < 2) return false;
    // Filled aside: a broken copy must not take the rows the screen shows.
    std::vector<ActivityList> rows;
    // The path only labels the log line for a short row; nothing is read from that file here.
    if (!FillCSVTable(rows, table, "db/csv/activity_list.csv", 1, kActivityListColumns)) return false;
    // The old rows end up in the local vector and are freed on return, so pointers or references
    // to earlier elements must not be used after a successful refill.
    activityLists.swap(rows);
    return true;
}

// Loads the remaining tables one after another. The results are not checked, so a missing or
// broken file affects its own table and the rest still load.
void AttributeCsvTables::LoadCsvTablesAfterVip() {
    using namespace csvtables_detail;
    CSVStringTable scratch;
    // Uses the same header skip and column map as RefillActivityLists, but fills the member
    // directly, so a short row here empties activityLists instead of keeping the old rows.
    LoadCSVTable(activityLists, scratch, "db/csv/activity_list.csv", 1, 2, kActivityListColumns);

    // Kept only as a map: the last row of a key wins.
    buffStateShows.clear();
    {
        // The map was cleared above, so if this load fails, rows stays empty and buffStateShows
        // ends up empty too instead of keeping earlier entries.
        std::vector<BuffStateShowAttribute> rows;
        LoadCSVTable(rows, scratch, kBattleBuffCsv, 1, 2, kBuffStateShowColumns);
        for (const BuffStateShowAttribute& row : rows) buffStateShows[row.key] = row;
    }

    LoadCSVTable(mainBtnOpenRules, scratch, "db/csv/main_btn_open_rule.csv", 1, 2, kMainBtnOpenRuleColumns);

    // Kept only as a map: the first row of a key wins.
    {
        std::vector<TipInfoAtt> rows;
        LoadCSVTable(rows, scratch, kTipInfoCsv, 1, 2, kTipInfoColumns);
        for (const TipInfoAtt& row : rows) {
            tipInfoByKey.reserve(tipInfoByKey.size() + 1);
            // emplace leaves an existing key alone, which is what makes the first row win. The map
            // is not cleared beforehand, so a key stored by an earlier call keeps its old record
            // as well.
            tipInfoByKey.emplace(row.key, row);
        }
    }

    LoadCSVTable(totalLoginGifts, scratch, "db/csv/total_login_gift.csv", 1, 2, kTotalLoginGiftColumns);
    LoadCSVTable(levelGifts, scratch, "db/csv/level_gift.csv", 1, 2, kLevelGiftColumns);
    LoadCSVTable(chargeReturns, scratch, "db/csv/charge_return.csv", 1, 2, kChargeReturnColumns);
    LoadCSVTable(guildLevels, scratch, "db/csv/guild_level.csv", 1, 2, kGuildLevelColumns);
    LoadCSVTable(petLevels, scratch, "db/csv/pet_level.csv", 1, 2, kPetLevelColumns);
    LoadCSVTable(shootSunAwards, scratch, "db/csv/shootsun_award.csv", 1, 2, kShootSunAwardColumns);
    LoadCSVTable(timePrisions, scratch, "db/csv/time_prision.csv", 1, 2, kTimePrisionColumns);
    LoadCSVTable(plants, scratch, "db/csv/farm_plant.csv", 1, 2, kPlantColumns);
    LoadCSVTable(farmfieldUpLevels, scratch, "db/csv/farm_level.csv", 1, 2, kFarmfieldUpLevelColumns);
    // With a skip of 0 the first row of the file becomes a record like the others; the file must
    // still hold two rows to be accepted.
    LoadCSVTable(cultures, scratch, "db/csv/culture.csv", 0, 2, kCultureColumns);
    LoadCSVTable(leadInfos, scratch, "db/csv/leadinfo.csv", 1, 2, kLeadInfoColumns);
    LoadCSVTable(guildTips, scratch, "db/csv/guildtip.csv", 1, 2, kGuildTipColumns);
    LoadCSVTable(topListAwards, scratch, "db/csv/athletics_top_list_award.csv", 1, 2, kTopListAwardColumns);
    LoadCSVTable(onlineAwards, scratch, "db/csv/online_award.csv", 1, 2, kOnlineAwardColumns);
    LoadCSVTable(sortListAwards, scratch, "db/csv/sortaward.csv", 1, 2, kSortListAwardColumns);

    // Rows 2 on are the awards; row 1 names the eight items they count.
    LoadCSVTable(globalBossAwards, scratch, kGlobalBossAwardCsv, 2, 3, kGlobalBossAwardColumns);
    // Reads the same file again for the single row 1, from which the eight GUIDs are taken. Two
    // rows are enough here, while the awards need three, so a file without award rows still fills
    // the goods and leaves globalBossAwards untouched.
    LoadCSVTableVert(globalBossAwardGoods, scratch, kGlobalBossAwardCsv, 1, 1, 2, kGlobalBossAwardGoodsColumns);

    // This table and the comic texts below also start at row 0, so neither file may carry a header
    // row, or it would be stored as a record.
    LoadCSVTable(professionEvaluates, scratch, "db/csv/profession_evaluate.csv", 0, 2, kProfessionEvaluateColumns);
    LoadCSVTable(comicDescs, scratch, "db/csv/comic_des.csv", 0, 2, kComicDesColumns);
    LoadCSVTable(sevenDays, scratch, "db/csv/loginsevenday.csv", 1, 2, kSevenDayColumns);
    LoadCSVTable(loadingTexts, scratch, "db/csv/loadingtext.csv", 1, 2, kLoadingTextColumns);
    LoadCSVTable(activeTables, scratch, "db/csv/active.csv", 1, 2, kActiveTableColumns);
    // Read from row 0 as well, unlike active.csv just above, whose first row is skipped.
    LoadCSVTable(activeItems, scratch, "db/csv/activeitem.csv", 0, 2, kActiveItemColumns);
    LoadCSVTable(firstPays, scratch, "db/csv/firstpay.csv", 1, 2, kFirstPayColumns);
    LoadCSVTable(cultureGods, scratch, "db/csv/culturegod.csv", 1, 2, kCultureGodColumns);
}

}  // namespace Tessarine

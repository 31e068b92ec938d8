#pragma once
// Part of the table store: the CSV row tables and their lookup maps.
//
// Each record is a plain value filled one input at a time by FromCSV(input,
// cell); the column map of its table says which cell feeds which input.
// FromCSV gives true for an input it stores and false for one it drops or
// does not know.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "tables/CsvReader.h"

namespace Tessarine {

// db/csv/level.csv, column 1: experience that takes a hero out of the level
// in column 0.
struct HeroLevelTable {
    int exp = 0;
    int level = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// db/csv/level.csv, three values of one profession at the level in column 0.
struct AttFromLevel {
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    int level = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// The row of db/csv/level.csv for `level`: the one whose first column names
// it (the file's rows start at level 1, so a row's place is not its level).
// Null when no row does.
template <class T>
const T* FindLevelRow(const std::vector<T>& rows, long level) {
    for (const T& row : rows)
        if (row.level == level) return &row;
    return nullptr;
}

// The same, except that a level past the last row's takes the last row.
template <class T>
const T* FindLevelRowUpToLast(const std::vector<T>& rows, long level) {
    if (!rows.empty() && level > rows.back().level) return &rows.back();
    return FindLevelRow(rows, level);
}

// Calls visit(row, times) for the rows FindLevelRowUpToLast gives levels 0 ..
// level - 1: once for each row of such a level, then once for the last row
// with the number of those levels past it, so that a level from a packet
// never drives a loop. The rows rise by level, as the files list them.
template <class T, class Visit>
void ForEachLevelRowBelow(const std::vector<T>& rows, uint64_t level, Visit visit) {
    if (rows.empty()) return;
    const long long last = rows.back().level;
    // Levels from here on take the last row.
    const uint64_t pastLast = last < 0 ? 0u : static_cast<uint64_t>(last) + 1u;
    long long previous = -1;
    for (const T& row : rows) {
        const long long at = row.level;
        // A repeated level is found at its first row.
        if (at <= previous || static_cast<uint64_t>(at) >= level || static_cast<uint64_t>(at) >= pastLast)
            continue;
        previous = at;
        visit(row, uint64_t(1));
    }
    if (level > pastLast) visit(rows.back(), level - pastLast);
}

// db/csv/activity_list.csv: one button of the activity list. The server
// sends fresh copies of the file, so its texts are outside input.
struct ActivityList {
    int kind = 0;                          // what the row opens
    kdx_singlebyte::XString name;          // button caption
    kdx_singlebyte::XString iconPath;      // empty: no icon
    kdx_singlebyte::XString layoutPath;    // layout of the description page
    kdx_singlebyte::XString listFileName;  // files to fetch first; empty: none
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Display row of a battle state, kept only in the map buffStateShows.
struct BuffStateShowAttribute {
    uint32_t key = 0;
    kdx_singlebyte::XString text1;
    kdx_singlebyte::XString text2;
    kdx_singlebyte::XString text3;
    kdx_singlebyte::XString text4;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One row per main-function kind; the row's position is the kind.
// Inputs: finishMission, acceptMission, requireLevel, text1, text5.
struct MainBtnOpenRuleAtt {
    int finishMission = 0;
    int acceptMission = 0;
    int requireLevel = 0;
    kdx_singlebyte::XString text1;
    kdx_singlebyte::XString text5;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct TipInfoAtt {
    kdx_singlebyte::XString key;
    int value = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct TotalLoginGiftAtt {
    int days = 0;
    _GUID itemGuid = {};
    int count = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct LevelGiftAtt {
    int level = 0;
    _GUID itemGuid = {};
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Five inputs (the fifth a language text); the table maps only the first two.
struct ChargeReturnAtt {
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    kdx_singlebyte::XString text;
    kdx_singlebyte::XString desc;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One row per guild level; the row's position is the level.
struct GuildLevelAtt {
    int value1 = 0;
    int maxMembers = 0;
    int value3 = 0;
    int value4 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// db/csv/pet_level.csv, column 1: experience that takes a pet out of the
// level in column 0.
struct PetLevelTable {
    int exp = 0;
    int level = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct ShootSunAwardAtt {
    int value = 0;
    _GUID itemGuid = {};
    int count = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One row per tower floor; the row's position is the floor. Input i comes
// from column i + 1.
struct TimePrisionAtt {
    kdx_singlebyte::XString name;
    kdx_singlebyte::XString text2;
    int buffKind = 0;
    int buffValue = 0;  // tenths of a percent
    int randomBuffKind = 0;
    int randomBuffMin = 0;
    int randomBuffMax = 0;
    _GUID itemGuid = {};
    int goldBox = 0;
    int groupA[4] = {};
    int groupB[4] = {};
    int groupC[4] = {};
    int groupD[4] = {};
    int value26 = 0;
    int value27 = 0;
    int value28 = 0;
    int value29 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct PlantAttribute {
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    uint32_t value3 = 0;
    uint32_t value4 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct FarmfieldUpLevelAttribute {
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct CultureAttribute {
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One newbie-guide step; input i comes from column i + 1 (column 16 is read
// and dropped).
struct LeadInfoAttribute {
    int id = 0;
    int value2 = 0;
    int value3 = 0;
    kdx_singlebyte::XString text4;
    kdx_singlebyte::XString text14;
    int value5 = 0;
    int value6 = 0;
    int value7 = 0;
    int value8 = 0;
    int value9 = 0;
    int value10 = 0;
    int value11 = 0;
    int value12 = 0;
    int value13 = 0;
    _GUID guid = {};
    int value17 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct GuildTipAtt {
    int id = 0;
    kdx_singlebyte::XString text;
    int value2 = 0;
    int value3 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Arena rank award.
struct TopListAwardAtt {
    int value1 = 0;
    int value2 = 0;
    _GUID itemGuid = {};
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct OnlineAwardAttribute {
    int seconds = 0;  // online time of the step
    int value2 = 0;
    int value3 = 0;
    _GUID itemGuid = {};
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Ranking award: a rank and four (item, count) pairs.
struct SortListAwardAtt {
    int rank = 0;
    _GUID item1 = {};
    int count1 = 0;
    _GUID item2 = {};
    int count2 = 0;
    _GUID item3 = {};
    int count3 = 0;
    _GUID item4 = {};
    int count4 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// A rank bound and how many of each of the eight award items.
struct GlobalBossAwardAtt {
    int rank = 0;
    int counts[8] = {};
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One of the eight award items, read by columns from row 1.
struct GlobalBossAwardGoodsAtt {
    _GUID itemGuid = {};
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct ProfessionEvaluate {
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct ComicDes {
    kdx_singlebyte::XString text;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct SevenDay {
    int day = 0;
    int value = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// A tip shown on the loading screen.
struct LoadingText {
    kdx_singlebyte::XString text;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct ActiveTable {
    int id = 0;
    kdx_singlebyte::XString text1;
    int value2 = 0;
    kdx_singlebyte::XString text3;
    int value4 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct ActiveItem {
    kdx_singlebyte::XString text;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    int value4 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Input 0 is value (column 0), input 1 the item (column 1).
struct FirstPayAttribute {
    _GUID itemGuid = {};
    int value = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct CultureGod {
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

typedef std::unordered_map<uint32_t, std::vector<AttFromLevel>> AttFromLevelMap;
typedef std::unordered_map<uint32_t, BuffStateShowAttribute> BuffStateShowMap;
typedef std::unordered_map<kdx_singlebyte::XString, TipInfoAtt, KDX::hash_string, KDX::equal_string> TipInfoMap;

struct AttributeCsvTables {
    std::vector<HeroLevelTable> heroLevels;
    AttFromLevelMap attFromLevelByProfession;  // keys 1, 2, 3: the profession
    std::vector<ActivityList> activityLists;
    BuffStateShowMap buffStateShows;
    std::vector<MainBtnOpenRuleAtt> mainBtnOpenRules;
    TipInfoMap tipInfoByKey;
    std::vector<TotalLoginGiftAtt> totalLoginGifts;
    std::vector<LevelGiftAtt> levelGifts;
    std::vector<ChargeReturnAtt> chargeReturns;
    std::vector<GuildLevelAtt> guildLevels;
    std::vector<PetLevelTable> petLevels;
    std::vector<ShootSunAwardAtt> shootSunAwards;
    std::vector<TimePrisionAtt> timePrisions;
    std::vector<PlantAttribute> plants;
    std::vector<FarmfieldUpLevelAttribute> farmfieldUpLevels;
    std::vector<CultureAttribute> cultures;
    std::vector<LeadInfoAttribute> leadInfos;
    std::vector<GuildTipAtt> guildTips;
    std::vector<TopListAwardAtt> topListAwards;
    std::vector<OnlineAwardAttribute> onlineAwards;
    std::vector<SortListAwardAtt> sortListAwards;
    std::vector<GlobalBossAwardAtt> globalBossAwards;
    std::vector<GlobalBossAwardGoodsAtt> globalBossAwardGoods;  // exactly 8 once read
    std::vector<ProfessionEvaluate> professionEvaluates;
    std::vector<ComicDes> comicDescs;
    std::vector<SevenDay> sevenDays;
    std::vector<LoadingText> loadingTexts;
    std::vector<ActiveTable> activeTables;
    std::vector<ActiveItem> activeItems;
    std::vector<FirstPayAttribute> firstPays;
    std::vector<CultureGod> cultureGods;

    // The CSV tables the global database reads before the VIP tables:
    // db/csv/level.csv, four times.
    void LoadCsvTablesBeforeVip();
    // The CSV tables it reads after the VIP tables, db/csv/activity_list.csv
    // to db/csv/culturegod.csv, in that order.
    void LoadCsvTablesAfterVip();
    // Replaces the activity rows with those of a fresh copy of
    // db/csv/activity_list.csv (the first row a header). A table with no data
    // row, or with a row lacking one of the five columns, keeps the rows there
    // are. True when the rows were replaced.
    bool RefillActivityLists(const CSVStringTable& table);
};

}  // namespace Tessarine

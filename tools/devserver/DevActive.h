#pragma once
// The day's activeness, the daily missions and the world map as the
// devserver serves them: the tables read from the bundle's db (the activity
// list db/csv/active.csv, the chests db/csv/activeitem.csv with their item
// sets db/itemsetattribute.xml, the daily missions
// db/missiondailyattribute.xml with their award amounts
// db/missiondailyawardattribute.xml, and the map entries
// db/globalmapattribute.xml), and what each hero has of them, kept by hero
// name so that a new login finds it again.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "devserver/DevLogin.h"
#include "devserver/DevRewards.h"

namespace devserver {

struct DevWorld;

// A daily mission: its award kind and up to four goals (counter, amount).
struct DailyMission {
    int32_t id = 0;
    uint32_t award = 0;
    std::vector<std::pair<uint32_t, uint32_t>> goals;  // action type (0: unused), Num
};

// A world-map entry: where its transfer puts the hero and who may go.
struct WorldMapEntry {
    uint32_t id = 0;
    std::string scene;  // relative to the "scene" folder, as the map entry (44) names it
    int32_t x = 0;
    int32_t y = 0;
    uint32_t minLevel = 0;
    uint32_t mission = 0;  // 0: none needed
};

struct ActiveTables {
    static constexpr size_t c_Chests = 4;
    static constexpr size_t c_MaxActivities = 64;
    static constexpr size_t c_MaxBands = 64;
    static constexpr size_t c_MaxItemSets = 1024;
    static constexpr size_t c_MaxDailyMissions = 256;
    static constexpr size_t c_MaxDailyGoals = 4;
    static constexpr size_t c_MaxAwardRows = 256;
    static constexpr size_t c_MaxAwardKinds = 16;
    static constexpr size_t c_MaxMapEntries = 64;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;

    // The activity types of active.csv, in table order.
    std::vector<uint32_t> activityTypes;
    // Row 0 of activeitem.csv: the points each chest needs; absent: no chest opens.
    bool hasThresholds = false;
    std::array<uint32_t, c_Chests> thresholds = {{0, 0, 0, 0}};
    // Row 1's first cell: the lowest hero level a chest is given to; the
    // bands of ten levels from there on, each the item-set ids of the chests.
    uint32_t baseLevel = 0;
    std::vector<std::array<uint32_t, c_Chests>> bands;
    // Item sets by ID: every item of the set with its count.
    std::map<uint32_t, RewardItems> itemSets;
    std::vector<DailyMission> dailyMissions;
    std::map<uint32_t, std::vector<uint32_t>> dailyAwards;  // row ID (level / 10) -> amounts by kind
    std::vector<WorldMapEntry> worldMap;

    // The items of chest `chest` for a hero of `level`; null when the hero is
    // below the bands, the chest has no set or the set is empty.
    const RewardItems* ChestItems(uint32_t level, size_t chest) const;
    const DailyMission* FindDaily(int32_t id) const;
    // The amount of an award kind for a hero level (the last row past the table).
    uint32_t DailyAwardAmount(uint32_t level, uint32_t kind) const;
    const WorldMapEntry* FindMapEntry(uint32_t id) const;
};

// Reads the tables under the world's "../db". Missing files leave their part
// empty (its requests are then refused); false with *error when a table is
// there and cannot be read.
bool LoadActiveTables(const DevWorld& world, ActiveTables* out, std::string* error);

// One hero's day: the activeness counts by type (page order), the chests
// opened, and the daily missions' counters and awards taken.
struct ActiveState {
    static constexpr size_t c_MaxTasks = 64;
    static constexpr size_t c_DailyCounters = 25;
    static constexpr size_t c_MaxAwarded = 256;

    std::vector<std::pair<uint32_t, uint32_t>> tasks;  // type, count
    uint32_t chests = 0;                                // "GetGoodsFlg": bit i when chest i was opened
    std::vector<int32_t> counters;  // up to c_DailyCounters; missing ones are 0
    std::vector<int32_t> awarded;

    // The day's points: the sum of the counts.
    uint64_t Points() const;
    // Counts one more of a type and answers the new count; a type not listed
    // yet is added while there is room (0 when there is none).
    uint32_t Count(uint32_t type);
    // One more on a daily counter (0..24); answers the new value (0 for
    // another index).
    int32_t CountDaily(uint32_t index);
    // Starts from the world's "Active" page: false when it is not an
    // <Active> element or holds values out of range.
    bool ReadPage(const std::string& xml);
    std::string PageXml() const;
};

// The day of every hero that signed in. A server keeps one for all its
// connections; a session without one keeps its own.
struct ActiveLedger {
    // One entry a hero of an account at most, so that every kept account
    // finds its entry again.
    static constexpr size_t c_MaxHeroes = c_MaxAccounts;
    std::map<std::string, ActiveState> heroes;
};

}  // namespace devserver

#pragma once
// The tower (the time prison) and the battle activities as the devserver
// serves them: the floor table db/csv/time_prision.csv (a row per floor,
// row 0 first: its award item set of db/itemsetattribute.xml and its box
// gold), the one-key price (the first value of "TimePrisionAttack" in
// db/global.xml), the battle-activity units db/battleactivityunit.xml, and
// the devserver's own tower.xml (the floors' fights and the ranking's named
// rows). Each hero's tower and its battle-activity counts are kept by hero
// name, so that a new login finds them again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "devserver/DevLogin.h"
#include "devserver/DevRewards.h"
#include "devserver/DevWorld.h"

namespace devserver {

// A floor row of the tower table.
struct TowerFloor {
    uint32_t boxGold = 0;
    RewardItems award;  // the award item set's items; empty when none
};

// A battle-activity unit record (what an entry needs and costs).
struct BattleActivityUnitRow {
    uint32_t id = 0;
    uint32_t level = 0;    // nLevel
    uint32_t copper = 0;   // nMoney
    uint32_t gold = 0;     // nGold
    uint32_t stamina = 0;  // nPhysical
    uint32_t num = 0;      // nNum: entries a day, 0 = unlimited
    uint32_t stage = 0;    // mapid: the stage level it is fought on, 0 = none
};

// One named row of the tower ranking (tower.xml).
struct TowerRankRow {
    std::string name;
    uint32_t floor = 0;
};

struct TowerTables {
    static constexpr size_t c_MaxFloors = 256;
    static constexpr size_t c_MaxFights = 16;
    static constexpr size_t c_MaxRankRows = 70;
    static constexpr size_t c_MaxUnits = 256;
    static constexpr size_t c_MaxItemSets = 1024;
    static constexpr uint32_t c_MaxTableValue = 0x7FFFFFFF;
    // Floors a one-key challenge settles, and the history it needs above 10.
    static constexpr uint32_t c_OneKeyFloors = 10;
    static constexpr uint32_t c_ResetGold = 30;
    static constexpr uint32_t c_MaxRankSeconds = 30 * 24 * 3600;

    std::vector<TowerFloor> floors;  // row 0 first; its size is the floor count
    uint32_t attackGold = 0;         // the one-key price
    // The floors' fights (tower.xml): floor f is fought as fights[(f - 1) %
    // size]; each is a level of one scene (a tower scene of
    // db/TimePrisionSceneAttribute.xml) of one wave.
    std::vector<WorldBattleLevel> fights;
    uint32_t rankSeconds = 0;
    std::vector<TowerRankRow> rankRows;
    std::vector<BattleActivityUnitRow> units;

    // The fight of a floor (1 and above), or null without fights.
    const WorldBattleLevel* FightOf(uint32_t floor) const;
    const BattleActivityUnitRow* FindUnit(uint32_t id) const;
    // The gold boxes' price of a one-key challenge from today's floor d,
    // as the client reckons it: the box gold of rows d to d + 10 when the
    // history reaches d + 10; else row 0's when d is 0, else nothing.
    uint64_t BoxGold(uint32_t today, uint32_t history) const;
};

// Reads tower.xml of the world's folder and the bundle's tables under its
// "../db". Missing files leave their part empty (its requests are then
// refused); false with *error when tower.xml is there and cannot be read.
bool LoadTowerTables(const DevWorld& world, TowerTables* out, std::string* error);

// One hero's tower ("TimePrision" page) and battle-activity counts today.
struct TowerState {
    static constexpr size_t c_MaxWords = 8;  // 256 floors
    static constexpr size_t c_MaxCounted = 256;

    uint32_t history = 0;                         // HFloor
    uint32_t today = 0;                           // DFloor
    uint32_t tFloor = 0;                          // TFloor
    bool reset = false;                           // Reset: today's reset used
    std::vector<uint32_t> complete;               // Complete: bit (f - 1) % 32 of word (f - 1) / 32
    std::string extraBuffs;                       // EBuff, kept as it stands
    std::map<uint32_t, uint32_t> activityCounts;  // battle-activity unit id -> entries won today

    // Starts from the world's "TimePrision" page: false when it is not a
    // <TimePrision> element or holds values out of range.
    bool ReadPage(const std::string& xml);
    std::string PageXml() const;
    // Marks floor f (1..c_MaxWords * 32) completed; false beyond.
    bool Complete(uint32_t floor);
    bool IsComplete(uint32_t floor) const;
};

struct TowerLedger {
    // One entry a hero of an account at most, so that every kept account
    // finds its entry again.
    static constexpr size_t c_MaxHeroes = c_MaxAccounts;
    std::map<std::string, TowerState> heroes;
};

}  // namespace devserver

#pragma once
// Part of the table store: the forge, advance, magic-forge, gem, guild-skill
// and random-coordinate tables. Filled once by the global database on the
// loading worker and read without locks, by readers that first find the
// store's global-database flag set; the grouped maps are built at load time
// so a lookup touches only one slot's rows.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"

namespace Tessarine {

// Equipment slot of an item record (0: not equipment). Stored as 32 bits;
// the item records give its values.
enum EquipSlotClassify : unsigned int;

// One forge step of a slot ("db/csv/forge_data.csv"; input 0 is dropped).
struct ItemForgeAttribute {
    uint32_t slot = 0;
    uint32_t forgeLevel = 0;
    // Added to the item's main value at this forge level.
    uint32_t forgeValue = 0;
    // Copper price of forging from this level to the next.
    uint32_t copperCost = 0;
    // The item record's "Level" the row applies to.
    uint32_t itemLevel = 0;
    uint32_t value6 = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Gold price of forging with gold ("db/csv/forgegoldcoin.csv"; the price
// comes from column 1 and the level from column 0).
struct ItemForgeGoldAttribute {
    int32_t goldCost = 0;
    int32_t level = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// "db/csv/forgepapermoney.csv".
struct ItemForgeMoneyAttribute {
    int32_t value1 = 0;
    // Gold price of one bought famous-person visit.
    int32_t goldPrice = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One advance step ("db/csv/advanced_data.csv"; input 0 is dropped).
struct ItemAdvanced {
    uint32_t slot = 0;
    // Item level that advancing reaches.
    uint32_t itemLevel = 0;
    // Forge level needed to advance (and the highest reachable before it).
    uint32_t needForgeLevel = 0;
    uint32_t needMaterial = 0;
    _GUID materialGuid = {};
    uint32_t materialCount = 0;
    // First price of the advance, in copper.
    uint32_t value7 = 0;
    // Second price of the advance.
    uint32_t value8 = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// "db/csv/advanced.csv": ten values read by position.
struct AdvancedValue {
    int32_t value0 = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
    int32_t value6 = 0;
    int32_t value7 = 0;
    int32_t value8 = 0;
    int32_t value9 = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// Gem composing by gem level ("db/csv/baoshicompose.csv").
struct BaoShiComposeUse {
    int32_t level = 0;
    int32_t copperCost = 0;
    int32_t goldCost = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// One magic-equipment forge step ("db/csv/magic_equip_forge.csv").
struct MagicEquipForgeAttribute {
    uint8_t slot = 0;
    // Gold price of a rank-up.
    int32_t value1 = 0;
    // Gold price of a star-up.
    int32_t value2 = 0;
    // Price of a rank-up in currency 2.
    int32_t value3 = 0;
    // What this step adds to the piece.
    int32_t value4 = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// "db/csv/guildskill.csv".
struct GuildSkillAtt {
    int32_t id = 0;
    // Guild level the row requires.
    int32_t value2 = 0;
    // Skill level of the row.
    int32_t value3 = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

// "db/csv/randscenecoordinate .csv".
struct SceneRandCoordinate {
    // Position in the whole table, set by the loader.
    uint32_t index = 0;
    int32_t scene = 0;
    int32_t x = 0;
    int32_t y = 0;

    bool FromCSV(unsigned long index, const kdx_singlebyte::XString& cell);
};

struct AttributeForgeTables {
    std::vector<ItemForgeAttribute> itemForges;
    std::unordered_map<uint32_t, std::vector<ItemForgeAttribute>> itemForgeBySlot;
    std::vector<ItemForgeGoldAttribute> itemForgeGolds;
    std::vector<ItemForgeMoneyAttribute> itemForgeMoneys;
    std::vector<ItemAdvanced> itemAdvances;
    std::vector<AdvancedValue> advancedValues;
    std::vector<BaoShiComposeUse> gemComposeUses;
    std::unordered_map<uint32_t, std::vector<MagicEquipForgeAttribute>> magicEquipForgeBySlot;
    std::vector<GuildSkillAtt> guildSkills;
    std::unordered_map<uint32_t, std::vector<GuildSkillAtt>> guildSkillsById;
    std::vector<GuildSkillAtt> guildSkillFirstRows;
    std::vector<SceneRandCoordinate> sceneRandCoordinates;
    std::unordered_map<uint32_t, std::vector<SceneRandCoordinate>> sceneRandCoordinatesByScene;

    // Loaders, run by the global database in its fixed order.
    void LoadItemForgeData();
    void LoadSceneRandCoordinate();
    void LoadGuildSkillAtt();
    void LoadMagicEquipForgeData();
    // forgegoldcoin, forgepapermoney, baoshicompose, advanced_data and
    // advanced, in that order.
    void LoadForgeCsvTables();

    // First row of the slot with both levels; null when none (the forge
    // level is at its maximum).
    const ItemForgeAttribute* GetItemForgeData(EquipSlotClassify slot, unsigned forgeLevel,
                                               unsigned itemLevel) const;
    // First advance row (file order) of the slot reaching `itemLevel`; null
    // when the piece cannot advance further.
    const ItemAdvanced* GetItemAdvancedData(unsigned slot, unsigned itemLevel) const;
    // Step `index` of the slot's magic-forge rows; null past the last.
    const MagicEquipForgeAttribute* GetMagicEquipForgeData(EquipSlotClassify slot, unsigned index) const;

    // Rows read by a level, clamped to the last row; null when the table is
    // empty, so an unread file never yields a row.
    const ItemForgeGoldAttribute* GetItemForgeGoldRow(unsigned forgeLevel) const;
    // The row of (visits bought so far / 5).
    const ItemForgeMoneyAttribute* GetItemForgeMoneyRow(unsigned visitsBought) const;
    const BaoShiComposeUse* GetGemComposeRow(unsigned gemLevel) const;
};

}  // namespace Tessarine

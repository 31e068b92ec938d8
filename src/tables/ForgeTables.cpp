/*
 * Turns the forge, advance, magic-forge, gem, guild-skill and scene-coordinate CSV files into rows
 * and answers lookups on some of them. For each file a column map picks the file columns, and the
 * row struct's FromCSV stores the cell given as input i in one field. The loaders fill row vectors
 * through LoadCSVTable, and four of them then copy the rows into maps keyed by slot, id or scene.
 * The getters either look for an exact match and return null on a miss, or read a row by position
 * and clamp to the last one. Both kinds hand out pointers into these containers, so a loader must
 * not run while a caller still holds one.
 */
#include "tables/ForgeTables.h"

#include "cocos2d/CCCommon.h"
#include "tables/CsvReader.h"

namespace Tessarine {

namespace forgetables_detail {

const char* const kForgeDataFile = "db/csv/forge_data.csv";
const char* const kSceneRandFile = "db/csv/randscenecoordinate .csv";
const char* const kForgeGoldFile = "db/csv/forgegoldcoin.csv";
const char* const kForgeMoneyFile = "db/csv/forgepapermoney.csv";
const char* const kGemComposeFile = "db/csv/baoshicompose.csv";
const char* const kAdvancedDataFile = "db/csv/advanced_data.csv";
const char* const kAdvancedFile = "db/csv/advanced.csv";
const char* const kGuildSkillFile = "db/csv/guildskill.csv";
const char* const kMagicForgeFile = "db/csv/magic_equip_forge.csv";

// Entry i of a map is the file column, counted from 0, that feeds input i of the row's FromCSV.
// Map and switch change together: a new case needs an entry at the same position here.
const unsigned long kForgeDataColumns[] = {0, 1, 2, 3, 4, 5, 6};
const unsigned long kSceneRandColumns[] = {0, 1, 2};
// Column 1 arrives as input 0 and column 0 as input 1, so the case numbers in
// ItemForgeGoldAttribute::FromCSV are not column numbers.
const unsigned long kForgeGoldColumns[] = {1, 0};
const unsigned long kForgeMoneyColumns[] = {0, 1};
const unsigned long kGemComposeColumns[] = {0, 1, 2};
const unsigned long kAdvancedDataColumns[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
const unsigned long kAdvancedColumns[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
const unsigned long kGuildSkillColumns[] = {0, 1, 2};
// Column 1 is left out, so from input 1 on the file column is one higher than the input: value1
// comes from column 2 and value4 from column 5.
const unsigned long kMagicForgeColumns[] = {0, 2, 3, 4, 5};

// Every table here needs a title row and at least one more.
const size_t kForgeMinRows = 2;

// The row at `index`, or the last one beyond it; null for an empty table.
template <class T>
const T* ClampedForgeRow(const std::vector<T>& rows, size_t index) {
    // Tested first because size() - 1 would wrap round to a huge index on an empty table.
    if (rows.empty()) return nullptr;
    // With 10 rows, index 3 gives row 3 and index 12 gives row 9.
    return &rows[index < rows.size() ? index : rows.size() - 1];
}

}  // namespace forgetables_detail

bool ItemForgeAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 1: slot = CSVCellUInt(cell); return true;
        case 2: forgeLevel = CSVCellUInt(cell); return true;
        case 3: forgeValue = CSVCellUInt(cell); return true;
        case 4: copperCost = CSVCellUInt(cell); return true;
        case 5: itemLevel = CSVCellUInt(cell); return true;
        case 6: value6 = CSVCellUInt(cell); return true;
        default: return false;  // input 0 is the row's number, not kept
    }
}

bool ItemForgeGoldAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 0: goldCost = CSVCellInt(cell); return true;
        case 1: level = CSVCellInt(cell); return true;
        default: return false;
    }
}

bool ItemForgeMoneyAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 0: value1 = CSVCellInt(cell); return true;
        case 1: goldPrice = CSVCellInt(cell); return true;
        default: return false;
    }
}

bool ItemAdvanced::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 1: slot = CSVCellUInt(cell); return true;
        case 2: itemLevel = CSVCellUInt(cell); return true;
        case 3: needForgeLevel = CSVCellUInt(cell); return true;
        case 4: needMaterial = CSVCellUInt(cell); return true;
        case 5: materialGuid = CSVCellGuid(cell); return true;
        case 6: materialCount = CSVCellUInt(cell); return true;
        case 7: value7 = CSVCellUInt(cell); return true;
        case 8: value8 = CSVCellUInt(cell); return true;
        default: return false;  // input 0 is the row's number, not kept
    }
}

bool AdvancedValue::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    // The position in this array is the input number, so the order of the entries decides which
    // column lands in which field.
    int32_t* const fields[] = {&value0, &value1, &value2, &value3, &value4,
                               &value5, &value6, &value7, &value8, &value9};
    // Has to come before the store, which would otherwise go through a pointer read past the end
    // of the array.
    if (index >= sizeof(fields) / sizeof(fields[0])) return false;
    *fields[index] = CSVCellInt(cell);
    return true;
}

bool BaoShiComposeUse::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 0: level = CSVCellInt(cell); return true;
        case 1: copperCost = CSVCellInt(cell); return true;
        case 2: goldCost = CSVCellInt(cell); return true;
        default: return false;
    }
}

bool MagicEquipForgeAttribute::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 0: slot = CSVCellByte(cell); return true;
        case 1: value1 = CSVCellInt(cell); return true;
        case 2: value2 = CSVCellInt(cell); return true;
        case 3: value3 = CSVCellInt(cell); return true;
        case 4: value4 = CSVCellInt(cell); return true;
        default: return false;
    }
}

bool GuildSkillAtt::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 0: id = CSVCellInt(cell); return true;
        case 1: value2 = CSVCellInt(cell); return true;
        case 2: value3 = CSVCellInt(cell); return true;
        default: return false;
    }
}

bool SceneRandCoordinate::FromCSV(unsigned long index, const kdx_singlebyte::XString& cell) {
    switch (index) {
        case 0: scene = CSVCellInt(cell); return true;
        case 1: x = CSVCellInt(cell); return true;
        case 2: y = CSVCellInt(cell); return true;
        default: return false;  // `index` is the loader's, not the file's
    }
}

void AttributeForgeTables::LoadItemForgeData() {
    using namespace forgetables_detail;
    CSVStringTable scratch;
    // No title row is skipped: the file's first row is a record too.
    LoadCSVTable(itemForges, scratch, kForgeDataFile, 0, kForgeMinRows, kForgeDataColumns);
    // Emptied before grouping, since push_back would add to the groups of an earlier run. The map
    // holds copies, so a later change to itemForges does not reach GetItemForgeData.
    itemForgeBySlot.clear();
    for (const ItemForgeAttribute& row : itemForges) itemForgeBySlot[row.slot].push_back(row);
}

void AttributeForgeTables::LoadSceneRandCoordinate() {
    using namespace forgetables_detail;
    sceneRandCoordinatesByScene.clear();
    CSVStringTable scratch;
    LoadCSVTable(sceneRandCoordinates, scratch, kSceneRandFile, 1, kForgeMinRows, kSceneRandColumns);
    for (size_t i = 0; i < sceneRandCoordinates.size(); ++i) {
        SceneRandCoordinate& row = sceneRandCoordinates[i];
        // Set before the copy below, so the row in the scene's group also knows its place in the
        // whole table. If the file's third record is the first of scene 7, it is entry 0 of that
        // group and has index 2.
        row.index = static_cast<uint32_t>(i);
        // A negative scene becomes a large unsigned key, so a lookup has to make the same cast.
        sceneRandCoordinatesByScene[static_cast<uint32_t>(row.scene)].push_back(row);
    }
}

void AttributeForgeTables::LoadGuildSkillAtt() {
    using namespace forgetables_detail;
    CSVStringTable scratch;
    LoadCSVTable(guildSkills, scratch, kGuildSkillFile, 1, kForgeMinRows, kGuildSkillColumns);
    // Groups the rows by id and keeps the first row of each id, in file order, in
    // guildSkillFirstRows. Ids 1, 1, 2 give two first rows, a group of two rows for 1 and a group
    // of one for 2.
    for (const GuildSkillAtt& row : guildSkills) {
        const uint32_t key = static_cast<uint32_t>(row.id);
        auto found = guildSkillsById.find(key);
        if (found != guildSkillsById.end()) {
            found->second.push_back(row);
        } else {
            guildSkillFirstRows.push_back(row);
            guildSkillsById.emplace(key, std::vector<GuildSkillAtt>(1, row));
        }
    }
}

void AttributeForgeTables::LoadMagicEquipForgeData() {
    using namespace forgetables_detail;
    magicEquipForgeBySlot.clear();
    CSVStringTable scratch;
    std::vector<MagicEquipForgeAttribute> rows;
    // The map is already empty here, so after a failed load GetMagicEquipForgeData returns null
    // for every slot.
    if (!LoadCSVTable(rows, scratch, kMagicForgeFile, 1, kForgeMinRows, kMagicForgeColumns)) return;

    // The rows of one slot are expected together: a slot that comes back
    // after another keeps only its last run.
    bool inRun = false;
    // Means nothing until inRun is set, because 0 is also a value a row's slot can have.
    uint32_t runSlot = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const MagicEquipForgeAttribute& row = rows[i];
        const uint32_t slot = row.slot;
        if (inRun && slot == runSlot) {
            magicEquipForgeBySlot[slot].push_back(row);
            continue;
        }
        auto& steps = magicEquipForgeBySlot[slot];
        if (!steps.empty()) {
            // Records start at the file's second row (counted from 1).
            cocos2d::CCLog("LoadMagicEquipForgeData(%s): slot %u comes back at row %lu; its earlier %lu rows are "
                           "replaced",
                           kMagicForgeFile, slot, static_cast<unsigned long>(i + 2),
                           static_cast<unsigned long>(steps.size()));
        }
        // Starts the slot's list again with this row alone. For the slots 1, 1, 2, 1 the fourth
        // record (i = 3) logs row 5 and 2 replaced rows, and slot 1 ends with that one step.
        steps.assign(1, row);
        inRun = true;
        runSlot = slot;
    }
}

void AttributeForgeTables::LoadForgeCsvTables() {
    using namespace forgetables_detail;
    CSVStringTable scratch;
    LoadCSVTable(itemForgeGolds, scratch, kForgeGoldFile, 1, kForgeMinRows, kForgeGoldColumns);
    LoadCSVTable(itemForgeMoneys, scratch, kForgeMoneyFile, 1, kForgeMinRows, kForgeMoneyColumns);
    // Loaded with no title row skipped, unlike the other four, so GetGemComposeRow(0) yields the
    // file's first row.
    LoadCSVTable(gemComposeUses, scratch, kGemComposeFile, 0, kForgeMinRows, kGemComposeColumns);
    LoadCSVTable(itemAdvances, scratch, kAdvancedDataFile, 1, kForgeMinRows, kAdvancedDataColumns);
    LoadCSVTable(advancedValues, scratch, kAdvancedFile, 1, kForgeMinRows, kAdvancedColumns);
}

const ItemForgeAttribute* AttributeForgeTables::GetItemForgeData(EquipSlotClassify slot, unsigned forgeLevel,
                                                                 unsigned itemLevel) const {
    auto found = itemForgeBySlot.find(static_cast<uint32_t>(slot));
    if (found == itemForgeBySlot.end()) return nullptr;
    // Goes through the slot's rows in file order, so of two rows with the same pair of levels the
    // earlier one wins. Both levels must match exactly; nothing is clamped here.
    for (const ItemForgeAttribute& row : found->second) {
        if (row.forgeLevel == forgeLevel && row.itemLevel == itemLevel) return &row;
    }
    return nullptr;
}

const ItemAdvanced* AttributeForgeTables::GetItemAdvancedData(unsigned slot, unsigned itemLevel) const {
    // This table has no map by slot, so the whole of it is searched. The level compared is the one
    // the advance leads to, not the one the piece has now.
    for (const ItemAdvanced& row : itemAdvances) {
        if (row.slot == slot && row.itemLevel == itemLevel) return &row;
    }
    return nullptr;
}

const MagicEquipForgeAttribute* AttributeForgeTables::GetMagicEquipForgeData(EquipSlotClassify slot,
                                                                             unsigned index) const {
    auto found = magicEquipForgeBySlot.find(static_cast<uint32_t>(slot));
    // The order of the two tests matters: found->second may be read only once the slot is known to
    // exist. An index past the end gives null rather than the last step, which lets a caller
    // notice that no step is left.
    if (found == magicEquipForgeBySlot.end() || index >= found->second.size()) return nullptr;
    return &found->second[index];
}

const ItemForgeGoldAttribute* AttributeForgeTables::GetItemForgeGoldRow(unsigned forgeLevel) const {
    // The row is picked by its position after the title row; its own level field is not compared.
    // The file's rows must therefore stand in level order without gaps.
    return forgetables_detail::ClampedForgeRow(itemForgeGolds, forgeLevel);
}

const ItemForgeMoneyAttribute* AttributeForgeTables::GetItemForgeMoneyRow(unsigned visitsBought) const {
    // Five purchases share one row: 0 to 4 read row 0 and 5 to 9 read row 1. In a table of 3 rows,
    // 15 gives 3 and is clamped to row 2.
    return forgetables_detail::ClampedForgeRow(itemForgeMoneys, visitsBought / 5);
}

const BaoShiComposeUse* AttributeForgeTables::GetGemComposeRow(unsigned gemLevel) const {
    return forgetables_detail::ClampedForgeRow(gemComposeUses, gemLevel);
}

}  // namespace Tessarine

// The bundle's forge tables as the devserver charges and checks by them.
#include <string>
#include <vector>

#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devforge_detail {

namespace w = devworld_detail;

// Limits the rows past a table's title rows; Body adds the title count on top, so a title does not
// take up one of them.
const size_t c_MaxRows = 4096;
// The largest value an int32_t holds, so a bonus read under this bound keeps its value when it is
// cast to the signed field.
const uint64_t c_MaxValue = 0x7FFFFFFF;

// One inner vector per line of the table, one string per cell.
typedef std::vector<std::vector<std::string>> Rows;

// Rows past the title rows; blank lines skipped.
Rows Body(const std::string& path, size_t titleRows) {
    // A table with nothing past its titles gives an empty result, which LoadWorldForge accepts as
    // a table without rows, not as an error.
    Rows rows = w::CsvRows(path, c_MaxRows + titleRows);
    if (rows.size() <= titleRows) return Rows();
    Rows body;
    // A blank line shows up as one empty cell. Dropping it matters where the position is the key:
    // with a blank line between two price rows, they still become entries 0 and 1.
    for (size_t i = titleRows; i < rows.size(); ++i)
        if (!(rows[i].size() == 1 && rows[i][0].empty())) body.push_back(rows[i]);
    return body;
}

// Returns false so that a loader can set the message and leave in one statement.
bool Bad(const std::string& path, const char* what, std::string* error) {
    *error = path + ": " + what;
    return false;
}

}  // namespace devforge_detail

// The three keys must match exactly and the first such row wins; null means there is no such step.
// The pointer goes into forgeRows, so it holds only while that vector is left alone.
const WorldForgeRow* WorldForge::Forge(uint32_t slot, uint32_t forgeLevel, uint32_t itemLevel) const {
    for (const WorldForgeRow& r : forgeRows)
        if (r.slot == slot && r.forgeLevel == forgeLevel && r.itemLevel == itemLevel) return &r;
    return nullptr;
}

// Matched exactly like Forge, with no fallback to a nearby item level.
const WorldAdvanceRow* WorldForge::Advance(uint32_t slot, uint32_t itemLevel) const {
    for (const WorldAdvanceRow& r : advanceRows)
        if (r.slot == slot && r.itemLevel == itemLevel) return &r;
    return nullptr;
}

// The level is the index itself. Levels past the end use the last row: with 5 rows, gem level 9
// gets row 4. Null only when the table is empty.
const WorldComposeRow* WorldForge::Compose(uint32_t gemLevel) const {
    if (composeRows.empty()) return nullptr;
    return &composeRows[gemLevel < composeRows.size() ? gemLevel : composeRows.size() - 1];
}

// Clamped as in Compose, but an empty table gives 0, which a caller cannot tell from a price of 0.
uint32_t WorldForge::ForgeGold(uint32_t forgeLevel) const {
    if (forgeGold.empty()) return 0;
    return forgeGold[forgeLevel < forgeGold.size() ? forgeLevel : forgeGold.size() - 1];
}

// Unlike Compose this does not clamp: a row past the slot's last one is null, so callers can see
// where the steps end. The bound is checked on the 64-bit value, before the cast to size_t could
// shorten it.
const WorldMagicRow* WorldForge::Magic(uint32_t slot, uint64_t row) const {
    const auto found = magicRows.find(slot);
    if (found == magicRows.end() || row >= found->second.size()) return nullptr;
    return &found->second[static_cast<size_t>(row)];
}

// Needs world->dir and world->itemIds filled beforehand, the latter to resolve advance materials.
// Rows are appended to world->forge as they are read, so after false it holds the rows that came
// before the bad one.
bool LoadWorldForge(DevWorld* world, std::string* error) {
    namespace f = devforge_detail;
    namespace w = devworld_detail;
    WorldForge& forge = world->forge;
    // Joined without a separator, so dir has to end in one.
    const std::string csv = world->dir + "../db/csv/";
    {
        // No title row: the client reads the first line as a record too.
        const std::string path = csv + "forge_data.csv";
        for (const auto& row : f::Body(path, 0)) {
            WorldForgeRow r;
            uint32_t bonus = 0;
            // Column 0, the id, is not read; rows are found by slot, forge level and item level.
            if (!w::CsvCell(row, 1, f::c_MaxValue, &r.slot) || !w::CsvCell(row, 2, f::c_MaxValue, &r.forgeLevel) ||
                !w::CsvCell(row, 3, f::c_MaxValue, &bonus) ||
                !w::CsvCell(row, 4, f::c_MaxValue, &r.copper) || !w::CsvCell(row, 5, f::c_MaxValue, &r.itemLevel))
                return f::Bad(path, "rows of numbers: id, slot, forge level, bonus, copper, item level", error);
            r.bonus = static_cast<int32_t>(bonus);
            forge.forgeRows.push_back(r);
        }
    }
    {
        const std::string path = csv + "forgegoldcoin.csv";
        for (const auto& row : f::Body(path, 1)) {
            uint32_t gold = 0;
            if (!w::CsvCell(row, 1, f::c_MaxValue, &gold)) return f::Bad(path, "rows of forge level, gold", error);
            // The level in column 0 is not read: the first row after the title is forge level 0,
            // the next one level 1. Reordering the file would change the prices.
            forge.forgeGold.push_back(gold);
        }
    }
    {
        const std::string path = csv + "advanced_data.csv";
        for (const auto& row : f::Body(path, 1)) {
            WorldAdvanceRow r;
            uint32_t needs = 0;
            // Column 5 is left out here because it holds a name, not a number. The material count
            // in column 6 must be a number even when the flag is 0.
            if (!w::CsvCell(row, 1, f::c_MaxValue, &r.slot) || !w::CsvCell(row, 2, f::c_MaxValue, &r.itemLevel) ||
                !w::CsvCell(row, 3, f::c_MaxValue, &r.needForge) || !w::CsvCell(row, 4, 1, &needs) ||
                !w::CsvCell(row, 6, f::c_MaxValue, &r.materialCount) || !w::CsvCell(row, 7, f::c_MaxValue, &r.copper) ||
                !w::CsvCell(row, 8, f::c_MaxValue, &r.gold))
                return f::Bad(path, "rows of id, slot, grade, forge level, material flag 0/1, material, count, "
                                    "copper, gold",
                              error);
            // With flag 0 the name in column 5 is not looked up and materialItem keeps its
            // default.
            if (needs != 0) {
                // Upper-cased first, so the letter case used in the table does not matter.
                const auto item = world->itemIds.find(w::UpperCase(row[5]));
                if (item == world->itemIds.end())
                    return f::Bad(path, "an advance's material is not in db/itemattribute.xml", error);
                r.materialItem = item->second;
            }
            forge.advanceRows.push_back(r);
        }
    }
    {
        // No title row: row n prices gems of level n.
        const std::string path = csv + "baoshicompose.csv";
        for (const auto& row : f::Body(path, 0)) {
            WorldComposeRow r;
            if (!w::CsvCell(row, 1, f::c_MaxValue, &r.copper) || !w::CsvCell(row, 2, f::c_MaxValue, &r.gold))
                return f::Bad(path, "rows of level, copper, gold", error);
            // As with the forge gold, the position is the key and column 0 goes unread.
            forge.composeRows.push_back(r);
        }
    }
    {
        // A slot's rows come together, in step order.
        const std::string path = csv + "magic_equip_forge.csv";
        for (const auto& row : f::Body(path, 1)) {
            uint32_t slot = 0;
            uint32_t bonus = 0;
            WorldMagicRow r;
            // Column 1, the name, is skipped.
            if (!w::CsvCell(row, 0, 255, &slot) || !w::CsvCell(row, 2, f::c_MaxValue, &r.gradeGold) ||
                !w::CsvCell(row, 3, f::c_MaxValue, &r.starGold) || !w::CsvCell(row, 4, f::c_MaxValue, &r.gradeCrystals) ||
                !w::CsvCell(row, 5, f::c_MaxValue, &bonus))
                return f::Bad(path, "rows of slot, name, grade gold, star gold, grade crystals, bonus", error);
            r.bonus = static_cast<int32_t>(bonus);
            // The first row of a slot creates its list. The index in that list is the row Magic
            // takes: three rows of slot 2 answer to rows 0, 1 and 2.
            forge.magicRows[slot].push_back(r);
        }
    }
    return true;
}

}  // namespace devserver

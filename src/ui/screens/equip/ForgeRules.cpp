/*
 * Answers questions about a piece by table lookups alone, without state: a few lookups find its
 * next forge row, and following the links from item to item finds where the hole limit changes.
 */
#include "ui/screens/equip/ForgeRules.h"

#include <set>

#include "tables/Attributes.h"

namespace Tessarine {
namespace forgerules {

const ItemForgeAttribute* NextForgeRow(const AttributeForgeTables& tables, const ItemAttribute& item, int slot,
                                       unsigned int forgeLevel) {
    if (const ItemForgeAttribute* row = tables.GetItemForgeData(item.Slot, forgeLevel + 1, item.Level)) return row;
    if (slot < 0) return nullptr;
    const ItemAdvanced* advance = tables.GetItemAdvancedData(static_cast<unsigned>(slot), item.Level + 1);
    // The equality matters: with needForgeLevel 10, a piece at 9 or 11 that lacks a next row gets
    // null, not the next grade.
    if (!advance || forgeLevel != advance->needForgeLevel) return nullptr;
    return tables.GetItemForgeData(item.Slot, forgeLevel, item.Level + 1);
}

const ItemAttribute* NextItem(const _AttributeList<ItemAttribute>& items, const ItemAttribute& item) {
    const _GUID none = {};
    if (item.GuidForge == none) return nullptr;
    return items.FindAttributeByGuid(item.GuidForge);
}

std::vector<unsigned int> OpeningGrades(const _AttributeList<ItemAttribute>& items, const ItemAttribute& piece) {
    std::vector<unsigned int> grades;
    // The piece itself counts as seen, so links from A to B to A end after B.
    std::set<const ItemAttribute*> seen = {&piece};
    int limit = piece.InlaySlotCount;
    for (const ItemAttribute* next = NextItem(items, piece); next && seen.insert(next).second;
         next = NextItem(items, *next)) {
        const int nextLimit = next->InlaySlotCount;
        const int steps = nextLimit > limit ? nextLimit - limit : limit - nextLimit;
        // Limits 1, 3, 2 at levels 10, 20, 30 give 20, 20, 30.
        grades.insert(grades.end(), static_cast<size_t>(steps), next->Level);
        limit = nextLimit;
    }
    return grades;
}

}  // namespace forgerules
}  // namespace Tessarine

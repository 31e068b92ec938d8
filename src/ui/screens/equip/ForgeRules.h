#pragma once
// The table walks the forge, gem and magic equipment screens share: the next
// forge row of a piece, the grades at which a piece's advance chain opens
// more gem holes, and the step a magic piece's grade-up reaches. Pure
// functions over the tables, so they can be checked on any table contents.

#include <vector>

#include "tables/ForgeTables.h"
#include "tables/ItemAttribute.h"

namespace Tessarine {

template <class T>
class _AttributeList;

namespace forgerules {

// The row of the piece's next forge level: (item Slot, L + 1, V); at the
// forge level its advance row (slot, V + 1) requires, the first row of the
// next grade (item Slot, L, V + 1). Null at the last level.
const ItemForgeAttribute* NextForgeRow(const AttributeForgeTables& tables, const ItemAttribute& item, int slot,
                                       unsigned int forgeLevel);

// The record named by the piece's "GuidForge", or null (none named, or none
// found).
const ItemAttribute* NextItem(const _AttributeList<ItemAttribute>& items, const ItemAttribute& item);

// Along the chain of next items from the piece: for each record whose hole
// limit differs from the one before, its level once per hole of the
// difference. A chain that comes back to a record already seen ends there.
std::vector<unsigned int> OpeningGrades(const _AttributeList<ItemAttribute>& items, const ItemAttribute& piece);

// A magic piece's grade and stars from its forge level.
inline unsigned int MagicGrade(unsigned int forgeLevel) { return forgeLevel / 6; }
inline unsigned int MagicStars(unsigned int forgeLevel) { return forgeLevel % 6; }
// The forge level a grade step reaches: the next grade's start below three
// stars, else three levels on.
inline unsigned int MagicLevUpTarget(unsigned int forgeLevel) {
    const unsigned int stars = MagicStars(forgeLevel);
    return stars < 3 ? forgeLevel + 6 - stars : forgeLevel + 3;
}

}  // namespace forgerules
}  // namespace Tessarine

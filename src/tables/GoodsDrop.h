#pragma once
// Drop lists: single items and item sets, each with a chance in thousandths,
// plus a shared list whose entries are taken in on the first roll. The server
// decides real drops; the client rolls only to preview.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "tables/Attributes.h"

namespace Tessarine {

// One item with a count and a rate: a chance in thousandths in a drop list,
// a cumulative weight bound in an item set.
class ItemCountDroprate {
public:
    ItemCountDroprate() : GuidItem(), ItemCount(0), DropRate(0) {}

    // Reads (load 1) or writes "GuidItem", "ItemCount", "DropRate"; 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);
    // A GUID, a count and a rate, none of them zero.
    bool IsValid() const;

    _GUID GuidItem;
    uint32_t ItemCount;
    uint32_t DropRate;
};

// One item set with a number of picks and a chance in thousandths.
class ItemSetCountDroprate {
public:
    ItemSetCountDroprate() : GuidItemSet(), ItemSetCount(0), DropRate(0) {}

    // Reads (load 1) or writes "GuidItemSet", "ItemSetCount", "DropRate"; 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);
    bool IsValid() const;

    _GUID GuidItemSet;
    uint32_t ItemSetCount;
    uint32_t DropRate;
};

// (item GUID, count) pairs a roll yields.
typedef std::vector<std::pair<_GUID, int>> DropItemList;

// A drop list, read from its owner's element (a box effector, the shared
// drop-list record, an activity battle).
class GoodsDropInstance {
public:
    GoodsDropInstance() : CommonDrop(), m_bMerged(false) {}

    // Reads (load 1: lists are appended to) or writes "CommonDrop" and the
    // valid "item" and "itemSet" children; 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    // Takes the shared list's entries in once, from the store's table.
    void MergeDropItems() const;
    // The same, looking CommonDrop up in `sums` (loaded from its file first
    // when needed).
    void MergeDropItems(_AttributeList<ItemDropSumListAttribute>& sums) const;

    // Rolls the list once (merging first), appending to `out`; the size of
    // `out` afterwards, pairs held before the call included.
    int DropItem(DropItemList& out) const;
    int DropItem(DropItemList& out, _AttributeList<ItemDropSumListAttribute>& sums,
                 _AttributeList<ItemSetAttribute>& sets) const;

    bool IsMerged() const { return m_bMerged; }

    _GUID CommonDrop;
    // The merge on the first roll grows these even through a const list.
    mutable std::vector<ItemCountDroprate> Items;
    mutable std::vector<ItemSetCountDroprate> ItemSets;

private:
    mutable bool m_bMerged;
};

// The store tables the drop, set and shop records look up, each read from its
// file on first use.
_AttributeList<ItemAttribute>& DropLookupItemTable();
_AttributeList<ItemSetAttribute>& DropLookupItemSetTable();
_AttributeList<ItemDropSumListAttribute>& DropLookupSumListTable();

}  // namespace Tessarine

/*
 * Reads and writes lists of drop entries as XML and rolls them into concrete item drops. An entry
 * pairs a GUID with a count and a per-mille rate, for a single item or for an item set. Before the
 * first roll, a list that names a common drop takes in that shared list's entries, once per
 * object. DropItem then rolls each item entry, followed by each set entry, and appends what hits
 * to the caller's list. The overloads without table parameters use the tables held in theAtt.
 */
#include "tables/GoodsDrop.h"

#include <cstring>

#include "base/RandomSource.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"

namespace Tessarine {

namespace goodsdrop_detail {

// Picks of one set entry per roll: the file's count is outside input, and a
// preview never needs more than this.
constexpr uint32_t kMaxSetPicksPerRoll = 1000;

// Compares all bytes with a zeroed GUID; all zero stands for "no GUID" throughout this file.
bool IsNullGuid(const _GUID& guid) {
    static const _GUID s_nullGuid{};
    return std::memcmp(&guid, &s_nullGuid, sizeof(_GUID)) == 0;
}

// Exact, case-sensitive match, so "itemset" is not taken for "itemSet".
bool IsNamed(const kdx_singlebyte::XmlNode& node, const char* name) {
    return std::strcmp(node.m_NameText.name.c_str(), name) == 0;
}

// The remainder is at most 999, so a DropRate of 1000 or more passes every roll.
int DrawPerMille() { return KDX::RandomSource::Next() % 1000; }

}  // namespace goodsdrop_detail

_AttributeList<ItemAttribute>& DropLookupItemTable() {
    return AttributeContent::__LoadAttributeList__(theAtt.m_ItemAttribute, "db/ItemAttribute.xml");
}

_AttributeList<ItemSetAttribute>& DropLookupItemSetTable() {
    return AttributeContent::__LoadAttributeList__(theAtt.m_ItemSetAttribute, "db/ItemSetAttribute.xml");
}

_AttributeList<ItemDropSumListAttribute>& DropLookupSumListTable() {
    return AttributeContent::__LoadAttributeList__(theAtt.m_ItemDropSumListAttribute,
                                                   "db/ItemDropSumListAttribute.xml");
}

signed char ItemCountDroprate::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    SerializeXmlAttCvtEx(load, node, "GuidItem", GuidItem, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvtEx(load, node, "ItemCount", ItemCount, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(load, node, "DropRate", DropRate, PropertyConvert<unsigned int, XString>());
    return 1;
}

// An entry needs a GUID, a nonzero count and a nonzero rate; one that lacks any of them could
// never yield a drop and is kept out on both load and save.
bool ItemCountDroprate::IsValid() const {
    return !goodsdrop_detail::IsNullGuid(GuidItem) && ItemCount != 0 && DropRate != 0;
}

signed char ItemSetCountDroprate::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    SerializeXmlAttCvtEx(load, node, "GuidItemSet", GuidItemSet, PropertyConvert<_GUID, XString>());
    SerializeXmlAttCvtEx(load, node, "ItemSetCount", ItemSetCount, PropertyConvert<unsigned int, XString>());
    SerializeXmlAttCvtEx(load, node, "DropRate", DropRate, PropertyConvert<unsigned int, XString>());
    return 1;
}

bool ItemSetCountDroprate::IsValid() const {
    return !goodsdrop_detail::IsNullGuid(GuidItemSet) && ItemSetCount != 0 && DropRate != 0;
}

// Loading appends to Items and ItemSets without clearing them, so loading twice into the same
// object doubles its entries. Saving adds one child node per valid entry.
signed char GoodsDropInstance::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using kdx_singlebyte::XString;
    using PropertyGridEditor::PropertyConvert;
    SerializeXmlAttCvtEx(load, node, "CommonDrop", CommonDrop, PropertyConvert<_GUID, XString>());
    if (load) {
        // Item children are gathered in a pass of their own, so "item" and "itemSet" elements may
        // be mixed in the file; each kind keeps its own order.
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || !goodsdrop_detail::IsNamed(*child, "item")) continue;
            ItemCountDroprate entry;
            entry.SerializeXml(*child, 1);
            if (entry.IsValid()) Items.push_back(entry);
        }
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || !goodsdrop_detail::IsNamed(*child, "itemSet")) continue;
            ItemSetCountDroprate entry;
            entry.SerializeXml(*child, 1);
            if (entry.IsValid()) ItemSets.push_back(entry);
        }
        return 1;
    }
    for (ItemCountDroprate& entry : Items) {
        if (!entry.IsValid()) continue;
        kdx_singlebyte::XmlNode* child = node.AddNode(XString("item"));
        if (child) entry.SerializeXml(*child, 0);
    }
    for (ItemSetCountDroprate& entry : ItemSets) {
        if (!entry.IsValid()) continue;
        kdx_singlebyte::XmlNode* child = node.AddNode(XString("itemSet"));
        if (child) entry.SerializeXml(*child, 0);
    }
    return 1;
}

void GoodsDropInstance::MergeDropItems() const { MergeDropItems(DropLookupSumListTable()); }

// Works on a const object because the merge is a one-time cache fill. Only the entries the shared
// list holds at this moment are copied; its own CommonDrop is not followed here.
void GoodsDropInstance::MergeDropItems(_AttributeList<ItemDropSumListAttribute>& sums) const {
    if (m_bMerged) return;
    // Set first: a failed lookup is not tried again.
    m_bMerged = true;
    if (goodsdrop_detail::IsNullGuid(CommonDrop)) return;
    const ItemDropSumListAttribute* shared =
        AttributeContent::__LoadAttributeList__(sums, "db/ItemDropSumListAttribute.xml").FindAttributeByGuid(CommonDrop);
    if (!shared) return;
    const GoodsDropInstance& source = *shared;
    // Copies first: a list that names itself would otherwise insert from its own storage.
    const std::vector<ItemCountDroprate> items = source.Items;
    const std::vector<ItemSetCountDroprate> sets = source.ItemSets;
    Items.insert(Items.end(), items.begin(), items.end());
    ItemSets.insert(ItemSets.end(), sets.begin(), sets.end());
}

int GoodsDropInstance::DropItem(DropItemList& out) const {
    return DropItem(out, DropLookupSumListTable(), DropLookupItemSetTable());
}

// Appends to `out` without clearing it, and the result is the size of the whole list, including
// what the caller had already put there.
int GoodsDropInstance::DropItem(DropItemList& out, _AttributeList<ItemDropSumListAttribute>& sums,
                                _AttributeList<ItemSetAttribute>& sets) const {
    // Must come before the loops, since it may grow Items and ItemSets and so invalidate their
    // iterators.
    MergeDropItems(sums);
    for (const ItemCountDroprate& entry : Items) {
        const uint32_t r = static_cast<uint32_t>(goodsdrop_detail::DrawPerMille());
        // Each entry is rolled on its own, so one call can yield several items or none. With
        // DropRate 250, r from 0 to 249 hits and 250 to 999 misses, a quarter of the possible
        // values.
        if (r < entry.DropRate) out.emplace_back(entry.GuidItem, static_cast<int>(entry.ItemCount));
    }
    // Resolved at the first set entry that passes its roll and reused for the later ones; if none
    // passes, the set table is not touched here.
    _AttributeList<ItemSetAttribute>* loadedSets = nullptr;
    for (const ItemSetCountDroprate& entry : ItemSets) {
        const uint32_t r = static_cast<uint32_t>(goodsdrop_detail::DrawPerMille());
        if (r >= entry.DropRate) continue;
        if (!loadedSets) loadedSets = &AttributeContent::__LoadAttributeList__(sets, "db/ItemSetAttribute.xml");
        const ItemSetAttribute* set = loadedSets->FindAttributeByGuid(entry.GuidItemSet);
        if (!set) continue;
        // DropRate decides once whether the set drops at all; ItemSetCount then says how many
        // picks are made from it. An entry with a count of 3 that hits gives up to three results,
        // and a count of 5000 is cut to 1000.
        uint32_t picks = entry.ItemSetCount;
        if (picks > goodsdrop_detail::kMaxSetPicksPerRoll) {
            cocos2d::CCLog("GoodsDropInstance::DropItem: %u picks of a set cut to %u", picks,
                           goodsdrop_detail::kMaxSetPicksPerRoll);
            picks = goodsdrop_detail::kMaxSetPicksPerRoll;
        }
        for (uint32_t i = 0; i < picks; ++i) {
            // Picks are separate calls, so the same item can come up more than once and is then
            // appended as separate results. The amount comes from the picked set entry, and a null
            // pick adds nothing.
            const ItemCountDroprate* got = set->GetRandomItem();
            if (got) out.emplace_back(got->GuidItem, static_cast<int>(got->ItemCount));
        }
    }
    return static_cast<int>(out.size());
}

}  // namespace Tessarine

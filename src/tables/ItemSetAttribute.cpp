/*
 * Reads and writes item sets, shop and treasure lists, lottery wheels and store goods as XML, and
 * draws a weighted entry from an item set. The lists are built child by child: an element with the
 * expected name fills a fresh row, and the row is kept if it passes its validity test. Loading
 * adds to a list rather than replacing it. Shop and treasure rows also keep a pointer to the item
 * record, looked up by GUID in the shared item table, so that table has to outlive them.
 */
#include "tables/ItemSetAttribute.h"

#include <cstring>

#include "base/RandomSource.h"
#include "tables/AttributeContent.h"

namespace Tessarine {

namespace itemset_detail {

bool IsNullGuid(const _GUID& guid) {
    static const _GUID s_nullGuid{};
    return std::memcmp(&guid, &s_nullGuid, sizeof(_GUID)) == 0;
}

bool IsNamed(const kdx_singlebyte::XmlNode& node, const char* name) {
    return std::strcmp(node.m_NameText.name.c_str(), name) == 0;
}

ItemAttribute* FindItem(const _GUID& guid) { return DropLookupItemTable().FindAttributeByGuid(guid); }

typedef PropertyGridEditor::PropertyConvert<_GUID, kdx_singlebyte::XString> GuidCvt;
typedef PropertyGridEditor::PropertyConvert<int, kdx_singlebyte::XString> IntCvt;
typedef PropertyGridEditor::PropertyConvert<unsigned int, kdx_singlebyte::XString> UIntCvt;
typedef PropertyGridEditor::PropertyConvert<bool, kdx_singlebyte::XString> BoolCvt;
typedef PropertyGridEditor::PropertyConvert<long long, kdx_singlebyte::XString> Int64Cvt;
typedef PropertyGridEditor::PropertyConvert<kdx_singlebyte::XString, kdx_singlebyte::XString> TextCvt;

}  // namespace itemset_detail

// ---- ItemSetAttribute ----

signed char ItemSetAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemset_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlAttCvtEx(bRead, node, "Image", Image, TextCvt());
    SerializeXmlEnumAtt(bRead, node, "Quality", Quality);
    if (bRead) {
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || !IsNamed(*child, "item")) continue;
            ItemCountDroprate entry;
            entry.SerializeXml(*child, 1);
            // Dropping an entry hands its share of the draw to the next one, as the rates are
            // cumulative: without the 500 in 200, 500, 1000, the last entry covers 200 to 999.
            if (entry.IsValid()) Entries.push_back(entry);
        }
        return 1;
    }
    for (ItemCountDroprate& entry : Entries) {
        if (!entry.IsValid()) continue;
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("item"));
        if (child) entry.SerializeXml(*child, 0);
    }
    return 1;
}

// The rates are cumulative bounds and have to rise from entry to entry. With 200, 500 and 1000 the
// total is 1000 and the shares are 200, 300 and 500: r = 199 takes the first entry, r = 200 the
// second, r = 999 the third. The pointer leads into Entries and holds until that list changes; an
// empty list or a total of 0 gives null.
const ItemCountDroprate* ItemSetAttribute::GetRandomItem() const {
    if (Entries.empty()) return nullptr;
    const uint32_t total = Entries.back().DropRate;
    if (total == 0) return nullptr;
    // A total of 2^31 or more is negative as a signed number and gives r = 0, which takes the
    // first entry with a non-zero rate. Otherwise the unsigned cast keeps the remainder between 0
    // and total - 1.
    const uint32_t r = static_cast<int32_t>(total) < 1
                           ? 0u
                           : static_cast<uint32_t>(KDX::RandomSource::Next()) % total;
    for (const ItemCountDroprate& entry : Entries)
        if (entry.DropRate > r) return &entry;
    // r is below total, which is the last entry's own bound, so the loop has found an entry before
    // this point.
    return nullptr;
}

// ---- ItemSaleAttribute ----

ItemSaleAttribute::ItemSaleAttribute()
    : Item(), NItem(0), MoneyT(static_cast<MoneyClassify>(0)), Money(0), Swap(), NSwap(0), pItemAtt(nullptr) {}

// The item pointer is looked up afresh instead of copied, so each copy of a row costs a search in
// the item table.
ItemSaleAttribute::ItemSaleAttribute(const ItemSaleAttribute& other)
    : Item(other.Item),
      NItem(other.NItem),
      MoneyT(other.MoneyT),
      Money(other.Money),
      Swap(other.Swap),
      NSwap(other.NSwap),
      pItemAtt(nullptr) {
    LookUpItem();
}

ItemSaleAttribute& ItemSaleAttribute::operator=(const ItemSaleAttribute& other) {
    if (this == &other) return *this;
    Item = other.Item;
    NItem = other.NItem;
    MoneyT = other.MoneyT;
    Money = other.Money;
    Swap = other.Swap;
    NSwap = other.NSwap;
    LookUpItem();
    return *this;
}

void ItemSaleAttribute::LookUpItem() { pItemAtt = itemset_detail::FindItem(Item); }

// Price and swap fields play no part, so a row with Money 0 is still listed.
bool ItemSaleAttribute::IsListed() const { return !itemset_detail::IsNullGuid(Item) && NItem != 0; }

signed char ItemSaleAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace itemset_detail;
    SerializeXmlAttCvtEx(load, node, "Item", Item, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "NItem", NItem, IntCvt());
    SerializeXmlEnumAtt(load, node, "MoneyT", MoneyT);
    SerializeXmlAttCvtEx(load, node, "Money", Money, IntCvt());
    SerializeXmlAttCvtEx(load, node, "Swap", Swap, GuidCvt());
    SerializeXmlAttCvtEx(load, node, "NSwap", NSwap, IntCvt());
    // Item may have just changed, so the pointer is renewed here; other code that sets Item has to
    // renew it as well.
    LookUpItem();
    return 1;
}

// ---- ItemSaleSetAttribute ----

signed char ItemSaleSetAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace itemset_detail;
    if (load) {
        // Copying a row runs a table search, so room is made up front to avoid copies on growth.
        // Children with other names are counted too, which makes this an upper bound.
        Items.reserve(Items.size() + node.m_Nodes.size());
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || !IsNamed(*child, "Items")) continue;
            ItemSaleAttribute row;
            row.SerializeXml(*child, 1);
            if (row.IsListed()) Items.push_back(row);
        }
        return 1;
    }
    for (ItemSaleAttribute& row : Items) {
        // One child per row; only rows that would be kept are filled.
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("Items"));
        if (child && row.IsListed()) row.SerializeXml(*child, 0);
    }
    return 1;
}

// ---- TreasureItemAttribute / TreasureItemSetAttribute ----

bool TreasureItemAttribute::IsListed() const { return Entry.IsValid() && Money >= 1; }

signed char TreasureItemAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) {
    using namespace itemset_detail;
    // The GUID, count and rate are attributes of the same element as the price, and the item
    // lookup below needs the GUID read first.
    Entry.SerializeXml(node, load);
    SerializeXmlEnumAtt(load, node, "MoneyT", MoneyT);
    SerializeXmlAttCvtEx(load, node, "Money", Money, IntCvt());
    pItemAtt = FindItem(Entry.GuidItem);
    return 1;
}

signed char TreasureItemSetAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemset_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlAttCvtEx(bRead, node, "Lev", Lev, UIntCvt());
    if (bRead) {
        for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes) {
            if (!child || !IsNamed(*child, "item")) continue;
            TreasureItemAttribute entry;
            entry.SerializeXml(*child, 1);
            // Stricter than a shop row: the entry needs a GUID, a count and a rate, and the price
            // must be at least 1.
            if (entry.IsListed()) Items.push_back(entry);
        }
        return 1;
    }
    for (TreasureItemAttribute& entry : Items) {
        if (!entry.IsListed()) continue;
        kdx_singlebyte::XmlNode* child = node.AddNode(kdx_singlebyte::XString("item"));
        if (child) entry.SerializeXml(*child, 0);
    }
    return 1;
}

// ---- NewbieSaleAttribute ----

signed char NewbieSaleAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemset_detail;
    SerializeXmlBaseFields(node, bRead, "ID", false);
    SerializeXmlAttCvtEx(bRead, node, "Item", Item, GuidCvt());
    SerializeXmlAttCvtEx(bRead, node, "NItem", NItem, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "Money", Money, UIntCvt());
    return 1;
}

ItemAttribute* NewbieSaleAttribute::GetItemAtt() { return GetItemAtt(DropLookupItemTable()); }

// Finds the record on the first call and keeps it. A null result does not count as an answer, so
// the search runs again next time. Once a record is found, the table passed in no longer matters,
// so Item has to be set before that.
ItemAttribute* NewbieSaleAttribute::GetItemAtt(_AttributeList<ItemAttribute>& items) {
    if (m_pItemAtt) return m_pItemAtt;
    m_pItemAtt = AttributeContent::__LoadAttributeList__(items, "db/ItemAttribute.xml").FindAttributeByGuid(Item);
    return m_pItemAtt;
}

// ---- lottery wheels ----

namespace itemset_detail {

// A template, so it serves both wheel records through the four members they have in common; each
// caller handles its base fields first.
template <class Wheel>
signed char SerializeWheel(Wheel& wheel, kdx_singlebyte::XmlNode& node, signed char bRead) {
    SerializeXmlAttCvtEx(bRead, node, "Droprate", wheel.Droprate, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "Item", wheel.Item, GuidCvt());
    SerializeXmlAttCvtEx(bRead, node, "MaxProductionValue", wheel.MaxProductionValue, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "LuckValue", wheel.LuckValue, IntCvt());
    return 1;
}

}  // namespace itemset_detail

signed char ShootDayItemAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    SerializeXmlBaseFields(node, bRead, "ID", true);
    return itemset_detail::SerializeWheel(*this, node, bRead);
}

signed char LotteryDrawItemAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    SerializeXmlBaseFields(node, bRead, "ID", true);
    return itemset_detail::SerializeWheel(*this, node, bRead);
}

// ---- RedeemItemAttribute ----

signed char RedeemItemAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemset_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlAttCvtEx(bRead, node, "Integral", Integral, IntCvt());
    SerializeXmlAttCvtEx(bRead, node, "Item", Item, GuidCvt());
    return 1;
}

// ---- StoreGoodsAttribute ----

StoreGoodsAttribute::StoreGoodsAttribute(_Ctor tag) : Attributes(tag) {}

signed char StoreGoodsAttribute::SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) {
    using namespace itemset_detail;
    SerializeXmlBaseFields(node, bRead, "ID", true);
    SerializeXmlAttCvtEx(bRead, node, "goodsID", goodsID, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "gameItemID", gameItemID, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "price", price, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "discountedPrice", discountedPrice, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "isHot", isHot, BoolCvt());
    SerializeXmlAttCvtEx(bRead, node, "isTimeLimit", isTimeLimit, BoolCvt());
    // The converter works on long long variables, so both fields pass through locals of that type.
    // They start with the current values, which is what writing puts out, and are copied back
    // afterwards.
    long long start = timeLimitStart;
    long long length = limitLastTime;
    SerializeXmlAttCvtEx(bRead, node, "timeLimitStart", start, Int64Cvt());
    SerializeXmlAttCvtEx(bRead, node, "limitLastTime", length, Int64Cvt());
    timeLimitStart = start;
    limitLastTime = length;
    SerializeXmlAttCvtEx(bRead, node, "buyCount", buyCount, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "buyCountPerDay", buyCountPerDay, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "buyVipLevel", buyVipLevel, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "buyPlayerLevel", buyPlayerLevel, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "pageID", pageID, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "index", index, UIntCvt());
    SerializeXmlAttCvtEx(bRead, node, "gameItemGUID", gameItemGUID, GuidCvt());
    return 1;
}

}  // namespace Tessarine

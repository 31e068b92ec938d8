#pragma once
// Records that bundle items: weighted item sets, shop rows and lists, the
// treasure shop, the newbie shop, the lottery wheels, the points exchange and
// the store goods.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "tables/Attributes.h"
#include "tables/GoodsDrop.h"
#include "tables/ItemAttribute.h"
#include "tables/MoneyClassify.h"

namespace Tessarine {

// A weighted set of items; each entry's "DropRate" is a cumulative bound in
// document order, the last one the total weight.
class ItemSetAttribute : public Attributes {
public:
    ItemSetAttribute() : Attributes(), Entries(), Image(), Quality(static_cast<ItemQualityClassify>(0)) {}
    explicit ItemSetAttribute(_Ctor tag)
        : Attributes(tag), Entries(), Image(), Quality(static_cast<ItemQualityClassify>(0)) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // One entry picked by weight, or null (no entries, or a zero total).
    const ItemCountDroprate* GetRandomItem() const;

    std::vector<ItemCountDroprate> Entries;
    kdx_singlebyte::XString Image;
    ItemQualityClassify Quality;
};

// One shop row; the sold item's record is cached after every read, write and copy.
class ItemSaleAttribute {
public:
    ItemSaleAttribute();
    ItemSaleAttribute(const ItemSaleAttribute& other);
    ItemSaleAttribute& operator=(const ItemSaleAttribute& other);

    // Reads (load 1) or writes "Item", "NItem", "MoneyT", "Money", "Swap", "NSwap"; 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    // Kept in a list: an item and a non-zero count.
    bool IsListed() const;

    _GUID Item;
    int32_t NItem;
    MoneyClassify MoneyT;
    int32_t Money;
    _GUID Swap;
    int32_t NSwap;
    // The record of Item in the item table, or null.
    ItemAttribute* pItemAtt;

private:
    void LookUpItem();
};

// The rows of one shop, children "Items".
class ItemSaleSetAttribute {
public:
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    std::vector<ItemSaleAttribute> Items;
};

// One treasure-shop entry: a weighted item with a price.
class TreasureItemAttribute {
public:
    TreasureItemAttribute() : Entry(), MoneyT(static_cast<MoneyClassify>(0)), Money(0), pItemAtt(nullptr) {}

    // Reads (load 1) or writes "GuidItem", "ItemCount", "DropRate", "MoneyT", "Money"; 1.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load);

    // A valid entry priced at 1 or more.
    bool IsListed() const;

    ItemCountDroprate Entry;
    MoneyClassify MoneyT;
    int32_t Money;
    ItemAttribute* pItemAtt;
};

class TreasureItemSetAttribute : public Attributes {
public:
    TreasureItemSetAttribute() : Attributes(), Lev(0), Items() {}
    explicit TreasureItemSetAttribute(_Ctor tag) : Attributes(tag), Lev(0), Items() {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    uint32_t Lev;
    std::vector<TreasureItemAttribute> Items;
};

// A newbie-shop offer; its element carries no "Name". Price in gold.
class NewbieSaleAttribute : public Attributes {
public:
    NewbieSaleAttribute() : Attributes(), Item(), NItem(0), Money(0), m_pItemAtt(nullptr) {}
    explicit NewbieSaleAttribute(_Ctor tag) : Attributes(tag), Item(), NItem(0), Money(0), m_pItemAtt(nullptr) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    // The item record of Item, looked up on first call; a miss is not cached.
    ItemAttribute* GetItemAtt();
    ItemAttribute* GetItemAtt(_AttributeList<ItemAttribute>& items);

    _GUID Item;
    uint32_t NItem;
    uint32_t Money;

private:
    ItemAttribute* m_pItemAtt;
};

// A slot of the luxury lottery wheel.
class ShootDayItemAttribute : public Attributes {
public:
    ShootDayItemAttribute() : Attributes(), Item(), Droprate(0), MaxProductionValue(0), LuckValue(0) {}
    explicit ShootDayItemAttribute(_Ctor tag)
        : Attributes(tag), Item(), Droprate(0), MaxProductionValue(0), LuckValue(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    _GUID Item;  // an ItemSetAttribute
    int32_t Droprate;
    int32_t MaxProductionValue;
    int32_t LuckValue;
};

// A slot of the normal lottery wheel; same fields as the luxury wheel's.
class LotteryDrawItemAttribute : public Attributes {
public:
    LotteryDrawItemAttribute() : Attributes(), Item(), Droprate(0), MaxProductionValue(0), LuckValue(0) {}
    explicit LotteryDrawItemAttribute(_Ctor tag)
        : Attributes(tag), Item(), Droprate(0), MaxProductionValue(0), LuckValue(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    _GUID Item;  // an ItemSetAttribute
    int32_t Droprate;
    int32_t MaxProductionValue;
    int32_t LuckValue;
};

// A points-exchange offer.
class RedeemItemAttribute : public Attributes {
public:
    RedeemItemAttribute() : Attributes(), Item(), Integral(0) {}
    explicit RedeemItemAttribute(_Ctor tag) : Attributes(tag), Item(), Integral(0) {}

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    _GUID Item;
    int32_t Integral;
};

// Goods of the store, from its table file or from the store packet.
class StoreGoodsAttribute : public Attributes {
public:
    // The store packet fills what it carries; the rest stays zero.
    StoreGoodsAttribute() : Attributes() {}
    explicit StoreGoodsAttribute(_Ctor tag);

    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char bRead) override;

    uint32_t goodsID = 0;
    uint32_t gameItemID = 0;
    uint32_t price = 0;
    uint32_t discountedPrice = 0;
    bool isHot = false;
    bool isTimeLimit = false;
    int64_t timeLimitStart = 0;
    int64_t limitLastTime = 0;
    uint32_t buyCount = 0;
    uint32_t buyCountPerDay = 0;
    uint32_t boughtToday = 0;  // from the store packet
    uint32_t boughtTotal = 0;  // from the store packet
    uint32_t buyVipLevel = 0;
    uint32_t buyPlayerLevel = 0;
    uint32_t storePage = 0;  // from the store packet; the store groups by it
    uint32_t index = 0;
    int64_t packetValue = 0;  // from the store packet
    _GUID gameItemGUID = {};
    uint32_t pageID = 0;
};

}  // namespace Tessarine

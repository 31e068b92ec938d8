#pragma once
// What the devserver sells (shop.xml of the world, the NPC records and the
// VIP table of the bundle): the NPC shops' rows, the treasure shop's list,
// the gold store, the VIP gift bags and the money products. Read once at
// start with the rest of the world.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace devserver {

// One row of an NPC shop (an "Items" child of a shop function of
// db/populaceattribute.xml), kept at its place even when it cannot be sold,
// so that the client's row numbers stay right.
struct WorldSaleRow {
    uint32_t itemId = 0;     // 0: not an item of the item table
    int32_t count = 0;       // NItem
    uint32_t moneyKind = 0;  // MoneyT: 0 copper, 1 gold
    int32_t money = 0;
    // An exchange item instead of money (Swap, NSwap); swapGiven without an
    // item id: the record names an item the table does not have.
    bool swapGiven = false;
    uint32_t swapItem = 0;
    int32_t swapCount = 0;
};

// A treasure-shop entry: an item, its count and its price.
struct WorldTreasureGoods {
    uint32_t itemId = 0;
    uint32_t count = 1;
    uint32_t moneyKind = 0;  // 0 copper, 1 gold
    uint32_t money = 1;
};

// The treasure shop: `shown` entries of the list at a time, renewed every
// `renewSecs` seconds or for `refreshGold` gold; draw k starts at entry
// k × `drawStep`, so that two draws differ.
struct WorldTreasure {
    uint32_t renewSecs = 3600;
    uint32_t refreshGold = 30;
    uint32_t shown = 6;
    uint32_t drawStep = 3;
    std::vector<WorldTreasureGoods> entries;
};

struct WorldStorePage {
    uint32_t tab = 0;
    std::string name;
};

// A goods of the gold store, as the whole-store packet carries it. A goods
// with a time limit counts down from start + lasts − reference seconds.
struct WorldStoreGoods {
    uint32_t goodsId = 0;
    uint32_t itemId = 0;
    uint32_t price = 0;
    uint32_t discounted = 0;  // 0: none
    bool hot = false;
    bool timeLimit = false;
    int64_t start = 0;
    int64_t lasts = 0;
    int64_t reference = 0;
    uint32_t buyCount = 0;  // total limit; 0: none
    uint32_t perDay = 0;    // daily limit; 0: none
    uint32_t boughtToday = 0;
    uint32_t boughtTotal = 0;
    uint32_t playerLevel = 0;
    uint32_t vipLevel = 0;
    uint32_t page = 0;  // the tab of the page that lists it
    uint32_t index = 0;
};

struct WorldStore {
    uint32_t versions[4] = {1, 1, 1, 1};
    std::vector<WorldStorePage> pages;
    std::vector<WorldStoreGoods> goods;
};

// A goods bought with real money (380).
struct WorldProduct {
    std::string icon, title, description, priceText, productId, extra;
    uint32_t price = 0;  // whole units
    uint32_t mark = 0;
    uint32_t order = 0;
    uint32_t offer = 0;  // not 0: the offer fields travel
    uint32_t offerGoods = 0;
    std::string offerText;
};

// One VIP level: the gold charged in total it takes, its gift bag item and
// the gift's price.
struct WorldVipLevel {
    uint32_t charge = 0;
    uint32_t giftItem = 0;  // 0: no gift
    uint32_t giftPrice = 0;
};

struct WorldShop {
    // NPC record id -> position of the shop function among the record's
    // functions -> its rows.
    std::map<uint32_t, std::map<uint32_t, std::vector<WorldSaleRow>>> npcShops;
    WorldTreasure treasure;
    WorldStore store;
    std::vector<WorldProduct> products;
    // By VIP level from 0; empty without a VIP table.
    std::vector<WorldVipLevel> vip;

    // The VIP level `totalGold` reaches: the last level whose charge it covers.
    uint32_t VipLevelOf(uint32_t totalGold) const;
    const WorldStoreGoods* FindGoods(uint32_t goodsId) const;
    // Whether a page of the store lists that tab.
    bool ListsPage(uint32_t tab) const;
};

struct DevWorldShopLimits {
    static constexpr size_t c_MaxNpcRecords = 1024;
    static constexpr size_t c_MaxFunctions = 64;
    static constexpr size_t c_MaxSaleRows = 256;
    static constexpr size_t c_MaxTreasureGoods = 32;
    static constexpr uint32_t c_MaxShown = 8;  // the client's treasure wallet
    static constexpr uint32_t c_MaxRenewSecs = 7 * 24 * 3600;
    static constexpr size_t c_MaxStorePages = 4;
    static constexpr size_t c_MaxStoreGoods = 64;
    static constexpr size_t c_MaxProducts = 16;
    static constexpr size_t c_MaxVipLevels = 32;
    static constexpr size_t c_MaxText = 256;
};

}  // namespace devserver

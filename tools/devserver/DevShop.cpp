// Loading what the devserver sells: shop.xml of the world, the shop
// functions of the bundle's NPC records and the VIP table.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/XmlParse.h"
#include "devserver/DevWorld.h"
#include "devserver/DevWorldDetail.h"

namespace devserver {

namespace devshop_detail {

using kdx_singlebyte::XmlNode;
using namespace devworld_detail;
typedef DevWorldShopLimits L;

// The NPC function classes the client makes from a record's "Effector"
// children; any other id takes no position among the record's functions.
const unsigned long long c_ShopFunction = 0x4A019FA450F110BDULL;
// Only membership in this list is tested, so its order has no meaning. The shop function is listed
// too and takes a position like the rest. A class missing here would shift every later function of
// a record down by one.
const unsigned long long c_KnownFunctions[] = {
    0x4A019FA450F110BDULL, 0x229D6C7952FD9B7BULL, 0x753AF0D7510F920CULL,
    0x1B12FE81510278C6ULL, 0x233C88475284571EULL, 0xECDC4C6C52576BE7ULL,
    0x3E2C33B875C148FFULL, 0xD7661B2E5305873CULL, 0x3B5999A4530F15E3ULL,
};

// The file rows of the VIP table the devserver reads: the charge a level
// takes, its gift item and the gift's price.
const size_t c_VipChargeRow = 1;
// Rows are counted from 0 with the table's first line as row 0, and blank lines count too. The
// price row is the highest one used, so LoadVipTable stops reading after it.
const size_t c_VipGiftRow = 48;
const size_t c_VipPriceRow = 67;

// True also for an empty text, so an attribute left blank counts as no item just as an all-zero
// GUID does.
bool IsNullGuid(const std::string& text) {
    return text.find_first_not_of("0-{} ") == std::string::npos;
}

// An item id by its GUID text; 0 when the item table does not have it.
uint32_t ItemByGuid(const DevWorld& world, std::string text) {
    // Braces and spaces are dropped but hyphens stay, so the keys of itemIds must be in the
    // hyphenated form that UpperCase gives.
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '{' || c == '}' || c == ' '; }),
        text.end());
    const auto found = world.itemIds.find(UpperCase(text));
    // 0 serves as the "unknown item" mark, which callers test for or store as it is.
    return found == world.itemIds.end() ? 0 : found->second;
}

// A number as the client's tables write it (decimal, or hex after "0x");
// false for anything else or a value out of the signed 32-bit range.
bool TableInt(const XmlNode& node, const char* name, int32_t* out) {
    std::string text;
    if (!TextAttr(node, name, 24, false, &text)) return false;
    // An empty text is a success that leaves *out untouched, so the caller's preset value stands.
    if (text.empty()) return true;
    char* end = nullptr;
    // An overflowing text needs no errno check: strtoll then returns the largest or smallest long
    // long, which the range test below turns down. Trailing characters, as in "12x", are caught by
    // *end.
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (!end || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The rows of one shop function; a row the client drops (no item, count
// 0) is dropped here too, one that cannot be sold stays with item 0.
void LoadSaleRows(const DevWorld& world, const XmlNode& function, std::vector<WorldSaleRow>* rows) {
    for (const auto& child : function.m_Nodes) {
        // Rows past the cap are skipped silently; unlike the goods of shop.xml, they do not fail
        // the load.
        if (!child || !NameIs(*child, "Items") || rows->size() >= L::c_MaxSaleRows) continue;
        std::string item, swap;
        WorldSaleRow row;
        int32_t kind = 0;
        // The chain stops at the first attribute that does not read, and the fields after it keep
        // their initial values. Item comes first so that the null test below has its text even
        // when a later number is bad.
        const bool read =
            TextAttr(*child, "Item", 40, false, &item) && TableInt(*child, "NItem", &row.count) &&
            TableInt(*child, "MoneyT", &kind) && TableInt(*child, "Money", &row.money) &&
            TextAttr(*child, "Swap", 40, false, &swap) && TableInt(*child, "NSwap", &row.swapCount);
        // A count of 0 drops the row only when everything was read, since after a failed read the
        // count may just be the initial value and says nothing about the file.
        if (IsNullGuid(item) || (read && row.count == 0)) continue;
        // A negative kind, such as -1, becomes 0xFFFFFFFF instead of being cast to some other
        // large value, so all negative kinds end up as one.
        row.moneyKind = kind < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(kind);
        // Kept apart from swapItem because a swap GUID the item table does not know leaves
        // swapItem at 0; without this flag such a row would look like one that asks for no swap.
        row.swapGiven = !IsNullGuid(swap);
        if (read) {
            row.itemId = ItemByGuid(world, item);
            if (row.swapGiven) row.swapItem = ItemByGuid(world, swap);
        }
        // Rows that did not read are added as well, which keeps the index of the rows after them.
        rows->push_back(row);
    }
}

// Fills npcShops by record ID and then by the function's position in the record. An entry is made
// only when a shop function is met, so the cap counts records with shops; once it is reached, any
// further "item" record fails the load.
bool LoadNpcShops(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    for (const auto& record : doc.m_Nodes) {
        if (!record || !NameIs(*record, "item")) continue;
        uint32_t id = 0;
        if (world->shop.npcShops.size() >= L::c_MaxNpcRecords ||
            !UIntField(*record, "ID", 0xFFFFFFFFull, true, &id)) {
            *error = path + ": up to 1024 NPC records, each with a numeric ID";
            return false;
        }
        uint32_t position = 0;
        for (const auto& child : record->m_Nodes) {
            if (!child || !NameIs(*child, "Effector") || position >= L::c_MaxFunctions) continue;
            std::string text;
            TextAttr(*child, "ID", 24, false, &text);
            // Base 0 takes the "0x" form. A text that is no number gives 0, which is not among the
            // known classes, so the child is skipped without taking a position.
            const unsigned long long classId = std::strtoull(text.c_str(), nullptr, 0);
            if (std::find(std::begin(c_KnownFunctions), std::end(c_KnownFunctions), classId) ==
                std::end(c_KnownFunctions))
                continue;
            // Indexing creates the entry even if no row is loaded, so a shop with nothing to sell
            // is still present in the map.
            if (classId == c_ShopFunction) LoadSaleRows(*world, *child, &world->shop.npcShops[id][position]);
            // Advances for each known class, shop or not. With children known non-shop, unknown,
            // shop, the shop's rows land at position 1.
            ++position;
        }
    }
    return true;
}

bool LoadTreasure(const std::string& path, const XmlNode& node, WorldTreasure* out, const DevWorld& world,
                  std::string* error) {
    // The number passed to UIntField is an upper bound, so values that must not be 0 (renewSecs
    // and shown here, count and money below) get a test of their own.
    if (!UIntField(node, "renew", L::c_MaxRenewSecs, false, &out->renewSecs) || out->renewSecs == 0 ||
        !UIntField(node, "refreshGold", 0x7FFFFFFFull, false, &out->refreshGold) ||
        !UIntField(node, "shown", L::c_MaxShown, false, &out->shown) || out->shown == 0 ||
        !UIntField(node, "drawStep", 0xFFFFull, false, &out->drawStep)) {
        *error = path + ": <treasure> renews after 1 s to 7 days and shows 1 to 8 goods";
        return false;
    }
    for (const auto& child : node.m_Nodes) {
        if (!child || !NameIs(*child, "goods")) continue;
        WorldTreasureGoods g;
        // The cap is part of the check, so one goods entry too many fails the whole file.
        const bool ok = out->entries.size() < L::c_MaxTreasureGoods &&
                        UIntField(*child, "item", 0xFFFFFFFFull, true, &g.itemId) &&
                        UIntField(*child, "count", 0xFFFFull, false, &g.count) && g.count != 0 &&
                        UIntField(*child, "moneyT", 1, true, &g.moneyKind) &&
                        UIntField(*child, "money", 0x7FFFFFFFull, true, &g.money) && g.money != 0;
        const auto item = world.items.find(g.itemId);
        // The item table must be loaded before this runs. If it is empty the item check is left
        // out, so shop.xml can still load without one; otherwise the item has to exist with wallet
        // 1.
        if (!ok || (!world.items.empty() && (item == world.items.end() || item->second.wallet != 1))) {
            *error = path +
                     ": up to 32 treasure goods, each a bag item, a count, moneyT 0 or 1 and a money above 0";
            return false;
        }
        out->entries.push_back(g);
    }
    return true;
}

// Fills g field by field and returns whether all of them read. After a false return g is only
// partly filled, so the caller must discard it.
bool LoadStoreGoods(const XmlNode& node, WorldStoreGoods* g) {
    uint32_t hot = 0, timeLimit = 0;
    int64_t start = 0, lasts = 0, reference = 0;
    const bool ok = UIntField(node, "id", 0xFFFFFFFFull, true, &g->goodsId) &&
                    UIntField(node, "item", 0xFFFFFFFFull, true, &g->itemId) &&
                    UIntField(node, "price", 0x7FFFFFFFull, true, &g->price) &&
                    UIntField(node, "discounted", 0x7FFFFFFFull, false, &g->discounted) &&
                    UIntField(node, "hot", 1, false, &hot) &&
                    UIntField(node, "timeLimit", 1, false, &timeLimit) &&
                    IntAttr(node, "start", 0, INT64_C(1) << 40, false, &start) &&
                    IntAttr(node, "lasts", 0, INT64_C(1) << 40, false, &lasts) &&
                    IntAttr(node, "reference", 0, INT64_C(1) << 40, false, &reference) &&
                    UIntField(node, "buyCount", 0xFFFFFFFFull, false, &g->buyCount) &&
                    UIntField(node, "perDay", 0xFFFFFFFFull, false, &g->perDay) &&
                    UIntField(node, "boughtToday", 0xFFFFFFFFull, false, &g->boughtToday) &&
                    UIntField(node, "boughtTotal", 0xFFFFFFFFull, false, &g->boughtTotal) &&
                    UIntField(node, "playerLevel", 0xFFFFFFFFull, false, &g->playerLevel) &&
                    UIntField(node, "vipLevel", 0xFFFFFFFFull, false, &g->vipLevel) &&
                    UIntField(node, "page", 0xFFFFull, true, &g->page) &&
                    UIntField(node, "index", 0xFFFFFFFFull, false, &g->index);
    // Both flags are read as numbers with an upper bound of 1, so a 2 in the file has already made
    // ok false.
    g->hot = hot != 0;
    g->timeLimit = timeLimit != 0;
    g->start = start;
    g->lasts = lasts;
    g->reference = reference;
    return ok;
}

bool LoadStore(const std::string& path, const XmlNode& node, WorldStore* out, const DevWorld& world,
               std::string* error) {
    // The position in this list is the index in out->versions, so reordering the names would swap
    // the versions for whoever reads them by index.
    const char* const versions[4] = {"storeA", "storeB", "goodsC", "goodsD"};
    for (int i = 0; i < 4; ++i) {
        if (!UIntField(node, versions[i], 0xFFFFFFFFull, false, &out->versions[i])) {
            *error = path + ": the store's versions are numbers";
            return false;
        }
    }
    for (const auto& child : node.m_Nodes) {
        if (!child) continue;
        if (NameIs(*child, "page")) {
            WorldStorePage page;
            if (out->pages.size() >= L::c_MaxStorePages || !UIntField(*child, "tab", 3, true, &page.tab) ||
                !TextAttr(*child, "name", L::c_MaxText, true, &page.name)) {
                *error = path + ": up to 4 store pages, each a tab 0 to 3 and a name";
                return false;
            }
            out->pages.push_back(page);
        } else if (NameIs(*child, "goods")) {
            WorldStoreGoods g;
            const bool ok = out->goods.size() < L::c_MaxStoreGoods && LoadStoreGoods(*child, &g);
            const auto item = world.items.find(g.itemId);
            // Ids must be distinct because FindGoods returns the first match, and a second entry
            // with the same id could never be found. A linear scan will do for a list this short.
            const bool twice = std::any_of(out->goods.begin(), out->goods.end(),
                                           [&g](const WorldStoreGoods& o) { return o.goodsId == g.goodsId; });
            if (!ok || twice ||
                (!world.items.empty() && (item == world.items.end() || item->second.wallet != 1))) {
                *error = path + ": up to 64 store goods of distinct ids, each a bag item, a price and a page";
                return false;
            }
            out->goods.push_back(g);
        }
    }
    return true;
}

// Stops at the first field that fails and leaves the rest of p unset; LoadShopFile adds the
// product only on true.
bool LoadProduct(const XmlNode& node, WorldProduct* p) {
    const size_t n = L::c_MaxText;
    return TextAttr(node, "icon", n, false, &p->icon) && TextAttr(node, "title", n, true, &p->title) &&
           TextAttr(node, "description", n, false, &p->description) &&
           TextAttr(node, "priceText", n, false, &p->priceText) &&
           TextAttr(node, "productId", n, true, &p->productId) &&
           TextAttr(node, "extra", n, false, &p->extra) &&
           UIntField(node, "price", 0x7FFFFFFFull, true, &p->price) &&
           UIntField(node, "mark", 0xFFFFFFFFull, false, &p->mark) &&
           UIntField(node, "order", 0xFFFFFFFFull, false, &p->order) &&
           UIntField(node, "offer", 0xFFFFFFFFull, false, &p->offer) &&
           UIntField(node, "offerGoods", 0xFFFFFFFFull, false, &p->offerGoods) &&
           TextAttr(node, "offerText", n, false, &p->offerText);
}

// <vip level= charge= gift= price=>: the levels when the VIP table does not read.
bool LoadVipRow(const XmlNode& node, const DevWorld& world, std::vector<WorldVipLevel>* levels) {
    uint32_t level = 0;
    WorldVipLevel row;
    if (!UIntField(node, "level", L::c_MaxVipLevels - 1, true, &level) ||
        !UIntField(node, "charge", 0x7FFFFFFFull, false, &row.charge) ||
        !UIntField(node, "gift", 0xFFFFFFFFull, false, &row.giftItem) ||
        !UIntField(node, "price", 0x7FFFFFFFull, false, &row.giftPrice))
        return false;
    // Gift 0 means no gift and is not looked up. Any other gift must be in the item table, if one
    // is loaded, but may have any wallet, unlike goods.
    if (row.giftItem != 0 && !world.items.empty() && !world.items.count(row.giftItem)) return false;
    // Rows may come in any order. If level 3 comes first, the list grows to 4 entries and levels 0
    // to 2 hold default values until their own rows arrive; a repeated level replaces the earlier
    // row.
    if (levels->size() <= level) levels->resize(level + 1);
    (*levels)[level] = row;
    return true;
}

// Elements may come in any order and unknown ones are ignored. Each is written straight into
// world->shop, so after a failure the shop holds whatever came before the bad element.
bool LoadShopFile(const std::string& path, const XmlNode& doc, DevWorld* world, std::string* error) {
    WorldShop& shop = world->shop;
    for (const auto& child : doc.m_Nodes) {
        if (!child) continue;
        if (NameIs(*child, "treasure")) {
            if (!LoadTreasure(path, *child, &shop.treasure, *world, error)) return false;
        } else if (NameIs(*child, "store")) {
            if (!LoadStore(path, *child, &shop.store, *world, error)) return false;
        } else if (NameIs(*child, "product")) {
            WorldProduct p;
            if (shop.products.size() >= L::c_MaxProducts || !LoadProduct(*child, &p)) {
                *error = path + ": up to 16 products, each a title, a product id and a price";
                return false;
            }
            shop.products.push_back(p);
        } else if (NameIs(*child, "vip")) {
            if (!LoadVipRow(*child, *world, &shop.vip)) {
                *error = path + ": <vip> rows of a level below 32, a charge, a gift item and its price";
                return false;
            }
        }
    }
    return true;
}

// Splits at every comma with no regard for quotes. Empty cells are kept, so "a,,b" gives three
// cells, and an empty line still gives one; the result is never empty.
std::vector<std::string> CsvCells(const std::string& line) {
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        cells.push_back(line.substr(from, comma - from));
    cells.push_back(line.substr(from));
    return cells;
}

// The VIP table's columns are the levels. Its cells override shop.xml's
// rows where they read; a table without a readable charge row is left out.
void LoadVipTable(const std::string& path, DevWorld* world) {
    std::string text;
    bool present = false;
    // The table is optional: if it is missing or unreadable, the levels from shop.xml stay in
    // force.
    if (!ReadWorldFile(path, &present, &text) || !present) return;
    std::vector<std::vector<std::string>> rows;
    size_t at = 0;
    while (at < text.size() && rows.size() <= c_VipPriceRow) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // After a last line without a newline this passes the end of the text, which ends the
        // loop.
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        rows.push_back(CsvCells(line));
    }
    // The charge row must exist, and the first line needs at least one cell beyond its leading
    // one, or there are no levels to read.
    if (rows.size() <= c_VipChargeRow || rows[0].size() < 2) return;
    // The first column holds no level, so a first line of 14 cells gives 13 levels, 0 to 12. That
    // line alone sets the width; shorter rows below read as empty cells.
    const size_t levels = std::min(rows[0].size() - 1, L::c_MaxVipLevels);
    std::vector<WorldVipLevel> table(levels);
    const auto cell = [&rows](size_t row, size_t level) -> std::string {
        return row < rows.size() && level + 1 < rows[row].size() ? rows[row][level + 1] : std::string();
    };
    for (size_t level = 0; level < levels; ++level) {
        uint64_t charge = 0, price = 0;
        const std::string c = cell(c_VipChargeRow, level);
        // An empty charge cell counts as 0, but an unreadable one abandons the table. As the
        // levels are built in a local vector, shop.xml's rows are then still whole.
        if (!c.empty() && !ParseU64(c.c_str(), 0x7FFFFFFF, &charge)) return;
        table[level].charge = static_cast<uint32_t>(charge);
        const uint32_t gift = ItemByGuid(*world, cell(c_VipGiftRow, level));
        const std::string p = cell(c_VipPriceRow, level);
        // The gift and its price are taken together or not at all: if the item is unknown or the
        // price is empty, unreadable or 0, both come from shop.xml's row of that level, so an item
        // is never paired with the other source's price. The charge has no such fallback.
        if (gift != 0 && !p.empty() && ParseU64(p.c_str(), 0x7FFFFFFF, &price) && price != 0) {
            table[level].giftItem = gift;
            table[level].giftPrice = static_cast<uint32_t>(price);
        } else if (level < world->shop.vip.size()) {
            table[level].giftItem = world->shop.vip[level].giftItem;
            table[level].giftPrice = world->shop.vip[level].giftPrice;
        }
    }
    // Replaces the whole list, so the number of levels is now the table's, even where shop.xml
    // named more.
    world->shop.vip = table;
}

}  // namespace devshop_detail

// Returns the highest level whose charge is met, and 0 when none is or the list is empty. Level 0
// is never tested. With charges 0, 100 and 500, a total of 300 gives level 1. The loop does not
// stop at an unmet level, so a later one with a lower charge would still count.
uint32_t WorldShop::VipLevelOf(uint32_t totalGold) const {
    uint32_t level = 0;
    for (size_t i = 1; i < vip.size(); ++i)
        if (totalGold >= vip[i].charge) level = static_cast<uint32_t>(i);
    return level;
}

// The pointer leads into store.goods and holds only while that vector is not changed; null when no
// goods has the id.
const WorldStoreGoods* WorldShop::FindGoods(uint32_t goodsId) const {
    for (const WorldStoreGoods& g : store.goods)
        if (g.goodsId == goodsId) return &g;
    return nullptr;
}

bool WorldShop::ListsPage(uint32_t tab) const {
    return std::any_of(store.pages.begin(), store.pages.end(),
                       [tab](const WorldStorePage& p) { return p.tab == tab; });
}

// Needs the item tables of world filled beforehand, as the loaders look items up in them. A false
// return can leave the shop partly loaded.
bool LoadWorldShop(DevWorld* world, std::string* error) {
    namespace d = devshop_detail;
    bool present = false;
    {
        const std::string path = world->dir + "shop.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "shop", &doc, &present, error)) return false;
        // A file that is not present is no error; one that is present but breaks a rule stops the
        // load.
        if (present && !d::LoadShopFile(path, doc, world, error)) return false;
    }
    {
        const std::string path = world->dir + "../db/populaceattribute.xml";
        kdx_singlebyte::XmlParse doc;
        if (!d::ParseWorldFile(path, "Table", &doc, &present, error)) return false;
        if (present && !d::LoadNpcShops(path, doc, world, error)) return false;
    }
    // Must come after shop.xml, whose vip rows it uses as the fallback for gifts and then
    // replaces. It reports no failure, since those rows serve when the table cannot be used.
    d::LoadVipTable(world->dir + "../db/csv/vip.csv", world);
    return true;
}

}  // namespace devserver

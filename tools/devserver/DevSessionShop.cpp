// The session's shops and payments: the NPC shops, selling and buying back,
// the treasure shop, the gold store, the VIP gift bags, the goods bought
// with real money and a payment made outside the game.
#include <algorithm>
#include <string>

#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "net/NetFrame.h"
#include "net/NetPacket.h"
#include "net/packets/StorePackets.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessionshop_detail {

// Wallets of the hero (WalletClassify).
const unsigned c_Bag = 1;
const unsigned c_BuyBack = 2;
const unsigned c_Treasure = 3;
// The client's buy-back wallet has this many slots; the oldest sold goods
// make room for the newest.
const uint32_t c_BuyBackSlots = 8;
// Store purchases of more than this at once are refused (result 12).
const uint32_t c_MaxStoreQuantity = 99;
// The single values a payment raises; the notify bit makes the client tell
// its screens.
const int c_VipValue = 22;
const int c_TotalGoldValue = 27;
const uint32_t c_NotifyBit = 1u << 16;
// The charge-record key of the money products' offers.
const char c_ChargeRecordKey[] = "nimbo";
// A payment of 6 yuan is worth 60 gold, both in the purse and towards the VIP total.
const uint32_t c_GoldPerYuan = 10;

// Store answers (378) and VIP gift answers (379).
enum StoreResult : uint32_t {
    kStoreBought = 1,
    kStoreGoldShort = 2,
    kStoreLevelLow = 3,
    kStoreVipLow = 4,
    kStoreExpired = 5,
    // Given when the purchase would pass the daily limit, even if a smaller quantity would still
    // fit today.
    kStoreNoneToday = 6,
    // Part of the total limit is left, but less than was asked for; with nothing left the answer
    // is kStoreUsedUp.
    kStoreOverLimit = 7,
    kStoreWithdrawn = 8,
    kStoreBagFull = 10,
    kStoreUsedUp = 11,
    kStoreTooMany = 12,
};
// The numbers differ from StoreResult and must not be mixed: 3 is a VIP level too low here but a
// hero level too low there, and a full bag is 7 here and 10 there.
enum VipGiftResult : uint32_t {
    kGiftBought = 1,
    kGiftGoldShort = 2,
    kGiftVipLow = 3,
    kGiftRefused = 5,
    kGiftBagFull = 7,
    kGiftUsedUp = 8,
};

// Kind 0 is copper; every other kind gets the name of gold, so this does not check that the kind
// is valid.
const char* CurrencyName(uint32_t kind) {
    return kind == 0 ? "铜币" : "元宝";
}

// The goods' own state a treasure goods carries: its price and whether it
// was bought.
std::string TreasureXml(const WorldTreasureGoods& goods, bool bought) {
    return "<Goods MoneyT=\"" + std::to_string(goods.moneyKind) + "\" Money=\"" +
           std::to_string(goods.money) + "\"" + (bought ? " InBuy=\"True\"" : "") + "/>";
}

// Multiplies without wrapping: a product too large for 64 bits becomes UINT64_MAX, so a huge price
// never turns into a small one. The test for a != 0 also keeps the division from dividing by zero.
uint64_t Times(uint64_t a, uint64_t b) {
    return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b;
}

}  // namespace devsessionshop_detail

// ---- money and the bag ----

uint32_t DevSession::Currency(uint32_t kind) const {
    // A kind other than 0 and 1 holds nothing, so any price above 0 in it is refused as too dear.
    // BuyTreasure relies on this, because PayCurrency would take gold for such a kind.
    return kind == 0 ? m_copper : kind == 1 ? m_gold : 0;
}

// Callers compare the price with Currency first; the min only keeps the purse from wrapping below
// 0, and a shortage is not reported. A price of 0 changes nothing and sends no frame.
void DevSession::PayCurrency(uint32_t kind, uint32_t amount, std::vector<DevOutput>* out) {
    if (amount == 0) return;
    if (kind == 0) {
        m_copper -= std::min(m_copper, amount);
        SendValue(0, m_copper, out);
    } else {
        m_gold -= std::min(m_gold, amount);
        SendValue(1, m_gold, out);
    }
}

void DevSession::SendNotedValue(int kind, uint32_t value, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt single(113);
    // The kind sits in the low bits and the notify flag in bit 16: kind 22 goes out as 65536 + 22
    // = 65558.
    single.n1 = static_cast<int>(devsessionshop_detail::c_NotifyBit | static_cast<uint32_t>(kind));
    single.n2 = static_cast<int>(std::min<uint32_t>(value, c_MaxValue));
    d::PushFrame(out, d::SessionFrameOf(single));
}

// Callers ask this before they take payment, because PutInBag can only note what did not fit. It
// adds up the space in open stacks and free slots and stops once there is enough. With stacks of
// 20, a stack of 15 and one free slot give 5 + 20 = 25, so 25 fit and 26 do not.
bool DevSession::BagRoomFor(uint32_t item, uint64_t count) {
    const auto record = m_world.items.find(item);
    // Without its record the goods take one slot, whole.
    const bool known = record != m_world.items.end();
    const bool stacks = known && record->second.stackable;
    // How many one slot holds: no bound without a record, the record's maximum (at least 1) for
    // stackable goods, and 1 for the rest.
    const uint64_t perSlot = !known   ? UINT64_MAX
                             : stacks ? std::max<uint32_t>(1, record->second.maxStack)
                                      : 1;
    uint64_t room = 0;
    for (uint32_t slot = 0; slot < m_bagSlots && room < count; ++slot) {
        const WorldGoods* held = HeroGoods(devsessionshop_detail::c_Bag, slot);
        // For goods without a record one free slot settles the question, so room is set to the
        // maximum instead of being added to. A stack with its own xml state is never topped up,
        // which matches the first pass of PutInBag.
        if (!held)
            room = perSlot == UINT64_MAX ? UINT64_MAX : room + perSlot;
        else if (stacks && held->itemId == item && held->xml.empty() && held->count < perSlot)
            room += perSlot - held->count;
    }
    return room >= count;
}

// Fills in two passes, open stacks first and then free slots from the lowest up. With stacks of 20
// and 15 already in slot 0, adding 30 brings slot 0 to 20, puts 20 in the first free slot and 5 in
// the next. The stacking rules must stay in step with BagRoomFor, or a purchase could be paid for
// and not fully delivered.
void DevSession::PutInBag(uint32_t item, uint64_t count, std::vector<DevOutput>* out, bool announce) {
    namespace d = devsession_detail;
    namespace s = devsessionshop_detail;
    const auto record = m_world.items.find(item);
    const bool known = record != m_world.items.end();
    const bool stacks = known && record->second.stackable;
    const uint64_t perSlot = !known   ? c_MaxValue
                             : stacks ? std::max<uint32_t>(1, record->second.maxStack)
                                      : 1;
    // The stacks condition skips this whole pass for goods that do not stack or have no record.
    for (uint32_t slot = 0; slot < m_bagSlots && count > 0 && stacks; ++slot) {
        WorldGoods* held = HeroGoods(s::c_Bag, slot);
        if (!held || held->itemId != item || !held->xml.empty() || held->count >= perSlot) continue;
        const uint32_t added = static_cast<uint32_t>(std::min<uint64_t>(perSlot - held->count, count));
        held->count += added;
        count -= added;
        Tessarine::NetPacket_WalletSlotNumber topped(64);
        topped.walletNumber = s::c_Bag;
        // The change is a single byte, so a gain above 255 is reported as 255; stackCount still
        // carries the real number. Without announce the change is 0.
        topped.stackChange = announce ? static_cast<unsigned char>(std::min<uint32_t>(added, 255)) : 0;
        topped.slot = static_cast<int>(slot);
        topped.stackCount = held->count;
        d::PushFrame(out, d::SessionFrameOf(topped));
    }
    for (uint32_t slot = 0; slot < m_bagSlots && count > 0; ++slot) {
        if (HeroGoods(s::c_Bag, slot)) continue;
        const uint32_t placed = static_cast<uint32_t>(std::min<uint64_t>(perSlot, count));
        count -= placed;
        // Adding to the wallet can move its goods in memory, so a pointer from HeroGoods into the
        // bag must not be kept across this call.
        m_heroUnit.wallets[s::c_Bag].push_back(WorldGoods{item, slot, placed, std::string()});
        Tessarine::NetPacket_WalletSlotChanged p(63);
        p.walletNumber = s::c_Bag;
        p.hasGoods = true;
        p.stackChange = announce ? static_cast<unsigned char>(std::min<uint32_t>(placed, 255)) : 0;
        p.slot = slot;
        p.goods.itemId = item;
        p.goods.slot = slot;
        p.goods.count = placed;
        d::PushFrame(out, d::SessionFrameOf(p));
    }
    // Goods left over here are dropped, not kept for later. Callers that asked BagRoomFor first do
    // not normally get this far.
    if (count > 0)
        PushNote(out, "the bag is full: " + std::to_string(count) + " of item " + std::to_string(item) +
                          " not given");
}

// The sum is 64 bits wide, so several large stacks cannot wrap it before it is compared with a
// price in items.
uint64_t DevSession::HeldCount(uint32_t item) {
    const auto record = m_world.items.find(item);
    // The item's record names the wallet it lives in, with the bag as the fallback. TakeItems
    // chooses the wallet in the same way, so the goods counted here are the goods it can take.
    const unsigned wallet =
        record == m_world.items.end() ? devsessionshop_detail::c_Bag : record->second.wallet;
    uint64_t held = 0;
    for (const WorldGoods& g : m_heroUnit.wallets[wallet])
        if (g.itemId == item) held += g.count;
    return held;
}

// The caller must check HeldCount first: with too few items this takes all there are and does not
// report the shortage.
void DevSession::TakeItems(uint32_t item, uint32_t count, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    const auto record = m_world.items.find(item);
    const unsigned wallet =
        record == m_world.items.end() ? devsessionshop_detail::c_Bag : record->second.wallet;
    std::vector<WorldGoods>& goods = m_heroUnit.wallets[wallet];
    // New goods are appended wherever their slot is, so the wallet is sorted to take from the
    // lowest slot up. Taking 7 from 5 in slot 1 and 10 in slot 4 empties slot 1 and leaves 8 in
    // slot 4.
    std::sort(goods.begin(), goods.end(),
              [](const WorldGoods& a, const WorldGoods& b) { return a.slot < b.slot; });
    // The index moves on only when nothing is erased; after an erase the next goods already stand
    // at i.
    for (size_t i = 0; i < goods.size() && count > 0;) {
        WorldGoods& g = goods[i];
        if (g.itemId != item) {
            ++i;
            continue;
        }
        const uint32_t taken = std::min(g.count, count);
        g.count -= taken;
        count -= taken;
        Tessarine::NetPacket_WalletSlotNumber p(64);
        p.walletNumber = static_cast<unsigned char>(wallet);
        p.slot = static_cast<int>(g.slot);
        p.stackCount = g.count;
        // The frame is built before the erase because g refers to the element that is about to go.
        // An emptied slot is reported with a count of 0.
        d::PushFrame(out, d::SessionFrameOf(p));
        if (g.count == 0)
            goods.erase(goods.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

// ---- the NPC shops ----

// The row of a shop function of an NPC standing in the town: the price is
// money or exchange items, the goods go to the bag.
void DevSession::OnNpcShopBuy(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an NPC shop purchase (83)", out)) return;
    const uint32_t unit = static_cast<uint32_t>(ask.n1);
    // The second number packs two values, the shop's position in the low 16 bits and the row in
    // the high 16 bits: 0x00020005 is row 2 of the shop at position 5.
    const uint32_t position = static_cast<uint32_t>(ask.n2) & 0xFFFFu;
    const uint32_t index = static_cast<uint32_t>(ask.n2) >> 16;
    // The shopkeepers of the town the hero stands in.
    const std::vector<WorldTownUnit>& units = CurrentTown().units;
    const std::vector<bool>& left = TownLeft();
    const WorldTownUnit* npc = nullptr;
    // The flags in left run parallel to units by index, and a unit flagged there cannot sell. If a
    // unit id occurs twice, the last match counts.
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].npc && units[i].unitId == unit && !left[i]) npc = &units[i];
    // Stays null when the NPC is not found, has no shops or has none at this position; all three
    // get the same answer below.
    const std::vector<WorldSaleRow>* rows = nullptr;
    if (npc) {
        const auto shops = m_world.shop.npcShops.find(npc->npcId);
        if (shops != m_world.shop.npcShops.end()) {
            const auto shop = shops->second.find(position);
            if (shop != shops->second.end()) rows = &shop->second;
        }
    }
    const std::string what =
        "NPC shop " + std::to_string(unit) + "/" + std::to_string(position) + " row " + std::to_string(index);
    if (!rows) {
        PushNote(out, what + ": no such shop");
        Refuse(83, "商店不存在", out);
        return;
    }
    // The row index comes from the client, so it is checked before it is used on the vector.
    if (index >= rows->size()) {
        PushNote(out, what + ": no such row");
        Refuse(83, "商品不存在", out);
        return;
    }
    const WorldSaleRow& row = (*rows)[index];
    const auto item = m_world.items.find(row.itemId);
    // A row is paid for either with exchange items or with money, never both; swapGiven alone
    // decides which fields of the price count.
    const bool byItems = row.swapGiven;
    const char* refusal = nullptr;
    // The first test must stay first: the later ones cast count, swapCount and money to unsigned,
    // where -1 would become 4294967295. It also refuses goods whose record names a wallet other
    // than 1, since PutInBag fills only the bag. Goods without a record pass.
    if (row.itemId == 0 || row.count <= 0 || (item != m_world.items.end() && item->second.wallet != 1) ||
        (byItems && (row.swapItem == 0 || row.swapCount <= 0)) ||
        (!byItems && (row.moneyKind > 1 || row.money < 0)))
        refusal = "该商品暂不出售";
    else if (byItems && HeldCount(row.swapItem) < static_cast<uint64_t>(row.swapCount))
        refusal = "兑换物品不足";
    else if (!byItems && Currency(row.moneyKind) < static_cast<uint32_t>(row.money))
        refusal = row.moneyKind == 0 ? "铜币不足" : "元宝不足";
    else if (!BagRoomFor(row.itemId, static_cast<uint32_t>(row.count)))
        refusal = "背包已满";
    // Nothing has changed so far, so a refusal costs the hero nothing. Room was measured with the
    // exchange items still in the bag, so a slot that paying with them would free does not count.
    if (refusal) {
        PushNote(out, what + ": " + refusal);
        Refuse(83, refusal, out);
        return;
    }
    if (byItems)
        TakeItems(row.swapItem, static_cast<uint32_t>(row.swapCount), out);
    else
        PayCurrency(row.moneyKind, static_cast<uint32_t>(row.money), out);
    PutInBag(row.itemId, static_cast<uint32_t>(row.count), out);
    PushNote(out,
             what + ": " + std::to_string(row.count) + " of item " + std::to_string(row.itemId) + " bought");
}

// ---- selling, buying back, the treasure shop ----

void DevSession::OnShopGoods(unsigned operation, unsigned wallet, uint32_t slot,
                             std::vector<DevOutput>* out) {
    namespace s = devsessionshop_detail;
    // The operation and the wallet must agree: 3 sells from the bag or from wallets 4 and 5, 4
    // buys back and 5 buys treasure. Any other pair is refused without touching the goods.
    if (operation == 3 && (wallet == s::c_Bag || wallet == 4 || wallet == 5))
        SellGoods(wallet, slot, out);
    else if (operation == 4 && wallet == s::c_BuyBack)
        BuyBack(slot, out);
    else if (operation == 5 && wallet == s::c_Treasure)
        BuyTreasure(slot, out);
    else
        Refuse(69, "该操作暂不支持", out);
}

// The goods go to the end of the buy-back wallet; when it is full its
// oldest goods leave it (66) and the rest move up a slot.
void DevSession::SellGoods(unsigned wallet, uint32_t slot, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace s = devsessionshop_detail;
    // This points into the wallet's own vector; the erase further down uses it to work out the
    // index of the goods.
    WorldGoods* goods = HeroGoods(wallet, slot);
    if (!goods || goods->count == 0) {
        Refuse(69, "物品不存在", out);
        return;
    }
    const auto record = m_world.items.find(goods->itemId);
    if (record == m_world.items.end() || !record->second.sellable) {
        Refuse(69, "该物品不能出售", out);
        return;
    }
    // The whole stack is sold at once: 50 goods at 12 copper each bring 600.
    const uint64_t price = s::Times(record->second.sellPrice, goods->count);
    // A sale that would lift copper above c_MaxValue is refused outright, so the hero never gives
    // up goods for a clipped price. The check also bounds the price before its cast to 32 bits
    // below.
    if (uint64_t(m_copper) + price > c_MaxValue) {
        Refuse(69, "你的金钱不能再多了", out);
        return;
    }
    // Copied before the erase, after which the pointer no longer refers to these goods.
    WorldGoods sold = *goods;
    std::vector<WorldGoods>& from = m_heroUnit.wallets[wallet];
    from.erase(from.begin() + (goods - from.data()));
    PushSlot(wallet, slot, out);

    std::vector<WorldGoods>& buyBack = m_heroUnit.wallets[s::c_BuyBack];
    uint32_t end = 0;
    // The end is the highest slot in use plus one, not the number of goods, because BuyBack leaves
    // gaps. With slots 0 and 2 in use the size is 2, but the next goods go to slot 3.
    for (const WorldGoods& g : buyBack) end = std::max(end, g.slot + 1);
    // The wallet counts as full once its last slot is used, even if there are gaps below it. With
    // end at 8, slot 0 is dropped, slots 1 to 7 become 0 to 6 and the new goods take slot 7.
    // Removing slot 0 first also keeps the subtraction from wrapping.
    if (end >= s::c_BuyBackSlots) {
        buyBack.erase(
            std::remove_if(buyBack.begin(), buyBack.end(), [](const WorldGoods& g) { return g.slot == 0; }),
            buyBack.end());
        for (WorldGoods& g : buyBack) g.slot -= 1;
        Tessarine::NetPacket_WalletRemoveSlot removed(66);
        removed.walletNumber = s::c_BuyBack;
        removed.slot = 0;
        d::PushFrame(out, d::SessionFrameOf(removed));
        end -= 1;
    }
    sold.slot = end;
    buyBack.push_back(sold);
    PushSlot(s::c_BuyBack, end, out);
    GainCopper(static_cast<uint32_t>(price), out);
    PushNote(out, "sold " + std::to_string(sold.count) + " of item " + std::to_string(sold.itemId) + " for " +
                      std::to_string(price) + " copper");
}

// The goods come back whole (their own state too) into a free bag slot.
void DevSession::BuyBack(uint32_t slot, std::vector<DevOutput>* out) {
    namespace s = devsessionshop_detail;
    WorldGoods* goods = HeroGoods(s::c_BuyBack, slot);
    if (!goods || goods->count == 0) {
        Refuse(69, "物品不存在", out);
        return;
    }
    const auto record = m_world.items.find(goods->itemId);
    // The price is worked out as in SellGoods, from the record's sell price and the count, so
    // buying back costs what the sale paid. Goods without a record cost 0.
    const uint64_t price = std::min<uint64_t>(
        s::Times(record == m_world.items.end() ? 0 : record->second.sellPrice, goods->count), c_MaxValue);
    // Ends at m_bagSlots when no slot is free. Goods bought back always need a free slot and are
    // not merged into an open stack.
    uint32_t free = 0;
    while (free < m_bagSlots && HeroGoods(s::c_Bag, free)) ++free;
    const char* refusal = m_copper < price ? "铜币不足" : free >= m_bagSlots ? "背包已满" : nullptr;
    if (refusal) {
        Refuse(69, refusal, out);
        return;
    }
    WorldGoods back = *goods;
    std::vector<WorldGoods>& buyBack = m_heroUnit.wallets[s::c_BuyBack];
    // The other goods in the buy-back wallet keep their slots, so a gap may remain, which
    // SellGoods allows for.
    buyBack.erase(buyBack.begin() + (goods - buyBack.data()));
    back.slot = free;
    m_heroUnit.wallets[s::c_Bag].push_back(back);
    PushSlot(s::c_BuyBack, slot, out);
    PushSlot(s::c_Bag, free, out);
    PayCurrency(0, static_cast<uint32_t>(price), out);
}

// The treasure goods' price in its currency; the goods go to the bag and
// the treasure slot keeps them, marked bought.
void DevSession::BuyTreasure(uint32_t slot, std::vector<DevOutput>* out) {
    namespace s = devsessionshop_detail;
    if (slot >= m_treasure.size()) {
        Refuse(69, "物品不存在", out);
        return;
    }
    TreasureSlot& t = m_treasure[slot];
    // The tests run in order, so goods already bought are refused as such even when the gold is
    // short or the bag is full. Payment starts only after all of them pass.
    const char* refusal = t.bought ? "不可重复购买"
                          : Currency(t.goods.moneyKind) < t.goods.money
                              ? (t.goods.moneyKind == 0 ? "铜币不足" : "元宝不足")
                          : !BagRoomFor(t.goods.itemId, t.goods.count) ? "背包已满"
                                                                       : nullptr;
    if (refusal) {
        PushNote(out, "treasure slot " + std::to_string(slot) + ": " + refusal);
        Refuse(69, refusal, out);
        return;
    }
    PayCurrency(t.goods.moneyKind, t.goods.money, out);
    PutInBag(t.goods.itemId, t.goods.count, out);
    t.bought = true;
    // The bought mark goes into the goods before the slot is pushed, so the wallet already holds
    // the new state when the client is told.
    if (WorldGoods* shown = HeroGoods(s::c_Treasure, slot)) shown->xml = s::TreasureXml(t.goods, true);
    PushSlot(s::c_Treasure, slot, out);
    PushNote(out, "treasure slot " + std::to_string(slot) + " bought for " + std::to_string(t.goods.money) +
                      " " + s::CurrencyName(t.goods.moneyKind));
}

// Replaces the whole list, both m_treasure, which holds prices and bought flags, and the treasure
// wallet the client sees. Slot k is the same goods in both. Bought flags start afresh, so goods
// bought from the last list can be bought again if they reappear.
void DevSession::DrawTreasure(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace s = devsessionshop_detail;
    const WorldTreasure& list = m_world.shop.treasure;
    Tessarine::NetPacket_WalletSlotNumber emptied(64);
    emptied.walletNumber = s::c_Treasure;
    // Slot -1 names no single slot; the frame goes out ahead of the new goods to clear the old
    // list.
    emptied.slot = -1;
    d::PushFrame(out, d::SessionFrameOf(emptied));
    m_treasure.clear();
    m_heroUnit.wallets[s::c_Treasure].clear();
    const size_t n = list.entries.size();
    // Capped at the number of entries, so one draw does not show the same entry twice.
    const size_t shown = std::min<size_t>(list.shown, n);
    // The draw is not random: each one starts drawStep entries further on and wraps round. With 10
    // entries, a step of 3 and 4 shown, the starts are 0, 3, 6 and 9, and the fourth draw shows
    // entries 9, 0, 1 and 2. The test for n == 0 avoids a remainder by zero.
    const size_t first = n == 0 ? 0 : static_cast<size_t>((uint64_t(m_treasureDraws) * list.drawStep) % n);
    ++m_treasureDraws;
    for (size_t k = 0; k < shown; ++k) {
        TreasureSlot t;
        t.goods = list.entries[(first + k) % n];
        m_treasure.push_back(t);
        const uint32_t slot = static_cast<uint32_t>(k);
        m_heroUnit.wallets[s::c_Treasure].push_back(
            WorldGoods{t.goods.itemId, slot, t.goods.count, s::TreasureXml(t.goods, false)});
        PushSlot(s::c_Treasure, slot, out);
    }
    // From here on StepTreasure runs the renewal clock, and OnTreasureList no longer draws on
    // request.
    m_treasureFilled = true;
    // The renewal counts from the next step of the loop.
    m_treasureDueMs = -1;
}

void DevSession::SendTreasureSecs(uint32_t secs, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Int p(70);
    p.n1 = static_cast<int>(secs);
    devsession_detail::PushFrame(out, devsession_detail::SessionFrameOf(p));
}

// The list is drawn once and renews on the clock; asking again only tells
// the seconds left.
void DevSession::OnTreasureList(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Int ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || !NeedsHero("the treasure list (70)", out))
        return;
    const uint32_t renew = m_world.shop.treasure.renewSecs;
    if (m_world.shop.treasure.entries.empty()) {
        PushNote(out, "the world has no treasure list");
        Refuse(70, "鬼市暂未开放", out);
        return;
    }
    if (!m_treasureFilled) {
        DrawTreasure(out);
        SendTreasureSecs(renew, out);
        return;
    }
    // The full period is the answer while the clock has not started, that is between a draw and
    // the next StepTreasure.
    uint32_t secs = renew;
    // The handler gets no time of its own, so it measures from the last step. Adding 999 rounds
    // up: 1500 ms left is told as 2 seconds and 1 ms as 1. An overdue renewal gives 0.
    if (m_treasureDueMs >= 0 && m_lastStepMs >= 0)
        secs = static_cast<uint32_t>(std::max<int64_t>(0, (m_treasureDueMs - m_lastStepMs + 999) / 1000));
    SendTreasureSecs(secs, out);
}

void DevSession::OnTreasureRefresh(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    Tessarine::NetPacket_Null ask(0);
    if (!devsession_detail::ReadPacket(frame, length, &ask) || !NeedsHero("a treasure refresh (71)", out))
        return;
    const WorldTreasure& list = m_world.shop.treasure;
    const char* refusal = list.entries.empty()        ? "鬼市暂未开放"
                          : m_gold < list.refreshGold ? "元宝不足"
                                                      : nullptr;
    if (refusal) {
        PushNote(out, std::string("treasure refresh: ") + refusal);
        Refuse(71, refusal, out);
        return;
    }
    // The gold buys a new draw ahead of time. DrawTreasure also clears the due time, so a full
    // period starts again.
    PayCurrency(1, list.refreshGold, out);
    DrawTreasure(out);
    SendTreasureSecs(list.renewSecs, out);
}

// Tells the loop how many milliseconds it may wait before StepTreasure has work: -1 for no need at
// all, and 0 when the renewal is due or its clock has yet to be started.
int64_t DevSession::TreasureStepIn(int64_t nowMs) const {
    if (!m_treasureFilled) return -1;
    if (m_treasureDueMs < 0) return 0;
    return m_treasureDueMs > nowMs ? m_treasureDueMs - nowMs : 0;
}

void DevSession::StepTreasure(int64_t nowMs, std::vector<DevOutput>* out) {
    // Recorded even before the first draw, because OnTreasureList uses it as the current time.
    m_lastStepMs = nowMs;
    if (!m_treasureFilled) return;
    const int64_t period = int64_t(m_world.shop.treasure.renewSecs) * 1000;
    if (m_treasureDueMs < 0) {
        m_treasureDueMs = nowMs + period;
        return;
    }
    if (nowMs < m_treasureDueMs) return;
    // The due time must be set after the draw, since DrawTreasure resets it to -1. It counts from
    // now and not from the missed time, so a late step leads to one renewal and not to several in
    // a row.
    DrawTreasure(out);
    m_treasureDueMs = nowMs + period;
    SendTreasureSecs(m_world.shop.treasure.renewSecs, out);
}

// ---- the gold store ----

void DevSession::OnStoreVersion(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_Store_Version ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the store version (374)", out)) return;
    const uint32_t* v = m_world.shop.store.versions;
    Tessarine::NetPacket_Store_Version reply(374);
    reply.storeVersionA = v[0];
    reply.storeVersionB = v[1];
    reply.goodsVersionC = v[2];
    reply.goodsVersionD = v[3];
    d::PushFrame(out, d::SessionFrameOf(reply));
}

void DevSession::OnStoreAll(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    Tessarine::NetPacket_StoreAll ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("the store (377)", out)) return;
    const WorldStore& store = m_world.shop.store;
    Tessarine::NetPacket_StoreAll reply(377);
    // Entries 2 and 3 of the versions are the goods' versions, the same ones OnStoreVersion
    // reports; the client gets them with the goods they belong to.
    reply.goodsVersionC = store.versions[2];
    reply.goodsVersionD = store.versions[3];
    for (const WorldStorePage& p : store.pages) {
        Tessarine::StorePageNetDefine page;
        page.tabIndex = p.tab;
        page.name = p.name.c_str();
        reply.pages.push_back(page);
    }
    for (const WorldStoreGoods& g : store.goods) {
        Tessarine::StoreGoodsNetDefine n;
        n.goodsId = g.goodsId;
        n.gameItemId = g.itemId;
        n.price = g.price;
        n.discountedPrice = g.discounted;
        n.isHot = g.hot ? 1 : 0;
        n.isTimeLimit = g.timeLimit ? 1 : 0;
        n.timeLimitStart = g.start;
        n.limitLastTime = g.lasts;
        n.buyCount = g.buyCount;
        n.buyCountPerDay = g.perDay;
        // Looked up with find, so listing the store does not create purchase records. The pair
        // holds today's count first and the total second.
        const auto bought = m_storeBought.find(g.goodsId);
        n.boughtToday = bought == m_storeBought.end() ? 0 : bought->second.first;
        n.boughtTotal = bought == m_storeBought.end() ? 0 : bought->second.second;
        n.buyPlayerLevel = g.playerLevel;
        n.buyVipLevel = g.vipLevel;
        n.page = g.page;
        n.index = g.index;
        // This is the moment OnStoreBuy measures the time limit against, so the client and the
        // purchase check use the same value.
        n.value = g.reference;
        // Keyed by goods id: if an id were listed twice, the later goods would replace the
        // earlier.
        reply.goods[g.goodsId] = n;
    }
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Count 1 of the answer is the goods' new count against its total limit,
// count 2 the one against its daily limit: the client shows the first when
// it is not 0.
void DevSession::OnStoreBuy(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace s = devsessionshop_detail;
    Tessarine::NetPacket_StoreBuy ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a store purchase (378)", out)) return;
    const WorldStoreGoods* g = m_world.shop.FindGoods(ask.goodsId);
    // Goods on a page the store does not list are not on sale.
    if (g && !m_world.shop.ListsPage(g->page)) g = nullptr;
    std::pair<uint32_t, uint32_t> bought(0, 0);  // today, total
    // A copy to work on; the stored counts change only after a successful purchase. The first
    // request for goods creates a record of 0 and 0.
    if (g) bought = m_storeBought[g->goodsId];
    const uint64_t quantity = ask.quantity;
    // A discounted price of 0 means there is no discount. At a price of 100 discounted to 80,
    // three pieces cost 240.
    const uint64_t cost = g ? s::Times(g->discounted != 0 ? g->discounted : g->price, quantity) : 0;
    // The first test that fails decides the answer. With a total limit of 5 and 3 bought, asking
    // for 3 more gives kStoreOverLimit; with 5 bought it gives kStoreUsedUp. A limit of 0 means no
    // limit.
    uint32_t result = s::kStoreBought;
    // The null test must come first, as the later ones read g. A quantity of 0 shares the answer
    // for too many. Timed goods end exactly at start plus lasts: with 1000 and 500, a reference of
    // 1499 still sells and 1500 does not.
    if (!g)
        result = s::kStoreWithdrawn;
    else if (quantity == 0 || quantity > s::c_MaxStoreQuantity)
        result = s::kStoreTooMany;
    else if (m_heroLevel < g->playerLevel)
        result = s::kStoreLevelLow;
    else if (m_vipLevel < g->vipLevel)
        result = s::kStoreVipLow;
    else if (g->timeLimit && g->start + g->lasts <= g->reference)
        result = s::kStoreExpired;
    else if (g->perDay != 0 && bought.first + quantity > g->perDay)
        result = s::kStoreNoneToday;
    else if (g->buyCount != 0 && bought.second + quantity > g->buyCount)
        result = bought.second >= g->buyCount ? s::kStoreUsedUp : s::kStoreOverLimit;
    else if (m_gold < cost)
        result = s::kStoreGoldShort;
    else if (!BagRoomFor(g->itemId, quantity))
        result = s::kStoreBagFull;
    if (result == s::kStoreBought) {
        // The cost is known not to exceed the gold held, so the cast to 32 bits loses nothing.
        PayCurrency(1, static_cast<uint32_t>(cost), out);
        PutInBag(g->itemId, quantity, out);
        bought.first += static_cast<uint32_t>(quantity);
        bought.second += static_cast<uint32_t>(quantity);
        m_storeBought[g->goodsId] = bought;
    }
    PushNote(out, "store goods " + std::to_string(ask.goodsId) + " x" + std::to_string(quantity) +
                      ": result " + std::to_string(result));
    Tessarine::NetPacket_StoreBuy reply(378);
    reply.goodsId = ask.goodsId;
    reply.result = result;
    // After a refusal these are the old counts. Goods without a total limit report 0 here, which
    // lets the client show the daily count instead.
    reply.count1 = g && g->buyCount != 0 ? bought.second : 0;
    reply.count2 = g ? bought.first : 0;
    reply.quantity = ask.quantity;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// ---- the VIP gift bags ----

void DevSession::OnVipGift(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace s = devsessionshop_detail;
    Tessarine::NetPacket_VIPStore_Buy ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a VIP gift bag (379)", out)) return;
    const std::vector<WorldVipLevel>& vip = m_world.shop.vip;
    const uint32_t level = ask.bagId;
    // The level is the index into the VIP table. Level 0, a level past its end and a level without
    // a gift item all count as no gift.
    const WorldVipLevel* gift =
        level != 0 && level < vip.size() && vip[level].giftItem != 0 ? &vip[level] : nullptr;
    // Each level's bag can be bought once, and a hero may still buy the bags of levels below the
    // current one. As in the store, the first failed test decides the answer.
    uint32_t result = s::kGiftBought;
    if (!gift)
        result = s::kGiftRefused;
    else if (m_vipLevel < level)
        result = s::kGiftVipLow;
    else if (m_vipGifts.count(level))
        result = s::kGiftUsedUp;
    else if (m_gold < gift->giftPrice)
        result = s::kGiftGoldShort;
    else if (!BagRoomFor(gift->giftItem, 1))
        result = s::kGiftBagFull;
    if (result == s::kGiftBought) {
        PayCurrency(1, gift->giftPrice, out);
        PutInBag(gift->giftItem, 1, out);
        // Marks the bag as used for later requests and makes it appear in VipStorePage.
        m_vipGifts.insert(level);
    }
    PushNote(out, "VIP gift bag " + std::to_string(level) + ": result " + std::to_string(result));
    Tessarine::NetPacket_VIPStore_Buy reply(379);
    reply.bagId = level;
    reply.result = result;
    d::PushFrame(out, d::SessionFrameOf(reply));
}

// Returns false for any other page name and leaves xml untouched.
bool DevSession::VipStorePage(const std::string& name, std::string* xml) const {
    if (name != "VIPStore") return false;
    // Buy time 0: bought.
    std::string page = "<VIPStore BuyVIPBagsCount=\"" + std::to_string(m_vipGifts.size()) + "\"";
    size_t i = 0;
    // The number in the key counts the bags bought and is not the level. With levels 1 and 3
    // bought the count is 2, VIP_0_Lv is 1 and VIP_1_Lv is 3.
    for (uint32_t level : m_vipGifts) {
        const std::string key = "VIP_" + std::to_string(i++) + "_";
        page += " " + key + "Lv=\"" + std::to_string(level) + "\" " + key + "BuyTime=\"0\"";
    }
    *xml = page + "/>";
    return true;
}

// ---- money products and payments ----

void DevSession::SendMoneyProducts(std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    const std::vector<WorldProduct>& products = m_world.shop.products;
    // With no products nothing is sent, not even an empty list.
    if (products.empty()) return;
    Tessarine::NetPacket_AuthGoodsInfo info(380);
    for (const WorldProduct& p : products) {
        Tessarine::AuthGoodsNetDefine e;
        e.icon = p.icon.c_str();
        e.title = p.title.c_str();
        e.description = p.description.c_str();
        e.priceText = p.priceText.c_str();
        e.productId = p.productId.c_str();
        e.extra = p.extra.c_str();
        e.price = p.price;
        e.mark = p.mark;
        e.sortKey = p.order;
        e.offerFlag = p.offer;
        e.offerGoodsNumber = p.offerGoods;
        e.offerText = p.offerText.c_str();
        info.entries.push_back(e);
    }
    d::PushFrame(out, d::SessionFrameOf(info));
}

// Credits the gold, raises the total and perhaps the VIP level, then sends the charge record and
// the order. Without a hero the payment is ignored and no frame is sent.
void DevSession::OnPayment(uint32_t yuan, uint32_t goodsNumber, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace s = devsessionshop_detail;
    if (!m_hero) return;
    // Multiplied in 64 bits and capped before the cast, so a very large payment cannot wrap to a
    // small amount.
    const uint32_t gold =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t(yuan) * s::c_GoldPerYuan, c_MaxValue));
    m_gold = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_gold) + gold, c_MaxValue));
    SendValue(1, m_gold, out);
    // Kept apart from the purse: PayCurrency does not lower it, so spending gold does not set back
    // progress towards the next VIP level.
    m_totalGold = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_totalGold) + gold, c_MaxValue));
    SendNotedValue(s::c_TotalGoldValue, m_totalGold, out);
    const uint32_t vip = m_world.shop.VipLevelOf(m_totalGold);
    // A payment can raise the level but not lower it: if the hero already stands above what the
    // total gives, the level stays and no VIP value is sent.
    if (vip > m_vipLevel) {
        m_vipLevel = vip;
        SendNotedValue(s::c_VipValue, m_vipLevel, out);
    }
    Tessarine::NetPacket_IntString record(338);
    record.n1 = static_cast<int>(goodsNumber);
    record.str1 = s::c_ChargeRecordKey;
    d::PushFrame(out, d::SessionFrameOf(record));
    // Raised before the order text is built, so consecutive payments carry different order
    // numbers.
    ++m_orders;
    Tessarine::NetPacket_PaymentOrderId order(13);
    // The amount is in hundredths of a yuan: 6 yuan go out as 600.
    order.amount = static_cast<int>(std::min<uint64_t>(uint64_t(yuan) * 100, c_MaxValue));
    order.orderText1 = ("dev-order-" + std::to_string(m_orders)).c_str();
    order.orderText2 = s::c_ChargeRecordKey;
    order.orderText3 = std::to_string(goodsNumber).c_str();
    d::PushFrame(out, d::SessionFrameOf(order));
    PushNote(out, "payment of " + std::to_string(yuan) + " yuan: " + std::to_string(gold) + " gold, VIP " +
                      std::to_string(m_vipLevel));
}

}  // namespace devserver

// The session's forge family: forging, advancing and the magic pieces of
// the hero's equipment, and the gems of the gem bag and of the pieces'
// holes. Every change of a slot is told as the slot now stands (63); money
// as it now stands (113).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/XmlParse.h"
#include "devserver/DevSession.h"
#include "devserver/DevSessionDetail.h"
#include "devserver/DevWorldDetail.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"

namespace devserver {

namespace devsessionforge_detail {

// Numbers a refusal is told under. The plain forge and the putting on and taking off of magic
// pieces share 69; 76 and 78 also head the answers sent after a dig and a forge.
const unsigned short c_UseGoods = 69;
const unsigned short c_ComposeGems = 72;
const unsigned short c_InlayGem = 73;
const unsigned short c_InlayComposeGem = 74;
const unsigned short c_ForgeMagic = 75;
const unsigned short c_DigHole = 76;
const unsigned short c_Advance = 77;
const unsigned short c_ForgeResult = 78;

// Indexes into m_heroUnit.wallets; the functions below pass them to HeroGoods, PushSlot, TakeItems
// and AddItems.
const unsigned c_Worn = 0;
const unsigned c_Bag = 1;
const unsigned c_GemBag = 4;
const unsigned c_MagicBag = 5;
// Forging, advancing and gems take worn slots from c_FirstEquipSlot up to this one; the magic
// forge takes c_FirstMagicSlot to c_LastEquipSlot instead.
const uint32_t c_LastPlainSlot = 6;
// The client's wallet sizes: gem bag and magic bag.
const uint32_t c_GemBagSlots = 60;
const uint32_t c_MagicBagSlots = 50;
// A magic piece keeps grade and stars in the one Forge number: level 14 is 14 / 6 = grade 2 with
// 14 % 6 = 2 stars.
const uint32_t c_StarsPerGrade = 6;
// At five stars a star step is refused, so only a grade step leads further.
const uint32_t c_LastStar = 5;
// A dig costs this much gold per hole already dug, as the client prices it.
const uint32_t c_DigGoldPerHole = 10;
// More composes in one request than any gem bag could hold.
const int c_MaxComposeCount = 99 * 60;

// The goods' own state (<Goods .../>): its attributes in order, so that
// what the devserver does not touch (a pet egg's stats) stays as it was.
struct GoodsState {
    std::vector<std::pair<std::string, std::string>> attributes;

    // A missing attribute reads as empty text, the same as one that is present but empty; use Has
    // where the two differ.
    std::string Get(const char* name) const {
        for (const auto& a : attributes)
            if (a.first == name) return a.second;
        return std::string();
    }
    // Needed for Gems: a piece with one open hole carries an empty Gems text, while a piece with
    // no hole has no Gems at all.
    bool Has(const char* name) const {
        for (const auto& a : attributes)
            if (a.first == name) return true;
        return false;
    }
    // A known attribute keeps its place in the order; a new one goes to the end.
    void Set(const char* name, const std::string& value) {
        for (auto& a : attributes)
            if (a.first == name) {
                a.second = value;
                return;
            }
        attributes.emplace_back(name, value);
    }
    void Erase(const char* name) {
        attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                        [name](const std::pair<std::string, std::string>& a) { return a.first == name; }),
                         attributes.end());
    }
};

// Empty or unparsable text gives a state without attributes, which then counts as forge level 0
// with no holes.
GoodsState ReadState(const std::string& xml) {
    GoodsState state;
    if (xml.empty()) return state;
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(xml.data(), static_cast<unsigned long>(xml.size()))) return state;
    for (const kdx_singlebyte::XmlAttrib& a : doc.m_Attribs)
        state.attributes.emplace_back(a.name.c_str(), a.value.c_str());
    return state;
}

// The counterpart of ReadState: no attributes give empty text again, not an empty element. Values
// are escaped here, so Set takes them raw.
std::string WriteState(const GoodsState& state) {
    if (state.attributes.empty()) return std::string();
    std::string xml = "<Goods";
    for (const auto& a : state.attributes)
        xml += " " + a.first + "=\"" + devsession_detail::XmlEscaped(a.second) + "\"";
    return xml + " />";
}

// strtoul gives 0 for empty or non-numeric text, so a piece without a Forge attribute stands at
// level 0.
uint32_t ForgeOf(const GoodsState& state) {
    return static_cast<uint32_t>(std::strtoul(state.Get("Forge").c_str(), nullptr, 10));
}

// The dug holes of a piece, each the item id of its gem or 0 for an open
// one; no more than the piece's hole limit, as the client reads them.
std::vector<uint32_t> HolesOf(const GoodsState& state, const DevWorld& world, uint32_t limit) {
    std::vector<uint32_t> holes;
    if (!state.Has("Gems")) return holes;
    for (const std::string& piece : devworld_detail::Split(state.Get("Gems"), ";", true)) {
        // Entries past the limit are dropped here, and they leave the piece's state for good once
        // SetHoles writes the shorter list back.
        if (holes.size() >= limit) break;
        // The state names gems by guid, the rest of the code by item id. A guid the world does not
        // know becomes 0 and so counts as an open hole.
        const auto gem = world.itemIds.find(devworld_detail::UpperCase(piece));
        holes.push_back(gem == world.itemIds.end() ? 0 : gem->second);
    }
    return holes;
}

// Writes what HolesOf reads. An open hole is an empty place between semicolons, so the others keep
// their index: holes 5, 0, 7 become the guid of 5, two semicolons, the guid of 7. A single open
// hole becomes empty text, which is why an empty list must erase the attribute instead.
void SetHoles(GoodsState* state, const DevWorld& world, const std::vector<uint32_t>& holes) {
    if (holes.empty()) {
        state->Erase("Gems");
        return;
    }
    std::string text;
    for (size_t i = 0; i < holes.size(); ++i) {
        if (i) text += ";";
        const auto item = world.items.find(holes[i]);
        if (holes[i] != 0 && item != world.items.end()) text += item->second.guid;
    }
    state->Set("Gems", text);
}

// Null for an unknown id, which callers use both to refuse a bad item and to find the end of a
// nextItem chain. The pointer leads into the world's table, not into a wallet, so it stays good
// while wallets change.
const WorldItem* ItemOf(const DevWorld& world, uint32_t id) {
    const auto found = world.items.find(id);
    return found == world.items.end() ? nullptr : &found->second;
}

}  // namespace devsessionforge_detail

// ---- money and stacks ----

bool DevSession::Pay(uint32_t copper, uint32_t gold, std::vector<DevOutput>* out) {
    // Both balances are checked before either is touched, so a refused payment changes nothing.
    // Callers rely on that when they compare m_copper with the price afterwards to say which money
    // was short.
    if (m_copper < copper || m_gold < gold) return false;
    // A price of 0 is neither taken nor told, so a free action passes through Pay without sending
    // a value.
    if (copper) {
        m_copper -= copper;
        SendValue(0, m_copper, out);
    }
    if (gold) {
        m_gold -= gold;
        SendValue(1, m_gold, out);
    }
    return true;
}

// Tells the crystals only when there are some. The magic forge calls SendValue itself, since
// spending the last crystal must be told as 0.
void DevSession::SendCrystals(std::vector<DevOutput>* out) {
    if (m_crystals) SendValue(2, m_crystals, out);
}

uint32_t DevSession::CountItems(unsigned wallet, uint32_t item) const {
    if (wallet >= WorldUnit::c_WalletCount) return 0;
    // Summed in 64 bits and capped at c_MaxValue, so that many large stacks cannot wrap round to a
    // small count.
    uint64_t n = 0;
    for (const WorldGoods& g : m_heroUnit.wallets[wallet])
        if (g.itemId == item) n += g.count;
    return static_cast<uint32_t>(std::min<uint64_t>(n, c_MaxValue));
}

// Takes all of the count or nothing, from the lowest slots first: with 5 in slot 2 and 9 in slot
// 4, taking 7 empties slot 2 and leaves 7 in slot 4. Sorting and erasing move the entries, so a
// WorldGoods pointer into this wallet must not be used after the call.
bool DevSession::TakeItems(unsigned wallet, uint32_t item, uint32_t count, std::vector<DevOutput>* out) {
    if (wallet >= WorldUnit::c_WalletCount || CountItems(wallet, item) < count) return false;
    std::vector<WorldGoods>& goods = m_heroUnit.wallets[wallet];
    std::sort(goods.begin(), goods.end(), [](const WorldGoods& a, const WorldGoods& b) { return a.slot < b.slot; });
    std::vector<uint32_t> touched;
    for (WorldGoods& g : goods) {
        if (count == 0) break;
        if (g.itemId != item || g.count == 0) continue;
        const uint32_t taken = std::min(count, g.count);
        g.count -= taken;
        count -= taken;
        touched.push_back(g.slot);
    }
    // Emptied entries go before the slots are told, so that PushSlot finds the wallet in its final
    // state; touched holds slot numbers because the entries themselves may be gone by then.
    goods.erase(std::remove_if(goods.begin(), goods.end(), [](const WorldGoods& g) { return g.count == 0; }),
                goods.end());
    for (uint32_t slot : touched) PushSlot(wallet, slot, out);
    return true;
}

// Adds all of the count or nothing, topping up stacks of the item before opening new slots below
// the given limit. New entries can move the wallet's storage, so look up pointers into it again
// afterwards.
bool DevSession::AddItems(unsigned wallet, uint32_t item, uint32_t count, uint32_t slots,
                          std::vector<DevOutput>* out) {
    namespace f = devsessionforge_detail;
    const WorldItem* record = f::ItemOf(m_world, item);
    if (!record || wallet >= WorldUnit::c_WalletCount) return false;
    // An item that does not stack, or whose record gives a stack size of 0, takes one slot per
    // piece.
    const uint32_t max = record->stackable ? std::max<uint32_t>(1, record->maxStack) : 1;
    std::vector<WorldGoods>& goods = m_heroUnit.wallets[wallet];
    // Room first, so that a bag too full changes nothing.
    uint64_t room = 0;
    // Room is the space left in stacks of the item plus a full stack per free slot. With a limit
    // of 99, one stack of 90 and one free slot give 9 + 99 = 108; adding 20 then puts 9 on the
    // stack and 11 in the free slot.
    for (const WorldGoods& g : goods)
        if (g.itemId == item && g.count < max) room += max - g.count;
    for (uint32_t slot = 0; slot < slots; ++slot)
        if (!HeroGoods(wallet, slot)) room += max;
    if (room < count) return false;
    std::vector<uint32_t> touched;
    for (WorldGoods& g : goods) {
        if (count == 0) break;
        if (g.itemId != item || g.count >= max) continue;
        const uint32_t added = std::min(count, max - g.count);
        g.count += added;
        count -= added;
        touched.push_back(g.slot);
    }
    // The room check above guarantees that the count reaches 0 before the slots run out.
    for (uint32_t slot = 0; slot < slots && count > 0; ++slot) {
        if (HeroGoods(wallet, slot)) continue;
        WorldGoods g;
        g.itemId = item;
        g.slot = slot;
        g.count = std::min(count, max);
        count -= g.count;
        goods.push_back(g);
        touched.push_back(slot);
    }
    for (uint32_t slot : touched) PushSlot(wallet, slot, out);
    return true;
}

// ---- forging and advancing ----

void DevSession::OnForge(uint32_t slot, bool payGold, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    // A slot outside the plain range, an empty slot and an item unknown to the world all end as a
    // null item and share one refusal.
    WorldGoods* piece = slot >= c_FirstEquipSlot && slot <= f::c_LastPlainSlot ? HeroGoods(f::c_Worn, slot) : nullptr;
    const WorldItem* item = piece ? f::ItemOf(m_world, piece->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_UseGoods, "没有装备不能进行强化", out);
        return;
    }
    f::GoodsState state = f::ReadState(piece->xml);
    const uint32_t level = f::ForgeOf(state);
    const WorldForgeRow* row = m_world.forge.Forge(item->slot, level, item->level);
    // The same row OnAdvance uses for this piece; here its needForge is the ceiling for forging.
    const WorldAdvanceRow* advance = m_world.forge.Advance(slot, item->level + 1);
    if (!row) {
        Refuse(f::c_UseGoods, "强化等级已达到最大", out);
        return;
    }
    // A piece at the hero's own level is refused already, so forging never lifts it above the
    // hero: a level 20 hero can bring it to 20 at most.
    if (level >= m_heroLevel) {
        Refuse(f::c_UseGoods, "强化等级不能超过角色等级", out);
        return;
    }
    // Forging stops where advancing starts. With needForge 10, a piece at 9 can still reach 10; at
    // 10 it is refused here and accepted by OnAdvance. Without an advance row there is no forging
    // either.
    if (!advance || level >= advance->needForge) {
        Refuse(f::c_UseGoods, "进阶以后才能继续强化", out);
        return;
    }
    const uint32_t gold = payGold ? m_world.forge.ForgeGold(row->forgeLevel) : 0;
    if (!Pay(row->copper, gold, out)) {
        Refuse(f::c_UseGoods, m_copper < row->copper ? "铜币不足" : "元宝不足", out);
        return;
    }
    // Gold buys a certain success; otherwise the schedule decides.
    const bool success = payGold || m_forgeAttempts % 2 == 0;
    // Only attempts without gold move the schedule on: counts 0, 2, 4 succeed and 1, 3, 5 fail,
    // and a gold forge in between does not shift that.
    if (!payGold) ++m_forgeAttempts;
    // A failed attempt has cost its copper but leaves the level as it was, so no slot is told.
    if (success) {
        state.Set("Forge", std::to_string(level + 1));
        piece->xml = f::WriteState(state);
        PushSlot(f::c_Worn, slot, out);
    }
    // Sent for success (0) and failure (1) alike, after the slot, so the new level is told before
    // the result.
    Tessarine::NetPacket_IntString result(f::c_ForgeResult);
    result.n1 = success ? 0 : 1;
    d::PushFrame(out, d::SessionFrameOf(result));
}

void DevSession::OnAdvance(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    Tessarine::NetPacket_Advanced ask(0);
    // A frame that does not parse is dropped without a refusal.
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("an advance", out)) return;
    if (ask.unitIndex != 0 || ask.walletNumber != f::c_Worn) {
        Refuse(f::c_Advance, "该操作暂不支持", out);
        return;
    }
    WorldGoods* piece =
        ask.slot >= c_FirstEquipSlot && ask.slot <= f::c_LastPlainSlot ? HeroGoods(f::c_Worn, ask.slot) : nullptr;
    const WorldItem* item = piece ? f::ItemOf(m_world, piece->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_Advance, "物品不存在", out);
        return;
    }
    const WorldAdvanceRow* row = m_world.forge.Advance(ask.slot, item->level + 1);
    // The next item must also exist in the world's table; otherwise the piece would be turned into
    // an id that no later lookup finds.
    if (!row || item->nextItem == 0 || !f::ItemOf(m_world, item->nextItem)) {
        Refuse(f::c_Advance, "该装备进阶等级已经最大", out);
        return;
    }
    if (f::ForgeOf(f::ReadState(piece->xml)) < row->needForge) {
        Refuse(f::c_Advance, "继续强化才能进阶该装备", out);
        return;
    }
    // Checked before paying, so that missing material costs no money and the TakeItems below
    // cannot fail.
    if (row->materialItem != 0 && CountItems(f::c_Bag, row->materialItem) < row->materialCount) {
        Refuse(f::c_Advance, "进阶材料不足", out);
        return;
    }
    if (!Pay(row->copper, row->gold, out)) {
        Refuse(f::c_Advance, "进阶的金钱不够", out);
        return;
    }
    // This changes the bag only, so the pointer to the worn piece stays good for the change that
    // follows.
    if (row->materialItem != 0) TakeItems(f::c_Bag, row->materialItem, row->materialCount, out);
    // The forge level and the dug holes stay with the piece.
    piece->itemId = item->nextItem;
    PushSlot(f::c_Worn, ask.slot, out);
}

// ---- magic equipment ----

void DevSession::PutOnMagic(uint32_t bagSlot, std::vector<DevOutput>* out) {
    namespace f = devsessionforge_detail;
    WorldGoods* goods = HeroGoods(f::c_MagicBag, bagSlot);
    const WorldItem* item = goods ? f::ItemOf(m_world, goods->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_UseGoods, "物品不存在", out);
        return;
    }
    // The target slot comes from the item's own record; the request only names the bag slot.
    const uint32_t slot = item->slot;
    if (slot < c_FirstMagicSlot || slot > c_LastEquipSlot) {
        Refuse(f::c_UseGoods, "该物品不能装备", out);
        return;
    }
    if (item->requireLevel > m_heroLevel) {
        Refuse(f::c_UseGoods, "等级不符合装备要求", out);
        return;
    }
    // Copied before the erase, because goods points into the bag and the erase shifts what lies
    // behind it.
    WorldGoods worn = *goods;
    worn.slot = slot;
    std::vector<WorldGoods>& bag = m_heroUnit.wallets[f::c_MagicBag];
    bag.erase(bag.begin() + (goods - bag.data()));
    std::vector<WorldGoods>& equipped = m_heroUnit.wallets[f::c_Worn];
    // A piece already worn goes into the bag slot just freed, so a swap works even with a full
    // magic bag.
    if (WorldGoods* before = HeroGoods(f::c_Worn, slot)) {
        WorldGoods off = *before;
        off.slot = bagSlot;
        equipped.erase(equipped.begin() + (before - equipped.data()));
        bag.push_back(off);
    }
    equipped.push_back(worn);
    // Both slots are told once the swap is complete, so each shows its final content.
    PushSlot(f::c_MagicBag, bagSlot, out);
    PushSlot(f::c_Worn, slot, out);
}

void DevSession::TakeOffMagic(uint32_t slot, std::vector<DevOutput>* out) {
    namespace f = devsessionforge_detail;
    WorldGoods* worn = HeroGoods(f::c_Worn, slot);
    if (!worn) {
        Refuse(f::c_UseGoods, "物品不存在", out);
        return;
    }
    // Finds the lowest free slot; reaching the bag's size means there is none, and the piece stays
    // on.
    uint32_t free = 0;
    while (free < f::c_MagicBagSlots && HeroGoods(f::c_MagicBag, free)) ++free;
    if (free >= f::c_MagicBagSlots) {
        Refuse(f::c_UseGoods, "背包已满", out);
        return;
    }
    WorldGoods off = *worn;
    off.slot = free;
    std::vector<WorldGoods>& equipped = m_heroUnit.wallets[f::c_Worn];
    equipped.erase(equipped.begin() + (worn - equipped.data()));
    m_heroUnit.wallets[f::c_MagicBag].push_back(off);
    PushSlot(f::c_Worn, slot, out);
    PushSlot(f::c_MagicBag, free, out);
}

// flag1 chooses a grade step over a star step, and flag2 chooses gold over the step's other price:
// crystals for a grade, a second piece of the same item for a star. Each branch checks and pays in
// full before it changes the state, which the shared end then writes back to the worn piece.
void DevSession::OnForgeMagic(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    Tessarine::NetPacket_ForgeMagicEquip ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a magic equipment forge", out)) return;
    WorldGoods* piece = ask.unitIndex == 0 && ask.slot >= c_FirstMagicSlot && ask.slot <= c_LastEquipSlot
                            ? HeroGoods(f::c_Worn, ask.slot)
                            : nullptr;
    const WorldItem* item = piece ? f::ItemOf(m_world, piece->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_ForgeMagic, "物品不存在", out);
        return;
    }
    const uint32_t slot = ask.slot;
    f::GoodsState state = f::ReadState(piece->xml);
    const uint32_t level = f::ForgeOf(state);
    const uint32_t stars = level % f::c_StarsPerGrade;
    const bool byGold = ask.flag2 != 0;
    if (ask.flag1 != 0) {
        // A grade step from three stars on: three levels up, into the next item.
        if (stars < 3) {
            Refuse(f::c_ForgeMagic, "需要至少3星才能升阶至下个等级", out);
            return;
        }
        // Three levels up lands in the next grade, keeping the stars above three: level 15 (3
        // stars) becomes 18 (0 stars), level 17 (5 stars) becomes 20 (2 stars). The price row is
        // the one just below the target, so 17 for level 15.
        const uint64_t target = uint64_t(level) + 3;
        const WorldMagicRow* row = m_world.forge.Magic(item->slot, target - 1);
        const WorldItem* next = f::ItemOf(m_world, item->nextItem);
        if (!row || !next) {
            Refuse(f::c_ForgeMagic, !row ? "阶等已达到最大" : "无下个阶等的鬼器数据", out);
            return;
        }
        // The piece stays worn, so the hero must already meet the next item's level.
        if (next->requireLevel > m_heroLevel) {
            Refuse(f::c_ForgeMagic, "装备需求等级将超过角色等级", out);
            return;
        }
        if (byGold) {
            if (!Pay(0, row->gradeGold, out)) {
                Refuse(f::c_ForgeMagic, "元宝不足", out);
                return;
            }
        } else {
            // Pay knows only copper and gold, so crystals are checked and taken here.
            if (m_crystals < row->gradeCrystals) {
                Refuse(f::c_ForgeMagic, "你的鬼灵晶不足", out);
                return;
            }
            m_crystals -= row->gradeCrystals;
            SendValue(2, m_crystals, out);
        }
        piece->itemId = item->nextItem;
        state.Set("Forge", std::to_string(target));
    } else {
        // A star step is priced by the row of the present level, unlike a grade step.
        const WorldMagicRow* row = stars >= f::c_LastStar ? nullptr : m_world.forge.Magic(item->slot, level);
        if (!row) {
            Refuse(f::c_ForgeMagic, "星等已达到最大", out);
            return;
        }
        if (byGold) {
            if (!Pay(0, row->starGold, out)) {
                Refuse(f::c_ForgeMagic, "元宝不足", out);
                return;
            }
        } else {
            // The bag's piece of the same item at the lowest forge level not
            // above this one (the first in slot order on a tie) is used up.
            const WorldGoods* material = nullptr;
            uint32_t materialLevel = 0;
            // The search runs on a sorted copy. That leaves the real bag's order alone and keeps
            // material valid until its slot has been read.
            std::vector<WorldGoods> bag = m_heroUnit.wallets[f::c_MagicBag];
            std::sort(bag.begin(), bag.end(), [](const WorldGoods& a, const WorldGoods& b) { return a.slot < b.slot; });
            for (const WorldGoods& g : bag) {
                if (g.itemId != piece->itemId) continue;
                const uint32_t l = f::ForgeOf(f::ReadState(g.xml));
                // For a piece at level 8 and bag levels 7, 3, 3 and 9 in slots 2, 4, 6 and 7, slot
                // 4 is used: 9 is above the piece, and the second 3 does not beat the first.
                if (l > level || (material && l >= materialLevel)) continue;
                material = &g;
                materialLevel = l;
            }
            if (!material) {
                Refuse(f::c_ForgeMagic, "没有找到升星辅鬼器", out);
                return;
            }
            const uint32_t used = material->slot;
            std::vector<WorldGoods>& held = m_heroUnit.wallets[f::c_MagicBag];
            // The entry is erased by its slot number, since material points into the copy and not
            // into this wallet.
            held.erase(std::remove_if(held.begin(), held.end(), [used](const WorldGoods& g) { return g.slot == used; }),
                       held.end());
            PushSlot(f::c_MagicBag, used, out);
        }
        state.Set("Forge", std::to_string(level + 1));
    }
    // Looked up again: the bag changed above, the worn wallet did not.
    piece = HeroGoods(f::c_Worn, slot);
    // The state read at the start is written back whole, so only Forge differs from before.
    piece->xml = f::WriteState(state);
    PushSlot(f::c_Worn, slot, out);
}

// ---- gems ----

void DevSession::OnComposeGems(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a gem compose", out)) return;
    const WorldItem* gem = ask.n1 > 0 ? f::ItemOf(m_world, static_cast<uint32_t>(ask.n1)) : nullptr;
    if (!gem || gem->gem == 0 || ask.n2 <= 0 || ask.n2 > f::c_MaxComposeCount) {
        Refuse(f::c_ComposeGems, "宝石数量不足", out);
        return;
    }
    const uint32_t gemId = static_cast<uint32_t>(ask.n1);
    const uint32_t count = static_cast<uint32_t>(ask.n2);
    const WorldItem* next = f::ItemOf(m_world, gem->nextItem);
    if (!next) {
        Refuse(f::c_ComposeGems, "宝石已达到最大等级", out);
        return;
    }
    // The limit on n2 keeps the doubled count small, at most 2 * 5940 = 11880, so it cannot
    // overflow.
    if (CountItems(f::c_GemBag, gemId) < 2 * count) {
        Refuse(f::c_ComposeGems, "宝石数量不足", out);
        return;
    }
    const WorldComposeRow* row = m_world.forge.Compose(gem->level);
    // Multiplied in 64 bits, so a large count cannot wrap to a low price. A gem level without a
    // compose row costs nothing.
    const uint64_t copper = row ? uint64_t(row->copper) * count : 0;
    const uint64_t gold = row ? uint64_t(row->gold) * count : 0;
    // Money is checked ahead of the bag, so the Pay at the end cannot fail after the gems have
    // changed.
    if (copper > m_copper || gold > m_gold) {
        Refuse(f::c_ComposeGems, copper > m_copper ? "铜币不足" : "元宝不足", out);
        return;
    }
    // Taking the gems first frees their slots for the new ones; put back
    // when even then there is no room.
    const std::vector<WorldGoods> before = m_heroUnit.wallets[f::c_GemBag];
    // Slot messages are held back here until the new gems are in; if they do not fit, the wallet
    // is restored and these messages are dropped unsent.
    std::vector<DevOutput> changes;
    TakeItems(f::c_GemBag, gemId, 2 * count, &changes);
    // In a full bag, a slot holding exactly 2 of the gem is emptied by the taking and can hold the
    // new one.
    if (!AddItems(f::c_GemBag, gem->nextItem, count, f::c_GemBagSlots, &changes)) {
        m_heroUnit.wallets[f::c_GemBag] = before;
        Refuse(f::c_ComposeGems, "宝石背包空间不足", out);
        return;
    }
    Pay(static_cast<uint32_t>(copper), static_cast<uint32_t>(gold), out);
    for (DevOutput& o : changes) out->push_back(std::move(o));
}

// Mode 1 sets a gem into a hole and any other mode takes one out. secondSlot changes meaning with
// it: a gem bag slot for mode 1, otherwise the index of a hole.
void DevSession::OnInlayGem(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    Tessarine::NetPacket_InalyGem ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a gem inlay", out)) return;
    WorldGoods* piece = ask.unitIndex == 0 && ask.equipSlot >= c_FirstEquipSlot && ask.equipSlot <= f::c_LastPlainSlot
                            ? HeroGoods(f::c_Worn, ask.equipSlot)
                            : nullptr;
    const WorldItem* item = piece ? f::ItemOf(m_world, piece->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_InlayGem, "没有选定的装备", out);
        return;
    }
    f::GoodsState state = f::ReadState(piece->xml);
    std::vector<uint32_t> holes = f::HolesOf(state, m_world, item->inlaySlots);
    if (ask.mode == 1) {
        WorldGoods* gemGoods = HeroGoods(f::c_GemBag, ask.secondSlot);
        const WorldItem* gem = gemGoods && gemGoods->count ? f::ItemOf(m_world, gemGoods->itemId) : nullptr;
        if (!gem || gem->gem == 0) {
            Refuse(f::c_InlayGem, "宝石不存在", out);
            return;
        }
        // The size stands for no open hole found. The loop still runs through every hole after
        // finding one, because a gem of the same kind further on must refuse the inlay: holes 0
        // and 5 refuse a gem of item 5's kind although the first is open.
        size_t open = holes.size();
        for (size_t i = 0; i < holes.size(); ++i) {
            const WorldItem* inlaid = f::ItemOf(m_world, holes[i]);
            if (inlaid && inlaid->gem == gem->gem) {
                Refuse(f::c_InlayGem, "装备上已镶嵌了同类别的宝石", out);
                return;
            }
            if (holes[i] == 0 && open == holes.size()) open = i;
        }
        if (open == holes.size()) {
            Refuse(f::c_InlayGem, "装备上已没有可镶嵌的位置", out);
            return;
        }
        // One gem of the slot the client named.
        holes[open] = gemGoods->itemId;
        gemGoods->count -= 1;
        if (gemGoods->count == 0) {
            // After this erase gemGoods is no longer usable, so the item id was put into the hole
            // beforehand.
            std::vector<WorldGoods>& gems = m_heroUnit.wallets[f::c_GemBag];
            gems.erase(gems.begin() + (gemGoods - gems.data()));
        }
        PushSlot(f::c_GemBag, ask.secondSlot, out);
    } else {
        if (ask.secondSlot >= holes.size() || holes[ask.secondSlot] == 0) {
            Refuse(f::c_InlayGem, "宝石不存在", out);
            return;
        }
        // The gem goes into the bag before the hole is cleared, so a full bag leaves it in the
        // piece.
        if (!AddItems(f::c_GemBag, holes[ask.secondSlot], 1, f::c_GemBagSlots, out)) {
            Refuse(f::c_InlayGem, "宝石背包空间不足", out);
            return;
        }
        // The hole stays dug and open; its index and those of the others do not move.
        holes[ask.secondSlot] = 0;
    }
    piece = HeroGoods(f::c_Worn, ask.equipSlot);
    f::SetHoles(&state, m_world, holes);
    piece->xml = f::WriteState(state);
    PushSlot(f::c_Worn, ask.equipSlot, out);
}

// Raises a gem while it sits in its hole. n1 is the hole and n2 the worn slot; the inlaid gem is
// one half of the pair, so the bag has to supply only one more of the same item.
void DevSession::OnInlayComposeGem(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a gem merge in place", out)) return;
    const uint32_t slot = static_cast<uint32_t>(ask.n2);
    // The signed comparison comes first and turns away a negative n2, which the cast above has
    // made a huge slot number.
    WorldGoods* piece = ask.n2 >= static_cast<int>(c_FirstEquipSlot) && slot <= f::c_LastPlainSlot
                            ? HeroGoods(f::c_Worn, slot)
                            : nullptr;
    const WorldItem* item = piece ? f::ItemOf(m_world, piece->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_InlayComposeGem, "没有选定的装备", out);
        return;
    }
    f::GoodsState state = f::ReadState(piece->xml);
    std::vector<uint32_t> holes = f::HolesOf(state, m_world, item->inlaySlots);
    // A negative index becomes the hole count, so the range check on the next line refuses it as
    // well.
    const size_t hole = ask.n1 < 0 ? holes.size() : static_cast<size_t>(ask.n1);
    const WorldItem* gem = hole < holes.size() ? f::ItemOf(m_world, holes[hole]) : nullptr;
    if (!gem) {
        Refuse(f::c_InlayComposeGem, "宝石不存在", out);
        return;
    }
    if (CountItems(f::c_GemBag, holes[hole]) < 1) {
        Refuse(f::c_InlayComposeGem, "宝石数量不足", out);
        return;
    }
    if (!f::ItemOf(m_world, gem->nextItem)) {
        Refuse(f::c_InlayComposeGem, "宝石已达到最大等级", out);
        return;
    }
    // The price of a single compose at this gem's level, and free when there is no row, as in
    // OnComposeGems.
    const WorldComposeRow* row = m_world.forge.Compose(gem->level);
    if (!Pay(row ? row->copper : 0, row ? row->gold : 0, out)) {
        Refuse(f::c_InlayComposeGem, m_copper < (row ? row->copper : 0) ? "铜币不足" : "元宝不足", out);
        return;
    }
    // The bag gem is taken while the hole still holds the old id; raising the hole first would
    // take the wrong item.
    TakeItems(f::c_GemBag, holes[hole], 1, out);
    holes[hole] = gem->nextItem;
    piece = HeroGoods(f::c_Worn, slot);
    f::SetHoles(&state, m_world, holes);
    piece->xml = f::WriteState(state);
    PushSlot(f::c_Worn, slot, out);
}

void DevSession::OnDigHole(const uint8_t* frame, size_t length, std::vector<DevOutput>* out) {
    namespace d = devsession_detail;
    namespace f = devsessionforge_detail;
    Tessarine::NetPacket_IntInt ask(0);
    if (!d::ReadPacket(frame, length, &ask) || !NeedsHero("a hole dig", out)) return;
    const uint32_t slot = static_cast<uint32_t>(ask.n2);
    // n1 must be 0 here, and n2 is the worn slot.
    WorldGoods* piece = ask.n1 == 0 && ask.n2 >= static_cast<int>(c_FirstEquipSlot) && slot <= f::c_LastPlainSlot
                            ? HeroGoods(f::c_Worn, slot)
                            : nullptr;
    const WorldItem* item = piece ? f::ItemOf(m_world, piece->itemId) : nullptr;
    if (!item) {
        Refuse(f::c_DigHole, "没有选定的装备", out);
        return;
    }
    f::GoodsState state = f::ReadState(piece->xml);
    std::vector<uint32_t> holes = f::HolesOf(state, m_world, item->inlaySlots);
    // The item's inlaySlots is the limit, counting open and filled holes alike; an item with 0 can
    // never be dug.
    if (holes.size() >= item->inlaySlots) {
        Refuse(f::c_DigHole, "没有可以打孔的位置了", out);
        return;
    }
    // The price follows the holes already there: the first costs nothing, the second 10 gold, the
    // third 20.
    if (!Pay(0, f::c_DigGoldPerHole * static_cast<uint32_t>(holes.size()), out)) {
        Refuse(f::c_DigHole, "元宝不足", out);
        return;
    }
    // The new hole goes to the end as an open one, so gems already set keep their index.
    holes.push_back(0);
    f::SetHoles(&state, m_world, holes);
    piece->xml = f::WriteState(state);
    PushSlot(f::c_Worn, slot, out);
    // The slot alone does not close the request: an answer under the dig's own number follows,
    // with 0 and the worn slot.
    Tessarine::NetPacket_IntInt dug(f::c_DigHole);
    dug.n1 = 0;
    dug.n2 = static_cast<int>(slot);
    d::PushFrame(out, d::SessionFrameOf(dug));
}

}  // namespace devserver

/*
 * Keeps goods in a vector of slots where an empty pointer is a free slot, and announces changes to
 * the owning unit, to subscribers of changeEvent, or to both. Lookups by id or guid are first
 * resolved to an item record, and from there goods are matched by record pointer. Two pieces of
 * shared state have to follow each change of the slots: numItemSlot caches the occupied count,
 * with -1 for unknown, and sorted lets SortAndMerge skip work. Goods also carry their own wallet
 * kind and slot index, so code that moves them has to stamp them again. A new wallet has no slots,
 * so ResizeSlot must run before anything can be placed.
 */
#include "unit/QMWallet.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"

namespace Tessarine {

namespace qmwallet_detail {

_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// Compares record addresses, not ids, so item has to be the same record object the goods point to.
// Free slots and a null item match nothing.
bool Holds(const stl::shared_ptr<QMGoods>& goods, const ItemAttribute* item) {
    return goods && item && goods->item == item;
}

// What a stack of the item holds at most, never below 1.
long long StackLimit(const ItemAttribute* item) {
    // SlotsNeeded divides by this value, so a record with a limit of 0 or less must not pass
    // through unchanged.
    return item->MaxStackDurable < 1 ? 1 : static_cast<long long>(item->MaxStackDurable);
}

// Whether a record's wallet value is selected by a bit mask.
bool WalletInMask(const ItemAttribute* item, unsigned mask) {
    // A negative wallet value turns into a huge unsigned one and fails the range test below, which
    // also keeps the shift under 32 bits, where it is defined. Wallet 2 with mask 6 tests 6 & 4
    // and is selected.
    const unsigned v = static_cast<unsigned>(item->Wallet);
    return v < 32 && (mask & (1u << v)) != 0;
}

}  // namespace qmwallet_detail

QMWallet::QMWallet(QMEquipableUnit* ownerUnit, WalletClassify walletKind)
    : changeEvent(), slots(), kind(walletKind), numItemSlot(-1), owner(ownerUnit), sorted(true) {}

QMWallet::~QMWallet() {}

// ---- reading ----

stl::shared_ptr<QMGoods> QMWallet::operator[](unsigned long slot) const {
    if (slot >= slots.size()) return stl::shared_ptr<QMGoods>();
    return slots[slot];
}

// Counts only when the cache holds -1 and remembers the result. Any code that fills or frees a
// slot must set numItemSlot back to -1, or the free-slot count and the fit tests built on it go
// stale.
int32_t QMWallet::get_NumItemSlot() const {
    if (numItemSlot < 0) {
        int32_t count = 0;
        for (const stl::shared_ptr<QMGoods>& goods : slots)
            if (goods) ++count;
        numItemSlot = count;
    }
    return numItemSlot;
}

int32_t QMWallet::get_NumFreeSlot() const {
    return static_cast<int32_t>(slots.size()) - get_NumItemSlot();
}

unsigned QMWallet::NumOfItem(const ItemAttribute* item) const {
    if (!item) return 0;
    // Summed in 64 bits and capped at the largest unsigned, so many large stacks cannot wrap round
    // to a small count.
    unsigned long long sum = 0;
    for (const stl::shared_ptr<QMGoods>& goods : slots) {
        if (!qmwallet_detail::Holds(goods, item)) continue;
        const int32_t n = goods->get_Stack();
        if (n > 0) sum += static_cast<unsigned long long>(n);
    }
    return sum > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                        : static_cast<unsigned>(sum);
}

unsigned QMWallet::NumOfItem(unsigned itemId) const {
    return NumOfItem(qmwallet_detail::ItemTable().FindAttribute(itemId));
}

unsigned QMWallet::NumOfItem(const _GUID& guid) const {
    return NumOfItem(qmwallet_detail::ItemTable().FindAttributeByGuid(guid));
}

int QMWallet::FindFirstSlot(const ItemAttribute* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < slots.size(); ++i)
        if (qmwallet_detail::Holds(slots[i], item)) return static_cast<int>(i);
    return -1;
}

int QMWallet::FindFirstSlot(const _GUID& guid) const {
    return FindFirstSlot(qmwallet_detail::ItemTable().FindAttributeByGuid(guid));
}

// Made for a loop that starts with pos at 0 and ends on an empty result. With the item in slots 1
// and 4 of 6, the calls return slot 1 (pos 2), slot 4 (pos 5), then empty (pos 6).
stl::shared_ptr<QMGoods> QMWallet::FindNextSlot(unsigned long& pos, const ItemAttribute* item) const {
    if (pos >= slots.size()) return stl::shared_ptr<QMGoods>();
    for (unsigned long i = pos; i < slots.size(); ++i) {
        if (qmwallet_detail::Holds(slots[i], item)) {
            pos = i + 1;
            return slots[i];
        }
    }
    pos = static_cast<unsigned long>(slots.size());
    return stl::shared_ptr<QMGoods>();
}

stl::shared_ptr<QMGoods> QMWallet::FindNextSlot(unsigned long& pos, unsigned itemId) const {
    const ItemAttribute* item = qmwallet_detail::ItemTable().FindAttribute(itemId);
    if (!item) {
        // Leaves pos where a finished search would, so a caller looping on pos ends for an unknown
        // id as well.
        pos = static_cast<unsigned long>(slots.size());
        return stl::shared_ptr<QMGoods>();
    }
    return FindNextSlot(pos, item);
}

stl::shared_ptr<QMGoods> QMWallet::FindNextSlot(unsigned long& pos, const _GUID& guid) const {
    const ItemAttribute* item = qmwallet_detail::ItemTable().FindAttributeByGuid(guid);
    if (!item) {
        pos = static_cast<unsigned long>(slots.size());
        return stl::shared_ptr<QMGoods>();
    }
    return FindNextSlot(pos, item);
}

bool QMWallet::IsHavePutOnEquip(EquipSlotClassify slot) const {
    for (const stl::shared_ptr<QMGoods>& goods : slots)
        if (goods && goods->item && goods->item->Slot == slot) return true;
    return false;
}

unsigned QMWallet::get_NumBackpackAdd() const {
    // The comparison comes first because the unsigned subtraction would wrap for a smaller wallet:
    // 15 slots give 0, 26 give 6.
    return slots.size() > c_BackpackBaseSlots ? static_cast<unsigned>(slots.size() - c_BackpackBaseSlots) : 0u;
}

// ---- tests ----

int QMWallet::TestMergeItem(const ItemAttribute* item, int count) const {
    if (!item) return -1;
    long long merged = 0;
    if (item->StackEnable) {
        if (slots.empty()) return 1;
        long long left = count;
        const long long limit = qmwallet_detail::StackLimit(item);
        for (const stl::shared_ptr<QMGoods>& goods : slots) {
            if (!qmwallet_detail::Holds(goods, item)) continue;
            const long long room = limit - goods->stack;
            if (room <= 0) continue;
            const long long taken = std::min(room, left);
            left -= taken;
            if (left <= 0) return 0;
            merged += taken;
        }
    }
    if (get_NumFreeSlot() > 0) return 0;
    // Not a count of missing slots: it is one more than what the present stacks could take, so it
    // stays nonzero even when they take nothing. For 10 items, a limit of 20, one stack of 15 and
    // no free slot, 5 are taken and the result is 6.
    return _kdxClampToInt32(merged + 1);
}

int QMWallet::TestMergeOutStackItem(const ItemAttribute* item, int count) const {
    if (!item) return -1;
    // A single item that does not stack needs one free slot, which TestMergeItem already checks.
    // Larger counts of such items go on to the slot comparison below.
    if (item->StackEnable || count == 1) return TestMergeItem(item, count);
    return get_NumFreeSlot() < count ? -1 : 0;
}

// Each entry is rounded up to whole slots on its own, so two entries of the same item do not share
// a stack. Entries without a record or outside the mask add nothing.
long long QMWallet::SlotsNeeded(const std::vector<std::pair<_GUID, int>>& items, unsigned mask) {
    _AttributeList<ItemAttribute>& table = qmwallet_detail::ItemTable();
    long long need = 0;
    for (const std::pair<_GUID, int>& entry : items) {
        const ItemAttribute* item = table.FindAttributeByGuid(entry.first);
        if (!item || !qmwallet_detail::WalletInMask(item, mask)) continue;
        // A negative count asks for nothing; it must not cancel other entries.
        const long long count = entry.second > 0 ? entry.second : 0;
        if (!item->StackEnable) {
            need += count;
        } else {
            const long long limit = qmwallet_detail::StackLimit(item);
            // Division rounded up: 45 items with a limit of 20 give (45 + 19) / 20 = 3 slots, and
            // a count of 0 gives 0.
            need += (count + limit - 1) / limit;
        }
    }
    return need;
}

int QMWallet::TestAddItem(const std::vector<std::pair<_GUID, int>>& items, unsigned mask) const {
    // Room left in partly filled stacks is not considered, only free slots: a need of 5 with 3
    // free reports 2.
    const long long missing = SlotsNeeded(items, mask) - get_NumFreeSlot();
    return missing > 0 ? _kdxClampToInt32(missing) : 0;
}

bool QMWallet::TestAddBackpack(unsigned n) const {
    // Added in 64 bits so that a huge n cannot wrap below the limit. With 95 slots, 5 more are
    // accepted and 6 are not.
    return n != 0 && static_cast<unsigned long long>(slots.size()) + n <= c_BackpackMaxSlots;
}

// ---- sort order ----

bool QMWallet::_SortWalletHelper(const stl::shared_ptr<QMGoods>& a, const stl::shared_ptr<QMGoods>& b) {
    // A free slot goes before nothing, not even another free one, so sorting gathers free slots at
    // the end. The merge pass relies on this when it stops at the first empty slot.
    if (!a) return false;
    if (!b) return true;
    const ItemAttribute* ia = a->item;
    const ItemAttribute* ib = b->item;
    // Goods without a record (never made by make) go behind those with one.
    if (!ia || !ib) return ia && !ib;
    if (ia == ib) {
        // Fuller stacks come first, so the merge pass tops up the larger stack from the smaller
        // one behind it.
        if (ia->StackEnable) return a->stack > b->stack;
        return a->forgeLevel > b->forgeLevel;
    }
    if (ia->Slot != EquipSlot_None && ib->Slot != EquipSlot_None) {
        if (ia->Slot != ib->Slot) return static_cast<int32_t>(ia->Slot) < static_cast<int32_t>(ib->Slot);
        if (ia->Level != ib->Level) return ia->Level > ib->Level;
        return a->forgeLevel > b->forgeLevel;
    }
    if (ia->Gem != GemClassify_None && ib->Gem != GemClassify_None) {
        if (ia->Gem != ib->Gem) return static_cast<int32_t>(ia->Gem) < static_cast<int32_t>(ib->Gem);
        return ia->Level > ib->Level;
    }
    // Also reached by mixed pairs, such as equipment against a gem, since the branches above need
    // both sides to be of their sort.
    return ia->ID < ib->ID;
}

// ---- changing ----

void QMWallet::Stamp(QMGoods* goods, unsigned long slot) const {
    // SwapItem may pass empty goods and ResetGoodsPacket walks over free slots, so null is normal
    // here.
    if (!goods) return;
    goods->walletKind = static_cast<int32_t>(kind);
    goods->slotIndex = static_cast<int32_t>(slot);
}

void QMWallet::TellOwner(unsigned long slot, WalletSynchClassify synch) {
    // The owner is null after Clear.
    if (owner) owner->OnWalletChanged(owner->unitIndex, kind, static_cast<unsigned>(slot), synch);
}

void QMWallet::Fire(WalletEvent event, long value) {
    changeEvent(this, event, value);
}

bool QMWallet::ResizeSlot(unsigned long n, WalletSynchClassify synch) {
    if (n > c_MaxSlotCount) {
        cocos2d::CCLog("QMWallet %u: slot count %lu refused (at most %lu)", static_cast<unsigned>(kind), n,
                       c_MaxSlotCount);
        return false;
    }
    if (n < slots.size()) {
        SortAndMerge(synch);
        // Counted after sorting because merging may have freed slots. A refused shrink keeps the
        // slot count, but the goods may already have been rearranged.
        if (static_cast<unsigned long>(get_NumItemSlot()) > n) return false;
    }
    slots.resize(n);
    numItemSlot = -1;
    Fire(WalletEvent_SlotCount, static_cast<long>(n));
    return true;
}

void QMWallet::SortAndMerge(WalletSynchClassify synch) {
    (void)synch;
    if (kind == Wallet_0 || sorted) return;
    // Set before the event fires, so a subscriber that changes the wallet can clear it again
    // without this call overwriting that.
    sorted = true;
    // Insertion sort: the order is not a strict weak ordering (equipment,
    // gems and the rest are each compared by their own keys), and this sort
    // stays within the vector whatever the comparator answers.
    for (size_t i = 1; i < slots.size(); ++i) {
        stl::shared_ptr<QMGoods> moving = std::move(slots[i]);
        size_t j = i;
        // Moves only past goods it strictly precedes, so goods that compare equal keep their
        // relative order.
        while (j > 0 && _SortWalletHelper(moving, slots[j - 1])) {
            slots[j] = std::move(slots[j - 1]);
            --j;
        }
        slots[j] = std::move(moving);
    }

    for (size_t p = 0; p + 1 < slots.size(); ++p) {
        QMGoods* g = slots[p].get();
        if (!g) break;
        const long long max = g->get_MaxStack();
        if (g->get_Stack() >= max) continue;
        QMGoods* h = slots[p + 1].get();
        if (!h) break;
        if (h->item != g->item) continue;
        // With a limit of 10, stacks of 8 and 5 move 2 and become 10 and 3. The lower bound of 0
        // keeps a negative stack from drawing items out of the one in front.
        const long long moved = std::max(0LL, std::min(max - g->stack, static_cast<long long>(h->stack)));
        g->stack = static_cast<int32_t>(g->stack + moved);
        h->stack = static_cast<int32_t>(h->stack - moved);
        if (h->stack <= 0) {
            // The emptied slot is closed and a free one added at the end, which keeps both the
            // slot count and the free slots behind the goods.
            slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(p + 1));
            slots.push_back(stl::shared_ptr<QMGoods>());
            numItemSlot = -1;
        }
    }
    // Goods have changed slots, so their stored indexes must be renewed before subscribers read
    // them.
    ResetGoodsPacket();
    Fire(WalletEvent_Slots, -1);
}

bool QMWallet::PlaceItem(unsigned long slot, stl::shared_ptr<QMGoods> goods, WalletSynchClassify synch) {
    (void)synch;
    // Never replaces goods: an occupied slot is refused, and SwapItem is the way to exchange them.
    if (!goods || slot >= slots.size() || slots[slot]) return false;
    Stamp(goods.get(), slot);
    slots[slot] = std::move(goods);
    numItemSlot = -1;
    sorted = false;
    TellOwner(slot, synch);
    Fire(WalletEvent_Slots, static_cast<long>(slot));
    return true;
}

stl::shared_ptr<QMGoods> QMWallet::SwapItem(unsigned long slot, stl::shared_ptr<QMGoods> goods,
                                            WalletSynchClassify synch) {
    // Hands the goods back so that the caller does not lose them when the slot does not exist.
    if (slot >= slots.size()) return goods;
    // Must precede the move below, which leaves goods empty.
    Stamp(goods.get(), slot);
    stl::shared_ptr<QMGoods> before = std::move(slots[slot]);
    slots[slot] = std::move(goods);
    numItemSlot = -1;
    sorted = false;
    TellOwner(slot, synch);
    if (synch != WalletSynch_Silent) Fire(WalletEvent_Slots, static_cast<long>(slot));
    return before;
}

void QMWallet::DelSlot(unsigned long slot, WalletSynchClassify synch) {
    if (slot >= slots.size() || !slots[slot]) return;
    slots[slot].reset();
    numItemSlot = -1;
    sorted = false;
    TellOwner(slot, synch);
    Fire(WalletEvent_Slots, static_cast<long>(slot));
}

// Takes from the lowest slots first and returns what was really removed, which is less than count
// when the wallet runs out. Removing 7 from stacks of 5 and 4 frees the first slot, leaves 2 in
// the second and returns 7.
unsigned long QMWallet::DelItem(const ItemAttribute* item, unsigned long count, WalletSynchClassify synch) {
    if (count == 0 || !item) return 0;
    unsigned long removed = 0;
    for (size_t i = 0; i < slots.size() && count > 0; ++i) {
        if (!qmwallet_detail::Holds(slots[i], item)) continue;
        QMGoods* goods = slots[i].get();
        unsigned long taken = 1;
        if (item->StackEnable) {
            // A stack at or below zero counts as holding none: its slot is freed without lowering
            // the count still to be removed.
            const unsigned long have = goods->stack > 0 ? static_cast<unsigned long>(goods->stack) : 0;
            taken = std::min(count, have);
            goods->stack = static_cast<int32_t>(goods->stack - static_cast<long long>(taken));
            if (goods->stack <= 0) {
                slots[i].reset();
                numItemSlot = -1;
            }
        } else {
            slots[i].reset();
            numItemSlot = -1;
        }
        count -= taken;
        sorted = false;
        TellOwner(i, synch);
        Fire(WalletEvent_Slots, static_cast<long>(i));
        removed += taken;
    }
    return removed;
}

void QMWallet::DelAllItem(WalletSynchClassify synch) {
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i].reset();
        TellOwner(i, synch);
    }
    numItemSlot = -1;
    sorted = true;
    Fire(WalletEvent_Slots, -1);
}

stl::shared_ptr<QMGoods> QMWallet::RemoveSlot(unsigned long slot, WalletSynchClassify synch) {
    (void)synch;
    // Wallet_0 is left out here as in SortAndMerge, the two operations that shift goods between
    // slots.
    if (kind == Wallet_0 || slot >= slots.size()) return stl::shared_ptr<QMGoods>();
    stl::shared_ptr<QMGoods> taken = std::move(slots[slot]);
    if (taken) {
        numItemSlot = -1;
        sorted = false;
    }
    // Later goods move down one slot and a free slot is added at the end, so A, B, C without slot
    // 1 becomes A, C, free. The slot count stays the same, but the indexes stored in the goods
    // need the reset that follows.
    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(slot));
    slots.push_back(stl::shared_ptr<QMGoods>());
    ResetGoodsPacket();
    Fire(WalletEvent_Slots, -1);
    return taken;
}

void QMWallet::ResetGoodsPacket() {
    for (size_t i = 0; i < slots.size(); ++i) Stamp(slots[i].get(), i);
}

bool QMWallet::SetItemStackDurable(unsigned slot, unsigned value) {
    if (slot >= slots.size() || !slots[slot]) return false;
    // The goods stay in the slot whatever the new value is, so the cached occupied count remains
    // valid.
    slots[slot]->stack = QMGoods::StackFromServer(value);
    Fire(WalletEvent_Slots, static_cast<long>(slot));
    return true;
}

void QMWallet::UpdateAllItems() {
    Fire(WalletEvent_Slots, -1);
}

// Changes no goods and only informs subscribers. The change byte fills the low 8 bits: id 3 with
// change 5 is sent as 773.
void QMWallet::InfoItemStackChg(unsigned itemId, unsigned char change) {
    // 64-bit: an id above 2^23 must not wrap.
    Fire(WalletEvent_StackChange, static_cast<long>(itemId) * 256 + change);
}

void QMWallet::InfoSlotStackChg(unsigned slot, unsigned char change) {
    if (slot >= slots.size() || !slots[slot] || !slots[slot]->item) return;
    InfoItemStackChg(slots[slot]->item->ID, change);
}

void QMWallet::Clear() {
    slots.clear();
    numItemSlot = -1;
    sorted = true;
    owner = nullptr;
    // Fired before the subscribers are dropped, so they still hear it, and by then they find a
    // wallet without slots or owner.
    Fire(WalletEvent_Cleared, 0);
    changeEvent.clear();
}

}  // namespace Tessarine

#pragma once
// One slot inventory of an equippable unit: goods by slot, counting and
// finding, fit tests, the server's slot changes, sorting and merging, and an
// event for every change that the bag and equipment screens follow.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "tables/ItemAttribute.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"

namespace Tessarine {

// The second argument of the wallet's change event.
enum WalletEvent : int {
    WalletEvent_SlotCount = 0,    // value: the new slot count
    WalletEvent_Slots = 1,        // value: the slot, or -1 for every slot
    WalletEvent_Cleared = 2,      // value: 0
    WalletEvent_StackChange = 3,  // value: item "ID" * 256 + change byte
};

class QMWallet {
public:
    typedef KDX::MultDelegate<void(QMWallet*, WalletEvent, long)> ChangeEvent;

    // No wallet of the game comes near this many slots; a larger count from
    // the server is refused instead of allocated.
    static constexpr unsigned long c_MaxSlotCount = 10000;
    // The backpack's slots before any is bought, and its largest size.
    static constexpr unsigned long c_BackpackBaseSlots = 20;
    static constexpr unsigned long c_BackpackMaxSlots = 100;

    QMWallet(QMEquipableUnit* owner, WalletClassify kind);
    virtual ~QMWallet();

    // ---- reading ----

    // The slot's goods; empty for a free slot or a slot out of range.
    stl::shared_ptr<QMGoods> operator[](unsigned long slot) const;
    unsigned long get_SlotCount() const { return static_cast<unsigned long>(slots.size()); }
    int32_t get_NumItemSlot() const;
    int32_t get_NumFreeSlot() const;
    unsigned NumOfItem(const ItemAttribute* item) const;
    unsigned NumOfItem(unsigned itemId) const;
    unsigned NumOfItem(const _GUID& guid) const;
    int FindFirstSlot(const ItemAttribute* item) const;
    int FindFirstSlot(const _GUID& guid) const;
    // The first goods of the item at or after pos; pos moves behind it, or
    // to the slot count when there is none (a pos already there stays).
    stl::shared_ptr<QMGoods> FindNextSlot(unsigned long& pos, const ItemAttribute* item) const;
    stl::shared_ptr<QMGoods> FindNextSlot(unsigned long& pos, unsigned itemId) const;
    stl::shared_ptr<QMGoods> FindNextSlot(unsigned long& pos, const _GUID& guid) const;
    bool IsHavePutOnEquip(EquipSlotClassify slot) const;
    // The backpack slots bought beyond the first 20.
    unsigned get_NumBackpackAdd() const;

    // ---- tests ----

    // 0 when count of item fit; -1 for a null item; otherwise not 0.
    int TestMergeItem(const ItemAttribute* item, int count) const;
    // As TestMergeItem, but count items that do not stack need a slot each.
    int TestMergeOutStackItem(const ItemAttribute* item, int count) const;
    // Slots missing for the items whose record's wallet value v has bit v in
    // mask; 0 when they fit.
    int TestAddItem(const std::vector<std::pair<_GUID, int>>& items, unsigned mask) const;
    // The slots those items need, without looking at any wallet.
    static long long SlotsNeeded(const std::vector<std::pair<_GUID, int>>& items, unsigned mask);
    bool TestAddBackpack(unsigned n) const;

    // ---- changing ----

    bool ResizeSlot(unsigned long n, WalletSynchClassify synch);
    void SortAndMerge(WalletSynchClassify synch);
    bool PlaceItem(unsigned long slot, stl::shared_ptr<QMGoods> goods, WalletSynchClassify synch);
    // Only this operation reads synch: silent applies without the event (the
    // owner is told all the same). Returns the goods the slot held.
    stl::shared_ptr<QMGoods> SwapItem(unsigned long slot, stl::shared_ptr<QMGoods> goods, WalletSynchClassify synch);
    void DelSlot(unsigned long slot, WalletSynchClassify synch);
    unsigned long DelItem(const ItemAttribute* item, unsigned long count, WalletSynchClassify synch);
    void DelAllItem(WalletSynchClassify synch);
    stl::shared_ptr<QMGoods> RemoveSlot(unsigned long slot, WalletSynchClassify synch);
    void ResetGoodsPacket();
    bool SetItemStackDurable(unsigned slot, unsigned value);
    void UpdateAllItems();
    void InfoItemStackChg(unsigned itemId, unsigned char change);
    void InfoSlotStackChg(unsigned slot, unsigned char change);
    // Empties the wallet for good: no slots, no owner, no subscribers.
    void Clear();

    // The sort order of two slots (occupied before free).
    static bool _SortWalletHelper(const stl::shared_ptr<QMGoods>& a, const stl::shared_ptr<QMGoods>& b);

    ChangeEvent changeEvent;
    std::vector<stl::shared_ptr<QMGoods>> slots;
    WalletClassify kind;
    mutable int32_t numItemSlot;
    QMEquipableUnit* owner;
    bool sorted;

private:
    QMWallet(const QMWallet&) = delete;
    QMWallet& operator=(const QMWallet&) = delete;

    void Stamp(QMGoods* goods, unsigned long slot) const;
    // The owner hears the slot and the operation's kind.
    void TellOwner(unsigned long slot, WalletSynchClassify synch);
    void Fire(WalletEvent event, long value);
};

}  // namespace Tessarine

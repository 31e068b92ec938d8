/*
 * Keeps the wallets of a unit that can carry and wear goods, adds up the battle values of what it
 * wears, tests and requests the use of goods, and applies the server's wallet packets. Packet
 * handlers find a wallet by number and change it; OnWalletChanged then turns a change of Wallet_0
 * into new equipment values and, for slot 2, a new sprite. Requests run the tests first, then the
 * item's effector, and only then may ask the server. A wallet pointer may be null, so the methods
 * check it before use.
 */
#include "unit/QMEquipableUnit.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/packets/WalletPackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemEffector.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmequipableunit_detail {

// The wallets that count and delete items, in this order (mask 0x33).
const unsigned c_CountedWallets[] = {Wallet_0, Wallet_1, Wallet_4, Wallet_5};

// Item classes checked against the master hero rather than the unit
// (bits 0, 5, 6, 7 and 8).
const unsigned c_HeroCheckedClasses = 0x1E1;

// Clears the top bit of a wallet number before lookup: 0x81 & 0x7F gives wallet 1. Only the
// slot-changed, remove-slot and synch-client handlers apply it; the others take the number as it
// comes.
const unsigned char c_WalletNumberBits = 0x7F;

_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// The use and equip tests call this themselves, so merely asking whether goods can be used or worn
// may already put a message on screen.
void ShowRefusal(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// The level and profession an item is checked against.
struct CheckingRole {
    // When set, level and profession were not filled in, so callers must test it before comparing
    // them.
    bool gone = false;  // the hero it must be checked against no longer exists
    long long level = 0;
    unsigned profession = 0;
};

// Picks whose level and profession count by testing the item class as a bit. Class 5 gives 1 << 5
// = 0x20, which is in 0x1E1, so the master hero is checked; class 1 gives 0x02, which is not, so
// the unit itself is.
CheckingRole RoleFor(const QMEquipableUnit& unit, const ItemAttribute& item) {
    CheckingRole role;
    const QMUnit* checked = &unit;
    stl::shared_ptr<QMHeroUnit> hero;
    const unsigned classify = static_cast<unsigned>(item.Classify);
    // The cast to unsigned turns a negative class into a huge number, so this one bound keeps the
    // shift within 32 bits in both directions.
    if (classify < 32 && (c_HeroCheckedClasses & (1u << classify)) != 0) {
        hero = unit.get_Master();
        if (!hero) {
            role.gone = true;
            return role;
        }
        // The local shared pointer keeps the hero alive while its attribute is read through the
        // raw pointer.
        checked = hero.get();
    }
    // Without an attribute the role stays at level 0 and profession 0.
    if (checked->attribute) {
        role.level = checked->attribute->Level;
        role.profession = static_cast<unsigned>(checked->attribute->Profession);
    }
    return role;
}

// RequireProf is a set of bits, one per profession: 6 admits professions 1 and 2, and 0 admits
// nobody.
bool ProfessionAllowed(const ItemAttribute& item, unsigned profession) {
    return profession < 32 && (item.RequireProf & (1u << profession)) != 0;
}

}  // namespace qmequipableunit_detail

// The wallets start out null; nothing here creates them.
QMEquipableUnit::QMEquipableUnit()
    : master(),
      equipBattleData(),
      petBattleData(),
      advanceRefusal(0),
      unitIndex(0),
      wallets(),
      carriedPetId(0),
      fashionClassify(0) {}

QMEquipableUnit::~QMEquipableUnit() {
    // A screen may still hold a wallet: it must not call back into this unit.
    for (int k = static_cast<int>(Wallet_Count) - 1; k >= 0; --k) {
        if (wallets[k]) wallets[k]->owner = nullptr;
        wallets[k].reset();
    }
    master.reset();
}

// Unlike the destructor, this empties the wallets before letting go of them, so a holder elsewhere
// is left with a cleared wallet. Afterwards GetWallet returns null and later wallet packets have
// no effect.
void QMEquipableUnit::OnFinalDestroy() {
    QMBattleUnit::OnFinalDestroy();
    master.reset();
    for (unsigned k = 0; k < Wallet_Count; ++k) {
        if (!wallets[k]) continue;
        wallets[k]->Clear();
        wallets[k].reset();
    }
}

// The return type is a reference, so the all-zero value needs static storage to outlive the call.
const _GUID& QMEquipableUnit::GetBuddyIdentify() const {
    static const _GUID s_qmequipableNullGuid = {};
    return s_qmequipableNullGuid;
}

// Null once the hero is gone. Callers keep the returned pointer for as long as they use the hero.
stl::shared_ptr<QMHeroUnit> QMEquipableUnit::get_Master() const {
    return master.lock();
}

void QMEquipableUnit::__set_Master(const stl::shared_ptr<QMHeroUnit>& hero) {
    master = hero;
}

stl::shared_ptr<QMWallet> QMEquipableUnit::GetWallet(unsigned kind) const {
    // Wallet numbers from packets arrive here unchecked; this bound keeps them inside the array,
    // and the null result makes the handlers ignore the packet.
    if (kind >= static_cast<unsigned>(Wallet_Count)) return stl::shared_ptr<QMWallet>();
    return wallets[kind];
}

// ---- equipment values ----

void QMEquipableUnit::FlushEquipAtt() {
    // The total is rebuilt from zero each time rather than adjusted by differences, so repeated
    // calls cannot add a piece twice. A unit without Wallet_0 ends with all zeros.
    equipBattleData.Zero();
    const stl::shared_ptr<QMWallet>& equipment = wallets[Wallet_0];
    if (!equipment) return;
    for (const stl::shared_ptr<QMGoods>& goods : equipment->slots) {
        if (!goods || !goods->item) continue;
        // Comes before the sums because forgeBonus is read just below; afterwards the total could
        // miss a forge still pending.
        goods->ApplyPendingForge();
        equipBattleData += goods->item->BD;
        equipBattleData += goods->forgeBonus;
        equipBattleData += goods->gemBonus;
    }
}

// Applies pending forges in all wallets but recomputes the equipment values at most once, after
// the loop, and only if something in Wallet_0 changed. The slot number passed then is not 2, so
// the sprite is left alone. The result tells whether goods in any wallet changed.
bool QMEquipableUnit::ApplyPendingForge() {
    bool anyChanged = false;
    bool wornChanged = false;
    for (unsigned k = 0; k < Wallet_Count; ++k) {
        if (!wallets[k]) continue;
        for (const stl::shared_ptr<QMGoods>& goods : wallets[k]->slots) {
            if (!goods || !goods->ApplyPendingForge()) continue;
            anyChanged = true;
            if (k == Wallet_0) wornChanged = true;
        }
    }
    // No one slot changed: a slot number no wallet has.
    if (wornChanged) OnWalletChanged(unitIndex, Wallet_0, static_cast<unsigned>(-1), 0);
    return anyChanged;
}

// The item ID of the piece in slot 2 of Wallet_0, the slot whose change also sets the sprite; 0
// when there is none.
unsigned QMEquipableUnit::get_ExteriorEquipID() const {
    if (!wallets[Wallet_0]) return 0;
    stl::shared_ptr<QMGoods> goods = (*wallets[Wallet_0])[2];
    return goods && goods->item ? goods->item->ID : 0;
}

void QMEquipableUnit::OnWalletChanged(unsigned changedUnit, WalletClassify kind, unsigned slot, int unused) {
    if (kind != Wallet_0) return;
    FlushEquipAtt();
    // Slot 2 is the piece that gives the figure its look.
    if (slot != 2 || !actionShape || !wallets[Wallet_0]) return;
    stl::shared_ptr<QMGoods> goods = (*wallets[Wallet_0])[2];
    // The pointer refers to text inside the item record, so goods must stay in scope until the
    // sprite is set.
    const char* file = goods && goods->item ? goods->item->ActFile.c_str() : "";
    if (file[0]) {
        actionShape->set_SpriteFile(file, true);
    } else if (attribute) {
        // An emptied slot, or a piece without its own action file, brings back the unit's own
        // figure. Without an attribute the present sprite stays.
        actionShape->set_SpriteFile(attribute->Action.c_str(), true);
    }
}

// ---- tests ----

bool QMEquipableUnit::Wallet_TestUseGoods(const stl::shared_ptr<QMGoods>& goods) const {
    using namespace qmequipableunit_detail;
    // Refused without a message, unlike in the equip test. Wallet_UseGoods relies on this check
    // before it dereferences goods and its item.
    if (!goods || !goods->item) return false;
    if (!QMGoods::isUseAvailable(goods)) {
        ShowRefusal("该物品无法使用");
        return false;
    }
    const ItemAttribute& item = *goods->item;
    const CheckingRole role = RoleFor(*this, item);
    if (role.gone) return false;
    // Reaching the level is enough: with RequireLevel 30, level 29 is refused and level 30 passes.
    if (static_cast<long long>(item.RequireLevel) > role.level) {
        ShowRefusal("角色等级低于使用要求");
        return false;
    }
    if (!ProfessionAllowed(item, role.profession)) {
        ShowRefusal("角色职业不符合使用要求");
        return false;
    }
    // An item that is used up needs at least one piece left in its stack.
    if (item.DecCountAfterUse && goods->stack < 1) return false;
    if (!item.m_pEffector) return true;
    // The effector has the last word, after the common checks; an item without one has already
    // passed.
    return item.m_pEffector->TestDoEffector(this, goods) != 0;
}

bool QMEquipableUnit::Wallet_TestEquipGoods(const stl::shared_ptr<QMGoods>& goods) const {
    using namespace qmequipableunit_detail;
    if (!goods || !goods->item) {
        ShowRefusal("当前角色不能装备这件物品");
        return false;
    }
    const ItemAttribute& item = *goods->item;
    const CheckingRole role = RoleFor(*this, item);
    if (role.gone) return false;
    if (static_cast<long long>(item.RequireLevel) > role.level) {
        ShowRefusal("等级不符合装备要求");
        return false;
    }
    if (!ProfessionAllowed(item, role.profession)) {
        ShowRefusal("职业不符合装备要求");
        return false;
    }
    // Both ends of the slot range count as wearable. Level and profession are tested earlier, so
    // an unwearable item may be refused with one of those messages instead.
    if (item.Slot >= EquipSlot_FirstWearable && item.Slot <= EquipSlot_LastWearable) return true;
    ShowRefusal("当前角色不能装备这件物品");
    return false;
}

bool QMEquipableUnit::Wallet_TestAbandonGoods(unsigned slot, WalletClassify kind) const {
    stl::shared_ptr<QMWallet> wallet = GetWallet(kind);
    if (!wallet) return false;
    stl::shared_ptr<QMGoods> goods = (*wallet)[slot];
    return goods && goods->item && !goods->item->DisableAbandon;
}

// ---- requests ----

bool QMEquipableUnit::Wallet_UseGoods(unsigned slot, WalletClassify kind, WalletSynchClassify synch) {
    (void)synch;
    stl::shared_ptr<QMWallet> wallet = GetWallet(kind);
    if (!wallet) return false;
    stl::shared_ptr<QMGoods> goods = (*wallet)[slot];
    // Tested again at the moment of use, so callers need not have called the test themselves.
    if (!Wallet_TestUseGoods(goods)) return false;
    // The effector may act by itself; false means the server is not asked.
    // Held here: the effector may run for a while (a hatch, a toast).
    REF<ItemEffector> effector = goods->item->m_pEffector;
    // True here means the effector has dealt with the use and no packet is sent.
    if (effector && !effector->DoEffector(this, goods)) return true;
    NetPacket_WalletUseGoods packet(69);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    // The goods' own wallet, which is the one the server knows them by.
    packet.walletNumber = static_cast<unsigned char>(goods->walletKind);
    packet.operation = 2;
    packet.slot = slot;
    packet.parameter = 0;
    packet.parameter2 = 0;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

bool QMEquipableUnit::Wallet_ComposeFragment(const stl::shared_ptr<QMGoods>& goods, WalletSynchClassify synch) {
    (void)synch;
    using namespace qmequipableunit_detail;
    // Composing needs a living master hero, whatever the item's class.
    if (!get_Master() || !goods || !goods->item) return false;
    REF<ItemEffector> effector = goods->item->m_pEffector;
    if (!effector) return false;
    if (effector->TestDoEffector(this, goods) == 0) return false;
    // The effector's own result is not passed on: true means that the test passed and the effector
    // ran. No packet is sent from here.
    effector->DoEffector(this, goods);
    return true;
}

// ---- counting, fitting and deleting ----

unsigned QMEquipableUnit::Wallet_NumOfItem(const ItemAttribute* item) const {
    if (!item) return 0;
    // Summed in 64 bits and capped at UINT_MAX, so large stacks cannot wrap round to a small
    // count.
    unsigned long long sum = 0;
    for (unsigned k : qmequipableunit_detail::c_CountedWallets)
        if (wallets[k]) sum += wallets[k]->NumOfItem(item);
    return sum > UINT_MAX ? UINT_MAX : static_cast<unsigned>(sum);
}

unsigned QMEquipableUnit::Wallet_NumOfItem(const _GUID& guid) const {
    return Wallet_NumOfItem(qmequipableunit_detail::ItemTable().FindAttributeByGuid(guid));
}

unsigned long QMEquipableUnit::Wallet_DelItem(const ItemAttribute* item, unsigned long count,
                                              WalletSynchClassify synch) {
    // Takes from the counted wallets in order until count is reached: for 5 pieces with 2 in
    // Wallet_0, Wallet_1 is asked for the remaining 3. If the wallets hold too few, what was found
    // stays deleted and the smaller number is returned, so callers who need all or nothing must
    // count first.
    if (!item || count == 0) return 0;
    unsigned long removed = 0;
    for (unsigned k : qmequipableunit_detail::c_CountedWallets) {
        if (!wallets[k]) continue;
        removed += wallets[k]->DelItem(item, count - removed, synch);
        // Leaving here also keeps count - removed from going below zero, which would wrap in
        // unsigned arithmetic.
        if (removed >= count) break;
    }
    return removed;
}

unsigned long QMEquipableUnit::Wallet_DelItem(unsigned itemId, unsigned long count, WalletSynchClassify synch) {
    return Wallet_DelItem(qmequipableunit_detail::ItemTable().FindAttribute(itemId), count, synch);
}

unsigned long QMEquipableUnit::Wallet_DelItem(const _GUID& guid, unsigned long count, WalletSynchClassify synch) {
    return Wallet_DelItem(qmequipableunit_detail::ItemTable().FindAttributeByGuid(guid), count, synch);
}

int QMEquipableUnit::Wallet_TestMergeItem(const ItemAttribute* item, int count) const {
    // Only the wallet that the item record maps to is asked, so free room in other wallets does
    // not help. A missing record gives -1, just as a missing wallet does.
    if (!item) return -1;
    stl::shared_ptr<QMWallet> wallet = GetWallet(MapItemWallet(static_cast<long long>(item->Wallet)));
    // A unit without that wallet has no room for the item.
    if (!wallet) return -1;
    return wallet->TestMergeItem(item, count);
}

int QMEquipableUnit::Wallet_TestMergeItem(const stl::shared_ptr<QMGoods>& goods) const {
    if (!goods || !goods->item) return -1;
    return Wallet_TestMergeItem(goods->item, goods->get_Stack());
}

int QMEquipableUnit::Wallet_TestMergeOutStackItem(const ItemAttribute* item, int count) const {
    if (!item) return -1;
    stl::shared_ptr<QMWallet> wallet = GetWallet(MapItemWallet(static_cast<long long>(item->Wallet)));
    if (!wallet) return -1;
    return wallet->TestMergeOutStackItem(item, count);
}

int QMEquipableUnit::Wallet_TestAddItem(const std::vector<std::pair<_GUID, int>>& items) const {
    // Record wallet values 0-3 go to the backpack, 4 to the gem bag, 5 to
    // the magic-equipment bag.
    static const struct {
        unsigned wallet;
        // One bit per record wallet value: 15 covers values 0 to 3, 16 is value 4 and 32 is value
        // 5.
        unsigned mask;
    } s_qmequipableAddWallets[] = {{Wallet_1, 15}, {Wallet_4, 16}, {Wallet_5, 32}};
    // Adds up the slots lacking in each bag, so 0 means that everything fits: 3 short in the
    // backpack and 1 in the gem bag give 4.
    long long missing = 0;
    for (const auto& entry : s_qmequipableAddWallets) {
        if (wallets[entry.wallet]) {
            missing += wallets[entry.wallet]->TestAddItem(items, entry.mask);
        } else {
            // Without the wallet every item bound for it is missing a slot.
            missing += QMWallet::SlotsNeeded(items, entry.mask);
        }
    }
    return missing > INT_MAX ? INT_MAX : static_cast<int>(missing);
}

// ---- the server's wallet packets ----

void QMEquipableUnit::OnWalletQuerySlot(const NetPacket_WalletQuerySlot& packet) {
    stl::shared_ptr<QMWallet> wallet = GetWallet(packet.walletNumber);
    if (!wallet) return;
    // Must precede the cast below, which would turn -1 into an enormous slot count.
    if (packet.slotCount < 0) {
        cocos2d::CCLog("QMEquipableUnit: wallet %u slot count %d ignored", packet.walletNumber, packet.slotCount);
        return;
    }
    wallet->ResizeSlot(static_cast<unsigned long>(packet.slotCount), WalletSynch_Silent);
}

void QMEquipableUnit::OnWalletSlotChanged(const NetPacket_WalletSlotChanged& packet) {
    stl::shared_ptr<QMWallet> wallet =
        GetWallet(packet.walletNumber & qmequipableunit_detail::c_WalletNumberBits);
    if (!wallet) return;
    // Goods that name no item record free the slot.
    stl::shared_ptr<QMGoods> goods;
    // Without goods in the packet the pointer stays null, and the swap below then empties the
    // slot.
    if (packet.hasGoods) goods = QMGoods::make(packet.goods);
    wallet->SwapItem(packet.slot, goods, WalletSynch_Notify);
    // Follows the swap, so the wallet already holds the new goods when the stack change is
    // reported.
    if (packet.stackChange != 0 && goods) wallet->InfoItemStackChg(goods->item->ID, packet.stackChange);
}

void QMEquipableUnit::OnWalletSlotNumber(const NetPacket_WalletSlotNumber& packet) {
    stl::shared_ptr<QMWallet> wallet = GetWallet(packet.walletNumber);
    if (!wallet) return;
    // A negative slot means the whole wallet: everything is deleted and the stack change is not
    // reported.
    if (packet.slot < 0) {
        wallet->DelAllItem(WalletSynch_Silent);
        return;
    }
    const unsigned slot = static_cast<unsigned>(packet.slot);
    // A stack count of 0 deletes the slot rather than leaving goods with an empty stack.
    if (packet.stackCount != 0)
        wallet->SetItemStackDurable(slot, packet.stackCount);
    else
        wallet->DelSlot(slot, WalletSynch_Silent);
    if (packet.stackChange != 0) wallet->InfoSlotStackChg(slot, packet.stackChange);
}

void QMEquipableUnit::OnWalletSortAndMerge(const NetPacket_Int& packet) {
    // The wallet number travels in n1.
    if (packet.n1 < 0) return;
    stl::shared_ptr<QMWallet> wallet = GetWallet(static_cast<unsigned>(packet.n1));
    if (wallet) wallet->SortAndMerge(WalletSynch_Silent);
}

void QMEquipableUnit::OnWalletRemoveSlot(const NetPacket_WalletRemoveSlot& packet) {
    stl::shared_ptr<QMWallet> wallet =
        GetWallet(packet.walletNumber & qmequipableunit_detail::c_WalletNumberBits);
    if (wallet) wallet->RemoveSlot(packet.slot, WalletSynch_Silent);
}

void QMEquipableUnit::OnWalletSynchClient(const NetPacket_WalletSynchClient& packet) {
    stl::shared_ptr<QMWallet> wallet = GetWallet(packet.wallet & qmequipableunit_detail::c_WalletNumberBits);
    if (!wallet) return;
    // A page holds at most c_MaxGoods records whatever its count says.
    const unsigned count = std::min(packet.count, NetPacket_WalletSynchClient::c_MaxGoods);
    for (unsigned i = 0; i < count; ++i) {
        const GoodsNetDefine& define = packet.goods[i];
        stl::shared_ptr<QMGoods> goods = QMGoods::make(define);
        // A record naming no item record makes no goods and is skipped; the
        // rest of the page still applies.
        if (!goods) continue;
        // Each record replaces only the slot it names; slots the page does not mention keep their
        // goods.
        wallet->SwapItem(define.slot, goods, WalletSynch_Silent);
    }
    // Depends on the page's count, not on how many records were applied: a page whose records were
    // all skipped does not get here.
    if (count == 0) wallet->UpdateAllItems();
}

}  // namespace Tessarine

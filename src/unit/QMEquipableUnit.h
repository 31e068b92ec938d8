#pragma once
// The battle unit that carries things: six wallets, the values its worn
// equipment adds, and its owning hero.

#include <cstdint>
#include <utility>
#include <vector>

#include "base/KdxHelper.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "tables/ItemAttribute.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

class QMHeroUnit;
class QMWallet;
class QMGoods;
class NetPacket_Int;
class NetPacket_WalletQuerySlot;
class NetPacket_WalletSlotChanged;
class NetPacket_WalletSlotNumber;
class NetPacket_WalletRemoveSlot;
class NetPacket_WalletSynchClient;

// Only SwapItem reads it: 0 applies a change without the wallet's event.
enum WalletSynchClassify : int {
    WalletSynch_Silent = 0,
    WalletSynch_Notify = 1,
};

class QMEquipableUnit : public QMBattleUnit {
public:
    QMEquipableUnit();
    ~QMEquipableUnit() override;

    void OnFinalDestroy() override;
    // A wallet of this unit changed a slot; the last argument is 0.
    virtual void OnWalletChanged(unsigned unitIndex, WalletClassify kind, unsigned slot, int unused);
    virtual const _GUID& GetBuddyIdentify() const;

    stl::shared_ptr<QMHeroUnit> get_Master() const;
    void __set_Master(const stl::shared_ptr<QMHeroUnit>& hero);

    // Re-sums equipBattleData from wallet 0 (worn goods whose forge bonus
    // waited for the forge tables get it now, when the tables are loaded).
    void FlushEquipAtt();
    // Gives the goods of every wallet the forge bonus that waited for the
    // forge tables; when worn goods changed, the unit's values are re-summed
    // as after a change of wallet 0. True when any goods changed.
    bool ApplyPendingForge();
    // Item "ID" in slot 2 of wallet 0, or 0.
    unsigned get_ExteriorEquipID() const;

    bool Wallet_TestUseGoods(const stl::shared_ptr<QMGoods>& goods) const;
    bool Wallet_TestEquipGoods(const stl::shared_ptr<QMGoods>& goods) const;
    bool Wallet_TestAbandonGoods(unsigned slot, WalletClassify kind) const;
    bool Wallet_UseGoods(unsigned slot, WalletClassify kind, WalletSynchClassify synch);
    bool Wallet_ComposeFragment(const stl::shared_ptr<QMGoods>& goods, WalletSynchClassify synch);

    unsigned Wallet_NumOfItem(const ItemAttribute* item) const;
    unsigned Wallet_NumOfItem(const _GUID& guid) const;
    unsigned long Wallet_DelItem(const ItemAttribute* item, unsigned long count, WalletSynchClassify synch);
    unsigned long Wallet_DelItem(unsigned itemId, unsigned long count, WalletSynchClassify synch);
    unsigned long Wallet_DelItem(const _GUID& guid, unsigned long count, WalletSynchClassify synch);
    int Wallet_TestMergeItem(const ItemAttribute* item, int count) const;
    int Wallet_TestMergeItem(const stl::shared_ptr<QMGoods>& goods) const;
    int Wallet_TestMergeOutStackItem(const ItemAttribute* item, int count) const;
    int Wallet_TestAddItem(const std::vector<std::pair<_GUID, int>>& items) const;

    // The wallet of a kind; empty for a kind above 5 or one not made.
    stl::shared_ptr<QMWallet> GetWallet(unsigned kind) const;

    // The server's wallet packets applied to this unit (the handlers pick the
    // unit by the packet's unit byte); a wallet number above 5 is ignored.
    void OnWalletQuerySlot(const NetPacket_WalletQuerySlot& packet);
    void OnWalletSlotChanged(const NetPacket_WalletSlotChanged& packet);
    void OnWalletSlotNumber(const NetPacket_WalletSlotNumber& packet);
    // Packet 65: the value names the wallet to sort and merge.
    void OnWalletSortAndMerge(const NetPacket_Int& packet);
    void OnWalletRemoveSlot(const NetPacket_WalletRemoveSlot& packet);
    // One page of a wallet: at most 16 goods records.
    void OnWalletSynchClient(const NetPacket_WalletSynchClient& packet);

    stl::weak_ptr<QMHeroUnit> master;
    BattleData equipBattleData;
    BattleData petBattleData;
    int32_t advanceRefusal;
    uint32_t unitIndex;
    stl::shared_ptr<QMWallet> wallets[Wallet_Count];
    uint32_t carriedPetId;
    uint32_t fashionClassify;
};

}  // namespace Tessarine

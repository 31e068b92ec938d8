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

    // ---- forging, gems, advancing and bag slots ----
    // Each test shows the reason of a refusal (toast or purchase prompt) or
    // is silent; each request sends only when its test passes and returns
    // whether it sent. The server's wallet and currency packets apply the
    // result; nothing here changes a wallet. The synch and wallet arguments
    // of the requests are not used.

    bool Wallet_TestForgeGoods(unsigned slot, unsigned useGold) const;
    bool Wallet_ForgeGoods(unsigned slot, WalletSynchClassify synch, unsigned useGold);
    // Magic equipment in wallet 0 from slot 7 on: a star-up, or a rank-up
    // from star 3 on. With checkGold clear the gold price is not tested.
    bool Wallet_TestForgeMagicEquip(unsigned slot, bool rankUp, bool useGold, bool checkGold) const;
    bool Wallet_ForgeMagicEquip(unsigned slot, bool rankUp, bool useGold, WalletSynchClassify synch);
    // count composes, each of 2 gems into 1 of the next item.
    bool Wallet_TestComposeGems(unsigned gemId, unsigned count);
    bool Wallet_ComposeGems(unsigned gemId, unsigned count, WalletSynchClassify synch);
    // How many composes of gemId the gem bag and the purse allow.
    int getComposeMaxNum(unsigned gemId) const;
    bool Wallet_TestInlayGem(unsigned equipSlot, unsigned gemSlot) const;
    bool Wallet_InlayGem(unsigned equipSlot, unsigned gemSlot, WalletSynchClassify synch);
    bool Wallet_TestDismountGem(unsigned equipSlot, unsigned hole) const;
    bool Wallet_DismountGem(unsigned equipSlot, unsigned hole, WalletSynchClassify synch);
    // A new hole costs 10 gold for every hole the piece already has.
    bool Wallet_TestDigHole(unsigned equipSlot, bool payGold) const;
    bool Wallet_DigHole(unsigned equipSlot, WalletSynchClassify synch);
    bool Wallet_TestInlayComposeGem(unsigned equipSlot, unsigned hole) const;
    bool Wallet_InlayComposeGem(unsigned equipSlot, unsigned hole, WalletSynchClassify synch);
    // Sets advanceRefusal: 0, or -100 when only the material is missing.
    bool Wallet_TestEquipAdvancedGoods(unsigned slot);
    bool Wallet_EquipAdvanced(unsigned slot, WalletClassify kind, WalletSynchClassify synch);
    bool Wallet_TestBackpackAdd(bool payGold) const;
    // Five more backpack slots; any other count sends nothing.
    void SendBackPackAdd(int count);
    // The bag screen's tap on a locked slot: buys at once when free (or when
    // the player chose not to be asked), else asks with a box first.
    void PressBackPackAdd(int count);

    // The forge screen's red dots.
    bool IsShowNotify() const;
    bool IsShowAdvanceNotify() const;
    bool IsShowForgeNotify() const;
    bool IsShowInlayGemNotify() const;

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

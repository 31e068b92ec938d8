#pragma once
// One item instance: its item record plus what differs between two
// instances of the same item (stack, forge level and bonus, gems, pet-egg
// aptitudes, a shop price) and the wallet slot it sits in.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/TPoint.h"
#include "base/VIUnknown.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "tables/ItemAttribute.h"
#include "tables/MoneyClassify.h"

namespace Tessarine {

struct GoodsNetDefine;

class QMGoods {
public:
    // Wallet kind of goods that sit in no wallet.
    static constexpr int32_t c_NoWallet = 6;

    QMGoods();
    virtual ~QMGoods();

    // Empty when the record is not found (or is null).
    static stl::shared_ptr<QMGoods> make(unsigned id);
    static stl::shared_ptr<QMGoods> make(const _GUID& guid);
    static stl::shared_ptr<QMGoods> make(ItemAttribute* item);
    // From a wallet packet's goods record: its slot, stack and attribute text.
    static stl::shared_ptr<QMGoods> make(const GoodsNetDefine& define);

    // A stack or durability from the server as the signed field holds it:
    // values above the largest signed 32-bit number are capped there.
    static int32_t StackFromServer(unsigned long long value);

    // Goods present and their item has a use effector.
    static bool isUseAvailable(const stl::shared_ptr<QMGoods>& goods);

    // `stack` for a stackable item, else 1.
    int32_t get_Stack() const;
    // max(1, "MaxStackDurable") for a stackable item, else 1.
    int32_t get_MaxStack() const;
    unsigned get_ForgeLev() const { return forgeLevel; }
    unsigned get_GemHoleCount() const { return static_cast<unsigned>(gems.size()); }
    // The item's main stat pair plus the forge bonus on it; (0, 0) when the
    // item has no stat. Gems are not included. A bonus still waiting for the
    // forge tables counts as soon as they are loaded.
    TPoint<long> getValue() const;

    // Level 0 keeps the earlier bonus; any other level recomputes it. The
    // table loader may still be filling the forge tables (the wallets arrive
    // right after the login): the level is set and its bonus waits for them.
    void set_ForgeLev(unsigned level);
    // Adds the bonus that waited, once the forge tables are loaded; true when
    // forgeBonus changed.
    bool ApplyPendingForge();
    bool isForgeBonusPending() const { return pendingForgeLevel != 0; }
    // Re-sums gemBonus from the filled holes; nothing without holes.
    void updateInlayGemBD();
    // Reads attribText (load non-zero); false when it does not parse. Writing
    // does nothing.
    bool SerializeXml(signed char load, signed char unused);

    // Rolls the pet-egg aptitudes from the egg record the item's pet effector
    // names; zero when there is none.
    void RandomPetEggAtt();
    // Rolls the three aptitudes from an egg record (null: all zero).
    void RandomPetEggAtt(const PetEggAttribute* egg);

    int32_t walletKind;
    int32_t slotIndex;
    int32_t stack;
    BattleData forgeBonus;
    BattleData gemBonus;
    kdx_singlebyte::XString attribText;
    uint32_t forgeLevel;
    MoneyClassify moneyKind;
    uint32_t money;
    bool inBuy;
    std::vector<REF<ItemAttribute>> gems;
    uint32_t petStrength;
    uint32_t petIntelligence;
    uint32_t petPhysique;
    ItemAttribute* item;
    // The forge level whose bonus waits for the forge tables; 0 when none.
    uint32_t pendingForgeLevel;

protected:
    void _init(ItemAttribute* record);
    // The bonus a forge level adds to the item's main stat pair (read from
    // the forge tables, which must be loaded).
    TPoint<long> ForgeStepBonus(unsigned level) const;
};

}  // namespace Tessarine

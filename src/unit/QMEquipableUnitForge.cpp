// Forging, magic-equipment stars and ranks, gems, holes, advancing and bag
// slots: the client-side tests with their refusals, the requests, and the
// forge screen's red dots.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "base/Delegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmequipableunitforge_detail {

// Numbers given to the packet constructors below. Inlaying and dismounting a gem share
// c_PacketInlayGem and are told apart by the packet's mode field.
const unsigned short c_PacketUseGoods = 69;
const unsigned short c_PacketComposeGems = 72;
const unsigned short c_PacketInlayGem = 73;
const unsigned short c_PacketInlayComposeGem = 74;
const unsigned short c_PacketForgeMagicEquip = 75;
const unsigned short c_PacketDigHole = 76;
const unsigned short c_PacketAdvanced = 77;
const unsigned short c_PacketBackpackAdd = 81;

// Goes into the operation field of the use-goods packet and makes it a forge request.
const unsigned char c_OperationForge = 6;
// Wallet 0 slots up to this one hold ordinary pieces; magic equipment after.
const unsigned c_LastOrdinarySlot = 6;
// Must stay one above c_LastOrdinarySlot: the ordinary tests refuse slots above 6 and the magic
// test refuses slots below 7, so a gap would leave a slot that neither side accepts.
const unsigned c_FirstMagicSlot = 7;
// The forge level of magic equipment packs rank and star into one number; the remainder by this
// value is the star. Level 15 is star 3, because 15 % 6 = 3.
const unsigned c_StarsPerRank = 6;
const unsigned c_LastStar = 5;
// Slots per purchase. Bag sizes, the index into the price list and the count accepted by
// SendBackPackAdd all rest on this step.
const unsigned c_BackpackStep = 5;
const long long c_DigHoleGoldPerHole = 10;
// The forge red dot waits until a piece is this far below the unit's level.
const long long c_ForgeNotifyLead = 10;
// First number of the operate log entries written here. The second tells the action: 0 advance, 1
// inlay, 2 dig a hole, 4 dismount.
const unsigned c_OperateLogEquip = 10;
// Profile entry holding the player's choice not to be asked again. BackpackAnswer writes "1" and
// PressBackPackAdd reads it, for gold prices only.
const char* const c_BackpackAffirmKey = "Affirm/wallet/backpackadd";

// The uses below come after a successful Tables() check, so item rows are not read while the
// loading worker is still filling them. Keep that order in new callers.
_AttributeList<ItemAttribute>& ItemTable() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

// Translates the text itself, so call sites pass the untranslated literal; rewording a literal
// there also changes what is looked up for translation.
void Toast(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// The translated text is passed as an argument, never as the format.
void ChargeGold(const char* text) {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8(text));
}

void ChargeCoin(const char* text) {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeCoin("%s", __language_translate_utf8(text));
}

void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void OperateLog(unsigned a, unsigned b, unsigned c) {
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(a, b, c);
}

// Prices times counts are worked out in 64 bits; an amount beyond any purse
// can never be spent.
bool CanSpend(const QMHeroUnit& hero, MoneyClassify kind, long long amount) {
    if (amount > INT_MAX) return false;
    // Stops at -INT_MAX rather than INT_MIN, because the negation below would overflow an int for
    // INT_MIN.
    if (amount < -INT_MAX) amount = -INT_MAX;
    // The purse test takes a signed change, so a price goes in negated: a price of 500 asks
    // whether a change of -500 is possible.
    return hero.TestChgCurrency(kind, -static_cast<int>(amount));
}

// The tables are filled by the loading worker; until it has published them
// no row is read.
const AttributeContent* Tables() {
    // Null means not loaded yet. Callers must check it and treat it as a silent refusal, or as a
    // count of 0 in getComposeMaxNum.
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt : nullptr;
}

// The item a piece or gem becomes: the record named by "GuidForge".
const ItemAttribute* NextItem(const ItemAttribute& item) {
    const _GUID none = {};
    // An item without a successor is answered before any table search. Callers take null as the
    // top level or rank and refuse with their own message.
    if (item.GuidForge == none) return nullptr;
    return ItemTable().FindAttributeByGuid(item.GuidForge);
}

long long UnitLevel(const QMEquipableUnit& unit) {
    // A unit without an attribute record counts as level 0, which makes Wallet_TestForgeGoods
    // refuse even a piece at forge level 0. The wide signed type keeps comparisons with unsigned
    // forge levels free of sign trouble.
    return unit.attribute ? static_cast<long long>(unit.attribute->Level) : 0;
}

// Folds a missing wallet, an empty slot and goods without an item record into one null result, so
// callers may read piece->item after a single check.
stl::shared_ptr<QMGoods> GoodsIn(const stl::shared_ptr<QMWallet>& wallet, unsigned slot) {
    if (!wallet) return stl::shared_ptr<QMGoods>();
    stl::shared_ptr<QMGoods> goods = (*wallet)[slot];
    return goods && goods->item ? goods : stl::shared_ptr<QMGoods>();
}

// Finds the first slot holding the item. Its stack is that slot's amount only; callers that need
// the total over several stacks ask NumOfItem.
stl::shared_ptr<QMGoods> FirstOf(const stl::shared_ptr<QMWallet>& wallet, unsigned itemId) {
    if (!wallet) return stl::shared_ptr<QMGoods>();
    unsigned long pos = 0;
    stl::shared_ptr<QMGoods> goods = wallet->FindNextSlot(pos, itemId);
    return goods && goods->item ? goods : stl::shared_ptr<QMGoods>();
}

// The gem in a filled hole; null for an open hole or one out of range.
const ItemAttribute* GemInHole(const QMGoods& piece, unsigned hole) {
    if (hole >= piece.gems.size()) return nullptr;
    return piece.gems[hole].get();
}

// Each entry of gems is a dug hole and a null entry is one still open, so a piece without entries
// has nothing to inlay into.
bool HasOpenHole(const QMGoods& piece) {
    for (const REF<ItemAttribute>& gem : piece.gems)
        if (!gem) return true;
    return false;
}

const VipCapability* VipRow(const AttributeContent& tables, const QMHeroUnit& hero) {
    // The stored value is unsigned while the lookup takes an int; capping it at INT_MAX keeps a
    // huge value from turning negative in the cast.
    const uint32_t level = hero.get_SingleValue(SVC_Vip);
    return tables.GetVipCapability(level > INT_MAX ? INT_MAX : static_cast<int>(level));
}

// The price of the next five backpack slots: positive in gold, negative in
// copper (stored negated). False when the bag's size is not one the price
// list covers.
bool BackpackPrice(const AttributeContent& tables, const QMWallet& bag, int& price) {
    const unsigned long n = bag.get_SlotCount();
    // The lower bound must be tested before the subtraction below, which is unsigned and would
    // wrap for a smaller bag. A bag at the maximum has nothing left to buy, and a size off the
    // five-slot step matches no price entry.
    if (n < QMWallet::c_BackpackBaseSlots || n >= QMWallet::c_BackpackMaxSlots || n % c_BackpackStep != 0)
        return false;
    // One price entry per step: a bag 10 slots above the base size uses entry 2.
    const unsigned long i = (n - QMWallet::c_BackpackBaseSlots) / c_BackpackStep;
    if (i >= tables.unlockBagSlot.size()) return false;
    price = tables.unlockBagSlot[i];
    return true;
}

// The box answers reach the unit only while it lives.
struct BackpackAnswer {
    void operator()(unsigned int buttons) const {
        // An answer without the first button buys nothing and does not store the switch-off choice
        // either.
        if (!(buttons & PlayerNotices::kAnswerFirst)) return;
        // The locked pointer keeps the unit alive until the request below has returned.
        stl::shared_ptr<QMEquipableUnit> alive = unit.lock();
        if (!alive) return;
        if (remember && (buttons & PlayerNotices::kAnswerSwitchOff)) {
            if (AppDelegate* app = sharedAppDelegate()) app->getProfile().AddAttribEx(c_BackpackAffirmKey) = "1";
        }
        // Goes through the full test again, because the purse or the bag may have changed while
        // the box was open.
        alive->SendBackPackAdd(count);
    }

    stl::weak_ptr<QMEquipableUnit> unit;
    int count;
    bool remember;
};

// Caps a 64-bit amount to what %d can print. A price of INT_MIN negates to 2147483648 and is shown
// as 2147483647.
int AsFormatInt(long long value) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

}  // namespace qmequipableunitforge_detail

// ---- forging an ordinary piece ----

bool QMEquipableUnit::Wallet_TestForgeGoods(unsigned slot, unsigned useGold) const {
    using namespace qmequipableunitforge_detail;
    // The checks run from the piece to the prices, and the first one that fails decides which
    // message the player sees. A missing hero or unloaded tables refuse without a message.
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    if (!hero || !tables) return false;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], slot);
    if (!piece) {
        Toast("没有装备不能进行强化");
        return false;
    }
    // Comes after the empty-slot check, so an empty magic slot still gets the toast above while a
    // filled one is refused silently.
    if (slot > c_LastOrdinarySlot) return false;
    const ItemAttribute& item = *piece->item;
    // The row is chosen by the item's own Slot, the current forge level and the item level. No row
    // means there is no further forge step for this piece.
    const ItemForgeAttribute* row = tables->GetItemForgeData(item.Slot, piece->forgeLevel, item.Level);
    if (!row) {
        Toast("强化等级已达到最大");
        return false;
    }
    // The piece must be strictly below the unit's level: for a unit of level 30 a piece at 29
    // passes and one at 30 is refused.
    if (static_cast<long long>(piece->forgeLevel) >= UnitLevel(*this)) {
        Toast("强化等级不能超过角色等级");
        return false;
    }
    // The advance row of the next item level sets the ceiling. needForgeLevel is an upper limit
    // here and a lower limit in Wallet_TestEquipAdvancedGoods, so the two meet: with a need of 20,
    // a piece at 19 can be forged and one at 20 has to be advanced first.
    const ItemAdvanced* adv = tables->GetItemAdvancedData(slot, item.Level + 1u);
    if (!adv) return false;
    if (piece->forgeLevel >= adv->needForgeLevel) {
        Toast("进阶以后才能继续强化");
        return false;
    }
    // The gold price comes on top of the copper price, which is tested either way. Its row is
    // found by the forge level of the row above.
    if (useGold == 1) {
        const ItemForgeGoldAttribute* gold = tables->GetItemForgeGoldRow(row->forgeLevel);
        if (!gold) {
            cocos2d::CCLog("QMEquipableUnit: no gold forge price");
            return false;
        }
        if (gold->goldCost != 0 && !CanSpend(*hero, MoneyClassify_Gold, gold->goldCost)) {
            ChargeGold("元宝不足");
            return false;
        }
    }
    if (!CanSpend(*hero, MoneyClassify_Copper, row->copperCost)) {
        ChargeCoin("铜币不足");
        return false;
    }
    if (!hero->homeSubject) {
        Toast("你的强化石不足");
        return false;
    }
    return true;
}

bool QMEquipableUnit::Wallet_ForgeGoods(unsigned slot, WalletSynchClassify, unsigned useGold) {
    using namespace qmequipableunitforge_detail;
    if (!get_Master() || !Wallet_TestForgeGoods(slot, useGold)) return false;
    // Forging has no packet of its own. It travels as a use-goods packet whose operation selects
    // forging and whose parameter carries the gold choice.
    NetPacket_WalletUseGoods packet(c_PacketUseGoods);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    packet.walletNumber = static_cast<unsigned char>(Wallet_0);
    packet.operation = c_OperationForge;
    packet.slot = slot;
    packet.parameter = static_cast<unsigned char>(useGold & 0xFF);
    packet.parameter2 = 0;
    Send(packet);
    return true;
}

// ---- magic equipment: stars and ranks ----

bool QMEquipableUnit::Wallet_TestForgeMagicEquip(unsigned slot, bool rankUp, bool useGold, bool checkGold) const {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    if (!hero || !tables) return false;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], slot);
    if (!piece || slot < c_FirstMagicSlot) return false;
    const ItemAttribute& item = *piece->item;
    // Widened to 64 bits so that the additions for the rank-up index cannot wrap; the index is
    // then compared with UINT_MAX before it is cast back.
    const unsigned long long f = piece->forgeLevel;
    const unsigned star = static_cast<unsigned>(f % c_StarsPerRank);

    if (rankUp) {
        // A rank-up below star 3 would skip to the next rank's star 0.
        const unsigned long long index = star <= 2 ? f + 5 - star : f + 2;
        // From star 3 on the row lies two levels further: forge level 15 reads row 17. Below star
        // 3 it is the star 5 row of the same rank: level 13 is star 1 and reads 13 + 5 - 1 = 17.
        // The lookup stands before the star test, so at the top rank the maximum message wins over
        // the one asking for 3 stars.
        const MagicEquipForgeAttribute* step =
            index <= UINT_MAX ? tables->GetMagicEquipForgeData(item.Slot, static_cast<unsigned>(index)) : nullptr;
        if (!step) {
            Toast("阶等已达到最大");
            return false;
        }
        if (star <= 2) {
            Toast("需要至少3星才能升阶至下个等级");
            return false;
        }
        const ItemAttribute* next = NextItem(item);
        if (!next) {
            Toast("无下个阶等的鬼器数据");
            return false;
        }
        // Ranking up replaces the item by its successor, so the successor's required level counts.
        // A requirement equal to the unit's level passes.
        if (static_cast<long long>(next->RequireLevel) > UnitLevel(*this)) {
            Toast("装备需求等级将超过角色等级");
            return false;
        }
        if (useGold) {
            // No VIP rows at all grant nothing.
            const VipCapability* vip = VipRow(*tables, *hero);
            if (!vip || !vip->magicEquipGoldRank) {
                Toast("你的VIP等级不足");
                return false;
            }
            // Only the price is skipped; the star, level and VIP refusals above have already been
            // applied.
            if (!checkGold) return true;
            // The step row holds a price per route: value1 is gold for a rank-up, value2 gold for
            // a star-up, value3 the magic equipment currency for a rank-up without gold. A price
            // of 0 skips the purse test.
            if (step->value1 != 0 && !CanSpend(*hero, MoneyClassify_Gold, step->value1)) {
                ChargeGold("元宝不足");
                return false;
            }
            return true;
        }
        if (step->value3 != 0 && !CanSpend(*hero, MoneyClassify_MagicEquip, step->value3)) {
            Toast("你的鬼灵晶不足");
            return false;
        }
        return true;
    }

    // Star 5 ends a rank. Level 17 is star 5 and is refused here, so only the rank-up branch leads
    // on to the next rank.
    if (star >= c_LastStar) {
        Toast("星等已达到最大");
        return false;
    }
    // A star-up reads the row of the current forge level itself, without the offset used for
    // rank-ups.
    const MagicEquipForgeAttribute* step =
        f <= UINT_MAX ? tables->GetMagicEquipForgeData(item.Slot, static_cast<unsigned>(f)) : nullptr;
    if (!step) {
        Toast("星等已达到最大");
        return false;
    }
    if (useGold) {
        const VipCapability* vip = VipRow(*tables, *hero);
        if (!vip || !vip->magicEquipGoldStar) {
            Toast("你的VIP等级不足");
            return false;
        }
        if (!checkGold) return true;
        if (step->value2 != 0 && !CanSpend(*hero, MoneyClassify_Gold, step->value2)) {
            ChargeGold("元宝不足");
            return false;
        }
        return true;
    }
    // Without gold a second piece of the same item is consumed.
    const stl::shared_ptr<QMWallet>& bag = wallets[Wallet_5];
    if (!bag) return false;
    unsigned long pos = 0;
    // pos carries the search position from call to call, so each round looks at the next matching
    // piece; the loop ends when none is left.
    while (stl::shared_ptr<QMGoods> other = bag->FindNextSlot(pos, item.ID)) {
        // A spare forged higher than the worn piece does not count as material. For a worn piece
        // at level 8 a spare at 8 will do, one at 9 will not.
        if (other->forgeLevel <= f) return true;
    }
    Toast("没有找到升星辅鬼器");
    return false;
}

bool QMEquipableUnit::Wallet_ForgeMagicEquip(unsigned slot, bool rankUp, bool useGold, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!get_Master() || !Wallet_TestForgeMagicEquip(slot, rankUp, useGold, true)) return false;
    // flag1 selects a rank-up over a star-up and flag2 selects paying in gold. The test above ran
    // with checkGold set, so the price has been checked as well.
    NetPacket_ForgeMagicEquip packet(c_PacketForgeMagicEquip);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    packet.flag1 = rankUp ? 1 : 0;
    packet.flag2 = useGold ? 1 : 0;
    packet.slot = slot;
    Send(packet);
    return true;
}

// ---- gems in the gem bag ----

bool QMEquipableUnit::Wallet_TestComposeGems(unsigned gemId, unsigned count) {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    if (!hero || !tables) return false;
    const stl::shared_ptr<QMWallet>& gems = wallets[Wallet_4];
    const stl::shared_ptr<QMGoods> goods = FirstOf(gems, gemId);
    if (!goods) return false;
    // Worked out in 64 bits: a count of 3000000000 needs 6000000000 gems, which would wrap in an
    // unsigned int.
    const long long needed = 2LL * count;
    // The first stack alone often answers the question; the whole bag is counted only when that
    // stack is too small. Two stacks of 3 gems are enough for a count of 3.
    if (goods->stack < needed && static_cast<long long>(gems->NumOfItem(gemId)) < needed) {
        Toast("宝石数量不足");
        return false;
    }
    // The room test below is for the resulting item, not for the gem used up, and it looks at the
    // bag as it is now, with the source gems still in it.
    const ItemAttribute* next = NextItem(*goods->item);
    if (!next) {
        Toast("宝石已达到最大等级");
        return false;
    }
    // Two gems per compose were found above, so count fits an int here.
    if (count > INT_MAX || gems->TestMergeItem(next, static_cast<int>(count)) != 0) {
        Toast("宝石背包空间不足");
        return false;
    }
    // Prices are per compose and depend on the level of the source gem. Copper and gold must both
    // suffice: at 100 copper each, 3 composes need 300.
    const BaoShiComposeUse* row = tables->GetGemComposeRow(goods->item->Level);
    if (!row) {
        cocos2d::CCLog("QMEquipableUnit: no gem compose price");
        return false;
    }
    if (!CanSpend(*hero, MoneyClassify_Copper, static_cast<long long>(count) * row->copperCost)) {
        ChargeCoin("铜币不足");
        return false;
    }
    if (!CanSpend(*hero, MoneyClassify_Gold, static_cast<long long>(count) * row->goldCost)) {
        ChargeGold("元宝不足");
        return false;
    }
    return true;
}

bool QMEquipableUnit::Wallet_ComposeGems(unsigned gemId, unsigned count, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!get_Master() || !Wallet_TestComposeGems(gemId, count)) return false;
    // Carries the item ID and the number of composes, not the number of gems. No unit index is
    // sent.
    NetPacket_IntInt packet(c_PacketComposeGems);
    packet.n1 = static_cast<int>(gemId);
    packet.n2 = static_cast<int>(count);
    Send(packet);
    return true;
}

int QMEquipableUnit::getComposeMaxNum(unsigned gemId) const {
    using namespace qmequipableunitforge_detail;
    // Starts from the number of gem pairs and lowers it in turn by bag room, copper and gold.
    // Whatever would make composing impossible, such as a missing price row or successor, gives 0
    // without a message.
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    if (!hero || !tables) return 0;
    const ItemAttribute* item = ItemTable().FindAttribute(gemId);
    if (!item) return 0;
    const BaoShiComposeUse* row = tables->GetGemComposeRow(item->Level);
    if (!row) return 0;
    const stl::shared_ptr<QMWallet>& gems = wallets[Wallet_4];
    if (!gems) return 0;
    const unsigned have = gems->NumOfItem(gemId);
    if (have < 2) return 0;
    const stl::shared_ptr<QMGoods> goods = FirstOf(gems, gemId);
    if (!goods) return 0;
    const ItemAttribute* next = NextItem(*goods->item);
    if (!next) return 0;

    // The largest count the bag can take. Room only shrinks as the count
    // grows, so a halving search finds what counting down one by one would,
    // without one fit test per gem of a huge stack.
    long long low = 0;
    // Two gems go into each compose, so 7 gems allow at most 3. Half of an unsigned value also
    // fits the int casts below.
    long long high = have / 2;
    while (low < high) {
        // Rounds up on purpose. With low 2 and high 3 it tries 3; rounding down would try 2 again,
        // and low = mid would then repeat forever.
        const long long mid = low + (high - low + 1) / 2;
        if (gems->TestMergeItem(next, static_cast<int>(mid)) == 0)
            low = mid;
        else
            high = mid - 1;
    }
    long long n = low;
    if (n == 0) return 0;

    // The division runs only when the full count is too dear, and the zero test keeps it from
    // dividing by 0. With n at 10, a price of 300 and 2000 copper, 3000 is too much and n becomes
    // 6.
    if (row->copperCost != 0 && !CanSpend(*hero, MoneyClassify_Copper, n * row->copperCost)) {
        const unsigned copper = static_cast<unsigned>(hero->GetCurrency(MoneyClassify_Copper));
        n = std::min<long long>(n, copper / static_cast<unsigned>(row->copperCost));
    }
    // Works on the count already lowered by copper, so the smaller of the two limits stands.
    if (row->goldCost != 0 && !CanSpend(*hero, MoneyClassify_Gold, n * row->goldCost)) {
        const unsigned gold = static_cast<unsigned>(hero->GetCurrency(MoneyClassify_Gold));
        n = std::min<long long>(n, gold / static_cast<unsigned>(row->goldCost));
    }
    return static_cast<int>(n);
}

// ---- gems in a piece ----

bool QMEquipableUnit::Wallet_TestInlayGem(unsigned equipSlot, unsigned gemSlot) const {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMGoods> gem = GoodsIn(wallets[Wallet_4], gemSlot);
    if (!gem) return false;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], equipSlot);
    if (!piece || equipSlot > c_LastOrdinarySlot) return false;
    bool openSeen = false;
    // An open hole does not end the loop, because a later hole may hold a gem of the same kind,
    // and that must refuse the inlay.
    for (const REF<ItemAttribute>& inlaid : piece->gems) {
        if (!inlaid) {
            openSeen = true;
            continue;
        }
        // Compares the Gem value and not the item ID, so two different items sharing a Gem value
        // cannot sit in one piece.
        if (inlaid->Gem == gem->item->Gem) {
            Toast("装备上已镶嵌了同类别的宝石");
            return false;
        }
    }
    if (openSeen) return true;
    Toast("装备上已没有可镶嵌的位置");
    return false;
}

bool QMEquipableUnit::Wallet_InlayGem(unsigned equipSlot, unsigned gemSlot, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!Wallet_TestInlayGem(equipSlot, gemSlot)) return false;
    // Mode 1 inlays, and secondSlot is then the gem's slot in the gem bag. The hole is not named
    // in the packet.
    NetPacket_InalyGem packet(c_PacketInlayGem);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    packet.mode = 1;
    packet.equipSlot = equipSlot;
    packet.secondSlot = gemSlot;
    Send(packet);
    OperateLog(c_OperateLogEquip, 1, 0);
    return true;
}

bool QMEquipableUnit::Wallet_TestDismountGem(unsigned equipSlot, unsigned hole) const {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], equipSlot);
    const ItemAttribute* gem = piece ? GemInHole(*piece, hole) : nullptr;
    if (!gem) return false;
    const stl::shared_ptr<QMWallet>& gems = wallets[Wallet_4];
    // A result of 0 means the gem fits. A unit without a gem bag is refused with the same message
    // as a full one.
    if (gems && gems->TestMergeItem(gem, 1) == 0) return true;
    Toast("宝石背包空间不足");
    return false;
}

bool QMEquipableUnit::Wallet_DismountGem(unsigned equipSlot, unsigned hole, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!Wallet_TestDismountGem(equipSlot, hole)) return false;
    // Same packet as the inlay, but with mode 0, where secondSlot means the hole in the piece and
    // not a bag slot.
    NetPacket_InalyGem packet(c_PacketInlayGem);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    packet.mode = 0;
    packet.equipSlot = equipSlot;
    packet.secondSlot = hole;
    Send(packet);
    OperateLog(c_OperateLogEquip, 4, 0);
    return true;
}

bool QMEquipableUnit::Wallet_TestDigHole(unsigned equipSlot, bool payGold) const {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    if (!hero) return false;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], equipSlot);
    if (!piece) return false;
    const unsigned holes = piece->get_GemHoleCount();
    if (holes >= piece->item->InlaySlotCount) {
        Toast("没有可以打孔的位置了");
        return false;
    }
    // The first hole is free because the price follows the holes already dug: a piece with 2 holes
    // pays 20 for the third. With payGold clear only the free position is tested.
    if (payGold && !CanSpend(*hero, MoneyClassify_Gold, c_DigHoleGoldPerHole * holes)) {
        ChargeGold("元宝不足");
        return false;
    }
    return true;
}

bool QMEquipableUnit::Wallet_DigHole(unsigned equipSlot, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!Wallet_TestDigHole(equipSlot, true)) return false;
    // The order is unit index, then equipment slot. Wallet_InlayComposeGem uses the same packet
    // type with other meanings.
    NetPacket_IntInt packet(c_PacketDigHole);
    packet.n1 = static_cast<int>(unitIndex);
    packet.n2 = static_cast<int>(equipSlot);
    Send(packet);
    OperateLog(c_OperateLogEquip, 2, 0);
    return true;
}

bool QMEquipableUnit::Wallet_TestInlayComposeGem(unsigned equipSlot, unsigned hole) const {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    if (!hero || !tables) return false;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], equipSlot);
    const ItemAttribute* gem = piece ? GemInHole(*piece, hole) : nullptr;
    if (!gem) return false;
    const stl::shared_ptr<QMWallet>& gems = wallets[Wallet_4];
    const stl::shared_ptr<QMGoods> bag = FirstOf(gems, gem->ID);
    // One matching gem in the bag is enough, since the inlaid gem is the other half of the pair.
    // The total is counted only when the first stack found is empty.
    if (!bag || (bag->stack == 0 && gems->NumOfItem(gem->ID) == 0)) {
        Toast("宝石数量不足");
        return false;
    }
    if (!NextItem(*gem)) {
        Toast("宝石已达到最大等级");
        return false;
    }
    // The price of a single compose at the inlaid gem's level, from the same rows
    // Wallet_TestComposeGems uses.
    const BaoShiComposeUse* row = tables->GetGemComposeRow(gem->Level);
    if (!row) {
        cocos2d::CCLog("QMEquipableUnit: no gem compose price");
        return false;
    }
    if (!CanSpend(*hero, MoneyClassify_Copper, row->copperCost)) {
        ChargeCoin("铜币不足");
        return false;
    }
    if (!CanSpend(*hero, MoneyClassify_Gold, row->goldCost)) {
        ChargeGold("元宝不足");
        return false;
    }
    return true;
}

bool QMEquipableUnit::Wallet_InlayComposeGem(unsigned equipSlot, unsigned hole, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!get_Master() || !Wallet_TestInlayComposeGem(equipSlot, hole)) return false;
    NetPacket_IntInt packet(c_PacketInlayComposeGem);
    // The hole comes first and the equipment slot second; swapping them would name another piece
    // and hole.
    packet.n1 = static_cast<int>(hole);
    packet.n2 = static_cast<int>(equipSlot);
    Send(packet);
    return true;
}

// ---- advancing ----

bool QMEquipableUnit::Wallet_TestEquipAdvancedGoods(unsigned slot) {
    using namespace qmequipableunitforge_detail;
    // Cleared before any return, so a -100 left by an earlier test cannot be taken for the reason
    // of this one. Writing this field is why the test is not const.
    advanceRefusal = 0;
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    if (!hero || !tables) return false;
    const stl::shared_ptr<QMGoods> piece = GoodsIn(wallets[Wallet_0], slot);
    if (!piece || slot > c_LastOrdinarySlot) return false;
    // The row is chosen by wallet slot and the item level the piece would reach.
    const ItemAdvanced* adv = tables->GetItemAdvancedData(slot, piece->item->Level + 1u);
    if (!adv) {
        Toast("该装备进阶等级已经最大");
        return false;
    }
    if (piece->forgeLevel < adv->needForgeLevel) {
        Toast("继续强化才能进阶该装备");
        return false;
    }
    if (adv->needMaterial != 0) {
        const stl::shared_ptr<QMWallet>& backpack = wallets[Wallet_1];
        // The material is counted by GUID in the backpack alone; without a backpack the count is
        // 0.
        const unsigned held = backpack ? backpack->NumOfItem(adv->materialGuid) : 0;
        if (held < adv->materialCount) {
            // The advance screen offers the material instead of a toast.
            advanceRefusal = -100;
            return false;
        }
    }
    // The advance has two prices, and both must be affordable: value7 in copper and value8 in
    // gold.
    if (!CanSpend(*hero, MoneyClassify_Copper, adv->value7)) {
        Toast("进阶的金钱不够");
        return false;
    }
    // The second price is gold: the advance screen shows it so and the server takes it so.
    if (!CanSpend(*hero, MoneyClassify_Gold, adv->value8)) {
        Toast("进阶的金钱不够");
        return false;
    }
    return true;
}

bool QMEquipableUnit::Wallet_EquipAdvanced(unsigned slot, WalletClassify, WalletSynchClassify) {
    using namespace qmequipableunitforge_detail;
    if (!get_Master() || !Wallet_TestEquipAdvancedGoods(slot)) return false;
    NetPacket_Advanced packet(c_PacketAdvanced);
    packet.unitIndex = static_cast<unsigned char>(unitIndex);
    packet.walletNumber = 0;
    packet.slot = slot;
    Send(packet);
    OperateLog(c_OperateLogEquip, 0, 0);
    return true;
}

// ---- backpack slots ----

bool QMEquipableUnit::Wallet_TestBackpackAdd(bool payGold) const {
    using namespace qmequipableunitforge_detail;
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    const stl::shared_ptr<QMWallet>& bag = wallets[Wallet_1];
    if (!hero || !tables || !bag) return false;
    // Asks the bag first whether five more slots are allowed at all, before any price is looked
    // up.
    if (!bag->TestAddBackpack(c_BackpackStep)) {
        Toast("非法开启背包数");
        return false;
    }
    int price = 0;
    if (!BackpackPrice(*tables, *bag, price)) {
        Toast("解锁背包花费数据错误");
        return false;
    }
    // The sign of the price selects the currency. With payGold clear a positive price skips both
    // branches and passes at the end, while a copper price is still tested.
    if (price > 0 && payGold) {
        if (CanSpend(*hero, MoneyClassify_Gold, price)) return true;
        ChargeGold("元宝不足");
        return false;
    }
    if (price < 0) {
        if (CanSpend(*hero, MoneyClassify_Copper, -static_cast<long long>(price))) return true;
        ChargeCoin("铜币不足");
        return false;
    }
    return true;
}

void QMEquipableUnit::SendBackPackAdd(int count) {
    using namespace qmequipableunitforge_detail;
    // Both the direct purchase and the answered box end here, so this is the last test before the
    // packet goes out.
    if (count != static_cast<int>(c_BackpackStep) || !Wallet_TestBackpackAdd(true)) return;
    NetPacket_Int packet(c_PacketBackpackAdd);
    packet.n1 = static_cast<int>(c_BackpackStep);
    Send(packet);
}

void QMEquipableUnit::PressBackPackAdd(int count) {
    using namespace qmequipableunitforge_detail;
    const AttributeContent* tables = Tables();
    const stl::shared_ptr<QMWallet>& bag = wallets[Wallet_1];
    int price = 0;
    if (!tables || !bag || !BackpackPrice(*tables, *bag, price)) return;
    // A free step needs no question and no look at the stored choice.
    if (price == 0) {
        SendBackPackAdd(count);
        return;
    }
    AppDelegate* app = sharedAppDelegate();
    // Only gold prices can skip the question; a copper purchase asks each time.
    if (price > 0 && app && std::atoi(app->getProfile().FindAttribValueEx(c_BackpackAffirmKey).c_str()) != 0) {
        SendBackPackAdd(count);
        return;
    }
    // The boxes hold this unit weakly, reached through its hero; without a
    // hero nothing could be bought anyway.
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    // The answer comes later, so the box needs a weak pointer, which can only be made from a
    // shared one. The hero supplies it by unit index, and if that is not this very object no box
    // is shown.
    const stl::shared_ptr<QMEquipableUnit> self = hero ? hero->get_EquipableUnit(unitIndex) : stl::shared_ptr<QMEquipableUnit>();
    if (self.get() != this) return;
    BackpackAnswer answer;
    answer.unit = self;
    answer.count = count;
    kdx_singlebyte::XString text;
    // A copper price gets a plain box with two buttons and no choice to switch the question off.
    if (price < 0) {
        answer.remember = false;
        // The first %d is the price and the second the number of slots; a translation has to keep
        // both in this order.
        text.Format(__language_translate_format_utf8("要花费%d铜币解锁%d个包裹吗?"),
                    AsFormatInt(-static_cast<long long>(price)), count);
        PlayerQuestion question;
        question.text = text.c_str();
        question.buttons = PlayerNotices::kAnswerFirst | PlayerNotices::kAnswerSecond;
        PlayerNotices::Get().Ask(question, PlayerAnswer(answer));
        return;
    }
    // Lets the answer store the player's choice not to be asked again. The price is above 0 from
    // here on, since zero and negative prices have returned, so the unsigned cast below keeps its
    // value.
    answer.remember = true;
    text.Format(__language_translate_format_utf8("要花费%d元宝解锁%d个包裹吗?"), price, count);
    PlayerQuestion question;
    question.text = text.c_str();
    question.withValue = true;
    question.valueIcon = PlayerNotices::kValueIconGold;
    question.value = static_cast<unsigned>(price);
    question.firstCaption = __language_translate_utf8("确 定");
    PlayerNotices::Get().Ask(question, PlayerAnswer(answer));
}

// ---- red dots ----

bool QMEquipableUnit::IsShowNotify() const {
    // Stops at the first hint that applies, so the later checks run only when the earlier ones
    // find nothing.
    return IsShowAdvanceNotify() || IsShowForgeNotify() || IsShowInlayGemNotify();
}

bool QMEquipableUnit::IsShowAdvanceNotify() const {
    using namespace qmequipableunitforge_detail;
    // Follows the conditions of Wallet_TestEquipAdvancedGoods for each ordinary slot, but shows no
    // messages and leaves advanceRefusal alone. One piece that could be advanced now is enough.
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    const stl::shared_ptr<QMWallet>& worn = wallets[Wallet_0];
    if (!hero || !tables || !worn) return false;
    const stl::shared_ptr<QMWallet>& backpack = wallets[Wallet_1];
    // Bounded by the wallet's size as well as by the last ordinary slot, as a wallet may have
    // fewer slots.
    for (unsigned i = 0; i < worn->get_SlotCount() && i <= c_LastOrdinarySlot; ++i) {
        const stl::shared_ptr<QMGoods> piece = GoodsIn(worn, i);
        if (!piece) continue;
        const ItemAdvanced* adv = tables->GetItemAdvancedData(i, piece->item->Level + 1u);
        if (!adv || piece->forgeLevel < adv->needForgeLevel) continue;
        if (adv->needMaterial != 0 &&
            (backpack ? backpack->NumOfItem(adv->materialGuid) : 0u) < adv->materialCount)
            continue;
        // The notice prices the second amount in gold, unlike the advance.
        if (CanSpend(*hero, MoneyClassify_Copper, adv->value7) && CanSpend(*hero, MoneyClassify_Gold, adv->value8))
            return true;
    }
    return false;
}

bool QMEquipableUnit::IsShowForgeNotify() const {
    using namespace qmequipableunitforge_detail;
    // Follows the copper route of Wallet_TestForgeGoods without its messages; the gold price plays
    // no part.
    const stl::shared_ptr<QMHeroUnit> hero = get_Master();
    const AttributeContent* tables = Tables();
    const stl::shared_ptr<QMWallet>& worn = wallets[Wallet_0];
    if (!hero || !tables || !worn) return false;
    for (unsigned i = 0; i < worn->get_SlotCount(); ++i) {
        const stl::shared_ptr<QMGoods> piece = GoodsIn(worn, i);
        if (!piece) continue;
        // Slots are walked in rising order, so once a piece beyond the ordinary slots turns up no
        // candidate can follow.
        if (i > c_LastOrdinarySlot) return false;
        const ItemAttribute& item = *piece->item;
        const ItemForgeAttribute* row = tables->GetItemForgeData(item.Slot, piece->forgeLevel, item.Level);
        if (!row) continue;
        // For a unit of level 40 a piece at forge level 30 still counts, since 30 + 10 is not
        // above 40; one at 31 does not.
        if (static_cast<long long>(piece->forgeLevel) + c_ForgeNotifyLead > UnitLevel(*this)) continue;
        const ItemAdvanced* adv = tables->GetItemAdvancedData(i, item.Level + 1u);
        if (!adv || piece->forgeLevel >= adv->needForgeLevel) continue;
        if (!CanSpend(*hero, MoneyClassify_Copper, row->copperCost)) continue;
        if (hero->homeSubject) return true;
    }
    return false;
}

bool QMEquipableUnit::IsShowInlayGemNotify() const {
    const stl::shared_ptr<QMWallet>& gems = wallets[Wallet_4];
    const stl::shared_ptr<QMWallet>& worn = wallets[Wallet_0];
    if (!gems || !worn || gems->get_SlotCount() == 0 || worn->get_SlotCount() == 0) return false;
    bool anyGem = false;
    // One filled slot is enough. Gem kinds are not compared with those already inlaid; that is
    // left to Wallet_TestInlayGem.
    for (const stl::shared_ptr<QMGoods>& goods : gems->slots) {
        if (goods) {
            anyGem = true;
            break;
        }
    }
    if (!anyGem) return false;
    for (unsigned i = 0; i < worn->get_SlotCount() && i <= qmequipableunitforge_detail::c_LastOrdinarySlot; ++i) {
        // Read straight from the wallet and not through GoodsIn, because only the list of holes is
        // needed here and not the item record.
        const stl::shared_ptr<QMGoods> piece = (*worn)[i];
        if (piece && qmequipableunitforge_detail::HasOpenHole(*piece)) return true;
    }
    return false;
}

}  // namespace Tessarine

// The hero's small operations the screens call directly: level and
// total-login gifts, the top-list gift check, the newbie shop and its charge
// return, the checks of NPC and treasure shops, renaming, redeem codes,
// achievement gifts and the preloading of the skills' resources.

#include <climits>
#include <cstdint>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCacheFileUtils.h"
#include "cocos2d/CCFileUtils.h"
#include "cocos2d/CCTextureCache.h"
#include "map/ActionShape.h"
#include "net/NetPacket.h"
#include "net/packets/StorePackets.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "subject/QMSkillSubject.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmherounitgifts_detail {

// Several requests share one packet layout with a single number, so the id alone tells a gift
// request from a purchase. Each id must stay with its request.
const unsigned short c_PacketAwardLevelGift = 237;
const unsigned short c_PacketAwardTotalLoginGift = 238;
const unsigned short c_PacketNewbieReturnCharge = 330;
const unsigned short c_PacketNewbieBuyGoods = 331;
const unsigned short c_PacketNewbieQueryReward = 333;
const unsigned short c_PacketAchievementAwardGift = 342;
const unsigned short c_PacketRedeemCode = 213;
const unsigned short c_PacketChangeName = 390;

const unsigned c_OperateLogTotalLoginGift = 17;
// Taken-gift flags: 32 bits for level gifts, 64 for total-login gifts.
const unsigned c_LevelGiftBits = 32;
// These widths also bound the index in the bit tests below; a larger index reads as not taken.
const unsigned c_TotalLoginGiftBits = 64;
// Swap items of a wallet above this are looked for in the backpack.
const unsigned c_LastSwapWallet = Wallet_5;

const int c_ToastShop = 2;
const int c_ToastGift = 3;

// Translates the text itself, so callers pass the plain literal. Text that was already translated
// and formatted goes to PlayerNotices directly.
void Toast(const char* text, int kind) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), kind, false);
}

// Without the application object the packet is dropped and the caller is not told, so a method
// that returns true after this has only made the attempt.
void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void SendInt(unsigned short id, int value) {
    NetPacket_Int packet(id);
    packet.n1 = value;
    Send(packet);
}

// The translated text is passed as an argument to "%s" and not as the format, so a percent sign in
// it is not taken for a placeholder.
void NotifyChargeGold() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeGold("%s", __language_translate_utf8("元宝不足"));
}

void NotifyChargeCoin() {
    if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
}

bool IsNullGuid(const _GUID& guid) {
    const _GUID none = {};
    return guid == none;
}

_AttributeList<ItemAttribute>& Items() {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
}

ItemAttribute* ItemByGuid(const _GUID& guid) {
    return Items().FindAttributeByGuid(guid);
}

// The CSV and global lists are read on the loader thread; until it is done
// they count as empty.
const std::vector<LevelGiftAtt>* LevelGifts() {
    // Callers take null to mean that there are no gifts, so a screen opened during loading simply
    // offers none.
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt.levelGifts : nullptr;
}

const std::vector<TotalLoginGiftAtt>* TotalLoginGifts() {
    return theAtt.isGlobalDatabaseLoaded() ? &theAtt.totalLoginGifts : nullptr;
}

// The range test must come before the shift, because shifting a 32-bit value by 32 or more is
// undefined.
bool BitSet(uint32_t flags, unsigned i) {
    return i < c_LevelGiftBits && (flags & (1u << i)) != 0;
}

// The 64-bit constant is needed here: an ordinary 1 could not be shifted to the upper 32 flags.
bool BitSet64(unsigned long long flags, unsigned i) {
    return i < c_TotalLoginGiftBits && (flags & (1ULL << i)) != 0;
}

// Whether the hero can pay price of currency kind; a price beyond what a
// currency can hold is never affordable (the negation stays in range).
bool CanPay(const QMHeroUnit& hero, MoneyClassify kind, long long price) {
    // A price of 0 or less is free. Otherwise the currency test is given the change and not the
    // price, so 300 is tested as -300.
    if (price <= 0) return true;
    if (price > INT_MAX) return false;
    return hero.TestChgCurrency(kind, -static_cast<int>(price));
}

// A count from a table in the wallet's signed range; a count that large
// never fits anyway.
int CountOf(unsigned long long count) {
    // Without this limit a huge count could turn negative in the conversion and look as if it
    // fitted.
    return count > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

}  // namespace qmherounitgifts_detail

// ---- level gifts ----

bool QMHeroUnit::TestAwardLevelGift(unsigned i) const {
    using namespace qmherounitgifts_detail;
    // Tests one gift and explains most refusals with a toast; an index outside the list is refused
    // silently. The row's level is not compared here but in IsAwardLevel.
    const std::vector<LevelGiftAtt>* rows = LevelGifts();
    if (!rows || i >= rows->size()) return false;
    if (BitSet(get_SingleValue(SVC_LevelAward), i)) {
        Toast("你已经领过这个等级的奖励了", c_ToastGift);
        return false;
    }
    ItemAttribute* record = ItemByGuid((*rows)[i].itemGuid);
    if (!record) {
        Toast("未找到礼包数据", c_ToastGift);
        return false;
    }
    // The gift is tested as goods to be used, on a temporary object made from the record; the
    // wallet has the last word.
    return Wallet_TestUseGoods(QMGoods::make(record));
}

bool QMHeroUnit::AwardLevelGift(unsigned i) {
    using namespace qmherounitgifts_detail;
    // True means that the request was passed on, not that the gift has arrived. The taken flag is
    // not set here, so the same test can pass again until SVC_LevelAward changes.
    if (!TestAwardLevelGift(i)) return false;
    SendInt(c_PacketAwardLevelGift, static_cast<int>(i));
    return true;
}

bool QMHeroUnit::IsAwardLevel() const {
    using namespace qmherounitgifts_detail;
    // Answers whether any gift of a level already reached is still untaken, without messages and
    // without looking at the item or the wallet.
    const std::vector<LevelGiftAtt>* rows = LevelGifts();
    if (!rows) return false;
    const uint32_t taken = get_SingleValue(SVC_LevelAward);
    const int level = get_Level();
    for (size_t i = 0; i < rows->size(); ++i) {
        if ((*rows)[i].level <= level && !BitSet(taken, static_cast<unsigned>(i))) return true;
    }
    return false;
}

// ---- total-login gifts ----

bool QMHeroUnit::TestAwardTotalLoginGift(unsigned i) const {
    using namespace qmherounitgifts_detail;
    const std::vector<TotalLoginGiftAtt>* rows = TotalLoginGifts();
    // Limited to 64 gifts as well as to the list, because a later index has no flag that could say
    // whether it was taken.
    if (!rows || i >= c_TotalLoginGiftBits || i >= rows->size()) return false;
    const TotalLoginGiftAtt& row = (*rows)[i];
    // Too few login days refuse without a toast. Both sides are widened so that no signed value is
    // compared with an unsigned one.
    if (static_cast<long long>(get_SingleValue(SVC_LoginDays)) < static_cast<long long>(row.days)) return false;
    // A broken row is reported before the item is looked up, so the player sees a data error and
    // not a missing item.
    if (row.count == 0 || IsNullGuid(row.itemGuid)) {
        Toast("错误的奖品数据", c_ToastGift);
        return false;
    }
    if (BitSet64(get_SingleValueUint64(SVC64_TotalLoginAward), i)) {
        Toast("你已经领过这个奖励了", c_ToastGift);
        return false;
    }
    ItemAttribute* record = ItemByGuid(row.itemGuid);
    if (!record) {
        Toast("未找到物品据", c_ToastGift);
        return false;
    }
    // The wallet test returns 0 when the whole count fits; any other result is reported as a lack
    // of space.
    if (Wallet_TestMergeOutStackItem(record, row.count) != 0) {
        Toast("你的背包空间不足", c_ToastGift);
        return false;
    }
    return true;
}

bool QMHeroUnit::AwardTotalLoginGift(unsigned i) {
    using namespace qmherounitgifts_detail;
    if (!TestAwardTotalLoginGift(i)) return false;
    SendInt(c_PacketAwardTotalLoginGift, static_cast<int>(i));
    // Logged only after the test has passed and the request was handed over, so refused attempts
    // leave no entry.
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(c_OperateLogTotalLoginGift, i, 0);
    return true;
}

bool QMHeroUnit::TestGetAwardGoods() const {
    using namespace qmherounitgifts_detail;
    const std::vector<TotalLoginGiftAtt>* rows = TotalLoginGifts();
    if (!rows) return false;
    const long long days = get_SingleValue(SVC_LoginDays);
    const unsigned long long taken = get_SingleValueUint64(SVC64_TotalLoginAward);
    // Stops at the 64 available flags, as the test of a single gift does. With 7 login days,
    // untaken rows for 3 and 7 days count and one for 15 does not. Backpack space is ignored, so
    // claiming can still be refused afterwards.
    for (unsigned i = 0; i < rows->size() && i < c_TotalLoginGiftBits; ++i) {
        if (static_cast<long long>((*rows)[i].days) <= days && !BitSet64(taken, i)) return true;
    }
    return false;
}

bool QMHeroUnit::TestAwardTopListGift(const _GUID& item) const {
    using namespace qmherounitgifts_detail;
    // Checks only that the item exists and that one piece of it fits. Whether the hero has earned
    // it is not judged here, and nothing is sent.
    if (IsNullGuid(item)) {
        Toast("错误的奖品数据", c_ToastGift);
        return false;
    }
    ItemAttribute* record = ItemByGuid(item);
    if (!record) {
        Toast("未找到物品据", c_ToastGift);
        return false;
    }
    if (Wallet_TestMergeOutStackItem(record, 1) != 0) {
        Toast("你的背包空间不足", c_ToastGift);
        return false;
    }
    return true;
}

// ---- the newbie activity ----

void QMHeroUnit::NewbieActivity_QueryReward() {
    NetPacket_Null packet(qmherounitgifts_detail::c_PacketNewbieQueryReward);
    qmherounitgifts_detail::Send(packet);
}

bool QMHeroUnit::NewbieActivity_TestBuyGoods(unsigned i, bool checkGold) const {
    using namespace qmherounitgifts_detail;
    // The index has two uses: it is the bit in newbieGoods that marks the purchase and the ID of
    // the row in the sale table.
    if (BitSet(static_cast<uint32_t>(newbieGoods), i)) {
        Toast("已经购买过该商品了", c_ToastShop);
        return false;
    }
    NewbieSaleAttribute* sale =
        AttributeContent::__LoadAttributeList__<NewbieSaleAttribute>("db/NewbieSaleAttribute.xml").FindAttribute(i);
    // A row without a count or a price is not on sale and is refused without a message.
    if (!sale || sale->NItem == 0 || sale->Money == 0) return false;
    ItemAttribute* record = sale->GetItemAtt(Items());
    if (!record) return false;
    // With checkGold false the other conditions are tested without the price; the purchase itself
    // passes true.
    if (checkGold && !CanPay(*this, MoneyClassify_Gold, sale->Money)) {
        NotifyChargeGold();
        return false;
    }
    if (Wallet_TestMergeItem(record, CountOf(sale->NItem)) != 0) {
        Toast("您的背包已满", c_ToastShop);
        return false;
    }
    return true;
}

bool QMHeroUnit::NewbieActivity_BuyGoods(unsigned i) {
    using namespace qmherounitgifts_detail;
    if (!NewbieActivity_TestBuyGoods(i, true)) return false;
    SendInt(c_PacketNewbieBuyGoods, static_cast<int>(i));
    return true;
}

bool QMHeroUnit::NewbieActivity_ReturnCharge(unsigned step) {
    using namespace qmherounitgifts_detail;
    if (!theAtt.isGlobalDatabaseLoaded() || step >= theAtt.newbieReturnCharges.size()) return false;
    // The steps must be taken in order: while newbieCharge is 2, only step 2 goes through, and
    // steps 1 and 3 get the same message.
    if (step != newbieCharge) {
        Toast("需要先完成前一档的反馈", c_ToastGift);
        return false;
    }
    // The gold is tested but not deducted here. A step with a value of 0 skips the test.
    const int32_t gold = theAtt.newbieReturnCharges[step].value1;
    if (gold != 0 && !CanPay(*this, MoneyClassify_Gold, gold)) {
        NotifyChargeGold();
        return false;
    }
    SendInt(c_PacketNewbieReturnCharge, static_cast<int>(step));
    return true;
}

// ---- shops ----

bool QMHeroUnit::PopulaceFunction_TestBuyGoods(const ItemSaleAttribute& sale) const {
    using namespace qmherounitgifts_detail;
    if (sale.NItem == 0) return false;
    // An offer with a swap item is decided entirely inside this block; neither the currency nor
    // the backpack space is examined for it.
    if (!IsNullGuid(sale.Swap)) {
        // Paid with items: only whether enough of them are held counts.
        const ItemAttribute* swap = ItemByGuid(sale.Swap);
        if (!swap) return false;
        const unsigned kind = static_cast<unsigned>(swap->Wallet) <= c_LastSwapWallet
                                  ? static_cast<unsigned>(swap->Wallet)
                                  : static_cast<unsigned>(Wallet_1);
        const stl::shared_ptr<QMWallet> wallet = GetWallet(kind);
        if (!wallet) return false;
        if (static_cast<long long>(wallet->NumOfItem(sale.Swap)) >= static_cast<long long>(sale.NSwap)) return true;
        // The item's name is put into an already translated format, so the result goes straight to
        // the notices and not through Toast, which would translate it again.
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("您的[%s]不足"), swap->Name.c_str());
        PlayerNotices::Get().Toast(text, c_ToastShop, false);
        return false;
    }
    if (GetCurrency(sale.MoneyT) < sale.Money) {
        NotifyChargeCoin();
        return false;
    }
    // Space is tested after the price, so a hero who lacks both is told about the money first.
    if (Wallet_TestMergeItem(sale.pItemAtt, sale.NItem) != 0) {
        Toast("您的背包已满", c_ToastShop);
        return false;
    }
    return true;
}

bool QMHeroUnit::PopulaceFunction_TestBuyTreasureGoods(stl::shared_ptr<QMGoods> goods) const {
    using namespace qmherounitgifts_detail;
    // The goods are taken by value, which keeps them alive during the test. Goods without a price
    // are refused silently.
    if (!goods || goods->money == 0) return false;
    if (!GetWallet(Wallet_3)) return false;
    // Tested before money and space, so goods already marked inBuy get this message whatever the
    // hero holds.
    if (goods->inBuy) {
        Toast("不可重复购买", c_ToastShop);
        return false;
    }
    if (static_cast<long long>(GetCurrency(goods->moneyKind)) < static_cast<long long>(goods->money)) {
        NotifyChargeCoin();
        return false;
    }
    if (Wallet_TestMergeItem(goods) != 0) {
        Toast("您的背包已满", c_ToastShop);
        return false;
    }
    return true;
}

// ---- small requests ----

bool QMHeroUnit::ChangeName(unsigned value, const kdx_singlebyte::XString& name) {
    // An empty name is the one thing refused here. The hero's own name is left unchanged; the
    // method only sends the request.
    if (name.IsEmpty()) return false;
    NetPacket_IntString packet(qmherounitgifts_detail::c_PacketChangeName);
    packet.n1 = static_cast<int>(value);
    packet.str1 = name;
    qmherounitgifts_detail::Send(packet);
    return true;
}

// Sends the code exactly as given, without trimming it. True means that the request was passed on,
// not that the code was accepted.
bool QMHeroUnit::SubmitRedeemCode(const kdx_singlebyte::XString& code) {
    if (code.IsEmpty()) return false;
    NetPacket_String packet(qmherounitgifts_detail::c_PacketRedeemCode);
    packet.str1 = code;
    qmherounitgifts_detail::Send(packet);
    return true;
}

// Makes no test of its own and returns true in every case. The fields result and giftFlags get
// fixed starting values so that the packet leaves with all four set.
bool QMHeroUnit::AwardAchievementGift(unsigned id, int value) {
    NetPacket_AchievementAwardGift packet(qmherounitgifts_detail::c_PacketAchievementAwardGift);
    packet.achievementType = static_cast<int>(id);
    packet.awardIndex = value;
    packet.result = -1;
    packet.giftFlags = 0;
    qmherounitgifts_detail::Send(packet);
    return true;
}

void QMHeroUnit::PreloadSkillEffect() {
    // The local copy keeps the subject alive for the whole walk, even if the hero's own pointer is
    // replaced meanwhile.
    const stl::shared_ptr<QMSkillSubject> skills = skillSubject;
    if (!skills) return;
    // A copy: a texture's completion may not change the list under the walk.
    const std::vector<stl::shared_ptr<QMSkillUnit>> units = skills->learned;
    for (const stl::shared_ptr<QMSkillUnit>& unit : units) {
        const SkillAttribute* record = unit ? unit->GetSkillAttribute() : nullptr;
        if (!record) continue;
        for (const kdx_singlebyte::XString& path : record->Refs) {
            if (path.IsEmpty()) continue;
            // Textures are handed to the texture cache, which loads them in the background, so
            // this method returns before they are ready. Other files go to the file cache, if
            // there is one.
            if (QMBattleNpc::IsTextureFile(path.c_str())) {
                cocos2d::CCTextureCache::sharedTextureCache()->addImageAsync(path.c_str());
            } else if (cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils()) {
                if (cocos2d::CCCacheFileUtils* cache = files->getCacheFileUtils()) cache->cacheFile(path.c_str(), "rb");
            }
        }
        // Animations are prepared only when the hero has an action shape; without one the skill's
        // other resources are still loaded.
        if (actionShape) {
            for (const kdx_singlebyte::XString& act : record->Acts) actionShape->PrepareFileByActName(act.c_str());
        }
    }
}

}  // namespace Tessarine

// The hero's pets: the tests and requests of the pet screens, the application
// of the server's answers with their events, the carried pet's share of the
// hero's battle data and a pet's combat value.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/PlayerNotices.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/packets/PetPackets.h"
#include "tables/AttributeContent.h"
#include "unit/ItemEffectors.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace qmherounitpets_detail {

// Each number is tied to one packet layout in the requests below. 305, 309, 310, 312 and 316 carry
// one int, 315, 318 and 319 carry two and 317 carries three, while 308 and 314 have layouts of
// their own. A change of number or layout has to match what the server reads.
const unsigned short c_PetHatchPacket = 305;
const unsigned short c_PetGobbleUpPacket = 308;
const unsigned short c_PetCarryPacket = 309;
const unsigned short c_PetCancelCarryPacket = 310;
const unsigned short c_PetResetAttPacket = 312;
const unsigned short c_PetSureResetPacket = 314;
const unsigned short c_PetOpenAcupointPacket = 315;
const unsigned short c_PetGatherDanPacket = 316;
const unsigned short c_PetInlayDanPacket = 317;
const unsigned short c_PetPickDanPacket = 318;
const unsigned short c_PetUpStarPacket = 319;

// From this star count up a sub pet must be of the main pet's own kind.
const uint32_t c_UpStarSameKindFrom = 3;
// The test is made on the main pet before the upgrade, so the last request that can pass is for a
// main pet with four stars.
const uint32_t c_MaxPetStars = 5;

// The text is a source-language literal that is translated here. A message with a number in it,
// such as the acupoint level, is formatted by its caller and goes to the toast directly.
void ShowPetRefusal(const char* text) {
    PlayerNotices::Get().Toast(__language_translate_utf8(text), 3, false);
}

// Without an application object the packet is dropped silently, and the callers still report
// success. Their true means that the tests passed, not that the server was reached.
void SendPetPacket(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void LogPetEggError(unsigned slot) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("宠物蛋错误 : %d"), static_cast<int>(slot));
    cocos2d::CCLog("%s", text.c_str());
}

// Comparing with a value-initialised GUID finds the rows that name no item. The acupoint code asks
// this before it looks in the backpack or takes anything from it.
bool IsNullGuid(const _GUID& guid) {
    const _GUID none = {};
    return guid == none;
}

// Rows taken at min(index, rows - 1); an empty (or not yet loaded) list
// answers with an empty row: nothing needed, nothing required.
PetOptionConsume PetOptionRow(size_t index) {
    // The empty test also protects the index below: rows.size() - 1 on an empty list would wrap to
    // a huge value and read out of bounds.
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petOptionConsumes.empty()) return PetOptionConsume();
    const std::vector<PetOptionConsume>& rows = theAtt.petOptionConsumes;
    // Row 0 prices the growth reset and row 1 the gathering of a dan. With a single row in the
    // table, index 1 is held at 0 and both share that price.
    return rows[std::min(index, rows.size() - 1)];
}

PetOpenAcupointRequest AcupointRow(size_t acupoint) {
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petOpenAcupointRequests.empty()) return PetOpenAcupointRequest();
    const std::vector<PetOpenAcupointRequest>& rows = theAtt.petOpenAcupointRequests;
    return rows[std::min(acupoint, rows.size() - 1)];
}

// Whether the backpack holds count of the item with this GUID.
bool BackpackHolds(const QMHeroUnit& hero, const _GUID& guid, int32_t count) {
    // A cost of zero or less is met even when there is no backpack, so this comes before the
    // wallet is looked up. For a positive count a missing backpack holds 0 and fails.
    if (count <= 0) return true;
    stl::shared_ptr<QMWallet> backpack = hero.GetWallet(Wallet_1);
    const long long held = backpack ? static_cast<long long>(backpack->NumOfItem(guid)) : 0;
    return held >= count;
}

// A missing backpack counts as full, so actions that need a free slot are refused rather than
// attempted.
bool BackpackFull(const QMHeroUnit& hero) {
    stl::shared_ptr<QMWallet> backpack = hero.GetWallet(Wallet_1);
    if (!backpack) return true;
    return static_cast<unsigned long>(backpack->get_NumItemSlot()) >= backpack->get_SlotCount();
}

stl::shared_ptr<QMGoods> BackpackGoods(const QMHeroUnit& hero, unsigned slot) {
    stl::shared_ptr<QMWallet> backpack = hero.GetWallet(Wallet_1);
    if (!backpack) return stl::shared_ptr<QMGoods>();
    return (*backpack)[slot];
}

// The pet level table's experience of levels 0 .. level - 1 (a level past
// the table takes its last row, one it does not list adds nothing), summed
// in unsigned 32-bit arithmetic.
uint32_t PetLevelExpSum(uint32_t level) {
    if (!theAtt.isGlobalDatabaseLoaded()) return 0;
    uint32_t sum = 0;
    // The callback gets a row and how many levels use it. With rows of 100, 200 and 300 for levels
    // 0 to 2, a pet of level 5 sums 100 + 200 + 3 * 300 = 1200. Narrowing times to 32 bits does
    // not change the result, because the sum is taken modulo 2^32 anyway.
    ForEachLevelRowBelow(theAtt.petLevels, level, [&sum](const PetLevelTable& row, uint64_t times) {
        sum += static_cast<uint32_t>(times) * static_cast<uint32_t>(row.exp);
    });
    return sum;
}

// A stat of the battle-data block as its signed 32-bit field holds it, plus
// an unsigned 32-bit amount.
void AddToStat(TPoint<long>& pair, uint32_t amount) {
    // The addition is done unsigned because signed overflow would be undefined. An amount that
    // stands for a negative number still works: 10 plus 0xFFFFFFFF gives 9. The y half of the pair
    // is left as it was.
    pair.x = static_cast<int32_t>(static_cast<uint32_t>(pair.x) + amount);
}

}  // namespace qmherounitpets_detail

// ---- the list ----

stl::shared_ptr<QMPetUnit> QMHeroUnit::get_PetUnit(unsigned slot) const {
    // Pet slots count from 1, as in the packets, while the vector counts from 0. Slot 0 and slots
    // past the end give a null pointer, which the callers use as their existence test.
    if (slot == 0 || slot > pets.size()) return stl::shared_ptr<QMPetUnit>();
    return pets[slot - 1];
}

// The reverse of get_PetUnit: it returns the 1-based slot, or -1 for a null or unlisted pet. Pets
// are matched by pointer, so another object with equal contents is not found.
int32_t QMHeroUnit::FindFirstPetSlot(const stl::shared_ptr<QMPetUnit>& pet) const {
    if (!pet) return -1;
    for (size_t i = 0; i < pets.size(); ++i)
        if (pets[i] == pet) return static_cast<int32_t>(i + 1);
    return -1;
}

// A pet without its attribute record is refused and the list stays unchanged. The carried pet is
// looked up before FlushPetAtt because that reads carriedPet; if several pets are flagged as
// carried, the last one in the list wins. The event gives the new pet's 0-based index, not its
// slot.
bool QMHeroUnit::Pet_Add(const stl::shared_ptr<QMPetUnit>& pet, bool) {
    if (!pet || !pet->petAttribute) return false;
    pets.push_back(pet);
    for (const stl::shared_ptr<QMPetUnit>& listed : pets)
        if (listed && listed->carried == 1) carriedPet = listed;
    FlushPetAtt();
    petEvent(pet, PetEvent_Added, static_cast<int>(pets.size()) - 1, 0);
    return true;
}

// False is returned for a null pointer alone; a pet that is not in the list still gives true.
// Removal moves the later pets down one slot, so slot numbers taken earlier no longer fit. No
// event is raised and no battle data is rebuilt here, which is left to the caller.
bool QMHeroUnit::Del_Pet(const stl::shared_ptr<QMPetUnit>& pet) {
    if (!pet) return false;
    for (size_t i = 0; i < pets.size(); ++i) {
        if (pets[i] != pet) continue;
        if (pet->carried == 1) carriedPet.reset();
        pets.erase(pets.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    return true;
}

// ---- hatching ----

bool QMHeroUnit::Pet_TestHatch(unsigned backpackSlot) const {
    using namespace qmherounitpets_detail;
    // An empty backpack slot is refused without a message, unlike the cases below, which tell the
    // player the reason.
    stl::shared_ptr<QMGoods> goods = BackpackGoods(*this, backpackSlot);
    if (!goods || !goods->item) return false;
    if (pets.size() >= kMaxPets) {
        ShowPetRefusal("宠物已达最大数量");
        return false;
    }
    if (goods->item->Classify != ItemClassify_PetEgg) {
        ShowPetRefusal("此物品不是宠物蛋");
        return false;
    }
    // An item without an effector passes a null pointer to dynamic_cast, which yields null again,
    // so that case and an effector of another type both end in the refusal below.
    Item_Pet_Effector* effector = dynamic_cast<Item_Pet_Effector*>(goods->item->m_pEffector.get());
    const REF<PetEggAttribute> egg = effector ? effector->GetPetAtt() : REF<PetEggAttribute>();
    if (!egg) {
        ShowPetRefusal("该宠物蛋不合法！");
        return false;
    }
    // Both sides are widened to 64 bits so that a difference in signedness or width cannot distort
    // the comparison. Having exactly the price is enough. The copper is checked here but not
    // deducted.
    if (static_cast<long long>(egg->SpendValue) > static_cast<long long>(GetCurrency(MoneyClassify_Copper))) {
        if (AppDelegate* app = sharedAppDelegate()) app->notifyChargeCoin("%s", __language_translate_utf8("铜币不足"));
        return false;
    }
    if (!AttributeContent::__LoadAttributeList__<PetEggAttribute>("db/PetEggAttribute.xml").FindAttribute(egg->ID)) {
        ShowPetRefusal("该宠物蛋不合法！");
        return false;
    }
    return true;
}

// There is no send flag here because this method is purely a request: neither the egg nor the
// copper is touched locally.
bool QMHeroUnit::Pet_Hatch(unsigned backpackSlot) {
    if (!Pet_TestHatch(backpackSlot)) return false;
    NetPacket_Int packet(qmherounitpets_detail::c_PetHatchPacket);
    packet.n1 = static_cast<int>(backpackSlot);
    qmherounitpets_detail::SendPetPacket(packet);
    if (AppDelegate* app = sharedAppDelegate()) app->WriteOperateLog(9, 0, 0);
    return true;
}

// ---- devouring ----

bool QMHeroUnit::Pet_TestGobbleUp(unsigned slot, const std::vector<unsigned>& petSlots,
                                  const std::vector<unsigned>& backpackSlots) const {
    using namespace qmherounitpets_detail;
    if (petSlots.empty() && backpackSlots.empty()) {
        ShowPetRefusal("请选择要吞噬的宠物或宠物蛋");
        return false;
    }
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    if (!pet) {
        ShowPetRefusal("宠物初始化错误");
        return false;
    }
    // The pet must be strictly below the hero's level: for a hero of level 30, a pet of level 29
    // may eat and one of level 30 may not.
    if (static_cast<long long>(pet->level) >= static_cast<long long>(get_Level())) {
        ShowPetRefusal("宠物等级不能超过玩家等级！");
        return false;
    }
    // A slot beyond the backpack (a faulty screen or answer) is refused before
    // anything is sent or applied.
    stl::shared_ptr<QMWallet> backpack = GetWallet(Wallet_1);
    // Without a backpack the size is 0, so any listed slot is refused, while a request that lists
    // pets alone still passes.
    const unsigned long backpackSize = backpack ? backpack->get_SlotCount() : 0;
    for (unsigned s : backpackSlots) {
        if (s >= backpackSize) {
            cocos2d::CCLog("Pet_GobbleUp: backpack slot %u is beyond the backpack (%lu)", s, backpackSize);
            return false;
        }
    }
    return true;
}

// An eaten pet is worth the experience of the levels it has passed plus its progress in the
// current one. If levels 0 and 1 cost 100 and 200, a level 2 pet with 50 points gives 350. Dans
// and eggs give the value of their effector. Empty slots and other items add nothing, and the
// total wraps at 32 bits.
unsigned QMHeroUnit::get_GobbleUp_Exp(const std::vector<unsigned>& petSlots,
                                      const std::vector<unsigned>& backpackSlots) const {
    uint32_t exp = 0;
    for (unsigned s : petSlots) {
        stl::shared_ptr<QMPetUnit> pet = get_PetUnit(s);
        if (!pet) continue;
        exp += qmherounitpets_detail::PetLevelExpSum(pet->level);
        exp += pet->get_Exp();
    }
    for (unsigned s : backpackSlots) {
        stl::shared_ptr<QMGoods> goods = qmherounitpets_detail::BackpackGoods(*this, s);
        if (!goods || !goods->item || !goods->item->m_pEffector) continue;
        ItemEffector* effector = goods->item->m_pEffector.get();
        if (goods->item->Classify == ItemClassify_PetDan) {
            if (Item_InternalDan_Effector* dan = dynamic_cast<Item_InternalDan_Effector*>(effector))
                exp += static_cast<uint32_t>(dan->Exp);
        } else if (goods->item->Classify == ItemClassify_PetEgg) {
            if (Item_Pet_Effector* egg = dynamic_cast<Item_Pet_Effector*>(effector))
                exp += static_cast<uint32_t>(egg->Exp);
        }
    }
    return exp;
}

bool QMHeroUnit::Pet_GobbleUp(unsigned slot, const std::vector<unsigned>& petSlots,
                              const std::vector<unsigned>& backpackSlots, bool send) {
    using namespace qmherounitpets_detail;
    if (!Pet_TestGobbleUp(slot, petSlots, backpackSlots)) return false;
    // The total has to be taken while the eaten pets and items are still in place, since it is
    // read from their slots.
    const uint32_t exp = get_GobbleUp_Exp(petSlots, backpackSlots);
    if (send) {
        NetPacket_GobbleUpArray packet(c_PetGobbleUpPacket);
        packet.petIndex = slot;
        packet.pets = petSlots;
        packet.eggSlots = backpackSlots;
        SendPetPacket(packet);
        return true;
    }

    // From here on the server's answer is applied. The pet is held by pointer because its slot
    // number may change once eaten pets are removed.
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    if (!pet) {
        LogPetEggError(slot);
        return false;
    }
    // Read before AddExp, so the closing event can report the level the pet had before the meal.
    const uint32_t levelBefore = pet->level;
    pet->AddExp(exp);

    stl::shared_ptr<QMWallet> backpack = GetWallet(Wallet_1);
    for (unsigned s : backpackSlots) {
        // What was applied before an empty slot stays: the server has
        // already done it.
        if (!backpack || !(*backpack)[s]) {
            LogPetEggError(s);
            return false;
        }
        backpack->DelSlot(s, WalletSynch_Silent);
    }

    // Every eaten pet is found before any is removed: removals shift slots.
    std::vector<stl::shared_ptr<QMPetUnit>> eaten;
    // With slots 1 and 3 eaten one by one, removing slot 1 would move the third pet to slot 2, and
    // slot 3 would then name the fourth. A slot listed twice does no harm, because the second
    // Del_Pet finds nothing to remove.
    eaten.reserve(petSlots.size());
    for (unsigned s : petSlots) eaten.push_back(get_PetUnit(s));
    for (const stl::shared_ptr<QMPetUnit>& gone : eaten) Del_Pet(gone);

    petCountEvent(PetEvent_Count, static_cast<int>(pets.size()));
    petEvent(pet, PetEvent_GobbleUp, static_cast<int>(exp), static_cast<int>(levelBefore));
    return true;
}

// ---- growth values ----

bool QMHeroUnit::Pet_TestResetAtt(unsigned slot) const {
    using namespace qmherounitpets_detail;
    if (!get_PetUnit(slot)) return false;
    const PetOptionConsume cost = PetOptionRow(0);
    if (!BackpackHolds(*this, cost.itemGuid, cost.count)) {
        ShowPetRefusal("材料不足！");
        return false;
    }
    return true;
}

// With send false this amounts to the test alone: no growth value changes and no material is taken
// here.
bool QMHeroUnit::Pet_ResetAtt(unsigned slot, bool send) {
    if (!Pet_TestResetAtt(slot)) return false;
    if (send) {
        NetPacket_Int packet(qmherounitpets_detail::c_PetResetAttPacket);
        packet.n1 = static_cast<int>(slot);
        qmherounitpets_detail::SendPetPacket(packet);
    }
    return true;
}

// The three growth values must all be non-zero, so a reset that has not produced its values cannot
// be confirmed. The refusal shows no message.
bool QMHeroUnit::Pet_TestSureReset(unsigned slot, unsigned a, unsigned b, unsigned c) const {
    return get_PetUnit(slot) && a != 0 && b != 0 && c != 0;
}

bool QMHeroUnit::Pet_SureReset(unsigned slot, unsigned a, unsigned b, unsigned c, bool send) {
    if (!Pet_TestSureReset(slot, a, b, c)) return false;
    if (send) {
        NetPacket_PetSureReset packet(qmherounitpets_detail::c_PetSureResetPacket);
        packet.petIndex = slot;
        packet.strengthGrowth = a;
        packet.intelligenceGrowth = b;
        packet.muscleGrowth = c;
        qmherounitpets_detail::SendPetPacket(packet);
    }
    return true;
}

// ---- acupoints and internal dans ----

bool QMHeroUnit::Pet_TestOpenAcupoint(unsigned slot, unsigned acupoint) const {
    using namespace qmherounitpets_detail;
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    if (!pet) return false;
    // There are four acupoints; another index would take the materials and
    // open nothing.
    if (acupoint >= QMPetUnit::kDanSlotCount) return false;
    const PetOpenAcupointRequest need = AcupointRow(acupoint);
    // The row's value1 is the lowest pet level allowed, and a pet exactly at that level passes.
    if (static_cast<long long>(pet->level) < static_cast<long long>(need.value1)) {
        kdx_singlebyte::XString text;
        text.Format(__language_translate_format_utf8("宠物 %d 级才能开启"), static_cast<int>(need.value1));
        PlayerNotices::Get().Toast(text.c_str(), 3, false);
        return false;
    }
    if (!IsNullGuid(need.itemGuid) && !BackpackHolds(*this, need.itemGuid, need.count)) {
        ShowPetRefusal("材料不足！");
        return false;
    }
    return true;
}

bool QMHeroUnit::Pet_OpenAcupoint(unsigned slot, unsigned acupoint, bool send) {
    using namespace qmherounitpets_detail;
    if (!Pet_TestOpenAcupoint(slot, acupoint)) return false;
    if (send) {
        NetPacket_IntInt packet(c_PetOpenAcupointPacket);
        packet.n1 = static_cast<int>(slot);
        packet.n2 = static_cast<int>(acupoint);
        SendPetPacket(packet);
        return true;
    }
    // No null check is needed: the test above has already found a pet in this slot and a valid
    // acupoint index.
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    pet->openAcupoint(acupoint);
    const PetOpenAcupointRequest need = AcupointRow(acupoint);
    // A row without a positive count costs nothing (a negative count read as
    // unsigned would empty the backpack of that item).
    if (!IsNullGuid(need.itemGuid) && need.count > 0)
        Wallet_DelItem(need.itemGuid, static_cast<unsigned long>(need.count), WalletSynch_Silent);
    petEvent(pet, PetEvent_Acupoint, static_cast<int>(acupoint), 0);
    return true;
}

bool QMHeroUnit::Pet_TestGatherInternalDan(unsigned slot) const {
    using namespace qmherounitpets_detail;
    if (!get_PetUnit(slot)) return false;
    const PetOptionConsume cost = PetOptionRow(1);
    if (!BackpackHolds(*this, cost.itemGuid, cost.count)) {
        ShowPetRefusal("材料不足！");
        return false;
    }
    // A free slot is required as well as the material. The material is checked first, so its
    // message is the one shown when both are lacking.
    if (BackpackFull(*this)) {
        ShowPetRefusal("背包已满！");
        return false;
    }
    return true;
}

bool QMHeroUnit::Pet_GatherInternalDan(unsigned slot, bool send) {
    if (!Pet_TestGatherInternalDan(slot)) return false;
    if (send) {
        NetPacket_Int packet(qmherounitpets_detail::c_PetGatherDanPacket);
        packet.n1 = static_cast<int>(slot);
        qmherounitpets_detail::SendPetPacket(packet);
    }
    return true;
}

bool QMHeroUnit::Pet_TestInlayInternalDan(unsigned slot, unsigned danSlot, unsigned itemId) const {
    if (!get_PetUnit(slot)) return false;
    // A dan slot beyond the four, or an id a slot cannot hold, would take the
    // dan and inlay nothing.
    if (danSlot >= QMPetUnit::kDanSlotCount || itemId > static_cast<unsigned>(INT32_MAX)) return false;
    // The item must exist in the table and be classed as a dan, so an unknown id is refused like
    // an item of another kind.
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttribute(itemId);
    return item && item->Classify == ItemClassify_PetDan;
}

bool QMHeroUnit::Pet_InlayInternalDan(unsigned slot, unsigned danSlot, unsigned itemId, bool send) {
    using namespace qmherounitpets_detail;
    if (!Pet_TestInlayInternalDan(slot, danSlot, itemId)) return false;
    if (send) {
        NetPacket_IntIntInt packet(c_PetInlayDanPacket);
        packet.n1 = static_cast<int>(slot);
        packet.n2 = static_cast<int>(danSlot);
        packet.n3 = static_cast<int>(itemId);
        SendPetPacket(packet);
        return true;
    }
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    pet->InlayInternalDan(danSlot, itemId);
    Wallet_DelItem(itemId, 1, WalletSynch_Silent);
    petEvent(pet, PetEvent_InlayDan, static_cast<int>(danSlot), static_cast<int>(itemId));
    return true;
}

bool QMHeroUnit::Pet_TestPickInternalDan(unsigned slot, unsigned danSlot) const {
    using namespace qmherounitpets_detail;
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    if (!pet) return false;
    // Dan slot 0 holds the pet's initial dan and can't be emptied. Pet_TestUpStar relies on this
    // when it tolerates one dan on a sub pet.
    if (danSlot == 0) {
        ShowPetRefusal("宠物初始内丹不可摘取哦！");
        return false;
    }
    // A dan slot beyond the four holds no dan.
    if (pet->GetDanSlot(danSlot) < 1) return false;
    if (BackpackFull(*this)) {
        ShowPetRefusal("背包已满！");
        return false;
    }
    return true;
}

bool QMHeroUnit::Pet_PickInternalDan(unsigned slot, unsigned danSlot, bool send) {
    using namespace qmherounitpets_detail;
    if (!Pet_TestPickInternalDan(slot, danSlot)) return false;
    if (send) {
        NetPacket_IntInt packet(c_PetPickDanPacket);
        packet.n1 = static_cast<int>(slot);
        packet.n2 = static_cast<int>(danSlot);
        SendPetPacket(packet);
        return true;
    }
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    // The slot goes back to open rather than closed, so another dan can be inlaid without paying
    // for the acupoint again. The dan is not put into the backpack here.
    pet->danSlots[danSlot] = QMPetUnit::kDanOpen;
    petEvent(pet, PetEvent_PickDan, static_cast<int>(danSlot), 0);
    return true;
}

// ---- stars ----

bool QMHeroUnit::Pet_TestUpStar(unsigned mainSlot, unsigned subSlot) const {
    using namespace qmherounitpets_detail;
    stl::shared_ptr<QMPetUnit> mainPet = get_PetUnit(mainSlot);
    stl::shared_ptr<QMPetUnit> subPet = get_PetUnit(subSlot);
    if (!mainPet || !subPet) {
        ShowPetRefusal("未选中宠物");
        return false;
    }
    if (mainPet->stars >= c_MaxPetStars) {
        ShowPetRefusal("主宠星级已满，请选择其他宠物");
        return false;
    }
    // Two 2-star pets of equal quality match whatever their kinds. At 3 or 4 stars their
    // identifying GUIDs must be equal too.
    bool matches = subPet->stars == mainPet->stars && subPet->quality == mainPet->quality;
    if (matches && mainPet->stars >= c_UpStarSameKindFrom)
        matches = std::memcmp(&mainPet->GetPetIdentify(), &subPet->GetPetIdentify(), sizeof(_GUID)) == 0;
    if (!matches) {
        ShowPetRefusal("副宠不符合条件，请重新选择");
        return false;
    }
    // With no pet carried, lock() gives null, which can't equal subPet because that was found
    // non-null above.
    if (subPet == carriedPet.lock()) {
        ShowPetRefusal("出战状态的宠物不能成为副宠，请取消出战");
        return false;
    }
    // One dan is allowed because the initial one cannot be picked. A count of 2 or more means that
    // a removable dan would be lost with the sub pet.
    if (subPet->GetInternalDanCount() >= 2) {
        ShowPetRefusal("当前宠物身上镶嵌有内丹，不能成为副宠，请摘除内丹");
        return false;
    }
    return true;
}

bool QMHeroUnit::Pet_UpStar(unsigned mainSlot, unsigned subSlot, bool send) {
    if (!Pet_TestUpStar(mainSlot, subSlot)) return false;
    if (send) {
        NetPacket_IntInt packet(qmherounitpets_detail::c_PetUpStarPacket);
        packet.n1 = static_cast<int>(mainSlot);
        packet.n2 = static_cast<int>(subSlot);
        qmherounitpets_detail::SendPetPacket(packet);
    }
    return true;
}

// ---- the carried pet ----

bool QMHeroUnit::Pet_TestCarry(unsigned slot) const {
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    if (!pet) {
        qmherounitpets_detail::ShowPetRefusal("宠物不存在！");
        return false;
    }
    // A pet that is already carried is refused silently, whereas cancelling twice shows a message.
    return pet->carried != 1;
}

bool QMHeroUnit::Pet_Carry(unsigned slot, bool send) {
    if (!Pet_TestCarry(slot)) return false;
    if (send) {
        NetPacket_Int packet(qmherounitpets_detail::c_PetCarryPacket);
        packet.n1 = static_cast<int>(slot);
        qmherounitpets_detail::SendPetPacket(packet);
        return true;
    }
    // The loop rewrites the flag of each listed pet, which leaves one carried pet at most and
    // needs no separate cancel for the previous one. carriedPet is set before the event because
    // OnPetChanged reads it.
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    for (const stl::shared_ptr<QMPetUnit>& listed : pets)
        if (listed) listed->carried = listed == pet ? 1 : 0;
    carriedPet = pet;
    if (pet->petAttribute) carriedPetId = pet->petAttribute->ID;
    petEvent(pet, PetEvent_Carry, static_cast<int>(pets.size()) - 1, 0);
    return true;
}

bool QMHeroUnit::Pet_TestCancelCarry(unsigned slot) const {
    using namespace qmherounitpets_detail;
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    if (!pet) {
        ShowPetRefusal("宠物不存在！");
        return false;
    }
    if (pet->carried == 0) {
        ShowPetRefusal("宠物已取消出战！");
        return false;
    }
    return true;
}

bool QMHeroUnit::Pet_CancelCarry(unsigned slot, bool send) {
    if (!Pet_TestCancelCarry(slot)) return false;
    if (send) {
        NetPacket_Int packet(qmherounitpets_detail::c_PetCancelCarryPacket);
        packet.n1 = static_cast<int>(slot);
        qmherounitpets_detail::SendPetPacket(packet);
        return true;
    }
    stl::shared_ptr<QMPetUnit> pet = get_PetUnit(slot);
    pet->carried = 0;
    // The carried-pet record id keeps its value: the server still names it.
    carriedPet.reset();
    petEvent(pet, PetEvent_CancelCarry, static_cast<int>(pets.size()) - 1, 0);
    return true;
}

// ---- battle data and combat value ----

void QMHeroUnit::FlushPetAtt() {
    // Clearing first keeps repeated calls from adding up and leaves a zero share when no pet is
    // carried or the percent table is missing.
    petBattleData.Zero();
    stl::shared_ptr<QMPetUnit> pet = carriedPet.lock();
    if (!pet) return;
    if (!theAtt.isGlobalDatabaseLoaded() || theAtt.petChangePercent.empty()) return;
    const std::vector<int>& percents = theAtt.petChangePercent;
    // The pet's quality picks the percentage, and a quality past the table takes the last row.
    const size_t row = std::min(static_cast<size_t>(pet->quality), percents.size() - 1);
    const uint32_t p = static_cast<uint32_t>(percents[row]);
    // The pet's muscle feeds the hero's dexterity. Multiplying before dividing keeps precision:
    // 155 at 30 percent gives 4650 / 100 = 46, while dividing first would give 30.
    qmherounitpets_detail::AddToStat(petBattleData.Dexterity, pet->get_Muscle() * p / 100);
    qmherounitpets_detail::AddToStat(petBattleData.Strenth, pet->get_Strenth() * p / 100);
    qmherounitpets_detail::AddToStat(petBattleData.Intelligence, pet->get_Intelligence() * p / 100);
}

int32_t QMHeroUnit::CombatValue_PetValue(stl::shared_ptr<QMPetUnit> pet, unsigned strength, unsigned dexterity,
                                         unsigned intelligence) const {
    // The same weighting as the hero's own primary stats.
    const int32_t value = AttributeCombatValue(strength, intelligence, dexterity);
    if (!pet) return value;
    // The dans' shares are data: summed wide and kept within 32 bits.
    long long sum = value;
    _AttributeList<ItemAttribute>& items = AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml");
    for (int32_t id : pet->danSlots) {
        // Values below 1 mark a slot without a dan, so they are skipped before the conversion to
        // unsigned would turn a negative one into a large id.
        if (id < 1) continue;
        const ItemAttribute* item = items.FindAttribute(static_cast<uint32_t>(id));
        if (!item) continue;
        if (const Item_InternalDan_Effector* dan = dynamic_cast<const Item_InternalDan_Effector*>(item->m_pEffector.get()))
            sum += dan->CombatValue;
    }
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(sum);
}

// The pet's share is rebuilt first so that FlushBD runs with the new figures, and this happens
// even for a null pet. The follower shape changes just on carrying and cancelling. Carrying takes
// it from carriedPet rather than from the argument, and leaves it alone if that pet no longer
// exists.
void QMHeroUnit::OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent e, int, int) {
    FlushPetAtt();
    FlushBD();
    if (!pet) return;
    // The follower shape points weakly back at the hero it follows.
    if (e == PetEvent_CancelCarry) {
        SetPetActionShape(stl::shared_ptr<QMPetUnit>());
    } else if (e == PetEvent_Carry) {
        if (stl::shared_ptr<QMPetUnit> carried = carriedPet.lock()) SetPetActionShape(carried);
    }
}

}  // namespace Tessarine

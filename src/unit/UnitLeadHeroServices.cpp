/*
 * Offers operations on the lead hero through one shared object. The hero is passed in by the
 * caller, and the methods here keep no state of their own between calls. loadHero fills a hero
 * from the server's packet; the stamina methods combine the hero's counters with rows of the
 * global tables; the others are thin calls into the hero or make new objects.
 */
#include "unit/UnitLeadHeroServices.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "base/XmlParse.h"
#include "battle/BattleManager.h"
#include "map/ActionShape.h"
#include "net/packets/HeroPackets.h"
#include "tables/AttributeContent.h"
#include "unit/HeroPacketHandlers.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"
#include "unit/QMVoiceChatCache.h"

namespace Tessarine {

namespace unitleadheroservices_detail {

// Caps instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative amount.
int32_t SaturatedInt32(unsigned int value) {
    return value > static_cast<unsigned int>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

// The row of a list for an index past its end is its last row; null for an
// empty list.
template <class T>
const T* RowOrLast(const std::vector<T>& rows, size_t index) {
    // Tested first because size() - 1 on an empty list would wrap to a huge index. With five rows,
    // index 7 gives row 4. The pointer leads into the list and holds while the list is unchanged.
    if (rows.empty()) return nullptr;
    return &rows[index < rows.size() ? index : rows.size() - 1];
}

}  // namespace unitleadheroservices_detail

UnitLeadHeroServices& UnitLeadHeroServices::shared() {
    static UnitLeadHeroServices services;
    return services;
}

stl::shared_ptr<QMHeroUnit> UnitLeadHeroServices::makeHero() {
    return QMHeroUnit::make();
}

// Fails just when PrepareLoad refuses the profession. An empty or unreadable snapshot is skipped,
// and the hero is still filled from the packet's plain fields.
bool UnitLeadHeroServices::loadHero(QMHeroUnit& hero, const NetPacket_LoadHero& packet) {
    using unitleadheroservices_detail::SaturatedInt32;
    if (!hero.PrepareLoad(static_cast<ProfessionClassify>(packet.profession))) return false;

    kdx_singlebyte::XmlParse snapshot;
    if (!packet.xml.IsEmpty() &&
        snapshot.Parse(packet.xml.c_str(), static_cast<unsigned long>(packet.xml.GetLength())))
        hero.SerializeXml(snapshot, 1, 0);

    // Set after the snapshot on purpose: the packet's own money, name and level then replace
    // whatever the snapshot put there.
    hero.currencies[MoneyClassify_Copper] = SaturatedInt32(packet.currency0);
    hero.currencies[MoneyClassify_Gold] = SaturatedInt32(packet.currency1);
    hero.heroGuid = packet.guid;
    if (hero.attribute) {
        hero.attribute->Name = packet.roleName;
        hero.attribute->ShowName = packet.showName;
        hero.attribute->Level = SaturatedInt32(packet.level);
    }
    return true;
}

kdx_singlebyte::XString UnitLeadHeroServices::heroName(const QMHeroUnit& hero) {
    return hero.get_Name();
}

uint32_t UnitLeadHeroServices::unitId(const QMHeroUnit& hero) {
    return hero.unitId;
}

kdx_singlebyte::XString UnitLeadHeroServices::enteredSceneName() {
    return GetEnteredSceneName();
}

void UnitLeadHeroServices::walkTo(QMHeroUnit& hero, const cocos2d::CCPoint& target, cocos2d::CCAction* onArrival) {
    hero.MoveAndSend(&target, onArrival);
}

cocos2d::CCPoint UnitLeadHeroServices::leaveMap(QMHeroUnit& hero) {
    cocos2d::CCPoint at;
    // Read before ClearShow, which may take the shape away. A hero without a shape yields the
    // default point, (0, 0).
    if (ActionShape* shape = hero.GetActionShape()) at = shape->get_Location();
    hero.ClearShow();
    return at;
}

void UnitLeadHeroServices::dropBattleController(QMHeroUnit& hero) {
    // Gives up the hero's share; the controller is destroyed once no other holder is left.
    if (hero.controller) hero.controller = stl::shared_ptr<BattleManager>();
}

void UnitLeadHeroServices::receiveSystemChat(QMHeroUnit& hero, int channel, const kdx_singlebyte::XString& text) {
    hero.Chat_receivedNewMsg(channel, text, kdx_singlebyte::XString(), kdx_singlebyte::XString(), 0);
}

// The number of purchases made is the index of the next price. With four prices, six purchases
// read row 3, so the last price goes on applying. On false, price is left untouched.
bool UnitLeadHeroServices::nextStaminaPrice(const QMHeroUnit& hero, int& price) {
    const int* row = unitleadheroservices_detail::RowOrLast(theAtt.buyStamina, hero.get_SingleValue(SVC_BuyStaNum));
    if (!row) return false;
    price = *row;
    return true;
}

// The VIP row is read once the global database is loaded. Both lookups come before the other
// fields are written, so on false facts is unchanged.
bool UnitLeadHeroServices::staminaPurchaseFacts(const QMHeroUnit& hero, StaminaPurchaseFacts& facts) {
    const VipCapability* vip =
        theAtt.isGlobalDatabaseLoaded()
            ? unitleadheroservices_detail::RowOrLast(theAtt.vipCapabilities, hero.get_SingleValue(SVC_Vip))
            : nullptr;
    if (!vip || !nextStaminaPrice(hero, facts.price)) return false;
    facts.bought = hero.get_SingleValue(SVC_BuyStaNum);
    facts.allowed = static_cast<long long>(vip->buyStaminaCount);
    facts.stamina = static_cast<unsigned long long>(hero.get_SingleValue(SVC_Stamina));
    facts.maxStamina = static_cast<unsigned long long>(hero.get_MaxStamina());
    return true;
}

int UnitLeadHeroServices::goldOf(const QMHeroUnit& hero) {
    return hero.GetCurrency(MoneyClassify_Gold);
}

// Makes a new cache on every call, as the two store makers below do; the caller has to keep the
// pointer.
stl::shared_ptr<QMVoiceChatCache> UnitLeadHeroServices::makeVoiceChatCache() {
    return stl::shared_ptr<QMVoiceChatCache>::make();
}

stl::shared_ptr<QMStore> UnitLeadHeroServices::makeStore() {
    return stl::shared_ptr<QMStore>::make();
}

stl::shared_ptr<QMVIPStore> UnitLeadHeroServices::makeVIPStore() {
    return stl::shared_ptr<QMVIPStore>::make();
}

}  // namespace Tessarine

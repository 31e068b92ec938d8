/*
 * Applies scene packets to the units around the lead hero and builds up the player on show.
 * Handlers for one unit look it up in the hero's scene; when it is missing they ask the server for
 * it and drop the packet at hand. The player on show grows by a chain in which a reply triggers
 * the next request: 52 stores the player and asks for buddy slot 0, a 54 adds a buddy and asks for
 * the next slot, and a 53 places goods and asks for the next unit. Registration ties these
 * handlers to their packet ids.
 */
#include "unit/ScenePacketHandlers.h"

#include <climits>

#include "app/AppDelegate.h"
#include "base/KdxHelper.h"
#include "base/XString.h"
#include "battle/BattleData.h"
#include "cocos2d/CCGeometry.h"
#include "map/ActionShape.h"
#include "map/SceneWithRole.h"
#include "net/NetDispatch.h"
#include "tables/AttributeContent.h"
#include "tables/RoleAttribute.h"
#include "unit/QMBuddyUnit.h"
#include "unit/QMEquipableUnit.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace scenepackethandlers_detail {

// Ids the client sends. 46, 53 and 54 are also registered below for incoming packets, so a request
// and its reply share a number.
const unsigned short c_QueryUnitId = 45;
const unsigned short c_QueryAllUnitId = 46;
const unsigned short c_SynchItemsId = 53;
const unsigned short c_SynchBuddiesId = 54;
const unsigned short c_QueryPetsId = 307;

// The handler is a template argument, so a separate plain function exists for a given P and H and
// its address can go into the dispatch table. A packet class that differs from the handler's
// parameter does not compile.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

// Without an application the request is dropped silently; callers get no sign of it.
void SendInt(unsigned short id, int value) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_Int packet(id);
    packet.n1 = value;
    app->netSend(packet);
}

void SendIntString(unsigned short id, int value, const kdx_singlebyte::XString& text) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    NetPacket_IntString packet(id);
    packet.n1 = value;
    packet.str1 = text;
    app->netSend(packet);
}

// The unit map of the scene the lead hero stands in; null without one.
SceneWithRole::UnitMap* HeroSceneUnits() {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return nullptr;
    const stl::shared_ptr<QMHeroUnit>& hero = app->getLeadHero();
    if (!hero || !hero->scene) return nullptr;
    // Points into the scene that holds the map, so use it at once and do not store it.
    return &hero->scene->m_Units;
}

// The unit of the hero's scene with that id; empty (and asked for) when the
// scene has none. No scene: empty, nothing asked.
stl::shared_ptr<QMUnit> FindOrQueryUnit(uint32_t unitId) {
    SceneWithRole::UnitMap* units = HeroSceneUnits();
    if (!units) return stl::shared_ptr<QMUnit>();
    SceneWithRole::UnitMap::const_iterator found = units->find(unitId);
    // An id whose entry holds an empty pointer counts as missing too. The answer comes in a later
    // packet, so the caller has nothing to work on now and returns.
    if (found == units->end() || !found->second) {
        _QueryUnit(unitId);
        return stl::shared_ptr<QMUnit>();
    }
    return found->second;
}

// The record belongs to the main game layer, so it is null while that layer does not exist.
ShownPlayer* CurrentShownPlayer() {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getMainGameLayer()) return nullptr;
    return AppDelegate::getSceneHooks()->getShownPlayer(app->getMainGameLayer());
}

// The 14 stats of a battle data block, each with a zero second half.
void CopyBattleData(BattleData& to, const unsigned int (&values)[NetPacket_SynchPlayer::c_BattleDataStats]) {
    for (int c = BDC_MaxLife; c <= BDC_Intelligence; ++c) {
        TPoint<long>* pair = to.Pair(c);
        // Values are indexed by the stat's own number, so a skipped stat does not shift the ones
        // after it. The packet's order must therefore follow the enum from BDC_MaxLife to
        // BDC_Intelligence.
        if (!pair) continue;
        pair->x = static_cast<long>(values[c - BDC_MaxLife]);
        pair->y = 0;
    }
}

}  // namespace scenepackethandlers_detail

void _QueryUnit(uint32_t unitId) {
    scenepackethandlers_detail::SendInt(scenepackethandlers_detail::c_QueryUnitId, static_cast<int>(unitId));
}

// Walks through the server's pages of units: a reply with page 3 sends a request for page 4, and a
// reply of -1 sends nothing.
void ProcessPacket_QueryAllUnit(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    // Negative ends the pages; the last page number there is has no next.
    if (packet.n1 < 0 || packet.n1 == INT_MAX) return;
    scenepackethandlers_detail::SendInt(scenepackethandlers_detail::c_QueryAllUnitId, packet.n1 + 1);
}

// The removal itself is done by the scene hook, which needs the main scene; without one the packet
// has no effect.
void ProcessPacket_DeleteUnit(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getMainScene()) return;
    AppDelegate::getSceneHooks()->deletePlayer(app->getMainScene(), static_cast<unsigned int>(packet.n1));
}

void ProcessPacket_LoadPlayer(Iocp::Android::TcpClient*, NetPacket_LoadPlayer& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->CreatePlayer(packet);
}

void ProcessPacket_LoadPopulace(Iocp::Android::TcpClient*, NetPacket_LoadPopulace& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->CreatePopulace(packet);
}

// Registered under 50 with an empty body, so a buddy announced this way changes nothing in the
// scene.
void ProcessPacket_LoadBuddy(Iocp::Android::TcpClient*, NetPacket_LoadBuddy&) {}

void ProcessPacket_SynchEquipExterior(Iocp::Android::TcpClient*, NetPacket_SynchEquipExterior&) {}

void ProcessPacket_SynchPlayerGuildName(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    const stl::shared_ptr<QMUnit> unit = scenepackethandlers_detail::FindOrQueryUnit(static_cast<uint32_t>(packet.n1));
    const stl::shared_ptr<QMPlayerUnit> player =
        QMUnit::_CastSelector<true>::_SAFE_UNITCASTP_<QMPlayerUnit>(unit, QMUC_Player);
    // Empty when the unit was not found, in which case it has just been asked for, or when it is
    // not a player.
    if (!player) return;
    player->guildName = packet.str1;
    // Comes after the new guild name is stored, so the label is shown with the current value.
    player->ShowNameLabel();
}

void ProcessPacket_MoveTo(Iocp::Android::TcpClient*, NetPacket_Server_MoveTo& packet) {
    AppDelegate* app = sharedAppDelegate();
    // A running battle owns the units' walks.
    if (!app || app->getBattleScene()) return;
    // Looked up after the battle test, so during a battle no query for an unknown unit goes out
    // either.
    const stl::shared_ptr<QMUnit> unit = scenepackethandlers_detail::FindOrQueryUnit(packet.unitId);
    if (!unit) return;
    const cocos2d::CCPoint target(static_cast<float>(packet.x), static_cast<float>(packet.y));
    unit->move.Init(&target, nullptr, unit.get(), false);
}

void ProcessPacket_TransmitTo(Iocp::Android::TcpClient*, NetPacket_Server_TransmitTo& packet) {
    const stl::shared_ptr<QMUnit> unit = scenepackethandlers_detail::FindOrQueryUnit(packet.unitId);
    if (!unit || !unit->GetActionShape()) return;
    // Ends a walk under way before the unit is placed; otherwise the walk could carry it off
    // towards its old target. Unlike ProcessPacket_MoveTo, a placement is also carried out during
    // a battle.
    unit->move.Stop();
    unit->GetActionShape()->set_Location(
        cocos2d::CCPoint(static_cast<float>(packet.x), static_cast<float>(packet.y)), 0);
}

// Starts the chain for a new player on show. The unit is built in a local first, so a failed
// Initialize returns with the earlier player still on show.
void ProcessPacket_SynchPlayer(Iocp::Android::TcpClient*, NetPacket_SynchPlayer& packet) {
    using namespace scenepackethandlers_detail;
    AppDelegate* app = sharedAppDelegate();
    if (!app || !app->getMainScene()) return;
    ShownPlayer* shown = CurrentShownPlayer();
    if (!shown) return;
    stl::shared_ptr<QMPlayerUnit> player = QMPlayerUnit::make();
    if (!player || !player->Initialize(packet.unitId, packet.roleName, packet.profession, packet.level)) return;
    if (player->battleData) CopyBattleData(*player->battleData, packet.battleData);
    player->guildName = packet.guildName;
    player->ShowNameLabel();
    player->carriedPetId = packet.carriedPetId;
    player->fashionClassify = packet.fashionKind;
    player->attribute->VipLevel = packet.vipLevel;
    player->attribute->ShowName = packet.showName;

    // Drops the earlier player's hero, buddies and ratings together. The buddy list has to start
    // empty, because ProcessPacket_SynchItemOfPlayer picks buddies by their position in it.
    shown->Clear();
    shown->player = player;
    shown->hero = QMHeroUnit::make();
    // The hero part may fail without stopping the chain: name and level are then left unset, while
    // the ratings and the buddy request still follow.
    if (shown->hero && shown->hero->PrepareLoad(static_cast<ProfessionClassify>(packet.profession)) &&
        shown->hero->attribute) {
        shown->hero->attribute->Name = packet.roleName;
        shown->hero->attribute->ShowName = packet.showName;
        shown->hero->attribute->Level = static_cast<int32_t>(packet.level);
    }
    for (unsigned int i = 0; i < NetPacket_SynchPlayer::c_RatingCount; ++i) shown->ratings[i] = packet.ratings[i];
    // Slot 0 asks for the first buddy; the role name tells the server whose buddies are wanted.
    SendIntString(c_SynchBuddiesId, 0, packet.roleName);
}

// Takes one buddy per packet. Slot 0 leads to a request for slot 1, slot 1 to one for slot 2,
// until a packet with buddyId 0 ends the list and the pets are asked for under 307.
void ProcessPacket_SynchBuddiesOfPlayer(Iocp::Android::TcpClient*, NetPacket_SynchBuddyOfPlayer& packet) {
    using namespace scenepackethandlers_detail;
    ShownPlayer* shown = CurrentShownPlayer();
    if (!shown || !shown->player || !shown->player->attribute) return;
    const kdx_singlebyte::XString roleName = shown->player->attribute->Name;
    if (packet.buddyId == 0) {
        NetPacket_String ask(c_QueryPetsId);
        ask.str1 = roleName;
        if (AppDelegate* app = sharedAppDelegate()) app->netSend(ask);
        return;
    }
    const BuddyAttribute* record =
        AttributeContent::__LoadAttributeList__<BuddyAttribute>("db/BuddyAttribute.xml").FindAttribute(packet.buddyId);
    if (!record) record = QMBuddyUnit::UnknownBuddyAttribute();
    bool known = false;
    for (const stl::shared_ptr<QMBuddyUnit>& buddy : shown->buddies)
        if (buddy && buddy->GetBuddyIdentify() == record->Guid) known = true;
    // A buddy already in the list is not added twice, yet the request below is still sent, so a
    // repeated packet does not halt the chain.
    if (!known) {
        stl::shared_ptr<QMBuddyUnit> buddy = stl::shared_ptr<QMBuddyUnit>::make();
        if (buddy->Initialize(record, static_cast<int>(packet.level))) {
            if (buddy->battleData) CopyBattleData(*buddy->battleData, packet.battleData);
            // Keeps the server's slot number, which is separate from the buddy's position in the
            // list.
            buddy->unitIndex = packet.slot;
            shown->buddies.push_back(buddy);
        }
    }
    SendIntString(c_SynchBuddiesId, packet.slot + 1, roleName);
}

// Places the goods of one unit. Unit 0 is the player, unit 2 is the second buddy at buddies[1],
// and a negative unit marks the end. After placing the goods it asks for the following unit, so 2
// leads to a request for 3.
void ProcessPacket_SynchItemOfPlayer(Iocp::Android::TcpClient*, NetPacket_SynchPlayersItems& packet) {
    using namespace scenepackethandlers_detail;
    ShownPlayer* shown = CurrentShownPlayer();
    if (!shown || !shown->player || !shown->player->attribute) return;
    if (packet.unit < 0) {
        // The chain is complete: the target dialogs open.
        AppDelegate* app = sharedAppDelegate();
        if (CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr)
            AppDelegate::getSceneHooks()->openTargetDialog(layer);
        return;
    }
    QMEquipableUnit* unit = shown->player.get();
    if (packet.unit > 0) {
        // Only a buddy the player has; another page is dropped.
        if (static_cast<size_t>(packet.unit) > shown->buddies.size()) return;
        // Units count buddies from 1 and the vector from 0. With three buddies, unit 3 reads index
        // 2 and unit 4 has already returned above.
        unit = shown->buddies[static_cast<size_t>(packet.unit) - 1].get();
        if (!unit) return;
    }
    const stl::shared_ptr<QMWallet> wallet = unit->GetWallet(Wallet_0);
    if (!wallet) return;
    const bool restore = packet.unit > 0 && unit->battleData;
    // Copied by value before the goods go in, because the unit's block may change while they are
    // placed. For a buddy the copy is written back afterwards, so the stats from packet 54 stand;
    // the player keeps what placing the goods leaves.
    const BattleData saved = unit->battleData ? *unit->battleData : BattleData();
    // Limits the server's count to the array's size, so a larger number cannot read past
    // packet.goods.
    const unsigned int count =
        packet.goodsCount < NetPacket_SynchPlayersItems::c_MaxGoods ? packet.goodsCount : NetPacket_SynchPlayersItems::c_MaxGoods;
    for (unsigned int i = 0; i < count; ++i) {
        stl::shared_ptr<QMGoods> goods = QMGoods::make(packet.goods[i]);
        // Goods that could not be made are left out and the rest are still placed.
        if (goods) wallet->PlaceItem(packet.goods[i].slot, goods, WalletSynch_Silent);
    }
    if (restore) *unit->battleData = saved;
    SendIntString(c_SynchItemsId, packet.unit + 1, shown->player->attribute->Name);
}

// The compiler checks that packet class and handler agree, but not that the class fits the id, so
// a changed number must be matched by hand to the layout the server sends. 46, 53 and 54 repeat
// the constants used for sending.
void RegisterScenePacketHandlers() {
    using scenepackethandlers_detail::Register;
    Register<NetPacket_Int, &ProcessPacket_QueryAllUnit>(46);
    Register<NetPacket_Int, &ProcessPacket_DeleteUnit>(47);
    Register<NetPacket_LoadPlayer, &ProcessPacket_LoadPlayer>(48);
    Register<NetPacket_LoadPopulace, &ProcessPacket_LoadPopulace>(49);
    Register<NetPacket_LoadBuddy, &ProcessPacket_LoadBuddy>(50);
    Register<NetPacket_SynchPlayer, &ProcessPacket_SynchPlayer>(52);
    Register<NetPacket_SynchPlayersItems, &ProcessPacket_SynchItemOfPlayer>(53);
    Register<NetPacket_SynchBuddyOfPlayer, &ProcessPacket_SynchBuddiesOfPlayer>(54);
    Register<NetPacket_Server_MoveTo, &ProcessPacket_MoveTo>(107);
    Register<NetPacket_Server_TransmitTo, &ProcessPacket_TransmitTo>(108);
    Register<NetPacket_SynchEquipExterior, &ProcessPacket_SynchEquipExterior>(117);
    Register<NetPacket_IntString, &ProcessPacket_SynchPlayerGuildName>(236);
}

}  // namespace Tessarine

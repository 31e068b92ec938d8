/*
 * Routes five packet ids to the battle code through NetDispatch. RegisterArenaPacketHandlers ties
 * an id to a packet type and a handler; the three entry handlers pass their packet to the
 * AppDelegate, which switches the scene. The two position handlers start from the lead hero
 * instead and act when the hero's controller fights on a duel field. Without an app object, a hero
 * or such a field a packet is dropped silently, and no state is kept here between packets.
 */
#include "battle/ArenaPacketHandlers.h"

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/ArenaPackets.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace arenapackethandlers_detail {

const unsigned short c_EnterNpcRival = 264;
const unsigned short c_EnterHeroRival = 265;
const unsigned short c_EnterDuel = 266;
const unsigned short c_ResetPos = 395;
const unsigned short c_SynPos = 396;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The duel field the lead hero's controller fights on; empty otherwise.
stl::shared_ptr<BattleUnitsManager_PK> DuelField(const stl::shared_ptr<QMHeroUnit>& hero) {
    // The cast in the return gives an empty pointer for a battle that is not a
    // BattleUnitsManager_PK, so position packets that arrive during another kind of battle have no
    // effect.
    if (!hero || !hero->controller) return stl::shared_ptr<BattleUnitsManager_PK>();
    return stl::dynamic_pointer_cast<BattleUnitsManager_PK>(hero->controller->get_Battle());
}

}  // namespace arenapackethandlers_detail

namespace aph = arenapackethandlers_detail;

void ProcessPacket_EnterJJC_NpcRival(Iocp::Android::TcpClient*, NetPacket_EnterJJC_NpcRival& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_JJCScene_NpcRival(packet);
}

void ProcessPacket_EnterJJC_HeroRival(Iocp::Android::TcpClient*, NetPacket_EnterJJC_HeroRival& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_JJCScene_HeroRival(packet);
}

void ProcessPacket_EnterPK_HeroRival(Iocp::Android::TcpClient*, NetPacket_EnterPK_HeroRival& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->SwitchTo_PKScene_HeroRival(packet);
}

void ProcessPacket_Challenge_ResetPos(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    const stl::shared_ptr<QMHeroUnit> hero = aph::LeadHero();
    // DuelField also tests the hero for null, so this one check covers the dereference that
    // follows; the local hero pointer keeps the unit alive until the move is done.
    if (!aph::DuelField(hero)) return;
    hero->set_Location(cocos2d::CCPoint(static_cast<float>(packet.n1), static_cast<float>(packet.n2)), true, true);
}

void ProcessPacket_Challenge_SynPos(Iocp::Android::TcpClient*, NetPacket_IntIntInt& packet) {
    if (const stl::shared_ptr<BattleUnitsManager_PK> duel = aph::DuelField(aph::LeadHero())) duel->SynPlayerPos(packet);
}

void RegisterArenaPacketHandlers() {
    using namespace aph;
    NetDispatch::SetGamePacketHandler(
        c_EnterNpcRival, &NetDispatch::ReadThen<NetPacket_EnterJJC_NpcRival, &ProcessPacket_EnterJJC_NpcRival>);
    NetDispatch::SetGamePacketHandler(
        c_EnterHeroRival, &NetDispatch::ReadThen<NetPacket_EnterJJC_HeroRival, &ProcessPacket_EnterJJC_HeroRival>);
    NetDispatch::SetGamePacketHandler(
        c_EnterDuel, &NetDispatch::ReadThen<NetPacket_EnterPK_HeroRival, &ProcessPacket_EnterPK_HeroRival>);
    NetDispatch::SetGamePacketHandler(c_ResetPos,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_Challenge_ResetPos>);
    NetDispatch::SetGamePacketHandler(c_SynPos,
                                      &NetDispatch::ReadThen<NetPacket_IntIntInt, &ProcessPacket_Challenge_SynPos>);
}

}  // namespace Tessarine

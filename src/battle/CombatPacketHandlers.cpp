/*
 * Receives the server's combat packets and passes each to the object that acts on it. Most go to
 * the running battle field, some to the lead hero or its controller, and one to the battle scene
 * through the scene hooks. Every handler looks its target up afresh through the app delegate and
 * drops the packet when a link of that chain is missing, so nothing is stored here between
 * packets. The registration function must run before any of these ids can reach its handler.
 */
#include "battle/CombatPacketHandlers.h"

#include "app/AppDelegate.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "base/shared_ptr.h"
#include "net/NetDispatch.h"
#include "net/NetPacket.h"
#include "net/packets/CombatPackets.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace combatpackethandlers_detail {

// Ids of the server packets handled here. They must agree with the server, and the run has gaps:
// 276, 277 and 283-288 are not handled in this table.
const unsigned short c_CastSkillS = 273;
const unsigned short c_CastSkillPlayer = 274;
const unsigned short c_CastXPSkill = 275;
const unsigned short c_RoleDead = 278;
const unsigned short c_Revive = 279;
const unsigned short c_UseHpRegain = 280;
const unsigned short c_Life = 281;
const unsigned short c_WorldBossRoleNotDead = 282;
const unsigned short c_AddBuff = 289;
const unsigned short c_BuffCount = 290;
const unsigned short c_PetBuffEnd = 291;

// Returned as a shared pointer, so a handler's local copy keeps the field alive until its call is
// done, even if that call ends the battle. Empty without an app delegate or a battle.
stl::shared_ptr<BattleUnitsManager> RunningField() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->get_Battle() : stl::shared_ptr<BattleUnitsManager>();
}

// The lead hero's battle controller; empty outside a battle.
stl::shared_ptr<BattleManager> HeroController() {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    // A hero without a controller gives an empty pointer too, so callers need just one test.
    return hero ? hero->controller : stl::shared_ptr<BattleManager>();
}

}  // namespace combatpackethandlers_detail

namespace cph = combatpackethandlers_detail;

// The only handler here that compares instance ids: with instance 7 running, a cast marked 6 is
// dropped.
void ProcessPacket_Battle_CastSkill_S(Iocp::Android::TcpClient*, NetPacket_CastSkill_S2C& packet) {
    const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField();
    // A cast of another battle instance is stale.
    if (field && field->get_InstanceId() == packet.battleInstanceId)
        field->OnServerCastSkill(packet.casterBattleId, packet.skillId);
}

void ProcessPacket_Battle_CastSkill_Player(Iocp::Android::TcpClient*, NetPacket_CastSkill_Player& packet) {
    if (const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField()) field->OnPlayerCastSkill(packet);
}

// Any non-zero n1 switches the mode on, zero switches it off.
void ProcessPacket_Battle_CastXPSkill(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField()) field->OnHeroCastXPSkill(packet.n1 != 0);
}

// The field receives the battle id and finds the unit itself, unlike the handler below, which
// looks the unit up and calls its controller.
void ProcessPacket_RoleDead(Iocp::Android::TcpClient*, NetPacket_RoleDead& packet) {
    if (const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField()) field->OnRoleDead(packet.battleId);
}

void ProcessPacket_Battle_WorldBossRoleNotDead(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField();
    // Party -1 searches the opponents first, then the hero's side, because the packet carries a
    // battle id but no party.
    const stl::shared_ptr<QMBattleUnit> unit =
        field ? field->FindBattleUnit(static_cast<unsigned>(packet.n1), -1) : stl::shared_ptr<QMBattleUnit>();
    const stl::shared_ptr<BattleManager> controller = unit ? unit->controller : stl::shared_ptr<BattleManager>();
    // Calls OnDead on the unit's controller directly, without going through the field's
    // OnRoleDead. An unknown id or a unit without a controller ends here with no effect.
    if (controller) controller->OnDead();
}

// The packet has no fields, so the revival always concerns the lead hero.
void ProcessPacket_Battle_Revive(Iocp::Android::TcpClient*, NetPacket_Null&) {
    if (const stl::shared_ptr<BattleManager> controller = cph::HeroController()) controller->OnRevive();
}

void ProcessPacket_UseHpRegain(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (const stl::shared_ptr<BattleManager> controller = cph::HeroController())
        controller->OnUseRegain(packet.n1, packet.n2);
}

// Sets the life on the hero unit itself, so it needs neither a controller nor a running field,
// just a lead hero.
void ProcessPacket_Battle_Life(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (hero) hero->SetLife(static_cast<unsigned>(packet.n1));
}

void ProcessPacket_Battle_AddBuff(Iocp::Android::TcpClient*, NetPacket_BattleBuffAdd& packet) {
    if (const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField()) field->AddBuff(packet);
}

// The packet is unpacked here, since the field's BuffCount takes plain values, whereas AddBuff
// takes its packet whole.
void ProcessPacket_Battle_BuffCount(Iocp::Android::TcpClient*, NetPacket_BattleBuffCount& packet) {
    if (const stl::shared_ptr<BattleUnitsManager> field = cph::RunningField())
        field->BuffCount(packet.battleId, packet.key, packet.count);
}

// Goes to the scene hooks rather than the field; the hook is called only while a battle scene
// exists.
void ProcessPacket_Battle_PetBuffEnd(Iocp::Android::TcpClient*, NetPacket_Null&) {
    AppDelegate* app = sharedAppDelegate();
    if (CBattleScene* scene = app ? app->getBattleScene() : nullptr) AppDelegate::getSceneHooks()->onPetBuffEnd(scene);
}

// Binds each id to a ReadThen instance made from a packet type and a handler. The type must be the
// one the handler takes by reference, and a new packet needs an id constant, a handler and an
// entry here. The order of the entries carries no meaning, as each has its own id.
void RegisterCombatPacketHandlers() {
    using namespace combatpackethandlers_detail;
    NetDispatch::SetGamePacketHandler(
        c_CastSkillS, &NetDispatch::ReadThen<NetPacket_CastSkill_S2C, &ProcessPacket_Battle_CastSkill_S>);
    NetDispatch::SetGamePacketHandler(
        c_CastSkillPlayer, &NetDispatch::ReadThen<NetPacket_CastSkill_Player, &ProcessPacket_Battle_CastSkill_Player>);
    NetDispatch::SetGamePacketHandler(c_CastXPSkill,
                                      &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_Battle_CastXPSkill>);
    NetDispatch::SetGamePacketHandler(c_RoleDead, &NetDispatch::ReadThen<NetPacket_RoleDead, &ProcessPacket_RoleDead>);
    NetDispatch::SetGamePacketHandler(c_Revive, &NetDispatch::ReadThen<NetPacket_Null, &ProcessPacket_Battle_Revive>);
    NetDispatch::SetGamePacketHandler(c_UseHpRegain,
                                      &NetDispatch::ReadThen<NetPacket_IntInt, &ProcessPacket_UseHpRegain>);
    NetDispatch::SetGamePacketHandler(c_Life, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_Battle_Life>);
    NetDispatch::SetGamePacketHandler(
        c_WorldBossRoleNotDead, &NetDispatch::ReadThen<NetPacket_Int, &ProcessPacket_Battle_WorldBossRoleNotDead>);
    NetDispatch::SetGamePacketHandler(c_AddBuff,
                                      &NetDispatch::ReadThen<NetPacket_BattleBuffAdd, &ProcessPacket_Battle_AddBuff>);
    NetDispatch::SetGamePacketHandler(
        c_BuffCount, &NetDispatch::ReadThen<NetPacket_BattleBuffCount, &ProcessPacket_Battle_BuffCount>);
    NetDispatch::SetGamePacketHandler(c_PetBuffEnd,
                                      &NetDispatch::ReadThen<NetPacket_Null, &ProcessPacket_Battle_PetBuffEnd>);
}

}  // namespace Tessarine

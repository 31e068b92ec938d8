#pragma once
// The server's combat events inside a running battle: casts it confirms,
// deaths, the hero's XP mode, revival, potions and life, buffs and the end
// of the pet's buff. Each reaches the running battle field or the lead
// hero's controller; outside a battle it is dropped.

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetPacket_BattleBuffAdd;
class NetPacket_BattleBuffCount;
class NetPacket_CastSkill_Player;
class NetPacket_CastSkill_S2C;
class NetPacket_Int;
class NetPacket_IntInt;
class NetPacket_Null;
class NetPacket_RoleDead;

void ProcessPacket_Battle_CastSkill_S(Iocp::Android::TcpClient* client, NetPacket_CastSkill_S2C& packet);
void ProcessPacket_Battle_CastSkill_Player(Iocp::Android::TcpClient* client, NetPacket_CastSkill_Player& packet);
void ProcessPacket_Battle_CastXPSkill(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_RoleDead(Iocp::Android::TcpClient* client, NetPacket_RoleDead& packet);
void ProcessPacket_Battle_WorldBossRoleNotDead(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_Battle_Revive(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
void ProcessPacket_UseHpRegain(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_Battle_Life(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_Battle_AddBuff(Iocp::Android::TcpClient* client, NetPacket_BattleBuffAdd& packet);
void ProcessPacket_Battle_BuffCount(Iocp::Android::TcpClient* client, NetPacket_BattleBuffCount& packet);
void ProcessPacket_Battle_PetBuffEnd(Iocp::Android::TcpClient* client, NetPacket_Null& packet);

// 273-275, 278-282 and 289-291 on the game connection.
void RegisterCombatPacketHandlers();

}  // namespace Tessarine

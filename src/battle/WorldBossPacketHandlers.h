#pragma once
// The world boss event's server packets: its status and values kept by the
// lead hero's "GlobalBoss" subject, the boss and the other players on the
// world-boss field, the hero's shields, and the entry into the boss scene.
// Subject packets without the subject, and field packets outside a
// world-boss field or without its boss, are dropped.

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class BattleManager;
class NetPacket_EnterWroldBoss;
class NetPacket_GlobalBoss_Award;
class NetPacket_GlobalBoss_Damages;
class NetPacket_GlobalBoss_Info;
class NetPacket_Int;
class NetPacket_IntInt;
class NetPacket_Null;
class QMBattleUnit;

// Event statuses (214).
enum GlobalBossStatus : int {
    GBS_Preparing = 0,
    GBS_Running = 1,
    GBS_Survived = 2,   // over, the boss not driven off
    GBS_DrivenOff = 3,  // over, the boss driven off
    GBS_Running2 = 4,   // the same as running
};

// The boss's battle id in party 0 of the world-boss field.
const unsigned int c_WorldBossBattleId = 1;
// The shield buff: its key on the controller and its buff record.
const unsigned int c_ShellBuffKey = 99;
const unsigned int c_ShellBuffRecord = 77;
// The row of the battle-state display table whose effect file the shell shows.
const unsigned int c_ShellEffectRow = 203;

// The effect "shell" on unit while count is non-zero, gone at 0.
void ShowWorldBossShell(QMBattleUnit& unit, unsigned int count);
// The hero's shield buff: counted anew when the controller has it, else made
// from its record (a buff packet built here, never sent).
void SetWorldBossShellBuff(BattleManager& controller, unsigned int battleId, unsigned int count);

void ProcessPacket_GlobalBossStart(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GlobalBossInfo(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_Info& packet);
void ProcessPacket_GlobalBossAward(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_Award& packet);
void ProcessPacket_GlobalBossDamages(Iocp::Android::TcpClient* client, NetPacket_GlobalBoss_Damages& packet);
void ProcessPacket_GlobalBossRevive(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
void ProcessPacket_GlobalBossLife(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GlobalBossVisible(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_GlobalBoss_Shell(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_GlobalBossOtherRevive(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_EnterWorldBoss(Iocp::Android::TcpClient* client, NetPacket_EnterWroldBoss& packet);

// 214, 216, 219, 225, 228, 231-234 and 263 on the game connection.
void RegisterWorldBossPacketHandlers();

}  // namespace Tessarine

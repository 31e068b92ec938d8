#pragma once
// The server's battle entries and its leave reply: each hands its packet to
// the application's battle switch.

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetPacket_EnterBattleScene;
class NetPacket_EnterNextBattleScene;
class NetPacket_EnterTimePrision;
class NetPacket_LeaveBattleScene;

void ProcessPacket_EnterBattleScene(Iocp::Android::TcpClient* client, NetPacket_EnterBattleScene& packet);
void ProcessPacket_EnterNextBattleScene(Iocp::Android::TcpClient* client, NetPacket_EnterNextBattleScene& packet);
void ProcessPacket_EnterTimePrision(Iocp::Android::TcpClient* client, NetPacket_EnterTimePrision& packet);
void ProcessPacket_LeaveBattleScene(Iocp::Android::TcpClient* client, NetPacket_LeaveBattleScene& packet);

// 260, 261, 262 and 267 on the game connection.
void RegisterBattleEntryPacketHandlers();

}  // namespace Tessarine

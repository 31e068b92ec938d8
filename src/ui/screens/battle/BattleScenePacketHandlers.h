#pragma once
// The server's course of a battle, handed to the current battle scene only
// once it has set itself up (its ready flag); before that, or outside a
// battle, the packets are dropped. Also the battle and sweep awards (118).

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetPacket_BattleAward;
class NetPacket_BattleCompleteResult;
class NetPacket_FlashMonster;
class NetPacket_Int;
class NetPacket_JJCBattleCompleteResult;
class NetPacket_LoadBattlePlayer;
class NetPacket_Null;
class NetPacket_ResultAward;

void ProcessPacket_BattlePhaseEnd(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_BattleShowTransDoor(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
void ProcessPacket_Battle_GoToNextArea(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_Battle_FlashMonster(Iocp::Android::TcpClient* client, NetPacket_FlashMonster& packet);
void ProcessPacket_Battle_SucState(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_Battle_CompleteResult(Iocp::Android::TcpClient* client, NetPacket_BattleCompleteResult& packet);
void ProcessPacket_Battle_JJCCompleteResult(Iocp::Android::TcpClient* client,
                                            NetPacket_JJCBattleCompleteResult& packet);
void ProcessPacket_Battle_Failed(Iocp::Android::TcpClient* client, NetPacket_Null& packet);
void ProcessPacket_Battle_ResultAward(Iocp::Android::TcpClient* client, NetPacket_ResultAward& packet);
void ProcessPacket_BattleAward(Iocp::Android::TcpClient* client, NetPacket_BattleAward& packet);
void ProcessPacket_LoadBattlePlayer(Iocp::Android::TcpClient* client, NetPacket_LoadBattlePlayer& packet);
void ProcessPacket_DelBattlePlayer(Iocp::Android::TcpClient* client, NetPacket_Int& packet);

// 51, 118, 229, 283-288, 292, 293 and 297 on the game connection.
void RegisterBattleScenePacketHandlers();

}  // namespace Tessarine

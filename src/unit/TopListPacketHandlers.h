#pragma once
// The server's packets around the side battles: the arena's three leaders
// (148), the friend-battle helpers (130, 132, 133), the rob-soul replies
// (204-212), the general top list (157), the player rankings (388) and the
// timed stamina activity (323, 324). The client keeps the leaders, shows
// the rankings and keeps the timed stamina's state in the hero's fixed-time
// subject; the rest is read and dropped (no friend-battle model is kept).

#include "net/NetPacket.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class NetPacket_FriendBattle_FlushFriends;
class NetPacket_FriendBattle_SynchPassed;
class NetPacket_RobSoulFlushList;
class NetPacket_RobSoulFlushChallenge;
class NetPacket_RobSoulAward;
class NetPacket_RobSoulFlushInfo;
class NetPacket_RobSoulCircleAward;
class NetPacket_TopList;
class NetPacket_SoltTopList;

// 148: the arena's places 1 to 3 by name.
void ProcessPacket_AthleticsTopThreeName(Iocp::Android::TcpClient* client, NetPacket_3String& packet);
void ProcessPacket_FriendBattleFlush(Iocp::Android::TcpClient* client, NetPacket_FriendBattle_FlushFriends& packet);
void ProcessPacket_FriendBattleSynch(Iocp::Android::TcpClient* client, NetPacket_FriendBattle_SynchPassed& packet);
void ProcessPacket_FriendBattleAssist(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_RobSoulFlushList(Iocp::Android::TcpClient* client, NetPacket_RobSoulFlushList& packet);
void ProcessPacket_FlushChallenge(Iocp::Android::TcpClient* client, NetPacket_RobSoulFlushChallenge& packet);
void ProcessPacket_RobSoulFight(Iocp::Android::TcpClient* client, NetPacket_RobSoulAward& packet);
void ProcessPacket_RobSoulFlushInfo(Iocp::Android::TcpClient* client, NetPacket_RobSoulFlushInfo& packet);
void ProcessPacket_RobSoulAdd(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_RobSoulFightFail(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
void ProcessPacket_RobSoulStart(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_RobSoulAward(Iocp::Android::TcpClient* client, NetPacket_RobSoulCircleAward& packet);
void ProcessPacket_FlushFight(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_TopList(Iocp::Android::TcpClient* client, NetPacket_TopList& packet);
// 388: a player ranking opens the ranking dialog and fills it.
void ProcessPacket_Common_TopList(Iocp::Android::TcpClient* client, NetPacket_SoltTopList& packet);
// 323 (open state, period) and 324 (collected-periods mask).
void ProcessPacket_SynStaminaStart(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_SynGetRewardFlg(Iocp::Android::TcpClient* client, NetPacket_Int& packet);

// Puts the handlers above into the receive dispatch's table by their ids.
void RegisterTopListPacketHandlers();

}  // namespace Tessarine

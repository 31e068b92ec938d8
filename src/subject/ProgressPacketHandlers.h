#pragma once
// The small progress packets whose subjects and dialogs live with their own
// features: the hometown longing value (134), the login reward (239, 320,
// 321), the transfer to the random scene NPC (366), the seven-day login gift
// (384) and activeness (386). Each does nothing without the lead hero or the
// part it needs.

namespace Iocp {
namespace Android {
class TcpClient;
}  // namespace Android
}  // namespace Iocp

namespace Tessarine {

class NetPacket_Int;
class NetPacket_IntInt;
class NetPacket_LoginSevenDay;
class NetPacket_Active;

void ProcessPacket_YearnHometown(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_LandReward(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_SynLandRewardNum(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_LandRewardSuccess(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_RandSceneNpc(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
void ProcessPacket_LoginSevenDay(Iocp::Android::TcpClient* client, NetPacket_LoginSevenDay& packet);
void ProcessPacket_Active(Iocp::Android::TcpClient* client, NetPacket_Active& packet);
void RegisterProgressPacketHandlers();

}  // namespace Tessarine

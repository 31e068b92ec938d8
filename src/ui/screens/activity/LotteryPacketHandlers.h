#pragma once
// The server's lottery packets: the luxury draw's reply, award, state,
// records and exchange (344-350), the normal draw's reply, state and records
// (351-354). They store the subjects' fields and refresh the lottery screen's
// wheels while they are shown. Handlers run on the main thread inside the
// receive dispatch.

#include "net/NetPacket.h"
#include "net/packets/ActivityPackets.h"
#include "net/packets/WalletPackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 344: (free draws, points).
void ProcessPacket_ShootSun_ReturnInfo(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 345: the award state.
void ProcessPacket_ShootSun_AwardGift(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
void ProcessPacket_ShootSun_Info(Iocp::Android::TcpClient* client, NetPacket_ShootSunInfo& packet);
void ProcessPacket_ShootSun_AllRecord(Iocp::Android::TcpClient* client, NetPacket_ShootSunRecords& packet);
// 348: (item record id, player name).
void ProcessPacket_ShootSun_SingleRecord(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
// 349: the ranking is not shown.
void ProcessPacket_ShootSun_TopList(Iocp::Android::TcpClient* client, NetPacket_ShootSunRecords& packet);
// 350: the taken exchange prizes, a bit each.
void ProcessPacket_ShootSun_RedeemItem(Iocp::Android::TcpClient* client, NetPacket_Int& packet);
// 351: (free draws, draws today, cool-down).
void ProcessPacket_LotteryDraw_ReturnInfo(Iocp::Android::TcpClient* client, NetPacket_IntIntInt& packet);
void ProcessPacket_LotteryDraw_Info(Iocp::Android::TcpClient* client, NetPacket_LotteryDrawInfo& packet);
void ProcessPacket_LotteryDraw_AllRecord(Iocp::Android::TcpClient* client, NetPacket_ShootSunRecords& packet);
// 354: (item record id, player name).
void ProcessPacket_LotteryDraw_SingleRecord(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);

void RegisterLotteryPacketHandlers();

// The award display (79) of kind 1 (luxury) or 4 (normal): the wheel of that
// kind spins when the screen and that wheel are shown; other kinds and a
// hidden wheel do nothing. True when a wheel took the packet.
bool ShowLotteryAward(NetPacket_AwardItemsShowTip& packet);

}  // namespace Tessarine

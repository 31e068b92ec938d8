#pragma once
// The server's achievement packets: the achievement data (339, ignored), one
// type's progress (340), the whole progress map (341), the answer to a gift
// claim (342) and the main scene's red-point notice (343, ignored). They
// change the lead hero's achievement subject and refresh the achievements
// screen. Handlers run on the main thread inside the receive dispatch.

#include "net/NetPacket.h"
#include "net/packets/StorePackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

void ProcessPacket_Achievement_GetData(Iocp::Android::TcpClient* client, NetPacket_Achievement& packet);
// The new state's type and progress value.
void ProcessPacket_Achievement_Update(Iocp::Android::TcpClient* client, NetPacket_AchievementUpdate& packet);
void ProcessPacket_Achievement_SyncProgress(Iocp::Android::TcpClient* client,
                                            NetPacket_AchievementProgress& packet);
// The result's toast, then the type's gift flags, its row and the group marks.
void ProcessPacket_Achievement_AwardGift(Iocp::Android::TcpClient* client, NetPacket_AchievementAwardGift& packet);
void ProcessPacket_Notify_RedPoint(Iocp::Android::TcpClient* client, NetPacket_NotifyPointMainScenne& packet);

void RegisterAchievementPacketHandlers();

}  // namespace Tessarine

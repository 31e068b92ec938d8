#pragma once
// The server's famous-person packets: a person joins or a relation changes
// (252), visits start and end (255), visit times and data (256, 257) and the
// formation in force (258). They change the lead hero's famous persons and
// update the famous-person dialog, which they build hidden when needed.
// Handlers run on the main thread inside the receive dispatch.

#include "net/NetPacket.h"
#include "net/packets/FamousPackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

void ProcessPacket_Famous(Iocp::Android::TcpClient* client, NetPacket_ChangeFamous& packet);
// 253: only makes sure the dialog exists.
void ProcessPacket_FamousExchangeTime(Iocp::Android::TcpClient* client, NetPacket_FamousUpdate& packet);
void ProcessPacket_FamousVisit(Iocp::Android::TcpClient* client, NetPacket_FamousVisit& packet);
// 256: (famous id, seconds left of that person's visit).
void ProcessPacket_SynFamousVisitTime(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 257: (data kind, value).
void ProcessPacket_SynFamousVisitData(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 258: the formation record now in force.
void ProcessPacket_SynFamousFormationData(Iocp::Android::TcpClient* client, NetPacket_Int& packet);

void RegisterFamousPacketHandlers();

}  // namespace Tessarine

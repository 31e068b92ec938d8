#pragma once
// The server's game-activity packet (329): activity starts, entries, finishes,
// ends, bought entries, the thief hunt's state and the daily clear. It keeps
// the hero's "Activity" subject and refreshes the two activity screens that
// have been built. Handlers run on the main thread inside the receive dispatch.

#include "net/NetPacket.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

// 329: (value, kind).
void ProcessPacket_GameActivity(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);

void RegisterGameActivityPacketHandlers();

// The next reply decides the main buttons' highlights again (they are
// decided once per run).
void ResetGameActivityFirstReply();

}  // namespace Tessarine

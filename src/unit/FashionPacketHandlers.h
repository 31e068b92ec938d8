#pragma once
// The fashion a unit wears (its model file) and the server's packets that
// change it, with the forge result: 78 the forge answer, 367 the hero's new
// fashion, 368 another player's. Handlers run on the main thread inside the
// receive dispatch and do nothing when what they need is missing.

#include <cstdint>

#include "net/NetPacket.h"
#include "net/packets/EquipPackets.h"

namespace Iocp {
namespace Android {
class TcpClient;
}
}  // namespace Iocp

namespace Tessarine {

class FashionAttribute;

// The fashion record of a profession and fashion kind: among the records with
// ids 1 up to the table's record count, the last of that profession and kind.
// With none, null, or with fallback set record 1 (logged; null when the table
// has no record 1 either).
const FashionAttribute* FindFashionRecord(uint32_t profession, uint32_t fashionKind, bool fallback);

// 78 (result, unused text): 0 the forge succeeded, 1 it failed.
void ProcessPacket_SynEquipData(Iocp::Android::TcpClient* client, NetPacket_IntString& packet);
// 367 (fashion kind, value for the fashion subject): the lead hero's fashion.
void ProcessPacket_ChangeFashion(Iocp::Android::TcpClient* client, NetPacket_IntInt& packet);
// 368: the fashion of a unit in the hero's scene.
void ProcessPacket_SynchPlayerFashion(Iocp::Android::TcpClient* client, NetPacket_SynchPlayerFashion& packet);

// Puts the handlers above into the receive dispatch's table by their ids.
void RegisterFashionPacketHandlers();

}  // namespace Tessarine

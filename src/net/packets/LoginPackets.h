#pragma once
// Packets of the handshake, heartbeat, result and server-list exchanges. All
// of them are generic or shared classes of net/NetPacket.h: the handshake and
// the server-list request (6 and 17 out) are NetPacket_IntIntString, the
// version reply (6 in) NetPacket_IntInt, the heartbeat (10) NetPacket_Ping,
// the result (9) NetPacket_IntString and the server list (8)
// NetPacket_ListGameServer.

#include "net/NetPacket.h"

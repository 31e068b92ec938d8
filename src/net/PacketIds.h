#pragma once
// The packet ids of both directions: for each id the handler (received) or
// sending operation (sent) and the packet class that carries it.
#include <cstddef>

namespace Tessarine {

// Seen from the client: Received = server to client, Sent = client to server.
enum NetDirection {
    NetDirection_Received = 0,
    NetDirection_Sent = 1,
};

struct PacketIdInfo {
    unsigned short id;
    // Received: the handler is ProcessPacket_<name>. Sent: the sending operation.
    const char* name;
    // Full class name ("NetPacket_IntInt", "NetPacketSynchPet"); empty for the
    // merged packet, whose handler takes the frame's stream.
    const char* className;
    // What a sent packet carries, where the name alone does not say; else null.
    const char* note;
};

// The game connection, sorted by id.
extern const PacketIdInfo c_ReceivedPacketIds[];
extern const size_t c_ReceivedPacketIdCount;
extern const PacketIdInfo c_SentPacketIds[];
extern const size_t c_SentPacketIdCount;

// The server-list connection: 17 out, 8 and 9 back.
extern const PacketIdInfo c_SvrlistReceivedPacketIds[];
extern const size_t c_SvrlistReceivedPacketIdCount;
extern const PacketIdInfo c_SvrlistSentPacketIds[];
extern const size_t c_SvrlistSentPacketIdCount;

// Null when the id is not in that direction's table.
const PacketIdInfo* FindPacketId(NetDirection dir, unsigned short id);
const PacketIdInfo* FindSvrlistPacketId(NetDirection dir, unsigned short id);

}  // namespace Tessarine

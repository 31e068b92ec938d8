#pragma once
// Packets of walking in the main scene and of the players' fashion.

#include "net/NetPacket.h"

namespace Tessarine {

// The end of the hero's new path, in scene coordinates truncated toward zero
// (id 107, client to server).
class NetPacket_Client_MoveTo : public NetPacket {
public:
    explicit NetPacket_Client_MoveTo(unsigned short packetId) : NetPacket(packetId), x(0), y(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int x;
    int y;
};

// A unit walks to a point (id 107, server to client).
class NetPacket_Server_MoveTo : public NetPacket {
public:
    explicit NetPacket_Server_MoveTo(unsigned short packetId) : NetPacket(packetId), unitId(0), x(0), y(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int unitId;
    int x;
    int y;
};

// A unit is placed at a point at once (id 108).
class NetPacket_Server_TransmitTo : public NetPacket {
public:
    explicit NetPacket_Server_TransmitTo(unsigned short packetId)
        : NetPacket(packetId), unitId(0), x(0), y(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int unitId;
    int x;
    int y;
};

// Another player's fashion (id 368).
class NetPacket_SynchPlayerFashion : public NetPacket {
public:
    explicit NetPacket_SynchPlayerFashion(unsigned short packetId)
        : NetPacket(packetId), unitId(0), fashionKind(0), vipLevel(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int unitId;
    unsigned int fashionKind;  // FashionClassify
    unsigned int vipLevel;
};

}  // namespace Tessarine

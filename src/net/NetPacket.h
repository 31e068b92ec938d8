#pragma once
// Packet base and the generic packets whose names spell their fields, and the
// shared packets with a fixed layout.
#include <set>
#include <vector>

#include "net/NetStream.h"

namespace Tessarine {

class NetPacket {
public:
    explicit NetPacket(unsigned short packetId) : id(packetId) {}
    virtual ~NetPacket() {}

    // Reads the fields in order; failures show in the stream's error flag.
    virtual bool OnRead(const NetReadStream& in) = 0;
    // Appends the fields in order.
    virtual bool OnWrite(NetWriteStream& out) = 0;
    // Takes the id from the frame, reads the fields; true only without error.
    virtual bool ReadStream(const NetReadStream& in);

    // Whole frame: header then fields. False (and out left as it was) when the
    // frame would not fit the 16-bit length.
    bool WriteFrame(NetWriteStream& out);

    unsigned short id;
};

class NetPacket_Null : public NetPacket {
public:
    explicit NetPacket_Null(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
};

class NetPacket_Int : public NetPacket {
public:
    explicit NetPacket_Int(unsigned short packetId) : NetPacket(packetId), n1(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
};

class NetPacket_IntInt : public NetPacket {
public:
    explicit NetPacket_IntInt(unsigned short packetId) : NetPacket(packetId), n1(0), n2(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
    int n2;
};

class NetPacket_IntIntInt : public NetPacket {
public:
    explicit NetPacket_IntIntInt(unsigned short packetId) : NetPacket(packetId), n1(0), n2(0), n3(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
    int n2;
    int n3;
};

class NetPacket_Int64 : public NetPacket {
public:
    explicit NetPacket_Int64(unsigned short packetId) : NetPacket(packetId), n1(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    long long n1;
};

class NetPacket_IntInt64 : public NetPacket {
public:
    explicit NetPacket_IntInt64(unsigned short packetId) : NetPacket(packetId), n1(0), n2(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    long long n1;
    long long n2;
};

class NetPacket_IntIntInt64 : public NetPacket {
public:
    explicit NetPacket_IntIntInt64(unsigned short packetId) : NetPacket(packetId), n1(0), n2(0), n3(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    long long n1;
    long long n2;
    long long n3;
};

class NetPacket_String : public NetPacket {
public:
    explicit NetPacket_String(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    kdx_singlebyte::XString str1;
};

class NetPacket_StringString : public NetPacket {
public:
    explicit NetPacket_StringString(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    kdx_singlebyte::XString str1;
    kdx_singlebyte::XString str2;
};

class NetPacket_3String : public NetPacket {
public:
    explicit NetPacket_3String(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    kdx_singlebyte::XString str1;
    kdx_singlebyte::XString str2;
    kdx_singlebyte::XString str3;
};

class NetPacket_4String : public NetPacket {
public:
    explicit NetPacket_4String(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    kdx_singlebyte::XString str1;
    kdx_singlebyte::XString str2;
    kdx_singlebyte::XString str3;
    kdx_singlebyte::XString str4;
};

class NetPacket_5String : public NetPacket {
public:
    explicit NetPacket_5String(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    kdx_singlebyte::XString str1;
    kdx_singlebyte::XString str2;
    kdx_singlebyte::XString str3;
    kdx_singlebyte::XString str4;
    kdx_singlebyte::XString str5;
};

class NetPacket_IntString : public NetPacket {
public:
    explicit NetPacket_IntString(unsigned short packetId) : NetPacket(packetId), n1(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
    kdx_singlebyte::XString str1;
};

class NetPacket_IntIntString : public NetPacket {
public:
    explicit NetPacket_IntIntString(unsigned short packetId) : NetPacket(packetId), n1(0), n2(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
    int n2;
    kdx_singlebyte::XString str1;
};

class NetPacket_IntIntIntString : public NetPacket {
public:
    explicit NetPacket_IntIntIntString(unsigned short packetId) : NetPacket(packetId), n1(0), n2(0), n3(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
    int n2;
    int n3;
    kdx_singlebyte::XString str1;
};

class NetPacket_IntStringString : public NetPacket {
public:
    explicit NetPacket_IntStringString(unsigned short packetId) : NetPacket(packetId), n1(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int n1;
    kdx_singlebyte::XString str1;
    kdx_singlebyte::XString str2;
};

class NetPacket_Guid : public NetPacket {
public:
    explicit NetPacket_Guid(unsigned short packetId) : NetPacket(packetId), guid() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    _GUID guid;
};

class NetPacket_Ping : public NetPacket {
public:
    explicit NetPacket_Ping(unsigned short packetId) : NetPacket(packetId), value(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned long long value;  // 8 raw bytes as held in memory
};

// A chunk of a file the server sends (id 2). The chunk points into the
// received frame; a handler that keeps the bytes copies them.
class NetPacket_DownloadFile : public NetPacket {
public:
    explicit NetPacket_DownloadFile(unsigned short packetId)
        : NetPacket(packetId), fileSize(0), offset(0), requestId(0), data(nullptr), dataLength(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    int fileSize;          // total size in bytes, or a negative status
    unsigned int offset;   // where this chunk goes in the file
    unsigned int requestId;
    const char* data;
    unsigned long dataLength;
};

// The server-list reply (id 8).
class NetPacket_ListGameServer : public NetPacket {
public:
    // Counts beyond these are refused on reading; a record with more platform
    // names than the bound is written without names.
    static constexpr unsigned long c_MaxServers = 4096;
    static constexpr unsigned long c_MaxPlatformNames = 500;

    struct ServerRecord {
        ServerRecord() : port(0), serverId(0) {}
        kdx_singlebyte::XString name;
        kdx_singlebyte::XString host;
        unsigned int port;
        unsigned char serverId;
        std::set<kdx_singlebyte::XString> platforms;
    };

    explicit NetPacket_ListGameServer(unsigned short packetId) : NetPacket(packetId), defaultIndex(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned short defaultIndex;
    std::vector<ServerRecord> servers;
};

// One pet of a pet list (id 307): w[0] owner (0 = the lead hero), w[1] pet
// record id (0xFFFFFFFF ends the list), w[2] experience, w[3] level,
// w[4] quality, w[5] stars, w[6..8] strength / intelligence / muscle growth,
// w[9] carried flag, w[10] pet-egg record id; d[0..3] the internal-dan slots.
class NetPacketSynchPet : public NetPacket {
public:
    explicit NetPacketSynchPet(unsigned short packetId) : NetPacket(packetId), w(), d() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned int w[11];
    int d[4];
};

}  // namespace Tessarine

#pragma once
// Packet base and the generic packets whose names spell their fields.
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

}  // namespace Tessarine

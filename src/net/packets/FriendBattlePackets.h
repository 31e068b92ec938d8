#pragma once
// Packets of the friend battle, the rob-soul event and the general top list.
// The client reads most of them without acting on them.
#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// The three friends offered as battle helpers: always three, no count (130).
class NetPacket_FriendBattle_FlushFriends : public NetPacket {
public:
    static constexpr unsigned int c_FriendCount = 3;

    struct FriendInfo {
        FriendInfo() : level(0), profession(0) {}
        kdx_singlebyte::XString roleName;
        unsigned char level;
        unsigned char profession;  // low 3 bits used
    };

    explicit NetPacket_FriendBattle_FlushFriends(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    FriendInfo friends[c_FriendCount];
};

// The passed list of the friend battle (132).
class NetPacket_FriendBattle_SynchPassed : public NetPacket {
public:
    static constexpr unsigned long c_MaxPassed = 1000;

    explicit NetPacket_FriendBattle_SynchPassed(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<kdx_singlebyte::XString> passed;
};

// One rob-soul opponent.
struct RobSoulFlushListUnitInfo {
    RobSoulFlushListUnitInfo() : values() {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    // Smallest encoded unit: an empty name and four one-byte varints.
    static constexpr unsigned long c_MinBytes = 5;

    kdx_singlebyte::XString roleName;
    int values[4];  // the server's own
};

// Rob-soul opponents (204).
class NetPacket_RobSoulFlushList : public NetPacket {
public:
    static constexpr unsigned long c_MaxUnits = 1000;

    explicit NetPacket_RobSoulFlushList(unsigned short packetId) : NetPacket(packetId), value1(0), value2(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int value1;
    int value2;
    std::vector<RobSoulFlushListUnitInfo> units;
};

// One rob-soul challenger (211).
class NetPacket_RobSoulFlushChallenge : public NetPacket {
public:
    explicit NetPacket_RobSoulFlushChallenge(unsigned short packetId) : NetPacket(packetId), value(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int value;
    RobSoulFlushListUnitInfo unit;
};

// A rob-soul fight's award (205).
class NetPacket_RobSoulAward : public NetPacket {
public:
    explicit NetPacket_RobSoulAward(unsigned short packetId) : NetPacket(packetId), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int values[3];
    kdx_singlebyte::XString text;
};

// Rob-soul state (206).
class NetPacket_RobSoulFlushInfo : public NetPacket {
public:
    explicit NetPacket_RobSoulFlushInfo(unsigned short packetId) : NetPacket(packetId), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int values[7];
};

// A rob-soul cycle's award (210).
class NetPacket_RobSoulCircleAward : public NetPacket {
public:
    explicit NetPacket_RobSoulCircleAward(unsigned short packetId) : NetPacket(packetId), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int values[3];
};

// The general top list of one kind (157).
class NetPacket_TopList : public NetPacket {
public:
    static constexpr unsigned long c_MaxRows = 1000;

    struct UnitInfo {
        UnitInfo() : value1(0), value2(0), value3(0) {}
        bool Read(const NetReadStream& in);
        void Write(NetWriteStream& out) const;

        // Smallest encoded row: two one-byte varints, an empty name, a raw u32.
        static constexpr unsigned long c_MinBytes = 7;

        int value1;
        int value2;
        kdx_singlebyte::XString roleName;
        unsigned int value3;  // raw u32
    };

    explicit NetPacket_TopList(unsigned short packetId) : NetPacket(packetId), listKind(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int listKind;
    std::vector<UnitInfo> rows;
};

}  // namespace Tessarine

#pragma once
// Packets of the famous persons: relation changes, visits and gifts. Their
// fields are raw little-endian words.
#include "base/KdxHelper.h"
#include "net/NetPacket.h"

namespace Tessarine {

// A person joins the hero or a relation changed (id 252).
class NetPacket_ChangeFamous : public NetPacket {
public:
    // Change kinds.
    static constexpr unsigned int c_KindJoin = 15;
    static constexpr unsigned int c_KindRelation = 16;

    explicit NetPacket_ChangeFamous(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int changeKind;
    unsigned int famousId;       // FamousAttribute record
    unsigned int relationState;
    unsigned int giftFlags;      // bit n: reward of relation step n obtained
    unsigned int relationValue;
    unsigned int valueB;         // join: stored with value A
    unsigned int valueA;         // join: when not 0, stored together with B
    unsigned char showFlag;      // non-zero: present the change in the dialog
};

// Id 253.
class NetPacket_FamousUpdate : public NetPacket {
public:
    explicit NetPacket_FamousUpdate(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    _GUID guid;
    unsigned int value;
};

// A visit (id 255, both directions).
class NetPacket_FamousVisit : public NetPacket {
public:
    // Kinds.
    static constexpr unsigned int c_KindStart = 19;
    static constexpr unsigned int c_KindEnd = 20;
    static constexpr unsigned int c_KindFinishForGold = 22;
    static constexpr unsigned int c_KindBuyVisit = 24;

    explicit NetPacket_FamousVisit(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int famousId;
    unsigned int kind;
    unsigned int eventType;
    unsigned int valueP;
    unsigned int valueQ;
    _GUID guid;
    unsigned int valueR;
};

// A gift to a famous person (id 251, client to server).
class NetPacket_FamousConnect : public NetPacket {
public:
    // What the second field always carries.
    static constexpr unsigned int c_GiveGoodsKind = 10;

    explicit NetPacket_FamousConnect(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int famousId;
    unsigned int kind;       // c_GiveGoodsKind
    unsigned int giftIndex;  // within the record's gift list
    unsigned int unused;     // not filled by the sender: sent as 0
    unsigned int goldPrice;  // of that gift
};

}  // namespace Tessarine

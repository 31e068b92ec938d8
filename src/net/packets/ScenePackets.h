#pragma once
// Packets of the scene's units (other players, NPCs) and of the player on
// show: another player's details, buddies and items, asked for by role name.

#include "base/XString.h"
#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"

namespace Tessarine {

// Another player enters the scene (id 48).
class NetPacket_LoadPlayer : public NetPacket {
public:
    explicit NetPacket_LoadPlayer(unsigned short packetId)
        : NetPacket(packetId), unitId(0), level(0), x(0), y(0), profession(0), carriedPetId(0),
          petLabelValue(0), fashionKind(0), vipLevel(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int unitId;
    unsigned int level;
    int x;
    int y;
    kdx_singlebyte::XString roleName;
    kdx_singlebyte::XString showName;
    kdx_singlebyte::XString guildName;
    unsigned char profession;
    unsigned int carriedPetId;   // pet record id for the unit's pet shape
    unsigned int petLabelValue;  // shown on the carried pet's name label
    unsigned int fashionKind;
    unsigned int vipLevel;       // 0 = none
};

// An NPC enters the scene (id 49).
class NetPacket_LoadPopulace : public NetPacket {
public:
    // Flag bit: the NPC reports interactions to the server.
    static constexpr unsigned char c_FlagReportInteraction = 0x20;

    explicit NetPacket_LoadPopulace(unsigned short packetId)
        : NetPacket(packetId), unitId(0), npcId(0), x(0), y(0), scale(0.0f), flags(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int unitId;
    unsigned int npcId;  // NPC record id
    int x;
    int y;
    float scale;         // scale of the NPC's shape
    unsigned char flags;
};

// Id 50: four raw values the client does not use.
class NetPacket_LoadBuddy : public NetPacket {
public:
    explicit NetPacket_LoadBuddy(unsigned short packetId) : NetPacket(packetId), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int values[4];
};

// Details of the player on show (id 52).
class NetPacket_SynchPlayer : public NetPacket {
public:
    static constexpr unsigned int c_RatingCount = 7;
    // Stats of a battle data block, in its order.
    static constexpr unsigned int c_BattleDataStats = 14;

    explicit NetPacket_SynchPlayer(unsigned short packetId)
        : NetPacket(packetId), profession(0), unitId(0), level(0), vipLevel(0), carriedPetId(0),
          fashionKind(0), ratings(), battleData() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    kdx_singlebyte::XString roleName;
    kdx_singlebyte::XString showName;
    unsigned char profession;
    kdx_singlebyte::XString guildName;
    unsigned int unitId;
    unsigned int level;
    unsigned int vipLevel;
    unsigned int carriedPetId;
    unsigned int fashionKind;
    unsigned int ratings[c_RatingCount];  // the role attribute panel's rating values
    // The value of each stat pair; its second component is always 0.
    unsigned int battleData[c_BattleDataStats];
};

// One page of items of the player on show (id 53).
class NetPacket_SynchPlayersItems : public NetPacket {
public:
    // The packet holds at most this many records; a larger count fails the read.
    static constexpr unsigned int c_MaxGoods = 12;

    explicit NetPacket_SynchPlayersItems(unsigned short packetId)
        : NetPacket(packetId), unit(0), goodsCount(0) {}
    bool OnRead(const NetReadStream& in) override;
    // Writes no more than c_MaxGoods records, with the count it writes.
    bool OnWrite(NetWriteStream& out) override;

    int unit;                 // 0 the player, k >= 1 its k-th buddy, negative: no more items
    unsigned int goodsCount;  // records used in goods
    GoodsNetDefine goods[c_MaxGoods];
};

// One buddy of the player on show (id 54). Buddy id 0 ends the buddies and
// nothing else is on the wire.
class NetPacket_SynchBuddyOfPlayer : public NetPacket {
public:
    explicit NetPacket_SynchBuddyOfPlayer(unsigned short packetId)
        : NetPacket(packetId), buddyId(0), slot(0), reserved1(0), level(0), reserved2(0), reserved3(0),
          battleData() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int buddyId;     // buddy record id; 0 = no more buddies
    unsigned char slot;       // 1-based
    unsigned char reserved1;  // not used by the client
    unsigned int level;
    unsigned int reserved2;   // not used by the client
    unsigned int reserved3;   // not used by the client
    unsigned int battleData[NetPacket_SynchPlayer::c_BattleDataStats];
};

// Id 117: two raw values the client does not use.
class NetPacket_SynchEquipExterior : public NetPacket {
public:
    explicit NetPacket_SynchEquipExterior(unsigned short packetId) : NetPacket(packetId), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int values[2];
};

}  // namespace Tessarine

#pragma once
// Packets of the wallets: slot counts, slot contents and stacks from the
// server, and the slot operations the units ask for.

#include <vector>

#include "net/NetPacket.h"
#include "net/packets/HeroPackets.h"

namespace Tessarine {

// A wallet's new slot count (id 62).
class NetPacket_WalletQuerySlot : public NetPacket {
public:
    explicit NetPacket_WalletQuerySlot(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), walletNumber(0), slotCount(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char walletNumber;
    int slotCount;
};

// One slot receives new goods or is emptied (id 63). On the wire the wallet
// number shares its byte with the flag that says a goods record follows.
class NetPacket_WalletSlotChanged : public NetPacket {
public:
    static constexpr unsigned char c_GoodsFollowBit = 0x80;

    explicit NetPacket_WalletSlotChanged(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), walletNumber(0), hasGoods(false), stackChange(0), slot(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char walletNumber;  // bits 0-6 of the byte
    bool hasGoods;               // bit 7: goods travels
    unsigned char stackChange;   // to announce; 0 = none
    unsigned int slot;
    GoodsNetDefine goods;  // only with hasGoods
};

// A stack count changes, or a negative slot empties the whole wallet (id 64).
class NetPacket_WalletSlotNumber : public NetPacket {
public:
    explicit NetPacket_WalletSlotNumber(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), walletNumber(0), stackChange(0), slot(0), stackCount(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char walletNumber;
    unsigned char stackChange;  // to announce; 0 = none
    int slot;                   // negative: the whole wallet is emptied
    unsigned int stackCount;    // travels only with a slot of 0 or more
};

// The goods of a slot are removed (id 66).
class NetPacket_WalletRemoveSlot : public NetPacket {
public:
    explicit NetPacket_WalletRemoveSlot(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), walletNumber(0), slot(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char walletNumber;  // the byte as sent: bits 0-6 name the wallet
    unsigned int slot;
};

// One item of an award.
struct AwardItemNetDefine {
    AwardItemNetDefine() : itemId(0), count(0) {}
    unsigned int itemId;  // item record id
    unsigned int count;
};

// Items to show as an award (id 79).
class NetPacket_AwardItemsShowTip : public NetPacket {
public:
    static constexpr unsigned long c_MaxItems = 65535;

    explicit NetPacket_AwardItemsShowTip(unsigned short packetId) : NetPacket(packetId), showWhere(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    // 1 luxury lottery, 2 main scene, 4 normal lottery, 5 chest opening,
    // other values the current battle or main scene.
    int showWhere;
    std::vector<AwardItemNetDefine> items;
};

// An operation on one slot (id 69).
class NetPacket_WalletUseGoods : public NetPacket {
public:
    explicit NetPacket_WalletUseGoods(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), walletNumber(0), operation(0), slot(0), parameter(0),
          parameter2(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;  // the acting unit
    unsigned char walletNumber;
    // 0 abandon, 1 equip or take off, 2 use, 4 buy back, 5 buy from the
    // treasure wallet, 6 forge.
    unsigned char operation;
    unsigned int slot;
    unsigned char parameter;   // forge: the forge argument
    unsigned char parameter2;  // always 0
};

// Inlaying a gem into equipment or taking one out (id 73).
class NetPacket_InalyGem : public NetPacket {
public:
    explicit NetPacket_InalyGem(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), mode(0), equipSlot(0), secondSlot(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char mode;  // 1 inlay, 0 take out
    unsigned int equipSlot;
    // Inlay: the gem's slot in the gem wallet; take out: the gem position on the equipment.
    unsigned int secondSlot;
};

// Forging magic equipment (id 75).
class NetPacket_ForgeMagicEquip : public NetPacket {
public:
    explicit NetPacket_ForgeMagicEquip(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), flag1(0), flag2(0), slot(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char flag1;
    unsigned char flag2;
    unsigned int slot;
};

// Advancing equipment (id 77).
class NetPacket_Advanced : public NetPacket {
public:
    explicit NetPacket_Advanced(unsigned short packetId)
        : NetPacket(packetId), unitIndex(0), walletNumber(0), slot(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;
    unsigned char unitIndex;
    unsigned char walletNumber;
    unsigned int slot;  // raw on the wire
};

}  // namespace Tessarine

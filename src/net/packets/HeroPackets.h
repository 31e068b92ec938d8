#pragma once
// Packets of the hero and subject loading exchange, and the goods record that
// the wallet, item and player-on-show packets share.

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// One goods of a wallet page or an item list.
struct GoodsNetDefine {
    GoodsNetDefine() : itemId(0), slot(0), count(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int itemId;  // item record id
    unsigned int slot;    // slot in the wallet
    unsigned int count;   // stack count
    kdx_singlebyte::XString xml;  // the goods' own state as XML text
};

// Role creation (39, client to server).
class NetPacket_NewHero : public NetPacket {
public:
    explicit NetPacket_NewHero(unsigned short packetId) : NetPacket(packetId), profession(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    kdx_singlebyte::XString roleName;  // as typed by the player
    unsigned char profession;          // raw u8
};

// The lead hero (40). The server number goes on the wire before the GUID.
class NetPacket_LoadHero : public NetPacket {
public:
    // Set in `profession`: the client must not request the wallets.
    static constexpr unsigned char c_NoWalletRequestBit = 0x80;

    explicit NetPacket_LoadHero(unsigned short packetId)
        : NetPacket(packetId), profession(0), currency0(0), currency1(0), level(0), guid(), serverNumber(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    kdx_singlebyte::XString roleName;  // the name the server knows the role by
    kdx_singlebyte::XString showName;  // the displayed name
    unsigned char profession;          // bits 0-6; bit 7 see c_NoWalletRequestBit
    unsigned int currency0;
    unsigned int currency1;
    unsigned int level;
    kdx_singlebyte::XString xml;       // the hero's state as an XML snapshot
    _GUID guid;
    unsigned int serverNumber;
    kdx_singlebyte::XString paymentText;  // handed with every payment request
    kdx_singlebyte::XString secondText;
};

// One page of one subject (41, server to client). Both sequences negative:
// the end marker of the loading exchange.
class NetPacket_SynchSubject : public NetPacket {
public:
    explicit NetPacket_SynchSubject(unsigned short packetId) : NetPacket(packetId), sequenceA(0), sequenceB(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    short sequenceA;  // raw i16; 0 or more asks for an acknowledgement
    short sequenceB;  // raw i16; the acknowledgement carries B + 1
    kdx_singlebyte::XString name;
    kdx_singlebyte::XString xml;
};

// One subject, enabled if needed (42).
class NetPacket_EnableSubject : public NetPacket {
public:
    explicit NetPacket_EnableSubject(unsigned short packetId) : NetPacket(packetId), owner(0), minorIndex(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int owner;  // 0 = the lead hero, else the hero of the player on show
    short minorIndex;    // raw i16; above 0 addresses a minor of a major subject
    kdx_singlebyte::XString name;
    kdx_singlebyte::XString xml;
};

// A subject name (43); the client ignores it.
class NetPacket_DeleteSubject : public NetPacket {
public:
    explicit NetPacket_DeleteSubject(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    kdx_singlebyte::XString name;
};

// Enter a map (44).
class NetPacket_EnterScene : public NetPacket {
public:
    explicit NetPacket_EnterScene(unsigned short packetId) : NetPacket(packetId), x(0), y(0), unitId(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    kdx_singlebyte::XString sceneName;  // the scene file is "scene/" + this
    kdx_singlebyte::XString packKey;    // on-demand pack of the scene
    kdx_singlebyte::XString command;    // run by the main scene after the switch
    int x;                 // raw i32, hero position
    int y;                 // raw i32
    unsigned int unitId;   // raw u32, the hero's unit id in this scene
};

// One buddy of the lead hero (58, server to client). A record id of 0 is
// sent alone: nothing else follows it.
class NetPacket_SynchBuddy : public NetPacket {
public:
    // Set in `mode`: the buddy is dismissed.
    static constexpr unsigned char c_DismissedBit = 0x80;

    explicit NetPacket_SynchBuddy(unsigned short packetId)
        : NetPacket(packetId), recordId(0), slot(0), keptByte(0), mode(0), level(0), exp(0), unused(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int recordId;   // 0 = nothing
    unsigned char slot;      // 1-based
    unsigned char keptByte;  // kept on the buddy unit
    unsigned char mode;      // bits 0-6: 0 loading, 1 add, 2+ replace; bit 7 see c_DismissedBit
    unsigned int level;
    unsigned int exp;
    unsigned int unused;
};

// One page of one wallet of one unit (67, both directions), at most
// c_MaxGoods records.
class NetPacket_WalletSynchClient : public NetPacket {
public:
    static constexpr unsigned int c_MaxGoods = 16;
    // `unit` of the page that says every wallet was sent.
    static constexpr unsigned char c_AllWalletsUnit = 255;
    // Set in `wallet`: this wallet is complete.
    static constexpr unsigned char c_WalletCompleteBit = 0x80;

    explicit NetPacket_WalletSynchClient(unsigned short packetId)
        : NetPacket(packetId), unit(0), wallet(0), count(0) {}
    // A count above c_MaxGoods fails the read; writing sends at most c_MaxGoods.
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char unit;    // 0 = the lead hero, k = its k-th equippable unit
    unsigned char wallet;  // bits 0-6: wallet number; bit 7 see c_WalletCompleteBit
    unsigned int count;    // records used in `goods`
    GoodsNetDefine goods[c_MaxGoods];
};

}  // namespace Tessarine

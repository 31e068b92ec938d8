#pragma once
// Packets of the home farm: planting and a friend's home with its fields.

#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// A crop planted on a field (id 91, both directions).
class NetPacket_Plant : public NetPacket {
public:
    explicit NetPacket_Plant(unsigned short packetId)
        : NetPacket(packetId), fieldIndex(0), cropKind(0), quality(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int fieldIndex;  // varint
    int cropKind;             // zigzag
    int quality;              // zigzag
};

// One field of a friend's farm.
struct FarmFieldDefine {
    FarmFieldDefine() : fieldIndex(0), cropKind(0), quality(0), secondsToRipe(0), state(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    unsigned int fieldIndex;     // varint
    int cropKind;                // zigzag
    int quality;                 // zigzag
    unsigned int secondsToRipe;  // varint
    int state;                   // zigzag: 0 not opened, 1 empty, 2 growing, 3 ripe
};

// A friend's home (id 98).
class NetPacket_FriendFarmData : public NetPacket {
public:
    // A farm has six fields; a count beyond this is not a farm.
    static constexpr unsigned long c_MaxFields = 256;
    // Pet-house state: the pet house is not open.
    static constexpr unsigned int c_PetHouseClosed = 0xFFFFFFFFu;
    // Pet-house state: the pet's thank-you gift is ready.
    static constexpr unsigned int c_PetHouseGiftReady = 3;

    explicit NetPacket_FriendFarmData(unsigned short packetId)
        : NetPacket(packetId), petHouseState(0), throneLevel(0), prayerSecondsLeft(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int petHouseState;  // varint: cleanings today 0-2, 3 gift ready, 0xFFFFFFFF closed
    int throneLevel;             // zigzag, 0 = no lotus throne
    int prayerSecondsLeft;       // zigzag, 0 = nobody prays there
    kdx_singlebyte::XString friendName;
    kdx_singlebyte::XString prayingOwnerName;  // whose goddess prays there, empty = none
    std::vector<FarmFieldDefine> fields;       // zigzag count, then the fields
};

}  // namespace Tessarine

#pragma once
// Packets of the hero's pets: a new pet, the carried pet of a unit in the
// scene, devouring, growth re-rolls and the pet ranking. One pet of a pet list
// (id 307) is NetPacketSynchPet of the shared packet file.
#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// Internal-dan slot values: -1 acupoint not opened, 0 opened and empty,
// otherwise the item record id of the inlaid dan.
const int c_PetDanSlotCount = 4;

// A new pet (id 306).
class NetPacket_AddPet : public NetPacket {
public:
    explicit NetPacket_AddPet(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int petRecordId;  // PetAttribute record
    unsigned int experience;
    unsigned int level;
    unsigned int quality;  // row of PetUpStarTable
    unsigned int star;     // ignored: a new pet starts with 0 stars
    unsigned int strengthGrowth;  // growth values in hundredths
    unsigned int intelligenceGrowth;
    unsigned int muscleGrowth;
    unsigned int carried;         // 1 = carried
    unsigned int petEggRecordId;  // PetEggAttribute record
    int danSlots[c_PetDanSlotCount];
};

// The carried pet of a unit in the scene (id 311).
class NetPacket_SynchPlayerPet : public NetPacket {
public:
    explicit NetPacket_SynchPlayerPet(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int unitId;
    unsigned int petRecordId;
    unsigned int labelValue;  // given to the pet's name label
};

// Devouring (id 308, both directions): the pets and pet eggs one pet eats.
class NetPacket_GobbleUpArray : public NetPacket {
public:
    // No more items than a frame can hold.
    static constexpr unsigned long c_MaxItems = 0xFFFF;

    explicit NetPacket_GobbleUpArray(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int petIndex;              // 1-based index of the pet that devours
    std::vector<unsigned int> pets;     // 1-based indices of the pets devoured
    std::vector<unsigned int> eggSlots; // bag slots of the pet eggs devoured
};

// The growth values now in force after a re-roll was accepted (id 312).
class NetPacket_PetResetAtt : public NetPacket {
public:
    explicit NetPacket_PetResetAtt(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int petIndex;
    unsigned int strengthGrowth;
    unsigned int intelligenceGrowth;
    unsigned int muscleGrowth;
};

// Accepts re-rolled growth values (id 314, client to server).
class NetPacket_PetSureReset : public NetPacket {
public:
    explicit NetPacket_PetSureReset(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int petIndex;
    unsigned int strengthGrowth;
    unsigned int intelligenceGrowth;
    unsigned int muscleGrowth;
};

// The pet ranking (id 387).
class NetPacket_PetSoltTopList : public NetPacket {
public:
    static constexpr unsigned long c_MaxEntries = 0xFFFF;

    struct Entry {
        Entry() : quality(0), value(0) {}
        kdx_singlebyte::XString ownerName;
        kdx_singlebyte::XString petName;
        unsigned int quality;  // colour index 0-5
        unsigned int value;    // ranked value, shown as a plain number
    };

    explicit NetPacket_PetSoltTopList(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int unused1;               // not read by the client
    kdx_singlebyte::XString unusedText; // not read by the client
    unsigned int petRank;               // the lead hero's pet rank
    unsigned int unused4;               // not read by the client
    unsigned int leaderProfession;      // profession of the first-ranked player
    unsigned int leaderFashionKind;     // FashionClassify that player wears
    std::vector<Entry> entries;
};

}  // namespace Tessarine

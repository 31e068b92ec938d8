#pragma once
// Packets of the game activities: the two lotteries and their records, the
// time-prison ranking and the common ranking list.

#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// State of the luxury draw (id 346).
class NetPacket_ShootSunInfo : public NetPacket {
public:
    explicit NetPacket_ShootSunInfo(unsigned short packetId)
        : NetPacket(packetId), freeDraws(0), activityTime(0), drawsMade(0), awardState(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int freeDraws;     // varint (Free)
    unsigned int activityTime;  // varint (Time); 0 = the luxury draw is closed
    unsigned int drawsMade;     // varint (Shoots)
    int awardState;             // zigzag (Award)
};

// Who won which item in a draw (ids 347, 349, 353), in order.
class NetPacket_ShootSunRecords : public NetPacket {
public:
    static constexpr unsigned long c_MaxRecords = 4096;

    struct Record {
        Record() : itemId(0) {}
        kdx_singlebyte::XString playerName;
        unsigned int itemId;  // varint: item record id
    };

    explicit NetPacket_ShootSunRecords(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<Record> records;  // varint count, then the records
};

// State of the normal draw (id 352).
class NetPacket_LotteryDrawInfo : public NetPacket {
public:
    explicit NetPacket_LotteryDrawInfo(unsigned short packetId)
        : NetPacket(packetId), freeDraws(0), coolDown(0), drawsLeft(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int freeDraws;  // varint (Free)
    unsigned int coolDown;   // varint (CD)
    unsigned int drawsLeft;  // varint (Times)
};

// The time-prison ranking (id 361): always exactly c_EntryCount rows, no count
// on the wire.
class NetPacket_TimePrisionTopList : public NetPacket {
public:
    static constexpr unsigned int c_EntryCount = 70;

    struct Entry {
        Entry() : value(0) {}
        kdx_singlebyte::XString playerName;
        unsigned int value;  // varint; 0 is shown as "--"
    };

    explicit NetPacket_TimePrisionTopList(unsigned short packetId)
        : NetPacket(packetId), secondsToSettle(0), ownValue(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int secondsToSettle;  // varint: until the ranking is settled
    unsigned int ownValue;         // varint: the hero's own ranking value
    Entry entries[c_EntryCount];
};

// The common ranking list (id 388).
class NetPacket_SoltTopList : public NetPacket {
public:
    static constexpr unsigned long c_MaxEntries = 4096;
    // Ranking kinds; any other value ranks recharged gold.
    static constexpr unsigned int c_KindCombatValue = 0;
    static constexpr unsigned int c_KindLevel = 1;

    struct Entry {
        Entry() : value(0) {}
        kdx_singlebyte::XString playerName;
        unsigned int value;  // varint: the ranked value
    };

    explicit NetPacket_SoltTopList(unsigned short packetId)
        : NetPacket(packetId), rankingKind(0), firstProfession(0), firstFashion(0), myRank(0), unread(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int rankingKind;      // varint
    unsigned int firstProfession;  // varint: profession of the first-ranked player
    unsigned int firstFashion;     // varint: fashion kind of that player
    unsigned int myRank;           // varint: the hero's rank
    unsigned int unread;           // varint, not used by the client
    std::vector<Entry> entries;    // varint count, then the entries
};

}  // namespace Tessarine

#pragma once
// Packets of the small progress features: original-spirit culture, daily
// missions, the login reward, the seven-day gift and activeness points.
#include <vector>

#include "net/NetPacket.h"

namespace Tessarine {

// A culture request (id 326, client to server).
class NetPacket_OriginalSpirit : public NetPacket {
public:
    // Culture kinds.
    static constexpr unsigned int c_OneForCopper = 0;
    static constexpr unsigned int c_TenForCopper = 1;
    static constexpr unsigned int c_OneForGold = 2;
    static constexpr unsigned int c_TenForGold = 3;
    static constexpr unsigned int c_Accept = 4;

    explicit NetPacket_OriginalSpirit(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int cultureKind;  // raw u32
};

// The rolled values waiting for acceptance (id 326, server to client).
class NetPacket_OriginalSpiritAttri : public NetPacket {
public:
    static constexpr unsigned long c_MaxPairs = 0xFFFF;

    struct Pair {
        Pair() : valueKind(0), amount(0) {}
        // 0 life, 2 physical damage, 3 physical defence, 4 magic damage, 5 magic defence.
        unsigned int valueKind;
        unsigned int amount;
    };

    explicit NetPacket_OriginalSpiritAttri(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<Pair> pairs;  // raw u32 count, raw u32 fields
};

// Cultures made today (id 328).
class NetPacket_OriginalSpiritSyn : public NetPacket {
public:
    explicit NetPacket_OriginalSpiritSyn(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int todayCultureGodTimes;  // raw u32
};

// All daily mission progress values in order (id 241, server to client).
class NetPacket_MissionDaily_FlushAll : public NetPacket {
public:
    static constexpr unsigned long c_MaxValues = 0xFFFF;

    explicit NetPacket_MissionDaily_FlushAll(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<int> values;
};

// The daily award ids already collected (id 243, server to client).
class NetPacket_MissionDaily_Award : public NetPacket {
public:
    static constexpr unsigned long c_MaxAwards = 0xFFFF;

    explicit NetPacket_MissionDaily_Award(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<int> awardIds;
};

// A login reward request (id 239, client to server).
class NetPacket_LandRewardServer : public NetPacket {
public:
    // Kinds.
    static constexpr unsigned int c_DayReward = 0;
    static constexpr unsigned int c_SeriesReward = 1;
    static constexpr unsigned int c_AwardFlag = 2;

    explicit NetPacket_LandRewardServer(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int index;  // varint; left 0 for the award flag
    unsigned int kind;   // raw u32
};

// The seven-day login gift (id 384, both directions); raw u32 fields.
class NetPacket_LoginSevenDay : public NetPacket {
public:
    // Kinds.
    static constexpr unsigned int c_CurrentDay = 0;
    static constexpr unsigned int c_Collect = 1;
    static constexpr unsigned int c_CollectedFlags = 2;

    explicit NetPacket_LoginSevenDay(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int kind;
    unsigned int value;
};

// Activeness points (id 386, both directions); raw u32 fields.
class NetPacket_Active : public NetPacket {
public:
    // Kinds.
    static constexpr unsigned int c_TypeCount = 0;
    static constexpr unsigned int c_AwardFlags = 1;  // request: collect an award
    static constexpr unsigned int c_NewDay = 2;

    explicit NetPacket_Active(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int activityType;  // left 0 by the award request
    unsigned int value;
    unsigned int kind;
};

}  // namespace Tessarine

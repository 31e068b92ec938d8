#pragma once
// Packets of the world boss event: entering the boss scene, the other players
// in it, the boss's values and the damage rankings.
#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// One row of a world-boss damage ranking.
struct DefineGlobeBossRank {
    DefineGlobeBossRank() : rank(0), damage(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    // Smallest encoded row: two one-byte varints and an empty name.
    static constexpr unsigned long c_MinBytes = 3;

    unsigned int rank;
    unsigned long long damage;  // damage dealt
    kdx_singlebyte::XString roleName;
};

// Enter the boss scene (263).
class NetPacket_EnterWroldBoss : public NetPacket {
public:
    explicit NetPacket_EnterWroldBoss(unsigned short packetId)
        : NetPacket(packetId), heroBattleId(0), battleInstanceId(0), serverValue(0), battleSceneId(0),
          bossRecordId(0), bossX(0), bossY(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int heroBattleId;
    unsigned int battleInstanceId;
    unsigned int serverValue;  // the server's own; unused by the client
    unsigned int battleSceneId;  // BattleSceneAttribute
    unsigned int bossRecordId;   // BattleNpcAttribute
    unsigned int bossX;
    unsigned int bossY;
};

// Another player joins the boss scene (51).
class NetPacket_LoadBattlePlayer : public NetPacket {
public:
    static constexpr unsigned int c_KeySkillCount = 5;
    // State bits.
    static constexpr int c_StateShielded = 1;
    static constexpr int c_StateDead = 2;

    explicit NetPacket_LoadBattlePlayer(unsigned short packetId)
        : NetPacket(packetId), battleId(0), serverValue1(0), serverValue2(0), profession(0), fashionId(0),
          stateBits(0), keySkillIds() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int battleId;  // 0: the packet is to be ignored
    int serverValue1;
    int serverValue2;
    kdx_singlebyte::XString roleName;
    kdx_singlebyte::XString serverText;
    unsigned char profession;
    unsigned int fashionId;
    int stateBits;
    unsigned int keySkillIds[c_KeySkillCount];  // skill record ids of key slots 0 to 4
};

// The event's cycle and the boss's life (216).
class NetPacket_GlobalBoss_Info : public NetPacket {
public:
    explicit NetPacket_GlobalBoss_Info(unsigned short packetId)
        : NetPacket(packetId), cycle(0), announcedValue(0), bossLife(0), bossMaxLife(0), serverValue(0),
          freeReturn(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int cycle;
    unsigned int announcedValue;
    unsigned int bossLife;
    unsigned int bossMaxLife;
    unsigned long long serverValue;
    unsigned char freeReturn;  // non-zero: the hero's ghost time is over
};

// The ranking around the hero's own rank (226).
class NetPacket_GlobalBoss_MyRankList : public NetPacket {
public:
    static constexpr unsigned long c_MaxRanks = 1000;

    explicit NetPacket_GlobalBoss_MyRankList(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<DefineGlobeBossRank> ranks;
};

// The top ten (227).
class NetPacket_GlobalBoss_TopList : public NetPacket {
public:
    static constexpr unsigned long c_MaxRanks = 1000;

    explicit NetPacket_GlobalBoss_TopList(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<DefineGlobeBossRank> ranks;
};

// The hero's own ranking row (223).
class NetPacket_GlobalBoss_RankUnit : public NetPacket {
public:
    explicit NetPacket_GlobalBoss_RankUnit(unsigned short packetId) : NetPacket(packetId), rank(0), damage(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int rank;
    unsigned long long damage;
    kdx_singlebyte::XString roleName;
};

// The damage of one rank changed (221).
class NetPacket_GlobalBoss_RankDamage : public NetPacket {
public:
    explicit NetPacket_GlobalBoss_RankDamage(unsigned short packetId) : NetPacket(packetId), rank(0), damage(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int rank;
    unsigned long long damage;
};

// The name of one rank changed (222).
class NetPacket_GlobalBoss_RankName : public NetPacket {
public:
    explicit NetPacket_GlobalBoss_RankName(unsigned short packetId) : NetPacket(packetId), rank(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int rank;
    kdx_singlebyte::XString roleName;
};

// A row of the top ten moves up (224).
class NetPacket_GlobalBoss_TopRankUp : public NetPacket {
public:
    explicit NetPacket_GlobalBoss_TopRankUp(unsigned short packetId) : NetPacket(packetId), rank(0), places(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int rank;
    unsigned int places;  // how many places it moves up
};

// Damage dealt to the boss by other players (225).
class NetPacket_GlobalBoss_Damages : public NetPacket {
public:
    static constexpr unsigned long c_MaxDamages = 4096;

    explicit NetPacket_GlobalBoss_Damages(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    std::vector<unsigned int> damages;
};

// The event's awards (219); the client reads and ignores it.
class NetPacket_GlobalBoss_Award : public NetPacket {
public:
    static constexpr unsigned long c_ValueCount = 5;
    static constexpr unsigned long c_MaxPairs = 4096;

    struct AwardPair {
        AwardPair() : first(0), second(0) {}
        unsigned int first;
        unsigned int second;
    };

    explicit NetPacket_GlobalBoss_Award(unsigned short packetId) : NetPacket(packetId), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    int values[c_ValueCount];
    std::vector<AwardPair> pairs;  // raw count, raw pairs
};

}  // namespace Tessarine

#pragma once
// Packets of the arena ladder and the duel: the enter packets of the three
// rival kinds, the arena record, opponents, history and top list.
#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// The fourteen battle stats a hero rival is sent with, in wire order.
enum JJCRivalStat {
    JJCRivalStat_MaxLife = 0,
    JJCRivalStat_MaxMana,
    JJCRivalStat_OriginAnger,
    JJCRivalStat_PhysicDamage,
    JJCRivalStat_PhysicDefence,
    JJCRivalStat_MagicDamage,
    JJCRivalStat_MagicDefence,
    JJCRivalStat_Critical,
    JJCRivalStat_Injury,
    JJCRivalStat_MoveSpeed,
    JJCRivalStat_Stiff,
    JJCRivalStat_Strenth,
    JJCRivalStat_Dexterity,
    JJCRivalStat_Intelligence,
    JJCRivalStat_Count
};

// Rival skills go as a count and that many values, taken three at a time
// (key slot, skill record id, attached skill record id); a trailing partial
// triple is the reader's to ignore, so the values are kept as sent.
const unsigned long c_MaxJJCRivalSkillValues = 3 * 128;

// Arena fight against an NPC rival (264).
class NetPacket_EnterJJC_NpcRival : public NetPacket {
public:
    explicit NetPacket_EnterJJC_NpcRival(unsigned short packetId)
        : NetPacket(packetId), heroBattleId(0), battleInstanceId(0), battleSceneId(0), rivalRecordId(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int heroBattleId;
    unsigned int battleInstanceId;
    unsigned int battleSceneId;  // BattleSceneAttribute
    unsigned int rivalRecordId;  // BattleNpcAttribute
};

// Arena fight against a copy of a player's hero (265).
class NetPacket_EnterJJC_HeroRival : public NetPacket {
public:
    explicit NetPacket_EnterJJC_HeroRival(unsigned short packetId)
        : NetPacket(packetId), heroBattleId(0), battleInstanceId(0), battleSceneId(0), rivalProfession(0),
          rivalFashionId(0), rivalStats() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int heroBattleId;
    unsigned int battleInstanceId;
    unsigned int battleSceneId;
    kdx_singlebyte::XString rivalName;
    unsigned int rivalProfession;
    unsigned int rivalFashionId;
    unsigned int rivalStats[JJCRivalStat_Count];
    std::vector<unsigned int> rivalSkills;
};

// A duel against another player's hero (266).
class NetPacket_EnterPK_HeroRival : public NetPacket {
public:
    explicit NetPacket_EnterPK_HeroRival(unsigned short packetId)
        : NetPacket(packetId), heroBattleId(0), heroX(0), heroY(0), battleInstanceId(0), battleSceneId(0),
          rivalBattleId(0), rivalX(0), rivalY(0), rivalProfession(0), rivalFashionId(0), rivalStats() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int heroBattleId;
    int heroX;
    int heroY;
    unsigned int battleInstanceId;
    unsigned int battleSceneId;
    kdx_singlebyte::XString rivalName;
    unsigned int rivalBattleId;
    int rivalX;
    int rivalY;
    unsigned int rivalProfession;
    unsigned int rivalFashionId;
    unsigned int rivalStats[JJCRivalStat_Count];
    std::vector<unsigned int> rivalSkills;
};

// The hero's arena record (139).
class NetPacket_AthleticsRecord : public NetPacket {
public:
    explicit NetPacket_AthleticsRecord(unsigned short packetId)
        : NetPacket(packetId), rank(0), challengesUsed(0), challengesBought(0), cooldownSecs(0), refreshSecs(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int rank;
    unsigned int challengesUsed;    // "CC"
    unsigned int challengesBought;  // "AC"
    unsigned int cooldownSecs;      // until the challenge cooldown ends
    unsigned int refreshSecs;       // until the arena's next refresh
};

// Up to six opponents (140).
class NetPacket_AthleticsForward : public NetPacket {
public:
    static constexpr unsigned int c_MaxUnits = 6;

    struct AthleticsUnit {
        AthleticsUnit() : value(0), rank(0), levelOrNpcId(0), combatPower(0), profession(0), fashionId(0) {}
        bool Read(const NetReadStream& in);
        void Write(NetWriteStream& out) const;

        // Smallest encoded unit: four one-byte varints, an empty name, the
        // profession byte and a one-byte varint.
        static constexpr unsigned long c_MinBytes = 7;

        unsigned int value;          // kept by the subject, not shown
        unsigned short rank;         // 0: an empty place
        unsigned int levelOrNpcId;   // a player's level, or an NPC's record id
        unsigned int combatPower;
        kdx_singlebyte::XString roleName;
        unsigned char profession;    // 0: an NPC opponent
        unsigned int fashionId;
    };

    explicit NetPacket_AthleticsForward(unsigned short packetId) : NetPacket(packetId), count(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int count;  // units in use, at most c_MaxUnits
    AthleticsUnit units[c_MaxUnits];
};

// Up to six lines of fight history (144).
class NetPacket_AthleticsHistory : public NetPacket {
public:
    static constexpr unsigned int c_MaxLines = 6;

    explicit NetPacket_AthleticsHistory(unsigned short packetId) : NetPacket(packetId), count(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int count;  // lines in use, at most c_MaxLines
    kdx_singlebyte::XString lines[c_MaxLines];
};

// The arena's top list: always nine rows, no count (146).
class NetPacket_AthleticsTopList : public NetPacket {
public:
    static constexpr unsigned int c_RowCount = 9;

    struct TopListUnit {
        TopListUnit() : fashionOrNpcId(0), combatPower(0), value(0), profession(0) {}
        bool Read(const NetReadStream& in);
        void Write(NetWriteStream& out) const;

        unsigned int fashionOrNpcId;  // a player's fashion id, or the NPC record id for profession 0
        unsigned int combatPower;
        unsigned int value;           // the server's own; unused by the row
        kdx_singlebyte::XString roleName;
        unsigned char profession;     // 0: an NPC
    };

    explicit NetPacket_AthleticsTopList(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    TopListUnit units[c_RowCount];
};

// The arena's rank award (145); the client reads and ignores it.
class NetPacket_AthleticsAward : public NetPacket {
public:
    explicit NetPacket_AthleticsAward(unsigned short packetId) : NetPacket(packetId), flag(0), values() {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char flag;
    unsigned int values[3];
};

}  // namespace Tessarine

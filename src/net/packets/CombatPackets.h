#pragma once
// Combat events inside a running battle: the casts and hits the client
// reports, and the casts, deaths and buffs the server decides.
#include "net/NetPacket.h"

namespace Tessarine {

// A unit starts a skill (272, client to server).
class NetPacket_CastSkill : public NetPacket {
public:
    explicit NetPacket_CastSkill(unsigned short packetId)
        : NetPacket(packetId), skillId(0), battleInstanceId(0), casterBattleId(0), casterX(0), casterY(0),
          unset6(0), unset7(0), castTime(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int skillId;  // SkillAttribute "ID"
    unsigned int battleInstanceId;
    unsigned int casterBattleId;
    unsigned int casterX;  // cell
    unsigned int casterY;
    unsigned int unset6;   // no sender gives these a value: sent as 0
    unsigned int unset7;
    unsigned int castTime;  // the skill record's "Cast", in milliseconds
};

// The hits of one attack step (276, client to server).
class NetPacket_SkillAttack : public NetPacket {
public:
    static constexpr unsigned int c_MaxTargets = 20;
    // Source of the hits.
    static constexpr unsigned int c_SourceSkill = 0;
    static constexpr unsigned int c_SourceProjectile = 1;

    struct TargetInfo {
        TargetInfo() : battleId(0), x(0), y(0) {}
        unsigned int battleId;
        unsigned int x;  // cell
        unsigned int y;
    };

    explicit NetPacket_SkillAttack(unsigned short packetId)
        : NetPacket(packetId), source(0), battleInstanceId(0), casterBattleId(0), originX(0), originY(0),
          skillId(0), casterX(0), casterY(0), unset9(0), cd(0), targetCount(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int source;
    unsigned int battleInstanceId;
    unsigned int casterBattleId;
    unsigned int originX;  // the caster's cell, or the projectile's position
    unsigned int originY;
    unsigned int skillId;
    unsigned int casterX;
    unsigned int casterY;
    unsigned int unset9;   // no sender gives it a value: sent as 0
    unsigned int cd;       // the skill record's "CD"
    unsigned int targetCount;  // targets in use, at most c_MaxTargets
    TargetInfo targets[c_MaxTargets];
};

// The server makes a unit cast (273).
class NetPacket_CastSkill_S2C : public NetPacket {
public:
    explicit NetPacket_CastSkill_S2C(unsigned short packetId)
        : NetPacket(packetId), skillId(0), battleInstanceId(0), casterBattleId(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int skillId;
    unsigned int battleInstanceId;
    unsigned int casterBattleId;
};

// Another player casts (274).
class NetPacket_CastSkill_Player : public NetPacket {
public:
    explicit NetPacket_CastSkill_Player(unsigned short packetId)
        : NetPacket(packetId), skillId(0), casterBattleId(0), targetX(0), targetY(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int skillId;
    unsigned int casterBattleId;
    unsigned int targetX;  // cell
    unsigned int targetY;
};

// A unit died (278).
class NetPacket_RoleDead : public NetPacket {
public:
    explicit NetPacket_RoleDead(unsigned short packetId) : NetPacket(packetId), battleId(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int battleId;
};

// A buff starts on a unit (289).
class NetPacket_BattleBuffAdd : public NetPacket {
public:
    explicit NetPacket_BattleBuffAdd(unsigned short packetId)
        : NetPacket(packetId), key(0), battleId(0), buffId(0), count(0), duration(0), serverValue(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int key;       // names the buff in later counts and its effect "BBuff<key>"
    unsigned int battleId;
    unsigned int buffId;    // BuffAttribute
    unsigned int count;     // the server's; the shield buff made on the client puts its count here
    unsigned int duration;  // seconds; 0 = until removed
    int serverValue;        // the server's own; unused by the client
};

// A buff's stack count changes (290).
class NetPacket_BattleBuffCount : public NetPacket {
public:
    explicit NetPacket_BattleBuffCount(unsigned short packetId)
        : NetPacket(packetId), key(0), battleId(0), count(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int key;
    unsigned int battleId;
    unsigned int count;  // 0 removes the buff
};

}  // namespace Tessarine

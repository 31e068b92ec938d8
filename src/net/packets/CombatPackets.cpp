/*
 * Moves skill casts, hits, deaths and buff changes to and from bytes, and prints their fields. The
 * values follow each other without tags, so a field is known only by its place, and each OnRead
 * must mirror its OnWrite. Only the skill attack has a variable part, a counted target list held
 * in a fixed array. RegisterCombatPackets hands the registry a name, a factory and a describer for
 * each class.
 */
#include "net/packets/CombatPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

bool NetPacket_CastSkill::OnRead(const NetReadStream& in) {
    skillId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    casterBattleId = in.ReadUInt32();
    casterX = in.ReadUInt32();
    casterY = in.ReadUInt32();
    // The two unset values must be read even if nobody uses them, since castTime is found only by
    // coming after them.
    unset6 = in.ReadUInt32();
    unset7 = in.ReadUInt32();
    castTime = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_CastSkill::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(skillId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(casterBattleId);
    out.WriteUInt32(casterX);
    out.WriteUInt32(casterY);
    // Written to hold the places the reader steps through; leaving them out would make it take
    // castTime for unset6.
    out.WriteUInt32(unset6);
    out.WriteUInt32(unset7);
    out.WriteUInt32(castTime);
    return true;
}

bool NetPacket_SkillAttack::OnRead(const NetReadStream& in) {
    source = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    casterBattleId = in.ReadUInt32();
    originX = in.ReadUInt32();
    originY = in.ReadUInt32();
    // The skill id comes sixth here, between origin and caster position, whereas the cast packets
    // start with it.
    skillId = in.ReadUInt32();
    casterX = in.ReadUInt32();
    casterY = in.ReadUInt32();
    unset9 = in.ReadUInt32();
    cd = in.ReadUInt32();
    // Zero until the whole list has arrived. A refused count or a broken target thus leaves a
    // packet without targets, even if some array slots were already overwritten.
    targetCount = 0;
    // With three values per target, a count of 4 needs at least 12 more bytes.
    unsigned int n = in.ReadUInt32();
    // Three one-byte varints at least per target; more than the array holds is refused.
    if (!in.CheckCount(n, 3, c_MaxTargets)) return false;
    // Runs on after a failed read, which costs at most c_MaxTargets rounds; the error test behind
    // the loop catches it.
    for (unsigned int i = 0; i < n; ++i) {
        targets[i].battleId = in.ReadUInt32();
        targets[i].x = in.ReadUInt32();
        targets[i].y = in.ReadUInt32();
    }
    if (in.error) return false;
    // Set last, once every target below n is known to be filled.
    targetCount = n;
    return true;
}

bool NetPacket_SkillAttack::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(source);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(casterBattleId);
    out.WriteUInt32(originX);
    out.WriteUInt32(originY);
    out.WriteUInt32(skillId);
    out.WriteUInt32(casterX);
    out.WriteUInt32(casterY);
    out.WriteUInt32(unset9);
    out.WriteUInt32(cd);
    // The count and the loop use the same capped number, so the count sent always matches the
    // records behind it. Targets beyond c_MaxTargets are dropped, as the reader would refuse the
    // larger count.
    const unsigned int n = targetCount < c_MaxTargets ? targetCount : c_MaxTargets;
    out.WriteUInt32(n);
    for (unsigned int i = 0; i < n; ++i) {
        out.WriteUInt32(targets[i].battleId);
        out.WriteUInt32(targets[i].x);
        out.WriteUInt32(targets[i].y);
    }
    return true;
}

// Carries the first three values of NetPacket_CastSkill in the same order, without positions or
// cast time.
bool NetPacket_CastSkill_S2C::OnRead(const NetReadStream& in) {
    skillId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    casterBattleId = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_CastSkill_S2C::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(skillId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(casterBattleId);
    return true;
}

// There is no battle instance id here, so the caster is the second value and not the third as in
// the other cast packets.
bool NetPacket_CastSkill_Player::OnRead(const NetReadStream& in) {
    skillId = in.ReadUInt32();
    casterBattleId = in.ReadUInt32();
    targetX = in.ReadUInt32();
    targetY = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_CastSkill_Player::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(skillId);
    out.WriteUInt32(casterBattleId);
    out.WriteUInt32(targetX);
    out.WriteUInt32(targetY);
    return true;
}

bool NetPacket_RoleDead::OnRead(const NetReadStream& in) {
    battleId = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_RoleDead::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(battleId);
    return true;
}

bool NetPacket_BattleBuffAdd::OnRead(const NetReadStream& in) {
    key = in.ReadUInt32();
    battleId = in.ReadUInt32();
    buffId = in.ReadUInt32();
    count = in.ReadUInt32();
    duration = in.ReadUInt32();
    // The one signed value among these packets. It needs the ReadInt and WriteInt pair; changing
    // only one side to the unsigned call would break the match.
    serverValue = in.ReadInt();
    return !in.error;
}

bool NetPacket_BattleBuffAdd::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(key);
    out.WriteUInt32(battleId);
    out.WriteUInt32(buffId);
    out.WriteUInt32(count);
    out.WriteUInt32(duration);
    out.WriteInt(serverValue);
    return true;
}

// Starts with key and battleId like NetPacket_BattleBuffAdd but has no buffId, so count is the
// third value here and the fourth there.
bool NetPacket_BattleBuffCount::OnRead(const NetReadStream& in) {
    key = in.ReadUInt32();
    battleId = in.ReadUInt32();
    count = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_BattleBuffCount::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(key);
    out.WriteUInt32(battleId);
    out.WriteUInt32(count);
    return true;
}

// ---- describers ----

namespace combatpackets_detail {

// Adapts a typed field function to the untyped signature the registry takes. The enclosing
// namespace keeps this template and its field functions apart from those of other packet groups.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    // The packet is not a P: nothing is printed and the caller gets false.
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void CastSkillFields(const NetPacket_CastSkill& p, NetFieldLine& l) {
    l.UInt("skillId", p.skillId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("casterBattleId", p.casterBattleId);
    l.UInt("casterX", p.casterX);
    l.UInt("casterY", p.casterY);
    l.UInt("unset6", p.unset6);
    l.UInt("unset7", p.unset7);
    l.UInt("castTime", p.castTime);
}

void SkillAttackFields(const NetPacket_SkillAttack& p, NetFieldLine& l) {
    l.UInt("source", p.source);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("casterBattleId", p.casterBattleId);
    l.UInt("originX", p.originX);
    l.UInt("originY", p.originY);
    l.UInt("skillId", p.skillId);
    l.UInt("casterX", p.casterX);
    l.UInt("casterY", p.casterY);
    l.UInt("unset9", p.unset9);
    l.UInt("cd", p.cd);
    l.Open("targets");
    // Capped again because targetCount is a public member: a packet filled in by code and not by
    // OnRead may hold a larger number, which would index past the array.
    const unsigned int n = p.targetCount < NetPacket_SkillAttack::c_MaxTargets ? p.targetCount
                                                                               : NetPacket_SkillAttack::c_MaxTargets;
    for (unsigned int i = 0; i < n; ++i) {
        // List elements carry no name of their own, hence the null; the braces group the three
        // values of one target.
        l.Open(nullptr, '{');
        l.UInt("battleId", p.targets[i].battleId);
        l.UInt("x", p.targets[i].x);
        l.UInt("y", p.targets[i].y);
        l.Close('}');
    }
    l.Close();
}

void CastSkillS2CFields(const NetPacket_CastSkill_S2C& p, NetFieldLine& l) {
    l.UInt("skillId", p.skillId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("casterBattleId", p.casterBattleId);
}

void CastSkillPlayerFields(const NetPacket_CastSkill_Player& p, NetFieldLine& l) {
    l.UInt("skillId", p.skillId);
    l.UInt("casterBattleId", p.casterBattleId);
    l.UInt("targetX", p.targetX);
    l.UInt("targetY", p.targetY);
}

void RoleDeadFields(const NetPacket_RoleDead& p, NetFieldLine& l) {
    l.UInt("battleId", p.battleId);
}

void BuffAddFields(const NetPacket_BattleBuffAdd& p, NetFieldLine& l) {
    l.UInt("key", p.key);
    l.UInt("battleId", p.battleId);
    l.UInt("buffId", p.buffId);
    l.UInt("count", p.count);
    l.UInt("duration", p.duration);
    // Printed through Int to keep the sign; as an unsigned number, a negative value would show as
    // a huge positive one.
    l.Int("serverValue", p.serverValue);
}

void BuffCountFields(const NetPacket_BattleBuffCount& p, NetFieldLine& l) {
    l.UInt("key", p.key);
    l.UInt("battleId", p.battleId);
    l.UInt("count", p.count);
}

}  // namespace combatpackets_detail

// Each class needs its line here to become known to the registry; a new packet needs a field
// function above and a line below.
void RegisterCombatPackets(NetPacketRegistry& registry) {
    namespace d = combatpackets_detail;
// The class name is used three times, as text, for the factory and for the describer's cast, so a
// describer always fits the packets its factory makes. The field function must take that same
// class, or the line does not compile.
#define TESSARINE_REGISTER_COMBAT_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_CastSkill, CastSkillFields);
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_SkillAttack, SkillAttackFields);
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_CastSkill_S2C, CastSkillS2CFields);
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_CastSkill_Player, CastSkillPlayerFields);
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_RoleDead, RoleDeadFields);
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_BattleBuffAdd, BuffAddFields);
    TESSARINE_REGISTER_COMBAT_PACKET(NetPacket_BattleBuffCount, BuffCountFields);
#undef TESSARINE_REGISTER_COMBAT_PACKET
}

}  // namespace Tessarine

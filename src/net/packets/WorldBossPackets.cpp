/*
 * Encodes, decodes and describes the packets of the world boss event. OnRead and OnWrite of a
 * class handle the same fields in the same order, and a read succeeds only if the stream's error
 * flag is still clear at the end. The two ranking lists share ReadRanks and WriteRanks, which
 * leave the single rows to DefineGlobeBossRank. Lists whose length comes from the stream have
 * their count checked before any memory is sized by it. The second half prints packets as text,
 * cutting long lists short, and RegisterWorldBossPackets joins each class to its creator and
 * describer.
 */
#include "net/packets/WorldBossPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace worldbosspackets_detail {

// Rows shown in a transcript line before the rest is summarised.
const size_t c_MaxShownRows = 32;

// Shared by both ranking lists; each passes its own limit. A rejected count returns false with
// ranks empty. A failure inside a row also returns false, but ranks then keeps its full size, so
// callers must not use the rows after a false result.
bool ReadRanks(const NetReadStream& in, std::vector<DefineGlobeBossRank>& ranks, unsigned long maxCount) {
    ranks.clear();
    unsigned int count = in.ReadUInt32();
    // Rows take at least 3 bytes, so a list at the limit of 1000 stands for at least 3000 bytes.
    // The check has to come before resize, which would otherwise allocate whatever number the
    // stream holds.
    if (!in.CheckCount(count, DefineGlobeBossRank::c_MinBytes, maxCount)) return false;
    ranks.resize(count);
    for (DefineGlobeBossRank& row : ranks) {
        // Stops at the first bad row; the rows after it keep the zeros and empty names from their
        // constructor.
        if (!row.Read(in)) break;
    }
    return !in.error;
}

// The count goes out as a 32-bit number to match ReadRanks, whatever the width of size_t.
void WriteRanks(NetWriteStream& out, const std::vector<DefineGlobeBossRank>& ranks) {
    out.WriteUInt32(static_cast<unsigned int>(ranks.size()));
    for (const DefineGlobeBossRank& row : ranks) row.Write(out);
}

}  // namespace worldbosspackets_detail

// Reports the state of the whole stream, not of this row alone: an error raised before the call
// also makes it return false.
bool DefineGlobeBossRank::Read(const NetReadStream& in) {
    rank = in.ReadUInt32();
    damage = in.ReadUInt64();
    in >> roleName;
    return !in.error;
}

void DefineGlobeBossRank::Write(NetWriteStream& out) const {
    out.WriteUInt32(rank);
    out.WriteUInt64(damage);
    out.WriteString(roleName);
}

// All seven values have the same type, so two swapped lines would still compile and read without
// an error, only with the values in the wrong fields. Keep the order equal to that in OnWrite.
bool NetPacket_EnterWroldBoss::OnRead(const NetReadStream& in) {
    heroBattleId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    serverValue = in.ReadUInt32();
    battleSceneId = in.ReadUInt32();
    bossRecordId = in.ReadUInt32();
    bossX = in.ReadUInt32();
    bossY = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_EnterWroldBoss::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(heroBattleId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(serverValue);
    out.WriteUInt32(battleSceneId);
    out.WriteUInt32(bossRecordId);
    out.WriteUInt32(bossX);
    out.WriteUInt32(bossY);
    return true;
}

bool NetPacket_LoadBattlePlayer::OnRead(const NetReadStream& in) {
    battleId = in.ReadUInt32();
    serverValue1 = in.ReadInt();
    serverValue2 = in.ReadInt();
    in >> roleName >> serverText;
    // The profession is one raw byte between encoded fields, read straight into the member;
    // OnWrite sends it the same way.
    in.ReadRaw(&profession, sizeof(profession));
    fashionId = in.ReadUInt32();
    stateBits = in.ReadInt();
    // No count travels with the key skills. The array length, c_KeySkillCount, is part of the wire
    // format, so changing it changes the size of the packet on both sides.
    for (unsigned int& skill : keySkillIds) skill = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_LoadBattlePlayer::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(battleId);
    out.WriteInt(serverValue1);
    out.WriteInt(serverValue2);
    out.WriteString(roleName);
    out.WriteString(serverText);
    out.Write(&profession, sizeof(profession));
    out.WriteUInt32(fashionId);
    out.WriteInt(stateBits);
    for (unsigned int skill : keySkillIds) out.WriteUInt32(skill);
    return true;
}

bool NetPacket_GlobalBoss_Info::OnRead(const NetReadStream& in) {
    cycle = in.ReadInt();
    announcedValue = in.ReadUInt32();
    bossLife = in.ReadUInt32();
    bossMaxLife = in.ReadUInt32();
    // This value is 64 bits wide, unlike the boss's life values before it, and needs the matching
    // 64-bit write.
    serverValue = in.ReadUInt64();
    // A raw byte and not a bool, so non-zero values other than 1 are kept as they came.
    in.ReadRaw(&freeReturn, sizeof(freeReturn));
    return !in.error;
}

bool NetPacket_GlobalBoss_Info::OnWrite(NetWriteStream& out) {
    out.WriteInt(cycle);
    out.WriteUInt32(announcedValue);
    out.WriteUInt32(bossLife);
    out.WriteUInt32(bossMaxLife);
    out.WriteUInt64(serverValue);
    out.Write(&freeReturn, sizeof(freeReturn));
    return true;
}

// The limit is this class's own c_MaxRanks. The top list has a separate constant that is also
// 1000, so changing one leaves the other as it is.
bool NetPacket_GlobalBoss_MyRankList::OnRead(const NetReadStream& in) {
    return worldbosspackets_detail::ReadRanks(in, ranks, c_MaxRanks);
}

bool NetPacket_GlobalBoss_MyRankList::OnWrite(NetWriteStream& out) {
    worldbosspackets_detail::WriteRanks(out, ranks);
    return true;
}

bool NetPacket_GlobalBoss_TopList::OnRead(const NetReadStream& in) {
    return worldbosspackets_detail::ReadRanks(in, ranks, c_MaxRanks);
}

bool NetPacket_GlobalBoss_TopList::OnWrite(NetWriteStream& out) {
    worldbosspackets_detail::WriteRanks(out, ranks);
    return true;
}

// The same three fields in the same order as a DefineGlobeBossRank row, but written out here, so a
// change to the row format does not carry over to this packet.
bool NetPacket_GlobalBoss_RankUnit::OnRead(const NetReadStream& in) {
    rank = in.ReadUInt32();
    damage = in.ReadUInt64();
    in >> roleName;
    return !in.error;
}

bool NetPacket_GlobalBoss_RankUnit::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(rank);
    out.WriteUInt64(damage);
    out.WriteString(roleName);
    return true;
}

// Carries the rank and the damage without the name; NetPacket_GlobalBoss_RankName carries the rank
// and the name without the damage.
bool NetPacket_GlobalBoss_RankDamage::OnRead(const NetReadStream& in) {
    rank = in.ReadUInt32();
    damage = in.ReadUInt64();
    return !in.error;
}

bool NetPacket_GlobalBoss_RankDamage::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(rank);
    out.WriteUInt64(damage);
    return true;
}

bool NetPacket_GlobalBoss_RankName::OnRead(const NetReadStream& in) {
    rank = in.ReadUInt32();
    in >> roleName;
    return !in.error;
}

bool NetPacket_GlobalBoss_RankName::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(rank);
    out.WriteString(roleName);
    return true;
}

bool NetPacket_GlobalBoss_TopRankUp::OnRead(const NetReadStream& in) {
    rank = in.ReadUInt32();
    places = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_GlobalBoss_TopRankUp::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(rank);
    out.WriteUInt32(places);
    return true;
}

bool NetPacket_GlobalBoss_Damages::OnRead(const NetReadStream& in) {
    damages.clear();
    unsigned int count = in.ReadUInt32();
    // The smallest encoded number takes one byte, hence the 1. A rejected count leaves damages
    // empty, as it was cleared above.
    if (!in.CheckCount(count, 1, c_MaxDamages)) return false;
    damages.resize(count);
    for (unsigned int& damage : damages) damage = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_GlobalBoss_Damages::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(static_cast<unsigned int>(damages.size()));
    for (unsigned int damage : damages) out.WriteUInt32(damage);
    return true;
}

bool NetPacket_GlobalBoss_Award::OnRead(const NetReadStream& in) {
    pairs.clear();
    // Five values in a fixed array, with no count before them. They are read before the pair count
    // is checked, so they are already overwritten when that check fails.
    for (int& v : values) v = in.ReadInt();
    unsigned int count = 0;
    // This count is raw, unlike the encoded counts of the other lists here. It starts at 0 so that
    // a read which stores nothing leaves an empty list and not an indeterminate number.
    in.ReadRaw(&count, sizeof(count));
    // Raw pairs have a fixed size of two unsigned ints, 8 bytes where an unsigned int has 4, so
    // the limit of 4096 pairs stands for 32768 bytes.
    if (!in.CheckCount(count, 2 * sizeof(unsigned int), c_MaxPairs)) return false;
    pairs.resize(count);
    for (AwardPair& pair : pairs) {
        in.ReadRaw(&pair.first, sizeof(pair.first));
        in.ReadRaw(&pair.second, sizeof(pair.second));
    }
    return !in.error;
}

bool NetPacket_GlobalBoss_Award::OnWrite(NetWriteStream& out) {
    for (int v : values) out.WriteInt(v);
    // Copied into an unsigned int first because the raw write sends sizeof(count) bytes. Writing
    // the size_t itself would send 8 bytes on a 64-bit build, where OnRead takes only 4.
    unsigned int count = static_cast<unsigned int>(pairs.size());
    out.Write(&count, sizeof(count));
    for (const AwardPair& pair : pairs) {
        out.Write(&pair.first, sizeof(pair.first));
        out.Write(&pair.second, sizeof(pair.second));
    }
    return true;
}

// ---- describers ----

namespace worldbosspackets_detail {

// Turns a typed field function into the untyped form that the registry takes. A packet of another
// class gives false and leaves the line unchanged.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// Prints the rows for both ranking packets, which differ in class but hold the same kind of
// vector.
void RankRows(const std::vector<DefineGlobeBossRank>& ranks, NetFieldLine& l) {
    l.Open("ranks");
    size_t shown = 0;
    for (const DefineGlobeBossRank& row : ranks) {
        // Tested before the row is counted, so shown is the number already printed. With 40 rows,
        // 32 are printed and More gets 8; with exactly 32 the loop ends first and More is not
        // called.
        if (shown == c_MaxShownRows) {
            l.More(static_cast<unsigned long>(ranks.size() - shown));
            break;
        }
        ++shown;
        l.Open(nullptr, '{');
        l.UInt("rank", row.rank);
        l.UInt("damage", row.damage);
        l.Str("roleName", row.roleName);
        l.Close('}');
    }
    l.Close();
}

void EnterWroldBossFields(const NetPacket_EnterWroldBoss& p, NetFieldLine& l) {
    l.UInt("heroBattleId", p.heroBattleId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("serverValue", p.serverValue);
    l.UInt("battleSceneId", p.battleSceneId);
    l.UInt("bossRecordId", p.bossRecordId);
    l.UInt("bossX", p.bossX);
    l.UInt("bossY", p.bossY);
}

void LoadBattlePlayerFields(const NetPacket_LoadBattlePlayer& p, NetFieldLine& l) {
    l.UInt("battleId", p.battleId);
    l.Int("serverValue1", p.serverValue1);
    l.Int("serverValue2", p.serverValue2);
    l.Str("roleName", p.roleName);
    l.Str("serverText", p.serverText);
    l.UInt("profession", p.profession);
    l.UInt("fashionId", p.fashionId);
    l.Int("stateBits", p.stateBits);
    l.Open("keySkillIds");
    // The elements of a list are passed with a null name, since only their position tells them
    // apart.
    for (unsigned int skill : p.keySkillIds) l.UInt(nullptr, skill);
    l.Close();
}

void GlobalBossInfoFields(const NetPacket_GlobalBoss_Info& p, NetFieldLine& l) {
    l.Int("cycle", p.cycle);
    l.UInt("announcedValue", p.announcedValue);
    l.UInt("bossLife", p.bossLife);
    l.UInt("bossMaxLife", p.bossMaxLife);
    l.UInt("serverValue", p.serverValue);
    l.UInt("freeReturn", p.freeReturn);
}

// Describe needs a function that takes this exact packet class, so this one only passes the rows
// on to RankRows.
void MyRankListFields(const NetPacket_GlobalBoss_MyRankList& p, NetFieldLine& l) {
    RankRows(p.ranks, l);
}

void TopListFields(const NetPacket_GlobalBoss_TopList& p, NetFieldLine& l) {
    RankRows(p.ranks, l);
}

void RankUnitFields(const NetPacket_GlobalBoss_RankUnit& p, NetFieldLine& l) {
    l.UInt("rank", p.rank);
    l.UInt("damage", p.damage);
    l.Str("roleName", p.roleName);
}

void RankDamageFields(const NetPacket_GlobalBoss_RankDamage& p, NetFieldLine& l) {
    l.UInt("rank", p.rank);
    l.UInt("damage", p.damage);
}

void RankNameFields(const NetPacket_GlobalBoss_RankName& p, NetFieldLine& l) {
    l.UInt("rank", p.rank);
    l.Str("roleName", p.roleName);
}

void TopRankUpFields(const NetPacket_GlobalBoss_TopRankUp& p, NetFieldLine& l) {
    l.UInt("rank", p.rank);
    l.UInt("places", p.places);
}

void DamagesFields(const NetPacket_GlobalBoss_Damages& p, NetFieldLine& l) {
    l.Open("damages");
    size_t shown = 0;
    for (unsigned int damage : p.damages) {
        // The same cut as in RankRows: 100 damages print as 32 numbers and a remainder of 68.
        if (shown == c_MaxShownRows) {
            l.More(static_cast<unsigned long>(p.damages.size() - shown));
            break;
        }
        ++shown;
        l.UInt(nullptr, damage);
    }
    l.Close();
}

void AwardFields(const NetPacket_GlobalBoss_Award& p, NetFieldLine& l) {
    l.Open("values");
    // The values need no cut, as their number is fixed at five; only the pairs below can grow
    // long.
    for (int v : p.values) l.Int(nullptr, v);
    l.Close();
    l.Open("pairs");
    size_t shown = 0;
    for (const NetPacket_GlobalBoss_Award::AwardPair& pair : p.pairs) {
        if (shown == c_MaxShownRows) {
            l.More(static_cast<unsigned long>(p.pairs.size() - shown));
            // Leaves only the loop, so the Close after it still ends the list that was opened for
            // the pairs.
            break;
        }
        ++shown;
        l.Open(nullptr, '{');
        l.UInt(nullptr, pair.first);
        l.UInt(nullptr, pair.second);
        l.Close('}');
    }
    l.Close();
}

}  // namespace worldbosspackets_detail

void RegisterWorldBossPackets(NetPacketRegistry& registry) {
    namespace d = worldbosspackets_detail;
// One line per class supplies its name as text, its creator and its describer. A new packet class
// needs its own line here as well as a field function that takes that class.
#define TESSARINE_REGISTER_WORLDBOSS_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_EnterWroldBoss, EnterWroldBossFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_LoadBattlePlayer, LoadBattlePlayerFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_Info, GlobalBossInfoFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_MyRankList, MyRankListFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_TopList, TopListFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_RankUnit, RankUnitFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_RankDamage, RankDamageFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_RankName, RankNameFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_TopRankUp, TopRankUpFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_Damages, DamagesFields);
    TESSARINE_REGISTER_WORLDBOSS_PACKET(NetPacket_GlobalBoss_Award, AwardFields);
#undef TESSARINE_REGISTER_WORLDBOSS_PACKET
}

}  // namespace Tessarine

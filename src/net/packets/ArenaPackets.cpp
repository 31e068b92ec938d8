/*
 * Converts the arena and duel packets to and from their wire form and turns them into labelled
 * transcript fields. OnRead takes the fields in exactly the order in which the matching OnWrite
 * puts them; nothing on the wire names a field, so both sides have to change together. Most reads
 * run on unchecked and look at the stream's shared error flag once at the end, while list counts
 * are tested before their elements are read. RegisterArenaPackets hands the registry a name, a
 * factory and a describer for each class, and the describers show the same fields the readers
 * filled.
 */
#include "net/packets/ArenaPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace arenapackets_detail {

// Rival skill values shown in a transcript line before the rest is summarised.
const size_t c_MaxShownSkillValues = 48;

// The array length is part of the parameter type, so the loop fills exactly the fourteen stats and
// an array of another length does not compile. No count is on the wire: one more JJCRivalStat
// value makes the packet one varint longer, and sender and receiver have to agree on it. A failed
// read is left in the stream's error flag for the caller.
void ReadRivalStats(const NetReadStream& in, unsigned int (&stats)[JJCRivalStat_Count]) {
    for (unsigned int& v : stats) v = in.ReadUInt32();
}

// Enum order is wire order, so moving an entry of JJCRivalStat changes the packet's format without
// any change here.
void WriteRivalStats(NetWriteStream& out, const unsigned int (&stats)[JJCRivalStat_Count]) {
    for (unsigned int v : stats) out.WriteUInt32(v);
}

// Clearing first means that a refused count leaves an empty list, not the values of an earlier
// read. If the stream fails among the values, the list keeps its full size, so the contents count
// only when this returns true.
bool ReadRivalSkills(const NetReadStream& in, std::vector<unsigned int>& skills) {
    skills.clear();
    unsigned int count = in.ReadUInt32();
    // The count comes from the wire, so it is tested before it sizes the vector. A value takes at
    // least one byte, and at most 3 * 128 = 384 values are accepted.
    if (!in.CheckCount(count, 1, c_MaxJJCRivalSkillValues)) return false;
    skills.resize(count);
    for (unsigned int& v : skills) v = in.ReadUInt32();
    return !in.error;
}

// The count goes out as the vector's size, uncut. ReadRivalSkills takes at most 384 values, so
// whoever fills the list has to stay within that.
void WriteRivalSkills(NetWriteStream& out, const std::vector<unsigned int>& skills) {
    out.WriteUInt32(static_cast<unsigned int>(skills.size()));
    for (unsigned int v : skills) out.WriteUInt32(v);
}

}  // namespace arenapackets_detail

// The members are assigned even if the stream runs out, so they are meaningful only when this
// returns true.
bool NetPacket_EnterJJC_NpcRival::OnRead(const NetReadStream& in) {
    heroBattleId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    battleSceneId = in.ReadUInt32();
    rivalRecordId = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_EnterJJC_NpcRival::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(heroBattleId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(battleSceneId);
    out.WriteUInt32(rivalRecordId);
    return true;
}

// The skills come last, and the result of ReadRivalSkills stands for the whole packet: it reports
// the stream's error flag, which the earlier fields share.
bool NetPacket_EnterJJC_HeroRival::OnRead(const NetReadStream& in) {
    heroBattleId = in.ReadUInt32();
    battleInstanceId = in.ReadUInt32();
    battleSceneId = in.ReadUInt32();
    in >> rivalName;
    rivalProfession = in.ReadUInt32();
    rivalFashionId = in.ReadUInt32();
    arenapackets_detail::ReadRivalStats(in, rivalStats);
    return arenapackets_detail::ReadRivalSkills(in, rivalSkills);
}

// The stats have a fixed length and the skills carry their own count, so neither needs a
// separator.
bool NetPacket_EnterJJC_HeroRival::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(heroBattleId);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(battleSceneId);
    out.WriteString(rivalName);
    out.WriteUInt32(rivalProfession);
    out.WriteUInt32(rivalFashionId);
    arenapackets_detail::WriteRivalStats(out, rivalStats);
    arenapackets_detail::WriteRivalSkills(out, rivalSkills);
    return true;
}

// Same tail as the arena's hero rival, but with a position for both fighters and a battle id for
// the rival. The positions go through ReadInt because they are signed; the ids and kinds use the
// unsigned form.
bool NetPacket_EnterPK_HeroRival::OnRead(const NetReadStream& in) {
    heroBattleId = in.ReadUInt32();
    heroX = in.ReadInt();
    heroY = in.ReadInt();
    battleInstanceId = in.ReadUInt32();
    battleSceneId = in.ReadUInt32();
    in >> rivalName;
    rivalBattleId = in.ReadUInt32();
    rivalX = in.ReadInt();
    rivalY = in.ReadInt();
    rivalProfession = in.ReadUInt32();
    rivalFashionId = in.ReadUInt32();
    arenapackets_detail::ReadRivalStats(in, rivalStats);
    return arenapackets_detail::ReadRivalSkills(in, rivalSkills);
}

// WriteInt has to stay paired with ReadInt for the four coordinates.
bool NetPacket_EnterPK_HeroRival::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(heroBattleId);
    out.WriteInt(heroX);
    out.WriteInt(heroY);
    out.WriteUInt32(battleInstanceId);
    out.WriteUInt32(battleSceneId);
    out.WriteString(rivalName);
    out.WriteUInt32(rivalBattleId);
    out.WriteInt(rivalX);
    out.WriteInt(rivalY);
    out.WriteUInt32(rivalProfession);
    out.WriteUInt32(rivalFashionId);
    arenapackets_detail::WriteRivalStats(out, rivalStats);
    arenapackets_detail::WriteRivalSkills(out, rivalSkills);
    return true;
}

// Five plain varints with no count or range to test, so the error flag alone decides the result.
bool NetPacket_AthleticsRecord::OnRead(const NetReadStream& in) {
    rank = in.ReadUInt32();
    challengesUsed = in.ReadUInt32();
    challengesBought = in.ReadUInt32();
    cooldownSecs = in.ReadUInt32();
    refreshSecs = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_AthleticsRecord::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(rank);
    out.WriteUInt32(challengesUsed);
    out.WriteUInt32(challengesBought);
    out.WriteUInt32(cooldownSecs);
    out.WriteUInt32(refreshSecs);
    return true;
}

// Reads one opponent and reports the stream's state straight away, which lets the list reader stop
// at the first broken unit.
bool NetPacket_AthleticsForward::AthleticsUnit::Read(const NetReadStream& in) {
    value = in.ReadUInt32();
    // Sent as a full varint, kept in 16 bits.
    rank = static_cast<unsigned short>(in.ReadUInt32());
    levelOrNpcId = in.ReadUInt32();
    combatPower = in.ReadUInt32();
    in >> roleName;
    // One raw byte, not a varint, so it has to be matched by the raw Write of the same size.
    in.ReadRaw(&profession, sizeof(profession));
    fashionId = in.ReadUInt32();
    return !in.error;
}

void NetPacket_AthleticsForward::AthleticsUnit::Write(NetWriteStream& out) const {
    out.WriteUInt32(value);
    // The 16-bit rank is widened and goes out as a varint again, so one unit's encoded length
    // depends on its values.
    out.WriteUInt32(rank);
    out.WriteUInt32(levelOrNpcId);
    out.WriteUInt32(combatPower);
    out.WriteString(roleName);
    out.Write(&profession, sizeof(profession));
    out.WriteUInt32(fashionId);
}

// The count is zeroed first and set only after the units are read, so a refused or broken packet
// shows no units even if some places were already overwritten.
bool NetPacket_AthleticsForward::OnRead(const NetReadStream& in) {
    count = 0;
    unsigned int n = in.ReadUInt32();
    // The subject has six places: a longer list is refused, never cut into them.
    if (!in.CheckCount(n, AthleticsUnit::c_MinBytes, c_MaxUnits)) return false;
    for (unsigned int i = 0; i < n; ++i) {
        if (!units[i].Read(in)) return false;
    }
    count = n;
    return !in.error;
}

bool NetPacket_AthleticsForward::OnWrite(NetWriteStream& out) {
    // The count is a public member, so it is capped before it is used as an index: a count of 9
    // writes 6 and six units, and the number sent always matches the units that follow.
    const unsigned int n = count < c_MaxUnits ? count : c_MaxUnits;
    out.WriteUInt32(n);
    for (unsigned int i = 0; i < n; ++i) units[i].Write(out);
    return true;
}

bool NetPacket_AthleticsHistory::OnRead(const NetReadStream& in) {
    count = 0;
    unsigned int n = in.ReadUInt32();
    // One byte is the least a line can take, since an empty string still has its length on the
    // wire.
    if (!in.CheckCount(n, 1, c_MaxLines)) return false;
    for (unsigned int i = 0; i < n; ++i) in >> lines[i];
    if (in.error) return false;
    // Reached only when every line was read without error; until then the count stays 0 and the
    // lines are not in use.
    count = n;
    return true;
}

bool NetPacket_AthleticsHistory::OnWrite(NetWriteStream& out) {
    // Capped as in the opponents' packet, so the loop stays inside the six lines.
    const unsigned int n = count < c_MaxLines ? count : c_MaxLines;
    out.WriteUInt32(n);
    for (unsigned int i = 0; i < n; ++i) out.WriteString(lines[i]);
    return true;
}

// The profession byte decides how fashionOrNpcId is to be understood, but it arrives last, so the
// choice is left to whoever uses the row.
bool NetPacket_AthleticsTopList::TopListUnit::Read(const NetReadStream& in) {
    fashionOrNpcId = in.ReadUInt32();
    combatPower = in.ReadUInt32();
    value = in.ReadUInt32();
    in >> roleName;
    in.ReadRaw(&profession, sizeof(profession));
    return !in.error;
}

void NetPacket_AthleticsTopList::TopListUnit::Write(NetWriteStream& out) const {
    out.WriteUInt32(fashionOrNpcId);
    out.WriteUInt32(combatPower);
    out.WriteUInt32(value);
    out.WriteString(roleName);
    out.Write(&profession, sizeof(profession));
}

// The row count is fixed by the array, with nothing on the wire to check it against. Each row
// reports its own failure, so after the loop there is no error left to test.
bool NetPacket_AthleticsTopList::OnRead(const NetReadStream& in) {
    for (TopListUnit& unit : units) {
        if (!unit.Read(in)) return false;
    }
    return true;
}

// All nine rows are sent, unfilled ones included, because the reader expects nine.
bool NetPacket_AthleticsTopList::OnWrite(NetWriteStream& out) {
    for (const TopListUnit& unit : units) unit.Write(out);
    return true;
}

// The flag is one raw byte and the three values are varints.
bool NetPacket_AthleticsAward::OnRead(const NetReadStream& in) {
    in.ReadRaw(&flag, sizeof(flag));
    for (unsigned int& v : values) v = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_AthleticsAward::OnWrite(NetWriteStream& out) {
    out.Write(&flag, sizeof(flag));
    for (unsigned int v : values) out.WriteUInt32(v);
    return true;
}

// ---- describers ----

namespace arenapackets_detail {

// Gives each typed fields function the one signature the registry stores. The function is a
// template argument, so each packet class gets its own plain function pointer with no state. A
// packet of another class makes the cast null: the result is then false and nothing is added to
// the line.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// Shared by the two hero rival packets. The stats are shown in full, unnamed and in enum order;
// the skills are cut off to keep the line short.
void RivalStatsAndSkills(const unsigned int (&stats)[JJCRivalStat_Count], const std::vector<unsigned int>& skills,
                         NetFieldLine& l) {
    l.Open("rivalStats");
    for (unsigned int v : stats) l.UInt(nullptr, v);
    l.Close();
    l.Open("rivalSkills");
    size_t shown = 0;
    for (unsigned int v : skills) {
        // Tested before a value is printed, so a list of exactly 48 ends without a summary, while
        // 60 values print 48 and then report 60 - 48 = 12 more. 48 is also 16 whole triples, so
        // the cut does not split one.
        if (shown == c_MaxShownSkillValues) {
            l.More(static_cast<unsigned long>(skills.size() - shown));
            break;
        }
        ++shown;
        l.UInt(nullptr, v);
    }
    l.Close();
}

void EnterNpcRivalFields(const NetPacket_EnterJJC_NpcRival& p, NetFieldLine& l) {
    l.UInt("heroBattleId", p.heroBattleId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("battleSceneId", p.battleSceneId);
    l.UInt("rivalRecordId", p.rivalRecordId);
}

void EnterHeroRivalFields(const NetPacket_EnterJJC_HeroRival& p, NetFieldLine& l) {
    l.UInt("heroBattleId", p.heroBattleId);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("battleSceneId", p.battleSceneId);
    l.Str("rivalName", p.rivalName);
    l.UInt("rivalProfession", p.rivalProfession);
    l.UInt("rivalFashionId", p.rivalFashionId);
    RivalStatsAndSkills(p.rivalStats, p.rivalSkills, l);
}

void EnterPKRivalFields(const NetPacket_EnterPK_HeroRival& p, NetFieldLine& l) {
    l.UInt("heroBattleId", p.heroBattleId);
    l.Int("heroX", p.heroX);
    l.Int("heroY", p.heroY);
    l.UInt("battleInstanceId", p.battleInstanceId);
    l.UInt("battleSceneId", p.battleSceneId);
    l.Str("rivalName", p.rivalName);
    l.UInt("rivalBattleId", p.rivalBattleId);
    l.Int("rivalX", p.rivalX);
    l.Int("rivalY", p.rivalY);
    l.UInt("rivalProfession", p.rivalProfession);
    l.UInt("rivalFashionId", p.rivalFashionId);
    RivalStatsAndSkills(p.rivalStats, p.rivalSkills, l);
}

void RecordFields(const NetPacket_AthleticsRecord& p, NetFieldLine& l) {
    l.UInt("rank", p.rank);
    l.UInt("challengesUsed", p.challengesUsed);
    l.UInt("challengesBought", p.challengesBought);
    l.UInt("cooldownSecs", p.cooldownSecs);
    l.UInt("refreshSecs", p.refreshSecs);
}

void ForwardFields(const NetPacket_AthleticsForward& p, NetFieldLine& l) {
    l.Open("units");
    // Same cap as in OnWrite, as a packet built by hand may hold any count.
    const unsigned int n = p.count < NetPacket_AthleticsForward::c_MaxUnits ? p.count : NetPacket_AthleticsForward::c_MaxUnits;
    for (unsigned int i = 0; i < n; ++i) {
        const NetPacket_AthleticsForward::AthleticsUnit& u = p.units[i];
        // A null name opens an unlabelled group; the closing brace has to match the one given
        // here.
        l.Open(nullptr, '{');
        l.UInt("value", u.value);
        l.UInt("rank", u.rank);
        l.UInt("levelOrNpcId", u.levelOrNpcId);
        l.UInt("combatPower", u.combatPower);
        l.Str("roleName", u.roleName);
        l.UInt("profession", u.profession);
        l.UInt("fashionId", u.fashionId);
        l.Close('}');
    }
    l.Close();
}

void HistoryFields(const NetPacket_AthleticsHistory& p, NetFieldLine& l) {
    l.Open("lines");
    const unsigned int n = p.count < NetPacket_AthleticsHistory::c_MaxLines ? p.count : NetPacket_AthleticsHistory::c_MaxLines;
    for (unsigned int i = 0; i < n; ++i) l.Str(nullptr, p.lines[i]);
    l.Close();
}

// Shows all nine rows, including those with an empty name.
void TopListFields(const NetPacket_AthleticsTopList& p, NetFieldLine& l) {
    l.Open("units");
    for (const NetPacket_AthleticsTopList::TopListUnit& u : p.units) {
        l.Open(nullptr, '{');
        l.UInt("fashionOrNpcId", u.fashionOrNpcId);
        l.UInt("combatPower", u.combatPower);
        l.UInt("value", u.value);
        l.Str("roleName", u.roleName);
        l.UInt("profession", u.profession);
        l.Close('}');
    }
    l.Close();
}

void AwardFields(const NetPacket_AthleticsAward& p, NetFieldLine& l) {
    l.UInt("flag", p.flag);
    l.Open("values");
    for (unsigned int v : p.values) l.UInt(nullptr, v);
    l.Close();
}

}  // namespace arenapackets_detail

// Adds the eight packet classes to the registry given by the caller; it binds class names only,
// and packet ids play no part here.
void RegisterArenaPackets(NetPacketRegistry& registry) {
    namespace d = arenapackets_detail;
// The class name is turned into the registered string, so renaming a class also changes its key in
// the registry. The factory and describer come from the same argument, which keeps the three from
// drifting apart.
#define TESSARINE_REGISTER_ARENA_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_EnterJJC_NpcRival, EnterNpcRivalFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_EnterJJC_HeroRival, EnterHeroRivalFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_EnterPK_HeroRival, EnterPKRivalFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_AthleticsRecord, RecordFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_AthleticsForward, ForwardFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_AthleticsHistory, HistoryFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_AthleticsTopList, TopListFields);
    TESSARINE_REGISTER_ARENA_PACKET(NetPacket_AthleticsAward, AwardFields);
#undef TESSARINE_REGISTER_ARENA_PACKET
}

}  // namespace Tessarine

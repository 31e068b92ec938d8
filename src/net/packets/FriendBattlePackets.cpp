/*
 * Moves friend lists, rob-soul data and ranking rows between packets and the byte stream, and
 * prints them as transcript lines. Two list shapes occur: those of fixed length are looped over
 * with no count on the wire, while the variable ones are cleared, given a checked count, resized
 * and then filled. Records that nest in a packet have their own Read and Write, which the packet
 * calls in list order. The printers follow the wire order and cut variable lists at
 * c_MaxShownItems, and the registration at the end connects them to their classes.
 */
#include "net/packets/FriendBattlePackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

// No count is read: the loop fills the entries that friends already holds. Both ends must
// therefore agree on their number, and changing it changes the wire format.
bool NetPacket_FriendBattle_FlushFriends::OnRead(const NetReadStream& in) {
    for (FriendInfo& f : friends) {
        in >> f.roleName;
        // Level and profession are copied raw, so the declared type of each member sets its width
        // on the wire. Widening one of them would shift whatever comes after it.
        in.ReadRaw(&f.level, sizeof(f.level));
        in.ReadRaw(&f.profession, sizeof(f.profession));
    }
    return !in.error;
}

bool NetPacket_FriendBattle_FlushFriends::OnWrite(NetWriteStream& out) {
    for (const FriendInfo& f : friends) {
        out.WriteString(f.roleName);
        out.Write(&f.level, sizeof(f.level));
        out.Write(&f.profession, sizeof(f.profession));
    }
    return true;
}

// Clearing first means that a refused count leaves an empty list and not the names of an earlier
// read.
bool NetPacket_FriendBattle_SynchPassed::OnRead(const NetReadStream& in) {
    passed.clear();
    unsigned int count = in.ReadUInt32();
    // The count comes from the frame, so it is checked before resize allocates for it. Each name
    // is reckoned at one byte at least, and c_MaxPassed is the upper limit.
    if (!in.CheckCount(count, 1, c_MaxPassed)) return false;
    passed.resize(count);
    for (kdx_singlebyte::XString& name : passed) in >> name;
    return !in.error;
}

bool NetPacket_FriendBattle_SynchPassed::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(static_cast<unsigned int>(passed.size()));
    for (const kdx_singlebyte::XString& name : passed) out.WriteString(name);
    return true;
}

// values is an array of fixed length, so its size is not sent. The loop variable is a reference;
// without it the numbers would be read into copies and lost.
bool RobSoulFlushListUnitInfo::Read(const NetReadStream& in) {
    in >> roleName;
    for (int& v : values) v = in.ReadInt();
    return !in.error;
}

void RobSoulFlushListUnitInfo::Write(NetWriteStream& out) const {
    out.WriteString(roleName);
    for (int v : values) out.WriteInt(v);
}

// The two values ahead of the list are read before the count is checked, so they are already
// replaced when a bad count makes this return false.
bool NetPacket_RobSoulFlushList::OnRead(const NetReadStream& in) {
    units.clear();
    value1 = in.ReadInt();
    value2 = in.ReadInt();
    unsigned int count = in.ReadUInt32();
    // c_MinBytes stands for the smallest size of one unit. It has to follow any change to what
    // RobSoulFlushListUnitInfo::Read consumes, or the check would no longer fit the records.
    if (!in.CheckCount(count, RobSoulFlushListUnitInfo::c_MinBytes, c_MaxUnits)) return false;
    units.resize(count);
    for (RobSoulFlushListUnitInfo& unit : units) {
        // Stops at the first broken unit. The list keeps its full size, so after a false result
        // its length says nothing about how many units were really read.
        if (!unit.Read(in)) break;
    }
    return !in.error;
}

bool NetPacket_RobSoulFlushList::OnWrite(NetWriteStream& out) {
    out.WriteInt(value1);
    out.WriteInt(value2);
    out.WriteUInt32(static_cast<unsigned int>(units.size()));
    for (const RobSoulFlushListUnitInfo& unit : units) unit.Write(out);
    return true;
}

// The return value of unit.Read is enough here, because it tests the stream's error flag, which
// also records a failed read of value.
bool NetPacket_RobSoulFlushChallenge::OnRead(const NetReadStream& in) {
    value = in.ReadInt();
    return unit.Read(in);
}

bool NetPacket_RobSoulFlushChallenge::OnWrite(NetWriteStream& out) {
    out.WriteInt(value);
    unit.Write(out);
    return true;
}

// The numbers come first and the text last. Their count is fixed by the array, so the text starts
// right after the last number with nothing to mark the border.
bool NetPacket_RobSoulAward::OnRead(const NetReadStream& in) {
    for (int& v : values) v = in.ReadInt();
    in >> text;
    return !in.error;
}

bool NetPacket_RobSoulAward::OnWrite(NetWriteStream& out) {
    for (int v : values) out.WriteInt(v);
    out.WriteString(text);
    return true;
}

// The payload is nothing but the fixed array, so its length is part of the format shared with
// OnWrite.
bool NetPacket_RobSoulFlushInfo::OnRead(const NetReadStream& in) {
    for (int& v : values) v = in.ReadInt();
    return !in.error;
}

bool NetPacket_RobSoulFlushInfo::OnWrite(NetWriteStream& out) {
    for (int v : values) out.WriteInt(v);
    return true;
}

bool NetPacket_RobSoulCircleAward::OnRead(const NetReadStream& in) {
    for (int& v : values) v = in.ReadInt();
    return !in.error;
}

bool NetPacket_RobSoulCircleAward::OnWrite(NetWriteStream& out) {
    for (int v : values) out.WriteInt(v);
    return true;
}

// Mixes two encodings: value1 and value2 go through ReadInt, while value3 is copied raw at its own
// size after the name. Write has to keep both the order and this difference.
bool NetPacket_TopList::UnitInfo::Read(const NetReadStream& in) {
    value1 = in.ReadInt();
    value2 = in.ReadInt();
    in >> roleName;
    in.ReadRaw(&value3, sizeof(value3));
    return !in.error;
}

void NetPacket_TopList::UnitInfo::Write(NetWriteStream& out) const {
    out.WriteInt(value1);
    out.WriteInt(value2);
    out.WriteString(roleName);
    out.Write(&value3, sizeof(value3));
}

// listKind precedes the count and is kept even when the count is refused; rows is then empty.
bool NetPacket_TopList::OnRead(const NetReadStream& in) {
    rows.clear();
    listKind = in.ReadInt();
    unsigned int count = in.ReadUInt32();
    if (!in.CheckCount(count, UnitInfo::c_MinBytes, c_MaxRows)) return false;
    rows.resize(count);
    for (UnitInfo& row : rows) {
        // Breaking out saves pointless reads on a failed stream; the result still comes from the
        // error flag below.
        if (!row.Read(in)) break;
    }
    return !in.error;
}

bool NetPacket_TopList::OnWrite(NetWriteStream& out) {
    out.WriteInt(listKind);
    out.WriteUInt32(static_cast<unsigned int>(rows.size()));
    for (const UnitInfo& row : rows) row.Write(out);
    return true;
}

// ---- describers ----

namespace friendbattlepackets_detail {

// List items shown in a transcript line before the rest is summarised.
const size_t c_MaxShownItems = 32;

// Gives the typed printers below the common signature that Register takes. A packet of a different
// class returns false before anything is printed.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// Takes the array by reference so that N is deduced from the member's type. The loop then follows
// the declared length by itself, and a pointer passed by mistake does not compile.
template <size_t N>
void IntValues(const int (&values)[N], NetFieldLine& l) {
    l.Open("values");
    for (int v : values) l.Int(nullptr, v);
    l.Close();
}

// Serves both a list entry, which passes a null name, and the single unit of a challenge, which is
// printed under "unit". The bracket given to Close must match the one given to Open.
void RobSoulUnit(const char* name, const RobSoulFlushListUnitInfo& u, NetFieldLine& l) {
    l.Open(name, '{');
    l.Str("roleName", u.roleName);
    IntValues(u.values, l);
    l.Close('}');
}

// There is no cut-off here, unlike in the printers of counted lists, since the number of friends
// does not come from the frame.
void FlushFriendsFields(const NetPacket_FriendBattle_FlushFriends& p, NetFieldLine& l) {
    l.Open("friends");
    for (const NetPacket_FriendBattle_FlushFriends::FriendInfo& f : p.friends) {
        l.Open(nullptr, '{');
        l.Str("roleName", f.roleName);
        l.UInt("level", f.level);
        l.UInt("profession", f.profession);
        l.Close('}');
    }
    l.Close();
}

void SynchPassedFields(const NetPacket_FriendBattle_SynchPassed& p, NetFieldLine& l) {
    l.Open("passed");
    size_t shown = 0;
    for (const kdx_singlebyte::XString& name : p.passed) {
        // Tested before printing, so shown is the number already printed. With 40 names, 32 are
        // printed and 8 are reported as left over; with exactly 32 the loop ends by itself.
        if (shown == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.passed.size() - shown));
            break;
        }
        ++shown;
        l.Str(nullptr, name);
    }
    l.Close();
}

void RobSoulFlushListFields(const NetPacket_RobSoulFlushList& p, NetFieldLine& l) {
    l.Int("value1", p.value1);
    l.Int("value2", p.value2);
    l.Open("units");
    size_t shown = 0;
    for (const RobSoulFlushListUnitInfo& u : p.units) {
        if (shown == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.units.size() - shown));
            // Leaves only the loop, so the list is still closed below.
            break;
        }
        ++shown;
        RobSoulUnit(nullptr, u, l);
    }
    l.Close();
}

void RobSoulFlushChallengeFields(const NetPacket_RobSoulFlushChallenge& p, NetFieldLine& l) {
    l.Int("value", p.value);
    RobSoulUnit("unit", p.unit, l);
}

void RobSoulAwardFields(const NetPacket_RobSoulAward& p, NetFieldLine& l) {
    IntValues(p.values, l);
    l.Str("text", p.text);
}

void RobSoulFlushInfoFields(const NetPacket_RobSoulFlushInfo& p, NetFieldLine& l) {
    IntValues(p.values, l);
}

void RobSoulCircleAwardFields(const NetPacket_RobSoulCircleAward& p, NetFieldLine& l) {
    IntValues(p.values, l);
}

// The kind is printed ahead of the rows, as on the wire. A cut list still reports how many rows
// were left out.
void TopListFields(const NetPacket_TopList& p, NetFieldLine& l) {
    l.Int("listKind", p.listKind);
    l.Open("rows");
    size_t shown = 0;
    for (const NetPacket_TopList::UnitInfo& row : p.rows) {
        if (shown == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.rows.size() - shown));
            break;
        }
        ++shown;
        l.Open(nullptr, '{');
        l.Int("value1", row.value1);
        l.Int("value2", row.value2);
        l.Str("roleName", row.roleName);
        l.UInt("value3", row.value3);
        l.Close('}');
    }
    l.Close();
}

}  // namespace friendbattlepackets_detail

void RegisterFriendBattlePackets(NetPacketRegistry& registry) {
    namespace d = friendbattlepackets_detail;
// The macro puts d:: before the printer's name, so the calls below give it unqualified. It also
// uses the local name registry, and is undefined again after the last call.
#define TESSARINE_REGISTER_FRIENDBATTLE_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_FriendBattle_FlushFriends, FlushFriendsFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_FriendBattle_SynchPassed, SynchPassedFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_RobSoulFlushList, RobSoulFlushListFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_RobSoulFlushChallenge, RobSoulFlushChallengeFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_RobSoulAward, RobSoulAwardFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_RobSoulFlushInfo, RobSoulFlushInfoFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_RobSoulCircleAward, RobSoulCircleAwardFields);
    TESSARINE_REGISTER_FRIENDBATTLE_PACKET(NetPacket_TopList, TopListFields);
#undef TESSARINE_REGISTER_FRIENDBATTLE_PACKET
}

}  // namespace Tessarine

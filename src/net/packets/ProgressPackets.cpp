/*
 * Turns the small progress packets into bytes and back, prints their fields for a description line
 * and enters them in the packet registry. OnRead and OnWrite of a packet handle the same fields in
 * the same order and encoding, so a change to one needs the matching change to the other. Fields
 * are mostly raw four-byte words, while the integer lists and one index travel as varints. Reads
 * run on without testing each field, and the stream's error flag decides the result at the end.
 * For descriptions, the registry gets an instance of Describe, which finds the concrete packet
 * type and passes it to that type's field function.
 */
#include "net/packets/ProgressPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace progresspackets_detail {

// Raw words lie in the frame as they lie in memory (little-endian).
inline unsigned int ReadWord(const NetReadStream& in) {
    // Starting from 0 gives a defined result even when the read fails and stores nothing.
    unsigned int v = 0;
    in.ReadRaw(&v, sizeof(v));
    return v;
}

inline void WriteWord(NetWriteStream& out, unsigned int v) { out.Write(&v, sizeof(v)); }

// A varint count, then that many signed varints.
bool ReadIntList(const NetReadStream& in, std::vector<int>& list, unsigned long maxCount) {
    // Cleared before anything can fail, so a refused count leaves an empty list and not the values
    // of an earlier read.
    list.clear();
    unsigned long long n = in.ReadUInt64();
    // A varint takes at least one byte, hence the item size of 1. The check has to come before the
    // reserve and the cast to size_t, because n is a 64-bit number straight from the stream.
    if (!in.CheckCount(n, 1, maxCount)) return false;
    list.reserve(static_cast<size_t>(n));
    // Stops at the first failed read, but the result of that read has already been appended. If
    // the third of five values fails, the list holds three elements and the function returns
    // false, so the list is only meaningful after true.
    for (unsigned long long i = 0; i < n && !in.error; ++i) list.push_back(in.ReadInt());
    return !in.error;
}

// Produces the layout ReadIntList expects; an empty list is just the count 0.
void WriteIntList(NetWriteStream& out, const std::vector<int>& list) {
    out.WriteUInt64(list.size());
    for (int v : list) out.WriteInt(v);
}

}  // namespace progresspackets_detail

// ---- NetPacket_OriginalSpirit ----

NetPacket_OriginalSpirit::NetPacket_OriginalSpirit(unsigned short packetId) : NetPacket(packetId), cultureKind(0) {}

// Takes any word as the kind; values outside the declared culture kinds are not refused here.
bool NetPacket_OriginalSpirit::OnRead(const NetReadStream& in) {
    cultureKind = progresspackets_detail::ReadWord(in);
    return !in.error;
}

bool NetPacket_OriginalSpirit::OnWrite(NetWriteStream& out) {
    progresspackets_detail::WriteWord(out, cultureKind);
    return true;
}

// ---- NetPacket_OriginalSpiritAttri ----

NetPacket_OriginalSpiritAttri::NetPacket_OriginalSpiritAttri(unsigned short packetId) : NetPacket(packetId) {}

bool NetPacket_OriginalSpiritAttri::OnRead(const NetReadStream& in) {
    using progresspackets_detail::ReadWord;
    // Unlike the varint lists of this file, this one has a raw four-byte count.
    pairs.clear();
    unsigned int n = ReadWord(in);
    // Each pair is two words, 8 bytes, so a count of 3 calls for 24 more bytes. Checking first
    // keeps the resize from following an unverified count.
    if (!in.CheckCount(n, 2 * sizeof(unsigned int), c_MaxPairs)) return false;
    pairs.resize(n);
    // The resize made zeroed pairs. The loop doesn't stop on an error; it runs over the checked
    // count and leaves the verdict to the return.
    for (Pair& p : pairs) {
        p.valueKind = ReadWord(in);
        p.amount = ReadWord(in);
    }
    return !in.error;
}

bool NetPacket_OriginalSpiritAttri::OnWrite(NetWriteStream& out) {
    using progresspackets_detail::WriteWord;
    // Narrowed because the count on the wire is four bytes, whatever the width of size_t.
    WriteWord(out, static_cast<unsigned int>(pairs.size()));
    for (const Pair& p : pairs) {
        WriteWord(out, p.valueKind);
        WriteWord(out, p.amount);
    }
    return true;
}

// ---- NetPacket_OriginalSpiritSyn ----

NetPacket_OriginalSpiritSyn::NetPacket_OriginalSpiritSyn(unsigned short packetId)
    : NetPacket(packetId), todayCultureGodTimes(0) {}

bool NetPacket_OriginalSpiritSyn::OnRead(const NetReadStream& in) {
    todayCultureGodTimes = progresspackets_detail::ReadWord(in);
    return !in.error;
}

bool NetPacket_OriginalSpiritSyn::OnWrite(NetWriteStream& out) {
    progresspackets_detail::WriteWord(out, todayCultureGodTimes);
    return true;
}

// ---- NetPacket_MissionDaily_FlushAll ----

NetPacket_MissionDaily_FlushAll::NetPacket_MissionDaily_FlushAll(unsigned short packetId) : NetPacket(packetId) {}

bool NetPacket_MissionDaily_FlushAll::OnRead(const NetReadStream& in) {
    return progresspackets_detail::ReadIntList(in, values, c_MaxValues);
}

bool NetPacket_MissionDaily_FlushAll::OnWrite(NetWriteStream& out) {
    progresspackets_detail::WriteIntList(out, values);
    return true;
}

// ---- NetPacket_MissionDaily_Award ----

NetPacket_MissionDaily_Award::NetPacket_MissionDaily_Award(unsigned short packetId) : NetPacket(packetId) {}

bool NetPacket_MissionDaily_Award::OnRead(const NetReadStream& in) {
    return progresspackets_detail::ReadIntList(in, awardIds, c_MaxAwards);
}

bool NetPacket_MissionDaily_Award::OnWrite(NetWriteStream& out) {
    progresspackets_detail::WriteIntList(out, awardIds);
    return true;
}

// ---- NetPacket_LandRewardServer ----

NetPacket_LandRewardServer::NetPacket_LandRewardServer(unsigned short packetId)
    : NetPacket(packetId), index(0), kind(0) {}

// Mixes two encodings: index 5 with kind 1 arrives as the byte 05 followed by 01 00 00 00.
bool NetPacket_LandRewardServer::OnRead(const NetReadStream& in) {
    index = in.ReadUInt32();
    kind = progresspackets_detail::ReadWord(in);
    return !in.error;
}

bool NetPacket_LandRewardServer::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(index);
    progresspackets_detail::WriteWord(out, kind);
    return true;
}

// ---- NetPacket_LoginSevenDay ----

NetPacket_LoginSevenDay::NetPacket_LoginSevenDay(unsigned short packetId) : NetPacket(packetId), kind(0), value(0) {}

bool NetPacket_LoginSevenDay::OnRead(const NetReadStream& in) {
    kind = progresspackets_detail::ReadWord(in);
    value = progresspackets_detail::ReadWord(in);
    return !in.error;
}

bool NetPacket_LoginSevenDay::OnWrite(NetWriteStream& out) {
    progresspackets_detail::WriteWord(out, kind);
    progresspackets_detail::WriteWord(out, value);
    return true;
}

// ---- NetPacket_Active ----

NetPacket_Active::NetPacket_Active(unsigned short packetId)
    : NetPacket(packetId), activityType(0), value(0), kind(0) {}

// Here kind is the last of the three words, whereas the seven-day packet sends its kind first.
bool NetPacket_Active::OnRead(const NetReadStream& in) {
    using progresspackets_detail::ReadWord;
    activityType = ReadWord(in);
    value = ReadWord(in);
    kind = ReadWord(in);
    return !in.error;
}

bool NetPacket_Active::OnWrite(NetWriteStream& out) {
    using progresspackets_detail::WriteWord;
    WriteWord(out, activityType);
    WriteWord(out, value);
    WriteWord(out, kind);
    return true;
}

// ---- describers and registration ----

namespace progresspackets_detail {

// Items of a list shown before the rest is summarised.
const size_t c_MaxShownItems = 32;

// Fields is a template argument, so every instance has the same plain signature and can be stored
// as an ordinary function pointer.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    // The pointer cast gives null for a packet of another class; the line is then left untouched
    // and false is returned.
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void IntList(NetFieldLine& l, const char* name, const std::vector<int>& list) {
    l.Open(name);
    for (size_t i = 0; i < list.size(); ++i) {
        // A list of 40 shows items 0 to 31 and then reports 8 more. A list of exactly 32 never
        // reaches this index, so it gets no summary.
        if (i == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(list.size() - i));
            break;
        }
        l.Int(nullptr, list[i]);
    }
    l.Close();
}

void OriginalSpiritFields(const NetPacket_OriginalSpirit& p, NetFieldLine& l) {
    l.UInt("cultureKind", p.cultureKind);
}

void OriginalSpiritAttriFields(const NetPacket_OriginalSpiritAttri& p, NetFieldLine& l) {
    l.Open("pairs");
    for (size_t i = 0; i < p.pairs.size(); ++i) {
        if (i == c_MaxShownItems) {
            l.More(static_cast<unsigned long>(p.pairs.size() - i));
            break;
        }
        // Each pair is a braced group without a name; the closing character has to match the one
        // opened here.
        l.Open(nullptr, '{');
        l.UInt("valueKind", p.pairs[i].valueKind);
        l.UInt("amount", p.pairs[i].amount);
        l.Close('}');
    }
    l.Close();
}

void OriginalSpiritSynFields(const NetPacket_OriginalSpiritSyn& p, NetFieldLine& l) {
    l.UInt("todayCultureGodTimes", p.todayCultureGodTimes);
}

void MissionDailyFlushAllFields(const NetPacket_MissionDaily_FlushAll& p, NetFieldLine& l) {
    IntList(l, "values", p.values);
}

void MissionDailyAwardFields(const NetPacket_MissionDaily_Award& p, NetFieldLine& l) {
    IntList(l, "awardIds", p.awardIds);
}

void LandRewardServerFields(const NetPacket_LandRewardServer& p, NetFieldLine& l) {
    l.UInt("index", p.index);
    l.UInt("kind", p.kind);
}

void LoginSevenDayFields(const NetPacket_LoginSevenDay& p, NetFieldLine& l) {
    l.UInt("kind", p.kind);
    l.UInt("value", p.value);
}

void ActiveFields(const NetPacket_Active& p, NetFieldLine& l) {
    l.UInt("activityType", p.activityType);
    l.UInt("value", p.value);
    l.UInt("kind", p.kind);
}

}  // namespace progresspackets_detail

// Must be extended for a new packet class, together with a field function for it.
void RegisterProgressPackets(NetPacketRegistry& registry) {
    namespace d = progresspackets_detail;
// The class name is turned into the registry key, so renaming a class also changes the name it is
// registered under.
#define TESSARINE_REGISTER_PROGRESS_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_OriginalSpirit, OriginalSpiritFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_OriginalSpiritAttri, OriginalSpiritAttriFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_OriginalSpiritSyn, OriginalSpiritSynFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_MissionDaily_FlushAll, MissionDailyFlushAllFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_MissionDaily_Award, MissionDailyAwardFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_LandRewardServer, LandRewardServerFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_LoginSevenDay, LoginSevenDayFields);
    TESSARINE_REGISTER_PROGRESS_PACKET(NetPacket_Active, ActiveFields);
#undef TESSARINE_REGISTER_PROGRESS_PACKET
}

}  // namespace Tessarine

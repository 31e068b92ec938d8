/*
 * Turns a handful of activity packets (draw status, award records, ranking lists) into and out of
 * their wire form, and into one line of readable text. Each class reads its fields in OnRead in
 * exactly the order OnWrite emits them; the stream carries no field names here, so a change to one
 * needs the same change to the other. Variable lists are led by a 64-bit count, which is checked
 * before anything is allocated. The describers at the end print the same fields into a
 * NetFieldLine. RegisterActivityPackets ties each class name to its creator and describer.
 */
#include "net/packets/ActivityPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace activitypackets_detail {

// An empty name and a one-byte value.
const unsigned long c_MinNamedValueBytes = 2;

// Caps the row count a writer announces at the limit the matching OnRead checks against. With 130
// elements and a maxCount of 100 it gives 100, and the last 30 are dropped silently.
template <class E>
size_t WrittenCount(const std::vector<E>& v, unsigned long maxCount) {
    return v.size() < maxCount ? v.size() : static_cast<size_t>(maxCount);
}

}  // namespace activitypackets_detail

// The fields are assigned before the stream's error flag is looked at, so after a false return
// they must not be used.
bool NetPacket_ShootSunInfo::OnRead(const NetReadStream& in) {
    freeDraws = in.ReadUInt32();
    activityTime = in.ReadUInt32();
    drawsMade = in.ReadUInt32();
    awardState = in.ReadInt();
    return !in.error;
}

bool NetPacket_ShootSunInfo::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(freeDraws);
    out.WriteUInt32(activityTime);
    out.WriteUInt32(drawsMade);
    out.WriteInt(awardState);
    return true;
}

bool NetPacket_ShootSunRecords::OnRead(const NetReadStream& in) {
    // Cleared ahead of the count check, so a rejected count leaves an empty list and not the rows
    // of an earlier read.
    records.clear();
    const unsigned long long n = in.ReadUInt64();
    // The count comes off the wire and sizes the allocation below, so it has to pass first. At two
    // bytes a record, a count of 10 stands for at least 20 bytes of input.
    if (!in.CheckCount(n, activitypackets_detail::c_MinNamedValueBytes, c_MaxRecords)) return false;
    records.resize(static_cast<size_t>(n));
    for (Record& r : records) {
        in >> r.playerName;
        r.itemId = in.ReadUInt32();
        // The list already has its full size here; the rows after a failed one keep what resize
        // gave them.
        if (in.error) break;
    }
    return !in.error;
}

bool NetPacket_ShootSunRecords::OnWrite(NetWriteStream& out) {
    // The same n is announced and looped over, so the count always matches the rows that follow.
    const size_t n = activitypackets_detail::WrittenCount(records, c_MaxRecords);
    out.WriteUInt64(n);
    for (size_t i = 0; i < n; ++i) {
        out.WriteString(records[i].playerName);
        out.WriteUInt32(records[i].itemId);
    }
    return true;
}

bool NetPacket_LotteryDrawInfo::OnRead(const NetReadStream& in) {
    freeDraws = in.ReadUInt32();
    coolDown = in.ReadUInt32();
    drawsLeft = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_LotteryDrawInfo::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(freeDraws);
    out.WriteUInt32(coolDown);
    out.WriteUInt32(drawsLeft);
    return true;
}

// No count is on the wire: the size of the entries array fixes how many rows are read, and OnWrite
// sends every row, filled or not.
bool NetPacket_TimePrisionTopList::OnRead(const NetReadStream& in) {
    secondsToSettle = in.ReadUInt32();
    ownValue = in.ReadUInt32();
    for (Entry& e : entries) {
        in >> e.playerName;
        e.value = in.ReadUInt32();
        // Nothing was cleared beforehand, so later rows still hold their old values after a failed
        // read.
        if (in.error) break;
    }
    return !in.error;
}

bool NetPacket_TimePrisionTopList::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(secondsToSettle);
    out.WriteUInt32(ownValue);
    for (const Entry& e : entries) {
        out.WriteString(e.playerName);
        out.WriteUInt32(e.value);
    }
    return true;
}

bool NetPacket_SoltTopList::OnRead(const NetReadStream& in) {
    entries.clear();
    rankingKind = in.ReadUInt32();
    firstProfession = in.ReadUInt32();
    firstFashion = in.ReadUInt32();
    myRank = in.ReadUInt32();
    unread = in.ReadUInt32();
    const unsigned long long n = in.ReadUInt64();
    // A refused count returns with the five leading fields already overwritten and the list empty.
    if (!in.CheckCount(n, activitypackets_detail::c_MinNamedValueBytes, c_MaxEntries)) return false;
    entries.resize(static_cast<size_t>(n));
    for (Entry& e : entries) {
        in >> e.playerName;
        e.value = in.ReadUInt32();
        if (in.error) break;
    }
    return !in.error;
}

bool NetPacket_SoltTopList::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(rankingKind);
    out.WriteUInt32(firstProfession);
    out.WriteUInt32(firstFashion);
    out.WriteUInt32(myRank);
    out.WriteUInt32(unread);
    const size_t n = activitypackets_detail::WrittenCount(entries, c_MaxEntries);
    out.WriteUInt64(n);
    for (size_t i = 0; i < n; ++i) {
        out.WriteString(entries[i].playerName);
        out.WriteUInt32(entries[i].value);
    }
    return true;
}

// ---- describers ----

namespace activitypackets_detail {

// Rows shown in a transcript line before the rest is summarised.
const size_t c_MaxShownRows = 16;

// Fields is a template argument, so each instantiation is a plain function that can be registered
// by address. A packet of another class fails the cast and gives false, with the line untouched.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// name=value pairs of a ranking or record list, cut after c_MaxShownRows.
template <class E>
void NamedValues(const char* listName, const E* rows, size_t count, const char* valueName, NetFieldLine& l) {
    l.Open(listName);
    for (size_t i = 0; i < count; ++i) {
        // With 20 rows, 0 to 15 are printed and More gets 4 at i = 16; with exactly 16 the loop
        // ends first and no remainder is shown.
        if (i == c_MaxShownRows) {
            l.More(static_cast<unsigned long>(count - i));
            break;
        }
        l.Open(nullptr, '{');
        l.Str("playerName", rows[i].playerName);
        l.UInt(valueName, rows[i].value);
        l.Close('}');
    }
    l.Close();
}

void ShootSunInfoFields(const NetPacket_ShootSunInfo& p, NetFieldLine& l) {
    l.UInt("freeDraws", p.freeDraws);
    l.UInt("activityTime", p.activityTime);
    l.UInt("drawsMade", p.drawsMade);
    l.Int("awardState", p.awardState);
}

// Has its own loop because NamedValues reads a member called value, while these rows carry itemId.
void ShootSunRecordsFields(const NetPacket_ShootSunRecords& p, NetFieldLine& l) {
    l.Open("records");
    for (size_t i = 0; i < p.records.size(); ++i) {
        if (i == c_MaxShownRows) {
            l.More(static_cast<unsigned long>(p.records.size() - i));
            break;
        }
        l.Open(nullptr, '{');
        l.Str("playerName", p.records[i].playerName);
        l.UInt("itemId", p.records[i].itemId);
        l.Close('}');
    }
    l.Close();
}

void LotteryDrawInfoFields(const NetPacket_LotteryDrawInfo& p, NetFieldLine& l) {
    l.UInt("freeDraws", p.freeDraws);
    l.UInt("coolDown", p.coolDown);
    l.UInt("drawsLeft", p.drawsLeft);
}

void TimePrisionTopListFields(const NetPacket_TimePrisionTopList& p, NetFieldLine& l) {
    l.UInt("secondsToSettle", p.secondsToSettle);
    l.UInt("ownValue", p.ownValue);
    NamedValues("entries", p.entries, NetPacket_TimePrisionTopList::c_EntryCount, "value", l);
}

void SoltTopListFields(const NetPacket_SoltTopList& p, NetFieldLine& l) {
    l.UInt("rankingKind", p.rankingKind);
    l.UInt("firstProfession", p.firstProfession);
    l.UInt("firstFashion", p.firstFashion);
    l.UInt("myRank", p.myRank);
    l.UInt("unread", p.unread);
    // An empty vector may give a null data pointer; the count of 0 keeps it from being read.
    NamedValues("entries", p.entries.data(), p.entries.size(), "value", l);
}

}  // namespace activitypackets_detail

// The creator and describer in one call must be for the same class, or Describe's cast fails and
// the packet gets no field text.
void RegisterActivityPackets(NetPacketRegistry& registry) {
    namespace d = activitypackets_detail;
    registry.Register("NetPacket_ShootSunInfo", &NetPacketCreate<NetPacket_ShootSunInfo>,
                      &d::Describe<NetPacket_ShootSunInfo, &d::ShootSunInfoFields>);
    registry.Register("NetPacket_ShootSunRecords", &NetPacketCreate<NetPacket_ShootSunRecords>,
                      &d::Describe<NetPacket_ShootSunRecords, &d::ShootSunRecordsFields>);
    registry.Register("NetPacket_LotteryDrawInfo", &NetPacketCreate<NetPacket_LotteryDrawInfo>,
                      &d::Describe<NetPacket_LotteryDrawInfo, &d::LotteryDrawInfoFields>);
    registry.Register("NetPacket_TimePrisionTopList", &NetPacketCreate<NetPacket_TimePrisionTopList>,
                      &d::Describe<NetPacket_TimePrisionTopList, &d::TimePrisionTopListFields>);
    registry.Register("NetPacket_SoltTopList", &NetPacketCreate<NetPacket_SoltTopList>,
                      &d::Describe<NetPacket_SoltTopList, &d::SoltTopListFields>);
}

}  // namespace Tessarine

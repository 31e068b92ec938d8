/*
 * Reads, writes and prints a planting and a friend's home with its list of fields. The numbers are
 * varints, unsigned or zigzag by member, so the reader must use the call that matches the
 * writer's. NetPacket_FriendFarmData reads its fixed part first, then a count that is checked
 * before the list is sized, and leaves each list entry to FarmFieldDefine. The writer caps the
 * list at the reader's limit, and the printer shortens long lists.
 */
#include "net/packets/FarmPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace farmpackets_detail {

// Five one-byte varints.
const unsigned long c_MinFarmFieldBytes = 5;

}  // namespace farmpackets_detail

// The index is unsigned and the other two are zigzag. The calls are not interchangeable: a
// cropKind of 1 is written as 2, and ReadUInt32 would return that 2.
bool NetPacket_Plant::OnRead(const NetReadStream& in) {
    fieldIndex = in.ReadUInt32();
    cropKind = in.ReadInt();
    quality = in.ReadInt();
    return !in.error;
}

bool NetPacket_Plant::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(fieldIndex);
    out.WriteInt(cropKind);
    out.WriteInt(quality);
    return true;
}

// These five reads are what c_MinFarmFieldBytes counts. A member added here and in Write must
// raise that constant too.
bool FarmFieldDefine::Read(const NetReadStream& in) {
    fieldIndex = in.ReadUInt32();
    cropKind = in.ReadInt();
    quality = in.ReadInt();
    secondsToRipe = in.ReadUInt32();
    state = in.ReadInt();
    return !in.error;
}

void FarmFieldDefine::Write(NetWriteStream& out) const {
    out.WriteUInt32(fieldIndex);
    out.WriteInt(cropKind);
    out.WriteInt(quality);
    out.WriteUInt32(secondsToRipe);
    out.WriteInt(state);
}

bool NetPacket_FriendFarmData::OnRead(const NetReadStream& in) {
    // Cleared before anything can fail, so a rejected count leaves no fields from an earlier read.
    fields.clear();
    petHouseState = in.ReadUInt32();
    throneLevel = in.ReadInt();
    prayerSecondsLeft = in.ReadInt();
    in >> friendName >> prayingOwnerName;
    const int n = in.ReadInt();
    // The count is signed on the wire; a negative one is a broken frame.
    if (in.error || n < 0 ||
        !in.CheckCount(static_cast<unsigned long long>(n), farmpackets_detail::c_MinFarmFieldBytes, c_MaxFields)) {
        // Sets the flag for a negative count as well, so code that looks at the stream instead of
        // the result also sees the failure.
        in.error = true;
        return false;
    }
    // The list is sized only after the count has passed the check, so a broken frame cannot demand
    // a huge allocation.
    fields.resize(static_cast<size_t>(n));
    for (FarmFieldDefine& f : fields) {
        // The first failure ends the loop; entries after it keep the zeros of their constructor.
        if (!f.Read(in)) break;
    }
    return !in.error;
}

bool NetPacket_FriendFarmData::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(petHouseState);
    out.WriteInt(throneLevel);
    out.WriteInt(prayerSecondsLeft);
    out.WriteString(friendName);
    out.WriteString(prayingOwnerName);
    // Never more than the reader accepts.
    const size_t count = fields.size() < c_MaxFields ? fields.size() : c_MaxFields;
    // Writes the capped count, not fields.size(), so it agrees with the records that follow. With
    // 300 fields it writes 256 and then exactly 256 records.
    out.WriteInt(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) fields[i].Write(out);
    return true;
}

// ---- describers ----

namespace farmpackets_detail {

// Fields shown in a transcript line before the rest is summarised.
const size_t c_MaxShownFields = 16;

template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void PlantFields(const NetPacket_Plant& p, NetFieldLine& l) {
    l.UInt("fieldIndex", p.fieldIndex);
    l.Int("cropKind", p.cropKind);
    l.Int("quality", p.quality);
}

void FriendFarmFields(const NetPacket_FriendFarmData& p, NetFieldLine& l) {
    l.UInt("petHouseState", p.petHouseState);
    l.Int("throneLevel", p.throneLevel);
    l.Int("prayerSecondsLeft", p.prayerSecondsLeft);
    l.Str("friendName", p.friendName);
    l.Str("prayingOwnerName", p.prayingOwnerName);
    l.Open("fields");
    size_t shown = 0;
    // The limit is tested before an entry is printed. A list of 20 shows 16 and reports 4 more; a
    // list of exactly 16 ends without that note.
    for (const FarmFieldDefine& f : p.fields) {
        if (shown == c_MaxShownFields) {
            l.More(static_cast<unsigned long>(p.fields.size() - shown));
            break;
        }
        ++shown;
        l.Open(nullptr, '{');
        l.UInt("fieldIndex", f.fieldIndex);
        l.Int("cropKind", f.cropKind);
        l.Int("quality", f.quality);
        l.UInt("secondsToRipe", f.secondsToRipe);
        l.Int("state", f.state);
        l.Close('}');
    }
    l.Close();
}

}  // namespace farmpackets_detail

// The class names are spelled out as strings here, so renaming a class does not change its
// registered name.
void RegisterFarmPackets(NetPacketRegistry& registry) {
    namespace d = farmpackets_detail;
    registry.Register("NetPacket_Plant", &NetPacketCreate<NetPacket_Plant>,
                      &d::Describe<NetPacket_Plant, &d::PlantFields>);
    registry.Register("NetPacket_FriendFarmData", &NetPacketCreate<NetPacket_FriendFarmData>,
                      &d::Describe<NetPacket_FriendFarmData, &d::FriendFarmFields>);
}

}  // namespace Tessarine

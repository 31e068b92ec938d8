/*
 * Converts guild and friend-list packets between their fields and wire bytes, and prints them as
 * transcript lines. OnRead takes the fields in exactly the order OnWrite puts them, so the two
 * must change together; list packets leave each record to the Read and Write of its struct. A
 * count from the wire is checked before any record is read, and a count held in a fixed-array
 * packet is clamped before it is used for writing or describing. RegisterSocietyPackets ties each
 * class name to its factory and describer.
 */
#include "net/packets/SocietyPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace societypackets_detail {

// Smallest encodings, used to refuse counts the frame cannot hold.
const unsigned long c_MinGuildSkillBytes = 8;
// Two empty strings at one byte each, three single-byte fields and a u32 make 9 bytes. Any field
// added to the row's Read and Write must be counted here too.
const unsigned long c_MinGuildRowBytes = 1 + 1 + 1 + 1 + 1 + 4;
const unsigned long c_MinApplicantBytes = 1 + 2 + 1;
// One byte for an empty name, a u16 level, two single bytes and two u32 values: 13 bytes, so a
// full page of 10 members needs at least 130.
const unsigned long c_MinMemberBytes = 1 + 2 + 1 + 1 + 4 + 4;

// A fixed-capacity list: a count above the capacity fails the read and leaves
// the list empty, so nothing is stored past its end.
bool ReadFixedCount(const NetReadStream& in, unsigned char& count, unsigned int capacity,
                    unsigned long minItemBytes) {
    unsigned char n = 0;
    in.ReadRaw(&n, sizeof(n));
    // Zeroed before the check, so a packet object that is read again does not keep its old count
    // when this read fails.
    count = 0;
    // The error test comes first because n means nothing if the byte could not be read. With a
    // capacity of 7, a count of 7 can pass and 8 is refused.
    if (in.error || !in.CheckCount(n, minItemBytes, capacity)) return false;
    count = n;
    return true;
}

// Clamps a count that callers may have set directly in the packet's public field: with capacity 7,
// a count of 9 gives 7 and 3 stays 3. The capacities used here are at most 12, so the cast loses
// nothing.
unsigned char WrittenCount(unsigned char count, unsigned int capacity) {
    return static_cast<unsigned char>(count < capacity ? count : capacity);
}

}  // namespace societypackets_detail

// Field widths come from sizeof of the members, so changing a member's type in the header changes
// the wire layout. Errors are tested once at the end; after a false return the fields may be only
// partly filled.
bool NetPacket_UpdateSociety::OnRead(const NetReadStream& in) {
    in >> name;
    in.ReadRaw(&level, sizeof(level));
    in.ReadRaw(&profession, sizeof(profession));
    in.ReadRaw(&flags, sizeof(flags));
    in.ReadRaw(&kept, sizeof(kept));
    in.ReadRaw(&shownNumber, sizeof(shownNumber));
    in.ReadRaw(&stealableFields, sizeof(stealableFields));
    // The one varint in this layout; it pairs with WriteUInt32 and must not become a raw four-byte
    // read.
    keptValue = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_UpdateSociety::OnWrite(NetWriteStream& out) {
    out.WriteString(name);
    out.Write(&level, sizeof(level));
    out.Write(&profession, sizeof(profession));
    out.Write(&flags, sizeof(flags));
    out.Write(&kept, sizeof(kept));
    out.Write(&shownNumber, sizeof(shownNumber));
    out.Write(&stealableFields, sizeof(stealableFields));
    out.WriteUInt32(keptValue);
    return true;
}

// The skills are cleared first, so a read that fails before the list leaves no skills from an
// earlier use of the object.
bool NetPacket_SynchGuildInfo::OnRead(const NetReadStream& in) {
    skills.clear();
    in.ReadRaw(&level, sizeof(level));
    in.ReadRaw(&experience, sizeof(experience));
    in.ReadRaw(&memberCount, sizeof(memberCount));
    in.ReadRaw(&rank, sizeof(rank));
    in.ReadRaw(&unread, sizeof(unread));
    in.ReadRaw(&contribution, sizeof(contribution));
    in.ReadRaw(&savings, sizeof(savings));
    in.ReadRaw(&clearTime, sizeof(clearTime));
    in >> name >> master >> announcement;
    unsigned int n = 0;
    in.ReadRaw(&n, sizeof(n));
    // Must stay ahead of the resize: n is a full u32 from the wire, and without this limit it
    // would directly set the size of the allocation.
    if (in.error || !in.CheckCount(n, societypackets_detail::c_MinGuildSkillBytes, c_MaxSkills)) return false;
    skills.resize(n);
    for (Skill& s : skills) {
        in.ReadRaw(&s.progress, sizeof(s.progress));
        in.ReadRaw(&s.skillId, sizeof(s.skillId));
    }
    return !in.error;
}

bool NetPacket_SynchGuildInfo::OnWrite(NetWriteStream& out) {
    out.Write(&level, sizeof(level));
    out.Write(&experience, sizeof(experience));
    out.Write(&memberCount, sizeof(memberCount));
    out.Write(&rank, sizeof(rank));
    out.Write(&unread, sizeof(unread));
    out.Write(&contribution, sizeof(contribution));
    out.Write(&savings, sizeof(savings));
    out.Write(&clearTime, sizeof(clearTime));
    out.WriteString(name);
    out.WriteString(master);
    out.WriteString(announcement);
    // The reader refuses more; a longer list is not a guild the client can show.
    const size_t count = skills.size() < c_MaxSkills ? skills.size() : c_MaxSkills;
    const unsigned int n = static_cast<unsigned int>(count);
    // Writes the clamped count, not skills.size(), so the number on the wire equals the number of
    // pairs that follow.
    out.Write(&n, sizeof(n));
    for (size_t i = 0; i < count; ++i) {
        out.Write(&skills[i].progress, sizeof(skills[i].progress));
        out.Write(&skills[i].skillId, sizeof(skills[i].skillId));
    }
    return true;
}

bool GuildListNetDefine::Read(const NetReadStream& in) {
    in >> name >> master;
    in.ReadRaw(&level, sizeof(level));
    in.ReadRaw(&memberCount, sizeof(memberCount));
    in.ReadRaw(&flags, sizeof(flags));
    in.ReadRaw(&shownValue, sizeof(shownValue));
    return !in.error;
}

void GuildListNetDefine::Write(NetWriteStream& out) const {
    out.WriteString(name);
    out.WriteString(master);
    out.Write(&level, sizeof(level));
    out.Write(&memberCount, sizeof(memberCount));
    out.Write(&flags, sizeof(flags));
    out.Write(&shownValue, sizeof(shownValue));
}

// The start position has to be read before the end of the packet can be understood, since it
// decides whether honour names follow the rows.
bool NetPacket_SynchGuildList::OnRead(const NetReadStream& in) {
    start = in.ReadUInt32();
    total = in.ReadUInt32();
    in.ReadRaw(&stamp, sizeof(stamp));
    if (!societypackets_detail::ReadFixedCount(in, rowCount, c_MaxRows,
                                               societypackets_detail::c_MinGuildRowBytes)) {
        return false;
    }
    // Stops at the first record that fails. rowCount still holds the announced number then, so the
    // rows may be used only after a true return.
    for (unsigned int i = 0; i < rowCount && !in.error; ++i) rows[i].Read(in);
    // Emptied on pages that carry no names too, so a reused object does not show those of an
    // earlier page.
    honourNames.Empty();
    if (HasHonourNames()) in >> honourNames;
    return !in.error;
}

bool NetPacket_SynchGuildList::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(start);
    out.WriteUInt32(total);
    out.Write(&stamp, sizeof(stamp));
    const unsigned char n = societypackets_detail::WrittenCount(rowCount, c_MaxRows);
    out.Write(&n, sizeof(n));
    for (unsigned int i = 0; i < n; ++i) rows[i].Write(out);
    // Uses the same test as the reader; writing the names with a nonzero start would leave bytes
    // that OnRead does not take.
    if (HasHonourNames()) out.WriteString(honourNames);
    return true;
}

bool ApplicantListNetDefine::Read(const NetReadStream& in) {
    in >> name;
    in.ReadRaw(&level, sizeof(level));
    in.ReadRaw(&profession, sizeof(profession));
    return !in.error;
}

void ApplicantListNetDefine::Write(NetWriteStream& out) const {
    out.WriteString(name);
    out.Write(&level, sizeof(level));
    out.Write(&profession, sizeof(profession));
}

bool NetPacket_SynchApplicant::OnRead(const NetReadStream& in) { return applicant.Read(in); }

bool NetPacket_SynchApplicant::OnWrite(NetWriteStream& out) {
    applicant.Write(out);
    return true;
}

// The count is checked against both the array size and the 4-byte minimum per applicant. An empty
// page has count 0, skips the loop and still succeeds.
bool NetPacket_SynchApplicantList::OnRead(const NetReadStream& in) {
    if (!societypackets_detail::ReadFixedCount(in, count, c_MaxApplicants,
                                               societypackets_detail::c_MinApplicantBytes)) {
        return false;
    }
    for (unsigned int i = 0; i < count && !in.error; ++i) applicants[i].Read(in);
    return !in.error;
}

bool NetPacket_SynchApplicantList::OnWrite(NetWriteStream& out) {
    const unsigned char n = societypackets_detail::WrittenCount(count, c_MaxApplicants);
    out.Write(&n, sizeof(n));
    for (unsigned int i = 0; i < n; ++i) applicants[i].Write(out);
    return true;
}

// Takes the value of Position(), which is three bits wide, so 4 to 7 can occur and give null.
// Flags 0x05 mean online with position (5 >> 1) & 7 = 2, the third name.
const char* GuildMemberNetDefine::PositionName(int position) {
    static const char* const names[] = {"无", "宗主", "长老", "门众"};
    return position >= 0 && position <= 3 ? names[position] : nullptr;
}

// Expects the masked ProfessionId(), not the raw byte: 0x12 masks to 2 and gives the second name.
// Unlike positions, ids start at 1, so 0 gives null.
const char* GuildMemberNetDefine::ProfessionName(int professionId) {
    static const char* const names[] = {"力煞", "武魂", "冥炎"};
    return professionId >= 1 && professionId <= 3 ? names[professionId - 1] : nullptr;
}

// Profession and flags are stored as packed bytes; ProfessionId(), IsOnline() and Position() take
// them apart on demand, so writing the record back keeps the bits they ignore.
bool GuildMemberNetDefine::Read(const NetReadStream& in) {
    in >> name;
    in.ReadRaw(&level, sizeof(level));
    in.ReadRaw(&profession, sizeof(profession));
    in.ReadRaw(&flags, sizeof(flags));
    in.ReadRaw(&contribution, sizeof(contribution));
    in.ReadRaw(&combatValue, sizeof(combatValue));
    return !in.error;
}

void GuildMemberNetDefine::Write(NetWriteStream& out) const {
    out.WriteString(name);
    out.Write(&level, sizeof(level));
    out.Write(&profession, sizeof(profession));
    out.Write(&flags, sizeof(flags));
    out.Write(&contribution, sizeof(contribution));
    out.Write(&combatValue, sizeof(combatValue));
}

bool NetPacket_SynchMember::OnRead(const NetReadStream& in) { return member.Read(in); }

bool NetPacket_SynchMember::OnWrite(NetWriteStream& out) {
    member.Write(out);
    return true;
}

bool NetPacket_SynchGuildMemberList::OnRead(const NetReadStream& in) {
    if (!societypackets_detail::ReadFixedCount(in, count, c_MaxMembers,
                                               societypackets_detail::c_MinMemberBytes)) {
        return false;
    }
    for (unsigned int i = 0; i < count && !in.error; ++i) members[i].Read(in);
    return !in.error;
}

// The clamp keeps the loop inside the 10-element array and the written count equal to the records
// sent, even if count was set higher.
bool NetPacket_SynchGuildMemberList::OnWrite(NetWriteStream& out) {
    const unsigned char n = societypackets_detail::WrittenCount(count, c_MaxMembers);
    out.Write(&n, sizeof(n));
    for (unsigned int i = 0; i < n; ++i) members[i].Write(out);
    return true;
}

// ---- describers ----

namespace societypackets_detail {

// Skills shown in a transcript line before the rest is summarised.
const size_t c_MaxShownSkills = 16;

// Adapts a describer for one packet class to the common signature that takes the base class. The
// function is a template argument, so each pairing becomes a plain function whose address can be
// registered.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    // A packet of another class is turned down before anything is added to the line. Derived
    // classes pass the cast.
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void SocietyFields(const NetPacket_UpdateSociety& p, NetFieldLine& l) {
    l.Str("name", p.name);
    l.UInt("level", p.level);
    l.UInt("profession", p.profession);
    l.UInt("flags", p.flags);
    l.UInt("kept", p.kept);
    l.UInt("shownNumber", p.shownNumber);
    l.UInt("stealableFields", p.stealableFields);
    l.UInt("keptValue", p.keptValue);
}

void GuildInfoFields(const NetPacket_SynchGuildInfo& p, NetFieldLine& l) {
    l.UInt("level", p.level);
    l.UInt("experience", p.experience);
    l.UInt("memberCount", p.memberCount);
    l.UInt("rank", p.rank);
    l.UInt("unread", p.unread);
    l.UInt("contribution", p.contribution);
    l.UInt("savings", p.savings);
    l.UInt("clearTime", p.clearTime);
    l.Str("name", p.name);
    l.Str("master", p.master);
    l.Str("announcement", p.announcement);
    l.Open("skills");
    size_t shown = 0;
    for (const NetPacket_SynchGuildInfo::Skill& s : p.skills) {
        // Tested before a skill is printed, so exactly 16 skills give no summary, while 20 give 16
        // entries and a remainder of 4.
        if (shown == c_MaxShownSkills) {
            l.More(static_cast<unsigned long>(p.skills.size() - shown));
            break;
        }
        ++shown;
        // Each record is an unnamed group in braces; the closing character has to match the
        // opening one.
        l.Open(nullptr, '{');
        l.UInt("progress", s.progress);
        l.UInt("skillId", s.skillId);
        l.Close('}');
    }
    l.Close();
}

void GuildListFields(const NetPacket_SynchGuildList& p, NetFieldLine& l) {
    l.UInt("start", p.start);
    l.UInt("total", p.total);
    l.UInt("stamp", p.stamp);
    l.Open("rows");
    // The describer clamps like OnWrite, because the packet may have been filled by code rather
    // than by OnRead. The transcript thus lists the same rows that would be written.
    const unsigned int n = WrittenCount(p.rowCount, NetPacket_SynchGuildList::c_MaxRows);
    for (unsigned int i = 0; i < n; ++i) {
        const GuildListNetDefine& r = p.rows[i];
        l.Open(nullptr, '{');
        l.Str("name", r.name);
        l.Str("master", r.master);
        l.UInt("level", r.level);
        l.UInt("memberCount", r.memberCount);
        l.UInt("flags", r.flags);
        l.UInt("shownValue", r.shownValue);
        l.Close('}');
    }
    l.Close();
    if (p.HasHonourNames()) l.Str("honourNames", p.honourNames);
}

// Shared by the single-applicant packet and the applicant page, so both print a record alike.
void ApplicantRecordFields(const ApplicantListNetDefine& a, NetFieldLine& l) {
    l.Open(nullptr, '{');
    l.Str("name", a.name);
    l.UInt("level", a.level);
    l.UInt("profession", a.profession);
    l.Close('}');
}

void ApplicantFields(const NetPacket_SynchApplicant& p, NetFieldLine& l) {
    ApplicantRecordFields(p.applicant, l);
}

void ApplicantListFields(const NetPacket_SynchApplicantList& p, NetFieldLine& l) {
    l.Open("applicants");
    const unsigned int n = WrittenCount(p.count, NetPacket_SynchApplicantList::c_MaxApplicants);
    for (unsigned int i = 0; i < n; ++i) ApplicantRecordFields(p.applicants[i], l);
    l.Close();
}

// Prints the packed profession and flags as raw numbers: flags 5 stands for an online elder.
void MemberRecordFields(const GuildMemberNetDefine& m, NetFieldLine& l) {
    l.Open(nullptr, '{');
    l.Str("name", m.name);
    l.UInt("level", m.level);
    l.UInt("profession", m.profession);
    l.UInt("flags", m.flags);
    l.UInt("contribution", m.contribution);
    l.UInt("combatValue", m.combatValue);
    l.Close('}');
}

void MemberFields(const NetPacket_SynchMember& p, NetFieldLine& l) {
    MemberRecordFields(p.member, l);
}

void MemberListFields(const NetPacket_SynchGuildMemberList& p, NetFieldLine& l) {
    l.Open("members");
    const unsigned int n = WrittenCount(p.count, NetPacket_SynchGuildMemberList::c_MaxMembers);
    for (unsigned int i = 0; i < n; ++i) MemberRecordFields(p.members[i], l);
    l.Close();
}

}  // namespace societypackets_detail

// The names are plain strings that the compiler does not compare with the classes. A new packet
// needs its own entry here, with a describer whose class matches what the factory creates.
void RegisterSocietyPackets(NetPacketRegistry& registry) {
    namespace d = societypackets_detail;
    registry.Register("NetPacket_UpdateSociety", &NetPacketCreate<NetPacket_UpdateSociety>,
                      &d::Describe<NetPacket_UpdateSociety, &d::SocietyFields>);
    // The flash packet derives from the update packet and adds no fields, so the base class's
    // describer serves it: the cast inside Describe succeeds. The factory still creates the
    // derived type, which keeps the two distinguishable.
    registry.Register("NetPacket_FlashSociety", &NetPacketCreate<NetPacket_FlashSociety>,
                      &d::Describe<NetPacket_UpdateSociety, &d::SocietyFields>);
    registry.Register("NetPacket_SynchGuildInfo", &NetPacketCreate<NetPacket_SynchGuildInfo>,
                      &d::Describe<NetPacket_SynchGuildInfo, &d::GuildInfoFields>);
    registry.Register("NetPacket_SynchGuildList", &NetPacketCreate<NetPacket_SynchGuildList>,
                      &d::Describe<NetPacket_SynchGuildList, &d::GuildListFields>);
    registry.Register("NetPacket_SynchApplicant", &NetPacketCreate<NetPacket_SynchApplicant>,
                      &d::Describe<NetPacket_SynchApplicant, &d::ApplicantFields>);
    registry.Register("NetPacket_SynchApplicantList", &NetPacketCreate<NetPacket_SynchApplicantList>,
                      &d::Describe<NetPacket_SynchApplicantList, &d::ApplicantListFields>);
    registry.Register("NetPacket_SynchMember", &NetPacketCreate<NetPacket_SynchMember>,
                      &d::Describe<NetPacket_SynchMember, &d::MemberFields>);
    registry.Register("NetPacket_SynchGuildMemberList", &NetPacketCreate<NetPacket_SynchGuildMemberList>,
                      &d::Describe<NetPacket_SynchGuildMemberList, &d::MemberListFields>);
}

}  // namespace Tessarine

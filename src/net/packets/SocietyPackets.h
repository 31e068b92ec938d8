#pragma once
// Packets of the friend and black list and of guild membership: friend
// entries, guild information, the guild list, applicants and members.

#include <vector>

#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// One friend or black-list entry (id 125); the flash packet (id 126) has the
// same layout and only differs in what the client shows.
class NetPacket_UpdateSociety : public NetPacket {
public:
    explicit NetPacket_UpdateSociety(unsigned short packetId)
        : NetPacket(packetId), level(0), profession(0), flags(0), kept(0), shownNumber(0),
          stealableFields(0), keptValue(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    bool IsFriend() const { return (flags & 0x01) != 0; }     // else black list
    bool IsOnline() const { return (flags & 0x02) != 0; }
    bool ThroneIsFree() const { return (flags & 0x08) != 0; } // the hero's goddess may pray there

    kdx_singlebyte::XString name;  // the other player's name, the key of the entry
    unsigned short level;          // raw u16
    unsigned char profession;      // index into the profession names
    unsigned char flags;           // bit 0 friend, bit 1 online, bit 3 throne free
    unsigned char kept;            // stored, not interpreted
    unsigned char shownNumber;     // shown in the friend row
    unsigned char stealableFields; // bit n = farm field n may be stolen now
    unsigned int keptValue;        // varint; stored, not interpreted
};

class NetPacket_FlashSociety : public NetPacket_UpdateSociety {
public:
    explicit NetPacket_FlashSociety(unsigned short packetId) : NetPacket_UpdateSociety(packetId) {}
};

// The hero's guild (id 159).
class NetPacket_SynchGuildInfo : public NetPacket {
public:
    // The skill count is raw; anything beyond this is not a real guild.
    static constexpr unsigned long c_MaxSkills = 1024;

    struct Skill {
        Skill() : progress(0), skillId(0) {}
        unsigned int progress;  // current progress of the skill (raw u32)
        unsigned int skillId;   // record id in the skill table (raw u32)
    };

    explicit NetPacket_SynchGuildInfo(unsigned short packetId)
        : NetPacket(packetId), level(0), experience(0), memberCount(0), rank(0), unread(0),
          contribution(0), savings(0), clearTime(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char level;          // raw u8
    unsigned int experience;      // raw u32
    unsigned char memberCount;    // raw u8
    unsigned int rank;            // raw u32
    unsigned char unread;         // raw u8, not used by the client
    unsigned int contribution;    // the hero's own contribution, raw u32
    unsigned int savings;         // guild savings of contribution, raw u32
    unsigned long long clearTime; // raw u64
    kdx_singlebyte::XString name;
    kdx_singlebyte::XString master;
    kdx_singlebyte::XString announcement;
    std::vector<Skill> skills;    // raw u32 count, then the pairs
};

// One row of the guild list.
struct GuildListNetDefine {
    GuildListNetDefine() : level(0), memberCount(0), flags(0), shownValue(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    bool TakesNoApplications() const { return (flags & 0x01) != 0; }

    kdx_singlebyte::XString name;
    kdx_singlebyte::XString master;
    unsigned char level;        // raw u8
    unsigned char memberCount;  // raw u8
    unsigned char flags;        // raw u8, bit 0 = takes no applications
    unsigned int shownValue;    // raw u32, shown as a plain number in the row
};

// One page of the guild list (id 160). The honour names follow the rows only
// on the page that starts at 0.
class NetPacket_SynchGuildList : public NetPacket {
public:
    static constexpr unsigned int c_MaxRows = 7;

    explicit NetPacket_SynchGuildList(unsigned short packetId)
        : NetPacket(packetId), start(0), total(0), stamp(0), rowCount(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    bool HasHonourNames() const { return start == 0; }

    unsigned int start;             // varint: list position of the first row
    unsigned int total;             // varint: number of guilds
    unsigned int stamp;             // raw u32: list stamp
    unsigned char rowCount;         // raw u8, at most c_MaxRows
    GuildListNetDefine rows[c_MaxRows];
    kdx_singlebyte::XString honourNames;  // names separated by ";" (start 0 only)
};

// One applicant to the hero's guild.
struct ApplicantListNetDefine {
    ApplicantListNetDefine() : level(0), profession(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    kdx_singlebyte::XString name;
    unsigned short level;      // raw u16
    unsigned char profession;  // raw u8
};

// An applicant added (id 168).
class NetPacket_SynchApplicant : public NetPacket {
public:
    explicit NetPacket_SynchApplicant(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    ApplicantListNetDefine applicant;
};

// One page of applicants (id 161); an empty page ends the list.
class NetPacket_SynchApplicantList : public NetPacket {
public:
    static constexpr unsigned int c_MaxApplicants = 12;

    explicit NetPacket_SynchApplicantList(unsigned short packetId) : NetPacket(packetId), count(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char count;  // raw u8, at most c_MaxApplicants
    ApplicantListNetDefine applicants[c_MaxApplicants];
};

// One member of the hero's guild.
struct GuildMemberNetDefine {
    GuildMemberNetDefine() : level(0), profession(0), flags(0), contribution(0), combatValue(0) {}
    bool Read(const NetReadStream& in);
    void Write(NetWriteStream& out) const;

    // 1-3 name a profession.
    int ProfessionId() const { return profession & 0x0F; }
    bool IsOnline() const { return (flags & 0x01) != 0; }
    // 1 master, 2 elder, 3 member.
    int Position() const { return (flags >> 1) & 0x07; }

    // Display names; null outside the known range.
    static const char* PositionName(int position);
    static const char* ProfessionName(int professionId);

    kdx_singlebyte::XString name;
    unsigned short level;       // raw u16
    unsigned char profession;   // raw u8, profession in the low 4 bits
    unsigned char flags;        // raw u8: bit 0 online, bits 1-3 position
    unsigned int contribution;  // raw u32
    unsigned int combatValue;   // raw u32
};

// A member joined (id 174).
class NetPacket_SynchMember : public NetPacket {
public:
    explicit NetPacket_SynchMember(unsigned short packetId) : NetPacket(packetId) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    GuildMemberNetDefine member;
};

// One page of members (id 162); an empty page ends the list.
class NetPacket_SynchGuildMemberList : public NetPacket {
public:
    static constexpr unsigned int c_MaxMembers = 10;

    explicit NetPacket_SynchGuildMemberList(unsigned short packetId) : NetPacket(packetId), count(0) {}
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char count;  // raw u8, at most c_MaxMembers
    GuildMemberNetDefine members[c_MaxMembers];
};

}  // namespace Tessarine

#pragma once
// Packets of the guild's progress and honours: a guild skill slot and the
// people of the first-ranked guild.
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "net/NetPacket.h"

namespace Tessarine {

// The skill record now in a guild skill slot (id 199).
class NetPacket_SynSkill : public NetPacket {
public:
    explicit NetPacket_SynSkill(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned int slot;  // raw u32
    _GUID skillGuid;    // SkillAttribute record; all zeros changes nothing
};

// The first-ranked guild's name and people (id 203). The kind byte selects
// which of the fields follow it.
class NetPacket_FirstGuildList : public NetPacket {
public:
    // Kinds.
    static constexpr unsigned char c_FullList = 0;
    static constexpr unsigned char c_AddName = 1;
    static constexpr unsigned char c_RemoveName = 2;
    static constexpr unsigned char c_Position = 3;
    // Selectors.
    static constexpr unsigned int c_SelectMaster = 1;
    static constexpr unsigned int c_SelectElder = 2;

    static constexpr unsigned long c_MaxNames = 0xFFFF;

    explicit NetPacket_FirstGuildList(unsigned short packetId);
    bool OnRead(const NetReadStream& in) override;
    bool OnWrite(NetWriteStream& out) override;

    unsigned char kind;
    // Kind 0 (full list).
    kdx_singlebyte::XString guildName;
    kdx_singlebyte::XString masterName;
    std::vector<kdx_singlebyte::XString> members;  // raw u32 count
    std::vector<kdx_singlebyte::XString> elders;   // raw u32 count
    // Kinds 1-3.
    unsigned int selector;  // raw u32
    kdx_singlebyte::XString name;
};

}  // namespace Tessarine

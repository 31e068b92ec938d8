/*
 * Reads, writes and describes two guild packets. An OnRead takes its fields in the order the
 * matching OnWrite puts them, with the small word and name-list helpers doing the shared work, and
 * answers from the stream's error flag. The registration function at the end gives the registry a
 * name, a creator and a describer for either class. A change of wire layout has to be made in
 * OnRead and OnWrite alike, and in the field function that prints the packet.
 */
#include "net/packets/GuildProgressPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace guildprogresspackets_detail {

// Raw words lie in the frame as they lie in memory (little-endian).
inline unsigned int ReadWord(const NetReadStream& in) {
    // Starting from zero keeps the result defined if the read fills nothing. The word alone does
    // not show a failure; callers look at in.error.
    unsigned int v = 0;
    in.ReadRaw(&v, sizeof(v));
    return v;
}

inline void WriteWord(NetWriteStream& out, unsigned int v) { out.Write(&v, sizeof(v)); }

// A raw u32 count, then that many strings (one byte at least each).
bool ReadNames(const NetReadStream& in, std::vector<kdx_singlebyte::XString>& names) {
    names.clear();
    unsigned int n = ReadWord(in);
    // The count is tested before resize, so a wrong number in the frame cannot drive the
    // allocation. 65535 names may pass, 65536 are refused, and the list then stays empty.
    if (!in.CheckCount(n, 1, NetPacket_FirstGuildList::c_MaxNames)) return false;
    names.resize(n);
    for (kdx_singlebyte::XString& s : names) in >> s;
    return !in.error;
}

void WriteNames(NetWriteStream& out, const std::vector<kdx_singlebyte::XString>& names) {
    // The cap c_MaxNames is applied only on reading, so a list meant for ReadNames must stay
    // within it.
    WriteWord(out, static_cast<unsigned int>(names.size()));
    for (const kdx_singlebyte::XString& s : names) out.WriteString(s);
}

}  // namespace guildprogresspackets_detail

// ---- NetPacket_SynSkill ----

NetPacket_SynSkill::NetPacket_SynSkill(unsigned short packetId) : NetPacket(packetId), slot(0), skillGuid() {}

bool NetPacket_SynSkill::OnRead(const NetReadStream& in) {
    slot = guildprogresspackets_detail::ReadWord(in);
    // The GUID goes as its 16 raw bytes, which makes the body a fixed 4 + 16 = 20 bytes.
    in.ReadRaw(&skillGuid, sizeof(skillGuid));
    return !in.error;
}

bool NetPacket_SynSkill::OnWrite(NetWriteStream& out) {
    guildprogresspackets_detail::WriteWord(out, slot);
    out.Write(&skillGuid, sizeof(skillGuid));
    return true;
}

// ---- NetPacket_FirstGuildList ----

NetPacket_FirstGuildList::NetPacket_FirstGuildList(unsigned short packetId)
    : NetPacket(packetId), kind(c_FullList), selector(0) {}

bool NetPacket_FirstGuildList::OnRead(const NetReadStream& in) {
    using namespace guildprogresspackets_detail;
    // Both lists are emptied for every kind, so a packet object read twice does not keep names of
    // an earlier full list. The strings and the selector of the branch not taken do keep their old
    // values.
    members.clear();
    elders.clear();
    if (!in.ReadRaw(&kind, sizeof(kind))) return false;
    switch (kind) {
    case c_FullList:
        in >> guildName >> masterName;
        if (!ReadNames(in, members)) return false;
        if (!ReadNames(in, elders)) return false;
        break;
    case c_AddName:
    case c_RemoveName:
    case c_Position:
        selector = ReadWord(in);
        in >> name;
        break;
    default:
        // Nothing follows a kind the client does not know; it changes nothing.
        break;
    }
    return !in.error;
}

bool NetPacket_FirstGuildList::OnWrite(NetWriteStream& out) {
    using namespace guildprogresspackets_detail;
    out.Write(&kind, sizeof(kind));
    switch (kind) {
    case c_FullList:
        out.WriteString(guildName);
        out.WriteString(masterName);
        WriteNames(out, members);
        WriteNames(out, elders);
        break;
    case c_AddName:
    case c_RemoveName:
    case c_Position:
        WriteWord(out, selector);
        out.WriteString(name);
        break;
    default:
        break;
    }
    return true;
}

// ---- describers and registration ----

namespace guildprogresspackets_detail {

// Names of a list shown before the rest is summarised.
const size_t c_MaxShownNames = 16;

// Fields is a template argument, so each instantiation has the same plain signature and fits the
// registry's describer slot. A packet of another class gives a null cast and false, with nothing
// printed.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void NameList(NetFieldLine& l, const char* label, const std::vector<kdx_singlebyte::XString>& names) {
    l.Open(label);
    for (size_t i = 0; i < names.size(); ++i) {
        // With 20 names, 16 are shown and More gets 4. With exactly 16 the loop ends first and no
        // remainder is printed.
        if (i == c_MaxShownNames) {
            l.More(static_cast<unsigned long>(names.size() - i));
            break;
        }
        l.Str(nullptr, names[i]);
    }
    l.Close();
}

void SynSkillFields(const NetPacket_SynSkill& p, NetFieldLine& l) {
    l.UInt("slot", p.slot);
    l.Hex("skillGuid", &p.skillGuid, sizeof(p.skillGuid));
}

void FirstGuildListFields(const NetPacket_FirstGuildList& p, NetFieldLine& l) {
    l.UInt("kind", p.kind);
    // Only the fields belonging to the kind are printed, as the others were not read with it.
    switch (p.kind) {
    case NetPacket_FirstGuildList::c_FullList:
        l.Str("guildName", p.guildName);
        l.Str("masterName", p.masterName);
        NameList(l, "members", p.members);
        NameList(l, "elders", p.elders);
        break;
    case NetPacket_FirstGuildList::c_AddName:
    case NetPacket_FirstGuildList::c_RemoveName:
    case NetPacket_FirstGuildList::c_Position:
        l.UInt("selector", p.selector);
        l.Str("name", p.name);
        break;
    default:
        break;
    }
}

}  // namespace guildprogresspackets_detail

void RegisterGuildProgressPackets(NetPacketRegistry& registry) {
    namespace d = guildprogresspackets_detail;
#define TESSARINE_REGISTER_GUILDPROGRESS_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_GUILDPROGRESS_PACKET(NetPacket_SynSkill, SynSkillFields);
    TESSARINE_REGISTER_GUILDPROGRESS_PACKET(NetPacket_FirstGuildList, FirstGuildListFields);
#undef TESSARINE_REGISTER_GUILDPROGRESS_PACKET
}

}  // namespace Tessarine

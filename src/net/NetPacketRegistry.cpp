/*
 * Turns packets into one line of readable text and finds packet classes by name or by id. A lookup
 * by id takes two steps: an id table gives the class name, then the map gives the entry with its
 * factory and describer, so one generic class can serve several ids. A describer checks the
 * packet's type and appends its fields to a NetFieldLine, which remembers between calls whether
 * the next item needs a space before it. The shared registry is filled once, base classes first,
 * and is constant afterwards.
 */
#include "net/NetPacketRegistry.h"

#include "net/packets/PacketRegistration.h"

#include <cstdio>

namespace Tessarine {

// ---- NetFieldLine ----

void NetFieldLine::Name(const char* name) {
    // Each value and each opening bracket comes through here first, so spacing is decided in one
    // place: Int("n1", 5) then Int("n2", -3) gives n1=5 n2=-3. A null or empty name leaves out the
    // name= part, which list elements use.
    if (!m_fresh) m_text += ' ';
    m_fresh = false;
    if (name && *name) {
        m_text += name;
        m_text += '=';
    }
}

// Numbers print in full with redaction on as well; only Hex and Str look at that flag.
void NetFieldLine::Int(const char* name, long long v) {
    Name(name);
    m_text += std::to_string(v);
}

void NetFieldLine::UInt(const char* name, unsigned long long v) {
    Name(name);
    m_text += std::to_string(v);
}

// Two lowercase digits per byte in memory order, so the bytes 0A FF print as 0aff. A null pointer
// prints no digits, or <0 bytes> when redacting.
void NetFieldLine::Hex(const char* name, const void* p, unsigned long n) {
    Name(name);
    // A GUID in a secret packet is as secret as its strings.
    if (m_redact) {
        m_text += "<" + std::to_string(p ? n : 0) + " bytes>";
        return;
    }
    static const char digits[] = "0123456789abcdef";
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (unsigned long i = 0; b && i < n; ++i) {
        m_text += digits[b[i] >> 4];
        m_text += digits[b[i] & 15];
    }
}

// The length is passed along, so a zero byte inside the string does not end the shown text early.
void NetFieldLine::Str(const char* name, const kdx_singlebyte::XString& s) {
    Str(name, s.c_str(), static_cast<unsigned long>(s.GetLength()));
}

// The name is written before the redaction check, so a redacted line still tells which field was
// there and how long it was.
void NetFieldLine::Str(const char* name, const char* p, unsigned long n) {
    Name(name);
    if (!p) n = 0;
    if (m_redact) {
        m_text += "<" + std::to_string(n) + " bytes>";
        return;
    }
    // One line whatever the bytes: quotes, backslashes and controls escaped.
    m_text += '"';
    // The limit counts source bytes, not output characters: an escaped byte takes two or four
    // characters but counts as one.
    unsigned long shown = n < c_MaxShownChars ? n : c_MaxShownChars;
    for (unsigned long i = 0; i < shown; ++i) {
        // Unsigned, so that bytes from 0x80 up are not taken for negative values below 0x20; they
        // pass through unchanged.
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '"' || c == '\\') {
            m_text += '\\';
            m_text += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            // Four characters and the terminator, which fit in esc: a newline becomes \x0a.
            std::snprintf(esc, sizeof(esc), "\\x%02x", c);
            m_text += esc;
        } else {
            m_text += static_cast<char>(c);
        }
    }
    m_text += '"';
    // A 200-byte value shows its first 120 bytes, the closing quote and then ...(200 bytes).
    if (shown < n) m_text += "...(" + std::to_string(n) + " bytes)";
}

// Length only, with or without redaction; meant for blocks too large or too raw for a line.
void NetFieldLine::Bytes(const char* name, const void* p, unsigned long n) {
    Name(name);
    m_text += "<" + std::to_string(p ? n : 0) + " bytes>";
}

// Setting m_fresh keeps the first item tight against the bracket: servers=[{name=... with no space
// between.
void NetFieldLine::Open(const char* name, char bracket) {
    Name(name);
    m_text += bracket;
    m_fresh = true;
}

// Clearing m_fresh matters for an empty list, where no item has cleared it: without this the next
// field would stick to the bracket, as in platforms=[]}x=1.
void NetFieldLine::Close(char bracket) {
    m_text += bracket;
    m_fresh = false;
}

void NetFieldLine::More(unsigned long count) {
    Name(nullptr);
    m_text += "...(" + std::to_string(count) + " more)";
}

// ---- describers of the shared packet classes ----

namespace netpacketregistry_detail {

// Records shown of a server list before the rest is summarised.
const size_t c_MaxShownServers = 16;

// Binds a typed field function at compile time, so each instance is a plain function that fits
// NetPacketDescriber. The cast is checked at run time: a packet of an unrelated class gives false
// and leaves the line untouched.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void NullFields(const NetPacket_Null&, NetFieldLine&) {}
void IntFields(const NetPacket_Int& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
}
void IntIntFields(const NetPacket_IntInt& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Int("n2", p.n2);
}
void IntIntIntFields(const NetPacket_IntIntInt& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Int("n2", p.n2);
    l.Int("n3", p.n3);
}
void Int64Fields(const NetPacket_Int64& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
}
void IntInt64Fields(const NetPacket_IntInt64& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Int("n2", p.n2);
}
void IntIntInt64Fields(const NetPacket_IntIntInt64& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Int("n2", p.n2);
    l.Int("n3", p.n3);
}
void StringFields(const NetPacket_String& p, NetFieldLine& l) {
    l.Str("str1", p.str1);
}
void StringStringFields(const NetPacket_StringString& p, NetFieldLine& l) {
    l.Str("str1", p.str1);
    l.Str("str2", p.str2);
}
void String3Fields(const NetPacket_3String& p, NetFieldLine& l) {
    l.Str("str1", p.str1);
    l.Str("str2", p.str2);
    l.Str("str3", p.str3);
}
void String4Fields(const NetPacket_4String& p, NetFieldLine& l) {
    l.Str("str1", p.str1);
    l.Str("str2", p.str2);
    l.Str("str3", p.str3);
    l.Str("str4", p.str4);
}
void String5Fields(const NetPacket_5String& p, NetFieldLine& l) {
    l.Str("str1", p.str1);
    l.Str("str2", p.str2);
    l.Str("str3", p.str3);
    l.Str("str4", p.str4);
    l.Str("str5", p.str5);
}
void IntStringFields(const NetPacket_IntString& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Str("str1", p.str1);
}
void IntIntStringFields(const NetPacket_IntIntString& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Int("n2", p.n2);
    l.Str("str1", p.str1);
}
void IntIntIntStringFields(const NetPacket_IntIntIntString& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Int("n2", p.n2);
    l.Int("n3", p.n3);
    l.Str("str1", p.str1);
}
void IntStringStringFields(const NetPacket_IntStringString& p, NetFieldLine& l) {
    l.Int("n1", p.n1);
    l.Str("str1", p.str1);
    l.Str("str2", p.str2);
}
// Goes through Hex rather than Bytes, so the value is readable in a plain line and hidden in a
// redacted one.
void GuidFields(const NetPacket_Guid& p, NetFieldLine& l) {
    l.Hex("guid", &p.guid, sizeof(p.guid));
}
void PingFields(const NetPacket_Ping& p, NetFieldLine& l) {
    l.UInt("value", p.value);
}

// Only the size of the chunk is printed. The bytes are not touched, so this does not depend on the
// received frame still being in memory.
void DownloadFileFields(const NetPacket_DownloadFile& p, NetFieldLine& l) {
    l.Int("fileSize", p.fileSize);
    l.UInt("offset", p.offset);
    l.UInt("requestId", p.requestId);
    l.Bytes("data", p.data, p.dataLength);
}

// Nested output, one brace group per server: servers=[{name="a" host="b" port=1 id=2
// platforms=["x" "y"]} {...}].
void ListGameServerFields(const NetPacket_ListGameServer& p, NetFieldLine& l) {
    l.UInt("defaultIndex", p.defaultIndex);
    l.Open("servers");
    size_t shown = 0;
    for (const NetPacket_ListGameServer::ServerRecord& rec : p.servers) {
        // Tested before a record is written, so the note appears only if something is left out: 16
        // servers print in full, 20 print 16 records and then ...(4 more).
        if (shown == c_MaxShownServers) {
            l.More(static_cast<unsigned long>(p.servers.size() - shown));
            break;
        }
        ++shown;
        l.Open(nullptr, '{');
        l.Str("name", rec.name);
        l.Str("host", rec.host);
        l.UInt("port", rec.port);
        l.UInt("id", rec.serverId);
        l.Open("platforms");
        for (const kdx_singlebyte::XString& name : rec.platforms) l.Str(nullptr, name);
        l.Close();
        l.Close('}');
    }
    l.Close();
}

// Fields are named by position. The w values print unsigned, so the list end mark 0xFFFFFFFF shows
// as 4294967295 and not as -1, while the d values keep their sign.
void SynchPetFields(const NetPacketSynchPet& p, NetFieldLine& l) {
    static const char* const wNames[11] = {"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9", "w10"};
    static const char* const dNames[4] = {"d0", "d1", "d2", "d3"};
    for (int i = 0; i < 11; ++i) l.UInt(wNames[i], p.w[i]);
    for (int i = 0; i < 4; ++i) l.Int(dNames[i], p.d[i]);
}

}  // namespace netpacketregistry_detail

// ---- NetPacketRegistry ----

const NetPacketRegistry& NetPacketRegistry::Instance() {
    // A local static is initialised once even when several threads arrive together. The registry
    // is const from then on, so lookups need no lock.
    static const NetPacketRegistry registry = [] {
        NetPacketRegistry r;
        // Comes first because a later registration of the same name replaces the earlier one: a
        // feature file can override a base class, not the other way round.
        r.RegisterBasePackets();
        // The feature packet files.
        RegisterLoginPackets(r);
        RegisterHeroPackets(r);
        RegisterChatPackets(r);
        RegisterStorePackets(r);
        RegisterWalletPackets(r);
        RegisterEquipPackets(r);
        RegisterScenePackets(r);
        RegisterBattlePackets(r);
        RegisterWorldBossPackets(r);
        RegisterArenaPackets(r);
        RegisterFriendBattlePackets(r);
        RegisterCombatPackets(r);
        RegisterSocietyPackets(r);
        RegisterFarmPackets(r);
        RegisterActivityPackets(r);
        RegisterPetPackets(r);
        RegisterFamousPackets(r);
        RegisterProgressPackets(r);
        RegisterGuildProgressPackets(r);
        RegisterSkillPackets(r);
        return r;
    }();
    return registry;
}

void NetPacketRegistry::RegisterBasePackets() {
    namespace d = netpacketregistry_detail;
// The class identifier itself becomes the map key. The id tables refer to classes by that text, so
// a class renamed here must be renamed there too, or its ids no longer find it.
#define TESSARINE_REGISTER_PACKET(Class, FieldsFn) \
    Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_PACKET(NetPacket_Null, NullFields);
    TESSARINE_REGISTER_PACKET(NetPacket_Int, IntFields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntInt, IntIntFields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntIntInt, IntIntIntFields);
    TESSARINE_REGISTER_PACKET(NetPacket_Int64, Int64Fields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntInt64, IntInt64Fields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntIntInt64, IntIntInt64Fields);
    TESSARINE_REGISTER_PACKET(NetPacket_String, StringFields);
    TESSARINE_REGISTER_PACKET(NetPacket_StringString, StringStringFields);
    TESSARINE_REGISTER_PACKET(NetPacket_3String, String3Fields);
    TESSARINE_REGISTER_PACKET(NetPacket_4String, String4Fields);
    TESSARINE_REGISTER_PACKET(NetPacket_5String, String5Fields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntString, IntStringFields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntIntString, IntIntStringFields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntIntIntString, IntIntIntStringFields);
    TESSARINE_REGISTER_PACKET(NetPacket_IntStringString, IntStringStringFields);
    TESSARINE_REGISTER_PACKET(NetPacket_Guid, GuidFields);
    TESSARINE_REGISTER_PACKET(NetPacket_Ping, PingFields);
    TESSARINE_REGISTER_PACKET(NetPacket_DownloadFile, DownloadFileFields);
    TESSARINE_REGISTER_PACKET(NetPacket_ListGameServer, ListGameServerFields);
    TESSARINE_REGISTER_PACKET(NetPacketSynchPet, SynchPetFields);
#undef TESSARINE_REGISTER_PACKET
}

bool NetPacketRegistry::Register(const char* className, NetPacketFactory create,
                                 NetPacketDescriber describe) {
    if (!className || !*className || !create) return false;
    // emplace leaves an existing entry in place and returns it, and the assignments below then
    // overwrite it. Pointers handed out by FindClass stay valid, since map nodes do not move.
    auto it = m_classes.emplace(className, NetPacketClass()).first;
    it->second.className = it->first;
    it->second.create = create;
    // Assigned even when null, so registering a name again without a describer removes the earlier
    // one.
    it->second.describe = describe;
    return true;
}

// The result points into the map and lives as long as the registry. The null test must come before
// find, which builds a std::string from the name.
const NetPacketClass* NetPacketRegistry::FindClass(const char* className) const {
    if (!className || !*className) return nullptr;
    auto it = m_classes.find(className);
    return it == m_classes.end() ? nullptr : &it->second;
}

// The two connections have separate id tables, so the same number can mean different classes. Null
// comes back if either step fails: no table entry for the id, or a class name that was not
// registered.
const NetPacketClass* NetPacketRegistry::Find(NetDirection dir, unsigned short id, bool svrlist) const {
    const PacketIdInfo* info = svrlist ? FindSvrlistPacketId(dir, id) : FindPacketId(dir, id);
    return info ? FindClass(info->className) : nullptr;
}

// Each call makes a new packet owned by the caller. The id is handed to the factory because the
// class alone does not determine it; the fields still hold their constructor values until the
// packet is read.
std::unique_ptr<NetPacket> NetPacketRegistry::Create(NetDirection dir, unsigned short id,
                                                     bool svrlist) const {
    const NetPacketClass* cls = Find(dir, id, svrlist);
    return cls ? cls->create(id) : nullptr;
}

}  // namespace Tessarine

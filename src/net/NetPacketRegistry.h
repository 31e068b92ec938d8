#pragma once
// Packet classes by name: a factory that makes a packet of the class for an
// id, and a describer that turns a read packet into one line of field values
// (for transcripts and logs). Lookups by (direction, id) go through the id
// tables. The feature packets register themselves here as they are added.
#include <map>
#include <memory>
#include <string>

#include "net/NetPacket.h"
#include "net/PacketIds.h"

namespace Tessarine {

// One line of "name=value" pairs. With redaction on, strings and byte blocks
// show their length only, so credentials and tokens never reach a log.
class NetFieldLine {
public:
    // Longest string value shown before it is cut (the length is still given).
    static constexpr unsigned long c_MaxShownChars = 120;

    explicit NetFieldLine(bool redact = false) : m_redact(redact) {}

    void Int(const char* name, long long v);
    void UInt(const char* name, unsigned long long v);
    void Hex(const char* name, const void* p, unsigned long n);
    void Str(const char* name, const kdx_singlebyte::XString& s);
    void Str(const char* name, const char* p, unsigned long n);
    void Bytes(const char* name, const void* p, unsigned long n);
    // Lists and records: Open("servers") ... Close() gives servers=[ ... ].
    void Open(const char* name, char bracket = '[');
    void Close(char bracket = ']');
    // "..." for items left out.
    void More(unsigned long count);

    bool Redacting() const { return m_redact; }
    const std::string& Text() const { return m_text; }

private:
    void Name(const char* name);

    bool m_redact;
    bool m_fresh = true;  // nothing written at this nesting level yet
    std::string m_text;
};

typedef std::unique_ptr<NetPacket> (*NetPacketFactory)(unsigned short id);
// Writes the fields of a packet of its own class; false when the packet is
// of another class.
typedef bool (*NetPacketDescriber)(const NetPacket& packet, NetFieldLine& line);

struct NetPacketClass {
    std::string className;
    NetPacketFactory create = nullptr;
    NetPacketDescriber describe = nullptr;  // optional
};

template <class P>
std::unique_ptr<NetPacket> NetPacketCreate(unsigned short id) {
    return std::unique_ptr<NetPacket>(new P(id));
}

class NetPacketRegistry {
public:
    // The registry with every packet class of the client.
    static const NetPacketRegistry& Instance();

    NetPacketRegistry() = default;
    // Adds the classes of the shared packet file (generic and fixed ones).
    void RegisterBasePackets();

    // Replaces an earlier entry of the same name. False for an empty name or
    // a missing factory.
    bool Register(const char* className, NetPacketFactory create, NetPacketDescriber describe = nullptr);

    const NetPacketClass* FindClass(const char* className) const;
    // The class of an id on the game connection, or the server-list
    // connection; null when the id or its class is unknown.
    const NetPacketClass* Find(NetDirection dir, unsigned short id, bool svrlist = false) const;
    // A new packet of the id's class, or null.
    std::unique_ptr<NetPacket> Create(NetDirection dir, unsigned short id, bool svrlist = false) const;

    size_t Count() const { return m_classes.size(); }

private:
    std::map<std::string, NetPacketClass> m_classes;
};

}  // namespace Tessarine

/*
 * Copies four packets to and from the stream as raw memory instead of the variable-length integers
 * that other packets use. ReadWord and WriteWord carry the four-byte members, while the GUIDs and
 * the one-byte flag are copied directly by their own size. Each OnRead mirrors its OnWrite member
 * by member, so the frame has no padding and the order of the calls is the wire format. The second
 * half prints the same members in wire order, and RegisterFamousPackets joins each class to its
 * factory and printer.
 */
#include "net/packets/FamousPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace famouspackets_detail {

// Raw words lie in the frame as they lie in memory (little-endian).
inline unsigned int ReadWord(const NetReadStream& in) {
    // Zero gives the result a defined value should ReadRaw leave the word unfilled. Failure itself
    // is not reported here: callers learn of it from in.error after their last read.
    unsigned int v = 0;
    in.ReadRaw(&v, sizeof(v));
    return v;
}

// Takes the word by value, so there is a local copy whose bytes can be written. On a little-endian
// machine 252 goes out as FC 00 00 00.
inline void WriteWord(NetWriteStream& out, unsigned int v) { out.Write(&v, sizeof(v)); }

}  // namespace famouspackets_detail

// ---- NetPacket_ChangeFamous ----

NetPacket_ChangeFamous::NetPacket_ChangeFamous(unsigned short packetId)
    : NetPacket(packetId),
      changeKind(0),
      famousId(0),
      relationState(0),
      giftFlags(0),
      relationValue(0),
      valueB(0),
      valueA(0),
      showFlag(0) {}

// Seven words and one byte make 7 * 4 + 1 = 29 bytes. valueB comes before valueA in the frame;
// swapping the two lines would still read without an error but exchange the values.
bool NetPacket_ChangeFamous::OnRead(const NetReadStream& in) {
    using famouspackets_detail::ReadWord;
    changeKind = ReadWord(in);
    famousId = ReadWord(in);
    relationState = ReadWord(in);
    giftFlags = ReadWord(in);
    relationValue = ReadWord(in);
    valueB = ReadWord(in);
    valueA = ReadWord(in);
    // The flag takes a single byte on the wire. ReadWord would ask for three bytes more than the
    // writer puts there.
    in.ReadRaw(&showFlag, sizeof(showFlag));
    return !in.error;
}

bool NetPacket_ChangeFamous::OnWrite(NetWriteStream& out) {
    using famouspackets_detail::WriteWord;
    WriteWord(out, changeKind);
    WriteWord(out, famousId);
    WriteWord(out, relationState);
    WriteWord(out, giftFlags);
    WriteWord(out, relationValue);
    WriteWord(out, valueB);
    WriteWord(out, valueA);
    out.Write(&showFlag, sizeof(showFlag));
    return true;
}

// ---- NetPacket_FamousUpdate ----

NetPacket_FamousUpdate::NetPacket_FamousUpdate(unsigned short packetId) : NetPacket(packetId), guid(), value(0) {}

// The GUID is copied as its 16 bytes in memory, followed by one word, 20 bytes in total.
bool NetPacket_FamousUpdate::OnRead(const NetReadStream& in) {
    in.ReadRaw(&guid, sizeof(guid));
    value = famouspackets_detail::ReadWord(in);
    return !in.error;
}

bool NetPacket_FamousUpdate::OnWrite(NetWriteStream& out) {
    out.Write(&guid, sizeof(guid));
    famouspackets_detail::WriteWord(out, value);
    return true;
}

// ---- NetPacket_FamousVisit ----

NetPacket_FamousVisit::NetPacket_FamousVisit(unsigned short packetId)
    : NetPacket(packetId), famousId(0), kind(0), eventType(0), valueP(0), valueQ(0), guid(), valueR(0) {}

// The GUID lies between valueQ and valueR, at offset 5 * 4 = 20, and valueR follows at 36, which
// makes 40 bytes. The packet travels in both directions, so a change of layout affects what is
// sent as well as what is received.
bool NetPacket_FamousVisit::OnRead(const NetReadStream& in) {
    using famouspackets_detail::ReadWord;
    famousId = ReadWord(in);
    kind = ReadWord(in);
    eventType = ReadWord(in);
    valueP = ReadWord(in);
    valueQ = ReadWord(in);
    in.ReadRaw(&guid, sizeof(guid));
    valueR = ReadWord(in);
    return !in.error;
}

bool NetPacket_FamousVisit::OnWrite(NetWriteStream& out) {
    using famouspackets_detail::WriteWord;
    WriteWord(out, famousId);
    WriteWord(out, kind);
    WriteWord(out, eventType);
    WriteWord(out, valueP);
    WriteWord(out, valueQ);
    out.Write(&guid, sizeof(guid));
    WriteWord(out, valueR);
    return true;
}

// ---- NetPacket_FamousConnect ----

NetPacket_FamousConnect::NetPacket_FamousConnect(unsigned short packetId)
    : NetPacket(packetId), famousId(0), kind(0), giftIndex(0), unused(0), goldPrice(0) {}

// Five words, 20 bytes. The word named unused still has to be read, or goldPrice would be taken
// from offset 12 instead of 16.
bool NetPacket_FamousConnect::OnRead(const NetReadStream& in) {
    using famouspackets_detail::ReadWord;
    famousId = ReadWord(in);
    kind = ReadWord(in);
    giftIndex = ReadWord(in);
    unused = ReadWord(in);
    goldPrice = ReadWord(in);
    return !in.error;
}

bool NetPacket_FamousConnect::OnWrite(NetWriteStream& out) {
    using famouspackets_detail::WriteWord;
    WriteWord(out, famousId);
    WriteWord(out, kind);
    WriteWord(out, giftIndex);
    // Written only to hold its place before goldPrice.
    WriteWord(out, unused);
    WriteWord(out, goldPrice);
    return true;
}

// ---- describers and registration ----

namespace famouspackets_detail {

// The cast is made on a pointer, so a packet of the wrong class gives null and a false result
// instead of an exception. Nothing has been added to the line at that point.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

// Members are printed in wire order, valueB before valueA, so a line can be compared with the
// bytes of a frame from left to right.
void ChangeFamousFields(const NetPacket_ChangeFamous& p, NetFieldLine& l) {
    l.UInt("changeKind", p.changeKind);
    l.UInt("famousId", p.famousId);
    l.UInt("relationState", p.relationState);
    l.UInt("giftFlags", p.giftFlags);
    l.UInt("relationValue", p.relationValue);
    l.UInt("valueB", p.valueB);
    l.UInt("valueA", p.valueA);
    l.UInt("showFlag", p.showFlag);
}

void FamousUpdateFields(const NetPacket_FamousUpdate& p, NetFieldLine& l) {
    // A GUID does not fit the integer printers, so it is passed as an address and a length.
    l.Hex("guid", &p.guid, sizeof(p.guid));
    l.UInt("value", p.value);
}

void FamousVisitFields(const NetPacket_FamousVisit& p, NetFieldLine& l) {
    l.UInt("famousId", p.famousId);
    l.UInt("kind", p.kind);
    l.UInt("eventType", p.eventType);
    l.UInt("valueP", p.valueP);
    l.UInt("valueQ", p.valueQ);
    l.Hex("guid", &p.guid, sizeof(p.guid));
    l.UInt("valueR", p.valueR);
}

void FamousConnectFields(const NetPacket_FamousConnect& p, NetFieldLine& l) {
    l.UInt("famousId", p.famousId);
    l.UInt("kind", p.kind);
    l.UInt("giftIndex", p.giftIndex);
    l.UInt("unused", p.unused);
    l.UInt("goldPrice", p.goldPrice);
}

}  // namespace famouspackets_detail

// The macro looks the printers up through d, so a new packet's printer must be declared in
// famouspackets_detail above this function.
void RegisterFamousPackets(NetPacketRegistry& registry) {
    namespace d = famouspackets_detail;
#define TESSARINE_REGISTER_FAMOUS_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_FAMOUS_PACKET(NetPacket_ChangeFamous, ChangeFamousFields);
    TESSARINE_REGISTER_FAMOUS_PACKET(NetPacket_FamousUpdate, FamousUpdateFields);
    TESSARINE_REGISTER_FAMOUS_PACKET(NetPacket_FamousVisit, FamousVisitFields);
    TESSARINE_REGISTER_FAMOUS_PACKET(NetPacket_FamousConnect, FamousConnectFields);
#undef TESSARINE_REGISTER_FAMOUS_PACKET
}

}  // namespace Tessarine

/*
 * Converts four packets, three for movement and one for a player's fashion, between their members
 * and the byte stream, and prints them as named fields. OnRead and OnWrite of a class must keep
 * the same field order and the same integer encodings, because nothing written here names or tags
 * a field. RegisterEquipPackets ties each class name to a factory and a Describe instance, which
 * casts the generic packet back to its class and passes it to the matching field printer.
 */
#include "net/packets/EquipPackets.h"

#include "net/NetPacketRegistry.h"
#include "net/packets/PacketRegistration.h"

namespace Tessarine {

namespace equippackets_detail {

// Fields is a template argument, so each pairing of class and printer becomes a plain function
// whose address the registry can take. A packet of another class fails the cast and leaves the
// line untouched.
template <class P, void (*Fields)(const P&, NetFieldLine&)>
bool Describe(const NetPacket& packet, NetFieldLine& line) {
    const P* p = dynamic_cast<const P*>(&packet);
    if (!p) return false;
    Fields(*p, line);
    return true;
}

void ClientMoveToFields(const NetPacket_Client_MoveTo& p, NetFieldLine& l) {
    l.Int("x", p.x);
    l.Int("y", p.y);
}

void ServerMoveToFields(const NetPacket_Server_MoveTo& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.Int("x", p.x);
    l.Int("y", p.y);
}

void ServerTransmitToFields(const NetPacket_Server_TransmitTo& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.Int("x", p.x);
    l.Int("y", p.y);
}

void SynchPlayerFashionFields(const NetPacket_SynchPlayerFashion& p, NetFieldLine& l) {
    l.UInt("unitId", p.unitId);
    l.UInt("fashionKind", p.fashionKind);
    l.UInt("vipLevel", p.vipLevel);
}

}  // namespace equippackets_detail

// The reads run on unchecked and the error flag is tested once at the end, so after false the
// members may hold only part of a packet.
bool NetPacket_Client_MoveTo::OnRead(const NetReadStream& in) {
    x = in.ReadInt();
    y = in.ReadInt();
    return !in.error;
}

bool NetPacket_Client_MoveTo::OnWrite(NetWriteStream& out) {
    out.WriteInt(x);
    out.WriteInt(y);
    return true;
}

bool NetPacket_Server_MoveTo::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    x = in.ReadInt();
    y = in.ReadInt();
    return !in.error;
}

bool NetPacket_Server_MoveTo::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteInt(x);
    out.WriteInt(y);
    return true;
}

// The payload has the same layout as NetPacket_Server_MoveTo, so the bytes alone cannot tell a
// jump from a walk.
bool NetPacket_Server_TransmitTo::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    x = in.ReadInt();
    y = in.ReadInt();
    return !in.error;
}

bool NetPacket_Server_TransmitTo::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteInt(x);
    out.WriteInt(y);
    return true;
}

bool NetPacket_SynchPlayerFashion::OnRead(const NetReadStream& in) {
    unitId = in.ReadUInt32();
    fashionKind = in.ReadUInt32();
    vipLevel = in.ReadUInt32();
    return !in.error;
}

bool NetPacket_SynchPlayerFashion::OnWrite(NetWriteStream& out) {
    out.WriteUInt32(unitId);
    out.WriteUInt32(fashionKind);
    out.WriteUInt32(vipLevel);
    return true;
}

void RegisterEquipPackets(NetPacketRegistry& registry) {
    namespace d = equippackets_detail;
// #Class makes the registered string from the type's name, so renaming a class also changes its
// registered name.
#define TESSARINE_REGISTER_EQUIP_PACKET(Class, FieldsFn) \
    registry.Register(#Class, &NetPacketCreate<Class>, &d::Describe<Class, &d::FieldsFn>)
    TESSARINE_REGISTER_EQUIP_PACKET(NetPacket_Client_MoveTo, ClientMoveToFields);
    TESSARINE_REGISTER_EQUIP_PACKET(NetPacket_Server_MoveTo, ServerMoveToFields);
    TESSARINE_REGISTER_EQUIP_PACKET(NetPacket_Server_TransmitTo, ServerTransmitToFields);
    TESSARINE_REGISTER_EQUIP_PACKET(NetPacket_SynchPlayerFashion, SynchPlayerFashionFields);
#undef TESSARINE_REGISTER_EQUIP_PACKET
}

}  // namespace Tessarine

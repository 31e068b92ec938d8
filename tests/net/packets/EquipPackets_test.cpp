/*
 * Checks the movement and fashion packets against hand-made bytes, in both directions where an id
 * has two classes. Each Make function builds a packet with known values and its Check partner
 * expects the same values after reading, so a pair and its row in kEquipCases have to change
 * together. Coordinates are signed and go through zigzag before the variable-length form, while
 * unit ids go in directly. Further tables list inputs that must be refused and the class expected
 * for an id.
 */
#include <gtest/gtest.h>

#include "net/packets/EquipPackets.h"
#include "PacketTestSupport.h"

namespace equippackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_Client_MoveTo;
using Tessarine::NetPacket_Server_MoveTo;
using Tessarine::NetPacket_Server_TransmitTo;
using Tessarine::NetPacket_SynchPlayerFashion;
using packet_test_support::As;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::IdClass;
using packet_test_support::RefusedCase;

const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// Ownership passes to the caller through the base pointer. x 100 is zigzag 200, then (200 << 2) |
// 1 = 801 = 0x0321, sent as 0x21, 0x03; y -3 is zigzag 5, sent as 0x0a.
std::unique_ptr<NetPacket> MakeClientMove(unsigned short id) {
    std::unique_ptr<NetPacket_Client_MoveTo> p(new NetPacket_Client_MoveTo(id));
    p->x = 100;
    p->y = -3;
    return p;
}
void CheckClientMove(const NetPacket& q) {
    EXPECT_EQ(As<NetPacket_Client_MoveTo>(q).x, 100);
    EXPECT_EQ(As<NetPacket_Client_MoveTo>(q).y, -3);
}

std::unique_ptr<NetPacket> MakeServerMove(unsigned short id) {
    std::unique_ptr<NetPacket_Server_MoveTo> p(new NetPacket_Server_MoveTo(id));
    p->unitId = 1000;
    p->x = -1;
    // 64 is the first positive coordinate that needs two bytes: zigzag 128, then 513 = 0x0201. -1
    // above takes just 0x02.
    p->y = 64;
    return p;
}
void CheckServerMove(const NetPacket& q) {
    const NetPacket_Server_MoveTo& p = As<NetPacket_Server_MoveTo>(q);
    EXPECT_EQ(p.unitId, 1000u);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 64);
}

std::unique_ptr<NetPacket> MakeTransmit(unsigned short id) {
    std::unique_ptr<NetPacket_Server_TransmitTo> p(new NetPacket_Server_TransmitTo(id));
    p->unitId = 7;
    // -64 is the lowest coordinate that fits one byte: zigzag 127, sent as 0xfe. x is left unset,
    // and CheckTransmit expects it back as 0.
    p->y = -64;
    return p;
}
void CheckTransmit(const NetPacket& q) {
    const NetPacket_Server_TransmitTo& p = As<NetPacket_Server_TransmitTo>(q);
    EXPECT_EQ(p.unitId, 7u);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -64);
}

std::unique_ptr<NetPacket> MakeFashion(unsigned short id) {
    std::unique_ptr<NetPacket_SynchPlayerFashion> p(new NetPacket_SynchPlayerFashion(id));
    p->unitId = 7;
    p->fashionKind = 3;
    p->vipLevel = 0;
    return p;
}
void CheckFashion(const NetPacket& q) {
    const NetPacket_SynchPlayerFashion& p = As<NetPacket_SynchPlayerFashion>(q);
    EXPECT_EQ(p.unitId, 7u);
    EXPECT_EQ(p.fashionKind, 3u);
    EXPECT_EQ(p.vipLevel, 0u);
}

// Id 107 appears twice because the direction selects the class: a request without a unit id when
// sent, a move with one when received.
const CodecCase kEquipCases[] = {
    {"walk request", kOut, 107, MakeClientMove, {0x21, 0x03, 0x0a}, CheckClientMove},
    {"unit walks", kIn, 107, MakeServerMove, {0xa1, 0x0f, 0x02, 0x01, 0x02}, CheckServerMove},
    {"unit placed", kIn, 108, MakeTransmit, {0x0e, 0x00, 0xfe}, CheckTransmit},
    {"player fashion", kIn, 368, MakeFashion, {0x0e, 0x06, 0x00}, CheckFashion},
};

TEST(EquipPacketsCodec, ValuesBytesValues) {
    for (const CodecCase& c : kEquipCases) CheckRoundTrip(c);
}

TEST(EquipPacketsCodec, EveryCutFails) {
    for (const CodecCase& c : kEquipCases) CheckEveryCut(c);
}

// Input ends at a different point in each row: after a complete x, inside a number, and before the
// first field. The low bits of 0xa1 announce a two-byte value whose second byte is absent.
const RefusedCase kEquipRefused[] = {
    {"walk without y", kOut, 107, {0x00}, nullptr},
    {"move with a cut unit id", kIn, 107, {0xa1}, nullptr},
    {"empty placement", kIn, 108, {}, nullptr},
};

TEST(EquipPacketsCodec, MissingInputsFail) {
    for (const RefusedCase& c : kEquipRefused) CheckRefused(c);
}

// The ids and classes as the equipment, fashion and movement feature gives them.
const IdClass kEquipIds[] = {
    {kIn, 78, "NetPacket_IntString"},
    {kIn, 107, "NetPacket_Server_MoveTo"},
    {kIn, 108, "NetPacket_Server_TransmitTo"},
    {kIn, 367, "NetPacket_IntInt"},
    {kIn, 368, "NetPacket_SynchPlayerFashion"},
    {kOut, 107, "NetPacket_Client_MoveTo"},
    {kOut, 367, "NetPacket_Int"},
};

TEST(EquipPacketsIds, BothDirections) {
    // The table includes 107 and 367 in both directions, with a different class for each.
    CheckIdClasses(kEquipIds);
}

}  // namespace equippackets_test

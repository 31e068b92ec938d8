/*
 * Checks the planting packet and the friend-home packet with its list of fields. Unsigned numbers
 * are sent as varints and signed ones go through zigzag first, so 2 is 0x04 in the first form and
 * 0x08 in the second. FillFields and FieldBytes produce the same list, one as objects and the
 * other as bytes, and both must follow any change to a field entry. The tests read and write whole
 * packets, refuse field counts that cannot be right, and check the class per id and direction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packets/FarmPackets.h"
#include "PacketTestSupport.h"

namespace farmpackets_test {

using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_FriendFarmData;
using Tessarine::NetPacket_Plant;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::IdClass;
using packet_test_support::RefusedCase;
using packet_test_support::Sample;
using packet_test_support::Str;

// fieldIndex 5 and cropKind -3 both end up as 0x0a: the first is 5 doubled, the second is zigzag 5
// and then doubled.
void FillPlant(NetPacket_Plant& p) {
    p.fieldIndex = 5;
    p.cropKind = -3;
    p.quality = 2;
}

// Fields 0..n-1: crop i + 1, quality 2, 90 seconds to ripe, state 2.
void FillFields(NetPacket_FriendFarmData& p, unsigned int n) {
    p.fields.resize(n);
    for (unsigned int i = 0; i < n; ++i) {
        p.fields[i].fieldIndex = i;
        p.fields[i].cropKind = static_cast<int>(i + 1);
        p.fields[i].quality = 2;
        p.fields[i].secondsToRipe = 90;
        p.fields[i].state = 2;
    }
}

// Gives five bytes per field. The crop is doubled twice, once by zigzag and once by the varint,
// hence the shift by 2. The single-byte form holds up to i = 62, where (62 + 1) << 2 = 252.
Bytes FieldBytes(unsigned int n) {
    Bytes out;
    for (unsigned int i = 0; i < n; ++i) {
        // varint i, zigzag i + 1, zigzag 2, varint 90, zigzag 2
        const unsigned char field[] = {static_cast<unsigned char>(i << 1), static_cast<unsigned char>((i + 1) << 2), 0x08,
                                       0xb4, 0x08};
        // sizeof counts bytes here, so it is also the number of elements to append.
        out.insert(out.end(), field, field + sizeof(field));
    }
    return out;
}

TEST(FarmPacketsRoundTrip, EveryClassBothWays) {
    // The rows without a check function rely on the helpers alone. Passing nullptr to Sample goes
    // with a packet left as constructed, whose expected bytes are zeros.
    const CodecCase cases[] = {
        // varint 5, zigzag -3, zigzag 2
        {"plant request (91)", NetDirection_Sent, 91, Sample<NetPacket_Plant>(FillPlant), {0x0a, 0x0a, 0x08}},
        {"plant reply (91)", NetDirection_Received, 91, Sample<NetPacket_Plant>(FillPlant), {0x0a, 0x0a, 0x08},
         [](const NetPacket& b) { EXPECT_EQ(As<NetPacket_Plant>(b).cropKind, -3); }},
        {"friend home, pet house closed, two fields (98)", NetDirection_Received, 98,
         Sample<NetPacket_FriendFarmData>([](NetPacket_FriendFarmData& p) {
             // c_PetHouseClosed is 0xFFFFFFFF and takes the five-byte form: (0xFFFFFFFF << 5) |
             // 0x0f = 0x1fffffffef, sent as 0xef, 0xff, 0xff, 0xff, 0x1f.
             p.petHouseState = NetPacket_FriendFarmData::c_PetHouseClosed;
             p.throneLevel = 3;
             // Signed, so zigzag gives 1200, then (1200 << 2) | 1 = 4801 = 0x12c1, sent as 0xc1,
             // 0x12.
             p.prayerSecondsLeft = 600;
             p.friendName = "F";
             p.prayingOwnerName = "";
             FillFields(p, 2);
         }),
         Cat({{0xef, 0xff, 0xff, 0xff, 0x1f, 0x0c, 0xc1, 0x12}, Str("F"), Str(""), {0x08}, FieldBytes(2)}),
         [](const NetPacket& b) {
             const NetPacket_FriendFarmData& p = As<NetPacket_FriendFarmData>(b);
             EXPECT_EQ(p.petHouseState, 0xFFFFFFFFu);
             EXPECT_EQ(p.prayerSecondsLeft, 600);
             // The size must be right before fields[1] is used. A failed ASSERT returns from this
             // lambda only, so the loop over the cases goes on.
             ASSERT_EQ(p.fields.size(), 2u);
             EXPECT_EQ(p.fields[1].cropKind, 2);
             EXPECT_EQ(p.fields[1].secondsToRipe, 90u);
         }},
        // More fields than the friend-home screen shows still travel.
        {"friend home with 8 fields, a goddess praying", NetDirection_Received, 98,
         Sample<NetPacket_FriendFarmData>([](NetPacket_FriendFarmData& p) {
             p.petHouseState = NetPacket_FriendFarmData::c_PetHouseGiftReady;
             // A negative time has to survive the trip: -1 is zigzag 1, sent as 0x02. throneLevel
             // is left unset and is the 0x00 before it.
             p.prayerSecondsLeft = -1;
             p.friendName = "Fa";
             p.prayingOwnerName = "Go";
             // The count is signed on the wire: 8 is zigzag 16, sent as 0x20.
             FillFields(p, 8);
         }),
         Cat({{0x06, 0x00, 0x02}, Str("Fa"), Str("Go"), {0x20}, FieldBytes(8)}),
         [](const NetPacket& b) { EXPECT_EQ(As<NetPacket_FriendFarmData>(b).fields.size(), 8u); }},
        {"friend home without fields", NetDirection_Received, 98, Sample<NetPacket_FriendFarmData>(nullptr),
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const CodecCase& c : cases) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(FarmPacketsFriendHome, RefusedFieldCounts) {
    // The part ahead of the field count, with three zero numbers and the two names. It is
    // complete, so what each case varies is the count and the fields after it.
    const Bytes head = Cat({{0x00, 0x00, 0x00}, Str("F"), Str("")});
    // Follows c_MaxFields, whereas the count bytes 0x09, 0x08 below are fixed at 257, so a new
    // bound needs new bytes as well. All announced entries are supplied there, which leaves the
    // bound as the reason to refuse.
    const unsigned int overBound = static_cast<unsigned int>(NetPacket_FriendFarmData::c_MaxFields) + 1;
    // A refused read keeps no fields.
    const auto noFields = [](const NetPacket& p) { EXPECT_TRUE(As<NetPacket_FriendFarmData>(p).fields.empty()); };
    // In the second row 0x0c is zigzag 6, a count of 3, followed by the bytes of two fields.
    const RefusedCase cases[] = {
        {"negative count", NetDirection_Received, 98, Cat({head, {0x02}, FieldBytes(1)}), noFields},  // zigzag -1
        {"count beyond the bytes", NetDirection_Received, 98, Cat({head, {0x0c}, FieldBytes(2)}), noFields},
        // 257: zigzag 514, varint (514 << 2) | 1.
        {"count beyond the bound", NetDirection_Received, 98, Cat({head, {0x09, 0x08}, FieldBytes(overBound)}),
         noFields},
        {"huge count", NetDirection_Received, 98, Cat({head, {0xcf, 0xff, 0xff, 0xff, 0x0f}, FieldBytes(2)}),
         noFields},  // 0x3FFFFFFF
    };
    for (const RefusedCase& c : cases) CheckRefused(c);
}

TEST(FarmPacketsIds, ClassOfEachIdPerDirection) {
    // Id 91 has the same class in both directions, while 98 is NetPacket_FriendFarmData when
    // received and NetPacket_String when sent.
    const IdClass ids[] = {
        {NetDirection_Received, 89, "NetPacket_IntInt"},
        {NetDirection_Received, 90, "NetPacket_IntString"},
        {NetDirection_Received, 91, "NetPacket_Plant"},
        {NetDirection_Received, 92, "NetPacket_Int"},
        {NetDirection_Received, 93, "NetPacket_Int"},
        {NetDirection_Received, 94, "NetPacket_Int"},
        {NetDirection_Received, 95, "NetPacket_IntInt"},
        {NetDirection_Received, 96, "NetPacket_IntIntString"},
        {NetDirection_Received, 98, "NetPacket_FriendFarmData"},
        {NetDirection_Received, 99, "NetPacket_IntString"},
        {NetDirection_Received, 103, "NetPacket_IntInt"},
        {NetDirection_Received, 105, "NetPacket_IntString"},
        {NetDirection_Received, 106, "NetPacket_IntInt"},
        {NetDirection_Sent, 90, "NetPacket_String"},
        {NetDirection_Sent, 91, "NetPacket_Plant"},
        {NetDirection_Sent, 93, "NetPacket_IntInt"},
        {NetDirection_Sent, 94, "NetPacket_Null"},
        {NetDirection_Sent, 95, "NetPacket_Int"},
        {NetDirection_Sent, 96, "NetPacket_IntString"},
        {NetDirection_Sent, 98, "NetPacket_String"},
        {NetDirection_Sent, 102, "NetPacket_Null"},
        {NetDirection_Sent, 105, "NetPacket_IntString"},
    };
    CheckIdClasses(ids);
}

}  // namespace farmpackets_test

/*
 * Checks the wire format of the friend-battle, rob-soul and top-list packets against payload bytes
 * written out by hand. A table pairs a filled packet with the bytes it must produce, and shared
 * helpers put each row through a round trip and through cut-off input. Other tests pin the class
 * registered for an id in a given direction, and feed list counts that the payload or the packet's
 * own limit cannot satisfy. Literal bytes expose a mistake that writer and reader share, which a
 * plain write-then-read comparison would miss.
 */
#include <gtest/gtest.h>

#include <memory>

#include "net/packets/FriendBattlePackets.h"
#include "PacketTestSupport.h"

namespace friendbattlepackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_FriendBattle_FlushFriends;
using Tessarine::NetPacket_FriendBattle_SynchPassed;
using Tessarine::NetPacket_RobSoulAward;
using Tessarine::NetPacket_RobSoulCircleAward;
using Tessarine::NetPacket_RobSoulFlushChallenge;
using Tessarine::NetPacket_RobSoulFlushInfo;
using Tessarine::NetPacket_RobSoulFlushList;
using Tessarine::NetPacket_TopList;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::ReadFrame;
using packet_test_support::RefusedCase;
using packet_test_support::Repeat;
using packet_test_support::Str;

const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// A row holds a label, direction, id, factory and payload, optionally followed by a checker and a
// number. Where that number is given here, it equals the byte length of the string ending the
// payload: 2 for "yz" and 2 for "ok".
const CodecCase kCases[] = {
    {"FriendBattle_FlushFriends", kIn, 130,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         // The factory ignores its argument and repeats the row's id, so the two have to be
         // changed together.
         auto p = std::make_unique<NetPacket_FriendBattle_FlushFriends>(130);
         p->friends[0].roleName = "A";
         p->friends[0].level = 10;
         p->friends[0].profession = 0x0b;
         // Entry 1 is left untouched on purpose: with no count on the wire, an unused entry must
         // still take its place as an empty name and two zero bytes.
         p->friends[2].roleName = "Zed";
         p->friends[2].level = 255;
         p->friends[2].profession = 7;
         return p;
     },
     // Exactly three entries, no count; level and profession are raw bytes.
     Cat({Str("A"), {0x0a, 0x0b}, Str(""), {0x00, 0x00}, Str("Zed"), {0xff, 0x07}})},
    {"FriendBattle_SynchPassed", kIn, 132,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_FriendBattle_SynchPassed>(132);
         // The count is an unsigned variable-length number; one below 128 is doubled into a single
         // byte, so 3 becomes 0x06. The empty middle name must survive as an entry of its own.
         p->passed = {"x", "", "yz"};
         return p;
     },
     Cat({{0x06}, Str("x"), Str(""), Str("yz")}), nullptr, 2},
    {"RobSoulFlushList", kIn, 204,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_RobSoulFlushList>(204);
         p->value1 = -1;
         // 64 is the first positive value that needs two bytes: zigzag makes it 128, and 128 << 2
         // | 1 = 0x201 is stored low byte first as 01 02.
         p->value2 = 64;
         p->units.resize(2);
         p->units[0].roleName = "R";
         p->units[0].values[0] = 1;
         p->units[0].values[1] = -1;
         // values[2] is never set and must go out as zero, giving 04 02 00 fc for this unit.
         p->units[0].values[3] = 63;
         p->units[1].values[3] = -64;
         return p;
     },
     Cat({{0x02, 0x01, 0x02, 0x04}, Str("R"), {0x04, 0x02, 0x00, 0xfc}, Str(""), {0x00, 0x00, 0x00, 0xfe}})},
    {"RobSoulFlushChallenge", kIn, 211,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_RobSoulFlushChallenge>(211);
         p->value = 5;
         p->unit.roleName = "Q";
         for (int i = 0; i < 4; ++i) p->unit.values[i] = i + 1;
         return p;
     },
     Cat({{0x14}, Str("Q"), {0x04, 0x08, 0x0c, 0x10}})},
    {"RobSoulAward", kIn, 205,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_RobSoulAward>(205);
         for (int i = 0; i < 3; ++i) p->values[i] = i + 1;
         p->text = "ok";
         return p;
     },
     Cat({{0x04, 0x08, 0x0c}, Str("ok")}), nullptr, 2},
    {"RobSoulFlushInfo", kIn, 206,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_RobSoulFlushInfo>(206);
         // Signed values are zigzagged first, so 0, -1, 1, -2 become 0, 1, 2, 3 and, doubled, the
         // bytes 00 02 04 06. 63 and -64 become 126 and 127 (fc, fe), the last that fit one byte;
         // 64 crosses into two.
         const int values[7] = {0, -1, 1, -2, 63, -64, 64};
         for (int i = 0; i < 7; ++i) p->values[i] = values[i];
         return p;
     },
     {0x00, 0x02, 0x04, 0x06, 0xfc, 0xfe, 0x01, 0x02}},
    {"RobSoulCircleAward", kIn, 210,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_RobSoulCircleAward>(210);
         // Written as a subtraction because 2147483648 does not fit an int. It zigzags to
         // 0xffffffff, and 0xffffffff << 5 | 0x0f gives the five bytes ef ff ff ff 1f.
         p->values[0] = -2147483647 - 1;
         p->values[1] = 0;
         p->values[2] = 2147483647;
         return p;
     },
     {0xef, 0xff, 0xff, 0xff, 0x1f, 0x00, 0xcf, 0xff, 0xff, 0xff, 0x1f}},
    {"TopList", kIn, 157,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_TopList>(157);
         p->listKind = 2;
         // The second row keeps its defaults, showing that an empty row still sends both numbers,
         // the name and four raw bytes.
         p->rows.resize(2);
         p->rows[0].value1 = 1;
         p->rows[0].value2 = -1;
         p->rows[0].roleName = "Mo";
         p->rows[0].value3 = 0x0A0B0C0Du;
         return p;
     },
     // The third value of a row is a raw little-endian u32.
     Cat({{0x08, 0x04}, {0x04, 0x02}, Str("Mo"), {0x0d, 0x0c, 0x0b, 0x0a}, {0x00, 0x00}, Str(""),
          {0x00, 0x00, 0x00, 0x00}})},
};

TEST(FriendBattlePackets, RoundTripsThroughHandMadeBytes) {
    for (const CodecCase& c : kCases) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(FriendBattlePackets, IdsCarryTheClassesOfTheirDirection) {
    // Id 157 is listed twice, as a top list when received and a plain int when sent, so a lookup
    // that ignored the direction would fail here.
    const IdClass ids[] = {
        {kIn, 130, "NetPacket_FriendBattle_FlushFriends"},
        {kIn, 132, "NetPacket_FriendBattle_SynchPassed"},
        {kIn, 133, "NetPacket_Int"},
        {kIn, 204, "NetPacket_RobSoulFlushList"},
        {kIn, 211, "NetPacket_RobSoulFlushChallenge"},
        {kIn, 205, "NetPacket_RobSoulAward"},
        {kIn, 206, "NetPacket_RobSoulFlushInfo"},
        {kIn, 207, "NetPacket_Int"},
        {kIn, 208, "NetPacket_IntString"},
        {kIn, 209, "NetPacket_Int"},
        {kIn, 210, "NetPacket_RobSoulCircleAward"},
        {kIn, 212, "NetPacket_IntInt"},
        {kIn, 157, "NetPacket_TopList"},
        {kIn, 323, "NetPacket_IntInt"},
        {kIn, 324, "NetPacket_Int"},
        {kOut, 157, "NetPacket_Int"},
        {kOut, 322, "NetPacket_Int"},
    };
    CheckIdClasses(ids);
}

TEST(FriendBattlePackets, RefusesCountsBeyondTheBytesOrTheBound) {
    // The bytes ef ff ff ff 1f announce 0xffffffff entries with almost nothing behind them. a5 0f
    // is 0x0fa5 = 1001 << 2 | 1, a count the payload does satisfy, so only the limit can refuse
    // it.
    const RefusedCase bad[] = {
        {"passed, huge count", kIn, 132, {0xef, 0xff, 0xff, 0xff, 0x1f, 0x00}},
        // 1001 empty names, all there: over the bound.
        {"passed, over the bound", kIn, 132, Cat({{0xa5, 0x0f}, Repeat({0x00}, 1001)})},
        {"rob-soul list, huge count", kIn, 204, {0x00, 0x00, 0xef, 0xff, 0xff, 0xff, 0x1f, 0x00, 0, 0, 0, 0}},
        // Two units announced, one there.
        {"rob-soul list, short", kIn, 204, Cat({{0x00, 0x00, 0x04}, Str("R"), {0, 0, 0, 0}})},
        {"top list, huge count", kIn, 157, {0x00, 0xef, 0xff, 0xff, 0xff, 0x1f}},
        // The raw u32 of the only row is cut to three bytes.
        {"top list, short raw value", kIn, 157, Cat({{0x00, 0x02, 0x00, 0x00}, Str(""), {0x01, 0x02, 0x03}})},
    };
    for (const RefusedCase& b : bad) CheckRefused(b);

    // 1000 << 2 | 1 = 0x0fa1, stored as a1 0f. Accepting 1000 here while 1001 is refused above
    // pins the limit exactly, so an off-by-one in either direction shows.
    const Bytes atBound = Frame(132, Cat({{0xa1, 0x0f}, Repeat({0x00}, 1000)}));
    NetPacket_FriendBattle_SynchPassed p(0);
    ASSERT_TRUE(ReadFrame(p, atBound));
    EXPECT_EQ(p.passed.size(), NetPacket_FriendBattle_SynchPassed::c_MaxPassed);
}

}  // namespace friendbattlepackets_test

/*
 * Checks the arena and athletics packets against byte strings written out by hand. A shared table
 * pairs a filled packet with its expected payload, and the support helpers run it through the
 * codec and then through shortened frames. The remaining tests cover what the table cannot show:
 * which class an id maps to in either direction, how a wide rank is narrowed, and where list
 * lengths are refused or capped. The byte builders at the top serve both the table and those
 * tests, so a change to one sample shows up in several tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include "net/packets/ArenaPackets.h"
#include "PacketTestSupport.h"

namespace arenapackets_test {

using Tessarine::JJCRivalStat_Count;
using Tessarine::JJCRivalStat_Intelligence;
using Tessarine::JJCRivalStat_MaxLife;
using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_AthleticsAward;
using Tessarine::NetPacket_AthleticsForward;
using Tessarine::NetPacket_AthleticsHistory;
using Tessarine::NetPacket_AthleticsRecord;
using Tessarine::NetPacket_AthleticsTopList;
using Tessarine::NetPacket_EnterJJC_HeroRival;
using Tessarine::NetPacket_EnterJJC_NpcRival;
using Tessarine::NetPacket_EnterPK_HeroRival;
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
using packet_test_support::Written;

const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// Opponent: value 7, rank 1, level 30, power 300, "Al", raw profession 1, fashion 4.
Bytes PlayerUnitBytes() {
    // Integers here are varints whose low bits give their length. Below 128 a value takes one
    // byte, n << 1, so 7 is 0x0e and 30 is 0x3c. Below 16384 it takes two bytes, (n << 2) | 1, low
    // byte first, so 300 becomes 1201, or 0xb1 0x04. The profession is a plain byte and therefore
    // stays 0x01, while fashion 4 becomes 0x08.
    return Cat({{0x0e, 0x02, 0x3c, 0xb1, 0x04}, Str("Al"), {0x01, 0x08}});
}

// Opponent: rank 2, NPC record 1001, everything else empty.
Bytes NpcUnitBytes() {
    // The record id travels in the place where a player has a level: 1001 becomes 4005, which is
    // 0xa5 0x0f.
    return Cat({{0x00, 0x04, 0xa5, 0x0f, 0x00}, Str(""), {0x00, 0x00}});
}

// Must hold the same values as PlayerUnitBytes, because tests compare the written form of this
// unit with those bytes.
void FillPlayerUnit(NetPacket_AthleticsForward::AthleticsUnit& u) {
    u.value = 7;
    u.rank = 1;
    u.levelOrNpcId = 30;
    u.combatPower = 300;
    u.roleName = "Al";
    u.profession = 1;
    u.fashionId = 4;
}

// Nine rows, no count: row i has fashion i, power 300 for the first and 10 * i
// after, value 0, a name only on the first, raw profession i % 4.
Bytes TopListBytes() {
    Bytes out;
    for (unsigned int i = 0; i < 9; ++i) {
        // Power 300 needs the two-byte form. The others are 10 * i, so their varint is 20 * i, at
        // most 160 for row 8, which still fits one byte.
        Bytes power = i == 0 ? Bytes{0xb1, 0x04} : Bytes{static_cast<unsigned char>(20 * i)};
        out = Cat({out, {static_cast<unsigned char>(2 * i)}, power, {0x00}, Str(i == 0 ? "Top" : ""),
                   {static_cast<unsigned char>(i % 4)}});
    }
    return out;
}

// A row gives the name, direction, id, a function that builds the filled packet, and the payload
// it must match. The payload is typed by hand instead of being taken from the writer, so a
// matching mistake in reader and writer cannot hide.
const CodecCase kCases[] = {
    {"EnterJJC_NpcRival", kIn, 264,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_EnterJJC_NpcRival>(264);
         p->heroBattleId = 1;
         p->battleInstanceId = 2;
         p->battleSceneId = 3;
         p->rivalRecordId = 300;
         return p;
     },
     {0x02, 0x04, 0x06, 0xb1, 0x04}},
    {"EnterJJC_HeroRival", kIn, 265,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_EnterJJC_HeroRival>(265);
         p->heroBattleId = 5;
         p->battleInstanceId = 6;
         p->battleSceneId = 7;
         p->rivalName = "Xu";
         p->rivalProfession = 2;
         p->rivalFashionId = 128;
         // Consecutive values give the 14 stats distinct bytes, 0x02 to 0x1c, so two stats read or
         // written in the wrong order would not go unnoticed.
         for (unsigned int i = 0; i < JJCRivalStat_Count; ++i) p->rivalStats[i] = i + 1;
         // One triple and a trailing partial one, kept as sent.
         p->rivalSkills = {0, 101, 0, 1};
         return p;
     },
     Cat({{0x0a, 0x0c, 0x0e}, Str("Xu"), {0x04, 0x01, 0x02},
          {0x02, 0x04, 0x06, 0x08, 0x0a, 0x0c, 0x0e, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1a, 0x1c},
          {0x08, 0x00, 0xca, 0x00, 0x02}})},
    {"EnterPK_HeroRival", kIn, 266,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_EnterPK_HeroRival>(266);
         p->heroBattleId = 1;
         // Zigzag maps -64 to 127 and 64 to 128, the two sides of the one-byte limit. They go out
         // as 0xfe and as 0x01 0x02, and rivalX -1 becomes 1, or 0x02.
         p->heroX = -64;
         p->heroY = 64;
         p->battleInstanceId = 8;
         p->battleSceneId = 9;
         p->rivalBattleId = 2;
         p->rivalX = -1;
         p->rivalY = 0;
         p->rivalProfession = 3;
         p->rivalFashionId = 0;
         // These are the first and last stats on the wire, with twelve zeros between them. 16384
         // is the smallest value that takes three bytes: (n << 3) | 3 gives 0x03 0x00 0x02.
         p->rivalStats[JJCRivalStat_MaxLife] = 16384;
         p->rivalStats[JJCRivalStat_Intelligence] = 127;
         return p;
     },
     // Positions are zigzag, the rest unsigned; the name sits between the scene and the rival's id.
     Cat({{0x02, 0xfe, 0x01, 0x02, 0x10, 0x12}, Str(""), {0x04, 0x02, 0x00, 0x06, 0x00}, {0x03, 0x00, 0x02},
          Repeat({0x00}, 12), {0xfe}, {0x00}})},
    {"AthleticsRecord", kIn, 139,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_AthleticsRecord>(139);
         p->rank = 1;
         p->challengesUsed = 5;
         p->challengesBought = 0;
         p->cooldownSecs = 300;
         p->refreshSecs = 16384;
         return p;
     },
     {0x02, 0x0a, 0x00, 0xb1, 0x04, 0x03, 0x00, 0x02}},
    {"AthleticsForward", kIn, 140,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_AthleticsForward>(140);
         p->count = 2;
         FillPlayerUnit(p->units[0]);
         // Fields left unset here must go out as zeros and an empty name, matching NpcUnitBytes.
         p->units[1].rank = 2;
         p->units[1].levelOrNpcId = 1001;
         return p;
     },
     Cat({{0x04}, PlayerUnitBytes(), NpcUnitBytes()})},
    {"AthleticsHistory", kIn, 144,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_AthleticsHistory>(144);
         p->count = 2;
         p->lines[0] = "w1";
         p->lines[1] = "l";
         return p;
     },
     Cat({{0x04}, Str("w1"), Str("l")}), nullptr, 1},
    {"AthleticsTopList", kIn, 146,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_AthleticsTopList>(146);
         for (unsigned int i = 0; i < 9; ++i) {
             p->units[i].fashionOrNpcId = i;
             p->units[i].combatPower = i == 0 ? 300 : 10 * i;
             p->units[i].profession = static_cast<unsigned char>(i % 4);
         }
         p->units[0].roleName = "Top";
         return p;
     },
     TopListBytes()},
    {"AthleticsAward", kIn, 145,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_AthleticsAward>(145);
         // The flag is a plain byte, so 0xff stands alone. As the start of a varint it would
         // announce eight more bytes.
         p->flag = 0xff;
         p->values[0] = 1;
         p->values[1] = 128;
         p->values[2] = 0;
         return p;
     },
     {0xff, 0x02, 0x01, 0x02, 0x00}},
};

TEST(ArenaPackets, RoundTripsThroughHandMadeBytes) {
    for (const CodecCase& c : kCases) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(ArenaPackets, IdsCarryTheClassesOfTheirDirection) {
    // The same id can carry different classes by direction: 139 is a full record when received but
    // an empty request when sent, and 147 is two integers in and one out.
    const IdClass ids[] = {
        {kIn, 264, "NetPacket_EnterJJC_NpcRival"},
        {kIn, 265, "NetPacket_EnterJJC_HeroRival"},
        {kIn, 266, "NetPacket_EnterPK_HeroRival"},
        {kIn, 139, "NetPacket_AthleticsRecord"},
        {kIn, 140, "NetPacket_AthleticsForward"},
        {kIn, 144, "NetPacket_AthleticsHistory"},
        {kIn, 146, "NetPacket_AthleticsTopList"},
        {kIn, 145, "NetPacket_AthleticsAward"},
        {kIn, 147, "NetPacket_IntInt"},
        {kIn, 148, "NetPacket_3String"},
        {kIn, 395, "NetPacket_IntInt"},
        {kIn, 396, "NetPacket_IntIntInt"},
        {kOut, 139, "NetPacket_Null"},
        {kOut, 140, "NetPacket_Null"},
        {kOut, 141, "NetPacket_Int"},
        {kOut, 142, "NetPacket_Null"},
        {kOut, 143, "NetPacket_Null"},
        {kOut, 144, "NetPacket_Null"},
        {kOut, 146, "NetPacket_Null"},
        {kOut, 147, "NetPacket_Int"},
        {kOut, 271, "NetPacket_Null"},
        {kOut, 394, "NetPacket_IntInt"},
    };
    CheckIdClasses(ids);
}

TEST(ArenaPackets, OpponentRankIsKeptIn16Bits) {
    // Rank 65537 (three-byte varint 0b 00 08) is held as 1.
    const Bytes frame = Frame(
        140, Cat({{0x02, 0x0e}, {0x0b, 0x00, 0x08}, {0x3c, 0xb1, 0x04}, Str("Al"), {0x01, 0x08}}));
    // The fields after the rank are checked too, since they come out right only if all three rank
    // bytes were consumed before the value was cut to 16 bits.
    NetPacket_AthleticsForward p(0);
    ASSERT_TRUE(ReadFrame(p, frame));
    ASSERT_EQ(p.count, 1u);
    EXPECT_EQ(p.units[0].rank, 1);
    EXPECT_EQ(p.units[0].levelOrNpcId, 30u);
    EXPECT_EQ(p.units[0].fashionId, 4u);
}

TEST(ArenaPackets, SixPlaceListsRefuseMoreOnReadAndCapOnWrite) {
    // Most of these rows are well formed up to the count, so the count itself has to cause the
    // refusal. 0x0e announces 7, 0x05 0x06 announces 385, and 0xef 0xff 0xff 0xff 0x1f is 2^32 - 1
    // in the five-byte form.
    const RefusedCase bad[] = {
        // Seven complete opponents: the bytes are there, the places are not.
        {"opponents, seven", kIn, 140, Cat({{0x0e}, Repeat(PlayerUnitBytes(), 7)})},
        {"opponents, huge count", kIn, 140, {0xef, 0xff, 0xff, 0xff, 0x1f}},
        {"history, seven lines", kIn, 144, Cat({{0x0e}, Repeat(Str("x"), 7)})},
        {"history, huge count", kIn, 144, {0xef, 0xff, 0xff, 0xff, 0x1f, 0x00}},
        // 385 rival skill values, all there: over the bound.
        {"hero rival, too many skill values", kIn, 265,
         Cat({{0x0a, 0x0c, 0x0e}, Str(""), {0x04, 0x00}, Repeat({0x00}, 14), {0x05, 0x06}, Repeat({0x00}, 385)})},
        {"duel rival, huge skill count", kIn, 266,
         Cat({{0x02, 0x00, 0x00, 0x10, 0x12}, Str(""), {0x04, 0x00, 0x00, 0x06, 0x00}, Repeat({0x00}, 14),
              {0xef, 0xff, 0xff, 0xff, 0x1f}})},
    };
    for (const RefusedCase& b : bad) CheckRefused(b);

    // Six opponents is the most that reads.
    const Bytes six = Frame(140, Cat({{0x0c}, Repeat(PlayerUnitBytes(), 6)}));
    NetPacket_AthleticsForward full(0);
    ASSERT_TRUE(ReadFrame(full, six));
    EXPECT_EQ(full.count, 6u);
    EXPECT_EQ(full.units[5].roleName, "Al");

    // A count beyond the places writes only the places there are.
    NetPacket_AthleticsForward over(140);
    for (NetPacket_AthleticsForward::AthleticsUnit& u : over.units) FillPlayerUnit(u);
    // The count field is separate from the fixed array, so it can be set past the end. The writer
    // must lower the announced count to 6 as well as stop after six rows, or the reader would
    // refuse the result.
    over.count = 9;
    EXPECT_EQ(Written(over), six);

    NetPacket_AthleticsHistory lines(144);
    for (kdx_singlebyte::XString& s : lines.lines) s = "x";
    lines.count = 50;
    EXPECT_EQ(Written(lines), Frame(144, Cat({{0x0c}, Repeat(Str("x"), 6)})));
}

TEST(ArenaPackets, TopListNeedsAllNineRows) {
    // Eight rows and the first two fields of the ninth.
    const Bytes rows = TopListBytes();
    // With an empty name the last row is five one-byte fields. Dropping three leaves its fashion
    // and power. No count precedes the rows, so running out of bytes is the sole sign that one is
    // missing.
    const Bytes eight(rows.begin(), rows.end() - 3);
    CheckRefused({"eight rows", kIn, 146, eight});
}

}  // namespace arenapackets_test

/*
 * Checks the wire format of the world boss packets against bytes worked out by hand, so a codec
 * that reads and writes with the same mistake still fails. One table pairs a filled packet with
 * its expected payload, and shared helpers run the round trip and the truncation check on each
 * row. Further tests cover the class bound to each id and direction, the refusal of list counts
 * that are too large, and the text descriptions of packets.
 */
#include <gtest/gtest.h>

#include <memory>

#include "net/packets/WorldBossPackets.h"
#include "PacketTestSupport.h"

namespace worldbosspackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetFieldLine;
using Tessarine::NetPacket;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_EnterWroldBoss;
using Tessarine::NetPacket_GlobalBoss_Award;
using Tessarine::NetPacket_GlobalBoss_Damages;
using Tessarine::NetPacket_GlobalBoss_Info;
using Tessarine::NetPacket_GlobalBoss_MyRankList;
using Tessarine::NetPacket_GlobalBoss_RankDamage;
using Tessarine::NetPacket_GlobalBoss_RankName;
using Tessarine::NetPacket_GlobalBoss_RankUnit;
using Tessarine::NetPacket_GlobalBoss_TopList;
using Tessarine::NetPacket_GlobalBoss_TopRankUp;
using Tessarine::NetPacket_LoadBattlePlayer;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::ReadFrame;
using packet_test_support::RefusedCase;
using packet_test_support::Repeat;
using packet_test_support::Str;

const NetDirection kIn = NetDirection_Received;
const NetDirection kOut = NetDirection_Sent;

// Most numbers are variable length: the trailing one bits of the first byte count the bytes that
// follow, then comes a zero bit, then the value from its low bits up. So 5 is 0x0a (5 << 1), and
// 300 is 0xb1 0x04: 300 & 63 = 44, (44 << 2) | 1 = 0xb1, 300 >> 6 = 4. Signed fields are zigzag
// coded first. Each factory ignores its argument and builds the packet with the id of its row.
const CodecCase kCases[] = {
    {"EnterWroldBoss", kIn, 263,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_EnterWroldBoss>(263);
         p->heroBattleId = 5;
         p->battleInstanceId = 300;
         p->serverValue = 0;
         p->battleSceneId = 12;
         p->bossRecordId = 16384;
         p->bossX = 40;
         // The largest 32-bit value takes five bytes: 0xef holds four marker ones, a zero and the
         // low three bits, and 29 bits remain for ff ff ff 1f.
         p->bossY = 0xFFFFFFFFu;
         return p;
     },
     {0x0a, 0xb1, 0x04, 0x00, 0x18, 0x03, 0x00, 0x02, 0x50, 0xef, 0xff, 0xff, 0xff, 0x1f}},
    {"LoadBattlePlayer", kIn, 51,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_LoadBattlePlayer>(51);
         p->battleId = 7;
         // Signed: -1 zigzags to 1 and is written 0x02, while the 64 below zigzags to 128 and
         // needs two bytes, 0x01 0x02.
         p->serverValue1 = -1;
         p->serverValue2 = 64;
         p->roleName = "Ann";
         p->profession = 3;
         p->fashionId = 9;
         p->stateBits = NetPacket_LoadBattlePlayer::c_StateDead | NetPacket_LoadBattlePlayer::c_StateShielded;
         const unsigned int skills[5] = {101, 102, 0, 300, 1};
         for (int i = 0; i < 5; ++i) p->keySkillIds[i] = skills[i];
         return p;
     },
     // ..., empty text, raw profession byte 03, fashion 9, state 3 (zigzag 6), five skills.
     Cat({{0x0e, 0x02, 0x01, 0x02}, Str("Ann"), Str(""), {0x03, 0x12, 0x0c, 0xca, 0xcc, 0x00, 0xb1, 0x04, 0x02}})},
    {"GlobalBoss_Info", kIn, 216,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_Info>(216);
         p->cycle = -2;
         p->announcedValue = 4;
         p->bossLife = 300;
         p->bossMaxLife = 16384;
         // 2^56 is the first value that needs the longest form: a marker of 0xff, then all eight
         // bytes little-endian.
         p->serverValue = 1ULL << 56;
         // This flag is a raw byte: 1 stays 0x01, where a variable-length 1 would be 0x02.
         p->freeReturn = 1;
         return p;
     },
     {0x06, 0x08, 0xb1, 0x04, 0x03, 0x00, 0x02, 0xff, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01}},
    {"GlobalBoss_MyRankList", kIn, 226,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_MyRankList>(226);
         p->ranks.resize(2);
         p->ranks[0].rank = 3;
         // The largest 56-bit value: the marker 0x7f carries no value bits and seven 0xff bytes
         // follow, one byte less than 2^56 takes.
         p->ranks[0].damage = (1ULL << 56) - 1;
         p->ranks[0].roleName = "Bo";
         p->ranks[1].rank = 4;
         return p;
     },
     Cat({{0x04, 0x06, 0x7f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, Str("Bo"), {0x08, 0x00}, Str("")})},
    {"GlobalBoss_TopList", kIn, 227,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         // The last number of this row equals the byte length of the name that ends the payload: 2
         // for "Cy" and "Di", 1 for "E". Rows that end in a number or an empty text leave it out.
         auto p = std::make_unique<NetPacket_GlobalBoss_TopList>(227);
         p->ranks.resize(1);
         p->ranks[0].rank = 1;
         p->ranks[0].damage = 300;
         p->ranks[0].roleName = "Cy";
         return p;
     },
     Cat({{0x02, 0x02, 0xb1, 0x04}, Str("Cy")}), nullptr, 2},
    {"GlobalBoss_RankUnit", kIn, 223,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_RankUnit>(223);
         p->rank = 2;
         p->damage = 128;
         p->roleName = "Di";
         return p;
     },
     Cat({{0x04, 0x01, 0x02}, Str("Di")}), nullptr, 2},
    {"GlobalBoss_RankDamage", kIn, 221,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_RankDamage>(221);
         p->rank = 9;
         p->damage = 0xFFFFFFFFull;
         return p;
     },
     {0x12, 0xef, 0xff, 0xff, 0xff, 0x1f}},
    {"GlobalBoss_RankName", kIn, 222,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_RankName>(222);
         p->rank = 127;
         p->roleName = "E";
         return p;
     },
     Cat({{0xfe}, Str("E")}), nullptr, 1},
    {"GlobalBoss_TopRankUp", kIn, 224,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_TopRankUp>(224);
         p->rank = 5;
         p->places = 0;
         return p;
     },
     {0x0a, 0x00}},
    {"GlobalBoss_Damages", kIn, 225,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_Damages>(225);
         p->damages = {1, 128, 0};
         return p;
     },
     {0x06, 0x02, 0x01, 0x02, 0x00}},
    {"GlobalBoss_Award", kIn, 219,
     [](unsigned short) -> std::unique_ptr<NetPacket> {
         auto p = std::make_unique<NetPacket_GlobalBoss_Award>(219);
         // Values on both sides of zero: they zigzag to 0, 1, 2, 3 and 126, and each still fits
         // one byte (126 << 1 = 0xfc).
         const int values[5] = {0, -1, 1, -2, 63};
         for (int i = 0; i < 5; ++i) p->values[i] = values[i];
         p->pairs.resize(2);
         p->pairs[0].first = 1;
         // Four different bytes make the byte order visible: 04 03 02 01 on the wire.
         p->pairs[0].second = 0x01020304u;
         p->pairs[1].first = 0xFFFFFFFFu;
         p->pairs[1].second = 0;
         return p;
     },
     // Five zigzag ints, then a raw little-endian count and raw pairs.
     {0x00, 0x02, 0x04, 0x06, 0xfc, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01, 0xff,
      0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00}},
};

TEST(WorldBossPackets, RoundTripsThroughHandMadeBytes) {
    for (const CodecCase& c : kCases) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(WorldBossPackets, IdsCarryTheClassesOfTheirDirection) {
    // Several ids share one plain class, for example 214 and 229 both carry NetPacket_Int, so the
    // class alone does not tell which message arrived; direction and id do.
    const IdClass ids[] = {
        {kIn, 214, "NetPacket_Int"},
        {kIn, 216, "NetPacket_GlobalBoss_Info"},
        {kIn, 226, "NetPacket_GlobalBoss_MyRankList"},
        {kIn, 227, "NetPacket_GlobalBoss_TopList"},
        {kIn, 223, "NetPacket_GlobalBoss_RankUnit"},
        {kIn, 221, "NetPacket_GlobalBoss_RankDamage"},
        {kIn, 222, "NetPacket_GlobalBoss_RankName"},
        {kIn, 224, "NetPacket_GlobalBoss_TopRankUp"},
        {kIn, 225, "NetPacket_GlobalBoss_Damages"},
        {kIn, 219, "NetPacket_GlobalBoss_Award"},
        {kIn, 228, "NetPacket_Null"},
        {kIn, 229, "NetPacket_Int"},
        {kIn, 230, "NetPacket_IntInt"},
        {kIn, 231, "NetPacket_Int"},
        {kIn, 232, "NetPacket_Int"},
        {kIn, 233, "NetPacket_IntInt"},
        {kIn, 234, "NetPacket_Int"},
        {kIn, 263, "NetPacket_EnterWroldBoss"},
        {kIn, 51, "NetPacket_LoadBattlePlayer"},
        {kOut, 215, "NetPacket_Null"},
        {kOut, 268, "NetPacket_Int"},
    };
    CheckIdClasses(ids);
}

TEST(WorldBossPackets, RefusesCountsBeyondTheBytesOrTheBound) {
    // The counts near the bounds decode as 0xa5 0x0f = 41 + 15 * 64 = 1001 and 0x05 0x40 = 1 + 64
    // * 64 = 4097. Their rows are complete, so running out of bytes can't be what refuses them. In
    // the other cases the few bytes present can't hold what the count announces.
    const RefusedCase bad[] = {
        // 2^32-1 rows announced, none there: refused before anything is allocated.
        {"my rank list, huge count", kIn, 226, {0xef, 0xff, 0xff, 0xff, 0x1f}},
        {"top list, huge count", kIn, 227, {0xef, 0xff, 0xff, 0xff, 0x1f, 0x02, 0x02, 0x00}},
        {"damages, huge count", kIn, 225, {0xef, 0xff, 0xff, 0xff, 0x1f, 0x02}},
        {"award, raw count 0xffffffff", kIn, 219, {0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 2, 0, 0, 0}},
        // One pair announced, only seven of its eight raw bytes there.
        {"award, short pair", kIn, 219, {0, 0, 0, 0, 0, 0x01, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0}},
        // 1001 complete empty rows: the bytes are there, the bound is not.
        {"my rank list, over the bound", kIn, 226, Cat({{0xa5, 0x0f}, Repeat({0x00, 0x00, 0x00}, 1001)})},
        {"damages, over the bound", kIn, 225, Cat({{0x05, 0x40}, Repeat({0x00}, 4097)})},
    };
    for (const RefusedCase& b : bad) CheckRefused(b);

    // The largest accepted lists read.
    NetPacket_GlobalBoss_Damages damages(0);
    // 0x01 0x40 is 0 + 64 * 64 = 4096, one less than the count refused above, and each 0x02 is a
    // damage of 1.
    const Bytes atBound = Frame(225, Cat({{0x01, 0x40}, Repeat({0x02}, 4096)}));
    ASSERT_TRUE(ReadFrame(damages, atBound));
    ASSERT_EQ(damages.damages.size(), NetPacket_GlobalBoss_Damages::c_MaxDamages);
    EXPECT_EQ(damages.damages.back(), 1u);
}

TEST(WorldBossPackets, DescribesNamesWithRedaction) {
    // The description is made by the registered class, found by name, and not by the packet
    // itself, so a packet of another class can be handed to it below.
    const NetPacketClass* cls = NetPacketRegistry::Instance().FindClass("NetPacket_GlobalBoss_RankUnit");
    ASSERT_NE(cls, nullptr);
    NetPacket_GlobalBoss_RankUnit p(223);
    p.rank = 2;
    p.damage = 128;
    p.roleName = "Di";
    EXPECT_EQ(Describe(*cls, p), "rank=2 damage=128 roleName=\"Di\"");
    // Redaction hides the text only: the numbers stay and the name gives way to its length in
    // bytes.
    EXPECT_EQ(Describe(*cls, p, true), "rank=2 damage=128 roleName=<2 bytes>");
    // Another class is not described as this one.
    NetPacket_GlobalBoss_RankDamage other(221);
    NetFieldLine line;
    EXPECT_FALSE(cls->describe(other, line));
}

}  // namespace worldbosspackets_test

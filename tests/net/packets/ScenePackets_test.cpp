/*
 * Pins the wire layout of the scene packets by comparing literal bytes with field values, both
 * when reading and when writing. Cases() holds hand-made payloads with the values they must give,
 * and two tests run that one table, first whole and then cut short. The other tests cover what the
 * table leaves out: packets filled field by field, item counts beyond the fixed record array, the
 * class found for an id and direction, and the describer's text. A change in field order or
 * encoding therefore needs the matching bytes changed here.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/packets/ScenePackets.h"
#include "PacketTestSupport.h"

namespace scenepackets_test {

using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_LoadBuddy;
using Tessarine::NetPacket_LoadPlayer;
using Tessarine::NetPacket_LoadPopulace;
using Tessarine::NetPacket_SynchBuddyOfPlayer;
using Tessarine::NetPacket_SynchEquipExterior;
using Tessarine::NetPacket_SynchPlayer;
using Tessarine::NetPacket_SynchPlayersItems;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::ReadFrame;
using packet_test_support::Str;
using packet_test_support::Text;
using packet_test_support::U32;
using packet_test_support::Written;

// The 14 battle-data values 1..14 as one-byte varints.
Bytes BattleData1To14() {
    Bytes b;
    // A 0 in the lowest bit of a varint marks a single byte with the value in the seven bits above
    // it, so v << 1 is the whole encoding: 14 becomes 0x1c. This holds only up to 127.
    for (unsigned char v = 1; v <= 14; ++v) b.push_back(static_cast<unsigned char>(v << 1));
    return b;
}

// Hand-made frames: each is read, checked and written back; every strict
// prefix of one is short of a field.
const std::vector<CodecCase>& Cases() {
    // Built on the first call and kept, so both table tests run over the same frames.
    static const std::vector<CodecCase> cases = {
        {"LoadPlayer", NetDirection_Received, 48, nullptr,
         Cat({{0xb1, 0x04, 0x0e, 0x06, 0x01, 0x02}, Str("ab"), Str("c"), Str(""),
              {0x03, 0x0a, 0x12, 0x04, 0x02}}),
         [](const NetPacket& np) {
             // A varint that ends in the bits 01 takes two bytes: 0xb1 0x04 is 0x04b1 = 1201, and
             // 1201 >> 2 = 300. Signed fields are zigzagged first, so x = -2 becomes 3 and travels
             // as 0x06, while y = 64 becomes 128, outgrows seven bits and travels as 0x01 0x02.
             // Profession is a raw byte, so 0x03 is 3, but the varint 0x0a behind it is 5.
             const NetPacket_LoadPlayer& p = As<NetPacket_LoadPlayer>(np);
             EXPECT_EQ(p.unitId, 300u);
             EXPECT_EQ(p.level, 7u);
             EXPECT_EQ(p.x, -2);
             EXPECT_EQ(p.y, 64);
             EXPECT_EQ(Text(p.roleName), "ab");
             EXPECT_EQ(Text(p.showName), "c");
             EXPECT_EQ(Text(p.guildName), "");
             EXPECT_EQ(p.profession, 3);
             EXPECT_EQ(p.carriedPetId, 5u);
             EXPECT_EQ(p.petLabelValue, 9u);
             EXPECT_EQ(p.fashionKind, 2u);
             EXPECT_EQ(p.vipLevel, 1u);
         }},
        // Scale 1.5 as a raw little-endian float, then the flag byte.
        {"LoadPopulace", NetDirection_Received, 49, nullptr,
         {0x02, 0xb1, 0x04, 0x02, 0x00, 0x00, 0x00, 0xc0, 0x3f, 0x20},
         [](const NetPacket& np) {
             const NetPacket_LoadPopulace& p = As<NetPacket_LoadPopulace>(np);
             EXPECT_EQ(p.unitId, 1u);
             EXPECT_EQ(p.npcId, 300u);
             // The same byte 0x02 is 1 in the unsigned unitId and -1 here, because x is signed and
             // zigzag turns -1 into 1.
             EXPECT_EQ(p.x, -1);
             EXPECT_EQ(p.y, 0);
             // 1.5 has an exact float form, 0x3fc00000, so no tolerance is needed.
             EXPECT_EQ(p.scale, 1.5f);
             EXPECT_EQ(p.flags, NetPacket_LoadPopulace::c_FlagReportInteraction);
         }},
        {"LoadBuddy", NetDirection_Received, 50, nullptr, Cat({U32(1), U32(0x01020304), U32(0xFFFFFFFF), U32(0)}),
         [](const NetPacket& np) {
             const NetPacket_LoadBuddy& p = As<NetPacket_LoadBuddy>(np);
             EXPECT_EQ(p.values[0], 1u);
             // Four different bytes, so a reader that mixes up the byte order can't pass.
             EXPECT_EQ(p.values[1], 0x01020304u);
             EXPECT_EQ(p.values[2], 0xFFFFFFFFu);
             EXPECT_EQ(p.values[3], 0u);
         }},
        // Profession sits raw between the show name and the guild name; the
        // last stat is 2^32-1.
        {"SynchPlayer", NetDirection_Received, 52, nullptr,
         Cat({Str("ab"), Str("c"), {0x02}, Str("g"), {0xb1, 0x04, 0x02, 0x04, 0x06, 0x08},
              {0x02, 0x04, 0x06, 0x08, 0x0a, 0x0c, 0x0e},
              {0x02, 0x04, 0x06, 0x08, 0x0a, 0x0c, 0x0e, 0x10, 0x12, 0x14, 0x16, 0x18, 0x1a},
              {0xef, 0xff, 0xff, 0xff, 0x1f}}),
         [](const NetPacket& np) {
             const NetPacket_SynchPlayer& p = As<NetPacket_SynchPlayer>(np);
             EXPECT_EQ(Text(p.roleName), "ab");
             EXPECT_EQ(Text(p.showName), "c");
             EXPECT_EQ(p.profession, 2);
             EXPECT_EQ(Text(p.guildName), "g");
             EXPECT_EQ(p.unitId, 300u);
             EXPECT_EQ(p.level, 1u);
             EXPECT_EQ(p.vipLevel, 2u);
             EXPECT_EQ(p.carriedPetId, 3u);
             EXPECT_EQ(p.fashionKind, 4u);
             for (unsigned int i = 0; i < 7; ++i) EXPECT_EQ(p.ratings[i], i + 1);
             for (unsigned int i = 0; i < 13; ++i) EXPECT_EQ(p.battleData[i], i + 1);
             // The first byte 0xef ends in four 1 bits and a 0, which announces four more bytes;
             // 0x1fffffffef >> 5 gives 0xFFFFFFFF. This is the longest form a 32-bit value takes.
             EXPECT_EQ(p.battleData[13], 0xFFFFFFFFu);
         }},
        {"SynchPlayersItems", NetDirection_Received, 53, nullptr,
         Cat({{0x08, 0x04}, {0x02, 0x04, 0x06}, Str("x"), {0xb1, 0x04, 0x00, 0x02}, Str("")}),
         [](const NetPacket& np) {
             const NetPacket_SynchPlayersItems& p = As<NetPacket_SynchPlayersItems>(np);
             // unit is signed, so 2 is zigzagged to 4 and sent as 0x08, while the unsigned count 2
             // next to it is 0x04.
             EXPECT_EQ(p.unit, 2);
             // A wrong count ends this check here, since the two records below mean nothing unless
             // both were read. The assertion leaves only the lambda, not the test that runs it.
             ASSERT_EQ(p.goodsCount, 2u);
             EXPECT_EQ(p.goods[0].itemId, 1u);
             EXPECT_EQ(p.goods[0].slot, 2u);
             EXPECT_EQ(p.goods[0].count, 3u);
             EXPECT_EQ(Text(p.goods[0].xml), "x");
             EXPECT_EQ(p.goods[1].itemId, 300u);
             EXPECT_EQ(p.goods[1].slot, 0u);
             EXPECT_EQ(p.goods[1].count, 1u);
             EXPECT_EQ(Text(p.goods[1].xml), "");
         }},
        // The last page: negative unit, no records.
        {"SynchPlayersItemsEnd", NetDirection_Received, 53, nullptr, {0x02, 0x00},
         [](const NetPacket& np) {
             const NetPacket_SynchPlayersItems& p = As<NetPacket_SynchPlayersItems>(np);
             EXPECT_EQ(p.unit, -1);
             EXPECT_EQ(p.goodsCount, 0u);
         }},
        // Slot and the unused byte are raw, the rest varints.
        {"SynchBuddyOfPlayer", NetDirection_Received, 54, nullptr,
         Cat({{0x0e, 0x02, 0x09, 0x3c, 0x00, 0x02}, BattleData1To14()}),
         [](const NetPacket& np) {
             const NetPacket_SynchBuddyOfPlayer& p = As<NetPacket_SynchBuddyOfPlayer>(np);
             EXPECT_EQ(p.buddyId, 7u);
             // Read as a varint, the raw 0x02 would give 1. The level two bytes on is a varint:
             // 0x3c >> 1 = 30.
             EXPECT_EQ(p.slot, 2);
             EXPECT_EQ(p.reserved1, 9);
             EXPECT_EQ(p.level, 30u);
             EXPECT_EQ(p.reserved2, 0u);
             EXPECT_EQ(p.reserved3, 1u);
             for (unsigned int i = 0; i < 14; ++i) EXPECT_EQ(p.battleData[i], i + 1);
         }},
        // The end marker: buddy id 0 and nothing after it.
        {"SynchBuddyOfPlayerEnd", NetDirection_Received, 54, nullptr, {0x00},
         [](const NetPacket& np) {
             const NetPacket_SynchBuddyOfPlayer& p = As<NetPacket_SynchBuddyOfPlayer>(np);
             EXPECT_EQ(p.buddyId, 0u);
             // The frame holds no level, so the reader has to stop at the zero id instead of
             // asking for more bytes, and level stays 0.
             EXPECT_EQ(p.level, 0u);
         }},
        {"SynchEquipExterior", NetDirection_Received, 117, nullptr, Cat({U32(5), U32(0x80000000)}),
         [](const NetPacket& np) {
             const NetPacket_SynchEquipExterior& p = As<NetPacket_SynchEquipExterior>(np);
             EXPECT_EQ(p.values[0], 5u);
             EXPECT_EQ(p.values[1], 0x80000000u);
         }},
    };
    return cases;
}


TEST(ScenePacketsCodec, HandMadeFramesReadAndWriteBack) {
    for (const CodecCase& c : Cases()) CheckRoundTrip(c);
}

TEST(ScenePacketsCodec, EveryCutFrameFailsToRead) {
    // Cuts also fall inside varints, floats and strings, so the remaining length matters within a
    // field and not just between fields.
    for (const CodecCase& c : Cases()) CheckEveryCut(c);
}

TEST(ScenePacketsCodec, ValuesToBytes) {
    // The end marker is written alone, whatever else the packet holds.
    NetPacket_SynchBuddyOfPlayer end(54);
    // buddyId keeps its default 0, and that alone makes this an end marker. The fields set here
    // would show up in the bytes if the writer went on past the id.
    end.slot = 3;
    end.level = 40;
    end.battleData[0] = 9;
    EXPECT_EQ(Written(end), Frame(54, {0x00}));

    NetPacket_LoadPlayer player(48);
    player.unitId = 300;
    player.x = -2;
    player.roleName = "ab";
    // 255 would need two bytes as a varint, so the single 0xFF expected below proves that
    // profession is written raw.
    player.profession = 0xFF;
    EXPECT_EQ(Written(player),
              Frame(48, Cat({{0xb1, 0x04, 0x00, 0x06, 0x00}, Str("ab"), Str(""), Str(""), {0xFF, 0, 0, 0, 0}})));

    NetPacket_LoadPopulace npc(49);
    // -2.0f is 0xc0000000, so the one non-zero byte comes last. The flags 0x21 carry bit 0 besides
    // 0x20, which shows that the writer passes on the byte unmasked.
    npc.scale = -2.0f;
    npc.flags = 0x21;
    EXPECT_EQ(Written(npc), Frame(49, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x21}));
}

TEST(ScenePacketsItems, FixedCapacityOfTwelve) {
    // Twelve records fit.
    Bytes twelve = {0x00, 0x18};
    // A record here is item id 1, slot i, count 1 and an empty string, one byte each. Slots stay
    // below 128, so i << 1 is a complete varint.
    for (int i = 0; i < 12; ++i) twelve.insert(twelve.end(), {0x02, static_cast<unsigned char>(i << 1), 0x02, 0x00});
    // The packet is made with id 0 although the frame says 53; the read has to succeed all the
    // same.
    NetPacket_SynchPlayersItems full(0);
    ASSERT_TRUE(ReadFrame(full, Frame(53, twelve)));
    ASSERT_EQ(full.goodsCount, 12u);
    EXPECT_EQ(full.goods[11].slot, 11u);

    // A thirteenth record is refused before anything is stored past the end.
    Bytes thirteen = twelve;
    // Index 1 is the count only because unit 0 takes a single byte; 13 << 1 = 0x1a. The record
    // added next is complete, so the refusal must come from the capacity and not from missing
    // bytes.
    thirteen[1] = 0x1a;
    thirteen.insert(thirteen.end(), {0x02, 0x18, 0x02, 0x00});
    NetPacket_SynchPlayersItems over(0);
    EXPECT_FALSE(ReadFrame(over, Frame(53, thirteen)));
    // After a refusal the count may be partial, but it must not lead a later loop past goods[11].
    EXPECT_LE(over.goodsCount, 12u);

    // A huge count is refused too.
    NetPacket_SynchPlayersItems huge(0);
    // The count is 0xFFFFFFFF. A limit check that first added 1 in 32 bits would wrap to 0 and let
    // it through.
    EXPECT_FALSE(ReadFrame(huge, Frame(53, {0x00, 0xef, 0xff, 0xff, 0xff, 0x1f, 0x02, 0x02, 0x02, 0x00})));

    // Writing never emits more than the packet holds, and the count matches.
    NetPacket_SynchPlayersItems write(53);
    write.unit = 1;
    // The writer has to clamp 40 to the capacity, hence the count byte 12 << 1 = 0x18 below. Unit
    // 1 is zigzagged to 2 and sent as 0x04.
    write.goodsCount = 40;
    for (unsigned int i = 0; i < 12; ++i) write.goods[i].slot = i;
    const Bytes bytes = Written(write);
    Bytes expected = {0x04, 0x18};
    for (int i = 0; i < 12; ++i) expected.insert(expected.end(), {0x00, static_cast<unsigned char>(i << 1), 0x00, 0x00});
    EXPECT_EQ(bytes, Frame(53, expected));
    NetPacket_SynchPlayersItems back(0);
    ASSERT_TRUE(ReadFrame(back, bytes));
    EXPECT_EQ(back.goodsCount, 12u);
}

TEST(ScenePacketsIds, ClassesOfBothDirections) {
    // An id picks a class only together with its direction: 53 is the item page when received but
    // NetPacket_IntString when sent.
    const IdClass ids[] = {
        {NetDirection_Received, 46, "NetPacket_Int"},
        {NetDirection_Received, 47, "NetPacket_Int"},
        {NetDirection_Received, 48, "NetPacket_LoadPlayer"},
        {NetDirection_Received, 49, "NetPacket_LoadPopulace"},
        {NetDirection_Received, 50, "NetPacket_LoadBuddy"},
        {NetDirection_Received, 52, "NetPacket_SynchPlayer"},
        {NetDirection_Received, 53, "NetPacket_SynchPlayersItems"},
        {NetDirection_Received, 54, "NetPacket_SynchBuddyOfPlayer"},
        {NetDirection_Received, 117, "NetPacket_SynchEquipExterior"},
        {NetDirection_Received, 236, "NetPacket_IntString"},
        {NetDirection_Sent, 45, "NetPacket_Int"},
        {NetDirection_Sent, 46, "NetPacket_Int"},
        {NetDirection_Sent, 52, "NetPacket_String"},
        {NetDirection_Sent, 53, "NetPacket_IntString"},
        {NetDirection_Sent, 54, "NetPacket_IntString"},
        {NetDirection_Sent, 56, "NetPacket_StringString"},
        {NetDirection_Sent, 307, "NetPacket_String"},
    };
    CheckIdClasses(ids);
}

TEST(ScenePacketsIds, DescriberLines) {
    const NetPacketClass* cls = NetPacketRegistry::Instance().FindClass("NetPacket_SynchBuddyOfPlayer");
    ASSERT_NE(cls, nullptr);
    NetPacket_SynchBuddyOfPlayer end(54);
    // The describer follows the wire rule: after buddy id 0 it lists no further field.
    EXPECT_EQ(Describe(*cls, end), "buddyId=0");

    const NetPacketClass* items = NetPacketRegistry::Instance().FindClass("NetPacket_SynchPlayersItems");
    ASSERT_NE(items, nullptr);
    NetPacket_SynchPlayersItems page(53);
    page.unit = -1;
    page.goodsCount = 1;
    page.goods[0].itemId = 5;
    page.goods[0].xml = "<g/>";
    // goodsCount is not printed itself but decides how many of the twelve records appear, here
    // one. The xml shows only its length, 4 for the text set above.
    EXPECT_EQ(Describe(*items, page, true), "unit=-1 goods=[{itemId=5 slot=0 count=0 xml=<4 bytes>}]");
}

}  // namespace scenepackets_test

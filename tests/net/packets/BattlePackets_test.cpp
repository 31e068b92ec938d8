/*
 * Checks the battle packets: entering and leaving scenes, monster waves, results, awards and the
 * activity request. The shared cases start from hand-made bytes, so each frame is read, its fields
 * are compared, and it is written back. Separate tests go the other way, from set fields to bytes,
 * and push list counts to and past their bounds. The last two tests look at the registry, first
 * for the class behind an id in a given direction and then for the text its describers produce.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/packets/BattlePackets.h"
#include "PacketTestSupport.h"

namespace battlepackets_test {

using Tessarine::MonsterFlash;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetFieldLine;
using Tessarine::NetPacket;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_BattleActivityServer;
using Tessarine::NetPacket_BattleAward;
using Tessarine::NetPacket_BattleCompleteResult;
using Tessarine::NetPacket_EnterBattleScene;
using Tessarine::NetPacket_EnterNextBattleScene;
using Tessarine::NetPacket_EnterTimePrision;
using Tessarine::NetPacket_FlashMonster;
using Tessarine::NetPacket_JJCBattleCompleteResult;
using Tessarine::NetPacket_LeaveBattleScene;
using Tessarine::NetPacket_ResultAward;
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
using packet_test_support::NewPacket;
using packet_test_support::ReadFrame;
using packet_test_support::Str;
using packet_test_support::Text;
using packet_test_support::U32;
using packet_test_support::Written;

// Compares one monster in wire order. It uses EXPECT checks, so one wrong field does not keep the
// others from being reported.
void ExpectMonster(const MonsterFlash& m, unsigned int battleId, unsigned int monsterId, unsigned int x,
                   unsigned int y) {
    EXPECT_EQ(m.battleId, battleId);
    EXPECT_EQ(m.monsterId, monsterId);
    EXPECT_EQ(m.x, x);
    EXPECT_EQ(m.y, y);
}

// Hand-made frames: each is read, checked and written back; every strict
// prefix of one is short of a field.
const std::vector<CodecCase>& Cases() {
    // Built once on the first call and then shared by the round-trip and cut-frame tests. The null
    // entry takes the place of a function that builds a packet, because these cases start from
    // bytes and hand the packet they read to the lambda.
    static const std::vector<CodecCase> cases = {
        // Tutorial flag raw between the scene id and the monster count.
        {"EnterBattleScene", NetDirection_Received, 260, nullptr,
         {0x02, 0xb1, 0x04, 0xa5, 0x0f, 0x0a, 0x01, 0x04, 0x06, 0x28, 0xc8, 0x21, 0x03, 0x08, 0x2a, 0x00, 0x00},
         [](const NetPacket& np) {
             const NetPacket_EnterBattleScene& p = As<NetPacket_EnterBattleScene>(np);
             // One-byte varints are halved and two-byte ones shifted right by two. So 0x02 is 1,
             // 0xb1 0x04 is 0x04b1 >> 2 = 300, and 0xa5 0x0f is 1001. The tutorial byte is raw, so
             // 0x01 means 1 and does not start a two-byte varint.
             EXPECT_EQ(p.heroBattleId, 1u);
             EXPECT_EQ(p.battleInstanceId, 300u);
             EXPECT_EQ(p.levelId, 1001u);
             EXPECT_EQ(p.sceneId, 5u);
             EXPECT_EQ(p.tutorial, 1);
             // The size is asserted before indexing, because ASSERT leaves the lambda at once and
             // a short list is then never read past its end.
             ASSERT_EQ(p.monsters.size(), 2u);
             ExpectMonster(p.monsters[0], 3, 20, 100, 200);
             ExpectMonster(p.monsters[1], 4, 21, 0, 0);
         }},
        {"EnterNextBattleScene", NetDirection_Received, 261, nullptr, {0x0c, 0x02, 0x04, 0x02, 0x02, 0x04, 0x06, 0x08},
         [](const NetPacket& np) {
             const NetPacket_EnterNextBattleScene& p = As<NetPacket_EnterNextBattleScene>(np);
             // The wave count is the fourth byte, after the scene and two reserved values: 0x02
             // announces one monster, and the last four bytes are its fields, 1 to 4.
             EXPECT_EQ(p.sceneId, 6u);
             EXPECT_EQ(p.reserved1, 1u);
             EXPECT_EQ(p.reserved2, 2u);
             ASSERT_EQ(p.monsters.size(), 1u);
             ExpectMonster(p.monsters[0], 1, 2, 3, 4);
         }},
        // Three values follow the wave.
        {"EnterTimePrision", NetDirection_Received, 267, nullptr,
         {0x02, 0x04, 0x06, 0x14, 0x02, 0x0a, 0x0c, 0x0e, 0x10, 0x02, 0x04, 0x06},
         [](const NetPacket& np) {
             const NetPacket_EnterTimePrision& p = As<NetPacket_EnterTimePrision>(np);
             EXPECT_EQ(p.heroBattleId, 1u);
             EXPECT_EQ(p.battleInstanceId, 2u);
             EXPECT_EQ(p.sceneId, 3u);
             // The floor is 0x14, which is 10. Because three values follow the wave, a monster
             // read with too many or too few fields would also shift the reserved values checked
             // below.
             EXPECT_EQ(p.floor, 10u);
             ASSERT_EQ(p.monsters.size(), 1u);
             ExpectMonster(p.monsters[0], 5, 6, 7, 8);
             EXPECT_EQ(p.reserved[0], 1u);
             EXPECT_EQ(p.reserved[1], 2u);
             EXPECT_EQ(p.reserved[2], 3u);
         }},
        // Raw little-endian signed position, then two varints.
        {"LeaveBattleScene", NetDirection_Received, 262, nullptr, Cat({U32(0xFFFFFFFE), U32(100), {0x02, 0x02}}),
         [](const NetPacket& np) {
             const NetPacket_LeaveBattleScene& p = As<NetPacket_LeaveBattleScene>(np);
             // The position is four fixed bytes per axis, taken as two's complement, so 0xFFFFFFFE
             // is -2. The advice values after it are varints again, and 0x02 means 1.
             EXPECT_EQ(p.x, -2);
             EXPECT_EQ(p.y, 100);
             EXPECT_EQ(p.adviceA, 1u);
             EXPECT_EQ(p.adviceB, 1u);
         }},
        {"FlashMonster", NetDirection_Received, 293, nullptr, {0x02, 0x12, 0xb1, 0x04, 0x02, 0x04},
         [](const NetPacket& np) {
             const NetPacket_FlashMonster& p = As<NetPacket_FlashMonster>(np);
             ASSERT_EQ(p.monsters.size(), 1u);
             // Monster id 300 takes two bytes, so the monster occupies five bytes here and its
             // size cannot be assumed to be four.
             ExpectMonster(p.monsters[0], 9, 300, 1, 2);
         }},
        {"FlashMonsterEmpty", NetDirection_Received, 293, nullptr, {0x00},
         [](const NetPacket& np) { EXPECT_TRUE(As<NetPacket_FlashMonster>(np).monsters.empty()); }},
        // Field 2 is a 64-bit varint (2^56 takes nine bytes).
        {"BattleCompleteResult", NetDirection_Received, 284, nullptr,
         {0x02, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0x04, 0x06, 0x35, 0x39, 0x00, 0x00,
          0xb1, 0x04, 0x0a, 0x0e},
         [](const NetPacket& np) {
             const NetPacket_BattleCompleteResult& p = As<NetPacket_BattleCompleteResult>(np);
             EXPECT_EQ(p.result, 1u);
             // The lead byte 0xff has no length bits left for a value, so the eight bytes after it
             // hold the number, low byte first. With seven zeros and then 0x01 that is 1 << 56,
             // which would be lost if the field were held in 32 bits.
             EXPECT_EQ(p.reserved64, 1ull << 56);
             EXPECT_EQ(p.reservedA[0], 1u);
             EXPECT_EQ(p.reservedA[1], 2u);
             EXPECT_EQ(p.reservedA[2], 3u);
             // 0x35 0x39 is 0x3935 = 14645, and shifted right by two that gives 3661.
             EXPECT_EQ(p.duration, 3661u);
             EXPECT_EQ(p.reservedB[0], 0u);
             EXPECT_EQ(p.reservedB[1], 0u);
             EXPECT_EQ(p.customCoin1, 300u);
             EXPECT_EQ(p.customCoin2, 5u);
             EXPECT_EQ(p.resultExtra, 7u);
         }},
        {"JJCBattleCompleteResult", NetDirection_Received, 288, nullptr, {0x01, 0x76, 0x04},
         [](const NetPacket& np) {
             const NetPacket_JJCBattleCompleteResult& p = As<NetPacket_JJCBattleCompleteResult>(np);
             // The win flag is a raw byte while its neighbours are varints: 0x76 is 59 and 0x04 is
             // 2.
             EXPECT_EQ(p.win, 1);
             EXPECT_EQ(p.duration, 59u);
             EXPECT_EQ(p.customCoin, 2u);
         }},
        {"ResultAward", NetDirection_Received, 287, nullptr, Cat({U32(1001), U32(2), U32(1), U32(3), U32(0x01020304)}),
         [](const NetPacket& np) {
             const NetPacket_ResultAward& p = As<NetPacket_ResultAward>(np);
             EXPECT_EQ(p.itemId, 1001u);
             EXPECT_EQ(p.itemCount, 2u);
             EXPECT_EQ(p.chestKind, 1u);
             EXPECT_EQ(p.chestIndex, 3u);
             // Four different bytes make the byte order visible; a swapped read would give
             // 0x04030201.
             EXPECT_EQ(p.openedCount, 0x01020304u);
         }},
        // Raw numbers, a raw kind byte, raw-counted strings and item pairs.
        {"BattleAward", NetDirection_Received, 118, nullptr,
         Cat({U32(0xFFFFFFFF), U32(0), U32(7), U32(100), {0x81}, U32(2), Str("ab"), Str(""), U32(2), U32(1001),
              U32(2), U32(5), U32(1)}),
         [](const NetPacket& np) {
             const NetPacket_BattleAward& p = As<NetPacket_BattleAward>(np);
             // The amounts are signed 32-bit values, so 0xFFFFFFFF has to come back as -1 and not
             // as 4294967295.
             EXPECT_EQ(p.copper, -1);
             EXPECT_EQ(p.reserved, 0);
             EXPECT_EQ(p.secondAmount, 7);
             EXPECT_EQ(p.experience, 100);
             EXPECT_EQ(p.kind, NetPacket_BattleAward::c_KindChestAward);
             ASSERT_EQ(p.strings.size(), 2u);
             EXPECT_EQ(Text(p.strings[0]), "ab");
             // An empty string is still an element of the list, so it has to be counted and kept
             // in its place.
             EXPECT_EQ(Text(p.strings[1]), "");
             ASSERT_EQ(p.items.size(), 2u);
             EXPECT_EQ(p.items[0].itemId, 1001u);
             EXPECT_EQ(p.items[0].count, 2u);
             EXPECT_EQ(p.items[1].itemId, 5u);
             EXPECT_EQ(p.items[1].count, 1u);
         }},
        {"BattleActivityServer", NetDirection_Sent, 364, nullptr, {0xb1, 0x04, 0x06, 0x01},
         [](const NetPacket& np) {
             const NetPacket_BattleActivityServer& p = As<NetPacket_BattleActivityServer>(np);
             // The unit and activity ids are varints, 300 and 3, and the mode after them is a raw
             // byte.
             EXPECT_EQ(p.unitId, 300u);
             EXPECT_EQ(p.activityId, 3u);
             EXPECT_EQ(p.doubleMode, 1);
         }},
    };
    return cases;
}

// A wave of n monsters whose fields are all 0.
Bytes ZeroWave(unsigned int n) {
    Bytes b;
    if (n < 128) {
        b.push_back(static_cast<unsigned char>(n << 1));
    } else {
        // For n = 200 this is 801, or 0x0321, stored as 0x21 0x03. The set low bit tells the
        // reader that a second byte follows. Two bytes leave 14 bits for the value, so n must stay
        // below 16384.
        const unsigned int v = (n << 2) | 1;  // two-byte varint
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    }
    // A zero varint is one byte, which makes a monster four bytes long.
    b.insert(b.end(), n * 4, 0x00);
    return b;
}


TEST(BattlePacketsCodec, HandMadeFramesReadAndWriteBack) {
    for (const CodecCase& c : Cases()) CheckRoundTrip(c);
}

TEST(BattlePacketsCodec, EveryCutFrameFailsToRead) {
    for (const CodecCase& c : Cases()) CheckEveryCut(c);
}

// Starts from fields instead of bytes, so it also shows what the writer sends for fields nobody
// set.
TEST(BattlePacketsCodec, ValuesToBytes) {
    // Unset request fields go out as 0.
    NetPacket_BattleActivityServer fresh(364);
    EXPECT_EQ(Written(fresh), Frame(364, {0x00, 0x00, 0x00}));

    NetPacket_LeaveBattleScene leave(262);
    leave.x = 0x01020304;
    leave.y = -1;
    leave.adviceB = 300;
    // The position goes out as fixed little-endian words, with -1 as four 0xff bytes. adviceA was
    // left unset and is the single 0x00 before 300.
    EXPECT_EQ(Written(leave), Frame(262, Cat({{0x04, 0x03, 0x02, 0x01}, U32(0xFFFFFFFF), {0x00, 0xb1, 0x04}})));

    NetPacket_BattleAward award(118);
    award.kind = NetPacket_BattleAward::c_KindSweep;
    award.copper = 5;
    award.items.resize(1);
    award.items[0].itemId = 0x0A0B0C0D;
    award.items[0].count = 1;
    // The four amounts come first, then the kind byte 0x80, a string count of 0, an item count of
    // 1 and the item. Both list counts are fixed four-byte numbers, unlike the varint count of a
    // monster wave.
    EXPECT_EQ(Written(award), Frame(118, Cat({U32(5), U32(0), U32(0), U32(0), {0x80}, U32(0), U32(1),
                                              {0x0D, 0x0C, 0x0B, 0x0A}, U32(1)})));
}

TEST(BattlePacketsCounts, OversizedCountsFail) {
    // One payload with the read result it should give; the valid wave at its bound shows that the
    // limit itself is still accepted.
    struct CountCase {
        const char* name;
        unsigned short id;
        Bytes payload;
        bool ok;
    };
    // The rows fail for different reasons. The waves above the bound and the strings above theirs
    // have all their bytes, so the limit alone must stop them. The five-monster wave (0x0a) brings
    // bytes for just one, and the second award item stops after its id. An item takes eight bytes,
    // so for 2^31 items a size worked out in 32 bits would wrap to 0 and look as if it fitted.
    const CountCase cases[] = {
        {"wave at its bound", 293, ZeroWave(MonsterFlash::c_MaxPerWave), true},
        {"wave above its bound", 293, ZeroWave(MonsterFlash::c_MaxPerWave + 1), false},
        {"wave longer than the frame", 293, {0x0a, 0x02, 0x02, 0x02, 0x02}, false},
        {"wave count 2^32-1", 293, {0xef, 0xff, 0xff, 0xff, 0x1f, 0x00, 0x00, 0x00, 0x00}, false},
        {"enter with a huge wave", 260, {0x02, 0x02, 0x02, 0x02, 0x00, 0xef, 0xff, 0xff, 0xff, 0x1f}, false},
        {"next scene with a huge wave", 261, {0x02, 0x02, 0x02, 0xef, 0xff, 0xff, 0xff, 0x1f}, false},
        {"floor with a huge wave", 267, {0x02, 0x02, 0x02, 0x02, 0xef, 0xff, 0xff, 0xff, 0x1f, 0, 0, 0}, false},
        {"award strings 2^32-1", 118,
         Cat({U32(0), U32(0), U32(0), U32(0), {0xff}, U32(0xFFFFFFFF), U32(0)}), false},
        {"award strings above the bound", 118,
         Cat({U32(0), U32(0), U32(0), U32(0), {0xff}, U32(NetPacket_BattleAward::c_MaxStrings + 1),
              Bytes(NetPacket_BattleAward::c_MaxStrings + 1, 0x00), U32(0)}),
         false},
        {"award items beyond the frame", 118,
         Cat({U32(0), U32(0), U32(0), U32(0), {0xff}, U32(0), U32(2), U32(1), U32(1), U32(7)}), false},
        {"award items 2^31", 118, Cat({U32(0), U32(0), U32(0), U32(0), {0xff}, U32(0), U32(0x80000000)}), false},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The packet comes from the registry by id, so one loop can cover several classes.
        std::unique_ptr<NetPacket> p = NewPacket(NetDirection_Received, c.id);
        // Has to come before the read, which dereferences the pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ReadFrame(*p, Frame(c.id, c.payload)), c.ok);
    }

    // Writing stops at the bound a reader accepts.
    NetPacket_FlashMonster big(293);
    // The three extra monsters must disappear from the count as well as from the rows, otherwise
    // the frame would announce more than it holds. The new monsters are never filled in, so the
    // match with ZeroWave also relies on their fields starting at 0.
    big.monsters.resize(MonsterFlash::c_MaxPerWave + 3);
    const Bytes bytes = Written(big);
    EXPECT_EQ(bytes, Frame(293, ZeroWave(MonsterFlash::c_MaxPerWave)));
}

TEST(BattlePacketsIds, ClassesOfBothDirections) {
    // Direction is part of the key: 262 carries a position when received and nothing when sent,
    // and 287 is an award in and two integers out.
    const IdClass ids[] = {
        {NetDirection_Received, 112, "NetPacket_IntInt"},
        {NetDirection_Received, 118, "NetPacket_BattleAward"},
        {NetDirection_Received, 260, "NetPacket_EnterBattleScene"},
        {NetDirection_Received, 261, "NetPacket_EnterNextBattleScene"},
        {NetDirection_Received, 262, "NetPacket_LeaveBattleScene"},
        {NetDirection_Received, 267, "NetPacket_EnterTimePrision"},
        {NetDirection_Received, 283, "NetPacket_Null"},
        {NetDirection_Received, 284, "NetPacket_BattleCompleteResult"},
        {NetDirection_Received, 285, "NetPacket_Int"},
        {NetDirection_Received, 286, "NetPacket_Null"},
        {NetDirection_Received, 287, "NetPacket_ResultAward"},
        {NetDirection_Received, 288, "NetPacket_JJCBattleCompleteResult"},
        {NetDirection_Received, 292, "NetPacket_Int"},
        {NetDirection_Received, 293, "NetPacket_FlashMonster"},
        {NetDirection_Received, 297, "NetPacket_Int"},
        {NetDirection_Sent, 260, "NetPacket_IntInt"},
        {NetDirection_Sent, 262, "NetPacket_Null"},
        {NetDirection_Sent, 270, "NetPacket_Int"},
        {NetDirection_Sent, 287, "NetPacket_IntInt"},
        {NetDirection_Sent, 295, "NetPacket_Null"},
        {NetDirection_Sent, 296, "NetPacket_Int"},
        {NetDirection_Sent, 364, "NetPacket_BattleActivityServer"},
        {NetDirection_Sent, 365, "NetPacket_Int"},
    };
    CheckIdClasses(ids);
}

TEST(BattlePacketsIds, DescriberLines) {
    const NetPacketRegistry& reg = NetPacketRegistry::Instance();
    const NetPacketClass* activity = reg.Find(NetDirection_Sent, 364);
    ASSERT_NE(activity, nullptr);
    NetPacket_BattleActivityServer enter(364);
    enter.unitId = 12;
    enter.activityId = 3;
    enter.doubleMode = 1;
    // Fields appear as name=value in wire order, separated by single spaces.
    EXPECT_EQ(Describe(*activity, enter), "unitId=12 activityId=3 doubleMode=1");

    const NetPacketClass* wave = reg.Find(NetDirection_Received, 293);
    ASSERT_NE(wave, nullptr);
    NetPacket_FlashMonster flash(293);
    // Ten entries are more than a line shows. Eight are printed and the rest are summed up as "(2
    // more)".
    flash.monsters.resize(10);
    flash.monsters[0].battleId = 7;
    const std::string waveLine = Describe(*wave, flash);
    const std::string first = "monsters=[{battleId=7 monsterId=0 x=0 y=0} {";
    // Compares just the opening, up to the brace of the second monster, so the repeated zero
    // entries need not be spelled out.
    EXPECT_EQ(waveLine.substr(0, first.size()), first);
    EXPECT_NE(waveLine.find("...(2 more)]"), std::string::npos);
    // A describer handed another class writes nothing.
    NetFieldLine wrong;
    // The wave packet is passed to the activity describer, which must notice the wrong type and
    // return false instead of reading fields that are not there.
    EXPECT_FALSE(activity->describe(flash, wrong));
}

}  // namespace battlepackets_test

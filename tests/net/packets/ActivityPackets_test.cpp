/*
 * Checks the wire format of the activity draw and ranking packets against byte strings written out
 * by hand, and which packet class each message id maps to in each direction. Fill functions set a
 * packet's fields, a payload constant or builder gives the matching bytes, and check functions
 * read the fields back through a cast to the concrete class; table rows tie these together for the
 * shared helpers. Two further tables hold payloads that must be refused and the id-to-class
 * mapping. Field order in a payload has to follow the packet's own order, so changing a packet's
 * layout means changing its fill function, bytes and check together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packets/ActivityPackets.h"
#include "PacketTestSupport.h"

namespace activitypackets_test {

using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_LotteryDrawInfo;
using Tessarine::NetPacket_ShootSunInfo;
using Tessarine::NetPacket_ShootSunRecords;
using Tessarine::NetPacket_SoltTopList;
using Tessarine::NetPacket_TimePrisionTopList;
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

// Only the first record is filled. The second keeps its defaults, so the payload also covers a
// nameless record with item id 0.
void FillRecords(NetPacket_ShootSunRecords& p) {
    p.records.resize(2);
    p.records[0].playerName = "A";
    p.records[0].itemId = 9001;
}

// Numbers are little-endian varints whose low bits give the size: a value below 128 is stored as
// value * 2 in one byte, two bytes hold value * 4 + 1, three bytes hold value * 8 + 3. The count 2
// is therefore 0x04, and item id 9001 becomes 36005 = 0x8ca5, written a5 8c.
const Bytes c_RecordsPayload = Cat({{0x04}, Str("A"), {0xa5, 0x8c}, Str(""), {0x00}});

// Shared by the three ids that carry this record list. The size check is fatal and leaves the
// function, so a short list is never indexed below; fatal assertions also require the void return
// type.
void CheckRecords(const NetPacket& b) {
    const NetPacket_ShootSunRecords& p = As<NetPacket_ShootSunRecords>(b);
    ASSERT_EQ(p.records.size(), 2u);
    EXPECT_EQ(std::string(p.records[0].playerName.c_str()), "A");
    EXPECT_EQ(p.records[0].itemId, 9001u);
}

// Entry i: "n0".."n2" for the first three, then nameless; value i.
std::string TopName(unsigned int i) { return i < 3 ? "n" + std::to_string(i) : std::string(); }

// Values equal their index, so an entry that is skipped, repeated or out of order shows up as a
// wrong value even among the nameless ones.
void FillTimePrision(NetPacket_TimePrisionTopList& p) {
    p.secondsToSettle = 86400;
    p.ownValue = 17;
    for (unsigned int i = 0; i < NetPacket_TimePrisionTopList::c_EntryCount; ++i) {
        // The string from TopName lives only until the end of this statement, so playerName must
        // hold its own characters afterwards.
        p.entries[i].playerName = TopName(i).c_str();
        p.entries[i].value = i;
    }
}

// Has to mirror FillTimePrision entry by entry, since both take names from TopName and use the
// index as value.
Bytes TimePrisionPayload() {
    // 86400 * 8 + 3 = 691203 = 0x0a8c03 gives the bytes 03 8c 0a, and 17 * 2 = 0x22.
    Bytes out = {0x03, 0x8c, 0x0a, 0x22};  // varint 86400, varint 17; no count follows
    for (unsigned int i = 0; i < NetPacket_TimePrisionTopList::c_EntryCount; ++i) {
        // Shifting left by one is the one-byte varint form, which holds values up to 127. The last
        // index, 69, becomes 138 and still fits; a list of more than 128 entries would need the
        // longer form here.
        out = Cat({out, Str(TopName(i)), {static_cast<unsigned char>(i << 1)}});
    }
    return out;
}

TEST(ActivityPacketsRoundTrip, EveryClassBothWays) {
    const CodecCase cases[] = {
        {"luxury draw state (346)", NetDirection_Received, 346,
         Sample<NetPacket_ShootSunInfo>([](NetPacket_ShootSunInfo& p) {
             p.freeDraws = 1;
             p.activityTime = 3600;
             p.drawsMade = 0;
             // A negative state still takes a single byte: -1 is expected as 0x02, the same byte
             // an unsigned 1 would give, as in zigzag coding.
             p.awardState = -1;
         }),
         {0x02, 0x41, 0x38, 0x00, 0x02},
         [](const NetPacket& b) {
             const NetPacket_ShootSunInfo& p = As<NetPacket_ShootSunInfo>(b);
             EXPECT_EQ(p.activityTime, 3600u);
             EXPECT_EQ(p.awardState, -1);
         },
         0},
        {"luxury draw closed", NetDirection_Received, 346, Sample<NetPacket_ShootSunInfo>(nullptr),
         {0x00, 0x00, 0x00, 0x00}},
        {"luxury draw records (347)", NetDirection_Received, 347, Sample<NetPacket_ShootSunRecords>(FillRecords),
         c_RecordsPayload, CheckRecords},
        {"luxury draw ranking (349)", NetDirection_Received, 349, Sample<NetPacket_ShootSunRecords>(FillRecords),
         c_RecordsPayload, CheckRecords},
        {"normal draw records (353)", NetDirection_Received, 353, Sample<NetPacket_ShootSunRecords>(FillRecords),
         c_RecordsPayload, CheckRecords},
        {"no records", NetDirection_Received, 347, Sample<NetPacket_ShootSunRecords>(nullptr), {0x00}},
        {"normal draw state (352)", NetDirection_Received, 352,
         Sample<NetPacket_LotteryDrawInfo>([](NetPacket_LotteryDrawInfo& p) {
             p.freeDraws = 2;
             // 128 is the smallest value that needs two bytes: 128 * 4 + 1 = 513 = 0x0201, written
             // 01 02.
             p.coolDown = 128;
             p.drawsLeft = 5;
         }),
         {0x04, 0x01, 0x02, 0x0a},
         [](const NetPacket& b) {
             const NetPacket_LotteryDrawInfo& p = As<NetPacket_LotteryDrawInfo>(b);
             EXPECT_EQ(p.coolDown, 128u);
             EXPECT_EQ(p.drawsLeft, 5u);
         },
         0},
        {"time-prison ranking of exactly 70 (361)", NetDirection_Received, 361,
         Sample<NetPacket_TimePrisionTopList>(FillTimePrision), TimePrisionPayload(),
         [](const NetPacket& b) {
             const NetPacket_TimePrisionTopList& p = As<NetPacket_TimePrisionTopList>(b);
             EXPECT_EQ(p.secondsToSettle, 86400u);
             EXPECT_EQ(std::string(p.entries[2].playerName.c_str()), "n2");
             // The last entry proves that the list was read to its end.
             EXPECT_EQ(p.entries[69].value, 69u);
         },
         0},
        {"common ranking (388)", NetDirection_Received, 388,
         Sample<NetPacket_SoltTopList>([](NetPacket_SoltTopList& p) {
             // The fixed part holds five numbers ahead of the entry count. With myRank 128 as 01
             // 02 it takes six bytes, and the seventh, 0x04, is the count of 2.
             p.rankingKind = NetPacket_SoltTopList::c_KindLevel;
             p.firstProfession = 2;
             p.firstFashion = 3;
             p.myRank = 128;
             p.unread = 7;
             p.entries.resize(2);
             p.entries[0].playerName = "Z";
             // Exercises the three-byte form: 1000000 * 8 + 3 = 8000003 = 0x7a1203, written 03 12
             // 7a.
             p.entries[0].value = 1000000;
         }),
         Cat({{0x02, 0x04, 0x06, 0x01, 0x02, 0x0e, 0x04}, Str("Z"), {0x03, 0x12, 0x7a}, Str(""), {0x00}}),
         [](const NetPacket& b) {
             const NetPacket_SoltTopList& p = As<NetPacket_SoltTopList>(b);
             EXPECT_EQ(p.myRank, 128u);
             ASSERT_EQ(p.entries.size(), 2u);
             EXPECT_EQ(p.entries[0].value, 1000000u);
         },
         0},
    };
    for (const CodecCase& c : cases) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(ActivityPacketsLists, RefusedCounts) {
    // Five zero numbers stand for the fields ahead of the entry count in message 388, so the bytes
    // appended next are read as that count.
    const Bytes head388 = {0x00, 0x00, 0x00, 0x00, 0x00};
    // Nameless entries of value 0, one more than the bound.
    const Bytes manyEntries((NetPacket_ShootSunRecords::c_MaxRecords + 1) * 2, 0x00);
    // 4097 * 4 + 1 = 16389 = 0x4005. The value is a literal while manyEntries follows
    // c_MaxRecords, so a changed bound needs new bytes here. As enough entries follow, the refusal
    // has to come from the bound and not from running out of data.
    const Bytes varint4097 = {0x05, 0x40};
    // Five set low bits mark a six-byte number, with the value shifted left by six: 2^40 becomes
    // bit 46, the 0x40 in the last byte. Cut to 32 bits this count would be 0, so it must be
    // compared with the bound at full width.
    const Bytes varint2pow40 = {0x1f, 0x00, 0x00, 0x00, 0x00, 0x40};
    const RefusedCase cases[] = {
        {"records beyond the bound", NetDirection_Received, 347, Cat({varint4097, manyEntries})},
        {"records beyond the bytes", NetDirection_Received, 353, Cat({{0x06}, Str("A"), {0x00}})},
        {"huge record count", NetDirection_Received, 349, Cat({varint2pow40, manyEntries})},
        {"ranking beyond the bound", NetDirection_Received, 388, Cat({head388, varint4097, manyEntries})},
        {"huge ranking count", NetDirection_Received, 388, Cat({head388, varint2pow40, manyEntries})},
        {"time-prison ranking of 69", NetDirection_Received, 361, Cat({{0x00, 0x00}, Bytes(69 * 2, 0x00)})},
    };
    // The 353 row announces three records but holds one. The 361 row has no count to be wrong, so
    // one entry too few must be noticed as missing bytes.
    for (const RefusedCase& c : cases) CheckRefused(c);
}

TEST(ActivityPacketsIds, ClassOfEachIdPerDirection) {
    // The same id can carry different classes by direction: 346 is received as
    // NetPacket_ShootSunInfo but sent as NetPacket_Null. An id used both ways therefore needs a
    // row for each direction.
    const IdClass ids[] = {
        {NetDirection_Received, 329, "NetPacket_IntInt"},
        {NetDirection_Received, 330, "NetPacket_IntInt"},
        {NetDirection_Received, 331, "NetPacket_Int"},
        {NetDirection_Received, 332, "NetPacket_Int"},
        {NetDirection_Received, 333, "NetPacket_String"},
        {NetDirection_Received, 334, "NetPacket_IntString"},
        {NetDirection_Received, 344, "NetPacket_IntInt"},
        {NetDirection_Received, 345, "NetPacket_Int"},
        {NetDirection_Received, 346, "NetPacket_ShootSunInfo"},
        {NetDirection_Received, 347, "NetPacket_ShootSunRecords"},
        {NetDirection_Received, 348, "NetPacket_IntString"},
        {NetDirection_Received, 349, "NetPacket_ShootSunRecords"},
        {NetDirection_Received, 350, "NetPacket_Int"},
        {NetDirection_Received, 351, "NetPacket_IntIntInt"},
        {NetDirection_Received, 352, "NetPacket_LotteryDrawInfo"},
        {NetDirection_Received, 353, "NetPacket_ShootSunRecords"},
        {NetDirection_Received, 354, "NetPacket_IntString"},
        {NetDirection_Received, 357, "NetPacket_Int"},
        {NetDirection_Received, 358, "NetPacket_Int"},
        {NetDirection_Received, 359, "NetPacket_Int"},
        {NetDirection_Received, 360, "NetPacket_Int"},
        {NetDirection_Received, 361, "NetPacket_TimePrisionTopList"},
        {NetDirection_Received, 362, "NetPacket_IntInt"},
        {NetDirection_Received, 369, "NetPacket_IntIntInt64"},
        {NetDirection_Received, 370, "NetPacket_IntInt"},
        {NetDirection_Received, 371, "NetPacket_Int"},
        {NetDirection_Received, 381, "NetPacket_IntInt"},
        {NetDirection_Received, 382, "NetPacket_Int"},
        {NetDirection_Received, 388, "NetPacket_SoltTopList"},
        {NetDirection_Sent, 329, "NetPacket_IntInt"},
        {NetDirection_Sent, 330, "NetPacket_Int"},
        {NetDirection_Sent, 331, "NetPacket_Int"},
        {NetDirection_Sent, 333, "NetPacket_Null"},
        {NetDirection_Sent, 344, "NetPacket_Int"},
        {NetDirection_Sent, 346, "NetPacket_Null"},
        {NetDirection_Sent, 350, "NetPacket_Int"},
        {NetDirection_Sent, 351, "NetPacket_Int"},
        {NetDirection_Sent, 352, "NetPacket_Null"},
        {NetDirection_Sent, 355, "NetPacket_Null"},
        {NetDirection_Sent, 356, "NetPacket_Int"},
        {NetDirection_Sent, 357, "NetPacket_Null"},
        {NetDirection_Sent, 361, "NetPacket_Null"},
        {NetDirection_Sent, 369, "NetPacket_Null"},
        {NetDirection_Sent, 370, "NetPacket_Null"},
        {NetDirection_Sent, 388, "NetPacket_Int"},
    };
    CheckIdClasses(ids);
}

}  // namespace activitypackets_test

/*
 * Tests the codecs, transcript lines and id mapping of packets for cultures, daily values, awards
 * and activeness. Builders and checkers come in pairs, and the case table ties each pair to a
 * direction, an id and hand-written bytes. The round trip and the cut test both walk that table,
 * while the refused inputs, describer lines and ids have tables of their own. Some fields here are
 * raw 32-bit and others varints, even within one packet, so a payload has to follow the encoding
 * of each field.
 */
#include <gtest/gtest.h>

#include <string>

#include "PacketTestSupport.h"
#include "net/packets/ProgressPackets.h"

namespace progresspackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_Active;
using Tessarine::NetPacket_LandRewardServer;
using Tessarine::NetPacket_LoginSevenDay;
using Tessarine::NetPacket_MissionDaily_Award;
using Tessarine::NetPacket_MissionDaily_FlushAll;
using Tessarine::NetPacket_OriginalSpirit;
using Tessarine::NetPacket_OriginalSpiritAttri;
using Tessarine::NetPacket_OriginalSpiritSyn;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::IdClass;
using packet_test_support::RefusedCase;
using packet_test_support::U32;

// Internal linkage and the enclosing namespace keep these names apart from the same ones in other
// test files of the unity unit.
const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// ---- samples ----

std::unique_ptr<NetPacket> MakeCulture(unsigned short id) {
    // Valid for the sent direction only: a received 326 is NetPacket_OriginalSpiritAttri, so the
    // round trip would stop at its type comparison.
    std::unique_ptr<NetPacket_OriginalSpirit> p(new NetPacket_OriginalSpirit(id));
    p->cultureKind = NetPacket_OriginalSpirit::c_Accept;
    return p;
}
// Compares with the literal 4 and not with c_Accept, which pins the constant's number on the wire:
// renumbering it fails here and against the payload.
void CheckCulture(const NetPacket& n) {
    EXPECT_EQ(As<NetPacket_OriginalSpirit>(n).cultureKind, 4u);
}

std::unique_ptr<NetPacket> MakeRolled(unsigned short id) {
    std::unique_ptr<NetPacket_OriginalSpiritAttri> p(new NetPacket_OriginalSpiritAttri(id));
    p->pairs.resize(2);
    p->pairs[0].valueKind = 0;
    p->pairs[0].amount = 100;
    p->pairs[1].valueKind = 5;
    // Only the top byte is set, so the raw bytes are 00 00 00 01. Read in the wrong byte order it
    // would come out as 1.
    p->pairs[1].amount = 0x01000000;
    return p;
}
void CheckRolled(const NetPacket& n) {
    const NetPacket_OriginalSpiritAttri& p = As<NetPacket_OriginalSpiritAttri>(n);
    // Stops this checker before the pairs are indexed if the count is wrong.
    ASSERT_EQ(p.pairs.size(), 2u);
    EXPECT_EQ(p.pairs[0].valueKind, 0u);
    EXPECT_EQ(p.pairs[0].amount, 100u);
    EXPECT_EQ(p.pairs[1].valueKind, 5u);
    EXPECT_EQ(p.pairs[1].amount, 0x01000000u);
}

std::unique_ptr<NetPacket> MakeCultureCount(unsigned short id) {
    std::unique_ptr<NetPacket_OriginalSpiritSyn> p(new NetPacket_OriginalSpiritSyn(id));
    // A raw field: 3 is written as 03 00 00 00, where a varint would be the single byte 06.
    p->todayCultureGodTimes = 3;
    return p;
}
void CheckCultureCount(const NetPacket& n) {
    EXPECT_EQ(As<NetPacket_OriginalSpiritSyn>(n).todayCultureGodTimes, 3u);
}

std::unique_ptr<NetPacket> MakeDaily(unsigned short id) {
    std::unique_ptr<NetPacket_MissionDaily_FlushAll> p(new NetPacket_MissionDaily_FlushAll(id));
    // A negative, a zero and a value needing two bytes. 300 is zigzagged to 600, then 600 * 4 + 1
    // = 2401 = 0x0961, low byte first.
    p->values = {-1, 0, 300};
    return p;
}
void CheckDaily(const NetPacket& n) {
    EXPECT_EQ(As<NetPacket_MissionDaily_FlushAll>(n).values, (std::vector<int>{-1, 0, 300}));
}

// The packet carries every value; cutting to the 25 slots is the subject's job.
std::unique_ptr<NetPacket> MakeDailyLong(unsigned short id) {
    std::unique_ptr<NetPacket_MissionDaily_FlushAll> p(new NetPacket_MissionDaily_FlushAll(id));
    // The count 30 is unsigned and becomes 0x3c; each 1 is zigzagged to 2 and then doubled to
    // 0x04, so the payload is 31 bytes.
    p->values.assign(30, 1);
    return p;
}
void CheckDailyLong(const NetPacket& n) {
    EXPECT_EQ(As<NetPacket_MissionDaily_FlushAll>(n).values, std::vector<int>(30, 1));
}

std::unique_ptr<NetPacket> MakeAwards(unsigned short id) {
    std::unique_ptr<NetPacket_MissionDaily_Award> p(new NetPacket_MissionDaily_Award(id));
    // The count is unsigned but the ids are signed, so the two leading 04 bytes in the payload
    // mean different things: the first is count 2, the second is id 1.
    p->awardIds = {1, 2};
    return p;
}
void CheckAwards(const NetPacket& n) {
    EXPECT_EQ(As<NetPacket_MissionDaily_Award>(n).awardIds, (std::vector<int>{1, 2}));
}

// Nothing is filled in: a new packet has an empty list, and its payload is the zero count alone.
std::unique_ptr<NetPacket> MakeNoAwards(unsigned short id) {
    return std::unique_ptr<NetPacket>(new NetPacket_MissionDaily_Award(id));
}
void CheckNoAwards(const NetPacket& n) {
    EXPECT_TRUE(As<NetPacket_MissionDaily_Award>(n).awardIds.empty());
}

std::unique_ptr<NetPacket> MakeSeriesReward(unsigned short id) {
    std::unique_ptr<NetPacket_LandRewardServer> p(new NetPacket_LandRewardServer(id));
    // Two encodings side by side: the index is a varint, 06, and the kind is raw, 01 00 00 00,
    // which makes five bytes.
    p->index = 3;
    p->kind = NetPacket_LandRewardServer::c_SeriesReward;
    return p;
}
void CheckSeriesReward(const NetPacket& n) {
    const NetPacket_LandRewardServer& p = As<NetPacket_LandRewardServer>(n);
    EXPECT_EQ(p.index, 3u);
    EXPECT_EQ(p.kind, 1u);
}

// The award flag request leaves the first field unset.
std::unique_ptr<NetPacket> MakeAwardFlag(unsigned short id) {
    std::unique_ptr<NetPacket_LandRewardServer> p(new NetPacket_LandRewardServer(id));
    p->kind = NetPacket_LandRewardServer::c_AwardFlag;
    return p;
}
// The index must be 0 although the builder never sets it, so this also covers the constructor's
// default. It is still sent, as one 0x00 byte.
void CheckAwardFlag(const NetPacket& n) {
    const NetPacket_LandRewardServer& p = As<NetPacket_LandRewardServer>(n);
    EXPECT_EQ(p.index, 0u);
    EXPECT_EQ(p.kind, 2u);
}

std::unique_ptr<NetPacket> MakeSevenFlags(unsigned short id) {
    std::unique_ptr<NetPacket_LoginSevenDay> p(new NetPacket_LoginSevenDay(id));
    p->kind = NetPacket_LoginSevenDay::c_CollectedFlags;
    // 0x7F has the seven lowest bits set. As a raw field it is 7f 00 00 00.
    p->value = 0x7F;
    return p;
}
void CheckSevenFlags(const NetPacket& n) {
    const NetPacket_LoginSevenDay& p = As<NetPacket_LoginSevenDay>(n);
    EXPECT_EQ(p.kind, 2u);
    EXPECT_EQ(p.value, 0x7Fu);
}

std::unique_ptr<NetPacket> MakeSevenCollect(unsigned short id) {
    std::unique_ptr<NetPacket_LoginSevenDay> p(new NetPacket_LoginSevenDay(id));
    p->kind = NetPacket_LoginSevenDay::c_Collect;
    // Kind 1 and value 3 differ, so swapping the two raw fields would change the bytes.
    p->value = 3;
    return p;
}
void CheckSevenCollect(const NetPacket& n) {
    const NetPacket_LoginSevenDay& p = As<NetPacket_LoginSevenDay>(n);
    EXPECT_EQ(p.kind, 1u);
    EXPECT_EQ(p.value, 3u);
}

std::unique_ptr<NetPacket> MakeActiveCollect(unsigned short id) {
    std::unique_ptr<NetPacket_Active> p(new NetPacket_Active(id));
    // The builder assigns value before kind and leaves activityType at 0; assignment order has no
    // effect on the frame. With 0, 5 and 1 all different, the payload pins the position of each
    // field.
    p->value = 5;
    p->kind = NetPacket_Active::c_AwardFlags;
    return p;
}
void CheckActiveCollect(const NetPacket& n) {
    const NetPacket_Active& p = As<NetPacket_Active>(n);
    EXPECT_EQ(p.activityType, 0u);
    EXPECT_EQ(p.value, 5u);
    EXPECT_EQ(p.kind, 1u);
}

std::unique_ptr<NetPacket> MakeActiveCount(unsigned short id) {
    std::unique_ptr<NetPacket_Active> p(new NetPacket_Active(id));
    p->activityType = 4;
    p->value = 2;
    p->kind = NetPacket_Active::c_TypeCount;
    return p;
}
void CheckActiveCount(const NetPacket& n) {
    const NetPacket_Active& p = As<NetPacket_Active>(n);
    EXPECT_EQ(p.activityType, 4u);
    EXPECT_EQ(p.value, 2u);
    // c_TypeCount is 0 on the wire, so the last four bytes of this case are all zero.
    EXPECT_EQ(p.kind, 0u);
}

// Each row reads name, direction, id, builder, payload, checker. U32 builds raw fields and single
// bytes spell varints; using the wrong one shifts everything after it. Ids 239, 326, 384 and 386
// depend on the direction given, which selects the registered class.
std::vector<CodecCase> ProgressCases() {
    return {
        {"accept culture", Out, 326, &MakeCulture, U32(4), &CheckCulture},
        // Raw count, then raw {kind, amount} pairs.
        {"rolled values", In, 326, &MakeRolled, Cat({U32(2), U32(0), U32(100), U32(5), {0x00, 0x00, 0x00, 0x01}}),
         &CheckRolled},
        {"cultures today", In, 328, &MakeCultureCount, {0x03, 0x00, 0x00, 0x00}, &CheckCultureCount},
        // Varint count, zigzag values: -1 -> 02, 300 -> 61 09.
        {"daily values", In, 241, &MakeDaily, {0x06, 0x02, 0x00, 0x61, 0x09}, &CheckDaily},
        {"more than 25 daily values", In, 241, &MakeDailyLong, Cat({{0x3c}, Bytes(30, 0x04)}), &CheckDailyLong},
        {"collected awards", In, 243, &MakeAwards, {0x04, 0x04, 0x08}, &CheckAwards},
        {"no awards collected", In, 243, &MakeNoAwards, {0x00}, &CheckNoAwards},
        // Varint index, raw kind.
        {"series reward", Out, 239, &MakeSeriesReward, Cat({{0x06}, U32(1)}), &CheckSeriesReward},
        {"award flag", Out, 239, &MakeAwardFlag, Cat({{0x00}, U32(2)}), &CheckAwardFlag},
        {"seven-day flags", In, 384, &MakeSevenFlags, Cat({U32(2), U32(0x7F)}), &CheckSevenFlags},
        {"seven-day collect", Out, 384, &MakeSevenCollect, Cat({U32(1), U32(3)}), &CheckSevenCollect},
        // Wire order: type, value, kind.
        {"activeness award", Out, 386, &MakeActiveCollect, Cat({U32(0), U32(5), U32(1)}), &CheckActiveCollect},
        {"activeness count", In, 386, &MakeActiveCount, Cat({U32(4), U32(2), U32(0)}), &CheckActiveCount},
    };
}

TEST(ProgressPacketsCodec, RoundTripsWithHandMadeBytes) {
    for (const CodecCase& c : ProgressCases()) CheckRoundTrip(c);
}

// No payload ends in a string, so no row sets tailSlack and each cut must fail. That includes
// clean field boundaries: the rolled values frame has 24 bytes, and cut to 16 it holds one whole
// pair, but its count still says two.
TEST(ProgressPacketsCodec, EveryCutFailsWithoutOverrun) {
    for (const CodecCase& c : ProgressCases()) CheckEveryCut(c);
}

TEST(ProgressPacketsCodec, OversizedCountsFail) {
    // Covers both count encodings: raw for the pairs, varint for values and awards. In each row
    // some items are present, so reading has to fail because the count asks for more than is
    // there, not because the list is missing.
    const RefusedCase refused[] = {
        {"pair count 2^32-1", In, 326, Cat({U32(0xFFFFFFFF), U32(0), U32(1)})},
        // Two pairs announced, one present.
        {"two pairs, one present", In, 326, Cat({U32(2), U32(0), U32(1)})},
        // Five values announced, two present.
        {"five values, two present", In, 241, {0x0a, 0x02, 0x04}},
        {"award count 2^32-1", In, 243, {0xef, 0xff, 0xff, 0xff, 0x1f, 0x02}},
    };
    for (const RefusedCase& r : refused) CheckRefused(r);
}

TEST(ProgressPacketsCodec, TranscriptLines) {
    // The builder is kept as a function pointer and called with the row's id, so the packet and
    // the describer lookup use the same id.
    struct Row {
        NetDirection dir;
        unsigned short id;
        std::unique_ptr<NetPacket> (*make)(unsigned short);
        const char* text;
    } const rows[] = {
        {Out, 326, &MakeCulture, "cultureKind=4"},
        {Out, 239, &MakeSeriesReward, "index=3 kind=1"},
        {Out, 384, &MakeSevenCollect, "kind=1 value=3"},
        {Out, 386, &MakeActiveCollect, "activityType=0 value=5 kind=1"},
        {In, 326, &MakeRolled, "pairs=[{valueKind=0 amount=100} {valueKind=5 amount=16777216}]"},
        {In, 241, &MakeDaily, "values=[-1 0 300]"},
    };
    for (const Row& r : rows) {
        std::unique_ptr<NetPacket> p = r.make(r.id);
        // The direction has to match the sample: 326 and 239 have other classes the opposite way,
        // and their describers are not meant for this packet.
        EXPECT_EQ(Describe(*p, r.dir), r.text);
    }
}

TEST(ProgressPacketsIds, EachDirectionHasItsClass) {
    // Ids with a class in both directions need not share it: 86 is NetPacket_Int when received and
    // NetPacket_IntInt when sent. Rows with a null name expect neither a class entry nor a created
    // packet.
    const IdClass ids[] = {
        {In, 84, "NetPacket_IntInt"},
        {In, 85, "NetPacket_Int"},
        {In, 86, "NetPacket_Int"},
        {In, 87, "NetPacket_Int"},
        {In, 134, "NetPacket_Int"},
        {In, 239, "NetPacket_Int"},
        {In, 241, "NetPacket_MissionDaily_FlushAll"},
        {In, 242, "NetPacket_IntInt"},
        {In, 243, "NetPacket_MissionDaily_Award"},
        {In, 320, "NetPacket_Int"},
        {In, 321, "NetPacket_Int"},
        {In, 325, "NetPacket_IntInt"},
        {In, 326, "NetPacket_OriginalSpiritAttri"},
        {In, 327, "NetPacket_Int"},
        {In, 328, "NetPacket_OriginalSpiritSyn"},
        {In, 366, "NetPacket_IntInt"},
        {In, 384, "NetPacket_LoginSevenDay"},
        {In, 386, "NetPacket_Active"},
        {Out, 84, "NetPacket_IntInt"},
        {Out, 85, "NetPacket_Int"},
        {Out, 86, "NetPacket_IntInt"},
        {Out, 239, "NetPacket_LandRewardServer"},
        {Out, 241, "NetPacket_Null"},
        {Out, 243, "NetPacket_Int"},
        {Out, 326, "NetPacket_OriginalSpirit"},
        {Out, 366, "NetPacket_IntInt"},
        {Out, 384, "NetPacket_LoginSevenDay"},
        {Out, 386, "NetPacket_Active"},
        // One direction only.
        {Out, 87, nullptr},
        {Out, 242, nullptr},
        {Out, 328, nullptr},
    };
    // Each row runs under its own trace of direction and id, so a failure in one row doesn't hide
    // the rest.
    CheckIdClasses(ids);
}

}  // namespace progresspackets_test

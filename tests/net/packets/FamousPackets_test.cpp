/*
 * Checks the packets about famous persons, whose numbers travel as fixed four-byte words with the
 * low byte first instead of the variable-length form. Make functions build samples, FamousCases
 * pairs them with hand-made bytes, and the Check functions expect the sample values after reading.
 * Separate tests cover requests sent with unset fields, the text form of a packet and the class
 * per id and direction. Because the words have a fixed size, a field that is added, dropped or
 * moved shifts the bytes after it in the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/packets/FamousPackets.h"
#include "PacketTestSupport.h"

namespace famouspackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_ChangeFamous;
using Tessarine::NetPacket_FamousConnect;
using Tessarine::NetPacket_FamousUpdate;
using Tessarine::NetPacket_FamousVisit;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::GuidBytes;
using packet_test_support::IdClass;
using packet_test_support::MakeGuid;
using packet_test_support::U32;
using packet_test_support::Written;

const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// ---- samples ----

std::unique_ptr<NetPacket> MakeChange(unsigned short id) {
    std::unique_ptr<NetPacket_ChangeFamous> p(new NetPacket_ChangeFamous(id));
    p->changeKind = NetPacket_ChangeFamous::c_KindRelation;
    p->famousId = 1001;
    p->relationState = 2;
    p->giftFlags = 0x5;
    p->relationValue = 300;
    // valueB goes out before valueA, as the bytes in FamousCases show.
    p->valueB = 7;
    // Four different bytes make the byte order visible: the table lists them as 0x04, 0x03, 0x02,
    // 0x01.
    p->valueA = 0x01020304;
    p->showFlag = 1;
    return p;
}
void CheckChange(const NetPacket& n) {
    const NetPacket_ChangeFamous& p = As<NetPacket_ChangeFamous>(n);
    // The literal 16 pins the number behind c_KindRelation, sent as 0x10. Comparing with the
    // constant would let a changed value pass here.
    EXPECT_EQ(p.changeKind, 16u);
    EXPECT_EQ(p.famousId, 1001u);
    EXPECT_EQ(p.relationState, 2u);
    EXPECT_EQ(p.giftFlags, 5u);
    EXPECT_EQ(p.relationValue, 300u);
    EXPECT_EQ(p.valueB, 7u);
    EXPECT_EQ(p.valueA, 0x01020304u);
    EXPECT_EQ(p.showFlag, 1);
}

std::unique_ptr<NetPacket> MakeUpdate(unsigned short id) {
    std::unique_ptr<NetPacket_FamousUpdate> p(new NetPacket_FamousUpdate(id));
    // The default GUID must match GuidBytes() without an argument in the table; the visit sample
    // uses 0x40 on both sides.
    p->guid = MakeGuid();
    p->value = 0x11223344;
    return p;
}
void CheckUpdate(const NetPacket& n) {
    const NetPacket_FamousUpdate& p = As<NetPacket_FamousUpdate>(n);
    EXPECT_TRUE(p.guid == MakeGuid());
    EXPECT_EQ(p.value, 0x11223344u);
}

std::unique_ptr<NetPacket> MakeVisitStarted(unsigned short id) {
    std::unique_ptr<NetPacket_FamousVisit> p(new NetPacket_FamousVisit(id));
    p->famousId = 1001;
    p->kind = NetPacket_FamousVisit::c_KindStart;
    p->eventType = 3;
    p->valueP = 4;
    p->valueQ = 5;
    p->guid = MakeGuid(0x40);
    p->valueR = 6;
    return p;
}
void CheckVisitStarted(const NetPacket& n) {
    const NetPacket_FamousVisit& p = As<NetPacket_FamousVisit>(n);
    EXPECT_EQ(p.famousId, 1001u);
    // 19 is the number behind c_KindStart, written as U32(19) in the table.
    EXPECT_EQ(p.kind, 19u);
    EXPECT_EQ(p.eventType, 3u);
    EXPECT_EQ(p.valueP, 4u);
    EXPECT_EQ(p.valueQ, 5u);
    EXPECT_TRUE(p.guid == MakeGuid(0x40));
    EXPECT_EQ(p.valueR, 6u);
}

// A request fills only the person and the kind.
std::unique_ptr<NetPacket> MakeVisitRequest(unsigned short id) {
    std::unique_ptr<NetPacket_FamousVisit> p(new NetPacket_FamousVisit(id));
    p->famousId = 7;
    p->kind = NetPacket_FamousVisit::c_KindBuyVisit;
    return p;
}
// Looks at two of the unset fields; the remaining ones are covered by the zero bytes of the table
// row.
void CheckVisitRequest(const NetPacket& n) {
    const NetPacket_FamousVisit& p = As<NetPacket_FamousVisit>(n);
    EXPECT_EQ(p.famousId, 7u);
    EXPECT_EQ(p.kind, 24u);
    EXPECT_EQ(p.eventType, 0u);
    EXPECT_EQ(p.valueR, 0u);
}

std::unique_ptr<NetPacket> MakeConnect(unsigned short id) {
    std::unique_ptr<NetPacket_FamousConnect> p(new NetPacket_FamousConnect(id));
    p->famousId = 1001;
    p->kind = NetPacket_FamousConnect::c_GiveGoodsKind;
    // The field unused, between giftIndex and goldPrice, is not set here and gives the four zero
    // bytes ahead of 0x32.
    p->giftIndex = 2;
    p->goldPrice = 50;
    return p;
}
void CheckConnect(const NetPacket& n) {
    const NetPacket_FamousConnect& p = As<NetPacket_FamousConnect>(n);
    EXPECT_EQ(p.famousId, 1001u);
    EXPECT_EQ(p.kind, 10u);
    EXPECT_EQ(p.giftIndex, 2u);
    EXPECT_EQ(p.unused, 0u);
    EXPECT_EQ(p.goldPrice, 50u);
}

// Builds a new table on each call. In the buy row the two set words take 8 bytes, and 12 + 16 + 4
// zeros stand for three words, the GUID and the last word, 40 bytes in total.
std::vector<CodecCase> FamousCases() {
    // Every field is a raw little-endian word; the show flag a single byte.
    return {
        {"relation change", In, 252, &MakeChange,
         {0x10, 0, 0, 0, 0xe9, 0x03, 0, 0, 0x02, 0, 0, 0, 0x05, 0, 0, 0, 0x2c, 0x01, 0, 0, 0x07, 0, 0, 0, 0x04, 0x03, 0x02,
          0x01, 0x01},
         &CheckChange},
        {"exchange time", In, 253, &MakeUpdate, Cat({GuidBytes(), {0x44, 0x33, 0x22, 0x11}}), &CheckUpdate},
        // The GUID sits between value Q and value R.
        {"visit started", In, 255, &MakeVisitStarted,
         Cat({U32(1001), U32(19), U32(3), U32(4), U32(5), GuidBytes(0x40), {0x06, 0, 0, 0}}), &CheckVisitStarted},
        {"buy a visit", Out, 255, &MakeVisitRequest, Cat({{0x07, 0, 0, 0, 0x18, 0, 0, 0}, Bytes(12 + 16 + 4, 0)}),
         &CheckVisitRequest},
        {"give a gift", Out, 251, &MakeConnect,
         {0xe9, 0x03, 0, 0, 0x0a, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0x32, 0, 0, 0}, &CheckConnect},
    };
}

TEST(FamousPacketsCodec, RoundTripsWithHandMadeBytes) {
    // The returned vector is a temporary, but the range-based loop keeps it alive until the last
    // case is done, so the reference c stays valid.
    for (const CodecCase& c : FamousCases()) CheckRoundTrip(c);
}

TEST(FamousPacketsCodec, EveryCutFailsWithoutOverrun) {
    for (const CodecCase& c : FamousCases()) CheckEveryCut(c);
}

TEST(FamousPacketsCodec, UnsetRequestFieldsAreSentAsZero) {
    NetPacket_FamousConnect gift(251);
    // Five words of four bytes make 20. The round brackets matter: Bytes(20, 0) is twenty zeros,
    // whereas braces would list the two bytes 20 and 0.
    EXPECT_EQ(Written(gift), Frame(251, Bytes(20, 0)));
    NetPacket_FamousVisit visit(255);
    // Six words and a 16-byte GUID: 6 * 4 + 16 = 40.
    EXPECT_EQ(Written(visit), Frame(255, Bytes(40, 0)));
}

TEST(FamousPacketsCodec, TranscriptLine) {
    std::unique_ptr<NetPacket> gift = MakeConnect(251);
    // Describe works here through the base type and takes the direction as well. The line lists
    // the fields in wire order and shows unused=0 although MakeConnect does not set it.
    EXPECT_EQ(Describe(*gift, Out), "famousId=1001 kind=10 giftIndex=2 unused=0 goldPrice=50");
}

TEST(FamousPacketsIds, EachDirectionHasItsClass) {
    // A nullptr name expects no class for that id and direction, which differs from
    // NetPacket_Null, a class that is registered under its own name.
    const IdClass ids[] = {
        {In, 252, "NetPacket_ChangeFamous"},
        {In, 253, "NetPacket_FamousUpdate"},
        {In, 255, "NetPacket_FamousVisit"},
        {In, 256, "NetPacket_IntInt"},
        {In, 257, "NetPacket_IntInt"},
        {In, 258, "NetPacket_Int"},
        {Out, 251, "NetPacket_FamousConnect"},
        {Out, 255, "NetPacket_FamousVisit"},
        {Out, 256, "NetPacket_Null"},
        {Out, 258, "NetPacket_Int"},
        // One direction only.
        {In, 251, nullptr},
        {Out, 252, nullptr},
        {Out, 253, nullptr},
        {Out, 257, nullptr},
    };
    CheckIdClasses(ids);
}

}  // namespace famouspackets_test

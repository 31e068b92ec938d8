/*
 * Tests the skill-slot packet and the guild list packet, whose leading kind byte decides which
 * fields follow it. Make functions build samples and Check functions examine the packet after
 * decoding; the case table joins each pair with its expected bytes. The table is rebuilt for the
 * round-trip test and again for the cut-input test. Further tests cover oversized list counts, a
 * kind the reader does not know, the redacted description and the class registered for each listed
 * id.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/packets/GuildProgressPackets.h"
#include "PacketTestSupport.h"

namespace guildprogresspackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_FirstGuildList;
using Tessarine::NetPacket_SynSkill;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::GuidBytes;
using packet_test_support::IdClass;
using packet_test_support::MakeGuid;
using packet_test_support::ReadFrame;
using packet_test_support::RefusedCase;
using packet_test_support::Str;
using packet_test_support::U32;

const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// ---- samples ----

std::unique_ptr<NetPacket> MakeSkillSlot(unsigned short id) {
    std::unique_ptr<NetPacket_SynSkill> p(new NetPacket_SynSkill(id));
    p->slot = 2;
    p->skillGuid = MakeGuid();
    return p;
}
void CheckSkillSlot(const NetPacket& n) {
    const NetPacket_SynSkill* p = dynamic_cast<const NetPacket_SynSkill*>(&n);
    // This has to be an ASSERT, since the lines below dereference the pointer: a packet of the
    // wrong class ends the check here instead of crashing the run.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->slot, 2u);
    EXPECT_TRUE(p->skillGuid == MakeGuid());
}

std::unique_ptr<NetPacket> MakeFullList(unsigned short id) {
    std::unique_ptr<NetPacket_FirstGuildList> p(new NetPacket_FirstGuildList(id));
    p->kind = NetPacket_FirstGuildList::c_FullList;
    p->guildName = "G";
    p->masterName = "M";
    // The elder list stays empty, so the payload must still end with a raw zero count for it.
    p->members = {"a", "bc"};
    return p;
}
void CheckFullList(const NetPacket& n) {
    const NetPacket_FirstGuildList& p = As<NetPacket_FirstGuildList>(n);
    EXPECT_EQ(p.kind, 0);
    EXPECT_EQ(p.guildName, "G");
    EXPECT_EQ(p.masterName, "M");
    // Stops before the indexing below, which would run past the end of a shorter list.
    ASSERT_EQ(p.members.size(), 2u);
    EXPECT_EQ(p.members[0], "a");
    EXPECT_EQ(p.members[1], "bc");
    EXPECT_TRUE(p.elders.empty());
}

// Kind and selector are template arguments because a factory is called with nothing but the id;
// each instantiation becomes a separate function with its values built in. Kinds 1, 2 and 3 share
// one layout: kind byte, raw 32-bit selector, one name.
template <unsigned char Kind, unsigned int Selector>
std::unique_ptr<NetPacket> MakeNameChange(unsigned short id) {
    std::unique_ptr<NetPacket_FirstGuildList> p(new NetPacket_FirstGuildList(id));
    p->kind = Kind;
    p->selector = Selector;
    p->name = "xy";
    return p;
}
// A row has to instantiate this with the same pair as its MakeNameChange. The lists must stay
// empty, since this layout carries a single name and no counts.
template <unsigned char Kind, unsigned int Selector>
void CheckNameChange(const NetPacket& n) {
    const NetPacket_FirstGuildList& p = As<NetPacket_FirstGuildList>(n);
    EXPECT_EQ(p.kind, Kind);
    EXPECT_EQ(p.selector, Selector);
    EXPECT_EQ(p.name, "xy");
    EXPECT_TRUE(p.members.empty());
    EXPECT_TRUE(p.elders.empty());
}

std::unique_ptr<NetPacket> MakeUnknownKind(unsigned short id) {
    std::unique_ptr<NetPacket_FirstGuildList> p(new NetPacket_FirstGuildList(id));
    p->kind = 9;
    p->selector = 5;  // no field of this kind: not written
    p->name = "lost";
    return p;
}
// Compares with the defaults, not with what MakeUnknownKind stored: the selector 5 and the name
// are dropped on writing, so only kind 9 comes back.
void CheckUnknownKind(const NetPacket& n) {
    const NetPacket_FirstGuildList& p = As<NetPacket_FirstGuildList>(n);
    EXPECT_EQ(p.kind, 9);
    EXPECT_EQ(p.selector, 0u);
    EXPECT_EQ(p.name, "");
}

// The closing 2 in the name-change rows is the length of "xy", the string their payloads end with;
// it has to follow any change to that name.
std::vector<CodecCase> GuildProgressCases() {
    return {
        {"skill slot", In, 199, &MakeSkillSlot, Cat({U32(2), GuidBytes()}), &CheckSkillSlot},
        // Kind byte, two names, raw counts before each name list.
        {"first guild, full list", In, 203, &MakeFullList,
         Cat({{0x00}, Str("G"), Str("M"), U32(2), Str("a"), Str("bc"), U32(0)}), &CheckFullList},
        {"first guild, add an elder", In, 203, &MakeNameChange<1, 2>, Cat({{0x01}, U32(2), Str("xy")}),
         &CheckNameChange<1, 2>, 2},
        {"first guild, remove a member", In, 203, &MakeNameChange<2, 0>, Cat({{0x02}, U32(0), Str("xy")}),
         &CheckNameChange<2, 0>, 2},
        {"first guild, new master", In, 203, &MakeNameChange<3, 1>, Cat({{0x03}, U32(1), Str("xy")}),
         &CheckNameChange<3, 1>, 2},
        // An unknown kind carries nothing after the kind byte.
        {"first guild, unknown kind", In, 203, &MakeUnknownKind, {0x09}, &CheckUnknownKind},
    };
}

TEST(GuildProgressPacketsCodec, RoundTripsWithHandMadeBytes) {
    for (const CodecCase& c : GuildProgressCases()) CheckRoundTrip(c);
}

TEST(GuildProgressPacketsCodec, EveryCutFailsWithoutOverrun) {
    for (const CodecCase& c : GuildProgressCases()) CheckEveryCut(c);
}

TEST(GuildProgressPacketsCodec, OversizedCountsFail) {
    // Counts are raw 32-bit values here, so a few bytes can announce billions of names. The elder
    // row gives a member count of 0, because otherwise reading would stop at the members and never
    // reach the elder count.
    const RefusedCase refused[] = {
        {"member count 2^32-1", In, 203, Cat({{0x00}, Str("G"), Str("M"), U32(0xFFFFFFFF), Str("a")})},
        // The elder count is checked as well.
        {"elder count 2^28", In, 203, Cat({{0x00}, Str("G"), Str("M"), U32(0), U32(0x10000000), Str("a")})},
        // Three members announced, two present.
        {"three members, two present", In, 203, Cat({{0x00}, Str("G"), Str("M"), U32(3), Str("a"), Str("b")})},
    };
    for (const RefusedCase& r : refused) CheckRefused(r);
}

TEST(GuildProgressPacketsCodec, UnknownKindReadsOnlyItsByte) {
    // The four bytes after kind 0x07 would read as selector 2 under the name-change layout, so a
    // reader that wrongly applied it would be caught by the selector check below.
    const Bytes frame = Frame(203, {0x07, 0x02, 0x00, 0x00, 0x00});
    NetPacket_FirstGuildList p(0);
    unsigned long end = 0;
    ASSERT_TRUE(ReadFrame(p, frame, &end));
    EXPECT_EQ(p.kind, 7);
    // The position counts from the start of the frame: four bytes precede the payload and the kind
    // byte is the fifth. The remaining four bytes stay unread, yet the read still succeeds.
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(p.selector, 0u);
}

TEST(GuildProgressPacketsCodec, TranscriptLineRedactsNames) {
    // With the last argument of Describe set to true, a name is replaced by its byte length, so
    // "bc" prints as <2 bytes>, while numbers stay readable.
    std::unique_ptr<NetPacket> p = MakeFullList(203);
    EXPECT_EQ(Describe(*p, In, true),
              "kind=0 guildName=<1 bytes> masterName=<1 bytes> members=[<1 bytes> <2 bytes>] elders=[]");
}

TEST(GuildProgressPacketsIds, EachDirectionHasItsClass) {
    // A null class name means that the id must have no class in that direction. Id 195 has a
    // different class each way: an int with a string when received, an int alone when sent.
    const IdClass ids[] = {
        {In, 175, "NetPacket_Int"},
        {In, 176, "NetPacket_Int"},
        {In, 177, "NetPacket_Int"},
        {In, 180, "NetPacket_IntIntIntString"},
        {In, 184, "NetPacket_Int"},
        {In, 185, "NetPacket_Int"},
        {In, 188, "NetPacket_Int"},
        {In, 191, "NetPacket_String"},
        {In, 192, "NetPacket_String"},
        {In, 193, "NetPacket_Null"},
        {In, 194, "NetPacket_IntInt"},
        {In, 195, "NetPacket_IntString"},
        {In, 196, "NetPacket_Int"},
        {In, 197, "NetPacket_Int64"},
        {In, 199, "NetPacket_SynSkill"},
        {In, 200, "NetPacket_IntInt"},
        {In, 203, "NetPacket_FirstGuildList"},
        {In, 389, "NetPacket_IntString"},
        {Out, 195, "NetPacket_Int"},
        {Out, 198, "NetPacket_IntInt"},
        {Out, 201, "NetPacket_Null"},
        {Out, 202, "NetPacket_Null"},
        // One direction only.
        {In, 198, nullptr},
        {In, 201, nullptr},
        {In, 202, nullptr},
        {Out, 199, nullptr},
    };
    CheckIdClasses(ids);
}

}  // namespace guildprogresspackets_test

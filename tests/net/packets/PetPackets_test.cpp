/*
 * Tests the pet packets against frames written out byte by byte. Each sample builder fills a
 * packet, and a paired checker states the expected values again as literals; the case table joins
 * the two with a direction, an id and a payload. The codec tests run that table through the round
 * trip and through every cut of each frame. Separate tables hold counts that the payload can't
 * satisfy and the class expected for each id and direction. The tables are built inside the tests
 * that use them, so no test relies on another having run first.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/packets/PetPackets.h"
#include "PacketTestSupport.h"

namespace petpackets_test {

using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacketSynchPet;
using Tessarine::NetPacket_AddPet;
using Tessarine::NetPacket_GobbleUpArray;
using Tessarine::NetPacket_PetResetAtt;
using Tessarine::NetPacket_PetSoltTopList;
using Tessarine::NetPacket_PetSureReset;
using Tessarine::NetPacket_SynchPlayerPet;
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
using packet_test_support::Str;

// A const at namespace scope has internal linkage, and these sit in this file's own namespace, so
// the same short names in another test file of the unity unit don't clash.
const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// ---- samples ----

std::unique_ptr<NetPacket> MakeAddPet(unsigned short id) {
    // star is not assigned: the sample relies on the constructor leaving it 0, which is the 0x00
    // between quality and strengthGrowth in the payload.
    std::unique_ptr<NetPacket_AddPet> p(new NetPacket_AddPet(id));
    p->petRecordId = 5;
    p->experience = 300;
    p->level = 3;
    p->quality = 2;
    p->strengthGrowth = 150;
    p->intelligenceGrowth = 1;
    // 127 is the largest value that fits one varint byte (127 * 2 = 0xfe); 150 above already needs
    // two.
    p->muscleGrowth = 127;
    p->carried = 1;
    p->petEggRecordId = 9;
    // One negative, one zero, one short and one long value. Signed slots are zigzagged before the
    // varint step, so 7 becomes 14 and is written as 0x1c.
    const int dan[4] = {-1, 0, 7, 40001};
    for (int i = 0; i < 4; ++i) p->danSlots[i] = dan[i];
    return p;
}
// The numbers are repeated here and not taken from the builder, so changing a sample value means
// editing the builder, this checker and the payload bytes together.
void CheckAddPet(const NetPacket& n) {
    // When the class is wrong, As records a failure and returns a blank packet, so the lines below
    // still read a valid object.
    const NetPacket_AddPet& p = As<NetPacket_AddPet>(n);
    EXPECT_EQ(p.petRecordId, 5u);
    EXPECT_EQ(p.experience, 300u);
    EXPECT_EQ(p.level, 3u);
    EXPECT_EQ(p.quality, 2u);
    EXPECT_EQ(p.star, 0u);
    EXPECT_EQ(p.strengthGrowth, 150u);
    EXPECT_EQ(p.intelligenceGrowth, 1u);
    EXPECT_EQ(p.muscleGrowth, 127u);
    EXPECT_EQ(p.carried, 1u);
    EXPECT_EQ(p.petEggRecordId, 9u);
    EXPECT_EQ(p.danSlots[0], -1);
    EXPECT_EQ(p.danSlots[1], 0);
    EXPECT_EQ(p.danSlots[2], 7);
    EXPECT_EQ(p.danSlots[3], 40001);
}

std::unique_ptr<NetPacket> MakeSynchPetEntry(unsigned short id) {
    std::unique_ptr<NetPacketSynchPet> p(new NetPacketSynchPet(id));
    // All eleven values are below 128 and take one byte each; with four one-byte slots of -1 after
    // them the payload is 15 bytes.
    const unsigned int w[11] = {0, 5, 0, 1, 3, 2, 100, 100, 100, 0, 9};
    for (int i = 0; i < 11; ++i) p->w[i] = w[i];
    for (int& d : p->d) d = -1;
    return p;
}
// Looks at a selection of the values only. The rest are covered by the round trip, which compares
// the rewritten bytes and the describer's line with the sample's.
void CheckSynchPetEntry(const NetPacket& n) {
    const NetPacketSynchPet& p = As<NetPacketSynchPet>(n);
    EXPECT_EQ(p.w[0], 0u);
    EXPECT_EQ(p.w[1], 5u);
    EXPECT_EQ(p.w[5], 2u);
    EXPECT_EQ(p.w[8], 100u);
    EXPECT_EQ(p.w[10], 9u);
    for (int d : p.d) EXPECT_EQ(d, -1);
}

// Sets two values and leaves the others as constructed. The payload expects 9 + 4 zero bytes for
// them, so the constructor has to clear them.
std::unique_ptr<NetPacket> MakeSynchPetEnd(unsigned short id) {
    std::unique_ptr<NetPacketSynchPet> p(new NetPacketSynchPet(id));
    p->w[0] = 1;
    p->w[1] = 0xFFFFFFFFu;
    return p;
}
void CheckSynchPetEnd(const NetPacket& n) {
    const NetPacketSynchPet& p = As<NetPacketSynchPet>(n);
    EXPECT_EQ(p.w[0], 1u);
    EXPECT_EQ(p.w[1], 0xFFFFFFFFu);
}

std::unique_ptr<NetPacket> MakeSynchPlayerPet(unsigned short id) {
    std::unique_ptr<NetPacket_SynchPlayerPet> p(new NetPacket_SynchPlayerPet(id));
    // 1000 is the one value here above 127: 1000 * 4 + 1 = 0x0fa1, written a1 0f.
    p->unitId = 1000;
    p->petRecordId = 5;
    p->labelValue = 0;
    return p;
}
void CheckSynchPlayerPet(const NetPacket& n) {
    const NetPacket_SynchPlayerPet& p = As<NetPacket_SynchPlayerPet>(n);
    EXPECT_EQ(p.unitId, 1000u);
    EXPECT_EQ(p.petRecordId, 5u);
    EXPECT_EQ(p.labelValue, 0u);
}

std::unique_ptr<NetPacket> MakeGobble(unsigned short id) {
    std::unique_ptr<NetPacket_GobbleUpArray> p(new NetPacket_GobbleUpArray(id));
    p->petIndex = 1;
    // The lists have different lengths, so writing them in the wrong order would change the bytes.
    p->pets = {2, 3};
    p->eggSlots = {20};
    return p;
}
void CheckGobble(const NetPacket& n) {
    const NetPacket_GobbleUpArray& p = As<NetPacket_GobbleUpArray>(n);
    EXPECT_EQ(p.petIndex, 1u);
    EXPECT_EQ(p.pets, (std::vector<unsigned int>{2, 3}));
    EXPECT_EQ(p.eggSlots, (std::vector<unsigned int>{20}));
}

// Both lists stay empty, yet each still writes its zero count: 06 00 00.
std::unique_ptr<NetPacket> MakeGobbleEmpty(unsigned short id) {
    std::unique_ptr<NetPacket_GobbleUpArray> p(new NetPacket_GobbleUpArray(id));
    p->petIndex = 3;
    return p;
}
void CheckGobbleEmpty(const NetPacket& n) {
    const NetPacket_GobbleUpArray& p = As<NetPacket_GobbleUpArray>(n);
    EXPECT_EQ(p.petIndex, 3u);
    EXPECT_TRUE(p.pets.empty());
    EXPECT_TRUE(p.eggSlots.empty());
}

std::unique_ptr<NetPacket> MakeResetAtt(unsigned short id) {
    std::unique_ptr<NetPacket_PetResetAtt> p(new NetPacket_PetResetAtt(id));
    p->petIndex = 1;
    // The three growth values differ, so two swapped fields would show up in the bytes; 200 and
    // 300 take two bytes, 50 takes one.
    p->strengthGrowth = 200;
    p->intelligenceGrowth = 300;
    p->muscleGrowth = 50;
    return p;
}
void CheckResetAtt(const NetPacket& n) {
    const NetPacket_PetResetAtt& p = As<NetPacket_PetResetAtt>(n);
    EXPECT_EQ(p.petIndex, 1u);
    EXPECT_EQ(p.strengthGrowth, 200u);
    EXPECT_EQ(p.intelligenceGrowth, 300u);
    EXPECT_EQ(p.muscleGrowth, 50u);
}

std::unique_ptr<NetPacket> MakeSureReset(unsigned short id) {
    std::unique_ptr<NetPacket_PetSureReset> p(new NetPacket_PetSureReset(id));
    p->petIndex = 2;
    p->strengthGrowth = 10;
    p->intelligenceGrowth = 20;
    p->muscleGrowth = 30;
    return p;
}
void CheckSureReset(const NetPacket& n) {
    const NetPacket_PetSureReset& p = As<NetPacket_PetSureReset>(n);
    EXPECT_EQ(p.petIndex, 2u);
    EXPECT_EQ(p.strengthGrowth, 10u);
    EXPECT_EQ(p.intelligenceGrowth, 20u);
    EXPECT_EQ(p.muscleGrowth, 30u);
}

std::unique_ptr<NetPacket> MakeTopList(unsigned short id) {
    std::unique_ptr<NetPacket_PetSoltTopList> p(new NetPacket_PetSoltTopList(id));
    p->unused1 = 7;
    p->unusedText = "x";
    p->petRank = 3;
    p->unused4 = 1;
    p->leaderProfession = 2;
    p->leaderFashionKind = 1;
    p->entries.resize(2);
    p->entries[0].ownerName = "ab";
    p->entries[0].petName = "c";
    p->entries[0].quality = 5;
    p->entries[0].value = 999;
    // petName and quality of the second entry are left as constructed, which covers an empty
    // string in mid-frame: a lone 0x00 length byte, then 0x00 for the quality.
    p->entries[1].ownerName = "d";
    p->entries[1].value = 1;
    return p;
}
void CheckTopList(const NetPacket& n) {
    const NetPacket_PetSoltTopList& p = As<NetPacket_PetSoltTopList>(n);
    EXPECT_EQ(p.unused1, 7u);
    EXPECT_EQ(p.unusedText, "x");
    EXPECT_EQ(p.petRank, 3u);
    EXPECT_EQ(p.unused4, 1u);
    EXPECT_EQ(p.leaderProfession, 2u);
    EXPECT_EQ(p.leaderFashionKind, 1u);
    // Must be an ASSERT: it leaves this checker before the entries are indexed when the count is
    // wrong. The caller still goes on with its own checks.
    ASSERT_EQ(p.entries.size(), 2u);
    EXPECT_EQ(p.entries[0].ownerName, "ab");
    EXPECT_EQ(p.entries[0].petName, "c");
    EXPECT_EQ(p.entries[0].quality, 5u);
    EXPECT_EQ(p.entries[0].value, 999u);
    EXPECT_EQ(p.entries[1].ownerName, "d");
    EXPECT_EQ(p.entries[1].petName, "");
    EXPECT_EQ(p.entries[1].quality, 0u);
    EXPECT_EQ(p.entries[1].value, 1u);
}

// Integers in these payloads are varints whose lowest bits tell the length. One byte holds value *
// 2, two bytes hold value * 4 + 1, low byte first: 5 is 0a, and 300 gives 1201 = 0x04b1, so b1 04.
// 0xFFFFFFFF is shifted by five bits with 0x0f below it, giving ef ff ff ff 1f. Rows are filled by
// position, in the order of CodecCase's fields.
std::vector<CodecCase> PetCases() {
    return {
        // Growth 150 and 300 take two bytes; dan slot -1 is zigzag 1, 40001 takes three.
        {"add pet", In, 306, &MakeAddPet,
         {0x0a, 0xb1, 0x04, 0x06, 0x04, 0x00, 0x59, 0x02, 0x02, 0xfe, 0x02, 0x12, 0x02, 0x00, 0x1c, 0x13, 0xc4, 0x09},
         &CheckAddPet},
        {"pet list entry", In, 307, &MakeSynchPetEntry,
         {0x00, 0x0a, 0x00, 0x02, 0x06, 0x04, 0xc8, 0xc8, 0xc8, 0x00, 0x12, 0x02, 0x02, 0x02, 0x02}, &CheckSynchPetEntry},
        // The end marker 0xFFFFFFFF takes five bytes; the other fields still follow.
        {"pet list end marker", In, 307, &MakeSynchPetEnd,
         Cat({{0x02, 0xef, 0xff, 0xff, 0xff, 0x1f}, Bytes(9, 0x00), Bytes(4, 0x00)}), &CheckSynchPetEnd},
        {"carried pet of a unit", In, 311, &MakeSynchPlayerPet, {0xa1, 0x0f, 0x0a, 0x00}, &CheckSynchPlayerPet},
        // Each count right before its items.
        {"devour answer", In, 308, &MakeGobble, {0x02, 0x04, 0x04, 0x06, 0x02, 0x28}, &CheckGobble},
        {"devour request", Out, 308, &MakeGobble, {0x02, 0x04, 0x04, 0x06, 0x02, 0x28}, &CheckGobble},
        {"devour, nothing eaten", Out, 308, &MakeGobbleEmpty, {0x06, 0x00, 0x00}, &CheckGobbleEmpty},
        {"growth values in force", In, 312, &MakeResetAtt, {0x02, 0x21, 0x03, 0xb1, 0x04, 0x64}, &CheckResetAtt},
        {"accept growth values", Out, 314, &MakeSureReset, {0x04, 0x14, 0x28, 0x3c}, &CheckSureReset},
        {"pet ranking", In, 387, &MakeTopList,
         Cat({{0x0e}, Str("x"), {0x06, 0x02, 0x04, 0x02, 0x04}, Str("ab"), Str("c"), {0x0a, 0x9d, 0x0f}, Str("d"),
              Str(""), {0x00, 0x02}}),
         &CheckTopList},
    };
}

// A failed ASSERT inside the helper ends only that case; the loop carries on, and the trace names
// the case that failed.
TEST(PetPacketsCodec, RoundTripsWithHandMadeBytes) {
    for (const CodecCase& c : PetCases()) CheckRoundTrip(c);
}

// No row sets tailSlack because no payload here ends in a string, so every cut must be refused,
// those inside the four header bytes included. A new case ending in a string has to set it.
TEST(PetPacketsCodec, EveryCutFailsWithoutOverrun) {
    for (const CodecCase& c : PetCases()) CheckEveryCut(c);
}

TEST(PetPacketsCodec, OversizedCountsFail) {
    // Frame writes the true length into the header, so a wrong count is the only thing the reader
    // can object to. No row has a checker: what a refused packet holds afterwards is not tested.
    const RefusedCase refused[] = {
        // 100 devoured pets announced, three bytes left.
        {"100 pets, three bytes", In, 308, {0x02, 0xc8, 0x02, 0x04, 0x06}},
        // The egg count is checked as well.
        {"egg count 2^32-1", Out, 308, {0x02, 0x00, 0xef, 0xff, 0xff, 0xff, 0x1f}},
        // 2^32-1 ranking entries.
        {"ranking count 2^32-1", In, 387, {0x00, 0x00, 0x06, 0x00, 0x04, 0x02, 0xef, 0xff, 0xff, 0xff, 0x1f}},
        // Three entries announced, two present.
        {"three entries, two present", In, 387,
         Cat({{0x00, 0x00, 0x06, 0x00, 0x04, 0x02, 0x06}, Str("a"), Str("b"), {0x00, 0x00}, Str("c"), Str("d"),
              {0x00, 0x00}})},
    };
    for (const RefusedCase& r : refused) CheckRefused(r);
}

TEST(PetPacketsCodec, TranscriptLines) {
    // The id given here also selects the describer, since Describe looks the class up by the
    // packet's id and the direction.
    std::unique_ptr<NetPacket> gobble = MakeGobble(308);
    EXPECT_EQ(Describe(*gobble, Out), "petIndex=1 pets=[2 3] eggSlots=[20]");

    // Names in the ranking go through the redacting string field.
    std::unique_ptr<NetPacket> top = MakeTopList(387);
    // With redact set, names become byte counts ("ab" gives <2 bytes>) while numbers stay
    // readable.
    const std::string redacted = Describe(*top, In, true);
    EXPECT_NE(redacted.find("{ownerName=<2 bytes> petName=<1 bytes> quality=5 value=999}"), std::string::npos)
        << redacted;

    // The shared pet list class is described with its fields' names.
    std::unique_ptr<NetPacket> end = MakeSynchPetEnd(307);
    const std::string pet = Describe(*end, In);
    // rfind with position 0 can match only at the start, so this is a prefix test. The end marker
    // must print unsigned, not as -1.
    EXPECT_EQ(pet.rfind("owner=1 petRecordId=4294967295 experience=0", 0), 0u) << pet;
}

TEST(PetPacketsIds, EachDirectionHasItsClass) {
    // The same id may map to different classes by direction: 312 is NetPacket_PetResetAtt when
    // received and NetPacket_Int when sent. For a null row both Find and Create must return null.
    // isClass is left unset, so rows are checked by class name; the codec cases compare the C++
    // types.
    const IdClass ids[] = {
        {In, 306, "NetPacket_AddPet"},
        {In, 307, "NetPacketSynchPet"},
        {In, 308, "NetPacket_GobbleUpArray"},
        {In, 309, "NetPacket_Int"},
        {In, 310, "NetPacket_Int"},
        {In, 311, "NetPacket_SynchPlayerPet"},
        {In, 312, "NetPacket_PetResetAtt"},
        {In, 313, "NetPacket_IntIntInt"},
        {In, 315, "NetPacket_IntInt"},
        {In, 316, "NetPacket_Int"},
        {In, 317, "NetPacket_IntIntInt"},
        {In, 318, "NetPacket_IntInt"},
        {In, 319, "NetPacket_IntInt"},
        {In, 387, "NetPacket_PetSoltTopList"},
        {Out, 305, "NetPacket_Int"},
        {Out, 308, "NetPacket_GobbleUpArray"},
        {Out, 309, "NetPacket_Int"},
        {Out, 310, "NetPacket_Int"},
        {Out, 312, "NetPacket_Int"},
        {Out, 314, "NetPacket_PetSureReset"},
        {Out, 315, "NetPacket_IntInt"},
        {Out, 316, "NetPacket_Int"},
        {Out, 317, "NetPacket_IntIntInt"},
        {Out, 318, "NetPacket_IntInt"},
        {Out, 319, "NetPacket_IntInt"},
        {Out, 387, "NetPacket_Null"},
        // One direction only.
        {In, 305, nullptr},
        {In, 314, nullptr},
        {Out, 306, nullptr},
        {Out, 311, nullptr},
        {Out, 313, nullptr},
    };
    // The row count is deduced from the array, so an added row is checked without further edits.
    CheckIdClasses(ids);
}

}  // namespace petpackets_test

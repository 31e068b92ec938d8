/*
 * Tests the packets that load a hero, its subjects, its buddy and its wallets. Fill functions set
 * up a sample and Same functions compare two packets field by field; HeroCases ties each pair to
 * the exact payload expected, and one test runs all of those through round trips and cut input.
 * The remaining tests aim at what a plain round trip cannot show: the fixed capacity of a wallet
 * page, fields that vanish when a record id is zero, unset fields, and the redaction of strings in
 * descriptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packets/HeroPackets.h"
#include "PacketTestSupport.h"

namespace heropackets_test {

using Tessarine::GoodsNetDefine;
using Tessarine::NetDirection;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacketClass;
using Tessarine::NetPacketRegistry;
using Tessarine::NetPacket_DeleteSubject;
using Tessarine::NetPacket_EnableSubject;
using Tessarine::NetPacket_EnterScene;
using Tessarine::NetPacket_Int;
using Tessarine::NetPacket_IntInt;
using Tessarine::NetPacket_IntInt64;
using Tessarine::NetPacket_IntString;
using Tessarine::NetPacket_LoadHero;
using Tessarine::NetPacket_NewHero;
using Tessarine::NetPacket_Null;
using Tessarine::NetPacket_String;
using Tessarine::NetPacket_StringString;
using Tessarine::NetPacket_SynchBuddy;
using Tessarine::NetPacket_SynchSubject;
using Tessarine::NetPacket_WalletSynchClient;
using Tessarine::NetWriteStream;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Describe;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::IsA;
using packet_test_support::MakeCase;
using packet_test_support::ReadFrame;
using packet_test_support::Str;
using packet_test_support::U32;
using packet_test_support::Written;

const NetDirection In = NetDirection_Received;
const NetDirection Out = NetDirection_Sent;

// ---- samples and their comparisons ----

void FillNewHero(NetPacket_NewHero& p) {
    p.roleName = "Lin";
    p.profession = 3;
}
void SameNewHero(const NetPacket_NewHero& a, const NetPacket_NewHero& b) {
    EXPECT_EQ(a.roleName, b.roleName);
    EXPECT_EQ(a.profession, b.profession);
}

// The fields are chosen so that the encoded GUID is the run 10, 11, ... 1f. The first three fields
// are little-endian, so 0x13121110 gives 10 11 12 13, while Data4 is copied in order; a wrong byte
// order in any part breaks the run.
_GUID SampleGuid() {
    _GUID g;
    g.Data1 = 0x13121110;
    g.Data2 = 0x1514;
    g.Data3 = 0x1716;
    for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(0x18 + i);
    return g;
}

void FillLoadHero(NetPacket_LoadHero& p) {
    p.roleName = "r1";
    p.showName = "Show";
    // The flag shares the byte with the profession number: flag 0x80 and profession 2 go out
    // together as 0x82.
    p.profession = NetPacket_LoadHero::c_NoWalletRequestBit | 2;
    p.currency0 = 0x01020304;
    p.currency1 = 7;
    p.level = 45;
    p.xml = "<H/>";
    p.guid = SampleGuid();
    p.serverNumber = 0xA0B0C0D0;
    // secondText is left unset, which is why the expected payload closes with a single zero byte
    // after "pay".
    p.paymentText = "pay";
}
void SameLoadHero(const NetPacket_LoadHero& a, const NetPacket_LoadHero& b) {
    EXPECT_EQ(a.roleName, b.roleName);
    EXPECT_EQ(a.showName, b.showName);
    EXPECT_EQ(a.profession, b.profession);
    EXPECT_EQ(a.currency0, b.currency0);
    EXPECT_EQ(a.currency1, b.currency1);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.xml, b.xml);
    EXPECT_TRUE(a.guid == b.guid);
    EXPECT_EQ(a.serverNumber, b.serverNumber);
    EXPECT_EQ(a.paymentText, b.paymentText);
    EXPECT_EQ(a.secondText, b.secondText);
}

void FillSubjectPage(NetPacket_SynchSubject& p) {
    // Both sequence numbers are raw 16-bit little-endian values, so 2 is stored as 02 00 and not
    // in the variable-length form.
    p.sequenceA = 2;
    p.sequenceB = 0;
    p.name = "HeroState";
    p.xml = "<S a=\"1\"/>";
}
// The end marker is an ordinary packet of the same class with both sequences at -1 (ff ff ff ff)
// and empty strings. A reader must therefore keep the sign to recognise it.
void FillSubjectEnd(NetPacket_SynchSubject& p) {
    p.sequenceA = -1;
    p.sequenceB = -1;
}
void SameSynchSubject(const NetPacket_SynchSubject& a, const NetPacket_SynchSubject& b) {
    EXPECT_EQ(a.sequenceA, b.sequenceA);
    EXPECT_EQ(a.sequenceB, b.sequenceB);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.xml, b.xml);
}

void FillEnableLead(NetPacket_EnableSubject& p) {
    p.owner = 1;
    p.minorIndex = 2;
    p.name = "Skill";
    p.xml = "<x/>";
}
void FillEnableShown(NetPacket_EnableSubject& p) {
    // The owner is an unsigned variable-length number: 300 << 2 | 1 = 0x04b1, stored as b1 04. An
    // owner of 1, as in FillEnableLead, fits one byte as 02.
    p.owner = 300;
    // Unlike the owner, this is a raw signed 16-bit field, so -1 takes two bytes, ff ff.
    p.minorIndex = -1;
    p.name = "Famous";
}
void SameEnableSubject(const NetPacket_EnableSubject& a, const NetPacket_EnableSubject& b) {
    EXPECT_EQ(a.owner, b.owner);
    EXPECT_EQ(a.minorIndex, b.minorIndex);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.xml, b.xml);
}

void FillDeleteSubject(NetPacket_DeleteSubject& p) {
    p.name = "Mission";
}
void SameDeleteSubject(const NetPacket_DeleteSubject& a, const NetPacket_DeleteSubject& b) {
    EXPECT_EQ(a.name, b.name);
}

void FillEnterScene(NetPacket_EnterScene& p) {
    p.sceneName = "town";
    p.packKey = "pk_town";
    p.command = "cmd";
    // Coordinates are raw signed 32-bit values; a negative one checks that the sign survives, with
    // -5 stored as fb ff ff ff.
    p.x = -5;
    p.y = 1000;
    p.unitId = 0x11223344;
}
void SameEnterScene(const NetPacket_EnterScene& a, const NetPacket_EnterScene& b) {
    EXPECT_EQ(a.sceneName, b.sceneName);
    EXPECT_EQ(a.packKey, b.packKey);
    EXPECT_EQ(a.command, b.command);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.unitId, b.unitId);
}

void FillBuddy(NetPacket_SynchBuddy& p) {
    // Too large for the one-byte form, so it takes two: 1001 << 2 | 1 = 0x0fa5, stored as a5 0f.
    p.recordId = 1001;
    p.slot = 2;
    p.keptByte = 9;
    // The flag and the mode number share one raw byte, 0x80 | 1 = 0x81.
    p.mode = NetPacket_SynchBuddy::c_DismissedBit | 1;
    p.level = 30;
    p.exp = 300;
}
// With record id 0 the rest of the packet is absent, so the whole payload is one zero byte.
void FillNoBuddy(NetPacket_SynchBuddy& p) {
    p.recordId = 0;
}
void SameBuddy(const NetPacket_SynchBuddy& a, const NetPacket_SynchBuddy& b) {
    EXPECT_EQ(a.recordId, b.recordId);
    EXPECT_EQ(a.slot, b.slot);
    EXPECT_EQ(a.keptByte, b.keptByte);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.exp, b.exp);
    // No sample sets this field, yet the full form still carries it as the closing zero byte, so
    // it cannot be left out of the codec.
    EXPECT_EQ(a.unused, b.unused);
}

void FillWalletPage(NetPacket_WalletSynchClient& p) {
    p.unit = 0;
    // The flag 0x80 and wallet number 5 share a byte, 0x85. The description prints that byte
    // undivided, as wallet=133.
    p.wallet = NetPacket_WalletSynchClient::c_WalletCompleteBit | 5;
    // Only this many entries of the fixed goods array are sent, so the count has to be set by hand
    // to match the entries filled below.
    p.count = 2;
    p.goods[0].itemId = 1001;
    p.goods[0].slot = 3;
    p.goods[0].count = 20;
    p.goods[0].xml = "<G/>";
    // Slot and xml keep their defaults, so the second record is 0a 00 02 00: item 5, slot 0, count
    // 1, empty text.
    p.goods[1].itemId = 5;
    p.goods[1].count = 1;
}
// The special unit value goes out as ff, and the wallet and count bytes after it are zero.
void FillWalletsSent(NetPacket_WalletSynchClient& p) {
    p.unit = NetPacket_WalletSynchClient::c_AllWalletsUnit;
}
// Deliberately empty: a request is the packet as constructed, three zero bytes.
void FillWalletRequest(NetPacket_WalletSynchClient&) {}
void SameWallet(const NetPacket_WalletSynchClient& a, const NetPacket_WalletSynchClient& b) {
    EXPECT_EQ(a.unit, b.unit);
    EXPECT_EQ(a.wallet, b.wallet);
    // The counts must agree before the loop, which uses the first packet's count to index both
    // arrays. Entries beyond the count are not sent and so are not compared.
    ASSERT_EQ(a.count, b.count);
    for (unsigned int i = 0; i < a.count; ++i) {
        EXPECT_EQ(a.goods[i].itemId, b.goods[i].itemId);
        EXPECT_EQ(a.goods[i].slot, b.goods[i].slot);
        EXPECT_EQ(a.goods[i].count, b.goods[i].count);
        EXPECT_EQ(a.goods[i].xml, b.goods[i].xml);
    }
}

// The packets of the hero and subject loading exchange, each with the bytes
// it must produce; raw fields are spelled out byte by byte.
std::vector<CodecCase> HeroCases() {
    // Spelled out as a literal rather than computed from SampleGuid, so that the expected bytes do
    // not depend on the struct's layout in memory.
    const Bytes guidBytes = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                             0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f};
    // The last number of a row is the byte length of the string that ends the payload, or 0 when
    // there is none or it is empty: 10 for the subject page's xml, 7 for "Mission", 0 for the
    // load-hero row with its empty last text.
    return {
        MakeCase<NetPacket_NewHero>("new hero", Out, 39, &FillNewHero, Cat({Str("Lin"), {0x03}}), &SameNewHero,
                                    0),
        // Server number (d0 c0 b0 a0) before the GUID on the wire.
        MakeCase<NetPacket_LoadHero>("load hero", In, 40, &FillLoadHero,
                                     Cat({Str("r1"), Str("Show"), {0x82}, {0x04, 0x03, 0x02, 0x01}, U32(7), U32(45),
                                          Str("<H/>"), {0xd0, 0xc0, 0xb0, 0xa0}, guidBytes, Str("pay"), {0x00}}),
                                     &SameLoadHero, 0),
        MakeCase<NetPacket_SynchSubject>("subject page", In, 41, &FillSubjectPage,
                                         Cat({{0x02, 0x00}, {0x00, 0x00}, Str("HeroState"), Str("<S a=\"1\"/>")}),
                                         &SameSynchSubject, 10),
        MakeCase<NetPacket_SynchSubject>("end marker", In, 41, &FillSubjectEnd,
                                         {0xff, 0xff, 0xff, 0xff, 0x00, 0x00}, &SameSynchSubject, 0),
        MakeCase<NetPacket_EnableSubject>("enable, lead hero", In, 42, &FillEnableLead,
                                          Cat({{0x02}, {0x02, 0x00}, Str("Skill"), Str("<x/>")}),
                                          &SameEnableSubject, 4),
        MakeCase<NetPacket_EnableSubject>("enable, player on show", In, 42, &FillEnableShown,
                                          Cat({{0xb1, 0x04}, {0xff, 0xff}, Str("Famous"), {0x00}}),
                                          &SameEnableSubject, 0),
        MakeCase<NetPacket_DeleteSubject>("delete subject", In, 43, &FillDeleteSubject, Str("Mission"),
                                          &SameDeleteSubject, 7),
        MakeCase<NetPacket_EnterScene>("enter scene", In, 44, &FillEnterScene,
                                       Cat({Str("town"), Str("pk_town"), Str("cmd"), {0xfb, 0xff, 0xff, 0xff},
                                            {0xe8, 0x03, 0x00, 0x00}, {0x44, 0x33, 0x22, 0x11}}),
                                       &SameEnterScene, 0),
        MakeCase<NetPacket_SynchBuddy>("buddy", In, 58, &FillBuddy,
                                       {0xa5, 0x0f, 0x02, 0x09, 0x81, 0x3c, 0xb1, 0x04, 0x00}, &SameBuddy, 0),
        // Record id 0 stands alone.
        MakeCase<NetPacket_SynchBuddy>("no buddy", In, 58, &FillNoBuddy, {0x00}, &SameBuddy, 0),
        MakeCase<NetPacket_WalletSynchClient>(
            "wallet page", In, 67, &FillWalletPage,
            Cat({{0x00, 0x85, 0x04}, {0xa5, 0x0f, 0x06, 0x28}, Str("<G/>"), {0x0a, 0x00, 0x02, 0x00}}), &SameWallet,
            0),
        MakeCase<NetPacket_WalletSynchClient>("all wallets sent", In, 67, &FillWalletsSent, {0xff, 0x00, 0x00},
                                              &SameWallet, 0),
        MakeCase<NetPacket_WalletSynchClient>("wallet echo", Out, 67, &FillWalletPage,
                                              Cat({{0x00, 0x85, 0x04}, {0xa5, 0x0f, 0x06, 0x28}, Str("<G/>"),
                                                   {0x0a, 0x00, 0x02, 0x00}}),
                                              &SameWallet, 0),
        MakeCase<NetPacket_WalletSynchClient>("wallet request", Out, 67, &FillWalletRequest, {0x00, 0x00, 0x00},
                                              &SameWallet, 0),
    };
}

TEST(HeroPacketsCodec, RoundTripsWithHandMadeBytes) {
    for (const CodecCase& c : HeroCases()) {
        CheckRoundTrip(c);
        CheckEveryCut(c);
    }
}

TEST(HeroPacketsCodec, IdsUseTheClassOfTheirDirection) {
    // A row names the expected class both as text and as a C++ type, so both need changing
    // together. The last value is false throughout because these ids belong to the game connection
    // and not the server-list one.
    const IdClass rows[] = {
        {In, 39, "NetPacket_Null", &IsA<NetPacket_Null>, false},
        {In, 40, "NetPacket_LoadHero", &IsA<NetPacket_LoadHero>, false},
        {In, 41, "NetPacket_SynchSubject", &IsA<NetPacket_SynchSubject>, false},
        {In, 42, "NetPacket_EnableSubject", &IsA<NetPacket_EnableSubject>, false},
        {In, 43, "NetPacket_DeleteSubject", &IsA<NetPacket_DeleteSubject>, false},
        {In, 44, "NetPacket_EnterScene", &IsA<NetPacket_EnterScene>, false},
        {In, 58, "NetPacket_SynchBuddy", &IsA<NetPacket_SynchBuddy>, false},
        {In, 60, "NetPacket_Int", &IsA<NetPacket_Int>, false},
        {In, 67, "NetPacket_WalletSynchClient", &IsA<NetPacket_WalletSynchClient>, false},
        {In, 113, "NetPacket_IntInt", &IsA<NetPacket_IntInt>, false},
        {In, 114, "NetPacket_IntInt64", &IsA<NetPacket_IntInt64>, false},
        {In, 115, "NetPacket_IntInt", &IsA<NetPacket_IntInt>, false},
        {In, 116, "NetPacket_IntInt", &IsA<NetPacket_IntInt>, false},
        {In, 390, "NetPacket_String", &IsA<NetPacket_String>, false},
        {Out, 39, "NetPacket_NewHero", &IsA<NetPacket_NewHero>, false},
        {Out, 41, "NetPacket_Int", &IsA<NetPacket_Int>, false},
        {Out, 53, "NetPacket_IntString", &IsA<NetPacket_IntString>, false},
        {Out, 56, "NetPacket_StringString", &IsA<NetPacket_StringString>, false},
        {Out, 58, "NetPacket_Int", &IsA<NetPacket_Int>, false},
        {Out, 67, "NetPacket_WalletSynchClient", &IsA<NetPacket_WalletSynchClient>, false},
        {Out, 135, "NetPacket_Null", &IsA<NetPacket_Null>, false},
        {Out, 137, "NetPacket_Int", &IsA<NetPacket_Int>, false},
    };
    CheckIdClasses(rows);
}

// ---- the wallet page's fixed capacity ----

// A page of n one-byte-field records (item 1, slot 1, count 1, empty XML),
// announcing `announced` records.
Bytes WalletPayload(unsigned int announced, unsigned int n) {
    // The count goes through the real writer because its encoded length varies: 16 takes one byte
    // (0x20), 0x7FFFFFFF takes five.
    NetWriteStream count;
    count.WriteUInt32(announced);
    // Unit 0 and wallet 1, the two raw bytes in front of the count.
    Bytes out = {0x00, 0x01};
    out.insert(out.end(), count.buffer.begin(), count.buffer.end());
    // The number of records follows n alone, so a payload can announce more records than it holds.
    // In each record the value 1 is encoded as 02 three times and the empty xml as 00.
    for (unsigned int i = 0; i < n; ++i) out.insert(out.end(), {0x02, 0x02, 0x02, 0x00});
    return out;
}

TEST(HeroPacketsWallet, CountsBeyondTheCapacityFail) {
    struct Row {
        const char* label;
        unsigned int announced;
        unsigned int present;
        bool ok;
    } const rows[] = {
        {"full page", 16, 16, true},
        {"one past the capacity, records present", 17, 17, false},
        {"far past the capacity", 0x7FFFFFFF, 20, false},
        {"count beyond the bytes", 10, 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        NetPacket_WalletSynchClient p(0);
        // The marker sits in the last slot, index 15. With 17 records announced and present, a
        // reader that filled the 16 slots before refusing would overwrite it, so its survival
        // shows that the count is checked first.
        p.goods[NetPacket_WalletSynchClient::c_MaxGoods - 1].itemId = 77;  // a slot a bad read must not touch
        const bool ok = ReadFrame(p, Frame(67, WalletPayload(r.announced, r.present)));
        EXPECT_EQ(ok, r.ok);
        // Holds after a failed read as well: a count left above the capacity would send any later
        // loop over the goods past the end of the array.
        EXPECT_LE(p.count, NetPacket_WalletSynchClient::c_MaxGoods);
        if (ok) {
            EXPECT_EQ(p.count, r.announced);
            // A successful read must reach the last announced record; for the full page that is
            // slot 15, where the marker 77 gives way to item 1.
            EXPECT_EQ(p.goods[r.announced - 1].itemId, 1u);
        } else {
            EXPECT_EQ(p.goods[NetPacket_WalletSynchClient::c_MaxGoods - 1].itemId, 77u);
        }
    }
}

TEST(HeroPacketsWallet, WritingNeverPassesTheCapacity) {
    NetPacket_WalletSynchClient p(67);
    for (GoodsNetDefine& g : p.goods) g.itemId = g.slot = g.count = 1;
    p.unit = 0;
    p.wallet = 1;
    // Deliberately more than the 16 entries the array holds. The writer has to lower the announced
    // count as well as the number of records, because a frame announcing 20 with 16 present could
    // not be read back.
    p.count = 20;
    EXPECT_EQ(Written(p), Frame(67, WalletPayload(16, 16)));
}

// ---- conditional and unset fields ----

TEST(HeroPacketsBuddy, RecordIdZeroEndsThePacket) {
    NetPacket_SynchBuddy p(58);
    FillBuddy(p);
    // The other fields keep the values from FillBuddy, so the single expected byte proves that the
    // writer skips them rather than that they happened to be zero.
    p.recordId = 0;
    EXPECT_EQ(Written(p), Frame(58, {0x00}));

    // Bytes after a zero record id are not fields.
    NetPacket_SynchBuddy back(0);
    // The trailing bytes are nonzero so that reading them by mistake would show, for example as
    // slot 5 in place of 0.
    const Bytes frame = Frame(58, {0x00, 0x05, 0x06, 0x07, 0x08});
    unsigned long end = 0;
    ASSERT_TRUE(ReadFrame(back, frame, &end));
    // Four bytes come before the payload, so position 5 means that reading stopped right after the
    // record id; leftover bytes do not make the read fail.
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(back.slot, 0);
    EXPECT_EQ(back.keptByte, 0);
    EXPECT_EQ(back.mode, 0);
}

TEST(HeroPacketsRequests, UnsetFieldsAreSentAsZero) {
    NetPacket_NewHero hero(39);
    // Constructors have to clear their fields for this to hold: an empty name and profession 0
    // make two zero bytes.
    EXPECT_EQ(Written(hero), Frame(39, {0x00, 0x00}));
    NetPacket_WalletSynchClient wallet(67);
    EXPECT_EQ(Written(wallet), Frame(67, {0x00, 0x00, 0x00}));
}

TEST(HeroPacketsDescribe, TranscriptLinesRedactStrings) {
    NetPacket_NewHero hero(39);
    FillNewHero(hero);
    EXPECT_EQ(Describe(hero, Out, false), "roleName=\"Lin\" profession=3");
    // Only the string is hidden, and its length is still shown; the profession prints the same in
    // both modes.
    EXPECT_EQ(Describe(hero, Out, true), "roleName=<3 bytes> profession=3");

    NetPacket_WalletSynchClient wallet(67);
    FillWalletPage(wallet);
    const std::string line = Describe(wallet, Out, true);
    // Searches for the start of the line and the first record only, so the text printed for the
    // second record is not pinned. The line is added to the failure message because the comparison
    // with npos shows nothing useful.
    EXPECT_NE(line.find("unit=0 wallet=133 goods=[{itemId=1001 slot=3 count=20 xml=<4 bytes>}"), std::string::npos)
        << line;

    // Every class of this file has a describer.
    for (const char* name : {"NetPacket_LoadHero", "NetPacket_SynchSubject", "NetPacket_EnableSubject",
                             "NetPacket_DeleteSubject", "NetPacket_EnterScene", "NetPacket_SynchBuddy"}) {
        // Looks classes up by name, so this also fails when one of them is not registered at all.
        // The ASSERT below guards the use of the pointer after it.
        const NetPacketClass* cls = NetPacketRegistry::Instance().FindClass(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_NE(cls->describe, nullptr) << name;
    }
}

}  // namespace heropackets_test

/*
 * Checks the friend, guild and applicant packets against expected bytes, from fields to bytes and
 * back. The helpers come in pairs: a Fill function sets the fields and a Bytes function builds, on
 * its own, the payload those fields must give, so both sides of a pair have to change together.
 * One table runs its cases whole and cut short; further tests push counts above the array capacity
 * on reading and on writing, then look at name lookup and at the class of each id. The Fill
 * functions stop at the array size while the Bytes functions do not, which lets the refusal test
 * build oversized pages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packets/SocietyPackets.h"
#include "PacketTestSupport.h"

namespace societypackets_test {

using Tessarine::ApplicantListNetDefine;
using Tessarine::GuildListNetDefine;
using Tessarine::GuildMemberNetDefine;
using Tessarine::NetDirection_Received;
using Tessarine::NetDirection_Sent;
using Tessarine::NetPacket;
using Tessarine::NetPacket_FlashSociety;
using Tessarine::NetPacket_SynchApplicant;
using Tessarine::NetPacket_SynchApplicantList;
using Tessarine::NetPacket_SynchGuildInfo;
using Tessarine::NetPacket_SynchGuildList;
using Tessarine::NetPacket_SynchGuildMemberList;
using Tessarine::NetPacket_SynchMember;
using Tessarine::NetPacket_UpdateSociety;
using packet_test_support::As;
using packet_test_support::Bytes;
using packet_test_support::Cat;
using packet_test_support::CheckEveryCut;
using packet_test_support::CheckIdClasses;
using packet_test_support::CheckRefused;
using packet_test_support::CheckRoundTrip;
using packet_test_support::CodecCase;
using packet_test_support::Frame;
using packet_test_support::IdClass;
using packet_test_support::RefusedCase;
using packet_test_support::Sample;
using packet_test_support::Str;
using packet_test_support::U16;
using packet_test_support::U32;
using packet_test_support::Written;

// Guild list rows "g0".."gN", master "m", level i, i+1 members, flags i & 1, value 1000 + i.
void FillGuildRows(NetPacket_SynchGuildList& p, unsigned int n) {
    // The count takes n as given, even where the loop below stops at the capacity. The cast keeps
    // only the low byte, so n must stay below 256 to mean what it says.
    p.rowCount = static_cast<unsigned char>(n);
    for (unsigned int i = 0; i < n && i < NetPacket_SynchGuildList::c_MaxRows; ++i) {
        GuildListNetDefine& r = p.rows[i];
        // The temporary string lives only until the end of this statement, so the assignment has
        // to take the characters over here.
        r.name = ("g" + std::to_string(i)).c_str();
        r.master = "m";
        r.level = static_cast<unsigned char>(i);
        r.memberCount = static_cast<unsigned char>(i + 1);
        r.flags = static_cast<unsigned char>(i & 1);
        r.shownValue = 1000 + i;
    }
}

// Payload form of the rows FillGuildRows sets: name, master, three raw bytes and a four-byte
// value. Row 1 is "g1", "m", 1, 2, 1 and 1001. There is no cap on n, since the refusal test needs
// an eighth row.
Bytes GuildRowBytes(unsigned int n) {
    Bytes out;
    for (unsigned int i = 0; i < n; ++i) {
        out = Cat({out, Str("g" + std::to_string(i)), Str("m"),
                   {static_cast<unsigned char>(i), static_cast<unsigned char>(i + 1),
                    static_cast<unsigned char>(i & 1)},
                   U32(1000 + i)});
    }
    return out;
}

// Applicants "a0".. with level 256 + i, profession i % 3 + 1.
Bytes ApplicantBytes(unsigned int n) {
    Bytes out;
    for (unsigned int i = 0; i < n; ++i) {
        // Applicant 4 gives "a4", level 260 and profession 4 % 3 + 1 = 2. Levels start at 256 to
        // make the high byte non-zero, so a writer that kept only one byte of the level would
        // fail.
        out = Cat({out, Str("a" + std::to_string(i)), U16(256 + i), {static_cast<unsigned char>(i % 3 + 1)}});
    }
    return out;
}

// Field-side twin of ApplicantBytes. The loop stops at the array size, while the count byte still
// takes the full n.
void FillApplicants(NetPacket_SynchApplicantList& p, unsigned int n) {
    p.count = static_cast<unsigned char>(n);
    for (unsigned int i = 0; i < n && i < NetPacket_SynchApplicantList::c_MaxApplicants; ++i) {
        p.applicants[i].name = ("a" + std::to_string(i)).c_str();
        p.applicants[i].level = static_cast<unsigned short>(256 + i);
        p.applicants[i].profession = static_cast<unsigned char>(i % 3 + 1);
    }
}

// Members "m0".. with level i, profession 0x10 | 1, online elder, contribution
// 70000 + i, combat 0x01020304.
Bytes MemberBytes(unsigned int n) {
    Bytes out;
    for (unsigned int i = 0; i < n; ++i) {
        // Order on the wire is name, two-byte level, profession byte, flags byte, contribution,
        // combat value. Contributions start above 65535, so they can't pass through a 16-bit field
        // unharmed.
        out = Cat({out, Str("m" + std::to_string(i)), U16(i), {0x11, 0x05}, U32(70000 + i), U32(0x01020304)});
    }
    return out;
}

void FillMembers(NetPacket_SynchGuildMemberList& p, unsigned int n) {
    p.count = static_cast<unsigned char>(n);
    // The bound protects the array. The values below must match MemberBytes field by field, or the
    // page of ten fails its byte comparison.
    for (unsigned int i = 0; i < n && i < NetPacket_SynchGuildMemberList::c_MaxMembers; ++i) {
        GuildMemberNetDefine& m = p.members[i];
        m.name = ("m" + std::to_string(i)).c_str();
        m.level = static_cast<unsigned short>(i);
        m.profession = 0x11;
        m.flags = 0x05;
        m.contribution = 70000 + i;
        m.combatValue = 0x01020304;
    }
}

// Serves ids 125 and 126 alike, as NetPacket_FlashSociety can be filled through a
// NetPacket_UpdateSociety reference. The values are those spelled out in c_SocietyPayload.
void FillSociety(NetPacket_UpdateSociety& p) {
    p.name = "Ann";
    p.level = 0x0102;
    p.profession = 2;
    p.flags = 0x0B;
    p.kept = 7;
    p.shownNumber = 9;
    p.stealableFields = 0x21;
    p.keptValue = 300;
}

// After the name come the level as two raw bytes, low byte first, then profession, flags, kept,
// shownNumber and stealableFields as one raw byte each. Only keptValue is a varint: 0xb1 0x04 is
// 0x04b1 = 1201, and 1201 >> 2 = 300.
const Bytes c_SocietyPayload = Cat({Str("Ann"), {0x02, 0x01, 0x02, 0x0B, 0x07, 0x09, 0x21, 0xb1, 0x04}});

// Shared by both friend entry cases. With the flags 0x0B all three queries must say yes; the
// all-zero entry in the table expects no from the same three.
void CheckSociety(const NetPacket& b) {
    const NetPacket_UpdateSociety& p = As<NetPacket_UpdateSociety>(b);
    EXPECT_EQ(p.level, 0x0102);  // raw little-endian
    EXPECT_TRUE(p.IsFriend());
    EXPECT_TRUE(p.IsOnline());
    EXPECT_TRUE(p.ThroneIsFree());
    EXPECT_EQ(p.keptValue, 300u);
}

TEST(SocietyPacketsRoundTrip, EveryClassBothWays) {
    // A row gives a name, direction, id, filled packet and expected payload, and may add a check
    // on field values. Rows made with nullptr in place of a fill function use a packet with its
    // default values, which is how the empty page and the end markers arise.
    const CodecCase cases[] = {
        {"friend entry (125)", NetDirection_Received, 125, Sample<NetPacket_UpdateSociety>(FillSociety),
         c_SocietyPayload, CheckSociety},
        {"friend entry flash (126)", NetDirection_Received, 126, Sample<NetPacket_FlashSociety>(FillSociety),
         c_SocietyPayload, CheckSociety},
        {"black-list entry, offline", NetDirection_Received, 125,
         Sample<NetPacket_UpdateSociety>([](NetPacket_UpdateSociety& p) { p.name = ""; }),
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         [](const NetPacket& b) {
             // The nine zero bytes are one for the empty name, two for the level, five for the
             // single-byte fields and one for the varint keptValue.
             const NetPacket_UpdateSociety& p = As<NetPacket_UpdateSociety>(b);
             EXPECT_FALSE(p.IsFriend());
             EXPECT_FALSE(p.IsOnline());
             EXPECT_FALSE(p.ThroneIsFree());
         }},
        {"guild information with two skills (159)", NetDirection_Received, 159,
         Sample<NetPacket_SynchGuildInfo>([](NetPacket_SynchGuildInfo& p) {
             // The fields before the strings have fixed sizes: 1 + 4 + 1 + 4 + 1 + 4 + 4 + 8 = 27
             // bytes. The refused skill cases further down start with 27 zero bytes for this
             // reason and must change with this layout.
             p.level = 5;
             p.experience = 0x01020304;
             p.memberCount = 12;
             p.rank = 0x0A0B0C0D;
             p.unread = 0xEE;
             p.contribution = 1000;
             p.savings = 0x10000;
             p.clearTime = 0x0102030405060708ull;
             p.name = "G";
             p.master = "M";
             p.announcement = "";
             // Skills have no fixed array. Their number follows the three strings as a four-byte
             // value, then each skill adds progress before skillId, eight bytes in all.
             p.skills.resize(2);
             p.skills[0].progress = 3;
             p.skills[0].skillId = 7001;
             p.skills[1].progress = 0xFFFFFFFF;
             p.skills[1].skillId = 7002;
         }),
         Cat({{0x05, 0x04, 0x03, 0x02, 0x01, 0x0C, 0x0D, 0x0C, 0x0B, 0x0A, 0xEE},
              U32(1000),
              U32(0x10000),
              {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
              Str("G"),
              Str("M"),
              Str(""),
              U32(2),
              U32(3),
              U32(7001),
              U32(0xFFFFFFFF),
              U32(7002)}),
         [](const NetPacket& b) {
             // Eight different bytes, so swapping the two 32-bit halves would be noticed as well
             // as a wrong order within them.
             const NetPacket_SynchGuildInfo& p = As<NetPacket_SynchGuildInfo>(b);
             EXPECT_EQ(p.clearTime, 0x0102030405060708ull);
             // Must be a fatal check, because indexing a shorter vector below would be undefined
             // behaviour.
             ASSERT_EQ(p.skills.size(), 2u);
             EXPECT_EQ(p.skills[1].progress, 0xFFFFFFFFu);
             EXPECT_EQ(p.skills[1].skillId, 7002u);
         }},
        {"guild list first page: honour names follow", NetDirection_Received, 160,
         Sample<NetPacket_SynchGuildList>([](NetPacket_SynchGuildList& p) {
             // A start of 0 marks the first page, and only then does the honour string follow the
             // rows. start and total are varints, the stamp has four fixed bytes and the row count
             // is one raw byte.
             p.start = 0;
             p.total = 300;
             p.stamp = 0xA1B2C3D4;
             FillGuildRows(p, 2);
             p.honourNames = "g1;g0";
         }),
         Cat({{0x00, 0xb1, 0x04}, U32(0xA1B2C3D4), {0x02}, GuildRowBytes(2), Str("g1;g0")}),
         [](const NetPacket& b) {
             const NetPacket_SynchGuildList& p = As<NetPacket_SynchGuildList>(b);
             EXPECT_EQ(p.total, 300u);
             // FillGuildRows sets flags to i & 1, so row 1 has the bit set and row 0 does not.
             EXPECT_TRUE(p.rows[1].TakesNoApplications());
             EXPECT_FALSE(p.rows[0].TakesNoApplications());
             EXPECT_EQ(std::string(p.honourNames.c_str()), "g1;g0");
         },
         5},
        {"guild list later page: no honour names, full 7 rows", NetDirection_Received, 160,
         Sample<NetPacket_SynchGuildList>([](NetPacket_SynchGuildList& p) {
             p.start = 7;
             p.total = 14;
             p.stamp = 1;
             FillGuildRows(p, 7);
             // Set although this page starts at 7: the text must not reach the payload, and the
             // packet read back must have an empty string.
             p.honourNames = "not sent";
         }),
         Cat({{0x0e, 0x1c}, U32(1), {0x07}, GuildRowBytes(7)}),
         [](const NetPacket& b) {
             const NetPacket_SynchGuildList& p = As<NetPacket_SynchGuildList>(b);
             EXPECT_EQ(p.rowCount, 7);
             EXPECT_TRUE(p.honourNames.IsEmpty());
         }},
        {"guild list empty first page", NetDirection_Received, 160, Sample<NetPacket_SynchGuildList>(nullptr),
         Cat({{0x00, 0x00}, U32(0), {0x00}, Str("")})},
        {"applicant added (168)", NetDirection_Received, 168,
         Sample<NetPacket_SynchApplicant>([](NetPacket_SynchApplicant& p) {
             ApplicantListNetDefine& a = p.applicant;
             a.name = "Bo";
             // The two bytes differ so that the expected 0x01, 0x02 fixes the order, low byte
             // first.
             a.level = 0x0201;
             a.profession = 3;
         }),
         Cat({Str("Bo"), {0x01, 0x02, 0x03}})},
        {"applicant page of 12 (161)", NetDirection_Received, 161,
         Sample<NetPacket_SynchApplicantList>([](NetPacket_SynchApplicantList& p) { FillApplicants(p, 12); }),
         Cat({{12}, ApplicantBytes(12)})},
        {"applicant list end (161)", NetDirection_Received, 161, Sample<NetPacket_SynchApplicantList>(nullptr),
         {0x00}},
        {"member joined (174)", NetDirection_Received, 174,
         Sample<NetPacket_SynchMember>([](NetPacket_SynchMember& p) {
             GuildMemberNetDefine& m = p.member;
             m.name = "Cy";
             m.level = 60;
             m.profession = 0x23;
             m.flags = 0x03;
             m.contribution = 0x11223344;
             m.combatValue = 5;
         }),
         Cat({Str("Cy"), U16(60), {0x23, 0x03}, U32(0x11223344), U32(5)}),
         [](const NetPacket& b) {
             const GuildMemberNetDefine& m = As<NetPacket_SynchMember>(b).member;
             // 0x23 must give 3, the low four bits, so the 2 in the upper half must not leak into
             // the id.
             EXPECT_EQ(m.ProfessionId(), 3);
             EXPECT_TRUE(m.IsOnline());
             // The flags 0x03 fit bit 0 as online and the position above it: 3 >> 1 = 1. The
             // members in the page of ten carry 0x05, and 5 >> 1 = 2.
             EXPECT_EQ(m.Position(), 1);
         }},
        {"member page of 10 (162)", NetDirection_Received, 162,
         Sample<NetPacket_SynchGuildMemberList>([](NetPacket_SynchGuildMemberList& p) { FillMembers(p, 10); }),
         Cat({{10}, MemberBytes(10)}),
         [](const NetPacket& b) {
             const NetPacket_SynchGuildMemberList& p = As<NetPacket_SynchGuildMemberList>(b);
             // Stops here on a wrong count, as the tenth member is looked at next.
             ASSERT_EQ(p.count, 10);
             EXPECT_EQ(p.members[9].contribution, 70009u);
             EXPECT_EQ(p.members[9].Position(), 2);
         }},
        {"member list end (162)", NetDirection_Received, 162, Sample<NetPacket_SynchGuildMemberList>(nullptr),
         {0x00}},
    };
    for (const CodecCase& c : cases) {
        CheckRoundTrip(c);
        // Each payload is also tried cut short, so a new row must give a payload whose shorter
        // forms are incomplete.
        CheckEveryCut(c);
    }
}

TEST(SocietyPacketsLists, CountsAboveCapacityFailWithoutOverrun) {
    // A refused page keeps no rows.
    const auto noRows = [](const NetPacket& p) { EXPECT_EQ(As<NetPacket_SynchGuildList>(p).rowCount, 0); };
    // The frame with 8 rows is complete down to its honour string, so only the capacity can refuse
    // it, and the same goes for 13 applicants and 11 members. Mind the brackets: {8} is the single
    // byte 8, while Bytes(27, 0) is 27 zero bytes.
    const RefusedCase cases[] = {
        {"8 guild rows", NetDirection_Received, 160, Cat({{0x00, 0x10}, U32(0), {8}, GuildRowBytes(8), Str("")}),
         noRows},
        {"255 guild rows", NetDirection_Received, 160, Cat({{0x00, 0x10}, U32(0), {255}, GuildRowBytes(8)}), noRows},
        {"13 applicants", NetDirection_Received, 161, Cat({{13}, ApplicantBytes(13)})},
        {"11 members", NetDirection_Received, 162, Cat({{11}, MemberBytes(11)})},
        // More skills than the frame could hold.
        {"guild skills beyond the frame", NetDirection_Received, 159,
         Cat({Bytes(27, 0), Str(""), Str(""), Str(""), U32(0x10000000), U32(1), U32(2)})},
        {"guild skills within the bound, beyond the bytes", NetDirection_Received, 159,
         Cat({Bytes(27, 0), Str(""), Str(""), Str(""), U32(100), U32(1), U32(2)})},
    };
    // In both skill cases only eight bytes, one skill, follow the count. 100 skills would need 800
    // bytes, so that read has to fail at the second skill, whereas 0x10000000 is too large to be
    // accepted as a count at all.
    for (const RefusedCase& c : cases) CheckRefused(c);
}

TEST(SocietyPacketsLists, WritingNeverExceedsCapacity) {
    NetPacket_SynchGuildList list(160);
    // A start other than 0 keeps the honour string out, so the expected frame ends with the
    // seventh row.
    list.start = 7;
    FillGuildRows(list, 7);
    // Raised only after filling, so the seven rows are valid and just the count is wrong. The
    // writer must send 7 both as the count byte and as the number of rows.
    list.rowCount = 200;
    EXPECT_EQ(Written(list), Frame(160, Cat({{0x0e, 0x00}, U32(0), {7}, GuildRowBytes(7)})));

    NetPacket_SynchApplicantList applicants(161);
    FillApplicants(applicants, 12);
    // One above the capacity, the smallest count that has to be clamped.
    applicants.count = 13;
    EXPECT_EQ(Written(applicants), Frame(161, Cat({{12}, ApplicantBytes(12)})));

    NetPacket_SynchGuildMemberList members(162);
    FillMembers(members, 10);
    // The largest value the count byte can hold; ten members must still be all that is written.
    members.count = 255;
    EXPECT_EQ(Written(members), Frame(162, Cat({{10}, MemberBytes(10)})));
}

TEST(SocietyPacketsGuildMember, PositionAndProfessionNames) {
    const struct {
        // One value is looked up in both name tables. 0 names a position but no profession, while
        // 4 and -1 lie outside both and must give null instead of reading past a table.
        int value;
        const char* position;
        const char* profession;
    } cases[] = {
        {0, "无", nullptr}, {1, "宗主", "力煞"}, {2, "长老", "武魂"},
        {3, "门众", "冥炎"}, {4, nullptr, nullptr}, {-1, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Adds the value to a failure message, which otherwise would not tell which row of the
        // table failed.
        SCOPED_TRACE(c.value);
        const char* pos = GuildMemberNetDefine::PositionName(c.value);
        const char* prof = GuildMemberNetDefine::ProfessionName(c.value);
        // A null result is replaced by a marker text, because building a std::string from a null
        // pointer is undefined. Comparing strings also checks the characters and not the pointers.
        EXPECT_EQ(pos ? std::string(pos) : std::string("(null)"), c.position ? c.position : "(null)");
        EXPECT_EQ(prof ? std::string(prof) : std::string("(null)"), c.profession ? c.profession : "(null)");
    }
}

TEST(SocietyPacketsIds, ClassOfEachIdPerDirection) {
    // The same id may stand for different classes by direction: 160 is the guild list when
    // received but NetPacket_IntInt when sent. Both directions therefore need their own rows.
    const IdClass ids[] = {
        {NetDirection_Received, 122, "NetPacket_String"},
        {NetDirection_Received, 124, "NetPacket_String"},
        {NetDirection_Received, 125, "NetPacket_UpdateSociety"},
        {NetDirection_Received, 126, "NetPacket_FlashSociety"},
        {NetDirection_Received, 159, "NetPacket_SynchGuildInfo"},
        {NetDirection_Received, 160, "NetPacket_SynchGuildList"},
        {NetDirection_Received, 161, "NetPacket_SynchApplicantList"},
        {NetDirection_Received, 162, "NetPacket_SynchGuildMemberList"},
        {NetDirection_Received, 163, "NetPacket_String"},
        {NetDirection_Received, 165, "NetPacket_String"},
        {NetDirection_Received, 166, "NetPacket_Null"},
        {NetDirection_Received, 167, "NetPacket_String"},
        {NetDirection_Received, 168, "NetPacket_SynchApplicant"},
        {NetDirection_Received, 169, "NetPacket_String"},
        {NetDirection_Received, 170, "NetPacket_String"},
        {NetDirection_Received, 172, "NetPacket_String"},
        {NetDirection_Received, 173, "NetPacket_String"},
        {NetDirection_Received, 174, "NetPacket_SynchMember"},
        {NetDirection_Received, 178, "NetPacket_IntString"},
        {NetDirection_Received, 179, "NetPacket_IntString"},
        {NetDirection_Received, 181, "NetPacket_IntString"},
        {NetDirection_Received, 182, "NetPacket_IntString"},
        {NetDirection_Received, 183, "NetPacket_StringString"},
        {NetDirection_Received, 189, "NetPacket_String"},
        {NetDirection_Received, 190, "NetPacket_Int"},
        {NetDirection_Sent, 121, "NetPacket_String"},
        {NetDirection_Sent, 122, "NetPacket_String"},
        {NetDirection_Sent, 123, "NetPacket_String"},
        {NetDirection_Sent, 158, "NetPacket_String"},
        {NetDirection_Sent, 160, "NetPacket_IntInt"},
        {NetDirection_Sent, 161, "NetPacket_Null"},
        {NetDirection_Sent, 162, "NetPacket_Null"},
        {NetDirection_Sent, 163, "NetPacket_Null"},
        {NetDirection_Sent, 164, "NetPacket_String"},
        {NetDirection_Sent, 166, "NetPacket_Null"},
        {NetDirection_Sent, 167, "NetPacket_String"},
        {NetDirection_Sent, 169, "NetPacket_String"},
        {NetDirection_Sent, 171, "NetPacket_String"},
        {NetDirection_Sent, 172, "NetPacket_String"},
        {NetDirection_Sent, 186, "NetPacket_IntString"},
        {NetDirection_Sent, 187, "NetPacket_String"},
        {NetDirection_Sent, 189, "NetPacket_String"},
        {NetDirection_Sent, 190, "NetPacket_Int"},
    };
    CheckIdClasses(ids);
}

}  // namespace societypackets_test

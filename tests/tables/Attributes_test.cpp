// The record base and the table template: reading a table file's root (the
// nextID rules, ReuseID and Version), id order and the lookups, the stop at a
// repeated GUID, writing, the GUID hash and record copies.

#include "tables/Attributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XmlParse.h"
#include "cocos2d/CCCommon.h"

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::Attributes;

namespace attributes_test {

// A small record: the base fields and one number of its own; counts how many
// records were read so a test sees where reading stopped.
class AttListTestRecord : public Attributes {
public:
    // The base takes the tag for its own fields; Level has to be set to zero here.
    explicit AttListTestRecord(_Ctor tag) : Attributes(tag), Level(0) {}
    // Handles both directions: the base does ID, Guid and Name, then Level is added. The result is
    // 1 whatever the node holds, so a record with missing attributes doesn't stop the table.
    signed char SerializeXml(XmlNode& node, signed char bRead) override {
        // Counts at the start of a read, before the table can look at the GUID, so a record that
        // is then refused is counted too.
        if (bRead) ++s_reads;
        Attributes::SerializeXml(node, bRead);
        Tessarine::SerializeXmlAttCvtEx(bRead, node, "Level", Level);
        return 1;
    }
    int32_t Level;
    // Shared by all records of this type, so the fixture must reset it before each test.
    static int s_reads;
};
int AttListTestRecord::s_reads = 0;

std::mutex g_attListLogMutex;
std::vector<std::string> g_attListLog;
// The log handler is a plain function without a context argument, so the lines go into a global
// list. The mutex guards the append, and a null line is stored as empty text.
void CaptureAttListLog(const char* line) {
    std::lock_guard<std::mutex> lock(g_attListLogMutex);
    g_attListLog.push_back(line ? line : "");
}

// Puts n in the first group and its low byte in the last: 1 gives
// 00000001-0000-0000-0000-000000000001. The 36 characters and the terminator fit the 40 bytes.
std::string GuidText(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-0000-0000-0000-0000000000%02X", n, n & 0xFF);
    return text;
}

// Goes through the text form, so the keys used for lookups match what the table gets from the XML.
_GUID GuidOf(unsigned n) {
    return _String2Guid(GuidText(n).c_str());
}

// "<item ID=.. Guid=.. Name=../>" for each (id, guid number) pair.
std::string Items(const std::vector<std::pair<unsigned, unsigned>>& rows) {
    std::string out;
    for (const auto& r : rows) {
        // Name carries the GUID number and Level is ten times the ID. A test can thus tell records
        // with equal IDs apart and see that a lookup returned the right one.
        out += "<item ID=\"" + std::to_string(r.first) + "\" Guid=\"" + GuidText(r.second) + "\" Name=\"n" +
               std::to_string(r.second) + "\" Level=\"" + std::to_string(r.first * 10) + "\"/>";
    }
    return out;
}

// Keeps the order of the records vector, so comparing the result also checks the sorting.
std::vector<uint32_t> IdsOf(const _AttributeList<AttListTestRecord>& list) {
    std::vector<uint32_t> ids;
    for (const auto& r : list.records) ids.push_back(r->ID);
    return ids;
}

class AttListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The read counter and the log list outlive a single test, so both start afresh here.
        AttListTestRecord::s_reads = 0;
        g_attListLog.clear();
        cocos2d::CCSetLogHandler(CaptureAttListLog);
    }
    // Takes the handler away again, so that tests outside this fixture don't fill the list.
    void TearDown() override { cocos2d::CCSetLogHandler(nullptr); }

    // Parses text and lets the table read the root; the reading's result.
    signed char read(const std::string& text) {
        // A fatal ASSERT would need a function that returns void, so a parse failure is recorded
        // and the reading goes on.
        EXPECT_NE(doc.Parse(text.c_str(), text.size()), nullptr) << text;
        return list.SerializeXml(doc, 1);
    }

    XmlParse doc;
    _AttributeList<AttListTestRecord> list;
};

}  // namespace attributes_test

namespace Tessarine {
template <>
struct _AttributeListIID<attributes_test::AttListTestRecord> {
    // Written to the root as IID. The value is above the largest signed 64-bit number, so it must
    // be printed as unsigned to match the decimal text in the writing test.
    static constexpr unsigned long long value = 0xADF50B0050D7C1C4ULL;
};
}  // namespace Tessarine

using attributes_test::AttListFixture;
using attributes_test::AttListTestRecord;
using attributes_test::GuidOf;
using attributes_test::IdsOf;
using attributes_test::Items;

// ---- the root's attributes and nextID ----

struct AttListRootCase {
    // Also serves as the test's name suffix, so it must be unique and made of letters, digits or
    // underscores.
    const char* what;
    std::string xml;
    uint32_t nextID;
    // Signed, since a file may hold a negative number such as -2.
    signed char reuseID;
    bool versionChanged;
    // Also the expected size of the GUID map, so each record in a row needs a GUID of its own.
    size_t records;
};

class AttListRootRead : public AttListFixture, public ::testing::WithParamInterface<AttListRootCase> {};

// In these rows nextID comes out as the greatest of the file's NextID, the largest ID plus one and
// the record count plus one. IDs 5, 2 and 9 give 10, and three records with ID 0 give 4. A NextID
// of 50 wins over IDs 1 and 2.
TEST_P(AttListRootRead, SetsNextIdReuseIdAndVersionFlag) {
    const AttListRootCase& c = GetParam();
    EXPECT_EQ(read(c.xml), 1);
    EXPECT_EQ(list.nextID, c.nextID);
    // A missing ReuseID gives 0, although a new table starts with 1.
    EXPECT_EQ(list.reuseID, c.reuseID);
    // The flag is set for a version other than 1 and for a missing one.
    EXPECT_EQ(list.versionChanged, c.versionChanged);
    EXPECT_EQ(list.records.size(), c.records);
    EXPECT_EQ(list.guidMap.size(), c.records);
    EXPECT_EQ(list.loaded.load(), 1);
}

// NextID follows the prefix rules of the integer converters: "0x20" is 32 and "010" is 8. Comments
// in the XML must raise neither the record count nor nextID.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttListRootRead,
    ::testing::Values(
        AttListRootCase{"EmptyRootTakesFileNextId", "<t NextID=\"7\" ReuseID=\"1\" Version=\"1\"/>", 7, 1, false, 0},
        AttListRootCase{"EmptyRootWithoutNextIdGivesOne", "<t Version=\"1\"/>", 1, 0, false, 0},
        AttListRootCase{"LargestIdPlusOne", "<t Version=\"1\">" + Items({{5, 1}, {2, 2}, {9, 3}}) + "</t>", 10, 0,
                        false, 3},
        AttListRootCase{"FileNextIdWhenGreater",
                        "<t NextID=\"50\" Version=\"1\">" + Items({{1, 1}, {2, 2}}) + "</t>", 50, 0, false, 2},
        AttListRootCase{"CountPlusOneForZeroIds", "<t Version=\"1\">" + Items({{0, 1}, {0, 2}, {0, 3}}) + "</t>",
                        4, 0, false, 3},
        AttListRootCase{"HexNextIdAndNegativeReuseId", "<t NextID=\"0x20\" ReuseID=\"-2\" Version=\"1\"/>", 32, -2,
                        false, 0},
        AttListRootCase{"OctalNextId", "<t NextID=\"010\" Version=\"1\"/>", 8, 0, false, 0},
        AttListRootCase{"OtherVersionIsFlagged", "<t Version=\"2\">" + Items({{1, 1}}) + "</t>", 2, 0, true, 1},
        AttListRootCase{"MissingVersionIsFlagged", "<t>" + Items({{1, 1}}) + "</t>", 2, 0, true, 1},
        AttListRootCase{"CommentsAreNoRecords",
                        "<t Version=\"1\"><!-- a --><!-- b -->" + Items({{1, 1}}) + "<!-- c --></t>", 2, 0, false,
                        1}),
    [](const ::testing::TestParamInfo<AttListRootCase>& info) { return std::string(info.param.what); });

// ---- id order and lookups ----

TEST_F(AttListFixture, UnsortedRecordsAreFoundAndIteratedInIdOrder) {
    // The file order 30, 10, 20 differs from the ID order, so the checks below pass only if the
    // table sorts after reading.
    ASSERT_EQ(read("<t Version=\"1\">" + Items({{30, 1}, {10, 2}, {20, 3}}) + "</t>"), 1);
    EXPECT_EQ(IdsOf(list), (std::vector<uint32_t>{10, 20, 30}));
    for (uint32_t id : {10u, 20u, 30u}) {
        const AttListTestRecord* r = list.FindAttribute(id);
        ASSERT_NE(r, nullptr) << id;
        EXPECT_EQ(r->ID, id);
        EXPECT_EQ(r->Level, static_cast<int32_t>(id * 10));
    }
    EXPECT_EQ(std::string(list.FindAttribute(20)->Name.c_str()), "n3");
    // Covers an ID below the smallest, one in a gap, one just above the largest and the greatest
    // possible one.
    for (uint32_t id : {0u, 15u, 31u, 0xFFFFFFFFu}) EXPECT_EQ(list.FindAttribute(id), nullptr) << id;

    EXPECT_EQ(list.IndexOfAttribute(GuidOf(1)), 2);  // id 30, the third-smallest
    EXPECT_EQ(list.IndexOfAttribute(GuidOf(2)), 0);
    EXPECT_EQ(list.IndexOfAttribute(GuidOf(9)), -1);
    // The zero GUID is looked up like any other and isn't in this table, so the result is -1.
    EXPECT_EQ(list.IndexOfAttribute(_GUID()), -1);

    auto found = list.guidMap.find(GuidOf(3));
    ASSERT_NE(found, list.guidMap.end());
    EXPECT_EQ(found->second->ID, 20u);
    // Both ways must lead to the same object and not to a copy.
    EXPECT_EQ(list.FindAttributeByGuid(GuidOf(3)), found->second.get());
    EXPECT_EQ(list.FindAttributeByGuid(GuidOf(4)), nullptr);
    // One reference in records, one in the map.
    EXPECT_EQ(found->second->GetRefCount(), 2);
}

// Lookups must work before anything has been read, and loaded stays 0 until then.
TEST_F(AttListFixture, EmptyTableFindsNothing) {
    EXPECT_EQ(list.FindAttribute(0), nullptr);
    EXPECT_EQ(list.FindAttribute(1), nullptr);
    EXPECT_EQ(list.IndexOfAttribute(GuidOf(1)), -1);
    EXPECT_EQ(list.nextID, 1u);
    EXPECT_EQ(list.reuseID, 1);
    EXPECT_EQ(list.loaded.load(), 0);
}

// Unlike GUIDs, IDs may repeat. The sorted order is 3, 7, 7, so the lookup gives index 1. Which of
// the two records stands there is left open, so don't rely on it.
TEST_F(AttListFixture, RepeatedIdsStayAndLookupsGiveTheFirstPosition) {
    ASSERT_EQ(read("<t Version=\"1\">" + Items({{7, 1}, {3, 2}, {7, 3}}) + "</t>"), 1);
    EXPECT_EQ(IdsOf(list), (std::vector<uint32_t>{3, 7, 7}));
    const AttListTestRecord* first = list.FindAttribute(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, list.records[1].get());
    // Either record with id 7 answers with the position of the first of them.
    EXPECT_EQ(list.IndexOfAttribute(GuidOf(1)), 1);
    EXPECT_EQ(list.IndexOfAttribute(GuidOf(3)), 1);
}

// As a signed number 0xFFFFFFF0 would be -16 and would come before 1; here it must come last. The
// next ID after it still fits 32 bits.
TEST_F(AttListFixture, IdsCompareUnsigned) {
    ASSERT_EQ(read("<t Version=\"1\">" + Items({{0xFFFFFFF0u, 1}, {1, 2}}) + "</t>"), 1);
    EXPECT_EQ(IdsOf(list), (std::vector<uint32_t>{1, 0xFFFFFFF0u}));
    EXPECT_EQ(list.nextID, 0xFFFFFFF1u);
    ASSERT_NE(list.FindAttribute(0xFFFFFFF0u), nullptr);
}

// ---- a repeated GUID stops the reading ----

TEST_F(AttListFixture, RepeatedGuidKeepsEarlierRecordsAndStops) {
    // The fourth item repeats the GUID of the first under a new ID, so only the GUID can cause the
    // stop. Two good items follow it to show that nothing behind it is read.
    const std::string xml = "<t NextID=\"3\" Version=\"2\">" +
                            Items({{40, 1}, {20, 2}, {30, 3}}) +
                            "<item ID=\"10\" Guid=\"" + attributes_test::GuidText(1) +
                            "\" Name=\"again\"/>" + Items({{5, 5}, {6, 6}}) + "</t>";
    EXPECT_EQ(read(xml), 0);
    // The three records already read are still put in ID order, so lookups work on what was kept.
    EXPECT_EQ(IdsOf(list), (std::vector<uint32_t>{20, 30, 40}));
    EXPECT_EQ(list.guidMap.size(), 3u);
    EXPECT_EQ(list.FindAttribute(10), nullptr);
    EXPECT_EQ(list.FindAttribute(40)->Name, XString("n1"));
    // The fifth and sixth records were never read.
    EXPECT_EQ(AttListTestRecord::s_reads, 4);
    // The largest ID would give 41, but the stop comes before nextID is raised, so the file's 3
    // remains. For the same reason version 2 is not flagged.
    EXPECT_EQ(list.nextID, 3u);
    EXPECT_FALSE(list.versionChanged);
    ASSERT_EQ(attributes_test::g_attListLog.size(), 1u);
    // The message names the refused record, "again", and not the one that had the GUID first.
    EXPECT_EQ(attributes_test::g_attListLog[0], "加载数据失败！ again的guid重复");
}

// A missing Guid reads as the zero GUID. The first such record is accepted, and the second counts
// as a repeat and ends the reading.
TEST_F(AttListFixture, TwoRecordsWithoutGuidRepeatTheZeroGuid) {
    EXPECT_EQ(read("<t Version=\"1\"><item ID=\"1\" Name=\"a\"/><item ID=\"2\" Name=\"b\"/></t>"), 0);
    ASSERT_EQ(list.records.size(), 1u);
    EXPECT_EQ(list.records[0]->ID, 1u);
    ASSERT_EQ(attributes_test::g_attListLog.size(), 1u);
    EXPECT_EQ(attributes_test::g_attListLog[0], "加载数据失败！ b的guid重复");
}

// ---- writing ----

TEST_F(AttListFixture, WritingPutsRootAttributesAndItemsAndReadsBack) {
    ASSERT_EQ(read("<t NextID=\"12\" ReuseID=\"3\" Version=\"5\">" + Items({{9, 1}, {4, 2}}) + "</t>"), 1);
    ASSERT_TRUE(list.versionChanged);

    XmlNode root(XString("root"));
    EXPECT_EQ(list.SerializeXml(root, 0), 1);
    // Writing stores the current version, so the flag set while reading version 5 is cleared and
    // the root gets "1".
    EXPECT_FALSE(list.versionChanged);
    EXPECT_EQ(root.FindAttribValue("IID"), XString("12534937233839866308"));  // 0xADF50B0050D7C1C4
    EXPECT_EQ(root.FindAttribValue("NextID"), XString("12"));
    EXPECT_EQ(root.FindAttribValue("ReuseID"), XString("3"));
    EXPECT_EQ(root.FindAttribValue("Version"), XString("1"));
    // Items are written in ID order, 4 before 9, and not in the order of the file they came from.
    ASSERT_EQ(root.m_Nodes.size(), 2u);
    EXPECT_EQ(root.m_Nodes[0]->m_NameText.name, XString("item"));
    EXPECT_EQ(root.m_Nodes[0]->FindAttribValue("ID"), XString("4"));
    EXPECT_EQ(root.m_Nodes[1]->FindAttribValue("ID"), XString("9"));
    EXPECT_EQ(root.m_Nodes[1]->FindAttribValue("Level"), XString("90"));

    // A second table reads the written node directly, without going through text, so nothing can
    // remain from the first one.
    _AttributeList<AttListTestRecord> again;
    EXPECT_EQ(again.SerializeXml(root, 1), 1);
    EXPECT_EQ(IdsOf(again), (std::vector<uint32_t>{4, 9}));
    EXPECT_EQ(again.nextID, 12u);
    EXPECT_EQ(again.reuseID, 3);
    EXPECT_FALSE(again.versionChanged);
    EXPECT_EQ(again.FindAttribute(9)->Guid, GuidOf(1));
}

// Zero is left out, and since a missing ReuseID reads as 0 the value survives writing and reading.
// NextID is written even when there are no records.
TEST_F(AttListFixture, WritingLeavesOutZeroReuseId) {
    ASSERT_EQ(read("<t Version=\"1\"/>"), 1);
    ASSERT_EQ(list.reuseID, 0);
    XmlNode root(XString("root"));
    list.SerializeXml(root, 0);
    EXPECT_EQ(root.FindAttrib("ReuseID"), nullptr);
    EXPECT_EQ(root.FindAttribValue("NextID"), XString("1"));
    EXPECT_TRUE(root.m_Nodes.empty());
}

// ---- the record base ----

struct AttBaseCase {
    const char* xml;
    uint32_t id;
    // The GUID is compared as text, so it has to be spelled as the converter writes it, with the
    // third group in small letters.
    const char* guid;
    const char* name;
};

TEST(AttributesBase, ReadsIdGuidAndNameWithZeroForAbsent) {
    const AttBaseCase cases[] = {
        {"<i ID=\"12\" Guid=\"0000ABCD-0001-abcd-0203-040506070809\" Name=\"x\"/>", 12,
         "0000ABCD-0001-abcd-0203-040506070809", "x"},
        {"<i ID=\"0x1F\"/>", 31, "00000000-0000-0000-0000-000000000000", ""},
        {"<i ID=\"010\" Guid=\"junk\"/>", 8, "00000000-0000-0000-0000-000000000000", ""},
        {"<i Name=\"only\"/>", 0, "00000000-0000-0000-0000-000000000000", "only"},
    };
    for (const AttBaseCase& c : cases) {
        XmlParse doc;
        ASSERT_NE(doc.Parse(c.xml, std::strlen(c.xml)), nullptr);
        AttListTestRecord r{_Ctor()};
        // Old values in all three fields show that absent or unusable attributes reset them:
        // "junk" must turn the earlier GUID into zero.
        r.ID = 99;
        r.Name = "old";
        r.Guid = GuidOf(7);
        EXPECT_EQ(r.SerializeXml(doc, 1), 1);
        EXPECT_EQ(r.ID, c.id) << c.xml;
        EXPECT_EQ(_Guid2StringA(r.Guid), XString(c.guid)) << c.xml;
        EXPECT_EQ(r.Name, XString(c.name)) << c.xml;
    }
}

TEST(AttributesBase, WritesOnlyNonZeroBaseFields) {
    AttListTestRecord r{_Ctor()};
    // Level is zero as well, so a fresh record must write no attribute at all.
    XmlNode empty(XString("item"));
    r.SerializeXml(empty, 0);
    EXPECT_TRUE(empty.m_Attribs.empty());

    r.ID = 5;
    // 0xAB appears in the first and the last group of the text expected below.
    r.Guid = GuidOf(0xAB);
    r.Name = "nm";
    XmlNode node(XString("item"));
    r.SerializeXml(node, 0);
    EXPECT_EQ(node.FindAttribValue("ID"), XString("5"));
    EXPECT_EQ(node.FindAttribValue("Guid"), XString("000000AB-0000-0000-0000-0000000000AB"));
    EXPECT_EQ(node.FindAttribValue("Name"), XString("nm"));
}

TEST(AttributesBase, NewRecordIsZeroAndACopyHasItsOwnCount) {
    REF<AttListTestRecord> r;
    r.CreateInstance(_Ctor());
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(r->ID, 0u);
    EXPECT_EQ(r->Guid, _GUID());
    EXPECT_TRUE(r->Name.IsEmpty());
    EXPECT_EQ(r->GetOuter(), nullptr);
    // Points at itself just to be non-null, so the check below shows that a refused query sets the
    // pointer to null.
    void* out = &out;
    EXPECT_FALSE(r->QueryInterface(0, &out));
    EXPECT_EQ(out, nullptr);

    r->ID = 4;
    r->Guid = GuidOf(4);
    r->Name = "four";
    r->Level = 40;
    // Raises the count of the source to 2. If the copy took over the count along with the fields,
    // it would not start at 1.
    REF<AttListTestRecord> extra(r.get());
    ASSERT_EQ(r->GetRefCount(), 2);

    REF<AttListTestRecord> copy;
    copy.CreateInstance(*r);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->ID, 4u);
    EXPECT_EQ(copy->Guid, GuidOf(4));
    EXPECT_EQ(copy->Name, XString("four"));
    EXPECT_EQ(copy->Level, 40);
}

// The order of the steps matters: for each 32-bit word the hash is multiplied first and the word
// is mixed in by xor afterwards.
TEST(AttributesGuidHash, MixesTheFourWordsLittleEndian) {
    const Tessarine::_AttributeGuidHash hash;
    // 0x811C9DC5 multiplied by 16777619 four times (mod 2^32), nothing mixed in.
    uint32_t zero = 0x811C9DC5u;
    // Mixing in a zero word changes nothing, so only the four multiplications remain. Unsigned
    // 32-bit arithmetic does the reduction by itself.
    for (int i = 0; i < 4; ++i) zero *= 16777619u;
    EXPECT_EQ(hash(_GUID()), static_cast<size_t>(zero));

    _GUID g{};
    // The last byte is the highest one of the fourth little-endian word, so 2 becomes 0x02000000,
    // and the leading 1 stays 1.
    const unsigned char bytes[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    std::memcpy(&g, bytes, sizeof(g));
    uint32_t expect = 0x811C9DC5u;
    const uint32_t words[4] = {1, 0, 0, 0x02000000u};
    for (uint32_t w : words) expect = (expect * 16777619u) ^ w;
    EXPECT_EQ(hash(g), static_cast<size_t>(expect));
    EXPECT_NE(hash(g), hash(_GUID()));
}

// Pins the numbers that go into the root's IID attribute, since a changed constant changes the
// files that are written. The record base itself has the value 0.
TEST(AttributesListIID, StoreTablesWriteTheirOwnIID) {
    EXPECT_EQ(Tessarine::_AttributeListIID<Tessarine::HeroAttribute>::value, 0xADF50B0050D7C1C4ULL);
    EXPECT_EQ(Tessarine::_AttributeListIID<Tessarine::ItemDropSumListAttribute>::value, 0x00DC337850DD6146ULL);
    EXPECT_EQ(Tessarine::_AttributeListIID<Tessarine::TimePrisionSceneAttribute>::value, 0x259C02A053391A37ULL);
    EXPECT_EQ(Tessarine::_AttributeListIID<Tessarine::AchievementAttribute>::value, 0x5A6F6D09548BB5B8ULL);
    EXPECT_EQ(Tessarine::_AttributeListIID<Tessarine::Attributes>::value, 0ULL);
}

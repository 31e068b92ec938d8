// Drop lists: which entries are kept and written, the one-time merge of the
// shared list, and rolls over scripted and seeded random draws.

#include "tables/GoodsDrop.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

#include <string>
#include <vector>

#include "base/RandomSource.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"

namespace goodsdrop_test {

using table_test_support::ParseGuid;
using table_test_support::ReadRecord;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::DropItemList;
using Tessarine::GoodsDropInstance;


// These texts also stand as literals in the XML of SetUp, so a changed value must be changed there
// too. A is in the set and in the self-naming list, B in the shared list and the set, C in the
// shared list alone.
const char* const kDropItemA = "1A000001-0000-0000-0000-000000000001";
const char* const kDropItemB = "1A000002-0000-0000-0000-000000000002";
const char* const kDropItemC = "1A000004-0000-0000-0000-000000000004";

// Tables built from text, so each case states its own shared lists and sets.
class DropTables : public ::testing::Test {
protected:
    // An ASSERT that fails here keeps the test body from running, so the tests may rely on both
    // tables being filled.
    void SetUp() override {
        // Record 1 is the ordinary shared list, with two items and one set. Record 2 names its own
        // Guid as CommonDrop, for the case of a list that merges itself. The rates of 1000 make
        // every entry of record 1 hit on any draw.
        ASSERT_TRUE(ReadRecord("<Table>"
                  "<item ID=\"1\" Guid=\"2D000001-0000-0000-0000-000000000001\" Name=\"shared\">"
                  "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\" ItemCount=\"2\" DropRate=\"1000\"/>"
                  "<item GuidItem=\"1A000004-0000-0000-0000-000000000004\" ItemCount=\"1\" DropRate=\"1000\"/>"
                  "<itemSet GuidItemSet=\"3A000009-0000-0000-0000-000000000009\" ItemSetCount=\"1\""
                  " DropRate=\"1000\"/>"
                  "</item>"
                  "<item ID=\"2\" Guid=\"2D000002-0000-0000-0000-000000000002\" Name=\"self\""
                  " CommonDrop=\"2D000002-0000-0000-0000-000000000002\">"
                  "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"1000\"/>"
                  "</item>"
                  "</Table>", sums));
        // In set 9 the first entry covers draws 0 to 99 and the second takes those from 100 up to
        // 999. The one entry of set 10 has a count of 0, so a pick from that set gives nothing.
        ASSERT_TRUE(ReadRecord("<Table>"
                  "<item ID=\"9\" Guid=\"3A000009-0000-0000-0000-000000000009\" Name=\"set\">"
                  "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"100\"/>"
                  "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\" ItemCount=\"7\" DropRate=\"1000\"/>"
                  "</item>"
                  "<item ID=\"10\" Guid=\"3A000010-0000-0000-0000-000000000010\" Name=\"empty\">"
                  "<item GuidItem=\"1A000002-0000-0000-0000-000000000002\" ItemCount=\"0\" DropRate=\"10\"/>"
                  "</item>"
                  "</Table>", sets));
        ASSERT_EQ(sums.records.size(), 2u);
        ASSERT_EQ(sets.records.size(), 2u);
    }

    // Merging changes a list in place, even one inside this table. Googletest builds a new fixture
    // object for each test, so a merge in one test does not show up in the next.
    _AttributeList<Tessarine::ItemDropSumListAttribute> sums;
    _AttributeList<Tessarine::ItemSetAttribute> sets;
};

// ---- entries kept and written ----

struct DropEntryCase {
    // Pasted between the opening of an item element and its closing slash, so it has to be plain
    // attribute text.
    const char* attributes;
    // Decides both expected sizes: after the first read, and after writing and reading again.
    bool kept;
};

class DropEntryValidity : public ::testing::TestWithParam<DropEntryCase> {};

TEST_P(DropEntryValidity, InvalidEntriesAreNeitherKeptNorWritten) {
    const DropEntryCase& c = GetParam();
    GoodsDropInstance list;
    ASSERT_TRUE(ReadRecord(std::string("<drop><item ") + c.attributes + "/></drop>", list));
    EXPECT_EQ(list.Items.size(), c.kept ? 1u : 0u);
    // Invalid entries put in by hand are left out when writing.
    Tessarine::ItemCountDroprate invalid;
    // Pushing straight into Items goes around the check made while reading. The entry is default
    // constructed, and the count expected at the end does not include it.
    list.Items.push_back(invalid);
    XmlNode written(XString("drop"));
    // The second argument picks the direction: 0 writes the list into the node, 1 reads it from
    // the node.
    list.SerializeXml(written, 0);
    GoodsDropInstance again;
    again.SerializeXml(written, 1);
    EXPECT_EQ(again.Items.size(), c.kept ? 1u : 0u);
}

// The first row is the valid entry and each later row spoils one thing in it: count 0, rate 0, no
// count at all, a null GUID, and text that is no GUID. A missing count is thus treated like a
// count of 0.
INSTANTIATE_TEST_SUITE_P(
    Entries, DropEntryValidity,
    ::testing::Values(
        DropEntryCase{"GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"5\"", true},
        DropEntryCase{"GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"0\" DropRate=\"5\"", false},
        DropEntryCase{"GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"0\"", false},
        DropEntryCase{"GuidItem=\"1A000001-0000-0000-0000-000000000001\" DropRate=\"5\"", false},
        DropEntryCase{"GuidItem=\"00000000-0000-0000-0000-000000000000\" ItemCount=\"1\" DropRate=\"5\"", false},
        DropEntryCase{"GuidItem=\"not a guid\" ItemCount=\"1\" DropRate=\"5\"", false}));

TEST(GoodsDropXml, ReadsBothListsAppendsAndWritesThemBack) {
    GoodsDropInstance list;
    // The set stands before the item here, so the order on writing can be told from the order of
    // reading. The second set has a count of 0 and is dropped, which leaves one item and one set.
    const std::string text =
        "<drop CommonDrop=\"2D000001-0000-0000-0000-000000000001\">"
        "<itemSet GuidItemSet=\"3A000009-0000-0000-0000-000000000009\" ItemSetCount=\"3\" DropRate=\"250\"/>"
        "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"4\" DropRate=\"10\"/>"
        "<itemSet GuidItemSet=\"3A000010-0000-0000-0000-000000000010\" ItemSetCount=\"0\" DropRate=\"250\"/>"
        "</drop>";
    ASSERT_TRUE(ReadRecord(text, list));
    EXPECT_EQ(list.CommonDrop, ParseGuid("2D000001-0000-0000-0000-000000000001"));
    ASSERT_EQ(list.Items.size(), 1u);
    EXPECT_EQ(list.Items[0].ItemCount, 4u);
    ASSERT_EQ(list.ItemSets.size(), 1u);
    EXPECT_EQ(list.ItemSets[0].ItemSetCount, 3u);
    EXPECT_EQ(list.ItemSets[0].DropRate, 250u);
    // Reading stores the CommonDrop GUID but does not look it up; the merge waits for a roll or a
    // direct call.
    EXPECT_FALSE(list.IsMerged());

    // Reading again appends.
    ASSERT_TRUE(ReadRecord(text, list));
    EXPECT_EQ(list.Items.size(), 2u);

    XmlNode written(XString("drop"));
    list.SerializeXml(written, 0);
    ASSERT_NE(written.FindAttrib("CommonDrop"), nullptr);
    // Two reads left two items and two sets, so four nodes. Items are written first, which puts
    // the first set at index 2 whatever the order in the source text was.
    ASSERT_EQ(written.m_Nodes.size(), 4u);
    EXPECT_STREQ(written.m_Nodes[0]->m_NameText.name.c_str(), "item");
    EXPECT_STREQ(written.m_Nodes[2]->m_NameText.name.c_str(), "itemSet");
    GoodsDropInstance again;
    again.SerializeXml(written, 1);
    EXPECT_EQ(again.Items.size(), 2u);
    EXPECT_EQ(again.ItemSets.size(), 2u);

    // An empty list with a null CommonDrop leaves the node untouched, without even an empty
    // attribute.
    GoodsDropInstance empty;
    XmlNode none(XString("drop"));
    empty.SerializeXml(none, 0);
    EXPECT_TRUE(none.m_Attribs.empty());
    EXPECT_TRUE(none.m_Nodes.empty());
}

// ---- merge ----

TEST_F(DropTables, SharedListIsAppendedOnceAtTheFirstRoll) {
    GoodsDropInstance list;
    ASSERT_TRUE(ReadRecord("<drop CommonDrop=\"2D000001-0000-0000-0000-000000000001\">"
              "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"1\"/>"
              "</drop>", list));
    ASSERT_EQ(list.Items.size(), 1u);

    DropItemList out;
    // The seed makes the run repeatable, but nothing below depends on what drops; the checks look
    // at the list itself.
    KDX::RandomSource::Seed(1);
    list.DropItem(out, sums, sets);
    EXPECT_TRUE(list.IsMerged());
    // One own entry plus two shared ones. The own entry stays in front, and as entries are rolled
    // in list order, that order also decides which draw belongs to which entry.
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(list.Items[0].GuidItem, ParseGuid(kDropItemA));
    EXPECT_EQ(list.Items[1].GuidItem, ParseGuid(kDropItemB));
    EXPECT_EQ(list.Items[2].GuidItem, ParseGuid(kDropItemC));
    ASSERT_EQ(list.ItemSets.size(), 1u);

    // Without the merged flag this second roll would append the shared entries again and give five
    // items and two sets.
    list.DropItem(out, sums, sets);
    EXPECT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(list.ItemSets.size(), 1u);
    // The shared record itself is unchanged.
    EXPECT_EQ(sums.FindAttribute(1)->Items.size(), 2u);
}

// The merged flag is set even when the lookup finds nothing or there is no GUID to look up. It
// therefore means that the merge has been tried, not that entries were added.
TEST_F(DropTables, MissingOrNullSharedListIsNeverMergedLater) {
    GoodsDropInstance unknown;
    unknown.CommonDrop = ParseGuid("2DFFFFFF-0000-0000-0000-000000000099");
    unknown.MergeDropItems(sums);
    EXPECT_TRUE(unknown.IsMerged());
    EXPECT_TRUE(unknown.Items.empty());

    GoodsDropInstance none;
    none.MergeDropItems(sums);
    EXPECT_TRUE(none.IsMerged());
    EXPECT_TRUE(none.Items.empty());
}

// Source and target of the append are the same vector here. A vector that grows can move its
// storage, so a changed merge must not hold iterators or references into the source across the
// append. One entry becomes two, and the copied entries are not followed to another merge.
TEST_F(DropTables, ListNamingItselfDoublesItsEntriesOnceWithoutFollowingFurther) {
    const Tessarine::ItemDropSumListAttribute* self = sums.FindAttribute(2);
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(self->Items.size(), 1u);
    // The record is reached through a pointer to const, so merging has to stay callable on const
    // lists.
    self->MergeDropItems(sums);
    ASSERT_EQ(self->Items.size(), 2u);
    EXPECT_EQ(self->Items[1].GuidItem, ParseGuid(kDropItemA));
}

// ---- rolls ----

struct DropRollCase {
    // In thousandths: 1 hits one remainder in a thousand, and 1000 or more hits them all.
    unsigned rate;
    // The raw value handed out by the scripted source, before the modulo is taken.
    int draw;
    bool drops;
};

class DropRoll : public ::testing::TestWithParam<DropRollCase> {};

// With rate 500, a draw of 1499 leaves the remainder 499 and drops, while 500 leaves 500 and
// misses, since the comparison is strict.
TEST_P(DropRoll, EntryDropsWhenTheDrawModuloThousandIsBelowItsRate) {
    const DropRollCase& c = GetParam();
    GoodsDropInstance list;
    Tessarine::ItemCountDroprate e;
    e.GuidItem = ParseGuid(kDropItemA);
    e.ItemCount = 3;
    e.DropRate = c.rate;
    list.Items.push_back(e);
    _AttributeList<Tessarine::ItemDropSumListAttribute> noSums;
    _AttributeList<Tessarine::ItemSetAttribute> noSets;
    // Both tables stay empty, so they are marked as loaded by hand.
    noSums.loaded = 1;
    noSets.loaded = 1;
    KDX::ScopedRandomScript script({c.draw});
    DropItemList out;
    EXPECT_EQ(list.DropItem(out, noSums, noSets), c.drops ? 1 : 0);
    if (c.drops) {
        EXPECT_EQ(out[0].first, ParseGuid(kDropItemA));
        EXPECT_EQ(out[0].second, 3);
    }
    // The entry uses up its draw on a hit, on a miss and even when its rate makes the hit certain.
    // Skipping the draw for certain entries would shift the draws of all entries after it.
    EXPECT_EQ(script.Used(), 1u);
}

// 999 is the highest remainder, so rates of 1000 and 5000 behave alike. For rate 1, the draws 0
// and 1000 both leave 0 and hit, while 1 misses.
INSTANTIATE_TEST_SUITE_P(Rates, DropRoll,
                         ::testing::Values(DropRollCase{1000, 999, true}, DropRollCase{5000, 999, true},
                                           DropRollCase{1, 0, true}, DropRollCase{1, 1, false},
                                           DropRollCase{1, 1000, true}, DropRollCase{500, 499, true},
                                           DropRollCase{500, 500, false}, DropRollCase{500, 1499, true}));

// The return value is the size of out after the roll, not the number of new drops. Three entries
// are there before; draw 5 is below rate 10 and adds one, draw 10 is not, so the result is 4.
TEST_F(DropTables, RollAppendsToWhatOutHeldAndCountsIt) {
    GoodsDropInstance list;
    Tessarine::ItemCountDroprate a;
    a.GuidItem = ParseGuid(kDropItemA);
    a.ItemCount = 1;
    a.DropRate = 10;
    list.Items.push_back(a);
    list.Items.push_back(a);
    DropItemList out(3, std::make_pair(ParseGuid(kDropItemC), 9));
    KDX::ScopedRandomScript script({5, 10});
    EXPECT_EQ(list.DropItem(out, sums, sets), 4);
    EXPECT_EQ(out[3].first, ParseGuid(kDropItemA));
}

// Items are rolled before sets, and a set that hits is followed at once by its picks, so the
// script has to list the draws in that order.
TEST_F(DropTables, SetEntryDrawsItsCountOfIndependentPicksAfterTheItems) {
    GoodsDropInstance list;
    Tessarine::ItemCountDroprate item;
    item.GuidItem = ParseGuid(kDropItemC);
    item.ItemCount = 1;
    item.DropRate = 1;
    list.Items.push_back(item);
    Tessarine::ItemSetCountDroprate set;
    set.GuidItemSet = ParseGuid("3A000009-0000-0000-0000-000000000009");
    set.ItemSetCount = 3;
    set.DropRate = 1000;
    list.ItemSets.push_back(set);
    // Copied from the first set, so it keeps rate 1000 and count 3 and passes its own roll; the
    // GUID is the one difference.
    Tessarine::ItemSetCountDroprate emptySet = set;
    emptySet.GuidItemSet = ParseGuid("3A000010-0000-0000-0000-000000000010");
    list.ItemSets.push_back(emptySet);
    Tessarine::ItemSetCountDroprate unknownSet = set;
    unknownSet.GuidItemSet = ParseGuid("3AFFFFFF-0000-0000-0000-000000000099");
    list.ItemSets.push_back(unknownSet);

    // item roll (misses), set roll, three picks (50 → first, 100 → second,
    // 999 → second), then one roll each for the empty and the unknown set.
    KDX::ScopedRandomScript script({1, 0, 50, 100, 999, 0, 0});
    DropItemList out;
    EXPECT_EQ(list.DropItem(out, sums, sets), 3);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], std::make_pair(ParseGuid(kDropItemA), 1));
    EXPECT_EQ(out[1], std::make_pair(ParseGuid(kDropItemB), 7));
    EXPECT_EQ(out[2], std::make_pair(ParseGuid(kDropItemB), 7));
    // One item roll, one set roll, three picks and two more set rolls make 7. The empty and the
    // unknown set use no draws for picks, although both ask for three.
    EXPECT_EQ(script.Used(), 7u);
}

// Rate 1000 lets the set hit on any draw and each pick yields one item, so the result is the cap
// of 1000 itself, whatever the seed. Without the cap, one bad count could ask for over four
// billion picks.
TEST_F(DropTables, HugeSetCountFromAFileIsCutToABoundedNumberOfPicks) {
    GoodsDropInstance list;
    Tessarine::ItemSetCountDroprate set;
    set.GuidItemSet = ParseGuid("3A000009-0000-0000-0000-000000000009");
    set.ItemSetCount = 0xFFFFFFFFu;
    set.DropRate = 1000;
    list.ItemSets.push_back(set);
    KDX::RandomSource::Seed(3);
    DropItemList out;
    EXPECT_EQ(list.DropItem(out, sums, sets), 1000);
}

TEST_F(DropTables, SeededRollsRepeat) {
    GoodsDropInstance list;
    ASSERT_TRUE(ReadRecord("<drop CommonDrop=\"2D000001-0000-0000-0000-000000000001\">"
              "<item GuidItem=\"1A000001-0000-0000-0000-000000000001\" ItemCount=\"1\" DropRate=\"300\"/>"
              "<itemSet GuidItemSet=\"3A000009-0000-0000-0000-000000000009\" ItemSetCount=\"4\""
              " DropRate=\"600\"/>"
              "</drop>", list));
    // Merging first gives both runs the same list from their first roll on.
    list.MergeDropItems(sums);
    std::vector<DropItemList> runs;
    for (int run = 0; run < 2; ++run) {
        // The source is shared state, so it has to be set back before each run.
        KDX::RandomSource::Seed(99);
        DropItemList out;
        for (int i = 0; i < 20; ++i) list.DropItem(out, sums, sets);
        runs.push_back(out);
    }
    EXPECT_EQ(runs[0], runs[1]);
    // Guards against two empty runs comparing equal. The merged items B and C have rate 1000, so
    // every roll adds at least these two.
    EXPECT_FALSE(runs[0].empty());
}

// This overload takes no tables and uses the store's own, which come from the bundle, so the
// bundle root must be set before the first roll. The list has no entries of its own, so both drops
// stem from the list that CommonDrop names; a draw of 0 is below any rate an entry can be kept
// with.
TEST(GoodsDropStore, StoreTablesAreReadFromTheBundle) {
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR);
    GoodsDropInstance list;
    list.CommonDrop = ParseGuid("2C000001-0000-0000-0000-000000000001");
    KDX::ScopedRandomScript script({0, 0});
    DropItemList out;
    EXPECT_EQ(list.DropItem(out), 2);
    EXPECT_NE(Tessarine::DropLookupItemSetTable().FindAttribute(1), nullptr);
}

}  // namespace goodsdrop_test

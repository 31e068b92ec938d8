// Item sets, shop rows, treasure, newbie, lottery, exchange and store records:
// fixture round trips, the weighted pick of a set, the rules that drop rows
// while reading, and the cached item lookups.

#include "tables/ItemSetAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

#include <string>
#include <vector>

#include "base/RandomSource.h"
#include "cocos2d/CCFileUtils.h"
#include "tables/AttributeContent.h"

namespace itemsetattribute_test {

using table_test_support::ParseGuid;
using table_test_support::ReadRecord;
using table_test_support::RoundTripTable;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::AttributeContent;


// Reads item set, shop and store tables from fixture files or inline XML, then checks the stored
// values, the rows that are dropped, the form written back and the entry a random pick returns.
// SerializeXml works in both directions: flag 0 writes a record into a node and flag 1 reads it
// from one. The dump helpers use the writing direction to turn a record into a string, so records
// are compared by their written form. Tests that read tables or look items up call SetUseFixtureDb
// first, because the bundle root sits in the shared CCFileUtils object. Picks are made repeatable
// by a scripted draw or a seed.
void SetUseFixtureDb() { cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TEST_FIXTURES_DIR); }

// The written form of a node: attributes in writing order, then children.
std::string SetDumpNode(const XmlNode& node) {
    // The node is const, so a copy is sorted. Ordering by attribute index makes the text
    // independent of how m_Attribs happens to be arranged.
    std::vector<kdx_singlebyte::XmlAttrib> attribs = node.m_Attribs;
    std::sort(attribs.begin(), attribs.end(), kdx_singlebyte::CmpXmlAttributeIndex);
    std::string out = std::string("<") + node.m_NameText.name.c_str();
    // Values go in without escaping and the closing mark carries no name, so the result is good
    // for comparing but not for parsing back.
    for (const kdx_singlebyte::XmlAttrib& a : attribs)
        out += std::string(" ") + a.name.c_str() + "=\"" + a.value.c_str() + "\"";
    out += ">";
    // Children are appended depth first in their stored order, so two swapped children give a
    // different text. Null references are skipped because the recursion dereferences the child.
    for (const REF<XmlNode>& child : node.m_Nodes)
        if (child) out += SetDumpNode(*child);
    return out + "</>";
}

template <class T>
std::string SetDumpRecord(T& record) {
    // Each record is written under the same element name, so a difference between two dumps comes
    // from the record and not from its tag.
    XmlNode node(XString("item"));
    record.SerializeXml(node, 0);
    return SetDumpNode(node);
}

// Fixture → write → read: the second reading writes exactly what the first did.
template <class T>
void SetExpectTableRoundTrip(const char* path, size_t expected) {
    SetUseFixtureDb();
    _AttributeList<T> first;
    AttributeContent::__LoadAttributeList__(first, path);
    // Pins the number of rows read. Without it an empty table would pass, since the loop below
    // would compare nothing.
    ASSERT_EQ(first.records.size(), expected) << path;
    _AttributeList<T> second;
    RoundTripTable(first, second);
    // A fatal assertion leaves only the function it stands in, so a failure inside RoundTripTable
    // would still return here. The loop indexes second.records by the size of first, which must
    // not happen after a failed round trip.
    if (::testing::Test::HasFatalFailure()) return;
    for (size_t i = 0; i < first.records.size(); ++i) {
        EXPECT_EQ(SetDumpRecord(*first.records[i]), SetDumpRecord(*second.records[i])) << path << " record " << i;
        // Nothing read was lost on the way: the written form is not bare.
        EXPECT_NE(SetDumpRecord(*first.records[i]).find("Guid="), std::string::npos);
    }
}

// One row of the round trip test: a fixture path, the number of records expected from it, and the
// check to run.
struct RoundTripCase {
    const char* path;
    size_t records;
    // A plain function pointer hides the record type. Each instance of SetExpectTableRoundTrip has
    // this same signature, so tables of different types fit in one parameter list.
    void (*run)(const char*, size_t);
};

class ItemSetTableRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ItemSetTableRoundTrip, ReadWriteReadKeepsEveryValue) { GetParam().run(GetParam().path, GetParam().records); }

// To cover another table, add a row with its path, its record count and the template instance for
// its type. A count that no longer matches the fixture stops that case at the first assertion.
INSTANTIATE_TEST_SUITE_P(
    Tables, ItemSetTableRoundTrip,
    ::testing::Values(
        RoundTripCase{"db/ItemSetAttribute.xml", 3, &SetExpectTableRoundTrip<Tessarine::ItemSetAttribute>},
        RoundTripCase{"db/TreasureItemSetAttribute.xml", 1, &SetExpectTableRoundTrip<Tessarine::TreasureItemSetAttribute>},
        RoundTripCase{"db/NewbieSaleAttribute.xml", 2, &SetExpectTableRoundTrip<Tessarine::NewbieSaleAttribute>},
        RoundTripCase{"db/ShootDayItemAttribute.xml", 2, &SetExpectTableRoundTrip<Tessarine::ShootDayItemAttribute>},
        RoundTripCase{"db/LotteryDrawItemAttribute.xml", 2,
                      &SetExpectTableRoundTrip<Tessarine::LotteryDrawItemAttribute>},
        RoundTripCase{"db/RedeemItemAttribute.xml", 2, &SetExpectTableRoundTrip<Tessarine::RedeemItemAttribute>},
        RoundTripCase{"db/StoreGoodsAttribute.xml", 2, &SetExpectTableRoundTrip<Tessarine::StoreGoodsAttribute>}));

// FindAttribute goes by the record's ID and not by its position, so set 4 can be asked for
// although the table holds three sets.
TEST(ItemSetFixtureValues, SetsKeepValidEntriesInDocumentOrder) {
    SetUseFixtureDb();
    _AttributeList<Tessarine::ItemSetAttribute> sets;
    AttributeContent::__LoadAttributeList__(sets, "db/ItemSetAttribute.xml");
    const Tessarine::ItemSetAttribute* set = sets.FindAttribute(1);
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->Image.c_str(), "img/set1.png");
    EXPECT_EQ(static_cast<int>(set->Quality), 3);
    // The fourth child has no "ItemCount" and is dropped.
    ASSERT_EQ(set->Entries.size(), 3u);
    EXPECT_EQ(set->Entries[1].GuidItem, ParseGuid("1A000002-0000-0000-0000-000000000002"));
    EXPECT_EQ(set->Entries[1].ItemCount, 5u);
    // DropRate is a running upper bound and not a weight of its own. The last entry's 1000 is
    // therefore also the total that the weighted pick draws from.
    EXPECT_EQ(set->Entries[2].DropRate, 1000u);
    // A set whose entries were all dropped is still listed, with an empty Entries. Callers have to
    // expect that.
    ASSERT_NE(sets.FindAttribute(4), nullptr);
    EXPECT_TRUE(sets.FindAttribute(4)->Entries.empty());
}

// Here the item pointer is filled while the table is read, unlike the newbie offers, which look
// theirs up through GetItemAtt.
TEST(ItemSetFixtureValues, TreasureKeepsPricedEntriesAndCachesTheirItems) {
    SetUseFixtureDb();
    _AttributeList<Tessarine::TreasureItemSetAttribute> treasure;
    AttributeContent::__LoadAttributeList__(treasure, "db/TreasureItemSetAttribute.xml");
    const Tessarine::TreasureItemSetAttribute* set = treasure.FindAttribute(1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Lev, 20u);
    // Money 0 and -3 are dropped; the entry whose item is unknown stays, uncached.
    ASSERT_EQ(set->Items.size(), 2u);
    EXPECT_EQ(set->Items[0].Money, 50);
    EXPECT_EQ(static_cast<int>(set->Items[0].MoneyT), 1);
    // The pointer is asserted before its ID is read, because a failed lookup leaves it null and
    // the next line would dereference it.
    ASSERT_NE(set->Items[0].pItemAtt, nullptr);
    EXPECT_EQ(set->Items[0].pItemAtt->ID, 1u);
    EXPECT_EQ(set->Items[1].Money, 8);
    EXPECT_EQ(set->Items[1].pItemAtt, nullptr);
}

TEST(ItemSetFixtureValues, WheelsExchangeAndStoreGoodsReadTheirKeys) {
    SetUseFixtureDb();
    _AttributeList<Tessarine::ShootDayItemAttribute> shoot;
    AttributeContent::__LoadAttributeList__(shoot, "db/ShootDayItemAttribute.xml");
    ASSERT_NE(shoot.FindAttribute(1), nullptr);
    EXPECT_EQ(shoot.FindAttribute(1)->Droprate, 40);
    EXPECT_EQ(shoot.FindAttribute(1)->MaxProductionValue, 5000);
    // LuckValue can be negative, so the sign has to survive reading.
    EXPECT_EQ(shoot.FindAttribute(1)->LuckValue, -2);
    EXPECT_EQ(shoot.FindAttribute(1)->Item, ParseGuid("3A000001-0000-0000-0000-000000000001"));

    _AttributeList<Tessarine::LotteryDrawItemAttribute> lottery;
    AttributeContent::__LoadAttributeList__(lottery, "db/LotteryDrawItemAttribute.xml");
    ASSERT_NE(lottery.FindAttribute(1), nullptr);
    EXPECT_EQ(lottery.FindAttribute(1)->LuckValue, 3);

    _AttributeList<Tessarine::RedeemItemAttribute> redeem;
    AttributeContent::__LoadAttributeList__(redeem, "db/RedeemItemAttribute.xml");
    ASSERT_NE(redeem.FindAttribute(1), nullptr);
    EXPECT_EQ(redeem.FindAttribute(1)->Integral, 200);

    _AttributeList<Tessarine::StoreGoodsAttribute> store;
    AttributeContent::__LoadAttributeList__(store, "db/StoreGoodsAttribute.xml");
    const Tessarine::StoreGoodsAttribute* goods = store.FindAttribute(1);
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->goodsID, 1001u);
    EXPECT_EQ(goods->discountedPrice, 80u);
    EXPECT_TRUE(goods->isHot);
    EXPECT_TRUE(goods->isTimeLimit);
    EXPECT_EQ(goods->timeLimitStart, 1400000000);
    EXPECT_EQ(goods->limitLastTime, 86400);
    EXPECT_EQ(goods->buyCountPerDay, 2u);
    EXPECT_EQ(goods->pageID, 4u);
    // The packet-only fields are not in the file.
    EXPECT_EQ(goods->storePage, 0u);
    EXPECT_EQ(goods->boughtToday, 0u);
}

// The lookup goes through GetItemAtt, so a caller gets the item, or null for an unknown one,
// without filling a pointer first.
TEST(ItemSetFixtureValues, NewbieSaleReadsNoNameAndLooksItsItemUpOnDemand) {
    SetUseFixtureDb();
    _AttributeList<Tessarine::NewbieSaleAttribute> newbie;
    AttributeContent::__LoadAttributeList__(newbie, "db/NewbieSaleAttribute.xml");
    Tessarine::NewbieSaleAttribute* offer = newbie.FindAttribute(1);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->Name.IsEmpty());
    EXPECT_EQ(offer->NItem, 10u);
    EXPECT_EQ(offer->Money, 18u);
    ASSERT_NE(offer->GetItemAtt(), nullptr);
    EXPECT_EQ(offer->GetItemAtt()->ID, 2u);

    Tessarine::NewbieSaleAttribute* missing = newbie.FindAttribute(2);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetItemAtt(), nullptr);
    // Asked a second time on purpose: a failed lookup must answer null again and not something
    // left over from the first call.
    EXPECT_EQ(missing->GetItemAtt(), nullptr);
}

// ---- the weighted pick ----

struct ItemSetPickCase {
    // Running upper bounds in entry order. 100, 300, 1000 stands for shares of 100, 200 and 700,
    // and the last bound serves as the total.
    std::vector<unsigned> bounds;
    int draw;
    int expected;  // entry index, -1 for none
};

class ItemSetPick : public ::testing::TestWithParam<ItemSetPickCase> {};

// Builds a set in memory, scripts the next draw and checks which entry comes back. A draw of 299
// is not below 100 but is below 300, so entry 1 is picked; a draw of 300 moves on to entry 2.
TEST_P(ItemSetPick, FirstEntryWhoseBoundExceedsTheDraw) {
    const ItemSetPickCase& c = GetParam();
    Tessarine::ItemSetAttribute set;
    for (size_t i = 0; i < c.bounds.size(); ++i) {
        Tessarine::ItemCountDroprate e;
        e.GuidItem = ParseGuid("1A000001-0000-0000-0000-000000000001");
        // The last byte becomes the position plus one, so the entries carry different item ids.
        e.GuidItem.Data4[7] = static_cast<unsigned char>(i + 1);
        e.ItemCount = 1;
        e.DropRate = c.bounds[i];
        set.Entries.push_back(e);
    }
    // While this object is in scope the random source hands out the listed value, so the draw has
    // to be scripted before GetRandomItem is called.
    KDX::ScopedRandomScript script({c.draw});
    const Tessarine::ItemCountDroprate* got = set.GetRandomItem();
    if (c.expected < 0) {
        EXPECT_EQ(got, nullptr);
    } else {
        // Compares addresses: the result points into set.Entries and is not a copy, so changing
        // that vector can leave it dangling.
        EXPECT_EQ(got, &set.Entries[static_cast<size_t>(c.expected)]);
    }
}

// The cases sit on both sides of each bound. 1099 modulo 1000 is 99, which is below 100 and gives
// entry 0. With bounds 500 and 200 the total is 200, so 350 becomes 150, already below the first
// bound. A last bound of 0 gives no pick, even though the first bound is 100.
INSTANTIATE_TEST_SUITE_P(
    Bounds, ItemSetPick,
    ::testing::Values(ItemSetPickCase{{100, 300, 1000}, 0, 0}, ItemSetPickCase{{100, 300, 1000}, 99, 0},
                      ItemSetPickCase{{100, 300, 1000}, 100, 1}, ItemSetPickCase{{100, 300, 1000}, 299, 1},
                      ItemSetPickCase{{100, 300, 1000}, 300, 2}, ItemSetPickCase{{100, 300, 1000}, 999, 2},
                      // The draw is taken modulo the total.
                      ItemSetPickCase{{100, 300, 1000}, 1099, 0},
                      // Not ascending: the second entry is never reached.
                      ItemSetPickCase{{500, 200}, 0, 0}, ItemSetPickCase{{500, 200}, 199, 0},
                      ItemSetPickCase{{500, 200}, 350, 0},
                      // A total of 2^31 or more counts as below 1: the draw is 0.
                      ItemSetPickCase{{5, 0x80000000u}, 12345, 0}, ItemSetPickCase{{}, 0, -1},
                      ItemSetPickCase{{100, 0}, 50, -1}));

TEST(ItemSetPickSeeded, SeededSourceGivesTheWeightsRatio) {
    SetUseFixtureDb();
    _AttributeList<Tessarine::ItemSetAttribute> sets;
    AttributeContent::__LoadAttributeList__(sets, "db/ItemSetAttribute.xml");
    const Tessarine::ItemSetAttribute* set = sets.FindAttribute(1);
    ASSERT_NE(set, nullptr);
    // Seeding fixes the sequence, so this test gives the same counts on each run.
    KDX::RandomSource::Seed(2024);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 10000; ++i) {
        const Tessarine::ItemCountDroprate* got = set->GetRandomItem();
        ASSERT_NE(got, nullptr);
        // Subtracting the start of the array turns the returned pointer into an index. This works
        // only because GetRandomItem returns an element of Entries itself, and counts has room for
        // the three entries this set holds.
        ++counts[got - set->Entries.data()];
    }
    // 1 : 2 : 7 of 10000, within a wide margin (the seed fixes the outcome).
    EXPECT_NEAR(counts[0], 1000, 150);
    // For 10000 independent draws at one in five the standard deviation is 40, so a margin of 200
    // is five of them. The other two margins are about as wide for their shares.
    EXPECT_NEAR(counts[1], 2000, 200);
    EXPECT_NEAR(counts[2], 7000, 250);
}

TEST(ItemSetPickSeeded, SetWithoutValidEntriesAnswersNullWithoutDrawing) {
    SetUseFixtureDb();
    _AttributeList<Tessarine::ItemSetAttribute> sets;
    AttributeContent::__LoadAttributeList__(sets, "db/ItemSetAttribute.xml");
    ASSERT_NE(sets.FindAttribute(4), nullptr);
    KDX::ScopedRandomScript script({1});
    EXPECT_EQ(sets.FindAttribute(4)->GetRandomItem(), nullptr);
    // No scripted value was used up, so asking an empty set does not shift the sequence that later
    // picks see.
    EXPECT_EQ(script.Used(), 0u);
}

// ---- shop rows ----

TEST(ItemSaleRows, ListKeepsRowsWithItemAndNonZeroCount) {
    SetUseFixtureDb();
    Tessarine::ItemSaleSetAttribute shop;
    ASSERT_TRUE(ReadRecord("<shop>"
             "<Items Item=\"1A000001-0000-0000-0000-000000000001\" NItem=\"2\" MoneyT=\"1\" Money=\"30\""
             " Swap=\"1A000004-0000-0000-0000-000000000004\" NSwap=\"3\"/>"
             "<Items Item=\"1A000002-0000-0000-0000-000000000002\" NItem=\"0\" Money=\"5\"/>"
             "<Items Item=\"1A000002-0000-0000-0000-000000000002\" NItem=\"-1\" Money=\"5\"/>"
             "<Items NItem=\"4\"/>"
             "<Other Item=\"1A000001-0000-0000-0000-000000000001\" NItem=\"1\"/>"
             "<Items Item=\"1AFFFFFF-0000-0000-0000-000000000099\" NItem=\"1\"/>"
             "</shop>", shop));
    // Of the six children, the first, the one with count -1 and the one with the unknown item
    // remain. Count 0, a missing Item and an element not called Items each drop a row.
    ASSERT_EQ(shop.Items.size(), 3u);
    const Tessarine::ItemSaleAttribute& first = shop.Items[0];
    EXPECT_EQ(first.NItem, 2);
    EXPECT_EQ(static_cast<int>(first.MoneyT), 1);
    EXPECT_EQ(first.Money, 30);
    EXPECT_EQ(first.Swap, ParseGuid("1A000004-0000-0000-0000-000000000004"));
    EXPECT_EQ(first.NSwap, 3);
    ASSERT_NE(first.pItemAtt, nullptr);
    EXPECT_EQ(first.pItemAtt->ID, 1u);
    // A negative count stays.
    EXPECT_EQ(shop.Items[1].NItem, -1);
    // The second kept row is the third child, so the indexes here do not match positions in the
    // XML.
    ASSERT_NE(shop.Items[1].pItemAtt, nullptr);
    // An unknown item stays listed, uncached.
    EXPECT_EQ(shop.Items[2].pItemAtt, nullptr);

    XmlNode written(XString("shop"));
    shop.SerializeXml(written, 0);
    Tessarine::ItemSaleSetAttribute again;
    // Reads from the node just written, without going through text, into a shop that starts empty.
    again.SerializeXml(written, 1);
    ASSERT_EQ(again.Items.size(), shop.Items.size());
    for (size_t i = 0; i < shop.Items.size(); ++i) {
        // Both nodes get the same name, so the two dumps can differ only in what the rows wrote.
        XmlNode a(XString("Items")), b(XString("Items"));
        shop.Items[i].SerializeXml(a, 0);
        again.Items[i].SerializeXml(b, 0);
        EXPECT_EQ(SetDumpNode(a), SetDumpNode(b));
    }
}

TEST(ItemSaleRows, CopyAndAssignmentLookTheItemUpAgain) {
    SetUseFixtureDb();
    Tessarine::ItemSaleAttribute row;
    ASSERT_TRUE(ReadRecord("<Items Item=\"1A000004-0000-0000-0000-000000000004\" NItem=\"1\" Money=\"9\"/>", row));
    ASSERT_NE(row.pItemAtt, nullptr);

    Tessarine::ItemSaleAttribute copy(row);
    // Equal pointers show that both lookups reach the same shared item record.
    EXPECT_EQ(copy.pItemAtt, row.pItemAtt);
    EXPECT_EQ(copy.Money, 9);

    Tessarine::ItemSaleAttribute other;
    other.Item = ParseGuid("1AFFFFFF-0000-0000-0000-000000000099");
    // Item is unknown while the pointer is set. Copying the pointer would carry this mismatch
    // along; looking up by Item gives null.
    other.pItemAtt = row.pItemAtt;  // stale on purpose
    // The target starts with a valid pointer, so the null expected below must come from the
    // assignment.
    Tessarine::ItemSaleAttribute target(row);
    target = other;
    EXPECT_EQ(target.pItemAtt, nullptr);

    target = row;
    // Still a self-assignment, only spelled through the address. Item must survive it, or the
    // fresh lookup would find nothing.
    target = *&target;
    EXPECT_EQ(target.pItemAtt, row.pItemAtt);
    EXPECT_EQ(target.NItem, 1);
}

// No table is loaded here: the zeros and nulls have to come from construction alone.
TEST(ItemSaleRows, NewRecordsAreEmpty) {
    const Tessarine::ItemSaleAttribute row;
    EXPECT_EQ(row.Item, _GUID{});
    EXPECT_EQ(row.NItem, 0);
    EXPECT_EQ(row.pItemAtt, nullptr);
    const Tessarine::StoreGoodsAttribute goods;
    EXPECT_EQ(goods.goodsID, 0u);
    EXPECT_FALSE(goods.isHot);
    EXPECT_EQ(goods.packetValue, 0);
    EXPECT_EQ(goods.ID, 0u);
}

}  // namespace itemsetattribute_test

// Scene, activity and instance records: each fixture table read, written and
// read back to equal values; the hell road's eight entries and exchange rows,
// the world-map unlock rule and the arena rows by rank.

#include "tables/SceneAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

#include <string>
#include <vector>

#include "tables/AttributeContent.h"

namespace sceneattribute_test {

using table_test_support::ExpectRoundTrip;
using table_test_support::LogHas;
using table_test_support::Num;
using table_test_support::ReadRecord;
using table_test_support::ReadTable;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using table_test_support::ClearLog;
using table_test_support::Text;
using table_test_support::WriteTable;
using table_test_support::ParseGuid;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::AttributeContent;

using namespace Tessarine;

// Turns scene, activity and arena records into one-line strings and uses them to compare a table
// with its copy after a write and a read. A test loads a fixture table into a list of its own,
// finds records by id or position and checks their values, then the rules built on them, such as
// unlocking, battle entry numbers and arena ranks. The Describe overloads carry the comparison, so
// a field left out of one can be lost in a round trip unnoticed. Tests on SceneTables also read
// the captured log, which starts empty for each test.
std::string Describe(const ZoneAttribute& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.CopyName) + "|" + Text(r.CopyImage) +
           "|" + Text(r.ZoneName) + "|" + Text(r.ZoneImage) + "|" + Num(r.Mission) + "|" + Num(r.Sort) + "|" +
           Text(r.Scene);
}

std::string Describe(const GlobalMapAttribute& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.Desc) + "|" + Num(r.MinLevel) + "|" +
           Num(r.Mission) + "|" + Text(r.Scene) + "|" + Text(r.Pic) + "|" + Text(r.BornLocation);
}

// The literals in ActivityValuesAndCopies spell the fields in exactly this order, so a field added
// or moved here must be added or moved there too.
std::string Describe(const CounterpartData& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.Icon) + "|" + Text(r.AwardIcon) + "|" +
           Text(r.Desc) + "|" + Num(r.type) + "|" + Num(r.nNum) + "|" + Num(r.nLevel) + "|" + Text(r.nBattleID) +
           "|" + Text(r.npcID) + "|" + Text(r.guidNavigateNpc) + "|" + Text(r.strStartTime) + "|" +
           Text(r.strEndTime) + "|" + Text(r.strStartTime1) + "|" + Num(r.nAddNumFlg) + "|" + Num(r.nActivityType);
}

// The words "items" and "sets" mark where each list starts, so an entry that moved from one list
// to the other would change the text. An entry prints as guid*count@rate, and an empty list leaves
// just its marker.
std::string Describe(const ActivityBattleAttribute& r) {
    std::string out = Text(r.CommonDrop) + "|" + Text(r.Icon) + "|" + Num(r.Exp) + "|" + Num(r.Money) + "|" +
                      Num(r.Soul) + "|" + Num(r.Ghosts) + "|items";
    for (const ItemCountDroprate& e : r.Items)
        out += ":" + Text(e.GuidItem) + "*" + Num(e.ItemCount) + "@" + Num(e.DropRate);
    out += "|sets";
    for (const ItemSetCountDroprate& e : r.ItemSets)
        out += ":" + Text(e.GuidItemSet) + "*" + Num(e.ItemSetCount) + "@" + Num(e.DropRate);
    return out;
}

// Calls the ActivityBattleAttribute overload, which must stay declared above: argument lookup
// searches the namespace of the records, not this one, so a later overload would not be found.
// Each battle goes on a line of its own, empty ones included, so a battle that shifts to another
// entry shows up as a difference.
std::string Describe(const HellroadAttribute& r) {
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(r.MinLevel) + "|" +
                      Text(r.strScene) + "|exchange";
    // A row prints as item*count$currency/price~swap*count. The currency kind is cast to int so
    // that it prints as a plain number.
    for (const ItemSaleAttribute& row : r.Exchange.Items)
        out += ":" + Text(row.Item) + "*" + Num(row.NItem) + "$" + Num(static_cast<int>(row.MoneyT)) + "/" +
               Num(row.Money) + "~" + Text(row.Swap) + "*" + Num(row.NSwap);
    for (const ActivityBattleAttribute& b : r.Battles) out += "\n  A " + Describe(b);
    return out;
}

std::string Describe(const GlobalBossAttribute& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.Item) + "|" + Num(r.NItem);
}

std::string Describe(const AthleticsAwardAttribute& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(r.Money) + "|" + Num(r.Prestige) + "|" +
           Text(r.Box) + "|" + Text(r.GoldBox) + "|" + Text(r.LBox) + "|" + Text(r.LGoldBox) + "|" +
           Num(r.AwardCustomCoin);
}

// Describe is an overloaded name, and ExpectRoundTrip could not deduce its callable type from it.
// DescribeAny<T> names exactly one function, and the overload is then chosen by the type of r. A
// Describe for a new record type has to be declared above this template to be found.
template <class T>
std::string DescribeAny(const T& r) {
    return Describe(r);
}

class SceneTables : public TableFixture {};

// Each block has its own list, so no table sees the records of another. A fatal failure inside
// ExpectRoundTrip leaves only that helper, and the blocks after it still run. The log is cleared
// in SetUp and not in between, so the check at the end covers all six loads.
TEST_F(SceneTables, EveryTableSurvivesWriteAndReadBack) {
    {
        _AttributeList<ZoneAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/ZoneAttribute.xml");
        // The round trip compares the copy only with what was loaded, so a table that came in
        // short would still pass it. The fixed count catches that, here and in the blocks below.
        EXPECT_EQ(list.records.size(), 3u);
        ExpectRoundTrip(list, DescribeAny<ZoneAttribute>);
    }
    {
        _AttributeList<GlobalMapAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/GlobalMapAttribute.xml");
        EXPECT_EQ(list.records.size(), 3u);
        ExpectRoundTrip(list, DescribeAny<GlobalMapAttribute>);
    }
    {
        _AttributeList<CounterpartData> list;
        AttributeContent::__LoadAttributeList__(list, "db/CounterpartData.xml");
        EXPECT_EQ(list.records.size(), 2u);
        ExpectRoundTrip(list, DescribeAny<CounterpartData>);
    }
    {
        _AttributeList<HellroadAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/HellroadAttribute.xml");
        EXPECT_EQ(list.records.size(), 2u);
        ExpectRoundTrip(list, DescribeAny<HellroadAttribute>);
    }
    {
        _AttributeList<GlobalBossAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/GlobalBossAttribute.xml");
        EXPECT_EQ(list.records.size(), 2u);
        ExpectRoundTrip(list, DescribeAny<GlobalBossAttribute>);
    }
    {
        _AttributeList<AthleticsAwardAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/AthleticsAwardAttribute.xml");
        EXPECT_EQ(list.records.size(), 55u);
        ExpectRoundTrip(list, DescribeAny<AthleticsAwardAttribute>);
    }
    // No table file failed to load.
    EXPECT_FALSE(LogHas("faild"));
}

TEST_F(SceneTables, ZoneValuesAndItsNameIsNotRead) {
    _AttributeList<ZoneAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/ZoneAttribute.xml");
    const ZoneAttribute* zone = list.FindAttribute(3);
    ASSERT_NE(zone, nullptr);
    // The double bar after the Guid is the empty Name. Sort comes through as -2, so it has to stay
    // signed.
    EXPECT_EQ(Describe(*zone),
              "3|5A000003-0000-0000-0000-000000000003||幽冥谷|zone/copy3.png|西荒|zone/z3.png|1203|-2|scene/west.xml");
    // A name given anyway is not written back either.
    EXPECT_EQ(WriteTable(list).find("ignored"), std::string::npos);
    const ZoneAttribute* sparse = list.FindAttribute(2);
    ASSERT_NE(sparse, nullptr);
    EXPECT_EQ(Text(sparse->CopyName), "LL@zone_copy_2");
    EXPECT_EQ(sparse->Mission, 0u);
    EXPECT_TRUE(sparse->Scene.IsEmpty());
}

TEST_F(SceneTables, WorldMapArrivalPointsAndUnlockRule) {
    _AttributeList<GlobalMapAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/GlobalMapAttribute.xml");
    struct Point {
        uint32_t id;
        float x, y;
    } points[] = {{1, 120.5f, 64.f}, {2, 300.f, 200.f}, {3, 48.f, 96.25f}};
    for (const Point& p : points) {
        const GlobalMapAttribute* entry = list.FindAttribute(p.id);
        ASSERT_NE(entry, nullptr) << p.id;
        // The comparison allows for float rounding, though these coordinates are all exact in
        // binary, 96.25 for example.
        EXPECT_FLOAT_EQ(entry->BornLocation.x, p.x) << p.id;
        EXPECT_FLOAT_EQ(entry->BornLocation.y, p.y) << p.id;
    }

    // Each row sits on one side of a limit. Entry 2 opens at exactly level 10 and stays shut at 9,
    // with the mission flag false in both. Entry 3 needs both conditions: level 30 without the
    // mission is shut, and so is level 29 with it. The caller passes in whether the mission is
    // done.
    struct Case {
        uint32_t id;
        int heroLevel;
        bool missionDone;
        bool unlocked;
    } cases[] = {
        {2, 9, false, false},  {2, 10, false, true},  // level 10, no mission needed
        {2, 80, true, true},   {3, 30, false, false},  // mission 1203 not yet done
        {3, 30, true, true},   {3, 29, true, false},
    };
    for (const Case& c : cases) {
        const GlobalMapAttribute* entry = list.FindAttribute(c.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->IsUnlocked(c.heroLevel, c.missionDone), c.unlocked)
            << "id " << c.id << " level " << c.heroLevel << " mission " << c.missionDone;
    }
}

TEST_F(SceneTables, ActivityValuesAndCopies) {
    _AttributeList<CounterpartData> list;
    AttributeContent::__LoadAttributeList__(list, "db/CounterpartData.xml");
    const CounterpartData* boss = list.FindAttribute(1);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(Describe(*boss),
              "1|7A000001-0000-0000-0000-000000000001|世界BOSS|act/boss.png|act/boss_award.png|击败魔王|2|1|30|"
              "7B000001-0000-0000-0000-000000000001|7C000001-0000-0000-0000-000000000001|"
              "7D000001-0000-0000-0000-000000000001|12:00:00|12:30:00|20:00:00|1|3");
    const CounterpartData* hell = list.FindAttribute(2);
    ASSERT_NE(hell, nullptr);
    // The prefix makes the number hexadecimal: 1 * 16 + 0 = 16. A decimal reading would stop at
    // the x.
    EXPECT_EQ(hell->nNum, 16u);  // "0x10"

    // A copy takes the field values but not the ownership state. It starts with one reference of
    // its own and no outer object, whatever the list holds on the source; a count taken over from
    // the source would not match the copy's real holders.
    CounterpartData copy(*boss);
    EXPECT_EQ(Describe(copy), Describe(*boss));
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(copy.GetOuter(), nullptr);

    CounterpartData fresh;
    // A default record has zero numbers, all-zero GUIDs and empty strings. The five bars after the
    // first GUID enclose four empty strings, Name to Desc, and the four bars before the last zeros
    // enclose the three times.
    EXPECT_EQ(Describe(fresh), "0|00000000-0000-0000-0000-000000000000|||||0|0|0|"
                               "00000000-0000-0000-0000-000000000000|00000000-0000-0000-0000-000000000000|"
                               "00000000-0000-0000-0000-000000000000||||0|0");
}

TEST_F(SceneTables, HellRoadEntriesAndExchangeRows) {
    _AttributeList<HellroadAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/HellroadAttribute.xml");

    // Entry numbers passed to GetBattle count from 1, while the exchange rows are indexed from 0.
    // The size checks are fatal because the lines after them index into the vectors.
    const HellroadAttribute* first = list.FindAttribute(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->MinLevel, 20);
    EXPECT_EQ(Text(first->strScene), "scene/hell1.xml");
    // The row without a count is not kept.
    ASSERT_EQ(first->Exchange.Items.size(), 2u);
    EXPECT_EQ(first->Exchange.Items[0].Item, ParseGuid("9B000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(first->Exchange.Items[0].Money, 50);
    EXPECT_EQ(first->Exchange.Items[1].Swap, ParseGuid("9B000004-0000-0000-0000-000000000004"));
    EXPECT_EQ(first->Exchange.Items[1].NSwap, 5);

    // Three "A" children fill entries 1 to 3; 4 to 8 stay empty.
    const ActivityBattleAttribute* one = first->GetBattle(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Text(one->Icon), "hell/b1.png");
    EXPECT_EQ(one->Exp, 100);
    EXPECT_EQ(one->Money, 200);
    EXPECT_EQ(one->Soul, 3);
    EXPECT_EQ(one->Ghosts, 4);
    EXPECT_EQ(one->CommonDrop, ParseGuid("9C000001-0000-0000-0000-000000000001"));
    ASSERT_EQ(one->Items.size(), 1u);  // the entry with count 0 is dropped
    EXPECT_EQ(one->Items[0].DropRate, 500u);
    ASSERT_EQ(one->ItemSets.size(), 1u);
    EXPECT_EQ(one->ItemSets[0].ItemSetCount, 2u);
    // A negative count is kept as read, so Ghosts must stay signed.
    EXPECT_EQ(first->GetBattle(3)->Ghosts, -7);
    // A default-built entry is the yardstick: entries with no element in the file must still
    // exist, be reachable and equal it in every described field.
    const std::string emptyEntry = Describe(ActivityBattleAttribute());
    for (int entry = 4; entry <= 8; ++entry) {
        ASSERT_NE(first->GetBattle(entry), nullptr);
        EXPECT_EQ(Describe(*first->GetBattle(entry)), emptyEntry) << entry;
    }

    // Ten "A" children: the first eight are read, the last two ignored.
    const HellroadAttribute* second = list.FindAttribute(2);
    ASSERT_NE(second, nullptr);
    // Exp equals the entry number in this record, so the loop shows that children are taken in
    // document order with none skipped or shifted.
    for (int entry = 1; entry <= 8; ++entry) EXPECT_EQ(second->GetBattle(entry)->Exp, entry);
    EXPECT_TRUE(second->Exchange.Items.empty());
}

TEST_F(SceneTables, HellRoadEntryNumberOutsideOneToEightGivesNull) {
    HellroadAttribute road;
    // 0 and 9 are the nearest numbers outside the range; -1 and 1000 lie further out.
    for (int entry : {0, -1, 9, 1000}) {
        // Clearing on each pass ties the message to this entry number and not to an earlier one.
        ClearLog();
        EXPECT_EQ(road.GetBattle(entry), nullptr) << entry;
        EXPECT_TRUE(LogHas("HellroadAttribute: no battle entry " + std::to_string(entry))) << entry;
    }
    // Entry n is Battles[n - 1], so 1 and 8 are the two ends. The result points into the record
    // itself and is valid only as long as the record is.
    EXPECT_EQ(road.GetBattle(1), &road.Battles[0]);
    EXPECT_EQ(road.GetBattle(8), &road.Battles[7]);
}

// Reading assigns "A" children by position, so all eight have to be written: leaving out an empty
// one would move every later battle up an entry. An exchange has no such positions and is written
// only when it holds a row.
TEST_F(SceneTables, HellRoadWritesEightEntriesAndNoEmptyExchange) {
    struct Case {
        const char* element;
        size_t exchangeChildren;
    } cases[] = {
        {"<item ID=\"5\" Guid=\"9A000005-0000-0000-0000-000000000005\"><A Exp=\"1\"/></item>", 0},
        {"<item ID=\"6\" Guid=\"9A000006-0000-0000-0000-000000000006\"><Exchange><Items "
         "Item=\"9B000001-0000-0000-0000-000000000001\" NItem=\"1\"/></Exchange></item>",
         1},
        {"<item ID=\"7\" Guid=\"9A000007-0000-0000-0000-000000000007\"><Exchange><Items NItem=\"1\"/></Exchange></item>",
         0},
    };
    for (const Case& c : cases) {
        // The braces matter: with _Ctor() in their place this line would declare a function
        // instead of a record.
        HellroadAttribute road(_Ctor{});
        ASSERT_TRUE(ReadRecord(c.element, road)) << c.element;
        XmlNode out(XString("item"));
        // The second argument of SerializeXml picks the direction: 0 writes the record into the
        // node, 1 reads it from there.
        road.SerializeXml(out, 0);
        size_t a = 0, exchange = 0;
        for (const auto& child : out.m_Nodes) {
            if (Text(child->m_NameText.name) == "A") ++a;
            if (Text(child->m_NameText.name) == "Exchange") ++exchange;
        }
        EXPECT_EQ(a, 8u) << c.element;
        EXPECT_EQ(exchange, c.exchangeChildren) << c.element;
    }
}

TEST_F(SceneTables, WorldBossAwards) {
    _AttributeList<GlobalBossAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/GlobalBossAttribute.xml");
    ASSERT_EQ(list.records.size(), 2u);
    // Nothing stands between the two bars after the first GUID because Name is empty. The second
    // record shows that a negative NItem is kept as given.
    EXPECT_EQ(Describe(*list.records[0]),
              "1|8A000001-0000-0000-0000-000000000001||8B000001-0000-0000-0000-000000000001|3");
    EXPECT_EQ(list.records[1]->NItem, -1);
}

// Ranks 1 to 50 each have a row at rank - 1. After that whole bands share one: up to 100 position
// 50, up to 200 position 51, up to 300 position 52, up to 600 position 53, and everything beyond
// position 54. Zero and negative ranks fall to position 0. The cases sit on both sides of each
// band edge. The function is static and needs no table, hence no fixture.
TEST(SceneArenaRanks, RankToRowPosition) {
    struct Case {
        int rank;
        int position;
    } cases[] = {
        {0, 0},    {1, 0},    {2, 1},    {50, 49},  {51, 50},  {75, 50},  {100, 50},   {101, 51},
        {200, 51}, {201, 52}, {300, 52}, {301, 53}, {600, 53}, {601, 54}, {1000000, 54}, {-3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tessarine::AthleticsAwardAttribute::PositionOfRank(c.rank), c.position) << "rank " << c.rank;
}

TEST_F(SceneTables, ArenaRowsAreTakenByPositionInIdOrder) {
    _AttributeList<AthleticsAwardAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/AthleticsAwardAttribute.xml");
    // The highest position is 54, so a full table needs 55 rows; the mapping and kRowCount have to
    // change together.
    ASSERT_EQ(list.records.size(), static_cast<size_t>(AthleticsAwardAttribute::kRowCount));
    // Row n (1-based, in id order) carries Money n * 1000; the file stores them reversed.
    struct Case {
        int rank;
        int money;
    } cases[] = {{0, 1000}, {1, 1000}, {50, 50000}, {75, 51000}, {150, 52000}, {250, 53000}, {599, 54000}, {9999, 55000}};
    for (const Case& c : cases) {
        const AthleticsAwardAttribute* row = FindAthleticsAwardByRank(list, c.rank);
        ASSERT_NE(row, nullptr) << c.rank;
        EXPECT_EQ(row->Money, c.money) << "rank " << c.rank;
    }
    const AthleticsAwardAttribute* top = FindAthleticsAwardByRank(list, 1);
    EXPECT_EQ(top->GoldBox, ParseGuid("AC000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(top->AwardCustomCoin, 1);
}

// With two rows, rank 2 maps to position 1 and still has its own row. Ranks 3, 75 and 601 map to
// positions 2, 50 and 54, all past the end, so each gets the last row and a log line naming the
// rank.
TEST_F(SceneTables, ShortArenaTableGivesItsLastRowInsteadOfReadingPastIt) {
    _AttributeList<AthleticsAwardAttribute> list;
    ASSERT_TRUE(ReadTable("<t><item ID=\"1\" Guid=\"AA000001-0000-0000-0000-000000000001\" Money=\"5\"/>"
                          "<item ID=\"2\" Guid=\"AA000002-0000-0000-0000-000000000002\" Money=\"6\"/></t>",
                          list));
    EXPECT_EQ(FindAthleticsAwardByRank(list, 2)->Money, 6);
    for (int rank : {3, 75, 601}) {
        ClearLog();
        const AthleticsAwardAttribute* row = FindAthleticsAwardByRank(list, rank);
        ASSERT_NE(row, nullptr) << rank;
        EXPECT_EQ(row->Money, 6) << rank;
        EXPECT_TRUE(LogHas("for rank " + std::to_string(rank))) << rank;
    }
    // With no rows there is no last one to fall back on, so even rank 0 gives null, and a caller
    // has to check for it.
    _AttributeList<AthleticsAwardAttribute> empty;
    EXPECT_EQ(FindAthleticsAwardByRank(empty, 0), nullptr);
}

// Needs no files and no log, so it runs without the fixture. The second half passes the record
// through a node directly, without going through text. Name comes back here, unlike the zone's,
// which is neither read nor written.
TEST(SceneActionRecord, ReadsNameAndFile) {
    Tessarine::ActionAttribute action;
    ASSERT_TRUE(ReadRecord("<act ID=\"4\" Name=\"attack\" File=\"anim/hero_attack.xml\"/>", action));
    EXPECT_EQ(action.ID, 4u);
    EXPECT_EQ(Text(action.Name), "attack");
    EXPECT_EQ(Text(action.File), "anim/hero_attack.xml");
    EXPECT_EQ(action.GetRefCount(), 1);
    XmlNode out(XString("act"));
    action.SerializeXml(out, 0);
    Tessarine::ActionAttribute again;
    again.SerializeXml(out, 1);
    EXPECT_EQ(Text(again.File), "anim/hero_attack.xml");
    EXPECT_EQ(Text(again.Name), "attack");
}

}  // namespace sceneattribute_test

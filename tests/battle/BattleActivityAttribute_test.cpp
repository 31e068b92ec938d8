// Battle activity records: the activity with its list of battles read from
// "battleGUID" children, and the battle of an activity with its needs, costs
// and rewards; both tables read, written and read back.

#include "battle/BattleActivityAttribute.h"

#include <gtest/gtest.h>

#include "../tables/TableTestSupport.h"

#include <string>
#include <vector>

#include "tables/AttributeContent.h"

namespace battleactivityattribute_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using table_test_support::ExpectRoundTrip;
using table_test_support::Num;
using table_test_support::ParseGuid;
using table_test_support::ReadNewRecord;
using table_test_support::TableFixture;
using table_test_support::Text;
using namespace Tessarine;

// Each GUID ends with a semicolon, so a null GUID still shows as an entry of zeros, while an empty
// list gives an empty string.
std::string GuidList(const std::vector<_GUID>& guids) {
    std::string out;
    for (const _GUID& g : guids) out += Text(g) + ";";
    return out;
}

// A field missing from this string goes unnoticed by any test that compares descriptions, so a new
// field of the record belongs here too. The bars keep empty texts visible and stop neighbouring
// values from running together.
std::string Describe(const BattleActivityAttribute& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + GuidList(r.battleGUID) + "|" + Text(r.Desc) +
           "|" + Text(r.Desc1) + "|" + Text(r.Desc2) + "|" + Text(r.Desc3) + "|" + Text(r.strPath) + "|" +
           Text(r.strPath1) + "|" + Text(r.strPath2);
}

// The field order is fixed by the literal strings in the tests below, so moving or adding a field
// means changing them as well. Costs run physical, gold, money, but rewards run physical, money,
// gold.
std::string Describe(const BattleActivityUnit& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(r.nLevel) + "|" + Num(r.nVipLevel) + "|" +
           Num(r.nUsePhysical) + "|" + Num(r.nUseGold) + "|" + Num(r.nUseMoney) + "|" + Num(r.nPhysical) + "|" +
           Num(r.nMoney) + "|" + Num(r.nGold) + "|" + Text(r.sIconPath) + "|" + Text(r.sPicture0) + "|" +
           Text(r.sPicture1) + "|" + Num(r.mapid) + "|" + Text(r.Itemid) + "|" + Text(r.strDesc0) + "|" + Num(r.nNum);
}

// Describe has several overloads, so its bare name cannot be passed where a template must deduce
// the type. Naming the record type, as in DescribeAny<BattleActivityUnit>, picks exactly one
// function.
template <class T>
std::string DescribeAny(const T& r) {
    return Describe(r);
}

class BattleActivityTables : public TableFixture {};

TEST_F(BattleActivityTables, ActivitiesListTheirBattles) {
    _AttributeList<BattleActivityAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleActivityAttribute.xml");
    ASSERT_EQ(list.records.size(), 3u);

    const BattleActivityAttribute* gold = list.FindAttribute(1);
    ASSERT_NE(gold, nullptr);
    // The texts are compared byte for byte with literals, so the encoding of this source file has
    // to match what Text returns.
    EXPECT_EQ(Text(gold->Name), "金币试炼");
    EXPECT_EQ(Text(gold->Desc), "每日可挑战");
    EXPECT_EQ(Text(gold->Desc1), "需要体力");
    EXPECT_EQ(Text(gold->Desc2), "掉落金币");
    EXPECT_EQ(Text(gold->Desc3), "VIP额外次数");
    EXPECT_EQ(Text(gold->strPath), "activity/gold.png");
    EXPECT_EQ(Text(gold->strPath1), "activity/gold_bg.png");
    EXPECT_EQ(Text(gold->strPath2), "activity/gold_title.png");

    struct Case {
        uint32_t id;
        const char* battles;
    };
    const Case cases[] = {
        {1, "BB000001-0000-0000-0000-000000000001;BB000002-0000-0000-0000-000000000002;"},
        // No "battleGUID" children: no battles.
        {2, ""},
        // A child without "Guid" keeps its place as the null GUID.
        {3, "BB000002-0000-0000-0000-000000000002;00000000-0000-0000-0000-000000000000;"
            "BB000001-0000-0000-0000-000000000001;"},
    };
    // Battles keep the order of their children and are not sorted: record 3 lists BB000002 ahead
    // of BB000001. The id is printed on failure to tell which case broke.
    for (const Case& c : cases) EXPECT_EQ(GuidList(list.FindAttribute(c.id)->battleGUID), c.battles) << c.id;
}

TEST_F(BattleActivityTables, BattlesReadNeedsCostsAndRewards) {
    _AttributeList<BattleActivityUnit> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleActivityUnit.xml");
    ASSERT_EQ(list.records.size(), 2u);
    const BattleActivityUnit* first = list.FindAttributeByGuid(ParseGuid("BB000001-0000-0000-0000-000000000001"));
    ASSERT_NE(first, nullptr);
    // One string checks the whole record. After the name come level 15 and VIP level 2, then the
    // costs 10, 20 and 3000, then the rewards 5, 50000 and 8, in the order in which Describe joins
    // them.
    EXPECT_EQ(Describe(*first),
              "1|BB000001-0000-0000-0000-000000000001|金币试炼·初级|15|2|10|20|3000|5|50000|8|activity/icon1.png|"
              "activity/p0.png|activity/p1.png|3001|1A000001-0000-0000-0000-000000000001|击败所有怪物|3");
    const BattleActivityUnit* second = list.FindAttribute(2);
    ASSERT_NE(second, nullptr);
    // The level is signed and may be negative, while the VIP level and nNum are compared as
    // unsigned.
    EXPECT_EQ(second->nLevel, -1);
    EXPECT_EQ(second->nNum, 16u);  // "0x10"
    // The zero VIP level, null item GUID and empty icon path equal the values of a newly
    // constructed unit, as the last test shows.
    EXPECT_EQ(second->nVipLevel, 0u);
    EXPECT_EQ(second->Itemid, _GUID());
    EXPECT_TRUE(second->sIconPath.IsEmpty());
}

// Each table gets its own block and list, so nothing read from the first can reach the second.
TEST_F(BattleActivityTables, BothTablesSurviveWriteAndReadBack) {
    {
        _AttributeList<BattleActivityAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/BattleActivityAttribute.xml");
        ExpectRoundTrip(list, DescribeAny<BattleActivityAttribute>);
    }
    {
        _AttributeList<BattleActivityUnit> list;
        AttributeContent::__LoadAttributeList__(list, "db/BattleActivityUnit.xml");
        ExpectRoundTrip(list, DescribeAny<BattleActivityUnit>);
    }
}

TEST(BattleActivityRecord, WritesOneChildPerBattle) {
    REF<BattleActivityAttribute> r = ReadNewRecord<BattleActivityAttribute>(
        "<item ID=\"7\"><battleGUID Guid=\"BB000001-0000-0000-0000-000000000001\"/><battleGUID/>"
        "<other Guid=\"BB000003-0000-0000-0000-000000000003\"/></item>");
    // Only children named battleGUID count: the two of them are read, the one without a Guid
    // included, and the child named other is passed over.
    ASSERT_EQ(r->battleGUID.size(), 2u);
    XmlNode out{XString("item")};
    r->SerializeXml(out, 0);
    // Exactly two children are written, one per list entry, so the child named other does not come
    // back on saving.
    ASSERT_EQ(out.m_Nodes.size(), 2u);
    EXPECT_EQ(Text(out.m_Nodes[0]->m_NameText.name), "battleGUID");
    EXPECT_EQ(Text(out.m_Nodes[0]->FindAttribValue("Guid")), "BB000001-0000-0000-0000-000000000001");
    // The null GUID is an empty child, which reads back as the null GUID.
    EXPECT_EQ(Text(out.m_Nodes[1]->m_NameText.name), "battleGUID");
    // The attribute itself is absent, not present with an empty or all-zero value.
    EXPECT_EQ(out.m_Nodes[1]->FindAttrib("Guid"), nullptr);

    // A record read again starts its list over.
    kdx_singlebyte::XmlParse doc;
    const std::string again = "<item ID=\"7\"/>";
    // Parse takes the length separately, and size() leaves out the terminating null character.
    ASSERT_TRUE(doc.Parse(again.c_str(), static_cast<unsigned long>(again.size())));
    // The same record is read a second time while its list still holds two entries. The new item
    // has no children, so the list ends up empty only because reading clears it first; appending
    // alone would leave the two old battles in place.
    r->SerializeXml(doc, 1);
    EXPECT_TRUE(r->battleGUID.empty());
}

TEST(BattleActivityRecord, ConstructedRecordsAreEmpty) {
    BattleActivityUnit unit{_Ctor()};
    // Between the empty name and the three empty paths stand eight zeros, from nLevel to nGold.
    // After the paths come map 0, the null item GUID, an empty description and a count of 0.
    EXPECT_EQ(Describe(unit), "0|00000000-0000-0000-0000-000000000000||0|0|0|0|0|0|0|0||||0|"
                              "00000000-0000-0000-0000-000000000000||0");
    BattleActivityAttribute activity{_Ctor()};
    EXPECT_TRUE(activity.battleGUID.empty());
}

}  // namespace battleactivityattribute_test

// Mission records: each fixture table read, written and read back to equal
// values; goal children of daily missions, award amounts, cut-scene steps in
// document order, and the name and label tables taken only inside their range.

#include "tables/MissionAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

#include <string>
#include <vector>

#include "tables/AttributeContent.h"

namespace missionattribute_test {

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
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::AttributeContent;

using namespace Tessarine;

// Loads the mission, daily mission, award and cut-scene fixtures and checks what their records
// hold after reading and after a write and second read. Each record type has a Describe overload
// that flattens its fields into one string, which serves both the round trip comparison and the
// literal expected texts. Because of that, changing a separator or the field order in a Describe
// means changing the literals too. Other tests look at what the strings leave out: the goal object
// a mission owns, the number of goals written, lookups by level, answers for kinds outside their
// range, and reference counts of copies.
template <class T>
std::string List(const std::vector<T>& v) {
    std::string out;
    for (const T& e : v) out += Num(e) + ",";
    return out;
}

// Fields are joined by a bar in a fixed order, so two records with equal texts agree in each field
// listed. The goal held in purpose is not part of the text and has its own test.
std::string Describe(const MissionAttribute& r) {
    std::string items;
    // An award item is written as count, star, id, so 2*B3000001 and so on means two of that item.
    for (const auto& p : r.AwardItems) items += Num(p.second) + "*" + Text(p.first) + ",";
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(static_cast<unsigned>(r.TaskClassify)) +
           "|" + Num(r.RequireMinLevel) + "|" + Num(r.RequireMaxLevel) + "|" + Num(r.BitRequireProf) + "|" +
           Num(r.RequireVipLev) + "|" + Text(r.AcceptDesc) + "|" + Text(r.AcceptAnswer) + "|" +
           Text(r.UnderwayDesc) + "|" + Text(r.UnderwayAnswer) + "|" + Text(r.CompleteDesc) + "|" +
           Text(r.CompleteAnswer) + "|" + Text(r.Content) + "|" + List(r.PreQuest) + "|" + List(r.PreQuestChoose) +
           "|" + Num(r.AwardExp) + "|" + Num(r.AwardMoney) + "|" + Num(r.Reputation) + "|" + Text(r.FamousGUID) +
           "|" + items + "|" + Num(static_cast<unsigned>(r.PurposeType)) + "|" + Text(r.AcceptNavigate) + "|" +
           Text(r.CompletedNavigate) + "|" + Num(static_cast<int>(r.HideOnUI)) + "|" + Text(r.AAnimate) + "|" +
           Text(r.CAnimate);
}

// Each entry in Goals is printed, also an empty one, which shows as A:0,,0. The text therefore
// tells an unused goal from a missing one.
std::string Describe(const MissionDailyAttribute& r) {
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.Describe) + "|" +
                      Num(static_cast<int>(r.Award));
    for (const MissionDaily_SingleAttribute& g : r.Goals)
        out += "|A:" + Num(static_cast<int>(g.ActionType)) + "," + Text(g.Describe) + "," + Num(g.Num);
    return out;
}

// The amounts are joined by commas in array order, so an amount that moved to another position
// changes the text.
std::string Describe(const MissionDailyAwardAttribute& r) {
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|";
    for (int a : r.Award) out += Num(a) + ",";
    return out + "|" + Text(r.famousguid);
}

// Commas separate the fields here, but Location and Param may contain commas of their own. The
// text can be compared, not split again.
std::string Describe(const MissionAnimate_Role& r) {
    return Num(r.ID) + "," + Text(r.File) + "," + Num(r.Show) + "," + Text(r.Location) + "," + Num(r.Flip) + "," +
           Text(r.Param);
}

// Param comes last and roles follow on indented lines, so the steps of a scene and their roles
// stay readable in a failure message.
std::string Describe(const MissionAnimateAttribute_SingleTalk& t) {
    std::string out = Text(t.Words) + "," + Text(t.Head) + "," + Text(t.Name) + "," + Num(t.Delay) + "," + Text(t.Param);
    for (const MissionAnimate_Role& r : t.roles) out += "\n    role " + Describe(r);
    return out;
}

std::string Describe(const MissionAnimateAttribute& r) {
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.Scene);
    for (const MissionAnimateAttribute_SingleTalk& t : r.talks) out += "\n  talk " + Describe(t);
    return out;
}

// Describe is overloaded, so its bare name stands for several functions. DescribeAny with a type
// given names exactly one, which can be passed on as an argument, and the overload is chosen
// inside.
template <class T>
std::string DescribeAny(const T& r) {
    return Describe(r);
}

// The tests that need tables run on this fixture; the copy test at the end reads inline XML and
// does without it.
class MissionTables : public TableFixture {};

// Each block has its own list, so no table sees records left over from the one before. The counts
// guard against an empty table, which would have no records to compare.
TEST_F(MissionTables, EveryTableSurvivesWriteAndReadBack) {
    {
        _AttributeList<MissionAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/MissionAttribute.xml");
        EXPECT_EQ(list.records.size(), 3u);
        ExpectRoundTrip(list, DescribeAny<MissionAttribute>);
    }
    {
        _AttributeList<MissionDailyAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/MissionDailyAttribute.xml");
        EXPECT_EQ(list.records.size(), 3u);
        ExpectRoundTrip(list, DescribeAny<MissionDailyAttribute>);
    }
    {
        _AttributeList<MissionDailyAwardAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/MissionDailyAwardAttribute.xml");
        EXPECT_EQ(list.records.size(), 3u);
        ExpectRoundTrip(list, DescribeAny<MissionDailyAwardAttribute>);
    }
    {
        _AttributeList<MissionAnimateAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/MissionAnimateAttribute.xml");
        EXPECT_EQ(list.records.size(), 2u);
        ExpectRoundTrip(list, DescribeAny<MissionAnimateAttribute>);
    }
    // Equal texts do not show whether something was reported along the way, so the log is searched
    // as well, after the four tables are done. The search word has to be spelled exactly as it is
    // here.
    EXPECT_FALSE(LogHas("faild"));
}

TEST_F(MissionTables, MissionValuesAsStored) {
    _AttributeList<MissionAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MissionAttribute.xml");
    const MissionAttribute* first = list.FindAttribute(1001);
    ASSERT_NE(first, nullptr);
    // After the name come TaskClassify 0, levels 1 to 10, BitRequireProf 6 and RequireVipLev 0.
    // Further on, 1000,999, is PreQuest, and the empty place after it is PreQuestChoose. The 3
    // behind the award items is PurposeType.
    EXPECT_EQ(Describe(*first),
              "1001|B1000001-0000-0000-0000-000000000001|初入江湖|0|1|10|6|0|少侠请留步|好的|快去吧|马上去|做得好|多谢|"
              "去找村长|1000,999,||500|300|20|B2000001-0000-0000-0000-000000000001|"
              "2*B3000001-0000-0000-0000-000000000001,1*B3000002-0000-0000-0000-000000000002,|3|"
              "B4000001-0000-0000-0000-000000000001|B4000002-0000-0000-0000-000000000002|1|"
              "B5000001-0000-0000-0000-000000000001|B5000002-0000-0000-0000-000000000002");

    // An empty PreQuestChoose and an absent PreQuest impose nothing: both empty.
    EXPECT_TRUE(first->PreQuestChoose.empty());
    const MissionAttribute* side = list.FindAttribute(1002);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->TaskClassify, MissionClassify_Side);
    EXPECT_TRUE(side->PreQuest.empty());
    // The ids keep the order in which they are listed. PreQuest and PreQuestChoose are separate
    // lists, and filling one leaves the other empty.
    EXPECT_EQ(List(side->PreQuestChoose), "1001,1003,");
    EXPECT_FALSE(list.FindAttribute(1003)->HideOnUI);
}

TEST_F(MissionTables, EachMissionOwnsAGoalOfItsKindReadFromPurpose) {
    _AttributeList<MissionAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MissionAttribute.xml");
    const MissionAttribute* talk = list.FindAttribute(1001);
    ASSERT_NE(talk, nullptr);
    // The class of the goal object follows from PurposeType: this mission stores 3 and owns a
    // TalkWithNpc goal. The cast gives null for another class, so it checks the kind as well as
    // giving access to the fields.
    const MissionPurpose_TalkWithNpc* goal = dynamic_cast<const MissionPurpose_TalkWithNpc*>(talk->purpose.get());
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(Text(goal->Desc), "与村长交谈");
    EXPECT_EQ(Text(goal->NPC), "B4000002-0000-0000-0000-000000000002");
    EXPECT_EQ(Text(goal->Tag), "talk1");
    // PurposeType 25 is outside 1 to 18 and is the kind None, like 0.
    for (unsigned id : {1002u, 1003u}) {
        // Even a mission without a usable kind owns a goal object, of class None, so purpose is
        // not null for these two.
        const MissionAttribute* none = list.FindAttribute(id);
        ASSERT_NE(none, nullptr);
        EXPECT_NE(dynamic_cast<const MissionPurpose_None*>(none->purpose.get()), nullptr) << id;
    }

    // The goal's keys are written back inside "Purpose".
    _AttributeList<MissionAttribute> again;
    // The list is written out and read into a fresh one. The Describe texts skip purpose, so the
    // plain round trip test would not notice a goal that got lost.
    ASSERT_TRUE(ReadTable(WriteTable(list), again));
    const MissionPurpose_TalkWithNpc* copy =
        dynamic_cast<const MissionPurpose_TalkWithNpc*>(again.FindAttribute(1001)->purpose.get());
    // Checked before the fields are read, since a goal rebuilt as another class would make the
    // cast null.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Text(copy->Desc), "与村长交谈");
    EXPECT_EQ(Text(copy->Tag), "talk1");
}

// Goals holds four places whatever the file contains: further children are ignored and places
// without a child keep their empty values.
TEST_F(MissionTables, DailyMissionReadsAtMostFourGoals) {
    _AttributeList<MissionDailyAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MissionDailyAttribute.xml");
    // The expected text holds the id, guid, an empty name, the description and the award kind,
    // followed by the four goals as action, description and amount.
    struct Case {
        uint32_t id;
        const char* expected;
    } cases[] = {
        // Six "A": the first four. The name is not read.
        {1, "1|C1000001-0000-0000-0000-000000000001||日常一|2|A:1,a1,1|A:2,a2,2|A:3,a3,3|A:4,a4,4"},
        // Two "A" (another element between them is no goal): goals 3 and 4 stay empty.
        {2, "2|C1000002-0000-0000-0000-000000000002||日常二|5|A:7,b1,10|A:8,b2,-3|A:0,,0|A:0,,0"},
        {3, "3|C1000003-0000-0000-0000-000000000003||日常三|0|A:0,,0|A:0,,0|A:0,,0|A:0,,0"},
    };
    for (const Case& c : cases) {
        const MissionDailyAttribute* daily = list.FindAttribute(c.id);
        ASSERT_NE(daily, nullptr) << c.id;
        EXPECT_EQ(Describe(*daily), c.expected);
    }
}

TEST_F(MissionTables, DailyMissionAlwaysWritesFourGoals) {
    // Only the ID is set, so the goals are still empty, and they must be written all the same.
    MissionDailyAttribute daily(_Ctor{});
    daily.ID = 9;
    XmlNode out(XString("item"));
    daily.SerializeXml(out, 0);
    size_t goals = 0;
    // Only children named A are counted, so other elements the record may write do not disturb the
    // result.
    for (const auto& child : out.m_Nodes)
        if (Text(child->m_NameText.name) == "A") ++goals;
    EXPECT_EQ(goals, 4u);
}

// Six amounts are kept per row, whatever the length of the list in the file. Position matters: 10,
// an empty piece and 30 read as 10, 0, 30, so the empty piece keeps its place and does not pull 30
// forward.
TEST_F(MissionTables, DailyAwardAmountsAndRowForLevel) {
    _AttributeList<MissionDailyAwardAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MissionDailyAwardAttribute.xml");
    struct Case {
        uint32_t id;
        const char* expected;
    } cases[] = {
        {0, "0|C2000000-0000-0000-0000-000000000000||1,2,3,4,5,6,|C3000001-0000-0000-0000-000000000001"},
        // Fewer than six numbers, and an empty piece, read as 0.
        {1, "1|C2000001-0000-0000-0000-000000000001||10,0,30,0,0,0,|00000000-0000-0000-0000-000000000000"},
        // A seventh number is ignored.
        {2, "2|C2000002-0000-0000-0000-000000000002||100,200,300,400,500,600,|C3000002-0000-0000-0000-000000000002"},
    };
    for (const Case& c : cases) {
        const MissionDailyAwardAttribute* row = list.FindAttribute(c.id);
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(Describe(*row), c.expected);
    }

    struct LevelCase {
        uint32_t level;
        // The row's ID is the level divided by ten, rounded down: 19 gives row 1 and 25 gives row
        // 2. Level 30 would need row 3, which the table lacks, so the answer is null.
        int expectedId;  // -1: no row
    } levels[] = {{0, 0}, {9, 0}, {10, 1}, {19, 1}, {25, 2}, {30, -1}};
    for (const LevelCase& l : levels) {
        const MissionDailyAwardAttribute* row = FindDailyAwardForLevel(list, l.level);
        if (l.expectedId < 0) {
            EXPECT_EQ(row, nullptr) << l.level;
        } else {
            ASSERT_NE(row, nullptr) << l.level;
            // The ID is unsigned, hence the cast. It is reached only for values of 0 and up, since
            // -1 took the other branch.
            EXPECT_EQ(row->ID, static_cast<uint32_t>(l.expectedId)) << l.level;
        }
    }

    // Row 0 holds 1 to 6 in order, so each amount is its position plus one. FoodCoupon giving 1
    // and ForgeStone giving 6 ties these kinds to the first and last place.
    const MissionDailyAwardAttribute* row = list.FindAttribute(0);
    EXPECT_EQ(row->GetAward(DailyMissionAward_FoodCoupon), 1);
    EXPECT_EQ(row->GetAward(DailyMissionAward_ForgeStone), 6);
}

TEST_F(MissionTables, AwardKindsAndClassesOutsideTheirTablesAreNeutral) {
    MissionDailyAwardAttribute row;
    row.Award = {{1, 2, 3, 4, 5, 6}};
    // -1 and 6 lie just outside the six valid positions, 0 to 5, and 100 lies far outside.
    for (int kind : {-1, 6, 100}) {
        // The log is emptied for each kind, so the two entries expected below come from the two
        // calls of this round.
        ClearLog();
        EXPECT_EQ(row.GetAward(static_cast<DailyMissionAwardType>(kind)), 0) << kind;
        // An unknown award kind has no label and gives null, so a caller must check before using
        // the result as a format.
        EXPECT_EQ(GetDailyMissionAwardLabel(static_cast<DailyMissionAwardType>(kind)), nullptr) << kind;
        EXPECT_EQ(TakeLog().size(), 2u) << kind;
    }
    // The labels are format strings with one %d for the amount. Changed wording has to keep that
    // placeholder.
    struct Label {
        DailyMissionAwardType type;
        const char* text;
    } labels[] = {{DailyMissionAward_FoodCoupon, "粮票X%d"}, {DailyMissionAward_SkySoul, "天魂X%d"},
                  {DailyMissionAward_Gold, "元宝X%d"},       {DailyMissionAward_Copper, "铜币X%d"},
                  {DailyMissionAward_Reputation, "声望X%d"}, {DailyMissionAward_ForgeStone, "强化石X%d"}};
    for (const Label& l : labels) EXPECT_STREQ(GetDailyMissionAwardLabel(l.type), l.text);

    EXPECT_STREQ(GetMissionClassifyName(MissionClassify_Main), "主");
    EXPECT_STREQ(GetMissionClassifyName(MissionClassify_Side), "支");
    ClearLog();
    // Unlike the award labels, an unknown class gives an empty string and not null, so the result
    // can be shown without a check.
    EXPECT_STREQ(GetMissionClassifyName(static_cast<MissionClassify>(2)), "");
    // The largest 32-bit value has the bits of -1, so this also covers a negative number turned
    // into a class.
    EXPECT_STREQ(GetMissionClassifyName(static_cast<MissionClassify>(0xFFFFFFFFu)), "");
    EXPECT_EQ(TakeLog().size(), 2u);
}

// Order is the point here: steps play in sequence, and both steps and roles are compared by
// position in the text.
TEST_F(MissionTables, CutSceneStepsAndRolesKeepDocumentOrder) {
    _AttributeList<MissionAnimateAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/MissionAnimateAttribute.xml");
    const MissionAnimateAttribute* scene = list.FindAttribute(7);
    ASSERT_NE(scene, nullptr);
    // In the first step 1500 is the Delay and Param is empty, hence the comma at the end. In the
    // second step Words and Name are empty, Head is black, Delay is 0, and shake,500,1,2,3 is a
    // single Param value. Role 2 appears in both steps with its own values each time, so a role
    // belongs to its step and not to the scene.
    EXPECT_EQ(Describe(*scene),
              "7|D1000007-0000-0000-0000-000000000007||scene/anim7.xml"
              "\n  talk 少侠，等你很久了,npc/elder.png,村长,1500,"
              "\n    role 1,hero,1,(100,200),0,act,idle"
              "\n    role 2,sprite/elder.xml,1,(300.5,200),1,move,800,250,200"
              "\n  talk ,black,,0,shake,500,1,2,3"
              "\n    role 2,,0,(0,0),0,"
              "\n  talk 走吧,hero,,0,");
    // The step's speaker name is its own field; the record base's stays empty.
    EXPECT_TRUE(static_cast<const Attributes&>(scene->talks[0]).Name.IsEmpty());

    const MissionAnimateAttribute* bare = list.FindAttribute(3);
    ASSERT_NE(bare, nullptr);
    // A scene without steps is still a valid record and is found by its ID.
    EXPECT_TRUE(bare->talks.empty());
}

TEST(MissionCutSceneCopies, CopyEveryFieldWithAFreshCount) {
    MissionAnimateAttribute_SingleTalk talk;
    // The second role leaves out File, Flip, Location and Param, so copying is also tried on a
    // partly filled role.
    ASSERT_TRUE(ReadRecord("<talk Words=\"w\" Head=\"hero\" Name=\"n\" Delay=\"5\" Param=\"p\">"
                           "<role Id=\"3\" File=\"f\" Show=\"1\" Flip=\"1\" Location=\"1;2\" Param=\"act,run\"/>"
                           "<role Id=\"4\" Show=\"0\"/></talk>",
                           talk));
    talk.AddRef();  // a count other than 1 must not be copied
    // The copy is an object of its own with its own holders. Taking over the count of 2 would
    // leave it with a reference that nobody releases.
    MissionAnimateAttribute_SingleTalk copy(talk);
    EXPECT_EQ(Describe(copy), Describe(talk));
    EXPECT_EQ(copy.GetRefCount(), 1);
    ASSERT_EQ(copy.roles.size(), 2u);
    // The roles are held by value and are copied along with the step, so they too must start at
    // one.
    EXPECT_EQ(copy.roles[0].GetRefCount(), 1);

    // Assignment takes another path than the copy constructor: the target already has a count, and
    // that must stay its own.
    MissionAnimateAttribute_SingleTalk assigned;
    assigned = talk;
    EXPECT_EQ(Describe(assigned), Describe(talk));
    EXPECT_EQ(assigned.GetRefCount(), 1);
    // Pairs with the AddRef above and brings the count back to where it started. The step is a
    // local object and ends with its scope, not through its count.
    talk.Release();
}

}  // namespace missionattribute_test

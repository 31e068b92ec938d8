// Stage, difficulty-level, battle-scene and time-prison tables: each fixture
// read, written and read back; every key of a level; the scene's rule
// children with their class ids (unknown ids, the second area without the
// first), rule children never written, and "Flash" lists sorted by P.

#include "battle/BattleStageAttribute.h"

#include <gtest/gtest.h>

#include "../tables/TableTestSupport.h"

#include <climits>
#include <string>
#include <vector>

#include "battle/BattlePassCondition.h"
#include "tables/AttributeContent.h"

namespace battlestageattribute_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using table_test_support::ExpectRoundTrip;
using table_test_support::LogHas;
using table_test_support::Num;
using table_test_support::ParseGuid;
using table_test_support::ReadNewRecord;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using table_test_support::Text;

using namespace Tessarine;

// Flattens a stage record into one line, fields parted by "|", so that comparing two records is
// comparing two strings and a failed check prints the whole record. A field left out here is a
// field these tests cannot see.
std::string Describe(const BattleStageAttribute& r) {
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.StageIcon) + "|" +
                      Text(r.Desc) + "|" + Text(r.RefPopulace) + "|levels";
    // Each level id brings its own ":", so ids 101, 102 and 103 give "levels:101:102:103" and an
    // empty list leaves the bare word "levels".
    for (uint32_t id : r.DLvels) out += ":" + Num(id);
    return out;
}

// The order of the fields is fixed by the expected texts of the level test: a field added or moved
// here must be added or moved in all of its rows. Enumerations are printed as integers, so a
// DLevel of 10 shows as plain 10.
std::string Describe(const BattleStageDLevelAttribute& r) {
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(static_cast<int>(r.DLevel)) +
                      "|" + Text(r.Desc) + "|" + Num(static_cast<int>(r.Type)) + "|" + Num(r.CostMoney) + "|" +
                      Num(r.CostEnery) + "|scenes";
    for (uint32_t id : r.BattleScens) out += ":" + Num(id);
    // The four entry conditions come twice, first plain and then with the E suffix. Level 101
    // shows them as "10|1203|0|0" followed by "12|1204|99|3".
    out += "|" + Num(r.MinLevel) + "|" + Num(r.Mission) + "|" + Num(r.PreBattle) + "|" +
           Num(static_cast<int>(r.PreBattleEv)) + "|" + Num(r.MinLevelE) + "|" + Num(r.MissionE) + "|" +
           Num(r.PreBattleE) + "|" + Num(static_cast<int>(r.PreBattleEvE)) + "|" + Num(r.TimeCondition1) + "|" +
           Num(r.TimeCondition2) + "|" + Num(r.LifeCondition1) + "|" + Num(r.LifeCondition2) + "|" +
           Text(r.NormalSet) + "|" + Text(r.GoldSet) + "|" + Num(r.CostGold) + "|" + Num(r.CostCoin) + "|" +
           Num(r.CanAddTimes) + "|" + Num(r.FreeAddCondition) + "|" + Num(r.FreeAddTimes) + "|" + Text(r.ItemList) +
           "|" + Num(r.CoinCount) + "|" + Num(r.EXP) + "|" + Num(r.FBP) + "|" + Text(r.FBG) + "|" +
           Text(r.RefPopulace) + "|" + Num(r.OwnerStage) + "|" + Num(r.CanAutoFight);
    return out;
}

// Prints the entries in the order the vector holds them, each in brackets, so a wrong sort shows
// up as a different text. An empty list gives an empty string.
std::string Describe(const std::vector<MonsterFlashAtt>& flashes) {
    std::string out;
    for (const MonsterFlashAtt& f : flashes)
        out += "[" + Text(f.M) + " P" + Num(f.P) + " MP" + Num(f.MP) + " C" + Num(f.C) + "]";
    return out;
}

// The keys a scene writes: shared, plain and "Flash" (rule children are not written).
std::string Describe(const BattleSceneAttribute& r) {
    // The rule children stay out because this text is compared before and after a write: a record
    // read back has none, so including them would make each scene with rules fail its round trip.
    // DescribeRules covers them instead.
    std::string out = Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Text(r.BGScene) + "|" +
                      Text(r.Refs) + "|extra";
    for (const _GUID& g : r.ExtraM) out += ":" + Text(g);
    out += "|" + Text(r.Roles) + "|" + Text(r.Animate) + "|" + Text(r.CAnimate) + "|" + Text(r.BornLocation) + "|" +
           Text(r.SPS1) + "|" + Text(r.SPS2) + "|" + Num(r.Count) + "|" + Num(r.NAuto) + "|" + Num(r.Total) + "|" +
           Describe(r.Flash);
    return out;
}

// The rule children: class ids and which objects exist.
std::string DescribeRules(const BattleSceneAttribute& r) {
    // Class id and object are shown apart, since an id can be kept without an object: "end 42-" is
    // an id that produced nothing, while "+" after the id means that the object exists.
    return "end " + Num(r.BattleEndClassID) + (r.BattleEnd ? "+" : "-") + " pass " + Num(r.PassConditionClassID) +
           (r.PassCondition ? "+" : "-") + " area0 " + Num(r.SceneArea0ClassID) + (r.SceneArea0 ? "+" : "-") +
           " area1 " + Num(r.SceneArea1ClassID) + (r.SceneArea1 ? "+" : "-");
}

// Describe is overloaded, so its bare name does not say which function is meant. DescribeAny with
// an explicit type names exactly one, which can then be handed to ExpectRoundTrip.
template <class T>
std::string DescribeAny(const T& r) {
    return Describe(r);
}

// Keeps just the P values, in list order, for checks where nothing but the sorting matters.
std::vector<uint32_t> Positions(const std::vector<MonsterFlashAtt>& flashes) {
    std::vector<uint32_t> out;
    for (const MonsterFlashAtt& f : flashes) out.push_back(f.P);
    return out;
}

// Names of the children of an element, in order.
std::vector<std::string> ChildNames(const XmlNode& node) {
    std::vector<std::string> out;
    for (const REF<XmlNode>& child : node.m_Nodes) out.push_back(Text(child->m_NameText.name));
    return out;
}

// A missing attribute comes back as "<absent>", which keeps it apart from an attribute that is
// present with an empty text.
std::string Attribute(XmlNode& node, const char* name) {
    const XString* value = node.FindAttrib(name);
    return value ? Text(*value) : std::string("<absent>");
}

// Taken from the classes, so the expected texts follow a changed CLASS_ID. The table files carry
// the ids as numbers of their own and would have to be changed along with it.
const unsigned long long kKillMonstersId = BattlePassCondition_KillMonsters::CLASS_ID;
const unsigned long long kTimeLimitId = BattlePassCondition_TimeLimit::CLASS_ID;
const unsigned long long kRefreshId = BattleHeroInAreaEffector_RefreshNextWave::CLASS_ID;

// The registries filled as at start-up.
class BattleStageTables : public TableFixture {
protected:
    // The registries for pass conditions and for area effectors must be filled before a test loads
    // a scene table, because the rule objects are created by class id during the read. Nothing is
    // registered here for "BattleEnd".
    void SetUp() override {
        TableFixture::SetUp();
        BattlePassCondition::RegisterEffectors();
        BattleHeroInAreaEffector::RegisterEffectors();
    }
};


// Loads each table and sends it through a write and a read, comparing the described texts. The
// record count is asserted first, as a table that loaded empty would otherwise pass with nothing
// compared.
TEST_F(BattleStageTables, EveryTableSurvivesWriteAndReadBack) {
    {
        _AttributeList<BattleStageAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/BattleStageAttribute.xml");
        ASSERT_EQ(list.records.size(), 3u);
        ExpectRoundTrip(list, DescribeAny<BattleStageAttribute>);
    }
    {
        _AttributeList<BattleStageDLevelAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/BattleStageDLevelAttribute.xml");
        ASSERT_EQ(list.records.size(), 4u);
        ExpectRoundTrip(list, DescribeAny<BattleStageDLevelAttribute>);
    }
    {
        _AttributeList<BattleSceneAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/BattleSceneAttribute.xml");
        ASSERT_EQ(list.records.size(), 4u);
        ExpectRoundTrip(list, DescribeAny<BattleSceneAttribute>);
    }
    {
        // The time-prison records are described as battle scenes: a TimePrisionSceneAttribute
        // binds to the const BattleSceneAttribute reference, so no Describe of its own is needed.
        _AttributeList<TimePrisionSceneAttribute> list;
        AttributeContent::__LoadAttributeList__(list, "db/TimePrisionSceneAttribute.xml");
        ASSERT_EQ(list.records.size(), 2u);
        ExpectRoundTrip(list, DescribeAny<BattleSceneAttribute>);
    }
    // The text is searched for as spelled here. Loading the scene table does log its unknown class
    // ids, but those lines do not contain this word and so do not disturb the check.
    EXPECT_FALSE(LogHas("faild"));
}

// Compares whole records in list order. Stage 2 covers an empty description with a zero
// RefPopulace, and stage 3 covers a record with no icon, no description and no levels.
TEST_F(BattleStageTables, StagesInIdOrderWithTheirLevels) {
    _AttributeList<BattleStageAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleStageAttribute.xml");
    const std::vector<std::string> expected = {
        "1|5A000001-0000-0000-0000-000000000001|青石关|stage/s1.png|初入江湖|6B000001-0000-0000-0000-000000000001"
        "|levels:101:102:103",
        "2|5A000002-0000-0000-0000-000000000002|黑风岭|stage/s2.png||00000000-0000-0000-0000-000000000000|levels:201",
        "3|5A000003-0000-0000-0000-000000000003|空关|||00000000-0000-0000-0000-000000000000|levels",
    };
    // The counts must agree before the loop, since it indexes the records by the positions of the
    // expected texts.
    ASSERT_EQ(list.records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Describe(*list.records[i]), expected[i]);
    // Lookup by Guid is a second way into the list, beside the position used in the loop.
    ASSERT_NE(list.FindAttributeByGuid(ParseGuid("5A000002-0000-0000-0000-000000000002")), nullptr);
}

// Looks each level up by id and compares all described fields at once, so a key read into the
// wrong field shows as two wrong places in the text.
TEST_F(BattleStageTables, LevelReadsEveryKeyAndEnumsAsDecimal) {
    _AttributeList<BattleStageDLevelAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleStageDLevelAttribute.xml");
    struct Case {
        uint32_t id;
        const char* described;
    };
    // Read a row against Describe for levels. In the second row "scenes:3|-5" is the scene list
    // followed by MinLevel, which must therefore stay signed, and "101|4" further on is PreBattle
    // with PreBattleEv.
    const Case cases[] = {
        // Every key, in field order.
        {101, "101|5B000101-0000-0000-0000-000000000101|青石关·普通|1|普通难度|0|100|5|scenes:1:2|10|1203|0|0|12|1204"
              "|99|3|120|180|80|50|5C000001-0000-0000-0000-000000000001|5C000002-0000-0000-0000-000000000002|20|300"
              "|1|3|2|5D000001-0000-0000-0000-000000000001|500|1200|7|5E000001-0000-0000-0000-000000000001"
              "|6B000001-0000-0000-0000-000000000001|1|1"},
        // A negative minimum level, a treasure-box level, "false".
        {102, "102|5B000102-0000-0000-0000-000000000102|青石关·困难|2||1|0|8|scenes:3|-5|0|101|4|0|0|0|0|0|0|0|0"
              "|00000000-0000-0000-0000-000000000000|00000000-0000-0000-0000-000000000000|0|0|0|0|0"
              "|00000000-0000-0000-0000-000000000000|0|0|0|00000000-0000-0000-0000-000000000000"
              "|00000000-0000-0000-0000-000000000000|1|0"},
        // Enumerations are plain decimal: "010" is 10, "0x1" is 0, "5 stars" is 5.
        {103, "103|5B000103-0000-0000-0000-000000000103|青石关·地狱|10||0|0|0|scenes|0|0|0|5|0|0|0|0|0|0|0|0"
              "|00000000-0000-0000-0000-000000000000|00000000-0000-0000-0000-000000000000|0|0|0|0|0"
              "|00000000-0000-0000-0000-000000000000|0|0|0|00000000-0000-0000-0000-000000000000"
              "|00000000-0000-0000-0000-000000000000|1|0"},
        // Only the shared keys: everything else zero.
        {201, "201|5B000201-0000-0000-0000-000000000201|黑风岭·普通|0||0|0|0|scenes|0|0|0|0|0|0|0|0|0|0|0|0"
              "|00000000-0000-0000-0000-000000000000|00000000-0000-0000-0000-000000000000|0|0|0|0|0"
              "|00000000-0000-0000-0000-000000000000|0|0|0|00000000-0000-0000-0000-000000000000"
              "|00000000-0000-0000-0000-000000000000|0|0"},
    };
    for (const Case& c : cases) {
        const BattleStageDLevelAttribute* level = list.FindAttribute(c.id);
        // Stops the test on a missing level, because the next line dereferences the pointer. The
        // streamed id tells which row it was.
        ASSERT_NE(level, nullptr) << c.id;
        EXPECT_EQ(Describe(*level), c.described);
    }
}

// Checks the written spelling itself. A round trip alone would not notice a changed spelling as
// long as the reader accepted it too.
TEST_F(BattleStageTables, LevelWritesTheFileSpellingAndLeavesZerosOut) {
    _AttributeList<BattleStageDLevelAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleStageDLevelAttribute.xml");
    XmlParse full;
    // The second argument of SerializeXml chooses the direction: 0 writes the record into the
    // node, 1 reads the record from it.
    list.FindAttribute(101)->SerializeXml(full, 0);
    struct Key {
        const char* name;
        const char* text;
    };
    // Level 101 has Type 0 and PreBattleEv 0, and both are expected to be absent rather than
    // written as "0". A list keeps its separator after the last entry, as in "1;2;", and a set
    // flag is written as "True".
    const Key keys[] = {
        {"DLevel", "1"},         {"Type", "<absent>"},   {"CostEnery", "5"},       {"BattleScens", "1;2;"},
        {"PreBattleEv", "<absent>"}, {"PreBattleEvE", "3"}, {"MinLevel", "10"},   {"CanAddTimes", "True"},
        {"CanAutoFight", "True"}, {"FBG", "5E000001-0000-0000-0000-000000000001"},
    };
    for (const Key& k : keys) EXPECT_EQ(Attribute(full, k.name), k.text) << k.name;

    // A fresh document, so the count covers level 201 alone. All of its other fields are zero or
    // empty, so three attributes means that none of them was written.
    XmlParse bare;
    list.FindAttribute(201)->SerializeXml(bare, 0);
    EXPECT_EQ(bare.m_Attribs.size(), 3u);  // ID, Guid, Name
}

// Reads scene 1 in full: first the keys that Describe shows, then the rule objects behind their
// base pointers.
TEST_F(BattleStageTables, SceneKeysRulesAndSortedFlash) {
    _AttributeList<BattleSceneAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleSceneAttribute.xml");
    const BattleSceneAttribute* scene = list.FindAttribute(1);
    ASSERT_NE(scene, nullptr);
    // The Flash entries stand with P 30, 20 and 10, highest first. ExtraM keeps its two Guids in
    // order, and the born location prints as a point.
    EXPECT_EQ(Describe(*scene),
              "1|5F000001-0000-0000-0000-000000000001|青石关一|scene/battle1.xml|refs/a.xml"
              "|extra:70000001-0000-0000-0000-000000000001:70000002-0000-0000-0000-000000000002|roles1"
              "|71000001-0000-0000-0000-000000000001|71000002-0000-0000-0000-000000000002|(120.5,64)"
              "|72000001-0000-0000-0000-000000000001|72000002-0000-0000-0000-000000000002|3|1|12"
              "|[70000002-0000-0000-0000-000000000002 P30 MP2 C1][70000003-0000-0000-0000-000000000003 P20 MP0 C2]"
              "[70000001-0000-0000-0000-000000000001 P10 MP1 C4]");

    // The pass condition and both areas, each told its class id.
    ASSERT_NE(scene->PassCondition, nullptr);
    EXPECT_EQ(scene->PassCondition->ClassID, kKillMonstersId);
    // QueryInterface hands the object out as an untyped pointer and the caller owes it a Release,
    // which follows once the fields are read. Without that call the reference count would stay one
    // too high.
    void* kind = nullptr;
    ASSERT_TRUE(scene->PassCondition->QueryInterface(kKillMonstersId, &kind));
    // The cast from void* is valid just for the type that belongs to the id asked for, so the id
    // and the type must be changed together.
    BattlePassCondition_KillMonsters* kill = static_cast<BattlePassCondition_KillMonsters*>(kind);
    EXPECT_EQ(kill->Amount, 3u);
    EXPECT_EQ(kill->Secs, 90u);
    // For this condition the time limit is its Secs value, 90 in the table.
    EXPECT_EQ(kill->GetTimeCondition(), 90u);
    kill->Release();

    ASSERT_NE(scene->SceneArea0, nullptr);
    ASSERT_NE(scene->SceneArea1, nullptr);
    // These ids are what the casts below rely on: a static_cast does not check the real type of
    // the object.
    EXPECT_EQ(scene->SceneArea0->ClassID, kRefreshId);
    EXPECT_EQ(scene->SceneArea1->ClassID, kRefreshId);
    const BattleHeroInAreaEffector_RefreshNextWave* area0 =
        static_cast<const BattleHeroInAreaEffector_RefreshNextWave*>(scene->SceneArea0.get());
    const BattleHeroInAreaEffector_RefreshNextWave* area1 =
        static_cast<const BattleHeroInAreaEffector_RefreshNextWave*>(scene->SceneArea1.get());
    EXPECT_EQ(area0->Area, 1u);
    // The Flash list inside an area effector is sorted as well: 9 stands before 5.
    EXPECT_EQ(Positions(area0->Flash), (std::vector<uint32_t>{9, 5}));
    EXPECT_EQ(area1->Area, 2u);
    EXPECT_TRUE(area1->Flash.empty());
}

// Compares the ids and the presence of the four rule objects for each scene, then the log lines
// that the same load produced.
TEST_F(BattleStageTables, RuleChildrenKeepTheirClassIdsAndUnknownIdsGiveNothing) {
    _AttributeList<BattleSceneAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleSceneAttribute.xml");
    struct Case {
        uint32_t id;
        std::string rules;
    };
    const Case cases[] = {
        // "BattleEnd" never yields an object; its id is still kept.
        {1, "end 42- pass " + Num(kKillMonstersId) + "+ area0 " + Num(kRefreshId) + "+ area1 " + Num(kRefreshId) +
                "+"},
        // "SceneArea1" without "SceneArea0": no area effectors at all.
        {2, "end 0- pass " + Num(kTimeLimitId) + "+ area0 0- area1 0-"},
        // Unknown ids: no objects; "SceneArea0" is present, so "SceneArea1" is read.
        {3, "end 0- pass 12345- area0 999- area1 " + Num(kRefreshId) + "+"},
        {4, "end 0- pass 0- area0 0- area1 0-"},
    };
    for (const Case& c : cases) {
        const BattleSceneAttribute* scene = list.FindAttribute(c.id);
        ASSERT_NE(scene, nullptr) << c.id;
        EXPECT_EQ(DescribeRules(*scene), c.rules) << c.id;
    }
    // The whole log is compared, so it also shows what stays silent: one line each for 42, 12345
    // and 999, and none for scene 2, whose "SceneArea1" is skipped without a message.
    const std::vector<std::string> log = TakeLog();
    const std::vector<std::string> expectedLog = {
        "BattleEndEffector::CreateEffector: unknown class id 42",
        "BattlePassCondition::CreateCondition: unknown class id 12345",
        "BattleHeroInAreaEffector::CreateEffector: unknown class id 999",
    };
    EXPECT_EQ(log, expectedLog);
}

// Saves scene 1, which has a pass condition and both areas in memory, and expects three Flash
// children and nothing else.
TEST_F(BattleStageTables, SavingWritesFlashButNoRuleChildren) {
    _AttributeList<BattleSceneAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleSceneAttribute.xml");
    XmlParse written;
    list.FindAttribute(1)->SerializeXml(written, 0);
    EXPECT_EQ(ChildNames(written), (std::vector<std::string>{"Flash", "Flash", "Flash"}));
    // The children are written in sorted order, so the first one carries the highest P, 30.
    EXPECT_EQ(Attribute(*written.m_Nodes[0], "P"), "30");
    EXPECT_EQ(Attribute(written, "NAuto"), "True");
    // A point is written with ";" between its numbers and a decimal on whole values: 64 becomes
    // "64.0".
    EXPECT_EQ(Attribute(written, "BornLocation"), "120.5;64.0");

    // Read back, the scene has its plain keys and Flash but no rules.
    XmlParse doc;
    list.FindAttribute(1)->SerializeXml(doc, 0);
    BattleSceneAttribute again;
    // The 1 makes this call read. The new record has no rules of its own, so whatever
    // DescribeRules shows afterwards must have come from the document.
    again.SerializeXml(doc, 1);
    EXPECT_EQ(Describe(again), Describe(*list.FindAttribute(1)));
    // The ids are gone together with the objects, including the 42 of "BattleEnd", which scene 1
    // holds without an object.
    EXPECT_EQ(DescribeRules(again), "end 0- pass 0- area0 0- area1 0-");
}

// Checks the time-prison table on its own values first, then reads one and the same element
// through both record types.
TEST_F(BattleStageTables, TimePrisionScenesReadExactlyAsBattleScenes) {
    _AttributeList<TimePrisionSceneAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/TimePrisionSceneAttribute.xml");
    ASSERT_EQ(list.records.size(), 2u);
    EXPECT_EQ(Describe(*list.records[0]),
              "1|5F100001-0000-0000-0000-000000000001|时光牢狱一层|scene/prison1.xml||extra|"
              "|00000000-0000-0000-0000-000000000000|00000000-0000-0000-0000-000000000000|(64,32)"
              "|00000000-0000-0000-0000-000000000000|00000000-0000-0000-0000-000000000000|2|0|6"
              "|[70000005-0000-0000-0000-000000000005 P2 MP0 C3][70000004-0000-0000-0000-000000000004 P1 MP0 C3]");
    EXPECT_EQ(DescribeRules(*list.records[0]),
              "end 0- pass " + Num(kKillMonstersId) + "+ area0 " + Num(kRefreshId) + "+ area1 0-");
    EXPECT_EQ(DescribeRules(*list.records[1]), "end 0- pass " + Num(kTimeLimitId) + "+ area0 0- area1 0-");
    EXPECT_TRUE(list.records[1]->NAuto);

    // The same element read by either type describes the same.
    const std::string element =
        "<item ID=\"9\" Name=\"x\" Count=\"4\"><SceneArea0 ID=\"" + Num(kRefreshId) +
        "\" Area=\"3\"/><Flash P=\"1\"/><Flash P=\"8\"/></item>";
    // Equal texts show that both types treat the element alike, not that either one sorts. The
    // sorting is shown by the first record of the table, where P2 stands before P1.
    REF<BattleSceneAttribute> plain = ReadNewRecord<BattleSceneAttribute>(element);
    REF<TimePrisionSceneAttribute> prison = ReadNewRecord<TimePrisionSceneAttribute>(element);
    EXPECT_EQ(Describe(*prison), Describe(*plain));
    EXPECT_EQ(DescribeRules(*prison), DescribeRules(*plain));
}

// A copied scene must build new rule objects instead of sharing the pointers, since a rule object
// stores text of its own that changes after loading.
TEST_F(BattleStageTables, ACopiedSceneHasItsOwnRuleObjects) {
    _AttributeList<BattleSceneAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleSceneAttribute.xml");
    const BattleSceneAttribute& source = *list.FindAttribute(1);
    REF<BattleSceneAttribute> copy;
    copy.CreateInstance(source);
    // The count starts at 1 for the copy. Were it copied along with the fields, the new object
    // would be counted by the holders of the source and be freed at the wrong time.
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(Describe(*copy), Describe(source));
    EXPECT_EQ(DescribeRules(*copy), DescribeRules(source));
    // The descriptions already agree at this point, so the differing addresses prove equal content
    // in separate objects.
    EXPECT_NE(copy->PassCondition.get(), source.PassCondition.get());
    EXPECT_NE(copy->SceneArea0.get(), source.SceneArea0.get());
    EXPECT_EQ(copy->PassCondition->ClassID, kKillMonstersId);
    // A text built in the copy stays in the copy.
    copy->PassCondition->GetDescription(0);
    // GetDescription fills the desc member of the object it is called on. With a shared condition
    // the source would now have a text too.
    EXPECT_FALSE(copy->PassCondition->desc.IsEmpty());
    EXPECT_TRUE(source.PassCondition->desc.IsEmpty());
}

// Builds records through the _Ctor argument and expects zeros, empty texts and no rule objects.
// The level is compared with a default-built one, so both ways of making it must agree.
TEST(BattleStageRecords, NewRecordsAreEmpty) {
    BattleSceneAttribute scene{_Ctor()};
    EXPECT_EQ(Describe(scene),
              "0|00000000-0000-0000-0000-000000000000||||extra||00000000-0000-0000-0000-000000000000"
              "|00000000-0000-0000-0000-000000000000|(0,0)|00000000-0000-0000-0000-000000000000"
              "|00000000-0000-0000-0000-000000000000|0|0|0|");
    EXPECT_EQ(DescribeRules(scene), "end 0- pass 0- area0 0- area1 0-");
    TimePrisionSceneAttribute prison{_Ctor()};
    EXPECT_EQ(Describe(prison), Describe(scene));
    BattleStageDLevelAttribute level{_Ctor()};
    EXPECT_EQ(Describe(level), Describe(BattleStageDLevelAttribute()));
    EXPECT_EQ(level.DLevel, BSDL_None);
    EXPECT_EQ(level.PreBattleEv, BE_None);
    // A const object without an initialiser compiles just when the type sets its own starting
    // values, so this line also holds MonsterFlashAtt to that.
    const MonsterFlashAtt flash;
    EXPECT_EQ(Describe(std::vector<MonsterFlashAtt>{flash}), "[00000000-0000-0000-0000-000000000000 P0 MP0 C0]");
}

// Covers the empty list, a single entry, both input orders, duplicates and the ends of the
// unsigned range.
TEST(BattleStageRecords, FlashListsSortByPositionHighestFirst) {
    struct Case {
        std::vector<uint32_t> in;
        std::vector<uint32_t> out;
    };
    const Case cases[] = {
        {{}, {}},
        {{7}, {7}},
        {{1, 2, 3}, {3, 2, 1}},
        {{3, 2, 1}, {3, 2, 1}},
        {{5, 9, 5, 1}, {9, 5, 5, 1}},
        {{0, UINT_MAX, 7}, {UINT_MAX, 7, 0}},  // unsigned: the largest value sorts first
    };
    for (const Case& c : cases) {
        std::vector<MonsterFlashAtt> flashes;
        for (size_t i = 0; i < c.in.size(); ++i) {
            MonsterFlashAtt f;
            f.P = c.in[i];
            // C is derived from P, so an entry torn apart by the sort would show. For UINT_MAX the
            // sum wraps to 99, and the check after sorting computes it the same way. The two
            // entries with P 5 get the same C, so their order among themselves is not tested.
            f.C = static_cast<uint32_t>(100 + c.in[i]);  // travels with its entry
            flashes.push_back(f);
        }
        SortMonsterFlashes(flashes);
        EXPECT_EQ(Positions(flashes), c.out);
        for (const MonsterFlashAtt& f : flashes) EXPECT_EQ(f.C, static_cast<uint32_t>(100 + f.P));
    }
}

}  // namespace battlestageattribute_test

/*
 * Checks how skill records move between XML and memory: loading, lookup, copying, writing and
 * reading back. The Describe helpers flatten a record into one string and Tree does the same for
 * XML, so a mismatch shows up as a readable text difference. Table tests start from a fixture that
 * registers the effector and action kinds and then loads db/SkillAttribute.xml; the other tests
 * build their records from literals. SerializeXml serves both directions, with a true second
 * argument to read and false or 0 to write. Writing is not an exact mirror of reading: it drops
 * ids without a registered kind and sorts the name lists, and several expectations rest on that
 * difference.
 */
#include "battle/SkillAttribute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "battle/SkillActionAtt.h"
#include "battle/SkillEffector.h"

using Tessarine::SkillAttribute;
using Tessarine::SkillChooseRate;
using Tessarine::SkillSegmentAction;
using Tessarine::SkillSegmentAttribute;

namespace skillattribute_test {

using kdx_singlebyte::XString;
using table_test_support::Num;
using table_test_support::ParseGuid;
using table_test_support::Text;

// The class id that the action registry must know once SkillActionAtt::Register() has run. The
// tests compare it with ids given in the file and look for its decimal form in written XML.
const unsigned long long kChgAct = 0x7F85CCCE531E8E40ULL;
// An id with no registered action kind, so an entry that carries it loads with its ClassID set and
// its Action null.
const unsigned long long kUnknownAction = 0x123456789ABCDEF0ULL;

// Attributes come out in stored order and each is followed by a space, the last one too. Expected
// strings need that trailing space, as in "Rate=1000 ".
std::string Attribs(const kdx_singlebyte::XmlNode& node) {
    std::string out;
    for (const kdx_singlebyte::XmlAttrib& a : node.m_Attribs) out += Text(a.name) + "=" + Text(a.value) + " ";
    return out;
}

// An element with its attributes and children, for comparing what was written.
std::string Tree(const kdx_singlebyte::XmlNode& node) {
    // The space after the name and the one Attribs leaves behind are part of the format, so an
    // element without children ends in " >", as in "Value=100; 50 >".
    std::string out = "<" + Text(node.m_NameText.name) + " " + Attribs(node);
    if (!node.m_NameText.value.IsEmpty()) out += "text=" + Text(node.m_NameText.value);
    // Children are appended recursively in document order, which makes the result sensitive to the
    // order of elements and not just to their presence.
    for (const REF<kdx_singlebyte::XmlNode>& child : node.m_Nodes)
        if (child) out += Tree(*child);
    return out + ">";
}

// An entry without an action shows its class id alone, so a null Action and a created one never
// look the same. Actions are compared through class id, Delay and GetDuration() only.
std::string DescribeActions(const Tessarine::SkillSegmentActionList& list) {
    std::string out = "[";
    for (const SkillSegmentAction& a : list) {
        out += Num(a.ClassID);
        if (a.Action) out += "/delay " + Num(a.Action->Delay) + "/secs " + Num(a.Action->GetDuration());
        out += ";";
    }
    return out + "]";
}

// The order of the fields is fixed by the prefix in
// ReadsSegmentsAndTheirActionListsInDocumentOrder: "400,1,2,3,4,250" stands for D, Origin,
// OriginH, RangeW, RangeH and ST. A field added in the middle means changing that string as well.
// The three action lists follow without a separator, each in its own brackets.
std::string DescribeSegment(const SkillSegmentAttribute& s) {
    return Num(s.D) + "," + Num(s.Origin) + "," + Num(s.OriginH) + "," + Num(s.RangeW) + "," + Num(s.RangeH) +
           "," + Num(s.ST) + "," + Num(s.HitTimes) + "," + Num(static_cast<int>(s.STrail)) + "," +
           Num(static_cast<int>(s.SHit)) + "," + Num(s.SDis) + "," + Num(s.SMSec) + "," + Num(s.SRadius) +
           "," + Text(s.SAct) + "," + Num(s.SInterval) + "," + Num(s.SR) + DescribeActions(s.Action) +
           DescribeActions(s.SDAction) + DescribeActions(s.SHAction);
}

std::string DescribeNames(const std::vector<XString>& names) {
    std::string out;
    for (const XString& n : names) out += Text(n) + "|";
    return out;
}

// Every field of a skill record as one line.
std::string Describe(const SkillAttribute& r) {
    // The round trip tests see a record only through this string, so a new field of SkillAttribute
    // has to be added here before a loss in writing or reading it can be noticed.
    std::string out = Num(r.ID) + " " + Text(r.Guid) + " " + Text(r.Name) + " " + Text(r.strRemarks) + " " +
                      Text(r.Desc) + " " + Text(r.IconPath) + " " + Num(static_cast<int>(r.Classify)) + " " +
                      Num(r.Level) + " " + Text(r.Lv1) + " " + Text(r.NextSkill) + " " + Num(r.NOXP) +
                      Num(r.Physic) + Num(r.B) + " " + Num(r.CombatValue) + " " + Num(r.Mana) + " " +
                      Num(r.CostHp) + " " + Num(r.CD) + " " + Num(r.Stiff) + " " + Num(r.Duration) + " " +
                      Num(r.Cast) + " " + Num(r.Damage) + " " + Num(r.DamageMul) + " " + Text(r.BeAttackE) +
                      " " + Num(r.RequireLevel) + " " + Num(static_cast<unsigned>(r.RequireProf)) + " " +
                      Num(r.CostMoney) + " " + Num(r.CostVitality) + " " + Text(r.UpItem) + " " +
                      Num(r.ItemNum) + " " + Text(r.UseItem) + " " + Num(r.GoldCost) + " " + Num(r.Scene) +
                      " effector " + Num(r.EffectorClassID);
    if (r.Effector) {
        // The effector is reached through its base type, so it is asked to write itself into a
        // scratch node and its attributes are taken from there. This covers each effector kind
        // without a cast.
        kdx_singlebyte::XmlNode keys(XString("Effector"));
        r.Effector->SerializeXml(keys, false);
        out += "(" + Attribs(keys) + ")";
    }
    out += " segs";
    for (const SkillSegmentAttribute& s : r.Segments) out += " {" + DescribeSegment(s) + "}";
    out += " cast" + DescribeActions(r.CastActions) + " " + Text(r.TriggerSkill) + " " + Num(r.TriggerMSec) +
           " [";
    for (const auto& t : r.TriggerList) out += Num(t.second) + "*" + Text(t.first) + ";";
    out += "] " + Text(r.FamousPerson) + " refs " + DescribeNames(r.Refs) + " acts " + DescribeNames(r.Acts) +
           " " + Num(static_cast<int>(r.Passive)) + " " + Num(r.PassiveValue.x) + "," + Num(r.PassiveValue.y);
    return out;
}

// The skill table of the fixture folder, read with both registries in place.
class SkillAttributeTable : public table_test_support::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Both registrations have to come before the load, because reading a record creates its
        // effector and actions by class id. An id that is not registered at that moment leaves a
        // null pointer in the record.
        Tessarine::SkillEffector::RegisterEffectors();
        Tessarine::SkillActionAtt::Register();
        Tessarine::AttributeContent::__LoadAttributeList__(table, "db/SkillAttribute.xml");
    }

    // Google Test builds a new fixture object for each test, so a test may change these records
    // without affecting the next one. Record 1 has nearly everything filled in, record 2 has no
    // segments, cast actions or names, and record 3 names an unknown effector.
    Tessarine::_AttributeList<SkillAttribute> table;
};



TEST(SkillAttributeRecord, NewRecordIsEmpty) {
    REF<SkillAttribute> r;
    r.CreateInstance(Tessarine::_Ctor());
    // The REF holds the one reference to the new object, so a count of 2 here would mean that
    // creation leaks one.
    EXPECT_EQ(r->GetRefCount(), 1);
    // A record made through CreateInstance must match one made by the default constructor; the
    // checks below then pin down what empty means for single fields.
    EXPECT_EQ(skillattribute_test::Describe(*r), skillattribute_test::Describe(SkillAttribute()));
    EXPECT_EQ(r->ID, 0u);
    EXPECT_EQ(r->Classify, Tessarine::SC_Normal);
    EXPECT_EQ(r->RequireProf, static_cast<Tessarine::ProfessionClassify>(0));
    EXPECT_FALSE(r->Effector);
    EXPECT_EQ(r->EffectorClassID, 0u);
    EXPECT_TRUE(r->Segments.empty());
    EXPECT_EQ(r->GetSegment(0), nullptr);
    EXPECT_TRUE(r->Refs.empty());
    EXPECT_EQ(r->PassiveValue, TPoint<long>());
}

TEST_F(SkillAttributeTable, ReadsEveryPlainKey) {
    ASSERT_EQ(table.records.size(), 3u);
    const SkillAttribute* r = table.FindAttribute(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->Guid), "5C000001-0000-0000-0000-000000000001");
    EXPECT_EQ(Text(r->Name), "烈焰斩");
    EXPECT_EQ(Text(r->strRemarks), "remark");
    EXPECT_EQ(Text(r->Desc), "向前方挥砍");
    EXPECT_EQ(Text(r->IconPath), "icon/skill1.png");
    EXPECT_EQ(r->Classify, Tessarine::SC_Normal);
    EXPECT_EQ(r->Level, 2u);
    EXPECT_EQ(r->Lv1, ParseGuid("5C000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(r->NextSkill, ParseGuid("5C000002-0000-0000-0000-000000000002"));
    EXPECT_TRUE(r->NOXP);
    EXPECT_TRUE(r->Physic);
    EXPECT_FALSE(r->B);
    // The prefix decides the base: 0x20 is 2 * 16 = 32, and the "010" further down is 8, not 10.
    // Leading zeros in the file therefore change a value.
    EXPECT_EQ(r->CombatValue, 32u);  // "0x20"
    EXPECT_EQ(r->Mana, 10500u);
    EXPECT_TRUE(r->CostHp);
    EXPECT_EQ(r->CD, 3000u);
    EXPECT_EQ(r->Stiff, -5);
    EXPECT_EQ(r->Duration, 1200u);
    EXPECT_EQ(r->Cast, 300u);
    EXPECT_EQ(r->Damage, 150);
    EXPECT_EQ(r->DamageMul, 1100);
    EXPECT_EQ(Text(r->BeAttackE), "eff/hit.plist");
    EXPECT_EQ(r->RequireLevel, 8u);  // "010" is octal
    EXPECT_EQ(static_cast<unsigned>(r->RequireProf), 3u);
    EXPECT_EQ(r->CostMoney, 500u);
    EXPECT_EQ(r->CostVitality, 5u);
    EXPECT_EQ(r->UpItem, ParseGuid("1A000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(r->ItemNum, 2u);
    EXPECT_EQ(r->UseItem, ParseGuid("1A000002-0000-0000-0000-000000000002"));
    EXPECT_EQ(r->GoldCost, 10u);
    EXPECT_EQ(r->Scene, -1);
    EXPECT_EQ(r->TriggerSkill, ParseGuid("5C000003-0000-0000-0000-000000000003"));
    EXPECT_EQ(r->TriggerMSec, 800);
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(r->TriggerList.size(), 2u);
    EXPECT_EQ(r->TriggerList[0].first, ParseGuid("5C000002-0000-0000-0000-000000000002"));
    EXPECT_EQ(r->TriggerList[0].second, 1);
    EXPECT_EQ(r->TriggerList[1].first, ParseGuid("5C000003-0000-0000-0000-000000000003"));
    EXPECT_EQ(r->TriggerList[1].second, 300);
    EXPECT_EQ(r->FamousPerson, ParseGuid("6F000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(static_cast<int>(r->Passive), 4);
    EXPECT_EQ(r->PassiveValue, TPoint<long>(30, 15));

    // The lookups of the table.
    EXPECT_EQ(table.FindAttributeByGuid(ParseGuid("5C000002-0000-0000-0000-000000000002")),
              table.FindAttribute(2));
    EXPECT_EQ(table.FindAttribute(4), nullptr);
}

TEST_F(SkillAttributeTable, ReadsRefsAndActsAsNameLists) {
    const SkillAttribute* r = table.FindAttribute(1);
    ASSERT_NE(r, nullptr);
    // As the file lists them; empty names are no names.
    EXPECT_EQ(skillattribute_test::DescribeNames(r->Refs), "eff/b.plist|eff/a.plist|eff/b.plist|");
    // Reading keeps order and duplicates, so eff/b.plist stays in twice. Sorting and removing
    // duplicates happen on writing, where this same list becomes "eff/a.plist;eff/b.plist;".
    EXPECT_EQ(skillattribute_test::DescribeNames(r->Acts), "attack1|cast|");
    const SkillAttribute* plain = table.FindAttribute(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->Refs.empty());
    EXPECT_TRUE(plain->Acts.empty());
}

TEST_F(SkillAttributeTable, CreatesTheEffectorByClassId) {
    const SkillAttribute* heal = table.FindAttribute(1);
    ASSERT_NE(heal, nullptr);
    EXPECT_EQ(heal->EffectorClassID, Tessarine::SkillEffector_Recover::CLASS_ID);
    ASSERT_TRUE(heal->Effector);
    void* out = nullptr;
    // The query confirms the concrete kind before the static_cast below, which checks nothing
    // itself. The Release gives back the reference taken by the successful query, leaving the
    // record's own.
    ASSERT_TRUE(heal->Effector->QueryInterface(Tessarine::SkillEffector_Recover::CLASS_ID, &out));
    heal->Effector->Release();
    const auto* recover = static_cast<const Tessarine::SkillEffector_Recover*>(heal->Effector.get());
    EXPECT_EQ(recover->Target, Tessarine::BBT_OnHit);
    EXPECT_EQ(recover->Type, 2);
    EXPECT_EQ(recover->Value, TPoint<long>(100, 50));

    const SkillAttribute* buff = table.FindAttribute(2);
    ASSERT_NE(buff, nullptr);
    EXPECT_EQ(buff->EffectorClassID, Tessarine::SkillEffector_BattleBuff::CLASS_ID);  // decimal in the file
    ASSERT_TRUE(buff->Effector);
    ASSERT_TRUE(buff->Effector->QueryInterface(Tessarine::SkillEffector_BattleBuff::CLASS_ID, &out));
    buff->Effector->Release();
    const auto* marker = static_cast<const Tessarine::SkillEffector_BattleBuff*>(buff->Effector.get());
    EXPECT_EQ(marker->Buff, ParseGuid("B0000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(marker->Secs, 12u);
    EXPECT_EQ(marker->Target, Tessarine::BBT_OnHit);
}

TEST_F(SkillAttributeTable, UnknownEffectorIdGivesNoEffectorAndOneLogLine) {
    SkillAttribute* r = table.FindAttribute(3);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->Effector);
    // The id is kept although no effector could be made from it, so the record still tells what
    // the file asked for.
    EXPECT_EQ(r->EffectorClassID, 0x0102030405060708ULL);
    int lines = 0;
    // The log is searched for the id as sixteen hex digits with its leading zero. Exactly one line
    // may contain it, so a message repeated for the same record fails the test.
    for (const std::string& line : table_test_support::TakeLog())
        if (line.find("0102030405060708") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // Without an effector the record writes no "Effector" child.
    kdx_singlebyte::XmlNode node(XString("item"));
    r->SerializeXml(node, 0);
    EXPECT_EQ(node.FindFirstNode("Effector"), nullptr);
}

TEST_F(SkillAttributeTable, ReadsSegmentsAndTheirActionListsInDocumentOrder) {
    const SkillAttribute* r = table.FindAttribute(1);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->Segments.size(), 2u);
    ASSERT_NE(r->GetSegment(1), nullptr);
    EXPECT_EQ(r->GetSegment(2), nullptr);
    // The largest unsigned index, which is also what -1 turns into, has to give null like an index
    // just past the end.
    EXPECT_EQ(r->GetSegment(0xFFFFFFFFu), nullptr);
    const SkillSegmentAttribute* s = r->GetSegment(0);
    ASSERT_NE(s, nullptr);
    // The text ends at the opening bracket of the first action list, so this compares the plain
    // fields only. The lists are checked entry by entry below.
    const std::string keys = "400,1,2,3,4,250,2,6,2,320,600,80,spr/fire.act,100,1[";
    EXPECT_EQ(skillattribute_test::DescribeSegment(*s).substr(0, keys.size()), keys);
    EXPECT_EQ(r->GetSegment(1)->D, 200u);
    EXPECT_EQ(r->GetSegment(1)->STrail, Tessarine::SSTC_None);
    EXPECT_TRUE(r->GetSegment(1)->Action.empty());

    // Both "Action" children, in order; the second names no registered kind.
    ASSERT_EQ(s->Action.size(), 2u);
    EXPECT_EQ(s->Action[0].ClassID, skillattribute_test::kChgAct);
    ASSERT_TRUE(s->Action[0].Action) << "the skill action registry creates no ChgAct";
    EXPECT_EQ(s->Action[0].Action->Delay, 50u);
    EXPECT_FLOAT_EQ(s->Action[0].Action->GetDuration(), 0.35f);
    // An unknown kind keeps its place in the list with a null Action, so code that walks the list
    // has to test the pointer before using it.
    EXPECT_EQ(s->Action[1].ClassID, skillattribute_test::kUnknownAction);
    EXPECT_FALSE(s->Action[1].Action);
    // An element without "A" is an entry without an action.
    ASSERT_EQ(s->SDAction.size(), 1u);
    EXPECT_EQ(s->SDAction[0].ClassID, 0u);
    EXPECT_FALSE(s->SDAction[0].Action);
    ASSERT_EQ(s->SHAction.size(), 1u);
    ASSERT_TRUE(s->SHAction[0].Action);
    EXPECT_EQ(s->SHAction[0].Action->Delay, 20u);

    ASSERT_EQ(r->CastActions.size(), 1u);
    EXPECT_EQ(r->CastActions[0].ClassID, skillattribute_test::kChgAct);  // decimal in the file
    ASSERT_TRUE(r->CastActions[0].Action);
    EXPECT_FLOAT_EQ(r->CastActions[0].Action->GetDuration(), 0.5f);
    void* out = nullptr;
    ASSERT_TRUE(r->CastActions[0].Action->QueryInterface(skillattribute_test::kChgAct, &out));
    r->CastActions[0].Action->Release();

    const SkillAttribute* none = table.FindAttribute(2);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetSegment(0), nullptr);
    EXPECT_TRUE(none->CastActions.empty());
}

TEST_F(SkillAttributeTable, CopiedSegmentsShareTheirActions) {
    const SkillAttribute* r = table.FindAttribute(1);
    ASSERT_NE(r, nullptr);
    ASSERT_FALSE(r->Segments.empty());
    // Copy construction is tested here and assignment further down, since a class can define the
    // two separately.
    SkillSegmentAttribute copy = r->Segments[0];
    EXPECT_EQ(skillattribute_test::DescribeSegment(copy),
              skillattribute_test::DescribeSegment(r->Segments[0]));
    ASSERT_EQ(copy.Action.size(), r->Segments[0].Action.size());
    // Equal text would also fit a deep copy, so the pointers are compared. A change made to an
    // action through one segment is visible in its copies.
    EXPECT_EQ(copy.Action[0].Action.get(), r->Segments[0].Action[0].Action.get());
    SkillSegmentAttribute assigned;
    assigned = copy;
    EXPECT_EQ(skillattribute_test::DescribeSegment(assigned), skillattribute_test::DescribeSegment(copy));
}

TEST_F(SkillAttributeTable, WritesAndReadsBackEveryRecord) {
    Tessarine::_AttributeList<SkillAttribute> again;
    table_test_support::RoundTripTable(table, again);
    // A fatal assertion inside the helper returns only from the helper, so the test has to stop
    // itself before it uses a table that may be incomplete.
    if (HasFatalFailure()) return;
    // A write keeps everything but the ids no kind is registered for, and
    // gives the name lists sorted and unique.
    SkillAttribute* full = table.FindAttribute(1);
    SkillAttribute* unknown = table.FindAttribute(3);
    ASSERT_TRUE(full && unknown);
    ASSERT_EQ(full->Segments[0].Action.size(), 2u);
    // The original is edited to what a write is expected to leave, and only after the round trip,
    // so that the written data came from the unedited table. The unknown action is written as an
    // empty element and reads back with class id 0. Refs go from b, a, b to a, b; Acts are already
    // sorted and need no edit.
    full->Segments[0].Action[1].ClassID = 0;
    full->Refs = {XString("eff/a.plist"), XString("eff/b.plist")};
    unknown->EffectorClassID = 0;
    for (size_t i = 0; i < table.records.size(); ++i)
        EXPECT_EQ(skillattribute_test::Describe(*again.records[i]),
                  skillattribute_test::Describe(*table.records[i]))
            << "record " << i;
    // From then on a write changes nothing.
    table_test_support::ExpectRoundTrip(again, skillattribute_test::Describe);
}

TEST_F(SkillAttributeTable, WritesActionsEffectorAndNameListsAsChildren) {
    SkillAttribute* r = table.FindAttribute(1);
    ASSERT_NE(r, nullptr);
    kdx_singlebyte::XmlNode node(XString("item"));
    r->SerializeXml(node, 0);
    const std::string tree = skillattribute_test::Tree(node);
    // Effector first with its id, then the segments, the cast actions and
    // the name lists sorted and unique.
    std::vector<std::string> children;
    for (const REF<kdx_singlebyte::XmlNode>& c : node.m_Nodes) children.push_back(Text(c->m_NameText.name));
    EXPECT_EQ(children, (std::vector<std::string>{"Effector", "seg", "seg", "cast", "Refs", "Acts"})) << tree;
    // The class id is written in decimal, whereas reading accepts hex as well, as
    // ReadingAgainReplacesListsAndEffector shows.
    EXPECT_EQ(skillattribute_test::Tree(*node.FindFirstNode("Effector")),
              "<Effector ID=10889403858261917319 Target=1 Type=2 Value=100; 50 >");
    EXPECT_EQ(Text(node.FindFirstNode("Refs")->m_NameText.value), "eff/a.plist;eff/b.plist;");
    EXPECT_EQ(Text(node.FindFirstNode("Acts")->m_NameText.value), "attack1;cast;");
    // The entry without an action writes an empty element; the unknown id is not written.
    const kdx_singlebyte::XmlNode* seg = node.FindFirstNode("seg");
    ASSERT_NE(seg, nullptr);
    std::vector<std::string> segChildren;
    for (const REF<kdx_singlebyte::XmlNode>& c : seg->m_Nodes)
        segChildren.push_back(Text(c->m_NameText.name) + "/" + Num(c->m_Nodes.size()));
    // The number after the slash counts child nodes. "Action/1" holds its action, "Action/0" is
    // the entry with the unknown id, and "SDAction/0" is the one that was read without an action.
    EXPECT_EQ(segChildren, (std::vector<std::string>{"Action/1", "Action/0", "SDAction/0", "SHAction/1"}));
    // This is kChgAct in decimal. The spaces on both sides make the search match the whole
    // attribute and not part of a longer number.
    EXPECT_NE(tree.find(" ID=9188975801249205824 "), std::string::npos) << tree;
}

TEST(SkillAttributeNames, WrittenSortedUniqueWithoutEmptyNames) {
    struct Case {
        std::vector<const char*> names;
        const char* written;  // null: no child
    };
    // Each name is closed by a semicolon, the last one too. Sorting follows character codes, so
    // capitals come first and "B", "a", "A", "b", "a" gives "A;B;a;b;". A list holding only empty
    // names counts as empty and writes no child at all.
    const Case cases[] = {
        {{"b", "a", "b", ""}, "a;b;"},
        {{}, nullptr},
        {{"", ""}, nullptr},
        {{"x.plist"}, "x.plist;"},
        {{"B", "a", "A", "b", "a"}, "A;B;a;b;"},
    };
    for (const Case& c : cases) {
        SkillAttribute r;
        for (const char* n : c.names) {
            r.Refs.push_back(XString(n));
            r.Acts.push_back(XString(n));
        }
        kdx_singlebyte::XmlNode node(XString("item"));
        r.SerializeXml(node, 0);
        const kdx_singlebyte::XmlNode* refs = node.FindFirstNode("Refs");
        const kdx_singlebyte::XmlNode* acts = node.FindFirstNode("Acts");
        // A null expectation has to be handled before the checks below, which dereference both
        // nodes and compare against the text.
        if (!c.written) {
            EXPECT_EQ(refs, nullptr);
            EXPECT_EQ(acts, nullptr);
            continue;
        }
        ASSERT_NE(refs, nullptr);
        ASSERT_NE(acts, nullptr);
        EXPECT_EQ(Text(refs->m_NameText.value), c.written);
        EXPECT_EQ(Text(acts->m_NameText.value), c.written);
    }
}

TEST(SkillAttributeRecord, ReadingAgainReplacesListsAndEffector) {
    // This test runs without the fixture, so it registers the effectors itself; otherwise the
    // first read could find no kind for its id when the test is run alone.
    Tessarine::SkillEffector::RegisterEffectors();
    const std::string first =
        "<item ID=\"5\"><Effector ID=\"0x971EEF1D53783E87\" Value=\"5; 0\"/><seg D=\"1\"/><seg D=\"2\"/>"
        "<cast/><Refs>a;b</Refs></item>";
    SkillAttribute r;
    ASSERT_TRUE(table_test_support::ReadRecord(first, r));
    // These assertions show that the first read filled the members; without them the empty results
    // after the second read would prove nothing.
    ASSERT_TRUE(r.Effector);
    ASSERT_EQ(r.Segments.size(), 2u);
    ASSERT_EQ(r.CastActions.size(), 1u);
    // The second element has one segment and no effector, cast or Refs. The result must be one
    // segment with D 3, not three segments, and the absent parts must be cleared instead of left
    // over from the first read.
    ASSERT_TRUE(table_test_support::ReadRecord("<item ID=\"6\"><seg D=\"3\"/></item>", r));
    EXPECT_FALSE(r.Effector);
    EXPECT_EQ(r.EffectorClassID, 0u);
    ASSERT_EQ(r.Segments.size(), 1u);
    EXPECT_EQ(r.Segments[0].D, 3u);
    EXPECT_TRUE(r.CastActions.empty());
    EXPECT_TRUE(r.Refs.empty());
}

// The two defaults differ on purpose of the test: a constructed entry starts with Rate 1000, while
// reading an element without Rate overwrites that with 0.
TEST(SkillChooseRateEntry, RateIsAThousandWhenMadeAndZeroWhenReadWithout) {
    SkillChooseRate made;
    EXPECT_EQ(made.Rate, 1000u);
    EXPECT_EQ(made.Index, 0u);
    EXPECT_EQ(made.Skill, _GUID());

    struct Case {
        const char* element;
        const char* skill;
        unsigned index;
        unsigned rate;
    };
    const Case cases[] = {
        {"<R/>", "00000000-0000-0000-0000-000000000000", 0, 0},
        {"<R Index=\"2\"/>", "00000000-0000-0000-0000-000000000000", 2, 0},
        {"<R Skill=\"5C000001-0000-0000-0000-000000000001\" Rate=\"250\"/>",
         "5C000001-0000-0000-0000-000000000001", 0, 250},
    };
    for (const Case& c : cases) {
        SkillChooseRate rate;
        kdx_singlebyte::XmlParse doc;
        ASSERT_TRUE(doc.Parse(c.element, static_cast<unsigned long>(std::strlen(c.element))));
        // The entry still holds its constructed Rate of 1000 at this point, so the 0 expected for
        // "<R/>" can only come from the read itself.
        EXPECT_TRUE(rate.SerializeXml(doc, true));
        EXPECT_EQ(Text(rate.Skill), c.skill) << c.element;
        EXPECT_EQ(rate.Index, c.index) << c.element;
        EXPECT_EQ(rate.Rate, c.rate) << c.element;

        // Written and read back unchanged.
        kdx_singlebyte::XmlNode node(XString("R"));
        rate.SerializeXml(node, false);
        SkillChooseRate again;
        again.SerializeXml(node, true);
        EXPECT_EQ(again.Skill, rate.Skill);
        EXPECT_EQ(again.Index, rate.Index);
        EXPECT_EQ(again.Rate, rate.Rate);
    }
    kdx_singlebyte::XmlNode node(XString("R"));
    made.SerializeXml(node, false);
    // A zero Index and a null Skill are left out on writing. Nothing is lost, since reading gives
    // exactly those values when the attributes are absent.
    EXPECT_EQ(skillattribute_test::Attribs(node), "Rate=1000 ");
}

}  // namespace skillattribute_test

// AI records: the fixture table with its root actions (unknown kinds leave
// their slot empty), the super-armour rules sorted with HP 0 dropped, and
// what saving writes.

#include "battle/BattleAIAttribute.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "tables/AttributeContent.h"

namespace battleaiattribute_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using table_test_support::ExpectRoundTrip;
using table_test_support::Num;
using table_test_support::ParseGuid;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using table_test_support::Text;
using table_test_support::WriteTable;
using namespace Tessarine;

typedef std::vector<BTShowRule> Rules;

// Joins each rule as HP/Dur/Inter with a closing semicolon, so a single string comparison checks
// the values, the order and the number of rules. An empty list gives an empty string.
std::string Describe(const Rules& rules) {
    std::string out;
    for (const BTShowRule& r : rules) out += Num(r.HP) + "/" + Num(r.Dur) + "/" + Num(r.Inter) + ";";
    return out;
}

// What saving keeps: the base keys and the rules.
std::string Describe(const BattleAIAttribute& r) {
    // Root actions are left out because saving does not write them. Adding them here would make a
    // record with actions differ from its read-back copy.
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Describe(r.BTRules);
}

class BattleAIAttributeTable : public TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Registration has to come before a table is loaded, because a slot whose kind is not
        // registered stays null. It follows the base set-up and runs again for each test of this
        // fixture.
        BattleAIAction::RegisterActions();
    }
};

}  // namespace battleaiattribute_test

using namespace battleaiattribute_test;

TEST_F(BattleAIAttributeTable, FixtureLoadsRootActionsAndSortedRules) {
    _AttributeList<BattleAIAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleAIAttribute.xml");
    ASSERT_EQ(list.records.size(), 3u);
    // Taken straight after loading, so the two lines checked near the end come from reading the
    // table and not from the lookups in between.
    const std::vector<std::string> log = TakeLog();

    const BattleAIAttribute* wolf = list.FindAttribute(1);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(Text(wolf->Name), "wolf");
    EXPECT_EQ(wolf->ActionIDs[0], BattleAIAction_Multi::CLASS_ID);
    ASSERT_NE(wolf->GetAction(0), nullptr);
    // A static_cast makes no check at run time. The CLASS_ID compared above is what tells which
    // class slot 0 holds.
    const BattleAIAction_Multi* multi = static_cast<const BattleAIAction_Multi*>(wolf->GetAction(0));
    ASSERT_TRUE(multi->A0);
    ASSERT_TRUE(multi->A1);
    EXPECT_EQ(static_cast<BattleAIAction_Move*>(multi->A0.get())->Move, BAMC_Escape);
    EXPECT_EQ(static_cast<BattleAIAction_Move*>(multi->A0.get())->Idol, 500u);
    // Without "Rate" the embedded idle never runs; the Multi is still valid.
    EXPECT_EQ(multi->A1->Rate, 0);
    EXPECT_TRUE(multi->IsValid());
    ASSERT_NE(wolf->GetAction(1), nullptr);
    EXPECT_EQ(static_cast<BattleAIAction_Idol*>(wolf->GetAction(1))->Idol, 2000u);
    EXPECT_EQ(wolf->GetAction(2), nullptr);
    EXPECT_EQ(wolf->GetAction(3), nullptr);
    EXPECT_TRUE(wolf->BTRules.empty());

    // Slots A0 and A2 filled, A1 empty.
    const BattleAIAttribute* boss =
        list.FindAttributeByGuid(ParseGuid("A1000002-0000-0000-0000-000000000002"));
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->GetAction(0), nullptr);
    const BattleAIAction_Skill* skill = static_cast<const BattleAIAction_Skill*>(boss->GetAction(0));
    EXPECT_EQ(skill->Rate, 900);
    EXPECT_EQ(skill->IdolTime, 300u);
    // The size is asserted rather than expected, because the lines below index both entries and
    // would read past the end of a shorter list.
    ASSERT_EQ(skill->Skills.size(), 2u);
    EXPECT_EQ(skill->Skills[0].Rate, 300u);
    EXPECT_EQ(skill->Skills[0].Skill, ParseGuid("5C000002-0000-0000-0000-000000000002"));
    EXPECT_EQ(skill->Skills[1].Rate, 1000u);
    EXPECT_EQ(skill->Skills[1].Index, 2u);
    ASSERT_TRUE(skill->ABefore);
    EXPECT_EQ(static_cast<BattleAIAction_Move*>(skill->ABefore.get())->Move, BAMC_ToSkillRange);
    EXPECT_EQ(boss->GetAction(1), nullptr);
    // A slot that was never filled has an id of 0 as well as a null action, unlike the slots of
    // the third record, which keep the id that could not be created.
    EXPECT_EQ(boss->ActionIDs[1], 0u);
    ASSERT_NE(boss->GetAction(2), nullptr);
    EXPECT_EQ(boss->ActionIDs[2], BattleAIAction_Dodge::CLASS_ID);
    EXPECT_EQ(static_cast<BattleAIAction_Dodge*>(boss->GetAction(2))->Idol, 800u);
    // The rules come out by falling HP: 1000, then 600, then 300.
    EXPECT_EQ(Describe(boss->BTRules), "1000/3/5;600/2/0;300/3/5;");

    // An unknown id and the unregistered move-to-location id leave their
    // slots empty, each with one log line naming the id.
    const BattleAIAttribute* broken = list.FindAttribute(3);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetAction(0), nullptr);
    // The id stays as it was read although no action was made for it. A null action with a
    // non-zero id therefore marks a kind that could not be created.
    EXPECT_EQ(broken->ActionIDs[0], 12345u);
    EXPECT_EQ(broken->GetAction(1), nullptr);
    EXPECT_EQ(broken->ActionIDs[1], BattleAIAction_MoveLocation::CLASS_ID);
    // Slot 3 is filled although slots 0 and 1 failed, so one bad slot does not stop the later ones
    // from being read.
    EXPECT_NE(broken->GetAction(3), nullptr);
    EXPECT_TRUE(broken->BTRules.empty());
    // The lines follow slot order: the first names the id of slot 0, the second that of slot 1.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("12345"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(std::to_string(BattleAIAction_MoveLocation::CLASS_ID)), std::string::npos)
        << log[1];

    // The slots run from 0 to 3, so -1 and 4 are the nearest indexes outside them. GetAction
    // answers both with null instead of reading beyond its array.
    EXPECT_EQ(wolf->GetAction(-1), nullptr);
    EXPECT_EQ(wolf->GetAction(4), nullptr);
}

// The cases also fix two less obvious rules. Rules of equal HP keep their input order: 100/1/0
// stays ahead of 100/3/0 after 500/2/0 moves to the front. HP is compared as an unsigned number:
// 4294967295 sorts before 1, whereas a signed 32-bit comparison would take it for -1 and put it
// last.
TEST(BattleAIAttributeRules, ZeroHpDroppedAndSortedFromTheHighest) {
    struct Case {
        Rules in;
        const char* out;
    } const cases[] = {
        {{}, ""},
        {{{0, 5, 5}}, ""},
        {{{300, 3, 5}, {0, 9, 9}, {1000, 3, 5}, {600, 2, 0}}, "1000/3/5;600/2/0;300/3/5;"},
        {{{100, 1, 0}, {500, 2, 0}, {100, 3, 0}}, "500/2/0;100/1/0;100/3/0;"},
        {{{1, 0, 0}, {4294967295u, 0, 0}}, "4294967295/0/0;1/0/0;"},
    };
    for (const Case& c : cases) {
        // SortBTRules changes the list it is given, and the cases are const, so each one is sorted
        // as a copy.
        Rules rules = c.in;
        BattleAIAttribute::SortBTRules(rules);
        EXPECT_EQ(Describe(rules), c.out);
    }
}

// Missing attributes read as 0, so the child without HP counts as HP 0 and is dropped. The value
// 0x100 is read as hexadecimal and becomes 256, which places it between 800 and 200. No action is
// present, so this test does not need the fixture that registers them.
TEST(BattleAIAttributeRules, ReadFromBtChildren) {
    REF<BattleAIAttribute> r = table_test_support::ReadNewRecord<BattleAIAttribute>(
        "<item ID=\"9\"><bt HP=\"200\" Dur=\"1\"/><bt Dur=\"7\" Inter=\"7\"/><bt HP=\"800\" Inter=\"4\"/>"
        "<bt HP=\"0x100\"/></item>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ID, 9u);
    EXPECT_EQ(Describe(r->BTRules), "800/0/4;256/0/0;200/1/0;");
    for (int i = 0; i < BattleAIAttribute::kActionSlots; ++i) EXPECT_EQ(r->GetAction(i), nullptr) << i;
}

TEST_F(BattleAIAttributeTable, SavingWritesRulesOfNonZeroHpAndNoRootActions) {
    REF<BattleAIAttribute> r;
    r.CreateInstance(_Ctor());
    r->ID = 4;
    r->Name = XString("saved");
    REF<BattleAIAction_Idol> idol;
    idol.CreateInstance();
    idol->Idol = 100;
    r->Actions[0] = idol.get();
    // Both the action and its id are set, so a missing A0 in the output shows that saving skips
    // root actions, not that the slot was empty.
    r->ActionIDs[0] = BattleAIAction_Idol::CLASS_ID;
    // Set in code, unsorted and with an HP of 0.
    r->BTRules = {BTShowRule(200, 1, 2), BTShowRule(0, 5, 5), BTShowRule(900, 3, 0)};

    XmlParse doc;
    doc.m_NameText.name = XString("item");
    // Second argument 0 writes the record into the node; 1, used further down, reads the record
    // from it.
    r->SerializeXml(doc, 0);
    long pos = 0;
    std::vector<std::string> rules;
    // FindNextNode moves pos past each match and returns null after the last one, so pos must
    // start at 0 and be left alone inside the loop.
    for (XmlNode* bt = doc.FindNextNode(pos, "bt"); bt; bt = doc.FindNextNode(pos, "bt"))
        rules.push_back(Text(bt->FindAttribValue("HP")) + "/" + Text(bt->FindAttribValue("Dur")) + "/" +
                        Text(bt->FindAttribValue("Inter")));
    // Writing drops the rule of HP 0 but does not sort: 200 still comes before 900, as set above.
    // The Inter of 0 yields no text, which leaves 900/3/ with nothing after the last slash.
    EXPECT_EQ(rules, (std::vector<std::string>{"200/1/2", "900/3/"}));
    const char* const slots[] = {"A0", "A1", "A2", "A3"};
    for (const char* slot : slots) EXPECT_EQ(doc.FindFirstNode(slot), nullptr) << slot;

    REF<BattleAIAttribute> again;
    again.CreateInstance(_Ctor());
    again->SerializeXml(doc, 1);
    // Reading does the sorting, so 900 now leads although the document lists 200 first. The Inter
    // that had no text is 0 again, and the Guid that was never set comes back as the null GUID.
    EXPECT_EQ(Describe(*again), "4|" + Text(_GUID()) + "|saved|900/3/0;200/1/2;");
    EXPECT_EQ(again->GetAction(0), nullptr);
}

TEST_F(BattleAIAttributeTable, FixtureTableRoundTrip) {
    _AttributeList<BattleAIAttribute> list;
    AttributeContent::__LoadAttributeList__(list, "db/BattleAIAttribute.xml");
    // Describe is overloaded, so its bare name could not be deduced as a template argument. The
    // lambda settles on the overload for records.
    auto describe = [](const BattleAIAttribute& r) { return Describe(r); };
    ExpectRoundTrip(list, describe);
    const std::string text = WriteTable(list);
    // The number is above the largest signed 64-bit value, 9223372036854775807, so it keeps this
    // form only if it is held and written as unsigned 64-bit.
    EXPECT_NE(text.find("IID=\"15202782570942837939\""), std::string::npos) << text;
}

/*
 * Takes a BattleAttribute record through its life: constructed with defaults, filled from an XML
 * element, written to a node, read back and copied. SerializeXml does both directions, with 1 as
 * the second argument for reading and 0 for writing. The main input is kFullRecord, which
 * ReadRecord parses and loads; the round-trip and copy tests then compare two records through
 * ExpectSameBattleFields.
 */
#include "battle/BattleData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/XmlParse.h"
#include "tables/RoleAttribute.h"

using Tessarine::BattleAttribute;

namespace battleattribute_test {

// kFullRecord spells these ids out again as literals, so a change here must be repeated in that
// text or the comparisons with _String2Guid break.
const char* const kSkillA = "11111111-2222-3333-4444-555555555555";
const char* const kSkillB = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";
const char* const kAi = "0A0B0C0D-0102-0304-0506-070809101112";

// The element mixes awkward inputs on purpose: pairs split by a comma, by a spaced semicolon or
// with no second number, a Skills list ending in a semicolon that must still give two entries, and
// a second BD child whose MaxLife of 1 would show if it replaced the first.
const char* const kFullRecord =
    "<item ID=\"7\" Guid=\"01020304-0506-0708-090A-0B0C0D0E0F10\" Name=\"Wolf\" Level=\"12\" Action=\"wolf.act\""
    " SkillId=\"11111111-2222-3333-4444-555555555555\" HpCount=\"3\" BR=\"40\" BH=\"90\""
    " AI=\"0A0B0C0D-0102-0304-0506-070809101112\""
    " Skills=\"11111111-2222-3333-4444-555555555555;AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE;\">"
    "<BD MaxLife=\"1000,50\" MaxMana=\"200\" PhysicDamage=\"120 ; -100\" Stiff=\"999999\" Injury=\"5;5\""
    " Strenth=\"77\"/>"
    "<BD MaxLife=\"1\"/>"
    "</item>";

// Reads one element into a record; false when the text does not parse.
bool ReadRecord(const std::string& text, BattleAttribute& record) {
    // The parsed document is gone once this returns, while callers go on reading the record, so
    // the record must not depend on it.
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(text.c_str(), static_cast<unsigned long>(text.size()))) return false;
    return record.SerializeXml(doc, 1) == 1;
}

// Uses EXPECT rather than ASSERT, so one run reports every field that differs. A field left out of
// this list goes unchecked in both the round-trip and the copy test.
void ExpectSameBattleFields(const BattleAttribute& a, const BattleAttribute& b) {
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.Guid, b.Guid);
    EXPECT_STREQ(a.Name.c_str(), b.Name.c_str());
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_STREQ(a.Action.c_str(), b.Action.c_str());
    EXPECT_EQ(a.SkillId, b.SkillId);
    EXPECT_EQ(a.BD, b.BD);
    EXPECT_EQ(a.HpCount, b.HpCount);
    EXPECT_EQ(a.BR, b.BR);
    EXPECT_EQ(a.BH, b.BH);
    EXPECT_EQ(a.AI, b.AI);
    EXPECT_EQ(a.Skills, b.Skills);
}

}  // namespace battleattribute_test

TEST(BattleAttributeRecord, DefaultsOfTheConstructor) {
    BattleAttribute r;
    EXPECT_EQ(r.SkillId, _GUID());
    EXPECT_EQ(r.BD, Tessarine::BattleData());
    EXPECT_EQ(r.HpCount, 0u);
    EXPECT_EQ(r.BR, 1u);
    EXPECT_EQ(r.BH, 1u);
    EXPECT_EQ(r.AI, _GUID());
    EXPECT_TRUE(r.Skills.empty());
    // The tagged constructor must give the same nonzero defaults as the plain one.
    BattleAttribute t{Tessarine::_Ctor()};
    EXPECT_EQ(t.BR, 1u);
    EXPECT_EQ(t.BH, 1u);
}

TEST(BattleAttributeRecord, ReadsRoleKeysFirstBdChildAndOwnKeys) {
    BattleAttribute r;
    ASSERT_TRUE(battleattribute_test::ReadRecord(battleattribute_test::kFullRecord, r));
    EXPECT_EQ(r.ID, 7u);
    EXPECT_STREQ(r.Name.c_str(), "Wolf");
    EXPECT_EQ(r.Level, 12);
    EXPECT_EQ(r.SkillId, _String2Guid(battleattribute_test::kSkillA));
    EXPECT_EQ(r.HpCount, 3u);
    EXPECT_EQ(r.BR, 40u);
    EXPECT_EQ(r.BH, 90u);
    EXPECT_EQ(r.AI, _String2Guid(battleattribute_test::kAi));
    // Has to stop the test on a wrong size, because the next lines index into the vector.
    ASSERT_EQ(r.Skills.size(), 2u);
    EXPECT_EQ(r.Skills[0], _String2Guid(battleattribute_test::kSkillA));
    EXPECT_EQ(r.Skills[1], _String2Guid(battleattribute_test::kSkillB));
    // The first "BD" child, role stats only: its Strenth is not a role key.
    EXPECT_EQ(r.BD.MaxLife, TPoint<long>(1000, 50));
    EXPECT_EQ(r.BD.MaxMana, TPoint<long>(200, 0));
    EXPECT_EQ(r.BD.PhysicDamage, TPoint<long>(120, -100));
    EXPECT_EQ(r.BD.Stiff, TPoint<long>(999999, 0));
    EXPECT_GT(r.BD.Stiff.x, Tessarine::c_StiffImmuneThreshold);
    EXPECT_EQ(r.BD.Injury, TPoint<long>(5, 5));
    EXPECT_EQ(r.BD.Strenth, TPoint<long>(0, 0));
}

TEST(BattleAttributeRecord, RoundTripKeepsEveryValue) {
    BattleAttribute first;
    ASSERT_TRUE(battleattribute_test::ReadRecord(battleattribute_test::kFullRecord, first));
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("item"));
    EXPECT_EQ(first.SerializeXml(node, 0), 1);
    // One "BD" child is written, with the role stats in it.
    ASSERT_EQ(node.m_Nodes.size(), 1u);
    EXPECT_STREQ(node.m_Nodes[0]->m_NameText.name.c_str(), "BD");
    // The writer uses one separator form whatever was read: "1000,50" comes back as "1000; 50",
    // which the reader accepts too.
    EXPECT_STREQ(node.m_Nodes[0]->FindAttribValue("MaxLife").c_str(), "1000; 50");
    EXPECT_EQ(node.m_Nodes[0]->FindAttrib("Strenth"), nullptr);
    EXPECT_EQ(node.FindAttrib("SkillId") != nullptr, true);

    BattleAttribute second;
    // Reads straight from the node just written, so no XML text is printed or parsed in between.
    EXPECT_EQ(second.SerializeXml(node, 1), 1);
    battleattribute_test::ExpectSameBattleFields(first, second);
}

TEST(BattleAttributeRecord, AbsentKeysReadAsZeroAndMissingBdLeavesTheBlock) {
    BattleAttribute r;
    // Both members start filled to tell overwriting from leaving alone: Skills must end up empty,
    // while this pair must survive.
    r.BD.MaxLife = TPoint<long>(5, 6);
    r.Skills.push_back(_String2Guid(battleattribute_test::kSkillA));
    ASSERT_TRUE(battleattribute_test::ReadRecord("<item ID=\"3\"/>", r));
    // A table element without "BR"/"BH" reads 0: the defaults belong to the constructor.
    EXPECT_EQ(r.BR, 0u);
    EXPECT_EQ(r.BH, 0u);
    EXPECT_EQ(r.HpCount, 0u);
    EXPECT_TRUE(r.Skills.empty());
    EXPECT_EQ(r.BD.MaxLife, TPoint<long>(5, 6));
}

TEST(BattleAttributeRecord, EmptyRecordWritesAnEmptyBdChild) {
    BattleAttribute r;
    // The constructor leaves both at 1, so they are zeroed here to see them omitted. Omitting zero
    // loses nothing, since an absent key reads as 0.
    r.BR = 0;
    r.BH = 0;
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("item"));
    EXPECT_EQ(r.SerializeXml(node, 0), 1);
    ASSERT_EQ(node.m_Nodes.size(), 1u);
    EXPECT_TRUE(node.m_Nodes[0]->m_Attribs.empty());
    EXPECT_EQ(node.FindAttrib("BR"), nullptr);
    EXPECT_EQ(node.FindAttrib("Skills"), nullptr);
}

TEST(BattleAttributeRecord, CopyIsIndependent) {
    BattleAttribute original;
    ASSERT_TRUE(battleattribute_test::ReadRecord(battleattribute_test::kFullRecord, original));
    BattleAttribute copy(original);
    battleattribute_test::ExpectSameBattleFields(original, copy);
    // Changes one inline number and one container, so shared storage of either kind would show in
    // the original.
    copy.BD.MaxLife.x = 1;
    copy.Skills.clear();
    EXPECT_EQ(original.BD.MaxLife.x, 1000);
    EXPECT_EQ(original.Skills.size(), 2u);
}

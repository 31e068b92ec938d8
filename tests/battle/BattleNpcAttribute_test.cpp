// The battle NPC record: its keys after the fighter keys, the scale an absent
// key gives, the read-only alternative hue, copies, and the animation files
// it asks to preload from its sprite file.

#include "battle/BattleNpcAttribute.h"

#include <gtest/gtest.h>

#include "../tables/TableTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tables/AttributeContent.h"

namespace battlenpcattribute_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using table_test_support::ExpectRoundTrip;
using table_test_support::Num;
using table_test_support::ParseGuid;
using table_test_support::ReadNewRecord;
using table_test_support::TableFixture;
using table_test_support::Text;
using namespace Tessarine;

// Every GUID is followed by ";", the last one included, which is the form the RefPopulace key has
// in the XML. An empty list gives an empty string.
std::string GuidList(const std::vector<_GUID>& guids) {
    std::string out;
    for (const _GUID& g : guids) out += Text(g) + ";";
    return out;
}

// Flattens a record into one line so that the round-trip and copy tests can compare whole records
// with one string. Only what is listed here is compared: from BD just MaxLife.x and
// PhysicDamage.y, and VipLevel not at all, so the copy test checks that one by itself. A new field
// has to be added here before those tests notice its loss.
std::string Describe(const BattleNpcAttribute& r) {
    return Num(r.ID) + "|" + Text(r.Guid) + "|" + Text(r.Name) + "|" + Num(r.Level) + "|" + Text(r.Action) + "|" +
           Num(r.ShapeColorH) + "|" + Num(r.ShapeColorS) + "|" + Num(r.ShapeColorL) + "|" + Text(r.SkillId) + "|" +
           Num(r.BD.MaxLife.x) + "," + Num(r.BD.PhysicDamage.y) + "|" + Num(r.HpCount) + "|" + Num(r.BR) + "|" +
           Num(r.BH) + "|" + Text(r.AI) + "|" + GuidList(r.Skills) + "|" + Num(static_cast<int>(r.Classify)) + "|" +
           Num(r.Scale) + "|" + Text(r.BShow) + "|" + GuidList(r.RefPopulace);
}

std::vector<std::string> Texts(const std::vector<XString>& v) {
    std::vector<std::string> out;
    for (const XString& s : v) out.push_back(Text(s));
    return out;
}

// The store's table, read from the fixture folder.
_AttributeList<BattleNpcAttribute>& NpcTable() {
    // The list is handed on by reference, so the record pointers the tests take from it point into
    // the store's own table and not into a copy.
    return AttributeContent::__LoadAttributeList__<BattleNpcAttribute>("db/BattleNpcAttribute.xml");
}

class BattleNpcTable : public TableFixture {};

TEST_F(BattleNpcTable, FixtureRecordsReadTheirOwnKeysAfterTheFighterKeys) {
    _AttributeList<BattleNpcAttribute>& list = NpcTable();
    ASSERT_EQ(list.records.size(), 3u);

    // The lookup goes by the ID key, not by position in the list. The null check is an ASSERT
    // because the lines after it dereference the pointer.
    const BattleNpcAttribute* king = list.FindAttribute(1);
    ASSERT_NE(king, nullptr);
    EXPECT_EQ(Text(king->Name), "狼王");
    EXPECT_EQ(king->Level, 20);
    EXPECT_EQ(king->BD.MaxLife.x, 5000);
    EXPECT_EQ(king->HpCount, 3u);
    EXPECT_EQ(king->Classify, NPC_Boss);
    EXPECT_FLOAT_EQ(king->Scale, 1.5f);
    EXPECT_EQ(king->BShow, ParseGuid("5E000001-0000-0000-0000-000000000001"));
    EXPECT_EQ(GuidList(king->RefPopulace),
              "D0000001-0000-0000-0000-000000000001;D0000002-0000-0000-0000-000000000002;");
    EXPECT_FLOAT_EQ(king->ShapeColorH, 0.5f);  // "ShapeColor" over "ShapeColorH"
    EXPECT_FLOAT_EQ(king->ShapeColorS, 10.0f);

    const BattleNpcAttribute* cub = list.FindAttribute(2);
    ASSERT_NE(cub, nullptr);
    EXPECT_EQ(cub->Classify, NPC_WorldBoss);
    EXPECT_FLOAT_EQ(cub->Scale, 0.0f);  // absent: 0, not the constructor's 1
    // An absent GUID key leaves the all-zero GUID, just as the absent list key below leaves an
    // empty vector.
    EXPECT_EQ(cub->BShow, _GUID());
    EXPECT_TRUE(cub->RefPopulace.empty());

    EXPECT_EQ(list.FindAttribute(3)->Classify, NPC_PlayerLike);
    // This compares addresses: looking up by GUID and by ID must lead to the same record object,
    // not to two equal ones.
    EXPECT_EQ(list.FindAttributeByGuid(ParseGuid("B0000003-0000-0000-0000-000000000003")), list.FindAttribute(3));
}

TEST_F(BattleNpcTable, RecordsSurviveWriteAndReadBack) {
    // Describe is passed in as the measure of equality, so the round trip covers the fields it
    // prints and no others.
    ExpectRoundTrip(NpcTable(), Describe);
}

TEST(BattleNpcRecord, ConstructedRecordsScaleOne) {
    BattleNpcAttribute plain;
    BattleNpcAttribute tagged{_Ctor()};
    // Both constructors, the plain one and the one taking a _Ctor tag, must leave the same
    // defaults. The loop takes pointers so that it looks at the constructed objects themselves and
    // not at copies.
    for (const BattleNpcAttribute* r : {&plain, &tagged}) {
        EXPECT_EQ(r->Classify, NPC_Monster);
        EXPECT_FLOAT_EQ(r->Scale, 1.0f);
        EXPECT_EQ(r->BShow, _GUID());
        EXPECT_TRUE(r->RefPopulace.empty());
        EXPECT_EQ(r->BR, 1u);
    }
}

TEST(BattleNpcRecord, ScaleAndHueAsRead) {
    // Each row gives an element and the two values expected from it. The two rows holding 0.2 and
    // 0.5 differ only in attribute order and both expect 0.5, so precedence goes by key name and
    // not by which key comes last.
    struct Case {
        const char* element;
        float scale;
        float hue;
    };
    const Case cases[] = {
        {"<item/>", 0.0f, 0.0f},
        {"<item Scale=\"2\"/>", 2.0f, 0.0f},
        {"<item ShapeColorH=\"0.2\"/>", 0.0f, 0.2f},
        {"<item ShapeColorH=\"0.2\" ShapeColor=\"0.5\"/>", 0.0f, 0.5f},
        {"<item ShapeColor=\"0.5\" ShapeColorH=\"0.2\"/>", 0.0f, 0.5f},
        // Present, even as 0, it wins.
        {"<item ShapeColorH=\"0.2\" ShapeColor=\"0\"/>", 0.0f, 0.0f},
        {"<item ShapeColor=\"120\"/>", 0.0f, 120.0f},
    };
    for (const Case& c : cases) {
        // A new record for each row keeps a hue or scale from the row before from showing through
        // where a key is absent.
        REF<BattleNpcAttribute> r = ReadNewRecord<BattleNpcAttribute>(c.element);
        EXPECT_FLOAT_EQ(r->Scale, c.scale) << c.element;
        EXPECT_FLOAT_EQ(r->ShapeColorH, c.hue) << c.element;
    }
}

TEST(BattleNpcRecord, WritesItsKeysButNeverTheAlternativeHue) {
    // The hue comes in under the alternative key ShapeColor and lands in ShapeColorH, so the value
    // 0.5 is expected back under the second name only.
    REF<BattleNpcAttribute> r = ReadNewRecord<BattleNpcAttribute>(
        "<item ID=\"4\" ShapeColor=\"0.5\" Classify=\"11\" Scale=\"1.25\" "
        "BShow=\"5E000001-0000-0000-0000-000000000001\" RefPopulace=\"D0000001-0000-0000-0000-000000000001;\"/>");
    XmlNode out{XString("item")};
    // The second argument of SerializeXml is the direction: 0 writes the record into the node, 1
    // reads it from the node.
    r->SerializeXml(out, 0);
    EXPECT_EQ(out.FindAttrib("ShapeColor"), nullptr);
    EXPECT_EQ(Text(out.FindAttribValue("ShapeColorH")), "0.5");
    EXPECT_EQ(Text(out.FindAttribValue("Classify")), "11");
    EXPECT_EQ(Text(out.FindAttribValue("Scale")), "1.25");
    EXPECT_EQ(Text(out.FindAttribValue("BShow")), "5E000001-0000-0000-0000-000000000001");
    EXPECT_EQ(Text(out.FindAttribValue("RefPopulace")), "D0000001-0000-0000-0000-000000000001;");

    // Zero values are left out: a scale of 0 reads back as 0 all the same.
    REF<BattleNpcAttribute> zero = ReadNewRecord<BattleNpcAttribute>("<item ID=\"5\"/>");
    // A second, empty node is needed here, since the first one already holds the keys whose
    // absence is tested.
    XmlNode none{XString("item")};
    zero->SerializeXml(none, 0);
    EXPECT_EQ(none.FindAttrib("Scale"), nullptr);
    EXPECT_EQ(none.FindAttrib("Classify"), nullptr);
    EXPECT_EQ(none.FindAttrib("BShow"), nullptr);
}

TEST(BattleNpcRecord, CopiesCopyEveryFieldWithTheirOwnCount) {
    REF<BattleNpcAttribute> source = ReadNewRecord<BattleNpcAttribute>(
        "<item ID=\"9\" Guid=\"B0000009-0000-0000-0000-000000000009\" Name=\"狼\" Level=\"3\" ShapeColor=\"0.5\" "
        "HpCount=\"2\" Classify=\"13\" Scale=\"0.8\" BShow=\"5E000001-0000-0000-0000-000000000001\" "
        "RefPopulace=\"D0000001-0000-0000-0000-000000000001;\"><BD MaxLife=\"700\"/></item>");
    // VipLevel is set by hand after reading and checked separately below, because Describe does
    // not print it.
    source->VipLevel = 4;
    REF<BattleNpcAttribute> copy;
    // CreateInstance builds a new record from the source. The copy must start with a count of 1,
    // held by this REF alone, and without an outer object, whatever the source's own bookkeeping
    // says.
    copy.CreateInstance(*source);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetOuter(), nullptr);
    EXPECT_EQ(Describe(*copy), Describe(*source));
    EXPECT_EQ(copy->VipLevel, 4u);

    BattleNpcAttribute assigned;
    // Assignment goes into a record that already exists, so the fields change while its own
    // reference count stays at 1.
    assigned = *source;
    EXPECT_EQ(Describe(assigned), Describe(*source));
    EXPECT_EQ(assigned.GetRefCount(), 1);
}

TEST_F(BattleNpcTable, PreloadFilesFromTheSpriteFile) {
    struct Case {
        const char* element;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        // Each loadable .tpxml and its normalised texture; the .png entry, the
        // missing and the unparsable .tpxml add nothing; a .tpxml without a
        // texture name adds itself only.
        {"<item Action=\"role/monster.xml\"/>",
         {"role/wolf/idle.tpxml", "role/wolf/wolf_idle.png", "role/wolf/run.tpxml", "role/shared/run.png",
          "role/wolf/notexture.tpxml"}},
        {"<item Action=\"role/missing.xml\"/>", {}},
        {"<item/>", {}},
        // The sprite file is not a sprite file: its one element is no action.
        {"<item Action=\"role/wolf/idle.tpxml\"/>", {}},
    };
    for (const Case& c : cases) {
        REF<BattleNpcAttribute> r = ReadNewRecord<BattleNpcAttribute>(c.element);
        std::vector<XString> files;
        // An entry put in beforehand shows that CollectRefFiles appends: it must neither clear the
        // list nor place its files in front.
        files.push_back(XString("kept"));
        r->CollectRefFiles(files);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        // The whole list is compared, so order counts as well: each animation file comes directly
        // before its own texture. With no files to add, the list is still just "kept".
        EXPECT_EQ(Texts(files), expected) << c.element;
    }
}

}  // namespace battlenpcattribute_test

/*
 * Checks how a buff's effects are loaded from XML, turned into player-readable text and written
 * back to XML. The description tests build effects in memory and compare exact strings, while the
 * table tests load the fixture XML and compare each record through one flattened text form.
 * Translation is state shared by the whole process, so the test that loads a translation table
 * clears it before and after itself. The other tests expect the untranslated Chinese names and
 * would break if translations were left loaded.
 */
#include "battle/BuffAttribute.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../tables/TableTestSupport.h"
#include "app/Language.h"

using Tessarine::BuffAttribute;
using Tessarine::SingleBuffEffect;

namespace buffattribute_test {

using table_test_support::Num;
using table_test_support::Text;

SingleBuffEffect Effect(int classify, int amount, int bonus) {
    SingleBuffEffect e;
    e.Classify = classify;
    e.Amount = amount;
    e.Bonus = bonus;
    return e;
}

// Flattens a record to one line so that a single string comparison covers its fields. An empty
// string field still leaves its separating space, so an empty name, icon and eff show up as a run
// of four spaces before Pet. A field left out here would go unnoticed by the comparisons that rely
// on this text.
std::string DescribeBuff(const BuffAttribute& b) {
    std::string out = Num(b.ID) + " " + Text(b.Guid) + " " + Text(b.Name) + " " + Text(b.Icon) + " " +
                      Text(b.Eff) + " " + Num(b.Pet) + " " + Num(b.Secs);
    for (const SingleBuffEffect& e : b.Effects)
        out += " (" + Num(e.Classify) + "," + Num(e.Amount) + "," + Num(e.Bonus) + ")";
    return out;
}

// The buff table of the fixture folder.
class BuffAttributeTable : public table_test_support::TableFixture {
protected:
    void SetUp() override {
        // The base set-up runs first, because the load below takes a path relative to the fixture
        // folder.
        TableFixture::SetUp();
        Tessarine::AttributeContent::__LoadAttributeList__(table, "db/BuffAttribute.xml");
    }

    // GoogleTest builds a new fixture object for each test, so each one loads its own table and
    // changes to a record cannot reach another test.
    Tessarine::_AttributeList<BuffAttribute> table;
};

// A translation table for the test, dropped again afterwards.
class BuffDescriptionTranslated : public table_test_support::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // Starts from an empty translation table, so that only the pairs the test loads can affect
        // the text.
        __language_destroy();
    }
    void TearDown() override {
        __language_destroy();
        TableFixture::TearDown();
    }
};



// The text is the stat name, then Amount with its sign, then Bonus as a percentage; a zero number
// is left out together with its leading space. Bonus counts tenths of a percent: 20 gives "+2%",
// while 15 does not divide evenly by 10 and gives "+1.500000%". Classify 0 suppresses everything,
// 101 prints its name without numbers, and an unnamed Classify still prints its numbers after a
// space.
TEST(SingleBuffEffectDescription, NamesTheStatWithSignedAmountAndPercentage) {
    struct Case {
        int classify;
        int amount;
        int bonus;
        const char* text;
    };
    const Case cases[] = {
        {4, 30, 0, "物攻 +30"},
        {8, 0, 15, "暴击 +1.500000%"},  // not a multiple of 10: "%+1f"
        {1, 0, 20, "生命 +2%"},
        {1, -5, -20, "生命 -5 -2%"},
        {10, 0, -15, "移动速度 -1.500000%"},
        {9, 7, 1, "免伤 +7 +0.100000%"},
        {2, 0, 1000, "法力 +100%"},
        {3, 1, 0, "初始怒气 +1"},
        {5, 1, 0, "物防 +1"},
        {6, 1, 0, "法攻 +1"},
        {7, 1, 0, "法防 +1"},
        {11, 1, 0, "硬直 +1"},
        {12, 1, 0, "力量 +1"},
        {13, 1, 0, "体质 +1"},
        {14, 0, 0, "智慧"},
        {50, 1, 0, "攻击 +1"},
        {51, 1, 0, "防御 +1"},
        {52, 1, 0, "三围 +1"},
        {53, 0, -250, "技能CD -25%"},
        {54, 10, 0, "附加怒气 +10"},
        {55, 0, 5, "技能硬直 +0.500000%"},
        {101, 30, 20, "无敌"},  // nothing more
        {0, 30, 20, ""},        // no target: no text at all
        {15, 30, 0, " +30"},    // a target without a name
        {-1, 0, 20, " +2%"},
        {56, 0, 0, ""},
        {100, 0, 0, ""},
    };
    // The three inputs are streamed into the failure message, since the loop would otherwise not
    // show which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(Text(buffattribute_test::Effect(c.classify, c.amount, c.bonus).GetDescription()), c.text)
            << c.classify << " " << c.amount << " " << c.bonus;
}

// GetDescription puts the name and a full-width colon before the effect texts and joins them with
// a full-width comma; GetDescriptionEx omits the name and uses an ASCII comma. Effects without
// text are skipped along with their separator, so an empty first effect leaves no stray comma.
// When neither effect has text, both results are empty, even though the buff has a name.
TEST(BuffAttributeDescription, JoinsTheNonEmptyEffectTexts) {
    struct Case {
        SingleBuffEffect first;
        SingleBuffEffect second;
        const char* text;
        const char* textEx;
    };
    using buffattribute_test::Effect;
    const Case cases[] = {
        {Effect(4, 30, 0), Effect(8, 0, 15), "狂暴：物攻 +30，暴击 +1.500000%", "物攻 +30,暴击 +1.500000%"},
        {Effect(4, 30, 0), Effect(0, 0, 0), "狂暴：物攻 +30", "物攻 +30"},
        {Effect(0, 9, 9), Effect(101, 0, 0), "狂暴：无敌", "无敌"},
        {Effect(0, 0, 0), Effect(0, 0, 0), "", ""},  // no name either
        {Effect(0, 5, 5), Effect(56, 0, 0), "", ""},
    };
    for (const Case& c : cases) {
        BuffAttribute buff;
        buff.Name = "狂暴";
        buff.Effects[0] = c.first;
        buff.Effects[1] = c.second;
        EXPECT_EQ(Text(buff.GetDescription()), c.text);
        EXPECT_EQ(Text(buff.GetDescriptionEx()), c.textEx);
    }
}

TEST_F(BuffDescriptionTranslated, NamesAndSeparatorsGoThroughTheTranslationTable) {
    // In the pair file a line starting with ":" holds the source text and the following ">" line
    // its replacement; "\p" stands for a space, which is how the full-width comma becomes "; ".
    const std::string path = data + "/buff_lang.txt";
    // The last pair turns a number format into a text format: it is not used.
    std::ofstream(path, std::ios::binary)
        << ":物攻\n>PAtk\n:暴击\n>Crit\n:，\n>;\\p\n:：\n>:\\p\n:\\p%+d\n>\\p%s\n";
    __language_readfile(path.c_str());
    // Stops here if the pairs did not load, so that later mismatches point to the description
    // code.
    ASSERT_STREQ(__language_translate_utf8("物攻"), "PAtk");

    BuffAttribute buff;
    buff.Name = "Rage";
    buff.Effects[0] = buffattribute_test::Effect(4, 30, 0);
    buff.Effects[1] = buffattribute_test::Effect(8, 0, 20);
    EXPECT_EQ(Text(buff.GetDescription()), "Rage: PAtk +30; Crit +2%");
    // The ASCII comma stays as it is, because the pair file only replaces the full-width one.
    EXPECT_EQ(Text(buff.GetDescriptionEx()), "PAtk +30,Crit +2%");
}

TEST(BuffAttributeRecord, NewRecordIsEmpty) {
    REF<BuffAttribute> r;
    r.CreateInstance(Tessarine::_Ctor());
    EXPECT_EQ(buffattribute_test::DescribeBuff(*r),
              "0 00000000-0000-0000-0000-000000000000    0 0 (0,0,0) (0,0,0)");
    EXPECT_TRUE(r->GetDescription().IsEmpty());
}

TEST_F(BuffAttributeTable, ReadsTheFirstTwoEffects) {
    // Checks the record count up front, as the loop below would not notice an extra record.
    ASSERT_EQ(table.records.size(), 4u);
    struct Case {
        uint32_t id;
        const char* record;
        const char* description;
        const char* descriptionEx;
    };
    const Case cases[] = {
        // A third "E" is ignored.
        {1,
         "1 B0000001-0000-0000-0000-000000000001 狂暴 icon/buff1.png eff/rage.plist 0 30 (4,30,0) (8,0,15)",
         "狂暴：物攻 +30，暴击 +1.500000%", "物攻 +30,暴击 +1.500000%"},
        // A missing second "E" leaves that effect empty.
        {2, "2 B0000002-0000-0000-0000-000000000002 无敌护盾   1 5 (101,0,0) (0,0,0)", "无敌护盾：无敌",
         "无敌"},
        {3, "3 B0000003-0000-0000-0000-000000000003 空   0 0 (0,0,0) (0,0,0)", "", ""},
        // Hexadecimal seconds, comma-separated value.
        {4, "4 B0000004-0000-0000-0000-000000000004 迟缓   0 16 (10,-20,-100) (53,0,-25)",
         "迟缓：移动速度 -20 -10%，技能CD -2.500000%", "移动速度 -20 -10%,技能CD -2.500000%"},
    };
    // In record 4, Amount -20 prints as is and Bonus -100 becomes -10%; its second effect has
    // Amount 0, so only -25 remains, printed as -2.500000%.
    for (const Case& c : cases) {
        const BuffAttribute* r = table.FindAttribute(c.id);
        ASSERT_NE(r, nullptr) << c.id;
        EXPECT_EQ(buffattribute_test::DescribeBuff(*r), c.record);
        EXPECT_EQ(Text(r->GetDescription()), c.description);
        EXPECT_EQ(Text(r->GetDescriptionEx()), c.descriptionEx);
    }
    // Compares pointers, so both lookups must lead to the same stored record; the loop has already
    // shown that id 2 is not null.
    EXPECT_EQ(
        table.FindAttributeByGuid(table_test_support::ParseGuid("B0000002-0000-0000-0000-000000000002")),
        table.FindAttribute(2));
}

// Two "E" children are written even when an effect is empty, which keeps an effect's position when
// read back. Zero values are left out: Classify 0 writes no Classify, and Amount and Bonus both 0
// write no value. If just one of them is zero, both are written, as in "0; 15".
TEST_F(BuffAttributeTable, WritesTwoEffectsAlwaysAndReadsBack) {
    table_test_support::ExpectRoundTrip(table, buffattribute_test::DescribeBuff);

    struct Case {
        uint32_t id;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {1, "Classify=4 value=30; 0 ", "Classify=8 value=0; 15 "},
        {2, "Classify=101 ", ""},
        {3, "", ""},
    };
    for (const Case& c : cases) {
        BuffAttribute* r = table.FindAttribute(c.id);
        ASSERT_NE(r, nullptr);
        kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("item"));
        r->SerializeXml(node, 0);
        // Must be an ASSERT, because the loop below indexes both children.
        ASSERT_EQ(node.m_Nodes.size(), 2u) << c.id;
        const char* expected[] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            const kdx_singlebyte::XmlNode& e = *node.m_Nodes[i];
            EXPECT_EQ(Text(e.m_NameText.name), "E");
            std::string attribs;
            // Joins the attributes in stored order, so the comparison also fixes Classify before
            // value and catches any additional attribute.
            for (const kdx_singlebyte::XmlAttrib& a : e.m_Attribs)
                attribs += Text(a.name) + "=" + Text(a.value) + " ";
            EXPECT_EQ(attribs, expected[i]) << c.id << " effect " << i;
        }
    }
}

}  // namespace buffattribute_test

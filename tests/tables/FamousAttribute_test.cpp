// Famous persons, formations, helper pages and achievements: the fixture
// tables read, written back and read to the same values; children of each
// kind in document order whatever order the kinds come in, the formation's
// value positions, helper kinds and the achievement's "Id".

#include "tables/FamousAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

namespace famousattribute_test {

using table_test_support::LongPair;
using table_test_support::ParseGuid;
using table_test_support::RoundTripTable;
using table_test_support::SameBattleData;
using table_test_support::SameGuid;
using table_test_support::SameGuids;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::Achievement_SubAttribute;
using Tessarine::AchievementAttribute;
using Tessarine::AttributeContent;
using Tessarine::FamousAttribute;
using Tessarine::FormationAttribute;
using Tessarine::HelperAttribute;
using Tessarine::HelperOptionAttribute;

// Compares the two records field by field, so a failure names the field that was lost. ASSERT_EQ
// in a void helper returns from this helper only: a list of the wrong length ends the check of
// this pair, and the caller's loop goes on with the next record.
void ExpectSameFamous(const FamousAttribute& a, const FamousAttribute& b) {
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_TRUE(SameGuid(a.Guid, b.Guid));
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.ICONWAYS, b.ICONWAYS);
    // Numeric fields are gathered into two parallel arrays, which must name the same fields in the
    // same order. A failure prints only the position: 8 is nRandEvent[0], 20 is nState and 21 is
    // nStateValue[0]. A new number has to be added at the same place in both lists, or the pairs
    // after it no longer match.
    const uint32_t numbersA[] = {a.Relation, a.Quality, a.Experience, a.Exchange, a.UseGold, a.Reputation,
                                 a.MaxReputation, a.nRandGoods, a.nRandEvent[0], a.nRandEvent[1], a.nRandEvent[2],
                                 a.nRandEvent[3], a.nRandFamousSuccess, a.nVisitAddSpeedGold, a.nStartMoney,
                                 a.nEndMoney, a.nChaoDai, a.nTime, a.m_nID, a.m_nType, a.nState, a.nStateValue[0],
                                 a.nStateValue[1], a.nStateValue[2], a.nStateValue[3], a.nStateValue[4]};
    const uint32_t numbersB[] = {b.Relation, b.Quality, b.Experience, b.Exchange, b.UseGold, b.Reputation,
                                 b.MaxReputation, b.nRandGoods, b.nRandEvent[0], b.nRandEvent[1], b.nRandEvent[2],
                                 b.nRandEvent[3], b.nRandFamousSuccess, b.nVisitAddSpeedGold, b.nStartMoney,
                                 b.nEndMoney, b.nChaoDai, b.nTime, b.m_nID, b.m_nType, b.nState, b.nStateValue[0],
                                 b.nStateValue[1], b.nStateValue[2], b.nStateValue[3], b.nStateValue[4]};
    // The bound comes from numbersA alone, so numbersB must be just as long.
    for (size_t i = 0; i < sizeof(numbersA) / sizeof(numbersA[0]); ++i) EXPECT_EQ(numbersA[i], numbersB[i]) << i;
    EXPECT_EQ(a.Like, b.Like);
    EXPECT_EQ(a.sSdesc, b.sSdesc);
    EXPECT_EQ(a.sFindStr, b.sFindStr);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameGuid(a.m_Animate[i], b.m_Animate[i]));
    EXPECT_TRUE(SameGuid(a.m_FamousAnimate, b.m_FamousAnimate));
    // The sizes are asserted before the loop because it runs to a's size and indexes b with the
    // same i. The lists below follow the same pattern.
    ASSERT_EQ(a.ItemGuids.size(), b.ItemGuids.size());
    for (size_t i = 0; i < a.ItemGuids.size(); ++i) {
        EXPECT_TRUE(SameGuid(a.ItemGuids[i].GuidItem, b.ItemGuids[i].GuidItem));
        EXPECT_EQ(a.ItemGuids[i].Relation, b.ItemGuids[i].Relation);
        EXPECT_EQ(a.ItemGuids[i].Gold, b.ItemGuids[i].Gold);
    }
    EXPECT_TRUE(SameGuids(a.FamousGuids, b.FamousGuids));
    ASSERT_EQ(a.GoodsVect.size(), b.GoodsVect.size());
    for (size_t i = 0; i < a.GoodsVect.size(); ++i) {
        EXPECT_TRUE(SameGuid(a.GoodsVect[i].goodguid, b.GoodsVect[i].goodguid));
        EXPECT_EQ(a.GoodsVect[i].nType, b.GoodsVect[i].nType);
        EXPECT_EQ(a.GoodsVect[i].nNum, b.GoodsVect[i].nNum);
        EXPECT_EQ(a.GoodsVect[i].nMax, b.GoodsVect[i].nMax);
        EXPECT_EQ(a.GoodsVect[i].nMin, b.GoodsVect[i].nMin);
    }
    ASSERT_EQ(a.SkillGoods.size(), b.SkillGoods.size());
    for (size_t i = 0; i < a.SkillGoods.size(); ++i) {
        EXPECT_TRUE(SameGuid(a.SkillGoods[i].goodguid, b.SkillGoods[i].goodguid));
        EXPECT_TRUE(SameGuid(a.SkillGoods[i].skillguid, b.SkillGoods[i].skillguid));
        EXPECT_EQ(a.SkillGoods[i].nGoodsNum, b.SkillGoods[i].nGoodsNum);
    }
    EXPECT_TRUE(SameBattleData(a.BD, b.BD));
}

// Takes the steps by reference because an achievement holds them through pointers. The caller
// dereferences both sides, so values are compared and not addresses, which differ between a table
// and its copy.
void ExpectSameStep(const Achievement_SubAttribute& a, const Achievement_SubAttribute& b) {
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Num, b.Num);
    EXPECT_EQ(a.SpecialValue, b.SpecialValue);
    EXPECT_TRUE(SameGuid(a.Monster, b.Monster));
    EXPECT_EQ(a.BattleStage, b.BattleStage);
    EXPECT_EQ(a.Gold, b.Gold);
    EXPECT_TRUE(SameGuid(a.good1, b.good1));
    EXPECT_EQ(a.good1Num, b.good1Num);
    EXPECT_TRUE(SameGuid(a.good2, b.good2));
    EXPECT_EQ(a.Coin, b.Coin);
    EXPECT_EQ(a.Drug, b.Drug);
    EXPECT_EQ(a.Potential, b.Potential);
}

// TEST_F uses its first argument both as the fixture class and as the suite name. An alias for
// each table gives it a suite of its own in the test output while all of them share one fixture
// class.
typedef TableFixture FamousAttributeTable;

TEST_F(FamousAttributeTable, ReadsKeysAndEveryKindOfChild) {
    _AttributeList<FamousAttribute> famous;
    AttributeContent::__LoadAttributeList__(famous, "db/FamousAttribute.xml");
    ASSERT_EQ(famous.records.size(), 2u);
    const FamousAttribute* f = famous.FindAttribute(1);
    // FindAttribute looks a record up by id and returns a pointer, so the null check has to stop
    // the test before the first dereference.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ICONWAYS, XString("ui/libai.png"));
    EXPECT_EQ(f->Quality, 4u);
    EXPECT_EQ(f->nRandEvent[3], 4u);
    EXPECT_EQ(f->nChaoDai, 2u);
    EXPECT_EQ(f->Like, XString("酒"));
    EXPECT_EQ(f->nStateValue[4], 1000u);
    EXPECT_EQ(f->sFindStr, XString("libai"));
    // "goodsvect" comes before "itemGUID" in the element: both lists are whole.
    ASSERT_EQ(f->ItemGuids.size(), 3u);
    EXPECT_EQ(f->ItemGuids[0].Relation, 15u);
    EXPECT_EQ(f->ItemGuids[0].Gold, 5u);
    EXPECT_EQ(f->ItemGuids[1].Gold, 0u);
    // A child without its keys still adds an entry.
    EXPECT_TRUE(SameGuid(f->ItemGuids[2].GuidItem, _GUID()));
    ASSERT_EQ(f->GoodsVect.size(), 2u);
    EXPECT_EQ(f->GoodsVect[0].nType, 1u);
    EXPECT_EQ(f->GoodsVect[0].nNum, 2u);
    EXPECT_EQ(f->GoodsVect[0].nMax, 9u);
    EXPECT_EQ(f->GoodsVect[0].nMin, 3u);
    ASSERT_EQ(f->SkillGoods.size(), 2u);
    EXPECT_EQ(f->SkillGoods[0].nGoodsNum, 6u);
    EXPECT_EQ(f->SkillGoods[1].nGoodsNum, 0u);  // no "nGoodsNum"
    ASSERT_EQ(f->FamousGuids.size(), 1u);
    EXPECT_TRUE(SameGuid(f->FamousGuids[0], ParseGuid("41000002-0000-0000-0000-000000000002")));
    // The first "BD" only, role and primary stats.
    EXPECT_EQ(f->BD.MaxLife, LongPair(300, 0));
    // In a LongPair the plain number comes first and the bonus second: here 40 with a bonus of 20.
    // Dexterity below has no bonus and reads as 9 and 0.
    EXPECT_EQ(f->BD.PhysicDamage, LongPair(40, 20));
    EXPECT_EQ(f->BD.Dexterity, LongPair(9, 0));
    // The whole load has to stay silent, and that includes the child without keys: it is accepted
    // as an entry of zeros and is not reported.
    EXPECT_TRUE(TakeLog().empty());
}

// Runs both state lookups over the valid states 0 to 4 and two states past the end. Five valid
// states share four animations, so 0 and 1 expect the same GUID, while their values differ: 0 and
// 100.
TEST_F(FamousAttributeTable, StateAnimationsAndValues) {
    _AttributeList<FamousAttribute> famous;
    AttributeContent::__LoadAttributeList__(famous, "db/FamousAttribute.xml");
    const FamousAttribute* f = famous.FindAttribute(1);
    ASSERT_NE(f, nullptr);
    struct Case {
        uint32_t state;
        const char* animate;  // null: the null GUID
        uint32_t value;
    };
    // State 5 is the first one past the end. 0xFFFFFFFF would be -1 as a signed number and so pass
    // a check of the upper limit alone; both must give the null GUID and 0 without reading outside
    // the arrays.
    const Case cases[] = {
        {0, "42000001-0000-0000-0000-000000000001", 0},   {1, "42000001-0000-0000-0000-000000000001", 100},
        {2, "42000002-0000-0000-0000-000000000002", 300}, {3, "42000003-0000-0000-0000-000000000003", 600},
        {4, "42000004-0000-0000-0000-000000000004", 1000}, {5, nullptr, 0},
        {0xFFFFFFFFu, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The conditional turns a null text into an empty _GUID, so ParseGuid is never handed a
        // null pointer.
        EXPECT_TRUE(SameGuid(f->GetStateAnimate(c.state), c.animate ? ParseGuid(c.animate) : _GUID()));
        EXPECT_EQ(f->GetStateValue(c.state), c.value);
    }
}

TEST_F(FamousAttributeTable, RoundTripKeepsEveryRecord) {
    _AttributeList<FamousAttribute> famous;
    AttributeContent::__LoadAttributeList__(famous, "db/FamousAttribute.xml");
    _AttributeList<FamousAttribute> copy;
    // The table is written out and read back into copy. Records are then paired by position and
    // not by id, so the round trip has to keep their order as well as their values.
    RoundTripTable(famous, copy);
    for (size_t i = 0; i < famous.records.size(); ++i) {
        SCOPED_TRACE(i);
        famousattribute_test::ExpectSameFamous(*famous.records[i], *copy.records[i]);
    }
    // A person without battle values writes no "BD" child.
    XmlNode node(XString("item"));
    // Serializing into a bare node lets the test look at the written children directly. The
    // comparison above could not tell a missing child from one full of zeros, since both may read
    // back alike.
    famous.FindAttribute(2)->SerializeXml(node, 0);
    EXPECT_EQ(node.FindFirstNode("BD"), nullptr);
}

typedef TableFixture FormationAttributeTable;

// Checks two separate rules: which positions getValueIndex lists, and what getValueByIndex returns
// for a position. Position 6 shows the difference, since record 1 has 10 there and the value can
// be read, yet the list for that record is just 1 and 4.
TEST_F(FormationAttributeTable, ValuePositionsLeaveOutMagicAttack) {
    _AttributeList<FormationAttribute> formations;
    AttributeContent::__LoadAttributeList__(formations, "db/FormationAttribute.xml");
    ASSERT_EQ(formations.records.size(), 3u);
    struct Case {
        uint32_t id;
        std::vector<uint32_t> positions;
    };
    const Case cases[] = {
        {1, {1, 4}},   // life, physical and magic attack: 6 is never listed
        {2, {8, 14}},  // a pair with only its bonus set counts; primary stats are read
        {3, {}},       // no "BD"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const FormationAttribute* f = formations.FindAttribute(c.id);
        ASSERT_NE(f, nullptr);
        // The vectors are compared whole, so the order of the positions counts too: they are
        // expected in rising order.
        EXPECT_EQ(f->getValueIndex(), c.positions);
    }
    const FormationAttribute* first = formations.FindAttribute(1);
    EXPECT_EQ(first->getValueByIndex(1), LongPair(100, 0));
    EXPECT_EQ(first->getValueByIndex(6), LongPair(10, 0));
    // Positions 0 and 15 lie on either side of the 1 to 14 used in these cases. Asking for them
    // gives a pair of zeros, so a caller gets a usable value and not a failure.
    EXPECT_EQ(first->getValueByIndex(0), LongPair(0, 0));
    EXPECT_EQ(first->getValueByIndex(15), LongPair(0, 0));
    // The first number is 0 and only the second is set. A filter that looked at the first number
    // alone would drop position 8 from the list expected above.
    EXPECT_EQ(formations.FindAttribute(2)->getValueByIndex(8), LongPair(0, 30));
}

TEST_F(FormationAttributeTable, ReadsMembersAndRoundTrips) {
    _AttributeList<FormationAttribute> formations;
    AttributeContent::__LoadAttributeList__(formations, "db/FormationAttribute.xml");
    const FormationAttribute* f = formations.FindAttribute(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->strFormationName, XString("天地阵"));
    EXPECT_EQ(f->Icon, XString("ui/f1.png"));
    EXPECT_EQ(f->nLv, 1u);
    EXPECT_EQ(f->nQuality, 2u);
    // Record 1 names itself in FormationLev1, while nextFormation leads to a different GUID. The
    // two links must not be mixed up when reading.
    EXPECT_TRUE(SameGuid(f->FormationLev1, f->Guid));
    EXPECT_TRUE(SameGuid(f->nextFormation, ParseGuid("43000002-0000-0000-0000-000000000002")));
    ASSERT_EQ(f->Members.size(), 2u);
    EXPECT_EQ(f->Members[0].state, 2u);
    // The same GUID is expected in FamousGuids[0] of the first test, so a member refers to a
    // person by GUID and not by table id.
    EXPECT_TRUE(SameGuid(f->Members[1].GUID, ParseGuid("41000002-0000-0000-0000-000000000002")));

    _AttributeList<FormationAttribute> copy;
    RoundTripTable(formations, copy);
    for (size_t i = 0; i < formations.records.size(); ++i) {
        SCOPED_TRACE(i);
        const FormationAttribute& a = *formations.records[i];
        const FormationAttribute& b = *copy.records[i];
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.strFormationName, b.strFormationName);
        EXPECT_EQ(a.Icon, b.Icon);
        EXPECT_EQ(a.nLv, b.nLv);
        EXPECT_EQ(a.nQuality, b.nQuality);
        EXPECT_TRUE(SameGuid(a.nextFormation, b.nextFormation));
        EXPECT_TRUE(SameGuid(a.FormationLev1, b.FormationLev1));
        EXPECT_TRUE(SameBattleData(a.BD, b.BD));
        // Unlike the helpers above, this assertion sits in the test body. A wrong member count
        // ends the whole test and leaves the later records unchecked.
        ASSERT_EQ(a.Members.size(), b.Members.size());
        for (size_t m = 0; m < a.Members.size(); ++m) {
            EXPECT_TRUE(SameGuid(a.Members[m].GUID, b.Members[m].GUID));
            EXPECT_EQ(a.Members[m].state, b.Members[m].state);
        }
    }
}

typedef TableFixture HelperAttributeTable;

TEST_F(HelperAttributeTable, OptionsInDocumentOrderAndRoundTrip) {
    _AttributeList<HelperAttribute> helpers;
    AttributeContent::__LoadAttributeList__(helpers, "db/HelperAttribute.xml");
    ASSERT_EQ(helpers.records.size(), 2u);
    const HelperAttribute* h = helpers.FindAttribute(1);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->Options.size(), 3u);
    // The GUID ending in 2 is expected before the one ending in 1, which shows that options stay
    // as listed and are not sorted. The third one has a null GUID and still keeps its place.
    EXPECT_TRUE(SameGuid(h->Options[0]->OptionGrid, ParseGuid("45000002-0000-0000-0000-000000000002")));
    EXPECT_TRUE(SameGuid(h->Options[1]->OptionGrid, ParseGuid("45000001-0000-0000-0000-000000000001")));
    EXPECT_TRUE(SameGuid(h->Options[2]->OptionGrid, _GUID()));
    EXPECT_TRUE(helpers.FindAttribute(2)->Options.empty());

    _AttributeList<HelperAttribute> copy;
    RoundTripTable(helpers, copy);
    for (size_t i = 0; i < helpers.records.size(); ++i) {
        const HelperAttribute& a = *helpers.records[i];
        const HelperAttribute& b = *copy.records[i];
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_EQ(a.Name, b.Name);
        ASSERT_EQ(a.Options.size(), b.Options.size());
        // Options are held through pointers, and the copy has objects of its own. The test
        // therefore compares the GUID behind each pointer, not the pointers.
        for (size_t o = 0; o < a.Options.size(); ++o)
            EXPECT_TRUE(SameGuid(a.Options[o]->OptionGrid, b.Options[o]->OptionGrid));
    }
}

// Loading and recognising a kind are separate steps. The reader keeps whatever number the file
// holds, and IsKnownClassify decides afterwards whether it is usable.
TEST_F(HelperAttributeTable, OptionKindsTheScreenKnows) {
    _AttributeList<HelperOptionAttribute> options;
    AttributeContent::__LoadAttributeList__(options, "db/HelperOptionAttribute.xml");
    ASSERT_EQ(options.records.size(), 3u);
    struct Case {
        uint32_t id;
        int classify;
        bool known;
    };
    // 23 is accepted and 24 is refused, which marks the upper edge. Record 3 still loads with 24
    // in Classify, so callers have to ask IsKnownClassify before they rely on the kind.
    const Case cases[] = {{1, 1, true}, {2, 23, true}, {3, 24, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const HelperOptionAttribute* o = options.FindAttribute(c.id);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(static_cast<int>(o->Classify), c.classify);
        EXPECT_EQ(HelperOptionAttribute::IsKnownClassify(o->Classify), c.known);
    }
    EXPECT_FALSE(HelperOptionAttribute::IsKnownClassify(Tessarine::HelperOption_None));
    EXPECT_EQ(options.FindAttribute(2)->Des, XString("竞技场"));

    _AttributeList<HelperOptionAttribute> copy;
    RoundTripTable(options, copy);
    for (size_t i = 0; i < options.records.size(); ++i) {
        // This includes the unknown 24, which must be written back unchanged and not replaced by a
        // default.
        EXPECT_EQ(options.records[i]->Classify, copy.records[i]->Classify);
        EXPECT_EQ(options.records[i]->Icon, copy.records[i]->Icon);
        EXPECT_EQ(options.records[i]->Des, copy.records[i]->Des);
    }
}

typedef TableFixture AchievementAttributeTable;

TEST_F(AchievementAttributeTable, ReadsIdStepsAndRoundTrips) {
    _AttributeList<AchievementAttribute> achievements;
    AttributeContent::__LoadAttributeList__(achievements, "db/AchievementAttribute.xml");
    ASSERT_EQ(achievements.records.size(), 3u);
    // "ID" in place of "Id" loads with id 0.
    const AchievementAttribute* wrongKey = achievements.FindAttribute(0);
    ASSERT_NE(wrongKey, nullptr);
    EXPECT_EQ(wrongKey->Name, XString("错键"));
    const AchievementAttribute* a = achievements.FindAttribute(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, 3);
    EXPECT_EQ(a->group, 1);
    EXPECT_EQ(a->OrderId, 2);
    ASSERT_EQ(a->Steps.size(), 2u);
    const Achievement_SubAttribute& s = *a->Steps[0];
    EXPECT_EQ(s.Name, XString("一阶"));
    EXPECT_EQ(s.Num, 10);
    // A negative number has to come through as -1, so this field is read as signed. The same holds
    // for the OrderId of record 2 below.
    EXPECT_EQ(s.SpecialValue, -1);
    EXPECT_EQ(s.BattleStage, 5);
    EXPECT_EQ(s.good1Num, 2);
    EXPECT_EQ(s.Potential, 4);
    EXPECT_EQ(a->Steps[1]->Num, 50);
    EXPECT_EQ(achievements.FindAttribute(2)->OrderId, -1);

    _AttributeList<AchievementAttribute> copy;
    RoundTripTable(achievements, copy);
    // The record with the wrong key takes part as well: its id is 0 on both sides, because 0 is
    // what was loaded and then written.
    for (size_t i = 0; i < achievements.records.size(); ++i) {
        SCOPED_TRACE(i);
        const AchievementAttribute& x = *achievements.records[i];
        const AchievementAttribute& y = *copy.records[i];
        EXPECT_EQ(x.ID, y.ID);
        EXPECT_TRUE(SameGuid(x.Guid, y.Guid));
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.group, y.group);
        EXPECT_EQ(x.OrderId, y.OrderId);
        ASSERT_EQ(x.Steps.size(), y.Steps.size());
        // Steps are compared in pairs, k with k, so their order must survive the round trip along
        // with their fields.
        for (size_t k = 0; k < x.Steps.size(); ++k) famousattribute_test::ExpectSameStep(*x.Steps[k], *y.Steps[k]);
    }
    // The id is written back under "Id".
    XmlNode node(XString("item"));
    // Works on a copy, since a points to a const record that belongs to the table. It also shows
    // that a copied achievement can be written by itself.
    AchievementAttribute one(*a);
    one.SerializeXml(node, 0);
    // Both checks are needed, and they rely on a lookup that respects case. If the id were written
    // as "ID", the next load would give the record id 0, as the wrong-key record shows.
    EXPECT_NE(node.FindAttrib("Id"), nullptr);
    EXPECT_EQ(node.FindAttrib("ID"), nullptr);
}

// Looks at objects that never came from a file: first the values a new one starts with, then what
// assignment carries over. The defaults matter to the reader too, since a field without a key has
// to hold something defined.
TEST_F(AchievementAttributeTable, AssignmentAndDefaults) {
    AchievementAttribute fresh;
    EXPECT_EQ(fresh.group, Tessarine::Achievement_Group_None);
    EXPECT_EQ(fresh.type, Tessarine::Achievement_Type_None);
    EXPECT_EQ(fresh.OrderId, 0);
    EXPECT_TRUE(fresh.Steps.empty());
    Achievement_SubAttribute step;
    EXPECT_EQ(step.Num, 0);
    EXPECT_EQ(step.SpecialValue, 0);
    EXPECT_EQ(step.BattleStage, 0);
    EXPECT_TRUE(SameGuid(step.Monster, _GUID()));

    AchievementAttribute source;
    source.ID = 8;
    source.Name = "x";
    source.group = static_cast<Tessarine::Achievement_Group>(2);
    source.type = static_cast<Tessarine::Achievement_Type>(7);
    source.OrderId = 3;
    REF<Achievement_SubAttribute> s;
    // A REF starts without an object, so CreateInstance must run before the arrow is used.
    s.CreateInstance();
    s->Num = 5;
    source.Steps.push_back(s);
    // The target was just checked to hold defaults, so each value found in it below must have come
    // from this assignment.
    fresh = source;
    EXPECT_EQ(fresh.ID, 8u);
    EXPECT_EQ(fresh.Name, XString("x"));
    EXPECT_EQ(fresh.group, source.group);
    EXPECT_EQ(fresh.type, source.type);
    EXPECT_EQ(fresh.OrderId, 3);
    ASSERT_EQ(fresh.Steps.size(), 1u);
    // Checks the value seen through the pointer only. Whether both achievements share one step or
    // have one each is left open here, so do not rely on either from this test.
    EXPECT_EQ(fresh.Steps[0]->Num, 5);
    // The reference count belongs to the object and is not part of its value. Taking over the
    // fields of another achievement must leave the target with a count of 1.
    EXPECT_EQ(fresh.GetRefCount(), 1);
}

}  // namespace famousattribute_test

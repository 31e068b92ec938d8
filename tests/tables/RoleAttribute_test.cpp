// Character records: the hero, buddy and pet tables read from fixtures,
// written back and read to the same values; the buddy's "Lv", the hero's
// learnable-skill map and primary stats from the first "BD", the pet's scale,
// and the role record's constructors.

#include "tables/RoleAttribute.h"

#include <gtest/gtest.h>

#include "TableTestSupport.h"

namespace roleattribute_test {

using table_test_support::LongPair;
using table_test_support::ParseGuid;
using table_test_support::ReadRecord;
using table_test_support::RoundTripTable;
using table_test_support::SameBattleData;
using table_test_support::SameGuid;
using table_test_support::SameGuids;
using table_test_support::TableFixture;
using table_test_support::TakeLog;
using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XString;
using Tessarine::_AttributeList;
using Tessarine::_Ctor;
using Tessarine::AttributeContent;
using Tessarine::BuddyAttribute;
using Tessarine::HeroAttribute;
using Tessarine::PetAttribute;
using Tessarine::RoleAttribute;

// Compares the role fields with non-fatal checks, so one run reports all that differ. The floats
// are compared exactly, which means the written text must read back to the same value. VipLevel is
// left out, and the copy tests check it separately. A field added to the role needs a line here
// before the round trips can notice it.
void ExpectSameRole(const RoleAttribute& a, const RoleAttribute& b) {
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_TRUE(SameGuid(a.Guid, b.Guid));
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.ShowName, b.ShowName);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Action, b.Action);
    EXPECT_EQ(a.HeadIcon, b.HeadIcon);
    EXPECT_EQ(a.HeadIcon2, b.HeadIcon2);
    EXPECT_EQ(a.Profession, b.Profession);
    EXPECT_EQ(a.Level, b.Level);
    EXPECT_EQ(a.Info, b.Info);
    EXPECT_EQ(a.Sound, b.Sound);
    EXPECT_EQ(a.BeAttackSound, b.BeAttackSound);
    EXPECT_EQ(a.ShapeColorH, b.ShapeColorH);
    EXPECT_EQ(a.ShapeColorS, b.ShapeColorS);
    EXPECT_EQ(a.ShapeColorL, b.ShapeColorL);
}

// Adds the fighter's fields on top of the role's. Hero and buddy comparisons both go through here,
// so a line added here covers both tables.
void ExpectSameFighter(const Tessarine::BattleAttribute& a, const Tessarine::BattleAttribute& b) {
    ExpectSameRole(a, b);
    EXPECT_TRUE(SameGuid(a.SkillId, b.SkillId));
    EXPECT_TRUE(SameBattleData(a.BD, b.BD));
    EXPECT_EQ(a.HpCount, b.HpCount);
    EXPECT_EQ(a.BR, b.BR);
    EXPECT_EQ(a.BH, b.BH);
    EXPECT_TRUE(SameGuid(a.AI, b.AI));
    EXPECT_TRUE(SameGuids(a.Skills, b.Skills));
}

void ExpectSameHero(const HeroAttribute& a, const HeroAttribute& b) {
    ExpectSameFighter(a, b);
    EXPECT_EQ(a.ProfessionSexDesc, b.ProfessionSexDesc);
    EXPECT_EQ(a.ProfessionSexIcon, b.ProfessionSexIcon);
    EXPECT_EQ(a.ProfessionSexImage, b.ProfessionSexImage);
    EXPECT_EQ(a.Money, b.Money);
    EXPECT_EQ(a.Gold, b.Gold);
    EXPECT_EQ(a.Scene, b.Scene);
    EXPECT_EQ(a.Location, b.Location);
    EXPECT_EQ(a.Backpack, b.Backpack);
    EXPECT_TRUE(SameGuids(a.Goods, b.Goods));
    EXPECT_EQ(a.Interval, b.Interval);
    // Fatal, but it leaves only this function; the calling loop goes on with the next record.
    ASSERT_EQ(a.LearnSkills.size(), b.LearnSkills.size());
    // Walks the kinds of a and asks b for each. GetLearnSkills answers an empty list for a kind it
    // doesn't have, so no lookup check is needed before comparing.
    for (const auto& entry : a.LearnSkills) EXPECT_TRUE(SameGuids(entry.second, b.GetLearnSkills(entry.first)));
}

void ExpectSameBuddy(const BuddyAttribute& a, const BuddyAttribute& b) {
    ExpectSameFighter(a, b);
    EXPECT_EQ(a.Cost, b.Cost);
    EXPECT_EQ(a.Quality, b.Quality);
    EXPECT_EQ(a.Vip, b.Vip);
    EXPECT_EQ(a.CompleteMission, b.CompleteMission);
    EXPECT_TRUE(SameGuids(a.Goods, b.Goods));
    EXPECT_TRUE(SameGuid(a.RefPopulace, b.RefPopulace));
}

// gtest takes the suite name from the name given to TEST_F, so this alias and the two below report
// hero, buddy and pet tests as separate suites while sharing one fixture class.
typedef TableFixture HeroAttributeTable;

TEST_F(HeroAttributeTable, ReadsEveryKeyOfAProfession) {
    _AttributeList<HeroAttribute> heroes;
    AttributeContent::__LoadAttributeList__(heroes, "db/HeroAttribute.xml");
    ASSERT_EQ(heroes.records.size(), 3u);
    const HeroAttribute* h = heroes.FindAttribute(1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Name, XString("力煞"));
    EXPECT_EQ(h->ShowName, XString("力煞男"));
    EXPECT_EQ(h->Level, 1);
    EXPECT_EQ(static_cast<unsigned>(h->Profession), 1u);
    EXPECT_EQ(h->Title, XString("新手"));
    EXPECT_EQ(h->HeadIcon2, XString("head/h1b.png"));
    EXPECT_EQ(h->BeAttackSound, XString("snd/h1hit.ogg"));
    EXPECT_FLOAT_EQ(h->ShapeColorH, 0.5f);
    EXPECT_FLOAT_EQ(h->ShapeColorS, -0.25f);
    EXPECT_FLOAT_EQ(h->ShapeColorL, 1.5f);
    EXPECT_EQ(h->VipLevel, 0u);
    EXPECT_TRUE(SameGuid(h->SkillId, ParseGuid("3B000001-0000-0000-0000-000000000001")));
    EXPECT_EQ(h->HpCount, 2u);
    EXPECT_EQ(h->BR, 40u);
    EXPECT_EQ(h->BH, 120u);
    EXPECT_EQ(h->Skills.size(), 2u);
    EXPECT_EQ(h->Money, 1000);
    // Gold is signed, so a negative amount in the file stays negative.
    EXPECT_EQ(h->Gold, -5);
    EXPECT_EQ(h->Scene, XString("town1"));
    EXPECT_EQ(h->Location, LongPair(120, 340));
    EXPECT_EQ(h->Backpack, 24);
    EXPECT_EQ(h->Goods.size(), 1u);
    EXPECT_EQ(h->ProfessionSexImage, XString("ui/p1big.png"));
    EXPECT_EQ(h->Interval, 3u);
    // Role and primary stats both come from the first "BD" child.
    EXPECT_EQ(h->BD.MaxLife, LongPair(500, 10));
    EXPECT_EQ(h->BD.PhysicDamage, LongPair(50, 5));
    EXPECT_EQ(h->BD.Stiff, LongPair(999999, 0));
    EXPECT_EQ(h->BD.Strenth, LongPair(12, 0));
    // Both halves of a pair are read: 8 and 100 here, while the stats around it have 0 as their
    // second number.
    EXPECT_EQ(h->BD.Dexterity, LongPair(8, 100));
    EXPECT_EQ(h->BD.Intelligence, LongPair(3, 0));
    // Comes last so that it covers the whole load: reading the three heroes must not have logged
    // anything.
    EXPECT_TRUE(TakeLog().empty());
}

// Reading puts the kinds 0, 1, 5 and 6 into the map whether or not their keys are in the file.
// Hero 2 has no such key and still ends up with four entries, each an empty list.
TEST_F(HeroAttributeTable, EveryLearnableKindIsPresentAfterReading) {
    _AttributeList<HeroAttribute> heroes;
    AttributeContent::__LoadAttributeList__(heroes, "db/HeroAttribute.xml");
    struct Case {
        uint32_t id;
        int kind;
        size_t count;
    };
    const Case cases[] = {
        {1, 0, 2}, {1, 1, 1}, {1, 5, 0}, {1, 6, 1},  // no "LearnXP": kind 5 empty
        {2, 0, 0}, {2, 1, 0}, {2, 5, 0}, {2, 6, 0},  // no keys at all
        {3, 0, 0}, {3, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero " << c.id << " kind " << c.kind);
        const HeroAttribute* h = heroes.FindAttribute(c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->LearnSkills.size(), 4u);
        // Asks the map directly, because GetLearnSkills answers an empty list both for a present
        // kind without skills and for an absent one.
        EXPECT_EQ(h->LearnSkills.count(static_cast<Tessarine::SkillClassify>(c.kind)), 1u);
        EXPECT_EQ(h->GetLearnSkills(c.kind).size(), c.count);
    }
    // The second entry of the list is checked by position, so the order of the Guids in the file
    // has to be kept.
    EXPECT_TRUE(SameGuid(heroes.FindAttribute(1)->GetLearnSkills(0)[1], ParseGuid("3B000002-0000-0000-0000-000000000002")));
    // A kind no key fills answers an empty list.
    EXPECT_TRUE(heroes.FindAttribute(1)->GetLearnSkills(2).empty());
}

TEST_F(HeroAttributeTable, RoundTripKeepsEveryRecord) {
    _AttributeList<HeroAttribute> heroes;
    AttributeContent::__LoadAttributeList__(heroes, "db/HeroAttribute.xml");
    _AttributeList<HeroAttribute> copy;
    RoundTripTable(heroes, copy);
    // Records are paired by position, so the copy must hold as many as the source and in the same
    // order.
    for (size_t i = 0; i < heroes.records.size(); ++i) {
        SCOPED_TRACE(i);
        roleattribute_test::ExpectSameHero(*heroes.records[i], *copy.records[i]);
    }
}

TEST_F(HeroAttributeTable, WritingEmitsOnlyTheKindsInTheMap) {
    // A hero built in code starts with an empty map, unlike one read from a table, which has four
    // kinds. That makes it possible to see that the writer follows the map and doesn't emit a
    // fixed set of keys.
    HeroAttribute hero;
    hero.ID = 9;
    // Kind 1 is the one written as "LearnPassive"; the three other keys must stay away, not appear
    // empty.
    hero.LearnSkills[static_cast<Tessarine::SkillClassify>(1)] = {ParseGuid("3B000003-0000-0000-0000-000000000003")};
    hero.BD.Strenth = LongPair(4, 0);
    XmlNode node(XString("item"));
    hero.SerializeXml(node, 0);
    EXPECT_NE(node.FindAttrib("LearnPassive"), nullptr);
    EXPECT_EQ(node.FindAttrib("LearnActive"), nullptr);
    EXPECT_EQ(node.FindAttrib("LearnXP"), nullptr);
    EXPECT_EQ(node.FindAttrib("LearnFamous"), nullptr);
    // The primary stats land in the one "BD" child the fighter base wrote.
    long pos = 0;
    int bdCount = 0;
    XmlNode* bd = nullptr;
    // FindNextNode moves pos past the child it returns, so pos has to live outside the loop and
    // start at 0. The loop ends on null, when no further "BD" is left.
    while (XmlNode* c = node.FindNextNode(pos, "BD")) {
        ++bdCount;
        bd = c;
    }
    // Must be exactly 1. A second child would mean the hero's stats had been written apart from
    // the fighter's, and the reader takes only the first "BD". It also guarantees that bd isn't
    // null in the next check.
    ASSERT_EQ(bdCount, 1);
    ASSERT_NE(bd->FindAttrib("Strenth"), nullptr);
}

TEST_F(HeroAttributeTable, RoleWithoutShowNameLeavesItEmpty) {
    RoleAttribute role;
    ASSERT_TRUE(ReadRecord("<item ID=\"4\" Name=\"甲\"/>", role));
    // The name isn't used as a fallback: a caller that shows ShowName has to handle the empty
    // string itself.
    EXPECT_TRUE(role.ShowName.IsEmpty());
    EXPECT_EQ(role.Name, XString("甲"));
}

TEST_F(HeroAttributeTable, RoleCopyTakesEveryFieldAndItsOwnCount) {
    RoleAttribute role;
    role.ID = 3;
    role.Name = "n";
    role.ShowName = "s";
    role.Level = 7;
    role.ShapeColorL = 0.25f;
    role.VipLevel = 6;
    // Raises the source's count above its starting value, so a copy constructor that copied the
    // count would give something other than 1 below.
    role.AddRef();
    RoleAttribute copy(role);
    EXPECT_EQ(copy.GetRefCount(), 1);
    EXPECT_EQ(copy.VipLevel, 6u);
    EXPECT_EQ(copy.Level, 7);
    EXPECT_EQ(copy.ShowName, XString("s"));
    EXPECT_FLOAT_EQ(copy.ShapeColorL, 0.25f);
    // Pairs with the AddRef above, so the local record goes out of scope with the count it started
    // with.
    role.Release();
    // A default record carries no stray values.
    RoleAttribute plain;
    EXPECT_EQ(plain.VipLevel, 0u);
    EXPECT_EQ(plain.Level, 0);
    EXPECT_EQ(static_cast<unsigned>(plain.Profession), 0u);
}

typedef TableFixture BuddyAttributeTable;

// For a buddy only "Lv" sets the level. Record 1 has "Level" 20 and "Lv" 5 and gets 5; record 2
// has "Level" 20 alone and gets 0, so the generic role key has no effect on the result even when
// it is the only one present.
TEST_F(BuddyAttributeTable, LevelComesFromLvOnly) {
    _AttributeList<BuddyAttribute> buddies;
    AttributeContent::__LoadAttributeList__(buddies, "db/BuddyAttribute.xml");
    ASSERT_EQ(buddies.records.size(), 3u);
    struct Case {
        uint32_t id;
        int32_t level;
    };
    const Case cases[] = {{1, 5}, {2, 0}, {3, 40}};  // "Level" 20 + "Lv" 5; "Level" 20 alone; "Lv" alone
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(buddies.FindAttribute(c.id), nullptr);
        EXPECT_EQ(buddies.FindAttribute(c.id)->Level, c.level);
    }
    // Needs no null check of its own, since the loop above has already asserted that record 1
    // exists.
    const BuddyAttribute* b = buddies.FindAttribute(1);
    EXPECT_EQ(b->Cost, 5000u);
    EXPECT_EQ(b->Quality, 3u);
    EXPECT_EQ(b->Vip, 2u);
    EXPECT_EQ(b->CompleteMission, (std::vector<uint32_t>{101, 102}));
    EXPECT_EQ(b->Goods.size(), 2u);
    EXPECT_TRUE(SameGuid(b->RefPopulace, ParseGuid("3E000001-0000-0000-0000-000000000001")));
    EXPECT_EQ(b->BD.MaxLife, LongPair(800, 0));
    EXPECT_EQ(b->BD.MagicDamage, LongPair(60, 0));
    EXPECT_EQ(b->BD.Strenth, LongPair(5, 0));
    EXPECT_EQ(b->BD.Intelligence, LongPair(15, 50));
    EXPECT_EQ(b->BR, 30u);
    // Absent "BR"/"BH" read as zero, not the constructor's 1.
    EXPECT_EQ(buddies.FindAttribute(2)->BR, 0u);
}

// Level is among the compared fields, so the writer has to save it under the key the reader uses:
// record 3 with 40 would otherwise come back as 0.
TEST_F(BuddyAttributeTable, RoundTripKeepsEveryRecord) {
    _AttributeList<BuddyAttribute> buddies;
    AttributeContent::__LoadAttributeList__(buddies, "db/BuddyAttribute.xml");
    _AttributeList<BuddyAttribute> copy;
    RoundTripTable(buddies, copy);
    for (size_t i = 0; i < buddies.records.size(); ++i) {
        SCOPED_TRACE(i);
        roleattribute_test::ExpectSameBuddy(*buddies.records[i], *copy.records[i]);
    }
}

// Covers buddies made without a table row. They start at level 1 with BR and BH 1, whereas a row
// that lacks those keys reads as 0.
TEST_F(BuddyAttributeTable, ConstructorsForPacketBuddies) {
    BuddyAttribute fresh;
    EXPECT_EQ(fresh.Level, 1);
    EXPECT_EQ(fresh.BR, 1u);
    EXPECT_EQ(fresh.BH, 1u);
    EXPECT_TRUE(fresh.Goods.empty());
    EXPECT_TRUE(fresh.CompleteMission.empty());
    // Values that differ from the defaults, so a field missed by the copy constructor shows up in
    // the comparison.
    fresh.Cost = 9;
    fresh.CompleteMission.push_back(4);
    fresh.VipLevel = 2;
    BuddyAttribute copy(fresh);
    EXPECT_EQ(copy.GetRefCount(), 1);
    roleattribute_test::ExpectSameBuddy(fresh, copy);
    // Checked on its own because ExpectSameBuddy, through ExpectSameRole, doesn't look at
    // VipLevel.
    EXPECT_EQ(copy.VipLevel, 2u);
}

typedef TableFixture PetAttributeTable;

TEST_F(PetAttributeTable, ReadsScaleAndRoundTrips) {
    _AttributeList<PetAttribute> pets;
    AttributeContent::__LoadAttributeList__(pets, "db/PetAttribute.xml");
    ASSERT_EQ(pets.records.size(), 2u);
    const PetAttribute* fox = pets.FindAttribute(1);
    ASSERT_NE(fox, nullptr);
    EXPECT_EQ(fox->Action, XString("act/pet1.act"));
    EXPECT_EQ(fox->HeadIcon, XString("head/pet1.png"));
    EXPECT_EQ(fox->Info, XString("灵狐"));
    EXPECT_EQ(fox->Scale, 80u);
    EXPECT_TRUE(SameGuid(fox->RandomItemList, ParseGuid("40000001-0000-0000-0000-000000000001")));
    EXPECT_TRUE(SameGuid(fox->ProduceItemList, ParseGuid("40000002-0000-0000-0000-000000000002")));
    // The 100 belongs to the default constructor; a table row without "Scale" has 0.
    EXPECT_EQ(pets.FindAttribute(2)->Scale, 0u);
    EXPECT_EQ(PetAttribute().Scale, 100u);

    _AttributeList<PetAttribute> copy;
    RoundTripTable(pets, copy);
    // Record 2 matters most for Scale: its 0 must still be 0 after the trip, though the
    // constructor starts a pet at 100. The fields are compared in place here, limited to the ones
    // that matter for pets.
    for (size_t i = 0; i < pets.records.size(); ++i) {
        const PetAttribute& a = *pets.records[i];
        const PetAttribute& b = *copy.records[i];
        EXPECT_EQ(a.ID, b.ID);
        EXPECT_TRUE(SameGuid(a.Guid, b.Guid));
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.Action, b.Action);
        EXPECT_EQ(a.HeadIcon, b.HeadIcon);
        EXPECT_EQ(a.Info, b.Info);
        EXPECT_EQ(a.Scale, b.Scale);
        EXPECT_TRUE(SameGuid(a.RandomItemList, b.RandomItemList));
        EXPECT_TRUE(SameGuid(a.ProduceItemList, b.ProduceItemList));
    }
}

}  // namespace roleattribute_test

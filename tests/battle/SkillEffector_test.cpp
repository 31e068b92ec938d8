/*
 * Checks the two skill effector kinds, healing and in-battle buff, from registration and creation
 * by class id, through XML, cloning and the heal arithmetic, to their effect on units. Tests on
 * the registry fixture register both kinds with the factory first, because creation by id looks
 * them up there; the remaining tests build effectors directly. One SerializeXml call serves both
 * XML directions, its flag choosing reading or writing, and the two helpers wrap one direction
 * each. QueryInterface adds a reference when it hands out a pointer, so tests that keep count give
 * it back with Release.
 */
#include "battle/SkillEffector.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../tables/TableTestSupport.h"
#include "battle/BattleManager.h"
#include "battle/BattleUnitsManager.h"
#include "battle/SkillAttribute.h"
#include "tables/KDXFactory.h"
#include "unit/BattleUnitTestSupport.h"
#include "unit/QMBattleUnit.h"

using Tessarine::SkillEffector;
using Tessarine::SkillEffector_BattleBuff;
using Tessarine::SkillEffector_Recover;

namespace skilleffector_test {

using table_test_support::ParseGuid;
using table_test_support::Text;

// Key and product type together select the factory instance, so both have to match the ones
// RegisterEffectors uses; otherwise the registrations would be looked for in a different
// singleton.
typedef KDXFactoryT<unsigned long long, SkillEffector> EffectorFactory;

// This text is compared with what the effector writes back, so it keeps the spelling the writer
// prints, with capital hex digits.
const char* const kBuffGuid = "B0000001-0000-0000-0000-000000000001";

// The effector's element written alone.
std::string Written(SkillEffector& effector) {
    // The node's own name plays no part in the result, which is built from its attributes alone.
    kdx_singlebyte::XmlNode node(kdx_singlebyte::XString("Effector"));
    effector.SerializeXml(node, false);
    std::string out;
    // Attributes come out in the order they were added, each followed by a space. That is why
    // expected texts end in a space, as in "Target=1 ", and why an effector that writes nothing
    // gives an empty string.
    for (const kdx_singlebyte::XmlAttrib& a : node.m_Attribs) out += Text(a.name) + "=" + Text(a.value) + " ";
    return out;
}

// A false result can mean either that the text did not parse or that the effector refused it. The
// parsed document is itself passed as the node to read, so the element has to be the root of the
// text.
bool ReadEffector(const std::string& element, SkillEffector& effector) {
    kdx_singlebyte::XmlParse doc;
    if (!doc.Parse(element.c_str(), static_cast<unsigned long>(element.size()))) return false;
    return effector.SerializeXml(doc, true);
}

// Base for the tests that need both kinds known to the factory or that look at the log.
class SkillEffectorRegistry : public table_test_support::TableFixture {
protected:
    void SetUp() override {
        TableFixture::SetUp();
        // This runs again for each test of the fixture, which is harmless because a repeated
        // registration adds no second entry.
        SkillEffector::RegisterEffectors();
    }
};

}  // namespace skilleffector_test

using skilleffector_test::SkillEffectorRegistry;

// The ids are spelled out as numbers and not taken from CLASS_ID, so a changed constant fails
// here. The order counts too: healing is entry 0 and the battle buff entry 1.
TEST_F(SkillEffectorRegistry, RegistersBothKindsInOrderOnce) {
    SkillEffector::RegisterEffectors();  // a second call changes nothing
    const auto& regs = skilleffector_test::EffectorFactory::GetInstance()->GetRegistrations();
    // Has to stop the test on failure, since the lines below index both entries.
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0].first, 0x971EEF1D53783E87ULL);
    EXPECT_STREQ(regs[0].second, "治疗");
    EXPECT_EQ(regs[1].first, 0x5B01196C5397FB3EULL);
    EXPECT_STREQ(regs[1].second, "战斗内BUFF");
}

// Follows the reference count of a created effector: the REF holds one, a successful query adds
// another, and Release brings it back to one.
TEST_F(SkillEffectorRegistry, CreatesEachKindAndNothingForUnknownIds) {
    const unsigned long long ids[] = {SkillEffector_Recover::CLASS_ID, SkillEffector_BattleBuff::CLASS_ID};
    for (unsigned long long id : ids) {
        REF<SkillEffector> made = SkillEffector::CreateEffector(id);
        ASSERT_TRUE(made) << std::hex << id;
        void* out = nullptr;
        EXPECT_TRUE(made->QueryInterface(id, &out));
        EXPECT_EQ(out, static_cast<void*>(made.get()));
        // Gives back the reference the query added; without this the count below would be 2 and
        // the object would outlive its REF.
        if (out) made->Release();
        EXPECT_EQ(made->GetRefCount(), 1);
        // A new effector starts with the on-attack trigger, the one that stands for zero in the
        // XML.
        EXPECT_EQ(made->Target, Tessarine::BBT_OnAttack);
    }
    // Zero is included because QueryInterface accepts it for either kind, while the factory must
    // not create anything for it.
    const unsigned long long unknown[] = {0ULL, 0x0102030405060708ULL, 0x7F85CCCE531E8E40ULL};
    for (unsigned long long id : unknown) EXPECT_FALSE(SkillEffector::CreateEffector(id)) << std::hex << id;
}

// Pairs the kind that was created with the id that is asked for, so that one kind answering for
// the other would show.
TEST_F(SkillEffectorRegistry, EachKindAnswersItsOwnIdAndZeroOnly) {
    struct Case {
        unsigned long long made;
        unsigned long long asked;
        bool answers;
    };
    const Case cases[] = {
        {SkillEffector_Recover::CLASS_ID, SkillEffector_Recover::CLASS_ID, true},
        {SkillEffector_Recover::CLASS_ID, 0, true},
        {SkillEffector_Recover::CLASS_ID, SkillEffector_BattleBuff::CLASS_ID, false},
        {SkillEffector_BattleBuff::CLASS_ID, SkillEffector_BattleBuff::CLASS_ID, true},
        {SkillEffector_BattleBuff::CLASS_ID, 0, true},
        {SkillEffector_BattleBuff::CLASS_ID, SkillEffector_Recover::CLASS_ID, false},
    };
    for (const Case& c : cases) {
        REF<SkillEffector> made = SkillEffector::CreateEffector(c.made);
        ASSERT_TRUE(made);
        // Starts as a non-null value so that a refused query can be seen to reset the pointer to
        // null, and not merely to leave it alone.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(made->QueryInterface(c.asked, &out), c.answers) << std::hex << c.made << " " << c.asked;
        EXPECT_EQ(out, c.answers ? static_cast<void*>(made.get()) : nullptr);
        // An answered query leaves two references, the one of the REF and the one handed out; a
        // refused query leaves just the first.
        EXPECT_EQ(made->GetRefCount(), c.answers ? 2 : 1);
        // Returns to one reference, so the null-pointer query that follows starts from a known
        // count.
        if (c.answers) made->Release();
        // Without a place to store it, no reference is added.
        EXPECT_EQ(made->QueryInterface(c.asked, nullptr), c.answers);
        EXPECT_EQ(made->GetRefCount(), 1);
    }
}

TEST(SkillEffectorRecover, ReadsItsKeysAndWritesOnlyNonZeroOnes) {
    SkillEffector_Recover heal;
    ASSERT_TRUE(skilleffector_test::ReadEffector(
        "<Effector ID=\"1\" Target=\"1\" Type=\"2\" Value=\"100; 50\"/>", heal));
    EXPECT_EQ(heal.Target, Tessarine::BBT_OnHit);
    EXPECT_EQ(heal.Type, 2);
    EXPECT_EQ(heal.Value, TPoint<long>(100, 50));
    // The element that was read also had an ID, but the effector writes back its own three keys
    // only. The pair is printed as both halves with a semicolon and a space between them.
    EXPECT_EQ(skilleffector_test::Written(heal), "Target=1 Type=2 Value=100; 50 ");

    struct Case {
        int target;
        int type;
        long amount;
        long permille;
        const char* written;
    };
    // The pair is left out only when both halves are zero: 0 and 25 still give "Value=0; 25 ". The
    // check is for non-zero and not for positive, so a Type of -3 is written as well.
    const Case cases[] = {
        {0, 0, 0, 0, ""},          {0, 0, 100, 0, "Value=100; 0 "}, {0, 0, 0, 25, "Value=0; 25 "},
        {1, 0, 0, 0, "Target=1 "}, {0, -3, 0, 0, "Type=-3 "},
    };
    for (const Case& c : cases) {
        SkillEffector_Recover e;
        e.Target = static_cast<Tessarine::BattleBuffTarget>(c.target);
        e.Type = c.type;
        e.Value = TPoint<long>(c.amount, c.permille);
        EXPECT_EQ(skilleffector_test::Written(e), c.written);
    }

    // Absent keys read as zero, whatever was there before.
    ASSERT_TRUE(skilleffector_test::ReadEffector("<Effector/>", heal));
    EXPECT_EQ(heal.Target, Tessarine::BBT_OnAttack);
    EXPECT_EQ(heal.Type, 0);
    EXPECT_EQ(heal.Value, TPoint<long>());
}

// Unlike healing, this kind does not leave out zero values, and its trigger goes under the short
// key T instead of Target.
TEST(SkillEffectorBattleBuff, WritesAllThreeKeysAlways) {
    SkillEffector_BattleBuff empty;
    // A default object already yields three attributes: the guid as all zeros, then Secs and T as
    // 0.
    EXPECT_EQ(skilleffector_test::Written(empty), "Buff=00000000-0000-0000-0000-000000000000 Secs=0 T=0 ");

    SkillEffector_BattleBuff buff;
    ASSERT_TRUE(skilleffector_test::ReadEffector(
        std::string("<Effector Buff=\"") + skilleffector_test::kBuffGuid + "\" Secs=\"12\" T=\"1\"/>", buff));
    EXPECT_EQ(buff.Buff, skilleffector_test::ParseGuid(skilleffector_test::kBuffGuid));
    EXPECT_EQ(buff.Secs, 12u);
    EXPECT_EQ(buff.Target, Tessarine::BBT_OnHit);
    // Writing what was just read gives the same three values in the same order, so one round trip
    // loses nothing.
    EXPECT_EQ(skilleffector_test::Written(buff),
              std::string("Buff=") + skilleffector_test::kBuffGuid + " Secs=12 T=1 ");
}

// The originals live on the stack while each clone is counted through its REF, so a clone has to
// be a separate object with a count of its own.
TEST(SkillEffectorClone, CopiesKindTriggerAndValuesIntoAnIndependentObject) {
    SkillEffector_Recover heal;
    heal.Target = Tessarine::BBT_OnHit;
    heal.Type = 7;
    heal.Value = TPoint<long>(10, 20);
    REF<SkillEffector> copy = heal.Clone();
    ASSERT_TRUE(copy);
    ASSERT_NE(copy.get(), &heal);
    // The REF is the only holder; Clone leaves no extra reference behind.
    EXPECT_EQ(copy->GetRefCount(), 1);
    void* out = nullptr;
    // Confirms the kind by its id before the static_cast below, which does no check of its own.
    ASSERT_TRUE(copy->QueryInterface(SkillEffector_Recover::CLASS_ID, &out));
    // The query added a reference that the test does not keep. The REF still holds the object, so
    // the cast pointer below stays valid.
    copy->Release();
    const SkillEffector_Recover* healCopy = static_cast<const SkillEffector_Recover*>(copy.get());
    EXPECT_EQ(healCopy->Target, Tessarine::BBT_OnHit);
    EXPECT_EQ(healCopy->Type, 7);
    EXPECT_EQ(healCopy->Value, TPoint<long>(10, 20));
    // Changing the original afterwards proves that the clone holds its own pair: it still reads 10
    // and 20.
    heal.Value = TPoint<long>(1, 1);
    EXPECT_EQ(healCopy->Value, TPoint<long>(10, 20));

    SkillEffector_BattleBuff buff;
    buff.Target = Tessarine::BBT_OnHit;
    buff.Buff = skilleffector_test::ParseGuid(skilleffector_test::kBuffGuid);
    buff.Secs = 9;
    REF<SkillEffector> buffCopy = buff.Clone();
    ASSERT_TRUE(buffCopy);
    ASSERT_TRUE(buffCopy->QueryInterface(SkillEffector_BattleBuff::CLASS_ID, &out));
    buffCopy->Release();
    const SkillEffector_BattleBuff* b = static_cast<const SkillEffector_BattleBuff*>(buffCopy.get());
    EXPECT_EQ(b->Target, Tessarine::BBT_OnHit);
    EXPECT_EQ(b->Buff, skilleffector_test::ParseGuid(skilleffector_test::kBuffGuid));
    EXPECT_EQ(b->Secs, 9u);
}

// The heal is the flat amount plus life * permille / 1000, with the fraction dropped. For 100 and
// 50 at 2000 life that is 100 + 2000 * 50 / 1000 = 200.
TEST_F(SkillEffectorRegistry, HealAmountAddsTheLifeShareTruncated) {
    struct Case {
        long amount;
        long permille;
        long life;
        unsigned long heal;
    };
    // The last row adds a share of 2147483647 to an equal flat amount. The sum 4294967294 is
    // beyond a signed 32-bit number but still fits the unsigned result.
    const Case cases[] = {
        {100, 50, 2000, 200},  // the owner with 2000 life
        {100, 0, 2000, 100},   // no share: life is not looked at
        {0, 0, 2000, 0},
        {0, 15, 1000, 15},
        {0, 1, 999, 0},                     // 0.999 truncated
        {5, 333, 10, 8},                    // 3.33 truncated
        {0, 1000, 2147483647, 2147483647},  // 64-bit product
        {2147483647, 1000, 2147483647, 4294967294UL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillEffector_Recover::HealAmount(TPoint<long>(c.amount, c.permille), c.life), c.heal)
            << c.amount << " " << c.permille << " " << c.life;
    // No row here has a negative result, so none of them may have logged anything.
    EXPECT_TRUE(table_test_support::TakeLog().empty());
}

// It is the sum that counts, not its parts: 10 with -100 permille of 2000 is 10 - 200 = -190,
// which becomes 0. A negative life does the same, as 50 permille of -4000 is -200.
TEST_F(SkillEffectorRegistry, NegativeHealCountsAsNothingWithALogLine) {
    struct Case {
        long amount;
        long permille;
        long life;
    };
    const Case cases[] = {
        {-500, 0, 2000}, {10, -100, 2000},  // 10 - 200
        {0, 50, -4000},  {LONG_MIN, 0, 0}, {0, LONG_MAX, LONG_MIN},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the single line expected below belongs to that row and not to
        // an earlier one.
        table_test_support::ClearLog();
        EXPECT_EQ(SkillEffector_Recover::HealAmount(TPoint<long>(c.amount, c.permille), c.life), 0u)
            << c.amount << " " << c.permille << " " << c.life;
        EXPECT_EQ(table_test_support::TakeLog().size(), 1u);
    }
}

// Runs healing on real units. The share is taken from the life stat with buffs, and the result is
// capped at the maximum life.
TEST(SkillEffectorDoEffector, HealGoesToTheOwnerWithItsLifeShare) {
    struct Case {
        long amount;
        long permille;
        long lifeBuff;  // added to the owner's life stat by its buffs
        uint32_t life;
        uint32_t healed;
    };
    // In the third row the stat is 2000 + 1000 = 3000, whose 50 permille is 150, so life goes from
    // 1000 to 1150. In the fourth, 1800 + 500 would be 2300 and stops at 2000.
    const Case cases[] = {
        {100, 50, 0, 1000, 1200},   // life stat 2000: 100 + 100
        {100, 0, 0, 1000, 1100},    // no share
        {0, 50, 1000, 1000, 1150},  // the buffed life stat 3000
        {500, 0, 0, 1800, 2000},    // never above the maximum
        {100, 50, 0, 0, 0},         // the dead stay dead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + std::to_string(c.permille) + " " +
                     std::to_string(c.life));
        stl::shared_ptr<Tessarine::QMBattleUnit> owner = battle_unit_test_support::MakeUnit(2000, 100);
        owner->controller = Tessarine::BattleManager::make();
        // The x half of pair 1 is a flat addition to the life stat. The controller owns the buff
        // layer, so it has to be set first.
        owner->controller->GetBuffLayer().Pair(1)->x = c.lifeBuff;
        owner->life = c.life;
        stl::shared_ptr<Tessarine::QMBattleUnit> target = battle_unit_test_support::MakeUnit(2000, 100);
        // Below its maximum on purpose: a heal that went to the target by mistake would change
        // this number.
        target->life = 700;
        battle_unit_test_support::EventLog log(*owner);
        SkillEffector_Recover heal;
        heal.Value = TPoint<long>(c.amount, c.permille);
        Tessarine::SkillAttribute skill;
        // The result is true for the dead owner too; only the life and the event log tell that
        // nothing was healed.
        EXPECT_TRUE(heal.DoEffector(owner.get(), target.get(), &skill,
                                    stl::shared_ptr<Tessarine::BattleUnitsManager>()));
        EXPECT_EQ(owner->life, c.healed);
        EXPECT_EQ(target->life, 700u);
        if (c.life != 0) {
            ASSERT_EQ(log.events.size(), 1u);
        } else {
            EXPECT_TRUE(log.events.empty());
        }
    }
    SkillEffector_Recover heal;
    // Without an owner there is nobody to heal, and the call reports false.
    EXPECT_FALSE(
        heal.DoEffector(nullptr, nullptr, nullptr, stl::shared_ptr<Tessarine::BattleUnitsManager>()));
}

// The call succeeds only when a skill, a target and the target's controller are all present; the
// last three rows each lack at least one of them.
TEST(SkillEffectorDoEffector, BattleBuffAppliesToATargetWithAController) {
    struct Case {
        bool skill;
        bool target;
        bool controller;
        bool applies;
    };
    const Case cases[] = {
        {true, true, true, true},
        {true, true, false, false},
        {true, false, false, false},
        {false, true, true, false},
    };
    Tessarine::SkillAttribute skill;
    for (const Case& c : cases) {
        stl::shared_ptr<Tessarine::QMBattleUnit> owner = battle_unit_test_support::MakeUnit(2000, 100);
        owner->life = 900;
        stl::shared_ptr<Tessarine::QMBattleUnit> target = battle_unit_test_support::MakeUnit(2000, 100);
        target->life = 800;
        if (c.controller) target->controller = Tessarine::BattleManager::make();
        // The default object is enough, with its zero guid and zero seconds, because the result
        // does not depend on the buff's values.
        SkillEffector_BattleBuff buff;
        EXPECT_EQ(buff.DoEffector(owner.get(), c.target ? target.get() : nullptr, c.skill ? &skill : nullptr,
                                  stl::shared_ptr<Tessarine::BattleUnitsManager>()),
                  c.applies)
            << c.skill << c.target << c.controller;
        // The server adds the buff: nothing changes here.
        EXPECT_EQ(owner->life, 900u);
        EXPECT_EQ(target->life, 800u);
        // Without a controller there is no buff list to look at.
        if (c.controller) {
            EXPECT_TRUE(target->controller->GetBuffs().empty());
        }
    }
}

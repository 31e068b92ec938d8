// The hero's skills: the page (classify filter, slot keys, "XP" = 0), the
// server's answers (shortcut move, passive and assist slots, a second level),
// the passive stat bonus, the battle skill list, the red dots, the requests'
// refusals with their toasts and the frames they send, and packets 298-304
// through the receive dispatch.

#include "subject/QMSkillSubject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "battle/BattleData.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCScene.h"
#include "net/NetDispatch.h"
#include "net/packets/HeroPackets.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "tables/RoleAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/ItemEffectors.h"
#include "unit/QMHeroUnit.h"

namespace qmskillsubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Cat;
using capturing_app_support::Frame;
using capturing_app_support::ZigZag;
using Tessarine::QMHeroUnit;
using Tessarine::QMSkillSubject;
using Tessarine::QMSkillUnit;
using Tessarine::SkillAttribute;
using Tessarine::SkillClassify;
using Tessarine::SkillEventClassify;

// Passed as a skill id, this means "no skill" and empties a key or slot. Cast to int it is -1,
// which is how the frames carry it.
const unsigned kNone = 0xFFFFFFFFu;

// The GUID text of test record n.
std::string G(unsigned n) {
    // The number is written in hexadecimal, so record 10 becomes 5C00000A-...-00000000000A. Two
    // digits leave room for ids up to 255; a larger one would lengthen the text and no longer be a
    // GUID.
    char text[64];
    std::snprintf(text, sizeof text, "5C0000%02X-0000-0000-0000-0000000000%02X", n, n);
    return text;
}

// The ID is decimal while the GUID made from the same number is hexadecimal. Attributes a record
// leaves out, such as Lv1 for 22 or 71, are really missing from the XML, and some tests depend on
// that.
std::string Item(unsigned id, const std::string& attrs) {
    return "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + G(id) + "\" RequireProf=\"255\" " + attrs + "/>";
}

// 1 -> 2 -> 3 -> 1: the normal attack's follow-up ring; 4 a normal attack
// whose follow-up 2 is the only one learned in some tests.
// 10/11/12: an active line (11 needs level 20 and 100 coins, 12 level 30).
// 20: an active skill (classify 2) with attachable assists 21 and 22
// (classify 2); 22 and 23, assists whose record names no Lv1.
// 30/33: a passive line of kind 13 (30, then 50); 31: kind 113; 34 an
// unlearned passive line that needs level 25.
// 40: an assist (famous) skill; 50: the XP skill; 60: an item skill.
std::string SkillTable() {
    std::string t = "<Table IID=\"14266672149283339446\" NextID=\"100\" ReuseID=\"1\" Version=\"1\">";
    t += Item(1, "Classify=\"0\" Level=\"1\" Lv1=\"" + G(1) + "\" TriggerSkill=\"" + G(2) + "\"");
    t += Item(2, "Classify=\"0\" Level=\"1\" Lv1=\"" + G(2) + "\" TriggerSkill=\"" + G(3) + "\"");
    t += Item(3, "Classify=\"0\" Level=\"1\" Lv1=\"" + G(3) + "\" TriggerSkill=\"" + G(1) + "\"");
    // Lv1 is what ties a line together: 10, 11 and 12 all name record 10's GUID there, while
    // NextSkill leads from each level to the next one.
    t += Item(10, "Classify=\"0\" Level=\"1\" Lv1=\"" + G(10) + "\" NextSkill=\"" + G(11) + "\" CD=\"2000\"");
    t += Item(11, "Classify=\"0\" Level=\"2\" Lv1=\"" + G(10) + "\" NextSkill=\"" + G(12) +
                      "\" RequireLevel=\"20\" CostMoney=\"100\"");
    t += Item(12, "Classify=\"0\" Level=\"3\" Lv1=\"" + G(10) + "\" RequireLevel=\"30\"");
    // Each piece of TriggerList is a number, a star and a GUID, ended by a semicolon. Record 23 is
    // left out on purpose, so attaching it can be tested as a refusal.
    t += Item(20, "Classify=\"2\" Level=\"1\" Lv1=\"" + G(20) + "\" TriggerList=\"1*" + G(21) + ";1*" + G(22) +
                      ";\"");
    t += Item(21, "Classify=\"2\" Level=\"1\" Lv1=\"" + G(21) + "\"");
    t += Item(22, "Classify=\"2\" Level=\"1\"");
    t += Item(23, "Classify=\"2\" Level=\"1\"");
    t += Item(30, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(30) + "\" Passive=\"13\" PassiveValue=\"30;0\"");
    t += Item(31, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(31) + "\" Passive=\"113\" PassiveValue=\"30;0\"");
    // Names 30's GUID as its first level, so learning 33 raises 30 and does not add a unit. Its
    // value 50 in place of 30 makes the change visible in the summed bonus.
    t += Item(33, "Classify=\"1\" Level=\"2\" Lv1=\"" + G(30) + "\" Passive=\"13\" PassiveValue=\"50;0\"");
    t += Item(34, "Classify=\"1\" Level=\"1\" Lv1=\"" + G(34) + "\" RequireLevel=\"25\"");
    t += Item(40, "Classify=\"6\" Level=\"1\" Lv1=\"" + G(40) + "\"");
    t += Item(50, "Classify=\"5\" Level=\"1\" Lv1=\"" + G(50) + "\"");
    t += Item(60, "Classify=\"3\" Level=\"1\" Lv1=\"" + G(60) + "\"");
    // Records 70 and 71 are both level 2. 70 names itself as first level and so counts as a line
    // not learned, while 71 names none and reaches the refusal about missing first-level data.
    t += Item(70, "Classify=\"0\" Level=\"2\" Lv1=\"" + G(70) + "\"");
    t += Item(71, "Classify=\"0\" Level=\"2\"");
    t += Item(72, "Classify=\"0\" Level=\"1\"");
    return t + "</Table>";
}

// One raised event with its arguments as plain numbers. In these tests kind 0 is a new skill, 1 a
// raised one, 2 a key, 3 a passive slot, 5 the XP skill, 6 an attack and 7 an assist slot. a is
// the skill id; b is the key, slot, level or time, depending on the kind.
struct Fired {
    int kind;
    int classify;
    unsigned a;
    int b;
    bool operator==(const Fired& o) const {
        return kind == o.kind && classify == o.classify && a == o.a && b == o.b;
    }
};
// Lets gtest print the four numbers when a comparison fails. It has to stay in Fired's namespace
// to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Fired& f) {
    return os << "(" << f.kind << "," << f.classify << "," << f.a << "," << f.b << ")";
}

// Gives "-" for an empty pointer and also for a unit without a record, so the text helpers below
// never dereference null.
std::string Id(const stl::shared_ptr<QMSkillUnit>& unit) {
    return unit && unit->GetSkillAttribute() ? std::to_string(unit->GetSkillAttribute()->ID) : "-";
}

// A level-30 hero of profession 1 (its record lists lines 10 and 1 as active,
// 30 and 34 as passive) holding a fresh skill subject.
class SkillSubjectTest : public ::testing::Test {
protected:
    // The skill table is swapped in first, because loading a page looks its ids up there. The
    // application is not started here; SkillSubjectApp adds it for the tests that need frames and
    // toasts.
    void SetUp() override {
        table.reset(new table_test_support::StoreTableSwap<SkillAttribute>(
            Tessarine::AttributeContent::TableOf<SkillAttribute>(), SkillTable()));
        hero = subject_test_support::MakeHero(30, "Me");
        hero->profession = static_cast<Tessarine::ProfessionClassify>(1);
        profession.CreateInstance(Tessarine::_Ctor());
        profession->LearnSkills[static_cast<SkillClassify>(Tessarine::c_LearnSkillKindActive)] = {Guid(10), Guid(1)};
        profession->LearnSkills[static_cast<SkillClassify>(Tessarine::c_LearnSkillKindPassive)] = {Guid(30),
                                                                                                    Guid(34)};
        // The hero gets a bare pointer. The profession record is a member of the fixture, so it
        // outlives the hero, which TearDown releases.
        hero->heroAttribute = profession.get();
        subject = stl::shared_ptr<QMSkillSubject>::make();
        ASSERT_TRUE(subject->Initialize(hero.get(), 9, nullptr));
        // Copies every event into the fired list in order of arrival. Only this subject is
        // connected, so a test that makes a new one records no events from it.
        subject->event += KDX::Delegate<void(SkillEventClassify, SkillClassify, unsigned int, int)>(
            [this](SkillEventClassify k, SkillClassify c, unsigned int a, int b) {
                fired.push_back(Fired{static_cast<int>(k), static_cast<int>(c), a, b});
            });
    }
    // The units refer to records of the swapped table, so the subject and the hero are dropped
    // before the swap ends.
    void TearDown() override {
        subject.reset();
        hero.reset();
        table.reset();
    }

    static _GUID Guid(unsigned n) { return _String2Guid(G(n).c_str()); }

    bool Load(const std::string& page) { return Tessarine::LoadSubjectPage(*subject, page.c_str()); }
    // Swapping empties the member, so each call returns only the events raised since the last one.
    std::vector<Fired> TakeFired() {
        std::vector<Fired> out;
        out.swap(fired);
        return out;
    }
    // Lists the five keys 0 to 4 in order, with "-" for an empty one, so that one string
    // comparison also shows which keys must stay untouched.
    std::string Keys() const {
        std::string s;
        for (unsigned k = 0; k < 5; ++k) s += (k ? "," : "") + Id(subject->GetConfigSkill(k));
        return s;
    }
    std::string Learned() const {
        std::string s;
        for (const stl::shared_ptr<QMSkillUnit>& u : subject->learned) s += (s.empty() ? "" : ",") + Id(u);
        return s;
    }
    // The battle list holds weak pointers. A unit that no longer exists would appear as "-" and
    // not silently vanish from the text.
    std::string Battle() const {
        std::string s;
        for (const stl::weak_ptr<QMSkillUnit>& u : subject->battleSkills) s += (s.empty() ? "" : ",") + Id(u.lock());
        return s;
    }

    std::unique_ptr<table_test_support::StoreTableSwap<SkillAttribute>> table;
    REF<Tessarine::HeroAttribute> profession;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMSkillSubject> subject;
    std::vector<Fired> fired;
};

// ---------------------------------------------------------------------------
// The page

TEST_F(SkillSubjectTest, PageFiltersActiveByClassifyAndSkipsUnknownIds) {
    struct Case {
        const char* what;
        const char* page;
        const char* learned;
    } cases[] = {
        {"passive id in Active is dropped", "<Skill Active=\"1;30;20\"/>", "1,20"},
        {"the same id in Passive is kept", "<Skill Passive=\"30;40\"/>", "30,40"},
        {"unknown ids and empty pieces are skipped", "<Skill Active=\";99;;1;\" Passive=\"98;31\"/>", "1,31"},
        {"garbage pieces are skipped", "<Skill Active=\"x;1y;10\"/>", "10"},
    };
    for (const Case& c : cases) {
        // Loading adds to the learned skills and does not empty them first, so the previous case's
        // units have to be removed by hand.
        subject->learned.clear();
        ASSERT_TRUE(Load(c.page)) << c.what;
        EXPECT_EQ(Learned(), c.learned) << c.what;
    }
    EXPECT_TRUE(TakeFired().empty()) << "loading fires nothing";
}

TEST_F(SkillSubjectTest, SecondPageEmptiesKeysWithZeroButKeepsTheXPSkill) {
    ASSERT_TRUE(Load("<Skill Active=\"1;10;20\" Passive=\"30;50;40\" c0=\"1\" c1=\"10\" c2=\"99\" p0=\"30\""
                     " f1=\"40\" XP=\"50\"/>"));
    EXPECT_EQ(Keys(), "1,10,-,-,-") << "an id that is not learned empties the key";
    EXPECT_EQ(Id(subject->GetPassiveSkill(0)), "30");
    EXPECT_EQ(Id(subject->GetFamousSkill(1)), "40");
    EXPECT_EQ(Id(subject->GetXPSkill()), "50");

    // The second page names no learned skills, yet key 1 still finds 10, because the units of the
    // first page are kept. Keys and slots, by contrast, are set anew from every page, with a
    // missing attribute counting as empty.
    ASSERT_TRUE(Load("<Skill c0=\"0\" c1=\"10\" XP=\"0\"/>"));
    EXPECT_EQ(Keys(), "-,10,-,-,-");
    EXPECT_EQ(Id(subject->GetPassiveSkill(0)), "-") << "a missing slot key empties it";
    EXPECT_EQ(Id(subject->GetFamousSkill(1)), "-");
    EXPECT_EQ(Id(subject->GetXPSkill()), "50") << "XP 0 leaves the XP skill";
}

TEST_F(SkillSubjectTest, PageWithPassiveSlotsSumsTheBonusAndBuildsTheBattleList) {
    // Slot 2 is filled by the page alone, without a server answer, so this shows that loading
    // itself sums the bonus and builds the list. Only key 0 is set; 2 and 3 get into the list by
    // following TriggerSkill from 1.
    ASSERT_TRUE(Load("<Skill Active=\"1;2;3\" Passive=\"30\" c0=\"1\" p2=\"30\"/>"));
    EXPECT_EQ(subject->battleData.Strenth, TPoint<long>(30, 0));
    EXPECT_EQ(Battle(), "1,2,3");
}

// ---------------------------------------------------------------------------
// Answers

TEST_F(SkillSubjectTest, ShortcutAnswerMovesASkillAndRefusesBadKeysOrSkills) {
    ASSERT_TRUE(Load("<Skill Active=\"1;10;20\" c0=\"1\" c1=\"10\"/>"));
    subject->SynchShortcutKey(10, 3);
    EXPECT_EQ(Keys(), "1,-,-,10,-") << "key 1 emptied when the skill moves to key 3";
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, 0, 10, 3}}));

    // An empty id clears the key, and the event still names the key that changed.
    subject->SynchShortcutKey(kNone, 3);
    EXPECT_EQ(Keys(), "1,-,-,-,-");
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{2, 0, kNone, 3}}));

    // Refused: key 0, key 5, a skill not learned.
    subject->SynchShortcutKey(20, 0);
    subject->SynchShortcutKey(20, 5);
    subject->SynchShortcutKey(30, 2);
    EXPECT_EQ(Keys(), "1,-,-,-,-");
    EXPECT_TRUE(TakeFired().empty());
}

TEST_F(SkillSubjectTest, PassiveBonusByKind) {
    struct Case {
        const char* what;
        unsigned skill;
        long strength;
        long constitution;
        long wisdom;
    } cases[] = {
        {"kind 13 adds to all three", 30, 30, 30, 30},
        {"kind 113 subtracts from all three", 31, -30, -30, -30},
    };
    // The page learns both passives but fills no slot, so the bonus starts out empty.
    ASSERT_TRUE(Load("<Skill Passive=\"30;31\"/>"));
    for (const Case& c : cases) {
        // Both cases use slot 1, so the second skill replaces the first. The result is -30 and not
        // 0, which shows that the bonus is summed afresh from the slots and not added to the old
        // sum.
        subject->OnSetPassiveSkill(c.skill, 1);
        EXPECT_EQ(subject->battleData.Strenth.x, c.strength) << c.what;
        EXPECT_EQ(subject->battleData.Dexterity.x, c.constitution) << c.what;
        EXPECT_EQ(subject->battleData.Intelligence.x, c.wisdom) << c.what;
        EXPECT_EQ(subject->battleData.PhysicDamage.x, 0) << c.what;
        EXPECT_EQ(TakeFired(), (std::vector<Fired>{{3, 1, c.skill, 1}})) << c.what;
    }
    // Both set: they cancel out; clearing a slot fires with -1.
    subject->OnSetPassiveSkill(30, 0);
    EXPECT_EQ(subject->battleData.Strenth.x, 0);
    subject->OnSetPassiveSkill(kNone, 1);
    EXPECT_EQ(subject->battleData.Strenth.x, 30);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{3, 1, 30, 0}, {3, 1, kNone, 1}}));
    // Slot 5 changes nothing and fires nothing.
    subject->OnSetPassiveSkill(31, 5);
    EXPECT_EQ(subject->battleData.Strenth.x, 30);
    EXPECT_TRUE(TakeFired().empty());
}

TEST_F(SkillSubjectTest, SecondLevelReinitialisesTheLearnedUnit) {
    ASSERT_TRUE(Load("<Skill Passive=\"30\" p0=\"30\"/>"));
    // Keeps the unit itself, to check below that raising the level changes this object. Keys and
    // slots that point to it then follow without being set again.
    const stl::shared_ptr<QMSkillUnit> unit = subject->FindSkill(30u, false);
    ASSERT_TRUE(unit);
    subject->SynchLearnNewSkill(33);
    EXPECT_EQ(Learned(), "33") << "no second unit";
    EXPECT_EQ(subject->learned[0], unit);
    // Kind 1 reports a raise, with 33's level 2 as the last number. Learning 40 further down
    // starts a new line and reports kind 0 with level 1.
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 1, 33, 2}}));
    EXPECT_EQ(subject->battleData.Strenth.x, 50) << "the slotted passive re-summed";

    subject->SynchLearnNewSkill(40);
    EXPECT_EQ(Learned(), "33,40");
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 6, 40, 1}}));
    subject->SynchLearnNewSkill(99);
    EXPECT_TRUE(TakeFired().empty()) << "an unknown id changes nothing";
}

TEST_F(SkillSubjectTest, SkillsWithoutAFirstLevelAreEachTheirOwnLine) {
    ASSERT_TRUE(Load("<Skill Active=\"1\" c0=\"1\"/>"));
    // 71 is a level 2 record, but with no Lv1 to tie it to another line it is added as a new
    // skill. Treating two missing Lv1 values as equal would make 72 replace 71.
    subject->SynchLearnNewSkill(71);
    subject->SynchLearnNewSkill(72);
    EXPECT_EQ(Learned(), "1,71,72") << "neither raises the other";
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 0, 71, 2}, {0, 0, 72, 1}}));
    // The same record again stays one unit.
    const stl::shared_ptr<QMSkillUnit> unit = subject->FindSkill(71u, false);
    // The line already exists under 71's own GUID, so the unit is initialised again, and the event
    // is kind 1 even though the level stays at 2.
    subject->SynchLearnNewSkill(71);
    EXPECT_EQ(Learned(), "1,71,72");
    EXPECT_EQ(subject->FindSkill(71u, false), unit);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 0, 71, 2}}));
    // Asked for by the GUID its line starts with, which is its own.
    EXPECT_EQ("72", Id(subject->FindSameTypeSkill(Guid(72))));
    EXPECT_EQ("71", Id(subject->FindSameTypeSkill(Guid(71))));
    EXPECT_EQ("1", Id(subject->FindSameTypeSkill(Guid(1))));
    EXPECT_EQ("-", Id(subject->FindSameTypeSkill(_GUID())));
}

// The trigger list names an assist by its family's first level: one whose
// record names no Lv1 by its own GUID, which no other such assist shares.
TEST_F(SkillSubjectTest, AnAssistWithoutLv1AttachesByItsOwnGuid) {
    ASSERT_TRUE(Load("<Skill Active=\"20;22;23\"/>"));
    const stl::shared_ptr<QMSkillUnit> active = subject->FindSkill(20u, false);
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->TestSetAttachSkill(21));
    EXPECT_TRUE(active->TestSetAttachSkill(22));
    // 22 and 23 both lack an Lv1, but only 22's GUID is in record 20's trigger list. Comparing the
    // missing values would wrongly let 23 in.
    EXPECT_FALSE(active->TestSetAttachSkill(23));
}

TEST_F(SkillSubjectTest, XPAndAssistAnswers) {
    // 1 is on key 0 but its follow-up 2 is not learned, so the chain part of the battle list is
    // just 1.
    ASSERT_TRUE(Load("<Skill Active=\"1\" Passive=\"50;40\" c0=\"1\"/>"));
    subject->OnSetXPSkill(50);
    subject->OnSetFamousSkill(40, 1);
    EXPECT_EQ(Id(subject->GetXPSkill()), "50");
    EXPECT_EQ(Battle(), "1,40") << "the chain stops at a follow-up not learned; the assist rebuilt in";
    // Slot 2 lies beyond the two assist slots 0 and 1 and is ignored, which is why the events
    // below hold no entry for it.
    subject->OnSetFamousSkill(40, 2);
    subject->OnSetFamousSkill(kNone, 1);
    EXPECT_EQ(Battle(), "1");
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{5, 5, 50, 0}, {7, 6, 40, 1}, {7, 6, kNone, 1}}));
    // Clearing the slot does not unlearn the skill, so 40 still counts here.
    EXPECT_TRUE(subject->HasLearnedFamousSkill());
}

// ---------------------------------------------------------------------------
// Battle list

TEST_F(SkillSubjectTest, BattleListTakesKeyZeroChainAttachedSkillsAndAssists) {
    ASSERT_TRUE(Load("<Skill Active=\"1;2;3;20;21;10\" Passive=\"40\" c0=\"1\" c2=\"20\" c4=\"10\" f0=\"40\"/>"));
    // Attaching 21 to 20 is done after the page built its list, so the list is built again on the
    // next line to take it in.
    ASSERT_TRUE(subject->FindSkill(20u, false)->SetAttachSkill(21));
    subject->InitBattleSkillVector();
    // The order is fixed: the chain from key 0, then the other keys in turn, each followed by its
    // attached skill, then the assists. Key 2 gives 20 and 21, key 4 gives 10, and slot f0 gives
    // 40.
    EXPECT_EQ(Battle(), "1,2,3,20,21,10,40") << "at most three from key 0, though 3 leads back to 1";
    EXPECT_EQ(Id(subject->FindSkill(21u, true)), "21");
    EXPECT_EQ(Id(subject->FindSkill(Guid(40), true)), "40");
    EXPECT_EQ(Id(subject->FindSkill(30u, true)), "-");

    // The hero answers for its subject.
    hero->skillSubject = subject;
    EXPECT_EQ(Id(hero->GetConfigSkill(2)), "20");
    EXPECT_EQ(Id(hero->GetSkillUnit(21u)), "21");
    // Key 7 is beyond the five keys and gives an empty pointer, not a read past the end.
    EXPECT_EQ(Id(hero->GetConfigSkill(7)), "-");
    // The hero's pointer is a second owner. Dropping it lets TearDown free the subject before the
    // hero that the subject points back to.
    hero->skillSubject.reset();
}

TEST_F(SkillSubjectTest, ResetsEndTheCooldownWhateverTheFlag) {
    ASSERT_TRUE(Load("<Skill Active=\"10\" c1=\"10\"/>"));
    const stl::shared_ptr<QMSkillUnit> unit = subject->FindSkill(10u, false);
    ASSERT_TRUE(unit);
    for (bool full : {false, true}) {
        // Cast again on every pass, since the reset of the previous one ended the cooldown. The
        // check that follows makes sure there is a cooldown to end.
        ASSERT_EQ(unit->CastSkill_Others(), QMSkillUnit::kCastOk);
        ASSERT_GT(unit->get_CD(), 0.0f);
        subject->ResetBattleSkills(full);
        EXPECT_EQ(unit->get_CD(), 0.0f) << full;
        EXPECT_TRUE(unit->IsNotUse()) << full;
    }
    ASSERT_EQ(unit->CastSkill_Others(), QMSkillUnit::kCastOk);
    // Building the battle list resets its units as well, so this call does more than collect
    // skills.
    subject->InitBattleSkillVector();
    EXPECT_EQ(unit->get_CD(), 0.0f) << "a new battle starts without cooldowns";
}

TEST_F(SkillSubjectTest, ItemSkillIsMadeOnceAndJoinsBothLists) {
    const SkillAttribute* record = Tessarine::AttributeContent::TableOf<SkillAttribute>().FindAttribute(60);
    const SkillAttribute* active = Tessarine::AttributeContent::TableOf<SkillAttribute>().FindAttribute(10);
    // A null record and one of another classify are both refused: 10 has classify 0, while the
    // item skill 60 has 3.
    EXPECT_FALSE(subject->LearnItemSkill(nullptr));
    EXPECT_FALSE(subject->LearnItemSkill(active));
    const stl::shared_ptr<QMSkillUnit> unit = subject->LearnItemSkill(record);
    ASSERT_TRUE(unit);
    // A second call returns the existing unit. The single 60 in each list below confirms that no
    // duplicate was added.
    EXPECT_EQ(subject->LearnItemSkill(record), unit);
    EXPECT_EQ(Learned(), "60");
    EXPECT_EQ(Battle(), "60");
    subject->AfterAttack(60, 1500);
    // The event passes the id and the time through and carries 0 as its classify, although record
    // 60 has classify 3. Listeners should go by the id.
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{6, 0, 60, 1500}}));
}

// ---------------------------------------------------------------------------
// Red dots

TEST_F(SkillSubjectTest, RedDots) {
    struct Case {
        const char* what;
        int level;
        int coins;
        const char* page;
        bool active;
        bool passive;
    } cases[] = {
        {"next level at the hero's level", 20, 100, "<Skill Active=\"10\" c1=\"10\"/>", true, false},
        {"next level above the hero's level", 19, 100, "<Skill Active=\"10\" c1=\"10\"/>", false, false},
        {"next level not affordable", 20, 99, "<Skill Active=\"10\" c1=\"10\"/>", false, false},
        {"raisable but not on a key", 20, 100, "<Skill Active=\"10\"/>", false, false},
        {"an unlearned passive line at its level", 25, 0, "<Skill/>", false, true},
        {"an unlearned passive line above the level", 24, 0, "<Skill/>", false, false},
    };
    for (const Case& c : cases) {
        // Learned skills and keys outlast a page load, so each case gets a subject of its own.
        subject = stl::shared_ptr<QMSkillSubject>::make();
        ASSERT_TRUE(subject->Initialize(hero.get(), 9, nullptr));
        hero->attribute->Level = c.level;
        hero->currencies[Tessarine::MoneyClassify_Copper] = c.coins;
        // Line 30 learned (not slotted): only line 34 is an unlearned passive line.
        ASSERT_TRUE(Load(std::string(c.page).insert(6, " Passive=\"30\"")));
        EXPECT_EQ(subject->IsShowActiveNotify(), c.active) << c.what;
        EXPECT_EQ(subject->IsShowPassiveNotify(), c.passive) << c.what;
        EXPECT_EQ(subject->IsShowNotify(), c.active || c.passive) << c.what;
    }
    // The lists of lines to learn come from the profession record, so without one there is nothing
    // to notify about, and the call must cope with the null pointer.
    hero->heroAttribute = nullptr;
    EXPECT_FALSE(subject->IsShowNotify()) << "no profession record";
}

// ---------------------------------------------------------------------------
// Requests, with the application capturing frames and a scene for toasts

class SkillSubjectApp : public SkillSubjectTest, protected capturing_app_support::CapturingApp {
protected:
    // Builds the plain fixture first, then the application. Toasts need a running scene:
    // runWithScene only queues it, and one turn of mainLoop makes it current.
    void SetUp() override {
        SkillSubjectTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("subject_skill"));
        cocos2d::CCDirector* director = cocos2d::CCDirector::sharedDirector();
        director->runWithScene(cocos2d::CCScene::create());
        director->mainLoop();
        Tessarine::RegisterSkillPacketHandlers();
        TakeFrames();
    }
    // Handlers and the lead hero go while the application still exists, and the base fixture comes
    // last, so the skill table outlives everything that was using its records. The factory is
    // cleared here for the test that registers it, even if that test stops early.
    void TearDown() override {
        for (unsigned short id : {298, 299, 302, 303, 304}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::TipInfoLayer::purgeData();
        Tessarine::QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
        SkillSubjectTest::TearDown();
    }
    static std::string TakeToast() { return test_support::TakeToast(); }
    // Ids are unsigned in the tests but travel as signed zigzag numbers, so the cast turns the
    // empty id into -1 before encoding.
    static Bytes IntFrame(unsigned short id, unsigned a) { return Frame(id, ZigZag(static_cast<int>(a))); }
    static Bytes IntIntFrame(unsigned short id, unsigned a, unsigned b) {
        return Frame(id, Cat(ZigZag(static_cast<int>(a)), ZigZag(static_cast<int>(b))));
    }
};

TEST_F(SkillSubjectApp, ArrangingRequestsToastOrSendTheirFrames) {
    // Only passive slot 3 is filled. That separates the two clearing cases: slot 3 sends a frame,
    // while slot 0 has nothing to clear and is refused without a toast.
    ASSERT_TRUE(Load("<Skill Active=\"1;10\" Passive=\"30;40;50\" c0=\"1\" p3=\"30\"/>"));
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no std::function.
        bool (*call)(QMSkillSubject&);
        bool result;
        const char* toast;
        Bytes frame;  // empty: nothing sent
    } cases[] = {
        {"key 5", [](QMSkillSubject& s) { return s.SetShortcutKey(10, 5); }, false, "MAX_CONFIG_SKILLS", {}},
        {"key 0", [](QMSkillSubject& s) { return s.SetShortcutKey(10, 0); }, false, "普通攻击技能快捷键不能配置", {}},
        {"not learned", [](QMSkillSubject& s) { return s.SetShortcutKey(20, 1); }, false, "还未习得该技能", {}},
        {"the normal attack", [](QMSkillSubject& s) { return s.SetShortcutKey(1, 2); }, false,
         "普通攻击的快捷键不能变更", {}},
        {"key set", [](QMSkillSubject& s) { return s.SetShortcutKey(10, 4); }, true, "", IntIntFrame(298, 10, 4)},
        {"key cleared", [](QMSkillSubject& s) { return s.SetShortcutKey(kNone, 4); }, true, "",
         IntIntFrame(298, kNone, 4)},
        {"passive slot 5", [](QMSkillSubject& s) { return s.SetPassiveSkill(30, 5); }, false, "", {}},
        {"passive not passive", [](QMSkillSubject& s) { return s.SetPassiveSkill(10, 0); }, false, "不是被动技能", {}},
        {"passive not learned", [](QMSkillSubject& s) { return s.SetPassiveSkill(31, 0); }, false,
         "还未习得该技能", {}},
        {"passive set", [](QMSkillSubject& s) { return s.SetPassiveSkill(30, 0); }, true, "", IntIntFrame(302, 30, 0)},
        {"passive clear of an empty slot", [](QMSkillSubject& s) { return s.SetPassiveSkill(kNone, 0); }, false, "",
         {}},
        {"passive clear", [](QMSkillSubject& s) { return s.SetPassiveSkill(kNone, 3); }, true, "",
         IntIntFrame(302, kNone, 3)},
        {"XP not learned", [](QMSkillSubject& s) { return s.SetXPSkill(20); }, false, "", {}},
        {"XP", [](QMSkillSubject& s) { return s.SetXPSkill(50); }, true, "", IntFrame(303, 50)},
        {"assist slot 2", [](QMSkillSubject& s) { return s.SetFamousSkill(40, 2); }, false, "", {}},
        {"assist not assist", [](QMSkillSubject& s) { return s.SetFamousSkill(30, 0); }, false, "不是援助技能", {}},
        {"assist clear of an empty slot", [](QMSkillSubject& s) { return s.SetFamousSkill(kNone, 0); }, false, "",
         {}},
        {"assist", [](QMSkillSubject& s) { return s.SetFamousSkill(40, 1); }, true, "", IntIntFrame(304, 40, 1)},
    };
    // All cases share one subject. A passive request only asks the server and does not fill the
    // slot itself: after 30 is requested for slot 0, the next case still finds that slot empty.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(*subject), c.result) << c.what;
        // Read on every pass, including the accepted ones, so a toast cannot carry over. Some
        // refusals are silent and expect the empty text.
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (c.frame.empty()) {
            EXPECT_TRUE(frames.empty()) << c.what;
        } else {
            EXPECT_EQ(frames, std::vector<Bytes>{c.frame}) << c.what;
        }
    }
}

TEST_F(SkillSubjectApp, LearningAndRaisingTestInOrderThenSendWithTheOperationLog) {
    ASSERT_TRUE(Load("<Skill Active=\"10\" Passive=\"30\"/>"));
    // Exactly the 100 coins that record 11 costs, so the accepted raise is tested at the edge of
    // what the hero can pay.
    hero->currencies[Tessarine::MoneyClassify_Copper] = 100;
    const auto& records = Tessarine::AttributeContent::TableOf<SkillAttribute>();
    struct Case {
        const char* what;
        int level;
        unsigned raise;   // 0: learn `learn` instead
        unsigned learn;
        bool result;
        const char* toast;
    } cases[] = {
        {"learn below the level", 24, 0, 34, false, "你的等级与该技能要求不符"},
        {"learn an unknown record", 30, 0, 99, false, "不存在的技能"},
        {"learn one learned", 30, 0, 30, false, "已学过该技能了"},
        {"learn", 30, 0, 34, true, ""},
        {"raise unknown", 30, 99, 0, false, "不存在的技能"},
        {"raise below the level", 19, 11, 0, false, "你的等级未达到升级技能的要求"},
        {"raise to a first level", 30, 20, 0, false, "还未学习过该技能"},
        {"raise a line without a first level", 30, 71, 0, false, "数据错误，进阶技能未设置初始技能数据"},
        {"raise a line not learned", 30, 70, 0, false, "还未学习过该技能"},
        {"raise two levels at once", 30, 12, 0, false, "请先学习低等级技能"},
        {"raise", 30, 11, 0, true, ""},
    };
    for (const Case& c : cases) {
        hero->attribute->Level = c.level;
        // A raise of 0 picks the learning call, which takes a record and not an id. For 99 the
        // lookup finds none, and the refusal must come from LearnSkill itself.
        const bool result = c.raise ? subject->UpLevelSkill(c.raise) : subject->LearnSkill(records.FindAttribute(c.learn));
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(TakeToast(), c.toast) << c.what;
        const std::vector<Bytes> frames = TakeFrames();
        if (!c.result) {
            EXPECT_TRUE(frames.empty()) << c.what;
            continue;
        }
        const unsigned id = c.raise ? c.raise : c.learn;
        // An accepted request sends two frames in this order: 299 or 300 with the skill id, then
        // the log entry 240, whose second number is 0 for learning and 1 for raising.
        const std::vector<Bytes> expected = {
            IntFrame(c.raise ? 300 : 299, id),
            Frame(240, Cat(Cat(ZigZag(11), ZigZag(c.raise ? 1 : 0)), ZigZag(static_cast<int>(id)))),
        };
        EXPECT_EQ(frames, expected) << c.what;
    }
    // The skill book's test: no costs, but the first level only.
    EXPECT_TRUE(subject->TestLearnSkill(Guid(34)));
    EXPECT_EQ(TakeToast(), "");
    EXPECT_FALSE(subject->TestLearnSkill(Guid(99)));
    EXPECT_EQ(TakeToast(), "") << "no record, no toast";
    EXPECT_FALSE(subject->TestLearnSkill(Guid(10)));
    EXPECT_EQ(TakeToast(), "已学过该技能了");
    EXPECT_FALSE(subject->TestLearnSkill(Guid(71)));
    EXPECT_EQ(TakeToast(), "数据错误，进阶技能未设置初始技能数据");
    // 11 belongs to the learned line of 10, but the complaint is that it is not a first level. A
    // book can therefore only start a line, never raise one.
    EXPECT_FALSE(subject->TestLearnSkill(Guid(11)));
    EXPECT_EQ(TakeToast(), "数据错误，不是初始技能");
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(SkillSubjectApp, HandlersApplyFrameBytesToTheLeadHerosSubject) {
    ASSERT_TRUE(Load("<Skill Active=\"1;10\" Passive=\"30;50;40\" c0=\"1\" c1=\"10\"/>"));
    // Both steps are needed: the handlers look for the application's lead hero and then for this
    // hero's typed pointer.
    hero->skillSubject = subject;
    App()->setLeadHero(hero);
    struct Case {
        const char* what;
        Bytes frame;
        // The cases build on each other. 298 moves 10 to key 3 and 299 then raises that same unit
        // to 11, which is why key 3 shows 11 at the end though no packet put 11 there.
        std::vector<Fired> fired;
    } cases[] = {
        {"298 move", IntIntFrame(298, 10, 3), {{2, 0, 10, 3}}},
        {"299 learn", IntFrame(299, 11), {{1, 0, 11, 2}}},
        {"302 passive", IntIntFrame(302, 30, 4), {{3, 1, 30, 4}}},
        {"302 slot 5", IntIntFrame(302, 30, 5), {}},
        {"303 XP", IntFrame(303, 50), {{5, 5, 50, 0}}},
        {"304 assist", IntIntFrame(304, 40, 0), {{7, 6, 40, 0}}},
    };
    for (const Case& c : cases) {
        Receive(c.frame);
        EXPECT_EQ(TakeFired(), c.fired) << c.what;
    }
    EXPECT_EQ(Keys(), "1,-,-,11,-");
    EXPECT_EQ(Id(subject->GetPassiveSkill(4)), "30");
    EXPECT_EQ(Id(subject->GetFamousSkill(0)), "40");
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";

    hero->skillSubject.reset();
    Receive(IntFrame(303, 10));
    EXPECT_TRUE(TakeFired().empty()) << "a hero without the subject drops the answers";
}

TEST_F(SkillSubjectApp, FactoryMakesTheKindAndTheViewedHeroCachesIt) {
    // Needed before the packet too, since the viewed hero's subject is made from its name.
    // TearDown of the fixture clears the registrations.
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(subject_test_support::As<QMSkillSubject>(Tessarine::QMSubjectFactory::CreateSubject("Skill")));

    // Packet 42 for the player on show fills its typed pointer from the page.
    const stl::shared_ptr<QMHeroUnit> viewed = subject_test_support::MakeHero(30, "Other");
    Tessarine::NetPacket_EnableSubject page(42);
    page.owner = 1;
    page.name = "Skill";
    page.xml = "<Skill Active=\"1;10\" c0=\"1\" c1=\"10\"/>";
    // Both heroes are passed in, and the page lands on the viewed one. The checks below confirm
    // that its typed pointer and its subject list share one object, and that the lead hero's
    // pointer stays empty.
    EXPECT_TRUE(Tessarine::ApplyEnableSubject(hero, viewed, page));
    ASSERT_TRUE(viewed->skillSubject);
    EXPECT_EQ(viewed->skillSubject, viewed->FindSubject("Skill"));
    EXPECT_EQ(Id(viewed->GetConfigSkill(1)), "10");
    EXPECT_FALSE(hero->skillSubject) << "the lead hero's pointer is left to its loading";
}

TEST_F(SkillSubjectTest, SkillBookEffectorAsksTheLearningTest) {
    ASSERT_TRUE(Load("<Skill Active=\"10\"/>"));
    Tessarine::Item_LearnSkill_Effector book;
    book.Skill = Guid(34);
    // The subject already knows the hero as its owner, but the effector starts from the hero's
    // typed pointer. While that is empty the answer is 0, although 34 could be learned.
    EXPECT_EQ(book.TestDoEffector(hero.get(), stl::shared_ptr<Tessarine::QMGoods>()), 0) << "no typed subject";
    hero->skillSubject = subject;
    EXPECT_EQ(book.TestDoEffector(hero.get(), stl::shared_ptr<Tessarine::QMGoods>()), 1);
    book.Skill = Guid(10);
    EXPECT_EQ(book.TestDoEffector(hero.get(), stl::shared_ptr<Tessarine::QMGoods>()), 0) << "learned already";
    // The refusal above may leave toast data behind, and this fixture's TearDown does not purge it
    // as the one of SkillSubjectApp does.
    Tessarine::TipInfoLayer::purgeData();
    hero->skillSubject.reset();
}

}  // namespace qmskillsubject_test

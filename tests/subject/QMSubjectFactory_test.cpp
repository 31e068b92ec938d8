// The subject registry: the start-up table with its duplicate, keys and the
// sorted list, the listing by level, creation by name, clearing, and the
// hero's typed lookup.

#include "subject/QMSubjectFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "SubjectTestSupport.h"

namespace qmsubjectfactory_test {

using kdx_singlebyte::XString;
using subject_test_support::FactoryOf;
using subject_test_support::MakeHero;
using subject_test_support::NamedProbe;
using subject_test_support::ProbeMajor;
using subject_test_support::ProbeSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMMajorSubject;
using Tessarine::QMSubject;
using Tessarine::QMSubjectFactory;

// Copies the names into std::string so that they can be compared by content with ordinary strings.
std::vector<std::string> Texts(const std::vector<XString>& names) {
    std::vector<std::string> out;
    for (const XString& n : names) out.push_back(n.c_str());
    return out;
}

// A probe standing for one of the game's kinds.
class StandInBattleActivity : public ProbeSubject {
public:
    // Carries the same name as a line of the start-up table, so registering it sets up a clash
    // with the table's own kind.
    StandInBattleActivity() : ProbeSubject("BattleActivity") {}
};

// A factory that makes nothing and goes by its own name.
class EmptyNamedFactory : public QMSubjectFactory {
public:
    // With no subject to ask for a name, registration has to fall back on the name stored in the
    // factory itself.
    stl::shared_ptr<QMSubject> make() override { return stl::shared_ptr<QMSubject>(); }
};
// The name is set while the pointer still has the concrete type, then the result is handed on as
// the base pointer that registration takes. An empty text gives a factory that has no name from
// either source.
stl::shared_ptr<QMSubjectFactory> EmptyFactory(const char* name) {
    stl::shared_ptr<EmptyNamedFactory> factory = stl::shared_ptr<EmptyNamedFactory>::make();
    factory->name = name;
    return stl::shared_ptr<QMSubjectFactory>(factory);
}

// A kind derived from another, for the typed lookup.
class DerivedProbe : public NamedProbe<subject_test_support::kAlpha> {};

// The game's registry, the log captured; emptied afterwards.
class QMSubjectFactoryGameKinds : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is static and shared by every test in the program, so it is emptied before
        // use as well as afterwards. Kinds left by another test would change the counts and could
        // take names from the table.
        QMSubjectFactory::ClearAllFactory();
        table_test_support::StartLogCapture();
    }
    void TearDown() override {
        // Capture ends before the registry is emptied, so the clearing is not part of the captured
        // log.
        table_test_support::StopLogCapture();
        QMSubjectFactory::ClearAllFactory();
    }
};

TEST_F(QMSubjectFactoryGameKinds, TheStartUpTableHasThirtyLinesAndOneDuplicate) {
    size_t count = 0;
    const QMSubjectFactory::KindEntry* table = QMSubjectFactory::GetKindTable(&count);
    // This must stop the test on a mismatch, since the lines below index the table directly up to
    // entry 22.
    ASSERT_EQ(count, 30u);
    // Entries 21 and 22 share a name and differ in order, 36 against 38. Because registration goes
    // through the table from the top, the order found later tells which of the two was kept.
    EXPECT_STREQ(table[21].name, "BattleActivity");
    EXPECT_EQ(table[21].order, 36);
    EXPECT_STREQ(table[22].name, "BattleActivity");
    EXPECT_EQ(table[22].order, 38);
    EXPECT_STREQ(table[7].name, "Athletics");
    EXPECT_EQ(table[7].level, 20);

    QMSubjectFactory::RegisterAllFactory();
    // Thirty lines less the one refused for its repeated name leaves 29 factories.
    EXPECT_EQ(QMSubjectFactory::GetFactories().size(), 29u);
    stl::shared_ptr<QMSubjectFactory> battleActivity = QMSubjectFactory::FindFactory("BattleActivity");
    ASSERT_NE(battleActivity, nullptr);
    EXPECT_EQ(battleActivity->key, 36);  // the first line wins

    // Every line but the duplicate is filed under its name with its key.
    for (size_t i = 0; i < count; ++i) {
        // Looking up entry 22 by name finds the factory of entry 21 with key 36, so comparing it
        // with order 38 would fail.
        if (i == 22) continue;
        stl::shared_ptr<QMSubjectFactory> factory = QMSubjectFactory::FindFactory(table[i].name);
        ASSERT_NE(factory, nullptr) << table[i].name;
        // The key holds the order in the low eight bits and the level above them, so sorting by
        // key sorts by level first and by order second. For Athletics, level 20 gives 20 x 256 =
        // 5120, and order 18 makes it 5138.
        EXPECT_EQ(factory->key, table[i].order | (table[i].level << 8)) << table[i].name;
        EXPECT_EQ(factory->get_Level(), table[i].level) << table[i].name;
        EXPECT_EQ(factory->get_Order(), table[i].order) << table[i].name;
    }
    EXPECT_EQ(QMSubjectFactory::FindFactory("Athletics")->key, 5138);

    // A second start-up changes nothing.
    QMSubjectFactory::RegisterAllFactory();
    // On the second run each name is already taken, so each line is refused. The empty log below
    // shows that these refusals, and the duplicate in the first run, are silent.
    EXPECT_EQ(QMSubjectFactory::GetFactories().size(), 29u);
    EXPECT_TRUE(table_test_support::TakeLog().empty());
}

TEST_F(QMSubjectFactoryGameKinds, TheListIsSortedByKey) {
    QMSubjectFactory::RegisterAllFactory();
    const std::vector<stl::shared_ptr<QMSubjectFactory>>& list = QMSubjectFactory::GetFactories();
    // The group walk below accounts for 29 names, so a different size would make its later
    // failures hard to read.
    ASSERT_EQ(list.size(), 29u);
    // Groups of equal keys in ascending order; inside a group any order.
    struct Group {
        int key;
        std::set<std::string> names;
    };
    // Sets are used because several kinds share a key and their order among themselves is not
    // promised. A new kind in the table needs its name added to the group of its key, and the
    // counts of 29 and 30 in these tests have to follow.
    const std::vector<Group> groups = {
        {1, {"Achievement", "MonthlyCard", "VIPStore", "Store", "HeroState"}},
        {3, {"BattleSchedule"}},
        {4, {"Mission"}},
        {6, {"TimePool"}},
        {7, {"Home"}},
        {8, {"Society"}},
        {9, {"Skill"}},
        {19, {"Guild"}},
        {22, {"Fashion"}},
        {30, {"GlobalBoss"}},
        {31, {"MissionDaily"}},
        {32, {"Famous"}},
        {33, {"ShootSun", "RewardSubject", "LoginSevenSubject", "LotteryDraw"}},
        {34, {"FixTime", "TimePrision"}},
        {35, {"CultureGod", "OnlineAward"}},
        {36, {"Activity", "BattleActivity"}},
        {37, {"RandSceneNpc"}},
        {39, {"Active"}},
        {5138, {"Athletics"}},
    };
    size_t at = 0;
    for (const Group& g : groups) {
        std::set<std::string> seen;
        for (size_t i = 0; i < g.names.size(); ++i, ++at) {
            // Guards the index: with a list that is too short the walk stops here instead of
            // reading past the end.
            ASSERT_LT(at, list.size());
            EXPECT_EQ(list[at]->key, g.key) << list[at]->name.c_str();
            // A name that appeared twice in a group would leave the set one short, so the
            // comparison after the loop also catches repeats.
            seen.insert(list[at]->name.c_str());
        }
        EXPECT_EQ(seen, g.names) << g.key;
    }
    EXPECT_EQ(at, list.size());
}

TEST_F(QMSubjectFactoryGameKinds, QuerySubjectsStopsAtTheFirstHigherLevel) {
    QMSubjectFactory::RegisterAllFactory();
    struct Case {
        int level;
        size_t already;
        int result;
        const char* last;
    };
    // The result is the size of the whole output vector, not the number of names added: level 19
    // with three names already present gives 3 + 28 = 31. Only Athletics asks for level 20, so 19
    // stops just before it and 20 takes it in. Negative levels add nothing, since the lowest kinds
    // need level 0.
    const Case cases[] = {
        {19, 0, 28, "Active"},   {20, 0, 29, "Athletics"}, {0, 0, 28, "Active"},
        {1000, 0, 29, "Athletics"}, {-1, 0, 0, nullptr},   {19, 3, 31, "Active"},
        {-5, 3, 3, "kept2"},
    };
    for (const Case& c : cases) {
        std::vector<XString> names;
        // Names put in beforehand show that the query appends and leaves earlier entries at the
        // front untouched.
        for (size_t i = 0; i < c.already; ++i) names.push_back(XString(("kept" + std::to_string(i)).c_str()));
        EXPECT_EQ(QMSubjectFactory::QuerySubjects(c.level, names), c.result) << c.level;
        ASSERT_EQ(names.size(), static_cast<size_t>(c.result)) << c.level;
        for (size_t i = 0; i < c.already; ++i) EXPECT_EQ(Texts(names)[i], "kept" + std::to_string(i));
        // The case with an empty result has no last name, and calling back() on an empty vector is
        // undefined.
        if (c.last) {
            EXPECT_STREQ(names.back().c_str(), c.last) << c.level;
        }
    }
    // The listing follows the sorted list.
    std::vector<XString> all;
    QMSubjectFactory::QuerySubjects(20, all);
    const std::vector<stl::shared_ptr<QMSubjectFactory>>& list = QMSubjectFactory::GetFactories();
    // Level 20 takes in the whole list, so each position can be compared with the sorted factories
    // one by one.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], list[i]->name);
}

TEST_F(QMSubjectFactoryGameKinds, EveryKindMakesASubjectOfItsOwnNameAndOtherNamesNothing) {
    QMSubjectFactory::RegisterAllFactory();
    size_t count = 0;
    const QMSubjectFactory::KindEntry* table = QMSubjectFactory::GetKindTable(&count);
    // The duplicate line is included here on purpose: both lines carry the same name, so the
    // subject made by the kept factory satisfies the check for either.
    for (size_t i = 0; i < count; ++i) {
        ASSERT_NE(table[i].makeFactory, nullptr) << table[i].name;
        const stl::shared_ptr<QMSubject> made = QMSubjectFactory::CreateSubject(table[i].name);
        ASSERT_NE(made, nullptr) << table[i].name;
        EXPECT_STREQ(made->get_SubjectName(), table[i].name);
    }
    // The names cover kinds that are not registered, a known name in the wrong case, an empty name
    // and a null one. The cast is needed because a bare nullptr has another type than the string
    // literals, and the list could not be deduced.
    for (const char* name : {"FriendBattle", "YearnHometown", "herostate", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(QMSubjectFactory::CreateSubject(name), nullptr) << (name ? name : "(null)");
    EXPECT_TRUE(table_test_support::TakeLog().empty());
    // The hero drops an unknown name.
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(30);
    EXPECT_EQ(hero->EnableSubject("FriendBattle", true), nullptr);
    EXPECT_TRUE(hero->subjectList.empty());
    // Drains the log without checking it, so whether the hero logs the unknown name is left open
    // by this test.
    table_test_support::TakeLog();
}

TEST_F(QMSubjectFactoryGameKinds, AKindRegisteredFirstTakesItsNameAndMakesItsClass) {
    // The later line of the table with the same name is dropped.
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<StandInBattleActivity>(), 0, 36);
    QMSubjectFactory::RegisterAllFactory();
    EXPECT_EQ(QMSubjectFactory::GetFactories().size(), 29u);
    stl::shared_ptr<QMSubject> made = QMSubjectFactory::CreateSubject("BattleActivity");
    ASSERT_NE(made, nullptr);
    // The name alone could not tell the two classes apart, so the cast proves that the earlier
    // registration supplied the object.
    EXPECT_NE(dynamic_cast<StandInBattleActivity*>(made.get()), nullptr);
    EXPECT_EQ(made->owner, nullptr);  // not initialised
    EXPECT_EQ(made->dirtyBit, 0u);
    EXPECT_NE(QMSubjectFactory::CreateSubject("BattleActivity"), made);  // a new one each time
    EXPECT_TRUE(table_test_support::TakeLog().empty());
}

TEST_F(QMSubjectFactoryGameKinds, RegistrationTakesTheSubjectsNameAndPacksTheKey) {
    struct Case {
        const char* what;
        stl::shared_ptr<QMSubjectFactory> factory;
        int level;
        int order;
        const char* name;  // filed under; null: not filed
        int key;
    };
    stl::shared_ptr<QMSubjectFactory> pending = EmptyFactory("Later");
    stl::shared_ptr<QMSubjectFactory> nameless = EmptyFactory("");
    // The cases run in order against one registry, so each depends on those before it. The second
    // is refused only because the first has already taken "Alpha", and moving a case changes what
    // is expected of the others.
    const std::vector<Case> cases = {
        {"probe", FactoryOf<NamedProbe<subject_test_support::kAlpha>>(), 3, 7, "Alpha", 7 | (3 << 8)},
        {"same name again", FactoryOf<NamedProbe<subject_test_support::kAlpha>>(), 0, 1, nullptr, 0},
        {"order above 255 spills", FactoryOf<NamedProbe<subject_test_support::kBeta>>(), 2, 300, "Beta", 300 | 512},
        {"factory whose subjects tell no name", pending, 2, 5, "Later", 5 | (2 << 8)},
        {"no name at all", nameless, 0, 1, nullptr, 0},
        {"no factory", stl::shared_ptr<QMSubjectFactory>(), 0, 1, nullptr, 0},
    };
    size_t filed = 0;
    for (const Case& c : cases) {
        QMSubjectFactory::RegisterSubjectFactory(c.factory, c.level, c.order);
        // A case without an expected name must leave the registry as it was, so the running count
        // does not move and the size check below proves the refusal.
        if (c.name) {
            ++filed;
            // Comparing the pointer shows that the very factory passed in was filed, with its key
            // and name written into it.
            EXPECT_EQ(QMSubjectFactory::FindFactory(c.name), c.factory) << c.what;
            EXPECT_EQ(c.factory->key, c.key) << c.what;
            EXPECT_STREQ(c.factory->name.c_str(), c.name) << c.what;
        }
        EXPECT_EQ(QMSubjectFactory::GetFactories().size(), filed) << c.what;
    }
    // The order is not cut to eight bits. 300 sets bit 8 and level 2 sets bit 9, so 300 | 512 =
    // 812 and the level read back is 812 / 256 = 3 instead of 2. Orders have to stay within 255
    // for the level to read back as given.
    EXPECT_EQ(QMSubjectFactory::FindFactory("Beta")->get_Level(), 3);
    // 7 + 3 x 256 = 775, the key of the first registration; the refused second one with level 0
    // and order 1 has not overwritten it.
    EXPECT_EQ(QMSubjectFactory::FindFactory("Alpha")->key, 775);
}

TEST_F(QMSubjectFactoryGameKinds, ClearingEmptiesTheRegistry) {
    QMSubjectFactory::RegisterSubjectFactory(FactoryOf<StandInBattleActivity>(), 0, 36);
    QMSubjectFactory::RegisterAllFactory();
    // This pointer owns the subject independently of the registry, so clearing the factories
    // cannot end its life.
    stl::shared_ptr<QMSubject> kept = QMSubjectFactory::CreateSubject("BattleActivity");
    QMSubjectFactory::ClearAllFactory();
    EXPECT_TRUE(QMSubjectFactory::GetFactories().empty());
    EXPECT_EQ(QMSubjectFactory::CreateSubject("BattleActivity"), nullptr);
    EXPECT_EQ(QMSubjectFactory::FindFactory("HeroState"), nullptr);
    std::vector<XString> names;
    // Level 100 would list every kind of the table, so a result of 0 can only come from an empty
    // registry.
    EXPECT_EQ(QMSubjectFactory::QuerySubjects(100, names), 0);
    // Subjects made before live on.
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->get_SubjectName(), "BattleActivity");
    EXPECT_TRUE(table_test_support::TakeLog().empty());
}

// ---- typed lookup ----

class QMSubjectTypedLookup : public subject_test_support::ProbeRegistryFixture {};

TEST_F(QMSubjectTypedLookup, QuerySubjectAnswersOnlyTheRightNameAndClass) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<QMSubject> alpha = hero->EnableSubject("Alpha", true);
    stl::shared_ptr<QMSubject> major = hero->EnableSubject("Major", true);
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(major, nullptr);
    stl::shared_ptr<DerivedProbe> derived = stl::shared_ptr<DerivedProbe>::make();
    // The probe inherits the name of its base kind, which is already taken in this hero, so it
    // needs a free name before it is added.
    derived->name = "Derived";
    ASSERT_TRUE(hero->AddSubject(derived));

    // The lookup goes by name first and then checks the class of the subject found. It accepts the
    // exact class or a base of it.
    EXPECT_EQ(hero->QuerySubject<NamedProbe<subject_test_support::kAlpha>>("Alpha"), alpha);
    EXPECT_EQ(hero->QuerySubject<ProbeSubject>("Alpha"), alpha);  // a base of its class
    EXPECT_EQ(hero->QuerySubject<QMSubject>("Alpha"), alpha);
    EXPECT_EQ(hero->QuerySubject<QMMajorSubject>("Major"), major);
    // The stored object is of a class derived from the one asked for, so it is accepted although
    // its own type differs.
    EXPECT_EQ(hero->QuerySubject<NamedProbe<subject_test_support::kAlpha>>("Derived"), derived);
    // Another class under the name, unknown names, the name's case, no name.
    EXPECT_EQ(hero->QuerySubject<NamedProbe<subject_test_support::kBeta>>("Alpha"), nullptr);
    EXPECT_EQ(hero->QuerySubject<ProbeMajor>("Alpha"), nullptr);
    // A subject of the base class is not one of the derived class, so asking for the narrower type
    // gives nothing even though the name is right.
    EXPECT_EQ(hero->QuerySubject<DerivedProbe>("Alpha"), nullptr);
    EXPECT_EQ(hero->QuerySubject<ProbeSubject>("Beta"), nullptr);
    EXPECT_EQ(hero->QuerySubject<ProbeSubject>("alpha"), nullptr);
    EXPECT_EQ(hero->QuerySubject<ProbeSubject>("FriendBattle"), nullptr);
    EXPECT_EQ(hero->QuerySubject<ProbeSubject>(nullptr), nullptr);
    // It never creates, and what it gives shares the hero's ownership.
    EXPECT_EQ(hero->FindSubject("Beta"), nullptr);
    // The count is taken while the hero and the local pointer both hold the subject. One typed
    // pointer must raise it by exactly one and give it back at the end of the scope; a separate
    // ownership block would leave this count unchanged.
    const long before = alpha.use_count();
    {
        stl::shared_ptr<ProbeSubject> typed = hero->QuerySubject<ProbeSubject>("Alpha");
        EXPECT_EQ(alpha.use_count(), before + 1);
    }
    EXPECT_EQ(alpha.use_count(), before);
}

}  // namespace qmsubjectfactory_test

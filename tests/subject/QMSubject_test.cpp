// The subject base and the hero's subject set: bits and the limit of 32,
// enabling by name, the dirty mask through majors, the battle-data re-sum,
// level changes of the hero and of a buddy, and the major subject's minors.

#include "subject/QMSubject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SubjectTestSupport.h"
#include "subject/QMSubjectFactory.h"
#include "unit/QMHeroUnit.h"

namespace qmsubject_test {

using kdx_singlebyte::XmlNode;
using kdx_singlebyte::XmlParse;
using kdx_singlebyte::XString;
using subject_test_support::As;
using subject_test_support::MakeHero;
using subject_test_support::NamedProbe;
using subject_test_support::ProbeMajor;
using subject_test_support::ProbeSubject;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubject;

// Makes a probe outside the factory, so its name can be any text, including an empty or a null
// one.
stl::shared_ptr<ProbeSubject> Probe(const char* name) {
    return stl::shared_ptr<ProbeSubject>::make(name);
}

// Owned names for many distinct probes.
struct ProbeNames {
    explicit ProbeNames(int count) {
        // The vector is filled here and not changed afterwards, so the c_str() pointers handed to
        // probes stay valid for as long as this object lives.
        for (int i = 0; i < count; ++i) texts.push_back("P" + std::to_string(i));
    }
    std::vector<std::string> texts;
};

bool Parse(XmlParse& doc, const char* text) {
    // Passes the largest unsigned long in place of a length; the texts given here are
    // null-terminated literals.
    return doc.Parse(text, static_cast<unsigned long>(-1)) != nullptr;
}

// Every single-value event of the hero as (kind, value, second).
struct ValueEvents {
    explicit ValueEvents(QMHeroUnit& hero) {
        // The handler keeps a pointer to this object's vector and is not removed again. The
        // recorder therefore must not be copied or moved, and must still exist whenever the hero
        // raises the event.
        std::vector<std::vector<int>>* into = &seen;
        hero.singleValueEvent += [into](Tessarine::SingleValueClassify kind, int value, int second) {
            into->push_back({static_cast<int>(kind), value, second});
        };
    }
    std::vector<std::vector<int>> seen;
};

// Probe kinds registered in the factory.
class QMSubjectSetWithKinds : public subject_test_support::ProbeRegistryFixture {};

// ---- adding ----

TEST(QMSubjectHeroSet, AddSubjectRefusesWhatItCannotFile) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeSubject> first = Probe("Same");
    stl::shared_ptr<ProbeSubject> again = Probe("Same");
    stl::shared_ptr<ProbeSubject> nameless = Probe("");
    stl::shared_ptr<ProbeSubject> nullName = Probe(nullptr);
    stl::shared_ptr<ProbeSubject> refusing = Probe("Refuses");
    refusing->refuseInitialize = true;
    stl::shared_ptr<ProbeSubject> next = Probe("Next");

    struct Case {
        const char* what;
        stl::shared_ptr<QMSubject> subject;
        bool added;
        size_t count;
        uint32_t mask;
    };
    // The cases build on one another in a single hero, so count and mask are running totals. A
    // refusal must leave both as they were: no bit taken, no entry in the table or in the list.
    const Case cases[] = {
        {"empty pointer", stl::shared_ptr<QMSubject>(), false, 0, 0},
        {"first of a kind", first, true, 1, 0x1},
        {"same kind twice", again, false, 1, 0x1},
        {"no name", nameless, false, 1, 0x1},
        {"null name", nullName, false, 1, 0x1},
        {"Initialize refused", refusing, false, 1, 0x1},
        // The refused subject's bit stays free for the next one.
        {"next", next, true, 2, 0x3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hero->AddSubject(c.subject), c.added) << c.what;
        EXPECT_EQ(hero->subjectsByName.size(), c.count) << c.what;
        EXPECT_EQ(hero->subjectList.size(), c.count) << c.what;
        EXPECT_EQ(hero->dirtyMask, c.mask) << c.what;
    }
    // The name still leads to the first subject, so the refused second one has not replaced it.
    EXPECT_EQ(hero->FindSubject("Same"), first);
    // A repeated name is refused before the subject is initialized, while the refusing probe was
    // asked once and then dropped without an owner.
    EXPECT_EQ(again->initializeCalls, 0);
    EXPECT_EQ(refusing->initializeCalls, 1);
    EXPECT_EQ(refusing->owner, nullptr);
    EXPECT_EQ(first->owner, hero.get());
    EXPECT_EQ(first->parent, nullptr);
    EXPECT_EQ(first->dirtyBit, 0x1u);
    // Bits are given in order of successful adding. The second subject to get in holds 0x2,
    // although several were refused between it and the first.
    EXPECT_EQ(next->dirtyBit, 0x2u);
    EXPECT_EQ(hero->subjectList[1], next);
}

TEST(QMSubjectHeroSet, ThirtySecondGetsTheTopBitAndTheThirtyThirdIsRefused) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    ProbeNames names(33);
    std::vector<stl::shared_ptr<ProbeSubject>> probes;
    for (int i = 0; i < 32; ++i) {
        probes.push_back(Probe(names.texts[i].c_str()));
        ASSERT_TRUE(hero->AddSubject(probes.back())) << i;
        // Each subject owns one bit of a 32-bit mask, which is what limits the set to 32. The
        // shift uses an unsigned 1 so that the last one, 1u << 31, gives 0x80000000.
        EXPECT_EQ(probes.back()->dirtyBit, 1u << i) << i;
    }
    EXPECT_EQ(probes[31]->dirtyBit, 0x80000000u);
    EXPECT_EQ(hero->dirtyMask, 0xFFFFFFFFu);

    // Adding has set all the bits, so the mask is cleared first; otherwise a bit wrongly set by
    // the refused subject could not be seen.
    hero->dirtyMask = 0;
    stl::shared_ptr<ProbeSubject> extra = Probe(names.texts[32].c_str());
    EXPECT_FALSE(hero->AddSubject(extra));
    // The full set is noticed before Initialize is called, so the refused subject has seen nothing
    // of the hero.
    EXPECT_EQ(extra->initializeCalls, 0);
    EXPECT_EQ(hero->subjectsByName.size(), 32u);
    EXPECT_EQ(hero->subjectList.size(), 32u);
    EXPECT_EQ(hero->dirtyMask, 0u);
    EXPECT_EQ(hero->FindSubject(names.texts[32].c_str()), nullptr);
}

// ---- enabling by name ----

TEST_F(QMSubjectSetWithKinds, EnableSubjectCreatesOnceAndFinishesOnlyNewOnes) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<QMSubject> alpha = hero->EnableSubject("Alpha", true);
    ASSERT_NE(alpha, nullptr);
    // One recorded call shows that enabling with finish completes a newly made subject exactly
    // once.
    EXPECT_EQ(As<ProbeSubject>(alpha)->finishCalls, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(As<ProbeSubject>(alpha)->initializeCalls, 1);

    // The existing subject comes back as it is, whatever finish says.
    EXPECT_EQ(hero->EnableSubject("Alpha", true), alpha);
    EXPECT_EQ(hero->EnableSubject("Alpha", false), alpha);
    // Still one call: asking for an existing subject with finish set does not finish it again.
    EXPECT_EQ(As<ProbeSubject>(alpha)->finishCalls.size(), 1u);

    // Without finish nothing more than adding happens.
    stl::shared_ptr<QMSubject> beta = hero->EnableSubject("Beta", false);
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(As<ProbeSubject>(beta)->finishCalls.empty());
    // Leaving out the finish step does not affect filing; the subject still receives the next free
    // bit.
    EXPECT_EQ(beta->dirtyBit, 0x2u);

    // A kind of a higher level is enabled by name all the same.
    stl::shared_ptr<QMSubject> gamma = hero->EnableSubject("Gamma", true);
    ASSERT_NE(gamma, nullptr);
    EXPECT_STREQ(gamma->get_SubjectName(), "Gamma");

    // Names the factory does not know, and the name's case, give nothing.
    EXPECT_EQ(hero->EnableSubject("Nobody", true), nullptr);
    EXPECT_EQ(hero->EnableSubject("alpha", true), nullptr);
    EXPECT_EQ(hero->EnableSubject(nullptr, true), nullptr);
    // Alpha, Beta and Gamma are the only entries, so the failed requests have left nothing behind.
    EXPECT_EQ(hero->subjectList.size(), 3u);
    EXPECT_EQ(hero->FindSubject(nullptr), nullptr);
}

TEST_F(QMSubjectSetWithKinds, EnableSubjectOnAFullSetGivesNothing) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    ProbeNames names(32);
    for (int i = 0; i < 32; ++i) ASSERT_TRUE(hero->AddSubject(Probe(names.texts[i].c_str())));
    // Alpha is a registered kind, so the empty result comes from the missing free bit and not from
    // an unknown name. The list below must stay at 32.
    EXPECT_EQ(hero->EnableSubject("Alpha", true), nullptr);
    EXPECT_EQ(hero->subjectList.size(), 32u);
}

// ---- the dirty mask and the re-sum ----

TEST(QMSubjectDirty, StrikeDirtySetsTheOwnBitOrGoesThroughTheMajor) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeSubject> first = Probe("First");
    stl::shared_ptr<ProbeMajor> major = stl::shared_ptr<ProbeMajor>::make();
    ASSERT_TRUE(hero->AddSubject(first));
    // Added second so that the major holds 0x2, which lets its bit be told apart from that of the
    // plain subject.
    ASSERT_TRUE(hero->AddSubject(major));
    stl::shared_ptr<ProbeSubject> minor = Probe("Minor");
    ASSERT_TRUE(major->AddSubject(minor));
    EXPECT_EQ(minor->owner, hero.get());
    EXPECT_EQ(minor->parent, major.get());
    // A minor takes no bit of its own but shares that of its major. Minors therefore do not use up
    // the 32 places of the hero.
    EXPECT_EQ(minor->dirtyBit, 0x2u);
    EXPECT_EQ(hero->dirtyMask, 0x3u);  // adding the minor sets no bit of its own

    hero->dirtyMask = 0;
    // The call goes up to the parent, which marks its own bit and records who reported. The null
    // argument does not matter: the source recorded is the minor itself.
    minor->StrikeDirty(nullptr);
    EXPECT_EQ(hero->dirtyMask, 0x2u);
    EXPECT_EQ(major->sources, (std::vector<QMSubject*>{minor.get()}));

    hero->dirtyMask = 0;
    // Without a parent the subject marks its own bit directly, and the bit of the major stays
    // clear.
    first->StrikeDirty(first.get());
    EXPECT_EQ(hero->dirtyMask, 0x1u);

    // Not attached yet: there is no one to tell.
    stl::shared_ptr<ProbeSubject> loose = Probe("Loose");
    loose->StrikeDirty(nullptr);
    // The mask keeps its value from the step before, so the unattached probe has changed nothing.
    EXPECT_EQ(hero->dirtyMask, 0x1u);
}

TEST(QMSubjectDirty, FlushSubjectSumsEverySubjectButNotTheMinors) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeSubject> a = Probe("A");
    stl::shared_ptr<ProbeSubject> b = Probe("B");
    stl::shared_ptr<ProbeMajor> major = stl::shared_ptr<ProbeMajor>::make();
    ASSERT_TRUE(hero->AddSubject(a));
    ASSERT_TRUE(hero->AddSubject(b));
    ASSERT_TRUE(hero->AddSubject(major));
    stl::shared_ptr<ProbeSubject> minor = Probe("Minor");
    ASSERT_TRUE(major->AddSubject(minor));

    // Each value is a pair whose parts are summed separately: MaxLife becomes 100 + 20 and 5 + 1,
    // giving (120, 6).
    a->battleData.MaxLife = TPoint<long>(100, 5);
    a->battleData.Intelligence = TPoint<long>(-3, 0);
    b->battleData.MaxLife = TPoint<long>(20, 1);
    b->battleData.Critical = TPoint<long>(7, 70);
    major->battleData.MoveSpeed = TPoint<long>(2, 0);
    // The minor's figures are far larger than the others, so if the hero summed them too the
    // result could not be mistaken for the expected one.
    minor->battleData.MaxLife = TPoint<long>(100000, 100000);
    // No subject supplies PhysicDamage, so this value can only disappear if the sum starts again
    // from zero.
    hero->subjectBattleData.PhysicDamage = TPoint<long>(999, 999);  // a stale sum

    hero->FlushSubject();
    Tessarine::BattleData expected;
    expected.MaxLife = TPoint<long>(120, 6);
    expected.Intelligence = TPoint<long>(-3, 0);
    expected.Critical = TPoint<long>(7, 70);
    expected.MoveSpeed = TPoint<long>(2, 0);
    EXPECT_TRUE(hero->subjectBattleData == expected);

    hero->FlushSubject();  // the sum is rebuilt, never added onto
    EXPECT_TRUE(hero->subjectBattleData == expected);

    // The hero's own values are recomputed with the new sum.
    Tessarine::BattleData effective;
    // Marks a value that the recomputation must overwrite; if it is still there afterwards, the
    // hero's own data was not touched.
    effective.PhysicDamage = TPoint<long>(999999, 999999);
    hero->battleData = &effective;
    // 114 x 1006 / 1000 is 114.684, and the integer result drops the fraction, which gives the 114
    // expected below.
    hero->FlushSubject();
    EXPECT_NE(effective.PhysicDamage, TPoint<long>(999999, 999999));
    // 120 from the sum, minus 2 x 3 for the sum's Intelligence of -3, then the
    // 6 per-mille bonus: (120 - 6) x 1006 / 1000.
    EXPECT_EQ(114, effective.MaxLife.x);
    // The hero was declared earlier and so outlives this local block of values; the pointer is
    // taken back before the block goes away.
    hero->battleData = nullptr;
}

// ---- level changes ----

TEST_F(QMSubjectSetWithKinds, BuddyLevelChangeMarksDirtyAndLeavesTheSet) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(25);
    stl::shared_ptr<QMSubject> alpha = hero->EnableSubject("Alpha", true);
    ASSERT_NE(alpha, nullptr);
    hero->dirtyMask = 0;
    ValueEvents events(*hero);

    // A first argument other than 0 names a buddy. The event then carries the new level as its
    // value and the buddy's number as its second part, here 31 and 7.
    hero->OnLevelChanged(7, 31);
    EXPECT_EQ(hero->dirtyMask, 1u);
    EXPECT_EQ(events.seen, (std::vector<std::vector<int>>{{19, 31, 7}}));
    EXPECT_EQ(hero->subjectList.size(), 1u);  // Gamma would be allowed, yet nothing is created
    // The subjects follow the hero's level only, so a buddy's change must not reach them.
    EXPECT_TRUE(As<ProbeSubject>(alpha)->levels.empty());
}

TEST_F(QMSubjectSetWithKinds, HeroLevelChangeEnablesTheUnlockedKindsAndNotifiesAll) {
    struct Case {
        const char* what;
        int from;
        int to;
        std::vector<std::string> created;  // in the listing's order
    };
    // Only Gamma lies between the levels used here. The first case crosses no unlock level, and
    // the last shows that a jump of many levels still creates it once.
    const std::vector<Case> cases = {
        {"unlocking nothing", 5, 6, {}},
        {"reaching the level of Gamma", 19, 20, {"Gamma"}},
        {"far above", 1, 80, {"Gamma"}},
    };
    for (const Case& c : cases) {
        stl::shared_ptr<QMHeroUnit> hero = MakeHero(c.from);
        // Everything the old level allows is there already.
        std::vector<XString> allowed;
        Tessarine::QMSubjectFactory::QuerySubjects(c.from, allowed);
        // Without this the level change would also create kinds the old level already allowed, and
        // the expected list would have to name them too.
        for (const XString& name : allowed) ASSERT_NE(hero->EnableSubject(name.c_str(), true), nullptr);
        const size_t before = hero->subjectList.size();
        hero->dirtyMask = 0;
        ValueEvents events(*hero);

        hero->attribute->Level = c.to;  // the caller stores the level first
        hero->OnLevelChanged(0, c.to);

        ASSERT_EQ(hero->subjectList.size(), before + c.created.size()) << c.what;
        for (size_t i = 0; i < c.created.size(); ++i) {
            // New subjects are appended, so those created by the change start at the old size and
            // keep the order of the listing.
            const stl::shared_ptr<QMSubject>& made = hero->subjectList[before + i];
            EXPECT_STREQ(made->get_SubjectName(), c.created[i].c_str()) << c.what;
            // Kinds unlocked by a level are finished as well as added, just as when they are
            // enabled by name with finish set.
            EXPECT_EQ(As<ProbeSubject>(made)->finishCalls.size(), 1u) << c.what;
        }
        for (const stl::shared_ptr<QMSubject>& subject : hero->subjectList) {
            ProbeSubject* probe = As<ProbeSubject>(subject);
            // The list may hold subjects of another class, such as a major, for which the cast
            // gives null; those are passed over.
            if (probe) {
                // Exactly one notification is expected, also for a subject created by this very
                // change. It must be in the list before the round of notifications starts and must
                // not be told separately.
                EXPECT_EQ(probe->levels, std::vector<int>{c.to}) << c.what << " " << probe->name;
            }
        }
        EXPECT_EQ(events.seen, (std::vector<std::vector<int>>{{19, c.to, 0}})) << c.what;
        // Only the lowest bit is checked, because adding Gamma sets a bit of its own and the full
        // mask differs between the cases.
        EXPECT_EQ(hero->dirtyMask & 1u, 1u) << c.what;
    }
}

TEST_F(QMSubjectSetWithKinds, HeroLevelChangeReachesTheMinorsThroughTheirMajor) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(3);
    stl::shared_ptr<QMSubject> major = hero->EnableSubject("Major", true);
    ASSERT_NE(major, nullptr);
    stl::shared_ptr<QMSubject> minor = As<ProbeMajor>(major)->EnableSubject("Alpha");
    ASSERT_NE(minor, nullptr);
    // The level is stored before the call, since OnLevelChanged is told the new value but the
    // hero's own attribute is set by the caller.
    hero->attribute->Level = 4;
    hero->OnLevelChanged(0, 4);
    // The minor is not in the hero's list, so it can learn of the level only through its major,
    // and it must be told once.
    EXPECT_EQ(As<ProbeSubject>(minor)->levels, std::vector<int>{4});
}

// ---- the major subject ----

TEST_F(QMSubjectSetWithKinds, MajorAddsAndEnablesMinors) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeMajor> major = stl::shared_ptr<ProbeMajor>::make();
    // Takes the first bit, so that the major and its minors end up on 0x2 and a wrongly given bit
    // would show.
    ASSERT_TRUE(hero->AddSubject(Probe("Before")));
    ASSERT_TRUE(hero->AddSubject(major));

    stl::shared_ptr<ProbeSubject> refusing = Probe("Refuses");
    refusing->refuseInitialize = true;
    EXPECT_FALSE(major->AddSubject(stl::shared_ptr<QMSubject>()));
    EXPECT_FALSE(major->AddSubject(refusing));
    EXPECT_FALSE(major->AddSubject(Probe("")));
    // An empty pointer, a refused Initialize and an empty name each leave the major without a
    // minor, by the same rules the hero applies.
    EXPECT_EQ(major->get_NumMinor(), 0);

    stl::shared_ptr<QMSubject> alpha = major->EnableSubject("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(As<ProbeSubject>(alpha)->finishCalls, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(alpha->dirtyBit, 0x2u);
    EXPECT_EQ(alpha->parent, major.get());
    // As with the hero, a second request returns the existing minor and does not finish it again.
    EXPECT_EQ(major->EnableSubject("Alpha"), alpha);
    EXPECT_EQ(As<ProbeSubject>(alpha)->finishCalls.size(), 1u);
    // A different object under a name already held is refused, so names stay unique within a
    // major.
    EXPECT_FALSE(major->AddSubject(Probe("Alpha")));
    EXPECT_EQ(major->EnableSubject("Nobody"), nullptr);
    EXPECT_EQ(major->EnableSubject(nullptr), nullptr);

    stl::shared_ptr<ProbeSubject> own = Probe("Own");
    // A minor added directly needs no registered factory, only a free name and a successful
    // Initialize.
    EXPECT_TRUE(major->AddSubject(own));
    // Minors stay out of the hero's table.
    EXPECT_EQ(hero->subjectList.size(), 2u);
    EXPECT_EQ(hero->FindSubject("Alpha"), nullptr);

    struct Case {
        int index;
        QMSubject* minor;
    };
    // Minors are numbered from 0 in the order they were added. Indexes below zero or past the end
    // give an empty pointer, so callers may probe without checking the count first.
    const Case cases[] = {{0, alpha.get()}, {1, own.get()}, {2, nullptr}, {-1, nullptr}, {1000, nullptr}};
    EXPECT_EQ(major->get_NumMinor(), 2);
    for (const Case& c : cases) EXPECT_EQ(major->get_MinorSubject(c.index).get(), c.minor) << c.index;
    ProbeSubject plain("Plain");
    // A subject that is not a major answers the same calls with no minors, so callers need not
    // know the class.
    EXPECT_EQ(plain.get_NumMinor(), 0);
    EXPECT_EQ(plain.get_MinorSubject(0), nullptr);
}

TEST_F(QMSubjectSetWithKinds, MajorReadsItsMinorsFromTheirOwnElements) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeMajor> major = stl::shared_ptr<ProbeMajor>::make();
    ASSERT_TRUE(hero->AddSubject(major));

    XmlParse page;
    // The page holds Beta twice, a name without a kind, and a second group that must be ignored.
    // Famous stands only in that second group.
    ASSERT_TRUE(Parse(page,
                      "<Major><__MS__><Beta V=\"2\"/><Nobody V=\"9\"/><Alpha V=\"1\"/><Beta V=\"3\"/></__MS__>"
                      "<__MS__><Famous V=\"5\"/></__MS__></Major>"));
    EXPECT_TRUE(major->SerializeXml(page, true, false));
    // Document order of the first "__MS__"; unknown names are passed over.
    ASSERT_EQ(major->get_NumMinor(), 2);
    ProbeSubject* beta = As<ProbeSubject>(major->get_MinorSubject(0));
    ProbeSubject* alpha = As<ProbeSubject>(major->get_MinorSubject(1));
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(alpha, nullptr);
    EXPECT_STREQ(beta->name, "Beta");
    // The second Beta element was loaded over the first, so 3 replaces 2, and the two recorded
    // loads confirm that one object received both.
    EXPECT_EQ(beta->value, 3);
    EXPECT_EQ(beta->loads, (std::vector<std::string>{"Beta", "Beta"}));
    EXPECT_EQ(alpha->value, 1);
    EXPECT_EQ(major->EnableSubject("Famous") != nullptr, true);  // only now

    XmlParse bare;
    ASSERT_TRUE(Parse(bare, "<Major V=\"4\"/>"));
    // A page without the group leaves the minors alone: the two read before and the newly enabled
    // Famous make the three counted below.
    EXPECT_TRUE(major->SerializeXml(bare, true, true));
    EXPECT_EQ(major->get_NumMinor(), 3);
}

TEST_F(QMSubjectSetWithKinds, MajorWritesItsMinorsUnderOneElement) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeMajor> major = stl::shared_ptr<ProbeMajor>::make();
    ASSERT_TRUE(hero->AddSubject(major));

    XmlNode empty(XString("Major"));
    EXPECT_TRUE(major->SerializeXml(empty, false, false));
    // With no minors the group element is left out entirely rather than written empty.
    EXPECT_EQ(empty.FindFirstNode("__MS__"), nullptr);

    // Gamma is enabled before Alpha on purpose. The elements must come out in that order, which
    // neither the alphabet nor the unlock level would give.
    As<ProbeSubject>(major->EnableSubject("Gamma"))->value = 7;
    As<ProbeSubject>(major->EnableSubject("Alpha"))->value = 8;
    XmlNode out(XString("Major"));
    EXPECT_TRUE(major->SerializeXml(out, false, false));
    XmlNode* minors = out.FindFirstNode("__MS__");
    ASSERT_NE(minors, nullptr);
    ASSERT_EQ(minors->m_Nodes.size(), 2u);
    // Each minor is written as an element bearing its subject name, which is what the loader uses
    // to find the kind again.
    EXPECT_STREQ(minors->m_Nodes[0]->m_NameText.name.c_str(), "Gamma");
    EXPECT_STREQ(minors->m_Nodes[0]->FindAttribValue("V").c_str(), "7");
    EXPECT_STREQ(minors->m_Nodes[1]->m_NameText.name.c_str(), "Alpha");
    EXPECT_STREQ(minors->m_Nodes[1]->FindAttribValue("V").c_str(), "8");

    // What was written reads back into a fresh major.
    stl::shared_ptr<ProbeMajor> copy = stl::shared_ptr<ProbeMajor>::make();
    ASSERT_TRUE(MakeHero(1)->AddSubject(copy));
    // The fresh major starts with no minors, so loading has to create both through the factory
    // before it can read their values.
    EXPECT_TRUE(copy->SerializeXml(out, true, false));
    ASSERT_EQ(copy->get_NumMinor(), 2);
    // The order of the elements becomes the order of the minors, so Gamma's 7 is at index 0 again.
    EXPECT_EQ(As<ProbeSubject>(copy->get_MinorSubject(0))->value, 7);
    EXPECT_EQ(As<ProbeSubject>(copy->get_MinorSubject(1))->value, 8);
}

TEST_F(QMSubjectSetWithKinds, MajorForwardsNameChangesToEveryMinor) {
    stl::shared_ptr<QMHeroUnit> hero = MakeHero(1);
    stl::shared_ptr<ProbeMajor> major = stl::shared_ptr<ProbeMajor>::make();
    ASSERT_TRUE(hero->AddSubject(major));
    stl::shared_ptr<QMSubject> alpha = major->EnableSubject("Alpha");
    stl::shared_ptr<QMSubject> beta = major->EnableSubject("Beta");
    major->OnOwnerNameChanged(XString("Old"), XString("New"));
    // The vector holds one entry, so each minor has heard of the change once, with the old name
    // first and the new one second.
    EXPECT_EQ(As<ProbeSubject>(alpha)->renames, std::vector<std::string>{"Old>New"});
    EXPECT_EQ(As<ProbeSubject>(beta)->renames, std::vector<std::string>{"Old>New"});
}

}  // namespace qmsubject_test

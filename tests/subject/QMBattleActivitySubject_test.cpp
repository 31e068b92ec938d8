// The battle activities' daily counts: one entry per battle record, the
// page with its unknown ids skipped, the count and next-day packets 381 and
// 382 through the receive dispatch, and the screen refresh they ask for.

#include "subject/QMBattleActivitySubject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "unit/QMHeroUnit.h"

namespace qmbattleactivitysubject_test {

using Tessarine::BattleActivityEntry;
using Tessarine::QMBattleActivitySubject;
using Tessarine::QMHeroUnit;

// Battles 1, 2, 3, 21 and 22, in that table order.
const char* const kUnitTable =
    "<Table>"
    "<item ID=\"1\" Guid=\"BB000001-0000-0000-0000-000000000001\" Name=\"a\" nNum=\"3\"/>"
    "<item ID=\"2\" Guid=\"BB000002-0000-0000-0000-000000000002\" Name=\"b\" nNum=\"3\"/>"
    "<item ID=\"3\" Guid=\"BB000003-0000-0000-0000-000000000003\" Name=\"c\" nNum=\"3\"/>"
    "<item ID=\"21\" Guid=\"BB000015-0000-0000-0000-000000000015\" Name=\"d\" nNum=\"2\"/>"
    "<item ID=\"22\" Guid=\"BB000016-0000-0000-0000-000000000016\" Name=\"e\" nNum=\"0\"/>"
    "</Table>";

// Stands in for the screen: counts how often a refresh is asked for and ignores the layer, which
// these tests never create.
class CountingHooks : public Tessarine::AppSceneHooks {
public:
    void refreshBattleActivityConsume(Tessarine::CMainGameLayer*) override { ++refreshes; }
    int refreshes = 0;
};

class QMBattleActivity : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // The table has to be swapped before the subject is made, because the subject's entries are
    // built from its records. No lead hero is set here; the packet tests that need one do it
    // themselves.
    void SetUp() override {
        units.reset(new table_test_support::StoreTableSwap<Tessarine::BattleActivityUnit>(
            Tessarine::theAtt.m_BattleActivityUnit, kUnitTable));
        ASSERT_NO_FATAL_FAILURE(Start("subject_battleactivity"));
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        Tessarine::RegisterBattleActivityPacketHandlers();
        hero = subject_test_support::MakeHero(30);
        subject = stl::shared_ptr<QMBattleActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // The hero's own field for this subject is filled by hand, since the subject was added
        // directly and not made while loading a hero.
        hero->battleActivitySubject = subject;
    }
    // Entries point at table records, so the subject and the hero are let go before units.reset()
    // puts the old table back. The hooks are taken out while the object still exists.
    void TearDown() override {
        Tessarine::NetDispatch::SetGamePacketHandler(381, nullptr);
        Tessarine::NetDispatch::SetGamePacketHandler(382, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        Tessarine::QMSubjectFactory::ClearAllFactory();
        subject.reset();
        hero.reset();
        ReleaseApp();
        Stop();
        units.reset();
    }

    std::vector<uint32_t> counts() const {
        std::vector<uint32_t> out;
        for (const BattleActivityEntry& entry : subject->entries) out.push_back(entry.nNum);
        return out;
    }
    // An entry without a record is listed as 0, so a missing link fails the comparison instead of
    // crashing the test.
    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        for (const BattleActivityEntry& entry : subject->entries)
            out.push_back(entry.record ? entry.record->ID : 0);
        return out;
    }
    void setCounts(const std::vector<uint32_t>& values) {
        // Stops at the shorter of the two lists; entries without a value keep their count.
        for (size_t i = 0; i < values.size() && i < subject->entries.size(); ++i)
            subject->entries[i].nNum = values[i];
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleActivityUnit>> units;
    CountingHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMBattleActivitySubject> subject;
};

// The lookup goes by battle ID, not by position: 21 finds the fourth entry, while 4 finds nothing
// although there are five entries.
TEST_F(QMBattleActivity, OneEntryPerBattleRecordInTableOrder) {
    EXPECT_EQ(ids(), (std::vector<uint32_t>{1, 2, 3, 21, 22}));
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    ASSERT_NE(subject->getBattleActivityUnit(21), nullptr);
    EXPECT_EQ(subject->getBattleActivityUnit(21)->record->nNum, 2u);
    EXPECT_EQ(subject->getBattleActivityUnit(4), nullptr);
    EXPECT_STREQ(subject->get_SubjectName(), "BattleActivity");
    EXPECT_EQ(subject->get_Version(), 1);

    // The factory's kind makes this class.
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> made = Tessarine::QMSubjectFactory::CreateSubject("BattleActivity");
    EXPECT_NE(dynamic_cast<QMBattleActivitySubject*>(made.get()), nullptr);
}

// Counts are matched to entries by nID and taken as they stand: battle 22 gets 4 although its
// record says 0. The second half writes the page and reads it into a fresh subject to show that
// nothing is lost.
TEST_F(QMBattleActivity, PageReadsKnownBattlesAndWritesThemBack) {
    ASSERT_TRUE(Tessarine::LoadSubjectPage(
        *subject, kdx_singlebyte::XString("<BattleActivity TodayLianGongFang=\"2\"><BattleActivity>"
                                          "<BattleActivityUnit nID=\"2\" nNum=\"1\"/>"
                                          "<BattleActivityUnit nID=\"99\" nNum=\"7\"/>"
                                          "<Other nID=\"3\" nNum=\"5\"/>"
                                          "<BattleActivityUnit nID=\"22\" nNum=\"4\"/>"
                                          "</BattleActivity></BattleActivity>")));
    EXPECT_EQ(subject->TodayLianGongFang, 2u);
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 1, 0, 0, 4}))
        << "unknown ids and other children are skipped";

    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("BattleActivity"));
    ASSERT_TRUE(subject->SerializeXml(*node, 0, 0));
    // The inner list has the same name as the page's root node, so the search is for a child of
    // the node just written.
    kdx_singlebyte::XmlNode* list = node->FindFirstNode("BattleActivity");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->m_Nodes.size(), 5u) << "every battle is written, zero counts included";

    stl::shared_ptr<QMBattleActivitySubject> copy = stl::shared_ptr<QMBattleActivitySubject>::make();
    // Initialize builds the entries, so it must come before reading: the page only fills entries
    // that already exist.
    ASSERT_TRUE(copy->Initialize(hero.get(), 1, nullptr));
    ASSERT_TRUE(copy->SerializeXml(*node, 1, 0));
    EXPECT_EQ(copy->TodayLianGongFang, 2u);
    ASSERT_NE(copy->getBattleActivityUnit(22), nullptr);
    EXPECT_EQ(copy->getBattleActivityUnit(22)->nNum, 4u);
    EXPECT_EQ(copy->getBattleActivityUnit(2)->nNum, 1u);
}

// The number is the new count itself. Battle 7 is not in the table, so the call changes nothing
// and adds no entry.
TEST_F(QMBattleActivity, CountsChangeOnlyWithAnOwnerAndAKnownBattle) {
    subject->SynBattleActivityNum(3, 2);
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 2, 0, 0}));
    subject->SynBattleActivityNum(7, 9);
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 2, 0, 0}));

    stl::shared_ptr<QMBattleActivitySubject> loose = stl::shared_ptr<QMBattleActivitySubject>::make();
    // The entries are built without an owner too, which is why battle 3 can be looked up below and
    // shown to be still 0.
    ASSERT_TRUE(loose->Initialize(nullptr, 1, nullptr));
    loose->SynBattleActivityNum(3, 2);
    EXPECT_EQ(loose->getBattleActivityUnit(3)->nNum, 0u) << "no owner, no change";
}

// Packet 381 carries the battle ID and its new count. The refresh does not depend on a match: the
// unknown battle 5 changes no count, yet the second packet raises the refreshes to 2.
TEST_F(QMBattleActivity, CountPacketStoresTheCountAndRefreshesTheScreen) {
    App()->setLeadHero(hero);
    Receive(test_support::IntIntPacketFrame(381, 21, 2));
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 0, 2, 0}));
    EXPECT_EQ(hooks.refreshes, 1);
    Receive(test_support::IntIntPacketFrame(381, 5, 9));
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 0, 2, 0}));
    EXPECT_EQ(hooks.refreshes, 2);
}

TEST_F(QMBattleActivity, NextDayPacketZeroesEveryCountThenStoresTheGrade) {
    App()->setLeadHero(hero);
    // All the counts start above 0, so an entry missed by the reset would show.
    setCounts({3, 1, 2, 2, 5});
    subject->TodayLianGongFang = 1;
    // The packet's value 3 replaces the old grade 1 after the counts are cleared, and the screen
    // is refreshed once for the whole packet, not once per battle.
    Receive(test_support::IntPacketFrame(382, 3));
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(subject->TodayLianGongFang, 3u);
    EXPECT_EQ(hooks.refreshes, 1);

    // The subject's own next day keeps the grade.
    setCounts({1, 1, 1, 1, 1});
    // Called directly, without a packet, there is no new grade to store, so the 3 from before must
    // survive while the counts go to 0.
    subject->OnNextDayUpdateSubject();
    EXPECT_EQ(counts(), (std::vector<uint32_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(subject->TodayLianGongFang, 3u);
}

// The subject belongs to a hero that was never made the lead hero, so the handlers can't find it.
// Its counts and grade stay, but each of the two packets still asks for a refresh.
TEST_F(QMBattleActivity, PacketsWithoutALeadHeroOnlyRefresh) {
    setCounts({1, 0, 0, 0, 0});
    Receive(test_support::IntPacketFrame(382, 2));
    Receive(test_support::IntIntPacketFrame(381, 1, 3));
    EXPECT_EQ(counts(), (std::vector<uint32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(subject->TodayLianGongFang, 0u);
    EXPECT_EQ(hooks.refreshes, 2);
}

}  // namespace qmbattleactivitysubject_test

// The online award: its page, the next award by index, the two requests,
// and packets 369, 370 and 371 through the receive dispatch (371 opening the
// next award's drop list on the main layer when there is one).

#include "subject/QMOnlineAwardSubject.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "unit/QMHeroUnit.h"

namespace qmonlineawardsubject_test {

using capturing_app_support::Bytes;
using capturing_app_support::Frame;
using Tessarine::OnlineAwardAttribute;
using Tessarine::QMHeroUnit;
using Tessarine::QMOnlineAwardSubject;
using Tessarine::theAtt;

// The fixture bundle's drop list with an icon, and one no table holds.
const _GUID kDropList = {0x2C000001, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0x01}};
const _GUID kMissingDropList = {0x2C0000FF, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0xFF}};

// Sets only the two fields these tests rely on: the seconds, which identify the row a lookup
// returned, and the GUID of the drop list.
OnlineAwardAttribute Row(int seconds, const _GUID& dropList) {
    OnlineAwardAttribute row;
    row.seconds = seconds;
    row.itemGuid = dropList;
    return row;
}

// The main layer's hooks, with the drop list shown recorded by its name.
class AwardHooks : public main_layer_hooks_support::RecordingMainLayerHooks {
public:
    // A null list is recorded as the text "null" and not skipped. A call made without a list would
    // then appear as an extra entry and fail the comparison with an empty expectation.
    void openOnlineAwardDropList(Layer_t* l, const Tessarine::ItemDropSumListAttribute* list) override {
        EXPECT_EQ(l, Layer());
        opened.push_back(list ? list->Name.c_str() : "null");
    }
    std::vector<std::string> opened;
};

// Three awards: the fixture's drop list, a missing one, the fixture's again.
class OnlineAward : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    // Saves the global table first, then builds the chain a received packet follows: handler, lead
    // hero, the hero's typed pointer, subject. A missing link would leave the packet without
    // effect.
    void SetUp() override {
        savedAwards = theAtt.onlineAwards;
        savedLoaded = theAtt.globalDatabaseLoaded.load();
        theAtt.onlineAwards = {Row(30, kDropList), Row(600, kMissingDropList), Row(3600, kDropList)};
        theAtt.globalDatabaseLoaded.store(true);
        ASSERT_NO_FATAL_FAILURE(Start("subject_onlineaward"));
        // Puts the handlers for 369, 370 and 371 into the static dispatch table. TearDown has to
        // take them out again by the same ids.
        Tessarine::RegisterOnlineAwardPacketHandlers();
        hero = subject_test_support::MakeHero(10);
        App()->setLeadHero(hero);
        subject = stl::shared_ptr<QMOnlineAwardSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        // AddSubject alone is not what the handlers rely on. They reach the subject through this
        // typed pointer, as PacketsWithoutTheSubjectChangeNothing shows by clearing only the
        // pointer.
        hero->onlineAwardSubject = subject;
        subject->event += KDX::Delegate<void(QMOnlineAwardSubject*)>([this](QMOnlineAwardSubject* s) {
            EXPECT_EQ(s, subject.get());
            ++events;
        });
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        // Start-up may have produced frames and hook calls. Both records are emptied here, so the
        // tests count only their own.
        TakeFrames();
        hooks.Take();
    }
    // Undoes the set-up from the outside in: handlers and hooks first, so nothing can call into
    // the fixture, then the objects, then the application, and the shared table last.
    void TearDown() override {
        for (unsigned short id = 369; id <= 371; ++id)
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The hooks object is a member of this fixture and dies with it, so the application must
        // not keep a pointer to it.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // App() can be null when Start failed. Clearing the lead hero drops the application's
        // reference before the fixture releases its own.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        subject.reset();
        hero.reset();
        ReleaseApp();
        Stop();
        theAtt.onlineAwards = savedAwards;
        theAtt.globalDatabaseLoaded.store(savedLoaded);
    }

    // The field order is the contract with the handler: n1 becomes CD, n2 becomes NA and n3
    // becomes LT. Distinct numbers in the tests make a swapped pair visible.
    static Bytes NextAwardFrame(long long countdown, long long index, long long time) {
        Tessarine::NetPacket_IntIntInt64 packet(369);
        packet.n1 = countdown;
        packet.n2 = index;
        packet.n3 = time;
        return test_support::PacketFrame(packet);
    }

    std::vector<OnlineAwardAttribute> savedAwards;
    bool savedLoaded = false;
    AwardHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
    stl::shared_ptr<QMOnlineAwardSubject> subject;
    int events = 0;
};

TEST(OnlineAwardPage, LoadsAndSavesTheThreeValuesAsReceived) {
    QMOnlineAwardSubject subject;
    EXPECT_TRUE(subject.Initialize(nullptr, 1u << 3, nullptr));
    EXPECT_STREQ("OnlineAward", subject.get_SubjectName());
    EXPECT_EQ(1, subject.get_Version());
    // The time is far above the 32-bit range of about 4.29 billion, so a narrower field would cut
    // it. The negative countdown shows that CD is signed and is not clamped to 0 on loading.
    ASSERT_TRUE(
        Tessarine::LoadSubjectPage(subject, "<OnlineAward LT=\"1700000000123\" NA=\"2\" CD=\"-5\"/>"));
    EXPECT_EQ(1700000000123LL, subject.LT) << "the time keeps 64 bits";
    EXPECT_EQ(2u, subject.NA);
    EXPECT_EQ(-5, subject.CD);

    // Writes with 0 and reads with 1 through the same node. Comparing the two subjects covers all
    // three attributes, the 64-bit time included.
    kdx_singlebyte::XmlNode written;
    ASSERT_TRUE(subject.SerializeXml(written, 0, 0));
    QMOnlineAwardSubject again;
    ASSERT_TRUE(again.SerializeXml(written, 1, 0));
    EXPECT_EQ(subject.LT, again.LT);
    EXPECT_EQ(subject.NA, again.NA);
    EXPECT_EQ(subject.CD, again.CD);

    // Initialize starts over.
    EXPECT_TRUE(again.Initialize(nullptr, 1, nullptr));
    EXPECT_EQ(0, again.LT);
    EXPECT_EQ(0u, again.NA);
    EXPECT_EQ(0, again.CD);
}

TEST_F(OnlineAward, NextAwardIsTheRowAtTheIndexWhileTheTableLasts) {
    struct Case {
        uint32_t index;
        int seconds;  // -1: no award
    };
    // The table has three rows, so 2 is the last valid index and 3 the first one past the end.
    // 0xFFFFFFFF would be -1 if it were read as signed, and must not pass a bounds check that way.
    const Case cases[] = {{0, 30}, {1, 600}, {2, 3600}, {3, -1}, {0xFFFFFFFFu, -1}};
    for (const Case& c : cases) {
        subject->NA = c.index;
        const OnlineAwardAttribute* award = subject->get_NextAward();
        if (c.seconds < 0) {
            EXPECT_EQ(nullptr, award) << c.index;
        } else {
            // ASSERT and not EXPECT, because the next line dereferences the pointer.
            ASSERT_NE(nullptr, award) << c.index;
            EXPECT_EQ(c.seconds, award->seconds) << c.index;
        }
    }
    QMOnlineAwardSubject ownerless;
    EXPECT_EQ(nullptr, ownerless.get_NextAward()) << "no owner, no award";
}

TEST_F(OnlineAward, RequestsAreEmptyFrames) {
    subject->SynchInfo();
    subject->NextOnlineAward();
    // Frames are compared in the order sent: SynchInfo gives 370 and NextOnlineAward gives 369,
    // both without a body.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(370, {}), Frame(369, {})}));
}

TEST_F(OnlineAward, NextAwardPacketStoresCountdownIndexAndTime) {
    Receive(NextAwardFrame(120, 1, 1700000000456LL));
    EXPECT_EQ(120, subject->CD);
    EXPECT_EQ(1u, subject->NA);
    EXPECT_EQ(1700000000456LL, subject->LT);
    EXPECT_EQ(1, events);
    EXPECT_TRUE(hooks.opened.empty()) << "only 371 shows the drop list";
    EXPECT_TRUE(TakeFrames().empty()) << "answers are not answered";
}

TEST_F(OnlineAward, SynchInfoPacketStoresCountdownAndIndex) {
    // Packet 370 carries no time. A value other than 0 is set beforehand so that a handler
    // clearing LT would be noticed.
    subject->LT = 77;
    Receive(test_support::IntIntPacketFrame(370, 45, 2));
    EXPECT_EQ(45, subject->CD);
    EXPECT_EQ(2u, subject->NA);
    EXPECT_EQ(77, subject->LT);
    EXPECT_EQ(1, events);
    EXPECT_TRUE(hooks.opened.empty());
}

TEST_F(OnlineAward, SynchTimePacketShowsTheNextAwardsDropListWhenThereIsOne) {
    struct Case {
        const char* what;
        uint32_t index;
        std::vector<std::string> opened;
    };
    // Index 0 has a row and a list, index 1 has a row whose GUID no table holds, and index 3 has
    // no row. Only the first opens anything; the other two must not call the hook even with null.
    const Case cases[] = {
        {"award with a drop list", 0, {"通用掉落"}},
        {"award whose drop list is missing", 1, {}},
        {"past the table", 3, {}},
    };
    for (const Case& c : cases) {
        // The recorded names and the event count pile up across packets, so both are reset for
        // each case.
        hooks.opened.clear();
        events = 0;
        subject->NA = c.index;
        // Packet 371 brings only the countdown, so the award shown depends on the NA set just
        // above. The countdown is stored and the event raised once in all three cases, with or
        // without a list to open.
        Receive(test_support::IntPacketFrame(371, 9));
        EXPECT_EQ(9, subject->CD) << c.what;
        EXPECT_EQ(1, events) << c.what;
        EXPECT_EQ(c.opened, hooks.opened) << c.what;
    }
}

// The hero is still the lead hero and still holds the subject in its list; only the typed pointer
// is gone. Every packet carries 1, so a CD still at 0 proves that nothing was stored.
TEST_F(OnlineAward, PacketsWithoutTheSubjectChangeNothing) {
    hero->onlineAwardSubject.reset();
    Receive(NextAwardFrame(1, 1, 1));
    Receive(test_support::IntIntPacketFrame(370, 1, 1));
    Receive(test_support::IntPacketFrame(371, 1));
    EXPECT_EQ(0, events);
    EXPECT_EQ(0, subject->CD);
    EXPECT_TRUE(hooks.opened.empty());
}

// RegisterAllFactory fills a static registry, so it is cleared at the end. The cast also checks
// the concrete type and not merely that something was made.
TEST_F(OnlineAward, FactoryMakesTheKind) {
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> made = Tessarine::QMSubjectFactory::CreateSubject("OnlineAward");
    EXPECT_NE(nullptr, subject_test_support::As<QMOnlineAwardSubject>(made));
    Tessarine::QMSubjectFactory::ClearAllFactory();
}

}  // namespace qmonlineawardsubject_test

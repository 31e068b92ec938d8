// The time pool: the page's timers on the stepped clock, starting and
// stopping with their events, the seconds left and passed, creation by name
// with the hero's typed pointer, and packet 103 through the receive dispatch.

#include "subject/QMTimePoolSubject.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "cocos2d/CCTime.h"
#include "net/NetDispatch.h"
#include "net/NetStream.h"
#include "subject/QMSubjectFactory.h"
#include "subject/SubjectPages.h"
#include "unit/QMHeroUnit.h"

namespace qmtimepoolsubject_test {

using capturing_app_support::Bytes;
using Tessarine::QMHeroUnit;
using Tessarine::QMSubjectFactory;
using Tessarine::QMTimePoolSubject;
using Tessarine::TimePoolClassify;

// One call of the subject's event, as plain ints so that whole lists compare in order. A start
// carries the new length in started and 0 in stopped, as in {1, 120, 0}; a stop is the other way
// round, as in {1, 0, 45}.
struct Fired {
    int kind;
    int started;
    int stopped;
    bool operator==(const Fired& o) const {
        return kind == o.kind && started == o.started && stopped == o.stopped;
    }
};

TimePoolClassify Kind(int k) {
    return static_cast<TimePoolClassify>(k);
}

// A subject on the stepped clock, its event recorded.
class QMTimePool : public ::testing::Test {
protected:
    void SetUp() override {
        // The checks expect exact seconds, so the clock is stepped before a timer starts. The
        // setting is made through a static call and outlives the test, hence the way back in
        // TearDown.
        cocos2d::CCClock::useSteppedTime();
        subject = stl::shared_ptr<QMTimePoolSubject>::make();
        ASSERT_TRUE(subject->Initialize(nullptr, 16, nullptr));
        subject->event += KDX::Delegate<void(TimePoolClassify, int, int)>(
            [this](TimePoolClassify kind, int started, int stopped) {
                fired.push_back(Fired{static_cast<int>(kind), started, stopped});
            });
    }
    void TearDown() override { cocos2d::CCClock::useRealTime(); }

    void Load(const char* xml) {
        EXPECT_TRUE(Tessarine::LoadSubjectPage(*subject, kdx_singlebyte::XString(xml))) << xml;
    }
    std::vector<Fired> TakeFired() {
        std::vector<Fired> out;
        out.swap(fired);
        return out;
    }

    stl::shared_ptr<QMTimePoolSubject> subject;
    std::vector<Fired> fired;
};

TEST_F(QMTimePool, PageTimersCountDownOnTheClock) {
    // e is the kind, LastSecs the length and time the seconds left, so kind 2 starts with 300 left
    // of 600. The x child carries kind 3, which is asked for below as a missing kind.
    Load(
        "<TimePool bitClient=\"6\"><t e=\"2\" Synch=\"1\" LastSecs=\"600\" Loop=\"1\" time=\"300\"/>"
        "<x e=\"3\" time=\"5\"/><t e=\"11\"/></TimePool>");
    EXPECT_EQ(subject->clientBits, 6);
    ASSERT_EQ(subject->timers.size(), 2u) << "only \"t\" children";
    EXPECT_TRUE(subject->timers[0].synch);
    EXPECT_TRUE(subject->timers[0].loop);
    EXPECT_EQ(subject->timers[0].length, 600);
    EXPECT_FALSE(subject->timers[1].synch) << "missing attributes read as zero";
    EXPECT_TRUE(fired.empty()) << "a page fires nothing";

    // The advances add up: after 0, 100, 299, 300 and 350 seconds, left is 300 minus the sum and
    // goes below zero, while passed is 600 minus left and stops at 600.
    struct Step {
        double advance;
        int left;
        int passed;
    } steps[] = {
        {0, 300, 300},  {100, 200, 400}, {199, 1, 599}, {1, 0, 600},  // run out: passed is the length
        {50, -50, 600},
    };
    for (const Step& s : steps) {
        cocos2d::CCClock::advance(s.advance);
        EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_FarmField0), s.left) << s.left;
        EXPECT_EQ(subject->GetTimerPassedSecs(Tessarine::TPC_FarmField0), s.passed) << s.left;
    }
    // A timer of length 0 with no time left.
    EXPECT_TRUE(subject->HasTimer(Tessarine::TPC_CemeteryAway));
    EXPECT_EQ(subject->GetTimerPassedSecs(Tessarine::TPC_CemeteryAway), 0);

    // Seconds left is 0 for a missing kind as well as for one that has just run out, so a caller
    // needs HasTimer, or the -1 from the passed seconds, to tell them apart.
    struct Missing {
        int kind;
    } missing[] = {{1}, {3}, {0}, {-1}};
    for (const Missing& m : missing) {
        EXPECT_FALSE(subject->HasTimer(Kind(m.kind))) << m.kind;
        EXPECT_EQ(subject->GetTimerLastSecs(Kind(m.kind)), 0) << m.kind;
        EXPECT_EQ(subject->GetTimerPassedSecs(Kind(m.kind)), -1) << m.kind;
    }

    // A new page replaces every timer; a kind listed twice answers with the first.
    Load(
        "<TimePool><t e=\"1\" LastSecs=\"90\" time=\"30\"/><t e=\"1\" LastSecs=\"90\" "
        "time=\"80\"/></TimePool>");
    // This page has no bitClient, so the 6 of the page before goes back to 0 instead of staying.
    EXPECT_EQ(subject->clientBits, 0);
    EXPECT_FALSE(subject->HasTimer(Tessarine::TPC_FarmField0));
    // The first entry has 30 left of 90, so 60 passed; the second would have given 80 and 10.
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_PetHouse), 30);
    EXPECT_EQ(subject->GetTimerPassedSecs(Tessarine::TPC_PetHouse), 60);
}

TEST_F(QMTimePool, ExtremePageTimesSaturate) {
    // The two times lie at the ends of the 64-bit range. Cut down to their low 32 bits they would
    // read -1 and 1, so INT_MAX and INT_MIN show that the value is clamped. The passed seconds
    // read the length, 60, at both ends.
    Load(
        "<TimePool><t e=\"1\" LastSecs=\"60\" time=\"9223372036854775807\"/>"
        "<t e=\"2\" LastSecs=\"60\" time=\"-9223372036854775807\"/></TimePool>");
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_PetHouse), INT_MAX);
    EXPECT_EQ(subject->GetTimerPassedSecs(Tessarine::TPC_PetHouse), 60);
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_FarmField0), INT_MIN);
    EXPECT_EQ(subject->GetTimerPassedSecs(Tessarine::TPC_FarmField0), 60);
}

TEST_F(QMTimePool, WritingWritesOnlyTheClientBits) {
    subject->AddTimer(Tessarine::TPC_PetHouse, 50, true, true);
    subject->clientBits = 9;
    REF<kdx_singlebyte::XmlNode> node;
    node.CreateInstance(kdx_singlebyte::XString("TimePool"));
    EXPECT_TRUE(subject->SerializeXml(*node, 0, 0));
    EXPECT_STREQ(node->FindAttribValue("bitClient").c_str(), "9");
    EXPECT_TRUE(node->m_Nodes.empty());
}

TEST_F(QMTimePool, StartingReplacesAndStoppingTellsTheLength) {
    subject->AddTimer(Tessarine::TPC_PetHouse, 120, true, false);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 120, 0}}));
    cocos2d::CCClock::advance(20);
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_PetHouse), 100);
    EXPECT_EQ(subject->GetTimerPassedSecs(Tessarine::TPC_PetHouse), 20);

    // The restart at 45 drops the 120-second timer without a stop event; just the new start is
    // told.
    subject->AddTimer(Tessarine::TPC_PetHouse, 45, false, false);
    EXPECT_EQ(subject->timers.size(), 1u) << "one timer a kind";
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_PetHouse), 45);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 45, 0}}));

    // The stop tells 45, the length of the timer that replaced the 120-second one. The second call
    // finds nothing and stays silent.
    subject->DelTimer(Tessarine::TPC_PetHouse);
    subject->DelTimer(Tessarine::TPC_PetHouse);
    EXPECT_FALSE(subject->HasTimer(Tessarine::TPC_PetHouse));
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 0, 45}})) << "nothing for a kind without timer";

    // Kind 0 is never replaced.
    subject->AddTimer(Kind(0), 10, false, false);
    subject->AddTimer(Kind(0), 99, false, false);
    EXPECT_EQ(subject->GetTimerLastSecs(Kind(0)), 10);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 10, 0}}));

    // The server's word: 0 stops, anything else restarts.
    subject->OnServerSynch(Kind(0), 0);
    subject->OnServerSynch(Tessarine::TPC_CemeteryHome, 30);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{0, 0, 10}, {12, 30, 0}}));
    // Kind 0's timer was removed just before, so index 0 is the one the server started, with both
    // flags off.
    EXPECT_FALSE(subject->timers[0].synch);
    EXPECT_FALSE(subject->timers[0].loop);
}

// The application with packet 103's handler, and a lead hero holding the subject.
class QMTimePoolApp : public QMTimePool, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        QMTimePool::SetUp();
        ASSERT_NO_FATAL_FAILURE(Start("subject_timepool"));
        Tessarine::RegisterTimePoolPacketHandlers();
    }
    void TearDown() override {
        Tessarine::NetDispatch::SetGamePacketHandler(103, nullptr);
        // TearDown runs even when Start has failed, so there may be no application. The hero is
        // let go before ReleaseApp because it may hold the subject, whose event points into this
        // fixture.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        QMSubjectFactory::ClearAllFactory();
        ReleaseApp();
        Stop();
        QMTimePool::TearDown();
    }

    static Bytes Frame103(int kind, int seconds) {
        Tessarine::NetPacket_IntInt packet(103);
        packet.n1 = kind;
        packet.n2 = seconds;
        Tessarine::NetWriteStream out;
        EXPECT_TRUE(packet.WriteFrame(out));
        return Bytes(out.buffer.begin(), out.buffer.end());
    }
};

TEST_F(QMTimePoolApp, Packet103StopsOrRestartsTheLeadHerosTimer) {
    subject->AddTimer(Tessarine::TPC_PetHouse, 300, true, true);
    TakeFired();

    // Without a lead hero, or one without the subject, the packet is dropped.
    Receive(Frame103(1, 0));
    App()->setLeadHero(QMHeroUnit::make());
    Receive(Frame103(1, 0));
    EXPECT_TRUE(fired.empty());

    stl::shared_ptr<QMHeroUnit> hero = QMHeroUnit::make();
    // The subject is added to the hero's list and also set as the typed pointer by hand; in the
    // next test both name the same object after FinishLoad.
    ASSERT_TRUE(hero->AddSubject(subject));
    hero->timePoolSubject = subject;
    App()->setLeadHero(hero);

    Receive(Frame103(1, 0));
    EXPECT_FALSE(subject->HasTimer(Tessarine::TPC_PetHouse));
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 0, 300}}));

    Receive(Frame103(1, 120));
    cocos2d::CCClock::advance(20);
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_PetHouse), 100);
    // Takes the timer from 100 back to 120. The restart is told as a plain start, with no stop
    // between the two.
    Receive(Frame103(1, 120));
    EXPECT_EQ(subject->timers.size(), 1u);
    EXPECT_EQ(subject->GetTimerLastSecs(Tessarine::TPC_PetHouse), 120);
    EXPECT_EQ(TakeFired(), (std::vector<Fired>{{1, 120, 0}, {1, 120, 0}}));
    EXPECT_TRUE(TakeFrames().empty()) << "103 is never answered";
}

TEST_F(QMTimePoolApp, MadeByNameAndHeldByTheHerosTypedPointer) {
    // TearDown clears the factories, so a test that makes subjects by name has to register them
    // itself.
    QMSubjectFactory::RegisterAllFactory();
    EXPECT_TRUE(subject_test_support::As<QMTimePoolSubject>(QMSubjectFactory::CreateSubject("TimePool")));

    stl::shared_ptr<QMHeroUnit> hero = subject_test_support::MakeHero(1);
    ASSERT_TRUE(hero->FinishLoad());
    ASSERT_TRUE(hero->timePoolSubject);
    EXPECT_EQ(hero->timePoolSubject.get(), hero->FindSubject("TimePool").get());
    EXPECT_EQ(hero->timePoolSubject->get_Version(), 1);
}

}  // namespace qmtimepoolsubject_test

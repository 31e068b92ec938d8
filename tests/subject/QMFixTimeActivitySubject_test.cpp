// The fixed-time stamina subject (the current period's taken bit, the claim
// with its toasts, request, sound and log, the page keys) and the thief event
// subject (the transfer request, and the transfer reply through the dispatch).

#include "subject/QMFixTimeActivitySubject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RewardSubjectsTestSupport.h"
#include "base/XmlParse.h"
#include "net/NetDispatch.h"
#include "subject/ProgressPacketHandlers.h"
#include "subject/QMRandSceneNpcActivitySubject.h"
#include "subject/QMSubjectFactory.h"
#include "support/MainLayerHooksTestSupport.h"

namespace qmfixtimeactivitysubject_test {

using capturing_app_support::Bytes;
using reward_subjects_test_support::OperateLogFrame;
using Tessarine::QMFixTimeActivitySubject;
using Tessarine::QMRandSceneNpcActivitySubject;

// Stands in for the application's sound output: each call only records the file name, so the claim
// test can tell which sound was asked for. A null name is kept as an empty string.
class SoundApp : public Tessarine::AppDelegate {
public:
    unsigned int PlaySound(const char* file, bool) override {
        sounds.push_back(file ? file : "");
        return 0;
    }
    std::vector<std::string> sounds;
};

// Holds a level 10 hero that already owns the subject, in an application that records sounds. The
// tests reuse the one subject across their cases, so each case sets state, period and flags
// itself.
class FixTimeSubject : public reward_subjects_test_support::HeroAppFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWithHero("subject_fixtime", 10));
        // The claim looks its sound up in the config, so the claim test expects exactly this path
        // after a successful claim.
        App()->getConfig().AddAttribEx("Sound/LevUp") = "sound/levup.wav";
        subject = stl::shared_ptr<QMFixTimeActivitySubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
    }
    void TearDown() override {
        subject.reset();
        HeroAppFixture::TearDown();
    }
    // TakeSounds casts App() to SoundApp without a check, so this must keep returning that class.
    Tessarine::AppDelegate* NewApp() override { return new SoundApp(); }
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> taken;
        // Swapping with an empty vector also clears the record, so a case sees only the sounds of
        // its own claim.
        taken.swap(static_cast<SoundApp*>(App())->sounds);
        return taken;
    }

    stl::shared_ptr<QMFixTimeActivitySubject> subject;
};

TEST_F(FixTimeSubject, TheTakenBitIsTheCurrentPeriods) {
    struct Case {
        int period;
        int flags;
        bool taken;
    };
    // Periods 1, 4 and 7 own the bits 0x1, 0x2 and 0x4. Period 4 with flags 0x5 is untaken,
    // because 0x5 holds only the bits of periods 1 and 7. Any other period tried here has no bit,
    // so even -1, with all bits set, reads as untaken.
    const Case cases[] = {
        {1, 0x1, true}, {1, 0x6, false}, {4, 0x2, true}, {4, 0x5, false}, {7, 0x4, true}, {7, 0x3, false},
        {2, 0x7, false}, {2, -1, false}, {0, -1, false}, {8, -1, false}, {-1, -1, false}, {7, -1, true},
    };
    for (const Case& c : cases) {
        subject->StartFixTimeActivity(1, c.period);
        subject->SetRewardFlg(c.flags);
        EXPECT_EQ(c.taken, subject->GetRewardFlg()) << c.period << " / " << c.flags;
    }
}

TEST_F(FixTimeSubject, TheClaimSendsOnlyForAnOpenUntakenPeriod) {
    struct Case {
        const char* what;
        int open;
        int period;
        int flags;
        bool sent;
        const char* toast;
    };
    // The state is tested before the taken bit, and only the value 1 is open. Flags 0x3 mark
    // periods 1 and 4, so period 7 can still be claimed. Period 2 has no bit, so 0x7 does not stop
    // its claim.
    const Case cases[] = {
        {"closed", 0, 1, 0, false, "当前不是活动时间"},
        {"state other than 1 counts as closed", 4, 4, 0, false, "当前不是活动时间"},
        {"closed wins over taken", 0, 4, 0x2, false, "当前不是活动时间"},
        {"taken", 1, 4, 0x2, false, "你己经领取过体力"},
        {"open, untaken", 1, 7, 0x3, true, ""},
        {"open in an unknown period", 1, 2, 0x7, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        subject->StartFixTimeActivity(c.open, c.period);
        subject->SetRewardFlg(c.flags);
        EXPECT_EQ(c.sent, subject->GetStaminaValue());
        EXPECT_EQ(c.toast, test_support::TakeToast());
        const std::vector<Bytes> frames = TakeFrames();
        const std::vector<std::string> sounds = TakeSounds();
        if (c.sent) {
            // The order matters: the claim request 322 goes out first, the operation log frame
            // after it. ASSERT stops the test before a missing frame would be indexed.
            ASSERT_EQ(2u, frames.size());
            EXPECT_EQ(test_support::IntPacketFrame(322, 0), frames[0]);
            EXPECT_EQ(OperateLogFrame(16, 0, 0), frames[1]);
            EXPECT_EQ(std::vector<std::string>{"sound/levup.wav"}, sounds);
        } else {
            EXPECT_TRUE(frames.empty());
            EXPECT_TRUE(sounds.empty());
        }
    }
}

TEST_F(FixTimeSubject, WithoutAnOwnerNothingIsSent) {
    stl::shared_ptr<QMFixTimeActivitySubject> loose = stl::shared_ptr<QMFixTimeActivitySubject>::make();
    // The state is open, so the claim cannot fail as closed. What stops it is the missing owner,
    // and that refusal shows no toast.
    loose->StartFixTimeActivity(1, 1);
    EXPECT_FALSE(loose->GetStaminaValue());
    EXPECT_EQ("", test_support::TakeToast());
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(FixTimeSubject, ThePageKeepsTheStateAndTheTakenSetButNotThePeriod) {
    kdx_singlebyte::XmlParse doc;
    ASSERT_NE(nullptr, doc.Parse("<FixTime StartStamina=\"1\" bGetRewardFlg=\"5\"/>", static_cast<unsigned long>(-1)));
    // A second argument of 1 reads the page into the subject, and 0 writes it out. Flags 5 are 0x1
    // and 0x4, so periods 1 and 7 count as taken.
    ASSERT_TRUE(subject->SerializeXml(doc, 1, 0));
    EXPECT_EQ(1, subject->StartStamina);
    EXPECT_EQ(5, subject->bGetRewardFlg);
    EXPECT_TRUE(subject->IsStaminaRunning());

    // A period other than 0 is set before saving, so it would show up in the copy if the page
    // carried it.
    subject->period = 7;
    kdx_singlebyte::XmlParse saved;
    ASSERT_TRUE(subject->SerializeXml(saved, 0, 0));
    stl::shared_ptr<QMFixTimeActivitySubject> copy = stl::shared_ptr<QMFixTimeActivitySubject>::make();
    ASSERT_TRUE(copy->SerializeXml(saved, 1, 0));
    EXPECT_EQ(1, copy->StartStamina);
    EXPECT_EQ(5, copy->bGetRewardFlg);
    EXPECT_EQ(0, copy->period);
}

TEST(FixTimeKinds, TheFactoryMakesBothKindsWithVersionZero) {
    // The registry is static and shared with other tests. It is emptied first, so both kinds come
    // from this registration, and again at the end, so nothing stays behind.
    Tessarine::QMSubjectFactory::ClearAllFactory();
    Tessarine::QMSubjectFactory::RegisterAllFactory();
    stl::shared_ptr<Tessarine::QMSubject> fixTime = Tessarine::QMSubjectFactory::CreateSubject("FixTime");
    stl::shared_ptr<Tessarine::QMSubject> thief = Tessarine::QMSubjectFactory::CreateSubject("RandSceneNpc");
    ASSERT_TRUE(fixTime && thief);
    EXPECT_NE(nullptr, dynamic_cast<QMFixTimeActivitySubject*>(fixTime.get()));
    EXPECT_NE(nullptr, dynamic_cast<QMRandSceneNpcActivitySubject*>(thief.get()));
    EXPECT_EQ(0, fixTime->get_Version());
    EXPECT_EQ(0, thief->get_Version());
    Tessarine::QMSubjectFactory::ClearAllFactory();
}

// The subject is made but not added to the hero here, because one test needs it without an owner
// first.
class ThiefSubject : public reward_subjects_test_support::HeroAppFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWithHero("subject_thief", 10));
        Tessarine::RegisterProgressPacketHandlers();
        subject = stl::shared_ptr<QMRandSceneNpcActivitySubject>::make();
    }
    void TearDown() override {
        // The dispatch outlives the fixture, so these handlers are taken out by hand before the
        // hero goes.
        for (unsigned short id : {134, 239, 320, 321, 366, 384, 386})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        // The hooks object is a member of this fixture, so the application must not keep a pointer
        // to it beyond the test.
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        subject.reset();
        HeroAppFixture::TearDown();
    }

    main_layer_hooks_support::RecordingMainLayerHooks hooks;
    stl::shared_ptr<QMRandSceneNpcActivitySubject> subject;
};

TEST_F(ThiefSubject, TheTransferIsAskedOnlyForAnOwnedSubject) {
    // A state other than 0 makes the reset visible when the subject joins the hero below.
    subject->state = 4;
    subject->Transmit();
    EXPECT_TRUE(TakeFrames().empty()) << "no owner";

    ASSERT_TRUE(hero->AddSubject(subject));
    EXPECT_EQ(0, subject->state) << "joining the hero starts it over";
    EXPECT_EQ(hero.get(), subject->owner);
    subject->Transmit();
    EXPECT_EQ(std::vector<Bytes>{test_support::IntIntPacketFrame(366, 0, 0)}, TakeFrames());
}

TEST_F(ThiefSubject, TheTransferReplyClosesTwoDialogsOnlyWhenDone) {
    ASSERT_TRUE(hero->AddSubject(subject));
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    // Frames and hook calls left over from entering the scene are dropped, so the checks below see
    // only what the replies cause.
    TakeFrames();
    hooks.Take();
    // The first value of the reply decides: 0 closes nothing, 1 closes the topmost dialog twice.
    Receive(test_support::IntIntPacketFrame(366, 0, 0));
    EXPECT_EQ("", hooks.Take());
    Receive(test_support::IntIntPacketFrame(366, 1, 0));
    EXPECT_EQ("closeTopmostUI(); closeTopmostUI()", hooks.Take());
    EXPECT_TRUE(TakeFrames().empty());
}

}  // namespace qmfixtimeactivitysubject_test

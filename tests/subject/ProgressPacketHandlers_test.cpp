// The progress packets whose subjects and dialogs come later: each reaches
// the main game layer's part (through the scene hooks) only when the layer,
// the hero and the subject it names are there.
#include "subject/ProgressPacketHandlers.h"

#include <gtest/gtest.h>

#include <string>

#include "SubjectTestSupport.h"
#include "app/AppDelegate.h"
#include "app/CapturingAppSupport.h"
#include "net/NetDispatch.h"
#include "net/packets/ProgressPackets.h"
#include "support/GameTestSupport.h"
#include "support/MainLayerHooksTestSupport.h"
#include "unit/QMHeroUnit.h"

namespace progresspackethandlers_test {

using capturing_app_support::Bytes;
using Tessarine::QMHeroUnit;

class ProgressPackets : public ::testing::Test, protected capturing_app_support::CapturingApp {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start("progress_packets"));
        // The handlers go into a dispatch table reached through static calls, which outlives this
        // fixture; TearDown therefore sets the entries back to null by id.
        Tessarine::RegisterProgressPacketHandlers();
        hero = QMHeroUnit::make();
        App()->setLeadHero(hero);
        Tessarine::AppDelegate::setSceneHooks(&hooks);
        // Frames sent while the application started are dropped, so later checks see only what a
        // test caused.
        TakeFrames();
    }
    void TearDown() override {
        for (unsigned short id : {134, 239, 320, 321, 366, 384, 386})
            Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        Tessarine::AppDelegate::setSceneHooks(nullptr);
        // A failed Start can leave no application, and TearDown still runs then, hence the check.
        if (App()) App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
        ReleaseApp();
        Stop();
    }

    // Entering the main layer may itself send frames and call hooks, so both records are emptied
    // before the test goes on. The assertion inside needs a void function, and callers wrap the
    // call because a fatal failure here would end only this helper.
    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
        TakeFrames();
        hooks.Take();
    }
    // Packet 384 carries a kind that chooses the meaning of the value: the tests use kind 0 for
    // the current day and kind 2 for the flags.
    static Bytes SevenDay(unsigned int kind, unsigned int value) {
        Tessarine::NetPacket_LoginSevenDay packet(384);
        packet.kind = kind;
        packet.value = value;
        return test_support::PacketFrame(packet);
    }
    // Packet 386 reads its value by kind: a count for kind 0, award flags for kind 1, and a new
    // day for kind 2. The type matters for the count.
    static Bytes Active(unsigned int type, unsigned int value, unsigned int kind) {
        Tessarine::NetPacket_Active packet(386);
        packet.activityType = type;
        packet.value = value;
        packet.kind = kind;
        return test_support::PacketFrame(packet);
    }

    main_layer_hooks_support::RecordingMainLayerHooks hooks;
    stl::shared_ptr<QMHeroUnit> hero;
};

TEST_F(ProgressPackets, WithoutTheMainLayerNothingIsShown) {
    // The hero is set and only the layer is absent. The first four packets are ones that call a
    // hook once the town is entered, so the empty record can be put down to the layer.
    Receive(test_support::IntPacketFrame(239, 0));
    Receive(test_support::IntPacketFrame(320, 5));
    Receive(SevenDay(0, 3));
    Receive(Active(0, 1, 2));
    Receive(test_support::IntIntPacketFrame(366, 1, 0));
    EXPECT_EQ("", hooks.Take());
}

// Each reply in the town, in the order the server may send them.
TEST_F(ProgressPackets, RepliesReachTheirDialogs) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    struct Case {
        const char* what;
        Bytes frame;
        std::string calls;
    };
    // An empty string in the last column means the packet must be accepted without a hook call.
    // Kind 1 of packet 384 and kind 9 of packet 386 are both unknown, yet only the first still
    // refreshes its dialog.
    const Case cases[] = {
        {"login reward opens", test_support::IntPacketFrame(239, 0), "openLandReward()"},
        {"reward count", test_support::IntPacketFrame(320, 7), "synLandRewardNum(7)"},
        {"award flag: subject still to come", test_support::IntPacketFrame(321, 1), ""},
        {"hometown: no such subject", test_support::IntPacketFrame(134, 9), ""},
        {"seven-day current day", SevenDay(0, 3), "updateLoginSevenDay()"},
        {"seven-day flags", SevenDay(2, 0x5), "updateLoginSevenDay()"},
        {"seven-day unknown kind still refreshes", SevenDay(1, 0), "updateLoginSevenDay()"},
        {"activeness new day", Active(0, 0, 2), "refreshActiveLayre(0)"},
        {"activeness awards taken", Active(0, 0x3, 1), "refreshActiveLayre(1)"},
        {"activeness count", Active(4, 20, 0), ""},
        {"activeness unknown kind", Active(0, 0, 9), ""},
    };
    for (const Case& c : cases) {
        // Take empties the record on each round, so a call left over from one case can't satisfy
        // or spoil the next.
        Receive(c.frame);
        EXPECT_EQ(c.calls, hooks.Take()) << c.what;
    }
    EXPECT_TRUE(TakeFrames().empty()) << "replies are not answered";
}

// 366 closes the two dialogs of the transfer only for a hero with the
// random-scene-NPC subject and a first value of 1.
TEST_F(ProgressPackets, TheRandomNpcTransferClosesTwoDialogs) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    // The layer and the hero are present and the first value is right, so the absent subject is
    // the one condition that fails.
    Receive(test_support::IntIntPacketFrame(366, 1, 0));
    EXPECT_EQ("", hooks.Take()) << "no subject";

    // The probe stands in for the real subject by its name alone, so the handler is expected to
    // find the subject by that name.
    ASSERT_TRUE(hero->AddSubject(stl::shared_ptr<subject_test_support::ProbeSubject>::make("RandSceneNpc")));
    // Values 0 and 2 bracket the accepted 1, so a handler that merely tested for nonzero would
    // fail on the second packet.
    Receive(test_support::IntIntPacketFrame(366, 0, 0));
    Receive(test_support::IntIntPacketFrame(366, 2, 1));
    EXPECT_EQ("", hooks.Take()) << "not transferred";
    Receive(test_support::IntIntPacketFrame(366, 1, 0));
    // A single packet must give two separate close calls, one for each dialog.
    EXPECT_EQ("closeTopmostUI(); closeTopmostUI()", hooks.Take());

    // The fixture still holds the hero with its subject; only the application's link to it is cut,
    // so this isolates the lead hero check.
    App()->setLeadHero(stl::shared_ptr<QMHeroUnit>());
    Receive(test_support::IntIntPacketFrame(366, 1, 0));
    EXPECT_EQ("", hooks.Take()) << "no hero";
}

}  // namespace progresspackethandlers_test

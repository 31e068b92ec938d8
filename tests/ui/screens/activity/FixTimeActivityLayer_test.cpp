// The fixed-time stamina screen: the lamp and the two buttons as the current
// period's taken bit says, the claim with its request and toasts, and the
// reward-flag packet that pours the oil and lights the lamp once the can is
// back (stepped clock).

#include "ui/screens/activity/FixTimeActivityLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CommonSprite.h"
#include "ui/screens/activity/FixTimeActivityTestSupport.h"

namespace fixtimeactivitylayer_test {

using fixtime_test_support::FixTimeFixture;
using Tessarine::CFixTimeActivityLayer;

// The sent frames, each as its raw bytes, so one EXPECT_EQ can check their number, order and
// content together.
typedef std::vector<std::vector<unsigned char>> Frames;

class FixTimeScreenTest : public FixTimeFixture {
protected:
    // Feeds packet 324 through the real receive dispatch with the taken set in n1, one bit per
    // period, so the registered handler runs rather than the screen being called directly.
    void receiveTaken(int flags) {
        Tessarine::NetPacket_Int packet(324);
        packet.n1 = flags;
        test_support::ReceiveGamePacket(*app, packet);
    }
    // Builds the whole frame expected for log packet 240, to be compared byte for byte with what
    // the screen sent.
    static std::vector<unsigned char> logFrame(int a, int b, int c) {
        Tessarine::NetPacket_IntIntInt log(240);
        log.n1 = a;
        log.n2 = b;
        log.n3 = c;
        return test_support::PacketFrame(log);
    }
};

TEST_F(FixTimeScreenTest, OpeningOnATakenPeriodShowsTheLampLit) {
    // The taken bit goes with the period number given here: the tests pair 1 with 0x1, 4 with 0x2
    // and 7 with 0x4.
    period(1, 4, 0x2);
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(lit());
    EXPECT_FALSE(shown(screen, CFixTimeActivityLayer::kDarkTag));
    EXPECT_FALSE(enabled(CFixTimeActivityLayer::kAddLightTag));
    EXPECT_FALSE(enabled(CFixTimeActivityLayer::kAddStaminaTag));
    EXPECT_FALSE(shown(screen, CFixTimeActivityLayer::kOilCanTag));
}

TEST_F(FixTimeScreenTest, OutsideTheKnownPeriodsTheLampIsDarkAndTheClaimIsRefused) {
    // All three taken bits are set, yet the lamp must stay dark and both buttons enabled: the bits
    // count only while a known period is current.
    period(0, 2, 0x7);
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(dark());
    EXPECT_TRUE(enabled(CFixTimeActivityLayer::kAddLightTag));
    EXPECT_TRUE(enabled(CFixTimeActivityLayer::kAddStaminaTag));

    app->sounds.clear();  // the opening's own sound
    screen->btnAddLight(nullptr);
    EXPECT_EQ("当前不是活动时间", lastToast());
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_TRUE(enabled(CFixTimeActivityLayer::kAddLightTag)) << "nothing was sent";
    EXPECT_TRUE(app->sounds.empty());
}

TEST_F(FixTimeScreenTest, ATakenPeriodIsRefusedWithItsOwnToast) {
    period(1, 7, 0x4);
    ASSERT_NE(nullptr, open());
    // Calling the callback directly bypasses the disabled menu item, so this reaches the
    // callback's own check of the taken bit.
    screen->btnAddStamina(nullptr);
    EXPECT_EQ("你己经领取过体力", lastToast());
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(FixTimeScreenTest, EitherButtonClaimsAndTheOilButtonWaitsForTheServer) {
    for (bool light : {true, false}) {
        SCOPED_TRACE(light ? "add light" : "add stamina");
        // Each pass starts again from an untaken period, so the second button is tried under the
        // same conditions as the first.
        period(1, 1, 0);
        ASSERT_NE(nullptr, open());
        ASSERT_TRUE(enabled(CFixTimeActivityLayer::kAddLightTag));
        app->sounds.clear();
        if (light)
            screen->btnAddLight(nullptr);
        else
            screen->btnAddStamina(nullptr);
        // One claim sends two frames in this order: request 322 carrying 0, then the log entry 16,
        // 0, 0.
        EXPECT_EQ((Frames{test_support::IntPacketFrame(322, 0), logFrame(16, 0, 0)}), takeFrames());
        EXPECT_EQ(std::vector<std::string>{"sound/levup.wav"}, app->sounds);
        EXPECT_FALSE(enabled(CFixTimeActivityLayer::kAddLightTag));
        EXPECT_TRUE(dark()) << "the lamp waits for the server";
        // The claim left the oil button disabled. Closing here makes the next pass open the screen
        // again, and its first assertion then proves that opening enables the button.
        mainLayer->closeTopmostUI();
        frame(0.0f);
    }
}

TEST_F(FixTimeScreenTest, TheTakenSetLightsTheLampOnlyOnceTheCanIsBack) {
    period(1, 1, 0);
    ASSERT_NE(nullptr, open());
    // Remembered so the end of the test can show that the packet animated this same screen instead
    // of replacing it.
    CFixTimeActivityLayer* kept = screen;
    receiveTaken(0x1);
    EXPECT_EQ(0x1, fixTime->bGetRewardFlg);
    EXPECT_FALSE(enabled(CFixTimeActivityLayer::kAddStaminaTag)) << "the period is taken at once";
    // The dark mark goes as soon as the packet arrives, but the lit one comes only after the pour,
    // so in between neither dark nor lit shows.
    EXPECT_FALSE(shown(screen, CFixTimeActivityLayer::kDarkTag));
    frame(0.0f);
    EXPECT_TRUE(shown(screen, CFixTimeActivityLayer::kOilCanTag)) << "the can comes out";

    run(0.6f);
    cocos2d::CCNode* can = Tessarine::NodeUtil::getDeepChildByTag(screen, CFixTimeActivityLayer::kOilCanTag);
    ASSERT_NE(nullptr, can);
    EXPECT_TRUE(shown(screen, CFixTimeActivityLayer::kPourTag)) << "the oil pours after the tilt";
    EXPECT_FALSE(lit());

    // The clock now stands at 0.6 + 0.35 = 0.95 s, just short of the change. The next 0.1 s brings
    // it to 1.05 s, so the two checks bracket the moment the lamp lights.
    run(0.35f);
    EXPECT_FALSE(lit()) << "still pouring before the second";
    // The two buttons part here: the stamina button went off with the packet, while the oil button
    // stays on until the lamp is lit.
    EXPECT_TRUE(enabled(CFixTimeActivityLayer::kAddLightTag));

    run(0.1f);
    frame(0.0f);
    EXPECT_TRUE(lit());
    EXPECT_FALSE(shown(screen, CFixTimeActivityLayer::kOilCanTag));
    EXPECT_NEAR(0.0f, can->getRotation(), 0.01f) << "the can stands upright again";
    EXPECT_FALSE(enabled(CFixTimeActivityLayer::kAddLightTag));
    run(0.5f);
    EXPECT_FALSE(shown(screen, CFixTimeActivityLayer::kPourTag)) << "the pour ends hidden";
    EXPECT_EQ(kept, mainLayer->getFixTimeActivityLayer());
    EXPECT_TRUE(takeFrames().empty()) << "the packet is not answered";
}

TEST_F(FixTimeScreenTest, ASecondPacketMidwayStartsTheCanOverUpright) {
    period(1, 4, 0);
    ASSERT_NE(nullptr, open());
    receiveTaken(0x2);
    run(0.25f);
    // Arrives 0.25 s into the first animation, when the can may already be partly tilted.
    receiveTaken(0x2);
    // Counted from the second packet, since the restarted sequence needs its full second again;
    // 1.30 s have then passed since the first.
    run(1.05f);
    frame(0.0f);
    EXPECT_TRUE(lit());
    cocos2d::CCNode* can = Tessarine::NodeUtil::getDeepChildByTag(screen, CFixTimeActivityLayer::kOilCanTag);
    ASSERT_NE(nullptr, can);
    // If the restart kept the angle reached so far and tilted from there, the can would end off
    // upright by that amount.
    EXPECT_NEAR(0.0f, can->getRotation(), 0.01f);
}

// Before the screen was ever opened the packet builds it and stores the set:
// the next opening shows the lamp lit.
TEST_F(FixTimeScreenTest, ATakenSetBeforeOpeningIsKeptForTheOpening) {
    period(1, 7, 0);
    receiveTaken(0x4);
    EXPECT_EQ(0x4, fixTime->bGetRewardFlg);
    // Longer than the whole can animation, so the lamp is checked in its settled state and not
    // midway.
    run(1.1f);
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(lit());
    EXPECT_FALSE(enabled(CFixTimeActivityLayer::kAddStaminaTag));
}

TEST_F(FixTimeScreenTest, WithoutTheSubjectTheTakenSetIsDroppedAndTheButtonsDoNothing) {
    period(1, 1, 0);
    ASSERT_NE(nullptr, open());
    // The hero holds the subject both in this member and in the map by name. Both must go, or a
    // lookup through the other would still find it.
    hero->fixTimeSubject.reset();
    hero->subjectsByName.erase(kdx_singlebyte::XString("FixTime"));
    receiveTaken(0x1);
    // The fixture's own reference keeps the subject alive after the hero drops it, so its flags
    // can still be read and must be unchanged.
    EXPECT_EQ(0, fixTime->bGetRewardFlg);
    screen->btnAddStamina(nullptr);
    EXPECT_TRUE(takeFrames().empty());
    EXPECT_EQ("", lastToast());
    EXPECT_TRUE(enabled(CFixTimeActivityLayer::kAddLightTag));
}

}  // namespace fixtimeactivitylayer_test

/*
 * Feeds the lottery replies 344 to 354 through the receive dispatch and checks where their fields
 * end up. The luxury and normal subjects take their numbers whether or not a screen exists, while
 * the wheels take records and awards only when shown. The timer tests give a subject the same
 * seconds by page and by reply, then move the clock to compare the countdowns. The award test
 * calls ShowLotteryAward directly, without a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/NetDispatch.h"
#include "subject/SubjectPages.h"
#include "support/GameTestSupport.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/activity/LotteryPacketHandlers.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace lotterypackethandlers_test {

using namespace lottery_test_support;

// Every answer arrives as a frame through the real receive dispatch.
class LotteryHandlersTest : public LotteryFixture {
protected:
    void SetUp() override {
        LotteryFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        Tessarine::RegisterLotteryPacketHandlers();
    }
    void TearDown() override {
        // The dispatch keeps its handlers beyond the fixture, so they are emptied here, before the
        // screen and subjects they write to are torn down.
        for (unsigned short id : {344, 345, 346, 347, 348, 349, 350, 351, 352, 353, 354}) Tessarine::NetDispatch::SetGamePacketHandler(id, nullptr);
        LotteryFixture::TearDown();
    }
    void receive(Tessarine::NetPacket& packet) { test_support::ReceiveGamePacket(*app, packet); }
};

// With the screen closed the packets still reach the subjects.
TEST_F(LotteryHandlersTest, TheSubjectsTakeTheirFieldsWithTheScreenClosed) {
    Tessarine::NetPacket_IntInt reply344(344);
    reply344.n1 = 4;
    reply344.n2 = 37;
    receive(reply344);
    EXPECT_EQ(4u, luxury->Free);
    EXPECT_EQ(37u, luxury->Shoots);

    Tessarine::NetPacket_Int award345(345);
    // A negative value shows that the award state keeps its sign.
    award345.n1 = -2;
    receive(award345);
    EXPECT_EQ(-2, luxury->Award);

    Tessarine::NetPacket_Int taken350(350);
    // 0x14 has bits 2 and 4 set: offers 2 and 4 are taken.
    taken350.n1 = 0x14;
    receive(taken350);
    EXPECT_EQ(0x14u, luxury->redeemItem);

    // The cool-down of 351 is sign-extended (a negative one is over); that of
    // 352 is taken as it is. Both are seconds left.
    Tessarine::NetPacket_IntIntInt reply351(351);
    reply351.n1 = 1;
    reply351.n2 = 3;
    reply351.n3 = -5;
    receive(reply351);
    EXPECT_EQ(1u, normal->Free);
    EXPECT_EQ(3u, normal->Times);
    EXPECT_EQ(0, normal->CoolDownLeft());

    Tessarine::NetPacket_LotteryDrawInfo info352(352);
    info352.freeDraws = 2;
    // This is 4294967280 seconds; sign-extended it would be -16 and read as over.
    info352.coolDown = 0xFFFFFFF0u;
    info352.drawsLeft = 4;
    receive(info352);
    EXPECT_EQ(2u, normal->Free);
    EXPECT_EQ(4u, normal->Times);
    EXPECT_EQ(static_cast<int64_t>(0xFFFFFFF0u), normal->CoolDownLeft());

    Tessarine::NetPacket_ShootSunInfo info346(346);
    info346.freeDraws = 1;
    info346.activityTime = 900;
    info346.drawsMade = 12;
    info346.awardState = 3;
    receive(info346);
    EXPECT_EQ(1u, luxury->Free);
    EXPECT_EQ(900u, luxury->TimeLeft());
    EXPECT_EQ(12u, luxury->Shoots);
    EXPECT_EQ(3, luxury->Award);
    // The event still has 900 seconds, so the toast for a closed event stays away.
    EXPECT_EQ("", lastToast());
    // Nothing built the screen.
    EXPECT_TRUE(sentIds().empty());
}

// The display packets reach a wheel only while it is shown.
TEST_F(LotteryHandlersTest, RecordsReachOnlyTheShownWheel) {
    Wheel* luxuryWheel = openLuxury();
    ASSERT_NE(nullptr, luxuryWheel);
    NormalWheel* normalWheel = screen->getNormalLayer();
    ASSERT_FALSE(normalWheel->isVisible());
    Tessarine::NetPacket_ShootSunRecords all347 = RecordsPacket(347, {{"甲", 1}});
    Tessarine::NetPacket_ShootSunRecords all353 = RecordsPacket(353, {{"乙", 2}});
    Tessarine::NetPacket_ShootSunRecords top349 = RecordsPacket(349, {{"丙", 3}});
    Tessarine::NetPacket_IntString one348 = WinPacket(348, 4, "丁");
    Tessarine::NetPacket_IntString one354 = WinPacket(354, 5, "戊");
    receive(all347);
    receive(all353);
    receive(top349);
    receive(one348);
    receive(one354);
    // The replies 347 and 349 leave one record between them, and 348 adds its line at the end,
    // index 1. Item 4 is 精铁 in the fixture's table. 353 and 354 belong to the normal wheel, which
    // is hidden and stays empty.
    ASSERT_EQ(2u, luxuryWheel->getRecords().size());
    EXPECT_EQ("丁 人品爆发，在豪华转盘中获得：精铁", std::string(luxuryWheel->getRecords()[1].c_str()));
    EXPECT_TRUE(normalWheel->getRecords().empty());

    // The closed screen takes none.
    screen->setVisible(false);
    receive(one348);
    // Hiding the screen is enough to stop the record: the count stays at 2.
    EXPECT_EQ(2u, luxuryWheel->getRecords().size());
}

// The free draw's cool-down means the same whether the hero's page or a
// draw reply brought it: the wheel counts down the seconds left, and once
// they have passed the next single draw is free.
TEST_F(LotteryHandlersTest, TheCoolDownOfThePageAndOfTheRepliesAgree) {
    ASSERT_NE(nullptr, open());
    NormalWheel* wheel = screen->getNormalLayer();
    ASSERT_NE(nullptr, wheel);
    Tessarine::TimeCountCtl* timer = dynamic_cast<Tessarine::TimeCountCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(wheel, NormalWheel::kCoolDownTag));
    ASSERT_NE(nullptr, timer);
    const struct {
        const char* from;
        std::function<void()> deliver;
    } sources[] = {
        {"page", [this] {
             // Loading the page fills the subject alone, so the wheel is told to read it; the two
             // replies refresh the wheel themselves. A failed ASSERT leaves only this lambda, and
             // the loop still goes on to its checks.
             ASSERT_TRUE(Tessarine::LoadSubjectPage(*normal, "<LotteryDraw Free=\"1\" Times=\"0\" CD=\"600\"/>"));
             screen->getNormalLayer()->InitData();
         }},
        {"state reply 352", [this] {
             Tessarine::NetPacket_LotteryDrawInfo info(352);
             info.freeDraws = 1;
             info.coolDown = 600;
             receive(info);
         }},
        {"draw reply 351", [this] {
             Tessarine::NetPacket_IntIntInt reply(351);
             reply.n1 = 1;
             reply.n3 = 600;
             receive(reply);
         }},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.from);
        // Without coins the 5000 for a paid draw cannot be met, so TestShoot succeeds only when
        // the draw is free.
        hero->currencies[Tessarine::MoneyClassify_Copper] = 0;
        s.deliver();
        EXPECT_EQ(600u, timer->getLastSecs());
        EXPECT_TRUE(shown(wheel, Wheel::kOneCostTag));
        // Cooling down: the single draw costs coins the hero lacks.
        EXPECT_FALSE(normal->TestShoot(0, true));
        // clearToasts also runs 0.3 seconds, so the next two checks fall at about 300.3 and 601.6
        // seconds, either side of the 600.
        clearToasts();
        frame(300.0f);
        EXPECT_FALSE(normal->TestShoot(0, true));
        clearToasts();
        frame(301.0f);
        EXPECT_TRUE(normal->TestShoot(0, true));
        EXPECT_TRUE(shown(wheel, Wheel::kFreeLabelTag));
    }
}

// The luxury event's time: seconds left in the page and in 346 alike, counted
// down from when it arrived.
TEST_F(LotteryHandlersTest, TheLuxuryEventTimeOfThePageAndOfTheStateReplyAgree) {
    const struct {
        const char* from;
        std::function<void()> deliver;
    } sources[] = {
        {"page", [this] {
             ASSERT_TRUE(Tessarine::LoadSubjectPage(*luxury, "<ShootSun Free=\"1\" Shoots=\"0\" Time=\"600\"/>"));
         }},
        {"state reply 346", [this] {
             Tessarine::NetPacket_ShootSunInfo info(346);
             info.freeDraws = 1;
             info.activityTime = 600;
             receive(info);
         }},
    };
    // Opening delivers a state reply of its own with 3600 seconds, so it has to come before the
    // sources set 600.
    Wheel* wheel = openLuxury();
    ASSERT_NE(nullptr, wheel);
    Tessarine::TimeCountCtl* timer = dynamic_cast<Tessarine::TimeCountCtl*>(
        Tessarine::NodeUtil::getDeepChildByTag(wheel, Wheel::kEventTimerTag));
    ASSERT_NE(nullptr, timer);
    for (const auto& s : sources) {
        SCOPED_TRACE(s.from);
        s.deliver();
        EXPECT_EQ(600u, luxury->TimeLeft());
        // Called by hand for both sources, as the page is loaded into the subject alone.
        wheel->RefreshTime();
        EXPECT_EQ(600u, timer->getLastSecs());
        frame(300.0f);
        EXPECT_EQ(300u, luxury->TimeLeft());
        frame(301.0f);
        // 601 seconds have now passed; the unsigned time left stops at 0 instead of wrapping.
        EXPECT_EQ(0u, luxury->TimeLeft());
    }
}

TEST_F(LotteryHandlersTest, RepliesRefreshTheShownWheel) {
    Wheel* luxuryWheel = openLuxury();
    ASSERT_NE(nullptr, luxuryWheel);
    Tessarine::NetPacket_IntInt reply344(344);
    reply344.n2 = 41;
    receive(reply344);
    EXPECT_EQ("41", text(luxuryWheel, Wheel::kPointsTag));

    // The normal state reply brings the normal wheel back.
    Tessarine::NetPacket_LotteryDrawInfo info352(352);
    info352.freeDraws = 3;
    receive(info352);
    NormalWheel* normalWheel = screen->getNormalLayer();
    EXPECT_TRUE(normalWheel->isVisible());
    EXPECT_EQ("3", text(normalWheel, NormalWheel::kFreeCountTag));
    Tessarine::NetPacket_IntIntInt reply351(351);
    reply351.n1 = 0;
    reply351.n2 = 1;
    receive(reply351);
    EXPECT_EQ("0", text(normalWheel, NormalWheel::kFreeCountTag));
    // One draw used of the 5 allowed at VIP 0 leaves 4.
    EXPECT_EQ("4", text(normalWheel, NormalWheel::kDrawsLeftTag));
}

TEST_F(LotteryHandlersTest, TheAwardDisplayTurnsOnlyTheShownWheelOfItsKind) {
    ASSERT_NE(nullptr, openLuxury());
    // The refused kinds come first, since the accepted one leaves the wheel spinning.
    const struct {
        int kind;
        bool taken;
    } cases[] = {
        {4, false},  // the normal wheel is hidden
        {2, false},
        {5, false},
        {1, true},
    };
    for (const auto& c : cases) {
        Tessarine::NetPacket_AwardItemsShowTip packet = AwardPacket(c.kind, {{6, 1}});
        EXPECT_EQ(c.taken, Tessarine::ShowLotteryAward(packet)) << c.kind;
    }
    EXPECT_TRUE(screen->getLuxuryLayer()->isSpinning());
    // Item 6 lies in set 6, which row 6 shows, and cells count from 0, so the target is 5.
    EXPECT_EQ(5, screen->getLuxuryLayer()->getTarget());
    EXPECT_FALSE(screen->getNormalLayer()->isSpinning());
}

}  // namespace lotterypackethandlers_test

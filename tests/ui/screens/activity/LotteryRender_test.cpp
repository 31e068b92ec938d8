/*
 * Takes screenshots of both wheels in mid-spin and of the exchange popup, and checks the state
 * shown in each picture. One test walks through the three views on a single screen: for a wheel it
 * fills the ticker, spins part of the way, saves the picture and ends the spin before going on.
 * Records and awards are handed to the wheels directly, not through their packet handlers.
 */
#include <gtest/gtest.h>

#include "ui/controls/CTabControlButton.h"
#include "ui/controls/RewardCells.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace lotteryrender_test {

using namespace lottery_test_support;

class LotteryRender : public LotteryFixture {
protected:
    bool offscreen() const override { return true; }

    // The cast is unchecked, so the node must be one of the wheels.
    void fillTicker(cocos2d::CCNode* wheel, unsigned short id) {
        Tessarine::NetPacket_ShootSunRecords records =
            RecordsPacket(id, {{"云中客", 3}, {"风清扬", 6}, {"小龙女", 1}, {"乔峰", 2}});
        static_cast<Wheel*>(wheel)->RefreshRecord(records);
        run(6.1f);
    }
    // The spin to its end, its award list closed.
    void finish(Wheel* wheel) {
        // The limit of 80 steps keeps a wheel that does not stop from hanging the test. The award
        // lists are hidden so that they do not cover the next picture.
        for (int i = 0; i < 80 && wheel->isSpinning(); ++i) step(wheel);
        for (Tessarine::CommonLayer* list : funcLayer->getAwardResultLayers()) list->setVisible(false);
        run(0.5f);
    }
    // Half-way round the third lap.
    void spinHalfWay(Wheel* wheel, unsigned int item) {
        Tessarine::NetPacket_AwardItemsShowTip packet = AwardPacket(1, {{item, 1}});
        wheel->PlayAnimation(packet);
        // Without this frame the first step would merely start the timer and one step would be
        // lost. Two laps of eight cells take 16 steps, and 5 more lead into the third.
        startTimers();
        for (int i = 0; i < 21; ++i) step(wheel);
    }
};

TEST_F(LotteryRender, BothWheelsMidSpinAndTheExchange) {
    luxury->Shoots = 260;
    luxury->redeemItem = 1u << 1;
    normal->Free = 2;
    normal->Times = 1;
    hero->ModifySingleValue(Tessarine::SVC_Vip, 1, false, false);
    ASSERT_NE(nullptr, open());
    NormalWheel* normalWheel = screen->getNormalLayer();
    ASSERT_NE(nullptr, normalWheel);
    fillTicker(normalWheel, 353);
    spinHalfWay(normalWheel, 4);
    snapView("LotteryRender", "normal_wheel");
    // What the pictures are for: the normal wheel at VIP 1 with two free
    // draws, turning, so no draw can be asked.
    EXPECT_TRUE(normalWheel->isSpinning());
    EXPECT_EQ("2", text(normalWheel, NormalWheel::kFreeCountTag));
    EXPECT_TRUE(shown(normalWheel, NormalWheel::kVipCaptionTag));
    EXPECT_EQ("VIP1次数 ：", text(normalWheel, NormalWheel::kVipCaptionTag));
    // VIP 1 allows 12 draws a day, 7 more than the 5 of VIP 0.
    EXPECT_EQ("7", text(normalWheel, NormalWheel::kVipExtraTag));
    EXPECT_TRUE(shown(normalWheel, Wheel::kFreeLabelTag));
    EXPECT_FALSE(shown(normalWheel, Wheel::kOneCostTag));
    EXPECT_FALSE(enabled(normalWheel, Wheel::kDrawTag));
    EXPECT_EQ(4u, normalWheel->getRecords().size());
    finish(normalWheel);

    screen->getTabs()->activateBtn(Screen::kLuxuryTab, true);
    // 7325 seconds, that is 2 hours, 2 minutes and 5 seconds. The reply delivered here carries no
    // draws and sets the points back to 0.
    Wheel* wheel = openLuxury(2 * 3600 + 125);
    ASSERT_NE(nullptr, wheel);
    fillTicker(wheel, 347);
    spinHalfWay(wheel, 7);
    snapView("LotteryRender", "luxury_wheel");
    // The luxury wheel: its prices, turning; its points are those of the
    // state reply it opened on, which made no draws yet.
    EXPECT_TRUE(wheel->isSpinning());
    EXPECT_EQ("0", text(wheel, Wheel::kPointsTag));
    EXPECT_EQ("280", costText(wheel, Wheel::kOneCostTag));
    EXPECT_EQ("2520", costText(wheel, Wheel::kTenCostTag));
    EXPECT_FALSE(enabled(wheel, Wheel::kDrawTag));
    finish(wheel);

    // The points go in again because that reply cleared them; it left the taken offer set at the
    // top alone.
    luxury->Shoots = 260;
    wheel->btnExchangeCallback(nullptr);
    snapView("LotteryRender", "redeem_popup");
    // The exchange: the points, the offer taken, the one within reach.
    Tessarine::CRedeemItemLayer* popup = wheel->getRedeemLayer(false);
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ("每次抽奖可获1积分，我的积分：260", text(popup, Tessarine::CRedeemItemLayer::kPointsTag));
    // 260 points reach offer 2 at 200 but not offer 3 at 300.
    const struct {
        int row;
        bool enabled;
        bool taken;
    } rows[] = {{1, false, true}, {2, true, false}, {3, false, false}};
    for (const auto& r : rows) {
        Tessarine::RedeemItemUnitCtl* row = popup->getRow(r.row);
        ASSERT_NE(nullptr, row) << r.row;
        cocos2d::CCMenuItemLabel* item =
            dynamic_cast<cocos2d::CCMenuItemLabel*>(button(row, Tessarine::RedeemItemUnitCtl::kButtonTag));
        ASSERT_NE(nullptr, item) << r.row;
        EXPECT_EQ(r.enabled, item->isEnabled()) << r.row;
        EXPECT_EQ(r.taken, labelText(item->getLabel()) == "已领取") << r.row;
    }
}

}  // namespace lotteryrender_test

#include <gtest/gtest.h>

#include "ui/controls/CTabControlButton.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace lotteryrender_test {

using namespace lottery_test_support;

class LotteryRender : public LotteryFixture {
protected:
    bool offscreen() const override { return true; }

    void fillTicker(cocos2d::CCNode* wheel, unsigned short id) {
        Tessarine::NetPacket_ShootSunRecords records =
            RecordsPacket(id, {{"云中客", 3}, {"风清扬", 6}, {"小龙女", 1}, {"乔峰", 2}});
        static_cast<Wheel*>(wheel)->RefreshRecord(records);
        run(6.1f);
    }
    // The spin to its end, its award list closed.
    void finish(Wheel* wheel) {
        for (int i = 0; i < 80 && wheel->isSpinning(); ++i) step(wheel);
        for (Tessarine::CommonLayer* list : funcLayer->getAwardResultLayers()) list->setVisible(false);
        run(0.5f);
    }
    // Half-way round the third lap.
    void spinHalfWay(Wheel* wheel, unsigned int item) {
        Tessarine::NetPacket_AwardItemsShowTip packet = AwardPacket(1, {{item, 1}});
        wheel->PlayAnimation(packet);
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
    finish(normalWheel);

    screen->getTabs()->activateBtn(Screen::kLuxuryTab, true);
    Wheel* wheel = openLuxury(2 * 3600 + 125);
    ASSERT_NE(nullptr, wheel);
    fillTicker(wheel, 347);
    spinHalfWay(wheel, 7);
    snapView("LotteryRender", "luxury_wheel");
    finish(wheel);

    luxury->Shoots = 260;
    wheel->btnExchangeCallback(nullptr);
    snapView("LotteryRender", "redeem_popup");
}

}  // namespace lotteryrender_test

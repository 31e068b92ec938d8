/*
 * Checks the lottery screen by what it shows and sends: visible wheels, label texts, toasts and
 * captured frame ids. The tests change the hero, a subject or a reply handed straight to its
 * handler, then read the nodes back. Reading sent ids empties the capture, so a count covers the
 * time since the previous reading and drops other ids with it. The popup tests reach the exchange
 * through the luxury wheel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/CTabControlButton.h"
#include "ui/controls/RewardCells.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace lotterydrawlayer_test {

using namespace lottery_test_support;
using Tessarine::CRedeemItemLayer;
using Tessarine::RedeemItemUnitCtl;

class LotteryScreenTest : public LotteryFixture {};

TEST_F(LotteryScreenTest, OpensOnTheNormalWheelAndAsksForItsState) {
    // Built here rather than with open(), which throws away the frames sent while opening and
    // would lose the 352 counted below.
    screen = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Screen>(Screen::kLayoutPath, mainLayer);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(1, sentCount(352));
    ASSERT_NE(nullptr, screen->getNormalLayer());
    EXPECT_TRUE(screen->getNormalLayer()->isVisible());
    EXPECT_EQ(nullptr, screen->getLuxuryLayer());
    // 100000 coins are shortened to 10万, ten times ten thousand, while 10000 gold here and 50000
    // coins further down are written out.
    EXPECT_EQ("10000", costText(screen, Screen::kGoldTag));
    EXPECT_EQ("10万", costText(screen, Screen::kCopperTag));
    // The wallet follows the hero's money.
    hero->ChgCurrency(Tessarine::MoneyClassify_Gold, 9720, false, false, false, false);
    EXPECT_EQ("9720", costText(screen, Screen::kGoldTag));
    hero->ChgCurrency(Tessarine::MoneyClassify_Copper, 50000, false, false, false, false);
    EXPECT_EQ("50000", costText(screen, Screen::kCopperTag));
}

TEST_F(LotteryScreenTest, WithoutAHeroTheScreenIsNotBuilt) {
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(nullptr,
              Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Screen>(Screen::kLayoutPath, mainLayer));
    EXPECT_TRUE(main_layer_test_support::mainLogged("PetHatchLayer::initAfterCreate() failed: LeadPlayer is null"));
    app->setLeadHero(hero);
}

// The luxury tab asks first; the reply shows the wheel or, with the event
// closed, falls back to the normal wheel on the first tab.
TEST_F(LotteryScreenTest, TheLuxuryTabFollowsTheEventState) {
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, screen->getTabs());
    // A time above zero keeps the luxury wheel; zero is a closed event. The loop body ends on the
    // normal tab, so both cases start from there.
    const struct {
        unsigned int time;
        bool luxuryShown;
        const char* toast;
    } cases[] = {
        {3600, true, ""},
        {0, false, "活动未开启"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        screen->getTabs()->activateBtn(Screen::kLuxuryTab, true);
        EXPECT_EQ(1, sentCount(346));
        ASSERT_NE(nullptr, screen->getLuxuryLayer());
        Tessarine::NetPacket_ShootSunInfo info(346);
        info.activityTime = c.time;
        info.drawsMade = 7;
        Tessarine::ProcessPacket_ShootSun_Info(nullptr, info);
        EXPECT_EQ(c.luxuryShown, screen->getLuxuryLayer()->isVisible());
        EXPECT_EQ(!c.luxuryShown, screen->getNormalLayer()->isVisible());
        EXPECT_EQ(c.luxuryShown ? Screen::kLuxuryTab : Screen::kNormalTab, screen->getTabs()->getChoosedIndex());
        EXPECT_EQ(c.toast, lastToast());
        // The subject takes the count even when the event is closed; the label is checked only
        // where the wheel can be seen.
        EXPECT_EQ(7u, luxury->Shoots);
        if (c.luxuryShown) EXPECT_EQ("7", text(screen->getLuxuryLayer(), Wheel::kPointsTag));
        clearToasts();
        // With the event closed the fallback has already chosen this tab. The count below runs
        // from the reply on, so fallback and press together may send just one 352.
        screen->getTabs()->activateBtn(Screen::kNormalTab, true);
        EXPECT_EQ(1, sentCount(352));
        EXPECT_TRUE(screen->getNormalLayer()->isVisible());
        EXPECT_FALSE(screen->getLuxuryLayer()->isVisible());
    }
}

TEST_F(LotteryScreenTest, TheClosedEventIsToldEvenWithTheScreenClosed) {
    // activityTime keeps its default of 0, which means closed. No screen is opened in this test,
    // so the toast does not depend on one.
    Tessarine::NetPacket_ShootSunInfo info(346);
    info.freeDraws = 2;
    Tessarine::ProcessPacket_ShootSun_Info(nullptr, info);
    EXPECT_EQ("活动未开启", lastToast());
    EXPECT_EQ(2u, luxury->Free);
    EXPECT_EQ(0u, luxury->Time);
}

TEST_F(LotteryScreenTest, NormalWheelShowsTheDayLimitFreeDrawsAndCoolDown) {
    // Draws left are the day's limit for the VIP level minus Times: VIP 2 gives 20 - 4 = 16. The
    // extra is that limit minus the 5 of VIP 0, so VIP 1 shows 12 - 5 = 7. Level 9 lies past the
    // three-row table and takes the last row's 20. The cool-down group shows while Free is above
    // zero; the free label replaces the price when, besides that, no cool-down is left.
    const struct {
        const char* name;
        unsigned int vip;
        uint32_t times;
        uint32_t free;
        int64_t cd;
        std::string left, freeText, vipCaption, vipExtra;
        bool coolDownShown, costShown;
    } cases[] = {
        {"vip 0, free draw ready", 0, 2, 3, 0, "3", "3", "", "", true, false},
        {"vip 2, cooling down", 2, 4, 1, 600, "16", "1", "VIP2次数 ：", "15", true, true},
        {"vip 1, no free draw", 1, 0, 0, 0, "12", "0", "VIP1次数 ：", "7", false, true},
        {"vip beyond the table", 9, 0, 0, 0, "20", "0", "VIP9次数 ：", "15", false, true},
    };
    ASSERT_NE(nullptr, open());
    NormalWheel* wheel = screen->getNormalLayer();
    ASSERT_NE(nullptr, wheel);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero->ModifySingleValue(Tessarine::SVC_Vip, static_cast<int>(c.vip), false, false);
        normal->Times = c.times;
        normal->Free = c.free;
        normal->SetCoolDownLeft(c.cd);
        wheel->InitData();
        EXPECT_EQ(c.left, text(wheel, NormalWheel::kDrawsLeftTag));
        EXPECT_EQ(c.freeText, text(wheel, NormalWheel::kFreeCountTag));
        EXPECT_EQ(c.vip > 0, shown(wheel, NormalWheel::kVipCaptionTag));
        if (c.vip > 0) {
            EXPECT_EQ(c.vipCaption, text(wheel, NormalWheel::kVipCaptionTag));
            EXPECT_EQ(c.vipExtra, text(wheel, NormalWheel::kVipExtraTag));
        }
        EXPECT_EQ(c.coolDownShown, shown(wheel, NormalWheel::kCoolDownGroupTag));
        EXPECT_EQ(c.costShown, shown(wheel, Wheel::kOneCostTag));
        EXPECT_EQ(!c.costShown, shown(wheel, Wheel::kFreeLabelTag));
    }
}

TEST_F(LotteryScreenTest, TheEndOfTheCoolDownOffersTheFreeDraw) {
    ASSERT_NE(nullptr, open());
    NormalWheel* wheel = screen->getNormalLayer();
    normal->Free = 2;
    normal->SetCoolDownLeft(3);
    wheel->InitData();
    ASSERT_TRUE(shown(wheel, Wheel::kOneCostTag));
    // Half a second past the cool-down, with no further InitData: the wheel must swap the price
    // for the free label by itself.
    run(3.5f);
    EXPECT_FALSE(shown(wheel, Wheel::kOneCostTag));
    EXPECT_TRUE(shown(wheel, Wheel::kFreeLabelTag));
}

class RedeemPopupTest : public LotteryFixture {
protected:
    // The luxury wheel's exchange with these points and taken offers.
    CRedeemItemLayer* openPopup(uint32_t points = 0, uint32_t taken = 0) {
        Wheel* wheel = openLuxury();
        if (!wheel) return nullptr;
        // Set after openLuxury, whose state reply carries a count of 0 and would overwrite the
        // points, and before the press that opens the popup. Bit k of redeemItem marks offer k as
        // taken.
        luxury->Shoots = points;
        luxury->redeemItem = taken;
        wheel->btnExchangeCallback(nullptr);
        return wheel->getRedeemLayer(false);
    }
    static std::string buttonText(RedeemItemUnitCtl* row) {
        cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(rowButton(row));
        return item ? labelText(item->getLabel()) : "<none>";
    }
    static cocos2d::CCMenuItem* rowButton(RedeemItemUnitCtl* row) {
        return button(row, RedeemItemUnitCtl::kButtonTag);
    }
};

// Offer k costs 100 * k points; offer 1 is taken.
TEST_F(RedeemPopupTest, RowsShowTakenAffordableAndTooDearOffers) {
    CRedeemItemLayer* popup = openPopup(250, 1u << 1);
    ASSERT_NE(nullptr, popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ("每次抽奖可获1积分，我的积分：250", text(popup, CRedeemItemLayer::kPointsTag));
    // With 250 points offer 2 at 200 is open and offer 3 at 300 is too dear. Offer 1 at 100 would
    // be within reach but stays off because it is taken.
    const struct {
        int row;
        bool enabled;
        bool taken;
    } cases[] = {
        {1, false, true},
        {2, true, false},
        {3, false, false},
        {6, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        RedeemItemUnitCtl* row = popup->getRow(c.row);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.row, row->getTag());
        ASSERT_NE(nullptr, row->getEntry());
        EXPECT_EQ(static_cast<unsigned>(c.row), row->getEntry()->ID);
        ASSERT_NE(nullptr, rowButton(row));
        EXPECT_EQ(c.enabled, rowButton(row)->isEnabled());
        EXPECT_EQ(c.taken, buttonText(row) == "已领取");
    }
}

TEST_F(RedeemPopupTest, ARowsButtonAsksForItsOfferAndTheReplyMarksIt) {
    CRedeemItemLayer* popup = openPopup(250);
    ASSERT_NE(nullptr, popup);
    takeFrames();
    rowButton(popup->getRow(2))->activate();
    EXPECT_EQ(1, sentCount(350));
    Tessarine::NetPacket_Int reply(350);
    reply.n1 = 1 << 2;
    Tessarine::ProcessPacket_ShootSun_RedeemItem(nullptr, reply);
    EXPECT_EQ(1u << 2, luxury->redeemItem);
    EXPECT_EQ("已领取", buttonText(popup->getRow(2)));
    // In cocos2d activate() does nothing on a disabled item, so the callback is then called
    // directly to reach its own check for taken offers.
    EXPECT_FALSE(rowButton(popup->getRow(2))->isEnabled());
    // A taken offer is refused before anything is sent.
    popup->btnReceiveCallback(rowButton(popup->getRow(2)));
    EXPECT_EQ(0, sentCount(350));
    EXPECT_EQ("已经领过这个奖品了", lastToast());
}

TEST_F(RedeemPopupTest, BackKeyAndCloseHideThePopupInsideTheWheel) {
    CRedeemItemLayer* popup = openPopup();
    ASSERT_NE(nullptr, popup);
    popup->keyBackClicked();
    EXPECT_FALSE(popup->isVisible());
    // Opening again shows the same popup object that the back key hid; no second one is built.
    screen->getLuxuryLayer()->btnExchangeCallback(nullptr);
    EXPECT_EQ(popup, screen->getLuxuryLayer()->getRedeemLayer(false));
    EXPECT_TRUE(popup->isVisible());
    popup->btnCloseCallback(nullptr);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(screen->getLuxuryLayer()->isVisible());
}

}  // namespace lotterydrawlayer_test

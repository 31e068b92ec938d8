// Screenshots of the cumulative login award and seven-day login dialogs
// with every state of their cells on screen.

#include <gtest/gtest.h>

#include <string>

#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/screens/activity/LoginRewardTestSupport.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"

namespace loginrewardrender_test {

// Takes pictures of the two login dialogs and then checks their cells, so that each picture is
// known to hold the states it is meant to show. Login days, taken mask and subject fields are set
// before the dialog is built, which draws from them. The seven-day test changes the fields once
// more and refreshes by hand for a second picture.
class LoginRewardRender : public login_reward_test_support::LoginRewardFixture {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(LoginRewardRender, TotalLoginAward) {
    // No event is needed, as no dialog is open yet. Four days with mask 3 (bits 0 and 1) make
    // gifts 0 and 1 taken, 2 and 3 takeable, and 4 to 14 closed.
    setLoginDays(4, false);
    setTakenMask(3);
    Tessarine::CTotalLoginAwardLayer* dialog =
        build<Tessarine::CTotalLoginAwardLayer>("ui/config/activity/ui_config_total_login_award.xml");
    ASSERT_NE(nullptr, dialog);
    dialog->setVisible(true);
    snapView("LoginRewardRender", "total_login_award");
    // What the picture is for: the days counted, two gifts taken, two due
    // and the rest closed.
    EXPECT_EQ("目前累计登录 4 天", text(dialog, Tessarine::CTotalLoginAwardLayer::kDaysLabelTag));
    Tessarine::CommonGrid* grid = dialog->getGrid();
    ASSERT_NE(nullptr, grid);
    ASSERT_EQ(15u, grid->getUnitCount());
    for (unsigned int i = 0; i < grid->getUnitCount(); ++i) {
        Tessarine::TotalLoginAwardUnit* gift = dynamic_cast<Tessarine::TotalLoginAwardUnit*>(grid->getUnit(i));
        ASSERT_NE(nullptr, gift) << i;
        const int state = i < 2 ? Tessarine::TotalLoginAwardUnit::State_Taken
                                : i < 4 ? Tessarine::TotalLoginAwardUnit::State_Takeable
                                        : Tessarine::TotalLoginAwardUnit::State_Closed;
        EXPECT_EQ(state, gift->getState()) << i;
        EXPECT_EQ(i < 2, shown(gift, Tessarine::TotalLoginAwardUnit::kTakenTag)) << i;
        // Gift i stands for day i + 1, so index 3 is day 4, the last one due.
        EXPECT_EQ(std::to_string(i + 1), text(gift, Tessarine::TotalLoginAwardUnit::kDaysTag)) << i;
    }
}

TEST_F(LoginRewardRender, SevenDayLogin) {
    // Days count from 0, so today is the second day, and day 0 with no flag set is missed.
    seven->m_CurDay = 1;
    seven->m_GetFlg = 0;
    Tessarine::CLoginSevenDayActivityLayer* dialog =
        build<Tessarine::CLoginSevenDayActivityLayer>("ui/config/activity/ui_config_activityloginsevenday.xml");
    ASSERT_NE(nullptr, dialog);
    dialog->setVisible(true);
    snapView("LoginRewardRender", "seven_day_page0");
    // What the pictures are for: each day's state on its cell.
    typedef Tessarine::CLoginSevenDayActivityLayer L;
    // Joins the visible parts in a fixed order, so one comparison also catches a part that should
    // be hidden. The words end in a space except "button", hence "missed " with its trailing
    // space.
    const auto state = [&](int day) {
        cocos2d::CCNode* cell = dialog->getCell(day);
        std::string out;
        if (shown(cell, L::kMissedTag)) out += "missed ";
        if (shown(cell, L::kTakenMarkTag)) out += "taken ";
        if (shown(cell, L::kOpenTag)) out += "open ";
        if (shown(cell, L::kButtonBaseTag + day)) out += "button";
        return out;
    };
    EXPECT_EQ(0u, dialog->getPageScroll()->getChoosedPageIndex());
    EXPECT_EQ("missed ", state(0));
    EXPECT_EQ("open button", state(1));
    EXPECT_EQ("open ", state(2));
    // Day 0 missed, day 1 taken, day 2 today.
    seven->m_GetFlg = 2;
    seven->m_CurDay = 2;
    // Plain field writes notify nobody, so the cells change only with this call. Flag 2 is bit 1,
    // which marks day 1 taken and leaves day 0 missed.
    dialog->UpdateUnit(false);
    snapView("LoginRewardRender", "seven_day_taken");
    EXPECT_EQ(0u, dialog->getPageScroll()->getChoosedPageIndex());
    EXPECT_EQ("missed ", state(0));
    EXPECT_EQ("taken ", state(1));
    EXPECT_EQ("open button", state(2));
}

}  // namespace loginrewardrender_test

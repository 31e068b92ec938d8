// Screenshots of the cumulative login award and seven-day login dialogs
// with every state of their cells on screen.

#include <gtest/gtest.h>

#include "ui/screens/activity/LoginRewardTestSupport.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"

namespace loginrewardrender_test {

class LoginRewardRender : public login_reward_test_support::LoginRewardFixture {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(LoginRewardRender, TotalLoginAward) {
    setLoginDays(4, false);
    setTakenMask(3);
    Tessarine::CTotalLoginAwardLayer* dialog =
        build<Tessarine::CTotalLoginAwardLayer>("ui/config/activity/ui_config_total_login_award.xml");
    ASSERT_NE(nullptr, dialog);
    dialog->setVisible(true);
    snapView("LoginRewardRender", "total_login_award");
}

TEST_F(LoginRewardRender, SevenDayLogin) {
    seven->m_CurDay = 1;
    seven->m_GetFlg = 0;
    Tessarine::CLoginSevenDayActivityLayer* dialog =
        build<Tessarine::CLoginSevenDayActivityLayer>("ui/config/activity/ui_config_activityloginsevenday.xml");
    ASSERT_NE(nullptr, dialog);
    dialog->setVisible(true);
    snapView("LoginRewardRender", "seven_day_page0");
    // Day 0 missed, day 1 taken: on the first page with today's button gone.
    seven->m_GetFlg = 2;
    seven->m_CurDay = 2;
    dialog->UpdateUnit(false);
    snapView("LoginRewardRender", "seven_day_taken");
}

}  // namespace loginrewardrender_test

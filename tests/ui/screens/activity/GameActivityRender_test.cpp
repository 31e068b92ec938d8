// The two activity lists drawn offscreen, for a look at the rows.

#include <gtest/gtest.h>

#include "ui/screens/activity/GameActivityTestSupport.h"

namespace gameactivityrender_test {

class GameActivityRender : public gameactivity_test_support::GameActivityFixture {
protected:
    bool offscreen() const override { return true; }
    void shoot(const char* name) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(1);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("GameActivityRender", name));
    }
};

// Stamina slot 1 open, the thief hunt running, a card with 3 days, the
// newbie rows still there, the world boss signed.
TEST_F(GameActivityRender, TheDailyList) {
    hero->newbieEndTime = 100;
    fixTime->StartFixTimeActivity(1, 1);
    hunt->state = 1;
    card->CanGetNum = 3;
    ASSERT_NE(nullptr, openDaily());
    Tessarine::AppDelegate::getSceneHooks()->setEveryDayActivitySign(mainLayer, "世界BOSS");
    shoot("gameactivity_daily");
}

TEST_F(GameActivityRender, TheGameList) {
    games->GetGameActivity(4)->nNum = 2;
    ASSERT_NE(nullptr, openGame());
    shoot("gameactivity_game");
}

}  // namespace gameactivityrender_test

// Both battle activity screens drawn offscreen, for a look at the layouts.

#include <gtest/gtest.h>

#include "ui/screens/activity/BattleActivityTestSupport.h"

namespace battleactivityrender_test {

using battleactivity_test_support::BattleActivityFixture;

// Draws through the offscreen renderer, which the override switches on. shoot() delivers pictures
// twice because the frames in between can ask for more, then draws once more before reading the
// pixels.
class BattleActivityRender : public BattleActivityFixture {
protected:
    bool offscreen() const override { return true; }
    void shoot(const char* name) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(1);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("BattleActivityRender", name));
    }
};

TEST_F(BattleActivityRender, ThePracticeRoomWithTheMiddleDifficultyChosen) {
    // Grade 2 marks the middle panel, and one used entry makes its count read 1/3.
    battles->TodayLianGongFang = 2;
    battles->SynBattleActivityNum(2, 1);
    ASSERT_NE(nullptr, open(battleactivity_test_support::kPracticeGuid, 3));
    shoot("battle_activity");
}

TEST_F(BattleActivityRender, TheFixedTimeTrial) {
    // Game activity 5 leads to activity 4, whose second battle names an item the table lacks.
    ASSERT_NE(nullptr, openFix(5));
    shoot("battle_activity_fixtime");
}

}  // namespace battleactivityrender_test

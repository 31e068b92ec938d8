#include <gtest/gtest.h>

#include "ui/screens/activity/DailyMissionTestSupport.h"

namespace dailymissionrender_test {

using namespace daily_mission_test_support;

class DailyMissionRender : public DailyMissionFixture {
protected:
    bool offscreen() const override { return true; }

    void snapView(const char* stepName) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(1);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("DailyMissionRender", stepName));
    }
};

// The first type with two goals reached (one past its target), then the
// goal-less type ready to claim.
TEST_F(DailyMissionRender, TheFirstTypeHalfDoneThenAClaimableOne) {
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(screen, 0, true);
    farmCounters(5, 1, 1, 0);
    snapView("half_done");
    // What the pictures are for: two goals of four done, the claim not yet
    // open; then the goal-less type, open to claim.
    EXPECT_EQ("农务 50%", typeText(0));
    EXPECT_EQ("50%", text(screen, Screen::kPercentTag));
    ASSERT_EQ(4u, screen->getGoalList()->getUnitCounts());
    EXPECT_EQ("收获3次|3/3|完成|off", goal(0));
    EXPECT_EQ("浇水1次|1/1|完成|off", goal(1));
    EXPECT_EQ("烹饪2次|1/2|前往|on", goal(2));
    EXPECT_EQ("探墓4次|0/4|前往|on", goal(3));
    EXPECT_EQ("off 108", claimState());
    screen->getTypeRow(1)->TypeCallback(nullptr);
    snapView("claimable");
    EXPECT_EQ(2, screen->getSelectedTypeId());
    EXPECT_EQ("100%", text(screen, Screen::kPercentTag));
    EXPECT_EQ("粮票X11", text(screen, Screen::kRewardTag));
    EXPECT_EQ("on 106", claimState());
}

}  // namespace dailymissionrender_test

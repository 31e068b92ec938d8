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
    screen->getTypeRow(1)->TypeCallback(nullptr);
    snapView("claimable");
}

}  // namespace dailymissionrender_test

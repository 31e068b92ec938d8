// The activeness screen drawn offscreen, for a look at the layout.

#include <gtest/gtest.h>

#include "ui/screens/activity/ActiveTestSupport.h"

namespace activerender_test {

using active_test_support::ActiveFixture;
using active_test_support::Task;

class ActiveRender : public ActiveFixture {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ActiveRender, TheScreenWithOneChestOpenedAndOneToOpen) {
    active->tasks = {Task(0, 3, false), Task(12, 0, false), Task(5, 1, true)};
    active->tasks[0].curnum = 52;
    active->GetGoodsFlg = 0x1;
    ASSERT_NE(nullptr, open());
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(1);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ActiveRender", "active_layer"));
}

}  // namespace activerender_test

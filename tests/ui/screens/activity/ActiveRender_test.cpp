// The activeness screen drawn offscreen, for a look at the layout.

#include <gtest/gtest.h>

#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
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
    // What the picture is for: the first chest opened, the second ready to
    // open, the last two out of reach; the three tasks, the last one done.
    const bool marks[] = {false, true, false, false};
    for (unsigned int i = 0; i < 4; ++i) {
        ASSERT_NE(nullptr, chest(i)) << i;
        EXPECT_EQ(marks[i], shown(chest(i), Screen::kChestMarkTag)) << i;
    }
    EXPECT_TRUE(endsWith(imageOf(Tessarine::NodeUtil::getDeepChildByTag(chest(0), Screen::kChestImageTag)),
                         Screen::kChestImages[4]));
    Tessarine::CommonGrid* grid = screen->getGrid();
    ASSERT_EQ(3u, grid->getUnitCount());
    const char* const names[] = {"闯关", "竞技场", "镇妖塔"};
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i], text(grid->getUnit(i), Screen::kRowNameTag)) << i;
        EXPECT_EQ(i == 2, shown(grid->getUnit(i), Screen::kRowDoneMarkTag)) << i;
    }
}

}  // namespace activerender_test

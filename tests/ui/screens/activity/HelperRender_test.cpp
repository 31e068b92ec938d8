#include <gtest/gtest.h>

#include "ui/screens/activity/HelperTestSupport.h"

namespace helperrender_test {

// The sample bundle's topics on screen, for a hero at level 110: some
// functions open, the others with their opening level.
class HelperRender : public helper_test_support::HelperFixture {
protected:
    bool offscreen() const override { return true; }
    bool ownTables() const override { return false; }

    void snap(const char* step) {
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(10, 1.0f / 30);
        ASSERT_TRUE(deliverPictures());
        renderer.runFrames(2);
        ASSERT_TRUE(renderer.readPixels());
        EXPECT_TRUE(renderer.saveScreenshot("HelperRender", step));
    }
};

TEST_F(HelperRender, FirstAndLastTopic) {
    setLevel(110);
    ASSERT_NE(nullptr, open(1));
    EXPECT_EQ(7u, screen->getGrid()->getUnitCount());
    snap("topic1");
    ASSERT_TRUE(screen->getTabs()->activateBtn(3, true));
    EXPECT_EQ(6u, screen->getGrid()->getUnitCount());
    snap("topic4");
}

}  // namespace helperrender_test

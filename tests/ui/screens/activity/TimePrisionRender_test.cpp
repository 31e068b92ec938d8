// The tower screen and its ranking drawn offscreen, for a look at the layouts.

#include <gtest/gtest.h>

#include "ui/screens/activity/TimePrisionTestSupport.h"

namespace timeprisionrender_test {

using time_prision_test_support::TowerFixture;

// Fills the tower, opens the screen or its ranking with offscreen drawing on, and saves a picture
// of each. The tests fail when pictures cannot be delivered, read or saved; how the result looks
// is left to the eye.
class TowerRender : public TowerFixture {
protected:
    bool offscreen() const override { return true; }
    bool draw(const char* name) {
        // Pictures are delivered twice because the frames between may ask for more, and a last
        // frame draws those too.
        if (!deliverPictures()) return false;
        renderer.runFrames(2);
        if (!deliverPictures()) return false;
        renderer.runFrames(1);
        return renderer.readPixels() && renderer.saveScreenshot("TimePrisionRender", name);
    }
};

TEST_F(TowerRender, TheWindowOnTheTenthFloor) {
    tower->highestFloor = 18;
    tower->todayFloor = 9;
    // Bits 0 to 8: floors 1 to 9 completed.
    tower->completed = {0x1FFu};
    tower->extraBuffs = {{4, 20}, {5, 30}, {1, 50}};
    ASSERT_NE(nullptr, open());
    screen->updateBuff();
    EXPECT_TRUE(draw("time_prision_layer"));
}

TEST_F(TowerRender, TheRankingWithTwoPlayers) {
    tower->todayFloor = 4;
    ASSERT_NE(nullptr, open());
    screen->btnTopListCallBack(nullptr);
    // The ranking must be showing before the packet comes, as a hidden one drops the list.
    renderer.runFrames(30);
    Tessarine::NetPacket_TimePrisionTopList packet(361);
    // 86400 + 3600 + 60 + 1: one of each countdown unit.
    packet.secondsToSettle = 90061;
    packet.ownValue = 12;
    packet.entries[0].playerName = "云中客";
    packet.entries[0].value = 25;
    packet.entries[1].playerName = "Hero";
    packet.entries[1].value = 12;
    test_support::ReceiveGamePacket(*app, packet);
    EXPECT_TRUE(draw("time_prision_toplist"));
}

}  // namespace timeprisionrender_test

/*
 * Plays award packets through the chest screen and checks what it shows at each stage of the
 * animation. PacketOf() turns id and count pairs into a packet, open() hands it to a screen built
 * hidden for each fixture test, and run() moves time past the shake, the rise and the icons'
 * flight before positions, visibility and taps are compared. Positions read before time runs on a
 * fresh screen are the layout's own and serve as the reference. The stage lengths are repeated
 * here as constants, so they must change together with the screen's timing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "net/packets/WalletPackets.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/activity/ChestsOpenLayer.h"
#include "ui/screens/activity/RewardTestSupport.h"

namespace chestsopen_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using Tessarine::CChestsOpenLayer;
using Tessarine::ItemIconCtl;
using Tessarine::NetPacket_AwardItemsShowTip;
using namespace reward_test_support;

// Item id first, count second. Order matters and an id may appear more than once.
typedef std::vector<std::pair<unsigned int, unsigned int>> Items;

// Copies the pairs in their order, because the tests expect the icons to be filled in packet
// order. The packet number and showWhere are the same for every packet built here.
NetPacket_AwardItemsShowTip PacketOf(const Items& items) {
    NetPacket_AwardItemsShowTip packet(79);
    packet.showWhere = 5;
    for (const auto& item : items) {
        Tessarine::AwardItemNetDefine entry;
        entry.itemId = item.first;
        entry.count = item.second;
        packet.items.push_back(entry);
    }
    return packet;
}

// Seconds of each stage: the shake, the open chest's rise, an icon's flight.
constexpr float kShake = 0.05f + 6 * 0.2f + 0.05f;
// With kShake at 1.3 s, this at 0.6 s and kFlight at 1.1 s, the whole sequence takes 3.0 s; tests
// that need the icons landed run slightly longer.
constexpr float kRise = 0.1f + 0.5f;
constexpr float kFlight = 0.3f + 0.8f;
// Added once, after the shake, and carried along by the later checks: they fall at 1.35, 1.95 and
// 3.05 s, while the stages end at 1.3, 1.9 and 3.0 s.
constexpr float kLate = 0.05f;

class ChestsOpenTest : public RewardFixture {
protected:
    void SetUp() override {
        RewardFixture::SetUp();
        // A fatal assertion in the base SetUp() returns only from that function, so it has to be
        // looked for here before the screen is built.
        if (HasFatalFailure()) return;
        screen = build<CChestsOpenLayer>(CChestsOpenLayer::kLayoutPath);
        ASSERT_NE(nullptr, screen);
        // Starts hidden, so that a visible screen later on is the work of openChestsDropLayer().
        screen->setVisible(false);
    }
    // The packet is gone when this returns, while the animation has yet to run, so the screen must
    // not rely on it afterwards.
    void open(const Items& items) {
        NetPacket_AwardItemsShowTip packet = PacketOf(items);
        screen->openChestsDropLayer(packet);
    }
    CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(screen, tag); }
    // Gives null when no node has the tag or the node is not an icon. The test that counts the
    // layout's icons relies on this to find the end.
    ItemIconCtl* icon(int i) {
        return dynamic_cast<ItemIconCtl*>(part(CChestsOpenLayer::kItemIconTagBase + i));
    }
    // A tap in the middle of the screen as the touch walk delivers it.
    bool tap() {
        // A non-null result means that a node took the click, which is how the tests tell an
        // accepted tap from a refused one.
        return screen->rnDisptchTouchEvent(CCPoint(640, 360), cocos2d::kCCTouchEventClick, nullptr,
                                           cocos2d::CCNode::rnDisptchNodeFirst) != nullptr;
    }

    CChestsOpenLayer* screen = nullptr;
};

// Neighbours are 150 apart, but an even count skips the centre: with 4 items the inner two stand
// at -150 and 150, which is 300 between them, and the outer two at -300 and 300.
TEST(ChestsOpenOffsets, FanCentresOddCountsAndLeavesTheMiddleFreeForEvenOnes) {
    const struct {
        int count;
        std::vector<float> offsets;
    } cases[] = {
        {1, {0}},
        {2, {-150, 150}},
        {3, {-150, 0, 150}},
        {4, {-300, -150, 150, 300}},
        {5, {-300, -150, 0, 150, 300}},
    };
    for (const auto& c : cases) {
        std::vector<float> got;
        for (int i = 0; i < c.count; ++i) got.push_back(CChestsOpenLayer::ItemOffset(i, c.count));
        // Exact comparison of floats works here because multiples of 150 of this size have no
        // rounding error.
        EXPECT_EQ(c.offsets, got) << c.count << " items";
    }
}

TEST_F(ChestsOpenTest, FillsIconsWithNamesAndCountsAboveOne) {
    open({{kSword, 1}, {kPill, 5}, {kStone, 2}});
    EXPECT_EQ(3u, screen->getItemCount());
    EXPECT_TRUE(screen->isVisible());
    const struct {
        unsigned int id;
        const char* name;
        const char* count;
    } rows[] = {{kSword, "青锋剑", "<hidden>"}, {kPill, "铜钱袋", "5"}, {kStone, "精炼石", "2"}};
    for (int i = 0; i < 3; ++i) {
        ItemIconCtl* at = icon(i);
        ASSERT_NE(nullptr, at);
        ASSERT_NE(nullptr, at->getItemAttribute());
        EXPECT_EQ(rows[i].id, at->getItemAttribute()->ID);
        EXPECT_EQ(rows[i].name, text(at->getChildByTag(CChestsOpenLayer::kItemNameTag)));
        CCNode* count = at->getChildByTag(ItemIconCtl::kCountTag);
        ASSERT_NE(nullptr, count);
        // A count of 1 is shown by hiding the label, not by emptying it; "<hidden>" stands for
        // that in the table.
        EXPECT_EQ(rows[i].count, count->isVisible() ? text(count) : std::string("<hidden>")) << i;
    }
    run(kShake + kRise + kFlight + 0.1f);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(icon(i)->isVisible()) << i;
    // Icons the chest did not fill stay hidden.
    EXPECT_FALSE(icon(3)->isVisible());
}

TEST_F(ChestsOpenTest, ShakesThenOpensThenFansOutAndOnlyThenTakesTaps) {
    open({{kSword, 1}, {kPill, 1}, {kStone, 1}, {kGem, 1}});
    CCNode* closed = part(CChestsOpenLayer::kClosedChestTag);
    CCNode* opened = part(CChestsOpenLayer::kOpenChestTag);
    CCNode* hint = part(CChestsOpenLayer::kCloseHintTag);
    ASSERT_TRUE(closed && opened && hint);
    // Read after open() but before any time runs, so the actions have not moved anything yet.
    const CCPoint chestAt = closed->getPosition();
    const CCPoint openAt = opened->getPosition();
    std::vector<CCPoint> laidOut;
    for (int i = 0; i < 4; ++i) laidOut.push_back(icon(i)->getPosition());

    // Shaking: off its place, open chest and icons not shown, taps refused.
    run(0.05f + 0.1f);
    EXPECT_TRUE(closed->isVisible());
    EXPECT_NE(chestAt.x, closed->getPositionX());
    EXPECT_FALSE(opened->isVisible());
    EXPECT_FALSE(screen->isClickEnabled());
    EXPECT_FALSE(tap());
    EXPECT_TRUE(screen->isVisible());

    // The shake ends where it began and the closed chest goes (a frame may
    // pass before an action starts: each stage is checked a little late).
    run(kShake - 0.15f + kLate);
    EXPECT_FALSE(closed->isVisible());
    // The position is compared with a tolerance, since it is the result of many small float steps.
    EXPECT_NEAR(chestAt.x, closed->getPositionX(), 0.01f);
    EXPECT_TRUE(opened->isVisible());

    // The open chest rises 100 and shrinks to 0.8; the icons grow meanwhile.
    run(kRise);
    EXPECT_NEAR(openAt.y + 100, opened->getPositionY(), 0.01f);
    EXPECT_NEAR(0.8f, opened->getScale(), 0.001f);
    // Taps stay refused after the chest has risen; they are accepted, and the hint appears, only
    // once the icons have landed.
    EXPECT_FALSE(tap());
    EXPECT_FALSE(hint->isVisible());

    // Landed: 250 below their place, fanned by 150 with the middle free.
    run(kFlight);
    const float offsets[] = {-300, -150, 150, 300};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(laidOut[i].x + offsets[i], icon(i)->getPositionX(), 0.01f) << i;
        EXPECT_NEAR(laidOut[i].y - 250, icon(i)->getPositionY(), 0.01f) << i;
        EXPECT_NEAR(1.0f, icon(i)->getScale(), 0.001f) << i;
    }
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(screen->isClickEnabled());
    // The accepted tap is also what closes the screen.
    EXPECT_TRUE(tap());
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(ChestsOpenTest, OneItemFallsStraightDown) {
    // Taken before open(), as the reference for the landing place. With a single item the sideways
    // offset is 0, so only the height changes.
    const CCPoint laidOut = icon(0)->getPosition();
    open({{kPill, 3}});
    run(kShake + kRise + kFlight + 0.1f);
    EXPECT_NEAR(laidOut.x, icon(0)->getPositionX(), 0.01f);
    EXPECT_NEAR(laidOut.y - 250, icon(0)->getPositionY(), 0.01f);
}

// The first chest leaves icon 0 at 150 left of and 250 below its place. Were the second flight to
// start from there, it would end 500 below, so the landing checks prove that the layout position
// is restored first.
TEST_F(ChestsOpenTest, ASecondPacketWhileOpenReplaysFromTheLayout) {
    const CCPoint laidOut = icon(0)->getPosition();
    open({{kPill, 1}, {kStone, 1}});
    run(kShake + kRise + kFlight + 0.1f);
    ASSERT_TRUE(screen->isClickEnabled());

    open({{kSword, 1}});
    // A new packet locks taps again at once, although the first chest had already accepted them.
    EXPECT_FALSE(screen->isClickEnabled());
    EXPECT_TRUE(part(CChestsOpenLayer::kClosedChestTag)->isVisible());
    EXPECT_FALSE(part(CChestsOpenLayer::kCloseHintTag)->isVisible());
    EXPECT_FALSE(icon(1)->isVisible());
    run(kShake + kRise + kFlight + 0.1f);
    EXPECT_EQ(kSword, icon(0)->getItemAttribute()->ID);
    EXPECT_NEAR(laidOut.y - 250, icon(0)->getPositionY(), 0.01f);
    EXPECT_NEAR(laidOut.x, icon(0)->getPositionX(), 0.01f);
}

TEST_F(ChestsOpenTest, MoreItemsThanIconsShowsTheFirstOnesAndLogs) {
    // Counts the icons by walking their consecutive tags until one is missing, so the test follows
    // the layout's own number.
    unsigned int icons = 0;
    while (icon(static_cast<int>(icons))) ++icons;
    ASSERT_GE(icons, 4u);
    Items many;
    // Three items more than there are icons, with alternating ids and a different count each.
    for (unsigned int i = 0; i < icons + 3; ++i) many.push_back({i % 2 ? kPill : kStone, i + 1});
    open(many);
    EXPECT_EQ(icons, screen->getItemCount());
    EXPECT_TRUE(main_layer_test_support::mainLogged("the layout shows"));
    run(kShake + kRise + kFlight + 0.1f);
    for (unsigned int i = 0; i < icons; ++i) EXPECT_TRUE(icon(static_cast<int>(i))->isVisible()) << i;
    EXPECT_TRUE(screen->isClickEnabled());
}

TEST_F(ChestsOpenTest, NoItemsPlaysNothing) {
    // An empty packet starts no animation: after the full 3.0 s the closed chest still stands and
    // the open one has not appeared.
    open({});
    EXPECT_EQ(0u, screen->getItemCount());
    run(kShake + kRise + kFlight);
    EXPECT_TRUE(part(CChestsOpenLayer::kClosedChestTag)->isVisible());
    EXPECT_FALSE(part(CChestsOpenLayer::kOpenChestTag)->isVisible());
}

// An item id with no record shows no icon: the known items fill the icons
// in order and only they fly out, never the icon a previous chest left.
TEST_F(ChestsOpenTest, UnknownItemsShowNoIconAndLeaveNoStaleOne) {
    const unsigned int kUnknown = 987654;
    const CCPoint laidOut = icon(0)->getPosition();
    // Fills icons 0 and 1 first, so that there is something stale to leave behind.
    open({{kSword, 1}, {kPill, 1}});
    run(kShake + kRise + kFlight + 0.1f);
    ASSERT_TRUE(screen->isClickEnabled());

    open({{kUnknown, 3}, {kStone, 2}, {kUnknown, 1}});
    // Only known items count. The stone is second in the packet but takes icon 0, and the fan is
    // laid out for one item rather than three.
    EXPECT_EQ(1u, screen->getItemCount());
    ASSERT_NE(nullptr, icon(0)->getItemAttribute());
    EXPECT_EQ(kStone, icon(0)->getItemAttribute()->ID);
    run(kShake + kRise + kFlight + 0.1f);
    EXPECT_TRUE(icon(0)->isVisible());
    EXPECT_NEAR(laidOut.x, icon(0)->getPositionX(), 0.01f) << "one item falls straight down";
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(icon(i)->isVisible()) << i;

    // Nothing known: no icon flies out.
    open({{kUnknown, 1}});
    EXPECT_EQ(0u, screen->getItemCount());
    run(kShake + kRise + kFlight + 0.1f);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(icon(i)->isVisible()) << i;
}

class ChestsOpenScreenshot : public ChestsOpenTest {
protected:
    // Turns on the fixture's offscreen mode for the one suite here that takes a picture.
    bool offscreen() const override { return true; }
};

TEST_F(ChestsOpenScreenshot, FourItemsLanded) {
    open({{kSword, 1}, {kPill, 5}, {kGiftBag, 2}, {kStone, 12}});
    run(kShake + kRise + kFlight + 0.2f);
    snapView("ChestsOpen", "four_items");
    // What the picture is for: the open chest over four named icons with
    // their counts, and the hint that a tap closes it.
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(part(CChestsOpenLayer::kClosedChestTag)->isVisible());
    EXPECT_TRUE(part(CChestsOpenLayer::kOpenChestTag)->isVisible());
    EXPECT_TRUE(part(CChestsOpenLayer::kCloseHintTag)->isVisible());
    // The sword's count is 1, so its label is hidden; the other three show theirs.
    const struct {
        const char* name;
        const char* count;
    } icons[] = {{"青锋剑", "<hidden>"}, {"铜钱袋", "5"}, {"新手礼包", "2"}, {"精炼石", "12"}};
    for (int i = 0; i < 4; ++i) {
        ItemIconCtl* at = icon(i);
        ASSERT_NE(nullptr, at) << i;
        EXPECT_TRUE(at->isVisible()) << i;
        EXPECT_EQ(icons[i].name, text(at->getChildByTag(CChestsOpenLayer::kItemNameTag))) << i;
        CCNode* count = at->getChildByTag(ItemIconCtl::kCountTag);
        ASSERT_NE(nullptr, count) << i;
        EXPECT_EQ(icons[i].count, count->isVisible() ? text(count) : std::string("<hidden>")) << i;
    }
}

}  // namespace chestsopen_test

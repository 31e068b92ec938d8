// The guild's activity tab: building locks, the hall's red dot, the three
// counters, the clearing count-down, and which dialogs its buttons open.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "subject/ClockSeconds.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/screens/guild/CGuildHallLayer.h"
#include "ui/screens/guild/CGuildLearningLayer.h"
#include "ui/screens/guild/GuildActivityLayer.h"
#include "ui/screens/guild/GuildActivityTestSupport.h"

namespace guildactivitylayer_test {

using namespace guild_activity_test_support;
using Tessarine::GuildActivityLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Checks the guild's building map by changing the guild, the subject or a saved value of the hero,
// calling the matching update method, and reading the nodes found by tag. Locks and the hall's dot
// are refreshed when the tab is shown, while the counters and the count-down each have an update
// method of their own. Buttons are pressed by their layout names, and the hall and academy layers
// they create stay with the tab, which also passes later changes on to them. The count-down's
// arithmetic is a static function and is tested without a fixture.
class ActivityTest : public ActivityFixture {
protected:
    GuildActivityLayer* makeTab() { return build<GuildActivityLayer>(GuildActivityLayer::kLayoutPath); }
    // Null when the node is missing or is not a count-down control, so callers assert on it before
    // use.
    Tessarine::TimeCountCtl* countDown(GuildActivityLayer* tab) {
        return dynamic_cast<Tessarine::TimeCountCtl*>(NodeUtil::getDeepChildByTag(tab, GuildActivityLayer::kClearTimeTag));
    }
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value. If
    // the clock fails, the test is marked failed but still runs on with whatever is in seconds.
    static int64_t now() {
        int64_t seconds = 0;
        EXPECT_TRUE(Tessarine::ClockSeconds(seconds));
        return seconds;
    }
};

TEST_F(ActivityTest, EachBuildingIsLockedWhileTheGuildLevelHasNotOpenedIt) {
    // Hall (2) and academy (4) open at level 1, functions 3 and 0 at level 5.
    const struct {
        int level;  // -1: no guild
        bool function0, hall, function3, academy;
    } cases[] = {
        {-1, true, true, true, true}, {0, true, true, true, true},   {1, true, false, true, false},
        {4, true, false, true, false}, {5, false, false, false, false}, {10, false, false, false, false},
    };
    // One tab serves all the cases. Showing it again works out the locks anew even though it is
    // already visible, and no case may leave a lock behind for the next.
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    for (const auto& c : cases) {
        if (c.level < 0)
            leaveGuild();
        else
            joinGuild(c.level);
        tab->setVisible(true);
        EXPECT_EQ(c.function0, shown(tab, GuildActivityLayer::kLockFunction0Tag)) << c.level;
        EXPECT_EQ(c.hall, shown(tab, GuildActivityLayer::kLockHallTag)) << c.level;
        EXPECT_EQ(c.function3, shown(tab, GuildActivityLayer::kLockFunction3Tag)) << c.level;
        EXPECT_EQ(c.academy, shown(tab, GuildActivityLayer::kLockAcademyTag)) << c.level;
    }
}

TEST_F(ActivityTest, ALockedBuildingDoesNotOpen) {
    joinGuild(0);
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    tab->setVisible(true);
    // Two of these names lead to the hall and one to the academy. The press itself succeeds, since
    // the handler is bound, but at level 0 it must not create either layer.
    for (const char* button : {"Lottery", "Ceremony", "Contribution"}) ASSERT_TRUE(press(tab, button));
    EXPECT_EQ(nullptr, tab->getHallLayer());
    EXPECT_EQ(nullptr, tab->getLearningLayer());
}

TEST_F(ActivityTest, TheHallAndTheAcademyOpenAndAreKept) {
    joinGuild(1);
    setSkills({kSkillA1, kSkillB1, kSkillC1});
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    tab->setVisible(true);
    ASSERT_TRUE(press(tab, "Lottery"));
    Tessarine::CGuildHallLayer* hall = tab->getHallLayer();
    ASSERT_NE(nullptr, hall);
    EXPECT_EQ(tab, hall->getParent());
    EXPECT_TRUE(hall->isVisible());
    // Hidden first, so that the second button has something to do: it must show the hall that
    // exists, not build another.
    hall->setVisible(false);
    ASSERT_TRUE(press(tab, "Ceremony"));
    EXPECT_EQ(hall, tab->getHallLayer());
    EXPECT_TRUE(hall->isVisible());

    ASSERT_TRUE(press(tab, "Contribution"));
    Tessarine::CGuildLearningLayer* academy = tab->getLearningLayer();
    ASSERT_NE(nullptr, academy);
    EXPECT_EQ(tab, academy->getParent());
    EXPECT_TRUE(academy->isVisible());

    // An unknown id must neither replace nor drop the layers already held.
    tab->openActivitySubLayer(26320);  // not a building that opens
    EXPECT_EQ(hall, tab->getHallLayer());
    EXPECT_EQ(academy, tab->getLearningLayer());
}

TEST_F(ActivityTest, TheHallsRedDotShowsWhileTodaysStaminaWaits) {
    joinGuild(1);
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    cocos2d::CCNode* hall = NodeUtil::getDeepChildByTag(tab, GuildActivityLayer::kHallTag);
    // 0 means today's stamina has not been taken and 1 that it has. The first state is picked up
    // by showing the tab, the second by SetNotifyVisible without reopening it.
    setSingle(Tessarine::SVC_GuildStation, 0);
    tab->setVisible(true);
    EXPECT_TRUE(shown(hall, GuildActivityLayer::kHallDotTag));
    setSingle(Tessarine::SVC_GuildStation, 1);
    tab->SetNotifyVisible();
    EXPECT_FALSE(shown(hall, GuildActivityLayer::kHallDotTag));
}

TEST_F(ActivityTest, TheSavedContributionIsShownAgainstAFixedThousand) {
    // The right side stays at 1000 and does not cap the left one: 4321 is shown in full. Without a
    // guild the saved amount reads as 0.
    const struct {
        int saving;  // -1: no guild
        const char* shown;
    } cases[] = {{-1, "0/1000"}, {0, "0/1000"}, {250, "250/1000"}, {4321, "4321/1000"}};
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    for (const auto& c : cases) {
        if (c.saving < 0)
            leaveGuild();
        else
            joinGuild(1)->Saving = static_cast<uint32_t>(c.saving);
        tab->updateSavingContribution();
        EXPECT_EQ(c.shown, text(tab, GuildActivityLayer::kSavingTag));
    }
}

TEST_F(ActivityTest, TheSpendableContributionRefreshesTheOpenDialogs) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(2);
    setSkills({kSkillA2, kSkillB1, kSkillC1});
    subject->consumeContribution = 321;
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    cocos2d::CCNode* spendable = NodeUtil::getDeepChildByTag(tab, GuildActivityLayer::kResumeTag);
    // Already filled when the tab is built, before it is first shown. The number is on the child
    // with tag 1, not on the tagged node.
    EXPECT_EQ("321", text(spendable, 1));
    tab->setVisible(true);
    ASSERT_TRUE(press(tab, "Lottery"));
    ASSERT_TRUE(press(tab, "Contribution"));
    ASSERT_NE(nullptr, tab->getHallLayer());
    ASSERT_NE(nullptr, tab->getLearningLayer());

    // The level and the contribution change together, and a single call has to bring both to the
    // screen: the tab's own number and the labels of the two open dialogs.
    guild->Lev = 3;
    subject->consumeContribution = 17;
    tab->updateResumeContribution();
    EXPECT_EQ("17", text(spendable, 1));
    EXPECT_EQ("3", text(NodeUtil::getDeepChildByTag(tab->getHallLayer(), Tessarine::CGuildHallLayer::kInfoNodeTag),
                        Tessarine::CGuildHallLayer::kLevelTag));
    // In the academy this label is the level the chosen skill's next step asks for, which is 3 for
    // A2, and not the guild's own level as in the hall.
    EXPECT_EQ("3", text(tab->getLearningLayer(), Tessarine::CGuildLearningLayer::kGuildLevelTag));

    // The hall and the academy are still held by the tab here, so the update also has to cope with
    // open dialogs that have no guild behind them.
    leaveGuild();
    tab->updateResumeContribution();
    EXPECT_EQ("0", text(spendable, 1));
}

// The value expected is the low 32 bits of the clearing time, taken as unsigned, plus the zone's
// seconds, minus now, and never below 0. With now + 60 and five hours west that is 60 + 18000 =
// 18060; with an hour ahead and eight hours east it is 3600 - 28800, which becomes 0. The last
// case gives 4026531840 - 1700000000 = 2326531840, more than a signed 32-bit integer holds, so the
// sum needs 64 bits.
TEST(GuildClearCountdown, SecondsUntilTheClearingNeverWrapOrGoBelowZero) {
    const int64_t now = 1700000000;
    const struct {
        const char* what;
        int64_t clearTime, zoneWest, left;
    } cases[] = {
        {"an hour ahead", now + 3600, 0, 3600},
        {"the zone moves it", now + 3600, -8 * 3600, 0},
        {"west of UTC adds", now + 60, 5 * 3600, 5 * 3600 + 60},
        {"just now", now, 0, 0},
        {"in the past", now - 86400, 0, 0},
        {"long ago", 0, 0, 0},
        // Only the low 32 bits count.
        {"high bits ignored", (int64_t{7} << 32) + now + 10, 0, 10},
        {"beyond 2038 as unsigned", int64_t{0xF0000000}, 0, int64_t{0xF0000000} - now},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.left, GuildActivityLayer::ClearCountdown(c.clearTime, c.zoneWest, now)) << c.what;
}

TEST_F(ActivityTest, TheClearingCountsDownAndAPastClearingShowsZero) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(1);
    const int64_t zone = GuildActivityLayer::ZoneSecondsWest();
    // The zone is taken off here because the count-down adds it again, which leaves exactly 120
    // seconds in whatever zone the test runs.
    guild->ClearTime = now() - zone + 120;
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    Tessarine::TimeCountCtl* count = countDown(tab);
    ASSERT_NE(nullptr, count);
    EXPECT_EQ(120u, count->getLastSecs());
    EXPECT_EQ("00:02:00", text(count, 1));
    // The control counts by the frame time it is given, not by the clock: thirty frames of one
    // second take it from 120 to 90 without waiting.
    for (int second = 0; second < 30; ++second) frame(1.0f);
    EXPECT_EQ(90u, count->getLastSecs());
    EXPECT_EQ("00:01:30", text(count, 1));

    // A clearing 500 seconds ago replaces a count that is still running at 90, so the update must
    // stop it as well as reset the text.
    guild->ClearTime = now() - zone - 500;
    tab->updateClearGuildTime();
    EXPECT_EQ("00:00:00", text(count, 1));
    for (int second = 0; second < 5; ++second) frame(1.0f);
    EXPECT_EQ("00:00:00", text(count, 1)) << "nothing counts on from a clearing in the past";

    // A control that has stood at zero must take a new time again. It also gives the next step a
    // running count to clear when the guild is left.
    guild->ClearTime = now() - zone + 60;
    tab->updateClearGuildTime();
    EXPECT_EQ("00:01:00", text(count, 1));
    leaveGuild();
    tab->updateClearGuildTime();
    EXPECT_EQ("00:00:00", text(count, 1)) << "no guild, no clearing";
}

TEST_F(ActivityTest, TheUnbuiltBuildingsSayTheyAreNotOpenYet) {
    // At level 5 the fixture's tips have opened all four functions, so the message cannot be put
    // down to a lock.
    joinGuild(5);
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    for (const char* button : {"CangKuBtn", "HouShanBtn", "NeiTangBtn"}) {
        // Cleared for each button, so the exact comparison sees the line of this press alone and
        // not those of earlier ones.
        clearToasts();
        ASSERT_TRUE(press(tab, button)) << button;
        EXPECT_EQ(std::vector<std::string>{"此功能还未开启"}, toasts()) << button;
    }
    // Shows only that a handler is bound to the name and can be run; what it opens is not looked
    // at.
    ASSERT_TRUE(press(tab, "btnQuestion"));
    // The tab is not a full-screen dialog: it has no close of its own.
    EXPECT_EQ(nullptr, tab->getMenuSelectorFunc("btnClose"));
}

// ---- picture ----

class ActivityRender : public ActivityTest {
protected:
    // Same switch as for the academy's pictures: the base fixture draws offscreen and the pixels
    // can be read back.
    bool offscreen() const override { return true; }
};

TEST_F(ActivityRender, TheBuildingMapOfALevelOneGuild) {
    stl::shared_ptr<Tessarine::QMGuild> guild = joinGuild(1);
    guild->Saving = 340;
    // Five hours and twelve minutes, 18720 seconds. It is set before the tab is built, because the
    // build already starts the count.
    guild->ClearTime = now() - GuildActivityLayer::ZoneSecondsWest() + 5 * 3600 + 12 * 60;
    subject->consumeContribution = 1250;
    setSingle(Tessarine::SVC_GuildStation, 0);
    GuildActivityLayer* tab = makeTab();
    ASSERT_NE(nullptr, tab);
    tab->setVisible(true);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("ActivityRender", "level_one"));
    // What the picture is for: a level-1 guild's map, the hall and the
    // academy open (the hall's dot for today's stamina), the other two
    // locked; the saved and spendable contribution; the clearing's count-down.
    EXPECT_FALSE(shown(tab, GuildActivityLayer::kLockHallTag));
    EXPECT_FALSE(shown(tab, GuildActivityLayer::kLockAcademyTag));
    EXPECT_TRUE(shown(tab, GuildActivityLayer::kLockFunction0Tag));
    EXPECT_TRUE(shown(tab, GuildActivityLayer::kLockFunction3Tag));
    EXPECT_TRUE(shown(NodeUtil::getDeepChildByTag(tab, GuildActivityLayer::kHallTag), GuildActivityLayer::kHallDotTag));
    EXPECT_EQ("340/1000", text(tab, GuildActivityLayer::kSavingTag));
    EXPECT_EQ("1250", text(NodeUtil::getDeepChildByTag(tab, GuildActivityLayer::kResumeTag), 1));
    Tessarine::TimeCountCtl* count = countDown(tab);
    ASSERT_NE(nullptr, count);
    const std::string left = text(count, 1);
    // Drawing the frames above moves the count on by a fraction of a second, and the clock may
    // tick between setting the time and building the tab, so one second less is accepted too.
    EXPECT_TRUE(left == "05:12:00" || left == "05:11:59") << left;
}

}  // namespace guildactivitylayer_test

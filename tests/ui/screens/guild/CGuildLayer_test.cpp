// The guild screen built from the sample bundle on a main game layer: the
// two states (no guild: the list alone; in a guild: the tab bar on the info
// tab), the event routing between them, the applicant tab's position guard,
// the total combat value, the tab dots and the missing-part logs.

#include "ui/screens/guild/CGuildLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "net/NetPacket.h"
#include "support/GameTestSupport.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/guild/GuildApplicantLayer.h"
#include "ui/screens/guild/GuildInfoLayer.h"
#include "ui/screens/guild/GuildListLayer.h"
#include "ui/screens/guild/GuildTestSupport.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace cguildlayer_test {

using Tessarine::CGuildLayer;
using Tessarine::GuildEvent;
namespace NodeUtil = Tessarine::NodeUtil;

// Adds helpers that read which of the two states the screen is in. The guild data lives in the
// fixture's subject: tests change it with giveGuild or leaveGuild, and the screen learns of it
// through fire or by being shown.
class GuildLayerTest : public guild_test_support::GuildFixture {
protected:
    CGuildLayer* open() { return build<CGuildLayer>(CGuildLayer::kLayoutPath); }

    static Tessarine::CTabControlButton* tabBar(CGuildLayer* screen) {
        // Gives null when the bar is missing or is another kind of node, so callers that may run
        // without a bar have to check.
        return dynamic_cast<Tessarine::CTabControlButton*>(
            NodeUtil::getDeepChildByTag(screen, CGuildLayer::kTabBarTag));
    }
    // The bar knows its choice by index while the tests speak of tags, so the index is translated
    // here. -1 means that there is no bar.
    static int chosenTab(CGuildLayer* screen) {
        Tessarine::CTabControlButton* bar = tabBar(screen);
        return bar ? bar->getBtnTagByIndex(bar->getChoosedIndex()) : -1;
    }
    // A null layer counts as hidden, because tab layers are built on first use and a tab never
    // chosen has none. isVisible reads only the layer's own flag, not that of its parents.
    static bool layerShown(cocos2d::CCNode* layer) { return layer && layer->isVisible(); }
    // The red dot of a tab.
    static bool dotShown(CGuildLayer* screen, int tab) {
        // All tab dots carry the same tag, so the tab's button is found first and the dot is
        // searched for inside it.
        cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(tabBar(screen), tab);
        return shown(button, CGuildLayer::kTabDotTag);
    }
    // Only notifies the listeners and changes no guild data. A test that wants a real change has
    // to make it first, or the screen would react to the event with the old state.
    void fire(GuildEvent event, int value = 0, const char* text = "") {
        subject->event(event, value, kdx_singlebyte::XString(text));
    }
    // The list request to compare against; n2 is the record from which the page starts.
    static Tessarine::NetPacket_IntInt ListAsk(int start) {
        Tessarine::NetPacket_IntInt packet(Tessarine::QMGuildSubject::c_ListPacket);
        packet.n1 = 0;
        packet.n2 = start;
        return packet;
    }

    // The no-guild state: tab bar hidden, hint shown, the list tab alone.
    void expectNoGuildState(CGuildLayer* screen) {
        EXPECT_FALSE(shown(screen, CGuildLayer::kTabBarTag));
        EXPECT_TRUE(shown(screen, CGuildLayer::kNoGuildTag));
        EXPECT_TRUE(layerShown(screen->getListLayer()));
        // This passes both when the info layer was never built and when it exists but is hidden,
        // so the same check serves a fresh screen and one that has just lost its guild.
        EXPECT_FALSE(layerShown(screen->getInfoLayer()));
        EXPECT_FALSE(shown(screen, CGuildLayer::kTotalCombatTag));
    }
    // The member state on the info tab.
    void expectInfoState(CGuildLayer* screen) {
        EXPECT_TRUE(shown(screen, CGuildLayer::kTabBarTag));
        EXPECT_FALSE(shown(screen, CGuildLayer::kNoGuildTag));
        // The chosen tab and the visible layer are checked apart, since the bar could move without
        // its layer being shown.
        EXPECT_EQ(CGuildLayer::kTabInfo, chosenTab(screen));
        EXPECT_TRUE(layerShown(screen->getInfoLayer()));
        EXPECT_FALSE(layerShown(screen->getListLayer()));
        EXPECT_TRUE(shown(screen, CGuildLayer::kTotalCombatTag));
    }
};

TEST_F(GuildLayerTest, WithoutAGuildOnlyTheListShowsAndAsksFromTheFirstRecord) {
    // No guild is given here: the fixture starts without one.
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    ASSERT_NE(nullptr, screen->getListLayer());
    expectNoGuildState(screen);
    Tessarine::NetPacket_IntInt first = ListAsk(0);
    EXPECT_EQ(1, sent(first));

    // Showing the screen again starts the list over from record 0.
    screen->setVisible(false);
    // Hiding and showing goes through the screen's own setVisible, which is where the list is
    // asked for again.
    screen->setVisible(true);
    expectNoGuildState(screen);
    EXPECT_EQ(1, sent(first));
    EXPECT_EQ(0, screen->getListLayer()->getCurPage());
}

TEST_F(GuildLayerTest, AMemberOpensOnTheInfoTab) {
    giveGuild("青云门", 3, Tessarine::GP_Member, {{"掌门", Tessarine::GP_Master, 5000}});
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    expectInfoState(screen);
    // The list is built only when its tab is first chosen.
    EXPECT_EQ(nullptr, screen->getListLayer());

    // Showing again keeps the chosen tab.
    ASSERT_TRUE(tabBar(screen)->activateBtnByTag(CGuildLayer::kTabList, true));
    // The screen is already visible, so this is a repeated show. It must not fall back to the info
    // tab, and the total combat value stays hidden because it belongs to that tab.
    screen->setVisible(true);
    EXPECT_EQ(CGuildLayer::kTabList, chosenTab(screen));
    EXPECT_TRUE(layerShown(screen->getListLayer()));
    EXPECT_FALSE(shown(screen, CGuildLayer::kTotalCombatTag));
}

TEST_F(GuildLayerTest, LosingTheGuildSwitchesToTheListAndJoiningBack) {
    // Leaving and being dismissed arrive as two different events but must end in the same state,
    // so both run through the same steps.
    for (const GuildEvent lost : {Tessarine::GE_NoGuild, Tessarine::GE_Dismissed}) {
        SCOPED_TRACE(static_cast<int>(lost));
        giveGuild("青云门", 3, Tessarine::GP_Member);
        CGuildLayer* screen = open();
        ASSERT_NE(nullptr, screen);
        expectInfoState(screen);
        // Drops the frames from opening the screen, so the list request counted below comes from
        // losing the guild.
        takeFrames();

        leaveGuild();
        fire(lost);
        expectNoGuildState(screen);
        // The list tab is chosen even though the bar is hidden, so the bar and the visible layer
        // still agree.
        EXPECT_EQ(CGuildLayer::kTabList, chosenTab(screen));
        Tessarine::NetPacket_IntInt first = ListAsk(0);
        EXPECT_EQ(1, sent(first));

        giveGuild("落霞宗", 1, Tessarine::GP_Master);
        fire(Tessarine::GE_Joined);
        expectInfoState(screen);
        // Each pass builds its own screen. Without this, the one from the first pass would still
        // be listening and could send a second list request.
        dropBuilt();
    }
}

TEST_F(GuildLayerTest, EventsOutsideTheTableChangeNothing) {
    giveGuild("青云门", 3, Tessarine::GP_Member);
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    // The cast lets through numbers that the screen has no action for, including a negative one
    // and one far too large. They must be ignored, not used as an index.
    for (const int event : {10, 23, 24, 25, 27, 30, 31, -1, 99}) fire(static_cast<GuildEvent>(event), 5, "x");
    expectInfoState(screen);
}

TEST_F(GuildLayerTest, TheApplicantTabOpensForMasterAndEldersOnly) {
    const struct {
        int position;
        bool opens;
    } cases[] = {
        {Tessarine::GP_Master, true},
        {Tessarine::GP_Elder, true},
        {Tessarine::GP_Member, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        giveGuild("青云门", 3, c.position, {{"掌门", Tessarine::GP_Master, 10}});
        CGuildLayer* screen = open();
        ASSERT_NE(nullptr, screen);
        // Empties the toast left from opening, so the text read below can come only from choosing
        // the tab.
        test_support::TakeToast();
        // Refusal shows in the return value as well as in the toast: the bar reports false and
        // stays on the info tab, so the bar and the layer never disagree.
        EXPECT_EQ(c.opens, tabBar(screen)->activateBtnByTag(CGuildLayer::kTabApplicant, true));
        EXPECT_EQ(c.opens ? "" : "你的职位过低，不能开启这个页面", test_support::TakeToast());
        EXPECT_EQ(c.opens ? CGuildLayer::kTabApplicant : CGuildLayer::kTabInfo, chosenTab(screen));
        EXPECT_EQ(!c.opens, layerShown(screen->getInfoLayer()));
        EXPECT_EQ(c.opens, layerShown(screen->getApplicantLayer()));
        dropBuilt();
    }
}

TEST_F(GuildLayerTest, OtherTabsAreNeverGuarded) {
    giveGuild("青云门", 3, Tessarine::GP_Member);
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    Tessarine::CTabControlButton* bar = tabBar(screen);
    // A plain member is used because that is the position the applicant tab refuses, so a guard
    // applied to the wrong tab would show here. The first assertion makes sure that none of these
    // three indexes is the applicant tab.
    for (unsigned int index = 0; index < 3; ++index) {
        ASSERT_NE(CGuildLayer::kTabApplicant, bar->getBtnTagByIndex(index));
        EXPECT_TRUE(screen->BeforeUnitBtnActive(index));
    }
    // Indexes past the bar name no tab.
    EXPECT_TRUE(screen->BeforeUnitBtnActive(40));
    EXPECT_EQ("", test_support::TakeToast());
}

TEST_F(GuildLayerTest, TheTotalCombatValueShowsOnItsLabel) {
    giveGuild("青云门", 3, Tessarine::GP_Member);
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->SetTotalCombatValue(123456);
    EXPECT_EQ("总战力：123456", text(screen, CGuildLayer::kTotalCombatTag));
    // Zero is written out like any other value and doesn't leave the label blank or with the old
    // number.
    screen->SetTotalCombatValue(0);
    EXPECT_EQ("总战力：0", text(screen, CGuildLayer::kTotalCombatTag));
    // A sum past the int range stays at its top instead of turning negative.
    screen->SetTotalCombatValue(3000000000ull);
    EXPECT_EQ("总战力：2147483647", text(screen, CGuildLayer::kTotalCombatTag));
}

TEST_F(GuildLayerTest, TabDotsFollowTheStationAndTheWaitingApplicants) {
    // The two dots follow separate rules. The activity dot needs only an untaken station, value 0,
    // at any position. The applicant dot needs both the master's position and someone waiting, so
    // an elder gets none although the applicant tab would open for them.
    const struct {
        int position;
        unsigned int stationTaken;  // single value 39
        bool applicants;
        bool activityDot;
        bool applicantDot;
    } cases[] = {
        {Tessarine::GP_Member, 0, false, true, false},
        {Tessarine::GP_Member, 1, true, false, false},
        {Tessarine::GP_Elder, 1, true, false, false},
        {Tessarine::GP_Master, 1, false, false, false},
        {Tessarine::GP_Master, 1, true, false, true},
        {Tessarine::GP_Master, 0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + "/" + std::to_string(c.stationTaken) + "/" +
                     std::to_string(c.applicants));
        giveGuild("青云门", 3, c.position, {{"掌门", Tessarine::GP_Master, 10}});
        if (c.position == Tessarine::GP_Master) subject->guild->Master = "Hero";
        // The applicant is added before the screen is built, and the dots are then worked out
        // again by the explicit call below.
        if (c.applicants) addApplicant("路人甲");
        hero->ModifySingleValue(Tessarine::SVC_GuildStation, c.stationTaken, false, false);
        CGuildLayer* screen = open();
        ASSERT_NE(nullptr, screen);
        screen->SetTabNotifyVisible();
        EXPECT_EQ(c.activityDot, dotShown(screen, CGuildLayer::kTabActivity));
        EXPECT_EQ(c.applicantDot, dotShown(screen, CGuildLayer::kTabApplicant));
        // The list tab has no condition of its own, so its dot stays off in every case.
        EXPECT_FALSE(dotShown(screen, CGuildLayer::kTabList));
        dropBuilt();
    }
    // Without a guild neither dot shows.
    leaveGuild();
    // Value 0 would light the activity dot for a member, as in the first case above, so a dark dot
    // here can only come from having no guild.
    hero->ModifySingleValue(Tessarine::SVC_GuildStation, 0, false, false);
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->setVisible(true);
    EXPECT_FALSE(dotShown(screen, CGuildLayer::kTabActivity));
    EXPECT_FALSE(dotShown(screen, CGuildLayer::kTabApplicant));
}

TEST_F(GuildLayerTest, TheBackKeyPopsTheScreen) {
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    screen->keyBackClicked();
    // The fixture's hooks record which nodes were asked to be popped, so the test looks for this
    // screen's pointer among them.
    EXPECT_NE(hooks.pops.end(), std::find(hooks.pops.begin(), hooks.pops.end(), screen));
}

TEST_F(GuildLayerTest, AClosedScreenHearsNoMoreEvents) {
    giveGuild("青云门", 3, Tessarine::GP_Member);
    // Taken before the screen exists, because other listeners may already be registered. The
    // checks compare against this number, not against zero.
    const size_t listeners = subject->event.size();
    CGuildLayer* screen = open();
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(listeners + 1, subject->event.size()) << "the open screen hears the guild";
    dropBuilt();
    EXPECT_EQ(listeners, subject->event.size()) << "the closed screen left the guild's event";
    // The screen is gone: an event must not reach it.
    takeFrames();
    leaveGuild();
    // An open screen answers this event with a list request, as the test on losing the guild
    // shows. A listener left behind would therefore show up as a frame.
    fire(Tessarine::GE_NoGuild);
    fire(Tessarine::GE_ListPage, 0);
    EXPECT_TRUE(takeFrames().empty()) << "no list is asked for on a closed screen's behalf";
}

TEST_F(GuildLayerTest, MissingPartsAreLoggedAndTheScreenStillBuilds) {
    const std::string layout = std::string(TESSARINE_BUNDLE_DIR) + "/" + CGuildLayer::kLayoutPath;
    // Each edit gives a part a tag that the screen doesn't look for. In the last case both parts
    // are gone but only the tab bar's line is expected, since the lookup stops at the first one
    // missing.
    const struct {
        std::vector<std::pair<std::string, std::string>> edits;
        int logged;
        int notLogged;
    } cases[] = {
        {{{"t=\"26001\"", "t=\"26091\""}}, 26001, 26002},
        {{{"t=\"26002\"", "t=\"26092\""}}, 26002, 26001},
        // Both missing: the tab bar's line alone.
        {{{"t=\"26001\"", "t=\"26091\""}, {"t=\"26002\"", "t=\"26092\""}}, 26001, 26002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        // Without this, the line for 26001 from the first case would still be there in the second,
        // where it must not appear.
        main_layer_test_support::mainLog().clear();
        CGuildLayer* screen = build<CGuildLayer>(editedLayout(layout, c.edits, "guild_missing.xml"));
        ASSERT_NE(nullptr, screen);
        const std::string prefix = "CGuildLayer::initAfterCreate faild : cannot find node by tag[";
        // The closing bracket is part of the search, so the tag must match in full and a longer
        // number that begins the same way doesn't count.
        EXPECT_TRUE(main_layer_test_support::mainLogged(prefix + std::to_string(c.logged) + "]"));
        EXPECT_FALSE(main_layer_test_support::mainLogged(prefix + std::to_string(c.notLogged) + "]"));
        // The list still shows.
        EXPECT_TRUE(layerShown(screen->getListLayer()));
        dropBuilt();
    }
}

}  // namespace cguildlayer_test

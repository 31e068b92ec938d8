// The daily mission screen: the counters asked for at each showing, the
// type rows' shares, the goal rows' progress and buttons, the claim states
// and request, the go-to button of each action type, and the screen without
// its lists or rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCFileUtils.h"
#include "ui/screens/activity/DailyMissionTestSupport.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/guild/CGuildLayer.h"
#include "ui/screens/main/AthleticsLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "unit/QMHeroUnit.h"

namespace dailymissionlayer_test {

using namespace daily_mission_test_support;
using Tessarine::DailyMissionRewardText;

// Relative to the bundle: passed to the layout manager as it is, and joined to the bundle
// directory where a test needs an edited copy.
const char* const kLayout = "ui/config/ui_config_daily_mission_layer.xml";

class DailyMissionScreen : public DailyMissionFixture {};

// Follows the screen through shown, hidden and shown again. The request goes out on showing, and
// an answer changes the rows only while the screen is visible.
TEST_F(DailyMissionScreen, EachShowingAsksForTheCountersAndOnlyAShownScreenFollowsThem) {
    Tessarine::NetPacket_Null ask(241);
    ASSERT_NE(nullptr, open());
    // sent() hands over the frames gathered so far and empties the list, so each later check sees
    // only what came after it.
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{frameOf(ask)}, sent());
    // A row per type, in table order, each keeping its text until the answer.
    ASSERT_EQ(3u, screen->getTypeList()->getUnitCounts());
    for (unsigned int i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, screen->getTypeRow(i));
        EXPECT_EQ(static_cast<int>(i + 1), screen->getTypeRow(i)->typeId);
        EXPECT_EQ(" ", typeText(i));
    }
    // The goal rows are not built until the counters arrive.
    EXPECT_EQ(0u, screen->getGoalList()->getUnitCounts());

    screen->setVisible(false);
    EXPECT_TRUE(sent().empty());
    // This answer reaches a hidden screen and must change nothing; the same numbers are applied
    // further down once it is shown.
    farmCounters(3, 0, 0, 0);
    EXPECT_EQ(" ", typeText(0));

    screen->setVisible(true);
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{frameOf(ask)}, sent());
    farmCounters(3, 0, 0, 0);
    // The first of four goals has reached its target of 3, which makes 25%.
    EXPECT_EQ("农务 25%", typeText(0));
    EXPECT_EQ(4u, screen->getGoalList()->getUnitCounts());
}

// The main game layer builds the screen once, keeps it after closing and
// shows it full screen from its button; each showing asks again.
TEST_F(DailyMissionScreen, TheMainLayerKeepsTheScreenAndItsButtonShowsIt) {
    Tessarine::NetPacket_Null ask(241);
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        mainLayer->btnDailyMissionLayerCallback(nullptr);
        Screen* shown = mainLayer->getDailyMissionLayer();
        ASSERT_NE(nullptr, shown);
        // The first pass remembers the screen and the second compares against it, which proves
        // that closing hid the screen instead of destroying it.
        if (!screen) screen = shown;
        EXPECT_EQ(screen, shown);
        ASSERT_EQ(1u, mainLayer->getUIStack().size());
        EXPECT_EQ(screen, mainLayer->getUIStack().front().node);
        EXPECT_TRUE(mainLayer->getUIStack().front().fullscreen);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(std::vector<std::vector<unsigned char>>{frameOf(ask)}, sent());
        mainLayer->closeAllUI();
        frame(0.0f);
        EXPECT_FALSE(screen->isVisible());
    }
}

// The first type has four goals with targets 3, 1, 2 and 4 on counters 1, 2, 5 and 6. Each goal
// reached adds a quarter; partial progress adds nothing. The row pads the number to three places,
// as in "  0%", " 25%" and "100%", while the large percentage has no padding.
TEST_F(DailyMissionScreen, TheShareCountsTheGoalsReached) {
    ASSERT_NE(nullptr, open());
    const struct {
        int c1, c2, c5, c6;
        const char* row;
        const char* percent;
    } cases[] = {
        {0, 0, 0, 0, "农务  0%", "0%"},  {3, 0, 0, 0, "农务 25%", "25%"},  {3, 1, 0, 0, "农务 50%", "50%"},
        {3, 1, 2, 0, "农务 75%", "75%"}, {3, 1, 2, 4, "农务100%", "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        farmCounters(c.c1, c.c2, c.c5, c.c6);
        EXPECT_EQ(c.row, typeText(0));
        // The first type is the one shown.
        EXPECT_EQ(1, screen->getSelectedTypeId());
        EXPECT_EQ(c.percent, text(screen, Screen::kPercentTag));
    }
    // Empty goal slots watch counter 0 for 0: reached.
    EXPECT_EQ("空闲100%", typeText(1));
    // A goal naming no counter is never reached.
    EXPECT_EQ("越界 50%", typeText(2));
}

TEST_F(DailyMissionScreen, GoalRowsShowProgressAndAReachedGoalIsDone) {
    ASSERT_NE(nullptr, open());
    // Counter 1 is past its target of 3.
    farmCounters(7, 0, 1, 4);
    ASSERT_EQ(4u, screen->getGoalList()->getUnitCounts());
    // goal() joins the text, the progress, the button's label and its on or off state. The
    // progress is capped at the target: counter 1 stands at 7 and still shows 3/3.
    EXPECT_EQ("收获3次|3/3|完成|off", goal(0));
    EXPECT_EQ("浇水1次|0/1|前往|on", goal(1));
    EXPECT_EQ("烹饪2次|1/2|前往|on", goal(2));
    EXPECT_EQ("探墓4次|4/4|完成|off", goal(3));
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(1, screen->getGoalRow(i)->typeId);
    // The action type doubles as the index of the counter that the goal watches.
    const int actions[] = {1, 2, 5, 6};
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(actions[i], screen->getGoalRow(i)->actionType);
    EXPECT_EQ("铜币X14", text(screen, Screen::kRewardTag));
}

// claimState() gives the button's state and a number: 108 while goals are open, 106 when the award
// can be claimed and 107 once it has been.
TEST_F(DailyMissionScreen, TheClaimFollowsTheGoalsAndTheServersClaimedSet) {
    ASSERT_NE(nullptr, open());
    // Drops the request made by the showing, so that the checks below see only claims.
    sent();
    farmCounters(3, 1, 2, 3);
    EXPECT_EQ("off 108", claimState());
    // Unfinished: nothing goes out.
    screen->rewardCallback(nullptr);
    EXPECT_TRUE(sent().empty());

    farmCounters(3, 1, 2, 4);
    EXPECT_EQ("on 106", claimState());
    screen->rewardCallback(nullptr);
    // The claim carries the id of the selected type, here 1.
    Tessarine::NetPacket_Int claim(243);
    claim.n1 = 1;
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{frameOf(claim)}, sent());

    // The server's claimed set (event kind 1) turns the type claimed.
    claimed({1});
    EXPECT_EQ("off 107", claimState());
    EXPECT_EQ("农务100%", typeText(0));
    // Each claimed set replaces the one before, so an empty set makes the type claimable again.
    claimed({});
    EXPECT_EQ("on 106", claimState());
}

TEST_F(DailyMissionScreen, ATypeWithoutGoalsIsClaimableAndStillShowsFourRows) {
    ASSERT_NE(nullptr, open());
    farmCounters(0, 0, 0, 0);
    sent();
    // Stands for a press on the second type row, which moves the selection and refills the goals.
    screen->getTypeRow(1)->TypeCallback(nullptr);
    EXPECT_EQ(2, screen->getSelectedTypeId());
    EXPECT_EQ(screen->getTypeRow(1), screen->getSelectedRow());
    ASSERT_EQ(4u, screen->getGoalList()->getUnitCounts());
    // An empty goal slot still gets a row. Its 0 of 0 counts as reached, so the button is off and
    // the type is claimable with every counter at zero.
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ("|0/0|完成|off", goal(i)) << i;
    EXPECT_EQ("100%", text(screen, Screen::kPercentTag));
    EXPECT_EQ("粮票X11", text(screen, Screen::kRewardTag));
    EXPECT_EQ("on 106", claimState());
    screen->rewardCallback(nullptr);
    Tessarine::NetPacket_Int claim(243);
    // The id follows the selection: type 2 now, not the type shown first.
    claim.n1 = 2;
    EXPECT_EQ(std::vector<std::vector<unsigned char>>{frameOf(claim)}, sent());
}

// The chosen type stays chosen across hiding and the next answer.
TEST_F(DailyMissionScreen, TheSelectionSurvivesHiding) {
    ASSERT_NE(nullptr, open());
    farmCounters(0, 0, 0, 0);
    // Row index 2 is type id 3, since the ids start at 1.
    screen->getTypeRow(2)->TypeCallback(nullptr);
    screen->setVisible(false);
    screen->setVisible(true);
    std::vector<int> values(Tessarine::QMMissionDailySubject::kCounterCount, 0);
    // Counter 7 is the one the first goal of type 3 watches; 1 of 2 shows that the answer was
    // applied to the kept selection.
    values[7] = 1;
    counters(values);
    EXPECT_EQ(3, screen->getSelectedTypeId());
    EXPECT_EQ("竞技2次|1/2|前往|on", goal(0));
}

// Award kind 9 has no text; action type 30 names no counter.
TEST_F(DailyMissionScreen, KindsOutsideTheTablesShowNothing) {
    ASSERT_NE(nullptr, open());
    farmCounters(0, 0, 0, 0);
    screen->getTypeRow(2)->TypeCallback(nullptr);
    EXPECT_EQ("", text(screen, Screen::kRewardTag));
    EXPECT_EQ("无此计数|0/1|前往|on", goal(1));
    // The goals at index 0 and 1 are both unreached, at 0 of 2 and 0 of 1, so the 50% comes from
    // the other two slots.
    EXPECT_EQ("50%", text(screen, Screen::kPercentTag));
    EXPECT_EQ("off 108", claimState());

    // Kinds 0 to 5 have a name; -1, 6 and 100000 check that a value on either side of that range
    // gives an empty text.
    const struct {
        int kind;
        const char* text;
    } kinds[] = {{-1, ""},      {0, "粮票X7"},   {1, "天魂X7"}, {2, "元宝X7"}, {3, "铜币X7"},
                 {4, "声望X7"}, {5, "强化石X7"}, {6, ""},       {100000, ""}};
    for (const auto& k : kinds)
        EXPECT_EQ(k.text, std::string(DailyMissionRewardText(k.kind, 7).c_str())) << k.kind;
}

TEST_F(DailyMissionScreen, ARefreshBeforeAnyRowLeavesTheGoalList) {
    // The table has to be empty before the screen is built, because the type rows are made at
    // creation.
    table_test_support::StoreTableSwap<Tessarine::MissionDailyAttribute> none(
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::MissionDailyAttribute>(
            "db/MissionDailyAttribute.xml"),
        "<Table></Table>");
    screen = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Screen>(kLayout, mainLayer);
    ASSERT_NE(nullptr, screen);
    EXPECT_EQ(0u, screen->getTypeList()->getUnitCounts());
    // A placeholder unit: if a refresh without a selected row cleared or filled the goal list,
    // this node would be gone or no longer alone.
    cocos2d::CCNode* earlier = cocos2d::CCNode::create();
    ASSERT_TRUE(
        screen->getGoalList()->addUnit(earlier, Tessarine::CommonPageScroll::kAppendIndex, false, true));
    screen->setVisible(true);
    farmCounters(3, 1, 2, 4);
    claimed({1});
    EXPECT_EQ(nullptr, screen->getSelectedRow());
    ASSERT_EQ(1u, screen->getGoalList()->getUnitCounts());
    EXPECT_EQ(earlier, screen->getGoalList()->getUnit(0));
    screen->removeFromParentAndCleanup(true);
    // The screen has just been taken out of its parent, so the fixture's pointer is cleared rather
    // than left pointing at it.
    screen = nullptr;
}

// Both lists are looked up by tag when the screen is created, so renaming a tag in a copy of the
// layout makes that lookup fail. The type list is essential and its loss stops the creation; the
// goal list is not, and its loss is only logged.
TEST_F(DailyMissionScreen, WithoutTheTypeListNoScreenWithoutTheGoalListNoGoals) {
    const std::string bundled = std::string(TESSARINE_BUNDLE_DIR) + "/" + kLayout;
    Tessarine::UIXMLMgr* mgr = Tessarine::UIXMLMgr::sharedUIXMLMgr();
    const std::string noTypes = editedLayout(bundled, {{"t=\"101\"", "t=\"9101\""}}, "no_types.xml");
    EXPECT_EQ(nullptr, mgr->createLayerWithXmlByPath<Screen>(noTypes.c_str(), mainLayer));
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "DailyMissionLayer::initAfterCreate faild : cannot find node by tag[101]"));

    const std::string noGoals = editedLayout(bundled, {{"t=\"102\"", "t=\"9102\""}}, "no_goals.xml");
    screen = mgr->createLayerWithXmlByPath<Screen>(noGoals.c_str(), mainLayer);
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "DailyMissionLayer::initAfterCreate faild : cannot find node by tag[102]"));
    screen->setVisible(true);
    farmCounters(3, 1, 2, 4);
    // The type rows are still updated without a goal list.
    EXPECT_EQ("农务100%", typeText(0));
    EXPECT_EQ(nullptr, screen->getGoalList());
    // No goals were shown, so no type was chosen for the claim.
    EXPECT_EQ(0, screen->getSelectedTypeId());
    screen->removeFromParentAndCleanup(true);
    screen = nullptr;
}

// The bundle's own missions: every award kind paid by some type, goals
// watching counters 0..24 only, and every watched counter with a target.
TEST(DailyMissionSamples, TheBundledMissionsAreWellFormed) {
    // This test has no fixture to prepare the bundle, so it sets the root itself.
    cocos2d::CCFileUtils::sharedFileUtils()->setBundleRoot(TESSARINE_BUNDLE_DIR);
    Tessarine::_AttributeList<Tessarine::MissionDailyAttribute> types;
    Tessarine::AttributeContent::__LoadAttributeList__(types, "db/MissionDailyAttribute.xml");
    Tessarine::_AttributeList<Tessarine::MissionDailyAwardAttribute> awards;
    Tessarine::AttributeContent::__LoadAttributeList__(awards, "db/MissionDailyAwardAttribute.xml");
    // The tables are already parsed into local lists, so the shared file object can be dropped
    // here and the root set above does not carry over into other tests.
    cocos2d::CCFileUtils::purgeFileUtils();
    ASSERT_FALSE(types.records.empty());
    EXPECT_NE(nullptr, awards.FindAttribute(0));
    // One flag for each award kind, set when a type pays it and checked after the loop.
    std::vector<bool> kinds(Tessarine::DailyMissionAward_Count, false);
    for (const auto& type : types.records) {
        ASSERT_TRUE(type);
        const int kind = static_cast<int>(type->Award);
        // Fatal on purpose: the kind is used as an index on the next line, so a value out of range
        // must not get there.
        ASSERT_TRUE(kind >= 0 && kind < Tessarine::DailyMissionAward_Count) << type->ID;
        kinds[static_cast<size_t>(kind)] = true;
        for (const auto& goal : type->Goals) {
            const int action = static_cast<int>(goal.ActionType);
            EXPECT_TRUE(action >= 0 && action < Tessarine::QMMissionDailySubject::kCounterCount) << type->ID;
            // Action type 0 is an empty slot and may have a target of 0. Any other goal with that
            // target would be reached from the start.
            if (action != 0) EXPECT_GT(goal.Num, 0) << type->ID;
        }
    }
    for (size_t k = 0; k < kinds.size(); ++k) EXPECT_TRUE(kinds[k]) << "award kind " << k;
}

// What each goal's button leads to, seen from the main game layer: the
// dialog on top of its UI stack, a toast, a message box, the home-town
// panels, the requests sent.
class DailyMissionGoTo : public DailyMissionFixture {
protected:
    // Opens the screen with all counters at zero, which leaves the first goal unreached, and keeps
    // that one row for every case.
    void SetUp() override {
        DailyMissionFixture::SetUp();
        if (HasFatalFailure()) return;
        // The forge is open at the hero's level.
        setRule(8, 0, 0, 1);
        ASSERT_NE(nullptr, open());
        farmCounters(0, 0, 0, 0);
        row = screen->getGoalRow(0);
        ASSERT_NE(nullptr, row);
        // The request from opening and any toast are thrown away, so that reached() reports only
        // what its own press caused.
        sent();
        test_support::TakeToast();
    }

    // Gives the row another action type, presses its button and describes the result as one
    // string. The parts come in a fixed order: toast, box, dialog, panels, frames sent. Action
    // type 7 gives "arena; panels closed; sent 139", and an empty string means that nothing
    // happened.
    std::string reached(int action) {
        row->actionType = action;
        row->GotoCallback(nullptr);
        frame(0.0f);
        std::vector<std::string> seen;
        const std::string toast = test_support::TakeToast();
        if (!toast.empty()) seen.push_back("toast " + toast);
        if (Tessarine::MessageLayer* shownBox = box()) {
            seen.push_back("box " + boxText());
            // The box is removed by hand, or the next case would report it again.
            shownBox->removeFromParentAndCleanup(true);
        }
        const auto& stack = mainLayer->getUIStack();
        if (!stack.empty()) seen.push_back(dialogName(stack.front().node));
        if (!mainLayer->panelsShown()) seen.push_back("panels closed");
        // A frame shorter than the header is skipped, because its id is read from the header.
        for (const std::vector<unsigned char>& f : sent())
            if (f.size() >= Tessarine::c_NetFrameHeaderSize)
                seen.push_back("sent " + std::to_string(Tessarine::NetFrameId(f.data())));
        // Clears up for the next case. The second sent() drops whatever the closing or the extra
        // frame may have sent.
        mainLayer->closeAllUI();
        frame(0.0f);
        sent();
        std::string all;
        for (const std::string& s : seen) all += (all.empty() ? "" : "; ") + s;
        return all;
    }
    // Names a dialog by its class. One that is not listed still gets a name, so an unexpected
    // dialog shows up in the comparison instead of passing as nothing.
    static std::string dialogName(cocos2d::CCNode* node) {
        if (dynamic_cast<Tessarine::AthleticsLayer*>(node)) return "arena";
        if (dynamic_cast<Tessarine::CTreasureShopLayer*>(node)) return "treasure shop";
        if (dynamic_cast<Tessarine::CGuildLayer*>(node)) return "guild";
        if (dynamic_cast<Tessarine::CEquipmentForgeLayer*>(node)) return "forge";
        return "other dialog";
    }

    // Fetched once in SetUp(). The tests of this suite send no counters after that, since a new
    // answer could rebuild the goal rows and leave this pointer stale.
    GoalRow* row = nullptr;
};

TEST_F(DailyMissionGoTo, EachActionTypeLeadsWhereItIsDone) {
    const std::string farm = "toast 鬼雾农场暂未开启";
    const std::string kitchen = "toast 恶食坊暂未开启";
    // Full-screen dialogs close the home-town panels; the arena and the
    // treasure shop ask the server for their state.
    const std::string guild = "guild; panels closed";
    // The position in this array is the action type, so an entry must not be moved or left out.
    // The 26 entries match the loop from 0 to 25.
    const std::string expected[] = {
        /* 0 */ "",
        /* 1 */ farm,
        /* 2 */ farm,
        /* 3 */ farm,
        /* 4 */ farm,
        /* 5 */ kitchen,
        /* 6 */ "toast 墓地暂未开启",
        /* 7 */ "arena; panels closed; sent 139",
        /* 8 */ "",
        /* 9 */ "",
        /* 10 */ "",
        /* 11 */ "",
        /* 12 */ "box 要花费20元宝购买50体力吗?",
        /* 13 */ "panels closed",
        /* 14 */ "",
        /* 15 */ "toast 矿场暂未开启",
        /* 16 */ "treasure shop; panels closed; sent 70; sent 70",
        /* 17 */ guild,
        /* 18 */ guild,
        /* 19 */ guild,
        /* 20 */ "sent 215",
        /* 21 */ "forge; panels closed",
        /* 22 */ kitchen,
        /* 23 */ "toast 地魂暂未开启",
        /* 24 */ "toast 命魂暂未开启",
        /* 25 */ "",
    };
    for (int action = 0; action <= 25; ++action) {
        EXPECT_EQ(expected[action], reached(action)) << "action type " << action;
        // The panels come back for the next case.
        mainLayer->showPanels();
    }
    // A negative action type must do nothing too.
    EXPECT_EQ("", reached(-1));
}

TEST_F(DailyMissionGoTo, NothingWithoutTheHeroOrItsHome) {
    // A lead hero without a home.
    stl::shared_ptr<Tessarine::QMHeroUnit> homeless = Tessarine::QMHeroUnit::make();
    // Shares the real hero's attributes, so the missing home is the main difference under test.
    homeless->attribute = hero->attribute;
    app->setLeadHero(homeless);
    EXPECT_EQ("", reached(1));
    // With a home this action type brings up the stamina box; without one even that stays away.
    EXPECT_EQ("", reached(12));
    // An empty pointer means no lead hero at all, which the button must survive.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ("", reached(1));
    app->setLeadHero(hero);
    // Putting the real hero back brings the toast back, so the silence above was due to the hero
    // and not to a row that had stopped working.
    EXPECT_EQ("toast 鬼雾农场暂未开启", reached(1));
}

}  // namespace dailymissionlayer_test

// The tour of missions, activities and rewards: every such screen opened the
// way a player opens it (the HUD's buttons, a list's rows, an NPC's
// commands), each tab visited, looked at under build/screenshots/Tour/ and
// closed again. The run enters the town as a fresh day's first login, so the
// sign-in and seven-day dialogs come up first.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/TourSupport.h"
#include "subject/QMGameActivity.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/ActivityLevelGift.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/activity/ActivityUnitBtn.h"
#include "ui/screens/activity/BattleActivityLayer.h"
#include "ui/screens/activity/Battleactivityfixtimelayer.h"
#include "ui/screens/activity/ChestsOpenLayer.h"
#include "ui/screens/activity/DailyMissionLayer.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/GameActivityLayer.h"
#include "ui/screens/activity/GameActivityListLayer.h"
#include "ui/screens/activity/GameActivityPacketHandlers.h"
#include "ui/screens/activity/GameEveryDayActivityLayer.h"
#include "ui/screens/activity/GlobalMapLayer.h"
#include "ui/screens/activity/HelperLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/LandRewardLayer.h"
#include "ui/screens/activity/LevelUpGiftLayer.h"
#include "ui/screens/activity/LoginSevenDayActivityLayer.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/LotteryWheelLayer.h"
#include "ui/screens/activity/RedeemCodeLayer.h"
#include "ui/screens/activity/TimePrisionLayer.h"
#include "ui/screens/activity/TotalLoginAwardLayer.h"
#include "ui/screens/entry/CLoginLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/CombatSortLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/main/NewbieActivityShopLayer.h"
#include "ui/screens/main/NewbieActivityTreasureBowlLayer.h"
#include "ui/screens/main/MissionFunctionEffectors.h"
#include "ui/screens/mission/CMissionLayer.h"
#include "ui/screens/mission/CMissionTrackLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "tables/PopulaceAttribute.h"
#include "unit/QMHeroUnit.h"

namespace touractivities_test {

using Tessarine::CMainGameLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// Ids of the town's NPC units, as EnterTownBeside and Command take them. The hero enters beside
// the shopkeeper and ends the tour in its dialog; the other four NPCs are visited for one command
// each.
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kMessengerUnit = 108;
constexpr unsigned kTrainingRoomUnit = 109;
constexpr unsigned kTrialUnit = 110;
constexpr unsigned kRedeemUnit = 111;
// The shopkeeper's side mission, on the tracker's tab of acceptable ones.
constexpr unsigned kMessageMission = 4;
// An index into the tracker's tabs, compared with getChoosedIndex() and handed to getUnit(). It is
// not a layout tag like the lottery's tab constants.
constexpr unsigned kAcceptableTab = 1;
// The activeness type of the stamina lamp.
constexpr int kLampActivity = 6;
// The lottery's tab buttons (their layout tags).
constexpr int kNormalWheelTab = 1101;
// Pressed before the normal tab, so that the lottery is left on the normal wheel, whose first cell
// the tour then taps.
constexpr int kLuxuryWheelTab = 1102;
// Rows of the game and daily activity lists (db/counterpartdata.xml).
constexpr int kTowerRow = 7;
// These values are matched against the tags of the grid's units by Row(), so they are activity ids
// and not positions. Reordering a list does no harm, but renumbering its activities in the data
// has to be followed here.
constexpr int kLevelGiftRow = 13;
constexpr int kCumulativeLoginRow = 9;
constexpr int kSevenDayRow = 10;
constexpr int kNewbieShopRow = 11;
constexpr int kTreasureBowlRow = 12;

// Adds to TourRun the steps this tour repeats: Await looks at a screen that some press has opened,
// Close shuts it, EnterRow joins the two for a list's row, and CloseAll checks between sections
// that nothing is left open. Apart from CloseAll's last wait they report failures without ending
// the test, so one broken screen doesn't hide the ones after it.
class TourActivities : public tour_support::TourRun {
protected:
    // The base fixture is set up first, so the flag is set on top of whatever it prepares, and
    // still before the test body launches the game.
    void SetUp() override {
        TourRun::SetUp();
        // A new day: the sign-in and the seven-day dialogs open on entering the town.
        loginPopups = true;
    }

    // Searches the node's whole subtree, not just its direct children. A null node gives null, so
    // the result of a failed cast or lookup can be passed straight in.
    cocos2d::CCNode* Part(cocos2d::CCNode* node, int tag) { return node ? NodeUtil::getDeepChildByTag(node, tag) : nullptr; }

    // Back in the bare town: every dialog a step opened was closed by its
    // own button. An NPC's dialog stays under the screen its command opened
    // and is closed the same way. One left open fails the run, then goes so
    // the tour goes on.
    void CloseAll() {
        // The assertion at the end returns from this helper only, not from the test. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, without which the tour would go on
        // with a dialog still in the stack.
        CMainGameLayer* hud = Hud();
        if (Tessarine::InteractiveLayer* npc = Topmost<Tessarine::InteractiveLayer>())
            EXPECT_TRUE(CloseTop<Tessarine::InteractiveLayer>(
                FindItem(npc, menu_selector(Tessarine::InteractiveLayer::btnCloseCallback))));
        // Dialogs may take some frames to leave the stack, hence the wait. When it runs out the
        // stack still has an entry, so back() is valid, and typeid of the dereferenced node names
        // the dialog's real class instead of CCNode.
        if (!RunUntil([&] { return hud->getUIStack().empty(); }, 120)) {
            ADD_FAILURE() << "a dialog stays open: " << typeid(*hud->getUIStack().back().node).name();
            hud->closeAllUI();
        }
        // Waits again because closeAllUI() may have had to clear a leftover. If even that leaves
        // the stack filled, the failure is fatal, as later sections count on a bare town.
        ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().empty(); }, 120));
    }
    // Closed the way a player closes it (its close button; the back key
    // where it has none), and gone from the top.
    template <class T>
    void Close(const std::string& name, cocos2d::CCNode* closeButton = nullptr) {
        // The default is the close handler of CommonFullScreenFuncLayer. A screen whose button
        // calls a handler of its own class must have that button passed in, as the sign-in dialog
        // does.
        if (!closeButton)
            closeButton = FindItem(Topmost<T>(), menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback));
        // A button that exists but isn't shown counts as none: null goes to CloseTop, which then
        // takes the back key.
        EXPECT_TRUE(CloseTop<T>(Shown(closeButton) ? closeButton : nullptr)) << name << ": did not close";
    }
    // A T shown on top after a press elsewhere (a row, a command); looked at.
    template <class T>
    T* Await(const std::string& name, int frames = 300, int settle = 20) {
        // The condition stores the topmost T on each check, so after a timeout dialog holds what
        // the last check found. A T that is on top but never became shown is reported as a failure
        // and still returned, which lets the caller close it. Null comes back only when no T was
        // on top.
        T* dialog = nullptr;
        EXPECT_TRUE(RunUntil([&] { return (dialog = Topmost<T>()) != nullptr && Shown(dialog); }, frames))
            << name << ": did not open\n";
        if (!dialog) return nullptr;
        // Lets opening animations play out before the screen is examined. The default is 20
        // frames; the sign-in dialog asks for 90.
        RunFrames(settle);
        ExpectOnShow(dialog, name);
        return dialog;
    }
    // The row of one activity in a list screen.
    static cocos2d::CCNode* Row(Tessarine::GameActivityListLayer* list, int id) {
        // Units can be null, so each is checked before its tag is read. The first unit with the
        // tag wins, and null means that the list has no such row.
        for (cocos2d::CCNode* unit : list->getGrid()->getUnits())
            if (unit && unit->getTag() == id) return unit;
        return nullptr;
    }
    // A list row's enter button pressed; the T it opens looked at and closed.
    template <class T>
    void EnterRow(Tessarine::GameActivityListLayer* list, int id, const std::string& name) {
        // A failed press is recorded but doesn't return, so Await then reports the missing screen
        // as well. Callers use the same list for several rows in turn, so the list has to outlive
        // the screen that a row opens.
        EXPECT_TRUE(Tap(FindItem(Row(list, id), menu_selector(Tessarine::GameActivityCtl::btnEnter))))
            << name << ": no row " << id;
        if (Await<T>(name)) Close<T>(name);
    }
};

// One long session: the sections share the hero, the gold and the sent and received message
// counts, so they are not independent tests. A screen that OpenFromHud fails to give back skips
// its own block only, while a failed ASSERT ends the whole tour. CloseAll between sections makes
// each start from an empty dialog stack.
TEST_F(TourActivities, MissionsActivitiesAndRewards) {
    const auto started = std::chrono::steady_clock::now();
    // Level 30 opens every activity button; gold for the entries; the
    // activeness rows of the tower and the lamp not done today, so they lead on.
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith({
        {"hero.xml", {{"currency1=\"300\"", "currency1=\"2000\""}, {" level=\"20\"", " level=\"30\""}}},
        {"subjects.xml",
         {{"<active ntype=\"5\" curnum=\"1\"/><active ntype=\"6\" curnum=\"1\"/>",
           "<active ntype=\"5\" curnum=\"0\"/><active ntype=\"6\" curnum=\"0\"/>"}}},
    })));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    const stl::shared_ptr<Tessarine::QMHeroUnit> hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    CMainGameLayer* hud = Hud();

    // ---- on entering: the sign-in and the seven-day dialog, in the order
    // the server's sign-in and the town's entry put them up ----
    ASSERT_TRUE(RunUntil([&] { return hud->getUIStack().size() >= 2; }, 600)) << Transcript();
    // Both dialogs are already in the stack, so each pass handles whichever lies on top and the
    // loop works for either order. With the sign-in on top, pass 0 closes it and pass 1 takes the
    // else branch for the seven-day dialog. The same dialog turning up twice would fail the run.
    for (int closed = 0; closed < 2; ++closed) {
        if (Topmost<Tessarine::CLandRewardLayer>()) {
            Tessarine::CLandRewardLayer* signIn = Await<Tessarine::CLandRewardLayer>("land_reward", 60, 90);  // its buttons fade in
            ASSERT_NE(nullptr, signIn);
            // The sign-in's button calls the layer's own btnCloseCallback, which Close's default
            // search doesn't look for, so the button is found here.
            Close<Tessarine::CLandRewardLayer>("land_reward",
                                               FindItem(signIn, menu_selector(Tessarine::CLandRewardLayer::btnCloseCallback)));
        } else {
            ASSERT_NE(nullptr, Await<Tessarine::CLoginSevenDayActivityLayer>("seven_day_on_entry", 60));
            Close<Tessarine::CLoginSevenDayActivityLayer>("seven_day_on_entry");
        }
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- missions ----
    if (Tessarine::CMissionLayer* missions =
            OpenFromHud<Tessarine::CMissionLayer>(menu_selector(CMainGameLayer::btnMissionCallback), "mission")) {
        // Rows are collected by their type from anywhere under the screen, so the check doesn't
        // depend on how the list is laid out.
        std::vector<Tessarine::MissionListUnit*> rows;
        FindAll(missions, rows);
        EXPECT_FALSE(rows.empty()) << "the accepted missions are listed";
        Close<Tessarine::CMissionLayer>("mission");
    }
    if (Tessarine::DailyMissionLayer* daily = OpenFromHud<Tessarine::DailyMissionLayer>(
            menu_selector(CMainGameLayer::btnDailyMissionLayerCallback), "daily_mission")) {
        // Each mission type shows its goals.
        using TypeRow = Tessarine::DailyMissionLayer::DailyMissionTypeLable;
        // Serves as row index and, once the loop ends, as the number of rows. With three types,
        // rows 0, 1 and 2 are pressed and saved as daily_mission_1 to daily_mission_3,
        // getTypeRow(3) gives null, and types is left at 3.
        unsigned int types = 0;
        for (TypeRow* row = daily->getTypeRow(0); row; row = daily->getTypeRow(++types)) {
            EXPECT_TRUE(Tap(FindItem(row, menu_selector(TypeRow::TypeCallback)))) << "daily mission type " << types;
            // Waits for the selection and for a first goal row together, since a selected type
            // alone would not show that its goals were listed.
            EXPECT_TRUE(RunUntil([&] { return daily->getSelectedTypeId() == row->typeId && daily->getGoalRow(0); }, 60));
            RunFrames(10);
            ExpectOnShow(daily, "daily_mission_" + std::to_string(types + 1));
        }
        // At least two types are required. With none the loop would not run at all, and this is
        // what keeps that from passing unnoticed.
        EXPECT_GT(types, 1u);
        Close<Tessarine::DailyMissionLayer>("daily_mission");
    }
    if (Tessarine::CActiveLayer* active =
            OpenFromHud<Tessarine::CActiveLayer>(menu_selector(CMainGameLayer::btnOpenbtnActiveCallback), "active")) {
        EXPECT_FALSE(active->getGrid()->getUnits().empty());
        // The stamina lamp's row leads to the lamp (the activeness screen closes for it).
        cocos2d::CCNode* lampRow = nullptr;
        // The row is found by its tag, which is the activeness type, so its place in the list
        // doesn't matter. Null units are skipped.
        for (cocos2d::CCNode* row : active->getGrid()->getUnits())
            if (row && row->getTag() == kLampActivity) lampRow = row;
        EXPECT_TRUE(Tap(FindItem(lampRow, menu_selector(Tessarine::CActiveLayer::OnBtnGoTo)))) << "the lamp's row";
        // Whether the activeness screen stayed open is settled by comparing pointers after the
        // lamp is closed. It gets its own Close only if it is on top again, and active is not
        // dereferenced after the row was pressed, so the step also holds if the screen is gone.
        if (Await<Tessarine::CFixTimeActivityLayer>("fix_time_activity"))
            Close<Tessarine::CFixTimeActivityLayer>("fix_time_activity");
        // The activeness screen stays under the lamp.
        if (Topmost<Tessarine::CActiveLayer>() == active) Close<Tessarine::CActiveLayer>("active");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());
    if (Tessarine::CAchievementsLayer* achievements = OpenFromHud<Tessarine::CAchievementsLayer>(
            menu_selector(CMainGameLayer::btnAchievementCallback), "achievement")) {
        for (int group = 0; group < Tessarine::CAchievementsLayer::kGroupCount; ++group) {
            // The group's control is a unit with the real button inside it, so the press goes to
            // the child with kButtonTag. Groups count from 0 and their pictures from 1: group 0 is
            // saved as achievement_1.
            Tessarine::ActivityUnitBtn* button = achievements->getGroupButton(group);
            EXPECT_TRUE(Tap(Part(button, Tessarine::ActivityUnitBtn::kButtonTag))) << "achievement group " << group;
            RunFrames(20);
            ExpectOnShow(achievements, "achievement_" + std::to_string(group + 1));
        }
        Close<Tessarine::CAchievementsLayer>("achievement");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- the activity list and each activity it lists ----
    if (Tessarine::CActivityListLayer* list = OpenFromHud<Tessarine::CActivityListLayer>(
            menu_selector(CMainGameLayer::btnActivityListCallback), "activity_list", 600)) {
        // Opening the screen isn't enough: loading must be over, the grid filled and a page
        // chosen. The grid is tested for null before its units are read, and the wait is fatal
        // because the code below dereferences the grid without a further check.
        ASSERT_TRUE(RunUntil([&] {
            return !list->getLoading() && list->getGrid() && !list->getGrid()->getUnits().empty() &&
                   list->getCurrentPage();
        }, 600)) << Transcript();
        RunFrames(20);
        Shot("activity_list");
        bool chestOpened = false;
        // A copy of the grid's vector, so the loop's bounds and order stay fixed while pages
        // change. The nodes themselves are not copied and must stay alive until the last row is
        // pressed.
        const std::vector<cocos2d::CCNode*> units = list->getGrid()->getUnits();
        for (size_t i = 0; i < units.size(); ++i) {
            // Null units and units of another class are passed over, but i still counts them. The
            // pictures are thus numbered by grid position and can have gaps: if the unit at index
            // 2 isn't a row, there is no activity_list_3.
            Tessarine::ActivityUnitBtn* row = dynamic_cast<Tessarine::ActivityUnitBtn*>(units[i]);
            if (!row) continue;
            EXPECT_TRUE(Tap(Part(row, Tessarine::ActivityUnitBtn::kButtonTag))) << "activity row " << i;
            // The page is asked for again after each press and never kept from one row to the
            // next, since the press may have replaced it.
            EXPECT_TRUE(RunUntil([&] { return !list->getLoading() && list->getCurrentPage(); }, 600)) << Transcript();
            RunFrames(20);
            ExpectOnShow(list->getCurrentPage(), "activity_list_" + std::to_string(i + 1));
            // The level gifts: a gift taken opens the chest.
            Tessarine::CActivityLevelGiftLayer* gifts =
                dynamic_cast<Tessarine::CActivityLevelGiftLayer*>(list->getCurrentPage());
            Tessarine::LevelGiftUnit* takeable = nullptr;
            // On a page that isn't the level gifts one, gifts is null and the loop runs over an
            // empty vector. The conditional yields a temporary vector, which the range-for keeps
            // alive until the loop ends.
            for (cocos2d::CCNode* unit : gifts ? gifts->getGrid()->getUnits() : std::vector<cocos2d::CCNode*>()) {
                Tessarine::LevelGiftUnit* gift = dynamic_cast<Tessarine::LevelGiftUnit*>(unit);
                // Keeps the first gift whose state is 1, the state this tour treats as ready to
                // take. With states 2, 1, 1 the second gift is chosen and the third is left alone.
                if (!takeable && gift && gift->getState() == 1) takeable = gift;
            }
            if (takeable) {
                EXPECT_TRUE(Tap(FindItem(takeable, menu_selector(Tessarine::LevelGiftRow::btnAwardCallBack))));
                Tessarine::CChestsOpenLayer* chest = Await<Tessarine::CChestsOpenLayer>("chests_open");
                if (chest) {
                    // The chest is dismissed by a click on the screen, and that click is sent only
                    // once the layer reports that clicks are enabled.
                    EXPECT_TRUE(RunUntil([&] { return chest->isClickEnabled(); }, 600));
                    RunFrames(5);
                    Shot("chests_open");
                    // No close button is involved, so Close isn't used: a click at a fixed point
                    // is sent and the chest must then vanish from the top by itself.
                    EXPECT_TRUE(ClickAt(cocos2d::CCPoint(568, 320)));
                    EXPECT_TRUE(RunUntil([&] { return Topmost<Tessarine::CChestsOpenLayer>() == nullptr; }, 120));
                    chestOpened = true;
                }
            }
        }
        // The chest steps run only if some page had a gift in state 1. This check turns their
        // being skipped into a failure.
        EXPECT_TRUE(chestOpened) << "a level gift taken opens its chest";
        Close<Tessarine::CActivityListLayer>("activity_list");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- the game activities and the screens their rows enter ----
    if (Tessarine::CGameActivityLayer* games =
            OpenFromHud<Tessarine::CGameActivityLayer>(menu_selector(CMainGameLayer::btnActivityCallback), "game_activity")) {
        EXPECT_FALSE(games->getGrid()->getUnits().empty());
        // The rows are entered while the game activity screen stays open underneath, and only
        // afterwards is that screen itself closed.
        EnterRow<Tessarine::CTimePrisionLayer>(games, kTowerRow, "time_prision");
        EnterRow<Tessarine::CLevelUpGiftLayer>(games, kLevelGiftRow, "level_up_gift");
        Close<Tessarine::CGameActivityLayer>("game_activity");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());
    if (Tessarine::CGameEveryDayActivityLayer* daily = OpenFromHud<Tessarine::CGameEveryDayActivityLayer>(
            menu_selector(CMainGameLayer::btnEveryDayActivity), "everyday_activity")) {
        EXPECT_FALSE(daily->getGrid()->getUnits().empty());
        EnterRow<Tessarine::CTotalLoginAwardLayer>(daily, kCumulativeLoginRow, "total_login_award");
        // The seven-day, newbie shop and treasure bowl screens are also opened from the HUD
        // further on. The suffix gives the two ways in different names, so their pictures and
        // failure messages can be told apart.
        EnterRow<Tessarine::CLoginSevenDayActivityLayer>(daily, kSevenDayRow, "seven_day_from_list");
        EnterRow<Tessarine::NewbieActivityShopLayer>(daily, kNewbieShopRow, "newbie_shop_from_list");
        EnterRow<Tessarine::NewbieActivityTreasureBowlLayer>(daily, kTreasureBowlRow, "treasure_bowl_from_list");
        Close<Tessarine::CGameEveryDayActivityLayer>("everyday_activity");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- the seven days, the lottery, the helper ----
    if (OpenFromHud<Tessarine::CLoginSevenDayActivityLayer>(menu_selector(CMainGameLayer::btnOpenSevenLoginCallback),
                                                            "seven_day"))
        Close<Tessarine::CLoginSevenDayActivityLayer>("seven_day");
    if (Tessarine::CLotteryDrawLayer* lottery = OpenFromHud<Tessarine::CLotteryDrawLayer>(
            menu_selector(CMainGameLayer::btnShootSunCallback), "lottery_draw")) {
        // The tabs are visited in the order given. Ending on the normal wheel matters, because
        // visibleNormal() is asked for right after.
        VisitTabs(lottery, {{kLuxuryWheelTab, "luxury"}, {kNormalWheelTab, "normal"}}, "lottery_draw");
        Tessarine::CNormalLotteryDrawLayer* normal = lottery->visibleNormal();
        // A cell's item set listed.
        EXPECT_TRUE(normal && Tap(normal->getCell(0))) << "the normal wheel's first cell";
        if (Await<Tessarine::CItemSetlistLayer>("item_set_list")) Close<Tessarine::CItemSetlistLayer>("item_set_list");
        Close<Tessarine::CLotteryDrawLayer>("lottery_draw");
    }
    if (Tessarine::HelperLayer* helper =
            OpenFromHud<Tessarine::HelperLayer>(menu_selector(CMainGameLayer::btnHelperCallback), "helper")) {
        std::vector<Tessarine::CTabBtnUnit*> tabs;
        // Searches only the helper's tab bar, so tab buttons elsewhere on the screen would not be
        // pressed.
        FindAll(helper->getTabs(), tabs);
        EXPECT_FALSE(tabs.empty());
        for (Tessarine::CTabBtnUnit* tab : tabs) {
            EXPECT_TRUE(Tap(tab)) << "helper tab " << tab->getTag();
            RunFrames(20);
            // Checked after each press and not just once, so a tab that leads to an empty list is
            // named in the failure by its tag.
            EXPECT_FALSE(helper->getGrid()->getUnits().empty()) << "helper tab " << tab->getTag();
            ExpectOnShow(helper, "helper_" + std::to_string(tab->getTag()));
        }
        Close<Tessarine::HelperLayer>("helper");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- the newbie activities and the rankings ----
    if (OpenFromHud<Tessarine::NewbieActivityShopLayer>(menu_selector(CMainGameLayer::btnNewbicActivityShopCallback),
                                                        "newbie_shop"))
        Close<Tessarine::NewbieActivityShopLayer>("newbie_shop");
    if (OpenFromHud<Tessarine::NewbieActivityTreasureBowlLayer>(
            menu_selector(CMainGameLayer::btnNewbicActivityTreasureBowlCallback), "treasure_bowl"))
        Close<Tessarine::NewbieActivityTreasureBowlLayer>("treasure_bowl");
    if (Tessarine::CombatSortLayer* sort = OpenFromHud<Tessarine::CombatSortLayer>(
            menu_selector(CMainGameLayer::btnOpenCombatSortCallback), "combat_sort")) {
        // Its four tabs in layout order: combat, level, money, pets.
        std::vector<Tessarine::CTabBtnUnit*> tabs;
        // The buttons are matched to names purely by the order in which the search finds them. If
        // the layout's order changes, the names below must change with it.
        FindAll(sort, tabs);
        const char* const names[] = {"combat", "level", "money", "pet"};
        EXPECT_EQ(4u, tabs.size());
        // Tab 0 comes last, so it is pressed as a change from tab 3 and not as the first press on
        // a newly opened screen. The bounds check keeps a short list from being overrun: with
        // three tabs, the count above fails and index 3 is skipped.
        for (size_t i : {1, 2, 3, 0}) {
            if (i >= tabs.size()) continue;
            EXPECT_TRUE(Tap(tabs[i])) << "combat sort tab " << names[i];
            RunFrames(20);
            ExpectOnShow(sort, std::string("combat_sort_") + names[i]);
        }
        Close<Tessarine::CombatSortLayer>("combat_sort");
    }
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- the online award: whatever it shows ----
    {
        // Not due yet: the press asks for the award's state, the countdown runs on.
        cocos2d::CCMenuItem* award = FindItem(hud, menu_selector(CMainGameLayer::btnOnlineAwardCallback));
        // The count of message 370 before the press. The wait below needs it to grow, so requests
        // already sent don't satisfy it: with 2 sent earlier, only a third will do.
        const size_t asked = Sent(370);
        EXPECT_TRUE(Tap(award)) << "the online award's button";
        EXPECT_TRUE(RunUntil([&] { return Sent(370) > asked; }, 120)) << Transcript();
        RunFrames(30);
        Shot("online_award");
        // The press may or may not have put up a dialog. Either way the stack has to be empty
        // before the NPC section.
        ASSERT_NO_FATAL_FAILURE(CloseAll());
    }

    // ---- the NPCs: the world map, the redeem code, the battle activities ----
    if (Command<Tessarine::PopulaceFunction_GlobalMap_Effector>(kMessengerUnit, "global_map") &&
        Await<Tessarine::GlobalMapLayer>("global_map"))
        Close<Tessarine::GlobalMapLayer>("global_map");
    ASSERT_NO_FATAL_FAILURE(CloseAll());
    // If the command can't be given, the && skips the wait for a screen that would not come. The
    // CloseAll that follows closes the NPC's dialog, which lies under the screen.
    if (Command<Tessarine::PopulaceFunction_RedeemCode_Effector>(kRedeemUnit, "redeem_code") &&
        Await<Tessarine::RedeemCodeLayer>("redeem_code"))
        Close<Tessarine::RedeemCodeLayer>("redeem_code");
    ASSERT_NO_FATAL_FAILURE(CloseAll());
    if (Command<Tessarine::PopulaceFunction_BattleActivityLayer_Effector>(kTrainingRoomUnit, "battle_activity") &&
        Await<Tessarine::CBattleActivityLayer>("battle_activity"))
        Close<Tessarine::CBattleActivityLayer>("battle_activity");
    ASSERT_NO_FATAL_FAILURE(CloseAll());
    if (Command<Tessarine::PopulaceFunction_BattleActivityFixTimeLayer_Effector>(kTrialUnit, "battle_activity_fix_time") &&
        Await<Tessarine::CBattleactivityfixtimelayer>("battle_activity_fix_time"))
        Close<Tessarine::CBattleactivityfixtimelayer>("battle_activity_fix_time");
    ASSERT_NO_FATAL_FAILURE(CloseAll());

    // ---- a side mission's cut-scene: the tracker's acceptable row walks
    // the hero to the shopkeeper, whose dialog accepts it ----
    {
        // From here on nearly all steps are fatal, because each needs the one before: no row
        // without the tab, no dialog without the row, no scene without the dialog's command.
        Tessarine::CMissionTrackLayer* tracker = Hud()->getMissionTrackLayer();
        ASSERT_NE(nullptr, tracker);
        // The tracker may be collapsed or open at this point. Only a collapsed one is clicked,
        // after its small control has been shown for 30 frames; an open one goes straight to the
        // wait below.
        if (tracker->isMini()) {
            ASSERT_TRUE(RunUntil([&] { return Shown(tracker->getMiniCtl()); }));
            RunFrames(30);
            ASSERT_TRUE(Click(tracker->getMiniCtl()));
        }
        ASSERT_TRUE(RunUntil([&] { return !tracker->isMini() && Shown(tracker->getPanel()); }));
        RunFrames(40);
        if (tracker->getTabs()->getChoosedIndex() != kAcceptableTab)
            ASSERT_TRUE(Click(tracker->getTabs()->getUnit(kAcceptableTab)));
        ASSERT_TRUE(RunUntil([&] { return tracker->getTabs()->getChoosedIndex() == kAcceptableTab; }, 30));
        // The rows are gathered only after the tab has switched and a few frames have run, so that
        // they are those of the acceptable tab.
        RunFrames(4);
        Shot("mission_track_acceptable");
        std::vector<Tessarine::MissionTrackListUnit*> rows;
        FindAll(tracker->getContainer(), rows);
        Tessarine::MissionTrackListUnit* message = nullptr;
        // The row is picked by mission id, so other acceptable missions may stand before or after
        // it. The constant is unsigned and the row's id an int, hence the cast.
        for (Tessarine::MissionTrackListUnit* row : rows)
            if (row->getMissionAttId() == static_cast<int>(kMessageMission)) message = row;
        ASSERT_TRUE(Click(message)) << "the acceptable mission's row";
        Tessarine::InteractiveLayer* dialog = nullptr;
        // The hero has to walk to the shopkeeper first, so no short limit is given. The layer is
        // fetched anew on each check and must be attached to a parent, shown and topmost, since
        // the pointer alone doesn't mean that the dialog is open.
        ASSERT_TRUE(RunUntil([&] {
            dialog = Hud()->getInteractiveLayer();
            return dialog && dialog->getParent() && Shown(dialog) && Topmost<Tessarine::InteractiveLayer>() == dialog;
        })) << Transcript();
        RunFrames(30);
        cocos2d::CCNode* entry = nullptr;
        // Walks the command tags step by step and looks at what each command does. The cast leaves
        // out commands that aren't missions, and the id picks the right one, so its place in the
        // shopkeeper's menu doesn't matter.
        for (int tag = Tessarine::InteractiveLayer::kFirstCommandTag; tag <= Tessarine::InteractiveLayer::kLastCommandTag;
             tag += Tessarine::InteractiveLayer::kCommandTagStep) {
            const auto* effector =
                dynamic_cast<const Tessarine::PopulaceFunction_Mission_Effector*>(dialog->getCommandEffector(tag));
            if (effector && effector->m_missionId == kMessageMission) entry = Part(dialog, tag);
        }
        ASSERT_TRUE(Click(entry)) << "the shopkeeper offers the mission";
        // Choosing the mission swaps the list of commands for a single one, which then carries the
        // first command tag. Pressing before the count reaches 1 could hit a command of the old
        // list.
        ASSERT_TRUE(RunUntil([&] { return dialog->getCommandCount() == 1; }, 60));
        RunFrames(30);
        ASSERT_TRUE(Click(Part(dialog, Tessarine::InteractiveLayer::kFirstCommandTag)));
        Tessarine::MissionAnimateLayer* scene = Await<Tessarine::MissionAnimateLayer>("mission_animate", 120);
        ASSERT_NE(nullptr, scene);
        ASSERT_TRUE(Click(FindItem(scene, menu_selector(Tessarine::MissionAnimateLayer::btnIgnoreCallback))));
        // The pointer is compared first, so Shown(scene) runs only while the scene is still the
        // topmost one. Reversing the two tests could touch a node that has already been freed.
        EXPECT_TRUE(RunUntil([&] { return Topmost<Tessarine::MissionAnimateLayer>() != scene || !Shown(scene); }, 120))
            << "mission_animate: did not close";
        EXPECT_TRUE(RunUntil([&] { return Got(84) >= 1; })) << "accepted once the scene ends\n" << Transcript();
        ASSERT_NO_FATAL_FAILURE(CloseAll());
    }

    // Whole seconds, with the fraction cut off: 95.9 prints as 95. The line appears only if no
    // fatal assertion ended the tour early.
    std::cout << "[ tour     ] " << std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now() - started).count()
              << " s" << std::endl;
}

}  // namespace touractivities_test

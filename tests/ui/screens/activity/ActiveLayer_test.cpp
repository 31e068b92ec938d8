// The activeness screen: the chests along the bar and their marks, the bar
// and its marker, the activity rows, opening a chest by level band, and the
// go-to buttons with their gates.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/KdxHelper.h"
#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCProgressTimer.h"
#include "subject/QMBattleSchedule.h"
#include "subject/QMFixTimeActivitySubject.h"
#include "subject/QMGameActivity.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/screens/activity/ActiveTestSupport.h"
#include "ui/screens/activity/FixTimeActivityLayer.h"
#include "ui/screens/activity/ItemSetlistLayer.h"

namespace activelayer_test {

using active_test_support::ActiveFixture;
using active_test_support::Task;
using Tessarine::CMenuTTFLabel;
using Tessarine::CTTFLabel;
using Tessarine::NodeUtil::getDeepChildByTag;

// The cases on the screen itself need nothing beyond ActiveFixture. The stage go-to has a fixture
// of its own further down, because it also needs tables, scene files and a battle schedule.
class ActiveScreenTest : public ActiveFixture {};

TEST_F(ActiveScreenTest, TheButtonTurnsItsEffectOffAndShowsTheScreen) {
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(stacked(screen));
    ASSERT_NE(nullptr, screen->getList());
    ASSERT_NE(nullptr, screen->getGrid());
}

TEST_F(ActiveScreenTest, AScreenWithoutItsGridIsNotBuilt) {
    // Renaming tag 2004 to 2005 in a copy of the layout makes the lookup of the grid fail.
    // Creation then returns null instead of a half-built screen, and the log names the tag that
    // was looked for.
    const std::string path =
        editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + Screen::kLayoutPath, {{"t=\"2004\"", "t=\"2005\""}},
                     "active_no_grid.xml");
    EXPECT_EQ(nullptr, Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<Screen>(path.c_str(), mainLayer));
    EXPECT_TRUE(main_layer_test_support::mainLogged("cannot find node by tag[2004]"));
}

TEST_F(ActiveScreenTest, ChestsSitAlongTheBarAndShowWhatCanBeOpened) {
    // The points of the tasks add up: 5 + 55 = 60, which is past the thresholds 20 and 50 but
    // short of 80 and 120.
    active->tasks = {Task(0, 5, true), Task(12, 55, true)};
    // One bit for each chest, counted from bit 0: 0x2 is chest 1, so it is the one already opened.
    active->GetGoodsFlg = 0x2;
    ASSERT_NE(nullptr, open());
    cocos2d::CCNode* bar = getDeepChildByTag(screen, Screen::kBarTag);
    ASSERT_NE(nullptr, bar);
    const int thresholds[] = {20, 50, 80, 120};
    // 60 points: chest 0 can be opened, chest 1 was opened, 2 and 3 are out of reach.
    const bool marks[] = {true, false, false, false};
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        cocos2d::CCNode* box = chest(i);
        ASSERT_NE(nullptr, box);
        // A chest is centred on its threshold's place along the bar, with the last threshold at
        // the bar's right end. Chest 0 stands at 20/120, a sixth of the width, less half its own
        // width.
        const float x = bar->getPositionX() + bar->getContentSize().width * thresholds[i] / 120.0f -
                        box->getContentSize().width / 2;
        EXPECT_NEAR(x, box->getPositionX(), 0.01f);
        EXPECT_EQ(std::to_string(thresholds[i]) + "活跃度", text(box, Screen::kChestLabelTag));
        const std::string image = imageOf(getDeepChildByTag(box, Screen::kChestImageTag));
        // The image table holds the unopened pictures first and the opened ones four places later,
        // so the opened chest 1 uses entry 5 and the others use entries 0, 2 and 3.
        EXPECT_TRUE(endsWith(image, Screen::kChestImages[i == 1 ? i + 4 : i])) << image;
        EXPECT_EQ(marks[i], shown(box, Screen::kChestMarkTag));
    }
    // An opened chest stays without its mark even with its points reached.
    active->tasks = {Task(0, 500, true)};
    // 0x8 replaces the earlier flags: now only chest 3 counts as opened. With 500 points each
    // threshold is reached, so chests 0 to 2 get the mark, and chest 1 must also go back to its
    // unopened picture.
    active->GetGoodsFlg = 0x8;
    screen->Refreshlayer(1);
    const bool marksNow[] = {true, true, true, false};
    for (unsigned int i = 0; i < 4; ++i) EXPECT_EQ(marksNow[i], shown(chest(i), Screen::kChestMarkTag)) << i;
    EXPECT_TRUE(endsWith(imageOf(getDeepChildByTag(chest(3), Screen::kChestImageTag)), "shenggong1.png"));
    EXPECT_TRUE(endsWith(imageOf(getDeepChildByTag(chest(1), Screen::kChestImageTag)), "jingzhi.png"));
}

TEST_F(ActiveScreenTest, TheBarFillsUpToTheLastThreshold) {
    ASSERT_NE(nullptr, open());
    cocos2d::CCProgressTimer* bar =
        dynamic_cast<cocos2d::CCProgressTimer*>(getDeepChildByTag(screen, Screen::kBarTag));
    cocos2d::CCNode* marker = getDeepChildByTag(screen, Screen::kMarkerTag);
    ASSERT_NE(nullptr, bar);
    ASSERT_NE(nullptr, marker);
    // The percentage is points over the last threshold: 30 of 120 gives 25. Past 120 both the bar
    // and the label stop there. Four billion does not fit a signed 32-bit number, so it also shows
    // that large totals do not turn negative on the way.
    const struct {
        uint32_t points;
        float percent;
        const char* label;
    } cases[] = {
        {0, 0.0f, "0活跃度"},
        {30, 25.0f, "30活跃度"},
        {120, 100.0f, "120活跃度"},
        {4000000000u, 100.0f, "120活跃度"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        active->tasks = {Task(0, c.points, false), Task(5, c.points, false)};
        active->tasks.pop_back();
        // The open screen does not follow the subject by itself in this test: tasks are changed
        // first, then Refreshlayer redraws the bar and marker that were looked up before the loop.
        screen->Refreshlayer(0);
        EXPECT_FLOAT_EQ(c.percent, bar->getPercentage());
        // The marker sits at the end of the filled part: at 25 percent it is a quarter of the
        // bar's width from the bar's own x, with no correction for the marker's size.
        EXPECT_NEAR(bar->getPositionX() + bar->getContentSize().width * c.percent / 100.0f, marker->getPositionX(), 0.01f);
        EXPECT_EQ(c.label, text(marker, Screen::kMarkerLabelTag));
    }
}

// A row counts up to its target, no further, so that its number and its
// done state agree.
TEST_F(ActiveScreenTest, RowsFollowTheSubjectsOrderAndCountUpToTheTarget) {
    // The types come in the order 0, 12, 5, which is neither sorted nor the order of the activity
    // table, so the rows can only match by following the subject. The value 4 for type 5 goes past
    // its target of 1 and must read (1/1).
    active->tasks = {Task(0, 3, false), Task(12, 0, false), Task(5, 4, true)};
    ASSERT_NE(nullptr, open());
    Tessarine::CommonGrid* grid = screen->getGrid();
    ASSERT_EQ(3u, grid->getUnitCount());
    const struct {
        int type;
        const char* name;
        const char* count;
        const char* points;
        bool done;
    } rows[] = {
        {0, "闯关", "(3/5)", "4点/次", false},
        {12, "竞技场", "(0/5)", "4点/次", false},
        {5, "镇妖塔", "(1/1)", "10点/次", true},
    };
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        cocos2d::CCNode* row = grid->getUnit(i);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(rows[i].type, row->getTag());
        EXPECT_EQ(rows[i].name, text(row, Screen::kRowNameTag));
        EXPECT_EQ(rows[i].count, text(row, Screen::kRowCountTag));
        EXPECT_EQ(rows[i].points, text(row, Screen::kRowPointsTag));
        CTTFLabel* count = dynamic_cast<CTTFLabel*>(getDeepChildByTag(row, Screen::kRowCountTag));
        ASSERT_NE(nullptr, count);
        // Only the green channel tells the two states apart: 255 when done, 0 otherwise, with red
        // at 0 in both.
        EXPECT_EQ(rows[i].done ? 255 : 0, count->getColor().g);
        EXPECT_EQ(0, count->getColor().r);
        EXPECT_EQ(rows[i].done, shown(row, Screen::kRowDoneMarkTag));
        EXPECT_EQ(rows[i].done, shown(row, Screen::kRowDoneTag));
        EXPECT_EQ(!rows[i].done, shown(row, Screen::kRowOpenTag));
        // The row and its go-to button both carry the activity type as their tag, so the button is
        // looked up by class as well as by tag.
        CMenuTTFLabel* go = Tessarine::NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(row, rows[i].type);
        ASSERT_NE(nullptr, go);
        EXPECT_EQ(!rows[i].done, go->isEnabled());
        // The icon name comes from the table record of the row's type: type 0 is record 0, type 5
        // record 1 and type 12 record 2. Indexing by row number would swap the last two icons.
        EXPECT_TRUE(endsWith(imageOf(getDeepChildByTag(row, Screen::kRowIconTag)),
                             Tessarine::theAtt.activeTables[rows[i].type == 0 ? 0 : rows[i].type == 5 ? 1 : 2].text3.c_str()));
    }
    // A new day empties the list the same way.
    active->Clear();
    // The refresh has to reuse the grid fetched above, as the pointer is used again afterwards.
    // The three rows remain, with type 0 back from 3 to 0 of 5.
    mainLayer->refreshActiveLayre(0);
    ASSERT_EQ(3u, grid->getUnitCount());
    EXPECT_EQ("(0/5)", text(grid->getUnit(0), Screen::kRowCountTag));
}

// Chest i of the band of the hero's level: the set's contents and request 386.
TEST_F(ActiveScreenTest, AChestOpensTheSetOfTheHerosLevelBand) {
    // 200 points pass the last threshold of 120, so no chest is refused for its points and each
    // result below depends on the hero's level alone.
    active->tasks = {Task(0, 200, true)};
    ASSERT_NE(nullptr, open());
    const struct {
        int level;
        unsigned int chest;
        int set;  // 0: nothing happens
    } cases[] = {
        {9, 0, 0},     // below the base level
        {10, 0, 1},    // the first band
        {19, 3, 4},
        {20, 1, 6},    // the second band
        {35, 2, 6},    // the third, the last row
        {99, 0, 8},    // past the last row: the last row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        setLevel(c.level);
        // The button's tag is the index of its chest. The button is all that OnBtnOpen receives,
        // so it has to tell which chest is meant.
        CMenuTTFLabel* button =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(chest(c.chest), static_cast<int>(c.chest));
        ASSERT_NE(nullptr, button);
        screen->OnBtnOpen(button);
        const std::vector<std::vector<unsigned char>> frames = takeFrames();
        Tessarine::CItemSetlistLayer* list = mainLayer->getItemSetlistLayer();
        if (c.set == 0) {
            EXPECT_TRUE(frames.empty());
            // The set list may not exist yet or may be left from an earlier opening; either is
            // fine as long as it is not on display.
            EXPECT_FALSE(list && stacked(list));
            continue;
        }
        ASSERT_EQ(1u, frames.size());
        // Numbers are little-endian: 0x82 0x01 is 0x0182, or 386, and 0x10 equals the sixteen
        // bytes of the whole frame. After four zero bytes comes the chest index as a 32-bit
        // number.
        const std::vector<unsigned char> expected = {0x82, 0x01, 0x10, 0x00, 0, 0, 0, 0,
                                                     static_cast<unsigned char>(c.chest), 0, 0, 0, 1, 0, 0, 0};
        EXPECT_EQ(expected, frames[0]);
        ASSERT_NE(nullptr, list);
        EXPECT_TRUE(stacked(list));
        EXPECT_EQ("奖池" + std::to_string(c.set), text(list, Tessarine::CItemSetlistLayer::kTitleTag));
        // Takes the set list down, so that the next case starts with the activeness screen on top
        // and its check for a list cannot pass on this one.
        mainLayer->closeTopmostUI();
    }
    // An opened chest is not asked for again.
    setLevel(10);
    active->GetGoodsFlg = 0x1;
    screen->OnBtnOpen(Tessarine::NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(chest(0), 0));
    EXPECT_TRUE(takeFrames().empty());
}

TEST_F(ActiveScreenTest, WithoutRewardBandsOrThresholdsChestsDoNothing) {
    // Only the first record is kept, which leaves the thresholds but no reward band. Level 50
    // would otherwise fall back to the last band; with none there, no request may be sent.
    Tessarine::theAtt.activeItems.resize(1);
    active->tasks = {Task(0, 200, true)};
    ASSERT_NE(nullptr, open());
    setLevel(50);
    screen->OnBtnOpen(Tessarine::NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(chest(0), 0));
    EXPECT_TRUE(takeFrames().empty());

    // Now the thresholds go too. The mark disappears although the points are still 200, and
    // pressing the chest remains harmless with the table empty.
    Tessarine::theAtt.activeItems.clear();
    screen->Refreshlayer(0);
    EXPECT_FALSE(shown(chest(0), Screen::kChestMarkTag));
    screen->OnBtnOpen(Tessarine::NodeUtil::getDeepChildOfClassByTag<CMenuTTFLabel>(chest(0), 0));
    EXPECT_TRUE(takeFrames().empty());
}

// A go-to button whose function is closed only says so; open, the dialog
// leaves for its target.
TEST_F(ActiveScreenTest, GoToButtonsNeedTheirFunction) {
    ASSERT_NE(nullptr, open());
    // Indexed by activity type, each value being the function whose rule gates that type: type 7
    // needs function 28, type 10 function 25. Entry 0 is not used here, since the stage go-to is
    // tested separately.
    const int functions[] = {0, 28, 28, 28, 28, 28, 34, 28, 28, 34, 25, 35, 29, 2, 2, 3, 3, 11, 17, 17};
    // The highest function in the list is 35, so closing the rules up to 40 shuts the gate of each
    // type tried.
    closeRulesUpTo(40);
    for (int type = 1; type <= 19; ++type) {
        SCOPED_TRACE(type);
        goTo(type);
        EXPECT_EQ("该功能尚未开放", lastToast());
        EXPECT_TRUE(stacked(screen));
        clearToasts();
    }
    // Values outside the known types 0 to 19 are ignored without a toast, and the dialog stays.
    for (int type : {-1, 20, 100}) {
        goTo(type);
        EXPECT_EQ("", lastToast()) << type;
        EXPECT_TRUE(stacked(screen)) << type;
    }
    // Open: these close the dialog first.
    for (int type : {7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        // Types 1, 2, 5, 6 and 8 are left out because an open function is not enough for them; the
        // two tests that follow supply their tables and subjects.
        SCOPED_TRACE(type);
        setRule(functions[type], 0, 0, 0);
        if (!stacked(screen)) open();
        ASSERT_TRUE(stacked(screen));
        goTo(type);
        EXPECT_FALSE(stacked(screen));
        // The target's own rules may toast; the closed-function toast is not ours.
        EXPECT_NE("该功能尚未开放", lastToast());
        // Whatever screen the target opened is removed, so the next round reopens the dialog on an
        // empty stack and reads only its own toasts.
        mainLayer->closeAllUI();
        clearToasts();
    }
}

TEST_F(ActiveScreenTest, TheTowerWaitsForItsLevelAndTheTimedActivityForItsSubject) {
    // The swap holds the test's table in place for its own lifetime and puts the former one back
    // when it goes out of scope, also when an ASSERT leaves the test early.
    table_test_support::StoreTableSwap<Tessarine::CounterpartData> counterparts(
        Tessarine::theAtt.m_CounterpartData,
        "<Table><item ID=\"1\" Guid=\"" + lottery_test_support::GuidText(0x5C00, 1) +
            "\" Name=\"镇妖塔\" nLevel=\"15\"/></Table>");
    // Functions 28 and 34 gate types 5 and 6. With both open, the toast at level 14 can only come
    // from the tower's nLevel of 15, although its text is the same as for a closed function.
    setRule(28, 0, 0, 0);
    setRule(34, 0, 0, 0);
    ASSERT_NE(nullptr, open());
    setLevel(14);
    goTo(5);
    EXPECT_EQ("该功能尚未开放", lastToast());
    EXPECT_TRUE(stacked(screen));
    clearToasts();
    setLevel(15);
    goTo(5);
    EXPECT_EQ("", lastToast());
    EXPECT_FALSE(stacked(screen));

    // Without the fixed-time activity's subject nothing happens.
    open();
    goTo(6);
    EXPECT_EQ("", lastToast());
    EXPECT_TRUE(stacked(screen));

    // With it: refused while no period is open, else the lamp opens over
    // the activeness dialog.
    stl::shared_ptr<Tessarine::QMFixTimeActivitySubject> fixTime =
        stl::shared_ptr<Tessarine::QMFixTimeActivitySubject>::make();
    ASSERT_TRUE(hero->AddSubject(fixTime));
    fixTime->StartFixTimeActivity(0, 4);
    goTo(6);
    EXPECT_EQ("不到开放时间", lastToast());
    EXPECT_TRUE(stacked(screen));
    // The refusal must leave the dialog topmost, so nothing may have been pushed over it.
    EXPECT_EQ(screen, mainLayer->getUIStack().back().node);
    clearToasts();
    fixTime->StartFixTimeActivity(1, 4);
    goTo(6);
    EXPECT_EQ("", lastToast());
    EXPECT_TRUE(stacked(screen)) << "the dialog stays";
    ASSERT_FALSE(mainLayer->getUIStack().empty());
    // The back of the stack is the topmost entry: the lamp lies there while the dialog stays
    // stacked beneath it, unlike the other go-to targets, which close it.
    cocos2d::CCNode* lamp = mainLayer->getUIStack().back().node;
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::CFixTimeActivityLayer*>(lamp));
}

TEST_F(ActiveScreenTest, GameActivitiesAreEnteredAndTheirNpcVisited) {
    // The record is not found by activity type directly: type 1 leads to the NPC of record 2,
    // while type 8 leads to that of record 8. Record 3 is left out on purpose for the type 2 case.
    table_test_support::StoreTableSwap<Tessarine::CounterpartData> counterparts(
        Tessarine::theAtt.m_CounterpartData,
        "<Table><item ID=\"2\" Guid=\"" + lottery_test_support::GuidText(0x5C00, 2) +
            "\" Name=\"除妖\" nLevel=\"1\" npcID=\"" + lottery_test_support::GuidText(0x4C00, 7) +
            "\"/><item ID=\"8\" Guid=\"" + lottery_test_support::GuidText(0x5C00, 8) +
            "\" Name=\"守城\" nLevel=\"1\" npcID=\"" + lottery_test_support::GuidText(0x4C00, 8) + "\"/></Table>");
    stl::shared_ptr<Tessarine::QMGameActivity> activities = stl::shared_ptr<Tessarine::QMGameActivity>::make();
    ASSERT_TRUE(hero->AddSubject(activities));
    // The subject is both added to the hero's subjects and set as the hero's game activity; the
    // latter is reset again at the end of the test.
    hero->gameActivity = activities;
    setRule(28, 0, 0, 0);
    ASSERT_NE(nullptr, open());

    // Type 2 enters activity 3, which has no entry: no walk.
    goTo(2);
    EXPECT_TRUE(hooks.sent.empty());
    EXPECT_TRUE(stacked(screen));

    const struct {
        int type;
        unsigned int npc;
        bool starts;
    } cases[] = {{1, 7, false}, {1, 7, true}, {8, 8, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        if (!stacked(screen)) open();
        hooks.sent.clear();
        // Decides whether the hooked walk reports a start. When it does not, the request to walk
        // is still recorded but the dialog has to stay open.
        hooks.starts = c.starts;
        // Drops frames left from opening the screen or from the previous case, so that the count
        // below covers this go-to alone.
        takeFrames();
        goTo(c.type);
        ASSERT_EQ(1u, hooks.sent.size());
        EXPECT_EQ(0u, hooks.sent[0].kind);
        EXPECT_TRUE(hooks.sent[0].target == _String2Guid(lottery_test_support::GuidText(0x4C00, c.npc).c_str()));
        EXPECT_EQ(!c.starts, stacked(screen)) << "closes once the walk started";
        // Holds for the failed walk too: entering the activity sends its frame whether or not the
        // hero sets off.
        EXPECT_EQ(1u, takeFrames().size()) << "the activity is entered";
    }
    hero->gameActivity.reset();
}

// The stage go-to: the last reachable world-map entry, then the last stage
// whose first level was fought there, else the first stage when visible.
class ActiveStageTest : public ActiveFixture {
protected:
    void SetUp() override {
        ActiveFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // set-up would go on with a hero or layer that may be missing.
        if (HasFatalFailure()) return;
        schedule = stl::shared_ptr<Tessarine::QMBattleSchedule>::make();
        ASSERT_TRUE(hero->AddSubject(schedule));
        hero->battleSchedule = schedule;
        setMaps("scene/act_b", 1);
        // DLvels lists the levels of a stage, and its first entry is the one the go-to uses. Stage
        // 24 has none, so the last stage of the scene can never supply a level.
        stages.reset(new table_test_support::StoreTableSwap<Tessarine::BattleStageAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::BattleStageAttribute>(),
            "<Table>"
            "<item ID=\"21\" Guid=\"" + guid(21) + "\" Name=\"甲\" DLvels=\"211;212;\"/>"
            "<item ID=\"22\" Guid=\"" + guid(22) + "\" Name=\"乙\" DLvels=\"221;222;\"/>"
            "<item ID=\"23\" Guid=\"" + guid(23) + "\" Name=\"丙\" DLvels=\"231;\"/>"
            "<item ID=\"24\" Guid=\"" + guid(24) + "\" Name=\"丁\"/>"
            "</Table>"));
        setLevels(0);
        // Stage 11 has no record in the table above. A go-to that ends at act_a therefore sends
        // the hero nowhere, which tells it apart from one that ends at act_b.
        writeScene("act_a", "11");
        writeScene("act_b", "21;22;23;24");
        ASSERT_NE(nullptr, open());
    }
    void TearDown() override {
        // The swaps are undone in the reverse order of their making, and before the base fixture
        // takes down its own state; left to the destructors, they would be undone only after that.
        levels.reset();
        stages.reset();
        maps.reset();
        ActiveFixture::TearDown();
    }
    static std::string guid(unsigned int id) { return lottery_test_support::GuidText(0x6E00, id); }
    // Map 1 opens at level 1 (scene act_a), map 2 at `secondMin` (scene
    // `second`), map 3 never, map 4 at level 1 (behind map 3).
    void setMaps(const std::string& second, int secondMin) {
        // The earlier swap goes first: it puts back the table it took.
        maps.reset();
        // Map 4 is open by level but lies behind the closed map 3, so it must not be chosen: the
        // search ends at the first map out of reach. Choosing it would lead to act_a and send no
        // level.
        maps.reset(new table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>(
            Tessarine::theAtt.m_GlobalMapAttribute,
            "<Table>"
            "<item ID=\"1\" Guid=\"" + guid(1) + "\" Name=\"一\" Scene=\"scene/act_a\" MinLevel=\"" +
                std::to_string(firstMin) + "\"/>"
            "<item ID=\"2\" Guid=\"" + guid(2) + "\" Name=\"二\" Scene=\"" + second + "\" MinLevel=\"" +
                std::to_string(secondMin) + "\"/>"
            "<item ID=\"3\" Guid=\"" + guid(3) + "\" Name=\"三\" Scene=\"scene/act_a\" MinLevel=\"99\"/>"
            "<item ID=\"4\" Guid=\"" + guid(4) + "\" Name=\"四\" Scene=\"scene/act_a\" MinLevel=\"1\"/>"
            "</Table>"));
    }
    // Levels 211, 221 and 231; 211 needs hero level `firstMin`.
    void setLevels(int minLevel) {
        // The same NPC stands for all three levels; stageGoTo checks that the hero is sent to it.
        const std::string npc = lottery_test_support::GuidText(0x4C00, 9);
        std::string t = "<Table>";
        for (unsigned int id : {211u, 221u, 231u}) {
            t += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + guid(id) + "\" Name=\"关\" RefPopulace=\"" + npc +
                 "\"";
            if (id == 211 && minLevel) t += " MinLevel=\"" + std::to_string(minLevel) + "\"";
            t += "/>";
        }
        // Needed before the next line: reset would build the new swap first and then destroy the
        // old one, which would put its saved table back over the new one.
        levels.reset();
        levels.reset(new table_test_support::StoreTableSwap<Tessarine::BattleStageDLevelAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::BattleStageDLevelAttribute>(), t + "</Table>"));
    }
    void writeScene(const char* name, const char* stageList) {
        const std::string folder = writable + "/download/scene";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a go-to reads it. The folder matches the "scene/" prefix of the map records.
        std::ofstream(folder + "/" + name) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene Version=\"1\" "
                                              "SceneName=\"测试\" BattleStages=\""
                                           << stageList << "\"><Layer Index=\"0\"/></Scene>\n";
    }
    // The level the hero was sent to (0: none) and whether the dialog stayed.
    std::pair<unsigned int, bool> stageGoTo() {
        // A go-to that worked has closed the dialog, so repeated calls within one test have to
        // open it again.
        if (!stacked(screen)) open();
        hooks.sent.clear();
        goTo(0);
        unsigned int level = 0;
        if (!hooks.sent.empty()) {
            // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns
            // a value.
            EXPECT_EQ(1u, hooks.sent.size());
            EXPECT_EQ(3u, hooks.sent[0].kind);
            EXPECT_TRUE(hooks.sent[0].target == _String2Guid(lottery_test_support::GuidText(0x4C00, 9).c_str()));
            level = hooks.sent[0].GetValueNumber();
        }
        return {level, stacked(screen)};
    }

    // Read only when setMaps builds its table, so a test that changes it must call setMaps again.
    int firstMin = 1;
    stl::shared_ptr<Tessarine::QMBattleSchedule> schedule;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::GlobalMapAttribute>> maps;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleStageAttribute>> stages;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::BattleStageDLevelAttribute>> levels;
};

TEST_F(ActiveStageTest, TheLastScheduledStageOfTheLastReachableMap) {
    // Stages 21 and 22 have their first level fought and 23 does not, so 22 is the last one that
    // counts and gives level 221. The number of stars makes no difference to the choice.
    schedule->SetSchedule(211, Tessarine::BE_OneStar);
    schedule->SetSchedule(221, Tessarine::BE_ThreeStars);
    EXPECT_EQ(std::make_pair(221u, false), stageGoTo());
}

TEST_F(ActiveStageTest, WithoutAFoughtStageTheFirstOneWhenVisible) {
    EXPECT_EQ(std::make_pair(211u, false), stageGoTo());
    // Level 211 now asks for hero level 30, which the hero does not have. Nothing is sent, and the
    // search does not move on to stage 22.
    setLevels(30);
    EXPECT_EQ(std::make_pair(0u, false), stageGoTo()) << "the first stage is not visible yet: the dialog still closed";
}

TEST_F(ActiveStageTest, NoReachableMapKeepsTheDialogOpen) {
    // Map 1 is now closed and map 2, though open by level, lies behind it. With no map at all the
    // dialog stays, in contrast to a reachable map without a usable stage, which closes it.
    firstMin = 99;
    setMaps("scene/act_b", 1);
    EXPECT_EQ(std::make_pair(0u, true), stageGoTo());
}

TEST_F(ActiveStageTest, OnlyMapsOfTheSceneFolderAreRead) {
    // The first two paths lead to the act_b file that SetUp wrote, so it is the form of the path
    // that turns them away: a parent step, an absolute path, and a backslash as separator.
    for (const std::string& path : {std::string("scene/../scene/act_b"), writable + "/download/scene/act_b",
                                    std::string("scene\\act_b")}) {
        SCOPED_TRACE(path);
        setMaps(path, 1);
        EXPECT_EQ(std::make_pair(0u, false), stageGoTo());
    }
    // Map 2 is out of reach at 50, so map 1 is the last reachable one and the search ends in
    // act_a.
    setMaps("scene/act_b", 50);
    EXPECT_EQ(std::make_pair(0u, false), stageGoTo()) << "map 1's scene has no stage records";
}

}  // namespace activelayer_test

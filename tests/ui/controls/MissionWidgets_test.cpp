// The mission rows: the tracker row's four states and its growth, the list
// row's payable mark, choose frame and give-up request, and the main-mission
// shortcut's picture.

#include "ui/controls/MissionWidgets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cocos2d/CCTouchDispatcher.h"
#include "map/SceneWithRole.h"
#include "support/MainLayerHooksTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/MissionStageTestSupport.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMPopulaceUnit.h"
#include "support/GameTestSupport.h"

namespace missionwidgets_test {

using cocos2d::ccColor3B;
using mission_stage_test_support::MissionStageFixture;
using Tessarine::CTTFLabel;
using Tessarine::MainMissionTrackCtl;
using Tessarine::MissionListUnit;
using Tessarine::MissionTrackListUnit;

// Checks the tracker row, the list row and the main-mission shortcut against mission data that the
// tests change in place. A test builds a widget from a short layout string, sets its mission id,
// and reads back labels, colours, sizes and child nodes. The state follows from the hero's
// accepted list and from recordValue, where 1 meets the goal; after a change, updateShow or
// another set call refreshes the widget. Clicks are made by calling the touch handler directly and
// are collected by a recorder, while outgoing requests are read with TakeFrames.
const char* const kTrackRow =
    "<child ctype=\"mission_track_ctl\" t=\"50\" csize=\"320,60,0,0\" color3_complete=\"0,200,0\">"
    "<child ctype=\"label\" t=\"1\" str=\" \" fontSize=\"18\" csize=\"320,24,0,0\" ap_x=\"0\" ap_y=\"0\""
    " position=\"1,1,0,34,0,0\"/>"
    "<child ctype=\"label\" t=\"2\" str=\" \" fontSize=\"16\" csize=\"320,20,0,0\" variable_height=\"1\""
    " ap_x=\"0\" ap_y=\"0\""
    " position=\"1,1,0,4,0,0\"/></child>";

// The title starts as "old" so that a test can tell an untouched row from a filled one. Node 3 is
// the payable mark and starts hidden.
const char* const kListRow =
    "<child ctype=\"mission_list_ctl\" t=\"50\" csize=\"400,50,0,0\">"
    "<child ctype=\"label\" t=\"1\" str=\"old\" fontSize=\"18\" csize=\"380,24,0,0\"/>"
    "<child ctype=\"node\" t=\"3\" csize=\"20,20,0,0\" visible=\"0\"/></child>";

bool SameColor(const ccColor3B& a, const ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Both delegate interfaces write to one list, so a single recorder serves either kind of row. The
// ids are unsigned, so -1 arrives as 0xFFFFFFFF.
struct Clicks : public Tessarine::MissionTrackListUnitDelegate, public Tessarine::MissionListUnitDelegate {
    void onMissionTrackUnitClicked(unsigned int id) override { ids.push_back(id); }
    void onMissionListUnitClicked(unsigned int id) override { ids.push_back(id); }
    std::vector<unsigned int> ids;
};

class MissionWidgets : public MissionStageFixture {
protected:
    // The order matters: the base SetUp provides the hero's mission subject, and the NPC table
    // must be in place before its Guids are copied into mission 7. NPC 1 gives the mission and NPC
    // 2 takes it back, so the status text shows which link was used.
    void SetUp() override {
        MissionStageFixture::SetUp();
        useNpcs({{1, "村长"}, {2, "守卫"}});
        useMissions({{7, "寻找铁匠"}});
        mission(7)->AcceptNavigate = npc(1)->Guid;
        mission(7)->CompletedNavigate = npc(2)->Guid;
        goal(7)->text = "击败野狼 0/3";
    }
    static std::string text(cocos2d::CCNode* row, int tag) {
        CTTFLabel* label = dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(row, tag));
        return label ? label->getString() : std::string("<none>");
    }
    // The label must exist, because the result of the cast is used directly.
    static ccColor3B color(cocos2d::CCNode* row, int tag) {
        return dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(row, tag))->getColor();
    }
};

TEST_F(MissionWidgets, TrackerRowShowsTheFourStatesOfAMission) {
    // The done colour comes from color3_complete in kTrackRow. The list row's template sets no
    // such attribute, and its test expects 20,255,20 for a payable mission.
    const ccColor3B normal = cocos2d::ccc3(255, 255, 20), done = cocos2d::ccc3(0, 200, 0),
                    invalid = cocos2d::ccc3(255, 20, 20);
    struct Case {
        const char* what;
        unsigned minLevel;
        int progress;  // -1: not taken
        bool knownNpc;
        const char* status;
        ccColor3B color;
    } const cases[] = {
        {"acceptable", 1, -1, true, "村长处发布任务", normal},
        {"acceptable, unknown NPC", 1, -1, false, "未知人士处发布任务", normal},
        {"level too low", 30, -1, true, "30级可接此任务", invalid},
        {"taken", 1, 0, true, "击败野狼 0/3", normal},
        {"payable", 1, 1, true, "守卫处交付任务", done},
        {"payable, unknown NPC", 1, 1, false, "未知人士处交付任务", done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with nothing taken; otherwise a mission accepted by an earlier case
        // would still count in the next one.
        hero->missionSubject->accepted.clear();
        mission(7)->RequireMinLevel = c.minLevel;
        // Both links are set again in each case, since the record is shared and a blank Guid from
        // an earlier case would otherwise stay.
        mission(7)->AcceptNavigate = c.knownNpc ? npc(1)->Guid : _GUID();
        mission(7)->CompletedNavigate = c.knownNpc ? npc(2)->Guid : _GUID();
        if (c.progress >= 0) accept(7, c.progress);
        MissionTrackListUnit* row = buildElement<MissionTrackListUnit>(kTrackRow);
        ASSERT_NE(nullptr, row);
        // Hiding the row first proves that the init call itself makes it visible.
        row->setVisible(false);
        EXPECT_TRUE(row->initWithMissionAttId(7));
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ("【主】寻找铁匠", text(row, 1));
        EXPECT_EQ(c.status, text(row, 2));
        EXPECT_TRUE(SameColor(c.color, color(row, 1)));
        EXPECT_TRUE(SameColor(c.color, color(row, 2)));
    }
}

TEST_F(MissionWidgets, TrackerRowGrowsAndShrinksWithItsStatusLine) {
    accept(7, 0);
    MissionTrackListUnit* row = buildElement<MissionTrackListUnit>(kTrackRow);
    ASSERT_NE(nullptr, row);
    CTTFLabel* title = dynamic_cast<CTTFLabel*>(row->getChildByTag(1));
    CTTFLabel* status = dynamic_cast<CTTFLabel*>(row->getChildByTag(2));
    // The gap is read before the row is filled, so it reflects the layout: title at 34, status at
    // 4, leaving 30 minus the height of the status label.
    const float gap = row->getTitleGap();
    EXPECT_FLOAT_EQ(34.0f - 4.0f - status->getContentSize().height, gap);

    ASSERT_TRUE(row->initWithMissionAttId(7));
    const float oneLine = status->getContentSize().height;
    const float rowHeight = row->getContentSize().height;
    // The goal's text is changed in place, and updateShow has to fetch it again. The row must grow
    // by exactly the extra height of the status label, and the title must move up so that the gap
    // stays the same.
    goal(7)->text = "第一行\n第二行\n第三行";
    ASSERT_TRUE(row->updateShow());
    const float growth = status->getContentSize().height - oneLine;
    EXPECT_GT(growth, 0.0f);
    EXPECT_FLOAT_EQ(rowHeight + growth, row->getContentSize().height);
    EXPECT_FLOAT_EQ(320.0f, row->getContentSize().width);
    EXPECT_FLOAT_EQ(status->getPositionY() + status->getContentSize().height + gap, title->getPositionY());

    // Returning to one line must restore the first height exactly, so a refresh may not add to the
    // size left by the one before it.
    goal(7)->text = "一行";
    ASSERT_TRUE(row->updateShow());
    EXPECT_FLOAT_EQ(rowHeight, row->getContentSize().height);
    EXPECT_FLOAT_EQ(status->getPositionY() + oneLine + gap, title->getPositionY());
}

TEST_F(MissionWidgets, TrackerRowWithoutMissionIsHiddenAndReportsItsIdOnClick) {
    MissionTrackListUnit* row = buildElement<MissionTrackListUnit>(kTrackRow);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(0x20000001u, row->getTouchFlags());
    // No mission (-1) and an id absent from the table (99) both return true although the row hides
    // itself: true here does not mean that a mission is shown.
    for (int id : {-1, 99}) {
        row->setVisible(true);
        EXPECT_TRUE(row->initWithMissionAttId(id)) << id;
        EXPECT_FALSE(row->isVisible()) << id;
    }
    Clicks clicks;
    // The first click comes before a delegate is set and must do no harm; only the second one may
    // appear in the list.
    row->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    row->setDelegate(&clicks);
    row->initWithMissionAttId(-1);
    row->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(std::vector<unsigned int>{0xFFFFFFFFu}, clicks.ids);

    // Without the hero's missions the row cannot show the mission.
    hero->missionSubject->accepted.clear();
    // With no lead hero the init call reports false, unlike the unknown ids above. The hero is put
    // back before the fixture is torn down.
    App()->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_FALSE(row->initWithMissionAttId(7));
    App()->setLeadHero(hero);
}

TEST_F(MissionWidgets, ListRowMarksPayableMissionsAndKeepsItsTextsForOthers) {
    MissionListUnit* row = buildElement<MissionListUnit>(kListRow);
    ASSERT_NE(nullptr, row);
    // Unlike the tracker row, the list row shows only missions the hero has taken. The failed call
    // leaves the title alone but still keeps id 7, which the updateShow below relies on.
    EXPECT_FALSE(row->initWithMissionAttId(7)) << "the hero does not have it";
    EXPECT_EQ("old", text(row, 1));

    accept(7, 0);
    ASSERT_TRUE(row->updateShow());
    EXPECT_EQ("【主】寻找铁匠", text(row, 1));
    EXPECT_TRUE(SameColor(cocos2d::ccc3(255, 255, 20), color(row, 1)));
    EXPECT_FALSE(row->getChildByTag(3)->isVisible());

    // Raising the progress from 0 to 1 makes the goal payable, so the same row changes colour and
    // shows its mark on the next refresh.
    hero->missionSubject->accepted.front()->recordValue = 1;
    ASSERT_TRUE(row->updateShow());
    EXPECT_TRUE(SameColor(cocos2d::ccc3(20, 255, 20), color(row, 1)));
    EXPECT_TRUE(row->getChildByTag(3)->isVisible());

    Clicks clicks;
    row->setDelegate(&clicks);
    row->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    EXPECT_EQ(std::vector<unsigned int>{7u}, clicks.ids);
}

TEST_F(MissionWidgets, GivingUpSendsPacket85WithTheMission) {
    MissionListUnit* row = buildElement<MissionListUnit>(kListRow);
    ASSERT_NE(nullptr, row);
    // The result is not checked, because the hero does not have the mission. The row still keeps
    // the id, and the give-up request needs nothing more.
    row->initWithMissionAttId(7);
    // Discards frames sent so far, so the comparison at the end sees only the give-up packet.
    TakeFrames();
    EXPECT_EQ(nullptr, row->getMenuSelectorFunc("OtherCallback"));
    cocos2d::SEL_MenuHandler handler = row->getMenuSelectorFunc("GiveupCallback");
    ASSERT_NE(nullptr, handler);
    (row->*handler)(nullptr);
    EXPECT_EQ(TakeFrames(), (std::vector<item_widgets_test_support::Bytes>{test_support::IntPacketFrame(85, 7)}));
}

TEST_F(MissionWidgets, ChooseFrameIsMadeOnceFromItsTemplate) {
    MissionListUnit* row = buildElement<MissionListUnit>(kListRow);
    ASSERT_NE(nullptr, row);
    // Unchoosing a row that was never chosen must not create the frame.
    row->setChoose(false);
    EXPECT_EQ(nullptr, row->getChildByTag(4));
    row->setChoose(true);
    Tessarine::CommonSprite9* frame = dynamic_cast<Tessarine::CommonSprite9*>(row->getChildByTag(4));
    ASSERT_NE(nullptr, frame);
    // The frame is drawn above the row's other children and takes the row's own size, 400 by 50 in
    // kListRow.
    EXPECT_EQ(100, frame->getZOrder());
    EXPECT_FLOAT_EQ(400.0f, frame->getContentSize().width);
    EXPECT_FLOAT_EQ(50.0f, frame->getContentSize().height);
    row->setChoose(false);
    EXPECT_FALSE(frame->isVisible());
    // Choosing again has to show the existing frame. A second one would raise the child count from
    // 3 to 4.
    row->setChoose(true);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(3u, row->getChildrenCount()) << "title, mark and one frame";
    EXPECT_TRUE(row->isChosen());
}

TEST_F(MissionWidgets, ChooseFrameTemplateThatDoesNotBuildIsLoggedAndSkipped) {
    // An empty common file removes the choose_frame template. The purge follows so that templates
    // already loaded do not stay in use.
    writeLayout("ui_config_common.xml", "<common/>");
    Tessarine::UIXMLMgr::purgeData();
    MissionListUnit* row = buildElement<MissionListUnit>(kListRow);
    ASSERT_NE(nullptr, row);
    table_test_support::ClearLog();
    row->setChoose(true);
    EXPECT_EQ(nullptr, row->getChildByTag(4));
    // The chosen state is kept even though no frame could be made.
    EXPECT_TRUE(row->isChosen());
    EXPECT_TRUE(table_test_support::LogHas("MissionListUnit::setChoose: template [choose_frame] did not build"));
}

TEST_F(MissionWidgets, MainTrackerShowsWhereTheMissionLeads) {
    const char* element =
        "<child ctype=\"main_mission_track_ctl\" t=\"50\" csize=\"96,96,0,0\">"
        "<child ctype=\"node\" t=\"1\" csize=\"96,96,0,0\" visible=\"0\"/>"
        "<child ctype=\"sprite\" t=\"10\" tfile=\"ui/image/effect/mainbtn_glow.png\"/></child>";
    MainMissionTrackCtl* ctl = buildElement<MainMissionTrackCtl>(element);
    ASSERT_NE(nullptr, ctl);
    cocos2d::CCNode* holder = ctl->getChildByTag(1);
    // Here an invalid or unknown id returns false, where the tracker row returns true, and the
    // picture holder stays hidden.
    EXPECT_FALSE(ctl->setMissionUnit(-1));
    EXPECT_FALSE(ctl->setMissionUnit(99));
    EXPECT_FALSE(holder->isVisible());

    // Not taken: the head of the NPC who gives it (sample art, 96 px).
    npc(1)->HeadIcon = "ui/image/pet/head_default.png";
    // The picture is the holder's child with tag -3. Its width tells which art was chosen: 96 for
    // an NPC's head, 40 for the goal kind's picture.
    ASSERT_TRUE(ctl->setMissionUnit(7));
    EXPECT_TRUE(holder->isVisible());
    ASSERT_NE(nullptr, holder->getChildByTag(-3));
    EXPECT_FLOAT_EQ(96.0f, holder->getChildByTag(-3)->getContentSize().width);

    // Taken, goal not met: the picture of the goal's kind (entry 1 of the
    // purpose pictures, 40 px), the NPC map not being there.
    mission(7)->PurposeType = Tessarine::MissionPurposeClassify_KillMonster;
    accept(7, 0);
    ASSERT_TRUE(ctl->setMissionUnit(7));
    ASSERT_NE(nullptr, holder->getChildByTag(-3));
    EXPECT_FLOAT_EQ(40.0f, holder->getChildByTag(-3)->getContentSize().width);
    // The 40 px picture keeps its own size and is not stretched to fill the 96 px holder.
    EXPECT_FLOAT_EQ(1.0f, holder->getScaleX());

    // Payable: the head of the NPC who takes it back.
    npc(2)->HeadIcon = "ui/image/pet/head_default.png";
    hero->missionSubject->accepted.front()->recordValue = 1;
    ASSERT_TRUE(ctl->setMissionUnit(7));
    EXPECT_FLOAT_EQ(96.0f, holder->getChildByTag(-3)->getContentSize().width);
    // Back to taken but not payable, so that the goal kind set further down is what decides the
    // picture.
    hero->missionSubject->accepted.front()->recordValue = 0;

    // Clicks reach the listener only while enabled.
    mission_stage_test_support::ClickRecorder recorder;
    ctl->setListener(&recorder, callfuncN_selector(mission_stage_test_support::ClickRecorder::onNode));
    ctl->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    ctl->setEnable(false);
    ctl->rnOnNativeTouchEvent(cocos2d::CCPointZero, cocos2d::kCCTouchEventClick, nullptr);
    // Two clicks were made, but the second came after setEnable(false), so only one is recorded.
    EXPECT_EQ(std::vector<cocos2d::CCObject*>{ctl}, recorder.clicked);

    // A goal kind past the list gives no picture and no failure.
    mission(7)->PurposeType = Tessarine::MissionPurposeClassify_HaveItemsLevel;
    EXPECT_TRUE(ctl->setMissionUnit(7));

    ctl->showAnimation(false);
    EXPECT_FALSE(ctl->getChildByTag(10)->isVisible());
    ctl->showAnimation(true);
    EXPECT_TRUE(ctl->getChildByTag(10)->isVisible());
}

// A taken goal names its NPC among the main map's NPCs, so the tracker shows
// that NPC's head; without a map the goal gets an empty NPC list.
TEST_F(MissionWidgets, MainTrackerFindsTheGoalsNpcOnTheMainMap) {
    const char* element =
        "<child ctype=\"main_mission_track_ctl\" t=\"50\" csize=\"96,96,0,0\">"
        "<child ctype=\"node\" t=\"1\" csize=\"96,96,0,0\" visible=\"0\"/></child>";
    MainMissionTrackCtl* ctl = buildElement<MainMissionTrackCtl>(element);
    ASSERT_NE(nullptr, ctl);
    cocos2d::CCNode* holder = ctl->getChildByTag(1);
    npc(2)->HeadIcon = "ui/image/pet/head_default.png";
    mission(7)->PurposeType = Tessarine::MissionPurposeClassify_KillMonster;
    // The goal now names the first NPC it is handed. That is unit 101, made from NPC record 2,
    // whose head icon is set above.
    goal(7)->leadToMapNpc = true;
    accept(7, 0);

    REF<Tessarine::SceneWithRole> world;
    world.CreateInstance(false);
    stl::shared_ptr<Tessarine::QMPopulaceUnit> guard = stl::shared_ptr<Tessarine::QMPopulaceUnit>::make();
    ASSERT_TRUE(guard->Initialize(101, npc(2), nullptr));
    world->m_Populaces[101] = guard;
    main_layer_hooks_support::RecordingMainLayerHooks hooks;
    // Removes the hooks however the test ends, including an early return from a failed ASSERT. It
    // is declared after hooks and so destroyed before it, which leaves no pointer to a dead
    // object.
    struct Unhook {
        ~Unhook() { Tessarine::AppDelegate::setSceneHooks(nullptr); }
    } unhook;
    hooks.world = world.get();
    // A fatal failure inside Enter only returns from Enter, so this wrapper is needed to stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(hooks.Enter(App()));
    TakeFrames();

    struct Case {
        const char* what;
        Tessarine::SceneWithRole* map;
        int npcsGiven;
        float pictureWidth;  // 96 the NPC's head, 40 the goal kind's picture
    };
    for (const Case& c : {Case{"the main map's NPCs", world.get(), 1, 96.0f}, Case{"no map", nullptr, 0, 40.0f}}) {
        hooks.world = c.map;
        // Reset to -1 so that the 0 expected without a map means the goal was asked and given an
        // empty list, not that it was never asked.
        goal(7)->npcsGiven = -1;
        ASSERT_TRUE(ctl->setMissionUnit(7)) << c.what;
        EXPECT_EQ(goal(7)->npcsGiven, c.npcsGiven) << c.what;
        ASSERT_NE(nullptr, holder->getChildByTag(-3)) << c.what;
        EXPECT_FLOAT_EQ(c.pictureWidth, holder->getChildByTag(-3)->getContentSize().width) << c.what;
    }
    world->m_Populaces.clear();
}

}  // namespace missionwidgets_test

// The mission tracker built from the sample layout on a bare main game layer:
// its automatic tab switch, the rows, the go-to of each kind of mission (the
// walks the world scene is asked for are written down), the fixed actions,
// the slides between its states on the stepped clock, the touches of both
// states, the model events and the stage arrival actions; and a picture of it
// over the sample town.

#include "ui/screens/mission/CMissionTrackLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleStageAttribute.h"
#include "cocos2d/CCArray.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCTouch.h"
#include "map/Scene.h"
#include "map/SceneWithRole.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/MissionStageTestSupport.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/screens/main/BattleStageChooseLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace missiontrack_test {

using cocos2d::CCPoint;
using main_layer_test_support::OwnMainLayerFixture;
using main_layer_test_support::PresetMainSceneHooks;
using mission_stage_test_support::FixedPurpose;
using mission_stage_test_support::PlainTable;
using Tessarine::CMissionTrackLayer;
using Tessarine::MissionAttribute;
using Tessarine::MissionTrackHideCtl;
using Tessarine::MissionTrackListUnit;
using Tessarine::NavigateRefPopulace;

// Kept as unsigned int because the touch handlers answer with one of these codes: the event they
// took, or 0 when they took nothing. The touch tests compare those answers directly.
const unsigned int kTouchClick = cocos2d::kCCTouchEventClick;
const unsigned int kTouchDrag = cocos2d::kCCTouchEventDrag;
const unsigned int kTouchDragEnd = cocos2d::kCCTouchEventDragEnd;
const unsigned int kTouchPress = cocos2d::kCCTouchEventPress;
// A mission nobody can accept until a test offers it.
const unsigned int kNeverDone = 999;

// A goal that names an NPC of its own, whatever the map holds.
class GuidePurpose : public FixedPurpose {
public:
    // Leaves the NPC count in npcsGiven so a test can check what the goal was asked with. The
    // number 77 matches no mission id of the test table (1 to 5 and 269 to 281), so a walk
    // carrying 77 can only have come from the goal and not from the mission.
    void GetNavigateRefs(const Tessarine::NavigateNpcMap& npcs, NavigateRefPopulace& out) const override {
        npcsGiven = static_cast<int>(npcs.size());
        out.target = npc;
        out.kind = NavigateRefPopulace::Kind_TalkToNpc;
        out.SetValueNumber(77);
    }
    // SetUp points this at NPC 3, while accepting leads to NPC 1 and handing in to NPC 2. The
    // target of a recorded walk therefore tells which of the three ways was taken.
    _GUID npc;
};

// The main scene's walks and the famous-person dialogs asked for.
class TrackHooks : public PresetMainSceneHooks {
public:
    // The target is kept as text so that a failed comparison prints something readable, and copied
    // so that it does not depend on the reference once the call is over.
    struct Walk {
        std::string target;
        uint32_t kind;
        uint32_t id;
    };
    // Answers true without moving anything and without calling the base hook. A test sees the
    // request and the tracker's reaction to a walk that was granted.
    bool navigateToNpc(cocos2d::CCScene*, NavigateRefPopulace& ref) override {
        walks.push_back(Walk{_Guid2StringA(ref.target).c_str(), ref.kind, ref.GetValueNumber()});
        return true;
    }
    // Unlike the walk above, this one still passes the call on after noting the id, so the preset
    // behaviour stays in force.
    void openFamousInfoDialog(Tessarine::CMainGameLayer* layer, unsigned int famousId) override {
        famous.push_back(famousId);
        PresetMainSceneHooks::openFamousInfoDialog(layer, famousId);
    }
    std::vector<Walk> walks;
    std::vector<unsigned int> famous;
};

// Fixture around one tracker. Missions are arranged directly in the swapped tables and in the
// hero's accepted list, normally before build(), because creation already fills the list and picks
// the tab. A change made afterwards stays unseen until the test calls updateMissionList, shows the
// tracker or fires a model event.
class TrackerTest : public OwnMainLayerFixture<TrackHooks> {
protected:
    // The order matters: both tables are swapped in first, then the records are edited, and the
    // main layer is entered last so that it meets the finished test data.
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        std::vector<std::pair<unsigned, std::string>> rows = {
            {1, "讨伐山贼"}, {2, "寻找药草"}, {3, "拜见掌门"}, {4, "暗中调查"}, {5, "巡视城门"}};
        // These thirteen ids are the ones FixedActionsNeverWalk clicks; missions 1 to 5 serve the
        // tests of ordinary behaviour.
        for (unsigned id = 269; id <= 281; ++id) rows.push_back({id, "名人之路" + std::to_string(id)});
        missions.reset(new mission_stage_test_support::Swap<MissionAttribute>(
            Tessarine::theAtt.m_MissionAttribute, PlainTable(1, rows)));
        // Must be in place before the loop below, since npc() reads the Guid straight from this
        // table without checking that the record was found.
        npcs.reset(new mission_stage_test_support::Swap<Tessarine::PopulaceAttribute>(
            Tessarine::theAtt.m_PopulaceAttribute, PlainTable(2, {{1, "村长"}, {2, "守卫"}, {3, "药师"}})));
        // Gives every mission the same harmless defaults: a side mission for level 1 that nobody
        // holds. Each record gets a goal object of its own, so a test can change the text of one
        // goal without touching the other rows.
        for (const REF<MissionAttribute>& r : Tessarine::theAtt.m_MissionAttribute.records) {
            REF<GuidePurpose> goal;
            goal.CreateInstance();
            goal->text = "击败山贼 0/3";
            goal->npc = npc(3);
            r->purpose = goal;
            r->TaskClassify = Tessarine::MissionClassify_Side;
            r->RequireMinLevel = 1;
            r->AcceptNavigate = npc(1);
            r->CompletedNavigate = npc(2);
            // No record has the id 999, so this condition keeps the mission off the offer list
            // until offer() clears it. Writing the same list back later withdraws the offer again.
            r->PreQuest = {kNeverDone};
        }
        // A fatal assertion inside a called function leaves only that function. The wrapper also
        // ends SetUp, so nothing below runs on a half-entered layer.
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        TipInfoLayerReset();
    }
    // The swaps are dropped by hand because as members they would otherwise live until the fixture
    // itself is destroyed, which is after the base TearDown.
    void TearDown() override {
        hooks.walks.clear();
        missions.reset();
        npcs.reset();
        OwnMainLayerFixture::TearDown();
    }
    // Drops the shared toast, so that toasted() and anyToast() answer for messages raised after
    // this call and not for older ones.
    static void TipInfoLayerReset() { Tessarine::TipInfoLayer::purgeData(); }

    // Callers use the result unchecked, so the id has to be one from SetUp: 1 to 5 or 269 to 281.
    static MissionAttribute* record(unsigned id) {
        return Tessarine::theAtt.m_MissionAttribute.FindAttribute(id);
    }
    static _GUID npc(unsigned id) { return Tessarine::theAtt.m_PopulaceAttribute.FindAttribute(id)->Guid; }
    static std::string npcText(unsigned id) { return _Guid2StringA(npc(id)).c_str(); }
    // The record holds its goal by a more general type. The cast succeeds because SetUp gave each
    // record a GuidePurpose; with another kind of goal it would give null.
    GuidePurpose* goal(unsigned id) { return dynamic_cast<GuidePurpose*>(record(id)->purpose.get()); }
    // The mission may be accepted now.
    void offer(unsigned id) { record(id)->PreQuest.clear(); }
    // The hero holds the mission with this progress (1 = its goal is met).
    void take(unsigned id, int progress = 0) {
        // Puts the mission into the list directly: no acceptance condition is checked and no event
        // fires, so a tracker that already exists has to be refreshed. Taking an id twice would
        // add a second entry. A failed assertion here leaves only take(), not the test.
        stl::shared_ptr<Tessarine::QMMission> taken = Tessarine::QMMission::make(record(id));
        ASSERT_TRUE(taken);
        taken->recordValue = progress;
        hero->missionSubject->accepted.push_back(taken);
    }

    // Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value. The
    // tests wrap the call in ASSERT_NE instead, which stops them before they touch a null tracker.
    CMissionTrackLayer* build() {
        tracker = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMissionTrackLayer>(
            CMissionTrackLayer::kLayoutPath, mainLayer);
        EXPECT_NE(nullptr, tracker);
        return tracker;
    }
    // The tracker's full panel, at once.
    void full() { tracker->setMini(false, 0.0f, false); }

    // The rows from the top down.
    std::vector<MissionTrackListUnit*> rows() const {
        // Needs a tracker whose list was found, as the container is used unchecked. A container
        // without a child array simply gives no rows, and children of another type are skipped.
        std::vector<MissionTrackListUnit*> out;
        cocos2d::CCArray* children = tracker->getContainer()->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (MissionTrackListUnit* row = dynamic_cast<MissionTrackListUnit*>(children->objectAtIndex(i)))
                out.push_back(row);
        // Child order says nothing certain about the screen, so the rows are sorted by position.
        // In cocos2d y grows upwards, which makes the largest y the top row.
        std::sort(out.begin(), out.end(), [](MissionTrackListUnit* a, MissionTrackListUnit* b) {
            return a->getPositionY() > b->getPositionY();
        });
        return out;
    }
    std::vector<int> shownIds() const {
        std::vector<int> ids;
        for (MissionTrackListUnit* row : rows()) ids.push_back(row->getMissionAttId());
        return ids;
    }
    // Gives null when the mission is not listed. A rebuild replaces the row objects, so ask again
    // after an update or event and do not keep an old pointer.
    MissionTrackListUnit* rowOf(int id) const {
        for (MissionTrackListUnit* row : rows())
            if (row->getMissionAttId() == id) return row;
        return nullptr;
    }
    // Tab 0 lists the accepted missions, tab 1 those that can be accepted.
    unsigned int tab() const { return tracker->getTabs()->getChoosedIndex(); }
    // A point of node (in its own space) in the tracker's space.
    CCPoint inTracker(cocos2d::CCNode* node, const CCPoint& local) const {
        // Goes through world space, so it works for a node at any depth below the tracker, such as
        // a row inside the scrolled container.
        return tracker->convertToNodeSpace(node->convertToWorldSpace(local));
    }
    static std::string statusOf(MissionTrackListUnit* row) {
        // The label with tag 2 carries the status line. A missing label or text gives an empty
        // string, so the test fails on the comparison and does not crash.
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(row->getChildByTag(2));
        return label && label->getString() ? label->getString() : "";
    }
    // The text has to equal one whole line of the toast; a part of a line is not enough. A toast
    // that exists but is invisible counts as none.
    static bool toasted(const char* text) {
        Tessarine::TipInfoLayer* toast = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!toast || !toast->isVisible()) return false;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            Tessarine::CTTFLabel* line = toast->getLine(i);
            if (line && line->getString() && std::string(line->getString()) == text) return true;
        }
        return false;
    }
    static bool anyToast() {
        Tessarine::TipInfoLayer* toast = Tessarine::TipInfoLayer::sharedTipInfo();
        return toast && toast->isVisible();
    }

    // Not owned here: the tracker is created under mainLayer and lives with the node tree. A test
    // that removes it sets this to null so that no helper reaches the dead object.
    CMissionTrackLayer* tracker = nullptr;
    std::unique_ptr<mission_stage_test_support::Swap<MissionAttribute>> missions;
    std::unique_ptr<mission_stage_test_support::Swap<Tessarine::PopulaceAttribute>> npcs;
};

// ---- building ----

TEST_F(TrackerTest, BuildsMiniWithItsPartsAndTakesTouches) {
    ASSERT_NE(nullptr, build());
    ASSERT_NE(nullptr, tracker->getPanel());
    ASSERT_NE(nullptr, tracker->getMiniCtl());
    ASSERT_NE(nullptr, tracker->getList());
    ASSERT_NE(nullptr, tracker->getContainer());
    ASSERT_NE(nullptr, tracker->getTabs());
    EXPECT_TRUE(tracker->isMini());
    EXPECT_FALSE(tracker->getPanel()->isVisible());
    EXPECT_TRUE(tracker->getMiniCtl()->isVisible());
    // The folded tab sits flush with the right edge: with a width of 300 and a tab 40 wide, its x
    // would be 260.
    const float W = tracker->getContentSize().width;
    EXPECT_FLOAT_EQ(W - tracker->getMiniCtl()->getContentSize().width, tracker->getMiniCtl()->getPositionX());
    EXPECT_EQ(CMissionTrackLayer::kTouchFlags, tracker->getTouchFlags());
    EXPECT_EQ(0x60000000u, tracker->getPanel()->getTouchFlags());
    EXPECT_EQ(0x60000000u, tracker->getList()->getTouchFlags());
    // Masked, because the tab may carry further touch flags of its own; the check is that none of
    // the required ones is missing.
    EXPECT_EQ(MissionTrackHideCtl::kTouchFlags,
              tracker->getMiniCtl()->getTouchFlags() & MissionTrackHideCtl::kTouchFlags);

    // The effect sits inside the tab, from the tab's width, and shows
    // nothing new without a new side mission.
    cocos2d::CCNode* effect = tracker->getNewMissionEffect();
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(tracker->getMiniCtl(), effect->getParent());
    EXPECT_EQ(CMissionTrackLayer::kTagNewMissionEffect, effect->getTag());
    const float w = tracker->getMiniCtl()->getContentSize().width;
    EXPECT_FLOAT_EQ(w - 25, effect->getPositionX());
    EXPECT_FLOAT_EQ(w - 5, effect->getPositionY());
    EXPECT_FLOAT_EQ(1.1f, effect->getScaleX());
    EXPECT_FLOAT_EQ(1.1f, effect->getScaleY());
    EXPECT_FALSE(effect->isVisible());
}

// Follows the mark through its life: a side mission on offer at creation lights it, and folding
// the panel puts it out and makes the missions on offer count as seen.
TEST_F(TrackerTest, ANewSideMissionLightsTheTabUntilHidden) {
    offer(2);
    ASSERT_NE(nullptr, build());
    EXPECT_TRUE(tracker->getNewMissionEffect()->isVisible());
    full();
    tracker->btnHideCallback(nullptr);
    EXPECT_TRUE(tracker->isMini());
    EXPECT_FALSE(tracker->getNewMissionEffect()->isVisible());

    // A hand-in that opens another side mission lights it again; one that
    // opens nothing new leaves it dark.
    hero->missionSubject->event(hero->missionSubject.get(), Tessarine::MissionEvent_Completed, 1, 0);
    // Mission 2 is still on offer here. Having been seen, it does not light the mark again;
    // mission 4 below does because it is new.
    EXPECT_FALSE(tracker->getNewMissionEffect()->isVisible());
    offer(4);
    hero->missionSubject->event(hero->missionSubject.get(), Tessarine::MissionEvent_Completed, 1, 0);
    EXPECT_TRUE(tracker->getNewMissionEffect()->isVisible());
}

TEST_F(TrackerTest, MissingPartsAreLoggedAndOnlyTheTabsFailCreation) {
    // Each case changes one tag in the layout so that the lookup of that part fails: without the
    // tabs creation gives null, without the list the tracker is still built.
    struct Case {
        const char* what;
        std::string from, to;
        bool built;
        const char* log;
    } const cases[] = {
        {"no tabs", "t=\"13201\"", "t=\"1\"", false, "cannot find node by tag[13201]"},
        {"no list", "ctype=\"scrolllayer\" t=\"13205\"", "ctype=\"scrolllayer\" t=\"5\"", true,
         "cannot find node by tag[13205]"},
    };
    const std::string source = std::string(TESSARINE_BUNDLE_DIR) + "/" + CMissionTrackLayer::kLayoutPath;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a line logged by the previous one cannot satisfy the check.
        main_layer_test_support::mainLog().clear();
        const std::string path = editedLayout(source, {{c.from, c.to}}, "tracker.xml");
        CMissionTrackLayer* made =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMissionTrackLayer>(path.c_str(),
                                                                                                mainLayer);
        EXPECT_EQ(c.built, made != nullptr);
        EXPECT_TRUE(main_layer_test_support::mainLogged(
            std::string("CMissionTrackLayer::initAfterCreate faild : ") + c.log));
        // The case without tabs ends here. The rest is for a tracker that exists but has no
        // container, which an update has to survive with an accepted mission to show.
        if (!made) continue;
        // Never filled, never failing.
        take(1);
        made->updateMissionList(true);
        EXPECT_EQ(nullptr, made->getContainer());
        // Taken out again so that it does not stay under the main layer beside the next case's
        // tracker. It was held in a local, so the helpers that go through the tracker member do
        // not apply in this test.
        made->removeFromParentAndCleanup(true);
    }
}

// ---- the list ----

TEST_F(TrackerTest, TabFollowsTheMissionsButNotThePlayersPress) {
    // The automatic choice in three steps: with nothing accepted tab 1 opens; with missions on
    // both sides the current tab is kept; with nothing left to accept tab 0 returns. A press by
    // the player then overrides it.
    offer(2);
    ASSERT_NE(nullptr, build());
    // Nothing accepted: the tracker shows what can be accepted.
    EXPECT_EQ(1u, tab());
    EXPECT_EQ(std::vector<int>({2}), shownIds());

    // Accepted missions and still something to accept: the tab stays.
    take(1);
    tracker->updateMissionList(true);
    EXPECT_EQ(1u, tab());
    // Nothing left to accept now: back to the accepted missions.
    record(2)->PreQuest = {kNeverDone};
    tracker->updateMissionList(true);
    EXPECT_EQ(0u, tab());
    EXPECT_EQ(std::vector<int>({1}), shownIds());

    // The player's press on the other tab is kept, even when it is empty.
    Tessarine::CTabControlButton* tabs = tracker->getTabs();
    cocos2d::CCNode* second = tabs->getUnit(1);
    ASSERT_NE(nullptr, second);
    const CCPoint centre(second->getContentSize().width / 2, second->getContentSize().height / 2);
    // Sends a click through the tab control's own touch handler, in that control's space, so the
    // change counts as a press by the player.
    tabs->rnOnNativeTouchEvent(tabs->convertToNodeSpace(second->convertToWorldSpace(centre)), kTouchClick,
                               nullptr);
    EXPECT_EQ(1u, tab());
    EXPECT_TRUE(shownIds().empty());
    // An empty list has to shrink its container to nothing, or the old height would remain
    // scrollable.
    EXPECT_FLOAT_EQ(0.0f, tracker->getContainer()->getContentSize().height);
}

// Mission 4 is accepted but hidden, 3 is on offer but hidden, 5 is on offer and visible. The tab
// choice has to ignore 3 and 4 just as the rows do.
TEST_F(TrackerTest, HiddenMissionsNeitherCountNorShow) {
    record(4)->HideOnUI = true;
    take(4);
    offer(3);
    record(3)->HideOnUI = true;
    offer(5);
    ASSERT_NE(nullptr, build());
    // Only a hidden mission accepted: none counts, so the other tab opens.
    EXPECT_EQ(1u, tab());
    EXPECT_EQ(std::vector<int>({5}), shownIds());

    // Only a hidden mission to accept: it does not keep the tab.
    take(1);
    record(5)->PreQuest = {kNeverDone};
    tracker->updateMissionList(true);
    // Mission 3 is still on offer at this point. If it counted, there would be something left to
    // accept and the tracker would stay on tab 1.
    EXPECT_EQ(0u, tab());
    EXPECT_EQ(std::vector<int>({1}), shownIds());
}

// The missions are taken in the order 3, 1, 5 and shown in that order, which proves that the list
// follows acceptance and not the id.
TEST_F(TrackerTest, RowsStackFromTheFirstMissionAtTheTop) {
    take(3);
    take(1);
    take(5);
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(0u, tab());
    EXPECT_EQ(std::vector<int>({3, 1, 5}), shownIds());
    float y = 0.0f;
    const std::vector<MissionTrackListUnit*> shown = rows();
    // Walks up from the bottom row, adding heights. With three rows 50 high, the positions would
    // be 0, 50 and 100 and the container 150 high, so a gap, an overlap or spare space shows up.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        EXPECT_FLOAT_EQ(y, (*it)->getPositionY());
        EXPECT_FLOAT_EQ(0.0f, (*it)->getPositionX());
        y += (*it)->getContentSize().height;
    }
    EXPECT_FLOAT_EQ(y, tracker->getContainer()->getContentSize().height);
    EXPECT_EQ("击败山贼 0/3", statusOf(shown[0]));

    // A row template that is missing stops the list with a log line.
    kdx_singlebyte::XString* type =
        Tessarine::UIXMLMgr::sharedUIXMLMgr()->getCommonData("mission_track_unit")->FindAttrib("ctype");
    ASSERT_NE(nullptr, type);
    *type = "no_such_ctl";
    // The old rows are cleared before the new ones are made, so a failure leaves an empty list and
    // not a stale one.
    tracker->updateMissionList(true);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "CMissionTrackLayer::updateMissionList failed: cannot create MissionTrackListUnit from common "
        "ctl=[mission_track_unit]"));
}

TEST_F(TrackerTest, WithoutMissionsTheRowsGo) {
    take(1);
    ASSERT_NE(nullptr, build());
    ASSERT_EQ(1u, rows().size());
    // With no mission model there is nothing to read. The update has to accept the null subject
    // and still remove the row it showed before.
    hero->missionSubject = stl::shared_ptr<Tessarine::QMMissionSubject>();
    tracker->updateMissionList(true);
    EXPECT_TRUE(rows().empty());
}

// ---- events ----

TEST_F(TrackerTest, AGrownRowMovesTheRowsAroundIt) {
    take(1);
    take(2);
    take(3);
    ASSERT_NE(nullptr, build());
    ASSERT_EQ(std::vector<int>({1, 2, 3}), shownIds());
    // Both heights are taken before the text changes; the growth of the row is measured against
    // them.
    const float height = tracker->getContainer()->getContentSize().height;
    const float oneRow = rowOf(2)->getContentSize().height;

    goal(2)->text = "击败山贼 1/3\n再去南门\n再去北门";
    // The last argument 0 says that the goal is not met yet. Such progress goes to the row in
    // place, whereas a met goal rebuilds the list, as EventsRebuildTheList checks.
    hero->missionSubject->event(hero->missionSubject.get(), Tessarine::MissionEvent_Progress, 2, 0);
    const float growth = rowOf(2)->getContentSize().height - oneRow;
    ASSERT_GT(growth, 0.0f);
    // Still stacked without gaps or overlaps, the first at the top, and the
    // list as tall as its rows.
    EXPECT_EQ(std::vector<int>({1, 2, 3}), shownIds());
    const std::vector<MissionTrackListUnit*> shown = rows();
    EXPECT_FLOAT_EQ(0.0f, shown.back()->getPositionY());
    // Compares neighbours from the top: the top edge of the lower row has to be the bottom edge of
    // the upper one. The condition is written as i + 1 < size because size() - 1 would wrap round
    // for an empty list.
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_FLOAT_EQ(shown[i + 1]->getPositionY() + shown[i + 1]->getContentSize().height,
                        shown[i]->getPositionY())
            << i;
    EXPECT_FLOAT_EQ(height + growth, tracker->getContainer()->getContentSize().height);

    // On the other tab progress touches nothing.
    offer(4);
    // Tab 1 shows mission 4 while the event below speaks of mission 2, which is not among its
    // rows. The handler has to leave the list alone.
    tracker->getTabs()->activateBtn(1, true);
    const std::vector<int> before = shownIds();
    goal(4)->text = "一行";
    hero->missionSubject->event(hero->missionSubject.get(), Tessarine::MissionEvent_Progress, 2, 0);
    EXPECT_EQ(before, shownIds());
}

// Fires the model events one after another on the same tracker. The test always changes the model
// first and fires afterwards, because the event is a notice and the tracker reads the list from
// the model.
TEST_F(TrackerTest, EventsRebuildTheList) {
    take(1);
    offer(2);
    ASSERT_NE(nullptr, build());
    tracker->getTabs()->activateBtn(0, true);
    ASSERT_EQ(std::vector<int>({1}), shownIds());
    Tessarine::QMMissionSubject* subject = hero->missionSubject.get();

    // A met goal rebuilds the list (a new row with the hand-in line).
    rowOf(1)->setTag(4242);
    hero->missionSubject->accepted[0]->recordValue = 1;
    subject->event(subject, Tessarine::MissionEvent_Progress, 1, 1);
    ASSERT_NE(nullptr, rowOf(1));
    EXPECT_NE(4242, rowOf(1)->getTag());
    // The hand-in line names NPC 2, the one CompletedNavigate points to.
    EXPECT_EQ("守卫处交付任务", statusOf(rowOf(1)));

    // A dropped mission leaves the list; with nothing accepted the other tab opens.
    subject->accepted.clear();
    subject->event(subject, Tessarine::MissionEvent_Dropped, 1, 0);
    EXPECT_EQ(1u, tab());
    EXPECT_EQ(std::vector<int>({2}), shownIds());

    // A level gained offers more.
    record(3)->PreQuest.clear();
    record(3)->RequireMinLevel = 20;
    setLevel(20);
    // The level is already 20, but a change of stamina does not rebuild the list, so mission 3
    // stays out until the level event below.
    hero->singleValueEvent(Tessarine::SVC_Stamina, 20, 1);
    EXPECT_EQ(std::vector<int>({2}), shownIds());
    hero->singleValueEvent(Tessarine::SVC_Level, 20, 1);
    EXPECT_EQ(std::vector<int>({3, 2}), shownIds());

    // Accepting while mini keeps the tracker mini and lists the mission.
    take(3);
    subject->event(subject, Tessarine::MissionEvent_Accepted, 3, 0);
    EXPECT_TRUE(tracker->isMini());
    // Mission 2 can still be accepted, so there is no reason for an automatic switch to the
    // accepted missions.
    EXPECT_EQ(1u, tab());

    // Showing the tracker refreshes it.
    subject->accepted.clear();
    // The tracker was visible already; the call refreshes all the same. With the accepted list
    // emptied just before, mission 3 is back on offer.
    tracker->setVisible(true);
    EXPECT_EQ(std::vector<int>({3, 2}), shownIds());
}

TEST_F(TrackerTest, TheDestructorLeavesTheEvents) {
    // Holding a share of the subject keeps it alive, so its event can be counted and fired after
    // the tracker is gone.
    const stl::shared_ptr<Tessarine::QMMissionSubject> subject = hero->missionSubject;
    ASSERT_TRUE(subject);
    const size_t missions = subject->event.size();
    const size_t values = hero->singleValueEvent.size();
    ASSERT_NE(nullptr, build());
    EXPECT_EQ(missions + 1, subject->event.size()) << "the tracker hears the missions";
    EXPECT_EQ(values + 1, hero->singleValueEvent.size()) << "and the hero's values";
    tracker->removeFromParentAndCleanup(true);
    tracker = nullptr;
    // A frame of no length lets pending releases happen, so the destructor has run before the
    // handlers are counted.
    frame(0.0f);
    EXPECT_EQ(missions, subject->event.size()) << "the destroyed tracker left both events";
    EXPECT_EQ(values, hero->singleValueEvent.size());
    // Nobody is left to call: the events fire into nothing.
    subject->event(subject.get(), Tessarine::MissionEvent_Dropped, 1, 0);
    // A handler left behind would be called here on a destroyed tracker.
    hero->singleValueEvent(Tessarine::SVC_Level, 2, 1);
}

// ---- go-to ----

TEST_F(TrackerTest, GoToWalksByTheMissionsStateAndCollapses) {
    offer(2);
    take(1, 1);
    take(5, 0);
    ASSERT_NE(nullptr, build());
    struct Case {
        const char* what;
        unsigned id;
        std::string target;
        // For accepting and handing in, the value is the mission id (2 and 1) and the kind differs
        // (1 and 2). Under way, both come from GuidePurpose, hence 77.
        uint32_t kind, value;
    } const cases[] = {
        {"to accept", 2, npcText(1), 1, 2},
        {"to hand in", 1, npcText(2), 2, 1},
        {"under way: where the goal leads", 5, npcText(3), NavigateRefPopulace::Kind_TalkToNpc, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.walks.clear();
        // The previous click folded the tracker, so each case opens it again; otherwise the check
        // for folding would pass by itself.
        full();
        tracker->onMissionTrackUnitClicked(c.id);
        ASSERT_EQ(1u, hooks.walks.size());
        EXPECT_EQ(c.target, hooks.walks[0].target);
        EXPECT_EQ(c.kind, hooks.walks[0].kind);
        EXPECT_EQ(c.value, hooks.walks[0].id);
        EXPECT_TRUE(tracker->isMini());
        EXPECT_FALSE(tracker->getPanel()->isVisible());
    }
    EXPECT_EQ(0, goal(5)->npcsGiven) << "no map: the goal is asked with no NPCs";
}

TEST_F(TrackerTest, ATapOnARowReachesItThroughThePanel) {
    offer(2);
    ASSERT_NE(nullptr, build());
    full();
    MissionTrackListUnit* row = rowOf(2);
    ASSERT_NE(nullptr, row);
    const CCPoint centre(row->getContentSize().width / 2, row->getContentSize().height / 2);
    // The point is given in the tracker's space and children are asked first. Getting the row back
    // proves that neither the panel nor the list around it kept the tap.
    cocos2d::CCNode* taker = tracker->rnDisptchTouchEvent(inTracker(row, centre), kTouchClick, nullptr,
                                                          cocos2d::CCNode::rnDisptchChildrenFirst);
    EXPECT_EQ(row, taker);
    ASSERT_EQ(1u, hooks.walks.size());
    EXPECT_EQ(npcText(1), hooks.walks[0].target);
}

// A hero of level 5 meets a main mission for level 20. It is listed with the level it needs, and a
// click repeats that line as a toast in place of a walk.
TEST_F(TrackerTest, TooLowALevelOnlyTellsTheLevel) {
    record(3)->PreQuest.clear();
    record(3)->TaskClassify = Tessarine::MissionClassify_Main;
    record(3)->RequireMinLevel = 20;
    setLevel(5);
    ASSERT_NE(nullptr, build());
    // The main line is offered early, with the level it needs.
    ASSERT_EQ(std::vector<int>({3}), shownIds());
    EXPECT_EQ("20级可接此任务", statusOf(rowOf(3)));
    full();
    tracker->onMissionTrackUnitClicked(3);
    EXPECT_TRUE(toasted("20级可接此任务"));
    EXPECT_TRUE(hooks.walks.empty());
    // Folding belongs to a walk; a click that only brings up a message leaves the panel open.
    EXPECT_FALSE(tracker->isMini());

    // Unknown missions do nothing.
    TipInfoLayerReset();
    tracker->onMissionTrackUnitClicked(4242);
    EXPECT_FALSE(anyToast());
    EXPECT_TRUE(hooks.walks.empty());
}

TEST_F(TrackerTest, FixedActionsNeverWalk) {
    // Taken with progress 0, so they are all under way. This matters because a mission whose goal
    // is met walks to its hand-in, as the end of the test shows.
    for (unsigned id = 269; id <= 281; ++id) take(id);
    ASSERT_NE(nullptr, build());
    // Ids 275, 280 and 281 appear twice, with function rule 28 closed and open: closed gives the
    // toast, open does not. For the others the rule is open throughout.
    struct Case {
        unsigned id;
        bool funcOpen;
        bool toast;
        int famous;  // the famous person asked for, -1 none
    } const cases[] = {
        {269, true, false, 13}, {270, true, false, 37}, {271, true, false, -1}, {272, true, false, -1},
        {273, true, false, -1}, {274, true, false, -1}, {275, false, true, -1}, {275, true, false, -1},
        {276, true, false, -1}, {277, true, false, -1}, {278, true, false, 4},  {279, true, false, 7},
        {280, false, true, -1}, {280, true, false, -1}, {281, false, true, -1}, {281, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.funcOpen);
        // Runs for each case because the rules set below would otherwise carry over. Rules 3, 17
        // and 18 lie under 28, so they have to be opened again after this call.
        closeRulesUpTo(28);
        if (c.funcOpen) setRule(28, 0, 0, 1);
        // The pet screen's attribute and internal-dan tabs the pet actions open.
        setRule(3, 0, 0, 1);
        setRule(40, 0, 0, 1);
        // The famous roster and its visit tab the visit action opens.
        setRule(17, 0, 0, 1);
        setRule(18, 0, 0, 1);
        TipInfoLayerReset();
        hooks.famous.clear();
        full();
        tracker->onMissionTrackUnitClicked(c.id);
        EXPECT_TRUE(hooks.walks.empty());
        EXPECT_FALSE(tracker->isMini()) << "a dialog action does not collapse the tracker";
        EXPECT_EQ(c.toast, toasted("该功能尚未开放"));
        if (!c.toast) {
            EXPECT_FALSE(anyToast());
        }
        // A famous id of -1 stands for an empty list, so the check also catches a dialog nobody
        // asked for. For mission 269 the list has to be exactly {13}.
        EXPECT_EQ(
            c.famous < 0 ? std::vector<unsigned>() : std::vector<unsigned>({static_cast<unsigned>(c.famous)}),
            hooks.famous);
    }
    // Handed in, they walk like any other.
    hero->missionSubject->accepted.back()->recordValue = 1;
    // Mission 281 was taken last and is therefore the last entry. Its recordValue is now 1, and
    // the same click that opened a dialog before asks for a walk of kind 2, the hand-in.
    tracker->onMissionTrackUnitClicked(281);
    ASSERT_EQ(1u, hooks.walks.size());
    EXPECT_EQ(2u, hooks.walks[0].kind);
}

// Calls without a stage level have to leave the wheel closed and its three targets at 0. With a
// level, each action sets the target of its own kind.
TEST_F(TrackerTest, StageArrivalsHighlightAndOpenTheWheel) {
    ASSERT_NE(nullptr, build());
    Tessarine::CBattleStageChooseLayer* wheel = mainLayer->getBattleStageChooseLayer();
    ASSERT_NE(nullptr, wheel);
    tracker->ShowDungeon(nullptr, nullptr);
    tracker->ShowMaterial(nullptr, nullptr);
    tracker->ShowQianneng(nullptr, nullptr);
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(0u, wheel->getTarget(kind));
    EXPECT_FALSE(wheel->isVisible());

    REF<Tessarine::BattleStageDLevelAttribute> level;
    level.CreateInstance(Tessarine::_Ctor());
    const unsigned ids[] = {301, 302, 303};
    // Kind 0 belongs to ShowDungeon, 1 to ShowMaterial and 2 to ShowQianneng. One level object is
    // reused with a new ID each time, so a mixed-up kind would show a wrong number.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        level->ID = ids[kind];
        if (kind == 0) tracker->ShowDungeon(nullptr, level.get());
        if (kind == 1) tracker->ShowMaterial(nullptr, level.get());
        if (kind == 2) tracker->ShowQianneng(nullptr, level.get());
        EXPECT_EQ(ids[kind], wheel->getTarget(kind));
        EXPECT_TRUE(wheel->isVisible());
    }
}

// ---- states ----

TEST_F(TrackerTest, HideWhileInvisibleDoesNothingAndShowRestoresTheState) {
    ASSERT_NE(nullptr, build());
    // Runs for both states, since hiding must bring back whichever part was shown before. A time
    // of 0 without animation makes each change take effect at once.
    for (bool mini : {true, false}) {
        SCOPED_TRACE(mini);
        tracker->setMini(mini, 0.0f, false);
        tracker->setVisible(false);
        // Ignored because the tracker itself is invisible: the touch flags and both parts stay as
        // they were.
        tracker->setHide(true, 0.0f, false);
        EXPECT_EQ(CMissionTrackLayer::kTouchFlags, tracker->getTouchFlags());
        EXPECT_EQ(!mini, tracker->getPanel()->isVisible());
        EXPECT_EQ(mini, tracker->getMiniCtl()->isVisible());

        tracker->setVisible(true);
        tracker->setHide(true, 0.0f, false);
        // Without touch flags the hidden tracker cannot catch touches meant for what lies beneath
        // it.
        EXPECT_EQ(0u, tracker->getTouchFlags());
        EXPECT_FALSE(tracker->getPanel()->isVisible());
        EXPECT_FALSE(tracker->getMiniCtl()->isVisible());
        // The wish survives the hiding; the mini flag is not touched.
        tracker->setHide(false, 0.0f, false);
        EXPECT_EQ(mini, tracker->isMini());
        EXPECT_EQ(!mini, tracker->getPanel()->isVisible());
        EXPECT_EQ(mini, tracker->getMiniCtl()->isVisible());
        EXPECT_EQ(CMissionTrackLayer::kTouchFlags, tracker->getTouchFlags());
    }
    // setMini while invisible only stores the wish.
    tracker->setMini(true, 0.0f, false);
    tracker->setVisible(false);
    tracker->setMini(false, 0.0f, false);
    EXPECT_FALSE(tracker->isMini());
    // The flag has changed but the parts have not, so the two may disagree while the tracker is
    // invisible.
    EXPECT_TRUE(tracker->getMiniCtl()->isVisible());
    EXPECT_FALSE(tracker->getPanel()->isVisible());
    // Any other state changes nothing.
    tracker->setVisible(true);
    tracker->setState(3, 0.0f, false);
    EXPECT_TRUE(tracker->getMiniCtl()->isVisible());
    EXPECT_EQ(CMissionTrackLayer::kTouchFlags, tracker->getTouchFlags());
}

TEST_F(TrackerTest, SlidesTakeTheirTimeOnTheClock) {
    ASSERT_NE(nullptr, build());
    cocos2d::CCNode* panel = tracker->getPanel();
    cocos2d::CCNode* tab = tracker->getMiniCtl();
    const float W = tracker->getContentSize().width;
    const float pw = panel->getContentSize().width;
    const float tw = tab->getContentSize().width;
    ASSERT_GT(tw, 0.0f);
    // Frames of 5 ms; an action's first frame counts no time, so each check
    // keeps a margin of a few frames around the moment it is about.
    auto fine = [this](float seconds) {
        // Compares with a small value and not with 0, so a rounding rest after the last step does
        // not add a frame: fine(0.02f) runs 4 frames.
        for (; seconds > 1e-6f; seconds -= 0.005f) frame(0.005f);
    };
    // Four frames of 5 ms. The checks come in pairs, one margin before and one margin after the
    // expected moment.
    const float margin = 0.02f;

    // Open: the tab leaves over tw / 300 s after the delay, then the panel
    // comes in from the edge over pw / 600 s.
    const float delay = 0.01f;
    const float tabSlide = tw / 300.0f;
    tracker->onMissionTrackShow();
    // The flag changes at once, while the parts follow the clock. The panel already waits outside
    // the right edge at W, ready to slide in.
    EXPECT_FALSE(tracker->isMini());
    EXPECT_FLOAT_EQ(W, panel->getPositionX());
    fine(delay + tabSlide - margin);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(panel->isVisible());
    fine(2 * margin);
    EXPECT_FALSE(tab->isVisible());
    EXPECT_FLOAT_EQ(W, tab->getPositionX());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_GT(panel->getPositionX(), W - pw);
    // One margin has already passed since the panel started. Adding pw / 600 less two margins
    // brings the clock to one margin before its arrival.
    fine(pw / 600.0f - 2 * margin);
    EXPECT_NE(W - pw, panel->getPositionX());
    fine(2 * margin);
    EXPECT_FLOAT_EQ(W - pw, panel->getPositionX());

    // Close: the panel leaves over (W - x) / 600 s, then the tab comes in
    // over tw / 300 s.
    tracker->btnHideCallback(nullptr);
    // The panel rests at W - pw, so the distance W - x is its full width and the slide takes pw /
    // 600 s.
    fine(delay + pw / 600.0f - margin);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(tab->isVisible());
    fine(2 * margin);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(tab->isVisible());
    fine(tabSlide);
    EXPECT_FLOAT_EQ(W - tw, tab->getPositionX());

    // Hidden: the tab leaves at 600 points a second and nothing takes
    // touches; shown again after 0.5 s, it comes back.
    tracker->setHide(true, delay, true);
    // Touches are cut off at the call itself, not when the slide ends, so a tab on its way out no
    // longer reacts.
    EXPECT_EQ(0u, tracker->getTouchFlags());
    // At 600 points a second the tab leaves in half the time of its usual slide at 300.
    fine(delay + tw / 600.0f - margin);
    EXPECT_TRUE(tab->isVisible());
    fine(2 * margin);
    EXPECT_FALSE(tab->isVisible());
    tracker->setHide(false, 0.5f, true);
    EXPECT_EQ(CMissionTrackLayer::kTouchFlags, tracker->getTouchFlags());
    fine(0.5f - margin);
    EXPECT_FALSE(tab->isVisible());
    fine(2 * margin + tabSlide);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FLOAT_EQ(W - tw, tab->getPositionX());
}

// ---- touches ----

TEST_F(TrackerTest, ARightSwipeOnThePanelCollapsesIt) {
    ASSERT_NE(nullptr, build());
    struct Case {
        float dx, dy;
        bool collapses;
    } const cases[] = {
        {100, 50, true},  {100, -79, true}, {100, 80, false}, {50, 40, false},
        {-100, 0, false}, {0, 0, false},    {1, 0, true},
    };
    const CCPoint press(60, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        full();
        EXPECT_EQ(kTouchPress, tracker->rnOnNativeTouchEvent(press, kTouchPress, nullptr));
        // The drag is reported at the press point, so the distance of the swipe comes from the
        // drag end alone. Each step has to be answered with its own event.
        EXPECT_EQ(kTouchDrag, tracker->rnOnNativeTouchEvent(press, kTouchDrag, nullptr));
        EXPECT_EQ(kTouchDragEnd, tracker->rnOnNativeTouchEvent(CCPoint(press.x + c.dx, press.y + c.dy),
                                                               kTouchDragEnd, nullptr));
        EXPECT_EQ(c.collapses, tracker->isMini());
    }
}

// The right and top edges belong to the tab, the left and bottom ones do not: (width, height) hits
// while x = 0 misses.
TEST_F(TrackerTest, TheMiniTabTakesOnlyTapsAndSlidesOnItself) {
    ASSERT_NE(nullptr, build());
    MissionTrackHideCtl* tab = tracker->getMiniCtl();
    const cocos2d::CCSize size = tab->getContentSize();
    struct Case {
        CCPoint local;
        unsigned int event;
        unsigned int answer;
    } const cases[] = {
        {CCPoint(size.width / 2, size.height / 2), kTouchClick, 0},  // the layer does not want clicks
        {CCPoint(size.width / 2, size.height / 2), kTouchDragEnd, kTouchDragEnd},
        {CCPoint(size.width, size.height), kTouchDragEnd, kTouchDragEnd},
        {CCPoint(0, size.height / 2), kTouchDragEnd, 0},
        {CCPoint(size.width / 2, size.height + 1), kTouchDragEnd, 0},
        {CCPoint(size.width / 2, size.height / 2), kTouchDrag, 0},
        {CCPoint(size.width / 2, size.height / 2), kTouchPress, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.x << "," << c.local.y << " event " << c.event);
        tracker->setMini(true, 0.0f, false);
        const bool inside =
            c.local.x > 0 && c.local.x <= size.width && c.local.y > 0 && c.local.y <= size.height;
        // A click inside opens the tracker although the layer answers 0 for it. The opening and
        // the answer are therefore checked separately.
        const bool taken = inside && (c.event == kTouchClick || c.event == kTouchDragEnd);
        EXPECT_EQ(c.answer, tracker->rnOnNativeTouchEvent(inTracker(tab, c.local), c.event, nullptr));
        EXPECT_EQ(!taken, tracker->isMini());
    }
}

// Horizontal movement decides here: from 100 to 120 or staying at 100 opens, from 120 to 100 does
// not. A drag still under way never opens, whichever way it goes.
TEST_F(TrackerTest, TheTabCallsBackOnATapOrASlideThatDidNotGoLeft) {
    ASSERT_NE(nullptr, build());
    MissionTrackHideCtl* tab = tracker->getMiniCtl();
    struct Case {
        unsigned int event;
        float fromX, toX;
        bool opens;
    } const cases[] = {
        {kTouchClick, 0, 0, true},        {kTouchDragEnd, 100, 120, true}, {kTouchDragEnd, 100, 100, true},
        {kTouchDragEnd, 120, 100, false}, {kTouchDrag, 100, 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.event << " " << c.fromX << "->" << c.toX);
        tracker->setMini(true, 0.0f, false);
        cocos2d::CCTouch* touch = new cocos2d::CCTouch();
        // The first call fixes the starting point of the touch and the second moves it, which
        // gives the tab a distance to judge by.
        touch->setTouchInfo(1, c.fromX, 300);
        touch->setTouchInfo(1, c.toX, 300);
        // The tab answers with the event even when it does not open, so the answer alone does not
        // tell whether the callback ran.
        EXPECT_EQ(c.event, tab->rnOnNativeTouchEvent(CCPoint(5, 5), c.event, touch));
        touch->release();
        EXPECT_EQ(!c.opens, tracker->isMini());
    }
}

// ---- the picture ----

class TrackerRender : public TrackerTest {
protected:
    // Switches the fixture to drawing offscreen, which the pixel reads and screenshots below
    // depend on.
    bool offscreen() const override { return true; }
};

TEST_F(TrackerRender, FullAndMiniOverTheTown) {
    // The sample town and its NPCs under the main layer (over the plain
    // backdrop).
    Tessarine::PopulaceFunctionEffector::RegisterEffectors();
    // The old swap has to end before the new one begins. With reset(new ...) alone, the new object
    // would be built first and the old one destroyed after it, so two swaps of the same table
    // would overlap.
    npcs.reset();
    std::ifstream in(std::string(TESSARINE_BUNDLE_DIR) + "/db/populaceattribute.xml", std::ios::binary);
    npcs.reset(new mission_stage_test_support::Swap<Tessarine::PopulaceAttribute>(
        Tessarine::theAtt.m_PopulaceAttribute,
        std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())));
    // The loop below uses records 0 and 1 unchecked. It has to point the missions at them because
    // the Guids set in SetUp belong to the table just dropped.
    ASSERT_GE(Tessarine::theAtt.m_PopulaceAttribute.records.size(), 2u);
    for (const REF<MissionAttribute>& r : Tessarine::theAtt.m_MissionAttribute.records) {
        r->AcceptNavigate = Tessarine::theAtt.m_PopulaceAttribute.records[0]->Guid;
        r->CompletedNavigate = Tessarine::theAtt.m_PopulaceAttribute.records[1]->Guid;
    }
    cocos2d::CCLayer* host = cocos2d::CCLayer::create();
    host->setContentSize(cocos2d::CCSize(1280, 720));
    // The town goes to order 1 and the main layer to 2, so the tracker is drawn over the map.
    mainScene->addChild(host, 1);
    mainScene->reorderChild(mainLayer, 2);
    REF<Tessarine::SceneWithRole> town;
    town.CreateInstance(true);
    town->AttachScene(host);
    ASSERT_TRUE(town->LoadScene(kdx_singlebyte::XString("scene/town1")));
    REF<Tessarine::Camera> camera;
    camera.CreateInstance(town.get());
    camera->m_ptPosition = CCPoint(640, 320);
    town->set_Camera(camera.get());
    town->update(1.0f / 60);

    record(1)->TaskClassify = Tessarine::MissionClassify_Main;
    take(1);
    // Together with missions 1 and 5, the accepted tab now shows a goal already met next to goals
    // still under way, and a main mission next to side ones.
    take(2, 1);
    take(5);
    goal(5)->text = "收集药草 2/5";
    offer(3);
    ASSERT_NE(nullptr, build());
    full();
    // Pictures are delivered, then frames are run, then delivery is repeated, so that pictures
    // first asked for while drawing are there before the pixels are read.
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(5, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MissionTrackRender", "full"));
    // The panel's border at the right edge, under the top-right buttons.
    const CCPoint panelAt = tracker->getPanel()->convertToWorldSpace(CCPoint(150, 125));
    // Passes when the pixel differs from this colour by more than the tolerance of 6, which shows
    // that something was drawn at this point.
    EXPECT_FALSE(render_test_support::OffscreenRenderer::colorNear(
        renderer.pixelAtPoint(panelAt.x, panelAt.y), cocos2d::ccc4(40, 70, 60, 255), 6));

    // Folded, with the mark of a newly offered side mission.
    tracker->btnHideCallback(nullptr);
    // Offered after the folding on purpose: mission 3 was on offer before and counts as seen, so
    // mission 4 is the one that lights the mark.
    offer(4);
    hero->missionSubject->event(hero->missionSubject.get(), Tessarine::MissionEvent_Completed, 2, 0);
    // Forty frames of 1/30 s are about 1.3 s, time for the panel to leave and then for the tab to
    // come in.
    renderer.runFrames(40, 1.0f / 30);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MissionTrackRender", "mini"));
    EXPECT_TRUE(tracker->getMiniCtl()->isVisible());
    EXPECT_TRUE(tracker->getNewMissionEffect()->isVisible());

    // Taken down from the top while all of it is still alive: the tracker first, then the camera,
    // the units and the link to the host layer, before the local references end with the test.
    tracker->removeFromParentAndCleanup(true);
    tracker = nullptr;
    town->set_Camera(nullptr);
    town->DeleteAllUnit();
    town->DetachScene();
}

}  // namespace missiontrack_test

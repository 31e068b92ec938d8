// The newbie guide overlay: which steps may show (host, level, mission
// state, finished steps, the table's shape), the finished-step records in the
// profile (exact role names, session-only records for names that cannot be
// stored), the target rules, page-scroll and grid cells, pointer placement
// and bobbing, the highlight and shades with touch swallowing through the
// real dispatch, the talk panel, the new-function panel, Hide/Show, and a
// screenshot of a step over a small screen.

#include "ui/controls/CLeadInfoLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LeadTestSupport.h"
#include "base/XmlParse.h"
#include "cocos2d/CCLayer.h"
#include "cocos2d/CCTouch.h"
#include "tables/CsvTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonSprite.h"
#include "ui/controls/NodeUtil.h"

namespace cleadinfolayer_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCRect;
using cocos2d::CCSize;
using lead_test_support::LeadFixture;
using lead_test_support::StepRow;
using Tessarine::CLeadInfoLayer;

// Logged when step 5 really opens. Counting this line tells a fresh opening from a call that finds
// the step already on display, since ShowLead returns true for both.
const char* const kShowLine5 = "lead-------show: 5";

// The anchor is the lower left corner, so the position is that corner in the parent's space. The
// node is autoreleased and has to be added to a parent to last.
CCNode* Box(float x, float y, float w, float h, int tag) {
    CCNode* node = CCNode::create();
    node->setAnchorPoint(CCPoint(0, 0));
    node->setPosition(CCPoint(x, y));
    node->setContentSize(CCSize(w, h));
    node->setTag(tag);
    return node;
}

// The node's box in world space.
CCRect WorldBox(CCNode* node) {
    // Two opposite corners are converted instead of the position alone, so the scale of the node
    // and its parents counts: a 100 x 40 node at scale 2 gives 200 x 80. This holds for nodes that
    // are not rotated.
    const CCPoint a = node->convertToWorldSpace(CCPoint(0, 0));
    const CCPoint b =
        node->convertToWorldSpace(CCPoint(node->getContentSize().width, node->getContentSize().height));
    return CCRect(a.x, a.y, b.x - a.x, b.y - a.y);
}

// Fixture for the overlay tests: a screen with a few tagged nodes that steps can point at. The
// overlay is reached through static functions and remembers the step it shows, so a test that
// opens the same step twice must call Close in between.
class LeadInfoTest : public LeadFixture {
protected:
    void SetUp() override {
        LeadFixture::SetUp();
        // A screen with tag 8: buttons 3 (tag 0 inside), 7 and a big panel 9.
        host = Box(0, 0, 1280, 720, 8);
        scene->addChild(host);
        button = Box(200, 300, 100, 40, 3);
        host->addChild(button);
        // In world space this is (210, 305), from the button's (200, 300) plus (10, 5).
        inner = Box(10, 5, 30, 20, 0);
        button->addChild(inner);
        other = Box(600, 100, 80, 60, 7);
        host->addChild(other);
        panel = Box(400, 200, 300, 200, 9);
        host->addChild(panel);
    }
    void TearDown() override {
        // Closed while the scene still stands, before the base fixture takes it down.
        CLeadInfoLayer::Close(nullptr);
        LeadFixture::TearDown();
    }
    // Looks without creating, so it is null until a ShowLead or a Ref(..., true) has made the
    // overlay.
    CLeadInfoLayer* overlay() { return CLeadInfoLayer::Ref(nullptr, false); }

    CCNode* host = nullptr;
    CCNode* button = nullptr;
    CCNode* inner = nullptr;
    CCNode* other = nullptr;
    CCNode* panel = nullptr;
};

// ---- which steps may show ----

TEST_F(LeadInfoTest, CheckShowFollowsHostLevelMissionAndRecords) {
    enum Mission { kNone, kAccepted, kMet, kFinished };
    struct Case {
        const char* what;
        StepRow row;
        int hostTag;  // -1: no host
        int level;
        Mission mission;
        bool saved;
        bool shown;
    };
    // The mission states, as the cases show them: 0 wants the mission neither accepted nor
    // finished, 1 accepted with the goal still open, 2 accepted with the goal met, 3 finished.
    // State 4 does not show even for a finished mission. The level limit is inclusive: 10 passes
    // at level 10 and fails at 11.
    const Case cases[] = {
        {"any host", StepRow(5), 8, 10, kNone, false, true},
        {"host tag 7 on host 8", StepRow(5).host(7), 8, 10, kNone, false, false},
        {"host tag 7 on host 7", StepRow(5).host(7), 7, 10, kNone, false, true},
        {"host tag 7 without host", StepRow(5).host(7), -1, 10, kNone, false, false},
        {"max level 10 at 10", StepRow(5).maxLevel(10), 8, 10, kNone, false, true},
        {"max level 10 at 11", StepRow(5).maxLevel(10), 8, 11, kNone, false, false},
        {"state 0, not accepted", StepRow(5).mission(900, 0), 8, 10, kNone, false, true},
        {"state 0, accepted", StepRow(5).mission(900, 0), 8, 10, kAccepted, false, false},
        {"state 0, finished", StepRow(5).mission(900, 0), 8, 10, kFinished, false, false},
        {"state 1, accepted", StepRow(5).mission(900, 1), 8, 10, kAccepted, false, true},
        {"state 1, goal met", StepRow(5).mission(900, 1), 8, 10, kMet, false, false},
        {"state 2, goal met", StepRow(5).mission(900, 2), 8, 10, kMet, false, true},
        {"state 2, accepted", StepRow(5).mission(900, 2), 8, 10, kAccepted, false, false},
        {"state 3, finished", StepRow(5).mission(900, 3), 8, 10, kFinished, false, true},
        {"state 3, accepted", StepRow(5).mission(900, 3), 8, 10, kAccepted, false, false},
        {"state 4", StepRow(5).mission(900, 4), 8, 10, kFinished, false, false},
        {"saved step", StepRow(5), 8, 10, kNone, true, false},
    };
    for (const Case& c : cases) {
        // Step 4 is put first so that step 5 sits at index 1. CheckShow returns the row's index,
        // not a yes or no, and -1 when the step may not show.
        SetSteps({StepRow(4), c.row});
        hero = MakeHero(c.level, "Hero");
        app->setLeadHero(hero);
        // A met goal is still an accepted mission, so both cases go through AcceptMission.
        if (c.mission == kAccepted || c.mission == kMet) AcceptMission(900, c.mission == kMet);
        if (c.mission == kFinished) FinishMission(900);
        if (c.saved) CLeadInfoLayer::SaveLeadInfo(5);
        host->setTag(c.hostTag);
        CCNode* on = c.hostTag < 0 ? nullptr : host;
        EXPECT_EQ(c.shown ? 1 : -1, CLeadInfoLayer::CheckShow(5, on)) << c.what;
        EXPECT_EQ(c.shown, CLeadInfoLayer::ShowLead(5, on, nullptr)) << c.what;
        // Both resets are needed. Without Close the next ShowLead could find step 5 on display and
        // return true unchecked, and a record left in the profile would block every later case.
        CLeadInfoLayer::Close(nullptr);
        app->getProfile().DelNode("CLeadInfoLayer", 1);
    }
    EXPECT_EQ(-1, CLeadInfoLayer::CheckShow(6, host)) << "no such step";

    // No hero, or a hero without a mission subject: never.
    host->setTag(8);
    SetSteps({StepRow(5)});
    // The step is allowed by all other rules here, so the missing mission subject alone turns it
    // down.
    hero->missionSubject = stl::shared_ptr<Tessarine::QMMissionSubject>();
    EXPECT_EQ(-1, CLeadInfoLayer::CheckShow(5, host));
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    EXPECT_EQ(-1, CLeadInfoLayer::CheckShow(5, host));
    EXPECT_TRUE(CLeadInfoLayer::IsShowLeadInfo(0, 0)) << "without a hero only mission 0 passes";
    EXPECT_FALSE(CLeadInfoLayer::CheckMissionState(900, 3));
}

TEST_F(LeadInfoTest, AShortRowOrOnlyAHeaderLeavesNoSteps) {
    const std::string header =
        "序号,步骤,界面,按钮,提示,v5,v6,v7,v8,v9,v10,v11,v12,v13,说明,物品,备用,结束\n";
    // A full row has 18 columns, with the step number in the second. The short row leaves out the
    // last one and has 17.
    const std::string good = "0,5,0,0,点这里,2,0,0,0,0,0,0,0,0,,,,0\n";
    const std::string shortRow = "1,6,0,0,点这里,2,0,0,0,0,0,0,0,0,,,\n";
    struct Case {
        const char* what;
        std::string text;
        size_t steps;
    } cases[] = {
        {"two good rows", header + good + "1,6,0,0,点那里,2,0,0,0,0,0,0,0,0,,,,0\n", 2},
        {"only the header", header, 0},
        {"a row of 17 columns", header + good + shortRow, 0},
    };
    // One short row empties the whole table: the good row before it is lost as well, so step 5
    // cannot be found in the third case.
    for (const Case& c : cases) {
        bundle->write("db/csv/leadinfo.csv", image_test_support::Bytes(c.text.begin(), c.text.end()));
        Tessarine::AttributeCsvTables tables;
        tables.LoadCsvTablesAfterVip();
        EXPECT_EQ(c.steps, tables.leadInfos.size()) << c.what;
        // Only the step list is handed to the global tables, which is where ShowLead and
        // GetLeadInfoAtt look.
        Tessarine::theAtt.leadInfos = tables.leadInfos;
        EXPECT_EQ(c.steps != 0, CLeadInfoLayer::ShowLead(5, host, nullptr)) << c.what;
        EXPECT_EQ(c.steps != 0, CLeadInfoLayer::GetLeadInfoAtt(5) != nullptr) << c.what;
        CLeadInfoLayer::Close(nullptr);
    }
}

// ---- finished steps in the profile ----

TEST_F(LeadInfoTest, SavedStepsGoIntoTheRolesElementAndTheFileOnce) {
    SetSteps({StepRow(5)});
    EXPECT_FALSE(CLeadInfoLayer::HasSaveLead(5));
    CLeadInfoLayer::SaveLeadInfo(5);
    // ProfileStep reads the profile in memory. The file is checked separately below, because some
    // calls change only the memory.
    EXPECT_EQ("1", ProfileStep("Hero", 5));
    ASSERT_TRUE(profileFileExists());
    {
        // The written profile reads back with the step.
        const image_test_support::Bytes bytes = image_test_support::readFile(writable + "/rn_profile.xml");
        // Read back with a parser of its own, so the check does not lean on the profile in memory.
        // The layout is CLeadInfoLayer, then an element with the role's name, then an attribute
        // named after the step.
        kdx_singlebyte::XmlParse written;
        ASSERT_NE(nullptr, written.Parse(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<unsigned long>(bytes.size())));
        kdx_singlebyte::XmlNode* root = written.FindFirstNode("CLeadInfoLayer");
        ASSERT_NE(nullptr, root);
        ASSERT_NE(nullptr, root->FindFirstNode("Hero"));
        EXPECT_STREQ("1", root->FindFirstNode("Hero")->FindAttribValue("5").c_str());
    }
    EXPECT_TRUE(CLeadInfoLayer::HasSaveLead(5));
    EXPECT_FALSE(CLeadInfoLayer::ShowLead(5, host, nullptr));

    // Already a non-zero number: the file is not written again.
    removeProfileFile();
    CLeadInfoLayer::SaveLeadInfo(5);
    EXPECT_FALSE(profileFileExists());

    // Another role has its own element, found by its exact name.
    hero = MakeHero(10, "Her");
    app->setLeadHero(hero);
    EXPECT_FALSE(CLeadInfoLayer::HasSaveLead(5));
    // Index 0, since step 5 is the only row in the table.
    EXPECT_EQ(0, CLeadInfoLayer::CheckShow(5, host));
    CLeadInfoLayer::SaveLeadInfo(5);
    EXPECT_EQ("1", ProfileStep("Her", 5));
    kdx_singlebyte::XmlNode* root = app->getProfile().FindFirstNode("CLeadInfoLayer");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(2u, root->m_Nodes.size());
}

TEST_F(LeadInfoTest, RecordedValuesCountByTheirRules) {
    SetSteps({StepRow(5)});
    struct Case {
        const char* value;
        bool finishedForShow;  // not empty
        bool saved;            // a non-zero number
    } cases[] = {{"1", true, true}, {"0", true, false}, {"x", true, false}, {"7", true, true}};
    // Two rules read the same value. CheckShow takes any text as finished, while HasSaveLead wants
    // a non-zero number. So "0" and "x" keep the step hidden but do not count as saved.
    for (const Case& c : cases) {
        app->getProfile().DelNode("CLeadInfoLayer", 1);
        app->getProfile().AddNode("CLeadInfoLayer")->AddNode("Hero")->AddAttrib("5") = c.value;
        EXPECT_EQ(c.finishedForShow, CLeadInfoLayer::CheckShow(5, host) < 0) << c.value;
        EXPECT_EQ(c.saved, CLeadInfoLayer::HasSaveLead(5)) << c.value;
        removeProfileFile();
        // Saving follows the stricter rule: "0" and "x" are overwritten with "1" and the file is
        // written, while "1" and "7" stay as they are and no file appears.
        CLeadInfoLayer::SaveLeadInfo(5);
        EXPECT_EQ(!c.saved, profileFileExists()) << c.value;
        EXPECT_EQ(c.saved ? c.value : "1", ProfileStep("Hero", 5)) << c.value;
    }
}

TEST_F(LeadInfoTest, NamesThatCannotBeElementNamesKeepStepsForTheSession) {
    SetSteps({StepRow(5)});
    // None of these can be an XML element name: they hold a slash, a space or a quote, or start
    // with a digit. "Hero/5" also looks like a path to step 5 of another role.
    const char* const names[] = {"a/b", "Hero/5", "1st", "a b", "a\"b"};
    for (const char* name : names) {
        hero = MakeHero(10, name);
        app->setLeadHero(hero);
        ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr)) << name;
        CLeadInfoLayer::SaveLeadInfo(5);
        EXPECT_FALSE(profileFileExists()) << name;
        // Not even the outer element is created, so the profile holds no trace of such a name.
        EXPECT_EQ(nullptr, app->getProfile().FindFirstNode("CLeadInfoLayer")) << name;
        EXPECT_TRUE(CLeadInfoLayer::HasSaveLead(5)) << name;
        // Closed first, so that the refusal below comes from the session's record and not from a
        // step still on display.
        CLeadInfoLayer::Close(nullptr);
        EXPECT_FALSE(CLeadInfoLayer::ShowLead(5, host, nullptr)) << name << ": never twice in a session";
    }
    // The session's records are per name, and go with the session.
    hero = MakeHero(10, "a/c");
    app->setLeadHero(hero);
    // "a/c" may still see the step although "a/b" has finished it.
    EXPECT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    CLeadInfoLayer::Close(nullptr);
    // After this "a/b", which was refused above, may see the step again.
    CLeadInfoLayer::ForgetSessionSteps();
    hero = MakeHero(10, "a/b");
    app->setLeadHero(hero);
    EXPECT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
}

TEST_F(LeadInfoTest, StepsSeenCountAsDoneOnlyThroughTheLongForm) {
    // Steps 510, 511 and 512 are recorded as soon as they are shown, with 509 and 513 as the
    // neighbours just outside. The last case shows 511 through the short form, which records
    // nothing.
    struct Case {
        unsigned int step;
        bool longForm;
        bool recorded;
    } cases[] = {{511, true, true},  {510, true, true},  {512, true, true},
                 {513, true, false}, {509, true, false}, {511, false, false}};
    for (const Case& c : cases) {
        SetSteps({StepRow(static_cast<int>(c.step))});
        app->getProfile().DelNode("CLeadInfoLayer", 1);
        // The three zeros in the long form keep the row's own target and container, so both forms
        // open the same step.
        const bool shown = c.longForm ? CLeadInfoLayer::ShowLead(c.step, 0, 0, 0, host, nullptr)
                                      : CLeadInfoLayer::ShowLead(c.step, host, nullptr);
        EXPECT_TRUE(shown) << c.step;
        EXPECT_EQ(c.recorded ? "1" : "", ProfileStep("Hero", c.step)) << c.step;
        EXPECT_FALSE(profileFileExists()) << c.step << ": recorded in memory only";
        CLeadInfoLayer::Close(nullptr);
    }
    // CloseDialog(true) records the shown step, also in memory only.
    SetSteps({StepRow(5)});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    overlay()->CloseDialog(true);
    EXPECT_FALSE(overlay()->isVisible());
    // CloseDialog hides the overlay but keeps the step number, unlike Close, which sets it back to
    // 0.
    EXPECT_EQ(5u, overlay()->getShownStep());
    EXPECT_EQ("1", ProfileStep("Hero", 5));
    EXPECT_FALSE(profileFileExists());
}

// ---- targets ----

TEST_F(LeadInfoTest, TargetTagsAndContainersChooseTheHighlightedNode) {
    Tessarine::CommonGrid* grid =
        Tessarine::CommonGrid::createWithData(CCSize(50, 40), 1, 4, CCSize(0, 0), 0, 10);
    grid->setTag(11);
    grid->setPosition(CCPoint(100, 600));
    host->addChild(grid);
    // The cells get tags 100 to 103, so none of them can be mistaken for a target tag used below.
    for (unsigned int i = 0; i < 4; ++i) grid->addUnit(CCNode::create(), i, 100 + i, true);
    grid->placeUnits(true);

    Tessarine::CommonPageScroll* scroll = Tessarine::CommonPageScroll::create(
        cocos2d::extension::kCCScrollViewDirectionHorizontal, Tessarine::GridScrollMode(0), CCSize(0, 0), 0);
    scroll->setTag(12);
    // One row of three cells makes three units a page, so the nine units added below fill three
    // pages.
    scroll->setGridRows(1);
    scroll->setGridCols(3);
    scroll->setGridUnitSize(CCSize(60, 60));
    scroll->setViewSize(CCSize(180, 60));
    scroll->setPosition(CCPoint(800, 500));
    host->addChild(scroll);
    std::vector<CCNode*> units;
    for (int i = 0; i < 9; ++i) {
        // These units carry tag 0 too. The -2 case still finds the button's inner node, because
        // the button was added to the host before the scroll.
        units.push_back(Box(0, 0, 60, 60, 0));
        ASSERT_TRUE(scroll->addUnit(units.back(), Tessarine::CommonPageScroll::kAppendIndex, false, false));
    }
    scroll->placePages(true, false, 0);
    ASSERT_EQ(3u, scroll->getPageCount());

    struct Case {
        const char* what;
        StepRow row;
        CCNode* expected;  // null: the step fails
    } cases[] = {
        {"-2: the descendant with tag 0", StepRow(5).target(-2), inner},
        {"0: the host", StepRow(5).target(0), host},
        {"-1: the host", StepRow(5).target(-1), host},
        {"7: the descendant 7", StepRow(5).target(7), other},
        {"99: missing", StepRow(5).target(99), nullptr},
        {"grid cell 2", StepRow(5).target(11).container(2, 2), grid->getUnit(2)},
        {"grid cell 9: missing", StepRow(5).target(11).container(2, 9), nullptr},
        {"page scroll index 7", StepRow(5).target(12).container(1, 7), units[7]},
        {"kind 1 on a grid", StepRow(5).target(11).container(1, 1), nullptr},
        {"kind 2 on a plain node", StepRow(5).target(7).container(2, 0), nullptr},
        {"kind 3 keeps the target", StepRow(5).target(7).container(3, 4), other},
    };
    for (const Case& c : cases) {
        SetSteps({c.row});
        CLeadInfoLayer::Close(nullptr);
        const bool shown = CLeadInfoLayer::ShowLead(5, host, nullptr);
        EXPECT_EQ(c.expected != nullptr, shown) << c.what;
        // The overlay exists even after a failed step; it is just not visible.
        ASSERT_NE(nullptr, overlay());
        EXPECT_EQ(shown, overlay()->isVisible()) << c.what;
        // The lines below use the expected node and the highlight, which only a shown step has.
        if (!c.expected || !shown) continue;
        Tessarine::CommonNode* highlight = overlay()->highlight;
        ASSERT_NE(nullptr, highlight);
        // Compared in world space, because the highlight and its target have different parents.
        const CCRect want = WorldBox(c.expected);
        const CCRect got = WorldBox(highlight);
        EXPECT_FLOAT_EQ(want.origin.x, got.origin.x) << c.what;
        EXPECT_FLOAT_EQ(want.origin.y, got.origin.y) << c.what;
        EXPECT_FLOAT_EQ(want.size.width, got.size.width) << c.what;
        EXPECT_FLOAT_EQ(want.size.height, got.size.height) << c.what;
    }
    // The page scroll's cell 7 is the second of the third page.
    ASSERT_EQ(3u, scroll->getUnitCountsPerGridPage());
    Tessarine::CommonGrid* third = dynamic_cast<Tessarine::CommonGrid*>(scroll->getPage(2));
    ASSERT_NE(nullptr, third);
    // The index runs on across pages: 7 / 3 is page 2 counted from 0, and the remainder 1 is its
    // second cell.
    EXPECT_EQ(units[7], third->getUnit(1));

    // The long form's arguments replace the row's columns when not 0.
    SetSteps({StepRow(5).target(7)});
    CLeadInfoLayer::Close(nullptr);
    // The row says target 7, but the arguments 12, 1 and 4 win: target tag 12, a page scroll, its
    // cell 4.
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, 12, 1, 4, host, nullptr));
    EXPECT_FLOAT_EQ(WorldBox(units[4]).origin.x, WorldBox(overlay()->highlight).origin.x);
    EXPECT_EQ(12, overlay()->targetTag);
}

TEST_F(LeadInfoTest, ADirectionWithoutItsPointerFailsTheStep) {
    // Only the five pointers of the layout count; 99 and 101 would be the
    // talk panel and the highlight.
    const int directions[] = {0, 1, 3, 7, 9, 99, 101, -100};
    for (int direction : directions) {
        SetSteps({StepRow(5).direction(direction)});
        EXPECT_FALSE(CLeadInfoLayer::ShowLead(5, host, nullptr)) << direction;
        EXPECT_FALSE(overlay()->isVisible()) << direction;
    }
    // The step fails before it is announced, so no show line is logged for any direction.
    EXPECT_EQ(0u, lead_test_support::leadLogCount(kShowLine5));
}

// ---- pointer ----

TEST_F(LeadInfoTest, PointerPlacementByDirection) {
    // The target is 100 x 40 and the pointer 30 x 56. Direction 2 gives the middle of the top
    // edge, 8 the bottom, 4 the right and 6 the left, each with a bob of 20. Direction 5 gives y =
    // 40 / 2 - 56 = -36, which centres the pointer's foot offset by its own height.
    struct Case {
        unsigned int direction;
        CCPoint point;
        CCPoint bob;
    } cases[] = {
        {2, CCPoint(50, 40), CCPoint(0, -20)}, {4, CCPoint(100, 20), CCPoint(-20, 0)},
        {5, CCPoint(50, -36), CCPoint(7, 7)},  {6, CCPoint(0, 20), CCPoint(20, 0)},
        {8, CCPoint(50, 0), CCPoint(0, 20)},   {3, CCPoint(0, 0), CCPoint(0, 0)},
    };
    for (const Case& c : cases) {
        CCPoint point(0, 0);
        // Starting from 7 rather than 0 shows which directions write the bob: the unknown
        // direction 3 sets it to 0.
        CCPoint bob(7, 7);  // direction 5 leaves it as it is
        CLeadInfoLayer::GetPositionForDirect(point, c.direction, CCSize(100, 40), CCSize(30, 56), bob);
        EXPECT_FLOAT_EQ(c.point.x, point.x) << c.direction;
        EXPECT_FLOAT_EQ(c.point.y, point.y) << c.direction;
        EXPECT_FLOAT_EQ(c.bob.x, bob.x) << c.direction;
        EXPECT_FLOAT_EQ(c.bob.y, bob.y) << c.direction;
    }
}

TEST_F(LeadInfoTest, PointerAppearsOnTheTargetAndBobs) {
    button->setScale(1.0f);
    SetSteps({StepRow(5).target(3).pointerText("打开背包")});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    EXPECT_EQ(1u, lead_test_support::leadLogCount(kShowLine5));
    CCNode* pointer = overlay()->getChildByTag(102);
    ASSERT_NE(nullptr, pointer);
    Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(pointer->getChildByTag(1));
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("打开背包", label->getString());
    // (50, 40) of the 100 x 40 button at (200, 300).
    const CCPoint rest(250, 340);
    // The pointer's position is in its parent's space, so it is converted before it is compared
    // with the target's world point.
    auto at = [&]() { return pointer->getParent()->convertToWorldSpace(pointer->getPosition()); };
    EXPECT_FLOAT_EQ(rest.x, at().x);
    EXPECT_FLOAT_EQ(rest.y, at().y);
    EXPECT_FALSE(pointer->isVisible()) << "shown after 0.2 s";
    // Frames of 0.05 s meet the turns of the motion: 0.2 s delay, then 0.5 s
    // down by 20 and 0.5 s back, over and over.
    float lowest = at().y;
    float highest = at().y;
    // 44 frames of 0.05 s make 2.2 s: the delay of 0.2 s and two full bobs of 1 s. Frame 2 is at
    // 0.1 s, still within the delay, and frame 5 at 0.25 s is past it.
    for (int i = 1; i <= 44; ++i) {
        frame(0.05f);
        if (i == 2) {
            EXPECT_FALSE(pointer->isVisible());
        }
        if (i == 5) {
            EXPECT_TRUE(pointer->isVisible());
        }
        lowest = std::min(lowest, at().y);
        highest = std::max(highest, at().y);
        // Direction 2 bobs up and down only, so x must not move in any frame.
        EXPECT_FLOAT_EQ(rest.x, at().x);
    }
    EXPECT_NEAR(rest.y - 20, lowest, 0.05f);
    EXPECT_NEAR(rest.y, highest, 0.05f);

    // Asking again for the step on display changes nothing.
    run(0.25f);
    const float y = at().y;
    EXPECT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    EXPECT_FLOAT_EQ(y, at().y);
    EXPECT_EQ(1u, lead_test_support::leadLogCount(kShowLine5));

    // Direction 5 stays still; the other pointers are hidden.
    SetSteps({StepRow(6).target(3).direction(5)});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(6, host, nullptr));
    EXPECT_FALSE(pointer->isVisible());
    CCNode* centre = overlay()->getChildByTag(105);
    // Past the delay of 0.2 s, so the position is taken when a moving pointer would already be
    // under way.
    run(0.3f);
    const CCPoint still = centre->getPosition();
    run(0.5f);
    EXPECT_FLOAT_EQ(still.y, centre->getPosition().y);
    EXPECT_FLOAT_EQ(still.x, centre->getPosition().x);
}

TEST_F(LeadInfoTest, AnchorFixMovesThePointByTheTargetsAnchor) {
    // With the anchor in the centre the box now starts at (560, 70), which is (600, 100) less half
    // of 80 x 60.
    other->setAnchorPoint(CCPoint(0.5f, 0.5f));  // 80 x 60, position (600, 100) is its centre now
    const struct {
        int fix;
        CCPoint world;
    } cases[] = {{0, CCPoint(560 + 40, 70 + 60)}, {1, CCPoint(560, 70 + 60 - 30)}};
    // Direction 2 points at (40, 60) inside the box, so without the fix the pointer is at (600,
    // 130). The fix takes off the anchor's share of the size, 40 and 30, and gives (560, 100).
    for (const auto& c : cases) {
        SetSteps({StepRow(5).target(7).anchorFix(c.fix)});
        CLeadInfoLayer::Close(nullptr);
        ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr)) << c.fix;
        CCNode* pointer = overlay()->getChildByTag(102);
        const CCPoint at = pointer->getParent()->convertToWorldSpace(pointer->getPosition());
        EXPECT_FLOAT_EQ(c.world.x, at.x) << c.fix;
        EXPECT_FLOAT_EQ(c.world.y, at.y) << c.fix;
    }
}

// ---- highlight, shades and touches ----

TEST_F(LeadInfoTest, HighlightFollowsTheScaledTargetAndBlinks) {
    button->setScale(2.0f);
    SetSteps({StepRow(5).target(3)});
    // The frame picture arrives while the overlay is made.
    ASSERT_NE(nullptr, CLeadInfoLayer::Ref(nullptr, true));
    ASSERT_TRUE(deliverPictures());
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    Tessarine::CommonNode* highlight = overlay()->highlight;
    ASSERT_NE(nullptr, highlight);
    // The highlight takes the size on screen: the 100 x 40 button at scale 2 gives 200 x 80.
    EXPECT_FLOAT_EQ(200, highlight->getContentSize().width);
    EXPECT_FLOAT_EQ(80, highlight->getContentSize().height);
    CCNode* image = Tessarine::NodeUtil::getBgImg(highlight, -3);
    ASSERT_NE(nullptr, image);
    EXPECT_FLOAT_EQ(200, image->getContentSize().width) << "the frame follows";
    // Like the pointer, the highlight stays hidden for the first 0.2 s.
    EXPECT_FALSE(highlight->isVisible());
    run(0.25f);
    EXPECT_TRUE(highlight->isVisible());
    run(0.7f);
    // One blink goes from 255 down to about 150 in 0.7 s and back in another 0.7 s. The tolerance
    // of 8 allows for frames that do not meet the turning points exactly.
    EXPECT_NEAR(150, highlight->getOpacity(), 8);
    run(0.7f);
    EXPECT_NEAR(255, highlight->getOpacity(), 8);
}

TEST_F(LeadInfoTest, ShadesCoverAllButTheTargetAndSwallowTouchesOutside) {
    scene->setTouchFlags(0x60000000u);
    host->setTouchFlags(0x60000000u);
    Tessarine::CommonClickedNode* target = new Tessarine::CommonClickedNode();
    // The node is created by hand, so init and autorelease are called here, and addChild below
    // keeps it alive.
    target->init();
    target->autorelease();
    target->setTouchFlags(0x20000E01u);
    target->setAnchorPoint(CCPoint(0, 0));
    target->setPosition(CCPoint(500, 300));
    target->setContentSize(CCSize(120, 50));
    target->setTag(20);
    host->addChild(target);

    cocos2d::CCTouch* touch = new cocos2d::CCTouch();
    touch->autorelease();
    auto click = [&](float x, float y) {
        // Returns the node that took the click, or null when none did. Children are asked before
        // their parents.
        return scene->rnDisptchTouchEvent(CCPoint(x, y), cocos2d::kCCTouchEventClick, touch,
                                          CCNode::rnDisptchChildrenFirst);
    };
    struct Case {
        const char* what;
        int shade;
        CCPoint point;
        bool takenByOverlay;
    } cases[] = {
        {"shade 1, inside", 1, CCPoint(560, 320), false},
        {"shade 1, outside", 1, CCPoint(100, 100), true},
        {"shade 1, just right of it", 1, CCPoint(625, 320), true},
        {"shade 0, outside", 0, CCPoint(100, 100), false},
        {"shade 0, inside", 0, CCPoint(560, 320), false},
    };
    for (const Case& c : cases) {
        SetSteps({StepRow(5).target(20).shade(c.shade)});
        CLeadInfoLayer::Close(nullptr);
        ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr)) << c.what;
        CCNode* got = click(c.point.x, c.point.y);
        EXPECT_EQ(c.takenByOverlay, got == overlay()) << c.what;
        const bool onTarget = CCRect(500, 300, 120, 50).containsPoint(c.point);
        if (!c.takenByOverlay) {
            // Clicks the overlay lets through reach the screen below: the target gets those on its
            // box, and outside it nothing answers.
            EXPECT_EQ(onTarget ? target : nullptr, got) << c.what;
        }
        EXPECT_EQ(c.shade, overlay()->shadeMode) << c.what;
    }

    // The four shades leave exactly the target's box open.
    SetSteps({StepRow(5).target(20).shade(1)});
    CLeadInfoLayer::Close(nullptr);
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    CLeadInfoLayer* layer = overlay();
    // The shades tile the 1280 x 720 screen without overlapping. Left takes the full height up to
    // x = 500. The others share the remaining 780: top is 720 - 350 = 370 high, right starts at
    // 620 and is only as high as the target, and bottom fills the 300 below.
    const struct {
        Tessarine::CommonSprite9* shade;
        CCRect box;
    } shades[] = {
        {layer->leftShade, CCRect(0, 0, 500, 720)},
        {layer->topShade, CCRect(500, 350, 780, 370)},
        {layer->rightShade, CCRect(620, 300, 660, 50)},
        {layer->bottomShade, CCRect(500, 0, 780, 300)},
    };
    for (const auto& s : shades) {
        ASSERT_NE(nullptr, s.shade);
        EXPECT_TRUE(s.shade->isVisible());
        EXPECT_FLOAT_EQ(s.box.origin.x, s.shade->getPosition().x);
        EXPECT_FLOAT_EQ(s.box.origin.y, s.shade->getPosition().y);
        EXPECT_FLOAT_EQ(s.box.size.width, s.shade->getContentSize().width);
        EXPECT_FLOAT_EQ(s.box.size.height, s.shade->getContentSize().height);
    }

    // Shade 9: everything but the host's descendant 9 (the panel).
    SetSteps({StepRow(5).target(20).shade(9)});
    CLeadInfoLayer::Close(nullptr);
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    EXPECT_FLOAT_EQ(400, layer->leftShade->getContentSize().width);
    EXPECT_FLOAT_EQ(700, layer->rightShade->getPosition().x);
    EXPECT_FLOAT_EQ(200, layer->rightShade->getPosition().y);
    EXPECT_FLOAT_EQ(200, layer->rightShade->getContentSize().height);

    // A step without shade hides the previous shades.
    SetSteps({StepRow(6).target(20)});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(6, host, nullptr));
    EXPECT_FALSE(layer->leftShade->isVisible());
}

// ---- talk panel ----

TEST_F(LeadInfoTest, TalkPanelSlidesToItsRestingPlace) {
    CLeadInfoLayer* layer = CLeadInfoLayer::Ref(nullptr, true);
    ASSERT_NE(nullptr, layer);
    CCNode* talk = layer->getChildByTag(CLeadInfoLayer::kTalkPanelTag);
    ASSERT_NE(nullptr, talk);
    // The two resting places must differ, or the checks below could not tell the upper from the
    // lower one.
    EXPECT_NE(layer->lowerTalkPos.y, layer->upperTalkPos.y);
    struct Case {
        int position;
        const char* text;
        bool upper;
    } cases[] = {{1, "上面说话", true}, {0, "下面说话", false}, {2, "下面说话", false}, {0, "", false}};
    // Only position 1 uses the upper place; 0 and 2 both rest at the lower one. With an empty text
    // the panel stays hidden.
    for (const Case& c : cases) {
        SetSteps({StepRow(5).target(3).talk(c.text, c.position)});
        CLeadInfoLayer::Close(nullptr);
        ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr)) << c.position;
        if (!*c.text) {
            EXPECT_FALSE(talk->isVisible());
            continue;
        }
        const CCPoint rest = c.upper ? layer->upperTalkPos : layer->lowerTalkPos;
        EXPECT_TRUE(talk->isVisible());
        // The slide starts 400 outside the resting place, from above for the upper panel and from
        // below for the lower one.
        EXPECT_FLOAT_EQ(rest.y + (c.upper ? 400 : -400), talk->getPosition().y) << c.position;
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(talk->getChildByTag(200));
        ASSERT_NE(nullptr, label);
        EXPECT_STREQ(c.text, label->getString());
        // Slightly more than the 0.5 s the slide takes, so the panel has arrived and is fully
        // opaque.
        run(0.6f);
        EXPECT_FLOAT_EQ(rest.x, talk->getPosition().x) << c.position;
        EXPECT_FLOAT_EQ(rest.y, talk->getPosition().y) << c.position;
        EXPECT_EQ(255, dynamic_cast<Tessarine::CommonNode*>(talk)->getOpacity());
    }
}

// ---- new-function panel ----

TEST_F(LeadInfoTest, NewFunctionLeadShowsThePanelWithoutShade) {
    // The kind passed to ShowNewFuncLead is an index into these rules, so five rules allow 0 to 4.
    // Field text1 gives the name shown, and text5 the picture.
    for (int i = 0; i < 5; ++i) {
        Tessarine::MainBtnOpenRuleAtt rule;
        rule.text1 = ("功能" + std::to_string(i)).c_str();
        rule.text5 = "ui/image/guide/talk.png";
        Tessarine::theAtt.mainBtnOpenRules.push_back(rule);
    }
    // The row asks for shade 1 on purpose, so its absence below is due to the way the step is
    // opened.
    SetSteps({StepRow(5).target(3).shade(1).talk("说明", 0)});
    using Tessarine::OpenMainBtnClassify;
    EXPECT_FALSE(CLeadInfoLayer::ShowNewFuncLead(static_cast<OpenMainBtnClassify>(5), 5, host, nullptr));
    EXPECT_FALSE(CLeadInfoLayer::ShowNewFuncLead(static_cast<OpenMainBtnClassify>(-1), 5, host, nullptr));
    // Here the kind is valid but the table has no step 6, so a good rule alone is not enough.
    EXPECT_FALSE(CLeadInfoLayer::ShowNewFuncLead(static_cast<OpenMainBtnClassify>(2), 6, host, nullptr));

    // Kind 2 shows the panel together with the talk, and kind 4 shows the panel without it. Kind 0
    // opens the step as an ordinary one, with the talk and no panel.
    struct Case {
        int kind;
        bool panel;
        bool talk;
    } cases[] = {{2, true, true}, {4, true, false}, {0, false, true}};
    for (const Case& c : cases) {
        CLeadInfoLayer::Close(nullptr);
        ASSERT_TRUE(
            CLeadInfoLayer::ShowNewFuncLead(static_cast<OpenMainBtnClassify>(c.kind), 5, host, nullptr))
            << c.kind;
        CLeadInfoLayer* layer = overlay();
        // The flag holds back the shade only while the step opens. It is already reset when the
        // call returns, so later steps get their shades.
        EXPECT_FALSE(layer->shadeSuppressed);
        EXPECT_FALSE(layer->leftShade->isVisible()) << c.kind << ": no shade while it opens";
        CCNode* panel = Tessarine::NodeUtil::getDeepChildByTag(layer, CLeadInfoLayer::kNewFuncPanelTag);
        ASSERT_NE(nullptr, panel);
        EXPECT_EQ(c.panel, panel->isVisible()) << c.kind;
        EXPECT_EQ(c.talk, layer->getChildByTag(CLeadInfoLayer::kTalkPanelTag)->isVisible()) << c.kind;
        if (!c.panel) continue;
        Tessarine::CTTFLabel* name =
            dynamic_cast<Tessarine::CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(panel, 212));
        ASSERT_NE(nullptr, name);
        EXPECT_EQ("功能" + std::to_string(c.kind), name->getString());
        // The rule's picture arrives as the background image of node 211, and only after delivery.
        ASSERT_TRUE(deliverPictures());
        EXPECT_NE(nullptr,
                  Tessarine::NodeUtil::getBgImg(Tessarine::NodeUtil::getDeepChildByTag(panel, 211), -3));
    }
    // An ordinary step hides the panel again.
    SetSteps({StepRow(6).target(3)});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(6, host, nullptr));
    EXPECT_FALSE(
        Tessarine::NodeUtil::getDeepChildByTag(overlay(), CLeadInfoLayer::kNewFuncPanelTag)->isVisible());
}

// ---- the overlay's life ----

TEST_F(LeadInfoTest, HideAndShowWrapATemporaryCover) {
    EXPECT_FALSE(CLeadInfoLayer::Hide(nullptr)) << "no overlay yet";
    EXPECT_FALSE(CLeadInfoLayer::Show(nullptr));
    CLeadInfoLayer* layer = CLeadInfoLayer::Ref(nullptr, true);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(scene, layer->getParent());
    EXPECT_EQ(CLeadInfoLayer::kOverlayTag, layer->getTag());
    EXPECT_FALSE(layer->isVisible()) << "starts invisible";

    // Hidden while invisible: Show brings nothing back.
    CLeadInfoLayer::Hide(nullptr);
    EXPECT_FALSE(CLeadInfoLayer::Show(nullptr));
    EXPECT_FALSE(layer->isVisible());

    SetSteps({StepRow(5).target(3)});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    EXPECT_TRUE(CLeadInfoLayer::Hide(nullptr));
    EXPECT_FALSE(layer->isVisible());
    // The overlay is already invisible here, yet the mark from the first Hide stays. Covers that
    // overlap therefore do not lose the step.
    EXPECT_TRUE(CLeadInfoLayer::Hide(nullptr)) << "a second Hide keeps the flag";
    EXPECT_TRUE(CLeadInfoLayer::Show(nullptr));
    EXPECT_TRUE(layer->isVisible());
    // Show uses up the mark, so a second call without a Hide in between does nothing.
    EXPECT_FALSE(CLeadInfoLayer::Show(nullptr)) << "only once";

    // Close forgets the step: asking for it again opens it anew.
    CLeadInfoLayer::Close(nullptr);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(0u, layer->getShownStep());
    EXPECT_TRUE(CLeadInfoLayer::ShowLead(5, host, nullptr));
    // One line for each real opening: the first one and the one after Close. Show only made the
    // step visible again and logged nothing.
    EXPECT_EQ(2u, lead_test_support::leadLogCount(kShowLine5));
    EXPECT_EQ(layer, CLeadInfoLayer::Ref(nullptr, true)) << "one overlay per scene";

    // A failed step makes the overlay invisible, also over another step.
    SetSteps({StepRow(5).target(3), StepRow(6).target(99)});
    EXPECT_FALSE(CLeadInfoLayer::ShowLead(6, host, nullptr));
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(LeadInfoTest, TheRememberedOverlayIsForgottenWithIt) {
    CCNode* parent = CCNode::create();
    // The test holds its own reference, so the moment the parent goes is decided by the release
    // below.
    parent->retain();
    CLeadInfoLayer* layer = CLeadInfoLayer::Ref(parent, true);
    ASSERT_NE(nullptr, layer);
    EXPECT_EQ(layer, CLeadInfoLayer::m_pLeadInfo);
    EXPECT_EQ(parent, layer->getParent());
    // A null parent means the running scene. The overlay remembered under the other parent is not
    // handed out for it.
    EXPECT_EQ(nullptr, CLeadInfoLayer::Ref(nullptr, false)) << "the scene has none";
    parent->release();
    // The frame empties the autorelease pool, which drops the last references to the parent and
    // the overlay. The remembered pointer must be cleared at that point, or the next Ref would use
    // a dead node.
    frame(0.0f);  // the pool lets go of the new overlay
    EXPECT_EQ(nullptr, CLeadInfoLayer::m_pLeadInfo);
    EXPECT_EQ(nullptr, CLeadInfoLayer::Ref(nullptr, false));
    // The next one is made under the running scene.
    CLeadInfoLayer* next = CLeadInfoLayer::Ref(nullptr, true);
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(scene, next->getParent());
}

// ---- on screen ----

class LeadInfoRender : public LeadFixture {
protected:
    // Switches the fixture to drawing into an offscreen picture, which the pixel checks below
    // read.
    bool offscreen() const override { return true; }
};

TEST_F(LeadInfoRender, GuideOverAScreen) {
    // A small screen: a dark backdrop, a bar of three buttons and a panel.
    CCNode* screen = Box(0, 0, 1280, 720, 8);
    scene->addChild(screen);
    screen->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 60, 90, 255), 1280, 720));
    const cocos2d::ccColor4B colours[] = {{200, 80, 60, 255}, {70, 160, 90, 255}, {80, 110, 200, 255}};
    for (int i = 0; i < 3; ++i) {
        cocos2d::CCLayerColor* b = cocos2d::CCLayerColor::create(colours[i], 140, 70);
        // The buttons start at x = 380, 560 and 740, each 140 x 70, with tags 31 to 33. The step's
        // target 32 is therefore the middle one, from (560, 360) to (700, 430).
        b->setPosition(CCPoint(380 + i * 180.0f, 360));
        b->setTag(31 + i);
        screen->addChild(b);
    }
    SetSteps({StepRow(5)
                  .target(32)
                  .shade(1)
                  .pointerText("点击这里打开背包")
                  .talk("背包里放着你的物品，快去看看吧！", 0)});
    ASSERT_TRUE(CLeadInfoLayer::ShowLead(5, screen, nullptr));
    ASSERT_TRUE(deliverPictures());
    // 40 frames at 1/30 s make about 1.33 s, well beyond the 0.7 s of delay and slide.
    renderer.runFrames(40, 1.0f / 30);  // past the entrance: 0.2 s delay, 0.5 s slide
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("LeadInfoRender", "guide"));

    using render_test_support::OffscreenRenderer;
    // Inside the highlighted button its own colour; outside it darkened.
    EXPECT_TRUE(OffscreenRenderer::colorNear(renderer.pixelAtPoint(610, 395), colours[1], 6));
    const cocos2d::ccColor4B shaded = renderer.pixelAtPoint(450, 395);
    // The point (450, 395) lies in the first button, under the left shade. Its red of 200 has to
    // fall below 100.
    EXPECT_LT(shaded.r, colours[0].r / 2);
    // The pointer above the button, the talk panel at the bottom.
    const cocos2d::ccColor4B arrow = renderer.pixelAtPoint(630, 440);
    EXPECT_GT(arrow.r, 200);
    EXPECT_GT(arrow.g, 150);
    const cocos2d::ccColor4B talk = renderer.pixelAtPoint(300, 60);
    EXPECT_GT(talk.r, 180);
}

}  // namespace cleadinfolayer_test

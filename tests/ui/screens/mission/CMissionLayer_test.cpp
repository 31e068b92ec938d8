// The mission screen on the application's own main game layer, built from
// the sample bundle by the cached getter: the list in the subject's order
// without hidden missions, the count, the chosen mission's description and
// award icons, the refresh on the subject's events while shown, give-up and
// go-to, and the parts the layout must have.

#include "ui/screens/mission/CMissionLayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "support/GameTestSupport.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/MissionAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/MissionWidgets.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"
#include "ui/screens/mission/CMissionTrackLayer.h"

namespace missionlayer_test {

using main_layer_test_support::mainLogged;
using main_layer_test_support::OwnMainLayerFixture;
using Tessarine::CMissionLayer;
using Tessarine::ItemIconCtl;
using Tessarine::MissionListUnit;

// Its last digits are FF, while ItemTable makes only items 10 to 13, so no record has this guid.
const char* const kUnknownItem = "7C0000FF-0000-0000-0000-0000000000FF";

// The id is pasted in as text, so the guid has the right length for two-digit ids only. Item 10
// becomes 7C000010-0000-0000-0000-000000000010.
std::string ItemGuid(int id) {
    return "7C0000" + std::to_string(id) + "-0000-0000-0000-0000000000" + std::to_string(id);
}

// Four items, 10 to 13, named 物品10 to 物品13. The award tests compare icons by these names.
std::string ItemTable() {
    std::string text = "<Table>";
    for (int id = 10; id < 14; ++id)
        text += "<item ID=\"" + std::to_string(id) + "\" Guid=\"" + ItemGuid(id) + "\" Name=\"物品" +
                std::to_string(id) + "\" Quality=\"2\"/>";
    return text + "</Table>";
}

// Every mission is a talk: payable once the server reported progress 1.
// 1 main with two awards, 2 side with four, 3 hidden, 4 without name or
// content, 5 whose first award item is unknown, 6 main without awards.
std::string MissionTable() {
    // extra is pasted unchanged into the XML element, so each piece starts with a space and keeps
    // its own quotes. Whatever it leaves out stays absent from the record, which is how mission 4
    // gets neither content nor rewards.
    struct Row {
        int id;
        const char* name;
        int classify;
        const char* extra;
    } const rows[] = {
        {1, "初入江湖", 0, " Content=\"拜访城东的传送使者。\" AwardExp=\"200\" AwardMoney=\"100\""},
        {2, "收集精铁", 1, " Content=\"收集三块精铁。\" AwardExp=\"300\" AwardMoney=\"50\""},
        {3, "暗中保护", 0, " HideOnUI=\"1\""},
        {4, "", 1, ""},
        {5, "寻宝", 1, " Content=\"找到宝箱。\""},
        {6, "拜师", 0, " Content=\"拜见师父。\" AwardExp=\"10\""},
    };
    // Runs parallel to rows: entry i belongs to rows[i]. Each award is written as count*guid and
    // ends with a semicolon, so mission 1 gives two of item 10 and one of item 11.
    const std::string awards[] = {
        "2*" + ItemGuid(10) + ";1*" + ItemGuid(11) + ";",
        "1*" + ItemGuid(10) + ";2*" + ItemGuid(11) + ";3*" + ItemGuid(12) + ";4*" + ItemGuid(13) + ";",
        "",
        "",
        std::string("1*") + kUnknownItem + ";5*" + ItemGuid(12) + ";",
        "",
    };
    std::string text = "<Table>";
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        const Row& r = rows[i];
        // As in ItemGuid, the id is pasted in as text, here with room for one digit. An empty
        // award string leaves the AwardItems attribute out altogether instead of writing an empty
        // one.
        text += "<item ID=\"" + std::to_string(r.id) + "\" Guid=\"7D00000" + std::to_string(r.id) +
                "-0000-0000-0000-00000000000" + std::to_string(r.id) + "\" Name=\"" + r.name +
                "\" TaskClassify=\"" + std::to_string(r.classify) +
                "\" RequireMinLevel=\"1\" PurposeType=\"3\"" + r.extra +
                (awards[i].empty() ? "" : " AwardItems=\"" + awards[i] + "\"") + "/>";
    }
    return text + "</Table>";
}

// A menu button of the layout by its caption.
cocos2d::CCMenuItemLabel* ButtonWithCaption(cocos2d::CCNode* node, const std::string& caption) {
    // Searches depth first and returns the first match in child order. An item with another
    // caption does not end the search, since its own children are still visited.
    if (cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(node)) {
        cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(item->getLabel());
        if (label && label->getString() && caption == label->getString()) return item;
    }
    // Ends the branch for leaves, and for a null node too: the cast above simply yields null for
    // it.
    if (!node || !node->getChildren()) return nullptr;
    for (unsigned int i = 0; i < node->getChildren()->count(); ++i)
        if (cocos2d::CCMenuItemLabel* found = ButtonWithCaption(
                static_cast<cocos2d::CCNode*>(node->getChildren()->objectAtIndex(i)), caption))
            return found;
    return nullptr;
}

// The tracker's go-to, noted instead of walking the hero.
class RecordingTracker : public Tessarine::CMissionTrackLayer {
public:
    // Replaces the real handling, so a test can check which ids arrived and in what order without
    // a map to walk on.
    void onMissionTrackUnitClicked(unsigned int id) override { clicked.push_back(id); }
    std::vector<unsigned int> clicked;
};

// A main game layer whose tracker the test chooses.
class TrackerMainLayer : public Tessarine::CMainGameLayer {
public:
    // The test that lends a tracker remains its owner. It must put null back here before releasing
    // it, or the layer would keep a dangling pointer.
    void useTracker(Tessarine::CMissionTrackLayer* tracker) { m_pMissionTrackLayer = tracker; }
};

// Each test starts with a fresh main layer, the small tables above and the mission screen built
// but still hidden. Tests then accept missions on the hero's subject, open the screen through the
// main layer and read the result back from its nodes.
class MissionScreen : public OwnMainLayerFixture<> {
protected:
    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // A failed assertion in the base SetUp returns from that function alone. Without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // The tables are swapped before the main layer exists, so whatever is built or accepted
        // later finds the test's records.
        items.reset(new Swap<Tessarine::ItemAttribute>(Tessarine::theAtt.m_ItemAttribute, ItemTable()));
        missions.reset(
            new Swap<Tessarine::MissionAttribute>(Tessarine::theAtt.m_MissionAttribute, MissionTable()));
        ASSERT_NO_FATAL_FAILURE(enterTrackerMainLayer());
        // The getter builds the screen on first use and keeps it, so this is the same object that
        // openMissionDialog shows later.
        screen = mainLayer->getMissionLayer();
        ASSERT_NE(nullptr, screen);
        EXPECT_FALSE(screen->isVisible()) << "built hidden";
    }

    void TearDown() override {
        // The base goes first, while the swapped tables are still in place, so nothing torn down
        // there can meet records that are already gone. The tables then go back in reverse order.
        OwnMainLayerFixture::TearDown();
        missions.reset();
        items.reset();
    }

    // enterOwnMainLayer with a main layer whose tracker can be replaced.
    void enterTrackerMainLayer() {
        // The layer is made by hand and not from the main layout. It therefore has no tracker of
        // its own, which the go-to test relies on.
        mainScene = cocos2d::CCScene::create();
        if (offscreen())
            mainScene->addChild(cocos2d::CCLayerColor::create(cocos2d::ccc4(40, 70, 60, 255), 1280, 720));
        trackerLayer = new TrackerMainLayer();
        ASSERT_TRUE(trackerLayer->init());
        // new leaves one reference, which autorelease hands to the pool. The scene's addChild then
        // takes the reference that keeps the layer alive.
        trackerLayer->autorelease();
        mainLayer = trackerLayer;
        mainScene->addChild(mainLayer);
        hooks.mainScene = mainScene;
        ASSERT_NO_FATAL_FAILURE(enterMainScene(hooks, mainLayer));
    }

    Tessarine::QMMissionSubject* subject() { return hero->missionSubject.get(); }
    // An ASSERT here leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. While
    // the screen is open, each accepted mission also triggers a refresh.
    void accept(const std::vector<unsigned>& ids) {
        for (unsigned id : ids) ASSERT_TRUE(subject()->AcceptMission(id)) << id;
    }
    // Changes the record as a progress report would. The mission must have been accepted before,
    // because the record comes from the subject's own list.
    void progress(unsigned id, int value) {
        subject()->ChangeRecode(subject()->LookforMission(id).get(), value);
    }
    // Opens through the main layer, which puts the screen on its UI stack. A test that wants to
    // open it again closes it with popTopmostUI first.
    void open() {
        mainLayer->openMissionDialog();
        ASSERT_TRUE(screen->isVisible());
    }

    cocos2d::CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(screen, tag); }
    std::string text(int tag) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(part(tag));
        return label ? label->getString() : "<none>";
    }
    // The two reward values are containers whose number sits in a child label with tag 1, so the
    // search starts again inside the part.
    std::string valueText(int tag) {
        Tessarine::CTTFLabel* label =
            dynamic_cast<Tessarine::CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(part(tag), 1));
        return label ? label->getString() : "<none>";
    }
    // Title, content, both values and the grid show together.
    bool descShown() {
        // all and any agree only when the five parts are in the same state. With four shown and
        // one hidden, all is false and any is true, and the check below fails.
        bool all = true, any = false;
        for (int tag : {CMissionLayer::kTagTitle, CMissionLayer::kTagContent, CMissionLayer::kTagAwardExp,
                        CMissionLayer::kTagAwardMoney, CMissionLayer::kTagAwardGrid}) {
            all = all && part(tag)->isVisible();
            any = any || part(tag)->isVisible();
        }
        EXPECT_EQ(all, any) << "the description parts show together";
        return all;
    }
    // Rows in list order. Tests also compare the pointers themselves: the same pointers mean that
    // the list was not rebuilt.
    std::vector<MissionListUnit*> rows() {
        std::vector<MissionListUnit*> out;
        Tessarine::CommonPageScroll* list =
            dynamic_cast<Tessarine::CommonPageScroll*>(part(CMissionLayer::kTagList));
        for (unsigned int i = 0; list && i < list->getUnitCounts(); ++i)
            if (MissionListUnit* row = dynamic_cast<MissionListUnit*>(list->getUnit(i))) out.push_back(row);
        return out;
    }
    static std::string rowTitle(MissionListUnit* row) {
        Tessarine::CTTFLabel* label = dynamic_cast<Tessarine::CTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(row, MissionListUnit::kTitleTag));
        return label ? label->getString() : "<none>";
    }
    std::vector<unsigned> rowIds() {
        std::vector<unsigned> ids;
        for (MissionListUnit* row : rows()) ids.push_back(row->getMissionAttId());
        return ids;
    }
    // Returns a list and not a single id, so that no mark, or two marks at once, would show up as
    // a failure.
    std::vector<unsigned> chosenIds() {
        std::vector<unsigned> ids;
        for (MissionListUnit* row : rows())
            if (row->isChosen()) ids.push_back(row->getMissionAttId());
        return ids;
    }
    // Null when the grid is missing or the unit is not an icon.
    ItemIconCtl* icon(unsigned i) {
        Tessarine::CommonGrid* grid =
            dynamic_cast<Tessarine::CommonGrid*>(part(CMissionLayer::kTagAwardGrid));
        return grid ? dynamic_cast<ItemIconCtl*>(grid->getUnit(i)) : nullptr;
    }
    // The item names of the three award icons ("" for a cleared one).
    std::vector<std::string> awardNames() {
        // The result has three entries whatever is shown. An icon that cannot be found reads as ""
        // too, just like a cleared one.
        std::vector<std::string> names;
        for (unsigned i = 0; i < 3; ++i) {
            const Tessarine::ItemAttribute* item = icon(i) ? icon(i)->getItemAttribute() : nullptr;
            names.push_back(item ? item->Name.c_str() : "");
        }
        return names;
    }
    // Activating the menu item runs the callback bound by the layout, so the binding is tested
    // along with the handler.
    void pressButton(const char* caption) {
        cocos2d::CCMenuItemLabel* button = ButtonWithCaption(screen, caption);
        ASSERT_NE(nullptr, button) << caption;
        button->activate();
    }

    template <class T>
    using Swap = table_test_support::StoreTableSwap<T>;
    // Each object keeps its table swapped for as long as it lives; resetting the pointer ends the
    // swap.
    std::unique_ptr<Swap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<Swap<Tessarine::MissionAttribute>> missions;
    TrackerMainLayer* trackerLayer = nullptr;
    CMissionLayer* screen = nullptr;
};

TEST_F(MissionScreen, ListsTheSubjectsMissionsInItsOrderWithoutHiddenOnes) {
    ASSERT_NO_FATAL_FAILURE(accept({1, 2, 3, 4, 5}));
    ASSERT_NO_FATAL_FAILURE(open());
    // Main before side, the higher id first; 3 is hidden.
    EXPECT_EQ((std::vector<unsigned>{1, 5, 4, 2}), rowIds());
    EXPECT_EQ("4/20", text(CMissionLayer::kTagCount)) << "the hidden mission is not counted";
    EXPECT_EQ(1, screen->getSelectedMissionId()) << "the first row is chosen";
    EXPECT_EQ((std::vector<unsigned>{1}), chosenIds());
    EXPECT_TRUE(descShown());
    // TaskClassify 0 puts 【主】 before the name and 1 puts 【支】, in the description and in the rows
    // alike.
    EXPECT_EQ("【主】初入江湖", text(CMissionLayer::kTagTitle));
    EXPECT_EQ("【支】寻宝", rowTitle(rows()[1]));
}

TEST_F(MissionScreen, WithoutHeroOrSubjectTheListIsEmptyAndTheCountZeroOfTwenty) {
    for (bool keepHero : {true, false}) {
        SCOPED_TRACE(keepHero ? "hero without subject" : "no hero");
        // This hero is made without a mission subject. The second pass goes further and takes the
        // lead hero away entirely.
        stl::shared_ptr<Tessarine::QMHeroUnit> bare = Tessarine::QMHeroUnit::make();
        app->setLeadHero(keepHero ? bare : stl::shared_ptr<Tessarine::QMHeroUnit>());
        ASSERT_NO_FATAL_FAILURE(open());
        EXPECT_TRUE(rowIds().empty());
        EXPECT_EQ("0/20", text(CMissionLayer::kTagCount));
        EXPECT_FALSE(descShown());
        // Mission 1 is in the table, but there is no subject that could have accepted it, so the
        // description has nothing to show.
        EXPECT_FALSE(screen->updateMissionDesc(1));
        mainLayer->popTopmostUI(screen, false);
    }
}

TEST_F(MissionScreen, DescriptionShowsTitleContentAndAtMostThreeAwards) {
    struct Case {
        unsigned id;
        const char* title;
        const char* content;
        const char* exp;
        const char* money;
        // What the three icons must hold. Mission 1 has two awards and leaves the third icon
        // empty; mission 2 has four, and its fourth, item 13, is not shown; mission 4 has none and
        // falls back to the placeholder texts and zeros.
        std::vector<std::string> awards;
    } const cases[] = {
        {1, "【主】初入江湖", "拜访城东的传送使者。", "200", "100", {"物品10", "物品11", ""}},
        {2, "【支】收集精铁", "收集三块精铁。", "300", "50", {"物品10", "物品11", "物品12"}},
        {4, "无任务名", "无", "0", "0", {"", "", ""}},
    };
    ASSERT_NO_FATAL_FAILURE(accept({1, 2, 4}));
    ASSERT_NO_FATAL_FAILURE(open());
    // The order of the cases matters: mission 2 fills all three icons, so mission 4 afterwards
    // proves that old awards are cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        screen->onMissionListUnitClicked(c.id);
        EXPECT_EQ(static_cast<int>(c.id), screen->getSelectedMissionId());
        EXPECT_EQ((std::vector<unsigned>{c.id}), chosenIds());
        ASSERT_TRUE(descShown());
        EXPECT_EQ(c.title, text(CMissionLayer::kTagTitle));
        EXPECT_EQ(c.content, text(CMissionLayer::kTagContent));
        EXPECT_EQ(c.exp, valueText(CMissionLayer::kTagAwardExp));
        EXPECT_EQ(c.money, valueText(CMissionLayer::kTagAwardMoney));
        EXPECT_EQ(c.awards, awardNames());
        for (unsigned i = 0; i < 3; ++i) {
            EXPECT_EQ(4u, icon(i)->getIconClassify());
            // The popup's parent is the main layer and not the mission screen.
            EXPECT_EQ(mainLayer, icon(i)->getDescLayerParent()) << "the item popup opens beside the screen";
        }
    }
}

TEST_F(MissionScreen, AnAwardItemWithoutRecordLeavesItsIconAsItWas) {
    ASSERT_NO_FATAL_FAILURE(accept({1, 5}));
    ASSERT_NO_FATAL_FAILURE(open());
    // Mission 1 is a main mission, so it is listed first and chosen on opening. Its awards are the
    // state that the next tap starts from.
    ASSERT_EQ((std::vector<std::string>{"物品10", "物品11", ""}), awardNames());
    screen->onMissionListUnitClicked(5);
    // The first award of mission 5 has no item record, so icon 0 still shows item 10 from mission
    // 1. The second award fills icon 1 with item 12, and icon 2 stays empty.
    EXPECT_EQ((std::vector<std::string>{"物品10", "物品12", ""}), awardNames());
}

TEST_F(MissionScreen, AMissionThatIsUnknownOrNotAcceptedHidesTheDescription) {
    ASSERT_NO_FATAL_FAILURE(accept({1, 2}));
    ASSERT_NO_FATAL_FAILURE(open());
    // -1 stands for no choice, 99 is not in the table, and 5 is in the table but was not accepted.
    for (int id : {-1, 99, 5}) {
        SCOPED_TRACE(id);
        // Shows the description again before each id. Otherwise it would still be hidden from the
        // previous one and the check would prove nothing.
        ASSERT_TRUE(screen->updateMissionDesc(1));
        ASSERT_TRUE(descShown());
        EXPECT_FALSE(screen->updateMissionDesc(id));
        EXPECT_FALSE(descShown());
    }
    // A tap on a row that is not there changes nothing but the marks.
    screen->onMissionListUnitClicked(2);
    screen->onMissionListUnitClicked(7);
    // Id 7 has no row: the earlier choice of 2 is kept, yet its mark is gone, because the marks
    // are set anew for every tap.
    EXPECT_EQ(2, screen->getSelectedMissionId());
    EXPECT_TRUE(chosenIds().empty());
}

TEST_F(MissionScreen, DeletingTheSelectedMissionHidesTheDescriptionDeletingAnotherKeepsIt) {
    struct Case {
        const char* what;
        unsigned deleted;
        int selectedAfter;
        bool descAfter;
        std::vector<unsigned> rowsAfter;
    } const cases[] = {
        {"the selected one", 1, -1, false, {5, 2}},
        {"another one", 5, 1, true, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases share one subject, so the list is emptied directly before each case accepts
        // its own missions.
        subject()->accepted.clear();
        ASSERT_NO_FATAL_FAILURE(accept({1, 2, 5}));
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_EQ(1, screen->getSelectedMissionId());
        // The screen is open, so the subject's event reaches it at once and the checks below read
        // the list after its refresh.
        ASSERT_TRUE(subject()->DeleteMission(c.deleted, false));
        EXPECT_EQ(c.rowsAfter, rowIds());
        EXPECT_EQ("2/20", text(CMissionLayer::kTagCount));
        // Deleting the chosen mission resets the choice to -1 and does not move it to the next
        // row. Deleting mission 5 leaves 1 chosen, with its description shown.
        EXPECT_EQ(c.selectedAfter, screen->getSelectedMissionId());
        EXPECT_EQ(c.descAfter, descShown());
        mainLayer->popTopmostUI(screen, false);
    }
}

TEST_F(MissionScreen, ProgressRebuildsTheListOnlyOnceAMissionBecomesPayable) {
    ASSERT_NO_FATAL_FAILURE(accept({1, 2, 6}));
    ASSERT_NO_FATAL_FAILURE(open());
    // Both main missions come before the side mission, and 6 before 1 because the higher id goes
    // first.
    ASSERT_EQ((std::vector<unsigned>{6, 1, 2}), rowIds());
    screen->onMissionListUnitClicked(1);
    // Keeps the row pointers so that the checks below can tell an untouched list from a rebuilt
    // one with the same content.
    const std::vector<MissionListUnit*> before = rows();

    // Not payable yet, not the chosen one: nothing on screen changes.
    progress(2, 0);
    EXPECT_EQ(before, rows());
    EXPECT_EQ((std::vector<unsigned>{1}), chosenIds());
    EXPECT_TRUE(descShown());

    // The chosen one, not payable: its description is filled again.
    Tessarine::theAtt.m_MissionAttribute.FindAttribute(1)->Content = "城东有人等你。";
    // The text in the table was changed just before, so the new text on screen proves that the
    // description was filled again although the progress value is still 0.
    progress(1, 0);
    EXPECT_EQ(before, rows());
    EXPECT_EQ("城东有人等你。", text(CMissionLayer::kTagContent));

    // Payable: rebuilt, moved to the top, the description hidden until a tap.
    progress(2, 1);
    // Being payable outranks being a main mission: side mission 2 moves ahead of 6 and 1.
    EXPECT_EQ((std::vector<unsigned>{2, 6, 1}), rowIds());
    EXPECT_NE(before[0], rows()[0]);
    EXPECT_TRUE(rows()[0]->getChildByTag(MissionListUnit::kPayableTag)->isVisible());
    EXPECT_TRUE(chosenIds().empty());
    EXPECT_FALSE(descShown());
    // The rebuild drops the mark and hides the description but keeps the stored id, so the screen
    // remembers 1 without showing it as chosen.
    EXPECT_EQ(1, screen->getSelectedMissionId());
}

TEST_F(MissionScreen, AcceptingWhileShownAddsTheRow) {
    ASSERT_NO_FATAL_FAILURE(accept({1}));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_NO_FATAL_FAILURE(accept({6}));
    // Mission 6 goes above 1 because both are main missions and its id is higher. The list follows
    // the subject's order and does not append new rows at the end.
    EXPECT_EQ((std::vector<unsigned>{6, 1}), rowIds());
    EXPECT_EQ("2/20", text(CMissionLayer::kTagCount));
    EXPECT_FALSE(descShown()) << "a rebuild does not mark the choice again";
}

TEST_F(MissionScreen, ReopeningAfterTheChosenMissionWasCompletedShowsNoChoice) {
    ASSERT_NO_FATAL_FAILURE(accept({1, 6}));
    ASSERT_NO_FATAL_FAILURE(open());
    // Opening for the first time chooses the first row, and 6 is ahead of 1.
    ASSERT_EQ(6, screen->getSelectedMissionId());
    mainLayer->popTopmostUI(screen, false);
    ASSERT_FALSE(screen->isVisible());

    // The mission has to be payable before it can be completed. The screen is hidden during both
    // steps and learns of the change only when it is opened again.
    progress(6, 1);
    ASSERT_TRUE(subject()->CompleteMission(6));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ((std::vector<unsigned>{1}), rowIds());
    // The stored choice was 6, which is no longer listed. The screen then shows no choice at all,
    // unlike the first opening, which picks the first row.
    EXPECT_FALSE(descShown());
    EXPECT_TRUE(chosenIds().empty());

    screen->onMissionListUnitClicked(1);
    EXPECT_TRUE(descShown());
    EXPECT_EQ(1, screen->getSelectedMissionId());

    // Shown again, the choice is the one kept.
    mainLayer->popTopmostUI(screen, false);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ((std::vector<unsigned>{1}), chosenIds());
    EXPECT_TRUE(descShown());
}

TEST_F(MissionScreen, HiddenOrDestroyedScreensNoLongerFollowTheSubject) {
    ASSERT_NO_FATAL_FAILURE(accept({1}));
    ASSERT_NO_FATAL_FAILURE(open());
    mainLayer->popTopmostUI(screen, false);
    // The screen is closed, so this event must pass it by: the row list and the count still show
    // the state before the acceptance.
    ASSERT_NO_FATAL_FAILURE(accept({6}));
    EXPECT_EQ((std::vector<unsigned>{1}), rowIds()) << "not rebuilt while hidden";
    EXPECT_EQ("1/20", text(CMissionLayer::kTagCount));

    // A second screen of its own, shown (subscribed) and then destroyed.
    CMissionLayer* other = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMissionLayer>(
        CMissionLayer::kLayoutPath, mainScene);
    ASSERT_NE(nullptr, other);
    // Becoming visible is what subscribes the screen to the subject, so it has to be shown once
    // for its destruction to matter.
    other->setVisible(true);
    other->removeFromParentAndCleanup(true);
    // The frame lets the autorelease pool drop what it still holds, so the screen is really
    // destroyed before the next event.
    frame(0.0f);
    // The event must not reach the destroyed screen (the sanitizer watches).
    ASSERT_TRUE(subject()->DeleteMission(1, false));
}

TEST_F(MissionScreen, GiveUpSendsPacket85WithTheStoredId) {
    ASSERT_NO_FATAL_FAILURE(captureGameFrames());
    struct Case {
        const char* what;
        std::vector<unsigned> accepted;
        // The id expected in the packet. With nothing chosen, the button still sends one, carrying
        // -1.
        int sent;
    } const cases[] = {
        {"nothing selected", {}, -1},
        {"the first row", {1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(accept(c.accepted));
        ASSERT_NO_FATAL_FAILURE(open());
        // Drops the frames sent up to here, so that the comparison sees what the button alone
        // sends.
        takeFrames();
        ASSERT_NO_FATAL_FAILURE(pressButton("放弃任务"));
        // Exactly one frame is expected: packet 85 with the stored id as its integer.
        EXPECT_EQ(takeFrames(),
                  (std::vector<std::vector<unsigned char>>{test_support::IntPacketFrame(85, c.sent)}));
        EXPECT_EQ(c.sent, screen->getSelectedMissionId()) << "no local change: the server answers";
        mainLayer->popTopmostUI(screen, false);
    }
}

TEST_F(MissionScreen, GoToHandsTheChoiceToTheTrackerAndKeepsTheScreenOpen) {
    ASSERT_NO_FATAL_FAILURE(accept({1, 2}));
    ASSERT_NO_FATAL_FAILURE(open());
    screen->onMissionListUnitClicked(2);
    // The first press below runs in this state and has to pass without harm. The second press has
    // a tracker to hand the choice to.
    ASSERT_EQ(nullptr, mainLayer->getMissionTrackLayer()) << "a bare main layer has no tracker";
    ASSERT_NO_FATAL_FAILURE(pressButton("前往"));

    RecordingTracker* tracker = new RecordingTracker();
    trackerLayer->useTracker(tracker);
    ASSERT_NO_FATAL_FAILURE(pressButton("前往"));
    // Taken out before the tracker is released, so the main layer is not left with a pointer to a
    // destroyed object.
    trackerLayer->useTracker(nullptr);
    EXPECT_EQ((std::vector<unsigned>{2}), tracker->clicked);
    // Balances the new above. The tracker was never added to a parent, so the test has to release
    // it.
    tracker->release();
    EXPECT_TRUE(screen->isVisible());
    // The screen is still on the stack: go-to does not close it.
    EXPECT_EQ(1u, mainLayer->getUIStack().size());
}

TEST_F(MissionScreen, TheCloseButtonKeepsItsCommonMeaning) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(1u, mainLayer->getUIStack().size());
    ASSERT_NO_FATAL_FAILURE(pressButton("X"));
    EXPECT_TRUE(mainLayer->getUIStack().empty());
    EXPECT_FALSE(screen->isVisible());
    // A selector name that the screen does not know must give null and not some default handler.
    EXPECT_EQ(nullptr, screen->getMenuSelectorFunc("OtherCallback"));
}

TEST_F(MissionScreen, AMissingRequiredPartFailsTheBuildWithItsTag) {
    // Each case changes one piece of text in a copy of the layout. Six cases take away a required
    // part or, for the second 13006 case, turn the label into a plain node. The last two remove
    // tags that the screen can do without.
    struct Case {
        std::string from, to;
        int tag;  // 0: the build succeeds
    } const cases[] = {
        {"t=\"13005\"", "t=\"3005\"", 13005},
        {"t=\"13006\"", "t=\"3006\"", 13006},
        {"ctype=\"label\" t=\"13006\"", "ctype=\"node\" t=\"13006\"", 13006},
        {"t=\"13010\"", "t=\"3010\"", 13010},
        {"t=\"13012\"", "t=\"3012\"", 13012},
        {"t=\"13019\"", "t=\"3019\"", 13019},
        {"t=\"13016\"", "t=\"3016\"", 0},
        {"t=\"13017\"", "t=\"3017\"", 0},
    };
    // Lets updateMissionDesc(1) succeed in the cases where the screen is built.
    ASSERT_NO_FATAL_FAILURE(accept({1}));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        // Two cases expect the message for tag 13006, so the first one's line must not satisfy the
        // second.
        main_layer_test_support::mainLog().clear();
        // The counter gives every case a file name of its own, so no case can pick up the layout
        // edited for another.
        const std::string path =
            editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + CMissionLayer::kLayoutPath,
                         {{c.from, c.to}}, ("mission" + std::to_string(n++) + ".xml").c_str());
        CMissionLayer* built = Tessarine::UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CMissionLayer>(
            path.c_str(), mainScene);
        const std::string line =
            "CMissionLayer::initAfterCreate faild : cannot find node by tag[" + std::to_string(c.tag) + "]";
        if (c.tag != 0) {
            EXPECT_EQ(nullptr, built);
            EXPECT_TRUE(mainLogged(line));
            continue;
        }
        ASSERT_NE(nullptr, built);
        EXPECT_FALSE(mainLogged("CMissionLayer::initAfterCreate faild"));
        // Showing the screen runs its refresh with the value missing, so this also checks that the
        // refresh copes with the gap.
        built->setVisible(true);
        EXPECT_TRUE(built->updateMissionDesc(1)) << "the optional values may be missing";
        // The screen was added to the shared main scene, so it is removed before the next case
        // builds its own.
        built->removeFromParentAndCleanup(true);
    }
}

class MissionScreenRender : public MissionScreen {
protected:
    // Asks the fixture for real drawing, which the screenshot needs. It also makes
    // enterTrackerMainLayer add the coloured backdrop.
    bool offscreen() const override { return true; }
};

TEST_F(MissionScreenRender, ThreeMissionsWithAwards) {
    // The sample bundle's own items, whose icons have pictures.
    items.reset();
    const Tessarine::_AttributeList<Tessarine::ItemAttribute>& bundleItems =
        Tessarine::AttributeContent::__LoadAttributeList__<Tessarine::ItemAttribute>("db/ItemAttribute.xml");
    // A reference into the swapped mission table: the edits change mission 2 itself and disappear
    // with the swap in TearDown.
    std::vector<std::pair<_GUID, int>>& awards =
        Tessarine::theAtt.m_MissionAttribute.FindAttribute(2)->AwardItems;
    awards.clear();
    for (unsigned id : {2u, 8u, 4u}) {
        ASSERT_NE(nullptr, bundleItems.FindAttribute(id)) << id;
        // The pair is guid and count. Using the id as the count gives three different amounts in
        // the picture: 2, 8 and 4.
        awards.emplace_back(bundleItems.FindAttribute(id)->Guid, static_cast<int>(id));
    }
    ASSERT_NO_FATAL_FAILURE(accept({1, 2, 5}));
    // Makes side mission 5 payable, which moves it above main mission 1 in the expected order.
    progress(5, 1);
    ASSERT_NO_FATAL_FAILURE(open());
    // Chooses a row other than the first, so the picture shows a choice made by a tap and the
    // three awards set above.
    screen->onMissionListUnitClicked(2);
    ASSERT_TRUE(deliverPictures());
    // Ten steps of a thirtieth of a second move the screen on by a third of a second. The second
    // delivery and draw then bring in pictures asked for meanwhile.
    renderer.runFrames(10, 1.0f / 30);
    ASSERT_TRUE(deliverPictures());
    renderer.runFrames(2);
    ASSERT_TRUE(renderer.readPixels());
    EXPECT_TRUE(renderer.saveScreenshot("MissionScreenRender", "list"));
    // What the picture is for: three missions listed in the subject's order
    // (the one just advanced first), the side mission chosen with its text
    // and its three award items.
    EXPECT_EQ((std::vector<unsigned>{5, 1, 2}), rowIds());
    EXPECT_EQ("3/20", text(CMissionLayer::kTagCount));
    EXPECT_EQ((std::vector<unsigned>{2}), chosenIds());
    EXPECT_TRUE(descShown());
    EXPECT_EQ("【支】收集精铁", text(CMissionLayer::kTagTitle));
    EXPECT_EQ("收集三块精铁。", text(CMissionLayer::kTagContent));
    std::vector<std::string> names;
    for (unsigned id : {2u, 8u, 4u}) names.push_back(bundleItems.FindAttribute(id)->Name.c_str());
    // The icons fill in the order of the award list, so the names must appear as 2, 8, 4 and not
    // sorted by id.
    EXPECT_EQ(names, awardNames());
}

}  // namespace missionlayer_test

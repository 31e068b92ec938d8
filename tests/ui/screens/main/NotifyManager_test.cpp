// The red dots of the main layer's function buttons: which functions get a
// dot, at most one each, and the summary dot on the total button.

#include "ui/screens/main/NotifyManager.h"

#include <gtest/gtest.h>

#include <map>

#include "cocos2d/CCArray.h"
#include "cocos2d/CCNode.h"
#include "subject/QMMissionSubject.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/NotifyRedPoint.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainLayerTestSupport.h"

namespace notifymanager_test {

using cocos2d::CCNode;
using main_layer_test_support::MainFixture;
using main_layer_test_support::MainLayerFixture;
using Tessarine::CMainGameLayer;
using Tessarine::NotifyManager;
using Tessarine::NotifyRedPoint;

// Every function starts closed; a test opens some by rule, builds the main layer and looks at the
// dots its NotifyManager hangs on the buttons. Dots are kept by function number and are children
// of that function's button, while the summary dot sits on the total button and shows as long as
// some dot shows. Rules set before build() already count while the layer is made; a function
// opened later gets its dot through the mission event.
class NotifyManagerTest : public MainLayerFixture {
protected:
    void SetUp() override {
        MainLayerFixture::SetUp();
        closeRulesUpTo(CMainGameLayer::kLastFuncClassify);
    }
    NotifyManager* build() {
        if (!buildLayer(MainFixture("funcbtns_main.xml"))) return nullptr;
        return layer->GetNotifyManager();
    }
    // Needs a built layer that has the total button; neither lookup is checked for null.
    CCNode* summary() {
        return layer->getChildByTag(CMainGameLayer::kTagTotalButton)->getChildByTag(CMainGameLayer::kTagSummaryDot);
    }
    CCNode* button(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(layer, tag); }
    // Counts the children one by one, because a lookup by tag stops at the first match and would
    // miss a second dot. A node without children gives 0.
    static int dotsOn(CCNode* host) {
        int n = 0;
        cocos2d::CCObject* child = nullptr;
        CCARRAY_FOREACH(host->getChildren(), child) {
            if (static_cast<CCNode*>(child)->getTag() == NotifyRedPoint::kRedPointTag) ++n;
        }
        return n;
    }
};

TEST_F(NotifyManagerTest, NothingOpenGivesNoDotAndHidesTheSummary) {
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    // Shown by hand first, so that hiding it is the manager's doing.
    summary()->setVisible(true);
    manager->AutoAddAllMainBtnNotify();
    EXPECT_TRUE(manager->getDots().empty());
    EXPECT_FALSE(summary()->isVisible());
}

TEST_F(NotifyManagerTest, FiveOpenFunctionsGetOneDotEachOnTheirButtons) {
    for (int classify : {2, 8, 12, 17, 20}) setRule(classify, 0, 0, 1);
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    manager->AutoAddAllMainBtnNotify();
    // The second call must find the dots already there; dotsOn would count 2 if it added another.
    manager->AutoAddAllMainBtnNotify();
    // Function number to button tag: the dot of function 2 belongs on button 4611.
    const std::map<unsigned int, int> hosts = {{2, 4611}, {8, 4613}, {12, 4614}, {17, 4615}, {20, 5001}};
    ASSERT_EQ(hosts.size(), manager->getDots().size());
    for (const auto& host : hosts) {
        NotifyRedPoint* dot = manager->getDots().at(host.first);
        EXPECT_EQ(button(host.second), dot->getParent()) << host.first;
        EXPECT_EQ(1, dotsOn(button(host.second))) << host.first;
    }
    // The hero's equipment has nothing waiting: its dot hides; the dots whose
    // feature states are not there keep showing, and so does the summary.
    EXPECT_FALSE(manager->getDots().at(8)->isVisible());
    EXPECT_TRUE(manager->getDots().at(2)->isVisible());
    EXPECT_TRUE(summary()->isVisible());
}

// A dot whose feature state the hero lacks keeps the visibility it was given,
// shown or hidden, through a full refresh.
TEST_F(NotifyManagerTest, DotsWithoutTheirFeatureStateKeepTheirVisibility) {
    for (int classify : {2, 8, 12, 17, 20}) setRule(classify, 0, 0, 1);
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    ASSERT_EQ(5u, manager->getDots().size());
    // States the condition the test rests on: with one of these subjects present, a refresh could
    // work out that dot's visibility itself.
    ASSERT_FALSE(hero->cultureGodSubject || hero->skillSubject || hero->famousSubject || hero->guildSubject);
    // Both values are tried, because a refresh that forced all dots on, or all off, would still
    // pass one round. Function 8 is left out, as its dot follows the equipment.
    for (bool visible : {true, false}) {
        for (unsigned int id : {2u, 12u, 17u, 20u}) manager->SetNotifyVisible(id, visible);
        manager->RefreshAllVisible();
        for (unsigned int id : {2u, 12u, 17u, 20u})
            EXPECT_EQ(visible, manager->getDots().at(id)->isVisible()) << id << (visible ? " shown" : " hidden");
        EXPECT_EQ(visible, summary()->isVisible());
    }
}

TEST_F(NotifyManagerTest, SetNotifyVisibleWithoutADotStillRecomputesTheSummary) {
    setRule(8, 0, 0, 1);
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    manager->AutoAddAllMainBtnNotify();
    ASSERT_EQ(1u, manager->getDots().size());
    EXPECT_FALSE(summary()->isVisible());

    manager->SetNotifyVisible(8, true);
    EXPECT_TRUE(manager->getDots().at(8)->isVisible());
    EXPECT_TRUE(summary()->isVisible());

    // Hidden by hand while dot 8 still shows. The call for 12 finds no dot and must not create
    // one, yet it brings the summary back.
    summary()->setVisible(false);
    manager->SetNotifyVisible(12, true);
    EXPECT_EQ(0u, manager->getDots().count(12));
    EXPECT_TRUE(summary()->isVisible());

    manager->SetNotifyVisible(8, false);
    EXPECT_FALSE(summary()->isVisible());
}

TEST_F(NotifyManagerTest, AFunctionOpenedByAMissionGetsItsDotWhenItsButtonOpens) {
    setRule(8, 0, 0, 1);
    // Function 12 waits for mission 500 instead of a level, so it is still closed when the layer
    // is built.
    setRule(12, 500, 0, 0);
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    manager->AutoAddAllMainBtnNotify();
    EXPECT_EQ(0u, manager->getDots().count(12));

    // The mission is finished before the event is raised, so the layer finds the function open
    // when it handles the event. No full refresh follows: the event alone must add the dot.
    finishMission(500);
    layer->onMissionChanged(hero->missionSubject.get(), Tessarine::MissionEvent_Completed, 500, 0);
    ASSERT_EQ(1u, manager->getDots().count(12));
    EXPECT_EQ(button(4614), manager->getDots().at(12)->getParent());
}

TEST_F(NotifyManagerTest, ALayerBuiltOnARunningSceneHasItsDotsAtOnce) {
    // The layout adds the layer to the scene before it sets itself up, so
    // the enter that attaches dots ran before the manager existed.
    setRule(8, 0, 0, 1);
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    // AutoAddAllMainBtnNotify is not called here, so the dot can come only from the build.
    EXPECT_EQ(1u, manager->getDots().count(8));
}

TEST_F(NotifyManagerTest, WithoutTheLeadHeroNoDotIsAdded) {
    setRule(8, 0, 0, 1);
    // Function 8 is open by its rule, so the missing hero is the only reason for having no dots.
    // Building, adding and refreshing must all cope with that.
    app->setLeadHero(stl::shared_ptr<Tessarine::QMHeroUnit>());
    NotifyManager* manager = build();
    ASSERT_NE(nullptr, manager);
    manager->AutoAddAllMainBtnNotify();
    manager->RefreshAllVisible();
    EXPECT_TRUE(manager->getDots().empty());
}

}  // namespace notifymanager_test

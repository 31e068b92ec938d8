// The famous persons' visits and formations as a player meets them: the real
// shell offscreen against the devserver, touches pushed into the window. From
// the town's "名人" button to the visit tab: 李白 sets out on a meeting visit
// (255 kind 19); the short visit scene shows, closed by hand it hands over at
// once to the result animation with the relation step of the person met,
// whose relation has risen (252); then that person's own meeting animation.
// 杜甫's visit is sped up through the gold box (22, answered by 20 at once),
// the log lists both, and five more visits are bought (255 kind 24, "+5").
// The formation tab upgrades 诗仙阵 (258) with the effect on its card, and
// the bonus popup lists what it gives. Each step is saved under
// build/screenshots/FamousVisitEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "subject/CFamousPersonSubject.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/FamousFormationAttributeLayer.h"
#include "ui/screens/hero/FamousFormationLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/FamousVisitLayer.h"
#include "ui/screens/hero/FamousVisitSceneLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/mission/MissionAnimateLayer.h"
#include "unit/QMHeroUnit.h"

namespace famousvisitendtoend_test {

using Tessarine::CFamousFormationLayer;
using Tessarine::CFamousLayer;
using Tessarine::CFamousVisitLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kFamousButton = 17;
// The sample hero's acquainted persons: 李白 meets 杜甫 or 岳飞 on his
// visits, 杜甫 meets 李白 or 岳飞.
constexpr unsigned kLi = 1;
constexpr unsigned kDu = 2;
// 诗仙阵: its second level asks 李白 and 杜甫 at 益友, which they are.
constexpr int kPoetLine = 1;
constexpr int kPoetSecondLevel = 2;

class FamousVisitEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("famous_visit_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("FamousVisitEndToEnd", step); }

    Tessarine::CFamousPersonSubject& Famous() const { return *hero->famousSubject; }
    const Tessarine::QMFamousUnit* Unit(unsigned id) const { return Famous().getUnitByID(id); }

    cocos2d::CCNode* CardPart(CFamousVisitLayer* page, unsigned id, int tag) {
        cocos2d::CCNode* card = page->getCard(id);
        return card ? NodeUtil::getDeepChildByTag(card, tag) : nullptr;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(FamousVisitEndToEnd, AMeetingVisitASpedUpVisitBoughtVisitsAndAFormationUpgrade) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->famousSubject && Unit(kLi) && Unit(kDu); })) << Transcript();

    // ---- the roster, then its visit tab ----
    Tessarine::CMainGameLayer* hud = Hud();
    Tessarine::MainFuncBtn* button = FuncButton(hud, kFamousButton);
    ASSERT_NE(nullptr, button);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, button));
    ASSERT_TRUE(Tap(button));
    CFamousLayer* roster = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (roster = Topmost<CFamousLayer>()) != nullptr && Shown(roster); }, 120));
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(roster, CFamousLayer::kVisitTabTag)));
    CFamousVisitLayer* page = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(page = roster->getVisitLayer()) && page->getCard(kLi); }, 120));
    RunFrames(30);
    Shot("01_visit_page");

    // ---- 李白 sets out and meets someone: the scene, closed by hand ----
    const unsigned duBefore = Unit(kDu)->relation;
    ASSERT_TRUE(Tap(FindItem(page->getCard(kLi), menu_selector(Tessarine::VistFamousInfoCtl::btnVisit))));
    ASSERT_TRUE(RunUntil([&] { return Unit(kLi)->visiting; })) << Transcript();
    EXPECT_EQ(1u, Sent(255));
    ASSERT_EQ(0u, Unit(kLi)->visitEvent) << "the sample world's first draw is a meeting";
    const unsigned result = Unit(kLi)->visitValue;
    const _GUID met = Unit(kLi)->visitGoods;
    Tessarine::CVistSceneLayer* scene = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(scene = page->getScene()); }, 60));
    EXPECT_TRUE(Shown(CardPart(page, kLi, CFamousVisitLayer::kCardSpeedTag))) << "the card counts down";
    RunFrames(10);
    Shot("02_visit_scene");
    ASSERT_TRUE(Tap(FindItem(scene, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    Tessarine::MissionAnimateLayer* animation = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (animation = ShownAnimation()) != nullptr; }, 30))
        << "the result follows the scene at once";
    EXPECT_EQ(page->getResultAnimation(), animation);
    EXPECT_FALSE(Shown(scene));
    RunFrames(20);
    Shot("03_result_step");
    if (result == 2) {
        ASSERT_TRUE(RunUntil([&] { return Unit(kDu)->relation > duBefore; })) << Transcript();
    } else {
        ASSERT_EQ(1u, result) << "a meeting in the sample world succeeds";
        ASSERT_TRUE(RunUntil([&] { return Famous().IsExchange(met); })) << Transcript();
    }
    EXPECT_GE(Got(252), 1u);
    for (int i = 0; i < 40 && Shown(animation); ++i) {
        ClickAt(cocos2d::CCPoint(568, 320));
        RunFrames(40);
    }
    ASSERT_FALSE(Shown(animation));
    // Then the visitor's own meeting animation.
    ASSERT_TRUE(RunUntil([&] {
        Tessarine::MissionAnimateLayer* own = ShownAnimation();
        return own && own != animation;
    }, 120));
    RunFrames(10);
    Shot("04_person_animation");
    ASSERT_TRUE(PlayThroughAnimation());

    // ---- 杜甫's visit, sped up through the gold box ----
    ASSERT_TRUE(Tap(FindItem(page->getCard(kDu), menu_selector(Tessarine::VistFamousInfoCtl::btnVisit))));
    ASSERT_TRUE(RunUntil([&] { return Unit(kDu)->visiting; })) << Transcript();
    if (Shown(page->getScene())) {
        ASSERT_TRUE(Tap(FindItem(page->getScene(),
                                 menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
        for (int i = 0; i < 2 && RunUntil([&] { return ShownAnimation() != nullptr; }, 120); ++i)
            ASSERT_TRUE(PlayThroughAnimation());
    }
    ASSERT_TRUE(Tap(FindItem(page->getCard(kDu), menu_selector(Tessarine::VistFamousInfoCtl::btnVisitAddSpeed))));
    Tessarine::MessageLayer* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = Box()) != nullptr; }, 60));
    const std::string ask = TextOf(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagContent));
    EXPECT_NE(std::string::npos, ask.find("此次加速需要")) << ask;
    RunFrames(10);
    Shot("05_speed_up_box");
    const size_t visitsSent = Sent(255);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return !Unit(kDu)->visiting; })) << Transcript();
    EXPECT_EQ(visitsSent + 1, Sent(255));
    ASSERT_TRUE(RunUntil([&] { return Shown(CardPart(page, kDu, CFamousVisitLayer::kCardVisitTag)); }, 60));
    EXPECT_FALSE(Shown(CardPart(page, kDu, CFamousVisitLayer::kCardSpeedTag)));
    EXPECT_TRUE(Unit(kLi)->visiting) << "the other visit runs on";

    // ---- the log, and five more visits ----
    EXPECT_EQ(2u, Famous().getVisitLog().size());
    EXPECT_EQ(2u, page->getLogGrid()->getUnits().size());
    RunFrames(10);
    Shot("06_log");
    ASSERT_TRUE(Tap(FindItem(roster, menu_selector(CFamousLayer::btnVisitAdd))));
    ASSERT_TRUE(RunUntil([&] { return (box = Box()) != nullptr; }, 60));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Famous().boughtVisits == 5; })) << Transcript();
    ASSERT_TRUE(RunUntil(
        [&] { return TextOf(NodeUtil::getDeepChildByTag(roster, CFamousLayer::kBoughtVisitsTag)) == "+5"; }, 60));
    RunFrames(10);
    Shot("07_bought_visits");

    // ---- the formation tab: 诗仙阵 upgraded, then the bonus popup ----
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(roster, CFamousLayer::kFormationTabTag)));
    CFamousFormationLayer* formations = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(formations = roster->getFormationLayer()); }, 60));
    EXPECT_FALSE(Shown(page));
    cocos2d::CCNode* card = formations->getGrid()->getUnitByTag(kPoetLine);
    ASSERT_NE(nullptr, card);
    cocos2d::CCNode* upgrade = NodeUtil::getDeepChildByTag(card, CFamousFormationLayer::kUpgradeButtonTag);
    ASSERT_TRUE(Shown(upgrade)) << "李白 and 杜甫 are friends enough";
    RunFrames(20);
    Shot("08_formations");
    ASSERT_TRUE(Tap(FindItem(card, menu_selector(CFamousFormationLayer::btnUpLev))));
    ASSERT_TRUE(RunUntil([&] { return Famous().getFormations().size() == 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(258));
    EXPECT_EQ(kPoetSecondLevel, static_cast<int>(Famous().getFormations()[0]->ID));
    ASSERT_TRUE(RunUntil([&] {
        cocos2d::CCNode* c = formations->getGrid()->getUnitByTag(kPoetLine);
        return c && Shown(c->getChildByTag(CFamousFormationLayer::kEffectTag));
    }, 60));
    RunFrames(1);
    Shot("09_upgrade_effect");
    ASSERT_TRUE(Tap(FindItem(formations, menu_selector(CFamousFormationLayer::btnAllAttributeValue))));
    ASSERT_TRUE(RunUntil([&] { return Shown(formations->getAttributeLayer()); }, 60));
    RunFrames(10);
    Shot("10_bonus_popup");
}

}  // namespace famousvisitendtoend_test

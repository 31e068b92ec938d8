// The original spirit screen as a player uses it: the real shell offscreen
// against the devserver, touches pushed into the window. The town's "元神"
// button opens the screen on the single copper training with the spirit's
// figure standing; one training (326) comes back as the day's count (328)
// and a roll shown on the stat rows; accepting it (326 with 4) is answered
// by 327 and the rolled changes join the spirit's bonuses. A gold training
// below the VIP level that allows it offers the recharge instead of sending.
// The potential's "+" opens the resource dialog, whose "前往" closes the
// screen and walks the hero to the guard of the first stage whose third
// difficulty is not cleared; the guard's talk leads into his gate's stage.
// Each step is saved under build/screenshots/OriginalSpiritEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <cmath>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMCultureGodSubject.h"
#include "ui/controls/CRadioBtn.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMPopulaceUnit.h"
#include "unit/QMHeroUnit.h"

namespace originalspiritendtoend_test {

using Tessarine::COriginalspiritGetResourceLayer;
using Tessarine::OriginalspiritLayer;
using Tessarine::QMCultureGodSubject;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kSpiritButton = 2;
// The stage guard: the first stage's difficulties name him.
constexpr unsigned kGuardUnit = 103;

class OriginalSpiritEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("spirit_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("OriginalSpiritEndToEnd", step); }

    // A tap, then the double-click window passes so the next press stands alone.
    static bool Enabled(cocos2d::CCNode* root, int tag) {
        cocos2d::CCMenuItem* item = dynamic_cast<cocos2d::CCMenuItem*>(NodeUtil::getDeepChildByTag(root, tag));
        return item && item->isEnabled();
    }

    // The bonuses of the five trained stats, in the order life, physical
    // attack, physical defence, magic attack, magic defence.
    std::vector<int> Bonuses() const {
        std::vector<int> out;
        for (unsigned kind : {0u, 2u, 3u, 4u, 5u}) out.push_back(hero->cultureGodSubject->GetAttriValue(kind));
        return out;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(OriginalSpiritEndToEnd, TrainAcceptGoldGateAndPotentialSource) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->cultureGodSubject != nullptr; })) << Transcript();
    const stl::shared_ptr<QMCultureGodSubject> culture = hero->cultureGodSubject;

    // ---- the town's button opens the screen on the single copper training ----
    Tessarine::CMainGameLayer* hud = Hud();
    Tessarine::MainFuncBtn* button = FuncButton(hud, kSpiritButton);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, button));
    ASSERT_TRUE(Tap(button));
    OriginalspiritLayer* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = Topmost<OriginalspiritLayer>()) != nullptr && Shown(screen); }, 120));
    EXPECT_EQ(OriginalspiritLayer::kRadioOneCopper, screen->getChosenRadio());
    EXPECT_EQ(0, screen->getMode());
    EXPECT_NE(nullptr, screen->getFigure());
    EXPECT_TRUE(Enabled(screen, OriginalspiritLayer::kTrainTag));
    EXPECT_FALSE(Enabled(screen, OriginalspiritLayer::kAcceptTag));
    RunFrames(30);
    Shot("01_opened");

    // ---- one copper training: the day's count, then the roll on the rows ----
    const unsigned timesBefore = culture->todayCultureGodTimes;
    const int pillsBefore = hero->get_SingleValue(Tessarine::SVC_Drug);
    ASSERT_TRUE(Tap(FindItem(screen, menu_selector(OriginalspiritLayer::btnHatch))));
    ASSERT_TRUE(RunUntil([&] { return Got(326) == 1 && !culture->pending.empty(); })) << Transcript();
    EXPECT_EQ(1u, Got(328));
    EXPECT_EQ(timesBefore + 1, culture->todayCultureGodTimes);
    EXPECT_LT(hero->get_SingleValue(Tessarine::SVC_Drug), pillsBefore);
    EXPECT_TRUE(Enabled(screen, OriginalspiritLayer::kAcceptTag));
    EXPECT_FALSE(Enabled(screen, OriginalspiritLayer::kTrainTag));
    RunFrames(30);
    Shot("02_rolled");

    // ---- accepting: 327 and the roll joins the bonuses ----
    std::vector<int> expected = Bonuses();
    const unsigned kinds[] = {0, 2, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i) expected[i] += culture->GetChangeAttriValue(kinds[i]);
    ASSERT_TRUE(Tap(FindItem(screen, menu_selector(OriginalspiritLayer::btnHatchOK))));
    ASSERT_TRUE(RunUntil([&] { return Got(327) == 1; })) << Transcript();
    EXPECT_EQ(expected, Bonuses());
    EXPECT_TRUE(culture->pending.empty());
    EXPECT_TRUE(Enabled(screen, OriginalspiritLayer::kTrainTag));
    RunFrames(30);
    Shot("03_accepted");

    // ---- a gold training below its VIP level: the recharge box, nothing sent ----
    Tessarine::CRadioBtn* goldRadio = nullptr;
    std::vector<Tessarine::CRadioBtn*> radios;
    FindAll(screen, radios);
    for (Tessarine::CRadioBtn* radio : radios)
        if (radio->getTag() == OriginalspiritLayer::kRadioOneGold) goldRadio = radio;
    ASSERT_NE(nullptr, goldRadio);
    ASSERT_TRUE(Tap(goldRadio));
    ASSERT_TRUE(RunUntil([&] { return screen->getMode() == 2; }, 300)) << screen->getMode() << " " << goldRadio->isEnabled() << " " << Shown(goldRadio);
    ASSERT_TRUE(Tap(FindItem(screen, menu_selector(OriginalspiritLayer::btnHatch))));
    Tessarine::MessageLayer* box = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (box = Box()) != nullptr; }, 60));
    EXPECT_NE(std::string::npos, TextOf(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagContent)).find("VIP3"))
        << "the box names the lowest VIP level that allows gold training";
    RunFrames(10);
    Shot("04_recharge_box");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(box, Tessarine::MessageLayer::kTagButton2)));
    ASSERT_TRUE(RunUntil([&] { return Box() == nullptr; }, 60));
    RunFrames(30);
    EXPECT_EQ(2u, Sent(326)) << "the copper training and its accept, no gold training";

    // ---- the potential's source: the walk to the stage guard ----
    ASSERT_TRUE(Tap(FindItem(screen, menu_selector(OriginalspiritLayer::btnAddqianneng))));
    COriginalspiritGetResourceLayer* source = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(source = screen->getResourceLayer()); }, 60));
    RunFrames(10);
    Shot("05_potential_source");
    // The walk ends in the guard's talk (82), which the server answers with
    // its gate's stage; while the town shows, the hero's distance to him.
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    const stl::shared_ptr<Tessarine::QMPopulaceUnit> guard = town->getWorldScene()->m_Populaces[kGuardUnit];
    ASSERT_TRUE(guard && guard->GetActionShape() && hero->GetActionShape());
    // Negative once the figures go with the town's map.
    const auto distanceToGuard = [&] {
        if (!hero->GetActionShape() || !guard->GetActionShape()) return -1.0f;
        const cocos2d::CCPoint at = hero->GetActionShape()->get_Location();
        const cocos2d::CCPoint to = guard->GetActionShape()->get_Location();
        return std::hypot(at.x - to.x, at.y - to.y);
    };
    const float start = distanceToGuard();
    EXPECT_GT(start, 200.0f) << "the hero has a way to walk";
    ASSERT_TRUE(Click(FindItem(source, menu_selector(COriginalspiritGetResourceLayer::btnGo))));
    bool closed = false;
    float distance = start;
    ASSERT_TRUE(RunUntil([&] {
        const float now = Running() == town ? distanceToGuard() : -1.0f;
        if (now >= 0.0f) {
            distance = now;
            closed = closed || Topmost<OriginalspiritLayer>() == nullptr;
        }
        return Sent(82) == 1;
    })) << Transcript();
    EXPECT_TRUE(closed) << "the screen closes for the walk";
    EXPECT_LT(distance, 200.0f) << "the hero talks to the guard where he stands";
    ASSERT_TRUE(RunUntil([&] { return Got(260) == 1 && app->getBattleScene(); })) << Transcript();
    Shot("06_gate_stage");
}

}  // namespace originalspiritendtoend_test

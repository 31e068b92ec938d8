// The pet screen as a player uses it: the real shell offscreen against the
// devserver, touches pushed into the window. The town's "宠物" button opens
// the pet screen on the attribute page with the carried pet first; another
// pet is carried (309: it moves to the first icon and the screen shows its
// rest button); the reset dialog rolls its aptitudes for the material (312,
// answered by 313 with the rolled values and their ranges) and the roll is
// kept (314, answered by 312: the pet's aptitudes are the shown ones).
// Each step is saved under build/screenshots/PetScreenEndToEnd/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"

namespace petscreenendtoend_test {

using Tessarine::CPetLayer;
using Tessarine::PetAttributeLayer;
using Tessarine::PetResetLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kPetButton = 3;

class PetScreenEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("pet_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("PetScreenEndToEnd", step); }
    static std::string Label(cocos2d::CCNode* root, int tag) { return TextOf(NodeUtil::getDeepChildByTag(root, tag)); }

    // A tap, then the double-click window passes so the next press stands alone.
    bool Tap(cocos2d::CCNode* node) {
        if (!Click(node)) return false;
        RunFrames(30);
        return true;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(PetScreenEndToEnd, CarryAPetAndKeepARolledReset) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->pets.size() >= 2; })) << Transcript();
    Tessarine::CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);

    // ---- "宠物" opens the attribute page, the carried pet first ----
    Tessarine::MainFuncBtn* petHud = FuncButton(hud, kPetButton);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, petHud));
    ASSERT_TRUE(Tap(petHud));
    CPetLayer* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = Topmost<CPetLayer>()) != nullptr; }, 120));
    ASSERT_TRUE(RunUntil([&] { return Shown(screen->getAttributePage()); }, 60));
    PetAttributeLayer* page = screen->getAttributePage();
    ASSERT_TRUE(screen->getSelectedPet());
    EXPECT_EQ(1u, screen->getSelectedPet()->carried);
    RunFrames(30);
    Shot("attribute");

    // ---- the second pet is carried: 309, it moves first ----
    Tessarine::PetIconCtl* second = dynamic_cast<Tessarine::PetIconCtl*>(screen->getList()->getUnit(1));
    ASSERT_NE(nullptr, second);
    ASSERT_TRUE(Tap(second));
    ASSERT_EQ(1, screen->getSelectedPosition());
    const stl::shared_ptr<Tessarine::QMPetUnit> pet = screen->getSelectedPet();
    ASSERT_TRUE(pet);
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(page, PetAttributeLayer::kCarryButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(309) == 1 && pet->carried == 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(309));
    ASSERT_TRUE(RunUntil([&] { return screen->getSelectedPet() == pet && screen->getSelectedPosition() == 0; }, 60));
    EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(page, PetAttributeLayer::kRestButtonTag)));
    RunFrames(10);
    Shot("carried");

    // ---- reset: roll (312 -> 313), keep it (314 -> 312) ----
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(page, PetAttributeLayer::kResetButtonTag)));
    PetResetLayer* reset = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(reset = page->getResetLayer()); }, 60));
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(reset, PetResetLayer::kRollButtonTag)));
    ASSERT_TRUE(RunUntil([&] {
        return Got(313) == 1 && Shown(NodeUtil::getDeepChildByTag(reset, PetResetLayer::kStrengthRolledTag));
    })) << Transcript();
    EXPECT_EQ(1u, Sent(312));
    const unsigned strength = static_cast<unsigned>(std::atoi(Label(reset, PetResetLayer::kStrengthRolledTag).c_str()));
    const unsigned intelligence =
        static_cast<unsigned>(std::atoi(Label(reset, PetResetLayer::kIntelligenceRolledTag).c_str()));
    const unsigned physique = static_cast<unsigned>(std::atoi(Label(reset, PetResetLayer::kPhysiqueRolledTag).c_str()));
    RunFrames(10);
    Shot("rolled");
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(reset, PetResetLayer::kSureButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(312) == 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(314));
    ASSERT_TRUE(RunUntil([&] { return pet->strengthGrowth == strength * 100; }, 60));
    EXPECT_EQ(intelligence * 100, pet->intelligenceGrowth);
    EXPECT_EQ(physique * 100, pet->muscleGrowth);
    RunFrames(10);
    Shot("kept");
}

}  // namespace petscreenendtoend_test

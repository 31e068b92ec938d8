// The pet screen as a player uses it: the real shell offscreen against the
// devserver, touches pushed into the window. The town's "宠物" button opens
// the pet screen on the attribute page with the carried pet first; another
// pet is carried (309: it moves to the first icon and the screen shows its
// rest button); the reset dialog rolls its aptitudes for the material (312,
// answered by 313 with the rolled values and their ranges) and the roll is
// kept (314, answered by 312: the pet's aptitudes are the shown ones).
// In a second run the carried pet devours what the automatic choice takes,
// after the question about inlaid dans (308: its level and bar rise); the
// star-up page gets both pets from the picker, previews star 5 and raises
// the main pet (319); from the bag an egg hatches (the card, "查看宠物"
// selects the new pet) and a devouring egg opens the devour dialog with it
// chosen, the egg staying in the bag. In a third run the internal-dan tab
// inlays the bag's dan into the carried pet's open slot (317), takes it out
// again (318), gathers a dan (316: it lands in the bag) and opens the second
// acupoint through its dialog (315); another pet's closed first acupoint
// opens on a tap (315).
// Each step is saved under build/screenshots/PetScreenEndToEnd/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/PetWidgets.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/hero/PetInternalDanLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpStarLayer.h"
#include "ui/screens/hero/PetUpgradeLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPetUnit.h"
#include "unit/QMWallet.h"

namespace petscreenendtoend_test {

using Tessarine::CPetInfoLayer;
using Tessarine::CPetLayer;
using Tessarine::PetChooseLayer;
using Tessarine::PetUpStarLayer;
using Tessarine::PetUpgradeLayer;
using Tessarine::PetAttributeLayer;
using Tessarine::PetResetLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kPetButton = 3;
// The star-up tab of the pet screen's layout.
constexpr int kUpStarTabTag = 31013;
constexpr int kInternalDanTabTag = 31012;
// The bag's 狂暴内丹 and the acupoints' material, 护符碎片.
constexpr unsigned kBagDan = 13;
constexpr unsigned kAcupointMaterial = 6;
// The demo bag: a hatching egg (火狐蛋) and a devouring egg (灵宠经验蛋, a stack).
constexpr unsigned kHatchingEgg = 12;
constexpr unsigned kDevouringEgg = 44;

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
    // Opens the pet screen from the HUD; the screen once its attribute page shows.
    CPetLayer* OpenPetScreen() {
        Tessarine::CMainGameLayer* hud = Hud();
        Tessarine::MainFuncBtn* petHud = FuncButton(hud, kPetButton);
        Unfold(hud, petHud);
        CPetLayer* screen = nullptr;
        if (!Tap(petHud) || !RunUntil([&] { return (screen = Topmost<CPetLayer>()) != nullptr; }, 120) ||
            !RunUntil([&] { return Shown(screen->getAttributePage()); }, 60))
            return nullptr;
        return screen;
    }

    // In the open picker, the icon of that pet, tapped, then "确定".
    void PickInPicker(PetChooseLayer* picker, const stl::shared_ptr<Tessarine::QMPetUnit>& pet) {
        Tessarine::CommonPageScroll* list = picker->getList();
        ASSERT_NE(nullptr, list);
        Tessarine::PetIconCtl* icon = nullptr;
        for (unsigned i = 0; i < list->getUnitCounts() && !icon; ++i) {
            Tessarine::PetIconCtl* each = dynamic_cast<Tessarine::PetIconCtl*>(list->getUnit(i));
            if (each && each->getBindPet() == pet) icon = each;
        }
        ASSERT_NE(nullptr, icon);
        ASSERT_TRUE(Tap(icon));
        ASSERT_EQ(pet, picker->getHighlightedPet());
        ASSERT_TRUE(Tap(FindItem(picker, menu_selector(PetChooseLayer::btnSureCallback))));
        ASSERT_TRUE(RunUntil([&] { return !Shown(picker); }, 30));
    }

    // How many of that item the bag holds.
    unsigned Held(unsigned item) {
        const stl::shared_ptr<Tessarine::QMWallet> bag = hero->GetWallet(Tessarine::Wallet_1);
        return bag ? bag->NumOfItem(item) : 0u;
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

TEST_F(PetScreenEndToEnd, DevourStarUpAndEggsFromTheBag) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->pets.size() == 8 && BagSlotOf(*hero, kDevouringEgg) >= 0; }))
        << Transcript();
    // Pets 7 and 8 stand at star 4, of one kind.
    const stl::shared_ptr<Tessarine::QMPetUnit> rising = hero->pets[6];
    const stl::shared_ptr<Tessarine::QMPetUnit> consumed = hero->pets[7];
    CPetLayer* screen = OpenPetScreen();
    ASSERT_NE(nullptr, screen);
    PetAttributeLayer* page = screen->getAttributePage();

    // ---- devour: the automatic choice, the dan question, 308 ----
    const stl::shared_ptr<Tessarine::QMPetUnit> eater = screen->getSelectedPet();
    ASSERT_TRUE(eater);
    ASSERT_EQ(12u, eater->level);
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(page, PetAttributeLayer::kGobbleUpButtonTag)));
    PetUpgradeLayer* devour = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(devour = page->getUpgradeLayer()); }, 60));
    ASSERT_EQ(eater, devour->getPet());
    ASSERT_TRUE(Tap(FindItem(devour, menu_selector(PetUpgradeLayer::btnAutoChooseCallback))));
    // The lowest qualities first, up to the most the pet can hold at the
    // hero's level: pet 5, one devouring egg, pets 2 and 6.
    ASSERT_EQ(4u, devour->getChosen().size());
    EXPECT_EQ("LV:18", Label(devour, PetUpgradeLayer::kLevelTag));
    RunFrames(20);
    Shot("devour_chosen");
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(devour, PetUpgradeLayer::kGobbleUpButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 30));
    RunFrames(10);
    Shot("devour_question");
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Got(308) == 1 && eater->level == 18; })) << Transcript();
    EXPECT_EQ(1u, Sent(308));
    EXPECT_EQ(5u, hero->pets.size());
    ASSERT_TRUE(RunUntil([&] { return devour->getChosen().empty() && Label(devour, PetUpgradeLayer::kLevelTag) == "LV:18"; },
                         30));
    // 7930 experience in all from level 12: level 18 with 970 of the 1440
    // it needs.
    EXPECT_EQ(970u, eater->exp);
    char bar[16];
    std::snprintf(bar, sizeof bar, "%.2f%%", static_cast<double>(static_cast<float>(970.0 / 1440.0 * 100.0)));
    EXPECT_EQ(bar, Label(devour, PetUpgradeLayer::kExpLabelTag));
    // The stack's other eggs come back.
    ASSERT_TRUE(RunUntil([&] { return BagSlotOf(*hero, kDevouringEgg) >= 0; }, 60)) << Transcript();
    RunFrames(20);
    Shot("devoured");
    devour->keyBackClicked();
    RunFrames(10);

    // ---- star-up: both cells from the picker, the preview, 319 ----
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(screen, kUpStarTabTag)));
    PetUpStarLayer* upStar = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(upStar = screen->getUpStarPage()); }, 60));
    ASSERT_TRUE(Tap(upStar->getMainCell()));
    PetChooseLayer* picker = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(picker = upStar->getChooseLayer()); }, 60));
    RunFrames(10);
    Shot("picker");
    ASSERT_NO_FATAL_FAILURE(PickInPicker(picker, rising));
    ASSERT_EQ(rising, upStar->getMainCell()->getBindPet());
    ASSERT_TRUE(Tap(upStar->getSecondCell()));
    ASSERT_TRUE(RunUntil([&] { return Shown(picker); }, 60));
    ASSERT_NO_FATAL_FAILURE(PickInPicker(picker, consumed));
    ASSERT_EQ(consumed, upStar->getSecondCell()->getBindPet());
    EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(upStar, PetUpStarLayer::kNewStarTag)));
    RunFrames(20);
    Shot("upstar_preview");
    ASSERT_TRUE(Tap(FindItem(upStar, menu_selector(PetUpStarLayer::btnPetUpStarCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(319) == 1 && rising->stars == 5; })) << Transcript();
    EXPECT_EQ(1u, Sent(319));
    EXPECT_EQ(4u, hero->pets.size());
    ASSERT_TRUE(RunUntil([&] { return !upStar->getSecondCell()->getBindPet(); }, 30));
    EXPECT_EQ(rising, upStar->getMainCell()->getBindPet());
    EXPECT_FALSE(Shown(NodeUtil::getDeepChildByTag(upStar, PetUpStarLayer::kNewStarTag)));
    RunFrames(20);
    Shot("upstar_done");
    Hud()->closeAllUI();
    RunFrames(30);

    // ---- the bag: an egg hatches; the card's "查看宠物" selects the new pet ----
    ASSERT_NE(nullptr, OpenBag());
    ASSERT_NO_FATAL_FAILURE(UseFromBag("PetScreenEndToEnd", BagSlotOf(*hero, kHatchingEgg), {Tessarine::ItemDescFunc_Hatch}));
    ASSERT_TRUE(RunUntil([&] { return Got(306) == 1 && hero->pets.size() == 5; })) << Transcript();
    const stl::shared_ptr<Tessarine::QMPetUnit> hatched = hero->pets.back();
    CPetInfoLayer* card = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(card = Hud()->getPetInfoLayer()) && card->getPet() == hatched; }, 60));
    RunFrames(20);
    Shot("hatched_card");
    ASSERT_TRUE(Tap(FindItem(card, menu_selector(CPetInfoLayer::btnOpenCallback))));
    ASSERT_TRUE(RunUntil([&] { return (screen = Topmost<CPetLayer>()) != nullptr; }, 60));
    ASSERT_TRUE(RunUntil([&] { return screen->getSelectedPet() == hatched; }, 60));
    RunFrames(20);
    Shot("hatched_selected");
    Hud()->closeAllUI();
    RunFrames(30);

    // ---- a devouring egg from the bag: the devour dialog with it chosen ----
    const long eggSlot = BagSlotOf(*hero, kDevouringEgg);
    ASSERT_GE(eggSlot, 0);
    const size_t sentUses = Sent(69);
    ASSERT_NE(nullptr, OpenBag());
    ASSERT_NO_FATAL_FAILURE(UseFromBag("PetScreenEndToEnd", eggSlot,
                                       {Tessarine::ItemDescFunc_Use, Tessarine::ItemDescFunc_UseAndClose}));
    ASSERT_TRUE(RunUntil([&] { return (screen = Topmost<CPetLayer>()) != nullptr; }, 60));
    page = screen->getAttributePage();
    ASSERT_NE(nullptr, page);
    ASSERT_TRUE(RunUntil([&] { return Shown(devour = page->getUpgradeLayer()); }, 60));
    ASSERT_EQ(1u, devour->getChosen().size());
    EXPECT_EQ(static_cast<uint32_t>(Tessarine::PetGobbleUp_Egg), devour->getChosen()[0]->kind);
    EXPECT_EQ(static_cast<uint32_t>(eggSlot), devour->getChosen()[0]->slot);
    ASSERT_TRUE(RunUntil([&] { return Sent(69) == sentUses + 1; }, 60)) << Transcript();
    RunFrames(30);
    EXPECT_EQ(eggSlot, BagSlotOf(*hero, kDevouringEgg));
    Shot("egg_chosen");
}

TEST_F(PetScreenEndToEnd, InternalDansInlayPickGatherAndAcupoints) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] { return hero->pets.size() == 8 && Held(kBagDan) == 1; })) << Transcript();
    CPetLayer* screen = OpenPetScreen();
    ASSERT_NE(nullptr, screen);
    const stl::shared_ptr<Tessarine::QMPetUnit> pet = screen->getSelectedPet();
    ASSERT_TRUE(pet);
    ASSERT_EQ(0, pet->danSlots[1]);
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(screen, kInternalDanTabTag)));
    Tessarine::PetInternalDanLayer* page = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(page = screen->getInternalDanPage()); }, 60));
    RunFrames(20);
    Shot("dans");

    // ---- the open slot 1: the inlay dialog, the bag's dan, 317 ----
    ASSERT_TRUE(Tap(page->getSlot(1)));
    Tessarine::InternalDanInlayLayer* inlay = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(inlay = page->getInlayLayer()); }, 60));
    ASSERT_EQ(1u, inlay->getTargetSlot());
    Tessarine::PetInternalDanUnitCtl* cell =
        dynamic_cast<Tessarine::PetInternalDanUnitCtl*>(inlay->getList()->getUnit(0));
    ASSERT_NE(nullptr, cell);
    ASSERT_EQ(static_cast<int>(kBagDan), cell->getItemId());
    ASSERT_TRUE(Tap(cell));
    RunFrames(10);
    Shot("inlay_chosen");
    ASSERT_TRUE(Tap(FindItem(inlay, menu_selector(Tessarine::InternalDanInlayLayer::btnInlayCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(317) == 1 && pet->danSlots[1] == static_cast<int>(kBagDan); }))
        << Transcript();
    EXPECT_FALSE(Shown(inlay));
    EXPECT_EQ(0u, Held(kBagDan));
    EXPECT_EQ(static_cast<int>(kBagDan), page->getSlot(1)->getItemId());
    RunFrames(20);
    Shot("inlaid");

    // ---- the filled slot: the pick button, 318: the dan back in the bag ----
    ASSERT_TRUE(Tap(page->getSlot(1)));
    cocos2d::CCNode* pick = NodeUtil::getDeepChildByTag(page, Tessarine::PetInternalDanLayer::kPickButtonTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(pick); }, 30));
    RunFrames(10);
    Shot("pick_offered");
    ASSERT_TRUE(Tap(pick));
    ASSERT_TRUE(RunUntil([&] { return Got(318) == 1 && pet->danSlots[1] == 0 && Held(kBagDan) == 1; }))
        << Transcript();

    // ---- gathering: 316, a dan of the pet's set lands in the bag ----
    const unsigned material = Held(kAcupointMaterial);
    ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(page, Tessarine::PetInternalDanLayer::kGatherButtonTag)));
    Tessarine::GatherInternalDanLayer* gather = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(gather = page->getGatherLayer()); }, 60));
    ASSERT_TRUE(gather->isPreviewing());
    RunFrames(40);
    Shot("gather");
    ASSERT_TRUE(Tap(FindItem(gather, menu_selector(Tessarine::GatherInternalDanLayer::btnSureCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(316) == 1; })) << Transcript();
    EXPECT_FALSE(gather->isPreviewing());
    ASSERT_TRUE(RunUntil([&] { return Held(kAcupointMaterial) == material - 3; }, 60)) << Transcript();
    RunFrames(20);
    Shot("gathered");
    ASSERT_TRUE(Tap(FindItem(gather, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return !Shown(gather); }, 30));
    ASSERT_EQ(screen, Topmost<CPetLayer>());

    // ---- the closed slot 2: its dialog, 315 ----
    ASSERT_LT(pet->danSlots[2], 0);
    ASSERT_TRUE(Tap(page->getSlot(2)));
    Tessarine::OpenPetAcupointLayer* acupoint = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(acupoint = page->getAcupointLayer()); }, 60));
    EXPECT_EQ(2u, acupoint->getAcupoint());
    RunFrames(10);
    Shot("acupoint");
    ASSERT_TRUE(Tap(FindItem(acupoint, menu_selector(Tessarine::OpenPetAcupointLayer::btnSureCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(315) == 1 && pet->danSlots[2] == 0; })) << Transcript();
    EXPECT_FALSE(Shown(acupoint));
    EXPECT_EQ(material - 3 - 4, Held(kAcupointMaterial));

    // ---- another pet's closed slot 1 opens on a tap (315) ----
    const stl::shared_ptr<Tessarine::QMPetUnit> other = hero->pets[1];
    ASSERT_LT(other->danSlots[1], 0);
    Tessarine::PetIconCtl* icon = nullptr;
    for (unsigned i = 0; i < screen->getList()->getUnitCounts() && !icon; ++i) {
        Tessarine::PetIconCtl* each = dynamic_cast<Tessarine::PetIconCtl*>(screen->getList()->getUnit(i));
        if (each && each->getBindPet() == other) icon = each;
    }
    ASSERT_NE(nullptr, icon);
    ASSERT_TRUE(Tap(icon));
    ASSERT_EQ(other, screen->getSelectedPet());
    ASSERT_TRUE(Tap(page->getSlot(1)));
    ASSERT_TRUE(RunUntil([&] { return Got(315) == 2 && other->danSlots[1] == 0; })) << Transcript();
    RunFrames(20);
    Shot("acupoint_opened");
}

}  // namespace petscreenendtoend_test

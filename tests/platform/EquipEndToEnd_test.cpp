// The equipment panel and the bag as a player uses them: the real shell
// offscreen against the devserver, touches pushed into the window as mouse
// events and typing as text input. From the town the HUD's bag opens the
// panel with the bag beside it; a locked cell offers five more slots for
// copper (81) and the bag grows; sorting (65) reorders it; a sword from the
// bag goes on through its popup (69) and shows on the panel; the page's
// link opens the role panel; its fashion link opens the costumes, and one
// is worn (367); the rename card renames the hero (390). Last, a player in
// the town is looked at (52 ... 53) and its panel opens beside its role
// panel. Each step is saved under build/screenshots/EquipEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "platform/InputView.h"
#include "platform/ShellRunSupport.h"
#include "cocos2d/CCProgressTimer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTextField.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/equip/BuddyEquipUnitLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/FashionLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPlayerUnit.h"
#include "unit/QMWallet.h"

namespace equipendtoend_test {

using Tessarine::BuddyEquipUnitLayer;
using Tessarine::CEquipLayer;
using Tessarine::CKitbagLayer;
using Tessarine::CMainGameLayer;
using Tessarine::CTargetEquipLayer;
using Tessarine::ChangeNameLayer;
using Tessarine::FashionLayer;
using Tessarine::ItemDescCtl;
using Tessarine::ItemIconCtl;
using Tessarine::RoleAttLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the shopkeeper the hero enters beside, the player who
// stands still in the town (town.xml), the sword and the rename card.
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kStandingPlayer = 203;
constexpr unsigned kSword = 1;
constexpr unsigned kRenameCard = 19;

class EquipEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("equip_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("EquipEndToEnd", step); }

    long SlotOf(unsigned item) { return BagSlotOf(*hero, item); }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(EquipEndToEnd, BagEquipmentFashionRenameAndAnotherPlayer) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    const stl::shared_ptr<Tessarine::QMWallet> bagWallet = hero->GetWallet(Tessarine::Wallet_1);
    ASSERT_NE(nullptr, bagWallet.get());
    ASSERT_TRUE(RunUntil([&] { return bagWallet->get_SlotCount() == 30 && SlotOf(kRenameCard) >= 0; })) << Transcript();
    RunFrames(60);

    // The HUD's bag (in the function row the total button unfolds): the
    // panel full screen, the bag beside it, 100 cells.
    cocos2d::CCMenuItem* bagButton = FindItem(Hud(), menu_selector(CMainGameLayer::btnBagCallback));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagTotalButton)));
    ASSERT_TRUE(RunUntil([&] { return Shown(bagButton); }, 60));
    RunFrames(40);
    ASSERT_TRUE(Click(bagButton));
    ASSERT_TRUE(RunUntil([&] { return Topmost<CKitbagLayer>() != nullptr; }, 60));
    CKitbagLayer* bag = Topmost<CKitbagLayer>();
    CEquipLayer* panel = Hud()->getEquipLayer();
    ASSERT_NE(nullptr, panel);
    EXPECT_TRUE(Shown(panel));
    BuddyEquipUnitLayer* page = panel->GetBuddyEquipUnitLayer();
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(hero.get(), page->getUnit().get());
    ASSERT_NE(nullptr, bag->getCell(99));
    EXPECT_EQ(nullptr, bag->getCell(100));
    RunFrames(30);
    Shot("bag");

    // A locked cell on the second page: the offer of five slots for copper,
    // confirmed; the server adds them (81) and the hint moves on a row.
    Tessarine::CommonPageScroll* scroll = bag->getPageScroll();
    ASSERT_NE(nullptr, scroll);
    ASSERT_NO_FATAL_FAILURE(ToBagPage(bag, 30 / CellsPerPage(scroll)));
    ASSERT_TRUE(Click(bag->getCell(32)));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    RunFrames(20);
    Shot("unlock_offer");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(81) == 1 && bagWallet->get_SlotCount() == 35; })) << Transcript();
    RunFrames(10);
    cocos2d::CCNode* lockRow = bag->getCell(39)->getChildByTag(CKitbagLayer::kLockRowTag);
    ASSERT_NE(nullptr, lockRow);
    EXPECT_TRUE(lockRow->getChildByTag(CKitbagLayer::kUnlockHintTag)->isVisible());
    EXPECT_EQ(nullptr, bag->getCell(34)->getChildByTag(CKitbagLayer::kLockRowTag));
    RunFrames(30);
    Shot("unlocked");

    // Sorting: the server's answer (65) sorts the bag; the swords come first.
    ASSERT_TRUE(Click(FindItem(bag, menu_selector(CKitbagLayer::btnSortBagCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(65) == 1; }, 300)) << Transcript();
    RunFrames(30);
    EXPECT_EQ(0, SlotOf(kSword));
    Shot("sorted");

    // The best sword on: the popup's equip (69); the panel's first icon
    // shows it and the worn one comes back to the bag.
    const stl::shared_ptr<Tessarine::QMGoods> best = (*bagWallet)[0];
    ASSERT_TRUE(best);
    ASSERT_NO_FATAL_FAILURE(UseFromBag("EquipEndToEnd", 0, {Tessarine::ItemDescFunc_Equip}));
    ASSERT_TRUE(RunUntil([&] { return Sent(69) == 1 && page->getIcon(0)->getGoods() &&
                                      page->getIcon(0)->getGoods()->get_ForgeLev() == best->get_ForgeLev(); },
                         300))
        << Transcript();
    RunFrames(30);
    Shot("equipped");
    // The server's sum follows the change, and it is the client's.
    ASSERT_TRUE(RunUntil([&] {
        return Transcript().find("SynchSingleData n1=65560") != std::string::npos &&
               hero->get_SingleValue(Tessarine::SVC_Combat) == static_cast<uint32_t>(hero->CombatValue_TotalValue());
    }, 300)) << hero->get_SingleValue(Tessarine::SVC_Combat) << " " << hero->CombatValue_TotalValue() << Transcript();
    EXPECT_NE(8964, hero->CombatValue_TotalValue()) << "the forged sword went";

    // The page's link to the role panel.
    ASSERT_TRUE(Click(FindItem(page, menu_selector(BuddyEquipUnitLayer::btnLink2AttCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<RoleAttLayer>() != nullptr; }, 60));
    EXPECT_EQ(3, app->getBagMode());
    RunFrames(30);
    Shot("role_panel");

    // Costumes from the page: the third is chosen and worn (367).
    ASSERT_TRUE(Click(FindItem(page, menu_selector(BuddyEquipUnitLayer::btnLink2FashionCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<FashionLayer>() != nullptr; }, 60));
    FashionLayer* fashion = Topmost<FashionLayer>();
    RunFrames(30);
    std::vector<Tessarine::FashionUnitCtl*> costumes;
    FindAll(fashion->getGrid(), costumes);
    ASSERT_GE(costumes.size(), 2u);
    ASSERT_TRUE(Click(costumes[1]));
    ASSERT_TRUE(RunUntil([&] { return fashion->getChosenCell() == costumes[1]; }, 30));
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(fashion, FashionLayer::kDressButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(367) >= 1 && hero->fashionClassify != 0; }, 300)) << Transcript();
    RunFrames(30);
    Shot("costume_worn");
    ASSERT_TRUE(Click(FindItem(fashion, menu_selector(FashionLayer::btnCloseCallback))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<FashionLayer>() == nullptr; }, 60));

    // Back to the bag: the rename card, a new name, 390; the name label.
    Hud()->btnBagCallback(nullptr);
    ASSERT_TRUE(RunUntil([&] { return Topmost<CKitbagLayer>() != nullptr; }, 60));
    const long card = SlotOf(kRenameCard);
    ASSERT_GE(card, 0);
    ASSERT_NO_FATAL_FAILURE(UseFromBag("EquipEndToEnd", card, {Tessarine::ItemDescFunc_Use, Tessarine::ItemDescFunc_UseAndClose}));
    ASSERT_TRUE(RunUntil([&] { return Topmost<ChangeNameLayer>() != nullptr; }, 60));
    ChangeNameLayer* rename = Topmost<ChangeNameLayer>();
    // A single click is told once the double-click time has passed.
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(rename, ChangeNameLayer::kNameFieldTag)));
    ASSERT_TRUE(RunUntil([] { return Tessarine::InputView::current() != nullptr; }, 60));
    // The box holds its prompt "请输入角色名称" as text.
    ASSERT_NO_FATAL_FAILURE(Type(7, "新名字"));
    RunFrames(10);
    Shot("rename");
    ASSERT_TRUE(Click(FindItem(rename, menu_selector(ChangeNameLayer::btnConfirmCallback))));
    ASSERT_TRUE(RunUntil([&] { return Got(390) == 1 && hero->get_ShowName() == "新名字"; }, 300)) << Transcript();
    RunFrames(30);
    Shot("renamed");
    Hud()->closeAllUI();
    RunFrames(30);

    // Another player: a tap on it walks the hero up to it, a second tap
    // picks it; the target's details (52 ... 53), then its panel and role
    // panel.
    Tessarine::MainGameScene* town = Town();
    ASSERT_NE(nullptr, town);
    const stl::shared_ptr<Tessarine::QMUnit> other = town->getWorldScene()->m_Units[kStandingPlayer];
    ASSERT_NE(nullptr, other.get());
    ASSERT_NE(nullptr, other->GetActionShape());
    const cocos2d::CCPoint onPlayer = other->GetActionShape()->get_Location() + cocos2d::CCPoint(0, 40);
    ASSERT_TRUE(ClickAt(OnScreen(*town, onPlayer)));
    ASSERT_TRUE(RunUntil([&] { return hero->move.IsMoving(); }, 60));
    ASSERT_TRUE(RunUntil([&] { return !hero->move.IsMoving(); }));
    cocos2d::CCNode* details = NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagTargetDetails);
    ASSERT_TRUE(ClickAt(OnScreen(*town, onPlayer)));
    ASSERT_TRUE(RunUntil([&] { return Shown(details); }, 120));
    RunFrames(20);
    Shot("player_picked");
    ASSERT_TRUE(Click(details));
    ASSERT_TRUE(RunUntil([&] { return Topmost<RoleAttLayer>() != nullptr && Sent(53) == 2; }, 600)) << Transcript();
    CTargetEquipLayer* target = Hud()->getTargetEquipLayer();
    ASSERT_NE(nullptr, target);
    EXPECT_TRUE(Shown(target));
    EXPECT_EQ(4, app->getBagMode());
    std::vector<BuddyEquipUnitLayer*> pages;
    FindAll(target, pages);
    ASSERT_EQ(1u, pages.size());
    EXPECT_EQ("富甲一方", TextOf(NodeUtil::getDeepChildByTag(pages[0], BuddyEquipUnitLayer::kNameTag)));
    ASSERT_TRUE(pages[0]->getIcon(0)->getGoods());
    EXPECT_EQ(kSword, pages[0]->getIcon(0)->getGoods()->item->ID);
    EXPECT_FALSE(Shown(pages[0]->getLevelBar()));
    RunFrames(30);
    Shot("other_player");
}

}  // namespace equipendtoend_test

// The tour of the hero's own screens, the shops and payment: each opened from
// its button the way a player opens it, every tab looked at, closed again.
// The shots go to build/screenshots/Tour/.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCMenuItem.h"
#include "platform/TourSupport.h"
#include "tables/PopulaceAttribute.h"
#include "subject/CFamousPersonSubject.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/FamousWidgets.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/equip/ChangeNameLayer.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/FashionLayer.h"
#include "ui/screens/equip/MagicEquipLayer.h"
#include "ui/screens/equip/RoleAttLayer.h"
#include "ui/screens/hero/FamousInfoLayer.h"
#include "ui/screens/hero/FamousLayer.h"
#include "ui/screens/hero/OriginalspiritLayer.h"
#include "ui/screens/hero/PetAttributeLayer.h"
#include "ui/screens/hero/PetLayer.h"
#include "ui/screens/hero/PetUpgradeLayer.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/shop/CFirstPayLayer.h"
#include "ui/screens/shop/CSetUpLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "ui/screens/shop/CVIPLayer.h"
#include "ui/screens/shop/ChargeMainLayer.h"
#include "ui/screens/shop/StoreComfirmLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "unit/QMHeroUnit.h"

namespace tourheroequipment_test {

using Tessarine::CMainGameLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world (town.xml): the shopkeeper the hero enters beside, the
// treasure dealer; in the bag a hatching egg (火狐蛋) and the rename card.
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kTreasureDealerUnit = 107;
constexpr unsigned kHatchingEgg = 12;
constexpr unsigned kRenameCard = 19;
// The skill screen's rage tab, the pet screen's tabs and the famous
// roster's 隋 page with 诸葛亮.
constexpr int kSkillXPTab = 31300;
constexpr int kPetAttributeTab = 31011;
constexpr int kPetInternalDanTab = 31012;
constexpr int kPetUpStarTab = 31013;
constexpr int kFamousMakeTab = 17010;
constexpr int kFamousFirstDynastyTab = 17060;
constexpr unsigned kSuiPage = 1;
constexpr unsigned kZhuge = 3;

class TourHeroEquipment : public tour_support::TourRun {
protected:
    void TearDown() override {
        hero.reset();
        TourRun::TearDown();
    }

    // The back key once for each screen open, as a player leaves them: each
    // press closes the topmost screen with its side panel, as its X does,
    // and the last leaves the town bare.
    void CloseAll(const std::string& name, size_t screens = 1) {
        for (size_t i = 0; i < screens; ++i) {
            const size_t before = Hud()->getUIStack().size();
            ASSERT_GT(before, 0u) << name << ": nothing left for press " << i + 1;
            PressBack();
            EXPECT_TRUE(RunUntil([&] { return Hud()->getUIStack().size() < before; }, 60))
                << name << ": press " << i + 1 << " closed nothing";
            RunFrames(10);
        }
        EXPECT_TRUE(Hud()->getUIStack().empty()) << name << ": still open after " << screens << " presses";
        RunFrames(20);
    }
    // A dialog over a screen (inside it, or stacked on it) closed by the
    // back key; the screen stays on top.
    template <class Screen>
    void CloseInside(cocos2d::CCNode* dialog, const std::string& name) {
        Screen* screen = nullptr;
        for (const CMainGameLayer::ui_stack_info& entry : Hud()->getUIStack())
            if (Screen* found = dynamic_cast<Screen*>(entry.node)) screen = found;
        ASSERT_NE(nullptr, screen) << name;
        PressBack();
        EXPECT_TRUE(RunUntil([&] { return !Shown(dialog); }, 60)) << name << ": did not close";
        RunFrames(10);
        EXPECT_TRUE(Topmost<Screen>() == screen && Shown(screen)) << name << ": its screen closed with it";
    }
    // A press outside the shown item popup closes it.
    void ClosePopup(const std::string& name) {
        Tessarine::ItemDescCtl* popup = Popup();
        ASSERT_NE(nullptr, popup) << name;
        ClickAt(cocos2d::CCPoint(20, 620));
        EXPECT_TRUE(RunUntil([&] { return Popup() == nullptr; }, 60)) << name << ": the popup stays";
    }
    // The back key on the shown item popup closes the popup only: the
    // screens under it stay open.
    void ClosePopupWithBack(const std::string& name) {
        ASSERT_NE(nullptr, Popup()) << name;
        const size_t screens = Hud()->getUIStack().size();
        ASSERT_TRUE(PressBack());
        EXPECT_TRUE(RunUntil([&] { return Popup() == nullptr; }, 60)) << name << ": the popup stays";
        RunFrames(10);
        EXPECT_EQ(screens, Hud()->getUIStack().size()) << name << ": the back key closed a screen as well";
    }
    template <class T>
    void ExpectClosed(const std::string& name, cocos2d::CCNode* closeButton = nullptr) {
        EXPECT_TRUE(CloseTop<T>(closeButton)) << name << ": did not close";
        RunFrames(20);
    }

    // The fashion screen's figures are the role screen's without the costume
    // bonus, and say so: the costume that the hero's VIP level opens, pressed,
    // shows the bonus that makes up the difference.
    void ExpectFashionAddsUpToTheRole() {
        Tessarine::FashionLayer* fashion = Topmost<Tessarine::FashionLayer>();
        ASSERT_NE(nullptr, fashion);
        ASSERT_EQ(static_cast<size_t>(Tessarine::FashionLayer::kStatCount), roleStats.size()) << "the role screen first";
        cocos2d::CCNode* first = NodeUtil::getDeepChildByTag(fashion, Tessarine::FashionLayer::kHeroStatFirstTag);
        ASSERT_NE(nullptr, first);
        EXPECT_EQ("不含时装", ColumnHead(fashion, first)) << "the column of the figures without the costume";
        const uint32_t vip = hero->get_SingleValue(Tessarine::SVC_Vip);
        Tessarine::FashionUnitCtl* carried = nullptr;
        std::vector<Tessarine::FashionUnitCtl*> cells;
        FindAll(NodeUtil::getDeepChildByTag(fashion, Tessarine::FashionLayer::kGridTag), cells);
        for (Tessarine::FashionUnitCtl* cell : cells)
            if (cell->getFashion() && cell->getFashion()->VipLevel <= vip &&
                (!carried || cell->getFashion()->VipLevel > carried->getFashion()->VipLevel))
                carried = cell;
        ASSERT_NE(nullptr, carried);
        ASSERT_TRUE(Tap(carried));
        ASSERT_TRUE(Within(30, [&] { return carried->isChosen(); }));
        RunFrames(10);
        Shot("fashion_of_the_vip_level");
        for (int i = 0; i < Tessarine::FashionLayer::kStatCount; ++i) {
            const int base = std::atoi(
                TextOf(NodeUtil::getDeepChildByTag(fashion, Tessarine::FashionLayer::kHeroStatFirstTag + i)).c_str());
            cocos2d::CCNode* bonusLabel = NodeUtil::getDeepChildByTag(fashion, Tessarine::FashionLayer::kBonusFirstTag + i);
            const int bonus = Shown(bonusLabel) ? std::atoi(TextOf(bonusLabel).c_str() + 1) : 0;
            EXPECT_EQ(roleStats[i], base + bonus) << "stat " << i << ": " << base << " and +" << bonus;
        }
    }
    // The text of the label heading the column of node: the nearest shown
    // label above it whose middle is over the node's.
    std::string ColumnHead(cocos2d::CCNode* root, cocos2d::CCNode* node) {
        const cocos2d::CCPoint at = node->convertToWorldSpace(
            cocos2d::CCPoint(node->getContentSize().width / 2, node->getContentSize().height / 2));
        std::vector<Tessarine::CTTFLabel*> labels;
        FindAll(root, labels);
        std::string head;
        float nearest = 1e9f;
        for (Tessarine::CTTFLabel* label : labels) {
            if (!Shown(label) || label == node) continue;
            const cocos2d::CCPoint middle = label->convertToWorldSpace(
                cocos2d::CCPoint(label->getContentSize().width / 2, label->getContentSize().height / 2));
            if (std::abs(middle.x - at.x) > 10 || middle.y <= at.y || middle.y - at.y >= nearest) continue;
            nearest = middle.y - at.y;
            head = TextOf(label);
        }
        return head;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
    // The role screen's physical and magic attack and defence, life and
    // critical, as the fashion screen lists them.
    std::vector<int> roleStats;
    static constexpr int kRoleStatTags[] = {
        Tessarine::RoleAttLayer::kPhysicAttackTag, Tessarine::RoleAttLayer::kPhysicDefenceTag,
        Tessarine::RoleAttLayer::kMagicAttackTag,  Tessarine::RoleAttLayer::kMagicDefenceTag,
        Tessarine::RoleAttLayer::kLifeTag,         Tessarine::RoleAttLayer::kCriticalTag};
};

TEST_F(TourHeroEquipment, HeroEquipmentShopsAndPayment) {
    const auto started = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] {
        return hero->famousSubject && hero->famousSubject->getUnitByID(kZhuge) &&
               BagSlotOf(*hero, kHatchingEgg) >= 0 && Got(380) >= 1;
    })) << Transcript();
    RunFrames(60);

    // ---- the bag beside the equipment, one cell's popup ----
    Tessarine::CKitbagLayer* bag =
        OpenFromHud<Tessarine::CKitbagLayer>(menu_selector(CMainGameLayer::btnBagCallback), "bag");
    ASSERT_NE(nullptr, bag);
    EXPECT_TRUE(Shown(Hud()->getEquipLayer()));
    ASSERT_TRUE(Tap(bag->getCell(0)));
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 120));
    RunFrames(20);
    ExpectOnShow(Popup(), "bag_item");
    ASSERT_NO_FATAL_FAILURE(ClosePopup("bag_item"));
    ASSERT_TRUE(Tap(bag->getCell(0)));
    ASSERT_TRUE(RunUntil([&] { return Popup() != nullptr; }, 120));
    ASSERT_NO_FATAL_FAILURE(ClosePopupWithBack("bag_item"));
    CloseAll("bag");

    // ---- the role panel beside the equipment, from the role and the head ----
    EXPECT_NE(nullptr,
              OpenFromHud<Tessarine::RoleAttLayer>(menu_selector(CMainGameLayer::btnRoleCallback), "role"));
    EXPECT_TRUE(Shown(Hud()->getEquipLayer()));
    for (int tag : kRoleStatTags)
        roleStats.push_back(std::atoi(TextOf(NodeUtil::getDeepChildByTag(Hud(), tag)).c_str()));
    CloseAll("role");
    EXPECT_NE(nullptr,
              OpenFromHud<Tessarine::RoleAttLayer>(menu_selector(CMainGameLayer::btnHeadCallback), "head"));
    CloseAll("head");

    // ---- the forge and its tabs ----
    Tessarine::CEquipmentForgeLayer* forge = OpenFromHud<Tessarine::CEquipmentForgeLayer>(
        menu_selector(CMainGameLayer::btnEquipCallback), "forge");
    VisitTabs(forge,
              {{Tessarine::CEquipmentForgeLayer::kAdvanceTabTag, "advance"},
               {Tessarine::CEquipmentForgeLayer::kGemTabTag, "gem"},
               {Tessarine::CEquipmentForgeLayer::kComposeTabTag, "gem_compose"},
               {Tessarine::CEquipmentForgeLayer::kForgeTabTag, "forge"}},
              "forge");
    ExpectClosed<Tessarine::CEquipmentForgeLayer>("forge");

    // ---- the magic equipment ----
    Tessarine::CMagicEquipLayer* magic = OpenFromHud<Tessarine::CMagicEquipLayer>(
        menu_selector(CMainGameLayer::btnScdbtnMagicEqiupCallback), "magic_equip");
    VisitTabs(magic, Tessarine::CMagicEquipLayer::kTabsTag, {{2, "grade"}, {1, "star"}}, "magic_equip");
    ExpectClosed<Tessarine::CMagicEquipLayer>("magic_equip");

    // ---- the skills ----
    Tessarine::CSkillLayer* skills =
        OpenFromHud<Tessarine::CSkillLayer>(menu_selector(CMainGameLayer::btnSkillCallback), "skill");
    VisitTabs(skills,
              {{Tessarine::CSkillLayer::kPassiveTabTag, "passive"},
               {kSkillXPTab, "xp"},
               {Tessarine::CSkillLayer::kActiveTabTag, "active"}},
              "skill");
    ExpectClosed<Tessarine::CSkillLayer>("skill");

    // ---- the pets: the tabs, the devour and reset dialogs of the attributes ----
    Tessarine::CPetLayer* pets =
        OpenFromHud<Tessarine::CPetLayer>(menu_selector(CMainGameLayer::btnPetCallback), "pet");
    ASSERT_NE(nullptr, pets);
    VisitTabs(
        pets,
        {{kPetInternalDanTab, "internal_dan"}, {kPetUpStarTab, "up_star"}, {kPetAttributeTab, "attribute"}},
        "pet");
    Tessarine::PetAttributeLayer* page = pets->getAttributePage();
    ASSERT_TRUE(RunUntil([&] { return Shown(page); }, 60));
    for (const auto& sub : std::vector<std::pair<int, std::string>>{
             {Tessarine::PetAttributeLayer::kGobbleUpButtonTag, "pet_devour"},
             {Tessarine::PetAttributeLayer::kResetButtonTag, "pet_reset"}}) {
        ASSERT_TRUE(Tap(NodeUtil::getDeepChildByTag(page, sub.first))) << sub.second;
        Tessarine::CommonLayer* dialog = nullptr;
        ASSERT_TRUE(RunUntil(
            [&] {
                dialog = sub.first == Tessarine::PetAttributeLayer::kResetButtonTag
                             ? static_cast<Tessarine::CommonLayer*>(page->getResetLayer())
                             : static_cast<Tessarine::CommonLayer*>(page->getUpgradeLayer());
                return Shown(dialog);
            },
            60))
            << sub.second;
        RunFrames(20);
        ExpectOnShow(dialog, sub.second);
        CloseInside<Tessarine::CPetLayer>(dialog, sub.second);
    }
    ExpectClosed<Tessarine::CPetLayer>("pet");

    // ---- the pet card, from hatching the egg in the bag ----
    ASSERT_NE(nullptr, OpenFromHud<Tessarine::CKitbagLayer>(menu_selector(CMainGameLayer::btnBagCallback),
                                                            "bag_again"));
    ASSERT_NO_FATAL_FAILURE(
        UseFromBag("Tour", BagSlotOf(*hero, kHatchingEgg), {Tessarine::ItemDescFunc_Hatch}));
    Tessarine::CPetInfoLayer* card = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(card = Hud()->getPetInfoLayer()); }, 300)) << Transcript();
    RunFrames(20);
    ExpectOnShow(card, "pet_card");
    ExpectClosed<Tessarine::CPetInfoLayer>("pet_card");

    // ---- the rename dialog, from the rename card in the bag (the settings offer none) ----
    ASSERT_NO_FATAL_FAILURE(UseFromBag("Tour", BagSlotOf(*hero, kRenameCard),
                                       {Tessarine::ItemDescFunc_Use, Tessarine::ItemDescFunc_UseAndClose}));
    Tessarine::ChangeNameLayer* rename = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (rename = Topmost<Tessarine::ChangeNameLayer>()) != nullptr; }, 120));
    RunFrames(20);
    ExpectOnShow(rename, "change_name");
    ExpectClosed<Tessarine::ChangeNameLayer>("change_name");
    CloseAll("bag_again");

    // ---- the original spirit ----
    EXPECT_NE(nullptr, OpenFromHud<Tessarine::OriginalspiritLayer>(
                           menu_selector(CMainGameLayer::btnOriginalCallback), "original_spirit"));
    ExpectClosed<Tessarine::OriginalspiritLayer>("original_spirit");

    // ---- the famous persons: the tabs, a person's details ----
    Tessarine::CFamousLayer* famous =
        OpenFromHud<Tessarine::CFamousLayer>(menu_selector(CMainGameLayer::btnFamousCallback), "famous");
    ASSERT_NE(nullptr, famous);
    VisitTabs(famous,
              {{Tessarine::CFamousLayer::kVisitTabTag, "visit"},
               {Tessarine::CFamousLayer::kFormationTabTag, "formation"},
               {Tessarine::CFamousLayer::kSkillTabTag, "skill"},
               {kFamousMakeTab, "roster"},
               {kFamousFirstDynastyTab + static_cast<int>(kSuiPage), "sui"}},
              "famous");
    Tessarine::FamousItemIconCtl* zhuge = nullptr;
    for (unsigned i = 0; i < famous->getCardCount() && !zhuge; ++i)
        if (famous->getCard(i) && famous->getCard(i)->getTag() == static_cast<int>(kZhuge))
            zhuge = famous->getCard(i);
    ASSERT_NE(nullptr, zhuge);
    ASSERT_TRUE(Tap(FindItem(zhuge, menu_selector(Tessarine::FamousItemIconCtl::btnFamousExchange))));
    Tessarine::FamousInfoLayer* info = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(info = famous->getInfoLayer()); }, 120));
    RunFrames(40);
    ExpectOnShow(info, "famous_details");
    CloseInside<Tessarine::CFamousLayer>(info, "famous_details");
    ExpectClosed<Tessarine::CFamousLayer>("famous");

    // ---- the costumes ----
    EXPECT_NE(nullptr, OpenFromHud<Tessarine::FashionLayer>(menu_selector(CMainGameLayer::btnFashionCallback),
                                                            "fashion"));
    ExpectFashionAddsUpToTheRole();
    ExpectClosed<Tessarine::FashionLayer>("fashion");

    // ---- the shopkeeper's shop beside the bag, both tabs ----
    ASSERT_TRUE(Command<Tessarine::PopulaceFunction_Shop_Effector>(kShopkeeperUnit, "shop"));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CKitbagLayer>() != nullptr; }, 120));
    Tessarine::CShopLayer* shop = Hud()->getShopLayer();
    RunFrames(20);
    ExpectOnShow(shop, "shop");
    VisitTabs(shop, Tessarine::CShopLayer::kTabTag, {{2, "buy_back"}, {1, "buy"}}, "shop");
    CloseAll("shop");  // the shop took the place of the shopkeeper's dialog

    // ---- the treasure dealer's shop ----
    ASSERT_TRUE(
        Command<Tessarine::PopulaceFunction_TreasureShop_Effector>(kTreasureDealerUnit, "treasure_shop"));
    Tessarine::CTreasureShopLayer* treasure = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            treasure = Hud()->getTreasureShopLayer();
            return Topmost<Tessarine::CKitbagLayer>() && treasure && treasure->getCell(0);
        },
        300))
        << Transcript();
    RunFrames(20);
    ExpectOnShow(treasure, "treasure_shop");
    CloseAll("treasure_shop", 2);

    // ---- VIP, and the charge screen from it ----
    Tessarine::CVIPLayer* vip =
        OpenFromHud<Tessarine::CVIPLayer>(menu_selector(CMainGameLayer::btnVIPCallback), "vip");
    ASSERT_NE(nullptr, vip);
    EXPECT_NE(nullptr,
              OpenFrom<Tessarine::ChargeMainLayer>(
                  FindItem(vip, menu_selector(Tessarine::CVIPLayer::btnRechargeCallback)), "vip_charge"));
    CloseAll("vip", 2);

    // ---- the charge screen from the HUD ----
    EXPECT_NE(nullptr, OpenFromHud<Tessarine::ChargeMainLayer>(
                           menu_selector(CMainGameLayer::btnOpenChargeCallback), "charge"));
    ExpectClosed<Tessarine::ChargeMainLayer>("charge");

    // ---- the store (on the server's answer), its tabs, a goods' confirmation cancelled ----
    Tessarine::StoreLayer* store =
        OpenFromHud<Tessarine::StoreLayer>(menu_selector(CMainGameLayer::btnOpenStoreCallback), "store");
    ASSERT_NE(nullptr, store);
    ASSERT_TRUE(RunUntil([&] { return Got(377) >= 1; }, 300)) << Transcript();
    VisitTabs(store,
              {{Tessarine::StoreLayer::kFirstTabTag + Tessarine::StoreLayer::kTabTagStep, "page2"},
               {Tessarine::StoreLayer::kFirstTabTag, "page1"}},
              "store");
    std::vector<Tessarine::StoreGoodsInfoCtl*> goods;
    FindAll(store->getPageScroll(), goods);
    ASSERT_FALSE(goods.empty());
    Tessarine::StoreComfirmLayer* confirm = OpenFrom<Tessarine::StoreComfirmLayer>(goods[0], "store_confirm");
    ASSERT_NE(nullptr, confirm);
    const size_t bought = Sent(378);
    ExpectClosed<Tessarine::StoreComfirmLayer>(
        "store_confirm", NodeUtil::getDeepChildByTag(confirm, Tessarine::StoreComfirmLayer::kCloseTag));
    EXPECT_EQ(bought, Sent(378)) << "a cancelled confirmation buys nothing";
    ExpectClosed<Tessarine::StoreLayer>("store");

    // ---- the settings ----
    EXPECT_NE(nullptr,
              OpenFromHud<Tessarine::CSetUpLayer>(menu_selector(CMainGameLayer::btnSetUpCallback), "set_up"));
    ExpectClosed<Tessarine::CSetUpLayer>("set_up");
    EXPECT_TRUE(Hud()->getUIStack().empty());

    std::cout << "[ tour time ] "
              << std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started)
                     .count()
              << " s\n";
}

// A hero who has never paid has the first-pay button in place of the charge
// button; its screen leads to charging.
TEST_F(TourHeroEquipment, FirstPayBeforeTheFirstCharge) {
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith("hero.xml", "TotalGold=\"500\"", "TotalGold=\"0\"")));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    ASSERT_TRUE(RunUntil([&] { return Got(380) >= 1; })) << Transcript();
    RunFrames(60);
    Tessarine::CFirstPayLayer* firstPay = OpenFromHud<Tessarine::CFirstPayLayer>(
        menu_selector(CMainGameLayer::btnOpenFirstPayCallback), "first_pay");
    ASSERT_NE(nullptr, firstPay);
    EXPECT_NE(nullptr, OpenFrom<Tessarine::ChargeMainLayer>(
                           FindItem(firstPay, menu_selector(Tessarine::CFirstPayLayer::btnCharge)),
                           "first_pay_charge"));
    CloseAll("first_pay");  // the charge screen takes the first-pay screen's place
}

}  // namespace tourheroequipment_test

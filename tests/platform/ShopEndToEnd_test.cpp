// The shops, the store, the VIP screen, charging and the settings as a player
// uses them: the real shell offscreen against the devserver, touches pushed
// into the window as mouse events. The shopkeeper's shop opens beside the bag:
// goods are bought (83), sold from the bag (69) and bought back from the
// buy-back tab; the treasure dealer's list comes (70), a goods is bought and
// the list refreshed for gold (71). The HUD's store asks its version (374),
// fetches the goods (377), and a goods is bought through the confirmation
// (378), once more than its limit allows. The VIP screen buys its gift (379).
// The charge screen pays a product through the publisher; the payment the
// server then books (gold, total charge, charge record) changes the screen.
// The first-pay screen leads to charging; the settings choose 20 players,
// forget the gold confirmations and return to the login. Another run quits
// the game from the settings. Each step is saved under
// build/screenshots/ShopEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCDirector.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCScene.h"
#include "platform/PublisherService.h"
#include "platform/ShellRunSupport.h"
#include "tables/PopulaceAttribute.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/LoginScene.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/equip/CKitbagLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/InteractiveLayer.h"
#include "ui/screens/main/MainGameScene.h"
#include "ui/screens/shop/CFirstPayLayer.h"
#include "ui/screens/shop/CSetUpLayer.h"
#include "ui/screens/shop/CShopLayer.h"
#include "ui/screens/shop/CTreasureShopLayer.h"
#include "ui/screens/shop/CVIPLayer.h"
#include "ui/screens/shop/ChargeMainLayer.h"
#include "ui/screens/shop/StoreComfirmLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace shopendtoend_test {

using Tessarine::CKitbagLayer;
using Tessarine::CMainGameLayer;
using Tessarine::InteractiveLayer;
using Tessarine::ItemDescCtl;
using Tessarine::ItemIconCtlForSell;
using Tessarine::MessageLayer;
namespace NodeUtil = Tessarine::NodeUtil;

// The sample world: the shopkeeper the hero enters beside and the treasure
// dealer (town.xml), the pill the shopkeeper's first row sells.
constexpr unsigned kShopkeeperUnit = 101;
constexpr unsigned kTreasureDealerUnit = 107;
constexpr unsigned kPill = 2;

class ShopEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("shop_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("ShopEndToEnd", step); }

    void EnterTown() {
        ASSERT_NO_FATAL_FAILURE(Launch());
        ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
        hero = app->getLeadHero();
        ASSERT_NE(nullptr, hero.get());
        const stl::shared_ptr<Tessarine::QMWallet> bag = hero->GetWallet(Tessarine::Wallet_1);
        ASSERT_TRUE(RunUntil([&] { return bag && bag->get_SlotCount() == 30 && Got(380) == 1; })) << Transcript();
        RunFrames(60);
    }

    // A tap on the NPC: the hero walks up and its dialog opens; then its
    // command that runs a function of kind F.
    template <class F>
    void OpenNpcFunction(unsigned unit, const std::string& shot) {
        Tessarine::MainGameScene* town = Town();
        ASSERT_NE(nullptr, town);
        const stl::shared_ptr<Tessarine::QMPopulaceUnit> npc = town->getWorldScene()->m_Populaces[unit];
        ASSERT_TRUE(npc && npc->GetActionShape()) << unit;
        const cocos2d::CCPoint feet = npc->GetActionShape()->get_Location();
        ASSERT_TRUE(ClickAt(OnScreen(*town, cocos2d::CCPoint(feet.x, feet.y + 40))));
        InteractiveLayer* dialog = nullptr;
        ASSERT_TRUE(RunUntil([&] {
            dialog = Hud()->getInteractiveLayer();
            return dialog && dialog->getParent() && Shown(dialog);
        })) << Transcript();
        RunFrames(40);
        Shot(shot);
        for (int tag = InteractiveLayer::kFirstCommandTag; tag <= InteractiveLayer::kLastCommandTag;
             tag += InteractiveLayer::kCommandTagStep) {
            if (!dynamic_cast<const F*>(dialog->getCommandEffector(tag))) continue;
            ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(dialog, tag)));
            return;
        }
        FAIL() << "the NPC offers no such function";
    }

    long SlotOf(unsigned item) { return BagSlotOf(*hero, item); }

    int Gold() const { return hero->GetCurrency(Tessarine::MoneyClassify_Gold); }
    int Copper() const { return hero->GetCurrency(Tessarine::MoneyClassify_Copper); }

    // The message box's first button.
    bool ConfirmBox() {
        if (!RunUntil([&] { return Box() != nullptr; }, 60)) return false;
        RunFrames(20);
        return Click(NodeUtil::getDeepChildByTag(Box(), MessageLayer::kTagButton1));
    }

    // A HUD button by its handler; the total button unfolds the row and the
    // column first when it is folded away.
    bool PressHud(cocos2d::SEL_MenuHandler handler) {
        cocos2d::CCMenuItem* button = FindItem(Hud(), handler);
        if (!button) return false;
        if (!Shown(button)) {
            if (!Click(NodeUtil::getDeepChildByTag(Hud(), CMainGameLayer::kTagTotalButton))) return false;
            if (!RunUntil([&] { return Shown(button); }, 60)) return false;
            RunFrames(40);
        }
        return Click(button);
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(ShopEndToEnd, ShopsStoreVipChargeAndSettings) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    Tessarine::PublisherService::shared().reset();

    // The shopkeeper's shop, with the bag beside it.
    ASSERT_NO_FATAL_FAILURE(OpenNpcFunction<Tessarine::PopulaceFunction_Shop_Effector>(kShopkeeperUnit, "shopkeeper"));
    ASSERT_TRUE(RunUntil([&] { return Topmost<CKitbagLayer>() != nullptr; }, 120));
    Tessarine::CShopLayer* shop = Hud()->getShopLayer();
    ASSERT_NE(nullptr, shop);
    EXPECT_TRUE(Shown(shop));
    EXPECT_EQ(1, app->getBagMode());
    EXPECT_EQ("杂货铺", TextOf(NodeUtil::getDeepChildByTag(shop, Tessarine::CShopLayer::kTitleTag)));
    ASSERT_NE(nullptr, shop->getCell(0));
    RunFrames(30);
    Shot("shop");

    // Its first row: a pill for copper (83).
    const int copper = Copper();
    ASSERT_TRUE(Click(shop->getCell(0)->saleButton));
    ASSERT_TRUE(RunUntil([&] { return Sent(83) == 1 && Copper() < copper && SlotOf(kPill) >= 0; }, 300))
        << Transcript();
    RunFrames(20);
    Shot("bought");

    // Sold from the bag (the popup's sale, 69): it goes to the buy-back wallet.
    CKitbagLayer* bag = Topmost<CKitbagLayer>();
    ASSERT_NE(nullptr, bag);
    const stl::shared_ptr<Tessarine::QMWallet> buyBack = hero->GetWallet(Tessarine::Wallet_2);
    ASSERT_NE(nullptr, buyBack.get());
    const int32_t kept = buyBack->get_NumItemSlot();
    const long pill = SlotOf(kPill);
    ASSERT_TRUE(Click(bag->getCell(pill))) << pill;
    ItemDescCtl* popup = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (popup = Popup()) != nullptr; }, 120));
    RunFrames(20);
    Shot("sell_popup");
    const std::vector<Tessarine::ItemDescFuncClassify>& funcs = popup->getFuncs();
    ASSERT_FALSE(funcs.empty());
    ASSERT_EQ(Tessarine::ItemDescFunc_Sell, funcs[0]);
    ASSERT_TRUE(Click(popup->funcButtons[0]));
    ASSERT_TRUE(RunUntil([&] { return buyBack->get_NumItemSlot() == kept + 1; }, 300)) << Transcript();

    // The buy-back tab shows it first; buying it back (69) takes it out.
    cocos2d::CCNode* tabs = NodeUtil::getDeepChildByTag(shop, Tessarine::CShopLayer::kTabTag);
    ASSERT_NE(nullptr, tabs);
    ASSERT_TRUE(Click(tabs->getChildByTag(2)));
    ASSERT_TRUE(RunUntil([&] { return shop->getTab() == Tessarine::CShopLayer::kTabBuyBack && shop->getCell(0); }, 60));
    RunFrames(20);
    Shot("buy_back");
    ASSERT_TRUE(Click(shop->getCell(0)->saleButton));
    ASSERT_TRUE(RunUntil([&] { return buyBack->get_NumItemSlot() == kept && SlotOf(kPill) >= 0; }, 300))
        << Transcript();
    Hud()->closeAllUI();
    RunFrames(30);

    // The treasure dealer: the list comes with its count-down (70); a goods
    // is bought (69) and shows as bought.
    ASSERT_NO_FATAL_FAILURE(
        OpenNpcFunction<Tessarine::PopulaceFunction_TreasureShop_Effector>(kTreasureDealerUnit, "treasure_dealer"));
    ASSERT_TRUE(RunUntil([&] { return Topmost<CKitbagLayer>() != nullptr; }, 120));
    Tessarine::CTreasureShopLayer* treasure = Hud()->getTreasureShopLayer();
    ASSERT_NE(nullptr, treasure);
    EXPECT_EQ(2, app->getBagMode());
    ASSERT_TRUE(RunUntil([&] { return Got(70) >= 1 && treasure->getCell(5) != nullptr; }, 300)) << Transcript();
    RunFrames(30);
    Shot("treasure_shop");
    const size_t buys = Sent(69);
    ItemIconCtlForSell* cell = treasure->getCell(0);
    ASSERT_TRUE(Click(cell->saleButton));
    ASSERT_TRUE(RunUntil([&] {
        ItemIconCtlForSell* first = treasure->getCell(0);
        return Sent(69) == buys + 1 && first && !first->saleButton->isEnabled();
    }, 300)) << Transcript();
    RunFrames(20);
    Shot("treasure_bought");

    // The refresh (VIP 2 may) asks for 30 gold; the reminder is turned off.
    const int gold = Gold();
    cocos2d::CCNode* refresh = NodeUtil::getDeepChildByTag(treasure, Tessarine::CTreasureShopLayer::kRefreshButtonTag);
    ASSERT_TRUE(Click(refresh));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    RunFrames(20);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), 9007)));
    RunFrames(10);
    Shot("refresh_offer");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([&] { return Sent(71) == 1 && Gold() == gold - 30 && treasure->getCell(0) &&
                                      treasure->getCell(0)->saleButton->isEnabled(); },
                         300))
        << Transcript();
    EXPECT_EQ("1", std::string(app->getProfile().FindAttribValueEx("Affirm/TreasureRefreshShop/Value").c_str()));
    RunFrames(20);
    Shot("treasure_refreshed");
    Hud()->closeAllUI();
    RunFrames(30);

    // The store: its version (374), then the goods (377) on two named tabs.
    ASSERT_TRUE(PressHud(menu_selector(CMainGameLayer::btnOpenStoreCallback)));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::StoreLayer>() != nullptr && Got(377) == 1; }, 300))
        << Transcript();
    Tessarine::StoreLayer* store = Topmost<Tessarine::StoreLayer>();
    RunFrames(30);
    EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(store, Tessarine::StoreLayer::kFirstTabTag)));
    EXPECT_TRUE(Shown(NodeUtil::getDeepChildByTag(store, Tessarine::StoreLayer::kFirstTabTag + 100)));
    EXPECT_FALSE(Shown(NodeUtil::getDeepChildByTag(store, Tessarine::StoreLayer::kFirstTabTag + 200)));
    std::vector<Tessarine::StoreGoodsInfoCtl*> goods;
    FindAll(store->getPageScroll(), goods);
    ASSERT_EQ(3u, goods.size());
    Shot("store");

    // The first goods through the confirmation (378): bought.
    const int beforeStore = Gold();
    ASSERT_TRUE(Click(goods[0]));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::StoreComfirmLayer>() != nullptr; }, 60));
    Tessarine::StoreComfirmLayer* confirm = Topmost<Tessarine::StoreComfirmLayer>();
    RunFrames(20);
    Shot("store_confirm");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(confirm, Tessarine::StoreComfirmLayer::kBuyTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(378) == 1 && Gold() < beforeStore; }, 300)) << Transcript();
    EXPECT_EQ(nullptr, Box());

    // The second tab's goods with a total limit of one, bought twice: the
    // second answer refuses it in a message box.
    RunFrames(20);
    Shot("store_bought");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(store, Tessarine::StoreLayer::kFirstTabTag + 100)));
    ASSERT_TRUE(RunUntil([&] {
        goods.clear();
        FindAll(store->getPageScroll(), goods);
        return goods.size() == 2u && Shown(goods[1]);
    }, 60)) << goods.size() << " page " << store->getCurrentPage();
    RunFrames(40);
    Shot("store_page2");
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(Click(goods[1]));
        ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::StoreComfirmLayer>() != nullptr; }, 60));
        RunFrames(10);
        ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Topmost<Tessarine::StoreComfirmLayer>(),
                                                      Tessarine::StoreComfirmLayer::kBuyTag)));
        ASSERT_TRUE(RunUntil([&] { return Got(378) == static_cast<size_t>(1 + round); }, 300)) << Transcript();
        RunFrames(40);
    }
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    RunFrames(20);
    Shot("store_refused");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), MessageLayer::kTagButton1)));
    RunFrames(10);
    Hud()->closeAllUI();
    RunFrames(30);

    // The VIP screen at the hero's level; its gift bag bought (379).
    ASSERT_TRUE(PressHud(menu_selector(CMainGameLayer::btnVIPCallback)));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CVIPLayer>() != nullptr; }, 60));
    Tessarine::CVIPLayer* vip = Topmost<Tessarine::CVIPLayer>();
    RunFrames(40);
    Shot("vip");
    cocos2d::CCMenuItemLabel* giftButton =
        dynamic_cast<cocos2d::CCMenuItemLabel*>(NodeUtil::getDeepChildByTag(vip, 20063));
    ASSERT_NE(nullptr, giftButton);
    ASSERT_TRUE(Click(giftButton));
    ASSERT_TRUE(RunUntil([&] { return Got(379) == 1 && TextOf(giftButton->getLabel()) == "已购买" &&
                                      !giftButton->isEnabled(); },
                         300))
        << Transcript();
    RunFrames(20);
    Shot("vip_gift");
    Hud()->closeAllUI();
    RunFrames(30);

    // The first-pay screen (the demo hero has paid before, so the HUD shows
    // the charge button in place of the first-pay one: its handler opens
    // it); its charge button leads to the charge screen.
    EXPECT_EQ(nullptr, FindItem(Hud(), menu_selector(CMainGameLayer::btnOpenFirstPayCallback)));
    Hud()->btnOpenFirstPayCallback(nullptr);
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CFirstPayLayer>() != nullptr; }, 60));
    RunFrames(40);
    Shot("first_pay");
    ASSERT_TRUE(Click(FindItem(Topmost<Tessarine::CFirstPayLayer>(),
                               menu_selector(Tessarine::CFirstPayLayer::btnCharge))));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::ChargeMainLayer>() != nullptr; }, 60));

    // Charging: the first product is paid through the publisher; the server
    // books it (gold, total charge 27, charge record 338, order 13), and the
    // offer text and the progress change.
    Tessarine::ChargeMainLayer* charge = Topmost<Tessarine::ChargeMainLayer>();
    RunFrames(60);
    Tessarine::CommonGrid* products = charge->getGoodsGrid();
    ASSERT_NE(nullptr, products);
    ASSERT_EQ(4u, products->getUnitCount());
    cocos2d::CCNode* first = products->getUnit(0);
    cocos2d::CCNode* text = NodeUtil::getDeepChildByTag(first, Tessarine::ChargeMainLayer::kCellDescTag);
    EXPECT_EQ("首充双倍：额外赠送60元宝", TextOf(text));
    cocos2d::CCNode* progress = NodeUtil::getDeepChildByTag(charge, Tessarine::ChargeMainLayer::kProgressLabelTag);
    EXPECT_EQ("500/2000", TextOf(progress));
    Shot("charge");
    ASSERT_TRUE(Click(first));
    ASSERT_TRUE(RunUntil([] { return Tessarine::PublisherService::shared().paymentCount() == 1; }, 60));
    EXPECT_EQ("60元宝", Tessarine::PublisherService::shared().lastPayment().productName);
    const int beforeCharge = Gold();
    ASSERT_TRUE(server->CompletePayment(6, 1));
    ASSERT_TRUE(RunUntil([&] { return Got(338) == 1 && Got(13) == 1; }, 300)) << Transcript();
    RunFrames(60);
    EXPECT_EQ(beforeCharge + 60, Gold());
    EXPECT_EQ(560u, hero->get_SingleValue(Tessarine::SVC_TotalGold));
    first = charge->getGoodsGrid()->getUnit(0);
    EXPECT_EQ("获得60元宝", TextOf(NodeUtil::getDeepChildByTag(first, Tessarine::ChargeMainLayer::kCellDescTag)));
    EXPECT_EQ("560/2000", TextOf(NodeUtil::getDeepChildByTag(charge, Tessarine::ChargeMainLayer::kProgressLabelTag)));
    Shot("charged");
    Hud()->closeAllUI();
    RunFrames(30);

    // Settings: 20 players, the gold confirmations forgotten, then back to
    // the login.
    ASSERT_TRUE(PressHud(menu_selector(CMainGameLayer::btnSetUpCallback)));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CSetUpLayer>() != nullptr; }, 60));
    Tessarine::CSetUpLayer* settings = Topmost<Tessarine::CSetUpLayer>();
    RunFrames(30);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(settings, Tessarine::CSetUpLayer::kShow20Tag)));
    ASSERT_TRUE(RunUntil([&] { return Town()->getOtherPlayerLimit() == 20; }, 60));
    ASSERT_TRUE(Click(FindItem(settings, menu_selector(Tessarine::CSetUpLayer::btnResetGoldInfoCallback))));
    RunFrames(5);
    EXPECT_EQ(nullptr, app->getProfile().FindFirstNode("Affirm"));
    Shot("settings");
    ASSERT_TRUE(Click(FindItem(settings, menu_selector(Tessarine::CSetUpLayer::btnReturnLoginCallback))));
    ASSERT_TRUE(ConfirmBox());
    ASSERT_TRUE(RunUntil([&] { return dynamic_cast<Tessarine::LoginScene*>(Running()) != nullptr; }, 600))
        << Transcript();
    RunFrames(30);
    Shot("back_at_login");
}

// The settings' quit, confirmed, ends the game: the director goes.
TEST_F(ShopEndToEnd, SettingsQuitEndsTheGame) {
    ASSERT_NO_FATAL_FAILURE(EnterTown());
    ASSERT_TRUE(PressHud(menu_selector(CMainGameLayer::btnSetUpCallback)));
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CSetUpLayer>() != nullptr; }, 60));
    RunFrames(30);
    ASSERT_TRUE(Click(FindItem(Topmost<Tessarine::CSetUpLayer>(),
                               menu_selector(Tessarine::CSetUpLayer::btnExitGameCallback))));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 60));
    RunFrames(20);
    Shot("quit_question");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(Box(), MessageLayer::kTagButton1)));
    ASSERT_TRUE(RunUntil([] { return !cocos2d::CCDirector::hasSharedDirector(); }, 60));
}

}  // namespace shopendtoend_test

// The forge family as a player uses it: the real shell offscreen against the
// devserver, touches pushed into the window. From the town's "锻造" button the
// forge screen forges a piece twice (69; the server's schedule answers 78
// with success, then failure and "强化失败"); the advance tab opens the
// material popup for the sword one material short, and advances the armour
// (77), whose new grade brings a hole (the hole toast); the gem tab digs a
// hole through the gold box (76, its effect), inlays a gem (73); the compose
// tab composes two rubies (72) with the progress animation. The "鬼器" button
// opens the magic equipment screen: a piece is put on (69 from wallet 5), the
// worn piece gains a star with a bag piece (75) and a grade with ghost
// crystals (75). The forge notice the server lists at the login lights the
// forge button first.
// Each step is saved under build/screenshots/ForgeEndToEnd/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCMenuItem.h"
#include "platform/ShellRunSupport.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/equip/EquipmentAdvancedLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "ui/screens/equip/EquipmentGemLayer.h"
#include "ui/screens/equip/MagicEquipLayer.h"
#include "ui/screens/equip/MaterialRequestLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMTipinfo.h"
#include "unit/QMWallet.h"

namespace forgeendtoend_test {

using Tessarine::CEquipmentAdvancedLayer;
using Tessarine::CEquipmentForgeLayer;
using Tessarine::CEquipmentGemLayer;
using Tessarine::CMagicEquipLayer;
using Tessarine::CMainGameLayer;
using Tessarine::ItemDescCtl;
using Tessarine::ItemIconCtl;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
// The HUD's forge and magic equipment buttons by classify.
constexpr int kForgeButton = 8;
constexpr int kMagicButton = 36;
// The demo hero (assets/devserver/hero.xml): slot 1 the sword one material
// short of its advance, slot 2 the armour at its advance (no material, a
// second hole), slot 3 the helmet with one of two holes dug, slot 5 a piece
// to forge; gems 4 (three rubies) and 37 (a sapphire); magic piece 38 worn in
// slot 7 at three stars and one in the bag, 40 for slot 8 in the bag.
constexpr int kSwordSlot = 1;
constexpr int kArmourSlot = 2;
constexpr int kHelmetSlot = 3;
constexpr int kForgeSlot = 5;
constexpr unsigned kRuby = 4;
constexpr unsigned kSapphire = 37;
constexpr unsigned kMagicPiece = 38;
constexpr unsigned kSlot8Piece = 40;
constexpr long long kForgeNotice = 1003;

class ForgeEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("forge_e2e")); }

    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("ForgeEndToEnd", step); }

    // Whether a line of the toast shows that text.
    static bool ToastShows(const std::string& text) {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return false;
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && text == line->getString()) return true;
        }
        return false;
    }

    // The first box button, once a box shows.
    bool ConfirmBox() {
        if (!RunUntil([&] { return Box() != nullptr; }, 120)) return false;
        RunFrames(10);
        return Click(NodeUtil::getDeepChildByTag(Box(), Tessarine::MessageLayer::kTagButton1));
    }

    // The icon under root showing goods of that item.
    static ItemIconCtl* IconOf(cocos2d::CCNode* root, unsigned item) {
        std::vector<ItemIconCtl*> icons;
        FindAll(root, icons);
        for (ItemIconCtl* icon : icons)
            if (Shown(icon) && icon->getGoods() && icon->getGoods()->item && icon->getGoods()->item->ID == item)
                return icon;
        return nullptr;
    }

    // A tap on an icon, then the popup's button of that function.
    void UseFromPopup(ItemIconCtl* icon, Tessarine::ItemDescFuncClassify wanted, const std::string& step) {
        ASSERT_TRUE(Click(icon));
        ItemDescCtl* popup = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (popup = Popup()) != nullptr; }, 120));
        RunFrames(20);
        Shot(step);
        const std::vector<Tessarine::ItemDescFuncClassify>& funcs = popup->getFuncs();
        for (size_t i = 0; i < funcs.size() && i < static_cast<size_t>(ItemDescCtl::kButtonCount); ++i) {
            if (funcs[i] != wanted) continue;
            ASSERT_TRUE(Click(popup->funcButtons[i])) << "function " << wanted;
            return;
        }
        FAIL() << "the popup does not offer function " << wanted;
    }

    stl::shared_ptr<Tessarine::QMGoods> Worn(int slot) {
        const stl::shared_ptr<Tessarine::QMWallet> worn = hero->GetWallet(Tessarine::Wallet_0);
        return worn ? (*worn)[static_cast<unsigned long>(slot)] : stl::shared_ptr<Tessarine::QMGoods>();
    }
    unsigned ForgeLevel(int slot) {
        const stl::shared_ptr<Tessarine::QMGoods> goods = Worn(slot);
        return goods ? goods->get_ForgeLev() : 0u;
    }
    unsigned WornItem(int slot) {
        const stl::shared_ptr<Tessarine::QMGoods> goods = Worn(slot);
        return goods && goods->item ? goods->item->ID : 0u;
    }
    unsigned Count(Tessarine::WalletClassify kind, unsigned item) {
        const stl::shared_ptr<Tessarine::QMWallet> wallet = hero->GetWallet(kind);
        return wallet ? wallet->NumOfItem(item) : 0u;
    }

    bool ClickTab(cocos2d::CCNode* screen, int tag) { return Click(NodeUtil::getDeepChildByTag(screen, tag)); }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(ForgeEndToEnd, ForgeAdvanceGemsMagicEquipmentAndTheForgeNotice) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);

    // ---- the forge notice lights the forge button, which opens the forge ----
    Tessarine::MainFuncBtn* forgeHud = FuncButton(hud, kForgeButton);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, forgeHud));
    ASSERT_TRUE(RunUntil([&] { return hero->notices && hero->notices->FindTipinfo(kForgeNotice); })) << Transcript();
    EXPECT_TRUE(forgeHud->getRunAction());
    Shot("forge_notice");
    ASSERT_TRUE(Click(forgeHud));
    CEquipmentForgeLayer* forge = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (forge = Topmost<CEquipmentForgeLayer>()) != nullptr; }, 120));
    EXPECT_EQ(0u, forge->getChooseIndex());

    // ---- forge: a success, then a failure ----
    RunFrames(30);
    Shot("forge");
    ASSERT_TRUE(ClickOn(forge->getCell(kForgeSlot)));
    ASSERT_TRUE(RunUntil([&] { return forge->getChoosedEquip() == kForgeSlot; }, 60));
    const unsigned level = ForgeLevel(kForgeSlot);
    cocos2d::CCNode* forgeButton = NodeUtil::getDeepChildByTag(forge, CEquipmentForgeLayer::kForgeButtonTag);
    ASSERT_TRUE(Click(forgeButton));
    ASSERT_TRUE(RunUntil([&] { return Got(78) == 1 && ForgeLevel(kForgeSlot) == level + 1; })) << Transcript();
    EXPECT_EQ(1u, Sent(69));
    RunFrames(10);
    Shot("forge_success");
    RunFrames(40);
    ASSERT_TRUE(Click(forgeButton));
    ASSERT_TRUE(RunUntil([&] { return Got(78) == 2 && ToastShows("强化失败"); })) << Transcript();
    EXPECT_EQ(level + 1, ForgeLevel(kForgeSlot));
    RunFrames(10);
    Shot("forge_failure");

    // ---- advance: the sword is a material short; the armour advances ----
    ASSERT_TRUE(ClickTab(forge, CEquipmentForgeLayer::kAdvanceTabTag));
    CEquipmentAdvancedLayer* advance = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(advance = forge->getAdvancedLayer()); }, 60));
    ASSERT_TRUE(ClickOn(forge->getCell(kSwordSlot)));
    ASSERT_TRUE(RunUntil([&] { return advance->getChoosedEquip() == kSwordSlot; }, 60));
    RunFrames(30);
    Shot("advance");
    cocos2d::CCNode* advanceButton =
        NodeUtil::getDeepChildByTag(advance, CEquipmentAdvancedLayer::kAdvanceButtonTag);
    ASSERT_TRUE(Click(advanceButton));
    Tessarine::MaterialRequestLayer* material = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        std::vector<Tessarine::MaterialRequestLayer*> all;
        FindAll(Running(), all);
        for (Tessarine::MaterialRequestLayer* popup : all)
            if (Shown(popup)) material = popup;
        return material != nullptr;
    }, 120));
    EXPECT_EQ(0u, Sent(77));
    RunFrames(30);
    Shot("advance_material");
    material->setVisible(false);
    RunFrames(5);

    ASSERT_TRUE(ClickOn(forge->getCell(kArmourSlot)));
    ASSERT_TRUE(RunUntil([&] { return advance->getChoosedEquip() == kArmourSlot; }, 60));
    const unsigned armour = WornItem(kArmourSlot);
    ASSERT_TRUE(Click(advanceButton));
    ASSERT_TRUE(RunUntil([&] {
        return Got(63) > 0 && WornItem(kArmourSlot) != armour && ToastShows("装备获得1个可开孔的孔槽");
    })) << Transcript();
    EXPECT_EQ(1u, Sent(77));
    RunFrames(10);
    Shot("advance_done");

    // ---- gems: dig a hole, inlay a sapphire ----
    ASSERT_TRUE(ClickTab(forge, CEquipmentForgeLayer::kGemTabTag));
    CEquipmentGemLayer* gems = forge->getGemLayer();
    ASSERT_TRUE(RunUntil([&] { return Shown(gems); }, 60));
    ASSERT_TRUE(ClickOn(forge->getCell(kHelmetSlot)));
    ASSERT_TRUE(RunUntil([&] { return gems->getChooseEquip() == kHelmetSlot; }, 60));
    RunFrames(30);
    Shot("gems");
    const unsigned dug = Worn(kHelmetSlot)->get_GemHoleCount();
    Tessarine::GemHoleItemCtl* hole = gems->getHole(static_cast<int>(dug));
    ASSERT_NE(nullptr, hole);
    ASSERT_TRUE(hole->isDiggable());
    ASSERT_TRUE(ClickOn(hole));
    ASSERT_TRUE(RunUntil([&] { return Box() != nullptr; }, 120));
    RunFrames(10);
    Shot("dig_box");
    ASSERT_TRUE(ConfirmBox());
    ASSERT_TRUE(RunUntil([&] { return Got(76) == 1 && Worn(kHelmetSlot)->get_GemHoleCount() == dug + 1; }))
        << Transcript();
    RunFrames(8);
    Shot("dug");
    RunFrames(40);

    ItemIconCtl* sapphire = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (sapphire = IconOf(gems->getBag(), kSapphire)) != nullptr; }, 60));
    ASSERT_NO_FATAL_FAILURE(UseFromPopup(sapphire, Tessarine::ItemDescFunc_Inlay, "sapphire_popup"));
    ASSERT_TRUE(RunUntil([&] { return Sent(73) == 1 && Count(Tessarine::Wallet_4, kSapphire) == 0; }))
        << Transcript();
    RunFrames(30);
    Shot("inlaid");

    // ---- compose two rubies ----
    ASSERT_TRUE(ClickTab(forge, CEquipmentForgeLayer::kComposeTabTag));
    ASSERT_TRUE(RunUntil([&] { return Shown(gems) && !gems->isInlayMode(); }, 60));
    const unsigned rubies = Count(Tessarine::Wallet_4, kRuby);
    ItemIconCtl* ruby = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (ruby = IconOf(gems->getBag(), kRuby)) != nullptr; }, 60));
    ASSERT_NO_FATAL_FAILURE(UseFromPopup(ruby, Tessarine::ItemDescFunc_Compose, "ruby_popup"));
    ASSERT_TRUE(RunUntil([&] { return gems->getComposeGem() == kRuby; }, 60));
    RunFrames(20);
    Shot("compose");
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(gems, CEquipmentGemLayer::kComposeButtonTag)));
    ASSERT_TRUE(ConfirmBox());
    ASSERT_TRUE(RunUntil([&] { return Sent(72) == 1 && Count(Tessarine::Wallet_4, kRuby) == rubies - 2; }))
        << Transcript();
    RunFrames(15);
    Shot("composing");
    RunFrames(45);
    Shot("composed");
    hud->closeAllUI();
    RunFrames(20);

    // ---- magic equipment: put on, a star, a grade ----
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, FuncButton(hud, kMagicButton)));
    ASSERT_TRUE(Click(FuncButton(hud, kMagicButton)));
    CMagicEquipLayer* magic = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (magic = Topmost<CMagicEquipLayer>()) != nullptr; }, 120));
    // Opening sorts the bag (65); the ghost crystals follow its answer.
    ASSERT_TRUE(RunUntil([&] { return hero->GetCurrency(Tessarine::MoneyClassify_MagicEquip) > 0; })) << Transcript();
    RunFrames(30);
    Shot("magic");
    cocos2d::CCNode* bag = NodeUtil::getDeepChildByTag(magic, CMagicEquipLayer::kBagTag);
    ItemIconCtl* piece = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (piece = IconOf(bag, kSlot8Piece)) != nullptr; }, 60));
    ASSERT_NO_FATAL_FAILURE(UseFromPopup(piece, Tessarine::ItemDescFunc_EquipMagicEquip, "magic_popup"));
    ASSERT_TRUE(RunUntil([&] { return WornItem(8) == kSlot8Piece; })) << Transcript();
    RunFrames(30);
    Shot("magic_put_on");

    const unsigned stars = ForgeLevel(7);
    ASSERT_EQ(kMagicPiece, WornItem(7));
    ASSERT_EQ(7, magic->getChoosedSlot());
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(magic, CMagicEquipLayer::kStarSrcButtonTag)));
    ASSERT_TRUE(RunUntil([&] { return Sent(75) == 1 && ForgeLevel(7) == stars + 1; })) << Transcript();
    RunFrames(30);
    Shot("magic_star");

    cocos2d::CCNode* tabs = NodeUtil::getDeepChildByTag(magic, CMagicEquipLayer::kTabsTag);
    Tessarine::CTabControlButton* tabBar = dynamic_cast<Tessarine::CTabControlButton*>(tabs);
    ASSERT_NE(nullptr, tabBar);
    ASSERT_TRUE(ClickOn(tabBar->getUnit(CMagicEquipLayer::kGradeTab)));
    cocos2d::CCNode* gradeButton = NodeUtil::getDeepChildByTag(magic, CMagicEquipLayer::kGradeCrystalButtonTag);
    ASSERT_TRUE(RunUntil([&] { return Shown(gradeButton); }, 60));
    RunFrames(20);
    Shot("magic_grade");
    const int crystals = hero->GetCurrency(Tessarine::MoneyClassify_MagicEquip);
    ASSERT_TRUE(Click(gradeButton));
    ASSERT_TRUE(RunUntil([&] {
        return Sent(75) == 2 && hero->GetCurrency(Tessarine::MoneyClassify_MagicEquip) < crystals &&
               WornItem(7) != kMagicPiece;
    })) << Transcript();
    RunFrames(30);
    Shot("magic_graded");
    hud->closeAllUI();
    RunFrames(20);
}

}  // namespace forgeendtoend_test

// The skill screen as a player uses it: the real shell offscreen against the
// devserver, touches pushed into the window. The town's "技能" button opens the
// active tab; 烈焰斩 is raised a level (300, answered by 299: the level, the
// next column and the copper that blinks) and put on key 11002 (298). On the
// passive tab the family whose skill book is in the bag learns on one click
// (299, the effect) and goes into slot 11001 (302). On the XP tab "btnSetXP"
// makes 霸王怒 the XP skill (303, "√" on its cell).
// Each step is saved under build/screenshots/SkillScreenEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCMenuItem.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMSkillSubject.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/hero/SkillPages.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace skillscreenendtoend_test {

using Tessarine::CMainGameLayer;
using Tessarine::CSkillLayer;
using Tessarine::SkillIconCtl;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kSkillButton = 12;
// The XP tab of the skill screen's layout.
constexpr int kXPTabTag = 31300;
// The demo page (assets/devserver/subjects.xml): 烈焰斩 level 1 (2) on key 1,
// its level 2 (3); the passive family its book in the bag teaches; 霸王怒.
constexpr unsigned kBlade1 = 2;
constexpr unsigned kBlade2 = 3;
constexpr unsigned kBookPassive = 17;
constexpr unsigned kRage = 16;

class SkillScreenEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("skill_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("SkillScreenEndToEnd", step); }

    // The grid cell showing a record of that family (the record's own id or
    // any level of it), or null.
    static SkillIconCtl* CellOf(CSkillLayer* screen, unsigned id) {
        Tessarine::CommonPageScroll* grid = screen->getGrid();
        const unsigned count = grid ? grid->getUnitCounts() : 0;
        for (unsigned i = 0; i < count; ++i)
            if (SkillIconCtl* cell = screen->getCell(i))
                if (cell->getSkill() && cell->getSkill()->ID == id) return cell;
        return nullptr;
    }
    // Brings the grid page of the cell into view, then taps it and lets the
    // double-click window pass, so that the next press is a press of its own.
    bool Tap(CSkillLayer* screen, SkillIconCtl* cell) {
        if (!cell) return false;
        screen->setChoosedSkillId(cell->getSkill()->ID);
        RunFrames(30);
        if (!ClickOn(cell)) return false;
        RunFrames(30);
        return true;
    }
    static std::string Label(cocos2d::CCNode* root, int tag) { return TextOf(NodeUtil::getDeepChildByTag(root, tag)); }

    Tessarine::QMSkillSubject& Skills() { return *hero->skillSubject; }
    unsigned KeyOf(unsigned key) {
        stl::shared_ptr<Tessarine::QMSkillUnit> unit = Skills().GetConfigSkill(key);
        return unit && unit->GetSkillAttribute() ? unit->GetSkillAttribute()->ID : 0;
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(SkillScreenEndToEnd, RaiseSetKeyLearnPassiveAndSetXP) {
    ASSERT_NO_FATAL_FAILURE(Launch());
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(hero->skillSubject);
    CMainGameLayer* hud = Hud();
    ASSERT_NE(nullptr, hud);

    // ---- "技能" opens the active tab ----
    Tessarine::MainFuncBtn* skillHud = FuncButton(hud, kSkillButton);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, skillHud));
    ASSERT_TRUE(Click(skillHud));
    CSkillLayer* screen = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (screen = Topmost<CSkillLayer>()) != nullptr; }, 120));
    ASSERT_TRUE(RunUntil([&] { return Shown(screen->getActivePage()); }, 60));
    EXPECT_EQ(CSkillLayer::kKindActive, screen->getKind());
    RunFrames(30);
    Shot("active");

    // ---- 烈焰斩 rises a level: 300, answered by 299 ----
    ASSERT_TRUE(Tap(screen, CellOf(screen, kBlade1)));
    ASSERT_TRUE(RunUntil([&] { return screen->getChoosedSkillId() == kBlade1; }, 60));
    const int copper = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(screen, CSkillLayer::kUpgradeTag)));
    ASSERT_TRUE(RunUntil([&] { return Got(299) == 1 && CellOf(screen, kBlade2) != nullptr; })) << Transcript();
    EXPECT_EQ(1u, Sent(300));
    EXPECT_LT(hero->GetCurrency(Tessarine::MoneyClassify_Copper), copper);
    EXPECT_EQ(kBlade2, screen->getChoosedSkillId());
    EXPECT_EQ("2", Label(screen, CSkillLayer::kLevelTag));
    RunFrames(10);
    Shot("raised");

    // ---- and goes on key 11002: 298 ----
    Tessarine::ActiveSkillsLayer* active = screen->getActivePage();
    ASSERT_TRUE(Click(active->getKey(2)));
    ASSERT_TRUE(RunUntil([&] { return KeyOf(2) == kBlade2; })) << Transcript();
    EXPECT_EQ(1u, Sent(298));
    RunFrames(10);
    Shot("key_set");

    // ---- passive tab: the book's family learns on a click, then slot 11001 ----
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(screen, CSkillLayer::kPassiveTabTag)));
    ASSERT_TRUE(RunUntil([&] { return Shown(screen->getPassivePage()); }, 60));
    SkillIconCtl* learnable = CellOf(screen, kBookPassive);
    ASSERT_NE(nullptr, learnable);
    RunFrames(20);
    Shot("passive");
    ASSERT_TRUE(Tap(screen, learnable));
    ASSERT_TRUE(RunUntil([&] { return Skills().FindSkill(kBookPassive, false) != nullptr; })) << Transcript();
    EXPECT_EQ(1u, Sent(299));
    RunFrames(10);
    Shot("passive_learned");
    ASSERT_TRUE(Click(screen->getPassivePage()->getSlot(1)));
    ASSERT_TRUE(RunUntil([&] {
        stl::shared_ptr<Tessarine::QMSkillUnit> slot = Skills().GetPassiveSkill(1);
        return slot && slot->GetSkillAttribute()->ID == kBookPassive;
    })) << Transcript();
    EXPECT_EQ(1u, Sent(302));

    // ---- XP tab: "btnSetXP" ----
    ASSERT_TRUE(Click(NodeUtil::getDeepChildByTag(screen, kXPTabTag)));
    ASSERT_TRUE(RunUntil([&] { return Shown(screen->getXPPage()); }, 60));
    ASSERT_TRUE(Tap(screen, CellOf(screen, kRage)));
    cocos2d::CCMenuItem* setXP =
        FindItem(screen->getXPPage(), menu_selector(Tessarine::XPSkillsLayer::btnSetXPCallBack));
    ASSERT_TRUE(Click(setXP));
    ASSERT_TRUE(RunUntil([&] { return Skills().GetXPSkill() != nullptr; })) << Transcript();
    EXPECT_EQ(1u, Sent(303));
    RunFrames(10);
    EXPECT_EQ("√", Label(CellOf(screen, kRage), SkillIconCtl::kKeyNumberTag));
    Shot("xp");
}

}  // namespace skillscreenendtoend_test

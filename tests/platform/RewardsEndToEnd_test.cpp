// The reward screens as a player meets them: the real shell offscreen against
// the devserver, touches pushed into the window. From the town's "射日"
// button the normal wheel spins one free draw and stops on the won cell, the
// award popup lists the win, ten draws follow; the luxury tab spins and its
// points buy a prize. The draws reach a draw achievement, announced in town;
// the achievements screen claims it and the award list shows the goods. The
// activity list fetches its table, takes a level gift (the chest view) and
// fetches a page's files first; the level-up gift screen lists the gifts.
// Each step is saved under build/screenshots/RewardsEndToEnd/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "platform/ShellRunSupport.h"
#include "subject/QMAchievementSubject.h"
#include "subject/QMLotteryDrawSubject.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/MainFuncBtn.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/RewardCells.h"
#include "ui/screens/activity/AchievementPopupLayer.h"
#include "ui/screens/activity/AchievementPreviewUnit.h"
#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/activity/ActivityAwardResultLayer.h"
#include "ui/screens/activity/ActivityLevelGift.h"
#include "ui/screens/activity/ActivityListLayer.h"
#include "ui/screens/activity/ActivityUnitBtn.h"
#include "ui/screens/activity/ChestsOpenLayer.h"
#include "ui/screens/activity/LevelUpGiftLayer.h"
#include "ui/screens/activity/LotteryDrawLayer.h"
#include "ui/screens/activity/LotteryWheelLayer.h"
#include "ui/screens/activity/RedeemItemLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace rewardsendtoend_test {

using Tessarine::CLotteryDrawLayer;
using Tessarine::CLuxuryLotteryDrawLayer;
namespace NodeUtil = Tessarine::NodeUtil;

constexpr unsigned kShopkeeperUnit = 101;
constexpr int kShootSunButton = 25;
constexpr int kLuxuryTab = 1102;
constexpr int kAchievementButton = 8008;
// The sample's draw achievement and its first step.
constexpr int kDrawAchievement = 21;
constexpr int kDrawGroup = 1;
// The demo hero's 150 points buy offer 2 (100 points).
constexpr int kAffordableOffer = 2;

class RewardsEndToEnd : public shell_run_support::ShellRun {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartFolder("rewards_e2e")); }
    void TearDown() override {
        hero.reset();
        ShellRun::TearDown();
    }

    void Shot(const std::string& step) { ShotIn("RewardsEndToEnd", step); }

    // The award popup on show, or null.
    Tessarine::ActivityAwardResultLayer* AwardPopup() {
        std::vector<Tessarine::ActivityAwardResultLayer*> all;
        FindAll(app->getMainScene(), all);
        for (Tessarine::ActivityAwardResultLayer* popup : all)
            if (Shown(popup)) return popup;
        return nullptr;
    }
    // Closes every award popup on show.
    void CloseAwardPopups() {
        for (Tessarine::ActivityAwardResultLayer* popup = AwardPopup(); popup; popup = AwardPopup()) {
            popup->btnCloseCallback(nullptr);
            RunFrames(30);
        }
    }
    cocos2d::CCNode* Part(cocos2d::CCNode* node, int tag) { return node ? NodeUtil::getDeepChildByTag(node, tag) : nullptr; }

    // The reached-achievement popup on show, or null.
    Tessarine::AchievementPopupLayer* Announcement() {
        std::vector<Tessarine::AchievementPopupLayer*> all;
        FindAll(cocos2d::CCDirector::sharedDirector()->getRunningScene(), all);
        for (Tessarine::AchievementPopupLayer* popup : all)
            if (Shown(popup)) return popup;
        return nullptr;
    }

    // One draw on a wheel: it spins, stops on the won cell and lists the win.
    // With announced, the draw achievement's popup shows during the spin.
    void SpinOnce(CLuxuryLotteryDrawLayer* wheel, const std::string& step, bool announced = false) {
        ASSERT_TRUE(Tap(Part(wheel, CLuxuryLotteryDrawLayer::kDrawTag)));
        ASSERT_TRUE(RunUntil([&] { return wheel->isSpinning(); }, 600)) << Transcript();
        if (announced) {
            ASSERT_TRUE(RunUntil([&] { return Announcement() != nullptr; }, 120)) << Transcript();
            RunFrames(5);
            Shot(step + "_achievement_popup");
        }
        RunFrames(20);
        Shot(step + "_spinning");
        ASSERT_TRUE(RunUntil([&] { return !wheel->isSpinning(); }, 1200));
        EXPECT_EQ(wheel->getTarget(), wheel->getPosition()) << "the highlight stops on the won cell";
        ASSERT_EQ(1u, wheel->getWonItems().size());
        Tessarine::ActivityAwardResultLayer* popup = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (popup = AwardPopup()) != nullptr; }, 300));
        EXPECT_EQ(1u, popup->getPairs().size());
        RunFrames(10);
        Shot(step + "_award");
        CloseAwardPopups();
    }

    stl::shared_ptr<Tessarine::QMHeroUnit> hero;
};

TEST_F(RewardsEndToEnd, DrawsAchievementsActivityListAndLevelGifts) {
    // Room in the bag for eleven wins and the gifts.
    ASSERT_NO_FATAL_FAILURE(Launch(SampleWorldWith(
        "hero.xml", {{"bagSlots=\"30\"", "bagSlots=\"60\""}, {"backpackAdd=\"10\"", "backpackAdd=\"40\""}})));
    ASSERT_NO_FATAL_FAILURE(EnterTownBeside(kShopkeeperUnit));
    hero = app->getLeadHero();
    ASSERT_NE(nullptr, hero.get());
    ASSERT_TRUE(RunUntil([&] {
        return hero->lotteryDrawSubject && hero->shootSunSubject && hero->achievementSubject &&
               !hero->achievementSubject->GetProgressData().empty();
    })) << Transcript();
    Tessarine::CMainGameLayer* hud = Hud();

    // ---- the normal wheel: one free draw, then ten ----
    Tessarine::MainFuncBtn* button = FuncButton(hud, kShootSunButton);
    ASSERT_NE(nullptr, button);
    ASSERT_NO_FATAL_FAILURE(Unfold(hud, button));
    ASSERT_TRUE(Tap(button));
    CLotteryDrawLayer* lottery = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (lottery = Topmost<CLotteryDrawLayer>()) && lottery->visibleNormal(); }, 300))
        << Transcript();
    RunFrames(30);
    Shot("01_normal_wheel");
    Tessarine::CNormalLotteryDrawLayer* normal = lottery->visibleNormal();
    const unsigned freeBefore = hero->lotteryDrawSubject->Free;
    ASSERT_NO_FATAL_FAILURE(SpinOnce(normal, "02_one_draw", true));
    EXPECT_EQ(1u, Sent(351));
    ASSERT_TRUE(RunUntil([&] { return hero->lotteryDrawSubject->Free + 1 == freeBefore; })) << "the draw was free";
    // The draw counted toward the draw achievement.
    EXPECT_GE(hero->achievementSubject->GetAchievementProgress(kDrawAchievement).nParameter, 1);
    EXPECT_EQ(0u, hero->achievementSubject->GetNewAchievementCount()) << "announced";

    ASSERT_TRUE(Tap(Part(normal, CLuxuryLotteryDrawLayer::kTenDrawsTag)));
    ASSERT_TRUE(RunUntil([&] { return hero->lotteryDrawSubject->Times >= 11; })) << Transcript();
    Tessarine::ActivityAwardResultLayer* popup = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (popup = AwardPopup()) != nullptr; }, 600));
    EXPECT_FALSE(normal->isSpinning()) << "ten wins are listed at once";
    EXPECT_GE(popup->getPairs().size(), 1u);
    RunFrames(20);
    Shot("04_ten_draws");
    CloseAwardPopups();

    // ---- the luxury tab: a spin, then the points buy a prize ----
    ASSERT_TRUE(Tap(Part(lottery, kLuxuryTab)));
    CLuxuryLotteryDrawLayer* luxury = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (luxury = lottery->visibleLuxury()) != nullptr; }, 300)) << Transcript();
    RunFrames(30);
    Shot("05_luxury_wheel");
    ASSERT_NO_FATAL_FAILURE(SpinOnce(luxury, "06_luxury_draw"));
    EXPECT_EQ(1u, Sent(344));
    ASSERT_TRUE(Tap(FindItem(luxury, menu_selector(CLuxuryLotteryDrawLayer::btnExchangeCallback))));
    Tessarine::CRedeemItemLayer* redeem = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(redeem = luxury->getRedeemLayer(false)); }, 120));
    RunFrames(20);
    Shot("07_redeem");
    // Each offer row carries its id as its tag.
    std::vector<Tessarine::RedeemItemUnitCtl*> offers;
    FindAll(redeem, offers);
    Tessarine::RedeemItemUnitCtl* offer = nullptr;
    for (Tessarine::RedeemItemUnitCtl* row : offers)
        if (row->getTag() == kAffordableOffer) offer = row;
    ASSERT_NE(nullptr, offer);
    cocos2d::CCMenuItem* take = FindItem(offer, menu_selector(Tessarine::CRedeemItemLayer::btnReceiveCallback));
    if (!take) take = FindItem(offer, menu_selector(Tessarine::RedeemItemUnitCtl::btnCallback));
    ASSERT_TRUE(Tap(take));
    ASSERT_TRUE(RunUntil([&] { return (hero->shootSunSubject->redeemItem & (1u << kAffordableOffer)) != 0; }))
        << Transcript();
    EXPECT_EQ(1u, Sent(350));
    RunFrames(20);
    Shot("08_redeemed");
    redeem->btnCloseCallback(nullptr);
    ASSERT_TRUE(PressBack());
    ASSERT_TRUE(RunUntil([&] { return Topmost<CLotteryDrawLayer>() == nullptr; }, 120));

    // ---- achievements: the draw achievement's first step claimed ----
    ASSERT_TRUE(TapFeature(Part(hud, kAchievementButton)));
    Tessarine::CAchievementsLayer* achievements = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(achievements = Topmost<Tessarine::CAchievementsLayer>()); }, 300));
    ASSERT_TRUE(Tap(Part(achievements->getGroupButton(kDrawGroup - 1), Tessarine::ActivityUnitBtn::kButtonTag)));
    Tessarine::CAchievementUnitLayer* page = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        page = achievements->GetAchievementUnitLayer();
        return page && page->getRowOfType(kDrawAchievement);
    }, 120));
    RunFrames(20);
    Shot("09_achievements");
    Tessarine::AchievementPreviewUnit* row = page->getRowOfType(kDrawAchievement);
    const uint64_t giftsBefore = hero->achievementSubject->GetAchievementProgress(kDrawAchievement).giftFlags;
    const int copperBefore = hero->GetCurrency(Tessarine::MoneyClassify_Copper);
    ASSERT_TRUE(Tap(FindItem(row, menu_selector(Tessarine::AchievementPreviewUnit::btnAward))));
    ASSERT_TRUE(RunUntil([&] {
        return hero->achievementSubject->GetAchievementProgress(kDrawAchievement).giftFlags != giftsBefore;
    })) << Transcript();
    EXPECT_EQ(1u, Sent(342));
    // The step's 200 copper arrive, shown by the town's gain popups.
    ASSERT_TRUE(RunUntil([&] { return hero->GetCurrency(Tessarine::MoneyClassify_Copper) == copperBefore + 200; }))
        << Transcript();
    RunFrames(10);
    Shot("10_claimed");
    ASSERT_TRUE(Tap(FindItem(achievements, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    RunFrames(30);

    // ---- the activity list: the table fetched, a level gift, a page fetched first ----
    ASSERT_TRUE(TapFeature(FindItem(hud, menu_selector(Tessarine::CMainGameLayer::btnActivityListCallback))));
    Tessarine::CActivityListLayer* list = nullptr;
    ASSERT_TRUE(RunUntil([&] {
        list = Topmost<Tessarine::CActivityListLayer>();
        return list && !list->getLoading() && list->getGrid() && !list->getGrid()->getUnits().empty() &&
               list->getCurrentPage();
    }, 600)) << Transcript();
    RunFrames(30);
    Shot("11_activity_list");
    Tessarine::CActivityLevelGiftLayer* gifts = dynamic_cast<Tessarine::CActivityLevelGiftLayer*>(list->getCurrentPage());
    ASSERT_NE(nullptr, gifts) << "the first row is the level gifts";
    Tessarine::LevelGiftUnit* first = nullptr;
    for (cocos2d::CCNode* unit : gifts->getGrid()->getUnits()) {
        Tessarine::LevelGiftUnit* gift = dynamic_cast<Tessarine::LevelGiftUnit*>(unit);
        if (gift && gift->getState() == 1) {
            first = gift;
            break;
        }
    }
    ASSERT_NE(nullptr, first) << "the demo hero can take a gift";
    ASSERT_TRUE(Tap(FindItem(first, menu_selector(Tessarine::LevelGiftRow::btnAwardCallBack))));
    Tessarine::CChestsOpenLayer* chest = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(chest = Topmost<Tessarine::CChestsOpenLayer>()); }, 300)) << Transcript();
    EXPECT_EQ(1u, Sent(237));
    ASSERT_TRUE(RunUntil([&] { return chest->isClickEnabled(); }, 600));
    RunFrames(5);
    Shot("12_chest");
    ASSERT_TRUE(ClickAt(cocos2d::CCPoint(568, 320)));
    // Released when closed.
    ASSERT_TRUE(RunUntil([&] { return Topmost<Tessarine::CChestsOpenLayer>() == nullptr; }, 120));
    chest = nullptr;
    ASSERT_TRUE(RunUntil([&] { return first->getState() == 2; }, 120)) << "taken once the mask arrives" << Transcript();
    RunFrames(30);
    Shot("13_gift_taken");

    // The row with a list of files: its page shows once they are fetched.
    Tessarine::ActivityUnitBtn* listed = nullptr;
    for (cocos2d::CCNode* unit : list->getGrid()->getUnits()) {
        Tessarine::ActivityUnitBtn* b = dynamic_cast<Tessarine::ActivityUnitBtn*>(unit);
        if (b && !b->getListFileName().empty()) listed = b;
    }
    ASSERT_NE(nullptr, listed);
    ASSERT_TRUE(Tap(Part(listed, Tessarine::ActivityUnitBtn::kButtonTag)));
    ASSERT_TRUE(RunUntil([&] {
        return !list->getLoading() && list->getCurrentPage() && list->getCurrentPage() != gifts &&
               !dynamic_cast<Tessarine::CActivityLevelGiftLayer*>(list->getCurrentPage());
    }, 600)) << Transcript();
    RunFrames(30);
    Shot("14_listed_page");
    ASSERT_TRUE(Tap(FindItem(list, menu_selector(Tessarine::CommonFullScreenFuncLayer::btnCloseCallback))));
    RunFrames(30);

    // ---- the level-up gift screen, as the level-up notice opens it ----
    hud->openLevelUpgradeGiftDialog();
    Tessarine::CLevelUpGiftLayer* levelGifts = nullptr;
    ASSERT_TRUE(RunUntil([&] { return Shown(levelGifts = Topmost<Tessarine::CLevelUpGiftLayer>()); }, 120));
    EXPECT_FALSE(levelGifts->getGrid()->getUnits().empty());
    RunFrames(30);
    Shot("15_level_up_gifts");
}

}  // namespace rewardsendtoend_test

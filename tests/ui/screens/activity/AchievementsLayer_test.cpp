// The achievements screen on the main game layer: the five group buttons
// with the first chosen, the page of a group (which stage each row shows,
// its texts, button and rewards), the scroll to the first claimable row,
// choosing groups, the claim request, the group marks with the main
// screen's hint, and a screenshot with a claimable row and the popup.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "extensions/CCScrollView.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/activity/AchievementTestSupport.h"

namespace achievementslayer_test {

using namespace achievement_test_support;
using main_layer_test_support::mainLog;
using main_layer_test_support::mainLogged;
using Tessarine::AchievementPreviewUnit;
typedef AchievementPreviewUnit R;
typedef std::vector<std::pair<int, int>> Stages;

class AchievementsScreen : public AchievementFixture {
protected:
    static bool partShown(cocos2d::CCNode* row, int tag) { return shown(row, tag); }
    static Tessarine::ItemIconCtl* itemOf(cocos2d::CCNode* row) {
        Tessarine::CommonGrid* grid =
            dynamic_cast<Tessarine::CommonGrid*>(Tessarine::NodeUtil::getDeepChildByTag(row, R::kItemGridTag));
        return grid && grid->getUnitCount() ? dynamic_cast<Tessarine::ItemIconCtl*>(grid->getUnit(0)) : nullptr;
    }
    static bool awardEnabled(cocos2d::CCNode* row) {
        Tessarine::CMenuTTFLabel* button =
            dynamic_cast<Tessarine::CMenuTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(row, R::kAwardTag));
        return button && button->isEnabled();
    }
};

TEST_F(AchievementsScreen, OpensWithFiveGroupsAndTheFirstChosen) {
    ASSERT_NE(nullptr, open());
    const char* names[] = {"角色", "副本", "装备", "名人", "宠物"};
    for (int i = 0; i < S::kGroupCount; ++i) {
        Tessarine::ActivityUnitBtn* button = screen->getGroupButton(i);
        ASSERT_NE(nullptr, button) << i;
        EXPECT_EQ(i + 1, button->getGroup());
        EXPECT_EQ(names[i], text(button, Tessarine::ActivityUnitBtn::kCaptionTag));
        EXPECT_EQ(i == 0, button->isSelected()) << i;
    }
    EXPECT_EQ(screen->getGroupButton(0)->getTag(), screen->getSelectedTag());
    ASSERT_NE(nullptr, page());
    EXPECT_EQ(1, page()->getGroup());
    // By OrderId, each without progress at its first stage, 0 %.
    EXPECT_EQ((Stages{{2, 0}, {1, 0}, {3, 0}}), rowStages());
    for (R* row : rows()) {
        EXPECT_EQ("0%", text(row, R::kPercentTag));
        EXPECT_FALSE(awardEnabled(row));
    }
    // Shown again: the buttons are not built twice.
    screen->setVisible(true);
    EXPECT_NE(nullptr, screen->getGroupButton(4));
    EXPECT_EQ(nullptr, screen->getGroupButton(5));
}

TEST_F(AchievementsScreen, RowsShowTheStageAtWorkOrTheGiftToTake) {
    setProgress(2, 5, 0x1);   // first taken, half way to the second
    setProgress(1, 10, 0x0);  // first reached, gift open
    setProgress(3, 2, 0x3);   // everything taken: no row
    ASSERT_NE(nullptr, open());
    ASSERT_EQ((Stages{{2, 1}, {1, 0}}), rowStages());
    R* working = rows()[0];
    R* claimable = rows()[1];
    EXPECT_EQ("斩妖十只", text(working, R::kNameTag));
    EXPECT_EQ("50%", text(working, R::kPercentTag));
    EXPECT_FALSE(working->claimable);
    EXPECT_FALSE(awardEnabled(working));
    EXPECT_EQ("十级", text(claimable, R::kNameTag));
    EXPECT_EQ("100%", text(claimable, R::kPercentTag));
    EXPECT_TRUE(claimable->claimable);
    EXPECT_TRUE(awardEnabled(claimable));
    Tessarine::CProgressTimer* bar =
        dynamic_cast<Tessarine::CProgressTimer*>(Tessarine::NodeUtil::getDeepChildByTag(working, R::kProgressTag));
    ASSERT_NE(nullptr, bar);
    EXPECT_FLOAT_EQ(50.0f, bar->getPercentage());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(partShown(working, R::kSubTitleTag));
}

TEST_F(AchievementsScreen, RewardLineShowsOneCurrencyAndTheItemCountFromTwo) {
    setProgress(1, 10, 0x1);  // type 1 on stage 1: 100 coins and one item 21
    ASSERT_NE(nullptr, open());
    ASSERT_EQ((Stages{{2, 0}, {1, 1}, {3, 0}}), rowStages());
    // Stage 0 of type 2: 7 potential, no item.
    R* potential = rows()[0];
    EXPECT_TRUE(partShown(potential, R::kCurrencyTag));
    EXPECT_EQ("7", text(potential, R::kCurrencyTag));
    EXPECT_EQ(nullptr, itemOf(potential));
    // Coin (gold 0) and an item of count 1: no count on it.
    R* coin = rows()[1];
    EXPECT_EQ("100", text(coin, R::kCurrencyTag));
    Tessarine::ItemIconCtl* single = itemOf(coin);
    ASSERT_NE(nullptr, single);
    ASSERT_NE(nullptr, single->getItemAttribute());
    EXPECT_EQ(21u, single->getItemAttribute()->ID);
    EXPECT_FALSE(partShown(single, Tessarine::ItemIconCtl::kCountTag));
    EXPECT_FALSE(single->getEnable());
    // The line reads caption, amount, item from left to right.
    cocos2d::CCNode* caption = Tessarine::NodeUtil::getDeepChildByTag(coin, R::kCaptionTag);
    cocos2d::CCNode* amount = Tessarine::NodeUtil::getDeepChildByTag(coin, R::kCurrencyTag);
    cocos2d::CCNode* cell = Tessarine::NodeUtil::getDeepChildByTag(coin, R::kItemGridTag);
    EXPECT_LT(caption->getPositionX(), amount->getPositionX());
    EXPECT_LT(amount->getPositionX(), cell->getPositionX());

    // Claimed back to stage 0 of type 1 on a fresh page: gold 20 and two of item 20.
    setProgress(1, 10, 0x0);
    tapGroup(1);
    tapGroup(0);
    ASSERT_EQ((Stages{{2, 0}, {1, 0}, {3, 0}}), rowStages());
    R* gold = rows()[1];
    EXPECT_EQ("20", text(gold, R::kCurrencyTag));
    Tessarine::ItemIconCtl* pair = itemOf(gold);
    ASSERT_NE(nullptr, pair);
    EXPECT_TRUE(partShown(pair, Tessarine::ItemIconCtl::kCountTag));
    EXPECT_EQ("2", text(pair, Tessarine::ItemIconCtl::kCountTag));
    // Type 3's stage has only a coin: the item cell stays empty.
    EXPECT_EQ(nullptr, itemOf(rows()[2]));
}

TEST_F(AchievementsScreen, ScrollsToTheFirstClaimableRowByType) {
    struct Case {
        const char* what;
        int type2, type1;  // progress values; flags 0
        int row;           // row expected at the top
    };
    const Case cases[] = {
        {"nothing to claim: the top", 0, 0, 0},
        {"type 1 claimable (row 1)", 0, 10, 1},
        {"types 1 and 2 claimable: type 1 first (row 1)", 5, 10, 1},
        {"type 2 claimable (row 0)", 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setProgress(2, c.type2);
        setProgress(1, c.type1);
        if (!screen) {
            ASSERT_NE(nullptr, open());
        } else {
            tapGroup(1);
            tapGroup(0);
        }
        ASSERT_NE(nullptr, page());
        cocos2d::extension::CCScrollView* list = page()->getList();
        ASSERT_NE(nullptr, list);
        const float gridHeight = page()->getGrid()->getContentSize().height;
        EXPECT_FLOAT_EQ(gridHeight, list->getContainer()->getContentSize().height);
        EXPECT_FLOAT_EQ(126.0f * c.row + 580.0f - gridHeight, list->getContentOffset().y);
    }
}

TEST_F(AchievementsScreen, ChoosingAGroupBuildsItsPageOnlyWhenItChanges) {
    ASSERT_NE(nullptr, open());
    Tessarine::CAchievementUnitLayer* first = page();
    ASSERT_NE(nullptr, first);
    // Held, so that a new page cannot take the first one's address.
    first->retain();
    tapGroup(0);
    EXPECT_EQ(first, page());
    tapGroup(1);
    Tessarine::CAchievementUnitLayer* second = page();
    EXPECT_EQ(nullptr, first->getParent()) << "the old page is taken down";
    first->release();
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    EXPECT_EQ(2, page()->getGroup());
    EXPECT_TRUE(screen->getGroupButton(1)->isSelected());
    EXPECT_FALSE(screen->getGroupButton(0)->isSelected());
    // The arena stage: its title (500 - 400) in grey in place of the bar.
    ASSERT_EQ((Stages{{4, 0}}), rowStages());
    R* arena = rows()[0];
    EXPECT_TRUE(partShown(arena, R::kSubTitleTag));
    EXPECT_FALSE(partShown(arena, R::kProgressTag));
    EXPECT_EQ("获得竞技场排名第100名", text(arena, R::kSubTitleTag));
    cocos2d::CCLabelTTF* title =
        dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(arena, R::kSubTitleTag));
    EXPECT_EQ(128, title->getColor().r);
    // Reached: green.
    setProgress(4, 400);
    tapGroup(2);
    tapGroup(1);
    title = dynamic_cast<cocos2d::CCLabelTTF*>(Tessarine::NodeUtil::getDeepChildByTag(rows()[0], R::kSubTitleTag));
    EXPECT_EQ(0, title->getColor().r);
    EXPECT_EQ(255, title->getColor().g);
    // A group without records has an empty page.
    tapGroup(4);
    EXPECT_TRUE(rows().empty());
}

TEST_F(AchievementsScreen, ClaimAsksOnlyForAClaimableStage) {
    setProgress(1, 25, 0x1);  // type 1 stage 1 open
    ASSERT_NE(nullptr, open());
    ASSERT_EQ((Stages{{2, 0}, {1, 1}, {3, 0}}), rowStages());
    EXPECT_TRUE(sentIds().empty());
    rows()[0]->btnAward(nullptr);
    EXPECT_TRUE(sentIds().empty());
    const Frames sent = framesOf([this] { rows()[1]->btnAward(nullptr); });
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(342, Tessarine::NetFrameId(sent[0].data()));
    // type 1, award index 1, result -1, flags 0 after the header.
    const std::vector<unsigned char>& f = sent[0];
    ASSERT_GE(f.size(), Tessarine::c_NetFrameHeaderSize + 20);
    const unsigned char* body = f.data() + Tessarine::c_NetFrameHeaderSize;
    EXPECT_EQ(1, body[0] | body[1] << 8 | body[2] << 16 | body[3] << 24);
    EXPECT_EQ(1, body[4] | body[5] << 8 | body[6] << 16 | body[7] << 24);
}

TEST_F(AchievementsScreen, GroupMarksFollowTheGiftsToClaimWithTheMainHint) {
    struct Case {
        const char* what;
        int type1, type5, type4;
        uint64_t flags1;
        std::vector<bool> marks;
        bool hint;
    };
    const Case cases[] = {
        {"nothing reached", 0, 0, 0, 0, {false, false, false, false, false}, false},
        {"role and equipment", 10, 3, 0, 0, {true, false, true, false, false}, true},
        {"role's gift taken", 10, 0, 0, 0x1, {false, false, false, false, false}, false},
        {"a later stage reached with the first taken", 20, 0, 400, 0x1, {true, true, false, false, false}, true},
    };
    ASSERT_NE(nullptr, open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setProgress(1, c.type1, c.flags1);
        setProgress(5, c.type5);
        setProgress(4, c.type4);
        screen->ResetGroupButtonState();
        EXPECT_EQ(c.marks, marks());
        EXPECT_EQ(c.hint, mainHint());
    }
}

TEST_F(AchievementsScreen, MissingPartsAreLoggedAndTheScreenStillBuilds) {
    const std::string screenPath = editedLayout(std::string(TESSARINE_BUNDLE_DIR) +
                                                    "/ui/config/ui_config_achievements_layer.xml",
                                                {{"t=\"30003\"", "t=\"39003\""}}, "achievements_no_grid.xml");
    mainLog().clear();
    S* broken = build<S>(screenPath.c_str());
    ASSERT_NE(nullptr, broken);
    EXPECT_TRUE(mainLogged("CAchievementsLayer::initAfterCreate faild : cannot find node by tag[30003]"));
    broken->setVisible(true);
    EXPECT_EQ(nullptr, broken->getGroupButton(0));
    EXPECT_EQ(nullptr, broken->GetAchievementUnitLayer());
}

class AchievementsScreenRender : public AchievementsScreen {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(AchievementsScreenRender, ClaimableRowAndPopup) {
    setProgress(2, 5, 0x1);
    setProgress(1, 10);
    setProgress(3, 1);
    setProgress(5, 3);
    ASSERT_NE(nullptr, open());
    mainLayer->pushUI(screen, 0, true);
    frame(0.0f);
    ASSERT_NO_FATAL_FAILURE(snapView("achievements", "screen"));
    // What the first picture is for: one stage at work, one gift to take.
    ASSERT_EQ((Stages{{2, 1}, {1, 0}, {3, 0}}), rowStages());
    EXPECT_EQ("斩妖十只", text(rows()[0], R::kNameTag));
    EXPECT_EQ("50%", text(rows()[0], R::kPercentTag));
    EXPECT_FALSE(awardEnabled(rows()[0]));
    EXPECT_EQ("十级", text(rows()[1], R::kNameTag));
    EXPECT_EQ("100%", text(rows()[1], R::kPercentTag));
    EXPECT_TRUE(awardEnabled(rows()[1]));
    Tessarine::AchievementPopupLayer* popup = Tessarine::AchievementPopupLayer::create("获得成就: 斩妖", 2, false);
    ASSERT_NE(nullptr, popup);
    ASSERT_NO_FATAL_FAILURE(snapView("achievements", "popup"));
    // The second: the popup over the screen, with its text.
    EXPECT_EQ(cocos2d::CCDirector::sharedDirector()->getRunningScene(), popup->getParent());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ("获得成就: 斩妖", text(popup, Tessarine::AchievementPopupLayer::kTextTag));
}

}  // namespace achievementslayer_test

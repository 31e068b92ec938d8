#pragma once
// Shared by the achievements screen tests: the hero screens' main game layer
// and lead hero with an achievement subject, an achievement table of its own
// (put back afterwards) and the main screen's achievement button (8008 with
// its hint 2), so the screen's marks can be read off the main layer too.
//
// The table: group 1 holds type 2 (order 1: 5 and 10), type 1 (order 2: 10,
// 20, 30) and type 3 (order 3: 1 and 2); group 2 type 4 (an arena-rank stage,
// 400); group 3 type 5 (3). Items are the equipment items 20..25 of the
// fixture's item table.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCSprite.h"
#include "subject/QMAchievementSubject.h"
#include "tables/AttributeContent.h"
#include "tables/FamousAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/activity/AchievementPopupLayer.h"
#include "ui/screens/activity/AchievementPreviewUnit.h"
#include "ui/screens/activity/AchievementsLayer.h"
#include "ui/screens/activity/ActivityUnitBtn.h"
#include "ui/screens/hero/HeroScreenTestSupport.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace achievement_test_support {

inline std::string ItemGuid(int id) {
    return "1A0000" + std::to_string(id) + "-0000-0000-0000-0000000000" + std::to_string(id);
}

inline std::string AchievementTable() {
    const std::string item20 = ItemGuid(20);
    const std::string item21 = ItemGuid(21);
    return "<Table IID=\"6516547072668972472\" NextID=\"10\" ReuseID=\"1\" Version=\"1\">"
           "<item Id=\"1\" Guid=\"46000001-0000-0000-0000-000000000001\" Name=\"等级达人\" type=\"1\" group=\"1\" "
           "OrderId=\"2\">"
           "<node name=\"十级\" Num=\"10\" Gold=\"20\" good1=\"" + item20 + "\" good1Num=\"2\"/>"
           "<node name=\"二十级\" Num=\"20\" Coin=\"100\" good1=\"" + item21 + "\" good1Num=\"1\"/>"
           "<node name=\"三十级\" Num=\"30\" Drug=\"5\"/>"
           "</item>"
           "<item Id=\"2\" Guid=\"46000002-0000-0000-0000-000000000002\" Name=\"斩妖\" type=\"2\" group=\"1\" "
           "OrderId=\"1\">"
           "<node name=\"斩妖五只\" Num=\"5\" Potential=\"7\"/>"
           "<node name=\"斩妖十只\" Num=\"10\"/>"
           "</item>"
           "<item Id=\"3\" Guid=\"46000003-0000-0000-0000-000000000003\" Name=\"全收\" type=\"3\" group=\"1\" "
           "OrderId=\"3\">"
           "<node name=\"一次\" Num=\"1\" Coin=\"1\"/>"
           "<node name=\"两次\" Num=\"2\" Coin=\"2\"/>"
           "</item>"
           "<item Id=\"4\" Guid=\"46000004-0000-0000-0000-000000000004\" Name=\"竞技\" type=\"4\" group=\"2\" "
           "OrderId=\"1\">"
           "<node name=\"前百名\" Num=\"400\" SpecialValue=\"-10012\" Gold=\"10\"/>"
           "</item>"
           "<item Id=\"5\" Guid=\"46000005-0000-0000-0000-000000000005\" Name=\"锻造\" type=\"5\" group=\"3\" "
           "OrderId=\"1\">"
           "<node name=\"锻造三次\" Num=\"3\" Coin=\"30\"/>"
           "</item>"
           "</Table>";
}

class AchievementFixture : public hero_screen_test_support::HeroScreenFixture {
protected:
    typedef Tessarine::CAchievementsLayer S;
    static constexpr int kMainButtonTag = 8008;
    static constexpr int kMainHintTag = 2;

    void SetUp() override {
        HeroScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        achievements.reset(new table_test_support::StoreTableSwap<Tessarine::AchievementAttribute>(
            Tessarine::AttributeContent::TableOf<Tessarine::AchievementAttribute>(), AchievementTable()));
        subject = stl::shared_ptr<Tessarine::QMAchievementSubject>::make();
        ASSERT_TRUE(hero->AddSubject(subject));
        hero->achievementSubject = subject;
        // The main screen's achievement button with its hint.
        cocos2d::CCNode* button = Tessarine::CommonNode::create();
        button->setTag(kMainButtonTag);
        cocos2d::CCNode* hint = Tessarine::CommonNode::create();
        hint->setTag(kMainHintTag);
        hint->setVisible(false);
        button->addChild(hint);
        mainLayer->addChild(button);
        takeFrames();
    }
    void TearDown() override {
        Tessarine::AchievementPopupLayer::purgeData();
        screen = nullptr;
        HeroScreenFixture::TearDown();
        if (hero) hero->achievementSubject.reset();
        achievements.reset();
    }

    void setProgress(int type, int value, uint64_t flags = 0) {
        Tessarine::AchievementProgress p;
        p.Type = type;
        p.nParameter = value;
        p.giftFlags = flags;
        subject->progress[type] = p;
    }

    // The screen the main game layer caches, shown.
    S* open() {
        screen = mainLayer->getAchievementsLayer();
        if (!screen) return nullptr;
        screen->setVisible(true);
        frame(0.0f);
        takeFrames();
        clearToasts();
        return screen;
    }

    Tessarine::CAchievementUnitLayer* page() { return screen ? screen->GetAchievementUnitLayer() : nullptr; }
    // The rows of the page in grid order.
    std::vector<Tessarine::AchievementPreviewUnit*> rows() {
        std::vector<Tessarine::AchievementPreviewUnit*> list;
        Tessarine::CommonGrid* grid = page() ? page()->getGrid() : nullptr;
        for (unsigned int i = 0; grid && i < grid->getUnitCount(); ++i)
            list.push_back(dynamic_cast<Tessarine::AchievementPreviewUnit*>(grid->getUnit(i)));
        return list;
    }
    // (type, stage) of each row.
    std::vector<std::pair<int, int>> rowStages() {
        std::vector<std::pair<int, int>> list;
        for (Tessarine::AchievementPreviewUnit* row : rows())
            list.push_back(row ? std::make_pair(row->achievementType, row->stageIndex) : std::make_pair(-1, -1));
        return list;
    }
    // Taps group button index (its menu button).
    void tapGroup(int index) {
        Tessarine::ActivityUnitBtn* button = screen ? screen->getGroupButton(index) : nullptr;
        ASSERT_NE(nullptr, button);
        cocos2d::CCNode* label =
            Tessarine::NodeUtil::getDeepChildByTag(button, Tessarine::ActivityUnitBtn::kButtonTag);
        ASSERT_NE(nullptr, label);
        screen->onUnitClicked(label);
    }
    // Which of the five group buttons carry their mark.
    std::vector<bool> marks() {
        std::vector<bool> on;
        for (int i = 0; i < S::kGroupCount; ++i) {
            Tessarine::ActivityUnitBtn* button = screen ? screen->getGroupButton(i) : nullptr;
            cocos2d::CCNode* mark = button ? button->getChildByTag(S::kMarkTag) : nullptr;
            on.push_back(mark && mark->isVisible());
        }
        return on;
    }
    bool mainHint() {
        cocos2d::CCNode* button = mainLayer->getChildByTag(kMainButtonTag);
        cocos2d::CCNode* hint = button ? button->getChildByTag(kMainHintTag) : nullptr;
        return hint && hint->isVisible();
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::AchievementAttribute>> achievements;
    stl::shared_ptr<Tessarine::QMAchievementSubject> subject;
    S* screen = nullptr;
};

}  // namespace achievement_test_support

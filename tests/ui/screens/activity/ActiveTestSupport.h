/*
 * Opens the activeness screen inside the application's own main layer, over tables that belong to
 * the test, and gives tests small readers for what the screen shows. Set-up fills the global
 * attribute store before the main layer is entered, then hands the hero a subject that the fixture
 * also keeps. Tests edit that shared subject, call open(), and press or read through the helpers.
 * Tear-down drops the hero's subject and the main layer first, and puts the store's tables back
 * afterwards.
 */
#pragma once
// Shared by the activeness screen tests: the application's own main game
// layer with a lead hero holding the activeness subject; tables of the
// test's own (put back afterwards): activities of types 0, 5 and 12 (counts
// 5, 1 and 5, points 4, 10 and 4), chest thresholds 20, 50, 80, 120 with
// reward bands from level 10 (sets 1-4, 5-8, then 8-5), the lottery tests'
// items and item sets 1-8; hooks that note where the hero is sent.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2d/CCTextureCache.h"
#include "subject/QMActiteSubject.h"
#include "tables/CsvTables.h"
#include "tables/MissionPurpose.h"
#include "ui/screens/activity/ActiveLayer.h"
#include "ui/screens/activity/LotteryTestSupport.h"

namespace active_test_support {

// Notes each navigation; it starts when `starts` says so.
class ActiveHooks : public main_layer_test_support::PresetMainSceneHooks {
public:
    // The target is noted before the answer is given, so a refused navigation (starts false) still
    // appears in sent.
    bool navigateToNpc(cocos2d::CCScene*, Tessarine::NavigateRefPopulace& ref) override {
        sent.push_back(ref);
        return starts;
    }
    std::vector<Tessarine::NavigateRefPopulace> sent;
    bool starts = true;
};

inline Tessarine::ActiveTable TaskRow(int type, const char* name, int count, const char* icon, int points) {
    Tessarine::ActiveTable row;
    row.id = type;
    row.text1 = name;
    row.value2 = count;
    row.text3 = icon;
    row.value4 = points;
    return row;
}

// One row shape serves two uses: the first row of activeItems holds a caption and the four
// thresholds, the later ones a level written as text and four item set numbers. ChestRow("20", 5,
// 6, 7, 8) thus gives chest 0 set 5 and chest 3 set 8 from level 20.
inline Tessarine::ActiveItem ChestRow(const char* text, int a, int b, int c, int d) {
    Tessarine::ActiveItem row;
    row.text = text;
    row.value1 = a;
    row.value2 = b;
    row.value3 = c;
    row.value4 = d;
    return row;
}

// The done flag is independent of the count: nothing here compares count with the table's required
// number.
inline Tessarine::st_activetable Task(uint32_t type, uint32_t count, bool done) {
    Tessarine::st_activetable task;
    task.ntype = type;
    task.curnum = count;
    task.done = done;
    return task;
}

class ActiveFixture : public main_layer_test_support::OwnMainLayerFixture<ActiveHooks> {
protected:
    typedef Tessarine::CActiveLayer Screen;

    void SetUp() override {
        OwnMainLayerFixture::SetUp();
        // A failed ASSERT in the base set-up only leaves that function, so the failure has to be
        // checked again here.
        if (HasFatalFailure()) return;
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        items.reset(new table_test_support::StoreTableSwap<Tessarine::ItemAttribute>(
            store.m_ItemAttribute, lottery_test_support::ItemTable()));
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(
            store.m_ItemSetAttribute, lottery_test_support::ItemSetTable()));
        // Copies are taken before the assignments below overwrite the store.
        savedTasks = store.activeTables;
        savedChests = store.activeItems;
        store.activeTables = {
            TaskRow(0, "闯关", 5, "ui/image/function/achievement/dungeon.png", 4),
            TaskRow(5, "镇妖塔", 1, "ui/image/function/activity/icon_ghost.png", 10),
            TaskRow(12, "竞技场", 5, "ui/image/function/activity/icon_charge.png", 4),
        };
        store.activeItems = {
            ChestRow("活跃宝箱", 20, 50, 80, 120),
            ChestRow("10", 1, 2, 3, 4),
            ChestRow("20", 5, 6, 7, 8),
            ChestRow("30", 8, 7, 6, 5),
        };
        ASSERT_NO_FATAL_FAILURE(enterOwnMainLayer());
        ASSERT_NO_FATAL_FAILURE(captureGameFrames());
        active = stl::shared_ptr<Tessarine::QMActiteSubject>::make();
        ASSERT_TRUE(hero->AddSubject(active));
        // The list of subjects and this direct pointer refer to one object, so a change to
        // active->tasks is a change to the hero's data.
        hero->activeSubject = active;
        takeFrames();
    }
    void TearDown() override {
        screen = nullptr;
        if (hero) hero->activeSubject.reset();
        OwnMainLayerFixture::TearDown();
        Tessarine::AttributeContent& store = Tessarine::theAtt;
        store.activeTables = savedTasks;
        store.activeItems = savedChests;
        sets.reset();
        items.reset();
    }

    // The screen as the main screen's button opens it.
    Screen* open() {
        // Going through the button's callback lets the main layer create and keep the screen; the
        // pointer is only borrowed, and tests check it for null.
        mainLayer->btnOpenbtnActiveCallback(nullptr);
        screen = mainLayer->getActiveLayer();
        frame(0.0f);
        takeFrames();
        return screen;
    }
    // A press of the go-to button of an activity type.
    void goTo(int type) {
        // Only the tag matters: it carries the activity type, and the node never joins a scene.
        cocos2d::CCNode* button = cocos2d::CCNode::create();
        button->setTag(type);
        screen->OnBtnGoTo(button);
    }
    bool stacked(cocos2d::CCNode* node) const {
        for (const auto& entry : mainLayer->getUIStack())
            if (entry.node == node) return true;
        return false;
    }
    cocos2d::CCNode* chest(unsigned int i) const {
        // Chest tags are consecutive, so chest(3) looks for kFirstChestTag + 3.
        return Tessarine::NodeUtil::getDeepChildByTag(screen, Screen::kFirstChestTag + static_cast<int>(i));
    }
    // The file a sprite shows.
    static std::string imageOf(cocos2d::CCNode* node) {
        cocos2d::CCSprite* sprite = dynamic_cast<cocos2d::CCSprite*>(node);
        if (!sprite || !sprite->getTexture()) return "<none>";
        // The key is the path the picture was cached under, which may be longer than the name a
        // test holds; compare it with endsWith.
        return cocos2d::CCTextureCache::sharedTextureCache()->keyForTexture(sprite->getTexture());
    }
    static bool endsWith(const std::string& text, const std::string& tail) {
        // The size check must come first: with a text of 5 characters and a tail of 8, the
        // unsigned subtraction would wrap and compare would throw.
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }
    std::string lastToast() {
        Tessarine::TipInfoLayer* tip = Tessarine::TipInfoLayer::sharedTipInfo();
        if (!tip || !tip->getParent()) return "";
        // The lowest visible line with text wins; an empty result means that no toast is up.
        for (int i = 0; i < Tessarine::TipInfoLayer::kLineCount; ++i) {
            cocos2d::CCLabelTTF* line = tip->getLine(i);
            if (line && line->isVisible() && line->getString() && *line->getString()) return line->getString();
        }
        return "";
    }
    void clearToasts() {
        Tessarine::TipInfoLayer::closeTip();
        run(0.3f);
    }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemAttribute>> items;
    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    std::vector<Tessarine::ActiveTable> savedTasks;
    std::vector<Tessarine::ActiveItem> savedChests;
    stl::shared_ptr<Tessarine::QMActiteSubject> active;
    Screen* screen = nullptr;
};

}  // namespace active_test_support

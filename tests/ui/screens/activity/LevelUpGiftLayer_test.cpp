// The level gifts, on the activity list's page and in the level-up gift
// dialog: row states from the hero's level and taken mask (gifts from index
// 32 on never taken), the stamp that lands once when a gift is taken, the
// caption's format from the layout, and the take request with its log.

#include "ui/screens/activity/LevelUpGiftLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/CsvTables.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/screens/activity/ActivityLevelGift.h"
#include "ui/screens/activity/ActivityListTestSupport.h"

namespace levelupgiftlayer_test {

using Tessarine::CActivityLevelGiftLayer;
using Tessarine::CLevelUpGiftLayer;
using Tessarine::LevelGiftAtt;
using Tessarine::LevelGiftRow;

// Puts gift rows through hero states and reads back what they show. A table test checks the state
// rule on its own; the other tests build a layout, change the hero's level or award mask, and look
// at the rows in the grid. The dialog fixture inherits the page fixture's helpers and the render
// fixture inherits the dialog's, so they share one way of finding rows and buttons. A level or
// mask set before the build shapes the first fill; after it, rows change only when the hero's
// change event fires.
const char* const kGiftPage = "ui/config/activity/ui_config_activity_level_gift.xml";

// The level is tested before the mask, and gift i is taken when bit i is set: index 31 with
// 0x80000000 is taken. From index 32 on there is no bit to look at. Shifting a 32-bit value that
// far is undefined in C++ and often wraps round to a low bit, which would wrongly show gift 32 as
// taken under a full mask.
TEST(LevelGiftState, FromLevelAndTakenMask) {
    LevelGiftAtt row;
    row.level = 10;
    const struct {
        unsigned int index;
        int level;
        uint32_t mask;
        int state;
    } cases[] = {
        {0, 9, 0, LevelGiftRow::State_Closed},
        {0, 9, 1, LevelGiftRow::State_Closed},  // below the level even when marked
        {0, 10, 0, LevelGiftRow::State_Takeable},  // the level itself is enough
        {0, 10, 1, LevelGiftRow::State_Taken},
        {1, 10, 1, LevelGiftRow::State_Takeable},
        {31, 50, 0x80000000u, LevelGiftRow::State_Taken},
        {32, 50, 0xFFFFFFFFu, LevelGiftRow::State_Takeable},  // beyond the mask's bits
        {33, 50, 0xFFFFFFFFu, LevelGiftRow::State_Takeable},
        {200, 50, 0xFFFFFFFFu, LevelGiftRow::State_Takeable},
    };
    for (const auto& c : cases) {
        // The checks go on after a failure, so the trace names the table row that broke.
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.level << " mask " << c.mask);
        EXPECT_EQ(c.state, LevelGiftRow::StateOf(row, c.index, c.level, c.mask));
    }
}

class LevelGiftTest : public activity_list_test_support::ActivityListFixture {
protected:
    // A unit of another class gives null just as a missing grid does; the tests assert on the
    // result before using it.
    static LevelGiftRow* row(Tessarine::CommonGrid* grid, unsigned int index) {
        return grid ? dynamic_cast<LevelGiftRow*>(grid->getUnit(index)) : nullptr;
    }
    static std::string buttonText(LevelGiftRow* gift) {
        Tessarine::CMenuTTFLabel* button =
            gift ? Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CMenuTTFLabel>(gift,
                                                                                         LevelGiftRow::kTakeButtonTag)
                 : nullptr;
        return labelText(button ? button->getLabel() : nullptr);
    }
    // False also covers a missing row or button, so the page test checks the button's text beside
    // it.
    static bool buttonEnabled(LevelGiftRow* gift) {
        Tessarine::CMenuTTFLabel* button =
            gift ? Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CMenuTTFLabel>(gift,
                                                                                         LevelGiftRow::kTakeButtonTag)
                 : nullptr;
        return button && button->isEnabled();
    }
    static cocos2d::CCNode* stamp(LevelGiftRow* gift) {
        return gift ? Tessarine::NodeUtil::getDeepChildByTag(gift, LevelGiftRow::kStampTag) : nullptr;
    }
    // The rows' states, in grid order.
    static std::vector<int> states(Tessarine::CommonGrid* grid) {
        std::vector<int> all;
        // Expects each unit to be a LevelGiftRow. Without a grid the list is empty, which cannot
        // match a four-row expectation.
        for (unsigned int i = 0; grid && i < grid->getUnitCount(); ++i) all.push_back(row(grid, i)->getState());
        return all;
    }
    // Replaces the whole mask, so earlier gifts must be passed again: 1 is gift 0, 2 is gift 1
    // alone, 3 is both. The final true fires the change event that refreshes an open screen.
    void setMask(uint32_t mask) { hero->ModifySingleValue(Tessarine::SVC_LevelAward, mask, false, true); }
    // The level is the hero record's; its change comes as single value 19.
    void reachLevel(int level) {
        // Read before the record changes, because the event carries the difference too: going from
        // 10 to 20 sends 20 and 10.
        const int before = hero->get_Level();
        setLevel(level);
        // Fired after the record is written, so rows that read the hero during the event see the
        // new level.
        hero->singleValueEvent(Tessarine::SVC_Level, level, level - before);
    }
};

TEST_F(LevelGiftTest, PageRowsFollowTheHero) {
    // With level 10 and mask 1, gift 0 has its bit (2, taken), gift 1 is just reached (1,
    // takeable), and levels 20 and 30 are still ahead (0, closed).
    setLevel(10);
    setMask(1);
    CActivityLevelGiftLayer* page = build<CActivityLevelGiftLayer>(kGiftPage);
    ASSERT_NE(nullptr, page);
    Tessarine::CommonGrid* grid = page->getGrid();
    ASSERT_NE(nullptr, grid);
    // The bundle's gifts: levels 1, 10, 20, 30, each the treasure box.
    EXPECT_EQ((std::vector<int>{2, 1, 0, 0}), states(grid));
    const struct {
        const char* caption;
        const char* button;
        bool enabled;
        bool stamped;
    } expected[] = {
        {"1级", "已领取", false, true},
        {"10级", "可领取", true, false},
        {"20级", "未开启", false, false},
        {"30级", "未开启", false, false},
    };
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        LevelGiftRow* gift = row(grid, i);
        ASSERT_NE(nullptr, gift);
        // The index selects the mask bit, so it has to agree with the row's place in the grid.
        EXPECT_EQ(i, gift->getGiftIndex());
        EXPECT_EQ(expected[i].caption, text(gift, LevelGiftRow::kCaptionTag));
        EXPECT_EQ(expected[i].button, buttonText(gift));
        EXPECT_EQ(expected[i].enabled, buttonEnabled(gift));
        EXPECT_EQ(expected[i].stamped, stamp(gift)->isVisible());
        // The box drops 回春丹 x2 or 精铁 x1: both shown.
        Tessarine::CommonGrid* items = dynamic_cast<Tessarine::CommonGrid*>(
            Tessarine::NodeUtil::getDeepChildByTag(gift, Tessarine::AwardItemsUnit::kGridTag));
        ASSERT_NE(nullptr, items);
        EXPECT_EQ(2u, items->getUnitCount());
    }

    // Reaching level 20 opens the third; the rows are the same nodes.
    LevelGiftRow* first = row(grid, 0);
    reachLevel(20);
    // Only the third entry moves, from 0 to 1, since 20 meets its level exactly; level 30 stays
    // closed.
    EXPECT_EQ((std::vector<int>{2, 1, 1, 0}), states(grid));
    EXPECT_EQ(first, row(grid, 0));
    // Catches a refresh that adds rows to the old ones instead of updating them.
    EXPECT_EQ(4u, grid->getUnitCount());
}

TEST_F(LevelGiftTest, StampLandsOnceWhenTakenNotOnALevelChange) {
    setLevel(30);
    CActivityLevelGiftLayer* page = build<CActivityLevelGiftLayer>(kGiftPage);
    ASSERT_NE(nullptr, page);
    LevelGiftRow* gift = row(page->getGrid(), 1);
    ASSERT_NE(nullptr, gift);
    cocos2d::CCNode* mark = stamp(gift);
    // Counted before the gift is taken, because the landing adds one child to the page itself.
    const unsigned int effectsBefore = page->getChildrenCount();

    setMask(2);  // gift 1 taken
    EXPECT_TRUE(mark->isVisible());
    // No time has run since the event, so the stamp is still at its starting scale with its action
    // pending.
    EXPECT_FLOAT_EQ(LevelGiftRow::kStampStartScale, mark->getScale());
    EXPECT_EQ(1u, mark->numberOfRunningActions());
    EXPECT_EQ(effectsBefore + 1, page->getChildrenCount());
    // The extra tenth of a second takes the clock past the end of the landing, so the scale has
    // settled.
    run(LevelGiftRow::kStampSeconds + 0.1f);
    EXPECT_FLOAT_EQ(1.0f, mark->getScale());

    // Another gift taken: the row already stamped does not land again.
    setMask(3);
    // Mask 3 still holds gift 1's bit and adds gift 0's. Only the row whose bit is new may
    // animate, so gift 1 stays at rest while gift 0 lands.
    EXPECT_FLOAT_EQ(1.0f, mark->getScale());
    EXPECT_EQ(0u, mark->numberOfRunningActions());
    EXPECT_TRUE(stamp(row(page->getGrid(), 0))->isVisible());
    EXPECT_EQ(1u, stamp(row(page->getGrid(), 0))->numberOfRunningActions());
    run(LevelGiftRow::kStampSeconds + 0.1f);

    // A level change refreshes without the landing: gift 2 marked taken
    // quietly shows its stamp as it is.
    hero->ModifySingleValue(Tessarine::SVC_LevelAward, 7, false, false);
    // Mask 7 added gift 2's bit without an event, so this level event is the first refresh to see
    // it. Level 31 opens nothing new, as the highest gift needs 30.
    reachLevel(31);
    cocos2d::CCNode* third = stamp(row(page->getGrid(), 2));
    EXPECT_TRUE(third->isVisible());
    EXPECT_FLOAT_EQ(1.0f, third->getScale());
    EXPECT_EQ(0u, third->numberOfRunningActions());
}

// The label's own text serves as the format, and "Lv.%d" proves it is really used, since the
// fallback looks the same as the first case. The rejected strings would misread the arguments: %s
// takes the number for a pointer, a second %d has no value, and %n writes to memory.
TEST_F(LevelGiftTest, CaptionFormatFromTheLayoutOnlyWhenItTakesOneNumber) {
    LevelGiftAtt gift = Tessarine::theAtt.levelGifts.at(1);  // level 10
    const struct {
        const char* layout;
        const char* shown;
    } cases[] = {
        {"%d级", "10级"},
        {"Lv.%d", "Lv.10"},
        {"%s级", "10级"},
        {"%d-%d", "10级"},
        {"%n", "10级"},
        {"等级", "10级"},
        {"", "10级"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Tessarine::LevelGiftUnit* unit =
            Tessarine::UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<Tessarine::LevelGiftUnit>(
                LevelGiftRow::kTemplate, nullptr);
        ASSERT_NE(nullptr, unit);
        Tessarine::CTTFLabel* caption =
            Tessarine::NodeUtil::getDeepChildOfClassByTag<Tessarine::CTTFLabel>(unit, LevelGiftRow::kCaptionTag);
        ASSERT_NE(nullptr, caption);
        // Must come before initData, which reads the format from this label and then overwrites it
        // with the finished caption.
        caption->setString(c.layout);
        unit->initData(gift, mainLayer);
        EXPECT_EQ(c.shown, labelText(caption));
    }
}

class LevelUpGiftDialogTest : public LevelGiftTest {
protected:
    CLevelUpGiftLayer* open() {
        dialog = build<CLevelUpGiftLayer>(CLevelUpGiftLayer::kLayoutPath);
        if (dialog) dialog->setVisible(true);
        // Drops whatever was sent while opening, so later checks see only the frames of the test's
        // own presses.
        takeFrames();
        return dialog;
    }
    // Calls the handler directly with the take button as sender, so a row whose button is disabled
    // can be pressed too. A failed assertion leaves only this function, which is why callers wrap
    // it in ASSERT_NO_FATAL_FAILURE.
    void press(unsigned int index) {
        LevelGiftRow* gift = row(dialog->getGrid(), index);
        ASSERT_NE(nullptr, gift);
        gift->btnAwardCallBack(Tessarine::NodeUtil::getDeepChildByTag(gift, LevelGiftRow::kTakeButtonTag));
    }
    // Null until open() has run; press() reads it, so open() comes first.
    CLevelUpGiftLayer* dialog = nullptr;
};

TEST_F(LevelUpGiftDialogTest, RowsAndTakingAGift) {
    setLevel(20);
    setMask(1);
    ASSERT_NE(nullptr, open());
    ASSERT_NE(nullptr, dialog->getGrid());
    EXPECT_EQ((std::vector<int>{2, 1, 1, 0}), states(dialog->getGrid()));
    // The dialog has its own row class, but it derives from LevelGiftRow, so the page's helpers
    // work on it.
    EXPECT_NE(nullptr, dynamic_cast<Tessarine::LevelUpgradeGiftUnit*>(row(dialog->getGrid(), 0)));

    // Taking sends the request (237) and logs it (240: 19, index).
    ASSERT_NO_FATAL_FAILURE(press(1));
    // Reading the ids also empties the list, so the later check sees only the second press. A
    // refusal shows a toast, hence the toasts in the failure message.
    EXPECT_EQ((std::vector<unsigned short>{237, 240}), sentIds()) << testing::PrintToString(toasts());
    // The row waits for the hero's mask.
    EXPECT_EQ(LevelGiftRow::State_Takeable, row(dialog->getGrid(), 1)->getState());
    setMask(3);
    EXPECT_EQ(LevelGiftRow::State_Taken, row(dialog->getGrid(), 1)->getState());

    // Refused (already taken): the log still goes, the request does not.
    ASSERT_NO_FATAL_FAILURE(press(0));
    EXPECT_EQ((std::vector<unsigned short>{240}), sentIds());
    EXPECT_FALSE(toasts().empty());
}

TEST_F(LevelUpGiftDialogTest, BackKeyHidesAndAMissingGridIsLogged) {
    ASSERT_NE(nullptr, open());
    dialog->keyBackClicked();
    EXPECT_FALSE(dialog->isVisible());

    // Cleared so that the message can only come from the edited layout's build.
    main_layer_test_support::mainLog().clear();
    // Only the grid's tag changes, from 2002 to 2902; the layer must still build, with a null
    // grid.
    const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + CLevelUpGiftLayer::kLayoutPath,
                                          {{"t=\"2002\"", "t=\"2902\""}}, "level_up_gift_edited.xml");
    CLevelUpGiftLayer* edited = build<CLevelUpGiftLayer>(path.c_str());
    ASSERT_NE(nullptr, edited);
    EXPECT_EQ(nullptr, edited->getGrid());
    // Matched exactly as logged, spelling included.
    EXPECT_TRUE(main_layer_test_support::mainLogged(
        "CActivityLevelGiftLayer::initAfterCreate faild : cannot find node by tag[2002]"));
}

class LevelUpGiftRender : public LevelUpGiftDialogTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(LevelUpGiftRender, DialogWithEveryState) {
    setLevel(20);
    setMask(1);
    ASSERT_NE(nullptr, open());
    // Taken before the checks, so a failing run still leaves a picture to look at.
    snapView("LevelUpGiftRender", "dialog");
    // What the picture is for: one gift of each state, taken (stamped),
    // takeable and closed.
    ASSERT_EQ((std::vector<int>{2, 1, 1, 0}), states(dialog->getGrid()));
    const struct {
        const char* caption;
        const char* button;
        bool stamped;
    } expected[] = {
        {"1级", "已领取", true}, {"10级", "可领取", false}, {"20级", "可领取", false}, {"30级", "未开启", false}};
    // The assertion on the states has already proved that four rows exist, so each lookup here
    // finds one.
    for (unsigned int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        LevelGiftRow* gift = row(dialog->getGrid(), i);
        EXPECT_EQ(expected[i].caption, text(gift, LevelGiftRow::kCaptionTag));
        EXPECT_EQ(expected[i].button, buttonText(gift));
        EXPECT_EQ(expected[i].stamped, stamp(gift)->isVisible());
    }
}

}  // namespace levelupgiftlayer_test

// The cumulative login award dialog: gift states from the login days and
// the 64-bit taken mask (at most 64 gifts), the take request, the item
// description of a gift that cannot be taken, the list opening at the row
// after the last gift taken, the following of the hero's values, and the
// log of a layout missing a part.

#include "ui/screens/activity/TotalLoginAwardLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/GameTestSupport.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/ItemDescCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/screens/activity/LoginRewardTestSupport.h"

namespace totalloginawardlayer_test {

using Tessarine::CTotalLoginAwardLayer;
using Tessarine::TotalLoginAwardUnit;
using Tessarine::TotalLoginGiftAtt;

// Checks first the rule that turns login days and the taken mask into a gift's state, then the
// dialog built from its layout file. The dialog tests set the hero's days and mask, open the
// dialog, press gifts through their callback and read back cell states, sent frames, toasts and
// the item description. A press alone does not mark a gift as taken; the cell changes when the
// mask does. While the dialog is shown it follows changes of both values, and showing it again
// catches up with those missed while hidden.
const char* const kLayout = "ui/config/activity/ui_config_total_login_award.xml";

TEST(TotalLoginGiftState, FromDaysAndTakenMask) {
    TotalLoginGiftAtt row;
    row.days = 5;
    // The days are compared first, so a marked gift with too few days is still closed. Then bit
    // index of the mask decides: mask 1 marks gift 0 and leaves gift 1 takeable. Index 64 has no
    // bit, and shifting a 64-bit value by 64 is undefined in C++, so it must count as not taken
    // even with every bit set.
    const struct {
        unsigned int index;
        long long days;
        unsigned long long mask;
        int state;
    } cases[] = {
        {0, 4, 0, TotalLoginAwardUnit::State_Closed},
        {0, 4, 1, TotalLoginAwardUnit::State_Closed},  // too few days even when marked
        {0, 5, 0, TotalLoginAwardUnit::State_Takeable},  // the days themselves are enough
        {0, 5, 1, TotalLoginAwardUnit::State_Taken},
        {1, 9, 1, TotalLoginAwardUnit::State_Takeable},
        {63, 9, 1ULL << 63, TotalLoginAwardUnit::State_Taken},
        {64, 9, ~0ULL, TotalLoginAwardUnit::State_Takeable},  // past the mask's bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.days << " mask " << c.mask);
        EXPECT_EQ(c.state, TotalLoginAwardUnit::StateOf(row, c.index, c.days, c.mask));
    }
}

// Builds the dialog from the layout and reaches into its cells. open() has to run before the other
// helpers, and the table and hero values are normally set before it.
class TotalLoginAwardTest : public login_reward_test_support::LoginRewardFixture {
protected:
    CTotalLoginAwardLayer* open() {
        dialog = build<CTotalLoginAwardLayer>(kLayout);
        if (dialog) dialog->setVisible(true);
        // Whatever was sent while opening is dropped, so later frame checks see the presses alone.
        takeFrames();
        return dialog;
    }
    // Null without a dialog or grid, and also when the cell is of another type.
    TotalLoginAwardUnit* unit(unsigned int index) {
        Tessarine::CommonGrid* grid = dialog ? dialog->getGrid() : nullptr;
        return grid ? dynamic_cast<TotalLoginAwardUnit*>(grid->getUnit(index)) : nullptr;
    }
    std::vector<int> states() {
        std::vector<int> all;
        for (unsigned int i = 0; dialog && dialog->getGrid() && i < dialog->getGrid()->getUnitCount(); ++i)
            all.push_back(unit(i)->getState());
        return all;
    }
    // Calls the callback with the gift's item button as the sender, as a real press would. The
    // ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
    // well.
    void press(unsigned int index) {
        TotalLoginAwardUnit* gift = unit(index);
        ASSERT_NE(nullptr, gift);
        gift->btnAwardCallBack(Tessarine::NodeUtil::getDeepChildByTag(gift, TotalLoginAwardUnit::kItemButtonTag));
    }
    // The description is a direct child of the dialog under the icon control's tag; null means
    // none has been made.
    Tessarine::ItemDescCtl* desc() {
        return dialog ? Tessarine::NodeUtil::getChildOfClassByTag<Tessarine::ItemDescCtl>(
                            dialog, Tessarine::ItemIconCtl::kDescLayerTag)
                      : nullptr;
    }
    // n rows of item 2, needing 1, 2, 3, ... days.
    static void useRows(unsigned int n) {
        std::vector<TotalLoginGiftAtt>& rows = Tessarine::theAtt.totalLoginGifts;
        // Copied by value, because clear() on the next line destroys the row it comes from.
        const TotalLoginGiftAtt first = rows.at(0);
        rows.clear();
        for (unsigned int i = 0; i < n; ++i) {
            TotalLoginGiftAtt row = first;
            row.days = static_cast<int>(i) + 1;
            rows.push_back(row);
        }
    }

    CTotalLoginAwardLayer* dialog = nullptr;
};

TEST_F(TotalLoginAwardTest, GiftsShowDaysCountAndStates) {
    setLoginDays(3, false);
    setTakenMask(1);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ("目前累计登录 3 天", text(dialog, CTotalLoginAwardLayer::kDaysLabelTag));
    // This dialog opens without the opening sound.
    EXPECT_TRUE(app->sounds.empty());
    // The bundle's fifteen gifts need 1 to 15 days: the third is due on day 3.
    const std::vector<int> expected = {2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(expected, states());
    const struct {
        unsigned int index;
        const char* count;
        const char* days;
        bool taken;
    } cells[] = {
        {0, "x5", "1", true},
        {2, "x1", "3", false},
        {14, "x1", "15", false},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(c.index);
        TotalLoginAwardUnit* gift = unit(c.index);
        ASSERT_NE(nullptr, gift);
        EXPECT_EQ(c.index, gift->getGiftIndex());
        EXPECT_EQ(c.count, text(gift, TotalLoginAwardUnit::kCountTag));
        EXPECT_EQ(c.days, text(gift, TotalLoginAwardUnit::kDaysTag));
        EXPECT_EQ(c.taken, shown(gift, TotalLoginAwardUnit::kTakenTag));
        ASSERT_NE(nullptr, gift->getItem());
        // The item's icon sits behind the item button.
        cocos2d::CCNode* button = Tessarine::NodeUtil::getDeepChildByTag(gift, TotalLoginAwardUnit::kItemButtonTag);
        ASSERT_NE(nullptr, button);
        // The icon is looked up only after the pictures have been delivered.
        ASSERT_TRUE(deliverPictures());
        EXPECT_NE(nullptr, Tessarine::NodeUtil::getBgImg(button, -3));
    }
}

TEST_F(TotalLoginAwardTest, OnlyTheFirst64RowsAreShown) {
    useRows(65);
    // 100 days are enough for all 65 rows, so the limit of 64 comes from the width of the mask and
    // not from the days.
    setLoginDays(100, false);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(64u, dialog->getGrid()->getUnitCount());
    // A refresh reuses the cells.
    TotalLoginAwardUnit* first = unit(0);
    // The change reaches the open dialog without another call. The cell's address staying the same
    // shows that it was refilled and not rebuilt, and bit 63 is the last gift that can be marked.
    setTakenMask(1ULL << 63);
    EXPECT_EQ(64u, dialog->getGrid()->getUnitCount());
    EXPECT_EQ(first, unit(0));
    EXPECT_EQ(TotalLoginAwardUnit::State_Taken, unit(63)->getState());
}

TEST_F(TotalLoginAwardTest, TakingAGiftSendsItsIndex) {
    setLoginDays(3, false);
    setTakenMask(1);
    ASSERT_NE(nullptr, open());
    ASSERT_NO_FATAL_FAILURE(press(1));  // 精铁 x2, into the bag
    const std::vector<std::vector<unsigned char>> frames = sentFrames();
    ASSERT_FALSE(frames.empty()) << testing::PrintToString(toasts());
    // Packet 238 carries the gift's index counted from 0, the same number as its bit in the mask.
    EXPECT_EQ(test_support::IntPacketFrame(238, 1), frames[0]);
    EXPECT_EQ(nullptr, desc());
    // The cell waits for the server's mask.
    EXPECT_EQ(TotalLoginAwardUnit::State_Takeable, unit(1)->getState());
    // 3 sets bits 0 and 1, so gift 1 joins gift 0.
    setTakenMask(3);
    EXPECT_EQ(TotalLoginAwardUnit::State_Taken, unit(1)->getState());

    // Gift 2 is a gem: the hero has no gem bag, so the hero refuses it.
    ASSERT_NO_FATAL_FAILURE(press(2));
    // The refusal comes before sending: a toast and no request.
    EXPECT_TRUE(sentFrames().empty());
    EXPECT_FALSE(toasts().empty());
}

TEST_F(TotalLoginAwardTest, AGiftNotTakeableShowsItsDescription) {
    setLoginDays(3, false);
    setTakenMask(1);
    ASSERT_NE(nullptr, open());
    // With 3 days, gift 3 needs 4 and is closed; gift 0 is marked in the mask. Both lead to the
    // description instead of a request.
    for (unsigned int index : {3u, 0u}) {  // too few days, already taken
        SCOPED_TRACE(index);
        ASSERT_NO_FATAL_FAILURE(press(index));
        EXPECT_TRUE(sentFrames().empty());
        Tessarine::ItemDescCtl* popup = desc();
        ASSERT_NE(nullptr, popup);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(unit(index)->getItem(), popup->getItemAttribute());
        // Closed so that the next round's visible description has to come from its own press.
        popup->close();
    }
}

TEST_F(TotalLoginAwardTest, ListOpensAtTheRowAfterTheLastGiftTaken) {
    useRows(40);  // eight rows of five
    setLoginDays(40, false);
    ASSERT_NE(nullptr, open());
    Tessarine::CommonScrollLayer* scroll = dialog->getScrollLayer();
    ASSERT_NE(nullptr, scroll);
    const float viewHeight = dialog->getScrollSize().height;
    const float gridHeight = dialog->getGrid()->getContentSize().height;
    // 40 gifts at five to a row make 8 rows, 80 high each: 640.
    EXPECT_FLOAT_EQ(8 * 80.0f, gridHeight);
    // The vertical offset is lowest at the top of the list: view height minus grid height. Raising
    // it by 80 moves the view down one row.
    EXPECT_FLOAT_EQ(viewHeight - gridHeight, scroll->getContentOffset().y);  // nothing taken: the top

    // Gift 12 is the last one taken and lies in row 12 / 5 = 2, counted from 0. The offset
    // therefore rises by two rows, 160, and gifts 10 to 14 come to the top of the view.
    setTakenMask((1ULL << 13) - 1);  // gifts 0 to 12
    EXPECT_FLOAT_EQ(2 * 80.0f + viewHeight - gridHeight, scroll->getContentOffset().y);
    EXPECT_FLOAT_EQ(0.0f, scroll->getContentOffset().x);
}

TEST_F(TotalLoginAwardTest, LoginDaysAreFollowedWhileShown) {
    setLoginDays(1, false);
    setTakenMask(1);
    ASSERT_NE(nullptr, open());
    EXPECT_EQ(TotalLoginAwardUnit::State_Closed, unit(1)->getState());

    // While hidden the dialog ignores the new day: gift 1, which needs 2 days, stays closed and
    // its button effect is not lit.
    dialog->setVisible(false);
    setLoginDays(2, true);
    EXPECT_EQ(TotalLoginAwardUnit::State_Closed, unit(1)->getState());
    EXPECT_NE("1", effect(CTotalLoginAwardLayer::kGiftButtonEffect));

    // Shown again: refreshed at once, then a new day lights the buttons.
    dialog->setVisible(true);
    EXPECT_EQ(TotalLoginAwardUnit::State_Takeable, unit(1)->getState());
    // The third day arrives while the dialog is shown, so gift 2 opens and both the gift and the
    // activity button light up.
    setLoginDays(3, true);
    EXPECT_EQ(TotalLoginAwardUnit::State_Takeable, unit(2)->getState());
    EXPECT_EQ("1", effect(CTotalLoginAwardLayer::kGiftButtonEffect));
    EXPECT_EQ("1", effect(CTotalLoginAwardLayer::kActivityButtonEffect));
}

TEST_F(TotalLoginAwardTest, AMissingPartIsLoggedAndTheDialogStaysEmpty) {
    setLoginDays(3, false);
    // Each row renames one tag in a copy of the layout, so the part exists but cannot be found
    // under the number the dialog asks for.
    const struct {
        const char* from;
        const char* to;
        int tag;
    } cases[] = {
        {"t=\"2000\"", "t=\"2900\"", 2000},
        {"t=\"2002\"", "t=\"2902\"", 2002},
        {"t=\"1000\"", "t=\"1900\"", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Cleared for each row, so a message from an earlier build cannot satisfy the check.
        main_layer_test_support::mainLog().clear();
        const std::string path = editedLayout(std::string(TESSARINE_BUNDLE_DIR) + "/" + kLayout, {{c.from, c.to}},
                                              "total_login_award_edited.xml");
        CTotalLoginAwardLayer* edited = build<CTotalLoginAwardLayer>(path.c_str());
        ASSERT_NE(nullptr, edited);
        EXPECT_TRUE(main_layer_test_support::mainLogged(
            "CTotalLoginAwardLayer::initAfterCreate faild : cannot find node by tag[" + std::to_string(c.tag) + "]"));
        Tessarine::CommonGrid* grid = dynamic_cast<Tessarine::CommonGrid*>(
            Tessarine::NodeUtil::getDeepChildByTag(edited->getScrollLayer() ? edited->getScrollLayer()->getContainer()
                                                                           : nullptr,
                                                   CTotalLoginAwardLayer::kGridTag));
        // Either outcome is accepted: no grid found at all, or a grid without units.
        EXPECT_TRUE(!grid || grid->getUnitCount() == 0);
    }
}

TEST_F(TotalLoginAwardTest, MainLayerBuildsTheDialogOnceAndOnlyClosesWithClose) {
    CTotalLoginAwardLayer* made = mainLayer->getTotalLoginAwardLayer();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, mainLayer->getTotalLoginAwardLayer());
    // The dialog is built once while it lives, and this flag marks it for release when it is
    // closed.
    EXPECT_TRUE(made->releaseOnClose);
    // The names are the callback names a layout can bind: the close button resolves, the question
    // button does not.
    EXPECT_NE(nullptr, made->getMenuSelectorFunc("btnClose"));
    EXPECT_EQ(nullptr, made->getMenuSelectorFunc("btnQuestion"));
}

}  // namespace totalloginawardlayer_test

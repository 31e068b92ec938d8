/*
 * Feeds the award popup lists of item and count, then checks its size, its rows, its buttons and
 * how it closes. The fixture builds the popup hidden and records its sizes and positions before
 * any data arrives, and the layout tests measure against those first values. Most tests go through
 * show(), which sets the caption and rows, makes the popup visible and lets time pass. Presses
 * call a row's callback directly, and the results are read from the rows, the kept pairs, the
 * toasts or the messages sent.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/screens/activity/ActivityAwardResultLayer.h"
#include "ui/screens/activity/RewardTestSupport.h"

namespace activityawardresult_test {

using cocos2d::CCNode;
using cocos2d::CCPoint;
using cocos2d::CCSize;
using Tessarine::ActivityAwardResultLayer;
using Tessarine::AwardResultUnitCtl;
using namespace reward_test_support;

typedef ActivityAwardResultLayer L;
// Each pair is an item id followed by its count.
typedef std::vector<std::pair<unsigned int, unsigned int>> Pairs;

class AwardResultTest : public RewardFixture {
protected:
    void SetUp() override {
        RewardFixture::SetUp();
        // Without this return a failed base set-up would go on to build a popup on an unfinished
        // game layer.
        if (HasFatalFailure()) return;
        popup = build<L>(L::kLayoutPath);
        ASSERT_NE(nullptr, popup);
        popup->setVisible(false);
        // The order is relied on later: sizes[0] is the popup panel, sizes[1] the outer back and
        // sizes[2] the inner back.
        for (int tag : {L::kPopupPanelTag, L::kOuterBackTag, L::kInnerBackTag})
            sizes.push_back(part(tag)->getContentSize());
        // Here too the index has a meaning: 0 is the moved part, 1 the caption, 2 the half-moved
        // part and 3 the panel.
        for (int tag : {L::kMovedTag, L::kCaptionTag, L::kHalfMovedTag, L::kPopupPanelTag})
            positions.push_back(part(tag)->getPosition());
        view = popup->getScroll()->getViewSize();
    }
    void show(Pairs pairs) {
        popup->setContentData("获得下列物品：");
        popup->setDatas(pairs);
        popup->setVisible(true);
        // Half a second passes so that checks see the popup settled.
        run(0.5f);
    }
    CCNode* part(int tag) { return Tessarine::NodeUtil::getDeepChildByTag(popup, tag); }
    AwardResultUnitCtl* row(unsigned int i) { return popup->getRow(i); }
    std::string buttonText(unsigned int i) {
        CCNode* button = Tessarine::NodeUtil::getDeepChildByTag(row(i), AwardResultUnitCtl::kButtonTag);
        if (!button) return "<none>";
        if (!button->isVisible()) return "<hidden>";
        cocos2d::CCMenuItemLabel* item = dynamic_cast<cocos2d::CCMenuItemLabel*>(button);
        return item ? text(item->getLabel()) : "<none>";
    }
    float contentOffsetY() { return popup->getScroll()->getContentOffset().y; }

    L* popup = nullptr;
    std::vector<CCSize> sizes;
    std::vector<CCPoint> positions;
    CCSize view;
};

// Null and empty captions are both refused through the return value; an accepted one ends up in
// the caption label.
TEST_F(AwardResultTest, CaptionNeedsAText) {
    EXPECT_FALSE(popup->setContentData(nullptr));
    EXPECT_FALSE(popup->setContentData(""));
    EXPECT_TRUE(popup->setContentData("获得下列物品："));
    EXPECT_EQ("获得下列物品：", textOf(popup, L::kCaptionTag));
}

// One popup takes all the cases in turn, so the final drop from six rows to one proves that each
// size is worked out from the original layout and does not pile up. With three rows the extra is
// 200: the panel, both backs and the view grow by 200, the caption rises by 200, the half-moved
// part rises by 100 and the panel sinks by 100.
TEST_F(AwardResultTest, PanelGrowsWithTheRowsUpToFour) {
    const struct {
        unsigned int rows;
        float extra;
    } cases[] = {{0, 0}, {1, 0}, {2, 100}, {3, 200}, {4, 250}, {6, 250}, {1, 0}};
    for (const auto& c : cases) {
        Pairs pairs(c.rows, std::make_pair(static_cast<unsigned int>(kStone), 1u));
        popup->setDatas(pairs);
        SCOPED_TRACE(testing::Message() << c.rows << " rows");
        EXPECT_FLOAT_EQ(c.extra, L::ExtraHeight(static_cast<int>(c.rows)));
        EXPECT_EQ(c.rows, popup->getGrid()->getUnitCount());
        const int sized[] = {L::kPopupPanelTag, L::kOuterBackTag, L::kInnerBackTag};
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(sizes[i].height + c.extra, part(sized[i])->getContentSize().height) << sized[i];
            EXPECT_FLOAT_EQ(sizes[i].width, part(sized[i])->getContentSize().width) << sized[i];
        }
        EXPECT_FLOAT_EQ(view.height + c.extra, popup->getScroll()->getViewSize().height);
        EXPECT_FLOAT_EQ(positions[0].y + c.extra, part(L::kMovedTag)->getPositionY());
        EXPECT_FLOAT_EQ(positions[1].y + c.extra, part(L::kCaptionTag)->getPositionY());
        EXPECT_FLOAT_EQ(positions[2].y + c.extra / 2, part(L::kHalfMovedTag)->getPositionY());
        EXPECT_FLOAT_EQ(positions[3].y - c.extra / 2, part(L::kPopupPanelTag)->getPositionY());
    }
}

// Row numbers follow the rows kept, not the pairs given: the gift bag is the fifth pair but sits
// at index 3, because the unknown item before it is skipped.
TEST_F(AwardResultTest, RowsShowNameCountAndTheRightButton) {
    show({{kSword, 1}, {kPill, 3}, {kAutoPill, 2}, {kNoItem, 1}, {kGiftBag, 1}, {kGem, 4}, {kStone, 2}});
    // The unknown item gets no row, and its pair is not kept.
    ASSERT_EQ(6u, popup->getGrid()->getUnitCount());
    EXPECT_EQ(6u, popup->getPairs().size());
    const struct {
        const char* name;
        const char* count;
        int kind;
        const char* button;
    } rows[] = {
        {"青锋剑", "x 1", AwardResultUnitCtl::Button_Equip, "装 备"},
        {"铜钱袋", "x 3", AwardResultUnitCtl::Button_Use, "收 取"},
        {"经验丹", "x 2", AwardResultUnitCtl::Button_None, "<hidden>"},  // used on arrival
        {"新手礼包", "x 1", AwardResultUnitCtl::Button_Use, "收 取"},
        {"红宝石", "x 4", AwardResultUnitCtl::Button_None, "<hidden>"},  // classify 10
        {"精炼石", "x 2", AwardResultUnitCtl::Button_None, "<hidden>"},  // no effect
    };
    for (unsigned int i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_NE(nullptr, row(i));
        EXPECT_EQ(static_cast<int>(i), row(i)->getRowIndex());
        EXPECT_EQ(rows[i].name, textOf(row(i), AwardResultUnitCtl::kNameTag));
        EXPECT_EQ(rows[i].count, textOf(row(i), AwardResultUnitCtl::kCountTag));
        EXPECT_EQ(rows[i].kind, row(i)->getButtonKind());
        EXPECT_EQ(rows[i].button, buttonText(i));
    }
}

// The count arrives unsigned: 4294967295 does not fit a signed int and is held at 2147483647
// instead of turning negative.
TEST_F(AwardResultTest, CountsBeyondTheNumberRangeShowTheLargest) {
    show({{kStone, 0xFFFFFFFFu}});
    EXPECT_EQ("x 2147483647", textOf(row(0), AwardResultUnitCtl::kCountTag));
}

TEST_F(AwardResultTest, EquippingTheOnlyAwardSendsTheSlotAndCloses) {
    // The sword must lie in a known bag slot, since the slot number is part of the message checked
    // below.
    ASSERT_NO_FATAL_FAILURE(putInBag(4, kSword));
    show({{kSword, 1}});
    // Drains the messages sent so far, so the next call returns only what the press causes.
    useGoodsFields();
    row(0)->btnCallback(nullptr);
    const std::vector<std::vector<unsigned char>> sent = useGoodsFields();
    ASSERT_EQ(1u, sent.size());
    // Unit 0, bag wallet 1, operation 1 (equip), slot 4 (a signed varint: 8).
    EXPECT_EQ((std::vector<unsigned char>{0, 1, 1, 8, 0, 0}), sent[0]);
    // The pair goes at once, while the popup itself is given half a second to close.
    EXPECT_TRUE(popup->getPairs().empty());
    run(0.5f);
    EXPECT_FALSE(popup->isVisible());
}

// One press takes one of the three pills, so the count drops to 2 and the row stays. The row would
// go only with its last piece.
TEST_F(AwardResultTest, TakingOneOfSeveralKeepsTheRow) {
    ASSERT_NO_FATAL_FAILURE(putInBag(2, kPill, 3));
    show({{kPill, 3}, {kStone, 1}});
    row(0)->btnCallback(nullptr);
    EXPECT_EQ(2, row(0)->getCount());
    EXPECT_EQ("x 2", textOf(row(0), AwardResultUnitCtl::kCountTag));
    EXPECT_EQ(2u, popup->getGrid()->getUnitCount());
    EXPECT_TRUE(popup->isVisible());
}

TEST_F(AwardResultTest, AnAwardThatCannotBeEquippedKeepsItsRow) {
    const struct {
        const char* what;
        bool inBag;
        unsigned int professions;
        const char* toast;
    } cases[] = {
        // The server sent it to the mailbox.
        {"not in the bag", false, 0xFFFFFFFFu, "背包满了，请至邮箱查看"},
        {"for another profession", true, 1u << 2, "职业不符合装备要求"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // RequireProf is a mask with one bit for each profession: all bits set lets every hero
        // equip the sword, while 1u << 2 leaves a single profession. It is written for each case,
        // so the first case is not refused for the wrong reason.
        const_cast<Tessarine::ItemAttribute*>(record(kSword))->RequireProf = c.professions;
        // Shrinking to no slots and growing back to 20 empties the bag, so a sword from another
        // case cannot be found.
        bag()->ResizeSlot(0, Tessarine::WalletSynch_Silent);
        bag()->ResizeSlot(20, Tessarine::WalletSynch_Silent);
        if (c.inBag) ASSERT_NO_FATAL_FAILURE(putInBag(3, kSword));
        // An old toast could otherwise pass for the one this case expects.
        clearToasts();
        show({{kSword, 1}});
        useGoodsFields();
        row(0)->btnCallback(nullptr);
        EXPECT_EQ(c.toast, lastToast());
        EXPECT_TRUE(useGoodsFields().empty());
        EXPECT_EQ(1, row(0)->getCount());
        EXPECT_EQ(AwardResultUnitCtl::Button_Equip, row(0)->getButtonKind());
        EXPECT_TRUE(popup->isVisible());
    }
}

// Six rows make the list taller than its view, and five still do not shrink the panel, as the
// extra height is already at its limit of 250 from four rows. The view height read before the
// removal therefore still holds after it.
TEST_F(AwardResultTest, RemovingARowKeepsTheListFilledToTheBottom) {
    const struct {
        const char* where;
        bool atBottom;
    } cases[] = {{"scrolled to the bottom", true}, {"at the top", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        show(Pairs(6, std::make_pair(static_cast<unsigned int>(kStone), 1u)));
        Tessarine::CommonScrollLayer* scroll = popup->getScroll();
        const float viewHeight = scroll->getViewSize().height;
        ASSERT_GT(popup->getGrid()->getContentSize().height, viewHeight);
        // Offset 0 puts the lower edge of the content on the lower edge of the view, so the last
        // row is in sight.
        if (c.atBottom) scroll->setContentOffset(CCPoint(0, 0), false);
        const float before = contentOffsetY();
        popup->RemoveUsedData(2);
        const float grid = popup->getGrid()->getContentSize().height;
        ASSERT_EQ(5u, popup->getGrid()->getUnitCount());
        EXPECT_EQ(5u, popup->getPairs().size());
        for (unsigned int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<int>(i), row(i)->getRowIndex());
        if (c.atBottom) {
            // The last row still sits on the view's bottom edge.
            EXPECT_FLOAT_EQ(before, contentOffsetY());
        } else {
            // Never empty space under the last row.
            EXPECT_GE(contentOffsetY() + grid, viewHeight - 0.01f);
        }
    }
}

// Going from four rows to three takes the extra height from 250 to 200. Index 7 is then past the
// end of three rows and must be ignored.
TEST_F(AwardResultTest, RemovingDownToThreeRowsShrinksThePanel) {
    show(Pairs(4, std::make_pair(static_cast<unsigned int>(kStone), 1u)));
    popup->RemoveUsedData(0);
    EXPECT_FLOAT_EQ(sizes[0].height + 200, part(L::kPopupPanelTag)->getContentSize().height);
    EXPECT_FLOAT_EQ(view.height + 200, popup->getScroll()->getViewSize().height);
    // A stale index changes nothing.
    popup->RemoveUsedData(7);
    EXPECT_EQ(3u, popup->getPairs().size());
}

TEST_F(AwardResultTest, NewHeroesAreLedToTheEquipOrTakeButton) {
    guideStep(L::kEquipGuideStep);
    guideStep(L::kUseGuideStep);
    const struct {
        int level;
        Pairs pairs;
        // 0 stands for no guide at all.
        unsigned int guide;
    } cases[] = {
        {5, {{kPill, 1}, {kSword, 1}}, L::kEquipGuideStep},
        {5, {{kPill, 1}, {kGiftBag, 1}}, L::kUseGuideStep},
        {5, {{kStone, 1}}, 0},
        {5, {{kPill, 1}, {kSword, 1}, {kStone, 1}}, 0},  // only for one or two rows
        {20, {{kSword, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.pairs.size() << " rows");
        setLevel(c.level);
        // Closes the guide of the case before, which would otherwise still be reported by
        // shownGuide().
        Tessarine::CLeadInfoLayer::Close(nullptr);
        show(c.pairs);
        EXPECT_EQ(c.guide, shownGuide());
    }
}

// The back key is sent at the same point as the press that closes nothing, which shows that its
// position does not matter. Each case calls show() again, since the one before may have closed the
// popup.
TEST_F(AwardResultTest, PressOutsideThePanelOrBackCloses) {
    const unsigned int press = cocos2d::kCCTouchEventPress;
    const unsigned int back = cocos2d::kCCTouchEventKeyBack;
    const struct {
        const char* what;
        CCPoint at;
        unsigned int event;
        bool closes;
    } cases[] = {
        {"press in the panel", CCPoint(640, 360), press, false},
        {"press beside the panel", CCPoint(40, 40), press, true},
        {"back key", CCPoint(640, 360), back, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show({{kStone, 1}});
        popup->rnOnNativeTouchEvent(c.at, c.event, nullptr);
        run(0.5f);
        EXPECT_EQ(!c.closes, popup->isVisible());
    }
}

class AwardResultScreenshot : public AwardResultTest {
protected:
    // Kept in a class of its own so that the other tests of AwardResultTest do not draw offscreen.
    bool offscreen() const override { return true; }
};

TEST_F(AwardResultScreenshot, ThreeRows) {
    show({{kSword, 1}, {kPill, 3}, {kStone, 12}});
    snapView("ActivityAwardResult", "three_rows");
    // What the picture is for: the caption over three rows, each with its
    // name, count and the button its item calls for.
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ("获得下列物品：", textOf(popup, L::kCaptionTag));
    ASSERT_EQ(3u, popup->getGrid()->getUnitCount());
    const struct {
        const char* name;
        const char* count;
        const char* button;
    } rows[] = {{"青锋剑", "x 1", "装 备"}, {"铜钱袋", "x 3", "收 取"}, {"精炼石", "x 12", "<hidden>"}};
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_NE(nullptr, row(i));
        EXPECT_TRUE(row(i)->isVisible());
        EXPECT_EQ(rows[i].name, textOf(row(i), AwardResultUnitCtl::kNameTag));
        EXPECT_EQ(rows[i].count, textOf(row(i), AwardResultUnitCtl::kCountTag));
        EXPECT_EQ(rows[i].button, buttonText(i));
    }
}

}  // namespace activityawardresult_test

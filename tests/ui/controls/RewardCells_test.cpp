// The lottery prize cell (item set, quality frame, clicks), the prize-list
// item cell (count and name), the points-exchange cell (points text, redeemed
// bits and button), and the loaders of the prize and exchange elements.

#include "ui/controls/RewardCells.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/Language.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "subject/QMLotteryDrawSubject.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/RewardCellsTestSupport.h"

namespace rewardcells_test {

using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using cocos2d::CCObject;
using reward_cells_test_support::RewardCellsFixture;
using Tessarine::RedeemItemUnitCtl;
using Tessarine::ShootDayItemsUnitCtrl;
using Tessarine::ShootSunSingleItemCtl;

// Click listener for both callback signatures the cells use: onObject fits callfuncO_selector and
// onNode fits callfuncN_selector. Each call appends its sender, so the vector's size is the number
// of reports and its entries tell who reported. Tests make it a local and remove the cell at the
// end of the loop body, before the receiver goes out of scope.
struct Receiver : CCObject {
    void onObject(CCObject* sender) { senders.push_back(sender); }
    void onNode(CCNode* sender) { senders.push_back(sender); }
    // Plain pointers that are not retained: compare them with a cell only while that cell is still
    // alive.
    std::vector<CCObject*> senders;
};

// Adds to the shared fixture the readers for the item icon inside a cell and a way to click a
// cell. A missing part comes back as a text or a null, so a broken layout gives a failed
// expectation instead of a crash inside a helper.
class RewardCellsTest : public RewardCellsFixture {
protected:
    // Whether the item icon of a cell shows a count, and which.
    static std::string shownCount(CCNode* icon) {
        // A null icon is allowed and ends as "(no label)".
        Tessarine::CTTFLabel* label =
            icon ? dynamic_cast<Tessarine::CTTFLabel*>(icon->getChildByTag(Tessarine::ItemIconCtl::kCountTag)) : nullptr;
        // "(no label)" and "(hidden)" are kept apart: the first means the label is missing or of
        // another class, the second that it exists and the cell chose not to show a count.
        if (!label) return "(no label)";
        return label->isVisible() ? label->getString() : std::string("(hidden)");
    }
    // Null when the tag is missing or belongs to another class, so callers that go on to use the
    // icon assert on it first.
    static Tessarine::ItemIconCtl* iconOf(CCNode* cell, int tag) {
        return dynamic_cast<Tessarine::ItemIconCtl*>(partOf(cell, tag));
    }
    // Calls the cell's touch handler directly with a finished click, without going through touch
    // dispatch. The result is the handler's own return value, which the click tests compare with
    // kCCTouchEventClick.
    static unsigned int click(CCNode* cell) {
        return cell->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), cocos2d::kCCTouchEventClick, nullptr);
    }
};

// ---- loaders ----

TEST_F(RewardCellsTest, PrizeElementRunsOnlyItsOwnBuildHookAfterTheChildren) {
    ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
    ASSERT_NE(nullptr, cell);
    // Pictures are delivered in a step of their own. In these tests each check of a background
    // picture comes after this call.
    ASSERT_TRUE(deliverPictures());
    // Background at z -1 with tag 2; no rotation from the default step.
    CCNode* background = cell->getChildByTag(2);
    ASSERT_NE(nullptr, background);
    EXPECT_EQ(-1, background->getZOrder());
    // Tag -3 is where the default step puts a background, as the exchange element below shows.
    // Null here proves that step did not run, rather than that it ran and was followed by the
    // cell's own hook.
    EXPECT_EQ(nullptr, cell->getChildByTag(-3));
    EXPECT_FLOAT_EQ(0.0f, cell->getRotation());
    EXPECT_EQ(nullptr, cell->getShootDayItem());
    EXPECT_EQ(nullptr, cell->getLotteryItem());
    // Masked, so that other touch flags may be set too, but every bit of kClickTouchFlags has to
    // be there.
    EXPECT_EQ(ShootDayItemsUnitCtrl::kClickTouchFlags, cell->getTouchFlags() & ShootDayItemsUnitCtrl::kClickTouchFlags);
}

TEST_F(RewardCellsTest, ExchangeElementTakesTheDefaultSteps) {
    RedeemItemUnitCtl* cell = build<RedeemItemUnitCtl>("rc_redeem");
    ASSERT_NE(nullptr, cell);
    ASSERT_TRUE(deliverPictures());
    CCNode* background = cell->getChildByTag(-3);
    ASSERT_NE(nullptr, background);
    // The default step uses z -2 and tag -3, while the prize element's own hook uses z -1 and tag
    // 2. The two tests together tell which path built a cell.
    EXPECT_EQ(-2, background->getZOrder());
    EXPECT_FLOAT_EQ(30.0f, cell->getRotation());
    // The exchange button found its handler on the cell.
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(partOf(cell, RedeemItemUnitCtl::kButtonTag));
    ASSERT_NE(nullptr, button);
    // The lookup goes by handler name: the cell answers for "btnReceive" and gives null for a name
    // it does not handle.
    EXPECT_NE(nullptr, cell->getMenuSelectorFunc("btnReceive"));
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc("btnEnter"));
    button->activate();  // the lottery subject is not there: nothing happens
}

// ---- ShootDayItemsUnitCtrl ----

TEST_F(RewardCellsTest, PrizeShowsItsItemSetFromEitherWheel) {
    // Both sets share one picture and differ in quality. Quality 2 put into entry 12 of
    // PathFormat, rc/quality_%d.png, gives rc/quality_2.png, which is 36 pixels wide. Quality 0
    // must leave the frame without a picture and hidden.
    addItemSet(1, "兵器宝箱", "rc/set.png", 2);
    addItemSet(2, "空宝箱", "rc/set.png", 0);
    struct Case {
        const char* name;
        bool lottery;
        uint32_t set;
        // Expected width of the frame picture; 0 is what backgroundSize returns when there is
        // none.
        int frameSize;
        bool frameVisible;
    };
    const Case cases[] = {
        {"luxury wheel, quality 2", false, 1, 36, true},
        {"normal wheel, quality 2", true, 1, 36, true},
        {"quality 0: no frame", false, 2, 0, false},
        {"normal wheel, quality 0", true, 2, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new cell for each case, so that nothing set by the case before can make this one pass.
        // Reuse of a cell has its own tests below.
        ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
        ASSERT_NE(nullptr, cell);
        Tessarine::ShootDayItemAttribute luxury;
        // The kind 2 must match the one addItemSet uses, since the set is found by its Guid. For
        // set 1, Data1 is 0x52000000 | 0x20000 | 1 = 0x52020001.
        luxury.Item = guidOf(2, c.set);
        Tessarine::LotteryDrawItemAttribute normal;
        normal.Item = guidOf(2, c.set);
        if (c.lottery) {
            // The argument's type picks the overload. The getters return the very address passed
            // in, so the record has to outlive the cell's use of it, and the getter of the other
            // wheel stays null.
            cell->SetUnit(&normal);
            EXPECT_EQ(&normal, cell->getLotteryItem());
            EXPECT_EQ(nullptr, cell->getShootDayItem());
        } else {
            cell->SetUnit(&luxury);
            EXPECT_EQ(&luxury, cell->getShootDayItem());
            EXPECT_EQ(nullptr, cell->getLotteryItem());
        }
        ASSERT_TRUE(deliverPictures());
        CCNode* picture = partOf(cell, ShootDayItemsUnitCtrl::kPictureTag);
        // 35 is the width of rc/set.png, so the size alone proves which file was loaded.
        EXPECT_EQ(35, backgroundSize(picture));
        EXPECT_TRUE(picture->isVisible());
        CCNode* frame = partOf(cell, ShootDayItemsUnitCtrl::kQualityFrameTag);
        EXPECT_EQ(c.frameSize, backgroundSize(frame));
        EXPECT_EQ(c.frameVisible, frame->isVisible());
        EXPECT_EQ(c.set == 1 ? "兵器宝箱" : "空宝箱", text(cell, ShootDayItemsUnitCtrl::kNameTag));
        EXPECT_TRUE(partOf(cell, ShootDayItemsUnitCtrl::kNameTag)->isVisible());
        cell->removeFromParent();
    }
}

TEST_F(RewardCellsTest, PrizeWithoutAPictureClearsAReusedCellsPictureQuietly) {
    addItemSet(1, "兵器宝箱", "rc/set.png", 2);
    // The set exists and has a name and a quality, but its picture path is empty.
    addItemSet(2, "无图宝箱", "", 2);
    ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
    ASSERT_NE(nullptr, cell);
    Tessarine::ShootDayItemAttribute first;
    first.Item = guidOf(2, 1);
    cell->SetUnit(&first);
    ASSERT_TRUE(deliverPictures());
    // Shows that there was a picture to clear; without this the final check for 0 would also pass
    // on a cell that never loaded one.
    ASSERT_EQ(35, backgroundSize(partOf(cell, ShootDayItemsUnitCtrl::kPictureTag)));
    Tessarine::ShootDayItemAttribute second;
    second.Item = guidOf(2, 2);
    // The same cell takes a second record, as when a list reuses its cells. The 35 pixel picture
    // of the first must not stay behind under the new name.
    cell->SetUnit(&second);
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(0, backgroundSize(partOf(cell, ShootDayItemsUnitCtrl::kPictureTag)));
    EXPECT_EQ("无图宝箱", text(cell, ShootDayItemsUnitCtrl::kNameTag));
    // An empty path must be handled before the image lookup, which would log this message. The
    // literal is split because a hex escape takes in every hex digit that follows, and the "c" of
    // "cannot" is one.
    EXPECT_EQ(0u, cells_test_support::cellsLogCount("NodeUtil::createBgImageNoDelay faild\xEF\xBC\x9A" "cannot find image by path[]"));
}

TEST_F(RewardCellsTest, PrizeOfQualityZeroTakesAReusedCellsFrameAway) {
    addItemSet(1, "兵器宝箱", "rc/set.png", 2);
    addItemSet(2, "空宝箱", "rc/set.png", 0);
    ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
    ASSERT_NE(nullptr, cell);
    Tessarine::ShootDayItemAttribute first;
    first.Item = guidOf(2, 1);
    cell->SetUnit(&first);
    ASSERT_TRUE(deliverPictures());
    // The frame of quality 2 has to be there first, or its absence at the end would prove nothing.
    ASSERT_EQ(36, backgroundSize(partOf(cell, ShootDayItemsUnitCtrl::kQualityFrameTag)));
    Tessarine::ShootDayItemAttribute second;
    second.Item = guidOf(2, 2);
    cell->SetUnit(&second);
    ASSERT_TRUE(deliverPictures());
    EXPECT_EQ(0, backgroundSize(partOf(cell, ShootDayItemsUnitCtrl::kQualityFrameTag)));
}

TEST_F(RewardCellsTest, PrizeWithoutRecordOrSetChangesNothingShown) {
    addItemSet(1, "兵器宝箱", "rc/set.png", 2);
    ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
    ASSERT_NE(nullptr, cell);
    // The casts are needed: a bare nullptr converts to both pointer types equally well, and the
    // call would be ambiguous.
    cell->SetUnit(static_cast<const Tessarine::ShootDayItemAttribute*>(nullptr));
    cell->SetUnit(static_cast<const Tessarine::LotteryDrawItemAttribute*>(nullptr));
    EXPECT_EQ(nullptr, cell->getShootDayItem());
    EXPECT_EQ(nullptr, cell->getLotteryItem());
    Tessarine::ShootDayItemAttribute unknown;
    // No set with id 77 was added, so the lookup by Guid finds nothing.
    unknown.Item = guidOf(2, 77);
    cell->SetUnit(&unknown);
    // The record is kept even though its set is unknown. Only the display is left alone, so the
    // parts stay hidden as the layout made them.
    EXPECT_EQ(&unknown, cell->getShootDayItem());
    EXPECT_FALSE(partOf(cell, ShootDayItemsUnitCtrl::kPictureTag)->isVisible());
    EXPECT_FALSE(partOf(cell, ShootDayItemsUnitCtrl::kNameTag)->isVisible());
    EXPECT_FALSE(partOf(cell, ShootDayItemsUnitCtrl::kQualityFrameTag)->isVisible());
}

TEST_F(RewardCellsTest, PrizeFrameFormatFromDataIsChecked) {
    // Entry 12 takes a string: used as a format it would read a missing argument.
    writeText("ui/config/ui_data.xml",
              "<ui_data><PathFormat>f0_%d.png; f1_%d.png; f2_%d.png; f3_%d.png; f4_%d.png; f5_%d.png;"
              " f6_%d.png; f7_%d.png; f8_%d.png; f9_%d.png; f10_%d.png; f11_%d.png; rc/quality_%s.png"
              "</PathFormat></ui_data>");
    // The set would get the 36 pixel frame under the usual format, so a missing frame below comes
    // from the format and not from the set. The data file is written over the one from SetUp
    // before the cell is built.
    addItemSet(1, "兵器宝箱", "rc/set.png", 2);
    ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
    ASSERT_NE(nullptr, cell);
    Tessarine::ShootDayItemAttribute prize;
    prize.Item = guidOf(2, 1);
    cell->SetUnit(&prize);
    ASSERT_TRUE(deliverPictures());
    // The refused format costs only the frame; the name is still filled in.
    EXPECT_EQ(0, backgroundSize(partOf(cell, ShootDayItemsUnitCtrl::kQualityFrameTag)));
    EXPECT_EQ("兵器宝箱", text(cell, ShootDayItemsUnitCtrl::kNameTag));
}

TEST_F(RewardCellsTest, PrizeReportsClicksWhileEnabled) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        ShootDayItemsUnitCtrl* cell = build<ShootDayItemsUnitCtrl>("rc_shoot_day");
        ASSERT_NE(nullptr, cell);
        Receiver receiver;
        EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventClick), click(cell));  // no listener yet
        // This cell reports through the CCObject* signature, while the single item cell below
        // takes the CCNode* one.
        cell->setListener(&receiver, callfuncO_selector(Receiver::onObject));
        cell->setEnable(enabled);
        // The handler returns the same value whether the cell is enabled or not, so the listener's
        // list is the only place where the difference shows.
        EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventClick), click(cell));
        // An assertion rather than an expectation, because senders[0] is read next.
        ASSERT_EQ(enabled ? 1u : 0u, receiver.senders.size());
        if (enabled) {
            EXPECT_EQ(cell, receiver.senders[0]);
        }
        cell->removeFromParent();
    }
}

// ---- ShootSunSingleItemCtl ----

TEST_F(RewardCellsTest, SingleItemShowsCountAboveOneAndItsName) {
    Tessarine::ItemAttribute* sword = addItem(1, "青铜剑", "rc/item.png");
    struct Case {
        unsigned int count;
        const char* shown;
    };
    // 1 and 2 are the two sides of the limit: a single item shows no number. "(hidden)" also
    // demands that the label exists.
    const Case cases[] = {{0, "(hidden)"}, {1, "(hidden)"}, {2, "2"}, {99, "99"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ShootSunSingleItemCtl* cell = build<ShootSunSingleItemCtl>("rc_single_item");
        ASSERT_NE(nullptr, cell);
        // The scene is handed on to the icon, which is checked below as the parent for its
        // description layer.
        cell->SetItemAtt(sword, c.count, scene);
        Tessarine::ItemIconCtl* icon = iconOf(cell, ShootSunSingleItemCtl::kIconTag);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(sword, icon->getItemAttribute());
        EXPECT_EQ(scene, icon->getDescLayerParent());
        EXPECT_EQ(c.shown, shownCount(icon));
        EXPECT_EQ("青铜剑", text(cell, ShootSunSingleItemCtl::kNameTag));
        cell->removeFromParent();
    }
}

TEST_F(RewardCellsTest, SingleItemNamesAMissingItemAsInvalid) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> translations;
        const char* shown;
    };
    // The Chinese text is itself the translation key, so with no entry for it the key is shown
    // unchanged.
    const Case cases[] = {
        {"untranslated", {}, "无效物品"},
        {"translated", {{"无效物品", "Invalid item"}}, "Invalid item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the language state before this case's entries are added, so that a translation
        // from another case cannot be picked up.
        __language_destroy();
        translate(c.translations);
        ShootSunSingleItemCtl* cell = build<ShootSunSingleItemCtl>("rc_single_item");
        ASSERT_NE(nullptr, cell);
        // No item, yet a count above one: the name must still say that the item is invalid.
        cell->SetItemAtt(nullptr, 3, scene);
        EXPECT_EQ(nullptr, iconOf(cell, ShootSunSingleItemCtl::kIconTag)->getItemAttribute());
        EXPECT_EQ(c.shown, text(cell, ShootSunSingleItemCtl::kNameTag));
        cell->removeFromParent();
    }
}

TEST_F(RewardCellsTest, SingleItemLooksUpEitherEntryKind) {
    Tessarine::ItemAttribute* sword = addItem(1, "青铜剑", "rc/item.png");
    ShootSunSingleItemCtl* cell = build<ShootSunSingleItemCtl>("rc_single_item");
    ASSERT_NE(nullptr, cell);
    Tessarine::ItemIconCtl* icon = iconOf(cell, ShootSunSingleItemCtl::kIconTag);
    ASSERT_NE(nullptr, icon);

    // One cell takes all the entries below in turn, so each call must also replace what the
    // previous one showed.
    Tessarine::ItemCountDroprate drop;
    drop.GuidItem = guidOf(1, 1);
    drop.ItemCount = 5;
    cell->SetUnit(drop, scene);
    EXPECT_EQ(sword, icon->getItemAttribute());
    EXPECT_EQ("5", shownCount(icon));

    // A negative count from data shows no count.
    cell->SetUnit(std::make_pair(guidOf(1, 1), -4), scene);
    // Taken as an unsigned number, -4 would be 4294967292, which is above one and would be shown.
    // The "5" from the entry before must be gone as well.
    EXPECT_EQ("(hidden)", shownCount(icon));
    cell->SetUnit(std::make_pair(guidOf(1, 1), 3), scene);
    EXPECT_EQ("3", shownCount(icon));

    // Id 42 was never added. The icon has to drop the sword it held, and the name changes to the
    // text for an invalid item.
    cell->SetUnit(std::make_pair(guidOf(1, 42), 3), scene);
    EXPECT_EQ(nullptr, icon->getItemAttribute());
    EXPECT_EQ("无效物品", text(cell, ShootSunSingleItemCtl::kNameTag));
}

TEST_F(RewardCellsTest, SingleItemReportsClicksWhileEnabled) {
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        ShootSunSingleItemCtl* cell = build<ShootSunSingleItemCtl>("rc_single_item");
        ASSERT_NE(nullptr, cell);
        Receiver receiver;
        cell->setListener(&receiver, callfuncN_selector(Receiver::onNode));
        cell->setEnable(enabled);
        EXPECT_EQ(enabled, cell->getEnable());
        EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventClick), click(cell));
        EXPECT_EQ(enabled ? 1u : 0u, receiver.senders.size());
        cell->removeFromParent();
    }
}

// ---- RedeemItemUnitCtl ----

TEST_F(RewardCellsTest, ExchangeShowsItemAndCheckedPointsText) {
    Tessarine::ItemAttribute* sword = addItem(1, "青铜剑", "rc/item.png");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> translations;
        const char* shown;
    };
    // With Integral 50, "%d积分" gives "50积分" and the translation "%d points" gives "50 points". "%s
    // points" would read the number as a string pointer, so the untranslated format is used
    // instead.
    const Case cases[] = {
        {"untranslated", {}, "50积分"},
        {"translated", {{"%d积分", "%d points"}}, "50 points"},
        // A translation taking other arguments is not used as the format.
        {"translation with a string conversion", {{"%d积分", "%s points"}}, "50积分"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        __language_destroy();
        translate(c.translations);
        RedeemItemUnitCtl* cell = build<RedeemItemUnitCtl>("rc_redeem");
        ASSERT_NE(nullptr, cell);
        Tessarine::RedeemItemAttribute offer;
        offer.Item = guidOf(1, 1);
        offer.Integral = 50;
        cell->SetUnit(&offer, scene);
        EXPECT_TRUE(cell->isVisible());
        // The cell hands back the same pointer, so the offer must stay alive while the cell uses
        // it. Here the cell is removed before the offer goes out of scope.
        EXPECT_EQ(&offer, cell->getEntry());
        Tessarine::ItemIconCtl* icon = iconOf(cell, RedeemItemUnitCtl::kIconTag);
        ASSERT_NE(nullptr, icon);
        EXPECT_EQ(sword, icon->getItemAttribute());
        EXPECT_EQ(scene, icon->getDescLayerParent());
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(c.shown, text(cell, RedeemItemUnitCtl::kPointsTag));
        EXPECT_TRUE(partOf(cell, RedeemItemUnitCtl::kPointsTag)->isVisible());
        cell->removeFromParent();
    }
}

TEST_F(RewardCellsTest, ExchangeWithoutRecordHidesAndWithoutItemShowsNothing) {
    addItem(1, "青铜剑", "rc/item.png");
    RedeemItemUnitCtl* cell = build<RedeemItemUnitCtl>("rc_redeem");
    ASSERT_NE(nullptr, cell);
    // Without a record the whole cell is hidden, and the next call with a record must show it
    // again.
    cell->SetUnit(nullptr, scene);
    EXPECT_FALSE(cell->isVisible());
    Tessarine::RedeemItemAttribute offer;
    // Id 9 is not in the table: the offer is valid as a record, but its item cannot be found.
    offer.Item = guidOf(1, 9);
    offer.Integral = 5;
    cell->SetUnit(&offer, scene);
    EXPECT_TRUE(cell->isVisible());
    EXPECT_EQ(&offer, cell->getEntry());
    EXPECT_FALSE(partOf(cell, RedeemItemUnitCtl::kIconTag)->isVisible());
    // With a found item, Integral 5 would give "5积分". Here the label holds a single space and no
    // points are shown.
    EXPECT_EQ(" ", text(cell, RedeemItemUnitCtl::kPointsTag));
}

TEST_F(RewardCellsTest, RedeemedBitsReadOnlyTheLowByteBelow32) {
    struct Case {
        int tag;
        uint32_t bits;
        bool redeemed;
    };
    // The low byte of the tag picks the bit, and a byte of 32 or more is never redeemed. 257 &
    // 0xFF = 1 tests 0x2; 256 + 32 gives 32 and is refused even with all bits set; -1 gives 255
    // and is refused too. The limit also keeps the shift within the 32 bits of the mask.
    const Case cases[] = {
        {0, 0x1u, true},          {1, 0x1u, false},         {31, 0x80000000u, true}, {32, 0xFFFFFFFFu, false},
        {200, 0xFFFFFFFFu, false}, {256, 0x1u, true},        {257, 0x2u, true},       {256 + 32, 0xFFFFFFFFu, false},
        {-1, 0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(c.redeemed, RedeemItemUnitCtl::IsRedeemed(c.tag, c.bits));
    }
}

TEST_F(RewardCellsTest, ExchangeButtonFollowsBitsAndPoints) {
    addItem(1, "青铜剑", "rc/item.png");
    struct Case {
        const char* name;
        int tag;
        uint32_t bits;
        int64_t points;
        bool enabled;
        const char* caption;
    };
    // Tag 3 stands for the mask 0x8, so 0x4 belongs to another offer and does not count. A
    // redeemed offer is disabled with a changed caption however many points there are. Otherwise
    // the price of 50 decides: 50 enables the button, 49 does not, and the caption stays "兑换" both
    // times.
    const Case cases[] = {
        {"enough points, redeemed", 3, 0x8u, 100, false, "已领取"},
        {"enough points, not redeemed", 3, 0x4u, 100, true, "兑换"},
        {"exactly enough points", 3, 0, 50, true, "兑换"},
        {"too few points", 3, 0, 49, false, "兑换"},
        {"tag 32 and up is never redeemed", 40, 0xFFFFFFFFu, 100, true, "兑换"},
        {"tag 256 reads bit 0", 256, 0x1u, 100, false, "已领取"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RedeemItemUnitCtl* cell = build<RedeemItemUnitCtl>("rc_redeem");
        ASSERT_NE(nullptr, cell);
        cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(partOf(cell, RedeemItemUnitCtl::kButtonTag));
        ASSERT_NE(nullptr, button);
        // The tag is the offer's position in the redeemed bits, so it must be set before
        // setBtnState reads it.
        cell->setTag(c.tag);
        // Without an offer the button stays as the layout made it.
        cell->setBtnState(c.bits, c.points);
        EXPECT_FALSE(button->isVisible());
        Tessarine::RedeemItemAttribute offer;
        offer.Item = guidOf(1, 1);
        offer.Integral = 50;
        cell->SetUnit(&offer, scene);
        // The same arguments as before, but now there is an offer to compare with, so the button
        // appears.
        cell->setBtnState(c.bits, c.points);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(c.enabled, button->isEnabled());
        EXPECT_EQ(c.caption, caption(cell, RedeemItemUnitCtl::kButtonTag));
        cell->removeFromParent();
    }
}


// The lead hero's luxury-draw subject drives the button and takes the press.
TEST_F(RewardCellsTest, ExchangeButtonAndPressGoThroughTheLeadHerosLottery) {
    addItem(1, "青铜剑", "rc/item.png");
    RedeemItemUnitCtl* cell = build<RedeemItemUnitCtl>("rc_redeem");
    ASSERT_NE(nullptr, cell);
    cocos2d::CCMenuItem* button = dynamic_cast<cocos2d::CCMenuItem*>(partOf(cell, RedeemItemUnitCtl::kButtonTag));
    ASSERT_NE(nullptr, button);
    Tessarine::RedeemItemAttribute offer;
    offer.Item = guidOf(1, 1);
    offer.Integral = 50;
    cell->SetUnit(&offer, scene);
    // Matches the bit 1u << 3 that is set in redeemItem further down.
    cell->setTag(3);
    // The layout of the toast panel, needed for the messages that the presses below bring up.
    copyFixture("ui/config/ui_config_tipinfo.xml", "ui/config/ui_config_tipinfo.xml");

    // No hero: the button stays as the layout made it, a press does nothing.
    cell->setBtnState();
    EXPECT_FALSE(button->isVisible());
    cell->btnCallback(nullptr);
    // Zero here makes sure that the single message counted later comes from the press made with a
    // hero.
    EXPECT_EQ(0u, cellsLogCount("TipInfoLayer: 已经领过这个奖品了"));

    useLeadHero(30);
    stl::shared_ptr<Tessarine::QMShootSunSubject> lottery = stl::shared_ptr<Tessarine::QMShootSunSubject>::make();
    ASSERT_TRUE(hero->AddSubject(lottery));
    hero->shootSunSubject = lottery;
    lottery->redeemItem = 1u << 3;
    // 100 points are more than the price of 50, so the disabled button below can only come from
    // the redeemed bit.
    lottery->Shoots = 100;
    cell->setBtnState();
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ("已领取", caption(cell, RedeemItemUnitCtl::kButtonTag));

    // The press asks the subject with the cell's tag, which tests it first.
    // (The toast panel writes each toast to the log.)
    cell->btnCallback(nullptr);
    // The button is disabled by now, but the callback is called directly, so the refusal comes
    // from the subject's own check and not from the button.
    EXPECT_EQ(1u, cellsLogCount("TipInfoLayer: 已经领过这个奖品了"));
    Tessarine::TipInfoLayer::purgeData();  // the next toast shows at once
    cell->setTag(-1);
    cell->btnCallback(nullptr);
    // A tag of -1 brings a different message from that of a redeemed offer, so this count starts
    // from zero and is not affected by the earlier press.
    EXPECT_EQ(1u, cellsLogCount("TipInfoLayer: 物品错误！")) << "a negative tag is no offer";
    Tessarine::TipInfoLayer::purgeData();
}

}  // namespace rewardcells_test

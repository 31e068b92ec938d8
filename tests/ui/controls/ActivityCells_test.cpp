// The activity cell (its pictures, sign and buttons), the store goods cell
// and the newbie-shop goods cell (item, price, sold-out state and clicks).

#include "ui/controls/ActivityCells.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "subject/QMGameActivity.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/RewardCellsTestSupport.h"

namespace activitycells_test {

using cells_test_support::cellsLogCount;
using cocos2d::CCNode;
using cocos2d::CCObject;
using reward_cells_test_support::RewardCellsFixture;
using Tessarine::GameActivityCtl;
using Tessarine::NewbicActivityShopGoodsCtl;
using Tessarine::StoreGoodsInfoCtl;

// Checks three cells built from named templates: the activity cell, the store goods cell and the
// newbie-shop goods cell. A case builds a cell through the shared fixture, feeds it through its
// setters and reads its parts back by tag. Pictures are told apart by background size, so a number
// such as 30 or 33 says which image ended up on the part. Clicks are seen through handlers that
// append to local vectors, or through Receiver, which keeps each sender it is called with. The
// item and activity records a cell looks up have to be added before the cell is given its data.
struct Receiver : CCObject {
    void onObject(CCObject* sender) { senders.push_back(sender); }
    std::vector<CCObject*> senders;
};

class ActivityCellsTest : public RewardCellsFixture {
protected:
    // Gives null both when the tag is absent and when the part is not a menu item, so callers
    // assert the result before activating it.
    static cocos2d::CCMenuItem* button(CCNode* cell, int tag) {
        return dynamic_cast<cocos2d::CCMenuItem*>(partOf(cell, tag));
    }
    // Reads the text from the label inside the part with tag 4. A missing part or label becomes a
    // readable placeholder, so a comparison fails with a message instead of dereferencing null.
    static std::string price(CCNode* cell) {
        Tessarine::IconValueCtl* part = dynamic_cast<Tessarine::IconValueCtl*>(partOf(cell, 4));
        return part && part->valueLabel ? part->valueLabel->getString() : std::string("(no price)");
    }
    // Fills only the two fields the goods cell tests vary; the other fields keep what the default
    // construction gives them.
    static Tessarine::NewbieSaleAttribute offer(const _GUID& item, uint32_t money) {
        Tessarine::NewbieSaleAttribute goods;
        goods.Item = item;
        goods.Money = money;
        return goods;
    }
};

TEST_F(ActivityCellsTest, ActivityButtonsFireTheirCodesWithTheId) {
    struct Case {
        int buttonTag;
        unsigned int code;
    };
    // Each button tag is paired with the code its press has to raise, so swapped handlers would
    // fail both rows.
    const Case cases[] = {{11, GameActivityCtl::kEnterCode}, {12, GameActivityCtl::kAddNumCode}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttonTag);
        GameActivityCtl* cell = build<GameActivityCtl>("rc_activity");
        ASSERT_NE(nullptr, cell);
        // Without a lead hero only the id is kept.
        cell->SetActivityUnit(7u);
        EXPECT_EQ(7u, cell->getActivityId());
        EXPECT_FALSE(partOf(cell, GameActivityCtl::kIconTag)->isVisible());
        // The handler writes to this local by reference. The cell is removed at the end of the
        // pass, before the vector goes out of scope.
        std::vector<std::pair<int, unsigned int>> fired;
        cell->buttonEvent += [&fired](int id, unsigned int code) { fired.emplace_back(id, code); };
        cocos2d::CCMenuItem* item = button(cell, c.buttonTag);
        ASSERT_NE(nullptr, item);
        item->activate();
        // Asserts rather than expects, because the next lines read fired[0].
        ASSERT_EQ(1u, fired.size());
        EXPECT_EQ(7, fired[0].first);
        EXPECT_EQ(c.code, fired[0].second);
        cell->removeFromParent();
    }
}

// An unknown button name and a null name both give no selector. The touch handler returns 0 for a
// click, which means the cell claims none of the event's bits, unlike the newbie goods cell, which
// returns the click bit.
TEST_F(ActivityCellsTest, ActivityAnswersOnlyItsButtonNamesAndTakesNoTouches) {
    GameActivityCtl* cell = build<GameActivityCtl>("rc_activity");
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc("btnReceive"));
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc(nullptr));
    EXPECT_EQ(0u, cell->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), cocos2d::kCCTouchEventClick, nullptr));
}

TEST_F(ActivityCellsTest, ActivityShowsItsPicturesWithTheFallbackIcon) {
    struct Case {
        const char* name;
        const char* icon;
        const char* award;
        bool fallbackRecord;
        int iconSize;
        int awardSize;
    };
    // Sizes identify the images: 30 is the icon, 31 the award, 32 the icon of activity 1, and 0
    // means no picture. In the second row the entry has no icon but activity 1 is in the table, so
    // its icon gives 32. In the third row only activity 2 exists, so there is nothing to borrow
    // and the size is 0. A missing award picture has no such fallback.
    const Case cases[] = {
        {"own pictures", "rc/icon.png", "rc/award.png", true, 30, 31},
        {"no icon: activity 1's", "", "rc/award.png", true, 32, 31},
        {"no icon and no activity 1", "", "rc/award.png", false, 0, 31},
        {"no award picture", "rc/icon.png", "", true, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The table holds activity 1 or only another one.
        addActivity(c.fallbackRecord ? 1 : 2, "rc/fallback.png", "rc/award.png");
        Tessarine::CounterpartData entry;
        entry.ID = 5;
        entry.Icon = c.icon;
        entry.AwardIcon = c.award;
        GameActivityCtl* cell = build<GameActivityCtl>("rc_activity");
        ASSERT_NE(nullptr, cell);
        cell->ShowActivity(entry);
        CCNode* icon = partOf(cell, GameActivityCtl::kIconTag);
        CCNode* award = partOf(cell, GameActivityCtl::kAwardTag);
        EXPECT_EQ(c.iconSize, backgroundSize(icon));
        EXPECT_EQ(c.awardSize, backgroundSize(award));
        // Both parts are turned visible even when no picture was found for them, so visibility
        // alone does not tell whether an image is set.
        EXPECT_TRUE(icon->isVisible());
        EXPECT_TRUE(award->isVisible());
        cell->removeFromParent();
        // Undoes this row's table change so that the next row starts without it, newest first
        // because a later change may sit on top of an earlier one. The index counts down from size
        // to 1, since an unsigned index cannot pass below 0. Clearing the list afterwards keeps
        // the same restorers from running twice.
        for (size_t i = restorers.size(); i > 0; --i) restorers[i - 1]();
        restorers.clear();
    }
}

// SetActivityUnit takes only an id and finds the pictures through the lead hero's activity
// subject. The cell goes through three states in turn: no subject, a subject without the id, and a
// subject with it.
TEST_F(ActivityCellsTest, ActivityUnitShowsTheLeadHerosEntry) {
    useLeadHero(30);
    stl::shared_ptr<Tessarine::QMGameActivity> activities = stl::shared_ptr<Tessarine::QMGameActivity>::make();
    Tessarine::GameActivity entry;
    entry.record.ID = 5;
    entry.record.Icon = "rc/icon.png";
    entry.record.AwardIcon = "rc/award.png";
    activities->activities.push_back(entry);
    GameActivityCtl* cell = build<GameActivityCtl>("rc_activity");
    ASSERT_NE(nullptr, cell);

    // Without the subject, and for an id it does not hold, only the id is kept.
    cell->SetActivityUnit(5u);
    EXPECT_FALSE(partOf(cell, GameActivityCtl::kIconTag)->isVisible());
    // Attached only now, so the call above ran with a lead hero that had no activity subject.
    hero->gameActivity = activities;
    cell->SetActivityUnit(6u);
    EXPECT_EQ(6u, cell->getActivityId());
    EXPECT_FALSE(partOf(cell, GameActivityCtl::kIconTag)->isVisible());

    // The same id as in the first call now finds its entry, so an earlier failed lookup must not
    // be remembered.
    cell->SetActivityUnit(5u);
    EXPECT_EQ(30, backgroundSize(partOf(cell, GameActivityCtl::kIconTag)));
    EXPECT_EQ(31, backgroundSize(partOf(cell, GameActivityCtl::kAwardTag)));
    EXPECT_TRUE(partOf(cell, GameActivityCtl::kIconTag)->isVisible());
}

// The second entry has no award picture. The old one must be cleared (31 becomes 0) rather than
// left over from the first entry, while the icon changes from 30 to 33.
TEST_F(ActivityCellsTest, ActivityPicturesOfAReusedCellAreReplaced) {
    GameActivityCtl* cell = build<GameActivityCtl>("rc_activity");
    ASSERT_NE(nullptr, cell);
    Tessarine::CounterpartData first;
    first.Icon = "rc/icon.png";
    first.AwardIcon = "rc/award.png";
    cell->ShowActivity(first);
    Tessarine::CounterpartData second;
    second.Icon = "rc/item.png";
    cell->ShowActivity(second);
    EXPECT_EQ(33, backgroundSize(partOf(cell, GameActivityCtl::kIconTag)));
    EXPECT_EQ(0, backgroundSize(partOf(cell, GameActivityCtl::kAwardTag)));
}

// Switches the sign on before switching it off, so the second check cannot pass merely because the
// sign started hidden.
TEST_F(ActivityCellsTest, ActivitySignFollowsItsFlag) {
    GameActivityCtl* cell = build<GameActivityCtl>("rc_activity");
    ASSERT_NE(nullptr, cell);
    CCNode* sign = partOf(cell, GameActivityCtl::kSignTag);
    cell->SetSign(true);
    EXPECT_TRUE(sign->isVisible());
    cell->SetSign(false);
    EXPECT_FALSE(sign->isVisible());
}

TEST_F(ActivityCellsTest, StoreGoodsReportsItsIndex) {
    StoreGoodsInfoCtl* cell = build<StoreGoodsInfoCtl>("rc_store_goods");
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(0u, cell->goodsIndex);
    // Set after building and before the press: the event has to carry the index held at click
    // time, 4, not the initial 0.
    cell->goodsIndex = 4;
    std::vector<unsigned int> indexes;
    cell->clickEvent += [&indexes](int zero, unsigned int index, bool flag) {
        EXPECT_EQ(0, zero);
        EXPECT_FALSE(flag);
        indexes.push_back(index);
    };
    cocos2d::CCMenuItem* item = button(cell, 1);
    ASSERT_NE(nullptr, item);
    item->activate();
    // Comparing the whole vector checks the index and also that one press raised exactly one
    // event.
    EXPECT_EQ(std::vector<unsigned int>{4u}, indexes);
    EXPECT_EQ(nullptr, cell->getMenuSelectorFunc("btnEnter"));
}

TEST_F(ActivityCellsTest, NewbieGoodsShowsItsItem) {
    addItem(1, "青铜剑", "rc/item.png", "一把剑");
    addItem(2, "布衣", "", "一件衣服");
    struct Case {
        const char* name;
        uint32_t itemId;
        uint32_t money;
        int pictureSize;
        const char* itemName;
        const char* desc;
        // Owns its text, because some rows take c_str() of a temporary that is gone once the
        // initializer ends; a plain pointer would dangle.
        std::string price;
    };
    // Size 33 is the item's own picture and 34 the default used when the record has none. The last
    // price, 0xFFFFFFFF, is 4294967295. It is capped at 2147483647 before formatting, where a
    // plain cast to int would give -1.
    const Case cases[] = {
        {"item with a picture", 1, 250, 33, "青铜剑", "一把剑", "250"},
        {"item without one: the default picture", 2, 120000, 34, "布衣", "一件衣服",
         Tessarine::MoneyConvert(120000).c_str()},
        // A price past the int range shows as the largest one, never negative.
        {"price past the int range", 1, 0xFFFFFFFFu, 33, "青铜剑", "一把剑",
         Tessarine::MoneyConvert(0x7FFFFFFF).c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewbicActivityShopGoodsCtl* cell = build<NewbicActivityShopGoodsCtl>("rc_newbie_goods");
        ASSERT_NE(nullptr, cell);
        // The cell hands back this very address from getGoods, so the record must stay alive for
        // as long as the cell may use it.
        const Tessarine::NewbieSaleAttribute goods = offer(guidOf(1, c.itemId), c.money);
        cell->SetGoods(&goods);
        EXPECT_EQ(&goods, cell->getGoods());
        EXPECT_EQ(c.pictureSize, backgroundSize(partOf(cell, NewbicActivityShopGoodsCtl::kPictureTag)));
        EXPECT_TRUE(partOf(cell, NewbicActivityShopGoodsCtl::kPictureTag)->isVisible());
        EXPECT_EQ(c.itemName, text(cell, NewbicActivityShopGoodsCtl::kNameTag));
        EXPECT_EQ(c.desc, text(cell, NewbicActivityShopGoodsCtl::kDescTag));
        EXPECT_EQ(c.price, price(cell));
        cell->removeFromParent();
    }
}

// Two inputs that give nothing to show: a null record, and a record whose item cannot be found.
// They differ in what is kept, since the second still comes back from getGoods.
TEST_F(ActivityCellsTest, NewbieGoodsWithoutRecordOrItemChangesNothingShown) {
    NewbicActivityShopGoodsCtl* cell = build<NewbicActivityShopGoodsCtl>("rc_newbie_goods");
    ASSERT_NE(nullptr, cell);
    cell->SetGoods(nullptr);
    EXPECT_EQ(nullptr, cell->getGoods());
    // An offer of an item the table does not have: kept, nothing shown.
    addItem(1, "青铜剑", "rc/item.png");
    // Only item 1 is in the table, so the lookup of 99 fails.
    const Tessarine::NewbieSaleAttribute goods = offer(guidOf(1, 99), 10);
    cell->SetGoods(&goods);
    EXPECT_EQ(&goods, cell->getGoods());
    // The blank name, the price of 0 and the hidden picture are what the cell has before goods are
    // shown. In particular, the price of 10 must not appear when the item is unknown.
    EXPECT_EQ(" ", text(cell, NewbicActivityShopGoodsCtl::kNameTag));
    EXPECT_EQ("0", price(cell));
    EXPECT_FALSE(partOf(cell, NewbicActivityShopGoodsCtl::kPictureTag)->isVisible());
}

// The bare template leaves the price part without its label. SetGoods still tries to write the
// price, and the attempt ends in one logged line instead of a crash.
TEST_F(ActivityCellsTest, NewbieGoodsWithoutPriceLabelLogs) {
    addItem(1, "青铜剑", "rc/item.png");
    NewbicActivityShopGoodsCtl* cell = build<NewbicActivityShopGoodsCtl>("rc_newbie_goods_bare");
    ASSERT_NE(nullptr, cell);
    const Tessarine::NewbieSaleAttribute goods = offer(guidOf(1, 1), 10);
    cell->SetGoods(&goods);
    EXPECT_EQ(1u, cellsLogCount("IconValueCtl::setString failed: should call initData() first"));
}

TEST_F(ActivityCellsTest, NewbieGoodsStateGatesClicks) {
    struct Case {
        const char* templateName;
        bool available;
        bool markVisible;
        bool enabled;
    };
    // A sold-out cell shows its mark and is disabled; an available one hides the mark and is
    // enabled.
    const Case cases[] = {
        {"rc_newbie_goods", false, true, false},
        {"rc_newbie_goods", true, false, true},
        // Without a mark the state changes nothing.
        {"rc_newbie_goods_bare", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templateName) + (c.available ? " available" : " sold out"));
        NewbicActivityShopGoodsCtl* cell = build<NewbicActivityShopGoodsCtl>(c.templateName);
        ASSERT_NE(nullptr, cell);
        // Lives on the stack while the cell holds it as listener, so the cell is removed before
        // the pass ends.
        Receiver receiver;
        cell->setListener(&receiver, callfuncO_selector(Receiver::onObject));
        cell->SetGoodsState(c.available);
        CCNode* mark = partOf(cell, NewbicActivityShopGoodsCtl::kSoldOutTag);
        // The bare template has no mark, so a null part counts as not visible and matches its row.
        EXPECT_EQ(c.markVisible, mark != nullptr && mark->isVisible());
        EXPECT_EQ(c.enabled, cell->getEnable());
        // The click bit is returned in every row, sold out or not. Being disabled only stops the
        // listener from being called; it does not let the touch through to something else.
        const unsigned int taken =
            cell->rnOnNativeTouchEvent(cocos2d::CCPoint(1, 1), cocos2d::kCCTouchEventClick, nullptr);
        EXPECT_EQ(static_cast<unsigned int>(cocos2d::kCCTouchEventClick), taken);
        EXPECT_EQ(c.enabled ? 1u : 0u, receiver.senders.size());
        cell->removeFromParent();
    }
}

}  // namespace activitycells_test

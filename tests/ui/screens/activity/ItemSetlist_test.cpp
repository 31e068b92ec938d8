/*
 * Checks the screen that shows the contents of an item set, or the outcome of a drop list, as a
 * title over a grid of item cells. The fixture puts an empty table in place of the global item
 * sets and builds the screen from its layout; a test then registers a set and hands its guid to
 * the screen, or hands over a drop list directly. The result is read back from the labels on
 * screen through title() and cells(), so the tests depend on what a player sees and not on the
 * screen's own fields. A set has to be in the table before its guid is passed on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extensions/CCScrollView.h"
#include "tables/ItemSetAttribute.h"
#include "tables/TableTestSupport.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/RewardCells.h"
#include "ui/screens/activity/ItemSetlistLayer.h"
#include "ui/screens/activity/RewardTestSupport.h"

namespace itemsetlist_test {

using Tessarine::CItemSetlistLayer;
using Tessarine::ItemCountDroprate;
using Tessarine::ShootSunSingleItemCtl;
using namespace reward_test_support;

// Pairs of item number and count; the number becomes the item's guid through RewardGuid.
typedef std::vector<std::pair<unsigned int, unsigned int>> Entries;

class ItemSetlistTest : public RewardFixture {
protected:
    void SetUp() override {
        RewardFixture::SetUp();
        // A fatal assertion in the base only leaves the base's own SetUp, so the failure has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        // Starting from an empty table means that the only sets to be found are those a test adds.
        sets.reset(new table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>(
            Tessarine::theAtt.m_ItemSetAttribute, "<Table/>"));
        screen = build<CItemSetlistLayer>(CItemSetlistLayer::kLayoutPath);
        ASSERT_NE(nullptr, screen);
    }
    void TearDown() override {
        // The base goes first, so the test's table is still in place while the base clears up.
        RewardFixture::TearDown();
        sets.reset();
    }

    static ItemCountDroprate entry(unsigned int id, unsigned int count, unsigned int rate) {
        ItemCountDroprate made;
        made.GuidItem = RewardGuid(id);
        made.ItemCount = count;
        made.DropRate = rate;
        return made;
    }
    _GUID addSet(unsigned int id, const char* name, const Entries& items) {
        REF<Tessarine::ItemSetAttribute> set;
        set.CreateInstance(Tessarine::_Ctor());
        set->ID = id;
        // The offset gives sets a guid range of their own: set 1 gets RewardGuid(0x8001), apart
        // from small item numbers.
        set->Guid = RewardGuid(0x8000 + id);
        set->Name = name;
        unsigned int rate = 0;
        // The rate grows before each use, so three items get 10, 20 and 30. All three are still
        // expected as cells, which shows that a set is listed in full and not rolled.
        for (const auto& item : items) set->Entries.push_back(entry(item.first, item.second, rate += 10));
        Tessarine::theAtt.m_ItemSetAttribute.records.push_back(set);
        // The record goes into both the list and the guid map, since the screen is given nothing
        // but the guid to find it by.
        Tessarine::theAtt.m_ItemSetAttribute.guidMap.emplace(set->Guid, set);
        return set->Guid;
    }

    // The cells' item ids and shown names, in grid order.
    std::vector<std::string> cells() {
        std::vector<std::string> out;
        Tessarine::CommonGrid* grid = screen->getGrid();
        for (unsigned int i = 0; grid && i < grid->getUnitCount(); ++i) {
            ShootSunSingleItemCtl* cell = dynamic_cast<ShootSunSingleItemCtl*>(grid->getUnit(i));
            // A unit of another class keeps its place in the list as a marker, so a comparison
            // fails at the right index instead of coming up one short.
            out.push_back(cell ? textOf(cell, ShootSunSingleItemCtl::kNameTag) : "<not a cell>");
        }
        return out;
    }
    std::string title() { return textOf(screen, CItemSetlistLayer::kTitleTag); }

    std::unique_ptr<table_test_support::StoreTableSwap<Tessarine::ItemSetAttribute>> sets;
    CItemSetlistLayer* screen = nullptr;
};

TEST_F(ItemSetlistTest, SetShowsItsNameAndOneCellPerEntry) {
    const _GUID set = addSet(1, "神兵宝箱", {{kSword, 1}, {kPill, 5}, {kStone, 3}});
    screen->setDatas(set);
    EXPECT_EQ("神兵宝箱", title());
    EXPECT_EQ((std::vector<std::string>{"青锋剑", "铜钱袋", "精炼石"}), cells());

    // Another set replaces the cells; an unknown one changes nothing.
    screen->setDatas(addSet(2, "小宝箱", {{kGem, 1}}));
    // Comparing the whole list proves that the three earlier cells are gone, not merely that a new
    // one was added.
    EXPECT_EQ((std::vector<std::string>{"红宝石"}), cells());
    screen->setDatas(RewardGuid(0x9999));
    EXPECT_EQ("小宝箱", title());
    EXPECT_EQ(1u, cells().size());
}

TEST_F(ItemSetlistTest, ManyEntriesScrollSideways) {
    // Twelve copies of one item: equal entries are not merged, each gets its own cell.
    Entries many(12, std::make_pair(static_cast<unsigned int>(kStone), 1u));
    screen->setDatas(addSet(3, "大宝箱", many));
    ASSERT_EQ(12u, cells().size());
    cocos2d::extension::CCScrollView* scroll = dynamic_cast<cocos2d::extension::CCScrollView*>(
        Tessarine::NodeUtil::getDeepChildByTag(screen, CItemSetlistLayer::kScrollTag));
    ASSERT_NE(nullptr, scroll);
    EXPECT_GT(scroll->getContainer()->getContentSize().width, scroll->getViewSize().width);
    // The container is exactly as wide as the grid, so scrolling ends at the last cell.
    EXPECT_FLOAT_EQ(screen->getGrid()->getContentSize().width, scroll->getContainer()->getContentSize().width);
}

TEST_F(ItemSetlistTest, DropListRollsOnceIntoCells) {
    Tessarine::ItemDropSumListAttribute list;
    list.Name = "首领掉落";
    // Only the rates 1000 and 0 are used, which leaves the random roll a single possible result.
    list.Items.push_back(entry(kSword, 1, 1000));   // always
    list.Items.push_back(entry(kGem, 2, 0));        // never
    list.Items.push_back(entry(kPill, 3, 1000));    // always
    screen->setDatas(&list);
    EXPECT_EQ("首领掉落", title());
    EXPECT_EQ((std::vector<std::string>{"青锋剑", "铜钱袋"}), cells());
}

TEST_F(ItemSetlistTest, DropListThatRollsNothingLeavesTheGridEmpty) {
    // A set is shown first so that there is a cell for the empty roll to remove.
    screen->setDatas(addSet(4, "神兵宝箱", {{kSword, 1}}));
    Tessarine::ItemDropSumListAttribute list;
    list.Name = "空空如也";
    list.Items.push_back(entry(kSword, 1, 0));
    screen->setDatas(&list);
    EXPECT_EQ("空空如也", title());
    EXPECT_TRUE(cells().empty());
    // The cast selects the drop list overload; a null list leaves the previous title standing.
    screen->setDatas(static_cast<const Tessarine::ItemDropSumListAttribute*>(nullptr));
    EXPECT_EQ("空空如也", title());
}

class ItemSetlistScreenshot : public ItemSetlistTest {
protected:
    bool offscreen() const override { return true; }
};

TEST_F(ItemSetlistScreenshot, FiveItems) {
    screen->setDatas(addSet(5, "神兵宝箱", {{kSword, 1}, {kPill, 5}, {kGiftBag, 1}, {kGem, 2}, {kStone, 20}}));
    screen->setVisible(true);
    run(0.5f);
    snapView("ItemSetlist", "five_items");
    // What the picture is for: the set's name over its five items, all in
    // view at once.
    EXPECT_EQ("神兵宝箱", title());
    EXPECT_EQ((std::vector<std::string>{"青锋剑", "铜钱袋", "新手礼包", "红宝石", "精炼石"}), cells());
    cocos2d::extension::CCScrollView* scroll = dynamic_cast<cocos2d::extension::CCScrollView*>(
        Tessarine::NodeUtil::getDeepChildByTag(screen, CItemSetlistLayer::kScrollTag));
    ASSERT_NE(nullptr, scroll);
    // The counterpart of the twelve-cell case: five cells fit into the view without scrolling.
    EXPECT_LE(scroll->getContainer()->getContentSize().width, scroll->getViewSize().width);
    for (unsigned int i = 0; i < screen->getGrid()->getUnitCount(); ++i)
        EXPECT_TRUE(screen->getGrid()->getUnit(i)->isVisible()) << i;
}

}  // namespace itemsetlist_test

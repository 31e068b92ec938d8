// The level gift row: one counted icon per item the gift drops, value items
// with their count multiplied, missing records and wrong effectors skipped.

#include "ui/controls/AwardItemsUnit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tables/CsvTables.h"
#include "tables/GoodsDrop.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ValueWidgetsTestSupport.h"
#include "unit/ItemEffectors.h"

namespace awarditemsunit_test {

using Tessarine::AwardItemsUnit;
using Tessarine::CommonGrid;
using Tessarine::ItemAttribute;
using Tessarine::ItemIconCtl;
using Tessarine::ItemIconCtlWithCount;
using Tessarine::LevelGiftAtt;
using value_widgets_test_support::ItemTable;
using value_widgets_test_support::ValueWidgetsFixture;

// Checks the row of icons that shows what a level gift contains. A test fills the item table with
// plain items, value items and a gift whose effector is a drop list, then builds a row and calls
// initData with a gift that refers to the item by its guid. The row's grid and its cells are read
// back through tags and compared by count text and item record. The records must be in the table
// before initData, which is where the row looks them up. One test stands apart and checks the
// mapping from value kinds to icon kinds without building anything.
class AwardItemsUnitTest : public ValueWidgetsFixture {
protected:
    // A gift item whose drop list holds (id, count) pairs.
    ItemAttribute* addGift(uint32_t id, std::initializer_list<std::pair<uint32_t, uint32_t>> drops) {
        ItemAttribute* gift = items.add(id, "礼包");
        REF<Tessarine::Item_Drop_Effector> drop;
        drop.CreateInstance();
        for (const auto& d : drops) {
            Tessarine::ItemCountDroprate entry;
            entry.GuidItem = ItemTable::guidOf(d.first);
            entry.ItemCount = d.second;
            // The same rate for each entry, so cases differ only in item and count.
            entry.DropRate = 1000;
            drop->Items.push_back(entry);
        }
        gift->m_pEffector = drop.get();
        return gift;
    }
    // An item that adds a value of this kind, amount per item.
    ItemAttribute* addValueItem(uint32_t id, int kind, long amount) {
        ItemAttribute* item = items.add(id, "加值");
        REF<Tessarine::Item_AddValue_Effector> add;
        add.CreateInstance();
        // The kind comes in as a plain number and is cast here, so a test can name a kind by its
        // value.
        add->Classify = static_cast<Tessarine::ItemAddValueClassify>(kind);
        add->Value.x = amount;
        item->m_pEffector = add.get();
        return item;
    }
    // The level is fixed because the tests select a gift through its item guid alone.
    static LevelGiftAtt giftOf(uint32_t id) {
        LevelGiftAtt gift;
        gift.level = 10;
        gift.itemGuid = ItemTable::guidOf(id);
        return gift;
    }
    AwardItemsUnit* makeRow(const char* tmpl = "vw_award_unit") { return build<AwardItemsUnit>(tmpl); }
    // Null when the part under the grid tag is missing or is some other control, which one of the
    // templates below relies on.
    static CommonGrid* grid(AwardItemsUnit* row) {
        return dynamic_cast<CommonGrid*>(Tessarine::NodeUtil::getDeepChildByTag(row, AwardItemsUnit::kGridTag));
    }
    // Searches below the given cell for the count line and gives a readable placeholder when there
    // is none.
    static std::string countText(cocos2d::CCNode* cell) {
        Tessarine::CTTFLabel* line = dynamic_cast<Tessarine::CTTFLabel*>(
            Tessarine::NodeUtil::getDeepChildByTag(cell, ItemIconCtlWithCount::kCountTag));
        return line ? line->getString() : "(no count line)";
    }

    ItemTable items;
};

TEST_F(AwardItemsUnitTest, OneCellPerDroppedItemValueItemsMultiplied) {
    ItemAttribute* sword = items.add(1, "剑");
    addValueItem(2, 1, 100);  // gold, 100 each
    addValueItem(3, 20, 5);   // stamina, 5 each
    // Four entries give three cells. Item 1 keeps its count, x2. Item 99 has no record and is
    // dropped. Item 2 shows 3 times 100, x300, and item 3 shows 2 times 5, x10.
    addGift(10, {{1, 2}, {99, 3}, {2, 3}, {3, 2}});
    AwardItemsUnit* row = makeRow();
    cocos2d::CCNode* popupParent = Tessarine::CommonNode::create();

    row->initData(giftOf(10), popupParent);
    CommonGrid* cells = grid(row);
    ASSERT_EQ(3u, cells->getUnitCount());  // the missing record 99 is skipped
    // A null item marks a value item, which is checked differently from a plain one below.
    const struct {
        const char* count;
        const ItemAttribute* item;
    } expected[] = {{"x2", sword}, {"x300", nullptr}, {"x10", nullptr}};
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ItemIconCtlWithCount* cell = dynamic_cast<ItemIconCtlWithCount*>(cells->getUnit(i));
        ASSERT_NE(nullptr, cell);
        EXPECT_EQ(expected[i].count, countText(cell));
        ItemIconCtl* icon = cell->GetItemIconCtl();
        ASSERT_NE(nullptr, icon);
        // Value items show the item standing for the value, not the record.
        if (expected[i].item) {
            EXPECT_EQ(expected[i].item, icon->getItemAttribute());
        } else {
            EXPECT_NE(sword, icon->getItemAttribute());
            EXPECT_EQ(nullptr, icon->getItemAttribute()) << "no value item configured";
        }
        // The parent given to initData has to reach each icon, since that is where the icon takes
        // its description layer's parent from.
        EXPECT_EQ(popupParent, icon->getDescLayerParent());
    }
}

// Four ways for a row to end up empty: the gift is not in the table, its effector is of another
// type, it has no effector, or the template has no grid to fill. In the last case the gift itself
// is valid.
TEST_F(AwardItemsUnitTest, RowsWithoutADropListOrGridStayEmpty) {
    items.add(1, "剑");
    addValueItem(11, 0, 10);  // a gift whose effector is no drop list
    items.add(12, "空");      // a gift without effector
    addGift(13, {{1, 1}});
    const struct {
        const char* what;
        const char* tmpl;
        uint32_t gift;
    } cases[] = {
        {"no such gift", "vw_award_unit", 77},
        {"not a drop list", "vw_award_unit", 11},
        {"no effector", "vw_award_unit", 12},
        {"part 300 is no grid", "vw_award_unit_nogrid", 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AwardItemsUnit* row = makeRow(c.tmpl);
        row->initData(giftOf(c.gift), nullptr);
        CommonGrid* cells = grid(row);
        // The template without a grid gives null here, so its row is covered by the check that
        // follows.
        if (cells) {
            EXPECT_EQ(0u, cells->getUnitCount());
        }
        // Looks through the whole row, so an icon placed outside the grid would be caught too.
        EXPECT_EQ(nullptr, Tessarine::NodeUtil::getDeepChildByTag(row, ItemIconCtlWithCount::kIconTag));
    }
}

// 4000000000 items of 1000000 each make 4000000000000000. The count alone is already above the int
// limit of 2147483647, so both the count and the product must be handled in a wider type before
// the result is held at INT_MAX.
TEST_F(AwardItemsUnitTest, HugeCountsStopAtTheIntRange) {
    addValueItem(2, 0, 1000000);
    addGift(10, {{2, 4000000000u}});
    AwardItemsUnit* row = makeRow();
    row->initData(giftOf(10), nullptr);
    ASSERT_EQ(1u, grid(row)->getUnitCount());
    EXPECT_EQ(std::string("x") + Tessarine::MoneyConvert(INT_MAX).c_str(), countText(grid(row)->getUnit(0)));
}

// The sample bundle's gift cell template builds an icon with its count line.
TEST_F(AwardItemsUnitTest, SampleBundleGiftCellBuilds) {
    // Replaces the test's common config with the one from the sample bundle, so the cell template
    // is resolved from there. This has to come before the build.
    copyFixture("../../assets/ui/config/ui_config_common.xml", "ui/config/ui_config_common.xml");
    ItemAttribute* sword = items.add(1, "剑");
    ItemIconCtlWithCount* cell = build<ItemIconCtlWithCount>(AwardItemsUnit::kCellTemplate);
    ASSERT_NE(nullptr, cell);
    ItemIconCtl* icon = cell->GetItemIconCtl();
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(3u, icon->getIconClassify());
    icon->setItemAtt(sword, 0);
    EXPECT_EQ(sword, icon->getItemAttribute());
    cell->SetCount(12);
    EXPECT_EQ("x12", countText(cell));
}

// Kinds 0, 1 and 7 keep their number and 20 becomes 10. The values tried between and around them,
// such as 8, 19, 21 and -1, fall back to 23, so an unknown or negative kind still yields an icon
// kind.
TEST(AwardItemsUnitClassify, ValueKindsToValueIcons) {
    const struct {
        int kind;
        unsigned int show;
    } cases[] = {{0, 0}, {1, 1}, {7, 7}, {8, 23}, {19, 23}, {20, 10}, {21, 23}, {23, 23}, {-1, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.show, static_cast<unsigned int>(AwardItemsUnit::transItemAddClassifyToIconClassify(c.kind)));
    }
}

}  // namespace awarditemsunit_test

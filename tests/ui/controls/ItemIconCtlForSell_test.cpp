// The shop cell: a shop row (count, currency or swap item as price), a store
// product, treasure goods, buy-back goods (and the empty slot), and one sale
// handler serving several cells told apart by tag.

#include "ui/controls/ItemIconCtlForSell.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/ItemSetAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/ValueWidgetsTestSupport.h"
#include "unit/QMGoods.h"

namespace itemiconctlforsell_test {

using Tessarine::CTTFLabel;
using Tessarine::IAPSaleAttribute;
using Tessarine::IconValueCtl;
using Tessarine::ItemAttribute;
using Tessarine::ItemIconCtl;
using Tessarine::ItemIconCtlForSell;
using Tessarine::ItemSaleAttribute;
using Tessarine::QMGoods;
using value_widgets_test_support::CallRecorder;
using value_widgets_test_support::ItemTable;
using value_widgets_test_support::ValueWidgetsFixture;

// Builds shop cells from layout templates, binds one thing for sale to each and reads the outcome
// back from the cell's child widgets. The tests cover shop rows priced in currency or in a swap
// item, store products, treasure goods and buy-back goods. The accessors search for a part by tag
// on every call instead of keeping pointers. Item records must be in the item table before a row
// naming them is bound, and the fixture owns the node handed over as the popup's parent.
class ItemIconCtlForSellTest : public ValueWidgetsFixture {
protected:
    void SetUp() override {
        // The base set-up runs first here and the base tear-down last, so the popup parent lives
        // wholly inside the fixture's environment.
        ValueWidgetsFixture::SetUp();
        popupParent = Tessarine::CommonNode::create();
        // A node from create() is autoreleased by cocos2d convention; this reference keeps it
        // alive until TearDown gives it back.
        popupParent->retain();
    }
    void TearDown() override {
        popupParent->release();
        ValueWidgetsFixture::TearDown();
    }
    ItemIconCtlForSell* makeCell(const char* tmpl = "vw_sell_cell") { return build<ItemIconCtlForSell>(tmpl); }
    template <class T>
    static T* part(ItemIconCtlForSell* cell, int tag) {
        // The result is null both when no child has the tag and when the child is of another type.
        // The tests dereference it directly, so these accessors suit only templates that contain
        // the part.
        return dynamic_cast<T*>(Tessarine::NodeUtil::getDeepChildByTag(cell, tag));
    }
    static ItemIconCtl* icon(ItemIconCtlForSell* cell) { return part<ItemIconCtl>(cell, ItemIconCtlForSell::kIconTag); }
    static CTTFLabel* name(ItemIconCtlForSell* cell) { return part<CTTFLabel>(cell, ItemIconCtlForSell::kNameTag); }
    static IconValueCtl* price(ItemIconCtlForSell* cell) {
        return part<IconValueCtl>(cell, ItemIconCtlForSell::kPriceTag);
    }
    // The icon's count line: its text when shown, "" when hidden.
    static std::string iconCount(ItemIconCtlForSell* cell) {
        // The search starts at the icon, not the cell, so a child elsewhere in the cell that also
        // has tag 1 cannot be taken for the count line.
        CTTFLabel* line = dynamic_cast<CTTFLabel*>(Tessarine::NodeUtil::getDeepChildByTag(icon(cell), 1));
        // A missing line gets its own marker, because "" already means hidden and the two must not
        // pass for each other.
        if (!line) return "(no count line)";
        return line->isVisible() ? line->getString() : "";
    }
    // Swap and NSwap keep their defaults, so a row made here is priced in currency unless the test
    // sets them afterwards.
    static ItemSaleAttribute row(uint32_t item, int count, int moneyKind, int money) {
        ItemSaleAttribute sale;
        sale.Item = ItemTable::guidOf(item);
        sale.NItem = count;
        sale.MoneyT = static_cast<Tessarine::MoneyClassify>(moneyKind);
        sale.Money = money;
        return sale;
    }

    // Rows refer to records by guidOf(number), so the number passed to add() must match the one
    // passed to row().
    ItemTable items;
    cocos2d::CCNode* popupParent = nullptr;
};

TEST_F(ItemIconCtlForSellTest, ShopRowShowsItemCountAndCurrencyPrice) {
    ItemAttribute* potion = items.add(1, "药水");
    // Only a count above one is worth showing: 1, 0 and -4 leave the line hidden, while 5 reads
    // "5".
    const struct {
        int count;
        const char* shown;
    } cases[] = {{1, ""}, {0, ""}, {-4, ""}, {5, "5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // A new cell for each case keeps a count shown earlier from leaking into the next check.
        ItemIconCtlForSell* cell = makeCell();
        EXPECT_TRUE(cell->setShopGoods(row(1, c.count, 1, 250), popupParent));
        EXPECT_EQ(potion, icon(cell)->getItemAttribute());
        EXPECT_EQ(popupParent, icon(cell)->getDescLayerParent());
        EXPECT_EQ(c.shown, iconCount(cell));
        EXPECT_EQ(std::string("药水"), name(cell)->getString());
        // Money kind 1 is shown as gold, and the amount 250 goes into the label unchanged.
        EXPECT_EQ(Tessarine::ValueIconShow_Gold, price(cell)->valueClassify);
        EXPECT_EQ(std::string("250"), price(cell)->valueLabel->getString());
        EXPECT_NE(nullptr, cell->saleButton);
    }
}

TEST_F(ItemIconCtlForSellTest, SwapItemIsThePriceWhenItExists) {
    items.add(1, "药水");
    ItemAttribute* token = items.add(2, "兑换券");
    ItemIconCtlForSell* cell = makeCell();
    // The row keeps a currency price of 250 beside the swap item, so reading 3 below proves that
    // the swap wins.
    ItemSaleAttribute sale = row(1, 1, 0, 250);
    sale.Swap = ItemTable::guidOf(2);
    sale.NSwap = 3;
    EXPECT_TRUE(cell->setShopGoods(sale, popupParent));
    EXPECT_EQ(token, price(cell)->itemAttribute);
    // The popup parent given to the cell is not passed on to the price control.
    EXPECT_EQ(nullptr, price(cell)->descLayerParent);
    EXPECT_EQ(3, price(cell)->value);
    EXPECT_EQ(std::string("3"), price(cell)->valueLabel->getString());

    // A row whose item has no record fails.
    EXPECT_FALSE(cell->setShopGoods(row(77, 1, 0, 10), popupParent));
}

TEST_F(ItemIconCtlForSellTest, StoreProductShowsPictureTitleAndPriceText) {
    ItemIconCtlForSell* cell = makeCell();
    IAPSaleAttribute product;
    product.icon = "cells/item_icon.png";
    product.title = "月卡";
    product.priceText = "￥30";
    EXPECT_TRUE(cell->setShopGoods(product, popupParent));
    // A store product has no item record behind it, so the icon ends with class 0 and a null
    // record.
    EXPECT_EQ(0u, icon(cell)->getIconClassify());
    EXPECT_EQ(nullptr, icon(cell)->getItemAttribute());
    EXPECT_EQ(std::string("月卡"), name(cell)->getString());
    EXPECT_EQ(Tessarine::ValueIconShow_None, price(cell)->valueClassify);
    EXPECT_EQ(std::string("￥30"), price(cell)->valueLabel->getString());
    // The price text brings its own currency sign, and the price control's part with tag 2 stays
    // hidden.
    EXPECT_FALSE(Tessarine::NodeUtil::getDeepChildByTag(price(cell), 2)->isVisible());
}

TEST_F(ItemIconCtlForSellTest, TreasureGoodsPayInGoldOrCopper) {
    ItemAttribute* gem = items.add(1, "宝石");
    const struct {
        int kind;
        // Kind 1 gives gold; 0 and 3 both give copper, so copper also serves a kind that is
        // neither 0 nor 1.
        unsigned int show;
    } cases[] = {{1, Tessarine::ValueIconShow_Gold}, {0, Tessarine::ValueIconShow_Copper},
                 {3, Tessarine::ValueIconShow_Copper}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ItemIconCtlForSell* cell = makeCell();
        stl::shared_ptr<QMGoods> goods = QMGoods::make(gem);
        goods->moneyKind = static_cast<Tessarine::MoneyClassify>(c.kind);
        goods->money = 88;
        EXPECT_TRUE(cell->setTreasureGoods(goods, popupParent));
        // Comparing raw pointers checks that the icon holds this very goods object, not an equal
        // copy.
        EXPECT_EQ(goods.get(), icon(cell)->getGoods().get());
        EXPECT_EQ(std::string("宝石"), name(cell)->getString());
        EXPECT_EQ(c.show, static_cast<unsigned int>(price(cell)->valueClassify));
        EXPECT_EQ(88, price(cell)->value);
    }
    // Null goods are refused here, whereas setBuyBackItem accepts them as an empty slot.
    EXPECT_FALSE(makeCell()->setTreasureGoods(stl::shared_ptr<QMGoods>(), popupParent));
}

TEST_F(ItemIconCtlForSellTest, BuyBackShowsTheStackPriceAndEmptySlotsHideIt) {
    ItemAttribute* herb = items.add(1, "草药");
    // The record allows stacks of up to 99, so the price covers all four pieces: 30 * 4 = 120.
    herb->StackEnable = true;
    herb->MaxStackDurable = 99;
    herb->SellPrice = 30;
    ItemIconCtlForSell* cell = makeCell();
    stl::shared_ptr<QMGoods> goods = QMGoods::make(herb);
    goods->stack = 4;
    EXPECT_TRUE(cell->setBuyBackItem(goods, popupParent));
    EXPECT_EQ(goods.get(), icon(cell)->getGoods().get());
    EXPECT_TRUE(name(cell)->isVisible());
    EXPECT_EQ(std::string("草药"), name(cell)->getString());
    EXPECT_TRUE(price(cell)->isVisible());
    EXPECT_EQ(Tessarine::ValueIconShow_Copper, price(cell)->valueClassify);
    EXPECT_EQ(std::string("120"), price(cell)->valueLabel->getString());

    // A price beyond the int range stops there.
    herb->SellPrice = 0xFFFFFFFFu;
    // 4294967295 * 4 is far above the int maximum, so the label stops at 2147483647 instead of
    // wrapping. Binding the same goods again is enough to pick up the changed record price.
    EXPECT_TRUE(cell->setBuyBackItem(goods, popupParent));
    EXPECT_EQ(std::string("2147483647"), price(cell)->valueLabel->getString());

    // An empty slot counts as success, and it must undo the previous binding: the goods are
    // dropped and both name and price are hidden.
    EXPECT_TRUE(cell->setBuyBackItem(stl::shared_ptr<QMGoods>(), popupParent));
    EXPECT_FALSE(icon(cell)->getGoods());
    EXPECT_FALSE(name(cell)->isVisible());
    EXPECT_FALSE(price(cell)->isVisible());
}

TEST_F(ItemIconCtlForSellTest, OneSaleHandlerTellsCellsApartByTag) {
    items.add(1, "药水");
    // The test owns this reference and releases it only after the last button call, since the
    // cells are given the recorder as a plain target.
    CallRecorder* recorder = new CallRecorder();
    ItemIconCtlForSell* cells[2] = {makeCell(), makeCell()};
    const int tags[2] = {7, 8};
    for (int i = 0; i < 2; ++i) {
        cells[i]->setTag(tags[i]);
        ASSERT_TRUE(cells[i]->setShopGoods(row(1, 1, 0, 5), popupParent));
        cells[i]->setSaleButtonData(recorder, static_cast<cocos2d::SEL_MenuHandler>(&CallRecorder::onSale));
    }
    // The second cell is pressed first, so the order 8, 7 shows that the tag comes from the
    // pressed cell and not from the order of creation.
    cells[1]->saleButton->activate();
    cells[0]->saleButton->activate();
    ASSERT_EQ(2u, recorder->senders.size());
    EXPECT_EQ(8, dynamic_cast<cocos2d::CCNode*>(recorder->senders[0])->getTag());
    EXPECT_EQ(7, dynamic_cast<cocos2d::CCNode*>(recorder->senders[1])->getTag());

    // A cell without a button and without parts does what it can.
    ItemIconCtlForSell* bare = makeCell("vw_sell_cell_bare");
    // The result depends on the record being found, not on the parts being there to show it.
    EXPECT_TRUE(bare->setShopGoods(row(1, 5, 0, 5), popupParent));
    EXPECT_EQ(nullptr, bare->saleButton);
    // With no sale button this call has nothing to attach to and must simply return.
    bare->setSaleButtonData(recorder, static_cast<cocos2d::SEL_MenuHandler>(&CallRecorder::onSale));
    recorder->release();
}

}  // namespace itemiconctlforsell_test

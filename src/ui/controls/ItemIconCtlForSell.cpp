/*
 * Fills one shop cell from four kinds of source: a sale row, a store product, treasure goods or
 * buy-back goods. Each setter finds the sale button again, then passes the data on to the icon,
 * the name label and the price control, skipping parts the layout lacks. The popup parent is
 * handed to the icon so that its description opens under the right node. A setter has to run
 * before setSaleButtonData, because the button pointer stays null until then.
 */
#include "ui/controls/ItemIconCtlForSell.h"

#include "base/KdxHelper.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace itemiconctlforsell_detail {

ItemAttribute* findItem(const _GUID& guid) {
    return AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(guid);
}

bool isNullGuid(const _GUID& guid) {
    static const _GUID kNull = {};
    return guid == kNull;
}

// Gives null both when the tag is absent and when the node has another type, so callers test the
// result and treat the part as optional.
template <class T>
T* part(cocos2d::CCNode* cell, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(cell, tag));
}

void showName(cocos2d::CCNode* cell, const kdx_singlebyte::XString& name) {
    if (CTTFLabel* label = part<CTTFLabel>(cell, ItemIconCtlForSell::kNameTag)) label->setString(name.c_str());
}

}  // namespace itemiconctlforsell_detail

ItemIconCtlForSell::ItemIconCtlForSell() : saleButton(nullptr) {}

ItemIconCtlForSell::~ItemIconCtlForSell() {}

ItemIconCtlForSell* ItemIconCtlForSell::create() {
    ItemIconCtlForSell* cell = new ItemIconCtlForSell();
    if (cell->init()) {
        cell->autorelease();
        return cell;
    }
    cocos2d::CCReleaseFailedInit(cell);
    return nullptr;
}

bool ItemIconCtlForSell::init() {
    // The button is not looked up here; the setters do that once the layout's parts can be in
    // place.
    saleButton = nullptr;
    return CommonLayer::init();
}

void ItemIconCtlForSell::findSaleButton() {
    saleButton = itemiconctlforsell_detail::part<cocos2d::CCMenuItemLabel>(this, kSaleButtonTag);
}

bool ItemIconCtlForSell::setShopGoods(const ItemSaleAttribute& sale, cocos2d::CCNode* descParent) {
    using namespace itemiconctlforsell_detail;
    // Done before the record check, so setSaleButtonData can work even when this call returns
    // false.
    findSaleButton();
    ItemAttribute* record = findItem(sale.Item);
    // Returning here leaves the icon, name and price as they were, so a reused cell still shows
    // its former item and the caller has to act on the false.
    if (!record) return false;
    if (ItemIconCtl* icon = part<ItemIconCtl>(this, kIconTag)) {
        icon->setDescLayerParent(descParent);
        icon->setItemAtt(record, 0);
        // A single piece shows no count.
        icon->setItemCount(sale.NItem >= 2 ? static_cast<unsigned int>(sale.NItem) : 0u);
    }
    showName(this, record->Name);
    if (IconValueCtl* price = part<IconValueCtl>(this, kPriceTag)) {
        // A null Swap GUID means the row is paid in money, with the kind in MoneyT and the amount
        // in Money. Otherwise the price is NSwap pieces of the swap item.
        if (isNullGuid(sale.Swap)) {
            price->initData(static_cast<ValueIconShow>(sale.MoneyT), sale.Money);
        } else if (const ItemAttribute* swap = findItem(sale.Swap)) {
            price->initData(swap, sale.NSwap, nullptr);
        }
    }
    return true;
}

bool ItemIconCtlForSell::setShopGoods(const IAPSaleAttribute& product, cocos2d::CCNode* descParent) {
    using namespace itemiconctlforsell_detail;
    findSaleButton();
    if (ItemIconCtl* icon = part<ItemIconCtl>(this, kIconTag)) {
        icon->setDescLayerParent(descParent);
        icon->setItemIcon(product.icon);
        // Class 0 is outside the range initWithIconClassify accepts, but this setter does not
        // check it. A product has no item record, so a click opens no popup, though the icon still
        // raises its clickEvent.
        icon->setIconClassify(0);
    }
    showName(this, product.title);
    if (IconValueCtl* price = part<IconValueCtl>(this, kPriceTag)) {
        // A product's price is a ready text, so the control is set up with no kind of value and a
        // zero amount, and the text is written afterwards.
        price->initData(ValueIconShow_None, 0);
        price->setString(product.priceText);
    }
    return true;
}

bool ItemIconCtlForSell::setTreasureGoods(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent) {
    using namespace itemiconctlforsell_detail;
    findSaleButton();
    // Goods without a record are refused like missing goods, since the name is read from the
    // record.
    if (!goods || !goods->item) return false;
    if (ItemIconCtl* icon = part<ItemIconCtl>(this, kIconTag)) {
        icon->setDescLayerParent(descParent);
        icon->setItem(goods);
    }
    showName(this, goods->item->Name);
    // Any moneyKind other than gold is shown as copper.
    if (IconValueCtl* price = part<IconValueCtl>(this, kPriceTag))
        price->initData(goods->moneyKind == MoneyClassify_Gold ? ValueIconShow_Gold : ValueIconShow_Copper,
                        _kdxClampToInt32(goods->money));
    return true;
}

bool ItemIconCtlForSell::setBuyBackItem(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent) {
    using namespace itemiconctlforsell_detail;
    findSaleButton();
    // Goods without a record count as empty. Unlike setTreasureGoods, an empty entry is a normal
    // case here: the icon is cleared, the name and price are hidden, and the result is still true.
    const bool present = goods && goods->item;
    if (ItemIconCtl* icon = part<ItemIconCtl>(this, kIconTag)) {
        icon->setDescLayerParent(descParent);
        icon->setItem(present ? goods : stl::shared_ptr<QMGoods>());
    }
    if (CTTFLabel* name = part<CTTFLabel>(this, kNameTag)) {
        if (present) name->setString(goods->item->Name.c_str());
        // Set in both cases, so a cell that was cleared earlier shows its name again once it gets
        // goods.
        name->setVisible(present);
    }
    if (IconValueCtl* price = part<IconValueCtl>(this, kPriceTag)) {
        price->setVisible(present);
        if (present) {
            // The amount set next is multiplied as long long: a price of 3,000,000 times a stack
            // of 999 is 2,997,000,000, above the int limit of 2,147,483,647. Casting the product
            // instead of the first factor would be too late.
            price->initData(ValueIconShow_Copper, 0);
            // A stack from the server times a price from the tables may pass the int range.
            price->setValue(_kdxClampToInt32(static_cast<long long>(goods->item->SellPrice) * goods->get_Stack()));
        }
    }
    return true;
}

void ItemIconCtlForSell::setSaleButtonData(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler) {
    if (!saleButton) return;
    saleButton->setTarget(target, handler);
    // The tag is copied at this moment, so the cell must have its own tag before this call; a
    // later change to the cell's tag does not reach the button.
    saleButton->setTag(getTag());
}

}  // namespace Tessarine

#pragma once
// The cell of the shop lists (NPC shop, treasure shop, buy-back list, the
// store's products): the item icon, its name, the price and a sale button.
//
// Parts by layout tag: 201 the item icon (ItemIconCtl), 202 the name
// (CTTFLabel), 203 the price (IconValueCtl), 204 the sale button
// (CMenuTTFLabel).

#include "base/shared_ptr.h"
#include "cocos2d/CCMenuItem.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "net/packets/StorePackets.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class ItemSaleAttribute;
class QMGoods;

class ItemIconCtlForSell : public CommonLayer {
public:
    static constexpr int kIconTag = 201;
    static constexpr int kNameTag = 202;
    static constexpr int kPriceTag = 203;
    static constexpr int kSaleButtonTag = 204;

    ItemIconCtlForSell();
    ~ItemIconCtlForSell() override;
    static ItemIconCtlForSell* create();

    bool init() override;

    // False when the row's item has no record.
    bool setShopGoods(const ItemSaleAttribute& sale, cocos2d::CCNode* descParent);
    bool setShopGoods(const IAPSaleAttribute& product, cocos2d::CCNode* descParent);
    // False without goods or without their record.
    bool setTreasureGoods(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent);
    // Empty goods clear the cell.
    bool setBuyBackItem(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent);
    // The button reports with the cell's engine tag, so one handler serves a list.
    void setSaleButtonData(cocos2d::CCObject* target, cocos2d::SEL_MenuHandler handler);

    cocos2d::CCMenuItemLabel* saleButton;

private:
    void findSaleButton();
};

}  // namespace Tessarine

#pragma once
// The newbie shop: during the newbie activity each goods of a short list can
// be bought once for gold, while a countdown shows how long the activity
// lasts. A purchase asks for confirmation unless the player switched the
// question off.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class CommonGrid;

class NewbieActivityShopLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/newbie/ui_config_newbie_activity_shop_layer.xml"
    static const char* const kCellTemplate;  // "common_newbic_activity_shop_goods_unit"
    static const char* const kSaleTablePath;  // "db/NewbieSaleAttribute.xml"
    // A non-zero number here skips the confirmation.
    static const char* const kAffirmKey;  // "Affirm/SureBuyGoods/Value"

    static constexpr int kTagCountdown = 1001;
    static constexpr int kTagGoodsGrid = 2001;
    // The bought set has one bit per goods, 1-based.
    static constexpr unsigned int kBoughtBits = 32;

    NewbieActivityShopLayer();
    ~NewbieActivityShopLayer() override;

    static NewbieActivityShopLayer* create();

    // False (logged) without the goods grid.
    bool initAfterCreate() override;
    void keyBackClicked() override;
    void update(float dt) override;

    // Rebuilds the grid from the sale list and the hero's bought set.
    void RefreshGoods();
    // The countdown shows the hero's remaining newbie-activity seconds.
    void RefreshTime();

    // Listener of every goods cell.
    void btnBuyGoodsCallBack(cocos2d::CCObject* cell);
    // The confirmation box's answer.
    void onBuyGoodsCallback(unsigned int value);

    // The 1-based position of the goods being bought; 0 = none.
    unsigned int getBuyingGoods() const { return buyingGoods; }
    CommonGrid* getGoodsGrid() const { return goodsGrid; }

protected:
    CommonGrid* goodsGrid;
    unsigned int buyingGoods;
};

}  // namespace Tessarine

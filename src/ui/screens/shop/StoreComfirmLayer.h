#pragma once
// The purchase confirmation of the gold store: the chosen goods with its unit
// and total price and its purchase limit, a count the player sets (at most
// 99 a purchase), and the buy button that sends the purchase. The dialog is
// kept and reused; each goods starts again at count 1.

#include <cstdint>

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class StoreComfirmLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/ui_config_store_comfirm.xml"
    static const char* const kTooManyText;   // "购买个数不能超过99!"

    static constexpr int kIconTag = 16000;
    static constexpr int kNameTag = 18000;
    static constexpr int kDescTag = 19000;
    static constexpr int kUnitPriceTag = 17000;
    static constexpr int kTotalPriceTag = 17001;
    static constexpr int kLimitTag = 16008;
    static constexpr int kCountTag = 25001;
    // Buttons, all bound to "btnCallback", told apart by their tags.
    static constexpr int kCloseTag = 11000;
    static constexpr int kCloseTag2 = 20000;
    static constexpr int kBuyTag = 21000;
    static constexpr int kMinusOneTag = 22000;
    static constexpr int kPlusOneTag = 23000;
    static constexpr int kPlusTenTag = 24000;
    static constexpr uint32_t kMaxCount = 99;
    static constexpr unsigned int kToastSeconds = 3;

    StoreComfirmLayer();
    ~StoreComfirmLayer() override;
    static StoreComfirmLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // A goods to confirm at that unit price; the count starts at 1.
    void UpdateGoodsInfo(unsigned goodsId, unsigned unitPrice);
    // Shows the goods of the store model; a goods or item it does not know
    // leaves everything as it was.
    void Refresh();

    void btnCallback(cocos2d::CCObject* sender);

    uint32_t getGoodsId() const { return m_uGoodsId; }
    uint32_t getUnitPrice() const { return m_uUnitPrice; }
    uint32_t getCount() const { return m_uCount; }

protected:
    void buy();
    // Adds to the count; past 99 the player is told and 99 is kept.
    void addCount(uint32_t step);
    void tooMany();

    uint32_t m_uGoodsId;
    uint32_t m_uUnitPrice;
    uint32_t m_uCount;
};

}  // namespace Tessarine

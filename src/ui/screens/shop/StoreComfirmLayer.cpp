/*
 * Drives a reusable purchase dialog from three fields: the goods id, the unit price and the count.
 * UpdateGoodsInfo sets all three, and Refresh then looks the goods up in the store model and fills
 * the icon, labels and prices. The count buttons change the count and refresh again, while the buy
 * button sends id and count to the model and closes the dialog. UpdateGoodsInfo has to run before
 * the dialog can show a goods, since the constructor leaves the id at 0.
 */
#include "ui/screens/shop/StoreComfirmLayer.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCNode.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMStore.h"

namespace Tessarine {

namespace storecomfirm_detail {

typedef kdx_singlebyte::XString XString;

QMStore* Store() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getStore() : nullptr;
}

// Prices are unsigned and a total may pass what the money text takes.
int Amount(uint64_t value) {
    // Clamps before the cast, so a price of 3000000000 gives 2147483647 and not a negative number.
    return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

void SetLabel(cocos2d::CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag))) label->setString(text);
}

void SetValue(cocos2d::CCNode* root, int tag, uint64_t amount) {
    if (IconValueCtl* value = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(root, tag)))
        value->setString(MoneyConvert(Amount(amount)));
}

}  // namespace storecomfirm_detail

const char* const StoreComfirmLayer::kLayoutPath = "ui/config/ui_config_store_comfirm.xml";
const char* const StoreComfirmLayer::kTooManyText = "购买个数不能超过99!";

StoreComfirmLayer::StoreComfirmLayer() : m_uGoodsId(0), m_uUnitPrice(0), m_uCount(1) {}

StoreComfirmLayer::~StoreComfirmLayer() {}

StoreComfirmLayer* StoreComfirmLayer::create() {
    StoreComfirmLayer* layer = new StoreComfirmLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool StoreComfirmLayer::initAfterCreate() {
    return true;
}

cocos2d::SEL_MenuHandler StoreComfirmLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnCallback") == 0) return menu_selector(StoreComfirmLayer::btnCallback);
    return nullptr;
}

void StoreComfirmLayer::UpdateGoodsInfo(unsigned goodsId, unsigned unitPrice) {
    m_uGoodsId = goodsId;
    m_uUnitPrice = unitPrice;
    m_uCount = 1;
    Refresh();
}

void StoreComfirmLayer::Refresh() {
    using namespace storecomfirm_detail;
    QMStore* store = Store();
    const StoreGoodsAttribute* goods = store ? store->GetGoodsInfo(m_uGoodsId) : nullptr;
    if (!goods) return;
    const stl::shared_ptr<QMGoods> item = QMGoods::make(static_cast<unsigned>(goods->gameItemID));
    if (!item || !item->item) return;

    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(this, kIconTag)))
        icon->setItem(item);
    SetLabel(this, kNameTag, item->item->Name.c_str());
    SetLabel(this, kDescTag, item->item->strDesc1.c_str());
    SetValue(this, kUnitPriceTag, m_uUnitPrice);
    // The product is widened to 64 bits first: 50000000 at 99 pieces is 4950000000, which would
    // wrap in 32 bits. Amount then clamps it for the money text.
    SetValue(this, kTotalPriceTag, static_cast<uint64_t>(m_uUnitPrice) * m_uCount);

    XString limit;
    // A daily limit goes before a total one. With neither, the text stays empty and clears what
    // the previous goods left in the reused dialog.
    if (goods->buyCountPerDay != 0)
        limit.Format(__language_translate_format_utf8(StoreLayer::kLimitFormat), goods->boughtToday,
                     goods->buyCountPerDay);
    else if (goods->buyCount != 0)
        limit.Format(__language_translate_format_utf8(StoreLayer::kLimitFormat), goods->boughtTotal, goods->buyCount);
    SetLabel(this, kLimitTag, limit.c_str());

    XString count;
    count.Format("%d", static_cast<int>(m_uCount));
    SetLabel(this, kCountTag, count.c_str());
}

void StoreComfirmLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kCloseTag:
        case kCloseTag2:
            if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
            break;
        case kBuyTag:
            buy();
            break;
        case kMinusOneTag:
            // The count is unsigned, so one step below 0 would wrap to 4294967295.
            if (m_uCount == 0) break;
            --m_uCount;
            Refresh();
            break;
        case kPlusOneTag:
            addCount(1);
            break;
        case kPlusTenTag:
            addCount(10);
            break;
        default:
            break;
    }
}

// Sets the count but doesn't redraw, so each caller has to run Refresh afterwards.
void StoreComfirmLayer::tooMany() {
    TipInfoLayer::create(__language_translate_utf8(kTooManyText), kToastSeconds, false);
    m_uCount = kMaxCount;
}

void StoreComfirmLayer::addCount(uint32_t step) {
    // From 89 a step of 10 gives 99 and is taken; from 95 it would give 105, so tooMany sets 99
    // instead. The sum is 64-bit so that it can't wrap past the check.
    if (static_cast<uint64_t>(m_uCount) + step > kMaxCount)
        tooMany();
    else
        m_uCount += step;
    Refresh();
}

// A count of 0 is sent as it is: the server answers it.
void StoreComfirmLayer::buy() {
    // Over the maximum nothing is sent: the dialog stays open at 99 and the player has to press
    // buy again.
    if (m_uCount > kMaxCount) {
        tooMany();
        Refresh();
        return;
    }
    if (QMStore* store = storecomfirm_detail::Store()) store->RequestBuyGoods(m_uGoodsId, m_uCount);
    // The dialog closes without waiting for the answer; StoreLayer reports the result when the
    // model raises its buy event.
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

}  // namespace Tessarine

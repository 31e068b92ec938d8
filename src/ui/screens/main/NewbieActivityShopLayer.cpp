/*
 * Lists the sale table's goods in a grid and buys one after an optional confirmation. RefreshGoods
 * makes a cell for each table position and greys out what the hero's bought set marks; a tap
 * stores the 1-based position in buyingGoods, and onBuyGoodsCallback passes it to the hero. That
 * callback is reached from the confirmation box or directly when the question is switched off, so
 * buyingGoods must be set before either.
 */
#include "ui/screens/main/NewbieActivityShopLayer.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace newbieactivityshoplayer_detail {

_AttributeList<NewbieSaleAttribute>& SaleTable() {
    return AttributeContent::__LoadAttributeList__<NewbieSaleAttribute>(NewbieActivityShopLayer::kSaleTablePath);
}

stl::shared_ptr<QMHeroUnit> ShopHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Bit number and position are equal: a set of 6 (binary 110) marks goods 1 and 2, and bit 0 is not
// used, as positions start at 1. Positions from 32 up read as not bought; the bound also keeps the
// shift below the width of the type, past which it is undefined.
bool Bought(int32_t boughtSet, unsigned int position) {
    return position < NewbieActivityShopLayer::kBoughtBits &&
           (static_cast<uint32_t>(boughtSet) & (1u << position)) != 0;
}

}  // namespace newbieactivityshoplayer_detail

const char* const NewbieActivityShopLayer::kLayoutPath = "ui/config/newbie/ui_config_newbie_activity_shop_layer.xml";
const char* const NewbieActivityShopLayer::kCellTemplate = "common_newbic_activity_shop_goods_unit";
const char* const NewbieActivityShopLayer::kSaleTablePath = "db/NewbieSaleAttribute.xml";
const char* const NewbieActivityShopLayer::kAffirmKey = "Affirm/SureBuyGoods/Value";

NewbieActivityShopLayer::NewbieActivityShopLayer() : goodsGrid(nullptr), buyingGoods(0) {}

NewbieActivityShopLayer::~NewbieActivityShopLayer() {}

NewbieActivityShopLayer* NewbieActivityShopLayer::create() {
    NewbieActivityShopLayer* layer = new NewbieActivityShopLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool NewbieActivityShopLayer::initAfterCreate() {
    buyingGoods = 0;
    goodsGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(this, kTagGoodsGrid));
    // The grid is the one part the layer cannot do without: RefreshGoods returns silently when it
    // is null, so its absence has to fail here.
    if (!goodsGrid) {
        cocos2d::CCLog("NewbieActivityShopLayer::initAfterCreate() failed: cannot find node by tag[%d]",
                       kTagGoodsGrid);
        return false;
    }
    RefreshGoods();
    RefreshTime();
    return true;
}

void NewbieActivityShopLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void NewbieActivityShopLayer::update(float) {}

void NewbieActivityShopLayer::RefreshGoods() {
    using namespace newbieactivityshoplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = ShopHero();
    // Returns before clear(), so without a hero the grid keeps its old cells.
    if (!hero || !goodsGrid) return;
    goodsGrid->clear();
    _AttributeList<NewbieSaleAttribute>& table = SaleTable();
    const unsigned int count = static_cast<unsigned int>(table.records.size());
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    // Counts from 1 because i is both the number given to FindAttribute and the bit tested in the
    // bought set.
    for (unsigned int i = 1; i <= count; ++i) {
        NewbicActivityShopGoodsCtl* cell = mgr->createNodeFromCommonCtlName<NewbicActivityShopGoodsCtl>(kCellTemplate,
                                                                                                        nullptr);
        if (!cell) continue;
        cell->SetGoods(table.FindAttribute(i));
        // A cell that failed to build leaves no gap.
        if (!goodsGrid->addUnit(cell, goodsGrid->getUnitCount(), 0, false)) continue;
        cell->setListener(this, callfuncO_selector(NewbieActivityShopLayer::btnBuyGoodsCallBack));
        if (Bought(hero->newbieGoods, i)) cell->SetGoodsState(false);
        goodsGrid->placeUnits(false);
    }
}

void NewbieActivityShopLayer::RefreshTime() {
    using namespace newbieactivityshoplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = ShopHero();
    if (!hero) return;
    if (TimeCountCtl* countdown = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kTagCountdown)))
        countdown->setSecs(hero->newbieEndTime, 1, 2);
}

void NewbieActivityShopLayer::btnBuyGoodsCallBack(cocos2d::CCObject* sender) {
    using namespace newbieactivityshoplayer_detail;
    NewbicActivityShopGoodsCtl* cell = dynamic_cast<NewbicActivityShopGoodsCtl*>(sender);
    const NewbieSaleAttribute* goods = cell ? cell->getGoods() : nullptr;
    if (!goods) return;
    const ItemAttribute* item =
        AttributeContent::__LoadAttributeList__<ItemAttribute>("db/ItemAttribute.xml").FindAttributeByGuid(goods->Item);
    // Leaves before buyingGoods changes; the item is needed for the name in the question.
    if (!item) return;
    const int32_t index = SaleTable().IndexOfAttribute(goods->Guid);
    // Turns a 0-based index into a position and "not found" into 0: index 0 gives 1, index 4 gives
    // 5, -1 gives 0.
    buyingGoods = index < 0 ? 0u : static_cast<unsigned int>(index) + 1;

    if (MessageWithValueLayer::isAffirmed(kAffirmKey)) {
        // Acts as if the confirm button had been pressed, so both ways share the same purchase
        // code.
        onBuyGoodsCallback(MessageLayer::kResultFirst);
        return;
    }
    // A price past the int range is shown as the largest one.
    const int price = goods->Money > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(goods->Money);
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("是否花费 %d 元宝购买 %s"), price, item->Name.c_str());
    MessageWithValueLayer* box =
        MessageWithValueLayer::create(text, ValueIconShow_Gold, static_cast<unsigned int>(price), nullptr, false);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8("确认"));
    // The answer arrives after this method has returned; buyingGoods carries the chosen position
    // until then.
    box->m_CloseDelegate = KDX::Delegate<void(unsigned int)>(this, &NewbieActivityShopLayer::onBuyGoodsCallback);
}

void NewbieActivityShopLayer::onBuyGoodsCallback(unsigned int value) {
    using namespace newbieactivityshoplayer_detail;
    // Tests a bit instead of comparing, since the value may hold further flags, which
    // rememberAffirmed receives as well.
    if (!(value & MessageLayer::kResultFirst)) return;
    MessageWithValueLayer::rememberAffirmed(value, kAffirmKey);
    // 0 means the tapped goods were not found in the sale table, so nothing is bought.
    if (buyingGoods == 0) return;
    if (const stl::shared_ptr<QMHeroUnit> hero = ShopHero()) hero->NewbieActivity_BuyGoods(buyingGoods);
}

}  // namespace Tessarine

/*
 * Shows the store model's goods as pages of cells and keeps them in step with the model and the
 * hero's money. initAfterCreate finds the page scroll and tabs and subscribes to the events;
 * OnUpdateStore then copies the goods into sorted pages, and refreshStoreGoods builds cells for
 * one page at a time. A clicked cell hands its goods and price to the confirmation dialog, and the
 * purchase result comes back through OnUpdateBuyGoods. The purchase counts are kept apart from the
 * pages, in m_mapLimits, so they outlast the cells; the label pointers in it are valid just while
 * their cells exist.
 */
#include "ui/screens/shop/StoreLayer.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "subject/ClockSeconds.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/shop/StoreComfirmLayer.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace storelayer_detail {

typedef kdx_singlebyte::XString XString;

const char* const kMissingNodeFormat = "StoreLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoHeroText = "StoreLayer::initAfterCreate() failed: LeadPlayer is null";
const char* const kOkCaption = "确定";
const char* const kNameFormat = "%s";

struct ResultText {
    unsigned result;
    const char* text;
};
// Result 1 has no entry, because OnUpdateBuyGoods takes it as success before a text is looked up.
const ResultText kResultTexts[] = {
    {2, "购买失败！没有足够的元宝！"},
    {3, "购买失败！没达到购买所需要的等级！"},
    {4, "购买失败！没达到购买所需要的VIP等级！"},
    {5, "购买失败！限时商品已过期！"},
    {6, "购买失败！今天没有购买次数了！"},
    {7, "购买失败，超过购买限制！"},
    {8, "购买失败！该商品已下架！"},
    {9, "购买失败！付费失败！"},
    {10, "购买失败！背包空间不足！"},
    {11, "购买失败！购买次数已经用尽！"},
    {12, "一次最多只能购买99个物品！"},
};

AppDelegate* App() {
    return sharedAppDelegate();
}

QMStore* Store() {
    AppDelegate* app = App();
    return app ? app->getStore() : nullptr;
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = App();
    return app ? app->getMainGameLayer() : nullptr;
}

// Prices are unsigned on the wire; the money text takes a signed amount.
int Amount(uint64_t value) {
    return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

XString LimitText(uint32_t count, uint32_t limit) {
    XString text;
    // A count of 3 with a limit of 10 gives 每日限购3/10. A translated format must keep both %u in
    // this order, since the arguments are passed by position.
    text.Format(__language_translate_format_utf8(StoreLayer::kLimitFormat), count, limit);
    return text;
}

void SetVisible(cocos2d::CCNode* root, int tag, bool visible) {
    if (cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag)) node->setVisible(visible);
}

void SetLabel(cocos2d::CCNode* root, int tag, const char* text) {
    if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag))) label->setString(text);
}

// The limit a goods shows: the total one first, else the daily one; both
// zero leaves the record as it was.
void TakeLimit(StoreLayer::LimitRecord& record, const StoreGoodsAttribute& goods) {
    if (goods.buyCount != 0) {
        record.count = goods.boughtTotal;
        record.limit = goods.buyCount;
    } else if (goods.buyCountPerDay != 0) {
        record.count = goods.boughtToday;
        record.limit = goods.buyCountPerDay;
    }
}

// start + length - (now - updated) - reference, without overflow; the
// seconds a count-down can hold at most.
int64_t Remaining(const StoreGoodsAttribute& goods, int64_t now, int64_t updated) {
    // With start 1000, length 3600, reference 1200 and 60 seconds since the update, 3340 seconds
    // are left. The sum is done in 128 bits so that large values can't overflow, and the clamps
    // below keep the result between 0 and UINT_MAX, so showLimit can cast it to unsigned int.
    const __int128 left = static_cast<__int128>(goods.timeLimitStart) + goods.limitLastTime -
                          (static_cast<__int128>(now) - updated) - goods.packetValue;
    if (left <= 0) return 0;
    if (left > static_cast<__int128>(UINT_MAX)) return static_cast<int64_t>(UINT_MAX);
    return static_cast<int64_t>(left);
}

// The icon shows the VIP level that may buy the goods, as a badge in its
// top-left corner.
void ShowVipBadge(ItemIconCtl* icon, uint32_t level) {
    // The old badge goes first, so an icon doesn't collect two and level 0 leaves it with none.
    if (cocos2d::CCNode* old = icon->getChildByTag(StoreLayer::kCellVipBadgeTag)) icon->removeChild(old, true);
    if (level == 0) return;
    cocos2d::CCSprite* badge = cocos2d::CCSprite::create(QMUnit::GetVipSpritePath(level).c_str());
    if (!badge) return;
    // The anchor (0, 1) is the badge's own top-left corner and y runs upwards, so on an icon 80
    // high it's placed at (0, 80) and hangs down from the top edge.
    badge->setAnchorPoint(cocos2d::CCPoint(0, 1));
    badge->setPosition(cocos2d::CCPoint(0, icon->getContentSize().height));
    icon->addChild(badge, 20, StoreLayer::kCellVipBadgeTag);
}

}  // namespace storelayer_detail

const char* const StoreLayer::kLayoutPath = "ui/config/ui_config_store.xml";
const char* const StoreLayer::kCellTemplate = "storeGoodsCtrl";
// StoreComfirmLayer formats its limit text with this too, so a change to the arguments has to be
// made in both.
const char* const StoreLayer::kLimitFormat = "每日限购%u/%u";
const cocos2d::ccColor3B StoreLayer::kDailyLimitColor = {7, 153, 0};
const cocos2d::ccColor3B StoreLayer::kTotalLimitColor = {0, 255, 0};
const cocos2d::ccColor3B StoreLayer::kMoneyColor = {255, 216, 216};

StoreLayer::StoreLayer() : m_pPageScroll(nullptr), m_uCurrentPage(0), m_nUpdateTime(0), m_pStore(nullptr) {}

// The events hold delegates to this object, so both the store and the hero ones must come off
// before it's gone, or a later event would call into freed memory.
StoreLayer::~StoreLayer() {
    unsubscribeStore();
    if (m_pHero) m_pHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &StoreLayer::OnMoneyChanged);
}

StoreLayer* StoreLayer::create() {
    StoreLayer* layer = new StoreLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

void StoreLayer::subscribeStore() {
    // Dropping the old subscription first keeps a second call from registering twice and handling
    // each event twice.
    unsubscribeStore();
    m_pStore = storelayer_detail::Store();
    if (!m_pStore) return;
    m_pStore->dataEvent += QMStore::DataEvent::DelegateType(this, &StoreLayer::OnUpdateStore);
    m_pStore->buyEvent += QMStore::BuyEvent::DelegateType(this, &StoreLayer::OnUpdateBuyGoods);
}

// Only this screen's own subscriptions: other screens follow the same model.
void StoreLayer::unsubscribeStore() {
    if (!m_pStore) return;
    // m_pStore is the model that was subscribed to, so the delegates come off that one even if the
    // application holds another by now. Setting it to null afterwards makes a second call do
    // nothing.
    m_pStore->dataEvent -= QMStore::DataEvent::DelegateType(this, &StoreLayer::OnUpdateStore);
    m_pStore->buyEvent -= QMStore::BuyEvent::DelegateType(this, &StoreLayer::OnUpdateBuyGoods);
    m_pStore = nullptr;
}

bool StoreLayer::initAfterCreate() {
    using namespace storelayer_detail;
    if (QMStore* store = Store()) store->ReSetStoreVersion();
    subscribeStore();

    bool result = true;
    m_pPageScroll = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kPageScrollTag));
    // A missing page scroll is only remembered as a failure: the hero's event is still subscribed
    // below, and the destructor takes it off again.
    if (!m_pPageScroll) {
        cocos2d::CCLog(kMissingNodeFormat, kPageScrollTag);
        result = false;
    } else {
        m_vTabNodes.clear();
        for (unsigned i = 0; i < kPageCount; ++i) {
            cocos2d::CCNode* tab = NodeUtil::getDeepChildByTag(this, kFirstTabTag + static_cast<int>(i) * kTabTagStep);
            // Stopping at the first gap keeps a tab's position equal to its page id. Skipping a
            // missing 31200 would put tab 31300 at position 1, and OnUpdateStore would give it the
            // wrong name.
            if (!tab) break;
            // Tabs stay hidden until OnUpdateStore gets a page with their id.
            tab->setVisible(false);
            m_vTabNodes.push_back(tab);
        }
        m_vPages.assign(kPageCount, StorePage());
        for (unsigned i = 0; i < kPageCount; ++i) m_vPages[i].page = i;
    }

    AppDelegate* app = App();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) {
        cocos2d::CCLog("%s", kNoHeroText);
        return false;
    }
    // As with the store, an earlier hero is unsubscribed first. Holding the shared pointer keeps
    // the hero alive until the delegate is removed.
    if (m_pHero) m_pHero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &StoreLayer::OnMoneyChanged);
    m_pHero = hero;
    m_pHero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &StoreLayer::OnMoneyChanged);
    return result;
}

cocos2d::SEL_MenuHandler StoreLayer::getMenuSelectorFunc(const char* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCallback") == 0) return menu_selector(StoreLayer::btnCallback);
    if (std::strcmp(name, "tabStorePage0") == 0) return menu_selector(StoreLayer::tabStorePageChangedCallback0);
    if (std::strcmp(name, "tabStorePage1") == 0) return menu_selector(StoreLayer::tabStorePageChangedCallback1);
    if (std::strcmp(name, "tabStorePage2") == 0) return menu_selector(StoreLayer::tabStorePageChangedCallback2);
    if (std::strcmp(name, "tabStorePage3") == 0) return menu_selector(StoreLayer::tabStorePageChangedCallback3);
    if (std::strcmp(name, "StoreOpenCharge") == 0) return menu_selector(StoreLayer::tabStoreOpenChargeMainCallback);
    if (std::strcmp(name, "StoreOpenVIP") == 0) return menu_selector(StoreLayer::tabStoreOpenVIPCallback);
    return nullptr;
}

void StoreLayer::OnOpenStore() {
    if (QMStore* store = storelayer_detail::Store()) store->RequestStoreVersion();
}

void StoreLayer::SwitchPage(unsigned page) {
    if (CTabControlButton* tabs = dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(this, kTabControlTag)))
        tabs->activateBtn(page, true);
    if (page >= kPageCount) return;
    m_uCurrentPage = page;
    refreshStoreGoods(page);
}

void StoreLayer::CloseDialg() {
    if (CMainGameLayer* layer = storelayer_detail::MainLayer()) layer->closeUI(this);
}

void StoreLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node || node->getTag() != kCloseTag) return;
    if (AppDelegate* app = storelayer_detail::App()) app->popTopmostUI(this, true);
}

void StoreLayer::pageChanged(cocos2d::CCObject* sender, unsigned page, bool needsVisibleSender) {
    // A hidden sender is ignored for pages 1 to 3. Page 0 skips the test, and a sender that is
    // null or no node passes it.
    if (needsVisibleSender && sender) {
        cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
        if (node && !node->isVisible()) return;
    }
    m_uCurrentPage = page;
    refreshStoreGoods(page);
}

void StoreLayer::tabStorePageChangedCallback0(cocos2d::CCObject* sender) {
    pageChanged(sender, 0, false);
}

void StoreLayer::tabStorePageChangedCallback1(cocos2d::CCObject* sender) {
    pageChanged(sender, 1, true);
}

void StoreLayer::tabStorePageChangedCallback2(cocos2d::CCObject* sender) {
    pageChanged(sender, 2, true);
}

void StoreLayer::tabStorePageChangedCallback3(cocos2d::CCObject* sender) {
    pageChanged(sender, 3, true);
}

void StoreLayer::tabStoreOpenChargeMainCallback(cocos2d::CCObject*) {
    if (CMainGameLayer* layer = storelayer_detail::MainLayer()) layer->openChargeInputDialog();
}

void StoreLayer::tabStoreOpenVIPCallback(cocos2d::CCObject*) {
    if (CMainGameLayer* layer = storelayer_detail::MainLayer()) layer->openVIPDialog();
}

void StoreLayer::OnUpdateStore(QMStoreGoodsData& data) {
    // Remaining subtracts the seconds passed since this moment, so a page opened 30 seconds later
    // starts its count-downs 30 seconds lower.
    int64_t now = 0;
    ClockSeconds(now);
    m_nUpdateTime = now;

    for (const QMStorePageInfo& page : data.pages) {
        if (page.id >= m_vTabNodes.size()) continue;
        cocos2d::CCNode* tab = m_vTabNodes[page.id];
        storelayer_detail::SetLabel(tab, kTabNameTag1, page.name.c_str());
        storelayer_detail::SetLabel(tab, kTabNameTag2, page.name.c_str());
        tab->setVisible(true);
    }

    for (StorePage& page : m_vPages) page.goods.clear();
    for (const auto& entry : data.goods) {
        const StoreGoodsAttribute& goods = entry.second;
        // m_vPages is empty when the page scroll was not found, so its size is checked as well as
        // the fixed page count.
        if (goods.storePage >= kPageCount || goods.storePage >= m_vPages.size()) continue;
        StorePage& page = m_vPages[goods.storePage];
        if (page.page != goods.storePage) continue;
        // The map makes the record on first sight, so each goods kept on a page has one for
        // showLimit and OnUpdateBuyGoods to find.
        storelayer_detail::TakeLimit(m_mapLimits[goods.goodsID], goods);
        page.goods.push_back(goods);
    }
    // Goods with indexes 30, 10, 20 end up as 10, 20, 30. The sort is not stable, so goods with
    // equal indexes come in no fixed order.
    for (StorePage& page : m_vPages)
        std::sort(page.goods.begin(), page.goods.end(),
                  [](const StoreGoodsAttribute& a, const StoreGoodsAttribute& b) { return a.index < b.index; });
    // Redrawing the current page keeps the player where they were when new data arrives.
    refreshStoreGoods(m_uCurrentPage);
}

void StoreLayer::forgetLimitLabels() {
    for (auto& entry : m_mapLimits) entry.second.label = nullptr;
}

void StoreLayer::refreshStoreGoods(unsigned page) {
    using namespace storelayer_detail;
    RefreshMoney();
    if (!m_pPageScroll || page >= m_vPages.size()) return;
    // Has to come before clear(): the labels go with their cells, and a purchase result arriving
    // later would write through a dead pointer.
    forgetLimitLabels();
    m_pPageScroll->clear();

    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    unsigned long index = 0;
    for (const StoreGoodsAttribute& goods : m_vPages[page].goods) {
        StoreGoodsInfoCtl* cell = mgr->createNodeFromCommonCtlName<StoreGoodsInfoCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        // The cell carries the goods id, not its position on the page, and OnStoreGoodsClicked
        // gets it back as its second argument.
        cell->goodsIndex = goods.goodsID;
        cell->clickEvent += KDX::Delegate<void(int, unsigned int, bool)>(this, &StoreLayer::OnStoreGoodsClicked);
        // The index moves on just for cells the scroll took, so a failed cell leaves no gap in the
        // numbering.
        if (!m_pPageScroll->addUnit(cell, index, false, false)) continue;
        ++index;
        showGoods(cell, goods);
        showLimit(cell, goods);
    }
    m_pPageScroll->placePages(true, false, 0);
}

void StoreLayer::showGoods(cocos2d::CCNode* cell, const StoreGoodsAttribute& goods) {
    using namespace storelayer_detail;
    const stl::shared_ptr<QMGoods> item = QMGoods::make(static_cast<unsigned>(goods.gameItemID));
    if (ItemIconCtl* icon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(cell, kCellIconTag))) {
        icon->setItem(item);
        // Touches on the picture belong to the cell.
        icon->setEnable(false);
        ShowVipBadge(icon, goods.buyVipLevel);
    }
    if (item && item->item) {
        XString name;
        name.Format(kNameFormat, item->item->Name.c_str());
        SetLabel(cell, kCellNameTag, name.c_str());
    }

    cocos2d::CCNode* discountLabel = NodeUtil::getDeepChildByTag(cell, kCellDiscountLabelTag);
    cocos2d::CCNode* discountNode = NodeUtil::getDeepChildByTag(cell, kCellDiscountNodeTag);
    IconValueCtl* discountPrice = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(cell, kCellDiscountPriceTag));
    cocos2d::CCNode* discountGroup = NodeUtil::getDeepChildByTag(cell, kCellDiscountGroupTag);
    // The four discount parts are switched together; if the template lacks one, none is touched. A
    // discounted price of 0 means no discount.
    if (discountLabel && discountNode && discountPrice && discountGroup) {
        const bool discounted = goods.discountedPrice != 0;
        discountLabel->setVisible(discounted);
        discountNode->setVisible(discounted);
        discountPrice->setVisible(discounted);
        discountGroup->setVisible(discounted);
        if (discounted) discountPrice->setString(MoneyConvert(Amount(goods.discountedPrice)));
    }
    if (IconValueCtl* price = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(cell, kCellPriceTag)))
        price->setString(MoneyConvert(Amount(goods.price)));

    SetVisible(cell, kCellHotTag, goods.isHot);
    SetVisible(cell, kCellTimeLimitTag, goods.isTimeLimit);
    SetVisible(cell, kCellMarkTag, goods.isHot || goods.isTimeLimit);
}

void StoreLayer::showLimit(cocos2d::CCNode* cell, const StoreGoodsAttribute& goods) {
    using namespace storelayer_detail;
    TimeCountCtl* countDown = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(cell, kCellCountDownTag));
    // Hidden first, so that it shows only on the one path that finds time left.
    if (countDown) countDown->setVisible(false);
    CTTFLabel* label = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(cell, kCellLimitTag));

    // A time limit goes before the purchase limits: such a cell shows the count-down or, once the
    // time is up, neither text.
    if (goods.isTimeLimit) {
        if (label) label->setVisible(false);
        int64_t now = 0;
        ClockSeconds(now);
        const int64_t left = Remaining(goods, now, m_nUpdateTime);
        if (left > 0 && countDown) {
            countDown->setSecs(static_cast<unsigned int>(left), 1, kCountDownFormat);
            countDown->setVisible(true);
        }
        return;
    }
    if (goods.buyCountPerDay == 0 && goods.buyCount == 0) {
        if (label) label->setVisible(false);
        return;
    }
    const auto found = m_mapLimits.find(goods.goodsID);
    if (!label || found == m_mapLimits.end()) return;
    LimitRecord& record = found->second;
    // Lets OnUpdateBuyGoods rewrite this label in place. The text comes from the record and not
    // from the page's goods, so a count changed by a purchase survives a switch of pages.
    record.label = label;
    label->setColor(goods.buyCountPerDay != 0 ? kDailyLimitColor : kTotalLimitColor);
    label->setString(LimitText(record.count, record.limit).c_str());
    label->setVisible(true);
}

void StoreLayer::OnStoreGoodsClicked(int, unsigned goodsId, bool) {
    using namespace storelayer_detail;
    QMStore* store = Store();
    const StoreGoodsAttribute* goods = store ? store->GetGoodsInfo(goodsId) : nullptr;
    if (!goods) return;
    CMainGameLayer* layer = MainLayer();
    if (!layer) return;
    StoreComfirmLayer* confirm = layer->getStoreComfirmLayer();
    if (!confirm) return;
    // The dialog is filled before it opens. With price 100 and discounted price 80 it gets 80;
    // with discounted price 0 it gets 100.
    confirm->UpdateGoodsInfo(goodsId, goods->discountedPrice != 0 ? goods->discountedPrice : goods->price);
    layer->openStoreComfirmDialog();
}

const char* StoreLayer::BuyResultText(unsigned result) {
    for (const storelayer_detail::ResultText& entry : storelayer_detail::kResultTexts)
        if (entry.result == result) return entry.text;
    // Empty and not null, so the caller can test the first character.
    return "";
}

void StoreLayer::OnUpdateBuyGoods(unsigned goodsId, unsigned firstCount, unsigned secondCount, unsigned result) {
    using namespace storelayer_detail;
    if (result == 1) {
        const auto found = m_mapLimits.find(goodsId);
        if (found == m_mapLimits.end()) return;
        LimitRecord& record = found->second;
        // A first count other than 0 wins: 3 and 7 give 3, 0 and 7 give 7. The limit itself is
        // unchanged, and a goods not on show has no label, so its new count appears when its page
        // is next built.
        record.count = firstCount != 0 ? firstCount : secondCount;
        if (record.label) record.label->setString(LimitText(record.count, record.limit).c_str());
        return;
    }
    const char* text = BuyResultText(result);
    // A result without a text still opens the box, and the empty text isn't sent through the
    // translation.
    MessageLayer* box = MessageLayer::create(text[0] ? __language_translate_utf8(text) : text, 1, nullptr);
    if (box) box->setBtnText(1, __language_translate_utf8(kOkCaption));
}

void StoreLayer::RefreshMoney() {
    using namespace storelayer_detail;
    AppDelegate* app = App();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero) return;
    const struct {
        int tag;
        MoneyClassify kind;
    } displays[] = {{kCopperTag, MoneyClassify_Copper}, {kGoldTag, MoneyClassify_Gold}};
    for (const auto& display : displays) {
        IconValueCtl* value = dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(this, display.tag));
        if (!value) continue;
        value->setString(MoneyConvert(hero->GetCurrency(display.kind)));
        value->setStringColor(kMoneyColor);
    }
}

// The event's numbers are ignored: both amounts are read again from the hero, and other kinds of
// money have no display here.
void StoreLayer::OnMoneyChanged(MoneyClassify kind, int, int) {
    if (kind == MoneyClassify_Copper || kind == MoneyClassify_Gold) RefreshMoney();
}

}  // namespace Tessarine

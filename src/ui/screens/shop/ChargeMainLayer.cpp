/*
 * Fills the charge screen: a scrolling grid of purchasable goods, and the hero's VIP progress with
 * the badges of the present and the next level. initAfterCreate looks up the controls and must run
 * first, because the refresh methods draw into the pointers it stores. OnOpenChargeMain then
 * rebuilds the goods cells from the app's purchase object and recomputes the progress from the
 * hero's values and the capability table. The purchase object is retained from one refresh to the
 * next, so a click is answered by the list the cells came from.
 */
#include "ui/screens/shop/ChargeMainLayer.h"

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "app/ZipInstall.h"
#include "base/XString.h"
#include "cocos2d/CCActionProgressTimer.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCSprite.h"
#include "cocos2d/CCTextureCache.h"
#include "tables/AttributeContent.h"
#include "ui/controls/ActivityCells.h"
#include "ui/controls/CProgressTimer.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/CommonScrollLayer.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/shop/StoreLayer.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"

namespace Tessarine {

namespace chargemainlayer_detail {

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

void SetText(cocos2d::CCNode* node, const char* text) {
    if (cocos2d::CCLabelProtocol* label = dynamic_cast<cocos2d::CCLabelProtocol*>(node))
        label->setString(text);
}

// A single value as the labels show it: values past the int range are capped.
long long ShownValue(uint32_t value) {
    // Without the cap a value such as 3000000000 would turn negative when cast to int for the
    // labels; it shows as 2147483647.
    return value > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<long long>(value);
}

// The product picture: the server names it, so only a path that stays in
// the bundle is loaded.
void ShowPicture(cocos2d::CCNode* node, const kdx_singlebyte::XString& path) {
    cocos2d::CCSprite* picture = dynamic_cast<cocos2d::CCSprite*>(node);
    if (!picture || path.IsEmpty()) return;
    if (!ZipInstallWalk::IsConfinedEntryName(std::string(path.c_str()))) {
        cocos2d::CCLog("ChargeMainLayer: product picture [%s] refused", path.c_str());
        return;
    }
    cocos2d::CCTexture2D* texture = cocos2d::CCTextureCache::sharedTextureCache()->addImage(path.c_str());
    if (!texture) return;
    picture->setTexture(texture);
    // setTexture leaves the sprite's old rectangle in place, so the rectangle is set to the whole
    // new texture; otherwise a picture of another size would be cut wrongly.
    picture->setTextureRect(
        cocos2d::CCRect(0, 0, texture->getContentSize().width, texture->getContentSize().height));
}

// Replaces the badge of that tag beside the placeholder by a new one.
cocos2d::CCSprite* PlaceBadge(cocos2d::CCNode* holder, int level, int tag, int zOrder) {
    if (!holder || !holder->getParent()) return nullptr;
    cocos2d::CCNode* parent = holder->getParent();
    // The old badge goes first, so repeated refreshes do not stack badges under one tag. If the
    // new image cannot be loaded, the spot is left without a badge and the caller gets null.
    if (cocos2d::CCNode* old = parent->getChildByTag(tag)) old->removeFromParentAndCleanup(true);
    kdx_singlebyte::XString path;
    path.Format(ChargeMainLayer::kBadgeFormat, level);
    cocos2d::CCSprite* badge = cocos2d::CCSprite::create(path.c_str());
    if (!badge) return nullptr;
    badge->setPosition(holder->getPosition());
    badge->setVisible(true);
    parent->addChild(badge, zOrder, tag);
    return badge;
}

}  // namespace chargemainlayer_detail

const char* const ChargeMainLayer::kCellTemplate = "ChargeGoodsCtrl";
// Key into the hero's chargeRecords; purchases recorded under another key do not count as bought
// here.
const char* const ChargeMainLayer::kBoughtChannel = "nimbo";
const char* const ChargeMainLayer::kBadgeFormat = "ui/image/function/vip/vip%d.png";
const char* const ChargeMainLayer::kLoadingText = "正在加载中，请稍等。";

ChargeMainLayer::ChargeMainLayer()
    : m_pPurchase(nullptr),
      m_pGoodsGrid(nullptr),
      m_pProgress(nullptr),
      m_pProgressLabel(nullptr),
      m_pRemainLabel(nullptr),
      m_pCurrentHolder(nullptr),
      m_pNextHolder(nullptr),
      m_pCurrentBadge(nullptr),
      m_pNextBadge(nullptr) {}

// m_pPurchase is the one pointer this class retains; the controls found in initAfterCreate are
// borrowed from the node tree.
ChargeMainLayer::~ChargeMainLayer() {
    if (m_pPurchase) m_pPurchase->release();
}

bool ChargeMainLayer::initAfterCreate() {
    // The store model's events are left alone: this screen never subscribes
    // to them, and clearing them would silence the store screen.
    AppDelegate* app = sharedAppDelegate();
    if (QMStore* store = app ? app->getStore() : nullptr) store->ReSetStoreVersion();
    if (CommonScrollLayer* scroll =
            dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kScrollTag))) {
        // The grid may be the scroll layer's container itself or lie deeper inside it, so the
        // container is taken only when it is a CommonGrid with the right tag. If neither search
        // succeeds, m_pGoodsGrid is null and refreshChargeGoods does nothing.
        if (cocos2d::CCNode* container = scroll->getContainer()) {
            m_pGoodsGrid = dynamic_cast<CommonGrid*>(container);
            if (!m_pGoodsGrid || m_pGoodsGrid->getUITag() != kGridTag)
                m_pGoodsGrid = dynamic_cast<CommonGrid*>(NodeUtil::getDeepChildByTag(container, kGridTag));
        }
    }
    m_pProgress = dynamic_cast<CProgressTimer*>(NodeUtil::getDeepChildByTag(this, kProgressTag));
    m_pProgressLabel = NodeUtil::getDeepChildByTag(this, kProgressLabelTag);
    m_pRemainLabel = NodeUtil::getDeepChildByTag(this, kRemainLabelTag);
    m_pCurrentHolder = NodeUtil::getDeepChildByTag(this, kCurrentBadgeHolderTag);
    m_pNextHolder = NodeUtil::getDeepChildByTag(this, kNextBadgeHolderTag);
    return true;
}

cocos2d::SEL_MenuHandler ChargeMainLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler handler = CommonLayer::getMenuSelectorFunc(name)) return handler;
    if (!name) return nullptr;
    if (std::strcmp(name, "btnCallback") == 0) return menu_selector(ChargeMainLayer::btnCallback);
    if (std::strcmp(name, "ChargeOpenVIP") == 0) return menu_selector(ChargeMainLayer::btnVIPCallBack);
    if (std::strcmp(name, "ChargeOpenStore") == 0) return menu_selector(ChargeMainLayer::btnOpenShop);
    return nullptr;
}

void ChargeMainLayer::btnCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* node = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!node || node->getTag() != kCloseButtonTag) return;
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, true);
}

void ChargeMainLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, true);
}

void ChargeMainLayer::btnVIPCallBack(cocos2d::CCObject*) {
    if (CMainGameLayer* main = chargemainlayer_detail::MainLayer()) main->openVIPDialog();
}

void ChargeMainLayer::btnOpenShop(cocos2d::CCObject*) {
    CMainGameLayer* main = chargemainlayer_detail::MainLayer();
    if (!main) return;
    if (StoreLayer* store = main->getStoreLayer()) store->CloseDialg();
    main->btnOpenStoreCallback(nullptr);
}

void ChargeMainLayer::OnOpenChargeMain() {
    // Nothing here listens to the hero, so goods and progress are as fresh as the last call.
    refreshChargeGoods();
    updateHeroVip();
}

void ChargeMainLayer::refreshChargeGoods() {
    using namespace chargemainlayer_detail;
    if (!m_pGoodsGrid) return;
    // Cleared before the early return below, so cells of a former list do not linger when there
    // are no goods.
    m_pGoodsGrid->clear();
    AppDelegate* app = sharedAppDelegate();
    AuthPurchaseInterface* goods = app ? app->getChargeGoods() : nullptr;
    if (goods != m_pPurchase) {
        // Retaining the new object before releasing the old one keeps it alive even if the old one
        // held the last reference to it. An unchanged object skips this block, so its count does
        // not grow with each refresh.
        if (goods) goods->retain();
        if (m_pPurchase) m_pPurchase->release();
        m_pPurchase = goods;
    }
    if (!m_pPurchase) return;

    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const std::set<int32_t>* bought = nullptr;
    if (hero) {
        QMHeroUnit::ChargeRecordMap::const_iterator marks = hero->chargeRecords.find(kBoughtChannel);
        if (marks != hero->chargeRecords.end()) bought = &marks->second;
    }
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    const unsigned long count = m_pPurchase->getCount();
    IAPSaleAttribute product;
    for (unsigned long i = 0; i < count && m_pPurchase->getGoods(i, product); ++i) {
        StoreGoodsInfoCtl* cell = mgr->createNodeFromCommonCtlName<StoreGoodsInfoCtl>(kCellTemplate, nullptr);
        if (!cell) continue;
        // The cell stores its place in the goods list, not in the grid: an earlier cell that could
        // not be created makes the two differ.
        cell->goodsIndex = static_cast<unsigned int>(i);
        cell->clickEvent +=
            KDX::Delegate<void(int, unsigned int, bool)>(this, &ChargeMainLayer::OnStoreGoodsClicked);
        if (!m_pGoodsGrid->addUnit(cell, m_pGoodsGrid->getUnitCount(), 0, false)) continue;

        SetText(NodeUtil::getDeepChildByTag(cell, kCellTitleTag), product.title.c_str());
        // Only goods with boughtCheck set can show the first-purchase text. With records {1, 3},
        // product 2 shows firstBuyDescription and product 3 the plain one; no hero or no record
        // counts as not bought.
        const bool firstBuy = product.boughtCheck != 0 && (!bought || bought->count(product.goodsId) == 0);
        SetText(NodeUtil::getDeepChildByTag(cell, kCellDescTag),
                firstBuy ? product.firstBuyDescription.c_str() : product.description.c_str());
        if (cocos2d::CCLabelTTF* price =
                dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(cell, kCellPriceTag))) {
            price->setHorizontalAlignment(cocos2d::kCCTextAlignmentRight);
            price->setString(product.priceText.c_str());
        }
        ShowPicture(NodeUtil::getDeepChildByTag(cell, kCellPictureTag), product.icon);
        cocos2d::CCNode* markLabel = NodeUtil::getDeepChildByTag(cell, kCellMarkLabelTag);
        cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(cell, kCellMarkTag);
        if (markLabel && mark) {
            const bool marked = product.mark == 1;
            markLabel->setVisible(marked);
            mark->setVisible(marked);
        }
    }
    // The cells get their places before the size is read, so that the scroll range fits the
    // finished grid.
    m_pGoodsGrid->placeUnits(true);
    if (CommonScrollLayer* scroll =
            dynamic_cast<CommonScrollLayer*>(NodeUtil::getDeepChildByTag(this, kScrollTag)))
        scroll->setContentSize(m_pGoodsGrid->getContentSize());
}

void ChargeMainLayer::updateHeroVip() {
    using namespace chargemainlayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero || !m_pProgress) return;
    const long long level = ShownValue(hero->get_SingleValue(SVC_Vip));
    const long long charged = ShownValue(hero->get_SingleValue(SVC_TotalGold));
    const std::vector<VipCapability>& records = theAtt.vipCapabilities;
    // Capability records are indexed by level. At the top level, or before the tables are loaded,
    // needed stays equal to charged, which gives a full bar and a remainder of 0.
    long long needed = charged;
    if (theAtt.isGlobalDatabaseLoaded() && level + 1 < static_cast<long long>(records.size()))
        needed = records[static_cast<size_t>(level + 1)].chargeGold;

    // The top level (nothing more to charge) and a threshold already passed
    // show a full bar; nothing is divided by zero.
    float percent = 100.0f;
    // With 300 charged of 1000 needed the bar goes to 30, the label reads "300/1000" and 700
    // remain; with 1200 of 1000 the bar is 100 and the remainder 0.
    if (needed > 0 && charged < needed)
        percent = static_cast<float>(charged) * 100.0f / static_cast<float>(needed);
    if (percent < 0.0f) percent = 0.0f;
    // A refresh during the animation would leave two actions driving the bar, so the old one is
    // stopped by its tag. The new one starts from the percentage now shown, so the bar does not
    // jump.
    m_pProgress->stopActionByTag(kProgressActionTag);
    cocos2d::CCAction* run =
        cocos2d::CCProgressFromTo::create(kProgressSeconds, m_pProgress->getPercentage(), percent);
    run->setTag(kProgressActionTag);
    m_pProgress->runAction(run);

    kdx_singlebyte::XString text;
    text.Format("%d/%d", static_cast<int>(charged), static_cast<int>(needed));
    SetText(m_pProgressLabel, text.c_str());
    const long long remain = needed > charged ? needed - charged : 0;
    text.Format(__language_translate_format_utf8("再充%d元宝即可成为"), static_cast<int>(remain));
    SetText(m_pRemainLabel, text.c_str());

    // PlaceBadge removes the previous badges, so the stored pointers are dropped first and stay
    // null where a holder or an image is missing.
    m_pCurrentBadge = nullptr;
    m_pNextBadge = nullptr;
    if (m_pCurrentHolder)
        m_pCurrentBadge =
            PlaceBadge(m_pCurrentHolder, static_cast<int>(level), kCurrentBadgeTag, kBadgeZOrder);
    if (m_pNextHolder)
        m_pNextBadge = PlaceBadge(m_pNextHolder, static_cast<int>(level + 1), kNextBadgeTag, kBadgeZOrder);
}

void ChargeMainLayer::OnStoreGoodsClicked(int, unsigned int index, bool) {
    // The index is applied to the list taken at the last refresh, even if the app has since
    // switched to another purchase object.
    if (m_pPurchase) m_pPurchase->buyGoods(index);
    TipInfoLayer::create(__language_translate_utf8(kLoadingText), 3, false);
}

}  // namespace Tessarine

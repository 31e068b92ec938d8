/*
 * Fills one grid of cells from two sources: a purchase list on the buy tab and the lead hero's
 * second wallet on the buy-back tab. setShopAtt brings in the list and starts the current tab's
 * handler, which sets m_nTab, joins or leaves the wallet's change event and refills the grid
 * through updateGoods. A press on a cell's button comes back with a tag, which is the goods index
 * on the buy tab and an index into m_vBuyBackSlots on the other. Buying back only sends a request;
 * the grid follows when the wallet reports a change of its slots.
 */
#include "ui/screens/shop/CShopLayer.h"

#include <climits>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCLabelTTF.h"
#include "net/packets/WalletPackets.h"
#include "tables/CsvTables.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "unit/QMGoods.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace shoplayer_detail {

const char* const kNoNodeLog = "CShopLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kNoCellLog = "CShopLayer::initGoods() failed: cannot create pItemCtl from[%s]";
const char* const kBuyCaption = "购买";
const char* const kBuyBackCaption = "回购";
const unsigned short kPacketUseGoods = 69;
const unsigned char kOperationBuyBack = 4;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// Each call builds a new delegate for the same layer and method. Unsubscribing therefore relies on
// delegates being equal by these two, not on a kept object.
QMWallet::ChangeEvent::DelegateType WalletHandler(CShopLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CShopLayer::OnWalletChanged);
}

// The buy-back price of goods: its item's sell price for the whole stack,
// kept within what a currency change can take.
int BuyBackCost(const QMGoods& goods) {
    // Multiplied in 64 bits so that the product cannot wrap: a price of 30,000,000 for a stack of
    // 99 is 2,970,000,000, which is above INT_MAX and becomes 2,147,483,647. That limit can still
    // be negated as an int, which btnBuybackCallback does. The goods must have an item, since it
    // is read without a check.
    const long long cost = static_cast<long long>(goods.item->SellPrice) * goods.get_Stack();
    if (cost > INT_MAX) return INT_MAX;
    return cost < 0 ? 0 : static_cast<int>(cost);
}

void Caption(ItemIconCtlForSell* cell, const char* text) {
    if (cell->saleButton) cell->saleButton->setString(__language_translate_utf8(text));
}

}  // namespace shoplayer_detail

const char* const CShopLayer::kLayoutPath = "ui/config/ui_config_npcshop.xml";
const char* const CShopLayer::kCellTemplate = "shop_item_icon";

CShopLayer::CShopLayer() : m_pBuyBackWallet(), m_nTab(kTabBuy), m_pList(nullptr), m_pPageScroll(nullptr) {}

CShopLayer::~CShopLayer() {
    // The wallet is shared and may outlive this layer, so the handler has to go before the layer
    // does, or a later change would call into a destroyed object.
    unsubscribeWallet();
    if (m_pList) m_pList->release();
    m_pList = nullptr;
}

// The layer comes back autoreleased, so the caller must add it to a parent or retain it to keep
// it. A failed init gives the object up and returns null.
CShopLayer* CShopLayer::create() {
    CShopLayer* layer = new CShopLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Puts the layer back to its first state: buy tab, no list, no subscription. Without a lead hero
// the wallet stays empty and the buy-back tab shows no goods.
bool CShopLayer::initAfterCreate() {
    using namespace shoplayer_detail;
    m_pPageScroll = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kPageScrollTag));
    if (!m_pPageScroll) {
        cocos2d::CCLog(kNoNodeLog, kPageScrollTag);
        return false;
    }
    m_nTab = kTabBuy;
    if (m_pList) m_pList->release();
    m_pList = nullptr;
    // Must come before m_pBuyBackWallet is replaced, because unsubscribing works on the wallet
    // held at that moment.
    unsubscribeWallet();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    m_pBuyBackWallet = hero ? hero->GetWallet(Wallet_2) : stl::shared_ptr<QMWallet>();
    return true;
}

void CShopLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) CLeadInfoLayer::Close(nullptr);
}

cocos2d::SEL_MenuHandler CShopLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "TabBuyCallBack") == 0) return menu_selector(CShopLayer::btnTabBuyCallback);
    if (std::strcmp(name, "TabBuyBackCallBack") == 0) return menu_selector(CShopLayer::btnTabBuybackCallback);
    return nullptr;
}

void CShopLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

void CShopLayer::setShopAtt(CCPurchaseInterface* list) {
    CLeadInfoLayer::Close(nullptr);
    // The new list is retained before the old one is released, so passing the list already held
    // cannot destroy it in between.
    if (list) list->retain();
    if (m_pList) m_pList->release();
    m_pList = list;
    // A null list leaves the old title standing, but the buy tab is still refilled and ends up
    // empty.
    if (m_pList) {
        if (cocos2d::CCLabelTTF* title =
                dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(this, kTitleTag)))
            title->setString(m_pList->getTitle().c_str());
    }
    // The tab bar runs the tab's handler, which refills the grid; without
    // the bar the handler runs directly.
    CTabControlButton* tabs = dynamic_cast<CTabControlButton*>(NodeUtil::getDeepChildByTag(this, kTabTag));
    // The tab in use is kept when the list changes: a player on the buy-back tab stays there. A
    // false result counts as the handler not having run.
    if (tabs && tabs->activateBtn(static_cast<unsigned int>(m_nTab), true)) return;
    if (m_nTab == kTabBuyBack)
        btnTabBuybackCallback(nullptr);
    else
        btnTabBuyCallback(nullptr);
}

// The tab must be set before this is called, as m_nTab alone picks the source. A value other than
// the two known tabs leaves an empty grid.
void CShopLayer::updateGoods(int) {
    if (m_nTab == kTabBuy) {
        initGoods();
    } else if (m_nTab == kTabBuyBack) {
        initBuyBackGoods();
    } else if (m_pPageScroll) {
        m_vBuyBackSlots.clear();
        m_pPageScroll->clear();
        m_pPageScroll->placePages(true, true, 0);
    }
}

// Leaving the wallet's event here means that slot changes no longer refill the grid while list
// goods are shown.
void CShopLayer::btnTabBuyCallback(cocos2d::CCObject*) {
    m_nTab = kTabBuy;
    unsubscribeWallet();
    updateGoods(0);
}

void CShopLayer::btnTabBuybackCallback(cocos2d::CCObject*) {
    m_nTab = kTabBuyBack;
    subscribeWallet();
    updateGoods(0);
}

void CShopLayer::btnBuyCallback(cocos2d::CCObject* sender) {
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    // A negative tag is refused before the conversion to unsigned long, where -1 would turn into a
    // huge index.
    if (!m_pList || !button || button->getTag() < 0) return;
    m_pList->buyGoods(static_cast<unsigned long>(button->getTag()));
}

// Goes from the button's tag to the wallet slot, checks that the goods are still there and that
// the hero can pay, then sends the request. Neither money nor wallet is changed here.
void CShopLayer::btnBuybackCallback(cocos2d::CCObject* sender) {
    using namespace shoplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!hero || !m_pBuyBackWallet || !button) return;
    // The cell's own slot: the wallet may have gaps, and a cell left from an
    // older fill buys nothing once its slot is empty.
    const int cell = button->getTag();
    if (cell < 0 || static_cast<size_t>(cell) >= m_vBuyBackSlots.size()) return;
    const unsigned long slot = m_vBuyBackSlots[static_cast<size_t>(cell)];
    const stl::shared_ptr<QMGoods> goods = (*m_pBuyBackWallet)[slot];
    if (!goods || !goods->item) return;
    // The price is passed as a negative change: goods worth 120 are tested with -120.
    if (!hero->TestChgCurrency(MoneyClassify_Copper, -BuyBackCost(*goods))) return;
    NetPacket_WalletUseGoods packet(kPacketUseGoods);
    packet.unitIndex = static_cast<unsigned char>(hero->equipUnitIndex);
    packet.walletNumber = static_cast<unsigned char>(Wallet_2);
    packet.operation = kOperationBuyBack;
    packet.slot = static_cast<unsigned int>(slot);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void CShopLayer::OnWalletChanged(QMWallet* wallet, WalletEvent event, long) {
    // Events of other kinds are ignored, so the grid is rebuilt only when the slots themselves
    // change.
    if (wallet && m_nTab == kTabBuyBack && event == WalletEvent_Slots) updateGoods(0);
}

ItemIconCtlForSell* CShopLayer::getCell(unsigned long index) {
    return m_pPageScroll ? dynamic_cast<ItemIconCtlForSell*>(m_pPageScroll->getUnit(index)) : nullptr;
}

ItemIconCtlForSell* CShopLayer::createCell() {
    ItemIconCtlForSell* cell =
        UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtlForSell>(kCellTemplate, nullptr);
    if (!cell) cocos2d::CCLog(shoplayer_detail::kNoCellLog, kCellTemplate);
    return cell;
}

void CShopLayer::initGoods() {
    using namespace shoplayer_detail;
    if (!m_pPageScroll) return;
    // The slot list is emptied on the buy tab too, so no entry from an earlier buy-back fill
    // remains behind the new cells.
    m_vBuyBackSlots.clear();
    m_pPageScroll->clear();
    if (!m_pList) return;
    const LeadInfoAttribute* guide = CLeadInfoLayer::GetLeadInfoAtt(kGuideStep);
    ItemIconCtlForSell* guided = nullptr;
    const unsigned long count = m_pList->getCount();
    for (unsigned long i = 0; i < count; ++i) {
        ItemSaleAttribute row;
        IAPSaleAttribute product;
        // An entry is read as an item row first and as a product second. One that is neither is
        // skipped without using a grid place, so if index 1 fails, index 2 sits at grid place 1
        // but keeps tag 2.
        const bool isRow = m_pList->getGoods(i, row);
        if (!isRow && !m_pList->getGoods(i, product)) continue;
        ItemIconCtlForSell* cell = createCell();
        if (!cell) return;
        // Cells follow one another in the grid; the cell keeps the goods'
        // index as its tag, which its sale button reports.
        if (!m_pPageScroll->addUnit(cell, m_pPageScroll->getUnitCounts(), true, false)) continue;
        cell->setTag(static_cast<int>(i));
        if (isRow)
            cell->setShopGoods(row, getParent());
        else
            cell->setShopGoods(product, getParent());
        cell->setSaleButtonData(this, menu_selector(CShopLayer::btnBuyCallback));
        Caption(cell, kBuyCaption);
        // Only item rows can be guided. If several rows sell the guide's item, the last one is
        // pointed at.
        if (isRow && guide && guide->guid == row.Item) guided = cell;
    }
    m_pPageScroll->placePages(true, true, 0);
    if (guided) {
        // The guide is shown after the pages are placed. A missing button or a tag of 0 is
        // replaced by -2, which becomes 4294967294 as an unsigned int.
        const int tag = guided->saleButton ? guided->saleButton->getTag() : 0;
        CLeadInfoLayer::ShowLead(kGuideStep, static_cast<unsigned int>(tag != 0 ? tag : -2), 0, 0, guided, nullptr);
    }
}

void CShopLayer::initBuyBackGoods() {
    using namespace shoplayer_detail;
    if (!m_pPageScroll) return;
    m_vBuyBackSlots.clear();
    m_pPageScroll->clear();
    if (m_pBuyBackWallet) {
        // The newest goods (the last slots) first.
        for (unsigned long slot = m_pBuyBackWallet->get_SlotCount(); slot-- > 0;) {
            // The decrement in the loop's condition lets an unsigned counter reach slot 0 and
            // stop: a count of 3 visits 2, 1 and 0, and a count of 0 visits nothing.
            const stl::shared_ptr<QMGoods> goods = (*m_pBuyBackWallet)[slot];
            if (!goods) continue;
            ItemIconCtlForSell* cell = createCell();
            if (!cell) return;
            if (!m_pPageScroll->addUnit(cell, m_vBuyBackSlots.size(), true, false)) continue;
            // Recorded only once the cell is in the grid, so list index and grid place stay equal.
            // With slots 0 and 2 filled, cell 0 maps to slot 2 and cell 1 to slot 0.
            m_vBuyBackSlots.push_back(slot);
            cell->setBuyBackItem(goods, getParent());
            cell->setSaleButtonData(this, menu_selector(CShopLayer::btnBuybackCallback));
            Caption(cell, kBuyBackCaption);
        }
    }
    m_pPageScroll->placePages(true, true, 0);
}

void CShopLayer::subscribeWallet() {
    // Without a wallet this does nothing, so the tab handlers need no check of their own.
    if (m_pBuyBackWallet) m_pBuyBackWallet->changeEvent += shoplayer_detail::WalletHandler(this);
}

void CShopLayer::unsubscribeWallet() {
    if (m_pBuyBackWallet) m_pBuyBackWallet->changeEvent -= shoplayer_detail::WalletHandler(this);
}

}  // namespace Tessarine

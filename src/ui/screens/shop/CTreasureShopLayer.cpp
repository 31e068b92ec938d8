/*
 * Shows the goods of the lead hero's third wallet with a count-down to the next list, and sends
 * the requests to buy, to refresh for gold and to fetch a list. Creation keeps the hero and wallet
 * and subscribes to both: wallet changes refill the grid, and a change of the VIP value shows or
 * hides the refresh button. A new list is asked for when the time is up and the shop is visible,
 * or at creation when no time is left. The callbacks only send packets; the grid is redrawn when
 * the wallet reports back.
 */
#include "ui/screens/shop/CTreasureShopLayer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "net/packets/WalletPackets.h"
#include "tables/AttributeContent.h"
#include "tables/GlobalTables.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtlForSell.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/TimeCountCtl.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/MessageLayer.h"
#include "unit/QMGoods.h"

namespace Tessarine {

namespace treasureshoplayer_detail {

const char* const kNoNodeLog = "CTreasureShopLayer::initAfterCreate faild : cannot find node by tag[%d]";
// The same line as the NPC shop's: both fill the one kind of cell.
const char* const kNoCellLog = "CShopLayer::initGoods() failed: cannot create pItemCtl from[%s]";
const char* const kBuyCaption = "购买";
const char* const kBoughtCaption = "已购买";
const char* const kRefreshText = "刷新鬼市商品需花费";
const char* const kRefreshButton = "刷 新";
const char* const kRefreshName = "刷新鬼市";
const char* const kNoGold = "元宝不足";
const unsigned char kOperationBuyTreasure = 5;
// The count-down shows "hh:mm:ss".
const int kTimeFormat = 0;

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

QMWallet::ChangeEvent::DelegateType WalletHandler(CTreasureShopLayer* layer) {
    return QMWallet::ChangeEvent::DelegateType(layer, &CTreasureShopLayer::OnWalletChanged);
}

QMHeroUnit::SingleValueEvent::DelegateType SingleValueHandler(CTreasureShopLayer* layer) {
    return QMHeroUnit::SingleValueEvent::DelegateType(layer, &CTreasureShopLayer::onSingleValueChanged);
}

}  // namespace treasureshoplayer_detail

const char* const CTreasureShopLayer::kLayoutPath = "ui/config/ui_config_treasureshop.xml";
const char* const CTreasureShopLayer::kCellTemplate = "shop_item_icon";
const char* const CTreasureShopLayer::kAffirmValueKey = "Affirm/TreasureRefreshShop/Value";
const char* const CTreasureShopLayer::kAffirmNameKey = "Affirm/TreasureRefreshShop/Name";

CTreasureShopLayer::CTreasureShopLayer()
    : m_pPageScroll(nullptr), m_pTimeCount(nullptr), m_pTreasureWallet(), m_pHero() {}

// Unhooks from the hero and wallet kept at creation, not from the current lead hero, who may be
// another by now. Wallet, hero and count-down would otherwise still hold callbacks into a
// destroyed layer.
CTreasureShopLayer::~CTreasureShopLayer() {
    using namespace treasureshoplayer_detail;
    if (m_pTreasureWallet) m_pTreasureWallet->changeEvent -= WalletHandler(this);
    if (m_pHero) m_pHero->singleValueEvent -= SingleValueHandler(this);
    if (m_pTimeCount) m_pTimeCount->setListener(nullptr, static_cast<TimeCountCtl::EndHandler>(nullptr));
}

CTreasureShopLayer* CTreasureShopLayer::create() {
    CTreasureShopLayer* layer = new CTreasureShopLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Both the grid and the count-down must be in the layout, else creation fails before anything is
// subscribed. The first fill comes after the wallet is known, because updateGoods reads it.
bool CTreasureShopLayer::initAfterCreate() {
    using namespace treasureshoplayer_detail;
    m_pPageScroll = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kPageScrollTag));
    if (!m_pPageScroll) {
        cocos2d::CCLog(kNoNodeLog, kPageScrollTag);
        return false;
    }
    m_pTimeCount = dynamic_cast<TimeCountCtl*>(NodeUtil::getDeepChildByTag(this, kTimeCountTag));
    if (!m_pTimeCount) {
        cocos2d::CCLog(kNoNodeLog, kTimeCountTag);
        return false;
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (hero) {
        // Kept so that the destructor can unsubscribe from the very hero subscribed to here.
        m_pHero = hero;
        m_pTreasureWallet = hero->GetWallet(Wallet_3);
        if (m_pTreasureWallet) m_pTreasureWallet->changeEvent += WalletHandler(this);
        hero->singleValueEvent += SingleValueHandler(this);
        updateRefreshButton();
    }
    updateGoods();
    // Without a hero the clock is set to 0 as well, but the request below also needs a hero, so
    // none is sent from here.
    const unsigned int seconds = hero ? hero->treasureWalletSecs : 0u;
    m_pTimeCount->setSecs(seconds, 1, kTimeFormat);
    m_pTimeCount->setListener(this, static_cast<TimeCountCtl::EndHandler>(&CTreasureShopLayer::onTimerEnd));
    if (hero && seconds == 0) askList();
    return true;
}

void CTreasureShopLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    // The list has run out while the shop was closed.
    if (visible && m_pTimeCount && m_pTimeCount->getLastSecs() == 0) askList();
}

cocos2d::SEL_MenuHandler CTreasureShopLayer::getMenuSelectorFunc(const char* name) {
    // Names known to the base win; only the refresh button's name is added here.
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (!name) return nullptr;
    if (std::strcmp(name, "UpdateCallback") == 0) return menu_selector(CTreasureShopLayer::btnUpdateCallback);
    return nullptr;
}

void CTreasureShopLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

ItemIconCtlForSell* CTreasureShopLayer::getCell(unsigned long index) {
    return m_pPageScroll ? dynamic_cast<ItemIconCtlForSell*>(m_pPageScroll->getUnit(index)) : nullptr;
}

// Rebuilds the whole grid from the wallet and records in m_vCellSlots which slot each cell shows.
// Without a hero or a wallet the grid is left empty.
void CTreasureShopLayer::updateGoods() {
    using namespace treasureshoplayer_detail;
    if (!m_pPageScroll) return;
    // Read before the grid is cleared, since the page is needed again once the new cells are in.
    const unsigned int page = m_pPageScroll->getChoosedPageIndex();
    m_vCellSlots.clear();
    m_pPageScroll->clear();
    if (!LeadHero() || !m_pTreasureWallet) return;
    for (unsigned long slot = m_pTreasureWallet->get_SlotCount(); slot-- > 0;) {
        // Slots are taken from the last to the first. With four slots and slot 1 empty, cells 0, 1
        // and 2 show slots 3, 2 and 0.
        const stl::shared_ptr<QMGoods> goods = (*m_pTreasureWallet)[slot];
        if (!goods) continue;
        ItemIconCtlForSell* cell =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<ItemIconCtlForSell>(kCellTemplate, nullptr);
        if (!cell) {
            cocos2d::CCLog(kNoCellLog, kCellTemplate);
            return;
        }
        // The next free place equals the number of slots recorded so far. A cell the grid refuses
        // is not recorded, so later cells still line up with their entries.
        if (!m_pPageScroll->addUnit(cell, m_vCellSlots.size(), true, false)) continue;
        m_vCellSlots.push_back(slot);
        cell->setTreasureGoods(goods, getParent());
        if (cell->saleButton) {
            // Goods already bought stay in the list, but their button is disabled and carries the
            // other caption.
            cell->saleButton->setEnabled(!goods->inBuy);
            cell->saleButton->setString(__language_translate_utf8(goods->inBuy ? kBoughtCaption : kBuyCaption));
        }
        cell->setSaleButtonData(this, menu_selector(CTreasureShopLayer::btnBuyCallback));
    }
    // Back to the page the player was on, or the last one left.
    const unsigned int pages = m_pPageScroll->getPageCount();
    // If the player was on page 3 and two pages remain, page 1 is chosen; page 1 of four stays
    // page 1. With no pages the result is 0, which also keeps pages - 1 from wrapping below zero.
    const unsigned int back = pages == 0 ? 0u : (page < pages ? page : pages - 1);
    m_pPageScroll->placePages(true, true, static_cast<int>(back));
}

// Sets the clock anew from the hero's remaining seconds, or to 0 without a hero. The call itself
// asks for no list.
void CTreasureShopLayer::updateSecs() {
    const stl::shared_ptr<QMHeroUnit> hero = treasureshoplayer_detail::LeadHero();
    if (m_pTimeCount)
        m_pTimeCount->setSecs(hero ? hero->treasureWalletSecs : 0u, 1, treasureshoplayer_detail::kTimeFormat);
}

// Translates the button's tag into a wallet slot through m_vCellSlots and sends a buy request for
// that slot. It leaves the goods and the button as they are; the caption changes with a later
// refill.
void CTreasureShopLayer::btnBuyCallback(cocos2d::CCObject* sender) {
    using namespace treasureshoplayer_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    cocos2d::CCNode* button = dynamic_cast<cocos2d::CCNode*>(sender);
    if (!hero || !m_pTreasureWallet || !button) return;
    // The cell's own slot, so that gaps in the wallet buy the goods shown; a
    // cell whose slot has emptied since buys nothing.
    const int cell = button->getTag();
    // The sign is tested first, because a negative tag cast to size_t would become a very large
    // number.
    if (cell < 0 || static_cast<size_t>(cell) >= m_vCellSlots.size()) return;
    const unsigned long slot = m_vCellSlots[static_cast<size_t>(cell)];
    const stl::shared_ptr<QMGoods> goods = (*m_pTreasureWallet)[slot];
    if (!goods) return;
    // The hero decides whether these goods can be bought; on false no packet goes out.
    if (!hero->PopulaceFunction_TestBuyTreasureGoods(goods)) return;
    NetPacket_WalletUseGoods packet(kPacketBuy);
    packet.unitIndex = static_cast<unsigned char>(hero->equipUnitIndex);
    packet.walletNumber = static_cast<unsigned char>(Wallet_3);
    packet.operation = kOperationBuyTreasure;
    // The packet carries the wallet slot, not the cell number: in the example of updateGoods a
    // press on cell 2 sends slot 0.
    packet.slot = static_cast<unsigned int>(slot);
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

void CTreasureShopLayer::btnUpdateCallback(cocos2d::CCObject*) {
    using namespace treasureshoplayer_detail;
    // With a remembered confirmation the box is skipped and the answer method is called as if the
    // player had confirmed, so the gold check still applies.
    if (MessageWithValueLayer::isAffirmed(kAffirmValueKey)) {
        onUpdateSpendGoldCallback(MessageLayer::kResultFirst);
        return;
    }
    MessageWithValueLayer* box = MessageWithValueLayer::create(__language_translate_utf8(kRefreshText),
                                                               ValueIconShow_Gold, kRefreshGold, nullptr, false);
    if (!box) return;
    box->setBtnText(1, __language_translate_utf8(kRefreshButton));
    box->setMessageCallback(this, static_cast<MessageLayer::SEL_MessageCallback>(
                                      &CTreasureShopLayer::onUpdateSpendGoldCallback));
}

// Runs after the box is answered, or directly from btnUpdateCallback. A mask without the confirm
// bit ends it at once.
void CTreasureShopLayer::onUpdateSpendGoldCallback(unsigned int mask) {
    using namespace treasureshoplayer_detail;
    if (!(mask & MessageLayer::kResultFirst)) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!app || !hero) return;
    // The cost is tested as a negative change. Too little gold leads to the charge notice, and
    // since this comes before rememberAffirmed, such an attempt is not remembered.
    if (!hero->TestChgCurrency(MoneyClassify_Gold, -kRefreshGold)) {
        app->notifyChargeGold("%s", __language_translate_utf8(kNoGold));
        return;
    }
    MessageWithValueLayer::rememberAffirmed(mask, kAffirmValueKey, kAffirmNameKey, kRefreshName);
    // The packet has no content of its own; its number alone asks for the refresh. No gold is
    // taken here.
    NetPacket_Null packet(kPacketRefresh);
    app->netSend(packet);
}

// The kind of event is not looked at: each change of the wallet refills the grid, on the same page
// where possible.
void CTreasureShopLayer::OnWalletChanged(QMWallet* wallet, WalletEvent, long) {
    if (wallet) updateGoods();
}

void CTreasureShopLayer::onSingleValueChanged(SingleValueClassify kind, int, int) {
    if (kind == SVC_Vip) updateRefreshButton();
}

// A count-down that ends while the shop is hidden sends nothing. setVisible makes up for it,
// asking as soon as the shop is shown with 0 seconds left.
void CTreasureShopLayer::onTimerEnd() {
    if (isVisible()) askList();
}

void CTreasureShopLayer::updateRefreshButton() {
    cocos2d::CCNode* button = NodeUtil::getDeepChildByTag(this, kRefreshButtonTag);
    const stl::shared_ptr<QMHeroUnit> hero = treasureshoplayer_detail::LeadHero();
    // Without a hero the button keeps the visibility it had.
    if (!button || !hero) return;
    // The level is unsigned and the table takes an int, so it is capped before the cast:
    // 3,000,000,000 becomes 2,147,483,647 instead of a negative number.
    const uint32_t level = hero->get_SingleValue(SVC_Vip);
    // A level past the table reads its last row.
    const VipCapability* row =
        theAtt.GetVipCapability(level > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(level));
    // A missing table row hides the button just as a row without the refresh flag does.
    button->setVisible(row && (row->flags & kRefreshVipFlag) != 0);
}

// The one request for a list, used at creation, on showing and when the count-down ends. It does
// not touch the clock or the grid.
void CTreasureShopLayer::askList() {
    NetPacket_Int packet(kPacketAskList);
    packet.n1 = 0;
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

}  // namespace Tessarine

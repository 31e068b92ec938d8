/*
 * Implements the purchase lists behind one interface, so a screen can show a title, copy goods by
 * index and start a purchase without knowing their source. The two money lists read their own
 * products vector, while the NPC list reads a shop record it does not own. An index means a
 * position in the current order, so it must not be kept across a sort or a refill. A purchase that
 * returns true has only been handed on, to the payment service or the game server; it has not been
 * confirmed.
 */
#include "ui/screens/shop/CCPurchaseInterface.h"

#include <algorithm>
#include <cstdio>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "net/NetPacket.h"
#include "subject/QMMonthlyCardSubject.h"
#include "tables/PopulaceAttribute.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace ccpurchaseinterface_detail {

const char* const c_MonthCardMark = "month";
const char* const c_MonthCardDaysFormat = "当前已购买月卡，还有%d天到期，可以提前%d天再次购买";

stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

bool CopyProduct(const std::vector<IAPSaleAttribute>& products, unsigned long index, IAPSaleAttribute& record) {
    // A bad index leaves record untouched, so callers must look at the result before using it.
    if (index >= products.size()) return false;
    record = products[index];
    return true;
}

// The shop's wallet as the list reports it: the plain wallets all mean the bag.
WalletClassify MappedWallet(WalletClassify wallet) {
    // As an unsigned number a negative wallet becomes very large, so one bound check covers both
    // ends and anything outside the table falls back to Wallet_1.
    const unsigned k = static_cast<unsigned>(wallet);
    return k < sizeof(c_Wallet2Wallet) / sizeof(c_Wallet2Wallet[0]) ? c_Wallet2Wallet[k] : Wallet_1;
}

}  // namespace ccpurchaseinterface_detail

kdx_singlebyte::XString InAppPurchaseInterface::getTitle() const {
    return kdx_singlebyte::XString(__language_translate_utf8("付费商店"));
}

bool InAppPurchaseInterface::getGoods(unsigned long index, IAPSaleAttribute& record) const {
    return ccpurchaseinterface_detail::CopyProduct(products, index, record);
}

kdx_singlebyte::XString AuthPurchaseInterface::getTitle() const {
    return kdx_singlebyte::XString(__language_translate_utf8(""));
}

bool AuthPurchaseInterface::getGoods(unsigned long index, IAPSaleAttribute& record) const {
    return ccpurchaseinterface_detail::CopyProduct(products, index, record);
}

bool AuthPurchaseInterface::buyGoods(unsigned long index) const {
    using namespace ccpurchaseinterface_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (index >= products.size() || !hero) return false;
    const IAPSaleAttribute& product = products[index];
    // The mark may stand anywhere in the product ID; Find gives a position, and 0 is a match too.
    if (product.productId.Find(c_MonthCardMark) >= 0) {
        // A card is bought only near the end of the running one.
        QMMonthlyCardSubject* card = hero->monthlyCardSubject.get();
        if (!card) return false;
        if (!card->CanAddCard()) {
            kdx_singlebyte::XString text;
            // A translation must keep both %d in this order: first the days left, then the day
            // limit.
            text.Format(__language_translate_format_utf8(c_MonthCardDaysFormat), card->CanGetNum,
                        QMMonthlyCardSubject::GetAddCardDayLimit());
            TipInfoLayer::create(text.c_str(), 3, false);
            return false;
        }
    }
    AppDelegate* app = sharedAppDelegate();
    // Nothing was started without a payment service: report it as the failure it is.
    if (!app || !AppDelegate::s_pfnPaymentAuthEx) {
        cocos2d::CCLog("buyGoods: no payment service for %s", product.productId.c_str());
        return false;
    }
    char serverId[16];
    // Sixteen characters hold any 32-bit number with its sign and closing zero, at most 12.
    std::snprintf(serverId, sizeof(serverId), "%d", app->getServerNumber());
    AppDelegate::s_pfnPaymentAuthEx(hero->get_Name().c_str(), product.amount, app->getPaymentText().c_str(),
                                    product.productId.c_str(), serverId, app->getPaymentToken().c_str(),
                                    product.extra.c_str(), product.title.c_str());
    return true;
}

void AuthPurchaseInterface::SortByOrder() {
    std::sort(products.begin(), products.end(),
              [](const IAPSaleAttribute& a, const IAPSaleAttribute& b) { return a.order < b.order; });
}

CCBuyFromStore* CCBuyFromStore::create(const PopulaceFunction_Shop_Effector* shop, unsigned int npcUnitId) {
    // The other methods use m_pShop unchecked and rely on this test. The shop record must outlive
    // the list.
    if (!shop) return nullptr;
    CCBuyFromStore* list = new CCBuyFromStore(shop, npcUnitId);
    list->autorelease();
    return list;
}

kdx_singlebyte::XString CCBuyFromStore::getTitle() const {
    return m_pShop->Title;
}

unsigned long CCBuyFromStore::getCount() const {
    return static_cast<unsigned long>(m_pShop->Sales.Items.size());
}

bool CCBuyFromStore::getGoods(unsigned long index, ItemSaleAttribute& row) const {
    if (index >= m_pShop->Sales.Items.size()) return false;
    row = m_pShop->Sales.Items[index];
    return true;
}

bool CCBuyFromStore::buyGoods(unsigned long index) const {
    const stl::shared_ptr<QMHeroUnit> hero = ccpurchaseinterface_detail::LeadHero();
    if (!hero || index >= m_pShop->Sales.Items.size()) return false;
    // The hero's test comes before the packet, so a refused purchase sends nothing.
    if (!hero->PopulaceFunction_TestBuyGoods(m_pShop->Sales.Items[index])) return false;
    NetPacket_IntInt packet(c_BuyPacket);
    packet.n1 = static_cast<int>(m_nNpcUnitId);
    const uint32_t position = static_cast<uint32_t>(m_pShop->Index) & 0xFFFFu;
    // Two numbers share n2: the shop's index in the low 16 bits, the goods index in the high 16.
    // Shop 2 with goods 5 gives 5 * 65536 + 2 = 327682.
    packet.n2 = static_cast<int>(position | (static_cast<uint32_t>(index) << 16));
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
    return true;
}

WalletClassify CCBuyFromStore::getWallet() const {
    return ccpurchaseinterface_detail::MappedWallet(m_pShop->Wallet);
}

}  // namespace Tessarine

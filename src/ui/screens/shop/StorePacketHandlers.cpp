/*
 * Connects store, payment and monthly-card packets to the objects that act on them.
 * RegisterStorePacketHandlers ties each packet id to a packet type and a handler. The handlers
 * keep no state of their own: they look up the hero, a store or the main layer through the app
 * delegate on each call, and skip the work whose receiver is absent. Where a handler both changes
 * data and refreshes a screen from it, the data changes first.
 */
#include "ui/screens/shop/StorePacketHandlers.h"

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "net/NetDispatch.h"
#include "subject/QMMonthlyCardSubject.h"
#include "ui/screens/entry/MessageLayer.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/shop/CCPurchaseInterface.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMStore.h"

namespace Tessarine {

namespace storepackethandlers_detail {

// The handler is a template argument, so each packet and handler pair makes its own plain
// function, whose address fits the dispatch table. P must be the type the handler takes by
// reference, or the line does not compile.
template <class P, void (*H)(Iocp::Android::TcpClient*, P&)>
void Register(unsigned short id) {
    NetDispatch::SetGamePacketHandler(id, &NetDispatch::ReadThen<P, H>);
}

// Returned by value, so a handler that stores the result keeps the hero alive until it ends, even
// if the app lets go of it meanwhile.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// The lead hero's "MonthlyCard" subject, or null.
QMMonthlyCardSubject* MonthlyCard() {
    // The local pointer ends with this function, so the raw subject pointer it returns does not
    // hold the hero. Use it at once within a handler and never store it.
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    return hero ? hero->monthlyCardSubject.get() : nullptr;
}

}  // namespace storepackethandlers_detail

void ProcessPacket_UpdatePaymentOrderId(Iocp::Android::TcpClient*, NetPacket_PaymentOrderId& packet) {
    using namespace storepackethandlers_detail;
    // Closing comes before the checks below, so a packet with a zero amount, or one that arrives
    // without a hero, still takes the input away.
    if (CMainGameLayer* layer = MainLayer()) layer->popTopmostUI(layer->getBuiltChargeInputLayer(), false);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (packet.amount <= 0 || !hero || !AppDelegate::s_pfnPaymentAuth) return;
    // An amount of 600 is passed as 6. Temporary strings behind these pointers live only until the
    // call returns, so a receiver that needs the texts later has to copy them.
    AppDelegate::s_pfnPaymentAuth(hero->get_Name().c_str(), packet.amount / 100,
                                  sharedAppDelegate()->getPaymentText().c_str(), packet.orderText1.c_str(),
                                  packet.orderText2.c_str(), packet.orderText3.c_str());
}

void ProcessPacket_AppleInAppPurchase(Iocp::Android::TcpClient*, NetPacket_IntStringString& packet) {
    // The toast goes before the text is tested, so an answer with no message still clears it.
    TipInfoLayer::closeTip();
    if (packet.str2.IsEmpty()) return;
    MessageLayer::create(packet.str2.c_str(), MessageLayer::kResultFirst, __language_translate_utf8("购 买"));
}

// The three monthly-card answers update the hero's "MonthlyCard" subject.
void ProcessPacket_MonthlyCard_GetDayGold(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    QMMonthlyCardSubject* card = storepackethandlers_detail::MonthlyCard();
    if (!card) return;
    card->RefreshGetDayGold(packet);
    // Runs after the card has taken the packet, so the redraw finds the new state. Without a card
    // the method has already returned and nothing is redrawn.
    if (CMainGameLayer* layer = storepackethandlers_detail::MainLayer())
        AppDelegate::getSceneHooks()->refreshEveryDayActivity(layer);
}

void ProcessPacket_MonthlyCard_RefreshAll(Iocp::Android::TcpClient*, NetPacket_IntInt& packet) {
    if (QMMonthlyCardSubject* card = storepackethandlers_detail::MonthlyCard()) card->RefreshAll(packet);
}

void ProcessPacket_MonthlyCard_AddCard(Iocp::Android::TcpClient*, NetPacket_Int& packet) {
    if (QMMonthlyCardSubject* card = storepackethandlers_detail::MonthlyCard()) card->RefreshAddCard(packet);
}

void ProcessPacket_SynchChargeRecord(Iocp::Android::TcpClient*, NetPacket_IntString& packet) {
    using namespace storepackethandlers_detail;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (!hero) return;
    // The index operator makes the key's container on first use, so the first record under a key
    // needs no setup. The insert precedes the reopening below, which can then count the goods as
    // bought.
    hero->chargeRecords[packet.str1].insert(static_cast<int32_t>(packet.n1));
    if (CMainGameLayer* layer = MainLayer()) AppDelegate::getSceneHooks()->reopenChargeMain(layer);
}

void ProcessPacket_Store_SyncVersion(Iocp::Android::TcpClient*, NetPacket_Store_Version& packet) {
    using namespace storepackethandlers_detail;
    // The dialog and the store are tested apart: either step still happens when the other's object
    // is absent.
    if (CMainGameLayer* layer = MainLayer()) layer->openStoreDialog();
    AppDelegate* app = sharedAppDelegate();
    if (QMStore* store = app ? app->getStore() : nullptr)
        store->OnSyncStoreVersion(packet.storeVersionA, packet.storeVersionB, packet.goodsVersionC,
                                  packet.goodsVersionD);
}

void ProcessPacket_Store_SyncStoreAll(Iocp::Android::TcpClient*, NetPacket_StoreAll& packet) {
    AppDelegate* app = sharedAppDelegate();
    QMStore* store = app ? app->getStore() : nullptr;
    if (!store) return;
    QMStoreGoodsData data;
    // The goods are converted into a local object first; the two versions are not taken from it
    // but handed over straight from the packet.
    QMStore::FromPacket(packet, data);
    store->OnSyncStoreAll(data, packet.goodsVersionC, packet.goodsVersionD);
}

void ProcessPacket_Store_BuyGoods(Iocp::Android::TcpClient*, NetPacket_StoreBuy& packet) {
    AppDelegate* app = sharedAppDelegate();
    // The result code is passed on untested, so refusals reach the store as well as successes.
    if (QMStore* store = app ? app->getStore() : nullptr)
        store->OnBuyGoodsComplete(packet.goodsId, packet.count1, packet.count2, packet.result);
}

void ProcessPacket_Store_BuyVIPBag(Iocp::Android::TcpClient*, NetPacket_VIPStore_Buy& packet) {
    AppDelegate* app = sharedAppDelegate();
    if (QMVIPStore* store = app ? app->getVIPStore() : nullptr) store->BuyVIPBagComplete(packet.bagId, packet.result);
}

void ProcessPacket_AuthGoodsInfo(Iocp::Android::TcpClient*, NetPacket_AuthGoodsInfo& packet) {
    AppDelegate* app = sharedAppDelegate();
    // A list that is already set wins: later packets leave here before anything is allocated.
    if (!app || app->getChargeGoods()) return;
    AuthPurchaseInterface* goods = new AuthPurchaseInterface();
    goods->products.reserve(packet.entries.size());
    for (const AuthGoodsNetDefine& entry : packet.entries) goods->products.push_back(IAPSaleAttribute(entry));
    // Sorted before the app gets the list, so no reader sees the products in packet order.
    goods->SortByOrder();
    app->setChargeGoods(goods);
    // Gives up the reference that came with new. The app must have taken its own in the call
    // above, or the list would be destroyed here.
    goods->release();
}

void RegisterStorePacketHandlers() {
    using namespace storepackethandlers_detail;
    Register<NetPacket_PaymentOrderId, &ProcessPacket_UpdatePaymentOrderId>(13);
    Register<NetPacket_IntStringString, &ProcessPacket_AppleInAppPurchase>(14);
    // This id and the next share one packet type, so the id alone decides which handler runs;
    // swapping the two would still compile.
    Register<NetPacket_IntInt, &ProcessPacket_MonthlyCard_GetDayGold>(335);
    Register<NetPacket_IntInt, &ProcessPacket_MonthlyCard_RefreshAll>(336);
    Register<NetPacket_Int, &ProcessPacket_MonthlyCard_AddCard>(337);
    Register<NetPacket_IntString, &ProcessPacket_SynchChargeRecord>(338);
    Register<NetPacket_Store_Version, &ProcessPacket_Store_SyncVersion>(374);
    Register<NetPacket_StoreAll, &ProcessPacket_Store_SyncStoreAll>(377);
    Register<NetPacket_StoreBuy, &ProcessPacket_Store_BuyGoods>(378);
    Register<NetPacket_VIPStore_Buy, &ProcessPacket_Store_BuyVIPBag>(379);
    Register<NetPacket_AuthGoodsInfo, &ProcessPacket_AuthGoodsInfo>(380);
}

}  // namespace Tessarine

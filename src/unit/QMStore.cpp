/*
 * Keeps the client's copy of the store in step with the server and passes purchases on. A version
 * request leads to OnSyncStoreVersion, which asks for the whole store if something is newer;
 * FromPacket turns that answer into pages and goods, and OnSyncStoreAll stores them and fires
 * dataEvent. Requests only send a packet, and results come back later through the On... and
 * ...Complete methods. Without an application object a request is dropped silently.
 */
#include "unit/QMStore.h"

#include "app/AppDelegate.h"
#include "net/packets/StorePackets.h"
#include "subject/QMStoreSubject.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace qmstore_detail {

void Send(NetPacket& packet) {
    if (AppDelegate* app = sharedAppDelegate()) app->netSend(packet);
}

// The wire's goods id fills both goodsID and ID, and the flag bytes become true for any value but
// zero.
StoreGoodsAttribute GoodsOf(const StoreGoodsNetDefine& wire) {
    StoreGoodsAttribute goods;
    goods.goodsID = wire.goodsId;
    goods.ID = wire.goodsId;
    goods.gameItemID = wire.gameItemId;
    goods.price = wire.price;
    goods.discountedPrice = wire.discountedPrice;
    goods.isHot = wire.isHot != 0;
    goods.isTimeLimit = wire.isTimeLimit != 0;
    goods.timeLimitStart = wire.timeLimitStart;
    goods.limitLastTime = wire.limitLastTime;
    goods.buyCount = wire.buyCount;
    goods.buyCountPerDay = wire.buyCountPerDay;
    goods.boughtToday = wire.boughtToday;
    goods.boughtTotal = wire.boughtTotal;
    goods.buyPlayerLevel = wire.buyPlayerLevel;
    goods.buyVipLevel = wire.buyVipLevel;
    goods.storePage = wire.page;
    goods.index = wire.index;
    goods.packetValue = wire.value;
    return goods;
}

}  // namespace qmstore_detail

QMStore::QMStore()
    : announcedVersion1(0),
      announcedVersion2(0),
      heldVersion1(0),
      heldVersion2(0),
      goodsData(stl::shared_ptr<QMStoreGoodsData>::make()) {}

void QMStore::RequestStoreVersion() {
    NetPacket_Store_Version packet(c_VersionPacket);
    qmstore_detail::Send(packet);
}

void QMStore::OnSyncStoreVersion(unsigned version1, unsigned version2, unsigned data1, unsigned data2) {
    // The old pair is saved before it is overwritten, because the test below needs both.
    const uint32_t old1 = announcedVersion1;
    const uint32_t old2 = announcedVersion2;
    announcedVersion1 = version1;
    announcedVersion2 = version2;
    // Store versions count as changed in either direction, goods versions only when they grow.
    // With unchanged store versions and held 10 and 10, an answer of 10 and 11 fetches, while 10
    // and 9 does not.
    if (version2 != old2 || version1 != old1 || heldVersion1 < data1 || heldVersion2 < data2) RequestStoreAllData();
}

void QMStore::RequestStoreAllData() {
    NetPacket_StoreAll packet(c_StoreAllPacket);
    qmstore_detail::Send(packet);
}

void QMStore::OnSyncStoreAll(QMStoreGoodsData& data, unsigned data1, unsigned data2) {
    heldVersion1 = data1;
    heldVersion2 = data2;
    // The caller may hand in goodsData itself, already filled, and then there is nothing to copy.
    // Otherwise the content is replaced inside the same object, so holders of the shared pointer
    // see the new goods.
    if (&data != goodsData.get()) {
        goodsData->pages = data.pages;
        goodsData->goods = data.goods;
    }
    dataEvent(*goodsData);
}

void QMStore::ReSetStoreVersion() {
    // The held goods versions stay as they are. Any store version other than zero now counts as
    // changed and brings a full fetch.
    announcedVersion1 = 0;
    announcedVersion2 = 0;
}

void QMStore::RequestBuyGoods(unsigned goodsId, unsigned count) {
    NetPacket_StoreBuy packet(c_BuyPacket);
    packet.goodsId = goodsId;
    packet.quantity = count;
    qmstore_detail::Send(packet);
}

void QMStore::OnBuyGoodsComplete(unsigned a, unsigned b, unsigned c, unsigned d) {
    buyEvent(a, b, c, d);
}

const StoreGoodsAttribute* QMStore::GetGoodsInfo(unsigned goodsId) const {
    auto it = goodsData->goods.find(goodsId);
    return it == goodsData->goods.end() ? nullptr : &it->second;
}

void QMStore::FromPacket(const NetPacket_StoreAll& packet, QMStoreGoodsData& data) {
    // Old content goes first, so data may be reused between packets. If a goods id came twice,
    // emplace would keep the first.
    data.Clear();
    data.pages.reserve(packet.pages.size());
    for (const StorePageNetDefine& wire : packet.pages) {
        QMStorePageInfo page;
        page.id = wire.tabIndex;
        page.name = wire.name;
        page.value2 = wire.value2;
        page.flag3 = wire.flag3;
        page.value4 = wire.value4;
        page.value5 = wire.value5;
        data.pages.push_back(page);
    }
    for (const auto& entry : packet.goods) data.goods.emplace(entry.first, qmstore_detail::GoodsOf(entry.second));
}

void QMVIPStore::RequestBuyGoods(unsigned bagId) {
    NetPacket_VIPStore_Buy packet(c_BuyPacket);
    packet.bagId = bagId;
    qmstore_detail::Send(packet);
}

void QMVIPStore::BuyVIPBagComplete(unsigned bagId, unsigned result) {
    // Listeners hear of every result, failures included, and they run before the purchase is
    // recorded below.
    buyEvent(bagId, result);
    if (result != 1) return;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (hero && hero->vipStoreSubject) hero->vipStoreSubject->InsertVIPbagBuyTime(bagId);
}

}  // namespace Tessarine

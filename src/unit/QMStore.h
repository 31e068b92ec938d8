#pragma once
// The gold store's goods and the VIP gift-bag purchases. The store's pages and
// goods come from the server: the client asks for the store's version when the
// player opens the store, fetches the whole store only when its copy is out of
// date, and sends purchases; the answers reach the screens through the two
// events. Both models belong to the application object and outlive every
// screen, so screens take their subscriptions off again when they go.

#include <cstdint>
#include <map>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "tables/ItemSetAttribute.h"

namespace Tessarine {

class NetPacket_StoreAll;

// One page (tab) of the store.
struct QMStorePageInfo {
    QMStorePageInfo() : id(0), value2(0), flag3(1), value4(0), value5(0) {}

    uint32_t id;  // the tab that shows the page
    kdx_singlebyte::XString name;
    // Kept for the server.
    uint32_t value2;
    uint8_t flag3;
    uint32_t value4;
    uint32_t value5;
};

// The store content.
struct QMStoreGoodsData {
    void Clear() {
        pages.clear();
        goods.clear();
    }

    std::vector<QMStorePageInfo> pages;  // in the server's order
    std::map<uint32_t, StoreGoodsAttribute> goods;  // by goods id
};

class QMStore {
public:
    typedef KDX::MultDelegate<void(QMStoreGoodsData&)> DataEvent;
    // (goods id, count 1, count 2, result)
    typedef KDX::MultDelegate<void(unsigned, unsigned, unsigned, unsigned)> BuyEvent;

    static constexpr unsigned short c_VersionPacket = 374;
    static constexpr unsigned short c_StoreAllPacket = 377;
    static constexpr unsigned short c_BuyPacket = 378;

    QMStore();

    // Packet 374 with four zeros.
    void RequestStoreVersion();
    // The version answer: the whole store is fetched when a store version
    // changed or a goods version grew past the held one.
    void OnSyncStoreVersion(unsigned version1, unsigned version2, unsigned data1, unsigned data2);
    // Packet 377, empty.
    void RequestStoreAllData();
    // The whole store: held versions and content replaced, then dataEvent.
    void OnSyncStoreAll(QMStoreGoodsData& data, unsigned data1, unsigned data2);
    // The next version answer is compared against zeros.
    void ReSetStoreVersion();
    // Packet 378 (goods id, 0, 0, 0, count).
    void RequestBuyGoods(unsigned goodsId, unsigned count);
    void OnBuyGoodsComplete(unsigned a, unsigned b, unsigned c, unsigned d);
    // The held goods of that id, or null; valid until the next full fetch.
    const StoreGoodsAttribute* GetGoodsInfo(unsigned goodsId) const;

    // The content of a whole-store packet.
    static void FromPacket(const NetPacket_StoreAll& packet, QMStoreGoodsData& data);

    DataEvent dataEvent;
    BuyEvent buyEvent;
    uint32_t announcedVersion1;
    uint32_t announcedVersion2;
    uint32_t heldVersion1;
    uint32_t heldVersion2;
    stl::shared_ptr<QMStoreGoodsData> goodsData;
};

class QMVIPStore {
public:
    // (bag id, result)
    typedef KDX::MultDelegate<void(unsigned, unsigned)> BuyEvent;

    static constexpr unsigned short c_BuyPacket = 379;

    // Packet 379 (bag id, 0).
    void RequestBuyGoods(unsigned bagId);
    // Fires buyEvent; a bought bag (result 1) is recorded in the lead hero's
    // "VIPStore" subject when both exist.
    void BuyVIPBagComplete(unsigned bagId, unsigned result);

    BuyEvent buyEvent;
};

}  // namespace Tessarine

#pragma once
// The list of purchasable goods that the shop and charge screens show without
// knowing where the goods come from: the platform store's gold products, the
// money products the game server sends, or one NPC shop's goods.

#include <vector>

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "net/packets/StorePackets.h"
#include "tables/ItemAttribute.h"
#include "tables/ItemSetAttribute.h"

namespace Tessarine {

class PopulaceFunction_Shop_Effector;

class CCPurchaseInterface : public cocos2d::CCObject {
public:
    virtual kdx_singlebyte::XString getTitle() const = 0;
    virtual unsigned long getCount() const = 0;
    // Copies goods `index` as an NPC-shop row; false when the list holds no
    // such rows or the index is out of range.
    virtual bool getGoods(unsigned long index, ItemSaleAttribute& row) const = 0;
    // Copies goods `index` as a money product; false likewise.
    virtual bool getGoods(unsigned long index, IAPSaleAttribute& record) const = 0;
    // Starts buying goods `index`; true when a purchase was started.
    virtual bool buyGoods(unsigned long index) const = 0;
    // The hero's wallet shown beside the list (1, the bag, for money goods).
    virtual WalletClassify getWallet() const = 0;
};

// The gold products of a platform-store product answer.
class InAppPurchaseInterface : public CCPurchaseInterface {
public:
    kdx_singlebyte::XString getTitle() const override;
    unsigned long getCount() const override { return static_cast<unsigned long>(products.size()); }
    bool getGoods(unsigned long, ItemSaleAttribute&) const override { return false; }
    bool getGoods(unsigned long index, IAPSaleAttribute& record) const override;
    // The platform store pays by itself: a valid index only answers true.
    bool buyGoods(unsigned long index) const override { return index < products.size(); }
    WalletClassify getWallet() const override { return Wallet_1; }

    // Filled cheapest first by its owner (AppStore::BuildSaleList orders them).
    std::vector<IAPSaleAttribute> products;
};

// The money products of the game server's goods-info packet, paid through
// the publisher's payment.
class AuthPurchaseInterface : public CCPurchaseInterface {
public:
    kdx_singlebyte::XString getTitle() const override;
    unsigned long getCount() const override { return static_cast<unsigned long>(products.size()); }
    bool getGoods(unsigned long, ItemSaleAttribute&) const override { return false; }
    bool getGoods(unsigned long index, IAPSaleAttribute& record) const override;
    // A monthly card first asks the hero's monthly card; then the payment.
    bool buyGoods(unsigned long index) const override;
    WalletClassify getWallet() const override { return Wallet_1; }

    // Sorts by order, lowest first.
    void SortByOrder();

    std::vector<IAPSaleAttribute> products;
};

// The goods of one NPC shop function, bought with currency or exchange items.
class CCBuyFromStore : public CCPurchaseInterface {
public:
    // Autoreleased; null for a null shop. The shop belongs to its NPC record.
    static CCBuyFromStore* create(const PopulaceFunction_Shop_Effector* shop, unsigned int npcUnitId);

    kdx_singlebyte::XString getTitle() const override;
    unsigned long getCount() const override;
    bool getGoods(unsigned long index, ItemSaleAttribute& row) const override;
    bool getGoods(unsigned long, IAPSaleAttribute&) const override { return false; }
    // The hero's own test (it tells the player why not), then packet 83.
    bool buyGoods(unsigned long index) const override;
    WalletClassify getWallet() const override;

    const PopulaceFunction_Shop_Effector* getShop() const { return m_pShop; }
    unsigned int getNpcUnitId() const { return m_nNpcUnitId; }

    static constexpr unsigned short c_BuyPacket = 83;

private:
    CCBuyFromStore(const PopulaceFunction_Shop_Effector* shop, unsigned int npcUnitId)
        : m_pShop(shop), m_nNpcUnitId(npcUnitId) {}

    const PopulaceFunction_Shop_Effector* m_pShop;
    unsigned int m_nNpcUnitId;
};

}  // namespace Tessarine

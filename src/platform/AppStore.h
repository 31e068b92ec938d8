#pragma once
// The shell's one object for the platform store. Gold is bought through the
// publisher's payment, so the store only observes its payment queue and
// finishes whatever transaction the queue reports (a purchased one is first
// handed on for verification). It also gives the local IPv4 address that the
// sign-in sends with the user id.
//
// This system has no platform store: the queue stand-in reports nothing by
// itself, the product request is answered with a failure and payments are
// not allowed. Tests feed the observer transactions and answers directly.

#include <functional>
#include <string>
#include <vector>

#include "base/Delegate.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class AppStore {
public:
    enum TransactionState {
        kTransactionPurchasing = 0,
        kTransactionPurchased = 1,
        kTransactionFailed = 2,
        kTransactionRestored = 3,
    };

    struct Transaction {
        int state = kTransactionPurchasing;
        std::string identifier;
        std::vector<unsigned char> receipt;
    };

    // A product of a product answer; priceLocale is its currency sign.
    struct Product {
        std::string productId;
        std::string localizedTitle;
        std::string localizedDescription;
        double price = 0.0;
        std::string priceLocale;
    };

    // One line of the in-app purchase list built from a product answer.
    struct SaleEntry {
        std::string icon;
        std::string title;
        std::string description;
        std::string priceText;
        std::string productId;
        int priceHundredths = 0;
    };

    // The products the request asks for.
    static const char* const kProductIds[5];
    static const char* const kDefaultGoldIcon;

    // The one instance, made on first use.
    static AppStore* defaultStore();

    // Registers the instance as the payment queue's observer (once).
    void loadStore();
    bool isObserving() const { return m_bObserving; }

    // The queue's report: nothing for purchasing (and unknown states);
    // purchased removes the waiting layer, hands identifier and Base64
    // receipt to verification and finishes; failed and restored remove the
    // waiting layer and finish.
    void paymentQueueUpdatedTransactions(const std::vector<Transaction>& transactions);
    // Identifiers of the transactions finished with the queue, in order.
    const std::vector<std::string>& finishedTransactions() const { return m_vFinished; }

    // Where purchased transactions go (identifier, Base64 receipt). Without
    // one they are only finished.
    void setVerifyHandler(const KDX::Delegate<void(const char*, const char*)>& handler) {
        m_VerifyHandler = handler;
    }

    // The dotted IPv4 address of the configured interface, "error" when it
    // has none or the interface list cannot be read.
    static std::string getIPAddress();

    // ---- the product request (nothing in the game calls it) ----

    // Keeps the waiting layer and asks the store for the five products; the
    // stand-in store answers at once with a failure.
    void requestProductData(cocos2d::CCNode* waitingLayer);
    // The answer: removes the waiting layer, keeps the products and builds
    // the purchase list.
    void productsRequestDidReceive(const std::vector<Product>& products);
    // A failed request: removes the waiting layer and shows a message box.
    void productsRequestDidFail(const char* description);
    // Checks that payments are allowed and that the product was received;
    // true when a payment was queued (never, with the stand-in store).
    bool makePurchase(const char* productId, int quantity, const char* requestData,
                      cocos2d::CCNode* waitingLayer);

    const std::vector<std::string>& requestedProducts() const { return m_vRequested; }
    const std::vector<Product>& products() const { return m_vProducts; }
    const std::vector<SaleEntry>& saleList() const { return m_vSaleList; }
    cocos2d::CCNode* waitingLayer() const { return m_pWaitingLayer; }

    // The purchase list of a product answer, lowest price first. The icon of
    // a product whose description names an item GUID after "@" comes from
    // iconOfItem (empty answer, or no function: the gold icon).
    static std::vector<SaleEntry> BuildSaleList(const std::vector<Product>& products,
                                                const std::function<std::string(const std::string&)>& iconOfItem);

    // Drops the kept layer, products, lists and handler (tests).
    void reset();

private:
    AppStore();
    // Retained while kept: the layer may be closed by others before the store answers.
    void setWaitingLayer(cocos2d::CCNode* layer);
    void removeWaitingLayer();

    bool m_bObserving;
    cocos2d::CCNode* m_pWaitingLayer;
    std::vector<std::string> m_vFinished;
    std::vector<std::string> m_vRequested;
    std::vector<Product> m_vProducts;
    std::vector<SaleEntry> m_vSaleList;
    KDX::Delegate<void(const char*, const char*)> m_VerifyHandler;
};

}  // namespace Tessarine

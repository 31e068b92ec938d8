/*
 * Answers payment queue reports and product requests through one shared store object, and reads
 * the local IPv4 address. A product request keeps a retained waiting layer and fails within the
 * same call, which takes the layer away and shows a message. Product answers fed in from outside
 * become a price-sorted sale list, passed to the shop dialog when a main game layer exists. Queue
 * reports take another path: purchased receipts are encoded for the verify handler, and settled
 * identifiers collect in one list. The handler must be installed before a purchase is reported,
 * because nothing is replayed to it later.
 */
#include "platform/AppStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "app/AppDelegate.h"
#include "ui/screens/entry/MessageLayer.h"
#include "base/VBase64Coder.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCNode.h"
#include "platform/NetInterfaces.h"
#include "platform/PlatformSettings.h"
#include "ui/screens/shop/CCPurchaseInterface.h"

namespace Tessarine {

const char* const AppStore::kProductIds[5] = {"pallwick.gold120", "pallwick.gold700", "pallwick.gold1300",
                                              "pallwick.gold2700", "pallwick.gold5500"};
const char* const AppStore::kDefaultGoldIcon = "ui/image/function/iap/gold.png";

namespace appstore_detail {

// Guards only the creation in defaultStore(); the store's members are read and changed without it.
std::mutex g_storeLock;

const char* const kStoreUnavailable = "The platform store is not available on this system.";

// The price in hundredths, truncated; prices beyond the int range are clamped.
int Hundredths(double price) {
    // Only NaN differs from itself, so this gives NaN a defined result of 0. The two clamps below
    // are needed because converting a double outside the int range is undefined. A price of 6.5
    // gives 650.
    if (!(price == price)) return 0;
    const double v = price * 100.0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

std::string PriceText(const AppStore::Product& product) {
    char buf[64];
    // Infinity and NaN print as 0.00 instead of "inf" or "nan". The sign goes in front without a
    // space, so 6.5 with "$" gives "$6.50".
    std::snprintf(buf, sizeof(buf), "%.2f", std::isfinite(product.price) ? product.price : 0.0);
    return product.priceLocale + buf;
}

}  // namespace appstore_detail

AppStore::AppStore() : m_bObserving(false), m_pWaitingLayer(nullptr) {}

AppStore* AppStore::defaultStore() {
    std::lock_guard<std::mutex> lock(appstore_detail::g_storeLock);
    // Lives for the whole run, like the queue it observes.
    static AppStore* s_store = new AppStore();
    return s_store;
}

// Only raises the flag, so repeated calls change nothing. Transaction reports are handled whether
// or not it is set.
void AppStore::loadStore() {
    m_bObserving = true;
}

void AppStore::setWaitingLayer(cocos2d::CCNode* layer) {
    // Keeping the same layer again must not add a second retain, since only one release follows.
    // For a different layer, the new one is retained before the old one is released.
    if (layer == m_pWaitingLayer) return;
    if (layer) layer->retain();
    if (m_pWaitingLayer) m_pWaitingLayer->release();
    m_pWaitingLayer = layer;
}

void AppStore::removeWaitingLayer() {
    if (!m_pWaitingLayer) return;
    cocos2d::CCNode* layer = m_pWaitingLayer;
    // The member is cleared first, so a call that comes back here during the removal finds nothing
    // to do. The kept reference holds the layer alive until the release, even if its parent held
    // the only other one.
    m_pWaitingLayer = nullptr;
    layer->removeFromParentAndCleanup(true);
    layer->release();
}

void AppStore::paymentQueueUpdatedTransactions(const std::vector<Transaction>& transactions) {
    for (const Transaction& t : transactions) {
        switch (t.state) {
            case kTransactionPurchased: {
                removeWaitingLayer();
                VBase64Coder coder;
                // An empty receipt is passed as null with length 0, and a missing encoded buffer
                // becomes an empty text, so the handler gets a valid string in both cases. The
                // text is copied out of the coder before use.
                coder.Encode(t.receipt.empty() ? nullptr : t.receipt.data(), t.receipt.size());
                const unsigned char* encoded = coder.GetEncodedBuffer();
                const std::string receipt = encoded ? reinterpret_cast<const char*>(encoded) : "";
                // The application object's verification does nothing in this
                // system; the handler stands where it is called.
                if (m_VerifyHandler) m_VerifyHandler(t.identifier.c_str(), receipt.c_str());
                // Recorded after the handler has run, and also when there is none. Identifiers are
                // not compared with earlier ones, so one reported twice is listed twice.
                m_vFinished.push_back(t.identifier);
                break;
            }
            case kTransactionFailed:
            case kTransactionRestored:
                removeWaitingLayer();
                m_vFinished.push_back(t.identifier);
                break;
            default:
                break;
        }
    }
}

std::string AppStore::getIPAddress() {
    NetInterfaceList list;
    if (!NetInterfaces::Read(list)) return "error";
    const std::string address = NetInterfaces::SelectIPv4(list, PlatformSettings::Get(PlatformSettings::kIPInterface));
    return address.empty() ? std::string("error") : address;
}

void AppStore::requestProductData(cocos2d::CCNode* waitingLayer) {
    // The layer has to be kept before the failure below, which is what removes it. By the time
    // this call returns, waitingLayer() is null again, while requestedProducts() still holds the
    // ids.
    setWaitingLayer(waitingLayer);
    m_vRequested.assign(kProductIds, kProductIds + 5);
    // No platform store answers here.
    productsRequestDidFail(appstore_detail::kStoreUnavailable);
}

void AppStore::productsRequestDidReceive(const std::vector<Product>& products) {
    removeWaitingLayer();
    m_vProducts = products;
    // Item icons come from the item table, which the shell does not reach;
    // the gold icon stands in for every product.
    m_vSaleList = BuildSaleList(products, nullptr);
    AppDelegate* app = sharedAppDelegate();
    CMainGameLayer* layer = app ? app->getMainGameLayer() : nullptr;
    // Without a main game layer no dialog opens, but the products and the sale list are already
    // stored and stay readable.
    if (!layer) return;
    InAppPurchaseInterface* list = new InAppPurchaseInterface();
    // The autorelease pool owns the list from here, so no release follows the dialog call.
    list->autorelease();
    for (const SaleEntry& entry : m_vSaleList) {
        IAPSaleAttribute product;
        product.icon = entry.icon.c_str();
        product.title = entry.title.c_str();
        product.description = entry.description.c_str();
        product.priceText = entry.priceText.c_str();
        product.productId = entry.productId.c_str();
        product.amount = entry.priceHundredths;
        list->products.push_back(product);
    }
    // The sale list is already ordered by price.
    AppDelegate::getSceneHooks()->openPurchaseShopDialog(layer, list);
}

void AppStore::productsRequestDidFail(const char* description) {
    removeWaitingLayer();
    const char* text = description ? description : "";
    cocos2d::CCLog("AppStore: product request failed: %s", text);
    MessageLayer::create(text, MessageLayer::kResultFirst, "提 示");
}

bool AppStore::makePurchase(const char* productId, int quantity, const char* requestData,
                            cocos2d::CCNode* waitingLayer) {
    // The stand-in store never allows payments.
    const bool paymentsAllowed = false;
    if (!paymentsAllowed) {
        // This layer was not handed to setWaitingLayer(), so it is removed directly. A layer kept
        // by an earlier request is left alone.
        if (waitingLayer) waitingLayer->removeFromParentAndCleanup(true);
        MessageLayer::create("您不能使用应用内购买", MessageLayer::kResultFirst, nullptr);
        return false;
    }
    const std::string id = productId ? productId : "";
    auto it = std::find_if(m_vProducts.begin(), m_vProducts.end(),
                           [&id](const Product& p) { return p.productId == id; });
    if (it == m_vProducts.end()) {
        MessageLayer::create("未能找到您要购买的商品", MessageLayer::kResultFirst, nullptr);
        return false;
    }
    setWaitingLayer(waitingLayer);
    cocos2d::CCLog("AppStore: payment of %s x%d queued%s", id.c_str(), quantity < 1 ? 1 : quantity,
                   requestData ? " with request data" : "");
    return true;
}

std::vector<AppStore::SaleEntry> AppStore::BuildSaleList(
    const std::vector<Product>& products, const std::function<std::string(const std::string&)>& iconOfItem) {
    std::vector<SaleEntry> list;
    list.reserve(products.size());
    for (const Product& p : products) {
        SaleEntry e;
        e.title = p.localizedTitle;
        e.description = p.localizedDescription;
        std::string guid;
        const size_t at = p.localizedDescription.find('@');
        // The first "@" splits the text: "Gold pack@A1" gives the description "Gold pack" and the
        // GUID "A1". With "@" in front or no "@" at all, the description stays whole and the GUID
        // empty. Any further "@" belongs to the GUID.
        if (at != std::string::npos && at > 0) {
            e.description = p.localizedDescription.substr(0, at);
            guid = p.localizedDescription.substr(at + 1);
        }
        if (!guid.empty() && iconOfItem) e.icon = iconOfItem(guid);
        if (e.icon.empty()) e.icon = kDefaultGoldIcon;
        e.priceText = appstore_detail::PriceText(p);
        e.productId = p.productId;
        e.priceHundredths = appstore_detail::Hundredths(p.price);
        list.push_back(e);
    }
    // Sorts by the truncated hundredths and keeps the answer's order for equal prices: 30, 6, 30
    // becomes 6 and then both 30s as they came.
    std::stable_sort(list.begin(), list.end(),
                     [](const SaleEntry& a, const SaleEntry& b) { return a.priceHundredths < b.priceHundredths; });
    return list;
}

void AppStore::reset() {
    // Gives up the reference without taking the layer off its parent, unlike removeWaitingLayer().
    setWaitingLayer(nullptr);
    m_bObserving = false;
    m_vFinished.clear();
    m_vRequested.clear();
    m_vProducts.clear();
    m_vSaleList.clear();
    m_VerifyHandler = KDX::Delegate<void(const char*, const char*)>();
}

}  // namespace Tessarine

#pragma once
// The NPC shop beside the bag: the goods of a purchase list on the buy tab
// and the hero's buy-back wallet (kind 2) on the buy-back tab.

#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class CCPurchaseInterface;
class CommonPageScroll;
class ItemIconCtlForSell;

class CShopLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/ui_config_npcshop.xml"
    static const char* const kCellTemplate;  // "shop_item_icon"
    static constexpr int kTitleTag = 11101;
    static constexpr int kTabTag = 11102;
    static constexpr int kPageScrollTag = 11110;
    static constexpr int kTabBuy = 0;
    static constexpr int kTabBuyBack = 1;
    // The guide step that points at a goods cell of its item.
    static constexpr unsigned int kGuideStep = 31;

    CShopLayer();
    ~CShopLayer() override;
    static CShopLayer* create();

    // False (logged) without the goods grid.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    // Shows list (retained; the old one is released) and refills the current tab.
    void setShopAtt(CCPurchaseInterface* list);
    // Refills the grid for the active tab.
    void updateGoods(int);

    void btnTabBuyCallback(cocos2d::CCObject* sender);
    void btnTabBuybackCallback(cocos2d::CCObject* sender);
    void btnBuyCallback(cocos2d::CCObject* sender);
    void btnBuybackCallback(cocos2d::CCObject* sender);
    void OnWalletChanged(QMWallet* wallet, WalletEvent event, long value);

    int getTab() const { return m_nTab; }
    CCPurchaseInterface* getList() const { return m_pList; }
    CommonPageScroll* getPageScroll() const { return m_pPageScroll; }
    const stl::shared_ptr<QMWallet>& getBuyBackWallet() const { return m_pBuyBackWallet; }
    // The cell at a grid index, or null.
    ItemIconCtlForSell* getCell(unsigned long index);
    // The buy-back wallet slot each buy-back cell shows, by cell index.
    const std::vector<unsigned long>& getBuyBackSlots() const { return m_vBuyBackSlots; }

protected:
    void initGoods();
    void initBuyBackGoods();
    // A cell from the template, or null after the log line.
    ItemIconCtlForSell* createCell();
    void subscribeWallet();
    void unsubscribeWallet();

    stl::shared_ptr<QMWallet> m_pBuyBackWallet;
    int m_nTab;
    CCPurchaseInterface* m_pList;
    CommonPageScroll* m_pPageScroll;
    std::vector<unsigned long> m_vBuyBackSlots;
};

}  // namespace Tessarine

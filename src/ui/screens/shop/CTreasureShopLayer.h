#pragma once
// The treasure shop beside the bag: the goods the server puts in the hero's
// treasure wallet (kind 3), a refresh of the list for gold and the count-down
// to the list's next renewal.

#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class CommonPageScroll;
class ItemIconCtlForSell;
class TimeCountCtl;

class CTreasureShopLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/ui_config_treasureshop.xml"
    static const char* const kCellTemplate;  // "shop_item_icon"
    static const char* const kAffirmValueKey;  // "Affirm/TreasureRefreshShop/Value"
    static const char* const kAffirmNameKey;   // "Affirm/TreasureRefreshShop/Name"
    static constexpr int kTimeCountTag = 12502;
    static constexpr int kRefreshButtonTag = 12504;
    static constexpr int kPageScrollTag = 12505;
    // A refresh of the list costs this much gold.
    static constexpr int kRefreshGold = 30;
    // The VIP capability flag (bit value of the flag word) that opens the refresh.
    static constexpr unsigned int kRefreshVipFlag = 4;
    static constexpr unsigned short kPacketBuy = 69;
    static constexpr unsigned short kPacketAskList = 70;
    static constexpr unsigned short kPacketRefresh = 71;

    CTreasureShopLayer();
    ~CTreasureShopLayer() override;
    static CTreasureShopLayer* create();

    // False (logged) without the goods grid or the count-down.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    // Refills the grid from the treasure wallet, staying on the current page.
    void updateGoods();
    // Counts down from the hero's treasure seconds.
    void updateSecs();

    void btnBuyCallback(cocos2d::CCObject* sender);
    void btnUpdateCallback(cocos2d::CCObject* sender);
    void onUpdateSpendGoldCallback(unsigned int mask);
    void OnWalletChanged(QMWallet* wallet, WalletEvent event, long value);
    void onSingleValueChanged(SingleValueClassify kind, int value, int change);
    void onTimerEnd();

    CommonPageScroll* getPageScroll() const { return m_pPageScroll; }
    TimeCountCtl* getTimeCount() const { return m_pTimeCount; }
    const stl::shared_ptr<QMWallet>& getTreasureWallet() const { return m_pTreasureWallet; }
    ItemIconCtlForSell* getCell(unsigned long index);
    // The treasure wallet slot each cell shows, by cell index.
    const std::vector<unsigned long>& getCellSlots() const { return m_vCellSlots; }

protected:
    void updateRefreshButton();
    void askList();

    CommonPageScroll* m_pPageScroll;
    TimeCountCtl* m_pTimeCount;
    stl::shared_ptr<QMWallet> m_pTreasureWallet;
    // The hero whose events this screen hears, for unsubscribing.
    stl::shared_ptr<QMHeroUnit> m_pHero;
    std::vector<unsigned long> m_vCellSlots;
};

}  // namespace Tessarine

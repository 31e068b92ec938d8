#pragma once
// The gold store: the server's goods on up to four pages, one page at a time
// as a grid of goods cells, with the hero's gold and copper. A cell opens the
// purchase confirmation. The goods and the requests belong to the store
// model the application holds; this screen follows its events while it
// exists, and the model outlives it.

#include <cstdint>
#include <map>
#include <vector>

#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "cocos2d/ccTypes.h"
#include "tables/ItemSetAttribute.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class CTTFLabel;
class CommonPageScroll;
class CTabControlButton;
class QMHeroUnit;
class QMStore;
struct QMStoreGoodsData;

class StoreLayer : public CommonLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/ui_config_store.xml"
    static const char* const kCellTemplate;  // "storeGoodsCtrl"
    static const char* const kLimitFormat;   // "每日限购%u/%u"

    static constexpr int kPageScrollTag = 10713;
    static constexpr int kTabControlTag = 31001;
    // The page tabs 31100, 31200, 31300, 31400; labels 1 and 2 of each show
    // the page name.
    static constexpr int kFirstTabTag = 31100;
    static constexpr int kTabTagStep = 100;
    static constexpr int kTabNameTag1 = 1;
    static constexpr int kTabNameTag2 = 2;
    static constexpr int kGoldTag = 80800;
    static constexpr int kCopperTag = 80801;
    static constexpr int kCloseTag = 13701;
    static constexpr unsigned int kPageCount = 4;

    // Cell parts.
    static constexpr int kCellIconTag = 4;
    static constexpr int kCellNameTag = 11800;
    static constexpr int kCellDiscountLabelTag = 11801;
    static constexpr int kCellDiscountNodeTag = 11806;
    static constexpr int kCellDiscountPriceTag = 11804;
    static constexpr int kCellDiscountGroupTag = 11810;
    static constexpr int kCellPriceTag = 11803;
    static constexpr int kCellMarkTag = 11805;
    static constexpr int kCellHotTag = 11807;
    static constexpr int kCellTimeLimitTag = 11808;
    static constexpr int kCellLimitTag = 11802;
    static constexpr int kCellCountDownTag = 11809;
    // The VIP badge the cell puts on its item icon.
    static constexpr int kCellVipBadgeTag = 11820;
    // Count-down text: the two largest units.
    static constexpr int kCountDownFormat = 4;

    static const cocos2d::ccColor3B kDailyLimitColor;  // (7, 153, 0)
    static const cocos2d::ccColor3B kTotalLimitColor;  // (0, 255, 0)
    static const cocos2d::ccColor3B kMoneyColor;       // (255, 216, 216)

    // The goods of one page, sorted by index.
    struct StorePage {
        uint32_t page = 0;
        std::vector<StoreGoodsAttribute> goods;
    };
    // What a goods' limit label shows. The label belongs to the cell on show
    // and is null whenever that cell is gone.
    struct LimitRecord {
        CTTFLabel* label = nullptr;
        uint32_t count = 0;
        uint32_t limit = 0;
    };

    StoreLayer();
    ~StoreLayer() override;
    static StoreLayer* create();

    // False without the page scroll or without a lead hero.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Asks the store model for its version (374); the answer opens the store.
    void OnOpenStore();
    // Activates tab `page` (running its handler); pages 0..3 also become the
    // current page and are shown.
    void SwitchPage(unsigned page);
    void CloseDialg();

    void btnCallback(cocos2d::CCObject* sender);
    void tabStorePageChangedCallback0(cocos2d::CCObject* sender);
    void tabStorePageChangedCallback1(cocos2d::CCObject* sender);
    void tabStorePageChangedCallback2(cocos2d::CCObject* sender);
    void tabStorePageChangedCallback3(cocos2d::CCObject* sender);
    void tabStoreOpenChargeMainCallback(cocos2d::CCObject* sender);
    void tabStoreOpenVIPCallback(cocos2d::CCObject* sender);

    void OnUpdateStore(QMStoreGoodsData& data);
    void OnUpdateBuyGoods(unsigned goodsId, unsigned firstCount, unsigned secondCount, unsigned result);
    void OnMoneyChanged(MoneyClassify kind, int value, int delta);
    void OnStoreGoodsClicked(int unused, unsigned goodsId, bool flag);

    void refreshStoreGoods(unsigned page);
    void RefreshMoney();

    // The message box text of a purchase result; empty for results without one.
    static const char* BuyResultText(unsigned result);

    CommonPageScroll* getPageScroll() const { return m_pPageScroll; }
    const std::vector<cocos2d::CCNode*>& getTabNodes() const { return m_vTabNodes; }
    const std::vector<StorePage>& getPages() const { return m_vPages; }
    const std::map<uint32_t, LimitRecord>& getLimitRecords() const { return m_mapLimits; }
    uint32_t getCurrentPage() const { return m_uCurrentPage; }
    int64_t getUpdateTime() const { return m_nUpdateTime; }

protected:
    void pageChanged(cocos2d::CCObject* sender, unsigned page, bool needsVisibleSender);
    void subscribeStore();
    void unsubscribeStore();
    void showGoods(cocos2d::CCNode* cell, const StoreGoodsAttribute& goods);
    void showLimit(cocos2d::CCNode* cell, const StoreGoodsAttribute& goods);
    // Labels of the cells about to go are forgotten.
    void forgetLimitLabels();

    CommonPageScroll* m_pPageScroll;
    std::vector<cocos2d::CCNode*> m_vTabNodes;
    std::vector<StorePage> m_vPages;
    std::map<uint32_t, LimitRecord> m_mapLimits;
    uint32_t m_uCurrentPage;
    int64_t m_nUpdateTime;
    // The store and hero this screen follows (taken off again in the destructor).
    QMStore* m_pStore;
    stl::shared_ptr<QMHeroUnit> m_pHero;
};

}  // namespace Tessarine

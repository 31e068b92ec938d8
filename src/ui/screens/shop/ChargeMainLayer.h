#pragma once
// The charge screen: the server's money products as a grid of cells and the
// hero's VIP progress towards the next level. Every charge button of the
// game leads here.

#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace cocos2d {
class CCSprite;
}  // namespace cocos2d

namespace Tessarine {

class CCPurchaseInterface;
class CommonGrid;
class CProgressTimer;

class ChargeMainLayer : public CommonLayer {
public:
    static constexpr int kScrollTag = 32001;
    static constexpr int kGridTag = 32003;
    static constexpr int kProgressTag = 1051;
    static constexpr int kProgressLabelTag = 1052;
    static constexpr int kRemainLabelTag = 1053;
    // Placeholders of the current-level and next-level badges.
    static constexpr int kCurrentBadgeHolderTag = 11805;
    static constexpr int kNextBadgeHolderTag = 11806;
    static constexpr int kCurrentBadgeTag = 100;
    static constexpr int kNextBadgeTag = 101;
    static constexpr int kBadgeZOrder = 12;
    static constexpr int kCloseButtonTag = 13701;
    // Parts of a goods cell.
    static constexpr int kCellTitleTag = 11800;
    static constexpr int kCellDescTag = 11801;
    static constexpr int kCellPriceTag = 11802;
    static constexpr int kCellPictureTag = 2222;
    static constexpr int kCellMarkTag = 11805;
    static constexpr int kCellMarkLabelTag = 11807;
    // The action tag of the progress run, so a newer run replaces it.
    static constexpr int kProgressActionTag = 1051;
    static constexpr float kProgressSeconds = 1.0f;
    static const char* const kCellTemplate;   // "ChargeGoodsCtrl"
    static const char* const kBoughtChannel;  // "nimbo"
    static const char* const kBadgeFormat;    // "ui/image/function/vip/vip%d.png"
    static const char* const kLoadingText;    // "正在加载中，请稍等。"

    ChargeMainLayer();
    ~ChargeMainLayer() override;

    bool initAfterCreate() override;
    // "btnCallback", "ChargeOpenVIP", "ChargeOpenStore" after the base's names.
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void btnCallback(cocos2d::CCObject* sender);
    void btnVIPCallBack(cocos2d::CCObject* sender);
    void btnOpenShop(cocos2d::CCObject* sender);
    // As the X: the screen lies over other screens that claim the key too.
    void keyBackClicked() override;

    // The goods, then the VIP progress.
    void OnOpenChargeMain();
    void refreshChargeGoods();
    void updateHeroVip();
    // A cell's click: buy the goods, and always the loading notice.
    void OnStoreGoodsClicked(int, unsigned int index, bool);

    CommonGrid* getGoodsGrid() const { return m_pGoodsGrid; }
    cocos2d::CCSprite* getCurrentBadge() const { return m_pCurrentBadge; }
    cocos2d::CCSprite* getNextBadge() const { return m_pNextBadge; }

protected:
    // The list the grid shows; held, so a list the application replaces
    // stays valid until the next refresh.
    CCPurchaseInterface* m_pPurchase;
    CommonGrid* m_pGoodsGrid;
    CProgressTimer* m_pProgress;
    cocos2d::CCNode* m_pProgressLabel;
    cocos2d::CCNode* m_pRemainLabel;
    // The badge placeholders, found before any cell exists: the cells use
    // tag 11805 for their mark.
    cocos2d::CCNode* m_pCurrentHolder;
    cocos2d::CCNode* m_pNextHolder;
    cocos2d::CCSprite* m_pCurrentBadge;
    cocos2d::CCSprite* m_pNextBadge;
};

}  // namespace Tessarine

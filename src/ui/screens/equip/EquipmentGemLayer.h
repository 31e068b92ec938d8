#pragma once
// The gem screen: the holes of the piece chosen on the forge screen (inlay,
// dismount, dig, merge in place) and the compose panel (a gem, the gem it
// becomes, a count and its price), over one paged grid of the gem bag
// (wallet 4). The forge screen makes it as a child and tells it the slot and
// the panel.

#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/ItemIconCtl.h"
#include "unit/QMWallet.h"

namespace cocos2d {
class CCProgressTimer;
}

namespace Tessarine {

class CEquipmentForgeLayer;
class CommonGrid;
class CommonPageScroll;
class CTTFLabel;
class IconValueCtl;
class QMGoods;

// One hole of the chosen piece (template "gem", icon class 6).
class GemHoleItemCtl : public ItemIconCtl {
public:
    static const char* const kTemplate;      // "gem"
    static const char* const kHoleTemplate;  // "icon_hole"
    static constexpr int kInnerIconTag = 400;
    static constexpr int kTitleTag = 401;
    static constexpr int kValueTag = 402;
    static constexpr int kHoleImgTag = 4;
    static constexpr int kHoleImgZOrder = 10;

    GemHoleItemCtl();
    static GemHoleItemCtl* create();
    // A cell from the template, not attached; null when it does not build.
    static GemHoleItemCtl* createFromTemplate();

    void openItemDesc() override;
    void setHoleImg(bool diggable);
    bool isDiggable() const { return m_bDiggable; }
    ItemIconCtl* getInnerIcon();

protected:
    bool m_bDiggable;
};

class CEquipmentGemLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/equip/ui_config_equipment_gem.xml"
    static const char* const kCellTemplate;  // "common_item_icon"
    static constexpr int kBagTag = 17003;
    static constexpr int kHoleGridTag = 17011;
    static constexpr int kProgressTag = 1003;
    static constexpr int kInlayPanelTag = 17010;
    static constexpr int kComposePanelTag = 17020;
    static constexpr int kComposeExtraTag = 995;
    static constexpr int kHeldCountTag = 17028;
    static constexpr int kCopperPriceTag = 116013;
    static constexpr int kGoldPriceTag = 116014;
    static constexpr int kComposeCountTag = 1998;
    static constexpr int kGoldTag = 17026;
    static constexpr int kCopperTag = 17027;
    static constexpr int kSourceIconTag = 17021;
    static constexpr int kResultIconTag = 17023;
    static constexpr int kComposeButtonTag = 17024;
    static constexpr int kEmptyHintTag = 12;
    static constexpr int kMoverTag = 1005;
    static constexpr int kMoverStartTag = 1004;
    static constexpr int kEffectSizeTag = 1006;
    static constexpr int kHoleCount = 6;
    static constexpr unsigned short kSortPacket = 65;
    // Gold per hole already dug.
    static constexpr int kDigGoldPerHole = 10;

    CEquipmentGemLayer();
    ~CEquipmentGemLayer() override;
    static CEquipmentGemLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Called by the forge screen.
    void ShowCompose(bool compose, int equipSlot);
    void setChooseEquip(int slot);
    void SetParent(CEquipmentForgeLayer* forge) { m_pForge = forge; }
    void OnMoneyChanged(MoneyClassify kind, int value, int delta);
    void OnWalletChanged(QMWallet* wallet, WalletEvent kind, long value);
    // The dig-hole answer (76): the new hole's effect when it is the chosen slot.
    void showDigHoleAnimation(int unit, int slot);

    void OnGemWalletChanged(QMWallet* wallet, WalletEvent kind, long value);
    bool initBag(long count);
    bool updateGoods(long slot);
    void updateInlayData();
    void UpdateGem();
    void updateComposeData();
    void UpdateBaoShiNum(unsigned int count);

    void btnTabInlayCallback(cocos2d::CCObject* sender);
    void btnTabComposeCallback(cocos2d::CCObject* sender);
    void btnComposeCallback(cocos2d::CCObject* sender);
    void itemCallback_Inlay(cocos2d::CCObject* sender);
    void itemCallback_Compose(cocos2d::CCObject* sender);
    void itemCallback_DismountGem(cocos2d::CCObject* sender);
    void itemCallback_DigHole(cocos2d::CCObject* sender);
    void itemCallback_DoubleClick(cocos2d::CCObject* sender);
    void BtnSubTract(cocos2d::CCObject* sender);
    void BtnAdd(cocos2d::CCObject* sender);
    void BtnMax(cocos2d::CCObject* sender);
    void itemcallback_Gem_ComposeInlay(cocos2d::CCObject* sender);
    void itemcallback_Gem_AllCompose(cocos2d::CCObject* sender);
    // Message box answers: only the first button goes on.
    void onComposeInlayChargeGoldCallback(unsigned int buttons);
    void onAllComposeChargeGoldCallback(unsigned int buttons);
    void onChargeGoldCallback(unsigned int buttons);
    void onDigHoleSpendGoldCallback(unsigned int buttons);
    void ActionEnd();
    void EffectCallBack();

    int getChooseEquip() const { return m_nChooseEquip; }
    unsigned int getComposeGem() const { return m_nComposeGem; }
    unsigned int getComposeCount() const { return m_nComposeCount; }
    bool isInlayMode() const { return m_bInlayMode; }
    CommonGrid* getHoleGrid() const { return m_pHoleGrid; }
    CommonPageScroll* getBag() const { return m_pBag; }
    GemHoleItemCtl* getHole(int index) const;

protected:
    // The piece in the chosen slot of the hero's equipment, or empty.
    stl::shared_ptr<QMGoods> chosenPiece() const;
    // The gem bag slot a bag cell shows, or -1.
    int bagSlotOf(ItemIconCtl* icon) const;

    CommonPageScroll* m_pBag;
    CommonGrid* m_pHoleGrid;
    cocos2d::CCProgressTimer* m_pProgress;
    cocos2d::CCNode* m_pInlayPanel;
    cocos2d::CCNode* m_pComposePanel;
    cocos2d::CCNode* m_pComposeExtra;
    CTTFLabel* m_pHeldCount;
    IconValueCtl* m_pCopperPrice;
    IconValueCtl* m_pGoldPrice;
    CTTFLabel* m_pComposeCount;
    IconValueCtl* m_pGold;
    IconValueCtl* m_pCopper;
    ItemIconCtl* m_pSourceIcon;
    ItemIconCtl* m_pResultIcon;
    cocos2d::CCNode* m_pComposeButton;
    stl::shared_ptr<QMWallet> m_pGemWallet;
    int m_nChooseEquip;
    unsigned int m_nComposeGem;
    int m_nChooseHole;
    unsigned int m_nComposeCount;
    bool m_bInlayMode;
    CEquipmentForgeLayer* m_pForge;
};

}  // namespace Tessarine

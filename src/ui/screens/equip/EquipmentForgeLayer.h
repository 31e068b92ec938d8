#pragma once
// The forge screen: the six worn pieces of a unit as cells, and four tabs:
// forge (this screen's own view, node 910), advance (a child screen made on
// first use), gem inlay and gem compose (one gem screen, a child made when
// the forge screen is built). It tells the children the chosen slot, hands
// them money and wallet events, and owns the red dots of cells and tabs.
//
// EquipmentForgeLevCtl is one equipment cell, also used by the magic
// equipment screen.

#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/controls/CommonNode.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/UIProtocols.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class CEquipmentAdvancedLayer;
class CEquipmentGemLayer;
class CommonGrid;
class CTTFLabel;
class IconValueCtl;
class QMBuddyUnit;
class QMGoods;

// One equipment cell (template "equip_forge_ctl").
class EquipmentForgeLevCtl : public CommonNode, public CallbackNodeProtocol {
public:
    static const char* const kTemplate;             // "equip_forge_ctl"
    static const char* const kChooseFrameTemplate;  // "choose_frame"
    static constexpr unsigned int kTouchFlags = 0x60000E01u;
    static constexpr int kIconTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kHintTag = 3;
    static constexpr int kMagicLevTag = 4;
    static constexpr int kChooseFrameTag = 5;
    static constexpr int kBuyTag = 6;
    static constexpr int kForgeLevTag = 10;
    static constexpr int kQualityTag = 11;
    static constexpr int kRedDotTag = 30;
    static constexpr int kChooseFrameZOrder = 100;

    EquipmentForgeLevCtl();
    ~EquipmentForgeLevCtl() override;
    static EquipmentForgeLevCtl* create();
    // A cell from the template, not attached; null when it does not build.
    static EquipmentForgeLevCtl* createFromTemplate();

    // Fills the children for the goods (empty for an empty slot) with the
    // icon class (4 equipment, 8 magic equipment).
    virtual void setData(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent, ItemIconClassify iconClass);
    void setChoose(bool chosen);
    bool isChosen() const { return m_bChosen; }
    // The listener gets the cell and 0 for a click, 1 for the buy button.
    void setListener(cocos2d::CCObject* target, cocos2d::SEL_CallFuncND handler);
    // Shows or hides the red dot (child 30).
    void setNotifyVisible(bool visible);

    unsigned int rnOnNativeTouchEvent(const cocos2d::CCPoint& point, unsigned int event,
                                      cocos2d::CCTouch* touch) override;
    // "btnBuyEquipment": the buy button (child 6).
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void onBuyEquipment(cocos2d::CCObject* sender);

protected:
    void notify(void* data);
    // Child 6, directly or in the cell's menu.
    cocos2d::CCNode* buyButton();

    cocos2d::CCObject* m_pListener;
    cocos2d::SEL_CallFuncND m_pHandler;
    bool m_bChosen;
};

class CEquipmentForgeLayer : public CommonFullScreenFuncLayer, public CTabControlButtonDelegate {
public:
    static const char* const kLayoutPath;          // "ui/config/equip/ui_config_equipment_forge.xml"
    static const char* const kAdvancedLayoutPath;  // "ui/config/equip/ui_config_equipment_advanced.xml"
    static const char* const kGemLayoutPath;       // "ui/config/equip/ui_config_equipment_gem.xml"
    static const char* const kEffectTemplate;      // "btn_effect"
    static constexpr int kGridTag = 16002;
    static constexpr int kItemIconTag = 16003;
    static constexpr int kSecondIconTag = 16005;
    static constexpr int kValueTitleTag = 16004;
    static constexpr int kValueTag = 2041;
    static constexpr int kNextValueTag = 16006;
    static constexpr int kIncreaseTag = 16033;
    static constexpr int kForgeLevTag = 16007;
    static constexpr int kForgeLev2Tag = 2332;
    static constexpr int kNextLevTag = 16008;
    static constexpr int kNeedLevelTag = 2018;
    static constexpr int kNameTag = 2022;
    static constexpr int kRateTag = 16032;
    static constexpr int kCopperCostTag = 16013;
    static constexpr int kGoldCostTag = 16014;
    static constexpr int kCopperTag = 16010;
    static constexpr int kGoldTag = 16011;
    static constexpr int kEffectAnchorTag = 16019;
    static constexpr int kProgressTag = 1003;
    static constexpr int kForgeButtonTag = 16017;
    static constexpr int kForgeViewTag = 910;
    static constexpr int kEffectSizeTag = 1006;
    static constexpr int kGoldCheckTag = 2013;
    static constexpr int kTabsTag = 17004;
    static constexpr int kForgeTabTag = 16021;
    static constexpr int kAdvanceTabTag = 16022;
    static constexpr int kGemTabTag = 16020;
    static constexpr int kComposeTabTag = 16023;
    static constexpr int kTabDotTag = 3;
    static constexpr int kTabEffectTag = 77777;
    static constexpr int kCellCount = 6;

    CEquipmentForgeLayer();
    ~CEquipmentForgeLayer() override;
    static CEquipmentForgeLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    bool BeforeUnitBtnActive(unsigned int index) override;

    void setChoosedBuddyId(int unit);
    // Activates a tab; false without a tab bar or when the tab is refused.
    bool setChooseIndex(unsigned int tab);
    unsigned int getChooseIndex();
    void setChooseEquip(int slot);
    void updateEquipmentGrid();
    void updateEquipmentData();
    void SetTabNotifyVisible();
    void SetForgeNotifyVisible();
    void SetAdvancedNotifyVisible();
    void SetGemNotifyVisible();
    void SetComposeNotifyVisible();
    // The forge result (78): 0 success, 1 failure.
    void PlayAnimate(const unsigned int& result);
    // Functions 8 to 11 only: the attention effect on that function's tab.
    void setMainBtnEffect(OpenMainBtnClassify function, bool on);
    // A click on a unit (kind 1) chooses that unit when the hero has it.
    void OnBuddyClicked(int tag, unsigned int touchKind);
    void VisibleAll();

    void OnMoneyChanged(MoneyClassify kind, int value, int change);
    void OnWalletChanged(QMWallet* wallet, WalletEvent kind, long slot);
    void OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>& buddy, BuddyEvent kind, int value);
    void OnEquipClicked(cocos2d::CCNode* cell, void* data);

    void btnForgeCallback(cocos2d::CCObject* sender);
    void btnGoToForge(cocos2d::CCObject* sender);
    void btnAdvanced(cocos2d::CCObject* sender);
    void btnGoToGemCallback(cocos2d::CCObject* sender);
    void btnCompose(cocos2d::CCObject* sender);
    void btnOpen(cocos2d::CCObject* sender);
    void btnNothing(cocos2d::CCObject* sender);

    int getChoosedBuddy() const { return m_nChoosedBuddy; }
    int getChoosedEquip() const { return m_nChoosedEquip; }
    int getGoldFlag() const { return m_nGoldFlag; }
    CEquipmentGemLayer* getGemLayer() const { return m_pGemLayer; }
    CEquipmentAdvancedLayer* getAdvancedLayer() const { return m_pAdvancedLayer; }
    CommonGrid* getGrid() const { return m_pGrid; }
    // The cell of a slot (1 to 6), or null.
    EquipmentForgeLevCtl* getCell(int slot) const;

protected:
    void bindWallet(const stl::shared_ptr<QMWallet>& wallet);
    void showEmptyState();
    void showLastLevel();
    void setTabDot(int tabTag, bool visible);
    void subscribeMoney();
    // The success effect's scale: the icon's width over node 1006's.
    float successEffectScale();
    void unsubscribeMoney();
    void unsubscribeHero();

    CommonGrid* m_pGrid;
    int m_nChoosedBuddy;
    int m_nChoosedEquip;
    bool m_bResetPending;
    int m_nHoleCount;
    int m_nGoldFlag;
    stl::shared_ptr<QMWallet> m_pWallet;
    CEquipmentGemLayer* m_pGemLayer;
    CEquipmentAdvancedLayer* m_pAdvancedLayer;
    CTabControlButton* m_pTabs;
    ItemIconCtl* m_pItemIcon;
    ItemIconCtl* m_pSecondIcon;
    CTTFLabel* m_pValueTitle;
    CTTFLabel* m_pValue;
    CTTFLabel* m_pNextValue;
    CTTFLabel* m_pIncrease;
    CTTFLabel* m_pForgeLev;
    CTTFLabel* m_pForgeLev2;
    CTTFLabel* m_pNextLev;
    CTTFLabel* m_pNeedLevel;
    CTTFLabel* m_pName;
    CTTFLabel* m_pRate;
    IconValueCtl* m_pCopperCost;
    IconValueCtl* m_pGoldCost;
    IconValueCtl* m_pCopper;
    IconValueCtl* m_pGold;
    cocos2d::CCNode* m_pEffectAnchor;
    // The heroes whose money and buddy events this screen is subscribed to.
    stl::shared_ptr<QMHeroUnit> m_pMoneyHero;
    stl::shared_ptr<QMHeroUnit> m_pBuddyHero;
};

}  // namespace Tessarine

#pragma once
// The advance tab of the forge screen: the chosen worn piece, the piece it
// becomes (its record's "GuidForge"), the forge level it needs, the material
// and the prices, and the advance request (77).

#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/screens/equip/EquipmentForgeLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class CommonGrid;
class QMBuddyUnit;

// The screen's own equipment cell: the forge cell with the forge level
// ("强化等级 %d 级") in child 3 instead of the advance hint, and without the
// forge-level label and the quality frame.
class EquipmentAdvancedLevCtl : public EquipmentForgeLevCtl {
public:
    static EquipmentAdvancedLevCtl* create();
    // A cell from the "equip_forge_ctl" template, not attached; null when it does not build.
    static EquipmentAdvancedLevCtl* createFromTemplate();

    void setData(stl::shared_ptr<QMGoods> goods, cocos2d::CCNode* descParent, ItemIconClassify iconClass) override;
};

class CEquipmentAdvancedLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;  // "ui/config/equip/ui_config_equipment_advanced.xml"
    static constexpr int kGridTag = 116002;
    static constexpr int kItemIconTag = 116003;
    static constexpr int kTargetIconTag = 116005;
    static constexpr int kMaterialIconTag = 116004;
    static constexpr int kTargetValueTag = 116006;
    static constexpr int kForgeLevTag = 116007;
    static constexpr int kNeedForgeLevTag = 116008;
    static constexpr int kMaterialCountTag = 116009;
    static constexpr int kNextGradeTag = 116012;
    static constexpr int kValueTitleTag = 116020;
    static constexpr int kNeedForgeTextTag = 2018;
    static constexpr int kNeedLevelTextTag = 2019;
    static constexpr int kNameTag = 2022;
    static constexpr int kTargetNameTag = 2023;
    static constexpr int kForgeLev2Tag = 2034;
    static constexpr int kNeedForgeLev2Tag = 2036;
    static constexpr int kValueTag = 2220;
    static constexpr int kNeedForgeLev3Tag = 2223;
    static constexpr int kMaterialNameTag = 2225;
    static constexpr int kGradeTag = 2230;
    static constexpr int kFollowingNeedTag = 16008;
    static constexpr int kCopperCostTag = 116013;
    static constexpr int kGoldCostTag = 116014;
    static constexpr int kCopperTag = 116011;
    static constexpr int kGoldTag = 116010;
    static constexpr int kAnchorTag = 116019;
    static constexpr int kProgressTag = 1003;
    static constexpr int kAdvanceButtonTag = 116017;
    static constexpr int kEffectSizeTag = 1006;
    // Wallet_EquipAdvanced's error code for a material shortage.
    static constexpr int kMaterialShortCode = -100;

    CEquipmentAdvancedLayer();
    ~CEquipmentAdvancedLayer() override;
    static CEquipmentAdvancedLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void setChoosedEquipId(int slot);
    void updateEquipmentData();
    void OnMoneyChanged(MoneyClassify kind, int value, int change);
    void OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>& buddy, BuddyEvent kind, int value);
    void OnWalletChanged(QMWallet* wallet, WalletEvent kind, long slot);
    void OnEquipClicked(cocos2d::CCNode* cell, void* data);
    void btnAdvancedCallback(cocos2d::CCObject* sender);

    int getChoosedBuddy() const { return m_nChoosedBuddy; }
    int getChoosedEquip() const { return m_nChoosedEquip; }

protected:
    void showEmptyState();
    // The target piece, its costs and grades cleared (no next grade to show).
    void clearTarget();
    // Binds the chosen unit's equipment wallet (none: unbinds).
    void bindWallet();
    void unbindWallet();
    void subscribeMoney();
    void unsubscribeMoney();
    // The screen's own cells from the bound wallet.
    void updateCells();
    // The hole-gain toast when the chosen slot's piece has more holes than the
    // piece last shown.
    void toastHoleGain();
    // The forge screen this view belongs to, or null.
    CEquipmentForgeLayer* forgeParent();

    int m_nChoosedBuddy;
    int m_nChoosedEquip;
    CommonGrid* m_pGrid;
    // The chosen unit's equipment wallet, bound while shown.
    stl::shared_ptr<QMWallet> m_pWallet;
    // The hero whose buddy (for life) and money (while shown) events we hear.
    stl::shared_ptr<QMHeroUnit> m_pHero;
    bool m_bMoneySubscribed;
    // InlaySlotCount of the piece last shown.
    int m_nHoleCount;
};

}  // namespace Tessarine

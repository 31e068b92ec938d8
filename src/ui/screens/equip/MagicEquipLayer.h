#pragma once
// The magic equipment screen: whose pieces (the hero or a buddy), the four
// magic slots (7 to 10) of that unit, their stats, the star-up and grade-up
// panels, and the magic equipment bag (wallet 5). A piece's forge level is
// its progress: grade = level / 6, stars = level % 6.

#include "base/shared_ptr.h"
#include "cocos2d/CCNode.h"
#include "cocos2d/CCObject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

class BuddyIconCtl;
class CommonGrid;
class CommonPageScroll;
class EquipmentForgeLevCtl;
class QMEquipableUnit;
class CTabControlButton;
class QMBuddyUnit;
class QMGoods;

class CMagicEquipLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;    // "ui/config/equip/ui_config_equipment_magicequip.xml"
    static const char* const kBuddyTemplate; // "common_buddy_icon"
    static constexpr int kUnitScrollTag = 18001;
    static constexpr int kSlotGridTag = 18002;
    static constexpr int kBagTag = 18003;
    static constexpr int kTabsTag = 18004;
    static constexpr int kStatFirstTag = 18005;
    static constexpr int kGradePanelTag = 18050;
    static constexpr int kStarPanelTag = 18010;
    static constexpr int kGoldTag = 18080;
    static constexpr int kCrystalTag = 18081;
    static constexpr int kGuideHiddenTag = 18082;
    static constexpr int kGuideStarTag = 18083;
    static constexpr int kStarGoldButtonTag = 18033;
    static constexpr int kGradeCrystalButtonTag = 18072;
    static constexpr int kGradeGoldButtonTag = 18073;
    static constexpr int kGradeIconTag = 18051;
    static constexpr int kGradeNextIconTag = 18054;
    static constexpr int kGradeStatTag = 18052;
    static constexpr int kGradeNextStatTag = 18055;
    static constexpr int kGradeLevTag = 18053;
    static constexpr int kGradeNextLevTag = 18056;
    static constexpr int kGradePriceTag = 18070;
    static constexpr int kGradeHintTag = 18074;
    static constexpr int kStarSrcButtonTag = 18032;
    static constexpr int kStarIconTag = 18011;
    static constexpr int kStarMaterialIconTag = 18012;
    static constexpr int kStarNextIconTag = 18013;
    static constexpr int kStarStatTag = 18014;
    static constexpr int kStarNextStatTag = 18015;
    static constexpr int kStarLevTag = 18016;
    static constexpr int kStarNextLevTag = 18017;
    static constexpr int kStarMaterialCountTag = 18030;
    static constexpr int kFirstSlot = 7;
    static constexpr int kSlotCount = 4;
    static constexpr int kStarTab = 0;
    static constexpr int kGradeTab = 1;
    static constexpr unsigned short kUseGoodsPacket = 69;
    static constexpr unsigned short kSortPacket = 65;
    // Main button whose validity shows the star-up guide node.
    static constexpr int kGuideMainBtn = 5203;

    CMagicEquipLayer();
    ~CMagicEquipLayer() override;
    static CMagicEquipLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    void updateBuddyGrid();
    void setChoosedBuddyId(int index);
    void updateEquipmentGrid();
    void updateAttShow();
    void updateLevUpData();
    void updateStarUpData();
    void updateGuidBtn();
    bool initBag(long count);
    bool updateGoods(long slot);

    void OnBuddyChanged(const stl::shared_ptr<QMBuddyUnit>& buddy, BuddyEvent kind, int value);
    void OnMoneyChanged(MoneyClassify kind, int value, int change);
    void OnMagicEquipWalletChanged(QMWallet* wallet, WalletEvent kind, long value);
    void OnWalletChanged(QMWallet* wallet, WalletEvent kind, long value);
    void OnBuddyClicked(int tag, unsigned int touchKind);
    void OnEquipClicked(cocos2d::CCNode* cell, void* data);

    void btnTabLevUpCallback(cocos2d::CCObject* sender);
    void btnTabStarUpCallback(cocos2d::CCObject* sender);
    void btnUpLevByGhostPoinCallback(cocos2d::CCObject* sender);
    void btnUpLevByGoldCallback(cocos2d::CCObject* sender);
    void btnUpStarBySrcCallback(cocos2d::CCObject* sender);
    void btnUpStarByGoldCallback(cocos2d::CCObject* sender);
    void btnMineField2Callback(cocos2d::CCObject* sender);
    void btnDungeonCallback(cocos2d::CCObject* sender);
    void itemCallback_Equip(cocos2d::CCObject* sender);
    void itemCallback_Unequip(cocos2d::CCObject* sender);
    void itemCallback_LevUp(cocos2d::CCObject* sender);
    void itemCallback_StarUp(cocos2d::CCObject* sender);
    // Message box answers: only the first button goes on.
    void onSpendGoldUpLevCallback(unsigned int buttons);
    void onSpendGoldUpStarCallback(unsigned int buttons);

    int getChoosedBuddy() const { return m_nChoosedBuddy; }
    int getChoosedSlot() const { return m_nChoosedSlot; }
    bool isRebuildPending() const { return m_bRebuild; }

protected:
    // The unit icon with that tag, or null.
    BuddyIconCtl* getUnitIcon(int tag) const;
    // The cell of a magic slot (7 to 10), or null.
    EquipmentForgeLevCtl* getSlotCell(int slot) const;
    void markSlot(int slot);
    stl::shared_ptr<QMEquipableUnit> chosenUnit() const;
    // The piece in the chosen slot of the chosen unit, or empty.
    stl::shared_ptr<QMGoods> chosenPiece() const;
    bool forgeChosen(bool gradeUp, bool byGold);
    void askGold(bool gradeUp);
    // A paid step; the charge prompt when it is refused.
    void payGold(bool gradeUp);
    void sendUseGoods(unsigned int wallet, int slot);
    void chooseFromPiece(cocos2d::CCObject* sender, int tab);

    CommonPageScroll* m_pUnitScroll;
    CommonGrid* m_pSlotGrid;
    CommonPageScroll* m_pBag;
    CTabControlButton* m_pTabs;
    cocos2d::CCNode* m_pGradePanel;
    cocos2d::CCNode* m_pStarPanel;
    int m_nChoosedBuddy;
    int m_nChoosedSlot;
    bool m_bRebuild;
    stl::shared_ptr<QMWallet> m_pUnitWallet;
    stl::shared_ptr<QMWallet> m_pBagWallet;
    // The hero whose buddy and money events hold this screen.
    stl::shared_ptr<QMHeroUnit> m_pEventHero;
};

}  // namespace Tessarine

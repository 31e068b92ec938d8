/*
 * Declares two layout-driven layers that find their labels, bars and buttons by the integer tags
 * listed in each class. The attribute page holds plain pointers to the reset and upgrade dialogs,
 * while the reset dialog takes its pet through setDatas. Both react to the hero's pet events, and
 * the reset dialog also listens to a wallet. The hero and the wallet are held as weak pointers, so
 * neither layer keeps them alive and each use has to lock them first.
 */
#pragma once
// The pet screen's attribute page: everything about the selected pet (name,
// quality, level and experience bar, model, aptitudes, attributes, the
// hero's share and the combat value) and its action buttons; and the reset
// dialog that re-rolls the pet's aptitudes for a material.

#include "base/shared_ptr.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

// Forward declarations are enough because these types appear here only behind pointers and
// shared_ptr references. PetResetLayer needs one as well, since the page names it before its
// definition below. Code that calls through these pointers must include the full headers.
class ActionShape;
class PetResetLayer;
class PetUpgradeLayer;
class QMPetUnit;

class PetAttributeLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kUpgradeLayoutPath;  // "ui/config/pet/ui_config_pet_upgrade.xml"
    static const char* const kResetLayoutPath;    // "ui/config/pet/ui_config_pet_reset.xml"
    // These values have to agree with the tags in the page's layout. The numbering has gaps, so
    // address an element by its constant and don't compute it from a neighbour.
    static constexpr int kLevelTag = 20002;
    static constexpr int kNameTag = 20003;
    static constexpr int kQualityTag = 20004;
    static constexpr int kModelTag = 20006;
    static constexpr int kCarriedMarkTag = 20007;
    static constexpr int kShareTag = 20008;
    static constexpr int kStrengthTag = 20009;
    static constexpr int kIntelligenceTag = 20010;
    static constexpr int kMuscleTag = 20011;
    static constexpr int kCombatTag = 20012;
    static constexpr int kStrengthShareTag = 20013;
    static constexpr int kIntelligenceShareTag = 20014;
    static constexpr int kMuscleShareTag = 20015;
    static constexpr int kAptitudeSumTag = 20017;
    static constexpr int kStrengthAptTag = 20018;
    static constexpr int kIntelligenceAptTag = 20019;
    static constexpr int kPhysiqueAptTag = 20020;
    static constexpr int kExpBarTag = 23000;
    static constexpr int kExpLabelTag = 23001;
    static constexpr int kGobbleUpButtonTag = 22000;
    static constexpr int kCarryButtonTag = 22001;
    static constexpr int kRestButtonTag = 22002;
    static constexpr int kResetButtonTag = 22003;

    PetAttributeLayer();
    ~PetAttributeLayer() override;
    static PetAttributeLayer* create();

    void setVisible(bool visible) override;
    // Fails without a lead hero (logged).
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // tag >= 0 that element, -1 all of them.
    void updateDatas(int tag);
    // Takes a single element's tag, whereas updateDatas also accepts -1 for the whole page.
    void updateData(int tag);
    void updatePetAtt();
    void cleanDatas();
    void setBattleBtnState(bool canCarry);
    void DisableBtns();
    // The parameter list must match the delegate type of the hero's petEvent. What the two ints
    // mean depends on the event kind, so check the kind before reading them.
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);

    // menu_selector casts these handlers to SEL_MenuHandler, so they must keep the single
    // CCObject* parameter. With a different list the cast could still compile and the call would
    // go wrong at run time.
    void btnPetUpgradeCallback(cocos2d::CCObject* sender);
    void btnPetBattleCallback(cocos2d::CCObject* sender);
    void btnPetCancelBattleCallback(cocos2d::CCObject* sender);
    void btnPetResetCallback(cocos2d::CCObject* sender);

    ActionShape* getModel() const { return m_pModel; }
    PetResetLayer* getResetLayer() const { return m_pResetLayer; }
    PetUpgradeLayer* getUpgradeLayer() const { return m_pUpgradeLayer; }

protected:
    // Plain pointers that hold no reference of their own, so they are valid only while the node
    // tree or another owner keeps the objects alive.
    ActionShape* m_pModel;
    PetResetLayer* m_pResetLayer;
    PetUpgradeLayer* m_pUpgradeLayer;
    // The hero OnPetChanged is subscribed to.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;
};

class PetResetLayer : public CommonFullScreenFuncLayer {
public:
    // Four rows follow one pattern: row i has its current value at 2001 + 3i, then the rolled
    // panel and the rolled label, with the range label at 2100 + i. Intelligence is row 2: 2007,
    // 2008, 2009 and 2102.
    static constexpr int kNameTag = 1001;
    static constexpr int kSumTag = 2001;
    static constexpr int kStrengthTag = 2004;
    static constexpr int kIntelligenceTag = 2007;
    static constexpr int kPhysiqueTag = 2010;
    // The rolled part: panels and their labels.
    static constexpr int kSumPanelTag = 2002;
    static constexpr int kSumRolledTag = 2003;
    static constexpr int kSumRangeTag = 2100;
    static constexpr int kStrengthPanelTag = 2005;
    static constexpr int kStrengthRolledTag = 2006;
    static constexpr int kStrengthRangeTag = 2101;
    static constexpr int kIntelligencePanelTag = 2008;
    static constexpr int kIntelligenceRolledTag = 2009;
    static constexpr int kIntelligenceRangeTag = 2102;
    static constexpr int kPhysiquePanelTag = 2011;
    static constexpr int kPhysiqueRolledTag = 2012;
    static constexpr int kPhysiqueRangeTag = 2103;
    static constexpr int kMaterialIconTag = 3001;
    static constexpr int kMaterialNameTag = 3002;
    static constexpr int kMaterialCountTag = 3003;
    static constexpr int kRollButtonTag = 4001;
    static constexpr int kSureButtonTag = 4002;
    static constexpr int kCancelButtonTag = 4003;

    PetResetLayer();
    ~PetResetLayer() override;
    static PetResetLayer* create();

    void setVisible(bool visible) override;
    // Fails without a lead hero.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    void keyBackClicked() override;

    void setDatas(const stl::shared_ptr<QMPetUnit>& pet);
    // Takes the three rolled aptitudes only. The rolled sum has its own label but is not passed
    // in.
    void setChangeDatas(unsigned int strength, unsigned int intelligence, unsigned int physique);
    void updateData();
    void SetResetEnable(bool enable);
    void OnPetChanged(const stl::shared_ptr<QMPetUnit>& pet, PetEvent event, int a, int b);
    // Must keep the parameter list of the wallet's changeEvent delegate.
    void OnWalletChanged(QMWallet* wallet, WalletEvent kind, long slot);

    void btnResetCallback(cocos2d::CCObject* sender);
    void btnBuyCallback(cocos2d::CCObject* sender);
    void btnSureCallback(cocos2d::CCObject* sender);
    void btnCancelCallback(cocos2d::CCObject* sender);

protected:
    // The hero the two subscriptions are on.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;

private:
    // The backpack whose changes update the material count.
    stl::weak_ptr<QMWallet> m_wpWallet;
};

}  // namespace Tessarine

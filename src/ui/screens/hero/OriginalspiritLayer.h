#pragma once
// The original spirit screen: the hero's trainable figure, four training
// modes with their costs, the roll the server sends (accepted or dropped),
// the level progress; and the dialog that tells where potential and training
// pills come from.

#include "base/shared_ptr.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

class ActionShape;
class COriginalspiritGetResourceLayer;
class CRuleLayer;
class IconValueCtl;
class QMCultureGodSubject;

class OriginalspiritLayer : public CommonFullScreenFuncLayer {
public:
    static const char* const kLayoutPath;          // "ui/config/pet/ui_config_originalspirit.xml"
    static const char* const kResourceLayoutPath;  // "ui/config/pet/ui_config_getoriginalsprit.xml"
    static const char* const kFigureFile;          // "hero/daohun/daohun.act"
    // Radio tags of the four modes.
    static constexpr int kRadioTenGold = 994;
    static constexpr int kRadioTenCopper = 995;
    static constexpr int kRadioOneGold = 996;
    static constexpr int kRadioOneCopper = 997;
    static constexpr int kStageTag = 970;
    static constexpr int kPillCostTag = 990;
    static constexpr int kCopperCostTag = 991;
    static constexpr int kGoldCostTag = 992;
    // Stat rows (child 1 title, child 2 change, child 3 value).
    static constexpr int kManaRowTag = 982;
    static constexpr int kMagicDefenceRowTag = 983;
    static constexpr int kMagicDamageRowTag = 984;
    static constexpr int kLifeRowTag = 986;
    static constexpr int kPhysicDefenceRowTag = 987;
    static constexpr int kPhysicDamageRowTag = 988;
    static constexpr int kLevelRowTag = 989;
    static constexpr int kOwnOnlyTag = 1001;
    static constexpr int kProgressTag = 1003;
    // The potential icon, and the progress text label.
    static constexpr int kPotentialTag = 1004;
    static constexpr int kNetChangeTag = 1005;
    static constexpr int kGoldTag = 10711;
    static constexpr int kCopperTag = 10712;
    static constexpr int kPillTag = 10713;
    static constexpr int kPillGainTag = 10714;
    static constexpr int kAcceptTag = 10720;
    static constexpr int kDiscardTag = 10721;
    static constexpr int kTrainTag = 10722;

    OriginalspiritLayer();
    ~OriginalspiritLayer() override;
    static OriginalspiritLayer* create();

    // Fails without the player's own hero.
    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Ignored for a null hero; another hero's spirit is view-only.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    void UpdateRadio();
    void btnSelect(cocos2d::CCObject* radio);
    // Tag 0: the remembered radio tag.
    void UpdateCoumseData(unsigned int radioTag);
    void UpdateProgress();
    void SetAttriValue(const unsigned int& tag);
    void ShowChangeValue(const unsigned int& tag, bool show);
    void UpdateAttriValue();
    void UpdateShowAttriValue(bool show);
    // A roll arrived.
    void StartcultureSuccess();
    // The roll was applied.
    void CultureOk();
    void OnMoneyChanged(MoneyClassify kind, int amount, int delta);
    void OnSingleValueChange(SingleValueClassify kind, int value, int delta);

    void btnHatch(cocos2d::CCObject* sender);
    void btnHatchOK(cocos2d::CCObject* sender);
    void btnHatchCancel(cocos2d::CCObject* sender);
    void btnDesc(cocos2d::CCObject* sender);
    void btnAddqianneng(cocos2d::CCObject* sender);
    void btnAddpeiyangdan(cocos2d::CCObject* sender);

    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_pMaster; }
    int getMode() const { return m_nMode; }
    int getChosenRadio() const { return m_nChosenRadio; }
    int getNetChange() const { return m_nNetChange; }
    ActionShape* getFigure() const { return m_pFigure; }
    CRuleLayer* getRuleLayer() const { return m_pRuleLayer; }
    COriginalspiritGetResourceLayer* getResourceLayer() const { return m_pResourceLayer; }

protected:
    stl::shared_ptr<QMHeroUnit> m_pMaster;
    IconValueCtl* m_pGold;
    IconValueCtl* m_pCopper;
    IconValueCtl* m_pPill;
    int m_nNetChange;
    int m_nMode;
    int m_nRememberedRadio;
    ActionShape* m_pFigure;
    IconValueCtl* m_pPotential;
    int m_nChosenRadio;
    CRuleLayer* m_pRuleLayer;
    COriginalspiritGetResourceLayer* m_pResourceLayer;

private:
    // The chosen mode as btnSelect makes it, by radio tag.
    void selectRadio(int radioTag);
    // Accept and discard on, train off (a roll shown), or the other way round.
    void setRollButtons(bool rollShown);
    // The master's subject; null without a master or subject.
    QMCultureGodSubject* subject() const;

    // The hero whose events the screen follows.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;
};

class COriginalspiritGetResourceLayer : public CommonFullScreenFuncLayer {
public:
    static constexpr int kPotentialTextTag = 1010;
    static constexpr int kPotentialButtonTag = 1011;
    static constexpr int kPillButtonTag = 1012;
    static constexpr int kPillTextTag = 1013;
    // The world maps searched for a stage to clear.
    static constexpr unsigned int kFirstMap = 2;
    static constexpr unsigned int kLastMap = 8;

    COriginalspiritGetResourceLayer();
    ~COriginalspiritGetResourceLayer() override;
    static COriginalspiritGetResourceLayer* create();

    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // 0 the potential page, 1 the training pill page; others do nothing.
    void setVisibleLayer(unsigned int page);
    void btnGo(cocos2d::CCObject* sender);
    void btnGopenyuandan(cocos2d::CCObject* sender);

    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_pMaster; }

protected:
    stl::shared_ptr<QMHeroUnit> m_pMaster;
};

}  // namespace Tessarine

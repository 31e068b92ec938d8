#pragma once
// The famous-person dialog: the persons of one dynasty as cards, the
// details of one, and the visit, formation and assist-skill pages behind its
// main tabs. The famous-person packet handlers update every famous screen
// through it.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "cocos2d/ccTypes.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"
#include "ui/screens/hero/FamousVisitTexts.h"
#include "unit/QMFamousUnit.h"
#include "unit/QMHeroUnit.h"

namespace cocos2d {
class CCNode;
}

namespace Tessarine {

class CFamousFormationLayer;
class CFamousPersonSubject;
class CFamousSkillLayer;
class CFamousVisitLayer;
class CTTFLabel;
class CommonPageScroll;
class FamousAttribute;
class FamousInfoLayer;
class FamousItemIconCtl;
class MissionAnimateAttribute;

class CFamousLayer : public CommonFullScreenFuncLayer, public CTabControlButtonDelegate {
public:
    static const char* const kLayoutPath;          // "ui/config/ui_famous_layer.xml"
    static const char* const kInfoLayoutPath;      // "ui/config/ui_config_famous_info_layer.xml"
    static const char* const kVisitLayoutPath;     // "ui/config/ui_famous_visit.xml"
    static const char* const kFormationLayoutPath; // "ui/config/ui_famous_formation.xml"
    static const char* const kCardTemplate;        // "common_famous_icon"
    static const char* const kEffectTemplate;      // "btn_effect"
    static const char* const kVisitAddKey;         // "Affirm/Cfamous/BtnVisitADD/flg"
    static constexpr int kGridTag = 102100;
    static constexpr int kRosterPanelTag = 963;
    static constexpr int kDynastyTabsTag = 17006;
    static constexpr int kMainTabsTag = 17004;
    static constexpr int kVisitTabTag = 17009;
    static constexpr int kFormationTabTag = 17008;
    static constexpr int kSkillTabTag = 17007;
    static constexpr int kTabDotTag = 3;
    static constexpr int kUpgradeEffectTag = 77777;
    static constexpr int kVisitCountTag = 908;
    static constexpr int kBoughtVisitsTag = 907;
    static constexpr int kVisitPanelTag = 909;
    // Card parts.
    static constexpr int kCardNameTag = 6;
    static constexpr int kCardRelationTag = 7;
    static constexpr int kCardStateTag = 8;
    static constexpr int kCardHeadTag = 13;
    static constexpr int kHeadImageTag = 1235;
    // Card event kind of "btnExchange".
    static constexpr unsigned int kExchangeEvent = 2;
    static constexpr unsigned int kDynastyCount = 7;
    static constexpr unsigned int kQualityCount = 6;
    // Guide steps.
    static constexpr int kGuideCardStep = 400;

    CFamousLayer();
    ~CFamousLayer() override;
    static CFamousLayer* create();

    // Shows without the full-screen dialog's opening sound.
    void setVisible(bool visible) override;
    // Fails without the player's own hero or the grid.
    bool initAfterCreate() override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    bool BeforeUnitBtnActive(unsigned int index) override;

    // Ignored for a null hero.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    void ShowIndexFamous(unsigned int page);
    void ShowFamous(unsigned int id);
    void OpenFamousInfoDialog(unsigned int id);
    void SetTabIndex(unsigned int index);
    void SetFamousSkillTabVisible(bool visible);
    void UpdateVisitUI();
    void SetTabNotifyVisible();
    void UpdateData(bool animated);
    void InitHeadPhoto(bool animated);
    // Fills card index for a person; false when the index is outside the grid.
    bool InitHeadPhotoIcon(const _GUID& guid, unsigned int index, bool, const QMFamousUnit* unit,
                           const FamousAttribute* record);
    void SetChaoDat(unsigned int page);
    // Visit times request (256).
    void SynTime();

    // ---- class-wide tables ----
    static void InitQualityColor();
    static kdx_singlebyte::XString GetFamousStateString(unsigned int state);
    static cocos2d::ccColor3B GetColorByQuality(unsigned int quality);
    // A relation bar: value over threshold in percent, full past the
    // threshold, empty without one.
    static float RelationPercent(uint32_t value, uint32_t threshold);
    // "value/threshold" in the format given, both numbers bounded to int.
    static kdx_singlebyte::XString RelationText(const char* format, uint32_t value, uint32_t threshold);
    // Quality highest first; persons without a record last (the card and
    // visit orders).
    static bool _CmpQuality(const stl::shared_ptr<QMFamousUnit>& a, const stl::shared_ptr<QMFamousUnit>& b);
    static std::vector<kdx_singlebyte::XString> m_QualityFormationColor;
    static std::vector<kdx_singlebyte::XString> m_QualityColorHeadBg;
    static std::vector<kdx_singlebyte::XString> m_QualityProgressColorBg;
    static std::vector<cocos2d::ccColor3B> m_vecColor;

    // ---- animations ----
    // The meeting animation of a person under parent; a null animation
    // takes the record's own.
    void SetSelfAnimateID(const FamousAttribute* record, cocos2d::CCNode* parent, const _GUID& animation);
    static void SetMissionAnimateAttribute(MissionAnimateAttribute* animation, const FamousAttribute* record);
    void CallBackAnimate();
    void PlayAnimate(unsigned int id, unsigned int state, unsigned int value);
    void ActionEnd();

    // ---- synchronising operations (the packet handlers call these) ----
    void SynExchangeRelationValue(const _GUID& guid, unsigned int value, bool animated);
    void SynRelationValue(const _GUID& guid, unsigned int value, bool, bool animated);
    void AddMakeList(const _GUID& guid, unsigned int a, unsigned int b);
    void SetAnimate(const _GUID& person, const _GUID& animation);
    void VisitStart(unsigned int type, unsigned int result, unsigned int id, unsigned int amount, const _GUID& goods,
                    unsigned int value);
    void VisitEnd(unsigned int id);
    void UpdateVisitData(unsigned int kind, unsigned int value);
    void UpdateVisitTime(unsigned int id, unsigned int seconds);
    void SynFormation(unsigned int formationId);

    // ---- events and handlers ----
    void OnSingleValueChanged(SingleValueClassify kind, int value, int delta);
    void OnEventChanged(int id, unsigned int kind);
    void OnFamousClicked(unsigned int id);
    void OnFamousInfoLayerClose();
    void VisitADDNumBtn(unsigned int flags);

    void btnTabMake(cocos2d::CCObject* sender);
    void btnTabNotMake(cocos2d::CCObject* sender);
    void btnTabjing(cocos2d::CCObject* sender);
    void btnTabsui(cocos2d::CCObject* sender);
    void btnTabtang(cocos2d::CCObject* sender);
    void btnTabsong(cocos2d::CCObject* sender);
    void btnTabyuan(cocos2d::CCObject* sender);
    void btnTabming(cocos2d::CCObject* sender);
    void btnTabqing(cocos2d::CCObject* sender);
    void btnFormation(cocos2d::CCObject* sender);
    void btnSkill(cocos2d::CCObject* sender);
    void btnVisitAdd(cocos2d::CCObject* sender);

    // ---- read by tests and the other famous screens ----
    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_pMaster; }
    CommonPageScroll* getGrid() const { return m_pGrid; }
    FamousInfoLayer* getInfoLayer() const { return m_pInfoLayer; }
    CFamousSkillLayer* getSkillLayer() const { return m_pSkillLayer; }
    CFamousVisitLayer* getVisitLayer() const { return m_pVisitLayer; }
    CFamousFormationLayer* getFormationLayer() const { return m_pFormationLayer; }
    unsigned int getCurrentPage() const { return m_nCurPage; }
    unsigned int getClickedId() const { return m_nClickedId; }
    // Card i of the grid, or null.
    FamousItemIconCtl* getCard(unsigned int index) const;
    unsigned int getCardCount() const;
    const std::vector<stl::shared_ptr<QMFamousUnit>>& getNotExchangeList() const { return m_NotExchange; }

protected:
    // The viewed hero's subject; null without one.
    CFamousPersonSubject* subject() const;
    // The lead hero's subject (red dots and purchases).
    static CFamousPersonSubject* leadSubject();
    bool isLeadMaster() const;
    // The dynasty button of page k sits at position 6 - k.
    void activateDynasty(unsigned int page);
    void selectDynasty(unsigned int page);
    // The card pass of ShowIndexFamous; withGuide also looks for step 400.
    void rebuildCards(bool withGuide);
    // The tab dots and the main screen's famous dot, from the player's own persons.
    void refreshNotices(const CFamousPersonSubject& lead);

    stl::shared_ptr<QMHeroUnit> m_pMaster;
    CommonPageScroll* m_pGrid;
    CFamousVisitLayer* m_pVisitLayer;
    CFamousFormationLayer* m_pFormationLayer;
    CFamousSkillLayer* m_pSkillLayer;
    FamousInfoLayer* m_pInfoLayer;
    cocos2d::CCNode* m_pRosterPanel;
    CTabControlButton* m_pDynastyTabs;
    CTabControlButton* m_pMainTabs;
    cocos2d::CCNode* m_pFormationTab;
    CTTFLabel* m_pVisitCount;
    cocos2d::CCNode* m_pVisitPanel;
    unsigned int m_nClickedId;
    unsigned int m_nCurPage;
    std::vector<stl::shared_ptr<QMFamousUnit>> m_NotExchange;
    unsigned int m_nAnimateId;
    unsigned int m_nAnimateState;
    unsigned int m_nAnimateValue;
    // The hero whose single values the dialog follows.
    stl::weak_ptr<QMHeroUnit> m_wpSubscribed;

private:
    // The current page's acquainted persons into exchanged and its persons
    // not yet acquainted into m_NotExchange, read afresh from the subject.
    void refreshLists(std::vector<stl::shared_ptr<QMFamousUnit>>& exchanged);
    // The shared script the meeting animation rewrote.
    famous_visit_texts::TalkBackup m_TalkBackup;
};

}  // namespace Tessarine

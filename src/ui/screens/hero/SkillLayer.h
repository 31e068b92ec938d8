#pragma once
// The skill screen: every skill family the hero's profession can have, by
// kind (active, passive, XP tab), in a paged grid with the learned families
// first; the chosen skill's description, next level and requirements; the
// upgrade and study buttons; and the page of the current kind that puts the
// skills on the battle keys. Another hero's skills are shown view-only.

#include <vector>

#include "base/shared_ptr.h"
#include "subject/QMSkillSubject.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CTabControlButton.h"
#include "ui/controls/CommonFullScreenFuncLayer.h"

namespace Tessarine {

class ActiveSkillsLayer;
class CTabControlButton;
class CommonPageScroll;
class IconValueCtl;
class PassiveSkillsLayer;
class QMHeroUnit;
class SkillIconCtl;
class XPSkillsLayer;

class CSkillLayer : public CommonFullScreenFuncLayer, public CTabControlButtonDelegate {
public:
    static const char* const kLayoutPath;         // "ui/config/skill/ui_config_skill.xml"
    static const char* const kActiveLayoutPath;   // "ui/config/skill/ui_config_skill_active.xml"
    static const char* const kPassiveLayoutPath;  // "ui/config/skill/ui_config_skill_passive.xml"
    static const char* const kXPLayoutPath;       // "ui/config/skill/ui_config_skill_xp.xml"
    static const char* const kCellTemplate;       // "common_skill_unit"
    static const char* const kRedDotTemplate;     // "notify_red_point"

    // Skill kinds of the three tabs.
    static constexpr int kKindActive = 0;
    static constexpr int kKindPassive = 1;
    static constexpr int kKindXP = 5;

    static constexpr int kTabsTag = 31001;
    static constexpr int kActiveTabTag = 31100;
    static constexpr int kPassiveTabTag = 31200;
    static constexpr int kTabDotTag = 3;
    static constexpr int kGridTag = 12001;
    static constexpr int kGoldTag = 10711;
    static constexpr int kCopperTag = 10712;
    static constexpr int kUpgradeTag = 10713;
    static constexpr int kStudyTag = 10714;
    static constexpr int kRequirementTitleTag = 10030;
    static constexpr int kCellDotTag = 99887766;

    // The description panel and its parts.
    static constexpr int kDescPanelTag = 103;
    static constexpr int kDescTag = 10002;
    static constexpr int kLevelTag = 10010;
    static constexpr int kDamageMulTag = 10011;
    static constexpr int kDamageTag = 10012;
    static constexpr int kEffectDescTag = 10013;
    static constexpr int kManaTag = 10014;
    static constexpr int kCDTag = 10015;
    static constexpr int kAlwaysHiddenTag = 10019;
    static constexpr int kNextLevelTag = 10020;
    static constexpr int kNextDamageMulTag = 10021;
    static constexpr int kNextDamageTag = 10022;
    static constexpr int kNextEffectDescTag = 10023;
    static constexpr int kNextManaTag = 10024;
    static constexpr int kNextCDTag = 10025;
    static constexpr int kMaxLevelTag = 10029;
    static constexpr int kRequireLevelTag = 10031;
    static constexpr int kCopperCostTag = 10032;
    static constexpr int kGoldCostTag = 10033;
    static constexpr int kItemIconTag = 10034;
    static constexpr int kItemCountTag = 10035;
    static constexpr int kOwnRequirementTag = 104;

    // Effect picture (ImgPath) over a learned or raised skill and a set key.
    static constexpr unsigned int kEffectImage = 24;
    static constexpr unsigned int kEffectMs = 1000;

    CSkillLayer();
    ~CSkillLayer() override;
    static CSkillLayer* create();

    bool initAfterCreate() override;
    void setVisible(bool visible) override;
    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;
    bool BeforeUnitBtnActive(unsigned int tab) override;
    void keyBackClicked() override;

    // A null hero is ignored; view-only unless hero is the player's own.
    void SetMaster(stl::shared_ptr<QMHeroUnit> hero);
    void switchChildLayer(int page, int skillId);
    void updateSkillGrid();
    void setSkillGrid(unsigned int skillId);
    void updateChoosedSkillDesc();
    void setChoosedSkillId(unsigned int id);
    void updateChooseFrame();
    void updateSetMark();
    void SetTabNotifyVisible();
    void setChoosedLayer(int page);
    void setVisibleUpBtn(bool learned);

    void OnSkillChanged(SkillEventClassify event, SkillClassify kind, unsigned int skillId, int value);
    void OnMoneyChanged(MoneyClassify kind, int amount, int delta);
    void OnSkillIconClicked(SkillIconCtl* cell, unsigned int touch);

    void tabActiveSkillsCallback(cocos2d::CCObject* sender);
    void tabPassiveSkillsCallback(cocos2d::CCObject* sender);
    void tabXPSkillsCallback(cocos2d::CCObject* sender);
    void btnUpgradeSkillCallBack(cocos2d::CCObject* sender);
    void btnStudySkillCallBack(cocos2d::CCObject* sender);

    int getKind() const { return m_nKind; }
    ActiveSkillsLayer* getActivePage() const { return m_pActivePage; }
    PassiveSkillsLayer* getPassivePage() const { return m_pPassivePage; }
    XPSkillsLayer* getXPPage() const { return m_pXPPage; }
    CTabControlButton* getTabs() const { return m_pTabs; }
    CommonPageScroll* getGrid() const { return m_pGrid; }
    unsigned int getChoosedSkillId() const { return m_nChoosedSkillId; }
    bool isGridStale() const { return m_bGridStale; }
    unsigned int getGuideCode() const { return m_nGuideCode; }
    const stl::shared_ptr<QMHeroUnit>& getMaster() const { return m_spMaster; }
    // The master is the player's own hero (the screen may change things).
    bool isOwnMaster() const;
    // Grid cell at index, or null (also for a cell of another kind).
    SkillIconCtl* getCell(unsigned int index) const;

protected:
    void subscribeMoney();
    void unsubscribeMoney();
    void unsubscribeSkills();
    // Hands the chosen id to the page of the current kind.
    void passChoiceToPage();
    // The first guide step of the show that may be offered, on its grid cell.
    void offerShowGuide();
    // The first cell showing a record of that family (SkillAttribute::FamilyGuid), or null.
    SkillIconCtl* cellOfFamily(const _GUID& family) const;
    // The cell at index, built and added when there is none; created is set then.
    SkillIconCtl* cellAt(unsigned int index, bool& created);
    // unit is on a shortcut key (active tab) or in a passive slot (other tabs).
    bool inReferenceSlots(const stl::shared_ptr<QMSkillUnit>& unit) const;

    int m_nKind;
    ActiveSkillsLayer* m_pActivePage;
    PassiveSkillsLayer* m_pPassivePage;
    XPSkillsLayer* m_pXPPage;
    CTabControlButton* m_pTabs;
    IconValueCtl* m_pGoldIcon;
    IconValueCtl* m_pCopperIcon;
    CommonPageScroll* m_pGrid;
    unsigned int m_nChoosedSkillId;
    bool m_bGridStale;
    // Follow-up guide step << 16 | skill id; 0 for none.
    unsigned int m_nGuideCode;
    stl::shared_ptr<QMHeroUnit> m_spMaster;
    // The subject OnSkillChanged is subscribed to (weak: the hero may go first).
    stl::weak_ptr<QMSkillSubject> m_wpSubscribed;
    // The hero OnMoneyChanged is subscribed to.
    stl::weak_ptr<QMHeroUnit> m_wpMoneyHero;
};

}  // namespace Tessarine

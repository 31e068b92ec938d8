/*
 * Runs the skill screen of one hero, the player's own or a viewed one: a tab bar, one grid shared
 * by the active, passive and XP pages, and two currency icons. A tab leads through
 * switchChildLayer, which sets the kind, shows its page and has updateSkillGrid fill the cells; a
 * tapped cell becomes the chosen id, which is handed on to the page. Learning and upgrading are
 * requested from the hero's skill subject, and OnSkillChanged redraws when its events arrive.
 * initAfterCreate has to run before SetMaster, since it finds the tabs and the grid that
 * SetMaster's page switch fills.
 */
#include "ui/screens/hero/SkillLayer.h"

#include <string>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "cocos2d/CCCommon.h"
#include "cocos2d/CCGeometry.h"
#include "map/ShapeFunction.h"
#include "tables/CsvTables.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/CommonUtil.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/NotifyRedPoint.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/entry/TipInfoLayer.h"
#include "ui/screens/hero/SkillPages.h"
#include "ui/screens/hero/SkillRules.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "ui/screens/main/NotifyManager.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace skilllayer_detail {

using kdx_singlebyte::XString;

const char* const kNoNodeLog = "CSkillLayer::initAfterCreate faild : cannot find node by tag[%d]";
const unsigned int kToastSeconds = 3;
const int kSkillFunction = 12;
// Indexed by tab: 0 active, 1 passive, 2 XP. BeforeUnitBtnActive asks whether the function with
// this number is open to the player.
const int kTabFunctions[] = {12, 13, 16};
// Used for a tab index of 3 or more. A negative page cast to unsigned lands here too.
const int kOtherTabFunction = 48;
// Guide steps offered on show, in order; each has its follow-up at step + 1.
const unsigned int kShowGuideSteps[] = {300, 320, 310, 340};
// Not among the steps offered on show: OnSkillChanged shows it after a passive skill is learned.
const unsigned int kPassiveGuideStep = 330;
// The follow-up of step 320, shown on this screen itself; the follow-ups of 300, 310 and 340 below
// are shown on the active page instead.
const unsigned int kScreenFollowUpStep = 321;
const unsigned int kActivePageFollowUps[] = {301, 311, 341};
const unsigned int kClick = 1;
const unsigned int kDoubleClick = 2;
const int kNoMark = -1;

// Null without an application or a lead hero, so callers test the result before use.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Gives null for a node of another type as well as for a missing one, so one null test covers
// both.
template <class T>
T* Find(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<T*>(NodeUtil::getDeepChildByTag(root, tag));
}

void Toast(const char* text) { TipInfoLayer::create(text, kToastSeconds, false); }

// 0 stands for an empty cell or one without a record. Code that compares the result with a chosen
// id has to rule out 0 first, or empty cells would count as chosen.
unsigned int RecordId(const SkillIconCtl* cell) {
    return cell && cell->getSkill() ? cell->getSkill()->ID : 0;
}

// The one-shot success picture centred on a widget.
void PlayEffect(cocos2d::CCNode* on) {
    if (!on) return;
    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    if (!ui) return;
    const XString path = ui->get_ImgPath(CSkillLayer::kEffectImage);
    if (path.IsEmpty()) return;
    // The point is half the widget's own size, so a widget of 100 by 80 gets the picture at (50,
    // 40).
    const cocos2d::CCSize size = on->getContentSize();
    ShapeFunction::AddDelayRemoveShape(on, path, cocos2d::CCPoint(size.width / 2, size.height / 2),
                                       static_cast<int>(CSkillLayer::kEffectMs), 1.0f, false);
}

// The dot is made the first time it has to show and is only hidden afterwards. Hiding on a cell
// that has none does nothing.
void SetCellDot(SkillIconCtl* cell, bool visible) {
    cocos2d::CCNode* dot = cell->getChildByTag(CSkillLayer::kCellDotTag);
    if (visible && !dot) {
        NotifyRedPoint* made =
            UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<NotifyRedPoint>(CSkillLayer::kRedDotTemplate,
                                                                                  nullptr);
        if (made && made->initialization(cell, CtrlShape_Inset)) {
            // Over the lock and the marks, which the cell adds above its own parts.
            cell->reorderChild(made, SkillIconCtl::kChooseZOrder + 1);
            dot = made;
        }
    }
    if (dot) dot->setVisible(visible);
}

// The visible mark itself is the state read here: updateSkillGrid sets it from checkSkillCanLearn,
// and OnSkillIconClicked uses it to decide whether a tap also learns.
bool CanLearnMarkOn(SkillIconCtl* cell) {
    cocos2d::CCNode* mark = NodeUtil::getDeepChildByTag(cell, SkillIconCtl::kCanLearnTag);
    return mark && mark->isVisible();
}

// Reads the lead hero and not the hero shown, so looking at another hero leaves the player's own
// reminder on the main screen correct.
void SetMainSkillDot() {
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    CMainGameLayer* main = MainLayer();
    if (!hero || !hero->skillSubject || !main || !main->GetNotifyManager()) return;
    main->GetNotifyManager()->SetNotifyVisible(kSkillFunction, hero->skillSubject->IsShowNotify());
}

// Only switches a dot the tab already has; a tab without one is left alone.
void SetTabDot(CTabControlButton* tabs, int tabTag, bool visible) {
    cocos2d::CCNode* tab = tabs ? NodeUtil::getDeepChildByTag(tabs, tabTag) : nullptr;
    if (cocos2d::CCNode* dot = tab ? tab->getChildByTag(CSkillLayer::kTabDotTag) : nullptr) dot->setVisible(visible);
}

}  // namespace skilllayer_detail

const char* const CSkillLayer::kLayoutPath = "ui/config/skill/ui_config_skill.xml";
const char* const CSkillLayer::kActiveLayoutPath = "ui/config/skill/ui_config_skill_active.xml";
const char* const CSkillLayer::kPassiveLayoutPath = "ui/config/skill/ui_config_skill_passive.xml";
const char* const CSkillLayer::kXPLayoutPath = "ui/config/skill/ui_config_skill_xp.xml";
const char* const CSkillLayer::kCellTemplate = "common_skill_unit";
const char* const CSkillLayer::kRedDotTemplate = "notify_red_point";

CSkillLayer::CSkillLayer()
    : m_nKind(kKindActive),
      m_pActivePage(nullptr),
      m_pPassivePage(nullptr),
      m_pXPPage(nullptr),
      m_pTabs(nullptr),
      m_pGoldIcon(nullptr),
      m_pCopperIcon(nullptr),
      m_pGrid(nullptr),
      m_nChoosedSkillId(0),
      m_bGridStale(false),
      m_nGuideCode(0) {}

CSkillLayer::~CSkillLayer() {
    unsubscribeMoney();
    unsubscribeSkills();
    m_spMaster.reset();
}

CSkillLayer* CSkillLayer::create() {
    CSkillLayer* layer = new CSkillLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// ---- subscriptions ----

void CSkillLayer::subscribeMoney() {
    // Money is followed for the lead hero, whichever hero the screen shows. If the lead hero has
    // changed since the last call, the old one is unsubscribed first, also when there is no new
    // one.
    const stl::shared_ptr<QMHeroUnit> hero = skilllayer_detail::LeadHero();
    if (m_wpMoneyHero.lock() != hero) unsubscribeMoney();
    if (!hero) return;
    // A repeated subscription is ignored by the event.
    hero->moneyEvent += QMHeroUnit::MoneyEvent::DelegateType(this, &CSkillLayer::OnMoneyChanged);
    m_wpMoneyHero = hero;
}

void CSkillLayer::unsubscribeMoney() {
    // The weak pointer neither keeps the hero alive nor dangles: if the hero is already gone, its
    // event went with it and only the pointer is reset.
    if (const stl::shared_ptr<QMHeroUnit> hero = m_wpMoneyHero.lock())
        hero->moneyEvent -= QMHeroUnit::MoneyEvent::DelegateType(this, &CSkillLayer::OnMoneyChanged);
    m_wpMoneyHero = stl::weak_ptr<QMHeroUnit>();
}

void CSkillLayer::unsubscribeSkills() {
    if (const stl::shared_ptr<QMSkillSubject> subject = m_wpSubscribed.lock())
        subject->event -= QMSkillSubject::SkillEvent::DelegateType(this, &CSkillLayer::OnSkillChanged);
    m_wpSubscribed = stl::weak_ptr<QMSkillSubject>();
}

// ---- building ----

bool CSkillLayer::initAfterCreate() {
    using namespace skilllayer_detail;
    m_bGridStale = false;
    // Cleared so that switchChildLayer builds each page again on its first visit.
    m_pActivePage = nullptr;
    m_pPassivePage = nullptr;
    m_pXPPage = nullptr;
    m_nChoosedSkillId = 0;
    m_nGuideCode = 0;

    m_pTabs = Find<CTabControlButton>(this, kTabsTag);
    // Only the tabs are required. The grid and the icons may be absent, and the code that uses
    // them tests for null.
    if (!m_pTabs) return false;
    m_pTabs->setDelegate(this);

    // Holds the last missing tag only: with both the grid and the copper icon absent, just the
    // copper tag is logged.
    int missing = 0;
    m_pGrid = Find<CommonPageScroll>(this, kGridTag);
    if (!m_pGrid) missing = kGridTag;
    m_pGoldIcon = Find<IconValueCtl>(this, kGoldTag);
    if (!m_pGoldIcon) missing = kGoldTag;
    m_pCopperIcon = Find<IconValueCtl>(this, kCopperTag);
    if (!m_pCopperIcon) missing = kCopperTag;
    if (missing != 0) cocos2d::CCLog(kNoNodeLog, missing);
    return true;
}

cocos2d::SEL_MenuHandler CSkillLayer::getMenuSelectorFunc(const char* name) {
    if (name) {
        struct Entry {
            const char* name;
            cocos2d::SEL_MenuHandler handler;
        };
        // Maps handler names to methods. A name not listed here, or a null one, goes on to the
        // base class.
        static const Entry entries[] = {
            {"tabPassiveSkills", menu_selector(CSkillLayer::tabPassiveSkillsCallback)},
            {"tabActiveSkills", menu_selector(CSkillLayer::tabActiveSkillsCallback)},
            {"tabXPSkills", menu_selector(CSkillLayer::tabXPSkillsCallback)},
            {"btnUpgradeSkill", menu_selector(CSkillLayer::btnUpgradeSkillCallBack)},
            {"btnStudySkill", menu_selector(CSkillLayer::btnStudySkillCallBack)},
        };
        for (const Entry& entry : entries)
            if (std::string(name) == entry.name) return entry.handler;
    }
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

// ---- master and pages ----

bool CSkillLayer::isOwnMaster() const {
    if (!m_spMaster) return false;
    // Compares identity, not content: the master is the player's own only if both pointers share
    // the same hero object. Upgrading, learning, learnable marks and the check for opened
    // functions all depend on this.
    return m_spMaster == skilllayer_detail::LeadHero();
}

void CSkillLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    // A null hero is ignored and the previous master stays. The new one is stored before the page
    // switch below, because the switch reads it for its checks and for the grid.
    if (!hero) return;
    m_spMaster = hero;
    // One subject at a time: the screen outlives a viewed hero, and a left
    // subscription would call into a destroyed screen.
    if (m_wpSubscribed.lock() != m_spMaster->skillSubject) unsubscribeSkills();
    if (m_spMaster->skillSubject) {
        m_spMaster->skillSubject->event += QMSkillSubject::SkillEvent::DelegateType(this, &CSkillLayer::OnSkillChanged);
        m_wpSubscribed = m_spMaster->skillSubject;
    }
    switchChildLayer(0, 0);
    // A viewed hero can only be looked at, so the two buttons are disabled and the player's
    // currencies hidden. Both are set on every call, which restores them when the player's own
    // hero comes back.
    const bool own = isOwnMaster();
    if (CMenuTTFLabel* upgrade = skilllayer_detail::Find<CMenuTTFLabel>(this, kUpgradeTag)) upgrade->setEnabled(own);
    if (CMenuTTFLabel* study = skilllayer_detail::Find<CMenuTTFLabel>(this, kStudyTag)) study->setEnabled(own);
    if (m_pGoldIcon) m_pGoldIcon->setVisible(own);
    if (m_pCopperIcon) m_pCopperIcon->setVisible(own);
}

// Page is 0 active, 1 passive, 2 XP; skillId above 0 asks for that skill to be chosen, 0 for the
// default choice. Each page is created on its first visit and then kept, shown or hidden.
void CSkillLayer::switchChildLayer(int page, int skillId) {
    CLeadInfoLayer::Close(nullptr);
    if (m_pActivePage) m_pActivePage->setVisible(false);
    if (m_pPassivePage) m_pPassivePage->setVisible(false);
    if (m_pXPPage) m_pXPPage->setVisible(false);
    if (!BeforeUnitBtnActive(static_cast<unsigned int>(page))) return;
    setVisibleUpBtn(false);

    UIXMLMgr* ui = UIXMLMgr::sharedUIXMLMgr();
    switch (page) {
    // The kind has to be set before updateSkillGrid and passChoiceToPage run, since both pick
    // their data by it.
    case 2:
        m_nKind = kKindXP;
        if (!m_pXPPage && ui) m_pXPPage = ui->createLayerWithXmlByPath<XPSkillsLayer>(kXPLayoutPath, this);
        if (m_pXPPage) m_pXPPage->setVisible(true);
        break;
    case 1:
        m_nKind = kKindPassive;
        if (!m_pPassivePage && ui)
            m_pPassivePage = ui->createLayerWithXmlByPath<PassiveSkillsLayer>(kPassiveLayoutPath, this);
        if (m_pPassivePage) {
            m_pPassivePage->setVisible(true);
            m_pPassivePage->SetMaster(m_spMaster);
        }
        break;
    case 0:
        m_nKind = kKindActive;
        if (!m_pActivePage && ui)
            m_pActivePage = ui->createLayerWithXmlByPath<ActiveSkillsLayer>(kActiveLayoutPath, this);
        if (m_pActivePage) {
            m_pActivePage->setVisible(true);
            m_pActivePage->updateSkillShortcutKey(m_spMaster);
        }
        break;
    default:
        return;
    }

    setChoosedLayer(page);
    // 0 makes updateSkillGrid choose a default: the first learned family in the profession's
    // order, or else the first of the sorted skills not yet learned. Keeping the old id would
    // carry a choice over from another tab.
    m_nChoosedSkillId = 0;
    updateSkillGrid();

    // The match is by family because the cell may show another level than the one asked for: if
    // the id given is that of level 1 and the hero has level 5, the cell's level 5 id is chosen.
    // setChoosedSkillId passes the choice to the page itself, so only the other branch calls
    // passChoiceToPage.
    const SkillAttribute* wanted = skillId > 0 && m_pGrid ? skillrules::RecordOf(static_cast<unsigned int>(skillId)) : nullptr;
    if (wanted) {
        const unsigned int count = m_pGrid->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i) {
            SkillIconCtl* cell = getCell(i);
            if (cell && cell->getSkill() && cell->getSkill()->FamilyGuid() == wanted->FamilyGuid())
                setChoosedSkillId(cell->getSkill()->ID);
        }
    } else {
        passChoiceToPage();
    }
    // Comes after the grid is filled, because the marks are worked out from the units bound to the
    // cells.
    updateSetMark();
}

void CSkillLayer::passChoiceToPage() {
    // Only the page of the current kind is told; another page gets its choice when it is switched
    // to.
    switch (m_nKind) {
    case kKindActive:
        if (m_pActivePage) m_pActivePage->setChoosedSkillId(m_nChoosedSkillId);
        break;
    case kKindPassive:
        if (m_pPassivePage) m_pPassivePage->setChoosedSkillId(m_nChoosedSkillId);
        break;
    case kKindXP:
        if (m_pXPPage) m_pXPPage->setChoosedSkillId(m_nChoosedSkillId);
        break;
    default:
        break;
    }
}

void CSkillLayer::setChoosedLayer(int page) {
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (!m_pTabs || page < 0) return;
    if (m_pTabs->getChoosedIndex() == static_cast<unsigned int>(page)) return;
    m_pTabs->activateBtn(static_cast<unsigned int>(page), true);
}

bool CSkillLayer::BeforeUnitBtnActive(unsigned int tab) {
    using namespace skilllayer_detail;
    // Another hero's skills are only looked at: every tab is allowed.
    if (!isOwnMaster()) return true;
    // The tab index doubles as the page number, so switchChildLayer and the tab control go through
    // the same check. A closed function shows its opening rule as a toast and refuses the switch.
    const int function = tab < 3 ? kTabFunctions[tab] : kOtherTabFunction;
    const OpenMainBtnClassify classify = static_cast<OpenMainBtnClassify>(function);
    if (m_spMaster->IsFuncOpened(classify)) return true;
    Toast(m_spMaster->GetFuncOpenRuleDescription(classify).c_str());
    return false;
}

// ---- showing ----

void CSkillLayer::setVisible(bool visible) {
    using namespace skilllayer_detail;
    if (!visible) {
        // Read before the base call and cleared at the end, so the flag counts for one hide only.
        // That hide leaves an open guide alone; later ones close it.
        const bool firstHide = skipNextHideAnimation;
        CommonFullScreenFuncLayer::setVisible(false);
        unsubscribeMoney();
        if (!firstHide) CLeadInfoLayer::Close(nullptr);
        skipNextHideAnimation = false;
        return;
    }
    CommonFullScreenFuncLayer::setVisible(true);
    // Set when a skill was learned. The rebuild waits for the next show and happens once.
    if (m_bGridStale) {
        m_bGridStale = false;
        updateSkillGrid();
    }
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    // Money events are not followed while hidden, so both amounts are fetched anew on each show. A
    // delta of 0 keeps the icons from blinking.
    if (hero) {
        OnMoneyChanged(MoneyClassify_Copper, hero->GetCurrency(MoneyClassify_Copper), 0);
        OnMoneyChanged(MoneyClassify_Gold, hero->GetCurrency(MoneyClassify_Gold), 0);
    }
    subscribeMoney();
    if (m_pTabs && m_pTabs->getChoosedIndex() == 0)
        if (CMainGameLayer* main = MainLayer()) main->setMainBtnEffect(static_cast<OpenMainBtnClassify>(kSkillFunction), false);
    CLeadInfoLayer::Close(nullptr);
    offerShowGuide();

    // This only turns dots on; turning them off is left to SetTabNotifyVisible, which runs after
    // skill events.
    if (hero && hero->skillSubject && hero->skillSubject->IsShowNotify()) {
        if (hero->skillSubject->IsShowActiveNotify()) SetTabDot(m_pTabs, kActiveTabTag, true);
        if (hero->skillSubject->IsShowPassiveNotify()) SetTabDot(m_pTabs, kPassiveTabTag, true);
    }
}

void CSkillLayer::offerShowGuide() {
    // A negative answer from CheckShow passes on to the next step. The step's row names in value2
    // the grid index of the cell to point at, and a locked or empty cell ends the offer.
    for (unsigned int step : skilllayer_detail::kShowGuideSteps) {
        if (CLeadInfoLayer::CheckShow(step, this) < 0) continue;
        // Only the first step that may show is offered.
        const LeadInfoAttribute* row = CLeadInfoLayer::GetLeadInfoAtt(step);
        const int index = row ? row->value2 : -1;
        SkillIconCtl* cell = index >= 0 ? getCell(static_cast<unsigned int>(index)) : nullptr;
        if (!cell || cell->isLocked() || !cell->getSkill()) return;
        // The code packs the follow-up step into the high bits and the low 16 bits of the skill id
        // below them. Step 300 on skill 70000 gives 301 above and 4464 below; OnSkillIconClicked
        // takes the two apart again.
        if (CLeadInfoLayer::ShowLead(step, static_cast<unsigned int>(-1), 0, 0, cell, nullptr))
            m_nGuideCode = ((step + 1) << 16) + (cell->getSkill()->ID & 0xFFFFu);
        return;
    }
}

void CSkillLayer::keyBackClicked() {
    if (AppDelegate* app = sharedAppDelegate()) app->popTopmostUI(this, false);
}

// ---- the grid ----

SkillIconCtl* CSkillLayer::getCell(unsigned int index) const {
    if (!m_pGrid) return nullptr;
    return dynamic_cast<SkillIconCtl*>(m_pGrid->getUnit(index));
}

// The family stays the same while the id changes with the level, so this finds a skill's cell even
// when the cell still holds the previous level's record.
SkillIconCtl* CSkillLayer::cellOfFamily(const _GUID& family) const {
    if (!m_pGrid) return nullptr;
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        SkillIconCtl* cell = getCell(i);
        if (cell && cell->getSkill() && cell->getSkill()->FamilyGuid() == family) return cell;
    }
    return nullptr;
}

SkillIconCtl* CSkillLayer::cellAt(unsigned int index, bool& created) {
    // An existing cell is reused as it is. The click listener is added only to a new cell, so
    // refreshing the grid doesn't add it again.
    if (SkillIconCtl* cell = getCell(index)) return cell;
    SkillIconCtl* cell = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<SkillIconCtl>(kCellTemplate, nullptr);
    if (!cell) return nullptr;
    if (!m_pGrid->addUnit(cell, index, true, false)) return nullptr;
    cell->clickEvent += KDX::MultDelegate<void(SkillIconCtl*, unsigned int)>::DelegateType(
        this, &CSkillLayer::OnSkillIconClicked);
    // Only ever set to true: the caller starts with false and learns after its loop whether pages
    // have to be placed again.
    created = true;
    return cell;
}

bool CSkillLayer::inReferenceSlots(const stl::shared_ptr<QMSkillUnit>& unit) const {
    const QMSkillSubject* subject = m_spMaster ? m_spMaster->skillSubject.get() : nullptr;
    if (!subject || !unit) return false;
    // Active skills are looked for on the shortcut keys, any other kind in the passive slots. The
    // result limits the upgrade dot to skills that are in use.
    for (unsigned int k = 0; k < QMSkillSubject::c_ShortcutKeys; ++k) {
        const stl::shared_ptr<QMSkillUnit> held =
            m_nKind == kKindActive ? subject->GetConfigSkill(k) : subject->GetPassiveSkill(k);
        if (held == unit) return true;
    }
    return false;
}

void CSkillLayer::updateSkillGrid() {
    if (!m_pGrid || !m_spMaster || !m_spMaster->skillSubject) return;
    const QMSkillSubject& subject = *m_spMaster->skillSubject;
    const HeroAttribute* profession = m_spMaster->heroAttribute;
    const std::vector<_GUID>* families = nullptr;
    if (profession) {
        const HeroAttribute::LearnSkillMap::const_iterator found =
            profession->LearnSkills.find(static_cast<SkillClassify>(m_nKind));
        if (found != profession->LearnSkills.end()) families = &found->second;
    }
    // Without a profession, or without skills of this kind for it, the grid is emptied, and the
    // description is still refreshed.
    if (!families) {
        m_pGrid->clear();
        updateChoosedSkillDesc();
        return;
    }

    std::vector<stl::shared_ptr<QMSkillUnit>> learned;
    std::vector<const SkillAttribute*> notLearned;
    // Learned families keep the profession's order. A unit without a record counts as not learned
    // and is shown through its family's record.
    for (const _GUID& family : *families) {
        const stl::shared_ptr<QMSkillUnit> unit = subject.FindSameTypeSkill(family);
        if (unit && unit->GetSkillAttribute()) {
            learned.push_back(unit);
            // Only fills an empty choice, so a refresh after an event keeps what the player had
            // chosen.
            if (m_nChoosedSkillId == 0) m_nChoosedSkillId = unit->GetSkillAttribute()->ID;
        } else if (const SkillAttribute* first = skillrules::RecordOf(family)) {
            notLearned.push_back(first);
        }
    }
    skillrules::SortNotLearned(notLearned);
    if (m_nChoosedSkillId == 0 && !notLearned.empty() && notLearned.front()) m_nChoosedSkillId = notLearned.front()->ID;

    // Learnable marks are the player's own: never on another hero's grid.
    const bool markLearnable = m_nKind == kKindPassive && isOwnMaster();
    bool created = false;
    unsigned int filled = 0;
    const unsigned int total = static_cast<unsigned int>(learned.size() + notLearned.size());
    for (unsigned int i = 0; i < total; ++i) {
        SkillIconCtl* cell = cellAt(i, created);
        if (!cell) break;
        ++filled;
        if (i < learned.size()) {
            const stl::shared_ptr<QMSkillUnit>& unit = learned[i];
            const SkillAttribute* record = unit->GetSkillAttribute();
            cell->setBindUnit(unit);
            cell->setLocked(false);
            cell->setChoose(record->ID == m_nChoosedSkillId);
            // Reachable and affordable are separate: the cell shows both, but the dot needs an
            // affordable upgrade of a skill that is in a slot.
            const skillrules::LevelUpState state = skillrules::LevelUpStateOf(m_spMaster.get(), record);
            cell->setCanUpLev(state.reachable, state.affordable);
            skilllayer_detail::SetCellDot(cell, state.affordable && inReferenceSlots(unit));
            cell->setCanLearn(false);
        } else {
            // Cells continue after the learned ones: with 3 learned and 4 not learned skills, cell
            // 4 shows entry 1 of the second list.
            const SkillAttribute* record = notLearned[i - learned.size()];
            // Cells are reused, and this one may have shown a learned skill before. Both branches
            // therefore set every state, and the unit is dropped here because updateSetMark would
            // otherwise mark the cell by it.
            cell->setBindUnit(stl::shared_ptr<QMSkillUnit>());
            cell->setSkillAtt(record);
            cell->setLocked(true);
            cell->setChoose(record && record->ID == m_nChoosedSkillId);
            const bool learnable = markLearnable && checkSkillCanLearn(record);
            cell->setCanLearn(learnable);
            skilllayer_detail::SetCellDot(cell, learnable);
            cell->setCanUpLev(false, false);
        }
    }

    // Surplus cells go from the end, so the indexes of the others hold: with 8 cells and 5 filled,
    // cells 7, 6 and 5 are removed. The loop stops if a removal fails. Pages are placed again only
    // when cells were removed or created.
    unsigned int count = m_pGrid->getUnitCounts();
    if (count > filled) {
        while (count > filled && m_pGrid->removeUnit(count - 1)) count = m_pGrid->getUnitCounts();
        m_pGrid->placePages(true, true, 0);
    } else if (created) {
        m_pGrid->placePages(true, true, 0);
    }
    updateChoosedSkillDesc();
}

// Updates the one cell of a newly learned skill without rebuilding the grid: it unlocks the cell,
// drops the learnable mark and binds the unit. The binding stays as it was if the hero has no such
// skill.
void CSkillLayer::setSkillGrid(unsigned int skillId) {
    if (!m_pGrid) return;
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        SkillIconCtl* cell = getCell(i);
        if (!cell || skilllayer_detail::RecordId(cell) != skillId) continue;
        const SkillAttribute* record = cell->getSkill();
        cell->setLocked(false);
        cell->setCanLearn(false);
        const skillrules::LevelUpState state = skillrules::LevelUpStateOf(m_spMaster.get(), record);
        cell->setCanUpLev(state.reachable, state.affordable);
        if (m_spMaster && m_spMaster->skillSubject)
            if (const stl::shared_ptr<QMSkillUnit> unit = m_spMaster->skillSubject->FindSkill(skillId, false))
                cell->setBindUnit(unit);
        return;
    }
}

void CSkillLayer::setChoosedSkillId(unsigned int id) {
    m_nChoosedSkillId = id;
    int chosenIndex = -1;
    if (m_pGrid) {
        const unsigned int count = m_pGrid->getUnitCounts();
        for (unsigned int i = 0; i < count; ++i) {
            SkillIconCtl* cell = getCell(i);
            if (!cell) continue;
            // An id of 0 means no choice. Without the second test, cells that have no record would
            // all be framed.
            const bool chosen = skilllayer_detail::RecordId(cell) == id && id != 0;
            cell->setChoose(chosen);
            if (chosen && chosenIndex < 0) chosenIndex = static_cast<int>(i);
        }
    }
    updateChoosedSkillDesc();
    // The page is the index divided by the cells per page: with 8 to a page, cell 17 is on page 2,
    // counted from 0. The count is tested first because it is the divisor.
    if (m_pGrid && chosenIndex >= 0 && m_pGrid->getUnitCountsPerGridPage() > 0)
        m_pGrid->setChoosedPageIndex(static_cast<unsigned int>(chosenIndex) / m_pGrid->getUnitCountsPerGridPage(), true,
                                     true);
    passChoiceToPage();
}

// Redraws the frames alone; unlike setChoosedSkillId it neither turns the page nor refreshes the
// description nor tells the child page.
void CSkillLayer::updateChooseFrame() {
    if (!m_pGrid) return;
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        SkillIconCtl* cell = getCell(i);
        if (!cell) return;
        cell->setChoose(skilllayer_detail::RecordId(cell) == m_nChoosedSkillId && m_nChoosedSkillId != 0);
    }
}

void CSkillLayer::updateSetMark() {
    using namespace skilllayer_detail;
    if (!m_pGrid) return;
    // The marks are those of the hero shown, so a viewed hero's keys show too.
    const QMSkillSubject* subject = m_spMaster ? m_spMaster->skillSubject.get() : nullptr;
    if (!subject) {
        m_pGrid->clear();
        return;
    }
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        SkillIconCtl* cell = getCell(i);
        if (!cell) continue;
        const stl::shared_ptr<QMSkillUnit>& unit = cell->getBindUnit();
        // Active skills are marked with their key counted from 0, passive ones with their slot
        // plus 1, so passive slot 0 shows mark 1. The loop ends at the first match, so the lowest
        // key wins. Cells without a bound unit get no mark.
        int mark = kNoMark;
        if (unit) {
            for (unsigned int k = 0; k < QMSkillSubject::c_ShortcutKeys && mark == kNoMark; ++k) {
                if (m_nKind == kKindActive && subject->GetConfigSkill(k) == unit) mark = static_cast<int>(k);
                if (m_nKind == kKindPassive && subject->GetPassiveSkill(k) == unit) mark = static_cast<int>(k) + 1;
            }
            if (m_nKind == kKindXP && subject->GetXPSkill() == unit) mark = SkillIconCtl::kTickKey;
        }
        cell->setSkillUnitKey(mark);
    }
}

void CSkillLayer::SetTabNotifyVisible() {
    const stl::shared_ptr<QMHeroUnit> hero = skilllayer_detail::LeadHero();
    if (!m_pTabs || !hero || !hero->skillSubject) return;
    skilllayer_detail::SetTabDot(m_pTabs, kActiveTabTag, hero->skillSubject->IsShowActiveNotify());
    skilllayer_detail::SetTabDot(m_pTabs, kPassiveTabTag, hero->skillSubject->IsShowPassiveNotify());
}

// ---- events ----

void CSkillLayer::OnSkillChanged(SkillEventClassify event, SkillClassify, unsigned int skillId, int) {
    using namespace skilllayer_detail;
    // The screen may drop its last other reference while it refreshes.
    retain();
    // Each case does only what its event needs and then breaks to the shared refresh below. A
    // return from here would skip the release that balances the retain above.
    switch (event) {
    case SEC_Learned: {
        m_bGridStale = true;
        setSkillGrid(skillId);
        setChoosedSkillId(m_nChoosedSkillId);
        // The effect follows the grid's refresh below: the learned family
        // moves up among the learned ones, so its cell changes.
        break;
    }
    case SEC_LevelChanged: {
        const SkillAttribute* chosen = skillrules::RecordOf(m_nChoosedSkillId);
        const SkillAttribute* raised = skillrules::RecordOf(skillId);
        // Families are compared because the chosen id still belongs to the old level while skillId
        // names the new one. For another family only the shared refresh applies.
        if (chosen && raised && chosen->FamilyGuid() == raised->FamilyGuid()) {
            if (SkillIconCtl* cell = cellOfFamily(raised->FamilyGuid())) {
                PlayEffect(cell);
                if (m_spMaster && m_spMaster->skillSubject)
                    cell->setBindUnit(m_spMaster->skillSubject->FindSkill(skillId, false));
                const skillrules::LevelUpState state = skillrules::LevelUpStateOf(m_spMaster.get(), raised);
                cell->setCanUpLev(state.reachable, state.affordable);
                // The dot is taken off here rather than hidden; SetCellDot makes a new one when it
                // is due again.
                if (!state.affordable) cell->removeChildByTag(kCellDotTag, true);
                cell->setCanLearn(false);
                SetMainSkillDot();
            }
            // Moves the choice to the new level's id. With the old id, the refresh below would
            // find no cell to frame, as it compares ids.
            setChoosedSkillId(skillId);
        }
        CLeadInfoLayer::Close(nullptr);
        break;
    }
    case SEC_ShortcutKey:
        if (m_pActivePage) {
            m_pActivePage->updateSkillShortcutKey(m_spMaster);
            m_pActivePage->updateeffectsetkey(skillId);
        }
        updateSetMark();
        break;
    case SEC_PassiveSlot:
        if (m_pPassivePage) m_pPassivePage->updateKey(PassiveSkillsLayer::kAllSlots);
        updateSetMark();
        break;
    case SEC_XPSkill:
        // The grid's refresh keeps the marks: the tick moves only here.
        updateSetMark();
        break;
    default:
        break;
    }
    updateSkillGrid();
    if (event == SEC_Learned && m_nKind == kKindPassive) {
        const SkillAttribute* record = skillrules::RecordOf(skillId);
        if (record) PlayEffect(cellOfFamily(record->FamilyGuid()));
        const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
        // The guide shows only if it was not saved as seen and the first passive slot is still
        // empty.
        if (!CLeadInfoLayer::HasSaveLead(kPassiveGuideStep) && hero && hero->skillSubject &&
            !hero->skillSubject->GetPassiveSkill(0) && m_pPassivePage)
            CLeadInfoLayer::ShowLead(kPassiveGuideStep, m_pPassivePage, nullptr);
    }
    SetTabNotifyVisible();
    SetMainSkillDot();
    // Has to stay last: the screen may be destroyed here, so no member can be touched after it.
    release();
}

void CSkillLayer::OnMoneyChanged(MoneyClassify kind, int amount, int delta) {
    IconValueCtl* icon = nullptr;
    if (kind == MoneyClassify_Gold)
        icon = m_pGoldIcon;
    else if (kind == MoneyClassify_Copper)
        icon = m_pCopperIcon;
    else
        return;
    if (!icon) return;
    // Amount is the new total and delta the change: spending 500 arrives as -500 and makes the
    // icon blink, while a gain only changes the number.
    icon->setString(MoneyConvert(amount));
    if (delta < 0) icon->blink();
}

void CSkillLayer::OnSkillIconClicked(SkillIconCtl* cell, unsigned int touch) {
    using namespace skilllayer_detail;
    if (touch != kClick && touch != kDoubleClick) return;
    if (!cell || !cell->getSkill()) return;
    const SkillAttribute* record = cell->getSkill();
    // Read before anything below changes the screen. A tap on a cell with this mark both chooses
    // the skill and asks to learn it.
    const bool learnNow = CanLearnMarkOn(cell);
    CLeadInfoLayer::Close(nullptr);
    setChoosedSkillId(record->ID);
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    if (learnNow && isOwnMaster() && hero && hero->skillSubject) hero->skillSubject->LearnSkill(record);

    // Goes on only if a guide was started and the tapped skill is the one it pointed at; 0 means
    // no guide is running.
    if ((m_nGuideCode & 0xFFFFu) != (record->ID & 0xFFFFu) || m_nGuideCode == 0) return;
    const unsigned int next = m_nGuideCode >> 16;
    if (next == kScreenFollowUpStep) {
        CLeadInfoLayer::ShowLead(next, this, nullptr);
        return;
    }
    // These follow-ups point into the active page, so they are shown only while that page is
    // visible.
    for (unsigned int step : kActivePageFollowUps)
        if (next == step && m_pActivePage && m_pActivePage->isVisible())
            CLeadInfoLayer::ShowLead(next, m_pActivePage, nullptr);
}

// ---- handlers ----

void CSkillLayer::tabActiveSkillsCallback(cocos2d::CCObject*) {
    if (m_pTabs) switchChildLayer(0, 0);
}

void CSkillLayer::tabPassiveSkillsCallback(cocos2d::CCObject*) {
    if (m_pTabs) switchChildLayer(1, 0);
}

void CSkillLayer::tabXPSkillsCallback(cocos2d::CCObject*) {
    if (m_pTabs) switchChildLayer(2, 0);
}

void CSkillLayer::btnUpgradeSkillCallBack(cocos2d::CCObject* sender) {
    if (m_nChoosedSkillId == 0 || !isOwnMaster() || !m_spMaster->skillSubject) return;
    const SkillAttribute* record = skillrules::RecordOf(m_nChoosedSkillId);
    if (!record) return;
    // The request carries the id of the next level's record, not the current one. No next record
    // means the highest level, which is answered with a toast.
    const SkillAttribute* next = skillrules::NextRecord(record);
    if (!next) {
        skilllayer_detail::Toast(__language_translate_utf8("该技能已达到最高等级"));
        return;
    }
    // The grid isn't touched here; it changes when the subject reports the new level to
    // OnSkillChanged.
    m_spMaster->skillSubject->UpLevelSkill(next->ID);
    if (m_nKind == kKindActive && m_pActivePage) m_pActivePage->btnUpgradeSkillCallBack(sender);
}

void CSkillLayer::btnStudySkillCallBack(cocos2d::CCObject*) {
    // Only passive skills are learned with this button. An empty choice or another hero's screen
    // makes the press do nothing.
    if (m_nKind != kKindPassive || m_nChoosedSkillId == 0 || !isOwnMaster() || !m_spMaster->skillSubject) return;
    if (const SkillAttribute* record = skillrules::RecordOf(m_nChoosedSkillId))
        m_spMaster->skillSubject->LearnSkill(record);
}

}  // namespace Tessarine

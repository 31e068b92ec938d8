/*
 * Shows achievements by group: a column of group buttons, and beside it a page of rows for the
 * chosen group. A press on a group button drops the current page, builds a new one, gives it the
 * group number and then has it fill its grid from the achievement table and the lead hero's
 * progress. The page keeps a map from achievement type to row, so one row can be redrawn without a
 * rebuild. Marks for claimable gifts are worked out apart from the rows, each time the screen is
 * shown, and are passed on to the main layer as well. Missing layout parts are logged and leave
 * null members, which the later steps test before use.
 */
#include "ui/screens/activity/AchievementsLayer.h"

#include <algorithm>
#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "cocos2d/CCCommon.h"
#include "extensions/CCScrollView.h"
#include "subject/QMAchievementSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ItemAttribute.h"
#include "ui/controls/CMenuTTFLabel.h"
#include "ui/controls/CommonGrid.h"
#include "ui/controls/NodeUtil.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/activity/AchievementPreviewUnit.h"
#include "ui/screens/activity/ActivityUnitBtn.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace achievementslayer_detail {

using namespace Tessarine;

// Both formats take one int, the layout tag that was not found.
const char* const kUnitMissingPart = "CAchievementUnitLayer::initAfterCreate faild : cannot find node by tag[%d]";
const char* const kScreenMissingPart = "CAchievementsLayer::initAfterCreate faild : cannot find node by tag[%d]";

struct GroupLook {
    const char* name;
    const char* icon;
};
// Indexed by group number minus 1, so group 1 is entry 0. InitBtns reads one entry for each number
// up to kGroupCount, so the two must grow together. The names are passed through the translation
// lookup before they are shown.
const GroupLook kGroups[] = {
    {"角色", "ui/image/function/achievement/male.png"},
    {"副本", "ui/image/function/achievement/dungeon.png"},
    {"装备", "ui/image/function/achievement/equip.png"},
    {"名人", "ui/image/function/achievement/famous.png"},
    {"宠物", "ui/image/function/achievement/pet.png"},
};
const char* const kFemaleIcon = "ui/image/function/achievement/female.png";

// Gives an empty pointer when there is no app delegate, so callers need a single test for both a
// missing app and a missing hero.
stl::shared_ptr<QMHeroUnit> LeadHero() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
}

// The result is borrowed from the hero and must not be deleted or kept past it. It is null both
// for a missing hero and for a hero without the subject.
QMAchievementSubject* SubjectOf(const stl::shared_ptr<QMHeroUnit>& hero) {
    return hero ? hero->achievementSubject.get() : nullptr;
}

CMainGameLayer* MainLayer() {
    AppDelegate* app = sharedAppDelegate();
    return app ? app->getMainGameLayer() : nullptr;
}

// Null when the tag is absent and also when the node found is not a scroll view, so the caller's
// log covers both cases.
cocos2d::extension::CCScrollView* ScrollAt(cocos2d::CCNode* owner, int tag) {
    return dynamic_cast<cocos2d::extension::CCScrollView*>(NodeUtil::getDeepChildByTag(owner, tag));
}

}  // namespace achievementslayer_detail

namespace Tessarine {

// ---- one group's page ----

const char* const CAchievementUnitLayer::kLayoutPath = "ui/config/ui_config_achievement_unit.xml";

CAchievementUnitLayer::CAchievementUnitLayer()
    : m_pList(nullptr),
      m_pContainer(nullptr),
      m_pGrid(nullptr),
      m_bRecordsLoaded(false),
      m_nGroup(0),
      m_nRowCount(0) {}

CAchievementUnitLayer::~CAchievementUnitLayer() {}

// Two-step creation in the cocos2d manner: the new layer is handed to the autorelease pool after a
// successful init, so a caller that wants to keep it must add it to a parent or retain it.
CAchievementUnitLayer* CAchievementUnitLayer::create() {
    CAchievementUnitLayer* layer = new CAchievementUnitLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Puts the page back to its empty state before looking up the parts, so a second call does not
// keep records or row pointers from the first. It returns true even with parts missing; updateShow
// then does nothing.
bool CAchievementUnitLayer::initAfterCreate() {
    using namespace achievementslayer_detail;
    m_vRecords.clear();
    m_bRecordsLoaded = false;
    m_mapTypeRows.clear();
    m_nGroup = 0;
    m_pList = ScrollAt(this, kListTag);
    // The container is asked of the list itself. Its tag serves only to name it in the log below.
    m_pContainer = m_pList ? m_pList->getContainer() : nullptr;
    m_pGrid = m_pList ? CommonGrid::FindInScroll(m_pList, kGridTag) : nullptr;
    // The parts depend on one another, so only the first missing one is logged: without the list,
    // the other two are null as well.
    if (!m_pList) cocos2d::CCLog(kUnitMissingPart, kListTag);
    else if (!m_pContainer) cocos2d::CCLog(kUnitMissingPart, kContainerTag);
    else if (!m_pGrid) cocos2d::CCLog(kUnitMissingPart, kGridTag);
    return true;
}

cocos2d::SEL_MenuHandler CAchievementUnitLayer::getMenuSelectorFunc(const char*) {
    return nullptr;
}

// Stores the number and draws nothing. It has to come before updateShow, which reads m_nGroup to
// choose the records.
void CAchievementUnitLayer::RefreshAchievementData(int group) {
    m_nGroup = group;
}

// Filters and sorts the page's own copy of the table on each call and returns the result by value,
// so the caller may change it freely.
std::vector<AchievementAttribute> CAchievementUnitLayer::GetAttributeGroup(Achievement_Group group) {
    if (!m_bRecordsLoaded) {
        // Set before the table is read, so a table that yields no records is not asked for again
        // until initAfterCreate clears the flag.
        m_bRecordsLoaded = true;
        const _AttributeList<AchievementAttribute>& table =
            AttributeContent::__LoadAttributeList__<AchievementAttribute>("db/AchievementAttribute.xml");
        for (const _AttributeList<AchievementAttribute>::RecordRef& record : table.records)
            if (record) m_vRecords.push_back(*record);
    }
    std::vector<AchievementAttribute> chosen;
    for (const AchievementAttribute& record : m_vRecords)
        if (record.group == group) chosen.push_back(record);
    // The stable sort leaves records with equal OrderId in table order, so rows do not swap places
    // between two refreshes.
    std::stable_sort(chosen.begin(), chosen.end(), [](const AchievementAttribute& a, const AchievementAttribute& b) {
        return a.OrderId < b.OrderId;
    });
    return chosen;
}

// Fills the grid from the top, reusing rows by index. When the grid, list, hero or subject is
// missing, or the group has no records, it returns before touching anything and the present rows
// and map stay as they are.
void CAchievementUnitLayer::updateShow(bool) {
    using namespace achievementslayer_detail;
    // Held in a local for the whole pass, so the borrowed subject pointer below stays valid
    // through the loop.
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    QMAchievementSubject* subject = SubjectOf(hero);
    if (!m_pGrid || !m_pList || !hero || !subject) return;
    const std::vector<AchievementAttribute> records = GetAttributeGroup(static_cast<Achievement_Group>(m_nGroup));
    if (records.empty()) return;
    // The counter is both the number of rows so far and the index of the next one, so it must
    // start from zero on each pass. The map is emptied with it, because it must not point to rows
    // that are trimmed below.
    m_nRowCount = 0;
    m_mapTypeRows.clear();
    for (const AchievementAttribute& record : records) {
        const AchievementProgress progress = subject->GetAchievementProgress(record.type);
        // The subject answers by value, so a missing entry cannot show as null. A Type that
        // differs from the one asked for is taken as no progress, and the row is worked out from a
        // null pointer instead.
        const bool hasProgress = progress.Type == static_cast<int32_t>(record.type);
        const AchievementRowState row = AchievementRowFor(record, hasProgress ? &progress : nullptr, false);
        if (!row.shown) continue;
        CreateAchievementCtrl(record, row);
    }
    // Rows left over from an earlier, longer pass go.
    while (m_pGrid->getUnitCount() > m_nRowCount) m_pGrid->removeUnit(m_pGrid->getUnitCount() - 1);
    // Runs after the trimming, so that the layout and the scroll height are based on the final
    // number of rows.
    if (m_nRowCount > 0) AdjustListPos();
}

// Advances m_nRowCount only on success. A record that fails here therefore leaves no gap: the next
// one takes the same index.
AchievementPreviewUnit* CAchievementUnitLayer::CreateAchievementCtrl(const AchievementAttribute& record,
                                                                     const AchievementRowState& row) {
    using namespace achievementslayer_detail;
    if (!m_pGrid) return nullptr;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    QMAchievementSubject* subject = SubjectOf(hero);
    // The negative test comes first, because the cast to size_t would turn -1 into a huge number.
    if (row.stage < 0 || static_cast<size_t>(row.stage) >= record.Steps.size()) return nullptr;
    const Achievement_SubAttribute* stage = record.Steps[static_cast<size_t>(row.stage)].get();
    if (!stage) return nullptr;

    const unsigned int index = m_nRowCount;
    // The cast gives null for an empty place and for a node of another class; both lead to a new
    // row being made.
    AchievementPreviewUnit* unit = dynamic_cast<AchievementPreviewUnit*>(m_pGrid->getUnit(index));
    const bool made = !unit;
    if (made) {
        AchievementPreviewUnit::registerLoader();
        unit = UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<AchievementPreviewUnit>(
            AchievementPreviewUnit::kTemplate, nullptr);
        if (!unit) return nullptr;
        // A node of another kind at this index makes way.
        if (index < m_pGrid->getUnitCount()) m_pGrid->removeUnit(index);
    }
    // The first row of a type wins. Later rows with the same type are shown but cannot be reached
    // through getRowOfType or RefreshAchievement.
    if (m_mapTypeRows.find(record.type) == m_mapTypeRows.end()) m_mapTypeRows[record.type] = unit;
    const kdx_singlebyte::XString subTitle =
        subject ? subject->GetAchievementSubTitle(stage->SpecialValue, record.type, row.stage, stage->Num)
                : kdx_singlebyte::XString();
    unit->Refresh(*stage, row.percent, row.claimable, subTitle);
    // A new row is filled before it joins the grid. A reused one is in the grid already, and
    // adding it again would put it there twice.
    if (made) m_pGrid->addUnit(unit, index, index, false);
    // Set again on reused rows too, since the record shown at an index may differ from the one in
    // the last pass. AdjustListPos relies on rowIndex for its scroll position.
    unit->setTag(static_cast<int>(index));
    unit->rowIndex = static_cast<int>(index);
    unit->achievementType = record.type;
    unit->stageIndex = row.stage;
    ++m_nRowCount;
    return unit;
}

void CAchievementUnitLayer::AdjustListPos() {
    if (!m_pGrid || !m_pList) return;
    // Read before the list takes the grid's size below: CCScrollView passes its content size on to
    // the container, so a later reading would give the grid's own height and the two heights in
    // the offset would cancel out.
    const float containerHeight = m_pContainer ? m_pContainer->getContentSize().height : 0.0f;
    m_pGrid->placeUnits(true);
    m_pList->setContentSize(m_pGrid->getContentSize());
    // Index 0 stands when nothing is claimable, which shows the top of the list. The map is walked
    // in order of type number, so with several claimable rows the lowest type decides.
    int firstClaimable = 0;
    for (const auto& entry : m_mapTypeRows) {
        if (entry.second && entry.second->claimable) {
            firstClaimable = entry.second->rowIndex;
            break;
        }
    }
    // With 10 rows of 126 the grid is 1260 high. For a container height of 500 and row 3 the
    // offset is 378 + 500 - 1260 = -382, which is three rows further down than the top position of
    // -760.
    const float y = kRowPitch * static_cast<float>(firstClaimable) + containerHeight - m_pGrid->getContentSize().height;
    m_pList->setContentOffset(cocos2d::CCPoint(0.0f, y), false);
}

// Redraws the row in place and leaves the grid's layout and scroll position alone. A type without
// a row on this page is ignored, so it may be called for a type of another group.
void CAchievementUnitLayer::RefreshAchievement(Achievement_Type type, int, int) {
    using namespace achievementslayer_detail;
    std::map<int, AchievementPreviewUnit*>::const_iterator found = m_mapTypeRows.find(type);
    if (found == m_mapTypeRows.end() || !found->second) return;
    QMAchievementSubject* subject = SubjectOf(LeadHero());
    if (!subject) return;
    const AchievementAttribute record = subject->GetAchievementData(type);
    // The record comes back by value, so a different type is the sign that none was found.
    if (record.type != type) return;
    const AchievementProgress progress = subject->GetAchievementProgress(type);
    const bool hasProgress = progress.Type == static_cast<int32_t>(type);
    const AchievementRowState row = AchievementRowFor(record, hasProgress ? &progress : nullptr, true);
    if (!row.shown || row.stage < 0 || static_cast<size_t>(row.stage) >= record.Steps.size()) return;
    const Achievement_SubAttribute* stage = record.Steps[static_cast<size_t>(row.stage)].get();
    if (!stage) return;
    AchievementPreviewUnit* unit = found->second;
    const kdx_singlebyte::XString subTitle =
        subject->GetAchievementSubTitle(stage->SpecialValue, type, row.stage, stage->Num);
    // The stage index follows only when Refresh reports success, so it keeps naming the stage that
    // the row shows.
    if (unit->Refresh(*stage, row.percent, row.claimable, subTitle)) unit->stageIndex = row.stage;
}

AchievementPreviewUnit* CAchievementUnitLayer::getRowOfType(int type) const {
    std::map<int, AchievementPreviewUnit*>::const_iterator found = m_mapTypeRows.find(type);
    return found == m_mapTypeRows.end() ? nullptr : found->second;
}

// ---- the screen ----

CAchievementsLayer::CAchievementsLayer()
    : m_pUnitLayer(nullptr),
      m_pPageHolder(nullptr),
      m_pGroupList(nullptr),
      m_pGroupGrid(nullptr),
      m_bBtnsBuilt(false),
      m_nSelectedTag(kNoSelection) {}

CAchievementsLayer::~CAchievementsLayer() {}

CAchievementsLayer* CAchievementsLayer::create() {
    CAchievementsLayer* layer = new CAchievementsLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// Forgets any page and selection, and clears the flag that makes InitBtns build the buttons.
// Missing parts are logged but the result is still true.
bool CAchievementsLayer::initAfterCreate() {
    using namespace achievementslayer_detail;
    m_pUnitLayer = nullptr;
    m_pPageHolder = NodeUtil::getDeepChildByTag(this, kPageHolderTag);
    m_pGroupList = ScrollAt(this, kListTag);
    cocos2d::CCNode* container = m_pGroupList ? m_pGroupList->getContainer() : nullptr;
    m_pGroupGrid = m_pGroupList ? CommonGrid::FindInScroll(m_pGroupList, kGridTag) : nullptr;
    m_bBtnsBuilt = false;
    m_nSelectedTag = kNoSelection;
    if (!m_pGroupList) cocos2d::CCLog(kScreenMissingPart, kListTag);
    else if (!container) cocos2d::CCLog(kScreenMissingPart, kContainerTag);
    else if (!m_pGroupGrid) cocos2d::CCLog(kScreenMissingPart, kGridTag);
    if (m_pGroupGrid) m_pGroupGrid->placeUnits(true);
    return true;
}

// The buttons must exist before the marks are worked out, since the marks are children of the
// buttons. InitBtns does its work once, while the marks are renewed at each showing.
void CAchievementsLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    InitBtns();
    ResetGroupButtonState();
}

cocos2d::SEL_MenuHandler CAchievementsLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnClose") == 0)
        return menu_selector(CommonFullScreenFuncLayer::btnCloseCallback);
    return nullptr;
}

// Builds the buttons once and opens the first group as if its button had been pressed, so the
// first page goes the same way as later ones.
void CAchievementsLayer::InitBtns() {
    using namespace achievementslayer_detail;
    if (m_bBtnsBuilt || !m_pGroupGrid) return;
    const stl::shared_ptr<QMHeroUnit> hero = LeadHero();
    const bool female = hero && hero->profession == Profession_3;
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    for (int group = 1; group <= kGroupCount; ++group) {
        ActivityUnitBtn* button = mgr->createNodeFromCommonCtlName<ActivityUnitBtn>(kButtonTemplate, nullptr);
        if (!button) continue;
        const GroupLook& look = kGroups[group - 1];
        // Kind 1, as the activity list's buttons; the group number tells them apart here.
        button->setData(static_cast<ActivityListClassify>(1), __language_translate_utf8(look.name),
                        group == 1 && female ? kFemaleIcon : look.icon, "");
        // Appends at the end: the present count is the next free index.
        const unsigned int count = m_pGroupGrid->getUnitCount();
        m_pGroupGrid->addUnit(button, count, count, false);
        button->setListener(this, menu_selector(CAchievementsLayer::onUnitClicked));
        button->setGroup(group);
    }
    m_pGroupGrid->placeUnits(true);
    if (ActivityUnitBtn* first = getGroupButton(0)) {
        // The handler looks for the group button among the parents of its sender, so it is given
        // the inner button here and not the group button itself. A direct child is tried first,
        // then a deeper search.
        if (cocos2d::CCNode* label = first->getChildByTag(ActivityUnitBtn::kButtonTag))
            onUnitClicked(label);
        else if (cocos2d::CCNode* deep = NodeUtil::getDeepChildByTag(first, ActivityUnitBtn::kButtonTag))
            onUnitClicked(deep);
        m_nSelectedTag = first->getTag();
    }
    if (m_pGroupList) m_pGroupList->setContentSize(m_pGroupGrid->getContentSize());
    m_bBtnsBuilt = true;
}

// Moves the selection to the pressed group and replaces the page. Before the first press
// m_nSelectedTag is kNoSelection, so the first button is not mistaken for the selected one.
void CAchievementsLayer::onUnitClicked(cocos2d::CCObject* sender) {
    cocos2d::CCNode* label = dynamic_cast<cocos2d::CCNode*>(sender);
    // The button sits in a menu inside the group button.
    ActivityUnitBtn* button = nullptr;
    for (cocos2d::CCNode* up = label ? label->getParent() : nullptr; up && !button; up = up->getParent())
        button = dynamic_cast<ActivityUnitBtn*>(up);
    if (!button) return;
    // A second press on the selected group ends here, so the page keeps its rows and scroll
    // position.
    if (button->getTag() == m_nSelectedTag) return;
    button->onSelect(true);
    // Finds the former button by the old tag, so this has to run before m_nSelectedTag is
    // overwritten.
    for (int i = 0; i < kGroupCount; ++i) {
        ActivityUnitBtn* other = getGroupButton(i);
        if (other && other != button && other->getTag() == m_nSelectedTag) other->onSelect(false);
    }
    m_nSelectedTag = button->getTag();
    if (!m_pPageHolder) return;
    if (m_pUnitLayer) {
        m_pUnitLayer->removeFromParentAndCleanup(true);
        // Cleared at once, because removal may free the page. If the new page cannot be made, the
        // member stays null and does not point to the old one.
        m_pUnitLayer = nullptr;
    }
    CAchievementUnitLayer* page =
        UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<CAchievementUnitLayer>(CAchievementUnitLayer::kLayoutPath,
                                                                                   m_pPageHolder);
    if (!page) return;
    // Group first, then filling: updateShow reads the number stored here.
    page->RefreshAchievementData(button->getGroup());
    page->setVisible(true);
    page->updateShow(false);
    m_pUnitLayer = page;
}

ActivityUnitBtn* CAchievementsLayer::getGroupButton(int index) const {
    // A negative index is refused before the cast, which would turn it into a large unsigned
    // number.
    if (!m_pGroupGrid || index < 0) return nullptr;
    return dynamic_cast<ActivityUnitBtn*>(m_pGroupGrid->getUnit(static_cast<unsigned int>(index)));
}

// Clears all marks and then sets them again from the progress data. For stages needing 10, 20 and
// 50, progress of 20 with the first gift taken leaves the second stage claimable, so the group is
// marked; the third is not reached yet.
void CAchievementsLayer::ResetGroupButtonState() {
    using namespace achievementslayer_detail;
    OnResetGroupButtonState(Achievement_Type_None, true);
    QMAchievementSubject* subject = SubjectOf(LeadHero());
    if (!subject) return;
    const QMAchievementSubject::ProgressMap progress = subject->GetProgressData();
    for (const auto& entry : progress) {
        const AchievementProgress& p = entry.second;
        const AchievementAttribute record = subject->GetAchievementData(p.Type);
        // Skips progress whose type has no matching record, as the record is returned by value and
        // cannot be null.
        if (record.type != p.Type || record.type == Achievement_Type_None) continue;
        const int count = static_cast<int>(record.Steps.size());
        for (int i = 0; i < count; ++i) {
            const Achievement_SubAttribute* stage = record.Steps[static_cast<size_t>(i)].get();
            if (!stage || stage->Num > p.nParameter) continue;
            // A stage the gift mask cannot hold is never claimable.
            if (i >= 64 || AchievementStageClaimed(p.giftFlags, i)) continue;
            // Groups count from 1 and buttons from 0, so group 3 marks button 2.
            OnUpdateGroupButtonState(record.type, static_cast<int>(record.group) - 1);
        }
    }
}

// Neither parameter is read: all group marks are hidden and the main layer is told that nothing is
// claimable.
void CAchievementsLayer::OnResetGroupButtonState(Achievement_Type, bool) {
    using namespace achievementslayer_detail;
    for (int i = 0; i < kGroupCount; ++i) {
        ActivityUnitBtn* button = getGroupButton(i);
        if (!button) continue;
        if (cocos2d::CCNode* mark = button->getChildByTag(kMarkTag)) mark->setVisible(false);
    }
    if (CMainGameLayer* layer = MainLayer()) layer->OnAchievementActive(false);
}

void CAchievementsLayer::OnUpdateGroupButtonState(Achievement_Type, int index) {
    using namespace achievementslayer_detail;
    // A group outside the five returns before the main layer is told, so it lights neither a
    // button nor the main screen.
    if (index < 0 || index >= kGroupCount) return;
    if (ActivityUnitBtn* button = getGroupButton(index))
        if (cocos2d::CCNode* mark = button->getChildByTag(kMarkTag)) mark->setVisible(true);
    if (CMainGameLayer* layer = MainLayer()) layer->OnAchievementActive(true);
}

// Shows or hides the mark at once; no animation is run.
void CAchievementsLayer::UnitBtnAnima(ActivityUnitBtn* button, bool on) {
    if (!button) return;
    if (cocos2d::CCNode* mark = button->getChildByTag(kMarkTag)) mark->setVisible(on);
}

}  // namespace Tessarine

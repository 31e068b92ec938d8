/*
 * Lists the assist skills a hero has learned, shows the values of the chosen one and lets the
 * player put it on a key. SetMaster has to come first: it finds the grid and the keys in the
 * layout and subscribes to the hero's skill subject. The chosen id ties the parts together: a cell
 * click or a grid refresh sets it, the details and frames follow it, and a key click hands it to
 * the subject. Keys are drawn from what the subject holds, not from the click. Only the lead
 * hero's own page can change keys.
 */
#include "ui/screens/hero/FamousSkillLayer.h"

#include <vector>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/XString.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCCommon.h"
#include "tables/AttributeContent.h"
#include "tables/CsvTables.h"
#include "tables/RoleAttribute.h"
#include "ui/controls/CLeadInfoLayer.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/hero/SkillRules.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace famousskilllayer_detail {

const char* const kNoKeyLog = "FamousSkillsLayer::initAfterCreate faild : cannot find node by tag[%d]";

// Guide: the target cell while slot 0 is empty, a skill chosen, a key set.
constexpr unsigned int kCellGuideStep = 405;
constexpr unsigned int kKeyGuideStep = 406;
constexpr unsigned int kDoneGuideStep = 407;

constexpr unsigned int kClearSlot = QMSkillSubject::c_NoSkill;
// The six-argument guide call with this target tag aims at the host itself.
constexpr unsigned int kGuideHostIsTarget = static_cast<unsigned int>(-1);

// Subscribing and unsubscribing both build their delegate here, so that the one removed equals the
// one added.
QMSkillSubject::SkillEvent::DelegateType SkillHandler(CFamousSkillLayer* layer) {
    return QMSkillSubject::SkillEvent::DelegateType(layer, &CFamousSkillLayer::OnSkillChanged);
}

KDX::Delegate<void(SkillIconCtl*, unsigned int)> CellHandler(CFamousSkillLayer* layer) {
    return KDX::Delegate<void(SkillIconCtl*, unsigned int)>(layer, &CFamousSkillLayer::OnclickSkillCtrl);
}

// A skill record set on the cell itself wins over the one of its bound unit; null when the cell
// has neither.
const SkillAttribute* RecordOfCell(const SkillIconCtl* cell) {
    if (!cell) return nullptr;
    if (const SkillAttribute* record = cell->getSkill()) return record;
    return cell->getBindUnit() ? cell->getBindUnit()->GetSkillAttribute() : nullptr;
}

const SkillAttribute* RecordOfUnit(const stl::shared_ptr<QMSkillUnit>& unit) {
    return unit ? unit->GetSkillAttribute() : nullptr;
}

// A value label with its caption as a child: shown with text, hidden for 0.
void SetValue(cocos2d::CCNode* root, int tag, bool has, const kdx_singlebyte::XString& text) {
    cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(root, tag);
    if (!node) return;
    if (has) {
        if (CTTFLabel* label = dynamic_cast<CTTFLabel*>(node)) label->setString(text.c_str());
    }
    node->setVisible(has);
}

}  // namespace famousskilllayer_detail

const char* const CFamousSkillLayer::kLayoutPath = "ui/config/ui_config_famous_skill.xml";
const char* const CFamousSkillLayer::kCellTemplate = "common_skill_unit";

CFamousSkillLayer::CFamousSkillLayer() : m_pGrid(nullptr), m_nChoosedSkillId(0), m_pKeys{nullptr, nullptr} {}

CFamousSkillLayer::~CFamousSkillLayer() {
    // A subject that outlives the page would otherwise go on calling a destroyed object. If the
    // subject is already gone, the lock fails and there is nothing to remove.
    if (stl::shared_ptr<QMSkillSubject> skills = m_wpSubscribed.lock())
        skills->event -= famousskilllayer_detail::SkillHandler(this);
    m_wpSubscribed = stl::weak_ptr<QMSkillSubject>();
    m_spMaster = stl::shared_ptr<QMHeroUnit>();
}

CFamousSkillLayer* CFamousSkillLayer::create() {
    CFamousSkillLayer* layer = new CFamousSkillLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

bool CFamousSkillLayer::initAfterCreate() {
    return CommonFullScreenFuncLayer::initAfterCreate();
}

void CFamousSkillLayer::setVisible(bool visible) {
    if (visible) {
        // Closing has to come first, because updateKey may open the guide for an empty slot 0 and
        // a later Close would take it away again.
        CLeadInfoLayer::Close(nullptr);
        updateKey(kAllKeys);
    }
    CommonFullScreenFuncLayer::setVisible(visible);
}

cocos2d::SEL_MenuHandler CFamousSkillLayer::getMenuSelectorFunc(const char* name) {
    return CommonFullScreenFuncLayer::getMenuSelectorFunc(name);
}

bool CFamousSkillLayer::isOwnPage() const {
    AppDelegate* app = sharedAppDelegate();
    // Compares the hero objects themselves; without a hero or an app the page counts as someone
    // else's and stays read-only.
    return m_spMaster && app && app->getLeadHero() == m_spMaster;
}

QMSkillSubject* CFamousSkillLayer::skills() const {
    return m_spMaster ? m_spMaster->skillSubject.get() : nullptr;
}

// ---- set-up ----

void CFamousSkillLayer::SetMaster(stl::shared_ptr<QMHeroUnit> hero) {
    using namespace famousskilllayer_detail;
    if (!hero) return;
    // Another hero's subject must not refresh this page any more.
    stl::shared_ptr<QMSkillSubject> old = m_wpSubscribed.lock();
    if (old && old != hero->skillSubject) {
        old->event -= SkillHandler(this);
        m_wpSubscribed = stl::weak_ptr<QMSkillSubject>();
    }
    // Setting the same hero again keeps the choice; another hero starts without one, and
    // updateSkillGrid then picks the first skill.
    if (m_spMaster != hero) m_nChoosedSkillId = 0;
    m_spMaster = hero;
    if (hero->skillSubject) {
        // The event ignores a second subscription of the same handler.
        hero->skillSubject->event += SkillHandler(this);
        m_wpSubscribed = hero->skillSubject;
    }

    m_pGrid = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kGridTag));
    if (m_pGrid) {
        updateSkillGrid();
        m_pGrid->placePages(true, true, 0);
    }

    for (int i = 0; i < kKeyCount; ++i) {
        const int tag = kFirstKeyTag + i;
        m_pKeys[i] = dynamic_cast<SkillKeyCtl*>(NodeUtil::getDeepChildByTag(this, tag));
        // A missing key is logged and its entry stays null. The other keys still work, and
        // updateKey skips the null one.
        if (!m_pKeys[i]) {
            cocos2d::CCLog(kNoKeyLog, tag);
            continue;
        }
        m_pKeys[i]->setUseInBattle(false);
        m_pKeys[i]->setListener(
            this, static_cast<SkillKeyCtl::KeyHandler>(&CFamousSkillLayer::onSkillKeyClicked),
            static_cast<SkillKeyCtl::KeyHandler>(&CFamousSkillLayer::onSkillKeyDoubleClicked));
    }
    updateKey(kAllKeys);
}

// ---- the grid ----

SkillIconCtl* CFamousSkillLayer::getCell(unsigned int index) const {
    if (!m_pGrid || index >= m_pGrid->getUnitCounts()) return nullptr;
    return dynamic_cast<SkillIconCtl*>(m_pGrid->getUnit(index));
}

void CFamousSkillLayer::updateSkillGrid() {
    using namespace famousskilllayer_detail;
    QMSkillSubject* subject = skills();
    if (!m_pGrid || !subject) return;
    const std::vector<_GUID>* list = m_spMaster->heroAttribute
                                         ? &m_spMaster->heroAttribute->GetLearnSkills(c_LearnSkillKindFamous)
                                         : nullptr;
    if (!list || list->empty()) {
        m_pGrid->clear();
        if (m_nChoosedSkillId != 0) {
            m_nChoosedSkillId = 0;
            updateDetails();
        }
        return;
    }

    std::vector<stl::shared_ptr<QMSkillUnit>> learned;
    // The table names skill types; the subject supplies the hero's own unit of that type. Types
    // without a unit or record are left out, so a cell's index counts learned skills, not table
    // entries.
    for (const _GUID& guid : *list)
        if (stl::shared_ptr<QMSkillUnit> unit = subject->FindSameTypeSkill(guid))
            if (RecordOfUnit(unit)) learned.push_back(unit);

    // The chosen skill stays chosen, a raised one as its new level; one this
    // hero has not learned gives way to the first.
    const unsigned int wasChosen = m_nChoosedSkillId;
    const SkillAttribute* was = wasChosen ? skillrules::RecordOf(wasChosen) : nullptr;
    unsigned int chosen = 0;
    for (const stl::shared_ptr<QMSkillUnit>& unit : learned) {
        const SkillAttribute* record = RecordOfUnit(unit);
        // The exact id wins wherever it stands, while a family match counts only as long as
        // nothing is chosen. If 101 was chosen and the list now holds 102 of the same family, 102
        // becomes the choice; if it holds 102 and then 101, the choice ends on 101.
        if (record->ID == wasChosen || (was && chosen == 0 && record->FamilyGuid() == was->FamilyGuid())) chosen = record->ID;
    }
    if (chosen == 0 && !learned.empty()) chosen = RecordOfUnit(learned.front())->ID;
    // Set before the cells are filled, because each one compares its skill with it for the frame.
    m_nChoosedSkillId = chosen;

    bool created = false;
    unsigned int filled = 0;
    for (size_t i = 0; i < learned.size(); ++i) {
        const unsigned long index = static_cast<unsigned long>(i);
        // A cell already at this position is reused and only gets a new unit. A unit of another
        // class there is removed before the new cell takes its place.
        SkillIconCtl* cell =
            index < m_pGrid->getUnitCounts() ? dynamic_cast<SkillIconCtl*>(m_pGrid->getUnit(index)) : nullptr;
        if (!cell) {
            cell =
                UIXMLMgr::sharedUIXMLMgr()->createNodeFromCommonCtlName<SkillIconCtl>(kCellTemplate, nullptr);
            if (!cell) break;
            if (index < m_pGrid->getUnitCounts()) m_pGrid->removeUnit(index);
            // Leaving the loop early keeps filled at the number of finished cells, so the clean-up
            // below also cuts everything after them.
            if (!m_pGrid->addUnit(cell, index, true, false)) break;
            // Done for new cells only; a reused cell has its handler from when it was created.
            cell->clickEvent += CellHandler(this);
            created = true;
        }
        cell->setBindUnit(learned[i]);
        cell->setLocked(false);
        cell->setChoose(RecordOfUnit(learned[i])->ID == m_nChoosedSkillId);
        ++filled;
    }
    // Cells of skills no longer listed (another hero's page) go.
    bool removed = false;
    // Works from the end so the remaining indexes stay valid: with 5 cells and 3 filled, index 4
    // goes and then 3. The break matters, since a refused removal would leave the count unchanged
    // and the loop endless.
    while (m_pGrid->getUnitCounts() > filled) {
        if (!m_pGrid->removeUnit(m_pGrid->getUnitCounts() - 1)) break;
        removed = true;
    }
    if (created || removed) m_pGrid->placePages(true, true, 0);
    // A skill raised from 101 to 102 also counts as a change, so its new values are shown.
    if (m_nChoosedSkillId != wasChosen) updateDetails();
}

void CFamousSkillLayer::updateChooseFrame() {
    using namespace famousskilllayer_detail;
    if (!m_pGrid) return;
    const unsigned int count = m_pGrid->getUnitCounts();
    for (unsigned int i = 0; i < count; ++i) {
        SkillIconCtl* cell = getCell(i);
        if (!cell) continue;
        const SkillAttribute* record = RecordOfCell(cell);
        // With no skill chosen every frame is taken off, as it is from a cell without a record.
        cell->setChoose(record && m_nChoosedSkillId != 0 && record->ID == m_nChoosedSkillId);
    }
}

void CFamousSkillLayer::updateDetails() {
    using namespace famousskilllayer_detail;
    const SkillAttribute* record = m_nChoosedSkillId ? skillrules::RecordOf(m_nChoosedSkillId) : nullptr;
    if (CTTFLabel* desc = dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kDescTag)))
        desc->setString(record ? record->Desc.c_str() : "");
    // Without a record the description is already emptied above, and hiding the three values keeps
    // the last skill's numbers off the page.
    if (!record) {
        SetValue(this, kDamageTag, false, "");
        SetValue(this, kManaTag, false, "");
        SetValue(this, kCDTag, false, "");
        return;
    }
    // A zero hides the label together with its caption: a skill with Damage 0 and a cooldown shows
    // only the cooldown line of the two.
    SetValue(this, kDamageTag, record->Damage != 0, skillrules::NumberText(record->Damage));
    SetValue(this, kManaTag, record->Mana != 0,
             skillrules::ManaText(record->Mana, skillrules::IsManaShare(record->Mana)));
    SetValue(this, kCDTag, record->CD != 0, skillrules::CDText(record->CD));
}

void CFamousSkillLayer::OnclickSkillCtrl(SkillIconCtl* cell, unsigned int) {
    using namespace famousskilllayer_detail;
    const SkillAttribute* record = RecordOfCell(cell);
    if (!record) return;
    m_nChoosedSkillId = record->ID;
    QMSkillSubject* subject = skills();
    // The guide moves on from choosing a skill to setting a key only on the player's own page and
    // while slot 0 is still empty.
    if (isOwnPage() && subject && !subject->GetFamousSkill(0)) {
        CLeadInfoLayer::Close(nullptr);
        // Both steps are saved together, and only once the key hint is really on screen. If
        // ShowLead refuses, neither is saved and the next click tries again.
        if (CLeadInfoLayer::ShowLead(kKeyGuideStep, this, nullptr)) {
            CLeadInfoLayer::SaveLeadInfo(kCellGuideStep);
            CLeadInfoLayer::SaveLeadInfo(kKeyGuideStep);
        }
    }
    updateDetails();
    updateChooseFrame();
}

// ---- the keys ----

void CFamousSkillLayer::updateKey(unsigned int slot) {
    using namespace famousskilllayer_detail;
    QMSkillSubject* subject = skills();
    if (!subject) return;
    // kAllKeys is let through before the range check; any other slot outside the keys is ignored.
    if (slot != kAllKeys && slot >= static_cast<unsigned int>(kKeyCount)) return;
    for (int b = 0; b < kKeyCount; ++b) {
        if (slot != kAllKeys && slot != static_cast<unsigned int>(b)) continue;
        const stl::shared_ptr<QMSkillUnit> unit = subject->GetFamousSkill(static_cast<unsigned int>(b));
        if (m_pKeys[b]) m_pKeys[b]->setBindUnit(unit);
        // An empty slot gives no record, so its label is emptied and a cleared key does not keep
        // the old name.
        const SkillAttribute* record = RecordOfUnit(unit);
        if (CTTFLabel* label =
                dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(this, kFirstLabelTag + b)))
            label->setString(record ? record->Name.c_str() : "");
        // The rest is the guide for the first key alone: slot 0 must be empty and the page the
        // player's own.
        if (b != 0 || unit || !isOwnPage()) continue;
        const int row = CLeadInfoLayer::CheckShow(kCellGuideStep, this);
        if (row < 0) continue;
        // The guide row names its target by position in the grid, 0 being the first cell. The grid
        // therefore has to be filled before the keys are updated; a missing or locked cell means
        // no hint.
        const int index = theAtt.leadInfos[static_cast<size_t>(row)].value2;
        if (index < 0) continue;
        SkillIconCtl* cell = getCell(static_cast<unsigned int>(index));
        if (cell && !cell->isLocked())
            CLeadInfoLayer::ShowLead(kCellGuideStep, kGuideHostIsTarget, 0, 0, cell, nullptr);
    }
}

void CFamousSkillLayer::onSkillKeyClicked(cocos2d::CCNode* key) {
    using namespace famousskilllayer_detail;
    QMSkillSubject* subject = skills();
    if (!key || !subject || !isOwnPage() || m_nChoosedSkillId == 0) return;
    // The slot is the key's distance from the first key's tag, so the tags in the layout must be
    // consecutive: first tag plus 1 is slot 1.
    const int slot = key->getTag() - kFirstKeyTag;
    if (slot < 0 || slot >= kKeyCount) return;
    // The guide closes only when the subject accepts the skill. The key itself is redrawn later,
    // through OnSkillChanged.
    if (subject->SetFamousSkill(m_nChoosedSkillId, static_cast<unsigned int>(slot), true))
        CLeadInfoLayer::Close(nullptr);
}

void CFamousSkillLayer::onSkillKeyDoubleClicked(cocos2d::CCNode* key) {
    using namespace famousskilllayer_detail;
    QMSkillSubject* subject = skills();
    // Unlike a single click this needs no chosen skill, because the slot is cleared by sending the
    // no-skill id in place of one.
    if (!key || !subject || !isOwnPage()) return;
    const int slot = key->getTag() - kFirstKeyTag;
    if (slot < 0 || slot >= kKeyCount) return;
    // The subject sends only for a slot that holds a skill.
    subject->SetFamousSkill(kClearSlot, static_cast<unsigned int>(slot), true);
}

// ---- events ----

void CFamousSkillLayer::OnSkillChanged(SkillEventClassify, SkillClassify kind, unsigned int, int) {
    using namespace famousskilllayer_detail;
    // Other kinds of skill leave the grid and keys alone. The grid goes first, since updateKey may
    // look up a cell in it for the guide.
    if (static_cast<int>(kind) == c_LearnSkillKindFamous) {
        updateSkillGrid();
        updateKey(kAllKeys);
    }
    // From here on the kind does not matter: any skill event closes the current hint and tries the
    // closing step.
    CLeadInfoLayer::Close(nullptr);
    // This last hint is hosted by the parent rather than by this page. Without a parent it is
    // skipped, and it is saved only if it was shown, so it can still come up at a later event.
    if (cocos2d::CCNode* dialog = getParent())
        if (CLeadInfoLayer::ShowLead(kDoneGuideStep, dialog, nullptr))
            CLeadInfoLayer::SaveLeadInfo(kDoneGuideStep);
}

}  // namespace Tessarine

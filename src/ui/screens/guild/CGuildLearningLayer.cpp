/*
 * Shows the guild's skills as a row of icons, with the chosen skill's present and next level
 * beside them. The position in m_spGuild->skills, the unit number in the scroll and m_nChosen are
 * one and the same index, and the methods depend on that. Showing the layer rebuilds the icons,
 * then sets the locks, then marks the chosen icon and fills its texts. A click stores a new index
 * and runs the last of these steps again, while UpdateSkillInfo and UpdateGuildInfo refresh single
 * parts.
 */
#include "ui/screens/guild/CGuildLearningLayer.h"

#include <cstring>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "base/Delegate.h"
#include "base/XString.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "subject/QMGuildSubject.h"
#include "subject/QMSkillSubject.h"
#include "tables/AttributeContent.h"
#include "tables/ForgeTables.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/CommonPageScroll.h"
#include "ui/controls/NodeUtil.h"
#include "ui/controls/SkillWidgets.h"
#include "ui/layout/UIXMLMgr.h"
#include "ui/screens/guild/GuildContributionLayer.h"
#include "unit/QMGuild.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace guildlearninglayer_detail {

using kdx_singlebyte::XString;

// The build fails if one of these labels is missing. The next level and requirement heading labels
// are not listed, so they may be absent, and SetText skips them.
const int kRequiredLabels[] = {CGuildLearningLayer::kNameTag,      CGuildLearningLayer::kDescTag,
                               CGuildLearningLayer::kNextNameTag,  CGuildLearningLayer::kNextDescTag,
                               CGuildLearningLayer::kGuildLevelTag, CGuildLearningLayer::kExpTag,
                               CGuildLearningLayer::kLevelTag};

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

XString Number(int value) {
    XString text;
    text.Format("%d", value);
    return text;
}

void SetText(CTTFLabel* label, const XString& text) {
    if (label) label->setString(text.c_str());
}

// The experience a guild skill level needs before the next: the count of
// the raise item the record asks for.
int ExpNeeded(const SkillAttribute& record) {
    return static_cast<int>(record.ItemNum);
}

}  // namespace guildlearninglayer_detail

const char* const CGuildLearningLayer::kLayoutPath = "ui/config/society/ui_config_guild_learning.xml";
const char* const CGuildLearningLayer::kIconTemplate = "common_skill_unit";

CGuildLearningLayer::CGuildLearningLayer()
    : m_pScroll(nullptr), m_spHero(), m_spGuild(), m_nChosen(0), m_pContributionLayer(nullptr) {}

CGuildLearningLayer::~CGuildLearningLayer() {}

CGuildLearningLayer* CGuildLearningLayer::create() {
    CGuildLearningLayer* layer = new CGuildLearningLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    cocos2d::CCReleaseFailedInit(layer);
    return nullptr;
}

// The const_cast is there because the lookup takes a non-const node; nothing is changed. The
// search runs on each call and gives null for a missing tag or another type of node.
CTTFLabel* CGuildLearningLayer::label(int tag) const {
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(const_cast<CGuildLearningLayer*>(this), tag));
}

// Null when there is no scroll or the unit is not a skill icon, so callers test the result.
SkillIconCtl* CGuildLearningLayer::getIcon(unsigned int index) const {
    return m_pScroll ? dynamic_cast<SkillIconCtl*>(m_pScroll->getUnit(index)) : nullptr;
}

// Hero, skill subject, guild subject, guild and the required labels must all be there, or the
// build fails. The scroll is optional: without it no icons appear. The guild is kept from here on
// and not fetched again.
bool CGuildLearningLayer::initAfterCreate() {
    using namespace guildlearninglayer_detail;
    m_nChosen = 0;
    m_pContributionLayer = nullptr;
    AppDelegate* app = sharedAppDelegate();
    m_spHero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!m_spHero || !m_spHero->skillSubject || !m_spHero->guildSubject) return false;
    m_spGuild = m_spHero->guildSubject->GetGuild();
    if (!m_spGuild) return false;
    for (int tag : kRequiredLabels)
        if (!label(tag)) return false;
    m_pScroll = dynamic_cast<CommonPageScroll*>(NodeUtil::getDeepChildByTag(this, kScrollTag));
    InitUi();
    return true;
}

void CGuildLearningLayer::setVisible(bool visible) {
    CommonFullScreenFuncLayer::setVisible(visible);
    if (!visible) return;
    // The order matters: InitUi throws the old icons away, so locks and the choice must be set
    // again on the new ones. m_nChosen survives, which keeps the player's selection.
    InitUi();
    UpdateLock();
    UpdateChoose(m_nChosen);
}

cocos2d::SEL_MenuHandler CGuildLearningLayer::getMenuSelectorFunc(const char* name) {
    if (cocos2d::SEL_MenuHandler base = CommonFullScreenFuncLayer::getMenuSelectorFunc(name)) return base;
    if (name && std::strcmp(name, "btnContribution") == 0)
        return menu_selector(CGuildLearningLayer::btnContributionCallback);
    return nullptr;
}

// Rebuilds one icon per guild skill, in the order of the skills, after clearing the scroll so that
// repeated calls do not pile up icons.
void CGuildLearningLayer::InitUi() {
    if (!m_spGuild || !m_pScroll) return;
    m_pScroll->clear();
    UIXMLMgr* mgr = UIXMLMgr::sharedUIXMLMgr();
    const size_t count = m_spGuild->skills.size();
    for (size_t i = 0; i < count; ++i) {
        SkillIconCtl* icon = mgr->createNodeFromCommonCtlName<SkillIconCtl>(kIconTemplate, nullptr);
        // Stops instead of skipping: a gap would shift the later icons away from their skill
        // index.
        if (!icon) break;
        if (!m_pScroll->addUnit(icon, static_cast<unsigned long>(i), false, false)) break;
        // OnSkillIconClicked reads the index back from the icon's tag, so that tag must match the
        // number given to addUnit.
        icon->clickEvent += KDX::Delegate<void(SkillIconCtl*, unsigned int)>(
            this, &CGuildLearningLayer::OnSkillIconClicked);
        // A slot without a record still gets an icon, unbound, to keep the positions aligned.
        if (const SkillAttribute* record = m_spGuild->skills[i].record)
            icon->setBindUnit(QMSkillUnit::make(record, m_spHero));
    }
    m_pScroll->placePages(true, true, 0);
}

void CGuildLearningLayer::UpdateLock() {
    if (!m_pScroll || !m_spHero || !m_spHero->guildSubject || !m_spGuild) return;
    const unsigned int icons = m_pScroll->getUnitCounts();
    // Icons are matched to table rows by index, so with differing counts no lock is touched.
    if (icons != theAtt.guildSkillFirstRows.size()) return;
    for (unsigned int i = 0; i < icons; ++i) {
        SkillIconCtl* icon = getIcon(i);
        if (!icon) continue;
        const GuildSkillAtt* row = nullptr;
        // A skill without a table row is locked outright.
        if (!m_spGuild->GetSkillAttSturct(i, &row) || !row) {
            icon->setLocked(true);
            continue;
        }
        const QMGuildSkillSlot* slot = m_spGuild->GetSkillInfoForIndex(i);
        if (!slot) break;
        // A slot without a record counts as level 0. With value2 = 4 and value3 = 10, a level 3
        // skill is unlocked in a guild of level 5; in a guild of level 3 its lock stays as it is.
        const int level = slot->record ? static_cast<int>(slot->record->Level) : 0;
        // A skill at the row's cap keeps whatever lock it shows.
        if (static_cast<int>(m_spGuild->Lev) >= row->value2 && level < row->value3) icon->setLocked(false);
    }
}

// Clears the mark on all icons before setting one, so at most one is marked. An index without an
// icon leaves none marked, and an icon without a skill is marked while the texts stay as they
// were.
void CGuildLearningLayer::UpdateChoose(unsigned int index) {
    if (!m_pScroll) return;
    const unsigned int icons = m_pScroll->getUnitCounts();
    for (unsigned int i = 0; i < icons; ++i)
        if (SkillIconCtl* icon = getIcon(i)) icon->setChoose(false);
    SkillIconCtl* chosen = getIcon(index);
    if (!chosen) return;
    chosen->setChoose(true);
    if (chosen->getSkill()) UpdateUI(chosen->getSkill());
}

void CGuildLearningLayer::OnSkillIconClicked(SkillIconCtl* icon, unsigned int) {
    if (!icon) return;
    m_nChosen = static_cast<unsigned int>(icon->getTag());
    UpdateChoose(m_nChosen);
}

// Writes both sides of the skill view. The experience and the needed guild level are read through
// m_nChosen, not through record, so record must belong to the chosen skill. The labels are all
// checked first, so the view is never half written.
void CGuildLearningLayer::UpdateUI(const SkillAttribute* record) {
    using namespace guildlearninglayer_detail;
    if (!record || !m_spGuild) return;
    for (int tag : kRequiredLabels)
        if (!label(tag)) return;
    SetText(label(kNameTag), record->Name);
    SetText(label(kDescTag), record->Desc);
    SetText(label(kLevelTag), Number(static_cast<int>(record->Level)));

    // There is no next level when NextSkill equals the default _GUID or the table does not hold
    // it.
    const SkillAttribute* next =
        record->NextSkill == _GUID() ? nullptr : SkillTable().FindAttributeByGuid(record->NextSkill);
    // At the last level the "next" side shows the skill itself.
    const SkillAttribute* shown = next ? next : record;
    SetText(label(kNextNameTag), shown->Name);
    SetText(label(kNextLevelTag), Number(static_cast<int>(shown->Level)));
    SetText(label(kNextDescTag), shown->Desc);

    ShowNeededGuildLevel(record);
    QMGuildSubject* subject = m_spHero ? m_spHero->guildSubject.get() : nullptr;

    if (m_nChosen < m_spGuild->skills.size()) {
        XString exp;
        // With 30 gathered and an ItemNum of 100 this reads 30/100; at the last level it reads
        // 0/0.
        if (next)
            exp.Format("%d/%d", static_cast<int>(m_spGuild->skills[m_nChosen].nCur), ExpNeeded(*record));
        else
            exp = "0/0";
        SetText(label(kExpTag), exp);
        // Learning is asked by the skill's family, so it holds whatever level the record is. The
        // heading then speaks of upgrading instead of learning.
        const bool learned = subject && subject->IsStudySkill(record->FamilyGuid());
        SetText(label(kRequirementHeadTag), __language_translate_utf8(learned ? "升级需求" : "学习需求"));
    }
}

// Refreshes one skill after its slot changed. The icon is bound anew in any case, but the texts
// only when that skill is the chosen one, since they describe no other.
void CGuildLearningLayer::UpdateSkillInfo(unsigned int index) {
    if (!m_spGuild || !m_pScroll || index >= m_spGuild->skills.size()) return;
    const SkillAttribute* record = m_spGuild->skills[index].record;
    if (SkillIconCtl* icon = getIcon(index)) icon->setBindUnit(QMSkillUnit::make(record, m_spHero));
    if (index == m_nChosen && record) UpdateUI(record);
}

// Shows the guild level the subject reports for the chosen skill and this record, or 0 without a
// subject. UpdateGuildInfo may pass a null record.
void CGuildLearningLayer::ShowNeededGuildLevel(const SkillAttribute* record) {
    QMGuildSubject* subject = m_spHero ? m_spHero->guildSubject.get() : nullptr;
    const int needLevel = subject ? static_cast<int>(subject->GetSkillUpForGuildLevel(m_nChosen, record)) : 0;
    guildlearninglayer_detail::SetText(label(kGuildLevelTag), guildlearninglayer_detail::Number(needLevel));
}

void CGuildLearningLayer::UpdateGuildInfo() {
    if (!m_spGuild) return;
    // The label tells what the chosen skill's next step needs; only a guild
    // without that skill's rows shows its own level there.
    ShowNeededGuildLevel(m_nChosen < m_spGuild->skills.size() ? m_spGuild->skills[m_nChosen].record : nullptr);
}

// The contribution layer is built at the first click and then reused. If building it fails, the
// next click tries again.
void CGuildLearningLayer::btnContributionCallback(cocos2d::CCObject*) {
    if (!m_pContributionLayer)
        m_pContributionLayer = UIXMLMgr::sharedUIXMLMgr()->createLayerWithXmlByPath<GuildContributionLayer>(
            GuildContributionLayer::kLayoutPath, this);
    if (m_pContributionLayer) m_pContributionLayer->setVisible(true);
}

}  // namespace Tessarine

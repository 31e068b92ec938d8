// The skill screen's description panel: the chosen skill's text, this level
// and the next one in two columns that close up over missing values, and
// what the next level asks for (level, coins, gold, item).

#include <algorithm>
#include <climits>

#include "app/Language.h"
#include "battle/QMSkillUnit.h"
#include "battle/SkillAttribute.h"
#include "cocos2d/CCLabelTTF.h"
#include "cocos2d/CCNode.h"
#include "tables/MoneyClassify.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/IconValueCtl.h"
#include "ui/controls/ItemIconCtl.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/hero/SkillLayer.h"
#include "ui/screens/hero/SkillPages.h"
#include "ui/screens/hero/SkillRules.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace skilllayerdesc_detail {

using kdx_singlebyte::XString;

const cocos2d::ccColor3B c_ShortColour = {255, 20, 20};

bool IsNull(const _GUID& guid) { return guid == _GUID(); }

int Clamped(long long value) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

cocos2d::CCLabelTTF* LabelOf(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<cocos2d::CCLabelTTF*>(NodeUtil::getDeepChildByTag(root, tag));
}

void SetText(cocos2d::CCLabelTTF* label, const char* text) {
    if (label) label->setString(text);
}

void Show(cocos2d::CCNode* node, bool on) {
    if (node) node->setVisible(on);
}

// Top edge and height in the parent's space, whatever the node's anchor:
// the flowing columns mix labels (centred) and plain nodes.
float HeightOf(cocos2d::CCNode* node) { return node->getContentSize().height * node->getScaleY(); }

float TopOf(cocos2d::CCNode* node) {
    const float anchorY = node->isIgnoreAnchorPointForPosition() ? 0.0f : node->getAnchorPoint().y;
    return node->getPositionY() + (1.0f - anchorY) * HeightOf(node);
}

void PlaceTopAt(cocos2d::CCNode* node, float top) {
    const float anchorY = node->isIgnoreAnchorPointForPosition() ? 0.0f : node->getAnchorPoint().y;
    node->setPositionY(top - (1.0f - anchorY) * HeightOf(node));
}

// One value label of a column; an empty text means no value.
struct ColumnRow {
    int tag;
    XString text;
};

// Lays the rows downward from the top of the first row's label; a row
// without value is hidden and takes no room. The effect text's holder
// comes last and is hidden without text.
void FlowColumn(cocos2d::CCNode* panel, const ColumnRow (&rows)[4], int effectTag, const XString& effect) {
    cocos2d::CCNode* first = NodeUtil::getDeepChildByTag(panel, rows[0].tag);
    float running = first ? TopOf(first) : 0.0f;
    for (const ColumnRow& row : rows) {
        cocos2d::CCNode* node = NodeUtil::getDeepChildByTag(panel, row.tag);
        if (!node) continue;
        if (row.text.IsEmpty()) {
            node->setVisible(false);
            continue;
        }
        if (cocos2d::CCLabelTTF* label = dynamic_cast<cocos2d::CCLabelTTF*>(node)) label->setString(row.text.c_str());
        node->setVisible(true);
        PlaceTopAt(node, running);
        running -= HeightOf(node);
    }
    cocos2d::CCLabelTTF* effectLabel = LabelOf(panel, effectTag);
    if (!effectLabel) return;
    cocos2d::CCNode* holder = effectLabel->getParent() && effectLabel->getParent() != panel ? effectLabel->getParent()
                                                                                            : effectLabel;
    effectLabel->setString(effect.c_str());
    if (effect.IsEmpty()) {
        holder->setVisible(false);
        return;
    }
    effectLabel->setVisible(true);
    holder->setVisible(true);
    PlaceTopAt(holder, running);
}

XString DamageMulOf(const SkillAttribute* record) {
    return record && record->DamageMul != 0 ? skillrules::DamageMulText(record->DamageMul) : XString();
}
XString DamageOf(const SkillAttribute* record) {
    return record && record->Damage != 0 ? skillrules::NumberText(record->Damage) : XString();
}
// Each value picks its own form: a plain cost below 10000 is never shown as
// a share.
XString ManaOf(const SkillAttribute* record) {
    return record && record->Mana != 0 ? skillrules::ManaText(record->Mana, skillrules::IsManaShare(record->Mana))
                                       : XString();
}
XString CDOf(const SkillAttribute* record) {
    return record && record->CD != 0 ? skillrules::CDText(record->CD) : XString();
}

// The next level's value only where it changes.
XString IfChanged(const XString& next, uint64_t nextValue, uint64_t currentValue) {
    return nextValue != currentValue ? next : XString();
}

// A cost icon: the amount in the icon's colour when the master can pay it,
// red otherwise; hidden without a cost.
void ShowCost(IconValueCtl* icon, const QMHeroUnit* master, MoneyClassify kind, const SkillAttribute* next,
              uint32_t cost) {
    if (!icon) return;
    if (!next || cost == 0) {
        icon->setString(skillrules::NumberText(0));
        icon->ReSetColor();
        icon->setVisible(false);
        return;
    }
    icon->setString(skillrules::NumberText(Clamped(cost)));
    const bool payable = master && master->TestChgCurrency(kind, Clamped(-static_cast<long long>(cost)));
    if (payable)
        icon->ReSetColor();
    else
        icon->setStringColor(c_ShortColour);
    icon->setVisible(true);
}

}  // namespace skilllayerdesc_detail

void CSkillLayer::updateChoosedSkillDesc() {
    using namespace skilllayerdesc_detail;
    cocos2d::CCNode* panel = NodeUtil::getDeepChildByTag(this, kDescPanelTag);

    const stl::shared_ptr<QMSkillSubject> subject =
        m_spMaster ? m_spMaster->skillSubject : stl::shared_ptr<QMSkillSubject>();
    const SkillAttribute* current =
        subject && m_nChoosedSkillId != 0 ? skillrules::RecordOf(m_nChoosedSkillId) : nullptr;
    const SkillAttribute* next = skillrules::NextRecord(current);
    const bool learned = current && subject->FindSameTypeSkill(current->FamilyGuid());
    setVisibleUpBtn(learned);
    if (!panel) return;

    cocos2d::CCLabelTTF* desc = LabelOf(panel, kDescTag);
    if (desc) {
        const SkillAttribute* source = current && !current->Desc.IsEmpty() ? current : next;
        if (source && !source->Desc.IsEmpty())
            desc->setString(source->Desc.c_str());
        else
            desc->setString(__language_translate_utf8("无描述"));
        desc->setVisible(current || next);
    }

    if (cocos2d::CCLabelTTF* level = LabelOf(panel, kLevelTag)) {
        if (current) level->setString(skillrules::NumberText(Clamped(current->Level)).c_str());
        level->setVisible(current != nullptr);
    }

    const ColumnRow now[4] = {{kDamageMulTag, DamageMulOf(current)},
                              {kDamageTag, DamageOf(current)},
                              {kManaTag, ManaOf(current)},
                              {kCDTag, CDOf(current)}};
    FlowColumn(panel, now, kEffectDescTag, QMSkillUnit::GetSkillEffectDesc(current));

    Show(NodeUtil::getDeepChildByTag(panel, kAlwaysHiddenTag), false);

    // Nothing chosen: no level to name, and "highest level" would be wrong.
    if (cocos2d::CCLabelTTF* nextLevel = LabelOf(panel, kNextLevelTag))
        nextLevel->setString(next      ? skillrules::NumberText(Clamped(next->Level)).c_str()
                             : current ? "MAX"
                                       : "");

    const ColumnRow later[4] = {
        {kNextDamageMulTag,
         next && current ? IfChanged(DamageMulOf(next), static_cast<uint32_t>(next->DamageMul),
                                     static_cast<uint32_t>(current->DamageMul))
                         : XString()},
        {kNextDamageTag, next && current ? IfChanged(DamageOf(next), static_cast<uint32_t>(next->Damage),
                                                     static_cast<uint32_t>(current->Damage))
                                         : XString()},
        {kNextManaTag, next && current ? IfChanged(ManaOf(next), next->Mana, current->Mana) : XString()},
        {kNextCDTag, next && current ? IfChanged(CDOf(next), next->CD, current->CD) : XString()}};
    FlowColumn(panel, later, kNextEffectDescTag, QMSkillUnit::GetSkillEffectDesc(next));

    Show(NodeUtil::getDeepChildByTag(panel, kMaxLevelTag), current && !next);

    // The requirements sit on the active page while it is up.
    cocos2d::CCNode* requirementRoot = panel;
    const bool onPage = m_pActivePage && m_pActivePage->isVisible();
    if (onPage) requirementRoot = m_pActivePage;
    Show(NodeUtil::getDeepChildByTag(panel, kOwnRequirementTag), !onPage);

    if (cocos2d::CCLabelTTF* requireLabel = LabelOf(requirementRoot, kRequireLevelTag)) {
        uint32_t required = 0;
        if (current) required = learned ? (next ? next->RequireLevel : 0) : current->RequireLevel;
        if (!current)
            requireLabel->setString("");
        else if (required != 0)
            requireLabel->setString(skillrules::LevelText(required).c_str());
        else
            requireLabel->setString(__language_translate_utf8("无"));
        CTTFLabel* own = dynamic_cast<CTTFLabel*>(requireLabel);
        const cocos2d::ccColor3B ownColour = own ? own->layoutColor : requireLabel->getColor();
        const bool reached =
            required == 0 || (m_spMaster && static_cast<long long>(m_spMaster->get_Level()) >= required);
        requireLabel->setColor(reached ? ownColour : c_ShortColour);
    }

    const QMHeroUnit* master = m_spMaster.get();
    ShowCost(dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(requirementRoot, kCopperCostTag)), master,
             MoneyClassify_Copper, next, next ? next->CostMoney : 0);
    ShowCost(dynamic_cast<IconValueCtl*>(NodeUtil::getDeepChildByTag(requirementRoot, kGoldCostTag)), master,
             MoneyClassify_Gold, next, next ? next->CostVitality : 0);

    // The item row: only a next level that names an item and a count; at the
    // last level it stays hidden rather than show the previous skill's count.
    ItemIconCtl* itemIcon = dynamic_cast<ItemIconCtl*>(NodeUtil::getDeepChildByTag(panel, kItemIconTag));
    cocos2d::CCLabelTTF* itemCount = LabelOf(panel, kItemCountTag);
    const bool itemRow = next && !IsNull(next->UpItem) && next->ItemNum != 0;
    if (itemRow) {
        if (itemIcon) itemIcon->setItemAttGuid(next->UpItem);
        const unsigned have = master ? master->Wallet_NumOfItem(next->UpItem) : 0;
        SetText(itemCount, skillrules::CountText(have, next->ItemNum).c_str());
    }
    Show(itemIcon, itemRow);
    Show(itemCount, itemRow);
}

void CSkillLayer::setVisibleUpBtn(bool learned) {
    using namespace skilllayerdesc_detail;
    Show(NodeUtil::getDeepChildByTag(this, kUpgradeTag), learned);
    Show(NodeUtil::getDeepChildByTag(this, kStudyTag), false);
    SetText(LabelOf(this, kRequirementTitleTag),
            __language_translate_utf8(learned ? "升级需求" : "学习需求"));
}

}  // namespace Tessarine

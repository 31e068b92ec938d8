/*
 * Joins the skill table with the lead hero's level, money and backpack to tell which skills can be
 * learned or raised. Records are found by id or GUID in one table, and a skill's levels are walked
 * by following NextSkill. The learn test and the raise test both go through HasUpItem, so an
 * upgrade item is judged alike in each, while money is asked for a raise alone. The text helpers
 * hold no state and only turn table numbers into translated strings.
 */
#include "ui/screens/hero/SkillRules.h"

#include <algorithm>
#include <climits>

#include "app/AppDelegate.h"
#include "app/Language.h"
#include "tables/AttributeContent.h"
#include "tables/MoneyClassify.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMWallet.h"

namespace Tessarine {

namespace skillrules_detail {

const unsigned int c_Backpack = 1;

_AttributeList<SkillAttribute>& SkillTable() {
    return AttributeContent::__LoadAttributeList__<SkillAttribute>("db/SkillAttribute.xml");
}

// A default-built GUID stands for no reference: as NextSkill it ends the chain, as UpItem it asks
// for no item.
bool IsNull(const _GUID& guid) { return guid == _GUID(); }

// Callers widen to 64 bits first, so a cost of 3000000000 negates to -3000000000 and lands on
// INT_MIN instead of wrapping to a positive change.
int Clamped(long long value) {
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

kdx_singlebyte::XString FormatOne(const char* format, int value) {
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8(format), value);
    return text;
}

}  // namespace skillrules_detail

bool checkSkillCanLearn(const SkillAttribute* record) {
    if (!record) return false;
    AppDelegate* app = sharedAppDelegate();
    const stl::shared_ptr<QMHeroUnit> hero = app ? app->getLeadHero() : stl::shared_ptr<QMHeroUnit>();
    if (!hero || !hero->skillSubject) return false;
    if (static_cast<long long>(hero->get_Level()) < static_cast<long long>(record->RequireLevel)) return false;
    return skillrules::HasUpItem(*hero, *record);
}

// Two learnable records, two unlearnable ones or two nulls give false both ways, which std::sort
// needs. The hero's state is read again in each comparison, so it must not change during a sort.
bool _SortNotLearnSkillHelper(const SkillAttribute* a, const SkillAttribute* b) {
    if (!a || !b) return a && !b;
    return checkSkillCanLearn(a) && !checkSkillCanLearn(b);
}

namespace skillrules {

const SkillAttribute* RecordOf(unsigned int id) { return skillrules_detail::SkillTable().FindAttribute(id); }

const SkillAttribute* RecordOf(const _GUID& guid) {
    if (skillrules_detail::IsNull(guid)) return nullptr;
    return skillrules_detail::SkillTable().FindAttributeByGuid(guid);
}

const SkillAttribute* NextRecord(const SkillAttribute* record) {
    return record ? RecordOf(record->NextSkill) : nullptr;
}

bool HasUpItem(const QMHeroUnit& hero, const SkillAttribute& record) {
    if (skillrules_detail::IsNull(record.UpItem)) return true;
    const stl::shared_ptr<QMWallet> backpack = hero.GetWallet(skillrules_detail::c_Backpack);
    if (!backpack) return false;
    // Counts 0 and 1 are treated alike: a record that names an item needs one even with ItemNum 0.
    if (record.ItemNum < 2) return backpack->FindFirstSlot(record.UpItem) >= 0;
    return backpack->NumOfItem(record.UpItem) >= record.ItemNum;
}

// The early returns leave the later flags false, so next can be set while reachable is not, for
// example with a null hero.
LevelUpState LevelUpStateOf(const QMHeroUnit* hero, const SkillAttribute* learned) {
    LevelUpState state;
    state.next = NextRecord(learned);
    if (!hero || !state.next) return state;
    state.reachable = static_cast<long long>(hero->get_Level()) >= static_cast<long long>(state.next->RequireLevel);
    if (!state.reachable) return state;
    const SkillAttribute& next = *state.next;
    using skillrules_detail::Clamped;
    // Costs are tested as negative changes, 500 as -500, and a zero cost skips its test.
    state.affordable =
        (next.CostMoney == 0 || hero->TestChgCurrency(MoneyClassify_Copper, Clamped(-static_cast<long long>(next.CostMoney)))) &&
        (next.CostVitality == 0 ||
         hero->TestChgCurrency(MoneyClassify_Gold, Clamped(-static_cast<long long>(next.CostVitality)))) &&
        HasUpItem(*hero, next);
    return state;
}

void SortNotLearned(std::vector<const SkillAttribute*>& records) {
    std::sort(records.begin(), records.end(), _SortNotLearnSkillHelper);
}

kdx_singlebyte::XString DamageMulText(int32_t perMille) {
    return skillrules_detail::FormatOne("%d%%", perMille / 10);
}

kdx_singlebyte::XString ManaText(uint32_t mana, bool share) {
    using skillrules_detail::Clamped;
    // The caller decides on share. For 35000 the result is 25%; the signed 64-bit subtraction
    // keeps a mana below 10000 from wrapping.
    if (share) return skillrules_detail::FormatOne("%d%%", Clamped((static_cast<long long>(mana) - 10000) / 1000));
    return skillrules_detail::FormatOne("%d", Clamped(mana));
}

kdx_singlebyte::XString CDText(uint32_t ms) {
    // Rounds down: 2500 gives 2s and 999 gives 0s. The largest uint32_t divided by 1000 fits an
    // int, so no clamp is needed.
    return skillrules_detail::FormatOne("%ds", static_cast<int>(ms / 1000));
}

kdx_singlebyte::XString NumberText(int value) { return skillrules_detail::FormatOne("%d", value); }

kdx_singlebyte::XString LevelText(uint32_t level) {
    return skillrules_detail::FormatOne("%d级", skillrules_detail::Clamped(level));
}

kdx_singlebyte::XString CountText(uint32_t have, uint32_t need) {
    using skillrules_detail::Clamped;
    kdx_singlebyte::XString text;
    text.Format(__language_translate_format_utf8("%d/%d"), Clamped(have), Clamped(need));
    return text;
}

}  // namespace skillrules

}  // namespace Tessarine

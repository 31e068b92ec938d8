/*
 * Fills a panel of labels from a battle record and an array of combat values, and closes the
 * equipment panel it belongs to. CombatValuesOf turns a hero into that array; refresh clamps the
 * numbers to int through Shown and writes each one by tag through refreshAtt. The array is read by
 * CombatValueIndex, so whoever builds it must keep that order.
 */
#include "ui/screens/equip/RoleAttLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "app/AppDelegate.h"
#include "battle/BattleData.h"
#include "ui/controls/CTTFLabel.h"
#include "ui/controls/NodeUtil.h"
#include "ui/screens/equip/EquipLayer.h"
#include "ui/screens/main/CMainGameLayer.h"
#include "unit/QMHeroUnit.h"

namespace Tessarine {

namespace roleattlayer_detail {

// Shown numbers are ints; larger values (a peer's ratings are unchecked
// unsigned words) stop at the largest int instead of turning negative.
int Shown(uint64_t value) {
    // Compared as 64-bit unsigned before narrowing, so 3000000000 shows as 2147483647.
    return value > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

// Where long is 64 bits wide this clamps at both ends; where it is as wide as int, neither test
// can be true.
int Shown(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Null both when no node has the tag and when the node is of another class, so callers need just
// one check.
CTTFLabel* Label(cocos2d::CCNode* root, int tag) {
    return dynamic_cast<CTTFLabel*>(NodeUtil::getDeepChildByTag(root, tag));
}

}  // namespace roleattlayer_detail

cocos2d::SEL_MenuHandler RoleAttLayer::getMenuSelectorFunc(const char* name) {
    if (name && std::strcmp(name, "btnClose") == 0) return menu_selector(RoleAttLayer::btnCloseCallback);
    return nullptr;
}

// The initialiser below must list the values in CombatValueIndex order. The static_assert catches
// a wrong count but not two swapped entries.
RoleAttLayer::CombatValues RoleAttLayer::CombatValuesOf(const QMHeroUnit& hero) {
    const int32_t values[] = {hero.CombatValue_RoleValue(),    hero.CombatValue_EquipValue(),
                              hero.CombatValue_PetValue(),     hero.CombatValue_FashionValue(),
                              hero.CombatValue_FamousValue(),  hero.CombatValue_PassiveSkillsValue(),
                              hero.CombatValue_GuildSkillValue()};
    static_assert(sizeof(values) / sizeof(values[0]) == kCombatValueCount, "one per panel value");
    CombatValues out{};
    // Clamped while still signed: cast directly, -5 would become 4294967291 and swamp the total.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned int>(std::max(0, values[i]));
    return out;
}

void RoleAttLayer::refresh(const BattleAttribute* record, CombatValues values) {
    using roleattlayer_detail::Shown;
    if (!record) return;
    const BattleData& data = record->BD;
    refreshAtt(kLevelTag, record->Level);
    refreshAtt(kInfoTag, record->Info);
    refreshAtt(kLifeTag, Shown(data.MaxLife.x));
    refreshAtt(kManaTag, Shown(data.MaxMana.x));
    refreshAtt(kPhysicAttackTag, Shown(data.PhysicDamage.x));
    refreshAtt(kPhysicDefenceTag, Shown(data.PhysicDefence.x));
    refreshAtt(kMagicAttackTag, Shown(data.MagicDamage.x));
    refreshAtt(kMagicDefenceTag, Shown(data.MagicDefence.x));
    refreshAtt(kCriticalTag, Shown(data.Critical.x));
    refreshAtt(kStrengthTag, Shown(data.Strenth.x));
    refreshAtt(kDexterityTag, Shown(data.Dexterity.x));
    refreshAtt(kIntelligenceTag, Shown(data.Intelligence.x));

    // Summed in 64 bits because the values are unsigned words: two of 3000000000 make 6000000000,
    // which Shown caps, while a 32-bit sum would wrap to 1705032704. The loop stops at
    // kPassiveSkillsValue, which leaves the guild skills out.
    uint64_t total = 0;
    for (int i = kRoleValue; i <= kPassiveSkillsValue; ++i) total += values[static_cast<size_t>(i)];
    refreshAtt(kTotalTag, Shown(total));
    // The uint64_t braces choose the overload; a plain unsigned int converts equally well to long,
    // so the call would be ambiguous.
    refreshAtt(kRoleValueTag, Shown(uint64_t{values[kRoleValue]}));
    refreshAtt(kEquipValueTag, Shown(uint64_t{values[kEquipValue]}));
    // Pet comes before fashion in the array but after it in the tags, so an index can't be worked
    // out from a tag.
    refreshAtt(kPetValueTag, Shown(uint64_t{values[kPetValue]}));
    refreshAtt(kFashionValueTag, Shown(uint64_t{values[kFashionValue]}));
    refreshAtt(kFamousValueTag, Shown(uint64_t{values[kFamousValue]}));
    refreshAtt(kPassiveValueTag, Shown(uint64_t{values[kPassiveSkillsValue]}));
}

// A layout without this label just loses that one number; refresh carries on with the rest.
void RoleAttLayer::refreshAtt(const int& tag, int value) {
    CTTFLabel* label = roleattlayer_detail::Label(this, tag);
    if (!label) return;
    kdx_singlebyte::XString text;
    text.Format(" %d", value);
    label->setString(text.c_str());
}

// Text is set as it comes, without the leading space that numbers get.
void RoleAttLayer::refreshAtt(const int& tag, const kdx_singlebyte::XString& text) {
    if (CTTFLabel* label = roleattlayer_detail::Label(this, tag)) label->setString(text.c_str());
}

// The bag mode decides which equipment panel is handed to popTopmostUI. This panel is never handed
// over itself, so closing it depends on it being stacked above that one.
void RoleAttLayer::btnCloseCallback(cocos2d::CCObject*) {
    AppDelegate* app = sharedAppDelegate();
    if (!app) return;
    CMainGameLayer* layer = app->getMainGameLayer();
    if (!layer) return;
    // Popping the equipment panel also pops this panel, stacked above it.
    switch (app->getBagMode()) {
        case 4:
            app->popTopmostUI(layer->getTargetEquipLayer(), false);
            break;
        case 3:
            app->popTopmostUI(layer->getEquipLayer(), false);
            break;
        default:
            // No equipment panel of this panel's to close.
            break;
    }
}

}  // namespace Tessarine

#pragma once
// The panel beside the equipment panel with a character's level, description,
// battle values and combat-value breakdown. It keeps no model: whoever shows
// it passes the record and the seven combat values in.

#include <array>

#include "base/XString.h"
#include "cocos2d/CCObject.h"
#include "ui/controls/CommonLayer.h"

namespace Tessarine {

class BattleAttribute;
class QMHeroUnit;

class RoleAttLayer : public CommonLayer {
public:
    // The labels refresh fills.
    static constexpr int kInfoTag = 11201;
    static constexpr int kLevelTag = 11202;
    static constexpr int kIntelligenceTag = 11203;
    static constexpr int kPhysicAttackTag = 11204;
    static constexpr int kPhysicDefenceTag = 11205;
    static constexpr int kLifeTag = 11206;
    static constexpr int kCriticalTag = 11207;
    static constexpr int kStrengthTag = 11208;
    static constexpr int kDexterityTag = 11209;
    static constexpr int kMagicAttackTag = 11210;
    static constexpr int kMagicDefenceTag = 11211;
    static constexpr int kManaTag = 11212;
    static constexpr int kTotalTag = 11213;
    static constexpr int kRoleValueTag = 11214;
    static constexpr int kEquipValueTag = 11215;
    static constexpr int kFashionValueTag = 11216;
    static constexpr int kPetValueTag = 11217;
    static constexpr int kFamousValueTag = 11218;
    static constexpr int kPassiveValueTag = 11219;

    // The combat values in the order callers pass them; guild skills come
    // last and are neither shown nor counted in the total.
    enum CombatValueIndex {
        kRoleValue = 0,
        kEquipValue,
        kPetValue,
        kFashionValue,
        kFamousValue,
        kPassiveSkillsValue,
        kGuildSkillValue,
        kCombatValueCount
    };
    using CombatValues = std::array<unsigned int, kCombatValueCount>;
    // The hero's seven values in this order; a negative one shows as 0.
    static CombatValues CombatValuesOf(const QMHeroUnit& hero);

    cocos2d::SEL_MenuHandler getMenuSelectorFunc(const char* name) override;

    // Nothing for a null record.
    void refresh(const BattleAttribute* record, CombatValues values);
    // The label with that tag anywhere below the panel shows " <value>";
    // nothing when there is no such label.
    void refreshAtt(const int& tag, int value);
    void refreshAtt(const int& tag, const kdx_singlebyte::XString& text);

    // Closes the equipment panel this one stands beside (and so this one).
    void btnCloseCallback(cocos2d::CCObject* sender);
};

}  // namespace Tessarine

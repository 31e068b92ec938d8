#pragma once
// The AI record of a fighter: up to four root actions the controller starts
// in turn, and the super-armour rules by life threshold.

#include <cstdint>
#include <vector>

#include "base/KdxHelper.h"
#include "base/VIUnknown.h"
#include "base/XmlParse.h"
#include "battle/BattleAIAction.h"
#include "tables/Attributes.h"

namespace Tessarine {

// One super-armour rule: at "HP" per mille of maximum life or less the unit
// gets "Dur" seconds of armour, repeated after "Inter" seconds of pause.
class BTShowRule {
public:
    BTShowRule() : HP(0), Dur(0), Inter(0) {}
    BTShowRule(uint32_t hp, uint32_t dur, uint32_t inter) : HP(hp), Dur(dur), Inter(inter) {}

    bool SerializeXml(kdx_singlebyte::XmlNode& node, bool load);

    uint32_t HP;
    uint32_t Dur;
    uint32_t Inter;
};

class BattleAIAttribute : public Attributes {
public:
    static constexpr int kActionSlots = 4;

    BattleAIAttribute();
    explicit BattleAIAttribute(_Ctor tag);
    BattleAIAttribute(const BattleAIAttribute&) = delete;
    BattleAIAttribute& operator=(const BattleAIAttribute&) = delete;
    ~BattleAIAttribute() override {}

    // "ID", "Guid", "Name", root actions "A0".."A3" and the "bt" rules.
    // Loading drops rules of HP 0 and sorts the rest by HP, highest first;
    // saving writes the rules of non-zero HP and no root actions.
    signed char SerializeXml(kdx_singlebyte::XmlNode& node, signed char load) override;

    // The root action of a slot; null for an empty slot or one out of range.
    BattleAIAction* GetAction(int slot) const {
        return slot >= 0 && slot < kActionSlots ? Actions[slot].get() : nullptr;
    }

    // Rules of HP 0 dropped, the rest by HP from the highest down (rules of
    // equal HP keep their order).
    static void SortBTRules(std::vector<BTShowRule>& rules);

    REF<BattleAIAction> Actions[kActionSlots];
    unsigned long long ActionIDs[kActionSlots];
    std::vector<BTShowRule> BTRules;
};

}  // namespace Tessarine

#pragma once
// The tier of a piece of magic equipment: "%d阶" in part 1 and five stars
// (parts 5 to 9) made from the unlit star (part 2), lit from the lit star's
// picture (part 3). Every sixth forge level is a new tier.

#include "ui/controls/CommonNode.h"

namespace Tessarine {

class MagicEquipLevCtl : public CommonNode {
public:
    static constexpr int kTierTextTag = 1;
    static constexpr int kUnlitStarTag = 2;
    static constexpr int kLitStarTag = 3;
    static constexpr int kFirstStarTag = 5;
    static constexpr int kStarCount = 5;
    static constexpr unsigned int kLevelsPerTier = 6;

    static MagicEquipLevCtl* create();

    // Makes the five stars from part 2; false (failing the element) without
    // both star pictures.
    bool onAfterChildPrepared();
    // Tier level / 6 + 1 and level % 6 lit stars; true.
    bool setData(unsigned int forgeLevel);
};

}  // namespace Tessarine

#include "map/UnitMove.h"

namespace Tessarine {

// Filled from the configuration at start-up.
float UnitMove::sn_Speed[4] = {0.0f, 0.0f, 0.0f, 0.0f};

void UnitMove::update(float dt) {
    (void)dt;
    // Nothing to advance until a path has been set.
    if (!m_bMoving) return;
}

}  // namespace Tessarine

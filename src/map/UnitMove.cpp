#include "map/UnitMove.h"

namespace Tessarine {

int32_t UnitMove::sn_Speed[4] = {450, 450, 450, 450};

void UnitMove::update(float dt) {
    (void)dt;
    // Nothing to advance until a path has been set.
    if (!m_bMoving) return;
}

}  // namespace Tessarine

#pragma once
// Path movement of a unit in the town scene.

#include <cstdint>

#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class QMUnit;

class UnitMove {
public:
    UnitMove() : m_pUnit(nullptr), m_bMoving(false) {}

    void SetUnit(QMUnit* unit) { m_pUnit = unit; }
    // Advances the walk by dt seconds.
    void update(float dt);
    bool IsMoving() const { return m_bMoving; }

    // Town walking speed by profession 0 to 3, units per second; entries 1
    // to 3 come from the configuration at start-up.
    static int32_t sn_Speed[4];

protected:
    QMUnit* m_pUnit;
    bool m_bMoving;
};

}  // namespace Tessarine

#pragma once
// Movement of a battle unit on the battle field, and its skill display.

#include "cocos2d/CCGeometry.h"

namespace Tessarine {

class QMBattleUnit;

class UnitMoveInBattle {
public:
    UnitMoveInBattle() : m_pUnit(nullptr) {}

    void SetUnit(QMBattleUnit* unit) { m_pUnit = unit; }
    // Advances the walk; clears the unit's moving flag when it stops.
    void update(float dt);
    // The first valid position from start, walking count cells (negative:
    // to the left); false when none is valid.
    bool FindValidPosInDirection(const cocos2d::CCPoint& start, int count, cocos2d::CCPoint& out);
    // Records the navigation cell of a point.
    void UpdateCellPos(const cocos2d::CCPoint& point);
    // The battle camera follows the unit.
    void UpdateCameraPos();

protected:
    QMBattleUnit* m_pUnit;
};

// Skill display of a battle unit: ranges, damage numbers, effects.
class UnitSkillInBattle {
public:
    UnitSkillInBattle() : m_pUnit(nullptr) {}

    void SetUnit(QMBattleUnit* unit) { m_pUnit = unit; }

protected:
    QMBattleUnit* m_pUnit;
};

}  // namespace Tessarine

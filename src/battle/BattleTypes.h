#pragma once
// The running-battle classes the battle records hand their hooks to. The
// records only pass them on; the hooks that act on them are built with the
// units and controllers.

namespace Tessarine {

class QMBattleUnit;        // a unit on the battle field
class BattleManager;       // the per-unit battle controller
class BattleUnitsManager;  // the battle field
class QMSkillSpriteUnit;   // a flying skill sprite
class QMAIAction;          // a running AI step of a controller

}  // namespace Tessarine

// The controllers of other players and of the world boss.
#include "battle/BattleManager.h"

#include "unit/QMBattleUnit.h"

namespace Tessarine {

stl::shared_ptr<BattleManager> BattleManager_Player::make() {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<BattleManager_Player>::make());
}

void BattleManager_Player::OnDeadActionComplete(bool) {
    // The ghost look is presentation; the unit is not marked finished.
}

stl::shared_ptr<BattleManager> BattleManager_WorldBoss::make() {
    return stl::shared_ptr<BattleManager>(stl::shared_ptr<BattleManager_WorldBoss>::make());
}

}  // namespace Tessarine

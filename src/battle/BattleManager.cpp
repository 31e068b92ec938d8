#include "battle/BattleManager.h"

#include "unit/QMBattleUnit.h"

namespace Tessarine {

stl::shared_ptr<BattleManager> BattleManager::make() {
    return stl::shared_ptr<BattleManager>::make();
}

BattleManager::BattleManager() : m_pOwner(nullptr), m_bFinished(false), m_BuffLayer() {}

BattleManager::~BattleManager() {}

void BattleManager::update_Client(float dt) {
    // Battle states, active skills and the AI run here too once they exist.
    if (m_pOwner) m_pOwner->updateActionShow(dt);
}

void BattleManager::update_Sprite(float) {}

void BattleManager::OnDeadActionComplete(bool) {
    // The fade-out and the death effect belong to the figure's presentation.
    m_bFinished = true;
}

void BattleManager::ReInitAfterOwnerChanged() {
    // The AI table of the new record is looked up here once the AI runs.
}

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

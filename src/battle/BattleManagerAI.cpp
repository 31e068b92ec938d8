// The AI queue, auto fight, finding enemies and the super-armour rules.
#include "battle/BattleManager.h"

#include "battle/BattleAIAction.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

stl::shared_ptr<QMAIAction> QMAIAction::make(BattleAIAction* record) {
    if (!record) return stl::shared_ptr<QMAIAction>();
    stl::shared_ptr<QMAIAction> step = stl::shared_ptr<QMAIAction>::make();
    step->record = record;
    return step;
}

void BattleManager::OpenOrCloseAutoFight(bool) {}
void BattleManager::updateAI(float) {}
void BattleManager::EscapeMove() {}
bool BattleManager::MoveToSkillRange(const SkillSegmentAttribute*) { return true; }
void BattleManager::OnMoveEnd(bool) {}
bool BattleManager::TestEnemyInCastRange(const SkillSegmentAttribute*, const stl::shared_ptr<QMBattleUnit>&) {
    return false;
}
stl::shared_ptr<QMBattleUnit> BattleManager::FindEnemy(bool) { return stl::shared_ptr<QMBattleUnit>(); }
bool BattleManager::SetStay(unsigned) { return true; }
stl::shared_ptr<QMAIAction> BattleManager::GetPersentAIAction() const {
    return m_AIActions.empty() ? stl::shared_ptr<QMAIAction>() : m_AIActions.back();
}
void BattleManager::RemovePresentAction() {}
void BattleManager::StartNewAction() {}
stl::shared_ptr<QMAIAction> BattleManager::AddAIAction(BattleAIAction*) { return stl::shared_ptr<QMAIAction>(); }
stl::shared_ptr<QMAIAction> BattleManager::AddAIActionInFront(BattleAIAction*) {
    return stl::shared_ptr<QMAIAction>();
}
stl::shared_ptr<QMAIAction> BattleManager::AddAIAction_SkillFamous(BattleAIAction*, int) {
    return stl::shared_ptr<QMAIAction>();
}
void BattleManager::DoSkillFamousKeyTouchInAI(int) {}
bool BattleManager::CheckAndRemoveAction() { return true; }
void BattleManager::AddGoToNextAreaAI(const cocos2d::CCPoint&) {}
void BattleManager::InitBTRule() {}
void BattleManager::CheckBTRule() {}
void BattleManager::UpdateBTRule() {}

}  // namespace Tessarine

// Casting, hits, damage and death.
#include "battle/BattleManager.h"

#include "battle/QMSkillUnit.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

bool BattleManager::TestBeAtkBySkill(const SkillAttribute*) const { return false; }
int BattleManager::CastSkill(stl::shared_ptr<QMSkillUnit>) { return 10; }
int BattleManager::CastSkill(const SkillAttribute*) { return 10; }
int BattleManager::CastSkillByConfigIndex(unsigned) { return 10; }
int BattleManager::CastSkillByAI(const SkillAttribute*) { return 10; }
int BattleManager::_CastSkillWithContinuous(stl::shared_ptr<QMSkillUnit>) { return 10; }
void BattleManager::OnServerCastSkill(unsigned) {}
void BattleManager::OnPlayerCastSkill(unsigned, const TPoint<long>&) {}
void BattleManager::SkillAttack(const stl::shared_ptr<QMSkillUnit>&) {}
void BattleManager::SkillSpriteAttack(const stl::shared_ptr<QMSkillSpriteUnit>&) {}
bool BattleManager::BeAttack(const SkillAttribute*, const SkillSegmentAttribute*, const SkillDamageAttribute&,
                             const QMBattleUnit*, int) {
    return false;
}
unsigned BattleManager::SpriteAttackEffect(const stl::shared_ptr<QMSkillSpriteUnit>&) { return 0; }
int BattleManager::CountDamage(const SkillAttribute*, const QMBattleUnit*, const QMBattleUnit*, bool) { return 1; }
bool BattleManager::AttackTarget(const SkillAttribute*, const SkillSegmentAttribute*, QMBattleUnit*, unsigned, int) {
    return false;
}
void BattleManager::OnDead() {}
bool BattleManager::AddSkillSprite(const stl::shared_ptr<QMSkillUnit>&) { return false; }
void BattleManager::CastSkillManualStop() { m_wpComboSkill = stl::weak_ptr<QMSkillUnit>(); }

}  // namespace Tessarine

#include "battle/BattleUnitsManager.h"

#include "map/SceneHosts.h"
#include "unit/QMBattleNpc.h"
#include "unit/QMHeroUnit.h"
#include "unit/QMPopulaceUnit.h"

namespace Tessarine {

// Compiling placeholders; the field's rules land next.

stl::shared_ptr<BattleUnitsManager> BattleUnitsManager::make() {
    stl::shared_ptr<BattleUnitsManager> field = stl::shared_ptr<BattleUnitsManager>::make();
    field->__set_Battle(field);
    return field;
}

BattleUnitsManager::BattleUnitsManager()
    : freeChestsTaken(0),
      paidChestsTaken(0),
      m_fAreaTimer(-1.0f),
      m_pWaitingArea(nullptr),
      m_nReachedArea(0),
      m_nInstanceId(0),
      m_pStageLevel(nullptr),
      m_pSceneRecord(nullptr),
      m_bDoorOpen(false),
      m_bBattleOver(false),
      m_bMovingOn(false),
      m_nKind(BFK_Stage) {}

BattleUnitsManager::~BattleUnitsManager() {}

bool BattleUnitsManager::InitNextScene(const BattleSceneAttribute*) { return true; }
void BattleUnitsManager::LeaveBattle() {}
kdx_singlebyte::XString BattleUnitsManager::GetSucDescription(int) const { return kdx_singlebyte::XString(); }
int BattleUnitsManager::GetTimeCondition() const { return 0; }
void BattleUnitsManager::update(float) {}
unsigned BattleUnitsManager::getNewBattleId(int) { return 0; }
void BattleUnitsManager::TriggerSceneArea(unsigned) {}
bool BattleUnitsManager::InitBattle(SceneWithBattle*, const BattleStageDLevelAttribute*, const BattleSceneAttribute*,
                                    unsigned) {
    return true;
}
bool BattleUnitsManager::AddBattleRole(const stl::shared_ptr<QMBattleUnit>&, int) { return false; }
bool BattleUnitsManager::AddHero(const stl::shared_ptr<QMHeroUnit>&) { return false; }
void BattleUnitsManager::set_HeroOwner(const stl::shared_ptr<QMHeroUnit>& hero) { m_wpHeroOwner = hero; }
stl::shared_ptr<QMHeroUnit> BattleUnitsManager::get_HeroOwner() const { return m_wpHeroOwner.lock(); }
void BattleUnitsManager::set_TransDoor(const stl::shared_ptr<QMPopulaceUnit>& door) { m_wpTransDoor = door; }
stl::shared_ptr<QMPopulaceUnit> BattleUnitsManager::get_TransDoor() const { return m_wpTransDoor.lock(); }
BattleUnitsManager::RoleMap& BattleUnitsManager::RolesOf(int party) { return m_Roles[party == kHeroSide ? 1 : 0]; }
const BattleUnitsManager::RoleMap& BattleUnitsManager::getBattleRoleMap(int party) const {
    return m_Roles[party == kHeroSide ? 1 : 0];
}
const BattleUnitsManager::RoleMap& BattleUnitsManager::getEnemyBattleRoleMap(int party) const {
    return m_Roles[party == kOpponents ? 1 : 0];
}
stl::shared_ptr<QMBattleUnit> BattleUnitsManager::FindBattleUnit(unsigned, int) const {
    return stl::shared_ptr<QMBattleUnit>();
}
unsigned BattleUnitsManager::GetBattleStageDLevelId() const { return 0; }
bool BattleUnitsManager::get_DoorOpenOrClose() const { return false; }
bool BattleUnitsManager::BeCloseToDoor(const cocos2d::CCPoint&, cocos2d::CCPoint&) const { return false; }
bool BattleUnitsManager::GetRandSucseed(int) const { return false; }
bool BattleUnitsManager::RemoveBattleRole(unsigned, int) { return false; }
void BattleUnitsManager::updateSceneArea() {}
void BattleUnitsManager::DealAfterSynchFlashMonsters() {}
void BattleUnitsManager::set_DoorOpenOrClose(bool, bool) {}
void BattleUnitsManager::OnServerCastSkill(unsigned, unsigned) {}
void BattleUnitsManager::OnPlayerCastSkill(const NetPacket_CastSkill_Player&) {}
void BattleUnitsManager::OnHeroCastXPSkill(bool) {}
void BattleUnitsManager::OnRoleDead(unsigned) {}
void BattleUnitsManager::AddBuff(const NetPacket_BattleBuffAdd&) {}
void BattleUnitsManager::BuffCount(unsigned, unsigned, unsigned) {}
void BattleUnitsManager::PreloadAllUnitSource() {}
void BattleUnitsManager::SendNull(unsigned short) {}
void BattleUnitsManager::AskToLeave(const char*, unsigned short) {}
void BattleUnitsManager::ArmSceneArea() {}


stl::shared_ptr<BattleUnitsManager_WorldBoss> BattleUnitsManager_WorldBoss::make() {
    return stl::shared_ptr<BattleUnitsManager_WorldBoss>::make();
}
void BattleUnitsManager_WorldBoss::OnEnterScene() {}
void BattleUnitsManager_WorldBoss::LeaveBattle() {}

stl::shared_ptr<BattleUnitsManager_JJC> BattleUnitsManager_JJC::make() {
    return stl::shared_ptr<BattleUnitsManager_JJC>::make();
}
bool BattleUnitsManager_JJC::InitBattle(SceneWithBattle* scene, const BattleSceneAttribute* record, unsigned id) {
    return BattleUnitsManager::InitBattle(scene, nullptr, record, id);
}
bool BattleUnitsManager_JJC::InitNpcRival(const NetPacket_EnterJJC_NpcRival&) { return false; }
bool BattleUnitsManager_JJC::InitHeroRival(const NetPacket_EnterJJC_HeroRival&) { return false; }
void BattleUnitsManager_JJC::LeaveBattle() {}
stl::shared_ptr<QMBattleNpc> BattleUnitsManager_JJC::TakeRival() { return stl::shared_ptr<QMBattleNpc>(); }

stl::shared_ptr<BattleUnitsManager_PK> BattleUnitsManager_PK::make() {
    return stl::shared_ptr<BattleUnitsManager_PK>::make();
}
bool BattleUnitsManager_PK::InitBattle(SceneWithBattle* scene, const BattleSceneAttribute* record, unsigned id) {
    return BattleUnitsManager::InitBattle(scene, nullptr, record, id);
}
bool BattleUnitsManager_PK::InitHeroRival(const NetPacket_EnterPK_HeroRival&) { return false; }
void BattleUnitsManager_PK::SynPlayerPos(NetPacket_IntIntInt&) {}
void BattleUnitsManager_PK::LeaveBattle() {}
void BattleUnitsManager_PK::update(float dt) { BattleUnitsManager::update(dt); }

stl::shared_ptr<BattleUnitsManager_TimePrision> BattleUnitsManager_TimePrision::make() {
    return stl::shared_ptr<BattleUnitsManager_TimePrision>::make();
}

stl::shared_ptr<BattleUnitsManager_Newbie> BattleUnitsManager_Newbie::make() {
    return stl::shared_ptr<BattleUnitsManager_Newbie>::make();
}
void BattleUnitsManager_Newbie::update(float) {}

}  // namespace Tessarine

#include "battle/BattleManager.h"

#include "app/Language.h"
#include "battle/BuffAttribute.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleUnit.h"

namespace Tessarine {

namespace battlemanager_detail {

const int kBuffEffectZ = 1000;
const unsigned char kGhostGrey = 150;
const unsigned char kGhostOpacity = 100;

kdx_singlebyte::XString BuffEffectName(unsigned key) {
    kdx_singlebyte::XString name;
    name.Format("BBuff%u", key);
    return name;
}

}  // namespace battlemanager_detail

stl::shared_ptr<BattleManager> BattleManager::make() {
    return stl::shared_ptr<BattleManager>::make();
}

BattleManager::BattleManager()
    : m_pOwner(nullptr), m_bFinished(false), m_vBuffs(), m_BuffLayer(), m_States(100), m_bAutoFight(true) {}

BattleManager::~BattleManager() {}

void BattleManager::update_Client(float dt) {
    UpdateBattleStates(dt);
    // The active skills and the AI run here once they exist.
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

// ---- action states ----

BattleActionState BattleManager::GetActionState() const {
    // The owner keeps its action state.
    return m_pOwner ? static_cast<BattleActionState>(m_pOwner->floatState) : BAS_Idle;
}

bool BattleManager::IsCanAction() const {
    return m_pOwner && !m_pOwner->actionLocked && !m_pOwner->IsDead();
}

bool BattleManager::IsCanMove() const {
    return m_pOwner && m_pOwner->canMove && !m_pOwner->IsDead();
}

void BattleManager::StopOwnerMove() {
    // The battle movement's own stop joins here once it walks the mesh.
    if (m_pOwner) m_pOwner->move.Stop();
}

void BattleManager::ChangeActionState(BattleActionState state) {
    using namespace battlemanager_detail;
    if (!m_pOwner || state == GetActionState()) return;
    if (GetActionState() == BAS_Running) StopOwnerMove();
    m_pOwner->floatState = state;
    const char* name = nullptr;
    ActionShape* figure = m_pOwner->GetActionShape();
    if (state == BAS_Ghost) {
        name = "浮空";
        if (cocos2d::CCSprite* sprite = figure ? figure->GetSprite() : nullptr) {
            sprite->setColor(cocos2d::ccc3(kGhostGrey, kGhostGrey, kGhostGrey));
            sprite->setOpacity(kGhostOpacity);
        }
    } else if (state == BAS_Running) {
        if (IsCanAction()) name = "跑";
    } else if (state == BAS_Idle) {
        name = "待机";
    }
    if (name && figure) figure->set_ActName(__language_translate_utf8(name), true, true, 0);
}

void BattleManager::ChangeActionState(BattleActionState state, const kdx_singlebyte::XString& actName, bool loop,
                                      bool async, int durationMs) {
    if (!m_pOwner) return;
    if (state == BAS_Running && GetActionState() == BAS_Running) return;
    if (GetActionState() == BAS_Running) StopOwnerMove();
    m_pOwner->floatState = state;
    if (actName.IsEmpty()) return;
    if (ActionShape* figure = m_pOwner->GetActionShape()) figure->set_ActName(actName, loop, async, durationMs);
}

// ---- battle states ----

bool BattleManager::AddBattleState(BattleBuffState state, int ms, const SkillAttribute* skill, unsigned stack) {
    if (ms == 0 && stack == 0) return false;
    stl::shared_ptr<QMBattleStateUnit>& held = m_States[static_cast<uint32_t>(state)];
    if (!held) {
        held = QMBattleStateUnit::make(state, ms, skill);
    } else if (stack != 0) {
        held->addStack(stack);
    } else {
        held->reset(ms, skill);
    }
    OnBattleStateAdded(state);
    return true;
}

bool BattleManager::HasBattleState(BattleBuffState state) const {
    const auto found = m_States.find(static_cast<uint32_t>(state));
    return found != m_States.end() && found->second && !found->second->isTimeOut();
}

void BattleManager::RemoveBattleState(BattleBuffState state) {
    m_States.erase(static_cast<uint32_t>(state));
}

stl::shared_ptr<QMBattleStateUnit> BattleManager::GetBattleState(BattleBuffState state) const {
    const auto found = m_States.find(static_cast<uint32_t>(state));
    return found == m_States.end() ? stl::shared_ptr<QMBattleStateUnit>() : found->second;
}

void BattleManager::LockOwner() {
    if (!m_pOwner) return;
    m_pOwner->actionLocked = true;
    m_pOwner->canMove = false;
    StopOwnerMove();
    ChangeActionState(BAS_Idle, kdx_singlebyte::XString(), false, false, 0);
}

void BattleManager::ReleaseOwner() {
    if (!m_pOwner) return;
    m_pOwner->canMove = true;
    m_pOwner->actionLocked = false;
    if (!m_bAutoFight) event(BattleEvent_CanAct, 0);
}

void BattleManager::OnBattleStateAdded(BattleBuffState state) {
    if (!m_pOwner) return;
    switch (state) {
        case BBS_ActionLock:
            LockOwner();
            break;
        case BBS_NoHitStun:
            m_pOwner->stunProof = true;
            break;
        case BBS_Carried:
            m_pOwner->actionLocked = true;
            m_pOwner->canMove = true;
            break;
        case BBS_HitStunned:
            m_pOwner->displaceable = true;
            break;
        default:
            break;
    }
}

void BattleManager::OnBattleStateEnded(BattleBuffState state) {
    if (!m_pOwner) return;
    switch (state) {
        case BBS_ActionLock:
            m_pOwner->actionLocked = false;
            m_pOwner->canMove = true;
            if (!m_bAutoFight) event(BattleEvent_CanAct, 0);
            break;
        case BBS_NoHitStun:
            m_pOwner->stunProof = false;
            // The super-armour rules' effects "BT" and "BT02" go here once the AI runs them.
            break;
        case BBS_Carried:
            // Still locked by an action: the unit stays where the carry left it.
            if (HasBattleState(BBS_ActionLock))
                LockOwner();
            else
                ReleaseOwner();
            break;
        case BBS_HitStunned:
            m_pOwner->displaceable = false;
            break;
        default:
            break;
    }
}

void BattleManager::UpdateBattleStates(float dt) {
    // End effects may add or remove states: walk a copy.
    std::vector<stl::shared_ptr<QMBattleStateUnit>> states;
    states.reserve(m_States.size());
    for (const auto& entry : m_States)
        if (entry.second) states.push_back(entry.second);
    for (const stl::shared_ptr<QMBattleStateUnit>& state : states) {
        if (!state->expiryPending) continue;
        if (!state->update(dt)) continue;
        state->expiryPending = false;
        OnBattleStateEnded(state->state);
    }
}

// ---- buffs ----

void BattleManager::AddBuff(const NetPacket_BattleBuffAdd& packet) {
    const BuffAttribute* record =
        AttributeContent::__LoadAttributeList__<BuffAttribute>("db/BuffAttribute.xml").FindAttribute(packet.buffId);
    if (stl::shared_ptr<QMBattleBuffUnit> buff = QMBattleBuffUnit::make(packet.key, record, packet.duration)) {
        m_vBuffs.push_back(buff);
        if (m_pOwner && !record->Eff.IsEmpty())
            m_pOwner->AddEffect(battlemanager_detail::BuffEffectName(packet.key), record->Eff, 0,
                                battlemanager_detail::kBuffEffectZ);
    }
    UpdateBuffBD();
    event(BattleEvent_BuffsChanged, 1);
}

void BattleManager::BuffCount(unsigned key, unsigned count) {
    const int32_t stack = count > static_cast<unsigned>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
    for (auto it = m_vBuffs.begin(); it != m_vBuffs.end(); ++it) {
        if (!*it || (*it)->key != key) continue;
        if (count == 0)
            m_vBuffs.erase(it);
        else
            (*it)->stack = stack;
        break;
    }
    event(BattleEvent_BuffsChanged, stack);
    if (count == 0 && m_pOwner) m_pOwner->DelEffect(battlemanager_detail::BuffEffectName(key));
    UpdateBuffBD();
}

bool BattleManager::HasBuff(unsigned key) const {
    for (const stl::shared_ptr<QMBattleBuffUnit>& buff : m_vBuffs)
        if (buff && buff->key == key) return true;
    return false;
}

void BattleManager::UpdateBuffBD() {
    const long life = m_BuffLayer.Pair(1)->x;
    const long mana = m_BuffLayer.Pair(2)->x;
    m_BuffLayer.Clear();
    // UpdateSpecialBuffBD may reach the list: walk a copy.
    const std::vector<stl::shared_ptr<QMBattleBuffUnit>> buffs = m_vBuffs;
    for (const stl::shared_ptr<QMBattleBuffUnit>& buff : buffs) {
        if (!buff) continue;
        buff->ChangeBattleData(m_BuffLayer);
        UpdateSpecialBuffBD(buff);
    }
    if (!m_pOwner || !m_pOwner->battleData) return;
    m_BuffLayer.Resolve(*m_pOwner->battleData);
    if (m_BuffLayer.Pair(1)->x != life) {
        const int most = m_pOwner->GetBattleDataWithBuff(1);
        m_pOwner->SetLife(most < 0 ? 0u : static_cast<unsigned>(most));
    }
    if (m_BuffLayer.Pair(2)->x != mana) {
        const int most = m_pOwner->GetBattleDataWithBuff(2);
        m_pOwner->SetMana(most < 0 ? 0u : static_cast<unsigned>(most));
    }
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

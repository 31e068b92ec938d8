/*
 * Runs one unit's side of a battle: its skills, flying skill sprites, AI phase, timed battle
 * states and buffs. A frame goes through update_Client, which updates the owner, then the states,
 * then the skills and AI, and last the action display; skill sprites have an update of their own.
 * The owner is a plain pointer set by Initialize, and much of the code returns early without it.
 * States act by setting flags on the owner, which the movement and action checks read back. A
 * change to the buff list rebuilds the whole buff layer from that list.
 */
#include "battle/BattleManager.h"

#include <cstddef>

#include "app/Language.h"
#include "battle/BattleAIAction.h"
#include "battle/BattleAIAttribute.h"
#include "battle/BattleData.h"
#include "battle/BuffAttribute.h"
#include "battle/QMSkillSpriteUnit.h"
#include "battle/QMSkillUnit.h"
#include "cocos2d/CCSprite.h"
#include "map/ActionShape.h"
#include "map/UnitMoveInBattle.h"
#include "net/packets/CombatPackets.h"
#include "tables/AttributeContent.h"
#include "unit/QMBattleUnit.h"
#include "unit/QMUnit.h"

namespace Tessarine {

namespace battlemanager_detail {

const int kBuffEffectZ = 1000;
const unsigned char kGhostGrey = 150;
const unsigned char kGhostOpacity = 100;

// AddBuff and BuffCount both build the name here, so the effect added for key 7, "BBuff7", is the
// one removed later.
kdx_singlebyte::XString BuffEffectName(unsigned key) {
    kdx_singlebyte::XString name;
    name.Format("BBuff%u", key);
    return name;
}

}  // namespace battlemanager_detail

// The new manager has no owner yet; Initialize has to follow before it can drive a unit.
stl::shared_ptr<BattleManager> BattleManager::make() {
    return stl::shared_ptr<BattleManager>::make();
}

// The timers set to -1 are not running. OnBattleStateEnded relies on this: it takes a check timer
// of 0 or more as the sign that rules are active.
BattleManager::BattleManager()
    : m_pOwner(nullptr),
      m_bFinished(false),
      m_vBuffs(),
      m_BuffLayer(),
      m_States(100),
      m_bAutoFight(true),
      m_nAIPhase(BAP_Idle),
      m_pAITable(nullptr),
      m_nRotationIndex(0),
      m_fMoveTimer(-1.0f),
      m_fStayTimer(0.0f),
      m_bHeroControlled(false),
      m_fBTCheckTimer(-1.0f),
      m_fBTRepeatTimer(-1.0f) {}

BattleManager::~BattleManager() {}

// States are updated before skills, so a lock that ends in this frame no longer holds back the
// skills and AI that run after it.
void BattleManager::update_Client(float dt) {
    if (m_pOwner) m_pOwner->update(dt);
    UpdateBattleStates(dt);
    UpdateActiveSkills(dt);
    if (m_pOwner) m_pOwner->updateActionShow(dt);
}

// A dead owner stops everything here, the AI step included.
void BattleManager::UpdateActiveSkills(float dt) {
    if (!m_pOwner || m_pOwner->IsDead()) return;
    // By index: an attack may cast a follow-up skill onto the list.
    for (size_t i = 0; i < m_vActiveSkills.size();) {
        // The list holds weak references. An expired entry is erased without advancing the index,
        // since the next one moves into its place. The locked pointer keeps the skill alive for
        // the rest of the pass.
        const stl::shared_ptr<QMSkillUnit> skill = m_vActiveSkills[i].lock();
        if (!skill) {
            m_vActiveSkills.erase(m_vActiveSkills.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Advancing this early lets each continue below move on to the next skill.
        ++i;
        skill->update(dt);
        if (skill->IsNotUse()) continue;
        if (skill->IsCastOver()) SkillAttack(skill);
        if (!skill->IsAttackOver()) continue;
        // A skill whose attack is over but which still has a current segment attacks again. Only
        // with no segment left is it reset and its end reported to the AI.
        if (skill->GetCurSegment()) {
            SkillAttack(skill);
            continue;
        }
        skill->Reset(false);
        // Only the current skill moves the AI on; another skill ending in the same frame must not
        // finish the action in progress.
        if (m_bAutoFight && skill == m_wpCurrentSkill.lock()) FinishSkillAIAction();
    }
    updateAI(dt);
}

// The action's record decides through OnSkillEnd whether the action is done; a false result keeps
// it for a further step. An action without a record is removed at once, and with no action at all
// the phase falls back to idle.
void BattleManager::FinishSkillAIAction() {
    const stl::shared_ptr<QMAIAction> present = GetPersentAIAction();
    if (!present) {
        m_nAIPhase = BAP_Idle;
        return;
    }
    if (!present->record || present->record->OnSkillEnd(present.get(), this)) RemovePresentAction();
}

void BattleManager::update_Sprite(float dt) {
    for (size_t i = 0; i < m_vSprites.size();) {
        // A copy of the pointer, so the sprite outlives its own removal from the list.
        const stl::shared_ptr<QMSkillSpriteUnit> sprite = m_vSprites[i];
        if (!sprite) {
            m_vSprites.erase(m_vSprites.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        sprite->update(dt);
        if (sprite->IsOver()) {
            m_vSprites.erase(m_vSprites.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        // A sprite that has ended (its flight out or stopped by a hit) only plays out.
        if (!sprite->IsDead() && sprite->IsEffectValid()) SkillSpriteAttack(sprite);
    }
}

// The AI id comes from the owner's record, so a changed owner needs a new lookup.
void BattleManager::ReInitAfterOwnerChanged() {
    LookUpAITable();
}

// ---- binding and life cycle ----

bool BattleManager::Initialize(QMBattleUnit* owner, const stl::shared_ptr<BattleUnitsManager>& battle, Layer* layer,
                               bool heroControlled) {
    // Refuses before anything is stored, so a failed call leaves an earlier binding intact.
    if (!owner || !battle) return false;
    // Must be set before LookUpAITable, which reads it to decide whether a table is wanted.
    m_bHeroControlled = heroControlled;
    if (heroControlled) m_bAutoFight = false;
    m_pOwner = owner;
    m_wpBattle = battle;
    LookUpAITable();
    InitAction(layer);
    InitBTRule();
    return true;
}

void BattleManager::InitAction(Layer* layer) {
    if (!m_pOwner) return;
    // The camera stays on the player's hero; this base drives its unit by AI.
    m_pOwner->battleMove.Init(m_pOwner, m_pOwner->kind == QMUC_Hero);
    m_pOwner->battleSkill.Init(m_pOwner, layer, false);
    ChangeActionState(BAS_Idle);
    // A duration of -1 with no stack passes AddBattleState's check, which turns away only 0 with
    // 0.
    if (m_pOwner->battleMove.IsImmobile()) AddBattleState(BBS_Immobile, -1, nullptr, 0);
}

void BattleManager::LookUpAITable() {
    m_pAITable = nullptr;
    // A hand-driven controller never runs a table.
    if (m_bHeroControlled || !m_pOwner) return;
    // The owner's attribute may be another kind of record; the cast then gives null and the unit
    // is left without a table.
    const BattleAttribute* record = dynamic_cast<const BattleAttribute*>(m_pOwner->attribute.get());
    if (!record || record->AI == _GUID()) return;
    m_pAITable = AttributeContent::__LoadAttributeList__<BattleAIAttribute>("db/BattleAIAttribute.xml")
                     .FindAttributeByGuid(record->AI);
}

void BattleManager::RebornInit() {
    m_bAutoFight = true;
    m_nAIPhase = BAP_Idle;
    m_nRotationIndex = 0;
    m_fMoveTimer = -1.0f;
    m_fStayTimer = 0.0f;
    if (m_pOwner) m_pOwner->resetAtt();
}

// The argument makes no difference. A unit still alive is put through OnDead, while one already
// dead is not sent there again. Phase and rotation are reset afterwards, so they end at these
// values whatever OnDead does to them.
void BattleManager::BattleComplete(bool) {
    if (m_pOwner && !m_pOwner->IsDead()) OnDead();
    m_nAIPhase = BAP_Idle;
    m_nRotationIndex = 0;
}

void BattleManager::OnFinalDestroy() {
    // Steps queued on the area action go with it: none may outlive its record.
    if (BattleAIAction* area = m_pAreaAction.get()) {
        for (auto it = m_AIActions.begin(); it != m_AIActions.end();) {
            // erase returns the following element, so the iterator is advanced by hand only past
            // actions that stay.
            if (*it && (*it)->record == area)
                it = m_AIActions.erase(it);
            else
                ++it;
        }
    }
    // Released only after the loop, which still compares against the record's address.
    m_pAreaAction = REF<BattleAIAction>();
}

bool BattleManager::HeroMove(const cocos2d::CCPoint& point) {
    // Also proves the owner non-null for the lines below.
    if (!IsCanMove()) return false;
    m_pOwner->moving = true;
    // Does nothing if the unit is already running, so a new target mid-run neither stops the
    // movement nor restarts the animation.
    ChangeActionState(BAS_Running);
    m_fMoveTimer = 0.0f;
    m_nAIPhase = BAP_Moving;
    m_pOwner->battleMove.SetMoveTargetPos(point);
    return true;
}

void BattleManager::HeroMoveToTarget(const stl::shared_ptr<QMBattleUnit>& unit) {
    if (unit) HeroMove(unit->battlePos);
}

const SkillAttribute* BattleManager::GetConfigSkill(unsigned index) const {
    if (!m_pOwner) return nullptr;
    const stl::shared_ptr<QMSkillUnit> skill = m_pOwner->GetConfigSkill(index);
    return skill ? skill->GetSkillAttribute() : nullptr;
}

void BattleManager::SetOwnerAction(const kdx_singlebyte::XString& actName, bool loop, bool async, int durationMs) {
    // An empty name keeps the figure's present action, which lets a caller change the state
    // without touching the animation.
    if (!m_pOwner || actName.IsEmpty()) return;
    if (ActionShape* figure = m_pOwner->GetActionShape()) figure->set_ActName(actName, loop, async, durationMs);
}

// ---- action states ----

BattleActionState BattleManager::GetActionState() const {
    // The owner keeps its action state.
    return m_pOwner ? static_cast<BattleActionState>(m_pOwner->floatState) : BAS_Idle;
}

// Acting and moving are locked by separate flags: a carried unit fails this test but passes
// IsCanMove.
bool BattleManager::IsCanAction() const {
    return m_pOwner && !m_pOwner->actionLocked && !m_pOwner->IsDead();
}

bool BattleManager::IsCanMove() const {
    return m_pOwner && m_pOwner->canMove && !m_pOwner->IsDead();
}

void BattleManager::StopOwnerMove() {
    if (!m_pOwner) return;
    m_pOwner->move.Stop();
    m_pOwner->battleMove.Stop();
}

// Asking for the present state does nothing. Leaving the running state stops the movement first,
// so no old target keeps pulling the unit along.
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
        // A unit that may move but not act, such as a carried one, enters the running state
        // without the running animation.
        if (IsCanAction()) name = "跑";
    } else if (state == BAS_Idle) {
        name = "待机";
    }
    if (name && figure) figure->set_ActName(__language_translate_utf8(name), true, true, 0);
}

// Unlike the short form, this one plays the action again when the state is unchanged, so two
// actions can follow each other within one state. Running is the exception: the call returns and
// the given name is ignored.
void BattleManager::ChangeActionState(BattleActionState state, const kdx_singlebyte::XString& actName, bool loop,
                                      bool async, int durationMs) {
    if (!m_pOwner) return;
    if (state == BAS_Running && GetActionState() == BAS_Running) return;
    if (GetActionState() == BAS_Running) StopOwnerMove();
    m_pOwner->floatState = state;
    SetOwnerAction(actName, loop, async, durationMs);
}

// ---- battle states ----

bool BattleManager::AddBattleState(BattleBuffState state, int ms, const SkillAttribute* skill, unsigned stack) {
    if (ms == 0 && stack == 0) return false;
    // One unit is held per state. Adding a state again stacks or restarts the existing unit
    // instead of creating a second.
    stl::shared_ptr<QMBattleStateUnit>& held = m_States[static_cast<uint32_t>(state)];
    if (!held) {
        held = QMBattleStateUnit::make(state, ms, skill);
    } else if (stack != 0) {
        held->addStack(stack);
    } else {
        held->reset(ms, skill);
    }
    // Runs on repeated adds too, which is why the effects set flags to fixed values instead of
    // counting.
    OnBattleStateAdded(state);
    return true;
}

bool BattleManager::HasBattleState(BattleBuffState state) const {
    const auto found = m_States.find(static_cast<uint32_t>(state));
    // A timed-out state stays in the map, since UpdateBattleStates does not erase it, so being
    // found is not enough.
    return found != m_States.end() && found->second && !found->second->isTimeOut();
}

// Only drops the entry. OnBattleStateEnded is not called, so the owner's flags stay as the state
// left them.
void BattleManager::RemoveBattleState(BattleBuffState state) {
    m_States.erase(static_cast<uint32_t>(state));
}

// May return a state that has already timed out; use HasBattleState to ask whether it is active.
stl::shared_ptr<QMBattleStateUnit> BattleManager::GetBattleState(BattleBuffState state) const {
    const auto found = m_States.find(static_cast<uint32_t>(state));
    return found == m_States.end() ? stl::shared_ptr<QMBattleStateUnit>() : found->second;
}

void BattleManager::LockOwner() {
    if (!m_pOwner) return;
    m_pOwner->actionLocked = true;
    m_pOwner->canMove = false;
    StopOwnerMove();
    // The name is empty, so the unit becomes idle but the figure keeps its present action.
    ChangeActionState(BAS_Idle, kdx_singlebyte::XString(), false, false, 0);
}

void BattleManager::ReleaseOwner() {
    if (!m_pOwner) return;
    m_pOwner->canMove = true;
    m_pOwner->actionLocked = false;
    // Sent after both flags are cleared, so whoever handles it finds a unit that can act.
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
            // Actions are locked but movement is allowed, so that the carry can shift the unit,
            // even one that an action lock was holding in place.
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
            // The rules' check timer runs while the table has rules: their armour look goes too.
            if (m_fBTCheckTimer >= 0.0f) {
                m_pOwner->DelEffect(kSuperArmourEffect);
                m_pOwner->DelEffect(kSuperArmourEffect02);
            }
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
    // The copy shares ownership, so a state removed by an earlier end effect stays valid and is
    // still visited in this pass.
    for (const stl::shared_ptr<QMBattleStateUnit>& state : states) {
        if (!state->expiryPending) continue;
        if (!state->update(dt)) continue;
        // Makes the end effect run once per expiry. It is cleared before the call, because
        // clearing it afterwards would wipe out whatever the end effect sets on this same state.
        state->expiryPending = false;
        OnBattleStateEnded(state->state);
    }
}

// ---- buffs ----

void BattleManager::AddBuff(const NetPacket_BattleBuffAdd& packet) {
    const BuffAttribute* record =
        AttributeContent::__LoadAttributeList__<BuffAttribute>("db/BuffAttribute.xml").FindAttribute(packet.buffId);
    // The record is read only once make has returned a unit, so make has to give null for an
    // unknown buffId.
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
    // The count is unsigned on the wire but signed in the unit: 3000000000 is held at 2147483647
    // instead of turning negative.
    const int32_t stack = count > static_cast<unsigned>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(count);
    for (auto it = m_vBuffs.begin(); it != m_vBuffs.end(); ++it) {
        // The count replaces the stack rather than adding to it, and 0 removes the buff. Only the
        // first entry with this key is touched.
        if (!*it || (*it)->key != key) continue;
        if (count == 0)
            m_vBuffs.erase(it);
        else
            (*it)->stack = stack;
        // Leaving the loop at once is required after erase, which has invalidated the iterator.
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

// Rebuilds from nothing because a resolved layer cannot be added to: its second components hold
// final amounts, no longer bonuses.
void BattleManager::UpdateBuffBD() {
    // The previous resolved amounts, taken before Clear wipes them, show below whether the buffs'
    // share of life or mana has changed.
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
    // Without an owner or a base block the layer keeps its unresolved sums.
    if (!m_pOwner || !m_pOwner->battleData) return;
    m_BuffLayer.Resolve(*m_pOwner->battleData);
    if (m_BuffLayer.Pair(1)->x != life) {
        const int most = m_pOwner->GetBattleDataWithBuff(1);
        // A negative total becomes 0 before the conversion; -5 would otherwise turn into
        // 4294967291.
        m_pOwner->SetLife(most < 0 ? 0u : static_cast<unsigned>(most));
    }
    if (m_BuffLayer.Pair(2)->x != mana) {
        const int most = m_pOwner->GetBattleDataWithBuff(2);
        m_pOwner->SetMana(most < 0 ? 0u : static_cast<unsigned>(most));
    }
}

}  // namespace Tessarine

#pragma once
// The per-unit battle controller: every fighting unit holds one and the
// battle field drives it once per frame through the unit. This form keeps
// what the units rely on: the owner link, the per-frame show update, the
// finished flag of the death action, the action states shown on the unit,
// the timed battle states and the server's buffs with the buff layer they
// build over the unit's values. Skills, AI and sprites build on it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/Delegate.h"
#include "base/XString.h"
#include "base/shared_ptr.h"
#include "battle/BattleData.h"
#include "battle/QMBattleStateUnit.h"

namespace Tessarine {

class NetPacket_BattleBuffAdd;
class QMBattleUnit;
class SkillAttribute;

// The controller's event codes (the int argument in brackets).
enum BattleEvent : int {
    BattleEvent_Combo = 0,           // (count; 0 when the combo lapses)
    BattleEvent_BestCombo = 1,       // (count)
    BattleEvent_HeroStopped = 2,     // (0)
    BattleEvent_BuffsChanged = 3,    // (the new stack count, 1 on add)
    BattleEvent_XPMode = 5,          // (on)
    BattleEvent_ClassSixCast = 6,    // (skill id)
    BattleEvent_CanAct = 7,          // (0) while auto fight is off
    BattleEvent_AutoFight = 10,      // (the new value)
};

// The owner's action state.
enum BattleActionState : int32_t {
    BAS_Idle = 0,
    BAS_Running = 1,
    BAS_Casting = 2,
    BAS_LeavingByDoor = 4,
    BAS_Ghost = 6,
};

class BattleManager {
public:
    static stl::shared_ptr<BattleManager> make();

    BattleManager();
    virtual ~BattleManager();

    // The unit this controller drives; set when the unit takes the
    // controller and cleared when the unit lets it go.
    void SetOwner(QMBattleUnit* owner) { m_pOwner = owner; }
    QMBattleUnit* get_Owner() const { return m_pOwner; }

    // Per frame: the owner's queued show actions.
    virtual void update_Client(float dt);
    // Per frame: the flying skill sprites (none yet).
    virtual void update_Sprite(float dt);
    // The owner's death action has played; show asks for the death effect.
    virtual void OnDeadActionComplete(bool show);
    // The owner was re-made from another record.
    virtual void ReInitAfterOwnerChanged();

    // Set once the death action has completed: the unit then leaves the field.
    bool IsFinished() const { return m_bFinished; }

    // ---- action states ----
    // Nothing when unchanged; leaving "running" stops the walk; "浮空" greys
    // the figure; "跑" only while the unit can act and lives, "待机".
    void ChangeActionState(BattleActionState state);
    // The named form: running to running changes nothing; an empty name
    // plays nothing.
    void ChangeActionState(BattleActionState state, const kdx_singlebyte::XString& actName, bool loop, bool async,
                           int durationMs);
    BattleActionState GetActionState() const;
    // Cannot-act flag clear and owner alive / can-move flag set and owner alive.
    bool IsCanAction() const;
    bool IsCanMove() const;
    // The buff layer's invincible flag.
    bool IsSuperMan() const { return m_BuffLayer.SuperMan; }

    // ---- battle states ----
    // False when both ms and stack are 0. A new state is made; an existing
    // one stacks (stack non-zero) or runs again; either way the state's
    // effect on the owner follows.
    bool AddBattleState(BattleBuffState state, int ms, const SkillAttribute* skill, unsigned stack);
    // Present and not timed out.
    bool HasBattleState(BattleBuffState state) const;
    void RemoveBattleState(BattleBuffState state);
    stl::shared_ptr<QMBattleStateUnit> GetBattleState(BattleBuffState state) const;

    // ---- buffs ----
    // The server's buff: its record by numeric id, its effect "BBuff<key>"
    // on the unit, the layer rebuilt, event 3 with 1. A missing record adds
    // nothing but still rebuilds and tells.
    void AddBuff(const NetPacket_BattleBuffAdd& packet);
    // The first buff of the key takes the count, or goes with count 0 (its
    // effect goes even when no buff matched); the layer is rebuilt and
    // event 3 tells the count.
    void BuffCount(unsigned key, unsigned count);
    bool HasBuff(unsigned key) const;
    // Rebuilds the buff layer from the buffs over the owner's base values;
    // a changed maximum life or mana sets the owner's life or mana to it.
    void UpdateBuffBD();
    // Each buff, after its effects are added; the hero's controller adds its own.
    virtual void UpdateSpecialBuffBD(const stl::shared_ptr<QMBattleBuffUnit>& buff) {}
    const std::vector<stl::shared_ptr<QMBattleBuffUnit>>& GetBuffs() const { return m_vBuffs; }

    bool IsAutoFight() const { return m_bAutoFight; }

    KDX::MultDelegate<void(BattleEvent, int)> event;

    // The buff layer over the owner's values: pairs 1..14 add to the stats,
    // 15..17 are the (add, per-mille) pairs of kinds 53..55.
    BattleData_Buff& GetBuffLayer() { return m_BuffLayer; }
    const BattleData_Buff& GetBuffLayer() const { return m_BuffLayer; }

protected:
    // The effect of adding a state / of its end, on the owner.
    void OnBattleStateAdded(BattleBuffState state);
    void OnBattleStateEnded(BattleBuffState state);
    // Runs the states on; each end effect runs once, in the frame it ends.
    void UpdateBattleStates(float dt);
    // Locks the owner where it stands: cannot act, cannot move, walk
    // stopped, idle without a new animation.
    void LockOwner();
    // The owner may act again; event 7 tells it while auto fight is off.
    void ReleaseOwner();
    void StopOwnerMove();

    QMBattleUnit* m_pOwner;
    bool m_bFinished;
    std::vector<stl::shared_ptr<QMBattleBuffUnit>> m_vBuffs;
    BattleData_Buff m_BuffLayer;
    std::unordered_map<uint32_t, stl::shared_ptr<QMBattleStateUnit>> m_States;
    bool m_bAutoFight;

private:
    BattleManager(const BattleManager&) = delete;
    BattleManager& operator=(const BattleManager&) = delete;
};

// The controller of another player shown in a battle (and of a monster that
// stands for one): it stays on the field after its death action.
class BattleManager_Player : public BattleManager {
public:
    static stl::shared_ptr<BattleManager> make();

    void OnDeadActionComplete(bool show) override;
};

// The controller of the world boss.
class BattleManager_WorldBoss : public BattleManager {
public:
    static stl::shared_ptr<BattleManager> make();
};

}  // namespace Tessarine

#pragma once
// The per-unit battle controller: every fighting unit holds one and the
// battle field drives it once per frame through the unit. This form keeps
// what the units rely on: the owner link, the per-frame show update, the
// finished flag of the death action and the buff layer over the unit's
// values. Battle states, skills, AI and sprites build on it.

#include "base/shared_ptr.h"
#include "battle/BattleData.h"

namespace Tessarine {

class QMBattleUnit;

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

    // The buff layer over the owner's values: pairs 1..14 add to the stats,
    // 15..17 are the (add, per-mille) pairs of kinds 53..55.
    BattleData_Buff& GetBuffLayer() { return m_BuffLayer; }
    const BattleData_Buff& GetBuffLayer() const { return m_BuffLayer; }

protected:
    QMBattleUnit* m_pOwner;
    bool m_bFinished;
    BattleData_Buff m_BuffLayer;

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

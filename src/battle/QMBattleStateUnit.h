#pragma once
// The two timed modifiers a battle controller carries: battle states, local
// flags with a duration that lock actions, movement or hit-stun, and buffs,
// which the server puts on a unit and which change its battle values
// through the controller's buff layer.

#include <cstdint>

#include "base/shared_ptr.h"
#include "battle/BattleData.h"

namespace Tessarine {

class BuffAttribute;
class SkillAttribute;

// One bit each; a controller holds at most one state of each value.
enum BattleBuffState : uint32_t {
    BBS_ActionLock = 1,    // casting, hit-stun, walking through the door
    BBS_NoHitStun = 2,     // super armour
    BBS_Immobile = 4,      // permanent, for a unit whose movement cannot move it
    BBS_Carried = 8,       // carried by an own sprite
    BBS_Dead = 128,        // dead, ghost or not yet in the fight
    BBS_HitStunned = 256,
};

class QMBattleStateUnit {
public:
    static constexpr int kMaxStack = 50;

    // ms < 0 lasts until removed; ms 0 has run out at once.
    static stl::shared_ptr<QMBattleStateUnit> make(BattleBuffState state, int ms, const SkillAttribute* skill);

    QMBattleStateUnit();

    // At most kMaxStack.
    void addStack(unsigned n);
    // The state lasts for the longer of what is left and ms; it runs again.
    void reset(int ms, const SkillAttribute* skill);
    // True in the update in which the state runs out (and for a state with
    // no positive duration); a permanent state never runs out.
    bool update(float dt);
    bool isTimeOut() const;

    BattleBuffState state;
    const SkillAttribute* skill;
    // Cleared once the end effect has run; set again when re-added.
    bool expiryPending;
    float duration;
    float elapsed;
    bool permanent;
    int32_t stack;
};

class QMBattleBuffUnit {
public:
    // Empty without a record.
    static stl::shared_ptr<QMBattleBuffUnit> make(unsigned key, const BuffAttribute* record, unsigned seconds);

    QMBattleBuffUnit();

    // seconds 0: until the server removes it.
    void _init(unsigned key, const BuffAttribute* record, unsigned seconds);
    // Adds both of the record's effects into the layer.
    void ChangeBattleData(BattleData_Buff& layer) const;
    static void ChangeSingleBuffData(const SingleBuffEffect* effect, BattleData_Buff& layer);
    // Whether either effect has that classify.
    bool HasBuff(BattleDataExClassify classify) const;

    const BuffAttribute* record;
    const void* unused;
    uint32_t key;
    uint32_t reserved;
    // Seconds since 1970 when it ends; 0 when permanent.
    int64_t expiry;
    bool permanent;
    int32_t stack;
};

}  // namespace Tessarine

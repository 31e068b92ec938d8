/*
 * Times the two kinds of battle modifier on different clocks. A battle state adds up the frame
 * seconds fed to update() until it runs out or reset() restarts it, while a buff stores a
 * wall-clock end second and counts nothing down itself. Buffs write their record's effects into a
 * battle value layer. Both point at records they do not own.
 */
#include "battle/QMBattleStateUnit.h"

#include <ctime>

#include "battle/BuffAttribute.h"

namespace Tessarine {

// ---- battle states ----

stl::shared_ptr<QMBattleStateUnit> QMBattleStateUnit::make(BattleBuffState state, int ms,
                                                           const SkillAttribute* skill) {
    stl::shared_ptr<QMBattleStateUnit> unit = stl::shared_ptr<QMBattleStateUnit>::make();
    unit->state = state;
    unit->skill = skill;
    unit->duration = static_cast<float>(ms) / 1000.0f;
    // A positive duration starts a hair in, so it ends in the frame that
    // reaches it rather than the one after.
    unit->elapsed = ms > 0 ? 0.001f : 0.0f;
    unit->permanent = ms < 0;
    return unit;
}

QMBattleStateUnit::QMBattleStateUnit()
    : state(BBS_ActionLock), skill(nullptr), expiryPending(true), duration(0.0f), elapsed(0.0f), permanent(false),
      stack(1) {}

void QMBattleStateUnit::addStack(unsigned n) {
    // Summed in 64 bits so a huge n clamps instead of wrapping: 1 plus 4294967295 gives 50.
    const long long sum = static_cast<long long>(stack) + n;
    stack = static_cast<int32_t>(sum > kMaxStack ? kMaxStack : sum);
}

void QMBattleStateUnit::reset(int ms, const SkillAttribute* source) {
    const float asked = static_cast<float>(ms) / 1000.0f;
    const float left = duration - elapsed;
    // With 5 s asked before, 3 s gone and ms 1000, the 2 s left beat the new 1 s, so duration
    // becomes 2. A state that has run out takes the asked time.
    duration = (duration <= elapsed || left < asked) ? asked : left;
    elapsed = 0.0f;
    skill = source;
    permanent = ms < 0;
    expiryPending = true;
}

bool QMBattleStateUnit::update(float dt) {
    if (permanent) return false;
    if (duration <= 0.0f) return true;
    // Already false on the first update of a 1 ms state, whose elapsed starts equal to its
    // duration of 0.001.
    if (duration > elapsed) {
        elapsed += dt;
        if (elapsed < duration) return false;
    }
    // Keeps later updates returning true and isTimeOut() true until reset() gives a new duration.
    duration = -1.0f;
    return true;
}

bool QMBattleStateUnit::isTimeOut() const {
    return !permanent && duration <= elapsed;
}

// ---- buffs ----

stl::shared_ptr<QMBattleBuffUnit> QMBattleBuffUnit::make(unsigned key, const BuffAttribute* record, unsigned seconds) {
    if (!record) return stl::shared_ptr<QMBattleBuffUnit>();
    stl::shared_ptr<QMBattleBuffUnit> unit = stl::shared_ptr<QMBattleBuffUnit>::make();
    unit->_init(key, record, seconds);
    return unit;
}

QMBattleBuffUnit::QMBattleBuffUnit()
    : record(nullptr), unused(nullptr), key(0), reserved(0), expiry(0), permanent(true), stack(1) {}

void QMBattleBuffUnit::_init(unsigned buffKey, const BuffAttribute* buffRecord, unsigned seconds) {
    record = buffRecord;
    key = buffKey;
    permanent = seconds == 0;
    // The end is an absolute second, so frame time does not shift it.
    expiry = permanent ? 0 : static_cast<int64_t>(std::time(nullptr)) + seconds;
    stack = 1;
}

void QMBattleBuffUnit::ChangeBattleData(BattleData_Buff& layer) const {
    if (!record) return;
    for (const SingleBuffEffect& effect : record->Effects) ChangeSingleBuffData(&effect, layer);
}

void QMBattleBuffUnit::ChangeSingleBuffData(const SingleBuffEffect* effect, BattleData_Buff& layer) {
    if (effect) layer.AddEffect(*effect);
}

bool QMBattleBuffUnit::HasBuff(BattleDataExClassify classify) const {
    if (!record) return false;
    for (const SingleBuffEffect& effect : record->Effects)
        if (effect.Classify == static_cast<int32_t>(classify)) return true;
    return false;
}

}  // namespace Tessarine

/*
 * Draws the random numbers of the game rules from one shared, locked Mersenne Twister, or from a
 * hook that stands in for it. Next copies the hook under the lock and calls it after release.
 * ScopedRandomScript installs such a hook, which hands out listed values and then draws from the
 * same engine.
 */
#include "base/RandomSource.h"

#include <memory>
#include <mutex>
#include <random>

namespace KDX {

namespace randomsource_detail {

struct RandomSourceState {
    std::mutex lock;
    std::mt19937 engine{1u};
    RandomSource::Hook hook;
};

RandomSourceState& SharedRandomState() {
    // Never destroyed: static destructors of other objects may still draw.
    static RandomSourceState* state = new RandomSourceState();
    return *state;
}

}  // namespace randomsource_detail

int RandomSource::Next() {
    randomsource_detail::RandomSourceState& s = randomsource_detail::SharedRandomState();
    RandomSource::Hook hook;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // The engine gives 32 bits; dropping one leaves 0..0x7FFFFFFF, which fits a non-negative
        // int.
        if (!s.hook) return static_cast<int>(s.engine() >> 1);
        // The copy keeps the function alive if SetTestHook replaces it during the call.
        hook = s.hook;
    }
    // The hook runs outside the lock so it may itself draw or reset the hook.
    const int v = hook();
    // Clears the sign bit: -1 becomes 0x7FFFFFFF.
    return v < 0 ? static_cast<int>(static_cast<unsigned int>(v) & static_cast<unsigned int>(kMax)) : v;
}

void RandomSource::Seed(uint32_t seed) {
    randomsource_detail::RandomSourceState& s = randomsource_detail::SharedRandomState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.engine.seed(seed);
}

void RandomSource::SetTestHook(Hook hook) {
    randomsource_detail::RandomSourceState& s = randomsource_detail::SharedRandomState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.hook = std::move(hook);
}

struct ScopedRandomScript::State {
    std::vector<int> values;
    size_t next = 0;
    std::mutex lock;
};

ScopedRandomScript::ScopedRandomScript(std::vector<int> values) : m_state(new State()) {
    m_state->values = std::move(values);
    State* state = m_state;
    RandomSource::SetTestHook([state]() -> int {
        {
            std::lock_guard<std::mutex> guard(state->lock);
            if (state->next < state->values.size()) return state->values[state->next++];
        }
        // Script used up: fall back to the generator for the rest.
        randomsource_detail::RandomSourceState& s = randomsource_detail::SharedRandomState();
        // Possible because Next has released this lock; std::mutex must not be locked twice by one
        // thread.
        std::lock_guard<std::mutex> guard(s.lock);
        return static_cast<int>(s.engine() >> 1);
    });
}

ScopedRandomScript::~ScopedRandomScript() {
    // The hook holds a bare pointer to the state, so it is removed before the delete. An earlier
    // hook is not restored.
    RandomSource::SetTestHook(RandomSource::Hook());
    delete m_state;
}

size_t ScopedRandomScript::Used() const {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->next;
}

}  // namespace KDX

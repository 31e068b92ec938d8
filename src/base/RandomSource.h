#pragma once
// The one random source of game rules: a process-wide seedable generator, so
// that tests and replays can fix the sequence the rules draw from.

#include <cstdint>
#include <functional>
#include <vector>

namespace KDX {

class RandomSource {
public:
    // Largest value Next() answers (the same range as the C library's rand()).
    static constexpr int kMax = 0x7FFFFFFF;

    // The next number in 0..kMax. Thread-safe.
    static int Next();

    // Restarts the sequence; an unseeded process starts as if seeded with 1.
    static void Seed(uint32_t seed);

    // Test hook: while set, Next() answers what the hook returns (negative
    // answers are folded into 0..kMax). An empty hook restores the generator.
    typedef std::function<int()> Hook;
    static void SetTestHook(Hook hook);
};

// For tests: Next() answers the given values in order for the life of this
// object, then the generator again.
class ScopedRandomScript {
public:
    explicit ScopedRandomScript(std::vector<int> values);
    ~ScopedRandomScript();
    ScopedRandomScript(const ScopedRandomScript&) = delete;
    ScopedRandomScript& operator=(const ScopedRandomScript&) = delete;

    // How many scripted values were taken so far.
    size_t Used() const;

private:
    struct State;
    State* m_state;
};

}  // namespace KDX

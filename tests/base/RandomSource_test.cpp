// The seedable random source: a seed fixes the sequence, the script hook
// answers given values and then hands back to the generator.

#include "base/RandomSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace randomsource_test {

std::vector<int> DrawMany(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(KDX::RandomSource::Next());
    return out;
}

}  // namespace randomsource_test

TEST(RandomSourceSeed, SameSeedSameSequenceAndValuesInRange) {
    KDX::RandomSource::Seed(42);
    const std::vector<int> first = randomsource_test::DrawMany(64);
    KDX::RandomSource::Seed(42);
    EXPECT_EQ(randomsource_test::DrawMany(64), first);
    KDX::RandomSource::Seed(43);
    EXPECT_NE(randomsource_test::DrawMany(64), first);
    // Non-negative, and spread over the whole 31-bit range rather than a
    // small one (a 15-bit rand() would never reach the top half).
    int lowest = KDX::RandomSource::kMax;
    int highest = 0;
    for (int v : first) {
        EXPECT_GE(v, 0);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, KDX::RandomSource::kMax / 2);
    EXPECT_GT(highest, KDX::RandomSource::kMax / 2);
}

TEST(RandomSourceScript, AnswersScriptThenGeneratorAndRestoresOnExit) {
    KDX::RandomSource::Seed(7);
    const std::vector<int> plain = randomsource_test::DrawMany(2);
    KDX::RandomSource::Seed(7);
    {
        KDX::ScopedRandomScript script({5, -1, 999});
        EXPECT_EQ(KDX::RandomSource::Next(), 5);
        // Negative answers are folded into the non-negative range.
        EXPECT_EQ(KDX::RandomSource::Next(), KDX::RandomSource::kMax);
        EXPECT_EQ(KDX::RandomSource::Next(), 999);
        EXPECT_EQ(script.Used(), 3u);
        // Used up: the generator answers, from where it stood.
        EXPECT_EQ(KDX::RandomSource::Next(), plain[0]);
    }
    EXPECT_EQ(KDX::RandomSource::Next(), plain[1]);
}

/*
 * Checks the seeded generator for repeatable sequences, half-open integer ranges and float draws
 * that come close to both ends.
 */
#include <gtest/gtest.h>

#include "engine/Random.h"

using engine::Random;

TEST(Random, SameSeedGivesSameSequence) {
    Random::Seed(7);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(Random::Range(0, 1000));
    Random::Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), a[i]);
}

TEST(Random, IntegerRangeExcludesItsTopAndReachesEveryValue) {
    Random::Seed(1);
    std::array<int, 4> hits{};
    // 4000 draws over -1 to 2 average 1000 per value, so 800 leaves room for chance.
    for (int i = 0; i < 4000; ++i) {
        const int r = Random::Range(-1, 3);
        ASSERT_GE(r, -1);
        ASSERT_LT(r, 3);
        ++hits[r + 1];
    }
    for (int h : hits) EXPECT_GT(h, 800);
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty range gives its start";
}

TEST(Random, FloatRangeIncludesBothEnds) {
    Random::Seed(3);
    // The starting values are swapped, so the draws alone must bring lo near 0 and hi near 1.
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        const float r = Random::Range(-2.0f, 2.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 2.0f);
        lo = std::min(lo, Random::Value());
        hi = std::max(hi, Random::Value());
    }
    EXPECT_LT(lo, 1e-3f);
    EXPECT_GT(hi, 1 - 1e-3f);
}

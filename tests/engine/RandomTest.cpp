// Tests of the random source: seeding repeats a sequence (and nothing in the secure mode), values
// stay in the half-open range and cover it, and an empty range gives its start, in both modes.
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Random.h"

namespace torva::test {
namespace {

// Draws runs of integers from the random source and compares or inspects them. The seeding tests
// compare whole runs from two sources, since single values could agree by chance. The range tests
// run once for the seeded engine and once for the secure source, chosen by a boolean parameter.
// Each call here advances the caller's generator, so a second call continues the sequence.
std::vector<int> Draw(Random& random, int count, int from, int to) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(random.Range(from, to));
    return values;
}

TEST(RandomSeed, SameSeedGivesTheSameSequence) {
    Random first(42);
    Random second(42);
    EXPECT_EQ(Draw(first, 200, 0, 1000), Draw(second, 200, 0, 1000));
}

TEST(RandomSeed, ReseedingStartsTheSequenceAgain) {
    Random fresh(7);
    const auto expected = Draw(fresh, 50, -10, 10);
    Random used(99);
    // Thirteen draws move the generator away from its start, and from another seed, so the match
    // below can come only from the reseeding.
    Draw(used, 13, 0, 5);
    used.Seed(7);
    EXPECT_EQ(Draw(used, 50, -10, 10), expected);
}

TEST(RandomSeed, DifferentSeedsGiveDifferentSequences) {
    Random first(1);
    Random second(2);
    EXPECT_NE(Draw(first, 50, 0, 1000000), Draw(second, 50, 0, 1000000));
}

// Both sources get the same seed and must still differ, so Seed has no repeating effect in the
// secure mode. Fifty values out of a million make an accidental match practically impossible.
TEST(RandomSecure, SeedingRepeatsNothing) {
    Random first = Random::Secure();
    Random second = Random::Secure();
    EXPECT_TRUE(first.IsSecure());
    first.Seed(42);
    second.Seed(42);
    EXPECT_NE(Draw(first, 50, 0, 1000000), Draw(second, 50, 0, 1000000));
}

// Both modes: the seeded engine and the cryptographic source.
Random Source(bool secure, std::uint64_t seed) {
    return secure ? Random::Secure() : Random(seed);
}

class RandomRange : public ::testing::TestWithParam<bool> {};

TEST_P(RandomRange, ValuesStayInsideTheHalfOpenRangeAndCoverIt) {
    struct Case {
        int from;
        int to;
    };
    Random random = Source(GetParam(), 3);
    // With 5000 draws over at most six values, missing one by chance is practically impossible.
    // {5, 6} holds the single value 5, as the end is left out.
    for (const Case& c : {Case{0, 2}, Case{0, 6}, Case{-3, 3}, Case{5, 6}, Case{33, 36}}) {
        std::set<int> seen;
        for (int value : Draw(random, 5000, c.from, c.to)) {
            ASSERT_GE(value, c.from);
            ASSERT_LT(value, c.to);
            seen.insert(value);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), c.to - c.from) << c.from << ".." << c.to;
    }
}

TEST_P(RandomRange, WidestRangeStaysBelowItsEnd) {
    Random random = Source(GetParam(), 5);
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The distance from the smallest to the largest int is 2^32 - 1, which does not fit in an int,
    // so a plain subtraction would overflow.
    for (int value : Draw(random, 1000, kMin, kMax)) EXPECT_LT(value, kMax);
    for (int value : Draw(random, 100, kMax - 1, kMax)) EXPECT_EQ(value, kMax - 1);
}

TEST_P(RandomRange, EmptyRangeGivesFrom) {
    Random random = Source(GetParam(), 11);
    EXPECT_EQ(random.Range(4, 4), 4);
    // A reversed range counts as empty, and its start comes back even though it lies above the
    // end.
    EXPECT_EQ(random.Range(9, 2), 9);
    EXPECT_EQ(random.Range(-1, -5), -1);
    EXPECT_EQ(random.Range(0, std::numeric_limits<int>::min()), 0);
}

// Bool() supplies false and then true, which become the suffixes Seeded and Secure in the test
// names.
INSTANTIATE_TEST_SUITE_P(Modes, RandomRange, ::testing::Bool(),
                         [](const auto& mode) { return mode.param ? "Secure" : "Seeded"; });

}  // namespace
}  // namespace torva::test

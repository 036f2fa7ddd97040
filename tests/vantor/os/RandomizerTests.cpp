/*
 * Pins the shared generator's output by reseeding it and comparing draws with fixed values and
 * with the formula.
 */
#include "vantor/os/Randomizer.h"

#include <gtest/gtest.h>

namespace {

using vantor::os::Randomizer;

TEST(Randomizer, TheSequenceFromTheStartSeedIsFixed) {
    Randomizer::setSeed(Randomizer::kStartSeed);
    EXPECT_EQ(Randomizer::rand(), 632802407);
    EXPECT_EQ(Randomizer::rand(), 1669591634);
    EXPECT_EQ(Randomizer::rand(), 1237959964);
}

TEST(Randomizer, MatchesTheMultiplicativeGeneratorAndStaysInRange) {
    Randomizer::setSeed(Randomizer::kStartSeed);
    // The product reaches about 8.7e13, so it needs 64 bits. The modulus is prime, so a nonzero
    // state never becomes 0.
    int64_t expected = Randomizer::kStartSeed;
    for (int i = 0; i < 100000; ++i) {
        expected = expected * 40692 % 2147483399;
        const int32_t value = Randomizer::rand();
        ASSERT_EQ(value, expected) << "draw " << i;
        ASSERT_GE(value, 1);
        ASSERT_LE(value, 2147483398);
    }
}

} // namespace

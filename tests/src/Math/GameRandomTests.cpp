/*
 * Checks a random generator whose whole state is one global 32-bit seed. Each step replaces the
 * seed, and a draw is its upper 16 bits; the range functions are built on such draws. The tests
 * compare the seed as well as the values, because an extra or missing step would shift all later
 * draws. The fixture resets the seed to 0 before each test.
 */
#include "Math/GameRandom.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class GameRandomTest : public ::testing::Test {
protected:
    void SetUp() override { SetRandomSeed(0); }
};

TEST_F(GameRandomTest, FirstDrawFromSeedZero) {
    // From seed 0 the product vanishes and the new seed is just the increment, 0x3C6EF35F; its
    // upper half, 0x3C6E, is 15470.
    EXPECT_EQ(NextRandom(), 15470);
    EXPECT_EQ(GetRandomSeed(), 0x3C6EF35Fu);
}

TEST_F(GameRandomTest, FollowsTheLinearCongruentialStep) {
    uint32_t seed = 12345;
    SetRandomSeed(seed);
    for (int i = 0; i < 100; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which is part of the sequence.
        seed = seed * 1664525u + 1013904223u;
        ASSERT_EQ(NextRandom(), static_cast<int>(seed >> 16));
    }
}

TEST_F(GameRandomTest, InclusiveRangeTakesTwoStepsInOne) {
    for (const uint32_t seed : {0u, 1u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
        SetRandomSeed(seed);
        NextRandom();
        NextRandom();
        const uint32_t afterTwoSteps = GetRandomSeed();
        SetRandomSeed(seed);
        const int value = RandomRangeInclusive(3, 9);
        EXPECT_EQ(GetRandomSeed(), afterTwoSteps);
        // The value comes from the second step alone. The range 3 to 9 holds 7 numbers, hence the
        // modulo.
        EXPECT_EQ(value, 3 + static_cast<int>((afterTwoSteps >> 16) % 7));
    }
}

struct EmptyRangeCase {
    const char* name;
    int (*draw)();
};

// The answer is 0 even when 0 lies outside the bounds, as for (5, 5), so callers can't take it for
// a value in the range.
TEST_F(GameRandomTest, EmptyRangesAnswerWithoutStepping) {
    const EmptyRangeCase cases[] = {
        {"RandomInt(0)", [] { return RandomInt(0); }},
        {"RandomInt(-4)", [] { return RandomInt(-4); }},
        {"RandomRange(5, 5)", [] { return RandomRange(5, 5); }},
        {"RandomRange(7, 2)", [] { return RandomRange(7, 2); }},
    };
    for (const EmptyRangeCase& emptyCase : cases) {
        SetRandomSeed(777);
        EXPECT_EQ(emptyCase.draw(), 0) << emptyCase.name;
        EXPECT_EQ(GetRandomSeed(), 777u) << emptyCase.name;
    }
}

// Unlike the half-open range, this one answers with the smaller bound, here the second argument.
TEST_F(GameRandomTest, ReversedInclusiveRangeAnswersTheLowerBoundWithoutStepping) {
    SetRandomSeed(777);
    EXPECT_EQ(RandomRangeInclusive(10, 4), 4);
    EXPECT_EQ(RandomRangeInclusive(1, 0), 0);
    EXPECT_EQ(GetRandomSeed(), 777u);
}

// A run under virtual time starts from the fixed seed, so that it repeats; in real time from the wall clock.
TEST_F(GameRandomTest, ARunStartsFromTheFixedSeedUnderVirtualTime) {
    EXPECT_EQ(RunRandomSeed(true), kFixedRandomSeed);
    EXPECT_EQ(GetRandomSeed(), 0u) << "choosing the seed sets nothing";
}

TEST_F(GameRandomTest, DrawsStayInTheirRanges) {
    for (int i = 0; i < 2000; ++i) {
        const int small = RandomInt(10);
        ASSERT_GE(small, 0);
        ASSERT_LT(small, 10);
        // The drawn value has 16 bits, so a bound above 65536 does not widen the range.
        ASSERT_LE(RandomInt(1000000), 65535);
        const int ranged = RandomRange(-5, 5);
        ASSERT_GE(ranged, -5);
        ASSERT_LT(ranged, 5);
        const int inclusive = RandomRangeInclusive(-2, 2);
        ASSERT_GE(inclusive, -2);
        ASSERT_LE(inclusive, 2);
        const float real = RandomFloatRange(1.0f, 2.0f);
        ASSERT_GE(real, 1.0f);
        // The upper bound is included: a draw of 65535 scales to exactly 1.
        ASSERT_LE(real, 2.0f);
    }
}

// The span from INT_MIN to INT_MAX does not fit an int, and the inclusive count, 2^32, wraps to 0
// in 32 bits, where a modulo would divide by zero. With 16-bit draws the results stay within 65535
// of INT_MIN.
TEST_F(GameRandomTest, ExtremeBoundsDoNotOverflow) {
    for (int i = 0; i < 100; ++i) {
        const int ranged = RandomRange(INT_MIN, INT_MAX);
        ASSERT_LE(ranged, INT_MIN + 65535);
        const int inclusive = RandomRangeInclusive(INT_MIN, INT_MAX);
        ASSERT_LE(inclusive, INT_MIN + 65535);
    }
}

TEST_F(GameRandomTest, FloatRangeScalesTheDrawnValue) {
    // The first draw from seed 0 is 15470, about 0.236 of the range, so the result is about 12.36.
    EXPECT_FLOAT_EQ(RandomFloatRange(10.0f, 20.0f), 10.0f + 10.0f * 15470.0f * (1.0f / 65535.0f));
}

} // namespace

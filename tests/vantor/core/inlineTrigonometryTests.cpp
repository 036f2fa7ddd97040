#include "vantor/core/inlineTrigonometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using vantor::core::inlineAcos;
using vantor::core::inlineSinCos;
using vantor::core::detail::Float4;

// The distance between the float nearest reference and the next float up.
double floatUlp(double reference) {
    const float magnitude = std::fabs(static_cast<float>(reference));
    return std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
}

// Each argument in every lane, the other lanes holding its neighbours, so that a fault of one lane shows.
template <class Check> void forEachLane(const std::vector<float>& arguments, Check&& check) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        Float4 lanes;
        for (int lane = 0; lane < 4; ++lane) {
            lanes[lane] = arguments[(i + static_cast<std::size_t>(lane)) % arguments.size()];
        }
        check(lanes);
    }
}

TEST(inlineTrigonometry, AcosKeepsWithinTwoUlpsOverItsDomain) {
    // A sweep across [-1, 1] (both sides of the change of method at 0.5), then the last floats before 1 and -1,
    // where the angle is small or near pi.
    std::vector<float> arguments;
    for (int i = 0; i <= 100'000; ++i) {
        arguments.push_back(-1.0f + 2.0f * static_cast<float>(i) / 100'000.0f);
    }
    float nearOne = 1.0f;
    for (int i = 0; i < 1000; ++i) {
        nearOne = std::nextafter(nearOne, 0.0f);
        arguments.push_back(nearOne);
        arguments.push_back(-nearOne);
    }
    arguments.insert(arguments.end(), {0.5f, -0.5f, std::nextafter(0.5f, 1.0f), std::nextafter(-0.5f, -1.0f)});
    forEachLane(arguments, [](Float4 x) {
        const Float4 angle = inlineAcos(x);
        for (int lane = 0; lane < 4; ++lane) {
            const double reference = std::acos(static_cast<double>(x[lane]));
            ASSERT_LE(std::fabs(angle[lane] - reference), 2.0 * floatUlp(reference)) << x[lane];
        }
    });
    const Float4 ends = inlineAcos(Float4{1.0f, -1.0f, 1.5f, std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(ends[0], 0.0f);
    EXPECT_FLOAT_EQ(ends[1], std::numbers::pi_v<float>);
    EXPECT_TRUE(std::isnan(ends[2]));
    EXPECT_TRUE(std::isnan(ends[3]));
}

TEST(inlineTrigonometry, SinCosKeepCloseToTheExactValues) {
    // Every octant, both signs, and the arguments just either side of each multiple of pi/4.
    std::vector<float> arguments;
    for (int i = -100'000; i <= 100'000; ++i) {
        arguments.push_back(static_cast<float>(i) * 2e-3f);
    }
    for (int k = -40; k <= 40; ++k) {
        const auto multiple = static_cast<float>(k * std::numbers::pi / 4);
        arguments.insert(arguments.end(),
                         {std::nextafter(multiple, -1e9f), multiple, std::nextafter(multiple, 1e9f)});
    }
    forEachLane(arguments, [](Float4 x) {
        Float4 sine;
        Float4 cosine;
        inlineSinCos(x, sine, cosine);
        for (int lane = 0; lane < 4; ++lane) {
            ASSERT_NEAR(sine[lane], std::sin(static_cast<double>(x[lane])), 1.5e-7) << x[lane];
            ASSERT_NEAR(cosine[lane], std::cos(static_cast<double>(x[lane])), 1.5e-7) << x[lane];
        }
    });
}

TEST(inlineTrigonometry, SinCosHandsLargeAndNonFiniteLanesToTheLibrary) {
    // Up to 8192 the reduction is its own; past it, and for infinities and NaN, the library answers for that
    // lane while the others keep their own values.
    const Float4 mixed{8000.0f, -8192.0f, 9000.5f, 0.5f};
    Float4 sine;
    Float4 cosine;
    inlineSinCos(mixed, sine, cosine);
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_NEAR(sine[lane], std::sin(mixed[lane]), 2e-6) << mixed[lane];
        EXPECT_NEAR(cosine[lane], std::cos(mixed[lane]), 2e-6) << mixed[lane];
    }
    EXPECT_EQ(sine[2], std::sin(mixed[2]));
    const Float4 odd{-1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 1.0f};
    inlineSinCos(odd, sine, cosine);
    EXPECT_EQ(sine[0], std::sin(odd[0]));
    EXPECT_EQ(cosine[0], std::cos(odd[0]));
    for (int lane = 1; lane < 3; ++lane) {
        EXPECT_TRUE(std::isnan(sine[lane]));
        EXPECT_TRUE(std::isnan(cosine[lane]));
    }
    EXPECT_NEAR(sine[3], std::sin(1.0), 1.5e-7);
}

} // namespace

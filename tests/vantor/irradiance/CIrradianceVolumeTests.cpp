/*
 * Checks the arithmetic of a box of evenly spaced irradiance points: how many points a box and a
 * spacing give, how far a position lies from the box, and how a sample is blended from the points
 * around it. The counting functions are static and are tested on plain numbers, while distance and
 * sampling need a constructed volume. The sampling tests first fill the points through getPoint
 * with simple functions of the indices, then read them back through sample.
 */
#include "vantor/irradiance/CIrradianceVolume.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using vantor::core::vector3df;
using vantor::irradiance::CIrradiancePoint;
using vantor::irradiance::CIrradianceVolume;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The count is int((maximum - minimum) / spacing + 0.5) + 1, so half a step already earns another
// point: 0.4 gives int(0.9) + 1 = 1 and 0.5 gives int(1.0) + 1 = 2. Zero answers input without a
// usable count: a spacing of zero or below, NaN, or a quotient like 1e30 that no int32_t can hold.
TEST(CIrradianceVolumeTest, PointsPerAxisRoundToTheNearestStepPlusOne) {
    const struct {
        float minimum, maximum, spacing;
        int32_t points;
    } cases[] = {
        {0.0f, 10.0f, 3.0f, 4}, // int(3.33 + 0.5) + 1
        {0.0f, 0.0f, 1.0f, 1},  // a flat axis still has its one point
        {0.0f, 1.0f, 1.0f, 2},   {0.0f, 0.4f, 1.0f, 1},      {0.0f, 0.5f, 1.0f, 2},
        {-4.0f, 4.0f, 0.5f, 17}, {0.0f, -1.2f, 1.0f, 1}, // truncation towards zero of -0.7
        {0.0f, -1.6f, 1.0f, 0},                          // int(-1.1) + 1 is no count
        {0.0f, 1.0f, 0.0f, 0},   {0.0f, 1.0f, -1.0f, 0},     {0.0f, 1.0f, kNaN, 0},
        {kNaN, 1.0f, 1.0f, 0},   {0.0f, kInfinity, 1.0f, 0}, {0.0f, 1e30f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CIrradianceVolume::computeAxisPointCount(c.minimum, c.maximum, c.spacing), c.points)
            << c.minimum << " to " << c.maximum << " by " << c.spacing;
    }
}

TEST(CIrradianceVolumeTest, PointsPerGridMultiplyTheAxesAndStopPastTheLimit) {
    // One past the limit stands for any larger product, so the true size is not reported. Two axes
    // of 5e4 give 50001 * 50001, about 2.5e9 points, and three of 1e7 give about 1e21, so the
    // multiplication has to stop before int64_t overflows.
    const int64_t tooMany = CIrradianceVolume::kMaxPointsPerGrid + 1;
    const struct {
        vector3df maximum;
        int64_t points;
    } cases[] = {
        {{10, 1, 0}, 11 * 2},
        {{10, -1.6f, 0}, 0},           // an axis without a count
        {{5e4f, 5e4f, 0}, tooMany},    // two axes already past the limit
        {{1e7f, 1e7f, 1e7f}, tooMany}, // three axes whose product passes 64 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CIrradianceVolume::computePointsPerGrid({0, 0, 0}, c.maximum, 1.0f), c.points) << c.maximum.X;
    }
}

TEST(CIrradianceVolumeTest, FalloffOfZeroOrAThousandMeansTwo) {
    const struct { float stored, used; } cases[] = {{0.0f, 2.0f}, {1000.0f, 2.0f}, {5.0f, 5.0f}, {999.0f, 999.0f}};
    for (const auto& c : cases) {
        const CIrradianceVolume volume({0, 0, 0}, {1, 1, 1}, 1.0f, 1, c.stored);
        EXPECT_EQ(volume.getFalloff(), c.used) << c.stored;
    }
}

TEST(CIrradianceVolumeTest, DistanceIsZeroInsideAndOnTheFaces) {
    const CIrradianceVolume volume({0, 0, 0}, {2, 2, 2}, 1.0f, 1, 0.0f);
    const struct {
        vector3df position;
        float distance;
        bool inside;
    } cases[] = {
        {{1, 1, 1}, 0.0f, true},   {{2, 0, 2}, 0.0f, true},  {{3, 1, 1}, 1.0f, false},
        {{-3, 1, 1}, 3.0f, false}, {{5, 6, 1}, 5.0f, false}, {{-1, -2, 4}, 3.0f, false},
    };
    for (const auto& c : cases) {
        // The distance runs to the nearest point of the box: (5, 6, 1) is 3 past it in x and 4 in
        // y, which makes 5, and (-1, -2, 4) is off by 1, 2 and 2, which makes 3.
        EXPECT_FLOAT_EQ(volume.getDistance(c.position), c.distance);
        EXPECT_EQ(volume.contains(c.position), c.inside);
    }
}

// A 3 x 2 x 2 grid (box 0..2, 0..1, 0..1, spacing 1) whose coefficient 0 is i + 10 j + 100 k and
// coefficient 1 is i j k, so that every trilinear blend can be worked out by hand. Grid 1 holds the negatives.
class SampledVolumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t g = 0; g < 2; ++g) {
            const float sign = g == 0 ? 1.0f : -1.0f;
            for (int32_t k = 0; k < 2; ++k) {
                for (int32_t j = 0; j < 2; ++j) {
                    for (int32_t i = 0; i < 3; ++i) {
                        CIrradiancePoint& point = volume.getPoint(g, i, j, k);
                        point.coefficients[0] = sign * static_cast<float>(i + 10 * j + 100 * k);
                        point.coefficients[1] = sign * static_cast<float>(i * j * k);
                        point.specularIntensity = {static_cast<float>(i), 0.0f, 0.0f};
                        point.specularDirection = {0.0f, 0.0f, 1.0f};
                    }
                }
            }
        }
    }

    CIrradianceVolume volume{{0, 0, 0}, {2, 1, 1}, 1.0f, 2, 0.0f};
};

TEST_F(SampledVolumeTest, GridShapeFollowsTheBoxAndSpacing) {
    EXPECT_EQ(volume.getPointCountX(), 3);
    EXPECT_EQ(volume.getPointCountY(), 2);
    EXPECT_EQ(volume.getPointCountZ(), 2);
    EXPECT_EQ(volume.getPointsPerGrid(), 12);
    // Point (1, 1, 1) lies 1 + 3 * (1 + 2 * 1) = 10 records after the start of its grid.
    EXPECT_EQ(&volume.getPoint(0, 1, 1, 1), volume.getGrid(0) + 1 + 3 * (1 + 2 * 1)) << "x fastest, then y, then z";
}

TEST_F(SampledVolumeTest, SamplesBlendTrilinearly) {
    const struct {
        vector3df position;
        float linear, product, intensity;
    } cases[] = {
        {{1.5f, 0.25f, 0.75f}, 1.5f + 2.5f + 75.0f, 1.5f * 0.25f * 0.75f, 1.5f},
        {{0.5f, 0.5f, 0.5f}, 0.5f + 5.0f + 50.0f, 0.125f, 0.5f},
        {{2.0f, 1.0f, 1.0f}, 112.0f, 2.0f, 2.0f},                // the last grid point, on the maximum faces
        {{-0.5f, 0.0f, 0.0f}, -0.5f, 0.0f, -0.5f},               // just below the minimum: extrapolated
        {{-5.0f, 0.5f, 0.0f}, 5.0f, 0.0f, 0.0f},                 // further out: the edge value
        {{1e30f, 0.5f, 1.0f}, 2.0f + 5.0f + 100.0f, 1.0f, 2.0f}, // far beyond the maximum: the edge value
    };
    for (const auto& c : cases) {
        // Both coefficient formulas are linear along each axis, so a correct blend reproduces them
        // between the points: at (1.5, 0.25, 0.75) coefficient 0 is 1.5 + 10 * 0.25 + 100 * 0.75 =
        // 79.
        const CIrradiancePoint sample = volume.sample(c.position, 0);
        EXPECT_FLOAT_EQ(sample.coefficients[0], c.linear) << c.position.X << " " << c.position.Y;
        EXPECT_FLOAT_EQ(sample.coefficients[1], c.product) << c.position.X << " " << c.position.Y;
        EXPECT_FLOAT_EQ(sample.specularIntensity.X, c.intensity) << c.position.X << " " << c.position.Y;
        // The weights of a blend add up to one, also when it extrapolates, so a direction shared
        // by all points has to come back as it was.
        EXPECT_EQ(sample.specularDirection, vector3df(0.0f, 0.0f, 1.0f));
    }
    EXPECT_FLOAT_EQ(volume.sample({1.5f, 0.25f, 0.75f}, 1).coefficients[0], -79.0f) << "grid 1";
}

TEST_F(SampledVolumeTest, ExactlyOnAGridPointTheRecordComesBackUnchanged) {
    const CIrradiancePoint sample = volume.sample({1.0f, 1.0f, 0.0f}, 0);
    // Comparing bytes is stricter than comparing floats: it tells 0.0f from -0.0f and covers the
    // whole record, not just the members SetUp writes.
    EXPECT_EQ(0, std::memcmp(&sample, &volume.getPoint(0, 1, 1, 0), sizeof sample));
}

TEST_F(SampledVolumeTest, PositionsThatAreNoNumberStillSampleInsideTheGrid) {
    // Converting NaN or an infinity to an integer is undefined in C++, so the position has to be
    // brought into range before it becomes a grid index. Which point answers is left open; the
    // result only has to be finite.
    const CIrradiancePoint sample = volume.sample({kNaN, kInfinity, -kInfinity}, 0);
    EXPECT_TRUE(std::isfinite(sample.coefficients[0]));
}

TEST(CIrradianceVolumeTest, SpacingThatDoesNotDivideTheBoxPlacesTheLastPointBeyondIt) {
    // The points lie at x = 0, 3, 6 and 9, because 10 / 3 rounds to 3 steps and the spacing is not
    // stretched to fit the box. Position 10 therefore takes the value of the point at 9, and 4.5
    // falls halfway between points 1 and 2.
    CIrradianceVolume volume({0, 0, 0}, {10, 0, 0}, 3.0f, 1, 0.0f);
    ASSERT_EQ(volume.getPointCountX(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        volume.getPoint(0, i, 0, 0).coefficients[0] = static_cast<float>(i);
    }
    EXPECT_FLOAT_EQ(volume.sample({9.0f, 0.0f, 0.0f}, 0).coefficients[0], 3.0f);
    EXPECT_FLOAT_EQ(volume.sample({10.0f, 0.0f, 0.0f}, 0).coefficients[0], 3.0f);
    EXPECT_FLOAT_EQ(volume.sample({4.5f, 0.0f, 0.0f}, 0).coefficients[0], 1.5f);
}

} // namespace

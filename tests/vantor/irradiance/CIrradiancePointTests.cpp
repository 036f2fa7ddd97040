/*
 * Checks the arithmetic on one irradiance record: construction from a colour, adding and scaling,
 * blending two records, and conversion to shader constants. The 27 coefficients lie in three runs
 * of nine, one per colour channel, with the constant term first. Adding and scaling touch only
 * those coefficients, while blending and conversion also handle the specular direction and
 * intensity. The inputs are distinct numbers, so a mixed-up index or channel changes the result.
 */
#include "vantor/irradiance/CIrradiancePoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using vantor::core::vector3df;
using vantor::irradiance::CIrradiancePoint;

CIrradiancePoint withCoefficients(float first) {
    CIrradiancePoint point;
    for (int i = 0; i < 27; ++i) {
        // Coefficient i becomes first + i, so a result can be traced back to its index. The
        // specular part keeps its constructed values.
        point.coefficients[i] = first + static_cast<float>(i);
    }
    return point;
}

TEST(CIrradiancePointTest, ColourSetsOnlyTheConstantTermOfEachChannel) {
    const CIrradiancePoint point(vantor::video::SColorf(1.0f, 0.5f, 0.25f));
    for (int i = 0; i < 27; ++i) {
        // Channel c starts at index 9 * c, which puts the constant terms at 0, 9 and 18.
        const float expected = i == 0 ? 1.0f : i == 9 ? 0.5f : i == 18 ? 0.25f : 0.0f;
        EXPECT_EQ(point.coefficients[i], expected) << i;
    }
    EXPECT_EQ(point.specularDirection, vector3df());
    EXPECT_EQ(point.specularIntensity, vector3df());
}

TEST(CIrradiancePointTest, CoefficientArithmeticLeavesTheSpecularPartAlone) {
    CIrradiancePoint point = withCoefficients(1.0f);
    point.specularDirection = {0.0f, 1.0f, 0.0f};
    point.specularIntensity = {2.0f, 2.0f, 2.0f};
    // Channel 2, term 8 is index 9 * 2 + 8 = 26, the last coefficient.
    point.setCoefficient(2, 8, 100.0f);
    EXPECT_EQ(point.coefficients[26], 100.0f);
    // Channel 1 starts at index 9, which holds 1 + 9 = 10.
    EXPECT_EQ(point.getCoefficient(1, 0), 10.0f);

    point.add(withCoefficients(1.0f));
    // Index 3 holds 4, adding an equal record gives 8, and the scale by 0.5 brings it back to 4.
    EXPECT_EQ(point.coefficients[3], 8.0f);
    point.scale(0.5f);
    EXPECT_EQ(point.coefficients[3], 4.0f);
    EXPECT_EQ(point.specularIntensity, vector3df(2.0f, 2.0f, 2.0f));

    CIrradiancePoint target;
    target.specularIntensity = {7.0f, 7.0f, 7.0f};
    target.scaled(withCoefficients(1.0f), 3.0f);
    EXPECT_EQ(target.coefficients[4], 15.0f);
    EXPECT_EQ(target.specularIntensity, vector3df(7.0f, 7.0f, 7.0f)) << "scaled writes only the coefficients";
}

TEST(CIrradiancePointTest, LerpIsExactAtItsEndsAndRenormalisesTheDirection) {
    CIrradiancePoint a = withCoefficients(0.1f);
    a.specularDirection = {1.0f, 0.0f, 0.0f};
    a.specularIntensity = {1.0f, 1.0f, 1.0f};
    CIrradiancePoint b = withCoefficients(0.7f);
    b.specularDirection = {0.0f, 1.0f, 0.0f};
    b.specularIntensity = {3.0f, 3.0f, 3.0f};

    CIrradiancePoint blend;
    blend.lerp(a, b, 0.0f);
    // Compares bytes, not rounded values. Computing a + (b - a) * t can miss b by a rounding step
    // at t = 1, which this check would catch.
    EXPECT_EQ(0, std::memcmp(&blend, &a, sizeof a));
    blend.lerp(a, b, 1.0f);
    EXPECT_EQ(0, std::memcmp(&blend, &b, sizeof b));

    blend.lerp(a, b, 0.5f);
    // Halfway between 0.1 and 0.7. The intensity is a plain average, but the averaged direction
    // (0.5, 0.5, 0) has length 0.707 and is brought back to length 1.
    EXPECT_FLOAT_EQ(blend.coefficients[0], 0.4f);
    EXPECT_EQ(blend.specularIntensity, vector3df(2.0f, 2.0f, 2.0f));
    const float half = 1.0f / std::sqrt(2.0f);
    EXPECT_FLOAT_EQ(blend.specularDirection.X, half);
    EXPECT_FLOAT_EQ(blend.specularDirection.Y, half);

    // Not clamped: 2 extrapolates past b. Opposite directions meeting at zero stay zero.
    blend.lerp(a, b, 2.0f);
    EXPECT_FLOAT_EQ(blend.coefficients[0], 1.3f);
    // The average of (1, 0, 0) and (-1, 0, 0) has length 0, so it cannot be normalised; dividing
    // by that length would give NaN.
    b.specularDirection = {-1.0f, 0.0f, 0.0f};
    blend.lerp(a, b, 0.5f);
    EXPECT_EQ(blend.specularDirection, vector3df());

    // The record blended may be one of the inputs.
    a.lerp(a, b, 0.5f);
    // The inputs hold 26.1 and 26.7 at index 26, so the blend is 26.4. Each value must be read
    // before it is overwritten for this to work in place.
    EXPECT_FLOAT_EQ(a.coefficients[26], 0.1f + 26.0f + 0.3f);
}

TEST(CIrradiancePointTest, ShaderConstantsFollowTheIrradiancePolynomial) {
    CIrradiancePoint point;
    for (int k = 0; k < 9; ++k) {
        // Green is twice red and blue is its negative, so the expected values for both follow from
        // red and a swapped channel cannot pass.
        point.setCoefficient(0, k, static_cast<float>(k + 1));
        point.setCoefficient(1, k, 2.0f * static_cast<float>(k + 1));
        point.setCoefficient(2, k, -static_cast<float>(k + 1));
    }
    point.specularDirection = {0.0f, 0.0f, 1.0f};
    point.specularIntensity = {0.5f, 0.25f, 0.125f};
    const auto constants = point.toShaderConstants();

    // Red coefficients 1..9, worked out by hand with D = 0.3257350, E = 0.2820948, F = 0.0788479,
    // G = 0.2731371: cAr = (-4D, -2D, 3D, E - 7F), cBr = (5G, -6G, 21F, -8G), cC.r = 9G/2.
    const float cAr[4] = {-1.3029400f, -0.6514700f, 0.9772050f, -0.2698404f};
    const float cBr[4] = {1.3656855f, -1.6388226f, 1.6558057f, -2.1850969f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(constants.cAr[i], cAr[i], 1e-5f) << i;
        // The tolerance doubles with the values, so the relative precision asked of green is the
        // same as for red.
        EXPECT_NEAR(constants.cAg[i], 2.0f * cAr[i], 2e-5f) << i;
        EXPECT_NEAR(constants.cAb[i], -cAr[i], 1e-5f) << i;
        EXPECT_NEAR(constants.cBr[i], cBr[i], 1e-5f) << i;
        EXPECT_NEAR(constants.cBg[i], 2.0f * cBr[i], 2e-5f) << i;
        EXPECT_NEAR(constants.cBb[i], -cBr[i], 1e-5f) << i;
    }
    // This vector holds one number per channel, all from term 8: 9 * 0.2731371 / 2 = 1.229117 for
    // red.
    EXPECT_NEAR(constants.cC[0], 1.2291170f, 1e-5f);
    EXPECT_NEAR(constants.cC[1], 2.4582340f, 2e-5f);
    EXPECT_NEAR(constants.cC[2], -1.2291170f, 1e-5f);
    // The specular vectors pass through unchanged, without the polynomial's factors.
    EXPECT_EQ(constants.specularDirection[2], 1.0f);
    EXPECT_EQ(constants.specularIntensity[0], 0.5f);
    EXPECT_EQ(constants.specularIntensity[2], 0.125f);
}

} // namespace

/*
 * Pins down the conventions of the 4x4 matrix: element order, the direction of rotations, the
 * order of products and the range of Euler angles. Most tests build a matrix from the identity or
 * from an axis and angle, send a simple vector or box through it and compare with a result that
 * can be worked out by hand. The in-place test covers results written over their own operands.
 */
#include "vantor/core/CMatrix4.h"

#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;

using vesk::test::axisAngle;
using vesk::test::expectNear;

namespace {

matrix4 rotation(const quaternion& q) {
    matrix4 m;
    m.setRotationFromQuaternion(q);
    return m;
}

TEST(CMatrix4, StoresColumnsForColumnVectors) {
    matrix4 m;
    EXPECT_TRUE(m.isIdentity());
    m.setTranslation(vector3df(1, 2, 3));
    m[0] = 2.0f; // the image of the x axis
    // x gives 2 * 1 + 1 = 3, y 1 + 2 and z 1 + 3. The rotateVect call below leaves the translation
    // out, hence (2, 1, 1).
    expectNear(m.transformVect(vector3df(1, 1, 1)), vector3df(3, 3, 4));
    expectNear(m.rotateVect(vector3df(1, 1, 1)), vector3df(2, 1, 1));
}

TEST(CMatrix4, QuaternionRotationIsRightHanded) {
    const matrix4 m = rotation(axisAngle(vector3df(0, 0, 1), 90.0f));
    expectNear(m.transformVect(vector3df(1, 0, 0)), vector3df(0, 1, 0));
    expectNear(m.transformVect(vector3df(0, 1, 0)), vector3df(-1, 0, 0));
}

TEST(CMatrix4, ProductAppliesTheRightOperandFirst) {
    matrix4 translate;
    translate.setTranslation(vector3df(10, 0, 0));
    const matrix4 turn = rotation(axisAngle(vector3df(0, 0, 1), 90.0f));
    const vector3df p(1, 0, 0);
    expectNear((translate * turn).transformVect(p), vector3df(10, 1, 0));
    // Here p moves to (11, 0, 0) before the quarter turn carries it to (0, 11, 0).
    expectNear((turn * translate).transformVect(p), vector3df(0, 11, 0));
    expectNear(matrix4::affineProduct(turn, translate).transformVect(p), vector3df(0, 11, 0));

    matrix4 skewed = turn;
    // Element 3 is the bottom of the first column. A full product with this translation would keep
    // the 5 there.
    skewed[3] = 5.0f; // a stray last row is not carried into an affine product
    EXPECT_EQ(matrix4::affineProduct(skewed, translate)[3], 0.0f);
    EXPECT_EQ(matrix4::affineProduct(skewed, translate)[15], 1.0f);
}

TEST(CMatrix4, ProductInPlaceMayOverwriteEitherOperand) {
    // Full matrices (no zero row or column), so that any element read after it was overwritten shows.
    matrix4 a;
    matrix4 b;
    for (int i = 0; i < 16; ++i) {
        a[i] = static_cast<float>(i + 1);
        // b runs from 8.5 down to -6.5 in steps of 1, so it passes from 0.5 to -0.5 without a
        // zero. Products of these small halves are exact in float, which allows comparing for
        // equality.
        b[i] = static_cast<float>(17 - 2 * i) * 0.5f;
    }
    const matrix4 expected = a * b;
    matrix4 separate;
    matrix4::setProduct(separate, a, b);
    EXPECT_EQ(separate, expected);
    matrix4 intoFirst = a;
    matrix4::setProduct(intoFirst, intoFirst, b);
    EXPECT_EQ(intoFirst, expected);
    matrix4 intoSecond = b;
    matrix4::setProduct(intoSecond, a, intoSecond);
    EXPECT_EQ(intoSecond, expected);
    matrix4 square = a;
    matrix4::setProduct(square, square, square);
    EXPECT_EQ(square, a * a);
}

TEST(CMatrix4, TransformBoxReordersCornersAndTheExactBoxBoundsTheTurnedBox) {
    matrix4 mirror;
    mirror[0] = -2.0f;
    mirror.setTranslation(vector3df(1, 0, 0));
    vantor::core::aabbox3df box(vector3df(0, 0, 0), vector3df(1, 1, 1));
    // On x, 0 maps to 1 and 1 maps to -1, so the images of the two corners must swap their x
    // values for MinEdge to stay the lower one.
    mirror.transformBox(box);
    expectNear(box.MinEdge, vector3df(-1, 0, 0));
    expectNear(box.MaxEdge, vector3df(1, 1, 1));

    const matrix4 turn = rotation(axisAngle(vector3df(0, 0, 1), 45.0f));
    // Turning just the two given corners would put both at x = 0, a flat box. The corner (1, -1)
    // is the one that reaches x = sqrt(2).
    const vantor::core::aabbox3df exact = turn.getTransformedBoxEx({vector3df(-1, -1, -1), vector3df(1, 1, 1)});
    expectNear(exact.MaxEdge, vector3df(std::sqrt(2.0f), std::sqrt(2.0f), 1));
    expectNear(exact.MinEdge, vector3df(-std::sqrt(2.0f), -std::sqrt(2.0f), -1));
}

struct EulerCase {
    vector3df axis;
    float degrees;
    vector3df expected;
};

TEST(CMatrix4, RotationDegreesLieInZeroTo360) {
    const EulerCase cases[] = {
        {{1, 0, 0}, 30.0f, {30, 0, 0}},   {{0, 1, 0}, 40.0f, {0, 40, 0}},   {{0, 0, 1}, 50.0f, {0, 0, 50}},
        {{0, 0, 1}, -90.0f, {0, 0, 270}}, {{1, 0, 0}, -10.0f, {350, 0, 0}},
    };
    for (const EulerCase& eulerCase : cases) {
        SCOPED_TRACE(eulerCase.degrees);
        // Each case turns about a single axis, so the order of the three angles plays no part.
        // Negative turns come back with 360 added, as -10 to 350.
        expectNear(rotation(axisAngle(eulerCase.axis, eulerCase.degrees)).getRotationDegrees(), eulerCase.expected);
    }
}

TEST(CMatrix4, RotationDegreesAtARightAngleAboutY) {
    // The x axis turned onto -z: |cos Y| is 0, so X is 0 and Z comes from elements 4 and 5.
    matrix4 m;
    // Each inner triple is the image of one axis: x to -z, y to -x, z to y. Turning 90 about Y and
    // then 90 about Z gives the same images.
    const float columns[3][3] = {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            m[column * 4 + row] = columns[column][row];
        }
    }
    expectNear(m.getRotationDegrees(), vector3df(0, 90, 90));
}

} // namespace

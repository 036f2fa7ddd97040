/*
 * Checks the particle random generator and the box, sphere and cylinder domains that turn its
 * draws into emission points. The domains take their sizes by address, setTransform places them,
 * and generate advances the caller's random state. Where an exact point is expected, the test
 * replays the same draws from a second state with the same seed, so the number and order of draws
 * are checked too.
 */
#include "vantor/ps/PBoxDomain.h"
#include "vantor/ps/PCylinderDomain.h"
#include "vantor/ps/PRandom.h"
#include "vantor/ps/PSphereDomain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace vantor::ps;
using vantor::core::matrix4;
using vantor::core::vector3df;

// The published minimal-standard generator of the C++ library (multiplier 48271) is the same generator.
TEST(ParticleRandom, FollowsTheMinimalStandardGeneratorFromTheSeed) {
    int32_t state = kRandomSeed;
    const float first = drawRandom(&state);
    EXPECT_EQ(state, 115541394);
    EXPECT_NEAR(first, 0.0538, 0.0001);

    // The library generator has the same multiplier and modulus, so the integer states must agree
    // exactly at every draw; the float is checked only for lying strictly between 0 and 1.
    std::minstd_rand reference(kRandomSeed);
    int32_t ours = kRandomSeed;
    for (int i = 0; i < 1001; ++i) {
        const float value = drawRandom(&ours);
        const auto expected = reference();
        ASSERT_EQ(static_cast<uint32_t>(ours), expected) << "draw " << i;
        ASSERT_GT(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
    // The extremes of the state range stay inside it.
    EXPECT_EQ(nextRandomState(1), 48271);
    // The largest state is -1 modulo kRandomModulus, so its successor is -48271, which is
    // kRandomModulus - 48271.
    EXPECT_EQ(nextRandomState(kRandomModulus - 1), kRandomModulus - 48271);
}

// Three draws of a fresh state, in drawing order.
struct Draws {
    float u1, u2, u3;
};
// Gives the numbers a domain draws first when its state starts at kRandomSeed; the box uses them
// for X, Y and Z in turn.
Draws firstThreeDraws() {
    int32_t state = kRandomSeed;
    const float u1 = drawRandom(&state);
    const float u2 = drawRandom(&state);
    const float u3 = drawRandom(&state);
    return {u1, u2, u3};
}

matrix4 translation(float x, float y, float z) {
    matrix4 m;
    m.setTranslation(vector3df(x, y, z));
    return m;
}

TEST(BoxDomain, SpreadsOverTheBoxFromItsCornerInDrawingOrder) {
    float width = 2.0f;
    float height = 4.0f;
    float depth = 6.0f;
    PBoxDomain box(&width, &height, &depth);
    EXPECT_EQ(box.getType(), PEmitterDomain::EDT_BOX);

    // Moved: the corner follows the matrix; at fraction 1 the previous corner does not count.
    const matrix4 placed = translation(10.0f, 0.0f, 0.0f);
    box.setTransform(placed);
    // The second call makes the previous corner equal to the current one, so the box counts as
    // standing still.
    box.setTransform(placed);
    // The matrix places the box's centre, and the corner lies half of each size below it: 10 - 1,
    // 0 - 2 and 0 - 3.
    EXPECT_EQ(box.getCorner(), vector3df(9.0f, -2.0f, -3.0f));
    int32_t state = kRandomSeed;
    vector3df point;
    box.generate(point, &state, 1.0f);
    const Draws u = firstThreeDraws();
    EXPECT_FLOAT_EQ(point.X, 9.0f + u.u1 * 2.0f);
    EXPECT_FLOAT_EQ(point.Y, -2.0f + u.u2 * 4.0f);
    EXPECT_FLOAT_EQ(point.Z, -3.0f + u.u3 * 6.0f);
}

TEST(BoxDomain, InLocalSpaceMixesItsCornerWithTheOriginByTheFraction) {
    float width = 2.0f;
    float height = 2.0f;
    float depth = 2.0f;
    PBoxDomain box(&width, &height, &depth);
    // Without any transform the previous corner is the origin while the current one is (-1, -1,
    // -1), so fraction 0.25 starts the box at -0.25 on each axis.
    EXPECT_EQ(box.getPreviousCorner(), vector3df(0.0f, 0.0f, 0.0f));
    int32_t state = kRandomSeed;
    vector3df point;
    box.generate(point, &state, 0.25f);
    const Draws u = firstThreeDraws();
    EXPECT_FLOAT_EQ(point.X, -0.25f + u.u1 * 2.0f);
    EXPECT_FLOAT_EQ(point.Y, -0.25f + u.u2 * 2.0f);
    EXPECT_FLOAT_EQ(point.Z, -0.25f + u.u3 * 2.0f);
}

TEST(BoxDomain, FlatBoxesGiveAPlaneAndAnEmptyOneItsCorner) {
    struct Case {
        float width, height, depth;
    };
    for (const Case& c : {Case{0.0f, 3.0f, 5.0f}, Case{0.0f, 0.0f, 0.0f}}) {
        float width = c.width;
        float height = c.height;
        float depth = c.depth;
        PBoxDomain box(&width, &height, &depth);
        box.setTransform(translation(1.0f, 2.0f, 3.0f));
        // Set twice so that both corners agree; otherwise fraction 0.5 would mix in the earlier
        // corner and X would not be exactly 1.
        box.setTransform(translation(1.0f, 2.0f, 3.0f));
        int32_t state = kRandomSeed;
        for (int i = 0; i < 50; ++i) {
            vector3df point;
            box.generate(point, &state, 0.5f);
            EXPECT_EQ(point.X, 1.0f) << "width " << c.width << ", height " << c.height;
            if (c.height == 0.0f && c.depth == 0.0f) {
                EXPECT_EQ(point, vector3df(1.0f, 2.0f, 3.0f));
            }
        }
    }
}

TEST(SphereDomain, PointsLieAtTheRadiusAroundTheMovedCentre) {
    float radius = 2.0f;
    PSphereDomain sphere(&radius);
    EXPECT_EQ(sphere.getType(), PEmitterDomain::EDT_SPHERE);
    matrix4 placed = translation(5.0f, -1.0f, 2.0f);
    placed[0] = 3.0f; // the X axis three times as long: the mean scale is 5/3
    sphere.setTransform(placed);
    EXPECT_EQ(sphere.getCentre(), vector3df(5.0f, -1.0f, 2.0f));
    EXPECT_NEAR(sphere.getRadius(), 2.0f * 5.0f / 3.0f, 1e-5);
    int32_t state = kRandomSeed;
    for (int i = 0; i < 200; ++i) {
        vector3df point;
        sphere.generate(point, &state, 0.0f);
        // The distance must equal the radius, not just stay below it: points lie on the surface,
        // and the uneven matrix scale gives a larger sphere rather than an ellipsoid.
        ASSERT_NEAR((point - sphere.getCentre()).getLength(), sphere.getRadius(), 1e-4) << "point " << i;
    }
}

TEST(CylinderDomain, StandsOnTheYAxisAndFlattensToADiscAtHeightZero) {
    float radius = 1.5f;
    float height = 4.0f;
    PCylinderDomain cylinder(&radius, &height);
    EXPECT_EQ(cylinder.getType(), PEmitterDomain::EDT_CYLINDER);
    EXPECT_EQ(cylinder.getBase(), vector3df(0.0f, -2.0f, 0.0f));
    EXPECT_EQ(cylinder.getAxis(), vector3df(0.0f, 4.0f, 0.0f));
    int32_t state = kRandomSeed;
    vector3df point;
    cylinder.generate(point, &state, 0.0f);
    // A second state repeats the three draws: the first picks the height along the axis, the
    // second the angle and the third the share of the radius. That share is used unchanged, so
    // points gather more densely near the axis.
    int32_t check = kRandomSeed;
    const float t = drawRandom(&check);
    const float a = drawRandom(&check);
    const float s = drawRandom(&check);
    const float angle = a * 2.0f * 3.1415927f;
    // U is the X axis and V = n × U = -Z for the Y axis.
    EXPECT_NEAR(point.X, std::cos(angle) * s * radius, 1e-5);
    EXPECT_NEAR(point.Y, -2.0f + t * 4.0f, 1e-5);
    EXPECT_NEAR(point.Z, -std::sin(angle) * s * radius, 1e-5);

    // The cylinder reads its height through the pointer it was given, so the change shows at the
    // next setTransform: the base moves to the node itself, with no half height taken off.
    height = 0.0f;
    cylinder.setTransform(translation(0.0f, 7.0f, 0.0f));
    EXPECT_EQ(cylinder.getBase(), vector3df(0.0f, 7.0f, 0.0f));
    for (int i = 0; i < 100; ++i) {
        cylinder.generate(point, &state, 0.0f);
        // The axis now has length zero, yet the disc must still lie flat across Y, so the plane's
        // directions cannot come from normalising that axis alone.
        ASSERT_EQ(point.Y, 7.0f);
        // The small margin allows for float rounding in the sine, cosine and length.
        ASSERT_LE(std::hypot(point.X, point.Z), radius + 1e-5f);
    }
}

} // namespace

#include "vantor/video/generateSphereMapTexCoords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vantor::core::matrix4;
using vantor::video::generateSphereMapTexCoords;

namespace {

struct SSphereMapCase {
    const char* name;
    float position[3];
    float normal[3];
    bool throughNormalMatrix;
    float s;
    float t;
};

// Expected values worked out by hand from the reflection formula.
const SSphereMapCase kSphereMapCases[] = {
    // u = (0, 0, -1), r = (0, 0, 1), k = 0.25.
    {"facing the viewer", {0, 0, -1}, {0, 0, 1}, false, 0.5f, 0.5f},
    // r = (-1, 0, 0), k = 0.5 / sqrt(2).
    {"side on", {1, 0, 0}, {1, 0, 0}, false, 0.5f - 0.5f / std::sqrt(2.0f), 0.5f},
    // A normal of length 2 is used as it is without a normal matrix, and normalised through one.
    {"long normal as given", {0, 1, -1}, {1.2f, 0, 1.6f}, false, 0.78194738f, 0.42657620f},
    {"long normal normalised", {0, 1, -1}, {1.2f, 0, 1.6f}, true, 0.71927275f, 0.27159089f},
    // u = (0.6, 0, -0.8), r = (0.6, 0, 0.8).
    {"eye vector normalised", {3, 0, -4}, {0, 0, 1}, true, 0.65811388f, 0.5f},
};

TEST(SphereMapTexCoords, MatchTheReflectionFormula) {
    const matrix4 identity;
    for (const SSphereMapCase& c : kSphereMapCases) {
        float st[2] = {-1, -1};
        generateSphereMapTexCoords(identity, c.throughNormalMatrix ? &identity : nullptr, 1, c.position, 12, c.normal,
                                   12, st, 8);
        EXPECT_NEAR(st[0], c.s, 1e-6f) << c.name;
        EXPECT_NEAR(st[1], c.t, 1e-6f) << c.name;
    }
}

TEST(SphereMapTexCoords, ViewMatrixMovesPositionsAndTurnsNormals) {
    // The view moves everything 5 back and turns it a quarter round z: x goes to y.
    matrix4 view;
    view[0] = 0;
    view[1] = 1;
    view[4] = -1;
    view[5] = 0;
    view.setTranslation({0, 0, -5});
    // Interleaved position and normal; output every 12 bytes with a marker in between.
    const float vertices[2][6] = {{0, 0, 4, 0, 0, 1}, {0, 0, 4, -1, 0, 0}};
    std::vector<float> out(6, 7.0f);
    generateSphereMapTexCoords(view, nullptr, 2, vertices[0], 24, vertices[0] + 3, 24, out.data(), 12);
    // Vertex 0: u = (0, 0, -1), n = (0, 0, 1): the centre. Vertex 1: n = (0, -1, 0) after the turn, u . n = 0,
    // so r = u = (0, 0, -1): the degenerate reflection gets the centre as well.
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_EQ(out[2], 7.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    EXPECT_FLOAT_EQ(out[4], 0.5f);
    EXPECT_EQ(out[5], 7.0f);

    // A normal turned by the view: n = (0, 1, 0) reaches it as (-1, 0, 0); u = (0.6, 0, -0.8) after the move.
    const float position[3] = {0, -0.6f, 4.2f};
    const float normal[3] = {0, 1, 0};
    float st[2];
    generateSphereMapTexCoords(view, nullptr, 1, position, 0, normal, 0, st, 0);
    // r = u - 2 (-0.6) n = (0.6 - 1.2, 0, -0.8) = (-0.6, 0, -0.8); |(r.x, r.y, r.z + 1)| = sqrt(0.4).
    EXPECT_NEAR(st[0], 0.5f - 0.6f * 0.5f / std::sqrt(0.4f), 1e-6f);
    EXPECT_NEAR(st[1], 0.5f, 1e-6f);

    generateSphereMapTexCoords(view, nullptr, 0, nullptr, 12, nullptr, 12, out.data(), 8);
    EXPECT_EQ(out[2], 7.0f);
}

} // namespace

// The shortest rotation between two directions: its fixed cases, and random directions against GLM.
#include "Math/GeometryHelpers.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The two inputs need not be unit vectors: lengths such as 3, 1, 2 and 5 must not affect the
// result.
TEST(QuaternionFromTo, FixedDirections) {
    struct Case {
        const char* name;
        vector3df from;
        vector3df to;
        quaternion expected;
    };
    // Opposite directions have no unique axis, so the table pins one per case: x turns about -z, y
    // about +z and z about -y. The quarter turn uses half its angle, 45 degrees, whose sine and
    // cosine are both sqrt(0.5).
    const Case cases[] = {
        {"equal", {0, 0, 3}, {0, 0, 1}, {0, 0, 0, 1}},
        {"x reversed", {1, 0, 0}, {-1, 0, 0}, {0, 0, -1, kHalfTurnW}},
        {"y reversed", {0, 1, 0}, {0, -1, 0}, {0, 0, 1, kHalfTurnW}},
        {"z reversed", {0, 0, 2}, {0, 0, -5}, {0, -1, 0, kHalfTurnW}},
        {"a quarter turn about z", {1, 0, 0}, {0, 1, 0}, {0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 9s so that a component left unwritten fails the comparison.
        quaternion q(9, 9, 9, 9);
        QuaternionFromTo(q, c.from, c.to);
        EXPECT_FLOAT_EQ(q.X, c.expected.X);
        EXPECT_FLOAT_EQ(q.Y, c.expected.Y);
        EXPECT_FLOAT_EQ(q.Z, c.expected.Z);
        EXPECT_FLOAT_EQ(q.W, c.expected.W);
    }
}

TEST(QuaternionFromTo, RandomDirectionsAgreeWithGLM) {
    // A fixed seed makes a failing pair come back on the next run.
    std::mt19937 generator(76);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    int compared = 0;
    while (compared < 2000) {
        const vector3df from(coordinate(generator), coordinate(generator), coordinate(generator));
        const vector3df to(coordinate(generator), coordinate(generator), coordinate(generator));
        const glm::vec3 u = glm::normalize(glm::vec3(from.X, from.Y, from.Z));
        const glm::vec3 v = glm::normalize(glm::vec3(to.X, to.Y, to.Z));
        // Near-opposite directions have no single shortest rotation.
        if (glm::dot(u, v) < -0.99f) {
            // A skipped pair does not count, so 2000 pairs are still compared.
            continue;
        }
        ++compared;
        quaternion q;
        QuaternionFromTo(q, from, to);
        // GLM's constructor needs unit vectors, hence u and v, while QuaternionFromTo gets the raw
        // ones.
        const glm::quat expected(u, v);
        ASSERT_NEAR(q.X, expected.x, 1e-4f);
        ASSERT_NEAR(q.Y, expected.y, 1e-4f);
        ASSERT_NEAR(q.Z, expected.z, 1e-4f);
        ASSERT_NEAR(q.W, expected.w, 1e-4f);
    }
}

} // namespace

// The matrix and quaternion operations against GLM on random inputs. GLM stores matrices column by column for
// column vectors and quaternions as rotations p -> q p q^-1, like the engine, so elements compare one to one.
#include "vantor/core/CMatrix4.h"
#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/core/quaternion.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using vantor::core::matrix4;
using vantor::core::quaternion;

namespace {

// Random inputs per looped test. Each test seeds its own generator, so its inputs do not depend on
// which tests ran before.
constexpr int kCases = 4000;

glm::mat4 toGLM(const matrix4& m) {
    // make_mat4 reads the 16 floats in memory order, so nothing is transposed on the way.
    return glm::make_mat4(m.M);
}

matrix4 fromGLM(const glm::mat4& g) {
    matrix4 m;
    const float* p = glm::value_ptr(g);
    for (int i = 0; i < 16; ++i) {
        m[i] = p[i];
    }
    return m;
}

glm::quat toGLM(const quaternion& q) {
    // GLM's constructor takes w first, while the engine's takes it last.
    return glm::quat(q.W, q.X, q.Y, q.Z);
}

// Source of random test inputs. The methods share one engine, so every draw moves on the values
// that later calls get; adding or reordering calls in a test changes its inputs.
class Random {
public:
    explicit Random(uint32_t seed) : m_engine(seed) {}
    float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_engine); }
    quaternion unitQuaternion() {
        quaternion q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // Draws shorter than 0.1 are thrown away, because normalising them would magnify rounding
        // error or divide by zero.
        while (q.getLengthSQ() < 0.01f) {
            q = quaternion(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        }
        return q.normalize();
    }
    // A well-conditioned affine transform: translation, rotation and a scale of 0.5 to 2 per axis.
    matrix4 transform() {
        // translate and scale multiply from the right, so the result is translation * rotation *
        // scale and a point is scaled first. The determinant is the product of the scales, between
        // 0.125 and 8, which keeps the matrix well away from singular.
        glm::mat4 g = glm::translate(glm::mat4(1.0f), glm::vec3(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50)));
        g = g * glm::mat4_cast(toGLM(unitQuaternion()));
        g = glm::scale(g, glm::vec3(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2)));
        return fromGLM(g);
    }
    // A general matrix with every element random, the last row included.
    matrix4 general() {
        matrix4 m;
        for (float& value : m.M) {
            // Nothing keeps the determinant away from zero here, so a test that inverts such a
            // matrix has to filter it first.
            value = uniform(-2, 2);
        }
        return m;
    }

private:
    std::mt19937 m_engine;
};

void expectMatrixNear(const matrix4& actual, const glm::mat4& expected, float relative) {
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i) {
        // The 1 keeps the tolerance from vanishing near zero: at 1e-5 an expected 0 allows 1e-5
        // and an expected 99 allows 1e-3. A failed ASSERT leaves this helper only, and the calling
        // test goes on.
        ASSERT_NEAR(actual[i], e[i], relative * (1.0f + std::fabs(e[i]))) << "element " << i;
    }
}

// Equal up to the sign of the whole quaternion (q and -q are one rotation).
void expectSameRotation(const quaternion& actual, const glm::quat& expected, float tolerance) {
    // The sign of the four-component dot product tells whether the two lie on opposite sides. For
    // (0, 0, 0, -1) against (0, 0, 0, 1) it is -1, and the flipped actual value then matches.
    const float sign =
        actual.X * expected.x + actual.Y * expected.y + actual.Z * expected.z + actual.W * expected.w < 0.0f ? -1.0f
                                                                                                             : 1.0f;
    ASSERT_NEAR(actual.X * sign, expected.x, tolerance);
    ASSERT_NEAR(actual.Y * sign, expected.y, tolerance);
    ASSERT_NEAR(actual.Z * sign, expected.z, tolerance);
    ASSERT_NEAR(actual.W * sign, expected.w, tolerance);
}

TEST(MatrixOperationsGLM, ProductsAgree) {
    Random random(1);
    for (int i = 0; i < kCases; ++i) {
        const matrix4 a = random.general();
        const matrix4 b = random.general();
        matrix4 out;
        matrix4::setProduct(out, a, b);
        expectMatrixNear(out, toGLM(a) * toGLM(b), 1e-5f);
        // The affine product takes the last row as 0, 0, 0, 1, so it is given transforms and not
        // general matrices.
        const matrix4 ta = random.transform();
        const matrix4 tb = random.transform();
        expectMatrixNear(matrix4::affineProduct(ta, tb), toGLM(ta) * toGLM(tb), 1e-4f);
    }
}

TEST(MatrixOperationsGLM, InversesAgreeAndMayOverwriteTheirSource) {
    Random random(2);
    for (int i = 0; i < kCases; ++i) {
        const matrix4 m = (i % 2 == 0) ? random.transform() : random.general();
        const glm::mat4 g = toGLM(m);
        // In practice this drops general matrices only, since transforms have a determinant of at
        // least 0.125.
        if (std::fabs(glm::determinant(g)) < 1e-2f) {
            continue; // ill-conditioned: float results of any two methods drift apart
        }
        matrix4 inverse;
        ASSERT_TRUE(m.getInverse(inverse));
        expectMatrixNear(inverse, glm::inverse(g), 2e-3f);
        matrix4 inPlace = m;
        ASSERT_TRUE(inPlace.getInverse(inPlace));
        // Exact equality is intended: the same arithmetic on the same input must give the same
        // bits, unless an element was read after being overwritten.
        EXPECT_EQ(inPlace, inverse);
    }
}

TEST(MatrixOperationsGLM, ConstructFromKinds) {
    Random random(3);
    const matrix4 m = random.transform();
    const glm::mat4 g = toGLM(m);
    // Serves as a recognisable old value, so that a kind which should write nothing can be told
    // from one that writes.
    const matrix4 untouched = random.general();

    struct Case {
        int kind;
        bool written;
        glm::mat4 expected;
    };
    // Kinds 0 and 6 lie just outside the valid range and must leave the output as it was; their
    // expected matrix is not read.
    const Case cases[] = {
        {1, true, g},
        {2, true, glm::mat4(1.0f)},
        {3, true, glm::transpose(g)},
        {4, true, glm::inverse(g)},
        {5, true, glm::transpose(glm::inverse(g))},
        {0, false, {}},
        {6, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        matrix4 out = untouched;
        out.constructFrom(m, c.kind);
        if (c.written) {
            expectMatrixNear(out, c.expected, 1e-4f);
        } else {
            EXPECT_EQ(out, untouched);
        }
        // The matrix itself as the source.
        matrix4 self = m;
        // Transposing or inverting onto itself breaks if elements are written before their old
        // values have been used.
        self.constructFrom(self, c.kind);
        if (c.written) {
            expectMatrixNear(self, c.expected, 1e-4f);
        }
    }
}

TEST(MatrixOperationsGLM, SingularMatricesAreRefused) {
    matrix4 singular;
    singular[5] = 0.0f; // the y axis collapses
    matrix4 scaled;
    scaled[0] = scaled[5] = scaled[10] = 1e-3f; // determinant 1e-9: at the threshold or below
    const matrix4 marker = Random(4).general();
    for (const matrix4& m : {singular, scaled}) {
        matrix4 out = marker;
        // The two entry points differ on refusal: getInverse returns false and leaves the output
        // alone, while constructFrom with an inverting kind fills it with zeros. Starting from the
        // marker proves that the zeros were written.
        EXPECT_FALSE(m.getInverse(out));
        EXPECT_EQ(out, marker);
        for (const int kind : {4, 5}) {
            out = marker;
            out.constructFrom(m, kind);
            for (const float value : out.M) {
                EXPECT_EQ(value, 0.0f);
            }
        }
    }
    matrix4 translation;
    translation.setTranslation({1, -2, 3});
    matrix4 inverse;
    ASSERT_TRUE(translation.getInverse(inverse));
    // With no rotation or scale, inverting just negates the translation.
    EXPECT_EQ(inverse.getTranslation(), vantor::core::vector3df(-1, 2, -3));
    EXPECT_EQ(inverse[0], 1.0f);
}

TEST(MatrixOperationsGLM, QuaternionMatrixConversionsAgree) {
    Random random(5);
    for (int i = 0; i < kCases; ++i) {
        const quaternion q = random.unitQuaternion();
        matrix4 m;
        m.setRotationFromQuaternion(q);
        expectMatrixNear(m, glm::mat4_cast(toGLM(q)), 1e-5f);
        quaternion back;
        QuaternionFromMatrix(back, m);
        // The matrix is the same for q and -q, so the way back cannot recover the sign.
        expectSameRotation(back, toGLM(q), 1e-4f);
        // The trace of the 3x3 part is 4 * W * W - 1, which is above 0 once W exceeds 0.5. A
        // negative W is left out because the result would then be -q.
        if (q.W > 0.5f) {
            // The trace branch gives q itself.
            EXPECT_NEAR(back.W, q.W, 1e-4f);
        }
    }
    quaternion identity;
    EXPECT_EQ(QuaternionFromMatrix(identity, matrix4()), quaternion(0, 0, 0, 1));
    matrix4 halfTurnAboutX;
    // The diagonal 1, -1, -1 has trace -1 and W is 0, so another branch must run. (1, 0, 0, 0)
    // would be the same rotation; exact comparison fixes which sign is returned.
    halfTurnAboutX[5] = halfTurnAboutX[10] = -1.0f;
    quaternion halfTurn;
    EXPECT_EQ(QuaternionFromMatrix(halfTurn, halfTurnAboutX), quaternion(-1, 0, 0, 0));
}

TEST(MatrixOperationsGLM, EulerAnglesAgree) {
    Random random(6);
    for (int i = 0; i < kCases; ++i) {
        // 3.2 is slightly more than pi, so the angles cover a whole turn and a little past both
        // ends.
        const glm::vec3 angles(random.uniform(-3.2f, 3.2f), random.uniform(-3.2f, 3.2f), random.uniform(-3.2f, 3.2f));
        const quaternion q = quaternion::fromEulerRadians(angles.x, angles.y, angles.z);
        const glm::quat expected(angles);
        // Components are compared directly, without allowing for a flipped sign, so both sides
        // must also choose the same one of q and -q.
        EXPECT_NEAR(q.X, expected.x, 1e-5f);
        EXPECT_NEAR(q.Y, expected.y, 1e-5f);
        EXPECT_NEAR(q.Z, expected.z, 1e-5f);
        EXPECT_NEAR(q.W, expected.w, 1e-5f);
    }
}

TEST(MatrixOperationsGLM, SlerpAgrees) {
    Random random(7);
    for (int i = 0; i < kCases; ++i) {
        const quaternion a = random.unitQuaternion();
        const quaternion b = random.unitQuaternion();
        const float t = random.uniform(0, 1);
        quaternion result;
        result.slerp(a, b, t);
        // Either operand may be the quaternion written.
        quaternion intoFirst = a;
        intoFirst.slerp(intoFirst, b, t);
        quaternion intoSecond = b;
        intoSecond.slerp(a, intoSecond, t);
        ASSERT_EQ(intoFirst, result);
        ASSERT_EQ(intoSecond, result);
        // The absolute value matches the flip that makes the dot product positive. A product of
        // -0.9 leaves 0.1 and is spherical, 0.97 leaves 0.03 and is linear.
        if (1.0f - std::fabs(a.dotProduct(b)) >= 0.05f) {
            // GLM flips the second quaternion where this flips the first: the results differ in sign only.
            expectSameRotation(result, glm::slerp(toGLM(a), toGLM(b), t), 2e-4f);
        } else {
            // Near-parallel pairs blend linearly and are normalised (GLM still interpolates spherically).
            const glm::quat from = a.dotProduct(b) < 0.0f ? -toGLM(a) : toGLM(a);
            expectSameRotation(result, glm::normalize(from + (toGLM(b) - from) * t), 1e-5f);
        }
    }
}

TEST(MatrixOperationsGLM, SlerpEdgeCases) {
    const quaternion q = quaternion(1, 2, 3, 4).normalize();
    const quaternion minusQ = q * -1.0f;
    for (const float t : {0.0f, 0.3f, 1.0f}) {
        quaternion result;
        // The dot product is -1, so the first operand is flipped onto the second. Both ends are
        // then minusQ, and even t = 0 gives minusQ instead of q.
        result.slerp(q, minusQ, t);
        EXPECT_NEAR(result.X, minusQ.X, 1e-6f);
        EXPECT_NEAR(result.W, minusQ.W, 1e-6f);
    }
    // With 1 - d at 0.05 or more the blend is spherical and not renormalised; below it, linear and
    // normalised. Non-unit inputs show which branch ran.
    const quaternion half(0, 0, 0, 0.5f);
    quaternion spherical;
    // The spherical weights are about 0.506 each, giving z = 0.506 and w = 1.215, a squared length
    // near 1.73.
    spherical.slerp(half, quaternion(0, 0, 1, 1.9f), 0.5f); // d = 0.95
    EXPECT_GT(std::fabs(spherical.getLengthSQ() - 1.0f), 0.01f);
    quaternion linear;
    // The midpoint (0, 0, 0.5, 1.21) has a squared length of about 1.71, so a length of 1 can come
    // only from the normalising step.
    linear.slerp(half, quaternion(0, 0, 1, 1.92f), 0.5f); // d = 0.96
    EXPECT_NEAR(linear.getLengthSQ(), 1.0f, 1e-6f);
}

} // namespace

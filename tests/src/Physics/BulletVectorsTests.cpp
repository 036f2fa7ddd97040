// Values between the engine and Bullet: vectors and quaternions copy their numbers, and a matrix's rotation
// reaches Bullet's basis transposed, so both move a point to the same place.
#include "Physics/BulletVectors.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;

void ExpectNear(const vector3df& actual, const vector3df& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-5f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f);
}

TEST(BulletVectorsTest, VectorsAndQuaternionsCopyTheirNumbers) {
    const btVector3 v = ToBullet(vector3df(1.5f, -2.0f, 3.25f));
    EXPECT_EQ(v, btVector3(1.5f, -2.0f, 3.25f));
    EXPECT_EQ(v.w(), 0.0f);
    EXPECT_EQ(FromBullet(v), vector3df(1.5f, -2.0f, 3.25f));
    const btQuaternion q = ToBullet(quaternion(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_EQ(q, btQuaternion(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_EQ(FromBullet(q), quaternion(0.1f, 0.2f, 0.3f, 0.9f));
}

TEST(BulletVectorsTest, AMatrixBecomesATransformThatMovesPointsAlike) {
    // A quarter turn about z (x goes to y) and a move by (1, 2, 3), written in the engine's storage: the images
    // of the axes in elements 0-2, 4-6 and 8-10, the translation in 12-14.
    matrix4 quarterTurn;
    quarterTurn.M[0] = 0;
    quarterTurn.M[1] = 1;
    quarterTurn.M[4] = -1;
    quarterTurn.M[5] = 0;
    quarterTurn.setTranslation({1, 2, 3});
    const btTransform pinned = ToBullet(quarterTurn);
    EXPECT_EQ(pinned.getBasis().getRow(0), btVector3(0, -1, 0));
    EXPECT_EQ(pinned.getBasis().getRow(1), btVector3(1, 0, 0));
    EXPECT_EQ(pinned.getOrigin(), btVector3(1, 2, 3));
    EXPECT_EQ(pinned * btVector3(1, 0, 0), btVector3(1, 3, 3));

    // Transforms of several rotations and moves: through the engine's matrix and back.
    const struct {
        btVector3 axis;
        float angle;
        btVector3 origin;
    } cases[] = {
        {{0, 0, 1}, 0.0f, {0, 0, 0}},
        {{0, 0, 1}, 1.5707964f, {1, 2, 3}},
        {{1, 2, 3}, 0.7f, {-4, 0.5f, 9}},
        {{-1, 0.3f, 0}, 2.9f, {0, -7, 2}},
    };
    const vector3df points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const btTransform transform(btQuaternion(c.axis.normalized(), c.angle), c.origin);
        const matrix4 matrix = FromBullet(transform);
        EXPECT_EQ(matrix.M[3], 0.0f);
        EXPECT_EQ(matrix.M[15], 1.0f);
        for (const vector3df& point : points) {
            ExpectNear(matrix.transformVect(point), FromBullet(transform * ToBullet(point)));
            ExpectNear(FromBullet(ToBullet(matrix) * ToBullet(point)), matrix.transformVect(point));
        }
    }
}

} // namespace

/*
 * Pins the order of the quaternion product, the identity that the default constructor gives, and
 * normalizing with its zero case.
 */
#include "vantor/core/quaternion.h"

#include <gtest/gtest.h>

using vantor::core::quaternion;

namespace {

TEST(quaternion, ProductIsTheHamiltonProduct) {
    const quaternion i(1, 0, 0, 0);
    const quaternion j(0, 1, 0, 0);
    const quaternion k(0, 0, 1, 0);
    EXPECT_EQ(i * j, k);
    EXPECT_EQ(j * i, quaternion(0, 0, -1, 0));
    EXPECT_EQ(i * i, quaternion(0, 0, 0, -1));
    const quaternion q(1, 2, 3, 4);
    EXPECT_EQ(quaternion() * q, q);
    EXPECT_EQ(q * quaternion(), q);
    EXPECT_EQ(q * q.getConjugate(), quaternion(0, 0, 0, q.getLengthSQ()));
}

TEST(quaternion, NormalizeLeavesZeroAlone) {
    // The length is sqrt(9 + 16) = 5, so Y becomes 3/5 and W 4/5.
    quaternion q(0, 3, 0, 4);
    q.normalize();
    EXPECT_FLOAT_EQ(q.Y, 0.6f);
    EXPECT_FLOAT_EQ(q.W, 0.8f);
    quaternion zero(0, 0, 0, 0);
    zero.normalize();
    EXPECT_EQ(zero, quaternion(0, 0, 0, 0));
}

} // namespace

/*
 * Tests how hit spheres and capsules are placed in the world and how they answer overlap queries.
 * A shape is given its local geometry, then Update places it from the game object, or from a scene
 * node if one was set. Only after that do the tests read its centre or query it with a shot
 * capsule or a view volume. Results are compared with hand-worked values or with a brute-force
 * sampling.
 */
#include "Objects/CHitShape.h"

#include "Math/GameMath.h"
#include "Objects/CGameObject.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantor::core::vector3df;

void ExpectNear(const vector3df& actual, const vector3df& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-4f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-4f);
}

TEST(CHitShapeTest, KindsAndLengths) {
    CHitShapeSphere sphere(0.7f);
    EXPECT_EQ(sphere.GetKind(), CHitShape::KIND_SPHERE);
    EXPECT_EQ(sphere.GetLength(), 0.7f);

    CHitShapeCapsule capsule(0.5f);
    EXPECT_EQ(capsule.GetKind(), CHitShape::KIND_CAPSULE);
    capsule.SetLocalEnds({0, 0, -1}, {0, 0, 2});
    // The ends at z = -1 and z = 2 lie 3 apart; the radius of 0.5 is not counted at either end, or
    // this would be 4.
    EXPECT_NEAR(capsule.GetLength(), 3.0f, 1e-6f);
    capsule.SetLocalTransform({1, 0, 0}, {90, 0, 0}); // the length survives the turn
    EXPECT_NEAR(capsule.GetLength(), 3.0f, 1e-5f);
}

TEST(CHitShapeTest, TheAxisShiftMovesTheBodyPointAlongTheLocalAxisUnlessTheEndsCoincide) {
    CGameObject object(1);
    const SCapsule shot{{0, 5, 0}, {0, -5, 0}, 0.05f};
    struct Case {
        vector3df a, b;
        float shift;
        float expectedZ;
    };
    // The shift runs from the first end towards the second, so swapping the ends turns 0.25 into
    // -0.25. Coinciding ends give no direction, and the body point stays at 0.
    for (const Case& c : {Case{{0, 0, -1}, {0, 0, 1}, 0.0f, 0.0f}, Case{{0, 0, -1}, {0, 0, 1}, 0.25f, 0.25f},
                          Case{{0, 0, 1}, {0, 0, -1}, 0.25f, -0.25f}, Case{{0, 0, 0}, {0, 0, 0}, 0.25f, 0.0f}}) {
        CHitShapeCapsule capsule(0.5f);
        capsule.SetLocalEnds(c.a, c.b);
        capsule.SetAxisShift(c.shift);
        capsule.Update(object);
        vector3df a;
        vector3df b;
        ASSERT_TRUE(capsule.TestCapsule(shot, a, b));
        ExpectNear(a, {0, 0, 0});
        EXPECT_NEAR(b.Z, c.expectedZ, 1e-5f);
    }
}

TEST(CHitShapeTest, ShotTestsAgreeWithSampledClosestPoints) {
    // A capsule along x from -1 to 1 (radius 0.5) against skew shots; a is the shot point nearest to
    // the axis, checked against a dense sampling of both segments.
    CGameObject object(1);
    CHitShapeCapsule capsule(0.5f);
    capsule.SetLocalEnds({-1, 0, 0}, {1, 0, 0});
    capsule.Update(object);
    // The first two shots pass 0.2 and 0.4 from the axis, within the summed radii of 0.55, and
    // overlap. The third passes about 0.75 from the end at x = 1, against 0.6, and the fourth
    // stays 3 away, so both miss.
    const SCapsule shots[] = {{{0.3f, 4, 0.2f}, {0.3f, -4, 0.2f}, 0.05f},
                              {{-3, 3, 0.4f}, {3, -3, 0.4f}, 0.05f},
                              {{2, 2, 2}, {1.5f, -2, -2}, 0.1f},
                              {{0, 3, 3}, {0, -3, 3}, 0.1f}};
    for (const SCapsule& shot : shots) {
        float best = 1e30f;
        vector3df bestShot;
        for (int i = 0; i <= 400; ++i) {
            const vector3df p = shot.start + (shot.end - shot.start) * (static_cast<float>(i) / 400.0f);
            for (int j = 0; j <= 100; ++j) {
                const vector3df q = vector3df(-1, 0, 0) + vector3df(2, 0, 0) * (static_cast<float>(j) / 100.0f);
                const float d = p.getDistanceFromSQ(q);
                if (d < best) {
                    best = d;
                    bestShot = p;
                }
            }
        }
        vector3df a;
        vector3df b;
        const bool overlaps = capsule.TestCapsule(shot, a, b);
        EXPECT_EQ(overlaps, std::sqrt(best) < 0.5f + shot.radius);
        // Checked for the misses too, so TestCapsule has to fill in its points even when it
        // returns false. Neighbouring samples on a shot are at most about 0.021 apart, which the
        // tolerance covers.
        EXPECT_NEAR(a.getDistanceFrom(bestShot), 0.0f, 0.05f);
        EXPECT_LE(b.getLength(), 0.2f * 0.5f + 1e-5f); // held near the capsule's midpoint
    }
}

TEST(CHitShapeTest, WithoutANodeShapesFollowTheObjectsPositionAndRotation) {
    CGameObject object(1);
    object.SetPosition({10, 0, 0});
    object.SetRotation(0, 0, 90);
    vantor::core::quaternion rotation;
    object.GetRotationQuat(rotation);
    vector3df turned(1, 0, 0);
    RotateVectorByQuaternion(turned, rotation);

    CHitShapeSphere sphere(0.5f);
    sphere.SetLocalCenter({1, 0, 0});
    sphere.Update(object);
    ExpectNear(sphere.GetCenter(), vector3df(10, 0, 0) + turned);
    // Shows that the rotation really turned the offset; otherwise the expected centre above could
    // share the error.
    EXPECT_GT(std::fabs(turned.Y), 0.99f);

    SViewVolume volume;
    // Every plane gets the same bound, so none left unset can decide the result. At x = 10 the
    // signed distance is 10 - 20 = -10, which is inside.
    for (SPlane& plane : volume.planes) {
        plane.normal = {1, 0, 0};
        plane.distance = -20.0f; // x > 20 is outside
    }
    vector3df centre;
    EXPECT_TRUE(sphere.TestVolume(volume, centre));
    ExpectNear(centre, sphere.GetCenter());
    // One plane is enough to reject: 10 - 5 = 5 exceeds the radius of 0.5.
    volume.planes[2].distance = -5.0f; // x > 5 is outside: the sphere at x = 10 is
    EXPECT_FALSE(sphere.TestVolume(volume, centre));
}

TEST(CHitShapeTest, ANodeIsHeldByACountedReference) {
    CGameObject object(1);
    vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
    node->setPosition({0, 0, 4});
    node->updateAbsolutePosition();
    const int32_t alone = node->getReferenceCount();
    CHitShapeSphere sphere(0.5f);
    sphere.SetNode(node);
    EXPECT_EQ(node->getReferenceCount(), alone + 1);
    sphere.SetNode(node); // the node already held: one taken, one released
    EXPECT_EQ(node->getReferenceCount(), alone + 1);
    // The object was never moved, so the height of 4 can only come from the node.
    sphere.Update(object);
    ExpectNear(sphere.GetCenter(), {0, 0, 4});
    sphere.SetNode(nullptr);
    EXPECT_EQ(node->getReferenceCount(), alone);
}

} // namespace

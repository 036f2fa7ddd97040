/*
 * Checks closest-point and overlap tests between segments, capsules, spheres and a six-plane
 * volume, mostly on shapes whose answers can be worked out by hand. The contact tests depend on a
 * factor held outside the test objects: it scales the radius that limits how far a contact lies
 * from the centre. The fixture sets that factor before and after each test, so the tests do not
 * depend on their order.
 */
#include "Math/CapsuleTests.h"

#include "tests/support/MathExpectations.h"

#include "Player/CWeaponManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using vantor::core::vector3df;

using vesk::test::expectNear;

namespace {

// One test below raises the factor to 0.5 and leaves it there; the contacts expected elsewhere are
// worked out for 0.2.
class CapsuleTest : public ::testing::Test {
protected:
    void SetUp() override { SetContactFactor(0.2f); }
    void TearDown() override { SetContactFactor(0.2f); }
};

// Parallel segments have many closest pairs: here each x from 2 to 8 gives distance 3. The
// expected pair is the one at the start of the second segment, t = 0, which projects to s = 2 / 10
// on the first.
TEST_F(CapsuleTest, ParallelOverlappingSegmentsAreThePerpendicularDistanceApart) {
    float s = -1.0f;
    float t = -1.0f;
    vector3df pointA;
    vector3df pointB;
    const float distanceSq = SegmentSegmentClosest({0, 0, 0}, {10, 0, 0}, {2, 3, 0}, {8, 3, 0}, s, t, pointA, pointB);
    EXPECT_FLOAT_EQ(distanceSq, 9.0f);
    EXPECT_FLOAT_EQ(t, 0.0f);
    EXPECT_FLOAT_EQ(s, 0.2f);
    expectNear(pointA, {2, 0, 0});
    expectNear(pointB, {2, 3, 0});
}

TEST_F(CapsuleTest, SegmentDistanceMatchesABruteForceSearch) {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    auto point = [&] { return vector3df(coordinate(generator), coordinate(generator), coordinate(generator)); };
    for (int pair = 0; pair < 40; ++pair) {
        const vector3df a0 = point();
        const vector3df a1 = point();
        const vector3df b0 = point();
        const vector3df b1 = point();
        float bruteForce = 1e30f;
        constexpr int steps = 200;
        for (int i = 0; i <= steps; ++i) {
            const vector3df onA = a0 + (a1 - a0) * (static_cast<float>(i) / steps);
            for (int j = 0; j <= steps; ++j) {
                const vector3df onB = b0 + (b1 - b0) * (static_cast<float>(j) / steps);
                bruteForce = std::min(bruteForce, (onA - onB).getLengthSQ());
            }
        }
        float s = 0.0f;
        float t = 0.0f;
        vector3df pointA;
        vector3df pointB;
        const float distanceSq = SegmentSegmentClosest(a0, a1, b0, b1, s, t, pointA, pointB);
        // No sampled pair is closer than the true minimum, so the result may exceed the sampled
        // one only by rounding. It may be smaller, because the true closest points can fall
        // between samples; 0.05 allows for that spacing.
        EXPECT_LE(distanceSq, bruteForce + 1e-3f) << "pair " << pair;
        EXPECT_GE(distanceSq, bruteForce - 0.05f) << "pair " << pair;
        EXPECT_GE(s, 0.0f);
        EXPECT_LE(s, 1.0f);
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
}

// Equal ends make a segment of length zero, which must work in either argument position. The axes
// are 2 apart: radii 1 + 1 just reach, 1 + 0.9 do not.
TEST_F(CapsuleTest, ACapsuleWithCoincidentEndsBehavesAsASphere) {
    const SCapsule point{{0, 0, 0}, {0, 0, 0}, 1.0f};
    const SCapsule bar{{-5, 2, 0}, {5, 2, 0}, 1.0f};
    EXPECT_TRUE(TestCapsuleCapsule(point, bar));
    EXPECT_TRUE(TestCapsuleCapsule(bar, point));
    const SCapsule thinBar{{-5, 2, 0}, {5, 2, 0}, 0.9f};
    EXPECT_FALSE(TestCapsuleCapsule(point, thinBar));
}

// The distance is 3 and the radii are 2 + 1. The sphere tests need a distance below the sum, while
// the capsule test accepts equality, so swapping a sphere for a zero-length capsule changes the
// answer at the boundary.
TEST_F(CapsuleTest, TouchingAtTheSumOfRadiiHitsCapsulesButNotSpheres) {
    const SCapsule capsule{{-5, 0, 0}, {5, 0, 0}, 2.0f};
    const SSphere sphere{{0, 3, 0}, 1.0f};
    const SCapsule sphereAsCapsule{{0, 3, 0}, {0, 3, 0}, 1.0f};
    EXPECT_FALSE(TestCapsuleSphere(capsule, sphere));
    vector3df closest;
    EXPECT_FALSE(ClosestPointOnSegment(capsule, sphere, closest));
    EXPECT_TRUE(TestCapsuleCapsule(capsule, sphereAsCapsule));
}

// The axes pass 1.5 apart at x = 0.5, within 1 + 1. The contact lies on the first axis, not on a
// surface, so the order of the arguments matters. The far capsule is 2.5 away, beyond 1 + 0.4.
TEST_F(CapsuleTest, CapsuleCapsuleContactIsTheClosestPointOnTheFirstSegment) {
    const SCapsule first{{-1, 0, 0}, {1, 0, 0}, 1.0f};
    const SCapsule second{{0.5f, -1, 1.5f}, {0.5f, 1, 1.5f}, 1.0f};
    vector3df point;
    EXPECT_TRUE(TestCapsuleCapsuleContact(first, second, point));
    expectNear(point, {0.5f, 0, 0});
    const SCapsule far{{0.5f, -1, 2.5f}, {0.5f, 1, 2.5f}, 0.4f};
    EXPECT_FALSE(TestCapsuleCapsuleContact(first, far, point));
}

TEST_F(CapsuleTest, ClampedContactStaysWithinTheScaledRadiusOfTheSecondMidpoint) {
    const SCapsule shot{{-10, 4, 0}, {10, 4, 0}, 0.5f};
    const SCapsule body{{0, 0, -1}, {0, 0, 1}, 5.0f};
    vector3df closest;
    vector3df contact;
    // The hit itself uses the full radii, 4 against 0.5 + 5; the factor only moves the contact.
    EXPECT_TRUE(TestCapsuleCapsuleClamped(shot, body, closest, contact));
    expectNear(closest, {0, 4, 0});
    expectNear(contact, {0, 1, 0}); // 5 x 0.2 from the midpoint, toward the closest point

    // A closest point already within the scaled radius is kept.
    const SCapsule throughCentre{{-10, 0.5f, 0}, {10, 0.5f, 0}, 0.5f};
    EXPECT_TRUE(TestCapsuleCapsuleClamped(throughCentre, body, closest, contact));
    expectNear(contact, closest);
}

TEST_F(CapsuleTest, SphereContactUsesTheContactFactor) {
    // A capsule passing 10 units from a sphere of radius 5.
    const SCapsule capsule{{-20, 10, 0}, {20, 10, 0}, 6.0f};
    const SSphere sphere{{0, 0, 0}, 5.0f};
    vector3df closest;
    vector3df contact;
    EXPECT_TRUE(TestCapsuleSphereContact(capsule, sphere, closest, contact));
    expectNear(closest, {0, 10, 0});
    expectNear(contact, {0, 1, 0});

    // The weapon manager and the free functions share one factor. The contact moves out to 5 x 0.5
    // = 2.5 from the centre.
    CWeaponManager::SetContactFactor(0.5f);
    EXPECT_FLOAT_EQ(GetContactFactor(), 0.5f);
    TestCapsuleSphereContact(capsule, sphere, closest, contact);
    expectNear(contact, {0, 2.5f, 0});

    const SCapsule missing{{-20, 10, 0}, {20, 10, 0}, 4.0f};
    EXPECT_FALSE(TestCapsuleSphereContact(missing, sphere, closest, contact));
}

// The closest point is the centre itself, so there is no direction to move the contact along, and
// a division by the zero distance would spoil it.
TEST_F(CapsuleTest, ContactAtTheCentreStaysAtTheCentre) {
    const SCapsule capsule{{-5, 0, 0}, {5, 0, 0}, 1.0f};
    const SSphere sphere{{0, 0, 0}, 0.0f};
    vector3df closest;
    vector3df contact;
    EXPECT_TRUE(TestCapsuleSphereContact(capsule, sphere, closest, contact));
    expectNear(contact, {0, 0, 0});
}

struct PointSegmentCase {
    vector3df p;
    float expected;
};

TEST_F(CapsuleTest, PointSegmentDistanceClampsToTheEnds) {
    const PointSegmentCase cases[] = {
        {{5, 3, 0}, 9.0f},   // beside the middle
        {{-3, 4, 0}, 25.0f}, // before the start
        {{13, 0, 4}, 25.0f}, // past the end
        {{10, 0, 0}, 0.0f},  // on the end
    };
    for (const PointSegmentCase& pointCase : cases) {
        EXPECT_FLOAT_EQ(PointSegmentDistanceSq({0, 0, 0}, {10, 0, 0}, pointCase.p), pointCase.expected);
    }
    // With equal ends the distance is to that one point: 3 x 3 + 4 x 4 = 25.
    EXPECT_FLOAT_EQ(PointSegmentDistanceSq({1, 1, 1}, {1, 1, 1}, {1, 4, 5}), 25.0f);
}

// The cube [-10, 10]^3 with normals pointing out of it.
SViewVolume cube() {
    SViewVolume volume;
    const vector3df normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 6; ++i) {
        // A point is outside a face where its dot product with the normal, minus 10, is positive:
        // x = 12 gives 2, out of reach of radius 1, while x = 11 gives 1, within radius 1.5.
        volume.planes[i] = {normals[i], -10.0f};
    }
    return volume;
}

struct VolumeCase {
    const char* name;
    SCapsule capsule;
    bool inside;
};

TEST_F(CapsuleTest, CapsulesAndSpheresAgainstAViewVolume) {
    const SViewVolume volume = cube();
    const VolumeCase cases[] = {
        {"inside", {{-2, 0, 0}, {2, 0, 0}, 1.0f}, true},
        {"crossing a face", {{5, 0, 0}, {15, 0, 0}, 1.0f}, true},
        {"outside, within the radius of a face", {{11, -1, 0}, {11, 1, 0}, 1.5f}, true},
        {"outside", {{12, -1, 0}, {14, 1, 0}, 1.0f}, false},
        {"outside another face", {{0, 0, -20}, {1, 1, -30}, 2.0f}, false},
    };
    for (const VolumeCase& volumeCase : cases) {
        // No inside case has this midpoint, so an output left unwritten is noticed. It has to be
        // checked before the later call reuses the variable.
        vector3df midpoint(-1, -1, -1);
        EXPECT_EQ(TestCapsuleAgainstPlanes(volumeCase.capsule, volume, midpoint), volumeCase.inside) << volumeCase.name;
        if (volumeCase.inside) {
            expectNear(midpoint, (volumeCase.capsule.start + volumeCase.capsule.end) * 0.5f);
        }
        // A capsule with coincident ends and a sphere of the same centre and radius agree.
        const SCapsule pointCapsule{volumeCase.capsule.start, volumeCase.capsule.start, volumeCase.capsule.radius};
        const SSphere sphere{volumeCase.capsule.start, volumeCase.capsule.radius};
        vector3df centre;
        EXPECT_EQ(TestCapsuleAgainstPlanes(pointCapsule, volume, midpoint),
                  TestSphereAgainstPlanes(sphere, volume, centre))
            << volumeCase.name;
    }
    vector3df centre;
    EXPECT_TRUE(TestSphereAgainstPlanes({{3, 4, 5}, 1.0f}, volume, centre));
    expectNear(centre, {3, 4, 5});
    EXPECT_FALSE(TestSphereAgainstPlanes({{0, 12, 0}, 1.0f}, volume, centre));
}

} // namespace

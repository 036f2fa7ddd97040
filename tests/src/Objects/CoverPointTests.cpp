// Cover points of a level object: placed from its built-in cover record with the object's transform, snapped
// and listed by its zone, switched with the object.
#include "Objects/CGameObject.h"

#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Navigation/CCoverPoint.h"
#include "Navigation/CNavMesh.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vantor::core::vector3df;

CContainerCoverPoint CoverEntry(const vector3df& position, float angle, std::array<bool, 4> flags) {
    CContainerCoverPoint entry;
    entry.position = position;
    entry.angle = angle;
    entry.flags = flags;
    return entry;
}

void ExpectNearPoint(const vector3df& actual, const vector3df& expected) {
    EXPECT_NEAR(actual.X, expected.X, 1e-5f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
    EXPECT_NEAR(actual.Z, expected.Z, 1e-5f);
}

class CoverPointTest : public ::testing::Test {
protected:
    GlobalEventManager global;
    CLevel level;
    CZone zone;
    CGameObject object{1};
};

TEST_F(CoverPointTest, PointsArePlacedWithTheObjectsRotationScaleAndPosition) {
    object.SetPosition({10, 0, 0});
    object.SetRotation(0, 0, 90); // object X turns to world +Y, object Y to world -X
    object.SetScale({2, 1, 1});
    CComponentBuiltinCover record;
    record.coverPoints = {CoverEntry({1, 0, 0}, 0, {true, false, false, false}),
                          CoverEntry({3, 2, 0}, 90, {false, true, true, false})};
    object.CreateCoverPoints(&record);
    object.CreateCoverPoints(nullptr);
    ASSERT_EQ(object.GetCoverPoints().size(), 2u);

    const CCoverPoint& low = *object.GetCoverPoints()[0];
    EXPECT_EQ(low.GetOwner(), &object);
    EXPECT_EQ(low.GetIndex(), 0);
    ExpectNearPoint(low.GetWorldPosition(), {10, 2, 0});
    ExpectNearPoint(low.GetFacing(), {-1, 0, 0}); // angle 0 faces object +Y
    ExpectNearPoint(low.GetSide(), {0, 1, 0});
    EXPECT_EQ(low.GetFlags(), CCoverPoint::LOW);

    const CCoverPoint& jumpable = *object.GetCoverPoints()[1];
    ExpectNearPoint(jumpable.GetWorldPosition(), {8, 6, 0});
    ExpectNearPoint(jumpable.GetFacing(), {0, -1, 0}); // angle 90 faces object -X
    EXPECT_EQ(jumpable.GetFlags(), CCoverPoint::JUMPABLE | CCoverPoint::LEFT_SIDE);
    EXPECT_NEAR(jumpable.GetDepth(), 4.0f, 1e-5f); // the scaled extent along the facing: (3 - 1) x 2

    CComponentBuiltinCover together;
    together.coverPoints = {CoverEntry({1, 1, 1}, 90, {false, true, false, false}),
                            CoverEntry({1, 1, 1}, 0, {false, false, false, false})};
    object.CreateCoverPoints(&together); // appended; one position: extent (0, 0, 0)
    ASSERT_EQ(object.GetCoverPoints().size(), 4u);
    EXPECT_EQ(object.GetCoverPoints()[2]->GetDepth(), 0.0f);
    EXPECT_EQ(object.GetCoverPoints()[3]->GetIndex(), 1);
}

TEST_F(CoverPointTest, TheZoneListsThePointsThatSnapAndTheyFollowTheObjectsActiveFlag) {
    NavMeshBuilder mesh;
    mesh.AddPolygon({{9, -100, 0}, {9, 100, 0}, {-100, 0, 0}}); // ends at x = 9
    zone.SetNavMesh(mesh.BuildMesh());
    CComponentBuiltinCover record;
    record.coverPoints = {CoverEntry({0, 0, 2}, 0, {true, false, false, false}),     // straight above: kept
                          CoverEntry({10.2f, 0, 0}, 0, {true, false, false, false}), // low, 1.2 off: invalid
                          CoverEntry({9.9f, 0, 0}, 0, {true, false, false, false}),  // low, 0.9 off: moved
                          CoverEntry({5, 8, 0}, 0, {false, false, false, false})};   // high: always moved
    object.CreateCoverPoints(&record);
    object.Init(&zone);
    object.Init(&zone);

    ASSERT_EQ(zone.GetCoverPoints().size(), 3u); // listed once, without the invalid one
    EXPECT_EQ(zone.GetCoverPoints()[0].point, object.GetCoverPoints()[0].get());
    ExpectNearPoint(object.GetCoverPoints()[0]->GetPosition(), {0, 0, 0});
    EXPECT_FALSE(object.GetCoverPoints()[1]->IsValid());
    ExpectNearPoint(object.GetCoverPoints()[2]->GetPosition(), {9, 0, 0});
    EXPECT_TRUE(object.GetCoverPoints()[3]->IsValid());

    object.SetActive(true);
    object.SetActive(false);
    EXPECT_FALSE(object.GetCoverPoints()[0]->IsEnabled());
    object.SetActive(true);
    EXPECT_TRUE(object.GetCoverPoints()[3]->IsEnabled());
}

} // namespace

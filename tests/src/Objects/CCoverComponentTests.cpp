#include "Objects/CCoverComponent.h"

#include "Level/CZone.h"
#include "Navigation/CNavMesh.h"
#include "Objects/Records/CComponentCover.h"

#include "ComponentWorldFixture.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using vantor::core::aabbox3df;
using vantor::core::vector3df;
using Side = CCoverComponent::ESide;

class CCoverComponentTest : public tests::ComponentWorldTest {
protected:
    void TearDown() override {
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ComponentWorldTest::TearDown();
    }
    // A flat mesh of two cells at the height, 40 units wide around the origin.
    void MakeMesh(float height) {
        NavMeshBuilder mesh;
        const vector3df a(-20.0f, -20.0f, height);
        const vector3df b(20.0f, -20.0f, height);
        const vector3df c(20.0f, 20.0f, height);
        const vector3df d(-20.0f, 20.0f, height);
        mesh.AddPolygon({a, b, c});
        mesh.AddPolygon({a, c, d});
        zone.SetNavMesh(mesh.BuildMesh());
    }
    // An object of the box in the zone, at the position.
    CCoverComponent* MakeCover(const aabbox3df& box, const vector3df& position) {
        CGameObject& object = MakeObject(152, box);
        object.SetZone(&zone);
        object.SetPosition(position);
        auto* cover = AddComponent<CCoverComponent>(object, CCoverComponent::kTypeId, &Keep(CComponentCover{}));
        object.Init(&zone);
        cover->Update(16);
        return cover;
    }
    CZone zone;
};

void ExpectNearValues(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "point " << i;
    }
}

std::vector<float> CoverXs(const CCoverComponent::TSide& side) {
    std::vector<float> xs;
    for (const CCoverComponent::TCoverPoint& point : side.points) {
        xs.push_back(point.coverPosition.X);
    }
    return xs;
}

std::vector<float> CoverYs(const CCoverComponent::TSide& side) {
    std::vector<float> ys;
    for (const CCoverComponent::TCoverPoint& point : side.points) {
        ys.push_back(point.coverPosition.Y);
    }
    return ys;
}

TEST_F(CCoverComponentTest, PointsRunAlongTheBottomEdgesByTheirLength) {
    MakeMesh(0.0f);
    // Edges of 4 (along x), 1.5 (along y) for the first box; 0.6 along y for the second.
    const CCoverComponent* wide = MakeCover({{-2.0f, -0.75f, 0.0f}, {2.0f, 0.75f, 1.0f}}, {});
    EXPECT_EQ(wide->GetCoverBounds(), aabbox3df({-2.0f, -0.75f, 0.0f}, {2.0f, 0.75f, 1.0f}));
    // Side C runs from (min x, max y) to (max x, max y): five points 0.75 apart, 0.5 in from the start.
    ExpectNearValues(CoverXs(wide->GetSide(Side::SIDE_C)), {-1.5f, -0.75f, 0.0f, 0.75f, 1.5f});
    EXPECT_EQ(wide->GetSide(Side::SIDE_C).direction, vector3df(0.0f, -1.0f, 0.0f));
    // The cover place is 0.6 out from the edge, the standing place one unit out.
    const CCoverComponent::TCoverPoint& first = wide->GetSide(Side::SIDE_C).points.front();
    EXPECT_NEAR(first.coverPosition.Y, 0.75f + 0.6f, 1e-5f);
    EXPECT_NEAR(first.standingPosition.Y, 0.75f + 1.0f, 1e-5f);
    // Side A runs from (max x, max y) to (max x, min y): two points 0.5 from the ends.
    ExpectNearValues(CoverYs(wide->GetSide(Side::SIDE_A)), {0.25f, -0.25f});

    const CCoverComponent* narrow = MakeCover({{-2.0f, -0.3f, 0.0f}, {2.0f, 0.3f, 1.0f}}, {});
    ExpectNearValues(CoverYs(narrow->GetSide(Side::SIDE_B)), {0.0f}); // one point at the middle
}

TEST_F(CCoverComponentTest, MovingOrTurningTheObjectRebuildsItsPoints) {
    MakeMesh(0.0f);
    CCoverComponent* cover = MakeCover({{-2.0f, -0.75f, 0.0f}, {2.0f, 0.75f, 1.0f}}, {});
    CGameObject* object = cover->GetOwner();
    object->SetPosition({5.0f, 0.0f, 0.0f});
    cover->Update(16);
    EXPECT_EQ(cover->GetSide(Side::SIDE_C).points.size(), 5u);
    ExpectNearValues(CoverXs(cover->GetSide(Side::SIDE_C)), {3.5f, 4.25f, 5.0f, 5.75f, 6.5f});

    // A quarter turn about z turns every side's direction and its points with the object.
    object->SetPosition({});
    object->SetRotation(0.0f, 0.0f, 90.0f);
    cover->Update(16);
    const vector3df direction = cover->GetSide(Side::SIDE_A).direction;
    EXPECT_NEAR(direction.X, 0.0f, 1e-6f);
    EXPECT_NEAR(direction.Y, -1.0f, 1e-6f);
    const vector3df faceDirection = cover->GetSide(Side::SIDE_C).direction;
    EXPECT_NEAR(faceDirection.X, 1.0f, 1e-6f);
    EXPECT_NEAR(faceDirection.Y, 0.0f, 1e-6f);
    ExpectNearValues(CoverYs(cover->GetSide(Side::SIDE_C)), {-1.5f, -0.75f, 0.0f, 0.75f, 1.5f});
    ExpectNearValues(CoverXs(cover->GetSide(Side::SIDE_C)), {-1.35f, -1.35f, -1.35f, -1.35f, -1.35f});
}

TEST_F(CCoverComponentTest, StandingPlacesSnapOntoANearbyNavigationMesh) {
    const struct {
        float meshHeight;
        bool snapped;
    } cases[] = {{0.0f, true}, {-0.4f, true}, {-0.6f, false}, {0.45f, true}};
    for (const auto& c : cases) {
        MakeMesh(c.meshHeight);
        const CCoverComponent* cover = MakeCover({{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, {});
        for (int side = 0; side < CCoverComponent::SIDE_COUNT; ++side) {
            for (const CCoverComponent::TCoverPoint& point : cover->GetSide(side).points) {
                EXPECT_EQ((point.flags & CCoverComponent::kFlagOnNavMesh) != 0, c.snapped) << c.meshHeight;
                EXPECT_NEAR(point.standingPosition.Z, c.snapped ? c.meshHeight : 0.0f, 1e-5f) << c.meshHeight;
            }
        }
    }
}

TEST_F(CCoverComponentTest, WithoutANavigationMeshTheSidesStayEmpty) {
    const CCoverComponent* cover = MakeCover({{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, {});
    for (int side = 0; side < CCoverComponent::SIDE_COUNT; ++side) {
        EXPECT_TRUE(cover->GetSide(side).points.empty());
    }
}

TEST(CPool, AFreshBlockHandsOutItsFirstElementFirst) {
    CPool<int> pool(3);
    int* first = pool.ReserveElement();
    int* second = pool.ReserveElement();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    pool.ReleaseElement(first);
    EXPECT_EQ(pool.ReserveElement(), first);
    pool.ReserveElement();
    pool.ReserveElement(); // the block is used up: a second one
    EXPECT_EQ(pool.GetBlockCount(), 2u);
}

} // namespace

// The level's collision zones and its ellipsoid mover, on real Bullet triangles.
#include "Level/CCollisionZoneSet.h"

#include "tests/src/Navigation/StaticWorld.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

using vantor::core::triangle3df;
using vantor::core::vector3df;

constexpr int32_t kFrameMs = 33;
// One 33 ms frame of gravity.
constexpr float kDrop = kFrameMs * 0.098f * 0.02f;
const vector3df kBall(0.5f, 0.5f, 0.5f);
const vector3df kUntouched(7.0f, 7.0f, 7.0f);

class CollisionZoneSetTest : public tests::ComponentWorldTest {
protected:
    // One static collision object of the triangles, each in the winding given (so it faces one way only).
    void BuildTriangles(const std::vector<triangle3df>& triangles) {
        SColTriGroup group;
        group.name = "mesh";
        group.triangles = triangles;
        group.surfaceTypes.assign(triangles.size(), 3);
        BuildGroups({group});
    }
    void BuildGroups(const std::vector<SColTriGroup>& groups) {
        WriteData("props/world.col", WriteCollisionMesh(groups));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = "props/world.bdae";
        record.isStatic = true;
        CGameObject& world = MakeObject(2);
        AddComponent<CCollisionComponent>(world, COMPONENT_COLLISION, &record);
        world.Init(nullptr);
        world.LoadSceneNode();
    }
    // A floor at height 0 from -20 to 20 (both windings) and solid boxes.
    void BuildFloorAndBoxes(const std::vector<std::pair<vector3df, vector3df>>& boxes) {
        std::vector<SColTriGroup> groups{MakeFloorGroup("floor", 20.0f, 0.0f, 29)};
        for (const auto& [lo, hi] : boxes) {
            SColTriGroup group;
            group.name = "box";
            tests::AddBox(group, lo, hi, 3);
            groups.push_back(group);
        }
        BuildGroups(groups);
    }
    // A move; answers the feet reached, sets normal and falling.
    vector3df Move(const vector3df& from, const vector3df& to, bool gravity, const vector3df& radii = kBall) {
        vector3df position;
        normal = kUntouched;
        falling = true;
        EXPECT_TRUE(set.MoveEllipsoid(from, to, radii, position, normal, falling, gravity, kFrameMs));
        return position;
    }

    CCollisionZoneSet set;
    vector3df normal;
    bool falling = false;
};

TEST_F(CollisionZoneSetTest, AStillMoveWithoutGravityEndsAtOnce) {
    BuildFloorAndBoxes({});
    const vector3df p = Move({1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, false);
    EXPECT_EQ(p, vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(falling);
    EXPECT_EQ(normal, kUntouched);
}

TEST_F(CollisionZoneSetTest, AStillMoveWithGravityFallsOneFrameOntoWhatIsBelow) {
    // A slope rising along +x (normal tilted towards -x) under the origin; nothing under x = 50.
    const vector3df a(-5.0f, -5.0f, -1.0f), b(5.0f, -5.0f, 1.0f), c(5.0f, 5.0f, 1.0f), d(-5.0f, 5.0f, -1.0f);
    BuildTriangles({{a, b, c}, {a, c, d}});
    const vector3df slope = vector3df(-0.2f, 0.0f, 1.0f).normalize();

    // Standing on the slope (the ball touches it below its centre): the slope's normal, not falling.
    const vector3df onSlope(0.0f, 0.0f, 0.5f / slope.Z - 0.5f + 0.001f);
    const vector3df p = Move(onSlope, onSlope, true);
    EXPECT_FALSE(falling);
    EXPECT_NEAR(normal.X, slope.X, 1e-3f);
    EXPECT_NEAR(normal.Z, slope.Z, 1e-3f);
    EXPECT_LE(p.Z, onSlope.Z);
    EXPECT_GT(p.Z, onSlope.Z - 0.01f);

    // Over nothing: (0, 0, 1), falling by a whole frame of gravity.
    const vector3df q = Move({50.0f, 0.0f, 3.0f}, {50.0f, 0.0f, 3.0f}, true);
    EXPECT_TRUE(falling);
    EXPECT_EQ(normal, vector3df(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(q.Z, 3.0f - kDrop, 1e-5f);
}

TEST_F(CollisionZoneSetTest, AMoveIntoAWallStopsShortAndSlidesAlongIt) {
    BuildFloorAndBoxes({{{-10.0f, 2.0f, 0.0f}, {10.0f, 3.0f, 3.0f}}});
    const vector3df p = Move({0.0f, 0.0f, 0.5f}, {2.0f, 4.0f, 0.5f}, false);
    EXPECT_LT(p.Y, 1.5f);
    EXPECT_GT(p.Y, 1.5f - 0.01f);
    // The part of the move along the wall is kept.
    EXPECT_NEAR(p.X, 2.0f, 0.02f);
    EXPECT_FALSE(falling);
    vector3df hit;
    ASSERT_TRUE(set.GetHitNormal(hit));
    EXPECT_NEAR(hit.Y, -1.0f, 1e-3f);

    // A move that touches nothing clears the hit normal.
    Move({0.0f, 0.0f, 0.5f}, {-1.0f, 0.0f, 0.5f}, false);
    EXPECT_TRUE(falling);
    hit = kUntouched;
    EXPECT_FALSE(set.GetHitNormal(hit));
    EXPECT_EQ(hit, kUntouched);
}

TEST_F(CollisionZoneSetTest, ACornerThatTrapsTheBallEndsOutsideBothWalls) {
    // Two walls meeting at a sharp angle in front of the ball.
    std::vector<SColTriGroup> groups(1);
    groups[0].name = "corner";
    const vector3df tip(0.0f, 5.0f, 0.0f);
    const vector3df left(-3.0f, 2.0f, 0.0f), right(3.0f, 2.0f, 0.0f);
    const vector3df up(0.0f, 0.0f, 3.0f);
    for (const vector3df& side : {left, right}) {
        groups[0].triangles.push_back({tip, side, side + up});
        groups[0].triangles.push_back({side + up, side, tip});
        groups[0].triangles.push_back({tip, side + up, tip + up});
        groups[0].triangles.push_back({tip + up, side + up, tip});
    }
    groups[0].surfaceTypes.assign(groups[0].triangles.size(), 3);
    BuildGroups(groups);
    const vector3df p = Move({0.0f, 0.0f, 1.0f}, {0.0f, 10.0f, 1.0f}, false);
    // Each wall is at 45 degrees: the ball's centre stays at least its radius from both.
    const float toLeft = (p - tip).dotProduct(vector3df(-1.0f, 1.0f, 0.0f).normalize());
    const float toRight = (p - tip).dotProduct(vector3df(1.0f, 1.0f, 0.0f).normalize());
    EXPECT_LT(toLeft, -0.49f);
    EXPECT_LT(toRight, -0.49f);
    EXPECT_LT(p.Y, tip.Y);
}

TEST_F(CollisionZoneSetTest, ATriangleSeenFromItsBackNeverBlocks) {
    // A wall at y = 2 that faces +y (away from a ball moving +y), and a floor facing down under the ball.
    const vector3df a(-5.0f, 2.0f, -1.0f), b(5.0f, 2.0f, -1.0f), c(5.0f, 2.0f, 4.0f), d(-5.0f, 2.0f, 4.0f);
    BuildTriangles({{a, c, b}, {a, d, c}});
    const vector3df p = Move({0.0f, 0.0f, 0.5f}, {0.0f, 4.0f, 0.5f}, false);
    EXPECT_NEAR(p.Y, 4.0f, 1e-4f);
    EXPECT_TRUE(falling);
}

TEST_F(CollisionZoneSetTest, TheEarliestContactDecides) {
    // A slanted triangle whose first corner lies in the ball's path at x = 5 and whose second corner lies
    // in it nearer, at x = 3 and off the axis by 0.35: the second one is met first.
    const vector3df p1(5.0f, 0.1f, 0.5f), p2(3.0f, 0.35f, 0.5f), p3(4.0f, 3.0f, 2.0f);
    BuildTriangles({{p1, p2, p3}, {p3, p2, p1}});
    const vector3df p = Move({0.0f, 0.0f, 0.0f}, {2.8f, 0.0f, 0.0f}, false);
    // The ball is pushed aside by the near corner: the contact normal points from it to the ball's centre.
    vector3df hit;
    ASSERT_TRUE(set.GetHitNormal(hit));
    const float along = std::sqrt(0.25f - 0.35f * 0.35f);
    const vector3df expected = vector3df(-along, -0.35f, 0.0f).normalize();
    EXPECT_NEAR(hit.X, expected.X, 0.02f);
    EXPECT_NEAR(hit.Y, expected.Y, 0.02f);
    EXPECT_LT(p.X, 2.75f);
    EXPECT_LT(p.Y, -0.05f);
}

TEST_F(CollisionZoneSetTest, ABlockedMovePressedIntoASlopeIsLiftedOntoIt) {
    // A slope of 45 degrees rising along +x; the ball sits sunk 0.1 into it and pushes straight into it.
    const vector3df a(-5.0f, -5.0f, -5.0f), b(5.0f, -5.0f, 5.0f), c(5.0f, 5.0f, 5.0f), d(-5.0f, 5.0f, -5.0f);
    BuildTriangles({{a, b, c}, {a, c, d}});
    const vector3df slope = vector3df(-1.0f, 0.0f, 1.0f).normalize();
    const vector3df feet(0.0f, 0.0f, -0.1f);
    const vector3df p = Move(feet, feet - slope * 0.5f, false);
    // Its feet rise onto the slope (the slope's height under the centre is 0), at most 0.2.
    EXPECT_GT(p.Z, feet.Z + 0.05f);
    EXPECT_LE(p.Z, feet.Z + 0.2f + 1e-4f);
}

TEST_F(CollisionZoneSetTest, RadiiOfZeroOrLessLeaveTheFeetInPlace) {
    BuildFloorAndBoxes({});
    for (const vector3df& radii : {vector3df(0.0f, 0.5f, 1.0f), vector3df(0.5f, -1.0f, 1.0f), vector3df(0.5f, 0.5f, 0.0f)}) {
        const vector3df p = Move({0.0f, 0.0f, 2.0f}, {3.0f, 0.0f, 2.0f}, true, radii);
        EXPECT_EQ(p, vector3df(0.0f, 0.0f, 2.0f));
        EXPECT_FALSE(falling);
        EXPECT_EQ(normal, kUntouched);
    }
}

TEST_F(CollisionZoneSetTest, ATallEllipsoidStandsOnTheFloorWithItsFeet) {
    BuildFloorAndBoxes({{{-10.0f, 2.0f, 0.0f}, {10.0f, 3.0f, 3.0f}}});
    const vector3df p = Move({0.0f, 0.0f, 0.01f}, {0.0f, 3.0f, 0.01f}, true, {0.4f, 0.4f, 1.0f});
    EXPECT_FALSE(falling);
    EXPECT_NEAR(normal.Z, 1.0f, 1e-4f);
    EXPECT_NEAR(p.Z, 0.0f, 0.01f);
    EXPECT_NEAR(p.Y, 1.6f, 0.01f);
}

TEST(CollisionZoneSetZones, ZonesKeepTheirLevelZoneAndQueriesFindNoTriangles) {
    CCollisionZoneSet set;
    auto* zone = reinterpret_cast<CZone*>(&set);
    EXPECT_EQ(set.CreateZone(), 0);
    EXPECT_EQ(set.AddZone(zone), 1);
    ASSERT_NE(set.GetZone(1), nullptr);
    EXPECT_EQ(set.GetZone(1)->GetZone(), zone);
    EXPECT_EQ(set.GetZone(0)->GetZone(), nullptr);
    EXPECT_EQ(set.GetZone(2), nullptr);
    const vantor::core::aabbox3df box({-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f});
    EXPECT_TRUE(set.QueryTriangles(box, 1, -1).empty());
}

} // namespace

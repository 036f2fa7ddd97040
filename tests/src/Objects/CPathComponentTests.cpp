// The path behaviour: the waypoint chain it collects from its zone and the polyline it builds.
#include "Objects/CPathComponent.h"

#include "Objects/Records/CComponentPath.h"

#include "ZoneWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// Lays waypoint chains in a zone, makes a path component over them and checks which waypoints it
// collected and the polyline it built from them. The waypoints have to be added and linked before
// MakePath, because the component walks the chain in its Init and the tests read the result right
// after it. The record gives the first and last waypoint by id, so the same chain can be cut
// short, run to its end or followed round a loop.
class CPathComponentTest : public tests::ZoneWorldTest {
protected:
    CPathComponent* MakePath(int32_t first, int32_t last, int32_t kind = CPathComponent::kKindStraight) {
        // Added under 900 while the record says 77, so a test can tell that the id comes from the
        // record.
        CGameObject& object = AddZoneObject(900);
        CComponentPath& record = Keep(CComponentPath{});
        record.objectId = 77;
        record.pathKind = kind;
        record.firstWaypointId = first;
        record.lastWaypointId = last;
        record.width = 0.5f;
        auto* path = AddComponent<CPathComponent>(object, CPathComponent::kTypeId, &record);
        path->Init();
        return path;
    }
};

// The chain goes on to waypoint 13, but the record's last waypoint is 12: the path keeps three
// points and stays open.
TEST_F(CPathComponentTest, TheRecordNamesAndActivatesTheOwnerAndTheChainRunsFromFirstToLast) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, false);
    CPathComponent* path = MakePath(10, 12, CPathComponent::kKindCurve);
    EXPECT_EQ(path->GetOwner()->GetId(), 77);
    EXPECT_TRUE(path->GetOwner()->IsActive());
    EXPECT_EQ(path->GetPathKind(), 3);
    ASSERT_TRUE(path->IsReady());
    EXPECT_EQ(path->GetFirstWaypoint()->GetId(), 10);
    EXPECT_EQ(path->GetLastWaypoint()->GetId(), 12);
    ASSERT_NE(path->GetPolyline(), nullptr);
    EXPECT_EQ(path->GetPolyline()->GetPointCount(), 3);
    EXPECT_FALSE(path->GetPolyline()->IsClosed());
    EXPECT_FLOAT_EQ(path->GetPolyline()->GetWidth(), 0.5f);

    // The argument counts steps from the first waypoint, so 0 gives the first itself.
    EXPECT_EQ(path->GetWaypoint(0)->GetId(), 10);
    EXPECT_EQ(path->GetWaypoint(2)->GetId(), 12) << "exactly the steps to the last waypoint";
    EXPECT_EQ(path->GetWaypoint(3), nullptr) << "steps left over past the last waypoint";
}

// No waypoint has the id 999, so the walk ends where the chain does: at 12 in the open one, and at
// 22 in the loop, whose successor is the first waypoint again.
TEST_F(CPathComponentTest, AnUnknownLastWaypointRunsToTheChainsEndOrRoundTheLoop) {
    AddChain(10, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, false);
    AddChain(20, {{0, 0, 5}, {10, 0, 5}, {10, 10, 5}}, true);
    CPathComponent* open = MakePath(10, 999);
    ASSERT_TRUE(open->IsReady());
    EXPECT_EQ(open->GetLastWaypoint()->GetId(), 12);
    EXPECT_FALSE(open->GetPolyline()->IsClosed());

    CPathComponent* loop = MakePath(20, 999);
    ASSERT_TRUE(loop->IsReady());
    EXPECT_EQ(loop->GetLastWaypoint()->GetId(), 22);
    EXPECT_TRUE(loop->GetPolyline()->IsClosed());
    // Three waypoints and the first one repeated: the sides 10 and 10 and the diagonal home,
    // sqrt(10^2 + 10^2).
    EXPECT_EQ(loop->GetPolyline()->GetPointCount(), 4);
    EXPECT_FLOAT_EQ(loop->GetPolyline()->GetTotalLength(), 20.0f + std::sqrt(200.0f));
}

TEST_F(CPathComponentTest, AChainRunningIntoASideLoopEndsAtTheLoop) {
    // 10 -> 11 -> 12 -> 13 -> 11 ...: the walk stops at 13, whose next was seen already.
    AddWaypoint(10, {0, 0, 0}, 11);
    AddWaypoint(11, {1, 0, 0}, 12);
    AddWaypoint(12, {2, 0, 0}, 13);
    AddWaypoint(13, {3, 0, 0}, 11);
    LinkWaypoints();
    CPathComponent* path = MakePath(10, 999);
    ASSERT_TRUE(path->IsReady());
    EXPECT_EQ(path->GetLastWaypoint()->GetId(), 13);
    EXPECT_EQ(path->GetPolyline()->GetPointCount(), 4);
    EXPECT_FALSE(path->GetPolyline()->IsClosed());
}

// Waypoint 10 exists but leads nowhere, and 55 does not exist. Either way no segment can be
// formed, so there is no polyline and even step 0 gives no waypoint.
TEST_F(CPathComponentTest, AFirstWaypointWithoutSuccessorOrMissingLeavesThePathNotReady) {
    AddWaypoint(10, {0, 0, 0});
    LinkWaypoints();
    for (const int32_t first : {10, 55}) {
        CPathComponent* path = MakePath(first, 10);
        EXPECT_FALSE(path->IsReady());
        EXPECT_EQ(path->GetPolyline(), nullptr);
        EXPECT_EQ(path->GetWaypoint(0), nullptr);
    }
}

} // namespace

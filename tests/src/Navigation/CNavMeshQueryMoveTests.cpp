// Moving over one mesh and testing room on it: leaving a cell (a table of segments), walks and the path
// kept in step with them, slides along walls and out of corners, straight walks against walls and through
// doors, disc sweeps against points and walls, clear points, and damaged or degenerate meshes on which
// every operation still ends. Walks across zone portals are checked over a loaded level (tests/src/Level).
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"

#include "NavMeshShapes.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MathExpectations.h"
#include "tools/navigation/CNavMeshWriter.h"

#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using navshapes::Resolved;
using navshapes::Square;
using vantor::core::vector3df;
using vesk::test::expectNear;

// Returns whatever cell FindNearestCell reports and drops the nearest point and the inside flag,
// so a point off the mesh is not told apart here. The callers pass points that lie on the mesh.
int16_t CellAt(const CNavMesh& mesh, const vector3df& point) {
    vector3df nearest;
    uint8_t inside = 0;
    return mesh.FindNearestCell(point, nearest, inside);
}

// Edge i lies opposite vertex i: edge 0 is the slanted side from (10, 0) to (0, 10), edge 1 lies
// on x = 0 and edge 2 on y = 0. The excluded argument names an edge that may not be the exit; 3 is
// no edge number, so it leaves the three open.
TEST(CNavMeshQueryMove, ASegmentLeavesACellThroughTheRightEdge) {
    const vector3df cell[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
    struct Case {
        const char* what;
        vector3df from;
        vector3df to;
        int excluded;
        int exit;
        vector3df crossing;
    };
    // Worked numbers: from (2, 2) to (3, -5) y falls by 7 while x grows by 1, so y = 0 is met
    // after 2/7 of the way, at x = 2 + 2/7. Towards (-5, -3) x = 0 is also met after 2/7, at y = 2
    // - 10/7, which is still above 0, so edge 1 is left before edge 2. The point (5, 5.0004) gives
    // a cross product of only 0.004 with edge 0, which is 10 long on each axis.
    const Case cases[] = {
        {"inside", {2, 2, 0}, {3, 3, 0}, 3, CNavMeshQuery::kWalkArrived, {}},
        {"outside edge 0 by less than the tolerance", {2, 2, 0}, {5, 5.0004f, 0}, 3, CNavMeshQuery::kWalkArrived, {}},
        {"through edge 2", {2, 2, 0}, {3, -5, 0}, 3, 2, {2.0f + 2.0f / 7.0f, 0, 0}},
        {"two edges out: the side of their corner decides", {2, 2, 0}, {-5, -3, 0}, 3, 1, {0, 2.0f - 10.0f / 7.0f, 0}},
        {"two edges out, one of them excluded", {2, 2, 0}, {-5, -3, 0}, 1, CNavMeshQuery::kNoEdge, {}},
        {"along the exit edge: the target projected onto it", {2, -1, 0}, {7, -1, 0}, 3, 2, {7, 0, 0}},
        {"along the exit edge and past its end: the end", {2, -1, 0}, {12, -1, 0}, 3, 2, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vector3df crossing(-1, -1, -1);
        EXPECT_EQ(CNavMeshQuery::ExitCell(c.from, c.to, cell, crossing, c.excluded), c.exit);
        // A crossing is compared only where a real edge is the exit; the rows for arrival and for
        // no edge have no expected point.
        if (c.exit >= 0 && c.exit <= 2) {
            expectNear(crossing, c.crossing);
        }
    }
}

// TraceMesh moves the position and the cell in place, so both must start out matching: the cell is
// looked up from the start point before the walk.
TEST(CNavMeshQueryMove, WalksCrossCellsToTheTargetOrStopAtTheBoundary) {
    const std::unique_ptr<CNavMesh> strip = Resolved(navshapes::Strip());
    // A square ramp rising with x.
    NavMeshBuilder rampShape;
    // On this ramp the height equals x, so a target at (4, 6, 99) must end at height 4. The height
    // given with a target does not count, as the strip row with height 7 also shows.
    rampShape.AddPolygon({{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 0}});
    const std::unique_ptr<CNavMesh> ramp = Resolved(rampShape);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(ramp, nullptr);
    struct Case {
        const char* what;
        const CNavMesh* mesh;
        vector3df from;
        vector3df to;
        vector3df reached;
        bool arrives;
    };
    const Case cases[] = {
        {"along the strip", strip.get(), {1, 5, 0}, {28, 5, 0}, {28, 5, 0}, true},
        {"within the start cell", strip.get(), {1, 5, 0}, {2, 6, 7}, {2, 6, 0}, true},
        {"out of the strip's end", strip.get(), {1, 5, 0}, {35, 5, 0}, {30, 5, 0}, false},
        {"up the ramp, lifted onto it", ramp.get(), {1, 5, 1}, {4, 6, 99}, {4, 6, 4}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vector3df position = c.from;
        int16_t cell = CellAt(*c.mesh, c.from);
        vector3df vertices[3];
        const int result = CNavMeshQuery::TraceMesh(c.mesh, position, cell, vertices, c.to, CNavMeshQuery::kNoEdge);
        expectNear(position, c.reached);
        if (c.arrives) {
            EXPECT_EQ(result, CNavMeshQuery::kWalkArrived);
            EXPECT_EQ(cell, CellAt(*c.mesh, c.reached));
        } else {
            // A walk that is stopped returns the number of the edge it stands at, in the cell it
            // ended in. That edge must have no neighbour, otherwise the walk gave up before the
            // boundary.
            ASSERT_GE(result, 0);
            ASSERT_LE(result, 2);
            EXPECT_EQ(c.mesh->GetNeighbour(cell, result), -1);
        }
    }
    // Without a cell nothing moves.
    vector3df position(1, 5, 0);
    // The position is checked afterwards because the call takes it by reference and could have
    // changed it even while returning no edge.
    int16_t none = -1;
    vector3df vertices[3];
    EXPECT_EQ(CNavMeshQuery::TraceMesh(strip.get(), position, none, vertices, {28, 5, 0}, CNavMeshQuery::kNoEdge),
              CNavMeshQuery::kNoEdge);
    EXPECT_EQ(position, vector3df(1, 5, 0));
}

TEST(CNavMeshQueryMove, AWalkDropsThePlannedEdgesItCrossesAndLeadsBackFromADetour) {
    // The mesh is built by hand here because the build result also tells which cells each polygon
    // became. Polygon 2 is the corner square, and its two halves are needed by number below.
    const NavMeshBuilder::SBuilt built = navshapes::LCorridor().Build();
    const std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(built.record);
    ASSERT_NE(mesh, nullptr);
    const int16_t cornerUpper = built.polygonCells[2][1];
    const int16_t cornerLower = built.polygonCells[2][0];
    CNavMeshQuery query;
    vector3df position(1, 5, 0);
    ASSERT_TRUE(query.PlanPath(mesh.get(), position, mesh.get(), {25, 28, 0}, false));
    // Reads the head anew at each call and returns a copy of the step, so it stays right while the
    // walks drop and add steps. The path must not be empty.
    const auto head = [&] { return query.GetPath().Get(query.GetPath().GetHead()); };

    // Along the corridor to the corner square's upper half: every edge on the way is gone.
    int16_t cell = CellAt(*mesh, position);
    vector3df vertices[3];
    ASSERT_EQ(query.WalkMesh(mesh.get(), position, cell, vertices, {22, 8, 0}, CNavMeshQuery::kNoEdge),
              CNavMeshQuery::kWalkArrived);
    ASSERT_EQ(cell, cornerUpper);
    // The first step left is the one that leads out of the cell the agent now stands in, and the
    // current step is that same head. The two must stay in line, or the agent would be steered
    // towards an edge behind it.
    EXPECT_EQ(head().cell, cornerUpper);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());

    // Into the dead-end lower half: a step in front leads back.
    const int32_t steps = [&] {
        // The count is taken between the two walks, as the base for the comparison after the
        // detour.
        int32_t count = 0;
        for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
            ++count;
        }
        return count;
    }();
    ASSERT_EQ(query.WalkMesh(mesh.get(), position, cell, vertices, {28, 3, 0}, CNavMeshQuery::kNoEdge),
              CNavMeshQuery::kWalkArrived);
    ASSERT_EQ(cell, cornerLower);
    EXPECT_EQ(head().kind, CNavMeshQuery::kStepEdge);
    EXPECT_EQ(head().cell, cornerLower);
    // The new step is an edge of the lower half whose neighbour is the upper half, so crossing it
    // puts the agent back on the route it had.
    EXPECT_EQ(mesh->GetNeighbour(head().cell, head().edge), cornerUpper);
    int32_t after = 0;
    for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
        ++after;
    }
    // Exactly one step more: the way back is put in front and the rest of the planned path is
    // kept, with no new planning.
    EXPECT_EQ(after, steps + 1);
}

// A slide spends what is left of the move along the wall it hits, while a portal edge lets it
// through. The room is 20 by 20, so a move to (25, 15) is held at x = 20 but keeps its y of 15.
TEST(CNavMeshQueryMove, SlidesFollowWallsStopInCornersAndPassPortals) {
    NavMeshBuilder room;
    room.AddGrid(2, 2, 10.0f, {0, 0, 0});
    NavMeshBuilder triangle;
    triangle.AddPolygon({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    NavMeshBuilder door = navshapes::Strip();
    // The portal lies on the strip's east end, x = 30, which would otherwise be a wall. The same
    // move without it would end at (30, 5).
    door.AddPortalEdge({30, 0, 0}, {30, 10, 0}, 5);
    const std::unique_ptr<CNavMesh> roomMesh = Resolved(room);
    const std::unique_ptr<CNavMesh> triangleMesh = Resolved(triangle);
    const std::unique_ptr<CNavMesh> doorMesh = Resolved(door);
    struct Case {
        const char* what;
        CNavMesh* mesh;
        vector3df from;
        vector3df to;
        vector3df reached;
    };
    const Case cases[] = {
        {"diagonally into a wall: along it", roomMesh.get(), {12, 12, 0}, {25, 15, 0}, {20, 15, 0}},
        {"into the room's corner over two cells", roomMesh.get(), {12, 10.5f, 0}, {26, 30, 0}, {20, 20, 0}},
        {"into a corner of two walls of one cell", triangleMesh.get(), {2, 2, 0}, {-5, -3, 0}, {0, 0, 0}},
        {"into a wall that lies in a portal: on to the target", doorMesh.get(), {25, 5, 0}, {35, 5, 0}, {35, 5, 0}},
        {"within the mesh", doorMesh.get(), {25, 5, 0}, {5, 2, 0}, {5, 2, 0}},
    };
    CNavMeshQuery query;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.mesh, nullptr);
        vector3df position = c.from;
        // With the flag false the position is taken as already on the mesh, so the step that looks
        // for an entry point is not part of these cases.
        bool firstMove = false;
        query.SlideAlongMesh(c.mesh, position, c.to, firstMove);
        expectNear(position, c.reached);
    }
}

TEST(CNavMeshQueryMove, AFirstMoveBringsAPositionOffTheMeshOntoIt) {
    const std::unique_ptr<CNavMesh> strip = Resolved(navshapes::Strip());
    ASSERT_NE(strip, nullptr);
    CNavMeshQuery query;
    // The line to the target enters the strip at its west end, then slides along its north side.
    vector3df position(-5, 5, 0);
    bool firstMove = true;
    query.SlideAlongMesh(strip.get(), position, {5, 12, 0}, firstMove);
    // The line from (-5, 5) to (5, 12) meets x = 0 at y = 8.5, inside the strip's west end. The
    // rest of the move runs into the side y = 10 and keeps the target's x of 5.
    expectNear(position, {5, 10, 0});
    // The flag is cleared by the slide itself once the position is on the mesh, so a caller keeps
    // it between moves and does not reset it by hand.
    EXPECT_FALSE(firstMove);
    // A line that never enters the mesh takes the position to the target; the flag waits for the next move.
    position = {-5, 5, 0};
    firstMove = true;
    query.SlideAlongMesh(strip.get(), position, {-5, 8, 0}, firstMove);
    EXPECT_EQ(position, vector3df(-5, 8, 0));
    EXPECT_TRUE(firstMove);
}

// IsStraightWalkable follows a line without width, while SweepDisc moves a disc 1 wide. The last
// row tells them apart: a door 0.6 wide lets the line through and stops the disc.
TEST(CNavMeshQueryMove, StraightWalksStopAtWallsAndPassDoorsThatTheDiscMayNotFit) {
    struct Case {
        const char* what;
        float door;
        vector3df from;
        vector3df to;
        bool walkable;
        // A disc of radius 0.5 on the same line is stopped
        bool discStopped;
    };
    const Case cases[] = {
        {"within a room", 2.0f, {5, 5, 0}, {15, 5, 0}, true, false},
        {"through the wall", 2.0f, {5, 5, 0}, {5, 15, 0}, false, true},
        // A position a slide left on the wall stands on the mesh: its walk meets the wall at once.
        {"from a spot on the wall through it", 2.0f, {5, 9.5f, 0}, {5, 15, 0}, false, true},
        {"through a door the disc fits", 2.0f, {19, 5, 0}, {19, 15, 0}, true, false},
        {"through a door narrower than the disc", 0.6f, {19.7f, 5, 0}, {19.7f, 15, 0}, true, true},
    };
    CNavMeshQuery query;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CNavMesh> mesh = Resolved(navshapes::WalledRooms(c.door));
        ASSERT_NE(mesh, nullptr);
        // The two results have opposite senses: the walk returns true when the way is free, the
        // sweep returns true when something stops the disc.
        EXPECT_EQ(CNavMeshQuery::IsStraightWalkable(mesh.get(), c.from, c.to), c.walkable);
        vector3df stop;
        vector3df normal;
        EXPECT_EQ(query.SweepDisc(0.5f, c.from, c.to, mesh.get(), stop, normal), c.discStopped);
    }

    // Stopped by the wall: where, and the wall's normal into the room.
    const std::unique_ptr<CNavMesh> rooms = Resolved(navshapes::WalledRooms());
    CNavMesh* mesh = rooms.get();
    vector3df position(5, 5, 0);
    // Starts as a vector that is neither unit nor horizontal, so the check below can only pass if
    // the call has written the wall's normal.
    vector3df normal(0, 0, 3);
    EXPECT_FALSE(CNavMeshQuery::MoveAlongMeshToWall(mesh, position, {5, 15, 0}, normal));
    expectNear(position, {5, 9.5f, 0});
    expectNear(normal, {0, -1, 0});
    // The mesh is compared after the call because the variable is handed over for the walk to work
    // with; on a single mesh it must still name the same one.
    EXPECT_EQ(mesh, rooms.get());
    // Without a cell to start in: the normal given is only made unit.
    CNavMesh empty;
    mesh = &empty;
    // The assignment inside the call resets the normal to length 3 and passes the variable itself,
    // so the result can be read from it on the next line.
    EXPECT_FALSE(CNavMeshQuery::MoveAlongMeshToWall(mesh, position, {5, 15, 0}, normal = {0, 0, 3}));
    EXPECT_EQ(normal, vector3df(0, 0, 1));
}

// The returned time is the share of the motion done at the first touch, from 0 to 1, where 1 with
// a zero normal means that nothing was met.
TEST(CNavMeshQueryMove, DiscsMeetPointsAndWallsAtTheFirstTouch) {
    struct PointCase {
        const char* what;
        vector3df center;
        vector3df motion;
        vector3df point;
        float time;
        vector3df normal;
    };
    // In the second row the disc of radius 1 moves 4 towards a point 3 away: it touches when the
    // centre has gone 2, so the time is 0.5. In the first row the normal is the plain difference
    // from the point to the centre, of length 0.5, so callers must not take it for a unit vector
    // when the disc already overlaps.
    const PointCase points[] = {
        {"already touching: time 0, from the point to the centre", {0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}, 0.0f, {-0.5f, 0, 0}},
        {"met half way", {0, 0, 0}, {4, 0, 0}, {3, 0, 0}, 0.5f, {-1, 0, 0}},
        {"passed beside", {0, 0, 0}, {4, 0, 0}, {3, 5, 0}, 1.0f, {}},
        {"moving away", {0, 0, 0}, {4, 0, 0}, {-3, 0, 0}, 1.0f, {}},
    };
    for (const PointCase& c : points) {
        SCOPED_TRACE(c.what);
        vector3df normal;
        EXPECT_NEAR(CNavMeshQuery::SweepDiscPoint(c.center, c.motion, 1.0f, c.point, normal), c.time, 1e-5f);
        expectNear(normal, c.normal);
    }

    // The wall (0, 0) -> (10, 0), its cell above it.
    struct WallCase {
        const char* what;
        vector3df b;
        vector3df from;
        vector3df to;
        float time;
        vector3df normal;
    };
    // Onto the wall: the centre falls from 3 to 1, which is 2 of 6, or 1/3. Past the end: the
    // centre is 0.5 beside the end point, so they touch at a height of sqrt(1 - 0.25) = 0.866,
    // giving (3 - 0.866) / 6 = 0.3557. A length of 1e-23 squared is zero in a float, so that wall
    // has no usable direction and must be passed over without a division by zero.
    const WallCase walls[] = {
        {"onto the wall", {10, 0, 0}, {5, 3, 0}, {5, -3, 0}, 1.0f / 3.0f, {0, 1, 0}},
        {"away from it", {10, 0, 0}, {5, 3, 0}, {5, 6, 0}, 1.0f, {}},
        {"past its end: onto the end", {10, 0, 0}, {10.5f, 3, 0}, {10.5f, -3, 0}, 0.3556671f, {0.5f, 0.8659754f, 0}},
        {"a wall of no length", {1e-23f, 0, 0}, {0, 3, 0}, {0, -3, 0}, 1.0f, {}},
    };
    for (const WallCase& c : walls) {
        SCOPED_TRACE(c.what);
        vector3df normal;
        EXPECT_NEAR(CNavMeshQuery::SweepDiscEdge({0, 0, 0}, c.b, c.from, c.to, 1.0f, normal), c.time, 1e-5f);
        expectNear(normal, c.normal);
    }
}

// Whether any wall of the mesh lies closer than the radius to the point.
bool TouchesAWall(const CNavMesh& mesh, const vector3df& point, float radius) {
    vector3df wall;
    vector3df away;
    return mesh.FindNearestBoundary(point, radius, wall, away);
}

// The point found keeps the radius to the walls and is moved no further than that takes: at x =
// 19.8 beside the wall x = 20 a radius of 0.5 gives 19.5, and in the corner this holds on both
// axes. The strip is 10 wide, so a disc of radius 6, which is 12 across, fits nowhere.
TEST(CNavMeshQueryMove, AClearPointHasRoomForTheDiscNearestToThePoint) {
    NavMeshBuilder room;
    room.AddGrid(2, 2, 10.0f, {0, 0, 0});
    const std::unique_ptr<CNavMesh> roomMesh = Resolved(room);
    const std::unique_ptr<CNavMesh> rooms = Resolved(navshapes::WalledRooms());
    const std::unique_ptr<CNavMesh> strip = Resolved(navshapes::Strip());
    struct Case {
        const char* what;
        const CNavMesh* mesh;
        vector3df point;
        float radius;
        bool found;
        vector3df expected;
    };
    const Case cases[] = {
        {"in the open: the point itself", roomMesh.get(), {5, 5, 0}, 0.5f, true, {5, 5, 0}},
        {"beside a wall: pushed off it", roomMesh.get(), {19.8f, 10, 0}, 0.5f, true, {19.5f, 10, 0}},
        {"in a corner: off both walls", roomMesh.get(), {19.9f, 19.9f, 0}, 0.5f, true, {19.5f, 19.5f, 0}},
        {"beside the wall between two rooms", rooms.get(), {5, 9.3f, 0}, 0.5f, true, {5, 9.0f, 0}},
        {"nowhere wide enough", strip.get(), {5, 5, 0}, 6.0f, false, {}},
    };
    CNavMeshQuery query;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.mesh, nullptr);
        vector3df clear(-1, -1, -1);
        ASSERT_EQ(query.FindClearPoint(c.mesh, c.point, c.radius, clear), c.found);
        if (!c.found) {
            continue;
        }
        // A pushed point lies right at the radius from the wall, so the check uses a slightly
        // smaller one; with the full radius rounding alone could fail it.
        EXPECT_FALSE(TouchesAWall(*c.mesh, clear, c.radius - 1e-3f));
        expectNear(clear, c.expected, 0.02f);
    }
}

// Records the tests build cell by cell: a fan of thin cells around a hub whose last cell names the first
// as its neighbour though they lie apart (a ring the geometry does not close), two copies of one cell that
// name each other across the same edge, and a cell with an edge of no length.
SNavMeshRecord Damaged(bool pair) {
    SNavMeshRecord record;
    record.vertices.push_back({0, 0, 0});
    if (pair) {
        record.vertices.push_back({10, 0, 0});
        record.vertices.push_back({0, 10, 0});
        CNavMesh::Cell cell;
        cell.vertex[0] = 0;
        cell.vertex[1] = 1;
        cell.vertex[2] = 2;
        // Edge 0 is the side away from the origin, the one a walk towards (20, 20) leaves by.
        // Crossing it leads to a cell with the same corners, where the target lies outside the
        // same edge again, so the walk goes back and forth between the two.
        cell.neighbour[0] = 1;
        record.cells.push_back(cell);
        cell.neighbour[0] = 0;
        record.cells.push_back(cell);
    } else {
        constexpr int kSlivers = 12;
        // One more outer vertex than cells: 12 cells need 13 points, here at x = 10 from y = 0 to
        // y = 6, with indices 1 to 13 after the hub at 0.
        for (int i = 0; i <= kSlivers; ++i) {
            record.vertices.push_back({10, 0.5f * static_cast<float>(i), 0});
        }
        for (int i = 0; i < kSlivers; ++i) {
            CNavMesh::Cell cell;
            cell.vertex[0] = 0;
            cell.vertex[1] = static_cast<uint16_t>(1 + i);
            cell.vertex[2] = static_cast<uint16_t>(2 + i);
            // Edge 1 runs from the hub to the upper outer corner and leads to the next cell. The
            // remainder makes the last cell, 11, name cell 0, which is the false link that closes
            // the ring.
            cell.neighbour[1] = static_cast<int16_t>((i + 1) % kSlivers);
            // Edge 2 leads to the cell before. Adding kSlivers first keeps the value from going
            // negative: for cell 0 it is 11 and not -1.
            cell.neighbour[2] = static_cast<int16_t>((i + kSlivers - 1) % kSlivers);
            record.cells.push_back(cell);
        }
        // A cell whose outer edge has no length: its two outer corners are one point.
        record.vertices.push_back(record.vertices.back());
        // The copied vertex has index 14, so this cell joins the hub to vertices 13 and 14, which
        // share the place (10, 6). It has no area as well as an edge of no length.
        CNavMesh::Cell sliver;
        sliver.vertex[0] = 0;
        sliver.vertex[1] = static_cast<uint16_t>(kSlivers + 1);
        sliver.vertex[2] = static_cast<uint16_t>(kSlivers + 2);
        record.cells.push_back(sliver);
    }
    // Done after both branches, when the vertex list is complete, so the bounds cover the points
    // of either shape.
    for (const vector3df& vertex : record.vertices) {
        record.bounds.addInternalPoint(vertex);
    }
    // The count has to match the cell list; it is derived from it here so that the only damage in
    // the record is the intended one.
    record.itemCount = static_cast<uint16_t>(record.cells.size());
    return record;
}

TEST(CNavMeshQueryMove, OnDamagedMeshesEveryOperationEnds) {
    for (const bool pair : {false, true}) {
        SCOPED_TRACE(pair ? "two cells naming each other" : "a fan whose ring does not close");
        const std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(Damaged(pair));
        ASSERT_NE(mesh, nullptr);
        // Both starts lie in cell 0, which the walks below are given as their first cell. In the
        // fan that cell reaches from y = 0 to y = 0.3 at x = 6, so 0.15 is its middle. Each target
        // lies off the mesh, so no walk can arrive.
        const vector3df start = pair ? vector3df(2, 2, 0) : vector3df(6, 0.15f, 0);
        const vector3df target = pair ? vector3df(20, 20, 0) : vector3df(0, 50, 0);
        // The walks go in circles until they give up, where they got to.
        for (const bool keepsPath : {false, true}) {
            CNavMeshQuery query;
            vector3df position = start;
            int16_t cell = 0;
            vector3df vertices[3];
            const int result = keepsPath
                                   ? query.WalkMesh(mesh.get(), position, cell, vertices, target, CNavMeshQuery::kNoEdge)
                                   : CNavMeshQuery::TraceMesh(mesh.get(), position, cell, vertices, target,
                                                              CNavMeshQuery::kNoEdge);
            // Giving up is reported as no edge, which callers can tell from arrival and from a
            // stop at a wall. The position must still be finite, because it is kept.
            EXPECT_EQ(result, CNavMeshQuery::kNoEdge);
            EXPECT_TRUE(std::isfinite(position.X) && std::isfinite(position.Y)) << position.X << " " << position.Y;
        }
        CNavMeshQuery query;
        vector3df position = start;
        bool firstMove = false;
        query.SlideAlongMesh(mesh.get(), position, target, firstMove);
        EXPECT_TRUE(std::isfinite(position.X) && std::isfinite(position.Y));
        // A line whose walk gives up counts as not walkable, so damage in a mesh never opens a
        // way.
        EXPECT_FALSE(CNavMeshQuery::IsStraightWalkable(mesh.get(), start, target));
        vector3df stop;
        vector3df normal;
        // Whether the disc is stopped is left open; what counts is that the call returns and that
        // its stop and normal are finite.
        query.SweepDisc(0.5f, start, target, mesh.get(), stop, normal);
        EXPECT_TRUE(std::isfinite(stop.X) && std::isfinite(normal.X) && std::isfinite(normal.Y));
        vector3df clear;
        // Finding no clear point is an accepted outcome here, and the point is looked at only when
        // one was found.
        if (query.FindClearPoint(mesh.get(), start, 0.1f, clear)) {
            EXPECT_TRUE(std::isfinite(clear.X) && std::isfinite(clear.Y));
        }
    }
}

// The same round of work runs twice on one query: the first run may allocate while its buffers
// grow, the second must manage with what is there. This guards the cost per frame of agents that
// follow paths.
TEST(CNavMeshQueryMoveAllocation, WarmFollowingAndClearanceAllocateNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    NavMeshBuilder grid;
    grid.AddGrid(8, 8, 10.0f, {0, 0, 0});
    const std::unique_ptr<CNavMesh> mesh = Resolved(grid);
    ASSERT_NE(mesh, nullptr);
    // The query and the corner list live outside the lambda, so the storage gained in the first
    // run is still held in the second.
    CNavMeshQuery query;
    std::vector<vector3df> corners;
    const auto frame = [&] {
        // Drops the path of the run before; without it the second plan would join the first one
        // and the two runs would not do the same work.
        query.Reset();
        const vector3df start(1, 2, 0);
        query.PlanPath(mesh.get(), start, mesh.get(), {78, 77, 0}, false);
        CNavMeshQuery::SMoveTarget target;
        query.UpdateProgress(start, target);
        query.GetPathLength(start, &corners);
        vector3df moved = start;
        bool firstMove = false;
        // The mesh is 80 by 80, so this slide and the sweep below both go for x = 90 and run into
        // the wall at x = 80. The clear point is sought in the corner, where two walls push it.
        query.SlideAlongMesh(mesh.get(), moved, {90, 5, 0}, firstMove);
        vector3df stop;
        vector3df normal;
        query.SweepDisc(0.5f, {40, 40, 0}, {90, 40, 0}, mesh.get(), stop, normal);
        vector3df clear;
        return query.FindClearPoint(mesh.get(), {79.9f, 79.9f, 0}, 0.5f, clear);
    };
    ASSERT_TRUE(frame());
    const std::uint64_t before = tests::CountedAllocations();
    ASSERT_TRUE(frame());
    // Only the difference is compared, since the counter also holds what was allocated before the
    // second run.
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
}

} // namespace

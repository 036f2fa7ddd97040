// The sample level's soldier's yard as the level file holds it: the courtyard's navigation mesh and the patrol
// points read back as written, the soldier reaches its patrol and cover points over the mesh, and no cell lies under
// a wall or a crate.
#include "tools/level/SampleSoldier.h"

#include "Data/CDataStream.h"
#include "Level/CPatrolPointObject.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SampleLevelLayout.h"
#include "tools/navigation/CNavMeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Checks the courtyard's navigation mesh and patrol points as data, then as ground to walk on,
// then against the boxes of the level layout. CourtyardMesh loads the mesh from its record and
// resolves its portal links, which the path and footprint tests use; the first test loads the
// record directly, since it compares only counts. A failed load comes back as null, so each test
// asserts the mesh before using it.
std::unique_ptr<CNavMesh> CourtyardMesh() {
    std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(tools::SampleCourtyardNavMesh());
    if (mesh != nullptr) {
        mesh->ResolvePortalLinks();
    }
    return mesh;
}

} // namespace

TEST(SampleSoldierYardTest, TheNavigationRecordsReadBackAsWritten) {
    const SNavMeshRecord record = tools::SampleCourtyardNavMesh();
    const std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(record);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetCellCount(), static_cast<int32_t>(record.cells.size()));
    EXPECT_EQ(mesh->GetVertexCount(), static_cast<int32_t>(record.vertices.size()));
    // Without this an empty record would match an empty mesh and pass.
    EXPECT_GT(mesh->GetCellCount(), 0);

    // The chain: 1 -> 2 -> 3 -> 1, each point read by the level's own patrol point.
    const std::vector<CComponentPatrolPoint> points = tools::SamplePatrolPoints();
    ASSERT_EQ(points.size(), 3u);
    for (size_t i = 0; i < points.size(); ++i) {
        CDataStream written(64);
        points[i].Write(written);
        // The reader gets exactly the bytes written, so reading more fields than were written
        // shows up as an overrun.
        std::string bytes(written.GetData(), static_cast<size_t>(written.GetSize()));
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        CPatrolPointObject read;
        read.Load(stream);
        EXPECT_FALSE(stream.HasOverrun());
        EXPECT_EQ(read.GetId(), tools::kSampleFirstPatrolPoint + static_cast<int32_t>(i));
        EXPECT_EQ(read.GetPosition(), tools::SampleLevelLayout().patrolPoints[i]);
        ASSERT_EQ(read.GetLinks().size(), 1u);
        // The remainder closes the ring: with three points, index 2 links to (2 + 1) % 3 = 0, the
        // first point.
        EXPECT_EQ(read.GetLinks()[0].patrolPointId,
                  tools::kSampleFirstPatrolPoint + static_cast<int32_t>((i + 1) % points.size()));
    }
}

TEST(SampleSoldierYardTest, FromItsStartTheSoldierReachesEveryPatrolAndCoverPoint) {
    const std::unique_ptr<CNavMesh> mesh = CourtyardMesh();
    ASSERT_NE(mesh, nullptr);
    const std::vector<vector3df>& patrol = tools::SampleLevelLayout().patrolPoints;
    const vector3df start = patrol.front();
    std::vector<vector3df> goals(patrol.begin() + 1, patrol.end());
    // Each cover must have exactly one point before that point is read and joins the goals.
    for (const CComponentBuiltinCover& cover : {tools::SampleCrateCover(), tools::SampleWallCover()}) {
        ASSERT_EQ(cover.coverPoints.size(), 1u);
        goals.push_back(cover.coverPoints[0].position);
    }
    for (const vector3df& goal : goals) {
        SCOPED_TRACE(testing::Message() << "to (" << goal.X << ", " << goal.Y << ")");
        vector3df under;
        // A negative index means that no cell lies under the goal.
        EXPECT_GE(mesh->FindCellUnder(goal, under), 0) << "on the mesh";
        CNavMeshQuery query;
        // Start and goal lie on the same mesh, so it is passed for both ends.
        ASSERT_TRUE(query.PlanPath(mesh.get(), start, mesh.get(), goal, false));
        std::vector<vector3df> corners;
        query.GetPathLength(start, &corners);
        ASSERT_GE(corners.size(), 2u);
        // A path that stopped short would have corners too, so the last one is measured against
        // the goal.
        EXPECT_LT(corners.back().getDistanceFrom(goal), 0.01f) << "the path ends at the goal";
    }
}

// Every box standing on the courtyard's floor (walls, the yard's high wall, the crates, the steps) keeps the mesh off
// its footprint: no cell overlaps one.
TEST(SampleSoldierYardTest, NoCellLiesUnderAWallOrACrate) {
    const std::unique_ptr<CNavMesh> mesh = CourtyardMesh();
    ASSERT_NE(mesh, nullptr);
    const tools::SSampleLevelLayout& layout = tools::SampleLevelLayout();
    std::vector<tools::SLevelBox> standing;
    for (const tools::SLevelBox& box : layout.boxes) {
        // Keeps the courtyard's boxes whose top rises more than 0.01 above the floor; the floor
        // slab itself, with its top at floor height, must not count as an obstacle.
        if (box.zone == 0 && box.max.Z > tools::kSampleFloorZ + 0.01f) {
            standing.push_back(box);
        }
    }
    const auto isLayoutBox = [&](const tools::SLevelBox& wanted) {
        return std::any_of(standing.begin(), standing.end(),
                           [&](const tools::SLevelBox& box) { return box.min == wanted.min && box.max == wanted.max; });
    };
    // Shows that the filter kept the crate and the wall, since the loop below would pass without
    // ever looking at a box that was dropped.
    EXPECT_TRUE(isLayoutBox(layout.coverCrate));
    EXPECT_TRUE(isLayoutBox(layout.coverWall));
    for (int c = 0; c < mesh->GetCellCount(); ++c) {
        const CNavMesh::Cell& cell = mesh->GetCell(c);
        vector3df low = mesh->GetVertex(cell.vertex[0]);
        vector3df high = low;
        // Grows a flat rectangle around the cell's corners. It can cover more ground than the cell
        // itself, so the check may be stricter than the true shape but not laxer.
        for (const uint16_t vertex : cell.vertex) {
            const vector3df& corner = mesh->GetVertex(vertex);
            low.set(std::min(low.X, corner.X), std::min(low.Y, corner.Y), 0.0f);
            high.set(std::max(high.X, corner.X), std::max(high.Y, corner.Y), 0.0f);
        }
        for (const tools::SLevelBox& box : standing) {
            // The comparisons are strict, so sharing an edge is no overlap: a cell ending at x = 4
            // beside a box starting at x = 4 fails 4 < 4.
            const bool overlaps = box.min.X < high.X && low.X < box.max.X && box.min.Y < high.Y && low.Y < box.max.Y;
            EXPECT_FALSE(overlaps) << "cell " << c << " at (" << low.X << ", " << low.Y << ") under a box from ("
                                   << box.min.X << ", " << box.min.Y << ")";
        }
    }
}

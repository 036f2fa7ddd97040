// Paths on one mesh: the cell chain of a corridor, cell links only of the allowed types, start and goal in
// one cell or at one point, appending with and without the old destination, the search's limit, the pool's
// fresh queries, and a warm query that plans without allocating. Paths across zones are planned over loaded
// levels (tests/src/Level).
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"

#include "NavMeshShapes.h"
#include "tests/support/AllocationCounter.h"
#include "tools/navigation/CNavMeshWriter.h"

#include "bkf/DebugOutput.h"
#include "vantor/memory/VantorAlloc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using navshapes::Square;
using vantor::core::vector3df;

std::vector<CNavMeshQuery::SPathStep> Steps(const CNavMeshQuery& query) {
    std::vector<CNavMeshQuery::SPathStep> steps;
    const CList<CNavMeshQuery::SPathStep>& path = query.GetPath();
    for (int32_t at = path.GetHead(); at >= 0; at = path.GetNext(at)) {
        steps.push_back(path.Get(at));
    }
    return steps;
}

std::vector<int16_t> StepCells(const std::vector<CNavMeshQuery::SPathStep>& steps) {
    std::vector<int16_t> cells;
    for (const CNavMeshQuery::SPathStep& step : steps) {
        cells.push_back(step.cell);
    }
    return cells;
}

class CNavMeshQueryTest : public ::testing::Test {
protected:
    // The corridor's cells by square and half: the fan of a square gives its lower-right half first.
    void SetUp() override {
        const NavMeshBuilder::SBuilt built = navshapes::LCorridor().Build();
        corridor = CNavMeshWriter::Load(built.record);
        ASSERT_NE(corridor, nullptr);
        corridor->ResolvePortalLinks();
        cells = built.polygonCells;
    }
    int16_t Lower(int square) const { return cells[static_cast<size_t>(square)][0]; }
    int16_t Upper(int square) const { return cells[static_cast<size_t>(square)][1]; }

    std::unique_ptr<CNavMesh> corridor;
    std::vector<std::vector<int16_t>> cells;
    CNavMeshQuery query;
};

TEST_F(CNavMeshQueryTest, TheCorridorsPathCrossesItsOnlyChainOfCells) {
    const vector3df start(1, 5, 0);
    const vector3df goal(25, 28, 0);
    ASSERT_TRUE(query.PlanPath(corridor.get(), start, corridor.get(), goal, false));
    const std::vector<CNavMeshQuery::SPathStep> steps = Steps(query);
    ASSERT_EQ(steps.size(), 9u);
    // The corner square's lower half is a dead end the path leaves out.
    EXPECT_EQ(StepCells(steps), (std::vector<int16_t>{Upper(0), Lower(0), Upper(1), Lower(1), Upper(2), Lower(3),
                                                      Upper(3), Lower(4), Upper(4)}));
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        EXPECT_EQ(steps[i].kind, CNavMeshQuery::kStepEdge);
        EXPECT_EQ(steps[i].mesh, corridor.get());
        EXPECT_EQ(corridor->GetNeighbour(steps[i].cell, steps[i].edge), steps[i + 1].cell);
    }
    EXPECT_EQ(steps.back().kind, CNavMeshQuery::kStepEnd);
    EXPECT_EQ(steps.back().point, goal);
    EXPECT_EQ(steps.back().flags, 0);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());
    EXPECT_EQ(query.GetAnchor(), start);
    vector3df destination;
    CNavMesh* mesh = nullptr;
    ASSERT_TRUE(query.GetDestination(destination, mesh));
    EXPECT_EQ(destination, goal);
    EXPECT_EQ(mesh, corridor.get());
    EXPECT_TRUE(query.IsPathPossible(corridor.get(), start, corridor.get(), goal));
}

TEST_F(CNavMeshQueryTest, OneCellOrOnePointGivesOnlyTheEndStep) {
    // Start and goal in one cell: the end step alone, at the goal's point on the mesh.
    ASSERT_TRUE(query.PlanPath(corridor.get(), {1, 5, 2}, corridor.get(), {2, 8, 2}, false));
    std::vector<CNavMeshQuery::SPathStep> steps = Steps(query);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].point, vector3df(2, 8, 0));
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());

    // The very same point on an empty path: one end step on the mesh, no current step.
    query.Reset();
    ASSERT_TRUE(query.PlanPath(corridor.get(), {5, 12, 0}, corridor.get(), {5, 12, 0}, false));
    steps = Steps(query);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].kind, CNavMeshQuery::kStepEnd);
    EXPECT_EQ(steps[0].point, vector3df(5, 10, 0));
    EXPECT_EQ(query.GetCurrentStep(), -1);
    // And on a path that has steps it changes nothing.
    ASSERT_TRUE(query.PlanPath(corridor.get(), {8, 8, 0}, corridor.get(), {8, 8, 0}, false));
    EXPECT_EQ(Steps(query).size(), 1u);
    EXPECT_FALSE(query.PlanPath(nullptr, {1, 1, 0}, corridor.get(), {2, 2, 0}, false));
}

TEST_F(CNavMeshQueryTest, AppendedPathsKeepTheOldDestinationAsAStopOrCancelTheWayBack) {
    const vector3df start(1, 5, 0);
    const vector3df goal(25, 28, 0);
    ASSERT_TRUE(query.PlanPath(corridor.get(), start, corridor.get(), goal, false));
    ASSERT_TRUE(query.PlanPath(corridor.get(), goal, corridor.get(), start, true));
    std::vector<CNavMeshQuery::SPathStep> steps = Steps(query);
    ASSERT_EQ(steps.size(), 18u);
    EXPECT_EQ(steps[8].kind, CNavMeshQuery::kStepEnd);
    EXPECT_EQ(steps[8].flags, CNavMeshQuery::kStepStop);
    EXPECT_EQ(steps[8].point, goal);
    EXPECT_EQ(steps[17].point, start);

    // Without keeping it, each edge crossed and at once crossed back goes away in pairs: all the way back.
    query.Reset();
    ASSERT_TRUE(query.PlanPath(corridor.get(), start, corridor.get(), goal, false));
    ASSERT_TRUE(query.PlanPath(corridor.get(), goal, corridor.get(), start, false));
    steps = Steps(query);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].point, start);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());

    // A direct point replaces the destination, or follows it as the next stop.
    query.AppendPoint(corridor.get(), start, corridor.get(), {3, 3, 0}, false);
    steps = Steps(query);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].flags, CNavMeshQuery::kStepDirect);
    EXPECT_EQ(steps[0].cell, -1);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());
    query.AppendPoint(corridor.get(), {3, 3, 0}, corridor.get(), {4, 4, 0}, true);
    steps = Steps(query);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].flags, CNavMeshQuery::kStepDirect | CNavMeshQuery::kStepStop);
    query.ClearStopAtCurrent();
    EXPECT_EQ(Steps(query)[0].flags, CNavMeshQuery::kStepDirect);
}

TEST(CNavMeshQueryLinks, ACellLinkIsTakenOnlyWhenItsTypeIsAllowed) {
    // Two squares in one section that do not touch, joined by a link of type 1.
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0));
    builder.AddPolygon(Square(20, 0));
    const std::unique_ptr<CNavMesh> mesh = builder.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    const int32_t link = mesh->AddCellLink({8, 2, 0}, {24, 1, 0}, 5.0f, 1, nullptr, 0);
    mesh->ResolvePortalLinks();
    const vector3df start(2, 1, 0);
    const vector3df goal(28, 1, 0);
    struct Case {
        const char* what;
        int32_t mask;
        bool takesLink;
    };
    for (const Case& c : {Case{"type 1 not allowed", 1 << 0, false}, Case{"type 1 allowed", 1 << 1, true}}) {
        SCOPED_TRACE(c.what);
        CNavMeshQuery query;
        query.SetLinkMask(c.mask);
        // One section: the zone search passes, and a cell search that finds no way adds no steps.
        ASSERT_TRUE(query.PlanPath(mesh.get(), start, mesh.get(), goal, false));
        const std::vector<CNavMeshQuery::SPathStep> steps = Steps(query);
        bool linked = false;
        for (const CNavMeshQuery::SPathStep& step : steps) {
            if (step.kind == CNavMeshQuery::kStepLink) {
                linked = true;
                EXPECT_EQ(step.linkId, link);
                EXPECT_EQ(step.cell, mesh->GetCellLink(link)->fromCell);
            }
        }
        EXPECT_EQ(linked, c.takesLink);
        EXPECT_EQ(steps.size(), c.takesLink ? 2u : 1u);
        EXPECT_EQ(steps.back().point, goal);
    }
}

TEST(CNavMeshQueryLinks, AGoalInASectionNoAllowedLinkReachesHasNoRoute) {
    const NavMeshBuilder::SBuilt built = navshapes::TwoSections().Build();
    const std::unique_ptr<CNavMesh> mesh = CNavMeshWriter::Load(built.record);
    ASSERT_NE(mesh, nullptr);
    mesh->AddCellLink({8, 2, 0}, {22, 2, 0}, 5.0f, 3, nullptr, 0);
    mesh->ResolvePortalLinks();
    CNavMeshQuery query;
    query.SetLinkMask(1 << 2);
    EXPECT_FALSE(query.IsPathPossible(mesh.get(), {2, 1, 0}, mesh.get(), {28, 1, 0}));
    EXPECT_FALSE(query.PlanPath(mesh.get(), {2, 1, 0}, mesh.get(), {28, 1, 0}, false));
    EXPECT_TRUE(query.GetPath().IsEmpty());
    query.SetLinkMask(1 << 3);
    EXPECT_TRUE(query.IsPathPossible(mesh.get(), {2, 1, 0}, mesh.get(), {28, 1, 0}));
    EXPECT_TRUE(query.PlanPath(mesh.get(), {2, 1, 0}, mesh.get(), {28, 1, 0}, false));
}

TEST_F(CNavMeshQueryTest, ASearchThatRunsOutOfExpansionsGivesUpAndSaysSoOnce) {
    CNavMeshQuery::SetExpansionLimit(3);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    // The zone search takes one expansion; the corridor's cells need more than three.
    const bool first = query.SearchCells(corridor.get(), {1, 5, 0}, Upper(0), {25, 28, 0}, Upper(4), -1);
    const bool second = query.SearchCells(corridor.get(), {1, 5, 0}, Upper(0), {25, 28, 0}, Upper(4), -1);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    CNavMeshQuery::SetExpansionLimit(CNavMeshQuery::kMaxExpansions);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_TRUE(query.GetPath().IsEmpty());
    const std::string line = "[navigation] a path search gave up after 3 expansions";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
    EXPECT_TRUE(query.SearchCells(corridor.get(), {1, 5, 0}, Upper(0), {25, 28, 0}, Upper(4), -1));
}

TEST_F(CNavMeshQueryTest, AQueryFromThePoolStartsReset) {
    CNavMeshQuery* taken = ReserveNavMeshQuery();
    taken->SetLinkMask(5);
    ASSERT_TRUE(taken->PlanPath(corridor.get(), {1, 5, 0}, corridor.get(), {25, 28, 0}, false));
    ReleaseNavMeshQuery(taken);
    // The last one given back is the next handed out, without its last holder's path.
    CNavMeshQuery* again = ReserveNavMeshQuery();
    EXPECT_EQ(again, taken);
    EXPECT_TRUE(again->GetPath().IsEmpty());
    EXPECT_EQ(again->GetCurrentStep(), -1);
    EXPECT_EQ(again->GetLinkMask(), 0);
    ReleaseNavMeshQuery(again);
}

TEST(CNavMeshQueryAllocation, ASecondPlanOnAWarmQueryAllocatesNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    NavMeshBuilder grid;
    grid.AddGrid(8, 8, 10.0f, {0, 0, 0});
    const std::unique_ptr<CNavMesh> mesh = grid.BuildMesh();
    ASSERT_NE(mesh, nullptr);
    mesh->ResolvePortalLinks();
    CNavMeshQuery query;
    const auto plan = [&] {
        query.Reset();
        return query.PlanPath(mesh.get(), {1, 2, 0}, mesh.get(), {78, 77, 0}, false);
    };
    ASSERT_TRUE(plan());
    const size_t steps = Steps(query).size();
    const std::uint64_t before = tests::CountedAllocations();
    ASSERT_TRUE(plan());
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
    EXPECT_EQ(Steps(query).size(), steps);
}

} // namespace

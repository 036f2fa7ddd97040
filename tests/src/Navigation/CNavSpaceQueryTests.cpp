// The voxel path query: the segment march and its codes, line tests and sliding through linked spaces, the
// nearest open cell and its cap, grid and zone searches (through a gap, walled in, across zones, to a zone
// that is missing), following a path by sight, the lengths, and planning again without allocating.
#include "Navigation/CNavSpaceQuery.h"

#include "NavSpaceShapes.h"
#include "NavTestText.h"
#include "tests/support/AllocationCounter.h"
#include "tools/navigation/NavSpaceBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using spaceshapes::LinkedZones;
using navtext::NavLogOf;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using CellCoord = CNavSpace::CellCoord;

std::vector<CNavSpaceQuery::SPathStep> SpaceSteps(const CNavSpaceQuery& query) {
    std::vector<CNavSpaceQuery::SPathStep> steps;
    for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
        steps.push_back(query.GetPath().Get(at));
    }
    return steps;
}

// Each step one cell from the one before (the end point within a cell of the last centre), none repeated.
void ExpectOneCellApart(const std::vector<CNavSpaceQuery::SPathStep>& steps) {
    for (size_t i = 1; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const float apart = steps[i].point.getDistanceFrom(steps[i - 1].point);
        EXPECT_GT(apart, 0.0f);
        EXPECT_LE(apart, 1.0f + 1e-5f);
    }
}

// --- The segment march ---------------------------------------------------------------------------------

TEST(CNavSpaceQueryTrace, TheMarchReachesStopsAtFacesLeavesTheGridAndEntersLinks) {
    // 6 × 4 × 3 cells: solid cell (3, 1, 1); links into zone 9 at (5, 0, 0), (5, 1, 0) and (5, 3, 0), with the
    // open cell (5, 2, 0) between.
    NavSpaceBuilder builder({0, 0, 0}, 6, 4, 3, 1.0f);
    builder.SetCell(3, 1, 1, CNavSpace::kSolid)
        .AddLink(aabbox3df({5, 0, 0}, {6, 2, 1}), 9)
        .AddLink(aabbox3df({5, 3, 0}, {6, 4, 1}), 9);
    const std::unique_ptr<CNavSpace> space = builder.BuildSpace();
    ASSERT_NE(space, nullptr);
    const struct {
        const char* what;
        vector3df a;
        CellCoord cell;
        vector3df b;
        bool passLinks;
        int32_t code;
        vector3df reached;
        CellCoord cellAfter;
    } cases[] = {
        {"a = b", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, false, 0, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        {"open air", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {2.5f, 3.25f, 2.75f}, false, 0, {2.5f, 3.25f, 2.75f}, {2, 3, 2}},
        {"into solid along +x", {1.5f, 1.5f, 1.5f}, {1, 1, 1}, {4.5f, 1.5f, 1.5f}, false, 3, {3, 1.5f, 1.5f},
         {2, 1, 1}},
        {"from a wall's face into it", {3, 1.5f, 1.5f}, {2, 1, 1}, {4.5f, 1.5f, 1.5f}, false, 3, {3, 1.5f, 1.5f},
         {2, 1, 1}},
        {"into solid along -y", {3.5f, 3.5f, 1.5f}, {3, 3, 1}, {3.5f, 0.5f, 1.5f}, false, 4, {3.5f, 2, 1.5f}, {3, 2, 1}},
        {"leaving by x", {0.5f, 3.5f, 2.5f}, {0, 3, 2}, {-2, 3.5f, 2.5f}, false, 3, {0, 3.5f, 2.5f}, {0, 3, 2}},
        {"leaving by y", {1.5f, 3.5f, 0.5f}, {1, 3, 0}, {1.5f, 6, 0.5f}, false, 4, {1.5f, 4, 0.5f}, {1, 3, 0}},
        {"leaving by z", {1.5f, 0.5f, 1.5f}, {1, 0, 1}, {1.5f, 0.5f, 5}, false, 5, {1.5f, 0.5f, 3}, {1, 0, 2}},
        {"b on the grid's face", {0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0, 0.5f, 0.5f}, false, 0, {0, 0.5f, 0.5f}, {0, 0, 0}},
        {"into a link cell", {3.5f, 0.5f, 0.5f}, {3, 0, 0}, {5.5f, 0.5f, 0.5f}, false, 1, {5, 0.5f, 0.5f}, {5, 0, 0}},
        {"from a link into the next", {5.5f, 0.5f, 0.5f}, {5, 0, 0}, {5.5f, 3.5f, 0.5f}, false, 1, {5.5f, 1, 0.5f},
         {5, 1, 0}},
        {"out of the start's links, then into the next", {5.5f, 0.5f, 0.5f}, {5, 0, 0}, {5.5f, 3.5f, 0.5f}, true, 1,
         {5.5f, 3, 0.5f}, {5, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vector3df a = c.a;
        CellCoord cell = c.cell;
        EXPECT_EQ(CNavSpaceQuery::TraceRay(space.get(), a, cell, c.b, c.passLinks), c.code);
        EXPECT_NEAR(a.X, c.reached.X, 1e-5f);
        EXPECT_NEAR(a.Y, c.reached.Y, 1e-5f);
        EXPECT_NEAR(a.Z, c.reached.Z, 1e-5f);
        EXPECT_EQ(cell, c.cellAfter);
    }
}

TEST(CNavSpaceQueryTrace, LineTestsAndSlidesCarryOnIntoLinkedSpacesAndStopAtLinksIntoNowhere) {
    LinkedZones linked;
    CNavSpaceQuery query;
    const vector3df west(8.5f, 2.0f, 1.5f);
    const vector3df east(13.5f, 2.0f, 1.5f);
    EXPECT_TRUE(query.IsVisible(linked.West(), west, east));
    EXPECT_TRUE(query.IsVisible(linked.East(), east, west));
    EXPECT_FALSE(query.IsVisible(linked.West(), {8.5f, 4.5f, 1.5f}, {13.5f, 4.5f, 1.5f})) << "the wall";
    const CNavSpace* space = linked.West();
    vector3df from = west;
    EXPECT_TRUE(query.IsPathClear(space, from, east));
    EXPECT_EQ(space, linked.East());
    EXPECT_EQ(from, east);

    // Sliding: pressed diagonally into the wall, the move keeps its motion along the wall.
    space = linked.West();
    vector3df p(8.5f, 4.0f, 1.5f);
    EXPECT_FALSE(query.MoveAndSlide(space, p, {11.5f, 4.5f, 1.5f}));
    EXPECT_EQ(space, linked.West());
    EXPECT_NEAR(p.X, 10.0f, 1e-5f);
    EXPECT_NEAR(p.Y, 4.5f, 1e-5f);
    // Through the passage: the move ends in the east space.
    p = west;
    EXPECT_TRUE(query.MoveAndSlide(space, p, east));
    EXPECT_EQ(space, linked.East());
    EXPECT_EQ(p, east);

    // The east passage names a zone that does not exist: a wall for every segment.
    LinkedZones broken(7);
    EXPECT_FALSE(query.IsVisible(broken.East(), east, west));
    space = broken.East();
    p = east;
    EXPECT_FALSE(query.MoveAndSlide(space, p, west));
    EXPECT_EQ(space, broken.East());
    EXPECT_NEAR(p.X, 11.0f, 1e-5f);
}

// --- Nearest open cell -----------------------------------------------------------------------------------

TEST(CNavSpaceQueryNearest, TheFloodFindsTheNearestOpenCellAndGivesUpAtItsCap) {
    NavSpaceBuilder builder({0, 0, 0}, 10, 10, 3, 1.0f);
    builder.Fill(aabbox3df({0, 0, 0}, {6, 10, 3}), CNavSpace::kSolid).SetCell(0, 9, 0, CNavSpace::kLink);
    const std::unique_ptr<CNavSpace> rock = builder.BuildSpace();
    ASSERT_NE(rock, nullptr);
    CNavSpaceQuery query;
    CellCoord cell{-1, -1, -1};
    ASSERT_TRUE(query.FindNearestOpenCell(rock.get(), {2.5f, 4.5f, 1.5f}, cell));
    EXPECT_EQ(cell, (CellCoord{6, 4, 1}));
    vector3df projected;
    query.ProjectPoint(rock.get(), {2.5f, 4.5f, 1.5f}, projected);
    EXPECT_EQ(projected, vector3df(6, 4.5f, 1.5f)) << "onto the near face of the open cell's box";
    // A point far outside is clamped into the grid first.
    ASSERT_TRUE(query.FindNearestOpenCell(rock.get(), {50, 4.5f, 1.5f}, cell));
    EXPECT_EQ(cell, (CellCoord{9, 4, 1}));

    // Rock all round but for one cell past the cap: the flood stops at its cap, and the cell stays as given.
    const std::unique_ptr<CNavSpace> solid = NavSpaceBuilder({0, 0, 0}, 12, 12, 12, 1.0f)
                                                 .Fill(aabbox3df({0, 0, 0}, {12, 12, 12}), CNavSpace::kSolid)
                                                 .SetCell(0, 0, 0, CNavSpace::kOpen)
                                                 .BuildSpace();
    ASSERT_NE(solid, nullptr);
    CNavSpaceQuery::SetFloodLimit(100);
    cell = {1, 2, 3};
    EXPECT_FALSE(query.FindNearestOpenCell(solid.get(), {10.5f, 10.5f, 10.5f}, cell));
    EXPECT_EQ(cell, (CellCoord{1, 2, 3}));
    EXPECT_LE(query.GetNearNodes().GetCount(), 6u * 100u + 1u);
    query.ProjectPoint(solid.get(), {10.5f, 60, 10.5f}, projected);
    EXPECT_EQ(projected, vector3df(10.5f, 12, 10.5f)) << "without an open cell the point stays in the grid";
    CNavSpaceQuery::SetFloodLimit(CNavSpaceQuery::kMaxFloodCells);
    EXPECT_TRUE(query.FindNearestOpenCell(solid.get(), {10.5f, 10.5f, 10.5f}, cell));
    EXPECT_EQ(cell, (CellCoord{0, 0, 0}));
}

// --- Searches ------------------------------------------------------------------------------------------

TEST(CNavSpaceQueryPaths, AGridPathGoesThroughTheGapWithoutFlyingToOnePointTwice) {
    const std::unique_ptr<CNavSpace> space = spaceshapes::WalledGap().BuildSpace();
    ASSERT_NE(space, nullptr);
    CNavSpaceQuery query;
    const vector3df to(8.25f, 1.5f, 1.5f);
    ASSERT_TRUE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, to, false));
    const std::vector<CNavSpaceQuery::SPathStep> steps = SpaceSteps(query);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front().point, vector3df(1.5f, 1.5f, 1.5f));
    EXPECT_EQ(steps.back().point, to);
    EXPECT_EQ(steps[steps.size() - 2].point, vector3df(8.5f, 1.5f, 1.5f));
    ExpectOneCellApart(steps);
    bool throughGap = false;
    for (const CNavSpaceQuery::SPathStep& step : steps) {
        EXPECT_EQ(step.space, space.get());
        EXPECT_EQ(step.stepFlags, 0);
        EXPECT_NE(space->GetCellValue(static_cast<int>(step.point.X), static_cast<int>(step.point.Y),
                                      static_cast<int>(step.point.Z)),
                  CNavSpace::kSolid);
        throughGap = throughGap || step.point == vector3df(5.5f, 8.5f, 1.5f);
    }
    EXPECT_TRUE(throughGap);
    // Shortest: 7 cells across and 7 up to the gap and back down; the end point a quarter cell short.
    EXPECT_NEAR(query.GetPathLength(), 21.25f, 1e-4f);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());

    // A goal at the start's own centre gives that centre once.
    query.ResetPath();
    ASSERT_TRUE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {1.5f, 1.5f, 1.5f}, false));
    EXPECT_EQ(SpaceSteps(query).size(), 1u);
    EXPECT_EQ(query.GetPathLength(), 0.0f);
}

TEST(CNavSpaceQueryPaths, GridSearchesFailFromRockIntoAPocketAndAtTheExpansionCap) {
    const std::unique_ptr<CNavSpace> space = spaceshapes::WalledIn().BuildSpace();
    ASSERT_NE(space, nullptr);
    CNavSpaceQuery query;
    // The pocket has no way in: every open cell outside is taken, none twice.
    EXPECT_FALSE(query.FindGridPath(space.get(), {1, 1, 1}, {8, 5, 1}, -1));
    EXPECT_LE(query.GetGridNodes().GetCount(), 300u);
    EXPECT_FALSE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {8.5f, 5.5f, 1.5f}, false));
    EXPECT_TRUE(query.GetPath().IsEmpty());
    // From solid rock (not the goal) nothing is expanded; into a solid goal beside open air is fine.
    EXPECT_FALSE(query.FindGridPath(space.get(), {7, 4, 1}, {1, 1, 1}, -1));
    ASSERT_TRUE(query.FindGridPath(space.get(), {5, 5, 1}, {7, 5, 1}, -1));
    EXPECT_EQ(SpaceSteps(query).size(), 3u);

    // A room too large for the cap: the search gives up, says so once, and adds nothing.
    query.ResetPath();
    CNavSpaceQuery::SetExpansionLimit(40);
    const std::string log = NavLogOf([&] {
        EXPECT_FALSE(query.FindGridPath(space.get(), {1, 1, 1}, {9, 9, 1}, -1));
        EXPECT_FALSE(query.FindGridPath(space.get(), {1, 1, 1}, {9, 9, 1}, -1));
    });
    CNavSpaceQuery::SetExpansionLimit(CNavSpaceQuery::kMaxExpansions);
    EXPECT_EQ(log, "[navigation] a flight path search gave up after 40 expansions\n");
    EXPECT_TRUE(query.GetPath().IsEmpty());
    EXPECT_TRUE(query.FindGridPath(space.get(), {1, 1, 1}, {9, 9, 1}, -1));
}

TEST(CNavSpaceQueryPaths, APathCrossesIntoTheLinkedZoneAndALinkToAMissingZoneLeadsNowhere) {
    LinkedZones linked;
    CNavSpaceQuery query;
    const vector3df from(2.5f, 2.0f, 1.5f);
    const vector3df to(18.5f, 3.5f, 1.5f);
    EXPECT_TRUE(query.IsReachable(linked.West(), from, nullptr, to));
    EXPECT_TRUE(query.IsReachable(linked.West(), from, linked.East(), to));
    ASSERT_TRUE(query.FindPath(linked.West(), from, nullptr, to, false));
    const std::vector<CNavSpaceQuery::SPathStep> steps = SpaceSteps(query);
    ASSERT_GE(steps.size(), 4u);
    // The west run first, up to the open cell before the passage; then the east run, from the open cell
    // behind it.
    size_t firstEast = 0;
    while (firstEast < steps.size() && steps[firstEast].space == linked.West()) {
        ++firstEast;
    }
    ASSERT_GT(firstEast, 0u);
    ASSERT_LT(firstEast, steps.size());
    EXPECT_EQ(steps[firstEast - 1].point.X, 9.5f);
    EXPECT_EQ(steps[firstEast].point.X, 11.5f);
    for (size_t i = firstEast; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].space, linked.East());
    }
    EXPECT_EQ(steps.back().point, to);
    CNavSpace* lastSpace = nullptr;
    vector3df last;
    ASSERT_TRUE(query.GetLastStep(last, lastSpace));
    EXPECT_EQ(lastSpace, linked.East());
    EXPECT_EQ(lastSpace->GetZone(), linked.east);

    // The west passage names zone 7, which does not exist: the east cannot be reached.
    LinkedZones broken(spaceshapes::kWestZone, 7);
    query.ResetPath();
    EXPECT_FALSE(query.IsReachable(broken.West(), from, nullptr, to));
    EXPECT_FALSE(query.FindPath(broken.West(), from, broken.East(), to, false));
    EXPECT_TRUE(query.GetPath().IsEmpty());
}

TEST(CNavSpaceQueryPaths, AppendingMarksTheOldEndAStopAndAFailedAppendLeavesThePathAsItWas) {
    const std::unique_ptr<CNavSpace> space = spaceshapes::WalledIn().BuildSpace();
    ASSERT_NE(space, nullptr);
    CNavSpaceQuery query;
    ASSERT_TRUE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {3.5f, 1.5f, 1.5f}, false));
    const std::vector<CNavSpaceQuery::SPathStep> first = SpaceSteps(query);
    const int32_t end = query.GetPath().GetTail();
    EXPECT_FALSE(query.FindPath(space.get(), {3.5f, 1.5f, 1.5f}, nullptr, {8.5f, 5.5f, 1.5f}, true));
    const std::vector<CNavSpaceQuery::SPathStep> after = SpaceSteps(query);
    ASSERT_EQ(after.size(), first.size());
    EXPECT_EQ(after.back().stepFlags, 0);
    ASSERT_TRUE(query.FindPath(space.get(), {3.5f, 1.5f, 1.5f}, nullptr, {3.5f, 5.5f, 1.5f}, true));
    EXPECT_EQ(query.GetPath().Get(end).stepFlags, CNavSpaceQuery::kStepStop);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetHead());
    EXPECT_EQ(SpaceSteps(query).back().point, vector3df(3.5f, 5.5f, 1.5f));
}

// --- Following -----------------------------------------------------------------------------------------

TEST(CNavSpaceQueryFollow, TheCurrentStepJumpsToTheFarthestInSightButNotPastAStop) {
    const std::unique_ptr<CNavSpace> space = spaceshapes::WalledGap().BuildSpace();
    ASSERT_NE(space, nullptr);
    CNavSpaceQuery query;
    CNavSpaceQuery::SFollowState state;
    EXPECT_EQ(query.FollowPath(space.get(), {1, 1, 1}, state), CNavSpaceQuery::kFollowNone);
    EXPECT_EQ(query.GetRemainingLength({1, 1, 1}), CNavSpaceQuery::kNoPathLength);
    EXPECT_EQ(query.GetPathLength(), CNavSpaceQuery::kNoPathLength);

    // In open air every step is in sight: the last one at once.
    ASSERT_TRUE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {1.5f, 6.5f, 1.5f}, false));
    EXPECT_EQ(query.FollowPath(space.get(), {1.5f, 1.5f, 1.5f}, state), CNavSpaceQuery::kFollowLast);
    EXPECT_EQ(query.GetCurrentStep(), query.GetPath().GetTail());
    EXPECT_EQ(state.stepPoint, vector3df(1.5f, 6.5f, 1.5f));
    EXPECT_EQ(state.toStep, vector3df(0, 5, 0));
    EXPECT_EQ(state.stepToNext, state.toStep);
    EXPECT_NEAR(query.GetRemainingLength({1.5f, 1.5f, 1.5f}), 5.0f, 1e-5f);

    // Round the wall: the farthest step in sight is the one before the gap.
    query.ResetPath();
    ASSERT_TRUE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {8.5f, 1.5f, 1.5f}, false));
    EXPECT_EQ(query.FollowPath(space.get(), {1.5f, 1.5f, 1.5f}, state), CNavSpaceQuery::kFollowMore);
    EXPECT_EQ(state.stepPoint, vector3df(4.5f, 8.5f, 1.5f));

    // A stop holds the follower until it is cleared; the steps behind the agent are dropped meanwhile.
    query.ResetPath();
    ASSERT_TRUE(query.FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {4.5f, 1.5f, 1.5f}, false));
    ASSERT_TRUE(query.FindPath(space.get(), {4.5f, 1.5f, 1.5f}, nullptr, {4.5f, 3.5f, 1.5f}, true));
    EXPECT_EQ(query.FollowPath(space.get(), {1.5f, 1.5f, 1.5f}, state), CNavSpaceQuery::kFollowMore);
    EXPECT_EQ(state.stepPoint, vector3df(4.5f, 1.5f, 1.5f));
    EXPECT_EQ(state.isStopStep, 1);
    EXPECT_EQ(state.isDirectStep, 0);
    EXPECT_EQ(SpaceSteps(query).size(), 7u);
    EXPECT_EQ(query.FollowPath(space.get(), {3.9f, 1.5f, 1.5f}, state), CNavSpaceQuery::kFollowMore);
    EXPECT_EQ(state.stepPoint, vector3df(4.5f, 1.5f, 1.5f));
    EXPECT_EQ(SpaceSteps(query).size(), 4u) << "the three centres behind the agent are gone";
    query.ClearCurrentStop();
    EXPECT_EQ(query.FollowPath(space.get(), {4.5f, 1.5f, 1.5f}, state), CNavSpaceQuery::kFollowLast);
    EXPECT_EQ(state.stepPoint, vector3df(4.5f, 3.5f, 1.5f));

    // A direct step is the path's only step.
    query.SetDirectPath({1, 1, 1}, space.get(), {3, 1, 1});
    EXPECT_EQ(query.FollowPath(space.get(), {1, 1, 1}, state), CNavSpaceQuery::kFollowLast);
    EXPECT_EQ(state.isDirectStep, 1);
    EXPECT_EQ(state.toStep, vector3df(2, 0, 0));
    EXPECT_EQ(query.GetPathLength(), 0.0f);
}

// --- Pool and memory -----------------------------------------------------------------------------------

TEST(CNavSpaceQueryPool, AQueryFromThePoolStartsEmptyAndASecondPlanAllocatesNothing) {
    const std::unique_ptr<CNavSpace> space = spaceshapes::WalledGap().BuildSpace();
    ASSERT_NE(space, nullptr);
    CNavSpaceQuery* query = ReserveNavSpaceQuery();
    ASSERT_TRUE(query->FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {8.5f, 1.5f, 1.5f}, false));
    ReleaseNavSpaceQuery(query);
    CNavSpaceQuery* again = ReserveNavSpaceQuery();
    EXPECT_EQ(again, query) << "the last given back is the next handed out";
    EXPECT_TRUE(again->GetPath().IsEmpty());
    EXPECT_EQ(again->GetCurrentStep(), -1);

    const auto plan = [&] {
        again->ResetPath();
        CNavSpaceQuery::SFollowState state;
        return again->FindPath(space.get(), {1.5f, 1.5f, 1.5f}, nullptr, {8.5f, 1.5f, 1.5f}, false) &&
               again->FollowPath(space.get(), {1.5f, 1.5f, 1.5f}, state) == CNavSpaceQuery::kFollowMore;
    };
    ASSERT_TRUE(plan());
    const std::uint64_t before = tests::CountedAllocations();
    ASSERT_TRUE(plan());
    EXPECT_EQ(tests::CountedAllocations() - before, 0u);
    ReleaseNavSpaceQuery(again);
}

} // namespace

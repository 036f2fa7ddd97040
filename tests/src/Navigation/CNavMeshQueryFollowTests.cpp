// Following planned paths on one mesh: the corners of the string-pulled line (a table of corridors), the
// progress of an agent walking the L corridor, stops, single end points, cell links, the edge-crossing
// tolerance and the coarse path points. Corners across zones are checked over a loaded level
// (tests/src/Level).
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"

#include "NavMeshShapes.h"
#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using navshapes::Resolved;
using navshapes::Square;
using vesk::test::expectNear;
using vantor::core::vector3df;

int StepCount(const CNavMeshQuery& query) {
    int count = 0;
    for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
        ++count;
    }
    return count;
}

vector3df Unit(vector3df v) {
    return v.normalize();
}

TEST(CNavMeshQueryFollow, CornersLengthAndLastLegOfCorridors) {
    struct Case {
        const char* what;
        NavMeshBuilder shape;
        vector3df start;
        vector3df goal;
        // The corners after the start, the goal last
        std::vector<vector3df> corners;
    };
    const Case cases[] = {
        {"a straight strip: the goal alone", navshapes::Strip(), {1, 5, 0}, {28, 3, 0}, {{28, 3, 0}}},
        {"an L: the inner corner, then the goal",
         navshapes::LCorridor(),
         {1, 5, 0},
         {25, 28, 0},
         {{20, 10, 0}, {25, 28, 0}}},
        // Two turns to the same side: from the first corner the funnel still sees the second.
        {"a U: both inner corners", navshapes::UCorridor(), {5, 5, 0}, {5, 25, 0}, {{20, 10, 0}, {20, 20, 0}, {5, 25, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CNavMesh> mesh = Resolved(c.shape);
        ASSERT_NE(mesh, nullptr);
        CNavMeshQuery query;
        ASSERT_TRUE(query.PlanPath(mesh.get(), c.start, mesh.get(), c.goal, false));

        int32_t step = query.GetCurrentStep();
        vector3df corner;
        CNavMesh* cornerMesh = nullptr;
        ASSERT_TRUE(query.GetNextCorner(c.start, step, corner, cornerMesh));
        expectNear(corner, c.corners.front());
        EXPECT_EQ(cornerMesh, mesh.get());

        std::vector<vector3df> corners;
        const float length = query.GetPathLength(c.start, &corners);
        ASSERT_EQ(corners.size(), c.corners.size() + 1);
        EXPECT_EQ(corners.front(), c.start);
        float legs = 0.0f;
        vector3df from = c.start;
        for (size_t i = 0; i < c.corners.size(); ++i) {
            expectNear(corners[i + 1], c.corners[i]);
            legs += from.getDistanceFrom(c.corners[i]);
            from = c.corners[i];
        }
        EXPECT_NEAR(length, legs, 1e-3f);

        vector3df last;
        query.GetFinalDirection(c.start, last);
        const vector3df before = c.corners.size() > 1 ? c.corners[c.corners.size() - 2] : c.start;
        expectNear(last, Unit(c.goal - before));
        // Nothing was consumed.
        std::vector<vector3df> again;
        EXPECT_EQ(query.GetPathLength(c.start, &again), length);
    }
}

TEST(CNavMeshQueryFollow, WithoutAPathThereIsNothingToFollow) {
    CNavMeshQuery query;
    std::vector<vector3df> corners{{9, 9, 9}};
    EXPECT_EQ(query.GetPathLength({1, 2, 3}, &corners), CNavMeshQuery::kNoPathLength);
    EXPECT_EQ(corners, (std::vector<vector3df>{{1, 2, 3}}));
    vector3df direction(1, 1, 1);
    query.GetFinalDirection({1, 2, 3}, direction);
    EXPECT_EQ(direction, vector3df());
    CNavMeshQuery::SMoveTarget target;
    EXPECT_EQ(query.UpdateProgress({1, 2, 3}, target), CNavMeshQuery::kProgressNone);
    EXPECT_FALSE(query.GetVectorToNextCorner({1, 2, 3}, direction));
    int32_t step = -1;
    CNavMesh* mesh = nullptr;
    EXPECT_FALSE(query.GetNextCorner({1, 2, 3}, step, direction, mesh));
}

// An agent walking the L corridor a unit per frame towards what UpdateProgress tells it.
TEST(CNavMeshQueryFollow, AnAgentWalkingTheLDropsTheStepsItPasses) {
    const std::unique_ptr<CNavMesh> mesh = Resolved(navshapes::LCorridor());
    ASSERT_NE(mesh, nullptr);
    CNavMeshQuery query;
    const vector3df goal(25, 28, 0);
    vector3df agent(1, 5, 0);
    ASSERT_TRUE(query.PlanPath(mesh.get(), agent, mesh.get(), goal, false));

    std::vector<vector3df> targets;
    int steps = StepCount(query);
    int result = CNavMeshQuery::kProgressMore;
    bool lastLegChecked = false;
    for (int frame = 0; frame < 200 && result != CNavMeshQuery::kProgressNone; ++frame) {
        CNavMeshQuery::SMoveTarget target;
        result = query.UpdateProgress(agent, target);
        EXPECT_LE(StepCount(query), steps) << frame;
        steps = StepCount(query);
        if (result == CNavMeshQuery::kProgressNone) {
            break;
        }
        EXPECT_EQ(target.kind, CNavMeshQuery::kTargetPoint);
        EXPECT_EQ(target.mesh, mesh.get());
        expectNear(target.leg, target.target - query.GetAnchor());
        if (targets.empty() || !(targets.back() == target.target)) {
            targets.push_back(target.target);
            if (targets.size() == 1) {
                // Heading for the inner corner, the goal's leg follows.
                EXPECT_EQ(result, CNavMeshQuery::kProgressMore);
                expectNear(target.nextLeg, goal - target.target);
            } else {
                EXPECT_EQ(result, CNavMeshQuery::kProgressLast);
                EXPECT_EQ(target.isStop, 0);
            }
        }
        if (result == CNavMeshQuery::kProgressLast && !lastLegChecked) {
            // On the last leg the final direction is the way to the goal.
            vector3df direction;
            query.GetFinalDirection(agent, direction);
            expectNear(direction, Unit(goal - agent));
            lastLegChecked = true;
        }
        vector3df move = target.target - agent;
        // Over the target by a little: the end point counts as passed only beyond it.
        agent = move.getLength() <= 1.0f ? target.target + Unit(move) * 0.01f : agent + Unit(move);
    }
    EXPECT_EQ(result, CNavMeshQuery::kProgressNone);
    ASSERT_EQ(targets.size(), 2u);
    expectNear(targets[0], {20, 10, 0});
    expectNear(targets[1], goal);
    EXPECT_TRUE(query.GetPath().IsEmpty());
    EXPECT_TRUE(lastLegChecked);
}

TEST(CNavMeshQueryFollow, AStopIsTheTargetUntilItIsClearedAndThenTheWayGoesOn) {
    const std::unique_ptr<CNavMesh> mesh = Resolved(navshapes::Strip());
    ASSERT_NE(mesh, nullptr);
    CNavMeshQuery query;
    // The stop lies inside the lower half of the middle square, clear of its edges.
    const vector3df stop(15, 3, 0);
    const vector3df goal(28, 5, 0);
    const vector3df agent(14.7f, 3, 0);
    ASSERT_TRUE(query.PlanPath(mesh.get(), {1, 5, 0}, mesh.get(), stop, false));
    ASSERT_TRUE(query.PlanPath(mesh.get(), stop, mesh.get(), goal, true));

    CNavMeshQuery::SMoveTarget target;
    // Just before the stop (within an agent's arrival distance) it is still the target.
    ASSERT_EQ(query.UpdateProgress(agent, target), CNavMeshQuery::kProgressMore);
    expectNear(target.target, stop);
    EXPECT_EQ(target.isStop, 1);
    expectNear(target.nextLeg, goal - stop);
    vector3df toCorner;
    ASSERT_TRUE(query.GetVectorToNextCorner(agent, toCorner));
    expectNear(toCorner, {0.3f, 0, 0});

    // The agent may go on: the stop is passed and the goal is next.
    query.ClearStopAtCurrent();
    ASSERT_EQ(query.UpdateProgress(agent, target), CNavMeshQuery::kProgressLast);
    expectNear(target.target, goal);
    EXPECT_EQ(target.isStop, 0);
    expectNear(target.nextLeg, target.leg);
}

TEST(CNavMeshQueryFollow, ASingleEndPointIsTheTargetUntilPassedAlongItsLeg) {
    const std::unique_ptr<CNavMesh> mesh = Resolved(navshapes::Strip());
    ASSERT_NE(mesh, nullptr);
    CNavMeshQuery query;
    query.AppendPoint(mesh.get(), {2, 5, 0}, mesh.get(), {8, 5, 0}, false);
    struct Case {
        float x;
        int result;
    };
    // Beside the point but not past it along the leg from the anchor, it stays the target.
    for (const Case c : {Case{2, 1}, Case{7.9f, 1}, Case{8.2f, 0}}) {
        CNavMeshQuery::SMoveTarget target;
        EXPECT_EQ(query.UpdateProgress({c.x, 9, 0}, target), c.result) << c.x;
        if (c.result == CNavMeshQuery::kProgressLast) {
            EXPECT_EQ(target.target, vector3df(8, 5, 0));
            EXPECT_EQ(target.isDirect, 1);
            EXPECT_EQ(target.nextLeg, vector3df());
            EXPECT_EQ(target.leg, vector3df(6, 0, 0));
        }
    }
    EXPECT_TRUE(query.GetPath().IsEmpty());
}

TEST(CNavMeshQueryFollow, ACellLinkIsApproachedThenHandedOverOnceAndCountsByItsCost) {
    NavMeshBuilder builder;
    builder.AddPolygon(Square(0, 0));
    builder.AddPolygon(Square(20, 0));
    const std::unique_ptr<CNavMesh> mesh = Resolved(builder);
    ASSERT_NE(mesh, nullptr);
    const uint8_t data[4] = {7, 8, 9, 10};
    mesh->AddCellLink({8, 2, 0}, {24, 1, 0}, 5.0f, 1, data, 4);
    CNavMeshQuery query;
    query.SetLinkMask(1 << 1);
    query.SetLinkReach(2.0f);
    const vector3df start(2, 1, 0);
    const vector3df goal(28, 1, 0);
    ASSERT_TRUE(query.PlanPath(mesh.get(), start, mesh.get(), goal, false));

    std::vector<vector3df> corners;
    EXPECT_NEAR(query.GetPathLength(start, &corners), vector3df(6, 1, 0).getLength() + 5.0f + 4.0f, 1e-4f);
    EXPECT_EQ(corners, (std::vector<vector3df>{start, {8, 2, 0}, {24, 1, 0}, goal}));
    std::vector<vector3df> points{{-1, -1, -1}};
    query.GetPathPoints(points);
    EXPECT_EQ(points, (std::vector<vector3df>{{-1, -1, -1}, {8, 2, 0}, goal}));

    // Far from the link's start: walk there.
    CNavMeshQuery::SMoveTarget target;
    ASSERT_EQ(query.UpdateProgress(start, target), CNavMeshQuery::kProgressMore);
    EXPECT_EQ(target.kind, CNavMeshQuery::kTargetPoint);
    EXPECT_EQ(target.target, vector3df(8, 2, 0));
    // Within the reach along the approach: the link, once.
    const vector3df near = start + vector3df(6, 1, 0) * 0.8f;
    ASSERT_EQ(query.UpdateProgress(near, target), CNavMeshQuery::kProgressMore);
    EXPECT_EQ(target.kind, CNavMeshQuery::kTargetLink);
    EXPECT_EQ(target.linkType, 1);
    ASSERT_NE(target.linkData, nullptr);
    EXPECT_EQ(target.linkData[3], 10);
    ASSERT_EQ(query.UpdateProgress(near, target), CNavMeshQuery::kProgressLast);
    EXPECT_EQ(target.kind, CNavMeshQuery::kTargetPoint);
    EXPECT_EQ(target.target, goal);
}

TEST(CNavMeshQueryFollow, AnEdgeCountsAsCrossedOnlyBelowTheTolerance) {
    const std::unique_ptr<CNavMesh> mesh = Resolved(navshapes::Strip());
    ASSERT_NE(mesh, nullptr);
    // The edge x = 10 is 10 long: the cross product is ten times the distance inside it.
    struct Case {
        float inside;
        bool crossed;
    };
    for (const Case c : {Case{0.0f, true}, Case{0.0004f, true}, Case{0.001f, false}}) {
        CNavMeshQuery query;
        ASSERT_TRUE(query.PlanPath(mesh.get(), {1, 5, 0}, mesh.get(), {28, 5, 0}, false));
        CNavMeshQuery::SMoveTarget target;
        query.UpdateProgress({10.0f - c.inside, 5, 0}, target);
        bool edgeLeft = false;
        for (int32_t at = query.GetPath().GetHead(); at >= 0; at = query.GetPath().GetNext(at)) {
            const CNavMeshQuery::SPathStep& step = query.GetPath().Get(at);
            vector3df ends[2];
            if (step.kind == CNavMeshQuery::kStepEdge && mesh->GetEdgeVertices(step.cell, step.edge, ends)) {
                edgeLeft = edgeLeft || (ends[0].X == 10.0f && ends[1].X == 10.0f);
            }
        }
        EXPECT_EQ(edgeLeft, !c.crossed) << c.inside;
    }
}

TEST(CNavMeshQueryFollow, AJoinedPathStartsFromTheCornerSeenFromTheAnchor) {
    const std::unique_ptr<CNavMesh> mesh = Resolved(navshapes::LCorridor());
    ASSERT_NE(mesh, nullptr);
    CNavMeshQuery query;
    // A path of its end point alone (one cell), the current step; going on without keeping that end
    // replaces it, and the current step becomes the step of the first corner seen from the anchor.
    ASSERT_TRUE(query.PlanPath(mesh.get(), {1, 5, 0}, mesh.get(), {4, 6, 0}, false));
    ASSERT_EQ(StepCount(query), 1);
    ASSERT_TRUE(query.PlanPath(mesh.get(), {4, 6, 0}, mesh.get(), {25, 28, 0}, false));
    EXPECT_EQ(query.GetAnchor(), vector3df(1, 5, 0));
    int32_t step = query.GetPath().GetHead();
    vector3df corner;
    CNavMesh* cornerMesh = nullptr;
    ASSERT_TRUE(query.GetNextCorner(query.GetAnchor(), step, corner, cornerMesh));
    EXPECT_EQ(query.GetCurrentStep(), step);
    expectNear(corner, {20, 10, 0});
}

} // namespace

// Mesh and 2D blenders: a point is weighed by the triangle holding it or the nearest one, and the 2D blender
// keeps the clips of its inputs in step through their sync points.
#include "Anim/CStatesSetComponent.h"

#include "tests/src/Anim/StatesSetTestWorld.h"

#include "vantor/collada/CSceneNodeAnimatorBlender.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using tests::State;
using vantor::core::vector2df;

constexpr const char* kMeshTree =
    R"(<root name="mesh" type="mesh"><animator name="l0"/><animator name="l1"/><animator name="l2"/></root>)";
constexpr const char* kPlaneTree = R"(<root name="plane" type="blend2d"><animator name="l0"/><animator name="l1"/>
    <animator name="l2"/><animator name="l3"/></root>)";

// Four positions on the unit square: p0 (1000 ms) at (0, 0), p1 (600 ms) at (1, 0), p2 (1000 ms) at (0, 1) and
// p3 (600 ms) at (1, 1). The first is not idx 0, so each clip has "_START_" at 0 and "_END_" at its length.
std::string Square(const std::string& joins) {
    return R"(<statetree><node name="plane">
        <blendPos idx="1" pos="0,0" s="p0"/><blendPos idx="2" pos="1,0" s="p1"/>
        <blendPos idx="3" pos="0,1" s="p2"/><blendPos idx="4" pos="1,1" s="p3"/>)" +
           joins + "</node></statetree>";
}

class StatesSetBlend2DTest : public tests::StatesSetWorldTest {
protected:
    enum Row { IDLE, A, B, C, P0, P1, P2, P3 };

    static CComponentStateSet Rows() {
        return Table({State("idle", {{"idle", 1.0f}}, true), State("a", {{"a", 1.0f}}), State("b", {{"b", 1.0f}}),
                      State("c", {{"c", 1.0f}}), State("p0", {{"p0", 1.0f}}, true), State("p1", {{"p1", 1.0f}}, true),
                      State("p2", {{"p2", 1.0f}}, true), State("p3", {{"p3", 1.0f}}, true)});
    }
    static std::vector<std::pair<const char*, int32_t>> PlaneClips() {
        return {{"idle", 1000}, {"a", 300}, {"b", 300}, {"c", 300},
                {"p0", 1000},   {"p1", 600}, {"p2", 1000}, {"p3", 600}};
    }
    // A mesh blender over the triangles.
    int MakeMesh(std::vector<CStatesSetComponent::TTriangleStates> triangles) {
        Make(Rows(), PlaneClips(), kMeshTree);
        const int mesh = states->AddMeshBlender(0);
        states->GetMeshBlenders()[static_cast<size_t>(mesh)].triangles = std::move(triangles);
        return mesh;
    }
    int MakePlane(const std::string& stateTree) {
        MakeWithStateTree(Rows(), PlaneClips(), kPlaneTree, stateTree);
        return states->FindBlend2D("plane");
    }
    float Weight(int input) const {
        const auto* blender =
            dynamic_cast<vantor::collada::CSceneNodeAnimatorBlender*>(animation->GetNode(0)->animator);
        return blender->getBlender().getWeight(static_cast<uint32_t>(input));
    }
    // How far into its clip the layer stands.
    float Phase(int layer) const {
        return static_cast<float>(animation->GetTime(layer)) / static_cast<float>(animation->GetLayerLength(layer));
    }
    void Blend(int b, float x, float y) {
        const vector2df p(x, y);
        states->SetBlend2DPosition(b, &p);
    }
};

TEST_F(StatesSetBlend2DTest, MeshTakesTheFirstTriangleHoldingThePointAndRestartsItsClips) {
    // A degenerate triangle through the point comes first; it is never chosen.
    const int mesh = MakeMesh({{0, 0.5f, 1, 0.5f, 2, 0.5f, B, B, B},
                               {0, 0, 2, 0, 0, 2, A, B, C},
                               {0, 0, 2, 0, 2, 2, C, B, A}});
    ASSERT_EQ(states->FindMeshBlender("mesh"), mesh);
    const vector2df p(1.0f, 0.5f);
    states->SetMeshBlendPosition(mesh, &p);
    EXPECT_FLOAT_EQ(Weight(0), 0.25f);
    EXPECT_FLOAT_EQ(Weight(1), 0.5f);
    EXPECT_FLOAT_EQ(Weight(2), 0.25f);
    EXPECT_EQ(states->GetCurrentState(0), A);
    EXPECT_EQ(states->GetCurrentState(1), B);
    EXPECT_EQ(states->GetCurrentState(2), C);
    // Every call starts the clips again.
    Step(100);
    ASSERT_GT(animation->GetTime(0), 0);
    states->SetMeshBlendPosition(mesh, &p);
    EXPECT_EQ(animation->GetTime(0), 0);
    // Bad indices and no point do nothing.
    states->SetMeshBlendPosition(mesh, nullptr);
    states->SetMeshBlendPosition(4, &p);
    EXPECT_EQ(states->FindMeshBlender("nothing"), -1);
}

TEST_F(StatesSetBlend2DTest, MeshSnapsOutsidePointsToTheNearestEdgeOrCorner) {
    const int mesh = MakeMesh({{0, 0, 2, 0, 0, 2, A, B, C}});
    struct Case {
        vector2df p;
        std::array<float, 3> weights;
    };
    // One point per outside code: 1 edge BC, 2 edge CA, 4 edge AB, 3 corner C, 5 corner B, 6 corner A.
    const Case cases[] = {
        {{2, 2}, {0.0f, 0.5f, 0.5f}},  {{-1, 1}, {0.5f, 0.0f, 0.5f}}, {{1, -1}, {0.5f, 0.5f, 0.0f}},
        {{-1, 4}, {0.0f, 0.0f, 1.0f}}, {{4, -1}, {0.0f, 1.0f, 0.0f}}, {{-1, -1}, {1.0f, 0.0f, 0.0f}},
        {{9, -0.5f}, {0.0f, 1.0f, 0.0f}}};
    for (const Case& c : cases) {
        states->SetMeshBlendPosition(mesh, &c.p);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(Weight(i), c.weights[static_cast<size_t>(i)], 1e-6f) << c.p.X << "," << c.p.Y << " " << i;
        }
    }
    // Of two triangles the nearer wins, wherever it stands in the list.
    states->GetMeshBlenders()[0].triangles.insert(states->GetMeshBlenders()[0].triangles.begin(),
                                                  {10, 10, 12, 10, 10, 12, C, C, C});
    const vector2df nearFirst(11.0f, 9.0f);
    states->SetMeshBlendPosition(mesh, &nearFirst);
    EXPECT_EQ(states->GetCurrentState(0), C);
    EXPECT_NEAR(Weight(0), 0.5f, 1e-6f);
    const vector2df nearSecond(1.0f, -3.0f);
    states->SetMeshBlendPosition(mesh, &nearSecond);
    EXPECT_EQ(states->GetCurrentState(0), A);
}

TEST_F(StatesSetBlend2DTest, OverlappingTrianglesGiveTheLastUnlessTheCurrentStillHoldsThePoint) {
    const int b = MakePlane(R"(<statetree><node name="plane">
        <blendPos idx="1" pos="0,0" s="p0"/><blendPos idx="2" pos="2,0" s="p1"/>
        <blendPos idx="3" pos="0,2" s="p2"/><blendPos idx="4" pos="2,2" s="p3"/>
        <blendTri indices="0 1 2"/><blendTri indices="0 1 3"/></node></statetree>)");
    ASSERT_EQ(b, 0);
    Blend(b, 1.0f, 0.5f);
    EXPECT_EQ(states->GetBlend2Ds()[0].currentTriangle, 1);
    EXPECT_EQ(states->GetCurrentState(2), P3);
    Blend(b, 0.2f, 1.0f);
    EXPECT_EQ(states->GetBlend2Ds()[0].currentTriangle, 0);
    Blend(b, 1.0f, 0.5f);
    EXPECT_EQ(states->GetBlend2Ds()[0].currentTriangle, 0);
    EXPECT_EQ(states->GetCurrentState(2), P2);
}

TEST_F(StatesSetBlend2DTest, StartAndEndSyncPointsKeepClipsOfDifferentLengthsInPhase) {
    const int b = MakePlane(Square(R"(<blendTri indices="0 1 2"/>)"));
    // Halfway between the 1000 ms and the 600 ms clip: one cycle lasts 800 ms for both.
    Blend(b, 0.5f, 0.0f);
    int32_t furthest = 0;
    for (int frame = 0; frame < 20; ++frame) {
        Step(50);
        Blend(b, 0.5f, 0.0f);
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 1.25f);
        EXPECT_FLOAT_EQ(animation->GetLayerSpeed(1), 0.75f);
        EXPECT_NEAR(Phase(0), Phase(1), 0.002f);
        furthest = std::max(furthest, animation->GetTime(1));
    }
    EXPECT_GT(furthest, 500);
    EXPECT_FLOAT_EQ(Weight(0), 0.5f);
    EXPECT_FLOAT_EQ(Weight(2), 0.0f);
    EXPECT_FLOAT_EQ(Weight(3), 0.0f);
}

TEST_F(StatesSetBlend2DTest, CrossingAnEdgeSwitchesTheStatesOnceAtTheSameSyncFraction) {
    const int b = MakePlane(Square(R"(<blendTri indices="0 1 2"/><blendTri indices="1 3 2"/>)"));
    Blend(b, 0.2f, 0.2f);
    EXPECT_EQ(states->GetCurrentState(0), P0);
    for (int frame = 0; frame < 3; ++frame) {
        Step(100);
        Blend(b, 0.2f, 0.2f);
    }
    // Input 0 (p0) dominates; its fraction carries over to the inputs of the other triangle.
    const float fraction = Phase(0);
    ASSERT_GT(fraction, 0.2f);
    Blend(b, 0.8f, 0.8f);
    EXPECT_EQ(states->GetCurrentState(0), P1);
    EXPECT_EQ(states->GetCurrentState(1), P3);
    EXPECT_EQ(states->GetCurrentState(2), P2);
    for (int layer = 0; layer < 3; ++layer) {
        EXPECT_NEAR(Phase(layer), fraction, 0.002f) << layer;
    }
    Blend(b, 0.8f, 0.75f);
    EXPECT_EQ(states->GetPreviousState(0), P0);
    EXPECT_EQ(states->GetPreviousState(1), P1);
}

TEST_F(StatesSetBlend2DTest, QuadCornersTakeTheirTriangleWeightAndAQuarterOfTheCentre) {
    const int b = MakePlane(Square(R"(<blendQuad indices="0 1 3 2"/>)"));
    Blend(b, 0.5f, 0.25f);
    const std::array<float, 4> expected{0.375f, 0.375f, 0.125f, 0.125f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Weight(i), expected[static_cast<size_t>(i)], 1e-6f) << i;
    }
    const std::array<int, 4> rows{P0, P1, P3, P2};
    for (int layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(states->GetCurrentState(layer), rows[static_cast<size_t>(layer)]) << layer;
    }
    // Inputs 0 and 1 tie: the later one dominates.
    EXPECT_EQ(states->GetBlend2Ds()[0].dominantCorner, 1);
    EXPECT_EQ(states->GetBlend2Ds()[0].dominantPosition, 1);
    EXPECT_EQ(states->PickBlend2DCorner(b), animation->FindLayer("l1"));
    // At the centre all four tie.
    Blend(b, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(Weight(0), 0.25f);
    EXPECT_EQ(states->PickBlend2DCorner(b), animation->FindLayer("l3"));
    EXPECT_EQ(states->PickBlend2DCorner(7), -1);
}

TEST_F(StatesSetBlend2DTest, ResetStartsEveryClipAgainAtSyncPointZero) {
    const int b = MakePlane(Square(R"(<blendQuad indices="0 1 3 2"/>)"));
    Blend(b, 0.3f, 0.6f);
    Step(200);
    Blend(b, 0.3f, 0.6f);
    ASSERT_GT(animation->GetTime(0), 0);
    const CStatesSetComponent::TBlender2D* reset = states->ResetBlend2D(b);
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->currentTriangle, -1);
    EXPECT_EQ(reset->dominantCorner, 0);
    Blend(b, 0.3f, 0.6f);
    for (int layer = 0; layer < 4; ++layer) {
        EXPECT_EQ(animation->GetTime(layer), 0) << layer;
    }
    EXPECT_EQ(states->ResetBlend2D(-1), nullptr);
}

TEST_F(StatesSetBlend2DTest, BlendersWithPositionsAndQuadsCopyAndDestroySafely) {
    MakePlane(Square(R"(<blendQuad indices="0 1 3 2"/><blendTri indices="0 1 2"/>)"));
    std::vector<CStatesSetComponent::TBlender2D> copy = states->GetBlend2Ds();
    std::vector<CStatesSetComponent::TBlender2D> assigned(3);
    assigned = copy;
    // The component goes; the copies keep their own arrays.
    objects.clear();
    ASSERT_EQ(copy[0].positions.size(), 5u);
    EXPECT_EQ(copy[0].positions[1].GetSync()->times, (std::vector<int32_t>{0, 600}));
    EXPECT_EQ((*assigned[0].positions[4].GetCorners())[2], 3);
    copy.clear();
    EXPECT_EQ(assigned[0].positions[0].GetSync()->order, (std::vector<int32_t>{0, 1}));
}

TEST_F(StatesSetBlend2DTest, UnplayableTrianglesAndPositionsAreIgnored) {
    const int b = MakePlane(Square(R"(<blendQuad indices="0 1 3 2"/>)"));
    auto& plane = states->GetBlend2Ds()[0];
    // Only triangles naming no position, a quad centre in a later corner, or a position with foreign arrays.
    plane.triangles = {{0, 1, 9}, {0, 4, 1}, {-1, 0, 1}};
    std::get<CStatesSetComponent::TBlender2DSync>(plane.positions[3].place).times = {0};
    plane.triangles.push_back({0, 1, 3});
    Blend(b, 0.5f, 0.5f);
    EXPECT_EQ(plane.currentTriangle, -1);
    EXPECT_EQ(states->GetCurrentState(1), -1);

    // Positions without a clip, dominated by a layer without one: sync segments of length 0 divide nothing by 0.
    plane.triangles = {{0, 1, 2}};
    for (auto& position : plane.positions) {
        position.stateRow = -1;
        if (auto* sync = std::get_if<CStatesSetComponent::TBlender2DSync>(&position.place)) {
            sync->times = {0, 0};
        }
    }
    for (int frame = 0; frame < 3; ++frame) {
        Blend(b, 0.8f, 0.1f);
        Step(16);
    }
    EXPECT_EQ(plane.currentTriangle, 0);
    for (int layer = 0; layer < 3; ++layer) {
        EXPECT_TRUE(std::isfinite(animation->GetLayerSpeed(layer))) << layer;
        EXPECT_TRUE(std::isfinite(Weight(layer))) << layer;
    }
}

} // namespace

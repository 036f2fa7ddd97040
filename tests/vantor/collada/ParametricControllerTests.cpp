// Parametric controllers: circular segments (wrapping, the bucket table, segments added twice), planar and
// spherical grids (the yaw seam), 3-D grids, measuring the parameter of a blend on a small rig, and records whose
// indices do not hold together.
#include "vantor/collada/CCircularParametricController.h"
#include "vantor/collada/CParametricController3d.h"
#include "vantor/collada/CPlanarParametricController.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CSceneNodeAnimatorBlender.h"
#include "vantor/collada/CSphericalParametricController.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/collada/TestAnimator.h"
#include "tools/bdae/AnimationPackageDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using namespace vantor::collada;
using tools::CBdaeWriter;
using tools::SControllerDescription;
using vantor::Ptr;
namespace core = vantor::core;

constexpr float kControllerPi = std::numbers::pi_v<float>;

// The unit square of normalised grid coordinates as two triangles sharing the diagonal, one cell.
tools::SGridDescription SquareGrid(std::array<float, 3> minimum, std::array<float, 3> maximum) {
    tools::SGridDescription grid;
    grid.cells = {1, 1, 0};
    grid.minimum = minimum;
    grid.maximum = maximum;
    grid.elements = {{0, 0, {1, 0, 0, -1, 1, 0, -1, 0, 1}}, {1, 0, {1, -1, 1, 0, 1, -1, -1, 1, 0}}};
    grid.cellEntries = {{0, 2}};
    grid.indices = {0, 1};
    return grid;
}

// A 2-D controller over SquareGrid: triangle 0's corners are clip references 0, 1, 2 and triangle 1's 2, 1, 0;
// both blend the weight vertices 0, 1, 2.
SControllerDescription Controller2D(int32_t type, std::array<float, 3> minimum, std::array<float, 3> maximum) {
    SControllerDescription controller;
    controller.name = "aim";
    controller.type = type;
    controller.axes = {1, 0, 0, 0, 0, 1};
    controller.elements = {{0, 1, 2}, {2, 1, 0}};
    controller.weightVertices = {{1, 0, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
    controller.elementWeights = {{0, 1, 2}};
    controller.grid = SquareGrid(minimum, maximum);
    return controller;
}

// Vertices at 0.25 (clip reference 0) and 0.75 (clip reference 1), joined by one segment 0.75 -> 0.25 that wraps.
SControllerDescription Circular() {
    SControllerDescription controller;
    controller.name = "turn";
    controller.type = 0;
    controller.axes = {2, 0, 0, 0, 0, 3};
    controller.vertices = {{0, {1, 0, 0}, 0.25f}, {1, {0, 1, 0}, 0.75f}};
    controller.segments = {{1, 0}};
    return controller;
}

class ParametricControllerTest : public tests::DatabaseTest {
protected:
    Ptr<IParametricController> Make(const SControllerDescription& description) {
        CBdaeWriter writer;
        const auto record = writer.add<anim_pack::SController>();
        tools::writeController(writer, record, description);
        // A new name each time: the cache answers a file it holds by its name.
        const std::string name = "controller" + std::to_string(++made) + ".bdae";
        WriteData(name, writer.write());
        file = Load(name.c_str());
        EXPECT_NE(file, nullptr);
        return IParametricController::create(
            file->getRoot().advanced(record.place.position).as<anim_pack::SController>(), clips);
    }

    std::vector<SClipReference> clips{{1, 10}, {2, 20}, {3, 30}};
    Ptr<CResFile> file;
    int made = 0;
    SWeightedClip out[IParametricController::kMaxWeightedClips];
};

TEST_F(ParametricControllerTest, ACircularControllerBlendsAcrossItsWrappingSegment) {
    const Ptr<IParametricController> made = Make(Circular());
    ASSERT_NE(made, nullptr);
    auto* circular = static_cast<CCircularParametricController*>(made.get());
    EXPECT_EQ(circular->getType(), IParametricController::EPT_CIRCULAR);
    EXPECT_EQ(circular->getName(), "turn");
    struct Case {
        float parameter;
        float firstWeight;
    };
    for (const Case c : {Case{0.9f, 0.7f}, Case{0.1f, 0.3f}}) {
        SCOPED_TRACE(c.parameter);
        core::vector3df input;
        circular->fromParameter(input, c.parameter);
        EXPECT_NEAR(circular->toParameter(input), c.parameter, 1e-5f);
        ASSERT_EQ(circular->getClipWeights(input, out), 2u);
        // The segment's first vertex (0.75) then its second (0.25).
        EXPECT_EQ(out[0].libraryIndex, 2);
        EXPECT_EQ(out[0].clipIndex, 20);
        EXPECT_NEAR(out[0].weight, c.firstWeight, 1e-5f);
        EXPECT_EQ(out[1].clipIndex, 10);
        EXPECT_NEAR(out[1].weight, 1 - c.firstWeight, 1e-5f);
    }
    // Half a turn lies between the vertices on the other side: no segment holds it.
    core::vector3df half;
    circular->fromParameter(half, 0.5f);
    EXPECT_EQ(circular->getClipWeights(half, out), 0u);
    // The same ordered pair is kept once; the reversed pair is a second segment, which holds half a turn.
    circular->addSegment(1, 0);
    EXPECT_EQ(circular->getSegmentCount(), 1u);
    circular->addSegment(0, 1);
    EXPECT_EQ(circular->getSegmentCount(), 2u);
    ASSERT_EQ(circular->getClipWeights(half, out), 2u);
    EXPECT_EQ(out[0].clipIndex, 10);
    EXPECT_NEAR(out[0].weight, 0.5f, 1e-5f);
}

TEST_F(ParametricControllerTest, TheBucketTableHasFourBucketsPerSegmentUpTo1024AndSkipsEqualParameters) {
    SControllerDescription controller = Circular();
    controller.vertices.clear();
    controller.segments.clear();
    for (uint16_t i = 0; i < 258; ++i) {
        controller.vertices.push_back({0, {}, static_cast<float>(i) / 258});
    }
    for (uint16_t i = 0; i < 257; ++i) {
        controller.segments.emplace_back(i, static_cast<uint16_t>(i + 1));
    }
    const Ptr<IParametricController> many = Make(controller);
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(static_cast<IParametricController1d*>(many.get())->getBucketCount(), 1024);

    // A segment between two vertices at one parameter would weigh infinitely: it is not added.
    controller = Circular();
    controller.vertices.push_back({2, {}, 0.25f});
    controller.segments.emplace_back(0, 2);
    const Ptr<IParametricController> two = Make(controller);
    ASSERT_NE(two, nullptr);
    auto* circular = static_cast<IParametricController1d*>(two.get());
    EXPECT_EQ(circular->getSegmentCount(), 1u);
    EXPECT_EQ(circular->getBucketCount(), 4);
    // Parameters at the very end of the range stay inside the table.
    EXPECT_EQ(circular->getClipWeights({1, -1e-7f, 0}, out), 2u);
}

// Segments that overlap (damaged data) could each span every bucket: a bucket stops listing segments once one
// holds all of it, which keeps the table small and every answer the first segment in order that holds the
// parameter.
TEST_F(ParametricControllerTest, OverlappingSegmentsKeepTheTableSmallAndTheFirstHolderAnswers) {
    SControllerDescription controller = Circular();
    controller.vertices.clear();
    controller.segments.clear();
    constexpr uint16_t kVertices = 120;
    for (uint16_t i = 0; i < kVertices; ++i) {
        // Clustered around one half, with a few spread over the range.
        const float parameter = i % 10 == 0 ? static_cast<float>(i) / kVertices : 0.5f + static_cast<float>(i) * 1e-4f;
        controller.vertices.push_back({i % 3, {}, parameter});
    }
    for (uint16_t i = 0; i < kVertices; ++i) {
        for (uint16_t j = 0; j < kVertices; ++j) {
            if (i != j) {
                controller.segments.emplace_back(i, j); // half of them wrap past 1 nearly all the way round
            }
        }
    }
    const Ptr<IParametricController> made = Make(controller);
    ASSERT_NE(made, nullptr);
    auto* segments = static_cast<CCircularParametricController*>(made.get());
    const size_t segmentCount = segments->getSegmentCount();
    ASSERT_GT(segmentCount, 10000u);
    EXPECT_EQ(segments->getBucketCount(), 1024);
    EXPECT_LE(segments->getTableEntryCount(), 4 * segmentCount + 1025) << "not segments x buckets";

    // The first segment in order that holds the parameter, with its first vertex's weight.
    const auto firstHolder = [&](float x, int32_t& clip, float& weight) {
        for (const auto& [first, second] : controller.segments) {
            const float f = controller.vertices[first].parameter;
            const float e = controller.vertices[second].parameter;
            if (f == e || (e >= f && (x < f || x > e)) || (e < f && x < f && x > e)) {
                continue;
            }
            const float inverseLength = e >= f ? 1 / (e - f) : 1 / (e + 1 - f);
            weight = x >= f ? 1 - (x - f) * inverseLength : (e - x) * inverseLength;
            clip = clips[static_cast<size_t>(controller.vertices[first].clipReference)].clipIndex;
            return true;
        }
        return false;
    };
    for (float x = 0.0f; x <= 1.0f; x += 0.0037f) {
        SCOPED_TRACE(x);
        core::vector3df input;
        segments->fromParameter(input, x);
        const float parameter = segments->toParameter(input);
        int32_t clip = -1;
        float weight = 0.0f;
        const bool held = firstHolder(parameter, clip, weight);
        ASSERT_EQ(segments->getClipWeights(input, out), held ? 2u : 0u);
        if (held) {
            EXPECT_EQ(out[0].clipIndex, clip);
            EXPECT_FLOAT_EQ(out[0].weight, weight);
        }
    }
}

TEST_F(ParametricControllerTest, APlanarControllerBlendsItsWeightVerticesWithTheGridWeights) {
    const Ptr<IParametricController> made = Make(Controller2D(1, {0, 0, 0}, {4, 4, 0}));
    ASSERT_NE(made, nullptr);
    auto* planar = static_cast<CPlanarParametricController*>(made.get());
    core::vector2df parameter;
    planar->toParameter({1, 7, 1}, parameter);
    EXPECT_EQ(parameter, core::vector2df(1, 1));
    core::vector3df back;
    planar->fromParameter({1.5f, -2}, back);
    EXPECT_EQ(back, core::vector3df(1.5f, 0, -2));
    planar->toParameter(back, parameter);
    EXPECT_EQ(parameter, core::vector2df(1.5f, -2));
    // (1, 1) is (0.25, 0.25) of the square: grid weights (0.5, 0.25, 0.25) in triangle 0.
    ASSERT_EQ(planar->getClipWeights({1, 0, 1}, out), 3u);
    EXPECT_EQ(out[0].clipIndex, 10);
    EXPECT_EQ(out[1].clipIndex, 20);
    EXPECT_EQ(out[2].libraryIndex, 3);
    EXPECT_FLOAT_EQ(out[0].weight, 0.625f);
    EXPECT_FLOAT_EQ(out[1].weight, 0.375f);
    EXPECT_FLOAT_EQ(out[2].weight, 0);
    // (3, 3) lies in triangle 1, whose corners are the clips in reverse.
    ASSERT_EQ(planar->getClipWeights({3, 0, 3}, out), 3u);
    EXPECT_EQ(out[0].clipIndex, 30);
    // Outside the layout: no blend.
    EXPECT_EQ(planar->getClipWeights({5, 0, 1}, out), 0u);
}

TEST_F(ParametricControllerTest, ASphericalLayoutAcrossTheYawSeamAnswersJustPastIt) {
    // Yaws from pi - 1 to pi + 1: the layout straddles the seam at +-pi.
    const Ptr<IParametricController> made = Make(Controller2D(2, {kControllerPi - 1, 0, 0}, {kControllerPi + 1, kControllerPi, 0}));
    ASSERT_NE(made, nullptr);
    auto* spherical = static_cast<CSphericalParametricController*>(made.get());
    for (const float yaw : {kControllerPi - 0.5f, -kControllerPi + 0.5f}) {
        SCOPED_TRACE(yaw);
        core::vector3df direction;
        spherical->fromParameter({yaw, kControllerPi / 2}, direction);
        core::vector2df parameter;
        spherical->toParameter(direction * 3.0f, parameter);
        EXPECT_NEAR(parameter.X, yaw, 1e-5f);
        EXPECT_NEAR(parameter.Y, kControllerPi / 2, 1e-5f);
        EXPECT_EQ(spherical->getClipWeights(direction, out), 3u);
    }
    core::vector3df ahead;
    spherical->fromParameter({0, kControllerPi / 2}, ahead);
    EXPECT_EQ(spherical->getClipWeights(ahead, out), 0u);
    // A zero vector leaves the parameter as it was.
    core::vector2df unchanged(7, 8);
    spherical->toParameter({0, 0, 0}, unchanged);
    EXPECT_EQ(unchanged, core::vector2df(7, 8));
}

TEST_F(ParametricControllerTest, A3DControllerBlendsFourClipsOverItsTetrahedron) {
    SControllerDescription controller;
    controller.type = 3;
    controller.elements = {{0, 1, 2, 0}};
    controller.weightVertices = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    controller.elementWeights = {{0, 1, 2, 3}};
    controller.grid.cells = {1, 1, 1};
    controller.grid.maximum = {1, 1, 1};
    controller.grid.elements = {{0, 0, {1, 0, 0, 0, -1, 1, 0, 0, -1, 0, 1, 0, -1, 0, 0, 1}}};
    controller.grid.cellEntries = {{0, 1}};
    controller.grid.indices = {0};
    const Ptr<IParametricController> made = Make(controller);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->getClipWeights({0.1f, 0.2f, 0.3f}, out), 4u);
    EXPECT_NEAR(out[0].weight, 0.4f, 1e-6f);
    EXPECT_NEAR(out[1].weight, 0.1f, 1e-6f);
    EXPECT_NEAR(out[2].weight, 0.2f, 1e-6f);
    EXPECT_NEAR(out[3].weight, 0.3f, 1e-6f);
    EXPECT_EQ(out[3].clipIndex, 10);
    EXPECT_EQ(made->getClipWeights({0.9f, 0.9f, 0.9f}, out), 0u);
}

TEST_F(ParametricControllerTest, ARecordWhoseIndicesDoNotHoldTogetherMakesNoController) {
    struct Case {
        const char* what;
        SControllerDescription controller;
    };
    std::vector<Case> cases;
    cases.push_back({"a triangle's clip reference", Controller2D(1, {0, 0, 0}, {1, 1, 0})});
    cases.back().controller.elements[1][2] = 3;
    cases.push_back({"a weight vertex", Controller2D(2, {0, 0, 0}, {1, 1, 0})});
    cases.back().controller.elementWeights[0][1] = -1;
    cases.push_back({"a grid triangle's weights", Controller2D(1, {0, 0, 0}, {1, 1, 0})});
    cases.back().controller.grid.elements[1].weightsIndex = 1;
    cases.push_back({"a vertex's clip reference", Circular()});
    cases.back().controller.vertices[1].clipReference = 5;
    cases.push_back({"a segment's vertex", Circular()});
    cases.back().controller.segments.emplace_back(0, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log->messages.clear();
        EXPECT_EQ(Make(c.controller), nullptr);
        EXPECT_EQ(CountLogged("is not made"), 1);
    }
    // A type the engine does not know is skipped quietly.
    SControllerDescription unknown = Circular();
    unknown.type = 7;
    log->messages.clear();
    EXPECT_EQ(Make(unknown), nullptr);
    EXPECT_EQ(CountLogged("is not made"), 0);
}

// A rig: root -> arm at (0, 0, 2) -> marker at (3, 0, 2) relative to the arm.
class MarkerNode : public vantor::scene::CEmptySceneNode {
public:
    MarkerNode() : CEmptySceneNode(-1) {}
    const char* getUID() const override { return "hand"; }
};

TEST_F(ParametricControllerTest, ComputingAParameterSetsTheBlendAndMeasuresTheMarker) {
    const Ptr<vantor::scene::CEmptySceneNode> root(new vantor::scene::CEmptySceneNode(-1));
    const Ptr<vantor::scene::CEmptySceneNode> arm(new vantor::scene::CEmptySceneNode(-1));
    const Ptr<MarkerNode> hand(new MarkerNode);
    root->addChild(arm);
    arm->addChild(hand);
    arm->setPosition({0, 0, 2});
    hand->setPosition({3, 0, 4});
    const Ptr<CSceneNodeAnimatorBlender> blender(new CSceneNodeAnimatorBlender);
    SParametricSamplingContext context;
    context.root = root.get();
    context.markerUID = "hand";
    context.blender = blender.get();
    context.count = 4;
    std::vector<Ptr<tests::CTestAnimator>> animators;
    for (uint32_t i = 0; i < 4; ++i) {
        animators.emplace_back(new tests::CTestAnimator(nullptr));
        animators.back()->getTimelineController()->setRange(100, 900, false);
        animators.back()->getTimelineController()->setTime(500);
        blender->addAnimator(animators.back());
        context.animators[i] = animators.back().get();
    }
    blender->setWeight(3, 1);

    const Ptr<IParametricController> planar = Make(Controller2D(1, {0, 0, 0}, {4, 4, 0}));
    ASSERT_NE(planar, nullptr);
    const float weights[3] = {0.5f, 0, 0.5f};
    core::vector2df parameter;
    ASSERT_TRUE(static_cast<IParametricController2d*>(planar.get())->computeParameter(parameter, context, weights));
    // The hand's world position (3, 0, 6) along U = x and V = z.
    EXPECT_EQ(parameter, core::vector2df(3, 6));
    // The first three weights as given, the fourth cleared; the non-zero count follows.
    EXPECT_EQ(blender->getBlender().getWeight(0), 0.5f);
    EXPECT_EQ(blender->getBlender().getWeight(3), 0);
    EXPECT_EQ(blender->getBlender().getNonZeroCount(), 2);
    // Every timeline was put back to its start.
    EXPECT_EQ(animators[2]->getTimelineController()->getTime(), 100);

    // The spherical kind measures the direction from the hand's parent: (3, 0, 4) / 5, pitch acos(0.8) from z.
    const Ptr<IParametricController> spherical = Make(Controller2D(2, {-kControllerPi, 0, 0}, {kControllerPi, kControllerPi, 0}));
    ASSERT_NE(spherical, nullptr);
    ASSERT_TRUE(static_cast<IParametricController2d*>(spherical.get())->computeParameter(parameter, context, weights));
    EXPECT_NEAR(parameter.X, 0, 1e-5f);
    EXPECT_NEAR(parameter.Y, std::acos(0.8f), 1e-5f);

    // A marker the tree does not hold is reported, not followed.
    context.markerUID = "foot";
    log->messages.clear();
    EXPECT_FALSE(static_cast<IParametricController2d*>(planar.get())->computeParameter(parameter, context, weights));
    EXPECT_EQ(CountLogged("marker \"foot\" not found"), 1);
}

} // namespace

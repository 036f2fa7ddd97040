// Trails: ribbons laid by moving nodes (the minimum step, the wrap of a full slice, alpha fades), drawn in one
// call per trail from the visible nodes, and nodes and trails going in either order.
#include "Render/CTrail.h"
#include "Render/CTrailManager.h"
#include "Render/CTrailSceneNode.h"

#include "GameThread/GameThreadState.h"

#include "tests/src/Render/SceneFrameTestScene.h"

#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using PassState = vantor::video::detail::renderpass::SRenderState;

// Records each draw's index count and whether culling was on.
class TrailDriver : public vesk::test::FrameTestDriver {
public:
    void drawImpl(const vantor::video::CVertexStreams* /*streams*/, const vantor::video::CPrimitiveStream& primitives,
                  vantor::video::CDriverBinding** /*binding*/) override {
        draws.push_back({primitives.count, getRequestedPassState().get(PassState::kCullEnable) != 0});
    }
    struct SDraw {
        uint32_t indices;
        bool culling;
    };
    std::vector<SDraw> draws;
};

class TrailTest : public ::testing::Test {
protected:
    TrailTest() {
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
        SetSceneManager(manager.get());
    }
    ~TrailTest() override {
        SetSceneManager(nullptr);
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
    // A node under the global root at x = 0.
    Ptr<CTrailSceneNode> AddNode(CTrail& trail) {
        const Ptr<CTrailSceneNode> node(new CTrailSceneNode);
        manager->GetGlobalRoot()->addChild(node);
        node->updateAbsolutePositionTree(false);
        trail.AddNode(node.get());
        return node;
    }
    static void MoveTo(CTrailSceneNode& node, float x) {
        node.setPosition({x, 0.0f, 0.0f});
        node.updateAbsolutePositionTree(false);
        node.AddPoint();
    }
    static vector3df PositionOf(const CTrailSceneNode& node, uint32_t vertex) {
        float p[3];
        std::memcpy(p, node.GetVertex(vertex), sizeof p);
        return {p[0], p[1], p[2]};
    }

    vesk::test::ScopedFrameEngine engine;
    Ptr<TrailDriver> driver{new TrailDriver};
    Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(1, {}, {0, 0, 1})};
};

TEST_F(TrailTest, PairsAreAddedOnlyOnceTheNodeMovedTheMinimumStep) {
    CTrail trail(8, nullptr, 0.88f, 0.44f, false);
    const Ptr<CTrailSceneNode> node = AddNode(trail);
    node->AddPoint();
    EXPECT_EQ(node->GetVertexCount(), 2);
    // The first pair lies across the path, half the width to each side.
    EXPECT_EQ(PositionOf(*node, 0), vector3df(-0.44f, 0.0f, 0.0f));
    EXPECT_EQ(PositionOf(*node, 1), vector3df(0.44f, 0.0f, 0.0f));
    MoveTo(*node, 0.2f);
    MoveTo(*node, 0.4f);
    EXPECT_EQ(node->GetVertexCount(), 2);
    MoveTo(*node, 0.45f); // 0.45 from the last pair
    EXPECT_EQ(node->GetVertexCount(), 4);
    EXPECT_EQ(node->GetDrawnIndexCount(), 6);
    EXPECT_EQ(std::vector<uint16_t>(node->GetIndices().begin(), node->GetIndices().begin() + 6),
              (std::vector<uint16_t>{2, 1, 0, 2, 3, 1}));
}

TEST_F(TrailTest, AFullSliceWrapsKeepingTheLastPairAndTheRibbonsLength) {
    constexpr int32_t P = 256;
    CTrail trail(P, nullptr, 1.0f, 0.5f, false);
    const Ptr<CTrailSceneNode> other = AddNode(trail);
    const Ptr<CTrailSceneNode> node = AddNode(trail);
    EXPECT_EQ(node->GetFirstVertex(), 2 * P);
    for (int32_t i = 0; i < P; ++i) {
        MoveTo(*node, static_cast<float>(i));
    }
    EXPECT_EQ(node->GetVertexCount(), 2 * P); // vertex 512 fills the slice
    EXPECT_EQ(node->GetDrawnIndexCount(), 6 * P - 6);
    const vector3df last = PositionOf(*node, 2 * P - 1);
    MoveTo(*node, static_cast<float>(P));
    EXPECT_EQ(PositionOf(*node, 1), last);
    EXPECT_EQ(node->GetVertexCount(), 4);
    EXPECT_EQ(node->GetDrawnIndexCount(), 6 * P);
    // The new step's triangles join the moved pair (first vertex 512 of this node's slice).
    EXPECT_EQ(std::vector<uint16_t>(node->GetIndices().begin(), node->GetIndices().begin() + 6),
              (std::vector<uint16_t>{514, 513, 512, 514, 515, 513}));
    EXPECT_EQ(other->GetVertexCount(), 0);
}

TEST_F(TrailTest, AlphaFadesAreClampedAndAnswerTheirExtreme) {
    CTrail trail(4, nullptr, 1.0f, 0.5f, false);
    const Ptr<CTrailSceneNode> node = AddNode(trail);
    node->AddPoint();
    EXPECT_EQ(node->AddAlpha(-1), 0);
    EXPECT_EQ(node->GetVertex(0)[35], 0);
    EXPECT_EQ(node->AddAlpha(256), 0); // a low byte of 0 changes nothing
    EXPECT_EQ(node->AddAlpha(300), 255);
    EXPECT_EQ(node->AddAlpha(-55), 200);
    EXPECT_EQ(node->GetVertex(7)[35], 200);
    CTrailSceneNode loose;
    EXPECT_EQ(loose.AddAlpha(5), 255); // no slice
}

TEST_F(TrailTest, VisibleRibbonsDrawInOneCallWithCullingOffAndHiddenOnesKeepGrowing) {
    CTrail trail(8, nullptr, 1.0f, 0.5f, false);
    const Ptr<CTrailSceneNode> shown = AddNode(trail);
    const Ptr<CTrailSceneNode> hidden = AddNode(trail);
    const Ptr<CTrailSceneNode> third = AddNode(trail);
    hidden->setVisible(false);
    for (const float x : {0.0f, 1.0f, 2.0f}) {
        MoveTo(*shown, x);
        MoveTo(*hidden, x);
        MoveTo(*third, x);
    }
    EXPECT_EQ(hidden->GetVertexCount(), 6);
    const uint32_t culling = driver->getRequestedPassState().get(PassState::kCullEnable);
    trail.Render();
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].indices, 24u);
    EXPECT_FALSE(driver->draws[0].culling);
    EXPECT_EQ(driver->getRequestedPassState().get(PassState::kCullEnable), culling); // given back
    // Without a camera nothing is drawn.
    manager->setActiveCamera(nullptr);
    trail.Render();
    EXPECT_EQ(driver->draws.size(), 1u);
}

TEST_F(TrailTest, NodesAndTrailsGoInEitherOrder) {
    CTrailManager trails;
    CTrail* trail = trails.AddTrail(8, 0, 1.0f, 0.5f, 0, false);
    ASSERT_NE(trail, nullptr);
    EXPECT_NE(trails.AddTrail(8, 0, 1.0f, 0.5f, 1, false), nullptr);
    EXPECT_EQ(trails.AddTrail(8, 0, 1.0f, 0.5f, 2, false), nullptr);
    Ptr<CTrailSceneNode> first = AddNode(*trail);
    const Ptr<CTrailSceneNode> second = AddNode(*trail);
    trails.Update();
    MoveTo(*second, 1.0f);
    EXPECT_EQ(second->GetVertexCount(), 4);

    // A node not in the list changes nothing; a node that goes leaves the others restarted in new slices.
    CTrailSceneNode stranger;
    trail->RemoveNode(&stranger);
    EXPECT_EQ(second->GetVertexCount(), 4);
    first->remove();
    first = nullptr;
    ASSERT_EQ(trail->GetNodes().size(), 1u);
    EXPECT_EQ(second->GetVertexCount(), 0);
    EXPECT_EQ(second->GetFirstVertex(), 0);
    trails.Update();
    trails.ResetAll();
    EXPECT_EQ(second->GetVertexCount(), 0);

    // The level's teardown deletes its trails while the nodes live on: they forget them.
    trails.RemoveFirstTrails();
    EXPECT_TRUE(trails.GetTrails(0).empty());
    EXPECT_TRUE(trails.GetTrails(1).empty());
    EXPECT_EQ(second->GetTrail(), nullptr);
    MoveTo(*second, 3.0f);
    EXPECT_EQ(second->GetVertexCount(), 0);
}

} // namespace

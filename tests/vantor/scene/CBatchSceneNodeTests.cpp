// The batch scene node over compiled quad scenes, frame by frame through the scene manager and its culler: one
// draw per visible opaque batch, index rewrites only when the visible set changed, whole-node registration and
// transparent runs merged in the sorted order.
#include "tests/vantor/scene/BatchMeshTestScene.h"

#include "vantor/os/Timer.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/INodeRegisterer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::testing::BatchMeshScene;
using vantor::testing::SegmentRecorder;
using vantor::testing::TestBatchMesh;
using vantor::testing::TestBatchSceneNode;
namespace scene = vantor::scene;
namespace video = vantor::video;

struct CBatchSceneNodeTest : ::testing::Test {
    CBatchSceneNodeTest() {
        camera = new scene::CCameraSceneNode(100, {0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 100.0f});
        world.manager->getRootSceneNode()->addChild(camera);
        world.manager->setActiveCamera(camera);
    }

    // Compiles the quads into a batch scene node under the root; the quads leave the scene.
    Ptr<TestBatchSceneNode> batchNode(const std::vector<Ptr<scene::CMeshSceneNode>>& quads, bool wholeNode = false) {
        std::vector<scene::ISceneNode*> nodes;
        for (const Ptr<scene::CMeshSceneNode>& quad : quads) {
            nodes.push_back(quad.get());
        }
        const Ptr<TestBatchMesh> mesh = world.compile(nodes, &recorder);
        for (const Ptr<scene::CMeshSceneNode>& quad : quads) {
            quad->remove();
        }
        const Ptr<TestBatchSceneNode> node(
            new TestBatchSceneNode(-1, world.driver.get(), video::EBU_CLIENT_MEMORY, mesh, wholeNode, true));
        node->setup();
        world.manager->getRootSceneNode()->addChild(node);
        return node;
    }

    // One frame: the frame counter moves on, the scene is culled and drawn; answers the frame's draws.
    std::vector<vantor::testing::DrawRecordingDriver::SDraw> frame() {
        vantor::os::Timer::tick();
        world.driver->draws.clear();
        world.manager->onAnimate(0.0f, false);
        world.manager->drawAll(nullptr, false, true);
        return world.driver->draws;
    }

    BatchMeshScene world;
    SegmentRecorder recorder;
    Ptr<scene::CCameraSceneNode> camera;
};

// Fills the working buffer with a pattern that index reordering (which uses it as scratch) overwrites.
void MarkScratch(TestBatchSceneNode& node) {
    video::IBuffer& scratch = *node.getWorkingIndexBuffer();
    std::memset(scratch.getClientData(), 0xEE, scratch.getSize());
}

bool ScratchUntouched(const TestBatchSceneNode& node) {
    const video::IBuffer& scratch = *node.getWorkingIndexBuffer();
    return std::all_of(scratch.getClientData(), scratch.getClientData() + scratch.getSize(),
                       [](uint8_t byte) { return byte == 0xEE; });
}

// Three quads of one material and one of another: two opaque batches, each drawn with one call whatever the
// number of its visible segments. The same visible set again draws without rewriting the indices; a hidden
// segment rewrites them, its indices behind the drawn ones; a batch with nothing visible is not drawn.
TEST_F(CBatchSceneNodeTest, OpaqueBatchesDrawOncePerFrameAndRewriteIndicesOnlyWhenTheVisibleSetChanges) {
    const Ptr<video::CMaterial> grey = world.opaque("grey");
    const Ptr<video::CMaterial> red = world.opaque("red");
    vantor::testing::setDiffuse(*red, video::SColor(0xFFFF0000));
    const Ptr<TestBatchSceneNode> node = batchNode({world.addQuad(-1, 0, 5, grey, 1), world.addQuad(0, 0, 6, grey, 2),
                                                    world.addQuad(1, 0, 7, grey, 3), world.addQuad(0, -1, 5, red, 4)});
    TestBatchMesh& mesh = *node->getBatchMesh();
    ASSERT_EQ(mesh.getOpaqueBatchCount(), 2u);
    ASSERT_EQ(mesh.getTotalSegmentCount(), 4u);

    auto counts = [](const std::vector<vantor::testing::DrawRecordingDriver::SDraw>& draws) {
        std::vector<uint32_t> result;
        for (const auto& draw : draws) {
            result.push_back(draw.indexCount);
        }
        std::sort(result.begin(), result.end());
        return result;
    };

    EXPECT_EQ(counts(frame()), (std::vector<uint32_t>{6, 18}));

    MarkScratch(*node);
    EXPECT_EQ(counts(frame()), (std::vector<uint32_t>{6, 18}));
    EXPECT_TRUE(ScratchUntouched(*node)) << "an unchanged frame rewrote a batch's indices";

    // The grey batch's segment of node 2 is hidden: its six indices go behind the twelve drawn ones.
    uint32_t hidden = 0;
    while (recorder.records[hidden].node != 2) {
        ++hidden;
    }
    ASSERT_TRUE(mesh.setSegmentVisible(recorder.segments[hidden], false));
    const auto draws = frame();
    EXPECT_EQ(counts(draws), (std::vector<uint32_t>{6, 12}));
    EXPECT_FALSE(ScratchUntouched(*node));
    EXPECT_GE(mesh.getSegment(recorder.segments[hidden]).indexStart, 12u);

    // Nothing of the red batch visible: only the grey batch draws; node 2 back in view restores the full batch.
    uint32_t red4 = 0;
    while (recorder.records[red4].node != 4) {
        ++red4;
    }
    mesh.setSegmentVisible(recorder.segments[red4], false);
    mesh.setSegmentVisible(recorder.segments[hidden], true);
    EXPECT_EQ(counts(frame()), (std::vector<uint32_t>{18}));
    mesh.setSegmentVisible(recorder.segments[red4], true);
    EXPECT_EQ(counts(frame()), (std::vector<uint32_t>{6, 18}));
}

// Registrations as the culler makes them, caught by a registerer of the test's own.
struct RegistrationLog : scene::INodeRegisterer {
    struct SEntry {
        void* renderData;
        int32_t pass;
        video::CMaterial* material;
    };
    bool registerNodeForRendering(scene::ISceneNode* node, const void* /*context*/, video::CMaterial* material,
                                  void* renderData, int32_t pass, const vantor::core::vector3df* /*point*/,
                                  int32_t /*sortKey*/) override {
        if (node == watched) {
            entries.push_back({renderData, pass, material});
        }
        return true;
    }
    const scene::ISceneNode* watched = nullptr;
    std::vector<SEntry> entries;
};

// Per batch (pass 4, render data the batch, its material) or once for the whole node (pass 3, render data -1, no
// material), however many segments are visible; a drawn whole-node entry flushes every registered opaque batch.
TEST_F(CBatchSceneNodeTest, OpaqueRegistrationsArePerBatchOrOnceForTheWholeNode) {
    for (const bool wholeNode : {false, true}) {
        SCOPED_TRACE(wholeNode ? "whole node" : "per batch");
        const Ptr<video::CMaterial> grey = world.opaque("grey");
        const Ptr<video::CMaterial> red = world.opaque("red");
        vantor::testing::setDiffuse(*red, video::SColor(0xFFFF0000));
        const Ptr<TestBatchSceneNode> node = batchNode(
            {world.addQuad(-1, 0, 5, grey, 1), world.addQuad(1, 0, 5, grey, 2), world.addQuad(0, 0, 6, red, 3)},
            wholeNode);
        ASSERT_EQ(node->getBatchMesh()->getOpaqueBatchCount(), 2u);

        RegistrationLog log;
        log.watched = node.get();
        world.manager->setNodeRegisterer(&log);
        vantor::os::Timer::tick();
        world.manager->onAnimate(0.0f, false);
        world.manager->drawAll(nullptr, false, true);
        world.manager->setNodeRegisterer(nullptr);
        if (wholeNode) {
            ASSERT_EQ(log.entries.size(), 1u);
            EXPECT_EQ(log.entries[0].pass, scene::ESNRP_AUTOMATIC);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(log.entries[0].renderData), uintptr_t{0xFFFFFFFF});
            EXPECT_EQ(log.entries[0].material, nullptr);
            world.driver->draws.clear();
            node->renderInternal(log.entries[0].renderData);
            EXPECT_EQ(world.driver->draws.size(), 2u);
        } else {
            ASSERT_EQ(log.entries.size(), 2u);
            for (uint32_t b = 0; b < 2; ++b) {
                EXPECT_EQ(log.entries[b].pass, scene::ESNRP_SOLID);
                EXPECT_EQ(reinterpret_cast<uintptr_t>(log.entries[b].renderData), uintptr_t{b});
                EXPECT_EQ(log.entries[b].material, node->getBatchMesh()->getMaterial(b).get());
            }
        }
        node->remove();
    }
}

// Two transparent quads of one batch at depths 5 and 7, and a transparent quad node of its own at depth z:
// drawn back to front, the batch's segments make one draw when they follow one another, two with the node
// between them.
TEST_F(CBatchSceneNodeTest, TransparentSegmentsAdjacentInTheSortedOrderMergeIntoOneDraw) {
    struct SCase {
        float otherNodeDepth;
        std::vector<uint32_t> batchDraws;
    };
    for (const SCase& c : {SCase{9.0f, {12}}, SCase{6.0f, {6, 6}}, SCase{3.0f, {12}}}) {
        SCOPED_TRACE(c.otherNodeDepth);
        const Ptr<video::CMaterial> glass = world.transparent("glass");
        const Ptr<TestBatchSceneNode> node =
            batchNode({world.addQuad(0, 0, 5, glass, 1), world.addQuad(0, 0, 7, glass, 2)});
        ASSERT_EQ(node->getBatchMesh()->getOpaqueBatchCount(), 0u);
        ASSERT_EQ(node->getBatchMesh()->getBatchCount(), 1u);
        // The scene manager sorts a node by its position.
        const Ptr<scene::CMeshSceneNode> other = world.addQuad(0, 0, 0, world.transparent("pane"), 3);
        other->setPosition({0.0f, 0.0f, c.otherNodeDepth});

        std::vector<uint32_t> batchDraws;
        uint32_t otherDraws = 0;
        for (const auto& draw : frame()) {
            if (draw.indices == node->getWorkingIndexBuffer().get()) {
                batchDraws.push_back(draw.indexCount);
            } else {
                ++otherDraws;
            }
        }
        EXPECT_EQ(batchDraws, c.batchDraws);
        EXPECT_EQ(otherDraws, 1u);
        node->remove();
        other->remove();
    }
}

} // namespace

// The zone's batching bookkeeping: the segment-to-node map a compile run fills, the nodes' visibility copied into
// their segments, and the destruction of a batch group.
#include "Render/CBatchSegNodeMap.h"
#include "Render/CZoneSceneNode.h"

#include "tests/vantor/scene/BatchMeshTestScene.h"

#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/SCompileInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using vantor::Ptr;
namespace scene = vantor::scene;
namespace video = vantor::video;

// A node drawing three quads (three mesh buffers) and two nodes of one quad each, the middle one hidden: every
// node's segments in compile order under its entry, each segment's record naming its buffer and node, and the
// visibility copied into the segments.
TEST(BatchSegNodeMap, FilesEverySegmentUnderItsNodeAndCopiesTheirVisibility) {
    vantor::testing::BatchMeshScene world;
    const Ptr<video::CMaterial> material = world.opaque();
    const Ptr<scene::CMeshSceneNode> single = world.addQuad(0, 0, 5, material, 1);
    const Ptr<scene::CMeshSceneNode> hidden = world.addQuad(2, 0, 5, material, 2);
    const Ptr<scene::CMesh> threeBuffers(new scene::CMesh);
    for (int i = 0; i < 3; ++i) {
        const vantor::testing::BatchTestMesh quad = vantor::testing::makeBatchTestQuad(*world.driver, 4, float(i), 5);
        threeBuffers->addMeshBuffer(Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(quad.streams, quad.primitives)),
                                    material, nullptr);
    }
    threeBuffers->recalculateBoundingBox();
    const Ptr<scene::CMeshSceneNode> triple(new scene::CMeshSceneNode(threeBuffers, 3));
    world.manager->getRootSceneNode()->addChild(triple);

    CBatchSegNodeMap map;
    const Ptr<CGameBatchMesh> mesh(new CGameBatchMesh);
    {
        CGameBatchMeshCompiler compiler(world.driver.get(), world.manager.get(), mesh.get(), 24 * 1024, 6 * 1024, &map,
                                        nullptr, nullptr, video::EBU_CLIENT_MEMORY, video::EBU_CLIENT_MEMORY);
        world.manager->compileBatches({single.get(), hidden.get(), triple.get()}, compiler, 0);
    }
    ASSERT_EQ(map.GetSegmentCount(), 5u);
    ASSERT_EQ(mesh->getTotalSegmentCount(), 5u);
    EXPECT_EQ(map.GetNodeMap().size(), 3u);
    const std::vector<uint32_t>& tripleSegments = map.GetSegments(triple.get());
    ASSERT_EQ(tripleSegments.size(), 3u);
    EXPECT_TRUE(std::is_sorted(tripleSegments.begin(), tripleSegments.end()));
    EXPECT_TRUE(map.GetSegments(world.manager->getRootSceneNode()).empty());
    for (const auto& [node, segments] : map.GetNodeMap()) {
        for (const uint32_t segment : segments) {
            const BatchSegmExtraData& record = *mesh->getExtraData(segment);
            EXPECT_EQ(record.sourceNode, node);
            EXPECT_NE(record.sourceBuffer, nullptr);
        }
    }
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(mesh->getExtraData(tripleSegments[i])->sourceBuffer, threeBuffers->getMeshBuffer(i).get());
    }

    hidden->setVisible(false);
    CBatchSegNodeMap::SyncSegmentVisibility(map, *mesh);
    for (const auto& [node, segments] : map.GetNodeMap()) {
        for (const uint32_t segment : segments) {
            EXPECT_EQ(mesh->getSegment(segment).isVisible(), node != hidden.get()) << segment;
        }
    }
}

// A group lets go of everything but the segment numbers; its set frees the array only when it owns it (a freed
// borrowed array would be freed again with the infos).
TEST(ZoneBatchGroup, DestructionEmptiesTheGroupAndFreesOnlyAnOwnedSetArray) {
    for (const bool owning : {false, true}) {
        CZoneSceneNode::BatchGroup group;
        group.nodes.emplace_back(new scene::CEmptySceneNode(1));
        group.infos = {{7, 0, 2, 0}, {3, 2, 3, 0}};
        group.segments = {4, 5, 6};
        if (owning) {
            group.set.Adopt(new CZoneSceneNode::BatchObjInfo[2]{{7, 0, 2, 0}, {3, 2, 3, 0}}, 2);
        } else {
            group.set.Borrow(group.infos.data(), 2);
        }
        group.set.Sort();
        ASSERT_NE(group.set.Find(3), nullptr);
        CZoneSceneNode::DestroyBatchGroup(group);
        EXPECT_EQ(group.set.GetElements(), nullptr);
        EXPECT_EQ(group.set.GetCount(), 0u);
        EXPECT_FALSE(group.set.IsOwning());
        EXPECT_EQ(group.infos.capacity(), 0u);
        EXPECT_EQ(group.nodes.capacity(), 0u);
        EXPECT_EQ(group.segments.size(), 3u);
    }
}

} // namespace

// Batch meshes filled by compile runs of quad scenes and by hand: what construct makes of the compiled batches,
// their segments' ranges, boxes and links, index reordering, segment rewrites and the mesh's lifetime.
#include "tests/vantor/scene/BatchMeshTestScene.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/repackBatchSegments.h"
#include "vantor/video/CMaterialRendererManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using vantor::testing::BatchMeshScene;
using vantor::testing::SegmentRecorder;
using vantor::testing::TestBatchMesh;
namespace scene = vantor::scene;
namespace video = vantor::video;

// The corners of a segment's triangles in index order, each index checked to lie in the segment's vertices.
std::vector<vector3df> SegmentCorners(TestBatchMesh& mesh, uint32_t segmentNumber) {
    const TestBatchMesh::Segment& segment = mesh.getSegment(segmentNumber);
    const scene::CMeshBuffer& buffer = *mesh.getBufferForSegment(segmentNumber);
    const video::SVertexStream& positions = *buffer.getVertexStreams()->findStream(video::EVA_POSITION);
    const auto* indices = reinterpret_cast<const uint16_t*>(buffer.getPrimitiveStream().indexBuffer->getClientData());
    std::vector<vector3df> corners;
    for (uint32_t i = segment.indexStart; i < segment.indexEnd; ++i) {
        EXPECT_GE(indices[i], segment.vertexStart);
        EXPECT_LT(indices[i], segment.vertexEnd);
        float xyz[3];
        std::memcpy(xyz, positions.buffer->getClientData() + positions.offset + indices[i] * positions.stride, 12);
        corners.emplace_back(xyz[0], xyz[1], xyz[2]);
    }
    return corners;
}

// The triangles of the unit quad at (x, y, z) as the batch holds them.
std::vector<vector3df> QuadCorners(float x, float y, float z) {
    return {{x, y, z}, {x + 1, y, z}, {x + 1, y + 1, z}, {x, y, z}, {x + 1, y + 1, z}, {x, y + 1, z}};
}

// A batch record made by hand: one buffer of positions (12-byte vertices) and 16- or 32-bit indices.
scene::SBatchMetaInfo HandMadeRecord(video::IVideoDriver& driver, const Ptr<video::CMaterial>& material,
                                     const std::vector<float>& positions, const std::vector<uint32_t>& indices,
                                     uint16_t indexType) {
    const auto vertexCount = static_cast<uint32_t>(positions.size() / 3);
    const Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(1u << video::EVA_POSITION);
    video::SVertexStreamData position;
    position.buffer = vantor::testing::makeClientBuffer(driver, video::EBT_VERTEX, positions.data(), vertexCount * 12);
    position.componentType = video::EVAVT_FLOAT;
    position.componentCount = 3;
    position.stride = 12;
    streams->setStreams(&position, 1u << video::EVA_POSITION, false);
    streams->setVertexCount(vertexCount);
    std::vector<uint8_t> indexBytes;
    for (const uint32_t index : indices) {
        const uint32_t size = video::getIndexTypeSize(indexType);
        indexBytes.insert(indexBytes.end(), reinterpret_cast<const uint8_t*>(&index),
                          reinterpret_cast<const uint8_t*>(&index) + size);
    }
    video::CPrimitiveStream primitives;
    primitives.indexBuffer = vantor::testing::makeClientBuffer(driver, video::EBT_INDEX, indexBytes.data(),
                                                               static_cast<uint32_t>(indexBytes.size()));
    primitives.count = static_cast<uint32_t>(indices.size());
    primitives.endVertex = vertexCount;
    primitives.indexType = indexType;
    primitives.primitiveType = video::EPT_TRIANGLES;
    scene::SBatchMetaInfo record;
    record.material = material;
    record.buffer = new scene::CMeshBuffer(streams, primitives);
    return record;
}

scene::SSegmentConstructInfo HandMadeSegment(uint32_t number, uint32_t vertexStart, uint32_t vertexEnd,
                                             uint32_t indexStart, uint32_t indexEnd) {
    scene::SSegmentConstructInfo segment;
    segment.segment = number;
    segment.vertexStart = vertexStart;
    segment.vertexEnd = vertexEnd;
    segment.indexStart = indexStart;
    segment.indexEnd = indexEnd;
    segment.flags = 1;
    return segment;
}

struct CBatchMeshTest : ::testing::Test {
    BatchMeshScene world;
    SegmentRecorder recorder;
};

// Static (S) and dynamic (D) quads of one material in draw order: the batch keeps all-static and all-dynamic
// segments where the compile put them and packs a mixed batch static first; every segment still holds its own
// quad, its indices inside its own vertices, and a dynamic one links its source buffer.
TEST_F(CBatchMeshTest, ConstructPacksStaticSegmentsFirstAndKeepsEverySegmentsGeometry) {
    for (const std::string kinds : {"SSS", "DD", "DSDS"}) {
        SCOPED_TRACE(kinds);
        std::vector<Ptr<scene::CMeshSceneNode>> nodes;
        std::vector<scene::ISceneNode*> list;
        const Ptr<video::CMaterial> material = world.opaque();
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            nodes.push_back(world.addQuad(float(2 * i), 0, 5, material, int32_t(i), kinds[i] == 'D'));
            list.push_back(nodes.back().get());
        }
        const Ptr<TestBatchMesh> mesh = world.compile(list, &recorder);
        ASSERT_EQ(mesh->getBatchCount(), 1u);
        const auto statics = static_cast<uint16_t>(std::count(kinds.begin(), kinds.end(), 'S'));
        EXPECT_EQ(mesh->getBatch(0).staticCount, statics);
        uint32_t nextVertex = 0;
        for (uint32_t position = 0; position < mesh->getSegmentCount(0); ++position) {
            const TestBatchMesh::Segment& segment = mesh->getBatchSegment(0, position);
            EXPECT_EQ(segment.isDynamic(), position >= statics);
            EXPECT_EQ(segment.vertexStart, nextVertex);
            nextVertex = segment.vertexEnd;
        }
        for (uint32_t number = 0; number < kinds.size(); ++number) {
            const int32_t node = mesh->getExtraData(number)->node;
            EXPECT_EQ(SegmentCorners(*mesh, number), QuadCorners(float(2 * node), 0, 5)) << "segment " << number;
            EXPECT_TRUE(mesh->getSegment(number).isVisible());
            scene::CMeshBuffer* source = mesh->getSegment(number).sourceBuffer.get();
            if (kinds[node] == 'D') {
                ASSERT_NE(source, nullptr);
                EXPECT_EQ(source->getBatch(), mesh.get());
                EXPECT_EQ(source->getBatchSegment(), TestBatchMesh::makeSegmentKey(number));
            } else {
                EXPECT_EQ(source, nullptr);
            }
        }
        world.manager->getRootSceneNode()->removeAll();
        recorder = {};
    }
}

// Records of transparent (T) and opaque (O) materials in any order: the opaque batches come first.
TEST_F(CBatchMeshTest, TransparentBatchesFollowOpaqueOnes) {
    const std::string order = "TOTOOT";
    std::vector<scene::SBatchMetaInfo> records;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Ptr<video::CMaterial> material = order[i] == 'T' ? world.transparent() : world.opaque();
        records.push_back(HandMadeRecord(*world.driver, material, {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2},
                                         video::EIT_16BIT));
        records.back().segments.push_back(HandMadeSegment(uint32_t(i), 0, 3, 0, 3));
    }
    TestBatchMesh mesh;
    mesh.construct(records, uint32_t(order.size()), world.driver.get(), video::EBU_CLIENT_MEMORY,
                   video::EBU_CLIENT_MEMORY);

    ASSERT_EQ(mesh.getBatchCount(), 6u);
    EXPECT_EQ(mesh.getOpaqueBatchCount(), 3u);
    for (uint32_t b = 0; b < 6; ++b) {
        const bool transparent =
            (mesh.getMaterial(b)->getTechniqueFlags() & video::CMaterialRenderer::ETF_TRANSPARENT) != 0;
        EXPECT_EQ(transparent, b >= 3) << "batch " << b;
    }
    // Each segment still finds its batch.
    for (uint32_t number = 0; number < 6; ++number) {
        const bool transparent = order[number] == 'T';
        EXPECT_EQ(mesh.getHandle(number).batch >= 3, transparent) << "segment " << number;
    }
}

TEST_F(CBatchMeshTest, WithoutRecordsTheMeshHasNoBatchesAndAnEmptyBox) {
    TestBatchMesh mesh;
    std::vector<scene::SBatchMetaInfo> none;
    mesh.construct(none, 0, world.driver.get(), video::EBU_STATIC, video::EBU_CLIENT_MEMORY);
    EXPECT_EQ(mesh.getMeshBufferCount(), 0u);
    EXPECT_EQ(mesh.getMeshBuffer(0), nullptr);
    EXPECT_TRUE(mesh.getBoundingBox().isEmpty());

    // A compile run that draws nothing makes the same mesh.
    const Ptr<TestBatchMesh> compiled = world.compile({}, &recorder);
    EXPECT_EQ(compiled->getMeshBufferCount(), 0u);
    EXPECT_TRUE(compiled->getBoundingBox().isEmpty());
}

TEST_F(CBatchMeshTest, SetMaterialAtTheBatchCountChangesNothing) {
    const Ptr<scene::CMeshSceneNode> node = world.addQuad(0, 0, 5, world.opaque());
    const Ptr<TestBatchMesh> mesh = world.compile({node.get()}, &recorder);
    ASSERT_EQ(mesh->getBatchCount(), 1u);
    const Ptr<video::CMaterial> before = mesh->getMaterial(0);
    const Ptr<video::CMaterial> other = world.opaque("other");
    mesh->setMaterial(1, other, nullptr);
    EXPECT_EQ(mesh->getMaterial(0), before);
    EXPECT_NE(mesh->getMaterialVertexAttributeMap(0), nullptr);
    mesh->setMaterial(0, other, nullptr);
    EXPECT_EQ(mesh->getMaterial(0), other);
}

// A static segment's box is the box of its own vertices (made once); a dynamic one's is its node's live world
// box; the mesh box is their union.
TEST_F(CBatchMeshTest, StaticBoxesComeFromTheirVerticesAndDynamicOnesFollowTheirNode) {
    const Ptr<video::CMaterial> material = world.opaque();
    const Ptr<scene::CMeshSceneNode> still = world.addQuad(0, 0, 5, material, 0);
    const Ptr<scene::CMeshSceneNode> moving = world.addQuad(10, 0, 5, material, 1, true);
    world.manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    const Ptr<TestBatchMesh> mesh = world.compile({still.get(), moving.get()}, &recorder);
    const uint32_t stillSegment = mesh->getExtraData(0)->node == 0 ? 0 : 1;
    const uint32_t movingSegment = 1 - stillSegment;

    EXPECT_EQ(mesh->getSegment(stillSegment).getBox(), aabbox3df({0, 0, 5}, {1, 1, 5}));
    EXPECT_EQ(mesh->getBoundingBox(), aabbox3df({0, 0, 5}, {11, 1, 5}));

    moving->setPosition({0, 20, 0});
    moving->updateAbsolutePositionTree(false);
    EXPECT_EQ(mesh->getSegment(movingSegment).getBox(), aabbox3df({10, 20, 5}, {11, 21, 5}));
    mesh->updateBoundingBox();
    EXPECT_EQ(mesh->getBoundingBox(), aabbox3df({0, 0, 5}, {11, 21, 5}));
    EXPECT_EQ(mesh->getStaticBoundingBox(), aabbox3df({0, 0, 5}, {1, 1, 5}));
}

TEST_F(CBatchMeshTest, VertexRangesAreReportedIn16Bits) {
    std::vector<scene::SBatchMetaInfo> records;
    records.push_back(
        HandMadeRecord(*world.driver, world.opaque(), {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2}, video::EIT_16BIT));
    records[0].segments.push_back(HandMadeSegment(0, 0, 70000, 0, 3));
    records[0].segments.push_back(HandMadeSegment(1, 70000, 70004, 3, 6));
    TestBatchMesh mesh;
    mesh.construct(records, 2, world.driver.get(), video::EBU_CLIENT_MEMORY, video::EBU_CLIENT_MEMORY);
    uint16_t start = 0;
    uint16_t end = 0;
    ASSERT_TRUE(mesh.getVertexRange(1, start, end));
    EXPECT_EQ(start, uint16_t(70000 & 0xFFFF));
    EXPECT_EQ(end, uint16_t(70004 & 0xFFFF));
    uint32_t indexStart = 0;
    uint32_t indexEnd = 0;
    ASSERT_TRUE(mesh.getIndexRangeStorage(1, indexStart, indexEnd));
    EXPECT_EQ(indexStart, 3u);
    EXPECT_EQ(indexEnd, 6u);
}

// Three segments of three indices each (storage four, the last slot free) in one batch of twelve indices. The
// segments drawn now move to the front in order, each in its whole storage; the others fill the buffer from its
// end down, the first of them at the very end.
TEST_F(CBatchMeshTest, IndexReorderPutsTheSegmentsDrawnNowFirst) {
    struct Case {
        const char* name;
        std::vector<bool> drawn;
        uint32_t frontIndices;
        std::vector<uint32_t> starts;
    };
    const Case cases[] = {
        {"none drawn", {false, false, false}, 0, {8, 4, 0}},
        {"all drawn", {true, true, true}, 12, {0, 4, 8}},
        {"the middle one hidden", {true, false, true}, 8, {0, 8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<scene::SBatchMetaInfo> records;
        records.push_back(HandMadeRecord(*world.driver, world.opaque(), std::vector<float>(9 * 3, 0.0f),
                                         {0, 1, 2, 9, 3, 4, 5, 9, 6, 7, 8, 9}, video::EIT_16BIT));
        TestBatchMesh mesh;
        for (uint32_t s = 0; s < 3; ++s) {
            records[0].segments.push_back(HandMadeSegment(s, 3 * s, 3 * s + 3, 4 * s, 4 * s + 4));
        }
        mesh.construct(records, 3, world.driver.get(), video::EBU_CLIENT_MEMORY, video::EBU_CLIENT_MEMORY);
        TestBatchMesh::SBatch& built = mesh.getBatch(0);
        for (uint32_t s = 0; s < 3; ++s) {
            // Three indices used of the four kept.
            built.segments[s].indexEnd = built.segments[s].indexStart + 3;
            built.segments[s].stamp = c.drawn[s] ? 7 : 6;
        }
        built.indexChanged = 1;
        std::vector<uint16_t> scratch(12);
        EXPECT_EQ(built.indexReorder(scratch.data(), 24, 7), c.frontIndices);
        EXPECT_EQ(built.indexChanged, 0);
        const auto* indices =
            reinterpret_cast<const uint16_t*>(built.buffer->getPrimitiveStream().indexBuffer->getClientData());
        for (uint32_t s = 0; s < 3; ++s) {
            const TestBatchMesh::Segment& segment = built.segments[s];
            EXPECT_EQ(segment.indexStart, c.starts[s]) << "segment " << s;
            EXPECT_EQ(segment.indexEnd, c.starts[s] + 3);
            EXPECT_EQ(segment.indexStorageEnd, c.starts[s] + 4);
            EXPECT_EQ(std::vector<uint16_t>(indices + segment.indexStart, indices + segment.indexStorageEnd),
                      (std::vector<uint16_t>{uint16_t(3 * s), uint16_t(3 * s + 1), uint16_t(3 * s + 2), 0}));
        }
    }
}

// The segments' order is taken as given: each one's vertices move to the next free place and its indices are
// rebased to them, for 16-bit and 32-bit indices.
TEST_F(CBatchMeshTest, RepackingMovesVerticesAndRebasesIndices) {
    for (const uint16_t indexType : {uint16_t(video::EIT_16BIT), uint16_t(video::EIT_32BIT)}) {
        SCOPED_TRACE(indexType);
        const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0, 5, 5, 5, 6, 5, 5, 6, 6, 5, 6, 6, 6};
        scene::SBatchMetaInfo record =
            HandMadeRecord(*world.driver, world.opaque(), positions, {0, 1, 2, 3, 4, 5, 5, 6, 3}, indexType);
        // The second segment (four vertices, two triangles) first.
        record.segments.push_back(HandMadeSegment(1, 3, 7, 3, 9));
        record.segments.push_back(HandMadeSegment(0, 0, 3, 0, 3));
        const Ptr<scene::CMeshBuffer> repacked =
            scene::repackBatchSegments(record, *world.driver, video::EBU_CLIENT_MEMORY, video::EBU_CLIENT_MEMORY);
        ASSERT_NE(repacked, nullptr);
        EXPECT_NE(repacked, record.buffer);
        std::vector<uint32_t> indices;
        const uint8_t* bytes = repacked->getPrimitiveStream().indexBuffer->getClientData();
        for (uint32_t i = 0; i < 9; ++i) {
            uint32_t index = 0;
            std::memcpy(&index, bytes + i * video::getIndexTypeSize(indexType), video::getIndexTypeSize(indexType));
            indices.push_back(index);
        }
        EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6}));
        const auto* moved = reinterpret_cast<const float*>(repacked->getVertexStreams()->begin()->buffer->getClientData());
        EXPECT_EQ(std::vector<float>(moved, moved + 21),
                  (std::vector<float>{5, 5, 5, 6, 5, 5, 6, 6, 5, 6, 6, 6, 0, 0, 0, 1, 0, 0, 1, 1, 0}));
        EXPECT_EQ(record.segments[0].vertexStart, 0u);
        EXPECT_EQ(record.segments[0].indexEnd, 6u);
        EXPECT_EQ(record.segments[1].vertexStart, 4u);
        EXPECT_EQ(record.segments[1].indexStart, 6u);
    }
}

// A dynamic segment is rewritten from its source in world space; content larger than the segment's storage is
// refused and leaves the segment as it was.
TEST_F(CBatchMeshTest, UpdateSegmentContentRefusesContentLargerThanTheSegment) {
    const Ptr<video::CMaterial> material = world.opaque();
    const Ptr<scene::CMeshSceneNode> node = world.addQuad(0, 0, 5, material, 0, true);
    const Ptr<TestBatchMesh> mesh = world.compile({node.get()}, &recorder);
    ASSERT_EQ(mesh->getTotalSegmentCount(), 1u);

    const vantor::testing::BatchTestMesh eight(
        *world.driver, std::vector<float>(8 * 3, 0.0f), std::vector<float>(8 * 2, 0.0f), {0, 1, 2, 3, 4, 5});
    const scene::CMeshBuffer tooMany(eight.streams, eight.primitives);
    EXPECT_FALSE(mesh->updateSegmentContent(0, tooMany, 0xFFFFFFFF, false, material.get(), nullptr,
                                            world.driver.get()));
    const vantor::testing::BatchTestMesh twoTriangles(*world.driver, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0},
                                                      std::vector<float>(8, 0.0f), {0, 1, 2, 0, 2, 3, 0, 1, 3});
    const scene::CMeshBuffer tooManyIndices(twoTriangles.streams, twoTriangles.primitives);
    EXPECT_FALSE(mesh->updateSegmentContent(0, tooManyIndices, 0xFFFFFFFF, false, material.get(), nullptr,
                                            world.driver.get()));
    EXPECT_EQ(SegmentCorners(*mesh, 0), QuadCorners(0, 0, 5));
    EXPECT_EQ(mesh->getBatch(0).indexChanged, 0);

    // A triangle, placed by the driver's world transformation.
    const vantor::testing::BatchTestMesh triangle(*world.driver, {0, 0, 0, 2, 0, 0, 0, 2, 0},
                                                  std::vector<float>(6, 0.0f), {0, 1, 2});
    const scene::CMeshBuffer source(triangle.streams, triangle.primitives);
    vantor::core::matrix4 world3;
    world3.setTranslation({3, 0, 0});
    world.driver->setTransform(video::ETS_WORLD, world3);
    EXPECT_TRUE(mesh->updateSegmentContent(0, source, 0xFFFFFFFF, false, material.get(), nullptr, world.driver.get()));
    EXPECT_EQ(SegmentCorners(*mesh, 0), (std::vector<vector3df>{{3, 0, 0}, {5, 0, 0}, {3, 2, 0}}));
    const TestBatchMesh::Segment& segment = mesh->getSegment(0);
    EXPECT_EQ(segment.vertexEnd - segment.vertexStart, 3u);
    EXPECT_EQ(segment.vertexStorageEnd - segment.vertexStart, 4u);
    EXPECT_EQ(segment.indexStorageEnd - segment.indexStart, 6u);
    EXPECT_EQ(mesh->getBatch(0).indexChanged, 1);
}

// The segment holds its source node: the node's box stays readable after the scene let the node go.
TEST_F(CBatchMeshTest, ASourceNodeDestroyedBeforeItsBatchMeshLeavesTheSegmentsBoxReadable) {
    Ptr<scene::CMeshSceneNode> node = world.addQuad(4, 0, 5, world.opaque(), 0, true);
    world.manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    const Ptr<TestBatchMesh> mesh = world.compile({node.get()}, &recorder);
    node->remove();
    node = nullptr;
    mesh->updateBoundingBox();
    EXPECT_EQ(mesh->getSegment(0).getBox(), aabbox3df({4, 0, 5}, {5, 1, 5}));
    EXPECT_EQ(mesh->getBoundingBox(), aabbox3df({4, 0, 5}, {5, 1, 5}));
}

// A source buffer that outlives its batch mesh finds no batch: the mesh took its link back.
TEST_F(CBatchMeshTest, ABatchMeshReleasedWhileASourceBufferKeepsItsLinkLeavesTheBufferUnlinked) {
    const Ptr<scene::CMeshSceneNode> node = world.addQuad(0, 0, 5, world.opaque(), 0, true);
    const Ptr<scene::CMeshBuffer> buffer = node->getMesh()->getMeshBuffer(0);
    Ptr<TestBatchMesh> mesh = world.compile({node.get()}, &recorder);
    ASSERT_EQ(buffer->getBatch(), mesh.get());
    // Through the link the segment is hidden and shown.
    buffer->getBatch()->setSegmentVisible(buffer->getBatchSegment(), false);
    EXPECT_FALSE(mesh->getSegment(0).isVisible());
    mesh = nullptr;
    EXPECT_EQ(buffer->getBatch(), nullptr);
    EXPECT_EQ(buffer->getBatchSegment(), nullptr);
    // The node that shows the buffer again finds nothing to set up.
    node->onVisibilityChanged(true);
}

// Every batch's own renderer (and the batch driver's batching renderer) leaves the renderer manager with its
// owner, so that level after level of batching does not pile renderers up.
TEST_F(CBatchMeshTest, TheBatchesOwnRenderersLeaveTheManagerWithTheMesh) {
    video::CMaterialRendererManager& renderers = *world.driver->getMaterialRendererManager();
    const Ptr<video::CMaterial> red = world.opaque("red");
    vantor::testing::setDiffuse(*red, video::SColor(0xFFFF0000));
    const Ptr<scene::CMeshSceneNode> a = world.addQuad(0, 0, 5, world.opaque(), 0);
    const Ptr<scene::CMeshSceneNode> b = world.addQuad(2, 0, 5, red, 1);
    const uint16_t before = renderers.getMaterialRendererCount();
    Ptr<TestBatchMesh> mesh = world.compile({a.get(), b.get()}, &recorder);
    ASSERT_EQ(mesh->getBatchCount(), 2u);
    EXPECT_EQ(renderers.getMaterialRendererCount(), before + 2);
    const Ptr<video::CMaterial> kept = mesh->getMaterial(1);
    mesh = nullptr;
    // A renderer whose material someone still holds stays.
    EXPECT_EQ(renderers.getMaterialRendererCount(), before + 1);
    EXPECT_EQ(renderers.getMaterialRendererID(kept->getMaterialRenderer()->getName()),
              kept->getMaterialRenderer()->getID());
}

} // namespace

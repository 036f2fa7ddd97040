/*
 * Checks how a triangle list is turned into a list of edges that know the triangles on either
 * side. The helpers pack positions and 16-bit indices into a mesh buffer in client memory; a test
 * hands it to a CMeshConnectivity, calls build and then reads triangles and edges. With
 * build(true), vertices at the same position are joined first, so seams between faces close; with
 * build(false) the indices count as they are. The meshes range from a closed cube to lists that
 * are too short, share an edge too often or point outside their buffers.
 */
#include "vantor/scene/CMeshConnectivity.h"

#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using vantor::Ptr;
using vantor::scene::CMeshBuffer;
using vantor::scene::CMeshConnectivity;
using namespace vantor::video;

namespace {

// A buffer in client memory only.
class ConnectivityTestBuffer : public IBuffer {
public:
    ConnectivityTestBuffer(const void* bytes, uint32_t size)
        : IBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, size, new uint8_t[size](), true) {
        // The bytes are copied because the source may be gone before the buffer: the padded index
        // vector in makeTriangleList ends with that function.
        std::memcpy(getClientData(), bytes, size);
    }
    void bindImpl(uint32_t, uint32_t) override {}
    void unbindImpl(uint32_t, uint32_t) override {}
    void* mapImpl(uint32_t) override { return nullptr; }
    void unmapImpl() override {}
    void* getDeviceMapping() const override { return nullptr; }
    Ptr<IBuffer> cloneImpl() override { return nullptr; }
    void subDataImpl(uint32_t, uint32_t, const void*, uint32_t, uint32_t) override {}
};

using Position = std::array<float, 3>;

Ptr<CMeshBuffer> makeTriangleList(const std::vector<Position>& positions, const std::vector<uint16_t>& indices) {
    const Ptr<CVertexStreams> streams = CVertexStreams::allocate(1);
    SVertexStream& stream = (*streams)[0];
    stream.buffer = Ptr<IBuffer>(new ConnectivityTestBuffer(positions.data(), uint32_t(positions.size() * 12)));
    stream.componentType = EVAVT_FLOAT;
    stream.componentCount = 3;
    stream.stride = 12;
    streams->setVertexCount(uint32_t(positions.size()));
    CPrimitiveStream primitives;
    // Two bytes of padding in front of the indices, skipped by the index offset.
    std::vector<uint16_t> padded{0xFFFF};
    padded.insert(padded.end(), indices.begin(), indices.end());
    primitives.indexBuffer = Ptr<IBuffer>(new ConnectivityTestBuffer(padded.data(), uint32_t(padded.size() * 2)));
    // The offset counts bytes, so 2 skips one 16-bit index. If it were ignored, the triangles
    // would start with 0xFFFF and be shifted by one. The count below leaves the padding out.
    primitives.indexOffset = 2;
    primitives.count = uint32_t(indices.size());
    primitives.indexType = EIT_16BIT;
    return Ptr<CMeshBuffer>(new CMeshBuffer(streams, primitives));
}

// Corner i of the unit cube sits at (i & 1, i >> 1 & 1, i >> 2); its six faces as quads of corners.
Position cubeCorner(uint16_t corner) {
    // Corner 5 is binary 101 and gives (1, 0, 1).
    return {float(corner & 1), float(corner >> 1 & 1), float(corner >> 2)};
}
// Neighbours within a row differ in one bit, so a row walks around its face along the cube's
// sides. Two faces run through their common side in opposite directions: 0 to 1 in the first, 1 to
// 0 in the third.
constexpr uint16_t kCubeFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};

std::vector<uint16_t> quadTriangles(const uint16_t (&quad)[4]) {
    // Both triangles share the diagonal from quad[0] to quad[2]: the face 0, 1, 3, 2 becomes (0,
    // 1, 3) and (0, 3, 2).
    return {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
}

size_t countEdgesWithFaces(const CMeshConnectivity& connectivity, uint16_t faceCount) {
    const auto& edges = connectivity.getEdges();
    return size_t(std::count_if(edges.begin(), edges.end(), [faceCount](const CMeshConnectivity::SEdge& edge) {
        return edge.faceCount == faceCount;
    }));
}

TEST(CMeshConnectivity, ClosedCubeHasEighteenEdgesEachSharedByTwoTriangles) {
    std::vector<Position> corners;
    for (uint16_t corner = 0; corner < 8; ++corner) {
        corners.push_back(cubeCorner(corner));
    }
    std::vector<uint16_t> indices;
    for (const auto& face : kCubeFaces) {
        const std::vector<uint16_t> triangles = quadTriangles(face);
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }
    CMeshConnectivity connectivity(makeTriangleList(corners, indices));
    connectivity.build(true);
    ASSERT_EQ(connectivity.getTriangleCount(), 12u);
    // The eight corners have different positions, so welding finds nothing to join and the indices
    // come out unchanged.
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), connectivity.getTriangles()));
    EXPECT_EQ(connectivity.getEdges().size(), 18u); // 12 sides and 6 diagonals
    // The 12 triangles have 36 sides in total; on a closed surface they pair up into 18 edges.
    EXPECT_EQ(countEdgesWithFaces(connectivity, 2), 18u);

    // The first edge is (0, 1) of triangle 0, shared with triangle 5 (0, 5, 1).
    const CMeshConnectivity::SEdge& first = connectivity.getEdges().front();
    EXPECT_EQ(first.first, 0);
    EXPECT_EQ(first.second, 1);
    EXPECT_EQ(first.faces[0], 0);
    EXPECT_EQ(first.faces[1], 5);
}

TEST(CMeshConnectivity, WeldingJoinsACubeWhoseFacesHaveTheirOwnVertices) {
    // Four vertices per face at the corners' positions: every side is a split seam.
    std::vector<Position> positions;
    std::vector<uint16_t> indices;
    for (uint16_t face = 0; face < 6; ++face) {
        uint16_t quad[4];
        for (uint16_t k = 0; k < 4; ++k) {
            // The size is read before push_back, so it is the index of the vertex about to be
            // added.
            quad[k] = uint16_t(positions.size());
            positions.push_back(cubeCorner(kCubeFaces[face][k]));
        }
        const std::vector<uint16_t> triangles = quadTriangles(quad);
        indices.insert(indices.end(), triangles.begin(), triangles.end());
    }

    CMeshConnectivity welded(makeTriangleList(positions, indices));
    welded.build(true);
    EXPECT_EQ(welded.getEdges().size(), 18u);
    EXPECT_EQ(countEdgesWithFaces(welded, 2), 18u);
    // Face 2 starts at vertex 8, at corner 0's position: welded to vertex 0, the first with that position.
    EXPECT_EQ(welded.getTriangles()[12], 0);

    CMeshConnectivity split(makeTriangleList(positions, indices));
    split.build(false);
    EXPECT_EQ(split.getEdges().size(), 30u); // each face alone: 4 sides and its diagonal
    // The six diagonals have two triangles each and the 24 sides one, which again accounts for 36
    // triangle sides. Without welding, equal positions on neighbouring faces do not count as a
    // shared side.
    EXPECT_EQ(countEdgesWithFaces(split, 2), 6u);
    EXPECT_EQ(countEdgesWithFaces(split, 1), 24u);
}

TEST(CMeshConnectivity, SmallAndOverfullMeshes) {
    const std::vector<Position> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};

    // Two indices do not make a triangle; the build must leave empty lists.
    CMeshConnectivity tooShort(makeTriangleList(positions, {0, 1}));
    tooShort.build(true);
    EXPECT_EQ(tooShort.getTriangleCount(), 0u);
    EXPECT_TRUE(tooShort.getEdges().empty());

    // Two triangles sharing (0, 1): 5 edges.
    CMeshConnectivity pair(makeTriangleList(positions, {0, 1, 2, 1, 0, 3}));
    // The second triangle names the shared side as (1, 0), the first as (0, 1). Direction does not
    // matter, so the 6 sides give 5 edges.
    pair.build(true);
    EXPECT_EQ(pair.getEdges().size(), 5u);
    EXPECT_EQ(countEdgesWithFaces(pair, 2), 1u);

    // A fan of three triangles around (0, 1): one warning, the first two triangles kept.
    vantor::testing::ScopedCapturingLogSink log;
    CMeshConnectivity fan(makeTriangleList(positions, {0, 1, 2, 1, 0, 3, 0, 1, 4}));
    fan.build(true);
    ASSERT_EQ(log->messages.size(), 1u);
    EXPECT_EQ(log->messages[0].level, vantor::ELL_ERROR);
    EXPECT_EQ(log->messages[0].text,
              "Edge Warning : An edge have more than 2 faces, it might gives unexpected results.");
    const CMeshConnectivity::SEdge& shared = fan.getEdges().front();
    EXPECT_EQ(shared.faceCount, 2);
    EXPECT_EQ(shared.faces[0], 0);
    EXPECT_EQ(shared.faces[1], 1);
    // The third triangle is left out of the shared edge only. Its other two sides are still
    // recorded: 1 shared edge and 3 * 2 others make 7.
    EXPECT_EQ(fan.getEdges().size(), 7u);
}

TEST(CMeshConnectivity, IndicesOutsideTheBuffersAreNotRead) {
    const std::vector<Position> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 900 has no vertex: it stays unwelded. The count claims more indices than the buffer holds.
    Ptr<CMeshBuffer> buffer = makeTriangleList(positions, {0, 1, 900, 2, 1, 0});
    CPrimitiveStream primitives = buffer->getPrimitiveStream();
    // The stream was copied, so the first buffer keeps its count of 6. Behind the 2 bytes of
    // padding the index buffer holds 12 bytes, that is 6 indices, and the build has to stop after
    // 2 triangles.
    primitives.count = 1000;
    CMeshConnectivity connectivity(Ptr<CMeshBuffer>(new CMeshBuffer(buffer->getVertexStreams(), primitives)));
    connectivity.build(true);
    ASSERT_EQ(connectivity.getTriangleCount(), 2u);
    EXPECT_EQ(connectivity.getTriangles()[2], 900);
}

} // namespace

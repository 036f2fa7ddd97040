/*
 * Tests cutting an indexed triangle draw into smaller draws, one per spatial cluster. Data goes
 * through computeTriangleBoxes, then clusterByGrid, then makeClusterChunks, and the chunks are
 * compared with the source triangle by triangle. ChunkTestGrid supplies a flat grid whose colours
 * number its vertices, while chunkVertex and chunkIndex read source and chunks back from client
 * memory in the same way. Two further tests feed in draws that must be refused before any
 * clustering: indices beyond their buffer, no index buffer, and positions that are not finite or
 * are too large.
 */
#include "vantor/video/CNullDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/makeBatchChunks.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <set>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using namespace vantor::video;

constexpr uint32_t kChunkMask = 1u << EVA_POSITION | 1u << EVA_COLOR0;

// A side x side grid of quads in the plane y = 0 (two triangles each) with a colour per vertex, its positions
// and colours interleaved in one buffer (stride 16) or kept in two.
struct ChunkTestGrid {
    // A side of 4 gives 5 * 5 = 25 vertices and 4 * 4 * 2 = 32 triangles. Indices are 16 bits
    // wide, so (side + 1) squared must not exceed 65536.
    ChunkTestGrid(IVideoDriver& driver, int side, bool interleaved) {
        const int perRow = side + 1;
        std::vector<float> positions;
        std::vector<uint32_t> colors;
        for (int x = 0; x < perRow; ++x) {
            for (int z = 0; z < perRow; ++z) {
                positions.insert(positions.end(), {float(x), 0.0f, float(z)});
                // The low bits hold the vertex number, so a colour that ends up beside the wrong
                // position is noticed.
                colors.push_back(0xFF000000u | uint32_t(x * perRow + z));
            }
        }
        std::vector<uint16_t> indices;
        for (int x = 0; x < side; ++x) {
            for (int z = 0; z < side; ++z) {
                // Vertices are numbered along z first: a is the corner (x, z), a + 1 is (x, z + 1)
                // and b is (x + 1, z). With a side of 4 the first quad has a = 0 and b = 5, which
                // gives the triangles 0, 5, 6 and 0, 6, 1.
                const auto a = uint16_t(x * perRow + z);
                const auto b = uint16_t(a + perRow);
                indices.insert(indices.end(), {a, b, uint16_t(b + 1), a, uint16_t(b + 1), uint16_t(a + 1)});
            }
        }
        const auto vertexCount = uint32_t(perRow * perRow);
        streams = CVertexStreams::allocate(kChunkMask);
        SVertexStreamData data[2];
        data[0].componentType = EVAVT_FLOAT;
        data[0].componentCount = 3;
        data[1].componentType = EVAVT_UNSIGNED_BYTE;
        data[1].componentCount = 4;
        if (interleaved) {
            std::vector<uint8_t> bytes(vertexCount * 16);
            for (uint32_t v = 0; v < vertexCount; ++v) {
                std::memcpy(&bytes[v * 16], &positions[v * 3], 12);
                std::memcpy(&bytes[v * 16 + 12], &colors[v], 4);
            }
            // Both streams refer to the same buffer and differ only in offset: the colour starts
            // at byte 12, behind the three position floats.
            data[0].buffer = data[1].buffer = buffer(driver, EBT_VERTEX, bytes.data(), uint32_t(bytes.size()));
            data[0].stride = data[1].stride = 16;
            data[1].offset = 12;
        } else {
            data[0].buffer = buffer(driver, EBT_VERTEX, positions.data(), vertexCount * 12);
            data[0].stride = 12;
            data[1].buffer = buffer(driver, EBT_VERTEX, colors.data(), vertexCount * 4);
            data[1].stride = 4;
        }
        streams->setStreams(data, kChunkMask, false);
        streams->setVertexCount(vertexCount);
        primitives.indexBuffer = buffer(driver, EBT_INDEX, indices.data(), uint32_t(indices.size() * 2));
        primitives.count = uint32_t(indices.size());
        primitives.endVertex = vertexCount;
        primitives.indexType = EIT_16BIT;
        primitives.primitiveType = EPT_TRIANGLES;
    }
    // Makes a client-memory buffer from a copy of the bytes. The buffer is created empty and then
    // given a new heap array through reset, because the callers pass local vectors that are gone
    // once the constructor returns.
    static Ptr<IBuffer> buffer(IVideoDriver& driver, E_BUFFER_TYPE type, const void* bytes, uint32_t size) {
        Ptr<IBuffer> made = driver.createBuffer(type, EBU_CLIENT_MEMORY, 0, nullptr, true);
        auto* copy = new uint8_t[size];
        std::memcpy(copy, bytes, size);
        made->reset(size, copy, true, false);
        return made;
    }

    Ptr<CVertexStreams> streams;
    CPrimitiveStream primitives;
};

// Position and colour of vertex v of a stream set.
std::pair<vector3df, uint32_t> chunkVertex(const CVertexStreams& streams, uint32_t vertex) {
    const SVertexStream& position = *streams.findStream(EVA_POSITION);
    const SVertexStream& color = *streams.findStream(EVA_COLOR0);
    vector3df p;
    uint32_t c;
    std::memcpy(&p, position.buffer->getClientData() + position.offset + vertex * position.stride, 12);
    std::memcpy(&c, color.buffer->getClientData() + color.offset + vertex * color.stride, 4);
    return {p, c};
}

// Works for 16-bit indices only: indexOffset is added as bytes, and each index takes two.
uint16_t chunkIndex(const CPrimitiveStream& primitives, uint32_t i) {
    uint16_t index;
    std::memcpy(&index, primitives.indexBuffer->getClientData() + primitives.indexOffset + 2 * i, 2);
    return index;
}

// Runs the whole path for both source layouts. Cells of size 2 divide the 4 x 4 quads into four
// blocks of 8 triangles, so four chunks of 24 indices are expected.
TEST(MakeBatchChunks, ChunksKeepEachTrianglesVerticesAndOnlyThoseTheyUse) {
    const Ptr<IVideoDriver> driver(new CNullDriver(nullptr, {64, 64}));
    for (const bool interleaved : {true, false}) {
        const ChunkTestGrid grid(*driver, 4, interleaved);
        uint32_t smallest = 0;
        EXPECT_EQ(isInterleavedLayout(*grid.streams, smallest), interleaved);

        std::vector<vantor::core::SKdBoxElement> elements;
        vantor::core::aabbox3df bounds = vantor::core::aabbox3df::empty();
        ASSERT_TRUE(computeTriangleBoxes(*grid.streams, grid.primitives, elements, bounds));
        ASSERT_EQ(elements.size(), 32u);
        EXPECT_EQ(bounds, vantor::core::aabbox3df({0, 0, 0}, {4, 0, 4}));
        // Triangle 1 has the corners 0, 6 and 1, which are (0, 0), (1, 1) and (0, 1) in x and z,
        // so its box covers the whole first quad.
        EXPECT_EQ(elements[1].second, vantor::core::aabbox3df({0, 0, 0}, {1, 0, 1}));

        SClusterTable clusters;
        clusterByGrid(elements, vector3df(2.0f), clusters);
        ASSERT_EQ(clusters.size(), 4u);
        std::vector<SBatchChunk> chunks;
        makeClusterChunks(*driver, *grid.streams, grid.primitives, clusters, chunks);
        ASSERT_EQ(chunks.size(), 4u);

        // Chunks come in the order of the cluster table. Walking both together pairs each chunk
        // with the triangle numbers it was made from.
        auto cluster = clusters.begin();
        for (const auto& [streams, primitives] : chunks) {
            const std::vector<unsigned int>& triangles = (cluster++)->second;
            ASSERT_EQ(primitives.count, 3 * triangles.size());
            EXPECT_EQ(primitives.indexType, EIT_16BIT);
            // Twelve bytes of position and four of colour: a chunk is interleaved in a single
            // buffer even when the source kept its streams in two.
            EXPECT_EQ(streams->findStream(EVA_POSITION)->stride, 16u);
            EXPECT_TRUE(streams->isSingleBuffer());
            // A 2 x 2 block of quads uses the 9 vertices of its corners once each.
            EXPECT_EQ(streams->getVertexCount(), 9u);
            EXPECT_EQ(primitives.endVertex, 9u);
            for (uint32_t t = 0; t < triangles.size(); ++t) {
                for (uint32_t corner = 0; corner < 3; ++corner) {
                    // Vertices are renumbered inside a chunk, so the indices themselves cannot be
                    // compared. Instead, each corner must lead to the same position and colour as
                    // the same corner of the source triangle, which also requires that triangles
                    // and corners keep their order.
                    const uint16_t source = chunkIndex(grid.primitives, 3 * triangles[t] + corner);
                    EXPECT_EQ(chunkVertex(*streams, chunkIndex(primitives, 3 * t + corner)),
                              chunkVertex(*grid.streams, source))
                        << "triangle " << triangles[t] << " corner " << corner;
                }
            }
        }
    }
}

// The 2 x 2 grid holds 24 indices in 48 bytes, while a count of 300 would need 600. Neither
// refusal may leave a box in the list.
TEST(MakeBatchChunks, UnreadableDrawsGiveNoBoxes) {
    const Ptr<IVideoDriver> driver(new CNullDriver(nullptr, {64, 64}));
    ChunkTestGrid grid(*driver, 2, true);
    std::vector<vantor::core::SKdBoxElement> elements;
    vantor::core::aabbox3df bounds = vantor::core::aabbox3df::empty();
    // More indices than the index buffer holds.
    grid.primitives.count = 300;
    EXPECT_FALSE(computeTriangleBoxes(*grid.streams, grid.primitives, elements, bounds));
    grid.primitives.indexBuffer = nullptr;
    EXPECT_FALSE(computeTriangleBoxes(*grid.streams, grid.primitives, elements, bounds));
    EXPECT_TRUE(elements.empty());
}

// The value -3e30 is finite, so it tests the limit on size rather than the check for NaN and
// infinity. A refused draw must give no boxes and log exactly one message.
TEST(MakeBatchChunks, ADrawWithAPositionThatIsNotFiniteOrOutOfRangeIsNotCut) {
    const Ptr<IVideoDriver> driver(new CNullDriver(nullptr, {64, 64}));
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -3e30f};
    for (const float value : values) {
        vantor::testing::ScopedCapturingLogSink sink;
        // The grid is built anew for each value, because the vertex is overwritten in the grid's
        // own buffer.
        ChunkTestGrid grid(*driver, 2, true);
        // Vertex 4 (the grid's middle) is a corner of triangles 0, 1, 2 ...; its y becomes the value.
        std::memcpy(grid.streams->findStream(EVA_POSITION)->buffer->getClientData() + 4 * 16 + 4, &value, 4);
        std::vector<vantor::core::SKdBoxElement> elements;
        vantor::core::aabbox3df bounds = vantor::core::aabbox3df::empty();
        EXPECT_FALSE(computeTriangleBoxes(*grid.streams, grid.primitives, elements, bounds)) << value;
        EXPECT_TRUE(elements.empty());
        EXPECT_EQ(sink->messages.size(), 1u);
    }
}

} // namespace

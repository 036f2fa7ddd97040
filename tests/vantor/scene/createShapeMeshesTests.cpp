/*
 * Builds cube and sphere meshes with a null driver and checks the vertex and index data read back
 * from their client memory. The first three tests ask for the full attribute set and copy the
 * mesh's buffer into a BufferContents, whose floats() then finds an attribute by vertex number and
 * byte offset. The last test asks for fewer attributes and reads the streams directly.
 */
#include "vantor/scene/CMesh.h"
#include "vantor/scene/createShapeMeshes.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/SMapBufferScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using vantor::Ptr;
using namespace vantor::video;
using vantor::scene::CMesh;
using vantor::scene::CMeshBuffer;
using vantor::scene::createCubeMesh;
using vantor::scene::createSphereMesh;

constexpr uint32_t kShapeMask = 0x30003; // position, TexCoord0, Normal, Color0

struct ShapeMeshTest : ::testing::Test {
    Ptr<IVideoDriver> driver{new CNullDriver(nullptr, {64, 64})};
};

// The vertex bytes and 16-bit indices of a mesh's only buffer.
struct BufferContents {
    // Stream 0 alone supplies the stride and the bytes of all attributes, which works only for a
    // mesh whose streams are interleaved in one buffer.
    explicit BufferContents(const CMesh& mesh) : buffer(mesh.getMeshBuffer(0)) {
        const CVertexStreams& streams = *buffer->getVertexStreams();
        const SVertexStream& position = streams[0];
        stride = position.stride;
        vertices.assign(position.buffer->getClientData(),
                        position.buffer->getClientData() + position.buffer->getSize());
        const CPrimitiveStream& primitives = buffer->getPrimitiveStream();
        indices.resize(primitives.count);
        // Two bytes are copied per index, so the mesh must use EIT_16BIT; wider indices would come
        // out cut in half.
        std::memcpy(indices.data(), primitives.indexBuffer->getClientData(), primitives.count * 2);
    }
    // With a stride of 36, vertex 5 at offset 12 is byte 192. The pointer leads into vertices, so
    // it must not outlive this object.
    const float* floats(uint32_t vertex, uint32_t offset) const {
        return reinterpret_cast<const float*>(vertices.data() + vertex * stride + offset);
    }

    Ptr<CMeshBuffer> buffer;
    uint32_t stride = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

TEST_F(ShapeMeshTest, CubeInterleavesItsAttributesAndSpansItsSize) {
    const Ptr<CMesh> cube = createCubeMesh(kShapeMask, driver.get(), 2.0f, EBU_CLIENT_MEMORY);
    ASSERT_EQ(cube->getMeshBufferCount(), 1u);
    EXPECT_EQ(cube->getBoundingBox(), vantor::core::aabbox3df({-1, -1, -1}, {1, 1, 1}));
    const BufferContents contents(*cube);
    const CVertexStreams& streams = *contents.buffer->getVertexStreams();
    // Position at 0, TexCoord0 at 12, normal at 20, Color0 at 32: 36 bytes a vertex.
    ASSERT_EQ(streams.getStreamCount(), 4u);
    EXPECT_EQ(contents.stride, 36u);
    const uint32_t offsets[4] = {0, 12, 20, 32};
    for (uint32_t stream = 0; stream < 4; ++stream) {
        EXPECT_EQ(streams[stream].offset, offsets[stream]);
    }
    // Six faces of four corners. Faces cannot share a corner, because each needs its own normal
    // there.
    EXPECT_EQ(streams.getVertexCount(), 24u);
    const CPrimitiveStream& primitives = contents.buffer->getPrimitiveStream();
    EXPECT_EQ(primitives.indexType, EIT_16BIT);
    EXPECT_EQ(primitives.primitiveType, EPT_TRIANGLES);
    EXPECT_EQ(primitives.endVertex, 24u);
    ASSERT_EQ(contents.indices.size(), 36u);
    // Face 1 (+X): vertices 4 to 7, as (4, 5, 6) and (4, 6, 7).
    EXPECT_EQ(std::vector<uint16_t>(contents.indices.begin() + 6, contents.indices.begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
    // Vertex 5: (0.5, 0.5, -0.5) x 2, u, v (1, 0), normal +X, white.
    const float* position = contents.floats(5, 0);
    EXPECT_EQ((std::vector<float>{position[0], position[1], position[2]}), (std::vector<float>{1, 1, -1}));
    EXPECT_EQ(contents.floats(5, 12)[0], 1.0f);
    EXPECT_EQ(contents.floats(5, 12)[1], 0.0f);
    EXPECT_EQ(contents.floats(5, 20)[0], 1.0f);
    EXPECT_EQ(std::memcmp(contents.vertices.data() + 5 * 36 + 32, "\xFF\xFF\xFF\xFF", 4), 0);
}

TEST_F(ShapeMeshTest, SphereSegmentCountsAreClampedAndIndicesStayBelow32768) {
    // The first pair is asked for, the second must come out. Counts of 1 are raised to 2. Where
    // the vertices would be too many, one count is lowered: 200 columns leave room for 163 rings,
    // since 163 * 201 + 2 = 32765 and one more ring would make 32966. Likewise 120 rings leave
    // room for 272 columns, with 32762 vertices.
    const struct {
        uint32_t x, y;
        uint32_t columns, rings;
    } cases[] = {{1, 1, 2, 2}, {16, 16, 16, 16}, {200, 200, 200, 163}, {300, 120, 272, 120}};
    for (const auto& c : cases) {
        const Ptr<CMesh> sphere = createSphereMesh(kShapeMask, driver.get(), 5.0f, c.x, c.y, EBU_CLIENT_MEMORY);
        const BufferContents contents(*sphere);
        // A ring has one vertex more than it has columns, for the seam, and the poles add two: 2 x
        // 2 segments give 2 * 3 + 2 = 8.
        const uint32_t vertexCount = c.rings * (c.columns + 1) + 2;
        EXPECT_EQ(contents.buffer->getVertexStreams()->getVertexCount(), vertexCount) << c.x << "x" << c.y;
        // The rings - 1 bands between rings take six indices per column and the two caps three
        // each, together columns * rings * 6. For 2 x 2 that is 24.
        EXPECT_EQ(contents.indices.size(), size_t{c.columns} * c.rings * 6) << c.x << "x" << c.y;
        uint16_t highest = 0;
        for (const uint16_t index : contents.indices) {
            highest = std::max(highest, index);
        }
        EXPECT_EQ(highest, vertexCount - 1) << c.x << "x" << c.y;
        EXPECT_LT(highest, 32768) << c.x << "x" << c.y;
    }
}

TEST_F(ShapeMeshTest, SphereVerticesLieOnItsSurfaceWithASeamAndPoles) {
    const Ptr<CMesh> sphere = createSphereMesh(kShapeMask, driver.get(), 5.0f, 16, 16, EBU_CLIENT_MEMORY);
    const BufferContents contents(*sphere);
    EXPECT_NEAR(sphere->getBoundingBox().MaxEdge.Y, 5.0f, 1e-5f);
    EXPECT_NEAR(sphere->getBoundingBox().MinEdge.X, -5.0f, 1e-3f);
    // Sixteen columns and the seam vertex: ring r starts at vertex 17 * r, and the poles are
    // vertices 272 and 273.
    const uint32_t pitch = 17;
    for (uint32_t vertex = 0; vertex < 16 * pitch + 2; ++vertex) {
        const float* p = contents.floats(vertex, 0);
        const float* n = contents.floats(vertex, 20);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 5.0f, 1e-4f) << vertex;
        EXPECT_NEAR(n[1] * 5.0f, p[1], 1e-4f) << vertex;
        EXPECT_EQ(std::memcmp(contents.vertices.data() + vertex * 36 + 32, "\xFF\xFF\xFF\x64", 4), 0) << vertex;
    }
    // Each ring's seam vertex repeats its first vertex at u = 1; v runs with the polar angle.
    for (uint32_t ring = 0; ring < 16; ++ring) {
        const uint32_t first = ring * pitch;
        // Twelve bytes are the three position floats, compared bit for bit because even a rounding
        // difference would open a gap along the seam.
        EXPECT_EQ(std::memcmp(contents.floats(first + 16, 0), contents.floats(first, 0), 12), 0) << ring;
        EXPECT_EQ(contents.floats(first + 16, 12)[0], 1.0f) << ring;
        EXPECT_NEAR(contents.floats(first, 12)[1], (ring + 1) / 16.0f, 1e-5f) << ring;
    }
    // North pole (0, 5, 0) at v = 0, south pole (0, -5, 0) at v = 1.
    EXPECT_EQ(contents.floats(16 * pitch, 0)[1], 5.0f);
    EXPECT_EQ(contents.floats(16 * pitch, 12)[1], 0.0f);
    EXPECT_EQ(contents.floats(16 * pitch + 1, 0)[1], -5.0f);
    EXPECT_EQ(contents.floats(16 * pitch + 1, 12)[1], 1.0f);
    // Every triangle winds the same way seen from outside, caps included. The last ring lies on the south pole
    // (its polar angle reaches pi), so the triangles down to it are degenerate and left out.
    int outward = 0;
    int inward = 0;
    for (size_t i = 0; i < contents.indices.size(); i += 3) {
        const float* a = contents.floats(contents.indices[i], 0);
        const float* b = contents.floats(contents.indices[i + 1], 0);
        const float* c = contents.floats(contents.indices[i + 2], 0);
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const float normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
        // The squared length of this cross product is four times the squared area, so it is close
        // to zero when two corners coincide at the pole.
        if (normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2] < 1e-6f) {
            continue;
        }
        // The sum of the corners points from the sphere's centre out through the triangle, so a
        // positive dot product means that the normal faces outward.
        const float side =
            normal[0] * (a[0] + b[0] + c[0]) + normal[1] * (a[1] + b[1] + c[1]) + normal[2] * (a[2] + b[2] + c[2]);
        (side > 0 ? outward : inward) += 1;
    }
    // Either winding passes; only a mixture of the two fails.
    EXPECT_TRUE(outward == 0 || inward == 0) << outward << " outward, " << inward << " inward";
}

TEST_F(ShapeMeshTest, AttributesLeftOutOfTheMaskAreNotWritten) {
    const uint32_t mask = 1u << EVA_POSITION | 1u << EVA_NORMAL;
    for (const Ptr<CMesh>& mesh :
         std::vector<Ptr<CMesh>>{createCubeMesh(mask, driver.get(), 1.0f, EBU_STATIC),
                                 createSphereMesh(mask, driver.get(), 1.0f, 4, 4, EBU_STATIC)}) {
        const CVertexStreams& streams = *mesh->getMeshBuffer(0)->getVertexStreams();
        EXPECT_EQ(streams.getStreamCount(), 2u);
        EXPECT_EQ(streams[0].stride, 24u);
        EXPECT_EQ(streams[0].buffer->getUsage(), EBU_STATIC);
        EXPECT_EQ(streams[0].buffer->getSize(), streams.getVertexCount() * 24);
        // The normal follows the position directly: the cube's first vertex faces -Z.
        const float* normal = reinterpret_cast<const float*>(streams[1].buffer->getClientData() + streams[1].offset);
        EXPECT_EQ(streams[1].offset, 12u);
        // The absolute components of a unit vector add up to at least 1 whichever way it points,
        // so one check serves both shapes.
        EXPECT_EQ(std::fabs(normal[0]) + std::fabs(normal[1]) + std::fabs(normal[2]) > 0.99f, true);
    }
}

} // namespace

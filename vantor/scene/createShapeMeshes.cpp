/*
 * Builds cube and sphere meshes by calculation, as 16-bit triangle lists. Both creators settle the
 * vertex and index counts first, have createMeshBuffer allocate zeroed storage of that size, fill
 * it through mapped memory and then wrap the buffer in a mesh. The generators produce full
 * vertices whatever the mask, and SShapeVertexWriter drops the attributes the buffer lacks. The
 * counts must match what the fill code writes, since neither the index cursor nor the vertex
 * writer checks a bound.
 */
#include "vantor/scene/createShapeMeshes.h"

#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SMapBufferScope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace vantor::scene {

namespace {

struct SShapeVertex {
    float position[3];
    float normal[3];
    float u;
    float v;
};

// Writes the attributes of one vertex into whichever streams are mapped.
class SShapeVertexWriter {
public:
    explicit SShapeVertexWriter(const CMeshBuffer& buffer) {
        mapMeshBufferStreams(buffer, m_position, m_texCoord, m_normal, m_color, video::IBuffer::kAccessWrite);
    }

    bool isMapped() const { return m_position.data != nullptr; }

    // Copies raw bytes without looking at a stream's format, so position and normal must be stored
    // as three floats, the texture coordinate as two floats and the colour as four bytes.
    void write(uint32_t index, const SShapeVertex& vertex, uint32_t color) {
        put(m_position, index, vertex.position, sizeof vertex.position);
        put(m_normal, index, vertex.normal, sizeof vertex.normal);
        const float uv[2] = {vertex.u, vertex.v};
        put(m_texCoord, index, uv, sizeof uv);
        put(m_color, index, &color, sizeof color);
    }

private:
    static void put(const video::SMappedVertexStream& stream, uint32_t index, const void* value, std::size_t size) {
        if (stream.data != nullptr) {
            // The index is widened first so that the byte offset is not computed in 32 bits;
            // memcpy copes with any alignment the stride gives.
            std::memcpy(stream.data + std::size_t{index} * stream.stream->stride, value, size);
        }
    }

    video::SMappedVertexStream m_position;
    video::SMappedVertexStream m_texCoord;
    video::SMappedVertexStream m_normal;
    video::SMappedVertexStream m_color;
};

// Colours as their bytes in memory: red, green, blue, alpha.
constexpr uint32_t kWhite = 0xFFFFFFFF;
// On a little-endian machine the top byte is stored last and becomes the alpha: 0x64 is 100 of
// 255, about 39 percent.
constexpr uint32_t kTranslucentWhite = 0x64FFFFFF;

// The unit cube: four vertices per face, faces -Z, +X, +Z, -X, +Y, -Y.
constexpr SShapeVertex kCubeVertices[24] = {
    {{-0.5f, -0.5f, -0.5f}, {0, 0, -1}, 1, 1}, {{-0.5f, 0.5f, -0.5f}, {0, 0, -1}, 1, 0},
    {{0.5f, 0.5f, -0.5f}, {0, 0, -1}, 0, 0},   {{0.5f, -0.5f, -0.5f}, {0, 0, -1}, 0, 1},
    {{0.5f, -0.5f, -0.5f}, {1, 0, 0}, 1, 1},   {{0.5f, 0.5f, -0.5f}, {1, 0, 0}, 1, 0},
    {{0.5f, 0.5f, 0.5f}, {1, 0, 0}, 0, 0},     {{0.5f, -0.5f, 0.5f}, {1, 0, 0}, 0, 1},
    {{0.5f, -0.5f, 0.5f}, {0, 0, 1}, 1, 1},    {{0.5f, 0.5f, 0.5f}, {0, 0, 1}, 1, 0},
    {{-0.5f, 0.5f, 0.5f}, {0, 0, 1}, 0, 0},    {{-0.5f, -0.5f, 0.5f}, {0, 0, 1}, 0, 1},
    {{-0.5f, -0.5f, 0.5f}, {-1, 0, 0}, 1, 1},  {{-0.5f, 0.5f, 0.5f}, {-1, 0, 0}, 1, 0},
    {{-0.5f, 0.5f, -0.5f}, {-1, 0, 0}, 0, 0},  {{-0.5f, -0.5f, -0.5f}, {-1, 0, 0}, 0, 1},
    {{0.5f, 0.5f, 0.5f}, {0, 1, 0}, 1, 1},     {{0.5f, 0.5f, -0.5f}, {0, 1, 0}, 1, 0},
    {{-0.5f, 0.5f, -0.5f}, {0, 1, 0}, 0, 0},   {{-0.5f, 0.5f, 0.5f}, {0, 1, 0}, 0, 1},
    {{-0.5f, -0.5f, -0.5f}, {0, -1, 0}, 1, 1}, {{0.5f, -0.5f, -0.5f}, {0, -1, 0}, 1, 0},
    {{0.5f, -0.5f, 0.5f}, {0, -1, 0}, 0, 0},   {{-0.5f, -0.5f, 0.5f}, {0, -1, 0}, 0, 1},
};

// Splits the four vertices of a face, b to b+3, into the triangles (b, b+1, b+2) and (b, b+2,
// b+3); face 2 gives 8, 9, 10 and 8, 10, 11. The winding follows the vertex order in
// kCubeVertices, so reversing a face there flips it.
constexpr auto kCubeIndices = [] {
    std::array<uint16_t, 36> indices{};
    for (uint16_t face = 0; face < 6; ++face) {
        const auto b = static_cast<uint16_t>(4 * face);
        const uint16_t quad[6] = {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                  b, static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3)};
        std::copy(quad, quad + 6, indices.begin() + 6 * face);
    }
    return indices;
}();

// A mesh of the one buffer with its box.
Ptr<CMesh> wrapInMesh(const Ptr<CMeshBuffer>& buffer) {
    const Ptr<CMesh> mesh(new CMesh);
    mesh->addMeshBuffer(buffer, nullptr, nullptr);
    // The box is computed here, so the vertices must be written before this function is called.
    mesh->recalculateBoundingBox();
    return mesh;
}

// Indices of the rings and the two caps, then the vertices ring by ring and the poles.
void fillSphere(const CMeshBuffer& buffer, float radius, uint32_t columns, uint32_t rings) {
    // Each ring has one vertex more than it has columns, for the seam. With 4 columns and 3 rings
    // the pitch is 5, the rings take vertices 0 to 14, north is 15 and south 16.
    const uint32_t pitch = columns + 1;
    const uint32_t north = rings * pitch;
    const uint32_t south = north + 1;
    const video::SMapBufferScope indexScope(buffer.getPrimitiveStream().indexBuffer, video::IBuffer::kAccessWrite);
    auto* index = static_cast<uint16_t*>(indexScope.getData());
    if (index == nullptr) {
        return;
    }
    const auto triangle = [&index](uint32_t a, uint32_t b, uint32_t c) {
        *index++ = static_cast<uint16_t>(a);
        *index++ = static_cast<uint16_t>(b);
        *index++ = static_cast<uint16_t>(c);
    };
    for (uint32_t ring = 0; ring + 1 < rings; ++ring) {
        for (uint32_t column = 0; column < columns; ++column) {
            // a lies on the upper ring, a + pitch right below it. With a pitch of 5 the first cell
            // gives (5, 0, 1) and (5, 1, 6). The rings - 1 bands hold 2 * columns triangles each
            // and the caps add columns each, which makes the 6 * columns * rings indices
            // allocated.
            const uint32_t a = ring * pitch + column;
            triangle(a + pitch, a, a + 1);
            triangle(a + pitch, a + 1, a + 1 + pitch);
        }
    }
    const uint32_t lastRing = pitch * (rings - 1);
    for (uint32_t column = 0; column + 1 < columns; ++column) {
        triangle(north, column + 1, column);
        triangle(lastRing + column, lastRing + column + 1, south);
    }
    // The last north triangle ends on the seam vertex, number columns, so its u runs on to 1
    // instead of jumping back to that of column 0.
    triangle(north, columns, columns - 1);
    triangle(lastRing + columns - 1, lastRing, south);

    SShapeVertexWriter writer(buffer);
    const float azimuthStep = 2.0f * std::numbers::pi_v<float> / static_cast<float>(columns);
    const float polarStep = std::numbers::pi_v<float> / static_cast<float>(rings);
    // Each column's u is worked out on the first ring and reused below, so a column keeps one u
    // all the way down.
    std::vector<float> columnU(columns, 0.5f);
    float polar = 0.0f;
    for (uint32_t ring = 0; ring < rings; ++ring) {
        // The angle advances before use: ring 0 lies one step below the north pole and the last
        // ring at about pi. With 4 rings v runs 0.25, 0.5, 0.75, 1.
        polar += polarStep;
        const double sinPolar = std::sin(static_cast<double>(polar));
        float azimuth = 0.0f;
        SShapeVertex first{};
        for (uint32_t column = 0; column < columns; ++column, azimuth += azimuthStep) {
            SShapeVertex vertex{};
            const double p = azimuth;
            vertex.position[0] = static_cast<float>(radius * std::cos(p) * sinPolar);
            vertex.position[1] = static_cast<float>(radius * std::cos(static_cast<double>(polar)));
            vertex.position[2] = static_cast<float>(radius * std::sin(p) * sinPolar);
            const float length =
                std::sqrt(vertex.position[0] * vertex.position[0] + vertex.position[1] * vertex.position[1] +
                          vertex.position[2] * vertex.position[2]);
            for (int axis = 0; axis < 3; ++axis) {
                // A radius of 0 gives length 0; the normal then stays zero instead of becoming
                // NaN.
                vertex.normal[axis] = length != 0.0f ? vertex.position[axis] / length : vertex.position[axis];
            }
            if (ring == 0) {
                float u = 0.5f;
                if (vertex.normal[1] != -1.0f && vertex.normal[1] != 1.0f) {
                    // Dividing by sinPolar leaves the cosine of the azimuth; the clamp is there
                    // because rounding could push it just past 1, where acos gives NaN. acos
                    // covers half a turn, so a negative z mirrors u below: with 4 columns, column
                    // 1 gets about 0.25 and column 3 about 1 - 0.25 = 0.75.
                    const double cosine = std::clamp(vertex.normal[0] / sinPolar, -1.0, 1.0);
                    u = static_cast<float>(std::acos(cosine) / (2.0 * std::numbers::pi));
                }
                if (vertex.normal[2] < 0.0f) {
                    u = 1.0f - u;
                }
                columnU[column] = u;
            }
            vertex.u = columnU[column];
            vertex.v = polar / std::numbers::pi_v<float>;
            writer.write(ring * pitch + column, vertex, kTranslucentWhite);
            if (column == 0) {
                first = vertex;
            }
        }
        // The texture seam: the ring's first vertex again, at u = 1.
        first.u = 1.0f;
        writer.write(ring * pitch + columns, first, kTranslucentWhite);
    }
    writer.write(north, {{0.0f, radius, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.5f, 0.0f}, kTranslucentWhite);
    writer.write(south, {{0.0f, -radius, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.5f, 1.0f}, kTranslucentWhite);
}

} // namespace

// The vertex buffer starts out empty because its size depends on the stride, which is known only
// once the streams are laid out. A stride of 36, for instance, makes 24 vertices 864 bytes. A
// count of 0 passes null instead of an empty array.
Ptr<CMeshBuffer> createMeshBuffer(uint32_t mask, video::IVideoDriver* driver, uint32_t vertexCount, uint32_t indexCount,
                                  video::E_BUFFER_USAGE usage) {
    const Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    const Ptr<video::IBuffer> vertices = driver->createBuffer(video::EBT_VERTEX, usage, 0, nullptr, true);
    const uint16_t stride = streams->setBufferForStreams(vertices, streams->getAttributeMask(), false, false);
    const uint32_t vertexBytes = vertexCount * stride;
    vertices->reset(vertexBytes, vertexBytes != 0 ? new uint8_t[vertexBytes]() : nullptr, true, false);
    streams->setVertexCount(vertexCount);

    video::CPrimitiveStream primitives;
    primitives.indexBuffer = driver->createBuffer(video::EBT_INDEX, usage, 0, nullptr, true);
    const uint32_t indexBytes = indexCount * 2;
    primitives.indexBuffer->reset(indexBytes, indexBytes != 0 ? new uint8_t[indexBytes]() : nullptr, true, false);
    primitives.count = indexCount;
    primitives.endVertex = vertexCount;
    primitives.indexType = video::EIT_16BIT;
    primitives.primitiveType = video::EPT_TRIANGLES;
    return Ptr<CMeshBuffer>(new CMeshBuffer(streams, primitives));
}

void mapMeshBufferStreams(const CMeshBuffer& buffer, video::SMappedVertexStream& position,
                          video::SMappedVertexStream& texCoord, video::SMappedVertexStream& normal,
                          video::SMappedVertexStream& color, uint32_t access) {
    const video::CVertexStreams& streams = *buffer.getVertexStreams();
    const auto mapIfPresent = [&streams, access](uint32_t attribute, video::SMappedVertexStream& accessor) {
        // An absent attribute leaves its accessor untouched, so null data means absent only if the
        // caller passed a fresh accessor.
        const video::SVertexStream* stream = streams.findStream(attribute);
        if (stream != streams.end()) {
            accessor.map(*stream, access);
        }
    };
    mapIfPresent(video::EVA_POSITION, position);
    mapIfPresent(video::EVA_TEXCOORD0, texCoord);
    mapIfPresent(video::EVA_NORMAL, normal);
    mapIfPresent(video::EVA_COLOR0, color);
}

Ptr<CMesh> createCubeMesh(uint32_t mask, video::IVideoDriver* driver, float size, video::E_BUFFER_USAGE usage) {
    // Three faces with different normals meet at each corner, so the 8 corners become 24 vertices.
    const Ptr<CMeshBuffer> buffer = createMeshBuffer(mask, driver, 24, 36, usage);
    {
        const video::SMapBufferScope indices(buffer->getPrimitiveStream().indexBuffer, video::IBuffer::kAccessWrite);
        if (indices.getData() != nullptr) {
            std::memcpy(indices.getData(), kCubeIndices.data(), sizeof kCubeIndices);
        }
        SShapeVertexWriter writer(*buffer);
        for (uint32_t i = 0; i < 24; ++i) {
            SShapeVertex vertex = kCubeVertices[i];
            for (float& coordinate : vertex.position) {
                coordinate *= size;
            }
            writer.write(i, vertex, kWhite);
        }
    }
    return wrapInMesh(buffer);
}

Ptr<CMesh> createSphereMesh(uint32_t mask, video::IVideoDriver* driver, float radius, uint32_t polyCountX,
                            uint32_t polyCountY, video::E_BUFFER_USAGE usage) {
    // The minimum of 2 keeps at least one band between rings and the divisors below above zero.
    uint32_t columns = std::max(polyCountX, 2u);
    uint32_t rings = std::max(polyCountY, 2u);
    // Large grids are cut on their larger side so that vertex numbers fit 16 bits. 256 by 256
    // gives rings = 32767 / 257 = 127, so 127 * 257 + 2 = 32641 vertices; 300 columns by 200 rings
    // gives columns = 32767 / 200 - 1 = 162, so 200 * 163 + 2 = 32602.
    if (columns * rings >= 32768) {
        if (rings >= columns) {
            rings = 32767 / (columns + 1);
        } else {
            columns = 32767 / rings - 1;
        }
    }
    const Ptr<CMeshBuffer> buffer =
        createMeshBuffer(mask, driver, rings * (columns + 1) + 2, columns * rings * 6, usage);
    fillSphere(*buffer, radius, columns, rings);
    return wrapInMesh(buffer);
}

} // namespace vantor::scene

/*
 * Turns a heightmap image into a square terrain and draws it with a level of detail per patch. Two
 * grids are kept: buffer 0 of m_mesh holds unscaled heightmap units, m_renderBuffer the same
 * vertices already placed in the world. buildFromHeightmap fills both; later moves, turns and
 * scalings recompute render positions and patch bounds from the source grid. At registration a
 * changed camera or a forced update reselects the patch levels, the index buffer is rewritten from
 * them, and renderInternal draws the result.
 */
#include "vantor/scene/CTerrainSceneNode.h"

#include "vantor/io/IAttributes.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SMapBufferScope.h"
#include "vantor/video/SMappedVertexStream.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace vantor::scene {

namespace {

constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

// Reads and writes the elements of one stream of a set by vertex index; absent streams stay unmapped.
struct SStreamAccess {
    video::SMappedVertexStream mapped;

    SStreamAccess(const video::CVertexStreams& streams, uint32_t attribute, uint32_t access) {
        const video::SVertexStream* stream = streams.findStream(attribute);
        if (stream != streams.end()) {
            mapped.map(*stream, access);
        }
    }
    bool present() const { return mapped.data != nullptr; }
    // The vertices are interleaved, so the step between two elements is the stride of the whole
    // vertex: with a stride of 32, vertex 3 starts 96 bytes in. Call it only when present() is
    // true, since an absent stream has no data or stride to read.
    float* at(int32_t vertex) const {
        return reinterpret_cast<float*>(mapped.data + static_cast<std::size_t>(vertex) * mapped.stream->stride);
    }
    core::vector3df& vector(int32_t vertex) const { return *reinterpret_cast<core::vector3df*>(at(vertex)); }
};

// Each stream set of the buffer gets an interleaved vertex buffer when it has none, then fresh owned memory for
// the vertex count.
void resetVertexStorage(video::IVideoDriver& driver, const CMeshBuffer& buffer, uint32_t vertexCount) {
    video::CVertexStreams& streams = *buffer.getVertexStreams();
    // The buffer is created once with no content and kept on later rebuilds; only its memory is
    // replaced below.
    if (streams.begin()->buffer == nullptr) {
        streams.setBufferForStreams(driver.createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true),
                                    streams.getAttributeMask(), false, false);
    }
    // This product is taken in 32 bits. It cannot wrap because buildFromHeightmap runs
    // fitsInBuffers before it resets any storage.
    const uint32_t bytes = vertexCount * streams.begin()->stride;
    streams.begin()->buffer->reset(bytes, bytes != 0 ? new uint8_t[bytes]() : nullptr, true, false);
    streams.setVertexCount(vertexCount);
}

// A buffer with its own stream set for the mask and an empty, unindexed triangle list.
Ptr<CMeshBuffer> makeEmptyBuffer(uint32_t mask) {
    video::CPrimitiveStream primitives;
    primitives.indexType = video::EIT_NONE;
    primitives.primitiveType = video::EPT_TRIANGLES;
    return Ptr<CMeshBuffer>(new CMeshBuffer(video::CVertexStreams::allocate(mask), primitives));
}

// The component-wise product.
core::vector3df multiplyTerrainComponents(const core::vector3df& a, const core::vector3df& b) {
    return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
}

// Whether the vertex and index storage of a grid of that size fit the 32-bit sizes of the buffers.
// The widest heightmap a grid is built from: the grid is a square as wide as the image, so a file of one
// long row would otherwise ask for memory by the square of its width. 1025 x 1025 vertices of the
// factory's attributes take about 30 MB per copy of the grid.
constexpr int32_t kLargestHeightmapWidth = 1025;

// Works in 64 bits so that the products themselves cannot wrap while they are being tested.
// Indices are counted at 4 bytes each, the wider of the two formats, which makes the result an
// upper bound. A 1025-wide grid with patches of 17 has 64 x 64 patches of 16 x 16 cells and needs
// 64 * 64 * 256 * 24 = 25,165,824 index bytes.
bool fitsInBuffers(int32_t gridSize, uint32_t mask, int32_t patchSize) {
    if (gridSize > kLargestHeightmapWidth) {
        return false;
    }
    uint64_t stride = 0;
    // Clearing the lowest set bit on each turn visits just the attributes in the mask, and their
    // sizes add up to the bytes per vertex.
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        const video::SVertexAttributeFormat format =
            video::getDefaultVertexAttributeFormat(static_cast<uint32_t>(std::countr_zero(bits)));
        stride += uint64_t{format.componentCount} * video::getVertexAttributeValueTypeSize(format.componentType);
    }
    const auto vertices = static_cast<uint64_t>(gridSize) * static_cast<uint64_t>(gridSize);
    // A patch size of 1 or less would give no cells and a division by zero on the next line, so it
    // counts as one cell.
    const uint64_t cells = patchSize > 1 ? static_cast<uint64_t>(patchSize - 1) : 1;
    const uint64_t patches = static_cast<uint64_t>(gridSize > 0 ? gridSize - 1 : 0) / cells;
    const uint64_t indexBytes = patches * patches * cells * cells * 6 * 4;
    return vertices * stride <= 0xFFFFFFFFu && indexBytes <= 0xFFFFFFFFu;
}

// An angle in degrees brought into [0, 360).
float wrapDegrees(float degrees) {
    // fmod keeps the sign of its argument, hence the correction below: -90 becomes 270, while 450
    // becomes 90.
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0.0f ? degrees + 360.0f : degrees;
}

// The level-count limit of a patch size; 0 when the size sets none.
int32_t getLevelLimit(int32_t patchSize) {
    // Each limit keeps the coarsest level at two quads per patch side. A patch of 17 vertices has
    // 16 cells; 4 levels number 0 to 3, and level 3 steps by 1 << 3 = 8 cells.
    switch (patchSize) {
    case 9:
        return 3;
    case 17:
        return 4;
    case 33:
        return 5;
    case 65:
        return 6;
    case 129:
        return 7;
    default:
        return 0;
    }
}

} // namespace

// Only prepares empty buffers; no vertex exists until a heightmap is built. The transform is also
// kept in the terrain's own members because it gets baked into the vertices. A patch has one cell
// fewer per side than it has vertices, as neighbouring patches share their border row.
CTerrainSceneNode::CTerrainSceneNode(const Ptr<io::IFileSystem>& fileSystem, int32_t id, uint32_t mask,
                                     int32_t maxLevelCount, int32_t patchSize, const core::vector3df& position,
                                     const core::quaternion& rotation, const core::vector3df& scale)
    : ISceneNode(id, position, rotation, scale), m_terrainPosition(position), m_terrainRotation(rotation),
      m_terrainScale(scale), m_patchSize(patchSize), m_patchCells(patchSize - 1), m_maxLevelCount(maxLevelCount),
      m_mesh(new CMesh), m_fileSystem(fileSystem) {
    // The position bit is forced into both masks because later code writes positions without
    // asking whether the stream is present. Both buffers need the same mask, since the source
    // vertices are copied into the render buffer as raw bytes.
    m_mesh->addMeshBuffer(makeEmptyBuffer(mask | (1u << video::EVA_POSITION)), nullptr, nullptr);
    m_renderBuffer = makeEmptyBuffer(mask | (1u << video::EVA_POSITION));
}

CTerrainSceneNode::~CTerrainSceneNode() = default;

// Takes the driver from this node's scene manager. Without a manager the driver is null, the image
// cannot be loaded and the build returns false.
bool CTerrainSceneNode::buildFromHeightmap(io::IReadFile* file, uint32_t color, int32_t smoothingPasses) {
    CSceneManager* manager = getSceneManager();
    return buildFromHeightmap(file, color, smoothingPasses, manager != nullptr ? manager->getVideoDriver() : nullptr);
}

// Every failure returns before a member is changed, so a failed build leaves the previous terrain
// as it was. After that point the steps depend on each other: heights, smoothing, normals, copy to
// the render grid, patches and bounds, rotation, and last the index storage.
bool CTerrainSceneNode::buildFromHeightmap(io::IReadFile* file, uint32_t color, int32_t smoothingPasses,
                                           video::IVideoDriver* driver) {
    if (file == nullptr) {
        return false;
    }
    const uint64_t startMs = os::Timer::getRealTime();
    video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
    const Ptr<video::CImage> image = textures != nullptr ? textures->loadImage(file) : nullptr;
    if (!image) {
        os::Printer::log("Unable to load heightmap.", 1);
        return false;
    }
    const auto imageWidth = static_cast<int32_t>(image->getDimension().Width);
    const auto imageHeight = static_cast<int32_t>(image->getDimension().Height);
    if (!fitsInBuffers(imageWidth, m_mesh->getMeshBuffer(0)->getVertexStreams()->getAttributeMask(), m_patchSize)) {
        os::Printer::logHint("Heightmap too large.", file->getFileName(), 3);
        return false;
    }
    m_heightmapName = file->getFileName();
    // The width alone sets the grid size. Rows missing from a shorter image stay at height 0, and
    // rows of a taller one beyond the width are ignored.
    m_gridSize = imageWidth;
    // The level count is only ever lowered here; a patch size without a limit keeps the count it
    // was given.
    if (const int32_t limit = getLevelLimit(m_patchSize); limit != 0 && m_maxLevelCount > limit) {
        m_maxLevelCount = limit;
    }

    const Ptr<CMeshBuffer> source = m_mesh->getMeshBuffer(0);
    const auto vertexCount = static_cast<uint32_t>(m_gridSize * m_gridSize);
    resetVertexStorage(*driver, *source, vertexCount);
    resetVertexStorage(*driver, *m_renderBuffer, vertexCount);
    // The index buffer is made on the first build only. Its size and final index type are set at
    // the end, once the patch count is known.
    if (m_renderBuffer->getPrimitiveStream().indexBuffer == nullptr) {
        video::CPrimitiveStream primitives;
        primitives.indexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
        primitives.indexType = video::EIT_16BIT;
        primitives.primitiveType = video::EPT_TRIANGLES;
        m_renderBuffer->setPrimitiveStream(primitives);
    }

    {
        const video::CVertexStreams& streams = *source->getVertexStreams();
        const SStreamAccess positions(streams, video::EVA_POSITION, video::IBuffer::kAccessWrite);
        const SStreamAccess texCoords0(streams, video::EVA_TEXCOORD0, video::IBuffer::kAccessWrite);
        const SStreamAccess texCoords1(streams, video::EVA_TEXCOORD0 + 1, video::IBuffer::kAccessWrite);
        const SStreamAccess normals(streams, video::EVA_NORMAL, video::IBuffer::kAccessWrite);
        const SStreamAccess colors(streams, video::EVA_COLOR0, video::IBuffer::kAccessWrite);
        // At least 1, so that a grid one vertex wide does not divide by zero in the texture
        // coordinates.
        const float last = static_cast<float>(std::max(m_gridSize - 1, 1));
        for (int32_t x = 0; x < m_gridSize; ++x) {
            for (int32_t z = 0; z < m_gridSize; ++z) {
                // Vertices are stored with z running fastest. smoothHeights, computeGridNormals,
                // updatePatchBounds and gridIndex rely on this same layout.
                const int32_t vertex = x * m_gridSize + z;
                // The image is mirrored along x, and the texture coordinates below follow it. With
                // a width of 257, x = 0 reads column 256 and gets u = 1, while x = 256 reads
                // column 0 and gets u = 0, so a texture lies over the terrain the way the
                // heightmap does.
                const int32_t column = m_gridSize - 1 - x;
                float height = 0.0f;
                if (column < imageWidth && z < imageHeight) {
                    const video::SColor pixel =
                        image->getPixel(static_cast<uint32_t>(column), static_cast<uint32_t>(z));
                    // The luminance weights add up to 1, so 8-bit channels give heights from 0 to
                    // 255 before scaling: white yields 76.5 + 150.45 + 28.05 = 255.
                    height = 0.3f * static_cast<float>(pixel.getRed()) + 0.59f * static_cast<float>(pixel.getGreen()) +
                             0.11f * static_cast<float>(pixel.getBlue());
                }
                positions.vector(vertex) = core::vector3df(static_cast<float>(x), height, static_cast<float>(z));
                const float uv[2] = {1.0f - static_cast<float>(x) / last, static_cast<float>(z) / last};
                for (const SStreamAccess* texCoords : {&texCoords0, &texCoords1}) {
                    if (texCoords->present()) {
                        std::memcpy(texCoords->at(vertex), uv, sizeof uv);
                    }
                }
                if (normals.present()) {
                    normals.vector(vertex) = core::vector3df(0.0f, 1.0f, 0.0f);
                }
                if (colors.present()) {
                    std::memcpy(colors.at(vertex), &color, sizeof color);
                }
            }
        }
    }
    // Smoothing must come before the normals, which are derived from the final heights, and both
    // before the copy below, which carries the normals over to the render grid.
    smoothHeights(smoothingPasses);
    computeGridNormals();

    // The render grid starts as a copy of the source, its positions then placed in the world.
    {
        const video::SMapBufferScope from(source->getVertexStreams()->begin()->buffer, video::IBuffer::kAccessRead);
        const video::SMapBufferScope to(m_renderBuffer->getVertexStreams()->begin()->buffer,
                                        video::IBuffer::kAccessWrite);
        if (from.getData() != nullptr && to.getData() != nullptr) {
            // A raw copy of whole vertices works because both buffers were just sized for the same
            // vertex count and share one attribute mask.
            std::memcpy(to.getData(), from.getData(), source->getVertexStreams()->begin()->buffer->getSize());
        }
        const SStreamAccess positions(*m_renderBuffer->getVertexStreams(), video::EVA_POSITION,
                                      video::IBuffer::kAccessWrite);
        for (int32_t vertex = 0; vertex < m_gridSize * m_gridSize; ++vertex) {
            core::vector3df& position = positions.vector(vertex);
            // Scale and position only. The rotation is left out on purpose of order: the bounds
            // taken next then give the centre of the unrotated terrain, which setRotation below
            // uses as its pivot.
            position = m_terrainPosition + multiplyTerrainComponents(m_terrainScale, position);
        }
    }

    computeLodThresholds();
    allocatePatches();
    updatePatchBounds();
    m_rotationPivot = m_terrainCenter;
    // Runs transformGrid, which needs the patches allocated above, and sets m_forceUpdate so that
    // the next registration with a camera selects levels for the new patches.
    setRotation(m_terrainRotation);

    // Room for every patch at full detail.
    const uint32_t indexCount = static_cast<uint32_t>(m_patchCount * m_patchCount * m_patchCells * m_patchCells * 6);
    // A 255 x 255 grid has 65,025 vertices and uses 16-bit indices; 256 x 256 has 65,536 and needs
    // 32-bit ones. rebuildIndices picks its element type from the indexType stored here.
    const bool small = vertexCount < 0xFFFF;
    const uint32_t indexBytes = indexCount * (small ? 2 : 4);
    video::CPrimitiveStream primitives = m_renderBuffer->getPrimitiveStream();
    primitives.indexBuffer->reset(indexBytes, indexBytes != 0 ? new uint8_t[indexBytes]() : nullptr, true, false);
    primitives.indexOffset = 0;
    primitives.indexType = small ? video::EIT_16BIT : video::EIT_32BIT;
    primitives.count = indexCount;
    primitives.firstVertex = 0;
    primitives.endVertex = vertexCount;
    m_renderBuffer->setPrimitiveStream(primitives);

    char message[255];
    std::snprintf(message, sizeof message, "Generated terrain data (%dx%d) in %.4f seconds", m_gridSize, m_gridSize,
                  static_cast<double>(os::Timer::getRealTime() - startMs) / 1000.0);
    os::Printer::log(message, 1);
    return true;
}

// Replaces each inner height by the mean of its four neighbours; the border rows keep their
// heights, and a grid narrower than 3 is left alone. It works in place, so the neighbours at x - 1
// and z - 1 already hold values of the current pass. A lone peak of 100 on flat ground, away from
// the border, first raises those two to 25 and then becomes (25 + 0 + 25 + 0) / 4 = 12.5.
void CTerrainSceneNode::smoothHeights(int32_t passes) {
    const SStreamAccess positions(*m_mesh->getMeshBuffer(0)->getVertexStreams(), video::EVA_POSITION,
                                  video::IBuffer::kAccessWrite);
    const auto height = [&](int32_t x, int32_t z) -> float& { return positions.vector(x * m_gridSize + z).Y; };
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t x = 1; x < m_gridSize - 1; ++x) {
            for (int32_t z = 1; z < m_gridSize - 1; ++z) {
                height(x, z) = (height(x - 1, z) + height(x + 1, z) + height(x, z - 1) + height(x, z + 1)) / 4.0f;
            }
        }
    }
}

// Builds vertex normals from the source grid by summing face normals per vertex and normalizing
// the sums at the end. Does nothing when the vertex format has no normal stream.
void CTerrainSceneNode::computeGridNormals() {
    const video::CVertexStreams& streams = *m_mesh->getMeshBuffer(0)->getVertexStreams();
    const SStreamAccess normals(streams, video::EVA_NORMAL, video::IBuffer::kAccessWrite);
    if (!normals.present()) {
        return;
    }
    const SStreamAccess positions(streams, video::EVA_POSITION, video::IBuffer::kAccessRead);
    const int32_t count = m_gridSize * m_gridSize;
    std::vector<core::vector3df> sums(static_cast<std::size_t>(count), core::vector3df(0.0f));
    std::vector<bool> touched(static_cast<std::size_t>(count), false);
    const auto unitNormal = [](const core::vector3df& a, const core::vector3df& b, const core::vector3df& c) {
        // The corners are passed in an order that makes a flat cell point up: (0, 0, 1) x (1, 0,
        // 1) = (0, 1, 0). A zero vector is returned unnormalized rather than divided by its
        // length.
        core::vector3df normal = (b - a).crossProduct(c - a);
        if (normal.getLengthSQ() != 0.0f) {
            normal.normalize();
        }
        return normal;
    };
    // Each cell is split along the diagonal from its smallest corner to its largest; both of its triangles count
    // for all four of its corners.
    for (int32_t x = 0; x + 1 < m_gridSize; ++x) {
        for (int32_t z = 0; z + 1 < m_gridSize; ++z) {
            const int32_t corners[4] = {x * m_gridSize + z, x * m_gridSize + z + 1, (x + 1) * m_gridSize + z,
                                        (x + 1) * m_gridSize + z + 1};
            const core::vector3df& p00 = positions.vector(corners[0]);
            const core::vector3df& p01 = positions.vector(corners[1]);
            const core::vector3df& p10 = positions.vector(corners[2]);
            const core::vector3df& p11 = positions.vector(corners[3]);
            // The triangle normals are unit length before they are added, so a steep, large
            // triangle weighs no more than a flat one. The diagonal is the same one the index
            // writer splits its quads along.
            const core::vector3df cellNormal = unitNormal(p00, p01, p11) + unitNormal(p00, p11, p10);
            for (const int32_t corner : corners) {
                sums[static_cast<std::size_t>(corner)] += cellNormal;
                touched[static_cast<std::size_t>(corner)] = true;
            }
        }
    }
    for (int32_t vertex = 0; vertex < count; ++vertex) {
        core::vector3df normal = sums[static_cast<std::size_t>(vertex)];
        // Only a grid one vertex wide has a vertex that belongs to no cell; it gets a normal
        // pointing straight up.
        if (!touched[static_cast<std::size_t>(vertex)]) {
            normal = core::vector3df(0.0f, 1.0f, 0.0f);
        } else if (normal.getLengthSQ() != 0.0f) {
            normal.normalize();
        }
        normals.vector(vertex) = normal;
    }
}

// Fills the squared distances at which each level begins, so that no square root is needed per
// patch. They depend on the X and Z scale, which is why transformGrid calls this again.
void CTerrainSceneNode::computeLodThresholds() {
    m_levelThresholds.assign(static_cast<std::size_t>(std::max(m_maxLevelCount, 0)), 0.0);
    const double base = static_cast<double>(m_patchSize) * static_cast<double>(m_patchSize) *
                        static_cast<double>(m_terrainScale.X) * static_cast<double>(m_terrainScale.Z);
    for (int32_t level = 0; level < m_maxLevelCount; ++level) {
        // level / 2 is an integer division, so the factors run 1, 2, 4, 5, 7. With patches of 17
        // and a scale of 1 the base is 289, and levels 0 to 3 begin at 289, 1156, 4624 and 7225,
        // that is at distances of 17, 34, 68 and 85.
        const double factor = (level + 1) + level / 2;
        m_levelThresholds[static_cast<std::size_t>(level)] = factor * factor * base;
    }
}

// Replaces the patch array, which also invalidates the neighbour pointers into the old one;
// updatePatchBounds has to run afterwards to set them again.
void CTerrainSceneNode::allocatePatches() {
    // The division drops cells that do not fill a whole patch. With 16 cells per patch, a 257-wide
    // grid gives exactly 16 patches per side, but a 256-wide one gives 15, and its last 15 rows of
    // cells belong to no patch.
    m_patchCount = m_patchCells > 0 ? (m_gridSize - 1) / m_patchCells : 0;
    m_patches = std::make_unique<STerrainPatch[]>(static_cast<std::size_t>(m_patchCount * m_patchCount));
}

// Measures each patch in the render grid, so boxes and centres are in world space like the camera
// they are compared with. It also puts all levels back to 0, so callers have to set m_forceUpdate
// for the levels to be selected again.
void CTerrainSceneNode::updatePatchBounds() {
    // The box starts inverted so that the first point added sets both of its edges. Without
    // patches it stays inverted, and the centre works out as the origin.
    m_terrainBox = core::aabbox3df(core::vector3df(999999.9f), core::vector3df(-999999.9f));
    const SStreamAccess positions(*m_renderBuffer->getVertexStreams(), video::EVA_POSITION,
                                  video::IBuffer::kAccessRead);
    for (int32_t px = 0; px < m_patchCount; ++px) {
        for (int32_t pz = 0; pz < m_patchCount; ++pz) {
            STerrainPatch& patch = m_patches[px * m_patchCount + pz];
            patch.level = 0;
            patch.box = core::aabbox3df(core::vector3df(1e30f), core::vector3df(-1e30f));
            // The upper bound is included: the last row is also the first row of the next patch,
            // and both boxes must contain it.
            for (int32_t x = px * m_patchCells; x <= (px + 1) * m_patchCells; ++x) {
                for (int32_t z = pz * m_patchCells; z <= (pz + 1) * m_patchCells; ++z) {
                    patch.box.addInternalPoint(positions.vector(x * m_gridSize + z));
                }
            }
            m_terrainBox.addInternalPoint(patch.box.MinEdge);
            m_terrainBox.addInternalPoint(patch.box.MaxEdge);
            patch.center = (patch.box.MinEdge + patch.box.MaxEdge) / 2.0f;
            // The neighbour order is -x, +x, +z, -z, with null at the edge of the terrain.
            // gridIndex addresses the entries by these numbers.
            patch.neighbours[0] = px > 0 ? &m_patches[(px - 1) * m_patchCount + pz] : nullptr;
            patch.neighbours[1] = px + 1 < m_patchCount ? &m_patches[(px + 1) * m_patchCount + pz] : nullptr;
            patch.neighbours[2] = pz + 1 < m_patchCount ? &m_patches[px * m_patchCount + pz + 1] : nullptr;
            patch.neighbours[3] = pz > 0 ? &m_patches[px * m_patchCount + pz - 1] : nullptr;
        }
    }
    m_terrainCenter = (m_terrainBox.MinEdge + m_terrainBox.MaxEdge) / 2.0f;
    m_rotationPivot = m_terrainCenter;
}

// Recomputes the render positions from the source grid, so scaling errors do not pile up over
// repeated calls, then refreshes what depends on them: level distances, patch boxes and centres.
void CTerrainSceneNode::transformGrid() {
    // Before the first build there is no grid; the setters then just record their value, and
    // buildFromHeightmap applies it later.
    if (m_mesh->getMeshBufferCount() == 0 || m_gridSize == 0) {
        return;
    }
    {
        core::matrix4 rotation;
        rotation.setRotationFromQuaternion(m_terrainRotation);
        // For a pure rotation the transpose equals the inverse, which spares a general matrix
        // inversion.
        const core::matrix4 inverseRotation = rotation.getTransposed();
        const SStreamAccess source(*m_mesh->getMeshBuffer(0)->getVertexStreams(), video::EVA_POSITION,
                                   video::IBuffer::kAccessRead);
        const SStreamAccess target(*m_renderBuffer->getVertexStreams(), video::EVA_POSITION,
                                   video::IBuffer::kAccessWrite);
        for (int32_t vertex = 0; vertex < m_gridSize * m_gridSize; ++vertex) {
            // Scaled and positioned first, then expressed relative to the pivot, so that the
            // rotation below turns the terrain about that point and not about the world origin.
            const core::vector3df local = (m_terrainPosition - m_rotationPivot) +
                                          multiplyTerrainComponents(m_terrainScale, source.vector(vertex));
            target.vector(vertex) = m_rotationPivot + inverseRotation.rotateVect(local);
        }
    }
    computeLodThresholds();
    updatePatchBounds();
}

// Like the other two setters, it changes the vertices themselves, which makes it cost a pass over
// the whole grid. The forced update is needed because the patch levels were reset along the way,
// even if the camera stands still.
void CTerrainSceneNode::setScale(const core::vector3df& scale) {
    m_terrainScale = scale;
    transformGrid();
    m_forceUpdate = true;
}

void CTerrainSceneNode::setRotation(const core::quaternion& rotation) {
    m_terrainRotation = rotation;
    transformGrid();
    m_forceUpdate = true;
}

void CTerrainSceneNode::setPosition(const core::vector3df& position) {
    m_terrainPosition = position;
    transformGrid();
    m_forceUpdate = true;
}

// Registers the terrain for rendering and brings its indices up to date for the active camera.
// Without a manager or a camera it still returns true, but nothing is registered.
bool CTerrainSceneNode::onRegisterSceneNodeInternal(const void* context) {
    CSceneManager* manager = getSceneManager();
    ICameraSceneNode* camera = manager != nullptr ? manager->getActiveCamera().get() : nullptr;
    if (camera == nullptr) {
        return true;
    }
    // The render data is just a non-null marker: renderInternal stops before drawing when it
    // receives null.
    manager->getNodeRegisterer()->registerNodeForRendering(this, context, m_mesh->getMaterial(0).get(),
                                                           reinterpret_cast<void*>(1), ESNRP_AUTOMATIC, nullptr,
                                                           kNodeRenderingLayer);

    const core::vector3df position = camera->getAbsolutePosition();
    const core::vector3df direction = camera->getTarget() - position;
    // Yaw is measured from +Z toward +X, so looking along +X gives 90.
    const float yaw = wrapDegrees(std::atan2(direction.X, direction.Z) * kRadiansToDegrees);
    // Pitch is 0 for a level view, 90 looking straight down, and 270 looking straight up, where
    // -90 is wrapped.
    const float pitch = wrapDegrees(
        std::atan2(std::sqrt(direction.X * direction.X + direction.Z * direction.Z), direction.Y) * kRadiansToDegrees -
        90.0f);
    const float fov = camera->getFovy();
    const core::vector3df moved = position - m_lastCameraPosition;
    // Compared with the camera of the last level selection, not of the last frame, so a slow drift
    // adds up until it passes a delta. The comparisons are strict: a delta of 0 makes every
    // registration reselect. Crossing from 359.9 to 0.1 degrees counts as a large turn and merely
    // costs one extra selection.
    const bool still = std::fabs(pitch - m_lastCameraRotation.X) < m_cameraRotationDelta &&
                       std::fabs(yaw - m_lastCameraRotation.Y) < m_cameraRotationDelta &&
                       std::fabs(moved.X) < m_cameraMovementDelta && std::fabs(moved.Y) < m_cameraMovementDelta &&
                       std::fabs(moved.Z) < m_cameraMovementDelta &&
                       std::fabs(fov - m_lastCameraFov) < m_cameraFovDelta;
    if (m_forceUpdate || !still) {
        m_lastCameraPosition = position;
        m_lastCameraRotation = core::vector3df(pitch, yaw, 0.0f);
        m_lastCameraFov = fov;
        selectPatchLevels(position, camera->getViewFrustum().boundingBox);
    }
    // Runs even when the camera is still, and then writes the same levels again.
    rebuildIndices();
    m_forceUpdate = false;
    return true;
}

// Gives each patch a level from its distance to the camera, or -1 to leave it out. The test uses
// the box around the frustum, not its planes, so patches near the corners of that box may be kept
// although they are out of view.
void CTerrainSceneNode::selectPatchLevels(const core::vector3df& cameraPosition, const core::aabbox3df& frustumBox) {
    for (int32_t index = 0; index < m_patchCount * m_patchCount; ++index) {
        STerrainPatch& patch = m_patches[index];
        const core::aabbox3df& box = patch.box;
        const bool overlaps = frustumBox.MinEdge.X <= box.MaxEdge.X && frustumBox.MaxEdge.X >= box.MinEdge.X &&
                              frustumBox.MinEdge.Y <= box.MaxEdge.Y && frustumBox.MaxEdge.Y >= box.MinEdge.Y &&
                              frustumBox.MinEdge.Z <= box.MaxEdge.Z && frustumBox.MaxEdge.Z >= box.MinEdge.Z;
        if (!overlaps) {
            patch.level = -1;
            continue;
        }
        const core::vector3df offset = cameraPosition - patch.center;
        const double distanceSQ = static_cast<double>(offset.X) * offset.X + static_cast<double>(offset.Y) * offset.Y +
                                  static_cast<double>(offset.Z) * offset.Z;
        patch.level = 0;
        // Searches from the coarsest level down, and the first threshold reached wins. With the
        // thresholds 289, 1156, 4624 and 7225, a patch 40 units away has a square of 1600 and gets
        // level 1. A patch nearer than the first threshold keeps level 0.
        for (int32_t level = m_maxLevelCount - 1; level >= 0; --level) {
            if (distanceSQ >= m_levelThresholds[static_cast<std::size_t>(level)]) {
                patch.level = level;
                break;
            }
        }
    }
}

// Writes the indices for the current patch levels and sets the draw count to match. Before the
// first build there is no index buffer, and if mapping fails the previous count stays in place.
void CTerrainSceneNode::rebuildIndices() {
    video::CPrimitiveStream primitives = m_renderBuffer->getPrimitiveStream();
    if (primitives.indexBuffer == nullptr) {
        return;
    }
    {
        const video::SMapBufferScope indices(primitives.indexBuffer, video::IBuffer::kAccessWrite);
        if (indices.getData() == nullptr) {
            return;
        }
        m_indicesWritten = primitives.indexType == video::EIT_32BIT
                               ? preRenderIndicesCalculationsDirect(static_cast<uint32_t*>(indices.getData()))
                               : preRenderIndicesCalculationsDirect(static_cast<uint16_t*>(indices.getData()));
    }
    // The stream description is a local copy, so the new count takes effect only through
    // setPrimitiveStream.
    primitives.count = static_cast<uint32_t>(m_indicesWritten);
    m_renderBuffer->setPrimitiveStream(primitives);
}

// Writes two triangles per step-sized quad of each visible patch and returns the number of
// indices. The target must have room for all patches at full detail, since nothing is checked
// while writing.
template <class T> int32_t CTerrainSceneNode::preRenderIndicesCalculationsDirect(T* indices) {
    int32_t count = 0;
    for (int32_t px = 0; px < m_patchCount; ++px) {
        for (int32_t pz = 0; pz < m_patchCount; ++pz) {
            const int32_t level = m_patches[px * m_patchCount + pz].level;
            if (level < 0) {
                continue;
            }
            // Each level doubles the step. A patch of 16 x 16 cells needs 1536 indices at level 0,
            // but at level 3, with a step of 8, only 4 quads or 24 indices.
            const int32_t step = 1 << level;
            for (int32_t x = 0; x < m_patchCells; x += step) {
                for (int32_t z = 0; z < m_patchCells; z += step) {
                    const auto g = static_cast<T>(gridIndex(px, pz, x, z));
                    const auto l = static_cast<T>(gridIndex(px, pz, x, z + step));
                    const auto m = static_cast<T>(gridIndex(px, pz, x + step, z));
                    const auto o = static_cast<T>(gridIndex(px, pz, x + step, z + step));
                    // Both triangles share the g-o diagonal. Where gridIndex snaps two corners to
                    // the same vertex, a triangle collapses to zero area and draws nothing.
                    const T quad[6] = {m, g, o, o, g, l};
                    std::memcpy(indices + count, quad, sizeof quad);
                    count += 6;
                }
            }
        }
    }
    m_indicesWritten = count;
    return count;
}

// The template body lives in this source file, so both index widths are instantiated here for any
// other translation unit that calls it.
template int32_t CTerrainSceneNode::preRenderIndicesCalculationsDirect<uint16_t>(uint16_t*);
template int32_t CTerrainSceneNode::preRenderIndicesCalculationsDirect<uint32_t>(uint32_t*);

// Maps a vertex of a patch to its index in the whole grid, moving border vertices so that patches
// of different detail meet without cracks. Only the finer side adjusts; a hidden neighbour has
// level -1, never counts as coarser, and leaves the border as it is.
int32_t CTerrainSceneNode::gridIndex(int32_t px, int32_t pz, int32_t x, int32_t z) const {
    const STerrainPatch& patch = m_patches[px * m_patchCount + pz];
    // A border vertex next to a coarser neighbour snaps down to the neighbour's step along the border.
    const auto snap = [&patch](const STerrainPatch* neighbour, int32_t& coordinate) {
        if (neighbour != nullptr && patch.level < neighbour->level) {
            const int32_t step = 1 << neighbour->level;
            // Next to a level 2 neighbour the step is 4, so z = 7 becomes 7 - 3 = 4, a vertex that
            // the neighbour also uses.
            coordinate -= coordinate % step;
        }
    };
    if (x == 0) {
        snap(patch.neighbours[0], z);
    } else if (x == m_patchCells) {
        snap(patch.neighbours[1], z);
    }
    if (z == 0) {
        snap(patch.neighbours[3], x);
    } else if (z == m_patchCells) {
        snap(patch.neighbours[2], x);
    }
    // Reached when the step does not divide the patch evenly. With a patch size of 20 and a step
    // of 2, the last quad starts at 18 and ends at 20, which is pulled back to the border at 19.
    if (x >= m_patchSize) {
        x = m_patchCells;
    }
    if (z >= m_patchSize) {
        z = m_patchCells;
    }
    // The patch origin is counted in cells, so the last row of one patch and the first row of the
    // next yield the same index.
    return (px * m_patchCells + x) * m_gridSize + (pz * m_patchCells + z);
}

void CTerrainSceneNode::renderInternal(void* renderData) {
    CSceneManager* manager = getSceneManager();
    video::IVideoDriver* driver = manager != nullptr ? manager->getCurrentVideoDriver() : nullptr;
    if (!isVisible() || driver == nullptr || !manager->getActiveCamera() || m_mesh->getMeshBufferCount() == 0) {
        return;
    }
    // Identity, because the render vertices already include position, rotation and scale; a node
    // matrix here would apply them twice.
    driver->setTransform(video::ETS_WORLD, core::matrix4());
    if (renderData == nullptr) {
        return;
    }
    driver->setMaterial(m_mesh->getMaterial(0).get(), m_mesh->getMaterialVertexAttributeMap(0).get());
    const video::CPrimitiveStream& primitives = m_renderBuffer->getPrimitiveStream();
    // When no patch overlaps the frustum box, rebuildIndices leaves a count of 0 and there is
    // nothing to draw.
    if (primitives.count == 0) {
        return;
    }
    // draw() can hand back a binding through this pointer. It is not kept for the next frame but
    // deleted here, and deleting null has no effect.
    video::CDriverBinding* binding = nullptr;
    driver->draw(m_renderBuffer->getVertexStreams().get(), primitives, &binding);
    delete binding;
}

void CTerrainSceneNode::getCullingData(ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

// Rewrites the texture coordinates of the render buffer only; the source grid keeps its unscaled
// ones. The scales are not recorded when the format has no first coordinate set. transformGrid
// touches positions alone, so the result survives later moves.
void CTerrainSceneNode::setTextureScales(float scale1, float scale2) {
    const video::CVertexStreams& streams = *m_renderBuffer->getVertexStreams();
    const SStreamAccess texCoords0(streams, video::EVA_TEXCOORD0, video::IBuffer::kAccessWrite);
    if (!texCoords0.present()) {
        return;
    }
    const SStreamAccess texCoords1(streams, video::EVA_TEXCOORD0 + 1, video::IBuffer::kAccessWrite);
    m_textureScale1 = scale1;
    m_textureScale2 = scale2;
    const float last = static_cast<float>(std::max(m_gridSize - 1, 1));
    for (int32_t x = 0; x < m_gridSize; ++x) {
        for (int32_t z = 0; z < m_gridSize; ++z) {
            const int32_t vertex = x * m_gridSize + z;
            // The scale is the number of texture repeats across the terrain. With a width of 257
            // and a scale of 4, u runs from 1 at x = 0 down to 1 - 4 = -3 at x = 256.
            const float set0[2] = {1.0f - static_cast<float>(x) * scale1 / last, static_cast<float>(z) * scale1 / last};
            std::memcpy(texCoords0.at(vertex), set0, sizeof set0);
            if (texCoords1.present()) {
                const float set1[2] = {1.0f - static_cast<float>(x) * scale2 / last,
                                       static_cast<float>(z) * scale2 / last};
                // A second scale of 0 would collapse the set to a single point, so it means that
                // the second set follows the first.
                std::memcpy(texCoords1.at(vertex), scale2 == 0.0f ? set0 : set1, sizeof set0);
            }
        }
    }
}

// Stores the heightmap by name, not the heights themselves, so loading needs the image file to be
// available again.
void CTerrainSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    ISceneNode::serializeAttributes(out, options);
    if (out == nullptr) {
        return;
    }
    out->addString("Heightmap", m_heightmapName.c_str());
    out->addFloat("TextureScale1", m_textureScale1);
    out->addFloat("TextureScale2", m_textureScale2);
}

void CTerrainSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    if (in != nullptr) {
        const core::stringc name = in->getString("Heightmap");
        // Rebuilding is costly, so it happens only for a name that differs from the current one.
        // If the file cannot be opened, the present terrain stays and a message is logged.
        if (!name.empty() && name != m_heightmapName) {
            const Ptr<io::IReadFile> file = m_fileSystem ? m_fileSystem->createAndOpenFile(name.c_str()) : nullptr;
            if (file) {
                buildFromHeightmap(file.get(), 0xFFFFFFFF, 0);
            } else {
                os::Printer::logHint("could not open heightmap", name.c_str(), 1);
            }
        }
        // A stored scale of zero, or within 1e-6 of it, is read as 1.
        const auto scaleOrOne = [](float scale) { return std::fabs(scale) <= 1e-6f ? 1.0f : scale; };
        const float scale1 = scaleOrOne(in->getFloat("TextureScale1"));
        const float scale2 = scaleOrOne(in->getFloat("TextureScale2"));
        // Compared with a tolerance to avoid rewriting every texture coordinate when the scales
        // have not changed.
        if (std::fabs(scale1 - m_textureScale1) > 1e-6f || std::fabs(scale2 - m_textureScale2) > 1e-6f) {
            setTextureScales(scale1, scale2);
        }
    }
    ISceneNode::deserializeAttributes(in, options);
}

// The copy shares no vertex data with this node; it reads the heightmap file again and builds its
// own grids. If there is no name or the file does not open, the copy keeps its empty buffers.
Ptr<ISceneNode> CTerrainSceneNode::clone() {
    const Ptr<CTerrainSceneNode> copy(new CTerrainSceneNode(m_fileSystem, getID(),
                                                            m_renderBuffer->getVertexStreams()->getAttributeMask(), 4,
                                                            17, m_terrainPosition, m_terrainRotation, m_terrainScale));
    copy->cloneMembers(*this);
    CSceneManager* manager = getSceneManager();
    const Ptr<io::IReadFile> file =
        m_fileSystem && !m_heightmapName.empty() ? m_fileSystem->createAndOpenFile(m_heightmapName.c_str()) : nullptr;
    if (file) {
        // The driver comes from this node's manager and is passed explicitly, so the build does
        // not depend on the copy having a manager of its own.
        copy->buildFromHeightmap(file.get(), 0xFFFFFFFF, 0, manager != nullptr ? manager->getVideoDriver() : nullptr);
    }
    // Has to follow the build, which writes texture coordinates at a scale of 1.
    copy->setTextureScales(m_textureScale1, m_textureScale2);
    const uint32_t shared = std::min(m_mesh->getMeshBufferCount(), copy->m_mesh->getMeshBufferCount());
    for (uint32_t index = 0; index < shared; ++index) {
        // Hands over the same material and attribute map pointers rather than clones of them.
        copy->m_mesh->setMaterial(index, m_mesh->getMaterial(index), m_mesh->getMaterialVertexAttributeMap(index));
    }
    return copy;
}

} // namespace vantor::scene

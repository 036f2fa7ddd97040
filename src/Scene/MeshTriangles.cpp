/*
 * Copies a mesh buffer's vertex positions and 16-bit triangle indices into plain vectors. It
 * checks the layout first, then the byte ranges, and maps the two buffers only once both checks
 * have passed. The output vectors are resized last, so a false return leaves them as they were.
 */
#include "Scene/MeshTriangles.h"

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/SMapBufferScope.h"

#include <cstring>

using vantor::core::vector3df;

bool ReadTriangleList(const vantor::scene::CMeshBuffer& buffer, std::vector<vector3df>& positions,
                      std::vector<uint16_t>& indices) {
    using namespace vantor::video;
    const CPrimitiveStream& primitives = buffer.getPrimitiveStream();
    const CVertexStreams* streams = buffer.getVertexStreams().get();
    if (streams == nullptr || !primitives.isIndexed() || primitives.primitiveType != EPT_TRIANGLES ||
        getIndexTypeSize(primitives.indexType) != sizeof(uint16_t)) {
        return false;
    }
    const SVertexStream* position = streams->findStream(EVA_POSITION);
    if (position == streams->end() || !position->buffer || position->componentType != EVAVT_FLOAT ||
        position->componentCount < 3 || streams->isQuantized(EVA_POSITION)) {
        return false;
    }
    const uint32_t vertexCount = streams->getVertexCount();
    // A stride of 0 stands for tightly packed positions, a step of 12 bytes.
    const uint64_t stride = position->stride != 0 ? position->stride : 3 * sizeof(float);
    // Computed in 64 bits so that the sum cannot wrap. The last vertex needs only its own 12
    // bytes, not a whole stride: offset 0, 10 vertices and stride 32 end at 9 * 32 + 12 = 300.
    // Zero vertices are handled apart, as vertexCount - 1 would wrap.
    const uint64_t positionEnd =
        vertexCount == 0 ? 0 : uint64_t{position->offset} + uint64_t{vertexCount - 1} * stride + 3 * sizeof(float);
    const uint64_t indexEnd = uint64_t{primitives.indexOffset} + uint64_t{primitives.count} * sizeof(uint16_t);
    if (positionEnd > position->buffer->getSize() || indexEnd > primitives.indexBuffer->getSize()) {
        return false;
    }
    const SMapBufferScope positionMap(position->buffer, IBuffer::kAccessRead);
    const SMapBufferScope indexMap(primitives.indexBuffer, IBuffer::kAccessRead);
    if (positionMap.getData() == nullptr || indexMap.getData() == nullptr) {
        return false;
    }
    const auto* vertexBytes = static_cast<const uint8_t*>(positionMap.getData()) + position->offset;
    positions.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        float xyz[3];
        // Copied bytewise because offset and stride may leave the floats unaligned.
        std::memcpy(xyz, vertexBytes + i * stride, sizeof(xyz));
        positions[i] = vector3df(xyz[0], xyz[1], xyz[2]);
    }
    indices.resize(primitives.count);
    std::memcpy(indices.data(), static_cast<const uint8_t*>(indexMap.getData()) + primitives.indexOffset,
                indices.size() * sizeof(uint16_t));
    return true;
}


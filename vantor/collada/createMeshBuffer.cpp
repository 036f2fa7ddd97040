#include "vantor/collada/createMeshBuffer.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/SMeshDataSlots.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IBuffer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace vantor::collada {

namespace {

video::E_BUFFER_USAGE toUsage(uint32_t hint) {
    switch (hint) {
    case video::EBU_DYNAMIC:
    case video::EBU_STREAM:
    case video::EBU_CLIENT_MEMORY:
        return static_cast<video::E_BUFFER_USAGE>(hint);
    default:
        return video::EBU_STATIC;
    }
}

// The bytes a pointer field names, when size bytes lie there; null otherwise.
uint8_t* borrowBytes(const CResRef& target, uint32_t size) {
    const uint8_t* bytes = target.bytes();
    if (bytes == nullptr || size > target.bytesLeft()) {
        return nullptr;
    }
    // The buffer borrows the image's bytes; drawing only reads them.
    return const_cast<uint8_t*>(bytes);
}

// The bind flag that has a buffer drop its client copy once its data is on the device.
constexpr uint32_t kBindDropsClientCopy = 0x1;

// A settings record whose apply flag is set hands its value to the new buffer as bind flags: the buffer goes to
// device storage now, while the image still holds its bytes, and not at its first draw. The game asks for it for
// scenes whose file releases its copies of the bytes right after the build. The buffer keeps its client copy
// here all the same: only the file's release lets it go, and files it keeps (those with controllers, whose
// skinned meshes read their geometry on the processor) keep the copies their buffers read.
void applySettings(video::IBuffer& buffer, const SBufferSettings& settings) {
    if (settings.apply != 0) {
        buffer.bindImpl(settings.value & ~kBindDropsClientCopy, 0);
    }
}

bool fail(const char* what, uint32_t index) {
    os::Printer::logf(ELL_ERROR, "mesh buffer %u: %s", index, what);
    return false;
}

// The streams of the mesh data's vertex records over the vertex buffer; false when a record does not fit.
bool fillStreams(const TResRef<SMesh>& meshData, const Ptr<video::IBuffer>& vertexBuffer, uint32_t index,
                 video::CVertexStreams& streams) {
    const uint32_t vertexCount = static_cast<uint32_t>(std::max(meshData.get(SMesh::vertexCount), 0));
    const uint32_t dataSize = meshData.get(SMesh::vertexDataSize);
    const uint32_t mask = streams.getAttributeMask();
    std::vector<video::SVertexStreamData> data(streams.getStreamCount());
    uint32_t filled = 0;
    const TResTableRef<SVertexStream> records = meshData.get(SMesh::streams);
    for (int32_t i = 0; i < records.size(); ++i) {
        const TResRef<SVertexStream> record = records[i];
        const auto attribute = static_cast<uint32_t>(record.get(SVertexStream::attribute));
        const auto type = static_cast<uint32_t>(record.get(SVertexStream::valueType));
        const auto components = static_cast<uint32_t>(record.get(SVertexStream::componentCount));
        const uint32_t offset = record.get(SVertexStream::offset);
        if (attribute >= video::EVA_COUNT || (mask & (1u << attribute)) == 0 || type >= video::EVAVT_COUNT ||
            components == 0 || components > 4) {
            return fail("a vertex stream names an attribute or format the mesh does not have", index);
        }
        const uint32_t element = components * video::getVertexAttributeValueTypeSize(type);
        // A stride of 0 means packed elements, as GL reads it: the stream is checked, and drawn, with that stride.
        const uint32_t stride = record.get(SVertexStream::stride) != 0 ? record.get(SVertexStream::stride) : element;
        if (vertexCount > 0 && uint64_t{offset} + uint64_t{stride} * (vertexCount - 1) + element > dataSize) {
            return fail("a vertex stream reaches past the vertex data", index);
        }
        const auto position = static_cast<uint32_t>(std::popcount(mask & ((1u << attribute) - 1)));
        data[position] = {vertexBuffer, offset, type, static_cast<uint16_t>(components), static_cast<uint16_t>(stride)};
        filled |= 1u << attribute;
    }
    streams.setStreams(data.data(), filled, false);
    streams.setVertexCount(vertexCount);
    return true;
}

template <class Index> uint32_t largestIndex(const uint8_t* data, uint32_t count) {
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i) {
        largest = std::max<uint32_t>(largest, decodeLittleEndian<Index>(data + i * sizeof(Index)));
    }
    return largest;
}

} // namespace

Ptr<scene::CMeshBuffer> createMeshBuffer(video::IVideoDriver* driver, const TResRef<SMesh>& meshData,
                                         SMeshDataSlots& slots, uint32_t index, const SBufferSettings& vertexSettings,
                                         const SBufferSettings& indexSettings) {
    const TResRef<SMeshBuffer> record = meshData.get(SMesh::buffers)[static_cast<int32_t>(index)];
    if (driver == nullptr || !record) {
        return nullptr;
    }
    const uint32_t vertexCount = static_cast<uint32_t>(std::max(meshData.get(SMesh::vertexCount), 0));
    if (slots.buffers.size() <= index) {
        slots.buffers.resize(index + 1);
    }
    if (slots.vertexData == nullptr) {
        const uint32_t size = meshData.get(SMesh::vertexDataSize);
        uint8_t* bytes = borrowBytes(meshData.get(SMesh::vertexData), size);
        if (bytes == nullptr) {
            fail("the vertex data lies outside the database", index);
            return nullptr;
        }
        slots.vertexData = driver->createBuffer(video::EBT_VERTEX, toUsage(vertexSettings.usage), size, bytes, false);
        if (slots.vertexData != nullptr) {
            applySettings(*slots.vertexData, vertexSettings);
        }
    }
    const Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(meshData.get(SMesh::attributeMask));
    if (slots.vertexData == nullptr || !fillStreams(meshData, slots.vertexData, index, *streams)) {
        return nullptr;
    }

    video::CPrimitiveStream primitives;
    const auto primitiveType = static_cast<uint32_t>(record.get(SMeshBuffer::primitiveType));
    const auto indexType = static_cast<uint32_t>(record.get(SMeshBuffer::indexType));
    const auto indexCount = static_cast<uint32_t>(std::max(record.get(SMeshBuffer::indexCount), 0));
    const uint32_t indexSize = video::getIndexTypeSize(indexType);
    const uint32_t indexDataSize = record.get(SMeshBuffer::indexDataSize);
    if (primitiveType >= video::EPT_COUNT || indexSize == 0) {
        fail("unknown primitive or index type", index);
        return nullptr;
    }
    const uint32_t firstVertex = static_cast<uint32_t>(std::max(record.get(SMeshBuffer::firstVertex), 0));
    const uint32_t vertexEnd = static_cast<uint32_t>(std::max(record.get(SMeshBuffer::vertexEnd), 0));
    if (firstVertex > vertexEnd || vertexEnd > vertexCount) {
        fail("the vertex range lies outside the vertex data", index);
        return nullptr;
    }
    Ptr<video::IBuffer>& indexBuffer = slots.buffers[index].indexData;
    const bool withoutIndices = indexDataSize == 0 && !record.get(SMeshBuffer::indexData);
    if (withoutIndices) {
        // A draw of the vertex range itself.
        primitives.count = vertexEnd - firstVertex;
        primitives.firstVertex = firstVertex;
        primitives.endVertex = vertexEnd;
        primitives.primitiveType = static_cast<uint16_t>(primitiveType);
        return Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives));
    }
    if (indexBuffer == nullptr) {
        uint8_t* bytes = borrowBytes(record.get(SMeshBuffer::indexData), indexDataSize);
        if (bytes == nullptr || uint64_t{indexCount} * indexSize > indexDataSize) {
            fail("the index data lies outside the database", index);
            return nullptr;
        }
        const uint32_t largest = indexSize == 1   ? largestIndex<uint8_t>(bytes, indexCount)
                                 : indexSize == 2 ? largestIndex<uint16_t>(bytes, indexCount)
                                                  : largestIndex<uint32_t>(bytes, indexCount);
        if (indexCount > 0 && largest >= vertexCount) {
            fail("an index names a vertex past the vertex data", index);
            return nullptr;
        }
        indexBuffer = driver->createBuffer(video::EBT_INDEX, toUsage(indexSettings.usage), indexDataSize, bytes, false);
        if (indexBuffer == nullptr) {
            return nullptr;
        }
        applySettings(*indexBuffer, indexSettings);
    }
    primitives.indexBuffer = indexBuffer;
    primitives.count = indexCount;
    primitives.firstVertex = firstVertex;
    primitives.endVertex = vertexEnd;
    primitives.indexType = static_cast<uint16_t>(indexType);
    primitives.primitiveType = static_cast<uint16_t>(primitiveType);
    return Ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives));
}

} // namespace vantor::collada

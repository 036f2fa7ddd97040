/*
 * Cuts an indexed triangle draw into smaller draws that each own their vertices and indices.
 * computeTriangleBoxes gives each triangle a box keyed by its number, and makeClusterChunks takes
 * lists of such numbers and copies the triangles of each list into a new pair of client buffers,
 * renumbering the vertices. isInterleavedLayout chooses between copying whole vertices and packing
 * them stream by stream. The code reads indices as 16-bit triangle lists, 6 bytes per triangle,
 * and takes the first stream as the position.
 */
#include "vantor/video/makeBatchChunks.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SMapBufferScope.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

namespace vantor::video {

namespace {

// A buffer of the size in client memory the buffer owns.
Ptr<IBuffer> makeClientBuffer(IVideoDriver& driver, E_BUFFER_TYPE type, uint32_t size) {
    Ptr<IBuffer> buffer = driver.createBuffer(type, EBU_CLIENT_MEMORY, 0, nullptr, true);
    // The memory is zeroed on allocation and handed over to the buffer; a size of 0 gets no memory
    // at all.
    buffer->reset(size, size != 0 ? new uint8_t[size]() : nullptr, true, false);
    return buffer;
}

} // namespace

// Gathers everything in local copies and publishes it at the end, so a false return leaves
// elements and bounds as they were. On success both are extended, not replaced, which lets several
// draws add to the same set. The streams must not be empty, as the first one is read unchecked.
bool computeTriangleBoxes(const CVertexStreams& streams, const CPrimitiveStream& primitives,
                          std::vector<core::SKdBoxElement>& elements, core::aabbox3df& bounds) {
    const SVertexStream& position = *streams.begin();
    if (primitives.indexBuffer == nullptr || position.buffer == nullptr) {
        return false;
    }
    const SMapBufferScope indexScope(primitives.indexBuffer, IBuffer::kAccessRead);
    const SMapBufferScope positionScope(position.buffer, IBuffer::kAccessRead);
    if (indexScope.getData() == nullptr || positionScope.getData() == nullptr) {
        return false;
    }
    const auto* indexData = static_cast<const uint8_t*>(indexScope.getData()) + primitives.indexOffset;
    const auto* positionData = static_cast<const uint8_t*>(positionScope.getData()) + position.offset;
    const uint32_t triangles = primitives.getPrimitiveCount();
    // Only what both buffers hold is read.
    const uint32_t indexBytes =
        primitives.indexBuffer->getSize() - std::min(primitives.indexBuffer->getSize(), primitives.indexOffset);
    // The min keeps the unsigned subtraction from wrapping: size 100 with offset 120 gives 100 -
    // 100 = 0 readable bytes.
    const uint32_t positionBytes = position.buffer->getSize() - std::min(position.buffer->getSize(), position.offset);
    // Compared in 64 bits, as a large triangle count times 6 could wrap in 32 bits and pass.
    if (uint64_t{triangles} * 6 > indexBytes) {
        return false;
    }
    std::vector<core::SKdBoxElement> boxes;
    boxes.reserve(triangles);
    core::aabbox3df all = bounds;
    for (uint32_t triangle = 0; triangle < triangles; ++triangle) {
        core::aabbox3df box = core::aabbox3df::empty();
        for (uint32_t corner = 0; corner < 3; ++corner) {
            uint16_t index;
            std::memcpy(&index, indexData + 6 * triangle + 2 * corner, sizeof index);
            // A position takes 12 bytes from its start: index 10 at stride 32 needs 320 + 12 = 332
            // bytes after the stream's offset.
            if (uint64_t{index} * position.stride + 12 > positionBytes) {
                return false;
            }
            core::vector3df point;
            std::memcpy(&point, positionData + size_t{index} * position.stride, sizeof point);
            // A position that is not a number (which a box would silently skip) or lies beyond any world leaves
            // the draw uncut.
            if (!isClusterableBox(core::aabbox3df(point, point))) {
                os::Printer::logf(ELL_WARNING,
                                  "batch: triangle %u of a draw has a position that is not finite or out of range; "
                                  "the draw is not cut",
                                  triangle);
                return false;
            }
            box.addInternalPoint(point);
        }
        // Adding the two extreme corners is enough to make the total enclose the whole box.
        all.addInternalPoint(box.MinEdge);
        all.addInternalPoint(box.MaxEdge);
        // The triangle number is stored with the box so that a cluster can later name its
        // triangles by it.
        boxes.emplace_back(triangle, box);
    }
    elements.insert(elements.end(), boxes.begin(), boxes.end());
    bounds = all;
    return true;
}

// True when the streams that have a buffer share one stride and their elements fit within a single
// vertex of that size. Offsets 0, 12 and 24 with an 8-byte last element and stride 32 give 24 + 8
// - 0 = 32, which fits; a second array starting at offset 12000 does not. A lone stream also
// answers false and is packed. smallestOffset is meant for use only after a true answer.
bool isInterleavedLayout(const CVertexStreams& streams, uint32_t& smallestOffset) {
    const SVertexStream* first = streams.begin();
    smallestOffset = first->offset;
    const SVertexStream* greatest = nullptr;
    for (const SVertexStream& stream : streams) {
        if (stream.buffer == nullptr) {
            continue;
        }
        if (stream.stride != first->stride) {
            return false;
        }
        smallestOffset = std::min(smallestOffset, stream.offset);
        if (greatest == nullptr || stream.offset > greatest->offset) {
            greatest = &stream;
        }
    }
    if (greatest == nullptr || greatest->offset == smallestOffset) {
        return false;
    }
    return greatest->offset + getElementSize(*greatest) - smallestOffset <= first->stride;
}

void makeClusterChunks(IVideoDriver& driver, const CVertexStreams& streams, const CPrimitiveStream& primitives,
                       const SClusterTable& clusters, std::vector<SBatchChunk>& chunks) {
    uint32_t smallestOffset = 0;
    const bool interleaved = isInterleavedLayout(streams, smallestOffset);
    uint32_t packedSize = 0;
    for (const SVertexStream& stream : streams) {
        if (stream.buffer != nullptr) {
            packedSize += getElementSize(stream);
        }
    }
    // Interleaved vertices keep their full stride, padding included; packed ones take just the sum
    // of their element sizes.
    const uint32_t vertexSize = interleaved ? streams.begin()->stride : packedSize;

    const SMapBufferScope sourceIndices(primitives.indexBuffer, IBuffer::kAccessRead);
    if (sourceIndices.getData() == nullptr) {
        return;
    }
    const auto* sourceIndexData = static_cast<const uint8_t*>(sourceIndices.getData()) + primitives.indexOffset;
    // One read mapping per stream (nested maps of a shared buffer only count), open for the whole cut.
    std::deque<SMapBufferScope> sourceMappings;
    std::vector<const uint8_t*> sourceData;
    for (const SVertexStream& stream : streams) {
        // A deque can grow without moving the mappings it already holds. Every stream gets an
        // entry, even one without a buffer, so that sourceData has the same numbering as the
        // streams.
        sourceMappings.emplace_back(stream.buffer, IBuffer::kAccessRead);
        sourceData.push_back(static_cast<const uint8_t*>(sourceMappings.back().getData()));
    }

    std::map<uint16_t, uint16_t> remap;
    for (const auto& [key, triangles] : clusters) {
        const auto triangleCount = static_cast<uint32_t>(triangles.size());
        // Sized for the worst case in which no corner is shared. Two triangles with a common edge
        // reserve 6 vertices but fill 4; the count actually used is set after the copy.
        const Ptr<IBuffer> vertexBuffer = makeClientBuffer(driver, EBT_VERTEX, 3 * triangleCount * vertexSize);
        const Ptr<IBuffer> indexBuffer = makeClientBuffer(driver, EBT_INDEX, 6 * triangleCount);
        // Works on a clone because buffer, offset and stride are all rewritten for the chunk,
        // while the source streams are still needed for the next cluster.
        Ptr<CVertexStreams> chunkStreams = CVertexStreams::clone(streams);
        uint32_t running = 0;
        for (SVertexStream& stream : *chunkStreams) {
            if (stream.buffer == nullptr) {
                continue;
            }
            stream.buffer = vertexBuffer;
            if (interleaved) {
                // Copied vertices begin at the smallest offset, so offsets 100 and 112 become 0
                // and 12.
                stream.offset -= smallestOffset;
            } else {
                // Element sizes 12, 12 and 8 give offsets 0, 12 and 24. The stride of 32 is known
                // only after this pass, so a second loop sets it.
                stream.offset = running;
                running += getElementSize(stream);
            }
        }
        if (!interleaved) {
            for (SVertexStream& stream : *chunkStreams) {
                stream.stride = static_cast<uint16_t>(running);
            }
        }
        chunkStreams->updateSingleBufferFlag(false);

        uint8_t* vertices = vertexBuffer->getClientData();
        auto* indices = reinterpret_cast<uint16_t*>(indexBuffer->getClientData());
        uint16_t next = 0;
        for (const unsigned int triangle : triangles) {
            for (uint32_t corner = 0; corner < 3; ++corner) {
                uint16_t source;
                std::memcpy(&source, sourceIndexData + 6 * size_t{triangle} + 2 * corner, sizeof source);
                // Gives a source vertex the next free number on first sight and its earlier number
                // afterwards: corners 50, 51, 52 and 52, 51, 53 become 0, 1, 2 and 2, 1, 3. Only a
                // newly added vertex is copied.
                const auto [found, added] = remap.try_emplace(source, next);
                if (added) {
                    uint8_t* target = vertices + size_t{next} * vertexSize;
                    if (interleaved) {
                        std::memcpy(target, sourceData[0] + smallestOffset + size_t{source} * vertexSize, vertexSize);
                    } else {
                        uint32_t stream = 0;
                        for (const SVertexStream& from : streams) {
                            if (from.buffer != nullptr && sourceData[stream] != nullptr) {
                                const uint32_t size = getElementSize(from);
                                // Elements are laid one after another in stream order, the same
                                // order in which the packed offsets were given out above.
                                std::memcpy(target, sourceData[stream] + from.offset + size_t{source} * from.stride,
                                            size);
                                target += size;
                            }
                            // Advances for skipped streams too, to stay in step with sourceData.
                            ++stream;
                        }
                    }
                    ++next;
                }
                *indices++ = found->second;
            }
        }
        chunkStreams->setVertexCount(next);
        CPrimitiveStream chunk;
        chunk.indexBuffer = indexBuffer;
        chunk.count = 3 * triangleCount;
        chunk.endVertex = next;
        chunk.indexType = EIT_16BIT;
        chunk.primitiveType = EPT_TRIANGLES;
        chunks.emplace_back(chunkStreams, chunk);
        // Numbers are valid only within one chunk's vertex buffer; keeping them would make the
        // next cluster refer to vertices never copied into its own.
        remap.clear();
    }
}

} // namespace vantor::video

/*
 * Builds and edits a set of vertex streams that lives in one memory block: the object, then one
 * stream per bit of the attribute mask, then the scale and offset slots. The allocate functions
 * and clone go through create, which sizes the block, and destroy takes it apart again. Streams
 * stay in ascending order of attribute kind, which findStream relies on. The setters bind buffers
 * or share those of another set, while copyVertices moves the vertex bytes themselves. They
 * refresh at most the single-buffer flag, so updateFlags must run to bring the all-data flag up to
 * date.
 */
#include "vantor/video/CVertexStreams.h"

#include "vantor/core/computeBoundingBox.h"
#include "vantor/memory/VantorAlloc.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

#include <bit>
#include <cstring>
#include <new>

namespace vantor::video {

namespace {

// The memory hint stream sets are allocated with.
constexpr auto kStreamSetHint = static_cast<memory::E_MEMORY_HINT>(4096);
constexpr uint32_t kTexCoordBits = 0xFFFEu; // bits 1 to 15

// The attribute kind is kept: it belongs to the set's layout, and the searches depend on its
// order.
void clearStream(SVertexStream& stream) {
    stream.buffer.reset();
    stream.offset = 0;
    stream.componentType = CVertexStreams::kNoValueType;
    stream.componentCount = 0;
    stream.stride = 0;
}

// Whether count elements from vertex first on lie inside the stream's buffer.
bool rangeFitsBuffer(const SVertexStream& stream, uint32_t first, uint32_t count) {
    return holdsVertices(stream, first, count, getElementSize(stream));
}

} // namespace

// Kinds without a case of their own, position among them, get three floats.
SVertexAttributeFormat getDefaultVertexAttributeFormat(uint32_t attribute) {
    if (attribute == EVA_COLOR0 || attribute == EVA_COLOR1 || attribute == EVA_SKIN_INDICES) {
        return {EVAVT_UNSIGNED_BYTE, 4};
    }
    if (attribute == EVA_INSTANCE_ID) {
        return {EVAVT_UNSIGNED_BYTE, 1};
    }
    if (attribute >= EVA_TEXCOORD0 && attribute <= EVA_TEXCOORD14) {
        return {EVAVT_FLOAT, 2};
    }
    if (attribute == EVA_SKIN_WEIGHTS) {
        return {EVAVT_FLOAT, 4};
    }
    return {EVAVT_FLOAT, 3};
}

// Must run inside a block sized by create, since it writes the streams and slots past the end of
// the object. Given source streams, it copies one for each bit of the mask, so the source must
// have the same mask.
CVertexStreams::CVertexStreams(uint32_t mask, uint32_t vertexCount, uint32_t texCoordSetCount, uint32_t streamCount,
                               const SVertexStream* sourceStreams, const SVertexStreamScaleOffset* sourceScaleOffsets)
    : m_attributeMask(mask), m_vertexCount(vertexCount), m_texCoordSetCount(static_cast<uint8_t>(texCoordSetCount)),
      m_streamCount(static_cast<uint8_t>(streamCount)), m_flags(EVSF_SINGLE_BUFFER | EVSF_ALL_DATA),
      m_end(reinterpret_cast<SVertexStream*>(this + 1) + streamCount) {
    SVertexStream* stream = begin();
    // Clearing the lowest set bit each round visits the kinds in ascending order: mask 0b1011
    // makes streams for kinds 0, 1 and 3.
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1, ++stream) {
        if (sourceStreams != nullptr) {
            new (stream) SVertexStream(*sourceStreams++);
        } else {
            new (stream) SVertexStream{nullptr, 0, static_cast<uint16_t>(std::countr_zero(bits)), kNoValueType, 0, 0};
        }
    }
    SVertexStreamScaleOffset* slots = scaleOffsets();
    // The bound is inclusive because slot 0 belongs to the position and the texture coordinate
    // sets come on top of it.
    for (uint32_t slot = 0; slot <= texCoordSetCount; ++slot) {
        new (&slots[slot]) SVertexStreamScaleOffset(sourceScaleOffsets != nullptr ? sourceScaleOffsets[slot]
                                                                                  : SVertexStreamScaleOffset{});
    }
}

// The streams were built by placement new, so nothing else would destroy them and release their
// buffer references.
CVertexStreams::~CVertexStreams() {
    for (SVertexStream* stream = begin(); stream != end(); ++stream) {
        stream->~SVertexStream();
    }
}

Ptr<CVertexStreams> CVertexStreams::create(uint32_t mask, uint32_t texCoordSetCount, const CVertexStreams* source) {
    const uint32_t streamCount = static_cast<uint32_t>(std::popcount(mask));
    // A mask with the position and two texture coordinate sets takes room for three streams and
    // three slots.
    const std::size_t size = sizeof(CVertexStreams) + streamCount * sizeof(SVertexStream) +
                             (texCoordSetCount + 1) * sizeof(SVertexStreamScaleOffset);
    void* block = VantorAlloc(size, kStreamSetHint);
    auto* streams = source != nullptr ? new (block) CVertexStreams(mask, source->m_vertexCount, texCoordSetCount,
                                                                   streamCount, source->begin(), source->scaleOffsets())
                                      : new (block)
                                            CVertexStreams(mask, 0, texCoordSetCount, streamCount, nullptr, nullptr);
    return Ptr<CVertexStreams>(streams);
}

// Counterpart of create: the block came from VantorAlloc, so the destructor is run by hand and the
// memory goes back through VantorFree. A plain delete would not match.
void CVertexStreams::destroy(CVertexStreams* streams) {
    streams->~CVertexStreams();
    VantorFree(streams);
}

Ptr<CVertexStreams> CVertexStreams::allocate(uint32_t mask) {
    // The position is always present, because computePositionBoundingBox takes the first stream to
    // be it.
    mask |= 1u << EVA_POSITION;
    // Counts the coordinate bits that are set, not the highest one: bits 1 and 3 give two sets.
    return create(mask, static_cast<uint32_t>(std::popcount(mask & kTexCoordBits)), nullptr);
}

Ptr<CVertexStreams> CVertexStreams::allocateWithTexCoords(uint32_t texCoordSetCount, uint32_t mask) {
    // The limit also keeps the shift below within the width of the mask.
    if (texCoordSetCount > EVA_TEXCOORD14) {
        texCoordSetCount = EVA_TEXCOORD14;
    }
    mask &= ~(1u | 1u << 30 | 1u << 31);
    // For two sets, (1 << 2) - 1 is 0b11, which moves up to the bit of the first coordinate set;
    // bit 0 then puts back the position cleared above.
    mask |= 1u | (((1u << texCoordSetCount) - 1) << EVA_TEXCOORD0);
    return create(mask, texCoordSetCount, nullptr);
}

// The copy has its own streams and slots but refers to the same buffers, so vertex data written
// through one set shows in the other.
Ptr<CVertexStreams> CVertexStreams::clone(const CVertexStreams& source) {
    Ptr<CVertexStreams> copy = create(source.m_attributeMask, source.m_texCoordSetCount, &source);
    // The constructor starts with default flags, which would lose the quantized bits and the
    // source's buffer state.
    copy->m_flags = source.m_flags;
    return copy;
}

void CVertexStreams::setQuantized(uint32_t attribute, bool quantized) {
    if (attribute >= kQuantizableIds) {
        return;
    }
    // The quantized bits share m_flags with the buffer flags, one bit per attribute id from
    // kQuantizedShift up.
    const auto bit = static_cast<uint16_t>(1u << (kQuantizedShift + attribute));
    m_flags = quantized ? static_cast<uint16_t>(m_flags | bit) : static_cast<uint16_t>(m_flags & ~bit);
}

// Walks up to the first kind that is not below the wanted one, which suffices because the kinds
// ascend. Among streams 0, 1 and 3, a search for 2 stops at 3 and returns end(). A null first
// starts at the beginning; a first beyond the wanted kind finds nothing.
SVertexStream* CVertexStreams::findStream(uint32_t attribute, SVertexStream* first) {
    SVertexStream* stream = first != nullptr ? first : begin();
    while (stream != end() && stream->attribute < attribute) {
        ++stream;
    }
    return stream != end() && stream->attribute == attribute ? stream : end();
}

const SVertexStream* CVertexStreams::findStream(uint32_t attribute, const SVertexStream* first) const {
    // Casting const away is harmless here, as the other overload only reads.
    return const_cast<CVertexStreams*>(this)->findStream(attribute, const_cast<SVertexStream*>(first));
}

uint32_t CVertexStreams::getBoundAttributeMask() const {
    uint32_t mask = 0;
    for (const SVertexStream* stream = begin(); stream != end(); ++stream) {
        if (stream->buffer) {
            mask |= 1u << stream->attribute;
        }
    }
    return mask;
}

// The end is exclusive. Streams without a buffer are passed over, so a set with nothing bound
// holds every range whose end is not below its start.
bool CVertexStreams::holdsVertexRange(uint32_t first, uint32_t end) const {
    // Without this test, end - first would wrap to a huge count.
    if (end < first) {
        return false;
    }
    for (const SVertexStream* stream = begin(); stream != this->end(); ++stream) {
        if (stream->buffer && !rangeFitsBuffer(*stream, first, end - first)) {
            return false;
        }
    }
    return true;
}

// On failure the box is left as it was.
bool CVertexStreams::computePositionBoundingBox(uint32_t first, uint32_t end, core::aabbox3df& box) const {
    const SVertexStream& positions = *begin();
    if (!positions.buffer || end < first || !rangeFitsBuffer(positions, first, end - first)) {
        return false;
    }
    const auto* data =
        static_cast<const uint8_t*>(positions.buffer->mapRange(IBuffer::kAccessRead, 0, IBuffer::kRangeNone));
    if (data == nullptr) {
        // Each mapRange is paired with an unmap, even when it returned null.
        positions.buffer->unmap();
        return false;
    }
    // The product is taken in 64 bits, so a high first vertex cannot overflow it. At offset 12 and
    // stride 32, vertex 10 starts at byte 332.
    core::computeBoundingBoxByType(data + positions.offset + uint64_t(first) * positions.stride,
                                   positions.componentType, positions.componentCount, positions.stride, end - first,
                                   box);
    positions.buffer->unmap();
    // The box so far is in stored units. Decoding is a scale and an offset per axis, so it is
    // enough to decode the two corners instead of every vertex. With scale -2 and offset 1, a
    // stored range of 0 to 3 decodes to 1 and -5, which is put in order as -5 to 1.
    if (isQuantized(EVA_POSITION)) {
        const SVertexStreamScaleOffset& slot = getScaleOffset(0);
        const auto decode = [&slot](const core::vector3df& v) {
            return core::vector3df(v.X * slot.scale.X + slot.offset.X, v.Y * slot.scale.Y + slot.offset.Y,
                                   v.Z * slot.scale.Z + slot.offset.Z);
        };
        const core::vector3df a = decode(box.MinEdge);
        const core::vector3df b = decode(box.MaxEdge);
        // A negative scale swaps the corners of an axis.
        box = core::aabbox3df(core::vector3df(std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)),
                              core::vector3df(std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)));
    }
    return true;
}

// Lays the chosen streams out interleaved in one buffer, in their default formats and in order of
// kind, and returns the bytes per vertex. Position and one texture coordinate set get offsets 0
// and 12 and a stride of 20.
uint16_t CVertexStreams::setBufferForStreams(const Ptr<IBuffer>& buffer, uint32_t mask, bool keepOthers,
                                             bool forceNotSingle) {
    uint16_t total = 0;
    for (SVertexStream* stream = begin(); stream != end(); ++stream) {
        if ((mask & (1u << stream->attribute)) == 0) {
            if (!keepOthers) {
                clearStream(*stream);
            }
            continue;
        }
        const SVertexAttributeFormat format = getDefaultVertexAttributeFormat(stream->attribute);
        stream->buffer = buffer;
        stream->offset = total;
        stream->componentType = format.componentType;
        stream->componentCount = format.componentCount;
        total = static_cast<uint16_t>(total +
                                      format.componentCount * getVertexAttributeValueTypeSize(format.componentType));
    }
    // The stride is the sum of all elements, known only after the first pass, hence the second
    // one.
    for (SVertexStream* stream = begin(); stream != end(); ++stream) {
        if ((mask & (1u << stream->attribute)) != 0) {
            stream->stride = total;
        }
    }
    if (keepOthers) {
        updateSingleBufferFlag(forceNotSingle);
    } else {
        // The other streams were cleared, so no second buffer can be left and no scan is needed.
        m_flags |= EVSF_SINGLE_BUFFER;
    }
    return total;
}

uint32_t CVertexStreams::setStreams(const SVertexStreamData* data, uint32_t mask, bool forceNotSingle) {
    mask &= m_attributeMask;
    for (SVertexStream* stream = begin(); stream != end(); ++stream) {
        if ((mask & (1u << stream->attribute)) == 0) {
            clearStream(*stream);
            continue;
        }
        // Entries are matched by the stream's place in the set, not by kind or by the bits of the
        // mask. With streams 0, 1 and 3, kind 3 reads data[2], so the array needs its entries for
        // unselected streams too.
        const SVertexStreamData& entry = data[stream - begin()];
        stream->buffer = entry.buffer;
        stream->offset = entry.offset;
        stream->componentType = static_cast<uint16_t>(entry.componentType);
        stream->componentCount = entry.componentCount;
        stream->stride = entry.stride;
    }
    updateSingleBufferFlag(forceNotSingle);
    return mask;
}

// Shares the source's buffers and copies no vertex data; byteOffset moves the start within them.
// Streams outside the mask keep their binding, unlike in setStreams.
uint32_t CVertexStreams::copyStreams(const CVertexStreams& source, uint32_t mask, uint32_t byteOffset,
                                     bool forceNotSingle) {
    mask &= source.m_attributeMask & m_attributeMask;
    if (mask == 0) {
        return 0;
    }
    forEachSharedStream(source, mask, [byteOffset](uint32_t, const SVertexStream& from, SVertexStream& to) {
        to.buffer = from.buffer;
        to.offset = from.offset + byteOffset;
        to.componentType = from.componentType;
        to.componentCount = from.componentCount;
        to.stride = from.stride;
    });
    updateSingleBufferFlag(forceNotSingle);
    return mask;
}

// Returns the kinds that were really copied: a kind loses its bit when a buffer is missing, the
// formats differ, a range does not fit or a mapping fails. The other kinds still go ahead.
uint32_t CVertexStreams::copyVertices(const CVertexStreams& source, uint32_t sourceFirst, uint32_t sourceEnd,
                                      uint32_t destinationFirst, uint32_t mask) {
    mask &= source.m_attributeMask & m_attributeMask;
    const uint32_t count = sourceEnd > sourceFirst ? sourceEnd - sourceFirst : 0;
    forEachSharedStream(source, mask, [&](uint32_t attribute, const SVertexStream& from, SVertexStream& to) {
        // Bytes are moved without conversion, so component type and count must agree on both
        // sides. Strides and offsets may differ.
        const bool copyable = from.buffer && to.buffer && from.componentType == to.componentType &&
                              from.componentCount == to.componentCount && rangeFitsBuffer(from, sourceFirst, count) &&
                              rangeFitsBuffer(to, destinationFirst, count);
        if (!copyable) {
            mask &= ~(1u << attribute);
            return;
        }
        const auto* read =
            static_cast<const uint8_t*>(from.buffer->mapRange(IBuffer::kAccessRead, 0, IBuffer::kRangeNone));
        auto* write = static_cast<uint8_t*>(to.buffer->mapRange(IBuffer::kAccessWrite, 0, IBuffer::kRangeNone));
        if (read != nullptr && write != nullptr) {
            const uint32_t size = getElementSize(to);
            read += from.offset + uint64_t(sourceFirst) * from.stride;
            write += to.offset + uint64_t(destinationFirst) * to.stride;
            // Only the element's own bytes are written, so other attributes interleaved in the
            // destination stay intact: a 12-byte position at stride 32 leaves the other 20 bytes
            // alone.
            for (uint32_t i = 0; i < count; ++i, read += from.stride, write += to.stride) {
                std::memmove(write, read, size);
            }
        } else {
            mask &= ~(1u << attribute);
        }
        to.buffer->unmap();
        from.buffer->unmap();
    });
    return mask;
}

// Assumes that all data is at hand and withdraws that at the first bound buffer without client
// data. Streams without a buffer do not count against it.
void CVertexStreams::updateFlags(bool forceNotSingle) {
    m_flags |= EVSF_ALL_DATA;
    for (const SVertexStream* stream = begin(); stream != end(); ++stream) {
        if (stream->buffer && stream->buffer->getClientData() == nullptr) {
            m_flags &= ~EVSF_ALL_DATA;
            break;
        }
    }
    updateSingleBufferFlag(forceNotSingle);
}

void CVertexStreams::updateSingleBufferFlag(bool forceNotSingle) {
    // The caller's demand wins, whatever the streams hold.
    if (forceNotSingle) {
        m_flags &= ~EVSF_SINGLE_BUFFER;
        return;
    }
    m_flags |= EVSF_SINGLE_BUFFER;
    const IBuffer* previous = nullptr;
    for (const SVertexStream* stream = begin(); stream != end(); ++stream) {
        const IBuffer* current = stream->buffer.get();
        if (previous != nullptr && current != nullptr && previous != current) {
            m_flags &= ~EVSF_SINGLE_BUFFER;
            return;
        }
        previous = current;
    }
}

} // namespace vantor::video

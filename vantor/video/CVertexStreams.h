#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/SVertexStream.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace vantor::video {

// A stream's description without its attribute, to fill a whole stream set at once.
struct SVertexStreamData {
    Ptr<IBuffer> buffer;
    uint32_t offset = 0;
    // An E_VERTEX_ATTRIBUTE_VALUE_TYPE, 255 for none.
    uint32_t componentType = 255;
    uint16_t componentCount = 0;
    uint16_t stride = 0;
};

// How stored quantised values decode: value * scale + offset, per axis.
struct SVertexStreamScaleOffset {
    core::vector3df scale;
    core::vector3df offset;
};

// Where every vertex attribute of a mesh lives: one stream per attribute of the mask, sorted by attribute id
// (the position stream always first), followed by the scale/offset slots of quantised positions (slot 0) and
// texture-coordinate sets (slot k for attribute id k). Header, streams and slots are one counted block with no
// virtual table; its shape is fixed at allocation. A set holds one reference on each stream's buffer.
class CVertexStreams {
public:
    // Flag bits.
    static constexpr uint16_t EVSF_SINGLE_BUFFER = 0x1; // every stream with a buffer uses the same one
    static constexpr uint16_t EVSF_ALL_DATA = 0x2;      // every stream's buffer holds client data
    // Bit kQuantizedShift + id, for ids 0 to 13: that attribute's values are quantised.
    static constexpr uint32_t kQuantizedShift = 2;
    static constexpr uint32_t kQuantizableIds = 14;
    // A stream declared without data.
    static constexpr uint16_t kNoValueType = 255;

    CVertexStreams(const CVertexStreams&) = delete;
    CVertexStreams& operator=(const CVertexStreams&) = delete;

    // A set with an empty stream for every attribute of mask | 1 and a slot for positions and each
    // texture-coordinate set of the mask.
    static Ptr<CVertexStreams> allocate(uint32_t mask);
    // A set for position, texture-coordinate sets 0 to count - 1 and the other attributes of mask (bits 0, 30
    // and 31 of mask are dropped); exactly count + 1 slots, whatever texture coordinates the mask adds.
    static Ptr<CVertexStreams> allocateWithTexCoords(uint32_t texCoordSetCount, uint32_t mask);
    // A set of the same shape whose streams (with buffer references), slots, vertex count and flags copy source.
    static Ptr<CVertexStreams> clone(const CVertexStreams& source);

    uint32_t getAttributeMask() const { return m_attributeMask; }
    uint32_t getVertexCount() const { return m_vertexCount; }
    void setVertexCount(uint32_t count) { m_vertexCount = count; }
    uint32_t getTexCoordSetCount() const { return m_texCoordSetCount; }
    uint32_t getStreamCount() const { return m_streamCount; }
    uint16_t getFlags() const { return m_flags; }
    void setFlags(uint16_t flags) { m_flags = flags; }
    bool isSingleBuffer() const { return (m_flags & EVSF_SINGLE_BUFFER) != 0; }
    bool hasAllData() const { return (m_flags & EVSF_ALL_DATA) != 0; }
    // Whether the attribute's stored values decode through its scale/offset slot.
    bool isQuantized(uint32_t attribute) const {
        return attribute < kQuantizableIds && (m_flags & (1u << (kQuantizedShift + attribute))) != 0;
    }
    void setQuantized(uint32_t attribute, bool quantized);

    SVertexStream* begin() { return reinterpret_cast<SVertexStream*>(this + 1); }
    const SVertexStream* begin() const { return reinterpret_cast<const SVertexStream*>(this + 1); }
    // Just past the last stream: the searches' not-found answer.
    SVertexStream* end() { return m_end; }
    const SVertexStream* end() const { return m_end; }
    SVertexStream& operator[](uint32_t index) { return begin()[index]; }
    const SVertexStream& operator[](uint32_t index) const { return begin()[index]; }

    // Scale/offset slot 0 (positions) to getTexCoordSetCount().
    SVertexStreamScaleOffset& getScaleOffset(uint32_t slot) { return scaleOffsets()[slot]; }
    const SVertexStreamScaleOffset& getScaleOffset(uint32_t slot) const { return scaleOffsets()[slot]; }

    // The stream of the attribute, searched forward from first (the first stream when null) while the ids stay
    // below it; end() when the set has no stream for it.
    SVertexStream* findStream(uint32_t attribute, SVertexStream* first = nullptr);
    const SVertexStream* findStream(uint32_t attribute, const SVertexStream* first = nullptr) const;
    SVertexStream* findStreamFrom(uint32_t attribute, SVertexStream* first) { return findStream(attribute, first); }

    // The attributes whose stream has a buffer.
    uint32_t getBoundAttributeMask() const;

    // Whether the buffer of every stream that has one holds the elements of vertices [first, end); false for a
    // range that ends before it starts.
    bool holdsVertexRange(uint32_t first, uint32_t end) const;

    // The box of positions [first, end) read through the position stream (decoded through slot 0 when the
    // positions are quantised). Nothing is written when the position stream has no buffer or the range does not
    // lie inside it.
    bool computePositionBoundingBox(uint32_t first, uint32_t end, core::aabbox3df& box) const;

    // Interleaves the streams of mask into buffer in id order with their default formats (no padding); answers
    // the common stride. Other streams are cleared unless keepOthers.
    uint16_t setBufferForStreams(const Ptr<IBuffer>& buffer, uint32_t mask, bool keepOthers, bool forceNotSingle);
    // Each stream of mask takes its description from data[its position]; the others are cleared. Answers the
    // attributes set.
    uint32_t setStreams(const SVertexStreamData* data, uint32_t mask, bool forceNotSingle);
    // The streams of the attributes in mask that both sets have take source's description, their offset moved
    // by byteOffset. Answers the attributes copied; nothing changes (flags included) when there are none.
    uint32_t copyStreams(const CVertexStreams& source, uint32_t mask, uint32_t byteOffset, bool forceNotSingle);
    // Copies the elements of source vertices [sourceFirst, sourceEnd) to this set's vertices from
    // destinationFirst on, for the attributes of mask both sets have with a buffer and the same format. Answers
    // the attributes copied; an attribute whose ranges do not lie inside both buffers is left out.
    uint32_t copyVertices(const CVertexStreams& source, uint32_t sourceFirst, uint32_t sourceEnd,
                          uint32_t destinationFirst, uint32_t mask);

    // Recomputes the single-buffer and all-data bits (single buffer cleared by forceNotSingle).
    void updateFlags(bool forceNotSingle);
    void updateSingleBufferFlag(bool forceNotSingle);

    friend void intrusive_ptr_add_ref(const CVertexStreams* streams) {
        streams->m_referenceCount.fetch_add(1, std::memory_order_relaxed);
    }
    friend void intrusive_ptr_release(const CVertexStreams* streams) {
        if (streams->m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            destroy(const_cast<CVertexStreams*>(streams));
        }
    }
    int32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

private:
    CVertexStreams(uint32_t mask, uint32_t vertexCount, uint32_t texCoordSetCount, uint32_t streamCount,
                   const SVertexStream* sourceStreams, const SVertexStreamScaleOffset* sourceScaleOffsets);
    // Releases every stream's buffer; the block is freed by destroy.
    ~CVertexStreams();

    static Ptr<CVertexStreams> create(uint32_t mask, uint32_t texCoordSetCount, const CVertexStreams* source);
    static void destroy(CVertexStreams* streams);

    SVertexStreamScaleOffset* scaleOffsets() { return reinterpret_cast<SVertexStreamScaleOffset*>(m_end); }
    const SVertexStreamScaleOffset* scaleOffsets() const {
        return reinterpret_cast<const SVertexStreamScaleOffset*>(m_end);
    }
    // Calls visit(attribute, source stream, own stream) for each attribute of mask, in ascending id; both sets
    // must have a stream for every attribute of mask.
    template <class Visit> void forEachSharedStream(const CVertexStreams& source, uint32_t mask, Visit&& visit) {
        const SVertexStream* from = source.begin();
        SVertexStream* to = begin();
        for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
            const auto attribute = static_cast<uint32_t>(std::countr_zero(bits));
            from = source.findStream(attribute, from);
            to = findStream(attribute, to);
            visit(attribute, *from, *to);
        }
    }

    mutable std::atomic<int32_t> m_referenceCount{0};
    uint32_t m_attributeMask;
    uint32_t m_vertexCount;
    uint8_t m_texCoordSetCount;
    uint8_t m_streamCount;
    uint16_t m_flags;
    SVertexStream* m_end;
};

// The value type and component count setBufferForStreams gives an attribute.
struct SVertexAttributeFormat {
    uint16_t componentType;
    uint16_t componentCount;
};
SVertexAttributeFormat getDefaultVertexAttributeFormat(uint32_t attribute);

} // namespace vantor::video

#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/video/SVertexStream.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace vantor::video {

// Where every vertex attribute of a mesh lives: one stream per attribute of the set's mask, sorted by
// attribute id (stream 0 is always the position), then one scale/offset slot per quantised attribute kind
// (slot 0 the positions, slot k texture-coordinate set k - 1). One counted block holds the header, the streams
// and the slots; its shape is fixed when it is allocated.
class CVertexStreams {
public:
    // Flag bits.
    static constexpr uint16_t EVSF_SINGLE_BUFFER = 0x1; // every stream with a buffer uses the same one
    static constexpr uint16_t EVSF_ALL_DATA = 0x2;      // every stream's buffer holds client data
    // Bit kQuantizedShift + id, for ids 0 to 13: that attribute's values are quantised.
    static constexpr uint32_t kQuantizedShift = 2;

    struct SScaleOffset {
        core::vector3d<float> scale;
        core::vector3d<float> offset;
    };

    // One stream per set bit of mask | 1, every stream empty; vertex count 0.
    static Ptr<CVertexStreams> allocate(uint32_t mask);
    // The mask without bits 0, 30 and 31, plus the position and texture-coordinate sets 0 to count - 1.
    static Ptr<CVertexStreams> allocateWithTexCoords(uint32_t texCoordCount, uint32_t mask);

    CVertexStreams(const CVertexStreams&) = delete;
    CVertexStreams& operator=(const CVertexStreams&) = delete;

    uint32_t getAttributeMask() const { return m_mask; }
    uint32_t getVertexCount() const { return m_vertexCount; }
    void setVertexCount(uint32_t count) { m_vertexCount = count; }
    uint8_t getTexCoordSetCount() const { return m_texCoordSetCount; }
    uint8_t getStreamCount() const { return m_streamCount; }
    uint16_t getFlags() const { return m_flags; }

    SVertexStream* begin() { return m_streams; }
    SVertexStream* end() { return m_streams + m_streamCount; }
    const SVertexStream* begin() const { return m_streams; }
    const SVertexStream* end() const { return m_streams + m_streamCount; }
    SVertexStream& operator[](std::size_t index) { return m_streams[index]; }
    const SVertexStream& operator[](std::size_t index) const { return m_streams[index]; }

    // The first stream at or after first whose attribute is id; end() when the set has none.
    const SVertexStream* findStream(uint16_t id, const SVertexStream* first = nullptr) const;
    SVertexStream* findStream(uint16_t id, SVertexStream* first = nullptr) {
        return const_cast<SVertexStream*>(std::as_const(*this).findStream(id, first));
    }

    // Interleaves the streams of the mask into the buffer in attribute order, each with its attribute's
    // default value type and component count; answers the stride. Streams outside the mask are cleared
    // unless keepOthers is set.
    uint16_t setBufferForStreams(const Ptr<IBuffer>& buffer, uint32_t mask, bool keepOthers, bool forceNotSingle);
    // Recomputes the single-buffer flag (or clears it with forceNotSingle).
    void updateSingleBufferFlag(bool forceNotSingle);

    void grab() const { m_referenceCount.fetch_add(1, std::memory_order_relaxed); }
    void drop() const;
    int32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

private:
    CVertexStreams(uint32_t mask, uint8_t texCoordSetCount);
    ~CVertexStreams();

    static Ptr<CVertexStreams> create(uint32_t mask, uint8_t texCoordSetCount);

    mutable std::atomic<int32_t> m_referenceCount{0};
    uint32_t m_mask;
    uint32_t m_vertexCount = 0;
    uint8_t m_texCoordSetCount;
    uint8_t m_streamCount;
    uint16_t m_flags = EVSF_SINGLE_BUFFER | EVSF_ALL_DATA;
    // The streams, then the scale/offset slots, follow the header in the same block.
    SVertexStream* m_streams;
};

inline void intrusive_ptr_add_ref(const CVertexStreams* streams) {
    streams->grab();
}
inline void intrusive_ptr_release(const CVertexStreams* streams) {
    streams->drop();
}

} // namespace vantor::video

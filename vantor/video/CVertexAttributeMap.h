#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

#include <cstdint>

namespace vantor::video {

class CVertexStreams;

// Which vertex stream feeds each vertex attribute kind a shader pass reads: entry a is the index of the stream
// that supplies attribute kind a, or kNoStream.
class CVertexAttributeMap : public IReferenceCounted {
public:
    static constexpr uint8_t kNoStream = 0xFF;
    static constexpr uint32_t kAttributeCount = 30;

    // Each stream's attribute kind maps to the stream's index (a later stream of the same kind wins); null streams
    // leave every entry empty.
    explicit CVertexAttributeMap(const CVertexStreams* streams);
    // For each (target kind, source kind) pair, the target maps to the stream carrying the source kind. With
    // continueSearch the search for a pair starts at the stream the previous pair found (inclusive). Targets of
    // 30 and above are ignored.
    CVertexAttributeMap(const CVertexStreams* streams, uint32_t pairCount, const uint8_t (*pairs)[2],
                        bool continueSearch);

    uint8_t getStreamIndex(uint32_t attribute) const {
        return attribute < kAttributeCount ? m_streams[attribute] : kNoStream;
    }
    const uint8_t* getStreamIndices() const { return m_streams; }
    // Attributes of 30 and above are ignored.
    void setStreamIndex(uint32_t attribute, uint8_t stream) {
        if (attribute < kAttributeCount) {
            m_streams[attribute] = stream;
        }
    }

private:
    uint8_t m_streams[kAttributeCount];
};

} // namespace vantor::video

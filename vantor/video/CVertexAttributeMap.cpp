/*
 * Builds the table from attribute kind to stream index, either straight from a stream set or
 * through a list of pairs that redirects kinds. Both constructors first mark every entry as empty,
 * so kinds without a stream, and null arguments, read as kNoStream.
 */
#include "vantor/video/CVertexAttributeMap.h"

#include "vantor/video/CVertexStreams.h"

#include <algorithm>

namespace vantor::video {

CVertexAttributeMap::CVertexAttributeMap(const CVertexStreams* streams) {
    std::fill(std::begin(m_streams), std::end(m_streams), kNoStream);
    if (streams == nullptr) {
        return;
    }
    for (uint32_t index = 0; index < streams->getStreamCount(); ++index) {
        const uint32_t attribute = (*streams)[index].attribute;
        if (attribute < kAttributeCount) {
            m_streams[attribute] = static_cast<uint8_t>(index);
        }
    }
}

CVertexAttributeMap::CVertexAttributeMap(const CVertexStreams* streams, uint32_t pairCount, const uint8_t (*pairs)[2],
                                         bool continueSearch) {
    std::fill(std::begin(m_streams), std::end(m_streams), kNoStream);
    if (streams == nullptr || pairs == nullptr) {
        return;
    }
    const SVertexStream* from = streams->begin();
    for (uint32_t i = 0; i < pairCount; ++i) {
        const uint8_t target = pairs[i][0];
        // Streams are searched in ascending order of kind, so with continueSearch a source kind
        // below the previous one is not found: sources 3 and then 0 leave the second target empty.
        const SVertexStream* found = streams->findStream(pairs[i][1], continueSearch ? from : streams->begin());
        if (found == streams->end() || target >= kAttributeCount) {
            // A skipped pair does not move the starting point of the next search either.
            continue;
        }
        m_streams[target] = static_cast<uint8_t>(found - streams->begin());
        from = found;
    }
}

} // namespace vantor::video

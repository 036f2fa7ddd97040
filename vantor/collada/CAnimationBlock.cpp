/*
 * Fills a streaming block with its library, clip range, segment and key data, and caches the
 * segment's time bounds so that time checks need no database read. A block is either spare or
 * assigned, and assigning may be repeated on the same object.
 */
#include "vantor/collada/CAnimationBlock.h"

#include "vantor/collada/CResFile.h"
#include "vantor/collada/SAnimationSegmentData.h"

namespace vantor::collada {

CAnimationBlock::CAnimationBlock() : m_library(std::make_unique<CColladaDatabase>(Ptr<CResFile>())) {}

CAnimationBlock::CAnimationBlock(const CColladaDatabase& library, const TResRef<SAnimationClip>& range,
                                 int32_t segmentIndex, SAnimationSegmentData* data)
    : CAnimationBlock() {
    assign(library, range, segmentIndex, data);
}

// Only stores the data pointer: neither the reference on it nor the block's own count is touched
// here.
void CAnimationBlock::assign(const CColladaDatabase& library, const TResRef<SAnimationClip>& range,
                             int32_t segmentIndex, SAnimationSegmentData* data) {
    *m_library = library;
    m_range = range;
    m_segmentIndex = segmentIndex;
    m_data = data;
    // A reused block may still carry its former neighbours.
    m_next = nullptr;
    m_previous = nullptr;
    const TResTableRef<SAnimationSegment> segments =
        library.getRoot().get(SResRoot::segments).get(SAnimationSegmentTable::segments);
    const TResRef<SAnimationSegment> segment = segments[segmentIndex];
    m_segmentStart = segment.get(SAnimationSegment::start);
    m_segmentEnd = segment.get(SAnimationSegment::end);
}

const SKeyBufferTable* CAnimationBlock::getKeyBuffers() const {
    return m_data != nullptr ? m_data->keyBuffers : nullptr;
}

} // namespace vantor::collada

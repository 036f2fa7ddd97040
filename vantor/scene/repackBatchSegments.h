#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/E_BUFFER_USAGE.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

class CMeshBuffer;
struct SBatchMetaInfo;

// A new buffer pair for the batch of the record, with the record's segments packed one after another in their
// present order: each segment's vertices (one interleaved vertex buffer, its first stream's stride) and its
// indices, rebased to the segment's new first vertex (16-bit indices for index type 1, 32-bit for type 2). The
// segments' ranges are rewritten to the new positions; the record's buffer is left alone. The buffers are as
// large as the record's and own fresh client blocks, made with the usages. Null, changing nothing, when the
// record's buffer is not one interleaved indexed buffer or a segment lies outside it.
Ptr<CMeshBuffer> repackBatchSegments(SBatchMetaInfo& record, video::IVideoDriver& driver,
                                     video::E_BUFFER_USAGE vertexUsage, video::E_BUFFER_USAGE indexUsage);

namespace detail {

// Moves the elements for which isFirst holds to the front by swapping the first element that fails it with the
// last one that holds it until the two searches meet; the order within each group is not kept. Answers the
// number of elements for which it holds.
template <class T, class IsFirst> std::size_t swapPartition(std::vector<T>& items, IsFirst&& isFirst) {
    std::size_t front = 0;
    std::size_t back = items.size();
    for (;;) {
        while (front < back && isFirst(items[front])) {
            ++front;
        }
        while (front < back && !isFirst(items[back - 1])) {
            --back;
        }
        if (front >= back) {
            return front;
        }
        std::swap(items[front], items[back - 1]);
        ++front;
        --back;
    }
}

} // namespace detail

} // namespace vantor::scene

#pragma once

#include "vantor/collada/CStreamedAnimationSegment.h"
#include "vantor/collada/SKeyBufferTable.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vantor::collada {

// The data of one time segment of an animation, kept beside the loaded database (the image's bytes stay as
// read): who uses it, where a streamed segment's record lies in the stream file, and its key buffers while they
// are loaded. A segment whose data lies in the database (stream offset and size 0) starts with one reference,
// the database's own, so it is never loaded, cached or freed by the streaming manager; a streamed one is read by
// the manager when a block first needs it and freed when its last reference goes. The count changes only under
// the streaming manager's lock; a holder of a reference reads the key buffers without it.
struct SAnimationSegmentData {
    std::atomic<int32_t> referenceCount{0};
    uint32_t relocationCount = 0;
    // Where the segment's record starts in the stream file, and the byte size of its data.
    uint32_t streamOffset = 0;
    uint32_t size = 0;
    // Set when the first block took the data of a segment held in the database.
    bool converted = false;
    // The key buffers while the data is present; null otherwise.
    const SKeyBufferTable* keyBuffers = nullptr;
    // The data read from the stream file.
    std::unique_ptr<CStreamedAnimationSegment> loaded;

    bool isInDatabase() const { return streamOffset == 0 && size == 0; }
    int32_t getReferenceCount() const { return referenceCount.load(std::memory_order_acquire); }
    void grab() { referenceCount.fetch_add(1, std::memory_order_acq_rel); }
    // Drops one reference; the last one frees the data read from the stream file.
    void drop() {
        if (referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            keyBuffers = nullptr;
            loaded.reset();
        }
    }
    // The data read from the stream file becomes the segment's.
    void take(std::unique_ptr<CStreamedAnimationSegment> segment) {
        loaded = std::move(segment);
        keyBuffers = loaded != nullptr ? &loaded->getKeyBuffers() : nullptr;
    }
};

} // namespace vantor::collada

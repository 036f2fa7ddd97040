#pragma once

#include "vantor/core/aabbox3d.h"

#include <memory>

namespace vantor::core {

// The process-wide pool of bounding boxes that the batching code keeps per segment: many small boxes made and
// freed together, without going through the general allocator one by one. Used from the game thread only (no
// lock).
class CBoundingBoxPool {
public:
    // An empty box from the pool.
    static aabbox3df* allocate();
    // Gives a box of allocate back; null does nothing.
    static void release(aabbox3df* box);
};

// Gives a pooled box back when its holder goes.
struct SPooledBoxDeleter {
    void operator()(aabbox3df* box) const { CBoundingBoxPool::release(box); }
};
using PooledBox = std::unique_ptr<aabbox3df, SPooledBoxDeleter>;

} // namespace vantor::core

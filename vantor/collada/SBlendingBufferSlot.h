#pragma once

#include <cstdint>

namespace vantor::collada {

class IBlendingBuffer;

// The record of a blending buffer an animator writes its sampled values into.
struct SBlendingBufferSlot {
    IBlendingBuffer* buffer = nullptr;
    uint32_t record = 0;
};

} // namespace vantor::collada

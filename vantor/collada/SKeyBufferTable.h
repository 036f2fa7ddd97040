#pragma once

#include <cstdint>

namespace vantor::collada {

// One key buffer as the key code reads it: checked bytes that stay in place while their owner (the loaded
// database, or a streamed segment) keeps them.
struct SKeyBuffer {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The key buffers of one segment, by buffer index. The stored form starts with the buffer count (2 in
// the shared-key form: one time buffer and one value buffer for every track).
struct SKeyBufferTable {
    const SKeyBuffer* buffers = nullptr;
    uint32_t count = 0;

    // Null for an index past the table.
    const SKeyBuffer* find(int32_t index) const {
        return index >= 0 && static_cast<uint32_t>(index) < count ? &buffers[index] : nullptr;
    }
};

} // namespace vantor::collada

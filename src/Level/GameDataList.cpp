/*
 * Serves slots by advancing a fill count in the first buffer with room.
 */
#include "Level/GameDataList.h"

#include <algorithm>

// Raised to at least one slot, so a new buffer always holds its first.
GameDataList::GameDataList(int32_t bufferSize) : m_bufferSize(std::max(bufferSize, kSlotSize)) {}

void* GameDataList::Allocate() {
    for (TBuffer& buffer : m_buffers) {
        // With 100-byte buffers, used 64 exceeds 36, so the tail stays unused.
        if (buffer.used <= m_bufferSize - kSlotSize) {
            void* slot = buffer.data.get() + buffer.used;
            buffer.used += kSlotSize;
            return slot;
        }
    }
    TBuffer& buffer = m_buffers.emplace_back();
    // Value-initialised: the block starts zero-filled.
    buffer.data = std::make_unique<uint8_t[]>(static_cast<size_t>(m_bufferSize));
    buffer.used = kSlotSize;
    return buffer.data.get();
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The level's arena of scene-node game-data records: large zero-filled buffers cut into fixed 64-byte slots,
// so thousands of nodes get their records without one heap allocation each. Records are built in their slot
// by the caller and never freed one by one; the buffers go with the list (no record destructor runs).
class GameDataList {
public:
    static constexpr int32_t kSlotSize = 64;

    struct TBuffer {
        std::unique_ptr<uint8_t[]> data;
        int32_t used = 0;
    };

    explicit GameDataList(int32_t bufferSize);
    GameDataList(const GameDataList&) = delete;
    GameDataList& operator=(const GameDataList&) = delete;

    // 64 bytes of zeroed storage from the first buffer with room, or from a new buffer.
    void* Allocate();
    // Frees every buffer (the level goes).
    void Clear() { m_buffers.clear(); }

    int32_t GetBufferSize() const { return m_bufferSize; }
    size_t GetBufferCount() const { return m_buffers.size(); }

private:
    int32_t m_bufferSize;
    std::vector<TBuffer> m_buffers;
};

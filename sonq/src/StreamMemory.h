#pragma once

#include "sonq/src/Stream.h"

#include <cstdint>

namespace sonq {

// The parameters of a memory stream (stream type 0).
struct StreamMemoryParams {
    const void* data = nullptr;
    int32_t size = 0;
    uint8_t copy = 0;          // make a private copy of the bytes
    uint8_t takeOwnership = 0; // adopt the caller's block, an engine allocation freed with the stream
};

// Bytes in memory: copied, adopted or borrowed (neither flag) from the caller.
class StreamMemory : public Stream {
public:
    // Null parameters give an empty stream; a copy that cannot be allocated too.
    explicit StreamMemory(const StreamMemoryParams* params);
    ~StreamMemory() override;

    int GetSize() override { return m_size; }
    StreamCursor* CreateCursor() override;
    void DestroyCursor(StreamCursor* cursor) override;
    bool IsFileBacked() override { return false; }

    const uint8_t* GetData() const { return m_data; }

private:
    int32_t m_size = 0;
    uint8_t* m_data = nullptr;
    uint8_t m_ownsData = 1;
};

class StreamMemoryCursor : public StreamCursor {
public:
    explicit StreamMemoryCursor(StreamMemory* stream) : m_stream(stream) {}

    int Seek(int offset, int origin) override;
    int Tell() override { return m_position; }
    int Read(void* buffer, int count) override;
    int ReadDirect(void** buffer, int count) override;
    bool IsEndOfStream() override;
    bool IsDirect() override { return true; }

private:
    // The bytes a read of count may take from the position, 0 when nothing can be read.
    int Available(int count) const;

    StreamMemory* m_stream;
    int32_t m_position = 0;
};

// The factory of stream type 0 (parameters: a StreamMemoryParams).
Stream* MemoryStreamFactory(const void* params);

} // namespace sonq

#pragma once

#include "sonq/src/EngineAllocated.h"

#include <cstdint>

namespace sonq {

class StreamCursor;
struct WavDataChunk;
struct WavHeader;

// Turns the data chunks of one RIFF/WAVE cursor into PCM, one class per format tag. Each keeps its own
// chunk position and counts; the header is the decoder's, shared read-only.
class WavSubDecoder : public EngineAllocated {
public:
    WavSubDecoder(StreamCursor* streamCursor, const WavHeader* header);
    WavSubDecoder(const WavSubDecoder&) = delete;
    WavSubDecoder& operator=(const WavSubDecoder&) = delete;
    virtual ~WavSubDecoder() = default;

    // Up to bytes of PCM; the bytes written.
    virtual int Decode(void* buffer, int bytes) = 0;
    // 0, or -1 for a frame it cannot reach.
    virtual int Seek(int frame) = 0;
    virtual bool HasData() = 0;

    // False when construction failed (its format is then zero).
    bool IsValid() const { return channels > 0; }

    StreamCursor* streamCursor; // not owned
    const WavHeader* header;
    const WavDataChunk* currentChunk = nullptr;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t length = 0;
    uint32_t chunkBytesRead = 0;
    uint32_t chunkSize = 0;
    int32_t framesDelivered = 0;
    bool loop = false;

protected:
    void MarkInvalid();
};

// Moves the sub-decoder to its next data chunk (the first one when it has none) and the stream to that
// chunk's first byte. False, with no current chunk and a chunk size of 0, after the last one.
bool WavChunkAdvance(WavSubDecoder& subDecoder);

} // namespace sonq

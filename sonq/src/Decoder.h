#pragma once

#include "sonq/src/EngineAllocated.h"

#include <cstdint>

namespace sonq {

class DecoderCursorInterface;
class StreamCursor;

// The PCM format of a sound: interleaved channels, frames per second, bits of one sample, total frames.
// The raw decoder's creation argument and the format every cursor reports.
struct DecoderFormat {
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t length = 0;
};

// One decoder per data source: what all playbacks of the sound share (a parsed header, the format's tables).
// It makes one decoding cursor per playback. Decoders, cursors and their buffers live in engine memory
// (sonq::New and PoolAlloc).
class DecoderInterface : public EngineAllocated {
public:
    DecoderInterface() = default;
    DecoderInterface(const DecoderInterface&) = delete;
    DecoderInterface& operator=(const DecoderInterface&) = delete;
    virtual ~DecoderInterface() = default;

    // A cursor reading the stream cursor (which outlives it). Returned even when it failed to open: its
    // channel count is then 0. Null only when no cursor could be allocated.
    virtual DecoderCursorInterface* CreateCursor(StreamCursor* streamCursor) = 0;
    // Destroys a cursor this decoder made; null is ignored.
    virtual void DestroyCursor(DecoderCursorInterface* cursor);
    // 0 raw PCM, 1 RIFF/WAVE, 2 Ogg Vorbis, 3 Musepack, 4 the native interactive-music format.
    virtual int GetDecoderType() = 0;
    // The raw decoder's format; null for decoders that read theirs from the data.
    virtual const DecoderFormat* GetFormat() { return nullptr; }
};

// One playback's decoding state over its own stream cursor. Contract kept by every decoder:
// - Decode writes whole frames only (a request below one frame writes nothing) and answers the bytes written,
//   0 at the end of the data; without the loop flag the last call answers less than asked.
// - With the loop flag the end rewinds to frame 0 and HasData stays true.
// - Seek to a frame the decoder cannot reach answers -1 with "Decoder seek failed : position is outside
//   stream" and keeps the position.
// - A cursor whose construction failed reports the format 0/0/0/0 and is never decoded from.
class DecoderCursorInterface : public EngineAllocated {
public:
    DecoderCursorInterface(DecoderInterface* decoder, StreamCursor* streamCursor)
        : decoder(decoder), streamCursor(streamCursor) {}
    DecoderCursorInterface(const DecoderCursorInterface&) = delete;
    DecoderCursorInterface& operator=(const DecoderCursorInterface&) = delete;
    virtual ~DecoderCursorInterface() = default;

    // Up to bytes of PCM, whole frames only; the bytes written.
    virtual int Decode(void* buffer, int bytes) = 0;
    // Decode into *buffer; a direct cursor instead points *buffer at its memory-resident data.
    virtual int DecodeDirect(void** buffer, int bytes);
    // True while Decode can produce more (a looping cursor at its end rewinds first).
    virtual bool HasData() = 0;
    // Back to the start.
    virtual void Reset();
    // Decoded bytes the cursor can take back (the native cursor only).
    virtual int GetRewindableBytes() { return 0; }
    virtual void Rewind(int /*bytes*/) {}
    // The state an interactive-music cursor plays from now on (the native format only).
    virtual void SetInteractiveMusicState(const char* /*state*/) {}
    // 0 on success, -1 on failure.
    virtual int Seek(int frame) = 0;
    virtual void SetLoop(bool enabled) { loop = enabled; }
    virtual StreamCursor* GetStreamCursor() { return streamCursor; }
    virtual bool IsDirect() { return false; }

    DecoderFormat GetFormat() const { return {channels, sampleRate, bitsPerSample, length}; }
    // Bytes of one frame, 0 for a failed cursor.
    int FrameBytes() const;
    // The request rounded down to whole frames.
    int WholeFrameBytes(int bytes) const;

    int32_t channels = 0; // 0: the cursor failed to open
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
    int32_t length = 0;
    DecoderInterface* decoder;  // not owned
    StreamCursor* streamCursor; // not owned: made before and destroyed after the cursor
    bool loop = false;

protected:
    // The format of a cursor whose construction failed.
    void MarkFailed();
    // "Decoder seek failed : position is outside stream"; answers -1.
    static int SeekOutsideStream();
};

} // namespace sonq

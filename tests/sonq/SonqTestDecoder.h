/*
 * Supplies a stream and a decoder simple enough for tests to predict the output byte by byte.
 * HeaderSound packs a format and its PCM into one string, CountingStream serves such bytes, and
 * HeaderDecoderCursor reads the header in its constructor, then hands the PCM on unchanged. Tests
 * register the static Make functions with the engine as factories. The two stream counters are
 * shared by the whole program.
 */
#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Stream.h"
#include "sonq/src/StreamMemory.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace sonq_test {

// A memory stream (a private copy of the bytes) that counts how many were made and how many still live.
class CountingStream : public sonq::StreamMemory {
public:
    explicit CountingStream(const sonq::StreamMemoryParams* params) : StreamMemory(params) {
        Made().fetch_add(1);
        Alive().fetch_add(1);
    }
    ~CountingStream() override { Alive().fetch_sub(1); }

    static std::atomic<int>& Made() {
        static std::atomic<int> made{0};
        return made;
    }
    static std::atomic<int>& Alive() {
        static std::atomic<int> alive{0};
        return alive;
    }
    // Call it when no counted stream lives: one destroyed after the reset would take Alive below
    // zero.
    static void ResetCounts() {
        Made() = 0;
        Alive() = 0;
    }
    static sonq::Stream* Make(const void* params) {
        return sonq::New<CountingStream>(static_cast<const sonq::StreamMemoryParams*>(params));
    }
};

// The test's own sound format: four little-endian 32-bit values (channels, sample rate, bits per sample,
// length in frames), then the PCM as stored.
constexpr int kHeaderBytes = 16;

// The caller keeps format.length in step with the PCM. A sample rate of 32000 is 0x7D00, stored as
// the bytes 00 7D 00 00.
inline std::string HeaderSound(const sonq::DecoderFormat& format, const std::string& pcm = {}) {
    std::string bytes;
    for (const int32_t value : {format.channels, format.sampleRate, format.bitsPerSample, format.length}) {
        const auto word = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
    }
    return bytes + pcm;
}

// Decodes the test format: the PCM as stored, whole frames only, looping back to frame 0 when asked.
class HeaderDecoderCursor : public sonq::DecoderCursorInterface {
public:
    HeaderDecoderCursor(sonq::DecoderInterface* decoder, sonq::StreamCursor* cursor)
        : DecoderCursorInterface(decoder, cursor) {
        uint8_t header[kHeaderBytes] = {};
        if (cursor == nullptr || cursor->Read(header, kHeaderBytes) != kHeaderBytes) {
            MarkFailed();
            return;
        }
        int32_t* fields[] = {&channels, &sampleRate, &bitsPerSample, &length};
        for (int field = 0; field < 4; ++field) {
            const uint8_t* word = header + 4 * field;
            *fields[field] = static_cast<int32_t>(word[0] | word[1] << 8 | word[2] << 16 | uint32_t{word[3]} << 24);
        }
    }

    // A short read only goes round again; a read of nothing is the end of the data. A looping
    // sound then rewinds and fills the rest of the buffer, while one of length 0 stops, since
    // rewinding it would read nothing for ever.
    int Decode(void* buffer, int bytes) override {
        const int wanted = WholeFrameBytes(bytes);
        int written = 0;
        while (written < wanted) {
            const int read = streamCursor->Read(static_cast<uint8_t*>(buffer) + written, wanted - written);
            written += read;
            if (read == 0 && (!loop || length == 0 || Seek(0) != 0)) {
                break;
            }
        }
        return written;
    }
    bool HasData() override {
        // Asking can move the stream: a looping sound at its end is rewound here, so the answer is
        // about the next round.
        if (loop && streamCursor->IsEndOfStream()) {
            Seek(0);
        }
        return !streamCursor->IsEndOfStream();
    }
    int Seek(int frame) override {
        // A frame equal to length is allowed and lands just past the last one. With 4-byte frames,
        // frame 10 is at byte 16 + 10 * 4 = 56.
        if (frame < 0 || frame > length) {
            return SeekOutsideStream();
        }
        return streamCursor->Seek(kHeaderBytes + frame * FrameBytes(), 0);
    }
};

class HeaderDecoder : public sonq::DecoderInterface {
public:
    sonq::DecoderCursorInterface* CreateCursor(sonq::StreamCursor* cursor) override {
        return sonq::New<HeaderDecoderCursor>(this, cursor);
    }
    int GetDecoderType() override { return 0; }

    static sonq::DecoderInterface* Make(void* /*params*/) { return sonq::New<HeaderDecoder>(); }
};

} // namespace sonq_test

#pragma once

// What the compressed-sound fuzz targets share: a decoder of the engine over the input in memory, its
// cursor's contract checked while the whole sound is decoded, twice (from the start and after a rewind).
// The two passes need not give the same length: after a damaged frame a library may find its frames
// again elsewhere once it has rewound.
#include "sonq/src/Decoder.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/StreamMemory.h"

#include <cstddef>
#include <cstdint>

namespace sonqfuzz {

// At most this many bytes of decoded sound are asked of one cursor: a damaged length decodes no further.
constexpr std::size_t kMaxDecodedBytes = std::size_t{4} << 20;

// Decodes from the cursor's position to its end (or the cap); traps when a call breaks the contract.
inline std::size_t DecodeToTheEnd(sonq::DecoderCursorInterface& cursor) {
    const int frameBytes = cursor.FrameBytes();
    uint8_t buffer[999];
    std::size_t total = 0;
    for (int got; total < kMaxDecodedBytes && (got = cursor.Decode(buffer, sizeof buffer)) > 0;) {
        if (got > static_cast<int>(sizeof buffer) || got % frameBytes != 0) {
            __builtin_trap();
        }
        total += static_cast<std::size_t>(got);
    }
    return total;
}

// Opens a cursor of the decoder made by the factory on the bytes and decodes them whole twice; a cursor
// that failed to open reports the format 0/0/0/0 and gives nothing.
inline void DecodeWithFactory(sonq::DecoderInterface* (*factory)(void*), const uint8_t* data, std::size_t size) {
    sonq::StreamMemoryParams params{data, static_cast<int32_t>(size), 0, 0};
    sonq::StreamMemory stream(&params);
    sonq::DecoderInterface* decoder = factory(nullptr);
    sonq::StreamCursor* streamCursor = stream.CreateCursor();
    if (decoder == nullptr || streamCursor == nullptr) {
        sonq::Delete(decoder);
        stream.DestroyCursor(streamCursor);
        return;
    }
    sonq::DecoderCursorInterface* cursor = decoder->CreateCursor(streamCursor);
    if (cursor != nullptr && cursor->channels == 0) {
        uint8_t buffer[64];
        if (cursor->sampleRate != 0 || cursor->bitsPerSample != 0 || cursor->length != 0 || cursor->HasData() ||
            cursor->Decode(buffer, sizeof buffer) != 0) {
            __builtin_trap();
        }
    } else if (cursor != nullptr) {
        DecodeToTheEnd(*cursor);
        if (cursor->Seek(0) == 0) {
            DecodeToTheEnd(*cursor);
        }
    }
    decoder->DestroyCursor(cursor);
    stream.DestroyCursor(streamCursor);
    sonq::Delete(decoder);
}

} // namespace sonqfuzz

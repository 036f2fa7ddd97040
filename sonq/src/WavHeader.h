#pragma once

#include <cstdint>

namespace sonq {

class StreamCursor;

// One "data" chunk of a RIFF/WAVE file: where its 8-byte header starts and how many bytes it holds.
struct WavDataChunk {
    int32_t offset = 0;
    uint32_t size = 0;
    WavDataChunk* next = nullptr;
};

// What the chunk walk keeps of a RIFF/WAVE file. Written once by the first cursor of a decoder, then shared
// read-only by all its cursors.
struct WavHeader {
    char riffTag[4] = {};
    uint32_t riffSize = 0;
    char formType[4] = {};
    char fmtTag[4] = {};
    uint32_t fmtSize = 0;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    char dataTag[4] = {};
    uint32_t dataSize = 0; // of the last "data" chunk
    char factTag[4] = {};
    uint32_t factSize = 0;
    uint32_t factFrames = 0;
    WavDataChunk* dataChunks = nullptr; // every "data" chunk in file order
    // A "data" chunk runs past the end of the file: the file is cut short.
    bool dataCutShort = false;
};

enum WavFormatTag : uint16_t { kWavFormatPcm = 1, kWavFormatMsAdpcm = 2, kWavFormatImaAdpcm = 17 };

// Walks the chunks of the file from its start and fills the header, then puts the stream back where it
// was. Odd-sized chunks are followed by a pad byte. The walk stops at the first chunk that is not "RIFF"
// when no "RIFF" came before, at a header that does not fit, and at a chunk that runs past the end of the
// stream. False only when a data-chunk record cannot be allocated.
bool ParseWavHeader(StreamCursor& stream, WavHeader& header);
// Gives back the data-chunk records and clears the header.
void ClearWavHeader(WavHeader& header);
// Whether the header describes a file a sub-decoder can read; false logs why (level 1).
bool IsDecodableWavHeader(const WavHeader& header);

} // namespace sonq

#pragma once

#include <cstdint>

namespace sonq {

// Microsoft ADPCM blocks (format tag 2): a header of per-channel predictor indices (u8), deltas, second
// samples and first samples (i16 each), then one byte per frame pair (mono, high nibble first) or per frame
// (stereo, high nibble channel 0). The first two frames are the header's samples.
constexpr int kMsAdpcmHeaderBytesPerChannel = 7;
constexpr int kMsAdpcmMaxCoefficients = 256;

struct MsAdpcmCoefficient {
    int16_t first = 0;
    int16_t second = 0;
};

// Frames in a block of blockBytes for 1 or 2 channels; 0 when the block is shorter than its header.
int MsAdpcmBlockFrames(int blockBytes, int channels);

// Decodes a block into interleaved frames, at most maxFrames; the frames written. A block whose predictor
// index is not below count decodes as silence and sets *badPredictor.
int DecodeMsAdpcmBlock(const uint8_t* block, int blockBytes, int channels, const MsAdpcmCoefficient* coefficients,
                       int count, int16_t* out, int maxFrames, bool* badPredictor);

// One stream of the four-lane kernel: its state (from a block header) and where its nibbles and samples are.
// A mono lane takes both nibbles of each byte, high first; a stereo lane takes the high (channel 0) or the
// low (channel 1) nibble of each byte.
struct MsAdpcmLane {
    const uint8_t* bytes = nullptr;
    bool lowNibbleOnly = false;
    bool highNibbleOnly = false;
    int16_t* out = nullptr;
    int outStride = 1;
    int16_t sample1 = 0;
    int16_t sample2 = 0;
    int16_t delta = 0;
    int16_t coefficient1 = 0;
    int16_t coefficient2 = 0;
};

// Decodes the given number of samples of four independent streams in lock step: the same samples the block
// decoder gives. The lanes' final state is written back.
void DecodeMsAdpcmLanes(MsAdpcmLane (&lanes)[4], int samples);

} // namespace sonq

#pragma once

#include <cstdint>

namespace sonq {

// IMA ADPCM blocks (format tag 17): per channel a 4-byte header (first sample, step index, reserved), then
// groups of 4 bytes per channel, channels interleaved group by group, 8 samples each, low nibble first.
constexpr int kImaMaxChannels = 8;
constexpr int kImaHeaderBytesPerChannel = 4;
constexpr int kImaMaxStepIndex = 88;

// Frames in a block of blockBytes for channels (1 or more); 0 when the block is shorter than its header.
// Only whole samples of every channel count, so a cut-short block gives the frames all channels have.
int ImaAdpcmBlockFrames(int blockBytes, int channels);

// Decodes a block into interleaved 16-bit frames, at most maxFrames of them; the frames written.
int DecodeImaAdpcmBlock(const uint8_t* block, int blockBytes, int channels, int16_t* out, int maxFrames);

// One stream of the two-lane kernel: its nibble words (4 bytes, 8 samples) wordStride bytes apart, its
// samples outStride apart, and the state it starts from (the header's sample and step index).
struct ImaAdpcmLane {
    const uint8_t* words = nullptr;
    int wordStride = 4;
    int16_t* out = nullptr;
    int outStride = 1;
    int16_t predictor = 0;
    uint8_t stepIndex = 0;
};

// Decodes rounds × 8 samples of two independent streams in lock step, without branches on the data: the
// same samples the block decoder gives. The lanes' final state is written back.
void DecodeImaAdpcmLanes(ImaAdpcmLane (&lanes)[2], int rounds);

} // namespace sonq

/*
 * Decodes IMA ADPCM, four bits a sample, to 16-bit samples in two ways. The block decoder reads
 * each channel's starting state from the block header and goes through the channels one after
 * another. The lane decoder takes its state from the caller, advances two streams in step without
 * branching on the nibbles, and hands the state back so that a later call can go on. From the same
 * state and nibbles both give the same samples.
 */
#include "sonq/src/ImaAdpcm.h"

#include <algorithm>
#include <array>

namespace sonq {
namespace {

constexpr int16_t kStepTable[kImaMaxStepIndex + 1] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The sign bit does not affect the step, so both halves are alike: small magnitudes lower the
// index by 1, larger ones raise it by up to 8.
constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The kernel's single table: entries 0..15 are 39 minus the index change of each nibble, entries 39..127
// the steps, so that an index biased by 39 finds its step and its update in one table.
constexpr int kIndexBias = 39;
constexpr std::array<int32_t, 128> MakeLaneTable() {
    std::array<int32_t, 128> table{};
    for (int i = 0; i < 128; ++i) {
        // Entries 16 to 38 keep this filler and are not looked up: a nibble is at most 15 and a
        // biased index at least 39.
        table[i] = 666;
    }
    for (int n = 0; n < 16; ++n) {
        table[n] = kIndexBias - kIndexTable[n];
    }
    for (int i = 0; i <= kImaMaxStepIndex; ++i) {
        table[kIndexBias + i] = kStepTable[i];
    }
    return table;
}
constexpr std::array<int32_t, 128> kLaneTable = MakeLaneTable();

struct ImaState {
    int predictor;
    int index;
};

// The difference uses the step from before the index moves. From predictor 0 and index 0 the step
// is 7, so nibble 7 gives 0 + 7 + 3 + 1 = 11 and index 8; nibble 15 gives -11 and the same index.
int16_t DecodeImaNibble(ImaState& state, int nibble) {
    const int step = kStepTable[state.index];
    int diff = step >> 3;
    if (nibble & 4) {
        diff += step;
    }
    if (nibble & 2) {
        diff += step >> 1;
    }
    if (nibble & 1) {
        diff += step >> 2;
    }
    state.predictor = std::clamp(nibble & 8 ? state.predictor - diff : state.predictor + diff, -32768, 32767);
    state.index = std::clamp(state.index + kIndexTable[nibble], 0, kImaMaxStepIndex);
    return static_cast<int16_t>(state.predictor);
}

// A step index above the table's end is outside the format: it is read as the last step.
uint8_t HeaderStepIndex(uint8_t stored) {
    return std::min<uint8_t>(stored, kImaMaxStepIndex);
}

uint8_t SaturatingSubtractU8(int a, int b) {
    return static_cast<uint8_t>(std::max(0, a - b));
}

int8_t SaturatingAddS8(int a, int b) {
    return static_cast<int8_t>(std::min(127, std::max(-128, a + b)));
}

} // namespace

int ImaAdpcmBlockFrames(int blockBytes, int channels) {
    const int header = kImaHeaderBytesPerChannel * channels;
    // Refusing channels below 1 here also keeps the divisions below from dividing by zero.
    if (channels < 1 || blockBytes < header) {
        return 0;
    }
    const int groupBytes = 4 * channels;
    const int data = blockBytes - header;
    // The last channel of a cut-short group has the fewest bytes.
    const int lastChannelBytes = std::clamp(data % groupBytes - 4 * (channels - 1), 0, 4);
    // The 1 is the sample held in the header. For stereo with 22 data bytes, two groups give 16
    // frames, the 6 bytes left over give the last channel 2 bytes or 4 frames, and the total is
    // 21.
    return 1 + data / groupBytes * 8 + lastChannelBytes * 2;
}

int DecodeImaAdpcmBlock(const uint8_t* block, int blockBytes, int channels, int16_t* out, int maxFrames) {
    const int frames = std::min(ImaAdpcmBlockFrames(blockBytes, channels), maxFrames);
    if (frames <= 0) {
        return 0;
    }
    const int header = kImaHeaderBytesPerChannel * channels;
    for (int channel = 0; channel < channels; ++channel) {
        const uint8_t* head = block + kImaHeaderBytesPerChannel * channel;
        ImaState state{static_cast<int16_t>(head[0] | head[1] << 8), HeaderStepIndex(head[2])};
        // The header's predictor is itself the first frame, so the nibbles start at frame 1.
        out[channel] = static_cast<int16_t>(state.predictor);
        for (int frame = 1; frame < frames; ++frame) {
            const int sample = frame - 1;
            // Each channel has 4 bytes, or 8 samples, in turn, low nibble first. For stereo,
            // channel 1, frame 12 is sample 11: 8 + 4 + 1 puts it 13 bytes after the headers, in
            // the high nibble.
            const int byte = header + sample / 8 * 4 * channels + 4 * channel + sample % 8 / 2;
            const int nibble = sample % 2 == 0 ? block[byte] & 15 : block[byte] >> 4;
            out[frame * channels + channel] = DecodeImaNibble(state, nibble);
        }
    }
    return frames;
}

void DecodeImaAdpcmLanes(ImaAdpcmLane (&lanes)[2], int rounds) {
    // The predictor is held offset by 0x8000 as an unsigned 16-bit value, so saturating unsigned
    // arithmetic is the clamp to -32768..32767; the index is held biased by 39.
    int predictor[2];
    int biasedIndex[2];
    for (int lane = 0; lane < 2; ++lane) {
        predictor[lane] = lanes[lane].predictor + 0x8000;
        biasedIndex[lane] = HeaderStepIndex(lanes[lane].stepIndex) + kIndexBias;
    }
    for (int round = 0; round < rounds; ++round) {
        uint32_t word[2];
        for (int lane = 0; lane < 2; ++lane) {
            const uint8_t* bytes = lanes[lane].words + round * lanes[lane].wordStride;
            // Put together byte by byte, lowest first, so the data needs no alignment and shifting
            // up from 0 meets the nibbles in the block decoder's order.
            word[lane] = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
        }
        for (int shift = 0; shift < 32; shift += 4) {
            for (int lane = 0; lane < 2; ++lane) {
                const int nibble = static_cast<int>(word[lane] >> shift) & 15;
                const int step = kLaneTable[biasedIndex[lane]];
                // Each term is the step shifted, kept or masked away by one bit of the nibble.
                const int diff = (step >> 3) + (step & -(nibble >> 2 & 1)) + ((step >> 1) & -(nibble >> 1 & 1)) +
                                 ((step >> 2) & -(nibble & 1));
                const int added = std::min(0xFFFF, predictor[lane] + diff);
                const int subtracted = std::max(0, predictor[lane] - diff);
                // All ones for a negative nibble, else 0. Both results are worked out and the mask
                // picks one.
                const int negative = -(nibble >> 3 & 1);
                predictor[lane] = (subtracted & negative) | (added & ~negative);
                // The two saturations are the clamp to 0..88. At index 0, nibble 0 gives 39 - 40,
                // held at 0, and back to 39; at index 88, nibble 7 gives 127 - 31 + 39 = 135, held
                // at 127.
                biasedIndex[lane] =
                    SaturatingAddS8(kIndexBias, SaturatingSubtractU8(biasedIndex[lane], kLaneTable[nibble]));
                const int sample = (round * 8 + shift / 4) * lanes[lane].outStride;
                lanes[lane].out[sample] = static_cast<int16_t>(predictor[lane] - 0x8000);
            }
        }
    }
    for (int lane = 0; lane < 2; ++lane) {
        // Both offsets come off again, so the caller's state is in plain form for the next call.
        lanes[lane].predictor = static_cast<int16_t>(predictor[lane] - 0x8000);
        lanes[lane].stepIndex = static_cast<uint8_t>(biasedIndex[lane] - kIndexBias);
    }
}

} // namespace sonq

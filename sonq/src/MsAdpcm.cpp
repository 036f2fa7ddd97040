/*
 * Turns Microsoft ADPCM blocks into 16-bit samples, either one block at a time or as four
 * independent streams in step. The block decoder loads each channel's coefficients, delta and two
 * past samples from the header, then feeds nibbles to a step that updates that state. The lane
 * decoder repeats the same arithmetic on state its caller has loaded, so the step must change in
 * both places to keep their output equal.
 */
#include "sonq/src/MsAdpcm.h"

#include <algorithm>

namespace sonq {
namespace {

// Factors for delta in 1/256, indexed by the unsigned code: 230 shrinks it, 768 triples it.
constexpr int kAdaptationTable[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int kMinimumDelta = 16;

int16_t ReadI16(const uint8_t* bytes) {
    return static_cast<int16_t>(bytes[0] | bytes[1] << 8);
}

struct MsState {
    int sample1;
    int sample2;
    int delta; // held as the format's 16-bit value
    int coefficient1;
    int coefficient2;
};

// One nibble (the low 4 bits of code, two's complement) to one sample.
int16_t DecodeMsNibble(MsState& state, int code) {
    // Codes 8 to 15 become -8 to -1. With samples 100 and 50, coefficients 512 and -256, and delta
    // 16, code 1 gives ((51200 - 12800) >> 8) + 16 = 166.
    const int nibble = (code & 15) - ((code & 8) << 1);
    const int predicted = std::clamp(((state.sample1 * state.coefficient1 + state.sample2 * state.coefficient2) >> 8) +
                                         nibble * state.delta,
                                     -32768, 32767);
    state.sample2 = state.sample1;
    state.sample1 = predicted;
    // The cast wraps before the floor applies: delta 20000 with factor 768 gives 60000, which
    // becomes -5536 and ends as 16.
    state.delta = std::max<int>(static_cast<int16_t>((state.delta * kAdaptationTable[code & 15]) >> 8), kMinimumDelta);
    return static_cast<int16_t>(predicted);
}

} // namespace

int MsAdpcmBlockFrames(int blockBytes, int channels) {
    const int header = kMsAdpcmHeaderBytesPerChannel * channels;
    if (channels < 1 || blockBytes < header) {
        return 0;
    }
    // Two nibbles per byte plus the two header frames: 70 stereo bytes hold (70 - 14) * 2 / 2 + 2
    // = 58.
    return (blockBytes - header) * 2 / channels + 2;
}

int DecodeMsAdpcmBlock(const uint8_t* block, int blockBytes, int channels, const MsAdpcmCoefficient* coefficients,
                       int count, int16_t* out, int maxFrames, bool* badPredictor) {
    const int frames = std::min(MsAdpcmBlockFrames(blockBytes, channels), maxFrames);
    if (frames <= 0) {
        return 0;
    }
    MsState states[2] = {};
    for (int channel = 0; channel < channels; ++channel) {
        const int predictor = block[channel];
        if (predictor >= count) {
            // One bad index silences every channel, overwriting header samples already stored for
            // an earlier one. The full frame count is still returned, so the output keeps its
            // length.
            std::fill(out, out + frames * channels, int16_t{0});
            *badPredictor = true;
            return frames;
        }
        MsState& state = states[channel];
        state.delta = ReadI16(block + channels + 2 * channel);
        state.sample1 = ReadI16(block + 3 * channels + 2 * channel);
        state.sample2 = ReadI16(block + 5 * channels + 2 * channel);
        state.coefficient1 = coefficients[predictor].first;
        state.coefficient2 = coefficients[predictor].second;
        // sample2 is the older of the two, so it is frame 0.
        out[channel] = static_cast<int16_t>(state.sample2);
        if (frames > 1) {
            out[channels + channel] = static_cast<int16_t>(state.sample1);
        }
    }
    const uint8_t* data = block + kMsAdpcmHeaderBytesPerChannel * channels;
    for (int sample = 2 * channels; sample < frames * channels; ++sample) {
        const int nibbleIndex = sample - 2 * channels;
        const int byte = data[nibbleIndex / 2];
        const int code = nibbleIndex % 2 == 0 ? byte >> 4 : byte & 15;
        out[sample] = DecodeMsNibble(states[sample % channels], code);
    }
    return frames;
}

// Writes only nibble samples, not the header's two frames. The bytes and out pointers are not
// advanced, so a caller that continues must move them, and a mono lane can resume only after an
// even number of samples because each call starts on a high nibble.
void DecodeMsAdpcmLanes(MsAdpcmLane (&lanes)[4], int samples) {
    int sample1[4];
    int sample2[4];
    int delta[4];
    int coefficient1[4];
    int coefficient2[4];
    for (int lane = 0; lane < 4; ++lane) {
        sample1[lane] = lanes[lane].sample1;
        sample2[lane] = lanes[lane].sample2;
        delta[lane] = lanes[lane].delta;
        coefficient1[lane] = lanes[lane].coefficient1;
        coefficient2[lane] = lanes[lane].coefficient2;
    }
    for (int sample = 0; sample < samples; ++sample) {
        for (int lane = 0; lane < 4; ++lane) {
            const MsAdpcmLane& source = lanes[lane];
            const bool split = source.lowNibbleOnly || source.highNibbleOnly;
            const int byte = source.bytes[split ? sample : sample / 2];
            const bool high = split ? source.highNibbleOnly : sample % 2 == 0;
            const int code = (high ? byte >> 4 : byte) & 15;
            const int nibble = code - ((code & 8) << 1);
            // Widening multiply-accumulate, shift, add, then saturating narrowing to 16 bits.
            const int predicted = std::clamp(
                ((sample1[lane] * coefficient1[lane] + sample2[lane] * coefficient2[lane]) >> 8) + nibble * delta[lane],
                -32768, 32767);
            sample2[lane] = sample1[lane];
            sample1[lane] = predicted;
            // Widening multiply, narrowing shift, then the floor.
            delta[lane] =
                std::max<int>(static_cast<int16_t>((delta[lane] * kAdaptationTable[code]) >> 8), kMinimumDelta);
            source.out[sample * source.outStride] = static_cast<int16_t>(predicted);
        }
    }
    for (int lane = 0; lane < 4; ++lane) {
        lanes[lane].sample1 = static_cast<int16_t>(sample1[lane]);
        lanes[lane].sample2 = static_cast<int16_t>(sample2[lane]);
        lanes[lane].delta = static_cast<int16_t>(delta[lane]);
    }
}

} // namespace sonq

/*
 * Builds WAVE files in memory from interleaved 16-bit samples, as PCM, IMA ADPCM or Microsoft
 * ADPCM, and generates test signals to feed them. The file functions gather format bytes, for
 * ADPCM also a frame count, and sample data into chunks that RiffWaveFile joins. Both encoders cut
 * the samples into blocks, start a fresh state per channel in each, and advance it by the decoded
 * value rather than the input, so rounding errors do not pile up. Each frames-per-block formula
 * stands in the encoder and again in its file function, and the two must agree.
 */
#include "tools/sound/WavWriter.h"

#include <algorithm>
#include <cmath>

namespace tools {
namespace {

constexpr int kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                               25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                               88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                               307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                               1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                               3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                               12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the nibble without its sign bit: codes 0 to 3 lower the step index by one, 4 to 7
// raise it by 2 to 8.
constexpr int kImaIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
// Factors in 1/256, indexed by the nibble's four bits as two's complement: entry 8 belongs to -8
// and triples the delta, entry 15 belongs to -1 and shrinks it.
constexpr int kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Holds the last reconstructed sample and the position in kImaSteps, which must stay within 0 to
// 88.
struct ImaEncoderState {
    int predictor = 0;
    int index = 0;
};

// Chooses the nibble closest to the sample and moves the state as a decoder will.
int EncodeImaNibble(ImaEncoderState& state, int sample) {
    int difference = sample - state.predictor;
    int nibble = 0;
    if (difference < 0) {
        nibble = 8;
        difference = -difference;
    }
    int step = kImaSteps[state.index];
    // An eighth of the step is always part of the decoded difference, even for nibble 0, so it is
    // counted before any bit is tested.
    int reconstructed = step >> 3;
    for (int bit = 4; bit >= 1; bit >>= 1) {
        // From predictor 0 and index 0, sample 10 meets steps 7, 3 and 1: 10 takes bit 4 and
        // leaves 3, which takes bit 2 and leaves 0. The nibble is 6, the predictor becomes 0 + 7 +
        // 3 = 10 and the index 6.
        if (difference >= step) {
            nibble |= bit;
            difference -= step;
            reconstructed += step;
        }
        step >>= 1;
    }
    state.predictor =
        std::clamp(nibble & 8 ? state.predictor - reconstructed : state.predictor + reconstructed, -32768, 32767);
    state.index = std::clamp(state.index + kImaIndexChange[nibble & 7], 0, 88);
    return nibble;
}

// The two last decoded samples, sample1 the newer, and the current step size. The delta never
// drops below 16, so dividing by it is always defined.
struct MsEncoderState {
    int sample1 = 0;
    int sample2 = 0;
    int delta = 16;
};

// Predicts from the two previous decoded samples and codes the error in units of delta. With the
// pair 256, 0, sample1 100 and delta 16, a sample of 200 has error 6.25, giving nibble 6, decoded
// value 196 and a new delta of 16 * 512 / 256 = 32.
int EncodeMsNibble(MsEncoderState& state, int sample, int coefficient1, int coefficient2) {
    const int predicted = (state.sample1 * coefficient1 + state.sample2 * coefficient2) >> 8;
    const double error = static_cast<double>(sample - predicted) / state.delta;
    const int nibble = std::clamp(static_cast<int>(std::lround(error)), -8, 7);
    const int decoded = std::clamp(predicted + nibble * state.delta, -32768, 32767);
    // The older sample must be replaced before sample1 is overwritten.
    state.sample2 = state.sample1;
    state.sample1 = decoded;
    // The product is narrowed to 16 signed bits before the floor applies: delta 20000 with nibble
    // 7 gives 47968, which wraps to a negative number and so becomes 16.
    state.delta = std::max(16, static_cast<int>(static_cast<int16_t>((state.delta * kMsAdaptation[nibble & 15]) >> 8)));
    return nibble & 15;
}

// An incomplete last frame is not counted, and a channel count of 0 gives no frames.
int FrameCount(const std::vector<int16_t>& samples, int channels) {
    return channels > 0 ? static_cast<int>(samples.size()) / channels : 0;
}

// Reads past the end as silence, which EncodeMsAdpcm relies on when its last block has a single
// frame but the header needs two.
int SampleAt(const std::vector<int16_t>& samples, int frame, int channels, int channel) {
    const size_t index = static_cast<size_t>(frame) * channels + channel;
    return index < samples.size() ? samples[index] : 0;
}

} // namespace

// Keeps the low 16 bits, so negative values come out as two's complement: -256 becomes the bytes
// 00 FF.
std::string LittleEndian16(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string LittleEndian32(uint32_t value) {
    return LittleEndian16(static_cast<int>(value & 0xFFFF)) + LittleEndian16(static_cast<int>(value >> 16));
}

std::string SampleBytes(const std::vector<int16_t>& samples) {
    std::string bytes;
    for (const int16_t sample : samples) {
        bytes += LittleEndian16(sample);
    }
    return bytes;
}

// The extension has to start with its own 16-bit size, as both ADPCM callers supply it; PCM passes
// none and the chunk stays at 16 bytes.
std::string WavFormatBytes(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, uint16_t blockAlign,
                           uint16_t bitsPerSample, const std::string& extension) {
    const uint32_t bytesPerSecond = formatTag == 1 ? sampleRate * blockAlign : sampleRate * blockAlign / 256;
    return LittleEndian16(formatTag) + LittleEndian16(channels) + LittleEndian32(sampleRate) +
           LittleEndian32(bytesPerSecond) + LittleEndian16(blockAlign) + LittleEndian16(bitsPerSample) + extension;
}

std::string RiffWaveFile(const std::vector<RiffChunk>& chunks) {
    std::string body = "WAVE";
    for (const RiffChunk& chunk : chunks) {
        const auto size = static_cast<uint32_t>(chunk.declaredSize >= 0 ? chunk.declaredSize : chunk.bytes.size());
        body += chunk.tag.substr(0, 4) + LittleEndian32(size) + chunk.bytes;
        // The pad byte follows the real length, not the declared one, and is not counted in the
        // chunk's size field.
        if (chunk.bytes.size() % 2 != 0) {
            body += '\0';
        }
    }
    // The RIFF size covers the form name, chunk headers and pad bytes but not its own 8 bytes: two
    // mono PCM samples give 4 + 24 + 12 = 40 in a file of 48 bytes.
    return "RIFF" + LittleEndian32(static_cast<uint32_t>(body.size())) + body;
}

std::string PcmWav(const std::vector<int16_t>& samples, int channels, int sampleRate) {
    return RiffWaveFile(
        {{"fmt ", WavFormatBytes(1, channels, sampleRate, 2 * channels, 16)}, {"data", SampleBytes(samples)}});
}

std::string EncodeImaAdpcm(const std::vector<int16_t>& samples, int channels, int blockAlign) {
    const int frames = FrameCount(samples, channels);
    // Each channel's 4-byte header carries one frame and every further byte two samples: 256 bytes
    // hold 505 mono or 249 stereo frames. Needs at least one channel and a blockAlign of at least
    // 4 * channels, or the loop below would not advance.
    const int framesPerBlock = (blockAlign - 4 * channels) * 2 / channels + 1;
    std::string data;
    for (int start = 0; start < frames; start += framesPerBlock) {
        std::string block;
        std::vector<ImaEncoderState> states(static_cast<size_t>(channels));
        for (int channel = 0; channel < channels; ++channel) {
            // The first frame is stored unencoded and the index restarts at 0, matching the zero
            // index byte in the header, so each block decodes on its own.
            states[channel].predictor = SampleAt(samples, start, channels, channel);
            states[channel].index = 0;
            block += LittleEndian16(states[channel].predictor) + std::string(1, '\0') + std::string(1, '\0');
        }
        const int blockFrames = std::min(framesPerBlock, frames - start);
        // Groups of 8 samples per channel, 4 bytes each, channel by channel.
        for (int group = 0; 1 + group * 8 < blockFrames; ++group) {
            for (int channel = 0; channel < channels; ++channel) {
                for (int pair = 0; pair < 4; ++pair) {
                    int byte = 0;
                    for (int half = 0; half < 2; ++half) {
                        const int frame = start + 1 + group * 8 + pair * 2 + half;
                        // Frames past the block's end become zero nibbles without moving the
                        // state. With 10 mono frames left, the second group holds one real nibble
                        // and seven zeros, and the block is 12 bytes.
                        const int nibble =
                            frame < start + blockFrames
                                ? EncodeImaNibble(states[channel], SampleAt(samples, frame, channels, channel))
                                : 0;
                        // The earlier sample goes into the low half of the byte, the opposite of
                        // the Microsoft encoder below.
                        byte |= nibble << (4 * half);
                    }
                    block += static_cast<char>(byte);
                }
            }
        }
        // Cuts only when blockAlign is not the headers plus whole groups of 4 bytes per channel; a
        // shorter last block passes unchanged.
        data += block.substr(0, static_cast<size_t>(blockAlign));
    }
    return data;
}

std::string ImaAdpcmWav(const std::vector<int16_t>& samples, int channels, int sampleRate, int blockAlign) {
    const int framesPerBlock = (blockAlign - 4 * channels) * 2 / channels + 1;
    return RiffWaveFile({{"fmt ", WavFormatBytes(17, channels, sampleRate, blockAlign, 4,
                                                 LittleEndian16(2) + LittleEndian16(framesPerBlock))},
                         {"fact", LittleEndian32(FrameCount(samples, channels))},
                         {"data", EncodeImaAdpcm(samples, channels, blockAlign)}});
}

// Coefficients in 1/256, so 512, -256 means twice the newer sample minus the older. The position
// in this list is the predictor number stored in the blocks, so the order must not change.
const std::vector<std::pair<int, int>>& MsAdpcmStandardPairs() {
    static const std::vector<std::pair<int, int>> pairs = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                           {240, 0}, {460, -208}, {392, -232}};
    return pairs;
}

std::string MsAdpcmExtension(int framesPerBlock, const std::vector<std::pair<int, int>>& pairs) {
    // The size leaves out its own two bytes: seven pairs give 4 + 28 = 32.
    std::string extension = LittleEndian16(static_cast<int>(4 + 4 * pairs.size())) + LittleEndian16(framesPerBlock) +
                            LittleEndian16(static_cast<int>(pairs.size()));
    for (const auto& [first, second] : pairs) {
        extension += LittleEndian16(first) + LittleEndian16(second);
    }
    return extension;
}

std::string EncodeMsAdpcm(const std::vector<int16_t>& samples, int channels, int blockAlign, int predictor) {
    const int frames = FrameCount(samples, channels);
    // A 7-byte header per channel carries two frames, the rest two samples per byte: 256 bytes
    // hold 500 mono frames. The predictor must be a valid index into the standard pairs.
    const int framesPerBlock = (blockAlign - 7 * channels) * 2 / channels + 2;
    const auto [coefficient1, coefficient2] = MsAdpcmStandardPairs()[predictor];
    std::string data;
    for (int start = 0; start < frames; start += framesPerBlock) {
        std::vector<MsEncoderState> states(static_cast<size_t>(channels));
        std::string predictors, deltas, firsts, seconds;
        for (int channel = 0; channel < channels; ++channel) {
            // The earlier frame goes into sample2 and the later into sample1, since prediction
            // weighs sample1 as the most recent.
            states[channel].sample2 = SampleAt(samples, start, channels, channel);
            states[channel].sample1 = SampleAt(samples, start + 1, channels, channel);
            predictors += static_cast<char>(predictor);
            deltas += LittleEndian16(states[channel].delta);
            firsts += LittleEndian16(states[channel].sample1);
            seconds += LittleEndian16(states[channel].sample2);
        }
        // The header is grouped by field, not by channel: all predictor numbers, then all deltas,
        // and so on.
        std::string block = predictors + deltas + firsts + seconds;
        const int blockFrames = std::min(framesPerBlock, frames - start);
        // Nibbles in sample order, two to a byte, high first.
        int pending = -1;
        for (int frame = start + 2; frame < start + blockFrames; ++frame) {
            for (int channel = 0; channel < channels; ++channel) {
                const int nibble = EncodeMsNibble(states[channel], SampleAt(samples, frame, channels, channel),
                                                  coefficient1, coefficient2);
                if (pending < 0) {
                    pending = nibble;
                } else {
                    block += static_cast<char>(pending << 4 | nibble);
                    pending = -1;
                }
            }
        }
        // An odd number of nibbles, possible in a short mono block, leaves one waiting; it is
        // written high with a zero low half.
        if (pending >= 0) {
            block += static_cast<char>(pending << 4);
        }
        data += block;
    }
    return data;
}

std::string MsAdpcmWav(const std::vector<int16_t>& samples, int channels, int sampleRate, int blockAlign,
                       int predictor) {
    const int framesPerBlock = (blockAlign - 7 * channels) * 2 / channels + 2;
    return RiffWaveFile({{"fmt ", WavFormatBytes(2, channels, sampleRate, blockAlign, 4,
                                                 MsAdpcmExtension(framesPerBlock, MsAdpcmStandardPairs()))},
                         {"fact", LittleEndian32(FrameCount(samples, channels))},
                         {"data", EncodeMsAdpcm(samples, channels, blockAlign, predictor)}});
}

std::vector<int16_t> SineWave(int frames, int channels, int sampleRate, double frequency, double amplitude) {
    std::vector<int16_t> samples;
    samples.reserve(static_cast<size_t>(frames) * channels);
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const double phase = 2.0 * M_PI * frequency * (channel + 1) * frame / sampleRate;
            // The amplitude must stay within 32767, as the cast to 16 bits does not clamp.
            samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::sin(phase))));
        }
    }
    return samples;
}

std::vector<int16_t> FullScaleSquare(int frames, int channels, int period) {
    std::vector<int16_t> samples;
    for (int frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            // With period 8, channel 0 is high for frames 0 to 3 and low for 4 to 7, while channel
            // 1 is shifted by 4 and so opposite. The period must be at least 2, or the division is
            // by zero.
            const bool high = (frame + channel * period / 2) / (period / 2) % 2 == 0;
            samples.push_back(high ? int16_t{32767} : int16_t{-32768});
        }
    }
    return samples;
}

} // namespace tools

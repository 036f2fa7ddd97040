// The engine's fixed-point reverb against Freeverb (Jezar's public-domain design: eight damped comb filters
// and four allpasses per ear, in float), both taking and giving the bus's interleaved int32 stereo, over
// 1024-frame blocks at 32000 Hz, reported per millisecond of audio and in frames per microsecond. Freeverb is
// set to the engine's decay: its combs' feedback is chosen so that its impulse response falls 60 dB in the time
// the engine's does, both measured the same way before anything is timed (the decay_s counter shows each). The
// block engine on 16-bit lines runs the same input and preset in the same run, against the fixed-point engine.

#include "sonq/src/HQReverbFixed.h"
#include "sonq/src/HQReverbNeon.h"
#include "sonq/src/HQReverbPreset.h"
#include "tools/sound/ReverbDecay.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vesk::bench::reverb {
namespace {

constexpr int kBlockFrames = 1024;
constexpr float kRate = 32000.0f;

std::vector<int32_t> NoiseBlock() {
    std::vector<int32_t> block(2 * kBlockFrames);
    uint32_t seed = 99;
    for (int32_t& sample : block) {
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<int32_t>(seed >> 17) - 16384;
    }
    return block;
}

void ReportAudioMs(benchmark::State& state) {
    const double audioMs = static_cast<double>(state.iterations()) * kBlockFrames / 32.0;
    state.counters["audio_ms"] = benchmark::Counter(audioMs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const double frames = static_cast<double>(state.iterations()) * kBlockFrames;
    state.counters["frames_per_us"] = benchmark::Counter(frames / 1e6, benchmark::Counter::kIsRate);
}

// Freeverb's comb: a delay whose feedback runs through a one-pole low-pass.
class Comb {
public:
    // The feedback that makes the line fall 60 dB over decaySeconds.
    Comb(int size, float decaySeconds)
        : m_buffer(static_cast<size_t>(size), 0.0f),
          m_feedback(std::pow(10.0f, -3.0f * static_cast<float>(size) / (decaySeconds * kRate))) {}
    float Run(float input, float damp) {
        const float feedback = m_feedback;
        const float output = m_buffer[m_index];
        m_store = output * (1.0f - damp) + m_store * damp;
        m_buffer[m_index] = input + m_store * feedback;
        m_index = m_index + 1 == m_buffer.size() ? 0 : m_index + 1;
        return output;
    }

private:
    std::vector<float> m_buffer;
    float m_feedback;
    size_t m_index = 0;
    float m_store = 0.0f;
};

class Allpass {
public:
    explicit Allpass(int size) : m_buffer(static_cast<size_t>(size), 0.0f) {}
    float Run(float input) {
        const float delayed = m_buffer[m_index];
        m_buffer[m_index] = input + delayed * 0.5f;
        m_index = m_index + 1 == m_buffer.size() ? 0 : m_index + 1;
        return delayed - input;
    }

private:
    std::vector<float> m_buffer;
    size_t m_index = 0;
};

// Freeverb's tunings at 44100 Hz scaled to the mix rate; the right ear's lines are 23 samples longer.
class Freeverb {
public:
    // dry: the level of the input passed through (0 while the decay is measured).
    explicit Freeverb(float decaySeconds, float dry = 1.0f) : m_dry(dry) {
        const int combs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int allpasses[] = {556, 441, 341, 225};
        for (int ear = 0; ear < 2; ++ear) {
            for (int length : combs) {
                m_combs[ear].emplace_back(Scaled(length + 23 * ear), decaySeconds);
            }
            for (int length : allpasses) {
                m_allpasses[ear].emplace_back(Scaled(length + 23 * ear));
            }
        }
    }
    void Process(const int32_t* input, int32_t* output, int32_t frames) {
        for (int32_t frame = 0; frame < frames; ++frame) {
            const float in = static_cast<float>(input[2 * frame] + input[2 * frame + 1]) * 0.015f;
            for (int ear = 0; ear < 2; ++ear) {
                float sum = 0.0f;
                for (Comb& comb : m_combs[ear]) {
                    sum += comb.Run(in, 0.2f);
                }
                for (Allpass& allpass : m_allpasses[ear]) {
                    sum = allpass.Run(sum);
                }
                const float dry = m_dry * static_cast<float>(input[2 * frame + ear]);
                output[2 * frame + ear] = static_cast<int32_t>(dry + 0.3f * sum);
            }
        }
    }

private:
    static int Scaled(int length) { return static_cast<int>(static_cast<float>(length) * kRate / 44100.0f); }

    float m_dry;
    std::vector<Comb> m_combs[2];
    std::vector<Allpass> m_allpasses[2];
};

// Seconds to fall 60 dB after one frame of 2^17 in both channels, from two seconds of the left channel.
template <class Reverb> double DecayTime(Reverb& reverb) {
    return tools::DecayTimeSeconds(tools::LeftImpulseResponse(reverb, kRate, 1 << 17, 2.0, kBlockFrames), kRate);
}

// The decay of an engine on the preset, measured as Freeverb's is.
template <class Engine> double EngineDecay() {
    static const double seconds = [] {
        sonq::HQReverbPreset wetOnly;
        wetOnly.dryGain = 0.0f;
        Engine engine;
        engine.Connect(kRate, 2, 0);
        engine.SetParameters(wetOnly, 0.0f);
        return DecayTime(engine);
    }();
    return seconds;
}

// The engine's decay on the preset, and the Freeverb setting that gives the same, with what it gives.
struct MatchedDecay {
    double engineSeconds = 0.0;
    float freeverbSetting = 0.0f;
    double freeverbSeconds = 0.0;
};

const MatchedDecay& MatchDecay() {
    static const MatchedDecay matched = [] {
        MatchedDecay result;
        result.engineSeconds = EngineDecay<sonq::HQReverbFixed>();
        // Freeverb's damping shortens its decay below what the feedback alone gives: scale the setting by the
        // ratio still missing until the two agree.
        result.freeverbSetting = static_cast<float>(result.engineSeconds);
        for (int round = 0; round < 4; ++round) {
            Freeverb reverb(result.freeverbSetting, 0.0f);
            result.freeverbSeconds = DecayTime(reverb);
            if (std::abs(result.freeverbSeconds - result.engineSeconds) < 0.01 * result.engineSeconds) {
                break;
            }
            result.freeverbSetting *= static_cast<float>(result.engineSeconds / result.freeverbSeconds);
        }
        return result;
    }();
    return matched;
}

// False, with the benchmark stopped, where the two decays are more than 5 % apart.
bool SameDecay(benchmark::State& state) {
    const MatchedDecay& matched = MatchDecay();
    if (std::abs(matched.freeverbSeconds - matched.engineSeconds) > 0.05 * matched.engineSeconds) {
        state.SkipWithError(("Freeverb decays in " + std::to_string(matched.freeverbSeconds) + " s, the engine in " +
                             std::to_string(matched.engineSeconds) + " s")
                                .c_str());
        return false;
    }
    return true;
}

template <class Engine> void EngineReverb(benchmark::State& state) {
    Engine engine;
    engine.Connect(kRate, 2, 0);
    engine.SetParameters(sonq::HQReverbPreset{}, 0.0f);
    const std::vector<int32_t> input = NoiseBlock();
    std::vector<int32_t> output(input.size());
    for (auto _ : state) {
        engine.Process(input.data(), output.data(), kBlockFrames);
        benchmark::DoNotOptimize(output.data());
    }
    ReportAudioMs(state);
    state.counters["decay_s"] = EngineDecay<Engine>();
}

void FreeverbReverb(benchmark::State& state) {
    if (!SameDecay(state)) {
        return;
    }
    Freeverb reverb(MatchDecay().freeverbSetting);
    const std::vector<int32_t> input = NoiseBlock();
    std::vector<int32_t> output(input.size());
    for (auto _ : state) {
        reverb.Process(input.data(), output.data(), kBlockFrames);
        benchmark::DoNotOptimize(output.data());
    }
    ReportAudioMs(state);
    state.counters["decay_s"] = MatchDecay().freeverbSeconds;
}

} // namespace

BENCHMARK_TEMPLATE(EngineReverb, sonq::HQReverbFixed)->Name("BM_Reverb_HQReverbFixed");
BENCHMARK_TEMPLATE(EngineReverb, sonq::HQReverbNeon)->Name("BM_Reverb_HQReverbNeon");
BENCHMARK(FreeverbReverb)->Name("BM_Reverb_Freeverb");

} // namespace vesk::bench::reverb

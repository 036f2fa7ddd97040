// The audio engine's mixer against two plain programs: one that does the engine's arithmetic on the same voices
// and gives the same 16-bit stereo blocks byte for byte (MixerAnchor.h; checked before it is timed), and a float
// loop doing the same kind of work (linear resampling, gains, a two-biquad chain per ear for the placed voices)
// without the ramps, the interaural delay or the fixed-point forms. 32 voices (MixerVoices.h: 20 mono voices
// that the Enhanced 3d filters place and 12 stereo), one 32000 Hz block of 16-bit stereo (the sums saturated to
// 16 bits, as the output driver hands them on), every voice's gain changing from block to block so that each
// block starts with a ramp; reported per millisecond of audio.
// A fourth benchmark times the output driver's whole render callback (mix and resampling to 44100 Hz) and
// reports its 99th percentile.

#include "bench/MixerAnchor.h"
#include "bench/MixerVoices.h"
#include "platform/audio/AudioOutput.h"
#include "sonq/src/DriverCallback.h"
#include "sonq/src/DriverRemoteIO.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqMemory.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vesk::bench::mixer {
namespace {

// The engine's output driver with 32 playing voices whose queues are topped up before each block.
class EngineMix {
public:
    EngineMix() {
        platform::audio::AudioOutputSettings settings;
        settings.sink = platform::audio::AudioSinkKind::None;
        settings.virtualTime = true; // no output thread: the benchmark pulls
        platform::audio::ConfigureAudioOutput(settings);
        m_driver = static_cast<sonq::DriverRemoteIO*>(sonq::CreateHardwareDriver());
        const int32_t enhanced = 1;
        m_driver->SetProperty(sonq::kDriverEnhanced3d, &enhanced);
        for (int v = 0; v < kVoices; ++v) {
            const VoiceKind kind = KindOf(v);
            m_pcm.push_back(Noise(kSourceFrames * kind.channels, static_cast<uint32_t>(v + 1)));
            const sonq::DecoderFormat format{kind.channels, kind.rate, 16, 0};
            sonq::DriverSourceInterface* source = m_driver->CreateSource(&format, nullptr, nullptr);
            float position[3];
            PositionOf(v, position);
            source->SetProperty(8, position);
            m_sources.push_back(source);
        }
        SetGain(kGains[0]);
        TopUp();
        // Publishes the listener and the 3-D switch before any voice plays, so the first block mixed is every
        // voice's first.
        int16_t first[2 * kBlockFrames];
        m_driver->FillBuffer(first, kBlockFrames);
        for (sonq::DriverSourceInterface* source : m_sources)
            source->Play();
    }
    ~EngineMix() {
        for (sonq::DriverSourceInterface* source : m_sources)
            m_driver->DestroySource(source);
        sonq::Delete(m_driver);
        sonq::MinibusManager::DestroyInstance();
        platform::audio::ResetAudioOutputForTests();
    }
    void TopUp() {
        for (size_t v = 0; v < m_sources.size(); ++v) {
            while (m_sources[v]->IsBufferFree())
                m_sources[v]->UploadBuffer(m_pcm[v].data(), static_cast<int32_t>(m_pcm[v].size() * 2));
        }
    }
    void SetGain(float gain) {
        for (sonq::DriverSourceInterface* source : m_sources)
            source->SetGain(gain);
    }
    // Before the next block: the queues full again and every voice at that gain.
    void NextBlock(float gain) {
        TopUp();
        SetGain(gain);
    }
    // The block mixed and saturated to 16-bit stereo, as the driver's callback does.
    void MixBlock(int32_t* mix, int16_t* out) {
        std::fill_n(mix, 2 * kBlockFrames, 0);
        sonq::MinibusManager::GetInstance()->GetMasterBus()->Mix(mix, kBlockFrames);
        sonq::SaturateToInt16(mix, out, 2 * kBlockFrames);
    }
    sonq::DriverRemoteIO& Driver() { return *m_driver; }

private:
    sonq::DriverRemoteIO* m_driver = nullptr;
    std::vector<std::vector<int16_t>> m_pcm;
    std::vector<sonq::DriverSourceInterface*> m_sources;
};

void ReportAudioMs(benchmark::State& state) {
    const double audioMs = static_cast<double>(state.iterations()) * kBlockFrames / 32.0;
    state.counters["audio_ms"] = benchmark::Counter(audioMs, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One block an iteration; between blocks, untimed, nextBlock(gain) gives every voice the other gain.
template <class Mixer, class NextBlock> void TimeBlocks(benchmark::State& state, Mixer& mixer, NextBlock nextBlock) {
    std::vector<int32_t> mix(2 * kBlockFrames);
    std::vector<int16_t> out(2 * kBlockFrames);
    size_t block = 0;
    for (auto _ : state) {
        mixer.MixBlock(mix.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        nextBlock(kGains[++block % 2]);
        state.ResumeTiming();
    }
    ReportAudioMs(state);
}

void EngineMixer(benchmark::State& state) {
    EngineMix engine;
    TimeBlocks(state, engine, [&](float gain) { engine.NextBlock(gain); });
}

// The engine and the plain program on the same voices for a second of blocks: where the first block differs,
// or an empty string when every byte is the same.
std::string FirstDifference() {
    EngineMix engine;
    PlainFixedMix plain;
    plain.SetGain(kGains[0]);
    std::vector<int32_t> mix(2 * kBlockFrames);
    std::vector<int16_t> fromEngine(2 * kBlockFrames);
    std::vector<int16_t> fromPlain(2 * kBlockFrames);
    for (int block = 0; block < 32; ++block) {
        engine.MixBlock(mix.data(), fromEngine.data());
        plain.MixBlock(mix.data(), fromPlain.data());
        const auto [at, other] = std::mismatch(fromEngine.begin(), fromEngine.end(), fromPlain.begin());
        if (at != fromEngine.end()) {
            const auto sample = at - fromEngine.begin();
            return "block " + std::to_string(block) + ", frame " + std::to_string(sample / 2) + " channel " +
                   std::to_string(sample % 2) + ": engine " + std::to_string(*at) + ", plain " + std::to_string(*other);
        }
        engine.NextBlock(kGains[(block + 1) % 2]);
        plain.SetGain(kGains[(block + 1) % 2]);
    }
    return {};
}

void PlainFixedMixer(benchmark::State& state) {
    if (const std::string difference = FirstDifference(); !difference.empty()) {
        state.SkipWithError(("the plain mix differs from the engine's at " + difference).c_str());
        return;
    }
    PlainFixedMix plain;
    plain.SetGain(kGains[0]);
    TimeBlocks(state, plain, [&](float gain) { plain.SetGain(gain); });
}

// The same gains and linear interpolation in float, with a two-biquad chain per ear for the placed (mono) voices, and
// the float sums rounded and saturated into the same 16-bit stereo block.
void PlainFloatMixer(benchmark::State& state) {
    std::vector<std::vector<float>> pcm;
    std::vector<double> positions(kVoices, 0.0);
    for (int v = 0; v < kVoices; ++v) {
        const std::vector<int16_t> noise = Noise(kSourceFrames * KindOf(v).channels, static_cast<uint32_t>(v + 1));
        pcm.emplace_back(noise.begin(), noise.end());
    }
    struct Biquad {
        float b0 = 0.9f, b1 = -1.7f, b2 = 0.8f, a1 = 1.6f, a2 = -0.7f, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        float Run(float x) {
            const float y = b0 * x + b1 * x1 + b2 * x2 + a1 * y1 + a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };
    std::vector<Biquad> filters(static_cast<size_t>(kVoices) * 4);
    std::vector<float> mix(2 * kBlockFrames);
    std::vector<int16_t> out(2 * kBlockFrames);
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            const VoiceKind kind = KindOf(v);
            const double step = kind.rate / 32000.0;
            const float left = 0.35f;
            const float right = 0.35f;
            const std::vector<float>& in = pcm[static_cast<size_t>(v)];
            const size_t frames = in.size() / static_cast<size_t>(kind.channels);
            double p = positions[static_cast<size_t>(v)];
            for (int i = 0; i < kBlockFrames; ++i) {
                const size_t k = static_cast<size_t>(p);
                const size_t k1 = (k + 1) % frames;
                const float f = static_cast<float>(p - static_cast<double>(k));
                if (kind.channels == 2) {
                    mix[2 * i] += left * (in[2 * k] + (in[2 * k1] - in[2 * k]) * f);
                    mix[2 * i + 1] += right * (in[2 * k + 1] + (in[2 * k1 + 1] - in[2 * k + 1]) * f);
                } else {
                    const float s = in[k] + (in[k1] - in[k]) * f;
                    Biquad* chain = &filters[static_cast<size_t>(v) * 4];
                    mix[2 * i] += left * chain[2].Run(chain[0].Run(s));
                    mix[2 * i + 1] += right * chain[3].Run(chain[1].Run(s));
                }
                p += step;
                if (p >= static_cast<double>(frames - 1))
                    p = 0.0;
            }
            positions[static_cast<size_t>(v)] = p;
        }
        for (size_t i = 0; i < mix.size(); ++i) {
            out[i] = static_cast<int16_t>(std::lrint(std::clamp(mix[i], -32768.0f, 32767.0f)));
        }
        benchmark::DoNotOptimize(out.data());
    }
    ReportAudioMs(state);
}

// The render callback at 44100 Hz: its 99th percentile, in microseconds.
void RenderCallback(benchmark::State& state) {
    EngineMix engine;
    std::vector<int16_t> out(2 * kBlockFrames);
    std::vector<double> micros;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.Driver().FillBuffer(out.data(), kBlockFrames);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(out.data());
        state.PauseTiming();
        engine.TopUp();
        state.ResumeTiming();
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty())
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

BENCHMARK(EngineMixer)->Name("BM_Mixer_Engine32Voices");
BENCHMARK(PlainFixedMixer)->Name("BM_Mixer_PlainFixed32Voices");
BENCHMARK(PlainFloatMixer)->Name("BM_Mixer_PlainFloat32Voices");
BENCHMARK(RenderCallback)->Name("BM_Mixer_RenderCallbackP99");

} // namespace
} // namespace vesk::bench::mixer

#include "bench/MixerAnchor.h"

#include <algorithm>
#include <cstring>

namespace vesk::bench::mixer {
namespace {

int32_t Interpolate(int32_t a, int32_t b, int32_t f) {
    return a + (((b - a) * f) >> 14);
}

// A Q14 gain as a Q15 multiplier: 2g, at most 32766.
int32_t ToQ15(int32_t gain) {
    return std::clamp(gain * 2, 0, 32766);
}

// (a × b) >> 15, saturated to 16 bits.
int32_t MultiplyHigh(int32_t a, int32_t b) {
    return std::clamp((a * b) >> 15, -32768, 32767);
}

// The midpoint plus half the difference times 2f − 1 (Q15).
int32_t InterpolateHalves(int32_t a, int32_t b, int32_t f) {
    const int32_t halfA = a >> 1;
    const int32_t halfB = b >> 1;
    return halfA + halfB + MultiplyHigh(halfB - halfA, 4 * f - 32768);
}

int32_t Saturate32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t PlainFixedMix::Filter::Run(int32_t x) {
    const int64_t forward = int64_t{b0} * x + int64_t{b1} * x1 + int64_t{b2} * x2;
    const int64_t sum = forward * 65536 + int64_t{c1} * y1 + (int64_t{c2} * y2 >> 1);
    const auto y = static_cast<int32_t>(std::clamp<int64_t>((sum + (int64_t{1} << 29)) >> 30, -32768, 32767));
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

PlainFixedMix::PlainFixedMix() {
    m_listener.enhanced3d = true;
    m_voices.resize(kVoices);
    for (int v = 0; v < kVoices; ++v) {
        Voice& voice = m_voices[static_cast<size_t>(v)];
        voice.kind = KindOf(v);
        voice.pcm = Noise(kSourceFrames * voice.kind.channels, static_cast<uint32_t>(v + 1));
        float position[3];
        PositionOf(v, position);
        voice.placement.position = {position[0], position[1], position[2]};
        voice.baseStep = static_cast<int32_t>(int64_t{voice.kind.rate} * 16384 / kMixRate);
        voice.rampFrames = static_cast<int32_t>(static_cast<float>(voice.kind.rate) * 0.003f);
    }
}

void PlainFixedMix::SetGain(float gain) {
    const int32_t q14 = gain <= 0.0f ? 0 : gain > 1.0f ? 16384 : static_cast<int32_t>(gain * 16384.0f);
    for (Voice& voice : m_voices) {
        voice.gain = q14;
    }
}

void PlainFixedMix::MixBlock(int32_t* mix, int16_t* out) {
    std::fill_n(mix, 2 * kBlockFrames, 0);
    for (Voice& voice : m_voices) {
        MixVoice(voice, mix);
    }
    for (int i = 0; i < 2 * kBlockFrames; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
    }
}

void PlainFixedMix::MixVoice(Voice& voice, int32_t* mix) {
    const bool mono = voice.kind.channels == 1;
    const int32_t doppler = mono ? sonq::ComputeDopplerFactor(m_listener, voice.placement) : 16384;
    const int64_t scaled = ((int64_t{voice.baseStep} * 16384 >> 14) * doppler) >> 14;
    const int32_t step = scaled == 0 ? 1 : Saturate32(scaled);

    // The targets: a mono voice's from its place through the Enhanced 3d design, a stereo voice's its gain,
    // which a Q15 multiplier holds only below 1.
    int32_t targetLeft = 0;
    int32_t targetRight = 0;
    if (mono) {
        const int32_t distance = sonq::ComputeDistanceGain(m_listener, voice.placement);
        const int32_t cone = sonq::ComputeConeGain(m_listener, voice.placement);
        const int32_t gain = sonq::ComputeVoiceGain(voice.gain, distance, cone, true);
        sonq::Enhanced3dVoice design;
        design.delayWrite = voice.delayWrite;
        sonq::ComputeEnhanced3d(m_listener.tuning, sonq::ComputeListenerDirection(m_listener, voice.placement),
                                distance, static_cast<float>(gain), kMixRate, design);
        targetLeft = design.targetLeft;
        targetRight = design.targetRight;
        voice.delayRead = design.delayRead;
        voice.delayedEar = design.delayedEar;
        for (int i = 0; i < 4; ++i) {
            // Feed-forward in 16 bits (Q12 for the notches, Q14 for the band-passes), feedback in Q30 and Q31.
            const sonq::BiquadCoefficients& c = design.filters[i];
            const double bScale = i < 2 ? 4096.0 : 16384.0;
            const auto b16 = [&](float b) { return static_cast<int32_t>(std::clamp(b * bScale, -32768.0, 32767.0)); };
            const auto c32 = [](float value, double scale) {
                return static_cast<int32_t>(std::clamp(value * scale, -2147483648.0, 2147483647.0));
            };
            Filter& filter = voice.filters[i];
            filter.b0 = b16(c.b0);
            filter.b1 = b16(c.b1);
            filter.b2 = b16(c.b2);
            filter.c1 = c32(c.c1, 1073741824.0);
            filter.c2 = c32(c.c2, 2147483648.0);
        }
    } else {
        voice.gain = std::min(voice.gain, 16383);
        targetLeft = voice.gain;
        targetRight = voice.gain;
    }

    // The source frames this block passes over and the next one, from the looping noise.
    const int64_t advance = int64_t{step} * kBlockFrames;
    const int64_t needed = (advance >> 14) + 3;
    const int channels = voice.kind.channels;
    m_scratch.resize(static_cast<size_t>((needed + 1) * channels));
    int64_t frame = (voice.position >> 14) % kSourceFrames;
    for (int64_t i = 0; i < needed; ++i, frame = frame + 1 == kSourceFrames ? 0 : frame + 1) {
        std::memcpy(&m_scratch[static_cast<size_t>(i * channels)], &voice.pcm[static_cast<size_t>(frame * channels)],
                    sizeof(int16_t) * static_cast<size_t>(channels));
    }
    std::fill_n(m_scratch.end() - channels, channels, int16_t{0});

    // The ramp: a new voice starts at its targets; else the gains move towards them over the ramp's frames, one
    // a frame when the distance is shorter.
    int32_t length = std::min(voice.rampFrames, kBlockFrames);
    int32_t stepLeft = 0;
    int32_t stepRight = 0;
    if (!voice.started) {
        voice.started = true;
        voice.left = targetLeft;
        voice.right = targetRight;
    } else if (length >= 1) {
        stepLeft = (targetLeft - voice.left) / length;
        stepRight = (targetRight - voice.right) / length;
        if (stepLeft == 0 && targetLeft != voice.left) {
            stepLeft = targetLeft > voice.left ? 1 : -1;
            length = std::abs(targetLeft - voice.left);
        }
        if (stepRight == 0 && targetRight != voice.right) {
            stepRight = targetRight > voice.right ? 1 : -1;
            length = std::abs(targetRight - voice.right);
        }
    }
    const int32_t ramp = std::clamp(length, 0, kBlockFrames);

    int64_t p = voice.position & 16383;
    const auto mixRun = [&](int32_t offset, int32_t frames, int32_t runStepLeft, int32_t runStepRight) {
        if (frames <= 0) {
            return;
        }
        const Run run{mix, m_scratch.data(), p, step, voice.left, voice.right, runStepLeft, runStepRight};
        mono ? MixEnhanced3dRun(voice, run, offset, frames) : MixStereoRun(run, offset, frames);
    };
    mixRun(0, ramp, stepLeft, stepRight);
    mixRun(ramp, kBlockFrames - ramp, 0, 0);
    voice.position += advance;
}

void PlainFixedMix::MixStereoRun(const Run& run, int32_t offset, int32_t frames) {
    int32_t& gain = run.left;
    const auto single = [&](int32_t i) {
        gain += run.stepLeft;
        const int64_t k = run.p >> 14;
        const int32_t f = static_cast<int32_t>(run.p & 16383);
        run.mix[2 * i] += (gain * Interpolate(run.in[2 * k], run.in[2 * k + 2], f)) >> 14;
        run.mix[2 * i + 1] += (gain * Interpolate(run.in[2 * k + 1], run.in[2 * k + 3], f)) >> 14;
        run.p += run.step;
    };
    int32_t i = offset;
    const int32_t end = offset + frames;
    // A frame that is not on a 16-byte boundary goes alone; then whole groups of 16 frames, 4 frames to a gain.
    if (i % 2 != 0) {
        single(i++);
    }
    const int32_t groupsEnd = i + (end - i) / 16 * 16;
    for (; i < groupsEnd; i += 4) {
        const int32_t q15 = ToQ15(gain + run.stepLeft);
        for (int32_t j = i; j < i + 4; ++j) {
            const int64_t k = run.p >> 14;
            const int32_t f = static_cast<int32_t>(run.p & 16383);
            run.mix[2 * j] += MultiplyHigh(InterpolateHalves(run.in[2 * k], run.in[2 * k + 2], f), q15);
            run.mix[2 * j + 1] += MultiplyHigh(InterpolateHalves(run.in[2 * k + 1], run.in[2 * k + 3], f), q15);
            run.p += run.step;
        }
        gain += 4 * run.stepLeft;
    }
    for (; i < end; ++i) {
        single(i);
    }
    run.right = gain;
}

// Every Enhanced 3d run of this set-up is a whole number of pairs from an even frame (ramps of 66 frames), so the
// engine's single-frame form never runs for it.
void PlainFixedMix::MixEnhanced3dRun(Voice& voice, const Run& run, int32_t offset, int32_t frames) {
    for (int32_t pair = offset; pair < offset + frames; pair += 2) {
        const int32_t left = ToQ15(run.left + run.stepLeft);
        const int32_t right = ToQ15(run.right + run.stepRight);
        for (int32_t i = pair; i < pair + 2; ++i) {
            const int64_t k = run.p >> 14;
            const int32_t s = InterpolateHalves(run.in[k], run.in[k + 1], static_cast<int32_t>(run.p & 16383));
            run.p += run.step;
            // The far ear hears the voice from the delay line.
            voice.delayLine[voice.delayWrite] = static_cast<int16_t>(s);
            voice.delayWrite = (voice.delayWrite + 1) & (sonq::kInterauralDelayLength - 1);
            const int32_t delayed = voice.delayLine[voice.delayRead];
            voice.delayRead = (voice.delayRead + 1) & (sonq::kInterauralDelayLength - 1);
            const int32_t earLeft = voice.delayedEar == 1 ? delayed : s;
            const int32_t earRight = voice.delayedEar == 1 ? s : delayed;
            // Notch, then band-pass, at a quarter of the signal: the shift by 13 makes it up.
            const int32_t yLeft = voice.filters[2].Run(voice.filters[0].Run(earLeft));
            const int32_t yRight = voice.filters[3].Run(voice.filters[1].Run(earRight));
            run.mix[2 * i] += (yLeft * left) >> 13;
            run.mix[2 * i + 1] += (yRight * right) >> 13;
        }
        run.left += 2 * run.stepLeft;
        run.right += 2 * run.stepRight;
    }
}

} // namespace vesk::bench::mixer

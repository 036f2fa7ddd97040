// DriverCallbackSource: how a voice mixes itself into a bus (the kernels, the gain segments and how the
// queue is consumed).

#include "sonq/src/DriverCallbackSource.h"

#include "sonq/src/MixState.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace sonq {

namespace {

// One call's frames in three segments: a ramp towards the targets, a steady run and a fade to silence
// where the queued audio ends.
struct Segments {
    int32_t ramp = 0;
    int32_t steady = 0;
    int32_t fade = 0;
    int32_t stepLeft = 0;
    int32_t stepRight = 0;
};

// Plans the frames of one call from the frames asked for and the frames available. Kernels that
// interpolate keep their last available frame as look-ahead only.
Segments PlanSegments(int32_t frames, int64_t available, bool interpolates, int32_t rampFrames, int32_t targetLeft,
                      int32_t targetRight, ChunkGains& gains, bool& gainsStarted) {
    int32_t mixed = frames;
    int32_t fade = 0;
    int32_t fadeStart = frames + 1;
    if (available < frames) {
        mixed = std::max<int32_t>(0, static_cast<int32_t>(available) - (interpolates ? 1 : 0));
        fade = rampFrames;
        fadeStart = mixed - rampFrames;
        if (fadeStart < 0) {
            fadeStart = 0;
            fade = mixed;
        }
    }
    int32_t length = fadeStart < rampFrames ? fadeStart : std::min(rampFrames, frames);
    Segments plan;
    if (!gainsStarted) {
        // A new voice starts at full gain.
        gainsStarted = true;
        gains.left = targetLeft;
        gains.right = targetRight;
    } else if (length >= 1) {
        plan.stepLeft = (targetLeft - gains.left) / length;
        plan.stepRight = (targetRight - gains.right) / length;
        // A distance shorter than the ramp moves by one a frame, for just as many frames.
        if (plan.stepLeft == 0 && targetLeft != gains.left) {
            plan.stepLeft = targetLeft > gains.left ? 1 : -1;
            length = std::abs(targetLeft - gains.left);
        }
        if (plan.stepRight == 0 && targetRight != gains.right) {
            plan.stepRight = targetRight > gains.right ? 1 : -1;
            length = std::abs(targetRight - gains.right);
        }
    }
    plan.ramp = std::clamp(length, 0, mixed);
    plan.fade = std::min(fade, mixed - plan.ramp);
    plan.steady = mixed - plan.ramp - plan.fade;
    return plan;
}

// Runs the segments of a plan through mixRange(offset, frames, gains), which answers false when the queue
// ran dry.
template <typename MixRange> void RunSegments(const Segments& plan, ChunkGains& gains, MixRange&& mixRange) {
    gains.stepLeft = plan.stepLeft;
    gains.stepRight = plan.stepRight;
    if (plan.ramp > 0 && !mixRange(0, plan.ramp, gains))
        return;
    gains.stepLeft = 0;
    gains.stepRight = 0;
    if (plan.steady > 0 && !mixRange(plan.ramp, plan.steady, gains))
        return;
    if (plan.fade > 0) {
        gains.stepLeft = -std::abs(gains.left / plan.fade);
        gains.stepRight = -std::abs(gains.right / plan.fade);
        mixRange(plan.ramp + plan.steady, plan.fade, gains);
    }
}

// Moves a queue entry on by advance Q14 frames.
void AdvanceEntry(BufferEntry& entry, int64_t advance) {
    const int64_t fraction = entry.fraction + advance;
    entry.framePos = Saturate32(entry.framePos + (fraction >> 14));
    entry.fraction = static_cast<int32_t>(fraction & 16383);
}

// The float filter records as the integer cascade runs them: notches take plain samples and give a quarter
// of the signal (b in Q14, c in Q16); band-passes work at quarter scale throughout (b and c in Q16).
FixedBiquad ToFixed(const BiquadFilter& filter, bool notch) {
    const float bScale = notch ? 16384.0f : 65536.0f;
    const float xScale = notch ? 1.0f : 0.25f;
    FixedBiquad fixed;
    fixed.b0 = static_cast<int32_t>(filter.coefficients.b0 * bScale);
    fixed.b1 = static_cast<int32_t>(filter.coefficients.b1 * bScale);
    fixed.b2 = static_cast<int32_t>(filter.coefficients.b2 * bScale);
    fixed.c1 = static_cast<int32_t>(filter.coefficients.c1 * 65536.0f);
    fixed.c2 = static_cast<int32_t>(filter.coefficients.c2 * 65536.0f);
    fixed.x1 = static_cast<int32_t>(filter.x1 * xScale);
    fixed.x2 = static_cast<int32_t>(filter.x2 * xScale);
    fixed.y1 = static_cast<int32_t>(filter.y1 * 0.25f);
    fixed.y2 = static_cast<int32_t>(filter.y2 * 0.25f);
    fixed.remainder = static_cast<uint32_t>(filter.remainder);
    return fixed;
}

// The coefficients as the vector unit takes them: b in 16 bits (Q12 for notches, Q14 for band-passes, held to
// what 16 bits hold), c1 in Q30 and c2 in Q31 (held to 32 bits).
VectorBiquadCoefficients ToVector(const BiquadCoefficients& c, bool notch) {
    const double bScale = notch ? 4096.0 : 16384.0;
    auto b16 = [&](float b) { return static_cast<int32_t>(std::clamp(b * bScale, -32768.0, 32767.0)); };
    auto c32 = [](float value, double scale) {
        return static_cast<int32_t>(std::clamp(value * scale, -2147483648.0, 2147483647.0));
    };
    VectorBiquadCoefficients out;
    out.b0 = b16(c.b0);
    out.b1 = b16(c.b1);
    out.b2 = b16(c.b2);
    out.c1 = c32(c.c1, 1073741824.0);
    out.c2 = c32(c.c2, 2147483648.0);
    return out;
}

void FromFixed(const FixedBiquad& fixed, bool notch, BiquadFilter& filter) {
    const float xScale = notch ? 1.0f : 4.0f;
    filter.x1 = static_cast<float>(fixed.x1) * xScale;
    filter.x2 = static_cast<float>(fixed.x2) * xScale;
    filter.y1 = static_cast<float>(fixed.y1) * 4.0f;
    filter.y2 = static_cast<float>(fixed.y2) * 4.0f;
    filter.remainder = static_cast<int32_t>(fixed.remainder);
}

} // namespace

void DriverCallbackSource::Mix(int32_t* mix, int32_t frames) {
    MutexLock lock(m_mutex);
    if (m_state != kSourcePlaying || mix == nullptr || frames <= 0 || m_buffers.empty() ||
        m_buffers[static_cast<size_t>(m_readIndex)].free) {
        return;
    }
    AdvancePitch();
    const Mix3dParameters& params = GetMixState().published;
    if (m_format.channels == 1)
        m_dopplerFactor = ComputeDopplerFactor(params, m_3d);
    const int64_t step = ((static_cast<int64_t>(m_baseStep) * m_currentPitch >> 14) * m_dopplerFactor) >> 14;
    m_step = step == 0 ? 1 : Saturate32(step);
    if (m_format.bitsPerSample != 16)
        return;
    if (m_format.channels == 1) {
        const Vec3& at = m_3d.position;
        const bool onListener = m_3d.relative && at.x == 0.0f && at.y == 0.0f && at.z == 0.0f;
        if (params.enhanced3d && !onListener) {
            MixMono16Enhanced3D(mix, frames);
        } else if (m_step == 16384) {
            MixMono16(mix, frames);
        } else {
            MixMono16Resample(mix, frames);
        }
    } else if (m_format.channels == 2) {
        if (m_step == 16384) {
            MixStereo16(mix, frames);
        } else {
            MixStereo16Resample(mix, frames);
        }
    }
}

void DriverCallbackSource::MonoTargets(int32_t& left, int32_t& right) const {
    const MixState& state = GetMixState();
    const int32_t distance = ComputeDistanceGain(state.published, m_3d);
    const int32_t cone = ComputeConeGain(state.published, m_3d);
    const int32_t gain = ComputeVoiceGain(m_gain, distance, cone, state.vectorUnit);
    const PanGains pan = ComputePanGains(state.published, m_3d);
    left = pan.left * gain >> 14;
    right = pan.right * gain >> 14;
}

void DriverCallbackSource::MixMono16(int32_t* mix, int32_t frames) {
    int32_t left = 0;
    int32_t right = 0;
    MonoTargets(left, right);
    MixQueued(MixKernel::Mono, mix, frames, left, right);
}

void DriverCallbackSource::MixMono16Resample(int32_t* mix, int32_t frames) {
    int32_t left = 0;
    int32_t right = 0;
    MonoTargets(left, right);
    MixResampled(MixKernel::MonoResampled, mix, frames, left, right, nullptr);
}

void DriverCallbackSource::MixStereo16(int32_t* mix, int32_t frames) {
    // The vector unit cannot represent 1.0.
    if (GetMixState().vectorUnit && m_gain > 16383)
        m_gain = 16383;
    MixQueued(MixKernel::Stereo, mix, frames, m_gain, m_gain);
}

void DriverCallbackSource::MixStereo16Resample(int32_t* mix, int32_t frames) {
    if (GetMixState().vectorUnit && m_gain > 16383)
        m_gain = 16383;
    MixResampled(MixKernel::StereoResampled, mix, frames, m_gain, m_gain, nullptr);
}

void DriverCallbackSource::MixMono16Enhanced3D(int32_t* mix, int32_t frames) {
    const MixState& state = GetMixState();
    const Mix3dParameters& params = state.published;
    const int32_t distance = ComputeDistanceGain(params, m_3d);
    const int32_t cone = ComputeConeGain(params, m_3d);
    const int32_t gain = ComputeVoiceGain(m_gain, distance, cone, state.vectorUnit);
    Enhanced3dVoice voice;
    voice.delayWrite = m_delayWrite;
    ComputeEnhanced3d(params.tuning, ComputeListenerDirection(params, m_3d), distance, static_cast<float>(gain),
                      state.mixRate, voice);
    m_delayedEar = voice.delayedEar;
    m_delayRead = voice.delayRead;
    for (int i = 0; i < 4; ++i)
        m_filters[i].coefficients = voice.filters[i];

    Enhanced3dChain chain;
    chain.delayLine = m_delayLine;
    chain.delayWrite = m_delayWrite;
    chain.delayRead = m_delayRead;
    chain.delayedEar = m_delayedEar;
    for (int i = 0; i < 4; ++i) {
        chain.filters[i] = ToFixed(m_filters[i], i < 2);
        chain.vectorFilters[i] = ToVector(m_filters[i].coefficients, i < 2);
    }
    MixResampled(MixKernel::Enhanced3d, mix, frames, voice.targetLeft, voice.targetRight, &chain);
    m_delayWrite = chain.delayWrite;
    m_delayRead = chain.delayRead;
    for (int i = 0; i < 4; ++i)
        FromFixed(chain.filters[i], i < 2, m_filters[i]);
}

void DriverCallbackSource::MixQueued(MixKernel kernel, int32_t* mix, int32_t frames, int32_t targetLeft,
                                     int32_t targetRight) {
    const int32_t count = static_cast<int32_t>(m_buffers.size());
    BufferEntry& first = m_buffers[static_cast<size_t>(m_readIndex)];
    // A resampling kernel left the entry between two frames: go on from the next whole one.
    if (first.fraction != 0) {
        first.framePos += 1;
        first.fraction = 0;
    }
    int64_t available = 0;
    for (int32_t n = 0, i = m_readIndex; n < count; ++n, i = (i + 1) % count) {
        const BufferEntry& entry = m_buffers[static_cast<size_t>(i)];
        if (entry.free)
            break;
        available += std::max(0, entry.size / m_frameBytes - entry.framePos);
    }
    ChunkGains gains{m_currentLeft, m_currentRight, 0, 0};
    const Segments plan =
        PlanSegments(frames, available, false, m_rampFrames, targetLeft, targetRight, gains, m_gainsStarted);
    const bool vector = GetMixState().vectorUnit;
    const int32_t channels = m_format.channels;
    ResamplePosition unused;
    RunSegments(plan, gains, [&](int32_t offset, int32_t run, ChunkGains& runGains) {
        while (run > 0) {
            BufferEntry& entry = m_buffers[static_cast<size_t>(m_readIndex)];
            if (entry.free)
                return false;
            const int32_t entryFrames = entry.size / m_frameBytes;
            const int32_t take = std::min(entryFrames - entry.framePos, run);
            if (take > 0) {
                const auto* samples = static_cast<const int16_t*>(entry.data) + entry.framePos * channels;
                MixRun(kernel, vector, mix + 2 * offset, samples, unused, take, runGains, nullptr);
                entry.framePos += take;
                m_playedBytes += take * m_frameBytes;
                offset += take;
                run -= take;
            }
            if (entry.framePos >= entryFrames) {
                entry.free = true;
                m_readIndex = (m_readIndex + 1) % count;
            }
        }
        return true;
    });
    m_currentLeft = gains.left;
    m_currentRight = gains.right;
}

void DriverCallbackSource::MixResampled(MixKernel kernel, int32_t* mix, int32_t frames, int32_t targetLeft,
                                        int32_t targetRight, Enhanced3dChain* chain) {
    MixState& state = GetMixState();
    const int64_t advance = static_cast<int64_t>(m_step) * frames;
    // Source frames this call may read: those the step passes over plus the look-ahead; computed in 64 bits.
    const int64_t needed = (advance >> 14) + 3;
    const int64_t samples = (needed + 1) * m_format.channels; // and one zeroed frame past the copied ones
    if (needed * m_frameBytes > std::numeric_limits<int32_t>::max() / 2) {
        m_state = kSourceInvalid;
        return;
    }
    if (state.scratch.size() < static_cast<size_t>(samples)) {
        std::vector<int16_t>().swap(state.scratch);
        try {
            state.scratch.resize(static_cast<size_t>(samples));
        } catch (const std::bad_alloc&) {
            m_state = kSourceInvalid;
            return;
        }
    }
    ResamplePosition at{m_buffers[static_cast<size_t>(m_readIndex)].fraction, m_step};
    const int32_t copied =
        ConsumeSamples(*this, state.scratch.data(), static_cast<int32_t>(needed * m_frameBytes), advance);
    const int32_t copiedFrames = copied / m_frameBytes;
    // Where the audio ends the look-ahead of the last frame reads silence, never an older call's samples.
    std::fill_n(state.scratch.begin() + static_cast<ptrdiff_t>(copiedFrames) * m_format.channels, m_format.channels,
                int16_t{0});
    const int64_t available = static_cast<int64_t>(copiedFrames) * 16384 / m_step;
    ChunkGains gains{m_currentLeft, m_currentRight, 0, 0};
    const Segments plan =
        PlanSegments(frames, available, true, m_rampFrames, targetLeft, targetRight, gains, m_gainsStarted);
    const bool vector = state.vectorUnit;
    const int16_t* scratch = state.scratch.data();
    RunSegments(plan, gains, [&](int32_t offset, int32_t run, ChunkGains& runGains) {
        MixRun(kernel, vector, mix + 2 * offset, scratch, at, run, runGains, chain);
        return true;
    });
    m_currentLeft = gains.left;
    m_currentRight = gains.right;
}

int32_t DriverCallbackSource::ConsumeSamples(DriverCallbackSource& source, void* dst, int32_t bytes, int64_t advance) {
    PooledVector<BufferEntry>& buffers = source.m_buffers;
    const int32_t count = static_cast<int32_t>(buffers.size());
    const int32_t frameBytes = source.m_frameBytes;
    if (count == 0 || frameBytes <= 0 || buffers[static_cast<size_t>(source.m_readIndex)].free)
        return 0;
    auto* out = static_cast<uint8_t*>(dst);
    int32_t copied = 0;
    int32_t remaining = bytes;
    while (remaining > 0) {
        BufferEntry& entry = buffers[static_cast<size_t>(source.m_readIndex)];
        const int32_t entryFrames = entry.size / frameBytes;
        // Whole frames only: a ragged tail of an entry is never played.
        const int32_t avail = std::max(0, entryFrames - entry.framePos) * frameBytes;
        const auto* from =
            static_cast<const uint8_t*>(entry.data) + static_cast<ptrdiff_t>(entry.framePos) * frameBytes;
        if (avail > remaining) {
            std::memcpy(out + copied, from, static_cast<size_t>(remaining));
            copied += remaining;
            AdvanceEntry(entry, advance);
            break;
        }
        if (avail > 0)
            std::memcpy(out + copied, from, static_cast<size_t>(avail));
        copied += avail;
        remaining -= avail;
        AdvanceEntry(entry, advance);
        const int32_t next = (source.m_readIndex + 1) % count;
        BufferEntry& following = buffers[static_cast<size_t>(next)];
        if (entry.framePos < entryFrames) {
            // The tail copied is look-ahead: one frame of the next entry completes it.
            if (!following.free && remaining > 0 && following.size >= frameBytes) {
                const int32_t one = std::min(frameBytes, remaining);
                std::memcpy(out + copied, following.data, static_cast<size_t>(one));
                copied += one;
            } else if (following.free) {
                entry.free = true;
                source.m_readIndex = next;
            }
            break;
        }
        // The advance passed the entry's end: the rest carries into the next entry.
        const int64_t carry = entry.fraction + (static_cast<int64_t>(entry.framePos - entryFrames) << 14);
        entry.free = true;
        source.m_readIndex = next;
        if (following.free)
            break;
        advance = carry;
    }
    source.m_playedBytes += copied;
    return copied;
}

} // namespace sonq

#include "sonq/src/HQReverbEngine.h"

#include <algorithm>
#include <cmath>

namespace sonq {

namespace {

// Structural parameters change the delays: a change of n whole units takes at least this many seconds per
// unit, so the lines are not swept faster than they can follow.
constexpr float kDensitySecondsPerUnit = 50.0f;
constexpr float kDelaySecondsPerUnit = 200.0f;

float MinimumRampTime(int ramp, float from, float to) {
    const float units = std::fabs(std::trunc(from - to));
    switch (ramp) {
    case kRampDensity:
        return kDensitySecondsPerUnit * units;
    case kRampReflectionsDelay:
    case kRampLateReverbDelay:
        return kDelaySecondsPerUnit * units;
    default:
        return 0.0f;
    }
}

} // namespace

HQReverbEngine::HQReverbEngine() {
    for (Fader& ramp : m_ramps) {
        ramp.done = true;
    }
    SetParameters(HQReverbPreset(), 0.0f);
}

bool HQReverbEngine::Connect(float rate, int32_t channels, int32_t flag) {
    // A rate not above 0 would make every delay and the block time meaningless: refused, the last one kept.
    if (!(rate > 0.0f)) {
        return false;
    }
    sampleRate = rate;
    if (channels != 2 || flag != 0) {
        return false;
    }
    if (!HasDelayMemory()) {
        AllocateBuffers();
    }
    return true;
}

bool HQReverbEngine::IsActive(bool hasInput) {
    if (hasInput) {
        m_tail = 2.0f;
        return true;
    }
    return m_tail > 0.0f;
}

bool HQReverbEngine::SetPreset(const char* name, float rampTime) {
    HQReverbPreset preset;
    const bool found = m_bank.FindPreset(name, preset);
    SetParameters(preset, rampTime);
    return found;
}

void HQReverbEngine::SetParameters(const HQReverbPreset& preset, float rampTime) {
    MutexLock lock(m_mutex);
    for (int i = 0; i < kRampedParameterCount; ++i) {
        Fader& ramp = m_ramps[i];
        const float value = preset.*kRampedParameters[i];
        if (rampTime > 0.0f) {
            ramp.Retarget(value, std::max(rampTime, MinimumRampTime(i, ramp.GetValue(), value)));
        } else {
            ramp.start = value;
            ramp.target = value;
            ramp.elapsed = 0.0f;
            ramp.duration = 0.0f;
            ramp.done = false;
        }
    }
}

void HQReverbEngine::UpdateParameters(float dt) {
    MutexLock lock(m_mutex);
    // Every other ramp is as long as the shortest of these, so when they are done all are.
    if (m_ramps[kRampDensity].done && m_ramps[kRampDiffusion].done && m_ramps[kRampReflectionsDelay].done &&
        m_ramps[kRampLateReverbDelay].done) {
        return;
    }
    HQReverbPreset preset;
    for (int i = 0; i < kRampedParameterCount; ++i) {
        m_ramps[i].Advance(dt);
        preset.*kRampedParameters[i] = m_ramps[i].GetValue();
    }
    // The air-absorption limit always applies while the engine runs.
    preset.decayHfLimit = 1;
    ComputeCoefficients(preset);
}

float HQReverbEngine::GetParameter(float HQReverbPreset::*parameter) const {
    MutexLock lock(m_mutex);
    for (int i = 0; i < kRampedParameterCount; ++i) {
        if (kRampedParameters[i] == parameter) {
            return m_ramps[i].GetValue();
        }
    }
    return 0.0f;
}

void HQReverbEngine::BeginBlock(int32_t frames) {
    const float dt = static_cast<float>(frames) / sampleRate;
    UpdateParameters(dt);
    UpdateTail(dt);
}

void HQReverbEngine::UpdateTail(float dt) {
    if (m_tail > 1.0f) {
        m_tail = 1.0f;
        return;
    }
    const float decayTime = GetParameter(&HQReverbPreset::decayTime);
    // 1.6 decay times (about 100 dB down) and half a second of margin.
    const float tailTime = decayTime > 0.0f ? 1.6f * decayTime + 0.5f : 0.5f;
    m_tail = std::max(m_tail - dt / tailTime, 0.0f);
}

} // namespace sonq

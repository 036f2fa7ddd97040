/*
 * Mixes sources into stereo int32 buses and sums the buses into one output block. For each block
 * the master clears its dry and wet buffers, lets its own inputs add to dry, then has the
 * auxiliary buses fill their own buffers, run their effects and add the scaled results to the
 * master's pair. Volumes travel separately: a setter restarts a fade, UpdateFades turns it into a
 * Q14 level (16384 is unity), and a later block loads that level. The master keeps its mutex while
 * it takes an auxiliary bus's, so locks go master first.
 */
#include "sonq/src/Minibus.h"

#include <algorithm>
#include <new>

namespace sonq {

namespace {

// The value a fade has reached: start, plus the elapsed share of the way to its target while it runs.
float FadeValue(const Fader& fade) {
    if (fade.elapsed < fade.duration) {
        if (!(fade.duration > 0.0f))
            return fade.start;
        return fade.start + fade.elapsed * (fade.target - fade.start) / fade.duration;
    }
    return fade.target;
}

// Moves a fade on and returns the level it gives, or keeps the level once the fade is done.
void AdvanceFade(Fader& fade, float dt, std::atomic<int32_t>& level) {
    if (fade.done)
        return;
    // Time passes first, and done is set only on the call after the end is reached, so the target
    // is stored even when dt overshoots: with duration 1 and dt 0.6 the calls give 60%, 100%, 100%
    // and then nothing.
    if (fade.elapsed < fade.duration) {
        fade.elapsed += dt;
    } else {
        fade.done = true;
    }
    level.store(static_cast<int32_t>(FadeValue(fade) * 16384.0f));
}

// out += in × level >> 14, in 64 bits; a plain add at unity.
void AddScaled(int32_t* out, const int32_t* in, int32_t count, int32_t level) {
    if (level == 16384) {
        for (int32_t i = 0; i < count; ++i)
            out[i] += in[i];
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        out[i] += static_cast<int32_t>(static_cast<int64_t>(in[i]) * level >> 14);
}

} // namespace

Minibus::Minibus() {
    for (Fader* fade : {&m_dryFade, &m_wetFade}) {
        fade->start = 0.0f;
        fade->target = 1.0f;
        fade->elapsed = 0.0f;
        fade->duration = 0.0f;
        // Finished from the start, so UpdateFades leaves the levels at their initial values until
        // a volume is set.
        fade->done = true;
    }
}

void Minibus::SetVolumeFade(int which, float target, float time) {
    if (which != kFadeDry && which != kFadeWet)
        return;
    Fader& fade = which == kFadeDry ? m_dryFade : m_wetFade;
    // Read before any field changes, so a fade interrupted halfway from 0 to 1 goes on from 0.5
    // without a jump.
    const float reached = FadeValue(fade);
    if (time > 0.0f) {
        fade.start = reached;
        fade.duration = time;
    } else {
        fade.start = target;
        fade.duration = 0.0f;
    }
    fade.target = target;
    fade.elapsed = 0.0f;
    fade.done = false;
}

void Minibus::SetVolumeNow(int which, float value) {
    SetVolumeFade(which, value, 0.0f);
}

void Minibus::Reserve(int32_t frames) {
    MutexLock lock(m_mutex);
    if (frames > 0)
        PrepareBuffers(frames);
}

void Minibus::AddInput(MinibusInput* input) {
    MutexLock lock(m_mutex);
    m_inputs.push_back(input);
}

bool Minibus::RemoveInput(int32_t id) {
    MutexLock lock(m_mutex);
    const auto found =
        std::find_if(m_inputs.begin(), m_inputs.end(), [id](MinibusInput* input) { return input->GetId() == id; });
    if (found == m_inputs.end())
        return false;
    m_inputs.erase(found);
    return true;
}

bool Minibus::PrepareBuffers(int32_t frames) {
    const size_t values = static_cast<size_t>(frames) * 2;
    if (m_capacity < frames) {
        // Frees the old memory before asking for more, so the old and new buffers never exist
        // together.
        std::vector<int32_t>().swap(m_dryBuffer);
        std::vector<int32_t>().swap(m_wetBuffer);
        try {
            m_dryBuffer.resize(values);
            m_wetBuffer.resize(values);
        } catch (const std::bad_alloc&) {
            // One buffer may have grown already; capacity 0 makes the next call size both again.
            m_capacity = 0;
            return false;
        }
        m_capacity = frames;
    }
    std::fill_n(m_dryBuffer.begin(), values, 0);
    std::fill_n(m_wetBuffer.begin(), values, 0);
    return true;
}

bool Minibus::MixInputs(int32_t frames) {
    for (MinibusInput* input : m_inputs)
        input->FillMix(m_dryBuffer.data(), frames, 0);
    return !m_inputs.empty();
}

void MinibusAux::UpdateFades(float dt) {
    AdvanceFade(m_dryFade, dt, m_dryLevel);
    AdvanceFade(m_wetFade, dt, m_wetLevel);
}

void MinibusAux::Mix(int32_t* masterDry, int32_t* masterWet, int32_t frames) {
    MutexLock lock(m_mutex);
    if (frames <= 0 || !PrepareBuffers(frames))
        return;
    const bool hasInput = MixInputs(frames);
    bool active = false;
    if (m_hasEffect && m_effect != nullptr) {
        // Asked even when the bus has no inputs, so that an effect can play out its tail.
        active = m_effect->IsActive(hasInput);
        if (active)
            m_effect->Process(m_dryBuffer.data(), m_wetBuffer.data(), frames);
    }
    const int32_t dryLevel = m_dryLevel.load();
    const int32_t wetLevel = m_wetLevel.load();
    if (dryLevel != 0)
        AddScaled(masterDry, m_dryBuffer.data(), frames * 2, dryLevel);
    if (wetLevel != 0 && active)
        AddScaled(masterWet, m_wetBuffer.data(), frames * 2, wetLevel);
}

void MinibusAux::InstallEffect(MinibusEffect* effect, int32_t rate) {
    MutexLock lock(m_mutex);
    // Connect runs under the bus mutex, before the old effect goes: a refusal keeps the old one in
    // place, and installing the same effect again reconnects it without a release.
    if (effect == nullptr || !effect->Connect(static_cast<float>(rate), 2, 0))
        return;
    m_hasEffect = true;
    if (m_effect != nullptr && m_effect != effect)
        m_effect->Release();
    m_effect = effect;
}

bool MinibusAux::HasEffect() {
    MutexLock lock(m_mutex);
    return m_hasEffect;
}

void MinibusMaster::Mix(int32_t* out, int32_t frames) {
    MutexLock lock(m_mutex);
    if (frames <= 0 || !PrepareBuffers(frames))
        return;
    MixInputs(frames);
    for (MinibusAux* bus : m_auxBuses)
        bus->Mix(m_dryBuffer.data(), m_wetBuffer.data(), frames);
    // The sum is neither scaled by the master's own levels nor clamped to 16 bits.
    for (int32_t i = 0; i < frames * 2; ++i)
        out[i] = m_dryBuffer[static_cast<size_t>(i)] + m_wetBuffer[static_cast<size_t>(i)];
}

void MinibusMaster::AddAuxBus(MinibusAux* bus) {
    MutexLock lock(m_mutex);
    m_auxBuses.push_back(bus);
}

void MinibusMaster::RemoveAuxBus(MinibusAux* bus) {
    MutexLock lock(m_mutex);
    m_auxBuses.erase(std::remove(m_auxBuses.begin(), m_auxBuses.end(), bus), m_auxBuses.end());
}

} // namespace sonq

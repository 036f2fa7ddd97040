/*
 * Holds the listener and driver properties and turns the bus mix into the stereo int16 blocks the
 * platform asks for. Setters change the properties under the driver mutex; each mixed block copies
 * them into the process-wide mix state, has the master bus mix into a shared int32 buffer, and
 * saturates that into the output. The update pass takes the same mutex to move the buses on and to
 * log what was flagged during mixing.
 */
#include "sonq/src/DriverCallback.h"

#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace sonq {

namespace {

// The tuning fields in property id order, from id 7.
constexpr float Enhanced3dTuning::*kTuningFields[] = {
    &Enhanced3dTuning::panWidth,           &Enhanced3dTuning::delayBehindMs,      &Enhanced3dTuning::delayFrontMs,
    &Enhanced3dTuning::notchDepthDb,       &Enhanced3dTuning::notchDepthBackSide, &Enhanced3dTuning::notchDepthBack,
    &Enhanced3dTuning::notchDepthDistance, &Enhanced3dTuning::notchWidth,         &Enhanced3dTuning::notchWidthBackSide,
    &Enhanced3dTuning::notchWidthBack,     &Enhanced3dTuning::notchWidthDistance, &Enhanced3dTuning::bandWidthFar,
    &Enhanced3dTuning::bandWidthNear,      &Enhanced3dTuning::bandCurve,          &Enhanced3dTuning::bandSide,
    &Enhanced3dTuning::bandBack,           &Enhanced3dTuning::bandCentre,         &Enhanced3dTuning::unused24,
};
// The table is indexed by id minus kDriverFirstTuning, so a property id added without a field, or
// the reverse, must stop the build.
static_assert(std::size(kTuningFields) == kDriverLastTuning - kDriverFirstTuning + 1);

} // namespace

DriverCallback::DriverCallback() {
    m_properties.at = {};
    m_properties.up = {};
}

DriverCallback::~DriverCallback() {
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<int32_t>().swap(GetMixState().mixBuffer);
    std::vector<int16_t>().swap(GetMixState().scratch);
}

void DriverCallback::Init() {
    GetMixState().vectorUnit = IsVectorUnitAvailable();
}

void DriverCallback::Update(float elapsed) {
    // FillBuffer takes this mutex too, so bus updates and mixing through this driver never
    // overlap.
    MutexLock lock(m_mutex);
    ReportMixMessages();
    if (MinibusManager* buses = MinibusManager::GetInstance())
        buses->Update(elapsed);
}

void DriverCallback::ReportMixMessages() {
    // The exchange reads and clears the flag in one step, so a flag raised meanwhile is kept for
    // the next pass. Several raises between two passes give one message.
    if (GetMixState().misalignedMixBuffer.exchange(false, std::memory_order_relaxed))
        Log(kLogBadCall, "Sonq neon mixer with non-aligned mix buffer!");
}

void DriverCallback::ResetProperties() {
    MutexLock lock(m_mutex);
    m_properties = DriverProperties{};
}

DriverProperties DriverCallback::GetProperties() {
    MutexLock lock(m_mutex);
    return m_properties;
}

void DriverCallback::SetProperty(int id, const void* value) {
    MutexLock lock(m_mutex);
    if (value == nullptr)
        return;
    // The value is untyped and its size depends on the id: one 4-byte word, three floats for
    // position and velocity, six for orientation. The caller must supply that many.
    float f[6] = {};
    int32_t word = 0;
    switch (id) {
    case kDriverDopplerFactor:
        std::memcpy(&m_properties.dopplerFactor, value, sizeof(float));
        return;
    case kDriverSpeedOfSound:
        std::memcpy(&m_properties.speedOfSound, value, sizeof(float));
        return;
    case kDriverDistanceModel:
        std::memcpy(&word, value, sizeof(word));
        // Each of these models has its clamped equivalent at the next number, so 3 is stored as 4.
        if (word == 1 || word == 3 || word == 5) {
            Log(kLogInfo, "Non-clamped distance models are not available with Enhanced 3d, using clamped equivalent!");
            ++word;
        }
        m_properties.distanceModel = word;
        return;
    case kDriverEnhanced3d:
        std::memcpy(&m_properties.enhanced3d, value, sizeof(int32_t));
        return;
    case kDriverListenerPosition:
        std::memcpy(f, value, 3 * sizeof(float));
        m_properties.position = {f[0], f[1], f[2]};
        return;
    case kDriverListenerVelocity:
        std::memcpy(f, value, 3 * sizeof(float));
        m_properties.velocity = {f[0], f[1], f[2]};
        return;
    case kDriverListenerOrientation:
        std::memcpy(f, value, 6 * sizeof(float));
        m_properties.at = {f[0], f[1], f[2]};
        m_properties.up = {f[3], f[4], f[5]};
        return;
    default:
        break;
    }
    if (id >= kDriverFirstTuning && id <= kDriverLastTuning) {
        // Id 9, for example, picks entry 2 of the table, delayFrontMs.
        std::memcpy(&(m_properties.tuning.*kTuningFields[id - kDriverFirstTuning]), value, sizeof(float));
        return;
    }
    Log(kLogBadValue, "Driver doesn't support property %d", id);
}

void DriverCallback::SetDSPProperty(int id, const void* value) {
    if (id != 0) {
        Log(kLogBadValue, "PS3 MultiStream driver doesn't support dsp property %d", id);
        return;
    }
    // Without a bus manager the request is dropped silently.
    if (MinibusManager* buses = MinibusManager::GetInstance()) {
        buses->SetRoutingVolume(static_cast<const RoutingVolume*>(value));
    }
}

void DriverCallback::FillBuffer(int16_t* out, int32_t frames) {
    MutexLock lock(m_mutex);
    // Until the output is up the caller's buffer is left untouched, not filled with silence.
    if (m_initialised)
        MixOutput(out, frames);
}

void DriverCallback::MixOutput(int16_t* out, int32_t frames) {
    if (out == nullptr || frames <= 0)
        return;
    MixState& mix = GetMixState();
    Mix3dParameters& published = mix.published;
    // This copy is what carries property changes into the mix state, so a change made between two
    // blocks takes effect as a whole at the next one.
    published.position = m_properties.position;
    published.velocity = m_properties.velocity;
    published.at = m_properties.at;
    published.up = m_properties.up;
    published.dopplerFactor = m_properties.dopplerFactor;
    published.distanceModel = m_properties.distanceModel;
    published.enhanced3d = m_properties.enhanced3d != 0;
    published.tuning = m_properties.tuning;
    // A Doppler factor of 0 or less would make the division useless, so the plain speed is used
    // then. With 343.3 and a factor of 2 the result is 171.65.
    published.soundSpeedOverDoppler = m_properties.dopplerFactor > 0.0f
                                          ? m_properties.speedOfSound / m_properties.dopplerFactor
                                          : m_properties.speedOfSound;

    const size_t values = static_cast<size_t>(frames) * 2;
    if (mix.mixBuffer.size() < values) {
        // The old contents are not needed, so they are freed first: nothing is copied, and old and
        // new memory never exist together. The buffer grows when a block needs more and does not
        // shrink. After a failed allocation it is empty, so the next block tries again.
        std::vector<int32_t>().swap(mix.mixBuffer);
        try {
            mix.mixBuffer.resize(values);
        } catch (const std::bad_alloc&) {
            return; // nothing written for this block
        }
    }
    // The buffer still holds the previous block. With no bus manager these zeros go straight to
    // the output as silence.
    std::fill_n(mix.mixBuffer.begin(), values, 0);
    if (MinibusManager* buses = MinibusManager::GetInstance())
        buses->GetMasterBus()->Mix(mix.mixBuffer.data(), frames);
    SaturateToInt16(mix.mixBuffer.data(), out, frames * 2);
}

void SaturateToInt16(const int32_t* in, int16_t* out, int32_t count) {
    // Clamping comes before the narrowing cast, so a sum of 40000 becomes 32767 instead of
    // wrapping to a negative sample.
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::clamp(in[i], -32768, 32767));
}

} // namespace sonq

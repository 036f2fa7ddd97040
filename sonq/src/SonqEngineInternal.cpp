/*
 * Keeps the state that belongs to no single sound: the one engine instance and its driver factory,
 * the suspension count, the gain fades, the type tables and the 3-D parameters. Setters for gains
 * and 3-D parameters only record a value under the engine mutex. UpdateEmitters later sends the
 * changed parameters to the driver, moves the fades on and hands the resulting group gains to the
 * emitter table. A driver factory has to be stored before Initialize for a driver to be made;
 * without a driver the fades still advance.
 */
#include "sonq/src/SonqEngineInternal.h"

#include "sonq/src/FileSystem.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/NativeSubDecoder.h"
#include "sonq/src/SonqEngineInternalIphone.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include <algorithm>
#include <atomic>

namespace sonq {
namespace {

// Holds the engine from its creation until its destructor, so whoever keeps the address of this
// slot reads null once the engine is gone.
std::atomic<SonqEngineInternal*> s_internal{nullptr};
std::atomic<DriverFactory> s_driverFactory{nullptr};

// Ids of the general parameters that are the listener's and those that take an int.
constexpr int kListenerPositionParameter = 4;
constexpr int kListenerVelocityParameter = 5;
constexpr int kListenerOrientationParameter = 6;

// The driver's own defaults of parameters 7 to 24 (the Enhanced 3d filters' tuning and the rest).
constexpr float kFloatParameterDefaults[] = {0.96f, 0.355f, 0.555f, 50.0f, -0.5f, -0.1f, 0.0f, 0.04f,   5.0f,
                                             1.0f,  0.0f,   3.0f,   12.0f, 1.0f,  0.0f,  0.2f, 1500.0f, 1.0f};

// Brings a gain into 0 to 1 and logs the message for the side it missed: 1.5 gives 1 with
// highMessage, -0.2 gives 0 with lowMessage. The mask only fills the %#x of the group messages;
// the master gain passes 0 and its messages print no number.
float ClampGain(float gain, const char* lowMessage, const char* highMessage, int32_t mask) {
    if (gain < 0.0f) {
        Log(kLogBadValue, lowMessage, static_cast<unsigned int>(mask));
        return 0.0f;
    }
    if (gain > 1.0f) {
        Log(kLogBadValue, highMessage, static_cast<unsigned int>(mask));
        return 1.0f;
    }
    return gain;
}

// Fades last a millisecond longer than asked, so a fade of 0 still takes one pass.
constexpr float kFadeSlack = 0.001f;

} // namespace

// An engine that already has a driver keeps it, since Initialize reads the factory only while
// m_driver is null.
void SetDriverFactory(DriverFactory factory) {
    s_driverFactory.store(factory, std::memory_order_release);
}

DriverFactory GetDriverFactory() {
    return s_driverFactory.load(std::memory_order_acquire);
}

SonqEngineInternal* GetSonqEngineInternal() {
    if (SonqEngineInternal* internal = s_internal.load(std::memory_order_acquire)) {
        return internal;
    }
    // The engine over the application's audio session and the user's music player.
    SonqEngineInternal* internal = New<SonqEngineInternalIphone>();
    if (internal == nullptr) {
        LogAssertion("SonqEngineInternal creation failed");
        return nullptr;
    }
    // The release store pairs with the acquire loads, so a thread that finds the pointer here also
    // sees the constructed engine behind it.
    s_internal.store(internal, std::memory_order_release);
    return internal;
}

SonqEngineInternal* FindSonqEngineInternal() {
    return s_internal.load(std::memory_order_acquire);
}

const EngineSlot* GetSonqEngineInternalSlot() {
    return &s_internal;
}

SonqEngineInternal::SonqEngineInternal() {
    m_generalParameters[0].f = 1.0f;   // Doppler factor
    m_generalParameters[1].f = 343.3f; // speed of sound
    m_generalParameters[2].i = 4;      // distance model
    m_generalParameters[3].i = 0;      // Enhanced 3d off
    // Ids 4 to 6 are left out because the listener's values live in arrays of their own. The 18
    // defaults fill ids 7 to 24, id 24 taking index 17, so the table has to grow with
    // kGeneralParameterCount. No changed flag is raised, so the defaults themselves are not sent
    // to the driver.
    for (int id = 7; id < kGeneralParameterCount; ++id) {
        m_generalParameters[id].f = kFloatParameterDefaults[id - 7];
    }
}

SonqEngineInternal::~SonqEngineInternal() {
    // Emitters go first: releasing one gives back its driver source and queues its data source, so
    // the sources and the driver must still exist.
    ReleaseAllEmitters();
    ReleaseAllDataSources();
    Delete(m_driver);
    m_driver = nullptr;
    DestroyFileSystem();
    FreeNativeMixAccumulator();
    SonqEngineInternal* self = this;
    // The slot is cleared only if it still names this engine; destroying another instance leaves
    // the current one in place.
    s_internal.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void SonqEngineInternal::Initialize() {
    // Once a driver exists a further call does nothing; after a failed attempt m_driver is still
    // null, so calling again retries the factory.
    if (m_driver != nullptr) {
        return;
    }
    const DriverFactory factory = GetDriverFactory();
    m_driver = factory != nullptr ? factory() : nullptr;
    if (m_driver == nullptr) {
        LogAssertion("Hardware driver could not be created");
    }
    // Made here unless the game installed its own.
    GetFileSystem();
}

void SonqEngineInternal::Suspend() {
    Log(kLogInfo, "Suspend");
    if (m_driver == nullptr) {
        return;
    }
    MutexLock lock(m_engineMutex);
    // Only the step from 0 to 1 reaches the driver. Two Suspends leave the count at 2, and the
    // driver runs again after the second Resume.
    if (m_suspendCount == 0) {
        m_driver->Suspend();
    }
    ++m_suspendCount;
}

void SonqEngineInternal::Resume() {
    Log(kLogInfo, "Resume");
    bool suspended = false;
    {
        // Read in a block of its own so that the message also appears without a driver, and so
        // that the mutex is free before it is locked again below.
        MutexLock lock(m_engineMutex);
        suspended = m_suspendCount > 0;
    }
    if (!suspended) {
        Log(kLogError, "Trying to resume a non-suspended engine");
    }
    if (m_driver == nullptr) {
        return;
    }
    MutexLock lock(m_engineMutex);
    if (m_suspendCount >= 2) {
        --m_suspendCount;
    } else if (m_suspendCount == 1) {
        m_driver->Resume();
        m_suspendCount = 0;
    }
}

bool SonqEngineInternal::IsSuspended() {
    MutexLock lock(m_engineMutex);
    return m_suspendCount > 0;
}

void SonqEngineInternal::UpdateEmitters(float elapsed) {
    float groupGains[kGroupCount];
    {
        MutexLock lock(m_engineMutex);
        if (m_suspendCount > 0) {
            // Fades keep their place and changed flags stay raised until the first pass after
            // Resume.
            return;
        }
        // However long the thread was held up, a pass moves time on by 0.1 s at most.
        elapsed = std::clamp(elapsed, 0.0f, 0.1f);
        // Sent ahead of the driver's update, so that update already follows the parameter changes
        // made since the last pass.
        SendChangedGeneralParameters();
        if (m_driver != nullptr) {
            m_driver->Update(elapsed);
        }
        m_masterFade.Advance(elapsed);
        const float master = m_masterFade.GetValue();
        for (int group = 0; group < kGroupCount; ++group) {
            m_groupFades[group].Advance(elapsed);
            // With the master at 0.5 and a group at 0.8, that group's emitters get 0.4. The
            // product is also kept for GetEffectiveGroupGain.
            m_effectiveGroupGains[group] = master * m_groupFades[group].GetValue();
        }
        std::copy(std::begin(m_effectiveGroupGains), std::end(m_effectiveGroupGains), groupGains);
    }
    // Gains are read under the engine mutex and given up before any emitter is touched.
    UpdateEmitterTable(elapsed, groupGains);
}

// The caller holds the engine mutex, which guards the flags the setters raise. Without a driver
// the flags stay raised, so the values go out once there is one. Several changes of one id between
// two passes send only the last.
void SonqEngineInternal::SendChangedGeneralParameters() {
    if (m_driver == nullptr) {
        return;
    }
    for (int id = 0; id < kGeneralParameterCount; ++id) {
        if (!m_generalParameterChanged[id]) {
            continue;
        }
        m_generalParameterChanged[id] = false;
        if (id == kListenerPositionParameter) {
            m_driver->SetProperty(id, m_listenerPosition);
        } else if (id == kListenerVelocityParameter) {
            m_driver->SetProperty(id, m_listenerVelocity);
        } else if (id == kListenerOrientationParameter) {
            float orientation[6];
            std::copy(std::begin(m_listenerOrientation), std::end(m_listenerOrientation), orientation);
            m_driver->SetProperty(id, orientation);
        } else {
            // The driver gets the address of the union and has to read it by id: an int for 2 and
            // 3, a float for the rest.
            m_driver->SetProperty(id, &m_generalParameters[id]);
        }
    }
}

void SonqEngineInternal::SetGroupGain(int32_t groupMask, float gain, float fadeTime) {
    gain = ClampGain(gain, "Trying to set groups %#x gain lower than 0, set to 0",
                     "Trying to set groups %#x gain higher than 1, set to 1", groupMask);
    MutexLock lock(m_engineMutex);
    if (groupMask == 0) {
        Log(kLogBadValue, "No group set to set gain to");
        return;
    }
    for (int group = 0; group < kGroupCount; ++group) {
        // Bit n stands for group n, so mask 0x5 retargets groups 0 and 2. The unsigned cast lets
        // group 31, the sign bit, shift like the others.
        if ((static_cast<uint32_t>(groupMask) >> group) & 1u) {
            m_groupFades[group].Retarget(gain, fadeTime + kFadeSlack);
        }
    }
}

void SonqEngineInternal::SetMasterGain(float gain, float fadeTime) {
    gain = ClampGain(gain, "Trying to set master gain lower than 0, set to 0",
                     "Trying to set master gain higher than 1, set to 1", 0);
    MutexLock lock(m_engineMutex);
    // Sets the aim only; the value moves when UpdateEmitters advances the fade. A fadeTime of 0.5
    // is passed on as 0.501.
    m_masterFade.Retarget(gain, fadeTime + kFadeSlack);
}

float SonqEngineInternal::GetGroupGain(uint32_t groupId) {
    MutexLock lock(m_engineMutex);
    return groupId < kGroupCount ? m_groupFades[groupId].target : 0.0f;
}

float SonqEngineInternal::GetMasterGain() {
    MutexLock lock(m_engineMutex);
    return m_masterFade.target;
}

// A gain set since the last pass does not show here yet. The answer is 0 before the first pass and
// for ids of 32 or more.
float SonqEngineInternal::GetEffectiveGroupGain(uint32_t groupId) {
    MutexLock lock(m_engineMutex);
    return groupId < kGroupCount ? m_effectiveGroupGains[groupId] : 0.0f;
}

bool SonqEngineInternal::SetPriorityBank(int bankId, int threshold, int maxPlaybacks, int behaviour) {
    return m_priorityBanks.SetPriorityBank(bankId, threshold, maxPlaybacks, behaviour);
}

int SonqEngineInternal::RegisterStreamType(StreamFactory factory) {
    // Refuses once 31 types are in, so ids run from 0 to 30 and the last entry stays empty. Ids
    // follow the order of registration, so the types named in StreamTypeId must be registered
    // first and in that order.
    if (m_streamTypeCount > kMaxTypes - 2) {
        Log(kLogInfo, "Maximum stream type reached, cannot add new stream type");
        return -1;
    }
    m_streamTypes[m_streamTypeCount] = factory;
    return m_streamTypeCount++;
}

int SonqEngineInternal::RegisterDecoderType(DecoderFactory factory) {
    if (m_decoderTypeCount > kMaxTypes - 2) {
        Log(kLogInfo, "Maximum decoder type reached, cannot add new decoder type");
        return -1;
    }
    m_decoderTypes[m_decoderTypeCount] = factory;
    return m_decoderTypeCount++;
}

StreamFactory SonqEngineInternal::GetStreamType(int id) const {
    // Bounded by the count of registered types, so an id never handed out, the -1 of a refused
    // registration included, gives null.
    return id >= 0 && id < m_streamTypeCount ? m_streamTypes[id] : nullptr;
}

DecoderFactory SonqEngineInternal::GetDecoderType(int id) const {
    return id >= 0 && id < m_decoderTypeCount ? m_decoderTypes[id] : nullptr;
}

void SonqEngineInternal::Set3DListenerPosition(float x, float y, float z) {
    MutexLock lock(m_engineMutex);
    m_listenerPosition[0] = x;
    m_listenerPosition[1] = y;
    m_listenerPosition[2] = z;
    // Raised under the same mutex as the three values, so a pass cannot send half of a new
    // position.
    m_generalParameterChanged[kListenerPositionParameter] = true;
}

void SonqEngineInternal::Get3DListenerPosition(float* x, float* y, float* z) {
    MutexLock lock(m_engineMutex);
    *x = m_listenerPosition[0];
    *y = m_listenerPosition[1];
    *z = m_listenerPosition[2];
}

void SonqEngineInternal::Set3DListenerOrientation(const float (&orientation)[6]) {
    MutexLock lock(m_engineMutex);
    std::copy(std::begin(orientation), std::end(orientation), m_listenerOrientation);
    m_generalParameterChanged[kListenerOrientationParameter] = true;
}

void SonqEngineInternal::Get3DListenerOrientation(float (&orientation)[6]) {
    MutexLock lock(m_engineMutex);
    std::copy(std::begin(m_listenerOrientation), std::end(m_listenerOrientation), orientation);
}

void SonqEngineInternal::Set3DGeneralParameteri(int id, int value) {
    // Ids 4 to 6 are refused because a listener vector does not fit in one int. A negative id gets
    // past this test but is stopped by the next one, before it can index the arrays.
    if (id > kGeneralParameterCount - 1 || (id >= kListenerPositionParameter && id <= kListenerOrientationParameter)) {
        Log(kLogBadValue, "Emitter parameter %d doesn't exist", id);
        return;
    }
    if (id != 2 && id != 3) {
        Log(kLogBadValue, "Emitter parameter %d doesn't take an int as value", id);
        return;
    }
    MutexLock lock(m_engineMutex);
    m_generalParameters[id].i = value;
    m_generalParameterChanged[id] = true;
}

void SonqEngineInternal::SetDSPGeneralParameter(const void* settings) {
    MutexLock lock(m_engineMutex);
    // Reaches the bus manager at once instead of waiting for a pass; when there is no manager the
    // settings are dropped.
    if (MinibusManager* buses = MinibusManager::GetInstance()) {
        buses->SetEffects(static_cast<const MinibusEffects*>(settings));
    }
}

} // namespace sonq

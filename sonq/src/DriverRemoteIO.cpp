/*
 * Feeds the RemoteIO audio unit from a 32 kHz software mix and keeps that unit alive through
 * suspension and failed starts. The unit calls RenderCallback on its audio thread, which hands
 * each buffer to FillBuffer; that pulls blocks from MixOutput, interpolates them to the hardware
 * rate and applies the fades. The control side builds the unit in Init, retries from Update and
 * tears down in Shutdown. Both sides share the resample state under m_mutex, while atomics carry
 * the running, suspended and fade flags. Stopping the unit has to happen with the mutex released.
 */
#include "sonq/src/DriverRemoteIO.h"

#include "sonq/src/DriverCallbackSource.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include <cmath>
#include <cstring>

namespace sonq {

namespace audio = platform::audio;

namespace {

constexpr int32_t kMixRate = 32000;
// Failures in Update and Resume share this limit. A successful start does not clear the count
// here, so the five need not come in a row.
constexpr int kMaxReactivationAttempts = 5;
// Q14 mix frames per hardware frame is this divided by the hardware rate.
constexpr int32_t kStepNumerator = 524288000; // 32000 × 16384

// A hardware rate the resampler can divide by.
bool IsUsableRate(double rate) {
    // The lower bound keeps the integer divisor in GetResampleStep from being 0, and the upper one
    // keeps the step from reaching 0: at 1000000 Hz it is still 524.
    return std::isfinite(rate) && rate >= 1.0 && rate <= 1000000.0;
}

} // namespace

// The driver is returned even when its audio unit could not be opened, since Init reports no
// result; Update then tries again.
DriverCallback* CreateHardwareDriver() {
    DriverRemoteIO* driver = New<DriverRemoteIO>();
    if (driver != nullptr)
        driver->Init();
    return driver;
}

// Shutdown runs before the lock is taken: it stops the unit whose callback reads m_resampleBuffer,
// and a render waiting for a mutex held here would keep that stop from finishing.
DriverRemoteIO::~DriverRemoteIO() {
    Shutdown();
    MutexLock lock(m_mutex);
    std::vector<int16_t>().swap(m_resampleBuffer);
}

// number is a fixed label passed by the caller to tell failing calls apart in the log; status is
// the code the system returned.
void DriverRemoteIO::LogDriverError(const char* function, int number, audio::OSStatus status) {
    Log(kLogError, "%s:%d : Error in driver : %d", function, number, static_cast<int>(status));
}

// Callers hold m_mutex and reset m_elapsedSinceAttempt themselves, so the next try waits its full
// interval.
void DriverRemoteIO::CountFailedAttempt() {
    ++m_reactivationAttempts;
    Log(kLogInfo, "Audio unit reactivation attempt no %d failed", m_reactivationAttempts);
    if (m_reactivationAttempts >= kMaxReactivationAttempts)
        Log(kLogError, "Audio unit reactivation failed, no further attemp will be done");
}

// Mix frames to move per hardware frame, in Q14. At 44100 Hz it is 524288000 / 44100 = 11888,
// about 0.726 of a mix frame; the division drops the remainder.
int32_t DriverRemoteIO::GetResampleStep() const {
    return m_hardwareRateKnown ? kStepNumerator / static_cast<int32_t>(m_hardwareRate) : 16384;
}

// The mutex is held to the end because the unit already starts inside _InitializeAudioUnit, before
// the buffers are sized. A resampling callback that arrives meanwhile waits for the lock.
void DriverRemoteIO::Init() {
    MutexLock lock(m_mutex);
    DriverCallback::Init();
    SetMixRate(kMixRate);
    m_properties = DriverProperties{};
    _InitializeAudioUnit();
    float duration = 0.0f;
    uint32_t size = sizeof(duration);
    audio::AudioSessionGetProperty(audio::kSessionHardwareIOBufferDuration, &size, &duration);
    // Taken before duration is rescaled. With 1/64 s at 48000 Hz this is 750 hardware frames; the
    // mix period becomes 750 / 32000, about 0.0234 s, and the buffers are sized for 1500 frames.
    double hardwareFrames = static_cast<double>(duration) * (m_hardwareRateKnown ? m_hardwareRate : kMixRate);
    // One refill of the resample buffer holds as many mix frames as one hardware buffer holds hardware frames.
    if (m_hardwareRateKnown)
        duration = static_cast<float>(static_cast<double>(duration) * m_hardwareRate / kMixRate);
    SetMixPeriod(duration);
    // The largest block a callback may ask for, with room to spare, sized here so the audio thread never
    // allocates.
    const int32_t largest = static_cast<int32_t>(std::clamp(std::ceil(hardwareFrames) * 2.0, 1024.0, 65536.0));
    ReserveMixBuffers(largest);
    // Two samples a frame. This size is also the limit FillBuffer checks before it accepts a
    // block.
    m_resampleBuffer.assign(static_cast<size_t>(largest) * 2, 0);
    if (MinibusManager* buses = MinibusManager::GetInstance())
        buses->Reserve(largest);
}

// Needs m_mutex held, as Init and Update do. Success shows in m_created alone; each failure undoes
// the steps already taken and leaves m_audioUnit null, so a later call can start from the
// beginning.
void DriverRemoteIO::_InitializeAudioUnit() {
    if (m_created)
        return;
    double rate = 0.0;
    uint32_t size = sizeof(rate);
    audio::AudioSessionGetProperty(audio::kSessionHardwareSampleRate, &size, &rate);
    m_hardwareRate = rate;
    // An unusable rate (0 or not a number) leaves the mix at its own rate, straight into the hardware buffer.
    m_hardwareRateKnown = IsUsableRate(rate);

    audio::AudioComponentDescription description;
    description.type = audio::kComponentTypeOutput;
    description.subType = audio::kComponentSubTypeRemoteIO;
    description.manufacturer = audio::kComponentManufacturerApple;
    const audio::AudioComponent component = audio::AudioComponentFindNext(nullptr, &description);
    audio::OSStatus status = audio::AudioComponentInstanceNew(component, &m_audioUnit);
    if (status != audio::kAudioNoError) {
        LogDriverError("_InitializeAudioUnit", 208, status);
        m_audioUnit = nullptr;
        return;
    }
    // The handle is dropped even when disposing fails, so nothing uses it afterwards.
    auto dispose = [this](int number) {
        const audio::OSStatus disposed = audio::AudioComponentInstanceDispose(m_audioUnit);
        if (disposed != audio::kAudioNoError)
            LogDriverError("_InitializeAudioUnit", number, disposed);
        m_audioUnit = nullptr;
    };

    const uint32_t enable = 1;
    // Element 0 of a RemoteIO unit is its output side, towards the speaker.
    status = audio::AudioUnitSetProperty(m_audioUnit, audio::kPropertyEnableIO, audio::kScopeOutput, 0, &enable,
                                         sizeof(enable));
    if (status != audio::kAudioNoError) {
        LogDriverError("_InitializeAudioUnit", 227, status);
        dispose(291);
        return;
    }
    // The input scope of element 0 is where the unit takes our samples. Declaring the hardware
    // rate there leaves the conversion from 32 kHz to FillBuffer.
    const audio::AudioStreamDescription format = audio::Stereo16BitDescription(m_hardwareRate);
    status = audio::AudioUnitSetProperty(m_audioUnit, audio::kPropertyStreamFormat, audio::kScopeInput, 0, &format,
                                         sizeof(format));
    if (status != audio::kAudioNoError) {
        LogDriverError("_InitializeAudioUnit", 260, status);
        dispose(291);
        return;
    }
    audio::AudioRenderCallbackRecord callback;
    callback.callback = &DriverRemoteIO::RenderCallback;
    // The unit keeps a bare pointer to this driver, so the unit must be stopped before the driver
    // goes; the destructor does that through Shutdown.
    callback.refCon = this;
    status = audio::AudioUnitSetProperty(m_audioUnit, audio::kPropertySetRenderCallback, audio::kScopeGlobal, 0,
                                         &callback, sizeof(callback));
    if (status != audio::kAudioNoError) {
        LogDriverError("_InitializeAudioUnit", 276, status);
        dispose(291);
        return;
    }
    status = audio::AudioUnitInitialize(m_audioUnit);
    if (status != audio::kAudioNoError) {
        LogDriverError("_InitializeAudioUnit", 284, status);
        dispose(291);
        return;
    }
    // Callbacks may arrive before this returns; they write silence until m_running is set below.
    status = audio::AudioOutputUnitStart(m_audioUnit);
    if (status != audio::kAudioNoError) {
        LogDriverError("_InitializeAudioUnit", 299, status);
        // From here on a failure also has to undo AudioUnitInitialize, which the earlier exits had
        // not reached.
        const audio::OSStatus uninitialised = audio::AudioUnitUninitialize(m_audioUnit);
        if (uninitialised != audio::kAudioNoError)
            LogDriverError("_InitializeAudioUnit", 306, uninitialised);
        dispose(308);
        return;
    }
    m_initialised = true;
    m_created = true;
    // Set last, with release order: a callback that sees true through its acquire load also sees
    // the hardware rate fields written above.
    m_running.store(true, std::memory_order_release);
}

audio::OSStatus DriverRemoteIO::RenderCallback(void* refCon, uint32_t* /*flags*/, const audio::AudioTimeStamp* /*time*/,
                                               uint32_t /*bus*/, uint32_t /*frames*/, audio::AudioBufferList* data) {
    if (refCon == nullptr || data == nullptr)
        return audio::kAudioNoError;
    auto* driver = static_cast<DriverRemoteIO*>(refCon);
    // The buffer sizes decide, not the frame count.
    for (uint32_t i = 0; i < data->count; ++i) {
        audio::AudioBuffer& buffer = data->buffers[i];
        // A stereo 16-bit frame takes 4 bytes, so 4096 bytes ask for 1024 frames.
        if (buffer.data != nullptr)
            driver->FillBuffer(static_cast<int16_t*>(buffer.data), static_cast<int32_t>(buffer.byteSize / 4));
    }
    return audio::kAudioNoError;
}

// Runs on the audio thread. The output is silence, the resampled mix or the plain mix, and a
// requested fade is then applied to that same block.
void DriverRemoteIO::FillBuffer(int16_t* out, int32_t frames) {
    if (out == nullptr || frames <= 0)
        return;
    if (!m_running.load(std::memory_order_acquire) || m_silent) {
        std::memset(out, 0, static_cast<size_t>(frames) * 4);
        // The fade-in ramps the callback after this one.
        if (m_fadeInRequested.load(std::memory_order_acquire))
            m_silent = false;
        return;
    }
    if (m_hardwareRateKnown) {
        MutexLock lock(m_mutex);
        // 0 means no block is loaded, as after a fade-out. The first callback's frame count sets
        // the block size for later refills too; callbacks of another size still work, because the
        // loop refills wherever the block ends.
        if (m_resampleBytes == 0) {
            if (static_cast<size_t>(frames) * 2 <= m_resampleBuffer.size()) {
                m_resampleBytes = frames * 4;
                m_resamplePhase = 0;
                MixOutput(m_resampleBuffer.data(), frames);
            } else {
                // Larger than the unit promised: taking it would mean allocating on this thread.
                m_resampleBytes = -1;
                // Only flagged here; Update writes the log message outside the audio thread.
                m_resampleBufferMissing.store(true, std::memory_order_release);
            }
        }
        if (m_resampleBytes <= 0) {
            std::memset(out, 0, static_cast<size_t>(frames) * 4);
            return;
        }
        const int32_t step = GetResampleStep();
        const int32_t bufferFrames = m_resampleBytes / 4;
        const int64_t end = static_cast<int64_t>(bufferFrames) * 16384;
        const int16_t* mix = m_resampleBuffer.data();
        int64_t phase = m_resamplePhase;
        // Each output lies between the previous mix frame and frame k, so the sound runs one mix
        // frame late. At 48000 Hz the step is 10922: output 0 equals the previous frame, output 1
        // lies two thirds of the way to mix frame 0, and output 2 has k = 1, f = 5460, a third of
        // the way from frame 0 to frame 1.
        for (int32_t j = 0; j < frames; ++j) {
            const int64_t k = phase >> 14;
            const int32_t f = static_cast<int32_t>(phase & 16383);
            // The widest difference, 65535 times 16383, still fits 32 bits, and the result stays
            // between the two samples, so the narrowing loses nothing.
            out[2 * j] = static_cast<int16_t>(m_lastLeft + (((mix[2 * k] - m_lastLeft) * f) >> 14));
            out[2 * j + 1] = static_cast<int16_t>(m_lastRight + (((mix[2 * k + 1] - m_lastRight) * f) >> 14));
            phase += step;
            // Must come before the refill, which overwrites the block: its last frame is the
            // starting point for the first frame of the next one.
            if ((phase >> 14) != k) {
                m_lastLeft = mix[2 * k];
                m_lastRight = mix[2 * k + 1];
            }
            if (phase >= end) {
                // Refilled as soon as the block is used up, even on the last output frame, so the
                // next callback finds a valid block; the phase keeps just its fraction.
                MixOutput(m_resampleBuffer.data(), bufferFrames);
                phase &= 16383;
            }
        }
        // Fits 32 bits: the phase stays below the block's end, at most 65536 × 16384 = 2^30.
        m_resamplePhase = static_cast<int32_t>(phase);
    } else {
        DriverCallback::FillBuffer(out, frames);
    }
    // A fade-in wins over a waiting fade-out and cancels it. The gain is j / frames: with 512
    // frames it starts at 0 and is one half at frame 256.
    if (m_fadeInRequested.load(std::memory_order_acquire)) {
        m_fadeInRequested.store(false, std::memory_order_release);
        m_fadeOutRequested.store(false, std::memory_order_release);
        for (int32_t j = 0; j < frames; ++j) {
            out[2 * j] = static_cast<int16_t>(out[2 * j] * j / frames);
            out[2 * j + 1] = static_cast<int16_t>(out[2 * j + 1] * j / frames);
        }
    } else if (m_fadeOutRequested.load(std::memory_order_acquire)) {
        m_fadeOutRequested.store(false, std::memory_order_release);
        for (int32_t j = 0; j < frames; ++j) {
            out[2 * j] = static_cast<int16_t>(out[2 * j] * (frames - j) / frames);
            out[2 * j + 1] = static_cast<int16_t>(out[2 * j + 1] * (frames - j) / frames);
        }
        // Later callbacks return silence before any mixing, so the driver pulls nothing from the
        // voices until a fade-in is requested.
        m_silent = true;
        // The resampler starts afresh after the silence.
        m_resampleBytes = 0;
        m_lastLeft = 0;
        m_lastRight = 0;
    }
}

void DriverRemoteIO::Update(float elapsed) {
    MutexLock lock(m_mutex);
    ReportMixMessages();
    // The exchange reads and clears the flag in one step, so a report raised meanwhile is kept for
    // the next call.
    if (m_resampleBufferMissing.exchange(false, std::memory_order_acq_rel))
        Log(kLogInfo, "Could not create RemoteIO resample buffer");
    // The time is reset on an attempt, not while the unit runs well, so a unit found stopped after
    // a long run is restarted at once and only repeated tries are a second apart.
    m_elapsedSinceAttempt += elapsed;
    if (m_reactivationAttempts < kMaxReactivationAttempts && m_elapsedSinceAttempt > 1.0f) {
        const bool suspended = m_suspended.load(std::memory_order_acquire);
        bool failed = false;
        if (!m_created && !suspended) {
            _InitializeAudioUnit();
            failed = !m_created;
            if (!failed)
                m_elapsedSinceAttempt = 0.0f;
        } else if (m_initialised && !suspended && !m_running.load(std::memory_order_acquire)) {
            // The unit exists but is stopped, for example after a failed start in Resume, so
            // starting it is enough.
            const audio::OSStatus status = audio::AudioOutputUnitStart(m_audioUnit);
            if (status == audio::kAudioNoError) {
                m_running.store(true, std::memory_order_release);
                m_elapsedSinceAttempt = 0.0f;
            } else {
                LogDriverError("Update", 123, status);
                failed = true;
            }
        }
        if (failed) {
            CountFailedAttempt();
            m_elapsedSinceAttempt = 0.0f;
        }
    }
    if (MinibusManager* buses = MinibusManager::GetInstance())
        buses->Update(elapsed);
}

void DriverRemoteIO::Suspend() {
    // Raised before the mutex is taken, so an Update that gets the lock after the stop does not
    // start the unit again.
    m_suspended.store(true, std::memory_order_release);
    audio::AudioUnit unit = nullptr;
    {
        MutexLock lock(m_mutex);
        if (m_initialised && m_running.load(std::memory_order_acquire)) {
            // Cleared before the stop, so callbacks that begin until then write silence.
            m_running.store(false, std::memory_order_release);
            unit = m_audioUnit;
        }
    }
    // Stopped outside the mutex: the stop waits for a render in flight, which takes the mutex.
    if (unit != nullptr) {
        const audio::OSStatus status = audio::AudioOutputUnitStop(unit);
        if (status != audio::kAudioNoError)
            LogDriverError("Suspend", 349, status);
    }
}

void DriverRemoteIO::Resume() {
    {
        MutexLock lock(m_mutex);
        if (m_initialised && m_reactivationAttempts < kMaxReactivationAttempts) {
            const audio::OSStatus status = audio::AudioOutputUnitStart(m_audioUnit);
            if (status == audio::kAudioNoError) {
                // Stored before m_running, so the first callback that sees the unit running also
                // sees the fade and rises from silence.
                m_fadeInRequested.store(true, std::memory_order_release);
                m_running.store(true, std::memory_order_release);
            } else {
                LogDriverError("Resume", 363, status);
                CountFailedAttempt();
            }
            m_elapsedSinceAttempt = 0.0f;
        }
    }
    // Cleared even when the start failed, which lets Update take over the retries.
    m_suspended.store(false, std::memory_order_release);
}

void DriverRemoteIO::Shutdown() {
    m_running.store(false, std::memory_order_release);
    audio::AudioUnit unit = nullptr;
    {
        MutexLock lock(m_mutex);
        if (m_initialised) {
            // Makes a second call, such as the destructor's after an explicit Shutdown, do
            // nothing. m_created stays set, so Update does not build a new unit in place of this
            // one.
            m_initialised = false;
            unit = m_audioUnit;
            m_audioUnit = nullptr;
        }
    }
    // Outside the mutex, as in Suspend.
    if (unit == nullptr)
        return;
    // Setup is undone in reverse order, and a failing step is logged without skipping those after
    // it.
    audio::OSStatus status = audio::AudioOutputUnitStop(unit);
    if (status != audio::kAudioNoError)
        LogDriverError("Shutdown", 329, status);
    status = audio::AudioUnitUninitialize(unit);
    if (status != audio::kAudioNoError)
        LogDriverError("Shutdown", 331, status);
    status = audio::AudioComponentInstanceDispose(unit);
    if (status != audio::kAudioNoError)
        LogDriverError("Shutdown", 333, status);
}

// Gives null until the unit has been set up, but works while suspended, since Suspend leaves
// m_initialised set.
DriverSourceInterface* DriverRemoteIO::CreateSource(const DecoderFormat* format, const int32_t* bufferCount,
                                                    void* /*extra*/) {
    MutexLock lock(m_mutex);
    if (!m_initialised || format == nullptr)
        return nullptr;
    auto* source = NewPooled<DriverRemoteIOSource>(*format, bufferCount, m_nextSourceNumber);
    if (source == nullptr)
        return nullptr;
    source->Init();
    ++m_nextSourceNumber;
    MinibusManager* buses = MinibusManager::GetInstance();
    if (buses == nullptr) {
        Delete(source);
        return nullptr;
    }
    // Attached to the master bus after Init, so the mix does not meet a half-prepared voice.
    buses->AttachSource(0, source);
    return source;
}

void DriverRemoteIO::DestroySource(DriverSourceInterface* source) {
    MutexLock lock(m_mutex);
    if (source == nullptr)
        return;
    // The cast is unchecked: source must come from CreateSource. It also moves the pointer from
    // the interface, a second base, back to the whole object that Delete needs.
    auto* voice = static_cast<DriverRemoteIOSource*>(source);
    if (MinibusManager* buses = MinibusManager::GetInstance())
        buses->DetachSource(voice);
    // Comes after the detach; otherwise the bus would be left with a pointer to a freed voice.
    Delete(voice);
}

} // namespace sonq

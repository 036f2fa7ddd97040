#pragma once

#include "sonq/src/DriverCallback.h"

#include "platform/audio/AudioToolbox.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace sonq {

// The platform output driver: the software mix on the output audio unit, 16-bit stereo at the hardware rate.
// The engine mixes at 32000 Hz; the render callback resamples the mix linearly to the hardware rate, fades
// over one callback around the engine's suspension, and Update brings back a unit that could not be created
// or restarted, once a second at most and five times in all.
class DriverRemoteIO : public DriverCallback {
public:
    DriverRemoteIO() = default;
    // Shuts the unit down, then frees the resample buffer.
    ~DriverRemoteIO() override;

    void Init() override;
    void Shutdown() override;
    void Suspend() override;
    void Resume() override;
    void FadeOut() override { m_fadeOutRequested.store(true, std::memory_order_release); }
    void FadeIn() override { m_fadeInRequested.store(true, std::memory_order_release); }
    void Update(float elapsed) override;
    DriverSourceInterface* CreateSource(const DecoderFormat* format, const int32_t* bufferCount, void* extra) override;
    void DestroySource(DriverSourceInterface* source) override;
    void FillBuffer(int16_t* out, int32_t frames) override;

    // The unit's render callback; refCon is the driver.
    static platform::audio::OSStatus RenderCallback(void* refCon, uint32_t* flags,
                                                    const platform::audio::AudioTimeStamp* time, uint32_t bus,
                                                    uint32_t frames, platform::audio::AudioBufferList* data);

    // Read by tests.
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    bool IsCreated() const { return m_created; }
    bool IsHardwareRateKnown() const { return m_hardwareRateKnown; }
    int32_t GetReactivationAttempts() const { return m_reactivationAttempts; }
    // Q14 mix frames per hardware frame.
    int32_t GetResampleStep() const;

private:
    // Creates, configures and starts the unit; the caller holds the driver mutex.
    void _InitializeAudioUnit();
    void LogDriverError(const char* function, int number, platform::audio::OSStatus status);
    // A failed creation or restart: counted, and the last one says no more will be tried.
    void CountFailedAttempt();

    double m_hardwareRate = 0.0;
    bool m_hardwareRateKnown = false;
    std::vector<int16_t> m_resampleBuffer; // sized when the unit starts: the callback never allocates
    int32_t m_resampleBytes = 0;           // 0: the next callback fills it; -1: it could not be had
    int32_t m_resamplePhase = 0;           // Q14 frames into the resample buffer
    int16_t m_lastLeft = 0;
    int16_t m_lastRight = 0;
    platform::audio::AudioUnit m_audioUnit = nullptr;
    std::atomic<bool> m_running{false};
    bool m_created = false;
    std::atomic<bool> m_suspended{false};
    int32_t m_reactivationAttempts = 0;
    float m_elapsedSinceAttempt = 0.0f;
    std::atomic<bool> m_fadeOutRequested{false};
    std::atomic<bool> m_fadeInRequested{false};
    bool m_silent = false;                            // the audio thread's own
    std::atomic<bool> m_resampleBufferMissing{false}; // raised by the audio thread, logged by Update
};

// Makes the platform driver (Init called); null when it cannot be allocated.
DriverCallback* CreateHardwareDriver();

} // namespace sonq

#pragma once

#include <cstdint>
#include <functional>

namespace platform::audio {

// The desktop's audio device (SDL2): 16-bit stereo at the device's rate, pulled by the device's own thread
// through a callback.
class DeviceOutput {
public:
    using Pull = std::function<void(int16_t* out, int32_t frames)>;

    // Opens the default device paused; false (with one log line) when there is none.
    bool Open(int32_t wantedRate, int32_t bufferFrames, Pull pull);
    ~DeviceOutput();
    void Resume();
    void Pause();
    int32_t Rate() const { return m_rate; }

    // The rate of the default device, or 0 with one log line when none can be opened; the device is closed
    // again.
    static int32_t ProbeRate(int32_t wantedRate);

private:
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t m_device = 0;
    int32_t m_rate = 0;
    Pull m_pull;
};

} // namespace platform::audio

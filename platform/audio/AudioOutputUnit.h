#pragma once

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSink.h"
#include "platform/audio/AudioToolbox.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::audio {

class DeviceOutput;

// The output unit: configured through properties, it pulls buffers of 16-bit stereo frames from its render
// callback into the run's sink. In real time its own thread pulls one buffer per period (or the audio device
// does); under virtual time nothing runs by itself and the owner of the clock renders the buffers due.
class AudioOutputUnit {
public:
    explicit AudioOutputUnit(const AudioOutputSettings& settings);
    ~AudioOutputUnit();
    AudioOutputUnit(const AudioOutputUnit&) = delete;
    AudioOutputUnit& operator=(const AudioOutputUnit&) = delete;

    OSStatus SetProperty(uint32_t property, uint32_t scope, uint32_t element, const void* data, uint32_t size);
    OSStatus Initialize();
    OSStatus Start();
    OSStatus Stop();
    OSStatus Uninitialize();

    // Pulls one buffer through the callback into the sink.
    void RenderBuffer();
    // Pulls the buffers that start at or before now (run-loop clock seconds) since the unit started.
    void RenderUntil(double now);
    // Fills out with frames frames from the callback (the device's pull).
    void RenderInto(int16_t* out, int32_t frames);
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    // The rate the unit plays at: the stream format's when usable, else the settings'.
    int32_t Rate() const;

private:
    void PullInRealTime();
    void StopThread();

    AudioOutputSettings m_settings;
    AudioStreamDescription m_format;
    bool m_outputEnabled = false;
    AudioRenderCallbackRecord m_callback;
    bool m_initialized = false;
    std::atomic<bool> m_running{false};
    bool m_sinkOpen = false;

    std::unique_ptr<AudioSink> m_sink;
    std::unique_ptr<DeviceOutput> m_device;
    std::vector<int16_t> m_buffer;
    std::mutex m_renderLock; // one pull at a time
    int64_t m_framesRendered = 0;
    double m_startTime = 0.0;

    std::thread m_thread;
    std::mutex m_threadLock;
    std::condition_variable m_wake;
    bool m_stopThread = false;
};

// The units made and not yet disposed (AudioOutput.cpp keeps them): a new one takes the run's output settings;
// disposing stops it, and it is destroyed once no pull holds it any more.
AudioOutputUnit* MakeOutputUnit();
bool DisposeOutputUnit(AudioOutputUnit* unit);
bool IsOutputUnit(AudioOutputUnit* unit);

} // namespace platform::audio

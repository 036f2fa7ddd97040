/*
 * Pulls 16-bit stereo frames from a registered render callback and passes them to a sink or the
 * desktop's device. The callback is set first, then the unit is initialised and started; from
 * there a thread of its own drives it in real time, the owner's RenderUntil under virtual time, or
 * the device by its own requests. All three paths meet in RenderInto, which serialises the
 * callback with a lock and counts the frames. That count, with the start time, is the unit's clock
 * and carries on over a stop.
 */
#include "platform/audio/AudioOutputUnit.h"

#include "platform/app/RunLoopClock.h"
#include "platform/app/UIApplication.h"
#include "platform/audio/DeviceOutput.h"
#include "platform/audio/MemorySink.h"
#include "platform/audio/WavFileSink.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform::audio {

namespace {

// Frames pulled and dropped.
class NullSink : public AudioSink {
public:
    bool Open(int32_t /*rate*/) override { return true; }
    void Write(const int16_t* /*frames*/, int32_t /*count*/) override {}
    void Close() override {}
};

// A device run gets the null sink too, because the device's requests are rendered straight into
// its own buffer and bypass the sink.
std::unique_ptr<AudioSink> MakeSink(const AudioOutputSettings& settings) {
    switch (settings.sink) {
    case AudioSinkKind::WavFile:
        return std::make_unique<WavFileSink>(settings.path);
    case AudioSinkKind::Memory:
        return std::make_unique<MemorySink>();
    case AudioSinkKind::None:
    case AudioSinkKind::Device:
        break;
    }
    return std::make_unique<NullSink>();
}

} // namespace

AudioOutputUnit::AudioOutputUnit(const AudioOutputSettings& settings)
    : m_settings(settings), m_sink(MakeSink(settings)) {
    m_settings.bufferFrames = std::clamp(m_settings.bufferFrames, 16, 16384);
    // Two samples per frame, left and right: 1024 frames need 2048 samples.
    m_buffer.resize(static_cast<size_t>(m_settings.bufferFrames) * 2);
}

AudioOutputUnit::~AudioOutputUnit() {
    Stop();
    // The device's callback captures this unit, so the device goes before the members that
    // callback uses.
    m_device.reset();
    m_sink->Close();
}

// Prefers the stream format's rate, then the configured one, then 44100: a format rate of 0 with
// 48000 configured gives 48000. The result is at least 1, so the divisions by it elsewhere are
// sound.
int32_t AudioOutputUnit::Rate() const {
    const double rate = m_format.sampleRate;
    if (std::isfinite(rate) && rate >= 1.0 && rate <= 1000000.0)
        return static_cast<int32_t>(rate);
    return m_settings.rate >= 1.0 && m_settings.rate <= 1000000.0 ? static_cast<int32_t>(m_settings.rate) : 44100;
}

OSStatus AudioOutputUnit::SetProperty(uint32_t property, uint32_t scope, uint32_t element, const void* data,
                                      uint32_t size) {
    // Each property is accepted in one scope and with its exact size. The value is copied byte by
    // byte, as the caller's untyped pointer promises no alignment.
    if (data == nullptr || element != 0)
        return kAudioParameterError;
    switch (property) {
    case kPropertyEnableIO: {
        uint32_t enable = 0;
        if (scope != kScopeOutput || size != sizeof(enable))
            return kAudioParameterError;
        std::memcpy(&enable, data, sizeof(enable));
        m_outputEnabled = enable != 0;
        return kAudioNoError;
    }
    case kPropertyStreamFormat: {
        AudioStreamDescription format;
        if (scope != kScopeInput || size != sizeof(format))
            return kAudioParameterError;
        std::memcpy(&format, data, sizeof(format));
        // The unit plays 16-bit stereo interleaved linear PCM only.
        if (format.format != kFormatLinearPCM || format.channelsPerFrame != 2 || format.bitsPerChannel != 16 ||
            format.bytesPerFrame != 4)
            return kAudioFormatNotSupportedError;
        // The sample rate is stored unchecked, since Rate() replaces one it cannot use.
        m_format = format;
        return kAudioNoError;
    }
    case kPropertySetRenderCallback: {
        if (scope != kScopeGlobal || size != sizeof(AudioRenderCallbackRecord))
            return kAudioParameterError;
        // The record is copied, but what its refCon points to still belongs to the caller and must
        // outlive the pulls.
        std::memcpy(&m_callback, data, sizeof(m_callback));
        return kAudioNoError;
    }
    default:
        return kAudioParameterError;
    }
}

OSStatus AudioOutputUnit::Initialize() {
    if (!m_outputEnabled || m_callback.callback == nullptr)
        return kAudioUninitializedError;
    m_initialized = true;
    return kAudioNoError;
}

OSStatus AudioOutputUnit::Start() {
    if (!m_initialized)
        return kAudioUninitializedError;
    if (IsRunning())
        return kAudioNoError;
    // The sink is opened once and stays open over stops, so a restart continues the same output
    // instead of beginning a new one.
    if (!m_sinkOpen) {
        if (!m_sink->Open(Rate()))
            return kAudioParameterError;
        m_sinkOpen = true;
        // Where the sound begins among the program's frames, so a run's output can be lined up with them.
        if (m_settings.sink != AudioSinkKind::None) {
            const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
            std::fprintf(stderr, "[audio] output started at frame %llu\n",
                         static_cast<unsigned long long>(application != nullptr ? application->frameCount() : 0));
        }
    }
    // Under virtual time a restart fills the file with the silence of the stretch the unit was stopped (an
    // interruption of the session), so the file keeps to the run's clock; the first start sets the clock.
    const double now = platform::app::RunLoopClock::now();
    if (m_framesRendered > 0 && m_settings.virtualTime) {
        std::lock_guard<std::mutex> hold(m_renderLock);
        std::fill(m_buffer.begin(), m_buffer.end(), int16_t{0});
        // At 44100 Hz with buffers of 1024, a unit started at 0 s and stopped after 43 buffers,
        // then restarted at 2 s, writes 44 silent buffers. The count is then 89088 frames, about
        // 2.02 s, and the next real buffer starts there.
        while (m_startTime + static_cast<double>(m_framesRendered) / Rate() <= now) {
            m_sink->Write(m_buffer.data(), m_settings.bufferFrames);
            m_framesRendered += m_settings.bufferFrames;
        }
    } else {
        // The start is moved back by what has already been played: after 44100 frames at 44100 Hz,
        // a restart at 10 s sets it to 9 s. On a first start it is simply now.
        m_startTime = now - static_cast<double>(m_framesRendered) / Rate();
    }
    // Set before the device or the thread begins, because a pull that finds the unit not running
    // yields no sound from the callback.
    m_running.store(true, std::memory_order_release);
    if (m_settings.sink == AudioSinkKind::Device) {
        if (!m_device) {
            auto device = std::make_unique<DeviceOutput>();
            if (device->Open(Rate(), m_settings.bufferFrames,
                             [this](int16_t* out, int32_t frames) { RenderInto(out, frames); })) {
                // Kept over stops, which merely pause it. If opening fails the pointer stays null,
                // so a later start tries again.
                m_device = std::move(device);
            }
        }
        if (m_device)
            m_device->Resume();
        return kAudioNoError;
    }
    if (!m_settings.virtualTime) {
        std::lock_guard<std::mutex> hold(m_threadLock);
        // Clears the flag the last stop left set; otherwise the new thread would end at once.
        m_stopThread = false;
        m_thread = std::thread([this] { PullInRealTime(); });
    }
    return kAudioNoError;
}

OSStatus AudioOutputUnit::Stop() {
    // The flag drops first so that later pulls no longer reach the callback; then the sources of
    // pulls are halted, and the render lock is taken last to wait for one still running. It must
    // not be called from the render callback, which runs with that lock held. Stopping twice does
    // no harm.
    m_running.store(false, std::memory_order_release);
    if (m_device)
        m_device->Pause();
    StopThread();
    // A pull in flight finishes before the unit counts as stopped.
    std::lock_guard<std::mutex> hold(m_renderLock);
    return kAudioNoError;
}

OSStatus AudioOutputUnit::Uninitialize() {
    Stop();
    m_initialized = false;
    return kAudioNoError;
}

void AudioOutputUnit::StopThread() {
    {
        // Setting the flag under the lock keeps the thread from missing the wake-up between its
        // test and its wait. The lock is released before the join, because the thread needs it to
        // leave its loop.
        std::lock_guard<std::mutex> hold(m_threadLock);
        m_stopThread = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void AudioOutputUnit::PullInRealTime() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration<double>(static_cast<double>(m_settings.bufferFrames) / Rate());
    auto next = Clock::now();
    std::unique_lock<std::mutex> hold(m_threadLock);
    while (!m_stopThread) {
        // Rendering runs without the thread lock, so a stop can set its flag meanwhile.
        hold.unlock();
        RenderBuffer();
        hold.lock();
        // The deadline advances from the previous deadline, not from the present time, so
        // rendering time does not add up to drift. With 1024 frames at 44100 Hz it moves about
        // 23.2 ms; a late pass finds its deadline gone by and renders the next buffer at once.
        next += std::chrono::duration_cast<Clock::duration>(period);
        m_wake.wait_until(hold, next, [this] { return m_stopThread; });
    }
}

void AudioOutputUnit::RenderInto(int16_t* out, int32_t frames) {
    std::lock_guard<std::mutex> hold(m_renderLock);
    if (!IsRunning() || m_callback.callback == nullptr) {
        // A device may still ask while the unit is stopped: it gets silence, at 4 bytes per frame,
        // and the frame count stays where it was.
        std::memset(out, 0, static_cast<size_t>(frames) * 4);
        return;
    }
    AudioBufferList list;
    list.count = 1;
    list.buffers[0].channels = 2;
    list.buffers[0].byteSize = static_cast<uint32_t>(frames) * 4;
    list.buffers[0].data = out;
    AudioTimeStamp time;
    // The position of the buffer's first frame, so the count grows after the callback: buffers of
    // 1024 are stamped 0, 1024, 2048.
    time.sampleTime = static_cast<double>(m_framesRendered);
    uint32_t flags = 0;
    m_callback.callback(m_callback.refCon, &flags, &time, 0, static_cast<uint32_t>(frames), &list);
    m_framesRendered += frames;
}

void AudioOutputUnit::RenderBuffer() {
    if (!IsRunning())
        return;
    RenderInto(m_buffer.data(), m_settings.bufferFrames);
    m_sink->Write(m_buffer.data(), m_settings.bufferFrames);
}

void AudioOutputUnit::RenderUntil(double now) {
    // Every buffer whose start lies at or before now: the file covers the run's time within one buffer.
    const double rate = Rate();
    // With a start at 0 s, 44100 Hz and buffers of 1024, a call for 0.05 s (2205 frames) renders
    // the buffers starting at 0, 1024 and 2048. The running state is tested each time, so a stop
    // ends the catching up.
    while (IsRunning() && m_startTime + static_cast<double>(m_framesRendered) / rate <= now)
        RenderBuffer();
}

} // namespace platform::audio

#pragma once

#include <cstdint>

namespace sonq {

// Source states.
constexpr int32_t kSourceInvalid = -1;
constexpr int32_t kSourceInitial = 0;
constexpr int32_t kSourcePlaying = 1;
constexpr int32_t kSourcePaused = 2;
constexpr int32_t kSourceStopped = 3;

// One voice of the output driver as the engine drives it: a queue of PCM buffers plus gain, pitch and 3-D
// settings. Every operation takes the source's own mutex.
class DriverSourceInterface {
public:
    virtual ~DriverSourceInterface() = default;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Reset() = 0;
    virtual int32_t GetState() = 0;
    virtual int32_t GetPlayedBytes() = 0;
    virtual void SetPlayedBytes(int32_t bytes) = 0;
    virtual bool IsBufferFree() = 0;
    // Queues caller-owned PCM; the caller keeps it alive until its entry is free again.
    virtual void UploadBuffer(const void* data, int32_t bytes) = 0;
    virtual void SetGain(float gain) = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual float GetGain() = 0;
    virtual float GetPitch() = 0;
    virtual void SetProperty(int id, const void* value) = 0;
    virtual void SetDSPProperty(int id, const char* value) = 0;
    virtual void SetUpdatePeriod(float seconds) = 0;
    virtual bool SupportsQueue() = 0;
    // Drops queued audio from the newest end, never inside the few blocks about to be played.
    virtual void GetProcessed(int32_t maxBytes, int32_t* freedBuffers, int32_t* freedBytes) = 0;
    virtual void DriverHook() = 0;
    virtual int32_t GetBufferCount() = 0;
    virtual void Init() = 0;
    virtual void ReleaseBuffers() = 0;
};

// What a bus sees of a source: it mixes itself into the bus's stereo int32 buffer.
class MinibusInput {
public:
    virtual ~MinibusInput() = default;
    virtual void FillMix(int32_t* mix, int32_t frames, int32_t rate) = 0;
    virtual int32_t GetId() = 0;
};

} // namespace sonq

#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/DriverSourceInterface.h"
#include "sonq/src/EngineAllocated.h"
#include "sonq/src/MixKernels.h"
#include "sonq/src/Mutex.h"
#include "sonq/src/SonqMemory.h"
#include "sonq/src/Spatial3d.h"

#include <cstdint>
#include <vector>

namespace sonq {

// One queue slot: caller-owned PCM and how far it has been played.
struct BufferEntry {
    const void* data = nullptr;
    int32_t size = 0;     // bytes
    int32_t fraction = 0; // Q14 part of a frame consumed beyond framePos
    int32_t framePos = 0; // frames consumed
    bool free = true;
};

// A biquad and its running state (the Enhanced 3d kernel's filters).
struct BiquadFilter {
    BiquadCoefficients coefficients;
    float x1 = 0.0f;
    float x2 = 0.0f;
    float y1 = 0.0f;
    float y2 = 0.0f;
    int32_t remainder = 0;
};

// A software-mixed voice: the buffer queue, gain and pitch, and the 3-D state the mix reads.
class DriverCallbackSource : public MinibusInput, public DriverSourceInterface, public EngineAllocated {
public:
    // bufferCount null means 3 entries; number is the driver's running source number (used in messages).
    DriverCallbackSource(const DecoderFormat& format, const int32_t* bufferCount, int32_t number);
    ~DriverCallbackSource() override = default;

    // The bus a routing name selects: "AUX1" 1, "AUX2" 2 (any case), anything else the master 0.
    static int32_t BusIndexForName(const char* name);

    // MinibusInput
    void FillMix(int32_t* mix, int32_t frames, int32_t rate) override;
    int32_t GetId() override { return m_id; }

    // DriverSourceInterface
    void Play() override;
    void Stop() override;
    void Pause() override;
    void Reset() override;
    int32_t GetState() override;
    int32_t GetPlayedBytes() override;
    void SetPlayedBytes(int32_t bytes) override;
    bool IsBufferFree() override;
    void UploadBuffer(const void* data, int32_t bytes) override;
    void SetGain(float gain) override;
    void SetPitch(float pitch) override;
    float GetGain() override;
    float GetPitch() override;
    void SetProperty(int id, const void* value) override;
    void SetDSPProperty(int id, const char* value) override;
    void SetUpdatePeriod(float seconds) override;
    bool SupportsQueue() override { return true; }
    void GetProcessed(int32_t maxBytes, int32_t* freedBuffers, int32_t* freedBytes) override;
    void DriverHook() override = 0;
    int32_t GetBufferCount() override;
    void Init() override;
    void ReleaseBuffers() override;

    // Adds frames output frames of this voice into the stereo int32 buffer at the mix rate: moves the pitch,
    // picks the kernel for the format, step and 3-D mode, and ramps the gains (3 ms) and fades out where the
    // queued audio ends.
    virtual void Mix(int32_t* mix, int32_t frames);

    // Copies up to bytes raw bytes from the queue's play position into dst for a resampling kernel and moves
    // the queue on by advance (Q14 source frames); a copy that reaches an entry's end takes one frame of the
    // next entry as look-ahead. Returns the bytes copied.
    static int32_t ConsumeSamples(DriverCallbackSource& source, void* dst, int32_t bytes, int64_t advance);

    // Read by tests and the mix.
    int32_t GetNumber() const { return m_number; }
    int32_t GetBaseStep() const { return m_baseStep; }
    int32_t GetCurrentPitch() const { return m_currentPitch; }
    int32_t GetPitchStep() const { return m_pitchStep; }
    int32_t GetUpdatePeriod() const { return m_updatePeriod; }
    int32_t GetWriteIndex() const { return m_writeIndex; }
    int32_t GetReadIndex() const { return m_readIndex; }
    const PooledVector<BufferEntry>& GetEntries() const { return m_buffers; }
    const Source3dProperties& Get3dProperties() const { return m_3d; }
    // Bytes kept ahead of the play position by GetProcessed.
    int32_t SafetyMargin() const;

protected:
    // Moves the current pitch one step towards its target.
    void AdvancePitch();
    // The kernels of Mix, with the source mutex held.
    void MixMono16(int32_t* mix, int32_t frames);
    void MixMono16Resample(int32_t* mix, int32_t frames);
    void MixMono16Enhanced3D(int32_t* mix, int32_t frames);
    void MixStereo16(int32_t* mix, int32_t frames);
    void MixStereo16Resample(int32_t* mix, int32_t frames);

    Mutex m_mutex;
    int32_t m_id = 0;
    int32_t m_updatePeriod = 540; // Q14 seconds, smoothed
    int32_t m_baseStep = 16384;
    DecoderFormat m_format;
    int32_t m_rampFrames = 0;
    bool m_gainsStarted = false;
    int32_t m_gain = 16384;
    int32_t m_currentLeft = 0;
    int32_t m_currentRight = 0;
    int32_t m_targetPitch = 16384;
    int32_t m_currentPitch = 16384;
    int32_t m_pitchStep = 0;
    int32_t m_step = 16384;
    int32_t m_bufferCount = 3;
    int32_t m_writeIndex = 0;
    int32_t m_readIndex = 0;
    int32_t m_state = kSourceInitial;
    int32_t m_number = 0;
    int32_t m_playedBytes = 0;
    int32_t m_frameBytes = 0;
    PooledVector<BufferEntry> m_buffers;
    Source3dProperties m_3d;
    int32_t m_dopplerFactor = 16384;
    BiquadFilter m_filters[4];
    int32_t m_delayedEar = 0;
    int16_t m_delayLine[kInterauralDelayLength] = {};
    int32_t m_delayWrite = 0;
    int32_t m_delayRead = 64;

private:
    // The two ways kernels read the queue: straight from its entries (unity step) or through the scratch
    // buffer with interpolation. Both ramp to the targets and fade out where the queue ends.
    void MixQueued(MixKernel kernel, int32_t* mix, int32_t frames, int32_t targetLeft, int32_t targetRight);
    void MixResampled(MixKernel kernel, int32_t* mix, int32_t frames, int32_t targetLeft, int32_t targetRight,
                      Enhanced3dChain* chain);
    // The Q14 left and right targets of a mono voice for the plain kernels.
    void MonoTargets(int32_t& left, int32_t& right) const;
    void FreeAllEntries();
    // Moves the source onto bus 0 (master), 1 or 2 (auxiliaries).
    void RouteToBus(int32_t bus);
};

// The RemoteIO driver's sources: the software-mixed voice with an empty driver hook.
class DriverRemoteIOSource : public DriverCallbackSource {
public:
    using DriverCallbackSource::DriverCallbackSource;
    void DriverHook() override {}
};

} // namespace sonq

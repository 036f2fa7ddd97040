#pragma once

#include "sonq/src/Decoder.h"
#include "sonq/src/DriverSourceInterface.h"
#include "sonq/src/EngineAllocated.h"
#include "sonq/src/Mutex.h"
#include "sonq/src/Spatial3d.h"

#include <cstdint>

namespace sonq {

// Driver property ids.
constexpr int kDriverDopplerFactor = 0;
constexpr int kDriverSpeedOfSound = 1;
constexpr int kDriverDistanceModel = 2;
constexpr int kDriverEnhanced3d = 3;
constexpr int kDriverListenerPosition = 4;
constexpr int kDriverListenerVelocity = 5;
constexpr int kDriverListenerOrientation = 6;
constexpr int kDriverFirstTuning = 7;
constexpr int kDriverLastTuning = 24;

// The driver's single-word properties and the listener.
struct DriverProperties {
    float dopplerFactor = 1.0f;
    float speedOfSound = 343.3f;
    int32_t distanceModel = kDistanceLinearClamped;
    int32_t enhanced3d = 0;
    Enhanced3dTuning tuning;
    Vec3 position;
    Vec3 velocity;
    Vec3 at{0.0f, 0.0f, -1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
};

// The engine's output driver: sources, properties, the per-pass update and the software mix the platform's
// audio callback pulls.
class DriverCallback : public EngineAllocated {
public:
    // Properties at their defaults, but the listener orientation all zero until ResetProperties.
    DriverCallback();
    DriverCallback(const DriverCallback&) = delete;
    DriverCallback& operator=(const DriverCallback&) = delete;
    // Frees the process-wide mix buffer.
    virtual ~DriverCallback();

    // Reads the vector flag into the mix state.
    virtual void Init();
    virtual void Shutdown() = 0;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    virtual void FadeOut() {}
    virtual void FadeIn() {}
    // One update pass of elapsed seconds (at most 0.1): the buses' level fades.
    virtual void Update(float elapsed);
    virtual void SetProperty(int id, const void* value);
    // Id 0 sets a bus's routing volume (a routing volume record).
    virtual void SetDSPProperty(int id, const void* value);
    // A new voice of the given format with bufferCount queue entries (3 when null); null before the output
    // is up.
    virtual DriverSourceInterface* CreateSource(const DecoderFormat* format, const int32_t* bufferCount,
                                                void* extra) = 0;
    virtual void DestroySource(DriverSourceInterface* source) = 0;
    // The platform's audio callback: frames stereo int16 frames of the mix, while the output is up.
    virtual void FillBuffer(int16_t* out, int32_t frames);

    // Every property back to its default.
    void ResetProperties();
    DriverProperties GetProperties();
    bool IsInitialised() const { return m_initialised; }

protected:
    // Publishes the 3-D parameters, mixes the master bus into the process-wide buffer and converts it to
    // int16 with saturation. Called with the driver mutex held.
    void MixOutput(int16_t* out, int32_t frames);
    // Prints the messages the audio thread raised since the last update pass (it never logs itself).
    void ReportMixMessages();

    Mutex m_mutex;
    bool m_initialised = false;
    int32_t m_nextSourceNumber = 1;
    DriverProperties m_properties;
};

// int32 mix values to int16, outside values held at -32768 and 32767.
void SaturateToInt16(const int32_t* in, int16_t* out, int32_t count);

// Makes the platform's output driver; none is installed until the output exists. Tests install drivers of
// their own. A factory makes its driver in engine memory (sonq::New): the engine releases it with sonq::Delete.
using DriverFactory = DriverCallback* (*)();
void SetDriverFactory(DriverFactory factory);
DriverFactory GetDriverFactory();

} // namespace sonq

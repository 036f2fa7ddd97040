#pragma once

#include "sonq/src/Biquad.h"

#include <cstdint>

namespace sonq {

constexpr int kQ14One = 16384;

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Distance models (driver property 2). The unclamped ones (1, 3, 5) are stored as their clamped forms.
constexpr int kDistanceNone = 0;
constexpr int kDistanceInverseClamped = 2;
constexpr int kDistanceLinearClamped = 4;
constexpr int kDistanceExponentClamped = 6;

// The driver's Enhanced 3d tuning (driver properties 7 to 24), at their defaults.
struct Enhanced3dTuning {
    float panWidth = 0.96f;           // 7
    float delayBehindMs = 0.355f;     // 8
    float delayFrontMs = 0.555f;      // 9
    float notchDepthDb = 50.0f;       // 10
    float notchDepthBackSide = -0.5f; // 11
    float notchDepthBack = -0.1f;     // 12
    float notchDepthDistance = 0.0f;  // 13
    float notchWidth = 0.04f;         // 14
    float notchWidthBackSide = 5.0f;  // 15
    float notchWidthBack = 1.0f;      // 16
    float notchWidthDistance = 0.0f;  // 17
    float bandWidthFar = 3.0f;        // 18
    float bandWidthNear = 12.0f;      // 19
    float bandCurve = 1.0f;           // 20
    float bandSide = 0.0f;            // 21
    float bandBack = 0.2f;            // 22
    float bandCentre = 1500.0f;       // 23
    float unused24 = 1.0f;            // 24: stored, no effect
};

// The listener and 3-D parameters as the mix reads them (the driver publishes a copy per output block).
struct Mix3dParameters {
    Vec3 position;
    Vec3 velocity;
    Vec3 at{0.0f, 0.0f, -1.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    float dopplerFactor = 1.0f;
    float soundSpeedOverDoppler = 343.3f; // speed of sound ÷ Doppler factor
    int32_t distanceModel = kDistanceLinearClamped;
    bool enhanced3d = false;
    Enhanced3dTuning tuning;
};

// A voice's 3-D properties (source properties 0 to 10) at their defaults.
struct Source3dProperties {
    bool relative = false;
    float maxDistance = 3.402823466e38f;
    float referenceDistance = 1.0f;
    float rolloff = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float coneOuterGain = 0.0f;
    Vec3 position;
    Vec3 velocity;
    Vec3 direction;
};

// Where the source lies seen from the listener: unit-vector components on the right, upright and front axes.
struct ListenerDirection {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct PanGains {
    int32_t left = 0;
    int32_t right = 0;
};

// Q14 gain of the distance model for this source (1.0 for model 0 and unknown models).
int32_t ComputeDistanceGain(const Mix3dParameters& mix, const Source3dProperties& source);
// Q14 gain of the source's sound cone towards the listener.
int32_t ComputeConeGain(const Mix3dParameters& mix, const Source3dProperties& source);
// Q14 Doppler pitch factor, limited to [0.001, 2.9].
int32_t ComputeDopplerFactor(const Mix3dParameters& mix, const Source3dProperties& source);
ListenerDirection ComputeListenerDirection(const Mix3dParameters& mix, const Source3dProperties& source);
// Equal-power pan from the right component of the direction.
PanGains ComputePanGains(const Mix3dParameters& mix, const Source3dProperties& source);

// Q14 gain of a mono voice from its own gain and the distance and cone gains. The vector kernels cannot
// represent 1.0, so with them the result stops at 16383.
int32_t ComputeVoiceGain(int32_t gain, int32_t distanceGain, int32_t coneGain, bool vectorUnit);

// The shape of the Enhanced 3d filters for one direction and distance gain, before the filter design.
struct Enhanced3dShape {
    float backFactor = 0.0f; // 0 in front, 1 behind
    float sideFactor = 0.0f; // -1 left, 1 right
    float notchLeftHz = 0.0f;
    float notchRightHz = 0.0f;
    float notchLeftDepthDb = 0.0f;
    float notchRightDepthDb = 0.0f;
    float notchLeftWidth = 0.0f;
    float notchRightWidth = 0.0f;
    float bandLeftWidth = 0.0f;
    float bandRightWidth = 0.0f;
};

Enhanced3dShape ComputeEnhanced3dShape(const Enhanced3dTuning& tuning, const ListenerDirection& direction,
                                       int32_t distanceGain);

constexpr int kInterauralDelayLength = 128;

// What the Enhanced 3d kernel of one voice uses: target gains, the interaural delay and four filters
// (left notch, right notch, left band-pass, right band-pass).
struct Enhanced3dVoice {
    int32_t targetLeft = 0;
    int32_t targetRight = 0;
    uint8_t delayedEar = 0; // 1: the left ear is delayed
    int32_t delayWrite = 0;
    int32_t delayRead = 64;
    BiquadCoefficients filters[4];
};

// Sets a voice's Enhanced 3d targets, delay and filters for the given direction, distance gain and voice
// gain g (Q14, as a float) at mix rate rate.
void ComputeEnhanced3d(const Enhanced3dTuning& tuning, const ListenerDirection& direction, int32_t distanceGain,
                       float gain, int rate, Enhanced3dVoice& voice);

} // namespace sonq

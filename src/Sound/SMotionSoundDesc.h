#pragma once

#include "sonq/src/Handle.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cfloat>
#include <cstdint>
#include <vector>

// A vehicle's engine sound has at most this many recordings in each of its two sets.
constexpr int32_t kMaxMotionLayers = 10;

// One set of looping recordings of an engine taken at several speeds. Layer i sounds between startRpm[i] and
// endRpm[i] and was recorded at pitchRpm[i]; neighbouring layers overlap, and across the overlap one fades out
// as the next fades in.
struct SMotionLayerSetDesc {
    explicit SMotionLayerSetDesc(int32_t layerCount);

    int32_t count;
    std::array<sonq::DataHandle, kMaxMotionLayers> sources;
    float gain = 1.0f;
    std::vector<int32_t> pitchRpm; // count entries each
    std::vector<int32_t> startRpm;
    std::vector<int32_t> endRpm;
};

// How a vehicle's engine sounds, handed once to CMotionSoundLayers::Init: the layers heard while the engine
// pulls ("on", as its speed rises) and while it coasts ("off", as it falls), the speed range and the emitters'
// 3-D set-up.
struct SMotionSoundDesc {
    SMotionSoundDesc(int32_t onCount, int32_t offCount) : on(onCount), off(offCount) {}

    // The eight scalar 3-D parameters of an emitter, in the engine's order.
    std::array<float, 8> emitter3D{0.0f, FLT_MAX, 1.0f, 1.0f, 360.0f, 360.0f, 0.0f, FLT_MAX};
    vantor::core::vector3df position;
    vantor::core::vector3df direction;
    vantor::core::vector3df velocity;
    int32_t layerPriority = 50;
    int32_t minRpm = 0;
    int32_t maxRpm = 0;
    int32_t rpm = 0; // the speed at Init
    // How far a playing layer may leave its range before it is stopped (it is silent meanwhile).
    int32_t rpmMargin = 20;
    int32_t gear = 0;
    SMotionLayerSetDesc on;
    SMotionLayerSetDesc off;
    // A low-pass of the speed, with the filter's normalised cut-off.
    bool smoothRpm = false;
    float smoothCutoff = 0.1f;
};

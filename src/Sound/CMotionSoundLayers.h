#pragma once

#include "Sound/SMotionSoundCommand.h"
#include "Sound/SMotionSoundDesc.h"

#include "sonq/src/Handle.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sonq {
class SonqEngine;
}

// A vehicle's engine sound from looping recordings taken at several engine speeds. Each frame's command picks
// the set (on while the speed rises, off once it has fallen for a while), cross-fades the set's layers by
// speed, pitches each by the speed over its recorded speed and keeps the emitters at the vehicle. Only the
// layers whose range holds the speed have emitters. Game thread only.
class CMotionSoundLayers {
public:
    CMotionSoundLayers();
    CMotionSoundLayers(const CMotionSoundLayers&) = delete;
    CMotionSoundLayers& operator=(const CMotionSoundLayers&) = delete;
    ~CMotionSoundLayers();

    // Takes the description; false (with a log line) for a set of more layers than it can hold.
    bool Init(const SMotionSoundDesc& desc);
    // Runs one command; its kind.
    int32_t ApplyCommand(const SMotionSoundCommand& command);

    // Read by tests.
    int32_t GetRpm() const { return m_rpm; }
    int32_t GetThrottle() const { return m_throttle; }
    int32_t GetDirectionFrames() const { return m_directionFrames; }
    float GetSmoothA() const { return m_smoothA; }
    float GetSmoothB() const { return m_smoothB; }
    const sonq::EmitterHandle& GetLayerEmitter(bool onSet, int32_t layer) const {
        return (onSet ? m_on : m_off).emitters[static_cast<size_t>(layer)];
    }

private:
    static constexpr float kSetFadeSeconds = 0.25f;
    static constexpr float kStopFadeSeconds = 0.2f;

    // A set as described, with the emitters of the layers that sound now.
    struct SLayerSet {
        SMotionLayerSetDesc layers{0};
        std::array<sonq::EmitterHandle, kMaxMotionLayers> emitters;
        bool active = false;
    };

    static bool CopySet(const SMotionLayerSetDesc& from, SLayerSet& to);
    // Which set sounds: on from the first rising frame, off after about ten falling frames, a gear change or
    // the lowest speed.
    void UpdateThrottleState();
    // The set's switch on a throttle change, then each layer's emitter, gain, pitch and place.
    void UpdateLayerSet(SLayerSet& set, bool onSet);
    // The layer's gain at the current speed: it fades in over its overlap with the layer below and out over its
    // overlap with the layer above.
    float LayerGain(const SLayerSet& set, int32_t layer) const;
    // Stops the set's playing emitters over fadeSeconds and lets go of every handle.
    void StopSet(SLayerSet& set, float fadeSeconds);
    void StopAll();
    void PauseAll();

    sonq::SonqEngine* m_engine = nullptr;
    int32_t m_kind = SMotionSoundCommand::kStop;
    int32_t m_previousKind = SMotionSoundCommand::kStop;
    bool m_initialised = false;
    float m_gain = 1.0f;
    std::array<float, 8> m_emitter3D{};
    vantor::core::vector3df m_position;
    vantor::core::vector3df m_direction;
    vantor::core::vector3df m_velocity;
    int32_t m_layerPriority = 0;
    int32_t m_minRpm = 0;
    int32_t m_maxRpm = 0;
    int32_t m_rpm = 0;
    int32_t m_previousRpm = 0;
    int32_t m_rpmMargin = 0;
    bool m_rising = false;
    int32_t m_directionFrames = 0;
    int32_t m_throttle = 0;          // 1: the on set, 0: the off set
    int32_t m_previousThrottle = -1; // -1 before the first update
    bool m_smoothRpm = false;
    float m_smoothCutoff = 0.0f;
    float m_smoothState = 0.0f;
    float m_smoothA = 0.0f;
    float m_smoothB = 0.0f;
    int32_t m_gear = 0;
    int32_t m_previousGear = 0;
    SLayerSet m_on;
    SLayerSet m_off;
};

#pragma once

#include "Sound/CMotionSoundLayers.h"
#include "Sound/SMotionSoundCommand.h"
#include "Sound/SMotionSoundDesc.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

// A car's engine sound: seven looping recordings in two sets (three while the accelerator is pressed, four
// while it is released), each sounding from its start to its end engine speed, recorded at its full speed.
// The recordings are read into memory once; every frame the car hands its engine speed, gear and place.
class CCarEngineSound {
public:
    struct SLayer {
        const char* fileName;
        int32_t startRpm;
        int32_t fullRpm;
        int32_t endRpm;
    };
    static constexpr std::array<SLayer, 3> kOnLayers = {{{"sfx_jeep_onverylow.wav", 0, 1232, 1560},
                                                         {"sfx_jeep_onlow.wav", 1071, 1770, 2400},
                                                         {"sfx_jeep_onmid.wav", 1887, 2943, 5000}}};
    static constexpr std::array<SLayer, 4> kOffLayers = {{{"sfx_jeep_idle.wav", 0, 714, 1086},
                                                          {"sfx_jeep_offverylow.wav", 746, 1240, 1716},
                                                          {"sfx_jeep_offlow.wav", 1318, 1785, 2388},
                                                          {"sfx_jeep_offmid.wav", 2011, 2295, 5000}}};
    static constexpr int32_t kLowestRpm = 1000;

    // The description of the sets at the engine's state; the recordings are loaded when the sound engine runs.
    static SMotionSoundDesc MakeDescription(int32_t maxRpm, int32_t rpm, int32_t gear);

    // False (with the layers' log line) when the description is refused.
    bool Start(int32_t maxRpm, int32_t rpm, int32_t gear);
    // Kind 2 plays at the engine speed and place; kind 0 leaves the sound as it last was.
    void Apply(int32_t kind, int32_t rpm, int32_t gear, const vantor::core::vector3df& position);

    const CMotionSoundLayers& GetLayers() const { return m_layers; }

private:
    CMotionSoundLayers m_layers;
};

/*
 * Turns the car's motion into an engine speed and feeds it to the layered sound. Each frame
 * Simulate sets a target speed, from throttle and gears for the player or straight from the road
 * speed otherwise, and moves the sounded speed toward it at a limited rate; Send then passes on
 * the sounded speed and the gear. The target, gear, shift counter and previous throttle carry over
 * between frames, so each result builds on the last. Send does nothing until Create has succeeded,
 * while Simulate works without it.
 */
#include "Physics/CVehicleCarEngineSound.h"

#include "Objects/Records/CComponentVehicleCar.h"
#include "Sound/SMotionSoundCommand.h"

#include "sonq/src/SonqEngine.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace {

// The recordings are wave files (decoder 1) of sound group 4.
constexpr int kJeepEngineDecoder = 1;
constexpr int kJeepEngineGroup = 4;

// Speeds are given at scale 1. Neighbouring ranges overlap: 1071 to 1560 rpm lies in both the
// first and the second accelerating layer.
struct SJeepEngineLayer {
    const char* fileName;
    int32_t pitchRpm;
    int32_t startRpm;
    int32_t endRpm;
};
constexpr std::array<SJeepEngineLayer, 3> kJeepAcceleratingLayers = {{{"sfx_jeep_onverylow.wav", 1232, 0, 1560},
                                                                      {"sfx_jeep_onlow.wav", 1770, 1071, 2400},
                                                                      {"sfx_jeep_onmid.wav", 2943, 1887, 5000}}};
constexpr std::array<SJeepEngineLayer, 4> kJeepDeceleratingLayers = {{{"sfx_jeep_idle.wav", 714, 0, 1086},
                                                                      {"sfx_jeep_offverylow.wav", 1240, 746, 1716},
                                                                      {"sfx_jeep_offlow.wav", 1785, 1318, 2388},
                                                                      {"sfx_jeep_offmid.wav", 2295, 2011, 5000}}};

constexpr float kJeepEngineSlowKmH = 20.0f;
constexpr float kJeepRisePerKmH = 50.0f;
// Rpm lost per millisecond below the slow speed, so a 16 ms frame takes off 160.
constexpr float kJeepFallShare = 10.0f;
// The AI's or a peer's engine: its speed follows the road speed.
constexpr float kJeepFollowedRpmPerKmH = 35.0f;
constexpr float kJeepTurningSteering = 0.1f;
constexpr float kJeepTurningRpm = 3000.0f;
// Counts frames, not time. One frame sets 9, seven frames count down to 2 while the speed falls,
// and the next adds a little and returns to 0.
constexpr int32_t kJeepShiftCounterStart = 9;

// The fraction is cut off: 1071 at scale 1.5 gives 1606.
int32_t JeepScaledRpm(int32_t rpm, float scale) {
    return static_cast<int32_t>(static_cast<float>(rpm) * scale);
}

template <size_t Count>
void FillJeepLayers(const std::array<SJeepEngineLayer, Count>& layers, float scale, bool inMemory,
                    SMotionLayerSetDesc& set) {
    // Without a sound engine the sources stay as they were, but the rpm ranges are still filled
    // in.
    sonq::SonqEngine* engine = sonq::GetSonqEngine();
    set.gain = 1.0f;
    for (size_t i = 0; i < Count; ++i) {
        const SJeepEngineLayer& layer = layers[i];
        if (engine != nullptr) {
            set.sources[i] =
                inMemory ? engine->LoadDataSourceFromFileToRAM(layer.fileName, kJeepEngineDecoder, kJeepEngineGroup)
                         : engine->LoadDataSourceFromFile(layer.fileName, kJeepEngineDecoder, kJeepEngineGroup);
        }
        set.pitchRpm[i] = JeepScaledRpm(layer.pitchRpm, scale);
        set.startRpm[i] = JeepScaledRpm(layer.startRpm, scale);
        set.endRpm[i] = JeepScaledRpm(layer.endRpm, scale);
    }
}

} // namespace

SMotionSoundDesc CVehicleCarEngineSound::MakeDescription(float rpmScale, bool inMemory) {
    SMotionSoundDesc desc(static_cast<int32_t>(kJeepAcceleratingLayers.size()),
                          static_cast<int32_t>(kJeepDeceleratingLayers.size()));
    desc.emitter3D = {0.0f, 80.0f, 1.0f, 1.0f, 360.0f, 360.0f, 0.0f, FLT_MAX};
    // The limits take the same scale as the layers' ranges, so the two stay in proportion.
    desc.maxRpm = JeepScaledRpm(kMaxRpm, rpmScale);
    desc.minRpm = JeepScaledRpm(kIdleRpm, rpmScale);
    desc.smoothRpm = false;
    desc.smoothCutoff = 0.1f;
    FillJeepLayers(kJeepAcceleratingLayers, rpmScale, inMemory, desc.on);
    FillJeepLayers(kJeepDeceleratingLayers, rpmScale, inMemory, desc.off);
    return desc;
}

// Resets the target only; the sounded speed and the gear keep their values. The stored result
// decides whether Send does anything.
bool CVehicleCarEngineSound::Create(float rpmScale) {
    m_targetRpm = 0;
    m_created = m_layers.Init(MakeDescription(rpmScale, true));
    return m_created;
}

// Rpm gained per second at full throttle. At 2000 rpm a 16 ms frame adds about 23; above 5000 the
// rise is zero.
float CVehicleCarEngineSound::BandRise(float rpm) {
    if (rpm <= 3000.0f) {
        return kBandRise3000;
    }
    if (rpm <= 4000.0f) {
        return kBandRise4000;
    }
    return rpm <= 5000.0f ? kBandRise5000 : 0.0f;
}

// Returns the new target and leaves storing it to Simulate, but updates the gear, shift counter
// and previous throttle itself.
float CVehicleCarEngineSound::SimulatePlayer(const SFrame& frame, const std::vector<CContainerGear_>& gears) {
    const float t = std::fabs(frame.throttle);
    // Outside a session the player's engine always pulls; in one it pulls while the throttle holds or grows.
    const bool accelerating = !frame.multiplayer || (t != 0.0f && t >= m_previousThrottle);
    // Stored only after the comparison above, which needs last frame's value.
    m_previousThrottle = t;
    const float speed = std::fabs(frame.speedKmH);
    const float f = static_cast<float>(frame.frameMs);
    const float steering = std::fabs(frame.steeringAtFrameStart);
    const float idle = static_cast<float>(kIdleRpm);
    float r = static_cast<float>(std::abs(m_targetRpm));
    if (speed < kJeepEngineSlowKmH) {
        if (accelerating) {
            // At 18 km/h and 750 rpm, 50 * 18 = 900 exceeds 750, so the speed jumps to 900 + 750 =
            // 1650. Otherwise it falls toward idle.
            r = kJeepRisePerKmH * speed > r ? kJeepRisePerKmH * speed + idle : std::max(idle, r - kJeepFallShare * f);
        } else {
            r = std::max(idle, r - f);
        }
    } else {
        // Straightening up restarts the labouring cycle for the next hard turn.
        if (steering < kJeepTurningSteering) {
            m_shiftCounter = 0;
        }
        if (accelerating) {
            const float rise = t * BandRise(r) * f / 1000.0f;
            if (steering <= kJeepTurningSteering || r < kJeepTurningRpm) {
                // Gears count from 1, and SetGear takes any number, so the index is checked here;
                // the clamp comes only further down.
                const bool haveGear = !gears.empty() && m_gear >= 1 && static_cast<size_t>(m_gear) <= gears.size();
                // With a gear the rise is its own rpm per second, whatever the throttle; the
                // throttle and band rise serves only without one.
                r += haveGear ? static_cast<float>(gears[static_cast<size_t>(m_gear - 1)].rpmRise) * f / 1000.0f : rise;
            } else if (m_shiftCounter == 0) {
                // Turning hard at speed: the engine labours, now and then catching a little.
                m_shiftCounter = kJeepShiftCounterStart;
            } else if (m_shiftCounter == 2) {
                m_shiftCounter = 0;
                r += f;
            } else if (m_shiftCounter >= 3) {
                --m_shiftCounter;
                r -= 2.0f * f;
            }
        } else if (t == 0.0f) {
            // Reached only in a session, since outside one the engine always counts as pulling. A
            // throttle eased but not released matches neither branch and holds the speed.
            m_gear = 1;
            r -= f;
        }
    }
    if (!gears.empty()) {
        const int32_t count = static_cast<int32_t>(gears.size());
        m_gear = std::clamp(m_gear, 1, count);
        const CContainerGear_* gear = &gears[static_cast<size_t>(m_gear - 1)];
        // Signed speed on purpose of the test: only a car rolling forward shifts up or is held at
        // the last gear's top.
        if (r > static_cast<float>(gear->topRpm) && frame.speedKmH > 0.0f) {
            if (m_gear < count) {
                ++m_gear;
                gear = &gears[static_cast<size_t>(m_gear - 1)];
                r = static_cast<float>(gear->startRpm);
            } else {
                r = static_cast<float>(gear->topRpm);
            }
        }
        // An upshift lands exactly on the new gear's start, which is not below it, so the same
        // call cannot shift straight back down.
        if (r < static_cast<float>(gear->startRpm) && m_gear >= 2) {
            --m_gear;
            r = static_cast<float>(gears[static_cast<size_t>(m_gear - 1)].topRpm);
        }
    }
    return r;
}

void CVehicleCarEngineSound::Simulate(const SFrame& frame, const std::vector<CContainerGear_>& gears) {
    // The sounded speed drops to 0 at once, without the follow rate; target and gear are left
    // alone.
    if (frame.wrecked) {
        m_rpm = 0;
        return;
    }
    if (frame.playerDriven) {
        m_targetRpm = static_cast<int32_t>(SimulatePlayer(frame, gears));
    } else {
        // At 40 km/h this gives 40 * 35 + 750 = 2150 rpm.
        m_targetRpm = std::abs(static_cast<int32_t>(std::fabs(frame.speedKmH) * kJeepFollowedRpmPerKmH + kIdleRpm));
    }
    // Toward the target by the follow rate, never past it.
    const int32_t step = static_cast<int32_t>(kFollowPerMs * static_cast<float>(frame.frameMs));
    // A 16 ms frame allows 20 rpm (20.8 cut off), so a target jump from a gear change is heard as
    // a glide.
    m_rpm = m_rpm < m_targetRpm ? std::min(m_rpm + step, m_targetRpm) : std::max(m_rpm - step, m_targetRpm);
}

void CVehicleCarEngineSound::Send(int32_t mode, const vantor::core::vector3df& position) {
    if (!m_created) {
        return;
    }
    SMotionSoundCommand command;
    command.kind = mode;
    command.rpm = m_rpm;
    command.gear = m_gear;
    command.position = position;
    m_layers.ApplyCommand(command);
}

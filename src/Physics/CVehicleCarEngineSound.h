#pragma once

#include "Sound/CMotionSoundLayers.h"
#include "Sound/SMotionSoundDesc.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

struct CContainerGear_;

// A jeep's engine sound: seven layers of the layered motion sound (three while accelerating, four while
// decelerating) pitched by a simulated engine speed that rises through the gears with the throttle, falls when it
// is let go, and follows the road speed for a car driven by the AI or a peer. Each frame the vehicle hands it what
// the engine is doing and the sound mode; it sends the layers one command.
class CVehicleCarEngineSound {
public:
    // Sound modes: nobody aboard (stopped), silent (paused), engine running.
    enum EMode : int32_t { MODE_NOBODY = 0, MODE_SILENT = 1, MODE_RUNNING = 2 };
    static constexpr int32_t kIdleRpm = 750;
    static constexpr int32_t kMaxRpm = 5000;
    // How fast the engine speed rises a second at full throttle in the bands up to 3000, 4000 and 5000 rpm.
    static constexpr float kBandRise3000 = 10000.0f / 7.0f;
    static constexpr float kBandRise4000 = 10000.0f / 21.0f;
    static constexpr float kBandRise5000 = 5000.0f / 21.0f;
    // The engine speed sounded moves toward the simulated one by at most this much a millisecond.
    static constexpr float kFollowPerMs = 1.3f;

    // What the engine does this frame.
    struct SFrame {
        float speedKmH = 0.0f;
        // The player's throttle (-1 to 1); ignored without the player.
        float throttle = 0.0f;
        float steeringAtFrameStart = 0.0f;
        int32_t frameMs = 0;
        bool playerDriven = false;
        bool multiplayer = false;
        bool wrecked = false;
    };

    // The layers' description at the rpm scale: the seven recordings read whole into memory (streamed from their
    // files when inMemory is false) into their slots.
    static SMotionSoundDesc MakeDescription(float rpmScale, bool inMemory);
    // False when the layered sound refuses the description.
    bool Create(float rpmScale);
    bool IsCreated() const { return m_created; }

    // The simulated engine speed and gear for the frame (the wreck's engine stops).
    void Simulate(const SFrame& frame, const std::vector<CContainerGear_>& gears);
    // One command to the layers: the mode, the engine speed and gear, the vehicle's place.
    void Send(int32_t mode, const vantor::core::vector3df& position);

    int32_t GetTargetRpm() const { return m_targetRpm; }
    int32_t GetRpm() const { return m_rpm; }
    int32_t GetGear() const { return m_gear; }
    int32_t GetShiftCounter() const { return m_shiftCounter; }
    void SetTargetRpm(int32_t rpm) { m_targetRpm = rpm; }
    void SetRpm(int32_t rpm) { m_rpm = rpm; }
    void SetGear(int32_t gear) { m_gear = gear; }
    const CMotionSoundLayers& GetLayers() const { return m_layers; }

private:
    // The player's engine: throttle, bands, gears.
    float SimulatePlayer(const SFrame& frame, const std::vector<CContainerGear_>& gears);
    static float BandRise(float rpm);

    CMotionSoundLayers m_layers;
    bool m_created = false;
    int32_t m_targetRpm = 0;
    int32_t m_rpm = 0;
    int32_t m_gear = 1;
    int32_t m_shiftCounter = 0;
    float m_previousThrottle = 0.0f;
};

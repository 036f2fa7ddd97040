#pragma once

#include "Objects/IComponent.h"

#include <array>
#include <cstdint>

class CGameObject;

// What every vehicle behaviour shares: its state (stopped, following, driving a path, occupied, driven by the
// host...) and the values a level script tunes with a blend (speed, follow distance, yaw and steering limits).
// A level script finds a vehicle as the first component of an object that is one of these.
class CVehicleComponent : public IComponent {
public:
    // The states a vehicle can be in; SetState takes 0 to kStateCount - 1.
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_STOPPED = 1,
        STATE_FOLLOW_OBJECT = 3,
        STATE_FOLLOW_OBJECT_ON_PATH = 4,
        STATE_DRIVE_WAYPOINTS = 6,
        STATE_OCCUPIED = 7,
        STATE_HOST_DRIVEN = 11,
    };
    static constexpr int32_t kStateCount = 14;

    // The values a script tunes, by index.
    enum EParameter : int32_t {
        PARAM_MAX_SPEED = 0,
        PARAM_FOLLOW_DISTANCE = 1,
        PARAM_YAW_LIMITS_ON = 2,
        PARAM_MIN_YAW = 3,
        PARAM_MAX_YAW = 4,
        PARAM_STEERING_MAX = 5,
        PARAM_STEERING_SPEED = 6,
        PARAM_COUNT = 7,
    };
    // A value that moves linearly from current to target over blend seconds; while a blend runs the value
    // reached is current + elapsed / blend × (target − current).
    struct SBlendedValue {
        float current = 0.0f;
        float target = 0.0f;
        float elapsed = 0.0f;
        float blend = 0.0f;
    };

    explicit CVehicleComponent(CGameObject* owner) : IComponent(owner) {}

    // Advances the blends of the tuned values.
    void Update(int elapsedMs) override;

    // A state outside 0..13, or the current one, is ignored; otherwise the previous state and the parameter
    // are kept and the time in state starts again.
    void SetState(int32_t state, int32_t parameter);
    int32_t GetState() const { return m_state; }
    int32_t GetPreviousState() const { return m_previousState; }
    int32_t GetStateParameter() const { return m_stateParameter; }
    int32_t GetTimeInState() const { return m_timeInStateMs; }

    // Sets a tuned value at once (blend of 0 ms or less) or over the blend, starting from the value reached so
    // far. An index outside the table is ignored.
    void SetParameter(int32_t index, float value, int32_t blendMs);
    // The value reached now; 0 for an index outside the table.
    float GetParameter(int32_t index) const;
    const SBlendedValue& GetParameterRecord(int32_t index) const { return m_parameters.at(index); }
    void AdvanceParameters(float seconds);

    // Occupied is state 7; leaving it goes back to state 0. The car's interactive leaves the player's range.
    void SetOccupied(bool occupied);
    bool IsOccupied() const { return m_state == STATE_OCCUPIED; }
    // Whether the character may take the seat (0 driver, other gunner); every seat by default.
    virtual bool CanEnterSeat(const CGameObject* character, int32_t seat) const;

    // Marked when a host changes what the peers must copy.
    void MarkForReplication() { m_replicate = true; }
    bool IsMarkedForReplication() const { return m_replicate; }

    // The first vehicle behaviour among the object's components, or null.
    static CVehicleComponent* FindOn(const CGameObject* object);

private:
    std::array<SBlendedValue, PARAM_COUNT> m_parameters{};
    int32_t m_state = STATE_IDLE;
    int32_t m_previousState = STATE_IDLE;
    int32_t m_stateParameter = 0;
    int32_t m_timeInStateMs = 0;
    bool m_replicate = false;
};

#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Physics/CVehicleChassis.h"

#include <array>
#include <cstdint>
#include <memory>

class CDataStream;
class CGameObject;
class CZone;
class GameMpManager;

// What every drivable wheeled vehicle shares: its chassis on the raycast vehicle (built by the concrete vehicle,
// owned and put into the world here), the driver and gunner seats and their rule, the chassis' collision pair, the
// behaviour state and sub-state with their parameters, the drive inputs, the values a level script tunes with a
// ramp (speed limit, follow distance, yaw and steering limits), the body snapshot peers exchange, and the save
// and load of all of it. A level script finds a vehicle as the first component of an object that is one of these.
class CVehicleComponent : public IComponent {
public:
    // The states a vehicle can be in; SetState takes 0 to kStateCount - 1.
    enum EState : int32_t {
        STATE_IDLE = 0,
        STATE_STOPPED = 1,
        STATE_CHASE = 2,
        // Attacks the target from a distance.
        STATE_FOLLOW_OBJECT = 3,
        STATE_FOLLOW_OBJECT_ON_PATH = 4,
        STATE_ROAM = 5,
        STATE_DRIVE_WAYPOINTS = 6,
        STATE_OCCUPIED = 7,
        STATE_UNSTUCK_TURNING = 8,
        STATE_UNSTUCK_REVERSING = 9,
        STATE_WRECKED = 10,
        STATE_HOST_DRIVEN = 11,
        STATE_PURSUE = 12,
        // Driven from outside: nothing of its own.
        STATE_EXTERNAL = 13,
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
    // A value that moves linearly from value to target over duration seconds; while it runs the reading is
    // value + elapsed / duration × (target − value).
    struct SRampedValue {
        float value = 0.0f;
        float target = 0.0f;
        float elapsed = 0.0f;
        float duration = 0.0f;

        float Reading() const { return duration == 0.0f ? value : value + elapsed / duration * (target - value); }
        // Moves elapsed on by the seconds; a ramp that reaches its duration lands on its target and stops.
        void Advance(float seconds);
    };

    // A vehicle multiplayer sessions also collide with the players' group.
    static constexpr uint16_t kSessionMaskBit = 0x4000;
    // The bytes SaveState writes.
    static constexpr int32_t kSavedBytes = 249;

    explicit CVehicleComponent(CGameObject* owner);
    ~CVehicleComponent() override;

    // Advances the ramps.
    void Update(int elapsedMs) override;
    // Into the dynamics world: body (its mask with 0x0100 when not 0) and vehicle action, each once.
    void OnSceneNodeLoaded() override;
    void OnSceneNodeUnloaded() override;
    bool HasNoSaveState() const override { return false; }
    void SaveState(CDataStream& stream) override;
    // A record shorter than kSavedBytes is refused with a log line and leaves the vehicle as it was.
    void LoadState(CDataStream& stream) override;

    // A state outside 0..13, or the current one, is ignored; otherwise the previous state is kept, the parameter
    // taken and the sub-state starts at 0.
    virtual void SetState(int32_t state, int32_t parameter);
    // A sub-state other than the current one: the previous one is kept and the parameter taken.
    virtual void SetSubState(int32_t subState, int32_t parameter);
    int32_t GetState() const { return m_state; }
    int32_t GetPreviousState() const { return m_previousState; }
    int32_t GetStateParameter() const { return m_stateParameter; }
    int32_t GetSubState() const { return m_subState; }
    int32_t GetPreviousSubState() const { return m_previousSubState; }
    int32_t GetSubStateParameter() const { return m_subStateParameter; }
    int32_t GetTimeInState() const { return m_timeInStateMs; }

    // Moves the vehicle to the object's position and rotation (PlaceAt); nothing for none.
    virtual void PlaceAtObject(const CGameObject* object);
    // Moves the vehicle there, standing; nothing in the base.
    virtual void PlaceAt(const vantor::core::vector3df& /*position*/, const vantor::core::quaternion& /*rotation*/) {}
    // Hooks of the concrete vehicle.
    virtual void OnAddedToWorld() {}
    virtual void OnRemovedFromWorld() {}
    virtual void OnDestroyed() {}
    // Takes the vehicle's own parts into the zone the vehicle moved to; nothing in the base.
    virtual void MovePartsToZone(CZone* /*zone*/) {}

    // The drive inputs, stored; a concrete vehicle clamps them.
    virtual void SetEngineForce(float force) { m_engineForce = force; }
    virtual void SetBrake(float brake) { m_brake = brake; }
    float GetEngineForce() const { return m_engineForce; }
    float GetBrake() const { return m_brake; }
    float GetSteering() const { return m_steering; }
    void SetSteering(float steering) { m_steering = steering; }

    // Sets a tuned value at once (blend of 0 ms or less) or over the blend, starting from the reading so far. An
    // index outside the table is ignored.
    void SetParameter(int32_t index, float value, int32_t blendMs);
    // The reading now; 0 for an index outside the table.
    float GetParameter(int32_t index) const;
    const SRampedValue& GetParameterRecord(int32_t index) const { return m_ramps.at(index); }
    void AdvanceParameters(float seconds);

    // Occupied is state 7; leaving it goes back to state 0. The car's interactive leaves the player's range.
    void SetOccupied(bool occupied);
    bool IsOccupied() const { return m_state == STATE_OCCUPIED; }
    // Whether the character may take the seat (0 driver, other gunner): not when that seat is taken; otherwise
    // the other seat decides: empty, or held by the character's team.
    bool CanEnterSeat(const CGameObject* character, int32_t seat) const;
    CGameObject* GetDriver() const { return m_driver.Get(); }
    CGameObject* GetGunner() const { return m_gunner.Get(); }
    // The player objects a session seated (0 driver, 1 gunner); null for an empty seat or another index.
    CGameObject* GetSeatOccupant(int32_t seat) const;
    void SetSeatOccupant(int32_t seat, const CGameObject* occupant);

    // The body's state for the next simulation of the vehicle, 80 bytes, floats least significant byte first:
    // position (4 floats, the fourth 0), rotation (x, y, z, w), linear and angular velocity (4 floats each, the
    // fourth 0), engine force and brake (as 32-bit values), 8 bytes 0 (VehicleKinematicState.cpp).
    static constexpr size_t kKinematicStateSize = 80;
    void GetKinematicState(uint8_t* out) const;
    // A state with a value that is not finite, or a rotation of no length, is refused (logged, false).
    bool SetKinematicState(const uint8_t* state);
    // The session's respawn delay of the vehicle (ms); 0 in the base.
    virtual int32_t GetRespawnDelay() const { return 0; }
    // Back at the spawn position and rotation; nothing in the base.
    virtual void ResetToSpawn() {}
    // The vehicle's team (0 none) and the matching collision; nothing in the base.
    virtual void SetVehicleTeam(int32_t /*team*/) {}

    // The chassis' collision pair, kept for RestoreCollisionFilter when asked; written into the body's proxy at
    // once when it is in the world, else used when it joins.
    void SetCollisionFilter(uint16_t group, uint16_t mask, bool keep);
    void RestoreCollisionFilter();
    // Takes the body (bit 0) and the vehicle action (bit 1) out of the world, each when it is in.
    void RemoveFromWorld(uint32_t bits);
    void GetBodyState(SVehicleBodyState& out) const;
    // Places the chassis there with the velocities, takes engine force and brake, refreshes the wheels and wakes it.
    void SetBodyState(const SVehicleBodyState& state);
    const CVehicleChassis* GetChassis() const { return m_chassis.get(); }

    // Marked when a host changes what the peers must copy.
    void MarkForReplication() { m_replicate = true; }
    bool IsMarkedForReplication() const { return m_replicate; }

    // The session's vehicle messages (bodies after the type byte, big-endian). Writers answer false when they wrote
    // nothing; readers answer false when they refused the message, which then changed nothing (one log line).
    // 89: the live state, or the last received one relayed; 90: the whole state with the seats and the zone; 147:
    // the gun, relayed or from the local gun. The base writes and reads nothing.
    virtual bool WriteStateMessage(const GameMpManager& /*session*/, CDataStream& /*out*/) const { return false; }
    virtual bool WriteRecordedStateMessage(const GameMpManager& /*session*/, CDataStream& /*out*/) const {
        return false;
    }
    virtual bool ReadStateMessage(GameMpManager& /*session*/, int32_t /*time*/, CDataStream& /*in*/) { return false; }
    virtual bool WriteFullStateMessage(const GameMpManager& /*session*/, CDataStream& /*out*/) const { return false; }
    virtual bool ReadFullStateMessage(GameMpManager& /*session*/, CDataStream& /*in*/) { return false; }
    virtual bool WriteGunMessage(const GameMpManager& /*session*/, CDataStream& /*out*/) const { return false; }
    virtual bool WriteGunMessageFromModel(const GameMpManager& /*session*/, CDataStream& /*out*/) const {
        return false;
    }
    virtual bool ReadGunMessage(GameMpManager& /*session*/, int32_t /*time*/, CDataStream& /*in*/) { return false; }

    // The first vehicle behaviour among the object's components, or null.
    static CVehicleComponent* FindOn(const CGameObject* object);

protected:
    std::unique_ptr<CVehicleChassis> m_chassis;
    ObjectHandle m_driver;
    ObjectHandle m_gunner;
    ObjectHandle m_seatOccupants[2];
    float m_engineForce = 0.0f;
    float m_brake = 0.0f;
    float m_steering = 0.0f;
    float m_frameStartSteering = 0.0f;
    int32_t m_pathIndex = 0;
    float m_targetParameter = 0.0f;

private:
    std::array<SRampedValue, PARAM_COUNT> m_ramps{};
    int32_t m_state = STATE_IDLE;
    int32_t m_previousState = STATE_IDLE;
    int32_t m_stateParameter = 0;
    int32_t m_subState = 0;
    int32_t m_previousSubState = 0;
    int32_t m_subStateParameter = 0;
    int32_t m_timeInStateMs = 0;
    bool m_replicate = false;
};

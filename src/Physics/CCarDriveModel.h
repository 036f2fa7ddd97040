#pragma once

#include "vantor/core/vector3d.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CCarPhysicsTables;

// Everything the drive model keeps for one car. The car's own frame: x lateral (toward wheels 0 and 2), y up,
// z forward; metres per second unless a field says otherwise; forces in newtons, loads in kilograms. Front and
// rear name the two axles: wheels 0 and 1 are the front wheels, 2 and 3 the rear ones.
struct SCarDriveState {
    // Driver inputs
    float throttle = 0.0f; // 0..maximum throttle
    float maxThrottle = 100.0f;
    float brake = 0.0f;    // 0..100
    float steering = 0.0f; // radians, positive toward +x
    uint32_t driveFlags = 0;
    // Engine and gearbox
    int32_t gear = 1;       // 0 reverse, 1 the first forward gear
    int32_t shiftTimer = 0; // ms: positive while shifting up, negative while shifting down
    int32_t rpm = 0;
    float engineTorque = 0.0f;
    // Speeds
    float bodySpeed = 0.0f; // km/h along the car, signed
    float driveWheelSpeed = 0.0f;
    float frontRimSpeed = 0.0f;
    float rearRimSpeed = 0.0f;
    vantor::core::vector3df localVelocity;
    float yawRate = 0.0f; // radians per second
    float lateralSlip = 0.0f; // the rear axle's sideways speed
    float bodySlipAngle = 0.0f;
    float steerCos = 1.0f;
    float steerSin = 0.0f;
    // Grip
    std::array<float, 4> wheelGrip{};
    std::array<float, 4> wheelDrag{};
    float frontGrip = 0.0f;
    float rearGrip = 0.0f;
    float meanSurfaceDrag = 0.0f;
    // Forces of the step. Gravity per axle: lateral, vertical, along the car.
    vantor::core::vector3df frontGravity;
    vantor::core::vector3df rearGravity;
    vantor::core::vector3df frontLongitudinal;
    vantor::core::vector3df rearLongitudinal;
    float frontLateral = 0.0f;
    float rearLateral = 0.0f;
    vantor::core::vector3df drag;
    vantor::core::vector3df frontRolling;
    vantor::core::vector3df rearRolling;
    vantor::core::vector3df surfaceDrag;
    float frontSidePull = 0.0f;
    float rearSidePull = 0.0f;
    // Each axle's tyre forces after the friction circle, the sum of every force and its yaw moment.
    vantor::core::vector3df frontTotal;
    vantor::core::vector3df rearTotal;
    vantor::core::vector3df totalForce;
    float totalTorque = 0.0f;
    // Handed over by collisions (world frame), used by the next step.
    vantor::core::vector3df frontImpulse;
    vantor::core::vector3df rearImpulse;
    // Loads
    std::array<float, 4> wheelLoad{};
    std::array<float, 2> slip{};      // front, rear: how far the demand exceeded the grip, 0..1
    float lateralLoadTransfer = 0.0f; // kilograms moved toward the wheels 1 and 3
    // State: this step's flags and the last step's
    uint32_t stateFlags = 0;
    uint32_t previousStateFlags = 0;
    int32_t airTimeMs = 0;
    int32_t landingAirTimeMs = 0;
    // Step times
    int32_t stepMs = 0;
    float stepSeconds = 0.0f;
    int32_t stepsPerSecond = 0;
    float referenceStep = -1.0f; // seconds of the previous step, -1 until the first

    bool operator==(const SCarDriveState&) const = default;
};

// The per-step simulation of a car in its own frame: engine speed and torque, the automatic gearbox, the
// drivetrain and its split between the axles, brakes and engine braking, tyre forces within a friction circle
// shaped by a tyre curve per ground surface, wheel loads with load transfer, yaw and the integration of the
// car's velocity. It does not use the physics world. Each part of a step is an operation of its own; the car
// simulation (CCarSimulation) calls them in order around the wheel contact and the body's move.
class CCarDriveModel {
public:
    // Drive flags, written by the driver
    static constexpr uint32_t kAccelerator = 1u << 0;
    static constexpr uint32_t kBrakePedal = 1u << 1;
    static constexpr uint32_t kReverseGear = 1u << 5;
    // State flags
    static constexpr uint32_t kFrontOverGrip = 1u << 0;
    static constexpr uint32_t kRearOverGrip = 1u << 1;
    // The body ran into the level in this step.
    static constexpr uint32_t kImpact = 1u << 12;
    static constexpr uint32_t kReversing = 1u << 13;
    static constexpr uint32_t kFrontInAir = 1u << 14;
    static constexpr uint32_t kRearInAir = 1u << 15;
    static constexpr uint32_t kSliding = 1u << 16;
    static constexpr uint32_t kLanded = 1u << 26;
    static constexpr float kGravity = 9.80665f;
    static constexpr float kKmhToMetresPerSecond = 0.2777778f;
    // The steering limit at or above 320 km/h.
    static constexpr float kHighSpeedSteeringLimit = 0.0872665f;

    explicit CCarDriveModel(const CCarPhysicsTables& tables);

    // Gear 1, nothing pressed, standing; the next step takes its own length as the reference step.
    void Reset();

    // --- Driver operations ----------------------------------------------------------------------------

    void SetThrottle(float value);
    void SetBrake(float value);
    // Stored as given: drivers keep it within GetSteeringLimit.
    void SetSteering(float radians) { m_state.steering = radians; }
    // The largest steering angle at the current speed: the data's maximum below 10 km/h, 5 degrees from
    // 320 km/h, linear between.
    float GetSteeringLimit() const;
    // Rolling straight ahead at the speed, in the first gear whose engine speed stays below the shift-up RPM.
    void SetSpeed(float metresPerSecond);
    // Forward and reverse exchange the pedals.
    void SwapPedals();

    // --- The parts of one step, in their order --------------------------------------------------------

    // The step's times; the reverse bit follows the drive flags; the steering's cosine and sine.
    void BeginStep(int32_t stepMs);
    // Gravity per axle from the body's pitch and roll, load transfer and downforce: the wheel loads.
    void ComputeLoads(float pitch, float roll);
    // Grip and drag of each wheel from the surface under it (11: in the air).
    void ApplySurfaces(const std::array<int32_t, 4>& surfaces);
    // Engine speed from the drive wheels, the gear change under way, the torque at the throttle.
    void RunEngine();
    // Air drag, time in the air, rolling resistance, surface drag and the pull of unequal surfaces.
    void ComputeResistances();
    // Torque split, brakes and engine braking into the rim speeds, then each axle's longitudinal tyre force.
    void RunDrivetrain(float pitch);
    // Cornering forces from the slip angles, or at a crawl the yaw rate the steering gives.
    void ComputeLateralForces();
    // Each axle's tyre forces, the sum of all forces and their yaw moment.
    void SumForces();
    // Scales each axle's tyre forces back into its grip along the surface's tyre curve.
    void ApplyFrictionCircle(const std::array<int32_t, 4>& surfaces);
    // Adds the collision impulses handed over since the last step (heading: the body's yaw) and clears them.
    void ApplyCollisionImpulses(float heading);
    void UpdateYaw();
    void Integrate();
    void UpdateBodySpeed(float pitchChange);
    // After the step: the automatic gearbox starts a shift when the engine speed calls for one.
    void DecideGear();
    // Before a step: the last step's flags are kept apart, and its over-grip bits (0-7) and impact clear.
    void ClearStepFlags();

    // A collision's push on the axles (world frame), for the next step.
    void AddCollisionImpulse(const vantor::core::vector3df& front, const vantor::core::vector3df& rear);

    SCarDriveState& GetState() { return m_state; }
    const SCarDriveState& GetState() const { return m_state; }
    const CCarPhysicsTables& GetTables() const { return m_tables; }
    bool IsReversing() const { return (m_state.stateFlags & kReversing) != 0; }

private:
    // The gear as an index into the tables (a state loaded from elsewhere may hold any number).
    size_t GearIndex() const;

    const CCarPhysicsTables& m_tables;
    SCarDriveState m_state;
};

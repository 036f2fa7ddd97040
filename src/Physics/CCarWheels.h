#pragma once

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CCarBox;
class CCarPhysicsTables;

// The small, quick spring of a wheel (its tyre giving), in the wheel's own units.
struct SCarWheelSpring {
    float displacement = 0.0f;
    float speed = 0.0f;
    float stiffness = 0.0f;
    float mass = 0.2f;
    float damping = 0.0f;
    float speedLimit = 0.3f;
    float upperLimit = 0.1f;
    float lowerLimit = 0.1f; // the lowest displacement is minus this

    // One fourth-order Runge-Kutta step of the damped spring, its speed first held within the speed limit.
    void Advance(float seconds);
    void Rest() {
        displacement = 0.0f;
        speed = 0.0f;
    }
};

struct SCarWheel {
    int32_t surface = 11;
    // x, height, z in the car frame.
    vantor::core::vector3df position;
    float staticLoad = 0.0f;
    SCarWheelSpring spring;
    // The suspension's travel and its speed.
    float travel = 0.0f;
    float travelSpeed = 0.0f;
    bool onGround = true;
};

// What the suspension reacts to in a step.
struct SCarSuspensionInput {
    float stepSeconds = 0.0f;
    int32_t stepMs = 0;
    // Twice the rear axle's forward force of the step.
    float rearForce = 0.0f;
    bool accelerator = false;
    bool brake = false;
    bool reverse = false;
    bool shifting = false;
    bool bothAxlesInAir = false;
    float steering = 0.0f;
    float steeringLimit = 0.0f;
    float bodySpeed = 0.0f; // km/h
    float lateralLoadTransfer = 0.0f;
    float lateralVelocity = 0.0f;
};

// The four wheels of a car on the ground: where each stands and on what, how each axle falls while its wheels
// do not touch (rings of recent fall speeds, so that a car leaves a slope with the speed it went down it), the
// car's pitch and roll from its wheels, the suspension and small wheel springs, and the body model's visual
// height, pitch and roll. Wheels 0 and 1 are the front ones, 0 and 2 on one side.
class CCarWheels {
public:
    // The springs and static loads from the car's tables.
    void SetUp(const CCarPhysicsTables& tables);
    // Standing: every wheel on the ground, springs at rest, no visual offsets, the rings cleared.
    void Reset();
    // Puts the wheels at the box's wheel points, standing there.
    void Place(const CCarBox& box);

    // After the box's probes: each wheel on its probed ground or falling with its axle (state flags 14 and 15,
    // the axles in the air, follow); the first contact takes the probes as they are. verticalGravity is the sum
    // of the axles' vertical gravity (negative), referenceStep the last step's seconds.
    void Contact(const CCarBox& probes, float referenceStep, float verticalGravity, float mass, bool first,
                 uint32_t& stateFlags);
    // The car's pitch (positive nose down) and roll from the wheels' positions; the previous ones are kept.
    void UpdatePitchAndRoll();
    // The springs' answer to the step's forces and steering, the travel of each wheel and the body model's
    // visual height, pitch and roll.
    void MoveSuspension(const SCarSuspensionInput& input, const CCarPhysicsTables& tables);
    // A knock at a ground corner: that wheel springs up, the other axle's wheels down (amount 0..1).
    void Bump(int corner, float amount);

    std::array<SCarWheel, 4> wheels{};
    // Fall speeds (metres per second, down) of the front and the rear axle.
    std::array<std::array<float, 4>, 2> fallRing{};
    std::array<int32_t, 2> ringIndex{};
    std::array<bool, 2> ringFilled{};
    float spareFall = 0.0f;
    float meanWheelHeight = 0.0f;
    float meanProbeHeight = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float previousPitch = 0.0f;
    float previousRoll = 0.0f;
    // The body model's offsets: its height, the pitch and roll its wheels give it, and the dive and lean of
    // accelerating, braking and cornering.
    float visualHeight = 0.0f;
    float visualPitchTarget = 0.0f;
    float visualRollTarget = 0.0f;
    float visualPitchOffset = 0.0f;
    float visualRollOffset = 0.0f;
    int32_t msSinceGearShift = 250;
    float previousRearForce = 0.0f;

private:
    void UpdateVisualOffsets(const SCarSuspensionInput& input);
};

// Pitch (positive nose down) and roll of four wheel positions.
void CarPitchAndRoll(const std::array<vantor::core::vector3df, 4>& wheels, float& pitch, float& roll);

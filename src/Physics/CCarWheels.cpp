/*
 * Keeps a car's four wheels on the probed ground or lets them fall by axle, and derives from them
 * the body's pitch and roll and the model's visual movement. In each step Contact sets wheel
 * heights, surfaces and in-air flags, UpdatePitchAndRoll reads the new positions, and
 * MoveSuspension runs the springs and the visual offsets. Bump only adds spring speed, which takes
 * effect when MoveSuspension next advances the springs. Fall speeds are in metres per second and
 * heights in scene units, 100 to the metre. SetUp must run before MoveSuspension, which divides by
 * each wheel's static load.
 */
#include "Physics/CCarWheels.h"

#include "Physics/CCarBox.h"
#include "Physics/CCarDriveModel.h"
#include "Physics/CCarPhysicsTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

// The value held within low..high; high wins when the limits cross.
float Within(float value, float low, float high) {
    // Unlike std::clamp, this stays defined when low exceeds high, which matters for limits that
    // come from car data.
    return std::min(std::max(value, low), high);
}

bool SameSign(float a, float b) {
    // Zero counts as having no sign, so the result is false if either value is zero.
    return (a > 0.0f && b > 0.0f) || (a < 0.0f && b < 0.0f);
}

// Moves the value toward the target by at most the step.
float Toward(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

vector3df Normalised(vector3df v) {
    const float length = v.getLength();
    // A zero vector comes back unchanged instead of being divided by zero; CarPitchAndRoll then
    // reads it as level.
    return length > 0.0f ? v / length : v;
}

} // namespace

void CarPitchAndRoll(const std::array<vector3df, 4>& wheels, float& pitch, float& roll) {
    const vector3df forward = Normalised((wheels[0] + wheels[1]) - (wheels[2] + wheels[3]));
    const vector3df side = Normalised((wheels[1] + wheels[3]) - (wheels[0] + wheels[2]));
    // Half pi minus the arc cosine is the arc sine: a unit forward vector with Y = -0.1 gives a
    // pitch of about 0.1 radians, nose down. The clamp keeps rounding just past 1 from turning the
    // result into NaN.
    pitch = kHalfPi - std::acos(std::clamp(-forward.Y, -1.0f, 1.0f));
    // Positive when wheels 1 and 3 stand higher than wheels 0 and 2.
    roll = kHalfPi - std::acos(std::clamp(side.Y, -1.0f, 1.0f));
}

void SCarWheelSpring::Advance(float seconds) {
    // Pushes and bumps add to the speed without a limit of their own, so it is held here before
    // integrating. Displacement is not limited here; MoveSuspension does that afterwards.
    speed = std::clamp(speed, -speedLimit, speedLimit);
    const auto acceleration = [&](float x, float v) { return -stiffness / mass * x - damping / mass * v; };
    const float h = seconds;
    const float x1 = displacement;
    const float v1 = speed;
    const float a1 = acceleration(x1, v1);
    const float x2 = x1 + v1 * h * 0.5f;
    const float v2 = v1 + a1 * h * 0.5f;
    const float a2 = acceleration(x2, v2);
    const float x3 = x1 + v2 * h * 0.5f;
    const float v3 = v1 + a2 * h * 0.5f;
    const float a3 = acceleration(x3, v3);
    const float x4 = x1 + v3 * h;
    const float v4 = v1 + a3 * h;
    const float a4 = acceleration(x4, v4);
    // The displacement is advanced by the weighted mean of the four speeds and the speed by that
    // of the four accelerations, the two middle samples counting double.
    displacement = x1 + h / 6.0f * (v1 + 2.0f * v2 + 2.0f * v3 + v4);
    speed = v1 + h / 6.0f * (a1 + 2.0f * a2 + 2.0f * a3 + a4);
}

void CCarWheels::SetUp(const CCarPhysicsTables& tables) {
    const CComponentCarPhysics& data = tables.GetData();
    for (size_t i = 0; i < wheels.size(); ++i) {
        SCarWheelSpring& spring = wheels[i].spring;
        spring.stiffness = data.wheelSpringStiffness;
        spring.damping = data.wheelSpringDamping;
        spring.upperLimit = data.wheelSpringUpperLimit;
        spring.lowerLimit = data.wheelSpringLowerLimit;
        // These are copies, so a change in the tables reaches the wheels only through another
        // SetUp. The spring's mass and speed limit keep their defaults.
        wheels[i].staticLoad = tables.staticWheelLoad[i];
    }
}

// Wheel positions, surfaces, pitch and roll keep their values; Place or a first Contact renews the
// positions.
void CCarWheels::Reset() {
    for (SCarWheel& wheel : wheels) {
        wheel.onGround = true;
        wheel.spring.Rest();
        wheel.travel = 0.0f;
        wheel.travelSpeed = 0.0f;
    }
    fallRing = {};
    ringIndex = {};
    ringFilled = {};
    spareFall = 0.0f;
    visualHeight = 0.0f;
    visualPitchTarget = 0.0f;
    visualRollTarget = 0.0f;
    visualPitchOffset = 0.0f;
    visualRollOffset = 0.0f;
    // The force-change tests ask for more than 250, so they open only after one further step has
    // added its time.
    msSinceGearShift = 250;
    previousRearForce = 0.0f;
}

void CCarWheels::Place(const CCarBox& box) {
    for (size_t i = 0; i < wheels.size(); ++i) {
        wheels[i].position = box.wheelPoints[i];
    }
    meanWheelHeight = box.position.Y;
    meanProbeHeight = box.position.Y;
}

void CCarWheels::Contact(const CCarBox& probes, float referenceStep, float verticalGravity, float mass, bool first,
                         uint32_t& stateFlags) {
    float wheelSum = 0.0f;
    float probeSum = 0.0f;
    if (first) {
        // The first contact stands the wheels on whatever the deep probes found.
        for (size_t i = 0; i < wheels.size(); ++i) {
            wheels[i].position = probes.wheelPoints[i];
            wheels[i].surface = probes.wheelSurface[i];
            wheels[i].onGround = wheels[i].surface != CCarPhysicsTables::kSurfaceInAir;
            wheelSum += wheels[i].position.Y;
        }
        // Clearing the rings drops any earlier fall speed. The in-air flags are not touched on
        // this path, even for a wheel that found no ground.
        fallRing = {};
        ringIndex = {};
        ringFilled = {};
        meanWheelHeight = wheelSum / 4.0f;
        meanProbeHeight = meanWheelHeight;
        return;
    }
    const float t = referenceStep;
    const std::array<uint32_t, 2> inAirFlag = {CCarDriveModel::kFrontInAir, CCarDriveModel::kRearInAir};
    std::array<float, 2> fall{};
    for (size_t axle = 0; axle < 2; ++axle) {
        // A reference into the ring, so gravity accumulates in the axle's current slot from step
        // to step.
        float& speed = fallRing[axle][static_cast<size_t>(ringIndex[axle])];
        const float airFactor = (stateFlags & inAirFlag[axle]) != 0 ? 1.5f : 1.0f;
        // Gravity is negative, so this raises the downward speed: at -9.8 N per kilogram and 0.02
        // s it adds 0.196 m/s, or 0.294 for an axle already in the air.
        speed -= verticalGravity / mass * t * airFactor;
        fall[axle] = t * speed * 100.0f;
    }
    std::array<float, 4> before{};
    for (size_t i = 0; i < wheels.size(); ++i) {
        SCarWheel& wheel = wheels[i];
        const vector3df& probe = probes.wheelPoints[i];
        const float f = fall[i / 2];
        // Height of the wheel above its probed ground, negative when the ground has risen above
        // it.
        const float d = wheel.position.Y - probe.Y;
        before[i] = wheel.position.Y;
        wheel.position.X = probe.X;
        wheel.position.Z = probe.Z;
        // On the ground when this step's fall reaches it, or all but reaches it.
        wheel.onGround = d < f || (SameSign(d, f) && t * 80.0f > std::fabs(d - f));
        if (wheel.onGround) {
            wheel.position.Y = probe.Y;
            wheel.surface = probes.wheelSurface[i];
        } else {
            wheel.position.Y -= f;
            wheel.surface = CCarPhysicsTables::kSurfaceInAir;
        }
        wheelSum += wheel.position.Y;
        probeSum += probe.Y;
    }
    for (size_t axle = 0; axle < 2; ++axle) {
        const size_t first = axle * 2;
        const bool bothDown = wheels[first].onGround && wheels[first + 1].onGround;
        const bool anyDown = wheels[first].onGround || wheels[first + 1].onGround;
        std::array<float, 4>& ring = fallRing[axle];
        // The drop is divided by t, so a zero step must not get here. With only one wheel down the
        // ring does not advance.
        if (bothDown && t > 0.0f) {
            // The axle's fall speed is what its wheels went down in this step.
            ringIndex[axle] = (ringIndex[axle] + 1) % 4;
            const float dropped =
                ((before[first] - wheels[first].position.Y) + (before[first + 1] - wheels[first + 1].position.Y)) *
                0.5f;
            float& slot = ring[static_cast<size_t>(ringIndex[axle])];
            // A drop of 2 units in 0.02 s gives 1 m/s; driving uphill gives a negative speed, with
            // which the car then leaves a crest.
            slot = dropped / 100.0f / t;
            if (ringFilled[axle]) {
                // Once the ring is full, the new slot takes the mean of all four, itself included,
                // which smooths out bumps in the ground.
                slot = (ring[0] + ring[1] + ring[2] + ring[3]) / 4.0f;
            }
            // The index moves before writing, so after a reset the first measurement goes to slot
            // 1 and the ring counts as full after the third.
            if (ringIndex[axle] == 3) {
                ringFilled[axle] = true;
            }
        }
        if (anyDown) {
            stateFlags &= ~inAirFlag[axle];
        } else if ((stateFlags & inAirFlag[axle]) == 0) {
            // Leaving the ground: both axles of a car in the air fall together.
            float& current = ring[static_cast<size_t>(ringIndex[axle])];
            // The first axle to leave stores its speed in spareFall and the second takes it over.
            // If both leave in one step, the rear takes the front's, because the front axle is
            // handled first and has already set its flag.
            if ((stateFlags & inAirFlag[1 - axle]) != 0) {
                current = spareFall;
            } else {
                spareFall = current;
            }
            const float speed = current;
            // The ring restarts at slot 0 with the take-off speed, which gravity then builds on
            // until the axle lands.
            ringIndex[axle] = 0;
            ring[0] = speed;
            ringFilled[axle] = false;
            stateFlags |= inAirFlag[axle];
        }
    }
    meanWheelHeight = wheelSum / 4.0f;
    meanProbeHeight = probeSum / 4.0f;
}

void CCarWheels::UpdatePitchAndRoll() {
    // Call this once per step: a second call would make the previous angles equal to the current
    // ones, and Step uses their difference.
    previousPitch = pitch;
    previousRoll = roll;
    CarPitchAndRoll({wheels[0].position, wheels[1].position, wheels[2].position, wheels[3].position}, pitch, roll);
}

void CCarWheels::MoveSuspension(const SCarSuspensionInput& in, const CCarPhysicsTables& tables) {
    const CComponentCarPhysics& data = tables.GetData();
    const float force = in.rearForce;
    // The body dives and squats with the axles' pushes.
    if (!in.bothAxlesInAir && ((in.accelerator && !in.reverse && !in.shifting) || in.brake)) {
        const float change = force - previousRearForce;
        if (force <= -5.0f || force >= 5.0f || (in.brake && change < -0.2f) ||
            (in.accelerator && change > 0.2f && msSinceGearShift > 250)) {
            // The push saturates at a force of 0.2, so a force of 5 or more gives the full 0.1,
            // while 0.1 gives 0.05. A positive force speeds the rear springs upward and the front
            // ones downward.
            const float push = std::clamp(force / 0.2f, -1.0f, 1.0f) * 0.1f;
            wheels[2].spring.speed += push;
            wheels[3].spring.speed += push;
            wheels[0].spring.speed -= push;
            wheels[1].spring.speed -= push;
        }
    }
    // And leans away from the steering.
    const float steer = std::fabs(in.steering);
    // The expression equals steer / limit, so steering below a tenth of the limit causes no lean;
    // a zero limit is kept out of the division.
    if (in.steeringLimit > 0.0f && 1.0f - (in.steeringLimit - steer) / in.steeringLimit > 0.1f) {
        const float halfUndersteer = static_cast<float>(data.steeringUndersteerSpeed) * 0.5f;
        const float speedShare =
            halfUndersteer > 0.0f ? std::min(1.0f, std::fabs(in.bodySpeed) / halfUndersteer) : 1.0f;
        // Half the steering limit at or above half the understeer speed gives 0.5 * 0.25 = 0.125.
        // It is added in every step whatever its length, and the spring's speed limit bounds the
        // sum.
        const float push = std::min(0.25f, steer / in.steeringLimit * 0.25f * speedShare);
        const std::array<size_t, 2> leaning =
            in.steering < 0.0f ? std::array<size_t, 2>{1, 3} : std::array<size_t, 2>{0, 2};
        for (const size_t wheel : leaning) {
            wheels[wheel].spring.speed += push;
        }
    }
    const float t = in.stepSeconds;
    std::array<vector3df, 4> raised{};
    float heightSum = 0.0f;
    for (size_t i = 0; i < wheels.size(); ++i) {
        SCarWheel& wheel = wheels[i];
        // A wheel in the air keeps its travel and displacement; spring pushes it received
        // meanwhile act once it is down.
        if (wheel.onGround) {
            wheel.spring.Advance(t);
            // The constant term pulls the travel below zero until the spring balances it: a static
            // load of 300 and a stiffness of 5 settle at -0.0980665 * 300 / 1000, about -0.029.
            // The travel then moves with the speed just updated.
            wheel.travelSpeed += (wheel.travel * data.springStiffness * -200.0f / wheel.staticLoad +
                                  wheel.travelSpeed * data.springDamping * -0.1f - 0.0980665f) *
                                 t;
            wheel.travel += wheel.travelSpeed * t;
        }
        wheel.travel = Within(wheel.travel, -data.compressionLimit, data.extensionLimit);
        wheel.spring.displacement =
            Within(wheel.spring.displacement, -wheel.spring.lowerLimit, wheel.spring.upperLimit);
        const float lift = wheel.travel + wheel.spring.displacement;
        heightSum += lift;
        raised[i] = wheel.position + vector3df(0.0f, lift, 0.0f);
    }
    visualHeight = heightSum / 4.0f;
    CarPitchAndRoll(raised, visualPitchTarget, visualRollTarget);
    // This must run before the two assignments below, because it compares against the previous
    // rear force and the time since the last gear shift.
    UpdateVisualOffsets(in);
    previousRearForce = force;
    msSinceGearShift = in.shifting ? 0 : msSinceGearShift + in.stepMs;
}

void CCarWheels::UpdateVisualOffsets(const SCarSuspensionInput& in) {
    constexpr float kPitchLimit = 0.05235988f; // 3 degrees
    constexpr float kRollLimit = 0.0872665f;   // 5 degrees
    const float ms = static_cast<float>(in.stepMs);
    // At this rate the offset goes from zero to its limit in 300 ms.
    const float pitchStep = 0.00017453294f * ms;
    const float change = in.rearForce - previousRearForce;
    const bool driven = (in.accelerator && !in.reverse) || in.brake;
    if (driven && (in.rearForce <= -5.0f || (in.brake && change <= -0.2f))) {
        visualPitchOffset -= pitchStep;
    } else if (driven && (in.rearForce >= 5.0f || (in.accelerator && change >= 0.2f && msSinceGearShift > 250))) {
        visualPitchOffset += pitchStep;
    } else {
        // Without a pedal or a strong enough force the offset returns to zero at the same rate.
        visualPitchOffset = Toward(visualPitchOffset, 0.0f, pitchStep);
    }
    visualPitchOffset = std::clamp(visualPitchOffset, -kPitchLimit, kPitchLimit);

    const float rollStep = 0.00069813174f * ms;
    if (std::fabs(in.lateralLoadTransfer) > 1.0f) {
        // The lean opposes the load transfer: 500 aims at about -0.052 radians, and the limit is
        // reached near 833. At the step's rate, going from zero to the limit takes 125 ms.
        const float target = std::clamp(-in.lateralLoadTransfer * 0.000104719766f, -kRollLimit, kRollLimit);
        visualRollOffset = Toward(visualRollOffset, target, rollStep);
    } else if (in.lateralVelocity == 0.0f) {
        visualRollOffset = Toward(visualRollOffset, 0.0f, rollStep);
    }
    visualRollOffset = std::clamp(visualRollOffset, -kRollLimit, kRollLimit);
}

void CCarWheels::Bump(int corner, float amount) {
    // A corner outside 0..3 is taken as the nearest valid one, so the index stays inside the
    // array.
    const size_t hit = static_cast<size_t>(std::clamp(corner, 0, 3));
    wheels[hit].spring.speed += amount * 0.1f;
    const size_t otherAxle = hit < 2 ? 2 : 0;
    // The speeds cancel out: corner 1 at amount 1 gives wheel 1 +0.1 and wheels 2 and 3 -0.05
    // each, so the body tilts without being lifted as a whole.
    wheels[otherAxle].spring.speed -= amount * 0.05f;
    wheels[otherAxle + 1].spring.speed -= amount * 0.05f;
}

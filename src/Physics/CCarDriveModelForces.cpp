// The forces of the drive model: loads, surfaces, resistances, drivetrain, tyres, yaw and integration.
#include "Physics/CCarDriveModel.h"

#include "Physics/CCarPhysicsTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

constexpr float kG = CCarDriveModel::kGravity;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;

float Sign(float value) {
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

// a / b, or 0 when b is 0.
float DivideOrZero(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

} // namespace

// Run this before ApplySurfaces, which weights grip by the wheel loads, and before RunDrivetrain,
// which consumes the forward part of gravity. The tyre forces read here are still those of the
// last step.
void CCarDriveModel::ComputeLoads(float pitch, float roll) {
    SCarDriveState& s = m_state;
    const CComponentCarPhysics& data = m_tables.GetData();
    const float m = static_cast<float>(data.mass);
    const float w = data.frontWeightShare;
    const float a = m_tables.frontAxleDistance;
    const float b = m_tables.rearAxleDistance;
    const float tf = data.frontTrack * 0.5f;
    const float tr = data.rearTrack * 0.5f;
    const float h = data.centreOfGravityHeight;
    const float z = s.localVelocity.Z;

    const auto gravity = [&](float share) {
        return vector3df(share * m * std::sin(roll) * std::fabs(std::cos(pitch)), -share * m * kG,
                         share * m * kG * std::sin(pitch));
    };
    s.frontGravity = gravity(w);
    s.rearGravity = gravity(1.0f - w);

    // Transfer by the tyre forces of the previous step.
    float u = (s.frontLongitudinal.Z + s.rearLongitudinal.Z) / kG * m * data.longitudinalLoadTransfer;
    if (IsReversing()) {
        u = -u;
    }
    const float q = DivideOrZero((s.frontLateral + s.rearLateral) / kG * m * data.lateralLoadTransfer * h,
                                 m * (a * tr + b * tf) + u * h * (tr - tf));
    const float inverseL = m_tables.inverseWheelbase;
    // Without transfer the loads follow the lever arms: 1200 kg with a = 1.0 m, b = 1.5 m and a
    // 2.5 m wheelbase puts 0.4 * 900 = 360 kg on a front wheel and 0.4 * 600 = 240 kg on a rear
    // one. A positive u moves load to the rear axle, a positive q to wheels 1 and 3.
    const float front = (m * b - u * h) * 0.5f;
    const float rear = (m * a + u * h) * 0.5f;
    s.wheelLoad = {(inverseL - q) * front, (inverseL + q) * front, (inverseL - q) * rear, (inverseL + q) * rear};
    s.lateralLoadTransfer = q * m * data.wheelbase;

    // Downforce is in kilograms like the loads and grows with the square of the speed, so the
    // direction of travel does not matter; kG turns it into newtons for the gravity vectors below.
    const float frontDown = data.frontDownforce * z * z;
    const float rearDown = data.rearDownforce * z * z;
    s.wheelLoad[0] += frontDown * 0.5f;
    s.wheelLoad[1] += frontDown * 0.5f;
    s.wheelLoad[2] += rearDown * 0.5f;
    s.wheelLoad[3] += rearDown * 0.5f;
    s.frontGravity.Y -= kG * frontDown;
    s.rearGravity.Y -= kG * rearDown;
    // A wheel cannot pull on the road.
    for (float& load : s.wheelLoad) {
        load = std::max(load, 0.0f);
    }
}

void CCarDriveModel::ApplySurfaces(const std::array<int32_t, 4>& surfaces) {
    SCarDriveState& s = m_state;
    const CComponentCarPhysics& data = m_tables.GetData();
    float dragSum = 0.0f;
    for (size_t wheel = 0; wheel < 4; ++wheel) {
        const bool front = wheel < 2;
        const int32_t surface = surfaces[wheel];
        if (surface == CCarPhysicsTables::kSurfaceInAir) {
            s.wheelGrip[wheel] = 0.0f;
            s.wheelDrag[wheel] = 0.0f;
        } else {
            s.wheelGrip[wheel] =
                (front ? data.frontGrip : data.rearGrip) * m_tables.GetSurfaceGripFactor(front, surface);
            s.wheelDrag[wheel] = m_tables.GetSurfaceDrag(surface);
        }
        dragSum += s.wheelDrag[wheel];
    }
    s.meanSurfaceDrag = dragSum / 4.0f;
    const std::array<float, 4>& p = s.wheelLoad;
    // Each wheel's grip is weighted by the load on the other wheel of its axle, so the less loaded
    // wheel counts more. Grips of 1.0 and 0.5 with loads of 300 and 100 kg give (1.0 * 100 + 0.5 *
    // 300) / 400 = 0.625 before the factor 1.05. An axle without load gets 0.
    s.frontGrip = DivideOrZero(std::fabs(s.wheelGrip[0] * p[1] + s.wheelGrip[1] * p[0]), p[0] + p[1]) * 1.05f;
    s.rearGrip = DivideOrZero(std::fabs(s.wheelGrip[2] * p[3] + s.wheelGrip[3] * p[2]), p[2] + p[3]) * 1.05f;
}

void CCarDriveModel::ComputeResistances() {
    SCarDriveState& s = m_state;
    const CComponentCarPhysics& data = m_tables.GetData();
    const vector3df& v = s.localVelocity;
    const float c = data.dragCoefficient;
    const float downforce = (data.frontDownforce + data.rearDownforce) * v.Z * v.Z;
    // Every resistance acts against the motion.
    s.drag = vector3df(-c * v.X * std::fabs(v.X), -c * v.Y * std::fabs(v.Y) - downforce, -c * v.Z * std::fabs(v.Z));

    // Cleared before the airborne return below, so a flying car does not keep the ground forces of
    // its last step on the road.
    s.frontRolling = vector3df();
    s.rearRolling = vector3df();
    s.surfaceDrag = vector3df();
    s.frontSidePull = 0.0f;
    s.rearSidePull = 0.0f;
    if ((s.stateFlags & (kFrontInAir | kRearInAir)) == (kFrontInAir | kRearInAir)) {
        s.airTimeMs += s.stepMs;
        return;
    }
    // The landed bit stands from the first step with an axle on the ground until the next such
    // step clears it. The air time is copied before it is zeroed, so the length of the jump can
    // still be read.
    s.stateFlags &= ~kLanded;
    if (s.airTimeMs != 0) {
        s.stateFlags |= kLanded;
        s.landingAirTimeMs = s.airTimeMs;
        s.airTimeMs = 0;
    }
    // Along the steered front wheels and the straight rear ones.
    const float rolling = data.rollingResistance * v.Z * 0.5f;
    s.frontRolling = vector3df(-s.steerSin * rolling, 0.0f, -s.steerCos * rolling);
    s.rearRolling = vector3df(0.0f, 0.0f, -rolling);
    s.surfaceDrag = v * -s.meanSurfaceDrag;
    // Wheels of one axle on surfaces of unequal drag pull the car toward the stickier side.
    const auto sidePull = [&](size_t first, size_t second) {
        const float difference = s.wheelDrag[first] - s.wheelDrag[second];
        if (difference == 0.0f) {
            return 0.0f;
        }
        // The pull grows with the difference in drag up to 300 and then stays level. A 700 kg axle
        // at 20 m/s with a difference of 150 gets 700 * 20 * 0.1 * 0.5 = 700 N, toward +x when the
        // first wheel drags more.
        return (s.wheelLoad[first] + s.wheelLoad[second]) * v.Z * Sign(difference) * 0.1f *
               std::min(std::fabs(difference), 300.0f) / 300.0f;
    };
    s.frontSidePull = sidePull(0, 1);
    s.rearSidePull = sidePull(2, 3);
}

// The rim speeds carry over from step to step: torque, brakes, road and slope change them, and the
// gap between rim and road then gives the tyre force. Needs this step's engine torque from
// RunEngine and gravity from ComputeLoads.
void CCarDriveModel::RunDrivetrain(float pitch) {
    SCarDriveState& s = m_state;
    const CComponentCarPhysics& data = m_tables.GetData();
    const size_t gear = GearIndex();
    const float wheelTorque = m_tables.totalRatio[gear] * s.engineTorque;

    // Stays 0 for a drive type other than 0 and 1, which sends the whole torque to the rear.
    float frontShare = 0.0f;
    if (data.driveType == 1) {
        frontShare = 1.0f;
    } else if (data.driveType == 0) {
        // All-wheel drive: the torque moves toward the axle that still grips.
        const float low = std::min(data.frontShareLimitA, data.frontShareLimitB);
        const float range = std::fabs(data.frontShareLimitB - data.frontShareLimitA);
        // The slips come from the last ApplyFrictionCircle. With limits A = 0.3 and B = 0.6 and
        // slips of 0.3 front and 0.1 rear, the fraction 0.75 is flipped to 0.25 and the share is
        // 0.3 + 0.25 * 0.3 = 0.375. More front slip leads toward limit A whichever limit is
        // larger, which agrees with the single-slip cases below.
        if (s.slip[0] != 0.0f && s.slip[1] != 0.0f) {
            float fraction = s.slip[0] / (s.slip[0] + s.slip[1]);
            if (data.frontShareLimitB > data.frontShareLimitA) {
                fraction = 1.0f - fraction;
            }
            frontShare = low + fraction * range;
        } else if (s.slip[0] != 0.0f) {
            frontShare = data.frontShareLimitA;
        } else if (s.slip[1] != 0.0f) {
            frontShare = data.frontShareLimitB;
        } else {
            frontShare = data.frontTorqueShare;
        }
    }
    const float rearShare = 1.0f - frontShare;

    const float radius = data.wheelRadius;
    const float brakeTorque =
        2.0f * std::numbers::pi_v<float> * radius * static_cast<float>(data.maxBrakeTorque) * s.brake / 100.0f;
    float v = s.bodySpeed * kKmhToMetresPerSecond;
    // From here v counts along the direction the gear drives, so the rim code below works the same
    // for forward and reverse.
    if (IsReversing() || (v < 0.0f && s.gear == 1 && s.throttle > 0.0f)) {
        v = -v;
    }
    const float engineBraking =
        s.throttle == 0.0f ? 2.0f * std::numbers::pi_v<float> * radius * m_tables.totalRatio[gear] *
                                 data.engineFriction * static_cast<float>(s.rpm) * 10.0f / static_cast<float>(data.mass)
                           : 0.0f;
    // The slope's pull acts through the rims, half on each axle. The forward gravity is then
    // zeroed, because SumForces would otherwise count it a second time.
    const float slope = (s.frontGravity.Z + s.rearGravity.Z) / static_cast<float>(data.mass) * 0.5f;
    s.frontGravity.Z = 0.0f;
    s.rearGravity.Z = 0.0f;
    // The cap keeps the road term in spin stable: at grip 1 it closes 2 * 9.80665 * 0.04 = 0.78 of
    // the gap between rim and road in a step, and past about 0.05 s it would overshoot.
    const float dt = std::min(s.stepSeconds, 0.04f);
    const float inertia = m_tables.wheelInertia;
    // The highest rim speed the engine allows in this gear, a little lower in the last one.
    const float rpmPerSpeed = m_tables.rpmPerMetrePerSecond[gear];
    // With 7000 rpm at most and 100 rpm per m/s the rims stop at 70 m/s, or 65.1 in the last gear.
    // A ratio that is not positive gives 0, which holds the driven rims still.
    float rimLimit = rpmPerSpeed > 0.0f ? static_cast<float>(data.maxRpm) / rpmPerSpeed : 0.0f;
    if (static_cast<int32_t>(gear) == m_tables.GetGearCount()) {
        rimLimit *= 0.93f;
    }
    const auto spin = [&](float& rim, float driveShare, float brakeShare, float grip) {
        // For v at or above 0 the road draws the rim toward v: a rim at 12 m/s over a road at 10
        // with grip 1 slows by about 39 m/s per second.
        const float road = v < 0.0f ? -2.0f * kG * grip * v : 2.0f * kG * grip * (v - rim);
        rim +=
            (driveShare * (wheelTorque - engineBraking) / inertia - brakeShare * brakeTorque / inertia + road + slope) *
            dt;
        if (driveShare > 0.0f) {
            rim = std::max(0.0f, std::min(rim, rimLimit));
        }
    };
    spin(s.frontRimSpeed, frontShare, data.frontBrakeShare, data.frontGrip);
    spin(s.rearRimSpeed, rearShare, 1.0f - data.frontBrakeShare, data.rearGrip);
    // Weighted by torque share, so an undriven axle does not count. The next RunEngine takes the
    // engine speed from it, and DecideGear checks it for wheelspin.
    s.driveWheelSpeed = rearShare * s.rearRimSpeed + frontShare * s.frontRimSpeed;

    // Each axle pushes by how far its rims turn faster than the road goes by, the road's speed signed along
    // the gear's direction: a car sliding against its gear is held back by its wheels, not pushed on.
    const float roadSpeed = v;
    const float cosPitch = std::cos(pitch);
    const float sinPitch = std::sin(pitch);
    // Each m/s of difference is worth 1400 N, so a rim 0.5 m/s faster than the road pushes with
    // 700 N and a slower one holds the car back.
    const float frontForce = (s.frontRimSpeed - roadSpeed) * 1400.0f;
    const float rearForce = (s.rearRimSpeed - roadSpeed) * 1400.0f;
    s.frontLongitudinal =
        vector3df(s.steerSin * cosPitch * frontForce, -sinPitch * frontForce, s.steerCos * cosPitch * frontForce);
    s.rearLongitudinal = vector3df(0.0f, -sinPitch * rearForce, cosPitch * rearForce);
    // The forces were worked out along the gear's direction; reversing turns them back into the
    // car's frame.
    if (IsReversing()) {
        s.frontLongitudinal = -s.frontLongitudinal;
        s.rearLongitudinal = -s.rearLongitudinal;
    }
    if ((s.stateFlags & kFrontInAir) != 0) {
        s.frontLongitudinal = vector3df();
    }
    if ((s.stateFlags & kRearInAir) != 0) {
        s.rearLongitudinal = vector3df();
    }
}

void CCarDriveModel::ComputeLateralForces() {
    SCarDriveState& s = m_state;
    const CComponentCarPhysics& data = m_tables.GetData();
    const vector3df& v = s.localVelocity;
    const float speed = std::fabs(s.bodySpeed);
    // The previous flags matter here: ClearStepFlags has wiped this step's over-grip bits and
    // ApplyFrictionCircle sets them later, so a car that slid in the last step still counts as
    // moving.
    const bool moving = std::max(speed, std::fabs(s.driveWheelSpeed)) >= 2.0f ||
                        ((s.stateFlags | s.previousStateFlags) & (kFrontOverGrip | kRearOverGrip)) != 0;
    if (!moving || v.getLengthSQ() < 4.0f) {
        // At a crawl the car turns as its steered wheels roll.
        s.frontLateral = 0.0f;
        s.rearLateral = 0.0f;
        s.totalTorque = 0.0f;
        s.lateralSlip = 0.0f;
        s.localVelocity.X = 0.0f;
        if (s.steering != 0.0f) {
            s.yawRate = s.bodySpeed * kKmhToMetresPerSecond * s.steerSin / data.wheelbase;
        }
        return;
    }
    const float a = m_tables.frontAxleDistance;
    const float b = m_tables.rearAxleDistance;
    float frontSlipAngle = 0.0f;
    float rearSlipAngle = 0.0f;
    if (v.Z != 0.0f) {
        // The yaw rate adds sideways speed at the front axle and takes it away at the rear.
        // Dividing by the absolute forward speed keeps the sign of the sideways motion in reverse,
        // where the steering's effect is flipped instead.
        frontSlipAngle = std::atan((v.X + s.yawRate * a) / std::fabs(v.Z)) - s.steering * Sign(v.Z);
        rearSlipAngle = std::atan((v.X - s.yawRate * b) / std::fabs(v.Z));
    }
    // The data's stiffness from 50 km/h, down to -5 at 2 km/h.
    const auto stiffness = [&](int32_t value) {
        const float full = static_cast<float>(value);
        // For a data value of -15 at 26 km/h this gives -5 + (-10) * 24 / 48 = -10. A negative
        // stiffness makes the force act against the slip angle.
        return speed >= 50.0f ? full : -5.0f + (full + 5.0f) * (speed - 2.0f) / 48.0f;
    };
    const auto force = [&](float axleLoad, float slipAngle, int32_t value, float grip) {
        // The force shrinks as the step grows, so doubling the step halves it and its effect over
        // one step stays about the same. BeginStep must have set stepMs, which is the divisor.
        const float demand = axleLoad * kG * slipAngle * stiffness(value) * 16.6f / static_cast<float>(s.stepMs);
        // The limit lies a quarter above the axle's grip, so hard cornering can still exceed the
        // friction circle and be cut back there.
        const float limit = grip * axleLoad * kG * 1.25f;
        return std::clamp(demand, -std::fabs(limit), std::fabs(limit));
    };
    s.frontLateral =
        force(s.wheelLoad[0] + s.wheelLoad[1], frontSlipAngle, data.frontCorneringStiffness, s.frontGrip) * s.steerCos;
    s.rearLateral = force(s.wheelLoad[2] + s.wheelLoad[3], rearSlipAngle, data.rearCorneringStiffness, s.rearGrip);
    // The slide is the rear axle's sideways speed: the body's own inward drift in a tight turn on rolling wheels
    // is no slide, and taking it for one would stop the yaw of every such turn.
    s.lateralSlip = v.X - s.yawRate * b;
}

// Rebuilds the totals from the parts instead of adding to them, so it can run twice in a step:
// first to give ApplyFrictionCircle its demand, then from within it with the reduced forces.
// Anything added to the totals earlier is lost.
void CCarDriveModel::SumForces() {
    SCarDriveState& s = m_state;
    s.frontTotal = s.frontLongitudinal + vector3df(s.frontLateral, 0.0f, 0.0f);
    s.rearTotal = s.rearLongitudinal + vector3df(s.rearLateral, 0.0f, 0.0f);
    const vector3df gravity(s.frontGravity.X + s.rearGravity.X, s.frontGravity.Y + s.rearGravity.Y,
                            s.frontGravity.Z + s.rearGravity.Z);
    s.totalForce = s.frontTotal + s.rearTotal + s.drag + s.frontRolling + s.rearRolling + s.surfaceDrag + gravity +
                   vector3df(s.frontSidePull + s.rearSidePull, 0.0f, 0.0f);
    // The yaw moment about the centre of gravity.
    s.totalTorque = (s.frontTotal.X + s.frontSidePull) * m_tables.frontAxleDistance -
                    (s.rearTotal.X + s.rearSidePull) * m_tables.rearAxleDistance;
}

void CCarDriveModel::ApplyFrictionCircle(const std::array<int32_t, 4>& surfaces) {
    SCarDriveState& s = m_state;
    for (int axle = 0; axle < 2; ++axle) {
        const bool front = axle == 0;
        vector3df& longitudinal = front ? s.frontLongitudinal : s.rearLongitudinal;
        float& lateral = front ? s.frontLateral : s.rearLateral;
        const vector3df demanded =
            front ? s.frontTotal : vector3df(s.rearTotal.X, s.rearTotal.Y, s.rearTotal.Z * 0.92f);
        const float load = front ? s.wheelLoad[0] + s.wheelLoad[1] : s.wheelLoad[2] + s.wheelLoad[3];
        const float demand = demanded.getLength();
        const float grip = front ? s.frontGrip : s.rearGrip;
        const float q = demand > 0.0f ? grip * load * kG / demand : 1.0f;
        // Written as a negation so that a q that is not a number also counts as within grip and
        // leaves the forces alone.
        if (!(q < 1.0f)) {
            s.slip[axle] = 0.0f;
            continue;
        }
        s.stateFlags |= front ? kFrontOverGrip : kRearOverGrip;
        s.slip[axle] = 1.0f - q;
        const uint32_t inAir = front ? kFrontInAir : kRearInAir;
        // An axle in the air keeps its over-grip flag but reports no slip, so it does not shift
        // the all-wheel-drive split.
        if ((s.stateFlags & inAir) != 0) {
            s.slip[axle] = 0.0f;
            continue;
        }
        const size_t first = front ? 0 : 2;
        const int32_t row =
            std::clamp(std::max(surfaces[first], surfaces[first + 1]), 0, CCarPhysicsTables::kSurfaceTypeCount - 1);
        // q is the grip available over the force demanded: grip 1 on 700 kg gives 6865 N, and
        // against a demand of 8000 N q is 0.858, the slip 0.142 and the step 17 before the clamp.
        const int32_t step =
            std::clamp(static_cast<int32_t>(std::max(q, 0.0f) / 0.05f), 0, CCarPhysicsTables::kTyreCurveSteps - 1);
        const float curve = m_tables.tyreCurve[static_cast<size_t>(row)][static_cast<size_t>(step)];
        lateral *= curve;
        longitudinal.X *= curve;
        longitudinal.Z *= curve;
        if (!front) {
            if (s.slip[1] > 0.15f) {
                s.stateFlags |= kSliding;
            }
            // Tests the flag and not the slip, so a slide begun in an earlier step keeps this
            // treatment until UpdateYaw ends it.
            if ((s.stateFlags & kSliding) != 0) {
                // A sliding rear keeps its push and loses more of its side grip.
                if (curve != 0.0f) {
                    longitudinal.Z /= curve;
                }
                lateral *= 0.9f;
            }
        }
    }
    SumForces();
}

// Takes the axles' lateral forces after ApplyFrictionCircle has reduced them, and the slide speed
// from ComputeLateralForces. The acceleration is already multiplied by the step time, so it is a
// change of yaw rate.
void CCarDriveModel::UpdateYaw() {
    SCarDriveState& s = m_state;
    const float t = s.stepSeconds;
    float acceleration =
        DivideOrZero(s.frontLateral * m_tables.frontAxleDistance - s.rearLateral * m_tables.rearAxleDistance,
                     m_tables.yawInertia) *
        t;
    if (std::fabs(s.lateralSlip) > 0.25f) {
        const float steer = s.steering;
        const bool counterSteering =
            (s.lateralSlip > 0.25f && steer > 3.0f * kDegree) || (s.lateralSlip < -0.25f && steer < -3.0f * kDegree);
        const bool nearlyStraight = s.lateralSlip > 0.0f ? steer >= -2.0f * kDegree && steer <= 3.0f * kDegree
                                                         : steer >= -3.0f * kDegree && steer <= 2.0f * kDegree;
        // Steering more than 3 degrees toward the side the rear slides to stops the rotation at
        // once. Nearly straight wheels let it fade instead: a 16 ms step keeps 1 - 0.75 * 0.016 =
        // 0.988 of the yaw rate.
        if (counterSteering) {
            s.yawRate = 0.0f;
            s.lateralSlip = 0.0f;
            acceleration = 0.0f;
        } else if (nearlyStraight) {
            acceleration = 0.0f;
            s.yawRate *= std::max(0.08f, 1.0f - 0.75f * t);
        }
    }
    const bool sliding = (s.stateFlags & kSliding) != 0;
    float change = std::clamp(acceleration, -3.5f * t, 3.5f * t);
    // The limit of 3.5 radians per second squared restrains turning in; without a slide, a change
    // that works against the present yaw passes in full, so the car straightens without delay.
    if (!sliding && change * s.yawRate < 0.0f) {
        change = acceleration;
    }
    s.yawRate += change;
    if ((s.stateFlags & (kFrontInAir | kRearInAir)) != 0) {
        s.yawRate = 0.0f;
        s.lateralSlip = 0.0f;
    }
    // Counter-steering has zeroed both values by now, so it ends the slide in the same step.
    if (sliding && std::fabs(s.lateralSlip) < 0.1f && std::fabs(s.yawRate) < 0.5f) {
        s.stateFlags &= ~kSliding;
        s.lateralSlip = 0.0f;
    }
    if (s.bodySpeed == 0.0f) {
        s.yawRate = 0.0f;
    }
}

void CCarDriveModel::Integrate() {
    SCarDriveState& s = m_state;
    const float t = s.stepSeconds;
    const float speed = std::fabs(s.bodySpeed);
    const float drift = speed <= 135.0f ? 0.2f : (speed >= 300.0f ? 0.4f : 0.2f + 0.2f * (speed - 135.0f) / 165.0f);
    s.bodySlipAngle = s.yawRate * t * drift;

    const float before = s.localVelocity.Z;
    s.localVelocity += s.totalForce / static_cast<float>(m_tables.GetData().mass) * t;
    // The wheels carry the car's height (the wheel contact); the model moves it in the plane.
    s.localVelocity.Y = 0.0f;
    // Brakes and resistances stop the car; they never drive it the other way.
    const bool crossed =
        IsReversing() ? before <= 0.0f && s.localVelocity.Z > 0.0f : before >= 0.0f && s.localVelocity.Z < 0.0f;
    if (crossed) {
        s.localVelocity.Z = 0.0f;
        s.driveWheelSpeed = 0.0f;
    }
    // The car's frame turns under the velocity by the step's yaw.
    const float turn = s.yawRate * t;
    const float c = std::cos(turn);
    const float n = std::sin(turn);
    // The copy is needed because X is overwritten before Z is computed. At 0.5 radians per second
    // over 16 ms the turn is 0.008, so 20 m/s forward gains about -0.16 m/s sideways.
    const vector3df v = s.localVelocity;
    s.localVelocity.X = v.X * c - v.Z * n;
    s.localVelocity.Z = v.X * n + v.Z * c;
}

void CCarDriveModel::UpdateBodySpeed(float pitchChange) {
    // Run after Integrate; the steering limit, the gearbox and the next step's drivetrain read
    // this speed in km/h.
    m_state.bodySpeed = m_state.localVelocity.Z * std::cos(pitchChange) * 3.6f;
}

#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// Torque of the engine at one of the ten fixed engine speeds (1200 to 10000 RPM), in pound-feet.
struct CContainerTorqueRPM {
    int32_t torque = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerTorqueRPM::torque>(); }
};

// The ratio of one forward gear; the first entry is the first gear.
struct CContainerGear {
    float ratio = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerGear::ratio>(); }
};

// The torque bonus of one nitro level (nothing selects a level: the table has no effect).
struct CContainerNITRO_BOOST {
    int32_t torqueBonus = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerNITRO_BOOST::torqueBonus>(); }
};

// Type id 94: every tuning value of one car model, shared by the cars of its template. Lengths of the car
// in metres, speeds in km/h unless a field says otherwise. The car derives its tables from it once
// (CCarPhysicsTables), clamping there what the model cannot run with; the record stays as stored.
class CComponentCarPhysics : public TComponentData<CComponentCarPhysics, 94> {
public:
    // Body and axles
    float bodyLength = 0.0f; // for the yaw inertia
    float bodyWidth = 0.0f;  // for the yaw inertia
    float spare1 = 0.0f;
    float wheelbase = 0.0f;
    float frontTrack = 0.0f;
    float rearTrack = 0.0f;
    float frontWeightShare = 0.0f; // of the mass on the front axle, 0..1
    float centreOfGravityHeight = 0.0f;
    int32_t mass = 0; // kilograms
    // Resistances
    float dragCoefficient = 0.0f;
    float rollingResistance = 0.0f;
    float engineFriction = 0.0f;
    int32_t steeringUndersteerSpeed = 0; // km/h, halved before use
    float frontDownforce = 0.0f;
    float rearDownforce = 0.0f;
    // Added to the body box, in scene units
    int32_t frontBumperExtension = 0;
    int32_t sideExtension = 0;
    int32_t rearBumperExtension = 0;
    // 0 all-wheel drive with a variable split, 1 front-wheel drive, 2 rear-wheel drive
    int32_t driveType = 0;
    float maxSteeringAngle = 0.0f; // degrees
    // Tyres
    int32_t frontCorneringStiffness = 0;
    int32_t rearCorneringStiffness = 0;
    float frontGrip = 0.0f;
    float rearGrip = 0.0f;
    std::array<float, 7> tyreExponents{};
    float longitudinalLoadTransfer = 0.0f;
    float lateralLoadTransfer = 0.0f;
    // Brakes
    int32_t maxBrakeTorque = 0; // newton metres at full brake
    float frontBrakeShare = 0.0f;
    float spare2 = 0.0f;
    // Grip factors of the surfaces 2, 3, 1 (and 6), 4 (and 8), 5, 9 (and 10), in this order
    std::array<float, 6> frontSurfaceGrip{};
    float spare3 = 0.0f;
    std::array<float, 6> rearSurfaceGrip{};
    // Drag of the surfaces 2, 3, 1 (and 6), 4, 5, 8, 9 (and 10), in this order
    std::array<int32_t, 7> surfaceDrag{};
    std::vector<CContainerNITRO_BOOST> nitroBoost;
    std::array<int32_t, 2> spare4{};
    // Engine and gearbox
    int32_t maxRpm = 0;
    int32_t shiftUpRpm = 0;
    int32_t spare5 = 0;
    float transmissionRatio = 0.0f;
    std::vector<CContainerGear> gears;
    float finalDriveRatio = 0.0f;
    float wheelRadius = 0.0f; // metres
    int32_t wheelMass = 0;    // kilograms
    int32_t shiftTime = 0;    // milliseconds
    // All-wheel drive: the front axle's share of the torque and the range it moves in while an axle slips
    float frontTorqueShare = 0.0f;
    float frontShareLimitA = 0.0f;
    float frontShareLimitB = 0.0f;
    std::vector<CContainerTorqueRPM> torqueCurve;
    // Suspension of every wheel
    float springStiffness = 0.0f;
    float springDamping = 0.0f;
    float compressionLimit = 0.0f;
    float extensionLimit = 0.0f;
    // The small spring of every wheel
    float wheelSpringStiffness = 0.0f;
    float wheelSpringDamping = 0.0f;
    float wheelSpringUpperLimit = 0.0f;
    float wheelSpringLowerLimit = 0.0f;
    // Running the player over
    float runOverBaseDamage = 0.0f;   // per second of touching
    float runOverMinSpeed = 0.0f;     // km/h
    float runOverDamagePerKmh = 0.0f; // added per km/h above the minimum

    static constexpr auto Fields() {
        using C = CComponentCarPhysics;
        return RecordFields<
            &C::bodyLength, &C::bodyWidth, &C::spare1, &C::wheelbase, &C::frontTrack, &C::rearTrack,
            &C::frontWeightShare, &C::centreOfGravityHeight, &C::mass, &C::dragCoefficient, &C::rollingResistance,
            &C::engineFriction, &C::steeringUndersteerSpeed, &C::frontDownforce, &C::rearDownforce,
            &C::frontBumperExtension, &C::sideExtension, &C::rearBumperExtension, &C::driveType, &C::maxSteeringAngle,
            &C::frontCorneringStiffness, &C::rearCorneringStiffness, &C::frontGrip, &C::rearGrip, &C::tyreExponents,
            &C::longitudinalLoadTransfer, &C::lateralLoadTransfer, &C::maxBrakeTorque, &C::frontBrakeShare, &C::spare2,
            &C::frontSurfaceGrip, &C::spare3, &C::rearSurfaceGrip, &C::surfaceDrag, &C::nitroBoost, &C::spare4,
            &C::maxRpm, &C::shiftUpRpm, &C::spare5, &C::transmissionRatio, &C::gears, &C::finalDriveRatio,
            &C::wheelRadius, &C::wheelMass, &C::shiftTime, &C::frontTorqueShare, &C::frontShareLimitA,
            &C::frontShareLimitB, &C::torqueCurve, &C::springStiffness, &C::springDamping, &C::compressionLimit,
            &C::extensionLimit, &C::wheelSpringStiffness, &C::wheelSpringDamping, &C::wheelSpringUpperLimit,
            &C::wheelSpringLowerLimit, &C::runOverBaseDamage, &C::runOverMinSpeed, &C::runOverDamagePerKmh>();
    }
};

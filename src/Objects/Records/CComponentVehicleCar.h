#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A wheel of a jeep-type vehicle.
struct CContainerWheel {
    // The wheel object; its pool gets a reference
    int32_t templateId = 0;
    // Steered.
    bool front = false;
    // The vehicle model's node where the wheel connects, and the wheel's effect node.
    vantor::core::stringc nodeName;
    vantor::core::stringc effectNodeName;
    float radius = 0.0f;
    float width = 0.0f;
    float rollInfluence = 0.0f;
    float suspensionStiffness = 0.0f;
    float dampingRelaxation = 0.0f;
    float dampingCompression = 0.0f;
    float suspensionRestLength = 0.0f;

    static constexpr auto Fields() {
        using C = CContainerWheel;
        return RecordFields<&C::templateId, &C::front, &C::nodeName, &C::effectNodeName, &C::radius, &C::width,
                            &C::rollInfluence, &C::suspensionStiffness, &C::dampingRelaxation, &C::dampingCompression,
                            &C::suspensionRestLength>();
    }
};

// A gear of the engine sound: below startRpm the next lower gear is taken (and shifting up lands there), above
// topRpm the next (and shifting down lands there); the rpm rises by rpmRise a second.
struct CContainerGear_ {
    float unused = 0.0f;
    int32_t startRpm = 0;
    int32_t topRpm = 0;
    int32_t rpmRise = 0;

    static constexpr auto Fields() {
        using C = CContainerGear_;
        return RecordFields<&C::unused, &C::startRpm, &C::topRpm, &C::rpmRise>();
    }
};

// Type id 150: a jeep-type vehicle with its wheels and engine-sound gears.
class CComponentVehicleCar : public TComponentData<CComponentVehicleCar, 150> {
public:
    // The mounted gun (with a weapon component), the gunner model and the driver model.
    int32_t gunTemplateId = 0;
    int32_t gunnerModelTemplateId = 0;
    int32_t driverModelTemplateId = 0;
    float mass = 0.0f;
    // Clamp of engine force and brake; the driving AI's full throttle.
    float maxForce = 0.0f;
    // Holds and stops the vehicle.
    float brakeForce = 0.0f;
    // km/h.
    float maxSpeed = 0.0f;
    // Applied to the player's throttle and brake above the speed limit.
    float overLimitForceFactor = 0.0f;
    float overLimitBrakeFactor = 0.0f;
    // Radians (its absolute value); degrees a second (its absolute value); the driving AI's smoothing a frame.
    float maxSteering = 0.0f;
    float steeringRate = 0.0f;
    float aiSteeringSmoothing = 0.0f;
    // The chassis box's full extents and the height of its bottom above the vehicle's origin.
    float boxSizeX = 0.0f;
    float boxSizeY = 0.0f;
    float boxSizeZ = 0.0f;
    float boxBottom = 0.0f;
    float frontFrictionSlip = 0.0f;
    float rearFrictionSlip = 0.0f;
    float unused = 0.0f;
    // Read by the player's vehicle behaviour: throttle and brake rates (per ms), drag and steering scale.
    float playerAccelerationRate = 0.0f;
    float playerBrakeRate = 0.0f;
    float playerDragFactor = 0.0f;
    float playerSteeringScale = 0.0f;
    // Read by the multiplayer manager.
    int32_t sessionValue = 0;
    std::vector<CContainerWheel> wheels;
    std::vector<CContainerGear_> gears;
    float rpmScale = 0.0f;
    // The effect started when the vehicle is placed (negative: none) and how long it stays hidden then (ms).
    int32_t placeEffectIndex = 0;
    int32_t placeHiddenMs = 0;

    static constexpr auto Fields() {
        using C = CComponentVehicleCar;
        return RecordFields<&C::gunTemplateId, &C::gunnerModelTemplateId, &C::driverModelTemplateId, &C::mass,
                            &C::maxForce, &C::brakeForce, &C::maxSpeed, &C::overLimitForceFactor,
                            &C::overLimitBrakeFactor, &C::maxSteering, &C::steeringRate, &C::aiSteeringSmoothing,
                            &C::boxSizeX, &C::boxSizeY, &C::boxSizeZ, &C::boxBottom, &C::frontFrictionSlip,
                            &C::rearFrictionSlip, &C::unused, &C::playerAccelerationRate, &C::playerBrakeRate,
                            &C::playerDragFactor, &C::playerSteeringScale, &C::sessionValue, &C::wheels, &C::gears,
                            &C::rpmScale, &C::placeEffectIndex, &C::placeHiddenMs>();
    }
};

#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 47: the player's jeep mode (110 bytes): control and recentring modes, look sensitivities, dead
// zones, the aim rectangle, the gunner and driver chase cameras and the speed field of view.
class CComponentPlayerJeepComponent : public TComponentData<CComponentPlayerJeepComponent, 47> {
public:
    // 0 camera steering, 1 pedals, 2 stick, 3 camera-relative stick.
    int32_t controlMode = 0;
    // 0 never, 1 when moving (stick) or driver recentring (pedals), 2 when idle.
    int32_t recentreMode = 0;
    int32_t yawRecentreDelayMs = 0;
    int32_t pitchRecentreDelayMs = 0;
    // Degrees per second; per second.
    float yawRecentreSpeed = 0.0f;
    float pitchRecentreRate = 0.0f;
    // Degrees; pedal mode.
    float recentreRestartAngle = 0.0f;
    // Degrees; 180 or more: no limit.
    float driverYawLimit = 0.0f;
    bool lookAcceleration = false;
    float lookAccelerationFactor = 0.0f;
    float yawSensitivity = 0.0f;
    float pitchSensitivity = 0.0f;
    float steerDeadZoneStick = 0.0f;
    float throttleDeadZoneStick = 0.0f;
    float steerDeadZoneCamera = 0.0f;
    float throttleDeadZoneCamera = 0.0f;
    // Percent of the view.
    float aimWidth = 0.0f;
    float aimHeight = 0.0f;
    bool gunnerCameraOnGun = false;
    float gunnerDistance = 0.0f;
    float gunnerSideOffset = 0.0f;
    float gunnerUpOffset = 0.0f;
    float gunnerTargetHeight = 0.0f;
    float driverDistance = 0.0f;
    float driverHeight = 0.0f;
    float driverTargetHeight = 0.0f;
    // Degrees.
    float fovAtRest = 0.0f;
    float fovAtTopSpeed = 0.0f;
    float fovBlendRate = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentPlayerJeepComponent;
        return RecordFields<&C::controlMode, &C::recentreMode, &C::yawRecentreDelayMs, &C::pitchRecentreDelayMs,
                            &C::yawRecentreSpeed, &C::pitchRecentreRate, &C::recentreRestartAngle,
                            &C::driverYawLimit, &C::lookAcceleration, &C::lookAccelerationFactor,
                            &C::yawSensitivity, &C::pitchSensitivity, &C::steerDeadZoneStick,
                            &C::throttleDeadZoneStick, &C::steerDeadZoneCamera, &C::throttleDeadZoneCamera,
                            &C::aimWidth, &C::aimHeight, &C::gunnerCameraOnGun, &C::gunnerDistance,
                            &C::gunnerSideOffset, &C::gunnerUpOffset, &C::gunnerTargetHeight, &C::driverDistance,
                            &C::driverHeight, &C::driverTargetHeight, &C::fovAtRest, &C::fovAtTopSpeed,
                            &C::fovBlendRate>();
    }
};

#pragma once

#include "vantor/core/vector3d.h"

// How far (degrees) the mounted gun may pitch from the chassis' horizontal, and how far it turns toward its aim a
// frame.
constexpr float kVehicleGunPitchBand = 20.0f;
constexpr float kVehicleGunFollow = 0.33f;

// The mounted gun's Euler angles (degrees) a frame on: from the gun's position toward the aim point, the pitch kept
// within kVehicleGunPitchBand of the direction's horizontal against the chassis' up axis, each angle moved from the
// current one by kVehicleGunFollow. An aim point at the gun leaves the angles as they are.
vantor::core::vector3df AimVehicleGun(const vantor::core::vector3df& current, const vantor::core::vector3df& gun,
                                      const vantor::core::vector3df& aimPoint,
                                      const vantor::core::vector3df& chassisUp);

/*
 * Eases the mounted gun toward its aim by turning the aim direction and its part level with the
 * chassis into angles, then clamping the pitch of the first around that of the second.
 */
#include "Physics/VehicleGunAim.h"

#include "Math/GameMath.h"

#include <algorithm>

using vantor::core::vector3df;

vector3df AimVehicleGun(const vector3df& current, const vector3df& gun, const vector3df& aimPoint,
                        const vector3df& chassisUp) {
    vector3df direction = aimPoint - gun;
    if (direction.getLengthSQ() == 0.0f) {
        return current;
    }
    direction.normalize();
    vector3df up = chassisUp;
    up.normalize();
    vector3df horizontal = direction - up * direction.dotProduct(up);
    if (horizontal.getLengthSQ() < 1e-8f) {
        // Straight up or down the chassis' axis: the horizontal is the gun's own heading.
        horizontal = vector3df(0.0f, 1.0f, 0.0f);
    }
    horizontal.normalize();
    vector3df reference;
    MakeRotationFromDirection(horizontal, reference);
    vector3df target;
    MakeRotationFromDirection(direction, target);
    // With a reference pitch of 5 degrees, a target of 40 becomes 25 and one of -30 becomes -15.
    target.X = std::clamp(target.X, reference.X - kVehicleGunPitchBand, reference.X + kVehicleGunPitchBand);
    vector3df angles = current;
    InterpolateAnglesDeg(angles, target, kVehicleGunFollow);
    return angles;
}

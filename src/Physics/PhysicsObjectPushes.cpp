/*
 * Computes the push vectors that a shot, a blast or the repel power gives a body, without touching
 * any physics object. The output vector is written only when the function returns true, so callers
 * must check the result before using it.
 */
#include "Physics/PhysicsObjectPushes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

constexpr float kPushPi = std::numbers::pi_v<float>;

// Turns v about the unit axis by the angle (Rodrigues).
vector3df RotateAbout(const vector3df& v, const vector3df& axis, float angle) {
    // The axis must have length 1, otherwise the result is scaled as well as turned.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0f - c));
}

// The lift of a repelled body: steeper when the player looks up or down.
float RepelTilt(const vector3df& facing) {
    // The angle stays between pi/40 (4.5 degrees) and pi/8 (22.5 degrees); a facing.Z of 0.2 gives
    // k = 0.6 and a tilt of 0.3 radians.
    const float k = std::fabs(facing.Z) * 3.0f;
    if (k > kPushPi / 4.0f) {
        return kPushPi / 8.0f;
    }
    if (k < kPushPi / 20.0f) {
        return kPushPi / 40.0f;
    }
    return k / 2.0f;
}

} // namespace

bool BulletPush(int16_t hitKind, float mass, const vector3df& shooterFacing, float scale, vector3df& impulse) {
    if (hitKind != kPushingHitKind) {
        return false;
    }
    impulse = shooterFacing * (mass * scale);
    return true;
}

bool ExplosionPush(const vector3df& body, const vector3df& blast, float radius, vector3df& push) {
    if (!(radius > 0.0f)) {
        return false;
    }
    const float strength = kExplosionPushReach - (body - blast).getLength();
    if (!(strength > 0.0f)) {
        return false;
    }
    // The length is d * (8 - d), so it peaks halfway: 7 at distance 1, 16 at 4, 7 again at 7.
    push = (body - blast) * strength;
    return true;
}

bool RepelPush(const vector3df& body, const vector3df& player, const vector3df& facing, float mass,
               const SRepelSettings& settings, vector3df& impulse) {
    const vector3df v = body - player;
    if (std::fabs(v.Z) > kRepelHeightReach) {
        return false;
    }
    vector3df u = v;
    if (u.getLengthSQ() > 0.0f) {
        u.normalize();
    }
    // Rounding can take the dot product just past 1, where acos would return NaN.
    const float angle = std::acos(std::clamp(u.dotProduct(facing), -1.0f, 1.0f));
    const float cone = settings.coneDegrees * kPushPi / 180.0f * settings.coneFactor;
    const float distanceSq = v.getLengthSQ();
    const float window = settings.maxDistance - settings.minDistance;
    if (!(cone > 0.0f) || angle > cone || !(window > 0.0f) ||
        distanceSq < settings.minDistance * settings.minDistance ||
        distanceSq > settings.maxDistance * settings.maxDistance) {
        return false;
    }
    const float coneFactor = 1.0f - (angle / cone) * (angle / cone);
    // The falloff is measured from the player, not from minDistance: with distances 2 and 10 the
    // window is 8, so a body 4 away gets 0.75 and one 8 or more away gets nothing.
    const float distanceFactor = std::max(0.0f, 1.0f - distanceSq / (window * window));
    if (!(coneFactor * distanceFactor > 0.0f)) {
        return false;
    }
    // Turning about this horizontal axis raises the direction towards +Z. Straight up or down the
    // cross product is zero and the direction stays as it is.
    vector3df axis = u.crossProduct(vector3df(0.0f, 0.0f, 1.0f));
    if (axis.getLengthSQ() > 0.0f) {
        axis.normalize();
        u = RotateAbout(u, axis, RepelTilt(facing));
        u.normalize();
    }
    impulse = u * (mass * coneFactor * distanceFactor * settings.impulseScale);
    return true;
}

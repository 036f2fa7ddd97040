/*
 * Finds whether a moving car touches a player, moves the player out of the way and deals damage.
 * The car is reduced to a capsule taken from its body node, the player to a sphere, and the test
 * compares the sphere's centre with the nearest point of the capsule's axis. Capsule and player
 * position must be in the same world space.
 */
#include "Physics/CarRunOver.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCarPhysics.h"
#include "Player/TDamageInfo.h"

#include "vantor/scene/ISceneNode.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kRunOverMovingKmh = 0.001f;
constexpr float kRunOverClearance = 1.0f;

vector3df RunOverClosestPoint(const vector3df& from, const vector3df& to, const vector3df& point) {
    const vector3df axis = to - from;
    const float lengthSq = axis.getLengthSQ();
    // A capsule without height has a single axis point; returning it avoids dividing by zero
    // below.
    if (lengthSq <= 0.0f) {
        return from;
    }
    float t = (point - from).dotProduct(axis) / lengthSq;
    // Clamping keeps the point between the ends: for an axis from height 0 to 4, a point at height
    // 6 gives t = 1.5, cut to 1, the top.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return from + axis * t;
}

} // namespace

SCarCapsule CarCapsuleOfNode(const vantor::scene::ISceneNode& bodyNode) {
    const vantor::core::aabbox3df& box = bodyNode.getBoundingBox();
    const vantor::core::matrix4& transform = bodyNode.getAbsoluteTransformation();
    const vector3df centre = (box.MinEdge + box.MaxEdge) * 0.5f;
    SCarCapsule capsule;
    capsule.bottom = transform.transformVect({centre.X, box.MinEdge.Y, centre.Z});
    capsule.top = transform.transformVect({centre.X, box.MaxEdge.Y, centre.Z});
    capsule.radius = (box.MaxEdge.X - box.MinEdge.X) * 0.5f;
    return capsule;
}

bool RunOverPlayer(const SCarCapsule& capsule, float bodySpeedKmh, const CComponentCarPhysics& data, int elapsedMs,
                   CGameObject* car, CGameObject& player) {
    const float speed = std::fabs(bodySpeedKmh);
    // Written as a negated comparison so that a NaN speed also counts as standing still.
    if (!(speed > kRunOverMovingKmh)) {
        return false;
    }
    const vector3df position = player.GetPosition();
    const float playerRadius = player.GetCollisionRadius();
    const vector3df closest = RunOverClosestPoint(capsule.bottom, capsule.top, position);
    const float reach = capsule.radius + playerRadius;
    if (!(closest.getDistanceFrom(position) < reach)) {
        return false;
    }
    vector3df away(position.X - closest.X, position.Y - closest.Y, 0.0f);
    if (away.getLengthSQ() <= 0.0f) {
        // Straight on the axis: out along the capsule's own side.
        away = vector3df(1.0f, 0.0f, 0.0f);
    }
    away.normalize();
    const float distance = reach + kRunOverClearance;
    // Measured from the axis point, not from the player's old place: radii 2 and 1 put the player
    // 4 units out.
    player.SetPosition({closest.X + away.X * distance, closest.Y + away.Y * distance, position.Z});
    if (speed >= data.runOverMinSpeed) {
        TDamageInfo damage;
        // The amount is a rate per second scaled by the frame time: base 10, minimum 20, 0.5 per
        // km/h and speed 30 give 15 a second, so 1.5 for 100 ms.
        damage.amount = (data.runOverBaseDamage + (speed - data.runOverMinSpeed) * data.runOverDamagePerKmh) *
                        static_cast<float>(elapsedMs) * 0.001f;
        damage.source = car;
        player.ApplyDamage(&damage, false, false);
    }
    return true;
}

// The ragdoll's hit queries (nearest body, scored shot test, touched bodies, a visible body point) and its
// reactions to the outside: the repel power, knock-downs by flying objects and the objects the character holds.
#include "Physics/CPhysicsRagdollComponent.h"

#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Math/CapsuleTests.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/PhysicsObjectPushes.h"
#include "Physics/SPhysicsUserData.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/THitRecord.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

using vantor::core::vector3df;

namespace {

// Limbs are tested a little fatter than they are.
constexpr float kQueryMargin = 0.02f;
// The visible-point ray: every collision group but the shoot-through bits.
constexpr uint16_t kVisibleRayGroup = 1;
// The cast wraps modulo 65536, so the mask in use is 30455 (0x76F7).
constexpr uint16_t kVisibleRayMask = static_cast<uint16_t>(-35081);
// The weapon upgrade that widens the repel cone.
constexpr int kRepelConeUpgradeItem = 9;

// A limb's capsule in the world: its segment along its y axis and its radius with the margin.
SCapsule LimbCapsule(const CBodyPart& body) {
    const btTransform& transform = body.GetBulletBody()->getWorldTransform();
    const vector3df centre = FromBullet(transform.getOrigin());
    const vector3df axis = FromBullet(transform.getBasis().getColumn(1));
    // The cast relies on every limb having a capsule shape. Bullet's half height leaves out the
    // round caps, so the segment ends are the cap centres: a half height of 0.15 and a radius of
    // 0.05 give a segment 0.30 long with a query radius of 0.07.
    const auto* shape = static_cast<const btCapsuleShape*>(body.GetBulletBody()->getCollisionShape());
    const float halfHeight = shape->getHalfHeight();
    return {centre - axis * halfHeight, centre + axis * halfHeight, shape->getRadius() + kQueryMargin};
}

} // namespace

// Measures to each body's position, not to its surface. A tie keeps the body with the lower index.
// Without a ragdoll the loop never runs, and the caller gets null with distanceSq left at FLT_MAX.
CBodyPart* CPhysicsRagdollComponent::FindNearestBody(const vector3df& point, float& distanceSq) const {
    distanceSq = FLT_MAX;
    CBodyPart* nearest = nullptr;
    for (int32_t i = 0; m_ragdoll && i < m_ragdoll->GetBodyCount(); ++i) {
        CBodyPart* body = m_ragdoll->GetBody(i);
        const float d = body->GetPosition().getDistanceFromSQ(point);
        if (d < distanceSq) {
            distanceSq = d;
            nearest = body;
        }
    }
    return nearest;
}

// Returns the id of the body found, or 0 when there is none. In that case out is not written at
// all, so its fields mean something only after a non-zero result.
int32_t CPhysicsRagdollComponent::NearestBodyHit(const vector3df& point, SRagdollNearestBody& out) const {
    float distanceSq = 0.0f;
    const CBodyPart* nearest = FindNearestBody(point, distanceSq);
    if (nearest == nullptr) {
        return 0;
    }
    out.found = 1;
    out.distanceSq = distanceSq;
    out.radius = nearest->GetRadius();
    out.position = nearest->GetPosition();
    out.damageFactor = nearest->GetDamageFactor();
    out.bodyId = nearest->GetBodyId();
    return out.bodyId;
}

// Appends to out in body order without clearing it, so a caller may gather several queries in one
// vector, but must empty it between unrelated ones.
void CPhysicsRagdollComponent::CollectTouchedBodies(const SRagdollQuery& query, std::vector<CBodyPart*>& out) const {
    const SCapsule shot{query.start, query.end, query.radius};
    for (int32_t i = 0; m_ragdoll && i < m_ragdoll->GetBodyCount(); ++i) {
        CBodyPart* body = m_ragdoll->GetBody(i);
        if (TestCapsuleCapsule(LimbCapsule(*body), shot)) {
            out.push_back(body);
        }
    }
}

// Takes the first body in index order that passes both tests, not the nearest or the most central
// one. The output is written only on success.
bool CPhysicsRagdollComponent::FindVisibleBodyPoint(const SViewVolume& view, vector3df& out) const {
    const CLevel* level = GetLevel();
    if (!m_ragdoll || level == nullptr) {
        return false;
    }
    // The hips (the first body) are never offered: the aim goes to a limb the player sees.
    for (int32_t i = 1; i < m_ragdoll->GetBodyCount(); ++i) {
        const CBodyPart* body = m_ragdoll->GetBody(i);
        const vector3df centre = FromBullet(body->GetBulletBody()->getWorldTransform().getOrigin());
        const float radius = body->GetRadius();
        // The plane normals point out of the view, so a positive signed distance lies outside.
        // Taking the radius off keeps a body that straddles a plane: a centre 0.08 beyond it with
        // a radius of 0.1 gives -0.02 and stays a candidate.
        const bool outside = std::any_of(std::begin(view.planes), std::end(view.planes), [&](const SPlane& plane) {
            return plane.normal.dotProduct(centre) + plane.distance - radius > 0.0f;
        });
        if (outside) {
            continue;
        }
        THitRecord ray;
        // The second argument is the way from the eye to the centre, not an end point. Only the
        // owner is compared, so a hit on another of its limbs counts as visible too, while any
        // other object in front rules this body out.
        if (level->RayCastSegment(view.eye, centre - view.eye, ray, kVisibleRayGroup, kVisibleRayMask) &&
            ray.object == m_owner) {
            out = centre;
            return true;
        }
    }
    return false;
}

// Without scoring, the work goes to the ragdoll's own segment test and the remembered favourite is
// left alone. With scoring, a miss changes neither the hit nor the favourite.
bool CPhysicsRagdollComponent::HitTest(const SRagdollQuery& query, SRagdollHit& hit, bool score) {
    if (!m_ragdoll) {
        return false;
    }
    if (!score) {
        return m_ragdoll->SegmentTest(query, hit, false);
    }
    const vector3df direction = NormalisedOrZero(query.end - query.start);
    const SCapsule shot{query.start, query.end, query.radius};
    // Every touched body scores how straight ahead of the shot its centre lies and its preference; the body the
    // last shots went for stays the favourite while the shot still touches it. The first best score wins.
    int32_t winner = -1;
    // This start value never decides anything, because the test for winner < 0 accepts the first
    // touched body whatever it scores. That matters for a centre behind the start of the shot,
    // whose direction term alone can reach -2.
    float best = -1.0f;
    vector3df point;
    for (int32_t i = 0; i < m_ragdoll->GetBodyCount(); ++i) {
        const CBodyPart* body = m_ragdoll->GetBody(i);
        vector3df contact;
        if (!TestCapsuleCapsuleContact(LimbCapsule(*body), shot, contact)) {
            continue;
        }
        const vector3df centre = FromBullet(body->GetBulletBody()->getWorldTransform().getOrigin());
        const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(i);
        const float preference = settings != nullptr ? settings->hitPreference : 0.0f;
        // With no preferences, a favourite at a cosine of 0.8 scores 2 + 1.6 = 3.6 and beats a new
        // body dead ahead with 2.0. A new body dead ahead with a preference of 1 scores 4.0 and
        // takes over.
        const float value = (i == m_pickedBody ? 2.0f : 0.0f) +
                            2.0f * NormalisedOrZero(centre - query.start).dotProduct(direction) + 2.0f * preference;
        if (winner < 0 || value > best) {
            winner = i;
            best = value;
            point = contact;
        }
    }
    if (winner < 0) {
        return false;
    }
    const CBodyPart* body = m_ragdoll->GetBody(winner);
    const btRigidBody* bullet = body->GetBulletBody();
    const btTransform& transform = bullet->getWorldTransform();
    const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(winner);
    hit.object = GetGameObjectOfCollider(static_cast<const SPhysicsUserData*>(bullet->getUserPointer()));
    hit.distanceSq = point.getDistanceFromSQ(query.start);
    hit.point = point;
    // The contact in the body's own frame, which stays on the same spot of the limb when the limb
    // moves later.
    hit.localPoint = FromBullet(transform.inverse()(ToBullet(point)));
    hit.bodyCentre = FromBullet(transform.getOrigin());
    hit.bodyCentreAgain = hit.bodyCentre;
    hit.damageFactor = settings != nullptr ? settings->damageFactor : body->GetDamageFactor();
    hit.bodyId = body->GetBodyId();
    // Remembered for the next scored test, where it earns the bonus of 2.
    m_pickedBody = winner;
    return true;
}

// --- Reactions -----------------------------------------------------------------------------------------------

void CPhysicsRagdollComponent::Repel(const vector3df& playerPosition, const CGameObject* player) {
    // Nothing is pushed here. The method checks reach, height, distance and angle, then stores an
    // impulse with a short delay and switches the state. Every early return leaves the earlier
    // impulse and state as they were.
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (data == nullptr || !data->repellable || !m_ragdoll) {
        return;
    }
    if (player == nullptr) {
        const CLevel* level = GetLevel();
        player = level != nullptr ? level->GetPlayer() : nullptr;
    }
    const CBodyPart* hips = m_ragdoll->FindBodyByBone(1);
    if (player == nullptr || hips == nullptr) {
        return;
    }
    const vector3df facing = player->GetForwardAxis();
    const vector3df v = hips->GetPosition() - playerPosition;
    if (std::fabs(v.Z) > kRepelHeightReach) {
        return;
    }
    vector3df u = NormalisedOrZero(v);
    // Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives
    // NaN, hence the clamp.
    float angle = std::acos(std::clamp(u.dotProduct(facing), -1.0f, 1.0f));
    float coneFactor = 1.0f;
    if (const CWeaponUpgrades* upgrades = CWeaponUpgrades::Get();
        upgrades != nullptr && upgrades->IsItemFlagSet(kRepelConeUpgradeItem)) {
        coneFactor = upgrades->GetItemValue(kRepelConeUpgradeItem);
    }
    // The cone is measured from the facing to its edge, so it is half the full opening. A setting
    // of 30 with an upgrade value of 1.5 gives 45 degrees, about 0.785 radians.
    const float cone = data->repelCone * std::numbers::pi_v<float> / 180.0f * coneFactor;
    const float distanceSq = v.getLengthSQ();
    if (distanceSq < data->repelMinDistance * data->repelMinDistance ||
        distanceSq > data->repelMaxDistance * data->repelMaxDistance) {
        return;
    }
    if (angle > cone) {
        // The limbs may lie aside of the character's own place: the place gets a second chance.
        const vector3df fromOwner = NormalisedOrZero(m_owner->GetPosition() - playerPosition);
        // Only the angle is taken anew. The push direction u still points at the hips.
        angle = std::acos(std::clamp(fromOwner.dotProduct(facing), -1.0f, 1.0f));
        if (angle > cone) {
            return;
        }
    }
    // The angle is at most the cone here, so the ratio lies between 0 and 1. Halfway to the edge
    // the factor is 1 - 0.25 = 0.75 before its bounds. The std::max below keeps the upper bound
    // from falling under the lower one, which std::clamp does not allow.
    const float angleRatio = cone > 0.0f ? angle / cone : 0.0f;
    const float angleFactor = std::clamp(1.0f - angleRatio * angleRatio, data->repelAngleFactorMin,
                                         std::max(data->repelAngleFactorMin, data->repelAngleFactorMax));
    // The steeper the player looks, up or down, the more the push is lifted, between pi/40 and
    // pi/8. A facing.Z of 0.1 gives k = 0.3 and a tilt of 0.15 radians. Both limits meet k / 2, so
    // the tilt has no jumps.
    const float k = std::fabs(facing.Z) * 3.0f;
    constexpr float kPi = std::numbers::pi_v<float>;
    const float tilt = k > kPi / 4.0f ? kPi / 8.0f : (k < kPi / 20.0f ? kPi / 40.0f : k / 2.0f);
    // Turning about u x up by a positive angle raises u. If u is vertical the cross product is
    // zero and there is no axis to turn about, so u is kept.
    const vector3df side = NormalisedOrZero(u.crossProduct({0.0f, 0.0f, 1.0f}));
    if (side.getLengthSQ() > 0.0f) {
        u = NormalisedOrZero(FromBullet(quatRotate(btQuaternion(ToBullet(side), tilt), ToBullet(u))));
    }
    // A window whose maximum is not beyond its minimum was refused above unless both are equal: then the
    // distance factor takes its bounds alone.
    const float window = data->repelMaxDistance - data->repelMinDistance;
    // With distances from 1 to 5 the window is 4, so hips 2 away give 4 / 16 = 0.25 and a factor
    // of 0.75 before its bounds.
    const float distanceRatio = window > 0.0f ? distanceSq / (window * window) : 1.0f;
    const float distanceFactor =
        std::clamp(1.0f - distanceRatio, data->repelDistanceFactorMin,
                   std::max(data->repelDistanceFactorMin, data->repelDistanceFactorMax));
    // Scaling by the total mass makes the resulting speed independent of the character's weight.
    // ApplyPresetImpulses later shares this stored vector out over the bodies.
    m_impulse = u * (data->repelImpulseScale * m_ragdoll->GetTotalMass() * angleFactor * distanceFactor);
    m_repelDelay = 0.2f;
    m_repelDamagePending = true;
    m_state = STATE_REPELLED;
}

// Only records the request. UpdateWorld starts the fall on its next pass while the limbs still
// follow the animation, and a later request before then replaces this one.
void CPhysicsRagdollComponent::RequestKnockDown(const vector3df& point, const vector3df& impulse) {
    if (impulse.getLengthSQ() < kKnockDownImpulseSq || m_state != STATE_ALIVE || m_worldState != WORLD_FOLLOWING) {
        return;
    }
    m_knockDownRequested = true;
    m_knockDownPoint = point;
    m_knockDownImpulse = impulse;
}

// A handle that no longer resolves to an object counts as nothing held, and an empty list gives
// true.
bool CPhysicsRagdollComponent::HoldsNoObject() const {
    return std::all_of(m_heldObjects.begin(), m_heldObjects.end(),
                       [](const ObjectHandle& held) { return held.Get() == nullptr; });
}

void CPhysicsRagdollComponent::AddHeldObject(CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    const ObjectHandle handle = object->GetHandle();
    if (std::find(m_heldObjects.begin(), m_heldObjects.end(), handle) == m_heldObjects.end()) {
        m_heldObjects.push_back(handle);
    }
}

void CPhysicsRagdollComponent::RemoveHeldObject(CGameObject* object) {
    if (object == nullptr) {
        return;
    }
    // AddHeldObject keeps each handle once, so erasing a single entry is enough.
    const auto found = std::find(m_heldObjects.begin(), m_heldObjects.end(), object->GetHandle());
    if (found != m_heldObjects.end()) {
        m_heldObjects.erase(found);
    }
}

// True only if the collider is one of this ragdoll's own limbs and the other object is in the held
// list, so held things do not knock against the body that carries them. The upcast gives null for
// colliders that are not rigid bodies.
bool CPhysicsRagdollComponent::IgnoresCollision(const CGameObject& object, const btCollisionObject* collider) const {
    const btRigidBody* limb = btRigidBody::upcast(collider);
    if (m_ragdoll == nullptr || limb == nullptr || m_ragdoll->IndexOfBulletBody(limb) < 0) {
        return false;
    }
    return std::any_of(m_heldObjects.begin(), m_heldObjects.end(),
                       [&object](const ObjectHandle& held) { return held.Get() == &object; });
}

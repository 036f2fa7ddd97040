/*
 * Keeps collision capsules and spheres in step with their object and tests hit segments against
 * them. UpdateWorldPlacement passes the local points through ToWorld and stores the results, and
 * TestSegment reads only those stored points, so the update has to run after the object or node
 * moves and before a test.
 */
#include "Player/CCollisionBody.h"

#include "Math/CapsuleTests.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"

using vantor::core::vector3df;

// With a node its absolute transform decides alone and the owner is not read. Otherwise the point
// is rotated before the position is added; the other order would swing it around the world's
// origin.
vector3df CCollisionBody::ToWorld(const CGameObject& owner, const vector3df& local) const {
    if (m_node) {
        return m_node->getAbsoluteTransformation().transformVect(local);
    }
    vantor::core::quaternion rotation;
    owner.GetRotationQuat(rotation);
    vector3df world = local;
    RotateVectorByQuaternion(world, rotation);
    return world + owner.GetPosition();
}

void CCollisionBody::FillHitRecord(THitRecord& hit, CGameObject& owner, int32_t index, float distanceSq,
                                   const vector3df& nearest, const vector3df& contact) const {
    hit.object = &owner;
    hit.distanceSq = distanceSq;
    hit.point = nearest;
    // The offset keeps world axes, as the owner's rotation is not taken out.
    hit.offset = nearest - owner.GetPosition();
    hit.effectOrigin = GetCentre();
    hit.bodyPoint = contact;
    hit.zoneFactor = m_factor;
    hit.bodyIndex = index;
    hit.body = this;
}

// Changes the local ends in place, so a second call adds to the first.
void CCollisionCapsule::Place(const vector3df& offset, const vector3df& rotationDegrees) {
    const vantor::core::quaternion rotation = QuaternionFromEulerDegrees(rotationDegrees);
    RotateVectorByQuaternion(m_localA, rotation);
    RotateVectorByQuaternion(m_localB, rotation);
    m_localA += offset;
    m_localB += offset;
}

void CCollisionCapsule::UpdateWorldPlacement(const CGameObject& owner) {
    m_worldA = ToWorld(owner, m_localA);
    m_worldB = ToWorld(owner, m_localB);
}

bool CCollisionCapsule::TestSegment(const SHitSegment& segment, vector3df& nearest, vector3df& contact) const {
    // The segment is tested as a capsule too, with its width as the radius.
    const SCapsule bullet{segment.start, segment.end, segment.width};
    const SCapsule shape{m_worldA, m_worldB, GetRadius()};
    return TestCapsuleCapsuleClamped(bullet, shape, nearest, contact);
}

void CCollisionSphere::UpdateWorldPlacement(const CGameObject& owner) {
    m_worldCentre = ToWorld(owner, m_localCentre);
}

bool CCollisionSphere::TestSegment(const SHitSegment& segment, vector3df& nearest, vector3df& contact) const {
    const SCapsule bullet{segment.start, segment.end, segment.width};
    const SSphere shape{m_worldCentre, GetRadius()};
    return TestCapsuleSphereContact(bullet, shape, nearest, contact);
}

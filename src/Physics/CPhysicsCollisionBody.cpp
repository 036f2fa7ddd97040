/*
 * Keeps a sphere or capsule that is moved by the game and never pushes anything, for ray casts and
 * the game's own hit tests. Placement runs from the local offset through UpdateTransform, which
 * adds the node or the owner's position, into SetWorldTransform. That method alone writes the
 * world matrix, the cached centre, axis ends and reach, and Bullet's copy, so these agree. The
 * distance, frustum and capsule tests read the cached values and not Bullet, and are thus as fresh
 * as the last placement.
 */
#include "Physics/CPhysicsCollisionBody.h"

#include "Math/CapsuleTests.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Physics/BroadphaseFilter.h"
#include "Physics/BulletVectors.h"
#include "Physics/CPhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

using vantor::core::vector3df;

CPhysicsCollisionBody::CPhysicsCollisionBody(CGameObject* owner, EKind kind, float radius, float height, uint16_t group,
                                             uint16_t mask)
    : m_owner(owner), m_kind(kind), m_radius(radius), m_height(height), m_group(group), m_mask(mask),
      m_savedGroup(group), m_savedMask(mask) {
    m_userData.kind = SPhysicsUserData::KIND_GAME_OBJECT;
    m_userData.pointer = owner;
    if (kind == KIND_CAPSULE) {
        // Bullet's capsule height leaves out the round caps: the whole body is height plus twice
        // the radius long.
        m_shape = std::make_unique<btCapsuleShapeZ>(radius, height);
    } else {
        m_shape = std::make_unique<btSphereShape>(radius);
    }
    m_object = std::make_unique<btCollisionObject>();
    // Bullet keeps the address of this member, so the record must stay put as long as the
    // collision object lives.
    m_object->setUserPointer(&m_userData);
    m_object->setCollisionShape(m_shape.get());
    // Kinematic means that the game places the body and the step does not; without contact
    // response, nothing that meets it is pushed.
    m_object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    SetWorldTransform(m_localTransform);
}

CPhysicsCollisionBody::~CPhysicsCollisionBody() {
    // The world holds a raw pointer to m_object, which is freed with the members after this body
    // has run.
    RemoveFromWorld();
}

void CPhysicsCollisionBody::AddToWorld(CPhysicsWorld& world) {
    btCollisionWorld* collisionWorld = world.GetCollisionWorld();
    if (collisionWorld == nullptr || m_world != nullptr) {
        return;
    }
    collisionWorld->addCollisionObject(m_object.get(), m_group, m_mask);
    m_world = collisionWorld;
    JoinedWorld(world);
}

void CPhysicsCollisionBody::RemoveFromWorld() {
    if (m_world != nullptr) {
        m_world->removeCollisionObject(m_object.get());
    }
    m_world = nullptr;
    LeftWorld();
}

void CPhysicsCollisionBody::SetCollisionFilter(uint16_t group, uint16_t mask, bool save) {
    // Group and mask are saved apart. Going from group 2 to 4 with save keeps 2; asking for 4
    // again keeps 2 still; going on to 8 keeps 4, so a restore goes back one change, not to the
    // first value.
    if (save && group != m_group) {
        m_savedGroup = m_group;
    }
    if (save && mask != m_mask) {
        m_savedMask = m_mask;
    }
    m_group = group;
    m_mask = mask;
    SetBroadphaseFilter(*m_object, group, mask);
}

void CPhysicsCollisionBody::RestoreCollisionFilter() {
    // Passes false so that the saved pair survives and a second restore gives the same result.
    SetCollisionFilter(m_savedGroup, m_savedMask, false);
}

void CPhysicsCollisionBody::SetOffset(const vector3df& offset, const vector3df& rotationDegrees) {
    // The rotation replaces the whole matrix, so the offset has to be set after it. The body
    // itself moves at the next UpdateTransform.
    m_localTransform = RotationMatrixFromDegrees(rotationDegrees);
    m_localTransform.setTranslation(offset);
}

void CPhysicsCollisionBody::SetNode(const vantor::Ptr<vantor::scene::ISceneNode>& node, bool attached) {
    m_node = node;
    m_attached = attached;
}

void CPhysicsCollisionBody::UpdateTransform() {
    vantor::Ptr<vantor::scene::ISceneNode> node = m_node;
    if (m_attached && !node && m_owner != nullptr) {
        // The owner's node is looked up on each call and not stored, so a node the owner changes
        // later is followed too.
        node = m_owner->GetSceneNode();
    }
    if (m_attached && node) {
        // The local matrix stands on the right, so the offset is applied in the node's space and
        // turns with a bone.
        SetWorldTransform(node->getAbsoluteTransformation() * m_localTransform);
        return;
    }
    // Reached when detached, or attached with no node to be found. Only the owner's position is
    // added; its rotation plays no part here.
    vantor::core::matrix4 transform = m_localTransform;
    if (m_owner != nullptr) {
        transform.setTranslation(m_localTransform.getTranslation() + m_owner->GetPosition());
    }
    SetWorldTransform(transform);
}

void CPhysicsCollisionBody::Translate(const vector3df& offset) {
    // Starts from the world matrix and leaves the local one alone, so the next UpdateTransform
    // works the place out afresh and the shift does not add up.
    vantor::core::matrix4 transform = m_worldTransform;
    transform.setTranslation(transform.getTranslation() + offset);
    SetWorldTransform(transform);
}

void CPhysicsCollisionBody::SetWorldTransform(const vantor::core::matrix4& transform) {
    m_worldTransform = transform;
    m_centre = transform.getTranslation();
    if (m_kind == KIND_CAPSULE) {
        const float halfHeight = m_height * 0.5f;
        m_axisStart = transform.transformVect({0.0f, 0.0f, -halfHeight});
        m_axisEnd = transform.transformVect({0.0f, 0.0f, halfHeight});
    } else {
        m_axisStart = m_centre;
        m_axisEnd = m_centre;
    }
    // For a height of 1.0 and a radius of 0.2, with no scale in the matrix, this is 0.5 + 0.2 +
    // 0.02 = 0.72.
    m_hitReach = m_axisStart.getDistanceFrom(m_axisEnd) * 0.5f + m_radius + kHitInflation;
    m_object->setWorldTransform(ToBullet(transform));
    // The broad phase keeps the old box until told: without this, rays would miss the body at its new
    // place (and still find it at the old one) until the world's next step.
    if (m_world != nullptr) {
        m_world->updateSingleAabb(m_object.get());
    }
}

float CPhysicsCollisionBody::DistanceToSurface(const vector3df& point) const {
    if (m_kind == KIND_CAPSULE) {
        return std::sqrt(PointSegmentDistanceSq(m_axisStart, m_axisEnd, point)) - m_radius;
    }
    return point.getDistanceFrom(m_centre) - m_radius;
}

float CPhysicsCollisionBody::BoundingRadius() const {
    return m_kind == KIND_CAPSULE ? m_height * 0.5f + m_radius : m_radius;
}

bool CPhysicsCollisionBody::IsInFrustum(const SViewVolume& frustum, vector3df& centre) const {
    const float radius = BoundingRadius();
    for (const SPlane& plane : frustum.planes) {
        // The normals point out of the volume, so a positive distance is outside. With radius 0.5,
        // a centre 0.6 beyond a plane gives 0.1 and is rejected, while one 0.4 beyond gives -0.1
        // and passes. centre is written only on success.
        if (plane.normal.dotProduct(m_centre) + plane.distance - radius > 0.0f) {
            return false;
        }
    }
    centre = m_centre;
    return true;
}

bool CPhysicsCollisionBody::HitTestCapsule(const SCapsule& query, vector3df& point, vector3df& contact) const {
    SCapsule body;
    body.start = m_axisStart;
    body.end = m_axisEnd;
    // The inflation is for this test alone; DistanceToSurface and IsInFrustum use the bare radius.
    body.radius = m_radius + kHitInflation;
    return TestCapsuleCapsuleClamped(query, body, point, contact);
}

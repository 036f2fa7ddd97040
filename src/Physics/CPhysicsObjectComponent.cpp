#include "Physics/CPhysicsObjectComponent.h"

#include "Events/EventIds.h"
#include "Objects/CGameObject.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/CRigidBody.h"
#include "Physics/ShapeMarkers.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

using vantor::core::vector3df;

CPhysicsObjectComponent::CPhysicsObjectComponent(CGameObject* owner) : IComponent(owner) {}

CPhysicsObjectComponent::~CPhysicsObjectComponent() = default;

void CPhysicsObjectComponent::Init() {
    const auto* data = ComponentDataCast<CComponentPhysicsObject>(m_data);
    if (m_body || data == nullptr || data->mass <= 0.0f) {
        return;
    }
    if (data->enabled) {
        if (data->bulletReactive) {
            m_owner->AddReceiver(EVENT_BULLET_HIT_OBJECT, this);
        }
        if (data->explosionReactive) {
            m_owner->AddReceiver(EVENT_GRENADE_EXPLODE, this);
        }
        if (data->repellable) {
            m_owner->AddReceiver(EVENT_REPEL, this);
        }
    }
    if (std::unique_ptr<btCompoundShape> shape =
            BuildShapeFromMarkers(m_owner->GetSceneNode().get(), m_shapeChildren)) {
        vantor::core::quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        m_body = std::make_unique<CRigidBody>();
        m_body->Create(std::move(shape), data->mass, data->friction, m_owner->GetPosition(), rotation, m_owner,
                       kMarkerBodyGroup, kMarkerBodyMask);
        m_body->AddToWorld();
        return;
    }
    // A capsule standing along z inside the object's box: its radius the larger half-extent across, its
    // straight part what the box's height leaves above the two caps.
    const vantor::core::aabbox3df box = m_owner->GetWorldBoundingBox();
    const vector3df extent = box.isEmpty() ? vector3df(1.0f, 1.0f, 1.0f) : box.MaxEdge - box.MinEdge;
    const float radius = std::max(0.01f, 0.5f * std::max(extent.X, extent.Y));
    const float height = std::max(0.0f, extent.Z - 2.0f * radius);
    CRigidBody::SShapeParameters capsule;
    capsule.radius = radius;
    capsule.height = height;
    m_body = std::make_unique<CRigidBody>();
    m_body->CreateWithShape(CRigidBody::SHAPE_CAPSULE_Z, data->mass, data->friction, m_owner->GetPosition(),
                            vantor::core::quaternion(), capsule, m_owner, kBodyGroup, kBodyMask);
    m_body->AddToWorld();
}

void CPhysicsObjectComponent::SetRigidBody(std::unique_ptr<CRigidBody> body) {
    m_body = std::move(body);
}

void CPhysicsObjectComponent::Update(int elapsedMs) {
    UpdateRepel(elapsedMs);
    if (m_held) {
        UpdateHold();
        return;
    }
    OfferAsLiftTarget();
    if (m_body && m_body->IsInWorld() && !m_body->IsKinematic()) {
        m_owner->SetPosition(m_body->GetPosition());
    }
}

void CPhysicsObjectComponent::OnCollisionBegin(CGameObject* other) {
    if (other == nullptr || !other->IsTargetableActive()) {
        return;
    }
    auto* throwMotion = static_cast<CThrowMotionComponent*>(m_owner->GetComponent(CThrowMotionComponent::kTypeId));
    if (throwMotion != nullptr && throwMotion->GetState() == CThrowMotionComponent::STATE_THROWN) {
        throwMotion->Die();
    }
}

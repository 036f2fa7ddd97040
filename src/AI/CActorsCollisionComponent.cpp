/*
 * Keeps an upright capsule in the physics world in step with a character. CreateData sizes and
 * builds the body, loading the scene node puts it in the world, Update moves it after the owner,
 * and the owner's death or the node's unloading takes it out. The body must exist before the node
 * loads, because the later steps do nothing without one. The group and mask members hold the
 * current filter: a body takes it on entering the world, and a change reaches an existing body at
 * once.
 */
#include "AI/CActorsCollisionComponent.h"

#include "Navigation/CCharacterBody.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CHealthComponent.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

CActorsCollisionComponent::CActorsCollisionComponent(CGameObject* owner) : IComponent(owner) {}

CActorsCollisionComponent::~CActorsCollisionComponent() {
    // Init gave the health component a raw pointer to this object; left in its list, that pointer
    // would outlive the object.
    if (m_owner != nullptr) {
        if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
            health->RemoveDeathListener(this);
        }
    }
    m_body.reset();
}

const CComponentActorsCollision* CActorsCollisionComponent::GetCollisionData() const {
    return ComponentDataCast<CComponentActorsCollision>(m_data);
}

void CActorsCollisionComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentActorsCollision* data = GetCollisionData();
    const vantor::core::vector3df& scale = m_owner->GetScale();
    m_radius = data != nullptr ? data->radiusScale * scale.Y : 0.0f;
    // Keeps the distance between the sphere centres from going negative. A radius of 40 with a
    // scaled height of 60 gives a height of 80 and a distance of 0, a plain sphere; a height of
    // 180 gives 100.
    m_height = std::max(data != nullptr ? data->heightScale * scale.Z : 0.0f, 2.0f * m_radius);
    if (!m_body) {
        m_body = std::make_unique<CCharacterBody>();
    }
    // The distance between the sphere centres: the total height is m_height.
    m_body->Create(m_owner, kBodyKind, m_radius, m_height - 2.0f * m_radius, 0.0f);
    // Asleep, so that the simulation never moves it.
    m_body->GetBulletObject()->setActivationState(ISLAND_SLEEPING);
}

void CActorsCollisionComponent::Init() {
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddDeathListener(this);
    }
}

void CActorsCollisionComponent::Update(int /*elapsedMs*/) {
    if (!m_owner->IsDead()) {
        PlaceAtOwner();
    }
}

void CActorsCollisionComponent::PlaceAtOwner() {
    if (!m_body) {
        return;
    }
    const CComponentActorsCollision* data = GetCollisionData();
    vantor::core::vector3df centre = m_owner->GetPosition();
    if (data != nullptr) {
        centre += data->capsuleOffset;
    }
    // The owner's position is the capsule's foot. With the owner at z 0, an offset of 10 and a
    // height of 180, the centre is at 100 and the top at 190, as GetTopHeight reports.
    centre.Z += m_height * 0.5f;
    m_body->SetPosition(centre);
}

void CActorsCollisionComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == CHealthComponent::kMessageDied && m_body) {
        m_body->RemoveFromWorld();
    }
}

void CActorsCollisionComponent::OnSceneNodeLoaded() {
    CPhysicsWorld* world = CPhysicsWorld::Get();
    if (m_body && world != nullptr && !m_body->IsInWorld()) {
        // Where the owner stands, not where the body was left, from its first query on.
        PlaceAtOwner();
        m_body->AddToWorld(*world, m_collisionGroup, m_collisionMask);
    }
}

void CActorsCollisionComponent::OnSceneNodeUnloaded() {
    if (m_body) {
        m_body->RemoveFromWorld();
    }
}

float CActorsCollisionComponent::GetTopHeight() const {
    const CComponentActorsCollision* data = GetCollisionData();
    return m_height + (data != nullptr ? data->capsuleOffset.Z : 0.0f);
}

float CActorsCollisionComponent::GetPlayerHitDamage() const {
    const CComponentActorsCollision* data = GetCollisionData();
    return data != nullptr ? data->playerHitDamage : 0.0f;
}

void CActorsCollisionComponent::SetCollisionFilter(uint16_t group, uint16_t mask) {
    m_collisionGroup = group;
    m_collisionMask = mask;
    if (m_body) {
        m_body->SetCollisionFilter(m_collisionGroup, m_collisionMask);
    }
}

void CActorsCollisionComponent::SetCollisionEnabled(bool on) {
    if (on) {
        // Zero means nothing was kept, so switching on twice leaves the filter alone.
        if (m_savedGroup != 0) {
            m_collisionGroup = m_savedGroup;
            m_savedGroup = 0;
        }
        if (m_savedMask != 0) {
            m_collisionMask = m_savedMask;
            m_savedMask = 0;
        }
    } else {
        // On a second switch-off the current values are already 0; without this test they would
        // overwrite the kept ones. From 8192, two offs and one on give 8192 again.
        if (m_collisionGroup != 0) {
            m_savedGroup = m_collisionGroup;
        }
        if (m_collisionMask != 0) {
            m_savedMask = m_collisionMask;
        }
        m_collisionGroup = 0;
        m_collisionMask = 0;
    }
    if (m_body) {
        m_body->SetCollisionFilter(m_collisionGroup, m_collisionMask);
    }
}

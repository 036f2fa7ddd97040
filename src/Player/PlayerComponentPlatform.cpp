#include "Player/PlayerComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CPhysicsBody.h"
#include "Objects/CGameObject.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/SPhysicsUserData.h"

using vantor::core::vector3df;

namespace {

// The ground ray: from this far above the feet, this long, straight down.
constexpr float kPlatformRayLift = 2.1f;
constexpr float kPlatformRayLength = 5.2f;
constexpr uint16_t kPlatformRayGroup = 1;
constexpr uint16_t kPlatformRayMask = static_cast<uint16_t>(-17);
// Bit 0 of the platform flags: the platform's velocity went to the mover when the player left it.
constexpr uint16_t kPlatformVelocityGiven = 1;
// Bit 0 of an object's placement flags: it carries the player.
constexpr uint32_t kCarriesPlayerFlag = 1;

// Moving objects (on a path or navigating the ground) keep their zone awake while ridden.
bool IsMovingObject(const CGameObject& object) {
    return object.GetZone() != nullptr && (object.GetComponent(CMotionOnPathComponent::kTypeId) != nullptr ||
                                           object.GetComponent(COMPONENT_GROUND_NAVIGATION) != nullptr);
}

} // namespace

CGameObject* PlayerComponent::GetPlatformObject() const {
    return m_platformObject.Get();
}

void PlayerComponent::SubscribePlatformMoves(bool on) {
    if (on == m_platformMovesSubscribed) {
        return;
    }
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        if (on) {
            global->AddReceiver(EVENT_DYNAMIC_OBJECT_MOVED, this);
        } else {
            global->RemoveReceiver(EVENT_DYNAMIC_OBJECT_MOVED, this);
        }
        m_platformMovesSubscribed = on;
    }
}

void PlayerComponent::FindPlatform(int elapsedMs) {
    m_platformFrameMs = elapsedMs;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics == nullptr) {
        return;
    }
    const vector3df start = m_owner->GetPosition() + vector3df(0.0f, 0.0f, kPlatformRayLift);
    CGameObject* const ignore[] = {m_owner, nullptr};
    vector3df point;
    vector3df normal;
    if (!physics->RayTest(start, start - vector3df(0.0f, 0.0f, kPlatformRayLength), point, normal, kPlatformRayGroup,
                          kPlatformRayMask, ignore)) {
        m_owner->SetVelocity(vector3df());
        return;
    }
    const SPhysicsUserData* record = physics->GetLastHitUserData();
    CGameObject* platform = GetGameObjectOfCollider(record);
    if (record == nullptr || record->kind != SPhysicsUserData::KIND_COLLISION_OBJECT || platform == nullptr) {
        return;
    }
    SetPlatform(record);
    m_platformTimer = kPlatformHoldMs;
    m_platformNode = static_cast<const CPhysicsBody*>(record->pointer)->GetNode();
    if (m_platformNode) {
        vantor::core::matrix4 inverse;
        m_platformNode->getAbsoluteTransformation().getInverse(inverse);
        m_platformLocal = inverse.transformVect(point);
        m_platformAnchor = point;
        m_platformYaw = platform->GetRotation().Z;
    }
    if ((m_platformFlags & kPlatformVelocityGiven) != 0) {
        // Landed again after a jump that took the platform's speed along: it is taken back once.
        m_platformFlags &= static_cast<uint16_t>(~kPlatformVelocityGiven);
        m_mover->AddVelocity(-m_platformVelocity);
    }
}

void PlayerComponent::SetPlatform(const SPhysicsUserData* record) {
    CGameObject* old = m_platformObject.Get();
    if (old == nullptr) {
        // A platform that went away (or was pooled and reused) is no platform any more.
        m_platformRecord = nullptr;
    }
    if (record == m_platformRecord) {
        return;
    }
    if (old != nullptr && IsMovingObject(*old)) {
        old->SetKeepsZoneActive(false);
        old->SetPlacementFlags(old->GetPlacementFlags() & ~kCarriesPlayerFlag);
    }
    CGameObject* platform = GetGameObjectOfCollider(record);
    if (platform != nullptr && IsMovingObject(*platform)) {
        platform->SetKeepsZoneActive(true);
        platform->SetPlacementFlags(platform->GetPlacementFlags() | kCarriesPlayerFlag);
    }
    m_platformRecord = platform != nullptr ? record : nullptr;
    m_platformObject = platform != nullptr ? platform->GetHandle() : ObjectHandle();
    if (platform == nullptr) {
        m_platformNode = nullptr;
    }
}

void PlayerComponent::OnEvent(const EventRecord* event, EventManager* sender) {
    if (!IsEnabled()) {
        return;
    }
    CPlayerControlHandler::OnEvent(event, sender);
    if (event != nullptr && event->GetId() == EVENT_DYNAMIC_OBJECT_MOVED) {
        OnPlatformMoved(*static_cast<const EvDynamicObjectMoved*>(event));
    }
}

void PlayerComponent::OnPlatformMoved(const EvDynamicObjectMoved& moved) {
    CGameObject* platform = m_platformObject.Get();
    const SPhysicsUserData* record = moved.userData;
    if (platform == nullptr || record == nullptr) {
        return;
    }
    const bool ridden = record->kind == SPhysicsUserData::KIND_COLLISION_OBJECT
                            ? record == m_platformRecord
                            : record->kind == SPhysicsUserData::KIND_GAME_OBJECT && record->pointer == platform;
    if (ridden) {
        RidePlatform();
    }
}

void PlayerComponent::RidePlatform() {
    CGameObject* platform = m_platformObject.Get();
    if (platform == nullptr) {
        SetPlatform(nullptr);
        return;
    }
    if (m_platformTimer < kPlatformHoldMs) {
        // Not found under the feet since the last move: the player has left it.
        SetPlatform(nullptr);
        if (m_mover->IsAirborne() || m_mover->IsJumping()) {
            // The jump keeps the platform's speed.
            m_platformFlags |= kPlatformVelocityGiven;
            m_mover->AddVelocity(m_platformVelocity);
        }
    } else if (m_platformNode) {
        const vector3df world = m_platformNode->getAbsoluteTransformation().transformVect(m_platformLocal);
        const vector3df delta = world - m_platformAnchor;
        // The mover slides from where the player stood, then the player takes the same step.
        m_mover->MoveBy(delta);
        m_owner->SetPosition(m_owner->GetPosition() + delta);
        m_platformVelocity =
            m_platformFrameMs > 0 ? delta / (static_cast<float>(m_platformFrameMs) * 0.001f) : vector3df();
        m_owner->SetVelocity(m_platformVelocity);
        if (!lookTargetsValid) {
            m_owner->RotateZ(platform->GetRotation().Z - m_platformYaw);
        }
        if (IComponent* targetable = m_owner->GetComponent(COMPONENT_TARGETABLE)) {
            targetable->Update(m_platformFrameMs);
        }
    }
    m_platformTimer -= m_platformFrameMs;
}

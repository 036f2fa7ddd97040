/*
 * Gives an object a rigid body and keeps the object where that body is. Init makes the body, adds
 * the event receivers the record asks for and ends in OnNodesChanged, which starts the state
 * machine over. Each Update then takes one of two paths: a multiplayer client replays the server's
 * samples, while a host or single game runs one step by m_state, copies the body's place to the
 * owner and, as host, sends it out. The lift and push methods steer the same machine by writing
 * m_state and m_subState. Collision callbacks add the impact sound, end flights and wake the body.
 */
#include "Physics/CPhysicsObjectComponent.h"

#include "Events/EventIds.h"
#include "Multiplayer/GameMpManager.h"
#include "Level/CCollisionObject.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CRigidBody.h"
#include "Physics/ShapeMarkers.h"
#include "Sound/CSoundManager.h"
#include "AI/CAIController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

using vantor::core::vector3df;

CPhysicsObjectComponent::CPhysicsObjectComponent(CGameObject* owner) : IComponent(owner) {
    // Collision begins and ends come from the owner's touching-object list.
    if (owner != nullptr) {
        owner->SetCollisionTracking(true);
    }
}

// Defined here, where CRigidBody and btCollisionShape are complete types, as the unique_ptr
// members need for deletion. Members go in reverse order of declaration, so m_body is destroyed
// before the child shapes it uses.
CPhysicsObjectComponent::~CPhysicsObjectComponent() = default;

const CComponentPhysicsObject* CPhysicsObjectComponent::GetData() const {
    return ComponentDataCast<CComponentPhysicsObject>(m_data);
}

bool CPhysicsObjectComponent::IsEnabled() const {
    const CComponentPhysicsObject* data = GetData();
    return data != nullptr && data->enabled;
}

void CPhysicsObjectComponent::Init() {
    const CComponentPhysicsObject* data = GetData();
    // The flag is set only once there is data, so a call without data can be repeated later, while
    // a repeat after success adds no second receiver.
    if (m_initialised || data == nullptr) {
        return;
    }
    m_initialised = true;
    // Comes before the enabled test, so a disabled object still gets its body. A body already
    // given through SetRigidBody is kept.
    if (data->mass > 0.0f && !m_body) {
        CreateBody(*data);
    }
    if (!data->enabled) {
        return;
    }
    if (data->bulletReactive) {
        m_owner->AddReceiver(EVENT_BULLET_HIT_OBJECT, this);
    }
    if (data->explosionReactive) {
        m_owner->AddReceiver(EVENT_GRENADE_EXPLODE, this);
    }
    if (data->repellable) {
        m_owner->AddReceiver(EVENT_REPEL, this);
    }
    // BodySleeps reads this state: while the body sleeps, UpdateResting offers the object to the
    // lift power instead of moving on to STATE_MOVING.
    if (m_body && !data->startsAwake) {
        m_body->SetActivationState(ISLAND_SLEEPING, false);
    }
    if (data->aiRegistered) {
        if (CAIController* ai = GetAIController()) {
            ai->RegisterObject(m_owner);
        }
    }
    // Runs after CreateBody because it puts back the body's transform and the free filter chosen
    // there.
    OnNodesChanged();
    m_restoreDelayMs = 0;
}

void CPhysicsObjectComponent::CreateBody(const CComponentPhysicsObject& data) {
    // A Bullet compound shape does not own its children, so they are kept in m_shapeChildren. A
    // null result falls through to the capsule.
    if (std::unique_ptr<btCompoundShape> shape =
            BuildShapeFromMarkers(m_owner->GetSceneNode().get(), m_shapeChildren)) {
        vantor::core::quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        m_freeGroup = kMarkerBodyGroup;
        m_freeMask = kMarkerBodyMask;
        m_body = std::make_unique<CRigidBody>();
        m_body->Create(std::move(shape), data.mass, data.friction, m_owner->GetPosition(), rotation, m_owner,
                       m_freeGroup, m_freeMask);
        m_body->AddToWorld();
        return;
    }
    // A capsule standing along z inside the object's box: its radius the larger half-extent across, its
    // straight part what the box's height leaves above the two caps.
    const vantor::core::aabbox3df box = m_owner->GetWorldBoundingBox();
    // An empty box counts as 1 by 1 by 1. A box of 1 by 0.6 by 2 gives radius 0.5 and a straight
    // part of 2 - 1 = 1; one only 0.4 high gives 0, which leaves a sphere of radius 0.5.
    const vector3df extent = box.isEmpty() ? vector3df(1.0f, 1.0f, 1.0f) : box.MaxEdge - box.MinEdge;
    const float radius = std::max(0.01f, 0.5f * std::max(extent.X, extent.Y));
    const float height = std::max(0.0f, extent.Z - 2.0f * radius);
    CRigidBody::SShapeParameters capsule;
    capsule.radius = radius;
    capsule.height = height;
    m_freeGroup = kBodyGroup;
    m_freeMask = kBodyMask;
    m_body = std::make_unique<CRigidBody>();
    m_body->CreateWithShape(CRigidBody::SHAPE_CAPSULE_Z, data.mass, data.friction, m_owner->GetPosition(),
                            vantor::core::quaternion(), capsule, m_owner, m_freeGroup, m_freeMask);
    m_body->AddToWorld();
}

void CPhysicsObjectComponent::OnNodesChanged() {
    const CComponentPhysicsObject* data = GetData();
    if (data == nullptr || !data->enabled) {
        return;
    }
    m_state = STATE_START;
    m_subState = 0;
    CSoundManager* sound = CSoundManager::Get();
    m_samples.clear();
    m_replayTimeMs = -1;
    // -1 stands for no sound, and OnCollisionBegin tests for it before playing.
    m_soundId = sound != nullptr && !data->collisionSound.empty() ? sound->GetSoundId(data->collisionSound.c_str()) : -1;
    if (!m_body) {
        return;
    }
    // Bullet takes a body's group and mask as it is added to the world, so the body is out while
    // they change. It goes back only if it was in before.
    const bool inWorld = m_body->IsInWorld();
    m_body->RemoveFromWorld();
    if (!m_owner->IsDead()) {
        m_body->MakeDynamic();
        m_body->ResetToStoredTransform();
    }
    m_body->SetCollisionFilter(m_freeGroup, m_freeMask, true, false);
    if (inWorld) {
        m_body->AddToWorld();
    }
}

void CPhysicsObjectComponent::Reset() {
    const CComponentPhysicsObject* data = GetData();
    if (data != nullptr && data->aiRegistered) {
        if (CAIController* ai = GetAIController()) {
            ai->UnregisterObject(m_owner);
        }
    }
}

// Takes ownership and destroys any earlier body. The free filter members keep their values, so the
// next OnNodesChanged gives that filter to the new body.
void CPhysicsObjectComponent::SetRigidBody(std::unique_ptr<CRigidBody> body) {
    m_body = std::move(body);
}

void CPhysicsObjectComponent::Update(int elapsedMs) {
    if (!IsEnabled()) {
        return;
    }
    // A client's objects move as the server's do.
    GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    // Returning here keeps a client out of the state machine, so m_state does not advance and the
    // body never places the owner.
    if (multiplayer != nullptr && !multiplayer->IsServer()) {
        FollowServerSamples(elapsedMs);
        return;
    }
    switch (m_state) {
    case STATE_START:
        ClearHeld();
        m_state = STATE_RESTING;
        break;
    case STATE_RESTING:
        UpdateResting();
        break;
    // Both states share one step: UpdateRepel counts the delay down in the first and, once due,
    // passes through the second to STATE_MOVING in the same call.
    case STATE_REPEL_PENDING:
    case STATE_APPLY_PUSH:
        UpdateRepel(elapsedMs);
        break;
    case STATE_MOVING:
        UpdateMoving(elapsedMs);
        break;
    case STATE_LIFTED:
        UpdateLifted(elapsedMs);
        break;
    case STATE_THROWN:
        UpdateThrown();
        break;
    // An unknown state is treated as moving, which settles to resting once the body sleeps.
    default:
        m_state = STATE_MOVING;
        break;
    }
    // Reads the state the step has just set: an object leaving rest is followed in this same
    // frame, one just found asleep is not.
    if (m_state != STATE_RESTING) {
        FollowBody();
        // Sent once the owner has taken the body's place, so the clients hear where it is now.
        if (multiplayer != nullptr) {
            SendStateToClients(*multiplayer);
        }
    }
    // A dead object's body stops taking part once it has come to rest.
    if (m_owner->IsDead() && m_body && BodySleeps()) {
        m_body->MakeKinematic();
    }
}

void CPhysicsObjectComponent::AddServerSample(const SPhysicsObjectSample& sample) {
    if (m_samples.size() >= kMaxServerSamples) {
        // Leaves 31 samples so that the new one makes 32: with 32 stored it erases 32 + 1 - 32 =
        // 1.
        m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_samples.size() + 1 -
                                                                                       kMaxServerSamples));
    }
    m_samples.push_back(sample);
}

void CPhysicsObjectComponent::FollowServerSamples(int elapsedMs) {
    if (m_samples.empty()) {
        return;
    }
    if (m_samples.size() == 1) {
        m_owner->SetPosition(m_samples[0].position);
        m_owner->SetRotationQuat(m_samples[0].rotation);
        // Replay starts from this sample's time when a second one arrives.
        m_replayTimeMs = m_samples[0].timeMs;
        return;
    }
    const SPhysicsObjectSample& from = m_samples[m_samples.size() - 2];
    const SPhysicsObjectSample& to = m_samples.back();
    // The lower bound is the smaller time because clamp needs its bounds in order. For samples at
    // 1000 and 1100, a replay time of 1000 and a 25 ms frame give 1025 and t = 0.25. If the newer
    // sample has the same or an earlier time, t is 1 and the owner takes it whole.
    m_replayTimeMs = std::clamp(m_replayTimeMs + elapsedMs, std::min(from.timeMs, to.timeMs), to.timeMs);
    const float span = static_cast<float>(to.timeMs - from.timeMs);
    const float t = span > 0.0f ? static_cast<float>(m_replayTimeMs - from.timeMs) / span : 1.0f;
    m_owner->SetPosition(from.position + (to.position - from.position) * t);
    vantor::core::quaternion rotation;
    rotation.slerp(from.rotation, to.rotation, t);
    m_owner->SetRotationQuat(rotation);
}

void CPhysicsObjectComponent::SendStateToClients(GameMpManager& session) {
    const int32_t now = session.GetSessionTime();
    // The first call only starts the clock, so nothing goes out until the interval has passed.
    if (!m_sendTimeStored) {
        m_lastSendTimeMs = now;
        m_sendTimeStored = true;
    }
    if (!BodySleeps()) {
        m_movedSinceSend = true;
    }
    // The moved flag stays set until a send clears it. After a send at 1000, the next can go out
    // at 1501, not at 1500.
    if (now - m_lastSendTimeMs > kStateSendIntervalMs && m_movedSinceSend) {
        session.SendPhysicsObjectTransform(m_owner);
        m_lastSendTimeMs = now;
        m_movedSinceSend = false;
    }
}

void CPhysicsObjectComponent::FollowBody() {
    // Outside the world the body is not simulated, so the owner keeps its own place.
    if (!m_body || !m_body->IsInWorld()) {
        return;
    }
    m_owner->SetPosition(m_body->GetPosition());
    m_owner->SetRotationQuat(m_body->GetRotation());
    // The object's movable collision mesh goes where the moving body is.
    CCollisionComponent* collision = m_owner->GetCollisionComponent();
    CCollisionObject* mesh =
        collision != nullptr ? collision->FindBodyByGroup(CPhysicsWorld::kMovableMeshGroup) : nullptr;
    if (mesh != nullptr && !BodySleeps()) {
        mesh->SetTransform(m_body->GetBulletBody()->getWorldTransform());
    }
}

void CPhysicsObjectComponent::OnCollisionBegin(CGameObject* other) {
    const CComponentPhysicsObject* data = GetData();
    // Comes before the tests below, so the sound plays for an object that cannot be thrown as
    // well.
    if (m_soundId != -1) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->PlaySound3D(m_soundId, m_owner->GetPosition(), -1, 0);
        }
    }
    auto* throwMotion = static_cast<CThrowMotionComponent*>(m_owner->GetComponent(CThrowMotionComponent::kTypeId));
    if (throwMotion == nullptr || other == nullptr) {
        return;
    }
    // A thrown object's flight ends on whatever can be hurt.
    if (other->IsTargetableActive() && throwMotion->GetState() == CThrowMotionComponent::STATE_THROWN) {
        throwMotion->Die();
        return;
    }
    // Slower touches do not end the flight; a speed exactly at the minimum does count.
    if (data == nullptr || !m_body || m_body->GetLinearVelocity().getLength() < data->minImpactSpeed) {
        return;
    }
    // The narrower rule needs both components on the other object; hitsAnything ends the flight on
    // any object at this speed.
    const bool hitsTarget = data->hitsTargets && other->GetComponent(COMPONENT_TARGETABLE) != nullptr &&
                            other->GetComponent(COMPONENT_HEALTH) != nullptr;
    if (hitsTarget || data->hitsAnything) {
        throwMotion->Die();
    }
}

void CPhysicsObjectComponent::OnCollisionEnd(CGameObject* /*other*/) {
    // Bullet does not move a sleeping body, so one whose support has gone would hang in the air.
    // Awake, it also takes UpdateResting on to STATE_MOVING.
    if (m_body && m_body->IsInWorld()) {
        m_body->SetActivationState(ACTIVE_TAG, false);
    }
}

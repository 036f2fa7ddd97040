/*
 * Drives an object that is lifted, carried and thrown by another one, and that finally explodes.
 * Lift, CarryTo and ThrowAt each set the state without checking the previous one, so the caller
 * keeps the order. Step moves the owner by hand while it is lifted or carried, whereas the rigid
 * body moves it after ThrowAt. Update watches the lifter and the flight, and ends in either rest
 * or Die. Die runs once per life, sends the events and hides the node, and Reset brings the object
 * back to rest.
 */
#include "Objects/CThrowMotionComponent.h"

#include "AI/CAIController.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentThrowMotion.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CRigidBody.h"
#include "Player/CGameCamera.h"
#include "Render/CPSEffect.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "vantor/scene/ISceneNode.h"

using vantor::core::vector3df;

CThrowMotionComponent::CThrowMotionComponent(CGameObject* owner) : IComponent(owner) {}

CThrowMotionComponent::~CThrowMotionComponent() = default;

const CComponentThrowMotion* CThrowMotionComponent::GetThrowData() const {
    return ComponentDataCast<CComponentThrowMotion>(m_data);
}

// Looks the body up on each call. It is null without a physics component or a body, and the
// callers then skip the physics but still change state.
CRigidBody* CThrowMotionComponent::GetBody() const {
    const auto* physics = static_cast<const CPhysicsObjectComponent*>(
        m_owner->GetComponent(CPhysicsObjectComponent::kTypeId));
    return physics != nullptr ? physics->GetRigidBody() : nullptr;
}

void CThrowMotionComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentThrowMotion* data = GetThrowData();
    CLevel* level = GetLevel();
    if (data != nullptr && level != nullptr && !data->ExplosionEffect.empty()) {
        level->AddEffectPoolRef(data->ExplosionEffect.c_str());
    }
}

void CThrowMotionComponent::OnNodesChanged() {
    const CComponentThrowMotion* data = GetThrowData();
    if (data != nullptr) {
        // ThrowAt multiplies the impulse by this copy, so it must be filled before a throw.
        m_speed = data->ThrowSpeed;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    m_restNode = data != nullptr ? FindNodeByName(data->RestNode.c_str(), node.get()) : nullptr;
    m_liftedNode = data != nullptr ? FindNodeByName(data->LiftedNode.c_str(), node.get()) : nullptr;
    if (m_restNode) {
        m_restNode->setVisible(true);
    }
    if (m_liftedNode) {
        m_liftedNode->setVisible(false);
    }
}

// Clears the speed and both nodes as well, so OnNodesChanged has to run again before the next lift
// and throw; until then a throw would have a zero impulse. The flight time is left alone because
// ThrowAt restarts it.
void CThrowMotionComponent::Reset() {
    m_state = STATE_REST;
    m_speed = 0.0f;
    m_carriedDistance = 0.0f;
    // Any value above the carried distance of 0 keeps IsCarried false until CarryTo sets the real
    // length.
    m_carryDistance = 1.0f;
    m_liftedDistance = 0.0f;
    m_restNode = nullptr;
    m_liftedNode = nullptr;
    m_lifter = ObjectHandle();
}

void CThrowMotionComponent::Update(int elapsedMs) {
    if (m_state == STATE_THROWN || m_state == STATE_LIFTED || m_state == STATE_CARRIED) {
        // A lifter gone back to its pool counts as dead: nobody holds the object any more.
        const bool lifterSet = !m_lifter.IsNone();
        const CGameObject* lifter = m_lifter.Get();
        // An object lifted with no lifter has an empty handle and skips this test. Only a handle
        // that was set and no longer resolves, or resolves to a dead object, ends in the
        // explosion.
        if (lifterSet && (lifter == nullptr || lifter->IsDead())) {
            Die();
            return;
        }
    }
    if (m_state != STATE_THROWN) {
        return;
    }
    // The limit is tested before the frame's time is added: a flight at 29990 ms that gains 20 ms
    // reaches 30010 and dies on the next update.
    if (m_flightMs > kMaxFlightMs) {
        Die();
        return;
    }
    m_flightMs += elapsedMs;
    if (const CRigidBody* body = GetBody()) {
        const int32_t activation = body->GetActivationState();
        if (activation == 2 || activation == 5) {
            // Landing ends the flight without an explosion. The old lifter handle stays, but the
            // resting state does not look at it and the next Lift replaces it.
            m_state = STATE_REST;
        }
    }
}

void CThrowMotionComponent::Lift(CGameObject* lifter) {
    m_state = STATE_LIFTED;
    m_lifter = lifter != nullptr ? lifter->GetHandle() : ObjectHandle();
    m_liftedDistance = 0.0f;
    // Only an object with a lifted node changes its look; without one the rest node stays visible.
    if (m_liftedNode) {
        if (m_restNode) {
            m_restNode->setVisible(false);
        }
        m_owner->AddRenderFlags(kLiftedRenderFlags);
        SetNodeTreeGameDataFlags(m_owner->GetSceneNode().get(), TGameData::SCREEN_COPY, true);
        m_liftedNode->setVisible(true);
    }
    if (CRigidBody* body = GetBody()) {
        // A kinematic body is not moved by gravity or contacts, so the simulation does not fight
        // the positions Step sets. ThrowAt makes it dynamic again.
        body->MakeKinematic();
    }
}

void CThrowMotionComponent::Step(int elapsedMs) {
    const CComponentThrowMotion* data = GetThrowData();
    if (m_state == STATE_CARRIED) {
        // The velocity is per second and the time in milliseconds: 500 units per second over 16 ms
        // moves 8 units.
        const vector3df step = m_carryVelocity * (static_cast<float>(elapsedMs) * 0.001f);
        m_carriedDistance = std::min(m_carriedDistance + step.getLength(), m_carryDistance);
        m_owner->SetPosition(m_owner->GetPosition() + step);
    } else if (m_state == STATE_LIFTED && data != nullptr) {
        // A zero direction lifts nothing, so the lift never ends on its own.
        vector3df direction = data->LiftDirection;
        if (direction.getLengthSQ() == 0.0f) {
            return;
        }
        // Unit length makes LiftSpeed alone decide the pace, whatever the length of the record's
        // direction.
        direction.normalize();
        vector3df step = direction * (data->LiftSpeed * static_cast<float>(elapsedMs) * 0.001f);
        float length = step.getLength();
        if (m_liftedDistance + length > data->LiftDistance) {
            // The last step is cut to what remains: with a lift distance of 100, 95 done and a
            // step of 8, the object moves 5.
            length = data->LiftDistance - m_liftedDistance;
            step = direction * length;
        }
        m_owner->SetPosition(m_owner->GetPosition() + step);
        m_liftedDistance += length;
    }
}

// Without a record the lift distance is 0, so the lift counts as done at once.
bool CThrowMotionComponent::IsLiftDone() const {
    return m_liftedDistance >= GetLiftDistance();
}

float CThrowMotionComponent::GetLiftDistance() const {
    const CComponentThrowMotion* data = GetThrowData();
    return data != nullptr ? data->LiftDistance : 0.0f;
}

// Fixes the velocity once from the current position, so a point that moves later is not followed.
// An offset of (300, 0, 400) has length 500 and direction (0.6, 0, 0.8); at speed 250 the velocity
// is (150, 0, 200) and the carry takes two seconds.
void CThrowMotionComponent::CarryTo(const vector3df& point, float speed) {
    m_state = STATE_CARRIED;
    const vector3df offset = point - m_owner->GetPosition();
    m_carryDistance = offset.getLength();
    m_carriedDistance = 0.0f;
    vector3df direction = offset;
    // An offset of zero has no direction. The velocity then stays zero and IsCarried is true
    // immediately, since 0 >= 0.
    if (m_carryDistance > 0.0f) {
        direction.normalize();
    }
    m_carryVelocity = direction * speed;
}

void CThrowMotionComponent::ThrowAt(const CGameObject& target) {
    m_state = STATE_THROWN;
    const vector3df aim = target.GetPosition() + vector3df(0.0f, 0.0f, target.GetCollisionHeight());
    m_direction = aim - m_owner->GetPosition();
    // A target at the object's own place is thrown at straight up.
    if (m_direction.getLengthSQ() == 0.0f) {
        m_direction = vector3df(0.0f, 0.0f, 1.0f);
    }
    m_direction.normalize();
    if (CRigidBody* body = GetBody()) {
        // The body starts its flight from where the lift and carry left the owner.
        body->SetPosition(m_owner->GetPosition());
        body->MakeDynamic();
        // Scaling by mass cancels the mass in the resulting change of velocity, so light and heavy
        // objects leave at the same speed.
        const float scale = body->GetMass() * m_speed;
        // The extra 0.5 upward is added after normalizing, so it makes an arc and also strengthens
        // the push: a level aim (1, 0, 0) becomes (1, 0, 0.5), about 1.12 long. The stored
        // direction keeps the straight aim.
        body->ApplyImpulse(vector3df(m_direction.X, m_direction.Y, m_direction.Z + 0.5f) * scale, vector3df());
    }
    m_flightMs = 0;
}

void CThrowMotionComponent::Die() {
    if (m_state == STATE_DEAD) {
        return;
    }
    // Set before the events go out, so a call to Die made while they are handled returns at once.
    m_state = STATE_DEAD;
    if (CAIController* ai = GetAIController()) {
        ai->UnregisterObject(m_owner);
    }
    const CComponentThrowMotion* data = GetThrowData();
    if (data != nullptr) {
        Explode(*data);
    }
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->SendEvent(EvThrowableDied(m_owner->GetId()));
    }
    m_owner->SetNodeVisible(false);
}

// The damage event, the effect with its sound, and the camera shake are separate steps. The event
// does not need a level, the sound is played only when an effect was acquired, and the shake
// happens even without one.
void CThrowMotionComponent::Explode(const CComponentThrowMotion& data) {
    const vector3df& position = m_owner->GetPosition();
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        EvGrenadeExplode explosion;
        explosion.centre[0] = position.X;
        explosion.centre[1] = position.Y;
        explosion.centre[2] = position.Z;
        explosion.damage = static_cast<float>(data.ExplosionDamage);
        explosion.radius = data.ExplosionRadius;
        explosion.flag = 0;
        explosion.playerIndex = 255;
        explosion.shortValue = 0;
        explosion.exploding = 0;
        explosion.source = m_owner->GetHandle().ToNumber();
        explosion.reportId = -1;
        explosion.value = 1;
        global->PostEvent(explosion);
    }
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    if (CPSEffect* effect = level->AcquireEffect(data.ExplosionEffect.c_str())) {
        effect->SetPosition(position);
        if (!data.ExplosionSounds.empty()) {
            const auto count = static_cast<int>(data.ExplosionSounds.size());
            // The remainder keeps the index inside the list: with three sounds a draw of 7 picks
            // index 1. The draw is taken before the sound manager is looked up, so the sequence
            // advances even when nothing can play.
            const CContainerFile& sound = data.ExplosionSounds[static_cast<size_t>(m_soundDraws.Next() % count)];
            if (CSoundManager* sounds = CSoundManager::Get()) {
                sounds->PlaySound3DByName(sound.File.c_str(), m_owner->GetAbsolutePosition(), 0);
            }
        }
    }
    if (CGameCamera* camera = level->GetCamera()) {
        camera->ShakeFromExplosion(position, 2.0f);
    }
}

// The physics object and the lift power: scoring itself as the lift candidate, being taken and let go.
#include "Physics/CPhysicsObjectComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Physics/CRigidBody.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"

#include <btBulletDynamicsCommon.h>

#include <cfloat>

using vantor::core::vector3df;

namespace {

// Nothing checks the type at run time: the cast relies on kTypeId belonging to this class alone.
CPhysicsObjectComponent* PhysicsObjectOf(CGameObject* object) {
    return object != nullptr
               ? static_cast<CPhysicsObjectComponent*>(object->GetComponent(CPhysicsObjectComponent::kTypeId))
               : nullptr;
}

} // namespace

bool CPhysicsObjectComponent::IsLiftable() const {
    const auto* data = ComponentDataCast<CComponentPhysicsObject>(m_data);
    return data != nullptr && data->liftable;
}

bool CPhysicsObjectComponent::OfferAsLiftTarget() {
    const CLevel* level = GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    const PlayerComponent* playerComponent = level != nullptr ? level->GetPlayerComponent() : nullptr;
    CWeaponManager* weapons = playerComponent != nullptr ? playerComponent->GetWeaponManager() : nullptr;
    float score = 0.0f;
    // GetPowerInfluence stands last because it needs the player the earlier tests have found; it
    // also fills in the score.
    if (m_owner->IsDead() || !IsLiftable() || player == nullptr || weapons == nullptr ||
        !CWeaponManager::GetPowerInfluence(1, *player, *m_owner, &score)) {
        m_liftScore = -1.0f;
        return false;
    }
    m_liftScore = score;
    CGameObject* candidate = weapons->GetLiftCandidate();
    // Null when the candidate is this object or has no physics component, and then this object is
    // set. Otherwise only a strictly higher score wins: against a candidate at 0.6, a score of 0.6
    // changes nothing and 0.7 takes over. A held candidate, at FLT_MAX, cannot be outscored.
    const CPhysicsObjectComponent* current = candidate != m_owner ? PhysicsObjectOf(candidate) : nullptr;
    if (current == nullptr || current->GetLiftScore() < score) {
        weapons->SetLiftCandidate(m_owner);
    }
    return true;
}

bool CPhysicsObjectComponent::ToggleLift(CGameObject* holder, const vantor::Ptr<vantor::scene::ISceneNode>& holdNode,
                                         float holdDistance, float holdTolerance) {
    if (m_held) {
        m_owner->SetObjectState(kObjectStateReleased);
        // Thrown at what the holder aims at, else straight ahead and a little up.
        CGameObject* owner = m_holder.Get();
        // Here owner is the holder, not m_owner. If its handle gives null there is no target, and
        // ThrowForward drops the object once it is at the hold point.
        const auto* awareness =
            owner != nullptr ? static_cast<const CAwarenessComponent*>(owner->GetComponent(COMPONENT_AWARENESS))
                             : nullptr;
        const CGameObject* target = awareness != nullptr ? awareness->GetTarget() : nullptr;
        if (target != nullptr) {
            ThrowAt(target->GetPosition());
        } else {
            ThrowForward(kThrowForwardPitchDegrees);
        }
        // False means the object was already held, not that a throw failed: both throws refuse
        // before LIFT_HOLD.
        return false;
    }
    m_liftScore = FLT_MAX;
    m_held = true;
    m_state = STATE_LIFTED;
    // The next UpdateLifted does the taking: it makes the body kinematic and measures the start
    // distance.
    m_subState = LIFT_TAKE;
    // Without a holder the handle is empty, and the next UpdateLifted drops the object.
    m_holder = holder != nullptr ? holder->GetHandle() : ObjectHandle();
    m_holdNode = holdNode;
    m_holdDistance = holdDistance;
    m_holdTolerance = holdTolerance;
    m_owner->SetObjectState(kObjectStateHeld);
    if (m_body) {
        // Held, it touches nothing (its free filter kept for later) and never sleeps.
        m_body->SetCollisionFilter(0, 0, true, true);
        // BodySleeps is false in this state, so FollowBody keeps moving the collision mesh along
        // with a held body.
        m_body->SetActivationState(DISABLE_DEACTIVATION, true);
    }
    return true;
}

vector3df CPhysicsObjectComponent::GetHoldPoint() const {
    if (!m_holdNode) {
        return m_owner->GetPosition();
    }
    vector3df point = m_holdNode->getAbsolutePosition();
    if (m_holdDistance > 0.0f) {
        const vantor::core::matrix4& transform = m_holdNode->getAbsoluteTransformation();
        const vector3df axisX = transform.rotateVect(vector3df(1.0f, 0.0f, 0.0f));
        const vector3df axisY = transform.rotateVect(vector3df(0.0f, 1.0f, 0.0f));
        // Forward is the node's y axis plus a tenth of its x axis: an unturned, unscaled node and
        // a distance of 2 give an offset of (0.2, 2, 0).
        point += (axisX * 0.1f + axisY) * m_holdDistance;
    }
    return point;
}

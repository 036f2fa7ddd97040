// The actor's death: the drop below it chooses a short or falling death, the fall body drops it to the
// ground, the landing state plays, and the health component's death ends it.
#include "AI/CAIController.h"
#include "AI/CActorComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Navigation/AirNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsCollisionBody.h"
#include "Physics/CRigidBody.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"

#include "vantor/core/QuaternionFromMatrix.h"

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The impulse that starts the fall: straight down, this many times the body's mass, off its centre.
constexpr float kFallImpulse = -20.0f;
const vector3df kFallImpulsePoint(0.1f, 0.0f, 0.0f);
// The landing ray looks this far below the fall body.
const vector3df kLandingRay(0.0f, 0.0f, -2.0f);

// Normalising matters because the callers use the conjugate as the inverse, which holds for unit
// quaternions.
quaternion RotationOf(const vantor::core::matrix4& matrix) {
    quaternion rotation;
    QuaternionFromMatrix(rotation, matrix);
    return rotation.normalize();
}

} // namespace

// The result is a plain pointer that does not keep the node alive, so use it at once and do not
// store it. It is null for an actor without hit bodies.
vantor::scene::ISceneNode* CActorComponent::FirstBodyNode() const {
    const auto* targetable = static_cast<const CTargetableComponent*>(m_owner->GetComponent(COMPONENT_TARGETABLE));
    if (targetable == nullptr || targetable->GetBodies().empty()) {
        return nullptr;
    }
    return targetable->GetBodies().front()->GetNode().get();
}

// Takes the actor out of the fight, then picks the first death state from the height of the drop.
// The guard at the top lets this run once per life, so later calls cannot restart the death.
void CActorComponent::StartDeath() {
    if (m_deathState != DEATH_ALIVE) {
        return;
    }
    if (CAIController* ai = GetAIController()) {
        ai->ReleaseReservedPosition(m_reservedPosition);
        // The slot is given back so that another attacker can take the place of the dying actor.
        if (ai->HasAttackSlot(m_owner)) {
            ai->RemoveAttacker(m_owner);
        }
        ai->RemoveActiveEnemy(m_owner);
    }
    // Zero means no reservation. Clearing it before the orders are cancelled keeps
    // ReleaseReservation from giving the same one back twice.
    m_reservedPosition = 0;
    m_owner->SetKeepsZoneActive(false);
    CancelAllMovementOrders();

    const vector3df& position = m_owner->GetPosition();
    // If the ray finds no ground, the drop is measured down to height 0.
    float groundZ = 0.0f;
    if (CLevel* level = GetLevel()) {
        vector3df point;
        vector3df normal;
        if (level->RayCast(position, vector3df(0.0f, 0.0f, -kDeathRayLength), point, normal, kRayGroup,
                           static_cast<uint16_t>(kDeathDropMask))) {
            groundZ = point.Z;
        }
    }
    const float drop = position.Z - groundZ;
    // Near the ground there is no fall to show, so the landing plays at once with the row already
    // in m_deathLandingRow and the fall body is not needed.
    if (drop < kShortDrop) {
        SwitchLayer(0, m_deathLandingRow);
        m_deathState = DEATH_LANDING;
    } else {
        const bool high = drop > kHighDrop;
        // The two names go in pairs: a drop above kHighDrop takes DeathStart with DeathLanding, a
        // lower one takes the Low pair.
        m_deathStartRow = m_stateSet != nullptr ? m_stateSet->FindState(high ? "DeathStart" : "DeathStartLow") : -1;
        m_deathLandingRow =
            m_stateSet != nullptr ? m_stateSet->FindState(high ? "DeathLanding" : "DeathLandingLow") : -1;
        // With no state to play, the actor is hidden and goes straight to the end, where
        // UpdateDeath has nothing more to do.
        if (m_deathStartRow < 0) {
            m_owner->SetNodeVisible(false);
            m_deathState = DEATH_DEAD;
        } else {
            SwitchLayer(0, m_deathStartRow);
            m_deathState = DEATH_FALLING;
        }
    }
    StopEffects();
    // Pitch and roll are dropped and the heading is kept, so the actor starts its death upright.
    m_owner->SetRotation(0.0f, 0.0f, m_owner->GetRotation().Z);
    if (m_navigation != nullptr) {
        // The navigation must take over the new rotation after it is set, not before.
        m_navigation->SyncRotation();
    }
}

// Sets the fall body moving from the actor's present pose. Until m_fallStarted is true,
// UpdateDeath waits in DEATH_FALLING.
void CActorComponent::StartFall() {
    if (!m_fallBody) {
        return;
    }
    m_fallStarted = true;
    m_fallBody->AddToWorld();
    m_fallBody->MakeDynamic();
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (node) {
        // The absolute transforms read below have to be brought up to date first, or the body
        // would start from an older pose.
        node->updateAbsolutePositionTree(true);
    }
    // The body starts where the first hit body hangs; an actor without one falls from its own node.
    if (vantor::scene::ISceneNode* bodyNode = FirstBodyNode()) {
        m_fallBody->SetTransformMatrix(bodyNode->getAbsoluteTransformation());
    } else if (node) {
        m_fallBody->SetTransformMatrix(node->getAbsoluteTransformation());
    }
    // Leftover motion is cleared before the impulse, so the fall begins with the impulse alone.
    m_fallBody->StopMotion();
    // An impulse divided by mass gives the change in speed, so scaling by mass makes light and
    // heavy bodies start at the same 20 downwards. For a mass of 5 the impulse is -100.
    m_fallBody->ApplyImpulse(vector3df(0.0f, 0.0f, kFallImpulse * m_fallBody->GetMass()), kFallImpulsePoint);
}

// The body drives the hit node, but what can be moved is the owner, so the owner's pose is worked
// out backwards from the body's. With no rotation, an owner at Z 10 and its node at Z 11, a body
// at Z 6 puts the owner at Z 5.
void CActorComponent::MoveWithFallBody() {
    const vector3df bodyPosition = m_fallBody->GetPosition();
    const quaternion bodyRotation = m_fallBody->GetRotation();
    vantor::scene::ISceneNode* bodyNode = FirstBodyNode();
    const vantor::Ptr<vantor::scene::ISceneNode> ownNode = m_owner->GetSceneNode();
    if (bodyNode == nullptr || !ownNode) {
        // Without both nodes there is no offset to keep, so the owner takes the body's pose
        // directly.
        m_owner->SetPosition(bodyPosition);
        m_owner->SetRotationQuat(bodyRotation);
        return;
    }
    // The body node's place relative to the owner, so that the node lands where the body is.
    const quaternion ownRotation = RotationOf(ownNode->getAbsoluteTransformation());
    const quaternion nodeRotation = RotationOf(bodyNode->getAbsoluteTransformation());
    const quaternion relativeRotation = ownRotation.getConjugate() * nodeRotation;
    vector3df relativeOffset = bodyNode->getAbsolutePosition() - ownNode->getAbsolutePosition();
    // The conjugate brings the world offset into the owner's own frame, so that it can be turned
    // again by the new rotation below.
    RotateVectorByQuaternion(relativeOffset, ownRotation.getConjugate());

    quaternion newRotation = bodyRotation * relativeRotation.getConjugate();
    newRotation.normalize();
    vector3df offset = relativeOffset;
    RotateVectorByQuaternion(offset, newRotation);
    m_owner->SetRotationQuat(newRotation);
    m_owner->SetPosition(bodyPosition - offset);
}

// Moves the death along by at most one state per call: falling, landing, dying, dead.
void CActorComponent::UpdateDeath() {
    switch (m_deathState) {
    case DEATH_FALLING: {
        if (!m_fallStarted || !m_fallBody) {
            return;
        }
        MoveWithFallBody();
        CLevel* level = GetLevel();
        const vector3df bodyPosition = m_fallBody->GetPosition();
        vector3df point;
        vector3df normal;
        // No ground within the length of the ray means that the fall goes on.
        if (level == nullptr || !level->RayCast(bodyPosition, kLandingRay, point, normal, kRayGroup, kLandingMask)) {
            return;
        }
        const float distance = bodyPosition.getDistanceFrom(point);
        if (distance > m_fallRadius + kLandingMargin) {
            return;
        }
        SwitchLayer(0, m_deathLandingRow);
        m_deathState = DEATH_LANDING;
        const vector3df position = m_owner->GetPosition();
        // The owner is raised until the body's centre is radius plus margin above the ground. With
        // a sum of 0.6 and a distance of 0.4 it rises by 0.2; the test above rules out a downward
        // correction.
        m_owner->SetPosition({position.X, position.Y, position.Z + (m_fallRadius + kLandingMargin) - distance});
        return;
    }
    case DEATH_LANDING: {
        // The landing is over when layer 0 has left its row, so the length of the animation sets
        // the length of this state.
        if (m_stateSet != nullptr && m_stateSet->GetCurrentState(0) == m_deathLandingRow) {
            return;
        }
        auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
        if (health != nullptr) {
            // Kill starts the health component's own death, which DEATH_DYING then waits for.
            health->Kill();
            m_deathState = DEATH_DYING;
        } else {
            m_deathState = DEATH_DEAD;
        }
        return;
    }
    case DEATH_DYING: {
        const auto* health = static_cast<const CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
        // The health's death is over once it has reached its dead state.
        if (health == nullptr || health->GetState() == CHealthComponent::STATE_DEAD) {
            m_deathState = DEATH_DEAD;
        }
        return;
    }
    default:
        return;
    }
}

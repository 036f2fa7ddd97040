// The soldier's throw of a heavy object: a tentacle reaches out from the hand for the object, the object is lifted
// to the hand once the tentacle has grown to it, the soldier turns to its target and throws on the row's event.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "AI/CTentacleAIComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Sound/CSoundManager.h"

#include <utility>

using vantor::core::vector3df;

namespace {

// The rows of a throw, in the order they play.
constexpr const char* kThrowStart = "ThrowAttackStart";
constexpr const char* kThrowIdle = "ThrowAttackIdle";
constexpr const char* kThrowAttack = "ThrowAttack";
// UpdateThrowMode compares the playing row with this list to tell whether the throw is still going
// on, so a new stage of the throw has to be added here too.
constexpr const char* kThrowRows[] = {kThrowStart, kThrowIdle, kThrowAttack, "ThrowAttackEnd"};
// The soldier throws only once it faces the target within 10 degrees.
constexpr float kThrowFacingCos = 0.9848077f;
// How far in front of the hand the lifted object is held, beyond its own half size, and how close to that point
// it counts as held.
constexpr float kHoldMargin = 0.1f;
constexpr float kHoldTolerance = 0.1f;
constexpr int kThrowSoundFadeMs = 200;

CStatesSetComponent* ThrowStates(const CGameObject& object) {
    return static_cast<CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
}

// Gives -1 without a states component. Callers check for a row of at least 0 before they compare
// it with the playing one.
int32_t ThrowRow(const CStatesSetComponent* states, const char* name) {
    return states != nullptr ? states->FindState(name) : -1;
}

CPhysicsObjectComponent* PhysicsOf(CGameObject* object) {
    return object != nullptr ? static_cast<CPhysicsObjectComponent*>(object->GetComponent(COMPONENT_PHYSICS_OBJECT))
                             : nullptr;
}

CTentacleAIComponent* TentacleOf(CGameObject* object) {
    return object != nullptr ? static_cast<CTentacleAIComponent*>(object->GetComponent(CTentacleAIComponent::kTypeId))
                             : nullptr;
}

} // namespace

// The object has to be held before the mode runs, as UpdateThrowMode ends the throw on its first
// pass when the held handle gives no object.
void CNPCComponent::StartThrow(CGameObject* object, CGameObject* target) {
    ChangeTarget(target);
    SetHeldObject(object);
    m_attackAnim = ThrowRow(ThrowStates(*m_owner), kThrowStart);
    SetMode(MODE_THROW);
}

// Swaps the held object, null meaning none. The old one is taken off the ragdoll first, while
// m_heldObject still tells which it was.
void CNPCComponent::SetHeldObject(CGameObject* object) {
    auto* ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId));
    if (ragdoll != nullptr) {
        ragdoll->RemoveHeldObject(m_heldObject.Get());
        ragdoll->AddHeldObject(object);
    }
    m_heldObject = object != nullptr ? object->GetHandle() : ObjectHandle{};
}

void CNPCComponent::SendTentacle() {
    const CComponentNPC* data = GetNpcData();
    CGameObject* held = m_heldObject.Get();
    CLevel* level = GetLevel();
    // A negative template means that this soldier has no tentacle. On this early return
    // m_pooledObject is left as it was.
    if (data == nullptr || held == nullptr || level == nullptr || data->throwObjectTemplate < 0) {
        return;
    }
    // m_pooledObject has room for one tentacle only. An earlier one has to go back before the
    // handle is overwritten, or nothing here could return it to the pool.
    ReturnTentacle();
    CGameObject* object = level->AcquireObject(data->throwObjectTemplate);
    if (object == nullptr) {
        return;
    }
    m_pooledObject = object->GetHandle();
    const vantor::Ptr<vantor::scene::ISceneNode> hand = FindOwnNode(data->throwAttachNode.c_str());
    if (hand) {
        object->SetPosition(hand->getAbsolutePosition());
    }
    if (CTentacleAIComponent* tentacle = TentacleOf(object)) {
        tentacle->Start(hand, held->GetSceneNode());
    }
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && !data->throwPickupSound.empty()) {
        // The emitter is kept so that StopThrowSounds can fade out this very sound later.
        m_throwPickupEmitter = sound->PlaySound3D(m_throwPickupSound, m_owner->GetPosition(), 0, 0);
    }
}

// The tentacle is stopped before its object goes back to the pool. The handle is emptied at the
// end, so a further call, such as endThrow after ThrowHeldObject, finds nothing to do.
void CNPCComponent::ReturnTentacle() {
    CGameObject* object = m_pooledObject.Get();
    if (CTentacleAIComponent* tentacle = TentacleOf(object)) {
        tentacle->Stop();
    }
    if (object != nullptr) {
        object->ReturnToPool();
    }
    m_pooledObject = ObjectHandle{};
}

// Lets the object go and gives the attack slot back at that moment, not when the animation ends.
// The held handle stays set until UpdateThrowMode sees that no throw row plays any more.
void CNPCComponent::ThrowHeldObject() {
    CGameObject* held = m_heldObject.Get();
    CPhysicsObjectComponent* physics = PhysicsOf(held);
    // The qualified name calls the base class's own IsEnabled, past any override.
    if (physics != nullptr && physics->IComponent::IsEnabled()) {
        if (const CGameObject* target = GetTarget()) {
            physics->ThrowAt(target->GetPosition());
        } else {
            physics->ThrowForward(CPhysicsObjectComponent::kThrowForwardPitchDegrees);
        }
    }
    ReturnTentacle();
    if (CAIController* controller = GetAIController()) {
        controller->ReleaseAttackSlot(m_owner);
    }
}

void CNPCComponent::StopThrowSounds() {
    CSoundManager* sound = CSoundManager::Get();
    // Each sound is paired with a pointer to its emitter member, so that the loop can clear the
    // member itself. The emitter is forgotten even when the sound has already ended or there is no
    // sound manager.
    for (auto [soundId, emitterId] :
         {std::pair{m_throwPickupSound, &m_throwPickupEmitter}, std::pair{m_throwHoldSound, &m_throwHoldEmitter}}) {
        const int64_t emitter = *emitterId;
        if (emitter != CSoundManager::kNoEmitter && sound != nullptr && sound->IsSoundPlaying(soundId, emitter)) {
            sound->StopSound(soundId, emitter, kThrowSoundFadeMs);
        }
        *emitterId = CSoundManager::kNoEmitter;
    }
}

void CNPCComponent::UpdateThrowMode() {
    CStatesSetComponent* states = ThrowStates(*m_owner);
    const int32_t layer = GetIdleActionLayer();
    const bool hasLayer = states != nullptr && layer >= 0;
    if (!m_modeEntered) {
        m_modeEntered = true;
        if (hasLayer) {
            states->SetState(layer, ThrowRow(states, kThrowStart), 1, -1);
        }
    }
    // Both pointers are read once per pass. endThrow still drops the object through them, and only
    // then clears the handle. If the handle gives no object, physics is null too and nothing is
    // dropped.
    CGameObject* held = m_heldObject.Get();
    CPhysicsObjectComponent* physics = PhysicsOf(held);
    // The throw ends: the tentacle goes back, the slot is given back and a lifted object falls.
    const auto endThrow = [&] {
        ReturnTentacle();
        if (CAIController* ai = GetAIController()) {
            ai->ReleaseAttackSlot(m_owner);
        }
        if (physics != nullptr && physics->IsLifted()) {
            physics->Drop();
        }
        SetHeldObject(nullptr);
        m_modeDone = true;
        StopThrowSounds();
    };
    // The object went away or was destroyed.
    if (held == nullptr || held->IsDead()) {
        endThrow();
        return;
    }
    // Without states or a layer this is -1, which matches no row, so the mode ends on the same
    // pass.
    const int32_t playing = hasLayer ? states->GetCurrentState(layer) : -1;
    bool throwing = false;
    for (const char* name : kThrowRows) {
        const int32_t row = ThrowRow(states, name);
        // A row the soldier lacks is -1, and so is playing when there is no layer. Without the
        // test for 0, -1 would equal -1 and the throw would seem to go on.
        throwing = throwing || (row >= 0 && row == playing);
    }
    const int32_t idleRow = ThrowRow(states, kThrowIdle);
    if (idleRow >= 0 && playing == idleRow) {
        // Without a tentacle nothing would ever lift the object, and the throw would hold the soldier until
        // something stopped it: it ends here instead.
        const CTentacleAIComponent* tentacle = TentacleOf(m_pooledObject.Get());
        if (tentacle == nullptr) {
            endThrow();
            return;
        }
        // The idle row repeats this check on each pass: it waits while the tentacle grows, lifts
        // once it is fully grown, waits again until the object is at the hold point, then turns or
        // throws.
        if (physics != nullptr && !physics->IsLifted()) {
            if (tentacle->IsFullyGrown()) {
                LiftHeldObject(*held, *physics);
            }
        } else if (physics != nullptr && physics->IsAtHoldPoint()) {
            TurnOrThrow(states, layer);
        }
    }
    // This was judged before TurnOrThrow could change the row, so the switch to the attack row
    // does not end the mode on this pass.
    if (!throwing) {
        SetHeldObject(nullptr);
        m_modeDone = true;
    }
}

void CNPCComponent::LiftHeldObject(CGameObject& held, CPhysicsObjectComponent& physics) {
    const CComponentNPC* data = GetNpcData();
    const vantor::Ptr<vantor::scene::ISceneNode> hand =
        data != nullptr ? FindOwnNode(data->throwAttachNode.c_str()) : nullptr;
    float halfDiagonal = 0.0f;
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = held.GetSceneNode()) {
        const vantor::core::aabbox3df& box = node->getBoundingBox();
        // Half the box's diagonal reaches its furthest corner however the object is turned. A box
        // of 2 by 1 by 2 has a diagonal of 3, so it is held 1.5 + 0.1 = 1.6 from the hand. Without
        // a node only the margin of 0.1 remains.
        halfDiagonal = (box.MaxEdge - box.MinEdge).getLength() * 0.5f;
    }
    // This call toggles, so UpdateThrowMode makes it only while the object is not lifted.
    physics.ToggleLift(m_owner, hand, halfDiagonal + kHoldMargin, kHoldTolerance);
}

void CNPCComponent::TurnOrThrow(CStatesSetComponent* states, int32_t layer) {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    // Only the heading counts. With the height left in, a target 3 units ahead and 3 above would
    // give a cosine of about 0.71 even when faced exactly, and the throw would never start.
    toTarget.Z = 0.0f;
    toTarget.normalize();
    const vector3df& forward = m_owner->GetForwardAxis();
    // At 8 degrees off the cosine is about 0.990 and the throw starts; at 12 degrees it is about
    // 0.978 and the soldier turns on. A dead target is still faced, but the attack row does not
    // start for it.
    if (target->IsDead() || toTarget.dotProduct(forward) < kThrowFacingCos) {
        if (m_navigation != nullptr) {
            m_navigation->FacePoint(target->GetPosition(), false, true);
        }
        return;
    }
    if (states != nullptr && layer >= 0) {
        states->SetState(layer, ThrowRow(states, kThrowAttack), 1, -1);
    }
}

/*
 * Chooses the object the player can use, passes touches to it and carries out the use. The choice
 * is held as a handle that is resolved again at each step, because the object may go away in
 * between. Starting a use puts the player into an interaction movement state; from then on
 * UpdateInteraction moves him to the attach point over a fixed time and triggers the use there.
 * When the use needs the item, the weapon held before is remembered and brought back at the end.
 */
#include "Player/PlayerComponent.h"

#include "Level/CZone.h"
#include "Math/CapsuleTests.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CInteractiveComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"

#include <algorithm>
#include <string>

using vantor::core::vector3df;

namespace {

// Objects of these templates are offered only in the player's sight.
constexpr int32_t kSightTemplates[] = {4528, 4549, 7007, 15135};
// The sight ray's collision filter.
constexpr uint16_t kSightRayGroup = static_cast<uint16_t>(-33033);
constexpr uint16_t kSightRayMask = 6;

// Accepts null, so an unresolved handle can be passed straight in.
CInteractiveComponent* InteractiveOf(const CGameObject* object) {
    return object != nullptr
               ? dynamic_cast<CInteractiveComponent*>(object->GetComponent(CInteractiveComponent::kTypeId))
               : nullptr;
}

// Nothing stands between the eye and the object (the two themselves aside); objects of other templates need
// no sight.
bool InSight(CGameObject* player, CGameObject* object, const vector3df& eye) {
    if (std::find(std::begin(kSightTemplates), std::end(kSightTemplates), object->GetTemplateId()) ==
        std::end(kSightTemplates)) {
        return true;
    }
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    // Without a physics world nothing can be tested, and the object counts as seen.
    if (physics == nullptr) {
        return true;
    }
    CGameObject* const ignore[] = {player, object, nullptr};
    vector3df point;
    vector3df normal;
    return !physics->RayTest(eye, object->GetPosition(), point, normal, kSightRayGroup, kSightRayMask, ignore);
}

// In a session a mech is offered only while nobody drives it.
constexpr int32_t kMechTemplate = 7007;

// Unlike InteractiveOf this does not accept null; the callers pass objects they have already
// checked.
const CRemoteMechComponent* RemoteMechOf(const CGameObject* object) {
    return dynamic_cast<const CRemoteMechComponent*>(object->GetComponent(COMPONENT_REMOTE_MECH));
}

// A controlling player of -1 means the mech is free. An object without the component counts as not
// driven.
bool IsDrivenMech(const CGameObject* object) {
    const CRemoteMechComponent* remote = RemoteMechOf(object);
    return remote != nullptr && remote->GetControllingPlayer() != -1;
}

// In a session, an object that a participant owns and that belongs to another team (not team 0) shows no
// use button to the player.
bool IsOtherTeamsObject(GameMpManager* session, const CGameObject* player, const CGameObject* object) {
    if (session == nullptr) {
        return false;
    }
    const bool owned = session->GetMpPlayerForObject(object) != nullptr || IsDrivenMech(object);
    // The mask drops the top bit of the low byte, so 0x82 is read as team 2. The player's team is
    // masked the same way, otherwise two members of one team could compare as different.
    const int32_t team = object->GetTeam() & 0x7F;
    return owned && team != 0 && team != (player->GetTeam() & 0x7F);
}

} // namespace

CInteractiveComponent* PlayerComponent::InteractiveInRange() const {
    return InteractiveOf(m_interactObject.Get());
}

// Takes the first object in the zone's list that passes all tests, not the nearest one. Touches
// are forwarded on both ways out, even when the choice has not changed.
void PlayerComponent::SelectInteractiveObject() {
    // A car the player drives stays the interact object while the player is in it.
    if (const CGameObject* current = m_interactObject.Get()) {
        const auto* car = dynamic_cast<const CVehicleCarComponent*>(current->GetComponent(COMPONENT_VEHICLE_CAR));
        if (car != nullptr && car->GetDriver() == m_owner) {
            ForwardTouches();
            return;
        }
    }
    CGameObject* candidate = nullptr;
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const MpPlayer* me = session != nullptr ? session->GetMyMpPlayer() : nullptr;
    // A spectator uses nothing.
    const CZone* zone = me != nullptr && me->spectator ? nullptr : m_owner->GetZone();
    // With no zone, or for a spectator, the candidate stays null and the object held so far is let
    // go below.
    if (zone != nullptr) {
        const vector3df feet = m_owner->GetPosition();
        // The capsule runs from the feet to the top of the body: feet at height 10 and a body of
        // 1.8 end at 11.8. That upper end also serves as the eye for the sight test.
        const SCapsule capsule{feet, feet + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()),
                               m_owner->GetCollisionRadius()};
        const int itemWeapon = m_weapons ? m_weapons->FindWeapon(kItemWeaponId) : -1;
        const bool hasItem = m_weapons && m_weapons->IsWeaponAvailable(itemWeapon);
        for (CGameObject* object : zone->GetObjects()) {
            if (object == m_owner || !object->IsActive() || object->IsDead()) {
                continue;
            }
            const CInteractiveComponent* interactive = InteractiveOf(object);
            // An object that needs the item is passed over until the player has it.
            if (interactive == nullptr || !interactive->IsEnabled() || (interactive->UsesTool() && !hasItem)) {
                continue;
            }
            if (session != nullptr && object->GetTemplateId() == kMechTemplate && IsDrivenMech(object)) {
                continue;
            }
            // The reach is tested first, so a ray is cast only for an object the player is already
            // at.
            if (interactive->ContainsCapsule(capsule) && InSight(m_owner, object, capsule.end)) {
                candidate = object;
                break;
            }
        }
    }
    CGameObject* current = m_interactObject.Get();
    // Objects are told of entering and leaving only when the choice changes, the old one before
    // the new.
    if (candidate != current) {
        if (CInteractiveComponent* old = InteractiveOf(current)) {
            old->SetInRange(false, true);
        }
        m_interactObject = candidate != nullptr ? candidate->GetHandle() : ObjectHandle();
        CInteractiveComponent* entered = InteractiveOf(candidate);
        // Another team's object still becomes the interact object; only the in-range call is
        // withheld.
        if (entered != nullptr && !IsOtherTeamsObject(session, m_owner, candidate)) {
            entered->SetInRange(true, true);
        }
    }
    ForwardTouches();
}

void PlayerComponent::ForwardTouches() {
    CInteractiveComponent* interactive = InteractiveInRange();
    if (interactive == nullptr) {
        touchReleased = false;
        return;
    }
    if (touchPressed) {
        // The flag is cleared before the call, so a press is delivered once even if handling it
        // leads back here.
        touchPressed = false;
        interactive->HandleTouch(pressX, pressY, true, pressTouch);
    }
    // The press may have led to the object being released.
    interactive = InteractiveInRange();
    if (touchReleased && interactive != nullptr) {
        touchReleased = false;
        interactive->HandleTouch(releaseX, releaseY, false, releaseTouch);
    }
}

void PlayerComponent::PressInteractive() {
    CGameObject* object = m_interactObject.Get();
    const CInteractiveComponent* interactive = InteractiveOf(object);
    if (interactive == nullptr) {
        return;
    }
    if (interactive->UsesTool() && m_weapons) {
        // The weapon in hand must be noted before the switch is requested, or the way back would
        // be lost.
        m_savedWeapon = m_weapons->GetCurrentIndex();
        m_weapons->RequestSwitch(m_weapons->FindWeapon(kItemWeaponId), 0);
    }
    object->SendMessage(CInteractiveComponent::kMessageUse, nullptr);
}

void PlayerComponent::SetInteractiveButtonsValue(int32_t value) {
    if (CInteractiveComponent* interactive = InteractiveInRange()) {
        interactive->DrawButtons(value);
    }
}

void PlayerComponent::ReleaseInteractObject() {
    CGameObject* object = m_interactObject.Get();
    // The handle is emptied before the object is told, so code reached from these calls finds no
    // interact object and cannot release it twice.
    m_interactObject.Reset();
    if (CInteractiveComponent* interactive = InteractiveOf(object)) {
        interactive->SetInRange(false, true);
        object->SendMessage(CInteractiveComponent::kMessageRelease, nullptr);
    }
}

void PlayerComponent::UseInteractiveWithItem() {
    const CInteractiveComponent* interactive = InteractiveInRange();
    if (interactive == nullptr || !interactive->UsesTool()) {
        return;
    }
    if (m_weapons) {
        const int item = m_weapons->FindWeapon(kItemWeaponId);
        // PressInteractive may already have brought the item into hand. The weapon it saved is
        // then kept: with 2 saved and the item at 5 in hand, 2 remains.
        if (m_weapons->GetCurrentIndex() != item) {
            m_savedWeapon = m_weapons->GetCurrentIndex();
        }
        m_weapons->SwitchTo(item);
    }
    StartInteraction(kMovementItemInteraction);
}

void PlayerComponent::UseInteractive() {
    if (InteractiveInRange() == nullptr) {
        return;
    }
    StartInteraction(kMovementInteraction);
}

// Callers must have made sure that an interactive object is in range, because it is used here
// without a test.
void PlayerComponent::StartInteraction(int32_t state) {
    SetMovementState(state);
    m_walkVelocity = vector3df();
    m_interactionClock = kInteractionApproachMs;
    m_interactionStart = m_owner->GetPosition();
    const CInteractiveComponent* interactive = InteractiveInRange();
    LookAtPoint(interactive->GetAttachPosition() + interactive->GetAttachDirection() +
                    vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()),
                kInteractionApproachMs);
}

// True lets the use go ahead. A missing weapon counts as ended, so the player is not held at the
// object.
bool PlayerComponent::ItemInteractionEnded() {
    CWeaponComponent* inHand = m_weapons ? m_weapons->GetCurrentWeapon() : nullptr;
    if (inHand == nullptr) {
        return true;
    }
    const std::string state = inHand->GetCurrentStateName();
    if (state == kInteractEndState) {
        return true;
    }
    if (state != kInteractState) {
        m_weapons->PlayInteract();
        // Reading the state again shows whether the clip really started; if not, there is nothing
        // to wait for.
        return inHand->GetCurrentStateName() != kInteractState;
    }
    return false;
}

void PlayerComponent::UpdateInteraction(int elapsedMs) {
    CInteractiveComponent* interactive = InteractiveInRange();
    if (interactive == nullptr) {
        // The object went away during the walk: the player is free again.
        SetMovementState(kMovementGround);
        return;
    }
    m_interactionClock = std::max(0, m_interactionClock - elapsedMs);
    const vector3df usePoint = interactive->GetAttachPosition();
    // Supposing an approach of 400 ms with 100 left, this is 300 / 400 = 0.75. The clock stops at
    // 0, which gives exactly 1 and puts the player on the attach point.
    const float done = static_cast<float>(kInteractionApproachMs - m_interactionClock) / kInteractionApproachMs;
    // Computed from the stored start each time, so uneven frame times add up to no drift.
    m_owner->SetPosition(m_interactionStart + (usePoint - m_interactionStart) * done);
    if (m_interactionClock >= 1) {
        LookAtPoint(usePoint + interactive->GetAttachDirection() + vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()),
                    m_interactionClock);
        return;
    }
    // At the attach point. With the item the use waits for the item's "Interact" clip to reach "InteractEnd";
    // a hand without the clip ends at once rather than never.
    const bool withItem = m_movementState == kMovementItemInteraction;
    if (withItem && !ItemInteractionEnded()) {
        return;
    }
    // The use happens, and the player walks again.
    SetMovementState(kMovementGround);
    if (withItem && m_weapons) {
        // No switch is made when nothing was saved (-1) or when the item itself was the weapon
        // held before.
        if (m_savedWeapon >= 0 && m_savedWeapon != m_weapons->FindWeapon(kItemWeaponId)) {
            m_weapons->SwitchTo(m_savedWeapon);
        }
        m_savedWeapon = -1;
    }
    // The use comes last, so whatever it changes in the player's state or weapon is not
    // overwritten by the clean-up above.
    interactive->Interact();
}
